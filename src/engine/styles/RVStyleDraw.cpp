/*
 * Puts a text style on a canvas and paints runs of text in it. Apply sets the font, its extra
 * spacing and its alignment, and ApplyColor sets the font colour and the brush; Draw takes what it
 * finds on the canvas, so both belong before it. Draw fills the background, writes the text
 * plainly or with computed glyph advances, adds signs for shown spaces, and finishes with its own
 * underline and overline. TRunDraw carries the arguments of one Draw call to its two longer steps.
 * With a reference canvas, measuring happens at an enlarged scale and output is scaled back by the
 * same factor.
 */
#include "engine/styles/RVStyleDraw.h"

#include <algorithm>
#include <cstdlib>

#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/RVStyleStartUp.h"

// Read afresh at each use, by Draw and by the soft hyphen query, so a change takes effect with the
// next run drawn.
TRVSpecialCharacters ShownSpecialCharacters{rvspcSpace, rvspcNBSP, rvspcTab, rvspcSoftHyphen};

namespace {

// Soft hyphens are made visible by the text transformation below the styles; it asks here.
bool SoftHyphensShown() { return ShownSpecialCharacters.Contains(rvspcSoftHyphen); }

// Baseline alignment is what lets Draw pass BaseLine, not Top, as the y of its text output.
constexpr UINT AlignBaseline = 24;          // TA_BASELINE
constexpr UINT AlignBaselineRTL = 24 | 256;  // TA_BASELINE | TA_RTLREADING

// Lengths measured on the enlarged reference canvas, back in drawing units (nearest).
int FromRefCanvas(int Value, bool UseRefCanvas) {
  // A factor of 1 or less leaves the value alone, which also keeps zero out of the division. If
  // the factor were 10, 47 would come back as 5.
  if (!UseRefCanvas || RefCanvasScaleFactor <= 1) return Value;
  return static_cast<int>(Round(static_cast<long double>(Value) / RefCanvasScaleFactor));
}
int ToRefCanvas(int Value, bool UseRefCanvas) {
  return UseRefCanvas ? Value * RefCanvasScaleFactor : Value;
}

// Thick kinds share the dash pattern of their thin counterparts; only the line width differs, and
// RVDrawUnderline doubles it.
bool IsThickUnderline(TRVUnderlineType t) {
  switch (t) {
    case rvutThick:
    case rvutThickDotted:
    case rvutThickDashed:
    case rvutThickLongDashed:
    case rvutThickDashDotted:
    case rvutThickDashDotDotted: return true;
    default: return false;
  }
}

struct TLinePattern {
  int Kind;
  int Length;
};

// Normal, thick and double underlines take the default, so a kind added to the enumeration gets
// that same pattern until it has a case here.
TLinePattern UnderlinePattern(TRVUnderlineType t) {
  switch (t) {
    case rvutDotted:
    case rvutThickDotted: return {2, 4};
    case rvutDashed:
    case rvutThickDashed: return {3, 12};
    case rvutLongDashed:
    case rvutThickLongDashed: return {3, 24};
    case rvutDashDotted:
    case rvutThickDashDotted: return {4, 14};
    case rvutDashDotDotted:
    case rvutThickDashDotDotted: return {5, 16};
    default: return {0, 0};
  }
}

// The resolution a style's size is converted with when the collection sets one; 0 = none.
int CustomPixelsPerInch(const TCustomRVFontInfo* Style, bool CanUseCustomPPI) {
  // A result of 0 sends the callers to the resolution of the canvas font instead.
  if (!CanUseCustomPPI) return 0;
  // A style may stand outside a collection or in one of another class; the cast then gives null
  // and no custom resolution applies.
  auto* infos = dynamic_cast<TFontInfos*>(Style->GetCollection());
  return infos ? infos->PixelsPerInch : 0;
}

// Changes a copy of the style set and hands it back through the setter, because changing the copy
// alone would not reach the font.
void IncludeFontStyle(TCanvas* Canvas, TFontStyle S) {
  TFontStyles st = Canvas->Font().GetStyle();
  st.Include(S);
  Canvas->Font().SetStyle(st);
}
void ExcludeFontStyle(TCanvas* Canvas, TFontStyle S) {
  TFontStyles st = Canvas->Font().GetStyle();
  st.Exclude(S);
  Canvas->Font().SetStyle(st);
}

TColor PrintingColor(TColor Color) { return ApplyColorMode(Color, rvcmPrinterColor); }

// Black and white printing: the text is white when it is at least as light as its background.
bool WhiteTextOnBack(TColor TextColor, TColor BackColor) {
  // Both colours are compared as they would print. ApplyTextColor and ApplyBackColor both ask this
  // question and answer it with opposite colours, so text and background can't both become black
  // or both white; a tie gives white text on black.
  return ColorLuminance(PrintingColor(TextColor)) >= ColorLuminance(PrintingColor(BackColor));
}

}  // namespace

