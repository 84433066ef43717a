// Small questions asked of a formatted document by the caret, keyboard navigation, paragraph
// commands, printing and painting: displayed paragraphs with hidden items in between, whether a
// draw item starts a paragraph or a line, line numbers counted through sub-documents, the caret
// rectangle of a position, page-dependent widths and repaint requests of draw items.
#include <algorithm>
#include <utility>

#include "engine/document/RVTextItems.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/layout/RVSelectionLook.h"
#include "platform/ui/Controls.h"

// Prefers the object that GetRVData returns, which may differ from Data, and falls back to Data
// itself when that object is missing or not formatted. The result is null when neither is
// formatted.
TCustomRVFormattedData* RVFormattedOf(TCustomRVData* Data) {
  if (!Data) return nullptr;
  if (TCustomRVData* d = Data->GetRVData())
    if (TCustomRVFormattedData* f = d->AsFormattedData()) return f;
  return Data->AsFormattedData();
}

// ---- displayed paragraphs ---------------------------------------------------------------------------

int TCustomRVFormattedData::GetDisplayedParaNoEx(int ItemNo, int Default) {
  // The item right after the previous visible one decides, even if it is hidden: with item 3
  // visible, item 4 hidden and ItemNo 5, Default is returned unless item 4 starts a paragraph.
  const int prev = GetPrevVisibleItemNo(ItemNo);
  if (prev >= 0 && !IsParaStart(prev + 1)) return Default;
  return GetDisplayedParaNo(ItemNo);
}

// Running out of visible items counts as a paragraph start, so the last visible item closes its
// paragraph.
bool TCustomRVFormattedData::IsNextVisibleParaStart(int ItemNo) {
  const int next = GetNextVisibleItemNo(ItemNo);
  return next < 0 || IsParaStart(next);
}

bool TCustomRVFormattedData::IsNextVisibleFromNewLine(int ItemNo) {
  const int next = GetNextVisibleItemNo(ItemNo);
  return next < 0 || IsFromNewLine(next);
}

// Walks back over hidden items and continuations to a visible item that starts a displayed
// paragraph. It stops at 0 even if item 0 is hidden, and an empty document also gives 0. An ItemNo
// past the end is taken as the last item.
int TCustomRVFormattedData::GetParaFirstItemNo(int ItemNo) {
  int i = std::min(ItemNo, ItemCount() - 1);
  while (i > 0 && (IsInvisibleItem(i) || !IsDisplayedParaStart(i))) --i;
  return std::max(i, 0);
}

// The same walk as GetParaFirstItemNo, but any displayed line break ends it, so a section may
// begin inside a paragraph.
int TCustomRVFormattedData::GetParaSectionFirstItemNo(int ItemNo) {
  int i = std::min(ItemNo, ItemCount() - 1);
  while (i > 0 && (IsInvisibleItem(i) || !IsDisplayedFromNewLine(i))) --i;
  return std::max(i, 0);
}

void TCustomRVFormattedData::GetDisplayedParaBounds(int First, int Last, int& FirstItemNo, int& LastItemNo) {
  FirstItemNo = GetParaFirstItemNo(First);
  LastItemNo = ItemCount() - 1;
  // Only a visible start ends the range, so hidden items before it stay with this paragraph: with
  // Last 4, item 5 hidden and item 6 a visible start, LastItemNo is 5. Without a further start the
  // range runs to the last item.
  for (int i = Last + 1; i < ItemCount(); ++i)
    if (!IsInvisibleItem(i) && IsDisplayedParaStart(i)) {
      LastItemNo = i - 1;
      break;
    }
}

void TCustomRVFormattedData::GetDisplayedParaSectionBounds(int First, int Last, int& FirstItemNo, int& LastItemNo) {
  FirstItemNo = GetParaSectionFirstItemNo(First);
  LastItemNo = ItemCount() - 1;
  for (int i = Last + 1; i < ItemCount(); ++i)
    if (!IsInvisibleItem(i) && IsDisplayedFromNewLine(i)) {
      LastItemNo = i - 1;
      break;
    }
}

int TCustomRVFormattedData::GetFirstVisibleItemNo() { return GetNextVisibleItemNo(-1); }

int TCustomRVFormattedData::GetLastVisibleItemNo() { return GetPrevVisibleItemNo(ItemCount()); }

