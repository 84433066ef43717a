// Shared by the benchmark programs that work in the page-layout editor: the generated RTF sample
// and its reading into the editor the way the program opens an RTF file, the control placed on a
// window, and a click into a page's text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "support/RTFSample.h"

namespace {

// The generated 300-page RTF (about 3 MB), made once.
inline const std::string& Sample() {
  static const std::string rtf = GenerateRTFSample({.Seed = 7});
  return rtf;
}

// RTF read into SRV's main editor with the file's own styles and page settings, then the window
// Form (holding SRV) and SRV's made and the document laid out on its pages. False when the RTF
// does not read.
inline bool OpenRTFInPageEditor(TForm& Form, TSViroZereEdit& SRV, const std::string& RTF) {
  TCustomViroZereEdit* e = SRV.GetViroZereEdit();
  if (auto* props = dynamic_cast<TRVRTFReaderProperties*>(e->GetRTFReadProperties())) {
    props->SetTextStyleMode(rvrsAddIfNeeded);
    props->SetParaStyleMode(rvrsAddIfNeeded);
    props->SetReadDocParameters(/*Value=*/true);
  }
  TMemoryStream in;
  in.WriteBuffer(RTF.data(), static_cast<std::int64_t>(RTF.size()));
  in.SetPosition(0);
  const bool read = e->LoadRTFFromStream(&in);
  Form.HandleNeeded();
  SRV.HandleNeeded();
  SRV.Format();
  return read;
}

// A page-layout control filling Form, made Width x Height, showing one page column at a zoom of its
// own; the form owns it.
inline TSViroZereEdit* PlacePageView(TForm& Form, int Width = 1000, int Height = 800) {
  Form.SetBounds(0, 0, Width, Height);
  auto* SRV = new TSViroZereEdit(&Form);
  SRV->SetParent(&Form);
  SRV->GetViewProperty()->SetMaxPageColCount(1);
  SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
  SRV->SetBounds(0, 0, Form.GetClientWidth(), Form.GetClientHeight());
  return SRV;
}

// A click of the left button Right and Down pixels from the top-left corner of the text of page
// Page (shown in the view), as a person places the caret.
inline void ClickOnPage(TSViroZereEdit& SRV, int Page, int Right, int Down) {
  const TRect c = SRV.GetSRVClientRect();
  const TRect r = SRV.Pages.GetPageClientRect(Page);
  const int x = c.Left + r.Left + SRV.Pages.GetLeftMarginPix(Page) + Right;
  const int y = c.Top + r.Top + SRV.Pages.GetTopMarginPix() + Down;
  SRV.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  SRV.Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

}  // namespace
