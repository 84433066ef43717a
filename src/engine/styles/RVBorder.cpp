/*
 * Stores and applies the look of a paragraph's frame: border lines, a background fill and tab
 * stops, with per-side offsets and visibility flags as building blocks. The border and background
 * own their side objects and hand them the per-side part of copying, comparing, scoring, INI
 * storage and unit conversion. Drawing goes from style units to pixels: a copy of the rectangle is
 * widened by the offsets, then the fills are issued through the graphic interface. The background
 * splits this in two, so its caller must run the prepare step before drawing. Tab stops re-sort
 * their collection when a position changes, because lookup is a binary search by position.
 */
#include "engine/styles/RVBorder.h"

#include <algorithm>

#include "engine/foundation/RVGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Graphics.h"

namespace {

// TRVRect and TRVBooleanRect hold the same four sides; what goes side by side serves both.
template <typename TSides>
void CopySides(TSides& Dest, const TSides& Source, bool L, bool T, bool R, bool B) {
  // Sides whose flag is false keep the value they had in Dest, so a partial copy merges into
  // existing settings.
  if (L) Dest.Left = Source.Left;
  if (T) Dest.Top = Source.Top;
  if (R) Dest.Right = Source.Right;
  if (B) Dest.Bottom = Source.Bottom;
}

template <typename TSides>
bool SidesEqualExcept(const TSides& A, const TSides& B, bool IgnoreL, bool IgnoreT, bool IgnoreR, bool IgnoreB) {
  // An ignored side counts as equal whatever it holds. With IgnoreL set, sides 1,2,3,4 and 9,2,3,4
  // compare equal; with all four flags set the result is true for any pair.
  return (IgnoreL || A.Left == B.Left) && (IgnoreT || A.Top == B.Top) && (IgnoreR || A.Right == B.Right) &&
         (IgnoreB || A.Bottom == B.Bottom);
}

// The INI form of the sides: keys "Left", "Right", "Top", "Bottom" through the format fs.
template <typename TSides, typename TWrite>
void WriteSidesToINI(const TSides& Sides, const UnicodeString& fs, bool L, bool T, bool R, bool B, TWrite Write) {
  // The format is applied to each side name, so the caller decides the prefix. A side whose flag
  // is false gets no Write call, and whatever the INI already holds under its key is left alone.
  TRVIniKeys key(fs);
  if (L) Write(key(u"Left"), Sides.Left);
  if (R) Write(key(u"Right"), Sides.Right);
  if (T) Write(key(u"Top"), Sides.Top);
  if (B) Write(key(u"Bottom"), Sides.Bottom);
}

template <typename TSides, typename TRead>
void ReadSidesFromINI(TSides& Sides, const UnicodeString& fs, TRead Read) {
  // Unlike writing, reading takes no side flags: a side with no key is overwritten with the
  // default that Read supplies, not left at its old value.
  TRVIniKeys key(fs);
  Sides.Left = Read(key(u"Left"));
  Sides.Right = Read(key(u"Right"));
  Sides.Top = Read(key(u"Top"));
  Sides.Bottom = Read(key(u"Bottom"));
}
}  // namespace

// ---- TRVRect -------------------------------------------------------------------------------------

const TClassInfo& TRVRect::StaticClassInfo() {
  using T = TRVRect;
  // Built once, on the first call, and shared afterwards. The trailing 0 is the property default
  // and agrees with the default used for the INI keys.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVRect", &inherited::StaticClassInfo())
          .Integer(u"Left", [](T& r) { return r.Left; }, [](T& r, int v) { r.Left = v; }, 0)
          .Integer(u"Right", [](T& r) { return r.Right; }, [](T& r, int v) { r.Right = v; }, 0)
          .Integer(u"Top", [](T& r) { return r.Top; }, [](T& r, int v) { r.Top = v; }, 0)
          .Integer(u"Bottom", [](T& r) { return r.Bottom; }, [](T& r, int v) { r.Bottom = v; }, 0)
          .Build();
  return info;
}

// The caller owns the returned object, while FOwner is a plain back pointer that does not keep
// AOwner alive. AOwner therefore has to outlive the rectangle, which holds when the owner stores
// it as a member.
std::unique_ptr<TRVRect> TRVRect::CreateOwned(TPersistent* AOwner) {
  auto r = std::make_unique<TRVRect>();
  r->FOwner = AOwner;
  return r;
}

// A source of another type, or a null one, fails the cast and goes to the base class. FOwner is
// not copied, so the target stays attached to its own owner.
void TRVRect::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVRect*>(Source)) {
    Left = s->Left;
    Top = s->Top;
    Right = s->Right;
    Bottom = s->Bottom;
    return;
  }
  TPersistent::Assign(Source);
}

void TRVRect::AssignValidProperties(TRVRect* Source, bool ValL, bool ValT, bool ValR, bool ValB) {
  CopySides(*this, *Source, ValL, ValT, ValR, ValB);
}

// Takes the larger number side by side, which is not a union of rectangles because Left and Top
// grow too. Sides of 3,3,3,3 applied to a Rect of 2,5,0,1 give 3,5,3,3. It suits rectangles that
// hold four margins, not coordinates.
void TRVRect::AssignToRectIfGreater(TRect& Rect) const {
  Rect.Left = std::max(Rect.Left, Left);
  Rect.Top = std::max(Rect.Top, Top);
  Rect.Right = std::max(Rect.Right, Right);
  Rect.Bottom = std::max(Rect.Bottom, Bottom);
}

