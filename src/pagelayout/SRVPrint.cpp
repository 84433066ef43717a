// Printing the page-layout editor's pages: the printer information and the print component.
#include "pagelayout/SRVPrint.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/RVFuncs.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SRVPages.h"
#include "pagelayout/SRVSupport.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/PrinterCaps.h"
#include "platform/ui/Printers.h"

namespace srvprint_detail {

// Whether the printer object has something to print on: a printer of the printing system or a
// PDF file standing in for one. A printing system that cannot be asked counts as none.
bool PrinterUsable() {
  try {
    TPrinter* p = Printer();
    if (!p->GetOutputFileName().empty()) return true;
    // Index -1 passes as well, so a non-empty list is turned down just for indexes below -1. An
    // output file name has already answered yes above, without asking the list.
    return p->GetPrinters()->Count() > 0 && p->GetPrinterIndex() >= -1;
  } catch (const EPrinter&) {
    return false;
  }
}

// The current printer's metrics, refreshed before every geometry step (the values of an A4 sheet
// at 600 pixels per inch without a printer).
struct TMetrics {
  // The defaults agree with each other: 4960 / 600 * 25.4 is 209.97 mm and 7015 / 600 * 25.4 is
  // 296.97 mm, which SheetMM rounds to 210 x 297.
  int DpiX = 600, DpiY = 600;
  int OffX = 130, OffY = 150;
  int PhysW = 4960, PhysH = 7015;
  int PrintW = 4676, PrintH = 6700;
  // Both unprintable edges together: 4960 - 4676 = 284 pixels by default, 130 of them before the
  // printable area and 154 after it.
  int UnprintW() const { return PhysW - PrintW; }
  int UnprintH() const { return PhysH - PrintH; }
};

TMetrics UpdatePrinterMetrics() {
  TMetrics m;
  TSRVPrinterMetrics r;
  // The device's values are taken as a set or not at all. Both resolutions must be positive
  // because SheetMM and CalcGrid divide by them.
  if (PrinterUsable() && ReadPrinterMetrics(r) && r.PixelsPerInchX > 0 && r.PixelsPerInchY > 0) {
    m.DpiX = r.PixelsPerInchX;
    m.DpiY = r.PixelsPerInchY;
    m.OffX = r.PhysicalOffsetX;
    m.OffY = r.PhysicalOffsetY;
    m.PhysW = r.PhysicalWidth;
    m.PhysH = r.PhysicalHeight;
    m.PrintW = r.PrintableWidth;
    m.PrintH = r.PrintableHeight;
  }
  return m;
}

bool PrinterLandscape() { return Printer()->GetOrientation() == poPrinterLandscape; }

void SetPrinterOrientation(TPrinterOrientation o) {
  const TPrinterOrientationKind k = o == poLandscape ? poPrinterLandscape : poPrinterPortrait;
  // A printer that already has the orientation is not written to.
  if (Printer()->GetOrientation() != k) Printer()->SetOrientation(k);
}

// Floor when within 0.001 of it, else Ceil.
double WholeSheets(double Count) {
  // The tolerance keeps a rounding residue from costing a sheet: 2.0004 gives 2, while 2.01 gives
  // 3 and 0.5 gives 1.
  const double f = std::floor(Count);
  return Count - f < 0.001 ? f : std::ceil(Count);
}

// Takes a percentage and returns a factor rounded to hundredths: 70.7 becomes 0.71.
double Percent(double Value) { return SRVRound(Value) / 100.0; }

bool InPageSet(int PageNo, TRVPageSet Set) {
  switch (Set) {
    case rvpsOdd: return PageNo % 2 == 1;
    case rvpsEven: return PageNo % 2 == 0;
    default: return true;
  }
}

}  // namespace srvprint_detail

// ---- paper list -------------------------------------------------------------------------------

void TSRVPrinterPaperFormatList::SetItems(int Index, TSRVPrinterPaperFormat* Value) {
  // A refused Value is neither stored nor deleted, so it stays with the caller.
  if (!Value || Index < 0 || Index >= Count()) return;
  delete Items(Index);
  Put(Index, Value);
}

// ---- printer information ----------------------------------------------------------------------

TSRVPrtInfo::TSRVPrtInfo(bool GetPrinterDataImmediatly) {
  // Without the immediate update the information context is made by the first question that
  // reaches InfoDC.
  if (GetPrinterDataImmediatly) UpdateCurPrinterData();
}

TSRVPrtInfo::~TSRVPrtInfo() {
  if (FPrinterDCCreated && FPrinterDC) DeleteDC(FPrinterDC);
}

bool TSRVPrtInfo::IsPrinter() const { return srvprint_detail::PrinterUsable(); }

// The old context goes first, so that none is left when there is no printer. In that case Device,
// Driver and Port keep their earlier values. Otherwise Driver is emptied and Port receives the
// output file name.
void TSRVPrtInfo::UpdateCurPrinterData() {
  if (FPrinterDCCreated && FPrinterDC) DeleteDC(FPrinterDC);
  FPrinterDC = nullptr;
  FPrinterDCCreated = false;
  if (!IsPrinter()) return;
  FPrinterDC = CreatePrinterDC();
  FPrinterDCCreated = FPrinterDC != nullptr;
  Device = Printer()->GetPrinterName();
  Driver.clear();
  Port = Printer()->GetOutputFileName();
}

