/*
 * Keeps a picture either decoded or as its saved bytes, and limits how many stay decoded at once.
 * A holder decodes on demand and then lists itself in its graphic cache; when that list is full,
 * the cache takes holders from the front and has them turn back into bytes. Size, class and
 * transparency are recorded on the way back, so they can be asked for without decoding. A shared
 * holder only borrows its graphic: it neither frees it, lists itself nor gives up the decoded
 * form. The thumbnail cache applies the same list order to thumbnail owners.
 */
#include "engine/foundation/RVGraphicHolder.h"

#include <cstring>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVThumbnailMaker.h"
#include "platform/base/SysUtils.h"

// Read when a TRVGraphicCache is constructed and raised to at least 3, so 0 here still gives a
// cache of three. Later changes do not reach existing caches.
int GraphicCacheMaxCount = 100;
// Taken as it is by each new thumbnail cache; zero or less means that nothing gets listed.
int ThumbnailCacheMaxCount = 50;

// ---- holder ---------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVGraphicHolder, TPersistent)

TRVGraphicHolder::TRVGraphicHolder(TRVGraphicCache* Cache) : FCache(Cache) {}

TRVGraphicHolder::~TRVGraphicHolder() {
  // The cache keeps plain pointers to holders, so a listed one must be taken out before it dies.
  if (!GetShared() && IsActive()) LeaveCache();
  FreeGraphic();
}

// Whether the graphic is deleted depends on the shared flag at this moment, so callers that change
// the flag must free the old graphic first.
void TRVGraphicHolder::FreeGraphic() {
  if (!GetShared()) delete FGraphic;
  FGraphic = nullptr;
}

void TRVGraphicHolder::EnterCache(bool UpdatePosition) {
  if (FCache && FGraphic && !GetShared()) FCache->AddImage(this, UpdatePosition);
}

void TRVGraphicHolder::LeaveCache() {
  if (FCache) FCache->RemoveImage(this);
}

void TRVGraphicHolder::Activate(bool AddToCache, bool UpdatePosition) {
  if (FGraphic || !FStream) return;
  std::unique_ptr<TGraphic> graphic = GraphicHandler->CreateGraphic(FGraphicClass);
  if (!graphic) return;
  try {
    // Writing or an earlier failed load leaves the position somewhere else, so decoding has to
    // rewind first.
    FStream->SetPosition(0);
    graphic->LoadFromStream(*FStream);
  } catch (const std::exception&) {
    // Saved bytes that no longer decode: stay inactive rather than lose them.
    RVRethrowUnlessDataError();
    return;
  }
  // Transparency set while the holder was inactive exists only in its own fields; this puts it on
  // the new graphic.
  graphic->SetTransparent(FOptions.Contains(rvghoTransparent));
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get())) {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
      bitmap->SetTransparentColor(FTransparentColor);
    else
      bitmap->SetTransparentMode(FTransparentMode);
  }
  // The bytes are dropped only once decoding has succeeded, so each failure above leaves the
  // holder as it was.
  FGraphic = graphic.release();
  FStream.reset();
  if (AddToCache) EnterCache(UpdatePosition);
}

void TRVGraphicHolder::Deactivate(bool RemoveFromCache) {
  if (!FGraphic || GetShared()) return;
  // Saving goes to a local stream, so a failure changes nothing and the decoded graphic is kept.
  auto stream = std::make_unique<TRVMemoryStream>();
  try {
    FGraphic->SaveToStream(*stream);
  } catch (const std::exception&) {
    RVRethrowUnlessDataError();
    return;  // the graphic cannot be saved: keep it decoded
  }
  // Everything the getters answer for an inactive holder must be recorded before FreeGraphic
  // below.
  FGraphicClass = FGraphic->ClassType();
  GraphicHandler->PrepareGraphic(FGraphic);
  FWidth = FGraphic->GetWidth();
  FHeight = FGraphic->GetHeight();
  if (FGraphic->GetTransparent()) FOptions.Include(rvghoTransparent);
  else FOptions.Exclude(rvghoTransparent);
  if (ThumbnailMaker->IsAllowedFor(FGraphic)) FOptions.Include(rvghoSupportsThumbnails);
  else FOptions.Exclude(rvghoSupportsThumbnails);
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic)) {
    FTransparentMode = bitmap->GetTransparentMode();
    // clDefault marks that there is no fixed colour; Activate then restores the mode alone.
    FTransparentColor = FTransparentMode == tmFixed ? bitmap->GetTransparentColor() : clDefault;
  }
  FreeGraphic();
  FStream = std::move(stream);
  if (RemoveFromCache) LeaveCache();
}

