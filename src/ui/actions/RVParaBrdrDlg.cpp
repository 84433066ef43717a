/*
 * Edits the border and background of paragraphs where some of the values may be undecided.
 * SetToForm loads the properties named in its set and leaves the other controls as they were;
 * GetFromForm goes the other way and names in V just what has been decided. In between, the
 * handlers keep line type, side buttons, offsets and padding consistent with each other and with
 * the interface mode. The private style rvs serves unit conversion and takes its units from the
 * sheet in SetToForm, so that call has to come before lengths are edited or read back. FUpdating
 * mutes handlers while code changes the controls.
 */
#include "ui/actions/RVParaBrdrDlg.h"

#include <cmath>

#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/OfficeRadio.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAWidthCombo.h"
#include "ui/actions/RVColorCombo.h"
#include "ui/actions/RVColorGrid.h"
#include "ui/actions/RVFourSidesDlg.h"

const TClassInfo& TfrmRVParaBrdr::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TfrmRVParaBrdr>(u"TfrmRVParaBrdr", &TfrmRVBase::StaticClassInfo()).Build();
  return info;
}

TfrmRVParaBrdr::TfrmRVParaBrdr(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors), rvs(std::make_unique<TRVStyle>(nullptr)) {
  TRVAControlPanel* Panel = GetRVAControlPanel(AControlPanel);
  PageControl1 = new TDlgPageControl(this);
  Place(PageControl1, 0, 0);
  ts1 = PageControl1->AddPage({});
  ts2 = PageControl1->AddPage({});

  gbSample = new TDlgGroupBox(this);
  // Row and column of each button, forming a cross: left, top, right, bottom. The same index order
  // 0 to 3 is used by FSideSet, FBO, FPadding, the captions and the shortcut keys, so it can't be
  // changed here alone.
  const int Pos[4][2] = {{1, 0}, {0, 1}, {1, 2}, {2, 1}};
  for (int i = 0; i < 4; ++i) {
    btnSide[i] = new TDlgButton(this);
    btnSide[i]->SetAllowDown(/*v=*/true);
    // A flat button means that its side is undecided. It loses the flat look once the side gets a
    // value, together with FSideSet becoming true.
    btnSide[i]->SetFlat(/*v=*/true);
    btnSide[i]->OnClick = [this, i](TObject*) { SideClick(i); };
    gbSample->Place(btnSide[i], Pos[i][0], Pos[i][1]);
  }
  ts1->Place(gbSample, 0, 0, 2, 1);

  gbSettings = new TDlgGroupBox(this);
  lblColor = new TDlgLabel(this);
  cmbColor = new TRVColorCombo(this);
  cmbColor->SetAutoColor(clWindowText);
  // Undecided until SetToForm or the user gives a colour; GetFromForm skips the colour while this
  // state lasts.
  cmbColor->SetIndeterminate(/*v=*/true);
  lblColor->SetFocusControl(cmbColor);
  lblWidth = new TDlgLabel(this);
  cmbWidth = new TDlgOwnerDrawComboBox(this);
  lblWidth->SetFocusControl(cmbWidth);
  // The sample lines are drawn in the chosen border colour, or in the window text colour while it
  // is undecided. This is why a colour change has to repaint the width box.
  cmbWidth->OnDrawItem = [this](TObject*, TCanvas& C, int Index, const TRect& R, bool Selected, bool) {
    const TColor c = cmbColor->GetIndeterminate() ? clWindowText : cmbColor->GetChosenColor();
    DrawBorderWidthItem(&C, R, Index, GetControlPanel(), Selected, c, c, /*HasNone=*/false);
  };
  lblIW = new TDlgLabel(this);
  seIW = new TRVSpinEdit(this);
  seIW->SetMinValue(1);
  seIW->SetMaxValue(10);
  seIW->SetValue(1);
  seIW->SetIndeterminate(/*v=*/true);
  lblIW->SetFocusControl(seIW);
  lblIWMU = new TDlgLabel(this);
  btnOffsets = new TDlgButton(this);
  gbSettings->Place(lblColor, 0, 0);
  gbSettings->Place(cmbColor, 0, 1, 1, 2);
  gbSettings->Place(lblWidth, 1, 0);
  gbSettings->Place(cmbWidth, 1, 1, 1, 2);
  gbSettings->Place(lblIW, 2, 0);
  gbSettings->Place(seIW, 2, 1);
  gbSettings->Place(lblIWMU, 2, 2);
  gbSettings->Place(btnOffsets, 3, 0, 1, 3);
  ts1->Place(gbSettings, 0, 1);
  rgBorderType = new TRVOfficeRadioGroup(this);
  rgBorderType->SetColumns(6);
  rgBorderType->Images = nullptr;
  const bool HTML = Panel->UserInterface == rvauiHTML;
  // The item index is used directly as the TRVBorderStyle value, so the items must follow that
  // enumeration from "none" upwards. HTML mode offers the first three: none, single and double.
  for (int i = 0; i < (HTML ? 3 : 6); ++i) rgBorderType->Items().Add();
  rgBorderType->Items().Changed();
  rgBorderType->SetPreferredSize(420, 60);
  ts1->Place(rgBorderType, 2, 0, 1, 2);

  gbFillColor = new TDlgGroupBox(this);
  rvcg = new TRVColorGrid(this);
  rvcg->SetIndeterminate(/*v=*/true);
  lblBackColor = new TDlgLabel(this);
  btnColor = new TDlgButton(this);
  btnPadding = new TDlgButton(this);
  lblOpacity = new TDlgLabel(this);
  seOpacity = new TRVSpinEdit(this);
  UpdateSpinEditEx(seOpacity, 0, 100, 1);
  seOpacity->SetIndeterminate(/*v=*/true);
  lblOpacity->SetFocusControl(seOpacity);
  lblPercent = new TDlgLabel(this, u"%");
  gbFillColor->Place(rvcg, 0, 0, 1, 3);
  gbFillColor->Place(lblBackColor, 1, 0, 1, 2);
  gbFillColor->Place(btnColor, 1, 2);
  gbFillColor->Place(lblOpacity, 2, 0);
  gbFillColor->Place(seOpacity, 2, 1);
  gbFillColor->Place(lblPercent, 2, 2);
  gbFillColor->Place(btnPadding, 3, 0, 1, 3);
  ts2->Place(gbFillColor, 0, 0);

  AddOkCancelButtons(btnOk, btnCancel);

  // HTML mode edits one set of distances through the padding button, and btnPaddingClick copies
  // them to the offsets. RTF mode does the reverse: the padding button is hidden and
  // btnOffsetsClick fills both.
  if (HTML) btnOffsets->SetVisible(/*v=*/false);
  if (Panel->UserInterface == rvauiRTF) {
    btnPadding->SetVisible(/*v=*/false);
    lblIW->SetVisible(/*v=*/false);
    lblIWMU->SetVisible(/*v=*/false);
    seIW->SetVisible(/*v=*/false);
  }
  UpdateLengthSpinEdit2(seIW, GetBorderWidthUnits(Panel), /*OnlyPositive=*/true);
  // Repeated after the units are set up, because a determinate value here would be written by
  // GetFromForm as if the user had chosen it.
  seIW->SetIndeterminate(/*v=*/true);

  // The handlers are attached after the controls have their initial values, so the setup above
  // can't run them.
  rgBorderType->OnClick = [this](TObject*) { rgBorderTypeClick(); };
  cmbWidth->OnChange = [this](TObject*) { cmbWidthClick(); };
  cmbColor->OnColorChange = [this](TObject*) {
    cmbWidth->Invalidate();
    // Choosing a colour implies a visible border, so "none" turns into a single line. An undecided
    // type (-1) stays undecided here, unlike in cmbWidthClick.
    if (!cmbColor->GetIndeterminate() && rgBorderType->GetItemIndex() == rvbNone) rgBorderType->SetItemIndex(rvbSingle);
  };
  btnOffsets->OnClick = [this](TObject*) { btnOffsetsClick(); };
  btnPadding->OnClick = [this](TObject*) { btnPaddingClick(); };
  rvcg->OnColorChange = [this](TObject*) {
    // Ignores changes before the form is shown and those made by SetBackColor itself, which would
    // otherwise call back into it.
    if (!FShown || FUpdating) return;
    BCIndeterminate = rvcg->GetIndeterminate();
    SetBackColor(rvcg->GetChosenColor());
  };
  btnColor->OnClick = [this](TObject*) {
    // Without a fill colour the colour dialog starts from 0x0000FFFF. Red is the low byte, as in
    // SetBackColor, so this is RGB(255,255,0), yellow.
    TColor c = FBackColor == clNone ? static_cast<TColor>(0x0000FFFF) : FBackColor;
    bool ok = false;
    if (TRVACustomColorDialogInterface* Ifc = GetControlPanel()->GetColorDialogInterface())
      ok = Ifc->Execute(c);
    else
      ok = ExecuteColorDialog(c, nullptr, UnicodeString());
    if (!ok) return;
    // Has to be cleared first: SetBackColor stores nothing while the colour is undecided.
    BCIndeterminate = false;
    SetBackColor(c);
  };
  SetActiveControl(cmbColor);
  FormCreate();
  lblBackColor->SetCaption({});
}

