/*
 * Keeps an inline picture taken by index from an image list, and a link variant with a second
 * index for the hover state. Layout asks for the size, which is the list's image size plus a
 * border on both sides, and painting then picks the index through a virtual call and draws inside
 * that border. Saving writes a header with a line count, the name, an optional alignment line and
 * the extra properties; reading takes the header tail first, where the application supplies the
 * list for a stored tag. The list is referenced, not owned, and may be null throughout.
 */
#include "engine/document/RVBulletItem.h"

#include <atomic>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

namespace rvbulletitem_detail {
// Relaxed order is enough because the counter guards no other data; the atomic only keeps
// increments from different threads from being lost.
std::atomic<int> Alive{0};
}  // namespace rvbulletitem_detail

// The other constructors all end up here by delegation or as a base, so an object is counted once,
// which matches the single decrement in the destructor.
TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) {
  StyleNo = ItemKindBullet;
  rvbulletitem_detail::Alive.fetch_add(1, std::memory_order_relaxed);
}

TRVBulletItemInfo::~TRVBulletItemInfo() { rvbulletitem_detail::Alive.fetch_sub(1, std::memory_order_relaxed); }

int TRVBulletItemInfo::CountAlive() { return rvbulletitem_detail::Alive.load(std::memory_order_relaxed); }

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* ARVData, int AImageIndex, TCustomImageList* AImageList,
                                     TRVVAlign AVAlign)
    : TRVBulletItemInfo(ARVData) {
  ImageIndex = AImageIndex;
  ImageList = AImageList;
  VAlign = AVAlign;
}

// The base constructor has already stored ItemKindBullet, so the kind must be set again after it
// has run.
TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* ARVData) : TRVBulletItemInfo(ARVData) {
  StyleNo = ItemKindHotspot;
}

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* ARVData, int AImageIndex, int AHotImageIndex,
                                       TCustomImageList* AImageList, TRVVAlign AVAlign)
    : TRVBulletItemInfo(ARVData, AImageIndex, AImageList, AVAlign) {
  StyleNo = ItemKindHotspot;
  HotImageIndex = AHotImageIndex;
}

// The list pointer is copied, not the list: both items then draw from the same one. A hotspot is
// also accepted as source, through its base class.
void TRVBulletItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVBulletItemInfo*>(Source)) {
    ImageList = src->ImageList;
    ImageIndex = src->ImageIndex;
    NoHTMLImageSize = src->NoHTMLImageSize;
  }
  TRVRectItemInfo::Assign(Source);
}

// From a plain bullet there is no second index to take, so HotImageIndex keeps its value while the
// rest is still copied by the base.
void TRVHotspotItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVHotspotItemInfo*>(Source)) HotImageIndex = src->HotImageIndex;
  TRVBulletItemInfo::Assign(Source);
}

// ---- sizes and questions ------------------------------------------------------------------------------

int TRVBulletItemInfo::GetImageWidth(TRVStyle*) { return ImageList ? ImageList->GetWidth() : 0; }
int TRVBulletItemInfo::GetImageHeight(TRVStyle*) { return ImageList ? ImageList->GetHeight() : 0; }

// The border counts on both sides: a 16 pixel image with a border of 2 pixels gives 16 + 2 * 2 =
// 20. Without a style there is nothing to convert units with, and the border number is used as it
// is.
int TRVBulletItemInfo::GetWidth(TRVStyle* ARVStyle) {
  return GetImageWidth(ARVStyle) + 2 * (ARVStyle ? ARVStyle->GetAsPixels(GetBorderWidth()) : GetBorderWidth());
}
int TRVBulletItemInfo::GetHeight(TRVStyle* ARVStyle) {
  return GetImageHeight(ARVStyle) + 2 * (ARVStyle ? ARVStyle->GetAsPixels(GetBorderHeight()) : GetBorderHeight());
}
// The image size is in screen pixels and is scaled to the device, while the border goes straight
// from style units to device pixels. Scaling the result of GetWidth instead would round the border
// twice. A null sad leaves the image unscaled.
int TRVBulletItemInfo::GetWidthEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  const int w = sad ? ScreenToDeviceX(GetImageWidth(ARVStyle), *sad) : GetImageWidth(ARVStyle);
  return w + 2 * (ARVStyle ? ARVStyle->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth());
}
int TRVBulletItemInfo::GetHeightEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  const int h = sad ? ScreenToDeviceY(GetImageHeight(ARVStyle), *sad) : GetImageHeight(ARVStyle);
  return h + 2 * (ARVStyle ? ARVStyle->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight());
}
// The picture cannot be broken or narrowed, so its minimum is its full width with borders.
int TRVBulletItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* ARVData) {
  return GetWidthEx(ARVData ? ARVData->GetRVStyle() : nullptr, sad);
}

