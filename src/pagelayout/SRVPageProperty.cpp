/*
 * Keeps the page, view, background and button-bar settings of a TSViroZereEdit and passes changes
 * on to it. The page and view setters reach the editor through SRV; without one they just store
 * the value, and some editor calls also wait until the editor is ready or has finished loading.
 * Paper sizes come from a table in millimetres and are converted through units per inch, in both
 * directions. The Edit, IN and OUT zoom pairs are kept apart from the live zoom, which
 * SetZoomPercent and SetZoomMode change. The button-bar settings mirror the fields of a toolbar,
 * and chain their handlers onto its button collection until Unhook gives the earlier ones back.
 */
#include "pagelayout/SRVPageProperty.h"

#include "pagelayout/SclRView.h"

#include <cmath>
#include <utility>

namespace srvpageproperty_detail {

// Fractional lengths let a row hold an exact inch size such as 215.9 mm. Some rows are wider than
// high (279 x 216), so width and height can't be exchanged when a size is looked up.
struct TPaperSize {
  TRVLength Width, Height;  // millimetres, portrait as listed
};

// Indexed by TSRVPageFormat; the first row (custom) is unused. Quad Demy is 889 x 1143 mm; Letter
// and Legal are their exact inch sizes, so that a size in inches matches them again.
const TPaperSize PaperSizes[SRVPageFormatCount] = {
    {0, 0},
    {1682, 2378}, {1189, 1682}, {841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297},
    {148, 210}, {105, 148}, {74, 105}, {52, 74}, {37, 52}, {26, 37},
    {1000, 1414}, {707, 1000}, {500, 707}, {353, 500}, {250, 353}, {176, 250}, {125, 176},
    {88, 125}, {62, 88}, {44, 62}, {31, 44},
    {917, 1297}, {648, 917}, {458, 648}, {324, 458}, {229, 324}, {162, 229}, {114, 162},
    {81, 114}, {57, 81}, {40, 57}, {28, 40},
    {215.9L, 279.4L}, {215.9L, 355.6L}, {279, 432}, {279, 432}, {140, 216}, {203, 254},
    {203, 330}, {203, 330}, {184, 267}, {184, 267}, {203, 267},
    {394, 489}, {381, 508}, {419, 533}, {445, 572}, {457, 584}, {508, 635}, {584, 711},
    {572, 889}, {889, 1143},
    {76, 127}, {102, 152}, {127, 203}, {53.98L, 85.6L}, {51, 89},
    {1219, 1829}, {787, 1346}, {730, 1067}, {678, 1016}, {660, 864}, {597, 876}, {559, 762},
    {533, 838}, {546, 711}, {533, 660}, {495, 597}, {495, 597}, {483, 762}, {483, 686},
    {406, 508}, {375, 470}, {337, 419}, {343, 406}, {318, 381},
    {840, 1120}, {560, 840}, {420, 560}, {280, 420}, {210, 280}, {140, 210}, {105, 140},
    {70, 105}, {52, 70}, {35, 52}, {26, 35},
    {210, 330}, {1000, 1370},
    {1030, 1456}, {728, 1030}, {515, 728}, {364, 515}, {257, 364}, {182, 257}, {128, 182},
    {91, 128}, {64, 91}, {45, 64}, {32, 45}, {22, 32}, {16, 22},
    {279, 216}, {432, 279}, {559, 432}, {864, 559}, {1118, 864},
    {305, 229}, {457, 305}, {610, 457}, {914, 610}, {1219, 914}, {1067, 762},
};

// Whole millimetres of a table size, as sizes are matched.
long WholeMM(TRVLength Value) { return std::lrint(static_cast<double>(Value)); }

}  // namespace srvpageproperty_detail

// Every conversion here goes through the inch: a length in unit A times units(B) / units(A) gives
// unit B.
TRVLength SRVUnitsPerInch(TRVUnits Units) {
  switch (Units) {
    case rvuInches: return 1;
    case rvuCentimeters: return 2.54L;
    case rvuMillimeters: return 25.4L;
    case rvuPicas: return 6;
    case rvuPixels: return 96;
    case rvuPoints: return 72;
  }
  // A value outside the enumeration counts as millimetres.
  return 25.4L;
}

// Pixels at 96 per inch, the scale of 100% zoom. For example 210 mm is 210 * 96 / 25.4 = 793.7, so
// 794 pixels, and 72 points are 96.
int SRVLengthTo100Pix(TRVLength Value, TRVUnits Units) {
  // Round half to even in the default rounding mode.
  return static_cast<int>(std::lrint(static_cast<double>(Value * 96 / SRVUnitsPerInch(Units))));
}

// Sizes come out in millimetres whatever units the page uses. A format past the end of the table
// falls back to row 0 and gives 0 x 0, as the custom format does, so a caller that wants the real
// custom size has to handle it before calling.
void SRVPaperSizeMM(TSRVPageFormat Format, TRVLength& Width, TRVLength& Height) {
  const auto& P = srvpageproperty_detail::PaperSizes[Format < SRVPageFormatCount ? Format : 0];
  Width = P.Width;
  Height = P.Height;
}