HDC TSRVPrtInfo::InfoDC() {
  // The flag stays false when the context could not be made, so the next question tries again.
  if (!FPrinterDCCreated && IsPrinter()) {
    FPrinterDC = CreatePrinterDC();
    FPrinterDCCreated = FPrinterDC != nullptr;
  }
  return FPrinterDC;
}

// Fallback answers in two cases: there is no printer, or its context could not be made. The
// printer is looked for again on each question.
int TSRVPrtInfo::Caps(int Index, int Fallback) {
  if (!IsPrinter()) return Fallback;
  HDC dc = InfoDC();
  return dc ? GetDeviceCaps(dc, Index) : Fallback;
}

int TSRVPrtInfo::PixelsPerInchX() { return Caps(LOGPIXELSX, 600); }
int TSRVPrtInfo::PixelsPerInchY() { return Caps(LOGPIXELSY, 600); }
int TSRVPrtInfo::PageWidthPixels() { return Caps(PHYSICALWIDTH, 4960); }
int TSRVPrtInfo::PageHeightPixels() { return Caps(PHYSICALHEIGHT, 7015); }
int TSRVPrtInfo::PageResolutionX() { return Caps(HORZRES, 4676); }
int TSRVPrtInfo::PageResolutionY() { return Caps(VERTRES, 6700); }
int TSRVPrtInfo::MarginPixelsX() { return Caps(PHYSICALOFFSETX, 130); }
int TSRVPrtInfo::MarginPixelsY() { return Caps(PHYSICALOFFSETY, 150); }
int TSRVPrtInfo::PageWidthMM() { return Caps(HORZSIZE, 198); }
int TSRVPrtInfo::PageHeightMM() { return Caps(VERTSIZE, 284); }

int TSRVPrtInfo::ConvertPixelsToMM_X(double Value) {
  // At 600 pixels per inch 300 pixels are 12.7 mm and give 12.
  return static_cast<int>(std::trunc(Value * 25.4 / PixelsPerInchX()));
}
int TSRVPrtInfo::ConvertPixelsToMM_Y(double Value) {
  return static_cast<int>(std::trunc(Value * 25.4 / PixelsPerInchY()));
}
int TSRVPrtInfo::ConvertMMToPixels_X(double Value) {
  // Going there and back can lose a millimetre: at 600 pixels per inch 210 mm gives 4960 pixels,
  // and these give 209 mm.
  return static_cast<int>(std::trunc(Value * PixelsPerInchX() / 25.4));
}
int TSRVPrtInfo::ConvertMMToPixels_Y(double Value) {
  return static_cast<int>(std::trunc(Value * PixelsPerInchY() / 25.4));
}

// A true result must be paired with EndUpdate; after false there is nothing to end. The
// information context is replaced on the way, so a handle taken from PrinterDC() earlier must not
// be used afterwards.
bool TSRVPrtInfo::BeginUpdate() {
  UpdateCurPrinterData();
  if (!IsPrinter()) return false;
  ++FUpdateDepth;
  return true;
}

void TSRVPrtInfo::EndUpdate() {
  if (FUpdateDepth > 0) --FUpdateDepth;
}

int TSRVPrtInfo::GetPaperSizeCode() {
  if (!BeginUpdate()) return -1;
  // The code is found from the paper's measurements in tenths of a millimetre, not read from the
  // printer's settings.
  const int code = PrinterPaperCodeOf(GetPaperWidth(), GetPaperHeight());
  EndUpdate();
  return code;
}

void TSRVPrtInfo::SetPaperSizeCode(int Value) {
  if (!BeginUpdate()) return;
  int w = 0, h = 0;
  // A code for which no size is found leaves the paper as it was.
  if (PrinterPaperSizeOf(Value, w, h)) Printer()->SetPaperSize(w, h);
  EndUpdate();
}

int TSRVPrtInfo::GetPaperWidth() {
  if (!IsPrinter()) return -1;
  TPrinter* p = Printer();
  // A size set on the printer wins; the device's metrics are used just when none is set.
  if (p->GetPaperWidth() > 0) return p->GetPaperWidth();
  // The device's default paper, portrait.
  const TPrinterMetrics m = p->GetMetrics();
  const int w = p->GetOrientation() == poPrinterLandscape ? m.PhysicalHeight : m.PhysicalWidth;
  // Pixels to tenths of a millimetre: 4960 * 254 / 600 = 2099.7, rounded to 2100.
  return static_cast<int>(std::lround(w * 254.0 / m.PixelsPerInchX));
}

int TSRVPrtInfo::GetPaperHeight() {
  if (!IsPrinter()) return -1;
  TPrinter* p = Printer();
  if (p->GetPaperHeight() > 0) return p->GetPaperHeight();
  const TPrinterMetrics m = p->GetMetrics();
  const int h = p->GetOrientation() == poPrinterLandscape ? m.PhysicalWidth : m.PhysicalHeight;
  return static_cast<int>(std::lround(h * 254.0 / m.PixelsPerInchY));
}

TPrinterOrientation TSRVPrtInfo::GetOrientation() const {
  if (!IsPrinter()) return poPortrait;
  return srvprint_detail::PrinterLandscape() ? poLandscape : poPortrait;
}

void TSRVPrtInfo::SetOrientation(TPrinterOrientation Value) {
  if (GetOrientation() != Value) srvprint_detail::SetPrinterOrientation(Value);
}

