/*
 * Collects what a DOCX package needs besides its text while the document is written: relation
 * lists per part and pictures under word/media. AddImageListImage turns an image of an image list
 * into a picture, stores it once through AddGraphic and hands back the file name and relation id;
 * it also notes the current part, and HasImageListImagesFor later answers from those notes whether
 * a part refers to such pictures.
 */
#include <string>

#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVZipPacker.h"
#include "platform/base/Classes.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Png.h"

TRVStringList* TRVDocXRelationCatalog::Hyperlinks() {
  // Created at the first request, so the result is not null; the catalogue keeps ownership.
  if (!FHyperlinks) FHyperlinks = std::make_unique<TRVStringList>();
  return FHyperlinks.get();
}

TRVStringList* TRVDocXRelationCatalog::Images() {
  if (!FImages) FImages = std::make_unique<TRVStringList>();
  return FImages.get();
}

const char* TRVDocXImageListItem::Extension() const {
  switch (PicsType) {
    case rvdxilptIcon: return "ico";
    case rvdxilptPng: return "png";
    default: return "bmp";
  }
}

TRVDocXSavingData::TRVDocXSavingData(TRVZipPacker* Zip)
    : ListOverrideOffsetsList1(std::make_unique<TRVIntegerList>()),
      ListOverrideOffsetsList2(std::make_unique<TRVIntegerList>()),
      FZip(Zip) {}

TRVDocXSavingData::~TRVDocXSavingData() = default;

TRVDocXRelationCatalog* TRVDocXSavingData::Catalogs(TRVDocXPart Part) {
  auto& c = FCatalogs[Part];
  if (!c) c = std::make_unique<TRVDocXRelationCatalog>();
  return c.get();
}

void TRVDocXSavingData::AddGraphic(TGraphic* Graphic, const TRVAnsiString& FileName) {
  TMemoryStream ms;
  Graphic->SaveToStream(ms);
  const std::string name = "word/media/" + FileName;
  // A missing packer is reported like a failed store, so a picture cannot get lost without an
  // exception.
  if (!FZip || !FZip->Add(name, ms.Memory(), static_cast<std::size_t>(ms.GetSize())))
    throw EViroZereError("Error while saving image to DocX");
}

std::unique_ptr<TGraphic> TRVDocXSavingData::PackagePicture(TGraphic* G) {
  // Null tells the caller that there is no converted picture: nothing given, no PNG class, a PNG
  // already, or a kind not handled below.
  if (!G || !GraphicHandler->IsPngClassAssigned() || dynamic_cast<TPngImage*>(G)) return nullptr;
  if (const auto* b = dynamic_cast<const TBitmap*>(G)) return GraphicHandler->BitmapToPng(b);
  if (dynamic_cast<TIcon*>(G)) return GraphicHandler->IconToPng(G);
  return nullptr;
}

void TRVDocXSavingData::AddImageListImage(TCustomImageList* ImageList, int AImageIndex, TRVAnsiString& RelId,
                                          TRVAnsiString& FileName) {
  RelId.clear();
  FileName.clear();
  if (!ImageList || AImageIndex < 0 || AImageIndex >= ImageList->Count()) return;
  // The image lists of this platform hold bitmaps only: a list image becomes a PNG picture when a
  // PNG class is registered, else it stays a bitmap.
  auto bmp = std::make_unique<TBitmap>();
  ImageList->GetBitmap(AImageIndex, bmp.get());
  std::unique_ptr<TGraphic> picture;
  TRVDocXImageListPicType type = rvdxilptBitmap;
  if (GraphicHandler->IsPngClassAssigned()) picture = GraphicHandler->BitmapToPng(bmp.get());
  if (picture) {
    type = rvdxilptPng;
  } else {
    picture = std::move(bmp);
  }
  int l = 0;
  // An entry is one image list in one format. Its position goes into file names and ids, so
  // entries must keep their places.
  for (; l < static_cast<int>(FImageLists.size()); ++l)
    if (FImageLists[l]->ImageList == ImageList && FImageLists[l]->PicsType == type) break;
  if (l == static_cast<int>(FImageLists.size()))
    FImageLists.push_back(std::make_unique<TRVDocXImageListItem>(ImageList, type, ImageList->Count()));
  TRVDocXImageListItem& entry = *FImageLists[l];
  if (AImageIndex >= static_cast<int>(entry.SavedIndices.size())) entry.SavedIndices.resize(AImageIndex + 1);
  // Asked before IncludePart, which adds the current part; afterwards the set would no longer be
  // empty and the picture would not be stored.
  const bool mustStore = entry.SavedIndices[AImageIndex].Empty();
  entry.IncludePart(AImageIndex, CurPart);
  // List 0 and image 3 give bullet0_3.png and prId0_3.
  const std::string key = std::to_string(l) + "_" + std::to_string(AImageIndex);
  const std::string fileName = "bullet" + key + "." + entry.Extension();
  if (mustStore) {
    AddGraphic(picture.get(), fileName);
    (type == rvdxilptPng ? HasPng : HasBitmaps) = true;
  }
  FileName = fileName;
  RelId = "prId" + key;
}

bool TRVDocXSavingData::HasImageListImagesFor(TRVDocXPart Part) const {
  for (const auto& item : FImageLists)
    for (const TRVDocXParts& parts : item->SavedIndices)
      if (parts.Contains(Part)) return true;
  return false;
}