void RegisterStyles() { SoftHyphensShownQuery = &SoftHyphensShown; }

// ---- underlines ---------------------------------------------------------------------------------

void RVDrawUnderline(TCanvas* Canvas, TRVUnderlineType UnderlineType, TColor Color, int Left, int Right, int Y,
                     int Width, TRVGraphicInterface* GraphicInterface) {
  // An empty span draws nothing. Only equality is tested, so Left greater than Right still reaches
  // the line painter.
  if (Left == Right) return;
  // Must come before the doubling: a thick underline of width 0 becomes 1 and then 2, where the
  // other order would leave it at 1.
  if (Width == 0) Width = 1;
  if (IsThickUnderline(UnderlineType)) Width *= 2;
  const TLinePattern p = UnderlinePattern(UnderlineType);
  if (UnderlineType == rvutDouble) {
    const int w2 = std::max(1, static_cast<int>(Round(Width / 2.0L)));
    DrawStyledLine(Canvas, Color, p.Kind, w2, Left, Right, Y - Width, p.Length, GraphicInterface);
    DrawStyledLine(Canvas, Color, p.Kind, w2, Left, Right, Y + Width, p.Length, GraphicInterface);
  } else {
    DrawStyledLine(Canvas, Color, p.Kind, Width, Left, Right, Y, p.Length, GraphicInterface);
  }
}

void RVDrawDottedLine(TCanvas* Canvas, TColor Color, int Left, int Right, int Y,
                      TRVGraphicInterface* GraphicInterface) {
  // The width is fixed at 1, so this mark does not grow with the font as an underline does.
  DrawStyledLine(Canvas, Color, 6, 1, Left, Right, Y, 3, GraphicInterface);
}

// ---- putting a style on a canvas ----------------------------------------------------------------

void TCustomRVFontInfo::Apply(TCanvas* Canvas, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                              bool CanUseFontQuality, const TRVExtraFontInfo* ExtraFontInfo,
                              bool IgnoreSubSuperScript, bool ToFormatCanvas, bool UseVerticalFont,
                              const TRVScreenAndDevice* PSaD, TRVStyle* RVStyle) const {
  TRVGraphicInterface* gi = RVStyle->GetGraphicInterface();
  const bool script = !IgnoreSubSuperScript && SubSuperScriptType != rvsssNormal;
  // Evaluated only for subscripts and superscripts. Without a precomputed height it measures the
  // font now on the canvas, so it may be called only after the full-size font has been set there.
  auto scriptHeight = [&] { return ExtraFontInfo ? ExtraFontInfo->ScriptHeight : GetScriptHeight(Canvas, gi); };
  TFont& font = Canvas->Font();
  // Styles of normal width go through the font's setters. A scaled width needs a LOGFONT, since
  // its lfWidth has to be worked out from the metrics of the unscaled font.
  if (HasDefaultCharScale()) {
    // The font's setters ignore equal values, so applying the same style again keeps the font.
    // A widened style applied before left its width in the font: this one has its natural width.
    font.SetWidth(0);
    font.SetStyle(Style);
    if (ToFormatCanvas) {
      // SizeDouble counts half points and an inch has 72 points, hence 144. At 96 pixels per inch
      // a SizeDouble of 21 (10.5 points) gives 21 * 96 / 144 = 14 pixels. The minus sign asks for
      // character height rather than cell height.
      font.SetHeight(-MulDiv(SizeDouble, FormatCanvasPixelsPerInch, 144));
    } else if (const int ppi = CustomPixelsPerInch(this, CanUseCustomPPI); ppi != 0) {
      font.SetHeight(-MulDiv(SizeDouble, ppi, 144));
    } else if (SizeDouble % 2 != 0) {
      // An odd SizeDouble stands for a size with half a point, so the height is computed from the
      // doubled value directly.
      font.SetHeight(-MulDiv(SizeDouble, font.GetPixelsPerInch(), 144));
    } else {
      font.SetSize(GetSize());
    }
    if (CanUseFontQuality) font.SetQuality(RVStyle->FontQuality);
    // Windows names the vertical variant of a font with a leading @. A name that already has it is
    // not prefixed twice, and an empty name stays empty.
    if (UseVerticalFont && !FontName.empty() && FontName[0] != u'@')
      font.SetName(u"@" + FontName);
    else
      font.SetName(FontName);
    font.SetCharset(Charset);
    // Has to follow the size, name and charset: the script height is derived from the full-size
    // font, and setting the size later would overwrite it.
    if (script) font.SetHeight(-scriptHeight());
  } else {
    LOGFONTW lf;
    // The underline is left out of this font, so Draw looks for it in Style when the character
    // scale is not the default.
    AssignToLogFont(lf, Canvas, CanUseCustomPPI, CanUseFontQuality, true, ToFormatCanvas, RVStyle);
    // Selected at full size first, because the script height below is measured from the font on
    // the canvas.
    gi->SetLogFont(Canvas, lf);
    if (script) {
      lf.lfHeight = -scriptHeight();
      gi->SetLogFont(Canvas, lf);
    }
    // Measured after any script height is in place, since the average width follows the height.
    // With lfWidth still 0 the font has its natural width, so an average of 8 at a CharScale of
    // 150 gives 12. If there are no metrics, the width of an "x" stands in for the average.
    TEXTMETRICW tm;
    if (gi->GetTextMetrics(Canvas, tm))
      lf.lfWidth = CharScale * tm.tmAveCharWidth / 100;
    else
      lf.lfWidth = gi->TextWidth(Canvas, u"x", false, false) * CharScale / 100;
    gi->SetLogFont(Canvas, lf);
  }
  ApplyBiDiMode(Canvas, DefBiDiMode, ToFormatCanvas, PSaD, RVStyle);
}

