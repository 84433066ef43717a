/*
 * Binds a ruler to an editor so that each reflects the other. Editor events for caret, scrolling,
 * resizing and paragraph style refresh the ruler's inset, indents, tabs, list level, margins and
 * table columns or rows. In the other direction, drags on the ruler arrive in the Do... overrides,
 * which convert ruler units to pixels or document units and write them to the editor. FUpdating is
 * raised while the ruler is filled, so that the change notifications this causes are not written
 * back. Table geometry is compared with a stored key first, and the list and table states decide
 * which indents are shown.
 */
#include "ui/companions/RVRuler.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVIntProperty.h"
#include "platform/ui/Messages.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVALocalize.h"

namespace {
// Posted to the ruler itself: read the table once the editor has finished moving the caret.
constexpr Cardinal WM_RULER_UPDATETABLE = WM_USER + 1;

// Restores a flag however the scope ends.
struct TFlagScope {
  bool& Flag;
  // The earlier value is put back rather than false, so an inner scope that ends inside an outer
  // one leaves the flag raised.
  bool Old;
  explicit TFlagScope(bool& F) : Flag(F), Old(F) { Flag = true; }
  ~TFlagScope() { Flag = Old; }
};
}  // namespace

TRVRuler::TRVRuler(TComponent* AOwner) : TRuler(AOwner) { SetInset(0); }

// The registered handlers capture this ruler, so they have to be gone before it is. An editor that
// is still set must therefore be alive at this point.
TRVRuler::~TRVRuler() { SetViroZereEdit(nullptr); }

// While the ruler is loading, the pointer is stored but no handler is registered. Setting the same
// editor again does nothing, so handlers are not registered twice this way.
void TRVRuler::SetViroZereEdit(TCustomViroZereEdit* Value) {
  if (Value == FViroZereEdit) return;
  if (FViroZereEdit) UnhookEditor();
  FViroZereEdit = Value;
  if (FViroZereEdit && !GetLoading()) HookEditor();
}

void TRVRuler::SetRVRulerOptions(TRVRulerOptions Value) {
  if (Value == FRVRulerOptions) return;
  FRVRulerOptions = Value;
  RepaintRuler();
}

// Handlers are registered under this ruler as the key, which is how UnhookEditor finds them again.
// A vertical ruler gets no caret handler, so it follows the caret through paragraph style changes
// and resizing.
void TRVRuler::HookEditor() {
  TCustomViroZereEdit* e = FViroZereEdit;
  if (GetRulerType() == rtHorizontal) {
    e->RegisterCaretMoveHandler(this, [this](TObject*) { EditorCaretMoved(); });
    e->RegisterHScrollHandler(this, [this](TObject*) { AdjustPosition(); });
    if (TRVStyle* st = e->GetStyle()) SetDefaultTabWidth(st->DefTabWidth / DocUnitsPerRulerUnit());
  } else {
    e->RegisterVScrollHandler(this, [this](TObject*) { AdjustPosition(); });
  }
  e->RegisterCurParaStyleChangeHandler(this, [this](TObject*) { UpdateFromCurrentParagraph(); });
  e->RegisterResizeHandler(this, [this](TObject*) { EditorResized(); });
}

void TRVRuler::UnhookEditor() {
  if (FSaveX >= 0) FViroZereEdit->ClearGuideLine();  // this ruler's line (a drag running)
  FSaveX = -1;
  // Both scroll handlers are removed whatever the ruler's type, so the type at hooking time need
  // not be remembered.
  FViroZereEdit->UnregisterCaretMoveHandler(this);
  FViroZereEdit->UnregisterHScrollHandler(this);
  FViroZereEdit->UnregisterVScrollHandler(this);
  FViroZereEdit->UnregisterCurParaStyleChangeHandler(this);
  FViroZereEdit->UnregisterResizeHandler(this);
}

void TRVRuler::EditorResized() {
  AdjustPosition();
  UpdateRulerMargins();
  UpdateTableEditor();
}

// Computes where the document starts on the ruler, from the editor's frame and its scroll
// position. FRulerInset keeps the value that the guide line code subtracts from pointer positions.
void TRVRuler::AdjustPosition() {
  TCustomViroZereEdit* e = FViroZereEdit;
  if (!e || !FRVRulerOptions.Contains(rvroAutoAdjustInset)) return;
  // Where the editor's client area starts in its parent (past a frame the window system draws).
  TPoint origin(e->GetLeft(), e->GetTop());
  // Mapping the client corner to the screen and back into the parent includes the frame. An editor
  // at left 10 with a frame of 2 pixels gives origin.X 12, and so an offset of 2 below. Without
  // window handles the offset is 0.
  if (TWinControl* parent = e->GetParent(); parent && e->HandleAllocated() && parent->HandleAllocated()) {
    origin = TPoint(0, 0);
    ClientToScreen(e->GetHandle(), &origin);
    ScreenToClient(parent->GetHandle(), &origin);
  }
  if (GetRulerType() == rtVertical) {
    // The vertical scroll position counts small steps, not pixels. With a frame of 2, position 3
    // and a step of 10, the inset is 2 - 30 = -28.
    FRulerInset = origin.Y - e->GetTop() - e->GetVScrollPos() * e->GetVSmallStep();
    SetInset(FRulerInset);
    return;
  }
  const int b = origin.X - e->GetLeft();
  FRulerInset = b - e->GetHScrollPos();
  // FRulerInset stays measured from the left in both directions, while the displayed inset of a
  // right-to-left ruler is measured from the other side. Width 800, no scrolling, text 600, offset
  // 2 and margins of 20 each give 800 - 600 - 2 - 20 - 20 - 1 = 157.
  if (!UseRightToLeftRuler())
    SetInset(FRulerInset);
  else
    SetInset(e->GetWidth() + e->GetHScrollPos() - e->GetEditRVData()->TextWidth - b - e->GetLeftMargin() -
             e->GetRightMargin() - 1);
}

