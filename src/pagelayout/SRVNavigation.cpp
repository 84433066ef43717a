// Navigation of the page-layout editor: going to a page, the searches for the previous or next
// item, hyperlink, checkpoint or heading that walk the main document in reading order through
// table cells, and scrolling the page view so that an item or a draw item is visible.
#include <algorithm>

#include "engine/document/RVItem.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SclRView.h"
#include "platform/base/ScopeFlag.h"

namespace srvnavigation_detail {

// The cells of a table in the order a search visits them, from a cell onwards (or from the
// start: forward (0, 0), backward the last cell), skipping cells merged away.
std::vector<TRVTableCellData*> CellsFrom(TRVTableItemInfo* T, bool Forward, int Row, int Col, bool Inclusive) {
  std::vector<TRVTableCellData*> out;
  const int rows = T->RowCount(), cols = T->ColCount();
  if (rows == 0 || cols == 0) return out;
  int r = Row, c = Col;
  if (r < 0) {
    r = Forward ? 0 : rows - 1;
    c = Forward ? 0 : cols - 1;
    Inclusive = true;
  }
  auto step = [&] {
    if (Forward) {
      if (++c >= cols) c = 0, ++r;
    } else if (--c < 0) {
      c = cols - 1, --r;
    }
  };
  if (!Inclusive) step();
  for (; r >= 0 && r < rows; step())
    if (TRVTableCellData* cell = T->GetCells(r, c)) out.push_back(cell);
  return out;
}

}  // namespace srvnavigation_detail

int TSViroZereEdit::ItemStartOffs(TCustomRVData* RVData, int ItemNo) {
  return RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount() && RVData->GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int TSViroZereEdit::ItemEndOffs(TCustomRVData* RVData, int ItemNo) {
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return 0;
  TCustomRVItemInfo* it = RVData->GetItem(ItemNo);
  if (auto* t = dynamic_cast<TRVTableItemInfo*>(it)) return t->RowCount() - 1;
  if (it->StyleNo < 0) return 1;
  const int len = RVData->GetItemTextLength(ItemNo);
  if (len == 0) {
    TRVStyle* st = RVData->GetRVStyle();
    if (st && it->StyleNo < st->TextStyles()->Count() && st->TextStyles()->Items(it->StyleNo)->EmptyWidth > 0)
      return 2;
  }
  return len + 1;
}

bool TSViroZereEdit::InSearchRange(TCustomRVData* RVData, int ItemNo) {
  if (!RangeSearch) return true;
  // The bounds of the item's outermost item of the main document, in control coordinates.
  auto* main = FViroZereEdit ? static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData()) : nullptr;
  if (!main || !main->DrawItems) return false;
  TCustomRVData* data = RVData;
  int item = ItemNo;
  for (int guard = 0; data && data->GetSourceRVData() != main && guard < 64; ++guard) {
    TRVStoreSubRVData* loc = nullptr;
    int parentItem = -1;
    data->GetParentInfo(parentItem, loc);
    data = data->GetParentData();
    item = parentItem;
  }
  if (!data || item < 0 || item >= main->ItemCount()) return false;
  const int d = main->GetItem(item)->DrawItemNo;
  if (d < 0 || d >= main->DrawItems->Count()) return false;
  const TRVDrawLineInfo* di = (*main->DrawItems)[d];
  int page = 0;
  const TPoint top = Pages.ConvertRVToSRVEx(TPoint(di->Left - Pages.MainHPos, di->Top - Pages.MainVPosPix), -1,
                                            false, false, page);
  const int bottom = top.Y + SRVRound(di->Height * Pages.GetZoomPercent(page) / 100.0);
  return bottom >= RangeSearchFirstY && top.Y <= RangeSearchLastY;
}

