// A list marker written inline as paragraph text (markers as text) in both HTML writers.
#include "engine/document/CustomRVData.h"
#include "engine/document/RVHTMLPieces.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

// Yields the file location of a picture or image-list marker. The result is empty when there is no
// style level, when the level is of another type, or when its picture or image is missing, and
// SaveToHTML then leaves out the img tag.
TRVUnicodeString RVGetMarkerImageLocation(TRVMarkerItemInfo* Marker, TCustomRVData* RVData, int ItemNo,
                                          const TRVUnicodeString& Path, const TRVUnicodeString& ImagesPrefix,
                                          int& imgSaveNo, TColor CurrentFileColor, const TRVSaveOptions& SaveOptions,
                                          TRVList* Bullets) {
  // A null RVData gives a null level and returns on the next line, which is why the code further
  // down uses RVData without testing it.
  TRVListLevel* L = RVData ? Marker->GetLevelInfo(RVData->GetRVStyle()) : nullptr;
  if (!L) return {};
  const bool imageList = L->ListType == rvlstImageList || L->ListType == rvlstImageListCounter;
  if (L->ListType != rvlstPicture && !imageList) return {};
  TRVUnicodeString location;
  bool doDefault = true;
  // The event handler goes first. If it clears doDefault, its location is returned as it stands,
  // even when empty, and no image is saved here.
  if (TRVDataRootEvents* ev = RVData->GetRootEvents())
    ev->HTMLSaveImage(RVData, ItemNo, Path, CurrentFileColor, location, doDefault);
  if (!doDefault) return location;
  // Counter lists step through consecutive images, and a counter of 1 shows ImageIndex itself:
  // with ImageIndex 2 and Counter 3 the index is 2 + 3 - 1 = 4. The range test below turns an
  // index past the list into an empty location.
  const int index = L->ImageIndex + (L->ListType == rvlstImageListCounter ? Marker->Counter - 1 : 0);
  if (L->ListType == rvlstPicture && L->HasPicture())
    return GetHTMLBulletImageFileName(nullptr, 0, L->GetPicture()->GetGraphic(), Bullets, SaveOptions, CurrentFileColor,
                                      imgSaveNo, ImagesPrefix, Path, ItemNo, RVData);
  if (imageList && L->ImageList && index >= 0 && index < L->ImageList->Count())
    return GetHTMLBulletImageFileName(L->ImageList, index, nullptr, Bullets, SaveOptions, CurrentFileColor, imgSaveNo,
                                      ImagesPrefix, Path, ItemNo, RVData);
  return {};
}

