/*
 * Holds the formatting of a text style and carries it between the component stream, INI text, CSS,
 * RTF and OOXML. Much of the work goes property by property: a set selects what to handle,
 * SameProp compares and CopyProp copies, so equality, modified sets and selective copying share
 * one notion of a property. TCustomRVFontInfo keeps the formatting, TFontInfo extends its methods
 * with link and next-style data, and TFontInfos searches, appends and answers a bad index with a
 * placeholder. Sizes are half points in SizeDouble; CharSpacing and EmptyWidth are in the sheet's
 * units.
 */
#include "engine/styles/FontInfo.h"

#include <cmath>
#include <cstdlib>

#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/NLS.h"

namespace {

// The list is built on the first call and shared from then on, as are the ones below. Nothing but
// its place ties a name to a value, so the names must stand in the order of the enumeration, and a
// new value needs its name at the matching place.
const std::vector<UnicodeString>& RVFontStyleNames() {
  static const auto n = RVValueNames({u"rvfsOverline", u"rvfsAllCaps"});
  return n;
}
const std::vector<UnicodeString>& HoverEffectNames() {
  static const auto n = RVValueNames({u"rvheUnderline"});
  return n;
}
// The order also matters to IniProtectionMask: rvprSticking2 is the tenth name, bit 9, and
// therefore the last flag that the ten bits of the mask let through.
const std::vector<UnicodeString>& ProtectNames() {
  static const auto n = RVValueNames({u"rvprStyleProtect", u"rvprStyleSplitProtect", u"rvprModifyProtect",
                               u"rvprDeleteProtect", u"rvprConcateProtect", u"rvprRVFInsertProtect",
                               u"rvprDoNotAutoSwitch", u"rvprParaStartProtect", u"rvprSticking",
                               u"rvprSticking2", u"rvprSticking3", u"rvprStickToTop",
                               u"rvprStickToBottom"});
  return n;
}
const std::vector<UnicodeString>& TextOptionNames() {
  static const auto n = RVValueNames({u"rvteoHTMLCode", u"rvteoRTFCode", u"rvteoDocXCode",
                               u"rvteoDocXInRunCode", u"rvteoHidden"});
  return n;
}
const std::vector<UnicodeString>& SubSuperNames() {
  static const auto n = RVValueNames({u"rvsssNormal", u"rvsssSubscript", u"rvsssSuperScript"});
  return n;
}
// Thirteen names, and the same thirteen kinds are repeated elsewhere: as the count given to
// RVOrdinalOr in LoadFromINI, and as the keyword tables of SaveRTFToStream and GetOOXMLStr, which
// are indexed by the type directly. A new underline type has to be added to all of them, or the
// tables would be read past their end.
const std::vector<UnicodeString>& UnderlineNames() {
  static const auto n = RVValueNames({u"rvutNormal", u"rvutThick", u"rvutDouble", u"rvutDotted",
                               u"rvutThickDotted", u"rvutDashed", u"rvutThickDashed",
                               u"rvutLongDashed", u"rvutThickLongDashed", u"rvutDashDotted",
                               u"rvutThickDashDotted", u"rvutDashDotDotted",
                               u"rvutThickDashDotDotted"});
  return n;
}

// Protection flags that the INI form keeps (up to rvprSticking2).
constexpr std::uint32_t IniProtectionMask = 0x3FF;

// Whether style a and b agree in property p; LocaleNames picks the font-name comparison.
bool SameProp(TRVFontInfoProperty p, const TCustomRVFontInfo& a, const TCustomRVFontInfo& b,
              bool LocaleNames) {
  // Flags packed into one set are compared singly, so two styles can agree in bold while they
  // differ in italic. A property without a case counts as equal, so a new one needs a case here
  // and in CopyProp; without it neither a style search nor a modified set would notice a
  // difference.
  switch (p) {
    case rvfiFontName:
      // Style searches come through SameOwnProps and use the locale's comparison;
      // CalculateModifiedProperties asks for the ASCII one.
      return LocaleNames ? RVStyleSameText(a.FontName, b.FontName) : SameTextAscii(a.FontName, b.FontName);
    case rvfiSize: return a.SizeDouble == b.SizeDouble;
    case rvfiCharset: return a.Charset == b.Charset;
    case rvfiBold: return a.Style.Contains(fsBold) == b.Style.Contains(fsBold);
    case rvfiItalic: return a.Style.Contains(fsItalic) == b.Style.Contains(fsItalic);
    case rvfiUnderline: return a.Style.Contains(fsUnderline) == b.Style.Contains(fsUnderline);
    case rvfiStrikeout: return a.Style.Contains(fsStrikeOut) == b.Style.Contains(fsStrikeOut);
    case rvfiOverline: return a.StyleEx.Contains(rvfsOverline) == b.StyleEx.Contains(rvfsOverline);
    case rvfiAllCaps: return a.StyleEx.Contains(rvfsAllCaps) == b.StyleEx.Contains(rvfsAllCaps);
    case rvfiSubSuperScriptType: return a.SubSuperScriptType == b.SubSuperScriptType;
    case rvfiVShift: return a.VShift == b.VShift;
    case rvfiColor: return a.Color == b.Color;
    case rvfiBackColor: return a.BackColor == b.BackColor;
    case rvfiHoverBackColor: return a.HoverBackColor == b.HoverBackColor;
    case rvfiHoverColor: return a.HoverColor == b.HoverColor;
    case rvfiHoverUnderline:
      return a.HoverEffects.Contains(rvheUnderline) == b.HoverEffects.Contains(rvheUnderline);
    case rvfiJumpCursor: return a.JumpCursor == b.JumpCursor;
    case rvfiProtection: return a.Protection == b.Protection;
    case rvfiCharScale: return a.CharScale == b.CharScale;
    case rvfiBiDiMode: return a.BiDiMode == b.BiDiMode;
    case rvfiCharSpacing: return a.CharSpacing == b.CharSpacing;
    case rvfiHTMLCode: return a.Options.Contains(rvteoHTMLCode) == b.Options.Contains(rvteoHTMLCode);
    case rvfiRTFCode: return a.Options.Contains(rvteoRTFCode) == b.Options.Contains(rvteoRTFCode);
    // One property stands for two options. A style with rvteoDocXCode alone and a style with both
    // options therefore differ in it, and CopyProp has to carry both.
    case rvfiDocXCode:
      return a.Options.Contains(rvteoDocXCode) == b.Options.Contains(rvteoDocXCode) &&
             a.Options.Contains(rvteoDocXInRunCode) == b.Options.Contains(rvteoDocXInRunCode);
    case rvfiHidden: return a.Options.Contains(rvteoHidden) == b.Options.Contains(rvteoHidden);
    case rvfiUnderlineType: return a.UnderlineType == b.UnderlineType;
    case rvfiUnderlineColor: return a.UnderlineColor == b.UnderlineColor;
    case rvfiHoverUnderlineColor: return a.HoverUnderlineColor == b.HoverUnderlineColor;
    case rvfiEmptyWidth: return a.EmptyWidth == b.EmptyWidth;
    default: return true;  // properties the text style does not hold
  }
}

// Whether a and b agree in every property of Props (font names as the locale compares them). The
// font name, the costly comparison, comes last: a style search compares a formatting with every
// style of the sheet, and most differ in a number or a flag.
bool SameOwnProps(const TRVFontInfoProperties& Props, const TCustomRVFontInfo& a, const TCustomRVFontInfo& b) {
  // The first difference settles it.
  for (std::size_t i = 0; i < TRVFontInfoProperties::Capacity; ++i) {
    // The loop runs over every ordinal the set can hold and lets Props pick, so it can stop at the
    // first difference, which a ForEach callback could not do.
    const auto p = static_cast<TRVFontInfoProperty>(i);
    if (p != rvfiFontName && Props.Contains(p) && !SameProp(p, a, b, true)) return false;
  }
  // Reached only when the other selected properties agree. A set without the font name, the empty
  // set included, ends here as equal.
  return !Props.Contains(rvfiFontName) || SameProp(rvfiFontName, a, b, true);
}

// Sets or clears one flag to match the source and leaves the rest of the set alone: copying
// fsItalic from a plain style into a bold italic one leaves it bold. Assigning the whole set would
// carry over flags that the caller did not select.
template <typename S, typename E>
void CopyFlag(S& dst, const S& src, E e) {
  if (src.Contains(e)) dst.Include(e); else dst.Exclude(e);
}

// The counterpart of SameProp: after a property with a case here is copied, SameProp finds the two
// styles equal in it. Properties without a case, such as rvfiJump, rvfiNextStyleNo and
// rvfiBaseStyleNo, are passed over silently.
void CopyProp(TRVFontInfoProperty p, TCustomRVFontInfo& d, const TCustomRVFontInfo& s) {
  switch (p) {
    case rvfiFontName: d.FontName = s.FontName; break;
    case rvfiSize: d.SizeDouble = s.SizeDouble; break;
    case rvfiCharset: d.Charset = s.Charset; break;
    case rvfiBold: CopyFlag(d.Style, s.Style, fsBold); break;
    case rvfiItalic: CopyFlag(d.Style, s.Style, fsItalic); break;
    case rvfiUnderline: CopyFlag(d.Style, s.Style, fsUnderline); break;
    case rvfiStrikeout: CopyFlag(d.Style, s.Style, fsStrikeOut); break;
    case rvfiOverline: CopyFlag(d.StyleEx, s.StyleEx, rvfsOverline); break;
    case rvfiAllCaps: CopyFlag(d.StyleEx, s.StyleEx, rvfsAllCaps); break;
    case rvfiSubSuperScriptType: d.SubSuperScriptType = s.SubSuperScriptType; break;
    case rvfiVShift: d.VShift = s.VShift; break;
    case rvfiColor: d.Color = s.Color; break;
    case rvfiBackColor: d.BackColor = s.BackColor; break;
    case rvfiHoverBackColor: d.HoverBackColor = s.HoverBackColor; break;
    case rvfiHoverColor: d.HoverColor = s.HoverColor; break;
    case rvfiHoverUnderline: CopyFlag(d.HoverEffects, s.HoverEffects, rvheUnderline); break;
    case rvfiJumpCursor: d.JumpCursor = s.JumpCursor; break;
    case rvfiProtection: d.Protection = s.Protection; break;
    case rvfiCharScale: d.CharScale = s.CharScale; break;
    case rvfiBiDiMode: d.BiDiMode = s.BiDiMode; break;
    case rvfiCharSpacing: d.CharSpacing = s.CharSpacing; break;
    case rvfiHTMLCode: CopyFlag(d.Options, s.Options, rvteoHTMLCode); break;
    case rvfiRTFCode: CopyFlag(d.Options, s.Options, rvteoRTFCode); break;
    case rvfiDocXCode:
      CopyFlag(d.Options, s.Options, rvteoDocXCode);
      CopyFlag(d.Options, s.Options, rvteoDocXInRunCode);
      break;
    case rvfiHidden: CopyFlag(d.Options, s.Options, rvteoHidden); break;
    case rvfiUnderlineType: d.UnderlineType = s.UnderlineType; break;
    case rvfiUnderlineColor: d.UnderlineColor = s.UnderlineColor; break;
    case rvfiHoverUnderlineColor: d.HoverUnderlineColor = s.HoverUnderlineColor; break;
    case rvfiEmptyWidth: d.EmptyWidth = s.EmptyWidth; break;
    default: break;
  }
}

// The properties the text style itself holds and compares.
constexpr TRVFontInfoProperties OwnTextProperties =
    AllTextStyleProperties - TRVFontInfoProperties{rvfiUnicode, rvfiJump, rvfiNextStyleNo, rvfiBaseStyleNo,
                                                   rvfiCustom, rvfiCustom2, rvfiCustom3, rvfiCustom4,
                                                   rvfiCustom5};

// Replaces Props with the set read from the stream. Properties are stored by name, so their
// ordinals may change without making stored styles unreadable.
void ReadModifiedProps(TReader& Reader, TRVFontInfoProperties& Props) {
  if (Reader.NextValue() != vaSet) {
    // The unsuitable value is skipped before the exception is raised, which leaves the reader
    // behind it and not in its middle. Props still has its former content at this point, because
    // it is cleared only once the value is known to be a set.
    Reader.SkipValue();
    throw EViroZereError(Format(u"Invalid value of property %s", {UnicodeString(u"ModifiedProps (text)")}));
  }
  Props.Clear();
  for (const std::string& name : Reader.ReadSet()) {
    const int p = RVFontInfoPropertyFromName(name);
    // A name that matches no property gives a negative number and is dropped, so a set holding
    // unknown names still loads with the ones that are known.
    if (p >= 0) Props.Include(static_cast<TRVFontInfoProperty>(p));
  }
}

}  // namespace

