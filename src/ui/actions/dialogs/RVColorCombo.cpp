/*
 * Lets the user pick a colour from a popup and shows the result in a combo. The combo creates the
 * popup, hands it the current colour and opacity through Init, and gets the answer back when the
 * popup is destroyed. Inside the popup, one list of entries (the optional auto button first, then
 * the palette) is shared by mouse, keyboard and painting, with FIndex as the highlighted entry.
 * Choosing and cancelling both end in ClosePopup and differ only in FChosen, which the combo
 * checks before it takes over the colour and opacity and raises OnColorChange.
 */
#include "ui/actions/dialogs/RVColorCombo.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/RVFuncs.h"
#include "platform/base/FreeNotify.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/UserDraw.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/texts/RVALocalize.h"

namespace {
// Sizes at 96 ppi (the window system scales them): cell, picture, gap, margin.
constexpr int ColorCell = 18, ColorPicture = 14, ColorGap = 4;
// Rows times columns gives the 40 cells of the palette. Paint walks RVAColorCount entries over
// this grid, so the two must agree, or cells would be drawn where CellAt finds none.
constexpr int ColorRows = 5, ColorCols = 8;

// Red sits in the lowest byte and blue in the third, the COLORREF order: (255, 255, 0) gives
// 0x00FFFF. The three readers below rely on the same layout.
TColor RGBColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }
int RedOf(COLORREF c) { return c & 0xFF; }
int GreenOf(COLORREF c) { return (c >> 8) & 0xFF; }
int BlueOf(COLORREF c) { return (c >> 16) & 0xFF; }

// Draws a colour's swatch: a frame in the button-shadow colour around the colour.
void DrawColorSwatch(TCanvas& Canvas, int X, int Y, TColor Color) {
  // The frame is a full square in the shadow colour; the inner square, one pixel smaller on each
  // side, then covers all but its rim.
  Canvas.Brush().SetColor(clBtnShadow);
  Canvas.FillRect(TRect(X + 1, Y + 1, X + ColorPicture - 1, Y + ColorPicture - 1));
  Canvas.Brush().SetColor(Color);
  Canvas.FillRect(TRect(X + 2, Y + 2, X + ColorPicture - 2, Y + ColorPicture - 2));
}
}  // namespace

// Takes the mean of the strongest and weakest channel, scaled to 240. ColorToRGB comes first
// because system colours carry no channel values of their own. In the default rounding mode halves
// go to the even number, which keeps the ends in range: white gives 240.5 and becomes 240, black
// gives 0.5 and becomes 0.
int ColorLightness(TColor Color) {
  const COLORREF c = ColorToRGB(Color);
  const int mx = std::max({RedOf(c), GreenOf(c), BlueOf(c)}), mn = std::min({RedOf(c), GreenOf(c), BlueOf(c)});
  return static_cast<int>(std::nearbyint(((mx + mn) * 240.0 + 255.0) / 510.0));
}

// ---- the 40 colours of the popup ----------------------------------------------------------------------