// Fills the structure from the style without selecting it anywhere. lfWidth stays 0, which means
// natural width; Apply depends on that when it measures before scaling.
void TCustomRVFontInfo::AssignToLogFont(LOGFONTW& LogFont, TCanvas* Canvas, bool CanUseCustomPPI,
                                        bool CanUseFontQuality, bool ExcludeUnderline, bool ToFormatCanvas,
                                        TRVStyle* RVStyle) const {
  LogFont = LOGFONTW{};
  int ppi = FormatCanvasPixelsPerInch;
  if (!ToFormatCanvas) {
    // The format canvas has its own fixed resolution, so a custom one is looked up only for other
    // canvases, and the canvas font's resolution is the last resort.
    ppi = CustomPixelsPerInch(this, CanUseCustomPPI);
    if (ppi == 0) ppi = Canvas->Font().GetPixelsPerInch();
  }
  LogFont.lfHeight = -MulDiv(SizeDouble, ppi, 144);
  LogFont.lfWeight = Style.Contains(fsBold) ? 700 : 400;
  LogFont.lfItalic = Style.Contains(fsItalic) ? 1 : 0;
  LogFont.lfStrikeOut = Style.Contains(fsStrikeOut) ? 1 : 0;
  LogFont.lfUnderline = !ExcludeUnderline && Style.Contains(fsUnderline) ? 1 : 0;
  LogFont.lfCharSet = Charset;
  // The face name field holds 31 units; a longer name is cut there, but never inside a
  // surrogate pair, so the font layer never sees half a character.
  std::size_t n = std::min<std::size_t>(FontName.size(), LF_FACESIZE - 1);
  // Only a name that was really cut is tested. If 40 units are cut to 31 and the last one kept is
  // a high surrogate, 30 are copied.
  if (n > 0 && n < FontName.size() && FontName[n - 1] >= 0xD800 && FontName[n - 1] <= 0xDBFF) --n;
  std::copy_n(FontName.begin(), n, LogFont.lfFaceName);
  LogFont.lfFaceName[n] = 0;
  LogFont.lfQuality = CanUseFontQuality ? static_cast<BYTE>(RVStyle->FontQuality) : 0;
}

void TCustomRVFontInfo::ApplyBiDiMode(TCanvas* Canvas, TRVBiDiMode DefBiDiMode, bool ToFormatCanvas,
                                      const TRVScreenAndDevice* PSaD, TRVStyle* RVStyle) const {
  TRVGraphicInterface* gi = RVStyle->GetGraphicInterface();
  // The format canvas measures in enlarged units, so the spacing is enlarged with them; otherwise
  // it is converted for the device described by PSaD.
  const int extra = ToFormatCanvas ? RVStyle->GetAsPixels(CharSpacing) * RefCanvasScaleFactor
                                   : RVStyle->GetAsDevicePixelsX(CharSpacing, PSaD);
  gi->SetTextCharacterExtra(Canvas, extra);
  // The style's own direction wins over the default. If both are unspecified, the alignment is the
  // left-to-right one.
  const TRVBiDiMode mode = BiDiMode != rvbdUnspecified ? BiDiMode : DefBiDiMode;
  gi->SetTextAlign(Canvas, mode == rvbdRightToLeft ? AlignBaselineRTL : AlignBaseline);
}