bool TSViroZereEdit::FindItemWalk(bool Forward, const TSRVItemTest& Test, TCustomRVData*& RVData, int& ItemNo) {
  FinishLayout();
  using namespace srvnavigation_detail;
  if (!IsReady() || !RVData) return false;
  auto matches = [&](TCustomRVData* D, int I) { return Test(D, I) && InSearchRange(D, I); };
  // Scans D from Start in the direction, descending into tables.
  std::function<bool(TCustomRVData*, int)> scan = [&](TCustomRVData* D, int Start) -> bool {
    const int n = D ? D->ItemCount() : 0;
    for (int i = Start; Forward ? i < n : i >= 0; i += Forward ? 1 : -1) {
      if (i < 0 || i >= n) continue;
      if (matches(D, i)) {
        RVData = D;
        ItemNo = i;
        return true;
      }
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
        int r = -1, c = -1;
        t->GetEditedCell(r, c);
        for (TRVTableCellData* cell : CellsFrom(t, Forward, r, c, true))
          if (scan(cell, Forward ? 0 : cell->ItemCount() - 1)) return true;
      }
    }
    return false;
  };
  TCustomRVData* data = RVData->GetSourceRVData();
  int item = ItemNo;
  for (int guard = 0; guard < 64; ++guard) {
    if (scan(data, Forward ? item + 1 : item - 1)) return true;
    // Step out: the neighbouring cells first, then the document holding the table.
    TRVStoreSubRVData* loc = nullptr;
    int parentItem = -1;
    data->GetParentInfo(parentItem, loc);
    TCustomRVData* parent = data->GetParentData();
    if (!parent || parentItem < 0) {
      RVData = data;
      ItemNo = item;
      return false;
    }
    if (auto* cell = dynamic_cast<TRVTableCellData*>(data))
      if (TRVTableItemInfo* t = cell->GetTable()) {
        int r = -1, c = -1;
        t->GetCellPosition(cell, r, c);
        for (TRVTableCellData* next : CellsFrom(t, Forward, r, c, false))
          if (scan(next, Forward ? 0 : next->ItemCount() - 1)) return true;
      }
    data = parent->GetSourceRVData();
    item = parentItem;
  }
  return false;
}

bool TSViroZereEdit::FindPriorItem(const std::vector<int>& StyleNo, TCustomRVData*& RVData, int& ItemNo) {
  return FindItemWalk(false, [&](TCustomRVData* D, int I) {
    return StyleNo.empty() || std::find(StyleNo.begin(), StyleNo.end(), D->GetItem(I)->StyleNo) != StyleNo.end();
  }, RVData, ItemNo);
}

bool TSViroZereEdit::FindNextItem(const std::vector<int>& StyleNo, TCustomRVData*& RVData, int& ItemNo) {
  return FindItemWalk(true, [&](TCustomRVData* D, int I) {
    return StyleNo.empty() || std::find(StyleNo.begin(), StyleNo.end(), D->GetItem(I)->StyleNo) != StyleNo.end();
  }, RVData, ItemNo);
}

namespace srvnavigation_detail {

bool IsJump(TCustomRVData* D, int I) { return D->GetItem(I)->GetBoolValueEx(rvbpJump, D->GetRVStyle()); }

bool IsHeading(TCustomRVData* D, int I) {
  TCustomRVItemInfo* it = D->GetItem(I);
  if (it->GetSameAsPrev() || it->GetBR()) return false;
  TRVStyle* st = D->GetRVStyle();
  return st && it->ParaNo >= 0 && it->ParaNo < st->ParaStyles()->Count() &&
         st->ParaStyles()->Items(it->ParaNo)->OutlineLevel > 0;
}

}  // namespace srvnavigation_detail

bool TSViroZereEdit::FindPriorHyperlink(TCustomRVData*& RVData, int& ItemNo) {
  return FindItemWalk(false, srvnavigation_detail::IsJump, RVData, ItemNo);
}
bool TSViroZereEdit::FindNextHyperlink(TCustomRVData*& RVData, int& ItemNo) {
  return FindItemWalk(true, srvnavigation_detail::IsJump, RVData, ItemNo);
}
bool TSViroZereEdit::FindPriorCheckpoint(TCustomRVData*& RVData, int& ItemNo, bool CheckRaiseEvent) {
  return FindItemWalk(false, [&](TCustomRVData* D, int I) {
    TRVCPInfo* cp = D->GetItem(I)->Checkpoint;
    return cp && (!CheckRaiseEvent || cp->RaiseEvent);
  }, RVData, ItemNo);
}
bool TSViroZereEdit::FindNextCheckpoint(TCustomRVData*& RVData, int& ItemNo, bool CheckRaiseEvent) {
  return FindItemWalk(true, [&](TCustomRVData* D, int I) {
    TRVCPInfo* cp = D->GetItem(I)->Checkpoint;
    return cp && (!CheckRaiseEvent || cp->RaiseEvent);
  }, RVData, ItemNo);
}
bool TSViroZereEdit::FindPriorHeading(TCustomRVData*& RVData, int& ItemNo) {
  return FindItemWalk(false, srvnavigation_detail::IsHeading, RVData, ItemNo);
}
bool TSViroZereEdit::FindNextHeading(TCustomRVData*& RVData, int& ItemNo) {
  return FindItemWalk(true, srvnavigation_detail::IsHeading, RVData, ItemNo);
}

