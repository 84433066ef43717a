// The page-layout editor's companions: the document tab strip painting 30 tabs in the light skin
// beside the toolkit's tab bar painting the same 30 tabs; one screen of the generated 300-page
// RTF scrolled with a press on the skinned scroll bar's track and painted, beside the same step
// through the editor's own scroll call; and the zoom panel's thumb dragged across its range, each
// move zooming the editor and painting its screen (the rate a person sees while dragging).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WidgetPeers.h"
#include "support/RTFSample.h"
#include "ui/companions/SRVSBar.h"
#include "ui/companions/SRVSkins.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/companions/SRVZoomPanel.h"

#include "PageEditorBench.h"

namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 800, Tabs = 30;

LPARAM XYParam(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(Y) << 16) | static_cast<std::uint16_t>(X));
}

TSRVSkinManager& Skins() {
  static TSRVSkinManager* m = [] {
    auto* s = new TSRVSkinManager(nullptr);
    AddStandardSkin(s, srvslLight);
    s->SetSkinIndex(0);
    return s;
  }();
  return *m;
}

void BM_TabStripPaint30(benchmark::State& state) {
  TSRVTabSet strip(nullptr);
  strip.SetBounds(0, 0, ScreenWidth, 25);
  strip.SetTabHeight(25);
  strip.SetSkinManager(&Skins());
  for (int i = 0; i < Tabs; ++i)
    strip.Tabs()->AddTab()->SetText(u"Document " + Utf8ToUnicode(std::to_string(i + 1)) + u".rtf");
  strip.SetTabIndex(3);
  TBitmap view;
  view.SetPixelFormat(pf32bit);
  view.SetSize(ScreenWidth, 25);
  for (auto _ : state) {
    strip.PaintTo(view.GetCanvas(), 0, 0);
    view.Flush();
  }
  state.counters["shown_tabs"] = strip.LastTabIndex() - strip.FirstTabIndex() + 1;
}

void BM_TabStripPaint30_QTabBar(benchmark::State& state) {
  TToolkitTabBarPeer peer(ScreenWidth, 25, Tabs);
  for (auto _ : state) peer.Paint();
}

// The program's window: the editor (wearing the skinned bars) with the sample read into it.
struct TOpenedEditor {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TOpenedEditor() {
    Form->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->SetSkinManager(&Skins());
    OpenRTFInPageEditor(*Form, *SRV, Sample());
    SRV->UpdateScrollRanges();
  }
  void Paint() {
    ProcessMessages(0);  // the control paints its buffer when its repaint message comes
    SRV->bClientRect->Flush();
  }
  // Back to the document's start, outside the timing, when a step more would pass its end.
  void RewindBeforeEnd(benchmark::State& state, int Step) {
    if (SRV->GetVScrollPos() + Step > SRV->VMaxScrollPos()) {
      state.PauseTiming();
      SRV->SetVScrollPos(0);
      Paint();
      state.ResumeTiming();
    }
  }
};

TOpenedEditor& Opened() {
  static TOpenedEditor* c = new TOpenedEditor;  // kept: its windows must not outlive the application
  return *c;
}

// From the press on the track below the thumb to the painted screen: the bar pages by its large
// step, set to one screen as the editor's page step is.
void BM_ScrollScreenBySkinnedBar(benchmark::State& state) {
  TOpenedEditor& c = Opened();
  TSViroZereEdit* srv = c.SRV;
  auto* bar = dynamic_cast<TSRVScrollBar*>(srv->ScrollBarV);
  if (!bar) {
    state.SkipWithError("the editor does not wear the skinned bar");
    return;
  }
  const int step = srv->GetSRVClientHeight() / srv->GetVSmallStep();
  bar->SetLargeChange(step);
  const int x = bar->GetWidth() / 2, y = bar->GetHeight() - bar->IncButtonLength() - 2;
  for (auto _ : state) {
    c.RewindBeforeEnd(state, step);
    bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, XYParam(x, y));
    bar->Perform(WM_LBUTTONUP, 0, XYParam(x, y));
    c.Paint();
  }
}

void BM_ScrollScreenByEditorCall(benchmark::State& state) {
  TOpenedEditor& c = Opened();
  TSViroZereEdit* srv = c.SRV;
  const int step = srv->GetSRVClientHeight() / srv->GetVSmallStep();
  for (auto _ : state) {
    c.RewindBeforeEnd(state, step);
    srv->SetVScrollPos(srv->GetVScrollPos() + step);
    c.Paint();
  }
}

// One move of the dragged thumb: the editor zooms and its screen is painted. The counter is the
// rate of painted screens a second.
void BM_ZoomSliderDrag(benchmark::State& state) {
  TOpenedEditor& c = Opened();
  TSViroZereEdit* srv = c.SRV;
  srv->SetVScrollPos(0);
  srv->GetViewProperty()->SetZoomPanelVisible(true);
  auto* panel = dynamic_cast<TSRVZoomPanel*>(srv->GetZoomPanel());
  if (!panel) {
    state.SkipWithError("no zoom panel");
    return;
  }
  const int l = panel->TrackLeft(), r = panel->TrackRight();
  panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, XYParam(l, 5));
  int x = l, dir = 7, zooms = 0, last = 0;
  for (auto _ : state) {
    x += dir;
    if (x > r || x < l) {
      dir = -dir;
      x += 2 * dir;
    }
    panel->Perform(WM_MOUSEMOVE, MK_LBUTTON, XYParam(x, 5));
    // The screen at the new zoom, as the window's paint builds it.
    ProcessMessages(0);
    srv->UpdateRect(srv->Pages.ClientRect);
    srv->bClientRect->Flush();
    zooms += static_cast<int>(srv->GetViewProperty()->GetZoomPercent()) != last;
    last = static_cast<int>(srv->GetViewProperty()->GetZoomPercent());
  }
  panel->Perform(WM_LBUTTONUP, 0, XYParam(x, 5));
  state.counters["screens_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["zoom_changes"] = zooms;
}

}  // namespace

BENCHMARK(BM_TabStripPaint30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabStripPaint30_QTabBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollScreenBySkinnedBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollScreenByEditorCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomSliderDrag)->Unit(benchmark::kMillisecond);
