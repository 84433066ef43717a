/*
 * Turns numbers, strings, binary blocks, pictures and components into the bytes of the format and
 * back. Hexadecimal held in bytes is decoded by DecodeHexPairs, which tells its callers how far it
 * got, and each of them decides what a short count means. Pictures and components pass through a
 * memory stream on their way in, and failures of the data raised while one loads become a false
 * result through RVRethrowUnlessDataError. The header readers share a moving pointer into a line
 * ended by NUL, so the fields must be read in the order they were written.
 */
#include "engine/foundation/RVFMisc.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RV_HEX_AVX2 1
#endif

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/Ownership.h"
#include "platform/graphics/Pictures.h"

bool RVFIgnoreControlChildren = false;

namespace {

const char HexDigits[] = "0123456789ABCDEF";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Fills in a length written earlier as a placeholder, then returns to the end so that writing can
// go on. The length leaves out its own four bytes: with the field at 100 and the end at 150 it is
// 46. The stream must be able to seek.
void WriteSizeAt(TStream* Stream, std::int64_t sizePos, std::int64_t end) {
  const std::int32_t size = static_cast<std::int32_t>(end - sizePos - 4);
  Stream->Seek(sizePos, soBeginning);
  Stream->WriteBuffer(&size, 4);
  Stream->Seek(end, soBeginning);
}

// Works on a copy of the pointer, and sets P and N only once the whole field is accepted, so a
// caller may try another reading after a refusal. "-12 x" gives -12 with P at the x; "12x" is
// refused at the x.
template <typename Char>
bool ReadInteger(const Char*& P, int& N) {
  const Char* p = P;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (!(*p >= '0' && *p <= '9')) {
    return false;
  }
  // Values beyond the 32-bit range are refused rather than wrapped: a damaged count must not
  // turn into another plausible number.
  std::uint64_t v = 0;
  // The negative side reaches one further, so -2147483648 is accepted and 2147483648 is not.
  // Testing after each digit also keeps v far from overflowing its 64 bits, however long the run
  // of digits.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  while (*p >= '0' && *p <= '9') {
    v = v * 10u + static_cast<std::uint64_t>(*p - '0');
    if (v > limit) return false;
    ++p;
  }
  if (*p == ' ')
    ++p;
  else if (*p != 0)
    return false;
  // Negated in 64 bits because 2147483648, the largest magnitude allowed here, does not fit an int
  // before its sign is applied.
  N = negative ? static_cast<int>(-static_cast<std::int64_t>(v)) : static_cast<int>(v);
  P = p;
  return true;
}

TRVRawByteString QuoteDoubled(const TRVRawByteString& s) {
  TRVRawByteString r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

}  // namespace

// ---- writing --------------------------------------------------------------------------------

void WriteRVFAnsi(TStream* Stream, const TRVRawByteString& S) {
  Stream->WriteBuffer(S.data(), static_cast<std::int64_t>(S.size()));
}

void WriteRVFUnicode(TStream* Stream, const TRVUnicodeString& S) {
  WriteRVFAnsi(Stream, UnicodeToUtf16LE(S));
}

void WriteRVFLine(TStream* Stream, const TRVRawByteString& S) {
  WriteRVFAnsi(Stream, S);
  WriteRVFAnsi(Stream, "\r\n");
}

void WriteRVFItemTextLine(TStream* Stream, const TRVRawByteString& S, bool Unicode, bool Hex) {
  TRVRawByteString text = S;
  // In UTF-16 only a pair of zero bytes is a NUL, since a single zero byte is half of many
  // ordinary characters ("A" is 41 00). Changing the low byte alone is enough: 00 00 becomes 3F
  // 00, a question mark. The step of two keeps the test on whole code units.
  if (Unicode) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
      if (text[i] == 0 && text[i + 1] == 0) text[i] = '?';
  } else {
    for (char& c : text)
      if (c == 0) c = '?';
  }
  if (Unicode && Hex) {
    WriteRVFLine(Stream, AnsiToHex(text));
  } else if (Unicode) {
    WriteRVFAnsi(Stream, text);
    WriteRVFAnsi(Stream, std::string("\x29\x20", 2));
  } else {
    WriteRVFLine(Stream, text);
  }
}