TfrmRVParaBrdr::~TfrmRVParaBrdr() = default;

void TfrmRVParaBrdr::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  auto M = [P](TRVAMessageID id) { return GetRVAMessage(id, P); };
  auto Padded = [P](TRVAMessageID id) { return GetRVAMessagePadded(id, P); };
  SetFormCaption(M(rvam_pbb_Title));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  PageControl1->SetPageCaption(ts1, Padded(rvam_pbb_BorderTab));
  PageControl1->SetPageCaption(ts2, Padded(rvam_pbb_BackgroundTab));
  gbSettings->SetCaption(Padded(rvam_pbb_Settings));
  lblColor->SetCaption(M(rvam_pbb_Color));
  lblWidth->SetCaption(M(rvam_pbb_Width));
  lblIW->SetCaption(M(rvam_pbb_InternalWidth));
  lblIWMU->SetCaption(GetRVAUnitsName(GetBorderWidthUnits(P), /*Short=*/true, P));
  btnOffsets->SetCaption(M(rvam_pbb_Offsets));
  rgBorderType->SetCaption(Padded(rvam_pbb_BorderType));
  const TRVAMessageID Types[] = {rvam_pbb_BTNone,   rvam_pbb_BTSingle,      rvam_pbb_BTDouble,
                                 rvam_pbb_BTTriple, rvam_pbb_BTThickInside, rvam_pbb_BTThickOutside};
  // Runs over the items that exist, so HTML mode uses the first three names of Types.
  for (int i = 0; i < rgBorderType->Items().Count(); ++i) rgBorderType->Items().Items(i).Caption = M(Types[i]);
  rgBorderType->Items().Changed();
  gbFillColor->SetCaption(Padded(rvam_pbb_FillColor));
  btnColor->SetCaption(M(rvam_pbb_MoreColors));
  btnPadding->SetCaption(M(rvam_pbb_Padding));
  rvcg->SetFirstCaption(M(rvam_cl_Transparent));
  gbSample->SetCaption(Padded(rvam_pbb_Sample));
  lblOpacity->SetCaption(M(rvam_pbb_Opacity));
  const TRVAMessageID Sides[] = {rvam_LeftSide, rvam_TopSide, rvam_RightSide, rvam_BottomSide};
  // These hints name the shortcuts handled in FormKeyDown; change both together.
  const char16_t* Keys[] = {u" (Ctrl+L)|", u" (Ctrl+T)|", u" (Ctrl+R)|", u" (Ctrl+B)|"};
  const char16_t* Marks[] = {u"\u2502 ", u"\u2500", u" \u2502", u"\u2500"};
  for (int i = 0; i < 4; ++i) {
    btnSide[i]->SetHint(M(Sides[i]) + Keys[i]);
    btnSide[i]->SetCaption(Marks[i]);
    btnSide[i]->SetAccessibleName(M(Sides[i]));
  }
  // Visibility also decides about the data: SetToForm and GetFromForm skip the opacity when its
  // field is hidden, so in these modes it is neither shown nor reported.
  const bool NoOpacity = P->UserInterface == rvauiRTF || P->UserInterface == rvauiText;
  seOpacity->SetVisible(!NoOpacity);
  lblOpacity->SetVisible(!NoOpacity);
  lblPercent->SetVisible(!NoOpacity);
}

