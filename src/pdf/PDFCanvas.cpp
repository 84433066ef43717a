/*
 * Turns drawing calls in canvas units, with y growing downwards, into PDF content operators in
 * points, with y growing upwards, and gathers them in FContent. Path and state calls close an open
 * text object before they write, while text calls open one on demand, so the BT and ET pairs
 * follow from the order of calls. Text output goes from font resolution to a text matrix, then to
 * runs split wherever the font or subset changes, and last to underline and strike-out bars drawn
 * as paths. Font, spacing, dash and fill colour are tracked beside the stream to leave out
 * repeated operators, so the tracking has to follow each q and Q. Fonts, images and colour spaces
 * met on the way are recorded, and the functions at the end write the resource entries from those
 * records.
 */
#include "pdf/PDFCanvas.h"

#include <algorithm>
#include <cmath>

#include "pdf/PDFForms.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFTrueTypeFont.h"
#include "platform/base/NLS.h"
#include "platform/graphics/FontData.h"

namespace {

// Distance of a curve's control point from the end of a quarter arc, as a fraction of the radius.
// EllipsePath and RoundRect use it as it stands; ArcPieces works out the same value for a 90
// degree piece and smaller ones for shorter pieces.
constexpr Extended kBezierK = 0.5522847498L;
constexpr Extended kDeg = M_PIl / 180.0L;

// "x y ... op" with two decimals.
std::string Nums(std::initializer_list<Extended> v, const char* op) {
  std::string s;
  s.reserve(8 * v.size() + 4);
  for (Extended x : v) {
    AppendPDFFloat(s, x);
    s += ' ';
  }
  s += op;
  return s;
}

}  // namespace

TPDFCanvas::TPDFCanvas(TPDFEngine* engine, TPDFFonts* fonts) : TPDFObject(engine), FFonts(fonts) {
  // A resolution of zero or less falls back to 72, which makes one canvas unit one point. FD2P is
  // canvas units per point: at 96 it is 1.3333, so 16 units are 12 points. The q written here is
  // the outermost level, which GStateRestore leaves open and CloseAllLevels ends.
  FRes = engine->FResolution > 0 ? engine->FResolution : 72;
  FD2P = FRes / 72.0L;
  GStateSave();
}

// ---- size ---------------------------------------------------------------------------------------

void TPDFCanvas::SetWidth(int value) { FWidth = static_cast<int>(std::lround(value / FD2P)); }
void TPDFCanvas::SetHeight(int value) { FHeight = static_cast<int>(std::lround(value / FD2P)); }
// The size is kept in whole points, so a value set may not be read back exactly. At a resolution
// of 600, a width of 101 is stored as 12 points and reads as 100.
int TPDFCanvas::GetWidth() const { return static_cast<int>(std::nearbyint(FWidth * FD2P)); }
int TPDFCanvas::GetHeight() const { return static_cast<int>(std::nearbyint(FHeight * FD2P)); }

// ---- coordinates --------------------------------------------------------------------------------

Extended TPDFCanvas::ExtToIntX(Extended ax) {
  FActions = true;
  return ax / FD2P;
}
Extended TPDFCanvas::ExtToIntY(Extended ay) {
  // Flips the axis as well as scaling, so it fits positions only. Lengths such as radii and
  // heights are divided by FD2P directly. The result depends on FHeight, so the page height has to
  // be set before anything is drawn.
  FActions = true;
  return FHeight - ay / FD2P;
}
Extended TPDFCanvas::PointsToCanvasX(Extended x) {
  FActions = true;
  return x * FD2P;
}
Extended TPDFCanvas::PointsToCanvasY(Extended y) {
  FActions = true;
  return (FHeight - y) * FD2P;
}

// ---- graphics state -----------------------------------------------------------------------------

void TPDFCanvas::EndText() {
  // Path operators and q or Q may not stand inside a text object, which is why the path and state
  // methods call this first. The text matrix is lost with ET, but the selected font and the
  // spacings outlive it.
  if (!FTextInited) return;
  FContent.Add("ET");
  FTextInited = false;
}

void TPDFCanvas::OpenText() {
  if (FTextInited) return;
  FContent.Add("BT");
  FTextInited = true;
  // BT resets the text matrix to identity, so the tracked start of the text goes back to the
  // origin until SetTextMatrixAt sets it.
  TP = {0, 0};
}

void TPDFCanvas::AddLine(std::string_view nums, const char* op) {
  // The two parts are joined without a separator, so nums has to end with a space or op has to
  // begin with one.
  std::string s(nums);
  s += op;
  FContent.Add(std::move(s));
}

void TPDFCanvas::GStateSave() {
  // A q or Q between the two ends of a marked section could leave levels and sections crossing
  // each other, so both calls refuse while FBCDStart is set.
  if (FBCDStart) throw EPDFException("Cannot save or restore state in BCD section.");
  EndText();
  FContent.Add("q");
  ++FSaveCount;
  // The entry holds the values in force at this q. The stack and FSaveCount grow and shrink
  // together, so the last entry belongs to the innermost open level.
  FStateStack.push_back({FCurrentDash, FCharSpace, FWordSpace, FHorizontalScaling, FFillColor});
}

void TPDFCanvas::GStateRestore() {
  if (FBCDStart) throw EPDFException("Cannot save or restore state in BCD section.");
  // The level opened by the constructor is not given up here, so a surplus restore is ignored
  // rather than writing a Q without its partner.
  if (FSaveCount <= 1) return;
  EndText();
  FContent.Add("Q");
  --FSaveCount;
  // "Q" brings back the dash and the text state of the matching "q": so does the tracking.
  if (!FStateStack.empty()) {
    const TTrackedState& t = FStateStack.back();
    FCurrentDash = t.Dash;
    FCharSpace = t.CharSpace;
    FWordSpace = t.WordSpace;
    FHorizontalScaling = t.HorizontalScaling;
    FFillColor = t.Fill;
    FStateStack.pop_back();
  }
  // FCurrentFontIndex is the save level at which the last Tf was written, not the number of a
  // font. If the font was chosen at level 2 and this restore returns to level 1, the Q has dropped
  // that choice, so the next SetCurrentFont must write Tf again even for the same font.
  if (FSaveCount < FCurrentFontIndex) FFontIsChanged = true;
}

void TPDFCanvas::CloseAllLevels() {
  // Ends each open level, the outermost included, so it belongs after the last drawing call. The
  // tracked values are not restored, only the stack is emptied.
  EndText();
  while (FSaveCount > 0) {
    FContent.Add("Q");
    --FSaveCount;
  }
  FStateStack.clear();
}

void TPDFCanvas::SetLineWidth(Extended lw) {
  EndText();
  FContent.Add(Nums({lw / FD2P}, "w"));
}

void TPDFCanvas::SetLineCap(TPDFLineCap cap) {
  EndText();
  FContent.Add(PDFIntToStr(cap) + " J");
}

void TPDFCanvas::SetLineJoin(TPDFLineJoin join) {
  EndText();
  FContent.Add(PDFIntToStr(join) + " j");
}

void TPDFCanvas::SetDash(const std::string& dashSpec) {
  EndText();
  // The string is compared as written, so two spellings of the same pattern count as a change.
  // GStateRestore puts back FCurrentDash, which keeps this test right after a Q.
  if (dashSpec == FCurrentDash) return;
  FCurrentDash = dashSpec;
  FContent.Add(dashSpec + " d");
}

static void UseColorSpace(const TPDFColor& c, bool& gray, bool& rgb, bool& cmyk) {
  // These flags decide which default colour spaces ColorSpaceEntries lists, and the gray one also
  // puts ImageB into the procedure set.
  if (c.ColorSpace == csGray)
    gray = true;
  else if (c.ColorSpace == csRGB)
    rgb = true;
  else
    cmyk = true;
}

