/*
 * Implements an item that shows one piece of text in a text style and sits in the line like a
 * word. Changes that affect its size clear FUpdated, and UpdateMe then measures again and caches
 * size, descent and vertical shift for the screen. Layout for another device skips that cache and
 * calls MeasureLabel with the device's resolution. Paint and Print each work out a rectangle and
 * leave the text to DrawLabel. The remaining methods carry the text and its properties to and from
 * RVF, and out to RTF, DocX and HTML.
 */
#include "engine/document/RVLabelItem.h"

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDeleteUnusedStyles.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/RVStyleDraw.h"

namespace {
// The position is the property number minus 200: "cursor" stands at 2 and is property 202.
// Reordering breaks SetExtraCustomProperty, whose loop also repeats the length 7.
const char* const LabelCustomNames[7] = {"protect",    "removeinternalleading", "cursor",        "minwidth",
                                         "alignment",  "removespacebelow",      "usetypometric"};

// Brings a size taken on the enlarged reference canvas back to normal scale, rounding to the
// nearest pixel instead of cutting off.
int ScaleDown(int v) { return static_cast<int>(Round(static_cast<long double>(v) / RefCanvasScaleFactor)); }
}  // namespace

TRVLabelItemInfo::TRVLabelItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) {
  StyleNo = ItemKindLabel;
  // The parent is needed from the start, since GetRVStyle and with it all measuring go through it.
  // Inserted replaces it when the item enters a document.
  FParentRVData = ARVData;
  FCanUseCustomPPI = ARVData && ARVData->GetFlags().Contains(rvflCanUseCustomPPI);
  Spacing = 0;
}

TRVLabelItemInfo::TRVLabelItemInfo(TCustomRVData* ARVData, int TextStyleNo, const TRVUnicodeString& AText)
    : TRVLabelItemInfo(ARVData) {
  // Baseline alignment is set by this constructor alone; the shorter one leaves VAlign as the base
  // class made it.
  VAlign = rvvaBaseline;
  FTextStyleNo = TextStyleNo;
  FText = AText;
}

// Drops the measure even when the number is the same, unlike SetText and SetMinWidth. Assign
// depends on this.
void TRVLabelItemInfo::SetTextStyleNo(int Value) {
  FTextStyleNo = Value;
  FUpdated = false;
}

void TRVLabelItemInfo::SetText(const TRVUnicodeString& Value) {
  // The same text keeps its measure: a renumbering gives most labels the number they had.
  if (Value == FText) return;
  FText = Value;
  FUpdated = false;
}

void TRVLabelItemInfo::SetMinWidth(TRVStyleLength Value) {
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  FUpdated = false;
}

// Gives null for a label without a parent. Measuring and drawing then stop early, and the cached
// size stays as it was.
TRVStyle* TRVLabelItemInfo::GetRVStyle() const { return FParentRVData ? FParentRVData->GetRVStyle() : nullptr; }

// Print and GetFinalPrintingWidth ask here with page numbers, while layout asks GetDisplayText
// without them. A plain label answers both with the same text.
TRVUnicodeString TRVLabelItemInfo::GetTextForPrinting(TCustomRVData*, TRVDrawLineInfo*, int, int) { return FText; }
TRVUnicodeString TRVLabelItemInfo::GetDisplayText(TCustomRVData*) { return FText; }

// The parent document is not taken over from the source here: a copy may belong elsewhere.
void TRVLabelItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVLabelItemInfo*>(Source)) {
    // Clears FUpdated unconditionally. That also covers the three measuring flags assigned further
    // down, which have no setter to do it.
    SetTextStyleNo(src->GetTextStyleNo());
    SetText(src->FText);
    ProtectTextStyleNo = src->ProtectTextStyleNo;
    SetMinWidth(src->FMinWidth);
    SetAlignment(src->FAlignment);
    Cursor = src->Cursor;
    RemoveInternalLeading = src->RemoveInternalLeading;
    RemoveSpaceBelow = src->RemoveSpaceBelow;
    UseTypoMetric = src->UseTypoMetric;
  }
  TRVRectItemInfo::Assign(Source);
}

