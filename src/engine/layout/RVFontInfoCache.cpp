/*
 * Measures the text styles of a document and keeps the results by style number, so that a font is
 * measured again only when the rotation or the choice of a vertical font changes. GetItems finds
 * or creates the item, takes sub- and superscript measures from the full-size font, then selects
 * the script size and takes the line metrics. The fast cache gives each item a canvas of its own
 * that keeps its font selected; the low-resource cache shares the formatting canvas and selects
 * the font on every request. Lengths measured on an enlarged reference canvas are scaled down to
 * drawing units, with some also kept unscaled.
 */
#include "engine/layout/RVFontInfoCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/document/DLines.h"

#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"

namespace {

// A length measured on the enlarged reference canvas, in drawing units (nearest, halves to even).
int ScaleDown(int Value) {
  // With a factor of 10, 124 gives 12, 125 also gives 12 and 135 gives 14. A factor of 1 or less
  // leaves the value as it is, which also keeps zero out of the division.
  if (RefCanvasScaleFactor <= 1) return Value;
  return static_cast<int>(Round(static_cast<long double>(Value) / RefCanvasScaleFactor));
}

}  // namespace

// ---- the common part ----------------------------------------------------------------------------

TRVFontInfoCache::TRVFontInfoCache(TCustomRVData* Owner, bool CanUseCustomPPI, TCanvas* DrawCanvas,
                                   TCanvas* FormatCanvas, TRVStyle* Style)
    : FCanvas(FormatCanvas),
      FDrawCanvas(DrawCanvas),
      FRVStyle(Style),
      FCanUseCustomPPI(CanUseCustomPPI),
      FOwner(Owner) {
  if (FRVStyle) SetCount(FRVStyle->TextStyles()->Count());
}

// A destructor does not dispatch to derived classes, so this releases only the common part. The
// fast cache runs its own Clear from its own destructor, while its items still exist.
TRVFontInfoCache::~TRVFontInfoCache() { TRVFontInfoCache::Clear(); }

void TRVFontInfoCache::Clear() {
  TRVList::Clear();
  FInvalidItem.reset();
}

bool TRVFontInfoCache::VerticalFor(int StyleNo) const {
  if (!UseVerticalFonts) return false;
  const UnicodeString& name = FRVStyle->TextStyles()->Items(StyleNo)->FontName;
  // On Windows a leading @ in a face name already selects the vertical variant, so such a font is
  // not asked for it a second time.
  return name.empty() || name[0] != u'@';
}

TRVFontInfoCacheItem* TRVFontInfoCache::Lookup(int StyleNo, bool& InList) {
  // Styles added after construction make the list grow on demand: with 5 slots and 8 styles,
  // asking for style 6 extends it to 7. Numbers outside the style table, negative ones included,
  // share FInvalidItem. A null result means that nothing has been measured yet.
  if (StyleNo >= Count() && StyleNo < FRVStyle->TextStyles()->Count()) SetCount(StyleNo + 1);
  InList = StyleNo >= 0 && StyleNo < Count();
  return InList ? static_cast<TRVFontInfoCacheItem*>(Get(StyleNo)) : FInvalidItem.get();
}

void TRVFontInfoCache::Store(int StyleNo, bool InList, TRVFontInfoCacheItem* Item) {
  // Takes ownership of Item. InList must come from the Lookup of the same StyleNo, because that
  // call made sure the slot exists.
  if (InList)
    Put(StyleNo, Item);
  else
    FInvalidItem.reset(Item);
}

void TRVFontInfoCache::ApplyStyle(TCanvas* Canvas, int StyleNo, bool UseVerticalFont,
                                  bool IgnoreSubSuperScript, const TRVExtraFontInfo* ExtraFontInfo) {
  FRVStyle->ApplyStyle(Canvas, StyleNo, CurParaBiDiMode, FCanUseCustomPPI, FCanUseCustomPPI,
                       ExtraFontInfo, IgnoreSubSuperScript, UsesRefCanvas(), UseVerticalFont, PSaD);
}

