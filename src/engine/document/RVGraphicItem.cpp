/*
 * Implements a picture as a document item: its sizes, extra properties, RVF record, painting and
 * division between printed pages. The graphic sits in GraphicHolder, and an ImageWidth or
 * ImageHeight above zero overrides the graphic's own size. SaveRVF writes a header, the name, the
 * class name, the extra properties and the data, and ReadRVFLine takes these lines back in that
 * order, ending in ReadPictureData. For printing, CreatePrintingDrawItem may choose a divisible
 * draw item, whose InitSplit and SplitAt make the parts that PrintToBitmap draws. Damaged picture
 * data leads to a substitute picture or a skipped drawing, while other exceptions travel on.
 */
#include "engine/document/RVGraphicItem.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"

// ---- construction -------------------------------------------------------------------------------------

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* ARVData)
    : TRVRectItemInfo(ARVData), GraphicHolder(std::make_unique<TRVGraphicHolder>(nullptr)) {
  StyleNo = ItemKindPicture;
}

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* ARVData, std::unique_ptr<TGraphic> AImage, TRVVAlign AVAlign)
    : TRVGraphicItemInfo(ARVData) {
  // Ownership passes to the holder with the raw pointer, so the parameter has nothing left to
  // delete.
  GraphicHolder->SetGraphic(AImage.release());
  VAlign = AVAlign;
}

TRVGraphicItemInfo::~TRVGraphicItemInfo() { FreeAnimator(); }

// The field is cleared before the animator is destroyed, so nothing reached from its destructor
// can find a dying object through it. A second call deletes null, which does nothing.
void TRVGraphicItemInfo::FreeAnimator() { delete std::exchange(FAnimator, nullptr); }

void TRVGraphicItemInfo::UpdateAnimator(TCustomRVData* ARVData) {
  auto* host = dynamic_cast<IRVAnimationHost*>(ARVData);
  if (!host) return;  // only formatted documents animate
  // When the host forbids animation or no maker is registered, an existing animator is dropped and
  // Paint goes back to drawing the still graphic.
  if (host->AllowAnimation() && MakeAnimatorProc)
    MakeAnimatorProc(this, ARVData, FAnimator);
  else
    FreeAnimator();
}

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* ARVData) : TRVGraphicItemInfo(ARVData) {
  // The base constructor has already stored the ordinary picture kind, so this has to follow it.
  // SaveRVF writes the number as the first field of the record.
  StyleNo = ItemKindHotPicture;
}

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* ARVData, std::unique_ptr<TGraphic> AImage,
                                             TRVVAlign AVAlign)
    : TRVGraphicItemInfo(ARVData, std::move(AImage), AVAlign) {
  StyleNo = ItemKindHotPicture;
}

void TRVGraphicItemInfo::Assign(TPersistent* Source) {
  // A source of another class skips the picture fields but still reaches the base Assign below.
  if (auto* src = dynamic_cast<TRVGraphicItemInfo*>(Source)) {
    Alt = src->Alt;
    FResizable = src->FResizable;
    ImageFileName = src->ImageFileName;
    ImageWidth = src->ImageWidth;
    ImageHeight = src->ImageHeight;
    NoHTMLImageSize = src->NoHTMLImageSize;
    GraphicHolder->SetGraphic(nullptr);
    GraphicHolder->Assign(src->GraphicHolder.get());
    ImageCopy.reset();
    if (src->ImageCopy) {
      ImageCopy = GraphicHandler->CreateGraphic(src->ImageCopy->ClassType());
      // The handler may fail to create the class; the item then goes without a thumbnail copy and
      // the flag below turns false with it.
      if (ImageCopy) ImageCopy->Assign(src->ImageCopy.get());
    }
    // Keeps the rule that the flag is set only with a copy behind it.
    FHasThumbnail = src->FHasThumbnail && ImageCopy;
  }
  TRVRectItemInfo::Assign(Source);
}

// Gives the caller an independent copy of the same class, which the caller owns. The result is
// null when there is no graphic or its class cannot be created.
std::unique_ptr<TGraphic> TRVGraphicItemInfo::AsImage() {
  TGraphic* g = GetImage();
  if (!g) return nullptr;
  auto copy = GraphicHandler->CreateGraphic(g->ClassType());
  if (copy) copy->Assign(g);
  return copy;
}

// ---- sizes --------------------------------------------------------------------------------------------

int TRVGraphicItemInfo::GetImageWidth(TRVStyle* ARVStyle) {
  // An explicit width is held in the style's units, so it is converted; without a style the number
  // is taken as pixels. Zero or less means the graphic's own width, which is in pixels already.
  if (ImageWidth > 0) return ARVStyle ? ARVStyle->GetAsPixels(ImageWidth) : ImageWidth;
  return GraphicHolder->GetWidth();
}