// A source of another class is left to TPersistent::Assign, and nothing is copied here.
void TSRVPageProperty::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSRVPageProperty*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // The whole-object copy also brings the source's SRV along, so the own pointer is saved and put
  // back. Otherwise these settings would report later changes to the source's editor.
  TSViroZereEdit* Owner = SRV;
  *this = *S;
  SRV = Owner;
}

// Gives the portrait size of a format. The custom size is the page's current one, turned back if
// the page is landscape: a 300 x 200 landscape page is reported as 200 x 300. It is returned in
// the units the page already holds, and UnitsPaper has no effect on it.
void TSRVPageProperty::ConvertPageFormatToPageSize(TSRVPageFormat Format, TRVUnits UnitsPaper,
                                                   TRVLength& PaperWidth, TRVLength& PaperHeight) const {
  if (Format == srvfmCustom || Format >= SRVPageFormatCount) {
    PaperWidth = FPageWidth;
    PaperHeight = FPageHeight;
    if (FOrientation == poLandscape) std::swap(PaperWidth, PaperHeight);
    return;
  }
  // A named format is read in millimetres and converted only when needed, so millimetre sizes stay
  // exactly as in the table. In inches, a width of 210 mm becomes 210 * 1 / 25.4 = 8.27.
  SRVPaperSizeMM(Format, PaperWidth, PaperHeight);
  if (UnitsPaper != rvuMillimeters) {
    PaperWidth = PaperWidth * SRVUnitsPerInch(UnitsPaper) / 25.4L;
    PaperHeight = PaperHeight * SRVUnitsPerInch(UnitsPaper) / 25.4L;
  }
}

// Compares sizes as whole millimetres, which absorbs the rounding of unit conversions: 8.5 x 11
// inches is 215.9 x 279.4 mm, and both it and the Letter row round to 216 x 279. The page's
// orientation is not consulted, so a landscape page has to be passed with its sides turned back.
TSRVPageFormat TSRVPageProperty::ConvertPageSizeToPageFormat(TRVUnits UnitsPaper, TRVLength PaperWidth,
                                                             TRVLength PaperHeight) {
  using namespace srvpageproperty_detail;
  // std::lrint has no defined result for NaN or infinity, so such sizes are turned away before
  // rounding.
  if (!std::isfinite(static_cast<double>(PaperWidth)) || !std::isfinite(static_cast<double>(PaperHeight)))
    return srvfmCustom;
  const long w = WholeMM(PaperWidth * 25.4L / SRVUnitsPerInch(UnitsPaper));
  const long h = WholeMM(PaperHeight * 25.4L / SRVUnitsPerInch(UnitsPaper));
  // The first match wins. Some sizes are listed more than once (279 x 432, for one), so a format
  // turned into a size and back can come out as an earlier format of the same size.
  for (int f = srvfm4A0; f < SRVPageFormatCount; ++f) {
    const auto& P = PaperSizes[f];
    if (WholeMM(P.Width) == w && WholeMM(P.Height) == h) return static_cast<TSRVPageFormat>(f);
    // Legal also as 215 x 355 (its sizes rounded down); the business card as 54 x 86.
    if (f == srvfmLegal && w == 215 && h == 355) return srvfmLegal;
    if (f == srvfmInternationalBusinessCard && w == 54 && h == 86) return srvfmInternationalBusinessCard;
  }
  return srvfmCustom;
}

// Horizontal lengths take FactorH and vertical ones FactorV, header and footer distances included.
// The fields are written directly: the editor is not told and FPageFormat stays as it is, so any
// new layout is up to the caller.
void TSRVPageProperty::ScaleLengths(TRVLength FactorH, TRVLength FactorV) {
  FLeftMargin *= FactorH;
  FRightMargin *= FactorH;
  FPageWidth *= FactorH;
  FTopMargin *= FactorV;
  FBottomMargin *= FactorV;
  FPageHeight *= FactorV;
  FHeaderY *= FactorV;
  FFooterY *= FactorV;
}

// An unchanged format is not skipped: SetOrientation calls this with the current format to have
// its size worked out again for the new orientation.
void TSRVPageProperty::SetPageFormat(TSRVPageFormat Value) {
  FPageFormat = Value;
  TRVLength W, H;
  // The custom format keeps the current size; a named one takes its size in the owner's units.
  if (Value == srvfmCustom && !(SRV && SRV->MainEditor())) return;
  ConvertPageFormatToPageSize(Value, SRV ? SRV->GetUnitsProgram() : rvuMillimeters, W, H);
  // The custom size is reported as portrait; the page takes it in its orientation.
  if (FOrientation == poLandscape) std::swap(W, H);
  // Without a main editor the size goes straight into the fields. With one, this method leaves the
  // fields alone and hands the new size to the editor, first through PageFormatChanging and then
  // PageFormatChanged.
  if (!SRV || !SRV->MainEditor()) {
    FPageWidth = W;
    FPageHeight = H;
    return;
  }
  SRV->PageFormatChanging(W, H);
  SRV->PageFormatChanged(this);
}