bool TRVLabelItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText: return true;
    // A protected label refuses to follow a switch to the associated text style.
    case rvbpSwitchToAssStyleNo: return !ProtectTextStyleNo;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVLabelItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  switch (Prop) {
    case rvbpDisplayActiveState: return ARVStyle && ARVStyle->FieldHighlightType == rvfhCurrent;
    // Whether the label acts as a link is decided by its text style, so these answers come from
    // the shared helper for text-like items.
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
    case rvbpHotColdJump: return RVTextStyleJumpValue(this, Prop, ARVStyle);
    case rvbpPrintToBMP: return false;
    case rvbpActualPrintSize: return true;
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

int TRVLabelItemInfo::ResolveTextStyle(TCustomRVData* ARVData) { return RVResolveItemTextStyle(this, ARVData); }

// Measures Text for the screen when sad is null, or else for that device, and returns the results
// through the references. Without a style they are left untouched, so callers with local variables
// set them to 0 first. Borders are not included.
void TRVLabelItemInfo::MeasureLabel(int& AWidth, int& AHeight, const TRVScreenAndDevice* sad, TCanvas* Canvas,
                                    const TRVUnicodeString& Text, TCustomRVData* ARVData, bool ApplyMinWidth,
                                    bool CanUseCustomPPI, int& ADescend, int& AYOffs) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st) return;
  // Done after the style was chosen: from here on a missing document is replaced by the parent.
  if (!ARVData) ARVData = FParentRVData;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  // Only a reference canvas with enlarged fonts is asked for here; without one the label measures
  // on the canvas it is given, which is the device's when printing.
  TCanvas* c = ARVData ? ARVData->GetFormatCanvasEx(nullptr) : nullptr;
  const bool formatCanvas = c != nullptr;
  TCanvas* own = nullptr;
  // The order of choice is the reference canvas, then the caller's, then one created here.
  // UpdateMe passes none, so it ends with the first or the last.
  if (!c) c = Canvas;
  if (!c) c = own = gi->CreateScreenCompatibleCanvas();
  try {
    // The font has to be selected before the metrics are read, since they describe the font now on
    // the canvas.
    st->ApplyStyle(c, ResolveTextStyle(ARVData), rvbdUnspecified, CanUseCustomPPI, false, nullptr, false, formatCanvas,
                   ARVData && ARVData->UseVerticalFonts(), sad);
    TEXTMETRICW tm{};
    gi->GetTextMetrics(c, tm);
    ADescend = tm.tmDescent;
    AHeight = tm.tmHeight;
    AYOffs = 0;
    // Typographic values come from the outline metrics. If the font has none, the full height
    // stays and neither option has an effect.
    if ((RemoveInternalLeading || RemoveSpaceBelow) && UseTypoMetric) {
      if (TRVOutlineTextMetrics otm = AllocOutlineTextMetrics(c, gi)) {
        if (RemoveInternalLeading) {
          // With tmAscent 20 and otmAscent 16 the difference is 4: the height shrinks by 4 and the
          // shift becomes -4, which moves the top up by the removed part.
          const int d = tm.tmAscent - otm->otmAscent;
          AHeight -= d;
          AYOffs = -d;
        }
        if (RemoveSpaceBelow) {
          // otmDescent is negative below the baseline, so adding it subtracts: 6 and -4 leave 2.
          // Height and descent both lose that amount, which keeps the baseline where it was.
          const int b = tm.tmDescent + otm->otmDescent;
          AHeight -= b;
          ADescend -= b;
        }
      }
    }
    // Without typographic metrics the font's internal leading is removed instead. RemoveSpaceBelow
    // plays no part on this path.
    if (RemoveInternalLeading && !UseTypoMetric) {
      AHeight -= tm.tmInternalLeading;
      AYOffs = -tm.tmInternalLeading;
    }
    AWidth = gi->TextWidth(c, Text, false, false);
    // Comes before the minimum width is applied, because that width is already in real device
    // pixels and must not be scaled down.
    if (formatCanvas) {
      AHeight = ScaleDown(AHeight);
      AWidth = ScaleDown(AWidth);
      AYOffs = ScaleDown(AYOffs);
      ADescend = ScaleDown(ADescend);
    }
    // The minimum is a lower bound: text of 30 pixels with a minimum of 50 gives 50, and text of
    // 70 stays 70.
    if (ApplyMinWidth && FMinWidth > 0) AWidth = std::max(AWidth, st->GetAsDevicePixelsX(FMinWidth, sad));
  } catch (...) {
    // Only a canvas created here is released, on this path and on the normal one; the others
    // belong to somebody else.
    if (own) gi->DestroyCompatibleCanvas(own);
    throw;
  }
  if (own) gi->DestroyCompatibleCanvas(own);
}

// Refreshes the cached screen measure when it is out of date. Without a style FUpdated stays
// false, so a later call tries again once the label has a parent.
void TRVLabelItemInfo::UpdateMe() {
  if (FUpdated || !GetRVStyle()) return;
  // The minimum width is applied here, so the cached Width already contains it, though not the
  // border.
  MeasureLabel(Width, Height, nullptr, nullptr, FText, FParentRVData, true, FCanUseCustomPPI, Descend, YOffs);
  FUpdated = true;
}

// The border counts on both sides. Without a style its value is used unconverted.
int TRVLabelItemInfo::GetWidth(TRVStyle* ARVStyle) {
  UpdateMe();
  return Width + 2 * (ARVStyle ? ARVStyle->GetAsPixels(GetBorderWidth()) : GetBorderWidth());
}

int TRVLabelItemInfo::GetHeight(TRVStyle* ARVStyle) {
  UpdateMe();
  return Height + 2 * (ARVStyle ? ARVStyle->GetAsPixels(GetBorderHeight()) : GetBorderHeight());
}

int TRVLabelItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData*) {
  UpdateMe();
  TRVStyle* st = GetRVStyle();
  // The cached screen width is scaled to the device rather than measured again, so this is an
  // estimate. The minimum width is converted directly for the device and applied once more.
  int w = sad ? ScreenToDeviceX(Width, *sad) : Width;
  if (st) {
    if (FMinWidth > 0) w = std::max(w, st->GetAsDevicePixelsX(FMinWidth, sad));
    w += 2 * st->GetAsDevicePixelsX(GetBorderWidth(), sad);
  }
  return w;
}

// The base class goes first, as this method then replaces the line item's size and the descent
// with those of the label.
void TRVLabelItemInfo::OnDocWidthChange(int DocWidth, TRVDrawLineInfo* dli, TCanvas* Canvas, TCustomRVData* ARVData,
                                        const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                                        const TRVDocWidthChangeStates& State) {
  TRVRectItemInfo::OnDocWidthChange(DocWidth, dli, Canvas, ARVData, sad, HShift, Desc, State);
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st || !dli) return;
  // The cached measure fits if neither a reference canvas nor a device is in play, or if the
  // device has the same resolution as the screen in both directions. A 600 dpi printer with a 96
  // dpi screen takes the other path.
  const bool screen = (!State.Contains(rvdwcsUseFormatCanvas) && !sad) ||
                      (sad && sad->ppixScreen == sad->ppixDevice && sad->ppiyScreen == sad->ppiyDevice);
  if (screen) {
    UpdateMe();
    dli->Width = Width + 2 * st->GetAsPixels(GetBorderWidth());
    dli->Height = Height + 2 * st->GetAsPixels(GetBorderHeight());
    // The descent counts from the baseline to the bottom of the item, so the lower border is
    // added: a descent of 4 with a border of 1 gives 5.
    Desc = st->GetAsPixels(GetBorderHeight()) + Descend;
    return;
  }
  int w = 0, h = 0, d = 0, y = 0;
  // The minimum width is switched off in the call because the next statement applies it.
  MeasureLabel(w, h, sad, Canvas, GetDisplayText(ARVData), ARVData, false,
               ARVData->GetFlags().Contains(rvflCanUseCustomPPI), d, y);
  if (FMinWidth > 0) w = std::max(w, st->GetAsDevicePixelsX(FMinWidth, sad));
  dli->Width = w + 2 * st->GetAsDevicePixelsX(GetBorderWidth(), sad);
  // Heights use the vertical resolution, which can differ from the horizontal one on a printer.
  dli->Height = h + 2 * st->GetAsDevicePixelsY(GetBorderHeight(), sad);
  Desc = d + st->GetAsDevicePixelsY(GetBorderHeight(), sad);
}

// Measures again with the text for the given page, which can be wider or narrower than the text
// used in layout. The border is added after the minimum width has been applied.
int TRVLabelItemInfo::GetFinalPrintingWidth(TCanvas* Canvas, TRVDrawLineInfo* dli, TCustomRVData* ARVData, int PageNo,
                                            int PageCount, const TRVScreenAndDevice* PSaD) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st) return TRVRectItemInfo::GetFinalPrintingWidth(Canvas, dli, ARVData, PageNo, PageCount, PSaD);
  int w = 0, h = 0, d = 0, y = 0;
  MeasureLabel(w, h, PSaD, Canvas, GetTextForPrinting(ARVData, dli, PageNo, PageCount), ARVData, true,
               ARVData->GetFlags().Contains(rvflCanUseCustomPPI), d, y);
  return w + 2 * st->GetAsDevicePixelsX(GetBorderWidth(), PSaD);
}

