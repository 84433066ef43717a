/*
 * Wraps a printable viewer in a component and exposes its page settings. The base class creates
 * the viewer through a virtual factory, which the derived constructor triggers, and the settings
 * are then stored in the viewer itself rather than here. Millimetre accessors convert to and from
 * the viewer's current units, and they also serve to read older stored forms. A separate
 * properties class describes a virtual printer and works out its resolution.
 */
#include "engine/print/RVPrint.h"

#include "engine/print/RVPrintableViewer.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/SysUtils.h"

TAVRELO_CLASS_INFO(TCustomRVPrint, TComponent)

TAVRELO_CLASS_INFO(TRVVirtualPrinterProperties, TPersistent)

TAVRELO_CLASS_INFO(TRVPrint, TCustomRVPrint)

// ---- TCustomRVPrint -----------------------------------------------------------------------------

TCustomRVPrint::TCustomRVPrint(TComponent* AOwner) : TComponent(AOwner) {}

TCustomRVPrint::~TCustomRVPrint() = default;  // the viewer is an owned component

// To be called from a derived constructor: during the base constructor the virtual call could not
// reach the derived CreateViroZere. The viewer is linked back to this component before the colour
// mode is set.
void TCustomRVPrint::InitViewer() {
  rv = CreateViroZere();
  if (rv) {
    rv->SetRVPrint(this);
    SetColorMode(rvcmPrinterColor);
  }
}

// Numbers count from 1, so with PageNoFromNumber 5 page 1 is shown as 5 and page 3 as 7.
int TCustomRVPrint::GetDispPageNo(int PageNo) { return PageNo + PageNoFromNumber - 1; }

TCustomViroZere* TCustomRVPrint::GetSourceViroZere() { return rv; }

// The palette is updated after the inherited step, once the stored properties have been read.
void TCustomRVPrint::Loaded() {
  TComponent::Loaded();
  UpdatePaletteInfo();
}

// ---- TRVVirtualPrinterProperties -----------------------------------------------------------------

void TRVVirtualPrinterProperties::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVVirtualPrinterProperties*>(Source)) {
    PageWidth = s->PageWidth;
    PixelsPerInch = s->PixelsPerInch;
    PageHeight = s->PageHeight;
    Active = s->Active;
    return;
  }
  // Another kind of source is left to the base class to handle.
  TPersistent::Assign(Source);
}

// The first positive value wins: the printer's own setting, then the override, then the real
// screen. With PixelsPerInch 0 and an override of 120 the result is 120.
int TRVVirtualPrinterProperties::GetActualPixelsPerInchX() const {
  if (PixelsPerInch > 0) return PixelsPerInch;
  if (ScreenPixelsPerInchOverride > 0) return ScreenPixelsPerInchOverride;
  return GetScreenPixelsPerInch();
}

// One resolution serves both axes, so pixels are square.
int TRVVirtualPrinterProperties::GetActualPixelsPerInchY() const { return GetActualPixelsPerInchX(); }

// ---- TRVPrint -----------------------------------------------------------------------------------

TRVPrint::TRVPrint(TComponent* AOwner)
    : TCustomRVPrint(AOwner), FVirtualPrinter(std::make_unique<TRVVirtualPrinterProperties>()) {
  InitViewer();
  if (TPrintableRV* p = GetPrintableRV()) {
    // The unit is set along with the margins because the 20 below is a bare number that means
    // millimetres only through it.
    p->FUnits = rvuMillimeters;
    p->FMargins->SetAll(20);
  }
}

TRVPrint::~TRVPrint() = default;

// Passing this as owner ties the viewer's lifetime to the component, so no explicit delete is
// needed.
TCustomPrintableRV* TRVPrint::CreateViroZere() { return new TPrintableRV(this); }

// The unchecked cast relies on CreateViroZere returning a TPrintableRV; an override must keep to
// that type. The accessors below dereference the result, so they need an existing viewer.
TPrintableRV* TRVPrint::GetPrintableRV() const { return static_cast<TPrintableRV*>(rv); }

