#include "pagelayout/SRVControls.h"

#include <algorithm>

TSRVScrollBar::TSRVScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle cs = GetControlStyle();
  cs.Include(csFixedWidth).Include(csFixedHeight);
  SetControlStyle(cs);
}

void TSRVScrollBar::SetKind(TScrollBarKind Value) {
  FKind = Value;
  Invalidate();
}

void TSRVScrollBar::SetMin(int Value) {
  FMin = Value;
  Invalidate();
}

void TSRVScrollBar::SetMax(int Value) {
  FMax = Value;
  Invalidate();
}

void TSRVScrollBar::SetPageSize(int Value) {
  Value = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  if (Value == FPageSize) return;
  FPageSize = Value;
  Invalidate();
}

int TSRVScrollBar::Clamp(int Value) const {
  const int hi = std::max(FMin, FMax - std::max(FPageSize, 1) + 1);
  return std::clamp(Value, FMin, hi);
}

int TSRVScrollBar::GetPosition() {
  FPosition = Clamp(FPosition);
  return FPosition;
}

void TSRVScrollBar::SetPosition(int Value) {
  if (GetEnabled() && GetVisible() && OnScroll) OnScroll(this, scTrack, Value);
  FPosition = Clamp(Value);
  Invalidate();
}

void TSRVScrollBar::SetSkinManager(TSRVSkinManager* Value) {
  FSkinManager = Value;
  Invalidate();
}

void TSRVScrollBar::SetSkinSchemeIndex(int Value) {
  FSkinSchemeIndex = Value;
  Invalidate();
}

TRect TSRVScrollBar::ThumbRect() const {
  const TRect r = GetClientRect();
  const int range = std::max(FMax - FMin + 1, 1);
  const int page = std::max(FPageSize, 1);
  const int pos = Clamp(FPosition) - FMin;
  if (FKind == sbHorizontal) {
    const int len = std::max(r.Width() * page / range, 8);
    const int x = (r.Width() - len) * pos / std::max(range - page, 1);
    return TRect(x, 2, x + len, r.Height() - 2);
  }
  const int len = std::max(r.Height() * page / range, 8);
  const int y = (r.Height() - len) * pos / std::max(range - page, 1);
  return TRect(2, y, r.Width() - 2, y + len);
}

void TSRVScrollBar::Paint() {
  TCanvas* c = GetCanvas();
  c->Brush().SetColor(clBtnFace);
  c->FillRect(GetClientRect());
  c->Brush().SetColor(GetEnabled() ? clBtnShadow : clBtnFace);
  c->FillRect(ThumbRect());
}

void TSRVScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !GetEnabled()) return;
  const TRect t = ThumbRect();
  const bool vertical = FKind == sbVertical;
  const int at = vertical ? Y : X, start = vertical ? t.Top : t.Left, end = vertical ? t.Bottom : t.Right;
  if (at >= start && at < end) {
    FDragging = true;
    FDragOffset = at - start;
    return;
  }
  const int step = std::max(FPageSize > 0 ? FPageSize : FLargeChange, 1);
  SetPosition(GetPosition() + (at < start ? -step : step));
}

void TSRVScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  const TRect r = GetClientRect(), t = ThumbRect();
  const bool vertical = FKind == sbVertical;
  const int track = (vertical ? r.Height() - t.Height() : r.Width() - t.Width());
  const int positions = std::max(FMax - FMin + 1, 1) - std::max(FPageSize, 1);
  if (track <= 0 || positions <= 0) return;
  const int start = std::clamp((vertical ? Y : X) - FDragOffset, 0, track);
  const int pos = FMin + static_cast<int>((static_cast<long long>(start) * positions + track / 2) / track);
  if (pos != GetPosition()) SetPosition(pos);
}

void TSRVScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) FDragging = false;
}

void TSRVToolButton::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVToolButton*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  Hint = src->Hint;
  ImageIndex = src->ImageIndex;
  Enabled = src->Enabled;
  Visible = src->Visible;
}

TSRVToolBar::TSRVToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle cs = GetControlStyle();
  cs.Include(csFixedWidth).Include(csFixedHeight);
  SetControlStyle(cs);
}

void TSRVToolBar::SetButtonWidth(int Value) {
  FButtonWidth = Value;
  AdjustSize();
}

void TSRVToolBar::SetButtonHeight(int Value) {
  FButtonHeight = Value;
  AdjustSize();
}

void TSRVToolBar::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

void TSRVToolBar::SetVertical(bool Value) {
  FVertical = Value;
  AdjustSize();
}

void TSRVToolBar::SetButtons(TSRVButtonCollection* Value) {
  FButtons = Value;
  AdjustSize();
}

void TSRVToolBar::AdjustSize() {
  if (!FAutoSize) return;
  int n = 0;
  if (FButtons)
    for (int i = 0; i < FButtons->Count(); ++i) n += FButtons->GetButton(i)->Visible ? 1 : 0;
  if (FVertical)
    SetBounds(GetLeft(), GetTop(), FButtonWidth, n * FButtonHeight);
  else
    SetBounds(GetLeft(), GetTop(), n * FButtonWidth, FButtonHeight);
}

void TSRVToolBar::Paint() {
  TCanvas* c = GetCanvas();
  c->Brush().SetColor(clBtnFace);
  c->FillRect(GetClientRect());
}
