// A control's paint reaches its window's pixels straight (the device layer draws into the window's
// own pixels) or through a bitmap of the painted part copied onto the window: the same pixels both
// ways, nothing painted past the control, and a control on top of it keeps its pixels when only
// the one below repaints. CTest runs these again under an X server on a screen scaled by 2
// (test_platform_ui_hidpi).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "support/Patience.h"

namespace {

// A windowed control painted by a function, telling the bitmap each paint drew on.
class TPaintedControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::function<void(HDC)> OnPaint;
  int Paints = 0;
  // The last paint's bitmap: its width in pixels and the bytes from one row to the next (wider
  // than the control's rows when it is a part of the window's pixels).
  int PaintedWidth = 0, PaintedStride = 0;
  // False: the background is not filled before a paint (what the paint leaves stays black).
  bool Erase = true;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_ERASEBKGND && !Erase) {
      m.Result = 1;
      return;
    }
    TCustomControl::Dispatch(m);
  }

 protected:
  void PaintWindow(HDC dc) override {
    ++Paints;
    BITMAP b{};
    if (GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof b, &b)) {
      PaintedWidth = b.bmWidth;
      PaintedStride = b.bmWidthBytes;
    }
    if (OnPaint) OnPaint(dc);
  }
};

void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A scene that reaches well past the control on every side: fills, a hatched brush, an outline
// and an ellipse, text, a bitmap put in by a raster operation and an inverted band, with a strip
// left unpainted.
void PaintScene(HDC dc) {
  Fill(dc, RECT(-60, -60, 400, 34), RGB(0xE8, 0xF0, 0xD8));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0x20, 0x60, 0xA0));
  RECT hatched(90, 20, 400, 120);
  FillRect(dc, &hatched, hatch);
  DeleteObject(hatch);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0xC0, 0x10, 0x10));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, -5, 3, 60, 50);
  Ellipse(dc, 40, -10, 130, 44);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, u"Liberation Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x10, 0x10, 0x40));
  const std::u16string text = u"Typed straight into the window's pixels";
  TextOutW(dc, -20, 8, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, oldFont);
  DeleteObject(font);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, 24, 16);
  HGDIOBJ oldPicture = SelectObject(memory, picture);
  Fill(memory, RECT(0, 0, 24, 16), RGB(0xFF, 0xFF, 0xFF));
  Fill(memory, RECT(0, 0, 12, 16), RGB(0x80, 0x80, 0x80));
  BitBlt(dc, 100, 2, 24, 16, memory, 0, 0, SRCINVERT);
  SelectObject(memory, oldPicture);
  DeleteObject(picture);
  DeleteDC(memory);
  PatBlt(dc, 20, 26, 200, 6, DSTINVERT);
}

constexpr COLORREF Desk = RGB(0x30, 0xA0, 0x50), Cover = RGB(0x10, 0x20, 0xF0);

// A window of 200 x 100 units: its own fill, the scene's control at (20, 15) and 120 x 50, and a
// control on top of the scene's lower right corner.
struct TSceneWindow {
  TPaintedControl Top{nullptr};
  TPaintedControl* Scene = new TPaintedControl(nullptr);
  TPaintedControl* Above = new TPaintedControl(nullptr);
  TSceneWindow() {
    Top.SetBounds(40, 40, 200, 100);
    Top.OnPaint = [](HDC dc) { Fill(dc, RECT(0, 0, 200, 100), Desk); };
    Scene->SetParent(&Top);
    Scene->SetBounds(20, 15, 120, 50);
    Scene->OnPaint = PaintScene;
    Scene->Erase = false;
    Above->SetParent(&Top);
    Above->SetBounds(120, 50, 40, 30);
    Above->OnPaint = [](HDC dc) { Fill(dc, RECT(-10, -10, 60, 60), Cover); };
    Scene->HandleNeeded();
    Above->HandleNeeded();
    ShowWindow(Top.GetHandle(), SW_SHOW);
  }
  // The window's pixels on the screen, once all three have painted; empty when the window
  // system has none.
  std::vector<std::uint32_t> OnScreen(int& Width, int& Height) {
    patience::Until([&] { return Top.Paints > 0 && Scene->Paints > 0 && Above->Paints > 0; },
                    [] { ProcessMessages(20); });
    return Grab(Width, Height);
  }
  // The window's pixels on the screen as they are.
  std::vector<std::uint32_t> Grab(int& Width, int& Height) {
    TPoint origin(0, 0);
    ClientToScreen(Top.GetHandle(), &origin);
    return GrabScreenPixels(origin.X, origin.Y, 200, 100, Width, Height);
  }
};

