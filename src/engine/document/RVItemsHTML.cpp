// The HTML of pictures and image-list bullets: an img element whose file is saved beside the page
// (or named by the document's image-saving event).
#include "engine/document/CustomRVData.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVHTMLPieces.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/graphics/ImageList.h"

namespace rvitemshtml_detail {

// Adds no blanks of its own in front of src, so Attrs has to bring a blank at both ends.
// Backslashes are turned before encoding: a location of pics\a.png is written as src="pics/a.png".
void WriteImg(TStream* Stream, const TRVAnsiString& Attrs, const TRVUnicodeString& Location, const TRVAnsiString& More,
              const TRVSaveOptions& SaveOptions) {
  // The location is an attribute value: quotes and markup characters in a file name never end it.
  RVWriteAnsiX(Stream,
               "<img" + Attrs + "src=\"" + RVHTMLEncodeAttr(BackslashesToSlashes(Location), SaveOptions) + "\"" + More +
                   GetHTMLEmptyTagEnd(SaveOptions) + ">",
               false);
}

// A null pointer ends the test first, and the size is asked only of a picture that holds data.
bool HasPixels(TGraphic* Graphic) {
  return Graphic && !Graphic->GetEmpty() && Graphic->GetWidth() > 0 && Graphic->GetHeight() > 0;
}

// The picture a page shows for Graphic: itself, or the invalid-picture mark for a picture without
// data or size (whose file would be empty); nil when neither can be shown.
TGraphic* SavablePicture(TGraphic* Graphic, TRVStyle* Style) {
  if (HasPixels(Graphic)) return Graphic;
  TPicture* invalid = Style ? Style->GetInvalidPicture() : nullptr;
  TGraphic* mark = invalid ? invalid->GetGraphic() : nullptr;
  // The mark has to pass the same test as the picture, so a null Style or an empty mark both end
  // in nil and the caller saves no file.
  return HasPixels(mark) ? mark : nullptr;
}

}  // namespace rvitemshtml_detail

// Finds the picture's location first and writes the tag last. The event is asked before anything
// else, then the item's own file name, then the picture is saved through DoSavePicture.
void TRVGraphicItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString&,
                                    const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                                    TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList*,
                                    TRVHTMLListCSSList*) {
  if (!ARVData) return;
  TRVStyle* st = ARVData->GetRVStyle();
  TRVUnicodeString location;
  bool doDefault = true;
  // doDefault starts as true, so a document without events takes the default path. A handler that
  // clears it has the last word, even with an empty location. If it stays true and neither default
  // branch applies, a location set by the handler is still used.
  if (TRVDataRootEvents* ev = ARVData->GetRootEvents())
    ev->HTMLSaveImage(ARVData, ItemNo, Path, CurrentFileColor, location, doDefault);
  if (doDefault) {
    // This branch writes no file and leaves imgSaveNo alone: the item's existing file is linked by
    // a path relative to the page.
    if (!ImageFileName.empty() && SaveOptions.Contains(rvsoUseItemImageFileNames))
      location = MakeRelativePath(Path, ImageFileName);
    else if (TGraphic* g = rvitemshtml_detail::SavablePicture(GetImage(), st))
      location = ARVData->DoSavePicture(rvsfHTML, ARVData, ItemNo, imgSavePrefix, Path, imgSaveNo,
                                        SaveOptions.Contains(rvsoOverrideImages),
                                        BackgroundColor != clNone ? BackgroundColor : CurrentFileColor, g);
  }
  // No location means no tag at all, rather than an img with an empty source.
  if (location.empty()) return;
  const TRVUnicodeString more = GetMoreImgAttributes(ARVData, ItemNo, Path, SaveOptions, UseCSS);
  rvitemshtml_detail::WriteImg(
      Stream,
      GetHTMLAlignAttr(VAlign, SaveOptions, UseCSS) +
          GetHTMLImgAttributes(st, UseCSS, false, false, Alt, SaveOptions, NoHTMLImageSize),
      location, more.empty() ? TRVAnsiString() : EncodeTextForStyleSheet(more, SaveOptions, st), SaveOptions);
}