// Draws into Rect, the area inside the border. The order matters: clip, font, colours, background,
// text, then the canvas state is put back. BorderV and BorderH are used only to widen the clipping
// area.
void TRVLabelItemInfo::DrawLabel(const TRect& Rect, TCanvas* Canvas, const TRVScreenAndDevice* sad, int BorderV,
                                 int BorderH, bool ForMetafile, TCustomRVData* ARVData, const TRVUnicodeString& Text,
                                 TRVColorMode ColorMode, TRVDrawLineInfo* dli, const TRVItemDrawStates& State) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st) return;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  const bool clip = RemoveInternalLeading || RemoveSpaceBelow;
  HRGN rgn = nullptr;
  bool rgnValid = false;
  // With leading or space removed, glyphs can reach beyond the smaller rectangle. The clip keeps
  // them within the border area, and the former region is kept in rgn for the end of the method.
  if (clip) gi->IntersectClipRectEx(Canvas, Rect.Left - BorderH, Rect.Top - BorderV, Rect.Right + BorderH,
                                    Rect.Bottom + BorderV, rgn, rgnValid);
  const int s = ResolveTextStyle(ARVData);
  TFontInfo* fi = st->TextStyles()->Items(s);
  st->ApplyStyle(Canvas, s, rvbdUnspecified, State.Contains(rvidsCanUseCustomPPI), false, nullptr, false, false,
                 ARVData && ARVData->UseVerticalFonts(), sad);
  TRVTextDrawStates ts;
  if (State.Contains(rvidsSelected)) ts.Include(rvtsSelected);
  if (State.Contains(rvidsHover)) ts.Include(rvtsHover);
  if (State.Contains(rvidsControlFocused)) ts.Include(rvtsControlFocused);
  // Sets font and brush colours for the current state, so it has to come before the highlight
  // below, which replaces the brush.
  st->ApplyStyleColor(Canvas, s, ts, State.Contains(rvidsPrint), ColorMode);
  // A selected label keeps its selection colour. Otherwise the highlight appears permanently, or
  // just for the current label while the control has focus or the document forces it.
  if (!State.Contains(rvidsSelected)) {
    const bool highlight =
        st->FieldHighlightType == rvfhAlways ||
        (st->FieldHighlightType == rvfhCurrent && State.Contains(rvidsCurrent) &&
         (State.Contains(rvidsControlFocused) || (ARVData && ARVData->GetForceFieldHighlight())));
    if (highlight) {
      Canvas->Brush().SetStyle(bsSolid);
      Canvas->Brush().SetColor(st->FieldHighlightColor);
    }
  }
  // A clear brush means that the style has no background, and whatever lies behind the label stays
  // visible.
  if (Canvas->Brush().GetStyle() != bsClear) gi->FillRect(Canvas, Rect);
  if (Hidden) {
    TFontStyles fs = Canvas->Font().GetStyle();
    // The underline of hidden text is taken away here, as a dotted line is drawn at the bottom
    // later.
    fs.Exclude(fsUnderline);
    Canvas->Font().SetStyle(fs);
  }
  // With line data the baseline is that of the layout, which keeps the label level with its line.
  // Without it the baseline is computed: top 100, height 20, descent 5 and shift 0 give 115.
  const int y = Rect.Top + (dli ? dli->BaseLine - dli->Top : Height - Descend + YOffs);
  const UINT oldAlign = gi->GetTextAlign(Canvas);
  // Makes y the baseline rather than the top of the text. The former alignment is put back after
  // the output.
  gi->SetTextAlign(Canvas, TA_LEFT | TA_BASELINE);
  // The background is already filled, so the text must not paint its own over it.
  Canvas->Brush().SetStyle(bsClear);
  const int len = static_cast<int>(Text.size());
  const int tw = gi->TextWidth(Canvas, Text, false, false);
  const int rw = Rect.Right - Rect.Left;
  // Text with a minimum width is aligned in its rectangle. Other text is spread to the width of
  // the layout, unless it already fits or has fewer than two characters.
  if (FMinWidth > 0 || rw == tw || len < 2) {
    int x = Rect.Left;
    // For a rectangle from 10 to 110 and a text of 40, right alignment starts at 70 and centring
    // at 40.
    if (FAlignment == taRightJustify)
      x = Rect.Right - tw;
    else if (FAlignment == taCenter)
      x = (Rect.Left + Rect.Right - tw) / 2;
    gi->TextOut(Canvas, x, y, Text.data(), len, ForMetafile);
  } else {
    TRVBiDiMode bidi = fi->BiDiMode;
    // The direction of the text style wins; if it is unspecified, the paragraph's direction
    // decides.
    if (bidi == rvbdUnspecified && ARVData) bidi = st->ParaStyles()->Items(ParaNo)->BiDiMode;
    auto dx = gi->GetGlyphDX(Canvas, Text.data(), len, 0, 0, bidi == rvbdRightToLeft, false, true, false, -1, -1);
    // Spreading needs one advance per character. The difference rw - tw is shared among them: 3
    // extra pixels for 103 against 100, and a negative value pulls the text together.
    if (dx && static_cast<int>(dx->PDX.size()) >= len) {
      TRVGraphicInterface::DistributeSpacingToDX(Text.data(), len, dx->PDX.data(), rw - tw, -1, -1,
                                                 dx->POrder.empty() ? nullptr : dx->POrder.data());
      gi->TextOutWithDX(Canvas, Rect.Left, y, Text.data(), len, ForMetafile, dx.get());
    } else {
      // Without usable advances the text is drawn at its natural width from the left edge.
      gi->TextOut(Canvas, Rect.Left, y, Text.data(), len, ForMetafile);
    }
  }
  gi->SetTextAlign(Canvas, oldAlign);
  // One pixel above the bottom edge keeps the line inside the rectangle.
  if (Hidden) RVDrawDottedLine(Canvas, Canvas->Font().GetColor(), Rect.Left, Rect.Right, Rect.Bottom - 1, gi);
  Canvas->Brush().SetStyle(bsClear);
  if (clip) gi->RestoreClipRgn(Canvas, rgn, rgnValid);
}

