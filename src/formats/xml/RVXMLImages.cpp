// The image lists of bullets: their pictures gathered into single-picture lists of the save's own
// before the content is written, stored in the "bullets" element, read back before the content
// is read.
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/document/RVBulletItem.h"
#include "engine/document/RVItemWalk.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/tables/RVTable.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"

namespace rvxmlimages_detail {

// Guards the kept lists and the index by content together. Both accessors below return references
// without locking, so their callers take the lock first and hold it while they use the result.
std::mutex KeeperLock;
// Owns the kept lists. The vector is never deleted and no entry is removed, so the raw pointers
// given out stay valid to the end of the program and a list's position can serve as its identity.
std::vector<std::unique_ptr<TCustomImageList>>& Keeper() {
  static auto* lists = new std::vector<std::unique_ptr<TCustomImageList>>();
  return *lists;
}
// The kept lists by their content: a file read again finds the lists its first read kept.
std::unordered_map<std::string, TCustomImageList*>& KeptByContent() {
  static auto* lists = new std::unordered_map<std::string, TCustomImageList*>();
  return *lists;
}

// Everything that decides what a list draws: its size and each picture's pixels.
std::string ContentKey(const TCustomImageList& List) {
  // The key is raw bytes, zeros included. Counts and sizes go before the pixels, so two different
  // lists can't run together into the same bytes. With 4-byte integers, two 16 by 16 pictures give
  // 12 + 2 * (12 + 1024) = 2084 bytes.
  std::string key;
  auto put = [&key](const void* data, std::size_t size) { key.append(static_cast<const char*>(data), size); };
  const int head[3] = {List.GetWidth(), List.GetHeight(), List.Count()};
  put(head, sizeof head);
  for (int i = 0; i < List.Count(); ++i) {
    const TPixelImage img = List.GetImage(i);
    const int size[3] = {img.Width, img.Height, img.HasAlpha ? 1 : 0};
    put(size, sizeof size);
    put(img.Pixels.data(), img.Pixels.size() * sizeof(std::uint32_t));
  }
  return key;
}

// Remembers that picture OldImgIndex of ImgList was saved at position ImgIndex, so that the next
// bullet showing it gets the same position.
struct TBullet {
  int OldImgIndex;
  int ImgIndex;
  TCustomImageList* ImgList;
};

// Bullets of one walk that show the same picture of the same list share a saved list.
void Collect(TCustomRVData* Doc, TImgListList& Lists, std::vector<TBullet>& Bullets) {
  // Tables and notes hold documents of their own, so the walk calls itself for each cell and each
  // note with the same Lists and Bullets. Bullets inside a table therefore share pictures with
  // those outside it.
  ForEachItemReadingAhead(*Doc, [&](TCustomRVItemInfo* item) {
    if (item->StyleNo >= 0) return;  // text: most items, and never a bullet or a note
    if (item->StyleNo == ItemKindBullet) {
      auto* b = static_cast<TRVBulletItemInfo*>(item);
      // A bullet without a drawable picture gets no position, and PositionOf returns -1 for it.
      if (!b->ImageList || b->ImageIndex < 0 || b->ImageIndex >= b->ImageList->Count()) return;
      if (Lists.PositionOf(b) >= 0) return;
      int pos = -1;
      for (const TBullet& r : Bullets)
        if (r.OldImgIndex == b->ImageIndex && r.ImgList == b->ImageList) pos = r.ImgIndex;
      if (pos < 0) {
        TBitmap bmp;
        b->ImageList->GetBitmap(b->ImageIndex, &bmp);
        TCustomImageList* list = Lists.AddOwn(bmp.GetWidth(), bmp.GetHeight());
        // The top left pixel gives the transparent colour. LoadFromXML masks by the same pixel, so
        // a picture is treated alike when saved and when read.
        list->AddMasked(&bmp, bmp.GetPixel(0, 0));
        // AddOwn has just appended the list, so its position is the last one.
        pos = Lists.Count() - 1;
        Bullets.push_back({b->ImageIndex, pos, b->ImageList});
      }
      Lists.SetPosition(b, pos);
    } else if (item->StyleNo == ItemKindTable) {
      auto* t = static_cast<TRVTableItemInfo*>(item);
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (TRVTableCellData* cell = t->GetCells(r, c)) Collect(cell, Lists, Bullets);
    } else if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
      Collect(note->GetDocument(), Lists, Bullets);
    }
  });
}

}  // namespace rvxmlimages_detail

// Takes ownership and returns the list to use, which may be an older one with equal content. In
// that case the list passed in is destroyed on return, so callers must go on with the result and
// not with their own pointer. List must not be null.
TCustomImageList* RVXMLKeepImageList(std::unique_ptr<TCustomImageList> List) {
  // The key is built before the lock is taken, so copying the pixels doesn't hold up other
  // threads.
  std::string key = rvxmlimages_detail::ContentKey(*List);
  std::lock_guard<std::mutex> lock(rvxmlimages_detail::KeeperLock);
  auto& byContent = rvxmlimages_detail::KeptByContent();
  if (auto it = byContent.find(key); it != byContent.end()) return it->second;
  TCustomImageList* raw = List.get();
  auto& kept = rvxmlimages_detail::Keeper();
  // The tag encodes the position the list is about to take: the first list gets the base itself,
  // the third the base plus 2. It must be set before push_back changes the size.
  raw->Tag = RVXMLImageListTagBase + static_cast<int>(kept.size());
  kept.push_back(std::move(List));
  byContent.emplace(std::move(key), raw);
  return raw;
}

