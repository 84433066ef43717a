/*
 * Holds metafiles in memory, reads and writes them, and converts between the Windows (WMF) and the
 * enhanced (EMF) format. The handle functions work on the raw bytes of an enhanced metafile. The
 * picture class holds a placeable WMF in FWmf, an EMF in FHandle, or both once GetHandle has
 * converted the first. Its size is kept in 0.01 mm, and pixel sizes are worked out from it at 96
 * per inch. A recording canvas hands its result to the picture only when it is destroyed.
 */
#include "platform/graphics/Metafile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/SafeSave.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/MetafileRecords.h"

// ---- handles --------------------------------------------------------------------------------------

namespace {

// Checks the record chain: a header record first, every record at least 8 bytes and a multiple
// of 4 inside the data, EMR_EOF last. Answers the length up to and including EMR_EOF, or 0.
std::size_t EmfExtent(std::string_view d) {
  // 88 bytes are the smallest header, and the header fields read elsewhere in this code lie within
  // them.
  if (d.size() < 88 || LE32(d, 0) != EMR_HEADER || LE32(d, 40) != ENHMETA_SIGNATURE) return 0;
  TEmfRecordReader records(d);
  while (records.Next()) {
    if (records.Record().Size() % 4 != 0) return 0;
    // The end of the EMR_EOF record; bytes behind it do not belong to the picture.
    if (records.Type() == EMR_EOF) return records.End();
  }
  return 0;
}

}  // namespace

// Copies the bytes up to EMR_EOF, so data may be released afterwards. The caller owns the handle
// and frees it with DeleteEnhMetaFile or gives it to an owner such as SetHandle.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data) return nullptr;
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  const std::size_t n = EmfExtent(d);
  if (!n) return nullptr;
  auto* h = new TEnhMetaFileObj;
  h->Bits.assign(d.substr(0, n));
  return h;
}

// Called with null data it answers the size needed. A buffer that is too small gets nothing and
// the answer is 0, not a partial copy.
UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* data) {
  if (!emf) return 0;
  const UINT n = static_cast<UINT>(emf->Bits.size());
  if (!data) return n;
  if (size < n) return 0;
  std::memcpy(data, emf->Bits.data(), n);
  return n;
}

// Without a file name this is only a copy in memory. The copy is made after the save, so a failed
// save throws before there is a handle to lose.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE emf, LPCWSTR fileName) {
  if (!emf) return nullptr;
  // Saved as a document is: a link another user put at the name is replaced, never written through.
  if (fileName && !SaveFileSafely(fileName, [emf](TStream* s) {
        WriteBytes(*s, emf->Bits);
        return true;
      }))
    throw EFCreateError(u"Cannot create file \"" + UnicodeString(fileName) + u"\". " +
                        Utf8ToUnicode(std::strerror(LastSaveError())));
  return new TEnhMetaFileObj(*emf);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf) {
  if (!emf) return FALSE;
  delete emf;
  return TRUE;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header) {
  if (!emf) return 0;
  if (!header) return sizeof(ENHMETAHEADER);
  if (size < sizeof(ENHMETAHEADER)) return 0;
  // The fields are read one by one from little-endian bytes, so neither the alignment of the data
  // nor the layout of the structure matters.
  const std::string_view d(emf->Bits);
  ENHMETAHEADER h;
  h.iType = LE32(d, 0);
  h.nSize = LE32(d, 4);
  h.rclBounds = {static_cast<LONG>(LE32(d, 8)), static_cast<LONG>(LE32(d, 12)), static_cast<LONG>(LE32(d, 16)),
                 static_cast<LONG>(LE32(d, 20))};
  h.rclFrame = {static_cast<LONG>(LE32(d, 24)), static_cast<LONG>(LE32(d, 28)), static_cast<LONG>(LE32(d, 32)),
                static_cast<LONG>(LE32(d, 36))};
  h.dSignature = LE32(d, 40);
  h.nVersion = LE32(d, 44);
  h.nBytes = LE32(d, 48);
  h.nRecords = LE32(d, 52);
  h.nHandles = static_cast<WORD>(LE16(d, 56));
  h.sReserved = static_cast<WORD>(LE16(d, 58));
  h.nDescription = LE32(d, 60);
  h.offDescription = LE32(d, 64);
  h.nPalEntries = LE32(d, 68);
  h.szlDevice = {static_cast<LONG>(LE32(d, 72)), static_cast<LONG>(LE32(d, 76))};
  h.szlMillimeters = {static_cast<LONG>(LE32(d, 80)), static_cast<LONG>(LE32(d, 84))};
  *header = h;
  return sizeof(ENHMETAHEADER);
}

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE emf, UINT count, LPWSTR text) {
  if (!emf) return GDI_ERROR;
  // The view ends with the header record, so a damaged offset cannot make later records pass for
  // description text.
  const TRecordView header(std::string_view(emf->Bits).substr(0, LE32(emf->Bits, 4)));
  const std::uint32_t n = header.U32(60), at = header.U32(64);
  if (!n) return 0;
  if (!header.HasArray(at, n, 2)) return GDI_ERROR;
  if (!text) return n;
  // Counted in 16-bit characters. No terminator is added, so a buffer shorter than the description
  // gets an unterminated beginning.
  const UINT copied = std::min<UINT>(count, n);
  for (UINT i = 0; i < copied; ++i) text[i] = static_cast<WCHAR>(header.U16(at + 2 * std::size_t(i)));
  return copied;
}