// The list belongs to this object and is refilled by the next call made with a printer, so callers
// must not keep its items.
TSRVPrinterPaperFormatList* TSRVPrtInfo::PaperFormatsList() {
  if (!IsPrinter()) return &FPaperFormatsList;
  UpdateCurPrinterData();
  FPaperFormatsList.Clear();
  for (const TPrinterPaper& paper : Printer()->GetPapers()) {
    auto* f = new TSRVPrinterPaperFormat;
    // Names are cut to 64 characters.
    f->Name = paper.Name.substr(0, 64);
    f->PaperSizeCode = paper.Code;
    f->PaperSize = TPoint{paper.WidthTenthsMM, paper.HeightTenthsMM};
    FPaperFormatsList.Add(f);
  }
  return &FPaperFormatsList;
}

// ---- the print component ----------------------------------------------------------------------

TSRVPrint::TSRVPrint(TComponent* AOwner) : TComponent(AOwner) {
  // No editor is bound yet, so the closing EndUpdate brings the lock back to zero without
  // computing or notifying.
  BeginUpdate();
  SRVPrtInfo = new TSRVPrtInfo(true);
  EndUpdate();
}

TSRVPrint::~TSRVPrint() {
  // The editor is not owned and is just let go; the printer information is owned and deleted.
  FSViroZereEdit = nullptr;
  delete SRVPrtInfo;
}

void TSRVPrint::EndUpdate() {
  // A surplus EndUpdate cannot take the lock below zero, but it still recalculates.
  if (FLockCount > 0) --FLockCount;
  if (FLockCount == 0) RecalculateAndNotify();
}

// The lock holds back the notification, not the calculation: with an editor bound the geometry is
// recomputed even while locked. PrintFrame relies on this when it calls here under its own lock.
void TSRVPrint::RecalculateAndNotify() {
  if (!FSViroZereEdit) return;
  calculateSize();
  if (FLockCount == 0 && OnUpdateData) OnUpdateData(this);
}

void TSRVPrint::SetSViroZereEdit(TSViroZereEdit* Value) {
  // Binding the same editor again does nothing, and binding null just detaches. A new editor runs
  // the current mode, since the counts depend on its page size.
  if (Value == FSViroZereEdit) return;
  FSViroZereEdit = Value;
  if (FSViroZereEdit) RunMode();
}

void TSRVPrint::calculateSize() {
  srvprint_detail::UpdatePrinterMetrics();
  int w = SRVPrtInfo->PageWidthPixels(), h = SRVPrtInfo->PageHeightPixels();
  // Takes back the printer's own rotation, so that the page's orientation (FPageW, FPageH) and the
  // component's orientation (the frame) can be applied separately below.
  if (srvprint_detail::PrinterLandscape()) std::swap(w, h);
  FPageW = w;
  FPageH = h;
  if (FSViroZereEdit && FSViroZereEdit->GetPageProperty()->GetOrientation() == poLandscape) std::swap(FPageW, FPageH);
  FFrameWidthPix = w;
  FFrameHeightPix = h;
  if (FOrientation == poLandscape) std::swap(FFrameWidthPix, FFrameHeightPix);
  // A named format derives the counts from its paper size again, while srvfmCustom keeps the
  // counts already stored. The mode calculations therefore set srvfmCustom, or their counts would
  // be replaced here.
  if (FPageFormat != srvfmCustom)
    ApplyPosterFormat(FPageFormat);
  else
    SetFrameCounts(FFrameCountX, FFrameCountY);
  // SetFrameCounts has already done this, with the same result. It matters when ApplyPosterFormat
  // returned early because no editor is bound.
  FinishGeometry();
}

void TSRVPrint::FinishGeometry() {
  // The size of the page image over its frames, where 0.71 of a 4960 pixel frame is 3521.6. The
  // lower bound of 0.001 keeps the size above zero for a zero or negative count.
  FTotalFrameWPix = std::max(FFrameCountX, 0.001) * FFrameWidthPix;
  FTotalFrameHPix = std::max(FFrameCountY, 0.001) * FFrameHeightPix;
  // A scaled image fills the whole sheets, which makes the centring offsets below zero. Otherwise
  // an image 3521.6 wide on a 4960 pixel sheet starts at (4960 - 3521.6) / 2 = 719.2.
  FRealWidth = FScaleImage ? FPageWidthPix : FTotalFrameWPix;
  FRealHeight = FScaleImage ? FPageHeightPix : FTotalFrameHPix;
  FOffXPix = FCenter ? (FPageWidthPix - FRealWidth) * 0.5 : 0;
  FOffYPix = FCenter ? (FPageHeightPix - FRealHeight) * 0.5 : 0;
}

void TSRVPrint::SetFrameCounts(double CountX, double CountY) {
  FFrameCountX = CountX;
  FFrameCountY = CountY;
  if (FIntegerCount) {
    FFrameCountX = srvprint_detail::WholeSheets(FFrameCountX);
    FFrameCountY = srvprint_detail::WholeSheets(FFrameCountY);
  }
  // The page area covers whole sheets even where the count stays fractional: a count of 1.41 on
  // 4960 pixel frames gives 2 * 4960 = 9920. With FIntegerCount the count itself has become 2
  // above.
  FPageWidthPix = std::floor(srvprint_detail::WholeSheets(FFrameCountX) * FFrameWidthPix);
  FPageHeightPix = std::floor(srvprint_detail::WholeSheets(FFrameCountY) * FFrameHeightPix);
  FinishGeometry();
}

