/*
 * Copies, compares, scores, resets and converts paragraph styles, streams them as components and
 * INI keys, and writes them out as CSS, RTF and OOXML text. Much of the work is driven by a set of
 * property identifiers: plain fields, options and tabs are handled here through
 * PlainParaProperties, while the border and background objects receive the same set and deal with
 * their own part of it. The derived style extends the base methods with references to other styles
 * and a record of modified properties. Lengths stay in the units of the sheet until text is
 * written, when they become twips or CSS sizes. The collection answers an index out of range with
 * a red-bordered item made on first use.
 */
#include "engine/styles/ParaInfo.h"

#include <algorithm>
#include <cstdlib>

#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/ComponentStream.h"

namespace {

// Plain properties of the style itself, i.e. neither border, background, references nor custom.
constexpr TRVParaInfoProperties PlainParaProperties = {
    rvpiFirstIndent, rvpiLeftIndent, rvpiRightIndent, rvpiSpaceBefore, rvpiSpaceAfter,
    rvpiAlignment, rvpiLastLineAlignment, rvpiLineSpacing, rvpiLineSpacingType, rvpiNoWrap,
    rvpiReadOnly, rvpiStyleProtect, rvpiDoNotWantReturns, rvpiKeepLinesTogether, rvpiKeepWithNext,
    rvpiWidowOrphanControl, rvpiTabs, rvpiBiDiMode, rvpiOutlineLevel};

// Maps an option property to its flag by distance from rvpiNoWrap: rvpiNoWrap gives 0, the next
// property gives 1. The seven option properties must therefore be consecutive and in the same
// order as TRVParaOption; p must be one of them, as nothing is checked here.
TRVParaOption OptionOf(TRVParaInfoProperty p) {
  return static_cast<TRVParaOption>(p - rvpiNoWrap);
}

// Compares one plain property of two styles. It is the common test behind IsEqual, IsSimpleEqual
// and CalculateModifiedProperties, so a new plain property needs a case here as well as a place in
// PlainParaProperties.
bool SamePlain(TRVParaInfoProperty p, const TCustomRVParaInfo& a, const TCustomRVParaInfo& b) {
  switch (p) {
    case rvpiFirstIndent: return a.FirstIndent == b.FirstIndent;
    case rvpiLeftIndent: return a.LeftIndent == b.LeftIndent;
    case rvpiRightIndent: return a.RightIndent == b.RightIndent;
    case rvpiSpaceBefore: return a.GetSpaceBefore() == b.GetSpaceBefore();
    case rvpiSpaceAfter: return a.GetSpaceAfter() == b.GetSpaceAfter();
    case rvpiAlignment: return a.Alignment == b.Alignment;
    case rvpiLastLineAlignment: return a.LastLineAlignment == b.LastLineAlignment;
    case rvpiLineSpacing: return a.LineSpacing == b.LineSpacing;
    case rvpiLineSpacingType: return a.LineSpacingType == b.LineSpacingType;
    case rvpiTabs: return a.Tabs()->IsEqual(b.Tabs());
    case rvpiBiDiMode: return a.BiDiMode == b.BiDiMode;
    case rvpiOutlineLevel: return a.OutlineLevel == b.OutlineLevel;
    default:
      // The options share one range test instead of a case each. A property outside both the cases
      // and this range counts as equal, so a forgotten case would go unnoticed.
      if (p >= rvpiNoWrap && p <= rvpiWidowOrphanControl)
        return a.Options.Contains(OptionOf(p)) == b.Options.Contains(OptionOf(p));
      return true;
  }
}

}  // namespace

// Gives the names in the iteration order of the set. TParaInfo::DefineProperties writes them to
// the stream and turns them back into identifiers with RVParaInfoPropertyFromName, so the names
// are part of the stored form.
std::vector<UnicodeString> RVParaInfoPropertiesToNames(const TRVParaInfoProperties& Props) {
  std::vector<UnicodeString> r;
  Props.ForEach([&](TRVParaInfoProperty p) { r.push_back(AsciiToUnicode(RVParaInfoPropertyNames[p])); });
  return r;
}

// ---- TCustomRVParaInfo ---------------------------------------------------------------------------

TCustomRVParaInfo::TCustomRVParaInfo(TCollection* ACollection)
    : TCustomFontOrParaRVInfo(ACollection),
      FBorder(std::make_unique<TRVBorder>(this)),
      FBackground(std::make_unique<TRVBackgroundRect>(this)),
      FTabs(std::make_unique<TRVTabInfos>(this)) {
  InitStyleName();
}

TCustomRVParaInfo::~TCustomRVParaInfo() = default;

// The description of the published properties is built once, on the first call, and shared
// afterwards. The defaults given here agree with ResetMainProperties and with the INI defaults
// (100 percent line spacing, zero or the first enumerator elsewhere); change them together. The
// lists of value names follow the order of the enumerators.
const TClassInfo& TCustomRVParaInfo::StaticClassInfo() {
  using T = TCustomRVParaInfo;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCustomRVParaInfo", &inherited::StaticClassInfo())
          .Integer(u"FirstIndent", [](T& s) { return s.FirstIndent; }, [](T& s, int v) { s.FirstIndent = v; }, 0)
          .Integer(u"LeftIndent", [](T& s) { return s.LeftIndent; }, [](T& s, int v) { s.LeftIndent = v; }, 0)
          .Integer(u"RightIndent", [](T& s) { return s.RightIndent; }, [](T& s, int v) { s.RightIndent = v; }, 0)
          .Integer(u"SpaceBefore", [](T& s) { return s.GetSpaceBefore(); }, [](T& s, int v) { s.SetSpaceBefore(v); }, 0)
          .Integer(u"SpaceAfter", [](T& s) { return s.GetSpaceAfter(); }, [](T& s, int v) { s.SetSpaceAfter(v); }, 0)
          .Enum(u"Alignment", [](T& s) { return s.Alignment; }, [](T& s, TRVAlignment v) { s.Alignment = v; },
                RVValueNames({u"rvaLeft", u"rvaRight", u"rvaCenter", u"rvaJustify", u"rvaDistribute"}), rvaLeft)
          .Enum(u"LastLineAlignment", [](T& s) { return s.LastLineAlignment; },
                [](T& s, TRVLastLineAlignment v) { s.LastLineAlignment = v; },
                RVValueNames({u"rvllaDefault", u"rvllaLeft", u"rvllaRight", u"rvllaCenter", u"rvllaJustify"}), rvllaDefault)
          .Object(u"Border", [](T& s) -> TPersistent* { return s.Border(); })
          .Object(u"Background", [](T& s) -> TPersistent* { return s.Background(); })
          .Integer(u"LineSpacing", [](T& s) { return s.LineSpacing; }, [](T& s, int v) { s.LineSpacing = v; }, 100)
          .Enum(u"LineSpacingType", [](T& s) { return s.LineSpacingType; },
                [](T& s, TRVLineSpacingType v) { s.LineSpacingType = v; },
                RVValueNames({u"rvlsPercent", u"rvlsSpaceBetween", u"rvlsLineHeightAtLeast", u"rvlsLineHeightExact"}), rvlsPercent)
          .Set(u"Options", [](T& s) { return s.Options; }, [](T& s, TRVParaOptions v) { s.Options = v; },
               RVValueNames({u"rvpaoNoWrap", u"rvpaoReadOnly", u"rvpaoStyleProtect", u"rvpaoDoNotWantReturns",
                      u"rvpaoKeepLinesTogether", u"rvpaoKeepWithNext", u"rvpaoWidowOrphanControl"}),
               TRVParaOptions{})
          .Enum(u"BiDiMode", [](T& s) { return s.BiDiMode; }, [](T& s, TRVBiDiMode v) { s.BiDiMode = v; },
                RVBiDiModeNames(), rvbdUnspecified)
          .Integer(u"OutlineLevel", [](T& s) { return s.OutlineLevel; }, [](T& s, int v) { s.OutlineLevel = v; }, 0)
          .Object(u"Tabs", [](T& s) -> TPersistent* { return s.Tabs(); })
          .Build();
  return info;
}

