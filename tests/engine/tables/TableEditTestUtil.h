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
