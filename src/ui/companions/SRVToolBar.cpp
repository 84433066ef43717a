/*
 * Lays out and paints a grid of tool buttons and turns mouse input into button states and events.
 * Painting places each button with ButtonRect, and the mouse handlers go the opposite way through
 * ButtonAt, so the two must agree on spacer, border, alignment and hint height. MouseIndexDown
 * marks the button under the pointer even when nothing is pressed, while isMouseDown tells a press
 * from hovering; the handlers update both and invalidate, and the next paint reads them. The
 * button collection may be the bar's own or a borrowed one, and its OnAppend hook refreshes the
 * bar.
 */
#include "ui/companions/SRVToolBar.h"

#include <algorithm>

TSRVToolBar::TSRVToolBar(TComponent* AOwner) : TSRVCustomToolBar(AOwner) {
  FButtonWidth = 26;
  FButtonHeight = 26;
  SetBounds(GetLeft(), GetTop(), 30, 30);
  TControlStyle cs = GetControlStyle();
  cs.Include(csOpaque);
  SetControlStyle(cs);
  FOwnButtons = std::make_unique<TSRVButtonCollection>(&NewCollectionItem<TSRVToolButton>, this);
  // FButtons is the collection in use and only points at the own one for now; SetButtons may aim
  // it elsewhere. It must be set before Hook, which does nothing on null.
  FButtons = FOwnButtons.get();
  Hook();
}

TSRVToolBar::~TSRVToolBar() {
  // The handler captures this, and a borrowed collection can outlive the bar, so the hook must go.
  // A borrowed collection therefore has to be still alive here.
  if (FButtons) FButtons->OnAppend = nullptr;
}

void TSRVToolBar::Hook() {
  if (FButtons) FButtons->OnAppend = [this](TObject*) { Refresh(); };
}

void TSRVToolBar::SetButtons(TSRVButtonCollection* Value) {
  // The editor hands the collection it publishes; the bar shows it (without owning it).
  if (!Value) return;
  // A borrowed collection that is being replaced would go on calling this bar, so it is unhooked.
  // The own collection keeps its hook, as it lives and dies with the bar.
  if (FButtons && FButtons != Value && FButtons != FOwnButtons.get()) FButtons->OnAppend = nullptr;
  FButtons = Value;
  Hook();
  Refresh();
}

void TSRVToolBar::SetVertical(bool Value) {
  FVertical = Value;
  // One column stacks the buttons; any value below 1 means a single row of all buttons.
  SetButtonCol(Value ? 1 : -1);
}

void TSRVToolBar::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value && Count() > 0) AdjustSize();
}

int TSRVToolBar::Columns() const { return FButtonCol >= 1 ? FButtonCol : Count(); }

// Rounds up so that a part-filled last row counts: 7 buttons in 3 columns give (7 + 2) / 3 = 3
// rows.
int TSRVToolBar::Rows() const { return FButtonCol < 1 ? 1 : (Count() + FButtonCol - 1) / FButtonCol; }

void TSRVToolBar::AdjustSize() {
  if (!FAutoSize) {
    Invalidate();
    return;
  }
  const int cw = FSpacer + FButtonWidth, ch = FSpacer + FButtonHeight;
  // Each cell is a spacer followed by a button, so one more spacer closes the far side. With
  // spacer 2, button width 26, border 1 and 3 columns the width is 3 * 28 + 2 + 2 = 88.
  SetBounds(GetLeft(), GetTop(), Columns() * cw + 2 * FBorderWidth + FSpacer,
            Rows() * ch + 2 * FBorderWidth + FSpacer + FHintHeight);
  Invalidate();
}

int TSRVToolBar::OriginX() const {
  const int cw = FSpacer + FButtonWidth, n = Columns();
  switch (FAlignButton) {
    case srvabLeft: return FIndent;
    case srvabRight: return GetWidth() - FIndent - n * cw;
    // ButtonRect adds the spacer and border again, so they are taken off before halving. The
    // result is negative when the buttons are wider than the bar.
    default: return (GetWidth() - (FSpacer + FBorderWidth) - n * cw - FIndent) / 2;
  }
}

