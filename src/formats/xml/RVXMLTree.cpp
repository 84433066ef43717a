#include "formats/xml/RVXMLTree.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/document/RVReadLimits.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "platform/base/NamedCharset.h"
#include "platform/base/SysUtils.h"

namespace rvxmltree_detail {

constexpr std::size_t npos = std::string::npos;

bool IsTrimmed(unsigned char c) { return c <= 32; }

std::string_view TrimBytes(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsTrimmed(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool IsUTF8Name(std::u16string_view enc) { return SameTextAscii(enc, u"UTF-8"); }

// 8-bit text to UTF-16: ASCII is widened directly, the rest goes through the code page.
void AppendPiece(TRVUnicodeString& out, std::string_view piece, bool utf8) {
  bool ascii = true;
  for (char c : piece)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    out.append(piece.begin(), piece.end());
  } else {
    out += utf8 ? Utf8ToUnicode(piece) : AnsiToUnicodeCP(CP_ACP, piece);
  }
}

void AppendCodePoint(TRVUnicodeString& out, std::uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of a numeric reference read as an integer: leading blanks, a sign, then decimal digits
// or hexadecimal ones after "$", "x", "X" or "0x". Only values that name a Unicode code point
// count; anything else (not a number, negative, past U+10FFFF) gives 0, which appends nothing.
std::uint32_t ReferenceCodePoint(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  int base = 10;
  if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return 0;
  std::uint32_t v = 0;
  for (; i < t.size(); ++i) {
    int d = HexDigit(t[i]);
    if (d < 0 || d >= base) return 0;
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    if (v > 0x10FFFF) return 0;
  }
  return neg ? 0 : v;
}

// "&amp;" to "&", left to right, replacements not looked at again.
void ReplaceAmp(TRVUnicodeString& s) {
  std::size_t i = s.find(u"&amp;");
  if (i == npos) return;
  TRVUnicodeString r;
  r.reserve(s.size());
  std::size_t from = 0;
  while (i != npos) {
    r.append(s, from, i - from);
    r += u'&';
    from = i + 5;
    i = s.find(u"&amp;", from);
  }
  r.append(s, from, npos);
  s.swap(r);
}

void AppendUtf8(TRVAnsiString& out, std::uint32_t cp) {
  char b[4];
  std::size_t n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  out.append(b, n);
}

// "&#" cp ";"
void AppendNumRef(TRVAnsiString& out, std::uint32_t cp) {
  char b[16] = {'&', '#'};
  char* e = std::to_chars(b + 2, b + sizeof b - 1, cp).ptr;
  *e++ = ';';
  out.append(b, static_cast<std::size_t>(e - b));
}

// Appends the entity of an XML special character and answers true, or answers false. The
// no-break space is written as nbsp: "&nbsp;" for HTML, a numeric reference where the text must be
// XML that any reader takes (XML defines no "nbsp").
bool AppendEntity(TRVAnsiString& out, char16_t c, bool quotes, const char* nbsp) {
  switch (c) {
    case u'&': out += "&amp;"; return true;
    case u'<': out += "&lt;"; return true;
    case u'>': out += "&gt;"; return true;
    case 0xA0: out += nbsp; return true;
    case u'"':
      if (!quotes) return false;
      out += "&quot;";
      return true;
    case u'\'':
      if (!quotes) return false;
      out += "&apos;";
      return true;
    default: return false;
  }
}

// Runs of blanks after their first blank as "&nbsp;" (the HTML writers ask for it).
bool AppendSpace(TRVAnsiString& out, const TRVUnicodeString& s, std::size_t i, bool spaces) {
  if (!spaces || s[i] != u' ' || i == 0 || s[i - 1] != u' ') return false;
  out += "&nbsp;";
  return true;
}

// Whether a character below 128 is written as it is (in both modes, quotes aside).
constexpr bool PlainAscii(char16_t c) { return c >= 32 && c < 128 && c != u'&' && c != u'<' && c != u'>'; }

// Which characters below 128 end a plain run: bit 1 always (controls, "&", "<", ">"), bit 2 when
// quotes are escaped, bit 4 when runs of spaces are kept.
struct TPlainTable {
  unsigned char Stop[128];
  constexpr TPlainTable() : Stop() {
    for (int c = 0; c < 128; ++c) Stop[c] = PlainAscii(static_cast<char16_t>(c)) ? 0 : 1;
    Stop[static_cast<int>('"')] |= 2;
    Stop[static_cast<int>('\'')] |= 2;
    Stop[static_cast<int>(' ')] |= 4;
  }
};
constexpr TPlainTable PlainTable;

#if defined(__SSE2__)
// Which of sixteen characters narrowed to bytes (see PlainSteps) end a plain run, as bits.
template <bool Quotes, bool Spaces = false>
inline unsigned StopMask(__m128i b) {
  __m128i stop = _mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(32)), _mm_cmpeq_epi8(b, _mm_set1_epi8('&')));
  stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('<')), _mm_cmpeq_epi8(b, _mm_set1_epi8('>'))));
  if constexpr (Quotes)
    stop =
        _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\''))));
  if constexpr (Spaces) stop = _mm_or_si128(stop, _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
  return static_cast<unsigned>(_mm_movemask_epi8(stop));
}

inline __m128i Narrowed(const char16_t* at) {
  return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)));
}

// Sixteen characters a step, narrowed first and checked as bytes: a character from 128 up narrows
// to a byte that is negative as a signed one (from 0x100 up it saturates to 0xFF, from 0x8000 up,
// negative as a 16-bit value, to 0), so "below 32 as a signed byte" stops at the controls and at
// everything outside ASCII at once. The narrowed bytes go to Buf at k whether or not they are all
// plain; j and k move past the plain ones. Answers whether the run ended inside the rest of s.
template <bool Quotes, bool Spaces>
bool PlainSteps(const char16_t* src, std::size_t n, std::size_t& j, char* buf, std::size_t& k, TRVAnsiString& r,
                std::size_t bufSize) {
  while (n - j >= 16) {
    const __m128i b = Narrowed(src + j);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + k), b);
    if (const unsigned m = StopMask<Quotes, Spaces>(b)) {
      const auto plain = static_cast<std::size_t>(__builtin_ctz(m));
      j += plain;
      k += plain;
      return true;
    }
    j += 16;
    k += 16;
    if (k + 16 > bufSize) {
      r.append(buf, k);
      k = 0;
    }
  }
  return false;
}
#endif