int TRVGraphicItemInfo::GetImageHeight(TRVStyle* ARVStyle) {
  if (ImageHeight > 0) return ARVStyle ? ARVStyle->GetAsPixels(ImageHeight) : ImageHeight;
  return GraphicHolder->GetHeight();
}

int TRVGraphicItemInfo::GetImageWidthEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  // With a style and an explicit width the style converts straight to device pixels. In the other
  // cases the number counts as screen pixels and is scaled only when sad is given.
  if (ImageWidth > 0 && ARVStyle) return ARVStyle->GetAsDevicePixelsX(ImageWidth, sad);
  const int w = ImageWidth > 0 ? ImageWidth : GraphicHolder->GetWidth();
  return sad ? ScreenToDeviceX(w, *sad) : w;
}

int TRVGraphicItemInfo::GetImageHeightEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  if (ImageHeight > 0 && ARVStyle) return ARVStyle->GetAsDevicePixelsY(ImageHeight, sad);
  const int h = ImageHeight > 0 ? ImageHeight : GraphicHolder->GetHeight();
  return sad ? ScreenToDeviceY(h, *sad) : h;
}

int TRVGraphicItemInfo::GetWidth(TRVStyle* ARVStyle) {
  // The border is converted first and doubled afterwards, so both sides get the same rounded
  // width: an image of 100 pixels with a border of 3 gives 106.
  const int b = ARVStyle ? ARVStyle->GetAsPixels(GetBorderWidth()) : GetBorderWidth();
  return GetImageWidth(ARVStyle) + 2 * b;
}

int TRVGraphicItemInfo::GetHeight(TRVStyle* ARVStyle) {
  const int b = ARVStyle ? ARVStyle->GetAsPixels(GetBorderHeight()) : GetBorderHeight();
  return GetImageHeight(ARVStyle) + 2 * b;
}

namespace {

// A picture's size with its border on both sides, held within an Integer.
int SaturatedSum(int Image, int Border) {
  // The sum is formed in 64 bits because it could overflow an int. An image of 2147483647 with a
  // border of 10 makes 2147483667, which is cut back to 2147483647.
  const long long v = static_cast<long long>(Image) + 2LL * Border;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

int TRVGraphicItemInfo::GetWidthEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  const int b = ARVStyle ? ARVStyle->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth();
  return SaturatedSum(GetImageWidthEx(ARVStyle, sad), b);
}

int TRVGraphicItemInfo::GetHeightEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  const int b = ARVStyle ? ARVStyle->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight();
  return SaturatedSum(GetImageHeightEx(ARVStyle, sad), b);
}

int TRVGraphicItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* ARVData) {
  // A picture is not broken to fit a narrow column, so its minimum width is its full width with
  // borders.
  return GetWidthEx(ARVData ? ARVData->GetRVStyle() : nullptr, sad);
}

void TRVGraphicItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) {
  TRVRectItemInfo::ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  // Without a style the present units of the two sizes are unknown, so they stay as they are. With
  // one, the style must still be in the old units here, since the calls below name just the target
  // unit.
  if (!ARVStyle) return;
  ImageWidth = ARVStyle->GetAsDifferentUnits(ImageWidth, NewUnits);
  ImageHeight = ARVStyle->GetAsDifferentUnits(ImageHeight, NewUnits);
}

// ---- questions ------------------------------------------------------------------------------------------

