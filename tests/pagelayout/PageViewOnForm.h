// A page-layout editor shown in a window as the page tests use it: a 900 x 700 form filled by the
// view, one column of pages at a fixed zoom.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

// Places the view on the form at the given zoom; its document is still to be filled.
inline void PlacePageViewOnForm(TForm& Form, TSViroZereEdit& SRV, int ZoomPercent) {
  Form.SetBounds(0, 0, 900, 700);
  SRV.SetParent(&Form);
  SRV.GetViewProperty()->SetMaxPageColCount(1);
  SRV.GetViewProperty()->SetZoomMode(rvzmCustom);
  SRV.GetViewProperty()->SetZoomPercent(ZoomPercent);
  SRV.SetBounds(0, 0, Form.GetClientWidth(), Form.GetClientHeight());
}

// A new form in Form holding a new page view of the class View, placed at the zoom (the page
// layout's classes registered first). The form owns the view.
template <typename View = TSViroZereEdit>
View* MakePageViewForm(std::unique_ptr<TForm>& Form, int ZoomPercent) {
  RegisterPageLayout();
  Form = std::make_unique<TForm>(nullptr);
  auto* view = new View(Form.get());
  PlacePageViewOnForm(*Form, *view, ZoomPercent);
  return view;
}

// Lays the filled document out on its pages and shows the form, its first paint done.
inline void ShowPageViewForm(TForm& Form, TSViroZereEdit& SRV) {
  Form.HandleNeeded();
  SRV.Format();
  Form.SetVisible(true);
  ShowWindow(Form.GetHandle(), SW_SHOW);
  ProcessMessages(20);
}

// What the view's buffer holds: the pixels of the bitmap its context draws into. On a screen with
// finer pixels that is a bitmap at the screen's pixels (the buffer's width times the scale), not
// the buffer's own bitmap, which is then left as it was.
inline TPixelImage ShownBuffer(TSViroZereEdit& SRV) {
  TPixelImage image;
  if (!SRV.bClientRect) return image;
  const HBITMAP bitmap = GetCurrentObject(SRV.bClientRect->GetCanvas()->GetHandle(), OBJ_BITMAP);
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info) || info.bmBitsPixel != 32) return image;
  image.Allocate(info.bmWidth, info.bmHeight);  // every row is copied in below
  for (int y = 0; y < image.Height; ++y)
    std::memcpy(&image.At(0, y), GetBitmapScanLine(bitmap, y), static_cast<std::size_t>(image.Width) * 4);
  return image;
}