BOOL EnumEnhMetaFileRecords(HENHMETAFILE emf, const TEnhMetaRecordProc& proc) {
  if (!emf) return FALSE;
  TEmfRecordReader records(emf->Bits);
  while (records.Next()) {
    const TRecordView& r = records.Record();
    // The callback ends the walk by answering false, and the caller then gets FALSE.
    if (!proc(records.Type(), reinterpret_cast<const BYTE*>(r.Bytes.data()), static_cast<DWORD>(r.Size())))
      return FALSE;
  }
  return TRUE;
}

// ---- TMetafile ------------------------------------------------------------------------------------

namespace {
constexpr int ScreenPPI = 96;

[[noreturn]] void BadMetafile() { throw EInvalidGraphic(std::string_view("Metafile is not valid")); }

// Placeable metafile header: key, handle, bbox (4 x 16-bit signed), inch, reserved, checksum.
constexpr std::size_t PlaceableSize = 22;
}  // namespace

TMetafile::TMetafile() { FTransparent = true; }
TMetafile::~TMetafile() = default;

// 2540 units of 0.01 mm are an inch, so a width of 2540 gives 96 pixels. Setting 100 pixels stores
// 2646, which reads back as 100.
int TMetafile::GetWidth() const { return MulDiv(FMMWidth, ScreenPPI, 2540); }
int TMetafile::GetHeight() const { return MulDiv(FMMHeight, ScreenPPI, 2540); }
void TMetafile::SetWidth(int value) { SetMMWidth(MulDiv(value, 2540, ScreenPPI)); }
void TMetafile::SetHeight(int value) { SetMMHeight(MulDiv(value, 2540, ScreenPPI)); }

// Changes only the size the picture claims; the records are not touched.
void TMetafile::SetMMWidth(int value) {
  if (value == FMMWidth) return;
  FMMWidth = value;
  Changed();
}

void TMetafile::SetMMHeight(int value) {
  if (value == FMMHeight) return;
  FMMHeight = value;
  Changed();
}

// Does not call Changed; SetHandle and LoadFromStream announce the change themselves after it.
void TMetafile::Clear() {
  FHandle.reset();
  FWmf.clear();
  FWmfBox = {};
  FInch = 0;
  FMMWidth = FMMHeight = 0;
  FEnhanced = true;
}

