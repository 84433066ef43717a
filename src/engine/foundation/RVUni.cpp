/*
 * Converts text between UTF-16 and 8-bit code pages, tests whether bytes look like UTF-16, steps
 * through UTF-16 text by characters and builds the drawn form of a text run. The byte, keyboard
 * and stream routines mostly pass their text on to AnsiToUnicodeCP and UnicodeToAnsiCP, which hold
 * the fallback rules. The platform flags are shared state: InitUnicodeHelpers writes them, and the
 * character stepping and the display transform read them, so it has to run first. Until then they
 * hold the values of a current NT platform.
 */
#include "engine/foundation/RVUni.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/RVError.h"
#include "platform/base/NLS.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SysUtils.h"

bool IsWinNT = true;
bool IsWinVistaOrLater = true;
bool IsWin10OrLater = true;
int RefCanvasScaleFactor = 100;
int FormatCanvasPixelsPerInch = 9600;
TRVSoftHyphensShownQuery SoftHyphensShownQuery = nullptr;

void InitUnicodeHelpers() {
  OSVERSIONINFOW info;
  GetVersionExW(&info);
  IsWinNT = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  // The first major version to pass here is 6, and 10 for the next flag; off the NT platform both
  // are false whatever the number.
  IsWinVistaOrLater = IsWinNT && info.dwMajorVersion > 5;
  IsWin10OrLater = IsWinNT && info.dwMajorVersion > 9;
  if (!IsWinNT) {
    // The two values drop tenfold together, so their ratio stays 96: 9600 / 100 and 960 / 10.
    RefCanvasScaleFactor = 10;
    FormatCanvasPixelsPerInch = 960;
  }
}

// ---- locales and character sets -------------------------------------------------------------

LANGID MakeLangId(WORD primary, WORD sublanguage) {
  // The primary language fills the low 10 bits and the sublanguage the bits above: primary 4 with
  // sublanguage 2 gives 2 * 1024 + 4 = 2052.
  return static_cast<LANGID>((static_cast<unsigned>(sublanguage) << 10) | (primary & 0x3FF));
}

LCID MakeLocaleId(LANGID language, WORD sort) {
  return (static_cast<LCID>(sort) << 16) | language;
}

LCID LocaleOfLanguage(WORD primary) { return MakeLocaleId(MakeLangId(primary, 1), 0); }

bool IsMultiByteCodePage() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

TRVCodePage CharsetToCodePage(TFontCharset charset) {
  switch (charset) {
    case 0:
    case 254: return 1252;
    // The 0 is CP_ACP. On a system with a multi-byte code page 1252 is used instead, so that a
    // byte is not taken as half of a two-byte character.
    case 2: return IsMultiByteCodePage() ? 1252 : 0;
    case 77: return CP_MACCP;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return CP_OEMCP;
    default: return CP_ACP;
  }
}

// Gives 0 where the character set names no single language, and 1024 (primary 0, sublanguage 1:
// the user's default) for sets not listed.
LANGID CharsetToLanguageId(TFontCharset charset) {
  switch (charset) {
    case 0:
    case 1:
    case 178:
    case 186:
    case 238: return 0;
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    default: return 1024;
  }
}

TRVCodePage LocaleAnsiCodePage(LCID locale) {
  WideChar buf[16] = {};
  const int n = GetLocaleInfoW(locale, LOCALE_IDEFAULTANSICODEPAGE, buf, 16);
  int cp = 0;
  // The length n counts the closing zero, so "1251" arrives as n = 5 and four digits are parsed. A
  // failed query (n = 0) or text that is no number falls through to the system code page.
  if (n > 0 && TryStrToInt(std::u16string_view(buf, static_cast<std::size_t>(n - 1)), cp))
    return static_cast<TRVCodePage>(cp);
  return GetACP();
}

TRVCodePage KeyboardCodePage() {
  // The low 16 bits of the layout handle are the language identifier, which serves as a locale
  // with sort order 0.
  return LocaleAnsiCodePage(static_cast<LCID>(GetKeyboardLayout(0) & 0xFFFF));
}

// ---- conversions ----------------------------------------------------------------------------

TRVUnicodeString AnsiToUnicodeCP(TRVCodePage codePage, std::string_view s) {
  if (s.empty()) return {};
  TRVUnicodeString r;
  if (CodePageToUnicode(codePage, MB_PRECOMPOSED, s, r)) return r;
  // The retry is skipped for CP_ACP itself, since the same call has just failed.
  if (codePage != CP_ACP && CodePageToUnicode(CP_ACP, MB_PRECOMPOSED, s, r)) return r;
  return TRVUnicodeString(s.size(), u'?');
}