bool TRVGraphicItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid: return !GraphicHolder->IsEmpty();
    case rvbpDrawingChangesFont: return true;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  switch (Prop) {
    case rvbpResizable:
      // The emptiness test comes first, so the handler is asked about a class only when there is a
      // graphic. The item's own flag can forbid resizing but cannot allow it for a class that does
      // not support it.
      return !GraphicHolder->IsEmpty() && GraphicHandler->IsResizeable2(GraphicHolder->GetGraphicClass()) &&
             FResizable;
    // While an animator exists, it draws the picture's area in place of the still graphic, and the
    // handles are kept out of that area.
    case rvbpResizeHandlesOutside: return FAnimator != nullptr;
    case rvbpDisplayActiveState:
    case rvbpPrintToBMPIfNoMetafiles: return true;
    case rvbpPrintToBMP:
      // Raster pictures answer yes and vector ones no. CreatePrintingDrawItem and CanSplitFirst
      // ask the same question, so a vector picture is not divided between pages either.
      return GraphicHolder->GetGraphicClass() && !GraphicHandler->IsVectorGraphic2(GraphicHolder->GetGraphicClass());
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

bool TRVHotGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  // Adds the answers of a link that can take the focus; sizing and printing questions fall through
  // to the ordinary picture.
  switch (Prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus: return true;
    default: return TRVGraphicItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

void TRVGraphicItemInfo::FreeThumbnail() {
  // The copy and its flag go together, as the flag must not outlive the image it speaks of.
  ImageCopy.reset();
  FHasThumbnail = false;
}

void TRVGraphicItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  // The root properties are told first, while the item still has its thumbnail; after the reset
  // below there would be nothing left to report.
  if (HasThumbnail() && ARVData)
    if (TRVDataRootProperties* rp = ARVData->GetRootProperties()) rp->RemoveThumbnail(this);
  ImageCopy.reset();
  FHasThumbnail = false;
  // An item in the undo list is not painted, so it needs no animator. UpdateAnimator can make a
  // new one if the item returns to a document.
  FreeAnimator();
  TRVRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
}

// ---- extra properties ---------------------------------------------------------------------------------

bool TRVGraphicItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  switch (Prop) {
    // Sizes from a file are held as a document holds lengths (the bound in twips is the wider).
    case rvepImageWidth: ImageWidth = TRVStyle::BoundedLength(Value, rvstuTwips); return true;
    case rvepImageHeight: ImageHeight = TRVStyle::BoundedLength(Value, rvstuTwips); return true;
    case rvepMinHeightOnPage: FMinHeightOnPage = Value; return true;
    case rvepResizable: FResizable = Value != 0; return true;
    case rvepNoHTMLImageSize: NoHTMLImageSize = Value != 0; return true;
    case rvepAnimationInterval: Interval = Value; return true;
    case rvepShared: GraphicHolder->SetShared(Value != 0); return true;
    // The transparency settings go to the holder even while it has no graphic, which is the case
    // when a record is being read.
    case rvepTransparent: GraphicHolder->SetTransparent(Value != 0); return true;
    // Only 1 selects the fixed mode; every other value, unknown ones included, gives the automatic
    // mode.
    case rvepTransparentMode: GraphicHolder->SetTransparentMode(Value == 1 ? tmFixed : tmAuto); return true;
    case rvepTransparentColor: GraphicHolder->SetTransparentColor(static_cast<TColor>(Value)); return true;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) {
  const bool bitmap = GraphicHolder->IsImageOfClass(TBitmap::StaticClass());
  switch (Prop) {
    case rvepImageWidth: Value = ImageWidth; return true;
    case rvepImageHeight: Value = ImageHeight; return true;
    case rvepMinHeightOnPage: Value = FMinHeightOnPage; return true;
    case rvepResizable: Value = FResizable; return true;
    case rvepNoHTMLImageSize: Value = NoHTMLImageSize; return true;
    case rvepAnimationInterval: Value = Interval; return true;
    case rvepShared: Value = GraphicHolder->GetShared(); return true;
    // The three transparency values are filled in for whatever graphic there is, but the result is
    // true only for a bitmap. A caller has to check the result before using Value.
    case rvepTransparent: Value = GraphicHolder->GetTransparent(); return bitmap;
    case rvepTransparentMode: Value = GraphicHolder->GetTransparentMode() == tmFixed; return bitmap;
    case rvepTransparentColor: Value = static_cast<int>(GraphicHolder->GetTransparentColor()); return bitmap;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
  switch (Prop) {
    case rvespAlt: Alt = Value; return true;
    case rvespImageFileName: ImageFileName = Value; return true;
    default: return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
  switch (Prop) {
    case rvespAlt: Value = Alt; return true;
    case rvespImageFileName: Value = ImageFileName; return true;
    default: return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
  }
}

namespace {
// The counting and the writing of properties share this test, so they cannot disagree on whether
// the transparency properties are in the record.
bool TransparentBitmap(TRVGraphicHolder* H) {
  return H->IsImageOfClass(TBitmap::StaticClass()) && H->GetTransparent();
}
}  // namespace

int TRVGraphicItemInfo::GetRVFExtraPropertyCount() {
  // This count goes into the record's header before the properties are written. Each term must
  // therefore match a condition in SaveRVFExtraProperties, or the reader would take the wrong line
  // for the picture data. A resizable picture whose only settings are an explicit width and an Alt
  // text adds 2 to the base count.
  int n = TRVRectItemInfo::GetRVFExtraPropertyCount();
  n += !FResizable + (ImageWidth > 0) + (ImageHeight > 0) + (FMinHeightOnPage > 0) + NoHTMLImageSize +
       (Interval > 0) + GraphicHolder->GetShared() + !ImageFileName.empty() + !Alt.empty();
  // The flag and the mode make two properties, and the fixed mode adds its colour as a third.
  if (TransparentBitmap(GraphicHolder.get())) n += 2 + (GraphicHolder->GetTransparentMode() == tmFixed);
  return n;
}

void TRVGraphicItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  // The base writes its properties first. A new property needs a line here, a term in the count,
  // and a case in the setter that reads it back.
  TRVRectItemInfo::SaveRVFExtraProperties(Stream);
  if (!FResizable) WriteRVFExtraIntProperty(Stream, rvepResizable, 0);
  if (ImageWidth > 0) WriteRVFExtraIntProperty(Stream, rvepImageWidth, ImageWidth);
  if (ImageHeight > 0) WriteRVFExtraIntProperty(Stream, rvepImageHeight, ImageHeight);
  if (FMinHeightOnPage > 0) WriteRVFExtraIntProperty(Stream, rvepMinHeightOnPage, FMinHeightOnPage);
  if (NoHTMLImageSize) WriteRVFExtraIntProperty(Stream, rvepNoHTMLImageSize, 1);
  if (Interval > 0) WriteRVFExtraIntProperty(Stream, rvepAnimationInterval, Interval);
  if (GraphicHolder->GetShared()) WriteRVFExtraIntProperty(Stream, rvepShared, 1);
  if (TransparentBitmap(GraphicHolder.get())) {
    WriteRVFExtraIntProperty(Stream, rvepTransparent, 1);
    const bool fixed = GraphicHolder->GetTransparentMode() == tmFixed;
    WriteRVFExtraIntProperty(Stream, rvepTransparentMode, fixed ? 1 : 0);
    // The colour has a meaning only in the fixed mode, so the automatic mode leaves it out, as the
    // count does.
    if (fixed)
      WriteRVFExtraIntProperty(Stream, rvepTransparentColor, static_cast<int>(GraphicHolder->GetTransparentColor()));
  }
  if (!ImageFileName.empty()) WriteRVFExtraStrProperty(Stream, rvespImageFileName, ImageFileName);
  if (!Alt.empty()) WriteRVFExtraStrProperty(Stream, rvespAlt, Alt);
}

// ---- RVF record ---------------------------------------------------------------------------------------

void TRVGraphicItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo,
                                 const TRVUnicodeString& Name, TRVMultiDrawItemPart*, bool ForceSameAsPrev,
                                 const TRVScreenAndDevice*) {
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  // Without root properties the record is written with the picture body, in binary form.
  const TRVFOptions opts = rp ? rp->RVFOptions : TRVFOptions{rvfoSavePicturesBody, rvfoSaveBinary};
  const bool body = opts.Contains(rvfoSavePicturesBody);
  const bool binary = opts.Contains(rvfoSaveBinary);
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  const int extra = GetRVFExtraPropertyCount();
  // The second field is the number of lines after the header: name, class name and data make 3,
  // the name alone makes 1, and the extra properties are added. With a body and two properties it
  // is 5. The fifth field tells the reader the form of the data: 0 for hexadecimal text, 1 for no
  // body, 2 for binary.
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string((body ? 3 : 1) + extra) + " " +
                           RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " " +
                           std::to_string(body ? (binary ? 2 : 0) : 1) + " " + EncodeRVFStringField(pchars, Tag) +
                           " " + GetRVFHeaderTailText(ARVData));
  WriteRVFLine(Stream, EncodeRVFString(Name));
  // Without a body the properties follow the name directly, and on reading the application can
  // supply the picture through OnRVFPictureNeeded.
  if (!body) {
    SaveRVFExtraProperties(Stream);
    return;
  }
  const std::int64_t afterText = Stream->GetPosition();
  // Remembers whether anything follows this point. If the body fails, the stream may be shortened
  // only when it ended here, since otherwise the cut would destroy data that was there before.
  const bool atEnd = afterText == Stream->GetSize();
  // Writes the lines in the order ReadRVFLine counts them, for the picture as well as for its
  // substitutes. Binary data follows its 32-bit length; text data is one line of hexadecimal
  // digits.
  auto writeBody = [&](TGraphic* g, const TRVRawByteString& Data) {
    TRVRawByteString cls;
    // Keeps the low byte of each character, which loses nothing as long as class names are plain
    // ASCII.
    for (char16_t c : g->ClassName()) cls += static_cast<char>(c & 0xFF);
    WriteRVFLine(Stream, cls);
    SaveRVFExtraProperties(Stream);
    if (binary) {
      Stream->WriteValue<std::int32_t>(static_cast<std::int32_t>(Data.size()));
      if (!Data.empty()) Stream->WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    } else {
      WriteRVFLine(Stream, AnsiToHex(Data));
    }
  };
  try {
    TGraphic* g = nullptr;
    bool wasActive = false;
    GraphicHolder->GetGraphicTemporary(g, wasActive);
    // The guard ends the temporary access on every way out of the block, a throw from SaveToStream
    // included. The pointer g must not be used after it.
    struct TFinal {
      TRVGraphicHolder* H;
      bool W;
      ~TFinal() { H->FinalizeGetGraphicTemporary(W); }
    } fin{GraphicHolder.get(), wasActive};
    // A picture without data would be written as a record its reader refuses.
    if (!IsSavablePicture(g)) throw EViroZereError("No picture");
    // The picture is saved to memory first, so the length is known before the data is written and
    // a failing save puts no partial body into the document stream.
    TMemoryStream data;
    g->SaveToStream(data);
    writeBody(g, TRVRawByteString(static_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.GetSize())));
  } catch (...) {
    RVRethrowUnlessDataError();
    // The stream goes back to just after the text line and the invalid picture takes the place;
    // the caller sees a warning, so the substitution is never silent.
    Stream->SetPosition(afterText);
    if (atEnd) Stream->SetSize(afterText);
    if (rp) rp->RVFWarnings.Include(rvfwInvalidPicture);
    TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
    TGraphic* inv = st && st->GetInvalidPicture() ? st->GetInvalidPicture()->GetGraphic() : nullptr;
    if (IsSavablePicture(inv)) {
      TMemoryStream data;
      inv->SaveToStream(data);
      writeBody(inv,
                TRVRawByteString(static_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.GetSize())));
      return;
    }
    // Without a mark to stand in, the record keeps the picture's class and no data: the reader
    // takes it for a picture without data and reads on.
    TGraphic* own = GetImage();
    // With no graphic there is no class name to write either, so the exception being handled goes
    // on to the caller.
    if (!own) throw;
    writeBody(own, TRVRawByteString());
  }
}