// Gives the names that ReadModifiedProps turns back into properties. TFontInfo writes its
// ModifiedProps through it.
std::vector<UnicodeString> RVFontInfoPropertiesToNames(const TRVFontInfoProperties& Props) {
  std::vector<UnicodeString> r;
  Props.ForEach([&](TRVFontInfoProperty p) { r.push_back(AsciiToUnicode(RVFontInfoPropertyNames[p])); });
  return r;
}

// ---- TCustomRVFontInfo ---------------------------------------------------------------------------

TCustomRVFontInfo::TCustomRVFontInfo(TCollection* ACollection) : TCustomFontOrParaRVInfo(ACollection) {
  // Inside a constructor a virtual call reaches no further than the class under construction. A
  // derived class with its own GetDefaultStyleName therefore has to call InitStyleName again from
  // its own constructor, or its styles keep the name chosen here.
  InitStyleName();
}

const TClassInfo& TCustomRVFontInfo::StaticClassInfo() {
  using T = TCustomRVFontInfo;
  // Built once, on top of the parent's table. The last argument of most entries is the default of
  // the property; ResetMainProperties, ResetHoverProperties and LoadFromINI repeat these defaults,
  // so a change to one belongs in all of them. The font size is absent here because two stream
  // names share the one field, which DefineProperties handles.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCustomRVFontInfo", &inherited::StaticClassInfo())
          .Integer(u"Charset", [](T& s) { return int(s.Charset); }, [](T& s, int v) { s.Charset = TFontCharset(v); }, 1)
          .String(u"FontName", [](T& s) { return s.FontName; }, [](T& s, const UnicodeString& v) { s.FontName = v; })
          .Set(u"Style", [](T& s) { return s.Style; }, [](T& s, TFontStyles v) { s.Style = v; }, RVFontStyleValueNames(), TFontStyles{})
          .Integer(u"VShift", [](T& s) { return s.VShift; }, [](T& s, int v) { s.VShift = v; }, 0)
          .Integer(u"Color", [](T& s) { return s.Color; }, [](T& s, TColor v) { s.Color = v; }, clWindowText)
          .Integer(u"BackColor", [](T& s) { return s.BackColor; }, [](T& s, TColor v) { s.BackColor = v; }, clNone)
          .Integer(u"HoverBackColor", [](T& s) { return s.HoverBackColor; }, [](T& s, TColor v) { s.HoverBackColor = v; }, clNone)
          .Integer(u"HoverColor", [](T& s) { return s.HoverColor; }, [](T& s, TColor v) { s.HoverColor = v; }, clNone)
          .Set(u"HoverEffects", [](T& s) { return s.HoverEffects; }, [](T& s, TRVHoverEffects v) { s.HoverEffects = v; }, HoverEffectNames(), TRVHoverEffects{})
          .Set(u"StyleEx", [](T& s) { return s.StyleEx; }, [](T& s, TRVFontStyles v) { s.StyleEx = v; }, RVFontStyleNames(), TRVFontStyles{})
          .Integer(u"JumpCursor", [](T& s) { return int(s.JumpCursor); }, [](T& s, int v) { s.JumpCursor = TCursor(v); }, crJump)
          .Integer(u"CharScale", [](T& s) { return s.CharScale; }, [](T& s, int v) { s.CharScale = v; }, 100)
          .Integer(u"CharSpacing", [](T& s) { return s.CharSpacing; }, [](T& s, int v) { s.CharSpacing = v; }, 0)
          .Enum(u"BiDiMode", [](T& s) { return s.BiDiMode; }, [](T& s, TRVBiDiMode v) { s.BiDiMode = v; }, RVBiDiModeNames(), rvbdUnspecified)
          .Enum(u"SubSuperScriptType", [](T& s) { return s.SubSuperScriptType; }, [](T& s, TRVSubSuperScriptType v) { s.SubSuperScriptType = v; }, SubSuperNames(), rvsssNormal)
          .Set(u"Protection", [](T& s) { return s.Protection; }, [](T& s, TRVProtectOptions v) { s.Protection = v; }, ProtectNames(), TRVProtectOptions{})
          .Set(u"Options", [](T& s) { return s.Options; }, [](T& s, TRVTextOptions v) { s.Options = v; }, TextOptionNames(), TRVTextOptions{})
          .Enum(u"UnderlineType", [](T& s) { return s.UnderlineType; }, [](T& s, TRVUnderlineType v) { s.UnderlineType = v; }, UnderlineNames(), rvutNormal)
          .Integer(u"UnderlineColor", [](T& s) { return s.UnderlineColor; }, [](T& s, TColor v) { s.UnderlineColor = v; }, clNone)
          .Integer(u"HoverUnderlineColor", [](T& s) { return s.HoverUnderlineColor; }, [](T& s, TColor v) { s.HoverUnderlineColor = v; }, clNone)
          .Integer(u"ParaStyleTemplateId", [](T& s) { return s.ParaStyleTemplateId; }, [](T& s, int v) { s.ParaStyleTemplateId = v; }, -1)
          .Integer(u"EmptyWidth", [](T& s) { return s.EmptyWidth; }, [](T& s, int v) { s.EmptyWidth = v; }, 0)
          .Build();
  return info;
}

