// A page-layout editor with an RTF document holding a table read into its main editor and laid
// out on its pages: the setup of the tests that work in a table on the page.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Controls.h"

// One page column at a custom zoom (ZoomPercent, when above 0; else the editor's own), RTF read
// into the main editor and the editor formatted. Table and TableNo: the main document's first
// table and its item number. Call it through ASSERT_NO_FATAL_FAILURE.
inline void LoadTableOnPage(TSViroZereEdit* SRV, const std::string& RTF, int ZoomPercent, TRVTableItemInfo*& Table,
                            int& TableNo) {
  SRV->GetViewProperty()->SetMaxPageColCount(1);
  SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
  if (ZoomPercent > 0) SRV->GetViewProperty()->SetZoomPercent(ZoomPercent);
  TMemoryStream s;
  s.WriteBuffer(RTF.data(), static_cast<std::int64_t>(RTF.size()));
  s.SetPosition(0);
  ASSERT_TRUE(SRV->GetViroZereEdit()->LoadRTFFromStream(&s));
  SRV->Format();
  TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
  Table = nullptr;
  TableNo = -1;
  for (int i = 0; i < d->ItemCount() && !Table; ++i)
    if ((Table = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)))) TableNo = i;
  ASSERT_NE(Table, nullptr);
}

// Where the point P of SRV's main document (its layout's coordinates) is in SRV's client area.
inline TPoint PagePointOf(TSViroZereEdit* SRV, const TPoint& P) {
  int page = 0;
  const TPoint at = SRV->Pages.ConvertRVToSRVEx(P, 0, /*In100=*/false, /*PageGiven=*/false, page);
  bool inText = false, inLeft = false, inPage = false;
  const TPoint back = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  return TPoint(at.X + P.X - back.X, at.Y + P.Y - back.Y);
}

// The screen point inside cell (Row, Col) of Table, the item TableNo of SRV's main document: a
// little right of and below the start of the cell's text.
inline TPoint CellOnScreen(TSViroZereEdit* SRV, const TRVTableItemInfo* Table, int TableNo, int Row, int Col) {
  int l = 0, t = 0;
  SRV->GetViroZereEdit()->GetRVData()->GetItemClientCoords(TableNo, l, t);
  const TRVTableCellData* c = Table->GetCells(Row, Col);
  TPoint S = PagePointOf(SRV, TPoint(l + c->FLeft + 30, t + c->FTop + 8));
  ClientToScreen(SRV->GetHandle(), &S);
  return S;
}
