// Every dialog of the commands and of the page-layout editor in every interface language: each
// page shown, no label, check box, radio button or spin box smaller than its text or number asks
// for (so none is cut), no picture tile's caption cut or drawn over its picture, the title whole,
// and no two controls that can be reached at once sharing an accelerator.
// Offscreen, one process: the layout is the toolkit's own, whatever the window system. The test
// command runs it a second time at scale 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/SpinEdit.h"
#include "support/DialogFit.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/RVATableSort.h"
#include "ui/actions/dialogs/RVBackDlg.h"
#include "ui/actions/dialogs/RVFillColorDlg.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"
#include "ui/actions/dialogs/RVHypDlg.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"
#include "ui/actions/dialogs/RVIntegerDlg.h"
#include "ui/actions/dialogs/RVItemPropDlg.h"
#include "ui/actions/dialogs/RVItemPropTable.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/actions/dialogs/RVListGallery2.h"
#include "ui/actions/dialogs/RVNumSeqDlg.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"
#include "ui/actions/dialogs/RVParaListDlg.h"
#include "ui/actions/dialogs/RVPasteSpecialDlg.h"
#include "ui/actions/dialogs/RVSplitDlg.h"
#include "ui/actions/dialogs/RVStyleImportDlg.h"
#include "ui/actions/dialogs/RVStylesDlg.h"
#include "ui/actions/dialogs/RVTableDlgs.h"
#include "ui/actions/dialogs/RVTableSortDlg.h"
#include "ui/actions/dialogs/SRVPageSetup.h"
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

// The customize-list dialog on a list of bullets or of numbers: each shows its own controls (the
// bullet's font button or the number's).
TDialogMaker ListDialog(const char* Name, bool Bullets) {
  return {Name, [Bullets](TRVAControlPanel* Panel) {
            static TRVStyle sheet(nullptr);
            TRVListInfo list(nullptr);
            if (Bullets)
              FillDefaultBulletLevels(list.Levels(), 24);
            else
              FillDefaultNumberingLevels(list.Levels(), 24);
            auto form = std::make_unique<TfrmRVParaList>(nullptr, Panel);
            form->SetListStyle(&list, &sheet);
            return std::unique_ptr<TDlgForm>(std::move(form));
          }};
}

// The object properties of a cell of a table: the table's, rows', cells' and the cell's own pages.
TDialogMaker TablePropertiesDialog() {
  return {"table properties", [](TRVAControlPanel* Panel) {
            struct TTableHost {
              TRVStyle Sheet{nullptr};
              TPanel Host{nullptr};
              TViroZereEdit Editor{nullptr};
              TRVTableItemInfo* Table = nullptr;
              TTableHost() {
                Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
                Host.SetBounds(0, 0, 600, 400);
                Editor.SetBounds(0, 0, 580, 380);
                Editor.SetParent(&Host);
                Editor.SetStyle(&Sheet);
                Editor.AddNL(u"x", 0, 0);
                auto t = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
                Table = t.get();
                Editor.GetRVData()->AddItem(u"", std::move(t));
                Editor.Format();
                Table->Select(0, 0, 0, 1);
              }
            };
            static TTableHost host;
            auto form = std::make_unique<TfrmRVItemProp>(nullptr, Panel);
            form->FindPages<TRVTablePages>()->SetTable(host.Table, /*TableOnly=*/false);
            return std::unique_ptr<TDlgForm>(std::move(form));
          }};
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
      ListDialog("customize list (bullets)", /*Bullets=*/true),
      ListDialog("customize list (numbers)", /*Bullets=*/false),
      TablePropertiesDialog(),
  };
  return dialogs;
}

// At scale 1, and at scale 2 where the test command runs this test again with QT_SCALE_FACTOR=2.
TEST(DialogsInEveryLanguage, NothingIsCutAndNoAcceleratorIsShared) {
  RegisterActions();
  const char* scale = std::getenv("QT_SCALE_FACTOR");
  const double expectedRatio = scale ? std::atof(scale) : 1.0;
  std::map<std::string, int> faultsOf;  // per dialog, to keep the report short
  for (int language = 0; language < 32; ++language) {
    TRVAControlPanel panel(nullptr);
    panel.SetLanguageIndex(language);
    const std::string name = UnicodeToUtf8(GetRVALanguageInfo(language).LanguageNameEnglish);
    for (const TDialogMaker& d : Dialogs()) {
      std::unique_ptr<TDlgForm> form = d.Make(&panel);
      for (const std::string& f : dialog_fit::FaultsOfEveryPage(*form))
        if (++faultsOf[d.Name] <= 3) ADD_FAILURE() << name << ", " << d.Name << " " << f;
      if (language == 0) {
        EXPECT_EQ(DlgFormPixelRatio(form.get()), expectedRatio) << d.Name;
      }
    }
  }
  for (const auto& [dialog, n] : faultsOf) ADD_FAILURE() << dialog << ": " << n << " faults in all";
}

}  // namespace dialogs_in_every_language_test
