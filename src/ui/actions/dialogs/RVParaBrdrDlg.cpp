/*
 * Builds a two-page dialog that edits a paragraph's border and background beside a live sample,
 * where a property may be mixed, that is, not determined. Values enter through SetToForm, live
 * partly in the controls and partly in the FBO and FPadding arrays with their use flags, and leave
 * through GetFromForm, which reports what is determined. Handlers that change a value end in
 * UpdateSample, which does nothing until DoShow has set FShown. The private sheet rvs serves both
 * the sample and the unit conversions, so SetToForm gives it the caller's units before converting
 * anything. The panel's user interface mode decides which controls are visible and whether offsets
 * and paddings are tied together.
 */
#include "ui/actions/dialogs/RVParaBrdrDlg.h"

#include <algorithm>
#include <cmath>

#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/OfficeRadio.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAWidthCombo.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVColorGrid.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"

TAVRELO_CLASS_INFO(TfrmRVParaBrdr, TfrmRVBase)

namespace {

// The picture of a border-type tile: lines of text framed as that type frames a paragraph (no
// frame, one line, two, three, a thick line inside a thin one or outside it).
void DrawBorderTypeTile(TCanvas& Canvas, const TRect& R, int Type) {
  // frame is the area still free. It shrinks as rings and gaps are drawn, so a border is composed
  // from the outside inwards.
  TRect frame(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  // Two pixels are already gone on each side, so a tile narrower or lower than 14 pixels stays
  // blank.
  if (frame.Width() < 10 || frame.Height() < 10) return;
  Canvas.Brush().SetStyle(bsSolid);
  // Draws Width nested one-pixel frames and leaves frame inside the last one: ring(3) on a 40 by
  // 40 frame leaves 34 by 34.
  const auto ring = [&](int Width) {
    Canvas.Brush().SetColor(clWindowText);
    for (int k = 0; k < Width; ++k) {
      Canvas.FrameRect(frame);
      frame = TRect(frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1);
    }
  };
  const auto gap = [&] { frame = TRect(frame.Left + 2, frame.Top + 2, frame.Right - 2, frame.Bottom - 2); };
  switch (Type) {
    case rvbSingle: ring(1); break;
    case rvbDouble:
      ring(1);
      gap();
      ring(1);
      break;
    case rvbTriple:
      ring(1);
      gap();
      ring(1);
      gap();
      ring(1);
      break;
    // Outermost comes first: the thin line, the gap, then the three-pixel line next to the text.
    // The thick-outside case is the mirror of this.
    case rvbThickInside:
      ring(1);
      gap();
      ring(3);
      break;
    case rvbThickOutside:
      ring(3);
      gap();
      ring(1);
      break;
    // Index 0, no border, draws no ring and gets the text lines alone.
    default: break;
  }
  // The paragraph's lines inside.
  gap();
  Canvas.Pen().SetColor(clGrayText);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psSolid);
  // The rows stand three pixels apart and stay inside the frame: with Top 10 and Bottom 20 they
  // fall at 11, 14 and 17.
  for (int y = frame.Top + 1; y < frame.Bottom - 1; y += 3) {
    Canvas.MoveTo(frame.Left + 1, y);
    Canvas.LineTo(frame.Right - 1, y);
  }
}

}  // namespace

