// One screen of a table of 1,000 rows and 5 columns of short texts (Arial 10) painted by the
// page-layout editor, the way the program shows it: the control's client area (900 x 700 pixels
// at 100 %, its page from the top: the margin, then the table's first rows) drawn into its
// buffer; beside the toolkit's rich-text document with a table of the same texts painting an
// area of the same height from its top. Both count the pixels they inked, so that a paint that
// draws no text (or draws it somewhere else) shows in the figures.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextPeers.h"
#include "platform/ui/ExtCtrls.h"

namespace {

constexpr int ClientWidth = 900, ClientHeight = 700, Rows = 1000, Cols = 5, TextWidth = 650;

std::u16string CellText(int r, int c) { return TableCellText(r, c, Cols); }

// The control on a host, its main editor holding the table on pages 650 pixels of text wide.
struct TPageTable {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TPageTable() {
    RegisterPageLayout();
    Host.SetBounds(0, 0, ClientWidth, ClientHeight);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, ClientWidth, ClientHeight);
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    E->GetStyle()->TextStyles()->Items(0)->FontName = u"Arial";
    E->GetStyle()->TextStyles()->Items(0)->SetSize(10);
    TCustomRVData& d = *E->GetRVData();
    auto t = TRVTableItemInfo::CreateEx(Rows, Cols, &d);
    t->ParaNo = 0;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        t->GetCells(r, c)->Clear();
        t->GetCells(r, c)->AddNL(CellText(r, c), 0, 0);
      }
    d.AddItem(u"", t.release());
    TRVDocParameters* DP = E->GetDocParameters();
    DP->Units = rvuPixels;
    DP->PageWidth = TextWidth + 144, DP->PageHeight = 1123;
    DP->LeftMargin = DP->RightMargin = 72;
    DP->TopMargin = DP->BottomMargin = 77;
    DP->ZoomMode = rvzmCustom;
    DP->ZoomPercent = 100;
    SRV->Format();
  }
};

// Pixels of the bitmap darker than light grey: the text and the lines.
int InkedPixels(TBitmap& B) {
  int n = 0;
  for (int y = 0; y < B.GetHeight(); ++y)
    for (int x = 0; x < B.GetWidth(); ++x) {
      const TColor c = B.GetPixel(x, y);
      n += (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128;
    }
  return n;
}

void BM_PageTablePaintScreen(benchmark::State& state) {
  static TPageTable t;
  for (auto _ : state) {
    t.SRV->UpdateRect(t.SRV->Pages.ClientRect);
    t.SRV->bClientRect->Flush();
  }
  state.counters["ink_px"] = InkedPixels(*t.SRV->bClientRect);
}

void BM_PageTablePaintScreen_QTextDocument(benchmark::State& state) {
  static TToolkitTablePeer peer = [] {
    std::vector<std::u16string> texts;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) texts.push_back(CellText(r, c));
    return TToolkitTablePeer(Rows, Cols, texts, u"Arial", 10);
  }();
  peer.Layout(TextWidth);
  for (auto _ : state) peer.Paint(0, ClientWidth, ClientHeight);
}

}  // namespace

BENCHMARK(BM_PageTablePaintScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTablePaintScreen_QTextDocument)->Unit(benchmark::kMillisecond);