// Copies, narrowed to bytes, the run of characters from i that are written as they are, and
// answers its length. The bytes gather in a buffer on the stack and go to r a few hundred at a
// time.
std::size_t AppendPlainRun(TRVAnsiString& r, const TRVUnicodeString& s, std::size_t i, bool quotes, bool spaces) {
  const unsigned char mask = static_cast<unsigned char>(1 | (quotes ? 2 : 0) | (spaces ? 4 : 0));
  const char16_t* src = s.data();
  const std::size_t n = s.size();
  // Room for the whole steps and a shorter tail (under 16) after them.
  constexpr std::size_t BufSize = 256;
  char buf[BufSize + 16];
  std::size_t j = i, k = 0;
  bool ended = false;
#if defined(__SSE2__)
  if (quotes)
    ended = spaces ? PlainSteps<true, true>(src, n, j, buf, k, r, BufSize)
                   : PlainSteps<true, false>(src, n, j, buf, k, r, BufSize);
  else
    ended = spaces ? PlainSteps<false, true>(src, n, j, buf, k, r, BufSize)
                   : PlainSteps<false, false>(src, n, j, buf, k, r, BufSize);
#endif
  // The tail after the steps is under 16 characters; without the steps it is the whole run, and
  // the buffer is passed on whenever it is full.
  if (!ended)
    for (; j < n && src[j] < 128 && !(PlainTable.Stop[src[j]] & mask); ++j) {
      if (k == sizeof buf) {
        r.append(buf, k);
        k = 0;
      }
      buf[k++] = static_cast<char>(src[j]);
    }
  if (k) r.append(buf, k);
  return j - i;
}

// What both encodings below write alike at s[i]: a run of characters that need no escaping, a
// kept space, an entity. False when s[i] is none of them; when true, i is at the last character
// taken.
bool AppendAlike(TRVAnsiString& r, const TRVUnicodeString& s, std::size_t& i, bool EscapeQuotes, bool Spaces,
                 const char* nbsp) {
  if (std::size_t run = AppendPlainRun(r, s, i, EscapeQuotes, Spaces)) {
    i += run - 1;
    return true;
  }
  return AppendSpace(r, s, i, Spaces) || AppendEntity(r, s[i], EscapeQuotes, nbsp);
}

// Characters that XML allows nowhere, not even as references: the control characters but tab and
// the line breaks, and the two non-characters U+FFFE and U+FFFF.
constexpr bool ForbiddenInXML(char16_t c) {
  return (c < 32 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// In XML a reader turns a raw tab or line break into a blank (in attribute values always, and this
// format's reader in text too, whose line breaks are the writer's layout): written as references
// they come back as they were. Answers false for other characters.
bool AppendWhiteSpaceRef(TRVAnsiString& out, char16_t c) {
  switch (c) {
    case u'\t': out += "&#9;"; return true;
    case u'\n': out += "&#10;"; return true;
    case u'\r': out += "&#13;"; return true;
    default: return false;
  }
}

// ForXML writes what every XML reader takes: the no-break space as a numeric reference, since XML
// defines no "nbsp", tabs and line breaks as references, and "?" for the characters XML forbids
// even as references. Both append to r.
void EncodeAsNumRefs(TRVAnsiString& r, const TRVUnicodeString& s, bool EscapeQuotes, bool Spaces, bool ForXML) {
  const char* nbsp = ForXML ? "&#160;" : "&nbsp;";
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (AppendAlike(r, s, i, EscapeQuotes, Spaces, nbsp)) continue;
    const char16_t c = s[i];
    if (ForXML && AppendWhiteSpaceRef(r, c)) continue;
    if (c < 32 || (ForXML && ForbiddenInXML(c))) {
      r += '?';
    } else if (c <= 127) {
      r += static_cast<char>(c);
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        AppendNumRef(r, 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
        ++i;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      // an unpaired low surrogate is dropped
    } else {
      AppendNumRef(r, c);
    }
  }
}

// The HTML writers' UTF-8 (the XML writer's is EncodeForXMLAsUTF8 below).
void EncodeAsUTF8(TRVAnsiString& r, const TRVUnicodeString& s, bool EscapeQuotes, bool Spaces) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    // Outside ASCII only the no-break space is written alike in both encodings (as an entity).
    if ((c < 0x80 || c == 0xA0) && AppendAlike(r, s, i, EscapeQuotes, Spaces, "&nbsp;")) continue;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      AppendUtf8(r, 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(r, 0xFFFD);
    } else {
      AppendUtf8(r, c);
    }
  }
}

