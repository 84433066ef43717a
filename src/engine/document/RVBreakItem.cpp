/*
 * Implements a horizontal-line item: its properties, layout, drawing on screen and paper, and
 * saving as text, RVF, RTF, HTML and OOXML. LineWidth is kept in the style's units, and the
 * outputs convert it to pixels, device pixels, twips or a CSS size. OnDocWidthChange sizes the
 * draw item, from which PaintFullWidth and Print later take the line's length and vertical middle,
 * so layout has to come first. A Color of clNone stays stored as it is, and ActualColor resolves
 * it for painting, printing and HTML.
 */
#include "engine/document/RVBreakItem.h"

#include "engine/document/CustomRVData.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/RVStyleDraw.h"

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* ARVData) : TRVFullLineItemInfo(ARVData) {
  StyleNo = ItemKindHorizontalLine;
}

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* ARVData, TRVStyleLength ALineWidth, TRVBreakStyle AStyle,
                                   TColor AColor)
    : TRVFullLineItemInfo(ARVData), LineWidth(ALineWidth), Style(AStyle), Color(AColor) {
  StyleNo = ItemKindHorizontalLine;
}

void TRVBreakItemInfo::Assign(TPersistent* Source) {
  // A source of another class, or a null one, fails the cast: the line's own fields then stay as
  // they are and only the base sees the source.
  if (auto* src = dynamic_cast<TRVBreakItemInfo*>(Source)) {
    LineWidth = src->LineWidth;
    Color = src->Color;
    Style = src->Style;
  }
  TRVFullLineItemInfo::Assign(Source);
}

bool TRVBreakItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  if (Prop == rvbpIgnorePara || Prop == rvbpFullWidth) return true;
  return TRVFullLineItemInfo::GetBoolValue(Prop);
}

bool TRVBreakItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  if (Prop == rvbpPrintToBMP) return false;
  if (Prop == rvbpActualPrintSize) return true;
  return TRVFullLineItemInfo::GetBoolValueEx(Prop, ARVStyle);
}

void TRVBreakItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) {
  TRVFullLineItemInfo::ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  // The conversion needs the style; without one LineWidth keeps its number.
  if (ARVStyle) LineWidth = ARVStyle->GetAsDifferentUnits(LineWidth, NewUnits);
}

// Properties 200, 201 and 202 are the width, style and color. GetExtraIntPropertyEx uses the same
// numbers, so the two switches must change together.
bool TRVBreakItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  switch (Prop) {
    case 200: LineWidth = Value; return true;
    case 201:
      // A value outside the range leaves Style untouched and reports failure. ReadRVFHeaderTail
      // checks the same bounds; keep both in step when a style is added.
      if (Value < rvbsLine || Value > rvbsDashed) return false;
      Style = static_cast<TRVBreakStyle>(Value);
      return true;
    case 202: Color = static_cast<TColor>(Value); return true;
    default: return TRVFullLineItemInfo::SetExtraIntPropertyEx(Prop, Value);
  }
}

bool TRVBreakItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  switch (Prop) {
    case 200: Value = LineWidth; return true;
    case 201: Value = Style; return true;
    case 202: Value = static_cast<int>(Color); return true;
    default: return TRVFullLineItemInfo::GetExtraIntPropertyEx(Prop, Value);
  }
}

// clNone stands for the color of text style 0, which must exist when a style is given. Without a
// style clNone itself is returned.
TColor TRVBreakItemInfo::ActualColor(TRVStyle* st) const {
  if (Color != clNone || !st) return Color;
  return st->TextStyles()->Items(0)->Color;
}

void TRVBreakItemInfo::OnDocWidthChange(int DocWidth, TRVDrawLineInfo* dli, TCanvas*, TCustomRVData* ARVData,
                                        const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                                        const TRVDocWidthChangeStates&) {
  HShift = 0;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  int a = sad ? ScreenToDeviceX(5, *sad) : 5;
  int b = sad ? ScreenToDeviceY(5, *sad) : 5;
  const int t = st ? st->GetAsPixels(LineWidth) : LineWidth;
  if (t > 10) b = sad ? ScreenToDeviceY(t / 2, *sad) : t / 2;
  if (dli) {
    dli->Height = 2 * b + 1;
    dli->Width = DocWidth - 2 * a;
  }
  // The part of the item below its middle row counts as its descent.
  Desc = b;
}

