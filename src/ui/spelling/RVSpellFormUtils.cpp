#include "ui/spelling/RVSpellFormUtils.h"
#include "ui/spelling/RVSpellDialogsStartUp.h"

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/viewer/RVViewerLinear.h"
#include "platform/base/Classes.h"
#include "spelling/RVHunSpellHelper.h"
#include "ui/spelling/RVSpellFrm.h"
#include "ui/spelling/RVSpellWordFrm.h"

void CreateSpellForm(TRVHunSpellFormStyle Style, TfrmRVCustomSpell*& Form) {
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
  Form->ShowSuggestions();
  // A suggestion of another language is offered, never chosen for the user.
  const bool chooseFirst = OwnLanguageSuggestions != 0;
  if (auto* word = dynamic_cast<TfrmRVSpellWord*>(Form)) {
    word->lst->SetItemIndex(word->lst->Count() > 0 && chooseFirst ? 0 : -1);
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
    FOwnLanguageSuggestions = -1;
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
  static const bool done = [] {
    RVSpellDialogFactory() = [](TRVHunSpellFormStyle Style) -> std::unique_ptr<IRVSpellDialog> {
      return std::make_unique<TFormSpellDialog>(Style);
    };
    return true;
  }();
  (void)done;
}