// ---- moving the caret ---------------------------------------------------------------------------------

TCustomRVData* TSViroZereEdit::GoToFound(TCustomRVData* RVData, int ItemNo, bool Select) {
  FinishLayout();
  if (!FViroZereEdit || !RVData) return nullptr;
  TCustomViroZereEdit* editor = FViroZereEdit;
  TCustomRVData* data = RVData->GetSourceRVData();
  if (auto* cell = dynamic_cast<TRVTableCellData*>(data)) {
    // The cell is made editable: its in-place editor takes the caret. Moving the caret of the main
    // document closes the cell's editor if one is open (RVData may be its document, freed with
    // it); the cell's items are in the editor opened then.
    TRVTableItemInfo* t = cell->GetTable();
    int r = -1, c = -1;
    if (t) t->GetCellPosition(cell, r, c);
    if (!t || r < 0 || cell->GetParentData() != FViroZereEdit->GetRVData()) return nullptr;
    FViroZereEdit->SetSelectionBounds(t->GetMyItemNo(), 0, t->GetMyItemNo(), 0);
    t->EditCell(r, c);
    int er = -1, ec = -1;
    editor = t->GetEditedCell(er, ec);
    if (!editor) return nullptr;
    RVData = editor->GetRVData();
  }
  if (ItemNo < 0 || ItemNo >= RVData->ItemCount()) return nullptr;
  const int a = ItemStartOffs(RVData, ItemNo);
  const int b = Select ? ItemEndOffs(RVData, ItemNo) : a;
  editor->SetSelectionBounds(ItemNo, a, ItemNo, b);
  return RVData;
}

bool TSViroZereEdit::CurSearch(bool Forward, const TSRVItemTest& Test, bool Select) {
  FinishLayout();
  if (!IsReady() || !FViroZereEdit) return false;
  TCustomViroZereEdit* top = FViroZereEdit->GetTopLevelEditor();
  if (!top) top = FViroZereEdit;
  TCustomRVData* data = top->GetRVData();
  int item = top->GetCurItemNo();
  if (!FindItemWalk(Forward, Test, data, item)) return false;
  const TSRVStateOff noPainting(FState);
  GoToFound(data, item, Select);
  ScrollToItem(data, item, false, false, false);
  return true;
}

bool TSViroZereEdit::PriorCurItem(const std::vector<int>& StyleNo) {
  return CurSearch(false, [&](TCustomRVData* D, int I) {
    return StyleNo.empty() || std::find(StyleNo.begin(), StyleNo.end(), D->GetItem(I)->StyleNo) != StyleNo.end();
  }, true);
}
bool TSViroZereEdit::NextCurItem(const std::vector<int>& StyleNo) {
  return CurSearch(true, [&](TCustomRVData* D, int I) {
    return StyleNo.empty() || std::find(StyleNo.begin(), StyleNo.end(), D->GetItem(I)->StyleNo) != StyleNo.end();
  }, true);
}
bool TSViroZereEdit::PriorCurHyperlink() { return CurSearch(false, srvnavigation_detail::IsJump, true); }
bool TSViroZereEdit::NextCurHyperlink() { return CurSearch(true, srvnavigation_detail::IsJump, true); }
bool TSViroZereEdit::PriorCurHeading() { return CurSearch(false, srvnavigation_detail::IsHeading, false); }
bool TSViroZereEdit::NextCurHeading() { return CurSearch(true, srvnavigation_detail::IsHeading, false); }

// ---- pages --------------------------------------------------------------------------------------------

void TSViroZereEdit::GetPageStartItemNo(int PageNo, int& ItemNo, int& Offs) {
  FinishLayout();
  ItemNo = Offs = -1;
  auto* main = FViroZereEdit ? static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData()) : nullptr;
  if (!main || !main->DrawItems || PageNo < 1 || PageNo > Pages.PageCount()) return;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  const int d = Pages.Records[i].StartDrawItemNo;
  if (d < 0 || d >= main->DrawItems->Count()) return;
  ItemNo = (*main->DrawItems)[d]->ItemNo;
  Offs = Pages.Records[i].StartTableItem >= 0 ? Pages.Records[i].StartTableRow : (*main->DrawItems)[d]->Offs;
}

