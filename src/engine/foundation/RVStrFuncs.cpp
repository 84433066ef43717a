/*
 * Converts, searches, formats, trims, replaces and quotes 8-bit and UTF-16 strings. Number and
 * format calls for 8-bit text go through the UTF-16 routines and are narrowed afterwards. The
 * 8-bit searches share one helper that treats its input as C strings, while the UTF-16 string
 * searches take a zero unit as an ordinary character. Inside, positions are 0-based, and the Pos
 * functions add 1 on return so that 0 can mean "not found". Replacing and quoting are templates
 * instantiated for both string types.
 */
#include "engine/foundation/RVStrFuncs.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/foundation/RVUni.h"
#include "platform/base/NLS.h"

// ---- numbers --------------------------------------------------------------------------------

TRVAnsiString IntToStrAnsi(int value) { return UnicodeToAnsiTruncate(IntToStrUnicode(value)); }

TRVUnicodeString IntToStrUnicode(int value) { return IntToStr(value); }

// Narrowing by low byte loses nothing here, as hexadecimal digits are ASCII.
TRVAnsiString IntToHexAnsi(int value, int digits) {
  return UnicodeToAnsiTruncate(IntToHexUnicode(value, digits));
}

TRVUnicodeString IntToHexUnicode(int value, int digits) { return IntToHex(value, digits); }

// Writes no terminator.
void BytesToHex(const std::uint8_t* In, std::size_t Count, char* Out, bool Capitals) {
  const char* digits = Capitals ? "0123456789ABCDEF" : "0123456789abcdef";
  // Shared by both loops: the scalar loop goes on where the vector loop stops.
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step: the nibbles side by side, each made a digit (letters above 9).
  const __m128i mask = _mm_set1_epi8(0x0F), nine = _mm_set1_epi8(9), zero = _mm_set1_epi8('0'),
                letters = _mm_set1_epi8(static_cast<char>((Capitals ? 'A' : 'a') - '0' - 10));
  for (; Count - i >= 16; i += 16, Out += 32) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + i));
    // The shift works on 16-bit units, so bits of the neighbouring byte slide in; the mask clears
    // them.
    const __m128i high = _mm_and_si128(_mm_srli_epi16(b, 4), mask), low = _mm_and_si128(b, mask);
    // Interleaving puts each byte's high nibble before its low one; first covers bytes 0 to 7,
    // second bytes 8 to 15.
    const __m128i first = _mm_unpacklo_epi8(high, low), second = _mm_unpackhi_epi8(high, low);
    // Nibble 11 in lower case: 11 + 48 = 59, and being above 9 it gets 97 - 48 - 10 = 39 more,
    // which makes 98, 'b'.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out),
                     _mm_add_epi8(_mm_add_epi8(first, zero), _mm_and_si128(_mm_cmpgt_epi8(first, nine), letters)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 16),
                     _mm_add_epi8(_mm_add_epi8(second, zero), _mm_and_si128(_mm_cmpgt_epi8(second, nine), letters)));
  }
#endif
  for (; i < Count; ++i, Out += 2) {
    Out[0] = digits[In[i] >> 4];
    Out[1] = digits[In[i] & 15];
  }
}

int StrToIntAnsi(const TRVAnsiString& s) { return StrToInt(AnsiToUnicodeCP(CP_ACP, s)); }

int StrToIntUnicode(const TRVUnicodeString& s) { return StrToInt(s); }

Extended AnsiStrToFloat(const TRVAnsiString& s) { return StrToFloat(AnsiToUnicodeCP(CP_ACP, s)); }

Extended UnicodeStrToFloat(const TRVUnicodeString& s) { return StrToFloat(s); }

// ---- zero-terminated UTF-16 buffers ----------------------------------------------------------

int StrLenW(const WideChar* p) {
  if (!p) return 0;
  int n = 0;
  while (p[n]) ++n;
  return n;
}

// Orders by code unit value, without regard to language; n of zero or less compares equal.
int StrLCompW(const WideChar* a, const WideChar* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    // Both units are zero here, so both strings end; going on would read past their terminators.
    if (a[i] == 0) return 0;
  }
  return 0;
}

const WideChar* StrScanW(const WideChar* p, WideChar c) {
  if (!p) return nullptr;
  for (;; ++p) {
    // Tested before the terminator, so a search for c = 0 answers the terminator's address.
    if (*p == c) return p;
    if (*p == 0) return nullptr;
  }
}

// Only n bounds the scan: a zero unit does not end it.
const WideChar* StrScanLenW(const WideChar* p, WideChar c, int n) {
  if (!p) return nullptr;
  for (int i = 0; i < n; ++i)
    if (p[i] == c) return p + i;
  return nullptr;
}

const WideChar* StrPosLenW(const WideChar* text, int n, const WideChar* pattern, int m) {
  if (!text || !pattern || n <= 0 || m <= 0 || m > n) return nullptr;
  // The last start that leaves m units: with n = 5 and m = 2, i runs from 0 to 3.
  for (int i = 0; i <= n - m; ++i) {
    // StrLCompW calls two strings equal at a shared zero, so without this a pattern starting with
    // zero would match at any zero in text.
    if (text[i] == 0) continue;
    if (StrLCompW(text + i, pattern, m) == 0) return text + i;
  }
  return nullptr;
}

