// The native format: the writer of whole documents and the reader that loads, inserts and appends
// RVF with style mapping and warnings. Object items write and read their own records; text
// records, checkpoints and document-level records are handled here.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVReadLimits.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVCollectionBuilder.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace {

// Kinds of records that are not items. The first number of a record header is a text style when it
// is 0 or more and a kind when it is negative, so these share the number space with the object
// items. They are part of the file format and must keep their values.
constexpr int RVFRecordVersion = -8;
constexpr int RVFRecordCheckpoint = -2;
constexpr int RVFRecordBackground = -7;
constexpr int RVFRecordDocumentData = -9;

// Sub-kinds of a document-data record, stored as the last number of its header. The writer below
// spells several of them as digits inside string literals, so a search for the constant misses
// those places.
constexpr int RVFDataTextStyles = 1;
constexpr int RVFDataParaStyles = 2;
constexpr int RVFDataLayout = 3;
constexpr int RVFDataListStyles = 4;
constexpr int RVFDataDocProperties = 5;
constexpr int RVFDataListMarkers = 6;
constexpr int RVFDataDocParameters = 7;
constexpr int RVFDataExtraDocument = 8;
constexpr int RVFDataStyleUnits = 9;
constexpr int RVFDataStyleTemplates = 10;
constexpr int RVFDataStyleTemplateNames = 11;
constexpr int RVFDataDocObjects = 12;
constexpr int RVFDataPixelsPerInch = 13;

TRVRawByteString Num(int N) { return std::to_string(N); }

// UTF-16LE bytes of a text.
TRVRawByteString TextBytes(const TRVUnicodeString& S) {
  TRVRawByteString r;
  r.resize(S.size() * 2);
  // The bytes are taken by shifts, so the result is the same on a machine of either byte order:
  // the letter A gives 41 00.
  for (std::size_t i = 0; i < S.size(); ++i) {
    r[2 * i] = static_cast<char>(S[i] & 0xFF);
    r[2 * i + 1] = static_cast<char>(S[i] >> 8);
  }
  return r;
}