void TCustomRVFontInfo::DefineProperties(TFiler& Filer) {
  TCustomFontOrParaRVInfo::DefineProperties(Filer);
  // Read but not written: the writer is null and the condition false. A true value adds two
  // protection flags to those already present, and a false one removes nothing.
  Filer.DefineProperty(
      u"SingleSymbols",
      [this](TReader& r) {
        if (r.ReadBoolean()) Protection += TRVProtectOptions{rvprStyleProtect, rvprDoNotAutoSwitch};
      },
      nullptr, false);
  // Of the two size entries exactly one is written, chosen by parity. A SizeDouble of 24 goes out
  // as Size 12, while 21, which is 10.5 points, has no whole number of points and goes out as
  // SizeDouble 21. On reading, both end in the same field.
  Filer.DefineProperty(
      u"Size", [this](TReader& r) { SetSize(r.ReadInteger()); },
      [this](TWriter& w) { w.WriteInteger(std::int32_t(GetSize())); }, SizeDouble % 2 == 0);
  Filer.DefineProperty(
      u"SizeDouble", [this](TReader& r) { SizeDouble = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(std::int32_t(SizeDouble)); }, SizeDouble % 2 != 0);
}

// Copies the fields only if the source is a text style, but hands the source to the base class in
// either case. A new field has to be added here as well as to SameProp and CopyProp, since this
// full copy does not go through the property switch.
void TCustomRVFontInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustomRVFontInfo*>(Source)) {
    BiDiMode = s->BiDiMode;
    JumpCursor = s->JumpCursor;
    FontName = s->FontName;
    SizeDouble = s->SizeDouble;
    Color = s->Color;
    BackColor = s->BackColor;
    HoverColor = s->HoverColor;
    HoverBackColor = s->HoverBackColor;
    UnderlineColor = s->UnderlineColor;
    HoverUnderlineColor = s->HoverUnderlineColor;
    UnderlineType = s->UnderlineType;
    HoverEffects = s->HoverEffects;
    Style = s->Style;
    StyleEx = s->StyleEx;
    VShift = s->VShift;
    Charset = s->Charset;
    Protection = s->Protection;
    Options = s->Options;
    CharScale = s->CharScale;
    CharSpacing = s->CharSpacing;
    EmptyWidth = s->EmptyWidth;
    SubSuperScriptType = s->SubSuperScriptType;
    ParaStyleTemplateId = s->ParaStyleTemplateId;
  }
  TCustomFontOrParaRVInfo::Assign(Source);
}

// Takes over just the five attributes listed; colours of background and hover, spacing, protection
// and the rest keep their values. The size arrives in points and SetSize turns it into the half
// points of SizeDouble.
void TCustomRVFontInfo::Assign(const TFont& Source) {
  FontName = Source.GetName();
  SetSize(Source.GetSize());
  Color = Source.GetColor();
  Style = Source.GetStyle();
  Charset = Source.GetCharset();
}

void TCustomRVFontInfo::AssignTo(TFont& Dest) const {
  Dest.SetName(FontName);
  Dest.SetSize(GetSize());
  Dest.SetColor(Color);
  Dest.SetStyle(Style);
  Dest.SetCharset(Charset);
}

// Copies only the properties in Props, using CopyProp for each, and does nothing for a null
// source. Other properties of this style stay as they were, including the neighbouring flags in
// the same set.
void TCustomRVFontInfo::AssignSelectedProperties(TCustomRVFontInfo* Source,
                                                 const TRVFontInfoProperties& Props) {
  if (!Source) return;
  Props.ForEach([&](TRVFontInfoProperty p) { CopyProp(p, *this, *Source); });
}