// The factor between the ruler's unit and the unit of the style's lengths: multiply to go to the
// document, divide to come back. With styles in twips and 72 points to the ruler unit it is 72 *
// 20 = 1440. Without an editor or a style, pixels are assumed.
Extended TRVRuler::DocUnitsPerRulerUnit() const {
  TRVStyle* st = FViroZereEdit ? FViroZereEdit->GetStyle() : nullptr;
  if (st && st->Units == rvstuTwips) return GetMultiPoints() * 20;
  return GetMultiPixels();
}

void TRVRuler::UpdateFromCurrentParagraph() {
  if (!FViroZereEdit || FViroZereEdit->GetEditRVData()->ItemCount() == 0) return;
  if (GetRulerType() == rtHorizontal) {
    // The editor's direction holds unless the current paragraph style names one of its own.
    TRVBiDiMode mode = FViroZereEdit->GetBiDiMode();
    if (TRVStyle* st = FViroZereEdit->GetStyle()) {
      const int p = FViroZereEdit->GetCurParaStyleNo();
      if (p >= 0 && p < st->ParaStyles()->Count() && st->ParaStyles()->Items(p)->BiDiMode != rvbdUnspecified)
        mode = st->ParaStyles()->Items(p)->BiDiMode;
    }
    SetBiDiModeRuler(mode == rvbdRightToLeft ? bmRightToLeft : bmLeftToRight);
  } else {
    SetBiDiModeRuler(bmLeftToRight);
  }
  // The order matters. The direction is set above because the indents are swapped by it, the table
  // state decides whether the indents go to the table editor or to the ruler, and the list comes
  // last because its level's indents replace those of the paragraph.
  UpdateTableEditor();
  UpdateRulerIndents();
  UpdateListEditor();
}

void TRVRuler::UpdateRulerIndents() {
  // FUpdatingTabs is raised while DoTabChanged writes the stops. Reading the paragraph back during
  // that time would replace the stops that are just being written.
  if (!FViroZereEdit || GetRulerType() != rtHorizontal || FUpdating || FUpdatingTabs) return;
  TRVStyle* st = FViroZereEdit->GetStyle();
  if (!st) return;
  const int p = FViroZereEdit->GetCurParaStyleNo();
  if (p < 0 || p >= st->ParaStyles()->Count()) return;
  TFlagScope updating(FUpdating);
  TParaInfo* para = st->ParaStyles()->Items(p);
  const Extended k = DocUnitsPerRulerUnit();
  const bool rtl = UseRightToLeftRuler();
  // The ruler counts from the side where reading starts, so left and right change places in a
  // right-to-left paragraph.
  const Extended lead = rtl ? para->RightIndent : para->LeftIndent, trail = rtl ? para->LeftIndent : para->RightIndent;
  TRulerTableEditor& te = *TableEditor();
  if (te.GetActive() && !ListEditor()->GetActive()) {
    // The ruler holds the first line's indent as a distance from the edge and the left indent
    // relative to that first line. A paragraph with left 40 and first line -20 gives 20 and 20,
    // which add up to 40 again. DoIndentChanged does the reverse. When both a table and a list are
    // active, neither branch runs and the list level's indents stay.
    te.SetFirstIndent((lead + para->FirstIndent) / k);
    te.SetLeftIndent(-para->FirstIndent / k);
    te.SetRightIndent(trail / k);
  } else if (!te.GetActive()) {
    SetFirstIndent((lead + para->FirstIndent) / k);
    SetLeftIndent(-para->FirstIndent / k);
    SetRightIndent(trail / k);
  }
  // The stops: rebuilt only when they differ from what the ruler shows.
  TRVTabInfos* tabs = para->Tabs();
  bool same = tabs->Count() == Tabs()->Count();
  for (int i = 0; same && i < tabs->Count(); ++i) {
    TRVTabInfo* t = tabs->Items(i);
    TTab* r = Tabs()->Items(i);
    const TTabAlign a = t->Align == rvtaRight ? taRightAlign : t->Align == rvtaCenter ? taCenterAlign : taLeftAlign;
    same = RulerSame(r->GetPosition(), t->GetPosition() / k) && r->GetAlign() == a && r->Leader == t->Leader;
  }
  if (same) return;
  Tabs()->BeginUpdate();
  try {
    Tabs()->Clear();
    for (int i = 0; i < tabs->Count(); ++i) {
      TRVTabInfo* t = tabs->Items(i);
      TTab* r = Tabs()->Add();
      r->SetPosition(t->GetPosition() / k);
      r->Leader = t->Leader;
      r->SetAlign(t->Align == rvtaRight ? taRightAlign : t->Align == rvtaCenter ? taCenterAlign : taLeftAlign);
    }
  } catch (...) {
    // The update bracket is closed on failure too, so that BeginUpdate is not left without its
    // partner.
    Tabs()->EndUpdate();
    throw;
  }
  Tabs()->EndUpdate();
}