void TSViroZereEdit::GetPageLastItemNo(int PageNo, int& ItemNo, int& Offs) {
  FinishLayout();
  ItemNo = Offs = -1;
  auto* main = FViroZereEdit ? static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData()) : nullptr;
  if (!main || !main->DrawItems || PageNo < 1 || PageNo > Pages.PageCount()) return;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  if (Pages.Records[i].StartDrawItemNo < 0) return;
  const TRVDrawLines& D = *main->DrawItems;
  const bool lastTextPage = PageNo == Pages.PageCount() || Pages.Records[i + 1].StartDrawItemNo < 0;
  if (lastTextPage) {
    ItemNo = main->ItemCount() - 1;
    Offs = ItemEndOffs(main, ItemNo);
    return;
  }
  ItemNo = Pages.Records[i].EndItemNo;
  const int nextStart = Pages.Records[i + 1].StartDrawItemNo;
  if (nextStart >= 0 && nextStart < D.Count() && D[nextStart]->ItemNo == ItemNo) {
    if (Pages.Records[i + 1].StartTableItem < 0 && nextStart > 0) {
      const TRVDrawLineInfo* before = D[nextStart - 1];
      ItemNo = before->ItemNo;
      Offs = before->Offs + before->TextLength;
    } else {
      Offs = Pages.Records[i].EndTableRow;
    }
  } else {
    Offs = ItemEndOffs(main, ItemNo);
  }
}

void TSViroZereEdit::SetViewScrollPos(int X, int Y) {
  FinishLayout();
  // The scroll bars drive the view: the horizontal one counts pixels, the vertical one steps.
  SetHScrollPos(std::max(0, X));
  SetVScrollPos(std::max(0, Y) / std::max(1, GetVSmallStep()));
  UpdateBuffer();
}

void TSViroZereEdit::SetCurPage(int PageNo) {
  FinishLayout();
  if (!IsReady() || PageNo < 1 || PageNo > Pages.PageCount() || !FViroZereEdit) return;
  auto* main = static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData());
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  const int d = Pages.Records[i].StartDrawItemNo;
  auto scrollPageToTop = [&] {
    const TRect r = Pages.GetPageClientRect(PageNo);
    SetViewScrollPos(static_cast<int>(Pages.OffsetDocX), SRVRound(r.Top + Pages.OffsetDocY));
  };
  if (d < 0 || !main->DrawItems || d >= main->DrawItems->Count()) {
    if (PageNo >= Pages.PageCount() + 1 - Pages.EndnotePageCount()) {
      const int e = PageNo + Pages.EndnotePageCount() - Pages.PageCount();
      TCustomRVItemInfo* first = e >= 1 ? GetEndnote(Pages.PageEndnoteStart[static_cast<std::size_t>(e - 1)]) : nullptr;
      TCustomRVData* data = nullptr;
      int itemNo = -1;
      if (first && first != FCurrentNote && GetNoteInfo(first, data, itemNo))
        if (TCustomViroZereEdit* n = StartEditNote(data, itemNo, false)) {
          if (n->GetItemCount() > 0) n->SetSelectionBounds(0, ItemStartOffs(n->GetRVData(), 0), 0,
                                                          ItemStartOffs(n->GetRVData(), 0));
          SetCurrentPage(PageNo);
          scrollPageToTop();
        }
    }
    CalculatePageCount();
    return;
  }
  // Editing goes back to the main document.
  if (FActiveEditor != FViroZereEdit) {
    if (FCurrentNote) ReleaseNoteEditor();
    FActiveEditor = FViroZereEdit;
  }
  SetCurrentPage(PageNo);
  scrollPageToTop();
  int itemNo = -1, offs = -1;
  GetPageStartItemNo(PageNo, itemNo, offs);
  if (itemNo < 0) return;
  if (auto* t = dynamic_cast<TRVTableItemInfo*>(main->GetItem(itemNo))) {
    TRVTableCellData* cell = offs >= 0 && offs < t->RowCount() ? t->GetCells(offs, 0) : nullptr;
    if (cell && cell->ItemCount() > 0) {
      GoToFound(cell, 0, false);
      return;
    }
  }
  FViroZereEdit->SetSelectionBounds(itemNo, std::max(0, offs), itemNo, std::max(0, offs));
}