void TfrmRVParaBrdr::DoShow() {
  TfrmRVBase::DoShow();
  // From here on OnColorChange of the colour grid is taken as a choice of the user.
  FShown = true;
}

// Ctrl with L, T, R or B toggles a side as a mouse click would. The shift state must be exactly
// Ctrl, so Ctrl+Shift+L goes on to the base class. A handled key is zeroed and reported as
// consumed.
bool TfrmRVParaBrdr::FormKeyDown(WORD& Key, TShiftState Shift) {
  if (Shift == TShiftState{ssCtrl}) {
    int Side = -1;
    switch (Key) {
      case 'L': Side = 0; break;
      case 'T': Side = 1; break;
      case 'R': Side = 2; break;
      case 'B': Side = 3; break;
      default: break;
    }
    if (Side >= 0) {
      btnSide[Side]->SetDown(!btnSide[Side]->GetDown());
      SideClick(Side);
      Key = 0;
      return true;
    }
  }
  return TfrmRVBase::FormKeyDown(Key, Shift);
}

// Called after the button has changed its state, by a click or from FormKeyDown. The side becomes
// decided even when it is now up, which means "no line here" and not "leave as it is".
void TfrmRVParaBrdr::SideClick(int Side) {
  FSideSet[Side] = true;
  btnSide[Side]->SetFlat(/*v=*/false);
  // A pressed side needs a line to show, so a type of none (0) or undecided (-1) becomes single.
  if (btnSide[Side]->GetDown() && rgBorderType->GetItemIndex() <= 0) rgBorderType->SetItemIndex(rvbSingle);
  // In RTF mode a side without a line keeps no distance either: offset and padding become zero,
  // and are marked so that GetFromForm writes the zeros.
  if (GetControlPanel()->UserInterface == rvauiRTF && !btnSide[Side]->GetDown()) {
    FBO[Side] = FPadding[Side] = 0;
    FUBO[Side] = FUPadding[Side] = true;
  }
}