// Moves the sides outwards, so Left and Top are subtracted while Right and Bottom are added. A
// Left of 5 pixels turns Rect.Left 100 into 95.
void TRVRect::InflateRect(TRect& Rect, const TRVStyle* RVStyle, bool AllowNegativeValues) const {
  auto px = [&](TRVStyleLength v) {
    // Without a style there is nothing to convert with, and the stored number is taken as pixels.
    // The sign is tested after conversion, so a negative offset that is not allowed leaves its
    // side in place instead of shrinking the rectangle.
    const TRVStyleLength p = RVStyle ? RVStyle->GetAsPixels(v, 1) : v;
    return (!AllowNegativeValues && p < 0) ? 0 : p;
  };
  Rect.Left -= px(Left);
  Rect.Top -= px(Top);
  Rect.Right += px(Right);
  Rect.Bottom += px(Bottom);
}

void TRVRect::InflateRectSaD(TRect& Rect, const TRVStyle* RVStyle, const TRVScreenAndDevice& sad,
                             bool AllowNegativeValues) const {
  auto clip = [&](int v) { return (!AllowNegativeValues && v < 0) ? 0 : v; };
  // The two axes convert separately because a device can have different horizontal and vertical
  // resolution. Left and Right must go through dx, Top and Bottom through dy.
  auto dx = [&](TRVStyleLength v) { return clip(RVStyle ? RVStyle->GetAsDevicePixelsX(v, &sad) : v); };
  auto dy = [&](TRVStyleLength v) { return clip(RVStyle ? RVStyle->GetAsDevicePixelsY(v, &sad) : v); };
  Rect.Left -= dx(Left);
  Rect.Top -= dy(Top);
  Rect.Right += dx(Right);
  Rect.Bottom += dy(Bottom);
}

bool TRVRect::IsEqual(const TRVRect* Value) const {
  return Left == Value->Left && Top == Value->Top && Right == Value->Right && Bottom == Value->Bottom;
}

bool TRVRect::IsAllEqual(TRVStyleLength Value) const {
  return Left == Value && Top == Value && Right == Value && Bottom == Value;
}

bool TRVRect::IsEqualExcept(const TRVRect* Value, bool IgnoreL, bool IgnoreT, bool IgnoreR, bool IgnoreB) const {
  return SidesEqualExcept(*this, *Value, IgnoreL, IgnoreT, IgnoreR, IgnoreB);
}

// Adds four per-side scores and divides the sum once, so Wht must not be zero. Dividing at the end
// loses less to integer rounding than dividing Weight first.
int TRVRect::SimilarityValue(const TRVRect* Value, int Weight, int Wht) const {
  const int sum = IntSimilarity(Left, Value->Left, Weight) + IntSimilarity(Top, Value->Top, Weight) +
                  IntSimilarity(Right, Value->Right, Weight) + IntSimilarity(Bottom, Value->Bottom, Weight);
  return sum / Wht;
}

void TRVRect::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                        bool L, bool T, bool R, bool B) const {
  // The 0 passed here has to stay the same as the default in LoadFromINI, or a value could come
  // back changed when its key is absent.
  WriteSidesToINI(*this, fs, L, T, R, B,
                  [&](const UnicodeString& Key, int Value) { IniWriteInteger(ini, Section, Key, 0, Value); });
}

void TRVRect::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  ReadSidesFromINI(*this, fs, [&](const UnicodeString& Key) { return ini->ReadInteger(Section, Key, 0); });
}

// The sides are rewritten in place and keep no record of their unit. RVStyle must still describe
// the old unit during the call, and a second call would convert numbers that are already
// converted.
void TRVRect::ConvertToDifferentUnits(const TRVStyle* RVStyle, TRVStyleUnits NewUnits) {
  Left = RVConvertStyleLength(RVStyle, Left, NewUnits);
  Top = RVConvertStyleLength(RVStyle, Top, NewUnits);
  Right = RVConvertStyleLength(RVStyle, Right, NewUnits);
  Bottom = RVConvertStyleLength(RVStyle, Bottom, NewUnits);
}

// ---- TRVBooleanRect ------------------------------------------------------------------------------

const TClassInfo& TRVBooleanRect::StaticClassInfo() {
  using T = TRVBooleanRect;
  // The default is true for each side, matching both the INI default and the state in which
  // TRVBorder creates its visibility flags.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVBooleanRect", &inherited::StaticClassInfo())
          .Boolean(u"Left", [](T& r) { return r.Left; }, [](T& r, bool v) { r.Left = v; }, true)
          .Boolean(u"Right", [](T& r) { return r.Right; }, [](T& r, bool v) { r.Right = v; }, true)
          .Boolean(u"Top", [](T& r) { return r.Top; }, [](T& r, bool v) { r.Top = v; }, true)
          .Boolean(u"Bottom", [](T& r) { return r.Bottom; }, [](T& r, bool v) { r.Bottom = v; }, true)
          .Build();
  return info;
}

// The order is left, top, right, bottom, as in GetValues and IsEqual2, while the INI and property
// code goes left, right, top, bottom. Four bools in a row give no compile error when swapped.
void TRVBooleanRect::SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom) {
  Left = ALeft;
  Top = ATop;
  Right = ARight;
  Bottom = ABottom;
}

void TRVBooleanRect::GetValues(bool& ALeft, bool& ATop, bool& ARight, bool& ABottom) const {
  ALeft = Left;
  ATop = Top;
  ARight = Right;
  ABottom = Bottom;
}

void TRVBooleanRect::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVBooleanRect*>(Source)) {
    SetValues(s->Left, s->Top, s->Right, s->Bottom);
    return;
  }
  TPersistent::Assign(Source);
}

void TRVBooleanRect::AssignValidProperties(TRVBooleanRect* Source, bool ValL, bool ValT, bool ValR, bool ValB) {
  CopySides(*this, *Source, ValL, ValT, ValR, ValB);
}

