#include "engine/foundation/RVRTFFuncs.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVStrFuncs.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"

namespace rvrtffuncs_detail {
void Put(TStream& Stream, const std::string& s) {
  if (!s.empty()) Stream.WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

const char* NamedCharacter(char16_t c) {
  switch (c) {
    case 160: return "\\~";
    case 173: return "\\-";
    case 8194: return "{\\enspace }";
    case 8195: return "{\\emspace }";
    case 8197: return "{\\qmspace }";
    case 8204: return "\\zwnj";
    case 8205: return "\\zwj";
    case 8211: return "\\endash ";
    case 8212: return "\\emdash ";
    case 8216: return "\\lquote ";
    case 8217: return "\\rquote ";
    case 8220: return "\\ldblquote ";
    case 8221: return "\\rdblquote ";
    case 8226: return "\\bullet ";
    default: return nullptr;
  }
}
}  // namespace rvrtffuncs_detail

using rvrtffuncs_detail::NamedCharacter;
using rvrtffuncs_detail::Put;

void RTFEscapeBytes(TRVAnsiString& S, bool SpecialNBSP, bool Hex) {
  static const char Digits[] = "0123456789abcdef";
  TRVAnsiString r;
  r.reserve(S.size());
  for (char ch : S) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == 0xA0 && SpecialNBSP) {
      r += "\\~";
    } else if (b < 0x20 || b >= 0x80 || (Hex && (b == '\\' || b == '{' || b == '}'))) {
      r += '\\';
      r += '\'';
      r += Digits[b >> 4];
      r += Digits[b & 0xF];
    } else {
      r += ch;
    }
  }
  S.swap(r);
}

TRVAnsiString RTFEscapeAnsiText(const TRVAnsiString& S, bool Raw, bool SpecialNBSP, bool Hex, bool Quote) {
  TRVAnsiString r;
  if (Raw || Hex) {
    r = S;
  } else {
    r.reserve(S.size());
    for (char c : S) {
      if (c == '\\' || c == '{' || c == '}')
        r += '\\';
      else if (c == '"' && Quote)
        r += "\\\\";
      r += c;
    }
  }
  RTFEscapeBytes(r, SpecialNBSP, Hex);
  return r;
}

namespace rvrtffuncs_detail {
// The ASCII characters that RTF text writes as they are.
struct TPlainCharacters {
  bool Is[128];
  constexpr TPlainCharacters() : Is() {
    for (int c = 0x20; c < 0x7F; ++c) Is[c] = c != '\\' && c != '{' && c != '}' && c != '"';
  }
};
constexpr TPlainCharacters PlainCharacter;
}  // namespace rvrtffuncs_detail

using rvrtffuncs_detail::PlainCharacter;

namespace rvrtffuncs_detail {
// The 8-bit fallbacks of the characters written, each converted once: a document repeats its
// letters, and the code page's converter is the costly part of a "\uN" with its fallback. What
// a character converts to depends on its code page and, where that has no byte for it, on the
// system's: the memory is emptied when either changes.
class TFallbackMemory {
 public:
  std::string_view Of(char16_t c, TRVCodePage CodePage) {
    const UINT page = ResolveCodePage(CodePage), system = GetACP();
    if (page != FPage || system != FSystem) {
      for (TSlot& s : FSlots) s.Char = Empty;
      FPage = page;
      FSystem = system;
    }
    TSlot& slot = FSlots[c % SlotCount];
    if (slot.Char != c) {
      const TRVRawByteString bytes = UnicodeToAnsiCP(CodePage, std::u16string_view(&c, 1));
      if (bytes.size() > sizeof slot.Bytes) {
        FLong = bytes;
        return FLong;
      }
      slot.Char = c;
      slot.Length = static_cast<std::uint8_t>(bytes.size());
      std::memcpy(slot.Bytes, bytes.data(), bytes.size());
    }
    return {slot.Bytes, slot.Length};
  }

 private:
  static constexpr std::size_t SlotCount = 256;
  static constexpr std::uint32_t Empty = 0x10000;  // no character
  struct TSlot {
    std::uint32_t Char = Empty;
    std::uint8_t Length = 0;
    char Bytes[5] = {};
  };
  TSlot FSlots[SlotCount];
  UINT FPage = 0, FSystem = 0;
  std::string FLong;
};
}  // namespace rvrtffuncs_detail

using rvrtffuncs_detail::TFallbackMemory;

