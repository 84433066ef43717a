/*
 * Paints a zoom slider with its buttons and turns mouse and timer input into zoom changes of the
 * page editor. The zoom is not stored here: it is read from the editor's view property for each
 * painting and written back through SetZoom, which also repaints. ThumbX and ZoomAtX convert
 * between zoom and pixels and have to stay inverse to each other. The mouse handlers keep the hot
 * and pressed flags, and DrawTo reads them. With no editor attached the panel shows 100 per cent
 * on a plain button-face background.
 */
#include "ui/companions/SRVZoomPanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SRVSupport.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Menus.h"

namespace {

// ColorToRGB comes first because a system colour such as clBtnFace holds an index, not channels.
// Shift 0 gives red, 8 green and 16 blue.
int Channel(TColor c, int shift) { return (static_cast<int>(ColorToRGB(c)) >> shift) & 0xFF; }

TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>(std::clamp(r, 0, 255) | (std::clamp(g, 0, 255) << 8) | (std::clamp(b, 0, 255) << 16));
}

}  // namespace

TSRVZoomPanel::TSRVZoomPanel(TSViroZereEdit* AOwner) : TSRVCustomZoomPanel(AOwner), FEditor(AOwner) {
  TControlStyle cs = GetControlStyle();
  cs.Include(csFixedWidth).Include(csFixedHeight).Include(csOpaque);
  SetControlStyle(cs);
  SetBounds(0, 0, 170, 20);
}

int TSRVZoomPanel::Zoom() const {
  return FEditor ? static_cast<int>(std::lround(FEditor->GetViewProperty()->GetZoomPercent())) : 100;
}
int TSRVZoomPanel::ZoomMin() const { return FEditor ? FEditor->GetViewProperty()->ZoomMin : 20; }
int TSRVZoomPanel::ZoomMax() const { return FEditor ? FEditor->GetViewProperty()->ZoomMax : 500; }

void TSRVZoomPanel::SetZoom(int Value) {
  if (FEditor) FEditor->GetViewProperty()->SetZoomPercent(static_cast<float>(Value));
  Invalidate();
}

// Steps come from MouseDown and from the repeat timers. One that arrives while SetZoom is still
// running is dropped, not queued. The flag is also cleared when SetZoom throws, or the buttons
// would stay dead afterwards.
void TSRVZoomPanel::ChangeZoom(int Delta) {
  if (IsBusy) return;  // a step while one is applied
  IsBusy = true;
  try {
    SetZoom(Zoom() + Delta);
  } catch (...) {
    IsBusy = false;
    throw;
  }
  IsBusy = false;
}

// Colours, style and limits are read from the editor while painting, so a repaint is enough to
// pick up changes.
void TSRVZoomPanel::UpdateButtons() { Invalidate(); }

void TSRVZoomPanel::SetHighlightColor(TColor Value) {
  if (Value == FHighlightColor) return;
  FHighlightColor = Value;
  UpdateButtons();
}
void TSRVZoomPanel::SetTextHighlightColor(TColor Value) { SetLookField(FTextHighlightColor, Value); }
void TSRVZoomPanel::SetLineColor(TColor Value) { SetLookField(FLineColor, Value); }

// ---- geometry ----------------------------------------------------------------------------------------

TRect TSRVZoomPanel::TextRect() const { return TRect(0, 0, 41, GetHeight()); }
// At height 20 this spans x 42 to 60, and the ring that DrawButton paints from x 43 to 59 lies
// inside it.
TRect TSRVZoomPanel::MinusRect() const { return Bounds(42, 1, GetHeight() - 2, GetHeight() - 2); }
TRect TSRVZoomPanel::PlusRect() const {
  return Bounds(GetWidth() - GetHeight() - 5 + 1, 1, GetHeight() - 2, GetHeight() - 2);
}
// Half a thumb is kept free at each end so that the thumb stays clear of the buttons. A panel of
// 170 by 20 has its track from 43 + 20 + 4 = 67 to 170 - 7 - 20 - 4 = 139, with the middle at 103.
int TSRVZoomPanel::TrackLeft() const { return 43 + GetHeight() + ThumbWidth() / 2; }
int TSRVZoomPanel::TrackRight() const { return GetWidth() - 7 - GetHeight() - ThumbWidth() / 2; }