int TSRVToolBar::ShiftY() const { return FAlignText == srvatTop ? FHintHeight : 0; }

int TSRVToolBar::OriginY() const {
  // With a hint line the grid is not centred vertically; ShiftY alone moves it down when the hint
  // is on top.
  if (FHintHeight != 0) return 0;
  return (GetHeight() - (FSpacer + FBorderWidth) - Rows() * (FSpacer + FButtonHeight)) / 2;
}

TRect TSRVToolBar::ButtonRect(int Index) const {
  const int cw = FSpacer + FButtonWidth, ch = FSpacer + FButtonHeight;
  // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1.
  const int col = FButtonCol >= 1 ? Index % FButtonCol : Index, row = FButtonCol >= 1 ? Index / FButtonCol : 0;
  const int x = FSpacer + FBorderWidth + OriginX() + col * cw,
            y = FSpacer + FBorderWidth + OriginY() + ShiftY() + row * ch;
  return TRect(x, y, x + FButtonWidth, y + FButtonHeight);
}

int TSRVToolBar::ButtonAt(int X, int Y) const {
  const int cw = FSpacer + FButtonWidth, ch = FSpacer + FButtonHeight;
  // A cell of no size holds no button (and leaves nothing to divide by).
  if (cw <= 0 || ch <= 0) return -1;
  // The spacer that ButtonRect adds is left out here, so the gap before a button counts as part of
  // its cell.
  const int x = X - FBorderWidth - OriginX(), y = Y - FBorderWidth - ShiftY() - OriginY();
  if (y < 0) return -1;
  const int col = x / cw;  // truncated towards zero: up to a cell left of the grid is column 0
  if (FButtonCol < 1) {
    if (y <= ch && col < Count() && x > -cw) return col;
    return -1;
  }
  if (y > Rows() * ch || col >= FButtonCol || x <= -cw) return -1;
  const int index = col + (y / ch) * FButtonCol;
  // Drops the empty cells of the last row, and also the bottom edge that the test above lets
  // through: with 5 buttons in 3 columns, y equal to 2 * ch gives an index of at least 6.
  return index < Count() ? index : -1;
}

UnicodeString TSRVToolBar::HintText() const {
  if (MouseIndexDown >= 0 && MouseIndexDown < Count()) return FButtons->GetButton(MouseIndexDown)->GetCaption();
  return FHintCancel;
}

void TSRVToolBar::Paint() {
  TBitmap buffer;
  buffer.SetPixelFormat(pf24bit);
  // Keeps the buffer at least one pixel each way when the bar has no width or height.
  buffer.SetSize(std::max(GetWidth(), 1), std::max(GetHeight(), 1));
  TCanvas* c = buffer.GetCanvas();
  const TRect client(0, 0, GetWidth(), GetHeight());
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(FColor);
  c->FillRect(client);
  c->Pen().SetColor(FPenFrame.GetColor());
  c->Pen().SetStyle(FPenFrame.GetStyle());
  c->Pen().SetWidth(std::max(FBorderWidth, 1));
  if (FBorderWidth > 0) {
    c->Brush().SetStyle(bsClear);
    c->Rectangle(client);
    c->Brush().SetStyle(bsSolid);
  }
  c->Pen().SetWidth(1);
  const int cw = FSpacer + FButtonWidth, ch = FSpacer + FButtonHeight;
  for (int i = 0; i < Count(); ++i) {
    TSRVToolButton* b = FButtons->GetButton(i);
    const TRect r = ButtonRect(i);
    // Disabled wins over down, and down over hovered. The image choice below keeps that order but
    // shows the move image only during a press.
    const TColor color = !b->GetEnabled()      ? FColorDisable
                         : b->GetDown()        ? FColorDown
                         : i == MouseIndexDown ? FColorSelect
                                               : FColor;
    c->Brush().SetColor(color);
    c->FillRect(r);
    if (FImageList) {
      const int image = !b->GetEnabled()                       ? b->GetImageIndexDisable()
                        : b->GetDown()                         ? b->GetImageIndexDown()
                        : (isMouseDown && i == MouseIndexDown) ? b->GetImageIndexMove()
                                                               : b->GetImageIndexNormal();
      // An index outside the list, such as -1, leaves the cell with just its colour.
      if (image >= 0 && image < FImageList->Count())
        FImageList->Draw(*c, r.Left + (cw - FImageList->GetWidth()) / 2, r.Top + (ch - FImageList->GetHeight()) / 2,
                         image, /*enabled=*/true);
    }
  }
  if (FHintHeight > 0) {
    c->SetFont(FHintFont);
    c->Brush().SetStyle(bsClear);
    const UnicodeString text = HintText();
    const int top = FAlignText == srvatTop ? FSpacer : FSpacer + Rows() * ch;
    c->TextOut((GetWidth() - c->TextWidth(text)) / 2,
               top + FBorderWidth + ((FBorderWidth + FHintHeight) - c->TextHeight(text)) / 2, text);
    c->Brush().SetStyle(bsSolid);
  }
  GetCanvas()->Draw(0, 0, &buffer);
}