// The character at s[i] that is not written as it is, spelled at out; answers the bytes written
// (at most 6) and leaves i at the last character taken (the low half of a surrogate pair).
std::size_t SpellForXML(char* out, const char16_t* s, std::size_t n, std::size_t& i) {
  auto put = [out](std::string_view t) {
    std::memcpy(out, t.data(), t.size());
    return t.size();
  };
  const char16_t c = s[i];
  switch (c) {
    case u'&': return put("&amp;");
    case u'<': return put("&lt;");
    case u'>': return put("&gt;");
    case u'"': return put("&quot;");
    case u'\'': return put("&apos;");
    case 0xA0: return put("&#160;");
    case u'\t': return put("&#9;");
    case u'\n': return put("&#10;");
    case u'\r': return put("&#13;");
    default: break;
  }
  std::uint32_t cp = c;
  if (ForbiddenInXML(c)) {
    out[0] = '?';
    return 1;
  }
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
    cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
  else if (c >= 0xD800 && c <= 0xDFFF)
    cp = 0xFFFD;
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The bytes of a line gathered on the stack and appended to Out a few hundred at a time. Between
// calls at most Size - 16 bytes wait, so a step of sixteen narrowed characters, or a run under
// sixteen and a spelled character (at most 6 bytes), can always be stored at Buf + K.
struct TLineBytes {
  static constexpr std::size_t Size = 512;
  TRVAnsiString& Out;
  std::size_t K = 0;
  char Buf[Size + 16];

  explicit TLineBytes(TRVAnsiString& out) : Out(out) {}
  void Put(char c) {
    Buf[K++] = c;
    if (K > Size - 16) Flush();
  }
  // Markup of a few bytes: it fits whatever waits.
  template <std::size_t N>
  void Put(const char (&s)[N]) {
    static_assert(N <= 16);
    std::memcpy(Buf + K, s, N - 1);
    K += N - 1;
    if (K > Size - 16) Flush();
  }
  void Put(std::string_view s) {
    if (s.size() > Size - 16 - K) {
      Flush();
      if (s.size() > Size - 16) {
        Out.append(s);
        return;
      }
    }
    std::memcpy(Buf + K, s.data(), s.size());
    K += s.size();
  }
  void Flush() {
    Out.append(Buf, K);
    K = 0;
  }
};

// The XML writer's escaping in UTF-8, what every XML reader takes (as EncodeAsNumRefs with ForXML,
// but every other character kept), in one pass over the value. Values of sixteen characters and
// more go sixteen a step (two while nothing is to be spelled), narrowed and checked as in
// PlainSteps (the last step the value's last sixteen characters, those already taken skipped):
// the plain bytes between the characters to spell are copied from the step's bytes, and the
// characters to spell are spelled in place, the two-byte UTF-8 of most accented letters at once,
// the rest by SpellForXML.
template <bool Quotes>
void EncodeForXMLAsUTF8(TLineBytes& out, const TRVUnicodeString& s) {
  const char16_t* src = s.data();
  const std::size_t n = s.size();
  char* const buf = out.Buf;
  std::size_t j = 0, k = out.K;
#if defined(__SSE2__)
  if (n >= 16) {
    while (j < n) {
      // Runs of plain text two steps at a time (most of a document's text), while they last.
      while (n - j >= 32 && k <= TLineBytes::Size - 48) {
        const __m128i b0 = Narrowed(src + j), b1 = Narrowed(src + j + 16);
        if (StopMask<Quotes>(b0) | StopMask<Quotes>(b1)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + k), b0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + k + 16), b1);
        j += 32;
        k += 32;
      }
      if (j == n) break;
      const std::size_t at = std::min(j, n - 16);
      alignas(16) char bytes[32];  // the step's bytes; the second half lets any 16 from one be copied
      const __m128i b = Narrowed(src + at);
      _mm_store_si128(reinterpret_cast<__m128i*>(bytes), b);
      std::size_t from = j - at;  // the first character of the step not yet written
      unsigned m = StopMask<Quotes>(b) & (~0u << from);
      while (m) {
        const auto p = static_cast<std::size_t>(__builtin_ctz(m));
        std::memcpy(buf + k, bytes + from, 16);
        k += p - from;
        const char16_t c = src[at + p];
        if (c >= 0x80 && c < 0x800 && c != 0xA0) {
          buf[k] = static_cast<char>(0xC0 | (c >> 6));
          buf[k + 1] = static_cast<char>(0x80 | (c & 0x3F));
          k += 2;
          from = p + 1;
        } else {
          std::size_t i = at + p;
          k += SpellForXML(buf + k, src, n, i);
          from = i + 1 - at;  // past a surrogate pair, which may end in the next step
        }
        m &= ~0u << from;
        if (k > TLineBytes::Size - 16) {
          out.Out.append(buf, k);
          k = 0;
        }
      }
      if (from < 16) {
        std::memcpy(buf + k, bytes + from, 16);
        k += 16 - from;
      }
      j = at + std::max<std::size_t>(from, 16);
      if (k > TLineBytes::Size - 16) {
        out.Out.append(buf, k);
        k = 0;
      }
    }
  }
#endif
  while (j < n) {
    constexpr unsigned char mask = Quotes ? 3 : 1;
    const std::size_t end = std::min(n, j + 16);
    for (; j < end && src[j] < 128 && !(PlainTable.Stop[src[j]] & mask); ++j) buf[k++] = static_cast<char>(src[j]);
    if (j < end) {
      k += SpellForXML(buf + k, src, n, j);
      ++j;
    }
    if (k > TLineBytes::Size - 16) {
      out.Out.append(buf, k);
      k = 0;
    }
  }
  out.K = k;
}

// The lines joined by CR LF in one buffer, passed to the stream in blocks of about BlockSize.
struct TStreamSink {
  static constexpr std::size_t BlockSize = 1 << 20;
  TStream& Stream;
  bool First = true;
  TStreamSink* Blocks() { return this; }
  void Begin(TRVAnsiString& out) {
    if (!First) out.append("\r\n", 2);
    First = false;
  }
  void End(TRVAnsiString& out) {
    if (out.size() >= BlockSize) Flush(out);
  }
  void Flush(TRVAnsiString& out) {
    if (out.empty()) return;
    // A memory stream grows by what is written: made room for by half again at a time instead, a
    // save of many blocks is not moved to new memory block by block.
    if (auto* ms = dynamic_cast<TMemoryStream*>(&Stream)) {
      const std::int64_t end = ms->GetPosition() + static_cast<std::int64_t>(out.size());
      if (ms->GetPosition() == ms->GetSize() && end > ms->GetCapacity())
        ms->SetCapacity(std::max(end, ms->GetCapacity() + ms->GetCapacity() / 2));
    }
    Stream.WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
    out.clear();
  }
};

// Bytes as their hexadecimal digits, two capitals a byte, appended to out. With a sink, out is
// passed on whenever it fills a block, so a picture of megabytes never sits in it whole.
void AppendHexDigits(TRVAnsiString& out, const std::uint8_t* in, std::size_t n, TStreamSink* sink) {
  constexpr std::size_t Step = 1 << 16;  // bytes made digits between checks of the block
  for (std::size_t done = 0; done < n;) {
    const std::size_t count = std::min(n - done, Step);
    const std::size_t old = out.size();
    out.resize(old + 2 * count);
    BytesToHex(in + done, count, out.data() + old, true);
    done += count;
    if (sink && out.size() >= TStreamSink::BlockSize) sink->Flush(out);
  }
}