// Returns a positive height, or 0 for normal text; Apply negates it for the font. The font on the
// canvas must be the full-size one, as the result is a part of its size.
int TCustomRVFontInfo::GetScriptHeight(TCanvas* Canvas, TRVGraphicInterface* GraphicInterface) const {
  if (SubSuperScriptType == rvsssNormal) return 0;
  if (TRVOutlineTextMetrics otm = AllocOutlineTextMetrics(Canvas, GraphicInterface)) {
    const int h = SubSuperScriptType == rvsssSubscript ? otm->otmptSubscriptSize.Y : otm->otmptSuperscriptSize.Y;
    // A third of the line height is the least accepted: with tmHeight 30 and a font that suggests
    // 6, the result is 10.
    return std::max(h, static_cast<int>(otm->otmTextMetrics.tmHeight / 3));
  }
  // Reached when the font gives no outline metrics. Font heights are usually negative here, hence
  // the absolute value.
  return SubSuperScriptSize(std::abs(Canvas->Font().GetHeight()));
}

// ---- colours ------------------------------------------------------------------------------------

void TCustomRVFontInfo::ApplyColor(TCanvas* Canvas, TRVStyle* RVStyle, const TRVTextDrawStates& DrawState,
                                   bool Printing, TRVColorMode ColorMode) const {
  ApplyTextColor(Canvas, RVStyle, DrawState, Printing, ColorMode);
  ApplyBackColor(Canvas, RVStyle, DrawState, Printing, ColorMode);
}

// The first state that applies decides: selection, then hover, then printing, then the plain or
// disabled colour. Hover is tested before Printing, so a hovered run skips the print colour modes.
void TCustomRVFontInfo::ApplyTextColor(TCanvas* Canvas, TRVStyle* RVStyle, const TRVTextDrawStates& DrawState,
                                       bool Printing, TRVColorMode ColorMode) const {
  const bool hover = DrawState.Contains(rvtsHover);
  const bool disabled = DrawState.Contains(rvtstControlDisabled);
  // For a normal character scale the hover underline goes into the font, where Draw finds it. For
  // scaled styles Draw checks HoverEffects itself.
  if (HoverEffects.Contains(rvheUnderline) && HasDefaultCharScale() && hover)
    IncludeFontStyle(Canvas, fsUnderline);
  TColor c;
  if (DrawState.Contains(rvtsSelected)) {
    c = RVStyle->GetSelectionColor(DrawState.Contains(rvtsControlFocused), false);
  } else if (hover) {
    if (disabled && RVStyle->DisabledFontColor != clNone)
      c = RVStyle->DisabledFontColor;
    else
      c = HoverColor != clNone ? HoverColor : RVStyle->HoverColor;
  } else if (Printing) {
    switch (ColorMode) {
      case rvcmPrinterColor: c = PrintingColor(Color); break;
      case rvcmGrayScale: c = ApplyColorMode(Color, rvcmGrayScale); break;
      case rvcmBlackAndWhite:
        // With no background of its own, the text stays white only if it would print as pure
        // white; otherwise it turns black.
        if (BackColor == clNone)
          c = PrintingColor(Color) == clWhite ? clWhite : clBlack;
        else
          c = WhiteTextOnBack(Color, BackColor) ? clWhite : clBlack;
        break;
      case rvcmBlackOnWhite: c = clBlack; break;
      default: c = Color; break;
    }
  } else {
    c = disabled && RVStyle->DisabledFontColor != clNone ? RVStyle->DisabledFontColor : Color;
  }
  // The selection and hover colours may themselves be clNone, so the style's own colour is the
  // fallback. The theme mapping comes after it and therefore sees the final choice.
  if (c == clNone) c = Color;
  if (ColorMode == rvcmVCLThemeColor) c = GetStyledColor(c);
  Canvas->Font().SetColor(c);
}

void TCustomRVFontInfo::ApplyBackColor(TCanvas* Canvas, TRVStyle* RVStyle, const TRVTextDrawStates& DrawState,
                                       bool Printing, TRVColorMode ColorMode) const {
  const bool hover = DrawState.Contains(rvtsHover);
  TColor c;
  if (DrawState.Contains(rvtsSelected)) {
    c = RVStyle->GetSelectionColor(DrawState.Contains(rvtsControlFocused), true);
  } else if (hover || !Printing || ColorMode == rvcmColor || ColorMode == rvcmVCLThemeColor) {
    c = hover ? HoverBackColor : BackColor;
  } else {
    switch (ColorMode) {
      case rvcmPrinterColor: c = PrintingColor(BackColor); break;
      case rvcmGrayScale: c = ApplyColorMode(BackColor, rvcmGrayScale); break;
      case rvcmBlackAndWhite:
        // No background stays no background. Otherwise the colour is the opposite of the one
        // ApplyTextColor picks for the same pair.
        if (BackColor == clNone)
          c = clNone;
        else
          c = WhiteTextOnBack(Color, BackColor) ? clBlack : clWhite;
        break;
      default: c = clNone; break;  // black on white
    }
  }
  if (ColorMode == rvcmVCLThemeColor) c = GetStyledColor(c);
  Canvas->Brush().SetColor(c);
  // The style is set after the colour so that it has the last word. Draw reads it to decide
  // whether there is a background to fill.
  Canvas->Brush().SetStyle(c == clNone ? bsClear : bsSolid);
}