// Reads the indents of the list level at the caret, in ruler units, and leaves both results
// untouched when it returns false. It works on the top level editor, which inside a table is the
// cell's. As a side effect it stores the level in ListEditor, where DoIndentChanged picks it up.
bool TRVRuler::GetListIndents(Extended& First, Extended& Left) {
  TCustomViroZereEdit* top = FViroZereEdit->GetTopLevelEditor();
  TRVEditRVData* data = top->GetEditRVData();
  int item = top->GetCurItemNo();
  // The walk back to the paragraph's first item comes next, because that is where the marker is
  // looked for, wherever in the paragraph the caret stands.
  if (item < 0 || item >= data->ItemCount()) return false;
  while (item > 0 && !data->IsParaStart(item)) --item;
  if (data->GetItemStyle(item) != ItemKindListMarker) return false;
  int listNo = -1, level = 0, start = 0;
  bool useStart = false;
  data->GetListMarkerInfo(item, listNo, level, start, useStart);
  TRVStyle* st = top->GetStyle();
  if (!st || listNo < 0 || listNo >= st->ListStyles()->Count()) return false;
  TRVListInfo* list = st->ListStyles()->Items(listNo);
  if (level < 0 || level >= list->Levels()->Count()) return false;
  TRVListLevel* lv = list->Levels()->Items(level);
  const Extended k = DocUnitsPerRulerUnit();
  // The same form as for paragraphs: a level with left 48 and first line -24 gives 24 and 24 when
  // one ruler unit is one document unit.
  First = (lv->LeftIndent + lv->FirstIndent) / k;
  Left = -lv->FirstIndent / k;
  ListEditor()->ListLevel = level;
  return true;
}

void TRVRuler::UpdateListEditor() {
  if (!FViroZereEdit || GetRulerType() != rtHorizontal) return;
  const bool wasActive = ListEditor()->GetActive();
  {
    // This scope ends before the last line of the method, since UpdateRulerIndents returns at once
    // while FUpdating is raised.
    TFlagScope updating(FUpdating);
    Extended first = 0, left = 0;
    const bool list = GetListIndents(first, left);
    ListEditor()->SetActive(list);
    if (list) {
      if (TableEditor()->GetActive()) {
        TableEditor()->SetFirstIndent(first);
        TableEditor()->SetLeftIndent(left);
      } else {
        SetFirstIndent(first);
        SetLeftIndent(left);
      }
    }
  }
  // On leaving a list the ruler still shows the level's indents, so those of the paragraph have to
  // be read again.
  if (wasActive && !ListEditor()->GetActive()) UpdateRulerIndents();
}

// Shows the editor's margins and page size, which are pixels, in ruler units. DoMarginChanged and
// DoPageWidthChanged return early while FUpdating is raised, so nothing set here goes back to the
// editor.
void TRVRuler::UpdateRulerMargins() {
  if (!FViroZereEdit || FUpdating || !FRVRulerOptions.Contains(rvroAutoAdjustMargins)) return;
  TFlagScope updating(FUpdating);
  const Extended p = 1 / GetMultiPixels();
  if (GetRulerType() == rtVertical) {
    SetTopMargin(FViroZereEdit->GetTopMargin() * p);
    SetBottomMargin(FViroZereEdit->GetBottomMargin() * p);
    SetPageHeight(FViroZereEdit->GetDocumentHeight() * p);
  } else {
    const int l = FViroZereEdit->GetLeftMargin(), r = FViroZereEdit->GetRightMargin();
    // The page is the text plus both side margins: 600 + 20 + 20 = 640 pixels, or 6.67 units at 96
    // pixels to the unit.
    SetPageWidth((FViroZereEdit->GetEditRVData()->TextWidth + l + r) * p);
    SetLeftMargin(l * p);
    SetRightMargin(r * p);
  }
}

// A fingerprint of the table as shown, which UpdateTableEditor compares with the stored one to
// skip needless refills. A change in something outside the key causes no refill by itself. The
// unit factors are scaled by a million and rounded, so that 37.795276 is kept as 37795276. A
// position without a cell of its own is recorded as -1, so merging and splitting alter the key.
std::vector<long long> TRVRuler::TableKey(TRVTableItemInfo* Table, TCustomViroZereEdit* Holder, int Row,
                                          int Col) const {
  std::vector<long long> k = {reinterpret_cast<std::intptr_t>(Table),
                              reinterpret_cast<std::intptr_t>(Holder),
                              Row,
                              Col,
                              Table->GetTableWidth(),
                              Table->GetTableHeight(),
                              GetRulerType(),
                              std::llround(static_cast<double>(GetMultiPixels() * 1e6)),
                              std::llround(static_cast<double>(DocUnitsPerRulerUnit() * 1e6)),
                              FViroZereEdit->GetLeftMargin(),
                              FViroZereEdit->GetTopMargin()};
  int left = 0, top = 0;
  const int itemNo = Holder->GetEditRVData()->GetItemNo(Table);
  if (itemNo >= 0 && Holder->GetItemCoords(itemNo, left, top)) k.insert(k.end(), {left, top});
  TRVTableRows* rows = Table->GetRows();
  for (int r = 0; r < rows->Count(); ++r)
    for (int c = 0; c < rows->GetRow(r)->Count(); ++c)
      if (TRVTableCellData* cell = rows->GetRow(r)->GetCell(c))
        k.insert(k.end(), {cell->GetWidth(), cell->GetHeight(), cell->GetColSpan()});
      else
        k.push_back(-1);
  return k;
}

// Holder receives the editor that contains the table. Callers ask it for the item number and
// coordinates, and report changes to it. Without an editor Holder is left as it was, so callers
// start it at null.
TRVTableItemInfo* TRVRuler::CurrentTable(TCustomViroZereEdit*& Holder) const {
  if (!FViroZereEdit) return nullptr;
  TRVTableItemInfo* table = nullptr;
  Holder = nullptr;
  if (!FViroZereEdit->GetCurrentItemEx(Holder, table)) return nullptr;
  return table;
}

