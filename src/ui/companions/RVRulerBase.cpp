// The ruler's values, settings, units and geometry. Painting is RVRulerPaint.cpp, the mouse
// RVRulerMouse.cpp, the table and list editors RVRulerTables.cpp.
#include "ui/companions/RVRulerBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Printers.h"

// Keeps the page size, margins, indents and tab stops of a ruler as lengths in one program unit,
// and converts them to pixels and points through two multipliers. A value set from outside is
// compared, limited to the page unless the ruler is loading, stored, and then announced through a
// virtual Do method that a subclass can override before it reaches the event handler. Tab stops
// report through their collection, which sorts itself and calls back into the ruler. FLoading
// silences much of this, and the destructor relies on that. The multipliers depend on both the
// unit and the screen resolution, so a change of either must pass through SetUnitsProgram.
int RulerRound(Extended Value) {
  // nearbyint rounds halves to even in the default rounding mode.
  const Extended r = std::nearbyint(Value);
  // A cast of a value outside the int range is undefined, so huge lengths are pinned to the limits
  // first.
  if (r > 2147483647.0L) return 2147483647;
  if (r < -2147483647.0L) return -2147483647;
  return static_cast<int>(r);
}

namespace {
constexpr std::uintptr_t PrinterTimerId = 1;
}

// ---- TTab, TTabs ----------------------------------------------------------------------------------

TTab::TTab(TCollection* Collection) : TCollectionItem(Collection) {
  // A new stop takes the ruler's default alignment; outside a collection, or in one without a
  // ruler, the field keeps its initial value.
  if (TCustomRuler* r = Ruler()) FAlign = r->TabSettings()->GetDefaultTabAlign();
}

TCustomRuler* TTab::Ruler() const {
  // The cast is unchecked: a stop may only live in a TTabs collection.
  auto* tabs = static_cast<TTabs*>(GetCollection());
  return tabs ? tabs->Ruler() : nullptr;
}

void TTab::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TTab*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The fields are written directly, so neither the sorting of SetPosition nor the shift of
  // SetAlign happens here. Left already belongs to the copied alignment.
  FAlign = src->FAlign;
  FPosition = src->FPosition;
  Left = src->Left;
  Top = src->Top;
  Leader = src->Leader;
}

// Distance from the glyph's left edge to the stop's anchor, in pixels at 96 per inch; SetAlign
// scales it with S.
static int GlyphOffsetOf(TTabAlign A) {
  switch (A) {
    case taLeftAlign: return 0;
    case taRightAlign: return 5;
    default: return 3;
  }
}

void TTab::SetAlign(TTabAlign Value) {
  if (Value == FAlign) return;
  TCustomRuler* r = Ruler();
  // Must be read before FAlign changes, because GlyphOffset works from the current alignment.
  const int oldOffset = GlyphOffset();
  FAlign = Value;
  const int newOffset = GlyphOffset();
  // Moves the glyph so that its anchor stays put. At 96 pixels per inch, reading left to right, a
  // left stop at Left 100 turned into a right stop goes from offset 0 to 4, so Left becomes 96 and
  // the anchor remains at 100.
  Left += r ? r->S(oldOffset) - r->S(newOffset) : oldOffset - newOffset;
  Changed(false);
}

void TTab::SetPosition(Extended Value) {
  FPosition = Value;
  // Sorting may give this stop a new index, so an index taken before the call can name another
  // stop afterwards. The EndUpdate in SortTabs also reports the change.
  if (auto* tabs = static_cast<TTabs*>(GetCollection())) tabs->SortTabs();
}

Extended TTab::GetPoints() const {
  TCustomRuler* r = Ruler();
  // Without a ruler the position is taken as centimetres: 2.54 gives 72 points.
  return FPosition * (r ? r->GetMultiPoints() : 72 / 2.54L);
}

void TTab::SetPoints(Extended Value) {
  TCustomRuler* r = Ruler();
  SetPosition(Value / (r ? r->GetMultiPoints() : 72 / 2.54L));
}