// FOrientation has to be set before the size is worked out, because SetPageFormat and
// ConvertPageFormatToPageSize both read it. A named format of 210 x 297 becomes 297 x 210 in
// landscape.
void TSRVPageProperty::SetOrientation(TPrinterOrientation Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  if (SRV && SRV->MainEditor()) SRV->MainEditor()->GetDocParameters()->Orientation = Value;
  // The custom format can't go through SetPageFormat here. The conversion would swap the old sides
  // because FOrientation is already the new one, SetPageFormat would swap them again, and a 200 x
  // 300 page would stay 200 x 300. So the sides are exchanged directly.
  if (FPageFormat == srvfmCustom) {
    // The custom size turns with the page.
    if (SRV && SRV->MainEditor()) {
      SRV->PageFormatChanging(FPageHeight, FPageWidth);
      SRV->PageFormatChanged(this);
    } else {
      std::swap(FPageWidth, FPageHeight);
    }
  } else {
    SetPageFormat(FPageFormat);
  }
}

// The new value is dropped without notice while the editor is busy or doesn't allow margin
// updates, so a caller can't assume the width was taken. FPageFormat is not changed here.
void TSRVPageProperty::SetPageWidth(TRVLength Value) {
  if (SRV && (!SRV->GetCanUpdateMargin() || SRV->IsBusy())) return;
  FPageWidth = Value;
  if (SRV) SRV->PageWidthChanged();
}

// Follows the same rule as the width: a refused value leaves the old height in place.
void TSRVPageProperty::SetPageHeight(TRVLength Value) {
  if (SRV && (!SRV->GetCanUpdateMargin() || SRV->IsBusy())) return;
  FPageHeight = Value;
  if (SRV) SRV->PageHeightChanged();
}

// With an editor the field is not written here; MarginChanged gets the side and the value. The
// side numbers used by the four margin setters are 0 left, 1 top, 2 right and 3 bottom.
void TSRVPageProperty::SetLeftMargin(TRVLength Value) {
  if (SRV)
    SRV->MarginChanged(0, Value);
  else
    FLeftMargin = Value;
}

void TSRVPageProperty::SetTopMargin(TRVLength Value) {
  if (SRV)
    SRV->MarginChanged(1, Value);
  else
    FTopMargin = Value;
}

void TSRVPageProperty::SetRightMargin(TRVLength Value) {
  if (SRV)
    SRV->MarginChanged(2, Value);
  else
    FRightMargin = Value;
}

void TSRVPageProperty::SetBottomMargin(TRVLength Value) {
  if (SRV)
    SRV->MarginChanged(3, Value);
  else
    FBottomMargin = Value;
}

// The field already holds the new distance when the editor is told. The flag passed on is true for
// the header and false for the footer.
void TSRVPageProperty::SetHeaderY(TRVLength Value) {
  if (Value == FHeaderY) return;
  FHeaderY = Value;
  if (SRV) SRV->HeaderFooterYChanged(true, Value);
}

void TSRVPageProperty::SetFooterY(TRVLength Value) {
  if (Value == FFooterY) return;
  FFooterY = Value;
  if (SRV) SRV->HeaderFooterYChanged(false, Value);
}

// The document parameters of the main editor hold their own copy of this switch, so both are
// changed before the pages are calculated again. An equal value returns early and saves that
// recalculation. The two switches below work the same way.
void TSRVPageProperty::SetMirrorMargins(bool Value) {
  if (Value == MirrorMargins) return;
  MirrorMargins = Value;
  if (!SRV) return;
  if (TCustomViroZereEdit* E = SRV->MainEditor()) E->GetDocParameters()->MirrorMargins = Value;
  SRV->RecalculatePages();
}

void TSRVPageProperty::SetFacingPages(bool Value) {
  if (Value == FacingPages) return;
  FacingPages = Value;
  if (!SRV) return;
  if (TCustomViroZereEdit* E = SRV->MainEditor()) E->GetDocParameters()->FacingPages = Value;
  SRV->RecalculatePages();
}

void TSRVPageProperty::SetTitlePage(bool Value) {
  if (Value == TitlePage) return;
  TitlePage = Value;
  if (!SRV) return;
  if (TCustomViroZereEdit* E = SRV->MainEditor()) E->GetDocParameters()->TitlePage = Value;
  SRV->RecalculatePages();
}

// The value is kept even when the editor isn't ready, and a repeated value still refreshes the
// pages. The page height is brought up to date before the pages are counted.
void TSRVPageProperty::SetPageViewMode(bool Value) {
  PageViewMode = Value;
  if (!SRV || !SRV->IsReady()) return;
  SRV->UpdatePageHeight();
  SRV->CalculatePageCount();
}

void TSRVViewProperty::SetWheelStep(int Value) {
  FWheelStep = Value;
  if (!SRV || !SRV->MainEditor()) return;
  SRV->MainEditor()->SetWheelStep(Value);
  SRV->RefreshData();
}

