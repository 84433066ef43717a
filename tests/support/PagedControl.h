// A page-layout editor whose main document is laid out on its pages: the text as wide as the page
// between its margins, formatted at 96 pixels per inch and paginated. Tests and benchmarks of
// printing use it to stand for the control's own formatting.
#pragma once

#include <string>
#include <vector>

#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SclRView.h"

inline int LayOutControlPages(TSViroZereEdit& SRV) {
  SRV.RefreshMarginUnit();
  TCustomViroZereEdit* E = SRV.GetViroZereEdit();
  const int textW = SRV.GetPageWidth100Pix() - SRV.GetLeftMargin100Pix() - SRV.GetRightMargin100Pix();
  E->SetLeftMargin(0);
  E->SetRightMargin(0);
  E->SetTopMargin(0);
  E->SetBottomMargin(0);
  E->SetMinTextWidth(textW);
  E->SetMaxTextWidth(textW);
  E->Format();
  TSRVPages& P = SRV.Pages;
  P.MainData = E->GetRVData();
  P.MainTextWidth = textW;
  P.MainTopMargin = 0;
  P.FPageWidth100Pix = SRV.GetPageWidth100Pix();
  P.FPageHeight100Pix = SRV.GetPageHeight100Pix();
  P.FLeftMargin100Pix = SRV.GetLeftMargin100Pix();
  P.FRightMargin100Pix = SRV.GetRightMargin100Pix();
  P.FTopMargin100Pix = SRV.GetTopMargin100Pix();
  P.FBottomMargin100Pix = SRV.GetBottomMargin100Pix();
  return P.CalculatePageCount();
}

// The text of page PageNo as the editor shows it: one string per line.
inline std::vector<std::u16string> PageLines(TSViroZereEdit& SRV, int PageNo) {
  std::vector<std::u16string> lines;
  TSRVPages& P = SRV.Pages;
  TCustomRVFormattedData* D = P.MainData;
  const int first = P.PageStartDrawItemNo[static_cast<std::size_t>(PageNo - 1)];
  if (first < 0) return lines;
  int last = D->DrawItems->Count() - 1;
  for (int n = PageNo; n < P.PageCount(); ++n)
    if (P.PageStartDrawItemNo[static_cast<std::size_t>(n)] >= 0) {
      last = P.PageStartDrawItemNo[static_cast<std::size_t>(n)] - 1;
      break;
    }
  for (int i = first; i <= last; ++i) {
    TRVDrawLineInfo* d = D->DrawItems->Get(i);
    if (d->FromNewLine || lines.empty()) lines.emplace_back();
    lines.back() += D->DrawItems->GetString(i, D->GetItems());
  }
  return lines;
}