TRVRawByteString QuotedHint(const TRVUnicodeString& Hint) {
  const TRVRawByteString e = EncodeRVFString(Hint);
  TRVRawByteString r = "\"";
  for (char c : e) {
    // A quote inside the hint is doubled, so that the closing quote can be told from it: a"b is
    // written as "a""b".
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// Streams a style collection with the component writer.
TRVRawByteString CollectionBytes(TCollection* Collection) {
  TMemoryStream ms;
  {
    // The writer is destroyed before the memory stream is read, so anything it still holds has
    // reached the stream by then.
    TWriter w(ms);
    w.WriteCollection(Collection);
  }
  return TRVRawByteString(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// A data part that is hex (read type 0) or raw bytes (2).
bool PartBytes(const TRVRawByteString& Part, int ReadType, TRVRawByteString& Bytes) {
  if (ReadType == 2) {
    Bytes = Part;
    return true;
  }
  if (Part.size() % 2 != 0) return false;
  Bytes = HexToAnsi(Part);
  // Fewer bytes than digit pairs mean that the decoding did not get through the whole part, so
  // damaged hex is refused.
  return Bytes.size() * 2 == Part.size();
}

// Hexadecimal UTF-16LE (four digits per code unit, low byte first) straight into text; false
// for a length that is not a multiple of 4 or a bad digit. The digits are the bytes of the
// units in little-endian order, so they are decoded as bytes into the text's own storage.
bool HexToText(std::string_view Hex, TRVUnicodeString& Text) {
  if (Hex.size() % 4 != 0) return false;
  Text.resize(Hex.size() / 4);
  const std::size_t bytes = Text.size() * 2;
  // The digits 41002620 decode to the bytes 41 00 26 20 and so to U+0041 and U+2026. A count below
  // the expected one means a bad digit, and the caller must not use the text then.
  if (DecodeHexPairs(Hex.data(), bytes, reinterpret_cast<std::uint8_t*>(Text.data())) != bytes) return false;
  // On a big-endian machine the bytes lie in the wrong order for the native units and are swapped
  // in place.
  if constexpr (std::endian::native != std::endian::little)
    for (char16_t& c : Text) c = static_cast<char16_t>((c >> 8) | (c << 8));
  return true;
}

}  // namespace

// ===================================================================================================
// Writer

namespace {

bool IsPageScope(int Scope) { return Scope == rvfss_Page || Scope == rvfss_FromPage; }

// Extra documents are written by their main document only, never from inside one.
thread_local int ExtraDocumentDepth = 0;

// Writes the records of one item range. Neighbouring text items that share a header are held back
// as a pending run and written by FlushText as one record with several text lines; objects,
// partial texts and checkpoints get records of their own. Whatever is written after a run must be
// preceded by FlushText, or the items would come out in the wrong order.
class TRVFWriter {
 public:
  TRVFWriter(TCustomRVData* Doc, TStream* Stream, int Scope, const TRVScreenAndDevice* sad)
      : Doc(Doc), Stream(Stream), Scope(Scope), SaD(sad) {
    TRVDataRootProperties* rp = Doc->GetRootProperties();
    if (rp) Options = rp->RVFOptions;
    St = Doc->GetRVStyle();
    Binary = Options.Contains(rvfoSaveBinary);
    UseNames = Options.Contains(rvfoUseStyleNames);
    PChars = Doc->GetOptions().Contains(rvoTagsArePChars);
  }

  // The read type tells the reader how a block is stored: 2 for raw bytes after a length, 0 for
  // one line of hex digits.
  int RT() const { return Binary ? 2 : 0; }

  void WriteCheckpoint(TRVCPInfo* CP) {
    if (!CP) return;
    // The record stands before the item it belongs to; the reader keeps it pending and attaches it
    // to the next item it inserts. The numbers after the tag are the two flags, which the reader
    // treats as optional.
    WriteRVFLine(Stream, "-2 1 0 0 0 " + EncodeRVFStringField(PChars, CP->Tag) + " " + (CP->RaiseEvent ? "1" : "0") +
                             " " + (CP->Persistent ? "1" : "0"));
    WriteRVFLine(Stream, EncodeRVFString(CP->Name));
  }

  void WriteBlock(const TRVRawByteString& Bytes) {
    if (Binary) {
      // In binary mode a four-byte length stands before the bytes and no line end follows them,
      // which is what the reader expects in rmBinary. An empty block is a bare zero length.
      const std::int32_t n = static_cast<std::int32_t>(Bytes.size());
      Stream->WriteBuffer(&n, 4);
      if (n > 0) Stream->WriteBuffer(Bytes.data(), n);
    } else {
      WriteRVFLine(Stream, AnsiToHex(Bytes));
    }
  }

  // A document-data record of two parts: a line, then a block.
  void WriteDataRecord(int SubKind, const TRVRawByteString& Line, const TRVRawByteString& Bytes) {
    // The fields are kind, number of parts, paragraph, options, read type, tag and sub-kind.
    // Binary text styles give -9 2 0 0 2 0 1, the same in hex -9 2 0 0 0 0 1.
    WriteRVFLine(Stream, "-9 2 0 0 " + Num(RT()) + " 0 " + Num(SubKind));
    WriteRVFLine(Stream, Line);
    WriteBlock(Bytes);
  }

  void WriteStyleCollection(int SubKind, TCollection* Collection) {
    WriteDataRecord(SubKind, "", CollectionBytes(Collection));
  }

  void WriteBackground(TColor Color, TObject* Background) {
    auto* bg = dynamic_cast<IRVFBackground*>(Background);
    if (!bg) return;
    const int style = bg->GetRVFBackgroundStyle();
    TGraphic* image = bg->GetRVFBackgroundImage();
    const TRVRawByteString tail = Num(style) + " " + Num(static_cast<int>(Color));
    // With no picture to store, the record has no data parts: style and colour are in the header.
    if (!image || image->GetEmpty() || style == 0) {
      WriteRVFLine(Stream, "-7 0 -1 0 0 0 " + tail);
      return;
    }
    WriteRVFLine(Stream, "-7 2 0 0 " + Num(RT()) + " 0 " + tail);
    TRVRawByteString cls;
    for (char16_t c : image->ClassName()) cls += static_cast<char>(c & 0xFF);
    WriteRVFLine(Stream, cls);
    WriteBlock(GraphicToBinaryString(image));
  }

  // ---- items ----

  // Record header fields of an item as the template: -1 for a continued line, except for the
  // first item of a saved page, which keeps its paragraph.
  int TemplateParaNo(int ItemNo, bool FirstOfRange) const {
    TCustomRVItemInfo* item = Doc->GetItem(ItemNo);
    if (item->GetSameAsPrev() && !(FirstOfRange && IsPageScope(Scope))) return -1;
    return item->ParaNo;
  }

  TRVRawByteString TextHeader(TCustomRVItemInfo* Item, int StyleNo, int Count, int ParaNo, bool ForceSameAsPrev,
                              bool WithHint) const {
    TRVItemOptions options = Item->ItemOptions;
    // Text lines go out as UTF-16 whatever the item says, so the option has to be set in the
    // stored header or the reader would take them for 8-bit text.
    options.Include(rvioUnicode);
    // An object without an associated style passes a negative number, which would be read back as
    // a record kind; it is raised to 0.
    TRVRawByteString header = EncodeRVFTextStyleRef(St, UseNames, std::max(StyleNo, 0)) + " " + Num(Count) + " " +
                              EncodeRVFItemParaRef(St, UseNames, ParaNo, ParaNo < 0) + " " +
                              Num(ItemOptionsForRVF(options, ForceSameAsPrev)) + " " + Num(Binary ? 0 : 3) + " " +
                              EncodeRVFStringField(PChars, Item->Tag);
    if (WithHint && !Item->Hint.empty()) header += " " + QuotedHint(Item->Hint);
    return header;
  }

  void WriteTextLine(const TRVUnicodeString& Text) { WriteRVFItemTextLine(Stream, TextBytes(Text), true, !Binary); }

  // The pending record: items First .. First + Count - 1, all text, packed by CanPack.
  void FlushText() {
    int first = PendingFirst, count = PendingCount;
    PendingCount = 0;
    if (count <= 0) return;
    TCustomRVItemInfo* item = Doc->GetItem(first);
    WriteCheckpoint(item->Checkpoint);
    if (MarkerFirst) {
      // The paragraph of a selection began with a list marker written before: its first text
      // must continue that paragraph.
      WriteRVFLine(Stream, TextHeader(item, item->StyleNo, 1, -1, true, false));
      WriteTextLine(Doc->GetItemTextW(first));
      MarkerFirst = false;
      ++first;
      --count;
      if (count == 0) return;
      item = Doc->GetItem(first);
    }
    WriteRVFLine(Stream, TextHeader(item, item->StyleNo, count, PendingParaNo, false, true));
    for (int i = first; i < first + count; ++i) WriteTextLine(Doc->GetItemTextW(i));
  }

  // The items of a run share one header, so style, paragraph, options, tag and hint must match
  // those of the first one. A checkpoint needs a record before its item and ends the run. A run
  // whose first item continues a line has PendingParaNo -1 and cannot grow, because the next item
  // would be read back as a continuation too.
  bool CanPack(int i) const {
    TCustomRVItemInfo* a = Doc->GetItem(PendingFirst);
    TCustomRVItemInfo* b = Doc->GetItem(i);
    return !b->GetSameAsPrev() && b->StyleNo >= 0 && b->StyleNo == a->StyleNo && b->ParaNo == a->ParaNo &&
           PendingParaNo == a->ParaNo &&
           ItemOptionsForRVF(b->ItemOptions, false) == ItemOptionsForRVF(a->ItemOptions, false) && b->Tag == a->Tag &&
           b->Hint == a->Hint && !b->Checkpoint;
  }

  // One record of one data part: the characters From .. To - 1 (caret offsets) of a text item,
  // or the empty text in the associated style of an object item.
  void WriteTextPart(int ItemNo, int From, int To, bool ForceParaNo) {
    TCustomRVItemInfo* item = Doc->GetItem(ItemNo);
    const int before = Doc->GetOffsBeforeItem(ItemNo);
    // The checkpoint belongs to the start of the item and is left out when the part begins later
    // in the text.
    if (From <= before) WriteCheckpoint(item->Checkpoint);
    const int style = item->StyleNo >= 0 ? item->StyleNo : item->GetAssociatedTextStyleNo();
    int para = item->ParaNo;
    // A part that starts inside the item continues a line, hence -1, unless a page is saved: there
    // it opens a paragraph of its own with the item's style.
    if (From > before || item->GetSameAsPrev()) para = ForceParaNo ? item->ParaNo : -1;
    WriteRVFLine(Stream, TextHeader(item, style, 1, para, MarkerFirst, true));
    TRVUnicodeString text;
    if (item->StyleNo >= 0) {
      const TRVUnicodeString& s = Doc->GetItemTextW(ItemNo);
      // Caret offsets count from 1, so From 2 and To 4 in hello give a = 1 and b = 3 and the text
      // el. The clamps keep offsets outside the text from reaching substr, and b cannot fall below
      // a.
      const int a = std::clamp(From - 1, 0, static_cast<int>(s.size()));
      const int b = std::clamp(To - 1, a, static_cast<int>(s.size()));
      text = s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    }
    WriteTextLine(text);
    MarkerFirst = false;
  }

  void WriteNonText(int ItemNo, int ParaNo, TRVMultiDrawItemPart* Part) {
    TCustomRVItemInfo* item = Doc->GetItem(ItemNo);
    WriteCheckpoint(item->Checkpoint);
    // A saved page numbers its list on its own: its markers restart at their current counter.
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item);
    const bool restart = marker && (IsPageScope(Scope) || Scope == rvfss_FullInPage);
    const int savedStart = marker ? marker->StartFrom : 0;
    const bool savedReset = marker ? marker->Reset : false;
    // The marker itself is changed for the duration of the call, since SaveRVF writes it from its
    // fields; both ways out put the old values back, or saving would alter the numbering of the
    // document.
    if (restart) {
      marker->StartFrom = marker->Counter;
      marker->Reset = true;
    }
    try {
      item->SaveRVF(Stream, Doc, ItemNo, ParaNo, Doc->GetItemTextW(ItemNo), Part, MarkerFirst, SaD);
    } catch (...) {
      if (restart) {
        marker->StartFrom = savedStart;
        marker->Reset = savedReset;
      }
      throw;
    }
    if (restart) {
      marker->StartFrom = savedStart;
      marker->Reset = savedReset;
    }
    MarkerFirst = false;
  }

  bool SwitchesToAssStyle(TCustomRVItemInfo* Item) const {
    return Item->StyleNo < 0 && Item->GetAssociatedTextStyleNo() >= 0 && Item->GetBoolValue(rvbpSwitchToAssStyleNo);
  }

  // Steps of the item range (StartItemNo .. EndItemNo with caret offsets).
  void WriteRange(int StartItemNo, int StartOffs, int EndItemNo, int EndOffs, TRVMultiDrawItemPart* StartPart,
                  TRVMultiDrawItemPart* EndPart, bool Root) {
    const bool forcePara = IsPageScope(Scope);
    // A range inside one text item needs no loop. The whole item does not take this way, so that
    // it goes through the pending run with its own paragraph number.
    if (StartItemNo == EndItemNo && Doc->GetItem(StartItemNo)->StyleNo >= 0 &&
        (StartOffs > Doc->GetOffsBeforeItem(StartItemNo) || EndOffs < Doc->GetOffsAfterItem(StartItemNo))) {
      WriteTextPart(StartItemNo, StartOffs, EndOffs, forcePara);
      return;
    }
    int progress = 0;
    const bool progressOn = Root && Doc->SaveProgressInit(progress, EndItemNo - StartItemNo, rvloRVFWrite);
    struct TDone {
      TCustomRVData* D;
      bool On;
      ~TDone() {
        if (On) D->SaveProgressDone(rvloRVFWrite);
      }
    } done{Doc, progressOn};
    const int first = StartItemNo, total = EndItemNo - StartItemNo;
    // A first item cut by a page break writes just its part, and the loop starts at the item after
    // it.
    if (StartPart) {
      WriteNonText(StartItemNo, Doc->GetItem(StartItemNo)->ParaNo, StartPart);
      ++StartItemNo;
      if (StartItemNo < Doc->ItemCount()) StartOffs = Doc->GetOffsBeforeItem(StartItemNo);
    } else if (Scope == rvfss_Selection) {
      const int p = Doc->GetFirstParaItem(StartItemNo);
      // A selection that begins inside a list paragraph takes the marker along, so that the pasted
      // text is still a list item. MarkerFirst then makes the next record continue the marker's
      // line.
      if (p < StartItemNo && Doc->GetItem(p)->StyleNo == ItemKindListMarker) {
        WriteNonText(p, Doc->GetItem(p)->ParaNo, nullptr);
        MarkerFirst = true;
      }
    }
    if (EndPart) {
      // The cut last item is taken out of the loop and written as a part after it.
      --EndItemNo;
      if (EndItemNo >= 0) EndOffs = Doc->GetOffsAfterItem(EndItemNo);
    }
    bool lastWasObject = false;
    for (int i = StartItemNo; i <= EndItemNo; ++i) {
      TCustomRVItemInfo* item = Doc->GetItem(i);
      if (progressOn) Doc->SaveProgressRun(progress, i - first, total, rvloRVFWrite);
      if (i == StartItemNo) {
        const bool atItemEnd = StartOffs >= Doc->GetOffsAfterItem(i);
        // A caret behind an object that hands typing over to its associated style stands for an
        // empty text in that style, provided that the object is the last one on its line.
        const bool assSwitch = Scope == rvfss_Selection && SwitchesToAssStyle(item) && atItemEnd &&
                               !(i + 1 < Doc->ItemCount() && Doc->GetItem(i + 1)->GetSameAsPrev());
        if (item->StyleNo >= 0 || assSwitch) {
          if (StartOffs > Doc->GetOffsBeforeItem(i) || forcePara) {
            FlushText();
            WriteTextPart(i, StartOffs, i == EndItemNo ? EndOffs : Doc->GetOffsAfterItem(i), forcePara);
            lastWasObject = false;
            continue;
          }
        } else if (StartOffs > Doc->GetOffsBeforeItem(i)) {
          // The caret is past this object, so the object is outside the range.
          continue;
        }
      }
      if (i > StartItemNo && PendingCount > 0 && CanPack(i)) {
        ++PendingCount;
        continue;
      }
      FlushText();
      const int para = TemplateParaNo(i, i == StartItemNo);
      if (item->StyleNo >= 0) {
        PendingFirst = i;
        PendingCount = 1;
        PendingParaNo = para;
        lastWasObject = false;
      } else {
        lastWasObject = true;
        // An object that ends the range belongs to it when the caret is behind it, at offset 1; at
        // offset 0 it stays out.
        if (i < EndItemNo || EndOffs >= 1) WriteNonText(i, para, nullptr);
      }
    }
    if (EndItemNo >= StartItemNo) {
      TCustomRVItemInfo* last = Doc->GetItem(EndItemNo);
      // The counterpart at the end: the range stops in front of an object that begins a paragraph,
      // and an empty text in its associated style keeps that paragraph in the selection.
      if (lastWasObject && Scope == rvfss_Selection && EndOffs == 0 && SwitchesToAssStyle(last) &&
          !last->GetSameAsPrev()) {
        WriteTextPart(EndItemNo, 0, 0, forcePara);
      } else if (PendingCount > 0 && PendingFirst + PendingCount - 1 == EndItemNo &&
                 EndOffs < Doc->GetOffsAfterItem(EndItemNo)) {
        // The last text of the run is cut by the end of the range. With items 4, 5 and 6 pending
        // and the end inside 6, the count drops to 2, items 4 and 5 go out as one record and 6
        // follows as a partial text.
        --PendingCount;
        const bool single = PendingCount == 0;
        FlushText();
        WriteTextPart(EndItemNo, single ? EndPartFrom(EndItemNo) : Doc->GetOffsBeforeItem(EndItemNo), EndOffs,
                      forcePara);
      } else {
        FlushText();
        if (EndItemNo == Doc->ItemCount() - 1 && EndOffs == 1 && !EndPart) WriteCheckpoint(Doc->NotAddedCP);
      }
    }
    if (EndPart && EndItemNo + 1 < Doc->ItemCount())
      WriteNonText(EndItemNo + 1, Doc->GetItem(EndItemNo + 1)->ParaNo, EndPart);
  }

  int EndPartFrom(int ItemNo) const { return Doc->GetOffsBeforeItem(ItemNo); }

  TCustomRVData* Doc;
  TStream* Stream;
  int Scope;
  const TRVScreenAndDevice* SaD;
  TRVStyle* St = nullptr;
  TRVFOptions Options;
  bool Binary = false, UseNames = false, PChars = false;
  // The run is items PendingFirst to PendingFirst + PendingCount - 1 without gaps; a count of 0
  // means there is none. PendingParaNo is the paragraph number for the header, -1 for a continued
  // line.
  int PendingFirst = -1, PendingCount = 0, PendingParaNo = 0;
  // Set after a marker was written ahead of the range and cleared by the next record written,
  // which has to continue the marker's line.
  bool MarkerFirst = false;
};

}  // namespace

bool RVFSaveItemSelection = true;
// When set, CheckTextStyle and CheckParaStyle accept numbers as they come and list numbers of
// markers are not mapped.
bool RVFSkipStyleChecks = false;
bool RVFUseNormalStyleTemplate = true;

// The order of the records matters to the reader: version first, then units, so that the lengths
// after them can be converted, then templates before the styles that refer to them, styles before
// the items, and the items last. An empty document writes nothing and counts as saved.
bool TCustomRVData::SaveRVFToStreamEx(TStream* Stream, int SaveScope, TColor Color, TObject* Background,
                                      TRVLayoutInfo* Layout, bool Root, const TRVScreenAndDevice* sad) {
  if (ItemCount() == 0) return true;
  try {
    TRVFWriter w(this, Stream, SaveScope, sad);
    if (SaveScope != rvfss_Selection) DoBeforeSaving();
    // The range first: asking for offsets brings items up to their styles' templates, which may
    // add styles, and the style records must hold them.
    int startNo = 0, startOffs = 0, endNo = 0, endOffs = 0;
    TRVMultiDrawItemPart *startPart = nullptr, *endPart = nullptr;
    TCustomRVItemInfo* selected = nullptr;
    GetSaveScopeRange(SaveScope, startNo, startOffs, endNo, endOffs, startPart, endPart, selected);
    // Version 1 with subversion 3 tells the reader that headers carry item options; the closing 2
    // says that strings are UTF-8.
    WriteRVFLine(Stream, "-8 1 3 2");
    TRVStyle* st = w.St;
    TRVDataRootProperties* rp = GetRootProperties();
    if (Root && st) {
      // Twips are announced by a record; pixels need none, because the resolution record below
      // lets the reader assume them.
      if (st->Units == rvstuTwips) {
        WriteRVFLine(Stream, "-9 1 0 0 0 0 9");
        WriteRVFLine(Stream, "1");
      }
      WriteRVFLine(Stream, "-9 1 0 0 0 0 13");
      WriteRVFLine(Stream, Num(GetScreenPixelsPerInch()));
    }
    if (SaveScope != rvfss_Selection && w.Options.Contains(rvfoSaveBack)) w.WriteBackground(Color, Background);
    if (Root && st) {
      const bool textAndPara = w.Options.Contains(rvfoSaveTextStyles) && w.Options.Contains(rvfoSaveParaStyles);
      const bool useTemplates = rp && rp->UseStyleTemplates;
      if (textAndPara && useTemplates && (!st->GetMainRVStyle() || st->SaveStyleTemplatesForNonMain)) {
        TRVStyleTemplateCollection* templates = st->StyleTemplates();
        if (w.Options.Contains(rvfoSaveStyleTemplatesOnlyNames)) {
          // Two lines per template, name and id, so three templates announce 6 parts.
          WriteRVFLine(Stream, "-9 " + Num(2 * templates->Count()) + " 0 0 0 0 11");
          for (int i = 0; i < templates->Count(); ++i) {
            WriteRVFLine(Stream, EncodeRVFString(templates->Items(i)->GetName()));
            WriteRVFLine(Stream, Num(templates->Items(i)->GetId()));
          }
        } else {
          w.WriteStyleCollection(RVFDataStyleTemplates, templates);
        }
        // Has to run before the styles are streamed below, so that they go out with the updated
        // properties.
        st->UpdateModifiedProperties();
      }
      // Template ids are stored only together with the templates.
      const bool savedIgnore = st->IgnoreStyleTemplates;
      // The flag is a setting of the live style sheet, so the old value returns on both ways out.
      st->IgnoreStyleTemplates = !(textAndPara && useTemplates);
      try {
        if (w.Options.Contains(rvfoSaveTextStyles)) w.WriteStyleCollection(RVFDataTextStyles, st->TextStyles());
        if (w.Options.Contains(rvfoSaveParaStyles)) {
          w.WriteStyleCollection(RVFDataParaStyles, st->ParaStyles());
          w.WriteStyleCollection(RVFDataListStyles, st->ListStyles());
        }
      } catch (...) {
        st->IgnoreStyleTemplates = savedIgnore;
        throw;
      }
      st->IgnoreStyleTemplates = savedIgnore;
    }
    if (Root && !IsPageScope(SaveScope)) {
      if (w.Options.Contains(rvfoSaveDocProperties)) {
        if (rp && !rp->DocProperties.empty()) {
          WriteRVFLine(Stream, "-9 " + Num(static_cast<int>(rp->DocProperties.size())) + " 0 0 0 0 5");
          for (const TRVUnicodeString& s : rp->DocProperties) WriteRVFLine(Stream, EncodeRVFString(s));
        }
        TRVDocParameters* params = GetDocParameters(false);
        // The header must announce the number of lines that SaveToRVF writes; a different count
        // would make the reader take items for parameters or the reverse.
        const int n = params ? params->GetRVFLineCount() : 0;
        if (n > 0) {
          WriteRVFLine(Stream, "-9 " + Num(n) + " 0 0 0 0 7");
          params->SaveToRVF(Stream);
        }
      }
      if (w.Options.Contains(rvfoSaveDocObjects)) {
        auto* objects = dynamic_cast<TCollection*>(GetDocObjects());
        if (objects && objects->Count() > 0) {
          TRVCollectionBuilder builder(nullptr, objects);
          w.WriteDataRecord(RVFDataDocObjects, "", CollectionBytes(&builder));
        }
      }
    }
    if (IsPageScope(SaveScope) && Layout) {
      if (startNo >= 0 && endNo >= startNo) {
        TCustomRVItemInfo* firstItem = GetItem(startNo);
        // The layout records that the page begins inside a paragraph, and the marker at the head
        // of that paragraph if it has one, since the marker itself lies before the saved range.
        if (startOffs > GetOffsBeforeItem(startNo) || firstItem->GetSameAsPrev() || firstItem->GetBR()) {
          Layout->FirstParaAborted = 1;
          const int p = GetFirstParaItem(startNo);
          if (p < startNo) {
            if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(GetItem(p))) {
              Layout->FirstMarkerListNo = m->ListNo;
              Layout->FirstMarkerLevel = m->Level;
            }
          }
        }
        if (endOffs < GetOffsAfterItem(endNo) ||
            (endNo + 1 < ItemCount() && (GetItem(endNo + 1)->GetSameAsPrev() || GetItem(endNo + 1)->GetBR())))
          Layout->LastParaAborted = 1;
        if (GetRootData() == this) {
          auto* marker = dynamic_cast<TRVMarkerItemInfo*>(FindPreviousMarker(startNo - 1));
          TRVMarkerList* markers = GetMarkers(false);
          const int index = marker && markers ? marker->GetIndexInList(markers) : -1;
          if (index >= 0) {
            // Stores the markers up to the last one before the page, index + 1 of them, so that
            // numbering on the page can go on from them.
            WriteRVFLine(Stream, "-9 2 0 0 " + Num(w.RT()) + " 0 6");
            WriteRVFLine(Stream, "");
            if (w.Binary)
              markers->SaveToStream(Stream, index + 1, true);
            else
              markers->SaveTextToStream(Stream, index + 1);
          }
        }
      }
    }
    if (SaveScope != rvfss_Selection && rp && GetFlags().Contains(rvflRoot) && ExtraDocumentDepth == 0) {
      ++ExtraDocumentDepth;
      // The counter is per thread and drops in a destructor, so a failed save does not block later
      // ones.
      struct TDepth {
        ~TDepth() { --ExtraDocumentDepth; }
      } depth;
      for (const TRVExtraDocument& extra : rp->ExtraDocumentEntries()) {
        if (!extra.Document || extra.Document == this) continue;
        TMemoryStream ms;
        if (!extra.Document->SaveRVFToStreamEx(&ms, rvfss_Full, clNone, nullptr, nullptr, true, nullptr))
          throw EWriteError("extra document not saved");
        w.WriteDataRecord(
            RVFDataExtraDocument, EncodeRVFString(extra.Name),
            TRVRawByteString(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize())));
      }
    }
    // Comes after the list styles, because the reader maps the marker's list number in the layout
    // through the list map they produce. It also needs FirstParaAborted and the fields next to it,
    // which are filled above.
    if (SaveScope != rvfss_Selection && Layout && w.Options.Contains(rvfoSaveLayout)) {
      const bool onlyPageInfo = GetRootData() != this;
      WriteRVFLine(Stream, "-9 2 0 0 " + Num(w.RT()) + " 0 3");
      WriteRVFLine(Stream, "");
      if (w.Binary)
        Layout->SaveToStream(Stream, true, onlyPageInfo);
      else
        Layout->SaveTextToStream(Stream, onlyPageInfo);
    }
    if (SaveScope == rvfss_Selection) {
      // A selection inside a nested document is written by that document. Root is false there, so
      // styles and document records are not repeated; its own version line simply sets the same
      // reader fields again.
      if (TCustomRVData* chosen = GetChosenRVData())
        return chosen->SaveRVFToStreamEx(Stream, rvfss_Selection, clNone, nullptr, nullptr, false, sad);
    }
    if (selected) {
      if (RVFSaveItemSelection) selected->SaveRVFSelection(Stream, this, -1, selected->ParaNo);
      return true;
    }
    if (startNo < 0 || endNo < startNo || endNo >= ItemCount()) return true;
    w.WriteRange(startNo, startOffs, endNo, endOffs, startPart, endPart, Root);
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

bool TCustomRVData::SaveRVFToStream(TStream* Stream, bool SelectionOnly, TColor Color, TObject* Background,
                                    TRVLayoutInfo* Layout, bool Root) {
  return SaveRVFToStreamEx(Stream, GetRVFSaveScope(SelectionOnly), Color, Background, Layout, Root, nullptr);
}

bool TCustomRVData::SaveRVF(const TRVUnicodeString& FileName, bool SelectionOnly, TColor Color, TObject* Background,
                            TRVLayoutInfo* Layout, bool Root) {
  return RVSaveFileSafely(FileName, [&](TStream* Stream) {
    return SaveRVFToStream(Stream, SelectionOnly, Color, Background, Layout, Root);
  });
}

// ===================================================================================================
// Reader

namespace {

// Reads a stream as a state machine. Read cuts the bytes into parts according to ReadMode;
// ProcessPart hands a part on according to ReadState: a header sets up the record, the next
// DataCount parts fill it, and then a header is due again. InsertItem is the one way by which
// items reach the document. A false result from a part ends the read, with the items inserted so
// far left in place.
class TRVFReader {
 public:
  TRVFReader(TCustomRVData* Doc, bool AllowReplaceStyles, bool AppendMode, int AppendParaNo, bool EditFlag)
      : Doc(Doc),
        AllowReplaceStyles(AllowReplaceStyles),
        AppendMode(AppendMode),
        EditFlag(EditFlag),
        AppendParaNo(AppendParaNo) {
    St = Doc->GetRVStyle();
    Root = Doc->GetRootProperties();
    if (Root) Options = Root->RVFOptions;
    CodePage = St ? St->DefCodePage : 0;
  }
  ~TRVFReader() {
    // A pending checkpoint belongs to the reader unless it is the document's own end checkpoint,
    // lent to it at the start.
    if (PendingCP != Doc->NotAddedCP) delete PendingCP;
  }

  void Warn(TRVFWarning W) {
    // Warnings gather in a set on the root, so repeated ones count once; without a root they are
    // dropped.
    if (Root) Root->RVFWarnings.Include(W);
  }

  bool Read(const char* Data, std::size_t Size, int& Index, int& NewItemCount);

  TCustomRVData* Doc;
  TRVStyle* St = nullptr;
  TRVDataRootProperties* Root = nullptr;
  TRVFOptions Options;
  TRVCodePage CodePage = 0;
  TRVLayoutInfo* Layout = nullptr;
  TColor* Color = nullptr;
  IRVFBackground* Background = nullptr;
  bool AllowReplaceStyles, AppendMode, EditFlag;
  int AppendParaNo;
  bool FailedBecauseOfProtect = false, FullReformat = false;
  // Style templates and their names: the caller's, or made by this read (then owned).
  TRVStyleTemplateCollection* StyleTemplates = nullptr;
  TRVStyleTemplateNameList* TemplateNames = nullptr;
  std::unique_ptr<TRVStyleTemplateCollection> OwnTemplates;
  std::unique_ptr<TRVStyleTemplateNameList> OwnNames;
  bool TemplatesRead = false;
  TRVRawByteString BackgroundClass;
  TRVUnicodeString ExtraName;
  bool ExtraNameRead = false;

  // header
  int StyleNo = 0, ParaNo = 0, ReadType = 0, ExtraValue = 0, DataCount = 0, DataRead = 0;
  // Set by a version record. SubVersion decides whether headers carry item options, so a stream
  // without such a record is read without them.
  int Version = 1, SubVersion = 0;
  bool UTF8Strings = false, UTF8Complete = false, AssStyleNameUsed = false;
  bool CPRaiseEvent = false, CPPersistent = false;
  TRVUnicodeString CPTag, Name;
  std::unique_ptr<TCustomRVItemInfo> Item;  // object item or text template
  TRVFReadState ReadState = rstHeader;
  // How Read cuts the next part. The Before modes mean that one more line end is due before raw
  // data begins; rmAfterUnicode means that the last raw text still has its separator to skip.
  TRVFReadMode ReadMode = rmText;
  TRVCPInfo* PendingCP = nullptr;
  TRVCPInfo* PrevCP = nullptr;
  // Holds until the document has taken in the first item, since that one may join the text around
  // the insertion point.
  bool FirstPending = true;
  int InsertIndex = 0, FirstIndex = -1, Inserted = 0;
  // Maps from style numbers in the file to numbers in the sheet, made by a merge; null means that
  // the numbers are used as they are. They are shared with the readers of nested documents.
  std::shared_ptr<TRVStyleMapping> TextMap, ParaMap, ListMap;
  // The innermost read in progress on this thread; a nested read finds the one around it here.
  static thread_local TRVFReader* Active;
  // How deep the document read lies in the documents being read around it (0: the outermost).
  int Depth = 0;
  // The units of the file's lengths: a whole document's stream names them (twips by a record of
  // its own, pixels by its screen resolution's record without one); a stream of a part of a
  // document names none, and its lengths are in the units of the sheet it was written with.
  TRVStyleUnits FileUnits = rvstuPixels;
  bool FileUnitsKnown = false;
  // While an item reads its lines: the documents it holds are read from the same file.
  bool ReadingItem = false;

  // Whether lengths read are to be converted into the style sheet's units.
  bool UnitsDiffer() const { return St && FileUnitsKnown && FileUnits != St->Units; }
  // Converts lengths read into the style sheet's units. The conversions take a length to be in
  // the units of the sheet they are given, so the sheet speaks of the file's units meanwhile.
  template <typename F>
  void ConvertFromFileUnits(F&& Convert) {
    struct TRestore {
      TRVStyle* Sheet;
      TRVStyleUnits Units;
      ~TRestore() { Sheet->Units = Units; }
    } restore{St, St->Units};
    St->Units = FileUnits;
    Convert(restore.Units);
    Warn(rvfwConvUnits);
  }

  bool CheckTextStyle(int& S) {
    if (RVFSkipStyleChecks) return true;
    if (S < 0 || S == StyleNoFromParagraph || !St) return true;
    // A style found by name already has a number of this sheet, so mapping it again would pick a
    // wrong one. With a map of 0 to 0 and 1 to 4, the stored number 1 becomes 4.
    if (TextMap && !AssStyleNameUsed) {
      if (S < TextMap->Count()) {
        S = TextMap->Get(S);
      } else {
        Warn(rvfwConvUnknownStyles);
        if (!Options.Contains(rvfoConvUnknownStylesToZero)) return false;
        S = 0;
      }
    }
    if (S >= St->TextStyles()->Count()) {
      Warn(rvfwConvUnknownStyles);
      if (!Options.Contains(rvfoConvUnknownStylesToZero)) return false;
      S = 0;
    }
    return true;
  }

  bool CheckParaStyle(int& P) {
    if (RVFSkipStyleChecks) return true;
    if (P < 0 || !St) return true;
    if (ParaMap) {
      if (P >= ParaMap->Count()) {
        Warn(rvfwConvUnknownStyles);
        return false;
      }
      P = ParaMap->Get(P);
    }
    if (P >= St->ParaStyles()->Count()) {
      Warn(rvfwConvUnknownStyles);
      if (!Options.Contains(rvfoConvUnknownStylesToZero)) return false;
      P = 0;
    }
    return true;
  }

  // Field order is style or kind, number of parts, paragraph, item options, read type, tag, then
  // fields of the kind. The reads advance P, so their order is the format. The item is created in
  // the middle, since the options are stored in it and its class reads the tail of the line.
  bool ParseHeader(const TRVRawByteString& Line, std::size_t BytesLeft) {
    const char* P = Line.c_str();
    DataRead = 0;
    AssStyleNameUsed = false;
    Item.reset();
    // Style numbers are the common case; only a quoted name needs the style sheet's lookup.
    if (*P != '"') {
      if (!ReadRVFInteger(P, StyleNo)) return false;
    } else if (!ReadRVFTextStyleRef(St, P, StyleNo, AssStyleNameUsed, UTF8Strings)) {
      return false;
    }
    if (StyleNo == RVFRecordVersion) {
      // No data parts follow, and the next line is a header again. The third number is optional;
      // without it the string encoding stays as it was.
      DataCount = 0;
      if (!ReadRVFInteger(P, Version) || !ReadRVFInteger(P, SubVersion)) return false;
      int level = 0;
      if (*P && ReadRVFInteger(P, level)) {
        UTF8Strings = level > 0;
        UTF8Complete = level > 1;
      }
      return true;
    }
    if (!ReadRVFInteger(P, DataCount)) return false;
    // Every data part takes at least one byte except a last empty one: a count the bytes left
    // cannot hold is damage, not a reason to loop or allocate.
    if (DataCount < 0 || static_cast<std::size_t>(DataCount) > BytesLeft + 1) return false;
    bool paraNameUsed = false;
    if (*P != '"') {
      if (!ReadRVFInteger(P, ParaNo)) return false;
    } else if (!ReadRVFParaStyleRef(St, P, ParaNo, paraNameUsed, UTF8Strings)) {
      return false;
    }
    const bool special =
        StyleNo == RVFRecordDocumentData || StyleNo == RVFRecordBackground || StyleNo == RVFRecordCheckpoint;
    if (!special) {
      Item = CreateItemByStyleNo(StyleNo, Doc);
      if (Item) {
        // A header without an options field leaves the text marked as 8-bit; otherwise the options
        // read below replace this.
        if (StyleNo >= 0) Item->ItemOptions.Exclude(rvioUnicode);
        Item->BeforeLoading(rvlfRVF);
      }
    }
    if (Version > 0 && SubVersion > 1) {
      int options = 0;
      if (!ReadRVFInteger(P, options)) return false;
      if (Item) Item->ItemOptions = ItemOptionsFromRVF(options);
    }
    if (!ReadRVFInteger(P, ReadType)) return false;
    TRVUnicodeString tag;
    if (!ReadRVFStringField(P, false, Version > 1 || SubVersion > 2, CodePage, UTF8Strings, tag)) return false;
    if (StyleNo == RVFRecordDocumentData) {
      if (!ReadRVFInteger(P, ExtraValue)) return false;
      if (ExtraValue == RVFDataDocParameters && AllowReplaceStyles && Options.Contains(rvfoLoadDocProperties)) {
        // The stored lines hold just the values that differ from the defaults, so values left from
        // before would survive without this reset.
        if (TRVDocParameters* params = Doc->GetDocParameters(false)) params->Reset();
      }
      return true;
    }
    if (StyleNo == RVFRecordCheckpoint) {
      CPTag = tag;
      int v = 0;
      CPRaiseEvent = false;
      CPPersistent = false;
      if (*P) {
        if (!ReadRVFInteger(P, v)) return false;
        CPRaiseEvent = v != 0;
      }
      if (*P) {
        if (!ReadRVFInteger(P, v)) return false;
        CPPersistent = v != 0;
      }
      return true;
    }
    if (StyleNo == RVFRecordBackground) {
      int style = 0, color = 0;
      if (!ReadRVFInteger(P, style) || !ReadRVFInteger(P, color)) return false;
      if (Options.Contains(rvfoLoadBack) && AllowReplaceStyles) {
        if (Color) *Color = static_cast<TColor>(color);
        if (Background) {
          Background->SetRVFBackgroundStyle(style);
          // The old picture goes at once, so a record without a picture clears it; part 1 brings
          // the new one.
          Background->SetRVFBackgroundImage(nullptr);
        }
      }
      return true;
    }
    if (Item) Item->Tag = tag;
    if (StyleNo >= 0) {
      // A style that cannot be placed fails the whole read; under rvfoConvUnknownStylesToZero it
      // becomes 0 instead.
      if (!CheckTextStyle(StyleNo)) return false;
      Item->StyleNo = StyleNo;
    }
    if (ParaNo >= 0 && !paraNameUsed && !CheckParaStyle(ParaNo)) return false;
    if (Item) return Item->ReadRVFHeaderTail(P, Doc, UTF8Strings, AssStyleNameUsed);
    return true;
  }

  // Inserts the current item (an object item, or a new text item for a text part).
  bool InsertItem(TCustomRVItemInfo* NewItem, TRVUnicodeString Text) {
    // Ownership passes to this function with the call. An item left out, because it is invalid or
    // a note inside a note, is freed here and the read goes on, so true means that reading can
    // continue and not that the item is in the document.
    std::unique_ptr<TCustomRVItemInfo> item(NewItem);
    if (!item->GetBoolValue(rvbpValid)) return true;
    // A note read into a note's text is left out, as an editor refuses it there.
    if (item->GetBoolValue(rvbpIsNote) && RVIsInNoteText(Doc)) return true;
    if (item->StyleNo < 0) {
      // Only the item's own lengths: the documents it holds were read by readers of their own,
      // which converted their items.
      if (UnitsDiffer())
        ConvertFromFileUnits([&](TRVStyleUnits Units) { item->ConvertToDifferentUnits(Units, St, false); });
      // The associated style is mapped like the style of a text; if it has no valid counterpart
      // the object is dropped together with its pending checkpoint.
      int ass = item->GetAssociatedTextStyleNo();
      if (ass >= 0 && ass != StyleNoFromParagraph && !AssStyleNameUsed) {
        if (!CheckTextStyle(ass)) {
          DropPendingCP();
          return true;
        }
        item->SetAssociatedTextStyleNo(ass);
      }
    }
    const bool continuesEditor = EditFlag && FirstPending;
    // Paragraph -1 asks to continue the line of the item before. That needs such an item, and one
    // that does not fill the width; else the item begins a paragraph with style 0.
    if (ParaNo < 0 && (continuesEditor || (InsertIndex > 0 && Doc->ItemCount() > 0 &&
                                           !Doc->GetItem(InsertIndex - 1)->GetBoolValue(rvbpFullWidth)))) {
      item->ItemOptions.Include(rvioSameAsPrev);
      item->ParaNo = continuesEditor ? Doc->GetCurParaStyleNo() : Doc->GetItem(InsertIndex - 1)->ParaNo;
    } else {
      item->ItemOptions.Exclude(rvioSameAsPrev);
      item->ParaNo = ParaNo < 0 ? 0 : ParaNo;
    }
    int incomingListNo = -1;
    auto* marker = item->StyleNo == ItemKindListMarker ? dynamic_cast<TRVMarkerItemInfo*>(item.get()) : nullptr;
    if (marker && !RVFSkipStyleChecks) {
      if (St && marker->ListNo >= 0) {
        if (ListMap) {
          if (marker->ListNo < ListMap->Count()) {
            // The number in the file is remembered, because the place of insertion may choose
            // another list for the marker; the map is then corrected below for the markers that
            // follow.
            incomingListNo = marker->ListNo;
            marker->ListNo = ListMap->Get(marker->ListNo);
          } else {
            Warn(rvfwConvUnknownStyles);
            marker->ListNo = 0;
          }
        }
        if (marker->ListNo >= St->ListStyles()->Count()) {
          Warn(rvfwConvUnknownStyles);
          marker->ListNo = St->ListStyles()->Count() > 0 ? 0 : -1;
        }
      }
    }
    if (FirstPending && AppendMode) {
      // Appending overrides the paragraph of the first item: below 0 it continues the last line
      // where possible, otherwise it begins a paragraph with the given style.
      if (AppendParaNo < 0) {
        if (InsertIndex > 0 && !Doc->GetItem(InsertIndex - 1)->GetBoolValue(rvbpFullWidth)) {
          item->ItemOptions.Include(rvioSameAsPrev);
          item->ParaNo = Doc->GetItem(InsertIndex - 1)->ParaNo;
        } else {
          item->ItemOptions.Exclude(rvioSameAsPrev);
          item->ParaNo = 0;
        }
      } else {
        item->ItemOptions.Exclude(rvioSameAsPrev);
        item->ParaNo = AppendParaNo;
      }
    }
    if (PendingCP) {
      // The document's end checkpoint now gets an item after it. It is taken out of its place and
      // the count, and the branch below counts it again when it is attached.
      if (PendingCP == Doc->NotAddedCP) {
        Doc->NotAddedCP = nullptr;
        --Doc->CPCount;
      }
      TRVCPInfo* cp = PendingCP;
      PendingCP = nullptr;
      if (EditFlag) {
        // An editor links the checkpoint itself when it takes the item.
        item->Checkpoint = cp;
        cp->ItemInfo = item.get();
      } else {
        ++Doc->CPCount;
        Doc->SetCP(item.get(), PrevCP, cp);
      }
      PrevCP = item->Checkpoint;
    }
    TCustomRVItemInfo* raw = item.get();
    bool later = false;  // not the first item, which the document took in itself
    if (FirstPending) {
      bool fullReformat = false;
      int newListNo = -1;
      // The document may take the item, absorb it and clear p, or refuse it, so the smart pointer
      // has to let go first. After a refusal p, if not null, is freed here.
      TCustomRVItemInfo* p = item.release();
      if (!Doc->InsertFirstRVFItem(InsertIndex, Text, p, EditFlag, fullReformat, newListNo)) {
        // In edit mode the checkpoint was linked to the item without being counted by the
        // document, so it is freed along with the item.
        if (p && p->Checkpoint && EditFlag) {
          delete p->Checkpoint;
          p->Checkpoint = nullptr;
        }
        delete p;
        FailedBecauseOfProtect = true;
        return false;
      }
      FullReformat = FullReformat || fullReformat;
      if (incomingListNo >= 0 && newListNo >= 0 && ListMap && incomingListNo < ListMap->Count())
        ListMap->Put(incomingListNo, newListNo);
      // An item the place took in without adding it (the list marker of a paragraph pasted into
      // the middle of a text) leaves the next item to go where the first would have gone: at the
      // caret, splitting the text there, rather than before the text the caret is in.
      if (!p) return true;
      FirstPending = false;
      raw = p;
      FirstIndex = InsertIndex;
    } else {
      // Inserting is given the text before it is moved into the item, and Inserted is called once
      // the item is in the list and its index is valid.
      raw->Inserting(Doc, Text, true);
      raw->ItemText = std::move(Text);
      Doc->GetItems()->Insert(InsertIndex, item.release());
      later = true;
    }
    // Counted as soon as it is in the document: a read that fails after still tells of it.
    const int at = InsertIndex++;
    ++Inserted;
    if (later) {
      raw->Inserted(Doc, at);
      Doc->DoOnAddSpecialItem(at);
    }
    if (raw->GetBoolValue(rvbpIsNote)) Doc->AfterReadNote(Doc, at);
    Doc->ControlAction(Doc, rvcaAfterRVFLoad, at, raw);
    if (!Doc->State.Contains(rvstLoadingAsPartOfItem)) raw->AfterLoading(rvlfRVF);
    return true;
  }

  // Part 0 of a background record is the picture's class, part 1 the picture.
  bool ReadBackgroundPart(const TRVRawByteString& Part) {
    if (DataRead == 0) {
      // The line with the class name is followed by a binary block when the read type is 2, so the
      // reading mode has to switch here.
      BackgroundClass = Part;
      if (ReadType == 2 && DataCount > 1) ReadMode = rmBeforeBinary;
      return true;
    }
    if (DataRead != 1) return true;
    TRVRawByteString bytes;
    if (!PartBytes(Part, ReadType, bytes)) return false;
    if (!Options.Contains(rvfoLoadBack) || !Background || bytes.empty()) return true;
    try {
      // Without a usable class name the graphic handler is left to choose the class from the data.
      TGraphicClass cls = Options.Contains(rvfoIgnoreGraphicClasses) || BackgroundClass.empty()
                              ? nullptr
                              : GraphicHandler->GetGraphicClass(AsciiToUnicode(BackgroundClass));
      TMemoryStream m;
      m.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      m.SetPosition(0);
      std::unique_ptr<TGraphic> g;
      if (cls) {
        g = GraphicHandler->CreateGraphic(cls);
        if (g) g->LoadFromStream(m);
      } else {
        g = GraphicHandler->LoadFromStream(m);
      }
      if (g && !g->GetEmpty()) Background->SetRVFBackgroundImage(std::move(g));
    } catch (...) {
      RVRethrowUnlessDataError();
      Warn(rvfwInvalidPicture);
    }
    return true;
  }

  void DropPendingCP() {
    if (PendingCP && PendingCP != Doc->NotAddedCP) delete PendingCP;
    PendingCP = nullptr;
  }

  // Template records count when both style kinds are merged and the insertion mode does not ignore
  // the source's templates. Otherwise they are skipped without failing the read.
  bool TemplatesUsable() const {
    return Root && Root->UseStyleTemplates && Root->RVFTextStylesReadMode == rvf_sInsertMerge &&
           Root->RVFParaStylesReadMode == rvf_sInsertMerge &&
           Root->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates;
  }

  // The name of the template an incoming id stood for: from the names read, else from the
  // templates read. Empty when unknown.
  bool SourceTemplateName(int Id, TRVUnicodeString& Name) const {
    if (Id < 0) return false;
    if (TemplateNames) {
      for (const auto& n : *TemplateNames)
        if (n.second == Id) {
          Name = n.first;
          return true;
        }
      return false;
    }
    if (StyleTemplates)
      if (TRVStyleTemplate* t = StyleTemplates->FindItemById(Id)) {
        Name = t->GetName();
        return true;
      }
    return false;
  }

  TRVStyleTemplate* SourceTemplate(int Id) const {
    return StyleTemplates && !TemplateNames ? StyleTemplates->FindItemById(Id) : nullptr;
  }

  TRVStyleTemplate* TargetByName(int Id, bool NormalFallback) const {
    TRVStyleTemplateCollection* own = St->StyleTemplates();
    TRVUnicodeString name;
    // Ids are local to a file, so the way from one to a template of this sheet goes through the
    // name: id 7 named Quote in the file finds the sheet's Quote whatever its id.
    TRVStyleTemplate* t = SourceTemplateName(Id, name) ? own->FindItemByName(name) : nullptr;
    if (!t && NormalFallback && RVFUseNormalStyleTemplate) t = own->NormalStyleTemplate();
    return t;
  }

  // Template ids of styles read from the file are made to refer to the document's templates of
  // the same names (or lost where the document cannot take them).
  void ReconcileTemplates(int Kind, TCustomRVInfos* Read) {
    const bool merging = Root && Root->UseStyleTemplates && Root->RVFTextStylesReadMode == rvf_sInsertMerge &&
                         Root->RVFParaStylesReadMode == rvf_sInsertMerge;
    if (!merging) {
      // A whole load keeps the ids, as the styles read replace those of the sheet; an insertion
      // clears them, since they would point at unrelated templates here.
      if (AllowReplaceStyles) return;
      for (int i = 0; i < Read->Count(); ++i) {
        auto* s = static_cast<TCustomFontOrParaRVInfo*>(Read->GetItem(i));
        s->StyleTemplateId = -1;
        if (auto* f = dynamic_cast<TFontInfo*>(s)) f->ParaStyleTemplateId = -1;
      }
      return;
    }
    const bool ignoreSource = !AllowReplaceStyles && Root->StyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates;
    // A whole load without template names only takes the ids; otherwise the target templates
    // shape the styles (for an insertion only with the target's formatting), after the styles'
    // changes on top of their source templates were worked out where those templates are known.
    const bool apply = (AllowReplaceStyles && TemplateNames) ||
                       (!AllowReplaceStyles && Root->StyleTemplateInsertMode == rvstimUseTargetFormatting);
    const bool derive = apply && !TemplateNames;
    TRVStyleTemplateCollection* own = St->StyleTemplates();
    for (int i = 0; i < Read->Count(); ++i) {
      if (Kind == RVFDataParaStyles) {
        auto* p = static_cast<TCustomRVParaInfo*>(Read->GetItem(i));
        TRVStyleTemplate* source = SourceTemplate(p->StyleTemplateId);
        TRVStyleTemplate* target = ignoreSource ? own->NormalStyleTemplate() : TargetByName(p->StyleTemplateId, true);
        // Needs the properties as they came from the file, so it has to run before the target
        // template is applied.
        if (derive) TRVStyleTemplate::UpdateModifiedParaStyleProperties(source, p);
        p->StyleTemplateId = target ? target->GetId() : -1;
        if (apply) TRVStyleTemplate::ApplyToParaStyle(target, p);
      } else {
        auto* f = static_cast<TFontInfo*>(Read->GetItem(i));
        TRVStyleTemplate* paraTarget =
            ignoreSource ? own->NormalStyleTemplate() : TargetByName(f->ParaStyleTemplateId, true);
        // With the source's templates ignored, a hyperlink style still gets the template named
        // Hyperlink; other text styles get none.
        TRVStyleTemplate* textTarget = ignoreSource ? (f->Jump ? own->FindItemByName(u"Hyperlink") : nullptr)
                                                    : TargetByName(f->StyleTemplateId, false);
        // One template in both roles is kept as the paragraph's template, so that it is not
        // applied twice.
        if (textTarget == paraTarget) textTarget = nullptr;
        TRVStyleTemplate* source = SourceTemplate(f->StyleTemplateId);
        TRVStyleTemplate* paraSource = SourceTemplate(f->ParaStyleTemplateId);
        const bool shape = apply && (textTarget || paraTarget);  // a style without targets stays
        if (shape && derive) TRVStyleTemplate::UpdateModifiedTextStyleProperties(source, f, paraSource);
        f->StyleTemplateId = textTarget ? textTarget->GetId() : -1;
        f->ParaStyleTemplateId = paraTarget ? paraTarget->GetId() : -1;
        if (shape) TRVStyleTemplate::ApplyToTextStyle(textTarget, f, paraTarget);
      }
    }
  }

  bool ReadStyles(int Kind, const TRVRawByteString& Part) {
    if (!St) return true;
    TRVRawByteString bytes;
    if (!PartBytes(Part, ReadType, bytes)) return false;
    const TRVFReaderStyleMode mode = Kind == RVFDataTextStyles
                                         ? (Root ? Root->RVFTextStylesReadMode : rvf_sInsertMerge)
                                         : (Root ? Root->RVFParaStylesReadMode : rvf_sInsertMerge);
    // The sheet goes over to the file's units first, so that the styles read can replace its own
    // without conversion.
    if (Kind != RVFDataListStyles && AllowReplaceStyles && Options.Contains(rvfoCanChangeUnits) &&
        St->Units != FileUnits)
      St->ConvertToDifferentUnits(FileUnits);
    if (bytes.empty() || mode == rvf_sIgnore) return true;
    TCustomRVInfos* target = Kind == RVFDataTextStyles   ? static_cast<TCustomRVInfos*>(St->TextStyles())
                             : Kind == RVFDataParaStyles ? static_cast<TCustomRVInfos*>(St->ParaStyles())
                                                         : static_cast<TCustomRVInfos*>(St->ListStyles());
    std::shared_ptr<TRVStyleMapping>& map = Kind == RVFDataTextStyles   ? TextMap
                                            : Kind == RVFDataParaStyles ? ParaMap
                                                                        : ListMap;
    // A map that exists already came from the surrounding read or an earlier record; merging again
    // could add the styles a second time.
    if (map) return true;
    std::unique_ptr<TCustomRVInfos> read;
    if (Kind == RVFDataTextStyles)
      read = std::make_unique<TFontInfos>(target->ItemClass(), St);
    else if (Kind == RVFDataParaStyles)
      read = std::make_unique<TParaInfos>(target->ItemClass(), St);
    else
      read = std::make_unique<TRVListInfos>(target->ItemClass(), St);
    if (!ReadCollectionBytes(bytes, read.get())) return false;
    // A list's start is held as every reader holds one, so that numbering on never overflows.
    if (Kind == RVFDataListStyles)
      for (int i = 0; i < read->Count(); ++i) {
        TRVListLevelCollection* levels = static_cast<TRVListInfos*>(read.get())->Items(i)->Levels();
        for (int k = 0; k < levels->Count(); ++k)
          levels->Items(k)->StartFrom = TRVListLevel::BoundedStart(levels->Items(k)->StartFrom);
      }
    if (UnitsDiffer()) ConvertFromFileUnits([&](TRVStyleUnits Units) { read->ConvertToDifferentUnits(Units); });
    if (Kind != RVFDataListStyles && !(AllowReplaceStyles && TemplatesRead) &&
        !(AllowReplaceStyles && !RVFUseNormalStyleTemplate))
      ReconcileTemplates(Kind, read.get());
    if (read->Count() == 0) return true;
    if (AllowReplaceStyles) {
      // A whole document keeps the ids of its lists, so that saving it again writes what was read.
      auto* lists = Kind == RVFDataListStyles ? static_cast<TRVListInfos*>(target) : nullptr;
      struct TKeepIds {
        TRVListInfos* Lists;
        explicit TKeepIds(TRVListInfos* L) : Lists(L) {
          if (Lists) Lists->FViroZereAllowAssignListID = true;
        }
        ~TKeepIds() {
          if (Lists) Lists->FViroZereAllowAssignListID = false;
        }
      } keepIds(lists);
      // The file's styles replace the sheet's, so its numbers are valid as they are and no map is
      // made.
      target->Assign(read.get());
      return true;
    }
    // MergeWith fills the map with the places where the incoming styles ended up. The text map
    // goes along for paragraph styles, whose references to text styles need it, so text styles
    // have to be read before them.
    map = std::make_shared<TRVStyleMapping>();
    target->MergeWith(read.get(), mode == rvf_sInsertMap ? rvs_merge_Map : rvs_merge_SmartMerge, *map, TextMap.get(),
                      Doc);
    return true;
  }

  // A component-streamed collection; data that is not one raises, which fails the read.
  bool ReadCollectionBytes(const TRVRawByteString& Bytes, TCollection* Target) {
    TMemoryStream ms;
    ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    ms.SetPosition(0);
    TReader r(ms);
    r.OnError = [this](TReader&, const UnicodeString&, bool& handled) {
      // An unknown property is skipped with a warning, so that a collection with more properties
      // than this program knows can still be read.
      Warn(rvfwUnknownStyleProperties);
      handled = true;
    };
    r.ReadCollection(Target);
    return true;
  }

  bool ReadStyleTemplates(const TRVRawByteString& Part) {
    if (!St || !TemplatesUsable()) return true;
    if (StyleTemplates) return false;  // a second collection
    OwnTemplates = std::make_unique<TRVStyleTemplateCollection>(nullptr);
    // Later records look templates up in this collection by the ids of the file; the sheet's own
    // collection gets its copy below.
    StyleTemplates = OwnTemplates.get();
    TemplatesRead = true;
    if (AllowReplaceStyles) St->StyleTemplates()->Clear();
    TRVRawByteString bytes;
    if (!PartBytes(Part, ReadType, bytes)) return false;
    if (!bytes.empty()) {
      if (!ReadCollectionBytes(bytes, StyleTemplates)) return false;
      if (UnitsDiffer())
        ConvertFromFileUnits([&](TRVStyleUnits Units) { StyleTemplates->ConvertToDifferentUnits(Units); });
      // The templates refer to each other, and these links can be resolved when the whole
      // collection is in memory.
      StyleTemplates->UpdateReferences();
    }
    if (AllowReplaceStyles)
      St->StyleTemplates()->AssignStyleTemplates(StyleTemplates, true);
    else
      St->StyleTemplates()->MergeWith(StyleTemplates, nullptr);
    return true;
  }

  bool ReadDocumentData(const TRVRawByteString& Part) {
    const int partNo = DataRead;
    // Records with a block after their first line.
    auto blockFollows = [&] {
      // The first line is text even in a binary record; the mode changes once it has been read, so
      // that the next part is cut by its length.
      if (partNo == 0 && ReadType == 2 && DataCount > 1) ReadMode = rmBeforeBinary;
    };
    const bool rootDoc = Doc->GetFlags().Contains(rvflRoot);
    switch (ExtraValue) {
      case RVFDataStyleUnits: {
        int v = 0;
        if (partNo == 0 && TryStrToInt(AsciiToUnicode(Part), v)) {
          // 1 stands for twips and another number for pixels; a part that is no number leaves the
          // units unknown.
          FileUnits = v == 1 ? rvstuTwips : rvstuPixels;
          FileUnitsKnown = true;
          if (St && AllowReplaceStyles && FileUnits != St->Units && Options.Contains(rvfoCanChangeUnits))
            St->ConvertToDifferentUnits(FileUnits);
        }
        return true;
      }
      case RVFDataPixelsPerInch:
        // Written for every whole document: without a units record before it, its lengths are pixels.
        FileUnitsKnown = true;
        return true;
      case RVFDataLayout:
        blockFollows();
        if (partNo == 1 && Layout && AllowReplaceStyles && Options.Contains(rvfoLoadLayout)) {
          if (ReadType == 2)
            Layout->LoadBinary(Part);
          else
            Layout->LoadText(Part);
          if (ListMap && Layout->FirstMarkerListNo >= 0 && Layout->FirstMarkerListNo < ListMap->Count())
            Layout->FirstMarkerListNo = ListMap->Get(Layout->FirstMarkerListNo);
        }
        return true;
      case RVFDataListMarkers:
        blockFollows();
        if (partNo == 1 && AllowReplaceStyles && Options.Contains(rvfoLoadLayout)) {
          if (TRVMarkerList* prev = Doc->GetPrevMarkers()) {
            const bool loaded = ReadType == 2 ? prev->LoadBinary(Part, Doc) : prev->LoadText(Part, Doc);
            if (!loaded) return false;
            for (int i = 0; i < prev->Count(); ++i) {
              TRVMarkerItemInfo* m = prev->Items(i);
              if (ListMap && m->ListNo >= 0 && m->ListNo < ListMap->Count()) m->ListNo = ListMap->Get(m->ListNo);
            }
          }
        }
        return true;
      case RVFDataDocProperties:
        if (AllowReplaceStyles && Options.Contains(rvfoLoadDocProperties) && Root && rootDoc)
          Root->DocProperties.push_back(DecodeRVFString(Part, UTF8Strings, CodePage));
        return true;
      case RVFDataDocParameters:
        if (AllowReplaceStyles && Options.Contains(rvfoLoadDocProperties) && (partNo > 0 || rootDoc)) {
          if (TRVDocParameters* params = Doc->GetDocParameters(true))
            params->ReadProperyFromString(Part, UTF8Strings, CodePage);
        }
        return true;
      case RVFDataExtraDocument:
        blockFollows();
        if (!AllowReplaceStyles || !rootDoc || !Root) return true;
        if (partNo == 0) {
          // The name arrives first and waits for the second part, which is a complete RVF stream
          // of its own.
          ExtraName = DecodeRVFString(Part, UTF8Strings, CodePage);
          ExtraNameRead = true;
          return true;
        }
        if (partNo == 1 && ExtraNameRead) {
          ExtraNameRead = false;
          TRVRawByteString bytes;
          if (!PartBytes(Part, ReadType, bytes)) return false;
          for (const TRVExtraDocument& extra : Root->ExtraDocumentEntries()) {
            // The name picks the document; a name that matches no entry drops the content. The
            // document being read is passed over, as loading into it would clear what has been
            // read.
            if (extra.Name != ExtraName || !extra.Document || extra.Document == Doc) continue;
            TMemoryStream ms;
            if (!bytes.empty()) ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            ms.SetPosition(0);
            TColor color = clNone;
            if (!extra.Document->LoadRVFFromStreamEx(&ms, color, nullptr, nullptr, StyleTemplates, TemplateNames))
              return false;
            break;
          }
        }
        return true;
      case RVFDataTextStyles:
      case RVFDataParaStyles:
      case RVFDataListStyles:
        blockFollows();
        if (partNo == 1) return ReadStyles(ExtraValue, Part);
        return true;
      case RVFDataStyleTemplates:
        blockFollows();
        if (partNo == 1) return ReadStyleTemplates(Part);
        return true;
      case RVFDataStyleTemplateNames:
        if (!TemplatesUsable()) return true;
        if (partNo == 0) {
          if (TemplateNames) return false;  // a second list
          OwnNames = std::make_unique<TRVStyleTemplateNameList>();
          TemplateNames = OwnNames.get();
          TemplatesRead = true;
        }
        if (!OwnNames) return true;
        // Even parts are names and odd parts ids: part 0 opens an entry with id -1 and part 1
        // fills in the id.
        if (partNo % 2 == 0) {
          OwnNames->push_back({DecodeRVFStringRTL(Part, UTF8Strings, CodePage), -1});
        } else {
          int id = -1;
          if (!TryStrToInt(AsciiToUnicode(Part), id)) return false;
          OwnNames->back().second = id;
        }
        return true;
      case RVFDataDocObjects:
        blockFollows();
        if (partNo == 1 && AllowReplaceStyles && Options.Contains(rvfoLoadDocObjects)) {
          auto* objects = dynamic_cast<TCollection*>(Doc->GetDocObjects());
          if (!objects) return true;
          TRVRawByteString bytes;
          if (!PartBytes(Part, ReadType, bytes)) return false;
          objects->Clear();
          if (bytes.empty()) return true;
          TRVCollectionBuilder builder(nullptr, objects);
          TMemoryStream ms;
          ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
          ms.SetPosition(0);
          TReader r(ms);
          r.OnError = [this](TReader&, const UnicodeString&, bool& handled) {
            Warn(rvfwUnknownCtrlProperties);
            handled = true;
          };
          r.ReadCollection(&builder);
          builder.BuildCollection();
        }
        return true;
      default: blockFollows(); return true;
    }
  }

  bool ReadTextPart(std::string_view Part) {
    // An editor does not take text in a style protected against insertion.
    if (EditFlag && St) {
      int s = Item->StyleNo;
      if (s == StyleNoFromParagraph) s = Doc->GetActualTextStyle(Item.get());
      if (s >= 0 && s < St->TextStyles()->Count() &&
          St->TextStyles()->Items(s)->Protection.Contains(rvprRVFInsertProtect))
        return true;
    }
    TRVUnicodeString text;
    if (Item->ItemOptions.Contains(rvioUnicode)) {
      if (ReadType == 3) {
        if (!HexToText(Part, text)) return false;
      } else {
        if (Part.size() % 2 != 0) return false;
        if constexpr (std::endian::native == std::endian::little) {
          // Units that lie on their own alignment are copied as they are, without first filling
          // the text with zeros.
          if (reinterpret_cast<std::uintptr_t>(Part.data()) % alignof(char16_t) == 0) {
            text.assign(reinterpret_cast<const char16_t*>(Part.data()), Part.size() / 2);
          } else {
            text.resize(Part.size() / 2);
            if (!Part.empty()) std::memcpy(text.data(), Part.data(), Part.size());
          }
        } else {
          text.resize(Part.size() / 2);
          for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(Part[2 * i]) |
                                            (static_cast<unsigned char>(Part[2 * i + 1]) << 8));
        }
      }
    } else {
      // Files before Unicode text: 8-bit text of the record's style.
      int s = Item->StyleNo;
      if (s == StyleNoFromParagraph) s = Doc->GetActualStyleEx(s, std::max(ParaNo, 0));
      TFontInfo* font = St && s >= 0 && s < St->TextStyles()->Count() ? St->TextStyles()->Items(s) : nullptr;
      if (font && font->IsSymbolCharset()) {
        text.resize(Part.size());
        // Characters of a symbol font go to the private range from U+F000: the byte B7 becomes
        // U+F0B7.
        for (std::size_t i = 0; i < Part.size(); ++i)
          text[i] = static_cast<char16_t>(0xF000 + static_cast<unsigned char>(Part[i]));
      } else {
        // The style decides the code page, so the style number must have been mapped to this sheet
        // before.
        text = AnsiToUnicodeCP(Doc->GetStyleCodePage(std::max(s, 0)), Part);
      }
      Warn(rvfwConvToUnicode);
    }
    // The last part of a record takes the template itself; earlier parts take copies of it.
    if (DataRead + 1 >= DataCount) {
      // Moved out, so that a record of one text needs no copy. With three parts, the first two
      // take copies and the third takes the template.
      std::unique_ptr<TCustomRVItemInfo> last = std::move(Item);
      last->ItemOptions.Include(rvioUnicode);
      return InsertItem(last.release(), std::move(text));
    }
    auto item = CreateItemByStyleNo(Item->StyleNo, Doc);
    if (!item) return false;
    item->BeforeLoading(rvlfRVF);
    item->Assign(Item.get());
    item->ItemOptions = Item->ItemOptions;
    item->ItemOptions.Include(rvioUnicode);
    item->Tag = Item->Tag;
    item->Hint = Item->Hint;
    item->StyleNo = Item->StyleNo;
    return InsertItem(item.release(), std::move(text));
  }

  // The part as a string of its own (a buffer reused for every part), for the readers that need one.
  const TRVRawByteString& Owned(std::string_view Part) {
    // The reference returned is valid until the next call, which overwrites the buffer.
    PartBuffer.assign(Part.data(), Part.size());
    return PartBuffer;
  }
  TRVRawByteString PartBuffer;

  // Text parts are read where they lie; other parts are copied into the part buffer first.
  bool ProcessPart(std::string_view Part, std::size_t BytesLeft) {
    // rstHeader reads a header and sets up what follows; rstData feeds parts to the record's
    // handler; rstSkip counts parts without looking at them.
    switch (ReadState) {
      case rstHeader: {
        if (!ParseHeader(Owned(Part), BytesLeft)) return false;
        if (DataCount > 0) {
          if (Item || StyleNo == RVFRecordCheckpoint || StyleNo == RVFRecordBackground ||
              StyleNo == RVFRecordDocumentData) {
            // An object that needs no lines has its parts skipped and is inserted at the end of
            // them; a text item takes its data whatever it answers here.
            ReadState = (!Item || Item->GetBoolValue(rvbpRequiresRVFLines)) ? rstData : rstSkip;
            if (Item && StyleNo >= 0) ReadState = rstData;
            // Raw UTF-16 may contain the bytes of CR and LF, so it cannot be cut by lines; U+2029
            // ends it.
            if (Item && StyleNo >= 0 && Item->ItemOptions.Contains(rvioUnicode) && ReadType != 3)
              ReadMode = rmBeforeUnicode;
          } else {
            if (StyleNo < 0) Warn(rvfwUnknownItemKind);
            ReadState = rstSkip;
            // The checkpoint in front of an unknown item is dropped, or it would attach to the
            // item after it.
            DropPendingCP();
          }
          // A single raw block follows the header at once, so the switch cannot wait for a line
          // before it.
          if (ReadState == rstSkip && DataCount == 1 && ReadType == 2) ReadMode = rmBeforeBinary;
        } else if (StyleNo != RVFRecordVersion && StyleNo != RVFRecordDocumentData && StyleNo != RVFRecordBackground &&
                   StyleNo != RVFRecordCheckpoint) {
          if (Item && StyleNo < 0) {
            if (!InsertItem(Item.release(), Name)) return false;
          } else if (!Item && StyleNo < 0) {
            Warn(rvfwUnknownItemKind);
            DropPendingCP();
          }
          Item.reset();
        }
        return true;
      }
      case rstData: {
        if (StyleNo == RVFRecordDocumentData) {
          if (!ReadDocumentData(Owned(Part))) return false;
        } else if (StyleNo == RVFRecordBackground) {
          if (!ReadBackgroundPart(Owned(Part))) return false;
        } else if (StyleNo == RVFRecordCheckpoint) {
          // One checkpoint can be pending at a time; a further one before the next item is passed
          // over.
          if (!PendingCP) {
            PendingCP = new TRVCPInfo();
            PendingCP->Name = DecodeRVFString(Owned(Part), UTF8Strings, CodePage);
            PendingCP->Tag = CPTag;
            PendingCP->RaiseEvent = CPRaiseEvent;
            PendingCP->Persistent = CPPersistent;
          }
        } else if (StyleNo < 0) {
          // The item builds its name over its lines, so the name of the item before must go first.
          if (DataRead == 0) Name.clear();
          ReadingItem = true;
          // ReadMode and ReadState are handed over so that the item can ask for a binary block or
          // have its remaining lines skipped.
          const bool read = Item->ReadRVFLine(Owned(Part), Doc, ReadType, DataRead, DataCount, Name, ReadMode,
                                              ReadState, UTF8Strings, AssStyleNameUsed);
          ReadingItem = false;
          if (!read) return false;
          if (DataRead + 1 == DataCount) {
            if (!InsertItem(Item.release(), Name)) return false;
          }
        } else {
          if (!ReadTextPart(Part)) return false;
        }
        if (++DataRead >= DataCount) {
          ReadState = rstHeader;
          Item.reset();
          // The record ended in raw text; its last separator has to be consumed before lines are
          // read again.
          if (ReadMode == rmUnicode) ReadMode = rmAfterUnicode;
        }
        return true;
      }
      case rstSkip: {
        ++DataRead;
        // Skipped parts are lines except the last, which in a binary record is a block with a
        // length; cutting it by lines would lose the position.
        if (DataCount - DataRead == 1 && ReadType == 2) ReadMode = rmBeforeBinary;
        if (DataRead >= DataCount) {
          if (Item && StyleNo < 0 && !InsertItem(Item.release(), Name)) return false;
          Item.reset();
          ReadState = rstHeader;
        }
        return true;
      }
    }
    return false;
  }
};

thread_local TRVFReader* TRVFReader::Active = nullptr;

#if defined(__SSE2__)
// The byte masks of a 64-byte block's four 16-byte hit vectors as one mask, byte k at bit k: the
// scans below take the first hit of the block that stopped them from it at once, rather than
// going over the block again in smaller steps (each further loop ends on a mispredicted branch,
// once per line or text).
std::uint64_t BlockMask(__m128i A, __m128i B, __m128i C, __m128i D) {
  // A hit at byte 37 lies in the third vector at position 5, so it sets bit 32 + 5, and the count
  // of trailing zeros gives 37 back.
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(A))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(B))) << 16 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(C))) << 32 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(D))) << 48;
}
#endif