void TRVLabelItemInfo::Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
                             TCustomRVData* ARVData, bool ForMetafile) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st || !dli) return;
  // Width and Height are used for the rectangle below, so they have to be current before drawing.
  UpdateMe();
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  const int oh = st->GetAsPixels(OuterHSpacing), ov = st->GetAsPixels(OuterVSpacing);
  const int bw = st->GetAsPixels(GetBorderWidth()), bh = st->GetAsPixels(GetBorderHeight());
  // The frame is the size from the layout less the outer spacing. A pen of style psInsideFrame
  // keeps a thick line within that rectangle, and the pen is set back to solid afterwards.
  if (BorderWidth > 0 && BorderColor != clNone) {
    Canvas->Pen().SetWidth(bw);
    Canvas->Pen().SetColor(BorderColor);
    Canvas->Pen().SetStyle(psInsideFrame);
    Canvas->Brush().SetStyle(bsClear);
    gi->Rectangle(Canvas, X + oh, Y + ov, X + dli->GetObjectWidth() - oh, Y + dli->GetObjectHeight() - ov);
    Canvas->Pen().SetStyle(psSolid);
  }
  // DrawLabel takes the vertical border before the horizontal one, hence bh before bw.
  DrawLabel(TRect(X + bw, Y + bh, X + bw + Width, Y + bh + Height), Canvas, nullptr, bh, bw, ForMetafile, ARVData,
            FText, RVScreenColorMode(ARVData), dli, State);
}

void TRVLabelItemInfo::Print(TCanvas* Canvas, int X, int Y, int, bool, bool, bool, const TRVScreenAndDevice& sad,
                             TRVMultiDrawItemPart*, TRVColorMode ColorMode, TCustomRVData* ARVData,
                             TRVDrawLineInfo* dli, int PageNo, bool ForMetafile) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st || !dli) return;
  // Needed for YOffs, which is taken from the screen measure and scaled to the device below.
  UpdateMe();
  const int bw = st->GetAsDevicePixelsX(GetBorderWidth(), &sad), bh = st->GetAsDevicePixelsY(GetBorderHeight(), &sad);
  // The right and bottom edges come from the layout's size, so DrawLabel spreads the text to the
  // width the line reserved. A negative YOffs lifts the top by the leading that was removed.
  const TRect r(X + bw, Y + ScreenToDeviceY(YOffs, sad) + bh, X + dli->Width - bw, Y + dli->Height - bh);
  TRVItemDrawStates state{rvidsPrint};
  if (ARVData && ARVData->GetFlags().Contains(rvflCanUseCustomPPI)) state.Include(rvidsCanUseCustomPPI);
  // Without a document the given page number is used unchanged and the page count is 0.
  int dispPageNo = PageNo, pageCount = 0;
  if (ARVData) ARVData->GetPrintedPageNumbers(PageNo, dispPageNo, pageCount);
  DrawLabel(r, Canvas, &sad, bh, bw, ForMetafile, ARVData, GetTextForPrinting(ARVData, dli, dispPageNo, pageCount),
            ColorMode, dli, state);
}

// Moves the label to its new document and takes over that document's resolution flag, which
// UpdateMe reads when it measures. A null document leaves both as they were.
void TRVLabelItemInfo::Inserted(TCustomRVData* ARVData, int ItemNo) {
  if (ARVData) {
    FParentRVData = ARVData;
    FCanUseCustomPPI = ARVData->GetFlags().Contains(rvflCanUseCustomPPI);
  }
  TRVRectItemInfo::Inserted(ARVData, ItemNo);
}

void TRVLabelItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  TRVRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
  // The editor's undo records hand over the document that owns the undo list.
  if (auto* owner = dynamic_cast<TCustomRVData*>(AContainerUndoItem))
    FParentRVData = owner;
  else if (ARVData)
    FParentRVData = ARVData->GetSourceRVData() == ARVData ? ARVData : ARVData->GetAbsoluteRootData();
}

void TRVLabelItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  TRVRectItemInfo::MovingFromUndoList(ItemNo, ARVData);
  // Back in the text, the label again belongs to the document it is returned to, replacing the
  // parent set for the undo list.
  FParentRVData = ARVData;
}

void TRVLabelItemInfo::AfterLoading(TRVLoadFormat FileFormat) {
  TRVRectItemInfo::AfterLoading(FileFormat);
  // The label is measured again at first use after loading, whatever state the flag had before.
  FUpdated = false;
}

void TRVLabelItemInfo::Execute(TCustomRVData*) {}

bool TRVLabelItemInfo::MouseMove(const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* ARVData) {
  bool r = TRVRectItemInfo::MouseMove(Shift, X, Y, ItemNo, ARVData);
  // A cursor of the label's own overrides what the base class did, and the result then reports the
  // move as handled.
  if (Cursor != crDefault && ARVData) {
    ARVData->SetCursor(Cursor);
    r = true;
  }
  return r;
}

