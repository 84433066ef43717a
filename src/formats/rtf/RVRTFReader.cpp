// The RTF reader component: buffered input over a stream, the group stack, the main loop and the
// tokenizer of control words, control symbols, hexadecimal bytes and binary data.
#include "formats/rtf/RVRTFReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFuncs.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFPictures.h"
#include "formats/rtf/RVRTFTableProps.h"
#include "platform/base/Ownership.h"
#include "platform/base/SysUtils.h"

namespace rvrtfreader_detail {

constexpr int ProgressRefills = 500;
constexpr std::int64_t ProgressMinSize = 20480;
// Group depth the group stack first makes room for.
constexpr int GroupStackStart = 16;

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Bytes that continue a run of body text: all but the group and control characters, the line
// ends (skipped) and 0 (which flushes); the tab too when tabs are runs of their own.
struct TPlainTextBytes {
  bool WithTab[256];
  bool WithoutTab[256];
  constexpr TPlainTextBytes() : WithTab(), WithoutTab() {
    for (int c = 0; c < 256; ++c) {
      WithTab[c] = c != 0 && c != '\\' && c != '{' && c != '}' && c != 10 && c != 13;
      WithoutTab[c] = WithTab[c] && c != 9;
    }
  }
};
constexpr TPlainTextBytes PlainTextBytes;

// Eight bytes at once, the first byte lowest (as loaded on a little-endian machine): the high bit
// of each byte that is an ASCII letter, or a decimal digit.
constexpr std::uint64_t EveryByte = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = EveryByte * 0x80;
// The high bit of each byte of x above Low and below High (both exclusive, at most 128); bytes
// from 0x80 on are never between.
constexpr std::uint64_t BytesBetween(std::uint64_t x, unsigned Low, unsigned High) {
  const std::uint64_t low7 = x & (EveryByte * 0x7F);
  return (EveryByte * (127 + High) - low7) & ~x & (low7 + EveryByte * (127 - Low)) & HighBits;
}
constexpr std::uint64_t LetterBytes(std::uint64_t w) { return BytesBetween(w | (EveryByte * 0x20), 'a' - 1, 'z' + 1); }
constexpr std::uint64_t DigitBytes(std::uint64_t w) { return BytesBetween(w, '0' - 1, '9' + 1); }
constexpr bool WordsAtOnce = std::endian::native == std::endian::little;

std::uint64_t Load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The value of the Count (1 to 7) decimal digits that begin w.
std::int64_t DigitsValue(std::uint64_t w, int Count) {
  // The digits moved to the top bytes, zeros before them, then joined in pairs, fours and eights.
  std::uint64_t v = (w - EveryByte * '0') << (8 * (8 - Count));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
  return static_cast<std::int64_t>(v);
}

// Bytes that hexadecimal picture data is made of: its digits and the white space in it.
inline std::uint64_t PictureDataBytes(std::uint64_t w) {
  return DigitBytes(w) | BytesBetween(w | (EveryByte * 0x20), 'a' - 1, 'f' + 1) | BytesBetween(w, ' ' - 1, ' ' + 1) |
         BytesBetween(w, '\r' - 1, '\r' + 1) | BytesBetween(w, '\n' - 1, '\n' + 1);
}

// The value of each byte as a hexadecimal digit, -1 for the bytes that are none: asked for every
// escaped byte and every byte of picture data, so looked up rather than compared.
struct THexDigits {
  signed char Value[256];
  constexpr THexDigits() : Value() {
    for (int c = 0; c < 256; ++c)
      Value[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                 : -1);
  }
};
constexpr THexDigits HexDigits;

inline int HexDigit(unsigned char c) { return HexDigits.Value[c]; }

}  // namespace rvrtfreader_detail

using namespace rvrtfreader_detail;

TAVRELO_CLASS_INFO(TRVRTFReader, TComponent)

// What the reader owns for its whole life, in one allocation rather than one each (a read of a
// small file pays for every allocation). The pool comes first and so goes last: the current state
// puts its objects in it when it is freed.
struct TRVRTFReader::TOwnedObjects {
  TRVRTFSharedPropsPool PropsPool;
  TRVRTFFontList FontTable;
  TRVRTFColorList ColorTable;
  TRVRTFStyleSheet StyleSheet;
  TRVRTFListTable97 ListTable;
  TRVRTFListOverrideTable97 ListOverrideTable;
  TRVRTFReaderState RTFState;
  TRVRTFDocProperties DocProps;
};

TRVRTFReader::TRVRTFReader(TComponent* AOwner)
    : TComponent(AOwner),
      FOwned(std::make_unique<TOwnedObjects>()),
      FPropsPool(&FOwned->PropsPool),
      FFontTable(&FOwned->FontTable),
      FColorTable(&FOwned->ColorTable),
      FStyleSheet(&FOwned->StyleSheet),
      FListTable(&FOwned->ListTable),
      FListOverrideTable(&FOwned->ListOverrideTable),
      FRTFState(&FOwned->RTFState),
      FDocProps(&FOwned->DocProps) {
  FRTFState->FPool = FPropsPool;
}

