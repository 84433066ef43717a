// Every dialog of the commands and of the page-layout editor in every interface language: each
// page shown, no label, check box, radio button or spin box smaller than its text or number asks
// for (so none is cut), the title whole, and no two controls that can be reached at once sharing an
// accelerator.
// Offscreen, one process: the layout is the toolkit's own, whatever the window system.
#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/actions/dialogs/SRVPageSetup.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/SpinEdit.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/RVATableSort.h"
#include "ui/actions/dialogs/RVBackDlg.h"
#include "ui/actions/dialogs/RVFillColorDlg.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"
#include "ui/actions/dialogs/RVHypDlg.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"
#include "ui/actions/dialogs/RVListGallery2.h"
#include "ui/actions/dialogs/RVNumSeqDlg.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"
#include "ui/actions/dialogs/RVPasteSpecialDlg.h"
#include "ui/actions/dialogs/RVStyleImportDlg.h"
#include "ui/actions/dialogs/RVStylesDlg.h"
#include "ui/actions/dialogs/RVTableDlgs.h"
#include "ui/texts/RVALocalize.h"

namespace dialogs_in_every_language_test {

// A dialog of the check: its name and how it is made in a panel's language.
struct TDialogMaker {
  const char* Name;
  std::function<std::unique_ptr<TDlgForm>(TRVAControlPanel*)> Make;
};

template <class Form>
TDialogMaker Dialog(const char* Name) {
  return {Name, [](TRVAControlPanel* Panel) { return std::unique_ptr<TDlgForm>(new Form(nullptr, Panel)); }};
}

const std::vector<TDialogMaker>& Dialogs() {
  static const std::vector<TDialogMaker> dialogs = {
      Dialog<TfrmRVFont>("font"),
      Dialog<TfrmRVPara>("paragraph"),
      Dialog<TfrmRVParaBrdr>("paragraph borders"),
      Dialog<TfrmRVBack>("background"),
      Dialog<TfrmRVObjectAlign>("object position"),
      Dialog<TfrmRVFillColor>("fill colour"),
      Dialog<TfrmRVFourSides>("four sides"),
      Dialog<TfrmRVSpacing>("spacing"),
      Dialog<TfrmRVHyp>("hyperlink"),
      Dialog<TfrmRVHypProp>("hyperlink properties"),
      Dialog<TfrmRVInsertSymbol>("insert symbol"),
      Dialog<TfrmRVListGallery2>("list gallery"),
      Dialog<TfrmRVNumSeq>("numbering sequence"),
      Dialog<TfrmRVItemCaption>("caption"),
      Dialog<TfrmRVPasteSpecial>("paste special"),
      Dialog<TfrmRVStyleImport>("style import"),
      Dialog<TfrmRVStyles>("styles"),
      Dialog<TfrmRVTableBrdr>("table borders"),
      Dialog<TfrmRVVisibleSides>("visible sides"),
      Dialog<TfrmRVTableBack>("table background"),
      Dialog<TfrmRVInteger>("number"),
      Dialog<TfrmRVInsTable>("insert table"),
      Dialog<TfrmRVSplit>("split cells"),
      Dialog<TfrmRVTableSort>("table sort"),
      {"code page",
       [](TRVAControlPanel* Panel) {
         auto form = std::make_unique<TfrmRVList>(nullptr, Panel);
         form->SetCaption(GetRVAMessage(rvam_ccp_Title, Panel));
         form->SetLabel(GetRVAMessage(rvam_ccp_Label, Panel));
         return std::unique_ptr<TDlgForm>(std::move(form));
       }},
      Dialog<TfrmSRVPageSetup>("page setup"),
  };
  return dialogs;
}

// The accelerator of a caption, lower-cased; 0 for none ("&&" shows an ampersand).
char32_t Accelerator(const UnicodeString& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    if (Caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(Caption[i + 1])));
  }
  return 0;
}

bool HasCaption(const TDlgControl* C) {
  return dynamic_cast<const TDlgLabel*>(C) || dynamic_cast<const TDlgCheckBox*>(C) ||
         dynamic_cast<const TDlgRadioButton*>(C) || dynamic_cast<const TDlgButton*>(C) ||
         dynamic_cast<const TDlgGroupBox*>(C);
}