// Picking a real line type turns on all four sides; sides are then released one by one. Picking
// "none" leaves the buttons alone, but in RTF mode zeroes all distances.
void TfrmRVParaBrdr::rgBorderTypeClick() {
  if (FUpdating) return;
  const int t = rgBorderType->GetItemIndex();
  if (t == rvbNone && GetControlPanel()->UserInterface == rvauiRTF) {
    for (int i = 0; i < 4; ++i) {
      FBO[i] = FPadding[i] = 0;
      FUBO[i] = FUPadding[i] = true;
    }
  } else if (t > rvbNone) {
    for (int i = 0; i < 4; ++i) {
      FSideSet[i] = true;
      btnSide[i]->SetFlat(/*v=*/false);
      btnSide[i]->SetDown(/*v=*/true);
    }
  }
  // The internal width is the gap between lines, so it applies from double upwards. Without a
  // choice the index is -1 and the field is disabled.
  seIW->SetEnabled(t >= rvbDouble);
}

void TfrmRVParaBrdr::cmbWidthClick() {
  if (FUpdating) return;
  const int w = cmbWidth->GetItemIndex();
  if (w >= 0 && rgBorderType->GetItemIndex() <= 0) rgBorderType->SetItemIndex(rvbSingle);
  const int t = rgBorderType->GetItemIndex();
  if (t > rvbNone && GetControlPanel()->UserInterface == rvauiRTF) {
    // The width list holds pixels or twips; the internal width shows pixels or points.
    TRVAControlPanel* P = GetControlPanel();
    // Derives the internal width from the line width, 1 without a chosen width. In point units a
    // list value of 30 twips gives 30 / 20 = 1.5 points, and the two thick types double that to 3.
    long double v = 1;
    if (w >= 0) {
      v = GetBorderWidthValue(w, /*HasNone=*/false, P);
      if (GetBorderWidthUnits(P) == rvuPoints) v /= 20;
    }
    if (t == rvbThickInside || t == rvbThickOutside) v *= 2;
    seIW->SetValue(v);
  }
}