TRVRTFReader::~TRVRTFReader() {
  // What the members do not free themselves; the tables, states and pool go with them (the group
  // stack's states before the pool they put their objects in).
  delete FPicture;
  delete FObject;
  delete FMarkerProps;
}

void TRVRTFReader::Clear() {
  int count = 0;
  RTFControlWordTable(count);  // sorts the table on first use and sets it for the dispatch
  FTmpString.clear();
  FStyleSheet->Clear();
  FFontTable->Clear();
  FColorTable->Clear();
  FListTable->Clear();
  FListOverrideTable->Clear();
  SaveList.Clear();
  FSavedFieldCodes = 0;
  FFreeStates.clear();
  FRTFState->Reset();
  FRTFState->rds = rdsNorm;
  FRTFState->ris = risNorm;
  Text.clear();
  TextW.clear();
  FRunParts.clear();
  Position = rtf_ts_NewPara;
  UseLastChar = false;
  delete FPicture;
  FPicture = nullptr;
  delete FObject;
  FObject = nullptr;
  delete FMarkerProps;
  FMarkerProps = nullptr;
  FCodePage = DefCodePage;
  SkipNext = 0;
  cGroup = 0;
  cbBin = 0;
  CurrentNestingLevel = 0;
  ForceEvenEmptyNewLine = false;
  ShpPictInserted = false;
  ObjectInserted = false;
  AfterTableRow = false;
  FWidowOrphanControl = false;
  FSpltPgPar = false;
  fSkipDestIfUnk = false;
  FHexHaveFirst = false;
  FHexBad = false;
  FWarnings = {};
  FShapeRead = false;
  FShapePropName.clear();
  ForgetShapeValues();
  for (int& b : FShapeBoundsTw) b = 0;
  FShapeBoundsRef[0] = FShapeBoundsRef[1] = -1;
  FSectionsEnded = 0;
  FFirstSectionTitlePage = false;
  for (int& t : FFirstSectionPageTw) t = -1;
  if (PixelsPerInch == 0) {
    PixelsPerInch = ScreenPixelsPerInchOverride;
    if (PixelsPerInch == 0) PixelsPerInch = GetScreenPixelsPerInch();
  }
}

int TRVRTFReader::FirstPageTw(int Which) const {
  const TRVRTFDocProperties& dp = *FDocProps;
  const int doc[] = {dp.FLeftMarginTw,   dp.FRightMarginTw, dp.FTopMarginTw,
                     dp.FBottomMarginTw, dp.FPaperWidthTw,  dp.FPaperHeightTw};
  if (Which < 0 || Which >= 6) return -1;
  const int tw = FirstSectionPageTw(Which);
  const bool paper = Which >= 4;
  return tw >= (paper ? 1 : 0) && tw <= 31680 ? tw : doc[Which];
}

bool TRVRTFReader::GetWidowOrphanControl(const TRVRTFParaProperties& ParaProps) const {
  switch (ParaProps.FWidowOrphanControl) {
    case rtf_woc_On: return true;
    case rtf_woc_Off: return false;
    default: return FWidowOrphanControl;
  }
}

TRVRTFErrorCode TRVRTFReader::ReadFromFile(const TRVUnicodeString& AFileName) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(AFileName, fmOpenRead | fmShareDenyWrite);
  } catch (const EStreamError&) {
    return rtf_ec_FileOpenError;
  }
  return ReadFromStream(file.get());
}

TRVRTFErrorCode TRVRTFReader::ReadFromStream(TStream* AStream) {
  Stream = AStream;
  StreamSize = AStream->GetSize();
  Clear();
  ResetInput();
  // The buffer's bytes and the stream are let go however the read ends.
  struct InputRelease {
    TRVRTFReader& reader;
    ~InputRelease() {
      reader.InputStringLength = 0;
      reader.InputStringIndex = 1;
      reader.UseLastChar = false;
      reader.Stream = nullptr;
    }
  } release{*this};
  FCallProgress = StreamSize > ProgressMinSize && OnProgress;
  TRVRTFErrorCode result = rtf_ec_OK;
  try {
    if (FCallProgress) OnProgress(this, rvprtfprStarting, 0);
    FProgress = 0;
    FProgressCounter = ProgressRefills;
    result = ParseStream();
    if (FCallProgress) OnProgress(this, rvprtfprEnding, 0);
  } catch (...) {
    RVRethrowUnlessDataError();
    result = rtf_ec_Exception;
  }
  return result;
}

// ---- input ----

void TRVRTFReader::ResetInput() {
  // Empty: the first byte asked for fills the buffer with what the stream has, up to its size.
  InputStringLength = 0;
  InputStringIndex = 1;
  UseLastChar = false;
}

