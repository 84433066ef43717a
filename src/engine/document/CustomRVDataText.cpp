// Plain text: reading text lines into text items and writing a document, a selection or a page
// range as UTF-16 or 8-bit text.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVPlainText.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVSymbolFonts.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"

// Turns 8-bit and UTF-16 text into document items and writes document content back as text. On
// reading, the loaders bring their input to UTF-16 and pass it to AddTextNLW, which splits it at
// line ends, tabs and page breaks. On writing, SaveTextToStreamW and SaveTextToStreamA both lead
// to DoSaveTextToStreamW, which walks the items of the save range and emits UTF-16; for 8-bit
// output it writes into a TCodePageWriter, whose Finish must follow the last write. The global
// flag here makes a saved page break a form feed instead of a line break.
bool TextPageBreaksAsFormFeed = false;

namespace {

// Restores the add-paragraph mode of a document however the reading ends.
class TAddParaModeKeeper {
 public:
  explicit TAddParaModeKeeper(TCustomRVData* D) : FData(D), FMode(D->GetAddParagraphMode()) {}
  ~TAddParaModeKeeper() { FData->SetAddParagraphMode(FMode); }
  // A copy would restore the mode a second time, at the end of its own life, so copying is ruled
  // out.
  TAddParaModeKeeper(const TAddParaModeKeeper&) = delete;
  TAddParaModeKeeper& operator=(const TAddParaModeKeeper&) = delete;

 private:
  TCustomRVData* FData;
  bool FMode;
};

// Returns the bytes from the current position to the end and leaves the stream at its end. A
// position at or past the end gives an empty string.
TRVRawByteString ReadRest(TStream* Stream) {
  const std::int64_t rest = Stream->GetSize() - Stream->GetPosition();
  TRVRawByteString s;
  if (rest <= 0) return s;
  s.resize(static_cast<std::size_t>(rest));
  Stream->ReadBuffer(s.data(), rest);
  return s;
}

// The output is little-endian on every host: a big-endian one swaps a copy, so the caller's string
// stays as it was.
void WriteW(TStream* Stream, const TRVUnicodeString& S) {
  if (S.empty()) return;
  static_assert(sizeof(char16_t) == 2);
  if constexpr (std::endian::native == std::endian::little) {
    Stream->WriteBuffer(S.data(), static_cast<std::int64_t>(S.size() * 2));
  } else {
    TRVUnicodeString t = S;
    SwapUTF16Bytes(t.data(), static_cast<int>(t.size()));
    Stream->WriteBuffer(t.data(), static_cast<std::int64_t>(t.size() * 2));
  }
}

// Takes the UTF-16 text of a save and writes it to Target in a code page, converting a block of
// whole lines at a time: neither form of the whole text is held. Blocks end after a line break,
// so no character, surrogate pair or composition is split and the bytes equal those of one
// conversion of the whole text.
class TCodePageWriter : public TStream {
 public:
  TCodePageWriter(TStream& Target, TRVCodePage CodePage) : FTarget(Target), FCodePage(CodePage) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  // Accepts any byte count, even one that cuts a UTF-16 unit in half. Writing the bytes 41 00 42
  // and then 00 appends "A", keeps 42 in FOddByte, and completes it to "B" on the second call.
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    if (Count <= 0) return 0;
    auto p = static_cast<const unsigned char*>(Buffer);
    std::int64_t rest = Count;
    if (FOddByte >= 0) {
      AppendUnit(static_cast<unsigned char>(FOddByte), *p++);
      FOddByte = -1;
      --rest;
    }
    const std::size_t old = FPending.size(), units = static_cast<std::size_t>(rest / 2);
    FPending.resize(old + units);
    // The bytes are copied rather than read through a char16_t pointer, because after a completed
    // odd byte p may not be aligned for one.
    std::memcpy(FPending.data() + old, p, units * 2);
    if constexpr (std::endian::native != std::endian::little)
      SwapUTF16Bytes(FPending.data() + old, static_cast<int>(units));
    if (rest % 2) FOddByte = p[units * 2];
    // Searching backwards makes the first hit the last line break. If these units hold none,
    // FConvertible keeps the position found by an earlier call.
    for (std::size_t i = FPending.size(); i > old; --i)
      if (FPending[i - 1] == u'\n' || FPending[i - 1] == u'\r') {
        FConvertible = i;
        break;
      }
    // With 70000 units pending and the last break at 60000 nothing is converted yet. A line longer
    // than a block stays in memory until its break or Finish arrives.
    if (FConvertible >= BlockUnits) Convert(FConvertible);
    FSize += Count;
    return Count;
  }
  // Nothing moves: position and size are both the count of UTF-16 bytes accepted so far, not the
  // bytes that reached the target.
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return FSize; }
  std::int64_t GetSize() override { return FSize; }
  // Writes what is left; UTF-16 text of an odd byte count cannot be converted.
  void Finish() {
    if (FOddByte >= 0) throw EViroZereError("Can't perform Unicode operation");
    // The text after the last line break is still pending here and would be missing from the
    // target without this call.
    Convert(FPending.size());
  }

 private:
  static constexpr std::size_t BlockUnits = 65536;
  void AppendUnit(unsigned char Lo, unsigned char Hi) { FPending += static_cast<char16_t>(Lo | (Hi << 8)); }
  // Writes the first Units units to the target and drops them. FConvertible is an offset into
  // FPending, so it has to be reset once the front is erased.
  void Convert(std::size_t Units) {
    if (Units == 0) return;
    const TRVRawByteString bytes = UnicodeToAnsiCP(FCodePage, std::u16string_view(FPending.data(), Units));
    if (!bytes.empty()) FTarget.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    FPending.erase(0, Units);
    FConvertible = 0;
  }
  TStream& FTarget;
  TRVCodePage FCodePage;
  TRVUnicodeString FPending;
  std::size_t FConvertible = 0;  // units of FPending up to its last line break
  // Holds the low byte of an unfinished unit, 0 to 255, or -1 when there is none.
  int FOddByte = -1;
  std::int64_t FSize = 0;
};