// Converts on first request and keeps the result. FWmf stays, so saving still writes the original
// format, but Draw uses the enhanced form from then on.
HENHMETAFILE TMetafile::GetHandle() const {
  if (!FHandle && !FWmf.empty()) {
    // A Windows metafile becomes an enhanced one by playing it into a recording sized to it.
    const RECT frame{0, 0, FMMWidth, FMMHeight};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    if (dc) {
      // The recording's frame is in 0.01 mm, while the playing needs the same area in pixels.
      const RECT target{0, 0, MulDiv(FMMWidth, ScreenPPI, 2540), MulDiv(FMMHeight, ScreenPPI, 2540)};
      // The player expects the standard header, so the placeable one in front of it is stepped
      // over.
      PlayWinMetaFile(dc, reinterpret_cast<const BYTE*>(FWmf.data()) + PlaceableSize,
                      static_cast<UINT>(FWmf.size() - PlaceableSize), FWmfBox, target);
      FHandle.reset(CloseEnhMetaFile(dc));
    }
  }
  return FHandle.get();
}

// The description is a row of strings, each closed by a null. In "App\0Plan\0\0" index 0 gives
// "App"; index 1 starts behind the first null, at 4, and gives "Plan". An index past the last
// string gives an empty one. A WMF that has not been converted has no description.
UnicodeString TMetafile::DescriptionPart(int index) const {
  if (!FHandle) return {};
  const UINT n = GetEnhMetaFileDescriptionW(FHandle.get(), 0, nullptr);
  if (n == 0 || n == GDI_ERROR) return {};
  UnicodeString all(n, u'\0');
  GetEnhMetaFileDescriptionW(FHandle.get(), n, all.data());
  std::size_t start = 0;
  for (int i = 0; i < index && start < all.size(); ++i) {
    const std::size_t end = all.find(u'\0', start);
    start = end == UnicodeString::npos ? all.size() : end + 1;
  }
  const std::size_t end = std::min(all.find(u'\0', start), all.size());
  return start < end ? all.substr(start, end - start) : UnicodeString();
}

// Takes ownership of value, which must not be the handle already held, as Clear deletes that one
// first. Null leaves an empty picture.
void TMetafile::SetHandle(HENHMETAFILE value) {
  Clear();
  FHandle.reset(value);
  if (value) {
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(value, sizeof h, &h);
    // The frame is inclusive. A damaged header's corners may lie further apart than an int spans.
    auto span = [](LONG from, LONG to) {
      return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(to) - from, INT_MIN, INT_MAX));
    };
    FMMWidth = span(h.rclFrame.Left, h.rclFrame.Right);
    FMMHeight = span(h.rclFrame.Top, h.rclFrame.Bottom);
  }
  Changed();
}