// Keeps FBackColor, the grid and the label in step. Callers set BCIndeterminate beforehand: when
// it is true the stored colour stays as it was and both displays are blanked.
void TfrmRVParaBrdr::SetBackColor(TColor Value) {
  // System colours become plain RGB, so that the label below can split them into bytes. clNone is
  // kept, as it stands for a transparent background.
  if (Value != clNone) Value = static_cast<TColor>(ColorToRGB(Value));
  if (BCIndeterminate) {
    lblBackColor->SetCaption({});
    rvcg->SetIndeterminate(/*v=*/true);
    return;
  }
  FBackColor = Value;
  // Stops the OnColorChange handler from re-entering. The flag is simply cleared afterwards and
  // not restored, so a caller that needs it must set it again after this call, as SetToForm does.
  FUpdating = true;
  rvcg->SetChosenColor(Value);
  FUpdating = false;
  // The grid being undecided here means that the colour is not among its cells, not that there is
  // no colour. Only BCIndeterminate tells GetFromForm whether a colour was chosen.
  if (rvcg->GetIndeterminate())
    lblBackColor->SetCaption(u"RGB(" + IntToStr(Value & 0xFF) + u"," + IntToStr((Value >> 8) & 0xFF) + u"," +
                             IntToStr((Value >> 16) & 0xFF) + u")");
  else
    lblBackColor->SetCaption(rvcg->GetColorName());
}