// The texts of the endnotes of Data in the document's order, those in tables' cells included.
void CollectEndnoteTexts(TCustomRVData* Data, std::vector<TCustomRVData*>& Texts, int Depth) {
  // Bounds the recursion through nested sub-documents: levels 0 to 200 are searched, deeper ones
  // are left out.
  if (Depth > 200) return;
  for (int i = 0; i < Data->ItemCount(); ++i) {
    TCustomRVItemInfo* item = Data->GetItem(i);
    if (item->StyleNo >= 0) continue;
    if (auto* endnote = dynamic_cast<TRVEndnoteItemInfo*>(item)) {
      Texts.push_back(endnote->GetDocument());
      // The note's own document is added but not searched, so notes inside a note are not
      // collected in this pass.
      continue;
    }
    // One store serves the whole rvdFirst and rvdNext sequence of an item, so it must outlive the
    // loop below.
    std::unique_ptr<TRVStoreSubRVData> store;
    for (TCustomRVData* d = item->GetSubRVData(store, rvdFirst); d; d = item->GetSubRVData(store, rvdNext, d))
      CollectEndnoteTexts(d->GetRVData(), Texts, Depth + 1);
  }
}

}  // namespace

// ---- reading ------------------------------------------------------------------------------------------

void TCustomRVData::AddTextNLW(const TRVUnicodeString& Str, int StyleNo, int FirstParaNo, int OtherParaNo,
                               bool DefAsSingleParagraph, const TRVUnicodeString& Tag) {
  // The scan switches the add-paragraph mode at line ends to govern the line that follows. The
  // keeper puts the caller's mode back on every way out, exceptions included.
  TAddParaModeKeeper keeper(this);
  // The text is copied only when it must be byte-swapped.
  TRVUnicodeString swapped;
  const TRVUnicodeString* src = &Str;
  std::size_t begin = 0;
  // A byte order mark in native order is skipped by starting at index 1. In the opposite order it
  // shows that all units are swapped, which is put right in a copy.
  if (!Str.empty() && Str[0] == 0xFEFF) {
    begin = 1;
  } else if (!Str.empty() && Str[0] == 0xFFFE) {
    swapped = Str;
    SkipUnicodeBOM(swapped);
    src = &swapped;
    begin = 1;
  }
  const TRVUnicodeString& s = *src;
  const std::size_t n = s.size();
  if (begin >= n) {
    // Empty text still creates an empty paragraph, unless FirstParaNo is -1: then the text would
    // only continue the current paragraph and there is nothing to add.
    if (FirstParaNo != -1) AddNLW(u"", StyleNo, FirstParaNo, {}, false);
    return;
  }
  TRVDataRootEvents* ev = GetRootEvents();
  // Progress is reported only for texts of more than 1000000 units, since it costs the fast
  // skipping in the scan below.
  const bool progress = ev && ev->IsOnProgressAssigned() && n > 1000000;
  int percent = 0;
  if (progress) ev->DoProgress(rvloLoading, rvpstgStarting, 0);

  std::size_t lineStart = begin;
  int paraForLine = FirstParaNo;
  // A negative FirstParaNo makes the first line continue the paragraph already there; later lines
  // use OtherParaNo.
  bool lineStartsPara = FirstParaNo >= 0;
  bool pageBreakPending = false;
  TRVStyle* st = GetRVStyle();
  // With SpacesInTab below 1 a tab becomes an item of its own; otherwise it stays in the line and
  // AddNLW is told about it.
  const bool makeTabs = st && st->SpacesInTab < 1;
  char16_t swallow = 0;
  bool swallowing = false;

  // What the scan saw in the current line: a line without tabs needs no search for them when added.
  bool zeroInLine = false, tabInLine = false;
  // Adds the text from lineStart to end as one item. Forced calls also add an empty item for an
  // empty line that starts a paragraph, so "a", CR LF, CR LF, "b" gives "a", "" and "b".
  auto emit = [&](std::size_t end, bool forced) {
    if (end > lineStart || (forced && lineStartsPara)) {
      // The line's one copy, moved into its item.
      TRVUnicodeString line(s.data() + lineStart, end - lineStart);
      if (zeroInLine) std::replace(line.begin(), line.end(), u'\0', u'?');
      AddNLW(std::move(line), StyleNo, (lineStartsPara || pageBreakPending) ? paraForLine : -1, Tag, tabInLine);
      lineStartsPara = false;
      if (pageBreakPending) {
        // The flag belongs to an item, so it can be set only once the line after the form feed has
        // been added; until then it waits in pageBreakPending.
        SetPageBreaksBeforeItems(ItemCount() - 1, true);
        pageBreakPending = false;
      }
    }
    zeroInLine = false;
    tabInLine = false;
  };
  auto newLine = [&](std::size_t i) {
    paraForLine = OtherParaNo;
    lineStartsPara = true;
    lineStart = i + 1;
  };

  // Nothing but line ends, tabs, form feeds and zeros stops the scan (all below 14), and the two
  // Unicode separators.
  auto ordinary = [](char16_t c) { return c > 13 && (c | 1) != 0x2029; };
  for (std::size_t i = begin; i < n; ++i) {
    // Runs of plain characters are skipped at once, except when each position matters: for the
    // progress count, or right after a line end, where the very next unit may be its second half.
    if (!progress && !swallowing) {
      while (i < n && ordinary(s[i])) ++i;
      if (i == n) break;
    }
    const char16_t c = s[i];
    if (swallowing) {
      // The flag is cleared whatever follows, so only an adjacent partner is swallowed: CR LF is
      // one line end, LF LF is two.
      swallowing = false;
      if (c == swallow) {
        // The swallowed unit must not become the first character of the next line.
        lineStart = i + 1;
        continue;
      }
    }
    // Checked at multiples of 500 units and reported when the percentage changes: 30000 units into
    // 2000000 give 1.
    if (progress && (i - begin) % 500 == 0) {
      const int pc = static_cast<int>((i - begin) * 100 / (n - begin));
      if (pc != percent) {
        percent = pc;
        ev->DoProgress(rvloLoading, rvpstgRunning, pc);
      }
    }
    if (ordinary(c)) continue;
    switch (c) {
      case 0:
        // The zero stays in place and is turned into a question mark when the line is emitted.
        zeroInLine = true;
        break;
      case 9:
        tabInLine = true;
        if (makeTabs) {
          // The text before the tab goes in first to keep the order. "a", tab, "b" starting
          // paragraph 0 gives "a" with number 0, then the tab and "b" with -1, as they continue
          // it.
          emit(i, false);
          auto tab = std::make_unique<TRVTabItemInfo>(this);
          tab->SetTextStyleNo(StyleNo);
          tab->ParaNo = lineStartsPara ? paraForLine : -1;
          lineStartsPara = false;
          // Ownership passes to the document here, so the local pointer must let go.
          AddItem(u"", tab.release());
          if (pageBreakPending) {
            SetPageBreaksBeforeItems(ItemCount() - 1, true);
            pageBreakPending = false;
          }
          lineStart = i + 1;
        }
        break;
      case 13:
      case 10:
        emit(i, true);
        // Set after the finished line was added, so that it applies to the next one.
        // DefAsSingleParagraph makes ordinary line ends breaks within a paragraph.
        SetAddParagraphMode(!DefAsSingleParagraph);
        newLine(i);
        swallow = c == 13 ? 10 : 13;
        swallowing = true;
        break;
      case 11:
      case 0x2028:
        emit(i, false);
        // A vertical tab or line separator starts a new line without a new paragraph, whatever
        // DefAsSingleParagraph says; the paragraph separator below does the opposite.
        SetAddParagraphMode(false);
        newLine(i);
        break;
      case 12:
        emit(i, false);
        // Where page breaks are not supported, a form feed still ends the line but leaves no mark
        // on the next item. The add-paragraph mode stays as it was.
        pageBreakPending = SupportsPageBreaks();
        newLine(i);
        break;
      case 0x2029:
        emit(i, false);
        SetAddParagraphMode(true);
        newLine(i);
        break;
      default: break;
    }
  }
  // Adds the last line, which has no line end of its own. Being forced, it gives text that ends in
  // a line break a final empty item.
  emit(n, true);
  if (progress) ev->DoProgress(rvloLoading, rvpstgEnding, 100);
}