void TRVBreakItemInfo::PaintFullWidth(int Left, int, int Top, TCanvas* Canvas, const TRVItemDrawStates& State,
                                      TRVStyle* AStyle, const TRect&, TCustomRVData* ARVData, TRVDrawLineInfo* dli,
                                      int ExtraX, int ExtraY, TRVPaintItemPart*, bool) {
  if (!AStyle || !dli) return;
  TRVGraphicInterface* gi = AStyle->GetGraphicInterface();
  const bool themes = ARVData && ARVData->GetRootProperties() && ARVData->GetRootProperties()->UseVCLThemes;
  // Theme colors replace the plain ones only when the document's root properties ask for them.
  auto styled = [&](TColor c) { return themes ? GetStyledColor(c) : c; };
  const TColor c = styled(ActualColor(AStyle));
  Canvas->Pen().SetColor(c);
  Canvas->Pen().SetStyle(psInsideFrame);
  Canvas->Brush().SetStyle(bsClear);
  const int t = AStyle->GetAsPixels(LineWidth);
  const int L = Left - ExtraX, R = L + dli->Width;
  const int y = Top + dli->Height / 2 - ExtraY;
  // The band of t rows around the middle: with Top 100, Height 11, t 3 and ExtraY 0, y is 105, y1
  // is 104 and y2 is 107, so it covers rows 104 to 106.
  const int y1 = y - t / 2, y2 = y1 + t;
  switch (Style) {
    case rvbsLine: DrawStyledLine(Canvas, c, 0, t, L, R, y, 0, gi); break;
    case rvbsDotted: DrawStyledLine(Canvas, c, 1, t, L, R, y, 0, gi); break;
    case rvbsDashed: DrawStyledLine(Canvas, c, 2, t, L, R, y, 0, gi); break;
    case rvbsRectangle:
      Canvas->Pen().SetWidth(1);
      gi->Rectangle(Canvas, L, y1, R, y2);
      break;
    case rvbs3d:
      // DrawBevelFrame draws its right and bottom edges on the coordinates given, hence the R - 1
      // and y2 - 1, which keep the frame inside the band.
      DrawBevelFrame(Canvas, TRect(L, y1, R - 1, y2 - 1), styled(clBtnShadow), gi, 1, styled(clBtnFace));
      break;
  }
  // Brings the pen back to solid and one pixel wide, whatever the style above has set, so that the
  // selection frame is a thin outline.
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(1);
  Canvas->Brush().SetStyle(bsClear);
  // The frame extends the band by one pixel above and below, so it surrounds the line instead of
  // covering it. A selection color of clNone means no frame.
  if (State.Contains(rvidsSelected)) {
    const TColor sc = AStyle->GetSelectionColor(State.Contains(rvidsControlFocused), true);
    if (sc != clNone) {
      Canvas->Pen().SetColor(sc);
      gi->Rectangle(Canvas, L, y1 - 1, R, y2 + 1);
    }
  }
  // Hidden items get a dotted mark just under the band.
  if (Hidden) RVDrawDottedLine(Canvas, AStyle->TextStyles()->Items(0)->Color, L, R, y2 + 1, gi);
}

void TRVBreakItemInfo::Print(TCanvas* Canvas, int X, int Y, int, bool, bool, bool, const TRVScreenAndDevice& sad,
                             TRVMultiDrawItemPart*, TRVColorMode ColorMode, TCustomRVData* ARVData,
                             TRVDrawLineInfo* dli, int, bool) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  if (!st || !dli) return;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  Canvas->Pen().SetStyle(psInsideFrame);
  Canvas->Pen().SetMode(pmCopy);
  // Colors pass through the color mode after clNone is resolved, so a line that borrows its color
  // from text style 0 follows the mode as well.
  const TColor c = ApplyColorMode(ActualColor(st), ColorMode);
  Canvas->Pen().SetColor(c);
  const int t = st->GetAsDevicePixelsY(LineWidth, &sad);
  const int w = dli->Width;
  // Here y is the top of the band, in device pixels: with Y 0, Height 45 and t 8 it is 22 - 4 =
  // 18, and the rectangle below spans 18 to 26.
  const int y = Y + dli->Height / 2 - t / 2;
  switch (Style) {
    case rvbsLine: DrawStyledLine(Canvas, c, 0, t, X, X + w, y, 0, gi); break;
    case rvbsDotted: DrawStyledLine(Canvas, c, 1, t, X, X + w, y, 0, gi); break;
    case rvbsDashed: DrawStyledLine(Canvas, c, 2, t, X, X + w, y, 0, gi); break;
    case rvbsRectangle:
      Canvas->Pen().SetWidth(ScreenToDeviceY(1, sad));
      Canvas->Brush().SetStyle(bsClear);
      gi->Rectangle(Canvas, X, y, X + w, y + t);
      break;
    case rvbs3d: {
      // Scales the one-pixel bevel of the screen to the device: 600 over 96 dots per inch is 6.25,
      // which gives 6. A screen resolution of 0 would divide by zero, so it falls back to 1.
      const int width = sad.ppiyScreen ? static_cast<int>(Round(static_cast<long double>(sad.ppiyDevice) / sad.ppiyScreen)) : 1;
      DrawBevelFrame(Canvas, TRect(X, y, X + w - 1, y + t - 1), ApplyColorMode(clBtnShadow, ColorMode), gi, width,
                     ApplyColorMode(clBtnHighlight, ColorMode));
      break;
    }
  }
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(1);
}