// The popup's panel of colour buttons, drawn as flat buttons: the one down sunken, the one under
// the pointer raised; a click chooses its colour.
class TRVColorPalette : public TDlgCustomControl {
  TAVRELO_PERSISTENT(TRVColorPalette, TDlgCustomControl)
 public:
  TRVColorPalette(TfrmColor* Form) : TDlgCustomControl(Form, darTable), FPopup(Form) {
    SetPreferredSize(ColorCols * ColorCell, ColorRows * ColorCell, /*FixedHeight=*/true);
    SetMinimumWidth(ColorCols * ColorCell);
    SetTabStop(false);
  }
  // Maps a point to a palette cell, or -1 outside the grid: (40, 20) is column 2, row 1, so cell
  // 10. Negative coordinates are refused before dividing, since -5 / 18 truncates to 0 and would
  // count as the first column.
  int CellAt(int X, int Y) const {
    if (X < 0 || Y < 0) return -1;
    const int col = X / ColorCell, row = Y / ColorCell;
    if (col >= ColorCols || row >= ColorRows) return -1;
    return row * ColorCols + col;
  }
  void Paint(TCanvas& Canvas) override {
    Canvas.Brush().SetColor(clBtnFace);
    Canvas.FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    const TRVAColorNames& names = FPopup->GetControlPanel()->GetColorNames();
    // FIndex counts the auto button too, so the palette's own number is lower by FDefColorCount.
    // With the auto button highlighted this is -1 and no cell is drawn sunken.
    const int down = FPopup->FIndex - FPopup->FDefColorCount;
    for (int j = 0; j < RVAColorCount; ++j) {
      const int x = (j % ColorCols) * ColorCell, y = (j / ColorCols) * ColorCell;
      TRect r(x, y, x + ColorCell, y + ColorCell);
      HDC dc = Canvas.GetHandle();
      if (j == down)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      else if (j == FHot)
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      TColor c = names[static_cast<std::size_t>(j)].Color;
      // Only the painted colour is restyled; the entry that a click chooses keeps the unstyled
      // value.
      if (FPopup->GetUseVCLThemeColors()) c = GetStyledColor(c);
      DrawColorSwatch(Canvas, x + (ColorCell - ColorPicture) / 2, y + (ColorCell - ColorPicture) / 2, c);
    }
  }
  void MouseMove(TShiftState, int X, int Y) override {
    const int hot = CellAt(X, Y);
    // Repaints only when the pointer crosses into another cell, not on each movement.
    if (hot != FHot) {
      FHot = hot;
      Invalidate();
    }
  }
  void MouseEnterLeave(bool Inside) override {
    if (!Inside && FHot >= 0) {
      FHot = -1;
      Invalidate();
    }
  }
  void MouseUp(TMouseButton Button, TShiftState, int X, int Y) override {
    const int j = CellAt(X, Y);
    // Palette cells follow the auto button in the entry list, hence the offset: with that button
    // shown, cell 10 is entry 11.
    if (Button == mbLeft && j >= 0) FPopup->ClickEntry(FPopup->FDefColorCount + j);
  }
  UnicodeString HintAt(int X, int Y) override {
    const int j = CellAt(X, Y);
    return j >= 0 ? UnicodeString(FPopup->GetControlPanel()->GetColorNames()[static_cast<std::size_t>(j)].Name)
                  : UnicodeString();
  }

 private:
  TfrmColor* FPopup;
  int FHot = -1;
};

TAVRELO_CLASS_INFO(TRVColorPalette, TDlgCustomControl)

// ---- the popup ----------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TfrmColor, TfrmRVBase)

TfrmColor::TfrmColor(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  SetPopupMode(true);
  SetCaption(UnicodeString());
}

// The handler is moved into a local first, so it runs from there and not from the member of the
// object being destroyed.
TfrmColor::~TfrmColor() {
  // The caller reads the choice here, while the controls still exist.
  if (auto handler = std::move(OnPopupDestroy)) RunDlgHandler([&] { handler(this); });
}