bool TRVGraphicItemInfo::IsSavablePicture(TGraphic* G) {
  // The pointer is tested first, so callers may pass null. The size is asked as well as the
  // emptiness, because a graphic of zero width or height is also refused.
  return G && !G->GetEmpty() && G->GetWidth() > 0 && G->GetHeight() > 0;
}

TGraphic* TRVGraphicItemInfo::GetPictureToSave(TCustomRVData* ARVData) {
  // Prefers the item's own graphic, then the style's invalid picture, then null. The pointer is
  // borrowed from the item or the style and must not be deleted by the caller.
  TGraphic* g = GetImage();
  if (IsSavablePicture(g)) return g;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TGraphic* inv = st && st->GetInvalidPicture() ? st->GetInvalidPicture()->GetGraphic() : nullptr;
  return IsSavablePicture(inv) ? inv : nullptr;
}

void TRVGraphicItemInfo::UseInvalidPicture(TCustomRVData* ARVData) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TGraphic* inv = st && st->GetInvalidPicture() ? st->GetInvalidPicture()->GetGraphic() : nullptr;
  if (!inv) return;
  // The holder gets its own copy, because it takes ownership while the original stays with the
  // style. If the style has no such picture or the copy cannot be created, the holder is left
  // unchanged.
  auto copy = GraphicHandler->CreateGraphic(inv->ClassType());
  if (!copy) return;
  copy->Assign(inv);
  GraphicHolder->SetGraphic(copy.release());
}

