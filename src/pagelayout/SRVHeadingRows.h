// The heading rows of a table continued on a page, drawn again above its first row there: where
// they stand, for the page's text and for the boxes in their cells.
#pragma once

class TSRVPages;
class TCustomRVFormattedData;

// Whether page PageNo repeats the heading rows of a table of Data (the main document); then
// TableDrawItem is the table's draw item and TableTop the page's y (at 100 %) that the table's top
// is drawn at for them.
bool SRVRepeatedHeadingRows(const TSRVPages& Pages, TCustomRVFormattedData* Data, int PageNo, int& TableDrawItem,
                            int& TableTop);