// Fills the ruler's table editor with the columns or the rows of the table at the caret, depending
// on the ruler's type, and switches it off when no cell is being edited.
void TRVRuler::UpdateTableEditor() {
  if (!FViroZereEdit) return;
  TFlagScope updating(FUpdating);
  const bool listWasActive = ListEditor()->GetActive();
  TRulerTableEditor& te = *TableEditor();
  const bool inCell = FViroZereEdit->GetTopLevelEditor() != FViroZereEdit;
  // An empty key forces a refill, so a table that was hidden meanwhile is read again when the
  // caret returns to it.
  if (!inCell || !te.GetActive()) FTableKey.clear();
  te.SetActive(inCell);
  if (inCell) {
    TCustomViroZereEdit* holder = nullptr;
    TRVTableItemInfo* table = CurrentTable(holder);
    int row = -1, col = -1;
    if (!table || !table->GetEditedCell(row, col)) {
      te.SetActive(false);
      FTableKey.clear();
    } else if (!FTableKey.empty() && TableKey(table, holder, row, col) == FTableKey) {
      // The same table, cell and geometry as shown: nothing to read, nothing to repaint.
    } else {
      FTableKey = TableKey(table, holder, row, col);
      SetLoading(true);  // the collections are refilled without column events
      try {
        // Two factors are needed: p converts pixels, used for cell sizes and coordinates, and q
        // converts document units, used for borders, spacing and padding.
        const Extended p = 1 / GetMultiPixels(), q = 1 / DocUnitsPerRulerUnit();
        te.Cells()->Clear();
        te.Rows()->Clear();
        te.CellIndex = col;
        te.RowIndex = row;
        te.SetBorderHSpacing(table->GetBorderHSpacing() * q);
        te.SetBorderVSpacing(table->GetBorderVSpacing() * q);
        te.SetBorderWidth(table->GetBorderWidth() * q);
        te.SetCellBorderWidth(table->GetCellBorderWidth() * q);
        te.SetCellHSpacing(table->GetCellHSpacing() * q);
        te.SetCellVSpacing(table->GetCellVSpacing() * q);
        te.SetCellHPadding(table->GetCellHPadding() * q);
        te.SetCellVPadding(table->GetCellVPadding() * q);
        TRVTableRows* rows = table->GetRows();
        int left = 0, top = 0;
        TRVEditRVData* hd = holder->GetEditRVData();
        const int itemNo = hd->GetItemNo(table);
        const bool coords = itemNo >= 0 && holder->GetItemCoords(itemNo, left, top);
        if (GetRulerType() == rtVertical) {
          for (int r = 0; r < rows->Count(); ++r) {
            // The lowest cell decides the row's height, because a cell spanning several rows is
            // taller than its first one. Heights of 20, 45 and 22 give 20.
            int h = -1;
            for (int c = 0; c < rows->GetRow(r)->Count(); ++c)
              if (TRVTableCellData* cell = rows->GetRow(r)->GetCell(c)) {
                const int ch = cell->GetHeight();
                if (h < 0 || ch < h) h = ch;
              }
            if (h >= 0) te.Rows()->Add()->SetRowHeight(h * p);
          }
          int y = coords ? top : 0;
          if (te.TablePosition == tpFromMargin) y -= FViroZereEdit->GetTopMargin();
          te.SetTableTop(y * p + table->GetBorderWidth() * q);
          // The outer border is left out at both ends: with both factors 1, a height of 200 and a
          // border of 2 give 196, starting 2 below the table's top.
          te.SetTableHeight(table->GetHeight(nullptr) * p - 2 * table->GetBorderWidth() * q);
        } else {
          TRVTableRow* er = rows->GetRow(row);
          // The cell the previous column belonged to. It tells the first column of a merged cell
          // from the ones that continue it.
          TRVTableCellData* prevMain = nullptr;
          for (int c = 0; c < er->Count(); ++c) {
            TRulerCell* rc = te.Cells()->Add();
            if (TRVTableCellData* cell = er->GetCell(c)) {
              rc->SetCellWidth(cell->GetWidth() * p);
              prevMain = cell;
            } else {
              int mr = 0, mc = 0;
              TRVTableCellData* main = rows->GetMainCell(row, c, mr, mc);
              // A continued column is marked with -1. If a cell covers columns 0 and 1, column 0
              // gets its full width and column 1 gets -1. The same holds for a cell that reaches
              // down from a row above.
              if (main && main == prevMain)
                rc->SetCellWidth(-1);
              else if (main)
                rc->SetCellWidth(main->GetWidth() * p);
              prevMain = main;
            }
          }
          te.UseDragBoundaries = true;
          const int cols = table->ColCount();
          for (int c = 0; c < cols && c < te.Cells()->Count(); ++c) {
            TRulerCell* rc = te.Cells()->Items(c);
            if (rc->DragBoundary > 0) continue;
            // Widths in the edited row may belong to merged cells, so the boundary is taken from
            // the first row where a cell covers this column alone.
            for (int r = 0; r < rows->Count(); ++r)
              if (TRVTableCellData* cell = rows->GetRow(r)->GetCell(c); cell && cell->GetColSpan() == 1) {
                rc->DragBoundary = cell->GetWidth() * p;
                break;
              }
          }
          // A column no single cell covers (merged in every row) takes what a merged cell over it
          // leaves of its width after the columns before it inside that cell.
          for (int c = 0; c < cols && c < te.Cells()->Count(); ++c) {
            TRulerCell* rc = te.Cells()->Items(c);
            if (rc->DragBoundary != -1) continue;
            for (int r = 0; r < rows->Count(); ++r) {
              if (rows->GetRow(r)->GetCell(c)) continue;
              int mr = 0, mc = 0;
              TRVTableCellData* main = rows->GetMainCell(r, c, mr, mc);
              if (!main) continue;
              // Columns are handled from left to right, so the boundaries subtracted here are
              // already known. A merged cell of 210 over columns 0 and 1, with column 0 at 100, a
              // cell border of 1 and spacing of 4, leaves 210 - (100 + 2 + 4) = 104 for column 1.
              Extended w = main->GetWidth() * p;
              for (int k = mc; k < c; ++k)
                w -= te.Cells()->Items(k)->DragBoundary + 2 * te.GetCellBorderWidth() + te.GetCellHSpacing();
              rc->DragBoundary = w;
              break;
            }
          }
          int x = coords ? left : 0;
          if (te.TablePosition == tpFromMargin) x -= FViroZereEdit->GetLeftMargin();
          te.SetTableLeft(x * p + table->GetBorderWidth() * q);
          te.SetTableWidth(table->GetTableWidth() * p - 2 * table->GetBorderWidth() * q);
          Extended first = 0, leftIndent = 0;
          if (GetListIndents(first, leftIndent)) {
            te.SetFirstIndent(first);
            te.SetLeftIndent(leftIndent);
          }
        }
      } catch (...) {
        // The loading state is ended on failure as well, since SetViroZereEdit hooks no editor
        // while the ruler counts as loading.
        SetLoading(false);
        throw;
      }
      SetLoading(false);
      RepaintRuler();
    }
  }
  if (listWasActive && !ListEditor()->GetActive()) {
    // Lowered by hand because UpdateRulerIndents does nothing while it is raised. The scope above
    // still puts the earlier value back at the end.
    FUpdating = false;
    UpdateRulerIndents();
  }
}