unsigned char TRVRTFReader::GetInputCharSlow() {
  if (UseLastChar) {
    UseLastChar = false;
    return LastChar;
  }
  if (InputStringIndex > InputStringLength) {
    const std::int64_t pos = Stream->GetPosition();
    if (FCallProgress && --FProgressCounter <= 0) {
      FProgressCounter = ProgressRefills;
      const int percent = StreamSize > 0 ? static_cast<int>((pos * 100 + StreamSize / 2) / StreamSize) : 0;
      if (percent != FProgress) {
        FProgress = percent;
        OnProgress(this, rvprtfprRunning, static_cast<std::uint8_t>(percent));
      }
    }
    const std::int64_t left = StreamSize - pos;
    const int want = left < InputBufferSize ? static_cast<int>(left > 0 ? left : 0) : InputBufferSize;
    const std::int64_t got = want > 0 ? Stream->Read(InputString.data(), want) : 0;
    InputStringLength = static_cast<int>(got > 0 ? got : 0);
    InputStringIndex = 1;
    if (InputStringLength == 0) {
      // A stream that gives fewer bytes than its size said ends here: the input has ended.
      StreamSize = std::min(StreamSize, pos);
      LastChar = 0;
      return 0;
    }
  }
  LastChar = InputString[static_cast<std::size_t>(InputStringIndex - 1)];
  ++InputStringIndex;
  return LastChar;
}

bool TRVRTFReader::IsStreamEnd() { return Stream->GetPosition() >= StreamSize; }

std::int64_t TRVRTFReader::InputLeft() {
  std::int64_t left = (UseLastChar ? 1 : 0) + (InputStringLength - InputStringIndex + 1);
  const std::int64_t rest = StreamSize - Stream->GetPosition();
  if (rest > 0) left += rest;
  return left;
}

// ---- the main loop ----

TRVRTFErrorCode TRVRTFReader::ParseStream() {
  for (;;) {
    if (IsInputEnd()) break;
    const unsigned char ch = GetInputChar();
    if (cGroup < 0) return rtf_ec_StackUnderflow;
    TRVRTFReaderState& state = *FRTFState;
    if (state.ris == risBin) {
      const TRVRTFErrorCode ec = ProcessChar(ch);
      if (ec != rtf_ec_OK) return ec;
      if (state.ris == risBin) TakeBinaryRun();
      continue;
    }
    if (ch == 13 || ch == 10) continue;
    if (state.ris == risHex && (ch == '\\' || ch == '{' || ch == '}')) {
      // A "\'" escape cut short by a word or a brace is dropped; the word or brace is read.
      state.ris = risNorm;
      FHexHaveFirst = FHexBad = false;
      FWarnings.Include(rtf_w_InvalidHex);
    }
    TRVRTFErrorCode ec = rtf_ec_OK;
    switch (ch) {
      case '\\': {
        // A word wholly in the buffer is read and dispatched here; anything else the long way.
        TBufferedWord word;
        ec = TakeBufferedWord(word) ? DispatchControlWord(word.Keyword, word.Head, word.Param, word.fParam)
                                    : ReadControlWord();
        break;
      }
      case '{':
        SkipNext = 0;
        ec = BeginGroup();
        break;
      case '}':
        SkipNext = 0;
        ec = EndGroup();
        if (ec == rtf_ec_OK && cGroup == 0) return ParseEnd();
        break;
      default:
        if (state.ris == risNorm) {
          if (SkipNext > 0)
            --SkipNext;
          else {
            ec = ProcessChar(ch);
            if (ec == rtf_ec_OK) {
              if (state.rds == rdsNorm)
                TakeTextRun();
              else if (state.rds == rdsSkip)
                SkipTextRun();
              else
                TakeDestinationTextRun();
            }
          }
        } else if (state.ris == risHex) {
          ec = ReadHexByte(ch);
        } else {
          ec = rtf_ec_Assertion;
        }
        break;
    }
    // A word cut short by the end of the input ends it like any other byte would.
    if (ec == rtf_ec_EndOfFile) return ParseEnd();
    if (ec != rtf_ec_OK) return ec;
  }
  return ParseEnd();
}

