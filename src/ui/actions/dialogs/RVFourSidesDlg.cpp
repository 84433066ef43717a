/*
 * Edits four lengths that can be tied together by an "equal" box, and builds the cell spacing
 * dialog on the same four fields. SetValues converts lengths from style sheet units into the
 * displayed ones, and GetValues converts them back with flags telling which fields hold a value.
 * An edit runs through seChange, first to SideChanged, where TfrmRVSpacing ties its fields in
 * pairs, then to Propagate, which copies the value when the box is checked. FUpdating is raised
 * while code writes to the fields, so that those writes do not start the same chain again.
 */
#include "ui/actions/dialogs/RVFourSidesDlg.h"

#include <cmath>

#include "engine/styles/RVStyle.h"
#include "ui/actions/RVAFuncs.h"

TAVRELO_CLASS_INFO(TfrmRVFourSides, TfrmRVBase)
TAVRELO_CLASS_INFO(TfrmRVSpacing, TfrmRVFourSides)

TfrmRVFourSides::TfrmRVFourSides(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors,
                                 bool CallFormCreate)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gb = new TDlgGroupBox(this);
  lblTop = new TDlgLabel(this);
  seTop = new TRVSpinEdit(this);
  lblBottom = new TDlgLabel(this);
  seBottom = new TRVSpinEdit(this);
  lblLeft = new TDlgLabel(this);
  seLeft = new TRVSpinEdit(this);
  lblRight = new TDlgLabel(this);
  seRight = new TRVSpinEdit(this);
  gb->Place(lblTop, 0, 0);
  gb->Place(seTop, 0, 1);
  gb->Place(lblBottom, 1, 0);
  gb->Place(seBottom, 1, 1);
  gb->Place(lblLeft, 0, 2);
  gb->Place(seLeft, 0, 3);
  gb->Place(lblRight, 1, 2);
  gb->Place(seRight, 1, 3);
  lblTop->SetFocusControl(seTop);
  lblBottom->SetFocusControl(seBottom);
  lblLeft->SetFocusControl(seLeft);
  lblRight->SetFocusControl(seRight);
  for (TRVSpinEdit* se : {seTop, seBottom, seLeft, seRight}) {
    se->SetMinValue(-50);
    se->SetMaxValue(100);
    se->SetIncrement(1);
    // se is captured by value, so each field's handler passes on its own field.
    se->OnChange = [this, se](TObject*) { seChange(se); };
  }
  cbEqual = new TDlgCheckBox(this);
  cbEqual->OnClick = [this](TObject*) { cbEqualClick(); };
  gb->Place(cbEqual, 2, 0, 1, 4);
  Place(gb, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  SetActiveControl(seTop);
  // A derived form passes false, adds its own controls and then calls FormCreate itself. From this
  // constructor virtual calls would not yet reach the derived class.
  if (CallFormCreate) FormCreate();
}