// Builds the controls from top to bottom and fills FEntries in the same order. FColor keeps the
// given colour even when no entry matches, so Enter without any arrow key confirms that colour.
// When the auto colour also occurs in the palette, the palette cell is highlighted and not the
// auto button.
void TfrmColor::Init(TColor DefaultColor, TColor Color, int Opacity, bool UseOpacity, bool ShowAutoButton) {
  TRVAControlPanel* panel = GetControlPanel();
  FColor = Color;
  FChosen = false;
  FUseOpacity = UseOpacity;
  FEntries.clear();
  FDefColorCount = ShowAutoButton ? 1 : 0;
  FIndex = -1;
  int row = 0;
  if (ShowAutoButton) {
    UnicodeString caption =
        DefaultColor == clNone ? GetRVAMessage(rvam_cpcl_Transparent, panel) : GetRVAMessage(rvam_cpcl_Auto, panel);
    // The caption is read only here, so SetDefaultCaption has to be called before Init.
    if (!FDefaultCaption.empty()) caption = FDefaultCaption;
    btnAuto = new TDlgButton(this, caption);
    btnAuto->SetFlat(true);
    btnAuto->SetAllowDown(true);
    // Entry 0 is the auto button only because DefaultColor is pushed before the palette colours.
    btnAuto->OnClick = [this](TObject*) { ClickEntry(0); };
    Place(btnAuto, row++, 0);
    FEntries.push_back(DefaultColor);
  }
  for (const TRVAColorName& n : panel->GetColorNames()) FEntries.push_back(n.Color);
  FPalette = new TRVColorPalette(this);
  FPalette->SetAccessibleName(RemoveAccelChar(GetRVAMessage(rvam_cpcl_More, panel)));
  Place(FPalette, row++, 0);
  // The last match wins, as with buttons put down one after another.
  for (int i = 0; i < static_cast<int>(FEntries.size()); ++i)
    if (FEntries[static_cast<std::size_t>(i)] == FColor) FIndex = i;
  btnMore = new TDlgButton(this, GetRVAMessage(rvam_cpcl_More, panel));
  btnMore->SetFlat(true);
  btnMore->OnClick = [this](TObject*) { ClickMoreColors(); };
  Place(btnMore, row++, 0);
  if (UseOpacity) {
    auto* group = new TDlgGroupBox(this);
    lblOpacity = new TDlgLabel(this, GetRVAMessage(rvam_cl_Opacity, panel));
    seOpacity = new TRVSpinEdit(this);
    seOpacity->SetIntegerValue(false);
    seOpacity->SetDigits(1);
    seOpacity->SetMinValue(0);
    seOpacity->SetMaxValue(100);
    seOpacity->SetIncrement(1);
    seOpacity->SetAutoSelect(false);
    lblOpacity->SetFocusControl(seOpacity);
    lblPercent = new TDlgLabel(this, u"%");
    group->Place(lblOpacity, 0, 0);
    group->Place(seOpacity, 0, 1);
    group->Place(lblPercent, 0, 2);
    Place(group, row++, 0);
    // A negative opacity stands for mixed values and leaves the field undetermined. Otherwise
    // thousandths become percent: 50500 shows as 50.5.
    if (Opacity < 0)
      seOpacity->SetIndeterminate(true);
    else
      seOpacity->SetValue(Opacity / 1000.0L);
  }
  UpdateDownButton();
  FormCreate();
}

// N is the number of entries and D the number of special ones before the palette. Left and Right
// step through the whole list and wrap at its ends; Up and Down move by a palette row of 8 and
// carry over into the neighbouring column. Index -1 means nothing is highlighted yet; Left, Right
// and Down then go to entry 0, Up to the last one.
int TfrmColor::MoveIndex(int Index, WORD Key, int N, int D) {
  switch (Key) {
    case VK_RIGHT: return Index + 1 >= N ? 0 : Index + 1;
    case VK_LEFT:
      if (Index < 0) return 0;
      return Index - 1 < 0 ? N - 1 : Index - 1;
    case VK_DOWN: {
      // With N = 41 and D = 1, Down from 33 (bottom of the first column) gives 41, less 39 is 2,
      // the top of the second column. From 40, the last cell, it gives 48, which is N + 7, and
      // wraps to entry 0.
      int r = Index < D ? Index + 1 : Index + 8;
      if (r >= N + 7)
        r = 0;
      else if (r >= N)
        r -= N - D - 1;
      return r;
    }
    case VK_UP: {
      if (Index <= 0) return N - 1;
      if (Index <= D) return Index - 1;
      // The reverse of Down: with N = 41 and D = 1, entry 2 gives -6, plus 39 is 33, the bottom of
      // the previous column.
      int r = Index - 8;
      if (r < D) r += N - D - 1;
      return r;
    }
    default: return Index;
  }
}