void TPDFCanvas::SetColorFill(const TPDFColor& color) {
  // Indexed by the ColorSpace value, so the order has to stay gray, RGB, CMYK. Colour operators
  // are allowed inside a text object, so no EndText is needed here.
  static const char* ops[] = {" g", " rg", " k"};
  // Kept because BeginImitatedBold strokes the glyph outlines in the fill colour, and a Q has to
  // bring the old colour back.
  FFillColor = color;
  FContent.Add(PDFColorToStr(color) + ops[color.ColorSpace]);
  UseColorSpace(color, FGrayUsed, FRGBUsed, FCMYKUsed);
}

void TPDFCanvas::SetColorStroke(const TPDFColor& color) {
  static const char* ops[] = {" G", " RG", " K"};
  FContent.Add(PDFColorToStr(color) + ops[color.ColorSpace]);
  UseColorSpace(color, FGrayUsed, FRGBUsed, FCMYKUsed);
}

void TPDFCanvas::Rotate(Extended angle) {
  EndText();
  Extended a = angle * kDeg, c = std::cos(a), s = std::sin(a);
  FF = {c, s, -s, c, 0, 0};
  // The matrix is combined with the one in force, so the turn is about the current origin.
  // ShowImage moves the origin to the image's corner first for this reason.
  FContent.Add(Nums({c, s, -s, c, 0, 0}, "cm"));
}

void TPDFCanvas::AppendAction(std::string action) { FContent.Add(std::move(action)); }

// ---- paths --------------------------------------------------------------------------------------

void TPDFCanvas::MoveTo(Extended x, Extended y) {
  EndText();
  FX = ExtToIntX(x);
  FY = ExtToIntY(y);
  FPathInited = true;
  FContent.Add(Nums({FX, FY}, "m"));
}

void TPDFCanvas::LineTo(Extended x, Extended y) {
  EndText();
  FX = ExtToIntX(x);
  FY = ExtToIntY(y);
  FPathInited = true;
  FContent.Add(Nums({FX, FY}, "l"));
}

void TPDFCanvas::Curveto(Extended x1, Extended y1, Extended x2, Extended y2, Extended x3,
                         Extended y3) {
  EndText();
  // FX and FY take only the end point, which is where the next segment starts; the control points
  // are not kept.
  Extended a = ExtToIntX(x1), b = ExtToIntY(y1), c = ExtToIntX(x2), d = ExtToIntY(y2);
  FX = ExtToIntX(x3);
  FY = ExtToIntY(y3);
  FPathInited = true;
  FContent.Add(Nums({a, b, c, d, FX, FY}, "c"));
}

void TPDFCanvas::Rectangle(Extended x1, Extended y1, Extended x2, Extended y2) {
  EndText();
  NormalizeExtRect(x1, y1, x2, y2);
  // The re operator wants the lower left corner. After normalizing, y2 is the larger canvas value
  // and so the lower edge on the page, which makes the height grow upwards from it.
  Extended x = ExtToIntX(x1), y = ExtToIntY(y2);
  Extended w = (x2 - x1) / FD2P, h = (y2 - y1) / FD2P;
  FX = x;
  FY = y;
  FPathInited = true;
  FContent.Add(Nums({x, y, w, h}, "re"));
}

// Four quarter curves around (cx, cy) in points, counter-clockwise from (cx + rx, cy).
static void EllipsePath(TAnsiStringList& out, Extended cx, Extended cy, Extended rx, Extended ry) {
  // Each control point lies on the tangent at the end of its quarter. With a radius of 100 it
  // stands about 55.23 from that end. A negative radius still gives the same outline, traced the
  // other way round.
  Extended kx = kBezierK * rx, ky = kBezierK * ry;
  out.Add(Nums({cx + rx, cy}, "m"));
  out.Add(Nums({cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}, "c"));
  out.Add(Nums({cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}, "c"));
  out.Add(Nums({cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}, "c"));
  out.Add(Nums({cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}, "c"));
}

void TPDFCanvas::Circle(Extended x, Extended y, Extended r) {
  EndText();
  Extended cx = ExtToIntX(x), cy = ExtToIntY(y), rr = r / FD2P;
  EllipsePath(FContent, cx, cy, rr, rr);
  // The path ends where it began, at the rightmost point, so the current point is set there.
  FX = cx + rr;
  FY = cy;
  FPathInited = true;
}

void TPDFCanvas::Ellipse(Extended x1, Extended y1, Extended x2, Extended y2) {
  EndText();
  Extended px1 = ExtToIntX(x1), py1 = ExtToIntY(y1), px2 = ExtToIntX(x2), py2 = ExtToIntY(y2);
  // The corners are not sorted. With y1 above y2 on the page, ry comes out negative, which leaves
  // the centre right and only reverses the direction of the outline.
  Extended rx = (px2 - px1) / 2, ry = (py2 - py1) / 2;
  Extended cx = px1 + rx, cy = py1 + ry;
  EllipsePath(FContent, cx, cy, rx, ry);
  FX = cx + rx;
  FY = cy;
  FPathInited = true;
}

void TPDFCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  NormalizeIntRect(x1, y1, x2, y2);
  // w and h are the full width and height of the corner ellipse, so half of each is its radius:
  // with w of 20 the straight top edge runs from x1 + 10 to x2 - 10. The outline starts at the
  // left end of the top edge and goes clockwise on the page.
  Extended a = w / 2.0L, b = h / 2.0L;
  Extended ka = kBezierK * a, kb = kBezierK * b;
  MoveTo(x1 + a, y1);
  LineTo(x2 - a, y1);
  Curveto(x2 - a + ka, y1, x2, y1 + b - kb, x2, y1 + b);
  LineTo(x2, y2 - b);
  Curveto(x2, y2 - b + kb, x2 - a + ka, y2, x2 - a, y2);
  LineTo(x1 + a, y2);
  Curveto(x1 + a - ka, y2, x1, y2 - b + kb, x1, y2 - b);
  LineTo(x1, y1 + b);
  Curveto(x1, y1 + b - kb, x1 + a - ka, y1, x1 + a, y1);
  ClosePath();
}

// Pieces of at most 90 degrees, each one cubic curve; angles in degrees, counter-clockwise in
// PDF space; a clockwise arc runs towards smaller angles.
void TPDFCanvas::ArcPieces(Extended cx, Extended cy, Extended rx, Extended ry, Extended startDeg,
                           Extended sweepDeg, bool clockwise) {
  const Extended shift = -0.0001L;
  // The small amount taken off keeps rounding noise from adding a piece: 90 degrees stays one
  // piece and 270 stays three, while 100 degrees becomes two pieces of 50. At least one piece is
  // written, even for a sweep of zero.
  int pieces = std::max(1, static_cast<int>(std::ceil(sweepDeg / 90.0L - 1e-9L)));
  Extended step = (clockwise ? -sweepDeg : sweepDeg) / pieces * kDeg;
  Extended t1 = startDeg * kDeg;
  FContent.Add(Nums({cx + rx * std::cos(t1) + shift, cy + ry * std::sin(t1) + shift}, "m"));
  for (int i = 0; i < pieces; ++i) {
    Extended t2 = t1 + step;
    // Length of the control arm as a fraction of the radius, about 0.5523 for a 90 degree piece.
    // The step is negative for a clockwise arc, which makes k negative too and puts the control
    // points on the side towards the end of the piece.
    Extended k = 4.0L / 3.0L * std::tan(step / 4);
    Extended x0 = cx + rx * std::cos(t1), y0 = cy + ry * std::sin(t1);
    Extended x3 = cx + rx * std::cos(t2), y3 = cy + ry * std::sin(t2);
    Extended x1 = x0 - k * rx * std::sin(t1), y1 = y0 + k * ry * std::cos(t1);
    Extended x2 = x3 + k * rx * std::sin(t2), y2 = y3 - k * ry * std::cos(t2);
    FContent.Add(Nums({x1 + shift, y1 + shift, x2 + shift, y2 + shift, x3 + shift, y3 + shift}, "c"));
    FX = x3 + shift;
    FY = y3 + shift;
    t1 = t2;
  }
  FPathInited = true;
}

