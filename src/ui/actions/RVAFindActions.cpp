/*
 * Runs the modeless find and replace dialogs and carries out their searches and replacements in an
 * editor. Opening a dialog stores the target in the action's FEdit, and later button presses work
 * on that editor. A press goes from the form through ReadForm into FindText and Options, then
 * through OnFind or OnReplace into the action, which ends in SearchStep, Replace or ReplaceAll.
 * Actions and dialogs point at each other, so the destructor of either side clears the other's
 * pointer. Positions that have to outlast an edit are held as linear character offsets.
 */
#include "ui/actions/RVAFindActions.h"

#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVUni.h"
#include "engine/viewer/RVViewerLinear.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVFindReplaceDlg.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TrvaFindDialog, TComponent)
TAVRELO_CLASS_INFO(TrvaReplaceDialog, TrvaFindDialog)
TAVRELO_CLASS_INFO(TrvActionFind, TrvAction)
TAVRELO_CLASS_INFO(TrvActionFindNext, TrvAction)
TAVRELO_CLASS_INFO(TrvActionReplace, TrvAction)

namespace {

// Linear positions count one character per line break.
constexpr int LB = 1;

// The length is signed, negative when the selection was made backwards. Start 10 with length -4 is
// turned into start 6 and length 4, so callers can compare positions without caring about the
// direction.
void LinearSelection(TCustomViroZereEdit* E, int& Start, int& Length) {
  int S = 0, L = 0;
  GetLinearSelection(E, S, L, LB);
  Start = L < 0 ? S + L : S;
  Length = L < 0 ? -L : L;
}

// The moving end of the selection: start 10 with length -4 puts the caret at 6, start 6 with
// length 4 puts it at 10.
int LinearCaret(TCustomViroZereEdit* E) {
  int S = 0, L = 0;
  GetLinearSelection(E, S, L, LB);
  return S + L;
}

void SetLinearCaret(TCustomViroZereEdit* E, int Pos) { SetLinearSelection(E, Pos, 0, LB); }

// The caret at the start (Down) or the end of the root document, nothing selected.
void MoveCaretToEdge(TCustomViroZereEdit* E, bool Down) {
  // Works on the root editor even when E is a cell editor, so the next search covers the document
  // from its edge and not just the cell. A document without items is left as it is.
  TCustomViroZereEdit* Root = E->GetRootEditor() ? E->GetRootEditor() : E;
  const int Last = Root->GetItemCount() - 1;
  if (Last < 0) return;
  if (Down)
    Root->SetSelectionBounds(0, Root->GetOffsBeforeItem(0), 0, Root->GetOffsBeforeItem(0));
  else
    Root->SetSelectionBounds(Last, Root->GetOffsAfterItem(Last), Last, Root->GetOffsAfterItem(Last));
}

bool CellEditorOpen(TCustomViroZereEdit* E) { return E->GetTopLevelEditor() != E; }

// Whether the caret of the root editor is past the document's start (Down) or before its end.
bool CaretAwayFromEdge(TCustomViroZereEdit* E, bool Down) {
  const int Item = E->GetCurItemNo();
  const int Offs = E->GetOffsetInCurItem();
  if (Down) return Item > 0 || (Item == 0 && Offs > E->GetOffsBeforeItem(0));
  const int Last = E->GetItemCount() - 1;
  return Item < Last || (Item == Last && Offs < E->GetOffsAfterItem(Last));
}

UnicodeString Msg(TRVAMessageID Id, TrvAction* A) { return GetRVAMessage(Id, A->GetControlPanel()); }

// The search step of both dialogs: the match selected, or the wrap question and the report.
bool SearchStep(TrvAction* Sender, TCustomViroZereEdit* E, TrvaFindDialog* Dialog) {
  if (!E) return false;
  const TRVESearchOptions Options = FindOptionsToSearchOptions(Dialog->Options);
  // A hit leaves the match selected, and the caret then marks where the next step continues.
  if (E->SearchTextW(Dialog->FindText, Options)) return true;
  const bool Down = Dialog->Options.Contains(frDown);
  bool Found = false;
  // A search that began at the edge has already covered the document, so wrapping would repeat it.
  // An open cell editor counts as away from the edge, because item and offset there do not
  // describe a place in the root document.
  if (CellEditorOpen(E) || CaretAwayFromEdge(E, Down)) {
    bool Wrap = false;
    switch (Sender->GetControlPanel()->SearchScope) {
      case rvssGlobal: Wrap = true; break;
      case rvssAskUser:
        Wrap = RVAMessageBoxProc(Msg(Down ? rvam_src_ContinueFromStart : rvam_src_ContinueFromEnd, Sender),
                                 Msg(rvam_src_Complete, Sender), MB_YESNO | MB_ICONQUESTION) == IDYES;
        break;
      case rvssFromCursor: break;
    }
    if (Wrap) {
      // Read before the caret moves, so that a wrapped search without a hit can put it back. A
      // caret is restored, not the former selection.
      const int Saved = LinearCaret(E);
      MoveCaretToEdge(E, Down);
      Found = E->SearchTextW(Dialog->FindText, Options);
      if (!Found) SetLinearCaret(E, Saved);
    }
  }
  // Also after a wrap declined at the question: the report says how the search ended.
  if (!Found)
    RVAMessageBoxProc(RVAFormat(Msg(rvam_src_NotFound, Sender), {Dialog->FindText}), Msg(rvam_src_Complete, Sender),
                      MB_ICONINFORMATION);
  return Found;
}

// The owner of a dialog made for E: E's owner, else the action.
TComponent* DialogOwner(TCustomViroZereEdit* E, TComponent* Action) { return E && E->Owner() ? E->Owner() : Action; }

// A dialog that is opened afresh starts from the selected text, when that is a single line.
void SeedFindText(TrvaFindDialog* Dialog, bool Visible, TCustomViroZereEdit* E) {
  // Both tests are needed. CloseDialog does not raise OnClose, so after the partner command has
  // hidden this dialog, Visible is still true and IsShown tells the truth. A dialog on screen
  // keeps what the user typed.
  if (Visible && Dialog->IsShown()) return;
  const UnicodeString Sel = E->GetSelTextW();
  // An empty selection passes both tests as well and so empties FindText.
  if (Sel.find(u'\r') == UnicodeString::npos && Sel.find(u'\n') == UnicodeString::npos) Dialog->FindText = Sel;
}

// Shows the dialog of a search command A on E in A's language, the partner command's dialog
// closed first.
void ShowSearchDialog(TrvAction* A, TCustomViroZereEdit* E, TrvaFindDialog* Partner, TrvaFindDialog* Dialog,
                      bool& Visible) {
  if (Partner) Partner->CloseDialog();
  // Language and FindText have to be set before Execute, which copies them into the form.
  Dialog->Language = A->GetControlPanel();
  SeedFindText(Dialog, Visible, E);
  Visible = true;
  Dialog->Execute();
}

}  // namespace