bool TRVBulletItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  // Only the list is asked for; an index outside it still counts as valid here and is caught when
  // painting.
  if (Prop == rvbpValid) return ImageList != nullptr;
  return TRVRectItemInfo::GetBoolValue(Prop);
}

bool TRVBulletItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  if (Prop == rvbpDisplayActiveState) return true;
  return TRVRectItemInfo::GetBoolValueEx(Prop, ARVStyle);
}

bool TRVHotspotItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  switch (Prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus: return true;
    // With indexes 3 and 3 both states show the same picture and the answer is false; with 3 and 4
    // it is true.
    case rvbpHotColdJump: return ImageIndex != HotImageIndex;
    default: return TRVBulletItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

// ---- properties ---------------------------------------------------------------------------------------

bool TRVBulletItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  if (Prop == rvepNoHTMLImageSize) {
    NoHTMLImageSize = Value != 0;
    return true;
  }
  return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) {
  if (Prop == rvepNoHTMLImageSize) {
    Value = NoHTMLImageSize;
    return true;
  }
  return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
}

// These numbers have a meaning only together with the item class: 200 is the image index here but
// the percent width in TRVControlItemInfo. A derived class must try its own numbers first and pass
// the others down, as the hotspot does with 201.
bool TRVBulletItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop == 200) {
    ImageIndex = Value;
    return true;
  }
  return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  if (Prop == 200) {
    Value = ImageIndex;
    return true;
  }
  return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

bool TRVHotspotItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop == 201) {
    HotImageIndex = Value;
    return true;
  }
  return TRVBulletItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVHotspotItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  if (Prop == 201) {
    Value = HotImageIndex;
    return true;
  }
  return TRVBulletItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

bool TRVBulletItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
  if (Prop == rvespAlt) {
    Alt = Value;
    return true;
  }
  return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
  if (Prop == rvespAlt) {
    Value = Alt;
    return true;
  }
  return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
}

// Must give exactly the number of lines SaveRVFExtraProperties writes, since SaveRVF puts it into
// the header beforehand. The flags add as 0 or 1: NoHTMLImageSize set and a non-empty Alt add 2 to
// the base count.
int TRVBulletItemInfo::GetRVFExtraPropertyCount() {
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + NoHTMLImageSize + !Alt.empty();
}

void TRVBulletItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TRVRectItemInfo::SaveRVFExtraProperties(Stream);
  if (NoHTMLImageSize) WriteRVFExtraIntProperty(Stream, rvepNoHTMLImageSize, 1);
  if (!Alt.empty()) WriteRVFExtraStrProperty(Stream, rvespAlt, Alt);
}

// ---- RVF record ---------------------------------------------------------------------------------------

TRVRawByteString TRVBulletItemInfo::GetRVFHeaderTailText(TCustomRVData*) {
  // A pointer would mean nothing in a file, so the list's Tag stands for it. Tag 5 and index 2
  // give "5 2"; with no list the first number is 0.
  return std::to_string(ImageList ? ImageList->Tag : 0) + " " + std::to_string(ImageIndex);
}

TRVRawByteString TRVHotspotItemInfo::GetRVFHeaderTailText(TCustomRVData* ARVData) {
  // The hover index goes last, as in "5 2 3", so the bullet's reader can take the first two
  // numbers unchanged.
  return TRVBulletItemInfo::GetRVFHeaderTailText(ARVData) + " " + std::to_string(HotImageIndex);
}

bool TRVBulletItemInfo::CheckImageIndex(int& Index, TCustomRVData* ARVData) {
  // With no list there is no range to check against, and the index is accepted as read.
  if (!ImageList || (Index >= 0 && Index < ImageList->Count())) return true;
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  // The warning is recorded whether or not the index can be replaced. For a list of 4 images,
  // index 7 becomes 0 with the option set and fails the read without it.
  if (rp) rp->RVFWarnings.Include(rvfwConvLargeImageIdx);
  if (rp && rp->RVFOptions.Contains(rvfoConvLargeImageIdxToZero)) {
    Index = 0;
    return true;
  }
  return false;
}