// ItemNo itself is not examined, so passing ItemCount() searches from the last item. The result is
// -1 when nothing visible precedes it.
int TCustomRVFormattedData::GetPrevVisibleItemNo(int ItemNo) {
  for (int i = std::min(ItemNo, ItemCount()) - 1; i >= 0; --i)
    if (!IsInvisibleItem(i)) return i;
  return -1;
}

int TCustomRVFormattedData::GetNextVisibleItemNo(int ItemNo) {
  for (int i = std::max(ItemNo, -1) + 1; i < ItemCount(); ++i)
    if (!IsInvisibleItem(i)) return i;
  return -1;
}

// ---- draw-item predicates ------------------------------------------------------------------------------

bool TCustomRVFormattedData::IsDrawItemItemStart(int DrawItemNo) {
  // One item may be split into several draw items; only its first piece follows a piece with a
  // different ItemNo.
  return DrawItemNo == 0 || (*DrawItems)[DrawItemNo - 1]->ItemNo != (*DrawItems)[DrawItemNo]->ItemNo;
}

bool TCustomRVFormattedData::IsDrawItemParaStart(int DrawItemNo) {
  if (DrawItemNo == 0) return true;
  // Later pieces of a wrapped item share its ItemNo and must not pass for a new paragraph,
  // although the item itself may start one.
  return (*DrawItems)[DrawItemNo - 1]->ItemNo != (*DrawItems)[DrawItemNo]->ItemNo &&
         IsDisplayedParaStart((*DrawItems)[DrawItemNo]->ItemNo);
}

bool TCustomRVFormattedData::IsDrawItemParaSectionStart(int DrawItemNo) {
  if (DrawItemNo == 0) return true;
  return (*DrawItems)[DrawItemNo - 1]->ItemNo != (*DrawItems)[DrawItemNo]->ItemNo &&
         IsDisplayedFromNewLine((*DrawItems)[DrawItemNo]->ItemNo);
}

bool TCustomRVFormattedData::IsDrawItemParaEnd(int DrawItemNo) {
  // The last draw item ends its paragraph, and -1, the place before the first draw item, is
  // treated as an end too. This also keeps the access to the next draw item in range.
  if (DrawItemNo == -1 || DrawItemNo >= DrawItems->Count() - 1) return true;
  TRVDrawLineInfo* next = (*DrawItems)[DrawItemNo + 1];
  return next->ItemNo != (*DrawItems)[DrawItemNo]->ItemNo && IsDisplayedParaStart(next->ItemNo);
}

bool TCustomRVFormattedData::IsDrawItemFromNewLine(int DrawItemNo) {
  TRVDrawLineInfo* d = (*DrawItems)[DrawItemNo];
  if (d->FromNewLine) return true;
  if (DrawItemNo == 0) return false;
  TRVDrawLineInfo* prev = (*DrawItems)[DrawItemNo - 1];
  // The marker carries the new-line flag for its line, so the first draw item after it counts as a
  // line start although its own flag is off.
  return prev->ItemNo != d->ItemNo && GetItem(prev->ItemNo)->StyleNo == ItemKindListMarker;
}

bool TCustomRVFormattedData::IsDrawItemLastOnWrappedLine(int DrawItemNo) {
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems->Count() - 1) return false;
  TRVDrawLineInfo* next = (*DrawItems)[DrawItemNo + 1];
  if (!next->FromNewLine) return false;
  // The next line is a wrap when it continues the same item, or when it begins with an item that
  // has no displayed line break of its own. A break that belongs to the document gives false.
  return next->ItemNo == (*DrawItems)[DrawItemNo]->ItemNo || !IsDisplayedFromNewLine(next->ItemNo);
}

bool TCustomRVFormattedData::IsDrawItemStartsTheSecondParaLine(int DrawItemNo) {
  if (DrawItemNo <= 0 || DrawItemNo >= DrawItems->Count()) return false;
  if (!(*DrawItems)[DrawItemNo]->FromNewLine || IsDrawItemParaStart(DrawItemNo)) return false;
  // Goes back to the start of the previous line; if that line opens the paragraph, this one is the
  // second.
  int prev = DrawItemNo - 1;
  while (prev > 0 && !(*DrawItems)[prev]->FromNewLine) --prev;
  return IsDrawItemParaStart(prev);
}