// The stream a hexadecimal source writes into: each write goes into out as digits at once.
class THexDigitStream : public TStream {
 public:
  THexDigitStream(TRVAnsiString& Out, TStreamSink* Sink) : FOut(Out), FSink(Sink) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    if (Count <= 0) return 0;
    AppendHexDigits(FOut, static_cast<const std::uint8_t*>(Buffer), static_cast<std::size_t>(Count), FSink);
    FSize += Count;
    return Count;
  }
  // Digits written cannot be taken back: the stream tells where it stands and goes nowhere else.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override {
    if ((Origin == soBeginning && Offset == FSize) || (Origin != soBeginning && Offset == 0)) return FSize;
    throw EStreamError("A value written as hexadecimal digits cannot seek");
  }
  std::int64_t GetSize() override { return FSize; }
  void SetSize(std::int64_t) override { throw EStreamError("A value written as hexadecimal digits cannot be resized"); }

 private:
  TRVAnsiString& FOut;
  TStreamSink* FSink;
  std::int64_t FSize = 0;
};

// Indented lines stop growing at this level: a deep tree (a nesting of thousands of elements is a
// few bytes each) would otherwise write the square of its depth in tabs, megabytes for a file of
// kilobytes. The reader ignores the indent.
constexpr int XMLMaxIndent = 64;

// The indent of a line at Level, put at once.
void PutIndent(TLineBytes& out, int Level) {
  static const std::string tabs(XMLMaxIndent, '\t');
  out.Put(std::string_view(tabs).substr(0, static_cast<std::size_t>(std::clamp(Level, 0, XMLMaxIndent))));
}

// The markup written for a tag: its indent, "<", name and attributes (the start tag still open),
// and the line that ends an element with children.
void AppendTagStart(const TXMLTag& t, TLineBytes& out, bool Tabs, bool UTF8, TStreamSink* sink) {
  if (Tabs) PutIndent(out, t.Level);
  out.Put('<');
  out.Put(t.Name);
  for (int i = 0; i < t.Attr.Count(); ++i) {
    const TXMLAttr* a = t.Attr.Get(i);
    out.Put(' ');
    out.Put(a->Name);
    out.Put("=\"");
    if (UTF8) {
      EncodeForXMLAsUTF8<true>(out, a->Value);
    } else {
      out.Flush();
      EncodeAsNumRefs(out.Out, a->Value, true, false, true);
    }
    if (!a->Plain.empty()) out.Put(a->Plain);
    if (!a->HexBytes.empty()) {
      out.Flush();
      AppendHexDigits(out.Out, reinterpret_cast<const std::uint8_t*>(a->HexBytes.data()), a->HexBytes.size(), sink);
    }
    if (a->HexSource) {
      out.Flush();
      THexDigitStream digits(out.Out, sink);
      a->HexSource(digits);
    }
    out.Put('"');
  }
}

// A value of an element, escaped.
void AppendValue(const TRVUnicodeString& value, TLineBytes& out, bool UTF8) {
  if (UTF8) {
    EncodeForXMLAsUTF8<false>(out, value);
  } else {
    out.Flush();
    EncodeAsNumRefs(out.Out, value, false, false, true);
  }
}

void AppendTagEnd(const TXMLTag& t, TRVAnsiString& line, bool Tabs) {
  TLineBytes out(line);
  if (Tabs) PutIndent(out, t.Level);
  out.Put("</");
  out.Put(t.Name);
  out.Put('>');
  out.Flush();
}

// The start tag of an element with children, and its value.
void AppendOpening(const TXMLTag& t, TRVAnsiString& line, bool Tabs, bool UTF8, TStreamSink* sink) {
  TLineBytes out(line);
  AppendTagStart(t, out, Tabs, UTF8, sink);
  out.Put('>');
  AppendValue(t.WrittenValue(), out, UTF8);
  out.Flush();
}

// Writes the lines of top and its subtree into out without recursion, so that no depth of tree
// can exhaust the stack. Sink is called with out before each line (Begin) and after it (End): it
// may start a line break there, hand the line over, or pass a full buffer on to a stream.
template <class Sink>
void WriteLines(const TXMLTag& top, TRVAnsiString& out, Sink& sink, bool Tabs, bool UTF8) {
  struct Frame {
    const TXMLTag* Tag;
    int Next;
  };
  std::vector<Frame> stack;
  auto open = [&](const TXMLTag& t) {
    sink.Begin(out);
    if (t.Items.Count() > 0) {
      AppendOpening(t, out, Tabs, UTF8, sink.Blocks());
      sink.End(out);
      stack.push_back({&t, 0});
      return;
    }
    TLineBytes line(out);
    AppendTagStart(t, line, Tabs, UTF8, sink.Blocks());
    const TRVUnicodeString& value = t.WrittenValue();
    if (value.empty()) {
      line.Put(" />");
    } else {
      line.Put('>');
      AppendValue(value, line, UTF8);
      line.Put("</");
      line.Put(t.Name);
      line.Put('>');
    }
    line.Flush();
    sink.End(out);
  };
  open(top);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.Next < f.Tag->Items.Count()) {
      const TXMLTag* child = f.Tag->Items.Get(f.Next++);
      open(*child);
    } else {
      sink.Begin(out);
      AppendTagEnd(*f.Tag, out, Tabs);
      sink.End(out);
      stack.pop_back();
    }
  }
}

// Each line handed to a list as a string of its own.
struct TListSink {
  TRVXMLUniStringList& List;
  TStreamSink* Blocks() { return nullptr; }
  void Begin(TRVAnsiString&) {}
  void End(TRVAnsiString& out) {
    List.Add(out);
    out.clear();
  }
};

