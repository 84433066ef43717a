/*
 * Recognises, creates, loads and converts pictures through a table that gives each graphic type
 * its class. Loading goes from leading bytes to a type, from the type to a new object of the
 * registered class, which then reads the stream; queries go back from an object to its type.
 * Loaded and converted pictures are new objects owned by the caller. Caught failures pass through
 * RVRethrowUnlessDataError, and where it returns, the caller gets null or a plainer conversion.
 * GraphicHandler points to one handler built during static initialisation, so a class registered
 * there changes later lookups for the whole program.
 */
#include "engine/foundation/RVGrHandler.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/foundation/RVError.h"
#include "platform/base/Ownership.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Gif.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/WicImage.h"

namespace {

// A null graphic or a null class gives false, so an empty slot of the class table matches nothing.
bool IsClass(const TGraphic* g, TGraphicClass cls) { return g && cls && g->InstanceOf(cls); }

// Low byte first, whatever the processor: bytes 42 4D give 0x4D42. There is no bounds check, so
// the caller must know that at + 1 lies inside the buffer.
std::uint32_t Get16(const std::uint8_t* b, std::int64_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t Get32(const std::uint8_t* b, std::int64_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

}  // namespace

// GIF and AnyMap get no class here; the initialiser at the end of the file adds the one for GIF.
// TIFF goes to TWICImage, a class that can hold several formats, which is why the type and
// extension queries ask such an object for its real format.
TRVGraphicHandler::TRVGraphicHandler() {
  FDefaultGraphicClasses[rvgtBitmap] = TBitmap::StaticClass();
  FDefaultGraphicClasses[rvgtIcon] = TIcon::StaticClass();
  FDefaultGraphicClasses[rvgtMetafile] = TMetafile::StaticClass();
  FDefaultGraphicClasses[rvgtJPEG] = TJPEGImage::StaticClass();
  FDefaultGraphicClasses[rvgtPNG] = TPngImage::StaticClass();
  FDefaultGraphicClasses[rvgtTIFF] = TWICImage::StaticClass();
}

TRVGraphicHandler::~TRVGraphicHandler() = default;

// A WIC image answers by the format it holds. With a format not listed it falls through to the
// extension registered for its class, as other graphics do; null gives an empty string.
TRVUnicodeString TRVGraphicHandler::GetGraphicExt(const TGraphic* graphic) {
  if (const auto* w = dynamic_cast<const TWICImage*>(graphic)) {
    switch (w->GetImageFormat()) {
      case wifBmp: return u"bmp";
      case wifPng: return u"png";
      case wifJpeg: return u"jpg";
      case wifGif: return u"gif";
      case wifTiff: return u"tif";
      default: break;
    }
  }
  return graphic ? TPicture::GraphicExtension(graphic->ClassType()) : TRVUnicodeString();
}

// The built-in classes are tested before the table, so a TPngImage stays rvgtPNG even after
// another class is registered for PNG. Null gives rvgtOther.
TRVGraphicType TRVGraphicHandler::GetGraphicType(const TGraphic* graphic) {
  if (!graphic) return rvgtOther;
  TRVGraphicType result = rvgtOther;
  if (const auto* w = dynamic_cast<const TWICImage*>(graphic)) {
    switch (w->GetImageFormat()) {
      case wifBmp: result = rvgtBitmap; break;
      case wifPng: result = rvgtPNG; break;
      case wifJpeg: result = rvgtJPEG; break;
      default: result = rvgtOther; break;
    }
  } else if (IsClass(graphic, TBitmap::StaticClass())) {
    result = rvgtBitmap;
  } else if (IsClass(graphic, TIcon::StaticClass())) {
    result = rvgtIcon;
  } else if (IsClass(graphic, TMetafile::StaticClass())) {
    result = rvgtMetafile;
  } else if (IsClass(graphic, TJPEGImage::StaticClass())) {
    result = rvgtJPEG;
  } else if (IsClass(graphic, TPngImage::StaticClass()) || IsClass(graphic, FDefaultGraphicClasses[rvgtPNG])) {
    result = rvgtPNG;
  }
  // Second chance for classes known only through registration, such as GIF. A WIC image holding a
  // TIFF also gets its type here, because the switch above leaves it at rvgtOther and TWICImage is
  // the default TIFF class. The lowest matching type wins if a class is registered for several.
  if (result == rvgtOther)
    for (int t = rvgtBitmap; t <= rvgtAnyMap; ++t)
      if (IsClass(graphic, FDefaultGraphicClasses[t])) return static_cast<TRVGraphicType>(t);
  return result;
}

// The type is used directly as an index, so it must be one the table has a slot for. The result is
// null for a slot without a class.
TGraphicClass TRVGraphicHandler::GetGraphicClassByType(TRVGraphicType graphicType) {
  return FDefaultGraphicClasses[graphicType];
}

// Answers false only for what is known to be opaque: bitmaps and PNGs that say so themselves,
// JPEGs, and WIC images holding JPEG or TIFF. Null, icons, metafiles and the rest count as
// transparent.
bool TRVGraphicHandler::IsTransparent(const TGraphic* graphic) {
  if (!graphic) return true;
  if (IsClass(graphic, TBitmap::StaticClass()) || IsClass(graphic, TPngImage::StaticClass()))
    return graphic->GetTransparent();
  if (IsClass(graphic, TJPEGImage::StaticClass())) return false;
  if (const auto* w = dynamic_cast<const TWICImage*>(graphic))
    if (w->GetImageFormat() == wifJpeg || w->GetImageFormat() == wifTiff) return false;
  return true;
}

// Goes by type, so a class registered for rvgtMetafile counts as well; IsVectorGraphic2 accepts
// only TMetafile and its descendants.
bool TRVGraphicHandler::IsVectorGraphic(const TGraphic* graphic) { return GetGraphicType(graphic) == rvgtMetafile; }

bool TRVGraphicHandler::IsVectorGraphic2(TGraphicClass graphicClass) {
  return graphicClass && graphicClass->InheritsFrom(TMetafile::StaticClass());
}

bool TRVGraphicHandler::IsResizeable(const TGraphic* graphic) {
  return graphic ? IsResizeable2(graphic->ClassType()) : true;
}

// Only icons and their descendants have a fixed size; a null class counts as resizeable.
bool TRVGraphicHandler::IsResizeable2(TGraphicClass graphicClass) {
  return !(graphicClass && graphicClass->InheritsFrom(TIcon::StaticClass()));
}

// JPEG and PNG are decided by type, which includes WIC images holding them. Other graphics need
// their exact class in the registered list: a descendant of a listed class does not count.
bool TRVGraphicHandler::IsHTMLGraphic(const TGraphic* graphic) {
  const TRVGraphicType t = GetGraphicType(graphic);
  if (t == rvgtJPEG || t == rvgtPNG) return true;
  if (!graphic || !FHTMLGraphicFormats) return false;
  for (TGraphicClass c : *FHTMLGraphicFormats)
    if (c == graphic->ClassType()) return true;
  return false;
}

TGraphicClass TRVGraphicHandler::GetGraphicClass(const TRVUnicodeString& aClassName) {
  return FindGraphicClass(aClassName);  // knows the PNG class's former name too
}

// Tries twice: first TPicture, then, if that gives nothing usable, recognition by content in
// LoadFromStream. Null means that neither worked or that the name is not a regular file.
std::unique_ptr<TGraphic> TRVGraphicHandler::LoadFromFile(const TRVUnicodeString& fileName) {
  std::unique_ptr<TGraphic> result;
  // Only a regular file is opened: a FIFO or a device (named in a dropped or pasted list of files)
  // would block the program on opening or never end. Asking what the name is waits on nothing.
  std::error_code ec;
  // Passing ec makes a missing or unreachable file answer false instead of throwing, which matters
  // because this line stands outside the try blocks.
  if (!std::filesystem::is_regular_file(std::filesystem::path(FileNameToNative(fileName)), ec)) return result;
  try {
    TPicture pic;
    pic.LoadFromFile(fileName);
    // Ownership has to leave the TPicture here, since pic is destroyed at the end of the block.
    result = pic.ReleaseGraphic();
    if (result && IsClass(result.get(), TMetafile::StaticClass())) AfterLoadMetafile(result.get());
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    result.reset();
  }
  // A picture of 0 x 0 counts as not loaded and sends the file to the second attempt; one with
  // only a single zero dimension is kept.
  if (result && result->GetWidth() == 0 && result->GetHeight() == 0) result.reset();
  if (!result) {
    try {
      TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
      result = LoadFromStream(fs);
    } catch (const std::exception&) {
      RVRethrowUnlessDataError();
      result.reset();
    }
  }
  return result;
}

// Reads from the current position. An unknown type, a type without a class and a swallowed data
// error all give null; after such an error the position stays wherever reading stopped.
std::unique_ptr<TGraphic> TRVGraphicHandler::LoadFromStream(TStream& stream) {
  try {
    const TRVGraphicType t = GetStreamGraphicType(stream);
    if (t == rvgtOther) return nullptr;
    std::unique_ptr<TGraphic> g = CreateGraphicByType(t);
    if (!g) return nullptr;
    if (t == rvgtBitmap) {
      const std::int64_t pos = stream.GetPosition();
      const std::int64_t rest = stream.GetSize() - pos;
      // A bitmap may have an 8-byte prefix: the words 1 and 256, then the number of bytes that
      // follow. With 1000 bytes left that number must be 992. On a match the position stays behind
      // the prefix, so the bitmap reads from its own header; otherwise the 8 bytes are given back.
      if (rest >= 8) {
        std::uint8_t h[8];
        stream.ReadBuffer(h, 8);
        if (!(Get16(h, 0) == 1 && Get16(h, 2) == 256 && static_cast<std::int64_t>(Get32(h, 4)) == rest - 8))
          stream.SetPosition(pos);
      }
    }
    g->LoadFromStream(stream);
    if (t == rvgtMetafile) AfterLoadMetafile(g.get());
    return g;
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}

void TRVGraphicHandler::PrepareGraphic(TGraphic* graphic) {
  // An icon's handle exists as soon as it is loaded here.
  (void)graphic;
}

void TRVGraphicHandler::AfterImportGraphic(TGraphic*) {}

// The palette's contents are not read: its mere presence switches a JPEG to 8-bit pixels, and
// other graphics stay as they are.
void TRVGraphicHandler::SetPalette(TGraphic* graphic, const void* pLogPal) {
  if (!pLogPal || !graphic) return;
  if (auto* j = dynamic_cast<TJPEGImage*>(graphic)) j->SetPixelFormat(jf8Bit);
}

// Passing null empties the slot: IsPngClassAssigned then answers false, and BitmapToPng and the
// general path of GraphicToPng return null.
void TRVGraphicHandler::RegisterPngGraphic(TGraphicClass graphicClass) {
  FDefaultGraphicClasses[rvgtPNG] = graphicClass;
}

HICON TRVGraphicHandler::GetIconHandle(const TGraphic* graphic) {
  const auto* i = dynamic_cast<const TIcon*>(graphic);
  return i ? i->GetHandle() : nullptr;
}

HENHMETAFILE TRVGraphicHandler::GetMetafileHandle(const TGraphic* graphic) {
  const auto* m = dynamic_cast<const TMetafile*>(graphic);
  return m ? m->GetHandle() : nullptr;
}

// An old-style metafile that states no units per inch gets 1440, so 2880 units count as 2 inches.
// An enhanced metafile, or a value already set, is left alone.
void TRVGraphicHandler::AfterLoadMetafile(TGraphic* graphic) {
  auto* m = dynamic_cast<TMetafile*>(graphic);
  if (m && !m->GetEnhanced() && m->GetInch() == 0) m->SetInch(1440);
}

void TRVGraphicHandler::GetMetafileMMSize(const TGraphic* graphic, TSize& size) {
  const auto* m = dynamic_cast<const TMetafile*>(graphic);
  size = m ? TSize(m->GetMMWidth(), m->GetMMHeight()) : TSize(0, 0);
}

bool TRVGraphicHandler::IsEnhancedMetafile(const TGraphic* graphic) {
  const auto* m = dynamic_cast<const TMetafile*>(graphic);
  return m && m->GetEnhanced();
}

void TRVGraphicHandler::SetMetafileEnhanced(TGraphic* graphic, bool enhanced) {
  if (auto* m = dynamic_cast<TMetafile*>(graphic)) m->SetEnhanced(enhanced);
}

void TRVGraphicHandler::SetMetafileHandle(TGraphic* graphic, HENHMETAFILE handle) {
  if (auto* m = dynamic_cast<TMetafile*>(graphic)) m->SetHandle(handle);
}

void TRVGraphicHandler::SetBitmapHandle(TGraphic* graphic, HBITMAP handle, bool aCopy) {
  if (auto* b = dynamic_cast<TBitmap*>(graphic)) b->SetHandle(handle, aCopy);
}

HBITMAP TRVGraphicHandler::GetBitmapHandle(TGraphic* graphic) {
  auto* b = dynamic_cast<TBitmap*>(graphic);
  return b ? static_cast<HBITMAP>(b->GetHandle()) : nullptr;
}

// The distance in bytes from row 0 to row 1, padding included. It is signed: rows stored bottom-up
// give a negative value. Measuring it takes at least two rows.
int TRVGraphicHandler::GetBitmapScanLineWidth(const TGraphic* graphic) {
  const auto* b = dynamic_cast<const TBitmap*>(graphic);
  if (!b) return 0;
  if (b->GetHeight() < 2) return b->GetWidth();
  return static_cast<int>(b->ScanLine(1) - b->ScanLine(0));
}

TCanvas* TRVGraphicHandler::GetBitmapCanvas(TGraphic* graphic) {
  auto* b = dynamic_cast<TBitmap*>(graphic);
  return b ? b->GetCanvas() : nullptr;
}

bool TRVGraphicHandler::IsJpegClassAssigned() { return FDefaultGraphicClasses[rvgtJPEG] != nullptr; }

void TRVGraphicHandler::RegisterJpegGraphic(TGraphicClass graphicClass) {
  FDefaultGraphicClasses[rvgtJPEG] = graphicClass;
}

bool TRVGraphicHandler::CanConvertIconToPng() { return true; }

// Colours travel to the PNG through an opaque bitmap, and the transparency is written afterwards
// pixel by pixel. Null is returned for anything that is not an icon with a handle, and on a data
// error.
std::unique_ptr<TGraphic> TRVGraphicHandler::IconToPng(const TGraphic* graphic) {
  const HICON icon = GetIconHandle(graphic);
  if (!icon) return nullptr;
  try {
    TBitmap color;
    TPixelImage px = icon->Color;
    px.HasAlpha = false;
    color.FromPixels(px);  // 32 bits, not transparent
    for (int y = 0; y < color.GetHeight(); ++y) {
      std::uint8_t* row = color.ScanLine(y);
      for (int x = 0; x < color.GetWidth(); ++x) row[4 * x + 3] = static_cast<std::uint8_t>(icon->Color.At(x, y) >> 24);
    }
    auto png = std::make_unique<TPngImage>();
    png->Assign(&color);
    // One pixel with a non-zero top byte anywhere makes the alpha bytes valid for the whole icon.
    // The full scan must therefore finish before the first output pixel is written.
    bool anyAlpha = false;
    for (std::uint32_t p : icon->Color.Pixels) anyAlpha |= (p >> 24) != 0;
    png->CreateAlpha();
    TPixelImage& out = png->Pixels();
    for (int y = 0; y < out.Height; ++y)
      for (int x = 0; x < out.Width; ++x) {
        // The same index serves the PNG, the colour image and the mask, so all three must have
        // equal width and row order. The cast comes before the multiplication to keep the product
        // from overflowing an int.
        const std::size_t i = static_cast<std::size_t>(y) * out.Width + x;
        // Without alpha in the colour bitmap, the mask decides: set bits are transparent.
        const std::uint32_t a = anyAlpha ? (icon->Color.Pixels[i] >> 24) : (icon->Mask[i] ? 0u : 255u);
        // Keeps the colour and replaces the top byte: 0x00FF8000 with no alpha in the icon and a
        // clear mask entry becomes 0xFFFF8000.
        out.Pixels[i] = (out.Pixels[i] & 0xFFFFFF) | a << 24;
      }
    return png;
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}

namespace {

// A 32-bit bitmap that declares no alpha format but has alpha bytes set: bitmaps filled pixel by
// pixel often carry alpha without saying so. All-zero bytes are bytes nobody wrote.
bool HasUndeclaredAlpha(const TBitmap& bitmap) {
  // This test must come first, because the loop's 4 * x + 3 is the alpha byte only in rows of four
  // bytes per pixel.
  if (bitmap.GetPixelFormat() != pf32bit || bitmap.GetAlphaFormat() != afIgnored) return false;
  for (int y = 0; y < bitmap.GetHeight(); ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.GetWidth(); ++x)
      if (row[4 * x + 3] != 0) return true;
  }
  return false;
}

}  // namespace

// A bitmap with a transparent colour is handed over as it is, even if alpha bytes are set; only
// one without it is examined for undeclared alpha. The result has the class registered for PNG,
// and is null when there is none.
std::unique_ptr<TGraphic> TRVGraphicHandler::BitmapToPng(const TBitmap* bitmap) {
  if (!bitmap) return nullptr;
  try {
    std::unique_ptr<TGraphic> g = CreateGraphicByType(rvgtPNG);
    if (!g) return nullptr;
    // The PNG takes the pixels as the bitmap is drawn: its transparent colour clear, declared
    // alpha as declared (premultiplied colours restored). The bitmap itself is never changed.
    if (!bitmap->GetTransparent() && HasUndeclaredAlpha(*bitmap)) {
      TBitmap declared;
      declared.Assign(bitmap);
      declared.SetAlphaFormat(afDefined);
      g->Assign(&declared);
    } else {
      g->Assign(bitmap);
    }
    return g;
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}

// Tests signatures from the start of the data, and the order matters. GIF and AnyMap need only 4
// bytes; the others wait for 44, because the last metafile test reads up to offset 43. A bitmap of
// 43 bytes is thus rvgtOther.
TRVGraphicType TRVGraphicHandler::GetDataGraphicType(const void* buffer, std::int64_t size) {
  const auto* b = static_cast<const std::uint8_t*>(buffer);
  if (!b || size < 4) return rvgtOther;
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return rvgtGIF;
  if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return rvgtAnyMap;
  if (size < 44) return rvgtOther;
  // The prefixed bitmap that LoadFromStream knows how to skip: the stated length must cover
  // exactly the rest, and the bitmap's own signature must follow at offset 8.
  if (Get16(b, 0) == 1 && Get16(b, 2) == 256 && static_cast<std::int64_t>(Get32(b, 4)) == size - 8 &&
      Get16(b, 8) == 0x4D42)
    return rvgtBitmap;
  const std::uint32_t w0 = Get16(b, 0);
  // TIFF exists in two byte orders. This is the little-endian one; the big-endian mark is tested
  // two lines below byte by byte, since Get16 would read its 00 2A as 0x2A00.
  if (w0 == 0x4949 && Get16(b, 2) == 42) return rvgtTIFF;
  if (w0 == 0x4D42) return rvgtBitmap;
  if (w0 == 0x4D4D && b[2] == 0x00 && b[3] == 0x2A) return rvgtTIFF;
  if (b[0] == 0xFF && b[1] == 0xD8) return rvgtJPEG;
  static const std::uint8_t png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(b, png, 8) == 0) return rvgtPNG;
  if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) return rvgtMetafile;
  // An enhanced metafile starts with a 32-bit 1, which alone would be too common, so the text "
  // EMF" at offset 40 is required too.
  if (Get32(b, 0) == 1 && b[40] == 0x20 && b[41] == 0x45 && b[42] == 0x4D && b[43] == 0x46) return rvgtMetafile;
  // The weakest test, a single word equal to 1 at offset 2, and so the last: placed earlier it
  // could claim data that has a more specific signature.
  if (Get16(b, 2) == 1) return rvgtIcon;
  return rvgtOther;
}

// Leaves the position where it was, so the caller can load from the same place afterwards.
TRVGraphicType TRVGraphicHandler::GetStreamGraphicType(TStream& stream) {
  const std::int64_t pos = stream.GetPosition();
  const std::int64_t rest = stream.GetSize() - pos;
  if (rest < 4) return rvgtOther;
  // A memory stream is examined in place with its full remaining size; nothing is read, so nothing
  // has to be undone.
  if (auto* ms = dynamic_cast<TCustomMemoryStream*>(&stream))
    return GetDataGraphicType(static_cast<const std::uint8_t*>(ms->Memory()) + pos, rest);
  std::uint8_t buf[44];
  const std::int64_t n = stream.Read(buf, std::min<std::int64_t>(44, rest));
  // Goes back by the count really read rather than by 44, as a short stream delivers less.
  stream.Seek(-n, soCurrent);
  return GetDataGraphicType(buf, n);
}

// Takes the extension with or without its dot and in any ASCII case: ".JPG" becomes "jpg" and
// gives rvgtJPEG. An unknown one sets rvgtOther and returns false, while an empty one returns
// false without touching graphicType.
bool TRVGraphicHandler::GetGraphicTypeByExt(const TRVUnicodeString& ext, TRVGraphicType& graphicType) {
  if (ext.empty()) return false;
  TRVUnicodeString e = ext;
  if (e[0] == u'.') e.erase(0, 1);
  e = LowerCaseAscii(e);
  static const struct {
    const char16_t* Ext;
    TRVGraphicType Type;
  } table[] = {{u"bmp", rvgtBitmap}, {u"ico", rvgtIcon},  {u"wmf", rvgtMetafile}, {u"emf", rvgtMetafile},
               {u"jpg", rvgtJPEG},   {u"jpeg", rvgtJPEG}, {u"png", rvgtPNG},      {u"gif", rvgtGIF},
               {u"tif", rvgtTIFF},   {u"tiff", rvgtTIFF}};
  for (const auto& t : table)
    if (e == t.Ext) {
      graphicType = t.Type;
      return true;
    }
  graphicType = rvgtOther;
  return false;
}

std::unique_ptr<TGraphic> TRVGraphicHandler::CreateGraphicByType(TRVGraphicType graphicType) {
  return CreateGraphic(FDefaultGraphicClasses[graphicType]);
}

// A null class or one without a creator function gives null, so callers have to test the result.
std::unique_ptr<TGraphic> TRVGraphicHandler::CreateGraphic(TGraphicClass graphicClass) {
  if (!graphicClass || !graphicClass->Create) return nullptr;
  return graphicClass->Create();
}

// The copy has the source's actual class and gets its contents by Assign, whose exceptions reach
// the caller. The direct route serves calls made while GraphicHandler is still null, as it is
// early in static initialisation.
std::unique_ptr<TGraphic> RVCopyGraphic(const TGraphic* Source) {
  if (!Source) return nullptr;
  TGraphicClass cls = Source->ClassType();
  std::unique_ptr<TGraphic> copy =
      GraphicHandler ? GraphicHandler->CreateGraphic(cls) : (cls && cls->Create ? cls->Create() : nullptr);
  if (copy) copy->Assign(const_cast<TGraphic*>(Source));
  return copy;
}

void TRVGraphicHandler::SetDefaultGraphicClass(TRVGraphicType graphicType, TGraphicClass graphicClass) {
  FDefaultGraphicClasses[graphicType] = graphicClass;
}

bool TRVGraphicHandler::IsPngClassAssigned() { return FDefaultGraphicClasses[rvgtPNG] != nullptr; }

// The list is made on first use, and registering a class again has no effect.
void TRVGraphicHandler::RegisterHTMLGraphicFormat(TGraphicClass graphicClass) {
  if (!FHTMLGraphicFormats) FHTMLGraphicFormats = std::make_unique<std::vector<TGraphicClass>>();
  for (TGraphicClass c : *FHTMLGraphicFormats)
    if (c == graphicClass) return;
  FHTMLGraphicFormats->push_back(graphicClass);
}

void TRVGraphicHandler::SaveToFile(TGraphic* graphic, const TRVUnicodeString& fileName) {
  // The pictures written beside a document are saved as the document is (TGraphic::SaveToFile).
  graphic->SaveToFile(fileName);
}

// The caller chooses the class, so the graphic must already suit the file's format. Unlike in
// LoadFromFile, errors reach the caller.
void TRVGraphicHandler::LoadGraphicFromFile(TGraphic* graphic, const TRVUnicodeString& fileName) {
  TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
  graphic->LoadFromStream(fs);
}

// The graphic must not be null. If it cannot be assigned, it is drawn instead onto a bitmap of its
// own size; an exception from that drawing is not caught.
void TRVGraphicHandler::AssignToBitmap(const TGraphic* graphic, TBitmap* bmp) {
  try {
    bmp->Assign(graphic);
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    bmp->SetSize(graphic->GetWidth(), graphic->GetHeight());
    TCanvas* c = bmp->GetCanvas();
    // White goes down before the drawing, so the transparent parts of the graphic end up white.
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
    c->Draw(0, 0, const_cast<TGraphic*>(graphic));
  }
}

std::unique_ptr<TBitmap> TRVGraphicHandler::ToBitmap(const TGraphic* graphic) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf32bit);
  AssignToBitmap(graphic, bmp.get());
  return bmp;
}

