/*
 * Lets the user choose the size of a new table, either by typing numbers or by dragging over a
 * popup grid of squares. TfrmRVInsTable turns its layout choice into one signed width and back. In
 * the popup, the grid and the caption panel hold no logic of their own and pass pointer and key
 * events to TfrmRVTableSize, which tracks the selection, grows the grid and ends through
 * CloseWith. NoSelection says whether the pointer is in the cancel area, and FSelected shuts out
 * events once the popup is closing. The result reaches the owner through OnDestroy, called from
 * the destructor.
 */
#include "ui/actions/dialogs/RVInsTableDlg.h"

#include <chrono>

#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "ui/actions/RVAFuncs.h"

namespace {

TRVAMessageID UnitShortName(TRVUnits Units) {
  switch (Units) {
    case rvuInches: return rvam_unitN_Inches;
    case rvuCentimeters: return rvam_unitN_CM;
    case rvuMillimeters: return rvam_unitN_MM;
    case rvuPicas: return rvam_unitN_Picas;
    case rvuPixels: return rvam_unitN_Pixels;
    // Points serve for rvuPoints and for any unit without a case of its own.
    default: return rvam_unitN_Points;
  }
}

std::uint64_t TickCount() {
  using namespace std::chrono;
  // A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
  // so only differences between two results mean anything.
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// ---- the insert dialog ----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TfrmRVInsTable, TfrmRVBase)

TfrmRVInsTable::TfrmRVInsTable(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gbSize = new TDlgGroupBox(this);
  seColumns = NewLabelledSpinEdit(lblnCols, 1, 100, 2);
  seRows = NewLabelledSpinEdit(lblnRows, 1, 500, 2);
  gbSize->Place(lblnCols, 0, 0);
  gbSize->Place(seColumns, 0, 1);
  gbSize->Place(lblnRows, 1, 0);
  gbSize->Place(seRows, 1, 1);
  gbSize->SetColumnStretch(1, 1);
  gbLayout = new TDlgGroupBox(this);
  rbFitContents = new TDlgRadioButton(this);
  rbFitWindow = new TDlgRadioButton(this);
  rbFitManual = new TDlgRadioButton(this);
  seWidth = new TRVSpinEdit(this);
  UpdateSpinEditEx(seWidth, 1, 1000, 0);
  seWidth->SetValue(100);
  cmbWidthType = new TDlgComboBox(this);
  cmbWidthType->AddItem(u"%");
  cmbWidthType->AddItem(u"px");
  gbLayout->Place(rbFitContents, 0, 0, 1, 3);
  gbLayout->Place(rbFitWindow, 1, 0, 1, 3);
  gbLayout->Place(rbFitManual, 2, 0);
  gbLayout->Place(seWidth, 2, 1);
  gbLayout->Place(cmbWidthType, 2, 2);
  gbLayout->SetColumnStretch(1, 1);
  cbRemember = new TDlgCheckBox(this);
  Place(gbSize, 0, 0);
  Place(gbLayout, 1, 0);
  Place(cbRemember, 2, 0);
  // Checked before the click handlers are attached, so UpdateWidthControls cannot run while the
  // form is half built.
  rbFitContents->SetChecked(true);
  for (TDlgRadioButton* rb : {rbFitContents, rbFitWindow, rbFitManual})
    rb->OnClick = [this](TObject*) { UpdateWidthControls(); };
  cmbWidthType->OnChange = [this](TObject*) { WidthTypeChanged(); };
  AddOkCancelButtons(btnOk, btnCancel);
  SetActiveControl(seColumns);
  FormCreate();
  SetXBoxItemIndex(cmbWidthType, 0);
  // "Fit contents" is checked at this point, so this call disables the width field and its unit
  // box.
  UpdateWidthControls();
}

void TfrmRVInsTable::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_it_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel, rvam_btn_Insert);
  gbSize->SetCaption(GetRVAMessagePadded(rvam_it_TableSize, P));
  lblnCols->SetCaption(GetRVAMessage(rvam_it_nCols, P));
  lblnRows->SetCaption(GetRVAMessage(rvam_it_nRows, P));
  gbLayout->SetCaption(GetRVAMessagePadded(rvam_it_TableLayout, P));
  rbFitContents->SetCaption(GetRVAMessage(rvam_it_Autosize, P));
  rbFitWindow->SetCaption(GetRVAMessage(rvam_it_Fit, P));
  rbFitManual->SetCaption(GetRVAMessage(rvam_it_Manual, P));
  cbRemember->SetCaption(GetRVAMessage(rvam_it_Remember, P));
  const int Index = cmbWidthType->GetItemIndex();
  cmbWidthType->Clear();
  cmbWidthType->AddItem(GetRVAMessage(rvam_Percents, P));
  cmbWidthType->AddItem(GetRVAMessage(UnitShortName(P ? P->UnitsDisplay : rvuPixels), P));
  // The unit caption depends on the panel, so the list is rebuilt and the index put back; with
  // nothing selected yet, percent is taken.
  cmbWidthType->SetItemIndex(Index < 0 ? 0 : Index);
}

