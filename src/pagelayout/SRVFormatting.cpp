// Formatting, margins and units of the page-layout editor: page lengths in UnitsProgram and the
// pixel values at 96 pixels per inch that the inner editors format with.
#include <cmath>

#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"

namespace srvformatting_detail {

// Nearest integer, halves to even.
int Nearest(long double Value) { return static_cast<int>(std::lrint(static_cast<double>(Value))); }

}  // namespace srvformatting_detail

TRVLength TSViroZereEdit::UnitsPerInchH(TRVUnits Units) { return SRVUnitsPerInch(Units); }

TRVLength TSViroZereEdit::UnitsPerInchV(TRVUnits Units) { return SRVUnitsPerInch(Units); }

void TSViroZereEdit::UpdateMarginPix() {
  using srvformatting_detail::Nearest;
  const long double Z = GetViewProperty() ? GetViewProperty()->GetZoomPercent() * 0.01L : 1.0L;
  FLeftMarginPix = Nearest(FLeftMargin100Pix * Z);
  FRightMarginPix = Nearest(FRightMargin100Pix * Z);
  FTopMarginPix = Nearest(FTopMargin100Pix * Z);
  FBottomMarginPix = Nearest(FBottomMargin100Pix * Z);
}

void TSViroZereEdit::RefreshMarginUnit() {
  using srvformatting_detail::Nearest;
  TSRVPageProperty* PP = GetPageProperty();
  TSRVViewProperty* VP = GetViewProperty();
  if (!PP || !VP) return;
  // The factors are single-precision values, as stored settings have always been converted.
  const long double FH = static_cast<float>(UnitsPerInchH(rvuPixels) / UnitsPerInchH(FUnitsProgram));
  const long double FV = static_cast<float>(UnitsPerInchV(rvuPixels) / UnitsPerInchV(FUnitsProgram));
  FLeftMargin100Pix = Nearest(PP->GetLeftMargin() * FH);
  FRightMargin100Pix = Nearest(PP->GetRightMargin() * FH);
  FTopMargin100Pix = Nearest(PP->GetTopMargin() * FV);
  FBottomMargin100Pix = Nearest(PP->GetBottomMargin() * FV);
  FPageWidth100Pix = Nearest(VP->PageWidth * FH);
  FPageHeight100Pix = Nearest(VP->PageHeight * FV);
  UpdateMarginPix();
}

void TSViroZereEdit::SetUnitsProgram(TRVUnits Value) {
  if (Value == FUnitsProgram) return;
  TSRVPageProperty* PP = GetPageProperty();
  TSRVViewProperty* VP = GetViewProperty();
  if (PP && VP) {
    const TRVLength AH = UnitsPerInchH(Value) / UnitsPerInchH(FUnitsProgram);
    const TRVLength AV = UnitsPerInchV(Value) / UnitsPerInchV(FUnitsProgram);
    PP->ScaleLengths(AH, AV);
    VP->PageWidth *= AH;
    VP->PageHeight *= AV;
  }
  FUnitsProgram = Value;
  RefreshMarginUnit();
}