TCustomImageList* RVXMLFindImageList(int Tag) {
  std::lock_guard<std::mutex> lock(rvxmlimages_detail::KeeperLock);
  auto& kept = rvxmlimages_detail::Keeper();
  // Reverses the tag arithmetic. The subtraction is done in 64 bits, so a tag far below the base
  // gives a negative index instead of overflowing, and it is then answered with null.
  const std::int64_t i = static_cast<std::int64_t>(Tag) - RVXMLImageListTagBase;
  return i >= 0 && i < static_cast<std::int64_t>(kept.size()) ? kept[static_cast<std::size_t>(i)].get() : nullptr;
}

int RVXMLKeptImageListCount() {
  std::lock_guard<std::mutex> lock(rvxmlimages_detail::KeeperLock);
  return static_cast<int>(rvxmlimages_detail::Keeper().size());
}

TImgListList::TImgListList() = default;
TImgListList::~TImgListList() = default;

// Creates a list that lives only as long as this object, for saving. FItems holds plain pointers
// in position order, whether the owner is FOwn or the keeper.
TCustomImageList* TImgListList::AddOwn(int Width, int Height) {
  FOwn.push_back(std::make_unique<TCustomImageList>(Width, Height));
  FItems.push_back(FOwn.back().get());
  return FItems.back();
}

int TImgListList::PositionOf(const TCustomRVItemInfo* Bullet) const {
  const auto it = FPositions.find(Bullet);
  return it == FPositions.end() ? -1 : it->second;
}

// For reading: the list goes to the keeper, so it outlives this object. Equal pictures may give
// the same pointer twice, but each call still takes a position.
TCustomImageList* TImgListList::Add(std::unique_ptr<TCustomImageList> List) {
  TCustomImageList* list = RVXMLKeepImageList(std::move(List));
  FItems.push_back(list);
  return list;
}

// The order of the elements is the numbering that bullets refer to, so each list writes one
// element. An empty list writes an empty bitmap and keeps its place.
void TImgListList::SaveToXML(TXMLTag* Node, bool SaveToFiles) {
  for (TCustomImageList* list : FItems) {
    TBitmap bmp;
    if (list->Count() > 0) list->GetBitmap(0, &bmp);
    if (SaveToFiles) {
      TXMLTag* n = RVXMLAddChild(Node, "imgsource");
      n->Value = RVXMLSaveGraphicToNewFile(&bmp, Node->Root->BaseFilePath, u"bullet", u"bmp");
    } else {
      TXMLTag* n = RVXMLAddChild(Node, "img");
      n->Value = RVXMLGraphicToHex(&bmp);
    }
  }
}

void TImgListList::LoadFromXML(TXMLTag* Node, bool AllowAnyFile) {
  for (int i = 0; i < Node->Items.Count(); ++i) {
    TXMLTag* child = Node->Items.Get(i);
    const TRVAnsiString name = RVXMLLowerName(child->Name);
    std::unique_ptr<TGraphic> g;
    if (name == "img")
      g = RVXMLGraphicFromHexOrNone(u"TBitmap", child->Value);
    else if (name == "imgsource")
      g = RVXMLLoadPictureFileOrNone(Node->Root->BaseFilePath, child->Value, AllowAnyFile);
    else
      continue;
    std::unique_ptr<TBitmap> bmp = g ? GraphicHandler->ToBitmap(g.get()) : nullptr;
    const int w = bmp ? bmp->GetWidth() : 0, h = bmp ? bmp->GetHeight() : 0;
    // A picture that can't be read still adds an empty 16 by 16 list. Without it the later lists
    // would move down by one and bullets would show the wrong pictures.
    auto list = std::make_unique<TCustomImageList>(w > 0 ? w : 16, h > 0 ? h : 16);
    if (w > 0 && h > 0) list->AddMasked(bmp.get(), bmp->GetPixel(0, 0));
    Add(std::move(list));
  }
}

void CollectBulletImages(TCustomRVData* Document, TImgListList& ImageLists) {
  // Without a bullet anywhere the walk would find none: most saves skip it.
  if (TRVBulletItemInfo::CountAlive() == 0) return;
  std::vector<rvxmlimages_detail::TBullet> bullets;
  if (TRVDataRootProperties* rp = Document->GetRootProperties())
    for (const TRVExtraDocument& e : rp->ExtraDocumentEntries())
      if (e.Document) {
        // Each extra document starts with a fresh record, so a picture used both there and in the
        // main text is saved twice, at two positions.
        std::vector<rvxmlimages_detail::TBullet> own;
        rvxmlimages_detail::Collect(e.Document, ImageLists, own);
      }
  rvxmlimages_detail::Collect(Document, ImageLists, bullets);
}