TDoublePoint TPDFCanvas::Arc(Extended x1, Extended y1, Extended x2, Extended y2,
                             Extended begAngle, Extended endAngle) {
  EndText();
  Extended px1 = ExtToIntX(x1), py1 = ExtToIntY(y1), px2 = ExtToIntX(x2), py2 = ExtToIntY(y2);
  // The ellipse is one point narrower and lower than its box, half a point on each side, and a box
  // smaller than that gives a radius of zero instead of a negative one.
  Extended rx = std::max<Extended>(0, (std::fabs(px2 - px1) - 1) / 2);
  Extended ry = std::max<Extended>(0, (std::fabs(py2 - py1) - 1) / 2);
  Extended cx = (px1 + px2) / 2, cy = (py1 + py2) / 2;
  Extended sweep = endAngle - begAngle;
  // One turn is added at most, so begAngle 30 and endAngle 10 give a sweep of 340 degrees.
  if (sweep < 0) sweep += 360;
  Extended t = endAngle * kDeg;
  TDoublePoint start{PointsToCanvasX(cx + rx * std::cos(t)), PointsToCanvasY(cy + ry * std::sin(t))};
  if (sweep == 0) return start;
  // Drawn clockwise from endAngle back to begAngle, which is why the returned start point is the
  // one at endAngle. With equal angles nothing is written and only that point is returned.
  ArcPieces(cx, cy, rx, ry, endAngle, sweep, true);
  return start;
}

TDoublePoint TPDFCanvas::Arc(Extended x1, Extended y1, Extended x2, Extended y2, Extended x3,
                             Extended y3, Extended x4, Extended y4) {
  EndText();
  Extended px1 = ExtToIntX(x1), py1 = ExtToIntY(y1), px2 = ExtToIntX(x2), py2 = ExtToIntY(y2);
  Extended rx = std::max<Extended>(0, (std::fabs(px2 - px1) - 1) / 2);
  Extended ry = std::max<Extended>(0, (std::fabs(py2 - py1) - 1) / 2);
  Extended cx = (px1 + px2) / 2, cy = (py1 + py2) / 2;
  auto angleOf = [&](Extended x, Extended y) {
    Extended dx = ExtToIntX(x) - cx, dy = ExtToIntY(y) - cy;
    // Dividing by the radii turns the direction of the point into the angle parameter of the
    // ellipse, so the point may lie anywhere on the ray and not just on the curve. A radius of
    // zero is left out to avoid a division by zero.
    if (rx > 0) dx /= rx;
    if (ry > 0) dy /= ry;
    return std::atan2(dy, dx) / kDeg;
  };
  Extended a1 = angleOf(x3, y3), a2 = angleOf(x4, y4);
  Extended sweep = a1 - a2;  // clockwise on the page: from a1 down to a2
  // Coinciding end points give a full ellipse here, whereas the overload that takes angles draws
  // nothing for them. Both angles lie within half a turn of zero, so one added turn always brings
  // the sweep above 0 and up to 360.
  if (sweep <= 0) sweep += 360;
  Extended t = a1 * kDeg;
  TDoublePoint start{PointsToCanvasX(cx + rx * std::cos(t)), PointsToCanvasY(cy + ry * std::sin(t))};
  ArcPieces(cx, cy, rx, ry, a1, sweep, true);
  return start;
}

void TPDFCanvas::Pie(Extended x1, Extended y1, Extended x2, Extended y2, Extended x3, Extended y3,
                     Extended x4, Extended y4) {
  TDoublePoint start = Arc(x1, y1, x2, y2, x3, y3, x4, y4);
  Extended cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // The first line joins the end of the arc to the centre. The second radius is a separate subpath
  // from the start point that Arc returned, so that stroking shows both radii; filling closes the
  // first subpath along that same edge by itself.
  LineTo(cx, cy);
  MoveTo(start.x, start.y);
  LineTo(cx, cy);
}

void TPDFCanvas::ClosePath() {
  EndText();
  FContent.Add("h");
}
void TPDFCanvas::NewPath() {
  EndText();
  FContent.Add("n");
}
void TPDFCanvas::Fill() {
  EndText();
  FContent.Add("f");
  FPathInited = false;
}
void TPDFCanvas::EoFill() {
  EndText();
  FContent.Add("f*");
  FPathInited = false;
}
void TPDFCanvas::Stroke() {
  EndText();
  FContent.Add("S");
  FPathInited = false;
}
void TPDFCanvas::FillAndStroke() {
  EndText();
  FContent.Add("B");
  FPathInited = false;
}
void TPDFCanvas::EoFillAndStroke() {
  EndText();
  FContent.Add("B*");
  FPathInited = false;
}
void TPDFCanvas::Clip() {
  EndText();
  // W only marks the path as a clip. It takes effect with the next painting operator or NewPath,
  // so one of these has to follow before another path is begun. Without a path the call writes
  // nothing.
  if (FPathInited) FContent.Add("W");
}

// ---- text state ---------------------------------------------------------------------------------

void TPDFCanvas::SetCharSpacingRaw(Extended v) {
  // Compared with the tracked value to leave out a repeated Tc. The value outlives ET but not Q,
  // which is why it is part of the state stack.
  if (v == FCharSpace) return;
  OpenText();
  FCharSpace = v;
  std::string s;
  // Written with finer decimals than Nums gives, because the error of a spacing adds up over every
  // glyph of the line.
  AppendPDFFloat(s, v, true);
  s += " Tc";
  FContent.Add(std::move(s));
}

void TPDFCanvas::SetWordSpacingRaw(Extended v) {
  if (v == FWordSpace) return;
  OpenText();
  FWordSpace = v;
  FContent.Add(Nums({v}, "Tw"));
}

void TPDFCanvas::SetHorizontalScalingRaw(Extended v) {
  if (v == FHorizontalScaling) return;
  OpenText();
  FHorizontalScaling = v;
  FContent.Add(Nums({v}, "Tz"));
}

void TPDFCanvas::SetCharacterSpacing(Extended spacing) { SetCharSpacingRaw(spacing / FD2P); }
void TPDFCanvas::SetWordSpacing(Extended spacing) { SetWordSpacingRaw(spacing / FD2P); }
void TPDFCanvas::SetHorizontalScaling(Extended scale) { SetHorizontalScalingRaw(scale); }

// ---- fonts --------------------------------------------------------------------------------------

void TPDFCanvas::SetActiveFont(const UnicodeString& fontName, TFontStyles fontStyle,
                               Extended fontSize, BYTE fontCharset) {
  if (fontName == FCurrentFontName && fontStyle == FCurrentFontStyle &&
      fontSize == FCurrentFontSize && FIsTrueType) {
    // only the character set changes
  } else {
    FCurrentFontName = fontName;
    FCurrentFontSize = fontSize;
    FCurrentFontStyle = fontStyle;
    FFontIsChanged = true;
    // No subset has this number, so the next SetCurrentFont cannot take the font as already
    // selected.
    FCurrentIndex = -1;
    ResolveFont();
  }
  // Character set 1, the Windows default set, is treated as 0, the ANSI set, which AnsiTextWidth
  // measures byte by byte.
  FCharset = fontCharset == 1 ? 0 : fontCharset;
  FIsTrueType = true;
}