// Copies the paragraph fields only when Source is a paragraph style, but passes any Source on to
// the base class, which copies what it knows. Border, background and tabs are copied into the
// existing objects, so their pointers and owners stay the same.
void TCustomRVParaInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustomRVParaInfo*>(Source)) {
    FirstIndent = s->FirstIndent;
    LeftIndent = s->LeftIndent;
    RightIndent = s->RightIndent;
    Alignment = s->Alignment;
    LastLineAlignment = s->LastLineAlignment;
    SetSpaceBefore(s->GetSpaceBefore());
    SetSpaceAfter(s->GetSpaceAfter());
    LineSpacing = s->LineSpacing;
    LineSpacingType = s->LineSpacingType;
    FBackground->Assign(s->Background());
    FBorder->Assign(s->Border());
    FTabs->Assign(s->Tabs());
    Options = s->Options;
    BiDiMode = s->BiDiMode;
    OutlineLevel = s->OutlineLevel;
  }
  TCustomFontOrParaRVInfo::Assign(Source);
}

// Copies only the properties in Props and leaves the rest of this style as it was. A null Source
// changes nothing. Style name, references and the other fields of the base classes are not
// touched.
void TCustomRVParaInfo::AssignSelectedProperties(TCustomRVParaInfo* Source, const TRVParaInfoProperties& Props) {
  if (!Source) return;
  (Props * PlainParaProperties).ForEach([&](TRVParaInfoProperty p) {
    switch (p) {
      case rvpiFirstIndent: FirstIndent = Source->FirstIndent; break;
      case rvpiLeftIndent: LeftIndent = Source->LeftIndent; break;
      case rvpiRightIndent: RightIndent = Source->RightIndent; break;
      case rvpiSpaceBefore: SetSpaceBefore(Source->GetSpaceBefore()); break;
      case rvpiSpaceAfter: SetSpaceAfter(Source->GetSpaceAfter()); break;
      case rvpiAlignment: Alignment = Source->Alignment; break;
      case rvpiLastLineAlignment: LastLineAlignment = Source->LastLineAlignment; break;
      // Either identifier copies both values, because the number means nothing without its type:
      // 150 is one and a half lines as a percentage but a length under the other types.
      case rvpiLineSpacing:
      case rvpiLineSpacingType:
        LineSpacing = Source->LineSpacing;
        LineSpacingType = Source->LineSpacingType;
        break;
      case rvpiTabs: FTabs->Assign(Source->Tabs()); break;
      case rvpiBiDiMode: BiDiMode = Source->BiDiMode; break;
      case rvpiOutlineLevel: OutlineLevel = Source->OutlineLevel; break;
      default:
        // The option is switched off as well as on, so that a flag cleared in Source is also
        // cleared here.
        if (Source->Options.Contains(OptionOf(p))) Options.Include(OptionOf(p)); else Options.Exclude(OptionOf(p));
        break;
    }
  });
  // These receive the unfiltered Props and pick out their own identifiers, which
  // PlainParaProperties leaves out.
  FBackground->AssignValidProperties(Source->Background(), Props);
  FBorder->AssignValidProperties(Source->Border(), Props);
}

// Restores the paragraph's own values without touching the border and background, so the two
// halves can be reset separately. Reset runs both after the base class.
void TCustomRVParaInfo::ResetMainProperties() {
  FirstIndent = LeftIndent = RightIndent = 0;
  FSpaceBefore = FSpaceAfter = 0;
  Alignment = rvaLeft;
  LastLineAlignment = rvllaDefault;
  LineSpacing = 100;
  LineSpacingType = rvlsPercent;
  FTabs->Clear();
  Options.Clear();
  BiDiMode = rvbdUnspecified;
  OutlineLevel = 0;
}

void TCustomRVParaInfo::ResetBorderAndBackProperties() {
  FBackground->Reset();
  FBorder->Reset();
}

void TCustomRVParaInfo::Reset() {
  TCustomFontOrParaRVInfo::Reset();
  ResetMainProperties();
  ResetBorderAndBackProperties();
}

// The sheet is the only source for the units the values are in now, so it must still hold the old
// units while its styles are converted.
void TCustomRVParaInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  const TRVStyle* sheet = GetRVStyle();
  LeftIndent = RVConvertStyleLength(sheet, LeftIndent, NewUnits);
  FirstIndent = RVConvertStyleLength(sheet, FirstIndent, NewUnits);
  RightIndent = RVConvertStyleLength(sheet, RightIndent, NewUnits);
  SetSpaceBefore(RVConvertStyleLength(sheet, FSpaceBefore, NewUnits));
  SetSpaceAfter(RVConvertStyleLength(sheet, FSpaceAfter, NewUnits));
  // A percentage has no unit: 150 percent stays 150, while a line height or a gap is converted
  // like any other length.
  if (LineSpacingType != rvlsPercent) LineSpacing = RVConvertStyleLength(sheet, LineSpacing, NewUnits);
  FTabs->ConvertToDifferentUnits(sheet, NewUnits);
  FBorder->ConvertToDifferentUnits(sheet, NewUnits);
  FBackground->ConvertToDifferentUnits(sheet, NewUnits);
}

// For percentages anything but 100 counts, below it as well as above. For the other types any
// positive value counts, so an exact height of 0 is treated as single spacing.
bool TCustomRVParaInfo::HasNonSingleLineSpacing() const {
  return LineSpacingType == rvlsPercent ? LineSpacing != 100 : LineSpacing > 0;
}

// Compares everything except the properties in IgnoreList; a null Value is never equal. The style
// name takes part only while CompareStyleNames is set.
bool TCustomRVParaInfo::IsEqual(TCustomRVParaInfo* Value, const TRVParaInfoProperties& IgnoreList) {
  if (!Value) return false;
  bool equal = true;
  (PlainParaProperties - IgnoreList).ForEach([&](TRVParaInfoProperty p) {
    // ForEach runs through the whole set, so the flag is tested first to spare the remaining
    // comparisons, such as that of the tabs, once a difference is found.
    if (equal && !SamePlain(p, *this, *Value)) equal = false;
  });
  return equal && FBackground->IsEqual_Para(Value->Background(), IgnoreList) &&
         FBorder->IsEqual_Para(Value->Border(), IgnoreList) &&
         (!CompareStyleNames || StyleName == Value->StyleName);
}

// The two flags have no effect at this level, which holds no references to other styles.
// TParaInfo::IsSimpleEqual applies IgnoreReferences to its own fields.
bool TCustomRVParaInfo::IsSimpleEqual(TCustomRVInfo* AValue, bool, bool) {
  auto* Value = dynamic_cast<TCustomRVParaInfo*>(AValue);
  if (!Value) return false;
  bool equal = true;
  PlainParaProperties.ForEach([&](TRVParaInfoProperty p) {
    if (equal && !SamePlain(p, *this, *Value)) equal = false;
  });
  return equal && FBackground->IsEqual(Value->Background()) && FBorder->IsEqual(Value->Border()) &&
         (!CompareStyleNames || StyleName == Value->StyleName);
}