bool TRVBulletItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool, bool&) {
  int tag = 0, index = 0;
  while (*P == ' ') ++P;
  if (!ReadRVFInteger(P, tag)) return false;
  while (*P == ' ') ++P;
  if (!ReadRVFInteger(P, index)) return false;
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  // The list has to be in place before CheckImageIndex, which compares with its count. Without a
  // handler it becomes null and the index passes unchecked.
  ImageList = ev && ev->OnRVFImageListNeeded ? ev->OnRVFImageListNeeded(tag) : nullptr;
  if (!CheckImageIndex(index, ARVData)) return false;
  ImageIndex = index;
  return true;
}

bool TRVHotspotItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
                                           bool& AssStyleNameUsed) {
  if (!TRVBulletItemInfo::ReadRVFHeaderTail(P, ARVData, UTF8Strings, AssStyleNameUsed)) return false;
  while (*P == ' ') ++P;
  // A tail with only two numbers is valid: the hover picture is then the normal one, using
  // ImageIndex after any replacement by 0.
  if (*P == 0) {
    HotImageIndex = ImageIndex;
    return true;
  }
  int hot = 0;
  if (!ReadRVFInteger(P, hot)) return false;
  // Checked against the list that the bullet part has just obtained, as both indexes refer to the
  // same one.
  if (!CheckImageIndex(hot, ARVData)) return false;
  HotImageIndex = hot;
  return true;
}

void TRVBulletItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo,
                                const TRVUnicodeString& Name, TRVMultiDrawItemPart*, bool ForceSameAsPrev,
                                const TRVScreenAndDevice*) {
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  const bool valign = WritesVAlignLine();
  // The second field counts the lines that follow: 1 for the name, 1 if there is an alignment
  // line, plus the extra properties. A non-baseline item with an Alt text and no other extras
  // gives 1 + 1 + 1 = 3.
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string(1 + valign + GetRVFExtraPropertyCount()) + " " +
                           RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " 0 " +
                           EncodeRVFStringField(pchars, Tag) + " " + GetRVFHeaderTailText(ARVData));
  WriteRVFLine(Stream, EncodeRVFString(Name));
  if (valign) WriteRVFLine(Stream, "valign=" + std::to_string(static_cast<int>(VAlign)));
  SaveRVFExtraProperties(Stream);
}

bool TRVBulletItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                    int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                    TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  if (LineNo == 0) {
    TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
    Name = DecodeRVFString(s, UTF8Strings, st ? st->DefCodePage : 0);
    return true;
  }
  return TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                                      UTF8Strings, AssStyleNameUsed);
}

// ---- painting -----------------------------------------------------------------------------------------

void TRVBulletItemInfo::Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
                              TCustomRVData* ARVData, bool) {
  // Called before the picture is drawn, so the picture lies over whatever it paints, and also when
  // there is no list.
  PaintDef(X, Y, Canvas, State, dli, ARVData, true);
  if (!ImageList || !Canvas) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const int bx = st ? st->GetAsPixels(GetBorderWidth()) : GetBorderWidth();
  const int by = st ? st->GetAsPixels(GetBorderHeight()) : GetBorderHeight();
  const int index = GetImageIndexForState(State.Contains(rvidsHover));
  // The index may have been set through a property without a check, or the list may have shrunk
  // since.
  if (index < 0 || index >= ImageList->Count()) return;
  const TDrawingStyle style = State.Contains(rvidsSelected) ? dsSelected : dsNormal;
  // X and Y are the outer corner of the item; at X = 100 with a 2 pixel border the picture starts
  // at 102.
  ImageList->Draw(*Canvas, X + bx, Y + by, index, style, itImage);
}

bool TRVBulletItemInfo::PrintToBitmap(TObject* Bkgnd, bool, TCustomRVData*, int, TRVMultiDrawItemPart*, TRVColorMode) {
  auto* bmp = dynamic_cast<TBitmap*>(Bkgnd);
  if (!bmp) return false;
  // With clNone the bitmap is not filled, so what it already holds shows through as the
  // background.
  if (BackgroundColor != clNone) {
    bmp->GetCanvas()->Brush().SetColor(BackgroundColor);
    bmp->GetCanvas()->FillRect(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
  }
  // Drawn at 0, 0 without the border and always with the normal index, since there is no hover
  // state here. A missing picture still counts as done.
  if (ImageList && ImageIndex >= 0 && ImageIndex < ImageList->Count()) ImageList->Draw(*bmp->GetCanvas(), 0, 0, ImageIndex);
  return true;
}