void TPDFCanvas::SetActiveFont(TPDFStdFont stdFont, Extended fontSize, TFontStyles fontStyle) {
  if (!FIsTrueType && stdFont == FStdFont && fontSize == FCurrentFontSize &&
      fontStyle == FCurrentFontStyle)
    return;
  FIsTrueType = false;
  FStdFont = stdFont;
  FCurrentFontName.clear();
  FCurrentFontSize = fontSize;
  FCurrentFontStyle = fontStyle;
  FCharset = 0;
  FFontIsChanged = true;
  FCurrentIndex = -1;
}

TPDFFont* TPDFCanvas::ResolveFont() {
  // The cached font counts only while FFontIsChanged is clear. That flag is cleared in
  // SetCurrentFont, so between a font change and the first Tf each call looks the font up again.
  if (!FFontIsChanged && FResolvedFont) return FResolvedFont;
  TPDFFont* f = FIsTrueType ? FFonts->GetFontByInfo(FCurrentFontName, FCurrentFontStyle)
                            : FFonts->GetFontByInfo(FStdFont);
  // Set when italic was asked for but the font found is upright; SetTextMatrixAt then slants the
  // text through the matrix. It is worked out together with the lookup so that it belongs to the
  // resolved font.
  FItalicEmulated = FIsTrueType && FCurrentFontStyle.Contains(fsItalic) &&
                    !f->FontStyle().Contains(fsItalic);
  FResolvedFont = f;
  return f;
}

TPDFFont* TPDFCanvas::FontForCharacter(TPDFFont* font, char32_t c) {
  // Standard fonts and control characters stay with the given font, and so does a character the
  // font has itself.
  if (!FIsTrueType || !font->IsTrueType() || c < 32 || font->HasCharacter(c)) return font;
  const bool bold = FCurrentFontStyle.Contains(fsBold), italic = FCurrentFontStyle.Contains(fsItalic);
  TTrueTypeFaceEntry face;
  if (!TrueTypeFaceForCharacter(FCurrentFontName, bold, italic, c, face)) return font;
  TFontStyles style;
  if (bold) style.Include(fsBold);
  if (italic) style.Include(fsItalic);
  TPDFFont* other = FFonts->GetFontByInfo(face.Family, style);
  // The substitute is taken only if it really holds the character. Otherwise the original font is
  // kept, so the result can be used without a further test.
  return other->IsTrueType() && other->HasCharacter(c) ? other : font;
}

void TPDFCanvas::LinkFont(TPDFFont* f) {
  // Each font or subset is listed once, since FontEntries writes one resource entry for each
  // element.
  if (std::find(FLinkedFont.begin(), FLinkedFont.end(), f) == FLinkedFont.end())
    FLinkedFont.push_back(f);
}

void TPDFCanvas::SetCurrentFont(int index) { SetCurrentFont(ResolveFont(), index); }

void TPDFCanvas::SetCurrentFont(TPDFFont* font, int index) {
  // The index alone does not identify the font, because a fallback face has subsets with the same
  // numbers; the parent font is compared as well. This early return does not open a text object.
  if (!FFontIsChanged && index == FCurrentIndex && FCurrentFont && font == FCurrentParent) return;
  OpenText();
  FTextUsed = true;
  TPDFFont* f = font;
  FCurrentParent = font;
  // Index 0 is the font itself and index n above 0 is its subset n - 1, so 1 selects GetSubset(0).
  // Standard fonts have no subsets and ignore the index.
  if (index > 0 && f->IsTrueType()) f = f->GetSubset(index - 1);
  FCurrentFont = f;
  LinkFont(f);
  std::string s = PDFName(f->AliasName());
  // The font is selected at size 1, and the real size comes from the matrix that SetTextMatrixAt
  // writes. Distances given to Td are therefore fractions of the font size.
  s += " 1 Tf";
  FContent.Add(std::move(s));
  f->SetFontUsed(true);
  FFontIsChanged = false;
  FCurrentIndex = index;
  FCurrentFontIndex = FSaveCount;
}

Extended TPDFCanvas::FontAscent() {
  // With FBaseLine set the caller's y already is the baseline, so nothing has to be taken off.
  // Otherwise the result is in points: an ascent of 900 at size 10 gives 9.
  if (FBaseLine) return 0;
  TPDFFont* f = ResolveFont();
  return f->Ascent() * FCurrentFontSize / 1000.0L;
}

// ---- text ---------------------------------------------------------------------------------------

void TPDFCanvas::SetTextMatrixAt(Extended angle, Extended x, Extended y) {
  OpenText();
  ResolveFont();
  Extended t = angle * kDeg, s = FCurrentFontSize, k = FFontScale;
  Extended ca = std::cos(t), sa = std::sin(t);
  Extended a = ca * s * k, b = sa * s, c, d;
  if (!FItalicEmulated) {
    // Upright text is a plain rotation times the font size. At angle 0 and size 10, c is 0 and d
    // is 10.
    c = -sa * s;
    d = ca * s;
  } else {
    // Slanted as the screen and the printer slant it.
    c = ca * s * ImitatedItalicSlant - sa * s;
    // The slant is applied before the rotation, so rotated text leans along its own baseline. At
    // angle 0 and size 10 this leaves d at 10 and makes c ten times the slant.
    d = ca * s + sa * s * ImitatedItalicSlant;
  }
  FContent.Add(Nums({a, b, c, d, x, y}, "Tm"));
  // DrawTextDecoration reads the angle and the start point later, when the text object is already
  // closed.
  FRealAngle = angle;
  TP = {x, y};
}

void TPDFCanvas::PlaceText(Extended x, Extended y, Extended orientation) {
  // The caller's y is the top of the text while PDF places the baseline, so the start moves down
  // by the ascent, at a right angle to the writing direction. At 90 degrees that is a move to the
  // right by the full ascent, with y unchanged.
  Extended ascent = FontAscent();
  Extended px = ExtToIntX(x), py;
  if (orientation == 0) {
    py = ExtToIntY(y) - ascent;
  } else {
    Extended t = orientation * kDeg;
    px += ascent * std::sin(t);
    py = ExtToIntY(y) - ascent * std::cos(t);
  }
  SetTextMatrixAt(orientation, px, py);
}

bool TPDFCanvas::HasDecoration() const {
  return FCurrentFontStyle.Contains(fsUnderline) || FCurrentFontStyle.Contains(fsStrikeOut);
}

UnicodeString TPDFCanvas::ToUnicode(const std::string& text) const {
  UnicodeString u = AnsiStringToUnicode(text, PDFCharsetToCodePage(FCharset));
  // An empty result counts as a failed conversion, so empty text would raise the exception too;
  // the callers deal with it beforehand.
  if (u.empty()) throw EPDFException("Cannot convert text to unicode");
  return u;
}

void TPDFCanvas::WriteRun(const std::string& codes) {
  std::string s;
  s.reserve(codes.size() + 6);
  s += '(';
  AppendPDFEscaped(s, codes);
  s += ") Tj";
  FContent.Add(std::move(s));
}

void TPDFCanvas::ShowAnsiText(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  int kind = ClassifyTextBytes(FCharset, text);
  TPDFFont* f = ResolveFont();
  bool standard = !f->IsTrueType();
  // Bytes are written as they are for kind 0, and for kind 1 with a standard font. The rest goes
  // through Unicode, which needs a TrueType font: with a standard font ShowWideText throws.
  if (kind == 0 || (kind == 1 && standard)) {
    SetCurrentFont(0);
    // Must follow SetCurrentFont, because FCurrentFont is the object that the selection has just
    // set.
    FCurrentFont->FillUsed(text);
    WriteRun(text);
    if (HasDecoration()) DrawTextDecoration(AnsiTextWidth(text));
  } else {
    ShowWideText(ToUnicode(text));
  }
}

