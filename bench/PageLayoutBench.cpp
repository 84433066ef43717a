// The page-layout editor's pages on the generated document of about 300 A4 pages (650 x 969
// pixels of text a page): pagination of the formatted document beside the report renderer's
// pagination of the same formatted document and the toolkit's rich-text document laying out and
// paginating the same text; and a million point conversions between the control and the main
// editor. Two documents of different seeds take turns. The same measures run in the control
// itself (its main editor holding the document, formatted at the page's text width), with one
// character typed near the start and the pages made again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/print/PtblRVData.h"
#include "pagelayout/SRVPages.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/ScriptString.h"
#include "platform/ui/ExtCtrls.h"
#include "support/GeneratedDocument.h"
#include "support/PrintTestUtil.h"

#include "ToolkitDocCopy.h"

namespace {

constexpr int PageWidth = 650, PageHeight = 969;
constexpr std::uint32_t Seeds[2] = {11, 12};

struct TPagedDoc {
  TPrintTestViewer V{false};
  TGeneratedDocumentInfo Info;
  TSRVPages Pages;
  explicit TPagedDoc(std::uint32_t Seed) {
    SetGeneratedDocumentStyles(V.Sheet);
    Info = GenerateDocument(V.Source, {.Seed = Seed, .Pages = 300, .Pictures = true});
    V.RefCanvas = V.Sheet.GetGraphicInterface()->CreateScreenCompatibleCanvas();
    V.Make<TCustomMainPtblRVData>(PageWidth);
    V.Data->Format_(false, true, false, 0, V.GetCanvas(), false, false, false, false, false);
    Pages.MainData = V.Data.get();
    Pages.MainTextWidth = PageWidth;
    Pages.FPageWidth100Pix = PageWidth + 144;
    Pages.FLeftMargin100Pix = Pages.FRightMargin100Pix = 72;
    Pages.FTopMargin100Pix = Pages.FBottomMargin100Pix = 77;
    Pages.FPageHeight100Pix = PageHeight + 154;
  }
};

TPagedDoc& Doc(int i) {
  static TPagedDoc docs[2] = {TPagedDoc(Seeds[0]), TPagedDoc(Seeds[1])};
  return docs[i];
}

void BM_PageLayoutPaginate(benchmark::State& state) {
  Doc(1);
  int n = 0, pages = 0;
  for (auto _ : state) pages = Doc(n++ % 2).Pages.CalculatePageCount();
  state.counters["pages"] = pages;
}

void BM_PageLayoutPaginate_ReportRenderer(benchmark::State& state) {
  Doc(1);
  int n = 0;
  std::size_t pages = 0;
  for (auto _ : state) pages = Doc(n++ % 2).V.Paginate(PageHeight).size();
  state.counters["pages"] = static_cast<double>(pages);
}

void BM_PageLayoutPaginate_QTextDocument(benchmark::State& state) {
  static std::unique_ptr<TToolkitDocumentPeer> peers[2] = {ToolkitCopy(Doc(0).V.Source, Doc(0).V.Sheet),
                                                           ToolkitCopy(Doc(1).V.Source, Doc(1).V.Sheet)};
  int n = 0, pages = 0;
  for (auto _ : state) pages = peers[n++ % 2]->Paginate(PageWidth, PageHeight);
  state.counters["pages"] = pages;
}

// A million control points to the main editor and back, at random zooms of one column.
void BM_PageLayoutConvertPoints(benchmark::State& state) {
  TSRVPages& p = Doc(0).Pages;
  p.CalculatePageCount();
  p.ClientRect = TRect{0, 0, 1400, 900};
  std::mt19937 rnd(3);
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i) {
      p.OffsetDocY = static_cast<float>(rnd() % 400000);
      bool inPage, inLeft, inText;
      const TPoint d = p.ConvertSRVtoRVEx(static_cast<int>(rnd() % 1400), static_cast<int>(rnd() % 900), false, 0,
                                          inPage, inLeft, inText);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

// The floor of the conversions: the same random points and offsets, each only scaled and moved
// (what any mapping of a point to a page must at least do).
void BM_PageLayoutConvertPoints_Floor(benchmark::State& state) {
  std::mt19937 rnd(3);
  const double k = 100.0 / 150.0;
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i) {
      const float offsetY = static_cast<float>(rnd() % 400000);
      const int x = static_cast<int>(rnd() % 1400), y = static_cast<int>(rnd() % 900);
      const TPoint d(static_cast<int>(x * k), static_cast<int>((y + offsetY) * k));
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

// ---- the control -----------------------------------------------------------------------------------

// The control on a host, its main editor holding the generated document: A4 wide with margins of
// 72 pixels (650 pixels of text), 969 pixels of text a page, all from the document parameters.
struct TControlDoc {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  explicit TControlDoc(std::uint32_t Seed) {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 1400, 900);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 1400, 900);
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    GenerateDocument(*E->GetRVData(), {.Seed = Seed, .Pages = 300, .Pictures = true});
    TRVDocParameters* DP = E->GetDocParameters();
    DP->Units = rvuPixels;
    DP->Orientation = poPortrait;
    DP->PageWidth = PageWidth + 144, DP->PageHeight = PageHeight + 154;
    DP->LeftMargin = DP->RightMargin = 72;
    DP->TopMargin = DP->BottomMargin = 77;
    DP->ZoomMode = rvzmCustom;
    DP->ZoomPercent = 100;
    SRV->Format();
  }
  TRVEditRVData* Data() { return SRV->GetViroZereEdit()->GetEditRVData(); }
};

TControlDoc& Control(int i) {
  static TControlDoc docs[2] = {TControlDoc(Seeds[0]), TControlDoc(Seeds[1])};
  return docs[i];
}

void BM_PageLayoutControlPaginate(benchmark::State& state) {
  Control(1);
  int n = 0;
  for (auto _ : state) Control(n++ % 2).SRV->CalculatePageCount();
  state.counters["pages"] = Control(0).SRV->GetPageCount();
}

// A text item near the start with room for the characters typed into it.
int SiteNearStart(TRVEditRVData* Data) {
  for (int i = 2; i < Data->ItemCount(); ++i)
    if (Data->GetItem(i)->StyleNo >= 0 && Data->GetItemTextLength(i) > 30) return i;
  return 0;
}

// One character typed as the editor does it: an undo step, the paragraph formatted again, the
// caret after it, the change announced.
void TypeChar(TRVEditRVData* Data, int ItemNo, int Offset) {
  int w0 = 0, w1 = 0;
  Data->BeginItemModify(ItemNo, w0);
  Data->BeginUndoSequence(rvutInsert, true);
  Data->Do_InsertSubstring(ItemNo, Offset, u"x");
  Data->EndUndoSequence();
  Data->BeginItemModify(ItemNo, w1);
  Data->ReformatEx(Data->WidthRuleRequiresFull(w0, w1), true, true, ItemNo, false, -1, 0, -1, 0);
  Data->SetCaretAtItem(ItemNo, Offset + 1);
  Data->ChangeCaret();
  Data->Change();
}

void TakeBack(TRVEditRVData* Data) {
  for (int steps = Data->UndoList->Count(); steps > 0 && Data->UndoList->Count(); --steps) Data->UndoList->Undo(Data);
  Data->RedoList->Clear();
}

// Typing and the pages after it (Arg 1), or the pages alone after a character was typed (Arg 0).
void BM_PageLayoutControlTypeAndRepaginate(benchmark::State& state) {
  const bool withTyping = state.range(0) != 0;
  TControlDoc& c = Control(0);
  TRVEditRVData* data = c.Data();
  const int item = SiteNearStart(data);
  const int before = c.SRV->GetPageCount();
  int n = 0;
  for (auto _ : state) {
    const int offset = 5 + (n++ * 7) % 20;
    if (!withTyping) state.PauseTiming();
    TypeChar(data, item, offset);
    if (!withTyping) state.ResumeTiming();
    c.SRV->CalculatePageCount();
    state.PauseTiming();
    TakeBack(data);
    state.ResumeTiming();
  }
  c.SRV->CalculatePageCount();
  if (c.SRV->GetPageCount() != before) state.SkipWithError("taking the characters back changed the page count");
  state.counters["item"] = item;
  state.counters["pages"] = before;
}

// A million control points to the main editor and back through the control's pages.
void BM_PageLayoutControlConvertPoints(benchmark::State& state) {
  TSViroZereEdit& srv = *Control(0).SRV;
  TSRVPages& p = srv.Pages;
  std::mt19937 rnd(3);
  const TRect client = p.ClientRect;
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i) {
      p.OffsetDocY = static_cast<float>(rnd() % 400000);
      bool inPage, inLeft, inText;
      const TPoint d = p.ConvertSRVtoRVEx(static_cast<int>(rnd() % static_cast<unsigned>(client.Width())),
                                          static_cast<int>(rnd() % static_cast<unsigned>(client.Height())), false, 0,
                                          inPage, inLeft, inText);
      int page = 0;
      const TPoint back = p.ConvertRVToSRVEx(d, -1, false, false, page);
      benchmark::DoNotOptimize(back);
    }
  }
  p.OffsetDocY = 0;
  state.SetItemsProcessed(state.iterations() * 1000000);
}

}  // namespace