bool TfrmColor::FormKeyDown(WORD& Key, TShiftState /*Shift*/) {
  switch (Key) {
    case VK_RETURN:
      // The typed opacity has to be taken over before the popup closes, because the combo reads
      // the field's value while the popup is destroyed.
      if (seOpacity && seOpacity->Focused()) seOpacity->CommitOnExit();
      Choose();
      return true;
    case VK_ESCAPE: ClosePopup(); return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      // The arrows belong to the opacity field while it has the focus.
      if (seOpacity && seOpacity->Focused()) return false;
      FIndex = MoveIndex(FIndex, Key, GetEntryCount(), FDefColorCount);
      UpdateDownButton();
      // The arrows change FColor but not FChosen, so Enter applies the colour reached and Escape
      // drops it.
      if (FIndex >= 0) FColor = FEntries[static_cast<std::size_t>(FIndex)];
      return true;
    default: return false;
  }
}

// The auto button stores its own down state, while the palette derives its sunken cell from FIndex
// when it paints, so a repaint is enough there.
void TfrmColor::UpdateDownButton() {
  if (btnAuto) btnAuto->SetDown(FIndex == 0 && FDefColorCount > 0);
  if (FPalette) FPalette->Invalidate();
}

void TfrmColor::ClickEntry(int Index) {
  if (Index < 0 || Index >= GetEntryCount()) return;
  FIndex = Index;
  FColor = FEntries[static_cast<std::size_t>(Index)];
  Choose();
}

// FChosen must be set before closing, since it is what tells the combo that this is a choice and
// not a cancel.
void TfrmColor::Choose() {
  FChosen = true;
  ClosePopup();
}

// Offers a full colour dialog: the control panel's own one if it has one, otherwise the standard
// one. Confirming it counts as the popup's choice.
void TfrmColor::ClickMoreColors() {
  TRVAControlPanel* panel = GetControlPanel();
  bool chosen = false;
  if (TRVACustomColorDialogInterface* dialog = panel->GetColorDialogInterface()) {
    if (seOpacity) {
      // An undetermined opacity enters the dialog as 100000, fully opaque. After a confirmation
      // the result goes back into the field, because that is where the combo picks it up.
      int opacity =
          seOpacity->GetIndeterminate() ? 100000 : static_cast<int>(std::nearbyint(seOpacity->GetValue() * 1000));
      chosen = dialog->Execute(FColor, opacity);
      if (chosen) seOpacity->SetValue(opacity / 1000.0L);
    } else
      chosen = dialog->Execute(FColor);
  } else {
    // "No colour" cannot be preselected in the standard dialog, so yellow stands in. It works on a
    // copy, which leaves FColor as it was on Cancel.
    TColor c = FColor == clNone ? RGBColor(255, 255, 0) : FColor;
    if (ExecuteColorDialog(c, nullptr, RemoveAccelChar(GetRVAMessage(rvam_cpcl_More, panel)))) {
      FColor = c;
      chosen = true;
    }
  }
  // Cancelled: the popup stays open.
  if (chosen) Choose();
}

// Choice, Escape, deactivation and the combo all come through here, and may do so more than once
// for one popup; FClosing lets only the first call release it.
void TfrmColor::ClosePopup() {
  if (FClosing) return;
  FClosing = true;
  Release();
}

// Losing the activation acts as a cancel, unless a choice was already made.
void TfrmColor::PopupDeactivated() { ClosePopup(); }

void TfrmColor::DoShow() {
  TfrmRVBase::DoShow();
  // The popup's sound ("MenuPopup") is the desktop's business; there is none to play here.
}

void TfrmColor::PopupAt(const TRect& R) {
  // The size is needed for the position, so the layout has to be done before it is read.
  EnsureLayout();
  const TSize s = GetClientSize();
  int x = 0, y = 0;
  GetPopupPosBelowRect(x, y, R, s.cy, s.cx);
  MoveTo(x, y);
  Show();
}

void TfrmColor::PopupAtControl(TDlgCustomControl* Control) { PopupAt(Control->ScreenBounds()); }

void TfrmColor::PopupAtMouse() {
  EnsureLayout();
  const TSize s = GetClientSize();
  TPoint p{0, 0};
  GetCursorPos(&p);
  int x = p.X, y = p.Y;
  FitPopupToWorkArea(x, y, s.cx, s.cy);
  MoveTo(x, y);
  Show();
}

// ---- the combo ----------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVColorCombo, TDlgCustomControl)