// ---- searching ------------------------------------------------------------------------------

namespace {

// Search of sub in the zero-terminated string starting at index `from` of s; 0-based index or
// npos. A one-character sub is a character scan; a zero byte is never found.
std::size_t FindZeroTerminated(const TRVAnsiString& sub, const TRVAnsiString& s, std::size_t from) {
  if (sub.empty() || from >= s.size()) return TRVAnsiString::npos;
  // Only zeros at or after from count: in "ab", zero, "cd", a search from 0 sees "ab" and one from
  // 3 sees "cd".
  const std::size_t zero = s.find('\0', from);
  const std::string_view hay(s.data() + from, (zero == TRVAnsiString::npos ? s.size() : zero) - from);
  std::string_view needle(sub);
  if (needle.size() > 1) needle = needle.substr(0, needle.find('\0'));  // both are C strings
  if (needle.empty() || needle[0] == '\0') return TRVAnsiString::npos;
  const std::size_t at = hay.find(needle);
  // The match is relative to hay, so from is added to make it an index into s.
  return at == std::string_view::npos ? TRVAnsiString::npos : at + from;
}

}  // namespace

int PosAnsi(const TRVAnsiString& sub, const TRVAnsiString& s) {
  const std::size_t at = FindZeroTerminated(sub, s, 0);
  return at == TRVAnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

int PosExAnsi(const TRVAnsiString& sub, const TRVAnsiString& s, int offset) {
  if (offset < 1) return 0;
  // Computed in long long so that a large offset cannot overflow. With s = "abcab" and sub = "ab",
  // offset 4 passes (5 < 5 is false) and finds 4, while offset 5 gives 0.
  if (static_cast<long long>(s.size()) < static_cast<long long>(sub.size()) + offset - 1) return 0;
  const std::size_t at = FindZeroTerminated(sub, s, static_cast<std::size_t>(offset - 1));
  return at == TRVAnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

int PosUnicode(const TRVUnicodeString& sub, const TRVUnicodeString& s) {
  return PosExUnicode(sub, s, 1);
}

int PosExUnicode(const TRVUnicodeString& sub, const TRVUnicodeString& s, int offset) {
  // Checked before the subtraction below, which would wrap around for an offset under 1.
  if (sub.empty() || offset < 1 || static_cast<std::size_t>(offset) > s.size()) return 0;
  const std::size_t at = s.find(sub, static_cast<std::size_t>(offset - 1));
  return at == TRVUnicodeString::npos ? 0 : static_cast<int>(at) + 1;
}

// ---- case, format and trimming --------------------------------------------------------------

TRVUnicodeString UpperCaseUnicode(const TRVUnicodeString& s) {
  if (!IsWinNT) return s;
  TRVUnicodeString r = s;
  CharUpperBuffW(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

TRVUnicodeString LowerCaseUnicode(const TRVUnicodeString& s) {
  if (!IsWinNT) return s;
  TRVUnicodeString r = s;
  CharLowerBuffW(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

TRVAnsiString UpperCaseAnsi(const TRVAnsiString& s) {
  TRVAnsiString r = s;
  CharUpperBuffA(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

TRVAnsiString LowerCaseAnsi(const TRVAnsiString& s) {
  TRVAnsiString r = s;
  CharLowerBuffA(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

TRVAnsiString FormatAnsi(const TRVAnsiString& format, std::initializer_list<TVarRec> args) {
  // Widening maps each byte to the unit of the same value, so the loop below gets the format's
  // bytes back unchanged.
  const TRVUnicodeString wide = Format(AnsiToUnicodeWiden(format), args);
  TRVAnsiString r;
  r.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] < 0x100) {
      r.push_back(static_cast<char>(wide[i]));
      continue;
    }
    // The whole run of wide units is converted in one call; both halves of a surrogate pair are
    // above 0xFF, so a pair is never split.
    std::size_t j = i;
    while (j < wide.size() && wide[j] >= 0x100) ++j;
    r += UnicodeToAnsiCP(CP_ACP, wide.substr(i, j - i));
    // The loop's own increment then moves to j, the first unit not yet handled.
    i = j - 1;
  }
  return r;
}

TRVUnicodeString FormatUnicode(const TRVUnicodeString& format, std::initializer_list<TVarRec> args) {
  return Format(format, args);
}

TRVAnsiString TrimAnsi(const TRVAnsiString& s) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
  // trimmed as blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool CharInAnsiSet(WideChar c, const TRVAnsiCharSet& set) {
  // The range test comes before the cast, which would otherwise turn U+0141 into 0x41 and find
  // 'A'.
  return c < 128 && set.Contains(static_cast<unsigned char>(c));
}

// ---- widening and narrowing -----------------------------------------------------------------

TRVAnsiString UnicodeToAnsiTruncate(const TRVUnicodeString& s) {
  TRVAnsiString r(s.size(), '\0');
  // Keeps the low byte alone, so U+0141 becomes 'A'.
  for (std::size_t i = 0; i < s.size(); ++i) r[i] = static_cast<char>(s[i] & 0xFF);
  return r;
}

TRVUnicodeString AnsiToUnicodeWiden(const TRVAnsiString& s) {
  TRVUnicodeString r(s.size(), u'\0');
  // The cast prevents sign extension: 0xE9 becomes U+00E9, not U+FFE9.
  for (std::size_t i = 0; i < s.size(); ++i) r[i] = static_cast<unsigned char>(s[i]);
  return r;
}

// ---- replacing and building -----------------------------------------------------------------

namespace {

// The in-place rule (find, delete, insert, resume after the insertion) never looks at inserted
// text again, so it equals one pass over the original that copies the gaps.
template <typename S>
S ReplaceAll(const S& s, const S& pattern, const S& replacement) {
  // An empty pattern is found at every position without moving pos, so the loop would never end.
  if (pattern.empty()) return s;
  S r;
  r.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t at = s.find(pattern, pos);
    if (at == S::npos) break;
    r.append(s, pos, at - pos);
    r += replacement;
    // Continues behind the match in the original: replacing "aa" by "a" in "aaa" copies "a", then
    // appends the remaining "a", giving "aa".
    pos = at + pattern.size();
  }
  if (pos < s.size()) r.append(s, pos, S::npos);
  return r;
}

// Encloses s in q and doubles each q inside it: a'b with q = ' becomes 'a''b'. ExtractQuotedAnsi
// undoes this for 8-bit text without zero bytes.
template <typename S, typename C>
S Quote(const S& s, C q) {
  S r;
  r.reserve(s.size() + 2);
  r.push_back(q);
  for (C c : s) {
    r.push_back(c);
    if (c == q) r.push_back(q);
  }
  r.push_back(q);
  return r;
}

}  // namespace

bool RVPeriodFollows(const TRVUnicodeString& Text, std::size_t End) { return End < Text.size() && Text[End] == u'.'; }

TRVUnicodeString RVCorrectionBeforePeriod(const TRVUnicodeString& Correction) {
  // A lone "." is kept, so the correction never becomes empty here; just one period is removed.
  if (Correction.size() > 1 && Correction.back() == u'.') return Correction.substr(0, Correction.size() - 1);
  return Correction;
}

TRVUnicodeString ReplaceAllUnicode(const TRVUnicodeString& s, const TRVUnicodeString& pattern,
                                   const TRVUnicodeString& replacement) {
  return ReplaceAll(s, pattern, replacement);
}

TRVAnsiString ReplaceAllAnsi(const TRVAnsiString& s, const TRVAnsiString& pattern,
                             const TRVAnsiString& replacement) {
  return ReplaceAll(s, pattern, replacement);
}

TRVUnicodeString ReplaceAllString(const TRVUnicodeString& s, const TRVUnicodeString& pattern,
                                  const TRVUnicodeString& replacement) {
  return ReplaceAllUnicode(s, pattern, replacement);
}

TRVAnsiString ReplaceCharAnsi(const TRVAnsiString& s, AnsiChar c, const TRVAnsiString& replacement) {
  TRVAnsiString r;
  r.reserve(s.size());
  for (char ch : s) {
    if (ch == c)
      r += replacement;
    else
      r.push_back(ch);
  }
  return r;
}

TRVUnicodeString StringOfCharUnicode(WideChar c, int count) {
  // A negative count cast to size_t would ask for an enormous string.
  return count > 0 ? TRVUnicodeString(static_cast<std::size_t>(count), c) : TRVUnicodeString();
}

TRVUnicodeString QuoteUnicode(const TRVUnicodeString& s, WideChar q) { return Quote(s, q); }

TRVAnsiString QuoteAnsi(const TRVAnsiString& s, AnsiChar q) { return Quote(s, q); }

// When p is null or does not start with q, nothing is read and p stays. Otherwise the
// characters up to the next single q are read (a doubled q stands for one), and p is left after
// that closing q; without a closing q, p is left at the terminator.
TRVAnsiString ExtractQuotedAnsi(const AnsiChar*& p, AnsiChar q) {
  TRVAnsiString r;
  if (!p || *p != q || q == '\0') return r;
  const AnsiChar* s = p + 1;
  for (;;) {
    if (*s == '\0') break;
    if (*s == q) {
      // Reading s[1] stays within the string, since *s is not the terminator. From 'a''b'c the
      // result is a'b, and p ends at c.
      if (s[1] == q) {
        r.push_back(q);
        s += 2;
        continue;
      }
      ++s;  // the closing quote
      break;
    }
    r.push_back(*s++);
  }
  p = s;
  return r;
}

TRVUnicodeString PrepareDescriptionText(const TRVUnicodeString& s) {
  if (s.find_first_of(u"\r\n") == TRVUnicodeString::npos) return s;
  TRVUnicodeString r;
  r.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      // Skips the LF of a CR LF pair, which would otherwise give a second line break.
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      r += u"\r\n";
    } else if (s[i] == u'\n') {
      r += u"\r\n";
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}
