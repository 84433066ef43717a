// A page-layout editor shown in a window as the page tests use it: a 900 x 700 form filled by the
// view, one column of pages at a fixed zoom.
#pragma once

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

// Lays the filled document out on its pages and shows the form, its first paint done.
inline void ShowPageViewForm(TForm& Form, TSViroZereEdit& SRV) {
  Form.HandleNeeded();
  SRV.Format();
  Form.SetVisible(true);
  ShowWindow(Form.GetHandle(), SW_SHOW);
  ProcessMessages(20);
}
