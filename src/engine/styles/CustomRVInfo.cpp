/*
 * Base code for the style records of a document's style sheet and for the collections that hold
 * them. A style refers to other styles by index, so merging one collection into another fills a
 * mapping from incoming to own indices and afterwards rewrites the references of the copies
 * through it. Styles are saved to INI sections under keys built from a pattern and a property
 * name; values equal to a default are mostly left out, so the loading side has to supply the same
 * default. The remaining functions read and write pictures as a class name followed by the
 * graphic's own data, and score how alike two numbers or colors are.
 */
#include "engine/styles/CustomRVInfo.h"

#include <algorithm>
#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"

// When set, MergeWith clears Standard on the styles it has added; styles that were there before
// the merge keep theirs.
bool MergedStylesNotStandard = true;
bool CompareStyleNames = false;
// When set, a smart merge never maps an incoming numbered list to an existing one but always adds
// a copy.
bool SmartMergeAppendsNumberedLists = false;
bool DoNotSaveListIDs = false;

// ---- TCustomRVInfo ---------------------------------------------------------------------------

TCustomRVInfo::TCustomRVInfo(TCollection* ACollection) : TCollectionItem(ACollection) {}

const TClassInfo& TCustomRVInfo::StaticClassInfo() {
  // Built on the first call and shared by later ones. The defaults -1 and true are the same ones
  // that SaveToINI and LoadFromINI use for these two properties.
  static const TClassInfo info =
      TClassInfoBuilder<TCustomRVInfo>(u"TCustomRVInfo", &inherited::StaticClassInfo())
          .Integer(u"BaseStyleNo", [](TCustomRVInfo& s) { return s.BaseStyleNo; },
                   [](TCustomRVInfo& s, int v) { s.BaseStyleNo = v; }, -1)
          .Boolean(u"Standard", [](TCustomRVInfo& s) { return s.Standard; },
                   [](TCustomRVInfo& s, bool v) { s.Standard = v; }, true)
          .String(u"StyleName", [](TCustomRVInfo& s) { return s.StyleName; },
                  [](TCustomRVInfo& s, const UnicodeString& v) { s.StyleName = v; })
          .StoredIf([](TCustomRVInfo& s) { return s.StyleName != s.GetDefaultStyleName(); })
          .Build();
  return info;
}

void TCustomRVInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TCustomRVInfo*>(Source)) {
    StyleName = src->StyleName;
    BaseStyleNo = src->BaseStyleNo;
    Standard = src->Standard;
    return;
  }
  TCollectionItem::Assign(Source);
}

UnicodeString TCustomRVInfo::GetDisplayName() const { return StyleName; }
UnicodeString TCustomRVInfo::GetDefaultStyleName() { return UnicodeString(); }

// The style sheet is reached through the collection's owner. The result is null for an item
// outside a collection or in one whose owner is not a TRVStyle, so callers have to test it.
TRVStyle* TCustomRVInfo::GetRVStyle() const {
  TCollection* c = GetCollection();
  return c ? dynamic_cast<TRVStyle*>(c->GetOwner()) : nullptr;
}

// These defaults decide how a merge treats a class that does not override them: a smart merge
// finds no equal style and appends a copy, while a Map merge scores every style 0 and so picks
// index 0.
bool TCustomRVInfo::IsSimpleEqual(TCustomRVInfo*, bool, bool) { return false; }
bool TCustomRVInfo::IsSimpleEqualEx(TCustomRVInfo*, const TRVStyleMapping&) { return false; }
int TCustomRVInfo::SimilarityValue(TCustomRVInfo*) { return 0; }
// The name and the Standard flag are kept; only the link to the base style is cut.
void TCustomRVInfo::Reset() { BaseStyleNo = -1; }

void TCustomRVInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section,
                              const UnicodeString& fs) {
  // One key builder serves all the properties: each call overwrites the previous key, so a key is
  // used up before the next is asked for.
  TRVIniKeys key(fs);
  IniWriteString(ini, Section, key(u"StyleName"), UnicodeString(), StyleName);
  IniWriteInteger(ini, Section, key(u"BaseStyleNo"), -1, BaseStyleNo);
  IniWriteInteger(ini, Section, key(u"Standard"), 1, Standard ? 1 : 0);
}

void TCustomRVInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section,
                                const UnicodeString& fs, const UnicodeString& DefName) {
  TRVIniKeys key(fs);
  // An empty name is not written by SaveToINI, so such a style comes back with DefName.
  IniReadString(ini, Section, key(u"StyleName"), StyleName, DefName);
  BaseStyleNo = ini->ReadInteger(Section, key(u"BaseStyleNo"), -1);
  Standard = ini->ReadInteger(Section, key(u"Standard"), 1) != 0;
}

// ---- TCustomFontOrParaRVInfo -------------------------------------------------------------------

const TClassInfo& TCustomFontOrParaRVInfo::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TCustomFontOrParaRVInfo>(u"TCustomFontOrParaRVInfo",
                                                 &inherited::StaticClassInfo())
          .Integer(u"StyleTemplateId", [](TCustomFontOrParaRVInfo& s) { return s.StyleTemplateId; },
                   [](TCustomFontOrParaRVInfo& s, int v) { s.StyleTemplateId = v; })
          .StoredIf([](TCustomFontOrParaRVInfo& s) { return s.StoreStyleTemplateId(); })
          .Build();
  return info;
}

// Only positive ids are worth storing. A style without a style sheet keeps its id, since there is
// no sheet to say that templates are ignored.
bool TCustomFontOrParaRVInfo::StoreStyleTemplateId() {
  if (StyleTemplateId <= 0) return false;
  TRVStyle* sheet = GetRVStyle();
  return !sheet || !sheet->IgnoreStyleTemplates;
}

void TCustomFontOrParaRVInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TCustomFontOrParaRVInfo*>(Source)) StyleTemplateId = src->StyleTemplateId;
  TCustomRVInfo::Assign(Source);
}

void TCustomFontOrParaRVInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section,
                                        const UnicodeString& fs) {
  TCustomRVInfo::SaveToINI(ini, Section, fs);
  TRVStyle* sheet = GetRVStyle();
  // The same sheet test as in StoreStyleTemplateId, but here the left-out value is -1, so an id of
  // 0 is written.
  if (!sheet || !sheet->IgnoreStyleTemplates)
    IniWriteInteger(ini, Section, RVIniKey(fs, u"StyleTemplateId"), -1, StyleTemplateId);
}

void TCustomFontOrParaRVInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section,
                                          const UnicodeString& fs, const UnicodeString& DefName) {
  TCustomRVInfo::LoadFromINI(ini, Section, fs, DefName);
  StyleTemplateId = ini->ReadInteger(Section, RVIniKey(fs, u"StyleTemplateId"), -1);
}

// ---- TCustomRVInfos ------------------------------------------------------------------------------

TCustomRVInfos::TCustomRVInfos(TCollectionItemClass AItemClass, TPersistent* AOwner)
    : TCollection(AItemClass), FOwner(AOwner) {}

TAVRELO_CLASS_INFO(TCustomRVInfos, inherited)

void TCustomRVInfos::AssignTo(TPersistent* Dest) { TCollection::AssignTo(Dest); }

void TCustomRVInfos::AssignTo(TStrings* Dest) {
  // After clearing, line i of the list is the name of style i, so a list position can be used as a
  // style index.
  Dest->Clear();
  for (int i = 0; i < Count(); ++i) Dest->Add(GetInfo(i)->StyleName);
}

namespace {

// A reference to another incoming style, renumbered through Mapping; a reference that the
// mapping does not cover (broken incoming data) becomes "none" instead of reading past it.
int MapReference(int Ref, const TRVStyleMapping& Mapping) {
  // Negative references such as -1 mean "none" and pass unchanged. With a mapping of {4, 0},
  // reference 1 becomes 0 and reference 5 becomes -1.
  if (Ref < 0) return Ref;
  if (Ref < Mapping.Count()) return Mapping.Get(Ref);
  return -1;
}

}  // namespace