void TRVRTFReader::TakeTextRun() {
  // What appending each byte would do once the run's first byte is in: the table nesting is
  // up to date, no Unicode text is pending (or the byte went on a mixed run, as the rest does),
  // and hidden text is dropped or kept as a whole.
  if (UseLastChar || ParaTableLevel() != CurrentNestingLevel || (!TextW.empty() && Text.empty())) return;
  const bool* plain = TabAsSeparateChar ? PlainTextBytes.WithoutTab : PlainTextBytes.WithTab;
  const unsigned char* begin = InputString.data() + (InputStringIndex - 1);
  const unsigned char* end = InputString.data() + InputStringLength;
  const bool keep = !(SkipHiddenText && FRTFState->CharProps()->FHidden);
  // Escaped bytes ("\'hh") within the run are taken too, as the escape's reading would append
  // each, unless it is skipped, the words are translated, or the byte is one that plain text
  // does not continue with (0, the marks 10 and 13, a tab of its own).
  const bool escapes = SkipNext == 0 && !OnTranslateKeyword;
  const unsigned char* p = begin;
  const unsigned char* run = begin;
  for (;;) {
    while (p < end && plain[*p]) ++p;
    if (!escapes || end - p < 4 || p[0] != '\\' || p[1] != '\'') break;
    const int high = HexDigit(p[2]), low = HexDigit(p[3]);
    if (high < 0 || low < 0) break;
    const auto b = static_cast<unsigned char>(high * 16 + low);
    if (b == 0 || b == 10 || b == 13 || (b == 9 && TabAsSeparateChar)) break;
    if (keep) {
      Text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
      Text.push_back(static_cast<char>(b));
    }
    fSkipDestIfUnk = false;
    FHexHaveFirst = FHexBad = false;
    p += 4;
    run = p;
  }
  if (p == begin) return;
  if (keep) Text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
  InputStringIndex += static_cast<int>(p - begin);
  LastChar = p[-1];
}

void TRVRTFReader::SkipTextRun() {
  // What the main loop would do with each byte up to the next word or brace of a skipped
  // destination: nothing, but for the line ends, which it passes over anywhere. (It comes here
  // after a byte given to ProcessChar, so with no fallbacks left to skip.)
  if (UseLastChar || FRTFState->ris != risNorm) return;
  const unsigned char* const begin = InputString.data() + (InputStringIndex - 1);
  const unsigned char* const end = InputString.data() + InputStringLength;
  const unsigned char* p = begin;
  // Eight bytes at a time where the buffer holds them (a skipped group is mostly long text or data).
  if (WordsAtOnce) {
    while (end - p >= 8) {
      const std::uint64_t w = Load8(p);
      const std::uint64_t stops =
          BytesBetween(w, '\\' - 1, '\\' + 1) | BytesBetween(w, '{' - 1, '{' + 1) | BytesBetween(w, '}' - 1, '}' + 1);
      if (stops != 0) {
        p += std::countr_zero(stops) >> 3;
        break;
      }
      p += 8;
    }
  }
  while (p < end && *p != '\\' && *p != '{' && *p != '}') ++p;
  if (p == begin) return;
  InputStringIndex += static_cast<int>(p - begin);
  LastChar = p[-1];
}

void TRVRTFReader::TakeDestinationTextRun() {
  // What ProcessChar would do with each byte up to the next word, brace, line end or 0 of the
  // destinations that gather their text as it comes: the font table's and the style sheet's
  // names (without their ";"), the information group, bookmarks, shape property names, list names
  // and level numbers, and the ASCII of field instructions. (It comes here after a byte given to
  // ProcessChar, so with no fallbacks left to skip and the field instruction's code page set.)
  TRVRTFReaderState& state = *FRTFState;
  if (UseLastChar || state.ris != risNorm || SkipNext > 0) return;
  const unsigned char* const begin = InputString.data() + (InputStringIndex - 1);
  const unsigned char* const end = InputString.data() + InputStringLength;
  const bool* const plain = PlainTextBytes.WithTab;
  const unsigned char* p = begin;
  // The bytes of the run but ";" appended to Target (nullptr: passed over).
  auto takeNames = [&](TRVAnsiString* Target) {
    const unsigned char* run = p;
    for (; p < end && plain[*p]; ++p) {
      if (*p != ';') continue;
      if (Target) Target->append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
      run = p + 1;
    }
    if (Target) Target->append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
  };
  auto takeAll = [&](TRVAnsiString* Target) {
    while (p < end && plain[*p]) ++p;
    if (Target) Target->append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(p - begin));
  };
  switch (state.rds) {
    case rdsFontTable: takeNames(FFontTable->Count() > 0 ? &FTmpString : nullptr); break;
    case rdsStyleSheetEntry: takeNames(&FTmpString); break;
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsShpPropName: takeAll(&FTmpString); break;
    case rdsShpPropValue: takeAll(FTmpString.size() < 64 ? &FTmpString : nullptr); break;
    case rdsListName: {
      TRVRTFList97* list = FListTable->GetLastList();
      takeAll(list ? &list->FName : nullptr);
      break;
    }
    case rdsListLevelNumbers:
    case rdsLOListLevelNumbers: {
      TRVRTFListLevel97* level = CurrentListLevel(state.rds == rdsLOListLevelNumbers);
      takeAll(level ? &level->FNumbers : nullptr);
      break;
    }
    case rdsFldInst: {
      // ASCII is the same in every code page the instruction is read in; other bytes, and a
      // double-byte character begun, go byte by byte.
      if (FFieldLeadByte != 0 || FFieldCodePage != FCodePage) return;
      while (p < end && *p < 0x80 && plain[*p]) ++p;
      state.FFieldCode.append(begin, p);
      break;
    }
    default: return;
  }
  if (p == begin) return;
  InputStringIndex += static_cast<int>(p - begin);
  LastChar = p[-1];
}