bool TCustomRVFontInfo::IsSymbolCharset() const {
  if (Charset == SYMBOL_CHARSET) return true;
  // The name is tried too, because a style may name a symbol font while its Charset holds another
  // value, such as DEFAULT_CHARSET. IsSymbolFontName further down has the same list of names and
  // needs the same additions.
  for (const char16_t* f : {u"Symbol", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Webdings"})
    if (RVStyleSameText(FontName, f)) return true;
  return false;
}

void TCustomRVFontInfo::ResetMainProperties() {
  FontName = u"Arial";
  // Half points, so 10 points: the same size LoadFromINI falls back on when the INI text has no
  // size key.
  SizeDouble = 20;
  Color = clWindowText;
  BackColor = clNone;
  Style.Clear();
  StyleEx.Clear();
  Charset = DEFAULT_CHARSET;
  JumpCursor = crJump;
  Protection.Clear();
  Options.Clear();
  VShift = 0;
  EmptyWidth = 0;
  CharScale = 100;
  CharSpacing = 0;
  BiDiMode = rvbdUnspecified;
  SubSuperScriptType = rvsssNormal;
  UnderlineType = rvutNormal;
  UnderlineColor = clNone;
}

void TCustomRVFontInfo::ResetHoverProperties() {
  HoverBackColor = clNone;
  HoverColor = clNone;
  HoverUnderlineColor = clNone;
  HoverEffects.Clear();
}

void TCustomRVFontInfo::Reset() {
  TCustomFontOrParaRVInfo::Reset();
  ResetMainProperties();
  ResetHoverProperties();
}

// Only these two fields are lengths in the sheet's units; the size is in half points and VShift is
// a percentage of it, so neither changes. The call names the new units but not the old ones, which
// can come only from the sheet, so the sheet must still have its old units when this runs.
void TCustomRVFontInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  TRVStyle* sheet = GetRVStyle();
  CharSpacing = RVConvertStyleLength(sheet, CharSpacing, NewUnits);
  EmptyWidth = RVConvertStyleLength(sheet, EmptyWidth, NewUnits);
}

// IgnoreList removes properties from the comparison, the base style included. The style name is
// outside its reach: it counts only when the process-wide CompareStyleNames is on. A null Value is
// never equal.
bool TCustomRVFontInfo::IsEqual(TCustomRVFontInfo* Value, const TRVFontInfoProperties& IgnoreList) {
  if (!Value) return false;
  if (!SameOwnProps(OwnTextProperties - IgnoreList, *this, *Value)) return false;
  if (!IgnoreList.Contains(rvfiBaseStyleNo) && BaseStyleNo != Value->BaseStyleNo) return false;
  return !CompareStyleNames || StyleName == Value->StyleName;
}

// Compares the full set of own properties, without an ignore list and without the base style. The
// two flags have no effect at this level; TFontInfo uses the first of them for its reference to
// the next style.
bool TCustomRVFontInfo::IsSimpleEqual(TCustomRVInfo* AValue, bool, bool) {
  auto* Value = dynamic_cast<TCustomRVFontInfo*>(AValue);
  if (!Value) return false;
  return SameOwnProps(OwnTextProperties, *this, *Value) && (!CompareStyleNames || StyleName == Value->StyleName);
}

// Adds up a score in which a higher number means a closer style, so that the nearest one can be
// picked when none is equal. The result has no fixed zero and can drop below it, through the
// protection penalty for instance; a Value that is no text style gives plain 0.
int TCustomRVFontInfo::SimilarityValue(TCustomRVInfo* AValue) {
  auto* V = dynamic_cast<TCustomRVFontInfo*>(AValue);
  if (!V) return 0;
  auto flag = [](bool a, bool b, int w) { return a == b ? w : 0; };
  // The weights set how much each kind of difference matters. CharSpacing is in the sheet's units,
  // so its weight is divided by the units in a pixel: with 20 units to the pixel it becomes 50,
  // and a gap of one pixel, now 20 units, weighs as much as before.
  int r = IntSimilarity(SizeDouble, V->SizeDouble, 5000) + IntSimilarity(VShift, V->VShift, 1000) +
          IntSimilarity(EmptyWidth, V->EmptyWidth, 50000) + IntSimilarity(CharScale, V->CharScale, 300) +
          IntSimilarity(CharSpacing, V->CharSpacing, 1000 / RVUnitsPerPixel(GetRVStyle())) +
          ColorSimilarity(Color, V->Color, 3333, 3000) +
          ColorSimilarity(BackColor, V->BackColor, 10000, 50000);
  r += flag(BiDiMode == V->BiDiMode, true, 1000);
  r += flag(SubSuperScriptType == V->SubSuperScriptType, true, 50000);
  r += flag(RVStyleSameText(FontName, V->FontName), true, 10000);
  for (TFontStyle fs : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    r += flag(Style.Contains(fs), V->Style.Contains(fs), 50000);
  r += flag(StyleEx.Contains(rvfsOverline), V->StyleEx.Contains(rvfsOverline), 50000);
  r += flag(StyleEx.Contains(rvfsAllCaps), V->StyleEx.Contains(rvfsAllCaps), 50000);
  // Rewards agreement on being plain or not, on top of the single flags. A plain style against a
  // bold one loses 100000, half for the bold flag and half here; bold against italic loses the two
  // flags but keeps this part.
  r += flag(Style.Empty() && StyleEx.Empty(), V->Style.Empty() && V->StyleEx.Empty(), 50000);
  // The only deduction made directly here: any difference in protection costs twice what a
  // differing flag such as bold would.
  if (Protection != V->Protection) r -= 100000;
  r += flag(Options.Contains(rvteoHTMLCode), V->Options.Contains(rvteoHTMLCode), 50000);
  r += flag(Options.Contains(rvteoRTFCode), V->Options.Contains(rvteoRTFCode), 50000);
  r += flag(SameProp(rvfiDocXCode, *this, *V, false), true, 50000);
  r += flag(Options.Contains(rvteoHidden), V->Options.Contains(rvteoHidden), 5000);
  // Equal charsets earn the full amount. If just one side has DEFAULT_CHARSET, which names no
  // particular script, a quarter is given; two different specific charsets earn nothing.
  if (Charset == V->Charset)
    r += 50000;
  else if (Charset == DEFAULT_CHARSET || V->Charset == DEFAULT_CHARSET)
    r += 12500;
  return r;
}

// Collects the properties in which this style departs from Source, looking only at those that are
// both possible and held by the text style itself. Without a source there is nothing to depart
// from, and the set is empty.
TRVFontInfoProperties TCustomRVFontInfo::CalculateModifiedProperties(
    TCustomRVFontInfo* Source, const TRVFontInfoProperties& PossibleProps) {
  TRVFontInfoProperties r;
  if (!Source) return r;
  (PossibleProps * OwnTextProperties).ForEach([&](TRVFontInfoProperty p) {
    if (!SameProp(p, *this, *Source, false)) r.Include(p);
  });
  return r;
}

TRVFontInfoProperties TCustomRVFontInfo::CalculateModifiedProperties2(
    const TRVFontInfoProperties& PossibleProps) {
  // The comparison partner is a freshly constructed style outside any collection, so the result is
  // the set of properties that differ from the built-in defaults.
  TCustomRVFontInfo defaults(nullptr);
  // The class name in the call bypasses virtual dispatch and keeps to the common properties.
  // TFontInfo adds the link property in its own CalculateModifiedProperties2.
  return TCustomRVFontInfo::CalculateModifiedProperties(&defaults, PossibleProps);
}

// ---- INI form --------------------------------------------------------------------------------

void TCustomRVFontInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section,
                                  const UnicodeString& fs, const TRVFontInfoProperties& Properties) {
  TCustomFontOrParaRVInfo::SaveToINI(ini, Section, fs);
  // Every call of key overwrites the same buffer, so the result has to be used up before the next
  // call and two keys cannot be held at once. The writer below has a buffer of its own and does
  // not disturb this one.
  TRVIniKeys key(fs);
  auto has = [&](TRVFontInfoProperty p) { return Properties.Contains(p); };
  const TRVIniPropWriter write(ini, Section, fs, Properties);
  if (has(rvfiFontName)) IniWriteString(ini, Section, key(u"Name"), UnicodeString(), FontName);
  // One size key at most is written. An odd size can never equal the default of 20 and so always
  // appears, while 10 whole points is the default of Size and is left out, for LoadFromINI to
  // supply again.
  if (has(rvfiSize)) {
    if (SizeDouble % 2 != 0)
      IniWriteInteger(ini, Section, key(u"SizeDouble"), 20, SizeDouble);
    else
      IniWriteInteger(ini, Section, key(u"Size"), 10, GetSize());
  }
  write.Int(rvfiColor, u"Color", clWindowText, Color);
  write.Int(rvfiBackColor, u"BackColor", clNone, BackColor);
  write.Int(rvfiHoverBackColor, u"HoverBackColor", clNone, HoverBackColor);
  write.Int(rvfiHoverColor, u"HoverColor", clNone, HoverColor);
  write.Bool(rvfiHoverUnderline, u"HoverUnderline", false, HoverEffects.Contains(rvheUnderline));
  write.Int(rvfiJumpCursor, u"JumpCursor", crJump, JumpCursor);
  write.Int(rvfiCharset, u"Charset", DEFAULT_CHARSET, Charset);
  write.Int(rvfiCharScale, u"CharScale", 100, CharScale);
  write.Int(rvfiCharSpacing, u"CharSpacing", 0, CharSpacing);
  // BiDiMode, Script and UnderlineType are stored as ordinals, so the order of their enumerations
  // is part of the file format. Reordering the values would change the meaning of styles already
  // saved.
  write.Int(rvfiBiDiMode, u"BiDiMode", 0, BiDiMode);
  write.Bool(rvfiBold, u"Bold", false, Style.Contains(fsBold));
  write.Bool(rvfiUnderline, u"Underline", false, Style.Contains(fsUnderline));
  write.Bool(rvfiStrikeout, u"StrikeOut", false, Style.Contains(fsStrikeOut));
  write.Bool(rvfiItalic, u"Italic", false, Style.Contains(fsItalic));
  write.Bool(rvfiOverline, u"Overline", false, StyleEx.Contains(rvfsOverline));
  write.Bool(rvfiAllCaps, u"Caps", false, StyleEx.Contains(rvfsAllCaps));
  // Flags above bit 9 are cut off before writing. A style whose only flag is rvprStickToTop gives
  // 0 here, which equals the default, and no key is written.
  write.Int(rvfiProtection, u"Protection", 0, static_cast<int>(Protection.ToInt() & IniProtectionMask));
  write.Bool(rvfiHidden, u"Hidden", false, Options.Contains(rvteoHidden));
  write.Bool(rvfiRTFCode, u"RTFCode", false, Options.Contains(rvteoRTFCode));
  write.Bool(rvfiHTMLCode, u"HTMLCode", false, Options.Contains(rvteoHTMLCode));
  // Both options hang on the one property rvfiDocXCode, as they do in SameProp and CopyProp, but
  // each has its own key.
  write.Bool(rvfiDocXCode, u"DocXCode", false, Options.Contains(rvteoDocXCode));
  write.Bool(rvfiDocXCode, u"DocXInRunCode", false, Options.Contains(rvteoDocXInRunCode));
  write.Int(rvfiVShift, u"VShift", 0, VShift);
  write.Int(rvfiEmptyWidth, u"EmptyWidth", 0, EmptyWidth);
  write.Int(rvfiSubSuperScriptType, u"Script", 0, SubSuperScriptType);
  write.Int(rvfiUnderlineType, u"UnderlineType", 0, UnderlineType);
  write.Int(rvfiUnderlineColor, u"UnderlineColor", clNone, UnderlineColor);
  write.Int(rvfiHoverUnderlineColor, u"HoverUnderlineColor", clNone, HoverUnderlineColor);
  // No property stands for this id, so it is written whatever Properties selects, unless it is -1.
  IniWriteInteger(ini, Section, key(u"ParaStyleTemplateId"), -1, ParaStyleTemplateId);
}

// Assigns every field, taking the default wherever a key is absent, so nothing of the style's
// earlier state remains, and a file saved with a narrow selection of properties loads with
// defaults for the rest. The link arguments are left unnamed because only TFontInfo makes use of
// them.
void TCustomRVFontInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section,
                                    const UnicodeString& fs, bool, TCursor) {
  TCustomFontOrParaRVInfo::LoadFromINI(ini, Section, fs, u"Font Style");
  TRVIniKeys key(fs);
  auto readInt = [&](const char16_t* name, int def) { return ini->ReadInteger(Section, key(name), def); };
  auto readBool = [&](const char16_t* name) { return IniReadBool(ini, Section, key(name), false); };
  IniReadString(ini, Section, key(u"Name"), FontName, u"Arial");
  // 0 marks a missing key. SizeDouble 21 is taken as it stands, that is 10.5 points; with no such
  // key, or a value below 1, Size decides, and without that key too the style gets 10 points.
  SizeDouble = readInt(u"SizeDouble", 0);
  if (SizeDouble < 1) SetSize(readInt(u"Size", 10));
  Color = readInt(u"Color", clWindowText);
  BackColor = readInt(u"BackColor", clNone);
  HoverBackColor = readInt(u"HoverBackColor", clNone);
  HoverColor = readInt(u"HoverColor", clNone);
  // The flags read from keys can only be added, so each set is emptied first; otherwise flags from
  // before the load would survive.
  HoverEffects.Clear();
  if (readBool(u"HoverUnderline")) HoverEffects.Include(rvheUnderline);
  // Written for every style; a text style decides again below by its "Jump" key, but the text
  // part of a style template has only this key to keep its cursor.
  JumpCursor = static_cast<TCursor>(readInt(u"JumpCursor", crJump));
  Charset = static_cast<TFontCharset>(readInt(u"Charset", DEFAULT_CHARSET));
  CharScale = readInt(u"CharScale", 100);
  CharSpacing = readInt(u"CharSpacing", 0);
  // The number comes from a text file and is checked against the count of values before the cast:
  // 2 is accepted, while 7 or -1 gives rvbdUnspecified. The script and underline types below get
  // the same treatment with counts of 3 and 13.
  BiDiMode = RVOrdinalOr(readInt(u"BiDiMode", 0), 3, rvbdUnspecified);
  Style.Clear();
  if (readBool(u"Bold")) Style.Include(fsBold);
  if (readBool(u"Underline")) Style.Include(fsUnderline);
  if (readBool(u"StrikeOut")) Style.Include(fsStrikeOut);
  if (readBool(u"Italic")) Style.Include(fsItalic);
  StyleEx.Clear();
  if (readBool(u"Overline")) StyleEx.Include(rvfsOverline);
  if (readBool(u"Caps")) StyleEx.Include(rvfsAllCaps);
  Options.Clear();
  if (readBool(u"Hidden")) Options.Include(rvteoHidden);
  if (readBool(u"RTFCode")) Options.Include(rvteoRTFCode);
  if (readBool(u"HTMLCode")) Options.Include(rvteoHTMLCode);
  if (readBool(u"DocXCode")) Options.Include(rvteoDocXCode);
  if (readBool(u"DocXInRunCode")) Options.Include(rvteoDocXInRunCode);
  // The mask limits the value to the flags the INI form knows; a stored -1, with all bits set,
  // becomes the ten flags of 0x3FF.
  Protection = TRVProtectOptions::FromInt(static_cast<std::uint32_t>(readInt(u"Protection", 0)) & IniProtectionMask);
  // Has to follow the assignment of Protection, which would otherwise wipe out the two flags added
  // here.
  if (readBool(u"SingleSymbols")) Protection += TRVProtectOptions{rvprStyleProtect, rvprDoNotAutoSwitch};
  VShift = readInt(u"VShift", 0);
  EmptyWidth = readInt(u"EmptyWidth", 0);
  SubSuperScriptType = RVOrdinalOr(readInt(u"Script", 0), 3, rvsssNormal);
  UnderlineType = RVOrdinalOr(readInt(u"UnderlineType", 0), 13, rvutNormal);
  UnderlineColor = readInt(u"UnderlineColor", clNone);
  HoverUnderlineColor = readInt(u"HoverUnderlineColor", clNone);
  ParaStyleTemplateId = readInt(u"ParaStyleTemplateId", -1);
}

