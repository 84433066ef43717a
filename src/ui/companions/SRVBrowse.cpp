/*
 * Moves the editor to the previous or next element of a chosen kind. Pages are counted and wrapped
 * here, while other kinds become a BrowseWrap call with a target and, for items, the item kinds
 * that match. False comes back for a missing or unready editor, an empty page count or an unknown
 * kind.
 */
#include "ui/companions/SRVBrowse.h"

#include "engine/document/RVItem.h"
#include "pagelayout/SclRView.h"

bool SRVBrowse(TSViroZereEdit* Editor, int Kind, bool Forward) {
  if (!Editor || !Editor->IsReady()) return false;
  switch (Kind) {
    case srvbkPages: {
      const int count = Editor->GetPageCount();
      if (count <= 0) return false;
      int page = Editor->GetCurrentPage() + (Forward ? 1 : -1);
      // Pages count from 1: of 5 pages, forward from 5 leads to 1 and back from 1 to 5.
      if (page > count) page = 1;
      if (page < 1) page = count;
      Editor->SetCurPage(page);
      return true;
    }
    case srvbkTables: return Editor->BrowseWrap(TSViroZereEdit::srvbtItems, {ItemKindTable}, Forward);
    case srvbkPictures:
      return Editor->BrowseWrap(TSViroZereEdit::srvbtItems, {ItemKindPicture, ItemKindHotspot, ItemKindHotPicture},
                                Forward);
    case srvbkHeadings: return Editor->BrowseWrap(TSViroZereEdit::srvbtHeadings, {}, Forward);
    case srvbkHyperlinks: return Editor->BrowseWrap(TSViroZereEdit::srvbtHyperlinks, {}, Forward);
    case srvbkFootnotes: return Editor->BrowseWrap(TSViroZereEdit::srvbtItems, {ItemKindFootnote}, Forward);
    case srvbkEndnotes: return Editor->BrowseWrap(TSViroZereEdit::srvbtItems, {ItemKindEndnote}, Forward);
    default: return false;
  }
}