namespace rvrtffuncs_detail {
// The escaping of RTFAppendEscapedText, onto the end of out.
void AppendEscaped(std::string& out, std::u16string_view Text, TRVCodePage CodePage, bool DuplicateUnicode,
                   bool ForceFallback, bool Raw, bool DoubleBackslash, bool Hex, bool Quote) {
  static const char Digits[] = "0123456789abcdef";
  const std::size_t initialCount = DuplicateUnicode ? 1 : 0;
  std::size_t count = initialCount;
  if (ForceFallback) DuplicateUnicode = true;
  // The text is escaped straight into out through a pointer: out is sized ahead for the rest of
  // the text as it is and the longest escape of one character (a fallback of more bytes than a
  // slot holds asks for its own room), grown when an escape leaves less, and cut to what was
  // written at the end. Most of the text is ASCII that needs no escape at all.
  constexpr std::size_t Longest = 64;
  const std::size_t n = Text.size();
  const std::size_t start = out.size();
  out.resize(start + n + Longest);
  char* o = out.data() + start;
  char* end = out.data() + out.size();
  // Room for Bytes more from o on; at least as much again as this text has written so far, so
  // that a text of escapes only is sized a few times, not once per character.
  auto ensure = [&](std::size_t Bytes) {
    if (static_cast<std::size_t>(end - o) >= Bytes) return;
    const std::size_t used = static_cast<std::size_t>(o - out.data());
    out.resize(used + std::max(Bytes, used - start));
    o = out.data() + used;
    end = out.data() + out.size();
  };
  auto put = [&](const char* s, std::size_t k) {
    std::memcpy(o, s, k);
    o += k;
  };
  auto byteEscape = [&](unsigned char b) {
    o[0] = '\\';
    o[1] = '\'';
    o[2] = Digits[b >> 4];
    o[3] = Digits[b & 0xF];
    o += 4;
  };
  auto number = [&](unsigned v) { o = std::to_chars(o, o + 12, v).ptr; };
  thread_local TFallbackMemory fallbacks;
  for (std::size_t i = 0; i < n; ++i) {
    // A run of characters that stand for themselves goes over in one step; here the room before
    // end is at least the rest of the text and Longest.
    std::size_t j = i;
#if defined(__SSE2__)
    // Sixteen characters a step, packed to bytes with unsigned saturation: from 0x100 up a
    // character becomes 0xFF and from 0x8000 up 0, so a plain character is a byte from 0x20 to
    // 0x7E (signed compares) that is none of the four specials. The step is stored as it is
    // scanned; the first character that is not plain ends the run where it stands (the loop below
    // stops on it at once), and what was stored from it on is written over.
    {
      const __m128i low = _mm_set1_epi8(0x1F), high = _mm_set1_epi8(0x7F), bs = _mm_set1_epi8('\\'),
                    ob = _mm_set1_epi8('{'), cb = _mm_set1_epi8('}'), dq = _mm_set1_epi8('"');
      while (n - j >= 16) {
        const __m128i b = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + j)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + j + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + (j - i)), b);
        const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi8(b, low), _mm_cmplt_epi8(b, high));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, bs), _mm_cmpeq_epi8(b, ob)),
                                             _mm_or_si128(_mm_cmpeq_epi8(b, cb), _mm_cmpeq_epi8(b, dq)));
        const unsigned plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, inRange)));
        if (plain != 0xFFFF) {
          j += static_cast<std::size_t>(__builtin_ctz(~plain));
          break;
        }
        j += 16;
      }
    }