void TSRVPrint::ApplyPosterFormat(TSRVPageFormat Format) {
  if (!FSViroZereEdit) return;
  FPageFormat = Format;
  const srvprint_detail::TMetrics m = srvprint_detail::UpdatePrinterMetrics();
  TRVLength W = 0, H = 0;
  FSViroZereEdit->GetPageProperty()->ConvertPageFormatToPageSize(Format, rvuMillimeters, W, H);
  // For a landscape page the format's height becomes the width, converted at the vertical
  // resolution. These pixel sizes serve the division below; SetFrameCounts then replaces them with
  // whole-sheet sizes.
  if (FSViroZereEdit->GetPageProperty()->GetOrientation() == poLandscape) {
    FPageWidthPix = SRVPrtInfo->ConvertMMToPixels_Y(static_cast<double>(H));
    FPageHeightPix = SRVPrtInfo->ConvertMMToPixels_X(static_cast<double>(W));
  } else {
    FPageWidthPix = SRVPrtInfo->ConvertMMToPixels_X(static_cast<double>(W));
    FPageHeightPix = SRVPrtInfo->ConvertMMToPixels_Y(static_cast<double>(H));
  }
  // With physical offsets in use just the printable part of a sheet counts: 4960 - 284 = 4676 by
  // default.
  const double availW = m.PhysW - (FUsePhysicalOffsets ? m.UnprintW() : 0);
  const double availH = m.PhysH - (FUsePhysicalOffsets ? m.UnprintH() : 0);
  // Pulls a count lying within 0.001 of a whole number onto it, from either side. A 420 mm width
  // is 9921 pixels at 600 per inch, and 9921 / 4960 = 2.0002 must stay two sheets, not become
  // three.
  auto snap = [](double c) {
    if (c - std::floor(c) < 0.001) c = std::floor(c);
    if (std::abs(c - std::round(c)) < 0.001) c = std::round(c);
    return c;
  };
  SetFrameCounts(snap(FPageWidthPix / std::max(availW, 1.0)), snap(FPageHeightPix / std::max(availH, 1.0)));
}

// ---- mode calculations ------------------------------------------------------------------------

namespace srvprint_detail {

// Page size of the bound editor in millimetres.
void PageMM(TSViroZereEdit* Edit, double& Wp, double& Hp) {
  const TSRVPageProperty* pp = Edit->GetPageProperty();
  // The page size is kept in the editor's program units, so it is divided by the units per inch of
  // each direction before the step to millimetres. Edit must not be null.
  Wp = static_cast<double>(pp->GetPageWidth()) * 25.4 /
       static_cast<double>(TSViroZereEdit::UnitsPerInchH(Edit->GetUnitsProgram()));
  Hp = static_cast<double>(pp->GetPageHeight()) * 25.4 /
       static_cast<double>(TSViroZereEdit::UnitsPerInchV(Edit->GetUnitsProgram()));
}

void SheetMM(const TMetrics& m, double& Ws, double& Hs) {
  // Measures the whole sheet, unprintable edges included, in whole millimetres: 4960 pixels at 600
  // per inch give 210.
  Ws = SRVRound(static_cast<double>(m.PhysW) / m.DpiX * 25.4);
  Hs = SRVRound(static_cast<double>(m.PhysH) / m.DpiY * 25.4);
}

// Fits the page into a sheet keeping its aspect.
void FitCounts(double Wp, double Hp, double Ws, double Hs, double& X, double& Y) {
  // t is the width, in percent of the sheet, of a page enlarged or reduced until its height fills
  // the sheet. If that fits, the height decides, otherwise the width does. A 297 x 210 page on a
  // 210 x 297 sheet has t = 200, so X is 1 and Y is 0.5. The test uses the rounded value, so 100.4
  // percent still fits.
  const double t = Wp * Hs / Hp * 100 / Ws;
  if (SRVRound(t) / 100.0 <= 1) {
    X = Percent(t);
    Y = 1;
  } else {
    X = 1;
    Y = Percent(Hp * Ws / Wp * 100 / Hs);
  }
}

}  // namespace srvprint_detail

void TSRVPrint::RunMode() {
  // A mode set under a lock is stored but not calculated, and the final EndUpdate does not come
  // back here: it recomputes the geometry from the stored format and counts.
  if (!FSViroZereEdit || FLockCount > 0) return;
  switch (FPrintMode) {
    case srvpStretchToFit: CalcStretchToFit(); break;
    case srvpStretchIfLarger: CalcStretchIfLarger(); break;
    case srvpTiles: CalcNatural(); break;
    case srvpGrid: CalcGrid(); break;
    case srvpAuto: CalcAuto(); break;
    case srvpPoster:
      // A poster has no counts of its own to work out. Releasing the lock recalculates, and
      // calculateSize takes the counts from FPageFormat.
      BeginUpdate();
      EndUpdate();
      break;
  }
}

void TSRVPrint::CalcStretchToFit() {
  BeginUpdate();
  // Must be custom before the lock is released, or calculateSize would put the format's counts in
  // place of the fitted ones.
  FPageFormat = srvfmCustom;
  double Wp, Hp, Ws, Hs, X, Y;
  srvprint_detail::SheetMM(srvprint_detail::UpdatePrinterMetrics(), Ws, Hs);
  srvprint_detail::PageMM(FSViroZereEdit, Wp, Hp);
  srvprint_detail::FitCounts(Wp, Hp, Ws, Hs, X, Y);
  SetFrameCounts(X, Y);
  EndUpdate();
}