TRVRawByteString UnicodeToAnsiCP(TRVCodePage codePage, std::u16string_view s) {
  if (s.empty()) return {};
  TRVRawByteString r;
  // Best-fit mapping is left on here, unlike in TryUnicodeToAnsiCP, so a look-alike may replace a
  // character without notice.
  if (UnicodeToCodePage(codePage, WC_COMPOSITECHECK, s, r, "?")) return r;
  if (codePage != CP_ACP && UnicodeToCodePage(CP_ACP, WC_COMPOSITECHECK, s, r, "?")) return r;
  return TRVRawByteString(s.size(), '?');
}

bool TryUnicodeToAnsiCP(TRVCodePage codePage, const TRVUnicodeString& s, TRVRawByteString& out) {
  out.clear();
  if (s.empty()) return true;
  bool usedDefault = false;
  // With best fit off, a character the page lacks becomes the default character and sets
  // usedDefault. The flag, not a search for "?", decides the answer, because s may contain real
  // question marks.
  if (!UnicodeToCodePage(codePage, WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK, s, out, "?",
                         &usedDefault)) return false;
  return !usedDefault;
}

std::size_t CountUnmappableCharacters(TRVCodePage codePage, std::u16string_view s) {
  // Each distinct character is tried once; plain ASCII is held by every code page offered.
  std::unordered_map<std::u16string_view, bool> held;
  std::size_t lost = 0;
  // The keys of held are views into this copy, so it must stay unmodified while the map is in use.
  const TRVUnicodeString text(s);  // zero-terminated for the character stepping
  const WideChar* p = text.c_str();
  const WideChar* const end = p + text.size();
  TRVRawByteString bytes;
  while (p < end) {
    const WideChar* next = CharNextW(p);
    // CharNextW does not move at a zero unit, so a zero inside the text would stall the loop; such
    // a step is forced to one unit.
    if (next <= p || next > end) next = p + 1;
    const std::u16string_view one(p, static_cast<std::size_t>(next - p));
    // An ASCII letter followed by a combining mark is longer than one unit and is therefore tested
    // as well.
    if (one.size() > 1 || one[0] >= 0x80) {
      auto it = held.find(one);
      if (it == held.end()) it = held.emplace(one, TryUnicodeToAnsiCP(codePage, TRVUnicodeString(one), bytes)).first;
      if (!it->second) ++lost;
    }
    p = next;
  }
  return lost;
}

TRVUnicodeString KeyboardAnsiToUnicode(const TRVRawByteString& s) {
  return AnsiToUnicodeCP(KeyboardCodePage(), s);
}

TRVUnicodeString AnsiToSymbolUnicode(const TRVRawByteString& s) {
  TRVUnicodeString r(s.size(), u'\0');
  // The cast to unsigned char matters for bytes from 0x80 up: 0xB7 must give U+F0B7, while a
  // signed char would give 0xEFB7.
  for (std::size_t i = 0; i < s.size(); ++i)
    r[i] = static_cast<WideChar>(0xF000 + static_cast<unsigned char>(s[i]));
  return r;
}

TRVUnicodeString BytesToUnicode(const TRVRawByteString& s, bool utf8) {
  return utf8 ? UTF8ToUnicode(s) : AnsiToUnicodeCP(CP_ACP, s);
}

TRVRawByteString UnicodeToBytes(const TRVUnicodeString& s, bool utf8) {
  return utf8 ? UnicodeToUtf8(s) : UnicodeToAnsiCP(CP_ACP, s);
}

TRVUnicodeString UTF8ToUnicode(const TRVRawByteString& s) { return Utf8ToUnicode(s); }

TRVUnicodeString UnicodeToStringCP(const TRVUnicodeString& s, TRVCodePage) { return s; }
TRVUnicodeString StringToUnicodeCP(const TRVUnicodeString& s, TRVCodePage) { return s; }
TRVUnicodeString UnicodeToString(const TRVUnicodeString& s) { return s; }
TRVUnicodeString StringToUnicode(const TRVUnicodeString& s) { return s; }

namespace {

[[noreturn]] void RaiseUnicodeError() { throw EViroZereError(u"Can't perform Unicode operation"); }

}  // namespace

TRVUnicodeString RawBytesToUnicode(const TRVRawByteString& s) {
  if (s.size() % 2) RaiseUnicodeError();
  return Utf16LEToUnicode(s);
}

TRVRawByteString UnicodeToRawBytes(const TRVUnicodeString& s) { return UnicodeToUtf16LE(s); }

void SwapUTF16Bytes(WideChar* p, int count) {
  if (!p) return;
  // The cast drops the bits shifted above 16: 0x1234 gives 0x123412, cut to 0x3412.
  for (int i = 0; i < count; ++i) p[i] = static_cast<WideChar>((p[i] >> 8) | (p[i] << 8));
}