TRVUnitsRect* TRVPrint::GetMargins() const { return GetPrintableRV()->FMargins.get(); }
// Assigns into the viewer's own margins object; Value is not kept.
void TRVPrint::SetMargins(TRVUnitsRect* Value) { GetPrintableRV()->FMargins->Assign(Value); }
TRVUnits TRVPrint::GetUnits() const { return GetPrintableRV()->FUnits; }
// Changes the unit alone: margin numbers already stored are not converted here.
void TRVPrint::SetUnits(TRVUnits Value) { GetPrintableRV()->FUnits = Value; }
bool TRVPrint::GetMirrorMargins() const { return GetPrintableRV()->FMirrorMargins; }
void TRVPrint::SetMirrorMargins(bool Value) { GetPrintableRV()->FMirrorMargins = Value; }
bool TRVPrint::GetFacingPages() const { return GetPrintableRV()->FFacingPages; }
void TRVPrint::SetFacingPages(bool Value) { GetPrintableRV()->FFacingPages = Value; }
bool TRVPrint::GetTitlePage() const { return GetPrintableRV()->FTitlePage; }
void TRVPrint::SetTitlePage(bool Value) { GetPrintableRV()->FTitlePage = Value; }

namespace {

// Rounds to whole millimetres, so a margin of one inch, 25.4 mm, reads as 25. Writing that back
// stores 25 mm exactly, not the original inch.
int ToMM(TRVUnits Units, TRVLength Value) {
  return static_cast<int>(Round(ConvertUnitsValue(Units, rvuMillimeters, static_cast<double>(Value))));
}
TRVLength FromMM(TRVUnits Units, int Value) { return ConvertUnitsValue(rvuMillimeters, Units, Value); }

}  // namespace

int TRVPrint::GetLeftMarginMM() const { return ToMM(GetUnits(), GetMargins()->Left); }
void TRVPrint::SetLeftMarginMM(int Value) { GetMargins()->Left = FromMM(GetUnits(), Value); }
int TRVPrint::GetRightMarginMM() const { return ToMM(GetUnits(), GetMargins()->Right); }
void TRVPrint::SetRightMarginMM(int Value) { GetMargins()->Right = FromMM(GetUnits(), Value); }
int TRVPrint::GetTopMarginMM() const { return ToMM(GetUnits(), GetMargins()->Top); }
void TRVPrint::SetTopMarginMM(int Value) { GetMargins()->Top = FromMM(GetUnits(), Value); }
int TRVPrint::GetBottomMarginMM() const { return ToMM(GetUnits(), GetMargins()->Bottom); }
void TRVPrint::SetBottomMarginMM(int Value) { GetMargins()->Bottom = FromMM(GetUnits(), Value); }
// Header and footer positions go through their own accessors, as they are not part of the margins
// rectangle.
int TRVPrint::GetHeaderYMM() const { return ToMM(GetUnits(), GetHeaderY()); }
void TRVPrint::SetHeaderYMM(int Value) { SetHeaderY(FromMM(GetUnits(), Value)); }
int TRVPrint::GetFooterYMM() const { return ToMM(GetUnits(), GetFooterY()); }
void TRVPrint::SetFooterYMM(int Value) { SetFooterY(FromMM(GetUnits(), Value)); }

// Stored forms of an earlier layout carry the margins in whole millimetres: they are read, never
// written.
void TRVPrint::DefineProperties(TFiler& Filer) {
  TCustomRVPrint::DefineProperties(Filer);
  // Builds a read callback around one of the setters. The member pointer is captured by value
  // because the callback outlives this call's parameter.
  const auto reader = [this](void (TRVPrint::*set)(int)) {
    return TReaderProc([this, set](TReader& r) { (this->*set)(r.ReadInteger()); });
  };
  // An empty writer is enough, since the false passed below says there is no data to store.
  const TWriterProc none;
  // The setters convert with the unit in force at the moment of reading, so the unit has to be set
  // before these values arrive.
  Filer.DefineProperty(u"LeftMarginMM", reader(&TRVPrint::SetLeftMarginMM), none, false);
  Filer.DefineProperty(u"RightMarginMM", reader(&TRVPrint::SetRightMarginMM), none, false);
  Filer.DefineProperty(u"TopMarginMM", reader(&TRVPrint::SetTopMarginMM), none, false);
  Filer.DefineProperty(u"BottomMarginMM", reader(&TRVPrint::SetBottomMarginMM), none, false);
  Filer.DefineProperty(u"HeaderYMM", reader(&TRVPrint::SetHeaderYMM), none, false);
  Filer.DefineProperty(u"FooterYMM", reader(&TRVPrint::SetFooterYMM), none, false);
}