void TCustomRVData::AddTextNLA(const TRVRawByteString& S, int StyleNo, int FirstParaNo, int OtherParaNo,
                               bool AsSingleParagraph, const TRVUnicodeString& Tag, TRVCodePage CodePage) {
  if (CodePage == 0) CodePage = GetDefaultCodePage();
  AddTextNLW(AnsiToUnicodeCP(CodePage, S), StyleNo, FirstParaNo, OtherParaNo, AsSingleParagraph, Tag);
}

void TCustomRVData::LoadTextFromStream(TStream* Stream, int StyleNo, int ParaNo, bool AsSingleParagraph,
                                       TRVCodePage CodePage) {
  const std::int64_t pos = Stream->GetPosition(), size = Stream->GetSize();
  // Nothing left to read adds no item at all, whereas AddTextNLW may add an empty paragraph for
  // empty text.
  if (pos >= size) return;
  // A memory stream's bytes are converted where they lie; another stream is read in one block.
  TRVRawByteString copy;
  std::string_view bytes;
  if (auto* mem = dynamic_cast<TCustomMemoryStream*>(Stream)) {
    bytes = std::string_view(static_cast<const char*>(mem->Memory()) + pos, static_cast<std::size_t>(size - pos));
    // Reading in place does not move the position, so it is set to the end, where the other branch
    // leaves it too.
    Stream->SetPosition(size);
  } else {
    copy = ReadRest(Stream);
    bytes = copy;
  }
  if (std::memchr(bytes.data(), 0, bytes.size())) {
    // The replacement needs a writable copy, as the memory stream's own bytes must not change. The
    // copy is empty only in that case, since at least one byte was there to read.
    if (copy.empty()) copy.assign(bytes);
    std::replace(copy.begin(), copy.end(), '\0', '?');
    bytes = copy;
  }
  if (CodePage == 0) CodePage = GetDefaultCodePage();
  AddTextNLW(AnsiToUnicodeCP(CodePage, bytes), StyleNo, ParaNo, ParaNo, AsSingleParagraph, {});
}