void TSViroZereEdit::WMSRVChangePage(WPARAM Key, LPARAM) {
  if (Key == 34)
    NextCurPage();
  else
    PriorCurPage();
}

void TSViroZereEdit::WMSRVCaretPage(WPARAM Key, LPARAM Shift) {
  // The header, footer and note editors have no pages of their own to move through.
  if (!IsReady() || !FViroZereEdit || FActiveEditor != FViroZereEdit || Pages.PageCount() <= 0) return;
  TCustomRVData* main = FViroZereEdit->GetRVData();
  if (!main || main->ItemCount() == 0) return;
  const bool down = Key == 34;
  const TRect client = GetSRVClientRect();
  // The caret's place in the view (its line's middle), or the view's top left without one; in a
  // table cell open for editing the caret is the cell editor's (the main text's is not kept then).
  TPoint at(client.Left + 1, client.Top + 1);
  if (const TRect caret = GetDrawnCaretRect(); caret.Left != -1)
    at = TPoint(caret.Left, (caret.Top + caret.Bottom) / 2);
  const int caretItemNo = FViroZereEdit->GetCurItemNo(), caretOffs = FViroZereEdit->GetOffsetInCurItem();
  const int step = GetVSmallStep();
  const int screen = std::max(1, client.Height() / step);
  const int old = GetVScrollPos();
  // The last position that shows a whole screen: the bar's maximum lies a screen further.
  const int last = std::max(0, ScrollBarV->GetMax() - std::max(1, ScrollBarV->GetPageSize()) + 1);
  SetVScrollPos(std::clamp(old + (down ? screen : -screen), 0, std::max(last, std::min(old, ScrollBarV->GetMax()))));
  // Where the caret goes: the main text's place at the caret's place in the moved view; a place
  // in a table goes into the cell of the main document's table that holds it (Cell, CellItemNo,
  // CellOffs), where the view now is.
  int itemNo = -1, offs = -1;
  TCustomRVData* cell = nullptr;
  int cellItemNo = -1, cellOffs = -1;
  auto placeAt = [&](int Y) {
    bool inText = false, inLeft = false, inPage = false;
    const TPoint rv = Pages.ConvertSRVtoRV(TPoint(at.X, Y), inText, inLeft, inPage);
    // A point in a page's notes, margins or the gap between pages has no line of the main text.
    if (!inText) return false;
    TCustomRVFormattedData* data = nullptr;
    bool inOwner = false;
    // Into the closest cell of a table: the point may lie on a border or, with the caret at a
    // table's start, left of the cells.
    static_cast<TCustomRVFormattedData*>(main)->GetItemAtEx(rv.X, rv.Y, data, itemNo, offs, /*FStrict=*/false,
                                                            /*ClosestSubRVData=*/true, inOwner,
                                                            /*IgnoreFloating=*/false, /*CoordRelativeToControl=*/true);
    if (!data || itemNo < 0) return false;
    cell = nullptr;
    for (TCustomRVData* d = data; d && d->GetSourceRVData() != main->GetSourceRVData();) {
      cell = d;
      cellItemNo = itemNo;
      cellOffs = offs;
      TRVStoreSubRVData* location = nullptr;
      d->GetParentInfo(itemNo, location);
      d = d->GetAbsoluteParentData();
      offs = -1;
    }
    if (itemNo < 0 || itemNo >= main->ItemCount()) return false;
    if (cell) return true;
    // In the main text the caret must get on, or the key that follows starts from it again (the
    // view comes back to the caret first).
    return down ? itemNo > caretItemNo || (itemNo == caretItemNo && offs > caretOffs)
                : itemNo < caretItemNo || (itemNo == caretItemNo && offs < caretOffs);
  };
  bool found = false;
  if (GetVScrollPos() != old) {
    // The caret's place, then the nearest places of the view (above first), then (a view of
    // notes alone, a long note running on over pages) the text beyond the view in the key's
    // direction, where the view then goes with the caret.
    found = placeAt(at.Y);
    for (int dy = 8; !found && dy < client.Height(); dy += 8)
      for (const int y : {at.Y - dy, at.Y + dy})
        if (!found && y >= client.Top && y < client.Bottom) found = placeAt(y);
    for (int dy = 8; !found && dy < 64 * client.Height(); dy += 8)
      found = placeAt(down ? client.Bottom + dy : client.Top - dy);
  }
  if (!found) {
    // The view is at its end, or nothing lies beyond: the caret goes to the end (or the start)
    // of the document. A table that ends it holds its end in the cell at the view's foot: the
    // caret after the table is drawn at the table's top, above a last row the page's end cuts.
    if (down && main->GetItem(main->ItemCount() - 1)->StyleNo == ItemKindTable)
      for (int dy = 4; !found && dy < client.Height(); dy += 8) found = placeAt(client.Bottom - dy) && cell;
    if (!found) {
      cell = nullptr;
      itemNo = down ? main->ItemCount() - 1 : 0;
      offs = down ? ItemEndOffs(main, itemNo) : ItemStartOffs(main, itemNo);
    }
  }
  // The caret at the table's start (which a page break may have left pages above) would take the
  // view back there. A selection cannot end inside a cell: it takes in the table.
  if (cell && !(Shift & 1)) {
    const int shown = GetVScrollPos();
    if (auto* holder = dynamic_cast<TCustomRVFormattedData*>(GoToFound(cell, cellItemNo, /*Select=*/false))) {
      if (cellOffs >= 0 && cellItemNo < holder->ItemCount())
        holder->SetSelectionBounds(cellItemNo, cellOffs, cellItemNo, cellOffs);
      // The cell's editor, opened again, may have shown the table's start on the way.
      if (GetVScrollPos() != shown) SetVScrollPos(shown);
      ShowDrawnCaret();
      InvalidateDeferred();
      CalculateCaretPos();
      UpdateBuffer();
      return;
    }
  }
  if (offs < 0) offs = cell && down ? ItemEndOffs(main, itemNo) : ItemStartOffs(main, itemNo);
  FViroZereEdit->SetSelectionBounds(itemNo, offs, itemNo, offs);
  if (Shift & 1) ExtendSelectionFromAnchor();
  // The caret found beyond a view of notes alone, or at the document's end above a view of the
  // last page's foot: the view goes on to it.
  ShowDrawnCaret();
  // The view moved and the caret with it: the view is painted again, the pages are as they were.
  InvalidateDeferred();
  CalculateCaretPos();
  UpdateBuffer();
  // The screen a next key of the same kind shows is drawn unseen once the keys pause (a key held
  // down restarts the wait and draws nothing extra).
  if (const int moved = (GetVScrollPos() - old) * step; moved != 0 && HandleAllocated()) {
    FWarmShift = moved;
    SetQuietTimer(GetHandle(), WarmTimerId, 60);
  }
}