// ---- the dialogs ---------------------------------------------------------------------------------

TrvaFindDialog::TrvaFindDialog(TComponent* AOwner) : TComponent(AOwner) {}

TrvaFindDialog::~TrvaFindDialog() {
  // The action is touched just when it still points at this dialog. Clearing the pointer makes its
  // next ExecuteTarget build a new dialog. The form belongs to the dialog and goes with it.
  if (FAction && FAction->FFindDialog == this) FAction->FFindDialog = nullptr;
  delete FForm;
}

bool TrvaFindDialog::Execute() {
  // The form is made on the first call and reused afterwards. IsReplace is virtual and is asked
  // here, not in the constructor, where the override of the replace dialog would not be reached
  // yet.
  if (!FForm) FForm = new TrvaFindReplaceForm(this, IsReplace());
  FForm->Localize(Language);
  FForm->txtFind->SetText(FindText);
  if (auto* R = dynamic_cast<TrvaReplaceDialog*>(this)) FForm->txtReplace->SetText(R->ReplaceText);
  FForm->cbWholeWord->SetChecked(Options.Contains(frWholeWord));
  FForm->cbMatchCase->SetChecked(Options.Contains(frMatchCase));
  FForm->rbDown->SetChecked(Options.Contains(frDown));
  FForm->rbUp->SetChecked(!Options.Contains(frDown));
  FForm->UpdateButtons();
  FForm->Show();
  return true;
}

void TrvaFindDialog::CloseDialog() {
  if (FForm) FForm->Hide();
}

bool TrvaFindDialog::IsShown() const { return FForm && FForm->IsShowing(); }