BENCHMARK(BM_PageLayoutControlPaginate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutControlTypeAndRepaginate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutControlConvertPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPaginate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPaginate_ReportRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPaginate_QTextDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutConvertPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutConvertPoints_Floor)->Unit(benchmark::kMillisecond);

// ---- painting the page-layout editor's screen ------------------------------------------------
// The control itself with the generated document of about 300 pages, its client area 1000 x 800
// pixels, shown at page 150: one screen of pages rebuilt in the off-screen buffer at 100 % and
// at 50 %, and one screen scrolled down and rebuilt; the peer is the toolkit's rich-text document
// drawing the same text at the same scale: from page 150's text on, as much text height as the
// screen shows of the pages' text bands (text_px; at 50 % the pages stand two side by side, so a
// screen shows more than twice the text of a 100 % one). kept_KB: what the painting thread keeps
// of the runs it drew.
namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 800;

struct TPaintScreenDoc {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  int PeerTextWidth = 0;
  TPaintScreenDoc() {
    RegisterPageLayout();
    Host.SetBounds(0, 0, ScreenWidth, ScreenHeight);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    TCustomViroZereEdit* e = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*e->GetStyle());
    GenerateDocument(*e->GetRVData(), {.Seed = Seeds[0], .Pages = 300, .Pictures = true});
    SRV->Format();
    PeerTextWidth = SRV->GetPageWidth100Pix() - SRV->GetLeftMargin100Pix() - SRV->GetRightMargin100Pix();
    Peer = ToolkitCopy(*e->GetRVData(), *e->GetStyle());
    Peer->Layout(PeerTextWidth);
  }
  // Shows page 150 at Zoom.
  void Show(float Zoom) {
    TSRVPages& p = SRV->Pages;
    p.ClientRect = TRect(0, 0, ScreenWidth, ScreenHeight);
    p.ZoomPercent = Zoom;
    p.OffsetDocX = 0;
    p.OffsetDocY = 0;
    p.PlaceAllPages();
    p.OffsetDocY = static_cast<float>(p.GetPageClientRect(150).Top);
  }
  // The top of page 150's text in the peer's document.
  int PeerTop() const { return static_cast<int>(SRV->Pages.Records[149].Band.Top); }
  // The height of document text (100 % pixels) that the screen shows: the part of each page's
  // text band inside the client area, over all pages shown (two or more side by side when they
  // fit across).
  int ShownTextHeight() {
    TSRVPages& p = SRV->Pages;
    const double scale = p.ZoomPercent / 100.0;
    double sum = 0;
    for (int n = 1; n <= p.PageCount(); ++n) {
      const TRect pr = p.GetPageClientRect(n);
      if (pr.Bottom <= 0 || pr.Top >= ScreenHeight || pr.Right <= 0 || pr.Left >= ScreenWidth) continue;
      const TRect band = p.Records[static_cast<std::size_t>(n - 1)].Band;
      const double top = pr.Top + p.GetHeaderOffs(n) * scale, bottom = top + band.Height() * scale;
      sum += std::max(0.0, std::min<double>(bottom, ScreenHeight) - std::max<double>(top, 0)) / scale;
    }
    return static_cast<int>(std::lround(sum));
  }
};