bool TRVBooleanRect::IsEqual(const TRVBooleanRect* Value) const {
  return IsEqual2(Value->Left, Value->Top, Value->Right, Value->Bottom);
}

bool TRVBooleanRect::IsEqual2(bool ALeft, bool ATop, bool ARight, bool ABottom) const {
  return Left == ALeft && Top == ATop && Right == ARight && Bottom == ABottom;
}

// True when the four sides share the given value. A mixed set is unequal to both true and false,
// so a false result for one value does not imply the other.
bool TRVBooleanRect::IsAllEqual(bool Value) const { return IsEqual2(Value, Value, Value, Value); }

bool TRVBooleanRect::IsEqualExcept(const TRVBooleanRect* Value, bool IgnoreL, bool IgnoreT, bool IgnoreR,
                                   bool IgnoreB) const {
  return SidesEqualExcept(*this, *Value, IgnoreL, IgnoreT, IgnoreR, IgnoreB);
}

void TRVBooleanRect::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                               bool L, bool T, bool R, bool B) const {
  // An absent key means a visible side here, the opposite of the zero default used for offsets.
  // LoadFromINI must pass the same true.
  WriteSidesToINI(*this, fs, L, T, R, B,
                  [&](const UnicodeString& Key, bool Value) { IniWriteBool(ini, Section, Key, true, Value); });
}

void TRVBooleanRect::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  ReadSidesFromINI(*this, fs, [&](const UnicodeString& Key) { return IniReadBool(ini, Section, Key, true); });
}

// ---- TRVBorder -----------------------------------------------------------------------------------

namespace {
const std::vector<UnicodeString>& BorderStyleNames() {
  // Runs from rvbNone to rvbThickOutside, the same two ends that TRVBorder::LoadFromINI accepts. A
  // new style needs a name here, a place in that range check, and its own handling in
  // GetTotalWidth and DrawLines.
  static const std::vector<UnicodeString> n = {u"rvbNone", u"rvbSingle", u"rvbDouble",
                                                u"rvbTriple", u"rvbThickInside", u"rvbThickOutside"};
  return n;
}
}  // namespace

// The visibility flags exist from the start, so FVisibleBorders can be used directly. The offsets
// are made on demand and must be reached through BorderOffsets().
TRVBorder::TRVBorder(TPersistent* AOwner)
    : FVisibleBorders(std::make_unique<TRVBooleanRect>(true)), FOwner(AOwner) {}

TRVBorder::~TRVBorder() = default;

const TClassInfo& TRVBorder::StaticClassInfo() {
  using T = TRVBorder;
  // The defaults for width, colour and style repeat those in Reset and LoadFromINI; change them
  // together. The two object properties go through the accessors, so reading BorderOffsets here
  // may create it.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVBorder", &inherited::StaticClassInfo())
          .Integer(u"Width", [](T& b) { return b.Width; }, [](T& b, int v) { b.Width = v; }, 1)
          .Integer(u"InternalWidth", [](T& b) { return b.InternalWidth; }, [](T& b, int v) { b.InternalWidth = v; }, 1)
          .Integer(u"Color", [](T& b) { return b.Color; }, [](T& b, TColor v) { b.Color = v; }, clWindowText)
          .Enum(u"Style", [](T& b) { return b.Style; }, [](T& b, TRVBorderStyle v) { b.Style = v; }, BorderStyleNames(), rvbNone)
          .Object(u"VisibleBorders", [](T& b) -> TPersistent* { return b.VisibleBorders(); })
          .Object(u"BorderOffsets", [](T& b) -> TPersistent* { return b.BorderOffsets(); })
          .Build();
  return info;
}

std::unique_ptr<TRVRect> TRVBorder::CreateBorderOffsets() { return TRVRect::CreateOwned(this); }

TRVRect* TRVBorder::BorderOffsets() {
  // Created on first use and then kept, so later calls return the same object. Even a comparison
  // can allocate it, which is why methods that look read-only, such as IsEqual, are not const.
  if (!FBorderOffsets) FBorderOffsets = CreateBorderOffsets();
  return FBorderOffsets.get();
}

// Writes into the existing side objects instead of replacing them, so pointers that callers
// already hold stay valid.
void TRVBorder::Reset() {
  BorderOffsets()->SetAll(0);
  FVisibleBorders->SetAll(true);
  Style = rvbNone;
  Color = clWindowText;
  Width = 1;
  InternalWidth = 1;
}

void TRVBorder::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVBorder*>(Source)) {
    Width = s->Width;
    Style = s->Style;
    Color = s->Color;
    InternalWidth = s->InternalWidth;
    // The side objects are copied by value into this border's own instances. The two borders share
    // nothing afterwards, and the owners of the side objects do not change.
    FVisibleBorders->Assign(s->VisibleBorders());
    BorderOffsets()->Assign(s->BorderOffsets());
    return;
  }
  TPersistent::Assign(Source);
}

bool TRVBorder::IsEqual(TRVBorder* Value) {
  return Style == Value->Style && Color == Value->Color && Width == Value->Width &&
         InternalWidth == Value->InternalWidth && BorderOffsets()->IsEqual(Value->BorderOffsets()) &&
         FVisibleBorders->IsEqual(Value->VisibleBorders());
}

bool TRVBorder::IsEqual_Para(TRVBorder* Value, const TRVParaInfoProperties& I) {
  return (I.Contains(rvpiBorder_Style) || Style == Value->Style) &&
         (I.Contains(rvpiBorder_Color) || Color == Value->Color) &&
         (I.Contains(rvpiBorder_Width) || Width == Value->Width) &&
         (I.Contains(rvpiBorder_InternalWidth) || InternalWidth == Value->InternalWidth) &&
         BorderOffsets()->IsEqualExcept(Value->BorderOffsets(), I.Contains(rvpiBorder_BO_Left),
                                        I.Contains(rvpiBorder_BO_Top), I.Contains(rvpiBorder_BO_Right),
                                        I.Contains(rvpiBorder_BO_Bottom)) &&
         FVisibleBorders->IsEqualExcept(Value->VisibleBorders(), I.Contains(rvpiBorder_Vis_Left),
                                        I.Contains(rvpiBorder_Vis_Top), I.Contains(rvpiBorder_Vis_Right),
                                        I.Contains(rvpiBorder_Vis_Bottom));
}