// V names the properties that have a value to show. The set is tested for each property, and
// controls of missing ones keep their undecided state from the constructor, so the form is meant
// to be loaded once.
void TfrmRVParaBrdr::SetToForm(TRVStyle* Sheet, TRVBorder* Border, TRVBackgroundRect* Background,
                               const TRVParaInfoBorderProperties& V) {
  TRVAControlPanel* P = GetControlPanel();
  FUpdating = true;
  // The list must be filled before an index is selected in it, and rvs needs the sheet's units
  // before any length is converted below.
  FillBorderWidthCombo(cmbWidth, /*HasNone=*/false, P);
  rvs->Units = Sheet->Units;
  if (V.Contains(rvpibBorder_Width))
    cmbWidth->SetItemIndex(FindBorderWidthIndex(Border->Width, /*HasNone=*/false, rvs.get(), P, cmbWidth->Count()));
  if (V.Contains(rvpibBorder_Color)) cmbColor->SetChosenColor(Border->Color);
  FUpdating = false;
  if (V.Contains(rvpibBackground_Color)) {
    BCIndeterminate = false;
    SetBackColor(Background->Color);
  }
  // Opacity is stored in thousandths of a percent: 50000 is shown as 50.
  if (V.Contains(rvpibBackground_Opacity) && seOpacity->GetVisible())
    seOpacity->SetValue(Background->Opacity / 1000.0L);
  FUpdating = true;
  // A style beyond the list falls back to double. In HTML mode the list has three items, so triple
  // (3) is shown as double (2).
  if (V.Contains(rvpibBorder_Style))
    rgBorderType->SetItemIndex(Border->Style < rgBorderType->Items().Count() ? Border->Style : rvbDouble);
  FUpdating = false;
  if (V.Contains(rvpibBorder_InternalWidth))
    seIW->SetValue(rvs->GetAsRVUnits(Border->InternalWidth, GetBorderWidthUnits(P)));
  TRVRect* bo = Border->BorderOffsets();
  const TRVStyleLength bov[] = {bo->Left, bo->Top, bo->Right, bo->Bottom};
  TRVRect* pd = Background->BorderOffsets();
  const TRVStyleLength pdv[] = {pd->Left, pd->Top, pd->Right, pd->Bottom};
  const bool vis[] = {Border->VisibleBorders()->Left, Border->VisibleBorders()->Top, Border->VisibleBorders()->Right,
                      Border->VisibleBorders()->Bottom};
  for (int i = 0; i < 4; ++i) {
    // The distances are loaded even when they are not in V; FUBO and FUPadding tell whether they
    // count. The casts rely on each group of four enumerators being consecutive, in the order
    // left, top, right, bottom.
    FBO[i] = bov[i];
    FUBO[i] = V.Contains(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_BO_Left + i));
    FPadding[i] = pdv[i];
    FUPadding[i] = V.Contains(static_cast<TRVParaInfoBorderProperty>(rvpibBackground_BO_Left + i));
    if (V.Contains(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_Vis_Left + i))) {
      FSideSet[i] = true;
      btnSide[i]->SetFlat(/*v=*/false);
      btnSide[i]->SetDown(vis[i]);
    }
  }
  seIW->SetEnabled(rgBorderType->GetItemIndex() >= rvbDouble);
}

// V is rebuilt from scratch, and fields of Border and Background that it doesn't name are left
// untouched. The caller must therefore consult V before using any of them.
void TfrmRVParaBrdr::GetFromForm(TRVBorder* Border, TRVBackgroundRect* Background, TRVParaInfoBorderProperties& V) {
  TRVAControlPanel* P = GetControlPanel();
  V = {};
  if (const int w = cmbWidth->GetItemIndex(); w >= 0) {
    V.Include(rvpibBorder_Width);
    Border->Width = BorderWidthIndexToStyleUnits(w, /*HasNone=*/false, rvs.get(), P);
  }
  if (!cmbColor->GetIndeterminate()) {
    V.Include(rvpibBorder_Color);
    Border->Color = cmbColor->GetChosenColor();
  }
  if (!BCIndeterminate) {
    V.Include(rvpibBackground_Color);
    Background->Color = FBackColor;
  }
  if (seOpacity->GetVisible() && !seOpacity->GetIndeterminate()) {
    // Rounding to the nearest integer keeps a value that is slightly off in floating point from
    // losing a thousandth: 50 gives 50000.
    V.Include(rvpibBackground_Opacity);
    Background->Opacity = static_cast<TRVOpacity>(std::nearbyint(seOpacity->GetValue() * 1000));
  }
  if (const int t = rgBorderType->GetItemIndex(); t >= 0) {
    V.Include(rvpibBorder_Style);
    Border->Style = static_cast<TRVBorderStyle>(t);
  }
  if (seIW->GetVisible() && !seIW->GetIndeterminate()) {
    V.Include(rvpibBorder_InternalWidth);
    Border->InternalWidth = rvs->RVUnitsToUnits(seIW->GetValue(), GetBorderWidthUnits(P));
  }
  TRVRect* bo = Border->BorderOffsets();
  // Pointers in the common side order let one loop write the fields of all four sides.
  TRVStyleLength* bov[] = {&bo->Left, &bo->Top, &bo->Right, &bo->Bottom};
  TRVRect* pd = Background->BorderOffsets();
  TRVStyleLength* pdv[] = {&pd->Left, &pd->Top, &pd->Right, &pd->Bottom};
  bool* vis[] = {&Border->VisibleBorders()->Left, &Border->VisibleBorders()->Top, &Border->VisibleBorders()->Right,
                 &Border->VisibleBorders()->Bottom};
  for (int i = 0; i < 4; ++i) {
    if (FUBO[i]) {
      V.Include(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_BO_Left + i));
      *bov[i] = FBO[i];
    }
    if (FUPadding[i]) {
      V.Include(static_cast<TRVParaInfoBorderProperty>(rvpibBackground_BO_Left + i));
      *pdv[i] = FPadding[i];
    }
    if (FSideSet[i]) {
      V.Include(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_Vis_Left + i));
      *vis[i] = btnSide[i]->GetDown();
    }
  }
}