// Creates and places the controls first, then hides what the interface mode does not offer, and
// attaches the change handlers only after the starting values are set, so that they do not run
// during the building.
TfrmRVParaBrdr::TfrmRVParaBrdr(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors), rvs(std::make_unique<TRVStyle>(nullptr)) {
  TRVAControlPanel* Panel = GetRVAControlPanel(AControlPanel);
  PageControl1 = new TDlgPageControl(this);
  Place(PageControl1, 0, 0);
  ts1 = PageControl1->AddPage({});
  ts2 = PageControl1->AddPage({});

  gbSample = new TDlgGroupBox(this);
  // Row and column of the side buttons in a three by three grid, in the order left, top, right,
  // bottom; the sample view takes the middle cell. The same order indexes the side arrays of this
  // dialog.
  const int Pos[4][2] = {{1, 0}, {0, 1}, {1, 2}, {2, 1}};
  for (int i = 0; i < 4; ++i) {
    btnSide[i] = new TDlgButton(this);
    btnSide[i]->SetAllowDown(true);
    // Flat marks a side that is still mixed. Wherever the flat look is cleared, FSideSet is set
    // too, and the two must stay in step because GetFromForm looks only at FSideSet.
    btnSide[i]->SetFlat(true);
    btnSide[i]->OnClick = [this, i](TObject*) { SideClick(i); };
    gbSample->Place(btnSide[i], Pos[i][0], Pos[i][1]);
  }
  // The view gets no owner, so the destructor has to delete it.
  rv = new TViroZere(nullptr);
  rv->SetStyle(rvs.get());
  rv->SetVScrollVisible(/*Value=*/false);
  rv->SetHScrollVisible(/*Value=*/false);
  rvHost = new TDlgWinControlHost(this, rv);
  rvHost->SetPreferredSize(200, 150);
  gbSample->Place(rvHost, 1, 1);
  gbSample->SetRowStretch(1, 1);
  gbSample->SetColumnStretch(1, 1);
  // Beside the pages: the background page shows its colour on the sample too.
  Place(gbSample, 0, 1);
  SetColumnStretch(1, 1);

  gbSettings = new TDlgGroupBox(this);
  lblColor = new TDlgLabel(this);
  cmbColor = new TRVColorCombo(this);
  cmbColor->SetAutoColor(clWindowText);
  // The colour starts mixed; unless it is chosen or loaded, GetFromForm leaves it out of the set.
  cmbColor->SetIndeterminate(true);
  lblColor->SetFocusControl(cmbColor);
  lblWidth = new TDlgLabel(this);
  cmbWidth = new TDlgOwnerDrawComboBox(this);
  lblWidth->SetFocusControl(cmbWidth);
  // The entries are drawn in the chosen border colour, with the window text colour standing for a
  // mixed one. This is why the colour handler below has to invalidate the list.
  cmbWidth->OnDrawItem = [this](TObject*, TCanvas& C, int Index, const TRect& R, bool Selected, bool) {
    const TColor c = cmbColor->GetIndeterminate() ? clWindowText : cmbColor->GetChosenColor();
    DrawBorderWidthItem(&C, R, Index, GetControlPanel(), Selected, c, c, /*HasNone=*/false);
  };
  lblIW = new TDlgLabel(this);
  seIW = new TRVSpinEdit(this);
  seIW->SetMinValue(1);
  seIW->SetMaxValue(10);
  seIW->SetValue(1);
  seIW->SetIndeterminate(true);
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
  ts1->Place(gbSettings, 0, 0);
  rgBorderType = new TRVOfficeRadioGroup(this);
  // Two rows of three: six tiles in a row would make the page wider than the captions of some
  // languages let the dialog be on a small screen.
  rgBorderType->SetColumns(3);
  rgBorderType->Images = nullptr;
  // A tile's index is also the value of its border style: UpdateSample and GetFromForm cast the
  // one to the other, so tiles, pictures and captions must keep the order of TRVBorderStyle.
  rgBorderType->OnCustomDraw = [](TObject*, int Index, TCanvas& Canvas, const TRect& R, bool& DoDefault) {
    DoDefault = false;
    DrawBorderTypeTile(Canvas, R, Index);
  };
  const bool HTML = Panel->UserInterface == rvauiHTML;
  // The HTML interface offers the first three types, none, single and double; the others offer all
  // six.
  for (int i = 0; i < (HTML ? 3 : 6); ++i) rgBorderType->Items().Add();
  rgBorderType->Items().Changed();
  rgBorderType->SetPreferredSize(300, HTML ? 90 : 170);
  ts1->Place(rgBorderType, 1, 0);
  ts1->SetRowStretch(2, 1);

  gbFillColor = new TDlgGroupBox(this);
  Fill = std::make_unique<TRVFillColorBlock>(*this, gbFillColor, 0);
  btnPadding = new TDlgButton(this);
  Fill->AddOpacity(gbFillColor, 2);
  gbFillColor->Place(btnPadding, 3, 0, 1, 3);
  ts2->Place(gbFillColor, 0, 0);

  AddOkCancelButtons(btnOk, btnCancel);

  // The hidden button's values are supplied by the other one: in HTML mode btnPaddingClick copies
  // the paddings to the offsets, and in RTF mode btnOffsetsClick copies the offsets to the
  // paddings.
  if (HTML) btnOffsets->SetVisible(false);
  if (Panel->UserInterface == rvauiRTF) {
    btnPadding->SetVisible(false);
    lblIW->SetVisible(false);
    lblIWMU->SetVisible(false);
    // A hidden internal width is left out by GetFromForm, but its value still reaches the sample,
    // since UpdateSample does not ask whether the edit is visible.
    seIW->SetVisible(false);
  }
  UpdateLengthSpinEdit2(seIW, GetBorderWidthUnits(Panel), /*OnlyPositive=*/true);
  // Set again after the units and range were changed, so that the internal width starts mixed
  // whatever that call did to the value.
  seIW->SetIndeterminate(true);

  rgBorderType->OnClick = [this](TObject*) { rgBorderTypeClick(); };
  cmbWidth->OnChange = [this](TObject*) { cmbWidthClick(); };
  // Choosing a colour implies a border, so type none becomes single. A mixed type, index -1, is
  // not touched here.
  cmbColor->OnColorChange = [this](TObject*) {
    cmbWidth->Invalidate();
    if (!cmbColor->GetIndeterminate() && rgBorderType->GetItemIndex() == rvbNone) rgBorderType->SetItemIndex(rvbSingle);
    UpdateSample();
  };
  seIW->OnChange = Fill->seOpacity->OnChange = [this](TObject*) { UpdateSample(); };
  Fill->OnChange = [this] { UpdateSample(); };
  // The side buttons belong to the border page.
  PageControl1->OnChange = [this](TObject*) {
    const bool Border = PageControl1->GetActivePage() == ts1;
    for (TDlgButton* b : btnSide) b->SetVisible(Border);
  };
  btnOffsets->OnClick = [this](TObject*) { btnOffsetsClick(); };
  btnPadding->OnClick = [this](TObject*) { btnPaddingClick(); };
  SetActiveControl(cmbColor);
  FormCreate();
  Fill->lblColor->SetCaption({});
  MakeSample();
}