void TSViroZereEdit::PriorCurPage() {
  if (FCurrentPage > 1) SetCurPage(FCurrentPage - 1);
}

void TSViroZereEdit::NextCurPage() {
  if (FCurrentPage < Pages.PageCount()) SetCurPage(FCurrentPage + 1);
}

// ---- scrolling ----------------------------------------------------------------------------------------

void TSViroZereEdit::ScrollToDrawItem(TCustomRVData* RVData, int DrawItemNo, bool ToItemCenter, bool OnlyWhenHidden) {
  FinishLayout();
  if (!FState.Contains(srvs_rvCanFocus) || !FState.Contains(srvs_CanUpdatePosition) || !FViroZereEdit) return;
  auto* main = static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData());
  auto* data = dynamic_cast<TCustomRVFormattedData*>(RVData ? RVData->GetSourceRVData() : nullptr);
  // A table cell open for editing has lent its items to its editor, which lays them out in the
  // cell's place: the draw item is the editor's then (the cell's own lines may be those of before).
  const TCustomRVFormattedData* lines = data;
  if (auto* shown = dynamic_cast<TCustomRVFormattedData*>(RVData); shown && shown != data && data) lines = shown;
  if (!data || !lines->DrawItems || DrawItemNo < 0 || DrawItemNo >= lines->DrawItems->Count()) return;
  // The draw item's box in the main document's coordinates (climbing out of table cells).
  const TRVDrawLineInfo* di = (*lines->DrawItems)[DrawItemNo];
  TRect r(di->Left, di->Top, di->Left + di->Width, di->Top + di->Height);
  for (int guard = 0; data != main && guard < 64; ++guard) {
    auto* cell = dynamic_cast<TRVTableCellData*>(data);
    TRVTableItemInfo* t = cell ? cell->GetTable() : nullptr;
    auto* parent = t ? dynamic_cast<TCustomRVFormattedData*>(cell->GetParentData()) : nullptr;
    // A table nested in a cell open for editing: the table's line is the cell editor's.
    const TCustomRVFormattedData* parentLines = parent;
    if (parent)
      if (auto* shown = dynamic_cast<TCustomRVFormattedData*>(parent->GetRVData())) parentLines = shown;
    if (!parent || !parentLines->DrawItems || t->DrawItemNo < 0 || t->DrawItemNo >= parentLines->DrawItems->Count())
      return;
    const TRVDrawLineInfo* td = (*parentLines->DrawItems)[t->DrawItemNo];
    r = TRect(r.Left + td->Left + cell->FLeft, r.Top + td->Top + cell->FTop, r.Right + td->Left + cell->FLeft,
              r.Bottom + td->Top + cell->FTop);
    // A table in a cell open for editing stands in the cell editor's document: the climb goes on
    // from the cell.
    auto* source = dynamic_cast<TCustomRVFormattedData*>(parent->GetSourceRVData());
    data = source ? source : parent;
  }
  int page = 0;
  const TPoint a = Pages.ConvertRVToSRVEx(TPoint(r.Left - Pages.MainHPos, r.Top - Pages.MainVPosPix), -1, false, false,
                                          page);
  const float z = Pages.GetZoomPercent(page) / 100;
  const TRect R(a.X, a.Y, a.X + SRVRound(r.Width() * z), a.Y + SRVRound(r.Height() * z));
  if (OnlyWhenHidden && R.Top >= 0 && R.Bottom <= Pages.ClientHeight()) return;
  int X, Y;
  if (ToItemCenter) {
    X = (R.Left + R.Right - Pages.ClientWidth()) / 2;
    Y = (R.Top + R.Bottom - Pages.ClientHeight()) / 2;
  } else {
    X = R.Left;
    Y = R.Top;
  }
  const int step = std::max(1, FViroZereEdit->GetVSmallStep());
  X += static_cast<int>(Pages.OffsetDocX);
  Y += static_cast<int>(Pages.OffsetDocY);
  SetViewScrollPos(X - 1, (Y / step - 1) * step);
}