void WriteStreamWithSize(TMemoryStream* Source, TStream* Stream) {
  // The content is taken from the buffer and not read through the stream, so the position of
  // Source neither matters nor moves.
  const std::int32_t size = Source ? static_cast<std::int32_t>(Source->GetSize()) : 0;
  Stream->WriteBuffer(&size, 4);
  if (size > 0) Stream->WriteBuffer(Source->Memory(), size);
}

void WriteGraphicWithSize(TStream* Stream, TGraphic* Graphic) {
  // The length is not known until the picture has written itself, so four bytes are reserved here
  // and WriteSizeAt fills them in. For nil nothing follows them and the length comes out as 0.
  const std::int64_t sizePos = Stream->GetPosition();
  const std::int32_t placeholder = 0;
  Stream->WriteBuffer(&placeholder, 4);
  if (Graphic) Graphic->SaveToStream(*Stream);
  WriteSizeAt(Stream, sizePos, Stream->GetPosition());
}

void WriteControlWithSize(TStream* Stream, TComponent* Control) {
  const std::int64_t sizePos = Stream->GetPosition();
  const std::int32_t placeholder = 0;
  Stream->WriteBuffer(&placeholder, 4);
  if (Control) {
    // The writer lives only in this block, so it is gone before the position is taken for the
    // length; a writer still alive there could hold bytes that the length would miss.
    TRVWriter writer(*Stream, 4096);
    writer.IgnoreChildren = RVFIgnoreControlChildren;
    writer.WriteRootComponent(Control);
  }
  WriteSizeAt(Stream, sizePos, Stream->GetPosition());
}

// ---- hexadecimal and raw strings ------------------------------------------------------------

TRVRawByteString StreamToHex(TMemoryStream* Stream) {
  if (!Stream) return {};
  return AnsiToHex(TRVRawByteString(static_cast<const char*>(Stream->Memory()),
                                    static_cast<std::size_t>(Stream->GetSize())));
}

#if defined(RV_HEX_AVX2)
namespace {
// Thirty-two digits (sixteen bytes) at a time on processors with AVX2: the number of pairs
// decoded, stopping before the first block with anything but a hex digit.
__attribute__((target("avx2"))) std::size_t DecodeHexPairsAvx2(const char* Hex, std::size_t Pairs, std::uint8_t* Out) {
  const __m256i c0 = _mm256_set1_epi8('0'), ca = _mm256_set1_epi8('a'), lower = _mm256_set1_epi8(0x20);
  const __m256i nine = _mm256_set1_epi8(9), five = _mm256_set1_epi8(5), ten = _mm256_set1_epi8(10);
  const __m256i weights = _mm256_set1_epi16(0x0110);  // 16 for a pair's first digit, 1 for its second
  // One block of 16 pairs at At, written only when every digit in it is one.
  const auto block = [&](std::size_t At) __attribute__((target("avx2"))) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Hex + 2 * At));
    // Digit values, and letter values less 10 (either case): a hex digit gives 0..9 or 0..5.
    const __m256i d = _mm256_sub_epi8(v, c0);
    // Setting bit 0x20 folds upper case onto lower case, so one range test serves both.
    // Subtraction wraps, which sends characters below the range to large unsigned values: "/" less
    // "0" is 255, and "G" gives 6, just past the 5 of "F".
    const __m256i l = _mm256_sub_epi8(_mm256_or_si256(v, lower), ca);
    // The minimum equals the value exactly when the value is at most 9. This stands in for an
    // unsigned "not greater" comparison, which AVX2 does not have for bytes.
    const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d);
    const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(l, five), l);
    if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(isDigit, isLetter))) != 0xFFFFFFFFu) return false;
    const __m256i val = _mm256_blendv_epi8(_mm256_add_epi8(l, ten), d, isDigit);
    // Each pair becomes one 16-bit sum: "3F" gives 3 * 16 + 15 = 63. The largest sum is 255, so
    // the packing to bytes that follows never saturates.
    const __m256i words = _mm256_maddubs_epi16(val, weights);
    // Each 128-bit half packs its eight bytes into its low 64 bits; the two are then put together.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + At), _mm256_castsi256_si128(packed));
    return true;
  };
  // With 20 pairs the loop stops at 16, and the last block starts at pair 4 and ends at 20. The
  // test that fewer than 16 pairs remain shows that the loop ran out of pairs and did not meet a
  // bad block.
  std::size_t i = 0;
  while (i + 16 <= Pairs && block(i)) i += 16;
  // The rest of a run of good blocks as the last 16 pairs, overlapping the block before (its bytes
  // written again, the same).
  if (i < Pairs && i + 16 > Pairs && Pairs >= 16 && block(Pairs - 16)) i = Pairs;
  return i;
}
}  // namespace
#endif

