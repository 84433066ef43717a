// A page-layout editor on a host panel showing a document of a given number of A4 pages (one line
// a paragraph, in the sheet's own font: the inner editors format over the reference canvas, which
// a fixed-metrics back-end would not follow), with helpers that find points on pages and press,
// drag and release there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "support/Patience.h"

namespace page_layout_input {

inline const bool ScreenResolutionFixed = (ScreenPixelsPerInchOverride = 96, true);

// The text of paragraph i: about half a line.
inline std::u16string LineText(int i) {
  std::u16string s = u"Line " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
  for (int w = 0; w < 5; ++w) s += u" word";
  return s;
}

// Fills the main editor with paragraphs until the control counts Pages pages, the last one with
// thirty lines at least.
inline void FillPages(TSViroZereEdit& SRV, int Pages) {
  TCustomViroZereEdit* e = SRV.GetViroZereEdit();
  e->Clear();
  int n = 0;
  auto add = [&](int Count) {
    for (int i = 0; i < Count; ++i, ++n) e->AddNL(LineText(n), 0, 0);
  };
  add(30);
  SRV.Format();
  while (SRV.GetPageCount() < Pages) {
    add(10);
    SRV.Format();
  }
  add(30);
  SRV.Format();
}

// Shown, the view makes the pages down to its foot at its first paint and the rest on its timer,
// in slices, which a loaded machine takes a while over; a page not yet made has no place on the
// screen. A test that reads the place of a page further down, or clicks there, first waits until
// every page is made and reported.
inline bool AllPagesMade(const TSViroZereEdit& SRV) {
  return !SRV.IsLayoutPending() && !SRV.PaginationInSlices() && !SRV.State().Contains(srvs_NeedsPagination);
}
inline bool WaitForAllPages(TSViroZereEdit& SRV) {
  return patience::Until([&] { return AllPagesMade(SRV); }, [] { ProcessMessages(5); });
}

struct PageLayoutOnPages : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;

  void SetUp() override {
    Host.SetBounds(0, 0, 1000, 800);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->SetBounds(0, 0, 900, 700);
    Host.HandleNeeded();
  }
  void Build(int Pages) {
    FillPages(*SRV, Pages);
    SRV->GetViroZereEdit()->SetVSmallStep(10);
    SRV->UpdateScrollRanges();
  }
  // Page n's rectangle in the control's coordinates.
  TRect PageRect(int n) const {
    const TRect c = SRV->GetSRVClientRect();
    TRect r = SRV->Pages.GetPageClientRect(n);
    return TRect(r.Left + c.Left, r.Top + c.Top, r.Right + c.Left, r.Bottom + c.Top);
  }
  // DX pixels right of page n's text left edge, DY below the page's top.
  TPoint PointOnPage(int n, int DX, int DY) const {
    const TRect r = PageRect(n);
    return TPoint(r.Left + SRV->Pages.GetLeftMarginPix(n) + DX, r.Top + DY);
  }
  // Scrolls so that page n's top is 10 pixels below the client's top.
  void ShowPage(int n) {
    const int top = SRV->Pages.GetPageClientRect(n).Top + static_cast<int>(SRV->GetOffsetDocY()) - 10;
    SRV->SetVScrollPos(top / SRV->GetVSmallStep());
  }
  void Click(TPoint P) {
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(P.X, P.Y));
  }
  void Drag(TPoint From, TPoint To) {
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(From.X, From.Y));
    for (int i = 1; i <= 5; ++i)
      SRV->Perform(WM_MOUSEMOVE, MK_LBUTTON,
                   MakeLParam(From.X + (To.X - From.X) * i / 5, From.Y + (To.Y - From.Y) * i / 5));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(To.X, To.Y));
  }
};

}  // namespace page_layout_input