// Clears the alpha bytes and keeps the colours. The conversion to 32 bits must come first, because
// the loop writes to every fourth byte. Afterwards HasUndeclaredAlpha finds nothing until
// something writes alpha again.
void TRVGraphicHandler::MakeBitmapTransparent(TBitmap* bitmap) {
  if (!bitmap || bitmap->GetEmpty()) return;
  bitmap->SetPixelFormat(pf32bit);
  for (int y = 0; y < bitmap->GetHeight(); ++y) {
    std::uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < bitmap->GetWidth(); ++x) row[4 * x + 3] = 0;
  }
}

void TRVGraphicHandler::ConvertBitmapTo32Bit(TBitmap* bitmap) { bitmap->SetPixelFormat(pf32bit); }
void TRVGraphicHandler::ConvertBitmapTo24Bit(TBitmap* bitmap) { bitmap->SetPixelFormat(pf24bit); }

// Bitmaps and icons have their own routes because their transparency needs care. An icon that
// IconToPng cannot convert goes on to the general route: direct assignment, then assignment by way
// of a bitmap.
std::unique_ptr<TGraphic> TRVGraphicHandler::GraphicToPng(const TGraphic* graphic) {
  if (const auto* b = dynamic_cast<const TBitmap*>(graphic)) return BitmapToPng(b);
  if (dynamic_cast<const TIcon*>(graphic))
    if (auto png = IconToPng(graphic)) return png;
  std::unique_ptr<TGraphic> png = CreateGraphicByType(rvgtPNG);
  if (!png) return nullptr;
  try {
    png->Assign(graphic);
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    // This runs inside the handler, so a second failure is not caught here and reaches the caller.
    std::unique_ptr<TBitmap> bmp = ToBitmap(graphic);
    png->Assign(bmp.get());
  }
  return png;
}