// The encoding named by the XML declaration that starts s (after blanks); empty without one, and
// after a UTF-8 byte-order mark, which says the text is UTF-8 whatever follows.
TRVUnicodeString LeadingDeclaredEncoding(std::string_view s) {
  while (!s.empty() && IsTrimmed(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (s.size() < 5 || !SameNameText(s.substr(0, 5), "<?xml")) return {};
  const std::size_t e = s.find("?>");
  if (e == npos) return {};
  TXMLTag pi(TRVAnsiString(s.substr(2, e - 2)), nullptr, nullptr, /*UTF8=*/false);
  TXMLAttr* enc = pi.Attr.FindAttrOfName("encoding");
  return enc ? enc->Value : TRVUnicodeString();
}

// Text in the encoding that its declaration names, other than UTF-8, as UTF-8 in Out: true when
// the platform knows the encoding, it keeps the ASCII characters that markup is made of where
// they are (so the markup reads the same), and every byte decodes. False leaves the text to be
// read as before, in the ANSI code page.
bool TranscodeDeclared(std::string_view s, TRVAnsiString& Out) {
  const TRVUnicodeString name = LeadingDeclaredEncoding(s);
  if (name.empty() || IsUTF8Name(name)) return false;
  std::string ascii;
  for (char16_t c : name) {
    if (c <= 32 || c >= 127) return false;
    ascii += static_cast<char>(c);
  }
  static constexpr std::string_view Markup = "<?xml version=\"1.0\" encoding='a'?><a b=\"c\">&#59;</a>\r\n\t";
  UnicodeString probe, text;
  if (!NamedCharsetToUnicode(ascii.c_str(), Markup, probe) || probe != TRVUnicodeString(Markup.begin(), Markup.end()))
    return false;
  if (!NamedCharsetToUnicode(ascii.c_str(), s, text)) return false;
  Out = UnicodeToUtf8(text);
  return true;
}

void AppendLines(const TXMLTag& top, TRVXMLUniStringList& s, bool Tabs, bool UTF8) {
  TRVAnsiString line;
  TListSink sink{s};
  WriteLines(top, line, sink, Tabs, UTF8);
}

}  // namespace rvxmltree_detail

using namespace rvxmltree_detail;

// ---- escaping and decoding ----------------------------------------------------------------------

TRVAnsiString HTMLEncodeUnicodeAsNumRefs(const TRVUnicodeString& s, bool EscapeQuotes, bool Spaces) {
  TRVAnsiString r;
  EncodeAsNumRefs(r, s, EscapeQuotes, Spaces, false);
  return r;
}

TRVAnsiString HTMLEncodeUnicodeAsUTF8(const TRVUnicodeString& s, bool Raw, bool EscapeQuotes, bool Spaces) {
  if (Raw) return UnicodeToUtf8(s);
  TRVAnsiString r;
  EncodeAsUTF8(r, s, EscapeQuotes, Spaces);
  return r;
}

TRVUnicodeString XMLDecodeValue(std::string_view s, bool UTF8) {
  TRVUnicodeString out;
  if (s.find_first_of("&\r\n\t") == npos) {
    AppendPiece(out, s, UTF8);
    return out;
  }
  // Blanks and line breaks only, as the indent before every written tag: a space for each, a
  // line break of two bytes counting once. Counted in one pass that stops at the first other
  // character, and written in copies of a row of spaces (a deep tree's indents are most of it).
  std::size_t spaces = 0, i = 0;
  for (; i < s.size(); ++i, ++spaces) {
    const char c = s[i];
    if (c == ' ' || c == '\t') continue;
    if (c != '\r' && c != '\n') break;
    if (i + 1 < s.size() && s[i + 1] == (c == '\r' ? '\n' : '\r')) ++i;
  }
  if (i == s.size()) {
    static const TRVUnicodeString Row(256, u' ');
    out.reserve(spaces);
    while (out.size() < spaces) out.append(Row, 0, std::min(Row.size(), spaces - out.size()));
    return out;
  }
  // Line breaks, tabs and the named entities first, into mid; the no-break spaces are marked by
  // position, since the byte that stands for them may occur in the text too.
  std::string mid;
  mid.reserve(s.size());
  std::vector<std::size_t> nbsp;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      char other = c == '\r' ? '\n' : '\r';
      if (i + 1 < s.size() && s[i + 1] == other) ++i;
      mid += ' ';
    } else if (c == '\t') {
      mid += ' ';
    } else if (c == '&') {
      std::string_view rest = s.substr(i);
      if (rest.starts_with("&lt;")) {
        mid += '<';
        i += 3;
      } else if (rest.starts_with("&gt;")) {
        mid += '>';
        i += 3;
      } else if (rest.starts_with("&quot;")) {
        mid += '"';
        i += 5;
      } else if (rest.starts_with("&apos;")) {
        mid += '\'';
        i += 5;
      } else if (rest.starts_with("&nbsp;")) {
        nbsp.push_back(mid.size());
        mid += '\xA0';
        i += 5;
      } else {
        mid += c;
      }
    } else {
      mid += c;
    }
  }
  out.reserve(mid.size());
  std::size_t nb = 0;  // next no-break space to meet
  std::size_t from = 0;
  // Converts mid[from, to), no-break spaces included.
  auto flush = [&](std::size_t to) {
    while (nb < nbsp.size() && nbsp[nb] < to) {
      AppendPiece(out, std::string_view(mid).substr(from, nbsp[nb] - from), UTF8);
      out += char16_t(0xA0);
      from = nbsp[nb] + 1;
      ++nb;
    }
    AppendPiece(out, std::string_view(mid).substr(from, to - from), UTF8);
    from = to;
  };
  for (std::size_t ref = mid.find("&#"); ref != npos; ref = mid.find("&#", from)) {
    flush(ref);
    std::size_t semi = mid.find(';', ref + 2);
    if (semi == npos) {
      from = mid.size();
      while (nb < nbsp.size()) ++nb;
      break;
    }
    if (std::uint32_t cp = ReferenceCodePoint(std::string_view(mid).substr(ref + 2, semi - ref - 2)))
      AppendCodePoint(out, cp);
    from = semi + 1;
    while (nb < nbsp.size() && nbsp[nb] < from) ++nb;
  }
  if (from < mid.size()) flush(mid.size());
  ReplaceAmp(out);
  return out;
}