void TSRVPrint::CalcStretchIfLarger() {
  double Wp, Hp, Ws, Hs;
  srvprint_detail::SheetMM(srvprint_detail::UpdatePrinterMetrics(), Ws, Hs);
  srvprint_detail::PageMM(FSViroZereEdit, Wp, Hp);
  // Two millimetres of excess are tolerated: on a 210 mm wide sheet a 212 mm page keeps its
  // natural size and a 213 mm page is reduced.
  if (Wp > Ws + 2 || Hp > Hs + 2)
    CalcStretchToFit();
  else
    CalcNatural();
}

void TSRVPrint::CalcNatural() {
  BeginUpdate();
  FPageFormat = srvfmCustom;
  double Wp, Hp, Ws, Hs;
  srvprint_detail::SheetMM(srvprint_detail::UpdatePrinterMetrics(), Ws, Hs);
  srvprint_detail::PageMM(FSViroZereEdit, Wp, Hp);
  // The page at its own size, as a part of the sheet: 148 mm on 210 mm gives 0.70. Counts above 1
  // spread it over several sheets.
  SetFrameCounts(srvprint_detail::Percent(Wp * 100 / Ws), srvprint_detail::Percent(Hp * 100 / Hs));
  EndUpdate();
}

void TSRVPrint::CalcGrid() {
  BeginUpdate();
  FPageFormat = srvfmCustom;
  const srvprint_detail::TMetrics m = srvprint_detail::UpdatePrinterMetrics();
  double Wp, Hp;
  srvprint_detail::PageMM(FSViroZereEdit, Wp, Hp);
  const int pw = FUsePhysicalOffsets ? m.PhysW : m.PrintW, ph = FUsePhysicalOffsets ? m.PhysH : m.PrintH;
  const double Wg = SRVRound(static_cast<double>(pw) / m.DpiX * 25.4);
  const double Hg = SRVRound(static_cast<double>(ph) / m.DpiY * 25.4);
  const int cols = std::max(FPageColCount, 1), rows = std::max(FPageRowCount, 1);
  // Cells first take their width from the columns and their height from the page's aspect. If the
  // rows then do not fit, the height decides. For a 210 x 297 page on an equal area, 2 columns
  // give cells of 105 x 148.5, which leaves room for 2 rows; asking for 3 rows reduces them to 70
  // x 99.
  double cw = Wg / cols, ch = Hp * cw / Wp;
  if (rows > Hg / ch) {
    ch = Hg / rows;
    cw = Wp * ch / Hp;
  }
  SetFrameCounts(srvprint_detail::Percent(cw * 100 / Wg), srvprint_detail::Percent(ch * 100 / Hg));
  EndUpdate();
}

void TSRVPrint::CalcAuto() {
  BeginUpdate();
  // The printer and the component both take the page's orientation before sizes are compared.
  const TPrinterOrientation o = FSViroZereEdit->GetPageProperty()->GetOrientation();
  if (srvprint_detail::PrinterUsable()) srvprint_detail::SetPrinterOrientation(o);
  FOrientation = o;
  double Wp, Hp, Ws, Hs;
  srvprint_detail::SheetMM(srvprint_detail::UpdatePrinterMetrics(), Ws, Hs);
  srvprint_detail::PageMM(FSViroZereEdit, Wp, Hp);
  const bool landscape = srvprint_detail::PrinterLandscape();
  if (landscape) std::swap(Ws, Hs);
  if (std::abs(Ws - Wp) > 2 || std::abs(Hs - Hp) > 2) {
    TSRVPrinterPaperFormat* found = nullptr;
    TSRVPrinterPaperFormatList* list = SRVPrtInfo->PaperFormatsList();
    for (int i = 0; i < list->Count() && !found; ++i) {
      double w = list->Items(i)->PaperSize.X * 0.1, h = list->Items(i)->PaperSize.Y * 0.1;
      if (landscape) std::swap(w, h);
      // The first paper within 2 mm of the page in both directions is taken.
      if (std::abs(w - Wp) <= 2 && std::abs(h - Hp) <= 2) found = list->Items(i);
    }
    if (!found) {
      // The lock is released by hand, without the recalculation EndUpdate would do:
      // CalcStretchIfLarger takes its own lock and recalculates when it ends.
      --FLockCount;
      CalcStretchIfLarger();
      return;
    }
    Printer()->SetPaperSize(found->PaperSize.X, found->PaperSize.Y);
    Ws = found->PaperSize.X * 0.1;
    Hs = found->PaperSize.Y * 0.1;
    if (landscape) std::swap(Ws, Hs);
  }
  RecalculateAndNotify();
  FPageFormat = srvfmCustom;
  // The same choice as in FitCounts: a is the width the page would have if its height filled the
  // sheet.
  const double a = Hs * Wp / Hp;
  double X, Y;
  if (SRVRound(a * 100 / Ws) / 100.0 <= 1) {
    X = srvprint_detail::Percent(a * 100 / Ws);
    Y = 1;
  } else {
    X = 1;
    Y = srvprint_detail::Percent(Ws * Hp / Wp * 100 / Hs);
  }
  SetFrameCounts(X, Y);
  EndUpdate();
}

// ---- property writes --------------------------------------------------------------------------

