/*
 * Carries out the editing commands on whichever target the action is given. The update methods
 * decide whether a command is enabled, and the execute methods look the target up again and act.
 * Commands with a plain-edit branch test for it first and pass the work to EditControlCommandProc,
 * in codes that must agree between the two halves: 0 to 4 ask, 5 to 9 act. Pastes into an editor
 * go through PasteTellingMemory, and those that may bring in linked pictures also through
 * RunWithPictureImport, so that handlers are restored before an out-of-memory message appears.
 */
#include "ui/actions/RVAEditActions.h"

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVError.h"
#include "platform/base/Classes.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Dialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVATextFuncs.h"
#include "ui/actions/dialogs/RVPasteSpecialDlg.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TrvCustomEditAction, TrvAction)
TAVRELO_CLASS_INFO(TrvActionUndo, TrvCustomEditAction)
TAVRELO_CLASS_INFO(TrvActionRedo, TrvAction)
TAVRELO_CLASS_INFO(TrvActionCut, TrvCustomEditAction)
TAVRELO_CLASS_INFO(TrvActionCopy, TrvCustomEditAction)
TAVRELO_CLASS_INFO(TrvActionPaste, TrvCustomEditAction)
TAVRELO_CLASS_INFO(TrvActionPasteAsText, TrvCustomEditAction)
TAVRELO_CLASS_INFO(TrvActionPasteSpecial, TrvActionPaste)
TAVRELO_CLASS_INFO(TrvActionSelectAll, TrvAction)
TAVRELO_CLASS_INFO(TrvActionCharCase, TrvAction)

namespace {

// Undoes or redoes one step inside one update: a step of many edits (a replace-all) is drawn once,
// when it is all done. A step the editor hands to the editor holding its document may free it (a
// note's editor leaves with its note): its update ends with it.
void StepInOneUpdate(TCustomViroZereEdit* E, void (TCustomViroZereEdit::*Step)()) {
  // Declared before End because locals are destroyed in reverse order: End's destructor still asks
  // Watch whether the editor is alive.
  const TFreeWatch Watch(E);
  E->BeginUpdate();
  // Ending the update in a destructor also covers a step that throws, which would otherwise leave
  // the editor locked in its update.
  struct TEnd {
    TCustomViroZereEdit* E;
    const TFreeWatch& Watch;
    ~TEnd() {
      if (!Watch.Freed()) E->EndUpdate();
    }
  } End{E, Watch};
  (E->*Step)();
}

}  // namespace

// ---- the plain-edit branch ----------------------------------------------------------------------

bool TrvCustomEditAction::IsPlainEdit(TObject* Target) {
  // The hook may be unset, and then no target counts as a plain edit. Callers rely on this test:
  // once it is true they call EditControlCommandProc without checking it again.
  return EditControlCommandProc && EditControlCommandProc(Target, 0);
}

bool TrvCustomEditAction::HandlesTarget(TObject* Target) {
  return IsPlainEdit(Target) || TrvAction::HandlesTarget(Target);
}

// Cut and copy use this as it stands, so code 1 answers for both. Availability comes first, so an
// unavailable command never asks the hook or the editor.
void TrvCustomEditAction::UpdateTarget(TObject* Target) {
  if (!IsAvailable()) {
    SetEnabled(false);
  } else if (IsPlainEdit(Target)) {
    SetEnabled(EditControlCommandProc(Target, 1));
  } else {
    TCustomViroZereEdit* E = GetControl(Target);
    SetEnabled(E && E->SelectionExists());
  }
}

// ---- undo and redo -------------------------------------------------------------------------------

TrvActionUndo::TrvActionUndo(TComponent* AOwner) : TrvCustomEditAction(AOwner) { FMessageID = rvam_act_Undo; }

void TrvActionUndo::UpdateTarget(TObject* Target) {
  if (!IsAvailable()) return SetEnabled(false);
  if (IsPlainEdit(Target)) return SetEnabled(EditControlCommandProc(Target, 4));
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(E && E->UndoAction() != rvutNone);
}

// The plain-edit branch must return before GetControl, which could otherwise yield an editor and
// undo there as well.
void TrvActionUndo::ExecuteTarget(TObject* Target) {
  if (IsPlainEdit(Target)) {
    EditControlCommandProc(Target, 9);
    return;
  }
  if (TCustomViroZereEdit* E = GetControl(Target)) StepInOneUpdate(E, &TCustomViroZereEdit::Undo);
}