// Lists the holder even if it was already decoded, which also renews its place when asked. The
// holder keeps ownership, and the pointer dies once enough other holders push this one out of the
// cache, so do not store it. It is null when there is no picture or decoding fails.
TGraphic* TRVGraphicHolder::GetGraphicEx(bool UpdatePositionInCache) {
  Activate(false, false);
  EnterCache(UpdatePositionInCache);
  return FGraphic;
}

// Decodes without listing, so a pass over many pictures does not push others out of the cache.
// Pair it with FinalizeGetGraphicTemporary and hand back the same WasActive; Graphic may be gone
// after that.
void TRVGraphicHolder::GetGraphicTemporary(TGraphic*& Graphic, bool& WasActive) {
  WasActive = IsActive();
  Activate(false, false);
  Graphic = FGraphic;
}

void TRVGraphicHolder::FinalizeGetGraphicTemporary(bool WasActive) {
  if (!WasActive) Deactivate(false);
}

void TRVGraphicHolder::SetGraphic(TGraphic* Value) {
  // Comes before the equality test so that setting null on an inactive holder, where FGraphic is
  // null already, still empties it.
  FStream.reset();
  if (Value == FGraphic) return;
  const bool wasActive = IsActive();
  FreeGraphic();
  FGraphic = Value;
  if (GetShared()) return;
  // The cache lists the holder, not the graphic, so swapping one graphic for another needs no
  // change there.
  if (wasActive && !Value) LeaveCache();
  else if (!wasActive && Value) EnterCache(true);
}

void TRVGraphicHolder::ReplaceGraphic(TGraphic* Value) {
  // The caller keeps the current graphic. A graphic only decoded for this call would have no
  // owner at all, so an inactive holder just drops its saved bytes instead of decoding them.
  if (!IsActive()) FStream.reset();
  if (Value == FGraphic) return;
  FGraphic = Value;
  if (GetShared()) return;
  if (Value) EnterCache(true);
  else LeaveCache();
}

void TRVGraphicHolder::SetShared(bool Value) {
  if (Value == GetShared()) return;
  if (Value) {
    // A shared holder is never deactivated, so it is decoded up front. From here on it no longer
    // deletes the graphic, and someone else has to own it.
    Activate(false, false);
    LeaveCache();
    FOptions.Include(rvghoShared);
  } else {
    // The flag goes first because EnterCache ignores shared holders. The holder now owns the
    // graphic and will delete it.
    FOptions.Exclude(rvghoShared);
    EnterCache(false);
  }
}

int TRVGraphicHolder::GetWidth() {
  // Answers from the recorded size without decoding. FWidth can be left over from an earlier
  // picture, so it counts only while there are saved bytes.
  if (!FGraphic) return FStream ? FWidth : 0;
  GraphicHandler->PrepareGraphic(FGraphic);
  return FGraphic->GetWidth();
}

int TRVGraphicHolder::GetHeight() {
  if (!FGraphic) return FStream ? FHeight : 0;
  GraphicHandler->PrepareGraphic(FGraphic);
  return FGraphic->GetHeight();
}

bool TRVGraphicHolder::GetTransparent() const {
  return FGraphic ? FGraphic->GetTransparent() : FOptions.Contains(rvghoTransparent);
}