// A protected label is passed over. For others the resolved style number is converted and stored
// through the setter, so the label is measured again.
void TRVLabelItemInfo::ApplyStyleConversion(TCustomRVData* ARVData, int ItemNo, int UserData, int, bool) {
  if (ProtectTextStyleNo || !ARVData) return;
  int s = ResolveTextStyle(ARVData);
  ARVData->DoCurrentTextStyleConversion(s, ParaNo, ItemNo, UserData, false);
  SetTextStyleNo(s);
}

void TRVLabelItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) {
  TRVRectItemInfo::ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  // The minimum width is a length in the style's units and has to change together with them; the
  // setter drops the measure if the number differs.
  if (ARVStyle) SetMinWidth(ARVStyle->GetAsDifferentUnits(FMinWidth, NewUnits));
}

// The numbers 201, 205 and 206 change the height and therefore clear FUpdated themselves, 203 does
// it through its setter, and 200 and 202 have no effect on the size.
bool TRVLabelItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  switch (Prop) {
    case 200: ProtectTextStyleNo = Value != 0; return true;
    case 201: RemoveInternalLeading = Value != 0; FUpdated = false; return true;
    case 202: Cursor = static_cast<TCursor>(Value); return true;
    case 203: SetMinWidth(Value); return true;
    case 204:
      // A value outside the alignments is refused and the old alignment stays.
      if (Value < taLeftJustify || Value > taCenter) return false;
      SetAlignment(static_cast<TAlignment>(Value));
      return true;
    case 205: RemoveSpaceBelow = Value != 0; FUpdated = false; return true;
    case 206: UseTypoMetric = Value != 0; FUpdated = false; return true;
    default: return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
  }
}

bool TRVLabelItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  switch (Prop) {
    case 200: Value = ProtectTextStyleNo; return true;
    case 201: Value = RemoveInternalLeading; return true;
    case 202: Value = Cursor; return true;
    case 203: Value = FMinWidth; return true;
    case 204: Value = FAlignment; return true;
    case 205: Value = RemoveSpaceBelow; return true;
    case 206: Value = UseTypoMetric; return true;
    default: return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
  }
}

bool TRVLabelItemInfo::SetExtraStrPropertyEx(int Prop, const TRVUnicodeString& Value) {
  if (Prop == 200) {
    SetText(Value);
    return true;
  }
  return TRVRectItemInfo::SetExtraStrPropertyEx(Prop, Value);
}

bool TRVLabelItemInfo::GetExtraStrPropertyEx(int Prop, TRVUnicodeString& Value) {
  if (Prop == 200) {
    Value = FText;
    return true;
  }
  return TRVRectItemInfo::GetExtraStrPropertyEx(Prop, Value);
}

// Has to agree with SetExtraIntPropertyEx: the numbers that change the measure need a new layout,
// alignment just a repaint, protection and cursor nothing.
TRVReformatType TRVLabelItemInfo::GetExtraIntPropertyReformat(int Prop) {
  switch (Prop) {
    case 200:
    case 202: return rvrfNone;
    case 204: return rvrfRepaint;
    case 201:
    case 203:
    case 205:
    case 206: return rvrfNormal;
    default: return TRVRectItemInfo::GetExtraIntPropertyReformat(Prop);
  }
}

TRVReformatType TRVLabelItemInfo::GetExtraStrPropertyReformat(int Prop) {
  return Prop == 200 ? rvrfNormal : TRVRectItemInfo::GetExtraStrPropertyReformat(Prop);
}

// Turns a name into its number, 200 plus the position in the table, so "alignment" sets 204. A
// value that is not an integer fails at once without asking the base class.
bool TRVLabelItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
  for (int i = 0; i < 7; ++i) {
    if (PropName != LabelCustomNames[i]) continue;
    int v = 0;
    if (!TryStrToInt(Value, v)) return false;
    return SetExtraIntPropertyEx(200 + i, v);
  }
  return TRVRectItemInfo::SetExtraCustomProperty(PropName, Value);
}

int TRVLabelItemInfo::GetRVFExtraPropertyCount() {
  // Each flag adds 0 or 1. The sum has to equal the lines SaveRVFExtraProperties writes, because
  // it goes into the line count of the RVF header.
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + RemoveInternalLeading + RemoveSpaceBelow + !UseTypoMetric;
}

// Writes a flag when it differs from the default, so a label with typographic metrics on and
// nothing removed adds no line of its own.
void TRVLabelItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TRVRectItemInfo::SaveRVFExtraProperties(Stream);
  if (RemoveInternalLeading) WriteRVFExtraCustomIntProperty(Stream, "removeinternalleading", 1);
  if (RemoveSpaceBelow) WriteRVFExtraCustomIntProperty(Stream, "removespacebelow", 1);
  if (!UseTypoMetric) WriteRVFExtraCustomIntProperty(Stream, "usetypometric", 0);
}

void TRVLabelItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  TRVRectItemInfo::MarkStylesInUse(Data);
  Data->MarkTextStyle(FTextStyleNo);
}

void TRVLabelItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
  TRVRectItemInfo::UpdateStyles(Data);
  // Written directly instead of through the setter, so the renumbering leaves the cached measure
  // as it is.
  FTextStyleNo = Data->NewTextStyle(FTextStyleNo);
}

TRVUnicodeString TRVLabelItemInfo::AsText(TCustomRVData*, int, const TRVUnicodeString&, TObject*) { return FText; }

void TRVLabelItemInfo::SaveFormattingToStream(TStream* Stream) {
  const std::int32_t v[5] = {-1, Width, Height, Descend, YOffs};
  Stream->WriteBuffer(v, sizeof v);
  const std::uint8_t u = FUpdated;
  Stream->WriteBuffer(&u, 1);
}

void TRVLabelItemInfo::LoadFormattingFromStream(TStream* Stream) {
  std::int32_t v[4];
  Stream->ReadBuffer(v, sizeof v);
  Width = v[0];
  Height = v[1];
  Descend = v[2];
  YOffs = v[3];
  std::uint8_t u = 0;
  Stream->ReadBuffer(&u, 1);
  FUpdated = u != 0;
}

// ReadLabelPropertyLine reads these four lines back by position, as its cases 0 to 3; the order is
// part of the format.
void TRVLabelItemInfo::WriteLabelPropertyLines(TStream* Stream, TCustomRVData* ARVData) {
  WriteRVFLine(Stream, RVFTextStyleRef(ARVData, FTextStyleNo));
  WriteRVFLine(Stream, std::to_string(FMinWidth));
  WriteRVFLine(Stream, std::to_string(static_cast<int>(FAlignment)));
  WriteRVFLine(Stream, ProtectTextStyleNo ? "protect" : "no-protect");
}

bool TRVLabelItemInfo::ReadLabelPropertyLine(int Index, const TRVRawByteString& s, TCustomRVData* ARVData,
                                             bool UTF8Strings, bool& AssStyleNameUsed) {
  int v = 0;
  switch (Index) {
    case 0: {
      const char* p = s.c_str();
      int style = 0;
      if (!ReadRVFTextStyleRef(ARVData ? ARVData->GetRVStyle() : nullptr, p, style, AssStyleNameUsed, UTF8Strings))
        return false;
      SetTextStyleNo(style);
      return true;
    }
    case 1:
      if (!TryStrToInt(AsciiToUnicode(s), v)) return false;
      SetMinWidth(v);
      return true;
    case 2:
      if (!TryStrToInt(AsciiToUnicode(s), v)) return false;
      // A text that is no number fails the reading, but a number outside the alignments is just
      // passed over and the present alignment stays.
      if (v >= taLeftJustify && v <= taCenter) SetAlignment(static_cast<TAlignment>(v));
      return true;
    // Any text other than "protect" switches the protection off.
    case 3: ProtectTextStyleNo = s == "protect"; return true;
    default: return true;
  }
}

// LineCount has to be the exact number of lines the caller writes after this header, since the
// header announces it to the reader.
void TRVLabelItemInfo::WriteLabelRVFHeader(TStream* Stream, TCustomRVData* ARVData, int AParaNo, bool ForceSameAsPrev,
                                           int LineCount) {
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string(LineCount) + " " +
                           RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " 0 " +
                           EncodeRVFStringField(pchars, Tag) + " " + std::to_string(static_cast<int>(VAlign)));
}

void TRVLabelItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo, const TRVUnicodeString&,
                               TRVMultiDrawItemPart*, bool ForceSameAsPrev, const TRVScreenAndDevice*) {
  // The fixed part has 6 lines: the text, four properties and the item's name. One extra property
  // makes the count 7.
  WriteLabelRVFHeader(Stream, ARVData, AParaNo, ForceSameAsPrev, 6 + GetRVFExtraPropertyCount());
  WriteRVFLine(Stream, EncodeRVFString(FText));
  WriteLabelPropertyLines(Stream, ARVData);
  WriteRVFLine(Stream, EncodeRVFString(ItemText));
  SaveRVFExtraProperties(Stream);
}

