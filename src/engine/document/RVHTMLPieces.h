// Pieces of HTML that items, list markers and tables use for their own HTML inside a save of the
// two HTML writers of documents (formats_html): the tags of text styles and marker fonts,
// rendered bullet pictures, the areas of the extra-code event.
#pragma once

#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVTypes.h"

class TCustomImageList;
class TCustomRVData;
class TFont;
class TFontInfo;
class TGraphic;
class TRVList;
class TStream;

// Where the extra-code event's text goes.
enum TRVHTMLSaveArea { rv_thms_Head, rv_thms_BodyAttribute, rv_thms_Body, rv_thms_End };

// One rendered bullet picture of a save: the same image list, index, graphic and background give
// the same file.
class TRVHTMLBulletInfo : public TObject {
 public:
  TRVUnicodeString FileName;
  TCustomImageList* ImageList = nullptr;
  int ImageIndex = -1;
  TColor BackColor = clNone;
  TGraphic* Graphic = nullptr;
};

// Tags that switch from RefStyle to Style (font attributes, then b, i, u, s, sub and sup); without
// Compare, all of Style's.
TRVUnicodeString GetHTMLTextStyleOpenTags(const TFontInfo* Style, const TFontInfo* RefStyle, bool Compare,
                                          const TRVSaveOptions& SaveOptions);
// Tags that switch back from Style to NextStyle.
TRVAnsiString GetHTMLTextStyleCloseTags(const TFontInfo* Style, const TFontInfo* NextStyle, bool Compare);
// Tags that switch from a text style to a marker font, and back.
TRVUnicodeString GetHTMLFontOpenTags(TFont& Font, const TFontInfo* TextStyle, bool CompareFace,
                                     const TRVSaveOptions& SaveOptions);
TRVAnsiString GetHTMLFontCloseTags(TFont& Font, const TFontInfo* TextStyle, bool CompareFace);

// The file of a bullet picture (an image of ImageList, or Graphic when given), rendered on
// BackColor and saved once per save (Bullets keeps TRVHTMLBulletInfo records).
TRVUnicodeString GetHTMLBulletImageFileName(TCustomImageList* ImageList, int ImageIndex, TGraphic* Graphic,
                                            TRVList* Bullets, const TRVSaveOptions& SaveOptions, TColor BackColor,
                                            int& imgSaveNo, const TRVUnicodeString& ImagesPrefix,
                                            const TRVUnicodeString& Path, int ItemNo, TCustomRVData* RVData);

// The picture file of a list marker whose level shows a picture or an image of an image list (the
// image event's, else the rendered bullet's); empty for other levels.
class TRVMarkerItemInfo;
TRVUnicodeString RVGetMarkerImageLocation(TRVMarkerItemInfo* Marker, TCustomRVData* RVData, int ItemNo,
                                          const TRVUnicodeString& Path, const TRVUnicodeString& ImagesPrefix,
                                          int& imgSaveNo, TColor CurrentFileColor, const TRVSaveOptions& SaveOptions,
                                          TRVList* Bullets);

// Text of the document (titles, names) as HTML text: UTF-8 or numeric references, escaped.
TRVAnsiString RVHTMLEncodeText(const TRVUnicodeString& Text, const TRVSaveOptions& SaveOptions);
// The same for a double-quoted attribute value.
TRVAnsiString RVHTMLEncodeAttr(const TRVUnicodeString& Text, const TRVSaveOptions& SaveOptions);