// The character at k; a surrogate pair is read as one code point and k moves to its second unit.
static char32_t CodePointAt(const UnicodeString& text, std::size_t& k) {
  const char16_t u = text[k];
  if (u >= 0xD800 && u < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000) {
    ++k;
    // For the units D83D and DE00 this gives 10000 + F400 + 200, which is 1F600 in hexadecimal. A
    // surrogate without its partner falls through and is returned as a single unit.
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[k]) - 0xDC00);
  }
  return u;
}

void TPDFCanvas::ShowWideText(const UnicodeString& text) {
  TPDFFont* font = ResolveFont();
  if (!font->IsTrueType()) throw EPDFException("Available for TrueType font only");
  std::string run;
  // No font has this index, so the first character always makes a selection.
  int runFont = -1;
  TPDFFont* runFace = nullptr;
  Extended widthSum = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char32_t c = CodePointAt(text, k);
    TPDFFont* face = FontForCharacter(font, c);
    TNewCharInfo ci = face->GetNewCharByUnicode(c);
    // Index 0 means that the code belongs to the font itself and not to a subset, and it has to be
    // marked there as used.
    if (ci.FontIndex == 0) face->UsedChar(ci.NewCharacter);
    if (ci.FontIndex != runFont || face != runFace) {
      // The codes collected so far mean something only in the font they were made for, so they are
      // written before the new Tf.
      if (!run.empty()) WriteRun(run);
      run.clear();
      SetCurrentFont(face, ci.FontIndex);
      runFont = ci.FontIndex;
      runFace = face;
    }
    run += static_cast<char>(ci.NewCharacter);
    widthSum += ci.Width;
  }
  if (!run.empty()) WriteRun(run);
  if (HasDecoration()) {
    // Widths are thousandths of the font size, so a sum of 2500 at size 12 is 30 points.
    Extended w = widthSum * FCurrentFontSize / 1000;
    if (FHorizontalScaling != 100) w = w * FHorizontalScaling / 100;
    int n = static_cast<int>(text.size());
    if (FWordSpace > 0 && n > 1) w += FWordSpace * std::count(text.begin(), text.end(), u' ');
    if (FCharSpace > 0 && (n > 1 || widthSum != 0)) w += FCharSpace * n;
    DrawTextDecoration(w);
  }
}

void TPDFCanvas::ShowWideTextAdvances(const UnicodeString& text, const float* dx) {
  TPDFFont* font = ResolveFont();
  if (!font->IsTrueType()) throw EPDFException("Available for TrueType font only");
  // The advances already contain the wider spaces of the caller, so word spacing would be added on
  // top of them.
  SetWordSpacingRaw(0);
  // Divides an advance in canvas units into fractions of the font size: at 96 units an inch and
  // size 12 it is 16, so an advance of 8 becomes 0.5.
  const Extended unit = FD2P * FCurrentFontSize;
  std::vector<TNewCharInfo> infos;
  std::vector<TPDFFont*> faces;  // the font of each character (a fallback face where font lacks it)
  std::vector<float> advances;  // one per character: a surrogate pair takes both advances
  infos.reserve(text.size());
  faces.reserve(text.size());
  advances.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::size_t first = k;
    const char32_t c = CodePointAt(text, k);
    TPDFFont* face = FontForCharacter(font, c);
    TNewCharInfo ci = face->GetNewCharByUnicode(c);
    if (ci.FontIndex == 0) face->UsedChar(ci.NewCharacter);
    infos.push_back(ci);
    faces.push_back(face);
    // dx has one entry for each UTF-16 unit. From here on the three lists have one entry for each
    // character, so that they can share one index.
    advances.push_back(k > first ? dx[first] + dx[k] : dx[k]);
  }
  dx = advances.data();
  std::string run;
  Extended requested = 0, natural = 0, total = 0;
  // Needs at least one character. The callers return earlier for empty text.
  SetCurrentFont(faces[0], infos[0].FontIndex);
  int selected = infos[0].FontIndex;
  TPDFFont* selectedFace = faces[0];
  auto flush = [&]() {
    if (run.empty()) return;
    // Spreads the difference between the wanted and the natural width evenly over the run: four
    // characters that want 2.2 and measure 2.0 get a spacing of 0.05 each. It must come before the
    // string it applies to.
    SetCharSpacingRaw((requested - natural) / static_cast<Extended>(run.size()));
    WriteRun(run);
    run.clear();
  };
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const TNewCharInfo& ci = infos[i];
    Extended n = ci.Width / 1000.0L;
    if (FHorizontalScaling != 100) n = n * FHorizontalScaling / 100;
    Extended r = dx[i] / unit;
    total += dx[i];
    if (ci.FontIndex != selected || faces[i] != selectedFace) {
      flush();
      // Td counts from the start of the current line, meaning the last Td or Tm, and not from the
      // end of the shown text. That is why requested holds the distance since the last move and is
      // set to zero after each one.
      FContent.Add(Nums({requested}, "0 Td"));
      SetCurrentFont(faces[i], ci.FontIndex);
      selected = ci.FontIndex;
      selectedFace = faces[i];
      requested = natural = 0;
    }
    run += static_cast<char>(ci.NewCharacter);
    // A character within a fifth of the font size of its natural width stays in the run, and the
    // spacing absorbs the difference. One that is further off, such as a wide space in a justified
    // line, ends the run.
    if (std::fabs(n - r) <= 0.2L) {
      requested += r;
      natural += n;
    } else {
      flush();
      // The character is already in the run just written, so the move covers the run's distance
      // plus its own advance. After the last character there is nothing left to place.
      if (i + 1 < infos.size()) {
        FContent.Add(Nums({requested + r}, "0 Td"));
        if (infos[i + 1].FontIndex != selected || faces[i + 1] != selectedFace) {
          SetCurrentFont(faces[i + 1], infos[i + 1].FontIndex);
          // Recorded at once so that the next pass does not see a font change and write another
          // move of zero.
          selected = infos[i + 1].FontIndex;
          selectedFace = faces[i + 1];
        }
      }
      requested = natural = 0;
    }
  }
  flush();
  if (HasDecoration()) DrawTextDecoration(total / FD2P);
}

void TPDFCanvas::ShowAnsiTextAdvances(std::string text, const float* dx) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  // These settings are put back to neutral because each character is placed by its own move. In
  // the branches through Unicode they also start the text without leftovers from earlier calls.
  SetHorizontalScalingRaw(100);
  SetWordSpacingRaw(0);
  SetCharSpacingRaw(0);
  int kind = ClassifyTextBytes(FCharset, text);
  TPDFFont* f = ResolveFont();
  if (!(kind == 0 || (kind == 1 && !f->IsTrueType()))) {
    UnicodeString u = ToUnicode(text);
    // Equal lengths are taken to mean one unit for each byte, so the advances can be used as they
    // stand.
    if (u.size() == text.size()) {
      ShowWideTextAdvances(u, dx);
      return;
    }
    // A multi-byte code page: the advances belong to bytes; measure the characters instead.
    ShowWideText(u);
    return;
  }
  SetCurrentFont(0);
  FCurrentFont->FillUsed(text);
  const Extended unit = FD2P * FCurrentFontSize;
  Extended total = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string s = "(";
    AppendPDFEscaped(s, std::string_view(&text[i], 1));
    // Each move starts from the beginning of the character just shown, not from its end, so the
    // font's own width does not matter and the errors of the widths do not add up.
    s += ") Tj ";
    AppendPDFFloat(s, dx[i] / unit);
    s += " 0 Td";
    FContent.Add(std::move(s));
    total += dx[i];
  }
  if (HasDecoration()) DrawTextDecoration(total / FD2P);
}