// rvs is a member and is destroyed only after this body has run, so deleting the view here gives
// the needed order. The table was handed to the view in MakeSample and is therefore only
// forgotten, not deleted.
TfrmRVParaBrdr::~TfrmRVParaBrdr() {
  // The view (and its table) goes before its style sheet.
  delete rv;
  rv = nullptr;
  table = nullptr;
}

// Runs once, at the end of the constructor. Later changes go through paragraph style 0 in
// UpdateSample, so the text and the table are not built again.
void TfrmRVParaBrdr::MakeSample() {
  TFontInfos* fonts = rvs->TextStyles();
  while (fonts->Count() < 1) fonts->Add();
  TFontInfo* f = fonts->Items(0);
  // Small Fonts is a bitmap face that does not scale well, so it is taken only below 144 pixels
  // per inch and when installed; otherwise the dialog's own font serves.
  f->FontName =
      GetCurrentPPI() < 144 && IsFontInstalled(u"Small Fonts") ? UnicodeString(u"Small Fonts") : GetFontName();
  f->Style = {};
  f->SetSize(7);
  f->Charset = GetRVALanguageCharset(GetControlPanel());
  TParaInfos* paras = rvs->ParaStyles();
  while (paras->Count() < 2) paras->Add();
  // The view follows the dialog's visual-style switches, as the dialog's own controls do.
  rv->SetUseVCLThemes(GetUseVCLThemeColors());
  rv->SetUseXPThemes(GetControlPanel()->UseXPThemes);
  const UnicodeString Text = GetRVAMessage(rvam_pbb_PreviewText, GetControlPanel());
  auto t = TRVTableItemInfo::CreateEx(1, 1, rv->GetRVData());
  // The plain pointer is kept for UpdateSample and must be taken before t.release() empties the
  // smart pointer.
  table = t.get();
  TRVTableCellData* Cell = table->GetCells(0, 0);
  Cell->SetVAlign(rvcMiddle);
  Cell->Clear();
  Cell->AddNL(Text + u" " + Text + u" " + Text, 0, 0);
  // With the table's own paddings and spacings at zero, the distances seen in the sample come from
  // the paragraph's offsets and indents alone.
  table->SetCellPadding(0);
  table->SetBorderHSpacing(0);
  table->SetBorderVSpacing(0);
  table->SetCellHSpacing(0);
  table->SetCellVSpacing(0);
  // The table stands in a paragraph style of its own, so the indents that UpdateSample puts into
  // style 0 move the text in the cell and not the table.
  table->ParaNo = 1;
  // Ownership of the table passes to the view here.
  rv->AddItem(u"", t.release());
  rv->Format();
}