TRVUnicodeString TRVBreakItemInfo::AsText(TCustomRVData* ARVData, int, const TRVUnicodeString&, TObject*) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // Thickness in pixels picks the character: two or more give '=', anything thinner '-'.
  const int px = st ? st->GetAsPixels(LineWidth) : LineWidth;
  if (LineWidth < 1) LineWidth = 1;
  return TRVUnicodeString(static_cast<std::size_t>(std::min(LineWidth, 100000)), px >= 2 ? u'=' : u'-');
}

// The order is color, style, width, as decimal integers with spaces between. ReadRVFHeaderTail
// reads them in this order, and the width goes out unconverted, in the style's units.
TRVRawByteString TRVBreakItemInfo::GetRVFHeaderTailText(TCustomRVData*) {
  return std::to_string(static_cast<int>(Color)) + " " + std::to_string(static_cast<int>(Style)) + " " +
         std::to_string(LineWidth);
}

bool TRVBreakItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool, bool&) {
  while (*P == ' ') ++P;
  // An empty tail is valid and means a plain line in the text color, one pixel thick, expressed in
  // the style's units.
  if (*P == 0) {
    TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
    Color = clNone;
    Style = rvbsLine;
    LineWidth = st ? st->PixelsToUnits(1) : 1;
    return true;
  }
  int c = 0, s = 0, w = 0;
  // All three numbers are read and the style is checked before a field is stored, so a bad tail
  // returns false and leaves the item as it was.
  if (!ReadRVFInteger(P, c) || !ReadRVFInteger(P, s) || !ReadRVFInteger(P, w)) return false;
  if (s < rvbsLine || s > rvbsDashed) return false;
  Color = static_cast<TColor>(c);
  Style = static_cast<TRVBreakStyle>(s);
  LineWidth = w;
  return true;
}

void TRVBreakItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo, const TRVUnicodeString&,
                               TRVMultiDrawItemPart*, bool, const TRVScreenAndDevice*) {
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  // The header announces the number of extra properties, which SaveRVFExtraProperties writes right
  // after it; keep that order.
  WriteRVFLine(Stream, std::to_string(ItemKindHorizontalLine) + " " + std::to_string(GetRVFExtraPropertyCount()) + " " +
                           RVFItemParaRef(ARVData, AParaNo, false) + " " + std::to_string(ItemOptionsForRVF(ItemOptions, false)) +
                           " 0 " + EncodeRVFStringField(pchars, Tag) + " " + GetRVFHeaderTailText(ARVData));
  SaveRVFExtraProperties(Stream);
}

void TRVBreakItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int ALevel, TRVRTFSavingData* SavingData,
                               TRVRTFDocType, bool HiddenParent) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  int ci = 0;
  // The color has an index only if FillRTFTables has put it in the table beforehand. A negative
  // answer becomes 0, the automatic color, which also serves clNone.
  if (Color != clNone && SavingData && SavingData->RTFTables) ci = std::max(SavingData->RTFTables->GetColorIndex(Color), 0);
  TRVAnsiString prefix;
  if (ALevel == 1)
    prefix = "\\intbl\\itap1";
  else if (ALevel > 1)
    prefix = "\\itap" + std::to_string(ALevel);
  const bool hidden = Hidden || HiddenParent;
  TRVAnsiString s;
  if (hidden) s += "{\\v";
  // RTF gets the line as an empty paragraph in a tiny 3-point font with a bottom border. The
  // second \pard stops the border from carrying over to the next paragraph, but it also resets the
  // table nesting, so the prefix is repeated.
  s += "\\pard" + prefix + "\\plain\\fs6\\brdrb\\brdrs\\brdrw" + std::to_string(RVTwipsOf(st, LineWidth)) + "\\brdrcf" +
       std::to_string(ci) + "\\par\\pard" + prefix;
  if (hidden) s += "}";
  WriteRVFAnsi(Stream, s);
}

void TRVBreakItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList*, TCustomRVData*) {
  // clNone needs no entry, since SaveRTF writes it as index 0.
  if (auto* t = RTFTables; t && Color != clNone) t->AddColor(Color);
}

void TRVBreakItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int, const TRVUnicodeString&,
                                  const TRVUnicodeString&, const TRVUnicodeString&, int&, TColor,
                                  const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList*, TRVHTMLListCSSList*) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const bool css = UseCSS || SaveOptions.Contains(rvsoForceNonTextCSS);
  TRVAnsiString title;
  // The trailing space belongs to the attribute, so a missing hint leaves no gap in the tag.
  if (!Hint.empty()) title = UnicodeToUtf8(MakeHintAttribute(rvsfHTML, Hint)) + " ";
  const TRVAnsiString color = GetHTMLColorStr(ActualColor(st), false);
  if (css) {
    // The styles differ in what follows the height. A plain line is a filled background without
    // border; a rectangle, dotted or dashed line is a border around a transparent background; a 3D
    // line gets no color, which leaves the browser's own look of a rule.
    TRVAnsiString d = "height: " + RVCSSSize(st, LineWidth) + ";";
    if (Style != rvbs3d) AppendWithSpaceAnsi(d, "color : " + color + ";");
    if (Style == rvbsLine) d += " background-color : " + color + "; border-width : 0px;";
    if (Style == rvbsRectangle || Style == rvbsDotted || Style == rvbsDashed) {
      const char* bs = Style == rvbsDotted ? "dotted" : Style == rvbsDashed ? "dashed" : "solid";
      AppendWithSpaceAnsi(d, TRVAnsiString("background-color : transparent; border-style : ") + bs + "; border-color : " +
                                 color + ";");
      if (Style == rvbsRectangle) AppendWithSpaceAnsi(d, "border-width : 1px;");
    }
    if (Hidden) AppendWithSpaceAnsi(d, "display: none;");
    WriteRVFAnsi(Stream, "<hr " + title + "style=\"" + d + "\"" + GetHTMLEmptyTagEnd(SaveOptions) + ">");
  } else {
    // In XHTML every attribute has a value: noshade="noshade".
    const TRVAnsiString noshade = Style == rvbs3d ? "" : GetHTMLBoolAttr("noshade", SaveOptions) + " ";
    // The size attribute counts pixels, unlike the CSS height, which is made from LineWidth
    // directly.
    const int px = st ? st->GetAsPixels(LineWidth) : LineWidth;
    WriteRVFAnsi(Stream, "<hr " + noshade + "size=" + GetHTMLIntAttrValue(px, SaveOptions) + " " + title + "color=" +
                             GetHTMLColorStr(ActualColor(st), true) + GetHTMLEmptyTagEnd(SaveOptions) + ">");
  }
}

void TRVBreakItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int, TRVDocXSavingData* SavingData, bool) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // The counter numbers the shapes, so each line saved with the same SavingData gets its own id
  // (hr0, hr1 and so on), provided it is raised after each one.
  const int index = SavingData ? SavingData->BreakIndex : 0;
  TRVAnsiString extra, fill;
  if (Style == rvbs3d) {
    fill = "\"#a0a0a0\"";
  } else {
    // Only the 3D style keeps the shading; the others are all written as a flat filled bar, black
    // when the color is clNone.
    extra = " o:hrnoshade=\"t\"";
    fill = Color == clNone ? "\"#000000\"" : GetHTMLColorStr(Color, true);
  }
  WriteRVFAnsi(Stream, "<w:pict><v:rect id=\"hr" + std::to_string(index) + "\" style=\"width:0;height:" +
                           RVCSSSize(st, LineWidth) + "\" o:hralign=\"center\" o:hrstd=\"t\"" + extra +
                           " o:hr=\"t\" fillcolor=" + fill + " stroked=\"f\"/></w:pict>");
  if (SavingData) ++SavingData->BreakIndex;
}

// Draws Width nested one-pixel frames, each from the bottom left up and across in the first color,
// then down and back in the second. Rect is a copy, so shrinking it does not touch the caller's.
// With Width 2, a rectangle (0, 0, 9, 4) is followed by (1, 1, 8, 3).
void DrawBevelFrame(TCanvas* Canvas, TRect Rect, TColor TopLeftColor, TRVGraphicInterface* GraphicInterface, int Width,
                    TColor BottomRightColor) {
  if (Width < 1) Width = 1;
  // A line one pixel thick arrives with Bottom equal to Top: the lower edge would then paint over
  // the upper one, so only the first color is drawn.
  const bool tall = Rect.Bottom - Rect.Top >= Width;
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(psSolid);
  for (int i = 0; i < Width; ++i) {
    Canvas->Pen().SetColor(TopLeftColor);
    GraphicInterface->MoveTo(Canvas, Rect.Left, Rect.Bottom);
    GraphicInterface->LineTo(Canvas, Rect.Left, Rect.Top);
    GraphicInterface->LineTo(Canvas, Rect.Right, Rect.Top);
    if (tall) {
      Canvas->Pen().SetColor(BottomRightColor);
      GraphicInterface->LineTo(Canvas, Rect.Right, Rect.Bottom);
      // Goes one pixel past the corner because LineTo, as in GDI, leaves out its end point.
      GraphicInterface->LineTo(Canvas, Rect.Left - 1, Rect.Bottom);
      Rect = TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
    } else {
      Rect = TRect(Rect.Left, Rect.Top + 1, Rect.Right, Rect.Bottom - 1);
    }
  }
}