TrvActionRedo::TrvActionRedo(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_Redo; }

void TrvActionRedo::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(IsAvailable() && E && E->RedoAction() != rvutNone);
}

void TrvActionRedo::ExecuteTarget(TObject* Target) {
  if (TCustomViroZereEdit* E = GetControl(Target)) StepInOneUpdate(E, &TCustomViroZereEdit::Redo);
}

// ---- cut and copy -------------------------------------------------------------------------------

TrvActionCut::TrvActionCut(TComponent* AOwner) : TrvCustomEditAction(AOwner) { FMessageID = rvam_act_Cut; }

void TrvActionCut::ExecuteTarget(TObject* Target) {
  if (IsPlainEdit(Target)) {
    EditControlCommandProc(Target, 6);
    return;
  }
  if (TCustomViroZereEdit* E = GetControl(Target)) E->CutDef();
}

TrvActionCopy::TrvActionCopy(TComponent* AOwner) : TrvCustomEditAction(AOwner) { FMessageID = rvam_act_Copy; }

void TrvActionCopy::ExecuteTarget(TObject* Target) {
  if (IsPlainEdit(Target)) {
    EditControlCommandProc(Target, 5);
    return;
  }
  if (TCustomViroZereEdit* E = GetControl(Target)) E->CopyDef();
}

// ---- paste --------------------------------------------------------------------------------------

bool ClipboardPrefersHTML() {
  TClipboard* C = Clipboard();
  // The native format wins over HTML whenever both are on the clipboard. A zero
  // HTMLClipboardFormat ends the test before the clipboard is asked about it.
  if (!HTMLClipboardFormat || !C->HasFormat(HTMLClipboardFormat) || C->HasFormat(RVFClipboardFormat)) return false;
  if (!C->HasFormat(RTFClipboardFormat)) return true;
  // An RTF block that holds nothing (no byte before its terminating zero) does not count.
  const std::string Rtf = ReadClipboardBlock(RTFClipboardFormat);
  // A block starting with a zero byte, or one read as empty, lets the HTML win; one starting with
  // "{\rtf1" has '{' as its first byte, so the answer is false and the ordinary paste is used.
  return Rtf.empty() || Rtf[0] == '\0';
}

// Swaps the editor's picture handler for the duration of Paste and hands the old one to the panel.
// The panel is used without a null check, and both panel and editor must outlive the call, since
// the handler is written back to the editor afterwards.
void RunWithPictureImport(TrvAction* Sender, TCustomViroZereEdit* Editor, const std::function<void()>& Paste) {
  TRVAControlPanel* Panel = Sender->GetControlPanel();
  auto Previous = Editor->OnImportPicture;
  Panel->InitImportPictures(Sender, Previous);
  Editor->OnImportPicture = [Panel](TObject* S, const TRVUnicodeString& Location, int Width, int Height,
                                    std::unique_ptr<TGraphic>& Graphic) {
    Panel->DoImportPicture(S, Location, Width, Height, Graphic);
  };
  // The exception is passed on after the cleanup, so a std::bad_alloc still reaches
  // PasteTellingMemory around this call.
  try {
    Paste();
  } catch (...) {
    Panel->DoneImportPictures();
    Editor->OnImportPicture = Previous;
    throw;
  }
  Panel->DoneImportPictures();
  Editor->OnImportPicture = Previous;
}

namespace {

// A missing panel or component, an invalid component, or one that does not list insertion among
// its operations leaves the HTML to the editor's own paste.
bool HTMLPasteAvailable(TRVAControlPanel* Panel) {
  TRVHTMLComponent* Html = Panel ? Panel->GetHTMLComponent() : nullptr;
  return Html && Html->IsValid() && Html->GetOperations().count(rvffoInsert) > 0;
}

bool ClipboardHasText() { return Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT); }