namespace {

// Copies the values of unused sides as well, so a reader has to look at Use before trusting a
// number in Value.
void SidesToRect(const TRVStyleLength (&Sides)[4], const bool (&Used)[4], TRVRect* Value, TRVBooleanRect* Use) {
  Value->Left = Sides[0];
  Value->Top = Sides[1];
  Value->Right = Sides[2];
  Value->Bottom = Sides[3];
  Use->Left = Used[0];
  Use->Top = Used[1];
  Use->Right = Used[2];
  Use->Bottom = Used[3];
}

void RectToSides(const TRVRect* Value, const TRVBooleanRect* Use, TRVStyleLength (&Sides)[4], bool (&Used)[4]) {
  Sides[0] = Value->Left;
  Sides[1] = Value->Top;
  Sides[2] = Value->Right;
  Sides[3] = Value->Bottom;
  Used[0] = Use->Left;
  Used[1] = Use->Top;
  Used[2] = Use->Right;
  Used[3] = Use->Bottom;
}

}  // namespace

void TfrmRVParaBrdr::GetBO(TRVRect* Value, TRVBooleanRect* Use) const { SidesToRect(FBO, FUBO, Value, Use); }
// Only stores the values; the sample shows them after the next UpdateSample. The same holds for
// SetPadding.
void TfrmRVParaBrdr::SetBO(const TRVRect* Value, const TRVBooleanRect* Use) { RectToSides(Value, Use, FBO, FUBO); }
void TfrmRVParaBrdr::GetPadding(TRVRect* Value, TRVBooleanRect* Use) const {
  SidesToRect(FPadding, FUPadding, Value, Use);
}
void TfrmRVParaBrdr::SetPadding(const TRVRect* Value, const TRVBooleanRect* Use) {
  RectToSides(Value, Use, FPadding, FUPadding);
}