TTabAlign TTab::DisplayAlign() const {
  TCustomRuler* r = Ruler();
  // Only the shown alignment is mirrored; FAlign keeps the logical one. Centre, decimal and word
  // bar stops look the same in both directions.
  if (r && r->UseRightToLeftRuler()) {
    if (FAlign == taLeftAlign) return taRightAlign;
    if (FAlign == taRightAlign) return taLeftAlign;
  }
  return FAlign;
}

int TTab::GlyphOffset() const {
  // Painting shifts a right stop by 4 (its stem at 5 is two pixels wide), the table of offsets
  // for the anchor by 5; the painter's value serves both so that a stop stays where it is drawn.
  const TTabAlign a = DisplayAlign();
  return a == taRightAlign ? 4 : GlyphOffsetOf(a);
}

TTabs::TTabs(TCustomRuler* ARuler) : TCollection(NewCollectionItem<TTab>), FRuler(ARuler) {}

TPersistent* TTabs::GetOwner() const { return FRuler; }

void TTabs::SortTabs() {
  // FSorting stays set until after EndUpdate, so a change handler that moves a stop during that
  // call does not start a nested sort.
  if (FSorting) return;
  FSorting = true;
  BeginUpdate();
  try {
    // The order is worked out on a separate list because SetIndex shifts the collection's items
    // while the loop below runs.
    std::vector<TTab*> items;
    for (int i = 0; i < Count(); ++i) items.push_back(Items(i));
    // A stable sort keeps stops at equal positions in their existing order.
    std::stable_sort(items.begin(), items.end(), [](TTab* a, TTab* b) { return a->GetPosition() < b->GetPosition(); });
    // Going upwards, the places below i are already final. Positions 5, 2, 3 become 2, 5, 3 after
    // the first move and 2, 3, 5 after the second; the last item then needs none.
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (items[i]->GetIndex() != i) items[i]->SetIndex(i);
  } catch (...) {
    // The update lock and the flag are released on failure too, or the collection would stay
    // silent and unsorted from then on.
    EndUpdate();
    FSorting = false;
    throw;
  }
  EndUpdate();
  FSorting = false;
}

void TTabs::Update(TCollectionItem*) {
  // The loading test also covers destruction, where the ruler sets FLoading before it frees the
  // stops.
  if (!FRuler || FRuler->GetLoading()) return;
  // The block holds back only the change report; the repaint still happens.
  if (!FBlockDoTabChanged) FRuler->DoTabChanged();
  FRuler->RepaintRuler();
}

// ---- settings --------------------------------------------------------------------------------------

void TIndentSettings::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TIndentSettings*>(Source)) {
    FDragCursor = s->FDragCursor;
    // Goes through the setter so that the option rule is applied and the ruler is repainted.
    SetOptions(s->FOptions);
    return;
  }
  TPersistent::Assign(Source);
}

void TIndentSettings::SetDragCursor(int Value) { FDragCursor = Value; }

void TIndentSettings::SetOptions(TIndentOptions Value) {
  // The left indent mark is never shown without the hanging one: asking for the left alone gives
  // both, while the hanging mark may stand alone.
  if (Value.Contains(ioShowLeftIndent)) Value.Include(ioShowHangingIndent);
  if (!Value.Contains(ioShowHangingIndent)) Value.Exclude(ioShowLeftIndent);
  FOptions = Value;
  if (FRuler) FRuler->RepaintRuler();
}

void TMarginSettings::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TMarginSettings*>(Source)) {
    FDragCursor = s->FDragCursor;
    FGripColor = s->FGripColor;
    FGripSize = s->FGripSize;
    FOptions = s->FOptions;
    // The fields above are copied directly so that one repaint serves them all.
    if (FRuler) FRuler->RepaintRuler();
    return;
  }
  TPersistent::Assign(Source);
}

void TMarginSettings::SetDragCursor(int Value) { FDragCursor = Value; }
void TMarginSettings::SetGripColor(TColor Value) {
  FGripColor = Value;
  if (FRuler) FRuler->RepaintRuler();
}
void TMarginSettings::SetGripSize(int Value) {
  FGripSize = Value;
  if (FRuler) FRuler->RepaintRuler();
}
void TMarginSettings::SetOptions(TMarginOptions Value) {
  FOptions = Value;
  if (FRuler) FRuler->RepaintRuler();
}