bool TCustomRVFormattedData::IsDrawItemStartsTheLastParaLine(int DrawItemNo) {
  const int n = DrawItems->Count();
  if (DrawItemNo < 0 || DrawItemNo >= n) return false;
  if (!(*DrawItems)[DrawItemNo]->FromNewLine || IsDrawItemParaStart(DrawItemNo)) return false;
  // Looks for the start of the following line. This line is the last of its paragraph if that
  // start opens a new paragraph or does not exist.
  int next = DrawItemNo + 1;
  while (next < n && !(*DrawItems)[next]->FromNewLine) ++next;
  return next >= n || IsDrawItemParaStart(next);
}

bool TCustomRVFormattedData::DrawItemSkipsChars(int DrawItemNo) {
  TRVDrawLineInfo* d = (*DrawItems)[DrawItemNo];
  TCustomRVItemInfo* item = GetItem(d->ItemNo);
  if (item->StyleNo < 0) return false;
  const int end = d->Offs + d->TextLength;  // 1-based offset after the draw item's last character
  // Text is left over only if the offset after the piece still lies within the item. With Offs 1
  // and TextLength 5, end is 6: a 5-character item has nothing left, while in an 8-character item
  // a next piece at Offs 7 means that character 6 is not drawn.
  if (end > static_cast<int>(item->ItemText.size())) return false;
  if (DrawItemNo + 1 < DrawItems->Count()) {
    TRVDrawLineInfo* next = (*DrawItems)[DrawItemNo + 1];
    if (next->ItemNo == d->ItemNo && next->Offs == end) return false;
  }
  return true;
}

bool TCustomRVFormattedData::IsMultiParagraphSelection() {
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  if (s < 0 || e < 0 || (s == e && so == eo)) return false;
  // The search begins after s, because a paragraph start at the selection's own first draw item
  // divides nothing. Draw item e is included, so a selection that merely reaches the next
  // paragraph's first draw item counts as several paragraphs.
  for (int i = s + 1; i <= e && i < DrawItems->Count(); ++i)
    if (IsDrawItemParaStart(i)) return true;
  return false;
}

bool TCustomRVFormattedData::IsWholeParagraphSelection() {
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  if (s < 0 || e < 0 || (s == e && so == eo)) return false;
  int si, sio, ei, eio;
  DrawItem2Item(s, so, si, sio);
  DrawItem2Item(e, eo, ei, eio);
  if (si < 0 || ei < 0) return false;
  // Both ends must lie at the outer edges of their items, otherwise part of the first or last item
  // is unselected.
  if (sio > GetOffsBeforeItem(si) || eio < GetOffsAfterItem(ei)) return false;
  // A selection that begins right behind a list marker still covers the whole paragraph, since the
  // marker precedes the first selected item.
  const bool afterMarker = si > 0 && GetItem(si - 1)->StyleNo == ItemKindListMarker;
  if (!IsDisplayedParaStart(si) && !afterMarker) return false;
  const int next = GetNextVisibleItemNo(ei);
  return next < 0 || IsDisplayedParaStart(next);
}

// ---- lines ------------------------------------------------------------------------------------------

int TCustomRVFormattedData::GetItemLineCount(int ItemNo) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  std::unique_ptr<TRVStoreSubRVData> state;
  int count = 0;
  // Bounds the walk should an item keep returning sub-documents.
  int guard = 0;
  for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d && guard < 1000000;
       d = item->GetSubRVData(state, rvdNext, d), ++guard)
    if (TCustomRVFormattedData* f = RVFormattedOf(d)) count += f->GetLineCount(-1, false);
  return count;
}

int TCustomRVFormattedData::GetLineCount(int DrawItemNo, bool BeforeItem) {
  const int n = DrawItems->Count();
  if (n == 0) return 0;
  // An index out of range, such as the -1 passed for sub-documents, asks for the lines of the
  // whole document.
  if (DrawItemNo < 0 || DrawItemNo >= n) {
    DrawItemNo = n - 1;
    BeforeItem = false;
  }
  const int last = BeforeItem ? DrawItemNo - 1 : DrawItemNo;
  int count = 0;
  for (int i = 0; i <= last; ++i) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (item->GetBoolValue(rvbpHasSubRVData)) {
      // An item with sub-documents counts once, at its first draw item, as its inner lines plus
      // one line for the place before it and one for the place after it. GetPositionAtLine counts
      // down by the same two lines.
      if (IsDrawItemItemStart(i)) count += GetItemLineCount(d->ItemNo) + 2;
    } else if (d->FromNewLine) {
      ++count;
    }
  }
  // Before an item, the line it starts is counted but its contents are not: an item with 5 inner
  // lines at the top of the document gives 1 before it and 7 after it.
  if (BeforeItem && (*DrawItems)[DrawItemNo]->FromNewLine) ++count;
  return count;
}

