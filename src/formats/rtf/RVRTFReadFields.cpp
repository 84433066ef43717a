// Fields of the RTF builder: sequence, page-number and page-count items, the targets of the
// HYPERLINK, REF and PAGEREF fields that enclose what is read, the names of merge fields, and
// bookmark starts, which become checkpoints of the next item placed.
#include "engine/document/CustomRVData.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "platform/base/SysUtils.h"

namespace rvrtfreadfields_detail {

// Turns field codes held by the RTF reader into link targets, merge names and label items.
// FindFieldCode picks the code that applies, from the reader's current state first and its saved
// codes after; GetHyperlinkTarget parses it through ParseHyperlinkTarget and keeps the last
// result, since the same code is asked for run after run. The reader's callbacks DoNewSeq,
// DoNewPageNumber and DoNewPageCount build an item, give it a paragraph number and hand it to
// AddLabelItem, which attaches the enclosing link and inserts it. RTFReader must be set before the
// callbacks run, as they dereference it unchecked.
bool StartsWith(const TRVUnicodeString& s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

// From the end towards the start, a backslash or a double quote after a backslash loses that
// backslash; the escaped character is not looked at again.
TRVUnicodeString Unescape(TRVUnicodeString s) {
  // i is one past the character under test, so s[i - 2] exists while i is at least 2. With the
  // four characters a\\b, the second backslash removes the first at i = 3, giving a\b, and the
  // scan then steps past the kept one instead of pairing it again.
  for (std::size_t i = s.size(); i >= 2; --i) {
    const char16_t c = s[i - 1];
    if ((c == u'\\' || c == u'"') && s[i - 2] == u'\\') {
      s.erase(i - 2, 1);
      if (i < 3) break;
      --i;  // the escaped character stays as it is
    }
  }
  return s;
}

// The value of a switch starting at Pos: quoted (to the next unescaped quote) or up to the next
// space; a quote or backslash after a backslash inside it loses the backslash.
TRVUnicodeString SwitchValue(const TRVUnicodeString& s, std::size_t& Pos) {
  while (Pos < s.size() && s[Pos] == u' ') ++Pos;
  TRVUnicodeString value;
  if (Pos < s.size() && s[Pos] == u'"') {
    ++Pos;
    while (Pos < s.size()) {
      const char16_t c = s[Pos];
      if (c == u'\\' && Pos + 1 < s.size() && (s[Pos + 1] == u'"' || s[Pos + 1] == u'\\')) {
        value.push_back(s[Pos + 1]);
        Pos += 2;
        continue;
      }
      if (c == u'"') {
        ++Pos;
        break;
      }
      value.push_back(c);
      ++Pos;
    }
    return value;
  }
  while (Pos < s.size() && s[Pos] != u' ') {
    const char16_t c = s[Pos];
    if (c == u'\\' && Pos + 1 < s.size() && (s[Pos + 1] == u'"' || s[Pos + 1] == u'\\')) {
      value.push_back(s[Pos + 1]);
      Pos += 2;
      continue;
    }
    value.push_back(c);
    ++Pos;
  }
  return value;
}

}  // namespace rvrtfreadfields_detail

// Fragments, network paths, URLs and drive paths come back unchanged. A rooted target takes just
// the root or drive of BasePath; anything else is appended to BasePath as is, with no separator
// added, so "C:\docs\" and "a.htm" give "C:\docs\a.htm".
TRVUnicodeString TRVRTFReaderProperties::MakeAbsolutePath(const TRVUnicodeString& Target,
                                                          const TRVUnicodeString& BasePath) {
  if (Target.empty() || Target[0] == u'#' || rvrtfreadfields_detail::StartsWith(Target, u"\\\\") ||
      rvrtfreadfields_detail::StartsWith(Target, u"//"))
    return Target;
  // A colon alone does not make a target absolute: it must also be a URL or have the colon as its
  // second character, as in "C:\a.htm". Otherwise the target goes on to be resolved as a relative
  // path.
  if (Target.find(u':') != TRVUnicodeString::npos && (IsUrl(Target) || (Target.size() > 1 && Target[1] == u':')))
    return Target;
  if (Target[0] == u'\\' || Target[0] == u'/') return UrlRootOrDriveOf(BasePath) + Target;
  return BasePath + Target;
}

// The result points into strings held by the reader, or is null if no code matches, so callers use
// it at once and do not store it.
const TRVUnicodeString* TRVRTFReaderProperties::FindFieldCode(bool Merge) const {
  if (!RTFReader) return nullptr;
  // Asked for every text run: codes are looked at in place, without copies.
  auto matches = [this, Merge](const TRVUnicodeString& code) {
    std::size_t first = 0;
    while (first < code.size() && code[first] <= u' ') ++first;
    if (first >= code.size()) return false;
    auto test = [this, Merge](const TRVUnicodeString& t) {
      return Merge ? RTFReader->IsMergeField(t) : RTFReader->IsHyperlinkField(t);
    };
    // A substring is built only when the code has leading blanks or control characters; a code
    // that is all blanks never matches.
    return first == 0 ? test(code) : test(code.substr(first));
  };
  // The current state's own code wins over the saved ones, which are tried from index 0 upwards.
  const TRVUnicodeString& own = RTFReader->RTFState()->FieldCode();
  if (matches(own)) return &own;
  for (int i = 0; i < RTFReader->SavedFieldCodeCount(); ++i) {
    const TRVUnicodeString& code = RTFReader->SavedFieldCode(i);
    if (matches(code)) return &code;
  }
  return nullptr;
}

// Never returns null: without events from the document, a default object is created on first use
// and stays owned by this reader object.
TRVDataRootEvents* TRVRTFReaderProperties::RootEvents() {
  if (TRVDataRootEvents* events = RVData ? RVData->GetRootEvents() : nullptr) return events;
  if (!FDefaultRootEvents) FDefaultRootEvents = std::make_unique<TRVDataRootEvents>();
  return FDefaultRootEvents.get();
}

// rfind with position 0 can match only at the start, so it is a prefix test that does not scan the
// whole code. Case and outer blanks are ignored: " REF _sidenote3" matches.
bool TRVRTFReaderProperties::IsSidenoteMarkField(const TRVUnicodeString& FieldCode) {
  return LowerCaseUnicode(Trim(FieldCode)).rfind(u"ref _sidenote", 0) == 0;
}

bool TRVRTFReaderProperties::IsInHyperlink() {
  const TRVUnicodeString* found = FindFieldCode(false);
  return found && !IsSidenoteMarkField(*found);
}

void TRVRTFReaderProperties::DoBookmarkStart(TObject* /*Sender*/, const TRVUnicodeString& BookmarkName) {
  // The writer marks each side note's number with a bookmark of its own for the reference in the
  // note's text: no bookmark of the document.
  if (LowerCaseUnicode(BookmarkName).rfind(u"_sidenote", 0) == 0) return;
  // A later start before any item replaces the pending one.
  FBookmarkName = BookmarkName;
}

// On false the three outputs are empty if no link field encloses the text or the field refers to a
// side note's mark.
bool TRVRTFReaderProperties::GetHyperlinkTarget(TRVUnicodeString& Target, TRVUnicodeString& Hint,
                                                TRVUnicodeString& Extras) {
  const TRVUnicodeString* found = FindFieldCode(false);
  if (!found || IsSidenoteMarkField(*found)) {
    Target.clear();
    Hint.clear();
    Extras.clear();
    return false;
  }
  if (!FLinkOfCode.Known || FLinkOfCode.Code != *found) {
    // Known is cleared before parsing and set after the code is stored, so an exception halfway
    // cannot leave a partly filled result that looks valid.
    FLinkOfCode.Known = false;
    FLinkOfCode.IsLink = ParseHyperlinkTarget(*found, FLinkOfCode.Target, FLinkOfCode.Hint, FLinkOfCode.Extras);
    FLinkOfCode.Code = *found;
    FLinkOfCode.Known = true;
  }
  Target = FLinkOfCode.Target;
  Hint = FLinkOfCode.Hint;
  Extras = FLinkOfCode.Extras;
  return FLinkOfCode.IsLink;
}

bool TRVRTFReaderProperties::ParseHyperlinkTarget(const TRVUnicodeString& Found, TRVUnicodeString& Target,
                                                  TRVUnicodeString& Hint, TRVUnicodeString& Extras) {
  Target.clear();
  Hint.clear();
  Extras.clear();
  TRVUnicodeString code = Trim(Found);
  if (code.empty()) return false;
  if (code[0] == u'\\') code.erase(0, 1);
  // The upper-case copy serves just to recognise the keyword; values are taken from code, whose
  // case matters in paths and bookmark names.
  const TRVUnicodeString upper = UpperCaseUnicode(code);
  if (rvrtfreadfields_detail::StartsWith(upper, u"HYPERLINK")) {
    int start = 0, len = 0;
    // A switch before any argument ("\\l" alone) leaves the target empty.
    Target = RTFReader->GetFieldCommandValueEx(code, start, len, false);
    TRVUnicodeString rest = code;
    // start is 1-based, with 0 meaning that no argument was found. The argument is cut out before
    // the keyword because start counts from the beginning of code; removing the 9 characters of
    // HYPERLINK first would shift it.
    if (start > 0) rest.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len));
    rest.erase(0, std::min<std::size_t>(9, rest.size()));
    Extras = Trim(rest);
    Target = rvrtfreadfields_detail::Unescape(Target);
    // Switches of the extra text: "\o" the hint, "\l" a location in the target.
    TRVUnicodeString location;
    bool inQuotes = false;
    for (std::size_t i = 0; i < Extras.size(); ++i) {
      const char16_t c = Extras[i];
      // Quoted text is skipped so that a backslash inside a path or hint is not taken for a
      // switch. An escaped quote does not end the quoted part.
      if (c == u'"' && (i == 0 || Extras[i - 1] != u'\\')) {
        inQuotes = !inQuotes;
        continue;
      }
      if (inQuotes || c != u'\\' || i + 2 >= Extras.size() || Extras[i + 2] != u' ') continue;
      const char16_t sw = Extras[i + 1];
      if (sw != u'o' && sw != u'l') continue;
      std::size_t pos = i + 3;
      TRVUnicodeString value = rvrtfreadfields_detail::SwitchValue(Extras, pos);
      if (sw == u'o')
        Hint = value;
      else
        location = value;
      // SwitchValue leaves pos behind the value and the loop adds one, hence pos - 1. For \l
      // "top", i = 0 starts the value at 3, pos ends at 8 and the scan goes on from there, so the
      // value's quotes never toggle inQuotes.
      i = pos > 0 ? pos - 1 : pos;
    }
    if (!location.empty()) {
      // "a.htm" with location "top" becomes "a.htm#top"; an empty target becomes "#top", a link
      // within the document that MakeAbsolutePath leaves alone.
      if (location[0] != u'#') location.insert(0, u"#");
      Target += location;
    }
    // Decoding comes before the base path is added, so percent signs in BasePath itself are not
    // decoded.
    if (!RVData->GetOptions().Contains(rvoPercentEncodedURL)) Target = DecodeUrlText(Target, false);
    if (FBasePathLinks) Target = MakeAbsolutePath(Target, BasePath);
    return true;
  }
  if (rvrtfreadfields_detail::StartsWith(upper, u"REF") || rvrtfreadfields_detail::StartsWith(upper, u"PAGEREF")) {
    // References become links inside the document, marked by the leading "#"; Hint and Extras stay
    // empty for them.
    Target = u"#" + RTFReader->GetFieldCommandValue(code);
    return true;
  }
  return false;
}

