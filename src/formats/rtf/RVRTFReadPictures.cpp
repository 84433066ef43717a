// Pictures of the RTF builder: each picture the parser decodes becomes a picture item (a hot
// picture inside a hyperlink) sized as the RTF asks. Pictures that a field links to by name are
// loaded only for a document read from a file, only from below that file's folder, only from
// regular files and only up to MaxLinkedPictureSize: RTF that is pasted or dropped never pulls a
// local file in.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFPictures.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"

namespace rvrtfreadpictures_detail {

int RoundEven(double Value) {
  const double r = std::nearbyint(Value);
  if (!(r < 2147483647.0)) return 2147483647;
  if (!(r > -2147483647.0)) return -2147483647;
  return static_cast<int>(r);
}

// The path with "/" separators, "." steps dropped and ".." steps applied; false when a ".." step
// would climb above the start of the path.
bool NormalizePath(const TRVUnicodeString& Path, TRVUnicodeString& Result) {
  TRVUnicodeString p = Path;
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  std::vector<TRVUnicodeString> parts;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(u'/', start);
    if (end == TRVUnicodeString::npos) end = p.size();
    TRVUnicodeString part = p.substr(start, end - start);
    if (part == u"..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  Result = p.size() > 0 && p[0] == u'/' ? u"/" : u"";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) Result += u'/';
    Result += parts[i];
  }
  return true;
}

}  // namespace rvrtfreadpictures_detail

bool TRVRTFReaderProperties::IsLinkedFileAllowed(const TRVUnicodeString& Location, TRVUnicodeString& FileName) const {
  FileName.clear();
  if (EditFlag || BasePath.empty() || Location.empty()) return false;
  TRVUnicodeString folder, path;
  if (!rvrtfreadpictures_detail::NormalizePath(BasePath, folder) ||
      !rvrtfreadpictures_detail::NormalizePath(Location, path))
    return false;
  auto below = [](TRVUnicodeString Folder, const TRVUnicodeString& Path) {
    if (Folder.empty() || Folder == u"/") return false;
    if (Folder.back() != u'/') Folder += u'/';
    return Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0;
  };
  if (!below(folder, path)) return false;
  // Symbolic links are followed before the check, so that none leads out of the folder.
  TRVUnicodeString realFolder, realPath;
  if (!ResolveFileName(folder, realFolder) || !ResolveFileName(path, realPath) || !below(realFolder, realPath))
    return false;
  FileName = realPath;
  return true;
}

void TRVRTFReaderProperties::DoImportPicture(TObject* /*Sender*/, const TRVUnicodeString& Location, TGraphic*& Graphic,
                                             bool& Invalid) {
  Graphic = nullptr;
  Invalid = false;
  // The viewer's handler, when it has one, decides for itself.
  std::unique_ptr<TGraphic> g = RootEvents()->ImportPicture(Location, 0, 0, Invalid);
  if (!g) {
    TRVUnicodeString fileName;
    if (!IsLinkedFileAllowed(Location, fileName)) return;
    TMemoryStream data;
    if (!ReadRegularFile(fileName, MaxLinkedPictureSize, data)) return;
    data.SetPosition(0);
    g = GraphicHandler->LoadFromStream(data);
  }
  Graphic = g.release();
}

