/*
 * Connects the interactive check with the spelling dialogs. RegisterSpellingDialogs installs a
 * factory whose product, TFormSpellDialog, owns one form and passes the check's calls on to it.
 * For a word, the suggestions go into the form's string list first, then Fill shows them and sets
 * the word, and the answer is read after ShowModal. SpellWordLineOnScreen turns the caret of a
 * page-layout document into screen pixels, so that the dialog can be moved off the word.
 */
#include "ui/spelling/RVSpellFormUtils.h"
#include "ui/spelling/RVSpellDialogsStartUp.h"

#include <algorithm>
#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/viewer/RVViewerLinear.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Controls.h"
#include "spelling/RVHunSpellHelper.h"
#include "ui/actions/SRVActions.h"
#include "ui/spelling/RVSpellFrm.h"
#include "ui/spelling/RVSpellWordFrm.h"

void CreateSpellForm(TRVHunSpellFormStyle Style, TfrmRVCustomSpell*& Form) {
  // Form is read before it is written, so the caller has to set it to null before the first call.
  if (Form) return;
  if (Style == rvhfMSWord) {
    auto* form = new TfrmRVSpellWord(nullptr);
    form->GetStringsForSuggestions()->Clear();
    form->ShowSuggestions();
    Form = form;
  } else {
    auto* form = new TfrmRVSpell(nullptr);
    form->GetStringsForSuggestions()->Clear();
    form->ShowSuggestions();
    form->txtWrongWord->SetText(u"");
    Form = form;
  }
}

void FillSpellForm(const TRVUnicodeString& AWord, const TRVUnicodeString& AText, int S, int E, TFontInfo* Style,
                   TfrmRVCustomSpell* Form, int OwnLanguageSuggestions) {
  if (!Form) return;
  // Refilling clears the list, so the selection can only be set after this call.
  Form->ShowSuggestions();
  // A suggestion of another language is offered, never chosen for the user.
  const bool chooseFirst = OwnLanguageSuggestions != 0;
  if (auto* word = dynamic_cast<TfrmRVSpellWord*>(Form)) {
    word->lst->SetItemIndex(word->lst->Count() > 0 && chooseFirst ? 0 : -1);
    // E lies one past the word, so S = 5 and E = 8 give a length of 3. Init comes after the
    // selection because it ends by making Ignore the default button again, whatever the selection
    // did to the defaults.
    word->Init(AText, S, E - S, Style);
    if (Style) word->lst->SetFontCharset(Style->Charset);
  } else if (auto* classic = dynamic_cast<TfrmRVSpell*>(Form)) {
    classic->cmb->SetItemIndex(classic->cmb->Count() > 0 && chooseFirst ? 0 : -1);
    if (Style) {
      classic->cmb->SetFontCharset(Style->Charset);
      classic->edtCmb->SetFontCharset(Style->Charset);
      classic->txtWrongWord->SetFontCharset(Style->Charset);
    }
    classic->txtWrongWord->SetText(AWord);
  }
}

bool SpellWordLineOnScreen(TCustomViroZereEdit* Editor, TRect& Line) {
  TSViroZereEdit* pages = SRVOfControl(Editor);
  if (!pages || !pages->HandleAllocated() || !pages->GetActiveEditor()) return false;
  // The caret in the active document's coordinates (a cell's in its table's document).
  int page = 0, side = 0;
  TRect caret;
  pages->GetRVCaretRect(page, caret, side);
  // A caret negative in both directions counts as not laid out; Line is left untouched then.
  if (caret.Left < 0 && caret.Top < 0) return false;
  TCustomViroZereEdit* active = pages->GetActiveEditor();
  if (active == pages->GetViroZereEdit()) {
    // The main text's points are told as its client area shows them.
    const int dx = active->GetHScrollPos(), dy = active->GetVScrollPos() * pages->GetVSmallStep();
    caret = TRect(caret.Left - dx, caret.Top - dy, caret.Right - dx, caret.Bottom - dy);
  }
  const TRect r = pages->ConvertRVRectToSRVSpan(caret, active);
  TPoint a = r.TopLeft(), b = r.BottomRight();
  ClientToScreen(pages->GetHandle(), &a);
  ClientToScreen(pages->GetHandle(), &b);
  // The line is kept at least one pixel wide and high, even where both corners fall on the same
  // point: 300 to 300 becomes 300 to 301.
  Line = TRect(a.X, a.Y, std::max(a.X + 1, b.X), std::max(a.Y + 1, b.Y));
  return true;
}

TRVUnicodeString GetEditorPlainText(TCustomViroZereEdit* Editor) { return GetLinearText(Editor, 0, -1, 2); }

namespace {

// The spelling dialogs as the check sees them.
class TFormSpellDialog : public IRVSpellDialog {
 public:
  explicit TFormSpellDialog(TRVHunSpellFormStyle Style) {
    TfrmRVCustomSpell* form = nullptr;
    CreateSpellForm(Style, form);
    FForm.reset(form);
  }
  TfrmRVCustomSpell* GetForm() override { return FForm.get(); }
  TStrings* GetStringsForSuggestions() override { return FForm->GetStringsForSuggestions(); }
  void SetOwnLanguageSuggestions(int Count) override { FOwnLanguageSuggestions = Count; }
  void Fill(const TRVUnicodeString& Word, const TRVUnicodeString& Text, int S, int E, TFontInfo* Style) override {
    FillSpellForm(Word, Text, S, E, Style, FForm.get(), FOwnLanguageSuggestions);
    // The count holds for one word only; back at -1, the next Fill selects the first suggestion
    // unless a new count is set.
    FOwnLanguageSuggestions = -1;
  }
  void StandClearOf(TCustomViroZereEdit* Editor) override {
    TRect line;
    if (SpellWordLineOnScreen(Editor, line)) FForm->StandClearOf(line);
  }
  int ShowModal() override { return FForm->ShowModal(); }
  TRVUnicodeString GetCorrectedText() override { return FForm->GetCorrectedText(); }
  bool IsReplacingItemText() override { return FForm->IsReplacingItemText(); }

 private:
  std::unique_ptr<TfrmRVCustomSpell> FForm;
  int FOwnLanguageSuggestions = -1;
};

}  // namespace

void RegisterSpellingDialogs() {
  // The initializer of a local static runs once, so later calls leave the factory as it is.
  static const bool done = [] {
    RVSpellDialogFactory() = [](TRVHunSpellFormStyle Style) -> std::unique_ptr<IRVSpellDialog> {
      return std::make_unique<TFormSpellDialog>(Style);
    };
    return true;
  }();
  (void)done;
}