// Runs Paste, telling the person when the memory ran out while the Clipboard's data was read or
// placed: the editor then leaves the document as it was and only beeps.
template <class F>
void PasteTellingMemory(TrvAction* Sender, F&& Paste) {
  // Memory can run out in two ways: as an exception that reaches this function, or as a refusal
  // recorded while Paste returns normally. The watch must exist before Paste runs to notice the
  // second.
  const TRVReadWatch read;
  bool RanOut = false;
  try {
    Paste();
  } catch (const std::bad_alloc&) {
    RanOut = true;
  }
  const TRVReadRefusal Refusal = read.Refusal();
  // Other refusals, such as a document nested too deep, produce no message here, and exceptions
  // other than std::bad_alloc pass straight through to the caller.
  if (!RanOut && Refusal != TRVReadRefusal::OutOfMemory && Refusal != TRVReadRefusal::OutOfMemoryPlacing) return;
  // What the paste took is given back before the box needs memory of its own.
  ReleaseFreeMemory();
  TRVAControlPanel* Panel = Sender->GetControlPanel();
  RVAMessageBoxProc(GetRVAProgramMessage(rvpm_file_OutOfMemoryPasting, Panel), GetRVAMessage(rvam_err_Title, Panel),
                    static_cast<int>(MB_OK | MB_ICONERROR));
}

}  // namespace

TrvActionPaste::TrvActionPaste(TComponent* AOwner) : TrvCustomEditAction(AOwner) { FMessageID = rvam_act_Paste; }

void TrvActionPaste::UpdateTarget(TObject* Target) {
  if (!IsAvailable()) return SetEnabled(false);
  if (IsPlainEdit(Target)) return SetEnabled(EditControlCommandProc(Target, 2));
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return SetEnabled(false);
  // Mirrors the text branch of ExecuteTarget, which pastes nothing but text: with only a picture
  // on the clipboard the command stays disabled, even if the editor could take it.
  if (GetControlPanel()->UserInterface == rvauiText) return SetEnabled(ClipboardHasText());
  SetEnabled(E->CanPaste());
}

void TrvActionPaste::ExecuteTarget(TObject* Target) {
  if (IsPlainEdit(Target)) {
    EditControlCommandProc(Target, 7);
    return;
  }
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TRVAControlPanel* Panel = GetControlPanel();
  if (Panel->UserInterface == rvauiText) {
    PasteTellingMemory(this, [&] { E->PasteTextW(); });
    return;
  }
  PasteTellingMemory(this, [&] {
    RunWithPictureImport(this, E, [&] {
      // Both conditions are needed: HTML preferred by the clipboard is of use only when a
      // component can insert it. Otherwise the editor chooses the format itself.
      if (HTMLPasteAvailable(Panel) && ClipboardPrefersHTML())
        PasteHTMLThroughScratchViewer(E, Panel);
      else
        E->Paste();
    });
  });
}

TrvActionPasteAsText::TrvActionPasteAsText(TComponent* AOwner) : TrvCustomEditAction(AOwner) {
  FMessageID = rvam_act_PasteAsText;
}

void TrvActionPasteAsText::UpdateTarget(TObject* Target) {
  if (!IsAvailable()) return SetEnabled(false);
  if (IsPlainEdit(Target)) return SetEnabled(EditControlCommandProc(Target, 3));
  SetEnabled(GetControl(Target) && ClipboardHasText());
}

void TrvActionPasteAsText::ExecuteTarget(TObject* Target) {
  if (IsPlainEdit(Target)) {
    EditControlCommandProc(Target, 8);
    return;
  }
  // Needs no picture-import scope, because plain text names no pictures to load.
  if (TCustomViroZereEdit* E = GetControl(Target)) PasteTellingMemory(this, [&] { E->PasteTextW(); });
}

// ---- paste special --------------------------------------------------------------------------------

TrvActionPasteSpecial::TrvActionPasteSpecial(TComponent* AOwner) : TrvActionPaste(AOwner) {
  FMessageID = rvam_act_PasteSpecial;
}

// The editor rule alone: a plain edit box is never a target.
bool TrvActionPasteSpecial::HandlesTarget(TObject* Target) { return GetControl(Target) != nullptr; }

// The handler has the last word over the editor's answer, in either direction, but it is asked
// only when the action is available, has an editor and is not in the text interface.
void TrvActionPasteSpecial::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!IsAvailable() || !E || GetControlPanel()->UserInterface == rvauiText) return SetEnabled(false);
  bool Can = E->CanPaste();
  if (OnCanPaste) OnCanPaste(this, Can);
  SetEnabled(Can);
}