// False also covers a merge field whose code carries no name, so a true result comes with a
// non-empty FieldName.
bool TRVRTFReaderProperties::GetMergeFieldName(TRVUnicodeString& FieldName) {
  FieldName.clear();
  const TRVUnicodeString* found = FindFieldCode(true);
  if (!found) return false;
  FieldName = RTFReader->GetFieldCommandValue(Trim(*found));
  return !FieldName.empty();
}

// Takes ownership of Item at once, so it is freed if anything before the insertion throws; release
// passes it on to InsertItem. The link is looked up here, at the moment the item is placed.
void TRVRTFReaderProperties::AddLabelItem(TCustomRVItemInfo* Item, TRVRTFPosition Position) {
  std::unique_ptr<TCustomRVItemInfo> owned(Item);
  owned->BeforeLoading(rvlfRTF);
  TRVUnicodeString name;
  TRVUnicodeString target, hint, extras;
  if (GetHyperlinkTarget(target, hint, extras)) {
    owned->Hint = hint;
    int styleNo = owned->StyleNo;
    TRVUnicodeString tag = owned->Tag;
    // The handler works on a local copy of the tag, which is written back afterwards; name starts
    // empty and goes to InsertItem as the handler leaves it.
    RootEvents()->ReadHyperlink(CurrentRVData, target, extras, rvlfRTF, name, styleNo, tag);
    owned->Tag = tag;
  }
  InsertItem(name, owned.release(), Position);
}