void TrvaFindDialog::ReadForm() {
  if (!FForm) return;
  FindText = FForm->txtFind->GetText();
  // The three command flags belong to one press. If frReplaceAll stayed from an earlier press, the
  // next Replace would run as Replace All, since Replace tests that flag first. The caller
  // includes its own flag afterwards.
  Options.Exclude(frFindNext);
  Options.Exclude(frReplace);
  Options.Exclude(frReplaceAll);
  if (FForm->cbWholeWord->GetChecked())
    Options.Include(frWholeWord);
  else
    Options.Exclude(frWholeWord);
  if (FForm->cbMatchCase->GetChecked())
    Options.Include(frMatchCase);
  else
    Options.Exclude(frMatchCase);
  if (FForm->rbUp->GetChecked())
    Options.Exclude(frDown);
  else
    Options.Include(frDown);
  if (auto* R = dynamic_cast<TrvaReplaceDialog*>(this)) R->ReplaceText = FForm->txtReplace->GetText();
}

void TrvaFindDialog::PressFindNext() {
  ReadForm();
  if (FindText.empty()) return;
  Options.Include(frFindNext);
  if (OnFind) OnFind(this);
}

void TrvaFindDialog::PressCancel() {
  // A second cancel on a hidden dialog does nothing, so OnClose runs once for each time the dialog
  // is shown.
  if (!IsShown()) return;
  CloseDialog();
  if (OnClose) OnClose(this);
}

TrvaReplaceDialog::TrvaReplaceDialog(TComponent* AOwner) : TrvaFindDialog(AOwner) {}

TrvaReplaceDialog::~TrvaReplaceDialog() {
  // Clears the replace action's pointer; the base destructor that follows handles FAction and the
  // form.
  if (FReplaceAction && FReplaceAction->FReplaceDialog == this) FReplaceAction->FReplaceDialog = nullptr;
}

void TrvaReplaceDialog::PressReplace() {
  ReadForm();
  if (FindText.empty()) return;
  Options.Include(frReplace);
  if (OnReplace) OnReplace(this);
}

void TrvaReplaceDialog::PressReplaceAll() {
  ReadForm();
  if (FindText.empty()) return;
  // OnReplace is shared with PressReplace; this flag is what sends Replace on to ReplaceAll.
  Options.Include(frReplaceAll);
  if (OnReplace) OnReplace(this);
}

// ---- find ------------------------------------------------------------------------------------------

TrvActionFind::TrvActionFind(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_Find; }

TrvActionFind::~TrvActionFind() {
  // The dialog can belong to the editor's owner and outlive the action, so its back pointer has to
  // go before its destructor would follow it.
  if (FFindDialog) FFindDialog->FAction = nullptr;
  RemoveFreeNotifyHandlers(this);
}

void TrvActionFind::SetActionReplace(TrvActionReplace* Value) { LinkPartner(this, FActionReplace, Value); }

void TrvActionFind::SetEdit(TCustomViroZereEdit* Edit) { LinkPartner(this, FEdit, Edit); }

TrvActionReplace* TrvActionFind::FindReplaceAction() { return LinkedOrOwned(this, FActionReplace); }

void TrvActionFind::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(IsAvailable() && E && E->Owner());
}

void TrvActionFind::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  // Set on every opening, also when the dialog exists already: the dialog is then reused for the
  // new editor, though it keeps the owner it was created with.
  SetEdit(E);
  if (!FFindDialog) {
    FFindDialog = new TrvaFindDialog(DialogOwner(E, this));
    FFindDialog->FAction = this;
    // The handler reads FEdit at the moment of the press and does not capture E, so a reused
    // dialog searches in the editor it was last opened for.
    FFindDialog->OnFind = [this](TObject*) {
      if (TrvActionReplace* R = FindReplaceAction(); R && R->FReplaceDialog) R->FReplaceDialog->CloseDialog();
      Search(FFindDialog);
    };
    FFindDialog->OnClose = [this](TObject*) { FFindDialogVisible = false; };
  }
  TrvActionReplace* R = FindReplaceAction();
  ShowSearchDialog(this, E, R ? R->FReplaceDialog : nullptr, FFindDialog, FFindDialogVisible);
}

bool TrvActionFind::Search(TrvaFindDialog* Dialog) { return SearchStep(this, FEdit, Dialog); }

// ---- find next -----------------------------------------------------------------------------------

TrvActionFindNext::TrvActionFindNext(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_FindNext; }

TrvActionFindNext::~TrvActionFindNext() { RemoveFreeNotifyHandlers(this); }

void TrvActionFindNext::SetActionFind(TrvActionFind* Value) { LinkPartner(this, FActionFind, Value); }

