// The item selector beside a horizontal ruler: the kind of stop a click on the ruler makes.
#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Messages.h"
#include "ui/companions/RVRulerBase.h"

namespace {
TTabAlign AlignOf(TRulerItem I) {
  switch (I) {
    case riTabCenterAlign: return taCenterAlign;
    case riTabRightAlign: return taRightAlign;
    case riTabDecimalAlign: return taDecimalAlign;
    case riTabWordBarAlign: return taWordBarAlign;
    default: return taLeftAlign;
  }
}

// The inverse of AlignOf for the four named aligns; whatever else comes in counts as left. riNone
// does not survive the round trip: AlignOf turns it into taLeftAlign, which comes back as
// riTabLeftAlign.
TRulerItem ItemOf(TTabAlign A) {
  switch (A) {
    case taCenterAlign: return riTabCenterAlign;
    case taRightAlign: return riTabRightAlign;
    case taDecimalAlign: return riTabDecimalAlign;
    case taWordBarAlign: return riTabWordBarAlign;
    default: return riTabLeftAlign;
  }
}
}  // namespace

TCustomRulerItemSelector::TCustomRulerItemSelector(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 17, 17);
}

TCustomRulerItemSelector::~TCustomRulerItemSelector() {
  if (FRuler) {
    // The handlers set by Link capture this selector, so they must leave the ruler before the
    // selector is gone.
    Unlink();
    if (FRuler->FSelector == this) FRuler->FSelector = nullptr;
  }
}

void TCustomRulerItemSelector::SetActiveItem(TRulerItem Value) {
  // An unchanged item does nothing at all, not even refresh the hint, which is why Link calls
  // UpdateHint itself when the ruler's align already matches.
  if (Value == FActiveItem) return;
  FActiveItem = Value;
  if (FRuler) {
    FRuler->TabSettings()->SetDefaultTabAlign(AlignOf(Value));
    UpdateHint();
  }
  Invalidate();
}

void TCustomRulerItemSelector::SetAvailableItems(TRulerItems Value) {
  // riNone shuts out every other kind. With {riNone} or an empty set MouseDown finds no candidate
  // and makes riNone the active item.
  FAvailableItems = Value.Contains(riNone) ? TRulerItems{riNone} : Value;
}

void TCustomRulerItemSelector::SetRuler(TCustomRuler* Value) {
  if (Value == FRuler) return;
  if (FRuler && FRuler->FSelector == this) FRuler->FSelector = nullptr;
  FLinked = false;  // the previous ruler keeps the handlers it was given
  FRuler = Value;
  if (FRuler) {
    FRuler->FSelector = this;
    Link();
  }
  Invalidate();
}

void TCustomRulerItemSelector::RulerDestroyed(TCustomRuler* Ruler) {
  // Nothing is unhooked here, since the ruler and its events are going away; the saved handlers
  // are just dropped. With FRuler null, UpdateHint clears the hint.
  if (Ruler != FRuler) return;
  FRuler = nullptr;
  FLinked = false;
  FOldRulerTextChanged = nullptr;
  FOldRulerBiDiModeChanged = nullptr;
  UpdateHint();
  Invalidate();
}

void TCustomRulerItemSelector::Link() {
  // The ruler's own handlers are saved before they are replaced, and each replacement calls the
  // saved one last, so the ruler's owner still gets both events.
  FOldRulerTextChanged = FRuler->RulerTexts()->OnRulerTextChanged;
  FOldRulerBiDiModeChanged = FRuler->OnBiDiModeChanged;
  FRuler->RulerTexts()->OnRulerTextChanged = [this](TObject* Sender, TRulerTextItem Item) {
    if (Item >= rtiHintTabCenter && Item <= rtiHintTabWordBar) UpdateHint();
    if (FOldRulerTextChanged) FOldRulerTextChanged(Sender, Item);
  };
  FRuler->OnBiDiModeChanged = [this](TObject* Sender) {
    UpdateHint();
    Invalidate();
    if (FOldRulerBiDiModeChanged) FOldRulerBiDiModeChanged(Sender);
  };
  FLinked = true;
  const TRulerItem item = ItemOf(FRuler->TabSettings()->GetDefaultTabAlign());
  if (item != FActiveItem)
    SetActiveItem(item);
  else
    UpdateHint();
}