// Each half of the track has its own scale. With limits 20 and 500 and a track from 67 to 139,
// zoom 60 gives 40 * 36 / 80 + 67 = 85, and zoom 300 gives 103 + 200 * 36 / 400 = 121. The max
// calls prevent a division by zero when a limit is 100.
int TSRVZoomPanel::ThumbX(int z) const {
  const int l = TrackLeft(), r = TrackRight(), m = (l + r) / 2;
  if (z == 100) return m;
  if (z < 100) return (z - ZoomMin()) * (m - l) / std::max(100 - ZoomMin(), 1) + l;
  return m + (z - 100) * (m - l) / std::max(ZoomMax() - 100, 1);
}

// The way back from ThumbX: on the same track x 85 gives 20 + 18 * 80 / 36 = 60. Points beyond the
// ends count as the ends, so a drag can't leave ZoomMin..ZoomMax. One pixel on the right half is
// worth about 11 per cent there, so not every zoom can be reached by dragging.
int TSRVZoomPanel::ZoomAtX(int x) const {
  const int l = TrackLeft(), r = TrackRight(), m = (l + r) / 2;
  if (x < m) return ZoomMin() + (std::max(x, l) - l) * (100 - ZoomMin()) / std::max(m - l, 1);
  if (x == m) return 100;
  return 100 + (ZoomMax() - 100) * (std::min(x, r) - m) / std::max(r - m, 1);
}

// ---- painting ----------------------------------------------------------------------------------------

TColor TSRVZoomPanel::BackColor() const {
  if (!FEditor) return clBtnFace;
  TSRVBackgroundProperty* b = FEditor->GetBackgroundProperty();
  return b->FillType != srvtfFlat ? b->ColorMiddle : b->ColorBegin;
}

// A factor below 1 darkens the background colour and one above 1 lightens it. RGBColor clamps the
// result, so a channel of 200 at 1.3 becomes 255, not 260.
TColor TSRVZoomPanel::Shade(double F) const {
  const TColor c = BackColor();
  return RGBColor(static_cast<int>(std::lround(Channel(c, 0) * F)), static_cast<int>(std::lround(Channel(c, 8) * F)),
                  static_cast<int>(std::lround(Channel(c, 16) * F)));
}

void TSRVZoomPanel::DrawBackground(TCanvas* C, const TRect& R) {
  C->Brush().SetStyle(bsSolid);
  if (!FEditor) {
    C->Brush().SetColor(clBtnFace);
    C->FillRect(R);
    return;
  }
  TSRVBackgroundProperty* b = FEditor->GetBackgroundProperty();
  const TColor begin = b->ColorBegin;
  if (b->FillType == srvtfFlat || !FEditor->GetViewProperty()->ZoomPanelUsesGradient) {
    C->Brush().SetColor(begin);
    C->FillRect(R);
    return;
  }
  const TColor middle = b->ColorMiddle;
  const TColor end = b->ColorEnd;
  const int h = R.Height();
  // Without a middle colour a single ramp runs from begin to end. Otherwise the height is split:
  // with 20 rows and PercentMiddle 50, rows 0 to 9 go from begin to middle and rows 10 to 19 from
  // middle to end.
  const int mid = middle == clNone ? 0 : static_cast<int>(std::lround(h * b->PercentMiddle / 100.0));
  auto ramp = [&](TColor from, TColor to, int i, int n) {
    n = std::max(n, 1);
    return RGBColor(Channel(from, 0) + (Channel(to, 0) - Channel(from, 0)) * i / n,
                    Channel(from, 8) + (Channel(to, 8) - Channel(from, 8)) * i / n,
                    Channel(from, 16) + (Channel(to, 16) - Channel(from, 16)) * i / n);
  };
  for (int y = 0; y < h; ++y) {
    TColor c;
    if (middle == clNone)
      c = ramp(begin, end, y, h);
    else if (y < mid)
      c = ramp(begin, middle, y, mid);
    else
      c = ramp(middle, end, y - mid, h - mid);
    C->Brush().SetColor(c);
    C->FillRect(TRect(R.Left, R.Top + y, R.Right - 1, R.Top + y + 1));
  }
}