// V names the properties to take from Source; the rest keep their present values. Offsets and
// visibility are chosen side by side, so a left offset can be copied without the right one.
void TRVBorder::AssignValidProperties(TRVBorder* Source, const TRVParaInfoProperties& V) {
  if (V.Contains(rvpiBorder_Style)) Style = Source->Style;
  if (V.Contains(rvpiBorder_Color)) Color = Source->Color;
  if (V.Contains(rvpiBorder_Width)) Width = Source->Width;
  if (V.Contains(rvpiBorder_InternalWidth)) InternalWidth = Source->InternalWidth;
  BorderOffsets()->AssignValidProperties(Source->BorderOffsets(), V.Contains(rvpiBorder_BO_Left),
                                         V.Contains(rvpiBorder_BO_Top), V.Contains(rvpiBorder_BO_Right),
                                         V.Contains(rvpiBorder_BO_Bottom));
  FVisibleBorders->AssignValidProperties(Source->VisibleBorders(), V.Contains(rvpiBorder_Vis_Left),
                                         V.Contains(rvpiBorder_Vis_Top), V.Contains(rvpiBorder_Vis_Right),
                                         V.Contains(rvpiBorder_Vis_Bottom));
}

// Gives the thickness of one side in style units, leaving out the offsets and the visibility
// flags. With Width 2 and InternalWidth 1, single gives 2, double 5, triple 8 and the two thick
// styles 7, since one of their two lines is doubled: 4 + 1 + 2.
TRVStyleLength TRVBorder::GetTotalWidth() const {
  // Widths from a damaged file must not overflow the sum.
  const std::int64_t w = Width, iw = InternalWidth;
  std::int64_t r;
  switch (Style) {
    case rvbSingle: r = w; break;
    case rvbDouble: r = 2 * w + iw; break;
    case rvbTriple: r = 3 * w + 2 * iw; break;
    case rvbThickInside:
    case rvbThickOutside: r = 3 * w + iw; break;
    default: r = 0;
  }
  // The sum is kept in 64 bits until here, then limited to the 32-bit range so that the cast
  // cannot wrap to the opposite sign.
  return static_cast<TRVStyleLength>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

namespace {
// The colour a border line or background is filled with in a colour mode.
TColor ModeColor(TColor Color, TRVColorMode ColorMode) {
  // These two modes ignore the stored colour, so a pale border still prints as solid black.
  if (ColorMode == rvcmBlackAndWhite || ColorMode == rvcmBlackOnWhite) return clBlack;
  return ApplyColorMode(Color, ColorMode);
}
}  // namespace

void TRVBorder::Draw(const TRect& Rect, TCanvas* Canvas, const TRVStyle* RVStyle,
                     TRVGraphicInterface* GraphicInterface, TRVColorMode ColorMode) {
  // This exit has to stay ahead of DrawLines, which has no case for rvbNone and would draw two
  // lines for it.
  if (Style == rvbNone) return;
  TRect r = Rect;
  BorderOffsets()->InflateRect(r, RVStyle, AllowNegativeOffsets());
  const int w = RVStyle ? RVStyle->GetAsPixels(Width, 1) : Width;
  const int iw = RVStyle ? RVStyle->GetAsPixels(InternalWidth, 1) : InternalWidth;
  // Screen pixels are treated as square here, so the same width and gap serve both axes.
  DrawLines(r, Canvas, GraphicInterface, ColorMode, w, w, iw, iw);
}

void TRVBorder::DrawSaD(const TRect& Rect, TCanvas* Canvas, const TRVStyle* RVStyle, const TRVScreenAndDevice& sad,
                        TRVColorMode ColorMode, TRVGraphicInterface* GraphicInterface) {
  if (Style == rvbNone) return;
  TRect r = Rect;
  BorderOffsets()->InflateRectSaD(r, RVStyle, sad, AllowNegativeOffsets());
  auto dx = [&](TRVStyleLength v) { return RVStyle ? RVStyle->GetAsDevicePixelsX(v, &sad) : v; };
  auto dy = [&](TRVStyleLength v) { return RVStyle ? RVStyle->GetAsDevicePixelsY(v, &sad) : v; };
  // DrawLines takes separate sizes per axis: upright lines use the X values and level lines the Y
  // values, which keeps them equally thick on paper when the resolutions differ.
  DrawLines(r, Canvas, GraphicInterface, ColorMode, dx(Width), dy(Width), dx(InternalWidth), dy(InternalWidth));
}

void TRVBorder::DrawLines(TRect R, TCanvas* Canvas, TRVGraphicInterface* GI, TRVColorMode ColorMode, int WidthX,
                          int WidthY, int InternalX, int InternalY) {
  Canvas->Brush().SetColor(ModeColor(Color, ColorMode));
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Pen().SetStyle(psClear);
  // Right and Bottom count as inside the framed area, so one pixel outwards on each side is where
  // the first line starts. A rectangle 10,10,20,20 becomes 9,9,21,21, and a one-pixel single
  // border then fills row 9, row 21, column 9 and column 21.
  R = TRect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
  // The two thick styles share the value 2 with the double style; they differ in the thickness of
  // one line, not in the number of lines.
  const int n = Style == rvbSingle ? 1 : (Style == rvbTriple ? 3 : 2);
  TRVBooleanRect* vis = VisibleBorders();
  // Lines are drawn from the innermost outwards, and k counts down to 1 for the outermost. For
  // rvbThickInside the doubled line is therefore the first one drawn, and for rvbThickOutside the
  // last.
  for (int k = n; k >= 1; --k) {
    const bool thick = (Style == rvbThickInside && k == 2) || (Style == rvbThickOutside && k == 1);
    const int h = thick ? 2 * WidthY : WidthY;
    const int g = thick ? 2 * WidthX : WidthX;
    // Each strip runs past its ends by the line thickness, so neighbouring sides overlap and fill
    // the corners. A side whose neighbour is hidden still reaches the full corner.
    if (vis->Top) GI->FillRect(Canvas, TRect(R.Left - g + 1, R.Top - h + 1, R.Right + g, R.Top + 1));
    if (vis->Bottom) GI->FillRect(Canvas, TRect(R.Left - g + 1, R.Bottom, R.Right + g, R.Bottom + h));
    if (vis->Right) GI->FillRect(Canvas, TRect(R.Right, R.Top - h + 1, R.Right + g, R.Bottom + h));
    if (vis->Left) GI->FillRect(Canvas, TRect(R.Left - g + 1, R.Top - h + 1, R.Left + 1, R.Bottom + h));
    // Steps over the line just drawn and the gap. With width 1 and gap 1, the left edge goes from
    // 9 to 7, which leaves column 8 empty, and the total of 3 agrees with GetTotalWidth for a
    // double border.
    R = TRect(R.Left - InternalX - g, R.Top - InternalY - h, R.Right + InternalX + g, R.Bottom + InternalY + h);
  }
  Canvas->Pen().SetWidth(1);
}

// A higher score means a closer match. Sides are judged by whether they really show, so a border
// with style rvbNone has four hidden sides whatever its flags say. Wht divides the weights as an
// integer and must not be zero: 1000 / 3 gives 333.
int TRVBorder::SimilarityValue(TRVBorder* Value, int Wht) {
  const bool a[4] = {Style != rvbNone && FVisibleBorders->Left, Style != rvbNone && FVisibleBorders->Top,
                     Style != rvbNone && FVisibleBorders->Right, Style != rvbNone && FVisibleBorders->Bottom};
  TRVBooleanRect* vv = Value->VisibleBorders();
  const bool vs = Value->Style != rvbNone;
  const bool b[4] = {vs && vv->Left, vs && vv->Top, vs && vv->Right, vs && vv->Bottom};
  TRVRect* o1 = BorderOffsets();
  TRVRect* o2 = Value->BorderOffsets();
  const int off1[4] = {o1->Left, o1->Top, o1->Right, o1->Bottom};
  const int off2[4] = {o2->Left, o2->Top, o2->Right, o2->Bottom};
  int c = 0;
  for (int k = 0; k < 4; ++k)
    if (a[k] && b[k]) ++c;
  int r = 0;
  // Colour, widths and style count once for each side visible in both borders, because on a hidden
  // side they make no visible difference. With no shared side they add nothing.
  if (c > 0) {
    int one = ColorSimilarity(Color, Value->Color, 3333, 3000) + IntSimilarity(Width, Value->Width, 1000 / Wht) +
              IntSimilarity(InternalWidth, Value->InternalWidth, 1000 / Wht);
    if (Style == Value->Style) one += 1000;
    r = one * c;
  }
  for (int k = 0; k < 4; ++k) {
    // Agreement on hidden sides earns as much as a mismatch costs. Two rvbNone borders score
    // 80000, while rvbNone against a fully visible border scores -80000. Offsets matter only where
    // both sides show.
    if (!a[k] && !b[k])
      r += 20000;
    else if (a[k] != b[k])
      r -= 20000;
    else
      r += IntSimilarity(off1[k], off2[k], 100 / Wht);
  }
  return r;
}

void TRVBorder::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                          const TRVParaInfoProperties& P) {
  TRVIniKeys key(fs);
  const TRVIniPropWriter write(ini, Section, fs, P);
  write.Int(rvpiBorder_Width, u"Width", 1, Width);
  write.Int(rvpiBorder_Style, u"Style", 0, Style);
  write.Int(rvpiBorder_Color, u"Color", clWindowText, Color);
  write.Int(rvpiBorder_InternalWidth, u"InternalWidth", 1, InternalWidth);
  // The nested format keeps the %s for the side name, so offset and visibility keys with the same
  // side names do not collide. P decides side by side what is written.
  BorderOffsets()->SaveToINI(ini, Section, key(u"Offsets%s"), P.Contains(rvpiBorder_BO_Left),
                             P.Contains(rvpiBorder_BO_Top), P.Contains(rvpiBorder_BO_Right),
                             P.Contains(rvpiBorder_BO_Bottom));
  FVisibleBorders->SaveToINI(ini, Section, key(u"Visible%s"), P.Contains(rvpiBorder_Vis_Left),
                             P.Contains(rvpiBorder_Vis_Top), P.Contains(rvpiBorder_Vis_Right),
                             P.Contains(rvpiBorder_Vis_Bottom));
}