void TTabSettings::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TTabSettings*>(Source)) {
    FAddTabOnLeftClick = s->FAddTabOnLeftClick;
    FDefaultTabAlign = s->FDefaultTabAlign;
    FDeleteCursor = s->FDeleteCursor;
    FDragCursor = s->FDragCursor;
    SetOptions(s->FOptions);
    return;
  }
  TPersistent::Assign(Source);
}

void TTabSettings::SetOptions(TTabOptions Value) {
  FOptions = Value;
  if (!FRuler) return;
  // Without advanced tabs each existing stop is turned into a left one. The former alignments are
  // not kept, so switching the option on again does not bring them back.
  if (!Value.Contains(toAdvancedTabs))
    for (int i = 0; i < FRuler->Tabs()->Count(); ++i) FRuler->Tabs()->Items(i)->SetAlign(taLeftAlign);
  FRuler->RepaintRuler();
}

TRulerTexts::TRulerTexts(TCustomRuler* ARuler) : FRuler(ARuler) {
  // The order must match TRulerTextItem, whose values index FTexts. A new text needs its string at
  // the same place, since a list that is too short ends in null pointers.
  static const char16_t* const initial[RulerTextCount] = {
      u"Resize table column",  u"First Indent",        u"Left Indent",      u"Hanging Indent",
      u"Right Indent",         u"Decrease level",      u"Increase level",   u"Bottom margin",
      u"Left margin",          u"Right margin",        u"Top margin",       u"Resize table row",
      u"Center aligned tab",   u"Decimal aligned tab", u"Left aligned tab", u"Right aligned tab",
      u"Word Bar aligned tab", u"Center align",        u"Decimal align",    u"Left align",
      u"Right align",          u"Word Bar align"};
  for (int i = 0; i < RulerTextCount; ++i) FTexts[i] = initial[i];
}

void TRulerTexts::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRulerTexts*>(Source)) {
    // Copies the texts without raising OnRulerTextChanged, unlike Set.
    for (int i = 0; i < RulerTextCount; ++i) FTexts[i] = s->FTexts[i];
    return;
  }
  TPersistent::Assign(Source);
}

void TRulerTexts::Set(TRulerTextItem Item, const UnicodeString& Value) {
  // Item is used as an index unchecked, so it must be below RulerTextCount.
  FTexts[Item] = Value;
  if (OnRulerTextChanged) OnRulerTextChanged(FRuler, Item);
}

// ---- the ruler: construction and values ----------------------------------------------------------

TCustomRuler::TCustomRuler(TComponent* AOwner) : TCustomControl(AOwner) {
  FIndentSettings = std::make_unique<TIndentSettings>(this);
  FMarginSettings = std::make_unique<TMarginSettings>(this);
  FTabSettings = std::make_unique<TTabSettings>(this);
  FRulerTexts = std::make_unique<TRulerTexts>(this);
  FTabs = std::make_unique<TTabs>(this);
  FTableEditor = std::make_unique<TRulerTableEditor>(this);
  FListEditor = std::make_unique<TRulerListEditor>(this);
  SetBounds(0, 0, 600, 25);
  FIndents[itBoth].Graphic = igRectangle;
  FIndents[itFirst].Graphic = igDown;
  FIndents[itLeft].Graphic = igUp;
  FIndents[itRight].Graphic = igUp;
  // A ruler on a form gets its margins from what it follows; one made alone shows an inch.
  const Extended m = AOwner ? 0 : 2.54L;
  // Written directly, so no margin event fires during construction.
  for (TMargin& g : FMargins) g.Value = m;
  FScreenRes = GetScreenLogPixels();
  if (FScreenRes <= 0) FScreenRes = 96;
  // S scales glyphs by this value, while lengths use FScreenRes. SetScreenRes changes only the
  // latter.
  FPixelsPerInch = FScreenRes;
  // The ruler starts out in centimetres, hence the 2.54 here and in the next line.
  FMultiPixels = FScreenRes / 2.54L;
  FMultiPoints = 72 / 2.54L;
  // An eighth of an inch: 12 pixels at 96 per inch.
  FItemSeparation = RulerRound(UnitsToPixs(0.3175L));
  SetColor(clWindow);
}