// Follows the same event protocol as the graphic item, but the default file comes from one image
// of the list. The attributes are gathered in two strings, first and second, that are joined in
// front of the source.
void TRVBulletItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString&,
                                   const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                                   TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS,
                                   TRVList* Bullets, TRVHTMLListCSSList*) {
  if (!ARVData) return;
  TRVStyle* st = ARVData->GetRVStyle();
  TRVUnicodeString location;
  bool doDefault = true;
  if (TRVDataRootEvents* ev = ARVData->GetRootEvents())
    ev->HTMLSaveImage(ARVData, ItemNo, Path, CurrentFileColor, location, doDefault);
  // The event can name a file for a bullet that has no image list, so the size needs a value here
  // too; it is then 0 by 0.
  const int w = ImageList ? ImageList->GetWidth() : 0, h = ImageList ? ImageList->GetHeight() : 0;
  // The index has to lie inside the list: with 3 images, 0 to 2 are accepted, while -1 or 3 leave
  // the location as the event left it.
  if (doDefault && ImageList && ImageIndex >= 0 && ImageIndex < ImageList->Count())
    location = GetHTMLBulletImageFileName(ImageList, ImageIndex, nullptr, Bullets, SaveOptions,
                                          BackgroundColor != clNone ? BackgroundColor : CurrentFileColor, imgSaveNo,
                                          imgSavePrefix, Path, ItemNo, ARVData);
  if (location.empty()) return;
  TRVAnsiString second;
  // The style attribute is left out when the item yields no CSS properties.
  if (UseCSS) {
    TRVAnsiString css;
    AppendCSSProperties(st, false, css, false);
    if (!css.empty()) AppendWithSpaceAnsi(second, "style=\"" + css + "\"");
  }
  // With CSS the alt attribute is written even when it is empty; without CSS it needs a text.
  if (!Alt.empty() || UseCSS) AppendWithSpaceAnsi(second, "alt=\"" + RVHTMLEncodeAttr(Alt, SaveOptions) + "\"");
  if (!Hint.empty())
    AppendWithSpaceAnsi(second, EncodeTextForStyleSheet(MakeHintAttribute(rvsfHTML, Hint), SaveOptions, st));
  // Without CSS the gap goes into hspace and vspace, which are pixel counts, so the sums are
  // converted through the style. Without a style they are used as they are: Spacing 2 and
  // OuterHSpacing 3 give hspace 5.
  if (!UseCSS && Spacing > 0) {
    const int hs = st ? st->GetAsPixels(Spacing + OuterHSpacing) : Spacing + OuterHSpacing;
    const int vs = st ? st->GetAsPixels(Spacing + OuterVSpacing) : Spacing + OuterVSpacing;
    AppendWithSpaceAnsi(
        second, "hspace=" + GetHTMLIntAttrValue(hs, SaveOptions) + " vspace=" + GetHTMLIntAttrValue(vs, SaveOptions));
  }
  if (!second.empty()) second = " " + second + " ";
  // The first attributes end with a blank, so the second begin without one.
  TRVAnsiString first = GetHTMLImageAttributes(SaveOptions, w, h, NoHTMLImageSize);
  // Together with the line that adds the blanks this turns alt="x" into the same text with one
  // blank behind it, which keeps it apart from src.
  if (!second.empty()) second.erase(0, 1);
  rvitemshtml_detail::WriteImg(Stream, first + second, location, {}, SaveOptions);
}

// Wraps the label's own HTML in a link to the place of the note's text.
void TCustomRVNoteItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo,
                                       const TRVUnicodeString& AText, const TRVUnicodeString& Path,
                                       const TRVUnicodeString& imgSavePrefix, int& imgSaveNo, TColor CurrentFileColor,
                                       const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList* Bullets,
                                       TRVHTMLListCSSList* ListBullets) {
  // A text box shows no number: its text comes in the notes section after the body, with nothing
  // in the text where it stands.
  if (StyleNo == ItemKindTextBox) return;
  // The name is asked from the root of the whole document. Without a document the anchor is empty
  // and the mark is written without a link.
  const TRVUnicodeString anchor =
      ARVData ? ARVData->GetAbsoluteRootData()->GetNoteHTMLAnchorName(this) : TRVUnicodeString();
  if (!anchor.empty()) RVWriteAnsiX(Stream, "<a href=\"#" + RVHTMLEncodeAttr(anchor, SaveOptions) + "\">", false);
  TRVLabelItemInfo::SaveToHTML(Stream, ARVData, ItemNo, AText, Path, imgSavePrefix, imgSaveNo, CurrentFileColor,
                               SaveOptions, UseCSS, Bullets, ListBullets);
  // Tests the same anchor as the opening tag, so the two tags are written as a pair or not at all.
  if (!anchor.empty()) RVWriteAnsiX(Stream, "</a>", false);
}

// The HTML of a control comes from the application's event; without a handler, a control or a
// returned text nothing is written.
void TRVControlItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString&,
                                    const TRVUnicodeString& Path, const TRVUnicodeString&, int&, TColor,
                                    const TRVSaveOptions& SaveOptions, bool, TRVList*, TRVHTMLListCSSList*) {
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  // A non-null ev also proves that ARVData is not null, which the last line relies on.
  if (!ev || !ev->OnSaveComponentToFile || !Control) return;
  const TRVUnicodeString code = ev->OnSaveComponentToFile(Path, Control, ARVData, ItemNo, rvsfHTML);
  if (!code.empty()) RVWriteAnsiX(Stream, EncodeTextForStyleSheet(code, SaveOptions, ARVData->GetRVStyle()), false);
}