void TrvActionPasteSpecial::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TRVAControlPanel* Panel = GetControlPanel();
  std::unique_ptr<TfrmRVPasteSpecial> Form(
      new TfrmRVPasteSpecial(GetDialogOwner(E), GetControlPanelProperty(), E->GetUseVCLThemes()));
  // Published before OnShowing so that the handler can reach the dialog through GetListForm. Clear
  // is declared after Form and so runs first, resetting the pointer before the dialog is
  // destroyed.
  FListForm = Form.get();
  struct TClear {
    TfrmRVPasteSpecial*& Ref;
    ~TClear() { Ref = nullptr; }
  } Clear{FListForm};
  Form->InitPasteAs(Panel->RVFLocalizable ? GetRVAMessage(rvam_RVF, Panel) : Panel->RVFormatTitle, E);
  // Runs before the size is adjusted and the entries are counted, so entries the handler adds are
  // included in both. A list still empty after it is never shown.
  if (OnShowing) OnShowing(this);
  Form->AdjustFormSize();
  if (Form->Count() == 0 || Form->ShowModal() != mrOk) return;
  const int Index = Form->GetItemIndex();
  if (Index < 0) return;
  const auto Value = static_cast<int>(Form->ItemValue(Index));
  // Native data and RTF follow the styles choice while the editor uses style templates.
  const bool StylesChoice = (Value == 1 || Value == 2) && E->GetUseStyleTemplates();
  const TRVStyleTemplateInsertMode OldMode = E->GetStyleTemplateInsertMode();
  // Puts the insert mode back on every way out, including an exception from the paste, so the
  // choice made in the dialog holds for this one paste only.
  struct TRestoreMode {
    TCustomViroZereEdit* E;
    bool On;
    TRVStyleTemplateInsertMode Mode;
    ~TRestoreMode() {
      if (On) E->SetStyleTemplateInsertMode(Mode);
    }
  } Restore{E, StylesChoice, OldMode};
  // The list position is cast straight to the enumeration, so the dialog's style choices must
  // stand in the same order as its values. A negative index keeps the editor's current mode.
  if (StylesChoice && Form->GetStylesIndex() >= 0)
    E->SetStyleTemplateInsertMode(static_cast<TRVStyleTemplateInsertMode>(Form->GetStylesIndex()));
  PasteTellingMemory(this, [&] {
    switch (Value) {
      case 1: E->PasteRVF(); break;
      case 2: RunWithPictureImport(this, E, [&] { E->PasteRTF(); }); break;
      case 3: E->PasteTextA(); break;
      case 4: E->PasteTextW(); break;
      case 5: E->PasteBitmap(/*TextAsName=*/false); break;
      case 6: E->PasteMetafile(/*TextAsName=*/false); break;
      case 7: RunWithPictureImport(this, E, [&] { PasteHTMLThroughScratchViewer(E, Panel); }); break;
      case 8: E->PasteGraphicFiles(StoreFileNameInItemName, E->GetOptions().Contains(rvoAssignImageFileNames)); break;
      case 9: E->PasteURL(); break;
      default:
        // Negative values are custom entries: -49200 calls the handler with format 49200. Zero,
        // values above 9, or a missing handler paste nothing.
        if (OnCustomPaste && Value < 0) OnCustomPaste(this, E, static_cast<WORD>(-Value));
        break;
    }
  });
}

// ---- select all and change case -------------------------------------------------------------------

TrvActionSelectAll::TrvActionSelectAll(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_SelectAll; }

void TrvActionSelectAll::ExecuteTarget(TObject* Target) {
  if (TCustomViroZereEdit* E = GetControl(Target)) {
    E->SelectAll();
    E->Invalidate();
  }
}

TrvActionCharCase::TrvActionCharCase(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_CharCase; }

void TrvActionCharCase::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(IsAvailable() && E && E->SelectionExists());
}

void TrvActionCharCase::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  bool NoLower = false, NoUpper = false;
  GetSelectionCase(E, NoLower, NoUpper);
  // Both flags set means the selection holds no letter with a case, so there is nothing to change.
  if (NoLower && NoUpper) return;
  // The next case is worked out from the text itself, with no state kept between calls: "hello"
  // has no capitals and becomes "HELLO", which has no small letters and becomes "Hello", which has
  // both and becomes "hello" again.
  const int Mode = NoLower ? rvacmTitle : NoUpper ? rvacmUpper : rvacmLower;
  ChangeSelectionCase(E, Mode);
}
