// A text box on a page of the page-layout editor in a real window under an X server, as the box
// tests of the page view and of the actions use it: a line, a 1 x 2 table and a line on a page of
// 500 x 500 pixels at 100 %, the box in the main text's first line, in the table's second cell, or
// in the header's or the footer's text (that band then being edited); the window system's own
// pointer drags it, and the window's pixels tell where the page shows it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/PageLayoutInput.h"
#include "support/X11TestUtil.h"

namespace box_on_page_x11 {

enum TBoxRoad { MainText, Cell, Header, Footer };
inline const char* const BoxRoadNames[] = {"main text", "cell", "header", "footer"};

// A yellow box 80 pixels wide with one line of text, Left and Top pixels from the page's corner
// (from the cell's, in a cell).
inline std::unique_ptr<TRVTextBoxItemInfo> MakeBox(TCustomRVData* Owner, TRVStyle* St, int Left, int Top, bool InCell) {
  auto box = std::make_unique<TRVTextBoxItemInfo>(Owner, 0, 0, /*AReset=*/false);
  box->GetDocument()->AddNL(u"Boxword", 0, 0);
  box->SetSameAsPrev(true);
  box->BoxProperties.WidthType = rvbwtAbsolute;
  box->BoxProperties.Width = St->PixelsToUnits(80);
  box->BoxProperties.Background.Color = clYellow;
  TRVBoxPosition& pos = box->BoxPosition;
  pos.RelativeToCell = InCell;
  pos.HorizontalAnchor = rvhanPage;
  pos.HorizontalPositionKind = rvfpkAbsPosition;
  pos.HorizontalOffset = St->PixelsToUnits(Left);
  pos.VerticalAnchor = rvvanPage;
  pos.VerticalPositionKind = rvfpkAbsPosition;
  pos.VerticalOffset = St->PixelsToUnits(Top);
  return box;
}

struct TBoxOnPageX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TRVTableItemInfo* Table = nullptr;

  // Skips the test without an X server; Entry is the CTest entry that runs it under one.
  void NeedX(const std::string& Entry) {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry " << Entry << ")";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }

  // The page and its document at Zoom %, the box of Road BoxLeft pixels from the page's (the
  // cell's) left;
  // the caret at the end of the text edited (the band's, for a band's box), so that Ctrl+Home has
  // somewhere to go.
  void Build(TBoxRoad Road, int BoxLeft = 40, int Zoom = 100) {
    RegisterPageLayout();
    Table = nullptr;
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 700, 640);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetCaretBlinkTime(0);  // a steady caret: a repaint draws it as the window shows it
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(Zoom);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    TCustomViroZereEdit* main = SRV->GetViroZereEdit();
    TRVDocParameters* dp = main->GetDocParameters();
    dp->Units = rvuPixels;
    dp->PageWidth = 500;
    dp->PageHeight = 500;
    // The footer's box stands in the bottom margin, below the text that a band's editing fades.
    dp->TopMargin = 60;
    dp->BottomMargin = 100;
    dp->LeftMargin = dp->RightMargin = 40;
    SRV->HandleNeeded();
    TRVStyle* st = main->GetStyle();
    TCustomRVData* doc = main->GetRVData();
    doc->AddNL(u"Opening line of the text", 0, 0);
    if (Road == MainText) doc->AddItem(u"", MakeBox(doc, st, BoxLeft, 30, /*InCell=*/false));
    auto table = TRVTableItemInfo::CreateEx(1, 2, doc);
    table->SetCellPadding(st->PixelsToUnits(6));
    for (int c = 0; c < 2; ++c) {
      table->Cells(0, c)->Clear();
      for (const char16_t* line : {u"Cell text", u"more", u"more", u"more"}) table->Cells(0, c)->AddNL(line, 0, 0);
    }
    if (Road == Cell) table->Cells(0, 1)->AddItem(u"", MakeBox(table->Cells(0, 1), st, BoxLeft, 10, /*InCell=*/true));
    Table = table.get();
    doc->AddItem(u"", std::move(table));
    doc->AddNL(u"Closing line of the text", 0, 0);
    if (Road == Header || Road == Footer) {
      const TSRVHeaderFooterType band = Road == Header ? srvhftNormalHeader : srvhftNormalFooter;
      TSRVSubDocumentRVData* text = SRV->GetSubDocuments()->GetItems(band);
      text->Clear();
      text->AddNL(Road == Header ? u"Header line" : u"Footer line", 0, 0);
      text->AddItem(u"", MakeBox(text, text->GetRVStyle(), BoxLeft, Road == Header ? 20 : 415, /*InCell=*/false));
      SRV->GetSubDocuments()->SaveToSRV(band, /*ForPaint=*/false, /*ApplyFormatting=*/true);
    }
    SRV->Format();
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
    if (Road == Header || Road == Footer) {
      ASSERT_TRUE(SRV->StartEditing(Road == Header ? srvrveHeader : srvrveFooter));
    }
    TCustomViroZereEdit* e = SRV->GetActiveEditor();
    e->SetFocus();
    ASSERT_TRUE(x11_test_util::WaitUntil([&] { return e->Focused(); }));
    const int last = e->GetItemCount() - 1;
    e->SetSelectionBounds(last, e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
    ProcessMessages(100);
    ASSERT_NE(Box(Road), nullptr);
  }

  // The road's box, as the document shown holds it now.
  TCustomRVItemInfo* Box(TBoxRoad Road) const {
    TCustomRVData* d = Road == Header   ? SRV->GetRVHeader()->GetRVData()
                       : Road == Footer ? SRV->GetRVFooter()->GetRVData()
                       : Road == Cell   ? Table->Cells(0, 1)->GetRVData()
                                        : SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i)
      if (d->GetItem(i)->StyleNo == ItemKindTextBox) return d->GetItem(i);
    return nullptr;
  }

  // The window's pixels (Width a row), once what waits to be painted is painted.
  std::vector<std::uint32_t> Shown(int& Width, int& Height) {
    ProcessMessages(100);
    const TRect c = SRV->GetClientRect();
    TPoint origin(c.Left, c.Top);
    ClientToScreen(SRV->GetHandle(), &origin);
    return GrabScreenPixels(origin.X, origin.Y, c.Width(), c.Height(), Width, Height);
  }
  // The pixels of the window that a repaint of the whole view changes.
  int PixelsARepaintChanges() {
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<std::uint32_t> shown = Shown(w, h);
    SRV->UpdateRect(SRV->GetClientRect());
    const std::vector<std::uint32_t> whole = Shown(w2, h2);
    if (w != w2 || h != h2) return -1;
    int n = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) n += shown[i] != whole[i];
    return n;
  }

  // The yellow the window shows, as a rectangle of the control (empty when none shows).
  TRect PaintedBox() {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = Shown(w, h);
    TRect r(w, h, -1, -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[static_cast<std::size_t>(y) * w + x] == 0xFFFF00u)
          r = TRect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
    return r.Right < 0 ? TRect(0, 0, 0, 0) : r;
  }

  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }

  // Drags with the pointer from At by (Dx, Dy) in four steps.
  void Drag(TPoint At, int Dx, int Dy) {
    Xdo("mousemove " + Screen(At));
    Xdo("mousedown 1");
    for (int i = 1; i <= 4; ++i) Xdo("mousemove " + Screen(TPoint(At.X + Dx * i / 4, At.Y + Dy * i / 4)));
    Xdo("mouseup 1");
  }

  static std::string Str(const TRect& R) {
    return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " + std::to_string(R.Right) + ", " +
           std::to_string(R.Bottom) + ")";
  }
};

}  // namespace box_on_page_x11
