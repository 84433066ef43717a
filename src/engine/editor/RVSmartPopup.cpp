// The smart popup button and its properties.
#include "engine/editor/RVSmartPopup.h"

#include "engine/viewer/RVViroZere.h"

namespace rvsmartpopup_detail {
// What a hot button grows by at its right, for the arrow or the dots.
constexpr int HotExtraWidth = 10;
}  // namespace rvsmartpopup_detail

using namespace rvsmartpopup_detail;

// ---- properties ---------------------------------------------------------------------------------

const TClassInfo& TRVSmartPopupProperties::StaticClassInfo() {
  using P = TRVSmartPopupProperties;
  // Built once, on the first call, and chained to the inherited class info. The last argument of
  // each entry equals the field's initialiser in the header, so the two have to be changed
  // together.
  static const TClassInfo info =
      TClassInfoBuilder<P>(u"TRVSmartPopupProperties", &inherited::StaticClassInfo())
          .Integer(u"ImageIndex", &P::GetImageIndex, &P::SetImageIndex, 0)
          .Integer(u"Color", &P::GetColor, &P::SetColor, clWindow)
          .Integer(u"HoverColor", &P::GetHoverColor, &P::SetHoverColor, clInfoBk)
          .Integer(u"LineColor", &P::GetLineColor, &P::SetLineColor, clHighlight)
          .Integer(u"HoverLineColor", &P::GetHoverLineColor, &P::SetHoverLineColor, clInfoText)
          .Integer(u"ShortCut", &P::GetShortCut, &P::SetShortCut, RVDefaultSmartPopupShortCut)
          .Build();
  return info;
}

// A button can outlive its properties; clearing its pointer lets its methods take their paths for
// no properties instead of following a dangling one.
TRVSmartPopupProperties::~TRVSmartPopupProperties() {
  if (FButton) FButton->FSmartPopupProperties = nullptr;
}

// Fields are written directly so that the button repaints once at the end, not once per setter.
// The link to the button and the owning viewer stay as they are; the image list and the menu are
// shared pointers, not copies.
void TRVSmartPopupProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TRVSmartPopupProperties*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  FImageList = src->FImageList;
  FImageIndex = src->FImageIndex;
  FColor = src->FColor;
  FHoverColor = src->FHoverColor;
  FLineColor = src->FLineColor;
  FHoverLineColor = src->FHoverLineColor;
  FShortCut = src->FShortCut;
  FButtonType = src->FButtonType;
  // This one goes through its setter because a shown button has a hint of its own that must
  // follow.
  SetHint(src->FHint);
  FMenu = src->FMenu;
  FPosition = src->FPosition;
  RepaintButton();
}

void TRVSmartPopupProperties::RepaintButton() {
  if (FButton) FButton->Invalidate();
}

// Any value is accepted here; Paint checks the range and draws no image for an index such as -1.
void TRVSmartPopupProperties::SetImageIndex(int Value) {
  FImageIndex = Value;
  RepaintButton();
}
void TRVSmartPopupProperties::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  RepaintButton();
}
void TRVSmartPopupProperties::SetColor(TColor Value) {
  FColor = Value;
  RepaintButton();
}
void TRVSmartPopupProperties::SetHoverColor(TColor Value) {
  FHoverColor = Value;
  RepaintButton();
}
void TRVSmartPopupProperties::SetLineColor(TColor Value) {
  FLineColor = Value;
  RepaintButton();
}
void TRVSmartPopupProperties::SetHoverLineColor(TColor Value) {
  FHoverLineColor = Value;
  RepaintButton();
}
void TRVSmartPopupProperties::SetHint(const UnicodeString& Value) {
  FHint = Value;
  if (FButton) FButton->SetHint(Value);
}

// The flag is set before the message goes out: MouseLeave returns early while FAlwaysHot is true,
// so with the opposite order the hot look would never be taken away.
void TRVSmartPopupProperties::SetButtonState(bool Hot) {
  if (!FButton) return;
  FButton->FAlwaysHot = Hot;
  FButton->Perform(Hot ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

// ---- the button -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVSmartPopupButton, inherited)

TRVSmartPopupButton::TRVSmartPopupButton(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 20, 20); }

TRVSmartPopupButton::~TRVSmartPopupButton() {
  if (FSmartPopupProperties && FSmartPopupProperties->FButton == this) FSmartPopupProperties->FButton = nullptr;
}

// Keeps the link one to one: the old properties forget this button, and a button already linked to
// the new ones is cut off. With null the button is only unlinked and keeps its size and hint.
void TRVSmartPopupButton::SetSmartPopupProperties(TRVSmartPopupProperties* Value) {
  if (FSmartPopupProperties && FSmartPopupProperties->FButton == this) FSmartPopupProperties->FButton = nullptr;
  FSmartPopupProperties = Value;
  if (!Value) return;
  if (Value->FButton && Value->FButton != this) Value->FButton->FSmartPopupProperties = nullptr;
  Value->FButton = this;
  SetShowHint(true);
  SetHint(Value->GetHint());
  // Images of 16 by 16 give a button of 20 by 20; Paint relies on this margin when it draws the
  // image at (2, 2).
  if (TCustomImageList* images = Value->GetImageList())
    SetBounds(GetLeft(), GetTop(), images->GetWidth() + 4, images->GetHeight() + 4);
  else
    SetBounds(GetLeft(), GetTop(), 20, 20);
}

// Widens only on the change from cold to hot. When the menu opens under the pointer,
// SetButtonState sends a second enter message, and a button already grown from 20 to 30 must not
// grow to 40.
void TRVSmartPopupButton::MouseEnter() {
  const bool simple = !FSmartPopupProperties || FSmartPopupProperties->GetButtonType() == rvsptSimple;
  if (!FHot && !simple) SetBounds(GetLeft(), GetTop(), GetWidth() + HotExtraWidth, GetHeight());
  FHot = true;
  Invalidate();
}

void TRVSmartPopupButton::MouseLeave() {
  // The menu holds the hot look while it is open, though the pointer is over the menu.
  if (FAlwaysHot) return;
  const bool simple = !FSmartPopupProperties || FSmartPopupProperties->GetButtonType() == rvsptSimple;
  // Takes back what MouseEnter added, and only from a hot button, so a repeated leave message does
  // not shrink it further.
  if (FHot && !simple) SetBounds(GetLeft(), GetTop(), GetWidth() - HotExtraWidth, GetHeight());
  FHot = false;
  Invalidate();
}

void TRVSmartPopupButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER: MouseEnter(); return;
    case CM_MOUSELEAVE: MouseLeave(); return;
    case WM_ERASEBKGND:
      // The paint covers the whole button.
      Message.Result = 1;
      return;
    case WM_RVSMARTPOPUPCLICK: ShowSmartPopupMenu(); return;
    default: TCustomControl::Dispatch(Message);
  }
}

void TRVSmartPopupButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // A press of another mouse button clears the flag, so only a left press that began on this
  // button can end in a click.
  FPressed = Button == mbLeft;
}

void TRVSmartPopupButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // The flag is copied and cleared before Click, which may run the whole menu before it returns. A
  // release outside the bounds drops the click.
  const bool pressed = FPressed;
  FPressed = false;
  if (pressed && Button == mbLeft && X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight()) Click();
}

// Without a window handle there is no queue to post to, so the menu then runs inside this call.
void TRVSmartPopupButton::Click() {
  // The menu opens after the click has been handled, so that the button is not inside its own
  // input handling while the menu runs (or is freed by it).
  if (HandleAllocated())
    PostMessage(GetHandle(), WM_RVSMARTPOPUPCLICK, 0, 0);
  else
    ShowSmartPopupMenu();
}

void TRVSmartPopupButton::ShowSmartPopupMenu() {
  // Held in a local because the button's own pointer may be cleared while the menu runs, and the
  // properties are needed afterwards.
  TRVSmartPopupProperties* props = FSmartPopupProperties;
  if (!props) return;
  if (TPopupMenu* menu = props->GetMenu()) {
    // The button's bottom-left corner, turned from client into screen coordinates for the popup.
    TPoint p(0, GetHeight());
    if (HandleAllocated()) ::ClientToScreen(GetHandle(), &p);
    props->SetButtonState(true);
    FShowingMenu = true;
    // A command of the menu may change the document, which hides the button: the editor then
    // keeps it until the menu has returned, unlinked from the properties.
    try {
      menu->Popup(p.X, p.Y);
    } catch (...) {
      FShowingMenu = false;
      // The hot look is dropped only if the properties still point to this button; otherwise the
      // call would reach whichever button is linked by then.
      if (props->GetButton() == this) props->SetButtonState(false);
      throw;
    }
    FShowingMenu = false;
    if (props->GetButton() == this) props->SetButtonState(false);
    return;
  }
  // Reached only without a menu. With no viewer, or no handler on its root control, the click does
  // nothing.
  TCustomViroZere* viewer = props->ViroZere ? props->ViroZere->GetRootControl() : nullptr;
  if (viewer && viewer->OnSmartPopupClick) viewer->OnSmartPopupClick(viewer, this);
}

// Pen and brush are set in full on each paint, so nothing depends on how the canvas was left.
// Without properties the colours are the ones new properties start with.
void TRVSmartPopupButton::Paint() {
  TCanvas* c = GetCanvas();
  TRVSmartPopupProperties* props = FSmartPopupProperties;
  const int W = GetWidth(), H = GetHeight();
  const TColor line = props ? (FHot ? props->GetHoverLineColor() : props->GetLineColor()) : clHighlight;
  const TColor face = props ? (FHot ? props->GetHoverColor() : props->GetColor()) : clWindow;
  c->Pen().SetMode(pmCopy);
  c->Pen().SetStyle(psSolid);
  c->Pen().SetWidth(1);
  c->Pen().SetColor(line);
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(face);
  c->Rectangle(0, 0, W, H);
  if (!props) return;
  TCustomImageList* images = props->GetImageList();
  if (images && props->GetImageIndex() >= 0 && props->GetImageIndex() < images->Count())
    images->Draw(*c, 2, 2, props->GetImageIndex(), true);
  // The arrow and the dots lie in the strip that MouseEnter adds at the right, which a cold button
  // does not have.
  if (!FHot) return;
  switch (props->GetButtonType()) {
    case rvsptDropDown:
      c->Brush().SetColor(line);
      // A triangle pointing down: for a button 30 wide and 20 high its corners are (20, 8), (26,
      // 8) and (23, 11).
      c->Polygon({TPoint(W - 10, H / 2 - 2), TPoint(W - 4, H / 2 - 2), TPoint(W - 7, H / 2 + 1)});
      break;
    case rvsptShowDialog:
      // Three short vertical strokes; at a width of 30 they stand at x = 20, 23 and 26.
      for (int x : {W - 10, W - 7, W - 4}) {
        c->MoveTo(x, H / 2 + 1);
        c->LineTo(x, H / 2 + 3);
      }
      break;
    case rvsptSimple: break;
  }
}