void TfrmRVParaBrdr::UpdateSample() {
  if (!FShown || !rv || !table) return;
  TRVAControlPanel* P = GetControlPanel();
  TParaInfo* Para = rvs->ParaStyles()->Items(0);
  TRVBorder* B = Para->Border();
  const int t = rgBorderType->GetItemIndex();
  // A mixed type, index -1, is drawn as no border.
  B->Style = t >= 0 ? static_cast<TRVBorderStyle>(t) : rvbNone;
  B->Color = cmbColor->GetIndeterminate() ? clWindowText : cmbColor->GetChosenColor();
  const int w = cmbWidth->GetItemIndex();
  // Without a chosen width the border is drawn one style unit wide.
  B->Width = w >= 0 ? BorderWidthIndexToStyleUnits(w, /*HasNone=*/false, rvs.get(), P) : 1;
  // A mixed internal width leaves the sample at the value it had before.
  if (!seIW->GetIndeterminate()) B->InternalWidth = rvs->RVUnitsToUnits(seIW->GetValue(), GetBorderWidthUnits(P));
  TRVBooleanRect* vis = B->VisibleBorders();
  vis->Left = btnSide[0]->GetDown();
  vis->Top = btnSide[1]->GetDown();
  vis->Right = btnSide[2]->GetDown();
  vis->Bottom = btnSide[3]->GetDown();
  // Offsets and paddings not determined count as none.
  TRVStyleLength bo[4], pad[4];
  for (int i = 0; i < 4; ++i) {
    bo[i] = FUBO[i] ? FBO[i] : 0;
    pad[i] = FUPadding[i] ? FPadding[i] : 0;
  }
  TRVRect* o = B->BorderOffsets();
  o->Left = bo[0];
  o->Top = bo[1];
  o->Right = bo[2];
  o->Bottom = bo[3];
  TRVRect* g = Para->Background()->BorderOffsets();
  g->Left = pad[0];
  g->Top = pad[1];
  g->Right = pad[2];
  g->Bottom = pad[3];
  // The text keeps clear of the border and of the background's padding.
  const TRVStyleLength T = B->GetTotalWidth();
  Para->LeftIndent = std::max(pad[0], bo[0] + T);
  Para->RightIndent = std::max(pad[2], bo[2] + T);
  Para->SetSpaceBefore(std::max(pad[1], bo[1] + T));
  Para->SetSpaceAfter(std::max(pad[3], bo[3] + T));
  Para->Background()->Color = Fill->GetChosenColor();
  // The edit's value is stored in thousandths, so 62.5 becomes 62500; rounding keeps a fraction
  // such as 62499.999 from being cut down. SetToForm divides by the same 1000.
  if (Fill->seOpacity->GetVisible() && !Fill->seOpacity->GetIndeterminate())
    Para->Background()->Opacity = static_cast<TRVOpacity>(std::nearbyint(Fill->seOpacity->GetValue() * 1000));
  // The cell's paragraph style was edited directly and not through the table, so the table is told
  // of the change before the view is formatted.
  table->Changed();
  rv->Format();
  // An internal width needs at least two lines, so it is enabled from double upwards; none, single
  // and a mixed type disable it.
  seIW->SetEnabled(t >= rvbDouble);
}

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
  // The loop runs over the tiles that exist, so in HTML mode only the first three captions are
  // used. Types must follow the order of the border styles.
  for (int i = 0; i < rgBorderType->Items().Count(); ++i) rgBorderType->Items().Items(i).Caption = M(Types[i]);
  rgBorderType->Items().Changed();
  gbFillColor->SetCaption(Padded(rvam_pbb_FillColor));
  btnPadding->SetCaption(M(rvam_pbb_Padding));
  gbSample->SetCaption(Padded(rvam_pbb_Sample));
  rvHost->SetAccessibleName(M(rvam_pbb_Sample));
  const TRVAMessageID Sides[] = {rvam_LeftSide, rvam_TopSide, rvam_RightSide, rvam_BottomSide};
  // These shortcuts are text only; the keys themselves are handled in FormKeyDown, and the two
  // places must agree.
  const char16_t* Keys[] = {u" (Ctrl+L)|", u" (Ctrl+T)|", u" (Ctrl+R)|", u" (Ctrl+B)|"};
  const char16_t* Marks[] = {u"\u2502 ", u"\u2500", u" \u2502", u"\u2500"};
  for (int i = 0; i < 4; ++i) {
    btnSide[i]->SetHint(M(Sides[i]) + Keys[i]);
    btnSide[i]->SetCaption(Marks[i]);
    // The captions are mere line characters, so the side's name is given separately for screen
    // readers.
    btnSide[i]->SetAccessibleName(M(Sides[i]));
  }
  Fill->Localize(rvam_pbb_MoreColors, rvam_pbb_Opacity);
}

// Until this point UpdateSample returns at once, so loading values with SetToForm before the
// dialog is shown costs no formatting. The first drawing of the values happens here.
void TfrmRVParaBrdr::DoShow() {
  TfrmRVBase::DoShow();
  FShown = Fill->Shown = true;
  UpdateSample();
}

bool TfrmRVParaBrdr::FormKeyDown(WORD& Key, TShiftState Shift) {
  // The comparison is exact: Ctrl with Shift or Alt added goes on to the base class.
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
      // The toggle is done by hand before SideClick, which reads the button's new state. Clearing
      // Key and answering true then mark the keystroke as used.
      btnSide[Side]->SetDown(!btnSide[Side]->GetDown());
      SideClick(Side);
      Key = 0;
      return true;
    }
  }
  return TfrmRVBase::FormKeyDown(Key, Shift);
}

void TfrmRVParaBrdr::SideClick(int Side) {
  FSideSet[Side] = true;
  btnSide[Side]->SetFlat(false);
  // The test covers both none (0) and a mixed type (-1), since a pressed side needs some border to
  // show.
  if (btnSide[Side]->GetDown() && rgBorderType->GetItemIndex() <= 0) rgBorderType->SetItemIndex(rvbSingle);
  // In RTF mode a released side has no distance either: offset and padding become a determined
  // zero, which GetFromForm will write.
  if (GetControlPanel()->UserInterface == rvauiRTF && !btnSide[Side]->GetDown()) {
    FBO[Side] = FPadding[Side] = 0;
    FUBO[Side] = FUPadding[Side] = true;
  }
  UpdateSample();
}

// A real border type presses all four sides and makes them determined. None leaves the sides alone
// and clears the distances only in RTF mode; a mixed type changes neither.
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
      btnSide[i]->SetFlat(false);
      btnSide[i]->SetDown(true);
    }
  }
  seIW->SetEnabled(t >= rvbDouble);
  UpdateSample();
}