void TRVFontInfoCache::ComputeScriptMeasures(TRVFontInfoCacheItem* Item, TCanvas* Canvas) {
  // The canvas must hold the font at full size, without the script reduction, since the script
  // size is derived from it. A positive VerticalOffset raises the text and a negative one lowers
  // it.
  const TRVSubSuperScriptType type = Item->FontInfo->SubSuperScriptType;
  if (type == rvsssNormal) {
    Item->VerticalOffset = 0;
    return;
  }
  int height, offset;
  if (TRVOutlineTextMetrics otm = AllocOutlineTextMetrics(Canvas, FRVStyle->GetGraphicInterface())) {
    if (type == rvsssSubscript) {
      height = otm->otmptSubscriptSize.Y;
      offset = -otm->otmptSubscriptOffset.Y;
    } else {
      height = otm->otmptSuperscriptSize.Y;
      // never above the font's ascent
      offset = std::min<int>(otm->otmptSuperscriptOffset.Y, otm->otmTextMetrics.tmAscent - height);
    }
  } else {
    // Fonts without outline metrics get fixed proportions. A font height of 40 or -40 gives a
    // script height of 27, a subscript offset of -10 and a superscript offset of 18.
    const long double h = Canvas->Font().GetHeight();
    height = static_cast<int>(std::abs(Round(h * 2 / 3)));
    offset = type == rvsssSubscript ? -static_cast<int>(std::abs(Round(h * 0.25L)))
                                    : static_cast<int>(std::abs(Round(h * 0.45L)));
  }
  // Stored before scaling, because this height is used to select the script font on the measuring
  // canvas, which works in enlarged units.
  Item->ExtraFontInfoFC.ScriptHeight = height;
  if (UsesRefCanvas()) {
    height = ScaleDown(height);
    offset = ScaleDown(offset);
  }
  Item->ExtraFontInfo.ScriptHeight = height;
  Item->VerticalOffset = offset;
}

void TRVFontInfoCache::ComputeMetrics(TRVFontInfoCacheItem* Item, TCanvas* Canvas) {
  TRVGraphicInterface* gi = FRVStyle->GetGraphicInterface();
  // The font must already be selected at its final size. If the metrics cannot be read they become
  // zeros, not leftovers of an earlier measurement.
  if (!gi->GetTextMetrics(Canvas, Item->TextMetric)) Item->TextMetric = TEXTMETRICW{};
  const TSize hyphen = gi->TextSize(Canvas, u"-", 1, false, false);
  Item->EmptyLineHeight = hyphen.cy;
  Item->HyphenWidth = hyphen.cx;
  Item->HyphenWidthFC = hyphen.cx;
  Item->AverageCharWidth = std::max(1, gi->TextSize(Canvas, u"X", 1, false, false).cx);
  TEXTMETRICW& tm = Item->TextMetric;
  if (UsesRefCanvas()) {
    tm.tmAscent = ScaleDown(tm.tmAscent);
    tm.tmHeight = ScaleDown(tm.tmHeight);
    Item->EmptyLineHeight = ScaleDown(Item->EmptyLineHeight);
    Item->HyphenWidth = ScaleDown(Item->HyphenWidth);
    // Derived rather than scaled, so that ascent and descent add up to the empty line height. With
    // a factor of 10, an ascent of 124 and a height of 158 become 12 and 16, so the descent is 4;
    // scaling 34 by itself would give 3 and lose a unit.
    tm.tmDescent = Item->EmptyLineHeight - tm.tmAscent;
  }
  // The unrounded measures in sub-units of a drawing unit (a reference canvas's enlarged ones
  // scaled back), kept as what the whole units leave out.
  double ascent = 0, descent = 0, gap = 0;
  // Cleared first, so a remeasured item keeps no old fractions when the back-end has no line
  // metrics or they fail the check below.
  Item->AscentFrac = Item->DescentFrac = Item->LineGapSub = 0;
  if (gi->GetLineMetrics(Canvas, ascent, descent, gap)) {
    const double k = static_cast<double>(RVSubUnits) / (UsesRefCanvas() ? std::max(1, RefCanvasScaleFactor) : 1);
    auto sub = [](double v) { return static_cast<int>(std::clamp(std::lround(v), -16383L, 16383L)); };
    const int a = sub(ascent * k), d = sub(descent * k);
    // Only a fraction: a back-end whose measures disagree with its text metrics by more than a
    // unit keeps the whole-unit ones.
    if (std::abs(a - tm.tmAscent * RVSubUnits) <= RVSubUnits && std::abs(d - tm.tmDescent * RVSubUnits) <= RVSubUnits) {
      // The remainder is negative when the whole-unit ascent was rounded up. If RVSubUnits were
      // 64, an ascent of 12.25 over a whole 12 would leave 784 - 768 = 16.
      Item->AscentFrac = a - tm.tmAscent * RVSubUnits;
      Item->DescentFrac = d - tm.tmDescent * RVSubUnits;
    }
    Item->LineGapSub = std::max(0, sub(gap * k));
  }
  // VShift is a percentage of the scaled text height: 25 on a height of 20 raises the text by 5.
  // It is added to the offset already there, so VerticalOffset has to be set afresh before each
  // call.
  Item->VerticalOffset += MulDiv(tm.tmHeight, Item->FontInfo->VShift, 100);
}