// Adds up weights for what two styles have in common, so a higher result means a closer match.
// Another kind of style, or null, scores 0. The sum can also be lowered, so it is useful for
// ranking candidates and not as a percentage.
int TCustomRVParaInfo::SimilarityValue(TCustomRVInfo* AValue) {
  auto* V = dynamic_cast<TCustomRVParaInfo*>(AValue);
  if (!V) return 0;
  // Weights for lengths are divided by the units in one pixel, so that a difference of the same
  // visible size costs about the same in any unit. With 15 units to a pixel, W is 1000 / 15 = 66.
  const int wht = RVUnitsPerPixel(GetRVStyle());
  const int W = 1000 / wht;
  int r = IntSimilarity(FirstIndent, V->FirstIndent, W) + IntSimilarity(LeftIndent, V->LeftIndent, W) +
          IntSimilarity(RightIndent, V->RightIndent, W) + IntSimilarity(FSpaceBefore, V->FSpaceBefore, W) +
          IntSimilarity(FSpaceAfter, V->FSpaceAfter, W);
  r += FBackground->SimilarityValue(V->Background(), wht) + FTabs->SimilarityValue(V->Tabs(), wht) +
       FBorder->SimilarityValue(V->Border(), wht);
  // The last line's alignment matters only when the main alignment agrees: both equal add 66666,
  // the main one alone 50000, and a different main alignment adds nothing.
  if (Alignment == V->Alignment) r += LastLineAlignment == V->LastLineAlignment ? 66666 : 50000;
  if (BiDiMode == V->BiDiMode) r += 10000;
  if (OutlineLevel == V->OutlineLevel) r += 50000;
  auto opt = [&](TRVParaOption o, int w) { return Options.Contains(o) == V->Options.Contains(o) ? w : 0; };
  // An option scores when both styles agree on it, whether it is on or off in them. The read-only
  // state weighs most, at 100000, against 500 for the page-breaking options.
  r += opt(rvpaoNoWrap, 1000) + opt(rvpaoReadOnly, 100000) + opt(rvpaoStyleProtect, 1000) +
       opt(rvpaoDoNotWantReturns, 10000) + opt(rvpaoKeepLinesTogether, 500) + opt(rvpaoKeepWithNext, 500) +
       opt(rvpaoWidowOrphanControl, 500);
  // Values are compared only under the same type, as a percentage and a length have no common
  // scale. With different types, 20000 is taken off if just one of the styles departs from single
  // spacing.
  if (LineSpacingType == V->LineSpacingType)
    r += IntSimilarity(LineSpacing, V->LineSpacing, LineSpacingType == rvlsPercent ? 5000 : 5000 / wht);
  else if (HasNonSingleLineSpacing() != V->HasNonSingleLineSpacing())
    r -= 20000;
  return r;
}

// Returns the members of PossibleProps in which this style differs from Source. A null Source
// gives an empty set, not the full one.
TRVParaInfoProperties TCustomRVParaInfo::CalculateModifiedProperties(TCustomRVParaInfo* Source,
                                                                     const TRVParaInfoProperties& PossibleProps) {
  TRVParaInfoProperties r;
  if (!Source) return r;
  (PossibleProps * PlainParaProperties).ForEach([&](TRVParaInfoProperty p) {
    // Spacing value and type are left to the joint test below, since they must be reported
    // together.
    if (p == rvpiLineSpacing || p == rvpiLineSpacingType) return;
    if (!SamePlain(p, *this, *Source)) r.Include(p);
  });
  // A change in either value reports both, even if PossibleProps names only one of them. Going
  // from 100 percent to 120 percent thus includes the type too, matching AssignSelectedProperties,
  // which copies the pair.
  if ((PossibleProps.Contains(rvpiLineSpacing) || PossibleProps.Contains(rvpiLineSpacingType)) &&
      (LineSpacing != Source->LineSpacing || LineSpacingType != Source->LineSpacingType)) {
    r.Include(rvpiLineSpacing);
    r.Include(rvpiLineSpacingType);
  }
  // Border and background: each property that differs, one by one.
  (PossibleProps * (BackgroundParaProperties + BorderParaProperties)).ForEach([&](TRVParaInfoProperty p) {
    // The comparison takes a list of what to ignore, so one property is singled out by ignoring
    // all other border and background properties. The object that does not own p then has nothing
    // left to compare and reports equality.
    const TRVParaInfoProperties ignoreAllBut = (BackgroundParaProperties + BorderParaProperties) - p;
    const bool same = FBackground->IsEqual_Para(Source->Background(), ignoreAllBut) &&
                      FBorder->IsEqual_Para(Source->Border(), ignoreAllBut);
    if (!same) r.Include(p);
  });
  return r;
}

// Measures the style against a freshly constructed one that belongs to no collection.
TRVParaInfoProperties TCustomRVParaInfo::CalculateModifiedProperties2(const TRVParaInfoProperties& PossibleProps) {
  // The qualified call below keeps to the base comparison even when this object is a TParaInfo,
  // because the defaults object is only a TCustomRVParaInfo.
  TCustomRVParaInfo defaults(nullptr);
  return TCustomRVParaInfo::CalculateModifiedProperties(&defaults, PossibleProps);
}

// ---- INI form ------------------------------------------------------------------------------------

void TCustomRVParaInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                                  const TRVParaInfoProperties& P) {
  // The base class writes its part first under the same key pattern. P limits the paragraph
  // properties below, but the base class is not given it.
  TCustomFontOrParaRVInfo::SaveToINI(ini, Section, fs);
  TRVIniKeys key(fs);
  const TRVIniPropWriter write(ini, Section, fs, P);
  // Options are stored as separate yes/no keys with false as default, not as one number, so the
  // stored form does not depend on the bit positions in the set.
  auto option = [&](TRVParaInfoProperty p, const char16_t* name) {
    write.Bool(p, name, false, Options.Contains(OptionOf(p)));
  };
  write.Int(rvpiSpaceBefore, u"SpaceBefore", 0, FSpaceBefore);
  write.Int(rvpiSpaceAfter, u"SpaceAfter", 0, FSpaceAfter);
  write.Int(rvpiLeftIndent, u"LeftIndent", 0, LeftIndent);
  write.Int(rvpiRightIndent, u"RightIndent", 0, RightIndent);
  write.Int(rvpiFirstIndent, u"FirstIndent", 0, FirstIndent);
  // Value and type are written together if either is wanted, because LoadFromINI would otherwise
  // read the value under the default type, percent.
  if (P.Contains(rvpiLineSpacing) || P.Contains(rvpiLineSpacingType)) {
    IniWriteInteger(ini, Section, key(u"LineSpacing"), 100, LineSpacing);
    IniWriteInteger(ini, Section, key(u"LSType"), 0, LineSpacingType);
  }
  write.Int(rvpiAlignment, u"Alignment", 0, Alignment);
  write.Int(rvpiLastLineAlignment, u"LastLineAlignment", 0, LastLineAlignment);
  write.Int(rvpiBiDiMode, u"BiDiMode", 0, BiDiMode);
  write.Int(rvpiOutlineLevel, u"OutlineLevel", 0, OutlineLevel);
  option(rvpiNoWrap, u"NoWrap");
  option(rvpiReadOnly, u"ReadOnly");
  option(rvpiStyleProtect, u"StyleProtect");
  option(rvpiDoNotWantReturns, u"DoNotWantReturns");
  option(rvpiKeepLinesTogether, u"KeepLinesTogether");
  option(rvpiKeepWithNext, u"KeepWithNext");
  option(rvpiWidowOrphanControl, u"WidowOrphanControl");
  // The name passed to key has a %s of its own, which leaves a pattern for the border to fill in.
  // With fs as "Para%s" the border receives "ParaBorder%s". LoadFromINI must build the same
  // patterns.
  FBorder->SaveToINI(ini, Section, key(u"Border%s"), P);
  FBackground->SaveToINI(ini, Section, key(u"Background%s"), P);
  if (P.Contains(rvpiTabs)) FTabs->SaveToINI(ini, Section, key(u"Tab%s"));
}

