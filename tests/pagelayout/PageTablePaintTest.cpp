// A long table on the page-layout editor's pages: a page paints the rows that can show on it,
// not every row of the table (the page's lines are painted without a clip of their own; the
// canvas's clip bounds them).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

TEST(PageTablePaint, AViewOfALongTablePaintsOnlyTheRowsItShows) {
  RegisterPageLayout();
  TPanel host(nullptr);
  host.SetBounds(0, 0, 900, 700);
  auto srv = std::make_unique<TSViroZereEdit>(nullptr);
  srv->SetParent(&host);
  srv->SetBounds(0, 0, 900, 700);
  TCustomViroZereEdit& main = *srv->GetViroZereEdit();
  main.GetStyle()->TextStyles()->Items(0)->SetSize(10);
  TCustomRVData& d = *main.GetRVData();
  auto t = TRVTableItemInfo::CreateEx(1000, 5, &d);
  TRVTableItemInfo* table = t.get();
  table->ParaNo = 0;
  for (int r = 0; r < 1000; ++r)
    for (int c = 0; c < 5; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(u"cell " + Utf8ToUnicode(std::to_string(r).c_str()), 0, 0);
    }
  d.AddItem(u"", t.release());
  srv->Format();
  ASSERT_GT(srv->GetPageCount(), 10);
  std::set<std::pair<int, int>> painted;
  table->FOnDrawBorder = [&](TRVTableItemInfo*, TCanvas*, int, int, int, int, TRVStyleLength, TColor, TColor, TColor,
                             TRVTableBorderStyle, bool, TRVBooleanRect*, int Row, int Col, bool&) {
    painted.insert({Row, Col});
  };
  // The client area (700 pixels high) shows part of page 1: forty-odd rows at most.
  srv->UpdateRect(srv->Pages.ClientRect);
  EXPECT_GT(painted.size(), 5u * 10);
  EXPECT_LT(painted.size(), 5u * 60);
  EXPECT_TRUE(painted.count({0, 0}));
  EXPECT_FALSE(painted.count({999, 4}));
}