void TfrmRVInsTable::UpdateWidthControls() {
  const bool Manual = rbFitManual->GetChecked();
  const bool WasEnabled = seWidth->GetEnabled();
  seWidth->SetEnabled(Manual);
  cmbWidthType->SetEnabled(Manual);
  // Only the step from disabled to enabled loads a default width. Clicking the manual button again
  // while it is already active keeps what the user has typed.
  if (Manual && !WasEnabled) WidthTypeChanged();
}

void TfrmRVInsTable::WidthTypeChanged() {
  TRVAControlPanel* P = GetControlPanel();
  if (cmbWidthType->GetItemIndex() == 1) {
    UpdateLengthSpinEdit(seWidth, /*FineUnits=*/false, /*OnlyPositive=*/true);
    // OptimalBestWidth is held in program units and the field shows display units, hence the
    // conversion. Switching the unit type replaces the typed number with a default, because a
    // percentage and a length have no common scale here.
    seWidth->SetValue(TRVStyle::GetAsRVUnitsEx(OptimalBestWidth, P->UnitsProgram, P->UnitsDisplay));
  } else {
    UpdatePercentSpinEdit(seWidth, 1);
    seWidth->SetValue(100);
  }
}

// One number carries all three layouts: 0 fits the contents, a negative value is a percentage and
// a positive one a length in program units. A manual 50% gives -50. A manual 100% gives -100, the
// same as "fit window", so SetBestWidth shows it as that choice.
TRVHTMLLength TfrmRVInsTable::GetBestWidth() const {
  if (rbFitContents->GetChecked()) return 0;
  if (rbFitWindow->GetChecked()) return -100;
  TRVAControlPanel* P = GetControlPanel();
  if (cmbWidthType->GetItemIndex() == 1)
    return TRVStyle::RVUnitsToUnitsEx(seWidth->GetValue(), P->UnitsDisplay, P->UnitsProgram);
  const TRVHTMLLength v = -static_cast<TRVHTMLLength>(Round(seWidth->GetValue()));
  return v < -100 ? -1 : v;
}

void TfrmRVInsTable::SetBestWidth(TRVHTMLLength Value) {
  if (Value == 0) {
    rbFitContents->SetChecked(true);
  } else if (Value == -100) {
    rbFitWindow->SetChecked(true);
  } else {
    rbFitManual->SetChecked(true);
    // The controls are enabled by hand so that a later UpdateWidthControls finds them enabled and
    // does not overwrite the width with a default. The value itself is set last, after any change
    // of range or units.
    seWidth->SetEnabled(true);
    cmbWidthType->SetEnabled(true);
    TRVAControlPanel* P = GetControlPanel();
    if (Value < 0) {
      cmbWidthType->SetItemIndex(0);
      UpdatePercentSpinEdit(seWidth, 1);
      seWidth->SetValue(-Value);
    } else {
      cmbWidthType->SetItemIndex(1);
      UpdateLengthSpinEdit(seWidth, /*FineUnits=*/false, /*OnlyPositive=*/true);
      seWidth->SetValue(TRVStyle::GetAsRVUnitsEx(Value, P->UnitsProgram, P->UnitsDisplay));
    }
    return;
  }
  // Reached only for 0 and -100, where the width controls have to be disabled.
  UpdateWidthControls();
}