void TRVRTFReader::SkipPictureHex(unsigned char ch) {
  // What ReadPictureHex consumes: digits and white space, and bytes that are neither until the
  // first digit; the first other byte after a digit is left to be read again.
  auto isDigit = [](unsigned char c) { return HexDigit(c) >= 0; };
  auto isData = [&](unsigned char c) { return isDigit(c) || c == ' ' || c == '\r' || c == '\n'; };
  bool anyDigit = false;
  for (;;) {
    if (isDigit(ch)) {
      anyDigit = true;
    } else if (!isData(ch) && anyDigit) {
      LastChar = ch;
      UngetInputChar();
      return;
    }
    if (!UseLastChar) {
      // Digits and white space straight from the buffer, eight bytes at a time where it holds them.
      const unsigned char* p = InputString.data() + (InputStringIndex - 1);
      const unsigned char* const end = InputString.data() + InputStringLength;
      const unsigned char* const begin = p;
      if (WordsAtOnce) {
        while (end - p >= 8) {
          const std::uint64_t w = Load8(p);
          const std::uint64_t others = ~PictureDataBytes(w) & HighBits;
          const int n = others != 0 ? std::countr_zero(others) >> 3 : 8;
          if (!anyDigit) {
            const std::uint64_t digits = DigitBytes(w) | BytesBetween(w | (EveryByte * 0x20), 'a' - 1, 'f' + 1);
            anyDigit = (n == 8 ? digits : digits & ((std::uint64_t{1} << (8 * n)) - 1)) != 0;
          }
          p += n;
          if (n < 8) break;
        }
      }
      while (p < end && isData(*p)) {
        anyDigit = anyDigit || isDigit(*p);
        ++p;
      }
      if (p != begin) {
        InputStringIndex += static_cast<int>(p - begin);
        LastChar = p[-1];
      }
    }
    if (!UseLastChar && InputStringIndex <= InputStringLength) {
      ch = InputString[static_cast<std::size_t>(InputStringIndex++ - 1)];
      continue;
    }
    if (IsInputEnd()) return;
    ch = GetInputChar();
  }
}

void TRVRTFReader::TakeBinaryRun() {
  // Binary data of a picture or an object, or skipped, goes on in blocks of what the buffer holds.
  TMemoryStream* target = nullptr;
  switch (FRTFState->rds) {
    case rdsPict:
      if (FPicture && !FPictureDeclined) target = FPicture->FData;
      break;
    case rdsObjData:
      if (FObject) target = FObject->FData;
      break;
    case rdsSkip: break;
    default: return;
  }
  if (UseLastChar || cbBin < 1) return;
  const std::int64_t n = std::min<std::int64_t>(cbBin, InputStringLength - InputStringIndex + 1);
  if (n <= 0) return;
  const unsigned char* begin = InputString.data() + (InputStringIndex - 1);
  if (target) target->Write(begin, n);
  InputStringIndex += static_cast<int>(n);
  LastChar = begin[n - 1];
  cbBin -= n;
  if (cbBin < 1) FRTFState->ris = risNorm;
}

void TRVRTFReader::SkipHexFallbacks() {
  if (UseLastChar || OnTranslateKeyword || FRTFState->ris != risNorm) return;
  const unsigned char* p = InputString.data() + (InputStringIndex - 1);
  const unsigned char* const end = InputString.data() + InputStringLength;
  const unsigned char* const begin = p;
  while (SkipNext > 0 && end - p >= 4 && p[0] == '\\' && p[1] == '\'' && HexDigit(p[2]) >= 0 && HexDigit(p[3]) >= 0) {
    p += 4;
    --SkipNext;
  }
  if (p == begin) return;
  InputStringIndex += static_cast<int>(p - begin);
  LastChar = p[-1];
}

