// The ruler's hot paths.
// - Painting a ruler 1920 pixels wide (centimetres at 125 %: page, margins, about 120 ticks and
//   40 numbers, default tab marks, five stops, four markers) into a bitmap, beside the toolkit's
//   painter filling about as many rectangles and drawing 40 labels onto an image; the same
//   ruler in a bitmap skin beside its plain look; a vertical ruler, its numbers turned.
// - The page-layout ruler brought up to date after a caret move into a table cell whose
//   paragraph has ten tab stops (the handlers the page-layout editor runs on a caret move),
//   beside the same caret move with no ruler bound.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/TextPeers.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/companions/SclRVRuler.h"

namespace {

constexpr int RulerWidth = 1920, RulerHeight = 25;

void PrepareRuler(TRuler& R) {
  R.SetBounds(0, 0, RulerWidth, RulerHeight);
  R.SetPixelsPerInch(96);
  R.SetScreenRes(96);
  R.SetPageWidth(50);
  R.SetZoom(125);  // 40 numbers across 1920 pixels
  R.Font().SetName(u"DejaVu Sans");
  R.Font().SetHeight(-10);
  for (int i = 0; i < 5; ++i) R.Tabs()->Add()->SetPosition(1 + 1.5L * i);
  R.SetFirstIndent(1);
  R.SetRightIndent(1);
}

// R painted into a bitmap of its size again and again.
void PaintRepeatedly(benchmark::State& state, TRuler& R) {
  TBitmap bmp;
  bmp.SetSize(R.GetWidth(), R.GetHeight());
  TCanvas& c = *bmp.GetCanvas();
  R.PaintOn(c);
  for (auto _ : state) {
    R.PaintOn(c);
    benchmark::ClobberMemory();
  }
  state.counters["labels"] = static_cast<double>(R.PaintedLabels().size());
}

void BM_RulerPaint(benchmark::State& state) {
  TRuler r(nullptr);
  PrepareRuler(r);
  PaintRepeatedly(state, r);
}
BENCHMARK(BM_RulerPaint)->Unit(benchmark::kMicrosecond);

// The vertical ruler beside a page (1,000 pixels high, 22 numbers turned upwards), as the
// page view paints it again after every Page Down.
void BM_RulerPaintVertical(benchmark::State& state) {
  TRuler r(nullptr);
  PrepareRuler(r);
  r.SetRulerType(rtVertical);
  r.SetBounds(0, 0, RulerHeight, 1000);
  r.SetPageHeight(29.7L);
  PaintRepeatedly(state, r);
}
BENCHMARK(BM_RulerPaintVertical)->Unit(benchmark::kMicrosecond);

// The same ruler in the first bitmap skin: the margins as framed panels, the page's gradient
// lines and the markers as tinted pictures (built once, when the skin is chosen).
void BM_RulerPaintSkinned(benchmark::State& state) {
  TRuler r(nullptr);
  PrepareRuler(r);
  r.SetSkinType(stSkin1);
  TBitmap bmp;
  bmp.SetSize(RulerWidth, RulerHeight);
  TCanvas& c = *bmp.GetCanvas();
  r.PaintOn(c);
  for (auto _ : state) {
    r.PaintOn(c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RulerPaintSkinned)->Unit(benchmark::kMicrosecond);

void BM_ToolkitPainterPeer(benchmark::State& state) {
  // What the ruler draws: a few bands, the ticks of 50 cm (a half mark and two minor ticks a
  // centimetre), the tab marks and glyph strokes, and 40 labels.
  std::vector<TRect> rects = {TRect(0, 0, RulerWidth, RulerHeight), TRect(10, 2, 1900, 17), TRect(11, 4, 106, 15),
                              TRect(1800, 4, 1900, 15)};
  for (int cm = 0; cm < 50; ++cm) {
    const int x = 10 + cm * 378 / 10;
    rects.emplace_back(x + 19, 8, x + 20, 11);
    rects.emplace_back(x + 9, 9, x + 10, 10);
    rects.emplace_back(x + 28, 9, x + 29, 10);
  }
  for (int i = 0; i < 30; ++i) rects.emplace_back(120 + i * 48, 16, 121 + i * 48, 18);
  for (int i = 0; i < 10; ++i) rects.emplace_back(140 + i * 56, 10, 142 + i * 56, 17);
  std::vector<std::pair<TPoint, std::u16string>> labels;
  for (int i = 1; i <= 40; ++i) {
    const std::string s = std::to_string(i);
    labels.emplace_back(TPoint(10 + i * 38, 4), std::u16string(s.begin(), s.end()));
  }
  TToolkitRulerPeer peer(u"DejaVu Sans", 10, RulerWidth, RulerHeight);
  peer.Draw(rects, labels);
  for (auto _ : state) {
    peer.Draw(rects, labels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToolkitPainterPeer)->Unit(benchmark::kMicrosecond);

// A paragraph, then a one-row table whose first cell's paragraph has ten stops.
const std::string CellRTF =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20"
    "\\pard Before the table.\\par"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl"
    "\\tx400\\tx800\\tx1200\\tx1600\\tx2000\\tx2400\\tx2800\\tx3200\\tx3600\\tx4000"
    " a\\tab b\\tab c\\cell second\\cell\\row"
    "\\pard After the table.\\par}";

struct TRulerPage {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::unique_ptr<TSclRVRuler> Ruler;
  TRVTableItemInfo* Table = nullptr;
  explicit TRulerPage(bool WithRuler) {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 1000, 800);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 25, 900, 700);
    TMemoryStream s;
    s.WriteBuffer(CellRTF.data(), static_cast<std::int64_t>(CellRTF.size()));
    s.SetPosition(0);
    SRV->GetViroZereEdit()->LoadRTFFromStream(&s);
    SRV->Format();
    TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < d->ItemCount() && !Table; ++i) Table = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i));
    Table->EditCell(0, 0);
    if (WithRuler) {
      Ruler = std::make_unique<TSclRVRuler>(nullptr);
      Ruler->SetParent(&Host);
      Ruler->SetBounds(0, 0, 900, 25);
      Ruler->SetSViroZereEdit(SRV.get());
    }
  }
  ~TRulerPage() {
    if (Ruler) Ruler->SetSViroZereEdit(nullptr);
  }
  // The caret moves inside the cell's paragraph; the page-layout editor tells its companions.
  void MoveCaret(int Offset) {
    TCustomViroZereEdit* cell = SRV->GetViroZereEdit()->GetTopLevelEditor();
    cell->SetSelectionBounds(0, Offset, 0, Offset);
    SRV->DoCaretMoveHandlers(cell);
  }
};

void RunCaretMoves(benchmark::State& state, bool WithRuler) {
  TRulerPage page(WithRuler);
  page.MoveCaret(1);
  int i = 0;
  for (auto _ : state) {
    page.MoveCaret(1 + (++i & 1));
    benchmark::ClobberMemory();
  }
  if (page.Ruler) state.counters["tabs"] = static_cast<double>(page.Ruler->Tabs()->Count());
}

void BM_CaretMoveWithRuler(benchmark::State& state) { RunCaretMoves(state, true); }
void BM_CaretMoveWithoutRuler(benchmark::State& state) { RunCaretMoves(state, false); }
BENCHMARK(BM_CaretMoveWithRuler)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretMoveWithoutRuler)->Unit(benchmark::kMicrosecond);

}  // namespace