void TSRVZoomPanel::DrawButton(TCanvas* C, int X, bool Plus, bool Hot, bool Pressed) {
  const int h = GetHeight(), s = std::max(h - 4, 6);
  const int shift = Pressed ? 1 : 0;
  // The drawing is centred in a square as high as the panel, and a pressed button moves one pixel
  // right and down. At height 20 and X 41 the ring starts at x 43, or 44 when pressed.
  const int x0 = X + (h - s) / 2 + shift, y0 = (h - s) / 2 + shift;
  const bool flat = FEditor && FEditor->GetViewProperty()->GetIconStyle() == srvisFlat;
  TColor tint = Hot ? FHighlightColor : Shade(flat ? 0.45 : 0.6);
  // A flat tint with a luminance above 240 has its channels inverted, so white turns black.
  if (flat && ColorLuminance(tint) > 240) tint = static_cast<TColor>(ColorToRGB(tint) ^ 0xFFFFFF);
  // A ring (classic) or a plain disc outline (flat), with a bar, and a second bar for plus.
  C->Pen().SetColor(tint);
  C->Pen().SetWidth(1);
  C->Brush().SetStyle(bsClear);
  if (!flat) C->Ellipse(x0, y0, x0 + s, y0 + s);
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(tint);
  const int cx = x0 + s / 2, cy = y0 + s / 2, arm = std::max(s / 3, 2);
  C->FillRect(TRect(cx - arm, cy - 1, cx + arm + 1, cy + 1));
  if (Plus) C->FillRect(TRect(cx - 1, cy - arm, cx + 1, cy + arm + 1));
}

// CX is the point of the thumb, the value that ThumbX returns. With CX 103 the box starts at x 99,
// and on a panel 20 high its tip is at y 14.
void TSRVZoomPanel::DrawThumb(TCanvas* C, int CX, bool Hot) {
  const int w = ThumbWidth(), h = std::min(GetHeight(), 15);
  const int x0 = CX - w / 2, y0 = 0;
  const TColor fill = Hot ? FHighlightColor : Shade(1.3);
  const TColor edge = Shade(0.5);
  // A pointer-shaped thumb: a box with a pointed lower end.
  std::vector<TPoint> p = {
      {x0, y0 + 1}, {x0 + w - 1, y0 + 1}, {x0 + w - 1, y0 + h - 4}, {CX, y0 + h - 1}, {x0, y0 + h - 4}};
  C->Pen().SetColor(edge);
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(fill);
  C->Polygon(p);
}

void TSRVZoomPanel::DrawTo(TCanvas* C) {
  const TRect client(0, 0, GetWidth(), GetHeight());
  const int H = GetHeight(), W = GetWidth();
  DrawBackground(C, client);
  const bool flat = FEditor && FEditor->GetViewProperty()->GetIconStyle() == srvisFlat;
  TColor line = FLineColor;
  if (line == clNone)
    line = flat ? (FEditor && ColorLuminance(FEditor->GetBackgroundProperty()->ColorBegin) <= 200 ? Shade(2.5)
                                                                                                  : Shade(0.8))
                : Shade(0.5);
  const int l = TrackLeft(), r = TrackRight(), m = (l + r) / 2;
  auto lines = [&](int dx, int dy, TColor c) {
    C->Pen().SetColor(c);
    C->Pen().SetWidth(1);
    C->MoveTo(l + dx, H / 2 + dy);
    C->LineTo(r + dx, H / 2 + dy);
    C->MoveTo(m + dx, H / 2 - H / 4 + dy);
    C->LineTo(m + dx, H / 2 + H / 4 + dy);
  };
  // These lighter lines, one pixel right and down, must be drawn before the main ones, which then
  // lie over them and look engraved.
  if (FEditor && FEditor->GetBackgroundProperty()->FillType != srvtfFlat &&
      FEditor->GetBackgroundProperty()->GetVisible() && !flat)
    lines(1, 1, Shade(1.3));
  lines(0, 0, line);
  // The text field.
  const UnicodeString text = Utf8ToUnicode(std::to_string(Zoom())) + u"%";
  // The font is set before the text is measured and before the highlight colour, which it would
  // otherwise replace.
  if (FEditor) C->SetFont(FEditor->GetViewProperty()->ZoomPanelFont());
  const bool highlight = InText && FEditor && FEditor->GetViewProperty()->ZoomMenu;
  if (highlight) {
    const TRect f = TRect(1, 1, 40, H - 1);
    C->Brush().SetStyle(bsSolid);
    C->Brush().SetColor(FHighlightColor);
    C->FillRect(f);
    C->Font().SetColor(FTextHighlightColor);
  }
  C->Brush().SetStyle(bsClear);
  C->TextOut(5, (H - C->TextHeight(text)) / 2, text);
  C->Brush().SetStyle(bsSolid);
  DrawButton(C, 41, /*Plus=*/false, InLeftButton, InLeftButton && IsButtonPressed);
  DrawButton(C, W - H - 5, /*Plus=*/true, InRightButton, InRightButton && IsButtonPressed);
  DrawThumb(C, ThumbX(Zoom()), InThumb);
}