// The result points into s and is valid only until s is changed. A swapped mark is itself left as
// it was, so a second call on the same string would swap the text back.
WideChar* SkipUnicodeBOM(TRVUnicodeString& s) {
  WideChar* p = s.data();
  if (s.empty()) return p;
  if (p[0] == 0xFEFF) return p + 1;
  if (p[0] == 0xFFFE) {
    SwapUTF16Bytes(p + 1, static_cast<int>(s.size()) - 1);
    return p + 1;
  }
  return p;
}

// ---- streams and files ----------------------------------------------------------------------

TRVUnicodeString ReadUnicodeStreamRest(TStream& stream) {
  // Counts from the current position, not from the start. A byte-order mark found there stays in
  // the result.
  const std::int64_t count = stream.GetSize() - stream.GetPosition();
  if (count <= 0) return {};
  if (count % 2) RaiseUnicodeError();
  TRVUnicodeString r(static_cast<std::size_t>(count / 2), u'\0');
  stream.ReadBuffer(r.data(), count);
  // The bytes are little-endian UTF-16.
  if constexpr (std::endian::native == std::endian::big)
    SwapUTF16Bytes(r.data(), static_cast<int>(r.size()));
  return r;
}

TRVRawByteString ReadUnicodeStreamAsAnsi(TStream& stream, TRVCodePage codePage) {
  return UnicodeToAnsiCP(codePage, ReadUnicodeStreamRest(stream));
}

void UnicodeStreamToAnsiStream(TStream& source, TStream& target, TRVCodePage codePage) {
  const TRVRawByteString bytes = ReadUnicodeStreamAsAnsi(source, codePage);
  if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// Takes the size of the whole stream but reads from the current position, so it expects a stream
// at its start, and it leaves the position moved. Without a mark, a zero byte among up to 500
// bytes after the first two decides for UTF-16: 41 00 42 00 has one in its second pair.
TRVUnicodeTestResult TestUnicodeStream(TStream& stream) {
  try {
    const std::int64_t size = stream.GetSize();
    if (size == 0) return rvutrEmpty;
    if (size % 2) return rvutrOddSize;
    unsigned char mark[2];
    stream.ReadBuffer(mark, 2);
    const unsigned value = mark[0] | (mark[1] << 8);
    if (value == 0xFEFF || value == 0xFFFE) return rvutrUnicode;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size - 2, 500));
    std::string sample(count, '\0');
    if (count) stream.ReadBuffer(sample.data(), static_cast<std::int64_t>(count));
    return sample.find('\0') != std::string::npos ? rvutrUnicode : rvutrNotUnicode;
  } catch (...) {
    RVRethrowUnlessDataError();
    return rvutrError;
  }
}

TRVUnicodeTestResult TestUnicodeBytes(std::string_view bytes) {
  if (bytes.empty()) return rvutrEmpty;
  if (bytes.size() % 2) return rvutrOddSize;
  // Without the unsigned casts a signed 0xFF would extend to all the high bits and neither mark
  // could match. Bytes FF FE give 0xFEFF, and FE FF give 0xFFFE.
  const unsigned value = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
  if (value == 0xFEFF || value == 0xFFFE) return rvutrUnicode;
  return bytes.substr(2, 500).find('\0') != std::string_view::npos ? rvutrUnicode : rvutrNotUnicode;
}