void TRVRuler::EditorCaretMoved() {
  UpdateListEditor();
  // The cells being dragged must not be replaced under the pointer, so the table is left alone
  // until the drag is over.
  if (Dragging()) return;
  if (FViroZereEdit) {
    TRVEditRVData* d = FViroZereEdit->GetEditRVData();
    if (d->State.Contains(rvstUnAssigningChosen)) return;
  }
  if (HandleAllocated()) {
    // Several caret moves before the message arrives share one table update.
    if (!FTablePosted) {
      FTablePosted = true;
      // The ruler alone shows what it reads.
      PostQuietMessage(GetHandle(), WM_RULER_UPDATETABLE, 0, 0);
    }
  } else {
    UpdateTableEditor();
  }
}

void TRVRuler::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_RULER_UPDATETABLE) {
    // Cleared before the update, so that a caret move during it can post again. The conditions of
    // EditorCaretMoved are tested once more because a drag may have begun, or the editor may have
    // been detached, since the message was posted.
    FTablePosted = false;
    if (!Dragging() && FViroZereEdit && !FViroZereEdit->GetEditRVData()->State.Contains(rvstUnAssigningChosen))
      UpdateTableEditor();
    return;
  }
  TRuler::Dispatch(Message);
}

void TRVRuler::DoBiDiModeChanged() {
  TRuler::DoBiDiModeChanged();
  // The inset is calculated differently for the two directions.
  AdjustPosition();
}

// ---- margins and the page width ---------------------------------------------------------------------

void TRVRuler::DoMarginChanged() {
  TRuler::DoMarginChanged();
  // FUpdating means the new values came from the editor itself through UpdateRulerMargins.
  if (!FViroZereEdit || FUpdating || !FRVRulerOptions.Contains(rvroAutoAdjustMargins)) return;
  ApplyMarginsToEditor();
  UpdateTableEditor();
}

// Writes the ruler's margins to the editor. If the layout is saved with the document, the change
// goes through the undoable property call inside one undo group and needs permission to change.
// Otherwise the properties are set directly.
void TRVRuler::ApplyMarginsToEditor() {
  TCustomViroZereEdit* e = FViroZereEdit;
  if (!e) return;
  const bool saveLayout = e->GetRVFOptions().Contains(rvfoSaveLayout);
  if (saveLayout && !e->CanChange()) {
    UpdateRulerMargins();  // refused: the ruler shows the editor's margins again
    return;
  }
  const TRVIntProperty props[2][2] = {{rvipLeftMargin, rvipRightMargin}, {rvipTopMargin, rvipBottomMargin}};
  const bool vertical = GetRulerType() == rtVertical;
  // The old margins have to be read before the writes, since the scrolling at the end depends on
  // the differences.
  const int oldA = vertical ? e->GetTopMargin() : e->GetLeftMargin();
  const int oldB = vertical ? e->GetBottomMargin() : e->GetRightMargin();
  const int newA = RulerRound(UnitsToPixs(vertical ? GetTopMargin() : GetLeftMargin()));
  const int newB = RulerRound(UnitsToPixs(vertical ? GetBottomMargin() : GetRightMargin()));
  // Where the document stood when the margin was dropped (reformatting may move the view).
  const int step = e->GetVSmallStep(), c = e->GetVScrollPos() * step;
  auto write = [&](TRVIntProperty Prop, int Value) {
    if (saveLayout) {
      e->SetIntPropertyEd(Prop, Value, false);
      return;
    }
    switch (Prop) {
      case rvipLeftMargin: e->SetLeftMargin(Value); break;
      case rvipRightMargin: e->SetRightMargin(Value); break;
      case rvipTopMargin: e->SetTopMargin(Value); break;
      case rvipBottomMargin: e->SetBottomMargin(Value); break;
      case rvipMinTextWidth: e->SetMinTextWidth(Value); break;
      case rvipMaxTextWidth: e->SetMaxTextWidth(Value); break;
      default: break;
    }
  };
  if (saveLayout) {
    e->BeginUndoGroup(rvutLayout);
    e->SetUndoGroupMode(true);
  }
  try {
    write(props[vertical][0], newA);
    write(props[vertical][1], newB);
    if (!vertical && !e->GetOptions().Contains(rvoClientTextWidth)) {
      // The page keeps its width and the text takes what the margins leave: a page of 800 with
      // margins of 50 and 70 gives 680. Minimum and maximum are set alike to fix the width.
      const int w = RulerRound(UnitsToPixs(GetPageWidth()) - newA - newB);
      write(rvipMinTextWidth, w);
      write(rvipMaxTextWidth, w);
    }
  } catch (...) {
    // The group is closed before the exception goes on, so that later edits do not fall into it.
    if (saveLayout) e->SetUndoGroupMode(false);
    throw;
  }
  if (saveLayout) e->SetUndoGroupMode(false);
  e->Reformat();
  if (saveLayout) e->Change();
  if (vertical) {
    // The text stays where it was under the pointer: the view follows the top margin's change,
    // or the bottom margin's.
    const int dTop = newA - oldA, dBottom = newB - oldB;
    if (dTop != 0) {
      if (!(c == 0 && dTop < 0)) e->ScrollTo(c - dTop);

    } else if (dBottom != 0) {
      if (!(dBottom < 0 && e->GetVScrollMax() - e->GetVScrollPos() <= step)) e->ScrollTo(c + dBottom);
    }
  }
  // Pixels were rounded on the way, so the ruler is set to what the editor now holds.
  UpdateRulerMargins();
}

