// The enlarged view of the character chosen in the insert symbol dialog: a highlighted box over
// the selected cell of the character grid, larger than the cell by a margin on every side and
// wider when the character needs it, showing the character in the dialog's font. It is drawn by
// the grid itself, over its cells, so the pointer's clicks and the wheel still reach the grid.
#pragma once

#include "platform/ui/DlgGrids.h"

class TZoomPanel {
 public:
  // The narrowest the box may be: the enlarged cell's width.
  int DefWidth = 0;
  UnicodeString FontName;
  int FontCharset = 1;
  // The character shown (empty: the box alone, as for a character the font lacks).
  UnicodeString SymbolText;
  // Shown from the grid's first focus on.
  bool Visible = false;
  // The box in the grid's coordinates, widened to the text when drawn.
  TRect Bounds;

  // Draws the box; the text's height is the box's height less 10, centred. Answers the bounds
  // actually drawn (the widened box).
  TRect Paint(TCanvas& Canvas) const;
};

// The symbol dialog's grid: the cells, then the enlarged view over the selected one.
class TRVSymbolGrid : public TRVCustomGrid {
  TAVRELO_PERSISTENT(TRVSymbolGrid, TRVCustomGrid)
 public:
  explicit TRVSymbolGrid(TDlgForm* Form) : TRVCustomGrid(Form) {}
  TZoomPanel Zoom;
  // Places the box over the selected cell (when it is in view) with the given margin, showing
  // Text; repaints.
  void PlaceZoom(const UnicodeString& Text, const UnicodeString& FontName, int Margin);
  void Paint(TCanvas& Canvas) override;
  void FocusChanged(bool Focused) override;
};