// The first NUL, CR or LF at or after P (End when none), in one pass over the line: hexadecimal
// text lines are long, and they are read from memory here for the first time.
const char* FindLineEnd(const char* P, const char* End) {
  const char* q = P;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  auto hits = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, zero));
  };
  // A line of 100 bytes without a hit takes one step of 64, two of 16 and four single bytes. Loads
  // are unaligned and stay below End, because a step is taken when its full width is left.
  while (End - q >= 64) {
    const __m128i a = hits(q), b = hits(q + 16), c = hits(q + 32), d = hits(q + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0)
      return q + std::countr_zero(BlockMask(a, b, c, d));
    q += 64;
  }
  while (End - q >= 16) {
    if (const int m = _mm_movemask_epi8(hits(q)); m != 0) return q + std::countr_zero(static_cast<unsigned>(m));
    q += 16;
  }
#endif
  while (q < End && *q != '\r' && *q != '\n' && *q != 0) ++q;
  return q;
}

// The first UTF-16LE code unit U+2029 or NUL at an even offset from P (End, or End - 1 for an odd
// length, when none), four units at a time.
const char* FindUnicodeTextEnd(const char* P, const char* End) {
  const char* q = P;
#if defined(__SSE2__)
  // Comparison is by 16-bit units, so bytes 29 20 that straddle two units do not count. This
  // relies on q moving in even steps from P.
  const __m128i zero = _mm_setzero_si128(), sep16 = _mm_set1_epi16(0x2029);
  // Texts are long: 64 bytes a step with one test, then 16 at a time to find the unit.
  auto hits = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(v, sep16));
  };
  while (End - q >= 64) {
    const __m128i a = hits(q), b = hits(q + 16), c = hits(q + 32), d = hits(q + 48);
    // A hit marks both bytes of its unit, so the first set bit is the unit's even offset.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0)
      return q + std::countr_zero(BlockMask(a, b, c, d));
    q += 64;
  }
  while (End - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(v, sep16));
    if (_mm_movemask_epi8(hit) != 0) break;
    q += 16;
  }