// Takes no property set: each paragraph property is assigned, and a missing key gives its default,
// so nothing of the former state shows through. Key names and defaults must match those in
// SaveToINI.
void TCustomRVParaInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TCustomFontOrParaRVInfo::LoadFromINI(ini, Section, fs, u"Paragraph Style");
  TRVIniKeys key(fs);
  auto readInt = [&](const char16_t* name, int def) { return ini->ReadInteger(Section, key(name), def); };
  SetSpaceBefore(readInt(u"SpaceBefore", 0));
  SetSpaceAfter(readInt(u"SpaceAfter", 0));
  LeftIndent = readInt(u"LeftIndent", 0);
  RightIndent = readInt(u"RightIndent", 0);
  FirstIndent = readInt(u"FirstIndent", 0);
  LineSpacing = readInt(u"LineSpacing", 100);
  // The enumerations are read as numbers and checked against their count before use, here 4. A
  // stored 7 falls back to rvlsPercent. This also protects the writers, which index tables of
  // words with these values.
  LineSpacingType = RVOrdinalOr(readInt(u"LSType", 0), 4, rvlsPercent);
  Alignment = RVOrdinalOr(readInt(u"Alignment", 0), 5, rvaLeft);
  LastLineAlignment = RVOrdinalOr(readInt(u"LastLineAlignment", 0), 5, rvllaDefault);
  BiDiMode = RVOrdinalOr(readInt(u"BiDiMode", 0), 3, rvbdUnspecified);
  OutlineLevel = readInt(u"OutlineLevel", 0);
  Options.Clear();
  // The position in this list is the flag's value in TRVParaOption, so the order must follow the
  // enumeration. A new option needs its key here, a larger loop bound and a matching call in
  // SaveToINI.
  const char16_t* optionKeys[] = {u"NoWrap", u"ReadOnly", u"StyleProtect", u"DoNotWantReturns",
                                  u"KeepLinesTogether", u"KeepWithNext", u"WidowOrphanControl"};
  for (int i = 0; i < 7; ++i)
    if (IniReadBool(ini, Section, key(optionKeys[i]), false)) Options.Include(static_cast<TRVParaOption>(i));
  FBorder->LoadFromINI(ini, Section, key(u"Border%s"));
  FBackground->LoadFromINI(ini, Section, key(u"Background%s"));
  FTabs->LoadFromINI(ini, Section, key(u"Tab%s"));
}

// ---- TParaInfo -----------------------------------------------------------------------------------

const TClassInfo& TParaInfo::StaticClassInfo() {
  using T = TParaInfo;
  // Both references use -1 for "none", the same value that Reset and LoadFromINI use; 0 would
  // point at the first style.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TParaInfo", &inherited::StaticClassInfo())
          .Integer(u"NextParaNo", [](T& s) { return s.NextParaNo; }, [](T& s, int v) { s.NextParaNo = v; }, -1)
          .Integer(u"DefStyleNo", [](T& s) { return s.DefStyleNo; }, [](T& s, int v) { s.DefStyleNo = v; }, -1)
          .Build();
  return info;
}

// Streams ModifiedProperties as a set of names, so stored documents do not depend on the numeric
// values of the identifiers.
void TParaInfo::DefineProperties(TFiler& Filer) {
  TCustomRVParaInfo::DefineProperties(Filer);
  TRVStyle* sheet = GetRVStyle();
  Filer.DefineProperty(
      u"ModifiedProps",
      [this](TReader& r) {
        if (r.NextValue() != vaSet) {
          // Skipping the value before the error is raised leaves the reader just behind it, at a
          // point where reading can go on.
          r.SkipValue();
          throw EViroZereError(Format(u"Invalid value of property %s", {UnicodeString(u"ModifiedProps")}));
        }
        // The stored set replaces the current one instead of adding to it. Names that are not
        // recognized are passed over, so an unknown property does not spoil the rest of the set.
        ModifiedProperties.Clear();
        for (const std::string& name : r.ReadSet()) {
          const int p = RVParaInfoPropertyFromName(name);
          if (p >= 0) ModifiedProperties.Include(static_cast<TRVParaInfoProperty>(p));
        }
      },
      [this](TWriter& w) { w.WriteSet(RVParaInfoPropertiesToNames(ModifiedProperties)); },
      !ModifiedProperties.Empty() && (!sheet || !sheet->IgnoreStyleTemplates));
}

// The derived fields are copied only from another TParaInfo. From a plain paragraph style the
// common part is taken over and the references stay as they were.
void TParaInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TParaInfo*>(Source)) {
    NextParaNo = s->NextParaNo;
    DefStyleNo = s->DefStyleNo;
    ModifiedProperties = s->ModifiedProperties;
  }
  TCustomRVParaInfo::Assign(Source);
}

void TParaInfo::Reset() {
  TCustomRVParaInfo::Reset();
  NextParaNo = -1;
  DefStyleNo = -1;
}

// Each reference can be left out through IgnoreList, but the style template has no such switch, so
// styles with different templates are never equal here. If Value is not a TParaInfo, the base
// result decides.
bool TParaInfo::IsEqual(TCustomRVParaInfo* Value, const TRVParaInfoProperties& IgnoreList) {
  if (!TCustomRVParaInfo::IsEqual(Value, IgnoreList)) return false;
  if (auto* v = dynamic_cast<TParaInfo*>(Value)) {
    if (!IgnoreList.Contains(rvpiNextParaNo) && NextParaNo != v->NextParaNo) return false;
    if (!IgnoreList.Contains(rvpiDefStyleNo) && DefStyleNo != v->DefStyleNo) return false;
    if (StyleTemplateId != v->StyleTemplateId) return false;
  }
  return true;
}

// Unlike IsEqual, this also compares the record of modified properties. IgnoreReferences leaves
// out the two style numbers, which are indexes and may differ between collections.
bool TParaInfo::IsSimpleEqual(TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) {
  if (!TCustomRVParaInfo::IsSimpleEqual(Value, IgnoreReferences, IgnoreID)) return false;
  if (auto* v = dynamic_cast<TParaInfo*>(Value)) {
    if (ModifiedProperties != v->ModifiedProperties || StyleTemplateId != v->StyleTemplateId) return false;
    if (!IgnoreReferences && (NextParaNo != v->NextParaNo || DefStyleNo != v->DefStyleNo)) return false;
  }
  return true;
}

// Compares styles of two collections whose numbering differs. References are left out of the first
// test; then Value's NextParaNo is translated through Mapping. If it is 2 and Mapping holds 5 at
// position 2, the styles match only when NextParaNo here is 5. A negative reference in Value needs
// no match.
bool TParaInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVStyleMapping& Mapping) {
  const bool r = IsSimpleEqual(Value, true);
  auto* v = dynamic_cast<TParaInfo*>(Value);
  if (!r || !v) return r;
  if (v->NextParaNo < 0) return true;
  if (v->NextParaNo < Mapping.Count())
    return Mapping.Get(v->NextParaNo) == NextParaNo;
  // The number lies beyond the mapping and cannot be translated, so it is cleared in Value itself.
  // The comparison can therefore change its argument.
  v->NextParaNo = -1;
  return true;
}

void TParaInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs,
                          const TRVParaInfoProperties& Properties) {
  TCustomRVParaInfo::SaveToINI(ini, Section, fs, Properties);
  const TRVIniPropWriter write(ini, Section, fs, Properties);
  write.Int(rvpiNextParaNo, u"NextParaNo", -1, NextParaNo);
  write.Int(rvpiDefStyleNo, u"DefStyleNo", -1, DefStyleNo);
}

void TParaInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TCustomRVParaInfo::LoadFromINI(ini, Section, fs);
  TRVIniKeys key(fs);
  NextParaNo = ini->ReadInteger(Section, key(u"NextParaNo"), -1);
  DefStyleNo = ini->ReadInteger(Section, key(u"DefStyleNo"), -1);
}

