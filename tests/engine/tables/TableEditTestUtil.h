// A table inside an editor, for the tests of the table's commands, setters and mouse work: the
// editor over the fixed-metrics sheet, a text before the table, and a description of the grid
// that tells any two tables apart that a user could tell apart.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/tables/TableTestUtil.h"
#include "support/GeneratedDocument.h"

struct TTableInEditor {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  // Cell (r, c) holds two paragraphs: a letter and "p2".
  TTableInEditor(int Rows, int Cols, int Width = 600, int Height = 400) {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    while (Sheet.TextStyles()->Count() < 3) Sheet.TextStyles()->Add();
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, Width, Height);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = D();
    d.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(Rows, Cols, &d);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(std::u16string(1, static_cast<char16_t>(u'a' + (r * Cols + c) % 26)), 0, 0);
        Cell->AddNL(u"p2", 0, 0);
      }
    Table = T.get();
    d.AddItem(u"", std::move(T));
    Editor->Format();
  }
  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }
  int UndoSteps() const { return Editor->GetEditRVData()->UndoList->Count(); }

  // A cell's paragraphs joined by "/", read from the cell editor while the cell is edited.
  static std::u16string Text(TRVTableCellData* Cell) {
    TCustomRVData* Data = Cell->GetRVData();
    std::u16string s;
    for (int i = 0; i < Data->ItemCount(); ++i) {
      if (i && !Data->GetItem(i)->GetSameAsPrev()) s += u"/";
      s += Data->GetItemTextW(i);
    }
    return s;
  }
  // The grid with each cell's spans, best size, colour and paragraphs.
  std::string State() const {
    std::string s;
    for (int r = 0; r < Table->RowCount(); ++r) {
      s += "row" + std::to_string(r) + ":";
      for (int c = 0; c < Table->ColCount(); ++c) {
        TRVTableCellData* Cell = Table->GetCells(r, c);
        if (!Cell) {
          s += " .";
          continue;
        }
        s += " [" + std::to_string(Cell->FRowSpan) + "x" + std::to_string(Cell->FColSpan) + " w" +
             std::to_string(Cell->GetBestWidth()) + " h" + std::to_string(Cell->GetBestHeight()) + " c" +
             std::to_string(static_cast<long long>(Cell->GetCellColorProp())) + " ";
        for (char16_t ch : Text(Cell)) s += static_cast<char>(ch);
        s += "]";
      }
      s += "\n";
    }
    return s;
  }
};

// A command of the program's table menu on Table, held by Holder's document, whose cell Row, Col
// is being edited, bracketed as the program brackets it: Delete Columns or Rows of the cell (the
// whole table when they are all of it), cells merged with their neighbours to the right, below or
// both, or the cell split.
inline void TableMenuCommand(TCustomViroZereEdit* Holder, TRVTableItemInfo* Table, int Row, int Col, TGenRandom& r) {
  const int ItemNo = Holder->GetEditRVData()->GetItemNo(Table);
  if (ItemNo < 0) return;
  const int Kind = r.Range(0, 4);
  if ((Kind == 0 && Table->ColCount() == 1) || (Kind == 1 && Table->RowCount() == 1)) {
    Holder->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
    Holder->DeleteSelection();
    return;
  }
  int ModifyData = 0;
  Holder->BeginItemModify(ItemNo, ModifyData);
  switch (Kind) {
    case 0:
      Table->DeleteSelectedCols();
      Table->DeleteEmptyRows();
      Table->DeleteEmptyCols();
      break;
    case 1:
      Table->DeleteSelectedRows();
      Table->DeleteEmptyRows();
      Table->DeleteEmptyCols();
      break;
    case 2: {
      const int Down = Row + 1 < Table->RowCount() ? r.Range(0, 1) : 0;
      const int Right = Col + 1 < Table->ColCount() && (Down == 0 || r.Chance(50)) ? 1 : 0;
      if (Down + Right == 0) break;
      Table->Select(Row, Col, Down, Right);
      if (Table->CanMergeSelectedCells(/*AllowMergeRC=*/true)) Table->MergeSelectedCells(/*AllowMergeRC=*/true);
      break;
    }
    case 3: Table->SplitSelectedCellsVertically(2); break;
    default: Table->SplitSelectedCellsHorizontally(2);
  }
  Holder->EndItemModify(ItemNo, ModifyData);
  Holder->Change();
}