// ---- drawing a run ------------------------------------------------------------------------------

namespace {

// Arguments of one Draw call that its steps share.
struct TRunDraw {
  const TFontInfo* Style;
  // A reference to the caller's string, so this object must not outlive the Draw call that made
  // it.
  const TRVUnicodeString& s;
  TCanvas* Canvas;
  // Null when there is no separate reference canvas; Draw clears it if the caller passed Canvas
  // itself.
  TCanvas* RefCanvas;
  TRVStyle* RVStyle;
  TRVGraphicInterface* GI;       // the caller's interface (measuring with advances)
  TRVGraphicInterface* SheetGI;  // the sheet's (plain output, lines)
  int SpaceAtLeft, Left, Top, Width, Height, BaseLine, TextWidth, SpaceCount;
  TRVTextDrawStates DrawState;
  bool Printing, PreviewCorrection, ForMetafile;
  // Already replaced by the style's own direction where it has one.
  TRVBiDiMode DefBiDiMode;
  int LeftNoExpIndex, RightNoExpIndex;

  int Length() const { return static_cast<int>(s.size()); }
  bool BiDi() const { return DefBiDiMode != rvbdUnspecified; }
  // Invisible characters are ordinary glyphs in symbol fonts.
  bool MeasureInvisibles() const { return Style->IsSymbolCharset(); }