void TRVRuler::DoPageWidthChanged() {
  TRuler::DoPageWidthChanged();
  TCustomViroZereEdit* e = FViroZereEdit;
  // A change of units changes no pixel: nothing to write (mid-conversion the margins and the
  // pixel factor would still be in the old units).
  if (!e || GetRulerType() != rtHorizontal || FUpdating || ConvertingUnits() ||
      !FRVRulerOptions.Contains(rvroAutoAdjustPageSize))
    return;
  const bool saveLayout = e->GetRVFOptions().Contains(rvfoSaveLayout);
  if (saveLayout && !e->CanChange()) {
    UpdateRulerMargins();
    return;
  }
  if (!e->GetOptions().Contains(rvoClientTextWidth)) {
    // The margins stay as they are, so a new page width changes the text width alone.
    const int w = RulerRound(UnitsToPixs(GetPageWidth() - GetLeftMargin() - GetRightMargin()));
    e->SetMinTextWidth(w);
    e->SetMaxTextWidth(w);
  }
  e->Reformat();
  if (saveLayout) e->Change();
  UpdateRulerMargins();
  UpdateTableEditor();
}

// ---- the guide line while dragging ------------------------------------------------------------------

void TRVRuler::DrawGuideLine() {
  TCustomViroZereEdit* e = FViroZereEdit;
  if (!e) return;
  // A negative FSaveX means that no line is shown. UnhookEditor relies on the same convention.
  if (FSaveX < 0) {
    e->ClearGuideLine();
    return;
  }
  // Grey, so that the XOR pen shows on light and dark pages alike.
  constexpr TColor LineColor = static_cast<TColor>(0x808080);
  if (GetRulerType() == rtVertical)
    e->SetGuideLine(false, FSaveX - e->GetVScrollPos() * e->GetVSmallStep(), FLineStyle, LineColor);
  else
    e->SetGuideLine(true, FSaveX - e->GetHScrollPos(), FLineStyle, LineColor);
}

void TRVRuler::DoRulerItemSelect(TDragItem DragItem, int X) {
  TRuler::DoRulerItemSelect(DragItem, X);
  if (!FViroZereEdit || !DrawsEditorGuideLine()) return;
  FViroZereEdit->Update();
  // Kept as a position in the document, without scrolling. With a frame of 2 and a scroll position
  // of 30 the inset is -28, so a pointer at 150 is stored as 178. DrawGuideLine takes the
  // scrolling off again and draws at 148, and a later redraw follows the scroll position of that
  // moment.
  FSaveX = X - FRulerInset;
  DrawGuideLine();
}

void TRVRuler::DoRulerItemMove(TDragItem DragItem, int X, bool Removing) {
  TRuler::DoRulerItemMove(DragItem, X, Removing);
  if (!FViroZereEdit || !DrawsEditorGuideLine()) return;
  // While the item is being dragged off the ruler, the line is hidden.
  FSaveX = Removing ? -1 : X - FRulerInset;
  DrawGuideLine();
}

void TRVRuler::DoRulerItemRelease(TDragItem DragItem) {
  TRuler::DoRulerItemRelease(DragItem);
  if (!FViroZereEdit || !DrawsEditorGuideLine()) return;
  FSaveX = -1;
  DrawGuideLine();
  FViroZereEdit->Invalidate();
}

