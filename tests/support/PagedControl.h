// A page-layout editor whose main document is laid out on its pages (formatted at the page's text
// width and paginated), and the text of each page as the editor shows it.
#pragma once

#include <string>
#include <vector>

#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SclRView.h"

inline int LayOutControlPages(TSViroZereEdit& SRV) {
  SRV.Format();
  return SRV.GetPageCount();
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
