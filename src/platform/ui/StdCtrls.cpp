/*
 * Paints the standard dialog controls and turns window messages, mouse events and keys into
 * changes of their state. Input handlers update a few fields (pressed, checked, caret, selected
 * line) and the paint methods read them back, so a change shows at the next repaint. The key
 * handlers let the base class see a key first, then set it to 0 once they have used it. Mouse and
 * Space input on buttons ends in a virtual Click, where subclasses change their state before the
 * user's handler runs. The combo box draws nothing itself: it joins an edit and a list box through
 * their callbacks.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UserDraw.h"

namespace {

// Draws text with the control's font and colour on a transparent background, leaving the
// context as it was.
void DrawControlText(HDC DC, TFont& font, const UnicodeString& text, RECT r, UINT format) {
  // SaveDC returns 0 on failure, and then nothing is drawn, because the context could not be put
  // back. The restore also deselects the font, so a caller's local TFont is no longer in use by
  // the context when it goes out of scope.
  const int saved = SaveDC(DC);
  if (!saved) return;
  SelectObject(DC, font.GetHandle());
  SetTextColor(DC, ColorToRGB(font.GetColor()));
  SetBkMode(DC, TRANSPARENT);
  DrawTextW(DC, text.c_str(), -1, &r, format);
  RestoreDC(DC, saved);
}

}  // namespace

// ---- TGroupBox ----------------------------------------------------------------------------------

const TClassInfo& TGroupBox::StaticClassInfo() {
  // Built on the first call and kept for the rest of the process. Asking for the parent's info
  // here makes sure that one exists first.
  static const TClassInfo info = TClassInfoBuilder<TGroupBox>(u"TGroupBox", &TWinControl::StaticClassInfo())
                                     .String(u"Caption", &TGroupBox::GetCaption, &TGroupBox::SetCaption)
                                     .Build();
  return info;
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csSetCaption};
  SetBounds(0, 0, 185, 105);
  SetColor(clBtnFace);
}

void TGroupBox::PaintWindow(HDC DC) {
  const RECT client = GetClientRect();
  // The frame starts 7 pixels down, so its top line runs through the middle of the 15-pixel band
  // that holds the caption.
  RECT frame(0, 7, client.Right, client.Bottom);
  DrawEdge(DC, &frame, EDGE_ETCHED, BF_RECT);
  TFont font;
  font.Assign(Font());
  if (!GetCaption().empty()) {
    // The caption interrupts the frame's top line.
    RECT text(8, 0, client.Right - 8, 15);
    const int saved = SaveDC(DC);
    SelectObject(DC, font.GetHandle());
    // DT_CALCRECT draws nothing and only shrinks the rectangle to the text's size. The font has to
    // be selected before it, or the gap would be measured for another font. Only that extent is
    // filled, so the frame line stays visible on both sides of the caption.
    RECT extent = text;
    DrawTextW(DC, GetCaption().c_str(), -1, &extent, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    RestoreDC(DC, saved);
    FillRect(DC, &extent, GetSysColorBrush(COLOR_BTNFACE));
    DrawControlText(DC, font, GetCaption(), text, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
  }
}

// ---- TButton ------------------------------------------------------------------------------------

const TClassInfo& TButton::StaticClassInfo() {
  static const TClassInfo info = TClassInfoBuilder<TButton>(u"TButton", &TWinControl::StaticClassInfo())
                                     .String(u"Caption", &TButton::GetCaption, &TButton::SetCaption)
                                     .Build();
  return info;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
}

void TButton::SetDefault(bool v) { SetLookField(FDefault, v); }

void TButton::PaintWindow(HDC DC) {
  RECT r = GetClientRect();
  if (FDefault) {
    FrameRect(DC, &r, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOWTEXT + 1)));
    // The push-button face moves inside the dark frame: at 75 by 25 it covers 1,1 to 74,24.
    r = RECT(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  DrawFrameControl(DC, &r, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0) | (GetEnabled() ? 0 : DFCS_INACTIVE));
  TFont font;
  // A local copy, so greying the text of a disabled button leaves the control's own font as it
  // was.
  font.Assign(Font());
  if (!GetEnabled()) font.SetColor(clGrayText);
  DrawControlText(DC, font, GetCaption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void TButton::Click() {
  if (!GetEnabled()) return;
  // The modal result is set before OnClick, so a handler can still replace it. With 0 the form's
  // result is left alone.
  if (FModalResult != 0)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  if (OnClick) OnClick(this);
}

void TButton::MouseDown(TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  FPressed = true;
  Invalidate();
}

void TButton::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  // A release counts only after a left press on this button.
  if (Button != mbLeft || !FPressed) return;
  FPressed = false;
  Invalidate();
  // Dragging off the button before releasing cancels the click. At a width of 75, X = 74 still
  // clicks and X = 75 does not. The pressed state is cleared first, so the handler finds the
  // button already up.
  if (X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight()) Click();
}

void TButton::KeyDown(WORD& Key, TShiftState Shift) {
  // Key is passed by reference, so a key the base class sets to 0 does not click the button.
  TWinControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    Key = 0;
    Click();
  }
}

void TButton::Dispatch(TMessage& Message) {
  // A focused button takes Enter itself: it clicks the button, not the form's default.
  if (Message.Msg == WM_GETDLGCODE) {
    // Zero claims no keys for the control.
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_RETURN) {
    // Returning here keeps Enter from reaching the base class, so it is handled once.
    Click();
    return;
  }
  TWinControl::Dispatch(Message);
}

// ---- TButtonControl, TCheckBox, TRadioButton ------------------------------------------------------

const TClassInfo& TButtonControl::StaticClassInfo() {
  // SetChecked is virtual, so setting Checked through this pointer on a radio button also runs its
  // override, which unchecks its neighbours.
  static const TClassInfo info =
      TClassInfoBuilder<TButtonControl>(u"TButtonControl", &TWinControl::StaticClassInfo())
          .String(u"Caption", &TButtonControl::GetCaption, &TButtonControl::SetCaption)
          .Boolean(u"Checked", &TButtonControl::GetChecked, &TButtonControl::SetChecked)
          .Build();
  return info;
}

TAVRELO_CLASS_INFO(TCheckBox, TButtonControl)

TAVRELO_CLASS_INFO(TRadioButton, TButtonControl)

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 97, 17);
  SetColor(clBtnFace);
}

void TButtonControl::SetChecked(bool v) { SetLookField(FChecked, v); }

void TButtonControl::Click() {
  // The overrides test this flag too, before they change the check. They call this method last, so
  // OnClick sees the new state.
  if (FClicksDisabled) return;
  if (OnClick) OnClick(this);
}

void TButtonControl::PaintWindow(HDC DC) {
  const RECT c = GetClientRect();
  // This brush is created for the one fill and must be deleted here, or each repaint would leak a
  // GDI object.
  HBRUSH back = CreateSolidBrush(ColorToRGB(GetColor()));
  FillRect(DC, &c, back);
  DeleteObject(back);
  // The box is a square as high as the control, 17 by 17 at the default size. The caption starts
  // at its right edge, and the leading space makes the gap.
  RECT box(0, 0, c.Bottom, c.Bottom);
  DrawFrameControl(DC, &box, DFC_BUTTON,
                   FrameKind() | (FChecked ? DFCS_CHECKED : 0) | (FPressed ? DFCS_PUSHED : 0) |
                       (GetEnabled() ? 0 : DFCS_INACTIVE));
  TFont font;
  font.Assign(Font());
  if (!GetEnabled()) font.SetColor(clGrayText);
  DrawControlText(DC, font, u" " + GetCaption(), TRect(c.Bottom, 0, c.Right, c.Bottom), DT_SINGLELINE | DT_VCENTER);
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState, int, int) {
  // A disabled control does not become pressed, so the release that follows finds FPressed false
  // and does nothing.
  if (Button != mbLeft || !GetEnabled()) return;
  FPressed = true;
  Invalidate();
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !FPressed) return;
  FPressed = false;
  Invalidate();
  if (X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight()) Click();
}

void TButtonControl::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    // Space is used up even when the control is disabled.
    Key = 0;
    if (GetEnabled()) Click();
  }
}

UINT TCheckBox::FrameKind() const { return DFCS_BUTTONCHECK; }

void TCheckBox::Click() {
  // Tested before the toggle, so that giving the control the focus with clicks switched off leaves
  // the check unchanged.
  if (GetClicksDisabled()) return;
  SetChecked(!GetChecked());
  TButtonControl::Click();
}

UINT TRadioButton::FrameKind() const { return DFCS_BUTTONRADIO; }

void TRadioButton::SetChecked(bool v) {
  // This button is checked first, then each other radio button of the same parent gets
  // SetChecked(false). That call returns at the next line because v is false, so the calls do not
  // go round in circles. Two independent groups in one form therefore need separate parents, such
  // as group boxes. The neighbours' OnClick is not raised.
  TButtonControl::SetChecked(v);
  if (!v || !GetParent()) return;
  for (int i = 0; i < GetParent()->ControlCount(); ++i)
    if (auto* other = dynamic_cast<TRadioButton*>(GetParent()->GetControl(i)); other && other != this)
      other->SetChecked(false);
}

void TRadioButton::Click() {
  if (GetClicksDisabled()) return;
  // Clicking a button that is already checked keeps it checked and still raises OnClick.
  SetChecked(true);
  TButtonControl::Click();
}

// ---- TCustomEdit --------------------------------------------------------------------------------

const TClassInfo& TCustomEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TCustomEdit>(u"TCustomEdit", &TWinControl::StaticClassInfo())
          .String(u"Text", &TCustomEdit::GetText, &TCustomEdit::SetText)
          .Build();
  return info;
}

TAVRELO_CLASS_INFO(TEdit, TCustomEdit)

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 121, 21);
  SetBorderStyle(bsSingle);
}

void TCustomEdit::PaintWindow(HDC DC) {
  const TRect c = GetClientRect();
  // DT_NOPREFIX shows "&" as typed instead of underlining the next character.
  DrawControlText(DC, Font(), GetText(), TRect(1, 1, c.Right - 1, c.Bottom - 1),
                  DT_EDITCONTROL | DT_SINGLELINE | DT_NOPREFIX);
  if (!Focused() || FReadOnly) return;
  // The caret: a line after the text before it.
  const int saved = SaveDC(DC);
  if (!saved) return;
  // The text before the caret must be measured in the font it was drawn with, or the caret would
  // stand in the wrong place.
  SelectObject(DC, Font().GetHandle());
  SIZE size{};
  const int caret = std::min<int>(FSelStart, static_cast<int>(GetText().size()));
  GetTextExtentPoint32W(DC, GetText().c_str(), caret, &size);
  // The text starts at 1, so a 30-pixel prefix puts the one-pixel caret at 31 to 32. The lower
  // bound of 3 keeps it at least one pixel high in a very low control.
  RECT bar(1 + size.cx, 2, 2 + size.cx, std::max(3, c.Bottom - 2));
  FillRect(DC, &bar, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOWTEXT + 1)));
  RestoreDC(DC, saved);
}

// The length itself is a valid position, after the last character. Because of the clamp, the arrow
// keys can pass -1 or length + 1 without a check.
void TCustomEdit::SetSelStart(int v) { SetLookField(FSelStart, std::clamp(v, 0, static_cast<int>(GetText().size()))); }

void TCustomEdit::Edit(const UnicodeString& NewText, int NewCaret) {
  // The text goes first because the caret is clamped to the current text. Typing at the end of
  // "ab" needs caret 3, which would be cut to 2 if it were set before the new text.
  SetText(NewText);
  SetSelStart(NewCaret);
}

void TCustomEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  const int n = static_cast<int>(GetText().size());
  const int at = std::min(FSelStart, n);
  switch (Key) {
    case VK_LEFT: SetSelStart(at - 1); break;
    case VK_RIGHT: SetSelStart(at + 1); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(n); break;
    case VK_DELETE:
      // With the caret at the end, or in a read-only edit, Delete changes nothing but is still
      // used up below.
      if (!FReadOnly && at < n) {
        UnicodeString t = GetText();
        t.erase(static_cast<std::size_t>(at), 1);
        Edit(t, at);
      }
      break;
    // Other keys leave with Key unchanged, so the caller can still act on them.
    default: return;
  }
  Key = 0;
}

void TCustomEdit::KeyPress(WideChar& Key) {
  TWinControl::KeyPress(Key);
  if (!Key || FReadOnly) return;
  const int at = std::min(FSelStart, static_cast<int>(GetText().size()));
  UnicodeString t = GetText();
  // In "abc" with the caret at 1, Backspace gives "bc" with the caret at 0, and typing x gives
  // "axbc" with the caret at 2. Other control characters, such as Enter and Tab, are below 0x20
  // and insert nothing.
  if (Key == u'\b') {
    if (at > 0) {
      t.erase(static_cast<std::size_t>(at - 1), 1);
      Edit(t, at - 1);
    }
  } else if (Key >= 0x20 && Key != 0x7F) {
    t.insert(static_cast<std::size_t>(at), 1, Key);
    Edit(t, at + 1);
  }
}

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      // A shorter text may end before the caret, so the caret is pulled back before OnChange runs:
      // from 10 to 4 when four characters remain.
      FSelStart = std::min(FSelStart, static_cast<int>(GetText().size()));
      TWinControl::Dispatch(Message);
      if (OnChange) OnChange(this);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The caret is painted only while focused, so gaining or losing the focus needs a repaint.
      Invalidate();
      TWinControl::Dispatch(Message);
      break;
    // Claims the arrows and typed characters, which dialog navigation would otherwise take. Tab
    // and Enter are not claimed.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; break;
    default: TWinControl::Dispatch(Message);
  }
}

// ---- TCustomLabel -------------------------------------------------------------------------------

const TClassInfo& TCustomLabel::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TCustomLabel>(u"TCustomLabel", &TGraphicControl::StaticClassInfo())
          .String(u"Caption", &TCustomLabel::GetCaption, &TCustomLabel::SetCaption)
          .Boolean(u"Transparent", &TCustomLabel::GetTransparent, &TCustomLabel::SetTransparent, false)
          .Build();
  return info;
}

TAVRELO_CLASS_INFO(TLabel, TCustomLabel)

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = {csReplicatable, csSetCaption, csOpaque};
  SetBounds(0, 0, 65, 17);
  SetColor(clBtnFace);
}

void TCustomLabel::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  // csOpaque says the control covers its whole area, so it must go when the background is not
  // painted. The constructor's style matches the initial FTransparent of false.
  if (v) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment v) { SetLookField(FAlignment, v); }

void TCustomLabel::Paint() {
  // A colour of clNone also leaves the background out, even when the label is not transparent.
  PaintControlFace(*GetCanvas(), GetClientRect(), !FTransparent && GetColor() != clNone, GetColor(), Font(),
                   GetCaption(), FAlignment, DT_EXPANDTABS);
}

// ---- TCustomListBox -----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TCustomListBox, TWinControl)

TAVRELO_CLASS_INFO(TListBox, TCustomListBox)

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 121, 97);
  SetBorderStyle(bsSingle);
  SetTabStop(true);
  // A list that loses the selected line selects nothing.
  FItems->OnChange = [this](TObject*) {
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp requires bounds
    // in order.
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, FItems->Count() - 1));
    Invalidate();
  };
}

// The callback captures this, so it is removed before the items are destroyed and can no longer
// reach a list that is going away.
TCustomListBox::~TCustomListBox() { FItems->OnChange = nullptr; }

void TCustomListBox::SetItemIndex(int v) {
  // This method does not raise OnClick. Only Select does, so code can move the selection without
  // triggering the user's handler.
  if (v < 0 || v >= FItems->Count()) v = -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  ScrollIntoView();
  Invalidate();
}

// At least 1, because ScrollIntoView and ItemAtPos divide by it.
void TCustomListBox::SetItemHeight(int v) { SetLookField(FItemHeight, std::max(1, v)); }

void TCustomListBox::ScrollIntoView() {
  if (FItemIndex < 0) return;
  const int rows = std::max(1, GetClientRect().Height() / FItemHeight);
  if (FItemIndex < FTopIndex)
    FTopIndex = FItemIndex;
  else if (FItemIndex >= FTopIndex + rows)
    FTopIndex = FItemIndex - rows + 1;
}

int TCustomListBox::ItemAtPos(TPoint Pos) const {
  if (Pos.X < 0 || Pos.Y < 0 || Pos.X >= GetClientRect().Width()) return -1;
  const int i = FTopIndex + Pos.Y / FItemHeight;
  return i < FItems->Count() ? i : -1;
}

void TCustomListBox::PaintWindow(HDC DC) {
  const TRect c = GetClientRect();
  // Runs while a row's top is inside the client area, so a last row that fits only in part is
  // drawn too.
  for (int i = FTopIndex, y = 0; i < FItems->Count() && y < c.Height(); ++i, y += FItemHeight) {
    RECT r(0, y, c.Width(), y + FItemHeight);
    // A fresh copy for each row keeps the highlight colour from carrying over to the next one.
    TFont font;
    font.Assign(Font());
    if (i == FItemIndex) {
      FillRect(DC, &r, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_HIGHLIGHT + 1)));
      font.SetColor(clHighlightText);
    }
    r.Left += 2;
    DrawControlText(DC, font, FItems->Get(i), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void TCustomListBox::Select() {
  if (OnClick) OnClick(this);
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  // The list takes the focus even when the click lands below the last line.
  if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
  const int i = ItemAtPos(TPoint(X, Y));
  if (i < 0) return;
  SetItemIndex(i);
  // Runs even if the line was already selected, so a repeated click raises OnClick again. A key
  // that does not move the selection does not.
  Select();
}

void TCustomListBox::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TCustomListBox::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  const int n = FItems->Count();
  if (!n) return;
  int to;
  switch (Key) {
    case VK_UP: to = std::max(0, FItemIndex - 1); break;
    case VK_DOWN: to = std::min(n - 1, FItemIndex + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
  }
  Key = 0;
  if (to == FItemIndex) return;
  SetItemIndex(to);
  Select();
}

// ---- TComboBox ----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TComboBox, TWinControl)

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FEdit(new TEdit(nullptr)), FList(new TListBox(nullptr)) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  FEdit->SetParent(this);
  FList->SetParent(this);
  FList->SetTabStop(false);
  FEdit->SetTabStop(true);
  FEdit->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
    // The combo's own handler gets Key by reference and runs first, so it can set it to 0 to keep
    // the list from moving.
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    // Up and Down in the field move through the list.
    if (Key == VK_UP || Key == VK_DOWN) {
      const int n = Items().Count();
      if (n) SetItemIndex(std::clamp(GetItemIndex() + (Key == VK_UP ? -1 : 1), 0, n - 1));
      Key = 0;
    }
  };
  FEdit->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
  FList->OnClick = [this](TObject*) {
    // The list raises OnClick only for the user's choices, so SetItemIndex copies the line into
    // the field itself. Changing the field's text here also raises the combo's OnChange.
    if (FList->GetItemIndex() >= 0) FEdit->SetText(Items().Get(FList->GetItemIndex()));
    FEdit->SetSelStart(static_cast<int>(FEdit->GetText().size()));
  };
  FList->OnDblClick = [this](TObject*) {
    if (OnDblClick) OnDblClick(this);
  };
  // Comes after both children have their parent, because it lays them out through Arrange.
  SetBounds(0, 0, 145, 105);
}

void TComboBox::SetItemIndex(int v) {
  FList->SetItemIndex(v);
  if (FList->GetItemIndex() >= 0) {
    FEdit->SetText(Items().Get(FList->GetItemIndex()));
    FEdit->SetSelStart(static_cast<int>(FEdit->GetText().size()));
  }
}

void TComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  Arrange();
}

void TComboBox::Arrange() {
  if (!FEdit || !FList) return;
  // At 145 by 105 the field takes 21 pixels and the list starts at 22 with a height of 83. A combo
  // of 21 pixels or less gives all its height to the field and none to the list.
  const int field = std::min(GetHeight(), 21);
  FEdit->SetBounds(0, 0, GetWidth(), field);
  FList->SetBounds(0, field + 1, GetWidth(), std::max(0, GetHeight() - field - 1));
}

void TComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_SETFOCUS && FEdit->CanFocus()) {
    // The base class handles the message before the focus moves on. If the field cannot take the
    // focus, the combo keeps it.
    TWinControl::Dispatch(Message);
    FEdit->SetFocus();
    return;
  }
  TWinControl::Dispatch(Message);
}