// On return Mapping holds one entry for each incoming style, in order: entry i is the index in
// this collection that stands for incoming style i. Smart merge reuses equal styles and appends
// the others, Map only picks the most similar existing ones, Append copies them all. Text styles
// have to be merged before paragraph styles, because their finished mapping is what
// TextStyleMapping passes in.
void TCustomRVInfos::MergeWith(TCustomRVInfos* Styles, TRVStyleMergeMode Mode,
                               TRVStyleMapping& Mapping, const TRVStyleMapping* TextStyleMapping,
                               IRVStyleAddListener* RVData) {
  // Cleared before the null test, so a call without Styles leaves an empty mapping and not the
  // entries of an earlier merge.
  Mapping.Clear();
  if (!Styles) return;
  Mapping.SetCapacity(Styles->Count());
  // Marks where the added styles begin; the last loop must touch only those, as the older styles
  // already use this collection's indices.
  const int OldCount = Count();
  auto* ownLists = dynamic_cast<TRVListInfos*>(this);

  // The copy still holds references in the incoming numbering. They cannot be translated here,
  // because a reference may point to an incoming style that has no mapping entry yet.
  auto appendCopy = [&](TCustomRVInfo* S) -> int {
    auto* NewStyle = static_cast<TCustomRVInfo*>(Add());
    NewStyle->Assign(S);
    return NewStyle->GetIndex();
  };

  switch (Mode) {
    case rvs_merge_SmartMerge: {
      // Own lists already given to an incoming numbered list. Without it two separate but equal
      // numbered lists would be mapped to one list and share its numbering.
      std::vector<int> usedLists;
      auto isUsed = [&](int j) {
        return std::find(usedLists.begin(), usedLists.end(), j) != usedLists.end();
      };
      for (int i = 0; i < Styles->Count(); ++i) {
        TCustomRVInfo* S = Styles->GetInfo(i);
        auto* SList = dynamic_cast<TRVListInfo*>(S);
        const bool numbered = ownLists && SList && SList->HasNumbering();
        const bool allowed = !(ownLists && SmartMergeAppendsNumberedLists && numbered);
        int target = -1;
        if (allowed) {
          // The same position is tried first, so merging a sheet with its equal keeps each index,
          // even where an earlier style is equal too. Mapping holds only the entries for styles
          // before i at this point.
          if (i < Count() && GetInfo(i)->IsSimpleEqualEx(S, Mapping) && !isUsed(i)) {
            target = i;
          } else {
            // Count() is read again for each incoming style, so the search also covers copies
            // appended earlier in this merge.
            for (int j = 0; j < Count(); ++j)
              if (GetInfo(j)->IsSimpleEqualEx(S, Mapping) && !isUsed(j)) {
                target = j;
                break;
              }
          }
        }
        if (target < 0) {
          target = appendCopy(S);
          if (ownLists && SList)
            static_cast<TRVListInfo*>(GetInfo(target))->SetListID(SList->GetListID());
          // The listener is called before the last loop runs: the style it receives still has its
          // incoming reference numbers and its original Standard flag.
          if (RVData) RVData->AfterAddStyle(GetInfo(target));
        }
        Mapping.Add(target);
        // Only numbered lists are reserved; other styles may share one target.
        if (ownLists && numbered) usedLists.push_back(target);
      }
      break;
    }
    case rvs_merge_Map: {
      // Returns the first style with the highest score, or -1 if none qualifies. The test for
      // target < 0 lets a negative first score in: scores of -40, -10, -10 give index 1, as a tie
      // does not replace the earlier find.
      auto best = [&](TCustomRVInfo* S, bool sameJumpOnly, bool jump) {
        int target = -1, bestScore = 0;
        for (int j = 0; j < Count(); ++j) {
          TCustomRVInfo* own = GetInfo(j);
          if (sameJumpOnly) {
            auto* f = dynamic_cast<TFontInfo*>(own);
            if (!f || f->Jump != jump) continue;
          }
          const int score = own->SimilarityValue(S);
          if (target < 0 || score > bestScore) {
            target = j;
            bestScore = score;
          }
        }
        return target;
      };
      for (int i = 0; i < Styles->Count(); ++i) {
        TCustomRVInfo* S = Styles->GetInfo(i);
        int target = -1;
        // A text style is first compared only with those whose Jump flag is the same, so that
        // links stay links where possible. If there is no such style, all of them are considered.
        if (auto* f = dynamic_cast<TFontInfo*>(S)) target = best(S, true, f->Jump);
        if (target < 0) target = best(S, false, false);
        Mapping.Add(target);
      }
      break;
    }
    // No comparison is made: with 3 own and 2 incoming styles the mapping becomes 3, 4.
    case rvs_merge_Append:
      for (int i = 0; i < Styles->Count(); ++i) {
        const int target = appendCopy(Styles->GetInfo(i));
        Mapping.Add(target);
        if (RVData) RVData->AfterAddStyle(GetInfo(target));
      }
      break;
  }

  // Runs once Mapping is complete, so references to later incoming styles are resolved as well.
  // After a Map merge nothing was added and the loop does not run.
  for (int i = OldCount; i < Count(); ++i) {
    TCustomRVInfo* style = GetInfo(i);
    if (MergedStylesNotStandard) style->Standard = false;
    style->BaseStyleNo = MapReference(style->BaseStyleNo, Mapping);
    if (auto* f = dynamic_cast<TFontInfo*>(style)) f->NextStyleNo = MapReference(f->NextStyleNo, Mapping);
    if (auto* p = dynamic_cast<TParaInfo*>(style)) {
      p->NextParaNo = MapReference(p->NextParaNo, Mapping);
      // DefStyleNo is an index of a text style, not of a paragraph style, so it goes through the
      // other mapping. Without one it keeps the incoming number.
      if (TextStyleMapping) p->DefStyleNo = MapReference(p->DefStyleNo, *TextStyleMapping);
    }
  }
}