void TfrmRVParaBrdr::cmbWidthClick() {
  if (FUpdating) return;
  // The user has now chosen a width, so GetFromForm must write it even if it is the entry that had
  // been guessed.
  FGuessedWidth = -1;
  const int w = cmbWidth->GetItemIndex();
  if (w >= 0 && rgBorderType->GetItemIndex() <= 0) rgBorderType->SetItemIndex(rvbSingle);
  const int t = rgBorderType->GetItemIndex();
  if (t > rvbNone && GetControlPanel()->UserInterface == rvauiRTF) {
    // The width list holds pixels or twips; the internal width shows pixels or points.
    TRVAControlPanel* P = GetControlPanel();
    long double v = 1;
    if (w >= 0) {
      v = GetBorderWidthValue(w, /*HasNone=*/false, P);
      // Twenty twips make a point, so an entry of 30 twips gives 1.5.
      if (GetBorderWidthUnits(P) == rvuPoints) v /= 20;
    }
    // The thick types take double the distance: 30 twips give 1.5 points and then 3.
    if (t == rvbThickInside || t == rvbThickOutside) v *= 2;
    seIW->SetValue(v);
  }
  UpdateSample();
}

// Loads what V contains and leaves the other controls as they are, so in a newly built dialog they
// stay mixed. The order matters: the width list is filled and the units are set before any width
// is looked up.
void TfrmRVParaBrdr::SetToForm(TRVStyle* Sheet, TRVBorder* Border, TRVBackgroundRect* Background,
                               const TRVParaInfoBorderProperties& V) {
  TRVAControlPanel* P = GetControlPanel();
  FUpdating = true;
  FillBorderWidthCombo(cmbWidth, /*HasNone=*/false, P);
  rvs->Units = Sheet->Units;
  FGuessedWidth = -1;
  // A mixed style counts as having no border.
  FHadNoBorder = !V.Contains(rvpibBorder_Style) || Border->Style == rvbNone;
  if (V.Contains(rvpibBorder_Width)) {
    int w = FindBorderWidthIndex(Border->Width, /*HasNone=*/false, rvs.get(), P, cmbWidth->Count());
    if (w < 0) {
      // A width the list lacks (a paragraph without a border keeps a width of its own, one
      // unit): the nearest entry, or one pixel's for no border.
      const TRVStyleLength shown = FHadNoBorder ? rvs->PixelsToUnits(1) : Border->Width;
      // The guess is remembered by its index, so GetFromForm can tell an untouched guess from a
      // width that the paragraph really has.
      w = FGuessedWidth = FindNearestBorderWidthIndex(shown, /*HasNone=*/false, rvs.get(), P, cmbWidth->Count());
    }
    cmbWidth->SetItemIndex(w);
  }
  if (V.Contains(rvpibBorder_Color)) cmbColor->SetChosenColor(Border->Color);
  FUpdating = false;
  if (V.Contains(rvpibBackground_Color)) {
    Fill->Indeterminate = false;
    Fill->SetChosenColor(Background->Color);
  }
  if (V.Contains(rvpibBackground_Opacity) && Fill->seOpacity->GetVisible())
    Fill->seOpacity->SetValue(Background->Opacity / 1000.0L);
  // The type follows the colour because the colour handler can turn none into single; a determined
  // style thus has the last word. FUpdating keeps rgBorderTypeClick from pressing all four sides
  // over the loaded ones.
  FUpdating = true;
  // A style without a tile is shown as double, as triple is in HTML mode, where its index 3 lies
  // past the three tiles.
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
    FBO[i] = bov[i];
    // Adding i to the left member relies on the enumeration listing left, top, right and bottom
    // one after another. The value is stored in any case; the flag says whether it counts.
    FUBO[i] = V.Contains(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_BO_Left + i));
    FPadding[i] = pdv[i];
    FUPadding[i] = V.Contains(static_cast<TRVParaInfoBorderProperty>(rvpibBackground_BO_Left + i));
    if (V.Contains(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_Vis_Left + i))) {
      FSideSet[i] = true;
      btnSide[i]->SetFlat(false);
      btnSide[i]->SetDown(vis[i]);
    }
  }
  // rgBorderTypeClick returns early while FUpdating is set, so the enabled state is settled here.
  seIW->SetEnabled(rgBorderType->GetItemIndex() >= rvbDouble);
}