  bool DrawWithAdvances();
  void DrawSpecialCharacters();
};

// Returns false when nothing was drawn, and Draw then writes the text plainly. The brush and
// colours are the caller's concern.
bool TRunDraw::DrawWithAdvances() {
  if (s.empty()) return false;
  const int len = Length();
  std::unique_ptr<TCustomRVGlyphDXData> data;
  // With a reference canvas the run is measured there and drawn in its font (the reference
  // canvas's scale) on Canvas scaled down by the same factor; Canvas gets its own font back
  // however the drawing ends.
  struct TRefFont {
    TRVGraphicInterface* GI = nullptr;
    TCanvas *Ref = nullptr, *Canvas = nullptr;
    TRVCanvasStoreFontParams Old;
    ~TRefFont() {
      if (GI) GI->FinalizeCopyCanvasFont(Ref, Canvas, Old);
    }
  } refFont;
  if (RefCanvas) {
    GI->CopyCanvasFont(RefCanvas, Canvas, refFont.Old);
    // Set only after the font has been copied, so the destructor never restores a font that was
    // not saved.
    refFont.GI = GI;
    refFont.Ref = RefCanvas;
    refFont.Canvas = Canvas;
    data = GI->GetGlyphDX(RefCanvas, s.data(), len, SpaceCount, ToRefCanvas(Width - SpaceAtLeft - TextWidth, true),
                          BiDi(), MeasureInvisibles(), true, false, LeftNoExpIndex, RightNoExpIndex);
  } else {
    int textWidth = TextWidth;
    // The preview measures the text again on its own canvas, because TextWidth may have come from
    // another device.
    if (PreviewCorrection) textWidth = GI->TextSize(Canvas, s.data(), len, BiDi(), MeasureInvisibles()).cx;
    // Text that is already too wide gets no negative extra here; only the preview correction below
    // takes space away.
    const int extra = std::max(0, Width - SpaceAtLeft - textWidth);
    data = GI->GetGlyphDX(Canvas, s.data(), len, SpaceCount, extra, BiDi(), MeasureInvisibles(), true, false,
                          LeftNoExpIndex, RightNoExpIndex);
    const bool justified = SpaceCount > 0 || SpaceCount == RV_DISTRIBUTE_SPACING;
    // The width the run has once its spaces are stretched. The preview spreads what is left: with
    // 90 available and no spaces, a measured 84 leaves 6 to add and 93 leaves -3 to remove; with
    // stretched spaces 84 already becomes 90 and leaves 0.
    const int covered = extra > 0 && justified ? Width - SpaceAtLeft : textWidth;
    if (PreviewCorrection) {
      // The text fits exactly and has nothing to stretch, so plain output will do.
      if (covered == Width - SpaceAtLeft && SpaceCount == 0) return false;
      if (data && static_cast<int>(data->PDX.size()) >= len)
        TRVGraphicInterface::DistributeSpacingToDX(s.data(), len, data->PDX.data(), Width - SpaceAtLeft - covered,
                                                   LeftNoExpIndex, RightNoExpIndex,
                                                   data->POrder.empty() ? nullptr : data->POrder.data());
    }
  }
  if (!data) return false;
  if (RefCanvas) {
    TRVCanvasStoreTransformParams oldTransform;
    // The transform shrinks positions as well as glyphs, so the coordinates are enlarged first and
    // land where they would without it.
    GI->ScaleCanvasTransform(Canvas, oldTransform, RefCanvasScaleFactor);
    GI->TextOutWithDX(Canvas, (Left + SpaceAtLeft) * RefCanvasScaleFactor, BaseLine * RefCanvasScaleFactor,
                      s.data(), len, ForMetafile, data.get());
    GI->RestoreCanvasTransform(Canvas, oldTransform);
  } else {
    GI->TextOutWithDX(Canvas, Left + SpaceAtLeft, BaseLine, s.data(), len, ForMetafile, data.get());
  }
  return true;
}

// Draws the signs over text that is already there, each centred in the place of its space. Font,
// colour, brush and transform are put back before it returns.
void TRunDraw::DrawSpecialCharacters() {
  // Direct printing shows no signs; printing measured on a reference canvas does.
  if (Printing && !RefCanvas) return;
  const bool spaces = ShownSpecialCharacters.Contains(rvspcSpace);
  const bool nbsps = ShownSpecialCharacters.Contains(rvspcNBSP);
  const int len = Length();
  // Spares the font copying and measuring for runs without a character to mark.
  if (std::none_of(s.begin(), s.end(), [&](char16_t c) { return (c == u' ' && spaces) || (c == 0xA0 && nbsps); }))
    return;
  TCanvas* measure = RefCanvas ? RefCanvas : Canvas;
  TRVCanvasStoreFontParams oldFont;
  TRVCanvasStoreTransformParams oldTransform;
  int x0 = Left + SpaceAtLeft, y = BaseLine;
  if (RefCanvas) {
    GI->CopyCanvasFont(RefCanvas, Canvas, oldFont);
    GI->ScaleCanvasTransform(Canvas, oldTransform, RefCanvasScaleFactor);
    x0 *= RefCanvasScaleFactor;
    y *= RefCanvasScaleFactor;
  }
  // The signs are drawn on Canvas, so that is where their colour must go, also when the run is
  // measured on a reference canvas.
  const TColor oldColor = Canvas->Font().GetColor();
  // A selected run keeps its selection colour, so that the signs stay readable on the selection
  // background.
  const bool recolor = !DrawState.Contains(rvtsSelected) && RVStyle->SpecialCharactersColor != clNone;
  if (recolor) Canvas->Font().SetColor(RVStyle->SpecialCharactersColor);
  // Asks for the left and right edges of the characters instead of advances. They are in the units
  // of the measuring canvas, which is why the extra width is enlarged when there is a reference
  // canvas.
  std::unique_ptr<TCustomRVGlyphDXData> data =
      GI->GetGlyphDX(measure, s.data(), len, SpaceCount, ToRefCanvas(Width - TextWidth - SpaceAtLeft, RefCanvas),
                     BiDi(), MeasureInvisibles(), false, true, LeftNoExpIndex, RightNoExpIndex);
  if (data && static_cast<int>(data->PXL.size()) >= len && static_cast<int>(data->PXR.size()) >= len) {
    const TColor oldBrushColor = Canvas->Brush().GetColor();
    const TBrushStyle oldBrushStyle = Canvas->Brush().GetStyle();
    // A solid brush would paint a box behind each sign and cover neighbouring text.
    Canvas->Brush().SetStyle(bsClear);
    int spaceSignWidth = -1, nbspSignWidth = -1;  // measured on first need, once per run
    for (int i = 0; i < len; ++i) {
      // A negative left edge marks a character with no place to draw in.
      if (data->PXL[i] < 0) continue;
      WideChar sign;
      int* signWidth;
      if (s[i] == u' ' && spaces) {
        sign = RV_SPACE_SIGN;
        signWidth = &spaceSignWidth;
      } else if (s[i] == 0xA0 && nbsps) {
        sign = RV_NBSP_SIGN;
        signWidth = &nbspSignWidth;
      } else {
        continue;
      }
      if (*signWidth < 0) *signWidth = GI->TextWidth(measure, TRVUnicodeString(1, sign), false, true);
      // Centres the sign: edges 20 and 30 with a sign 4 wide give 20 + (10 - 4) / 2 = 23. A sign
      // wider than its space sticks out on both sides.
      const int x = x0 + data->PXL[i] + (data->PXR[i] - data->PXL[i] - *signWidth) / 2;
      SheetGI->TextOut(Canvas, x, y, &sign, 1, ForMetafile);
    }
    Canvas->Brush().SetColor(oldBrushColor);
    Canvas->Brush().SetStyle(oldBrushStyle);
  }
  if (recolor) Canvas->Font().SetColor(oldColor);
  if (RefCanvas) {
    // Undone in the reverse order of the set-up, the transform before the font.
    GI->RestoreCanvasTransform(Canvas, oldTransform);
    GI->FinalizeCopyCanvasFont(RefCanvas, Canvas, oldFont);
  }
}

}  // namespace