void TfrmRVFourSides::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_4s_DefTitle, P));
  gb->SetCaption(GetRVAMessagePadded(rvam_4s_DefTitle, P));
  lblTop->SetCaption(GetRVAMessage(rvam_4s_Top, P));
  lblLeft->SetCaption(GetRVAMessage(rvam_4s_Left, P));
  lblBottom->SetCaption(GetRVAMessage(rvam_4s_Bottom, P));
  lblRight->SetCaption(GetRVAMessage(rvam_4s_Right, P));
  cbEqual->SetCaption(GetRVAMessage(rvam_4s_EqualValues, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
}

void TfrmRVFourSides::DoShow() {
  TfrmRVBase::DoShow();
  // Before this, checking the equal box from SetValues does not average the fields.
  FShown = true;
}

void TfrmRVFourSides::SetValues(TRVStyleLength Left, TRVStyleLength Top, TRVStyleLength Right, TRVStyleLength Bottom,
                                bool UseLeft, bool UseTop, bool UseRight, bool UseBottom, TRVStyle* Sheet,
                                bool OnlyPositive, TRVUnits Units) {
  FUpdating = true;
  // The three arrays share the order left, top, right, bottom, so one index picks the length, its
  // flag and its field.
  const TRVStyleLength v[] = {Left, Top, Right, Bottom};
  const bool u[] = {UseLeft, UseTop, UseRight, UseBottom};
  TRVSpinEdit* se[] = {seLeft, seTop, seRight, seBottom};
  for (int i = 0; i < 4; ++i) {
    UpdateLengthSpinEdit2(se[i], Units, OnlyPositive);
    if (u[i])
      se[i]->SetValue(Sheet->GetAsRVUnits(v[i], Units));
    else
      se[i]->SetIndeterminate(true);
  }
  // Checked only if both the lengths and the flags agree: 5, 5, 5, 5 with one side unused leaves
  // the box clear.
  cbEqual->SetChecked(Left == Top && Top == Right && Right == Bottom && UseLeft == UseTop && UseTop == UseRight &&
                      UseRight == UseBottom);
  FUpdating = false;
}

void TfrmRVFourSides::SetValues2(TRVStyleLength Left, TRVStyleLength Top, TRVStyleLength Right, TRVStyleLength Bottom,
                                 bool UseLeft, bool UseTop, bool UseRight, bool UseBottom, TRVStyle* Sheet,
                                 long double MinValue, TRVUnits Units) {
  SetValues(Left, Top, Right, Bottom, UseLeft, UseTop, UseRight, UseBottom, Sheet, /*OnlyPositive=*/true, Units);
  // The minimum is applied after SetValues has set the fields up for the units.
  for (TRVSpinEdit* se : {seLeft, seTop, seRight, seBottom}) se->SetMinValue(MinValue);
}

// The lengths are written for undetermined fields too, so a caller must look at the Use flags
// before using them.
void TfrmRVFourSides::GetValues(TRVStyleLength& Left, TRVStyleLength& Top, TRVStyleLength& Right,
                                TRVStyleLength& Bottom, bool& UseLeft, bool& UseTop, bool& UseRight, bool& UseBottom,
                                TRVStyle* Sheet, TRVUnits Units) {
  UseLeft = !seLeft->GetIndeterminate();
  UseTop = !seTop->GetIndeterminate();
  UseRight = !seRight->GetIndeterminate();
  UseBottom = !seBottom->GetIndeterminate();
  Left = Sheet->RVUnitsToUnits(seLeft->GetValue(), Units);
  Top = Sheet->RVUnitsToUnits(seTop->GetValue(), Units);
  Right = Sheet->RVUnitsToUnits(seRight->GetValue(), Units);
  Bottom = Sheet->RVUnitsToUnits(seBottom->GetValue(), Units);
}

// Checking the box replaces the four values by their average; clearing it leaves them as they are.
void TfrmRVFourSides::cbEqualClick() {
  if (!FShown || !cbEqual->GetChecked()) return;
  const long double Sum = seLeft->GetValue() + seTop->GetValue() + seRight->GetValue() + seBottom->GetValue();
  long double Avg = Sum / 4;
  // Rounded to what the fields show, never to whole units first.
  const int Digits = seLeft->GetIntegerValue() ? 0 : seLeft->GetDigits();
  const long double Scale = std::pow(10.0L, Digits);
  // Scaling by a power of ten rounds to the displayed digits. Values 1, 1, 1, 2 average 1.25 and
  // stay 1.25 with two digits; 1, 2, 3, 4 average 2.5, which in whole-number fields becomes 2,
  // because nearbyint by default takes a half to the even neighbour.
  Avg = std::nearbyint(Avg * Scale) / Scale;
  FUpdating = true;
  for (TRVSpinEdit* se : {seLeft, seTop, seRight, seBottom}) se->SetValue(Avg);
  FUpdating = false;
}

// Copies the edited field to the other three, including the empty state.
void TfrmRVFourSides::Propagate(TRVSpinEdit* Changed) {
  if (!FShown || !cbEqual->GetChecked() || FUpdating) return;
  FUpdating = true;
  for (TRVSpinEdit* se : {seLeft, seTop, seRight, seBottom}) {
    if (se == Changed) continue;
    if (Changed->GetIndeterminate())
      se->SetIndeterminate(true);
    else
      se->SetValue(Changed->GetValue());
  }
  FUpdating = false;
}

void TfrmRVFourSides::seChange(TRVSpinEdit* se) {
  if (FUpdating) return;
  // SideChanged comes first, so with the equal box checked the edited value has the last word over
  // any pairing.
  SideChanged(se);
  Propagate(se);
}

// ---- cell spacing --------------------------------------------------------------------------------------------

TfrmRVSpacing::TfrmRVSpacing(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVFourSides(AOwner, AControlPanel, UseVCLThemeColors, /*CallFormCreate=*/false) {
  cbCellSpacing = new TDlgCheckBox(this);
  // Set before the handler is connected, so the initial check mark does not run it.
  cbCellSpacing->SetChecked(true);
  cbCellSpacing->OnClick = [this](TObject*) { cbCellSpacingClick(); };
  Label6 = new TDlgLabel(this);
  gb->Place(cbCellSpacing, 3, 0, 1, 2);
  gb->Place(Label6, 3, 2, 1, 2);
  HelpContext = 91900;
  FormCreate();
}

void TfrmRVSpacing::Localize() {
  // The base captions are set first and then replaced. In this form top and bottom hold the
  // horizontal and vertical cell spacing, and left and right the horizontal and vertical border
  // spacing.
  TfrmRVFourSides::Localize();
  TRVAControlPanel* P = GetControlPanel();
  lblTop->SetCaption(GetRVAMessage(rvam_cs_Horz1, P));
  lblBottom->SetCaption(GetRVAMessage(rvam_cs_Vert1, P));
  lblLeft->SetCaption(GetRVAMessage(rvam_cs_Horz2, P));
  lblRight->SetCaption(GetRVAMessage(rvam_cs_Vert2, P));
  cbCellSpacing->SetCaption(GetRVAMessage(rvam_cs_BetweenCells, P));
  Label6->SetCaption(GetRVAMessage(rvam_cs_FromTableToCell, P));
  SetFormCaption(GetRVAMessage(rvam_cs_Title, P));
  gb->SetCaption(GetRVAMessagePadded(rvam_cs_GB, P));
  // In this interface the horizontal border spacing just follows the cell spacing, so it cannot be
  // edited.
  if (P->UserInterface == rvauiRTF) seLeft->SetEnabled(false);
}

void TfrmRVSpacing::SetSpacing(TRVStyleLength BorderHSpacing, TRVStyleLength CellHSpacing,
                               TRVStyleLength BorderVSpacing, TRVStyleLength CellVSpacing, TRVStyle* Sheet,
                               TRVUnits Units) {
  const TRVAUserInterface ui = GetControlPanel()->UserInterface;
  if (ui == rvauiHTML) {
    // Raises the border spacing to the cell spacing: cell 5 with border 2 shows 5 for both, while
    // cell 2 with border 5 stays. A negative cell spacing is copied to the border as well.
    if (CellHSpacing > BorderHSpacing || CellHSpacing < 0) BorderHSpacing = CellHSpacing;
    if (CellVSpacing > BorderVSpacing || CellVSpacing < 0) BorderVSpacing = CellVSpacing;
  } else if (ui == rvauiRTF) {
    BorderHSpacing = CellHSpacing;
  }
  SetValues2(BorderHSpacing, CellHSpacing, BorderVSpacing, CellVSpacing, /*UseLeft=*/true, /*UseTop=*/true,
             /*UseRight=*/true, /*UseBottom=*/true, Sheet, 0, Units);
  // A negative cell spacing stands for the box being off; GetSpacing returns -1 in that state.
  if (CellHSpacing < 0 || CellVSpacing < 0) cbCellSpacing->SetChecked(false);
}

void TfrmRVSpacing::GetSpacing(TRVStyleLength& BorderHSpacing, TRVStyleLength& CellHSpacing,
                               TRVStyleLength& BorderVSpacing, TRVStyleLength& CellVSpacing, bool& UseBorderH,
                               bool& UseCellH, bool& UseBorderV, bool& UseCellV, TRVStyle* Sheet, TRVUnits Units) {
  GetValues(BorderHSpacing, CellHSpacing, BorderVSpacing, CellVSpacing, UseBorderH, UseCellH, UseBorderV, UseCellV,
            Sheet, Units);
  if (!cbCellSpacing->GetChecked()) {
    CellHSpacing = CellVSpacing = -1;
    // With the box off the answer is definite although the cell fields are empty, so the flags are
    // forced to true. The border values replaced below get the same treatment; the others stay as
    // read from the fields.
    UseCellH = UseCellV = true;
    const TRVAUserInterface ui = GetControlPanel()->UserInterface;
    if (ui == rvauiHTML) {
      BorderHSpacing = BorderVSpacing = -1;
      UseBorderH = UseBorderV = true;
    } else if (ui == rvauiRTF) {
      BorderHSpacing = 0;
      UseBorderH = true;
    }
  }
}

void TfrmRVSpacing::cbCellSpacingClick() {
  if (cbCellSpacing->GetChecked()) {
    FUpdating = true;
    for (TRVSpinEdit* se : {seLeft, seTop, seRight, seBottom})
      if (!se->GetIndeterminate()) se->SetValue(se->GetValue());
    FUpdating = false;
  } else {
    // The cell fields are about to be emptied while the border fields keep their values, so the
    // four can no longer count as equal.
    cbEqual->SetChecked(false);
    // Keeps the emptying away from SideChanged, which in the HTML interface would empty the border
    // fields too.
    FUpdating = true;
    seTop->SetIndeterminate(true);
    seBottom->SetIndeterminate(true);
    FUpdating = false;
  }
}

void TfrmRVSpacing::SideChanged(TRVSpinEdit* se) {
  const bool HTML = GetControlPanel()->UserInterface == rvauiHTML;
  const bool RTF = GetControlPanel()->UserInterface == rvauiRTF;
  FUpdating = true;
  // The border spacing is never smaller than the cell spacing.
  auto Pair = [&](TRVSpinEdit* Cell, TRVSpinEdit* Border, bool FromCell) {
    // The field being edited wins and its partner gives way. With cell 5 and border 3, an edit of
    // the cell raises the border to 5, and an edit of the border lowers the cell to 3. An empty
    // partner takes the value, but emptiness itself is passed on only in the HTML interface.
    if (FromCell) {
      if (HTML && Cell->GetIndeterminate())
        Border->SetIndeterminate(true);
      else if (!Cell->GetIndeterminate() && (Border->GetIndeterminate() || Border->GetValue() < Cell->GetValue()))
        Border->SetValue(Cell->GetValue());
    } else {
      if (HTML && Border->GetIndeterminate())
        Cell->SetIndeterminate(true);
      else if (!Border->GetIndeterminate() && (Cell->GetIndeterminate() || Border->GetValue() < Cell->GetValue()))
        Cell->SetValue(Border->GetValue());
    }
  };
  if (se == seTop) {
    // Here the border is a plain copy of the cell spacing, so it goes down as well as up.
    if (RTF) {
      if (seTop->GetIndeterminate())
        seLeft->SetIndeterminate(true);
      else
        seLeft->SetValue(seTop->GetValue());
    } else {
      Pair(seTop, seLeft, true);
    }
  } else if (se == seBottom && HTML) {
    Pair(seBottom, seRight, true);
  } else if (se == seLeft) {
    Pair(seTop, seLeft, false);
  } else if (se == seRight && HTML) {
    Pair(seBottom, seRight, false);
  }
  // Has to be lowered before returning, since seChange calls Propagate next and that does nothing
  // while the flag is up.
  FUpdating = false;
  // A cell spacing that has a value turns the box back on. A border edit counts as well, because
  // Pair may just have filled the cell field: with the top field empty, typing 4 on the left puts
  // 4 in both.
  if ((se == seTop || se == seLeft) && !seTop->GetIndeterminate()) cbCellSpacing->SetChecked(true);
  if ((se == seBottom || se == seRight) && !seBottom->GetIndeterminate()) cbCellSpacing->SetChecked(true);
}