void TRVGraphicHolder::SetTransparent(bool Value) {
  if (FGraphic) FGraphic->SetTransparent(Value);
  else if (Value) FOptions.Include(rvghoTransparent);
  else FOptions.Exclude(rvghoTransparent);
}

TTransparentMode TRVGraphicHolder::GetTransparentMode() const {
  // The cast of a null FGraphic yields null, so the field serves both inactive holders and decoded
  // graphics that are not bitmaps.
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic)) return bitmap->GetTransparentMode();
  return FTransparentMode;
}

void TRVGraphicHolder::SetTransparentMode(TTransparentMode Value) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic)) bitmap->SetTransparentMode(Value);
  else FTransparentMode = Value;
}

TColor TRVGraphicHolder::GetTransparentColor() const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic)) return bitmap->GetTransparentColor();
  return FTransparentColor;
}

void TRVGraphicHolder::SetTransparentColor(TColor Value) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic)) bitmap->SetTransparentColor(Value);
  else FTransparentColor = Value;
}

TGraphicClass TRVGraphicHolder::GetGraphicClass() const {
  if (FGraphic) return FGraphic->ClassType();
  return FStream ? FGraphicClass : nullptr;
}

bool TRVGraphicHolder::IsImageOfClass(TGraphicClass Cls) const {
  const TGraphicClass cls = GetGraphicClass();
  return cls && Cls && cls->InheritsFrom(Cls);
}

bool TRVGraphicHolder::IsEmpty() {
  if (!FGraphic && !FStream) return true;
  // Both sizes must be zero: a picture of 0 by 20 does not count as empty.
  return GetWidth() == 0 && GetHeight() == 0;
}

bool TRVGraphicHolder::SupportsThumbnails() const {
  if (FGraphic) return ThumbnailMaker->IsAllowedFor(FGraphic);
  return FOptions.Contains(rvghoSupportsThumbnails);
}

void TRVGraphicHolder::ChangeCache(TRVGraphicCache* NewCache) {
  if (NewCache == FCache) return;
  const bool listed = IsActive() && !GetShared();
  // LeaveCache and EnterCache both work on FCache, so one has to run before the switch and the
  // other after it.
  if (listed) LeaveCache();
  FCache = NewCache;
  if (listed) EnterCache(false);
}

void TRVGraphicHolder::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TRVGraphicHolder*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;  // would free what it is about to copy
  // The old graphic is released under the old shared flag. Taking over the source's flag first
  // could leak an owned graphic or delete a borrowed one.
  if (!GetShared() && IsActive()) LeaveCache();
  FreeGraphic();
  FStream.reset();
  if (source->GetShared()) FOptions.Include(rvghoShared);
  else FOptions.Exclude(rvghoShared);
  // An inactive source is copied as bytes, so the copy is inactive too and takes no place in the
  // cache.
  if (source->FStream) {
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    FTransparentMode = source->FTransparentMode;
    FTransparentColor = source->FTransparentColor;
    FGraphicClass = source->FGraphicClass;
    // The thumbnail answer is kept with the saved form as well; without it an inactive copy
    // would report whatever this holder held before.
    for (TRVGraphicHolderOption o : {rvghoTransparent, rvghoSupportsThumbnails}) {
      if (source->FOptions.Contains(o)) FOptions.Include(o);
      else FOptions.Exclude(o);
    }
    FStream = std::make_unique<TRVMemoryStream>();
    FStream->CopyFrom(*source->FStream, 0);
  } else if (source->FGraphic) {
    if (GetShared()) {
      // Both holders now point at one graphic that neither will delete.
      FGraphic = source->FGraphic;
    } else {
      std::unique_ptr<TGraphic> graphic = GraphicHandler->CreateGraphic(source->FGraphic->ClassType());
      if (!graphic) return;
      // A real copy is needed here, since each unshared holder deletes its own graphic.
      graphic->Assign(source->FGraphic);
      FGraphic = graphic.release();
      EnterCache(false);
    }
  }
}