void TRVBorder::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TRVIniKeys key(fs);
  Width = ini->ReadInteger(Section, key(u"Width"), 1);
  const int style = ini->ReadInteger(Section, key(u"Style"), 0);
  // The number is checked before the cast because a damaged or foreign file can hold anything. A
  // value such as 99 turns the border off instead of putting an invalid enum value into the
  // drawing code.
  Style = (style >= rvbNone && style <= rvbThickOutside) ? static_cast<TRVBorderStyle>(style) : rvbNone;
  Color = ini->ReadInteger(Section, key(u"Color"), clWindowText);
  InternalWidth = ini->ReadInteger(Section, key(u"InternalWidth"), 1);
  BorderOffsets()->LoadFromINI(ini, Section, key(u"Offsets%s"));
  FVisibleBorders->LoadFromINI(ini, Section, key(u"Visible%s"));
}

// Colour, style and visibility hold no lengths and stay as they are. The offsets and both widths
// must change together, or the border would mix two units.
void TRVBorder::ConvertToDifferentUnits(const TRVStyle* RVStyle, TRVStyleUnits NewUnits) {
  BorderOffsets()->ConvertToDifferentUnits(RVStyle, NewUnits);
  Width = RVConvertStyleLength(RVStyle, Width, NewUnits);
  InternalWidth = RVConvertStyleLength(RVStyle, InternalWidth, NewUnits);
}