// The scene's window, once it is on the screen and painted: First holds its pixels then, K the
// screen pixels a unit.
struct ControlPaint : ::testing::Test {
  TSceneWindow W;
  int Width = 0, Height = 0, K = 1;
  std::vector<std::uint32_t> First;
  void SetUp() override {
    First = W.OnScreen(Width, Height);
    if (W.Scene->Paints == 0) GTEST_SKIP() << "the window system paints no windows here";
    ASSERT_FALSE(First.empty()) << "the window system gives no screen pixels";
    K = Width / 200;
  }
  // Whether screen pixel (X, Y) of the window lies in the scene's control, or under the control on
  // top of its corner.
  bool InScene(int X, int Y) const { return X >= 20 * K && X < 140 * K && Y >= 15 * K && Y < 65 * K; }
  bool Covered(int X, int Y) const { return X >= 120 * K && Y >= 50 * K && X < 160 * K && Y < 80 * K; }
  std::vector<std::uint32_t> Shown() {
    int w = 0, h = 0;
    return W.Grab(w, h);
  }
};

}  // namespace

// The window's first paint draws each control straight into the window's pixels. A repaint of two
// parts of the scene far apart is drawn through a bitmap of the span of both and copied onto the
// parts (the span's pixels between them are not the paint's to change): three such repaints cover
// the scene, and each must bring back exactly the pixels the straight paint gave.
TEST_F(ControlPaint, StraightIntoTheWindowGivesThePixelsOfTheCopiedBitmap) {
  const std::vector<std::uint32_t>& straight = First;
  const int k = K, width = Width, height = Height;
  TSceneWindow& w = W;
  EXPECT_EQ(w.Scene->PaintedWidth, 120 * k);
  EXPECT_GT(w.Scene->PaintedStride, 4 * w.Scene->PaintedWidth) << "painted into the window's rows";
  int scene = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t s = straight[static_cast<std::size_t>(y) * width + x];
      const bool inScene = InScene(x, y), covered = Covered(x, y);
      if (inScene && !covered) scene += s != 0x30A050u && s != 0x1020F0u;
      // Nothing of the scene past its control: the desk around it, the cover on top of it.
      if (covered) {
        ASSERT_EQ(s, 0x1020F0u) << "at " << x << "," << y;
      } else if (!inScene) {
        ASSERT_EQ(s, 0x30A050u) << "at " << x << "," << y;
      }
    }
  EXPECT_GT(scene, 120 * 50 * k * k / 2) << "the scene was not drawn";

  // Columns of the scene's control, two at a time, with more than a quarter of their span between.
  const int parts[][4] = {{0, 40, 80, 120}, {40, 60, 100, 120}, {0, 20, 60, 80}};
  for (const auto& p : parts) {
    SCOPED_TRACE(std::to_string(p[0]) + ".." + std::to_string(p[3]));
    const int paints = w.Scene->Paints;
    const RECT one(p[0], 0, p[1], 50), two(p[2], 0, p[3], 50);
    InvalidateRect(w.Scene->GetHandle(), &one, FALSE);
    InvalidateRect(w.Scene->GetHandle(), &two, FALSE);
    ASSERT_TRUE(patience::Until([&] { return w.Scene->Paints > paints; }, [] { ProcessMessages(20); }));
    ProcessMessages(0);
    EXPECT_EQ(w.Scene->PaintedWidth, (p[3] - p[0]) * k);
    EXPECT_EQ(w.Scene->PaintedStride, 4 * w.Scene->PaintedWidth) << "painted through a bitmap of its own";
    const std::vector<std::uint32_t> copied = Shown();
    ASSERT_EQ(copied.size(), straight.size());
    int differ = 0;
    std::string first;
    for (std::size_t i = 0; i < copied.size(); ++i)
      if (copied[i] != straight[i] && !differ++)
        first = std::to_string(i % static_cast<std::size_t>(width)) + "," +
                std::to_string(i / static_cast<std::size_t>(width));
    EXPECT_EQ(differ, 0) << "first at " << first;
  }
}