std::size_t DecodeHexPairs(const char* Hex, std::size_t Pairs, std::uint8_t* Out) {
  std::size_t i = 0;
#if defined(RV_HEX_AVX2)
  // The processor is asked once, at the first call, and the answer is kept for the later ones.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // The count may come back short because of a bad digit or because too few pairs are left; either
  // way the narrower loops go on from i.
  if (avx2 && Pairs >= 16) i = DecodeHexPairsAvx2(Hex, Pairs, Out);
#endif
// The library compiles its sources in units: the switch ends with its last use.
#undef RV_HEX_AVX2
#if defined(__SSE2__)
  // Sixteen digits (eight bytes) at a time, from where the wider blocks stopped; a block with
  // anything but a hex digit is left to the loop below, which stops at its first bad pair.
  const __m128i c0 = _mm_set1_epi8('0' - 1), c9 = _mm_set1_epi8('9' + 1);
  const __m128i cA = _mm_set1_epi8('A' - 1), cF = _mm_set1_epi8('F' + 1);
  const __m128i fold = _mm_set1_epi8(static_cast<char>(0xDF)), zero = _mm_set1_epi8('0');
  const __m128i letter = _mm_set1_epi8('A' - 10), lowByte = _mm_set1_epi16(0x00FF);
  for (; i + 8 <= Pairs; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Hex + 2 * i));
    // These comparisons are signed, so bytes from 0x80 up count as negative and fail the lower
    // bound, here and in the letter test.
    const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(v, c0), _mm_cmplt_epi8(v, c9));
    // Clearing bit 0x20 folds lower case onto upper case. It would spoil the digits too, so they
    // are tested and converted from v and not from u.
    const __m128i u = _mm_and_si128(v, fold);
    const __m128i isLetter = _mm_and_si128(_mm_cmpgt_epi8(u, cA), _mm_cmplt_epi8(u, cF));
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF) break;
    const __m128i val =
        _mm_or_si128(_mm_and_si128(isDigit, _mm_sub_epi8(v, zero)), _mm_and_si128(isLetter, _mm_sub_epi8(u, letter)));
    // Each 16-bit lane holds a digit pair, its high digit in the low byte: one byte out.
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(val, lowByte), 4), _mm_srli_epi16(val, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + i), _mm_packus_epi16(bytes, bytes));
  }
#endif
  // Finishes the last few pairs and finds the exact place of a bad one. With 16 pairs and the one
  // at index 10 bad, the AVX2 block is refused whole, the SSE2 loop takes 0 to 7, and this loop
  // takes 8 and 9 and stops, so the result is 10.
  for (; i < Pairs; ++i) {
    const int hi = HexValue(static_cast<unsigned char>(Hex[2 * i]));
    const int lo = HexValue(static_cast<unsigned char>(Hex[2 * i + 1]));
    if (hi < 0 || lo < 0) break;
    Out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return i;
}

TRVRawByteString AnsiToHex(const TRVRawByteString& S) {
  TRVRawByteString r(S.size() * 2, '0');
  BytesToHex(reinterpret_cast<const std::uint8_t*>(S.data()), S.size(), r.data(), true);
  return r;
}

