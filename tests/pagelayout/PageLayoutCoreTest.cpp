// The page-layout editor's core: the inner main editor formatted at the page's text width, its
// pages made after formatting, margins and units carried between the page settings and the
// document parameters, the zoom modes and the geometry the control answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

namespace {

struct PageLayoutCore : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  void SetUp() override {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 900, 700);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
  }
  TCustomViroZereEdit* Main() { return SRV->GetViroZereEdit(); }
  // Paragraphs of about Words words each.
  void AddText(int Paras, int Words) {
    for (int i = 0; i < Paras; ++i) {
      std::u16string s;
      for (int w = 0; w < Words; ++w) s += u"word ";
      Main()->AddNL(s, 0, 0);
    }
  }
};

TEST_F(PageLayoutCore, FormattingPaginatesTheMainEditorAtThePageTextWidth) {
  int counts = 0;
  SRV->OnPageCountChanged = [&](TObject*) { ++counts; };
  AddText(300, 40);
  SRV->Format();
  // A4 with margins 35 and 15 mm: 794 - 132 - 57 pixels of text.
  EXPECT_EQ(Main()->GetMinTextWidth(), 605);
  EXPECT_EQ(Main()->GetMaxTextWidth(), 605);
  EXPECT_EQ(Main()->GetLeftMargin(), 132);
  EXPECT_EQ(Main()->GetTopMargin(), 94);
  EXPECT_GT(SRV->GetPageCount(), 5);
  EXPECT_EQ(SRV->Pages.MainData, Main()->GetRVData());
  EXPECT_GE(counts, 1);
  const int pages = SRV->GetPageCount();
  // The budget of a page is its height less the top and bottom margins.
  for (int p = 1; p < pages; ++p)
    EXPECT_LE(SRV->Pages.FRVPageRectArray[static_cast<std::size_t>(p - 1)].Height(), 1123 - 94 - 94) << p;
}

}  // namespace