#endif
    for (; j < n && Text[j] < 0x80 && PlainCharacter.Is[Text[j]]; ++j) o[j - i] = static_cast<char>(Text[j]);
    if (j > i) {
      o += j - i;
      i = j;
      if (i == n) break;
    }
    const char16_t c = Text[i];
    if (c >= 1 && c <= 127) {
      const char ch = static_cast<char>(c);
      const bool special = ch == '\\' || ch == '{' || ch == '}';
      if (ch == '\\' && !Raw && DoubleBackslash) {
        put("\\\\\\\\", 4);
      } else if (c < 0x20) {
        byteEscape(static_cast<unsigned char>(c));
      } else if (special && Hex) {
        byteEscape(static_cast<unsigned char>(c));  // as RTFEscapeAnsiText with Hex
      } else {
        if (!Raw && !Hex) {
          if (special)
            *o++ = '\\';
          else if (ch == '"' && Quote)
            put("\\\\", 2);
        }
        *o++ = ch;
      }
    } else if (const char* named = Raw ? nullptr : NamedCharacter(c)) {
      put(named, std::strlen(named));
    } else {
      std::string_view fallback;
      if (DuplicateUnicode) {
        fallback = fallbacks.Of(c, CodePage);
        // Four bytes at most for each byte of the fallback.
        if (fallback.size() > 8) ensure(4 * fallback.size() + Longest + (n - i));
        if (fallback.size() != count) {
          count = fallback.size();
          put("\\uc", 3);
          number(static_cast<unsigned>(count));
        }
      }
      put("\\u", 2);
      number(static_cast<unsigned>(c));
      *o++ = ' ';
      // The fallback escaped as RTFEscapeAnsiText escapes 8-bit text. "\~" stands for the
      // non-breaking space only: a 0xA0 byte of another character (a trail byte in a double-byte
      // code page) stays a byte.
      for (const char fb : fallback) {
        const auto b = static_cast<unsigned char>(fb);
        if (fb == '\\' || fb == '{' || fb == '}')
          *o++ = '\\';
        else if (fb == '"' && Quote)
          put("\\\\", 2);
        if (b == 0xA0 && c == 0xA0)
          put("\\~", 2);
        else if (b < 0x20 || b >= 0x80)
          byteEscape(b);
        else
          *o++ = fb;
      }
    }
    ensure(n - i - 1 + Longest);
  }
  if (count != initialCount) {
    put("\\uc", 3);
    number(static_cast<unsigned>(initialCount));
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

// The escaping of RTFWriteEscapedText into a buffer of the thread, kept between calls (most
// calls write a short run of text); the answer is that buffer, valid until the next call.
std::string& EscapeText(std::u16string_view Text, TRVCodePage CodePage, bool DuplicateUnicode, bool ForceFallback,
                        bool Raw, bool DoubleBackslash, bool Hex, bool Quote) {
  thread_local std::string out;
  out.clear();
  AppendEscaped(out, Text, CodePage, DuplicateUnicode, ForceFallback, Raw, DoubleBackslash, Hex, Quote);
  return out;
}

// The buffer EscapeText answered, once used: a huge one is let go.
void DoneWith(std::string& Escaped) {
  if (Escaped.capacity() > (1u << 20)) std::string().swap(Escaped);
}
}  // namespace rvrtffuncs_detail

using rvrtffuncs_detail::DoneWith;
using rvrtffuncs_detail::EscapeText;

void RTFWriteEscapedText(TStream& Stream, std::u16string_view Text, TRVCodePage CodePage, bool DuplicateUnicode,
                         bool ForceFallback, bool Raw, bool DoubleBackslash, bool Hex, bool Quote) {
  std::string& out = EscapeText(Text, CodePage, DuplicateUnicode, ForceFallback, Raw, DoubleBackslash, Hex, Quote);
  Put(Stream, out);
  DoneWith(out);
}

void RTFAppendEscapedText(std::string& Out, std::u16string_view Text, TRVCodePage CodePage, bool DuplicateUnicode,
                          bool ForceFallback, bool Raw, bool DoubleBackslash, bool Hex, bool Quote) {
  rvrtffuncs_detail::AppendEscaped(Out, Text, CodePage, DuplicateUnicode, ForceFallback, Raw, DoubleBackslash, Hex,
                                   Quote);
}

namespace rvrtffuncs_detail {
TRVAnsiString Encoded(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode, bool ForceFallback,
                      bool Raw, bool DoubleBackslash, bool Hex, bool Quote) {
  std::string& out = EscapeText(Text, CodePage, DuplicateUnicode, ForceFallback, Raw, DoubleBackslash, Hex, Quote);
  TRVAnsiString r = out;
  DoneWith(out);
  return r;
}
}  // namespace rvrtffuncs_detail

using rvrtffuncs_detail::Encoded;

TRVAnsiString RTFEncodeText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode) {
  return Encoded(Text, CodePage, DuplicateUnicode, /*ForceFallback=*/true, /*Raw=*/false, /*DoubleBackslash=*/false,
                 /*Hex=*/false, /*Quote=*/false);
}

TRVAnsiString RTFEncodeTextEx(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode,
                              bool ForceFallback, bool Raw, bool Hex) {
  return Encoded(Text, CodePage, DuplicateUnicode, ForceFallback, Raw, /*DoubleBackslash=*/false, Hex, /*Quote=*/false);
}

TRVAnsiString RTFEncodeFieldText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode) {
  return Encoded(Text, CodePage, DuplicateUnicode, /*ForceFallback=*/true, /*Raw=*/false, /*DoubleBackslash=*/true,
                 /*Hex=*/false, /*Quote=*/true);
}

TRVUnicodeString RTFMakeBookmarkName(const TRVUnicodeString& Name) {
  TRVUnicodeString r = Name.substr(0, std::min<std::size_t>(Name.size(), 43));
  for (auto& c : r)
    if (!IsCharAlphaNumericW(c)) c = u'_';
  return r;
}