TCustomRuler::~TCustomRuler() {
  // The selector is told first, while the ruler is still whole.
  if (FSelector) FSelector->RulerDestroyed(this);
  // Asking for the handle could create a window, so it is only read when one exists.
  if (FTimerId && HandleAllocated()) KillTimer(GetHandle(), FTimerId);
  // The collections call back into the ruler while they free their items.
  FLoading = true;
  FTabTrace.reset();
  // Freed here rather than with the other members, so that the callbacks still find a complete
  // ruler.
  FTableEditor.reset();
  FTabs.reset();
}

void TCustomRuler::SetFirstIndent(Extended Value) {
  if (RulerSame(Value, FIndents[itFirst].Position)) return;
  if (!FLoading) {
    const bool keep = FIndentSettings->GetOptions().Contains(ioKeepWithinMargins);
    const Extended start = StartMargin();
    const Extended text = FPageWidth - GetRightMargin() - GetLeftMargin();
    // Without ioKeepWithinMargins the first line may reach into the start margin, up to the page
    // edge.
    const Extended bound = keep ? 0 : -start;
    // The left indent is stored relative to the first line, so the excess moves into it. With a
    // bound of 0, a request for -1 and a left part of 2 gives first 0 and left 1: the hanging edge
    // stays at 1, where -1 + 2 had put it.
    if (Value < bound) {
      // The hanging part takes up what the first line cannot go.
      FIndents[itLeft].Position += keep ? Value : Value - bound;
      Value = bound;
    }
    if (Value > text) {
      FIndents[itLeft].Position += Value - text;
      Value = text;
    }
    // The first line may be back where it was while the hanging part has moved, hence the repaint.
    if (RulerSame(Value, FIndents[itFirst].Position)) {
      RepaintRuler();
      return;
    }
  }
  FIndents[itFirst].Position = Value;
  if (FLoading) return;
  DoIndentChanged();
  RepaintRuler();
}

void TCustomRuler::SetLeftIndent(Extended Value) {
  if (RulerSame(Value, FIndents[itLeft].Position)) return;
  if (!FLoading) {
    const bool keep = FIndentSettings->GetOptions().Contains(ioKeepWithinMargins);
    const Extended first = FIndents[itFirst].Position;
    const Extended text = FPageWidth - GetRightMargin() - GetLeftMargin();
    // Value counts from the first line, so the limit applies to the sum of both: with a first
    // indent of 2 the lowest value is -2.
    if (keep && first + Value < 0) Value = -first;
    if (!keep && first + Value < -StartMargin()) Value = -StartMargin() - first;
    // Applied last, so the right limit wins over the left one. With a text width of 16, right
    // indent 1 and first indent 2, a request for 14 becomes 13.
    if (first + Value >= text - FIndents[itRight].Position) Value = text - FIndents[itRight].Position - first;
    // Pushing on against a limit changes nothing, so no event is raised for it.
    if (RulerSame(Value, FIndents[itLeft].Position)) return;
  }
  FIndents[itLeft].Position = Value;
  if (FLoading) return;
  DoIndentChanged();
  RepaintRuler();
}

void TCustomRuler::SetRightIndent(Extended Value) {
  if (RulerSame(Value, FIndents[itRight].Position)) return;
  if (!FLoading) {
    const bool keep = FIndentSettings->GetOptions().Contains(ioKeepWithinMargins);
    const Extended start = StartMargin(), end = EndMargin();
    // The right indent counts inwards from the end margin; a negative one reaches into that
    // margin. At the other end it stops at the first line: page 21, margins 2.5 each and a first
    // indent of 1 allow at most 15.
    const Extended bound = keep ? 0 : -end;
    if (Value < bound)
      Value = bound;
    else if (FPageWidth - end - Value <= start + FIndents[itFirst].Position)
      Value = FPageWidth - end - start - FIndents[itFirst].Position;
    if (RulerSame(Value, FIndents[itRight].Position)) return;
  }
  FIndents[itRight].Position = Value;
  if (FLoading) return;
  DoIndentChanged();
  RepaintRuler();
}