bool TRVGraphicItemInfo::ReadPictureData(const TRVRawByteString& s, TCustomRVData* ARVData, bool Hex) {
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  const TRVFOptions opts = rp ? rp->RVFOptions : TRVFOptions{};
  bool result = true, failed = false;
  try {
    TRVRawByteString bytes = s;
    if (Hex) {
      bytes = HexToAnsi(s);
      // Two digits make one byte, so 10 characters must give 5 bytes. A shorter result makes the
      // method return false at the end, though the bytes that were decoded are still tried as a
      // picture.
      result = bytes.size() * 2 == s.size();
    }
    std::unique_ptr<TGraphic> g;
    // The class named in the record picks the loader, unless the options say to ignore it or the
    // name is empty. With a null class the handler works out the format from the data.
    TGraphicClass cls = opts.Contains(rvfoIgnoreGraphicClasses) || FClassName.empty()
                            ? nullptr
                            : GraphicHandler->GetGraphicClass(TRVUnicodeString(FClassName.begin(), FClassName.end()));
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Writing left the position at the end of the stream, and the loaders read from the current
    // position.
    m.SetPosition(0);
    if (cls) {
      g = GraphicHandler->CreateGraphic(cls);
      if (g) g->LoadFromStream(m);
    } else if (!bytes.empty()) {
      g = GraphicHandler->LoadFromStream(m);
    } else {
      // A record without data (a picture that had none when it was written) is no unknown
      // format: it reads as the invalid picture, with its warning.
      failed = true;
    }
    // A graphic that loaded from real data without an error but has no size is dropped. If the
    // holder is empty too, this is handled below as an unknown format.
    if (g && (g->GetWidth() <= 0 || g->GetHeight() <= 0) && !bytes.empty()) g.reset();
    if (g) {
      // Only for bitmaps does the record keep transparency settings; for other classes
      // transparency is simply switched on.
      if (!g->ClassType()->InheritsFrom(TBitmap::StaticClass())) {
        g->SetTransparent(true);
      } else if (GraphicHolder->IsEmpty()) {
        // A bitmap's transparency comes before its data in the record: the holder kept it.
        auto* bitmap = static_cast<TBitmap*>(g.get());
        bitmap->SetTransparent(GraphicHolder->GetTransparent());
        if (GraphicHolder->GetTransparentMode() == tmFixed)
          bitmap->SetTransparentColor(GraphicHolder->GetTransparentColor());
      }
      if (GraphicHandler->IsVectorGraphic(g.get())) GraphicHandler->AfterLoadMetafile(g.get());
      // This comes last because the holder's transparency settings are read above, before it takes
      // over the new graphic.
      GraphicHolder->SetGraphic(g.release());
    }
  } catch (...) {
    RVRethrowUnlessDataError();
    failed = true;
    // Emptying the holder sends a damaged picture into the branch below, where the substitute is
    // put in.
    GraphicHolder->SetGraphic(nullptr);
  }
  // The substitute is placed in both cases, but the warnings differ: failed stands for damaged or
  // absent data, otherwise the format was not recognised.
  if (GraphicHolder->IsEmpty()) {
    UseInvalidPicture(ARVData);
    if (failed) {
      if (rp) rp->RVFWarnings.Include(rvfwInvalidPicture);
    } else {
      if (rp) rp->RVFWarnings.Include(rvfwUnknownPicFmt);
      // An unknown format ends the read with false even though a substitute may be in place,
      // unless the options accept it.
      if (!opts.Contains(rvfoIgnoreUnknownPicFmt)) return false;
    }
  }
  return result;
}