void TSRVPrint::ReRunModeUnlessPoster() {
  // In poster mode the recalculation alone is enough, since no mode calculation is needed there.
  // For the other modes SetPrintMode is called with the unchanged value just to run the
  // calculation again.
  if (FPrintMode != srvpPoster) SetPrintMode(FPrintMode);
  RecalculateAndNotify();
}

void TSRVPrint::SetPrintMode(TSRVPrintMode Value) {
  // An unchanged value is not skipped, because ReRunModeUnlessPoster depends on the mode being run
  // again.
  FPrintMode = Value;
  if (FSViroZereEdit) RunMode();
}

void TSRVPrint::SetPageFormat(TSRVPageFormat Value) {
  // The format lasts in poster mode. With an editor bound and no lock held, the other modes set it
  // back to srvfmCustom while they calculate.
  FPageFormat = Value;
  ReRunModeUnlessPoster();
}
void TSRVPrint::SetClipMargins(bool Value) {
  FClipMargins = Value;
  ReRunModeUnlessPoster();
}
void TSRVPrint::SetMirrorMargins(bool Value) {
  FMirrorMargins = Value;
  ReRunModeUnlessPoster();
}
void TSRVPrint::SetUsePhysicalOffsets(bool Value) {
  FUsePhysicalOffsets = Value;
  ReRunModeUnlessPoster();
}
void TSRVPrint::SetCenter(bool Value) {
  FCenter = Value;
  ReRunModeUnlessPoster();
}

void TSRVPrint::SetOrientation(TPrinterOrientation Value) {
  // Without a printer the value is not even stored.
  if (!srvprint_detail::PrinterUsable()) return;
  FOrientation = Value;
  srvprint_detail::SetPrinterOrientation(Value);
  ReRunModeUnlessPoster();
}

void TSRVPrint::SetIntegerCount(bool Value) {
  // Switching this on overwrites the stored counts with whole ones. With a custom format a count
  // of 1.41 turned into 2 stays 2 after switching it off again.
  FIntegerCount = Value;
  RecalculateAndNotify();
}
void TSRVPrint::SetScaleImage(bool Value) {
  FScaleImage = Value;
  RecalculateAndNotify();
}
void TSRVPrint::SetAutoUpdate(bool Value) {
  FAutoUpdate = Value;
  RecalculateAndNotify();
}

void TSRVPrint::SetFrameCountX(double Value) {
  // A count set by hand needs both resets: a named format would replace it during the
  // recalculation, and whole counts would turn 1.5 into 2.
  FPageFormat = srvfmCustom;
  FIntegerCount = false;
  FFrameCountX = Value;
  RecalculateAndNotify();
}
void TSRVPrint::SetFrameCountY(double Value) {
  FPageFormat = srvfmCustom;
  FIntegerCount = false;
  FFrameCountY = Value;
  RecalculateAndNotify();
}
void TSRVPrint::SetPageWidthPix(double Value) {
  FPageFormat = srvfmCustom;
  FPageWidthPix = Value;
  RecalculateAndNotify();
}
void TSRVPrint::SetPageHeightPix(double Value) {
  FPageFormat = srvfmCustom;
  FPageHeightPix = Value;
  RecalculateAndNotify();
}

void TSRVPrint::SetPageColCount(int Value) {
  // Stored as given; CalcGrid and DrawFrame treat values below 1 as 1. Outside grid mode the
  // number waits until that mode runs.
  FPageColCount = Value;
  if (FPrintMode == srvpGrid && FSViroZereEdit) {
    CalcGrid();
    RecalculateAndNotify();
  }
}
void TSRVPrint::SetPageRowCount(int Value) {
  FPageRowCount = Value;
  if (FPrintMode == srvpGrid && FSViroZereEdit) {
    CalcGrid();
    RecalculateAndNotify();
  }
}

// ---- drawing and printing ---------------------------------------------------------------------

int TSRVPrint::MirrorShift(int PageNo, double W) {
  // Just even pages move. The shift is the right margin less the left one, scaled from the page's
  // 100% width to W: margins of 100 left and 60 right on an 800 pixel page drawn 4000 wide give
  // (60 - 100) * 4000 / 800 = -200, so the page moves left. An editor must be bound when this line
  // is passed.
  if (!FMirrorMargins || PageNo % 2 != 0) return 0;
  const int w100 = std::max(FSViroZereEdit->GetPageWidth100Pix(), 1);
  return SRVRound(
      (FSViroZereEdit->Pages.GetRightMargin100Pix(PageNo) - FSViroZereEdit->Pages.GetLeftMargin100Pix(PageNo)) * W /
      w100);
}