void TMetafile::LoadFromStream(TStream& stream) {
  std::string data = ReadRest(stream);
  const std::string_view d(data);
  if (LE32(d, 0) == WMF_PLACEABLE_KEY) {
    // The 22-byte placeable header and the 18-byte standard header must both be there before their
    // fields are read.
    if (d.size() < PlaceableSize + 18) BadMetafile();
    // The checksum is the XOR of the ten words before it; files in the wild often get it wrong,
    // so it is not checked.
    const RECT box{static_cast<std::int16_t>(LE16(d, 6)), static_cast<std::int16_t>(LE16(d, 8)),
                   static_cast<std::int16_t>(LE16(d, 10)), static_cast<std::int16_t>(LE16(d, 12))};
    const int inch = static_cast<int>(LE16(d, 14));
    // Windows metafile header: type 1 or 2, header size 9 words, version, total size in words.
    const std::size_t h = PlaceableSize;
    if ((LE16(d, h) != 1 && LE16(d, h) != 2) || LE16(d, h + 2) != 9) BadMetafile();
    const std::size_t words = LE32(d, h + 6);
    std::size_t end = d.size();
    // The size in the header is trusted only when it covers the header itself and fits the data:
    // 100 words end at 22 + 200 = 222. Otherwise all the data is taken.
    if (words >= 9 && h + words * 2 <= d.size()) end = h + words * 2;
    // The old picture is dropped only now that the checks have passed, so a bad file leaves it in
    // place.
    Clear();
    FWmfBox = box;
    FInch = inch;
    FEnhanced = false;
    // Units per inch of 0 would divide by zero: such files are sized as if they said 1440.
    const int upi = inch ? inch : 1440;
    // The box is in units of which upi make an inch: 1440 wide at 1440 per inch gives 2540, one
    // inch.
    FMMWidth = MulDiv(box.Right - box.Left, 2540, upi);
    FMMHeight = MulDiv(box.Bottom - box.Top, 2540, upi);
    if (end < d.size()) {
      // ReadRest went to the end of the stream; going back puts the position right behind the
      // picture, for whatever is stored next.
      stream.Seek(static_cast<std::int64_t>(end) - static_cast<std::int64_t>(d.size()), soCurrent);
      data.resize(end);
    }
    FWmf = std::move(data);
  } else {
    const std::size_t n = EmfExtent(d);
    if (!n) BadMetafile();
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(n), reinterpret_cast<const BYTE*>(d.data()));
    if (!emf) BadMetafile();
    if (n < d.size()) stream.Seek(static_cast<std::int64_t>(n) - static_cast<std::int64_t>(d.size()), soCurrent);
    SetHandle(emf);
  }
  // Cleared last, because SetHandle in the enhanced branch calls Changed, while a picture just
  // loaded counts as unmodified.
  FModified = false;
  if (OnChange) OnChange(this);
}

void TMetafile::SaveToStream(TStream& stream) {
  if (!FWmf.empty()) {
    // The placeable file as read; a changed size or units per inch is written into its header.
    std::string out = FWmf;
    // Only the units per inch, bytes 14 and 15, are written back; the box goes out as it was read.
    // With an unchanged value the file is written byte for byte, even if its checksum was wrong.
    if (FInch != static_cast<int>(LE16(out, 14))) {
      out[14] = static_cast<char>(FInch & 0xFF);
      out[15] = static_cast<char>((FInch >> 8) & 0xFF);
      std::uint32_t sum = 0;
      // The changed bytes are among the ten words summed, so the checksum has to be made anew.
      for (std::size_t i = 0; i < 20; i += 2) sum ^= LE16(out, i);
      out[20] = static_cast<char>(sum & 0xFF);
      out[21] = static_cast<char>((sum >> 8) & 0xFF);
    }
    WriteBytes(stream, out);
    return;
  }
  if (!FHandle) return;
  if (FEnhanced) {
    WriteBytes(stream, FHandle->Bits);
    return;
  }
  // Without the enhanced flag the picture is written in the Windows format, placeable, in the
  // recording device's pixels.
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(FHandle.get(), sizeof h, &h);
  // Device pixels per 0.01 mm: 1920 pixels over 508 mm give 1920 / 50800, about 0.0378, so a frame
  // of 2540 becomes 96 pixels. A device size of zero or less falls back to 96 per inch.
  const double pxX =
      h.szlMillimeters.cx > 0 ? double(h.szlDevice.cx) / (h.szlMillimeters.cx * 100.0) : ScreenPPI / 2540.0;
  const double pxY =
      h.szlMillimeters.cy > 0 ? double(h.szlDevice.cy) / (h.szlMillimeters.cy * 100.0) : ScreenPPI / 2540.0;
  const RECT box{
      static_cast<LONG>(std::lround(h.rclFrame.Left * pxX)), static_cast<LONG>(std::lround(h.rclFrame.Top * pxY)),
      static_cast<LONG>(std::lround(h.rclFrame.Right * pxX)), static_cast<LONG>(std::lround(h.rclFrame.Bottom * pxY))};
  const std::string records = EnhMetaFileToWinMetaFile(FHandle.get(), box);
  // The header has room for one resolution, so the horizontal one is used. At least 1, as a reader
  // divides by it.
  const int inch = std::max(1, static_cast<int>(std::lround(pxX * 2540)));
  std::string out;
  PutLE32(out, WMF_PLACEABLE_KEY);
  PutLE16(out, 0);
  // The box fields are 16 bits wide; only the low half of each coordinate is kept, which leaves
  // small negative ones intact.
  for (LONG v : {box.Left, box.Top, box.Right, box.Bottom}) PutLE16(out, static_cast<std::uint32_t>(v) & 0xFFFF);
  PutLE16(out, static_cast<std::uint32_t>(inch));
  // The reserved field brings the header to 20 bytes; the checksum over those makes it 22.
  PutLE32(out, 0);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= LE16(out, i);
  PutLE16(out, sum);
  WriteBytes(stream, out);
  WriteBytes(stream, records);
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  HDC dc = canvas.GetHandle();
  if (!dc) return;
  // A WMF is played directly as long as nobody has asked for the handle, which spares the
  // conversion.
  if (!FWmf.empty() && !FHandle) {
    PlayWinMetaFile(dc, reinterpret_cast<const BYTE*>(FWmf.data()) + PlaceableSize,
                    static_cast<UINT>(FWmf.size() - PlaceableSize), FWmfBox, rect);
    return;
  }
  if (FHandle) PlayEnhMetaFile(dc, FHandle.get(), &rect);
}