bool TRVGraphicItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                     int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                     TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const TRVCodePage cp = st ? st->DefCodePage : 0;
  if (LineNo == 0) {
    Name = DecodeRVFString(s, UTF8Strings, cp);
  } else if (ReadType != 1 && LineNo == 1) {
    FClassName = s;
  } else if (ReadType != 1 && LineNo == LineCount - 1) {
    // ReadType 0 carries hexadecimal text; the other form that reaches this line carries the bytes
    // themselves.
    if (!ReadPictureData(s, ARVData, ReadType == 0)) return false;
  } else {
    // The rectangle's own lines (every line after the name of a picture written without its data).
    TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
                                 AssStyleNameUsed);
  }
  if (ReadType == 2 && LineNo == LineCount - 2) ReadMode = rmBeforeBinary;
  // The application is asked after the last line, when the item has its name and properties, so
  // the handler can use them to find the picture. Without a handler, or when it returns null, the
  // holder stays as it was.
  if (ReadType == 1 && LineNo == LineCount - 1) {
    TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
    if (ev && ev->OnRVFPictureNeeded)
      if (auto g = ev->OnRVFPictureNeeded(Name, this)) GraphicHolder->SetGraphic(g.release());
  }
  return true;
}

// ---- painting and printing ------------------------------------------------------------------------------

void TRVGraphicItemInfo::Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
                               TCustomRVData* ARVData, bool) {
  // PaintDef gets the outer corner of the item; X and Y move inside the border only after it.
  PaintDef(X, Y, Canvas, State, dli, ARVData, true);
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const int w = GetImageWidth(st), h = GetImageHeight(st);
  X += st ? st->GetAsPixels(GetBorderWidth()) : GetBorderWidth();
  Y += st ? st->GetAsPixels(GetBorderHeight()) : GetBorderHeight();
  if (FAnimator) {
    FAnimator->Draw(X, Y, Canvas, false);
    return;
  }
  try {
    TGraphic* g = GetImage();
    if (!g) return;
    // One explicit dimension is enough to stretch, and the other then comes from the graphic: a
    // 100 by 50 picture with a width of 200 pixels is drawn 200 by 50.
    if (ImageWidth > 0 || ImageHeight > 0)
      Canvas->StretchDraw(TRect(X, Y, X + w, Y + h), g);
    else
      Canvas->Draw(X, Y, g);
  } catch (...) {
    RVRethrowUnlessDataError();
    // A picture that cannot be drawn is skipped.
  }
}

void TRVGraphicItemInfo::Print(TCanvas* Canvas, int X, int Y, int, bool, bool, bool, const TRVScreenAndDevice& sad,
                               TRVMultiDrawItemPart*, TRVColorMode, TCustomRVData* ARVData, TRVDrawLineInfo*, int,
                               bool) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // Size and border are converted separately for each axis, as a device may differ in horizontal
  // and vertical resolution. The picture is stretched even without an explicit size: 96 pixels at
  // 96 dpi have to cover 600 at 600 dpi.
  const int w = GetImageWidthEx(st, &sad), h = GetImageHeightEx(st, &sad);
  const int bx = st ? st->GetAsDevicePixelsX(GetBorderWidth(), &sad) : GetBorderWidth();
  const int by = st ? st->GetAsDevicePixelsY(GetBorderHeight(), &sad) : GetBorderHeight();
  try {
    if (TGraphic* g = GetImage()) Canvas->StretchDraw(TRect(X + bx, Y + by, X + bx + w, Y + by + h), g);
  } catch (...) {
    RVRethrowUnlessDataError();
  }
}