TRVColorCombo::TRVColorCombo(TDlgForm* Form)
    : TDlgCustomControl(Form, darComboBox),
      FAutoCaption(GetRVAMessage(rvam_cl_Auto)),
      FTransparentCaption(GetRVAMessage(rvam_cl_Transparent)) {
  SetPreferredSize(100, 22, /*FixedHeight=*/true);
}

TRVColorCombo::~TRVColorCombo() {
  // The popup outlives its combo only to close: it applies nothing to a combo that is gone.
  if (FPopup) {
    // The handler captures this combo, so it is cleared before the popup is told to close.
    FPopup->OnPopupDestroy = nullptr;
    FPopup->ClosePopup();
    FPopup = nullptr;
  }
  RemoveFreeNotifyHandlers(this);
}

void TRVColorCombo::SetAutoColor(TColor v) {
  FAutoColor = v;
  Invalidate();
}
// Does not raise OnColorChange; that is left to PopupDestroyed, so setting the colour from code
// never looks like a user's choice.
void TRVColorCombo::SetChosenColor(TColor v) {
  FChosenColor = v;
  FIndeterminate = false;
  Invalidate();
}
// The chosen colour is kept while undetermined; it is merely not painted, and DropDown still
// passes it to the popup.
void TRVColorCombo::SetIndeterminate(bool v) {
  FIndeterminate = v;
  Invalidate();
}
void TRVColorCombo::SetAutoCaption(const UnicodeString& v) {
  FAutoCaption = v;
  Invalidate();
}
void TRVColorCombo::SetTransparentCaption(const UnicodeString& v) {
  FTransparentCaption = v;
  Invalidate();
}
void TRVColorCombo::SetDefaultCaption(const UnicodeString& v) {
  FDefaultCaption = v;
  Invalidate();
}

UnicodeString TRVColorCombo::GetSwatchCaption() const {
  if (!FDefaultCaption.empty()) return FDefaultCaption;
  return FAutoColor == clNone ? FTransparentCaption : FAutoCaption;
}

void TRVColorCombo::SetControlPanel(TRVAControlPanel* Panel) {
  // The old panel's handler goes first; otherwise freeing that panel later would clear the pointer
  // to the new one.
  if (FControlPanel) RemoveFreeNotifyHandler(FControlPanel, this);
  FControlPanel = Panel;
  if (Panel) AddFreeNotifyHandler(Panel, this, [this](TComponent*) { FControlPanel = nullptr; });
}

// Picks a text colour readable on the swatch, given that the caption is drawn only when the chosen
// colour equals the auto colour. Pure red has lightness 120, not above 150, and gets clWindow; a
// grey of 192 has 181 and gets clWindowText. With clNone no swatch is filled, so the text lies on
// the background.
TColor TRVColorCombo::GetCaptionColor() const {
  if (FAutoColor == clWindowText || (FAutoColor != clNone && ColorLightness(FChosenColor) <= 150)) return clWindow;
  return clWindowText;
}