// ---- the size grid --------------------------------------------------------------------------------------

// The grid of squares: hears the pointer and the keys for its form.
class TRVTableSizeGrid : public TRVCustomGrid {
  TAVRELO_PERSISTENT(TRVTableSizeGrid, TRVCustomGrid)
 public:
  TRVTableSizeGrid(TfrmRVTableSize* Form) : TRVCustomGrid(Form), FOwnerForm(Form) {}
  void MouseMove(TShiftState, int X, int Y) override { FOwnerForm->GridMouseMove(X, Y); }
  void MouseDown(TMouseButton Button, TShiftState, int X, int Y) override {
    // A press inside holds the pointer until the release, as a drag does.
    if (Button == mbLeft) {
      SetMouseCapture(true);
      // Selects the square under the pointer at once, so a click without any movement still picks
      // the right size.
      FOwnerForm->GridMouseMove(X, Y);
    }
  }
  void MouseUp(TMouseButton Button, TShiftState, int X, int Y) override {
    if (Button != mbLeft) return;
    // The capture is given up first because GridMouseUp may close the form.
    SetMouseCapture(false);
    FOwnerForm->GridMouseUp(X, Y);
  }
  bool KeyDown(WORD& Key, TShiftState Shift) override {
    // The form takes Enter and Escape; other keys go on to the base grid.
    return FOwnerForm->GridKeyDown(Key) || TRVCustomGrid::KeyDown(Key, Shift);
  }

 protected:
  void DrawCell(TCanvas& Canvas, int c, int r, const TRect& Rect, bool) override {
    FOwnerForm->DrawGridCell(Canvas, c, r, Rect);
  }
  void DoSelectCell() override {
    TRVCustomGrid::DoSelectCell();
    // Selection changes by mouse and by keyboard meet here, so the caption is updated in one
    // place.
    FOwnerForm->GridSelectionChanged();
  }

 private:
  TfrmRVTableSize* FOwnerForm;
};

TAVRELO_CLASS_INFO(TRVTableSizeGrid, TRVCustomGrid)

// The caption panel under the grid: the size chosen, or the cancel caption.
class TRVTableSizePanel : public TDlgCustomControl {
  TAVRELO_PERSISTENT(TRVTableSizePanel, TDlgCustomControl)
 public:
  explicit TRVTableSizePanel(TfrmRVTableSize* Form) : TDlgCustomControl(Form, darClient), FOwnerForm(Form) {
    // Keeps the keyboard focus on the grid, which handles the keys.
    SetTabStop(false);
  }
  UnicodeString Caption = u"1 x 1";
  UnicodeString FontName;
  int FontSize = 8;
  void Paint(TCanvas& Canvas) override {
    const TRect R(0, 0, GetWidth(), GetHeight());
    Canvas.Brush().SetColor(clInfoBk);
    Canvas.FillRect(R);
    Canvas.Pen().SetColor(clBtnShadow);
    // With a clear brush the rectangle draws only the frame and leaves the fill above visible.
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    if (!FontName.empty()) Canvas.Font().SetName(FontName);
    Canvas.Font().SetSize(FontSize);
    Canvas.Font().SetColor(clInfoText);
    const TSize Size = Canvas.TextExtent(Caption);
    // Centres the caption: in a panel 150 wide, a text 40 wide starts at 55. A text wider than the
    // panel starts at a negative position and is cut at both ends.
    Canvas.TextOut((R.Width() - Size.cx) / 2, (R.Height() - Size.cy) / 2, Caption);
  }
  void MouseMove(TShiftState, int, int) override { FOwnerForm->PanelMouseMove(); }
  void MouseDown(TMouseButton, TShiftState, int, int) override { FOwnerForm->PanelClick(); }