int TCustomRVFormattedData::GetLineNoEx(int ItemNo, int ItemOffs, bool IsLineBegin, TCustomRVData* RootRVData) {
  TCustomRVFormattedData* data = this;
  int result = 0;
  bool countHere = true;  // false when the position lies before the first item of data
  // Each round adds the lines within one document, then climbs to the document that holds it. Take
  // a position on the first line of a second cell, where the first cell has 2 lines and 4 lines
  // precede the table: 1 + 2 + 1 for the table's start + 4 gives 8.
  for (int depth = 0; data && depth < MaxNestingDepth; ++depth) {
    if (countHere) {
      int dNo, dOffs;
      data->Item2DrawItem(ItemNo, ItemOffs, dNo, dOffs, 0);
      if (dNo < 0) return depth == 0 ? 0 : result;
      if (IsLineBegin) data->ShiftPosToTheNewLine(dNo, dOffs);
      result += data->GetLineCount(dNo, ItemOffs <= data->GetOffsBeforeItem(ItemNo));
    }
    // Without a root the number is relative to the innermost document. The root is compared in all
    // three forms because it may be represented by another data object.
    if (!RootRVData || data == RootRVData || data == RootRVData->GetSourceRVData() ||
        data == RootRVData->GetRVData())
      return result;
    // Up through the item that holds this document: its sub-documents before this one, the line
    // of its start, and the lines of the parent document up to the end of the item before it.
    int parentItemNo = -1;
    TRVStoreSubRVData* location = nullptr;
    data->GetParentInfo(parentItemNo, location);
    TCustomRVFormattedData* parent = RVFormattedOf(data->GetParentData());
    if (!parent || parentItemNo < 0 || parentItemNo >= parent->ItemCount()) return result;
    TCustomRVItemInfo* parentItem = parent->GetItem(parentItemNo);
    std::unique_ptr<TRVStoreSubRVData> state;
    int guard = 0;
    for (TCustomRVData* d = parentItem->GetSubRVData(state, rvdFirst); d && guard < 1000000;
         d = parentItem->GetSubRVData(state, rvdNext, d), ++guard) {
      TCustomRVFormattedData* f = RVFormattedOf(d);
      if (f == data || d == data) break;
      if (f) result += f->GetLineCount(-1, false);
    }
    // Stands for the line before the holding item's contents, the first of the two extra lines
    // that GetLineCount adds.
    result += 1;
    // If the holder is the first item, its document has no earlier lines to add, but the climb
    // must still go on to the levels above.
    countHere = parentItemNo > 0;
    if (countHere) {
      ItemNo = parentItemNo - 1;
      ItemOffs = parent->GetOffsAfterItem(ItemNo);
    }
    // The shift to a new line concerns the original position only; the levels above are measured
    // at the end of an item.
    IsLineBegin = false;
    data = parent;
  }
  return result;
}

bool TCustomRVFormattedData::GetPositionInItem(int ThisItemNo, int& LineNo, TCustomRVData*& RVData, int& ItemNo,
                                               int& Offs) {
  // LineNo is shared by reference: each sub-document that does not contain the line subtracts its
  // own lines, so the next one continues with the remainder.
  TCustomRVItemInfo* item = GetItem(ThisItemNo);
  std::unique_ptr<TRVStoreSubRVData> state;
  int guard = 0;
  for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d && guard < 1000000;
       d = item->GetSubRVData(state, rvdNext, d), ++guard)
    if (TCustomRVFormattedData* f = RVFormattedOf(d))
      if (f->GetPositionAtLine(LineNo, RVData, ItemNo, Offs)) return true;
  return false;
}