namespace {

// The pixels of a picture with parts not wholly opaque (a PNG's alpha channel, a GIF's
// transparent colour, a bitmap's own alpha or transparent colour), straight; empty for an opaque
// picture. A JPEG has no alpha and is not decoded for the question.
TPixelImage TranslucentPixels(const TGraphic& G) {
  TPixelImage px;
  if (const auto* b = dynamic_cast<const TBitmap*>(&G)) {
    // A bitmap can be translucent through a transparent colour or through 32-bit pixels whose
    // alpha is in use. With neither, the pixels are not fetched at all.
    if (!b->GetTransparent() && (b->GetPixelFormat() != pf32bit || b->GetAlphaFormat() == afIgnored)) return {};
    px = b->ToKeyedPixels();
  } else if (!G.GetTransparent() || G.InstanceOf(TJPEGImage::StaticClass())) {
    return {};
  } else {
    px = G.ToPixels();
  }
  // A picture may allow transparency and still have none. The top 8 bits of a pixel are its alpha,
  // and if all of them are 255 the picture counts as opaque.
  if (!px.HasAlpha || std::all_of(px.Pixels.begin(), px.Pixels.end(), [](std::uint32_t p) { return p >> 24 == 255; }))
    return {};
  return px;
}

}  // namespace

bool TRVGraphicItemInfo::PrintToBitmap(TObject* Bkgnd, bool, TCustomRVData*, int, TRVMultiDrawItemPart* Part,
                                       TRVColorMode) {
  auto* bmp = dynamic_cast<TBitmap*>(Bkgnd);
  TGraphic* g = GetImage();
  // This is the only case that returns false; a picture whose data cannot be drawn still gives
  // true, with the bitmap as far as it got.
  if (!bmp || !g) return false;
  const int w = g->GetWidth(), h = g->GetHeight();
  try {
    if (BackgroundColor == clNone) {
      // A picture with transparent parts goes on paper with them: the bitmap takes its pixels
      // and their alpha (of the part's rows), so that what lies under the picture shows through
      // them, rather than the white the bitmap starts with.
      if (TPixelImage px = TranslucentPixels(*g); !px.Empty() && px.Width == w && px.Height == h) {
        if (auto* part = dynamic_cast<TRVImagePrintPart*>(Part)) {
          // The part's rows, as high as the bitmap is; rows below the picture stay transparent.
          TPixelImage rows;
          rows.HasAlpha = true;
          rows.Resize(w, std::max(bmp->GetHeight(), 0), 0);
          // With an ImgTop of 300, a picture of 400 rows and a bitmap of 150, rows 300 to 399 go
          // to rows 0 to 99. The range test keeps the copy inside the source pixels.
          for (int y = 0; y < rows.Height; ++y)
            if (const int from = part->ImgTop + y; from >= 0 && from < h)
              std::copy_n(px.Pixels.begin() + std::ptrdiff_t(from) * w, w, rows.Pixels.begin() + std::ptrdiff_t(y) * w);
          px = std::move(rows);
        }
        bmp->FromPixels(px);
        return true;
      }
      // For a part only the width may change, because the bitmap's height says how many rows are
      // wanted; for a whole picture both follow the graphic. The white fill is done only after
      // such a change of size.
      if (bmp->GetWidth() != w || (!Part && bmp->GetHeight() != h)) {
        bmp->SetSize(w, Part ? bmp->GetHeight() : h);
        bmp->GetCanvas()->Brush().SetColor(clWhite);
        bmp->GetCanvas()->FillRect(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
      }
    } else {
      bmp->GetCanvas()->Brush().SetColor(BackgroundColor);
      bmp->GetCanvas()->FillRect(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
    }
    // The whole picture is placed ImgTop rows above the bitmap and the bitmap's edges cut off the
    // rest: an ImgTop of 300 and a height of 400 give a rectangle from -300 to 100.
    if (auto* part = dynamic_cast<TRVImagePrintPart*>(Part))
      bmp->GetCanvas()->StretchDraw(TRect(0, -part->ImgTop, bmp->GetWidth(), h - part->ImgTop), g);
    else
      bmp->GetCanvas()->StretchDraw(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), g);
  } catch (...) {
    RVRethrowUnlessDataError();
  }
  return true;
}

std::unique_ptr<TRVDrawLineInfo> TRVGraphicItemInfo::CreatePrintingDrawItem(TCustomRVData* ARVData,
                                                                             const TRVScreenAndDevice* sad) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // Parts are cut in the graphic's own rows, which ImgTop counts in PrintToBitmap, so a picture
  // stretched in height is not divided. An explicit height that converts to exactly the graphic's
  // height is accepted.
  const bool notStretched = ImageHeight <= 0 || (st && st->GetAsPixels(ImageHeight) == GraphicHolder->GetHeight());
  if (GetBoolValueEx(rvbpPrintToBMP, st) && FMinHeightOnPage != 0 && notStretched) {
    auto d = std::make_unique<TRVMultiImagePrintInfo>(this, ARVData);
    d->SetCreationSize(GetWidthEx(st, sad), GetHeightEx(st, sad));
    return d;
  }
  // Vector pictures, pictures without a minimum height on the page and those stretched in height
  // get a plain draw item without parts.
  auto d = std::make_unique<TRVDrawLineInfo>();
  return d;
}