void InsertBeforeCharsInSet(TRVAnsiString& S, const TRVAnsiString& Prefix, const bool (&Chars)[256]) {
  TRVAnsiString r;
  r.reserve(S.size());
  for (char c : S) {
    if (Chars[static_cast<unsigned char>(c)]) r += Prefix;
    r += c;
  }
  S.swap(r);
}

void SetRTFHexByte(std::uint8_t B, TRVAnsiString& Template) {
  static const char Digits[] = "0123456789abcdef";
  if (Template.size() < 3) Template.resize(3, '0');
  Template[1] = Digits[B >> 4];
  Template[2] = Digits[B & 0xF];
}

void RTFAppendColorKeyword(TRVAnsiString& s, const char* Keyword, TCustomRVRTFTables* Tables, TColor Color) {
  const int index = Tables ? Tables->GetColorIndex(Color) : -1;
  if (index >= 0) RTFAppendKeyword(s, Keyword, index);
}

// ---- font table ----

int TRVRTFFontTable::Find(const TRVUnicodeString& FontName, TFontCharset Charset) const {
  // Items come only through AddUnique, so no two of a charset have names that differ in letter
  // case alone: a name written as it stands is the one match, found without the case mapping.
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Charset == Charset && FItems[i]->FontName == FontName) return static_cast<int>(i);
  const TRVUnicodeString name = LowerCaseUnicode(FontName);
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Charset == Charset && FKeys[i] == name) return static_cast<int>(i);
  return -1;
}

int TRVRTFFontTable::AddUnique(const TRVUnicodeString& FontName, TFontCharset Charset) {
  const int i = Find(FontName, Charset);
  if (i >= 0) return i;
  auto item = std::make_unique<TRVRTFFontTableItem>();
  item->FontName = FontName;
  item->Charset = Charset;
  FKeys.push_back(LowerCaseUnicode(FontName));
  FItems.push_back(std::move(item));
  return Count() - 1;
}

// ---- pictures ----

namespace rvrtffuncs_detail {
void PutInt(TStream* Stream, const char* Keyword, std::int64_t Value) {
  Put(*Stream, Keyword + std::to_string(Value));
}

// Bytes as hexadecimal text, two digits a byte, written in blocks that stay in the cache. A memory
// stream being appended to is grown once for the whole text first (growing it by its size would
// fill the new memory with zeros only to write over them).
void PutHex(TStream* Stream, const std::uint8_t* Data, std::size_t Size) {
  if (auto* ms = dynamic_cast<TMemoryStream*>(Stream); ms && Size > 0) {
    const std::int64_t end = ms->GetPosition() + 2 * static_cast<std::int64_t>(Size);
    if (ms->GetPosition() == ms->GetSize() && end > ms->GetCapacity()) ms->SetCapacity(end);
  }
  constexpr std::size_t Block = 8192;  // bytes in, twice as many out
  char buf[2 * Block];
  for (std::size_t done = 0; done < Size;) {
    const std::size_t n = std::min(Size - done, Block);
    BytesToHex(Data + done, n, buf, false);
    Stream->WriteBuffer(buf, static_cast<std::int64_t>(2 * n));
    done += n;
  }
}

bool IsBitmap(TGraphic* Graphic) { return dynamic_cast<TBitmap*>(Graphic) != nullptr; }
}  // namespace rvrtffuncs_detail

void RTFLimitPictureSize(int& Width, int& Height) {
  constexpr int Limit = 31681;
  const int larger = std::max(Width, Height);
  if (larger <= Limit) return;
  Width = MulDiv(Width, Limit, larger);
  Height = MulDiv(Height, Limit, larger);
}

void RTFWritePictureData(TStream* Stream, TGraphic* Graphic, int SkipBytes, const TRVRTFOptions& RTFOptions) {
  TMemoryStream data;
  Graphic->SaveToStream(data);
  const std::int64_t size = data.GetSize();
  if (SkipBytes < 0) SkipBytes = 0;
  if (size <= SkipBytes) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data.Memory()) + SkipBytes;
  const std::int64_t count = size - SkipBytes;
  if (RTFOptions.Contains(rvrtfSavePicturesBinary)) {
    rvrtffuncs_detail::PutInt(Stream, "{\\bin", count);
    Put(*Stream, " ");
    Stream->WriteBuffer(bytes, count);
    Put(*Stream, "}");
  } else {
    rvrtffuncs_detail::PutHex(Stream, bytes, static_cast<std::size_t>(count));
  }
}

void RTFWritePngHeader(TStream* Stream, TGraphic* Graphic) {
  Put(*Stream, "\\pngblip\\picw" + std::to_string(Graphic->GetWidth()) + "\\pich" +
                   std::to_string(Graphic->GetHeight()) + " ");
}