// What is wrong with the page of Form shown now: each clipped control and each accelerator shared.
std::vector<std::string> Faults(TDlgForm& Form, TDlgPageControl* Pages) {
  std::vector<std::string> faults;
  std::map<char32_t, std::string> taken;
  const auto take = [&](const UnicodeString& Caption) {
    const char32_t a = Accelerator(Caption);
    if (!a) return;
    const std::string caption = UnicodeToUtf8(Caption);
    const auto [at, added] = taken.emplace(a, caption);
    if (!added) faults.push_back("\"" + caption + "\" and \"" + at->second + "\" share an accelerator");
  };
  if (Pages)
    for (int i = 0; i < Pages->PageCount(); ++i)
      if (Pages->Pages(i)->GetTabVisible()) take(Pages->Pages(i)->GetCaption());
  for (TDlgControl* c : Form.Controls()) {
    if (!DlgControlShowing(c) || dynamic_cast<TDlgTabSheet*>(c) || dynamic_cast<TDlgPageControl*>(c)) continue;
    // A disabled control cannot be reached by its accelerator.
    if (HasCaption(c) && c->GetEnabled()) take(c->GetCaption());
    // Texts and numbers whole: labels, check boxes, radio buttons, spin boxes.
    const bool text =
        dynamic_cast<TDlgLabel*>(c) || dynamic_cast<TDlgCheckBox*>(c) || dynamic_cast<TDlgRadioButton*>(c);
    if (!text && !dynamic_cast<TRVSpinEdit*>(c)) continue;
    if (text && c->GetCaption().empty()) continue;
    const TSize need = DlgControlSizeHint(c);
    const TRect r = DlgControlBounds(c);
    if (r.Width() < need.cx || r.Height() < need.cy)
      faults.push_back("\"" + UnicodeToUtf8(c->GetCaption()) + "\" (" + UnicodeToUtf8(c->ClassName()) + ") is " +
                       std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + ", needs " +
                       std::to_string(need.cx) + "x" + std::to_string(need.cy));
  }
  if (Form.GetClientSize().cx < DlgFormTitleWidth(&Form)) faults.push_back("the title is cut");
  // With a shared accelerator, those the page has (a translator picks a free letter from them).
  bool shared = false;
  for (const std::string& f : faults) shared = shared || f.find("share an accelerator") != std::string::npos;
  if (shared) {
    std::u16string letters;
    for (const auto& [a, caption] : taken) letters += static_cast<char16_t>(a);
    faults.push_back("accelerators of the page: " + UnicodeToUtf8(letters));
  }
  return faults;
}

TDlgPageControl* PagesOf(TDlgForm& Form) {
  for (TDlgControl* c : Form.Controls())
    if (auto* pages = dynamic_cast<TDlgPageControl*>(c)) return pages;
  return nullptr;
}

TEST(DialogsInEveryLanguage, NothingIsCutAndNoAcceleratorIsShared) {
  RegisterActions();
  std::map<std::string, int> faultsOf;  // per dialog, to keep the report short
  for (int language = 0; language < 32; ++language) {
    TRVAControlPanel panel(nullptr);
    panel.SetLanguageIndex(language);
    const std::string name = UnicodeToUtf8(GetRVALanguageInfo(language).LanguageNameEnglish);
    for (const TDialogMaker& d : Dialogs()) {
      std::unique_ptr<TDlgForm> form = d.Make(&panel);
      form->Show();
      TDlgPageControl* pages = PagesOf(*form);
      const int count = pages ? pages->PageCount() : 1;
      for (int i = 0; i < count; ++i) {
        if (pages) {
          if (!pages->Pages(i)->GetTabVisible()) continue;
          pages->SetActivePageIndex(i);
        }
        ProcessMessages();
        for (const std::string& f : Faults(*form, pages))
          if (++faultsOf[d.Name] <= 3) ADD_FAILURE() << name << ", " << d.Name << " page " << i << ": " << f;
      }
      form->Hide();
    }
  }
  for (const auto& [dialog, n] : faultsOf) ADD_FAILURE() << dialog << ": " << n << " faults in all";
}

}  // namespace dialogs_in_every_language_test