// ---- TFontInfo -----------------------------------------------------------------------------------

TFontInfo::TFontInfo(TCollection* ACollection) : TCustomRVFontInfo(ACollection) {}

const TClassInfo& TFontInfo::StaticClassInfo() {
  using T = TFontInfo;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TFontInfo", &inherited::StaticClassInfo())
          .Integer(u"NextStyleNo", [](T& s) { return s.NextStyleNo; }, [](T& s, int v) { s.NextStyleNo = v; }, -1)
          .Boolean(u"Unicode", [](T& s) { return s.Unicode; }, [](T& s, bool v) { s.Unicode = v; })
          .Boolean(u"Jump", [](T& s) { return s.Jump; }, [](T& s, bool v) { s.Jump = v; }, false)
          .Build();
  return info;
}

void TFontInfo::DefineProperties(TFiler& Filer) {
  TCustomRVFontInfo::DefineProperties(Filer);
  TRVStyle* sheet = GetRVStyle();
  // The set is stored only if it has members and the sheet, where there is one, does not ignore
  // style templates. A style outside any sheet stores it as well.
  Filer.DefineProperty(
      u"ModifiedProps", [this](TReader& r) { ReadModifiedProps(r, ModifiedProperties); },
      [this](TWriter& w) { w.WriteSet(RVFontInfoPropertiesToNames(ModifiedProperties)); },
      !ModifiedProperties.Empty() && (!sheet || !sheet->IgnoreStyleTemplates));
}

// A source that is a text style but not a TFontInfo passes on only the common formatting; the link
// flag, next style and modified set here then keep their values.
void TFontInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TFontInfo*>(Source)) {
    NextStyleNo = s->NextStyleNo;
    Jump = s->Jump;
    ModifiedProperties = s->ModifiedProperties;
  }
  TCustomRVFontInfo::Assign(Source);
}

void TFontInfo::Reset() {
  TCustomRVFontInfo::Reset();
  NextStyleNo = -1;
  Jump = false;
}

bool TFontInfo::IsEqual(TCustomRVFontInfo* Value, const TRVFontInfoProperties& IgnoreList) {
  if (!TCustomRVFontInfo::IsEqual(Value, IgnoreList)) return false;
  if (auto* v = dynamic_cast<TFontInfo*>(Value)) {
    if (!IgnoreList.Contains(rvfiJump) && Jump != v->Jump) return false;
    if (!IgnoreList.Contains(rvfiNextStyleNo) && NextStyleNo != v->NextStyleNo) return false;
    // No property covers the template ids, so the ignore list cannot waive them. Styles of equal
    // look but different templates stay apart, and FindSuchStyle does not offer one for the other,
    // whatever the mask.
    if (StyleTemplateId != v->StyleTemplateId || ParaStyleTemplateId != v->ParaStyleTemplateId) return false;
  }
  return true;
}