bool TSViroZereEdit::ScrollToItem(TCustomRVData* RVData, int ItemNo, bool SetCaret, bool ToItemEnd, bool ToItemCenter) {
  FinishLayout();
  if (!FState.Contains(srvs_rvCanFocus) || ItemNo < 0 || !RVData || ItemNo >= RVData->ItemCount()) return false;
  if (SetCaret) {
    // The item's document from here on: a cell editor's document may not outlive the caret's move.
    const bool lent = RVData->GetSourceRVData() != RVData;
    if (TCustomRVData* holder = GoToFound(RVData, ItemNo, /*Select=*/false))
      RVData = holder;
    else if (lent)
      return false;
    if (ToItemEnd) {
      const int e = ItemEndOffs(RVData, ItemNo);
      if (RVData->GetSourceRVData() == FViroZereEdit->GetRVData())
        FViroZereEdit->SetSelectionBounds(ItemNo, e, ItemNo, e);
      else if (auto* lines = dynamic_cast<TCustomRVFormattedData*>(RVData);
               lines && RVData != RVData->GetSourceRVData())
        lines->SetSelectionBounds(ItemNo, e, ItemNo, e);  // a cell's item, in the cell's editor
    }
  }
  if (FState.Contains(srvs_CanUpdatePosition))
    ScrollToDrawItem(RVData, RVData->GetItem(ItemNo)->DrawItemNo, ToItemCenter);
  UpdateBuffer();
  return true;
}

// ---- line and column, visible checkpoints -------------------------------------------------------------