 private:
  TfrmRVTableSize* FOwnerForm;
};

TAVRELO_CLASS_INFO(TRVTableSizePanel, TDlgCustomControl)

TAVRELO_CLASS_INFO(TfrmRVTableSize, TDlgForm)

TfrmRVTableSize::TfrmRVTableSize(TComponent* AOwner) : TDlgForm(AOwner) {
  SetPopupMode(true);
  SetCaption(UnicodeString());
  // The sizes are meant for 96 PPI, which is also the fallback when none is reported. At 144 PPI a
  // square of 30 becomes 45 and the panel height of 25 becomes 38, as MulDiv rounds.
  const int PPI = GetCurrentPPI() > 0 ? GetCurrentPPI() : 96;
  FCellSize = MulDiv(30, PPI, 96);
  FPanelHeight = MulDiv(25, PPI, 96);
  auto* g = new TRVTableSizeGrid(this);
  grid = g;
  grid->SetGridLineWidth(0);
  grid->SetDefaultColWidth(FCellSize);
  grid->SetDefaultRowHeight(FCellSize);
  grid->SetColCount(5);
  grid->SetRowCount(4);
  grid->SetRowsVisible(4);
  grid->GridLineColor = clScrollBar;
  grid->Color = clMenu;
  Panel1 = new TRVTableSizePanel(this);
  // The form is exactly as high as the grid and the panel: no room between them, or the grid's
  // last row would be cut.
  SetCellSpacing(0);
  Place(grid, 0, 0);
  Place(Panel1, 1, 0);
  UpdateClientSize();
  SetActiveControl(grid);
}

TfrmRVTableSize::~TfrmRVTableSize() {
  if (FDestroyed) return;
  FDestroyed = true;
  grid->SetMouseCapture(false);
  // The owner reads the choice here, while the controls still exist.
  if (auto Handler = std::move(OnDestroy)) RunDlgHandler([&] { Handler(this); });
}

void TfrmRVTableSize::Init(const UnicodeString& CancelCaption, const UnicodeString& FontName, int Charset, int Size) {
  FCancelCaption = CancelCaption;
  Panel1->FontName = FontName;
  Panel1->FontSize = Size;
  Panel1->SetFontCharset(Charset);
  Panel1->Invalidate();
}

UnicodeString TfrmRVTableSize::GetPanelCaption() const { return Panel1->Caption; }

void TfrmRVTableSize::UpdateClientSize() {
  const TSize G = grid->CellBoundsSize();
  grid->SetPreferredSize(G.cx, G.cy, /*FixedHeight=*/true);
  Panel1->SetPreferredSize(G.cx, FPanelHeight, /*FixedHeight=*/true);
  // Must follow every change in the number of rows or columns. With cells covering 150 x 120 and a
  // panel 25 high, the client area becomes 150 x 145.
  SetFixedClientSize(G.cx, G.cy + FPanelHeight);
}

void TfrmRVTableSize::ShowPopup(int X, int Y) {
  MoveTo(X, Y);
  Show();
}

void TfrmRVTableSize::PopupAt(const TRect& R) {
  // The layout has to be done first, or GetClientSize could return a size from before it.
  EnsureLayout();
  const TSize S = GetClientSize();
  int X = 0, Y = 0;
  GetPopupPosBelowRect(X, Y, R, S.cy, S.cx);
  ShowPopup(X, Y);
}

void TfrmRVTableSize::PopupAtControl(TControl* Control) {
  TRect R = Control->GetBoundsRect();
  // A child's bounds are relative to its parent, so both corners are converted through the
  // parent's window. Without a parent the bounds are used as they are.
  if (TWinControl* Parent = Control->GetParent()) {
    TPoint TL{R.Left, R.Top}, BR{R.Right, R.Bottom};
    ClientToScreen(Parent->GetHandle(), &TL);
    ClientToScreen(Parent->GetHandle(), &BR);
    R = TRect(TL.X, TL.Y, BR.X, BR.Y);
  }
  PopupAt(R);
}

