// Browsing a page-layout editor's document by the kind chosen in the search palette: pages,
// tables, pictures, headings, hyperlinks, the text search, footnotes and endnotes, one step
// forward or backward from the caret. Past the last (first) one the walk goes on from the
// document's start (end), so stepping always reaches every object of the kind in turn.
#pragma once

class TSViroZereEdit;

// The palette's buttons, in order.
enum TSRVBrowseKind {
  srvbkPages,
  srvbkTables,
  srvbkPictures,
  srvbkHeadings,
  srvbkHyperlinks,
  srvbkText,
  srvbkFootnotes,
  srvbkEndnotes
};

// One step; false when the document holds nothing of the kind (the text search belongs to the
// find dialog and answers false here).
bool SRVBrowse(TSViroZereEdit* Editor, int Kind, bool Forward);