bool TCustomRVFormattedData::GetPositionAtLine(int& LineNo, TCustomRVData*& RVData, int& ItemNo, int& Offs) {
  const int n = DrawItems->Count();
  for (int i = 0; i < n; ++i) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (d->FromNewLine) {
      // LineNo counts down and the line that brings it to zero is the answer, so 1 or less selects
      // the first line. When the function returns false, LineNo has been reduced by the lines
      // passed, which GetPositionInItem relies on.
      --LineNo;
      if (LineNo <= 0) {
        RVData = this;
        ItemNo = d->ItemNo;
        Offs = item->StyleNo >= 0 ? d->Offs : 0;
        // A position on a list marker is moved to the start of the next visible item, if there is
        // one.
        if (item->StyleNo == ItemKindListMarker) {
          const int next = GetNextVisibleItemNo(ItemNo);
          if (next >= 0) {
            ItemNo = next;
            Offs = GetOffsBeforeItem(next);
          }
        }
        return true;
      }
    }
    if (item->GetBoolValue(rvbpHasSubRVData) && IsDrawItemItemStart(i)) {
      if (GetPositionInItem(d->ItemNo, LineNo, RVData, ItemNo, Offs)) return true;
      // The place after the item's contents is a line of its own, so the position returned for it
      // is behind the item.
      --LineNo;
      if (LineNo <= 0) {
        RVData = this;
        ItemNo = d->ItemNo;
        Offs = GetOffsAfterItem(ItemNo);
        return true;
      }
    }
  }
  return false;
}

void TCustomRVFormattedData::ExpandToLines(int ItemNo1, int Offs1, int ItemNo2, int Offs2, int& DItemNo1,
                                           int& DItemNo2) {
  int o;
  const int n = DrawItems->Count();
  Item2DrawItem(ItemNo1, Offs1, DItemNo1, o, 0);
  if (DItemNo1 >= 0) {
    // An offset at a wrap belongs to the end of one piece and to the start of the next. The next
    // piece is taken here, so the range begins with the line that follows the wrap and not with
    // the one before it.
    if (DItemNo1 + 1 < n && (*DrawItems)[DItemNo1 + 1]->ItemNo == ItemNo1 &&
        GetItem(ItemNo1)->StyleNo >= 0 && (*DrawItems)[DItemNo1 + 1]->Offs == Offs1)
      ++DItemNo1;
    while (DItemNo1 > 0 && !(*DrawItems)[DItemNo1]->FromNewLine) --DItemNo1;
    // The marker is left out of the range when text follows it on the same line; a marker alone on
    // its line stays.
    if (GetItem((*DrawItems)[DItemNo1]->ItemNo)->StyleNo == ItemKindListMarker && DItemNo1 + 1 < n &&
        !(*DrawItems)[DItemNo1 + 1]->FromNewLine)
      ++DItemNo1;
  }
  // The second end is extended forward to the last draw item before the next line start. An end
  // that maps to no draw item keeps its negative index.
  Item2DrawItem(ItemNo2, Offs2, DItemNo2, o, 1);
  if (DItemNo2 >= 0)
    while (DItemNo2 + 1 < n && !(*DrawItems)[DItemNo2 + 1]->FromNewLine) ++DItemNo2;
}

// ---- the caret rectangle --------------------------------------------------------------------------------

void TCustomRVFormattedData::GetCoordsOfDrawItem(int DrawItemNo, int DrawItemOffs, int& X, int& Top, int& Bottom) {
  // An invalid index leaves X, Top and Bottom untouched, so callers must initialize them.
  // GetCoordsOf behaves the same way when the position has no draw item.
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems->Count()) return;
  TRVDrawLineInfo* d = (*DrawItems)[DrawItemNo];
  Top = GetTransformedDItemTop(DrawItemNo);
  Bottom = Top + d->Height;
  TCustomRVItemInfo* item = GetItem(d->ItemNo);
  // Without characters there are only two caret places, the left edge and the right edge.
  if (item->StyleNo < 0 || d->TextLength == 0) {
    X = DrawItemOffs > GetOffsBeforeDrawItem(DrawItemNo) ? d->Left + d->Width : d->Left;
    return;
  }
  std::vector<int> pos;
  GetDrawItemCaretPositions(DrawItemNo, pos);
  // Offsets are 1-based and caret positions 0-based: offset 3 gives pos[2], the place after two
  // characters. The clamp allows TextLength itself, the place after the last character, so pos
  // needs TextLength + 1 entries.
  const int b = std::clamp(DrawItemOffs - 1, 0, d->TextLength);
  X = d->Left + pos[static_cast<std::size_t>(b)];
}