bool TSRVPrint::DrawFrame(int PageNo, int FrameIndex, TCanvas* Canvas) {
  // Every page is printed or previewed from the whole layout.
  if (FSViroZereEdit) FSViroZereEdit->FinishLayout();
  const int framesX = static_cast<int>(std::ceil(FFrameCountX)), framesY = static_cast<int>(std::ceil(FFrameCountY));
  const bool exists = framesX * framesY >= FrameIndex;
  // In tiles mode the first frame fills the sheet with copies, so a further frame is reported as
  // existing but draws nothing.
  if (!exists || !FSViroZereEdit || (FPrintMode == srvpTiles && FrameIndex > 1)) return exists;
  calculateSize();
  TSViroZereEdit* E = FSViroZereEdit;
  const srvprint_detail::TMetrics m = srvprint_detail::UpdatePrinterMetrics();
  const int pageWd = static_cast<int>(std::floor(FTotalFrameWPix)),
            pageHt = static_cast<int>(std::floor(FTotalFrameHPix));
  const TRect paintRect{0, 0, E->GetPageWidth100Pix(), E->GetPageHeight100Pix()};
  const bool pageNoVisible = E->GetPageProperty()->PageNoVisible;
  const int first = 1, last = E->GetPageCount();
  auto draw = [&](int P, int X, int Y) {
    // Page numbers outside the document are passed over without an error.
    if (P < first || P > last) return;
    E->DrawPageEx(P, pageWd, pageHt, X, Y, Canvas, paintRect, pageNoVisible, FClipMargins, true, false,
                     FMetafileCompatibility, 0);
  };
  // A printer context has its origin at the corner of the printable area. Subtracting the offset
  // measures positions from the sheet's edge instead: a place at 719 is drawn at 719 - 130 = 589.
  const int physX = FUsePhysicalOffsets ? m.OffX : 0, physY = FUsePhysicalOffsets ? m.OffY : 0;
  switch (FPrintMode) {
    case srvpTiles: {
      // As many whole copies as the sheet holds, but at least one: images 1240 wide on a 4960
      // pixel sheet give 4 across.
      const int nx = std::max(m.PhysW / std::max(pageWd, 1), 1), ny = std::max(m.PhysH / std::max(pageHt, 1), 1);
      const int sx = (FCenter ? SRVRound((FPageWidthPix - nx * FTotalFrameWPix) * 0.5) : 0) - physX;
      const int sy = (FCenter ? SRVRound((FPageHeightPix - ny * FTotalFrameHPix) * 0.5) : 0) - physY;
      const int shift = MirrorShift(PageNo, FTotalFrameWPix);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) draw(PageNo, pageWd * i + sx + shift, j * pageHt + sy);
      break;
    }
    case srvpGrid: {
      const int cols = std::max(FPageColCount, 1), rows = std::max(FPageRowCount, 1);
      // PageNo may be any page of the group: with 2 x 2 cells page 6 gives 4 * (5 / 4) + 1 = 5, so
      // the sheet shows pages 5 to 8.
      const int firstOnSheet = cols * rows * ((PageNo - 1) / (cols * rows)) + 1;
      const int sx = (FCenter ? SRVRound((FPageWidthPix - cols * FTotalFrameWPix) * 0.5) : 0) - physX;
      const int sy = (FCenter ? SRVRound((FPageHeightPix - rows * FTotalFrameHPix) * 0.5) : 0) - physY;
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
          const int p = firstOnSheet + j * cols + i;
          // Leaves the current row; the rows after it start at still higher numbers and end at
          // once too.
          if (p > last) break;
          draw(p, pageWd * i + sx + MirrorShift(p, FTotalFrameWPix), j * pageHt + sy);
        }
      break;
    }
    default: {
      // Frames are numbered from 1, row by row: with two frames across, frame 3 is column 0 of row
      // 1.
      const int c = (FrameIndex - 1) % std::max(framesX, 1), r = (FrameIndex - 1) / std::max(framesX, 1);
      // The whole image is drawn for each frame, moved left and up by the frames before it, so
      // that the wanted piece lands on this sheet.
      int offX = SRVRound(FOffXPix - static_cast<double>(FFrameWidthPix) * c);
      int offY = SRVRound(FOffYPix - static_cast<double>(FFrameHeightPix) * r);
      offX += MirrorShift(PageNo, FPageWidthPix);
      draw(PageNo, offX - physX, offY - physY);
      break;
    }
  }
  return true;
}

bool TSRVPrint::PrintFrame(int PageNo, int FrameIndex) {
  if (!srvprint_detail::PrinterUsable() || FrameIndex <= 0) return false;
  // An index past the last frame returns false, which is what ends the loop in PrintFramesEx.
  if (std::ceil(FFrameCountX) * std::ceil(FFrameCountY) < FrameIndex) return false;
  // Keeps OnUpdateData quiet while the frame is printed. TUnlock releases the lock on an exception
  // as well.
  BeginUpdate();
  struct TUnlock {
    TSRVPrint* P;
    ~TUnlock() { P->EndUpdate(); }
  } unlock{this};
  RecalculateAndNotify();
  // The first frame goes on the sheet already open; further frames of the page start their own. A
  // document must therefore have been begun before this call.
  if (PageNo >= 1 && PageNo <= (FSViroZereEdit ? FSViroZereEdit->GetPageCount() : 0) && FrameIndex != 1)
    Printer()->NewPage();
  // The sheet's context, which a new sheet may have changed.
  TCanvas canvas(Printer()->GetHandle());
  // The handle belongs to the printer, so the canvas gives it up before it is destroyed. Being
  // declared after the canvas, this guard runs first.
  struct TDetach {
    TCanvas& C;
    ~TDetach() { C.SetHandle(nullptr); }
  } detach{canvas};
  bool result = false;
  try {
    result = DrawFrame(PageNo, FrameIndex, &canvas);
    // Sent after the frame is drawn, so a frame that failed to draw is not reported.
    if (OnSendingToPrinter) OnSendingToPrinter(FSViroZereEdit, PageNo, FrameIndex, rvpsProceeding);
  } catch (...) {
    // The page is missing from the output: the caller learns which and gets the failure.
    FailedPages.push_back(PageNo);
    throw;
  }
  return result;
}