// Writes the marker as an img tag or as a styled run of text, and writes nothing unless
// rvsoMarkersAsText is set. The image branch returns early, so the font and text work below serves
// the other list types only.
void TRVMarkerItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString&,
                                   const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                                   TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS,
                                   TRVList* Bullets, TRVHTMLListCSSList* ListBullets) {
  if (!SaveOptions.Contains(rvsoMarkersAsText) || !ARVData) return;
  TRVStyle* st = ARVData->GetRVStyle();
  TRVListLevel* L = GetLevelInfo(st);
  if (!L) return;
  auto put = [Stream](const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, false); };
  const bool imageList = L->ListType == rvlstImageList || L->ListType == rvlstImageListCounter;
  if (L->ListType == rvlstPicture || imageList) {
    const TRVUnicodeString location = RVGetMarkerImageLocation(this, ARVData, ItemNo, Path, imgSavePrefix, imgSaveNo,
                                                               CurrentFileColor, SaveOptions, Bullets);
    // A width left at 0 means that no picture or image list gave a size; it is passed on below as
    // the flag that suppresses the size attributes.
    int w = 0, h = 0;
    if (L->ListType == rvlstPicture && L->HasPicture()) {
      w = L->GetPicture()->GetGraphic()->GetWidth();
      h = L->GetPicture()->GetGraphic()->GetHeight();
    } else if (imageList && L->ImageList) {
      w = L->ImageList->GetWidth();
      h = L->ImageList->GetHeight();
    }
    // The wrapping span is opened and closed under this one condition, and it is written even when
    // the location is empty and no img goes inside it.
    const bool wrap = UseCSS && imageList && L->MarkerIndent >= L->LeftIndent;
    if (wrap)
      put("<span style=\"width : " + RVCSSSize(st, L->LeftIndent + L->FirstIndent - L->MarkerIndent) + ";" +
          (Hidden ? " display : none;" : "") + "\">");
    if (!location.empty()) {
      // Hiding is expressed only through CSS; without it the img tag carries no mark of being
      // hidden.
      const TRVAnsiString hidden = UseCSS && Hidden ? (imageList ? TRVAnsiString(" style=\" display : none;\"")
                                                                 : TRVAnsiString(" style = \"display : none;\""))
                                                    : TRVAnsiString();
      put("<img" + GetHTMLImageAttributes(SaveOptions, w, h, w == 0 || NoHTMLImageSize) + "src=\"" +
          RVHTMLEncodeAttr(location, SaveOptions) + "\"" + hidden + GetHTMLEmptyTagEnd(SaveOptions) + ">");
    }
    if (wrap) put("</span>");
    return;
  }
  TFont font;
  const TRVMarkerFont defaultFont;
  (L->HasFont() ? L->GetFont() : &defaultFont)->AssignTo(font);
  // Unicode bullets take their text straight from the level, while the other types use the
  // marker's own display string.
  const TRVUnicodeString& raw = L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString();
  const TRVAnsiString text =
      MakeHTMLTextForFont(raw, false, false, font.GetName(), SaveOptions.Contains(rvsoUTF8), false, true);
  if (UseCSS) {
    // The same declarations the style sheet's list rules hold, so that the class is found.
    const TRVUnicodeString decl = GetCSSFontDeclarations(font, true);
    TRVAnsiString css = SaveOptions.Contains(rvsoUTF8) ? UnicodeToUtf8(decl) : UnicodeToAnsiCP(0, decl);
    // The room between marker and text becomes a minimum width. With LeftIndent 48, FirstIndent 0
    // and MarkerIndent 24 it is 24; a result of 0 or less leaves the span as plain inline text.
    const TRVStyleLength width = L->LeftIndent + L->FirstIndent - L->MarkerIndent;
    const bool block = width > 0;
    if (block)
      css += " display: inline-block; text-indent: " + RVCSSSize(st, 0) + "; min-width: " + RVCSSSize(st, width) + ";";
    // The lookup uses the whole declaration text, so css must be complete by now, and the hidden
    // state must stay out of it until afterwards or a hidden marker would miss its class.
    const int n = ListBullets ? ListBullets->Find(css) : -1;
    if (n >= 0) {
      put("<span class=" + GetHTMLQuotedAttrValue("bullet" + std::to_string(n), SaveOptions) +
          (Hidden ? " style=\"display: none;\"" : "") + ">");
    } else {
      if (Hidden) {
        if (block) {
          // Takes out the 23 characters of the inline-block declaration, trailing space included,
          // so that display: none is the only display value left.
          const std::size_t p = css.find("display: inline-block; ");
          if (p != TRVAnsiString::npos) css.erase(p, 23);
        }
        css += " display: none;";
      }
      put("<span style=\"" + HTMLEscapeAttrValue(css) + "\">");
    }
    put(text + "</span>");
    return;
  }
  // Without CSS the tags are worked out against text style 0, and the opening and closing calls
  // need the same font and base style for the tags to pair up.
  TFontInfo* f0 = st->TextStyles()->Items(0);
  put(UnicodeToUtf8(GetHTMLFontOpenTags(font, f0, true, SaveOptions)) + text + GetHTMLFontCloseTags(font, f0, true));
  RVWriteAnsiX(Stream, {}, true);
}
