/*
 * Implements a plain scroll bar, a plain button bar with its buttons, and the switch that lets
 * another library supply its own controls instead. The scroll bar keeps range, page size and
 * position; ThumbRect turns them into pixels, and the mouse handlers turn pixels back into a
 * position that goes through SetPosition, where OnScroll may change it. Button changes travel from
 * the button to its collection's OnModify, while the bar only counts visible buttons to size
 * itself. A factory must be installed before the New functions run, since controls already made
 * are not replaced.
 */
#include "pagelayout/SRVControls.h"

#include <algorithm>
#include <string>

TSRVCustomScrollBar::TSRVCustomScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle cs = GetControlStyle();
  cs.Include(csFixedWidth).Include(csFixedHeight);
  SetControlStyle(cs);
}

void TSRVCustomScrollBar::SetKind(TScrollBarKind Value) {
  FKind = Value;
  Invalidate();
}

// The stored position is left as it is, even if it now lies outside the range; GetPosition
// corrects it on the next read.
void TSRVCustomScrollBar::SetMin(int Value) {
  FMin = Value;
  Change();
  Invalidate();
}

void TSRVCustomScrollBar::SetMax(int Value) {
  FMax = Value;
  Change();
  Invalidate();
}

void TSRVCustomScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TSRVCustomScrollBar::SetPageSize(int Value) {
  // Ordering the two bounds keeps std::clamp valid while Min is temporarily above Max, as can
  // happen when they are set one after the other.
  Value = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  if (Value == FPageSize) return;
  FPageSize = Value;
  Invalidate();
}

// With a range of 0 to 100 and a page size of 10, the last position is 91, so 95 becomes 91 and
// the final page covers 91 to 100.
int TSRVCustomScrollBar::Clamp(int Value) const {
  // The upper bound first, then the lower: a page size above the range leaves Min. Without a
  // page size the last position is Max.
  return std::max(std::min(Value, FMax - std::max(FPageSize, 1) + 1), FMin);
}

// Reading can rewrite the stored position, and does so without raising OnChange.
int TSRVCustomScrollBar::GetPosition() {
  FPosition = Clamp(FPosition);
  return FPosition;
}

void TSRVCustomScrollBar::SetPosition(int Value) {
  // The handler gets Value by reference and before it is limited: paging back by 10 from position
  // 4 offers it -6, and whatever it leaves there is then clamped and stored.
  if (GetEnabled() && GetVisible() && OnScroll) OnScroll(this, scTrack, Value);
  FPosition = Clamp(Value);
  Change();
  Invalidate();
}

void TSRVCustomScrollBar::SetSkinManager(TSRVSkinManager* Value) {
  FSkinManager = Value;
  Invalidate();
}

void TSRVCustomScrollBar::SetSkinSchemeIndex(int Value) {
  FSkinSchemeIndex = Value;
  Invalidate();
}

// For a height of 200, a range of 0 to 99 and a page size of 10, the thumb is 20 long and travels
// 180 pixels; position 90 puts it at 180, flush with the end. The minimum length of 8 keeps it
// easy to grab in long ranges, and the divisor of at least 1 covers a page as large as the range.
TRect TSRVCustomScrollBar::ThumbRect() const {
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

void TSRVCustomScrollBar::Paint() {
  TCanvas* c = GetCanvas();
  c->Brush().SetColor(clBtnFace);
  c->FillRect(GetClientRect());
  // A disabled bar paints its thumb in the background colour, so only an empty track is seen.
  c->Brush().SetColor(GetEnabled() ? clBtnShadow : clBtnFace);
  c->FillRect(ThumbRect());
}

void TSRVCustomScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !GetEnabled()) return;
  const TRect t = ThumbRect();
  const bool vertical = FKind == sbVertical;
  const int at = vertical ? Y : X, start = vertical ? t.Top : t.Left, end = vertical ? t.Bottom : t.Right;
  if (at >= start && at < end) {
    FDragging = true;
    // Remembering where the thumb was gripped keeps it from jumping under the pointer at the first
    // move.
    FDragOffset = at - start;
    return;
  }
  const int step = std::max(FPageSize > 0 ? FPageSize : FLargeChange, 1);
  SetPosition(GetPosition() + (at < start ? -step : step));
}

void TSRVCustomScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  const TRect r = GetClientRect(), t = ThumbRect();
  const bool vertical = FKind == sbVertical;
  const int track = (vertical ? r.Height() - t.Height() : r.Width() - t.Width());
  const int positions = std::max(FMax - FMin + 1, 1) - std::max(FPageSize, 1);
  // Without free track or a second position there is nothing to drag to, and the division below
  // would fail on a zero track.
  if (track <= 0 || positions <= 0) return;
  const int start = std::clamp((vertical ? Y : X) - FDragOffset, 0, track);
  // This reverses ThumbRect, rounding to the nearest position: with a track of 180 and 90 steps,
  // pixel 45 gives (4050 + 90) / 180 = 23. The product is taken in 64 bits so that long ranges do
  // not overflow.
  const int pos = FMin + static_cast<int>((static_cast<long long>(start) * positions + track / 2) / track);
  // Moves within the same position are dropped, so OnScroll and OnChange are not raised again for
  // them.
  if (pos != GetPosition()) SetPosition(pos);
}

void TSRVCustomScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) FDragging = false;
}

void TSRVToolButton::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVToolButton*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Writing the fields directly gives listeners one notification after the whole copy instead of
  // one for each setter.
  FImageIndexNormal = src->FImageIndexNormal;
  FImageIndexMove = src->FImageIndexMove;
  FImageIndexDown = src->FImageIndexDown;
  FImageIndexDisable = src->FImageIndexDisable;
  FCaption = src->FCaption;
  FHint = src->FHint;
  FEnabled = src->FEnabled;
  FVisible = src->FVisible;
  FAllowAllUp = src->FAllowAllUp;
  FShowHint = src->FShowHint;
  FGroupIndex = src->FGroupIndex;
  FDown = src->FDown;
  FTag = src->FTag;
  Modified();
}

UnicodeString TSRVToolButton::GetDisplayName() const {
  return u"Button" + Utf8ToUnicode(std::to_string(GetIndex() + 1));
}

// Null when the button has no collection or one of another type, so callers check the result.
TSRVButtonCollection* TSRVToolButton::Buttons() const { return dynamic_cast<TSRVButtonCollection*>(GetCollection()); }

void TSRVToolButton::Modified() {
  if (TSRVButtonCollection* c = Buttons(); c && c->OnModify) c->OnModify(this);
}

void TSRVToolButton::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  // Thrown before the field is written, so the old group stays in force.
  if (Value < 0) throw EInvalidOperation(u"GroupIndex must not be negative");
  FGroupIndex = Value;
  Modified();
}

void TSRVToolButton::SetDown(bool Value) {
  if (Value == FDown) return;
  TSRVButtonCollection* c = Buttons();
  if (FGroupIndex > 0 && !FAllowAllUp && c) {
    if (Value) {
      for (int i = 0; i < c->Count(); ++i) {
        TSRVToolButton* b = c->GetButton(i);
        // The others are released without their own Modified; OnModify is raised once, for the
        // button that was pressed, and a listener must refresh the whole group.
        if (b != this && b->FGroupIndex == FGroupIndex) b->FDown = false;
      }
    } else {
      bool other = false;
      for (int i = 0; i < c->Count(); ++i) {
        const TSRVToolButton* b = c->GetButton(i);
        other = other || (b != this && b->FGroupIndex == FGroupIndex && b->FDown);
      }
      if (!other) return;  // a radio group keeps one button down
    }
  }
  FDown = Value;
  Modified();
}

void TSRVButtonCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  if (Action == cnAdded && OnAppend) OnAppend(Item);
}

TSRVCustomToolBar::TSRVCustomToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle cs = GetControlStyle();
  cs.Include(csFixedWidth).Include(csFixedHeight);
  SetControlStyle(cs);
  FPenFrame.SetColor(static_cast<TColor>(0xC56A31));
}