// Negative counts become 0. PlaceAllPages works from the column count held in SRV->Pages, not from
// this field, so the page inputs are refreshed before the pages are placed. Any count other than 1
// takes the grid path there.
void TSRVViewProperty::SetMaxPageColCount(int Value) {
  FMaxPageColCount = Value < 0 ? 0 : Value;
  if (!SRV) return;
  SRV->UpdatePagesInput();
  SRV->Pages.PlaceAllPages();
}

void TSRVViewProperty::SetFreePosPage(bool Value) {
  if (Value == FreePosPage) return;
  FreePosPage = Value;
  if (SRV) SRV->RecalculatePages();
}

void TSRVViewProperty::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSRVViewProperty*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Zoom limits, column count and the theme switch stay this object's own.
  TSViroZereEdit* Owner = SRV;
  // The whole-object copy below overwrites these too, so they are saved first.
  const int KeepMin = ZoomMin, KeepMax = ZoomMax, KeepCols = FMaxPageColCount;
  const bool KeepThemes = FUseVCLThemes, KeepPanel = ZoomPanelVisible;
  // The copy would replace the font pointer and leave both objects sharing one TFont, where a
  // change to one would show in the other. The own font is put back, then takes over the contents
  // of the source's font. Both pointers must therefore be set.
  const std::shared_ptr<TFont> KeepFont = FZoomPanelFont;
  *this = *S;
  SRV = Owner;
  ZoomMin = KeepMin;
  ZoomMax = KeepMax;
  FMaxPageColCount = KeepCols;
  FUseVCLThemes = KeepThemes;
  FZoomPanelFont = KeepFont;
  FZoomPanelFont->Assign(*S->FZoomPanelFont);
  ZoomPanelVisible = KeepPanel;
  // The panel is refreshed last, when the owner, the limits and the font are this object's own
  // again.
  SetZoomPanelVisible(S->ZoomPanelVisible);
}

// Returns a new font on each call, so objects that get their font here don't share it.
std::shared_ptr<TFont> TSRVViewProperty::MakeZoomPanelFont() {
  auto f = std::make_shared<TFont>();
  f->SetName(u"Arial");
  f->SetSize(8);
  f->SetColor(clWindowText);
  return f;
}

// A repeated value still updates the panel; Assign relies on this to show the other copied
// settings.
void TSRVViewProperty::SetZoomPanelVisible(bool Value) {
  ZoomPanelVisible = Value;
  if (SRV) SRV->UpdateZoomPanel();
}

void TSRVViewProperty::SetZoomPanelUsesGradient(bool Value) {
  if (Value == ZoomPanelUsesGradient) return;
  ZoomPanelUsesGradient = Value;
  if (SRV && SRV->GetZoomPanel()) SRV->GetZoomPanel()->UpdateButtons();
}

void TSRVViewProperty::SetIconStyle(TSRVIconStyle Value) {
  if (Value == FIconStyle) return;
  FIconStyle = Value;
  if (SRV && SRV->GetZoomPanel()) SRV->GetZoomPanel()->UpdateButtons();
}

// The current zoom is not clamped again here. A new limit takes effect the next time a zoom passes
// through ClampZoom; the same holds for the upper limit.
void TSRVViewProperty::SetZoomMin(int Value) {
  ZoomMin = Value;
  if (SRV && SRV->GetZoomPanel()) SRV->GetZoomPanel()->UpdateButtons();
}

void TSRVViewProperty::SetZoomMax(int Value) {
  ZoomMax = Value;
  if (SRV && SRV->GetZoomPanel()) SRV->GetZoomPanel()->UpdateButtons();
}

// The upper limit is applied last, so it wins if the two limits cross. With limits of 10 and 500,
// 700 gives 500, and NaN becomes 1 and then 10.
float TSRVViewProperty::ClampZoom(float Value) const {
  // A NaN would pass every comparison: take it as the smallest zoom.
  if (!(Value > 1)) Value = 1;
  if (Value < ZoomMin) Value = static_cast<float>(ZoomMin);
  if (Value > ZoomMax) Value = static_cast<float>(ZoomMax);
  return Value;
}

// Setting a percentage by hand ends any automatic zoom mode. While the editor is loading the mode
// is left alone, so that a stored mode isn't lost to a stored percentage.
void TSRVViewProperty::SetZoomPercent(float Value) {
  const bool loading = SRV && SRV->ComponentState().Contains(csLoading);
  if (!loading) FZoomMode = rvzmCustom;
  Value = ClampZoom(Value);
  // Compared after clamping and before the field is overwritten: with an upper limit of 500 and a
  // zoom of 500, a request for 700 is no change. ZoomChanged is called in either case and gets the
  // result as its argument.
  const bool changed = SRV && SRV->State().Contains(srvs_CanZoomMode) && Value != FZoomPercent;
  FZoomPercent = Value;
  if (SRV) SRV->ZoomChanged(changed);
}