void TCustomRVFormattedData::GetCoordsOf(int ItemNo, int Offs, int& X, int& Top, int& Bottom) {
  int dNo, dOffs;
  Item2DrawItem(ItemNo, Offs, dNo, dOffs, 2);
  if (dNo >= 0) GetCoordsOfDrawItem(dNo, dOffs, X, Top, Bottom);
}

// ---- printing widths --------------------------------------------------------------------------------------

void TCustomRVFormattedData::AdjustItemsPrintingWidth(int FirstDrawItemNo, int LastDrawItemNo, int FirstItemPart,
                                                      int PageNo, int PageCount, const TRVScreenAndDevice* PSaD) {
  (void)FirstItemPart;
  const int n = DrawItems->Count();
  TCanvas* canvas = GetCanvas();
  for (int i = std::max(FirstDrawItemNo, 0); i <= LastDrawItemNo && i < n; ++i) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    // Text keeps its formatted width; only non-text items that report a printing width are
    // changed. That width is computed from the page number and page count, so a width set for one
    // page may not suit another.
    if (item->StyleNo >= 0 || !item->GetBoolValueEx(rvbpHasPrintingWidth, GetRVStyle())) continue;
    ChangeDItemWidth(i, item->GetFinalPrintingWidth(canvas, d, this, PageNo, PageCount, PSaD));
  }
}

void TCustomRVFormattedData::AdjustAllItemsPrintingWidth(int PageNo, int PageCount, const TRVScreenAndDevice* PSaD) {
  AdjustItemsPrintingWidth(0, DrawItems->Count() - 1, -1, PageNo, PageCount, PSaD);
}

// ---- repaint requests ----------------------------------------------------------------------------------------

TRect TCustomRVFormattedData::DrawItemClientRect(int DrawItemNo, int Spacing) {
  ResetSubCoords();
  TRVDrawLineInfo* d = (*DrawItems)[DrawItemNo];
  const int top = GetTransformedDItemTop(DrawItemNo);
  // Subtracting the scroll offsets turns document coordinates into client ones. With Left 100,
  // Width 40, Spacing 5 and a horizontal offset of 20, the rectangle runs from 75 to 125.
  const int dx = GetHOffs(), dy = GetVOffs();
  return TRect(d->Left - Spacing - dx, top - Spacing - dy, d->Left + d->Width + Spacing - dx,
               top + d->Height + Spacing - dy);
}

void TCustomRVFormattedData::InvalidateDrawItem(int DrawItemNo, int Spacing, bool FromLiveSpelling) {
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems->Count()) return;
  InvalidateRect(DrawItemClientRect(DrawItemNo, Spacing), FromLiveSpelling);
}

void TCustomRVFormattedData::InvalidateDrawItemLook(int DrawItemNo, int Spacing) {
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems->Count()) return;
  InvalidateLookRect(DrawItemClientRect(DrawItemNo, Spacing));
}

TRVSelectionPlace SelectionPlaceOf(TCustomRVFormattedData& Data) {
  TRVSelectionPlace p;
  Data.GetSelBounds(p.StartNo, p.EndNo, p.StartOffs, p.EndOffs, /*Normalize=*/true);
  const int count = Data.DrawItems->Count();
  // A cell's lines belong to its table's document, whose repaint takes the other selections too.
  // No selection at all (none made, or one just dropped) highlights nothing, as an empty one.
  const bool none = p.StartNo < 0 && p.EndNo < 0;
  // Equal offsets make a missing selection compare as an empty one, with start and end the same.
  if (none) p.StartOffs = p.EndOffs = 0;
  // Plain means that the ends can be used as draw item indexes of the root document. Selections
  // inside an item, in a sub-document or with an end outside the list are not plain and lead to a
  // full repaint.
  p.Plain = Data.GetRootData() == &Data && !Data.FPartialSelectedItem &&
            (none || (p.StartNo >= 0 && p.EndNo >= 0 && p.StartNo < count && p.EndNo < count));
  return p;
}

