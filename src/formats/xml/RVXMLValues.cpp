/*
 * Turns the document's values into attribute text and back: integers, flags, colours, alignments,
 * hexadecimal data and pictures. The attribute writers ask the tag's tree whether it is written as
 * it is built; if so, integers and binary data go in a compact form with an empty Value, otherwise
 * as full text that can be read back. Pictures travel either as hexadecimal digits inside the XML
 * or as separate files next to the document. For such files the name is resolved and checked
 * first, then the bytes are read, and only then is a picture made of them.
 */
#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVSafeSave.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/base/Classes.h"
#include "platform/base/ColorIdents.h"
#include "platform/graphics/Pictures.h"

namespace rvxmlvalues_detail {

// Goes through char8_t because a path built from plain char text is read in the platform's narrow
// encoding, which need not be UTF-8.
std::filesystem::path ToPath(const TRVUnicodeString& S) {
  const std::string u8 = UnicodeToUtf8(S);
  return std::filesystem::path(std::u8string(u8.begin(), u8.end()));
}

TRVUnicodeString FromPath(const std::filesystem::path& P) {
  const std::u8string u8 = P.u8string();
  return Utf8ToUnicode(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace rvxmlvalues_detail

TRVUnicodeString RVXMLStr(const char* S) { return AsciiToUnicode(S); }

void RVXMLAddAttr(TXMLTag* Tag, std::string_view Name, const TRVUnicodeString& Value) {
  Tag->Attr.AddAttr(Name, Value);
}

void RVXMLAddIntAttr(TXMLTag* Tag, std::string_view Name, std::int64_t Value) {
  if (Tag->Root && Tag->Root->WritesAsBuilt()) {
    // The digits as they are written: nothing reads the value back.
    char digits[24];
    // The longest value, -9223372036854775808, takes 20 characters, so 24 are enough and the
    // conversion cannot run out of room. No terminating zero is written; the length comes from the
    // end pointer.
    const char* end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    Tag->Attr.AddPlainAttr(Name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  } else {
    Tag->Attr.AddAttr(Name, IntToStr(Value));
  }
}

void RVXMLAddColorAttr(TXMLTag* Tag, std::string_view Name, TColor Value) {
  Tag->Attr.AddAttr(Name, ColorToString(Value));
}

TXMLTag* RVXMLAddChild(TXMLTag* Parent, std::string_view Name) {
  // Passing on the parent's Root lets the attribute writers find the tree from the child as well.
  return Parent->Items.AddTag(Name, Parent, Parent->Root, false);
}

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 sequences,
// stay as they are.
TRVAnsiString RVXMLLowerName(const TRVAnsiString& Name) {
  TRVAnsiString r = Name;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

TRVUnicodeString RVXMLLowerValue(const TRVUnicodeString& Value) {
  TRVUnicodeString r = Value;
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

// Text other than "0" or "1" leaves Flag alone, so the caller's default survives a malformed
// value.
void RVXMLReadFlag(const TRVUnicodeString& Value, bool& Flag) {
  if (Value == u"1")
    Flag = true;
  else if (Value == u"0")
    Flag = false;
}

// Current is the fallback: it comes back unchanged when Value is not an integer.
int RVXMLReadInt(const TRVUnicodeString& Value, int Current) {
  int v = 0;
  return TryStrToInt(Value, v) ? v : Current;
}

int RVXMLReadStrictInt(const TRVUnicodeString& Value) { return StrToInt(Value); }

TColor RVXMLReadColor(const TRVUnicodeString& Value) { return StringToColor(Value); }

// Two capital digits a byte, high nibble first: the byte 0x4F becomes "4F".
TRVUnicodeString RVXMLBytesToHex(const TRVRawByteString& Bytes) {
  static const char16_t Digits[] = u"0123456789ABCDEF";
  TRVUnicodeString r;
  r.resize(Bytes.size() * 2);
  std::size_t i = 0;
#if defined(__SSE2__)
  // Pictures are most of a document's bytes: sixteen bytes a step, the nibbles side by side, each
  // made a digit ("A" to "F" above 9) and widened to a character.
  const __m128i mask = _mm_set1_epi8(0x0F), nine = _mm_set1_epi8(9), zero = _mm_set1_epi8('0'),
                letters = _mm_set1_epi8('A' - '0' - 10), none = _mm_setzero_si128();
  // i never passes the size, so the unsigned subtraction cannot wrap. The last 15 bytes at most
  // are left to the loop below.
  for (; Bytes.size() - i >= 16; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes.data() + i));
    // The shift works on 16-bit lanes and so pulls in bits of the neighbouring byte; the mask
    // removes them.
    const __m128i high = _mm_and_si128(_mm_srli_epi16(b, 4), mask), low = _mm_and_si128(b, mask);
    char16_t* o = r.data() + 2 * i;
    // Interleaving with the high nibble first gives the digits in text order. Each half covers
    // eight input bytes, thus sixteen characters.
    for (const __m128i half : {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)}) {
      // Nibble 4 gives 48 + 4 = 52, "4"; nibble 15 is above 9 and gets 7 more, 48 + 15 + 7 = 70,
      // "F". The signed comparison is right because nibbles stay within 0 to 15.
      const __m128i digits = _mm_add_epi8(_mm_add_epi8(half, zero), _mm_and_si128(_mm_cmpgt_epi8(half, nine), letters));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(digits, none));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(digits, none));
      o += 16;
    }
  }
#endif
  for (; i < Bytes.size(); ++i) {
    // Without the unsigned type, a byte from 0x80 up could be negative and index before the table.
    const auto b = static_cast<unsigned char>(Bytes[i]);
    r[2 * i] = Digits[b >> 4];
    r[2 * i + 1] = Digits[b & 15];
  }
  return r;
}

TRVRawByteString RVXMLHexToBytes(const TRVUnicodeString& Hex) {
  TMemoryStream m;
  RVXMLHexToStream(Hex, m);
  return TRVRawByteString(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

// Replaces what the stream held. Decoding stops at the first pair that is not two hexadecimal
// digits and keeps the bytes before it; an odd last digit is dropped, so "4F5" gives the single
// byte 0x4F.
void RVXMLHexToStream(const TRVUnicodeString& Hex, TMemoryStream& Stream) {
  // Pictures are most of a document's bytes: decoded by table straight into the stream's memory.
  static const auto Table = [] {
    std::array<std::int8_t, 128> t{};
    t.fill(-1);
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) t['A' + i] = t['a' + i] = static_cast<std::int8_t>(10 + i);
    return t;
  }();
  const std::size_t pairs = Hex.size() / 2;
  // Sized for the longest possible result before the memory pointer is taken, since resizing may
  // move the memory.
  Stream.SetSize(static_cast<std::int64_t>(pairs));
  auto* out = static_cast<unsigned char*>(Stream.Memory());
  std::size_t n = 0;
  for (; n < pairs; ++n) {
    const char16_t a = Hex[2 * n], b = Hex[2 * n + 1];
    // The range test comes before the lookup because the table has only 128 entries. "4F" gives 4
    // * 16 + 15 = 79.
    const int hi = a < 128 ? Table[a] : -1, lo = b < 128 ? Table[b] : -1;
    if (hi < 0 || lo < 0) break;
    out[n] = static_cast<unsigned char>(hi * 16 + lo);
  }
  // Cuts off the room reserved for pairs that were not decoded.
  Stream.SetSize(static_cast<std::int64_t>(n));
  // Readers such as LoadFromStream start at the current position, so it goes back to the first
  // byte.
  Stream.SetPosition(0);
}

namespace rvxmlvalues_detail {
// Copies the whole content, wherever the stream's position is.
TRVRawByteString StreamBytes(TMemoryStream& m) {
  return TRVRawByteString(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}
}  // namespace rvxmlvalues_detail

TRVUnicodeString RVXMLGraphicToHex(TGraphic* Graphic) {
  TMemoryStream m;
  Graphic->SaveToStream(m);
  return RVXMLBytesToHex(rvxmlvalues_detail::StreamBytes(m));
}

void RVXMLAddHexAttr(TXMLTag* Tag, std::string_view Name, TRVRawByteString Bytes) {
  if (Tag->Root && Tag->Root->WritesAsBuilt())
    Tag->Attr.AddHexAttr(Name, std::move(Bytes));
  else
    Tag->Attr.AddAttr(Name, RVXMLBytesToHex(Bytes));
}

void RVXMLAddHexSourceAttr(TXMLTag* Tag, std::string_view Name, TXMLHexSource Source) {
  if (Tag->Root && Tag->Root->WritesAsBuilt()) {
    Tag->Attr.AddHexSourceAttr(Name, std::move(Source));
    return;
  }
  // This tree is read back later, so the bytes are collected now and end up as digits in Value.
  TMemoryStream m;
  Source(m);
  RVXMLAddStreamAttr(Tag, Name, m);
}

void RVXMLAddGraphicAttr(TXMLTag* Tag, std::string_view Name, TGraphic* Graphic) {
  // The lambda holds only the pointer: in a tree written as it is built, Graphic must live
  // unchanged until the attribute is written. Otherwise it is saved before this call returns.
  RVXMLAddHexSourceAttr(Tag, Name, [Graphic](TStream& s) { Graphic->SaveToStream(s); });
}

void RVXMLAddStreamAttr(TXMLTag* Tag, std::string_view Name, TMemoryStream& Stream) {
  RVXMLAddHexAttr(Tag, Name, rvxmlvalues_detail::StreamBytes(Stream));
}

// Gives nullptr when no graphic class is found or created for ClassName; exceptions raised while
// loading pass to the caller.
std::unique_ptr<TGraphic> RVXMLGraphicFromHex(const TRVUnicodeString& ClassName, const TRVUnicodeString& Hex) {
  TGraphicClass cls = GraphicHandler->GetGraphicClass(ClassName);
  if (!cls) return nullptr;
  std::unique_ptr<TGraphic> g = GraphicHandler->CreateGraphic(cls);
  if (!g) return nullptr;
  TMemoryStream m;
  RVXMLHexToStream(Hex, m);
  g->LoadFromStream(m);
  return g;
}

// Folder is joined as it stands, so it must end with its separator. With "p1.png" and "p2.png"
// present, Base "p" and Extension "png" give "p3.png" in Folder.
TRVUnicodeString GetUniqueImageFileName(const TRVUnicodeString& Folder, const TRVUnicodeString& Base,
                                        const TRVUnicodeString& Extension) {
  for (int n = 1;; ++n) {
    TRVUnicodeString name = Folder + Base + IntToStr(n) + u"." + Extension;
    if (!FileExists(name)) return name;
  }
}

TRVUnicodeString RVXMLSaveGraphicToNewFile(TGraphic* Graphic, const TRVUnicodeString& Folder,
                                           const TRVUnicodeString& Base, const TRVUnicodeString& Ext) {
  const TRVUnicodeString full = GetUniqueImageFileName(Folder, Base, Ext);
  RVXMLSaveGraphicToFile(Graphic, full);
  // Returns the name without the Folder prefix, the form RVXMLPictureFilePath takes together with
  // Folder.
  return full.substr(Folder.size());
}

void RVXMLSaveGraphicToFile(TGraphic* Graphic, const TRVUnicodeString& FileName) {
  if (!RVSaveFileSafely(FileName, [Graphic](TStream* s) {
        Graphic->SaveToStream(*s);
        return true;
      }))
    throw EFCreateError(u"Cannot write the picture file " + FileName);
}

// With AllowAnyFile the name is only joined to Folder when relative, and the file need not exist.
// Otherwise the result is the resolved path of an existing regular file inside Folder, and
// anything else raises EViroZereXMLError.
TRVUnicodeString RVXMLPictureFilePath(const TRVUnicodeString& Folder, const TRVUnicodeString& Name, bool AllowAnyFile) {
  namespace fs = std::filesystem;
  using rvxmlvalues_detail::ToPath;
  if (Name.empty() || Name.find(u'\0') != TRVUnicodeString::npos) throw EViroZereXMLError(u"Invalid picture file name");
  if (AllowAnyFile) {
    const fs::path p = ToPath(Name);
    return p.is_absolute() ? Name : Folder + Name;
  }
  const fs::path rel = ToPath(Name);
  // On Windows "C:x" and "\x" are not absolute, yet joining them to a base would discard its
  // folder, so root names and root directories are refused too.
  bool bad = rel.is_absolute() || rel.has_root_name() || rel.has_root_directory();
  // Refuses every "..", even in a name like "a/../b.png" that would stay inside the folder.
  for (const auto& step : rel)
    if (step == "..") bad = true;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(ToPath(Folder.empty() ? u"." : Folder), ec);
  fs::path target;
  if (!bad && !ec) target = fs::weakly_canonical(base / rel, ec);
  if (!bad && !ec) {
    // The file (links followed) must lie inside the document's folder.
    auto b = base.begin(), t = target.begin();
    // Compares whole path components: as plain text "/doc2/x.png" would seem to begin with "/doc".
    for (; b != base.end() && t != target.end(); ++b, ++t)
      if (*b != *t) break;
    // The target is inside only if the base was used up. A base ending in a separator has an empty
    // last component, which matches nothing in the target and is therefore allowed to remain.
    if (b != base.end() && !b->empty()) bad = true;
  }
  if (bad || ec || !fs::is_regular_file(target, ec))
    throw EViroZereXMLError(u"Picture file outside the document's folder or not a regular file: " + Name);
  return rvxmlvalues_detail::FromPath(target);
}

std::unique_ptr<TGraphic> RVXMLLoadPictureFile(const TRVUnicodeString& Folder, const TRVUnicodeString& Name,
                                               bool AllowAnyFile) {
  const TRVUnicodeString path = RVXMLPictureFilePath(Folder, Name, AllowAnyFile);
  // Read without blocking, and only a regular file of a bounded size: the name may have been
  // replaced by a FIFO or a device since it was checked, and a picture is never gigabytes.
  TMemoryStream data;
  if (!ReadRegularFile(path, RVXMLMaxPictureFileSize, data))
    throw EViroZereXMLError(u"Cannot read the picture file " + Name);
  // The handler gets only the bytes, so the extension of the file name plays no part here.
  std::unique_ptr<TGraphic> g = GraphicHandler->LoadFromStream(data);
  if (!g || g->GetEmpty() || g->GetWidth() <= 0 || g->GetHeight() <= 0)
    throw EViroZereXMLError(u"Cannot load the picture file " + Name);
  return g;
}

TRVUnicodeString RVXMLVAlignName(TRVVAlign VAlign) {
  switch (VAlign) {
    case rvvaBaseline: return u"baseline";
    case rvvaMiddle: return u"middle";
    case rvvaAbsTop: return u"abstop";
    case rvvaAbsBottom: return u"absbottom";
    case rvvaAbsMiddle: return u"absmiddle";
    case rvvaLeft: return u"left";
    case rvvaRight: return u"right";
    // RVXMLReadVAlign reads this "?" back as baseline.
    default: return u"?";
  }
}

TRVVAlign RVXMLReadVAlign(const TRVUnicodeString& Value) {
  const TRVUnicodeString v = RVXMLLowerValue(Value);
  if (v == u"middle") return rvvaMiddle;
  if (v == u"abstop") return rvvaAbsTop;
  if (v == u"absbottom") return rvvaAbsBottom;
  if (v == u"absmiddle") return rvvaAbsMiddle;
  if (v == u"left") return rvvaLeft;
  if (v == u"right") return rvvaRight;
  // Reached by "baseline" itself as well as by unknown or empty text.
  return rvvaBaseline;
}

// A nullptr means either an unknown class or a loading error that RVRethrowUnlessDataError did not
// rethrow.
std::unique_ptr<TGraphic> RVXMLGraphicFromHexOrNone(const TRVUnicodeString& ClassName, const TRVUnicodeString& Hex) {
  try {
    return RVXMLGraphicFromHex(ClassName, Hex);
  } catch (...) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}

// Unlike the hexadecimal variant, nullptr here comes only from a caught exception, as
// RVXMLLoadPictureFile raises instead of returning nothing.
std::unique_ptr<TGraphic> RVXMLLoadPictureFileOrNone(const TRVUnicodeString& Folder, const TRVUnicodeString& Name,
                                                     bool AllowAnyFile) {
  try {
    return RVXMLLoadPictureFile(Folder, Name, AllowAnyFile);
  } catch (...) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}