void TRVRTFReaderProperties::DoNewPicture(TObject* /*Sender*/, TRVRTFPicture* RTFPicture, TGraphic* Graphic,
                                          TRVRTFPosition Position, const TRVUnicodeString& FileName, bool& Inserted) {
  std::unique_ptr<TGraphic> graphic(Graphic);
  Inserted = false;
  const TRVRTFCharProperties& cp = *RTFReader->RTFState()->CharProps();
  if (FSkipHiddenText && cp.FHidden) return;
  if (FLineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  TRVUnicodeString target, hint, extras, name;
  const bool hypertext = GetHyperlinkTarget(target, hint, extras);
  std::unique_ptr<TCustomRVItemInfo> item;
  if (OnCustomImageItem) {
    TCustomRVItemInfo* made = nullptr;
    bool freeGraphic = false;
    OnCustomImageItem(CurrentRVData, graphic.get(), hypertext, made, freeGraphic, RTFPicture, FileName, name);
    item.reset(made);
    if (freeGraphic)
      graphic.reset();
    else
      (void)graphic.release();  // the event's item owns it now
    if (item && hypertext) {
      int styleNo = item->StyleNo;
      TRVUnicodeString tag = item->Tag;
      RootEvents()->ReadHyperlink(CurrentRVData, target, extras, rvlfRTF, name, styleNo, tag);
      item->Tag = tag;
    }
  } else {
    if (!graphic) {
      // A shape's picture without a graphic has its alternative; anything else shows as invalid.
      if (RTFPicture && RTFPicture->FShpPict) return;
      TGraphic* inv = RVStyle->GetInvalidPicture() ? RVStyle->GetInvalidPicture()->GetGraphic() : nullptr;
      if (!inv) return;
      graphic = GraphicHandler->CreateGraphic(inv->ClassType());
      if (!graphic) return;
      graphic->Assign(inv);
    }
    int styleNo = ItemKindPicture;
    TRVUnicodeString tag;
    if (hypertext) RootEvents()->ReadHyperlink(CurrentRVData, target, extras, rvlfRTF, name, styleNo, tag);
    TRVUnicodeString fieldName;
    if (GetMergeFieldName(fieldName))
      RootEvents()->ReadMergeField(CurrentRVData, fieldName, extras, rvlfRTF, styleNo, tag, name);
    item = CreateItemByStyleNo(styleNo, CurrentRVData);
    if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get())) {
      pic->GraphicHolder->SetGraphic(graphic.release());
      pic->Tag = tag;
    }
  }
  if (!item) return;
  // Sizes: the goal sizes, else the pixel size, scaled.
  if (RVStyle->Units == rvstuTwips) item->ConvertToDifferentUnits(rvstuTwips, RVStyle, false);
  if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get())) {
    TGraphic* g = pic->GetImage();
    const int scaleX = RTFPicture ? RTFPicture->FPicScaleX : 100;
    const int scaleY = RTFPicture ? RTFPicture->FPicScaleY : 100;
    const int goalW = RTFPicture ? RTFPicture->SuggestedWidthTw : 0;
    const int goalH = RTFPicture ? RTFPicture->SuggestedHeightTw : 0;
    const bool metafile = g && GraphicHandler->GetGraphicType(g) == rvgtMetafile;
    const bool scaling = metafile || scaleX != 100 || scaleY != 100;
    if (g && (scaling || goalW > 0 || goalH > 0)) {
      const int ownW = RVStyle->PixelsToUnits(g->GetWidth());
      const int ownH = RVStyle->PixelsToUnits(g->GetHeight());
      const int w = goalW > 0 ? RVStyle->TwipsToUnits(goalW) : ownW;
      const int h = goalH > 0 ? RVStyle->TwipsToUnits(goalH) : ownH;
      // A size as a document holds it, whatever the goals and scales said (layout adds borders
      // and scales it up for its reference canvas).
      const auto bounded = [this](double Size) {
        const double max = TRVStyle::BoundedLength(INT_MAX, RVStyle->Units);
        return rvrtfreadpictures_detail::RoundEven(std::clamp(Size, -max, max));
      };
      if (scaling || w != ownW) pic->ImageWidth = bounded(static_cast<double>(w) / 100 * scaleX);
      if (scaling || h != ownH) pic->ImageHeight = bounded(static_cast<double>(h) / 100 * scaleY);
    }
  }
  if (cp.FBorderWidthTw > 0 && cp.FBorderType != rtf_brdr_None) {
    item->SetExtraIntProperty(rvepBorderWidth,
                              TRVStyle::BoundedLength(RVStyle->TwipsToUnits(cp.FBorderWidthTw), RVStyle->Units));
    item->SetExtraIntProperty(rvepBorderColor, static_cast<int>(cp.FBorderColor));
    item->SetExtraIntProperty(rvepSpacing,
                              TRVStyle::BoundedLength(RVStyle->TwipsToUnits(cp.FBorderSpacingTw), RVStyle->Units));
  }
  if (RTFPicture && RTFPicture->FFloat != 0)
    item->SetExtraIntProperty(rvepVAlign, RTFPicture->FFloat == 1 ? rvvaLeft : rvvaRight);
  item->ParaNo = GetItemParaNo(Position);
  item->Hint = hint;
  if (RVData->GetOptions().Contains(rvoAssignImageFileNames))
    item->SetExtraStrProperty(rvespImageFileName, RootEvents()->GetImageFileName(FileName));
  item->BeforeLoading(rvlfRTF);
  InsertItem(name, item.release(), Position);
  Inserted = true;
}