#endif
  // Tests four units for zero at once: subtracting 1 from a zero unit sets its top bit where the
  // unit had none. The exclusive or turns the separator into zero, so one test serves both. A
  // borrow can flag a unit above a real hit as well, which does no harm, as the loop below looks
  // at units one by one.
  constexpr std::uint64_t ones = 0x0001000100010001ULL, highs = 0x8000800080008000ULL;
  constexpr std::uint64_t sep = 0x2029202920292029ULL;
  while (End - q >= 8) {
    std::uint64_t v;
    std::memcpy(&v, q, 8);  // little-endian: unit k is bits 16k..16k+15
    const std::uint64_t x = v ^ sep;
    if ((((v - ones) & ~v) | ((x - ones) & ~x)) & highs) break;
    q += 8;
  }
  while (End - q >= 2) {
    // Put together from bytes, so that neither alignment nor byte order of the machine matters.
    const unsigned u = static_cast<unsigned char>(q[0]) | (static_cast<unsigned char>(q[1]) << 8);
    if (u == 0x2029 || u == 0) break;
    q += 2;
  }
  return q;
}

bool TRVFReader::Read(const char* Data, std::size_t Size, int& Index, int& NewItemCount) {
  InsertIndex = Index;
  const char* p = Data;
  const char* const end = Data + Size;
  bool ok = true, truncated = false;
  // Progress of long reads, as the share of the bytes consumed.
  TRVDataRootEvents* events = Doc->GetRootEvents();
  const bool progressOn = events && events->OnProgress && Size > 1000000 && !Doc->State.Contains(rvstLoadingAsSubDoc);
  int percent = 0;
  if (progressOn) events->OnProgress(rvloRVFRead, rvpstgStarting, 0);
  struct TProgressEnd {
    TRVDataRootEvents* E;
    bool On;
    ~TProgressEnd() {
      if (On) E->OnProgress(rvloRVFRead, rvpstgEnding, 100);
    }
  } progressEnd{events, progressOn};
  // Parts are cut where they lie; one buffer serves every part that must be copied, so after the
  // first lines it no longer allocates.
  PartBuffer.reserve(256);
  std::string_view part;
  while (ok && p < end) {
    if (progressOn) {
      // Widened to 64 bits before the multiplication, since bytes times 100 can exceed 32 bits.
      const int now = static_cast<int>((static_cast<std::uint64_t>(p - Data) * 100) / Size);
      if (now != percent) {
        percent = now;
        events->OnProgress(rvloRVFRead, rvpstgRunning, percent);
      }
    }
    // Remembered because ProcessPart may change ReadMode, and the end of the loop has to know how
    // this part was cut.
    const TRVFReadMode cutMode = ReadMode;
    if (cutMode == rmBinary) {
      if (end - p < 4) {
        ok = false;
        break;
      }
      std::int32_t n = 0;
      std::memcpy(&n, p, 4);
      p += 4;
      // The length comes from the file and is compared with the bytes left before it is used.
      if (n < 0 || n > end - p) {
        ok = false;
        break;
      }
      part = std::string_view(p, static_cast<std::size_t>(n));
      p += n;
    } else if (cutMode == rmUnicode) {
      const char* q = FindUnicodeTextEnd(p, end);
      if (end - q == 1) q = end;  // an odd last byte belongs to the part (and fails it)
      part = std::string_view(p, static_cast<std::size_t>(q - p));
      p = q;
      if (p == end) truncated = true;  // the writer ends every raw text with U+2029
      // A text may end with a zero unit instead of the separator; it is skipped here.
      if (end - p >= 2 && p[0] == 0 && p[1] == 0) p += 2;
    } else {
      const char* q = FindLineEnd(p, end);
      part = std::string_view(p, static_cast<std::size_t>(q - p));
      p = q;
      if (p == end) truncated = true;  // the writer ends every line with CR LF
      if (p < end && *p == 0) ++p;
    }
    ok = ProcessPart(part, static_cast<std::size_t>(end - p));
    if (!ok) break;
    switch (ReadMode) {
      case rmText:
        // At most one CR and one LF are taken, so that an empty line stays a part of its own.
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
        break;
      case rmBeforeBinary:
      case rmBeforeUnicode:
        // Raw data begins right after exactly one CR LF; taking more would eat bytes of the data.
        if (end - p < 2 || p[0] != '\r' || p[1] != '\n') {
          ok = false;
          break;
        }
        p += 2;
        ReadMode = ReadMode == rmBeforeBinary ? rmBinary : rmUnicode;
        break;
      case rmUnicode:
        // 29 20 is U+2029 in little-endian order, the separator after a raw text.
        if (end - p >= 2 && static_cast<unsigned char>(p[0]) == 0x29 && static_cast<unsigned char>(p[1]) == 0x20)
          p += 2;
        break;
      case rmAfterUnicode:
        if (end - p >= 2 && static_cast<unsigned char>(p[0]) == 0x29 && static_cast<unsigned char>(p[1]) == 0x20)
          p += 2;
        ReadMode = rmText;
        break;
      case rmBinary:
        // The mode goes back when a block was just cut. If the handler asked for a block during
        // this part, the mode stays for the next turn.
        if (cutMode == rmBinary) ReadMode = rmText;
        break;
    }
  }
  // A stream that ends inside a line was cut: what it held cannot be told from what it lost.
  ok = ok && ReadState == rstHeader && !truncated;
  // A list marker that ends the inserted range gets an empty text after it.
  if (ok && InsertIndex > 0 && Doc->GetItem(InsertIndex - 1)->StyleNo == ItemKindListMarker &&
      (InsertIndex == Doc->ItemCount() || !Doc->GetItem(InsertIndex)->GetSameAsPrev())) {
    auto text = CreateItemByStyleNo(0, Doc);
    text->StyleNo = 0;
    // With -1 the empty text joins the marker's line instead of starting a paragraph.
    ParaNo = -1;
    ok = InsertItem(text.release(), TRVUnicodeString());
  }
  // FirstIndex is where the first item ended up, which InsertFirstRVFItem may have moved from the
  // requested index.
  if (FirstIndex >= 0) Index = FirstIndex;
  NewItemCount = Inserted;
  return ok;
}

}  // namespace