bool HexToStream(const TRVRawByteString& Hex, TMemoryStream* Stream) {
  if (Hex.size() % 2 != 0) return false;
  const std::size_t n = Hex.size() / 2;
  Stream->SetSize(static_cast<std::int64_t>(n));
  Stream->SetPosition(0);
  // Taken only after SetSize, which may move the buffer. The decoder writes up to n bytes here
  // without checking for room.
  auto* out = static_cast<std::uint8_t*>(Stream->Memory());
  const std::size_t decoded = DecodeHexPairs(Hex.data(), n, out);
  // What an earlier content left beyond a bad pair is not kept.
  if (decoded < n) std::memset(out + decoded, 0, n - decoded);
  return decoded == n;
}

TRVRawByteString HexToAnsi(const TRVRawByteString& Hex) {
  if (Hex.size() % 2 != 0) return {};
  TRVRawByteString r(Hex.size() / 2, '\0');
  // Room is made for every pair and then cut to what was decoded: "4142zz" gives the two bytes
  // "AB". Unlike HexToStream, nothing tells the caller that the text was cut short.
  r.resize(DecodeHexPairs(Hex.data(), r.size(), reinterpret_cast<std::uint8_t*>(r.data())));
  return r;
}

TRVRawByteString UnicodeToHexAnsi(const TRVUnicodeString& S) {
  TRVRawByteString r(S.size() * 4, '0');
  // The shift goes 12, 8, 4, 0, so the highest four bits come first: the code unit 20AC gives the
  // digits "20AC" whatever the byte order of the machine.
  for (std::size_t i = 0; i < S.size(); ++i)
    for (int d = 0; d < 4; ++d) r[4 * i + static_cast<std::size_t>(d)] = HexDigits[(S[i] >> (12 - 4 * d)) & 15];
  return r;
}

TRVUnicodeString UnicodeToHexUnicode(const TRVUnicodeString& S) {
  const TRVRawByteString a = UnicodeToHexAnsi(S);
  return TRVUnicodeString(a.begin(), a.end());
}