void TrvActionFindNext::ExecuteTarget(TObject* Target) {
  TrvActionFind* Find = LinkedOrOwned(this, FActionFind, u"TrvActionFind object is not assigned!");
  // Repeats the last search with the text and options stored in the dialog, without reading the
  // form, and in the find action's own editor rather than Target. With no text to look for, the
  // command opens the find dialog for Target instead.
  if (Find->FFindDialog && !Find->FFindDialog->FindText.empty())
    Find->Search(Find->FFindDialog);
  else
    Find->ExecuteTarget(Target);
}

// ---- replace ---------------------------------------------------------------------------------------

TrvActionReplace::TrvActionReplace(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_Replace; }

TrvActionReplace::~TrvActionReplace() {
  if (FReplaceDialog) FReplaceDialog->FReplaceAction = nullptr;
  RemoveFreeNotifyHandlers(this);
}

void TrvActionReplace::SetActionFind(TrvActionFind* Value) { LinkPartner(this, FActionFind, Value); }

void TrvActionReplace::SetEdit(TCustomViroZereEdit* Edit) { LinkPartner(this, FEdit, Edit); }

TrvActionFind* TrvActionReplace::FindFindAction() { return LinkedOrOwned(this, FActionFind); }

void TrvActionReplace::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(IsAvailable() && E && E->Owner());
}

void TrvActionReplace::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  SetEdit(E);
  if (!FReplaceDialog) {
    FReplaceDialog = new TrvaReplaceDialog(DialogOwner(E, this));
    FReplaceDialog->FReplaceAction = this;
    // Goes straight to SearchStep with this action as sender, so scope and messages come from its
    // own control panel and no find action is needed.
    FReplaceDialog->OnFind = [this](TObject*) { SearchStep(this, FEdit, FReplaceDialog); };
    FReplaceDialog->OnReplace = [this](TObject*) { Replace(FReplaceDialog); };
    FReplaceDialog->OnClose = [this](TObject*) { FReplaceDialogVisible = false; };
  }
  TrvActionFind* F = FindFindAction();
  ShowSearchDialog(this, E, F ? F->FFindDialog : nullptr, FReplaceDialog, FReplaceDialogVisible);
}

namespace {

bool SelectionMatches(TCustomViroZereEdit* E, const UnicodeString& FindText, bool MatchCase) {
  const UnicodeString Sel = E->GetSelTextW();
  // Nothing selected is no match, even for an empty FindText; otherwise Replace would insert text
  // at a bare caret.
  if (Sel.empty()) return false;
  return MatchCase ? Sel == FindText : RVALowerCase(Sel) == RVALowerCase(FindText);
}

}  // namespace

void TrvActionReplace::ReplaceSelection(const UnicodeString& NewText, bool Down) {
  // The event comes before the insertion, while the old text is still selected, and names the root
  // editor even if the match lies in a cell.
  if (OnReplacing) OnReplacing(this, FEdit->GetRootEditor() ? FEdit->GetRootEditor() : FEdit, NewText);
  // Searching up, the caret ends in front of the new text, searching down behind it. The next
  // search thus moves away from it: replacing "a" with "aa" would otherwise find its own result
  // again.
  FEdit->InsertTextW(NewText, !Down);
}

int TrvActionReplace::Replace(TrvaReplaceDialog* Dialog) {
  if (!FEdit) return 0;
  if (Dialog->Options.Contains(frReplaceAll)) return ReplaceAll(Dialog);
  int Count = 0;
  // A first press with something else selected just finds the next match; the following press
  // replaces it and moves on. The result is therefore 0 or 1, whatever the search finds.
  if (SelectionMatches(FEdit, Dialog->FindText, Dialog->Options.Contains(frMatchCase))) {
    ReplaceSelection(Dialog->ReplaceText, Dialog->Options.Contains(frDown));
    Count = 1;
  }
  SearchStep(this, FEdit, Dialog);
  return Count;
}