// Without srvs_CanZoomMode in the editor's state the new mode is not stored, yet ApplyZoomMode
// still runs with the mode already set.
void TSRVViewProperty::SetZoomMode(TRVZoomMode Value) {
  if (!SRV) {
    FZoomMode = Value;
    return;
  }
  const bool canZoomMode = SRV->State().Contains(srvs_CanZoomMode);
  const bool changed = canZoomMode && Value != FZoomMode;
  if (canZoomMode) {
    FZoomMode = Value;
    if (TCustomViroZereEdit* E = SRV->MainEditor()) E->GetDocParameters()->ZoomMode = Value;
  }
  bool couldPaint = false;
  {
    // The guard holds for this block only. What it found is copied out, because the new zoom may
    // be shown only after the guard has gone, and only if the state was on before.
    const TSRVStateOff noPainting(SRV->State());
    couldPaint = noPainting.WasOn();
    SRV->ApplyZoomMode();
  }
  if (couldPaint) SRV->ShowNewZoom();
  // A change to the custom mode raises no notice here.
  if (changed && FZoomMode != rvzmCustom) SRV->DoZoomChanged(false);
}

namespace srvpageproperty_detail {

// Without an editor this is false, so the percentage setters below then switch their mode to
// custom.
bool Loading(TSViroZereEdit* SRV) { return SRV && SRV->ComponentState().Contains(csLoading); }

void ZoomViewChanged(TSViroZereEdit* SRV) {
  if (SRV && SRV->OnZoomViewChanged) SRV->OnZoomViewChanged(SRV);
}

}  // namespace srvpageproperty_detail

// The percentage is kept as given; clamping happens only when it reaches the live zoom, which is
// in edit mode. ZoomModeEdit is written directly, since its setter would calculate the percentage
// anew.
void TSRVViewProperty::SetZoomPercentEdit(float Value) {
  using namespace srvpageproperty_detail;
  if (Value == ZoomPercentEdit) return;
  ZoomPercentEdit = Value;
  if (!Loading(SRV)) ZoomModeEdit = rvzmCustom;
  if (ViewMode == srvvmEditMode) SetZoomPercent(Value);
  ZoomViewChanged(SRV);
}

void TSRVViewProperty::SetZoomModeEdit(TRVZoomMode Value) {
  using namespace srvpageproperty_detail;
  if (Value == ZoomModeEdit) return;
  ZoomModeEdit = Value;
  // The editor turns the mode into a percentage, starting from the stored one, so the pair stays
  // in step even when edit mode is off.
  if (SRV) ZoomPercentEdit = SRV->CalcZoomPercent(Value, ZoomPercentEdit);
  if (ViewMode == srvvmEditMode) {
    SetZoomMode(Value);
    // SetZoomMode takes no percentage, so for the custom mode the stored one is applied
    // separately.
    if (Value == rvzmCustom) SetZoomPercent(ZoomPercentEdit);
  }
  if (Value != rvzmCustom) ZoomViewChanged(SRV);
}

void TSRVViewProperty::SetZoomPercentIN(float Value) {
  using namespace srvpageproperty_detail;
  if (Value == ZoomPercentIN) return;
  ZoomPercentIN = Value;
  if (!Loading(SRV)) ZoomModeIN = rvzmCustom;
  // The live zoom follows only in preview mode, and only while the editor's CursorZOOM is 102;
  // otherwise the value is just stored and reported.
  if (ViewMode == srvvmPreviewMode && SRV && SRV->CursorZOOM == 102) SetZoomPercent(Value);
  ZoomViewChanged(SRV);
}

// Unlike SetZoomModeEdit, this leaves the live zoom alone in every view mode and updates only the
// stored pair.
void TSRVViewProperty::SetZoomModeIN(TRVZoomMode Value) {
  using namespace srvpageproperty_detail;
  if (Value == ZoomModeIN) return;
  ZoomModeIN = Value;
  if (SRV) ZoomPercentIN = SRV->CalcZoomPercent(Value, ZoomPercentIN);
  if (Value != rvzmCustom) ZoomViewChanged(SRV);
}

// Stores and reports the value without touching the live zoom.
void TSRVViewProperty::SetZoomPercentOUT(float Value) {
  using namespace srvpageproperty_detail;
  if (Value == ZoomPercentOUT) return;
  ZoomPercentOUT = Value;
  if (!Loading(SRV)) ZoomModeOUT = rvzmCustom;
  ZoomViewChanged(SRV);
}

void TSRVViewProperty::SetZoomModeOUT(TRVZoomMode Value) {
  using namespace srvpageproperty_detail;
  if (Value == ZoomModeOUT) return;
  ZoomModeOUT = Value;
  if (SRV) ZoomPercentOUT = SRV->CalcZoomPercent(Value, ZoomPercentOUT);
  if (Value != rvzmCustom) ZoomViewChanged(SRV);
}

void TSRVBackgroundProperty::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSRVBackgroundProperty*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  GlobalPageBackgroundColor = S->GlobalPageBackgroundColor;
  ColorBegin = S->ColorBegin;
  ColorEnd = S->ColorEnd;
  TransparentColor = S->TransparentColor;
  FillType = S->FillType;
  PicturePosition = S->PicturePosition;
  FVisible = S->FVisible;
  // Keeps the rule that a hidden background doesn't count as present: a source with FVisible false
  // gives false here whatever its own flag says.
  FHasBackground = FVisible && S->FHasBackground;
}