void TPDFCanvas::ShowGlyphs(const WORD* glyphs, int len, const float* dx) {
  TPDFFont* font = ResolveFont();
  if (!font->IsTrueType()) throw EPDFException("Available for TrueType font only");
  if (!dx) {
    std::string run;
    int runFont = -1;
    Extended widthSum = 0;
    for (int i = 0; i < len; ++i) {
      // The glyph numbers are the font's own. No fallback face is looked for here, since a glyph
      // number means nothing in another font.
      TNewCharInfo ci = font->GetNewCharByIndex(glyphs[i]);
      if (ci.FontIndex != runFont) {
        if (!run.empty()) WriteRun(run);
        run.clear();
        SetCurrentFont(ci.FontIndex);
        runFont = ci.FontIndex;
      }
      run += static_cast<char>(ci.NewCharacter);
      widthSum += ci.Width;
    }
    if (!run.empty()) WriteRun(run);
    if (HasDecoration()) DrawTextDecoration(widthSum * FCurrentFontSize / 1000);
    return;
  }
  SetWordSpacingRaw(0);
  ShowGlyphArray(font, glyphs, len, dx);
}

void TPDFCanvas::ShowGlyphArray(TPDFFont* font, const WORD* glyphs, int len, const float* dx) {
  // One "TJ" per subset font. The character spacing takes the usual difference between the
  // caller's advances and the font's widths (widths written in whole thousandths fall behind by
  // half a thousandth a glyph on average); a glyph then keeps its width, inside one string with
  // the glyphs before it, while it stands within kDrift of where the caller put it, and past that
  // a number (whole thousandths of the font size) moves it there. The caller's advances come
  // rounded to its device's pixels: following each of those roundings would cost a number per
  // glyph and show nothing; measuring the drift from the start of the line keeps it from adding
  // up. Plain doubles: a line has some eighty glyphs and a document thousands of lines.
  constexpr double kDrift = 0.05;  // points: two thirds of a pixel at 96 ppi zoomed ten times
  const double perUnit = 1.0 / static_cast<double>(FD2P * FCurrentFontSize);  // advances to font sizes
  const double scale = FHorizontalScaling > 0 ? static_cast<double>(FHorizontalScaling) / 100 : 1;
  const double tolerance = FCurrentFontSize > 0 ? kDrift / static_cast<double>(FCurrentFontSize) : 0;
  const std::size_t n = static_cast<std::size_t>(len);
  // Members rather than local vectors, so their memory is reused from line to line. Only the first
  // n entries count and they are overwritten below.
  FGlyphInfos.resize(n);
  FDeviations.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    FGlyphInfos[k] = font->GetNewCharByIndex(glyphs[k]);
    // What the caller wants beyond the natural width, in font sizes before horizontal scaling,
    // since Tc is itself subject to that scaling.
    FDeviations[k] = dx[k] * perUnit / scale - FGlyphInfos[k].Width / 1000.0;
  }
  // The mean of the glyphs near the median: the wider spaces of a justified line or a kerned
  // pair must not move every glyph.
  auto middle = FDeviations.begin() + len / 2;
  std::nth_element(FDeviations.begin(), middle, FDeviations.end());
  const double median = *middle;
  double sum = 0;
  int usual = 0;
  for (double d : FDeviations)
    if (std::fabs(d - median) <= 0.01) sum += d, ++usual;
  double spacing = std::round(sum / usual * 100000) / 100000;  // as written: five decimals
  // Written as a negated comparison so that it also catches a value that is not a number, which a
  // font size of zero can produce.
  if (!(std::fabs(spacing) < 1)) spacing = 0;
  SetCharSpacingRaw(spacing);
  double requested = 0;  // where the caller wants the next glyph, in units of the font size
  double written = 0;    // where the operators put it
  double total = 0;
  int selected = -1;
  std::string line;
  line.reserve(n + 16);
  bool inString = false;
  auto closeArray = [&]() {
    if (line.empty()) return;
    if (inString) line += ')';
    line += "] TJ";
    // The string is given away here, so it is replaced by a new one with room reserved before the
    // next array starts.
    FContent.Add(std::move(line));
    line = std::string();
    line.reserve(n + 16);
    inString = false;
  };
  for (std::size_t k = 0; k < n; ++k) {
    const TNewCharInfo& ci = FGlyphInfos[k];
    if (ci.FontIndex != selected) {
      // TJ draws in a single font, so the array ends before the new Tf. Selecting a font does not
      // move the pen, so written and requested run on across the change.
      closeArray();
      SetCurrentFont(ci.FontIndex);
      selected = ci.FontIndex;
    }
    if (line.empty()) line += '[';
    const double drift = written - requested;
    // The upper limit keeps infinite or huge values from reaching llround, which could not
    // represent them.
    if (k > 0 && std::fabs(drift) > tolerance && std::fabs(drift) < 1e9) {
      // A positive number in TJ moves back to the left, so a glyph standing too far right gives a
      // positive value. At size 10 the tolerance is 0.005; a drift of 0.0123 becomes 12, and
      // 0.0003 remains to be carried on.
      const std::int64_t adjust = std::llround(drift / scale * 1000);
      if (adjust != 0) {
        if (inString) line += ')';
        AppendPDFInt(line, adjust);
        inString = false;
        // Takes off the rounded number that was written, not the drift itself, so the remainder is
        // still counted for the following glyphs.
        written -= adjust / 1000.0 * scale;
      }
    }
    if (!inString) {
      line += '(';
      inString = true;
    }
    const char code = static_cast<char>(ci.NewCharacter);
    // Parentheses and the backslash would end or change the string, and a raw carriage return
    // would be read as a line feed. Other bytes may stand as they are.
    switch (code) {
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '(': line += "\\("; break;
      case ')': line += "\\)"; break;
      case '\\': line += "\\\\"; break;
      default: line += code;
    }
    // Follows what a viewer does after each glyph: width plus character spacing, both scaled
    // horizontally.
    written += (ci.Width / 1000.0 + spacing) * scale;
    requested += dx[k] * perUnit;
    total += dx[k];
  }
  closeArray();
  if (HasDecoration()) DrawTextDecoration(total / FD2P);
}

void TPDFCanvas::DrawTextDecoration(Extended width) {
  if (!HasDecoration()) return;
  // The bars are paths and cannot stand inside the text object. TP keeps the start of the text
  // after ET, since only OpenText clears it. The width is in points along the baseline.
  EndText();
  Extended s = FCurrentFontSize, x = TP.x, y = TP.y, a = FRealAngle * kDeg;
  auto band = [&](Extended bx, Extended by, Extended thick) {
    // A level bar is one rectangle, while a rotated one needs its four corners. The thickness is
    // measured at a right angle to the baseline and may be negative, in which case the bar extends
    // downwards from its starting edge.
    if (FRealAngle == 0) {
      FContent.Add(Nums({bx, by, width, thick}, "re"));
    } else {
      Extended ca = std::cos(a), sa = std::sin(a);
      Extended x2 = bx + width * ca, y2 = by + width * sa;
      Extended ox = -sa * thick, oy = ca * thick;
      FContent.Add(Nums({bx, by}, "m"));
      FContent.Add(Nums({x2, y2}, "l"));
      FContent.Add(Nums({x2 + ox, y2 + oy}, "l"));
      FContent.Add(Nums({bx + ox, by + oy}, "l"));
      FContent.Add("h");
    }
  };
  if (FCurrentFontStyle.Contains(fsUnderline)) {
    if (FRealAngle == 0)
      band(x, y - 0.05L * s, -0.05L * s);
    else
      band(x + 3 * std::sin(a), y - 3 * std::cos(a), -0.05L * s);
  }
  if (FCurrentFontStyle.Contains(fsStrikeOut)) {
    if (FRealAngle == 0)
      band(x, y + s / 4, 0.05L * s);
    else
      band(x - std::sin(a) * s / 4, y + std::cos(a) * s / 4, 0.05L * s);
  }
  FContent.Add(FRender == 1 ? "S" : (FRender == 2 ? "B" : "f"));
}