void TRVRTFReader::TakeUnicodeRun() {
  // What each further "\uN" would do through the main loop once the first one is in: the same
  // destination and state (nothing between them changes it), the table nesting up to date and no
  // 8-bit text pending, so each code unit is appended (or dropped with hidden text) and its
  // fallbacks skipped. Anything else, or a word not wholly in the buffer, goes the long way.
  TRVRTFReaderState& state = *FRTFState;
  if (UseLastChar || OnTranslateKeyword || state.ris != risNorm || state.rds != rdsNorm || !OnNewUnicodeText ||
      ParaTableLevel() != CurrentNestingLevel || !Text.empty())
    return;
  const bool keep = !(SkipHiddenText && state.CharProps()->FHidden);
  const int skip = state.CharProps()->FSkipAnsiCount;
  const unsigned char* p = InputString.data() + (InputStringIndex - 1);
  const unsigned char* const end = InputString.data() + InputStringLength;
  const unsigned char* taken = nullptr;  // set once the fallbacks after each "\uN" are passed
  for (;;) {
    // The fallbacks still to skip: single bytes or "\'hh"; line ends, which the main loop passes
    // over wherever they stand, are passed over too.
    while (SkipNext > 0 && p < end) {
      if (*p == 10 || *p == 13) {
        ++p;
        continue;
      }
      if (PlainTextBytes.WithTab[*p]) {
        ++p;
      } else if (end - p >= 4 && p[0] == '\\' && p[1] == '\'' && HexDigit(p[2]) >= 0 && HexDigit(p[3]) >= 0) {
        p += 4;
      } else {
        break;
      }
      --SkipNext;
    }
    taken = p;
    if (SkipNext > 0) break;
    while (p < end && (*p == 10 || *p == 13)) ++p;
    // The next "\uN", its number and the byte after it in the buffer.
    if (end - p < 4 || p[0] != '\\' || p[1] != 'u') break;
    const unsigned char* q = p + 2;
    const bool negative = *q == '-';
    if (negative) ++q;
    const unsigned char* const digits = q;
    std::int64_t value = 0;
    while (q < end && IsDigit(*q) && q - digits < 12) value = value * 10 + (*q++ - '0');
    if (q == digits || q >= end || IsDigit(*q)) break;
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) value = 0;
    if (*q == ' ') ++q;
    lParam = static_cast<int>(value);
    const auto unit = static_cast<TRVUnicodeChar>(static_cast<std::uint16_t>(value));
    if (keep && unit != 0) TextW.push_back(unit);
    SkipNext = skip;
    p = q;
  }
  if (taken == InputString.data() + (InputStringIndex - 1)) return;
  InputStringIndex = static_cast<int>(taken - InputString.data()) + 1;
  LastChar = taken[-1];
}

TRVRTFErrorCode TRVRTFReader::ReadHexByte(unsigned char ch) {
  // An escape with a byte that is not a hexadecimal digit is skipped whole (its two bytes), and
  // the read goes on after it.
  const int digit = HexDigit(ch);
  if (digit < 0) FHexBad = true;
  if (!FHexHaveFirst) {
    FHexFirstDigit = static_cast<unsigned char>(digit < 0 ? 0 : digit);
    FHexHaveFirst = true;
    return rtf_ec_OK;
  }
  FHexHaveFirst = false;
  FRTFState->ris = risNorm;
  const unsigned char b = static_cast<unsigned char>(FHexFirstDigit * 16 + (digit < 0 ? 0 : digit));
  const bool bad = FHexBad;
  FHexBad = false;
  if (SkipNext > 0) {
    --SkipNext;
    return rtf_ec_OK;
  }
  if (bad) {
    FWarnings.Include(rtf_w_InvalidHex);
    return rtf_ec_OK;
  }
  return ProcessChar(b);
}

TRVRTFErrorCode TRVRTFReader::ParseEnd() {
  if (cGroup < 0) return rtf_ec_StackUnderflow;
  const bool truncated = cGroup > 0;
  if (truncated) {
    // The groups left open are closed where the input ends, as their braces would close them:
    // notes, fields, pictures, headers and the document itself end as usual, and nothing read
    // in them is lost. The read still answers that the input was incomplete.
    FWarnings.Include(rtf_w_Truncated);
    FHexHaveFirst = FHexBad = false;
    while (cGroup > 0) {
      FRTFState->ris = risNorm;
      const TRVRTFErrorCode ec = EndGroup();
      if (ec != rtf_ec_OK) return ec;
    }
  }
  DoUpdateMarker();
  for (int i = CurrentNestingLevel; i > 0; --i) DoTable(rvf_tbl_TableForcedEnd);
  EndColorTable();
  if (!Text.empty() || !TextW.empty()) {
    const TRVRTFErrorCode ec = AppendChar(0, true, true);
    if (ec != rtf_ec_OK) return ec;
  }
  return truncated ? rtf_ec_UnmatchedBrace : rtf_ec_OK;
}