void TSRVBackgroundProperty::SetVisible(bool Value) {
  FVisible = Value;
  FHasBackground = Value;
}

// The switch is stored in any case; while the editor is loading or not ready, only the follow-up
// work is left out.
void TSRVPageProperty::SetHeaderVisible(bool Value) {
  if (Value == HeaderVisible) return;
  HeaderVisible = Value;
  if (!SRV || !SRV->IsReady() || SRV->ComponentState().Contains(csLoading)) return;
  // Editing moves to the main text before the header goes away, also when the caret is in a note
  // whose parent is the header. Otherwise the active editor would belong to a band that is no
  // longer shown.
  if (!Value && SRV->GetRVHeader() &&
      (SRV->GetActiveEditor() == SRV->GetRVHeader() || SRV->GetCurrentNoteParentEditor() == SRV->GetRVHeader()))
    SRV->StartEditing(srvrveMain);
  // The band's room changes the pages, not the lines of the text: pages again, no new layout.
  SRV->RecalculatePages();
  if (SRV->PSFullRedraw) SRV->PSFullRedraw(SRV);
}

void TSRVPageProperty::SetFooterVisible(bool Value) {
  if (Value == FooterVisible) return;
  FooterVisible = Value;
  if (!SRV || !SRV->IsReady() || SRV->ComponentState().Contains(csLoading)) return;
  if (!Value && SRV->GetRVFooter() &&
      (SRV->GetActiveEditor() == SRV->GetRVFooter() || SRV->GetCurrentNoteParentEditor() == SRV->GetRVFooter()))
    SRV->StartEditing(srvrveMain);
  // The band's room changes the pages, not the lines of the text: pages again, no new layout.
  SRV->RecalculatePages();
  if (SRV->PSFullRedraw) SRV->PSFullRedraw(SRV);
}

void TSRVViewProperty::SetAlignPageH(TSRVAlignPageH Value) {
  if (Value == FAlignPageH) return;
  FAlignPageH = Value;
  if (SRV && SRV->IsReady()) {
    // The number itself matters: GetPageClientRect tests it for 0 (left) and 2 (right) and leaves
    // the page centred for anything else, so the order of the enumeration must fit. Until the
    // editor is ready, only the field here changes.
    SRV->Pages.AlignPageH = static_cast<int>(Value);
    SRV->UpdateBufferAt(SRV->GetClientRect());
  }
}

void TSRVViewProperty::SetAlignPageV(TSRVAlignPageV Value) {
  if (Value == FAlignPageV) return;
  FAlignPageV = Value;
  if (SRV && SRV->IsReady()) {
    // GetPageClientRect tests this for 0, which takes away the gap above the page.
    SRV->Pages.AlignPageV = static_cast<int>(Value);
    SRV->UpdateBufferAt(SRV->GetClientRect());
  }
}

// ViewMode already has its new value when OnChangeViewModeBefore runs, so a handler that needs the
// old mode can't read it from here. The text cursor is stopped or started before the view is
// redrawn, and the second event comes after that.
void TSRVViewProperty::SetViewMode(TSRVViewMode Value) {
  if (Value == ViewMode) return;
  ViewMode = Value;
  if (!SRV) return;
  if (SRV->OnChangeViewModeBefore) SRV->OnChangeViewModeBefore(SRV);
  if (Value == srvvmPreviewMode)
    SRV->StopCursor();
  else
    SRV->StartCursor();
  SRV->UpdateBufferAt(SRV->GetClientRect());
  if (SRV->OnChangeViewModeAfter) SRV->OnChangeViewModeAfter(SRV);
}

// ---- button-bar settings ------------------------------------------------------------------------

namespace {

// The editor whose strip holds the bar lays its strips out again.
void LayOutMenuStrips(TSRVCustomToolBar* Bar) {
  // Looks two parents up, from bar to strip to editor. A null bar, or one placed anywhere else, is
  // passed over.
  if (TWinControl* strip = Bar ? Bar->GetParent() : nullptr)
    if (auto* editor = dynamic_cast<TSViroZereEdit*>(strip->GetParent())) editor->ApplyScrollBarPanels();
}

}  // namespace

// Starts from what the bar already has, so creating the settings doesn't reset its look. Without a
// bar the fields keep their defaults. No buttons are hooked yet; that is done by SetButtons.
TSRVCustomPropertyTB::TSRVCustomPropertyTB(TSRVCustomToolBar* ASRVToolBar) : FToolBar(ASRVToolBar) {
  if (!FToolBar) return;
  FPenFrame.Assign(FToolBar->GetPenFrame());
  FHintFont.Assign(FToolBar->GetHintFont());
  FHintCancel = FToolBar->GetHintCancel();
  FSpacer = FToolBar->GetSpacer();
  FButtonWidth = FToolBar->GetButtonWidth();
  FButtonCol = FToolBar->GetButtonCol();
  FColor = FToolBar->GetBarColor();
  FColorSelect = FToolBar->GetColorSelect();
  FColorDown = FToolBar->GetColorDown();
  FColorDisable = FToolBar->GetColorDisable();
  FAutoSize = FToolBar->GetAutoSize();
  FHintHeight = FToolBar->GetHintHeight();
  FAlignText = FToolBar->GetAlignText();
  FAlignButton = FToolBar->GetAlignButton();
  FIndent = FToolBar->GetIndent();
  FBorderWidth = FToolBar->GetBorderWidth();
  // This and SetAutoSize below go through the setters and so change the bar as well; the auto-size
  // value read above is replaced by true.
  SetButtonHeight(20);
  FImageList = nullptr;
  SetAutoSize(true);
}