// Gives the number of the paragraph style that matches OldStyle but has the ruler's indents and
// tabs. DoIndentChanged must have set the three ...Doc fields before this is called. An unknown
// number or a protected style comes back unchanged.
int TRVRuler::ConvertParaStyle(int OldStyle) {
  TRVStyle* st = FViroZereEdit->GetStyle();
  if (!st || OldStyle < 0 || OldStyle >= st->ParaStyles()->Count()) return OldStyle;
  TParaInfo* old = st->ParaStyles()->Items(OldStyle);
  if (old->Options.Contains(rvpaoStyleProtect)) return OldStyle;
  // The copy lives in a temporary collection, so other paragraphs using the old style are not
  // affected by the edits below.
  TParaInfos holder(st->ParaStyles()->ItemClass(), st);
  TParaInfo* copy = holder.Add();
  copy->Assign(old);
  const bool rtl = UseRightToLeftRuler();
  // In a list the leading and first line indents belong to the list level, so the paragraph
  // receives the trailing indent alone, which is the left one when the ruler runs right to left.
  if (!ListEditor()->GetActive()) {
    copy->LeftIndent = FLeftIndentDoc;
    copy->FirstIndent = FFirstIndentDoc;
    copy->RightIndent = FRightIndentDoc;
  } else if (rtl) {
    copy->LeftIndent = FLeftIndentDoc;
  } else {
    copy->RightIndent = FRightIndentDoc;
  }
  const Extended k = DocUnitsPerRulerUnit();
  TRVTabInfos* tabs = copy->Tabs();
  tabs->Clear();
  for (int i = 0; i < Tabs()->Count(); ++i) {
    TTab* t = Tabs()->Items(i);
    TRVTabInfo* n = tabs->Add();
    n->SetPosition(RulerRound(k * t->GetPosition()));
    n->Leader = t->Leader;
    // Other alignments keep the default of the newly added stop.
    if (t->GetAlign() == taCenterAlign) n->Align = rvtaCenter;
    if (t->GetAlign() == taRightAlign) n->Align = rvtaRight;
  }
  return st->ParaStyles()->FindSuchStyleEx(OldStyle, copy, AllParaStyleProperties);
}

// Turns the ruler's indents into document units and applies them to the list level, if there is
// one, and then to the paragraph styles. DoTabChanged uses the same path, because ConvertParaStyle
// writes indents and stops together.
void TRVRuler::DoIndentChanged() {
  TRuler::DoIndentChanged();
  if (!FViroZereEdit || FUpdating) return;
  TRVStyle* st = FViroZereEdit->GetStyle();
  if (!st) return;
  const Extended k = DocUnitsPerRulerUnit();
  const int first = RulerRound(k * GetFirstIndent());
  // The left indent on the ruler is relative to the first line. At 96 units per ruler unit, 0.5
  // and 0.25 give first 48, lead 24 + 48 = 72 and a first line indent of 48 - 72 = -24.
  const int lead = RulerRound(k * GetLeftIndent() + first);
  const int trail = RulerRound(k * GetRightIndent());
  const bool rtl = UseRightToLeftRuler();
  FLeftIndentDoc = rtl ? trail : lead;
  FRightIndentDoc = rtl ? lead : trail;
  FFirstIndentDoc = first - lead;
  TCustomViroZereEdit* top = FViroZereEdit->GetTopLevelEditor();
  if (ListEditor()->GetActive()) {
    TRVEditRVData* data = top->GetEditRVData();
    int item = top->GetCurItemNo();
    while (item > 0 && !data->IsParaStart(item)) --item;
    int listNo = -1, level = 0, start = 0;
    bool useStart = false;
    if (item >= 0 && data->GetItemStyle(item) == ItemKindListMarker) {
      data->GetListMarkerInfo(item, listNo, level, start, useStart);
      if (listNo >= 0 && listNo < st->ListStyles()->Count()) {
        // The level is edited in a temporary copy, so the shared list style stays as it is.
        TRVListInfos holder(st->ListStyles()->ItemClass(), st);
        TRVListInfo* copy = holder.Add();
        copy->Assign(st->ListStyles()->Items(listNo));
        const int lv = ListEditor()->ListLevel;
        if (lv >= 0 && lv < copy->Levels()->Count()) {
          // This name hides the integer level declared above, which is the one passed to
          // ApplyListStyle further down.
          TRVListLevel* level = copy->Levels()->Items(lv);
          const TRVStyleLength left = rtl ? FRightIndentDoc : FLeftIndentDoc;
          // The marker stands before the first line's text and goes where that text goes: a drag
          // of the whole paragraph takes the bullet with it.
          level->MarkerIndent += left + FFirstIndentDoc - (level->LeftIndent + level->FirstIndent);
          // The marker's shift was worked out from the old indents, so they are replaced after it.
          // Moving left from 48 to 72 with the first line at -24 shifts a marker at 24 by 48 - 24
          // = 24, to 48.
          level->LeftIndent = left;
          level->FirstIndent = FFirstIndentDoc;
        }
        int target;
        if (copy->HasNumbering()) {
          // A numbered list shared elsewhere keeps its numbers: the paragraph gets a list of its own.
          TRVListInfo* added = st->ListStyles()->Add();
          added->Assign(copy);
          added->Standard = false;
          target = added->GetIndex();
        } else {
          target = st->ListStyles()->FindSuchStyle(copy, true);
        }
        top->ApplyListStyle(target, level, start, useStart, false);
      }
    }
  }
  // The handler is borrowed for a single call and put back on both ways out, so one set by the
  // application survives. It receives a style number but no indents, which is why those are passed
  // through the ...Doc fields.
  TRVStyleConversionEvent old = top->OnParaStyleConversion;
  top->OnParaStyleConversion = [this](TCustomViroZereEdit*, int StyleNo, int, bool, int& NewStyleNo) {
    NewStyleNo = ConvertParaStyle(StyleNo);
  };
  try {
    top->ApplyParaStyleConversion(0, true);
  } catch (...) {
    top->OnParaStyleConversion = old;
    throw;
  }
  top->OnParaStyleConversion = old;
}

void TRVRuler::DoTabChanged() {
  // Keeps UpdateRulerIndents from rebuilding the stops out of the paragraph before the new ones
  // are written.
  TFlagScope tabs(FUpdatingTabs);
  DoIndentChanged();
}