// ---- TErrParaInfo, TParaInfos --------------------------------------------------------------------

TAVRELO_CLASS_INFO(TErrParaInfo, inherited)

std::unique_ptr<TErrParaInfo> TErrParaInfo::CreateErr(TRVStyle* RVStyle) {
  auto r = std::make_unique<TErrParaInfo>();
  r->FRVStyle = RVStyle;
  return r;
}

// Items handles bad indexes itself instead of failing: below 0 or from Count() up, callers get the
// shared invalid item. They therefore never see null, but must not take the result as proof that
// the index exists.
TParaInfos::TParaInfos(TCollectionItemClass ItemClass, TPersistent* AOwner) : TCustomRVInfos(ItemClass, AOwner) {}
TParaInfos::~TParaInfos() = default;

TAVRELO_CLASS_INFO(TParaInfos, inherited)

TParaInfo* TParaInfos::Items(int Index) {
  if (Index < 0 || Index >= Count()) return GetInvalidItem();
  return static_cast<TParaInfo*>(GetItem(Index));
}

// Makes the item on first use and keeps it as its owner; it is not added to the collection, so
// Count() and the indexes do not change. Later calls return the same object, so changes made to it
// remain.
TParaInfo* TParaInfos::GetInvalidItem() {
  if (!FInvalidItem) {
    TRVStyle* sheet = dynamic_cast<TRVStyle*>(GetOwner());
    FInvalidItem = TErrParaInfo::CreateErr(sheet);
    // The first style is copied only at creation, so later changes to it do not reach this item.
    // The copy must come before the settings below, which would otherwise be overwritten.
    if (Count() > 0) FInvalidItem->Assign(GetItem(0));
    // The sizes are given in pixels and converted to the units of the sheet. If the owner is not a
    // TRVStyle, the pixel numbers are used as they are.
    auto units = [&](TRVStyleLength px) { return sheet ? sheet->PixelsToUnits(px) : px; };
    FInvalidItem->SetSpaceBefore(units(3));
    FInvalidItem->SetSpaceAfter(units(3));
    FInvalidItem->LeftIndent = units(3);
    FInvalidItem->RightIndent = units(3);
    TRVBorder* b = FInvalidItem->Border();
    b->Color = clRed;
    b->Style = rvbSingle;
    b->Width = units(2);
    b->BorderOffsets()->SetAll(units(1));
  }
  return FInvalidItem.get();
}

void TParaInfos::SetInvalidItem(TParaInfo* Value) {
  // Assigning the item to itself is skipped. Otherwise the contents are copied, so the caller
  // keeps ownership of Value.
  if (Value != FInvalidItem.get()) GetInvalidItem()->Assign(Value);
}

int TParaInfos::FindSuchStyle(int BaseStyle, TParaInfo* Style, const TRVParaInfoProperties& Mask) {
  return RVFindSuchStyle(*this, BaseStyle, Style, Mask, AllParaStyleProperties);
}

int TParaInfos::FindSuchStyleEx(int BaseStyle, TParaInfo* Style, const TRVParaInfoProperties& Mask) {
  return RVFindSuchStyleEx(*this, BaseStyle, Style, Mask, AllParaStyleProperties);
}

// ---- CSS, RTF and OOXML fragments ----------------------------------------------------------------

namespace {

TRVAnsiString IntStr(std::int64_t Value) { return std::to_string(Value); }

// Lengths may come from damaged files: sums and products are taken wide and kept in range.
TRVStyleLength ClampLength(std::int64_t Value) {
  // Takes a 64-bit value so that the caller's arithmetic cannot overflow first; a result past the
  // 32-bit range becomes the nearest limit.
  return static_cast<TRVStyleLength>(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX));
}

// Percent spacing as the 240ths of a line that both RTF and OOXML use.
std::int64_t PercentToLine240(TRVLineSpacingValue LineSpacing) {
  // Widening comes before the multiplication, and multiplying before dividing keeps the precision:
  // 150 percent gives 150 * 240 / 100 = 360, and 115 gives 276. A remaining fraction is cut off.
  return static_cast<std::int64_t>(LineSpacing) * 240 / 100;
}

// A border needs both a style and a color to be written. The CSS and RTF writers share this test,
// and CSSBoxOf uses it so that an undrawn border takes no room.
bool BorderCounts(const TRVBorder* Border) { return Border->Style != rvbNone && Border->Color != clNone; }

// The CSS box of a paragraph: padding and border width as its CSS would set them.
struct TCSSBox {
  // CSSBoxOf fills the structure by position, so the order left, top, right, bottom, border width
  // must be kept.
  TRVStyleLength Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::int64_t BorderWidth = 0;
  // Leaves the border width out, because it decides only whether the padding has to be written.
  // The width counts later, in the margins.
  bool SamePadding(const TCSSBox& b) const {
    return Left == b.Left && Top == b.Top && Right == b.Right && Bottom == b.Bottom;
  }
};

TCSSBox CSSBoxOf(const TCustomRVParaInfo* P) {
  TCSSBox box;
  if (BorderCounts(P->Border())) {
    const TRVRect* o = P->Border()->BorderOffsets();
    box = {o->Left, o->Top, o->Right, o->Bottom, P->Border()->GetTotalWidth()};
  }
  // A background reaches at least its own offsets, so the padding grows to them.
  if (P->Background()->Color != clNone) {
    const TRVRect* o = P->Background()->BorderOffsets();
    // The larger offset wins on each side, rather than the sum. With 5 for the border and 8 for
    // the background the padding is 8; without a counted border it starts from 0.
    box.Left = std::max(box.Left, o->Left);
    box.Top = std::max(box.Top, o->Top);
    box.Right = std::max(box.Right, o->Right);
    box.Bottom = std::max(box.Bottom, o->Bottom);
  }
  return box;
}

struct TCSSMargins {
  // Filled by position in CSSMarginsOf, with left and right first. This is not the order in which
  // CSS lists them.
  TRVStyleLength Left, Right, Top, Bottom;
  bool operator==(const TCSSMargins&) const = default;
};

// An indent here reaches to the text, whereas a CSS margin ends outside the border, so padding and
// border width are taken off. An indent of 20 with padding 5 and border 2 leaves a margin of 13.
// Results below zero become 0, and the subtraction is done wide.
TCSSMargins CSSMarginsOf(const TCustomRVParaInfo* P, const TCSSBox& Box) {
  auto nonNegative = [](std::int64_t v) { return v < 0 ? 0 : ClampLength(v); };
  const std::int64_t w = Box.BorderWidth;
  auto margin = [&](TRVStyleLength Length, TRVStyleLength Padding) {
    return nonNegative(static_cast<std::int64_t>(Length) - Padding - w);
  };
  return {margin(P->LeftIndent, Box.Left), margin(P->RightIndent, Box.Right), margin(P->GetSpaceBefore(), Box.Top),
          margin(P->GetSpaceAfter(), Box.Bottom)};
}

// Space before or after less what a visible border on that side takes of it.
TRVStyleLength SpaceLessBorder(const TRVBorder* Border, TRVStyleLength Space, bool SideVisible,
                               TRVStyleLength Offset) {
  // A space of 10 with a total border width of 2 and an offset of 3 leaves 5; a space of 4 leaves
  // 0, not a negative value. A negative offset takes nothing and does not enlarge the space.
  std::int64_t r = Space;
  if (Border->Style != rvbNone && Border->Width > 0 && SideVisible)
    r -= static_cast<std::int64_t>(Border->GetTotalWidth()) + (Offset > 0 ? Offset : 0);
  return r < 0 ? 0 : ClampLength(r);
}

