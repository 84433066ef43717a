// A page-layout editor with an RTF document holding a table read into its main editor and laid
// out on its pages: the setup of the tests that work in a table on the page.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"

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