// ---- the fast cache -----------------------------------------------------------------------------

TRVFontInfoCacheFast::~TRVFontInfoCacheFast() { TRVFontInfoCacheFast::Clear(); }

void TRVFontInfoCacheFast::Clear() {
  // The canvases are destroyed through the graphic interface before the base Clear drops the items
  // that hold the only pointers to them.
  TRVGraphicInterface* gi = FRVStyle ? FRVStyle->GetGraphicInterface() : nullptr;
  if (gi) {
    for (int i = 0; i < Count(); ++i)
      if (auto* item = static_cast<TRVFontInfoCacheItem*>(Get(i))) {
        gi->DestroyCompatibleCanvas(item->Canvas);
        item->Canvas = nullptr;
      }
    if (FInvalidItem) {
      gi->DestroyCompatibleCanvas(FInvalidItem->Canvas);
      FInvalidItem->Canvas = nullptr;
    }
  }
  TRVFontInfoCache::Clear();
}

TRVFontInfoCacheItem* TRVFontInfoCacheFast::GetItems(int StyleNo) {
  if (!FRVStyle) return nullptr;
  const bool vertical = VerticalFor(StyleNo);
  bool inList;
  TRVFontInfoCacheItem* item = Lookup(StyleNo, inList);
  if (!item || item->Rotation != Rotation || item->UseVerticalFont != vertical) {
    TRVGraphicInterface* gi = FRVStyle->GetGraphicInterface();
    if (!item) {
      auto made = std::make_unique<TRVFontInfoCacheItem>();
      made->Canvas = gi->CreateCompatibleCanvas(FCanvas);
      item = made.get();
      Store(StyleNo, inList, made.release());
      // A new canvas does not take over the mapping of FCanvas, so it is copied for measuring in
      // the same units. The mode is set before the extents because GDI ignores extents in the
      // fixed mapping modes.
      if (UsesRefCanvas() && gi->GetMapMode(FCanvas) == MM_ANISOTROPIC) {
        SIZE ext;
        gi->SetMapMode(item->Canvas, MM_ANISOTROPIC);
        gi->GetWindowExtEx(FCanvas, ext);
        gi->SetWindowExtEx(item->Canvas, ext.cx, ext.cy, nullptr);
        gi->GetViewportExtEx(FCanvas, ext);
        gi->SetViewportExtEx(item->Canvas, ext.cx, ext.cy, nullptr);
      }
      item->FontInfo = FRVStyle->TextStyles()->Items(StyleNo);
      item->IsSymbolFont = item->FontInfo->Charset == SYMBOL_CHARSET;
      item->LastBiDiMode = CurParaBiDiMode;
      // Selected without the script reduction, as ComputeScriptMeasures needs; script styles are
      // selected again at their reduced size further down.
      ApplyStyle(item->Canvas, StyleNo, vertical, true, nullptr);
    } else if (item->UseVerticalFont != vertical ||
               item->FontInfo->SubSuperScriptType != rvsssNormal) {
      // The vertical variant is another font, and script measures are taken from the full-size
      // font: select it again (otherwise the canvas keeps its font).
      ApplyStyle(item->Canvas, StyleNo, vertical, true, nullptr);
      item->LastBiDiMode = CurParaBiDiMode;
    }
    if (gi->IsAdvancedGraphicsMode(FCanvas)) {
      XFORM x;
      gi->GetWorldTransform(FCanvas, x);
      // The advanced mode comes first, as GDI refuses a world transform without it.
      gi->SetGraphicsMode(item->Canvas, true);
      gi->SetWorldTransform(item->Canvas, x);
    } else {
      gi->SetGraphicsMode(item->Canvas, false);
    }
    item->Rotation = Rotation;
    item->UseVerticalFont = vertical;
    ComputeScriptMeasures(item, item->Canvas);
    if (item->FontInfo->SubSuperScriptType != rvsssNormal)
      ApplyStyle(item->Canvas, StyleNo, vertical, false, &item->ExtraFontInfoFC);
    ComputeMetrics(item, item->Canvas);
  }
  // A change of text direction alone needs no new measuring; only the setting on the item's canvas
  // is brought up to date.
  if (CurParaBiDiMode != item->LastBiDiMode) {
    item->FontInfo->ApplyBiDiMode(item->Canvas, CurParaBiDiMode, UsesRefCanvas(), PSaD, FRVStyle);
    item->LastBiDiMode = CurParaBiDiMode;
  }
  return item;
}