bool IsThickBorder(const TRVBorder* Border) {
  return Border->Style == rvbThickInside || Border->Style == rvbThickOutside;
}

// For the thick styles the line is taken as twice the stored width: 3 becomes 6 before conversion
// to twips. The doubling is done wide and clamped.
TRVStyleLength BorderLineTwips(const TRVStyle* Sheet, const TRVBorder* Border) {
  return RVTwipsOf(Sheet, IsThickBorder(Border) ? ClampLength(2 * static_cast<std::int64_t>(Border->Width))
                                               : Border->Width);
}

const char* AlignmentCSS(TRVAlignment a) {
  // Indexed by the enumerator, so the order must follow TRVAlignment. Distributed text shares
  // "justify" with justified text; SaveCSSToStream tells them apart with text-justify.
  static const char* const Words[] = {"left", "right", "center", "justify", "justify"};
  return Words[a];
}

// Only the first character of the leader chooses the keyword. A character without a keyword of its
// own becomes dots, and an empty leader adds nothing.
const char* LeaderRTF(const UnicodeString& Leader) {
  if (Leader.empty()) return "";
  switch (Leader[0]) {
    case u'-': return "\\tlhyph";
    case u'=': return "\\tleq";
    case u'_': return "\\tlul";
    case u'\u00B7': return "\\tlmdot";
    default: return "\\tldot";
  }
}

// Leader must not be empty: unlike LeaderRTF this reads the first character at once, and
// GetOOXMLStr makes the check before calling.
const char* LeaderOOXML(const UnicodeString& Leader) {
  switch (Leader[0]) {
    case u'-': return "hyphen";
    case u'=': return "heavy";
    case u'_': return "underscore";
    case u'\u00B7': return "middleDot";
    default: return "dot";
  }
}

}  // namespace

void TCustomRVParaInfo::SaveCSSToStream(TStream* Stream, TCustomRVParaInfo* BaseStyle, bool Multiline,
                                        bool IgnoreLeftAlignment, bool IgnoreStartIndents, TRVBiDiMode MainBiDiMode) {
  // Without a base the style is written against CSS defaults; with one, chiefly the differences
  // are written, so values switched on in the base must be switched off explicitly here.
  TCustomRVParaInfo* base = BaseStyle;
  const TRVStyle* sheet = GetRVStyle();
  auto write = [&](const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, Multiline); };
  auto size = [&](TRVStyleLength v) { return RVCSSSize(sheet, v); };

  // Without a base the alignment is written even when it is left, unless the caller asks for left
  // to be dropped. With a base only a change counts, and IgnoreLeftAlignment has no say.
  if ((!base && !(IgnoreLeftAlignment && Alignment == rvaLeft)) || (base && base->Alignment != Alignment)) {
    write(TRVAnsiString(" text-align: ") + AlignmentCSS(Alignment) + ";");
    if (Alignment == rvaJustify && base) write(" text-justify: inter-word;");
    else if (Alignment == rvaDistribute) write(" text-justify: distribute;");
  }
  // The last line's setting is written only for justified and distributed text. A change of the
  // main alignment also triggers it, even if LastLineAlignment itself is the same.
  if ((Alignment == rvaJustify || Alignment == rvaDistribute) &&
      (!base || base->Alignment != Alignment || base->LastLineAlignment != LastLineAlignment)) {
    static const char* const LastWords[] = {"auto", "left", "right", "center", "justify"};
    write(TRVAnsiString(" text-align-last: ") + LastWords[LastLineAlignment] + ";");
  }
  if ((!base && BiDiMode != rvbdUnspecified) || (base && base->BiDiMode != BiDiMode))
    write(TRVAnsiString(" direction: ") +
          (BiDiMode == rvbdLeftToRight ? "ltr" : BiDiMode == rvbdRightToLeft ? "rtl" : "inherit") + ";");
  if (!IgnoreStartIndents && (!base || base->FirstIndent != FirstIndent))
    write(" text-indent: " + size(FirstIndent) + ";");
  const bool spacingDiffers = base && (base->LineSpacingType != LineSpacingType || base->LineSpacing != LineSpacing);
  switch (LineSpacingType) {
    case rvlsPercent:
      if ((!base && LineSpacing != 100) || spacingDiffers) {
        // The percentage is written as a factor with two decimals: 150 gives "1.50". For 105 the
        // remainder is 5 and needs the extra zero, giving "1.05"; without it the result would read
        // as 1.5.
        const int frac = std::abs(LineSpacing % 100);
        write(" line-height: " + IntStr(LineSpacing / 100) + "." + (frac < 10 ? "0" : "") + IntStr(frac) + ";");
      }
      break;
    case rvlsLineHeightAtLeast:
    case rvlsLineHeightExact:
      // CSS has one line-height for both cases, so the difference between a least height and an
      // exact one is not carried over.
      if (!base || spacingDiffers) write(" line-height: " + size(LineSpacing) + ";");
      break;
    case rvlsSpaceBetween: break;
  }
  // Writes the "on" text whenever the option is set, even if the base has it too. The "off" text
  // appears only where it has to undo the base.
  auto optionPair = [&](TRVParaOption o, const char* on, const char* off) {
    if (Options.Contains(o)) write(on);
    else if (base && base->Options.Contains(o)) write(off);
  };
  optionPair(rvpaoNoWrap, " white-space: nowrap;", " white-space: normal;");
  optionPair(rvpaoKeepLinesTogether, " page-break-inside: avoid;", " page-break-inside: auto;");
  optionPair(rvpaoKeepWithNext, " page-break-after: avoid;", " page-break-after: auto;");
  if (Options.Contains(rvpaoWidowOrphanControl)) {
    write(" widows: 2;");
    write(" orphans: 2;");
  } else if (base && base->Options.Contains(rvpaoWidowOrphanControl)) {
    write(" widows: 1;");
    write(" orphans: 1;");
  }

  const TRVBorder* border = Border();
  if (BorderCounts(border)) {
    write(" border-color: " + GetHTMLColorStr(border->Color, false) + ";");
    write(TRVAnsiString(" border-style: ") + (border->Style == rvbSingle ? "solid" : "double") + ";");
    // Style, color and width are written for four sides at once, so the "none" lines for hidden
    // sides must follow: in CSS the later declaration wins, and the reverse order would bring the
    // hidden sides back.
    write(" border-width: " + size(border->GetTotalWidth()) + ";");
    const TRVBooleanRect* vis = border->VisibleBorders();
    if (!vis->Top) write(" border-top: none;");
    if (!vis->Right) write(" border-right: none;");
    if (!vis->Bottom) write(" border-bottom: none;");
    if (!vis->Left) write(" border-left: none;");
  } else if (base && BorderCounts(base->Border())) {
    // Needed because this rule would otherwise keep showing the border set by the base.
    write(" border: none;");
  }
  const TColor back = Background()->Color;
  if ((!base && back != clNone) || (base && base->Background()->Color != back))
    write(" background: " + GetCSSColorStr(back) + ";");
  // Must come after the background property, a shorthand that also sets the color and would
  // override the translucent one. Opacity is counted in thousandths of a percent, so 100000 is
  // opaque and needs no line of its own without a base.
  if (back != clNone && ((!base && Background()->Opacity != 100000) ||
                         (base && base->Background()->Opacity != Background()->Opacity)))
    write(" background-color: " + GetCSSColorWithOpacity(back, Background()->Opacity) + ";");
  const TCSSBox box = CSSBoxOf(this);
  // The base's box is taken as the base's own CSS sets it, its background included, so that what
  // is left out here really is inherited.
  const TCSSBox baseBox = base ? CSSBoxOf(base) : TCSSBox();
  // The four paddings are written together when any of them differs, in the CSS order top, right,
  // bottom, left.
  if (!base || !baseBox.SamePadding(box))
    write(" padding: " + size(box.Top) + " " + size(box.Right) + " " + size(box.Bottom) + " " + size(box.Left) + ";");
  const TCSSMargins m = CSSMarginsOf(this, box);
  // This leaves the method, which works because the margins come last. Anything written after them
  // in future would be lost for styles whose margins equal those of the base.
  if (base && CSSMarginsOf(base, baseBox) == m) return;
  if (IgnoreStartIndents) {
    // The paragraph's own direction decides which side is the start; the caller's direction is
    // used only if it has none. From right to left the start is on the right, so margin-right is
    // left out, otherwise margin-left. Separate properties are used because the margin shorthand
    // would set the omitted side too.
    const TRVBiDiMode mode = BiDiMode != rvbdUnspecified ? BiDiMode : MainBiDiMode;
    if (mode == rvbdRightToLeft) {
      write(" margin-left: " + size(m.Left) + ";");
      write(" margin-top: " + size(m.Top) + ";");
      write(" margin-bottom: " + size(m.Bottom) + ";");
    } else {
      write(" margin-top: " + size(m.Top) + ";");
      write(" margin-right: " + size(m.Right) + ";");
      write(" margin-bottom: " + size(m.Bottom) + ";");
    }
  } else {
    write(" margin: " + size(m.Top) + " " + size(m.Right) + " " + size(m.Bottom) + " " + size(m.Left) + ";");
  }
}