// Does nothing unless Link has run, so a second call cannot overwrite the ruler's handlers with
// the emptied saved ones.
void TCustomRulerItemSelector::Unlink() {
  if (!FLinked || !FRuler) return;
  FRuler->RulerTexts()->OnRulerTextChanged = FOldRulerTextChanged;
  FRuler->OnBiDiModeChanged = FOldRulerBiDiModeChanged;
  FOldRulerTextChanged = nullptr;
  FOldRulerBiDiModeChanged = nullptr;
  FLinked = false;
}

void TCustomRulerItemSelector::UpdateHint() {
  if (!FRuler || FActiveItem == riNone) {
    SetHint(u"");
    return;
  }
  // FActiveItem is kept in reading direction and only its display is mirrored: on a right-to-left
  // ruler riTabLeftAlign shows the hint for a right tab. PaintOn swaps the glyph in the same way.
  const bool rtl = FRuler->UseRightToLeftRuler();
  TRulerTextItem t = rtiHintTabLeft;
  switch (FActiveItem) {
    case riTabLeftAlign: t = rtl ? rtiHintTabRight : rtiHintTabLeft; break;
    case riTabCenterAlign: t = rtiHintTabCenter; break;
    case riTabRightAlign: t = rtl ? rtiHintTabLeft : rtiHintTabRight; break;
    case riTabDecimalAlign: t = rtiHintTabDecimal; break;
    default: t = rtiHintTabWordBar; break;
  }
  SetHint(FRuler->RulerTexts()->Get(t));
}

void TCustomRulerItemSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The next available kind after the active one, else the first available one.
  TRulerItem next = riNone;
  // With left and right available, a click on left finds right here; a click on right finds
  // nothing further and the second loop wraps to left. A single available kind finds itself, and
  // SetActiveItem returns at once.
  for (int i = FActiveItem + 1; i <= riTabWordBarAlign && next == riNone; ++i)
    if (FAvailableItems.Contains(static_cast<TRulerItem>(i))) next = static_cast<TRulerItem>(i);
  for (int i = riTabLeftAlign; i <= riTabWordBarAlign && next == riNone; ++i)
    if (FAvailableItems.Contains(static_cast<TRulerItem>(i))) next = static_cast<TRulerItem>(i);
  SetActiveItem(next);
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomRulerItemSelector::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_MOUSEENTER && OnMouseEnter) {
    // The base class handles the message before the event is raised, and the return keeps it from
    // being dispatched twice.
    TCustomControl::Dispatch(Message);
    OnMouseEnter(this);
    return;
  }
  if (Message.Msg == CM_MOUSELEAVE && OnMouseLeave) {
    TCustomControl::Dispatch(Message);
    OnMouseLeave(this);
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomRulerItemSelector::Paint() { PaintOn(*GetCanvas()); }

void TCustomRulerItemSelector::PaintOn(TCanvas& C) {
  const int w = GetWidth(), h = GetHeight();
  auto fill = [&](int l, int t, int r, int b, TColor c) {
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(c);
    C.FillRect(TRect(l, t, r, b));
  };
  fill(0, 0, w, h, GetColor() == clWindow ? clBtnFace : GetColor());
  // Outer bevel lowered, inner bevel raised, one pixel each.
  auto bevel = [&](int i, TColor tl, TColor br) {
    // The br strips are filled after the tl ones, so the top right and bottom left corner pixels,
    // which both cover, end in the br colour.
    fill(i, i, w - i, i + 1, tl);
    fill(i, i, i + 1, h - i, tl);
    fill(i, h - i - 1, w - i, h - i, br);
    fill(w - i - 1, i, w - i, h - i, br);
  };
  bevel(0, FBevelShadowColor, FBevelHighLightColor);
  bevel(1, FBevelHighLightColor, FBevelShadowColor);
  if (!FRuler || FActiveItem == riNone) return;
  TTabAlign a = AlignOf(FActiveItem);
  if (FRuler->UseRightToLeftRuler()) {
    if (a == taLeftAlign)
      a = taRightAlign;
    else if (a == taRightAlign)
      a = taLeftAlign;
  }
  const int cx = w / 2, cy = h / 2;
  // Half the glyph's width: left and right glyphs are narrower than the others. In a 17 pixel wide
  // control cx is 8, so an unscaled glyph starts at 6 or at 4.
  const int left = cx - FRuler->S(a == taLeftAlign || a == taRightAlign ? 2 : 4);
  FRuler->PaintTabGlyph(C, a, left, cy - FRuler->S(2), FRuler->GetTickColor());
}