// ---- lists ----------------------------------------------------------------------------------------

TXMLAttr* TXMLAttrList::AddAttr(std::string_view Name, const TRVUnicodeString& Value) {
  if (static_cast<std::size_t>(FCount) < FItems.size()) {
    TXMLAttr* a = FItems[static_cast<std::size_t>(FCount)].get();
    a->Name.assign(Name);
    a->Value = Value;
    a->HexBytes.clear();
    a->Plain.clear();
    a->HexSource = nullptr;
    ++FCount;
    return a;
  }
  FItems.push_back(std::make_unique<TXMLAttr>(Name, Value));
  ++FCount;
  return FItems.back().get();
}

TXMLAttr* TXMLAttrList::AddHexAttr(std::string_view Name, TRVRawByteString Bytes) {
  TXMLAttr* a = AddAttr(Name, TRVUnicodeString());
  a->HexBytes = std::move(Bytes);
  return a;
}

TXMLAttr* TXMLAttrList::AddHexSourceAttr(std::string_view Name, TXMLHexSource Source) {
  TXMLAttr* a = AddAttr(Name, TRVUnicodeString());
  a->HexSource = std::move(Source);
  return a;
}

TXMLAttr* TXMLAttrList::AddPlainAttr(std::string_view Name, std::string_view Text) {
  TXMLAttr* a = AddAttr(Name, TRVUnicodeString());
  a->Plain.assign(Text);
  return a;
}

TXMLAttr* TXMLAttrList::Get(int Index) const {
  if (Index < 0 || Index >= FCount) throw std::out_of_range("TXMLAttrList::Get");
  return FItems[static_cast<std::size_t>(Index)].get();
}

TXMLAttr* TXMLAttrList::FindAttrOfName(const TRVAnsiString& Name) const {
  for (int i = 0; i < FCount; ++i)
    if (SameNameText(FItems[static_cast<std::size_t>(i)]->Name, Name)) return FItems[static_cast<std::size_t>(i)].get();
  return nullptr;
}

void TXMLAttrList::Clear() {
  // Values of pictures can be megabytes: only small storage is kept for the next attributes.
  constexpr std::size_t Keep = 4096;
  for (int i = 0; i < FCount; ++i) {
    TXMLAttr& a = *FItems[static_cast<std::size_t>(i)];
    if (a.Value.capacity() > Keep) TRVUnicodeString().swap(a.Value);
    if (a.HexBytes.capacity() > Keep) TRVRawByteString().swap(a.HexBytes);
    a.HexSource = nullptr;  // nor what a source holds
  }
  FCount = 0;
}

TXMLTag* TXMLTagList::AddTag(std::string_view Str, TXMLTag* Parent, TXMLTree* Root, bool UTF8) {
  return Append(Root ? Root->NewTag(Str, Parent, UTF8) : std::make_unique<TXMLTag>(Str, Parent, Root, UTF8));
}