bool TCustomRVData::DoInsertRVFFromStream(TStream* Stream, int& Index, bool& FullReformat, bool& RVFInserted,
                                          bool& FailedBecauseOfProtect, int& NewItemCount, TRVLayoutInfo* Layout,
                                          TObject* Background, TColor& Color, bool EditFlag, bool AppendMode,
                                          bool AllowReplaceStyles, int AppendParaNo,
                                          TRVStyleTemplateCollection* ReadStyleTemplates,
                                          TRVStyleTemplateNameList* ReadStyleTemplateNames) {
  // The outputs are cleared first, so that an early return leaves defined values. Loading,
  // inserting and appending all come through here and differ in the flags: AllowReplaceStyles for
  // a whole document, AppendMode for a first item joining the end, EditFlag for an editor.
  FullReformat = false;
  RVFInserted = false;
  FailedBecauseOfProtect = false;
  NewItemCount = 0;
  TRVFReader reader(this, AllowReplaceStyles, AppendMode, AppendParaNo, EditFlag);
  reader.Layout = Layout;
  reader.Color = &Color;
  reader.Background = dynamic_cast<IRVFBackground*>(Background);
  // Templates handed in by a caller stay the caller's. The ones read from this stream are owned by
  // the reader and go with it.
  reader.StyleTemplates = ReadStyleTemplates;
  reader.TemplateNames = ReadStyleTemplateNames;
  // A sub-document read inside an item's record keeps the warnings and style mappings of the
  // read around it, so its styles map exactly like the document's.
  TRVFReader* outer = TRVFReader::Active;
  // A document deeper than the program lays out is refused before it is read.
  reader.Depth = outer ? outer->Depth + 1 : 0;
  if (reader.Depth > RVMaxNestingDepth) {
    RVNoteReadRefusal(TRVReadRefusal::TooDeep);
    return false;
  }
  // The warnings of the outer read must survive a nested one, so the set is emptied in the other
  // branch alone.
  const bool nested = State.Contains(rvstLoadingAsSubDoc) && outer;
  if (nested) {
    reader.TextMap = outer->TextMap;
    reader.ParaMap = outer->ParaMap;
    reader.ListMap = outer->ListMap;
    reader.UTF8Strings = outer->UTF8Strings;
  } else if (reader.Root) {
    reader.Root->RVFWarnings = {};
  }
  // A document read by an item of the read around it (a note's text, a table cell's) was written
  // into the same file: its lengths are in the file's units.
  if (outer && outer->ReadingItem) {
    reader.FileUnits = outer->FileUnits;
    reader.FileUnitsKnown = outer->FileUnitsKnown;
  }
  struct TActiveGuard {
    TRVFReader* Saved;
    // The destructor restores the outer reader on every way out, so that Active cannot point at a
    // reader that has gone.
    explicit TActiveGuard(TRVFReader* R) : Saved(TRVFReader::Active) { TRVFReader::Active = R; }
    ~TActiveGuard() { TRVFReader::Active = Saved; }
  } activeGuard(&reader);
  const int initial = std::clamp(Index, 0, ItemCount());
  int index = initial;
  bool ok = false;
  // The markers read are numbered once, after the read.
  std::optional<TRVMarkerRenumbering> renumbering(std::in_place, this);
  try {
    if (AllowReplaceStyles && GetFlags().Contains(rvflRoot) && reader.Root) reader.Root->ClearDocProperties();
    // The checkpoint chain continues from the one before the insertion point.
    if (AllowReplaceStyles && GetFlags().Contains(rvflRoot) && reader.Root)
      for (const TRVExtraDocument& extra : reader.Root->ExtraDocumentEntries())
        if (extra.Document && extra.Document != this) extra.Document->Clear();
    // At the end of the document the new items follow its last checkpoint, and the end checkpoint
    // is lent to the reader to attach to the first of them. With EditFlag it is not lent.
    if (index >= ItemCount()) {
      reader.PrevCP = LastCP;
      if (!EditFlag) reader.PendingCP = NotAddedCP;
    } else {
      reader.PrevCP = FindCheckpointBefore(index);
    }
    // The rest of the stream in one buffer: a memory stream's own block, read in place, or a copy.
    const std::int64_t position = Stream->GetPosition();
    // A position beyond the size gives 0 bytes instead of a negative count.
    const std::int64_t left = std::max<std::int64_t>(Stream->GetSize() - position, 0);
    std::string data;
    const char* bytes = nullptr;
    auto* memory = dynamic_cast<TCustomMemoryStream*>(Stream);
    if (memory && memory->Memory()) {
      bytes = static_cast<const char*>(memory->Memory()) + position;
      // The bytes are read in place, so the stream is moved to its end by hand to leave it as a
      // normal read would.
      Stream->SetPosition(position + left);
    } else if (left > 0) {
      data.resize(static_cast<std::size_t>(left));
      Stream->ReadBuffer(data.data(), left);
      bytes = data.data();
    }
    int newCount = 0;
    ok = reader.Read(bytes ? bytes : "", static_cast<std::size_t>(left), index, newCount);
    // Ends the renumbering before the paragraph styles are unified and the results are reported;
    // after an exception the call further down does it.
    renumbering.reset();
    NewItemCount = newCount;
    RVFInserted = newCount > 0;
    // The first inserted item may have joined an existing paragraph with another style; the
    // paragraph is made uniform from there.
    if (!EditFlag && ItemCount() > 0) UnifyParagraphStyle(std::min(initial, ItemCount() - 1));
  } catch (...) {
    RVRethrowUnlessDataError();
    ok = false;
  }
  // A read that stopped part-way tells what it inserted all the same: the caller takes it back.
  if (!ok && reader.Inserted > 0) {
    // On an exception newCount was not handed over, so the counts come from the reader.
    NewItemCount = reader.Inserted;
    index = reader.FirstIndex;
  }
  renumbering.reset();
  FullReformat = reader.FullReformat;
  FailedBecauseOfProtect = reader.FailedBecauseOfProtect;
  // The document is told of changed templates once, by the outer read: a sub-document skips this,
  // as do the modes in which its templates were not touched.
  if (reader.TemplatesRead && reader.Root && reader.Root->UseStyleTemplates &&
      reader.Root->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates &&
      !State.Contains(rvstLoadingAsSubDoc)) {
    try {
      DoStyleTemplatesChange();
    } catch (...) {
      RVRethrowUnlessDataError();
      ok = false;
    }
  }
  // A checkpoint left at the end of the document becomes its end checkpoint.
  if (reader.PendingCP) {
    if (reader.PendingCP == NotAddedCP) {
      reader.PendingCP = nullptr;
    } else if (ok && index + NewItemCount >= ItemCount() && !NotAddedCP) {
      // Ownership and the count pass to the document; a checkpoint that finds no place stays with
      // the reader, whose destructor frees it.
      NotAddedCP = reader.PendingCP;
      ++CPCount;
      reader.PendingCP = nullptr;
    }
  }
  // The caller's index changes when items were inserted, and then names the first of them.
  if (NewItemCount > 0) Index = index;
  // Runs after failed reads too, because items inserted before the failure have shifted the ones
  // behind them.
  UpdateCheckpointItemNumbers();
  return ok;
}