void TSRVPrint::PrintFramesEx(int PageNo) {
  if (!srvprint_detail::PrinterUsable()) return;
  for (int f = 1; PrintFrame(PageNo, f); ++f) {
  }
}

void TSRVPrint::Print(const UnicodeString& Title, int Copies, bool Collate, TRVPageSet PageSet, bool Ascending) {
  // The page count is final just when the layout is finished, so this comes before the range is
  // taken.
  if (FSViroZereEdit) FSViroZereEdit->FinishLayout();
  if (FSViroZereEdit) PrintPages(1, FSViroZereEdit->GetPageCount(), Title, Copies, Collate, PageSet, Ascending);
}

void TSRVPrint::PrintPages(int FirstPageNo, int LastPageNo, const UnicodeString& Title, int Copies, bool Collate,
                           TRVPageSet PageSet, bool Ascending) {
  // Both refusals come before the printer is looked for, so they are raised without one too.
  if (FPrintMode == srvpGrid && !Ascending)
    throw EViroZereError(std::string_view("Printing in reverse order is not supported for this printing mode"));
  if (FPrintMode == srvpGrid && PageSet != rvpsAll)
    throw EViroZereError(
        std::string_view("Printing only odd or only even pages is not supported for this printing mode"));
  if (!srvprint_detail::PrinterUsable() || !FSViroZereEdit) return;
  FSViroZereEdit->FinishLayout();
  FailedPages.clear();
  SRVPrtInfo->UpdateCurPrinterData();
  TPrinter* printer = Printer();
  printer->SetTitle(Title);
  const int count = FSViroZereEdit->GetPageCount();
  int First = std::max(FirstPageNo, 1), Last = std::min(LastPageNo, count);
  // Both ends are brought into the document: of 10 pages, 3 to 99 becomes 3 to 10, and 20 to 30
  // becomes page 10 alone.
  First = std::max(std::min(First, count), 1);
  Last = std::max(std::min(Last, count), 1);
  // Moves the ends onto pages of the set: odd pages of 2 to 7 start at 3. Odd pages of 4 to 4 give
  // 5 and 3, an empty range, and the job is not started.
  if (!srvprint_detail::InPageSet(First, PageSet)) ++First;
  if (!srvprint_detail::InPageSet(Last, PageSet)) --Last;
  if (Last < First) return;
  // A grid sheet takes a whole group of pages, so the loop goes from group to group.
  int Step = FPrintMode == srvpGrid ? FPageColCount * FPageRowCount : 1;
  if (Step <= 0) return;
  if (!Ascending) {
    std::swap(First, Last);
    Step = -Step;
  }
  Copies = std::max(Copies, 1);
  const int oldCopies = printer->GetCopies();
  int rounds = 1, repeats = 1;
  // Three copies of pages 1 and 2 come out as 1 2 1 2 1 2 when collated, by running the range
  // three times with one printer copy. Otherwise they come out as 1 1 1 2 2 2, made by the printer
  // if it allows that many copies, or by sending each page three times.
  if (Collate) {
    printer->SetCopies(1);
    rounds = Copies;
  } else if (GetDefaultPrinterMaxCopies() >= Copies) {
    printer->SetCopies(Copies);
  } else {
    printer->SetCopies(1);
    repeats = Copies;
  }

  // This outer lock spans the job, so the locks taken by PrintFrame do not reach zero and notify
  // for each frame. TRestore undoes it and puts the old number of copies back, on an exception
  // too.
  BeginUpdate();
  struct TRestore {
    TSRVPrint* P;
    TPrinter* Printer;
    int Copies;
    ~TRestore() {
      P->EndUpdate();
      srvprint_detail::SetPrinterOrientation(P->GetOrientation());
      Printer->SetCopies(Copies);
    }
  } restore{this, printer, oldCopies};
  srvprint_detail::SetPrinterOrientation(FOrientation);
  printer->BeginDoc();
  try {
    // Page 0 and frame 0 mark the start and the end of the job, as opposed to a printed frame.
    if (OnSendingToPrinter) OnSendingToPrinter(FSViroZereEdit, 0, 0, rvpsStarting);
    bool firstSheet = true;
    for (int round = 0; round < rounds; ++round)
      for (int p = First; Step > 0 ? p <= Last : p >= Last; p += Step)
        for (int k = 0; k < repeats; ++k) {
          // The ends fit the set, but the pages between them still alternate. They are skipped
          // before NewPage, so no blank sheet comes out for them.
          if (!srvprint_detail::InPageSet(p, PageSet)) continue;
          // BeginDoc has already opened the first sheet.
          if (!firstSheet) printer->NewPage();
          firstSheet = false;
          if (FPrintMode == srvpGrid) {
            // One sheet shows the whole group.
            PrintFramesEx(p);
          } else {
            // Step is 1 or -1 outside grid mode, so to equals p and a single page is printed here.
            const int to = Step > 0 ? std::min(p + Step - 1, Last) : std::max(p + Step + 1, Last);
            for (int q = p; Step > 0 ? q <= to : q >= to; q += Step > 0 ? 1 : -1) PrintFramesEx(q);
          }
        }
  } catch (...) {
    // Nothing of a job with a missing page is sent (a file being written is removed).
    if (printer->GetPrinting()) printer->Abort();
    throw;
  }
  // Reached just when no page failed, so the finished event stands for a complete job.
  printer->EndDoc();
  if (OnSendingToPrinter) OnSendingToPrinter(FSViroZereEdit, 0, 0, rvpsFinished);
}