TXMLTag* TXMLTagList::InsertTag(int Index, std::string_view Str, TXMLTag* Parent, TXMLTree* Root, bool UTF8) {
  if (Index < 0 || Index > Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  auto t = Root ? Root->NewTag(Str, Parent, UTF8) : std::make_unique<TXMLTag>(Str, Parent, Root, UTF8);
  FItems.insert(FItems.begin() + Index, t.get());
  return t.release();
}

TXMLTag* TXMLTagList::Append(std::unique_ptr<TXMLTag> Tag) {
  FItems.push_back(Tag.get());  // should this throw, Tag still frees the tag
  return Tag.release();
}

TXMLTag* TXMLTagList::FindTagOfName(const TRVAnsiString& AName) const {
  for (TXMLTag* t : FItems)
    if (SameNameText(t->Name, AName)) return t;
  return nullptr;
}

void TXMLTagList::DeleteFirst(int Count, std::vector<TXMLTag*>* Spares) {
  if (Count <= 0) return;
  if (Count > this->Count()) throw EListError(u"List index out of bounds (" + IntToStr(Count) + u")");
  if (Spares) {
    // Each tag and, after it, its children: the subtree flattened without recursion.
    const std::size_t first = Spares->size();
    Spares->reserve(first + static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) Spares->push_back(FItems[static_cast<std::size_t>(i)]);
    FItems.erase(FItems.begin(), FItems.begin() + Count);
    for (std::size_t i = first; i < Spares->size(); ++i) {
      TXMLTag* t = (*Spares)[i];
      if (!t->Items.FItems.empty()) {
        Spares->insert(Spares->end(), t->Items.FItems.begin(), t->Items.FItems.end());
        t->Items.FItems.clear();
      }
      t->Attr.Clear();
      t->FValueInPlace = nullptr;
      if (t->Value.capacity() > 4096)
        TRVUnicodeString().swap(t->Value);
      else
        t->Value.clear();
    }
    return;
  }
  TXMLTagList gone;
  gone.FItems.assign(FItems.begin(), FItems.begin() + Count);
  FItems.erase(FItems.begin(), FItems.begin() + Count);
  // gone frees them
}

void TXMLTagList::Clear() {
  std::vector<TXMLTag*> pending;
  pending.swap(FItems);
  while (!pending.empty()) {
    TXMLTag* t = pending.back();
    pending.pop_back();
    // Take the children over before the tag goes, so that its own list frees nothing.
    pending.insert(pending.end(), t->Items.FItems.begin(), t->Items.FItems.end());
    t->Items.FItems.clear();
    delete t;
  }
}

// ---- tags -----------------------------------------------------------------------------------------

TXMLTag::TXMLTag(std::string_view Str, TXMLTag* AParent, TXMLTree* ARoot, bool UTF8) {
  Assign(Str, AParent, ARoot, UTF8);
}

void TXMLTag::Assign(std::string_view Str, TXMLTag* AParent, TXMLTree* ARoot, bool UTF8) {
  Level = AParent ? AParent->Level + 1 : -1;
  Parent = AParent;
  Root = ARoot;
  ValueType = vtText;
  Value.clear();
  FValueInPlace = nullptr;
  Attr.Clear();
  std::string_view str = TrimBytes(Str);
  std::size_t blank = str.find(' ');
  if (blank == npos) {
    Name.assign(str);
    return;
  }
  Name.assign(str.substr(0, blank));
  std::size_t pos = blank;
  for (;;) {
    std::size_t eq = str.find('=', pos);
    if (eq == npos) break;
    std::size_t q1 = str.find('"', eq + 1);
    if (q1 == npos) break;
    std::size_t q2 = str.find('"', q1 + 1);
    if (q2 == npos) break;
    std::string_view name = eq > pos + 1 ? TrimBytes(str.substr(pos + 1, eq - pos - 1)) : std::string_view();
    Attr.AddAttr(name, XMLDecodeValue(str.substr(q1 + 1, q2 - q1 - 1), UTF8));
    pos = q2 + 1;
  }
}

void TXMLTag::GetDocument(TRVXMLUniStringList& s, bool Tabs, bool UTF8) const { AppendLines(*this, s, Tabs, UTF8); }

// ---- the tree -------------------------------------------------------------------------------------

TXMLTree::TXMLTree(const TRVUnicodeString& Enc) : Encoding(Enc) { Root = this; }

TXMLTree::~TXMLTree() {
  for (TXMLTag* t : FSpares) delete t;
}

std::unique_ptr<TXMLTag> TXMLTree::NewTag(std::string_view Str, TXMLTag* AParent, bool UTF8) {
  if (FSpares.empty()) return std::make_unique<TXMLTag>(Str, AParent, this, UTF8);
  std::unique_ptr<TXMLTag> t(FSpares.back());
  FSpares.pop_back();
  t->Assign(Str, AParent, this, UTF8);
  return t;
}

bool TXMLTree::LoadFromStream(TStream& Stream) {
  std::int64_t left = Stream.GetSize() - Stream.GetPosition();
  TRVAnsiString s;
  if (left > 0) {
    s.resize(static_cast<std::size_t>(left));
    std::int64_t got = Stream.Read(s.data(), left);
    s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  }
  return Parse(s);
}

bool TXMLTree::Parse(const TRVAnsiString& s) {
  TRVAnsiString utf8;
  if (TranscodeDeclared(s, utf8)) return ParseText(utf8, /*Transcoded=*/true);
  return ParseText(s, /*Transcoded=*/false);
}

bool TXMLTree::ParseText(const TRVAnsiString& s, bool Transcoded) {
  Items.Clear();
  Attr.Clear();
  Value.clear();
  ValueType = vtText;
  const std::size_t n = s.size();
  TXMLTag* cur = this;
  bool utf8 = false;
  bool whole = true;
  bool afterCDATA = false;
  // The next "=" and ">" at or after a position, remembered: both searches only move forward, and
  // without the memory a long stretch free of "=" would be scanned again for every tag.
  std::size_t eqAt = 0, eqFound = npos, gtAt = 0, gtFound = npos;
  bool eqValid = false, gtValid = false;
  auto nextOf = [&s](char c, std::size_t from, std::size_t& at, std::size_t& found, bool& valid) {
    if (!valid || from < at || (found != npos && found < from)) {
      found = s.find(c, from);
      valid = true;
    }
    at = from;
    return found;
  };
  // Where the tag that begins at lt ends: a ">" inside a double-quoted value does not end it.
  auto tagEnd = [&](std::size_t lt) {
    std::size_t q = lt;
    for (;;) {
      std::size_t gt = nextOf('>', q, gtAt, gtFound, gtValid);
      if (gt == npos) return npos;
      std::size_t eq = nextOf('=', q, eqAt, eqFound, eqValid);
      if (eq == npos || gt < eq) return gt;
      std::size_t q1 = s.find('"', eq + 1);
      if (q1 == npos) return npos;
      std::size_t q2 = s.find('"', q1 + 1);
      if (q2 == npos) return npos;
      q = q2 + 1;
    }
  };
  std::size_t p = 0;
  while (p < n) {
    std::size_t lt = s.find('<', p);
    if (lt == npos) {
      cur->Value = XMLDecodeValue(std::string_view(s).substr(p), utf8);
      break;
    }
    if (!afterCDATA || lt > p) cur->Value = XMLDecodeValue(std::string_view(s).substr(p, lt - p), utf8);
    afterCDATA = false;
    if (n - lt >= 9 && SameNameText(std::string_view(s).substr(lt, 9), "<![cdata[")) {
      std::size_t e = s.find("]]>", lt + 9);
      if (e == npos) {
        whole = false;
        break;
      }
      cur->Value = XMLDecodeValue(std::string_view(s).substr(lt + 9, e - lt - 9), utf8);
      cur->ValueType = vtCDATA;
      afterCDATA = true;
      p = e + 3;
    } else if (s.compare(lt, 4, "<!--") == 0) {
      std::size_t e = s.find("-->", lt + 4);
      if (e == npos) {
        whole = false;
        break;
      }
      p = e + 3;
    } else if (s.compare(lt, 2, "<?") == 0) {
      std::size_t e = s.find("?>", lt + 2);
      if (e == npos) {
        whole = false;
        break;
      }
      TXMLTag pi(s.substr(lt + 2, e - lt - 2), nullptr, nullptr, utf8);
      if (SameNameText(pi.Name, "xml"))
        if (TXMLAttr* enc = pi.Attr.FindAttrOfName("encoding")) {
          Encoding = enc->Value;
          utf8 = Transcoded || IsUTF8Name(Encoding);
        }
      p = e + 2;
    } else {
      std::size_t gt = tagEnd(lt);
      if (gt == npos) {
        whole = false;
        break;
      }
      std::string_view inner = TrimBytes(std::string_view(s).substr(lt + 1, gt - lt - 1));
      if (!inner.empty() && inner.front() == '/') {
        if (!cur->Parent) {
          whole = false;
          break;
        }
        cur = cur->Parent;
      } else {
        if (cur->Level + 1 >= XMLMaxDepth) {
          RVNoteReadRefusal(TRVReadRefusal::TooDeep);
          Items.Clear();
          Value.clear();
          return false;
        }
        bool empty = !inner.empty() && inner.back() == '/';
        if (empty) inner.remove_suffix(1);
        TXMLTag* child = cur->Items.AddTag(TRVAnsiString(inner), cur, this, utf8);
        if (!empty) cur = child;
      }
      p = gt + 1;
    }
  }
  return whole && cur == this && Items.Count() > 0;
}

void TXMLTree::GetDocument(TRVXMLUniStringList& s, bool Tabs) const {
  s.Clear();
  if (Items.Count() > 0) Items.Get(0)->GetDocument(s, Tabs, IsUTF8Name(Encoding));
}

namespace rvxmltree_detail {

// The XML declaration naming Encoding, with its line break.
void WriteDeclaration(TStream& Stream, const TRVUnicodeString& Encoding, bool UTF8) {
  TRVAnsiString decl = "<?xml version=\"1.0\" encoding=\"";
  decl += UTF8 ? UnicodeToUtf8(Encoding) : TRVAnsiString(UnicodeToAnsiCP(CP_ACP, Encoding));
  decl += "\"?>\r\n";
  Stream.WriteBuffer(decl.data(), static_cast<std::int64_t>(decl.size()));
}

}  // namespace rvxmltree_detail

void TXMLTree::SaveToStream(TStream& Stream, bool Tabs) const {
  bool utf8 = IsUTF8Name(Encoding);
  WriteDeclaration(Stream, Encoding, utf8);
  if (Items.Count() == 0) return;
  TRVAnsiString out;
  out.reserve(TStreamSink::BlockSize + TStreamSink::BlockSize / 4);
  TStreamSink sink{Stream};
  WriteLines(*Items.Get(0), out, sink, Tabs, utf8);
  sink.Flush(out);
}

// ---- the streaming writer -------------------------------------------------------------------------

struct TXMLStreamWriter::TSinkState {
  TRVAnsiString Out;
  TStreamSink Sink;
};

TXMLStreamWriter::TXMLStreamWriter(TXMLTree& Tree, TStream& Stream, bool Tabs)
    : FTree(Tree), FTabs(Tabs), FUTF8(IsUTF8Name(Tree.Encoding)), FOut(new TSinkState{{}, TStreamSink{Stream}}) {
  WriteDeclaration(Stream, Tree.Encoding, FUTF8);
  FOut->Out.reserve(TStreamSink::BlockSize + TStreamSink::BlockSize / 4);
  FTree.FStreamed = true;
}

TXMLStreamWriter::~TXMLStreamWriter() { FTree.FStreamed = false; }

// The children written are emptied and kept by the tree for the next elements made, so a save
// reuses a handful of tags, attributes and strings instead of making new ones for every element.
void TXMLStreamWriter::WriteChildren(TXMLTag* Tag, int Count) {
  for (int i = 0; i < Count; ++i) WriteLines(*Tag->Items.Get(i), FOut->Out, FOut->Sink, FTabs, FUTF8);
  Tag->Items.DeleteFirst(Count, &FTree.FSpares);
}

void TXMLStreamWriter::OpenTag(TXMLTag* Tag) {
  FOut->Sink.Begin(FOut->Out);
  AppendOpening(*Tag, FOut->Out, FTabs, FUTF8, &FOut->Sink);
  FOut->Sink.End(FOut->Out);
  FOpen.push_back(Tag);
}

// Writes what is left in the innermost open element and its end tag; the element itself is freed
// unless it is the top one, which the tree keeps.
void TXMLStreamWriter::CloseInnermost() {
  TXMLTag* t = FOpen.back();
  WriteChildren(t, t->Items.Count());
  FOut->Sink.Begin(FOut->Out);
  AppendTagEnd(*t, FOut->Out, FTabs);
  FOut->Sink.End(FOut->Out);
  FOpen.pop_back();
  // Every earlier child of an open element is gone, so the one just closed is the first.
  if (!FOpen.empty()) FOpen.back()->Items.DeleteFirst(1, &FTree.FSpares);
}

void TXMLStreamWriter::WriteFinished(TXMLTag* Parent) {
  if (!Parent || Parent->Items.Count() == 0 || FTree.Items.Count() == 0) return;
  // The open elements are a chain down from the top element: with Parent the innermost, they are
  // its path, and only its children are left to write (as for each item of a document).
  if (!FOpen.empty() && FOpen.back() == Parent) {
    WriteChildren(Parent, Parent->Items.Count());
    return;
  }
  std::vector<TXMLTag*>& path = FPath;  // Parent up to the top element
  path.clear();
  for (TXMLTag* t = Parent; t && t != &FTree; t = t->Parent) path.push_back(t);
  if (path.back() != FTree.Items.Get(0)) return;
  std::reverse(path.begin(), path.end());
  // Elements open from an earlier call that are not on this path are finished.
  std::size_t same = 0;
  while (same < FOpen.size() && same < path.size() && FOpen[same] == path[same]) ++same;
  while (FOpen.size() > same) CloseInnermost();
  for (std::size_t i = FOpen.size(); i < path.size(); ++i) {
    if (i > 0) {
      // The children before path[i] are finished: the tree is built in order.
      TXMLTagList& siblings = path[i - 1]->Items;
      int at = 0;
      while (siblings.Get(at) != path[i]) ++at;
      WriteChildren(path[i - 1], at);
    }
    OpenTag(path[i]);
  }
  WriteChildren(Parent, Parent->Items.Count());
}

void TXMLStreamWriter::Finish() {
  if (FOpen.empty()) {
    if (FTree.Items.Count() > 0) WriteLines(*FTree.Items.Get(0), FOut->Out, FOut->Sink, FTabs, FUTF8);
  } else {
    while (!FOpen.empty()) CloseInnermost();
  }
  FOut->Sink.Flush(FOut->Out);
}

void TRVXMLUniStringList::SaveToStream(TStream& Stream) const {
  std::size_t total = 0;
  for (const auto& l : FItems) total += l.size() + 2;
  TRVAnsiString all;
  all.reserve(total);
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) all += "\r\n";
    all += FItems[i];
  }
  if (!all.empty()) Stream.WriteBuffer(all.data(), static_cast<std::int64_t>(all.size()));
}