// ---- the low-resource cache ---------------------------------------------------------------------

TRVFontInfoCacheItem* TRVFontInfoCacheLowResource::GetItems(int StyleNo) {
  if (!FRVStyle) return nullptr;
  const bool vertical = VerticalFor(StyleNo);
  bool inList;
  TRVFontInfoCacheItem* item = Lookup(StyleNo, inList);
  const bool existed = item != nullptr;
  if (!existed) {
    auto made = std::make_unique<TRVFontInfoCacheItem>();
    // The item only borrows the formatting canvas, so no canvas is destroyed when this cache is
    // cleared. The canvas carries the item's font only until another style is requested.
    made->Canvas = FCanvas;
    made->FontInfo = FRVStyle->TextStyles()->Items(StyleNo);
    made->IsSymbolFont = made->FontInfo->Charset == SYMBOL_CHARSET;
    item = made.get();
    Store(StyleNo, inList, made.release());
  }
  // The script size measured before stands for the one the style would compute itself.
  ApplyStyle(FCanvas, StyleNo, vertical, false, existed ? &item->ExtraFontInfoFC : nullptr);
  item->LastBiDiMode = CurParaBiDiMode;
  // Even a valid item had its style applied above, because the shared canvas may hold another font
  // by now. A new item goes on to be measured whatever its initial rotation is.
  if (existed && item->Rotation == Rotation && item->UseVerticalFont == vertical) return item;
  item->Rotation = Rotation;
  item->UseVerticalFont = vertical;
  if (item->FontInfo->SubSuperScriptType != rvsssNormal) {
    // Full size for measuring, then back to script size, so that ComputeMetrics and the caller
    // both find the final font on the canvas.
    ApplyStyle(FCanvas, StyleNo, vertical, true, nullptr);
    ComputeScriptMeasures(item, FCanvas);
    ApplyStyle(FCanvas, StyleNo, vertical, false, &item->ExtraFontInfoFC);
  } else {
    // ComputeMetrics adds the vertical shift to this value; without the reset, each remeasuring
    // would add it once more.
    item->VerticalOffset = 0;
  }
  ComputeMetrics(item, FCanvas);
  return item;
}