namespace rvrtfreadfields_detail {

bool DropField(const TRVRTFReader& Reader, bool SkipHiddenText) {
  return SkipHiddenText && Reader.RTFState()->CharProps()->FHidden;
}

}  // namespace rvrtfreadfields_detail

void TRVRTFReaderProperties::DoNewSeq(TObject* /*Sender*/, TRVRTFPosition Position, const TRVUnicodeString& SeqName,
                                      TRVRTFSeqType NumberingType, bool Reset, int StartFrom) {
  if (rvrtfreadfields_detail::DropField(*RTFReader, FSkipHiddenText)) return;
  // Position has to be settled before GetItemParaNo, whose result depends on it and in turn feeds
  // the text style lookup.
  if (FLineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  TRVUnicodeString name = SeqName;
  const TRVUnicodeString lower = LowerCaseUnicode(name);
  // Sequences of the file never join the numbering of notes.
  if (lower == u"@footnote@" || lower == u"@endnote@") name.insert(0, u"_");
  const int paraNo = GetItemParaNo(Position);
  // The cast relies on both enumerations listing the types in the same order up to upper Roman;
  // later values fall back to decimal. Keep the two in step when adding a type.
  const TRVSeqType type = NumberingType <= rtf_seqUpperRoman ? static_cast<TRVSeqType>(NumberingType) : rvseqDecimal;
  auto item =
      std::make_unique<TRVSeqItemInfo>(CurrentRVData, name, type, GetTextStyleNo(false, paraNo), StartFrom, Reset);
  item->ParaNo = paraNo;
  AddLabelItem(item.release(), Position);
}

// Shared by page numbers and page counts, which differ only in the item class created. Numbering
// types beyond upper Roman fall back to the default type, and the cast needs matching enumeration
// order here too.
void TRVRTFReaderProperties::AddPageField(TRVRTFPosition Position, TRVRTFPageNumberType NumberingType, bool PageCount) {
  if (rvrtfreadfields_detail::DropField(*RTFReader, FSkipHiddenText)) return;
  if (FLineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  const int paraNo = GetItemParaNo(Position);
  const TRVPageNumberType type =
      NumberingType <= rtf_pntUpperRoman ? static_cast<TRVPageNumberType>(NumberingType) : rvpntDefault;
  const int styleNo = GetTextStyleNo(false, paraNo);
  std::unique_ptr<TCustomRVItemInfo> item;
  if (PageCount)
    item = std::make_unique<TRVPageCountItemInfo>(CurrentRVData, type, styleNo);
  else
    item = std::make_unique<TRVPageNumberItemInfo>(CurrentRVData, type, styleNo);
  item->ParaNo = paraNo;
  AddLabelItem(item.release(), Position);
}

void TRVRTFReaderProperties::DoNewPageNumber(TObject* /*Sender*/, TRVRTFPosition Position,
                                             TRVRTFPageNumberType NumberingType) {
  AddPageField(Position, NumberingType, false);
}

void TRVRTFReaderProperties::DoNewPageCount(TObject* /*Sender*/, TRVRTFPosition Position,
                                            TRVRTFPageNumberType NumberingType) {
  AddPageField(Position, NumberingType, true);
}