void TCustomRuler::SetMargin(TMarginType M, Extended Value) {
  if (RulerSame(Value, FMargins[M].Value)) return;
  if (!FLoading) {
    const bool vertical = M == mtTop || M == mtBottom;
    const Extended extent = vertical ? FPageHeight : FPageWidth;
    // The two margins of one direction share the page, so each is limited by its opposite.
    const TMarginType other = M == mtTop ? mtBottom : M == mtBottom ? mtTop : M == mtLeft ? mtRight : mtLeft;
    if (Value < 0) Value = 0;
    // On a page 21 wide with a right margin of 3, a left margin of 20 becomes 18.
    if (Value + FMargins[other].Value > extent) Value = extent - FMargins[other].Value;
    if (RulerSame(Value, FMargins[M].Value)) return;
  }
  FMargins[M].Value = Value;
  // While loading, the value is stored as given, without limits, repaint or event, so the order in
  // which properties are read does not matter.
  if (FLoading) return;
  RepaintRuler();
  DoMarginChanged();
}

void TCustomRuler::SetPageWidth(Extended Value) {
  if (RulerSame(Value, FPageWidth)) return;
  FPageWidth = Value;
  // Unlike margins and indents, the page size raises its event during loading as well.
  DoPageWidthChanged();
  RepaintRuler();
}

void TCustomRuler::SetPageHeight(Extended Value) {
  if (RulerSame(Value, FPageHeight)) return;
  FPageHeight = Value;
  DoPageHeightChanged();
  RepaintRuler();
}

Extended TCustomRuler::GetDefaultTabWidth() {
  // Half an inch, worked out at the first request in the unit then in use: 1.27 for centimetres.
  if (FDefaultTabWidth <= 0) FDefaultTabWidth = UnitsPerInch(FUnitsProgram) * 0.5L;
  return FDefaultTabWidth;
}

void TCustomRuler::SetDefaultTabWidth(Extended Value) {
  if (RulerSame(Value, FDefaultTabWidth)) return;
  // Zero and negative widths are ignored and the former one stays.
  if (Value > 0) FDefaultTabWidth = Value;
  RepaintRuler();
}

void TCustomRuler::SetMaxTabs(int Value) {
  FMaxTabs = Value;
  if (FTabs->Count() <= std::max(Value, 0)) return;
  // Stops are dropped from the end, where sorting puts the highest positions. The lock turns the
  // deletions into one report.
  FTabs->BeginUpdate();
  while (FTabs->Count() > std::max(Value, 0)) FTabs->Delete(FTabs->Count() - 1);
  FTabs->EndUpdate();
}

// ---- units -----------------------------------------------------------------------------------------

Extended TCustomRuler::UnitsPerInch(TRulerUnits Units) const {
  switch (Units) {
    case ruInches: return 1;
    case ruCentimeters: return 2.54L;
    case ruMillimeters: return 25.4L;
    case ruPicas: return 6;
    // The one unit that depends on the screen resolution.
    case ruPixels: return FScreenRes;
    case ruPoints: return 72;
  }
  return 1;
}

void TCustomRuler::SetUnitsProgram(TRulerUnits Value) {
  if (Value != FUnitsProgram) {
    // From inches to centimetres the factor is 2.54, so a page width of 8.5 becomes 21.59.
    const Extended f = UnitsPerInch(Value) / UnitsPerInch(FUnitsProgram);
    const bool loading = FLoading;
    // The page first: its events fire with the new size.
    const Extended oldTabWidth = loading ? FDefaultTabWidth : GetDefaultTabWidth();
    FUnitsProgram = Value;
    // Marks the two page size events below as coming from a conversion, not from a different page.
    FConvertingUnits = true;
    try {
      SetPageHeight(FPageHeight * f);
      SetPageWidth(FPageWidth * f);
    } catch (...) {
      FConvertingUnits = false;
      throw;
    }
    FConvertingUnits = false;
    // While loading, only the page size and the multipliers follow the new unit.
    if (!loading) {
      FDefaultTabWidth = oldTabWidth * f;
      for (TIndent& i : FIndents) i.Position *= f;
      for (TMargin& m : FMargins) m.Value *= f;
      FTabs->BeginUpdate();
      FTabs->FBlockDoTabChanged = true;
      try {
        for (int i = 0; i < FTabs->Count(); ++i) FTabs->Items(i)->SetPosition(FTabs->Items(i)->GetPosition() * f);
      } catch (...) {
        FTabs->FBlockDoTabChanged = false;
        FTabs->EndUpdate();
        throw;
      }
      // The block is lifted after EndUpdate, since that call reaches TTabs::Update; otherwise a
      // change of unit would be reported as an edit of the stops.
      FTabs->EndUpdate();
      FTabs->FBlockDoTabChanged = false;
      FTableEditor->ScaleLengths(f);
      RepaintRuler();
    }
  }
  // Outside the test above, so that a call with the unit already in use still refreshes the
  // multipliers. Centimetres at 96 pixels per inch give about 37.8 pixels and 28.35 points.
  FMultiPixels = UnitsPerInch(ruPixels) / UnitsPerInch(FUnitsProgram);
  FMultiPoints = 72 / UnitsPerInch(FUnitsProgram);
}