TRVUnicodeTestResult TestUnicodeFile(const TRVUnicodeString& fileName) {
  // Opened once without waiting on a pipe; only a regular file is read, and only its first bytes.
  TFileReadResult opened;
  const int fd = OpenRegularFile(UnicodeToUtf8(fileName), opened);
  if (fd < 0) return rvutrError;
  // Two bytes for the mark plus the 500 that TestUnicodeBytes samples.
  std::string head(502, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // The parity comes from the file's size, because the head is cut at 502 bytes: a 1001-byte file
  // would otherwise look even.
  if (opened.Size % 2) return rvutrOddSize;
  if (opened.Size == 0) return rvutrEmpty;
  // Cuts off the unread zero filler, which would make any short 8-bit text pass for UTF-16.
  head.resize(got);
  return TestUnicodeBytes(head);
}

// Reads at the current position and does not go back, so after the test the stream stands past the
// bytes read, mark or not.
bool StreamHasUTF8BOM(TStream& stream) {
  try {
    if (stream.GetSize() < 3) return false;
    unsigned char bom[3];
    if (stream.Read(bom, 3) != 3) return false;
    return bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

bool FileHasUTF8BOM(const TRVUnicodeString& fileName) {
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    return StreamHasUTF8BOM(stream);
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

// ---- characters -----------------------------------------------------------------------------

TRVUnicodeString CodePointToUTF16(DWORD codePoint) {
  if (codePoint <= 0xFFFF) return TRVUnicodeString(1, static_cast<WideChar>(codePoint));
  // U+1F600 leaves v = 0xF600: the upper ten bits 0x3D give 0xD83D, the lower ten 0x200 give
  // 0xDE00.
  const DWORD v = codePoint - 0x10000;
  return {static_cast<WideChar>(0xD800 + ((v >> 10) & 0x3FF)),
          static_cast<WideChar>(0xDC00 + (v & 0x3FF))};
}

DWORD SurrogatePairToCodePoint(WideChar high, WideChar low) {
  // Zero is unambiguous as "not a pair", since real pairs start at 0x10000.
  if (!IsHighSurrogate(high) || !IsLowSurrogate(low)) return 0;
  return 0x10000 + ((static_cast<DWORD>(high) & 0x3FF) << 10) + (static_cast<DWORD>(low) & 0x3FF);
}

bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
// 0x0092 is the place of the right single quote in code page 1252, met when such bytes were
// widened without conversion.
bool IsApostrophe(WideChar c) { return c == 0x0027 || c == 0x0092 || c == 0x2019; }

const WideChar* NextCharPtr(const WideChar* p) {
  if (IsHighSurrogate(*p)) return IsLowSurrogate(p[1]) ? p + 2 : p + 1;
  const WideChar* next = IsWinNT ? CharNextW(p) : p + 1;
  if (next == p) next = p + 1;  // at the terminator: one unit on, as without the system's step
  // The step ended on a low half. One unit from p it is stepped over; farther on, next moves back
  // to stand before the pair.
  if (IsLowSurrogate(*next)) {
    if (next == p + 1)
      ++next;
    else
      --next;
  }
  return next;
}

const WideChar* PrevCharPtr(const WideChar* start, const WideChar* p) {
  if (p <= start) return p;
  // A pointer inside a pair is first moved to the pair's high half, so the step back starts from a
  // character boundary.
  if (IsLowSurrogate(*p)) --p;
  if (p <= start) return p;
  const WideChar* prev = IsWinNT ? CharPrevW(start, p) : p - 1;
  if (prev > start && IsLowSurrogate(*prev)) --prev;
  return prev;
}

void TransformTextForDisplay(const TRVUnicodeString& s, bool allCaps, bool atLineEnd,
                             TRVUnicodeString& result, int& pos1, int& pos2, bool skip,
                             bool removeInvisibles, bool showSoftHyphens) {
  result = s;
  if (skip) return;
  // The query can only switch the display of soft hyphens off; it never overrides a false
  // argument.
  if (SoftHyphensShownQuery && !SoftHyphensShownQuery()) showSoftHyphens = false;
  if (allCaps && IsWinNT) CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
  const std::size_t n = result.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (result[i] == 0x2011) {
      result[i] = u'-';
    } else if (result[i] == 0x00AD) {
      // A soft hyphen ending a run at the line end is where the word was broken, so it is drawn as
      // a real hyphen. Elsewhere it becomes U+00AC when shown, or stays U+00AD for the removal
      // below.
      if (i + 1 == n && atLineEnd)
        result[i] = u'-';
      else if (showSoftHyphens)
        result[i] = 0x00AC;
    }
  }
  if (!removeInvisibles) return;
  // Going backwards keeps the indexes still to be visited valid after an erase.
  for (std::size_t k = n; k-- > 0;) {
    const WideChar c = result[k];
    if (c == 0x00AD || (!IsWinVistaOrLater && (c == 0x200B || c == 0x2060))) {
      result.erase(k, 1);
      // The 1-based position of the erased unit. With "ab", a soft hyphen and "cd", k = 2 and i =
      // 3: a position 4, naming "c", becomes 3. A position on the erased unit itself stays and
      // then names the unit that followed it.
      const int i = static_cast<int>(k) + 1;
      if (pos1 > i) --pos1;
      if (pos2 > i) --pos2;
    }
  }
}

void TransformTextForDisplaySimple(const TRVUnicodeString& s, bool allCaps, bool atLineEnd,
                                   TRVUnicodeString& result, bool skip, bool removeInvisibles,
                                   bool showSoftHyphens) {
  // Placeholders: zero is never above an erased position, so they are not changed.
  int pos1 = 0, pos2 = 0;
  TransformTextForDisplay(s, allCaps, atLineEnd, result, pos1, pos2, skip, removeInvisibles,
                          showSoftHyphens);
}

TRVESearchOptions FindOptionsToSearchOptions(const TFindOptions& options) {
  // These two are set for every search; the options not tested below are dropped.
  TRVESearchOptions r{rvseoMultiItem, rvseoSmartStart};
  if (options.Contains(frMatchCase)) r.Include(rvseoMatchCase);
  if (options.Contains(frDown)) r.Include(rvseoDown);
  if (options.Contains(frWholeWord)) r.Include(rvseoWholeWord);
  return r;
}