namespace {

// The lines' band of RefreshSelectionLook: false where the control's look is to be repainted whole.
bool SelectionChangeBand(TCustomRVFormattedData& Data, const TRVSelectionPlace& Before, TRect& Band, bool& None) {
  None = false;
  // The selection is read again here, so the caller must take Before ahead of the change and call
  // this after it.
  const TRVSelectionPlace after = SelectionPlaceOf(Data);
  if (!Before.Plain || !after.Plain) return false;
  using TPlace = std::pair<int, int>;
  // Pairs compare by draw item first and by offset second, which is the order of positions in the
  // document.
  const TPlace s0{Before.StartNo, Before.StartOffs}, e0{Before.EndNo, Before.EndOffs};
  const TPlace s1{after.StartNo, after.StartOffs}, e1{after.EndNo, after.EndOffs};
  // The span between the ends that moved: an empty selection highlights nothing.
  TPlace from, to;
  // Nothing needs repainting when both selections are empty, wherever they lie, or when neither
  // end moved.
  None = (s0 == e0 && s1 == e1) || (s0 == s1 && e0 == e1);
  if (None) return true;
  // An empty side leaves the other selection as the span. If one end stayed, only the stretch the
  // other passed over counts: an end moved from draw item 5 to 7 repaints those lines, however far
  // back the start is. If both moved, the span covers both selections.
  if (s0 == e0)
    from = s1, to = e1;
  else if (s1 == e1)
    from = s0, to = e0;
  else if (s0 == s1)
    from = std::min(e0, e1), to = std::max(e0, e1);
  else if (e0 == e1)
    from = std::min(s0, s1), to = std::max(s0, s1);
  else
    from = std::min(s0, s1), to = std::max(e0, e1);
  // Whole lines, from the first one's first draw item to the last one's last.
  TRVDrawLines& items = *Data.DrawItems;
  const int count = items.Count();
  int a = from.first, b = to.first;
  while (a > 0 && !items.Get(a)->FromNewLine) --a;
  while (b + 1 < count && !items.Get(b + 1)->FromNewLine) ++b;
  // A selection changed over many lines repaints the control's look: a band of more than
  // screens is not worth measuring line by line.
  constexpr int ManyDrawItems = 2000;
  if (b - a > ManyDrawItems) return false;
  // The highlight fills the lines' heights, and the lines' ink may reach a little past them.
  constexpr int Spacing = 4;
  Data.ResetSubCoords();
  int top = 0, bottom = 0;
  // Draw items on a line may differ in top and height, so the band takes the extremes of them all.
  for (int i = a; i <= b; ++i) {
    const int t = Data.GetTransformedDItemTop(i);
    top = i == a ? t : std::min(top, t);
    bottom = i == a ? t + items.Get(i)->Height : std::max(bottom, t + items.Get(i)->Height);
  }
  const int dy = Data.GetVOffs();
  // Both edges move up by the scroll offset while the spacing pushes them apart: 100 to 120 with
  // an offset of 30 becomes 66 to 94.
  top -= Spacing + dy;
  bottom += Spacing - dy;
  // Across the whole width: a line's highlight may reach past its last draw item to the end of
  // the paragraph's area.
  const int w = std::max(Data.GetWidth(), Data.DocumentWidth) + 2 * Spacing;
  // The band extends one full width to the left of the document's origin and two to the right, so
  // it does not depend on where the lines begin or end.
  Band = TRect(-Data.GetHOffs() - w, top, 2 * w - Data.GetHOffs(), bottom);
  return true;
}

}  // namespace

void RefreshSelectionLook(TCustomRVFormattedData& Data, const TRVSelectionPlace& Before, bool Now) {
  TRect band;
  bool none = false;
  if (!SelectionChangeBand(Data, Before, band, none)) {
    Data.RefreshControlLook(Now);
    return;
  }
  // If nothing changed, no area is marked, yet a request for an immediate update below is still
  // passed on.
  if (!none) Data.InvalidateLookRect(band);
  if (Now)
    if (auto* c = dynamic_cast<TControl*>(Data.GetParentControl())) c->Update();
}

void TCustomRVFormattedData::InvalidateHighlightedJump() {
  // A negative first index means that no jump is highlighted. Otherwise both bounds are inclusive,
  // and InvalidateDrawItemLook skips indexes that no longer exist after the list has shrunk.
  if (LastJumpDIMovedAboveFirst < 0) return;
  for (int i = LastJumpDIMovedAboveFirst; i <= LastJumpDIMovedAboveLast; ++i) InvalidateDrawItemLook(i, 5);
}