void TSRVCustomToolBar::Refresh() {
  if (FAutoSize)
    AdjustSize();
  else
    Invalidate();
}

void TSRVCustomToolBar::SetSpacer(int Value) {
  if (Value == FSpacer) return;
  FSpacer = Value;
  AdjustSize();
}

void TSRVCustomToolBar::SetButtonCol(int Value) {
  if (Value == FButtonCol) return;
  FButtonCol = Value;
  AdjustSize();
}

void TSRVCustomToolBar::SetBorderWidth(int Value) {
  FBorderWidth = Value;
  Refresh();
}

void TSRVCustomToolBar::SetHintHeight(int Value) {
  FHintHeight = Value;
  Refresh();
}

void TSRVCustomToolBar::SetPenFrame(const TPen& Value) {
  FPenFrame.Assign(Value);
  Refresh();
}

void TSRVCustomToolBar::SetPenFrameColor(TColor Value) {
  FPenFrame.SetColor(Value);
  Refresh();
}

void TSRVCustomToolBar::SetAlignText(TSRVAlignText Value) {
  if (Value == FAlignText) return;
  FAlignText = Value;
  Refresh();
}

void TSRVCustomToolBar::SetHintFont(const TFont& Value) {
  FHintFont.Assign(Value);
  Invalidate();
}

void TSRVCustomToolBar::SetHintCancel(const UnicodeString& Value) {
  FHintCancel = Value;
  Invalidate();
}

void TSRVCustomToolBar::SetButtonWidth(int Value) {
  if (Value == FButtonWidth) return;
  FButtonWidth = Value;
  AdjustSize();
}

void TSRVCustomToolBar::SetButtonHeight(int Value) {
  if (Value == FButtonHeight) return;
  FButtonHeight = Value;
  AdjustSize();
}

void TSRVCustomToolBar::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

void TSRVCustomToolBar::SetVertical(bool Value) {
  FVertical = Value;
  AdjustSize();
}

// The collection must outlive its use here. The bar does not hook its events, so buttons added or
// hidden later need another AdjustSize.
void TSRVCustomToolBar::SetButtons(TSRVButtonCollection* Value) {
  FButtons = Value;
  AdjustSize();
}

// Three visible buttons of 16 by 16 give 48 by 16, or 16 by 48 when vertical; hidden ones take no
// room.
void TSRVCustomToolBar::AdjustSize() {
  if (!FAutoSize) return;
  int n = 0;
  if (FButtons)
    for (int i = 0; i < FButtons->Count(); ++i) n += FButtons->GetButton(i)->GetVisible() ? 1 : 0;
  if (FVertical)
    SetBounds(GetLeft(), GetTop(), FButtonWidth, n * FButtonHeight);
  else
    SetBounds(GetLeft(), GetTop(), n * FButtonWidth, FButtonHeight);
}

void TSRVCustomToolBar::Paint() {
  TCanvas* c = GetCanvas();
  c->Brush().SetColor(clBtnFace);
  c->FillRect(GetClientRect());
}

namespace {
// Being local, the static is built on first use, so a factory can be installed even during another
// unit's static initialisation.
TSRVCompanionFactory& Factory() {
  static TSRVCompanionFactory factory;
  return factory;
}
}  // namespace

void SetSRVCompanionFactory(const TSRVCompanionFactory& Value) { Factory() = Value; }
const TSRVCompanionFactory& GetSRVCompanionFactory() { return Factory(); }

TSRVCustomScrollBar* NewSRVScrollBar(TComponent* Owner) {
  // Each entry is tested on its own, so a factory may supply only some of the controls.
  return Factory().CreateScrollBar ? Factory().CreateScrollBar(Owner) : new TSRVCustomScrollBar(Owner);
}
TSRVCustomToolBar* NewSRVToolBar(TComponent* Owner) {
  return Factory().CreateToolBar ? Factory().CreateToolBar(Owner) : new TSRVCustomToolBar(Owner);
}
TSRVCustomZoomPanel* NewSRVZoomPanel(TSViroZereEdit* Editor) {
  return Factory().CreateZoomPanel ? Factory().CreateZoomPanel(Editor) : nullptr;
}