void TSViroZereEdit::GetCurrentLineCol(int& Line, int& Column) {
  // The caret's line and column need the lines from its page's start to the caret: the whole
  // layout only when the caret is past the part laid out so far.
  if (FViroZereEdit && IsLayoutPending() &&
      FViroZereEdit->GetCurItemNo() >
          static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData())->LastItemFormatted)
    FinishLayout();
  Line = Column = -1;
  if (!IsReady() || !FViroZereEdit || Pages.PageCount() < 1 || FCurrentPage < 1 || FCurrentPage > Pages.PageCount())
    return;
  // A header, footer or note being edited counts its lines from its own start; the main text
  // from the start of the caret's page.
  TCustomViroZereEdit* editor = FActiveEditor ? FActiveEditor : FViroZereEdit;
  auto* data = static_cast<TCustomRVFormattedData*>(editor->GetRVData());
  if (!data || !data->DrawItems) return;
  const TRVDrawLines& D = *data->DrawItems;
  const int S = editor == FViroZereEdit ? Pages.Records[static_cast<std::size_t>(FCurrentPage - 1)].StartDrawItemNo
                                        : (D.Count() > 0 ? 0 : -1);
  if (S >= D.Count()) return;
  const int item = editor->GetCurItemNo();
  if (item < 0) return;
  int di = -1, offs = 0;
  data->Item2DrawItem(item, editor->GetOffsetInCurItem(), di, offs);
  if (di < 0) return;
  if (S < 0) {
    Line = Column = 1;
    return;
  }
  Line = 0;
  for (int i = S; i <= di && i < D.Count(); ++i) Line += D[i]->FromNewLine || i == S ? 1 : 0;
  // Columns count from 1: the characters before the caret on its line, plus one. An object (a
  // picture, a tab) is one character; its offsets are 0 before it and 1 after it, a text's count
  // from 1. A list's marker is not typed and counts nothing.
  auto isObject = [&](int DrawItemNo) {
    const int style = data->GetItemStyle(D[DrawItemNo]->ItemNo);
    return style < 0 && style != ItemKindListMarker;
  };
  Column = isObject(di) ? offs + 1 : offs;
  for (int i = di; i > S && !D[i]->FromNewLine; --i) Column += isObject(i - 1) ? 1 : D[i - 1]->TextLength;
}

int TSViroZereEdit::FirstVisibleMainItem() {
  auto* main = FViroZereEdit ? static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData()) : nullptr;
  if (!main || !main->DrawItems) return -1;
  const TRVDrawLines& D = *main->DrawItems;
  for (int i = 0; i < D.Count(); ++i) {
    int page = 0;
    const TPoint p =
        Pages.ConvertRVToSRVEx(TPoint(D[i]->Left - Pages.MainHPos, D[i]->Top - Pages.MainVPosPix), -1, false, false, page);
    if (p.Y + SRVRound(D[i]->Height * Pages.GetZoomPercent(page) / 100.0) >= 0) return D[i]->ItemNo;
  }
  return -1;
}

void TSViroZereEdit::CheckCheckpointVisible() {
  if (!IsReady() || !FViroZereEdit) return;
  const TCPEventKind kind = FViroZereEdit->GetCPEventKind();
  if (kind == cpeNone) return;
  TCustomRVData* main = FViroZereEdit->GetRVData();
  const int first = FirstVisibleMainItem();
  TCustomRVData* data = main;
  int item = first - 1;
  RangeSearch = true;
  RangeSearchFirstY = 0;
  RangeSearchLastY = Pages.ClientHeight();
  const TClearOnExit off(RangeSearch);
  bool found = first >= 0 && FindNextCheckpoint(data, item, true);
  if (!found && kind == cpeAsSectionStart && first >= 0) {
    RangeSearch = false;
    data = main;
    item = first + 1;
    found = FindPriorCheckpoint(data, item, true);
  }
  if (!found) {
    data = nullptr;
    item = -1;
  }
  RangeSearch = false;
  if (OnCheckpointVisible && (data != OldCPRVData || item != OldCPItemNo)) {
    OnCheckpointVisible(this, data, item);
    OldCPRVData = data;
    OldCPItemNo = item;
  }
}

// ---- browsing with wrap-around --------------------------------------------------------------------

bool TSViroZereEdit::BrowseWrap(TSRVBrowseTarget Target, const std::vector<int>& StyleNo, bool Forward) {
  FinishLayout();
  TSRVItemTest test;
  switch (Target) {
    case srvbtHeadings: test = srvnavigation_detail::IsHeading; break;
    case srvbtHyperlinks: test = srvnavigation_detail::IsJump; break;
    default:
      test = [&StyleNo](TCustomRVData* D, int I) {
        return StyleNo.empty() || std::find(StyleNo.begin(), StyleNo.end(), D->GetItem(I)->StyleNo) != StyleNo.end();
      };
  }
  const bool select = Target != srvbtHeadings;
  if (CurSearch(Forward, test, select)) return true;
  if (!IsReady() || !FViroZereEdit) return false;
  TCustomRVData* data = FViroZereEdit->GetRVData();
  int item = Forward ? -1 : data->ItemCount();
  if (!FindItemWalk(Forward, test, data, item)) return false;
  const TSRVStateOff noPainting(FState);
  GoToFound(data, item, select);
  ScrollToItem(data, item, false, false, false);
  return true;
}