void TRVRuler::DoListLevelChange(int Direction) {
  TRuler::DoListLevelChange(Direction);
  if (!FViroZereEdit) return;
  TCustomViroZereEdit* top = FViroZereEdit->GetTopLevelEditor();
  // The level change is wrapped in one undo group, which is closed on failure as well.
  top->BeginUndoGroup(rvutPara);
  top->SetUndoGroupMode(true);
  try {
    top->ChangeListLevels(Direction);
  } catch (...) {
    top->SetUndoGroupMode(false);
    throw;
  }
  top->SetUndoGroupMode(false);
}

void TRVRuler::DoTableColumnChanged() {
  TRuler::DoTableColumnChanged();
  if (!FViroZereEdit || FUpdating || GetRulerType() != rtHorizontal) return;
  TRulerTableEditor& te = *TableEditor();
  if (te.GetActive() && te.DraggedDelta != 0 && FViroZereEdit->CanChange()) {
    TCustomViroZereEdit* holder = nullptr;
    if (TRVTableItemInfo* table = CurrentTable(holder);
        table && te.DraggedColumn >= 0 && te.DraggedColumn < te.Cells()->Count()) {
      const Extended m = GetMultiPixels();
      TRulerCell* c = te.Cells()->Items(te.DraggedColumn);
      // A negative boundary means none was set. The cell width is then used with the drag taken
      // off, because the next statement adds it for both cases.
      const Extended boundary = c->DragBoundary >= 0 ? c->DragBoundary : c->GetCellWidth() - te.DraggedDelta;
      // Half the spacing and the cell border are added to the inner width. With one pixel to the
      // unit, a boundary of 100, a drag of 15, a border of 1 and spacing of 4 give 100 + 15 + 1 +
      // 2 = 118.
      const int width =
          RulerRound((boundary + te.DraggedDelta + te.GetCellBorderWidth() + te.GetCellHSpacing() / 2) * m);
      table->ResizeCol(te.DraggedColumn, width, te.DraggedWithShift);
      holder->Change();
    }
  }
  UpdateTableEditor();
}

void TRVRuler::DoTableRowChanged() {
  TRuler::DoTableRowChanged();
  if (!FViroZereEdit || FUpdating || GetRulerType() != rtVertical) return;
  TRulerTableEditor& te = *TableEditor();
  if (te.GetActive() && te.DraggedDelta != 0 && FViroZereEdit->CanChange()) {
    TCustomViroZereEdit* holder = nullptr;
    if (TRVTableItemInfo* table = CurrentTable(holder);
        table && te.DraggedRow >= 0 && te.DraggedRow < te.Rows()->Count()) {
      const Extended m = GetMultiPixels();
      TRulerRow* r = te.Rows()->Items(te.DraggedRow);
      // Unlike for columns, the drag is not added, as the row height is used as it stands on the
      // ruler: 30 with a border of 1 and spacing of 4 gives 33 at one pixel to the unit.
      table->ResizeRow(te.DraggedRow,
                       RulerRound(m * (r->GetRowHeight() + te.GetCellBorderWidth() + te.GetCellVSpacing() / 2)));
      holder->Change();
    }
  }
  UpdateTableEditor();
}

void LocalizeRVRuler(TCustomRuler* Ruler, TRVAControlPanel* ControlPanel) {
  if (!Ruler) return;
  // The panel is used as a language holder and may be null here, as no member of it is accessed in
  // this function.
  const TRVALanguageHolder* h = ControlPanel;
  TRulerTexts& t = *Ruler->RulerTexts();
  t.Set(rtiHintColumnMove, GetRVAMessage(rvam_ruler_ColumnMove, h));
  t.Set(rtiHintRowMove, GetRVAMessage(rvam_ruler_RowMove, h));
  t.Set(rtiHintIndentFirst, GetRVAMessage(rvam_ruler_FirstIndent, h));
  t.Set(rtiHintIndentLeft, GetRVAMessage(rvam_ruler_LeftIndent, h));
  t.Set(rtiHintIndentHanging, GetRVAMessage(rvam_ruler_HangingIndent, h));
  t.Set(rtiHintIndentRight, GetRVAMessage(rvam_ruler_RightIndent, h));
  t.Set(rtiHintLevelDec, GetRVAMessage(rvam_ruler_listlevel_Dec, h));
  t.Set(rtiHintLevelInc, GetRVAMessage(rvam_ruler_listlevel_Inc, h));
  t.Set(rtiHintMarginBottom, GetRVAMessage(rvam_ruler_MarginBottom, h));
  t.Set(rtiHintMarginLeft, GetRVAMessage(rvam_ruler_MarginLeft, h));
  t.Set(rtiHintMarginRight, GetRVAMessage(rvam_ruler_MarginRight, h));
  t.Set(rtiHintMarginTop, GetRVAMessage(rvam_ruler_MarginTop, h));
  t.Set(rtiHintTabLeft, GetRVAMessage(rvam_ruler_tab_Left, h));
  t.Set(rtiMenuTabLeft, GetRVAMessage(rvam_ruler_tab_Left, h));
  t.Set(rtiHintTabCenter, GetRVAMessage(rvam_ruler_tab_Center, h));
  t.Set(rtiMenuTabCenter, GetRVAMessage(rvam_ruler_tab_Center, h));
  t.Set(rtiHintTabRight, GetRVAMessage(rvam_ruler_tab_Right, h));
  t.Set(rtiMenuTabRight, GetRVAMessage(rvam_ruler_tab_Right, h));
  // The ruler's exchange with the editor handles left, centre and right stops, so the texts for
  // the other two kinds are just a dash.
  for (TRulerTextItem i : {rtiHintTabDecimal, rtiHintTabWordBar, rtiMenuTabDecimal, rtiMenuTabWordBar}) t.Set(i, u"-");
}