// ---- TRVBackgroundRect ---------------------------------------------------------------------------

TRVBackgroundRect::~TRVBackgroundRect() = default;

const TClassInfo& TRVBackgroundRect::StaticClassInfo() {
  using T = TRVBackgroundRect;
  // The default colour clNone means no fill, and the Opacity default of 100000 appears again in
  // Reset and in the INI code; keep them equal.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVBackgroundRect", &inherited::StaticClassInfo())
          .Integer(u"Color", [](T& b) { return b.Color; }, [](T& b, TColor v) { b.Color = v; }, clNone)
          .Integer(u"Opacity", [](T& b) { return b.Opacity; }, [](T& b, int v) { b.Opacity = v; }, 100000)
          .Object(u"BorderOffsets", [](T& b) -> TPersistent* { return b.BorderOffsets(); })
          .Build();
  return info;
}

std::unique_ptr<TRVRect> TRVBackgroundRect::CreateBorderOffsets() { return TRVRect::CreateOwned(this); }

TRVRect* TRVBackgroundRect::BorderOffsets() {
  if (!FBorderOffsets) FBorderOffsets = CreateBorderOffsets();
  return FBorderOffsets.get();
}

void TRVBackgroundRect::Reset() {
  BorderOffsets()->SetAll(0);
  Color = clNone;
  Opacity = 100000;
}

void TRVBackgroundRect::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVBackgroundRect*>(Source)) {
    Color = s->Color;
    BorderOffsets()->Assign(s->BorderOffsets());
    Opacity = s->Opacity;
    return;
  }
  TPersistent::Assign(Source);
}

// Widens the caller's rectangle in place. Draw does not apply the offsets itself, so skipping this
// step loses them and calling it twice on one rectangle adds them twice.
void TRVBackgroundRect::PrepareDraw(TRect& Rect, const TRVStyle* RVStyle) {
  BorderOffsets()->InflateRect(Rect, RVStyle, AllowNegativeOffsets());
}

void TRVBackgroundRect::PrepareDrawSaD(TRect& Rect, const TRVStyle* RVStyle, const TRVScreenAndDevice& sad) {
  BorderOffsets()->InflateRectSaD(Rect, RVStyle, sad, AllowNegativeOffsets());
}

void TRVBackgroundRect::Draw(const TRect& Rect, TCanvas* Canvas, bool, TRVColorMode ColorMode,
                             TRVGraphicInterface* GraphicInterface, bool UseOpacity) {
  // In the two black modes a fill would come out black and hide the text, so nothing is painted.
  // This also means ModeColor below is reached only for modes that adapt the colour.
  if (Color == clNone || Opacity == 0 || ColorMode == rvcmBlackAndWhite || ColorMode == rvcmBlackOnWhite) return;
  const TColor c = ModeColor(Color, ColorMode);
  Canvas->Brush().SetColor(c);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Pen().SetStyle(psClear);
  // One is added because the right and bottom edges count as inside, the same reading as in
  // TRVBorder::DrawLines. The fill of 10,10,20,20 ends at pixel 20 and the border begins at 21.
  const TRect r(Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom + 1);
  // Without UseOpacity the fill is fully opaque at alpha 255, whatever Opacity holds, except that
  // an Opacity of 0 has already returned above.
  GraphicInterface->FillRectAlpha(Canvas, r, c, UseOpacity ? OpacityToAlpha(Opacity) : 255);
  // Later drawing on this canvas gets a visible pen and an empty brush. The early return above
  // leaves the canvas untouched, so callers cannot count on this state after each call.
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Brush().SetStyle(bsClear);
}

bool TRVBackgroundRect::IsEqual(TRVBackgroundRect* Value) {
  return Color == Value->Color && Opacity == Value->Opacity && BorderOffsets()->IsEqual(Value->BorderOffsets());
}

bool TRVBackgroundRect::IsEqual_Para(TRVBackgroundRect* Value, const TRVParaInfoProperties& I) {
  return (I.Contains(rvpiBackground_Color) || Color == Value->Color) &&
         (I.Contains(rvpiBackground_Opacity) || Opacity == Value->Opacity) &&
         BorderOffsets()->IsEqualExcept(Value->BorderOffsets(), I.Contains(rvpiBackground_BO_Left),
                                        I.Contains(rvpiBackground_BO_Top), I.Contains(rvpiBackground_BO_Right),
                                        I.Contains(rvpiBackground_BO_Bottom));
}

void TRVBackgroundRect::AssignValidProperties(TRVBackgroundRect* Source, const TRVParaInfoProperties& V) {
  if (V.Contains(rvpiBackground_Color)) Color = Source->Color;
  if (V.Contains(rvpiBackground_Opacity)) Opacity = Source->Opacity;
  BorderOffsets()->AssignValidProperties(Source->BorderOffsets(), V.Contains(rvpiBackground_BO_Left),
                                         V.Contains(rvpiBackground_BO_Top), V.Contains(rvpiBackground_BO_Right),
                                         V.Contains(rvpiBackground_BO_Bottom));
}