[[gnu::always_inline]] inline bool TRVRTFReader::TakeBufferedWord(TBufferedWord& Word) {
  if (UseLastChar) return false;
  const unsigned char* begin = InputString.data() + (InputStringIndex - 1);
  const unsigned char* end = InputString.data() + InputStringLength;
  const unsigned char* p = begin;
  // The first bytes are packed for the lookup as they are scanned: eight at a time where the
  // buffer holds them (a keyword is mostly shorter), the rest one by one.
  std::uint64_t head = 0;
  if (WordsAtOnce && end - begin >= 8) {
    const std::uint64_t w = Load8(begin);
    const std::uint64_t others = ~LetterBytes(w) & HighBits;
    if (others != 0) {
      const int n = std::countr_zero(others) >> 3;
      p = begin + n;
      if (n > 0) head = __builtin_bswap64(w) >> (64 - 8 * n);
    } else {
      head = __builtin_bswap64(w);
      p = begin + 8;
      while (p < end && IsLetter(*p)) ++p;
    }
  } else {
    while (p < end && IsLetter(*p)) {
      if (p - begin < 8) head = (head << 8) | *p;
      ++p;
    }
  }
  if (p == begin || p == end) return false;
  const unsigned char* letters = p;
  const bool negative = *p == '-';
  if (negative) ++p;
  const unsigned char* digits = p;
  std::int64_t value = 0;
  const bool eightInBuffer = WordsAtOnce && end - p >= 8;
  const std::uint64_t w = eightInBuffer ? Load8(p) : 0;
  const std::uint64_t others = eightInBuffer ? ~DigitBytes(w) & HighBits : 0;
  if (others != 0) {
    // Up to seven digits at once, and the byte after them, which is no digit, in the buffer:
    // a value that an Integer holds.
    const int n = std::countr_zero(others) >> 3;
    if (n > 0) {
      value = DigitsValue(w, n);
      p += n;
    }
  } else {
    // Longer numbers, and the end of the buffer, one byte at a time.
    while (p < end && IsDigit(*p) && p - digits < 12) value = value * 10 + (*p++ - '0');
    if (p == end || IsDigit(*p)) return false;
    // Digits beyond what an Integer holds give 0, as a value that does not convert.
    if (value > (negative ? 2147483648LL : 2147483647LL)) value = 0;
  }
  // A "-" without digits is taken with the word, as the byte-by-byte reading takes it.
  const bool fParam = p > digits;
  lParam = 0;
  if (fParam) lParam = static_cast<int>(negative ? -value : value);
  Word.Keyword = std::string_view(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(letters - begin));
  Word.Head = head;
  Word.Param = lParam;
  Word.fParam = fParam;
  // The space that ends a word belongs to it; any other byte is read again.
  if (*p == ' ') ++p;
  InputStringIndex += static_cast<int>(p - begin);
  LastChar = p[-1];
  return true;
}

TRVRTFErrorCode TRVRTFReader::ReadControlWord() {
  lParam = 0;
  if (!UseLastChar) {
    // The common case: the word, its number and the byte after them all in the buffer.
    const unsigned char* begin = InputString.data() + (InputStringIndex - 1);
    const unsigned char* end = InputString.data() + InputStringLength;
    // "\'hh" with both digits in the buffer: the byte taken at once, as the hexadecimal state of
    // the main loop would take it (the lookup of "'" gives that state; where it does not, in
    // skipped destinations, and where the words are translated, the escape goes the long way).
    if (end - begin >= 3 && begin[0] == '\'' && !OnTranslateKeyword) {
      const TRTFrds rds = FRTFState->rds;
      const int high = HexDigit(begin[1]), low = HexDigit(begin[2]);
      if (rds != rdsSkip && rds != rdsUpr && high >= 0 && low >= 0) {
        fSkipDestIfUnk = false;
        FHexHaveFirst = FHexBad = false;
        InputStringIndex += 3;
        LastChar = begin[2];
        if (SkipNext > 0) {
          --SkipNext;
          return rtf_ec_OK;
        }
        const TRVRTFErrorCode ec = ProcessChar(static_cast<unsigned char>(high * 16 + low));
        // Body text goes on at once after the escaped byte, as after a plain one.
        if (ec == rtf_ec_OK && FRTFState->rds == rdsNorm && FRTFState->ris == risNorm) TakeTextRun();
        return ec;
      }
    }
    TBufferedWord word;
    if (TakeBufferedWord(word)) return DispatchControlWord(word.Keyword, word.Head, word.Param, word.fParam);
  }
  if (IsInputEnd()) return rtf_ec_EndOfFile;
  unsigned char ch = GetInputChar();
  if (!IsLetter(ch)) {
    const char symbol = static_cast<char>(ch);
    return DispatchControlWord(std::string_view(&symbol, 1), ch, 0, false);
  }
  TRVAnsiString keyword;
  bool atEnd = false;
  while (IsLetter(ch)) {
    keyword.push_back(static_cast<char>(ch));
    if (IsInputEnd()) {
      atEnd = true;
      break;
    }
    ch = GetInputChar();
  }
  bool fParam = false;
  if (!atEnd) {
    bool negative = false;
    if (ch == '-') {
      negative = true;
      if (IsInputEnd())
        atEnd = true;
      else
        ch = GetInputChar();
    }
    if (!atEnd && IsDigit(ch)) {
      // Digits beyond what an Integer holds give 0, as a value that does not convert.
      std::int64_t value = 0;
      bool overflow = false;
      while (IsDigit(ch)) {
        if (!overflow) {
          value = value * 10 + (ch - '0');
          if (value > 2147483648LL) overflow = true;
        }
        if (IsInputEnd()) {
          atEnd = true;
          break;
        }
        ch = GetInputChar();
      }
      if (negative) value = -value;
      if (overflow || value > 2147483647LL || value < -2147483648LL) value = 0;
      lParam = static_cast<int>(value);
      fParam = true;
    }
  }
  if (!atEnd && ch != ' ') UngetInputChar();
  return DispatchControlWord(keyword, PackKeywordHead(keyword.data(), keyword.size()), lParam, fParam);
}

// ---- groups ----