// Reads what SaveRVF wrote, by line number: 0 is the text, 1 to 4 the properties, 5 the name, and
// later lines the extra properties.
bool TRVLabelItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                   int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                   TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const TRVCodePage cp = st ? st->DefCodePage : 0;
  switch (LineNo) {
    case 0: SetText(DecodeRVFString(s, UTF8Strings, cp)); return true;
    case 1:
    case 2:
    case 3:
    case 4: return ReadLabelPropertyLine(LineNo - 1, s, ARVData, UTF8Strings, AssStyleNameUsed);
    case 5:
      Name = DecodeRVFString(s, UTF8Strings, cp);
      // The parent is set with the last fixed line, so the label can find its style even before
      // Inserted is called.
      FParentRVData = ARVData;
      return true;
    default: {
      // The free-named label properties must be numbers; other lines are extra properties.
      const auto eq = s.find('=');
      // The part before the sign is compared with the label's names: "minwidth=120" sets property
      // 203. A key that is not in the table goes to the base class with the whole line.
      if (eq != TRVRawByteString::npos) {
        const TRVRawByteString key = s.substr(0, eq);
        for (const char* n : LabelCustomNames)
          if (key == n) return SetExtraCustomProperty(key, AsciiToUnicode(s.substr(eq + 1)));
      }
      return TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                                          UTF8Strings, AssStyleNameUsed);
    }
  }
}

// Builds the string from the outside in: hidden group, border group, encoded text, then the
// closing braces in reverse order.
void TRVLabelItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData* SavingData,
                               TRVRTFDocType, bool HiddenParent) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  const bool hidden = Hidden || HiddenParent;
  const bool border = BorderWidth > 0;
  TRVAnsiString s;
  if (hidden) s += "{\\v";
  if (border) {
    // An unknown colour or missing tables give index 0, so no negative index gets into the RTF.
    const int ci = SavingData && SavingData->RTFTables ? std::max(SavingData->RTFTables->GetColorIndex(BorderColor), 0) : 0;
    s += "{\\chbrdr\\brdrs\\brdrw" + std::to_string(RVTwipsOf(st, BorderWidth)) + "\\brsp" +
         std::to_string(RVTwipsOf(st, Spacing)) + "\\brdrcf" + std::to_string(ci) + " ";
  }
  TRVCodePage cp = st ? st->DefCodePage : 0;
  if (st && ARVData) {
    const int ts = ResolveTextStyle(ARVData);
    const TFontCharset cs = st->TextStyles()->Items(ts)->Charset;
    // The character set of the text style decides the code page of the text; DEFAULT_CHARSET says
    // nothing about it and leaves the style's default.
    if (cs != DEFAULT_CHARSET) cp = CharsetToCodePage(cs);
  }
  s += RTFEncodeTextEx(FText, cp, false, false, false, false);
  if (border) s += "}";
  if (hidden) s += "}";
  WriteRVFAnsi(Stream, s);
}

void TRVLabelItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList*, TCustomRVData*) {
  // Same condition as the border in SaveRTF, so the colour is in the table when its index is asked
  // for.
  if (auto* t = RTFTables; t && BorderWidth > 0) t->AddColor(BorderColor);
}

void TRVLabelItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int, TRVDocXSavingData*, bool) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  TFontInfo* fi = st && ARVData ? st->TextStyles()->Items(ResolveTextStyle(ARVData)) : nullptr;
  // In a symbol font the codes mean glyphs, not letters, so each character becomes a symbol
  // element with its font and a code of four hex digits, 0041 for 65.
  if (fi && fi->IsSymbolCharset()) {
    TRVAnsiString out;
    for (char16_t c : FText) {
      out += "<w:sym w:font=\"" + OOXMLEncodeAttrValue(fi->FontName) + "\" w:char=\"" +
             UnicodeToUtf8(IntToHex(static_cast<int>(c), 4)) + "\"/>";
    }
    WriteRVFAnsi(Stream, out);
  } else {
    // Without a document the text style is not looked up, and the text goes out this way too.
    WriteRVFAnsi(Stream, "<w:t>" + OOXMLEncodeText(FText) + "</w:t>");
  }
}

void TRVLabelItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int, const TRVUnicodeString&,
                                  const TRVUnicodeString&, const TRVUnicodeString&, int&, TColor,
                                  const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList*, TRVHTMLListCSSList*) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  TRVAnsiString open, close;
  // Side alignment becomes a floating block and is written only with CSS.
  if (UseCSS && (VAlign == rvvaLeft || VAlign == rvvaRight)) {
    open += VAlign == rvvaLeft ? "<div style=\"float: left;\">" : "<div style=\"float: right;\">";
    close = "</div>" + close;
  }
  if (UseCSS && BorderWidth > 0) {
    TRVAnsiString css;
    AppendCSSProperties(st, false, css, false);
    open += "<span style=\"display: inline-block; " + css + "\">";
    // Opening tags are added at the end and closing tags at the front, so the border's span lies
    // inside the floating div and both close in the right order.
    close = "</span>" + close;
  }
  TRVAnsiString text;
  // The text is turned into the bytes of the page first, UTF-8 or the style's code page, because
  // the escaping below works on bytes.
  const TRVAnsiString enc = SaveOptions.Contains(rvsoUTF8) ? UnicodeToUtf8(FText)
                                                           : UnicodeToAnsiCP(st ? st->DefCodePage : 0, FText);
  HTMLEscapeAnsiText(enc, false, false, text, true);
  WriteRVFAnsi(Stream, open + text + close);
}