// Edits FBO and FUBO in place; they change only when the dialog is confirmed. Negative offsets can
// be entered only in the full interface, and only if OnlyPositiveOffsets is off.
void TfrmRVParaBrdr::btnOffsetsClick() {
  TRVAControlPanel* P = GetControlPanel();
  TfrmRVFourSides Dlg(nullptr, P, GetUseVCLThemeColors());
  const TRVUnits Units = GetSmallLengthUnits(P);
  Dlg.SetFormCaption(GetRVAMessage(rvam_pbb_OffsetsTitle, P));
  Dlg.gb->SetCaption(GetRVAMessageWithUnits(rvam_pbb_OffsetsGB, Units, P));
  Dlg.HelpContext = 90301;
  Dlg.SetValues(FBO[0], FBO[1], FBO[2], FBO[3], FUBO[0], FUBO[1], FUBO[2], FUBO[3], rvs.get(),
                OnlyPositiveOffsets || P->UserInterface != rvauiFull, Units);
  if (Dlg.ShowModal() != mrOk) return;
  Dlg.GetValues(FBO[0], FBO[1], FBO[2], FBO[3], FUBO[0], FUBO[1], FUBO[2], FUBO[3], rvs.get(), Units);
  if (P->UserInterface == rvauiRTF) {
    for (int i = 0; i < 4; ++i) {
      // RTF mode has one distance per side, so padding repeats the offset. A decided distance
      // above zero also turns its side on, since SideClick keeps no distance for a side that is
      // off.
      FPadding[i] = FBO[i];
      FUPadding[i] = FUBO[i];
      if (FUBO[i] && FBO[i] > 0) {
        FSideSet[i] = true;
        btnSide[i]->SetFlat(/*v=*/false);
        btnSide[i]->SetDown(/*v=*/true);
      }
    }
    if (rgBorderType->GetItemIndex() <= 0) rgBorderType->SetItemIndex(rvbSingle);
  }
}

// Works like btnOffsetsClick, but on the padding fields and with the dialog's default title.
void TfrmRVParaBrdr::btnPaddingClick() {
  TRVAControlPanel* P = GetControlPanel();
  TfrmRVFourSides Dlg(nullptr, P, GetUseVCLThemeColors());
  const TRVUnits Units = GetSmallLengthUnits(P);
  Dlg.gb->SetCaption(GetRVAMessageWithUnits(rvam_4s_DefTitle, Units, P));
  Dlg.SetValues(FPadding[0], FPadding[1], FPadding[2], FPadding[3], FUPadding[0], FUPadding[1], FUPadding[2],
                FUPadding[3], rvs.get(), OnlyPositiveOffsets || P->UserInterface != rvauiFull, Units);
  if (Dlg.ShowModal() != mrOk) return;
  Dlg.GetValues(FPadding[0], FPadding[1], FPadding[2], FPadding[3], FUPadding[0], FUPadding[1], FUPadding[2],
                FUPadding[3], rvs.get(), Units);
  // The offsets button is hidden in HTML mode, so the offsets follow the padding here, including
  // their undecided marks.
  if (P->UserInterface == rvauiHTML)
    for (int i = 0; i < 4; ++i) {
      FBO[i] = FPadding[i];
      FUBO[i] = FUPadding[i];
    }
}