void TCustomRVInfos::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  for (int i = 0; i < Count(); ++i) GetInfo(i)->ConvertToDifferentUnits(NewUnits);
}

// Returns the lowest other index whose style equals the one at Index; it may lie before or after
// Index. The class of item 0 decides how the whole collection is cast, so its items must be of one
// kind. Collections that are neither font nor paragraph styles give -1.
int TCustomRVInfos::FindDuplicate(int Index) {
  if (Count() == 0 || Index < 0 || Index >= Count()) return -1;
  if (dynamic_cast<TCustomRVFontInfo*>(GetInfo(0))) {
    auto* style = static_cast<TCustomRVFontInfo*>(GetInfo(Index));
    for (int j = 0; j < Count(); ++j)
      if (j != Index && static_cast<TCustomRVFontInfo*>(GetInfo(j))->IsEqual(style, {})) return j;
  } else if (dynamic_cast<TCustomRVParaInfo*>(GetInfo(0))) {
    auto* style = static_cast<TCustomRVParaInfo*>(GetInfo(Index));
    for (int j = 0; j < Count(); ++j)
      if (j != Index && static_cast<TCustomRVParaInfo*>(GetInfo(j))->IsEqual(style, {})) return j;
  }
  return -1;
}

// ---- TRVUnitsRect --------------------------------------------------------------------------------

const TClassInfo& TRVUnitsRect::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TRVUnitsRect>(u"TRVUnitsRect", &inherited::StaticClassInfo())
          .Float(u"Left", [](TRVUnitsRect& r) { return r.Left; }, [](TRVUnitsRect& r, TRVLength v) { r.Left = v; })
          .Float(u"Right", [](TRVUnitsRect& r) { return r.Right; }, [](TRVUnitsRect& r, TRVLength v) { r.Right = v; })
          .Float(u"Top", [](TRVUnitsRect& r) { return r.Top; }, [](TRVUnitsRect& r, TRVLength v) { r.Top = v; })
          .Float(u"Bottom", [](TRVUnitsRect& r) { return r.Bottom; }, [](TRVUnitsRect& r, TRVLength v) { r.Bottom = v; })
          .Build();
  return info;
}