// Starts from an empty set and writes only determined properties; the others keep what the two
// objects held, so the caller must go by V.
void TfrmRVParaBrdr::GetFromForm(TRVBorder* Border, TRVBackgroundRect* Background, TRVParaInfoBorderProperties& V) {
  TRVAControlPanel* P = GetControlPanel();
  V = {};
  // A guessed width left alone stays as it was, unless the paragraph gets a border now.
  const int w = cmbWidth->GetItemIndex();
  // If entry 2 was guessed and is still selected, the paragraph's own width is kept. If the
  // paragraph had no border and now gets one, entry 2 is written, since it is what the dialog
  // showed.
  const bool guessKept = w >= 0 && w == FGuessedWidth && !(FHadNoBorder && rgBorderType->GetItemIndex() > rvbNone);
  if (w >= 0 && !guessKept) {
    V.Include(rvpibBorder_Width);
    Border->Width = BorderWidthIndexToStyleUnits(w, /*HasNone=*/false, rvs.get(), P);
  }
  if (!cmbColor->GetIndeterminate()) {
    V.Include(rvpibBorder_Color);
    Border->Color = cmbColor->GetChosenColor();
  }
  if (!Fill->Indeterminate) {
    V.Include(rvpibBackground_Color);
    Background->Color = Fill->GetChosenColor();
  }
  if (Fill->seOpacity->GetVisible() && !Fill->seOpacity->GetIndeterminate()) {
    V.Include(rvpibBackground_Opacity);
    Background->Opacity = static_cast<TRVOpacity>(std::nearbyint(Fill->seOpacity->GetValue() * 1000));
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
  // Pointers to the four fields in side order let one loop write offsets, paddings and visibility.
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
    // A side that was neither loaded nor set stays out of V, although its button is up just like
    // that of a side switched off.
    if (FSideSet[i]) {
      V.Include(static_cast<TRVParaInfoBorderProperty>(rvpibBorder_Vis_Left + i));
      *vis[i] = btnSide[i]->GetDown();
    }
  }
}

void TfrmRVParaBrdr::btnOffsetsClick() {
  TRVAControlPanel* P = GetControlPanel();
  TfrmRVFourSides Dlg(nullptr, P, GetUseVCLThemeColors());
  const TRVUnits Units = GetSmallLengthUnits(P);
  Dlg.SetFormCaption(GetRVAMessage(rvam_pbb_OffsetsTitle, P));
  Dlg.gb->SetCaption(GetRVAMessageWithUnits(rvam_pbb_OffsetsGB, Units, P));
  Dlg.HelpContext = 90301;
  // Negative distances can be entered only in the full interface with OnlyPositiveOffsets off. The
  // numbers are converted through rvs, so the arrays stay in the sheet's units.
  Dlg.SetValues(FBO[0], FBO[1], FBO[2], FBO[3], FUBO[0], FUBO[1], FUBO[2], FUBO[3], rvs.get(),
                OnlyPositiveOffsets || P->UserInterface != rvauiFull, Units);
  // On cancel the arrays are still untouched, because GetValues is called only after OK.
  if (Dlg.ShowModal() != mrOk) return;
  Dlg.GetValues(FBO[0], FBO[1], FBO[2], FBO[3], FUBO[0], FUBO[1], FUBO[2], FUBO[3], rvs.get(), Units);
  if (P->UserInterface == rvauiRTF) {
    for (int i = 0; i < 4; ++i) {
      FPadding[i] = FBO[i];
      FUPadding[i] = FUBO[i];
      // A distance above zero implies a visible side, so its button is pressed; a zero or mixed
      // one leaves the button as it was.
      if (FUBO[i] && FBO[i] > 0) {
        FSideSet[i] = true;
        btnSide[i]->SetFlat(false);
        btnSide[i]->SetDown(true);
      }
    }
    if (rgBorderType->GetItemIndex() <= 0) rgBorderType->SetItemIndex(rvbSingle);
  }
  UpdateSample();
}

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
  // The HTML interface has no offsets button, so the offsets follow the paddings here, mixed flags
  // included.
  if (P->UserInterface == rvauiHTML)
    for (int i = 0; i < 4; ++i) {
      FBO[i] = FPadding[i];
      FUBO[i] = FUPadding[i];
    }
  UpdateSample();
}