// Draws the picture at its own size into a temporary 32-bit bitmap. A size that comes out as zero
// or less in pixels gives an empty image.
TPixelImage TMetafile::ToPixels() const {
  TBitmap b;
  const int w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0) return {};
  b.SetPixelFormat(pf32bit);
  b.SetSize(w, h);
  const_cast<TMetafile*>(this)->Draw(*b.GetCanvas(), TRect(0, 0, w, h));
  b.Flush();
  return b.ToPixels();
}

bool TMetafile::AssignFrom(const TGraphic* source) {
  if (!source) {
    Clear();
    return true;
  }
  if (const auto* m = dynamic_cast<const TMetafile*>(source)) {
    Clear();
    // A copy of its own, so each picture can free its handle. Other kinds of picture are refused
    // with false, since pixels are not turned into records here.
    if (m->FHandle) FHandle = std::make_unique<TEnhMetaFileObj>(*m->FHandle);
    FWmf = m->FWmf;
    FWmfBox = m->FWmfBox;
    FInch = m->FInch;
    FEnhanced = m->FEnhanced;
    FMMWidth = m->FMMWidth;
    FMMHeight = m->FMMHeight;
    return true;
  }
  return false;
}

// ---- recording canvas -----------------------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, HDC refDC)
    : FMetafile(metafile), FDC(CreateEnhMetaFileW(refDC, nullptr, nullptr, nullptr)) {
  SetHandle(FDC);
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, HDC refDC, const UnicodeString& createdBy,
                                 const UnicodeString& description)
    : FMetafile(metafile) {
  // Builds "createdBy\0description\0\0", the form DescriptionPart takes apart; the double null
  // marks the end, as the text is passed on without a length.
  UnicodeString both = createdBy;
  both += u'\0';
  both += description;
  both += u'\0';
  both += u'\0';
  FDC = CreateEnhMetaFileW(refDC, nullptr, nullptr, both.c_str());
  SetHandle(FDC);
}

TMetafileCanvas::~TMetafileCanvas() {
  // The canvas lets go of the device context first, because closing the recording ends it. Only
  // the close gives the metafile its picture, so the metafile has to outlive the canvas and shows
  // the new drawing only once the canvas is gone.
  SetHandle(nullptr);
  if (FDC) FMetafile.SetHandle(CloseEnhMetaFile(FDC));
}