bool TCustomRVData::LoadText(const TRVUnicodeString& FileName, int StyleNo, int ParaNo, bool AsSingleParagraph,
                             TRVCodePage CodePage) {
  try {
    // Opened inside the try, so an error in opening is handled like one in reading: either
    // rethrown below or turned into false.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadTextFromStream(&stream, StyleNo, ParaNo, AsSingleParagraph, CodePage);
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

bool TCustomRVData::LoadTextFromStreamW(TStream* Stream, int StyleNo, int ParaNo, bool DefAsSingleParagraph) {
  try {
    const std::int64_t rest = Stream->GetSize() - Stream->GetPosition();
    if (rest % 2 != 0) throw EViroZereError("Can't perform Unicode operation");
    // An empty rest gives an empty string that still goes to AddTextNLW, which adds an empty
    // paragraph when ParaNo is not -1.
    TRVUnicodeString s(static_cast<std::size_t>(std::max<std::int64_t>(rest, 0) / 2), u'\0');
    if (rest > 0) Stream->ReadBuffer(s.data(), rest);
    // The stream is taken as little-endian; text in the other byte order is recognised later by
    // its mark in AddTextNLW.
    if constexpr (std::endian::native != std::endian::little) SwapUTF16Bytes(s.data(), static_cast<int>(s.size()));
    AddTextNLW(s, StyleNo, ParaNo, ParaNo, DefAsSingleParagraph, {});
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

bool TCustomRVData::LoadTextW(const TRVUnicodeString& FileName, int StyleNo, int ParaNo, bool DefAsSingleParagraph) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);  // an open error reaches the caller
  return LoadTextFromStreamW(&stream, StyleNo, ParaNo, DefAsSingleParagraph);
}

TRVUnicodeString TCustomRVData::ReplaceTabs(const TRVUnicodeString& S) {
  TRVStyle* st = GetRVStyle();
  // Without a style the width of a tab falls back to 8.
  return ReplaceTabsWithSpaces(S, st ? st->SpacesInTab : 8);
}

// ---- writing ------------------------------------------------------------------------------------------

bool TCustomRVData::SaveTextToStreamW(const TRVUnicodeString& Path, TStream* Stream, int LineWidth,
                                      bool SelectionOnly, bool TextOnly, bool ForANSI, bool UnicodeWriteSignature,
                                      bool Root) {
  TRVTextSavingData data;
  data.LineWidth = LineWidth;
  data.TextOnly = TextOnly;
  data.ForANSI = ForANSI;
  data.WriteSignature = UnicodeWriteSignature;
  data.Path = Path;
  return DoSaveTextToStreamW(Stream, SelectionOnly, data, Root);
}

// Writes the save range item by item through a buffer and calls itself for the endnotes. Those
// calls share SaveData but pass Root as false, so they write no signature and start no progress of
// their own.
bool TCustomRVData::DoSaveTextToStreamW(TStream* Stream, bool SelectionOnly, TRVTextSavingData& SaveData, bool Root) {
  bool progressStarted = false;
  try {
    if (!SelectionOnly) DoBeforeSaving();
    int startNo, startOffs, endNo, endOffs;
    TRVMultiDrawItemPart *startPart, *endPart;
    TCustomRVItemInfo* selected;
    GetSaveScopeRange(GetRVFSaveScope(SelectionOnly), startNo, startOffs, endNo, endOffs, startPart, endPart, selected);
    // A selection that lies inside one item is written by that item, and the walk below is not
    // needed.
    if (selected) {
      selected->SaveTextSelectionW(Stream, this, &SaveData);
      return true;
    }
    if (startNo < 0 || endNo < startNo) return true;
    int progress = 0;
    if (Root) progressStarted = SaveProgressInit(progress, endNo - startNo, rvloTextWrite);
    // The signature starts the file only: cells and notes written into it have none.
    if (Root && SaveData.WriteSignature) WriteW(Stream, u"\xFEFF");
    TRVStyle* st = GetRVStyle();
    TRVDataRootEvents* ev = GetRootEvents();

    if (SelectionOnly && startNo < ItemCount()) {
      // A selection that starts in a list paragraph begins with the marker's text.
      const int first = GetFirstParaItem(startNo);
      // If the range starts at the marker itself, the loop writes it, so it is added here only
      // when it lies before startNo.
      TCustomRVItemInfo* m = GetItem(first);
      if (m && m->StyleNo == ItemKindListMarker && first != startNo)
        WriteW(Stream, m->AsText(this, first, m->ItemText, &SaveData));
    }

    // Whether each text style's font is a symbol font, found once per style.
    std::vector<signed char> symbolFont(st ? static_cast<std::size_t>(st->TextStyles()->Count()) : 0, -1);
    auto isSymbolFont = [&](int ts) {
      // -1 means not asked yet, 0 no, 1 yes. The index must be valid, so callers test styled
      // first.
      signed char& f = symbolFont[static_cast<std::size_t>(ts)];
      if (f < 0) {
        TRVSymbolFontKind kind;
        f = GetSymbolFontKind(st->TextStyles()->Items(ts)->FontName, kind) ? 1 : 0;
      }
      return f == 1;
    };
    const bool saveHook = ev && ev->OnSaveItemToFile;
    TRVUnicodeString buf;
    // The spare 1024 units let the buffer pass the flush limit of 32768 by a short item without
    // growing.
    buf.reserve(32768 + 1024);
    auto flush = [&] {
      if (buf.size() >= 32768) {
        WriteW(Stream, buf);
        buf.clear();
      }
    };
    for (int i = startNo; i <= endNo; ++i) {
      TCustomRVItemInfo* item = GetItem(i);
      const bool hidden = SaveData.TextOnly && IsHiddenItem(i);
      // The break goes before an item, not after it, so the text ends without one. Items hidden in
      // a text-only save add no break either.
      if (i > startNo && !hidden) {
        if (item->GetPageBreakBefore() && TextPageBreaksAsFormFeed)
          buf += u'\f';
        else if (!item->GetSameAsPrev())
          buf += u"\r\n";
      }
      int from = GetOffsBeforeItem(i), to = GetOffsAfterItem(i);
      // Both limits apply when the range starts and ends in the same item.
      if (i == startNo) from = startOffs;
      if (i == endNo) to = endOffs;
      std::u16string_view part;
      const bool isText = item->StyleNo >= 0;
      // An object item's text style is asked only when it is written (the question may update it).
      int ts = isText ? GetActualTextStyle(item) : -1;
      bool styled = st && RVInRange(ts, st->TextStyles()->Count());
      bool take = true;
      if (isText) {
        // In a text-only save, text with a hidden style is left out.
        if (SaveData.TextOnly && styled && st->TextStyles()->Items(ts)->Options.Contains(rvteoHidden))
          take = false;
        else if (to > from)
          part = std::u16string_view(item->ItemText)
                     .substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
      } else {
        // An object counts when the range covers it. A text-only save also wants it visible and
        // marked with rvbpAlwaysInText.
        take = from < to && !(SaveData.TextOnly && (hidden || !item->GetBoolValue(rvbpAlwaysInText)));
      }
      if (!take) continue;
      if (isText && !saveHook && (!styled || part.empty() || !isSymbolFont(ts))) {
        // Plain text of a text item: copied straight into the buffer.
        buf.append(part);
        flush();
        if (progressStarted) SaveProgressRun(progress, i - startNo, endNo - startNo, rvloTextWrite);
        continue;
      }
      // Offsets count from 1, so from 2 to 4 in "Hello" gave "el". This slower path serves
      // objects, symbol fonts and documents with a save hook.
      TRVUnicodeString text(part);
      bool handled = false;
      if (saveHook) {
        TRVUnicodeString t = isText ? text : TRVUnicodeString();
        // The hook gets the text of a text item or an empty string for an object. Its result
        // replaces the item's text only if it returns true, and then skips the symbol conversion.
        if (ev->OnSaveItemToFile(SaveData.Path, this, i, rvsfText, t)) {
          handled = true;
          text = t;
        }
      }
      if (!handled) {
        if (!isText) {
          text = item->AsText(this, i, item->ItemText, &SaveData);
          // Asked after AsText, and styled is worked out again, because for objects both were
          // still unset.
          ts = GetActualTextStyle(item);
          styled = st && RVInRange(ts, st->TextStyles()->Count());
        }
        if (styled && !text.empty())
          text = ConvertSymbolFontText(text, SaveData.ForANSI, st->TextStyles()->Items(ts)->FontName);
      }
      buf += text;
      flush();
      if (progressStarted) SaveProgressRun(progress, i - startNo, endNo - startNo, rvloTextWrite);
    }
    // The rest of the buffer must go out before the endnotes, which write to the stream directly.
    WriteW(Stream, buf);
    buf.clear();

    if (!SelectionOnly && !SaveData.TextOnly && GetFlags().Contains(rvflRoot)) {
      std::vector<TCustomRVData*> endnotes;
      CollectEndnoteTexts(this, endnotes, 0);
      if (!endnotes.empty()) {
        TRVUnicodeString sep = u"\r\n";
        // A LineWidth of 80 gives 26 dashes; 2 or less gives none, and only the two line breaks
        // separate the notes from the text.
        if (SaveData.LineWidth > 2) sep += TRVUnicodeString(static_cast<std::size_t>(SaveData.LineWidth / 3), u'-');
        sep += u"\r\n";
        WriteW(Stream, sep);
        for (std::size_t k = 0; k < endnotes.size(); ++k) {
          if (k > 0) WriteW(Stream, u"\r\n");
          if (!endnotes[k]->DoSaveTextToStreamW(Stream, false, SaveData, false)) return false;
        }
      }
    }
    if (progressStarted) SaveProgressDone(rvloTextWrite);
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    if (progressStarted) SaveProgressDone(rvloTextWrite);
    return false;
  }
}

bool TCustomRVData::SaveTextToStreamA(const TRVUnicodeString& Path, TStream* Stream, int LineWidth,
                                      bool SelectionOnly, bool TextOnly, TRVCodePage CodePage, bool Root) {
  try {
    TCodePageWriter writer(*Stream, CodePage);
    // The writer stands in for the target stream. No signature is asked for, since the mark would
    // be converted like any character. On failure, blocks already converted remain in Stream.
    if (!SaveTextToStreamW(Path, &writer, LineWidth, SelectionOnly, TextOnly, true, false, Root)) return false;
    writer.Finish();
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

bool TCustomRVData::SaveText(const TRVUnicodeString& FileName, int LineWidth, bool Unicode, TRVCodePage CodePage) {
  // Written beside the target and renamed over it only when complete: a failed save keeps the old file.
  const TRVUnicodeString path = FilePathOf(FileName);
  return RVSaveFileSafely(FileName, [&](TStream* Stream) {
    // The UTF-16 file starts with a signature; the 8-bit one has none, so its reader has to know
    // the code page.
    if (Unicode) return SaveTextToStreamW(path, Stream, LineWidth, false, false, false, true, true);
    return SaveTextToStreamA(path, Stream, LineWidth, false, false, CodePage, true);
  });
}
