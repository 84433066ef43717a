/*
 * Shows the rejected word in bold red inside its item's text, in a small editor the user can type
 * into. Init stores the text and the word's range, and FillContext builds the editor's content
 * from them. The dialog has two modes, kept in FReplacingItemText: at first the correction is the
 * line selected in the list, and after the first edit it is the editor's whole text.
 * ContextChanged enters the second mode, and Undo Edit or the next Init goes back through
 * FillContext. UpdateControls fits the buttons and the list to the mode.
 */
#include "ui/spelling/RVSpellWordFrm.h"

#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViewerLinear.h"
#include "platform/base/Classes.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/DlgHost.h"
#include "ui/spelling/RVSpellFormUtils.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TfrmRVSpellWord, TfrmRVCustomSpell)

TfrmRVSpellWord::TfrmRVSpellWord(TComponent* AOwner, TRVAControlPanel* AControlPanel)
    : TfrmRVCustomSpell(AOwner, AControlPanel),
      RVStyle1(std::make_unique<TRVStyle>(nullptr)),
      FSuggestions(std::make_unique<TStringList>()) {
  SetClientSize(517, 293);
  // The two loops leave exactly two text styles, whatever the style sheet starts with: FillContext
  // uses index 0 for the surrounding text and 1 for the word.
  TFontInfos* fonts = RVStyle1->TextStyles();
  while (fonts->Count() < 2) fonts->Add();
  while (fonts->Count() > 2) fonts->Delete(fonts->Count() - 1);
  for (int i = 0; i < 2; ++i) {
    TFontInfo* f = fonts->Items(i);
    f->StyleName = i == 0 ? u"Normal text" : u"Error";
    f->FontName = u"Arial";
    f->SetSize(10);
    f->Style = i == 0 ? TFontStyles{} : TFontStyles{fsBold};
    f->Color = i == 0 ? clWindowText : clRed;
  }

  rve = new TViroZereEdit(nullptr);
  rve->SetStyle(RVStyle1.get());
  rve->SetTabStop(true);
  TRVEditorOptions options = rve->GetEditorOptions();
  // Line breaks are kept out of the context here for typing and in PasteContext for pasted text.
  options.Include(rvoDoNotWantReturns);
  options.Include(rvoDoNotWantShiftReturns);
  rve->SetEditorOptions(options);
  rve->SetAcceptDragDropFormats(TRVDragDropFormats{rvddText, rvddUnicodeText});
  rve->OnChange = [this](TObject*) {
    if (!FReplacingItemText) ContextChanged();
  };
  rve->OnPaste = [this](TCustomViroZereEdit*, bool& DoDefault) { PasteContext(DoDefault); };
  rveHost = new TDlgWinControlHost(this, rve);
  rveHost->SetPreferredSize(359, 110);
  rveHost->SetAccessibleName(GetRVAProgramMessage(rvpm_spell_NotInDictionary, GetControlPanel()));

  lst = new TDlgListBox(this);
  lst->SetMinimumWidth(359);
  lblCmb->SetFocusControl(lst);
  // Choosing a suggestion makes Change the default answer; a double click answers it.
  lst->OnChange = [this](TObject*) {
    // A refill by ShowSuggestions is not a choice of the user, so it must not move the default
    // button.
    if (FFilling || lst->GetItemIndex() < 0) return;
    btnIgnore->SetDefault(false);
    btnChange->SetDefault(true);
  };
  lst->OnDblClick = [this](TObject*) { SetModalResult(btnChange->GetModalResult()); };

  btnUndoEdit = new TDlgButton(this, u"&Undo Edit");
  btnUndoEdit->SetMinimumWidth(120);
  btnUndoEdit->SetVisible(false);
  btnUndoEdit->OnClick = [this](TObject*) {
    FillContext();
    rveHost->SetFocus();
  };

  Place(lblTxt, 0, 0);
  Place(rveHost, 1, 0, 4, 1);
  Place(lblCmb, 5, 0);
  Place(lst, 6, 0, 4, 1);
  SetColumnStretch(0, 1);
  SetRowStretch(4, 1);
  SetRowStretch(8, 1);
  // Ignore, Ignore All, Change, Change All, Add, Cancel; Undo Edit in Ignore's place.
  PlaceButtons({0, 1, 6, 7, 2, 9}, 1);
  Place(btnUndoEdit, 0, 1);

  SetActiveControl(rveHost);
  FormCreate();
  // The editor follows the dialog's visual-style switches, as the dialog's own controls do.
  rve->SetUseVCLThemes(GetUseVCLThemeColors());
  rve->SetUseXPThemes(GetControlPanel()->UseXPThemes);
}

// Members are destroyed only after this body has run, so RVStyle1 is still alive while the editor
// is freed here.
TfrmRVSpellWord::~TfrmRVSpellWord() {
  // The editor goes before its style sheet.
  rveHost->FreeControl();
  rve = nullptr;
}

void TfrmRVSpellWord::ShowSuggestions() {
  FFilling = true;
  lst->BeginUpdate();
  lst->Clear();
  for (int i = 0; i < FSuggestions->Count(); ++i) lst->AddItem(FSuggestions->Get(i));
  lst->EndUpdate();
  FFilling = false;
}