Extended TPDFCanvas::AnsiTextWidth(const std::string& text) {
  if (FHorizontalScaling <= 0 || text.empty()) return 0;
  // Other character sets may use several bytes for a character, so they are measured through
  // Unicode. The result is in points either way.
  if (FCharset != 0) return WideTextWidth(ToUnicode(text));
  // Measuring in this branch selects the font, so it can write BT and Tf into the content when the
  // font is not yet current.
  SetCurrentFont(0);
  TPDFFont* f = FCurrentFont;
  Extended sum = 0;
  int spaces = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]) < 32 ? ' ' : static_cast<unsigned char>(text[i]);
    sum += f->GetWidth(c);
    // A space at the very end gets no word spacing, because the spacing would follow the text
    // instead of widening it.
    if (c == ' ' && i + 1 < text.size()) ++spaces;
  }
  Extended w = sum * FCurrentFontSize / 1000;
  if (FHorizontalScaling != 100) w = w * FHorizontalScaling / 100;
  if (FWordSpace > 0) w += FWordSpace * spaces;
  if (FCharSpace > 0) {
    int chars = static_cast<int>(text.size());
    // A last character without width does not count for the character spacing.
    if (f->GetWidth(static_cast<unsigned char>(text.back())) == 0) --chars;
    w += FCharSpace * chars;
  }
  return w;
}

Extended TPDFCanvas::WideTextWidth(const UnicodeString& text) {
  if (FHorizontalScaling <= 0 || text.empty()) return 0;
  // Measures with the resolved font alone and selects nothing. Characters that ShowWideText would
  // draw from a fallback face are counted with this font's widths.
  TPDFFont* f = ResolveFont();
  Extended sum = 0;
  int spaces = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (f->IsTrueType()) {
      const std::size_t first = i;
      sum += f->GetWidth(static_cast<int>(CodePointAt(text, i)));
      // After a surrogate pair i stands on the second unit, which cannot be a space.
      if (i > first) continue;
    } else {
      // Standard fonts are asked for single-byte codes only; characters from 256 upwards count as
      // having no width.
      sum += text[i] < 256 ? f->GetWidth(text[i]) : 0;
    }
    if (text[i] == u' ' && i + 1 < text.size()) ++spaces;
  }
  Extended w = sum * FCurrentFontSize / 1000;
  if (FHorizontalScaling != 100) w = w * FHorizontalScaling / 100;
  if (FWordSpace > 0) w += FWordSpace * spaces;
  if (FCharSpace > 0) {
    int chars = static_cast<int>(text.size());
    char16_t last = text.back();
    if ((f->IsTrueType() || last < 256) && f->GetWidth(last) == 0) --chars;
    w += FCharSpace * chars;
  }
  return w;
}

Extended TPDFCanvas::GetTextWidth(const std::string& text) { return AnsiTextWidth(text) * FD2P; }
Extended TPDFCanvas::GetWideTextWidth(const UnicodeString& text) {
  return PointsToCanvasX(WideTextWidth(text));
}

void TPDFCanvas::MakeUrlLinks(Extended x, Extended y, Extended orientation,
                              const std::string& text8,
                              const std::function<Extended(int)>& widthOf) {
  // The clickable area is an upright rectangle, so links are made for horizontal text only.
  if (orientation != 0 || !AutoURL()) return;
  // Offsets found in the lower-case copy are used in text8 and passed to widthOf, so all three
  // have to count alike: one byte for each byte or UTF-16 unit of the caller's text.
  std::string lower = LowerCaseASCII(text8);
  for (const char* prefix : {"http://", "ftp://", "mailto:"}) {
    std::size_t from = 0;
    while ((from = lower.find(prefix, from)) != std::string::npos) {
      std::size_t start = from;
      from += 1;
      // A prefix counts only at the start of the text or after a space. The link then runs to the
      // next space or to the end of the text, with any punctuation before it included.
      if (start > 0 && lower[start - 1] != ' ') continue;
      std::size_t end = lower.find(' ', start);
      if (end == std::string::npos) end = lower.size();
      Extended left = x + widthOf(static_cast<int>(start));
      Extended right = x + widthOf(static_cast<int>(end));
      // With FBaseLine set y is the baseline and the area extends upwards by the font size;
      // otherwise y is the top and it extends downwards by the ascent. The rectangle is in canvas
      // units, cut to whole numbers.
      Extended bottom = FBaseLine ? y - FCurrentFontSize * FD2P : y + FontAscent() * FD2P;
      TRect r(static_cast<LONG>(left), static_cast<LONG>(y), static_cast<LONG>(right),
              static_cast<LONG>(bottom));
      CreateUrlLink(r, text8.substr(start, end - start));
    }
  }
}

bool TPDFCanvas::BeginImitatedBold() {
  if (!FIsTrueType || !FCurrentFontStyle.Contains(fsBold) || ResolveFont()->FontStyle().Contains(fsBold)) return false;
  // The stroke colour, line width and rendering mode set below last until the matching Q. The save
  // also ends the text object, so it has to come before PlaceText, or the text matrix would be
  // lost.
  GStateSave();
  SetColorStroke(FFillColor);
  // SetLineWidth takes canvas units, hence the factor FD2P. The line comes to a 28th of the font
  // size, so 14 point text is thickened by a line of half a point.
  SetLineWidth(FCurrentFontSize * FD2P / 28);
  FContent.Add("2 Tr");
  return true;
}

void TPDFCanvas::EndImitatedBold(bool began) {
  // Takes the value BeginImitatedBold returned, so that only a level opened there is closed. The
  // restore also marks a font selected inside it as changed, and later text selects it again.
  if (began) GStateRestore();
}

void TPDFCanvas::TextOut(Extended x, Extended y, Extended orientation, const std::string& textStr) {
  if (textStr.empty()) return;
  const bool bold = BeginImitatedBold();
  PlaceText(x, y, orientation);
  ShowAnsiText(textStr);
  EndImitatedBold(bold);
  // Comes after the restore, because measuring a prefix of the text can select a font and that
  // selection should belong to the outer level.
  if (AutoURL() && orientation == 0)
    MakeUrlLinks(x, y, orientation, textStr,
                 [&](int n) { return GetTextWidth(textStr.substr(0, n)); });
}

void TPDFCanvas::WideTextOut(Extended x, Extended y, Extended orientation,
                             const UnicodeString& wideText) {
  if (wideText.empty()) return;
  const bool bold = BeginImitatedBold();
  PlaceText(x, y, orientation);
  ShowWideText(wideText);
  EndImitatedBold(bold);
  if (AutoURL() && orientation == 0) {
    std::string t8;
    // One byte for each UTF-16 unit, so that an offset in the copy is an offset in wideText. The
    // question mark stands for characters outside ASCII and also appears in the link's target.
    for (char16_t c : wideText) t8 += c < 128 ? static_cast<char>(c) : '?';
    MakeUrlLinks(x, y, orientation, t8,
                 [&](int n) { return GetWideTextWidth(wideText.substr(0, n)); });
  }
}

