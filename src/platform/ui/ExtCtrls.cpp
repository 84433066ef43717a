/*
 * Draws panels and the nested frames they are made of. Paint passes one rectangle through the
 * outer bevel, the border and the inner bevel, and Frame3D shrinks it at each step, so the order
 * of the calls is the order of the layers from the edge inwards. The face and caption get what is
 * left.
 */
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

#include "platform/ui/UserDraw.h"

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  if (!Canvas || Width <= 0) return;
  HDC dc = Canvas->GetHandle();
  HBRUSH top = CreateSolidBrush(ColorToRGB(TopColor));
  HBRUSH bottom = CreateSolidBrush(ColorToRGB(BottomColor));
  // Each band shrinks Rect, so a Width too large for the area stops once nothing is left to frame.
  for (int i = 0; i < Width && !Rect.IsEmpty(); ++i) DrawFrameBand(dc, Rect, BF_RECT, top, bottom);
  DeleteObject(top);
  DeleteObject(bottom);
}

const TClassInfo& TCustomPanel::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TCustomPanel>(u"TCustomPanel", &TCustomControl::StaticClassInfo())
          .String(u"Caption", &TCustomPanel::GetCaption, &TCustomPanel::SetCaption)
          .Build();
  return info;
}

TAVRELO_CLASS_INFO(TPanel, TCustomPanel)

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                   csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::SetBevelOuter(TBevelCut v) { SetLookField(FBevelOuter, v); }

void TCustomPanel::SetBevelInner(TBevelCut v) { SetLookField(FBevelInner, v); }

// A bevel is at least 1 wide; a panel goes without one through bvNone, not through a width of 0.
void TCustomPanel::SetBevelWidth(int v) { SetLookField(FBevelWidth, std::max(1, v)); }

void TCustomPanel::SetBorderWidth(int v) { SetLookField(FBorderWidth, std::max(0, v)); }

void TCustomPanel::SetAlignment(TAlignment v) { SetLookField(FAlignment, v); }

void TCustomPanel::Paint() {
  TCanvas& canvas = *GetCanvas();
  TRect r = GetClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    // bvSpace falls through to the panel's own colour: no visible edge, but the bevel still takes
    // its room.
    const TColor top = cut == bvLowered ? clBtnShadow : cut == bvRaised ? clBtnHighlight : GetColor();
    const TColor bottom = cut == bvLowered ? clBtnHighlight : cut == bvRaised ? clBtnShadow : GetColor();
    Frame3D(&canvas, r, top, bottom, FBevelWidth);
  };
  // With a client area of 185 by 41 and the default look, this leaves 183 by 39; the border of 0
  // and the bvNone inner bevel then take nothing.
  bevel(FBevelOuter);
  Frame3D(&canvas, r, GetColor(), GetColor(), FBorderWidth);
  bevel(FBevelInner);
  PaintControlFace(canvas, r, true, GetColor(), Font(), GetCaption(), FAlignment,
                   DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE);
}
