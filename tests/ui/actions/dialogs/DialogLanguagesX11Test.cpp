// The font, paragraph and table properties dialogs in German, Russian, Farsi and Japanese under a
// real X server: every page shown, every caption (labels, boxes, buttons) given at least the size
// its text asks for, so nothing is clipped; the Farsi dialogs laid out right to left. A picture of
// every page is kept under test-output/dialog-languages for a person to look at (not compared).
// Skipped on other window systems (CTest entry test_ui_actions_x11).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVItemPropTable.h"
#include "ui/actions/dialogs/RVParaDlg.h"

namespace dialog_languages_x11_test {

using x11_test_util::WaitUntil;

struct DialogLanguagesX11 : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_x11)";
  }

  // Shows Form, walks its pages (Pages null: it has none), checks every caption and keeps a
  // picture of each page.
  static void CheckDialog(TDlgForm& Form, TDlgPageControl* Pages, const std::string& Name, bool RightToLeft) {
    Form.Show();
    ASSERT_TRUE(WaitUntil([&] { return Form.IsShowing() && DlgFormScreenRect(&Form).Right > 0; })) << Name;
    EXPECT_EQ(Form.GetRightToLeft(), RightToLeft) << Name;
    const std::filesystem::path dir = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "dialog-languages";
    std::filesystem::create_directories(dir);
    const int count = Pages ? Pages->PageCount() : 1;
    for (int i = 0; i < count; ++i) {
      if (Pages) {
        if (!Pages->Pages(i)->GetTabVisible()) continue;
        Pages->SetActivePageIndex(i);
      }
      ProcessMessages(50);
      int checked = 0;
      for (TDlgControl* c : Form.Controls()) {
        const bool caption = dynamic_cast<TDlgLabel*>(c) || dynamic_cast<TDlgCheckBox*>(c) ||
                             dynamic_cast<TDlgRadioButton*>(c) || dynamic_cast<TDlgButton*>(c);
        if (!caption || !DlgControlShowing(c) || c->GetCaption().empty()) continue;
        ++checked;
        const TSize hint = DlgControlSizeHint(c);
        const TRect r = DlgControlBounds(c);
        EXPECT_GE(r.Right - r.Left, hint.cx)
            << Name << " page " << i << ": \"" << UnicodeToUtf8(c->GetCaption()) << "\" is clipped";
        EXPECT_GE(r.Bottom - r.Top, hint.cy)
            << Name << " page " << i << ": \"" << UnicodeToUtf8(c->GetCaption()) << "\" is cut at the bottom";
        if (RightToLeft) {
          EXPECT_TRUE(DlgControlRightToLeft(c)) << Name << ": " << UnicodeToUtf8(c->GetCaption());
        }
      }
      EXPECT_GT(checked, 0) << Name << " page " << i;
      const std::string png = EncodePng(DlgGrabForm(&Form));
      std::ofstream(dir / (Name + "-" + std::to_string(i) + ".png"), std::ios::binary) << png;
    }
    Form.Hide();
  }
};

TEST_F(DialogLanguagesX11, FontParagraphAndTableDialogsFitTheirTexts) {
  // A table for the properties dialog, a cell of it chosen (all four pages).
  TRVStyle sheet(nullptr);
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TPanel host(nullptr);
  host.SetBounds(0, 0, 600, 400);
  TViroZereEdit editor(nullptr);
  editor.SetBounds(0, 0, 580, 380);
  editor.SetParent(&host);
  editor.SetStyle(&sheet);
  editor.AddNL(u"x", 0, 0);
  auto t = TRVTableItemInfo::CreateEx(2, 2, editor.GetRVData());
  TRVTableItemInfo* table = t.get();
  editor.GetRVData()->AddItem(u"", std::move(t));
  editor.Format();
  table->Select(0, 0, 0, 1);

  for (const char16_t* language : {u"German", u"Russian", u"Farsi", u"Japanese"}) {
    const std::string lang = UnicodeToUtf8(language);
    const bool rtl = std::u16string_view(language) == u"Farsi";
    TRVAControlPanel panel(nullptr);
    panel.SetLanguage(language);
    {
      TfrmRVFont frm(nullptr, &panel);
      CheckDialog(frm, frm.pc, lang + "-font", rtl);
    }
    {
      TfrmRVPara frm(nullptr, &panel);
      CheckDialog(frm, frm.pc, lang + "-paragraph", rtl);
    }
    {
      TfrmRVItemProp frm(nullptr, &panel);
      frm.FindPages<TRVTablePages>()->SetTable(table, /*TableOnly=*/false);
      CheckDialog(frm, frm.pc, lang + "-table", rtl);
    }
  }
}

}  // namespace dialog_languages_x11_test
