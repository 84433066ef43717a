// Pictures and objects in the RTF reader: "\pict" with its kinds, sizes and data, "\shppict",
// "\nonshppict", "\object" with its data and result.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "formats/rtf/RVRTFPictures.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rvrtfpictures_detail {

// Nibbles by byte: the value of a hexadecimal digit, -1 for a line end or a space (skipped in
// picture data), -2 for any other byte.
struct THexNibbles {
  std::int16_t Value[256];
  constexpr THexNibbles() : Value() {
    for (int c = 0; c < 256; ++c) Value[c] = -2;
    for (int c = '0'; c <= '9'; ++c) Value[c] = static_cast<std::int16_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) Value[c] = static_cast<std::int16_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) Value[c] = static_cast<std::int16_t>(c - 'A' + 10);
    Value['\r'] = Value['\n'] = Value[' '] = -1;
  }
};
constexpr THexNibbles HexNibbles;

// Sixteen hexadecimal digits at P made into the eight bytes they write at Out; false, writing
// nothing, when any of the sixteen is not a digit (picture data is mostly long lines of them).
inline bool HexBlock(const unsigned char* P, unsigned char* Out) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF) return false;
  const __m128i nibbles =
      _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  // Each pair of digits is one 16-bit lane, the first (high) digit in its low byte.
  const __m128i bytes =
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(nibbles, 8));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(bytes, bytes));
  return true;
#else
  int value[16];
  for (int i = 0; i < 16; ++i)
    if ((value[i] = HexNibbles.Value[P[i]]) < 0) return false;
  for (int i = 0; i < 8; ++i) Out[i] = static_cast<unsigned char>(value[2 * i] * 16 + value[2 * i + 1]);
  return true;
#endif
}

int HexValue(unsigned char ch) {
  const int v = HexNibbles.Value[ch];
  return v >= 0 ? v : -1;
}

// The largest device-dependent bitmap taken from a document, in pixels.
constexpr std::int64_t MaxDDBPixels = std::int64_t{1} << 26;

void PutLE16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutLE32(std::string& s, std::size_t at, std::uint32_t v) {
  PutLE16(s, at, v & 0xFFFF);
  PutLE16(s, at + 2, v >> 16);
}

[[noreturn]] void InvalidPicture(const char16_t* message) { throw EInvalidGraphic(message); }