void TfrmRVTableSize::PopupAtMouse() {
  EnsureLayout();
  const TSize S = GetClientSize();
  TPoint P{0, 0};
  GetCursorPos(&P);
  // Starts one pixel right of and below the pointer, before the fit to the work area may move it.
  int X = P.X + 1, Y = P.Y + 1;
  FitPopupToWorkArea(X, Y, S.cx, S.cy);
  ShowPopup(X, Y);
}

void TfrmRVTableSize::DoShow() {
  TDlgForm::DoShow();
  FPopupTime = TickCount();
  // Opened by a press on a button that is still held: the grid takes the pointer, so that the
  // press goes on as a drag inside the grid and its release picks the size.
  if (GetAsyncKeyState(VK_LBUTTON) < 0)
    grid->SetMouseCapture(true);
  else
    JustShown = false;
}

void TfrmRVTableSize::PopupDeactivated() {
  if (FSelected) return;
  CloseWith(/*ACancelled=*/true);
}

void TfrmRVTableSize::CloseWith(bool ACancelled) {
  if (FSelected) return;
  // Set before the capture is released and the form let go, since both can bring further events;
  // those then return at once. Cancelled also has to be set before Release, because the OnDestroy
  // handler reads the outcome.
  FSelected = true;
  Cancelled = ACancelled;
  grid->SetMouseCapture(false);
  Release();
}

void TfrmRVTableSize::GridSelectionChanged() {
  grid->Invalidate();
  // Keeps the cancel caption while the pointer is in the cancel area, even if the arrow keys move
  // the selection. GridMouseMove clears the flag when the pointer comes back.
  if (NoSelection) return;
  // Rows come first and the indexes count from 0: row 1, column 2 shows "2 x 3".
  Panel1->Caption = Format(u"%d x %d", {grid->GetRow() + 1, grid->GetCol() + 1});
  Panel1->Invalidate();
}

void TfrmRVTableSize::GridMouseMove(int X, int Y) {
  if (FSelected) return;
  // Negative positions arrive while the grid holds the capture and the pointer is left of or above
  // it. JustShown is left alone here, so a button press released without entering the grid leaves
  // the popup open.
  if (X < 0 || Y < 0) {
    if (!NoSelection) {
      NoSelection = true;
      Panel1->Caption = FCancelCaption;
      grid->Invalidate();
      Panel1->Invalidate();
    }
    return;
  }
  JustShown = false;
  const bool WasNoSelection = NoSelection;
  // Cleared before SelectCell, because GridSelectionChanged would otherwise return without
  // updating the caption.
  NoSelection = false;
  const TSize G = grid->CellBoundsSize();
  // The grid grows by a column or a row per move beyond its edge, as long as the popup stays
  // inside the work area of its screen.
  const TRect Screen = DlgFormScreenRect(this);
  const TRect Work = GetMonitorWorkArea(TPoint{Screen.Left, Screen.Top});
  bool Grown = false;
  // Grows by one column however far out the pointer is: with squares of 30, a grid 150 wide and X
  // at 200 becomes 180 wide, and the next move adds another. With a work area ending at 1920, the
  // last growth possible is from a right edge of 1890 or less.
  if (X > G.cx && Screen.Right + FCellSize <= Work.Right) {
    grid->SetColCount(grid->GetColCount() + 1);
    Grown = true;
  }
  if (Y > G.cy && Screen.Bottom + FCellSize <= Work.Bottom) {
    // The visible rows grow together with the row count, so the new row is shown and not scrolled
    // out of view.
    grid->SetRowsVisible(grid->GetRowsVisible() + 1);
    grid->SetRowCount(grid->GetRowCount() + 1);
    Grown = true;
  }
  if (Grown) UpdateClientSize();
  // The bounds are read again because the grid may just have grown. A pointer beyond the edge is
  // pulled back to the last pixel and so selects the last square; the clamps below keep the
  // indexes valid in any case.
  int c = grid->GetColAt(std::min(X, grid->CellBoundsSize().cx - 1));
  int r = grid->GetRowAt(std::min(Y, grid->CellBoundsSize().cy - 1));
  c = std::clamp(c, 0, grid->GetColCount() - 1);
  r = std::clamp(r, 0, grid->GetRowCount() - 1);
  // Coming back from the cancel area to the same square changes no selection, so the caption and
  // the highlight have to be refreshed directly.
  if (c != grid->GetCol() || r != grid->GetRow())
    grid->SelectCell(c, r);
  else if (WasNoSelection)
    GridSelectionChanged();
}

