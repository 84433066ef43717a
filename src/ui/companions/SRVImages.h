// The two icon sets of the main window, drawn from vector shapes (so a set can be made again at
// any scale and stays crisp): TdmSRVImages1 in the classic style (filled, outlined shapes) and
// TdmSRVImages2 in the updated style (flat strokes in one tone). Each holds the same five image
// lists, in the same order, and four palette colours.
#pragma once

#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

// The pictures, in the order of the lists.
enum TSRVToolGlyph {
  srvgNew,
  srvgOpen,
  srvgSave,
  srvgPrint,
  srvgUndo,
  srvgRedo,
  srvgCut,
  srvgCopy,
  srvgPaste,
  srvgBold,
  srvgItalic,
  srvgUnderline,
  srvgFind,
  srvgZoom,
  srvgToolGlyphCount
};
enum TSRVMenuGlyph {
  srvgFirstPage,
  srvgPriorPage,
  srvgNextPage,
  srvgLastPage,
  srvgZoomIn,
  srvgZoomOut,
  srvgMenuGlyphCount
};
// The search palette's eight kinds, in the palette's order.
enum TSRVSearchGlyph {
  srvgPages,
  srvgTables,
  srvgPictures,
  srvgHeadlines,
  srvgHyperlinks,
  srvgText,
  srvgFootnotes,
  srvgEndnotes,
  srvgSearchGlyphCount
};

class TSRVImageSet {
 public:
  // Scale: the images' size over their size at 96 pixels per inch (16, 20 and 26 pixels).
  explicit TSRVImageSet(bool Flat, double Scale = 1);
  // Draws every image again at a new scale.
  void Rebuild(double Scale);
  bool IsFlat() const { return FFlat; }

  std::unique_ptr<TCustomImageList> ilNormal, ilDisabled, ilMenuH, ilMenuV, ilSearchToolWin;
  TColor SearchToolWinColor = clWindow, SearchToolWinFontColor = clWindowText, SearchToolSelColor = 0xE2B598,
         SearchToolDownColor = 0xEED2C1;

 private:
  bool FFlat;
};

// The classic set.
class TdmSRVImages1 : public TSRVImageSet {
 public:
  explicit TdmSRVImages1(double Scale = 1);
};

// The updated set.
class TdmSRVImages2 : public TSRVImageSet {
 public:
  explicit TdmSRVImages2(double Scale = 1);
};