void TCustomRuler::SetScreenRes(int Value) {
  if (Value <= 0) return;
  FScreenRes = Value;
  // The same unit again: nothing is converted, only the multipliers are worked out anew.
  SetUnitsProgram(FUnitsProgram);
  RepaintRuler();
}

// Scales a size designed for 96 pixels per inch: 4 becomes 6 at 144.
int TCustomRuler::S(int N) const { return MulDiv(N, FPixelsPerInch, 96); }

void TCustomRuler::SetZoom(int Value) { SetLookField(FZoom, std::clamp(Value, 1, 10000)); }

void TCustomRuler::SetRulerType(TRulerType Value) {
  if (Value == FRulerType) return;
  FRulerType = Value;
  RepaintRuler();
  const bool vertical = Value == rtVertical;
  // In tenths of a degree, so 900 turns the text by a quarter.
  Font().SetOrientation(vertical ? 900 : 0);
  // A change of type replaces the indent and tab options and the drag cursors, so set the type
  // before customising them.
  FIndentSettings->SetOptions(vertical ? TIndentOptions{} : TIndentSettings::DefaultOptions());
  FMarginSettings->SetDragCursor(vertical ? crRulerSizeNS : crRulerSizeWE);
  // Written directly rather than through SetMaxTabs, so existing stops are not deleted.
  FMaxTabs = vertical ? 0 : 32;
  FTableEditor->DragCursor = vertical ? crRulerVSplit : crRulerHSplit;
  FTabSettings->SetOptions(vertical ? TTabOptions{} : TTabSettings::DefaultOptions());
}

void TCustomRuler::SetBiDiModeRuler(TBiDiModeRuler Value) {
  if (Value == FBiDiModeRuler) return;
  FBiDiModeRuler = Value;
  DoBiDiModeChanged();
  RepaintRuler();
}

void TCustomRuler::SetRightToLeftReading(bool Value) {
  if (Value == FRightToLeftReading) return;
  FRightToLeftReading = Value;
  // The reading direction counts only when the ruler is set to follow it; otherwise it is just
  // stored.
  if (FBiDiModeRuler == bmUseBiDiMode) {
    DoBiDiModeChanged();
    RepaintRuler();
  }
}

bool TCustomRuler::UseRightToLeftRuler() const {
  switch (FBiDiModeRuler) {
    case bmRightToLeft: return true;
    case bmLeftToRight: return false;
    default: return FRightToLeftReading;
  }
}

void TCustomRuler::SetOptions(TRulerOptions Value) {
  FOptions = Value;
  if (HandleAllocated()) {
    // The timer needs a window. Setting it again under the same id replaces the running one
    // instead of adding a second.
    if (Value.Contains(roAutoUpdatePrinterWidth))
      FTimerId = SetTimer(GetHandle(), PrinterTimerId, 500);
    else if (FTimerId) {
      KillTimer(GetHandle(), FTimerId);
      FTimerId = 0;
    }
  }
  RepaintRuler();
}