// The result is built apart and moved into S only when every group has been read, so a failure
// leaves no half-decoded text. S is cleared before Hex is looked at, so the two must not be the
// same string.
bool HexToUnicode(const TRVUnicodeString& Hex, TRVUnicodeString& S) {
  S.clear();
  if (Hex.size() % 4 != 0) return false;
  TRVUnicodeString r(Hex.size() / 4, u'\0');
  for (std::size_t i = 0; i < r.size(); ++i) {
    unsigned v = 0;
    for (std::size_t d = 0; d < 4; ++d) {
      const int h = HexValue(Hex[4 * i + d]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    r[i] = static_cast<char16_t>(v);
  }
  S = std::move(r);
  return true;
}

bool HexToUnicode(const TRVRawByteString& Hex, TRVUnicodeString& S) {
  TRVUnicodeString wide(Hex.size(), u'\0');
  for (std::size_t i = 0; i < Hex.size(); ++i) wide[i] = static_cast<unsigned char>(Hex[i]);
  return HexToUnicode(wide, S);
}

std::unique_ptr<TMemoryStream> AnsiToMemoryStream(const TRVRawByteString& S) {
  auto ms = std::make_unique<TMemoryStream>();
  ms->WriteBuffer(S.data(), static_cast<std::int64_t>(S.size()));
  ms->SetPosition(0);
  return ms;
}

// ---- pictures -------------------------------------------------------------------------------

namespace {

bool LoadGraphic(TMemoryStream& data, TGraphic* Graphic) {
  if (!Graphic) return false;
  data.SetPosition(0);
  try {
    Graphic->LoadFromStream(data);
    return true;
  } catch (const std::exception&) {
    // Comes back only for a failure of the data, which is answered as false; any other exception
    // leaves from inside this call. Running out of memory is also noted there for the watch of the
    // read.
    RVRethrowUnlessDataError();
    return false;
  }
}

// Gives nil when no graphic handler is installed. Unlike LoadGraphic it catches nothing, so what
// the handler raises reaches the caller.
std::unique_ptr<TGraphic> CreateGraphic(TMemoryStream& data) {
  data.SetPosition(0);
  return GraphicHandler ? GraphicHandler->LoadFromStream(data) : nullptr;
}

// Reads the length and the bytes of a sized block; false when the stream does not hold them.
bool ReadSizedBlock(TStream* Stream, TMemoryStream& data) {
  std::int32_t size = 0;
  // The length is held against what is left in the stream before any memory is asked for, so a
  // damaged length cannot cause a huge allocation. A length of 0 is accepted and gives an empty
  // block.
  if (Stream->Read(&size, 4) != 4 || size < 0 || size > Stream->GetSize() - Stream->GetPosition()) return false;
  data.SetSize(size);
  return Stream->Read(data.Memory(), size) == size;
}

}  // namespace

TRVRawByteString GraphicToBinaryString(TGraphic* Graphic) {
  if (!Graphic) return {};
  TMemoryStream ms;
  Graphic->SaveToStream(ms);
  return TRVRawByteString(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

TRVRawByteString GraphicToHex(TGraphic* Graphic) { return AnsiToHex(GraphicToBinaryString(Graphic)); }

bool LoadGraphicFromHex(const TRVRawByteString& Hex, TGraphic* Graphic) {
  TMemoryStream ms;
  // An odd number of digits leaves ms empty, and the picture is then still asked to load from no
  // data. Both results are kept apart so that the load runs whatever the decoding gave.
  const bool decoded = HexToStream(Hex, &ms);
  const bool loaded = LoadGraphic(ms, Graphic);
  return decoded && loaded;
}

std::unique_ptr<TGraphic> CreateGraphicFromHex(const TRVRawByteString& Hex) {
  TMemoryStream ms;
  // The result is not looked at. After a bad pair the rest of the stream is zero, and the handler
  // decides whether what came before still makes a picture.
  HexToStream(Hex, &ms);
  return CreateGraphic(ms);
}

bool LoadGraphicFromBinaryString(const TRVRawByteString& S, TGraphic* Graphic) {
  std::unique_ptr<TMemoryStream> ms = AnsiToMemoryStream(S);
  return LoadGraphic(*ms, Graphic);
}

std::unique_ptr<TGraphic> CreateGraphicFromBinaryString(const TRVRawByteString& S) {
  std::unique_ptr<TMemoryStream> ms = AnsiToMemoryStream(S);
  return CreateGraphic(*ms);
}

bool LoadGraphicFromSizedStream(TStream* Stream, TGraphic* Graphic) {
  TMemoryStream ms;
  return ReadSizedBlock(Stream, ms) && LoadGraphic(ms, Graphic);
}

std::unique_ptr<TGraphic> CreateGraphicFromSizedStream(TStream* Stream) {
  TMemoryStream ms;
  if (!ReadSizedBlock(Stream, ms)) return nullptr;
  return CreateGraphic(ms);
}

// ---- embedded components --------------------------------------------------------------------

TRVRawByteString ControlToHex(TComponent* Control) {
  TMemoryStream ms;
  // As in WriteControlWithSize, the writer ends with this block, before the stream's content is
  // read. For nil the stream stays empty and so does the result.
  if (Control) {
    TRVWriter writer(ms, 4096);
    writer.IgnoreChildren = RVFIgnoreControlChildren;
    writer.WriteRootComponent(Control);
  }
  return StreamToHex(&ms);
}

bool LoadControlFromBinaryString(const TRVRawByteString& S, std::unique_ptr<TComponent>& Control,
                                 const TRVUnicodeString& ClassName, const TReaderError& OnError,
                                 TComponent* Parent) {
  try {
    if (!ClassName.empty()) {
      const TClassInfo& cls = FindClass(ClassName);
      std::unique_ptr<TPersistent> made = cls.Create ? cls.Create() : nullptr;
      std::unique_ptr<TComponent> c = OwnedAs<TComponent>(made);
      if (!c) {
        Control.reset();
        return false;
      }
      Control = std::move(c);
    }
    if (Control && Control->HasParent()) Control->SetParentComponent(Parent);
    std::unique_ptr<TMemoryStream> ms = AnsiToMemoryStream(S);
    TReader reader(*ms, 4096);
    reader.OnError = OnError;
    TComponent* read = reader.ReadRootComponent(Control.get());
    // With Control nil the reader has made the component, and its ownership is taken here.
    // Otherwise Control already owns the instance that was passed in, and it must not be taken a
    // second time.
    if (!Control) Control.reset(read);
    // A component made by the reader did not exist at the first call, so this is where it gets its
    // parent.
    if (Control->HasParent()) Control->SetParentComponent(Parent);
    return true;
  } catch (...) {
    // Stands before the reset on purpose of order: a fault of the program leaves from here, with
    // Control as it was when the fault arose, and only a failure of the data goes on to clear it.
    RVRethrowUnlessDataError();
    Control.reset();
    return false;
  }
}

bool LoadControlFromHex(const TRVRawByteString& Hex, std::unique_ptr<TComponent>& Control,
                        const TRVUnicodeString& ClassName, const TReaderError& OnError, TComponent* Parent) {
  if (Hex.size() % 2 != 0) {
    Control.reset();
    return false;
  }
  TRVRawByteString bytes(Hex.size() / 2, '\0');
  // A component is read only from complete data, unlike a picture. Decoding comes before any
  // instance is made, so bad digits cost no construction.
  if (DecodeHexPairs(Hex.data(), bytes.size(), reinterpret_cast<std::uint8_t*>(bytes.data())) != bytes.size()) {
    Control.reset();
    return false;
  }
  return LoadControlFromBinaryString(bytes, Control, ClassName, OnError, Parent);
}

// ---- header tokens --------------------------------------------------------------------------

bool ReadRVFWord(const char*& P, TRVRawByteString& S) {
  const char* start = P;
  while (*P != 0 && *P != ' ') ++P;
  S.assign(start, static_cast<std::size_t>(P - start));
  if (*P == ' ') ++P;
  return !S.empty();
}

bool ReadRVFInteger(const char*& P, int& N) { return ReadInteger(P, N); }

bool ReadRVFIntegerW(const char16_t*& P, int& N) { return ReadInteger(P, N); }

void ReadRVFQuoted(const char*& P, TRVRawByteString& S) {
  S.clear();
  if (*P != '"') return;
  ++P;
  while (*P != 0) {
    // A quote followed by another stands for one and the text goes on; a quote followed by
    // anything else ends it. So "a""b" in quotes reads as a"b. Looking at P[1] stays inside the
    // line because P[0] is not the NUL. Without a closing quote the text runs to the end of the
    // line, and no failure is reported.
    if (*P == '"') {
      if (P[1] == '"') {
        S += '"';
        P += 2;
        continue;
      }
      ++P;
      break;
    }
    S += *P++;
  }
  if (*P == ' ') ++P;
}

bool ReadRVFStringField(const char*& P, bool /*TagsArePChars*/, bool QuotesAllowed, TRVCodePage CodePage, bool UTF8,
                        TRVUnicodeString& S) {
  // An empty field ("0", as the writer writes it) is the common case; in UTF-8 it decodes to "0",
  // which stands for the empty string.
  if (UTF8 && P[0] == '0' && (P[1] == ' ' || P[1] == 0)) {
    P += P[1] == ' ' ? 2 : 1;
    S.clear();
    return true;
  }
  TRVRawByteString raw;
  // A quoted field skips the test for "0" below, so a quoted 0 is the text 0 and only a bare one
  // means empty.
  if (QuotesAllowed && *P == '"') {
    ReadRVFQuoted(P, raw);
    S = DecodeRVFString(raw, UTF8, CodePage);
    return true;
  }
  if (!ReadRVFWord(P, raw)) return false;
  S = DecodeRVFString(raw, UTF8, CodePage);
  // Catches the bare "0" of fields in a code page, which the shortcut at the top leaves alone.
  if (S == u"0") S.clear();
  return true;
}

bool ReadRVFStyleRef(const char*& P, const std::function<int(const TRVUnicodeString&)>& IndexOfName,
                     TRVCodePage CodePage, int& StyleNo, bool& NameUsed, bool UTF8) {
  if (*P == '"') {
    TRVRawByteString raw;
    ReadRVFQuoted(P, raw);
    // Without a lookup function a name gives index 0. The named form is never refused, so only a
    // bad decimal index makes this method return false; StyleNo is then left unchanged.
    StyleNo = IndexOfName ? IndexOfName(DecodeRVFString(raw, UTF8, CodePage)) : 0;
    NameUsed = true;
    return true;
  }
  NameUsed = false;
  return ReadRVFInteger(P, StyleNo);
}

// ---- header encoders ------------------------------------------------------------------------

TRVRawByteString EncodeRVFStringField(bool /*TagsArePChars*/, const TRVUnicodeString& S) {
  if (S.empty()) return "0";
  // Quoting comes first and escaping second, the reverse of the reader, which takes the quotes off
  // and then unescapes. Escaping neither adds nor removes a quote, so the doubled ones stay
  // paired.
  return EscapeRVFLineBreaks(QuoteDoubled(UnicodeToUtf8(S)));
}

TRVRawByteString EncodeRVFQuotedStyleName(const TRVUnicodeString& Name) { return QuoteDoubled(UnicodeToUtf8(Name)); }

// ---- string encoding ------------------------------------------------------------------------

// A line of the format holds no CR, LF or NUL: CR and LF stand as the bytes 1 and 2, and those
// two and NUL, which would otherwise read back as CR, LF and a line end, as the two-byte forms
// C0 80, C0 81 and C0 82. The strings are UTF-8, where C0 never occurs, so the forms are read
// back without ambiguity (in files of 8-bit strings they are left alone).
TRVRawByteString EscapeRVFLineBreaks(const TRVRawByteString& S) {
  TRVRawByteString r;
  r.reserve(S.size());
  for (char c : S) {
    switch (c) {
      case '\r': r += '\x01'; break;
      case '\n': r += '\x02'; break;
      case '\0':
      case '\x01':
      case '\x02':
        r += '\xC0';
        // c is 0, 1 or 2 here, so the second byte is 80, 81 or 82: a byte 2 in the text becomes C0
        // 82, while a line feed becomes a plain 2.
        r += static_cast<char>(0x80 + c);
        break;
      default: r += c; break;
    }
  }
  return r;
}

TRVRawByteString UnescapeRVFLineBreaks(const TRVRawByteString& S, bool UTF8) {
  TRVRawByteString r;
  r.reserve(S.size());
  for (std::size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    if (c == '\x01') {
      r += '\r';
    } else if (c == '\x02') {
      r += '\n';
    } else if (UTF8 && c == '\xC0' && i + 1 < S.size() && static_cast<unsigned char>(S[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(S[i + 1]) <= 0x82) {
      // Takes both bytes at once and does not look at the result again, so C0 81 gives the byte 1
      // and not a CR. A C0 at the end, or before any other byte, falls to the last branch and is
      // kept.
      r += static_cast<char>(static_cast<unsigned char>(S[++i]) - 0x80);
    } else {
      r += c;
    }
  }
  return r;
}

TRVRawByteString EncodeRVFString(const TRVUnicodeString& S) { return EscapeRVFLineBreaks(UnicodeToUtf8(S)); }

TRVUnicodeString DecodeRVFString(const TRVRawByteString& S, bool UTF8, TRVCodePage CodePage) {
  // Unescaping works on the bytes and must come before the conversion, since the C0 forms are not
  // valid UTF-8.
  const TRVRawByteString raw = UnescapeRVFLineBreaks(S, UTF8);
  return UTF8 ? UTF8ToUnicode(raw) : AnsiToUnicodeCP(CodePage, raw);
}

// Differs from DecodeRVFString only in the UTF-8 converter it calls; the unescaping and the code
// page path are the same.
TRVUnicodeString DecodeRVFStringRTL(const TRVRawByteString& S, bool UTF8, TRVCodePage CodePage) {
  const TRVRawByteString raw = UnescapeRVFLineBreaks(S, UTF8);
  return UTF8 ? Utf8ToUnicode(raw) : AnsiToUnicodeCP(CodePage, raw);
}