void TSRVToolBar::MouseMove(TShiftState, int X, int Y) {
  if (isMouseDown && MouseIndexDown >= 0 && MouseIndexDown < Count())
    FButtons->GetButton(MouseIndexDown)->SetDown(/*Value=*/false);
  const int hit = ButtonAt(X, Y);
  if (hit >= 0) {
    TSRVToolButton* b = FButtons->GetButton(hit);
    // Compared before MouseIndexDown is updated, so the event comes once on entering a button and
    // not on every move within it.
    if (hit != MouseIndexDown && OnEnterButton) OnEnterButton(this, b);
    MouseIndexDown = hit;
    SetShowHint(true);
    SetHint(b->GetShowHint() ? b->GetHint() : UnicodeString());
  } else {
    // Leaving the grid raises the same event with the button just left, so the index is reset only
    // afterwards.
    if (MouseIndexDown >= 0 && MouseIndexDown < Count() && OnEnterButton)
      OnEnterButton(this, FButtons->GetButton(MouseIndexDown));
    SetHint(UnicodeString());
    MouseIndexDown = -1;
  }
  Invalidate();
}

void TSRVToolBar::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  const int hit = ButtonAt(X, Y);
  if (hit >= 0) {
    isMouseDown = true;
    MouseIndexDown = hit;
    TSRVToolButton* b = FButtons->GetButton(hit);
    // Only a grouped button that allows all up toggles; a second press on any other leaves it
    // down.
    b->SetDown(b->GetGroupIndex() > 0 && b->GetAllowAllUp() ? !b->GetDown() : true);
  }
  Invalidate();
}

void TSRVToolBar::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button == mbLeft) {
    const int hit = ButtonAt(X, Y);
    TSRVToolButton* b = hit >= 0 ? FButtons->GetButton(hit) : nullptr;
    // The handler gets null when the release misses every button, and it runs before an ungrouped
    // button is raised again.
    if (OnClickButton) OnClickButton(this, b);
    if (b && b->GetGroupIndex() == 0) b->SetDown(/*Value=*/false);
  }
  MouseIndexDown = -1;
  isMouseDown = false;
  Invalidate();
}

void TSRVToolBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSELEAVE:
      // Leaving during a press raises the button and drops the press, before OnLeave runs.
      if (isMouseDown && MouseIndexDown >= 0 && MouseIndexDown < Count())
        FButtons->GetButton(MouseIndexDown)->SetDown(/*Value=*/false);
      isMouseDown = false;
      MouseIndexDown = -1;
      Invalidate();
      if (OnLeave) OnLeave(this);
      TSRVCustomToolBar::Dispatch(Message);
      return;
    case CM_MOUSEENTER:
      if (OnEnter) OnEnter(this);
      TSRVCustomToolBar::Dispatch(Message);
      return;
    default: TSRVCustomToolBar::Dispatch(Message);
  }
}
