// A control's window repainting a part of itself from a page buffer of its own, as the page-layout
// editor does at every key: the part made invalid, then the window's paint (the toolkit's paint
// event, the device layer's drawing into the window's pixels, the hand-over). A line's strip
// (766 x 28, a key's repaint) and the whole control (783 x 397, the window's first paint). Its
// peer in the same run is the same drawing onto a bitmap of the part's size with no window (the
// device layer's floor), so the ratio is what the window's paint adds. Each iteration takes
// another strip of the buffer, so no cached pixels flatter it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace {

constexpr int kWidth = 783, kHeight = 397;

// Text lines on white, once: the page buffer the control copies from.
std::unique_ptr<TBitmap> PageBuffer() {
  auto b = std::make_unique<TBitmap>(kWidth, kHeight);
  TCanvas& c = *b->GetCanvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, kWidth, kHeight));
  c.Font().SetName(u"Liberation Serif");
  c.Font().SetSize(12);
  for (int y = 4, n = 0; y < kHeight; y += 18, ++n)
    c.TextOut(12, y, u"Line " + IntToStr(n) + u": a paragraph of the page, typed into at every key");
  return b;
}

class TBufferedControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TBitmap* Buffer = nullptr;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_ERASEBKGND) {  // the paint covers all of it
      m.Result = 1;
      return;
    }
    TCustomControl::Dispatch(m);
  }
  // The part of the buffer the paint's clip asks for, as the page view copies it.
  static void CopyFrom(HDC dc, TBitmap& Buffer) {
    RECT clip{};
    GetClipBox(dc, &clip);
    BitBlt(dc, clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top, Buffer.GetCanvas()->GetHandle(),
           clip.Left, clip.Top, SRCCOPY);
  }

 protected:
  void PaintWindow(HDC dc) override { CopyFrom(dc, *Buffer); }
};

struct TPaintWindow {
  std::unique_ptr<TBitmap> Buffer = PageBuffer();
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TBufferedControl* Control = new TBufferedControl(Form.get());
  TPaintWindow() {
    Form->SetBounds(0, 0, kWidth + 40, kHeight + 40);
    Control->Buffer = Buffer.get();
    Control->SetParent(Form.get());
    Control->SetBounds(20, 20, kWidth, kHeight);
    Form->HandleNeeded();
    Control->HandleNeeded();
    ShowWindow(Form->GetHandle(), SW_SHOW);
    ProcessMessages(50);
  }
};

// The part painted at iteration i: a strip of Height at another line each time, or all of it.
RECT Part(int i, int Height) {
  const int top = Height >= kHeight ? 0 : (i * 37) % (kHeight - Height);
  return RECT(8, top, 8 + 766, top + Height);
}

void WindowPaint(benchmark::State& state, int Height) {
  static TPaintWindow* w = new TPaintWindow;  // kept to the end: its window must not outlive the application
  HWND h = w->Control->GetHandle();
  int i = 0;
  for (auto _ : state) {
    RECT r = Height >= kHeight ? RECT(0, 0, kWidth, kHeight) : Part(i, Height);
    InvalidateRect(h, &r, FALSE);
    UpdateWindow(h);
    // What else waits for the event loop is handled now and then, as the program's loop does
    // between keys: left to pile up, each paint's look for its request went through all of it.
    if (++i % 32 == 0) {
      state.PauseTiming();
      ProcessMessages(0);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void DeviceFloor(benchmark::State& state, int Height) {
  const std::unique_ptr<TBitmap> buffer = PageBuffer();
  const int width = Height >= kHeight ? kWidth : 766, height = std::min(Height, kHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP part = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(dc, part);
  int i = 0;
  for (auto _ : state) {
    const RECT r = Height >= kHeight ? RECT(0, 0, kWidth, kHeight) : Part(i++, Height);
    SetWindowOrgEx(dc, r.Left, r.Top, nullptr);
    SelectClipRgn(dc, nullptr);
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    TBufferedControl::CopyFrom(dc, *buffer);
  }
  SelectObject(dc, old);
  DeleteObject(part);
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations());
}

void BM_ControlPaint_LineStrip(benchmark::State& state) { WindowPaint(state, 28); }
void BM_ControlPaint_LineStrip_DeviceFloor(benchmark::State& state) { DeviceFloor(state, 28); }
void BM_ControlPaint_WholeControl(benchmark::State& state) { WindowPaint(state, kHeight); }
void BM_ControlPaint_WholeControl_DeviceFloor(benchmark::State& state) { DeviceFloor(state, kHeight); }

}  // namespace

BENCHMARK(BM_ControlPaint_LineStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlPaint_LineStrip_DeviceFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlPaint_WholeControl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlPaint_WholeControl_DeviceFloor)->Unit(benchmark::kMicrosecond);