bool TFontInfo::IsSimpleEqual(TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) {
  if (!TCustomRVFontInfo::IsSimpleEqual(Value, IgnoreReferences, IgnoreID)) return false;
  if (auto* v = dynamic_cast<TFontInfo*>(Value)) {
    if (Jump != v->Jump || StyleTemplateId != v->StyleTemplateId ||
        ParaStyleTemplateId != v->ParaStyleTemplateId)
      return false;
    // NextStyleNo is an index into the style's own collection. Between two collections the same
    // number can mean different styles, which is why a caller can have it left out.
    if (!IgnoreReferences && NextStyleNo != v->NextStyleNo) return false;
  }
  return true;
}

// Equality for merging, where the two styles belong to different collections. Everything but the
// next style is compared directly; that reference is first translated through Mapping, which holds
// an own index for each incoming style.
bool TFontInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVStyleMapping& Mapping) {
  const bool r = IsSimpleEqual(Value, true);
  auto* v = dynamic_cast<TFontInfo*>(Value);
  if (!r || !v) return r;
  if (v->NextStyleNo < 0) return true;
  // Say the incoming style is followed by its style 2 and Mapping holds 5 at place 2: the styles
  // are equal only if NextStyleNo here is 5. A reference beyond the end of Mapping cannot be
  // translated; it is then set to -1 in the incoming style and the styles count as equal, so this
  // call may change its argument.
  if (v->NextStyleNo < Mapping.Count())
    return Mapping.Get(v->NextStyleNo) == NextStyleNo;
  v->NextStyleNo = -1;
  return true;
}

int TFontInfo::SimilarityValue(TCustomRVInfo* Value) {
  int r = TCustomRVFontInfo::SimilarityValue(Value);
  auto* v = dynamic_cast<TFontInfo*>(Value);
  // Hover looks and cursor matter only to links, so they enter the score only when both styles are
  // links. The hover colours use the weights of the normal colours and count half.
  if (v && Jump && v->Jump) {
    if (HoverEffects.Contains(rvheUnderline) == v->HoverEffects.Contains(rvheUnderline)) r += 10000;
    if (JumpCursor == v->JumpCursor) r += 5000;
    r += ColorSimilarity(HoverColor, v->HoverColor, 3333, 3000) / 2;
    r += ColorSimilarity(HoverBackColor, v->HoverBackColor, 10000, 50000) / 2;
  }
  return r;
}

TRVFontInfoProperties TFontInfo::CalculateModifiedProperties(TCustomRVFontInfo* Source,
                                                             const TRVFontInfoProperties& PossibleProps) {
  TRVFontInfoProperties r = TCustomRVFontInfo::CalculateModifiedProperties(Source, PossibleProps);
  auto* s = dynamic_cast<TFontInfo*>(Source);
  // rvfiJump is not among OwnTextProperties, so the base method never reports it and it is tested
  // here. A source that is no TFontInfo has no link flag to compare with.
  if (s && PossibleProps.Contains(rvfiJump) && Jump != s->Jump) r.Include(rvfiJump);
  return r;
}

TRVFontInfoProperties TFontInfo::CalculateModifiedProperties2(const TRVFontInfoProperties& PossibleProps) {
  TRVFontInfoProperties r = TCustomRVFontInfo::CalculateModifiedProperties2(PossibleProps);
  // A style is no link by default, so the flag being set is itself the difference.
  if (PossibleProps.Contains(rvfiJump) && Jump) r.Include(rvfiJump);
  return r;
}

void TFontInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                          const TRVFontInfoProperties& Properties) {
  TCustomRVFontInfo::SaveToINI(ini, Section, fs, Properties);
  // Written for both values, unlike the other flags, which are omitted when false. The loader
  // treats a missing key as a request for its caller's default, so a plain "No" has to be in the
  // file for a style that is no link.
  if (Properties.Contains(rvfiJump)) ini->WriteString(Section, RVIniKey(fs, u"Jump"), Jump ? u"Yes" : u"No");
  const TRVIniPropWriter write(ini, Section, fs, Properties);
  write.Int(rvfiNextStyleNo, u"NextStyleNo", -1, NextStyleNo);
  write.Bool(rvfiUnicode, u"Unicode", false, Unicode);
}

void TFontInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                            bool JumpByDefault, TCursor DefJumpCursor) {
  // Must come first, because the base method also sets JumpCursor, and the branches below replace
  // it.
  TCustomRVFontInfo::LoadFromINI(ini, Section, fs, JumpByDefault, DefJumpCursor);
  TRVIniKeys key(fs);
  NextStyleNo = ini->ReadInteger(Section, key(u"NextStyleNo"), -1);
  // The question mark stands for a missing key and tells it apart from an explicit "No".
  const UnicodeString jump = ini->ReadString(Section, key(u"Jump"), u"?");
  if (jump != u"?") {
    // Only "yes", in either case, makes a link; other text, "1" or "True" included, means no link.
    // With the key present the cursor comes from its own key, and without it both link flag and
    // cursor come from the caller.
    Jump = UpperCaseAscii(jump) == u"YES";
    JumpCursor = static_cast<TCursor>(ini->ReadInteger(Section, key(u"JumpCursor"), crJump));
  } else {
    Jump = JumpByDefault;
    JumpCursor = DefJumpCursor;
  }
  // Loading only reads: writing "Jump" back would change (or fail on) a read-only file.
}

// ---- TErrFontInfo, TFontInfos --------------------------------------------------------------------

TAVRELO_CLASS_INFO(TErrFontInfo, inherited)

std::unique_ptr<TErrFontInfo> TErrFontInfo::CreateErr(TRVStyle* RVStyle) {
  // The item is created without a collection and so could not find a sheet through an owner; it is
  // told here which one it serves.
  auto r = std::make_unique<TErrFontInfo>();
  r->FRVStyle = RVStyle;
  return r;
}

TFontInfos::TFontInfos(TCollectionItemClass ItemClass, TPersistent* AOwner)
    : TCustomRVInfos(ItemClass, AOwner) {}

TFontInfos::~TFontInfos() = default;

TAVRELO_CLASS_INFO(TFontInfos, inherited)

TFontInfo* TFontInfos::Items(int Index) {
  // An index outside the collection, negative ones included, gives the placeholder and not a null
  // pointer, so callers can use the result without a test.
  if (Index < 0 || Index >= Count()) return GetInvalidItem();
  return static_cast<TFontInfo*>(GetItem(Index));
}

TFontInfo* TFontInfos::GetInvalidItem() {
  // Created at the first bad index and kept from then on. It copies style 0 as it is at that
  // moment, so later changes to that style do not reach it.
  if (!FInvalidItem) {
    FInvalidItem = TErrFontInfo::CreateErr(dynamic_cast<TRVStyle*>(GetOwner()));
    if (Count() > 0) FInvalidItem->Assign(GetItem(0));
    // The colours go on after the copy, which would overwrite them. White on red makes text with a
    // wrong style number stand out in the document.
    FInvalidItem->BackColor = clRed;
    FInvalidItem->Color = clWhite;
  }
  return FInvalidItem.get();
}

void TFontInfos::SetInvalidItem(TFontInfo* Value) {
  // Copies the content and leaves Value with its caller. The test keeps the placeholder from being
  // assigned to itself.
  if (Value != FInvalidItem.get()) GetInvalidItem()->Assign(Value);
}

// Mask lists the properties that must agree; the remaining ones are passed to IsEqual as its
// ignore list. With a mask of only rvfiBold, a style that differs in colour still fits, as long as
// its template ids are the same.
int TFontInfos::FindSuchStyle(int BaseStyle, TFontInfo* Style, const TRVFontInfoProperties& Mask) {
  return RVFindSuchStyle(*this, BaseStyle, Style, Mask, AllTextStyleProperties);
}