// ---- cutting across pages -----------------------------------------------------------------------------

int TRVMultiImagePrintInfo::BorderRows() const {
  TRVStyle* st = FRVData ? FRVData->GetRVStyle() : nullptr;
  const int b = FItem->GetBorderHeight();
  // Counts the top and bottom border together in screen pixels, so a border of 3 gives 6. Every
  // part is given both borders, and the sums below add this value once for each part.
  return 2 * (st ? st->GetAsPixels(b) : b);
}

bool TRVMultiImagePrintInfo::InitSplit(const TRVScreenAndDevice& sad, bool) {
  // Starts again with one part for the whole picture, which SplitAt then shortens. ImgTop and
  // ImgHeight are in screen pixels without borders, while Height is in device pixels with them.
  FParts.clear();
  if (FItem->FMinHeightOnPage == 0) return false;
  TRVStyle* st = FRVData ? FRVData->GetRVStyle() : nullptr;
  auto part = std::make_unique<TRVImagePrintPart>(this);
  part->ImgTop = 0;
  part->ImgHeight = FItem->GetImageHeight(st);
  part->Height = ScreenToDeviceY(BorderRows() + part->ImgHeight, sad);
  FParts.push_back(std::move(part));
  return true;
}

bool TRVMultiImagePrintInfo::CanSplitFirst(int Y, const TRVScreenAndDevice& sad, bool, bool, bool, bool) {
  TRVStyle* st = FRVData ? FRVData->GetRVStyle() : nullptr;
  // The space arrives in device pixels and is compared with screen pixels below.
  Y = DeviceToScreenY(Y, sad);
  const int b = BorderRows(), minH = FItem->FMinHeightOnPage;
  // The space must hold both borders and the least number of rows. Floating pictures, vector
  // pictures and those without a minimum are refused.
  if (Y <= 0 || !FItem->GetBoolValueEx(rvbpPrintToBMP, st) || minH < 1 || FItem->GetBoolValue(rvbpFloating) ||
      Y < b + minH)
    return false;
  const int h = FItem->GetImageHeight(st);
  // Enough rows must remain for a second part: a height of 400, a space of 200 and a minimum of 50
  // leave 200, so the answer is yes.
  if (h - Y >= minH) return true;
  // Otherwise the answer is yes only when the whole picture with its borders is lower than the
  // space. A height of 400 in a space of 380 leaves 20 rows, too few for a minimum of 50, and does
  // not fit whole, so the answer is no.
  return h + b < Y;
}

bool TRVMultiImagePrintInfo::SplitAt(int Y, const TRVScreenAndDevice& sad, bool, TList*&, int&, bool, bool) {
  const int minH = FItem->FMinHeightOnPage;
  if (minH <= 0) return false;
  // InitSplit has to run first, as there must be a last part to cut.
  if (FParts.empty()) throw EViroZereError("Internal printing error");
  TRVImagePrintPart* last = FParts.back().get();
  if (minH >= last->ImgHeight) return false;
  const int b = BorderRows();
  // The borders are taken off the space to get the rows that fit. A last part of 400 rows, a space
  // of 206 and borders of 6 give y as 200 and leave 200.
  const int y = DeviceToScreenY(Y, sad) - b;
  const int rest = last->ImgHeight - y;
  // Both pieces must reach the minimum. The test stands before the first change, so a refused cut
  // leaves the parts as they were.
  if (rest < minH || y < minH) return false;
  last->ImgHeight = y;
  last->Height = ScreenToDeviceY(y + b, sad);
  auto part = std::make_unique<TRVImagePrintPart>(this);
  // The new part begins where the shortened one ends, so no row is lost or printed twice. It
  // becomes the last part, which the next call cuts in turn.
  part->ImgTop = last->ImgTop + y;
  part->ImgHeight = rest;
  part->Height = ScreenToDeviceY(rest + b, sad);
  FParts.push_back(std::move(part));
  return true;
}