void TRVGraphicHolder::SaveToStream(TStream& Stream, bool IncludeSize) {
  if (FGraphic) {
    if (IncludeSize) WriteGraphicWithSize(&Stream, FGraphic);
    else FGraphic->SaveToStream(Stream);
    return;
  }
  // Saved bytes are written as they are, without decoding. An empty holder writes a zero size when
  // IncludeSize is set, and otherwise nothing.
  const std::int32_t size = FStream ? static_cast<std::int32_t>(FStream->GetSize()) : 0;
  if (IncludeSize) Stream.WriteValue<std::int32_t>(size);
  if (size > 0) Stream.WriteBuffer(FStream->Memory(), size);
}

void TRVGraphicHolder::SaveToFile(const UnicodeString& FileName) {
  // Written beside a document (a cell's background in HTML): as the document is saved.
  if (!RVSaveFileSafely(FileName, [this](TStream* s) {
        SaveToStream(*s, false);
        return true;
      }))
    throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + Utf8ToUnicode(std::strerror(LastSaveError())));
}

TRVAnsiString TRVGraphicHolder::SaveToString() {
  TRVMemoryStream stream;
  SaveToStream(stream, false);
  return AnsiToHex(TRVRawByteString(static_cast<const char*>(stream.Memory()),
                                    static_cast<std::size_t>(stream.GetSize())));
}

// ---- graphic cache --------------------------------------------------------------------------

TRVGraphicCache::TRVGraphicCache() : MaxCount(GraphicCacheMaxCount > 3 ? GraphicCacheMaxCount : 3) {}

void TRVGraphicCache::AddImage(TRVGraphicHolder* Item, bool UpdatePosition) {
  if (MaxCount < 0) return;
  const int index = IndexOf(Item);
  if (index >= 0) {
    // The front of the list is the next to go and the end the newest. Without UpdatePosition a
    // listed holder keeps its age.
    if (UpdatePosition) Move(index, Count() - 1);
    return;
  }
  if (MaxCount > 0 && Count() >= MaxCount) {
    // More than MaxCount listed only when MaxCount was lowered meanwhile: drop the excess too.
    while (Count() >= MaxCount) {
      TRVGraphicHolder* oldest = GetItem(0);
      // Taken off the list here, so Deactivate is told not to do it again. With MaxCount 3 and A,
      // B, C listed, adding D deactivates A and leaves B, C, D. A holder that cannot be saved
      // stays decoded but unlisted until it is next entered.
      Delete(0);
      oldest->Deactivate(false);
    }
  }
  if (MaxCount > 0) Add(Item);
}

// Returns false if the holder was not listed, so leaving the cache twice does no harm.
bool TRVGraphicCache::RemoveImage(TRVGraphicHolder* Item) { return Remove(Item) >= 0; }

// ---- thumbnail cache ------------------------------------------------------------------------

TRVThumbnailCache::TRVThumbnailCache() : MaxCount(ThumbnailCacheMaxCount) {}

void TRVThumbnailCache::AddThumbnail(IRVThumbnailOwner* Item) {
  if (MaxCount < 0) return;
  const int index = IndexOf(Item);
  if (index >= 0) {
    // Unlike in AddImage, each repeated add counts as use and renews the place.
    Move(index, Count() - 1);
    return;
  }
  while (MaxCount > 0 && Count() >= MaxCount) {
    IRVThumbnailOwner* oldest = GetItem(0);
    // The entry goes before the owner is called, so a RemoveThumbnail made from inside that call
    // would find nothing left to remove.
    Delete(0);
    oldest->FreeCachedThumbnail();
  }
  if (MaxCount > 0) Add(Item);
}

// The list holds plain pointers, so an owner has to be removed before it is destroyed.
void TRVThumbnailCache::RemoveThumbnail(IRVThumbnailOwner* ImageOwner) { Remove(ImageOwner); }
