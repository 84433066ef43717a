// The tables of one RTF save (fonts, colours, style-sheet numbers) and the RTF primitives that
// need the style sheet: the font keywords of a list marker and whole picture groups.
#pragma once

#include <type_traits>

#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/RVStyleTypes.h"

class TRVStyle;

static_assert(std::is_same_v<TRVRTFFontInfoProperties, TRVFontInfoProperties>,
              "the RTF tables' text properties must be the style sheet's");

// Lives for one save: the document writer fills it before the header and asks it while writing.
class TRVRTFTables : public TCustomRVRTFTables {
 public:
  void ClearColors() override;
  void ClearFonts() override;
  // clNone and colours already present are not added.
  void AddColor(TColor Color) override;
  int AddFontFromStyle(TCustomRVFontInfo* TextStyle) override;
  // "Arial" and the default charset stand for what ValidProperties lacks; -1 (nothing added)
  // when neither name nor charset is valid and Root is false.
  int AddFontFromStyleEx(TCustomRVFontInfo* TextStyle, const TRVRTFFontInfoProperties& ValidProperties,
                         bool Root) override;
  int AddFont(TFont* Font) override;
  int GetColorIndex(TColor Color) override;
  int GetFontStyleIndex(TCustomRVFontInfo* TextStyle) override;
  int GetFontIndex(TFont* Font) override;
  void ClearStyleSheetMap() override;
  void AddStyleSheetMap(int StyleTemplateNo) override;
  // The first position of the template; for CharStyle the next one when it holds the template too.
  int GetStyleSheetIndex(int StyleTemplateNo, bool CharStyle) override;

  TRVRTFFontTable FontTable;
  TRVColorList ColorList;
  TRVIntegerList StyleSheetMap;
};

// "\f" (when the table has the font), bold, italic, underline, strike-out, "\fs", "\lang" for a
// charset other than the default one and text style 0's, "\cf" unless automatic. No braces.
void RTFWriteFontProps(TStream* Stream, TFont* Font, TCustomRVRTFTables* RTFTables, TRVStyle* RVStyle);
// The same onto the end of s.
void RTFAppendFontProps(std::string& s, TFont* Font, TCustomRVRTFTables* RTFTables, TRVStyle* RVStyle);

// What an animated picture offers for export: its own size and drawing.
class IRVRTFExportDrawer {
 public:
  virtual ~IRVRTFExportDrawer() = default;
  virtual TSize GetExportImageSize() = 0;
  virtual void DrawForExport(TCanvas* Canvas) = 0;
  virtual bool ExportIgnoresScale() = 0;
};

// A whole "{\pict" group; ImageWidth and ImageHeight are the shown size in RVStyle's units (0:
// the natural size). Nothing for a nil graphic.
void RTFWritePicture(TStream* Stream, TRVStyle* RVStyle, TGraphic* Graphic, int ImageWidth, int ImageHeight,
                     const TRVRTFOptions& RTFOptions, IRVRTFExportDrawer* Drawer);