void TCustomRVParaInfo::SaveRTFToStream(TStream* Stream, TCustomRVRTFTables* RTFTables,
                                        TRVStyleLength MinAllowedTabPos, const TRVAnsiString& FILIText,
                                        TRVStyle* RVStyle) {
  // A sheet passed by the caller takes precedence over the style's own, and it determines how
  // lengths become twips.
  const TRVStyle* sheet = RVStyle ? RVStyle : GetRVStyle();
  auto twips = [&](TRVStyleLength v) { return IntStr(RVTwipsOf(sheet, v)); };
  // Without a table entry there is no index to refer to.
  TRVAnsiString s;
  if (BiDiMode == rvbdLeftToRight) s += "\\ltrpar";
  else if (BiDiMode == rvbdRightToLeft) s += "\\rtlpar";
  switch (LineSpacingType) {
    case rvlsPercent:
      // Single spacing is the RTF default and needs no keyword. 150 percent becomes
      // \sl360\slmult1, where slmult1 marks the number as a multiple of a line.
      if (LineSpacing != 100) s += "\\sl" + IntStr(PercentToLine240(LineSpacing)) + "\\slmult1";
      break;
    case rvlsLineHeightAtLeast: s += "\\sl" + twips(LineSpacing) + "\\slmult0"; break;
    // RTF tells an exact height from a least one by the sign: a negative \sl is exact, a positive
    // one is a minimum. The value is widened before it is negated, since the smallest 32-bit
    // number has no positive counterpart.
    case rvlsLineHeightExact: s += "\\sl" + IntStr(-static_cast<std::int64_t>(RVTwipsOf(sheet, LineSpacing))) + "\\slmult0"; break;
    case rvlsSpaceBetween: break;
  }
  if (Options.Contains(rvpaoKeepLinesTogether)) s += "\\keep";
  if (Options.Contains(rvpaoKeepWithNext)) s += "\\keepn";
  if (Options.Contains(rvpaoWidowOrphanControl)) s += "\\widctlpar";
  // A text given by the caller replaces both the first-line and the left indent; they are never
  // written twice.
  if (!FILIText.empty()) s += FILIText;
  else s += "\\fi" + twips(FirstIndent) + "\\li" + twips(LeftIndent);
  for (int i = 0; i < Tabs()->Count(); ++i) {
    const TRVTabInfo* tab = Tabs()->Items(i);
    // Stops at the limit itself are dropped too. Both numbers are in style units and are compared
    // before conversion to twips.
    if (tab->GetPosition() <= MinAllowedTabPos) continue;
    if (tab->Align == rvtaRight) s += "\\tqr";
    else if (tab->Align == rvtaCenter) s += "\\tqc";
    // Alignment and leader must precede \tx, which completes the stop they describe. A
    // left-aligned stop needs no alignment keyword.
    s += LeaderRTF(tab->Leader);
    s += "\\tx" + twips(tab->GetPosition());
  }
  static const char* const AlignLetters[] = {"l", "r", "c", "j", "d"};
  s += TRVAnsiString("\\q") + AlignLetters[Alignment] + "\\ri" + twips(RightIndent);
  // RTF counts outline levels from 0, so level 1 is written as 0.
  if (IsHeading(9)) s += "\\outlinelevel" + IntStr(OutlineLevel - 1);
  if (Background()->Color != clNone) RTFAppendColorKeyword(s, "\\cbpat", RTFTables, Background()->Color);
  const TRVBorder* border = Border();
  if (BorderCounts(border)) {
    // The first word serves left and top, the second right and bottom. In the thick styles the two
    // lines lie in opposite order on opposite sides, so the second word is the mirrored one; for
    // even styles it stays empty and is copied from the first.
    TRVAnsiString word, second;
    switch (border->Style) {
      case rvbSingle: word = "\\brdrs"; break;
      case rvbDouble: word = "\\brdrdb"; break;
      case rvbTriple: word = "\\brdrtriple"; break;
      case rvbThickInside: word = "\\brdrthtnmg"; second = "\\brdrtnthmg"; break;
      default: word = "\\brdrtnthmg"; second = "\\brdrthtnmg"; break;
    }
    if (second.empty()) second = word;
    TRVAnsiString tail;
    RTFAppendColorKeyword(tail, "\\brdrcf", RTFTables, border->Color);
    tail += "\\brdrw" + IntStr(BorderLineTwips(sheet, border));
    word += tail;
    second += tail;
    const TRVBooleanRect* vis = border->VisibleBorders();
    const TRVRect* off = const_cast<TRVBorder*>(border)->BorderOffsets();
    // Offsets that come out negative in twips are written as 0.
    auto space = [&](TRVStyleLength v) { return IntStr(std::max(RVTwipsOf(sheet, v), 0)); };
    s += "\\brdrbtw";
    if (vis->Left) s += "\\brdrl\\brsp" + space(off->Left) + word;
    if (vis->Top) s += "\\brdrt\\brsp" + space(off->Top) + word;
    if (vis->Right) s += "\\brdrr\\brsp" + space(off->Right) + second;
    if (vis->Bottom) s += "\\brdrb\\brsp" + space(off->Bottom) + second;
  }
  const TRVRect* off = Border()->BorderOffsets();
  s += "\\sb" + twips(SpaceLessBorder(border, GetSpaceBefore(), border->VisibleBorders()->Top, off->Top)) +
       "\\sa" + twips(SpaceLessBorder(border, GetSpaceAfter(), border->VisibleBorders()->Bottom, off->Bottom));
  Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

// Returns the child elements for the properties in Properties and nothing for the others, so a
// caller can write just the changes against a parent style.
TRVAnsiString TCustomRVParaInfo::GetOOXMLStr(TRVStyle* RVStyle, TRVStyleLength MinAllowedTabPos,
                                             TRVTabInfos* ParentTabs, const TRVParaInfoProperties& Properties) {
  const TRVStyle* sheet = RVStyle ? RVStyle : GetRVStyle();
  auto has = [&](TRVParaInfoProperty p) { return Properties.Contains(p); };
  auto twips = [&](TRVStyleLength v) { return IntStr(RVTwipsOf(sheet, v)); };
  auto attr = [](const char* name, const TRVAnsiString& value) {
    return TRVAnsiString(" ") + name + "=\"" + value + "\"";
  };
  TRVAnsiString r;
  if (has(rvpiAlignment)) {
    // OOXML calls justified text "both". The table is indexed by the enumerator and must keep its
    // order.
    static const char* const Values[] = {"left", "right", "center", "both", "distribute"};
    OOXMLValElement("jc", Values[Alignment], r);
  }
  if (has(rvpiOutlineLevel) && IsHeading(9)) OOXMLIntValElement("outlineLvl", OutlineLevel - 1, r);
  if (has(rvpiKeepLinesTogether)) OOXMLBoolElement("keepLines", Options.Contains(rvpaoKeepLinesTogether), r);
  if (has(rvpiKeepWithNext)) OOXMLBoolElement("keepNext", Options.Contains(rvpaoKeepWithNext), r);
  if (has(rvpiWidowOrphanControl))
    OOXMLBoolElement("widowControl", Options.Contains(rvpaoWidowOrphanControl), r);
  // The meaning is reversed: the element says that lines do wrap, so the option for no wrapping
  // gives false.
  if (has(rvpiNoWrap)) OOXMLBoolElement("wordWrap", !Options.Contains(rvpaoNoWrap), r);
  if (has(rvpiFirstIndent) || has(rvpiLeftIndent) || has(rvpiRightIndent)) {
    r += "<w:ind";
    if (has(rvpiLeftIndent)) r += attr("w:left", twips(LeftIndent));
    if (has(rvpiRightIndent)) r += attr("w:right", twips(RightIndent));
    // A negative first indent is written as a positive hanging one: -360 twips becomes
    // w:hanging="360". Zero and above use w:firstLine.
    if (has(rvpiFirstIndent))
      r += FirstIndent < 0 ? attr("w:hanging", IntStr(-static_cast<std::int64_t>(RVTwipsOf(sheet, FirstIndent)))) : attr("w:firstLine", twips(FirstIndent));
    r += "/>";
  }
  if (has(rvpiBiDiMode)) OOXMLBoolElement("bidi", BiDiMode == rvbdRightToLeft, r);
  const TRVBorder* border = Border();
  const TRVRect* offsets = Border()->BorderOffsets();
  const TRVBooleanRect* visible = border->VisibleBorders();
  const bool lineSpacing = has(rvpiLineSpacing) || has(rvpiLineSpacingType);
  if (has(rvpiSpaceBefore) || has(rvpiSpaceAfter) || lineSpacing) {
    r += "<w:spacing";
    if (has(rvpiSpaceBefore))
      r += attr("w:before", twips(SpaceLessBorder(border, GetSpaceBefore(), visible->Top, offsets->Top)));
    if (has(rvpiSpaceAfter))
      r += attr("w:after", twips(SpaceLessBorder(border, GetSpaceAfter(), visible->Bottom, offsets->Bottom)));
    if (lineSpacing) {
      switch (LineSpacingType) {
        // With the "auto" rule the number is in 240ths of a line, so 150 percent gives 360. The
        // other rules take twips, and since the rule has its own attribute, an exact height stays
        // positive here, unlike in RTF.
        case rvlsPercent: r += attr("w:lineRule", "auto") + attr("w:line", IntStr(PercentToLine240(LineSpacing))); break;
        case rvlsLineHeightAtLeast: r += attr("w:lineRule", "atLeast") + attr("w:line", twips(LineSpacing)); break;
        case rvlsLineHeightExact: r += attr("w:lineRule", "exact") + attr("w:line", twips(LineSpacing)); break;
        case rvlsSpaceBetween: break;
      }
    }
    r += "/>";
  }
  if (has(rvpiBackground_Color))
    r += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + GetOOXMLColorStr(Background()->Color, true) + "\"/>";

  // Sides in the order the element wants them: top, left, bottom, right.
  struct Side { const char* Name; bool Visible; TRVStyleLength Offset; TRVParaInfoProperty Prop; bool Near; };
  // The last member marks top and left, which take one order of thick and thin lines, while bottom
  // and right take the mirrored one, as in SaveRTFToStream.
  const Side sides[] = {{"top", visible->Top, offsets->Top, rvpiBorder_BO_Top, true},
                        {"left", visible->Left, offsets->Left, rvpiBorder_BO_Left, true},
                        {"bottom", visible->Bottom, offsets->Bottom, rvpiBorder_BO_Bottom, false},
                        {"right", visible->Right, offsets->Right, rvpiBorder_BO_Right, false}};
  const bool anyBorderProp = has(rvpiBorder_Style) || has(rvpiBorder_Width) || has(rvpiBorder_Color);
  TRVAnsiString bdr;
  for (const Side& side : sides) {
    // Style, width or color concern the whole border, so any of them brings in all four sides. If
    // only offsets are asked for, just the sides whose offset is in the set are written.
    if (!anyBorderProp && !has(side.Prop)) continue;
    const char* val;
    // A hidden side is still written, with "none", instead of being left out, so the element
    // states explicitly that there is no line.
    if (!side.Visible || border->Style == rvbNone) val = "none";
    else switch (border->Style) {
        case rvbSingle: val = "single"; break;
        case rvbDouble: val = "double"; break;
        case rvbTriple: val = "triple"; break;
        case rvbThickInside: val = side.Near ? "thickThinMediumGap" : "thinThickMediumGap"; break;
        default: val = side.Near ? "thinThickMediumGap" : "thickThinMediumGap"; break;
      }
    bdr += TRVAnsiString("<w:") + side.Name + attr("w:val", val);
    // Border width is in eighths of a point and a twip is a twentieth of a point: 30 twips give 30
    // * 8 / 20 = 12, that is, 1.5 points.
    if (has(rvpiBorder_Width))
      bdr += attr("w:sz", IntStr(static_cast<int>(Round(static_cast<long double>(BorderLineTwips(sheet, border)) * 8 / 20))));
    // The distance is in whole points: 75 twips give 3, the remainder being cut off. Negative
    // offsets become 0.
    if (has(side.Prop)) bdr += attr("w:space", IntStr(std::max(RVTwipsOf(sheet, side.Offset) / 20, 0)));
    if (has(rvpiBorder_Color)) bdr += attr("w:color", GetOOXMLColorStr(border->Color, true));
    bdr += "/>";
  }
  if (!bdr.empty()) r += "<w:pBdr>" + bdr + "</w:pBdr>";

  if (has(rvpiTabs)) {
    TRVTabInfos merged;
    const TRVTabInfos* stops = Tabs();
    // With parent tabs the list must also name the parent's stops that this style lacks, or they
    // would be inherited. Both lists are joined in a temporary copy, so neither original changes,
    // and sorted by position.
    if (ParentTabs) {
      merged.Assign(ParentTabs);
      merged.AddFrom(Tabs());
      merged.SortTabs();
      stops = &merged;
    }
    TRVAnsiString tabs;
    for (int i = 0; i < stops->Count(); ++i) {
      const TRVTabInfo* tab = stops->Items(i);
      const TRVStyleLength pos = tab->GetPosition();
      // With parent stops at 100 and 200 and own stops at 200 and 300, 100 is written as "clear"
      // and the other two as stops. Positions up to MinAllowedTabPos are cleared as well, whereas
      // SaveRTFToStream simply skips them.
      if (pos <= MinAllowedTabPos || (ParentTabs && Tabs()->Find(pos) < 0)) {
        tabs += "<w:tab" + attr("w:val", "clear") + attr("w:pos", twips(pos)) + "/>";
        continue;
      }
      static const char* const Aligns[] = {"left", "right", "center"};
      tabs += "<w:tab" + attr("w:val", Aligns[tab->Align]) + attr("w:pos", twips(pos));
      if (!tab->Leader.empty()) tabs += attr("w:leader", LeaderOOXML(tab->Leader));
      tabs += "/>";
    }
    if (!tabs.empty()) r += "<w:tabs>" + tabs + "</w:tabs>";
  }
  return r;
}