// Everything is drawn to a bitmap first and copied in one go, so the layers don't flicker. The
// bitmap is at least 1 by 1 even when the panel has no size.
void TSRVZoomPanel::Paint() {
  TBitmap buffer;
  buffer.SetPixelFormat(pf24bit);
  buffer.SetSize(std::max(GetWidth(), 1), std::max(GetHeight(), 1));
  DrawTo(buffer.GetCanvas());
  GetCanvas()->Draw(0, 0, &buffer);
}

// ---- input -------------------------------------------------------------------------------------------

void TSRVZoomPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TSRVCustomZoomPanel::MouseMove(Shift, X, Y);
  // During a drag the text and button flags stay as they were, so nothing else lights up when the
  // pointer passes over it.
  if (IsThumbPressed) {
    SetZoom(ZoomAtX(X));
  } else {
    InText = SRVPtInRect(TextRect(), X, Y);
    InLeftButton = SRVPtInRect(MinusRect(), X, Y);
    InRightButton = SRVPtInRect(PlusRect(), X, Y);
  }
  // The thumb counts as hot over the whole track, not just over its own shape.
  InThumb = X >= TrackLeft() && X < TrackRight() && Y >= 0 && Y < GetHeight();
  Invalidate();
}

void TSRVZoomPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSRVCustomZoomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  InText = SRVPtInRect(TextRect(), X, Y);
  InLeftButton = SRVPtInRect(MinusRect(), X, Y);
  InRightButton = SRVPtInRect(PlusRect(), X, Y);
  const bool onTrack = X >= TrackLeft() && X < TrackRight();
  if (InText) {
    if (FEditor && FEditor->GetViewProperty()->ZoomMenu) {
      TPoint p(X, Y);
      // The menu is placed in screen coordinates, while the mouse position is relative to the
      // panel.
      if (HandleAllocated()) ClientToScreen(GetHandle(), &p);
      FEditor->GetViewProperty()->ZoomMenu->Popup(p.X, p.Y);
    }
    return;
  }
  if (InLeftButton || InRightButton || onTrack) {
    // With the capture the panel gets the mouse release even outside its bounds, which is what
    // stops the timers and the drag.
    if (HandleAllocated()) SetCapture(GetHandle());
    if (InLeftButton || InRightButton) {
      IsButtonPressed = true;
      // The first step is taken at once, and the timer adds further ones until MouseUp, even if
      // the pointer slides off the button.
      ChangeZoom(InLeftButton ? -ZoomStep : ZoomStep);
      SRVStartTimer(this, InLeftButton ? MinusTimer : PlusTimer, 50);
    } else {
      IsThumbPressed = true;  // the thumb follows once the pointer moves
    }
  } else if (X >= 41 && X < 41 + GetWidth() - GetHeight() - 5 + 1) {
    // Reached in the gaps beside the track, where ZoomAtX clamps: on a panel of 170 by 20 with an
    // editor, x 62 gives ZoomMin and x 142 gives ZoomMax.
    SetZoom(ZoomAtX(X));
    InThumb = IsThumbPressed = true;
  }
  Invalidate();
}

// The release of any mouse button ends both the repeat and the drag. The capture is released only
// if this panel still holds it.
void TSRVZoomPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSRVCustomZoomPanel::MouseUp(Button, Shift, X, Y);
  SRVStopTimer(this, MinusTimer);
  SRVStopTimer(this, PlusTimer);
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  IsButtonPressed = IsThumbPressed = false;
  Invalidate();
}

void TSRVZoomPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      if (Message.WParam == MinusTimer) ChangeZoom(-ZoomStep);
      if (Message.WParam == PlusTimer) ChangeZoom(ZoomStep);
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // Entering clears the flags as well, and the next MouseMove sets them from the real
      // position. A thumb being dragged stays hot while the pointer is outside.
      InText = InLeftButton = InRightButton = false;
      InThumb = IsThumbPressed;
      Invalidate();
      TSRVCustomZoomPanel::Dispatch(Message);
      return;
    default: TSRVCustomZoomPanel::Dispatch(Message);
  }
}