int TrvActionReplace::ReplaceAll(TrvaReplaceDialog* Dialog) {
  TCustomViroZereEdit* E = FEdit;
  const bool Down = Dialog->Options.Contains(frDown);
  const bool MatchCase = Dialog->Options.Contains(frMatchCase);
  const TRVESearchOptions Options = FindOptionsToSearchOptions(Dialog->Options);
  const UnicodeString& NewText = Dialog->ReplaceText;
  const int NewLen = static_cast<int>(NewText.size());
  TRVAControlPanel* Panel = GetControlPanel();
  int Count = 0;
  int SavedCaret = -1;
  // Where the first pass began, as a linear position kept valid across the replacements before it:
  // the second pass replaces only what lies before it (after it, searching up), so the text the
  // first pass inserted is never searched again.
  int Boundary = -1;
  // Before: whether the replaced text lies before the boundary (then the boundary moves).
  auto ReplaceOne = [&](bool Before, int Length) {
    ReplaceSelection(NewText, Down);
    ++Count;
    // With the boundary at 20, replacing 3 characters at position 5 by 5 characters moves it to
    // 22, the same place in the text.
    if (Before) Boundary += NewLen - Length;
  };
  // A second pass is offered only when the first one did not start at the document's edge.
  const bool StartedAway = Panel->SearchScope == rvssAskUser && !CellEditorOpen(E) && CaretAwayFromEdge(E, Down);
  // Nothing is drawn until the replacements are done; the last EndUpdate repaints once.
  E->BeginUpdate();
  // One group spans both passes, which makes them a single undo step. TEndGroup closes the group
  // and then the update in its destructor, so both are also closed when an event handler throws.
  E->BeginUndoGroup2(rvutInsert);
  struct TEndGroup {
    TCustomViroZereEdit* E;
    ~TEndGroup() {
      E->EndUndoGroup2(rvutInsert);
      E->EndUpdate();
    }
  };
  {
    TEndGroup EndGroup{E};
    for (int Pass = 0; Pass < 2; ++Pass) {
      if (OnReplaceAllStart) OnReplaceAllStart(this, E);
      {
        // Ends the pass on every way out of the block, before the summary or question appears. The
        // wait cursor is declared later and so is gone before OnReplaceAllEnd runs.
        struct TPassEnd {
          TrvActionReplace* A;
          TCustomViroZereEdit* E;
          ~TPassEnd() {
            if (A->OnReplaceAllEnd) A->OnReplaceAllEnd(A, E);
            E->Refresh();
          }
        } PassEnd{this, E};
        TWaitCursor Wait;
        if (Panel->SearchScope == rvssGlobal) MoveCaretToEdge(E, Down);
        if (Pass == 0) {
          int S = 0, L = 0;
          LinearSelection(E, S, L);
          // The boundary is the side of the selection the search leaves behind, and a selection
          // that already matches is replaced first. Searching up with 10 to 13 selected, it is 13,
          // and a replacement of 5 characters moves it to 15. Searching down it is 10 and stays.
          Boundary = Down ? S : S + L;
          if (SelectionMatches(E, Dialog->FindText, MatchCase)) ReplaceOne(S < Boundary, L);
        }
        while (E->SearchTextW(Dialog->FindText, Options)) {
          if (Pass == 0) {
            // The first pass runs away from the boundary: down, everything it replaces lies after
            // it; up, before it (no position needs reading).
            ReplaceOne(!Down, static_cast<int>(E->GetSelTextW().size()));
            continue;
          }
          int S = 0, L = 0;
          LinearSelection(E, S, L);
          // With the boundary at 20 and searching down, a match at 8 is replaced, while one at 20
          // or later ends the pass. Searching up, a match ending at or before the boundary ends
          // it.
          if (Down ? S >= Boundary : S + L <= Boundary) {
            // Back where the first pass began: the match stays as it is, unselected.
            SetLinearCaret(E, Down ? S : S + L);
            break;
          }
          ReplaceOne(S < Boundary, L);
          // Once the second pass has changed text, the saved offset may no longer mean the same
          // place, so the caret stays where the pass leaves it.
          SavedCaret = -1;
        }
      }
      // The first pass may have ended inside a cell, so the editor is tested again. Pass 1 makes
      // no offer, hence at most one question. Count is the total of both passes.
      const bool Offer = Pass == 0 && StartedAway && !CellEditorOpen(E);
      const UnicodeString Summary =
          Count == 1 ? Msg(rvam_src_1Replaced, this) : RVAFormat(Msg(rvam_src_NReplaced, this), {Count});
      if (!Offer) {
        if (ShowReplaceAllSummary) RVAMessageBoxProc(Summary, Msg(rvam_src_Complete, this), MB_ICONINFORMATION);
        break;
      }
      const UnicodeString Question = Msg(Down ? rvam_src_ContinueFromStart : rvam_src_ContinueFromEnd, this);
      const UnicodeString Text = ShowReplaceAllSummary ? Summary + u"\r" + Question : Question;
      if (RVAMessageBoxProc(Text, Msg(rvam_src_Complete, this), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
      SavedCaret = LinearCaret(E);
      MoveCaretToEdge(E, Down);
    }
  }
  // Reached with a position just when the second pass replaced nothing; the caret then returns to
  // where the first pass ended.
  if (SavedCaret >= 0) SetLinearCaret(E, SavedCaret);
  return Count;
}