void TCustomRuler::UpdatePrinterPageSize() {
  // Without a printer the page is an A4 sheet, as the platform's printer answers.
  Extended w = 210 / 25.4L, h = 297 / 25.4L;
  // The printer is asked only when one of these options is set.
  if (FOptions.Contains(roUseDefaultPrinterWidth) || FOptions.Contains(roAutoUpdatePrinterWidth)) {
    try {
      TPrinter* p = Printer();
      if (p && p->GetPrinters()->Count() > 0) {
        const TPrinterMetrics m = p->GetMetrics();
        if (m.PixelsPerInchX > 0 && m.PixelsPerInchY > 0) {
          // Pixels divided by pixels per inch give inches: 4960 at 600 per inch is about 8.27.
          w = static_cast<Extended>(m.PhysicalWidth) / m.PixelsPerInchX;
          h = static_cast<Extended>(m.PhysicalHeight) / m.PixelsPerInchY;
        }
      }
    } catch (const EPrinter&) {
      // No printer context: the sheet above.
    }
  }
  // Compared with the printer's last answer, not with the page width, so a width set by other
  // means survives the timer until the printer's paper changes.
  if (w != FPrinterWidth) {
    FPrinterWidth = w;
    SetPageWidth(w * UnitsPerInch(FUnitsProgram));
  }
  if (h != FPrinterHeight) {
    FPrinterHeight = h;
    SetPageHeight(h * UnitsPerInch(FUnitsProgram));
  }
}

int TCustomRuler::RTLAdjust(int X, int Offset) const {
  // Mirrors a pixel column; the 1 is there because columns run from 0 to width - 1. With width
  // 600, X 100 and offset 10 the result is 90 left to right and 489 right to left.
  return UseRightToLeftRuler() ? GetWidth() - X - Offset - 1 : X - Offset;
}

TRect TCustomRuler::RTLAdjustRect(const TRect& R) const {
  if (!UseRightToLeftRuler()) return R;
  // The edges trade places so that Left stays below Right: 10 to 30 becomes 569 to 589 at width
  // 600.
  return TRect(GetWidth() - R.Right - 1, R.Top, GetWidth() - R.Left - 1, R.Bottom);
}

int TCustomRuler::SnapToRuler(int X, bool FromMargin) const {
  Extended step = 0.25L;
  switch (FUnitsDisplay) {
    case ruInches: step = 1 / 16.0L; break;
    case ruCentimeters: step = 0.25L; break;
    case ruMillimeters: step = 2.5L; break;
    case ruPicas: step = 0.5L; break;
    case ruPixels: step = 5; break;
    case ruPoints: step = 6; break;
  }
  // The step is chosen in the displayed unit but used in the program unit: a sixteenth of an inch
  // is 0.15875 in centimetres.
  step = step * UnitsPerInch(FUnitsProgram) / UnitsPerInch(FUnitsDisplay);
  const bool vertical = FRulerType == rtVertical;
  // The vertical ruler is never mirrored, so only its inset is taken off.
  Extended v = ZPixsToUnits(vertical ? X - FInset : RTLAdjust(X, FInset));
  if (FromMargin) {
    const Extended m = vertical ? GetTopMargin() : StartMargin();
    // The grid starts at the margin here: with a margin of 1.1 and a step of 0.25, 2.0 snaps to
    // 2.1, while from zero it would stay at 2.0.
    v = m + step * RulerRound((v - m) / step);
  } else {
    v = step * RulerRound(v / step);
  }
  const int px = RulerRound(ZUnitsToPixs(v)) + FInset;
  // The inset is already added back, so mirroring uses offset 0 and undoes the conversion above.
  return vertical ? px : RTLAdjust(px, 0);
}

void TCustomRuler::SetFlat(bool Value) {
  // A skin requires the flat look, so leaving flat drops the skin; SetSkinType keeps the same rule
  // from the other side.
  if (!Value && FSkinType != stNoSkin) FSkinType = stNoSkin;
  SetLookField(FFlat, Value);
}

void TCustomRuler::SetSkinType(TRulerSkinType Value) {
  FSkinType = Value;
  if (Value != stNoSkin) FFlat = true;
  LoadSkins();
  RepaintRuler();
}

// ---- dispatchers -----------------------------------------------------------------------------------

