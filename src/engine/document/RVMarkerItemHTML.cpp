// A list marker written inline as paragraph text (markers as text) in both HTML writers.
#include "engine/document/CustomRVData.h"
#include "engine/document/RVHTMLWrite.h"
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
    TRVUnicodeString location;
    bool doDefault = true;
    if (TRVDataRootEvents* ev = ARVData->GetRootEvents())
      ev->HTMLSaveImage(ARVData, ItemNo, Path, CurrentFileColor, location, doDefault);
    const int index = L->ImageIndex + (L->ListType == rvlstImageListCounter ? Counter - 1 : 0);
    int w = 0, h = 0;
    if (doDefault) {
      if (L->ListType == rvlstPicture && L->HasPicture()) {
        TGraphic* g = L->GetPicture()->GetGraphic();
        w = g->GetWidth();
        h = g->GetHeight();
        location = GetHTMLBulletImageFileName(nullptr, 0, g, Bullets, SaveOptions, CurrentFileColor, imgSaveNo,
                                              imgSavePrefix, Path, ItemNo, ARVData);
      } else if (imageList && L->ImageList && index >= 0 && index < L->ImageList->Count()) {
        w = L->ImageList->GetWidth();
        h = L->ImageList->GetHeight();
        location = GetHTMLBulletImageFileName(L->ImageList, index, nullptr, Bullets, SaveOptions, CurrentFileColor,
                                              imgSaveNo, imgSavePrefix, Path, ItemNo, ARVData);
      }
    }
    const bool wrap = UseCSS && imageList && L->MarkerIndent >= L->LeftIndent;
    if (wrap)
      put("<span style=\"width : " + RVCSSSize(st, L->LeftIndent + L->FirstIndent - L->MarkerIndent) + ";" +
          (Hidden ? " display : none;" : "") + "\">");
    if (!location.empty()) {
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
  const TRVUnicodeString& raw = L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString;
  const TRVAnsiString text =
      MakeHTMLTextForFont(raw, false, false, font.GetName(), SaveOptions.Contains(rvsoUTF8), false, true);
  if (UseCSS) {
    // The same declarations the style sheet's list rules hold, so that the class is found.
    const TRVUnicodeString decl = GetCSSFontDeclarations(font, true);
    TRVAnsiString css = SaveOptions.Contains(rvsoUTF8) ? UnicodeToUtf8(decl) : UnicodeToAnsiCP(0, decl);
    const TRVStyleLength width = L->LeftIndent + L->FirstIndent - L->MarkerIndent;
    const bool block = width > 0;
    if (block)
      css += " display: inline-block; text-indent: " + RVCSSSize(st, 0) + "; min-width: " + RVCSSSize(st, width) + ";";
    const int n = ListBullets ? ListBullets->Find(css) : -1;
    if (n >= 0) {
      put("<span class=" + GetHTMLQuotedAttrValue("bullet" + std::to_string(n), SaveOptions) +
          (Hidden ? " style=\"display: none;\"" : "") + ">");
    } else {
      if (Hidden) {
        if (block) {
          const std::size_t p = css.find("display: inline-block; ");
          if (p != TRVAnsiString::npos) css.erase(p, 23);
        }
        css += " display: none;";
      }
      TRVAnsiString quoted;
      for (char c : css) quoted += c == '"' ? TRVAnsiString("&quot;") : TRVAnsiString(1, c);
      put("<span style=\"" + quoted + "\">");
    }
    put(text + "</span>");
    return;
  }
  TFontInfo* f0 = st->TextStyles()->Items(0);
  put(UnicodeToUtf8(GetHTMLFontOpenTags(font, f0, true, SaveOptions)) + text + GetHTMLFontCloseTags(font, f0, true));
  RVWriteAnsiX(Stream, {}, true);
}