void TfrmRVTableSize::GridMouseUp(int /*X*/, int /*Y*/) {
  if (FSelected) return;
  if (JustShown) {
    // The release of the click that opened the popup.
    JustShown = false;
    return;
  }
  // Releasing in the cancel area closes the popup as cancelled.
  CloseWith(NoSelection);
}

bool TfrmRVTableSize::GridKeyDown(WORD& Key) {
  if (Key == VK_RETURN) {
    // Enter has no size to confirm while the cancel area is active, so it beeps and the popup
    // stays open. The key counts as handled either way.
    if (NoSelection)
      MessageBeep(0);
    else
      CloseWith(/*ACancelled=*/false);
    return true;
  }
  if (Key == VK_ESCAPE) {
    CloseWith(/*ACancelled=*/true);
    return true;
  }
  return false;
}

bool TfrmRVTableSize::FormKeyDown(WORD& Key, TShiftState Shift) {
  // Enter and Escape work here even when the grid does not have the focus.
  if (GridKeyDown(Key)) return true;
  return TDlgForm::FormKeyDown(Key, Shift);
}

// Moves reach the panel only when the grid holds no capture. During a drag the grid receives them
// instead, and moving down adds rows.
void TfrmRVTableSize::PanelMouseMove() {
  if (FSelected || NoSelection) return;
  NoSelection = true;
  grid->Invalidate();
  Panel1->Caption = FCancelCaption;
  Panel1->Invalidate();
}

void TfrmRVTableSize::PanelClick() { CloseWith(/*ACancelled=*/true); }

void TfrmRVTableSize::DrawGridCell(TCanvas& Canvas, int ACol, int ARow, const TRect& Rect) {
  TRect R = Rect;
  // The chosen block runs from the top left square to the current one, so column 2 and row 1
  // highlight 3 x 2 squares.
  const bool Chosen = !NoSelection && ACol <= grid->GetCol() && ARow <= grid->GetRow();
  Canvas.Pen().SetColor(clBtnShadow);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Chosen ? clHighlight : clWindow);
  // Squares on the left, right and top edges draw the outer line and give up one pixel for it. The
  // bottom row only gives up the pixel, as the panel with its own frame follows directly below.
  if (ACol == 0) {
    Canvas.MoveTo(R.Left, R.Top);
    Canvas.LineTo(R.Left, R.Bottom + 1);
    ++R.Left;
  }
  if (ACol == grid->GetColCount() - 1) {
    Canvas.MoveTo(R.Right - 1, R.Top);
    Canvas.LineTo(R.Right - 1, R.Bottom + 1);
    --R.Right;
  }
  if (ARow == 0) {
    Canvas.MoveTo(R.Left, R.Top);
    Canvas.LineTo(R.Right + 1, R.Top);
    ++R.Top;
  }
  if (ARow == grid->GetRowCount() - 1) --R.Bottom;
  // One pixel is taken off each side, which leaves two between neighbours: an inner square
  // spanning 30 to 60 is drawn from 31 to 59.
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  Canvas.Rectangle(R.Left, R.Top, R.Right, R.Bottom);
}