TEST_F(ControlPaint, ARepaintUnderAControlOnTopLeavesThatControlsPixels) {
  const std::vector<std::uint32_t>& before = First;
  const int k = K, width = Width, height = Height;
  TSceneWindow& w = W;
  const int scenePaints = w.Scene->Paints, abovePaints = w.Above->Paints;
  // The scene paints its whole rectangle again, the control on top of its corner not at all; the
  // new paint fills the left half of the scene and past it, and leaves the rest black.
  w.Scene->OnPaint = [](HDC dc) { Fill(dc, RECT(-100, -100, 60, 300), RGB(0xF0, 0xC0, 0x00)); };
  InvalidateRect(w.Scene->GetHandle(), nullptr, FALSE);
  ASSERT_TRUE(patience::Until([&] { return w.Scene->Paints > scenePaints; }, [] { ProcessMessages(20); }));
  ProcessMessages(0);
  ASSERT_EQ(w.Above->Paints, abovePaints) << "the control on top was painted again: nothing left to keep";
  EXPECT_GT(w.Scene->PaintedStride, 4 * w.Scene->PaintedWidth) << "painted into the window's rows";
  const std::vector<std::uint32_t> after = Shown();
  ASSERT_EQ(after.size(), before.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inScene = InScene(x, y), covered = Covered(x, y);
      const std::uint32_t a = after[static_cast<std::size_t>(y) * width + x];
      if (inScene && !covered)
        ASSERT_EQ(a, x < 80 * k ? 0xF0C000u : 0u) << "at " << x << "," << y;
      else
        ASSERT_EQ(a, before[static_cast<std::size_t>(y) * width + x]) << "changed at " << x << "," << y;
    }
}

// A control that paints its whole area (csOpaque) is painted straight onto the window's pixels as
// they are shown, with no clearing under it; any other control onto black. The scene's new paint
// leaves its right half unpainted: black for the plain control, what was shown for the opaque one
// (a control that claims its whole area and then leaves some shows what was there, as the window
// system's own opaque windows do). Either way the window stays opaque and the control on top keeps
// its pixels.
TEST_F(ControlPaint, AnOpaqueControlIsPaintedWithoutClearingUnderIt) {
  const int k = K, width = Width, height = Height;
  TSceneWindow& w = W;
  for (const bool opaque : {false, true}) {
    SCOPED_TRACE(opaque ? "opaque" : "plain");
    TControlStyle cs = w.Scene->GetControlStyle();
    if (opaque)
      cs.Include(csOpaque);
    else
      cs.Exclude(csOpaque);
    w.Scene->SetControlStyle(cs);
    // What the window shows first: the full scene.
    w.Scene->OnPaint = PaintScene;
    int paints = w.Scene->Paints;
    InvalidateRect(w.Scene->GetHandle(), nullptr, FALSE);
    ASSERT_TRUE(patience::Until([&] { return w.Scene->Paints > paints; }, [] { ProcessMessages(20); }));
    ProcessMessages(0);
    const std::vector<std::uint32_t> before = Shown();
    w.Scene->OnPaint = [](HDC dc) { Fill(dc, RECT(-100, -100, 60, 300), RGB(0xF0, 0xC0, 0x00)); };
    paints = w.Scene->Paints;
    InvalidateRect(w.Scene->GetHandle(), nullptr, FALSE);
    ASSERT_TRUE(patience::Until([&] { return w.Scene->Paints > paints; }, [] { ProcessMessages(20); }));
    ProcessMessages(0);
    EXPECT_GT(w.Scene->PaintedStride, 4 * w.Scene->PaintedWidth) << "painted into the window's rows";
    const std::vector<std::uint32_t> after = Shown();
    ASSERT_EQ(after.size(), before.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        if (InScene(x, y) && !Covered(x, y))
          ASSERT_EQ(after[i], x < 80 * k ? 0xF0C000u : opaque ? before[i] : 0u) << "at " << x << "," << y;
        else
          ASSERT_EQ(after[i], before[i]) << "changed at " << x << "," << y;
      }
  }
}