// The bar outlives its settings (the publishing component frees them before its children): the
// collection gets back the handlers it had.
TSRVCustomPropertyTB::~TSRVCustomPropertyTB() { Unhook(); }

// Puts back the handlers found by SetButtons, replacing whatever is installed now. The collection
// must still exist, and anyone who hooked it later has to unhook first, or their handler is lost.
void TSRVCustomPropertyTB::Unhook() {
  if (!FButtons) return;
  FButtons->OnAppend = std::move(StoredAppendItem);
  FButtons->OnModify = std::move(StoredModifyItem);
  // A moved-from handler may still hold something, so both are cleared explicitly.
  StoredAppendItem = nullptr;
  StoredModifyItem = nullptr;
}

void TSRVCustomPropertyTB::ButtonsChanged(TObject* /*Sender*/) {
  if (!FToolBar) return;
  FToolBar->AdjustSize();
  FToolBar->Invalidate();
}

// The old collection is released before the pointer changes, because Unhook works on FButtons. A
// null collection is ignored, so this can't be used to detach the buttons.
void TSRVCustomPropertyTB::SetButtons(TSRVButtonCollection* Value) {
  if (!Value || Value == FButtons) return;
  Unhook();
  FButtons = Value;
  if (FToolBar) FToolBar->SetButtons(Value);
  // After the bar's own hook, which stays first in line.
  StoredAppendItem = Value->OnAppend;
  StoredModifyItem = Value->OnModify;
  // The handlers capture this object, which is why the destructor has to unhook them. The earlier
  // handler runs first, so the bar has dealt with the new button before its size is adjusted.
  Value->OnAppend = [this](TObject* Sender) {
    if (StoredAppendItem) StoredAppendItem(Sender);
    ButtonsChanged(Sender);
    // A shown bar grew: its strip makes room for it.
    if (FToolBar && FToolBar->GetVisible()) LayOutMenuStrips(FToolBar);
  };
  Value->OnModify = [this](TObject* Sender) {
    if (StoredModifyItem) StoredModifyItem(Sender);
    ButtonsChanged(Sender);
  };
  ButtonsChanged(this);
}

// Goes through the setters so that the bar takes over each value. The buttons are copied into the
// own collection, while the image list is shared by pointer.
void TSRVCustomPropertyTB::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSRVCustomPropertyTB*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  // The buttons land in this collection, which the bar shows: it hears of each one.
  if (FButtons && S->FButtons) FButtons->Assign(S->FButtons);
  SetPenFrame(S->FPenFrame);
  SetHintFont(S->FHintFont);
  SetHintCancel(S->FHintCancel);
  SetSpacer(S->FSpacer);
  SetButtonWidth(S->FButtonWidth);
  SetButtonHeight(S->FButtonHeight);
  SetButtonCol(S->FButtonCol);
  SetColor(S->FColor);
  SetColorSelect(S->FColorSelect);
  SetColorDown(S->FColorDown);
  SetColorDisable(S->FColorDisable);
  SetAutoSize(S->FAutoSize);
  SetHintHeight(S->FHintHeight);
  SetAlignText(S->FAlignText);
  SetAlignButton(S->FAlignButton);
  SetIndent(S->FIndent);
  SetBorderWidth(S->FBorderWidth);
  SetImageList(S->FImageList);
}

// The setters from here on follow one pattern: keep the value, then pass it to the bar if there is
// one. Pens and fonts are copied by content, and the bar is given the copy held here.
void TSRVCustomPropertyTB::SetPenFrame(const TPen& Value) {
  FPenFrame.Assign(Value);
  if (FToolBar) FToolBar->SetPenFrame(FPenFrame);
}

void TSRVCustomPropertyTB::SetBorderWidth(int Value) {
  FBorderWidth = Value;
  if (FToolBar) FToolBar->SetBorderWidth(Value);
}

void TSRVCustomPropertyTB::SetAlignText(TSRVAlignText Value) {
  FAlignText = Value;
  if (FToolBar) FToolBar->SetAlignText(Value);
}

void TSRVCustomPropertyTB::SetAlignButton(TSRVAlignButton Value) {
  FAlignButton = Value;
  if (FToolBar) FToolBar->SetAlignButton(Value);
}

void TSRVCustomPropertyTB::SetIndent(int Value) {
  FIndent = Value;
  if (FToolBar) FToolBar->SetIndent(Value);
}

void TSRVCustomPropertyTB::SetHintHeight(int Value) {
  FHintHeight = Value;
  if (FToolBar) FToolBar->SetHintHeight(Value);
}