// Expects the font and colours of the style to be on Canvas already. It leaves the brush clear, so
// the colours must be applied again before the next run that needs a background.
void TFontInfo::Draw(const TRVUnicodeString& s, TCanvas* Canvas, int ThisStyleNo, int SpaceAtLeft, int Left,
                     int Top, int Width, int Height, int BaseLine, int TextWidth, int SpaceCount, TRVStyle* RVStyle,
                     const TRVTextDrawStates& DrawState, bool Printing, bool PreviewCorrection, bool ForMetafile,
                     TRVColorMode ColorMode, TRVBiDiMode DefBiDiMode, TCanvas* RefCanvas,
                     TRVGraphicInterface* GraphicInterface, int LeftNoExpIndex, int RightNoExpIndex,
                     const TRVScreenAndDevice*) {
  // Copying a canvas's font to itself and scaling it would be pointless, so this case is handled
  // as having no reference canvas.
  if (RefCanvas == Canvas) RefCanvas = nullptr;
  TRVGraphicInterface* sheetGI = RVStyle->GetGraphicInterface();
  if (!GraphicInterface) GraphicInterface = sheetGI;
  const bool hidden = Options.Contains(rvteoHidden);
  const bool defScale = HasDefaultCharScale();
  // Remembered before the underline is taken off, both for the decisions below and for giving it
  // back at the end.
  const bool fontUnderlined = Canvas->Font().GetStyle().Contains(fsUnderline);
  const bool underlined =
      defScale ? fontUnderlined || hidden
               : Style.Contains(fsUnderline) ||
                     (DrawState.Contains(rvtsHover) && HoverEffects.Contains(rvheUnderline)) || hidden;
  // The painter draws its own underline, so that it can lie under the space at the left too.
  const bool takeUnderlineOff = (underlined || SpaceAtLeft != 0) && defScale;
  if (takeUnderlineOff) ExcludeFontStyle(Canvas, fsUnderline);
  if (BiDiMode != rvbdUnspecified) DefBiDiMode = BiDiMode;

  // Filled by position: the order here must match the order of the fields in TRunDraw.
  TRunDraw run{this,         s,          Canvas,       RefCanvas,         RVStyle,         GraphicInterface,
               sheetGI,      SpaceAtLeft, Left,        Top,               Width,           Height,
               BaseLine,     TextWidth,  SpaceCount,   DrawState,         Printing,        PreviewCorrection,
               ForMetafile,  DefBiDiMode, LeftNoExpIndex, RightNoExpIndex};
  const int len = static_cast<int>(s.size());
  // Plain output can't stretch text to a width, so printing, a reference canvas and justified runs
  // need advances. An empty run with a width takes this way only to have its background filled.
  bool advances = Printing || RefCanvas || (s.empty() && Width > 0) ||
                  ((SpaceCount > 0 || SpaceCount == RV_DISTRIBUTE_SPACING) && TextWidth != Width);
  if (!advances && GraphicInterface->GetTextCharacterExtra(Canvas) != 0)
    advances = !GraphicInterface->DoesTextOutSupportSpacing(len, DefBiDiMode != rvbdUnspecified);
  if (advances) {
    // The rectangle covers the whole run, including the space at the left and any stretched gaps.
    // The brush is then cleared so that the text does not paint its own background over it.
    if (Canvas->Brush().GetStyle() != bsClear && !RefCanvas) {
      Canvas->Pen().SetStyle(psClear);
      GraphicInterface->FillRect(Canvas, TRect(Left, Top, Left + Width, Top + Height));
      Canvas->Brush().SetStyle(bsClear);
      Canvas->Pen().SetStyle(psSolid);
    }
    if (!run.DrawWithAdvances() && !s.empty())
      sheetGI->TextOut(Canvas, Left + SpaceAtLeft, BaseLine, s.data(), len, ForMetafile);
  } else if (!s.empty()) {
    sheetGI->TextOut(Canvas, Left + SpaceAtLeft, BaseLine, s.data(), len, ForMetafile);
  }

  if (DrawState.Contains(rvtsSpecialCharacters) &&
      (ShownSpecialCharacters.Contains(rvspcSpace) || ShownSpecialCharacters.Contains(rvspcNBSP)))
    run.DrawSpecialCharacters();

  if (SpaceAtLeft != 0 && (!Printing || RefCanvas)) {
    // An empty selected run shows its space at the left in unselected colours. Applying the
    // colours also gives back the brush that the fill above may have cleared.
    if (DrawState.Contains(rvtsSelected) && s.empty()) {
      TRVTextDrawStates unselected = DrawState;
      unselected.Exclude(rvtsSelected);
      RVStyle->ApplyStyleColor(Canvas, ThisStyleNo, unselected, Printing, ColorMode);
    }
    if (Canvas->Brush().GetStyle() != bsClear)
      GraphicInterface->FillRect(Canvas, TRect(Left, Top, Left + SpaceAtLeft, Top + Height));
  }
  Canvas->Brush().SetStyle(bsClear);

  const bool overline = StyleEx.Contains(rvfsOverline);
  // Possible only with a scaled width, where the font may be underlined although the style is not;
  // then just the space at the left gets a line.
  const bool spaceUnderline = !underlined && fontUnderlined && SpaceAtLeft != 0;
  if (underlined || spaceUnderline || overline) {
    const bool useRef = RefCanvas != nullptr;
    // Measured in the reference font, whose metrics come back to the canvas's pixels: a view's
    // reference canvas holds it (the canvas has its own screen font back by now); a caller that
    // gave it to the canvas itself has it there, the taller of the two.
    TCanvas* metrics = Canvas;
    // The reference canvas is chosen only if its font is strictly taller, or if Canvas gives no
    // metrics.
    if (useRef) {
      TEXTMETRICW onCanvas{}, onRef{};
      if (sheetGI->GetTextMetrics(RefCanvas, onRef) &&
          (!sheetGI->GetTextMetrics(Canvas, onCanvas) || std::abs(onRef.tmHeight) > std::abs(onCanvas.tmHeight)))
        metrics = RefCanvas;
    }
    TRVOutlineTextMetrics otm = AllocOutlineTextMetrics(metrics, sheetGI);
    const int thickness = otm ? FromRefCanvas(otm->otmsUnderscoreSize, useRef)
                              : LineWidthForFontSize(Canvas->Font().GetSize());
    if (underlined || spaceUnderline) {
      // The underscore position is measured up from the baseline and is usually negative. With
      // ascent 20, position -3 and size 2 the middle of the line lies 20 + 1 + 3 = 24 below Top.
      // Without outline metrics the line goes to the bottom of the run.
      const int y = otm ? Top + FromRefCanvas(otm->otmTextMetrics.tmAscent + otm->otmsUnderscoreSize / 2 -
                                                  otm->otmsUnderscorePosition,
                                              useRef)
                        : Top + Height - thickness / 2;
      const TColor fontColor = Canvas->Font().GetColor();
      // The mark of hidden text replaces whatever underline the style has.
      if (underlined && hidden) {
        RVDrawDottedLine(Canvas, fontColor, Left, Left + Width, y, sheetGI);
      } else {
        // Selection keeps the font colour, then the hover colour and the style's underline colour
        // are tried; clNone means not set.
        TColor color = fontColor;
        if (DrawState.Contains(rvtsSelected))
          color = fontColor;
        else if (DrawState.Contains(rvtsHover) && HoverUnderlineColor != clNone)
          color = HoverUnderlineColor;
        else if (UnderlineColor != clNone)
          color = UnderlineColor;
        RVDrawUnderline(Canvas, UnderlineType, color, Left, underlined ? Left + Width : Left + SpaceAtLeft, y,
                        thickness, sheetGI);
      }
      Canvas->Pen().SetStyle(psSolid);
    }
    // Takes the font colour and the full width, whatever colour or kind the underline has.
    if (overline)
      RVDrawUnderline(Canvas, rvutNormal, Canvas->Font().GetColor(), Left, Left + Width, Top - thickness / 2,
                      thickness, sheetGI);
  }
  // Only an underline that the font had is given back: hidden text must not leave the canvas font
  // underlined for whatever is drawn next.
  if (takeUnderlineOff && fontUnderlined) IncludeFontStyle(Canvas, fsUnderline);
}
