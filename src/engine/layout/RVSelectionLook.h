// Repainting what a changed selection shows: the lines whose highlight differs, not the control.
#pragma once

#include "engine/layout/RVFormattedData.h"

// A selection's place in a document's lines (normalised draw-item bounds), and whether it lies in
// the lines of a control's own document alone (no table's cells chosen, no item's inner part,
// not a cell's document).
struct TRVSelectionPlace {
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  bool Plain = false;
};

TRVSelectionPlace SelectionPlaceOf(TCustomRVFormattedData& Data);

// Repaints the look of Data's lines whose selection differs from Before's, across the control's
// width; the whole control's look where either selection is not plain or spans many lines. Now
// paints it at once.
void RefreshSelectionLook(TCustomRVFormattedData& Data, const TRVSelectionPlace& Before, bool Now = false);