// Succeeds only for an enhanced metafile that is in effect a wrapper around one picture. A drawing
// record not listed here, a second picture or a damaged record gives null rather than a partial
// image.
std::unique_ptr<TBitmap> TRVGraphicHandler::ExtractBitmapFromMetafile(const TGraphic* graphic) {
  const HENHMETAFILE emf = IsEnhancedMetafile(graphic) ? GetMetafileHandle(graphic) : nullptr;
  if (!emf) return nullptr;
  std::unique_ptr<TBitmap> result;
  bool failed = false;
  EnumEnhMetaFileRecords(emf, [&](DWORD type, const BYTE* rec, DWORD size) {
    switch (type) {
      // Records up to EMR_SETICMMODE are passed over without effect. Adding a type here means that
      // its drawing may be missing from the extracted bitmap.
      case EMR_HEADER:
      case EMR_SETWINDOWEXTEX:
      case EMR_SETWINDOWORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_SETVIEWPORTORGEX:
      case EMR_EOF:
      case EMR_SETMAPMODE:
      case EMR_SETSTRETCHBLTMODE:
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR:
      case EMR_SAVEDC:
      case EMR_RESTOREDC:
      case EMR_SELECTOBJECT:
      case EMR_SELECTPALETTE:
      case EMR_GDICOMMENT:
      case EMR_EXTSELECTCLIPRGN:
      case EMR_BITBLT:
      case EMR_SETICMMODE: return true;
      case EMR_SETDIBITSTODEVICE:
      case EMR_STRETCHDIBITS: {
        // The fields read next end at byte 64 of the record. A second picture is refused because
        // one bitmap could not stand for both.
        if (result || size < 64) break;
        const DWORD offBmi = Get32(rec, 48), cbBmi = Get32(rec, 52), offBits = Get32(rec, 56), cbBits = Get32(rec, 60);
        // Each size is compared with what remains after its offset, never added to it: offset
        // 0xFFFFFFF0 plus size 0x20 would wrap to 16 and look valid. A header below 40 bytes is
        // refused.
        if (cbBmi < 40 || offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits) break;
        std::unique_ptr<TGraphic> g = CreateGraphicByType(rvgtBitmap);
        std::unique_ptr<TBitmap> bmp = OwnedAs<TBitmap>(g);
        if (!bmp) break;
        // The record may keep header and pixels apart, but LoadFromDIB is given one block, so the
        // two pieces are joined.
        std::string dib(reinterpret_cast<const char*>(rec) + offBmi, cbBmi);
        dib.append(reinterpret_cast<const char*>(rec) + offBits, cbBits);
        if (!bmp->LoadFromDIB(reinterpret_cast<const std::uint8_t*>(dib.data()), dib.size())) break;
        result = std::move(bmp);
        return true;
      }
      default: break;
    }
    // Reached only through break, since accepted records have returned already. Returning false
    // ends the enumeration.
    failed = true;
    return false;
  });
  // Drops a bitmap that was found before the record that failed.
  if (failed) result.reset();
  return result;
}

namespace {
// GIF is registered twice for two purposes: as the class to create for GIF data, and as a format
// that IsHTMLGraphic accepts.
std::unique_ptr<TRVGraphicHandler> HandlerOwner = [] {
  auto h = std::make_unique<TRVGraphicHandler>();
  h->RegisterHTMLGraphicFormat(TPngImage::StaticClass());
  h->SetDefaultGraphicClass(rvgtGIF, TGIFImage::StaticClass());
  h->RegisterHTMLGraphicFormat(TGIFImage::StaticClass());
  return h;
}();
}  // namespace

// Must stay below HandlerOwner: variables of one source file are initialised in order of
// definition, and above it this would copy a null pointer. The pointer does not own the handler,
// so nobody may delete it.
TRVGraphicHandler* GraphicHandler = HandlerOwner.get();