void TfrmRVSpellWord::Init(const TRVUnicodeString& AText, int AStart, int ALength, TFontInfo* Style) {
  FText = AText;
  const int n = static_cast<int>(AText.size());
  // The clamps keep every later substr within the text. For 11 characters, a start of 20 becomes
  // 12, just past the end, and the length then becomes 0.
  FStart = std::clamp(AStart, 1, n + 1);
  FLength = std::clamp(ALength, 0, n + 1 - FStart);
  TFontInfos* fonts = RVStyle1->TextStyles();
  for (int i = 0; i < 2; ++i) {
    TFontInfo* f = fonts->Items(i);
    // Assign overwrites the whole style, so the name, the colors and the bold mark are set after
    // it. With a null Style the fonts stay as they were.
    if (Style) f->Assign(Style);
    f->StyleName = i == 0 ? u"Normal text" : u"Error";
  }
  fonts->Items(0)->Color = clWindowText;
  fonts->Items(1)->Color = clRed;
  fonts->Items(1)->Style.Include(fsBold);
  FillContext();
}

void TfrmRVSpellWord::FillContext() {
  rve->Clear();
  rve->ClearUndo();
  // FStart is 1-based, substr is 0-based. "the cta sat" with start 5 and length 3 gives the items
  // "the ", "cta" and " sat"; paragraph -1 lets the later ones continue the first one's paragraph.
  // The word is item 1 then, or item 0 when it opens the text, and the caret goes behind its last
  // character, at offset 4.
  const auto start = static_cast<std::size_t>(FStart - 1);
  const auto length = static_cast<std::size_t>(FLength);
  if (FStart >= 2) rve->AddNL(FText.substr(0, start), 0, 0);
  rve->AddNL(FText.substr(start, length), 1, FStart >= 2 ? -1 : 0);
  if (start + length < FText.size()) rve->AddNL(FText.substr(start + length), 0, -1);
  rve->Format();
  const int word = FStart >= 2 ? 1 : 0;
  rve->SetSelectionBounds(word, FLength + 1, word, FLength + 1);
  FReplacingItemText = false;
  UpdateControls();
  // This comes after UpdateControls, which may hand Undo Edit's default state to Ignore: a fresh
  // context starts with Ignore as the default either way.
  btnChange->SetDefault(false);
  btnIgnore->SetDefault(true);
}

// Runs on the first edit and joins the items into one of normal style, so the red mark disappears.
// The selection is read before Clear and set again after Format, which keeps the caret where the
// user is typing.
void TfrmRVSpellWord::ContextChanged() {
  int selStart = 0, selLength = 0;
  GetLinearSelection(rve, selStart, selLength, 1);
  const TRVUnicodeString text = GetEditorPlainText(rve);
  rve->Clear();
  rve->AddNL(text, 0, 0);
  rve->Format();
  SetLinearSelection(rve, selStart, selLength, 1);
  FReplacingItemText = true;
  UpdateControls();
}

void TfrmRVSpellWord::UpdateControls() {
  const bool unedited = !FReplacingItemText;
  btnChangeAll->SetEnabled(unedited);
  btnAdd->SetEnabled(unedited);
  lblCmb->SetEnabled(unedited);
  lst->SetEnabled(unedited);
  // Undo Edit stands in Ignore's place while the text is edited.
  btnIgnore->SetVisible(unedited);
  const bool wasShown = btnUndoEdit->GetVisible();
  btnUndoEdit->SetVisible(!unedited);
  // The default state moves only when the two buttons swap. If Change was the default because a
  // suggestion was chosen, Ignore passes on false and Change stays the default.
  if (!unedited && !wasShown) {
    // Undo Edit takes over the default state of Ignore.
    btnUndoEdit->SetDefault(btnIgnore->GetDefault());
    btnIgnore->SetDefault(false);
  } else if (unedited && wasShown) {
    btnIgnore->SetDefault(btnUndoEdit->GetDefault());
    btnUndoEdit->SetDefault(false);
  }
}

void TfrmRVSpellWord::PasteContext(bool& DoDefault) {
  // The editor's own paste is turned off on every path, so only plain text gets in. Text with a
  // line break, such as two copied lines, is refused whole rather than cut.
  DoDefault = false;
  TClipboard* clipboard = Clipboard();
  if (!clipboard->HasFormat(CF_UNICODETEXT)) return;
  const UnicodeString text = clipboard->GetAsText();
  if (text.find_first_of(u"\r\n") != UnicodeString::npos) return;
  rve->InsertTextW(text);
}

TRVUnicodeString TfrmRVSpellWord::GetCorrectedText() {
  // The caller needs IsReplacingItemText to read this result: it is the item's whole text after an
  // edit, otherwise a replacement for the word alone, empty when no line is selected.
  if (FReplacingItemText) return GetEditorPlainText(rve);
  const int i = lst->GetItemIndex();
  return i >= 0 ? lst->ItemText(i) : TRVUnicodeString();
}

bool TfrmRVSpellWord::IsReplacingItemText() { return FReplacingItemText; }