bool TCustomRVData::InsertRVFFromStream(TStream* Stream, int Index, TColor& Color, TObject* Background,
                                        TRVLayoutInfo* Layout, bool AllowReplaceStyles) {
  bool fullReformat = false, inserted = false, protect = false;
  int count = 0;
  return DoInsertRVFFromStream(Stream, Index, fullReformat, inserted, protect, count, Layout, Background, Color, false,
                               false, AllowReplaceStyles, 0);
}

bool TCustomRVData::AppendRVFFromStream(TStream* Stream, int ParaNo, TColor& Color, TObject* Background) {
  bool fullReformat = false, inserted = false, protect = false;
  int count = 0;
  // Appending is an insertion at the item count with the styles of the document kept; a negative
  // ParaNo continues the last line.
  int index = ItemCount();
  return DoInsertRVFFromStream(Stream, index, fullReformat, inserted, protect, count, nullptr, Background, Color, false,
                               true, false, ParaNo);
}

bool TCustomRVData::LoadRVFFromStream(TStream* Stream, TColor& Color, TObject* Background, TRVLayoutInfo* Layout) {
  return LoadRVFFromStreamEx(Stream, Color, Background, Layout, nullptr, nullptr);
}

bool TCustomRVData::LoadRVFFromStreamEx(TStream* Stream, TColor& Color, TObject* Background, TRVLayoutInfo* Layout,
                                        TRVStyleTemplateCollection* ReadStyleTemplates,
                                        TRVStyleTemplateNameList* ReadStyleTemplateNames) {
  try {
    // The old content goes before the first byte is read, so after a failed load there is no old
    // document to return to.
    Clear();
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
  bool fullReformat = false, inserted = false, protect = false;
  int count = 0, index = 0;
  return DoInsertRVFFromStream(Stream, index, fullReformat, inserted, protect, count, Layout, Background, Color, false,
                               false, true, 0, ReadStyleTemplates, ReadStyleTemplateNames);
}

bool TCustomRVData::LoadRVF(const TRVUnicodeString& FileName, TColor& Color, TObject* Background,
                            TRVLayoutInfo* Layout) {
  try {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    return LoadRVFFromStream(&stream, Color, Background, Layout);
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

TRVFWarnings TCustomRVData::GetRVFWarnings() {
  TRVDataRootProperties* rp = GetRootProperties();
  return rp ? rp->RVFWarnings : TRVFWarnings{};
}