void TRVUnitsRect::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVUnitsRect*>(Source)) {
    Left = src->Left;
    Right = src->Right;
    Top = src->Top;
    Bottom = src->Bottom;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- INI key functions ---------------------------------------------------------------------------

namespace {

// The pattern of every style's keys ("TS%s0") has one "%s" and no other "%": the name is put in
// directly, as a sheet of thousands of styles asks for a key some hundred thousand times. Other
// patterns go through the general formatter.
std::size_t NameSlot(std::u16string_view fs) {
  // For "TS%s0" the result is 2. A pattern with "%%", another format letter, a second "%" or no
  // "%" at all gives npos and takes the slower way.
  const std::size_t at = fs.find(u'%');
  if (at != std::u16string_view::npos && fs.substr(at, 2) == u"%s" &&
      fs.find(u'%', at + 2) == std::u16string_view::npos)
    return at;
  return std::u16string_view::npos;
}

UnicodeString FormatIniKey(const UnicodeString& fs, std::u16string_view Name) {
  try {
    return Format(fs, {UnicodeString(Name)});
  } catch (const EConvertError&) {
    // A pattern the formatter rejects does not stop saving or loading: the bare property name
    // becomes the key.
    return UnicodeString(Name);
  }
}

}  // namespace

namespace {
// The limits start from the defaults of TRVIniCountLimits. Each is atomic by itself, so threads
// may read and set them without a lock.
std::atomic<int> IniStyleCount{TRVIniCountLimits{}.Styles}, IniTemplateCount{TRVIniCountLimits{}.Templates},
    IniListLevelCount{TRVIniCountLimits{}.ListLevels}, IniTabCount{TRVIniCountLimits{}.Tabs};
}  // namespace

// The four values are loaded one after another, so a call that overlaps SetRVIniCountLimits can
// return a mix of old and new limits.
TRVIniCountLimits RVIniCountLimits() {
  TRVIniCountLimits l;
  l.Styles = IniStyleCount.load(std::memory_order_relaxed);
  l.Templates = IniTemplateCount.load(std::memory_order_relaxed);
  l.ListLevels = IniListLevelCount.load(std::memory_order_relaxed);
  l.Tabs = IniTabCount.load(std::memory_order_relaxed);
  return l;
}

void SetRVIniCountLimits(const TRVIniCountLimits& Limits) {
  // A negative limit is stored as 0.
  IniStyleCount.store(std::max(0, Limits.Styles), std::memory_order_relaxed);
  IniTemplateCount.store(std::max(0, Limits.Templates), std::memory_order_relaxed);
  IniListLevelCount.store(std::max(0, Limits.ListLevels), std::memory_order_relaxed);
  IniTabCount.store(std::max(0, Limits.Tabs), std::memory_order_relaxed);
}

UnicodeString RVIniKey(const UnicodeString& fs, std::u16string_view Name) {
  if (const std::size_t at = NameSlot(fs); at != std::u16string_view::npos) {
    UnicodeString key;
    // The two characters of "%s" drop out: "TS%s0" with "StyleName" needs 5 - 2 + 9 = 12
    // characters, "TSStyleName0".
    key.reserve(fs.size() - 2 + Name.size());
    key.append(fs, 0, at).append(Name).append(fs, at + 2);
    return key;
  }
  return FormatIniKey(fs, Name);
}

// The key buffer starts with the part of the pattern before the name, which later calls keep and
// extend.
TRVIniKeys::TRVIniKeys(const UnicodeString& fs) : FFs(fs), FAt(NameSlot(fs)) {
  if (FAt != std::u16string_view::npos) FKey.assign(fs, 0, FAt);
}

// The result refers to the object's own buffer and changes with the next call; copy it to keep it
// longer.
const UnicodeString& TRVIniKeys::operator()(std::u16string_view Name) {
  if (FAt == std::u16string_view::npos) return FKey = FormatIniKey(FFs, Name);
  // For "TS%s0" this cuts the previous key back to "TS"; the name and the closing "0" are then
  // added without building a new string.
  FKey.resize(FAt);  // back to the part before the name
  FKey.append(Name).append(FFs, FAt + 2);
  return FKey;
}

void IniWriteString(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& Key,
                    const UnicodeString& Default, const UnicodeString& Value) {
  // Nothing is written for the default, so a reader has to pass the same Default to get the value
  // back.
  if (Value == Default) return;
  ini->WriteString(Section, Key, Value);
  // Text beyond ASCII is stored twice: as it is, and under the key with "_Hex" in a form that does
  // not depend on the file's encoding.
  const bool ascii = std::all_of(Value.begin(), Value.end(), [](char16_t c) { return c <= 127; });
  if (!ascii)
    ini->WriteString(Section, Key + u"_Hex", UnicodeToHexUnicode(Value));
  else if (ini->ValueExists(Section, Key + u"_Hex"))
    ini->DeleteKey(Section, Key + u"_Hex");  // an older form would be read instead of this value
}

void IniReadString(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& Key,
                   UnicodeString& Value, const UnicodeString& Default) {
  // The hex form wins over the plain one. It is decoded into a separate string, so text that fails
  // to decode leaves Value alone and the plain form is read instead.
  const UnicodeString hex = ini->ReadString(Section, Key + u"_Hex", UnicodeString());
  UnicodeString decoded;
  if (!hex.empty() && HexToUnicode(hex, decoded)) {
    Value = decoded;
    return;
  }
  const UnicodeString plain = ini->ReadString(Section, Key, UnicodeString());
  // An empty stored string cannot be told from a missing key: both give Default.
  Value = plain.empty() ? Default : plain;
}

void IniWriteInteger(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& Key,
                     int Default, int Value) {
  // Saving and loading have to agree on Default; BaseStyleNo, for example, is left out at -1 and
  // read with -1.
  if (Value != Default) ini->WriteInteger(Section, Key, Value);
}

void IniWriteBool(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& Key,
                  bool Default, bool Value) {
  if (Value != Default) ini->WriteString(Section, Key, Value ? u"Yes" : u"No");
}

bool IniReadBool(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& Key,
                 bool Default) {
  // The comparison ignores case, which the "Yes" written by IniWriteBool relies on. Any other
  // text, "1" included, reads as false.
  return SameTextAscii(ini->ReadString(Section, Key, Default ? u"Yes" : u"No"), u"YES");
}

namespace {
// Length of one piece in UTF-16 units, not bytes.
constexpr std::size_t LongStringPiece = 500;
}

void IniWriteLongString(TCustomIniFile* ini, const UnicodeString& Section,
                        const UnicodeString& Key, const UnicodeString& Text) {
  // The pieces are numbered from 0: a text of 1200 units goes to Key_0 and Key_1 with 500 units
  // each and Key_2 with 200. An empty text writes no key.
  for (std::size_t pos = 0, n = 0; pos < Text.size(); pos += LongStringPiece, ++n)
    ini->WriteString(Section, Key + u"_" + IntToStr(static_cast<std::int64_t>(n)),
                     Text.substr(pos, LongStringPiece));
}

UnicodeString IniReadLongString(TCustomIniFile* ini, const UnicodeString& Section,
                                const UnicodeString& Key) {
  UnicodeString result;
  // The number of pieces is not stored; the first missing or empty one ends the text, so the
  // numbering must have no gaps.
  for (std::int64_t n = 0;; ++n) {
    const UnicodeString piece = ini->ReadString(Section, Key + u"_" + IntToStr(n), UnicodeString());
    if (piece.empty()) break;
    result += piece;
  }
  return result;
}

// ---- picture data -------------------------------------------------------------------------------

std::unique_ptr<TGraphic> RVLoadGraphic(const UnicodeString& ClassName, const std::string& Bytes) {
  // An installed GraphicHandler decides which class a name stands for; the general lookup is used
  // only without one.
  TGraphicClass cls = GraphicHandler ? GraphicHandler->GetGraphicClass(ClassName) : FindGraphicClass(ClassName);
  if (!cls || !cls->Create) return nullptr;
  std::unique_ptr<TGraphic> g = cls->Create();
  try {
    TMemoryStream ms;
    ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    // Writing leaves the position at the end, so the stream has to be rewound before the graphic
    // can read it.
    ms.SetPosition(0);
    g->LoadFromStream(ms);
  } catch (const Exception&) {
    // Data the graphic cannot load gives null, like an unknown class name, so callers have a
    // single failure to test for.
    return nullptr;
  }
  return g;
}

// Reads what RVWritePictureData writes: a length byte, the class name in UTF-8, then the picture.
// No picture size is stored, so everything up to the end of the stream is taken and the picture
// must come last in it.
std::unique_ptr<TGraphic> RVReadPictureData(TStream& Stream) {
  BYTE len = 0;
  std::string name, bytes;
  if (Stream.Read(&len, 1) == 1) {
    name.resize(len);
    // A name cut short by the end of the stream is dropped, which makes the function return null,
    // as a length of 0 does.
    if (Stream.Read(name.data(), len) != len) name.clear();
    bytes.resize(static_cast<std::size_t>(Stream.GetSize() - Stream.GetPosition()));
    Stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  return name.empty() ? nullptr : RVLoadGraphic(Utf8ToUnicode(name), bytes);
}

void RVWritePictureData(TStream& Stream, TGraphic* Graphic) {
  const std::string name = UnicodeToUtf8(Graphic->ClassName());
  // The length has to fit in one byte, so at most 255 bytes of the name are written; "TBitmap"
  // gives a 7 followed by 7 bytes. Graphic must not be null.
  const BYTE len = static_cast<BYTE>(std::min<std::size_t>(name.size(), 255));
  Stream.WriteBuffer(&len, 1);
  Stream.WriteBuffer(name.data(), len);
  Graphic->SaveToStream(Stream);
}

// ---- similarity ----------------------------------------------------------------------------------

int IntSimilarity(int A, int B, int Weight) {
  // Added in 64 bits, since two large ints could overflow. A sum of 0 would divide by zero below:
  // 0 and 0 are equal and get the full Weight, 5 and -5 get 0.
  const std::int64_t sum = static_cast<std::int64_t>(A) + B;
  if (sum == 0) return A == B ? Weight : 0;
  const long double diff = std::fabs(static_cast<long double>(A) - static_cast<long double>(B));
  // Equal values give Weight, and the score falls with the difference relative to the sum. With
  // Weight 100, 10 and 30 give 1 - 2 * 20 / 40 = 0, and 10 and 90 give -60. Values of opposite
  // sign can fall far below -Weight.
  const long double v = (1.0L - 2.0L * diff / std::fabs(static_cast<long double>(sum))) * Weight;
  return static_cast<int>(Round(v));
}

int ColorSimilarity(TColor Color1, TColor Color2, int Weight, int Bonus) {
  // No color matches only no color. Two of them score 3 * Weight + Bonus, while two equal real
  // colors get just Bonus, because the channels below only subtract.
  if (Color1 == clNone || Color2 == clNone)
    return (Color1 == clNone && Color2 == clNone) ? 3 * Weight + Bonus : 0;
  const auto c1 = static_cast<COLORREF>(RVColorToRGB(Color1));
  const auto c2 = static_cast<COLORREF>(RVColorToRGB(Color2));
  const int ch1[3] = {GetRValue(c1), GetGValue(c1), GetBValue(c1)};
  const int ch2[3] = {GetRValue(c2), GetGValue(c2), GetBValue(c2)};
  std::int64_t result = 0;
  int bright1 = 0, bright2 = 0;
  for (int k = 0; k < 3; ++k) {
    // Each channel costs up to Weight, so black against white gives -3 * Weight. Weight 255 and
    // Bonus 50 make (255, 0, 0) and (200, 0, 0) score -55 + 50 = -5.
    result -= static_cast<std::int64_t>(std::abs(ch1[k] - ch2[k])) * Weight / 255;
    if (ch1[k] > 64) ++bright1;
    if (ch2[k] > 64) ++bright2;
  }
  // Only whether a color has a channel above 64 matters here, not how many: the bonus goes to two
  // dark colors or to two that are not dark.
  if ((bright1 > 0) == (bright2 > 0)) result += Bonus;
  return static_cast<int>(result);
}