// Wht affects just the offsets part; the colour and opacity weights are fixed. It ends up as a
// divisor in TRVRect::SimilarityValue, so zero is not allowed.
int TRVBackgroundRect::SimilarityValue(TRVBackgroundRect* Value, int Wht) {
  return ColorSimilarity(Color, Value->Color, 10000, 50000) + IntSimilarity(Opacity, Value->Opacity, 1000) +
         BorderOffsets()->SimilarityValue(Value->BorderOffsets(), 100, Wht);
}

void TRVBackgroundRect::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                                  const TRVParaInfoProperties& P) {
  TRVIniKeys key(fs);
  const TRVIniPropWriter write(ini, Section, fs, P);
  write.Int(rvpiBackground_Color, u"Color", clNone, Color);
  write.Int(rvpiBackground_Opacity, u"Opacity", 100000, Opacity);
  BorderOffsets()->SaveToINI(ini, Section, key(u"Offsets%s"), P.Contains(rvpiBackground_BO_Left),
                             P.Contains(rvpiBackground_BO_Top), P.Contains(rvpiBackground_BO_Right),
                             P.Contains(rvpiBackground_BO_Bottom));
}

void TRVBackgroundRect::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TRVIniKeys key(fs);
  Color = ini->ReadInteger(Section, key(u"Color"), clNone);
  Opacity = ini->ReadInteger(Section, key(u"Opacity"), 100000);
  BorderOffsets()->LoadFromINI(ini, Section, key(u"Offsets%s"));
}

void TRVBackgroundRect::ConvertToDifferentUnits(const TRVStyle* RVStyle, TRVStyleUnits NewUnits) {
  BorderOffsets()->ConvertToDifferentUnits(RVStyle, NewUnits);
}

// ---- TRVTabInfo ----------------------------------------------------------------------------------

namespace {
const std::vector<UnicodeString>& TabAlignNames() {
  // The names go from rvtaLeft to rvtaCenter with right in the middle, the same order as the words
  // in GetDisplayName.
  static const std::vector<UnicodeString> n = {u"rvtaLeft", u"rvtaRight", u"rvtaCenter"};
  return n;
}
}  // namespace

const TClassInfo& TRVTabInfo::StaticClassInfo() {
  using T = TRVTabInfo;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVTabInfo", &inherited::StaticClassInfo())
          .Enum(u"Align", [](T& t) { return t.Align; }, [](T& t, TRVTabAlign v) { t.Align = v; }, TabAlignNames(), rvtaLeft)
          .Integer(u"Position", [](T& t) { return t.GetPosition(); }, [](T& t, int v) { t.SetPosition(v); })
          .String(u"Leader", [](T& t) { return t.Leader; }, [](T& t, const UnicodeString& v) { t.Leader = v; })
          .Build();
  return info;
}

void TRVTabInfo::SetPosition(TRVStyleLength Value) {
  // An unchanged position skips the sort, which also means this call does not repair a list that
  // is out of order for another reason.
  if (Value == FPosition) return;
  FPosition = Value;
  // A stop outside a TRVTabInfos collection fails the cast and just stores the number. Inside one,
  // the sort may give this item a new index, so callers should hold the pointer and not an index
  // across this call.
  if (auto* tabs = dynamic_cast<TRVTabInfos*>(GetCollection())) {
    tabs->BeginUpdate();
    tabs->SortTabs();
    tabs->EndUpdate();
  }
}

void TRVTabInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVTabInfo*>(Source)) {
    SetPosition(s->FPosition);
    Align = s->Align;
    Leader = s->Leader;
    return;
  }
  TCollectionItem::Assign(Source);
}

UnicodeString TRVTabInfo::GetDisplayName() const {
  static const char16_t* const words[] = {u"left", u"right", u"center"};
  // An alignment beyond rvtaCenter falls back to the first word, which keeps the index inside the
  // array. A right stop at 100 with the leader "." reads "right at 100 (......)".
  UnicodeString r = UnicodeString(words[Align <= rvtaCenter ? Align : 0]) + u" at " + IntToStr(FPosition);
  if (!Leader.empty()) {
    r += u" (";
    for (int i = 0; i < 6; ++i) r += Leader;
    r += u")";
  }
  return r;
}

bool TRVTabInfo::IsEqual(const TRVTabInfo* Value) const {
  return FPosition == Value->FPosition && Align == Value->Align && Leader == Value->Leader;
}

// Position is scored by closeness, while alignment and leader earn their points only on an exact
// match. Wht must not be zero, and a value above 200 makes the position weight 0.
int TRVTabInfo::SimilarityValue(const TRVTabInfo* Value, int Wht) const {
  int r = IntSimilarity(FPosition, Value->FPosition, 200 / Wht);
  if (Align == Value->Align) r += 100;
  if (Leader == Value->Leader) r += 50;
  return r;
}

void TRVTabInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) const {
  TRVIniKeys key(fs);
  IniWriteInteger(ini, Section, key(u"Pos"), 0, FPosition);
  IniWriteInteger(ini, Section, key(u"Align"), 0, Align);
  IniWriteString(ini, Section, key(u"Leader"), UnicodeString(), Leader);
}

void TRVTabInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TRVIniKeys key(fs);
  // This may move the item within its collection. The lines below still reach the right stop
  // because they write through this object and not through an index.
  SetPosition(ini->ReadInteger(Section, key(u"Pos"), 0));
  const int align = ini->ReadInteger(Section, key(u"Align"), 0);
  Align = (align >= rvtaLeft && align <= rvtaCenter) ? static_cast<TRVTabAlign>(align) : rvtaLeft;
  IniReadString(ini, Section, key(u"Leader"), Leader, UnicodeString());
}