// May enlarge the collection, so a count taken before the call can be out of date afterwards. The
// style appended is a full copy of Style, not just the masked properties.
int TFontInfos::FindSuchStyleEx(int BaseStyle, TFontInfo* Style, const TRVFontInfoProperties& Mask) {
  return RVFindSuchStyleEx(*this, BaseStyle, Style, Mask, AllTextStyleProperties);
}

// ---- CSS, RTF and OOXML fragments ----------------------------------------------------------------

namespace {

bool IsSymbolFontName(const UnicodeString& Name) {
  for (const char16_t* s : {u"Symbol", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Webdings"})
    if (RVStyleSameText(Name, s)) return true;
  return false;
}

// An unspecified direction has to become a real CSS value, because SaveCSSToStream also writes it
// when a base style has a direction and this one has none.
const char* BiDiCSS(TRVBiDiMode Mode) {
  switch (Mode) {
    case rvbdLeftToRight: return "ltr";
    case rvbdRightToLeft: return "rtl";
    default: return "inherit";
  }
}

// Half points shifted by a percentage of the font size, halves to even.
// Wide enough for any pair of values a damaged file may hold.
std::int64_t ShiftInHalfPoints(int SizeDouble, int VShift) {
  // The unit matches that of RTF and OOXML. Size 24 and a shift of 25 percent give 6; size 25 with
  // 50 percent gives 12.5, rounded to 12. Taking the absolute size leaves the sign to VShift
  // alone, so a negative size does not turn a raised text into a lowered one.
  return Round(std::fabs(static_cast<long double>(SizeDouble)) * VShift / 100);
}

}  // namespace

TRVAnsiString TCustomRVFontInfo::GetCSSFontSize() const {
  const bool script = SubSuperScriptType != rvsssNormal;
  // Points with a possible half: 21 becomes 10.5. Subscripts and superscripts use the size that
  // SubSuperScriptSize derives from the whole points.
  if (SizeDouble > 0)
    return PointsToCSSText(script ? static_cast<long double>(SubSuperScriptSize(GetSize()))
                                  : static_cast<long double>(SizeDouble) / 2);
  // Sizes of zero or below are given in pixels with the sign turned. There are 144 half points to
  // an inch, so -24 at 96 pixels per inch gives 16px. The value is widened before the negation so
  // that the smallest integer cannot overflow.
  const int ppi = GetScreenPixelsPerInch();
  const std::int64_t px = -static_cast<std::int64_t>(script ? MulDiv(SubSuperScriptSize(GetSize()), ppi, 72)
                                                            : MulDiv(SizeDouble, ppi, 144));
  return std::to_string(px) + "px";
}

TRVAnsiString TCustomRVFontInfo::GetCSSVerticalAlign() const {
  switch (SubSuperScriptType) {
    case rvsssSubscript: return "sub";
    case rvsssSuperScript: return "super";
    // An explicit subscript or superscript takes precedence. Otherwise only the direction of
    // VShift survives here, not its amount, and no shift gives an empty text.
    default: return VShift > 0 ? "super" : VShift < 0 ? "sub" : "";
  }
}

TRVAnsiString TCustomRVFontInfo::GetCSSTextDecoration(bool Hover) const {
  bool underline = Style.Contains(fsUnderline) || (Hover && HoverEffects.Contains(rvheUnderline));
  // Styled or coloured underlines are drawn as a bottom border instead.
  if (UnderlineType != rvutNormal || UnderlineColor != clNone || HoverUnderlineColor != clNone) underline = false;
  TRVAnsiString r;
  if (underline) AppendWithSpaceAnsi(r, "underline");
  if (Style.Contains(fsStrikeOut)) AppendWithSpaceAnsi(r, "line-through");
  if (StyleEx.Contains(rvfsOverline)) AppendWithSpaceAnsi(r, "overline");
  // Never empty: "none" is a valid value that can switch off a decoration coming from elsewhere,
  // and two results can be compared as plain text.
  return r.empty() ? "none" : r;
}

// Covers exactly the underlines that GetCSSTextDecoration leaves out, so a text gets one line and
// not two. The conditions of the two methods have to change together.
TRVAnsiString TCustomRVFontInfo::GetCSSUnderlineBorder(bool Hover) const {
  if (!Style.Contains(fsUnderline) && !(Hover && HoverEffects.Contains(rvheUnderline))) return "";
  TColor color = UnderlineColor;
  if (Hover && HoverUnderlineColor != clNone) color = HoverUnderlineColor;
  // A hover colour alone is enough to choose the border even in the normal state. The line is then
  // drawn the same way in both states and only its colour changes under the pointer.
  if (UnderlineType == rvutNormal && color == clNone && HoverUnderlineColor == clNone) return "";
  const int w = LineWidthForFontSize(GetSize());
  TRVAnsiString r;
  switch (UnderlineType) {
    case rvutNormal: r = "solid " + std::to_string(w) + "px"; break;
    case rvutThick: r = "solid " + std::to_string(2 * w) + "px"; break;
    case rvutDouble: r = "double"; break;
    case rvutDotted: r = "dotted " + std::to_string(w) + "px"; break;
    case rvutThickDotted: r = "dotted " + std::to_string(2 * w) + "px"; break;
    // CSS borders know a single dashed pattern, so long dashes and dash-dot lines share it. The
    // default branch takes the thick versions of these four at double width: 2px where the thin
    // ones have 1px.
    case rvutDashed:
    case rvutLongDashed:
    case rvutDashDotted:
    case rvutDashDotDotted: r = "dashed " + std::to_string(w) + "px"; break;
    default: r = "dashed " + std::to_string(2 * w) + "px"; break;
  }
  // Without a colour the border follows the colour of the text, as CSS prescribes.
  if (color != clNone) r += " " + GetHTMLColorStr(color, false);
  return "border-bottom: " + r;
}

// With a base style only what differs from it is written, since the rest is inherited through it;
// without one the style has to stand alone, though some defaults are still left out. The derived
// values are compared as finished CSS text, so styles that reach the same text by different fields
// produce no output.
void TCustomRVFontInfo::SaveCSSToStream(TStream* Stream, TCustomRVFontInfo* BaseStyle, bool Multiline, bool UTF8,
                                        bool Jump) {
  TCustomRVFontInfo* base = BaseStyle;
  auto write = [&](const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, Multiline); };
  const TRVAnsiString fontSize = GetCSSFontSize();
  if (!base || base->GetCSSFontSize() != fontSize) write(" font-size: " + fontSize + ";");
  if (Options.Contains(rvteoHidden) && !(base && base->Options.Contains(rvteoHidden))) write(" display: none;");
  if ((!base && BiDiMode != rvbdUnspecified) || (base && base->BiDiMode != BiDiMode))
    write(TRVAnsiString(" direction: ") + BiDiCSS(BiDiMode) + ";");
  if (!base || !RVStyleSameText(base->FontName, FontName)) {
    TRVAnsiString family;
    // The name of a symbol font is not written; a list of fonts with Unicode symbols takes its
    // place.
    if (IsSymbolFontName(FontName)) {
      family = "Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif";
    } else {
      const TRVUnicodeString f = GetCSSFontFamily(FontName);
      // The name goes into the stream as bytes and has to be in the encoding of the file around
      // it.
      family = UTF8 ? UnicodeToUtf8(f) : UnicodeToAnsiCP(CP_ACP, f);
    }
    write(" font-family: " + family + ";");
  }
  const bool italic = Style.Contains(fsItalic), bold = Style.Contains(fsBold);
  if (!base || base->Style.Contains(fsItalic) != italic)
    write(TRVAnsiString(" font-style: ") + (italic ? "italic" : "normal") + ";");
  if (!base || base->Style.Contains(fsBold) != bold)
    write(TRVAnsiString(" font-weight: ") + (bold ? "bold" : "normal") + ";");
  if (!base || base->Color != Color) write(" color: " + GetHTMLColorStr(Color, false) + ";");
  if ((!base && CharSpacing != 0) || (base && base->CharSpacing != CharSpacing))
    write(" letter-spacing: " + RVCSSSize(GetRVStyle(), CharSpacing) + ";");
  // Capitals need both directions: switched on when the base lacks them, and switched off by name
  // when only the base has them, because they would be inherited otherwise.
  if (StyleEx.Contains(rvfsAllCaps)) {
    if (!base || !base->StyleEx.Contains(rvfsAllCaps)) write(" text-transform: uppercase;");
  } else if (base && base->StyleEx.Contains(rvfsAllCaps)) {
    write(" text-transform: none;");
  }
  // Without a base, no background is normally left unsaid; in single-line output it is written all
  // the same.
  if ((!base && (BackColor != clNone || !Multiline)) || (base && base->BackColor != BackColor))
    write(" background-color: " + GetCSSColorStr(BackColor) + ";");
  const TRVAnsiString vAlign = GetCSSVerticalAlign();
  if ((!base && !vAlign.empty()) || (base && base->GetCSSVerticalAlign() != vAlign))
    write(" vertical-align: " + vAlign + ";");
  const TRVAnsiString decoration = GetCSSTextDecoration(false);
  // Browsers underline links by themselves, so for a link "none" is repeated even if the base
  // style says the same.
  if (!base || base->GetCSSTextDecoration(false) != decoration || (Jump && decoration == "none"))
    write(" text-decoration: " + decoration + ";");
  const TRVAnsiString border = GetCSSUnderlineBorder(false);
  if (!border.empty() && (!base || base->GetCSSUnderlineBorder(false) != border)) write(" " + border + ";");
}

// Gathers the keywords in one string and writes them in a single call at the end. Most values
// equal to the RTF or style default add nothing, so a plain style yields little more than its
// size.
void TCustomRVFontInfo::SaveRTFToStream(TStream* Stream, TRVIntegerList* /*StyleToFont*/,
                                        TCustomRVRTFTables* RTFTables, TRVStyle* RVStyle, bool InheritedStyle) {
  static const char* const UnderlineKeywords[] = {
      "ul", "ulth", "uldb", "uld", "ulthd", "uldash", "ulthdash", "ulldash", "ulthldash", "uldashd",
      "ulthdashd", "uldashdd", "ulthdashdd"};
  const TRVStyle* sheet = RVStyle ? RVStyle : GetRVStyle();
  TRVAnsiString s;
  if (Style.Contains(fsBold)) s += "\\b";
  if (Style.Contains(fsItalic)) s += "\\i";
  if (Style.Contains(fsUnderline)) {
    // The table is indexed by the ordinal of the type. An underline colour is written only along
    // with an underline, as it has no meaning alone.
    s += TRVAnsiString("\\") + UnderlineKeywords[UnderlineType];
    if (UnderlineColor != clNone) RTFAppendColorKeyword(s, "\\ulc", RTFTables, UnderlineColor);
  }
  if (Style.Contains(fsStrikeOut)) s += "\\strike";
  if (SubSuperScriptType == rvsssSubscript) s += "\\sub";
  else if (SubSuperScriptType == rvsssSuperScript) s += "\\super";
  // The keyword gives the direction and its number must be positive, hence the negation: size 24
  // with a VShift of -25 has a shift of -6 and comes out as \dn6.
  if (VShift > 0) s += "\\up" + std::to_string(ShiftInHalfPoints(SizeDouble, VShift));
  else if (VShift < 0) s += "\\dn" + std::to_string(-ShiftInHalfPoints(SizeDouble, VShift));
  if (CharScale != 100) s += "\\charscalex" + std::to_string(CharScale);
  if (CharSpacing != 0) s += "\\expndtw" + std::to_string(RVTwipsOf(sheet, CharSpacing));
  if (StyleEx.Contains(rvfsAllCaps)) s += "\\caps";
  if (BiDiMode == rvbdLeftToRight) s += "\\ltrch";
  else if (BiDiMode == rvbdRightToLeft) s += "\\rtlch";
  if (Charset != DEFAULT_CHARSET) {
    const LANGID lang = CharsetToLanguageId(Charset);
    if (lang != 0) s += "\\lang" + std::to_string(lang);
  }
  if (Options.Contains(rvteoHidden)) s += "\\v";
  // RTF has one keyword for protected text, so it is used only when both changing and deleting are
  // forbidden; one of them alone is not written.
  if (Protection.Contains(rvprModifyProtect) && Protection.Contains(rvprDeleteProtect)) s += "\\protect";
  // \fs counts in half points, as SizeDouble does, so 21 needs no conversion. Only an inherited
  // style of 10 points goes without it.
  if (!(InheritedStyle && SizeDouble == 20)) s += "\\fs" + std::to_string(SizeDouble);
  if (BackColor != clNone) RTFAppendColorKeyword(s, "\\chcbpat", RTFTables, BackColor);
  if (Color != clWindowText) RTFAppendColorKeyword(s, "\\cf", RTFTables, Color);
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

// Here Properties alone decides what is written, not the value: a selected property appears even
// at its default, so that it can override a style it builds on. Elements for properties outside
// the selection are missing, which leaves them inherited.
TRVAnsiString TCustomRVFontInfo::GetOOXMLStr(TRVStyle* RVStyle, const TRVFontInfoProperties& Properties) {
  static const char* const UnderlineValues[] = {
      "single", "thick", "double", "dotted", "dottedHeavy", "dash", "dashedHeavy", "dashLong",
      "dashLongHeavy", "dotDash", "dashDotHeavy", "dotDotDash", "dashDotDotHeavy"};
  const TRVStyle* sheet = RVStyle ? RVStyle : GetRVStyle();
  auto has = [&](TRVFontInfoProperty p) { return Properties.Contains(p); };
  TRVAnsiString r;
  if (has(rvfiFontName)) OOXMLRFontsElement(FontName, r);
  if (has(rvfiBold)) OOXMLBoolElement("b", Style.Contains(fsBold), r);
  if (has(rvfiItalic)) OOXMLBoolElement("i", Style.Contains(fsItalic), r);
  if (has(rvfiStrikeout)) OOXMLBoolElement("strike", Style.Contains(fsStrikeOut), r);
  const TRVAnsiString underlineColor = " w:color=\"" + GetOOXMLColorStr(UnderlineColor, true) + "\"";
  // Type and colour share one element in OOXML. If both are selected the colour joins as an
  // attribute; if only the colour is, the element carries no type and leaves that open. A selected
  // but absent underline is stated as "none".
  if (has(rvfiUnderline)) {
    if (Style.Contains(fsUnderline))
      r += TRVAnsiString("<w:u w:val=\"") + UnderlineValues[UnderlineType] + "\"" +
           (has(rvfiUnderlineColor) ? underlineColor : TRVAnsiString()) + "/>";
    else
      r += "<w:u w:val=\"none\"/>";
  } else if (has(rvfiUnderlineColor)) {
    r += "<w:u" + underlineColor + "/>";
  }
  if (has(rvfiAllCaps)) OOXMLBoolElement("caps", StyleEx.Contains(rvfsAllCaps), r);
  if (has(rvfiSubSuperScriptType))
    OOXMLValElement("vertAlign",
                    SubSuperScriptType == rvsssSubscript     ? "subscript"
                    : SubSuperScriptType == rvsssSuperScript ? "superscript"
                                                             : "baseline",
                    r);
  // The unit is the half point, as in SizeDouble, but the sign must go. Widening to long long
  // keeps the smallest integer from overflowing.
  if (has(rvfiSize)) OOXMLValElement("sz", std::to_string(std::llabs(SizeDouble)), r);
  if (has(rvfiCharScale)) OOXMLIntValElement("w", CharScale, r);
  if (has(rvfiCharSpacing)) OOXMLIntValElement("spacing", RVTwipsOf(sheet, CharSpacing), r);
  // Unlike RTF, one signed number expresses both directions: 6 raises and -6 lowers the text by
  // three points.
  if (has(rvfiVShift)) OOXMLValElement("position", std::to_string(ShiftInHalfPoints(SizeDouble, VShift)), r);
  if (has(rvfiColor)) OOXMLColorValElement("color", Color, r);
  if (has(rvfiBackColor))
    r += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + GetOOXMLColorStr(BackColor, true) + "\"/>";
  if (has(rvfiBiDiMode)) OOXMLBoolElement("rtl", BiDiMode == rvbdRightToLeft, r);
  return r;
}