bool RTFWritePng(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions) {
  std::unique_ptr<TGraphic> made;
  TGraphic* png = Graphic;
  if (GraphicHandler->GetGraphicType(Graphic) != rvgtPNG) {
    made = GraphicHandler->GraphicToPng(Graphic);
    png = made.get();
  }
  if (!png) return false;
  RTFWritePngHeader(Stream, png);
  RTFWritePictureData(Stream, png, 0, RTFOptions);
  return true;
}

void RTFWriteDibHeader(TStream* Stream, TGraphic* Bitmap) {
  Put(*Stream, "\\dibitmap0\\wbmwidthbytes" + std::to_string(GraphicHandler->GetBitmapScanLineWidth(Bitmap)) +
                   "\\picw" + std::to_string(Bitmap->GetWidth()) + "\\pich" + std::to_string(Bitmap->GetHeight()) +
                   " ");
}

void RTFWriteDibData(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions) {
  RTFWritePictureData(Stream, Graphic, 14, RTFOptions);
}

void RTFWriteDib(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions) {
  std::unique_ptr<TBitmap> made;
  TGraphic* bmp = Graphic;
  if (!rvrtffuncs_detail::IsBitmap(Graphic)) {
    made = GraphicHandler->ToBitmap(Graphic);
    bmp = made.get();
  }
  if (!bmp) return;
  RTFWriteDibHeader(Stream, bmp);
  RTFWriteDibData(Stream, bmp, RTFOptions);
}

void RTFWriteWmfData(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions) {
  RTFWritePictureData(Stream, Graphic, 22, RTFOptions);
}

void RTFWriteEmfHeader(TStream* Stream, TGraphic* Graphic) {
  TSize size{};
  GraphicHandler->GetMetafileMMSize(Graphic, size);
  int w = size.cx, h = size.cy;
  RTFLimitPictureSize(w, h);
  Put(*Stream, "\\emfblip\\picw" + std::to_string(w) + "\\pich" + std::to_string(h) + " ");
}

void RTFWriteBitmap(TStream* Stream, TGraphic* Bitmap, const TRVRTFOptions& RTFOptions) {
  if (RTFOptions.Contains(rvrtfPNGInsteadOfBitmap) && GraphicHandler->IsPngClassAssigned() &&
      RTFWritePng(Stream, Bitmap, RTFOptions))
    return;
  TBitmap white;
  white.SetPixelFormat(pf24bit);
  white.SetSize(Bitmap->GetWidth(), Bitmap->GetHeight());
  TCanvas* canvas = white.GetCanvas();
  canvas->Brush().SetColor(clWhite);
  canvas->FillRect(TRect{0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()});
  canvas->Draw(0, 0, Bitmap);
  RTFWriteDib(Stream, &white, RTFOptions);
}

void RTFWriteImageListImage(TStream* Stream, TCustomImageList* ImageList, int ImageIndex,
                            const TRVRTFOptions& RTFOptions) {
  if (!ImageList || ImageIndex < 0 || ImageIndex >= ImageList->Count()) return;
  Put(*Stream, "{\\pict");
  TBitmap bmp;
  ImageList->GetBitmap(ImageIndex, &bmp);
  if (RTFOptions.Contains(rvrtfSaveBitmapDefault)) {
    bool written = false;
    if (RTFOptions.Contains(rvrtfPNGInsteadOfBitmap) && GraphicHandler->IsPngClassAssigned())
      written = RTFWritePng(Stream, &bmp, RTFOptions);
    if (!written) {
      Put(*Stream, "\\picwgoal" + std::to_string(bmp.GetWidth() * 15) + "\\pichgoal" +
                       std::to_string(bmp.GetHeight() * 15));
      RTFWriteBitmap(Stream, &bmp, RTFOptions);
    }
  } else {
    TMetafile mf;
    mf.SetEnhanced(false);
    mf.SetWidth(ImageList->GetWidth());
    mf.SetHeight(ImageList->GetHeight());
    {
      TMetafileCanvas canvas(mf, 0);
      ImageList->Draw(canvas, 0, 0, ImageIndex);
    }
    Put(*Stream, "\\wmetafile1\\picw" + std::to_string(mf.GetWidth()) + "\\pich" +
                     std::to_string(mf.GetHeight()) + " ");
    TRVRTFOptions hex = RTFOptions;
    hex.Exclude(rvrtfSavePicturesBinary);
    RTFWriteWmfData(Stream, &mf, hex);
  }
  Put(*Stream, "}");
}