// ---- TRVTabInfos ---------------------------------------------------------------------------------

TRVTabInfos::TRVTabInfos(TPersistent* AOwner) : TCollection(&NewCollectionItem<TRVTabInfo>), FOwner(AOwner) {}

TAVRELO_CLASS_INFO(TRVTabInfos, inherited)

void TRVTabInfos::SortTabs() {
  // The order is worked out on a separate list of pointers, because SetIndex shifts the collection
  // while it is being walked.
  std::vector<TRVTabInfo*> tabs;
  tabs.reserve(static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) tabs.push_back(Items(i));
  // Stops at equal positions keep their relative order, so repeated sorting does not swap them.
  std::stable_sort(tabs.begin(), tabs.end(),
                   [](const TRVTabInfo* a, const TRVTabInfo* b) { return a->GetPosition() < b->GetPosition(); });
  // Going upwards, slots below i are already final and later moves do not disturb them. For
  // positions 100, 300, 200 the stop at 200 moves to index 1, which pushes 300 to index 2, so the
  // last step has nothing to do.
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
    if (tabs[static_cast<std::size_t>(i)]->GetIndex() != i) tabs[static_cast<std::size_t>(i)]->SetIndex(i);
}

bool TRVTabInfos::IsEqual(const TRVTabInfos* Value) const {
  if (Count() != Value->Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(Value->Items(i))) return false;
  return true;
}

// Needs the stops in ascending order of position. Returns -1 when the position is missing, and the
// lowest matching index when several stops share it.
int TRVTabInfos::Find(TRVStyleLength Position) const {
  if (Count() == 0) return -1;
  int lo = 0, hi = Count() - 1;
  // Stops when lo and hi are neighbours or the same, then both are tested. Looking for 30 in 10,
  // 20, 30, 40 moves lo to 1, then hi to 2, and the second test returns 2.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (Items(mid)->GetPosition() < Position)
      lo = mid;
    else
      hi = mid;
  }
  if (Items(lo)->GetPosition() == Position) return lo;
  if (Items(hi)->GetPosition() == Position) return hi;
  return -1;
}

int TRVTabInfos::SimilarityValue(const TRVTabInfos* Value, int Wht) const {
  const int m = std::min(Count(), Value->Count());
  int r = 0;
  for (int i = 0; i < m; ++i) r += Items(i)->SimilarityValue(Value->Items(i), Wht);
  // The constants come to minus 400 for each stop that one list has beyond the other. Counts of 3
  // and 5 give 2400 - 1200 - 2000 = -800. Stops are paired by index, so one extra stop at the
  // front also shifts the pairs after it.
  return r + 800 * m - 400 * Count() - 400 * Value->Count();
}

void TRVTabInfos::Intersect(const TRVTabInfos* Value) {
  // Walks backwards so that a deletion does not shift the stops still to be visited. A stop
  // survives only if Value has one at the same position with the same alignment and leader.
  for (int i = Count() - 1; i >= 0; --i) {
    const int j = Value->Find(Items(i)->GetPosition());
    if (j < 0 || !Items(i)->IsEqual(Value->Items(j))) Delete(i);
  }
}

void TRVTabInfos::AddFrom(const TRVTabInfos* Source) {
  for (int i = 0; i < Source->Count(); ++i) {
    TRVTabInfo* src = Source->Items(i);
    const int j = Find(src->GetPosition());
    // A stop already at that position is overwritten with the source's alignment and leader, so
    // Source wins and no second stop appears there.
    TRVTabInfo* dst = j >= 0 ? Items(j) : Add();
    dst->Assign(src);
  }
}

void TRVTabInfos::DeleteList(const TRVIntegerList& Positions) {
  for (int i = 0; i < Positions.Count(); ++i) {
    // Searched afresh for each position, since an earlier deletion shifts the indices. Positions
    // without a stop are ignored.
    const int j = Find(Positions.Get(i));
    if (j >= 0) Delete(j);
  }
}

void TRVTabInfos::ConvertToDifferentUnits(const TRVStyle* RVStyle, TRVStyleUnits NewUnits) {
  // The update pairs opened inside SetPosition nest in this one, so the collection stays in update
  // mode while converted and unconverted positions stand side by side.
  BeginUpdate();
  // Setting a position re-sorts, so the stops are taken first and walked in that order.
  std::vector<TRVTabInfo*> tabs;
  for (int i = 0; i < Count(); ++i) tabs.push_back(Items(i));
  for (TRVTabInfo* t : tabs) t->SetPosition(RVConvertStyleLength(RVStyle, t->GetPosition(), NewUnits));
  SortTabs();
  EndUpdate();
}

void TRVTabInfos::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) const {
  IniWriteInteger(ini, Section, RVIniKey(fs, u"TabCount"), 0, Count());
  const UnicodeString prefix = RVIniKey(fs, UnicodeString());
  for (int i = 0; i < Count(); ++i)
    Items(i)->SaveToINI(ini, Section, prefix + u"Tab%s" + IntToStr(i));
}

void TRVTabInfos::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  Clear();
  // A damaged count must not make the reader spin through billions of absent keys.
  const int n = std::clamp(ini->ReadInteger(Section, RVIniKey(fs, u"TabCount"), 0), 0, RVIniCountLimits().Tabs);
  const UnicodeString prefix = RVIniKey(fs, UnicodeString());
  // Here i numbers the stored keys and need not be the item's place in the list, because loading a
  // position can re-sort it. Each stop is filled through the pointer from Add for that reason.
  for (int i = 0; i < n; ++i) Add()->LoadFromINI(ini, Section, prefix + u"Tab%s" + IntToStr(i));
}