// Rows of a device-dependent bitmap ("\wbitmap": top-down rows of WidthBytes each) as a packed
// DIB. Its sizes and depth come from the document and are checked against the data and a cap.
std::string DDBToPackedDIB(const TRVRTFPicture& pic, const std::string_view data) {
  const std::int64_t width = pic.FPicW, height = pic.FPicH;
  const int planes = pic.FWBMPlanes, bits = pic.FWBMBitsPixel;
  const int depth = planes * bits;
  if (width <= 0 || height <= 0 || planes < 1 || bits < 1 || width * height > MaxDDBPixels)
    InvalidPicture(u"Invalid bitmap size");
  if (planes != 1 || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
    InvalidPicture(u"Invalid bitmap depth");
  const std::int64_t minRow = (width * depth + 7) / 8;
  // Rows of a device bitmap are word-aligned unless the document says how long they are.
  const std::int64_t rowBytes = pic.FWBMWidthBytes > 0 ? pic.FWBMWidthBytes : (width * depth + 15) / 16 * 2;
  if (rowBytes < minRow || rowBytes * height > static_cast<std::int64_t>(data.size()))
    InvalidPicture(u"Bitmap data too short");
  const std::int64_t stride = (width * depth + 31) / 32 * 4;
  const int colors = depth <= 8 ? 1 << depth : 0;
  const std::size_t header = 40 + static_cast<std::size_t>(colors) * 4;
  std::string dib(header + static_cast<std::size_t>(stride * height), '\0');
  PutLE32(dib, 0, 40);
  PutLE32(dib, 4, static_cast<std::uint32_t>(width));
  PutLE32(dib, 8, static_cast<std::uint32_t>(height));
  PutLE16(dib, 12, 1);
  PutLE16(dib, 14, static_cast<std::uint32_t>(depth));
  PutLE32(dib, 32, static_cast<std::uint32_t>(colors));
  // A device bitmap has no colours of its own: grey steps from black to white.
  for (int i = 0; i < colors; ++i) {
    const auto v = static_cast<std::uint32_t>(colors == 1 ? 0 : i * 255 / (colors - 1));
    PutLE32(dib, 40 + static_cast<std::size_t>(i) * 4, v | v << 8 | v << 16);
  }
  for (std::int64_t y = 0; y < height; ++y) {
    const std::size_t from = static_cast<std::size_t>(y * rowBytes);
    const std::size_t to = header + static_cast<std::size_t>((height - 1 - y) * stride);
    dib.replace(to, static_cast<std::size_t>(minRow), data.substr(from, static_cast<std::size_t>(minRow)));
  }
  return dib;
}

int RoundToTwips(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace rvrtfpictures_detail

using namespace rvrtfpictures_detail;

TRVRTFPicture::TRVRTFPicture() : FData(new TMemoryStream) {}

TRVRTFPicture::~TRVRTFPicture() { delete FData; }

TRVRTFObject::TRVRTFObject() : FData(new TMemoryStream) {}

TRVRTFObject::~TRVRTFObject() { delete FData; }

TRVRTFErrorCode TRVRTFReader::EnterPictureDestination(int Dest) {
  TRVRTFReaderState& state = *FRTFState;
  const bool inInstruction = state.rds == rdsFldInst;
  switch (Dest) {
    case 1:  // "\shppict"
      state.rds = inInstruction ? rdsSkip : rdsShpPict;
      break;
    case 2:  // "\nonshppict"
      state.rds = inInstruction || ShpPictInserted ? rdsSkip : rdsNorm;
      break;
    case 3:  // "\pict"
      if (inInstruction) {
        state.rds = rdsSkip;
        break;
      }
      if (FPicture) {
        // A picture inside a picture's data is no picture: its group is skipped.
        state.rds = rdsSkip;
        break;
      }
      if (OnNewPicture) {
        FPicture = new TRVRTFPicture;
        FPicture->FShpPict = state.rds == rdsShpPict;
        // A shape's picture ("pib") at a side, with the text around it ("\shpwr" 2, 4, 5): the side
        // it is aligned to, else the half of its column (or of the paper, for bounds counted from
        // the paper's edge) its bounds' middle stands in.
        int posh = 0;
        if (state.rds == rdsShpInst && FShapeRead && (FShapeWrap == 2 || FShapeWrap == 4 || FShapeWrap == 5)) {
          if (ShapeValue(rtf_shv_PosH, posh)) {
            FPicture->FFloat = posh == 1 ? 1 : posh == 3 ? 2 : 0;
          } else if (FShapeBoundsTw[2] > FShapeBoundsTw[0]) {
            const std::int64_t across = FShapeBoundsRef[0] == 1
                                            ? FirstPageTw(4)
                                            : std::int64_t{FirstPageTw(4)} - FirstPageTw(0) - FirstPageTw(1);
            FPicture->FFloat = std::int64_t{FShapeBoundsTw[0]} + FShapeBoundsTw[2] > across ? 2 : 1;
          }
        }
        FPictureAsked = FPictureDeclined = false;
      }
      state.rds = rdsPict;
      PicHexStrt = true;
      PicHexVal = 0;
      break;
    case 43:  // "\object"
      if (OnNewObject) {
        delete FObject;
        FObject = new TRVRTFObject;
        state.rds = rdsObject;
      } else {
        state.rds = rdsNorm;
      }
      break;
    case 44:  // "\objdata"
      if (state.rds == rdsObject && FObject) {
        state.rds = rdsObjData;
        ObjectInserted = false;
        PicHexStrt = true;
        PicHexVal = 0;
      } else {
        state.rds = rdsSkip;
      }
      break;
    case 45:  // "\result"
      state.rds = ObjectInserted ? rdsSkip : rdsNorm;
      break;
    default: break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPictureProperty(int Idx, int Value) {
  if (!FPicture) return rtf_ec_OK;
  TRVRTFPicture& pic = *FPicture;
  switch (Idx) {
    case 95: pic.FPicW = Value; break;
    case 96: pic.FPicH = Value; break;
    case 97: pic.FPicScaleX = Value; break;
    case 98: pic.FPicScaleY = Value; break;
    case 99: pic.FPicWGoalTw = Value; break;
    case 100: pic.FPicHGoalTw = Value; break;
    case 101: pic.FWBMWidthBytes = Value; break;
    case 102: pic.FWBMBitsPixel = Value; break;
    case 103: pic.FWBMPlanes = Value; break;
    case 104:
      if (Value < rtf_pict_EMF || Value > rtf_pict_DDB) break;
      pic.FType = static_cast<TRVRTFPictureType>(Value);
      // Room for the file header that the bitmap is given when it ends.
      if (pic.FType == rtf_pict_DIB && pic.FData->GetSize() < 14) {
        pic.FData->SetSize(14);
        pic.FData->SetPosition(14);
      }
      break;
    case 105:
      pic.FType = rtf_pict_WMF;
      pic.FMetafileMapMode = Value >= 1 && Value <= 8 ? Value : 1;
      break;
    case 106: pic.FMetafileWithBitmap = true; break;
    default: break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyObjectProperty(int Idx, int Value) {
  if (!FObject) return rtf_ec_OK;
  switch (Idx) {
    case 107:
      if (Value >= rtf_obj_Emb && Value <= rtf_obj_OCX) FObject->FType = static_cast<TRVRTFObjectType>(Value);
      break;
    case 108: FObject->FWidthTw = Value; break;
    case 109: FObject->FHeightTw = Value; break;
    default: break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ProcessPictureChar(unsigned char ch) {
  const bool binary = FRTFState->ris == risBin;
  if (FRTFState->rds == rdsPict) {
    if (!FPicture) return rtf_ec_OK;
    if (!PictureWanted()) {
      if (!binary) SkipPictureHex(ch);
      return rtf_ec_OK;
    }
    if (binary) {
      FPicture->FData->Write(&ch, 1);
      return rtf_ec_OK;
    }
    return ReadPictureHex(ch);
  }
  if (FRTFState->rds != rdsObjData || !FObject) return rtf_ec_OK;
  if (binary) {
    FObject->FData->Write(&ch, 1);
    return rtf_ec_OK;
  }
  const int nibble = HexValue(ch);
  if (nibble < 0) return rtf_ec_InvalidPicture;
  if (PicHexStrt) {
    PicHexVal = nibble;
  } else {
    const auto b = static_cast<unsigned char>(PicHexVal * 16 + nibble);
    FObject->FData->Write(&b, 1);
  }
  PicHexStrt = !PicHexStrt;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ReadPictureHex(unsigned char ch) {
  std::array<unsigned char, 65536> buffer;
  std::size_t used = 0;
  bool anyDigit = false;
  TMemoryStream& data = *FPicture->FData;
  // The buffer is emptied before a byte goes into a full one: the eight-byte blocks below may
  // fill it to the last byte, and a single byte after them must not land past its end.
  const auto flush = [&] {
    data.Write(buffer.data(), static_cast<std::int64_t>(used));
    used = 0;
  };
  for (;;) {
    const int nibble = HexNibbles.Value[ch];
    if (nibble >= 0) {
      anyDigit = true;
      if (PicHexStrt) {
        PicHexVal = nibble;
      } else {
        if (used == buffer.size()) flush();
        buffer[used++] = static_cast<unsigned char>(PicHexVal * 16 + nibble);
      }
      PicHexStrt = !PicHexStrt;
    } else if (nibble == -2) {
      // A byte that is no digit ends the call, to be read again; the first byte of a call is
      // skipped instead (the data is damaged, and decoding decides what it gives).
      if (anyDigit) {
        LastChar = ch;
        UngetInputChar();
        break;
      }
    }
    if (PicHexStrt && !UseLastChar) {
      // Whole bytes of two digits straight from the buffer, the common case of picture data.
      const unsigned char* begin = InputString.data() + (InputStringIndex - 1);
      const unsigned char* end = InputString.data() + InputStringLength;
      const unsigned char* p = begin;
      for (;;) {
        while (end - p >= 16 && buffer.size() - used >= 8 && HexBlock(p, buffer.data() + used)) {
          p += 16;
          used += 8;
        }
        if (end - p < 2) break;
        const int high = HexNibbles.Value[p[0]], low = HexNibbles.Value[p[1]];
        if ((high | low) < 0) break;
        if (used == buffer.size()) flush();
        buffer[used++] = static_cast<unsigned char>(high * 16 + low);
        p += 2;
      }
      if (p != begin) anyDigit = true;
      InputStringIndex += static_cast<int>(p - begin);
    }
    // The next byte straight from the buffer while it holds any, else through a refill.
    if (!UseLastChar && InputStringIndex <= InputStringLength) {
      ch = InputString[static_cast<std::size_t>(InputStringIndex++ - 1)];
      continue;
    }
    if (IsInputEnd()) break;  // the read ends with the groups still open
    ch = GetInputChar();
  }
  if (used) flush();
  return rtf_ec_OK;
}

bool TRVRTFReader::PictureWanted() {
  if (!FPictureAsked) {
    FPictureAsked = true;
    bool wanted = true;
    if (OnPictureWanted) OnPictureWanted(this, FPicture, wanted);
    FPictureDeclined = !wanted;
  }
  return !FPictureDeclined;
}

TGraphic* TRVRTFReader::CreatePictureGraphic() {
  std::unique_ptr<TGraphic> g;
  switch (FPicture->FType) {
    case rtf_pict_EMF:
    case rtf_pict_WMF:
      g = GraphicHandler->CreateGraphicByType(rvgtMetafile);
      if (g) GraphicHandler->SetMetafileEnhanced(g.get(), FPicture->FType == rtf_pict_EMF);
      break;
    case rtf_pict_PNG: g = GraphicHandler->CreateGraphicByType(rvgtPNG); break;
    case rtf_pict_JPEG: g = GraphicHandler->CreateGraphicByType(rvgtJPEG); break;
    case rtf_pict_DIB: {
      // The bitmap file header over the 14 bytes kept free: "BM", the file's size, reserved
      // words and a bit offset of 0 (the loader finds the bits after the colour table).
      TMemoryStream& data = *FPicture->FData;
      if (data.GetSize() >= 14) {
        std::string header(14, '\0');
        header[0] = 'B';
        header[1] = 'M';
        PutLE32(header, 2, static_cast<std::uint32_t>(data.GetSize()));
        data.SetPosition(0);
        data.Write(header.data(), 14);
      }
      g = GraphicHandler->CreateGraphicByType(rvgtBitmap);
      break;
    }
    case rtf_pict_DDB: g = GraphicHandler->CreateGraphicByType(rvgtBitmap); break;
    case rtf_pict_MacPict:
    case rtf_pict_PmMetafile: break;
  }
  return g.release();
}

void TRVRTFReader::LoadPictureGraphic(std::unique_ptr<TGraphic>& Graphic) {
  TRVRTFPicture& pic = *FPicture;
  TMemoryStream& data = *pic.FData;
  if (data.GetSize() == 0) return;
  const std::string_view bytes(static_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.GetSize()));
  switch (pic.FType) {
    case rtf_pict_WMF: {
      if (pic.FPicW > 0 && pic.FPicH > 0) {
        if (pic.FMetafileMapMode == MM_TEXT) {
          const int ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
          pic.SuggestedWidthTw = RoundToTwips(static_cast<double>(pic.FPicW) / ppi * 1440);
          pic.SuggestedHeightTw = RoundToTwips(static_cast<double>(pic.FPicH) / ppi * 1440);
        } else {
          pic.SuggestedWidthTw = RoundToTwips(static_cast<double>(pic.FPicW) / 2540 * 1440);
          pic.SuggestedHeightTw = RoundToTwips(static_cast<double>(pic.FPicH) / 2540 * 1440);
        }
      }
      METAFILEPICT mfp;
      mfp.mm = pic.FMetafileMapMode;
      mfp.xExt = pic.FPicW;
      mfp.yExt = pic.FPicH;
      HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()),
                                            reinterpret_cast<const BYTE*>(bytes.data()), nullptr, &mfp);
      if (!emf) InvalidPicture(u"Invalid metafile");
      GraphicHandler->SetMetafileHandle(Graphic.get(), emf);
      GraphicHandler->SetMetafileEnhanced(Graphic.get(), true);
      if (ExtractMetafileBitmaps) {
        std::unique_ptr<TBitmap> bitmap = GraphicHandler->ExtractBitmapFromMetafile(Graphic.get());
        if (bitmap) Graphic = std::move(bitmap);
      }
      break;
    }
    case rtf_pict_DIB:
      if (bytes.size() > 14) {
        data.SetPosition(0);
        Graphic->LoadFromStream(data);
      }
      break;
    case rtf_pict_DDB: {
      const std::string dib = DDBToPackedDIB(pic, bytes);
      auto* bitmap = dynamic_cast<TBitmap*>(Graphic.get());
      if (!bitmap || !bitmap->LoadFromDIB(reinterpret_cast<const std::uint8_t*>(dib.data()), dib.size()))
        InvalidPicture(u"Invalid bitmap");
      break;
    }
    default:
      data.SetPosition(0);
      Graphic->LoadFromStream(data);
      break;
  }
  if (pic.FPicWGoalTw != 0 && pic.FPicHGoalTw != 0) {
    pic.SuggestedWidthTw = pic.FPicWGoalTw;
    pic.SuggestedHeightTw = pic.FPicHGoalTw;
  }
}

TRVRTFErrorCode TRVRTFReader::DoNewPicture(TGraphic* Graphic, bool& Inserted, bool Report) {
  std::unique_ptr<TGraphic> owned(Graphic);
  Inserted = false;
  if (OnNewPicture) {
    FRTFState->FinalizeParaProps();
    UpdateTableNesting(true);
    FPicture->FData->SetPosition(0);
    bool& inserted = Inserted;
    if (Report) {
      try {
        OnNewPicture(this, FPicture, owned.release(), Position, TRVUnicodeString(), inserted);
      } catch (...) {
        RVRethrowUnlessDataError();
        return rtf_ec_Aborted;
      }
    }
    if (FPicture->FShpPict) ShpPictInserted = inserted;
    if (inserted) Position = rtf_ts_ContinuePara;
  }
  AfterTableRow = false;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoNewObject() {
  FRTFState->FinalizeParaProps();
  FObject->FData->SetPosition(0);
  try {
    OnNewObject(this, FObject, Position, ObjectInserted);
  } catch (...) {
    RVRethrowUnlessDataError();
    return rtf_ec_Aborted;
  }
  Position = rtf_ts_ContinuePara;
  AfterTableRow = false;
  return rtf_ec_OK;
}

namespace {

// The kept shape property of a name, or -1.
int ShapeValueOf(const TRVAnsiString& Name) {
  static constexpr std::string_view Names[RTFShapeValueCount] = {
      "sizerelh",    "sizerelv",     "pctHoriz",        "pctVert",      "fFitShapeToText", "posh",
      "posv",        "posrelh",      "posrelv",         "pctHorizPos",  "pctVertPos",      "fFilled",
      "fillColor",   "fLine",        "lineColor",       "lineWidth",    "dxTextLeft",      "dyTextTop",
      "dxTextRight", "dyTextBottom", "fBehindDocument", "fLayoutInCell"};
  for (int i = 0; i < RTFShapeValueCount; ++i)
    if (Names[i] == std::string_view(Name)) return i;
  return -1;
}

}  // namespace

void TRVRTFReader::ForgetShapeValues() {
  FShapeHas.fill(false);
  FShapeValueAt = -1;
}

// The value of a kept shape property: a number; anything else (or a number beyond an Integer)
// leaves the property unsaid.
void TRVRTFReader::TakeShapeValue() {
  const int at = FShapeValueAt;
  FShapeValueAt = -1;
  std::string_view v(FTmpString);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\r' || v.front() == '\n')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
  long long n = 0;
  const bool negative = !v.empty() && v.front() == '-';
  if (negative) v.remove_prefix(1);
  bool ok = !v.empty() && v.size() <= 10;
  for (char c : v) {
    if (c < '0' || c > '9') ok = false;
    n = n * 10 + (c - '0');
  }
  FTmpString.clear();
  if (!ok || at < 0 || at >= RTFShapeValueCount || n > 2147483647LL) return;
  FShapeValues[static_cast<std::size_t>(at)] = static_cast<int>(negative ? -n : n);
  FShapeHas[static_cast<std::size_t>(at)] = true;
}

TRVRTFErrorCode TRVRTFReader::EnterShapeDestination(int Dest) {
  TRVRTFReaderState& state = *FRTFState;
  switch (Dest) {
    case 48:  // "\shp": its group stays in the destination around it
      FShapeRead = false;
      FShapePropName.clear();
      for (int& b : FShapeBoundsTw) b = 0;
      FShapeBoundsRef[0] = FShapeBoundsRef[1] = -1;
      FShapeWrap = -1;
      ForgetShapeValues();
      break;
    case 49:  // "\shpinst": properties, no text of the document
      state.rds = state.rds == rdsNorm ? rdsShpInst : rdsSkip;
      break;
    case 50:  // "\shptxt"
      if (state.rds != rdsShpInst) {
        state.rds = rdsSkip;
        break;
      }
      return StartShapeText();
    case 51:  // "\sn"
      if (state.rds != rdsShpInst) {
        state.rds = rdsSkip;
        break;
      }
      state.rds = rdsShpPropName;
      FShapePropName.clear();
      FTmpString.clear();
      break;
    case 52:  // "\sv": of the values the picture's is read (its "\pict" group), and the kept ones
      FShapeValueAt = state.rds == rdsShpInst ? ShapeValueOf(FShapePropName) : -1;
      if (FShapeValueAt >= 0) {
        state.rds = rdsShpPropValue;
        FTmpString.clear();
      } else if (state.rds != rdsShpInst || FShapePropName != "pib" || !OnNewPicture) {
        state.rds = rdsSkip;
      } else {
        FShapeRead = true;
      }
      break;
    case 53:  // "\shprslt"
      if (FShapeRead || state.rds != rdsNorm) state.rds = rdsSkip;
      break;
    default: state.rds = rdsSkip; break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::LeavePictureDestination(TRTFrds Rds) {
  TRVRTFReaderState& state = *FRTFState;
  switch (Rds) {
    case rdsPict: {
      TRVRTFErrorCode ec = AppendChar(0, false, true);
      if (ec != rtf_ec_OK) return ec;
      std::unique_ptr<TRVRTFPicture> picture(FPicture);
      FPicture = nullptr;
      auto finish = [&]() {
        delete state.FInvalidFieldPicture;
        state.FInvalidFieldPicture = nullptr;
        AfterTableRow = false;
      };
      if (state.FFieldPictureIncluded) {
        // The field's own picture is in the document already: the result's copy is dropped.
        finish();
        return rtf_ec_OK;
      }
      if (!picture) {
        finish();
        return rtf_ec_OK;
      }
      // The handlers see it as the picture being read; it stays this function's own, so the
      // reader lets go of it on every way out (an error unwinding through here as well).
      FPicture = picture.get();
      const TFinally released([this] { FPicture = nullptr; });
      const bool wanted = PictureWanted();
      std::unique_ptr<TGraphic> graphic;
      try {
        if (wanted) graphic.reset(CreatePictureGraphic());
        if (graphic) {
          LoadPictureGraphic(graphic);
          GraphicHandler->AfterImportGraphic(graphic.get());
        }
      } catch (...) {
        RVRethrowUnlessDataError();
        // A picture that cannot be decoded is reported without a graphic (the builder shows the
        // invalid-picture image in its place) and the read goes on.
        graphic.reset();
        picture->FInvalid = true;
        FWarnings.Include(rtf_w_InvalidPicture);
      }
      bool inserted = false;
      if (ec == rtf_ec_OK) ec = DoNewPicture(graphic.release(), inserted, wanted);
      FPicture = nullptr;
      if (ec == rtf_ec_OK && !inserted && OnNewPicture && state.FInvalidFieldPicture) {
        // The picture of an INCLUDEPICTURE field that its handler called invalid, when the
        // result's own picture was not taken.
        state.FinalizeParaProps();
        GraphicHandler->AfterImportGraphic(state.FInvalidFieldPicture);
        bool inserted = false;
        OnNewPicture(this, nullptr, state.FInvalidFieldPicture, Position, TRVUnicodeString(), inserted);
        if (inserted) state.FInvalidFieldPicture = nullptr;
        Position = rtf_ts_ContinuePara;
      }
      finish();
      return ec;
    }
    case rdsObjData: {
      const TRVRTFErrorCode ec = AppendChar(0, false, true);
      if (ec != rtf_ec_OK) return ec;
      return FObject && OnNewObject ? DoNewObject() : rtf_ec_OK;
    }
    case rdsObject:
      delete FObject;
      FObject = nullptr;
      return rtf_ec_OK;
    default: return rtf_ec_OK;
  }
}