bool TCustomRuler::DoBeforeDrawBackground(TCanvas& ACanvas, const TRect& ARect) {
  bool def = true;
  // Without a handler the result stays true; a handler changes it through the last argument.
  if (OnBeforeDrawBackground) OnBeforeDrawBackground(this, ACanvas, ARect, def);
  return def;
}
void TCustomRuler::DoBiDiModeChanged() {
  if (OnBiDiModeChanged) OnBiDiModeChanged(this);
}
void TCustomRuler::DoIndentChanged() {
  // Subclasses override these methods to act on a change, so the setters call them instead of the
  // events.
  if (OnIndentChanged) OnIndentChanged(this);
}
void TCustomRuler::DoIndentClick(TIndentType Indent) {
  if (OnIndentClick) OnIndentClick(this, Indent);
}
void TCustomRuler::DoIndentDblClick(TIndentType Indent) {
  if (OnIndentDblClick) OnIndentDblClick(this, Indent);
}
void TCustomRuler::DoMarginChanged() {
  if (OnMarginChanged) OnMarginChanged(this);
}
void TCustomRuler::DoMarginClick(TMarginType Margin) {
  if (OnMarginClick) OnMarginClick(this, Margin);
}
void TCustomRuler::DoMarginDblClick(TMarginType Margin) {
  if (OnMarginDblClick) OnMarginDblClick(this, Margin);
}
void TCustomRuler::DoPageHeightChanged() {
  if (OnPageHeightChanged) OnPageHeightChanged(this);
}
void TCustomRuler::DoPageWidthChanged() {
  if (OnPageWidthChanged) OnPageWidthChanged(this);
}
void TCustomRuler::DoRulerItemMove(TDragItem, int X, bool Removing) {
  // The event does not carry the dragged item; only overrides receive it.
  if (OnRulerItemMove) OnRulerItemMove(this, X, Removing);
}
void TCustomRuler::DoRulerItemRelease(TDragItem) {
  if (OnRulerItemRelease) OnRulerItemRelease(this);
}
void TCustomRuler::DoRulerItemSelect(TDragItem, int X) {
  if (OnRulerItemSelect) OnRulerItemSelect(this, X);
}
void TCustomRuler::DoTabClick(int Tab) {
  if (OnTabClick) OnTabClick(this, Tab);
}
void TCustomRuler::DoTabDblClick(int Tab) {
  if (OnTabDblClick) OnTabDblClick(this, Tab);
}
void TCustomRuler::DoTabChanged() {
  if (OnTabChanged) OnTabChanged(this);
}
void TCustomRuler::DoTableBorderClick(TBorderType Border) {
  if (OnTableBorderClick) OnTableBorderClick(this, Border);
}
void TCustomRuler::DoTableBorderDblClick(TBorderType Border) {
  if (OnTableBorderDblClick) OnTableBorderDblClick(this, Border);
}
void TCustomRuler::DoTableColumnChanged() {
  if (OnTableColumnChanged) OnTableColumnChanged(this);
}
void TCustomRuler::DoTableColumnClick(int Column) {
  if (OnTableColumnClick) OnTableColumnClick(this, Column);
}
void TCustomRuler::DoTableColumnDblClick(int Column) {
  if (OnTableColumnDblClick) OnTableColumnDblClick(this, Column);
}
void TCustomRuler::DoTableRowChanged() {
  if (OnTableRowChanged) OnTableRowChanged(this);
}
void TCustomRuler::DoTableRowClick(int Row) {
  if (OnTableRowClick) OnTableRowClick(this, Row);
}
void TCustomRuler::DoTableRowDblClick(int Row) {
  if (OnTableRowDblClick) OnTableRowDblClick(this, Row);
}

// ---- window messages -------------------------------------------------------------------------------

void TCustomRuler::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      // Timers with other ids go on to the base class.
      if (Message.WParam == PrinterTimerId) {
        UpdatePrinterPageSize();
        return;
      }
      break;
    case WM_MOUSEMOVE:
    case CM_MOUSEENTER: RememberFocus(); break;
    case WM_GETDLGCODE:
      // While a drag runs the ruler keeps Escape for itself.
      if (Dragging()) {
        Message.Result = DLGC_WANTALLKEYS;
        return;
      }
      break;
    case WM_KEYDOWN:
      // Outside a drag Escape is passed on like other keys.
      if (Message.WParam == VK_ESCAPE && Dragging()) {
        CancelDrag();
        return;
      }
      break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomRuler::Resize() {
  TCustomControl::Resize();
  // Right-to-left positions are measured from the width, so a new size moves them.
  RepaintRuler();
}