namespace {

// The size of one unit of a fixed mapping mode in 0.01 mm, as a fraction.
bool MapModeUnit(LONG mm, int& num, int& den) {
  switch (mm) {
    case MM_TEXT:
      // A pixel at 96 per inch is 2540 / 96, about 26.46 units; the fraction avoids rounding this
      // before the multiplication.
      num = 2540;
      den = ScreenPPI;
      return true;
    case MM_LOMETRIC:
      num = 10;
      den = 1;
      return true;
    case MM_HIMETRIC:
      num = 1;
      den = 1;
      return true;
    case MM_LOENGLISH:
      num = 254;
      den = 100;
      return true;
    case MM_HIENGLISH:
      num = 254;
      den = 1000;
      return true;
    case MM_TWIPS:
      // A twip is 1/1440 inch, and 2540 / 1440 shortens to 254 / 144: 1440 twips give 2540.
      num = 254;
      den = 144;
      return true;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
      // For these two modes a METAFILEPICT gives its extents in 0.01 mm already.
      num = 1;
      den = 1;
      return true;
    default: return false;
  }
}

// The window extent that the records set first, or false.
bool FindWindowExt(std::string_view d, LONG& cx, LONG& cy) {
  // The header's own size in words leads to the first record: 9 words are 18 bytes.
  std::size_t pos = static_cast<std::size_t>(LE16(d, 2)) * 2;
  while (pos + 6 <= d.size()) {
    const std::uint32_t words = LE32(d, pos);
    const std::uint16_t fn = LE16(d, pos + 4);
    // A record has at least 3 words, its size and its function, and must end inside the data. This
    // also makes each step move forward, so the loop ends.
    if (words < 3 || words > (d.size() - pos) / 2) return false;
    if (fn == 0x020C && words >= 5) {  // META_SETWINDOWEXT: y, then x
      cy = static_cast<std::int16_t>(LE16(d, pos + 6));
      cx = static_cast<std::int16_t>(LE16(d, pos + 8));
      // The first window record decides: if one of its extents is zero the answer is false, and
      // later ones are not looked at.
      return cx != 0 && cy != 0;
    }
    if (fn == 0) return false;  // the end record
    pos += static_cast<std::size_t>(words) * 2;
  }
  return false;
}

}  // namespace

// Takes a WMF without the placeable header and answers a new enhanced metafile that the caller
// owns, or null when the header is not valid or no size can be found.
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC /*refDC*/, const METAFILEPICT* mfp) {
  if (!data || size < 18) return nullptr;
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  if ((LE16(d, 0) != 1 && LE16(d, 0) != 2) || LE16(d, 2) != 9) return nullptr;
  // The frame in 0.01 mm: from the picture's size, else from the records' window at the screen's
  // resolution.
  LONG frameW = 0, frameH = 0;
  int num = 1, den = 1;
  if (mfp && mfp->xExt > 0 && mfp->yExt > 0 && MapModeUnit(mfp->mm, num, den)) {
    // Multiplied in 64 bits, as an extent times 2540 may pass 32, and then capped: 1440 twips give
    // 1440 * 254 / 144 = 2540.
    frameW = static_cast<LONG>(std::min<std::int64_t>(std::int64_t{mfp->xExt} * num / den, 0x7FFFFFF));
    frameH = static_cast<LONG>(std::min<std::int64_t>(std::int64_t{mfp->yExt} * num / den, 0x7FFFFFF));
  } else {
    LONG cx = 0, cy = 0;
    if (!FindWindowExt(d, cx, cy)) return nullptr;
    // Extents may be negative to turn an axis round; only their size counts here. 96 window units
    // are taken as 96 pixels and give 2540.
    frameW = MulDiv(std::abs(cx), 2540, ScreenPPI);
    frameH = MulDiv(std::abs(cy), 2540, ScreenPPI);
  }
  if (frameW <= 0 || frameH <= 0) return nullptr;
  const RECT frame{0, 0, frameW, frameH};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  if (!dc) return nullptr;
  // Records that set no window draw in pixels of the target.
  const RECT target{0, 0, std::max(1, MulDiv(frameW, ScreenPPI, 2540)), std::max(1, MulDiv(frameH, ScreenPPI, 2540))};
  // Without a placeable header there is no box to pass, so the target rectangle is given in its
  // place as well.
  PlayWinMetaFile(dc, data, size, target, target);
  return CloseEnhMetaFile(dc);
}