void TSRVCustomPropertyTB::SetHintFont(const TFont& Value) {
  FHintFont.Assign(Value);
  if (FToolBar) FToolBar->SetHintFont(FHintFont);
}

void TSRVCustomPropertyTB::SetHintCancel(const UnicodeString& Value) {
  FHintCancel = Value;
  if (FToolBar) FToolBar->SetHintCancel(Value);
}

void TSRVCustomPropertyTB::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (FToolBar) FToolBar->SetAutoSize(Value);
}

void TSRVCustomPropertyTB::SetSpacer(int Value) {
  FSpacer = Value;
  if (FToolBar) FToolBar->SetSpacer(Value);
}

void TSRVCustomPropertyTB::SetColor(TColor Value) {
  FColor = Value;
  if (FToolBar) FToolBar->SetBarColor(Value);
}

void TSRVCustomPropertyTB::SetColorSelect(TColor Value) {
  FColorSelect = Value;
  if (FToolBar) FToolBar->SetColorSelect(Value);
}

void TSRVCustomPropertyTB::SetColorDown(TColor Value) {
  FColorDown = Value;
  if (FToolBar) FToolBar->SetColorDown(Value);
}

void TSRVCustomPropertyTB::SetColorDisable(TColor Value) {
  FColorDisable = Value;
  if (FToolBar) FToolBar->SetColorDisable(Value);
}

void TSRVCustomPropertyTB::SetButtonWidth(int Value) {
  FButtonWidth = Value;
  if (FToolBar) FToolBar->SetButtonWidth(Value);
}

void TSRVCustomPropertyTB::SetButtonHeight(int Value) {
  FButtonHeight = Value;
  if (FToolBar) FToolBar->SetButtonHeight(Value);
}

void TSRVCustomPropertyTB::SetButtonCol(int Value) {
  FButtonCol = Value;
  if (FToolBar) FToolBar->SetButtonCol(Value);
}

// Only the pointer is kept and nothing here frees it, so the list must live as long as it is in
// use.
void TSRVCustomPropertyTB::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  if (FToolBar) FToolBar->SetImageList(Value);
}

namespace {

// A bar shown fits its buttons; a hidden one takes no room along its strip.
void ShowMenuBar(TSRVCustomToolBar* Bar, bool Visible, bool Horizontal) {
  if (!Bar) return;
  // Auto-size goes off before a bar is hidden, since it could otherwise fit the bar to its buttons
  // again and undo the zero size. Turning it on is also what brings a hidden bar back to its full
  // size.
  Bar->SetAutoSize(Visible);
  if (!Visible) {
    if (Horizontal)
      Bar->SetBounds(Bar->GetLeft(), Bar->GetTop(), 0, Bar->GetHeight());
    else
      Bar->SetBounds(Bar->GetLeft(), Bar->GetTop(), Bar->GetWidth(), 0);
  }
  // Comes last, so that the strips are laid out with the bar's final size.
  LayOutMenuStrips(Bar);
}

}  // namespace

// The base constructor has copied the bar's own values by now; these two calls replace them, in
// the bar too.
TSRVPropertyTBH::TSRVPropertyTBH(TSRVCustomToolBar* ASRVToolBar) : TSRVCustomPropertyTB(ASRVToolBar) {
  SetButtonCol(-1);
  SetHintHeight(0);
}

// A source that is not a TSRVPropertyTBH has no matching visibility or alignment to give, but the
// base class can still copy the settings common to both kinds of bar.
void TSRVPropertyTBH::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSRVPropertyTBH*>(Source)) {
    SetVisible(S->FVisible);
    SetAlign(S->FAlign);
  }
  TSRVCustomPropertyTB::Assign(Source);
}

void TSRVPropertyTBH::SetVisible(bool Value) {
  FVisible = Value;
  ShowMenuBar(ToolBar(), Value, /*Horizontal=*/true);
}

// The bar itself is not told of the alignment; it is kept here and the strips are laid out again.
void TSRVPropertyTBH::SetAlign(TSRVTBAlignH Value) {
  FAlign = Value;
  LayOutMenuStrips(ToolBar());
}

// Differs from the horizontal bar in its column setting, 1 instead of -1.
TSRVPropertyTBV::TSRVPropertyTBV(TSRVCustomToolBar* ASRVToolBar) : TSRVCustomPropertyTB(ASRVToolBar) {
  SetButtonCol(1);
  SetHintHeight(0);
}

void TSRVPropertyTBV::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSRVPropertyTBV*>(Source)) {
    SetVisible(S->FVisible);
    SetAlign(S->FAlign);
  }
  TSRVCustomPropertyTB::Assign(Source);
}

// A hidden vertical bar gives up its height and keeps its width, the reverse of the horizontal
// one.
void TSRVPropertyTBV::SetVisible(bool Value) {
  FVisible = Value;
  ShowMenuBar(ToolBar(), Value, /*Horizontal=*/false);
}

void TSRVPropertyTBV::SetAlign(TSRVTBAlignV Value) {
  FAlign = Value;
  LayOutMenuStrips(ToolBar());
}