TRVRTFErrorCode TRVRTFReader::BeginGroup() {
  if (cGroup >= MaxGroupDepth) return rtf_ec_StackOverflow;
  if (const TRVRTFErrorCode ec = FlushMixedRunParts(); ec != rtf_ec_OK) return ec;
  std::unique_ptr<TRVRTFReaderState> saved;
  try {
    // The stack and the list of free states made once for the usual depths, not grown one step
    // at a time by the first groups.
    if (SaveList.GetCapacity() == 0) {
      SaveList.SetCapacity(GroupStackStart);
      FFreeStates.reserve(GroupStackStart);
    }
    if (FFreeStates.empty()) {
      saved = std::make_unique<TRVRTFReaderState>(FPropsPool);
    } else {
      saved = std::move(FFreeStates.back());
      FFreeStates.pop_back();
    }
    saved->ShareFrom(*FRTFState);
    const bool code = !saved->FFieldCode.empty();
    HandOver(std::move(saved), [this](TRVRTFReaderState* s) { SaveList.Add(s); });
    if (code) ++FSavedFieldCodes;
  } catch (const std::bad_alloc&) {
    RVNoteOutOfMemory();
    return rtf_ec_StackOverflow;
  }
  FRTFState->ris = risNorm;
  ++cGroup;
  if (FRTFState->rds == rdsStyleSheet) {
    auto* entry = new TRVRTFStyleSheetEntry;
    entry->FNumber = 0;
    entry->FStyleType = rtf_sst_Par;
    FStyleSheet->Add(entry);
    FRTFState->rds = rdsStyleSheetEntry;
    FTmpString.clear();
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndGroup() {
  if (SaveList.Count() == 0) return rtf_ec_StackUnderflow;
  // A group of body text but the outermost ends its run whole before anything else (below).
  if (FRTFState->rds != rdsNorm || SaveList.Count() == 1)
    if (const TRVRTFErrorCode ec = FlushMixedRunParts(); ec != rtf_ec_OK) return ec;
  TRVRTFReaderState& source = *static_cast<TRVRTFReaderState*>(SaveList.Get(SaveList.Count() - 1));
  TRVRTFReaderState& state = *FRTFState;
  const bool outermost = SaveList.Count() == 1;
  if (outermost) {
    DoUpdateMarker();
    if (OnEndParsing) OnEndParsing(this);
  }
  if (state.rds == rdsStyleSheetEntry && source.rds == rdsStyleSheet && FStyleSheet->Count() > 0)
    FStyleSheet->Get(FStyleSheet->Count() - 1)->Assign(state);
  // A link's or a merge field's instruction goes on to the outer group (the instruction, which
  // nothing below changes before it is asked again, trimmed once).
  bool linkOrMerge = false;
  if (state.rds == rdsFldInst) {
    const TRVUnicodeString code = Trim(state.FFieldCode);
    linkOrMerge = IsHyperlinkField(code) || IsMergeField(code);
    if (linkOrMerge) {
      if (source.FFieldCode.empty()) ++FSavedFieldCodes;
      source.FFieldCode = state.FFieldCode;
    }
    source.FFieldInserted = state.FFieldInserted;
  }
  const bool noteEnds = state.FInNote && !source.FInNote;
  if (state.rds == rdsNorm) {
    TRVRTFErrorCode ec = rtf_ec_OK;
    if (noteEnds) {
      ec = AppendChar(13, false, false);
      Position = rtf_ts_ContinuePara;
    } else if (ProcessFinalPar && outermost) {
      ec = AppendChar(13, false, false);
    } else {
      ec = AppendChar(0, false, false);
    }
    if (ec != rtf_ec_OK) return ec;
  }
  if (source.rds != state.rds ||
      (state.rds == rdsFldInst && !linkOrMerge && !state.FFieldCode.empty() && state.FFieldCode != source.FFieldCode)) {
    const TRVRTFErrorCode ec = LeaveDestination(state.rds, source);
    if (ec != rtf_ec_OK) return ec;
  }
  if (state.FHFType != source.FHFType && state.FHFType >= rtf_hf_Header && state.FHFType <= rtf_hf_FooterF &&
      OnHeaderFooter) {
    CloseAllTables();
    bool supported = true;
    OnHeaderFooter(this, state.FHFType, false, supported);
  }
  if (state.rds == rdsFldInst && state.FFieldInserted) source.FFieldInserted = true;
  const TRTFrds ended = state.rds;
  if (!source.FFieldCode.empty()) --FSavedFieldCodes;
  state.RestoreFrom(source);
  if (noteEnds) {
    CloseNoteTables();
    if (OnNote) OnNote(this, rtf_ne_End, Position);
  }
  if (ended == rdsPN && state.rds != rdsPN && FMarkerProps) EndPNGroup();
  // The saved state, now holding the objects the group used, is kept for the next group.
  FFreeStates.emplace_back(&source);
  SaveList.DeleteAsPointer(SaveList.Count() - 1);
  --cGroup;
  return rtf_ec_OK;
}