TPaintScreenDoc& PaintScreenDoc() {
  static TPaintScreenDoc d;
  return d;
}

void BM_PageLayoutPaintScreen(benchmark::State& state) {
  TPaintScreenDoc& d = PaintScreenDoc();
  d.Show(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    d.SRV->UpdateRect(d.SRV->Pages.ClientRect);
    d.SRV->bClientRect->Flush();
  }
  state.counters["pages"] = d.SRV->GetPageCount();
  state.counters["text_px"] = d.ShownTextHeight();
  state.counters["kept_KB"] = static_cast<double>(DrawnRunsBytes()) / 1024;
}

void BM_PageLayoutPaintScreen_QTextDocument(benchmark::State& state) {
  TPaintScreenDoc& d = PaintScreenDoc();
  d.Show(static_cast<float>(state.range(0)));
  const int height = d.ShownTextHeight();
  const double scale = static_cast<double>(state.range(0)) / 100;
  for (auto _ : state) d.Peer->Paint(d.PeerTop(), d.PeerTextWidth, height, scale);
  state.counters["text_px"] = height;
}

// One screen down per step, from page 150 on, each step a rebuilt screen (ten steps, then back).
void BM_PageLayoutScrollScreen(benchmark::State& state) {
  TPaintScreenDoc& d = PaintScreenDoc();
  d.Show(100);
  const float start = d.SRV->Pages.OffsetDocY;
  int n = 0;
  for (auto _ : state) {
    d.SRV->Pages.OffsetDocY = start + static_cast<float>((n++ % 10) * ScreenHeight);
    d.SRV->UpdateRect(d.SRV->Pages.ClientRect);
    d.SRV->bClientRect->Flush();
  }
  int shown = 0;
  for (int i = 0; i < 10; ++i) {
    d.SRV->Pages.OffsetDocY = start + static_cast<float>(i * ScreenHeight);
    shown += d.ShownTextHeight();
  }
  state.counters["text_px"] = static_cast<double>(shown) / 10;
  state.counters["kept_KB"] = static_cast<double>(DrawnRunsBytes()) / 1024;
}

// The peer steps through the same text: each step from where the previous one ended, as much
// text height as the control's step shows.
void BM_PageLayoutScrollScreen_QTextDocument(benchmark::State& state) {
  TPaintScreenDoc& d = PaintScreenDoc();
  d.Show(100);
  const float start = d.SRV->Pages.OffsetDocY;
  std::vector<int> tops, heights;
  int top = d.PeerTop();
  for (int i = 0; i < 10; ++i) {
    d.SRV->Pages.OffsetDocY = start + static_cast<float>(i * ScreenHeight);
    tops.push_back(top);
    heights.push_back(d.ShownTextHeight());
    top += heights.back();
  }
  int n = 0;
  for (auto _ : state) {
    const std::size_t i = static_cast<std::size_t>(n++ % 10);
    d.Peer->Paint(tops[i], d.PeerTextWidth, heights[i]);
  }
  state.counters["text_px"] = static_cast<double>(top - d.PeerTop()) / 10;
}

}  // namespace

BENCHMARK(BM_PageLayoutPaintScreen)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPaintScreen_QTextDocument)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutScrollScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutScrollScreen_QTextDocument)->Unit(benchmark::kMillisecond);