void TRVColorCombo::Paint(TCanvas& Canvas) {
  const int w = GetWidth(), h = GetHeight();
  const bool rtl = DlgControlRightToLeft(this);
  Canvas.Brush().SetColor(GetEnabled() ? clWindow : clBtnFace);
  Canvas.FillRect(TRect(0, 0, w, h));
  TRect frame(0, 0, w, h);
  // BF_ADJUST shrinks frame to the area inside the edge, and the button and swatch are laid out
  // from that.
  DrawEdge(Canvas.GetHandle(), &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // The drop-down button at the trailing edge.
  const int bw = std::min(16, frame.Right - frame.Left);
  TRect button = rtl ? TRect(frame.Left, frame.Top, frame.Left + bw, frame.Bottom)
                     : TRect(frame.Right - bw, frame.Top, frame.Right, frame.Bottom);
  const bool pushed = FPressed || FPopup;
  DrawFrameControl(Canvas.GetHandle(), &button, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (GetEnabled() ? 0 : DFCS_INACTIVE));
  {
    const int cx = (button.Left + button.Right) / 2 + (pushed ? 1 : 0);
    const int cy = (button.Top + button.Bottom) / 2 + (pushed ? 1 : 0);
    Canvas.Brush().SetColor(GetEnabled() ? clBtnText : clGrayText);
    Canvas.Pen().SetColor(GetEnabled() ? clBtnText : clGrayText);
    Canvas.Polygon({TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)});
  }
  TRect swatch = rtl ? TRect(button.Right, frame.Top, frame.Right, frame.Bottom)
                     : TRect(frame.Left, frame.Top, button.Left, frame.Bottom);
  swatch = TRect(swatch.Left + 2, swatch.Top + 2, swatch.Right - 2, swatch.Bottom - 2);
  // Without a fill the background stays visible, which is how both a mixed and a transparent value
  // appear.
  if (!FIndeterminate && FChosenColor != clNone) {
    Canvas.Brush().SetColor(FUseVCLThemeColors ? GetStyledColor(FChosenColor) : FChosenColor);
    Canvas.FillRect(swatch);
  }
  if (Focused()) {
    Canvas.Brush().SetColor(clWindow);
    Canvas.Font().SetColor(clBlack);
    Canvas.DrawFocusRect(TRect(swatch.Left - 1, swatch.Top - 1, swatch.Right + 1, swatch.Bottom + 1));
  }
  if (!FIndeterminate && FChosenColor == FAutoColor) {
    const UnicodeString caption = GetSwatchCaption();
    TRect r = swatch;
    SetBkMode(Canvas.GetHandle(), TRANSPARENT);
    Canvas.Font().SetColor(GetCaptionColor());
    DrawTextW(Canvas.GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (rtl ? DT_RTLREADING : 0));
  }
}

void TRVColorCombo::DropDown() {
  SetFocus();
  // FPopup stays set until the popup's destructor reports back, so a press that arrives before
  // then closes instead of opening a second popup.
  if (FPopup) {
    FPopup->ClosePopup();
    Invalidate();
    return;
  }
  TRVAControlPanel* panel = GetRVAControlPanel(FControlPanel);
  auto* popup = new TfrmColor(nullptr, panel, FUseVCLThemeColors);
  FPopup = popup;
  // Caption and handler are set before Init and showing: Init reads the caption while it builds
  // the auto button.
  popup->SetDefaultCaption(FDefaultCaption);
  popup->NoSound = true;
  popup->OnPopupDestroy = [this](TfrmColor* Sender) { PopupDestroyed(Sender); };
  popup->Init(FAutoColor, FChosenColor, FChosenOpacity, FUseOpacity, FShowAutoButton);
  if (GetForm() && GetForm()->GetRightToLeft()) popup->SetRightToLeft(true);
  popup->PopupAtControl(this);
  Invalidate();
}

// Runs inside the popup's destructor. FPopup is cleared first, so nothing called from here,
// OnColorChange included, reaches the dying popup through it.
void TRVColorCombo::PopupDestroyed(TfrmColor* Sender) {
  FPopup = nullptr;
  Invalidate();
  if (!Sender->GetChosen()) return;
  SetChosenColor(Sender->GetChosenColor());
  TRVSpinEdit* se = Sender->GetOpacityEdit();
  // An undetermined field leaves the old opacity in place; otherwise 62.5 percent is stored as
  // 62500. This precedes the event so that its handler sees colour and opacity together.
  if (FUseOpacity && se && !se->GetIndeterminate())
    FChosenOpacity = static_cast<int>(std::nearbyint(se->GetValue() * 1000));
  if (OnColorChange) RunDlgHandler([&] { OnColorChange(this); });
}

void TRVColorCombo::MouseDown(TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  FPressed = true;
  DropDown();
}

void TRVColorCombo::MouseUp(TMouseButton, TShiftState, int, int) {
  // The button may still look pushed after this, because Paint also tests for an open popup.
  FPressed = false;
  Invalidate();
}

bool TRVColorCombo::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_DOWN || Key == VK_F4) {
    (void)Shift;
    DropDown();
    return true;
  }
  return false;
}