void TPDFCanvas::ExtTextOut(Extended x, Extended y, Extended orientation,
                            const std::string& textStr, const float* dx) {
  if (!dx) return TextOut(x, y, orientation, textStr);
  if (textStr.empty()) return;
  const bool bold = BeginImitatedBold();
  PlaceText(x, y, orientation);
  ShowAnsiTextAdvances(textStr, dx);
  EndImitatedBold(bold);
  if (AutoURL() && orientation == 0)
    MakeUrlLinks(x, y, orientation, textStr, [&](int n) {
      // The left and right edges of a link come from the caller's advances, which are already in
      // canvas units, so the area matches the text as placed.
      Extended s = 0;
      for (int i = 0; i < n; ++i) s += dx[i];
      return s;
    });
}

void TPDFCanvas::ExtWideTextOut(Extended x, Extended y, Extended orientation,
                                const UnicodeString& wideText, const float* dx) {
  if (!dx) return WideTextOut(x, y, orientation, wideText);
  if (wideText.empty()) return;
  const bool bold = BeginImitatedBold();
  PlaceText(x, y, orientation);
  ShowWideTextAdvances(wideText, dx);
  EndImitatedBold(bold);
  if (AutoURL() && orientation == 0) {
    std::string t8;
    for (char16_t c : wideText) t8 += c < 128 ? static_cast<char>(c) : '?';
    // Here n counts UTF-16 units, as dx does, so both halves of a surrogate pair add their
    // advance.
    MakeUrlLinks(x, y, orientation, t8, [&](int n) {
      Extended s = 0;
      for (int i = 0; i < n; ++i) s += dx[i];
      return s;
    });
  }
}

void TPDFCanvas::ExtGlyphTextOut(Extended x, Extended y, Extended orientation, const WORD* text,
                                 int len, const float* dx) {
  // ShowGlyphArray relies on at least one glyph, and this is where that is made sure. No links are
  // made here, as glyph numbers carry no text to search.
  if (!text || len <= 0) return;
  const bool bold = BeginImitatedBold();
  PlaceText(x, y, orientation);
  ShowGlyphs(text, len, dx);
  EndImitatedBold(bold);
}

bool TPDFCanvas::GlyphReadsAs(WORD glyph, std::u16string_view text) {
  auto* font = dynamic_cast<TPDFTrueTypeFont*>(ResolveFont());
  // False as well for a font without glyph data and for a number past its last glyph, so GetGlyph
  // is asked only for glyphs that exist.
  if (!font || text.empty() || glyph >= font->Manager().GlyphCount()) return false;
  char32_t c = text[0];
  // The text has to be exactly one character, either one unit or one surrogate pair. A ligature
  // that stands for two letters therefore gives false.
  if (text.size() == 2 && c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
    c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[1]) - 0xDC00);
  else if (text.size() != 1)
    return false;
  return font->Manager().GetGlyph(glyph).Unicode == c;
}

void TPDFCanvas::BeginActualText(std::u16string_view text) {
  // The marked section has to enclose whole text objects, so an open one is ended before BDC here
  // and before EMC in EndActualText. The two calls must come in pairs.
  EndText();
  FContent.Add("/Span <</ActualText " + StrToHexString(WideToPDFTextString(text), /*brackets=*/true) + ">> BDC");
}

void TPDFCanvas::EndActualText() {
  EndText();
  FContent.Add("EMC");
}

// ---- images -------------------------------------------------------------------------------------

void TPDFCanvas::ShowImage(int imageIndex, Extended x, Extended y, Extended w, Extended h,
                           Extended angle) {
  if (w == 0 || h == 0) return;
  // y is the top edge in canvas units, and subtracting the height gives the lower left corner that
  // PDF places images by.
  Extended px = ExtToIntX(x), ph = h / FD2P, pw = w / FD2P, py = ExtToIntY(y) - ph;
  auto& images = FEngine->Resources.Images;
  if (imageIndex < 0 || imageIndex >= static_cast<int>(images.size()))
    throw EPDFException("Out of range");
  TPDFImage* img = images[imageIndex];
  if (img->BitPerPixel() == 1 || img->GrayScale()) {
    FGrayUsed = true;
  } else {
    FColorUsed = true;
    FRGBUsed = true;
  }
  auto it = std::find(FLinkedImages.begin(), FLinkedImages.end(), img);
  // The position in the list becomes the image's name in the content, and ImageEntries builds the
  // same name from it. The list may therefore only grow at its end; an image used twice keeps its
  // first number.
  int idx = static_cast<int>(it - FLinkedImages.begin());
  if (it == FLinkedImages.end()) FLinkedImages.push_back(img);
  GStateSave();
  // Each cm acts before the ones already written, so the unit square of the image is first scaled
  // to its size, then turned about its lower left corner and last moved into place. Another order
  // would distort or displace a rotated image.
  FContent.Add(Nums({1, 0, 0, 1, px, py}, "cm"));
  if (std::fabs(angle) > 0.001L) Rotate(angle);
  FContent.Add(Nums({pw, 0, 0, ph, 0, 0}, "cm"));
  FContent.Add("/Img" + PDFIntToStr(idx) + " Do");
  GStateRestore();
}

// ---- resource dictionaries ----------------------------------------------------------------------

std::string TPDFCanvas::ColorSpaceEntries() {
  // Written only for PDF/A output, where device colours are tied to ICC profiles through these
  // defaults, and only for the colour spaces that were really used.
  if (!FEngine->PDFACompatibile || !(FGrayUsed || FRGBUsed || FCMYKUsed)) return {};
  std::string s = "/ColorSpace <<\r\n";
  if (FGrayUsed) s += "/DefaultGray " + PDFObjectRef(FEngine->GrayICCObject()) + "\r\n";
  if (FRGBUsed) s += "/DefaultRGB " + PDFObjectRef(FEngine->RGBICCObject()) + "\r\n";
  if (FCMYKUsed) s += "/DefaultCMYK " + PDFObjectRef(FEngine->CMYKICCObject()) + "\r\n";
  s += ">>\r\n";
  return s;
}

std::string TPDFCanvas::ProcSetEntry() const {
  std::string s = "/ProcSet [/PDF ";
  if (FTextUsed) s += "/Text ";
  if (FGrayUsed) s += "/ImageB ";
  if (FColorUsed) s += "/ImageC ";
  s += "]\r\n";
  return s;
}

std::string TPDFCanvas::FontEntries() const {
  if (FLinkedFont.empty()) return {};
  std::string s = "/Font <<\r\n";
  // The name has to match the one SetCurrentFont wrote before Tf; both come from AliasName.
  for (TPDFFont* f : FLinkedFont) s += PDFName(f->AliasName()) + " " + f->RefID() + "\r\n";
  s += ">>\r\n";
  return s;
}

std::string TPDFCanvas::ExtGStateEntries() const {
  if (FLinkedExtGState.empty()) return {};
  std::string s = "/ExtGState <<\r\n";
  // Names follow the position in the list, as with images, so its order must not change once a
  // name has been written.
  for (std::size_t i = 0; i < FLinkedExtGState.size(); ++i)
    s += "/GS" + PDFIntToStr(static_cast<int>(i)) + " " + FLinkedExtGState[i]->RefID() + "\r\n";
  s += ">>\r\n";
  return s;
}

std::string TPDFCanvas::ImageEntries() const {
  // Returns the bare entries without a dictionary around them, unlike the font and graphics state
  // functions, so the caller has to supply the enclosing one.
  std::string s;
  for (std::size_t i = 0; i < FLinkedImages.size(); ++i)
    s += "/Img" + PDFIntToStr(static_cast<int>(i)) + " " + FLinkedImages[i]->RefID() + "\r\n";
  return s;
}
