// Table structure changes inside an editor: every operation records its steps in the editor's
// undo list, one undo takes the whole operation back and redo makes it again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/tables/RVTableUndo.h"
#include "engine/tables/TableTestUtil.h"

namespace {

// An editor whose document is a line of text, a table and another line, so the table is item 1.
// The document owns the table and Table only points at it, so checks after an undo or redo read
// the same table object through it. Sheet is declared before Editor so that it outlives the editor
// that refers to it: members are destroyed in reverse order.
struct TTableEditor {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  TTableEditor(int Rows, int Cols) {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    while (Sheet.TextStyles()->Count() < 3) Sheet.TextStyles()->Add();
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 600, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = D();
    d.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(Rows, Cols, &d);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        // Each cell is emptied and given two paragraphs, so an operation that joins or moves cells
        // has a paragraph break to keep.
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        // Letters run row by row: in a 3 x 3 table cell (1, 1) gets 1 * 3 + 1 = 4, an "e". They
        // repeat after 26 cells. The style is the row number modulo 3, which is why the sheet
        // needs three text styles, and it shows in State() when text comes back with another row's
        // style.
        Cell->AddNL(std::u16string(1, static_cast<char16_t>(u'a' + (r * Cols + c) % 26)), r % 3, 0);
        Cell->AddNL(u"p2", 0, 0);
      }
    // The pointer has to be taken before the move below, which leaves T empty.
    Table = T.get();
    d.AddItem(u"", std::move(T));
    Editor->Format();
  }
  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }
  TRVTableRows& G() const { return *Table->GetRows(); }

  // One undo step around an operation.
  void Step(const std::function<void()>& Op) {
    // The begin and end calls bracket whatever records Op makes, so that a single Undo() takes
    // them back together. Op may therefore call several grid methods and still count as one
    // operation.
    D().BeginUndoSequence(rvutTable, true);
    Op();
    D().EndUndoSequence();
  }

  // The grid, each cell's spans, best size and paragraphs with their text styles, the rows'
  // properties.
  std::string State() const {
    // The text is a fingerprint for comparing the table before and after. Page breaks before rows
    // and visible borders are not part of it, so a test that changes those has to check them
    // itself.
    std::string s;
    for (int r = 0; r < Table->RowCount(); ++r) {
      const TRVTableRow* Row = G().GetRow(r);
      s += "row" + std::to_string(r) + " v" + std::to_string(Row->FVAlign) + " k" + std::to_string(Row->FKeepTogether) +
           ":";
      for (int c = 0; c < Table->ColCount(); ++c) {
        TRVTableCellData* Cell = Table->GetCells(r, c);
        // A nil position, covered by a merged cell, is written as a dot. A change in which
        // positions are covered thus shows even where the texts agree.
        if (!Cell) {
          s += " .";
          continue;
        }
        s += " [" + std::to_string(Cell->FRowSpan) + "x" + std::to_string(Cell->FColSpan) + " w" +
             std::to_string(Cell->GetBestWidth()) + " h" + std::to_string(Cell->GetBestHeight()) + " c" +
             std::to_string(static_cast<long long>(Cell->GetCellColorProp()));
        for (int i = 0; i < Cell->ItemCount(); ++i) {
          // A plus sign marks an item that continues the paragraph before it, a space one that
          // starts a paragraph. In a fresh 2 x 2 table cell (1, 0) gives " c/1 p2/0": text, a
          // slash and the style number. Narrowing the characters loses nothing here, as the
          // fixture's texts are ASCII.
          s += i && Cell->GetItem(i)->GetSameAsPrev() ? "+" : " ";
          for (char16_t ch : Cell->GetItemTextW(i)) s += static_cast<char>(ch);
          s += "/" + std::to_string(Cell->GetItem(i)->StyleNo);
        }
        s += "]";
      }
      s += "\n";
    }
    return s;
  }
};

}  // namespace

TEST(TableUndo, TableInAnEditorRecordsUndo) {
  TTableEditor E(2, 2);
  EXPECT_TRUE(E.Table->FState.Contains(rvtsInserted));
  E.D().BeginUndoSequence(rvutTable, true);
  // 1 is the table's index in the document, after the "before" item at 0.
  EXPECT_EQ(1, E.G().GetUndoItemNo());
  E.D().EndUndoSequence();
  // With an undo limit of 0 nothing is to be recorded, and the grid answers -1 in place of an item
  // number even inside an open sequence.
  E.Editor->SetUndoLimit(0);
  E.D().BeginUndoSequence(rvutTable, true);
  EXPECT_EQ(-1, E.G().GetUndoItemNo());
  E.D().EndUndoSequence();
}

TEST(TableUndo, MergingA2x2BlockWithTextThenUndoRestoresEachCell) {
  TTableEditor E(3, 3);
  E.Table->GetCells(0, 0)->SetBestWidth(40);
  E.Table->GetCells(0, 1)->SetBestWidth(60);
  const std::string Before = E.State();
  // The two sizes are the column span and then the row span, as the merges of unequal size in the
  // cases below show.
  E.Step([&] { E.G().MergeCells(0, 0, 2, 2, true, true); });
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  // The texts are joined row by row, (0, 0), (0, 1), (1, 0), (1, 1), and each cell's two
  // paragraphs stay separate.
  EXPECT_EQ(u"a/p2/b/p2/d/p2/e/p2", CellText(E.Table->GetCells(0, 0)));
  // The best widths set on the top row add up: 40 + 60.
  EXPECT_EQ(100, E.Table->GetCells(0, 0)->GetBestWidth());
  const std::string Merged = E.State();
  E.Editor->Undo();
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  EXPECT_EQ(Before, E.State());
  E.Editor->Redo();
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  EXPECT_EQ(Merged, E.State());
  E.Editor->Undo();
  EXPECT_EQ(Before, E.State());
}

// Prepare builds the starting grid outside the undo step, and the state to return to is read after
// it. One undo therefore has to take back Act alone.
TEST(TableUndo, EachOperationIsUndoneAndRedone) {
  struct TCase {
    const char* Name;
    int Rows, Cols;
    std::function<void(TRVTableRows&)> Prepare, Act;
  };
  const TCase Cases[] = {
      {"insert rows copying a row", 3, 3,
       [](TRVTableRows& g) {
         // The block covers rows 0 and 1, so the two rows inserted at row 1 go through the middle
         // of it. Row 2 is the row copied, and it gets properties of its own here so that there is
         // something besides text to copy.
         g.MergeCells(0, 0, 2, 2, true, false);
         g.GetRow(2)->GetCell(1)->SetBestHeight(40);
         g.GetRow(2)->GetCell(1)->SetColor(static_cast<TColor>(255));
         g.GetRow(2)->FKeepTogether = true;
       },
       [](TRVTableRows& g) { g.InsertRows(1, 2, true, 2); }},
      {"insert columns copying a tall cell", 3, 3,
       [](TRVTableRows& g) {
         // The merged cell covers rows 0 and 1 of the column that is copied. With row 2 set below,
         // that column holds two cells with different best widths, 90 and -30.
         g.MergeCells(0, 0, 1, 2, true, false);
         g.GetRow(0)->GetCell(0)->SetBestWidth(90);
         g.GetRow(0)->GetCell(0)->SetColor(static_cast<TColor>(255));
         g.GetRow(2)->GetCell(0)->SetBestWidth(-30);
       },
       [](TRVTableRows& g) { g.InsertCols(1, 2, true, 0); }},
      {"delete rows crossed by merged cells", 4, 3,
       [](TRVTableRows& g) {
         // Rows 1 and 2 are deleted. The first block covers rows 0 to 2 and keeps its top row. The
         // second covers rows 2 and 3 and loses the row that holds its cell, while row 3 stays.
         g.MergeCells(0, 0, 1, 3, true, false);
         g.MergeCells(2, 1, 2, 2, true, false);
       },
       [](TRVTableRows& g) { g.DeleteRows(1, 2, true); }},
      {"delete columns crossed by merged cells", 3, 4,
       [](TRVTableRows& g) {
         // The same two situations for columns: deleting columns 1 and 2 cuts the end off a block
         // over columns 0 to 2, and takes the holding column from a block over columns 2 and 3.
         g.MergeCells(0, 0, 3, 1, true, false);
         g.MergeCells(1, 2, 2, 2, true, false);
       },
       [](TRVTableRows& g) { g.DeleteCols(1, 2, true); }},
      {"unmerge", 3, 3, [](TRVTableRows& g) { g.MergeCells(0, 0, 3, 3, true, false); },
       [](TRVTableRows& g) { g.UnmergeCells(0, 0, 3, 3, true, true); }},
      {"clear cells", 2, 3, [](TRVTableRows& g) { g.MergeCells(0, 1, 2, 2, true, false); },
       [](TRVTableRows& g) {
         // The two lists run in parallel, entry i of each naming one cell: (0, 1), which is the
         // merged block, and (1, 0), a plain cell.
         TRVIntegerList Rows, Cols;
         for (auto [r, c] : {std::pair{0, 1}, std::pair{1, 0}}) {
           Rows.Add(r);
           Cols.Add(c);
         }
         g.Do_ClearCells(Rows, Cols);
       }},
      {"split vertically", 2, 2, nullptr, [](TRVTableRows& g) { g.SplitCellVertically(0, 1, 3); }},
      {"split horizontally", 2, 2, nullptr, [](TRVTableRows& g) { g.SplitCellHorizontally(0, 0, 3); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTableEditor E(Case.Rows, Case.Cols);
    // The split cases have no preparation, and calling an empty std::function would throw.
    if (Case.Prepare) Case.Prepare(E.G());
    const std::string Before = E.State();
    E.Step([&] { Case.Act(E.G()); });
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    const std::string After = E.State();
    // An operation that changed nothing would pass the undo and redo checks below without testing
    // them, so it is stopped here.
    ASSERT_NE(Before, After);
    E.Editor->Undo();
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_EQ(Before, E.State());
    E.Editor->Redo();
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_EQ(After, E.State());
  }
}

namespace {

// Every cell the grid holds, with where it stands.
struct TPlacedCell {
  TRVTableCellData* Cell;
  int Row, Col;
};
// Nil positions are left out, so a merged cell is listed once, at its top left position. The list
// holds plain pointers and is usable only while those cells are alive.
std::vector<TPlacedCell> PlacedCells(const TRVTableItemInfo& Table) {
  std::vector<TPlacedCell> Cells;
  for (int r = 0; r < Table.RowCount(); ++r)
    for (int c = 0; c < Table.GetRows()->GetRow(r)->Count(); ++c)
      if (TRVTableCellData* Cell = Table.GetCells(r, c)) Cells.push_back({Cell, r, c});
  return Cells;
}

// Each cell of the grid answers where it stands, both to the table and as the location it gives
// the walks over the documents; a cell that left the grid (held by an undo record) is found
// nowhere. Gone lists cells that were in the grid before and are still alive.
testing::AssertionResult PositionsMatchGrid(const TRVTableItemInfo& Table, const std::vector<TPlacedCell>& Gone) {
  const std::vector<TPlacedCell> Cells = PlacedCells(Table);
  for (const TPlacedCell& P : Cells) {
    // -2 is no position in a grid, so a call that returns true without setting the outputs still
    // fails the comparison.
    int Row = -2, Col = -2;
    if (!Table.GetCellPosition(P.Cell, Row, Col) || Row != P.Row || Col != P.Col)
      return testing::AssertionFailure() << "cell at (" << P.Row << ", " << P.Col << ") answers (" << Row << ", " << Col
                                         << ")";
    int ItemNo = -1;
    TRVStoreSubRVData* Location = nullptr;
    P.Cell->GetParentInfo(ItemNo, Location);
    // A null location or one of another kind gives a null Place and fails like a wrong position.
    auto* Place = dynamic_cast<TRVTableStoreSubRVData*>(Location);
    if (!Place || Place->Row != P.Row || Place->Col != P.Col)
      return testing::AssertionFailure() << "the location of the cell at (" << P.Row << ", " << P.Col << ") is wrong";
  }
  for (const TPlacedCell& P : Gone) {
    // Gone may be the full list from before the change. Cells still in the grid are recognised by
    // their address and skipped, since they have a position to answer.
    bool StillThere = false;
    for (const TPlacedCell& Q : Cells) StillThere = StillThere || Q.Cell == P.Cell;
    int Row, Col;
    if (!StillThere && Table.GetCellPosition(P.Cell, Row, Col))
      return testing::AssertionFailure() << "a cell out of the grid answers (" << Row << ", " << Col << ")";
  }
  return testing::AssertionSuccess();
}

}  // namespace

// Where each cell stands is kept across every change of the grid, its undo and its redo, also
// when every cell was asked for its place just before the change.
TEST(TableUndo, CellPositionsFollowEveryGridChange) {
  struct TCase {
    const char* Name;
    std::function<void(TRVTableRows&)> Act;
    // Where this is false, the old cells are not passed on as Gone, because a pointer to a cell
    // that no longer exists must not be asked for its position.
    bool UndoHoldsRemoved = false;  // the cells taken out stay alive in the undo record
  };
  const TCase Cases[] = {
      {"insert rows at the top", [](TRVTableRows& g) { g.InsertRows(0, 2, false, -1); }},
      {"insert rows in the middle", [](TRVTableRows& g) { g.InsertRows(2, 1, true, 1); }},
      {"delete the first rows", [](TRVTableRows& g) { g.DeleteRows(0, 2, true); }, true},
      {"insert columns at the left", [](TRVTableRows& g) { g.InsertCols(0, 2, true, -1); }},
      {"delete a middle column", [](TRVTableRows& g) { g.DeleteCols(1, 1, true); }, true},
      {"delete the last rows", [](TRVTableRows& g) { g.DeleteRows(2, 2, true); }, true},
      {"delete the last columns", [](TRVTableRows& g) { g.DeleteCols(2, 2, true); }, true},
      {"clear cells",
       [](TRVTableRows& g) {
         TRVIntegerList Rows, Cols;
         for (auto [r, c] : {std::pair{0, 1}, std::pair{3, 3}}) {
           Rows.Add(r);
           Cols.Add(c);
         }
         g.Do_ClearCells(Rows, Cols);
       },
       true},
      {"merge a block", [](TRVTableRows& g) { g.MergeCells(1, 1, 2, 2, true, false); }},
      {"merge whole rows", [](TRVTableRows& g) { g.MergeCells(0, 0, 4, 2, true, false); }},
      {"split vertically", [](TRVTableRows& g) { g.SplitCellVertically(0, 0, 3); }},
      {"split horizontally", [](TRVTableRows& g) { g.SplitCellHorizontally(2, 1, 3); }},
      {"split a block both ways",
       [](TRVTableRows& g) {
         g.SplitCellsVertically(1, 1, 2, 2, 2);
         g.SplitCellsHorizontally(0, 0, 2, 3, 2);
       }},
      {"merge then unmerge",
       [](TRVTableRows& g) {
         // Both calls run in one step, so a single undo goes back past the unmerge and the merge
         // to the plain 4 x 4 grid.
         g.MergeCells(0, 1, 3, 3, true, false);
         g.UnmergeCells(0, 0, 4, 4, true, true);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTableEditor E(4, 4);
    const std::vector<TPlacedCell> Before = PlacedCells(*E.Table);
    // Besides checking the start, this asks each cell for its place, so that a position remembered
    // from here would show as stale after the change.
    ASSERT_TRUE(PositionsMatchGrid(*E.Table, {}));
    E.Step([&] { Case.Act(E.G()); });
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_TRUE(PositionsMatchGrid(*E.Table, Case.UndoHoldsRemoved ? Before : std::vector<TPlacedCell>{}))
        << "after the change";
    E.Editor->Undo();
    EXPECT_TRUE(PositionsMatchGrid(*E.Table, {})) << "after the undo";
    E.Editor->Redo();
    // The pointers taken at the start are used once more. This relies on the undo putting the same
    // cell objects back into the grid and the redo holding them again, rather than on copies.
    EXPECT_TRUE(PositionsMatchGrid(*E.Table, Case.UndoHoldsRemoved ? Before : std::vector<TPlacedCell>{}))
        << "after the redo";
  }
}

// Random operations, each one undo step, checked after every step; undoing all of them gives
// back the first table and redoing all of them the last one.
TEST(TableUndo, RandomSequencesEndWhereTheyStarted) {
  for (unsigned Seed = 1; Seed <= 12; ++Seed) {
    SCOPED_TRACE(Seed);
    std::mt19937 Rnd(Seed);
    // Gives 0 to n - 1, and 0 when n is not positive. The generator starts from the seed, so the
    // seed named in a failure's trace leads back to its sequence.
    auto Pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(Rnd() % static_cast<unsigned>(n)); };
    TTableEditor E(3 + Pick(2), 3 + Pick(2));
    const std::string Start = E.State();
    int Steps = 0;
    for (int i = 0; i < 25; ++i) {
      TRVTableRows& g = E.G();
      const int Rows = E.Table->RowCount(), Cols = E.Table->ColCount();
      const int Kind = Pick(8);
      // Deleting needs two rows or columns, because index 0 is left standing below. Insertions
      // stop once either dimension passes 7; as they add at most two, they do not take a dimension
      // beyond 9. A skipped turn opens no undo step and is not counted.
      if ((Kind == 2 && Rows < 2) || (Kind == 3 && Cols < 2) || (Kind <= 1 && (Rows > 7 || Cols > 7))) continue;
      E.Step([&] {
        switch (Kind) {
          // The insert position goes up to Rows, which is behind the last row. The last argument
          // runs from -1, which names no row, to Rows - 1.
          case 0: g.InsertRows(Pick(Rows + 1), 1 + Pick(2), Pick(2) == 1, Pick(Rows + 1) - 1); break;
          case 1: g.InsertCols(Pick(Cols + 1), 1 + Pick(2), Pick(2) == 1, Pick(Cols + 1) - 1); break;
          // The count may reach past the end: with 3 rows, start 2 and count 2 also ask for row 3,
          // which does not exist.
          case 2: g.DeleteRows(1 + Pick(Rows - 1), 1 + Pick(2), Pick(2) == 1); break;
          case 3: g.DeleteCols(1 + Pick(Cols - 1), 1 + Pick(2), Pick(2) == 1); break;
          case 4:
          case 5: {
            const int r = Pick(Rows), c = Pick(Cols);
            // A merge starts only where a cell stands, but its spans of 1 to 3 may reach outside
            // the grid or cut through other merged cells. The invariants are checked whatever the
            // grid makes of such a request.
            if (E.Table->GetCells(r, c)) g.MergeCells(r, c, 1 + Pick(3), 1 + Pick(3), true, Pick(2) == 1);
            break;
          }
          case 6: g.UnmergeCells(0, 0, Rows, Cols, Pick(2) == 1, true); break;
          default: {
            // The position is not tested for a cell here, so a split may be asked for where a
            // merged cell covers the grid. Splits in a direction stop at 7 columns or rows.
            const int r = Pick(Rows), c = Pick(Cols);
            if (Cols < 7 && Pick(2))
              g.SplitCellVertically(r, c, 2 + Pick(2));
            else if (Rows < 7)
              g.SplitCellHorizontally(r, c, 2 + Pick(2));
          }
        }
      });
      ASSERT_TRUE(CheckTableInvariants(*E.Table)) << "step " << i << " kind " << Kind;
      ++Steps;
    }
    // The loops below run until the lists are empty instead of Steps times, because a counted step
    // may have done nothing, such as a merge that began at a nil position.
    const std::string End = E.State();
    while (E.D().UndoList->Count()) E.Editor->Undo();
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_EQ(Start, E.State()) << Steps << " steps";
    while (E.D().RedoList->Count()) E.Editor->Redo();
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_EQ(End, E.State());
  }
}

TEST(TableUndo, RecordsAlternateBetweenUndoAndRedo) {
  TTableEditor E(2, 2);
  E.Step([&] { E.G().InsertRows(1, 1, false, -1); });
  // Looks through the newest step of a list and gives its first row insertion record, or null when
  // the list has no step or the step has no such record.
  auto FindInsertRows = [](TRVUndoList& List) -> TRVUndoInsertTableRows* {
    TRVUndoInfos* Step = List.LastStep();
    for (int i = 0; Step && i < Step->Count(); ++i)
      if (auto* R = dynamic_cast<TRVUndoInsertTableRows*>(Step->Items(i))) return R;
    return nullptr;
  };
  TRVUndoInsertTableRows* U = FindInsertRows(*E.D().UndoList);
  ASSERT_NE(nullptr, U);
  EXPECT_FALSE(U->Flag);
  E.Editor->Undo();
  // The record is searched for again in the redo list; U belonged to the step that has just been
  // undone and is not used after it.
  TRVUndoInsertTableRows* R = FindInsertRows(*E.D().RedoList);
  ASSERT_NE(nullptr, R);
  // One record type serves both directions, and Flag tells them apart: false in the undo list,
  // true in the redo list. Row and Count still describe the inserted row.
  EXPECT_TRUE(R->Flag);
  EXPECT_EQ(1, R->Row);
  EXPECT_EQ(1, R->Count);
  EXPECT_EQ(2, E.Table->RowCount());
}

// A visible-borders undo with Row -1 changes the table's outer border; the records of row
// properties ask for formatting only where the layout changes.
TEST(TableUndo, BordersAndRowPropertiesComeBack) {
  TTableEditor E(2, 2);
  // Writes the sides as left, top, right, bottom, with 1 for a visible one.
  auto Sides = [](TRVBooleanRect* b) {
    bool l, t, r, bo;
    b->GetValues(l, t, r, bo);
    return std::to_string(l) + std::to_string(t) + std::to_string(r) + std::to_string(bo);
  };
  E.Step([&] {
    // The flags are not passed in the order in which Sides writes them: false, true, false, true
    // here reads back as "0011", left and top hidden, right and bottom visible.
    E.G().Do_SetVisibleBorders(-1, -1, false, true, false, true);
    E.G().Do_SetVisibleBorders(1, 1, true, false, true, false);
    E.G().Do_SetRowVAlign(0, rvcBottom);
    E.G().Do_SetRowKeepTogether(1, true);
    E.G().Do_SetRowPageBreakBefore(1, true);
  });
  EXPECT_EQ("0011", Sides(E.Table->GetVisibleBorders()));
  EXPECT_EQ("1100", Sides(E.Table->GetCells(1, 1)->GetVisibleBorders()));
  TRVUndoInfos* Step = E.D().UndoList->LastStep();
  ASSERT_NE(nullptr, Step);
  for (int i = 0; i < Step->Count(); ++i) {
    TRVUndoInfo* R = Step->Items(i);
    if (dynamic_cast<TRVUndoRowVAlign*>(R)) {
      EXPECT_TRUE(R->RequiresFormat());
      // Another vertical alignment moves content within the row's height, so the layout has to be
      // made again but the widths stay as they are.
      EXPECT_FALSE(static_cast<TRVUndoModifyItemProps*>(R)->AffectWidth);
    }
    if (dynamic_cast<TRVUndoRowBooleanProperty*>(R)) {
      // The records of yes-or-no row properties ask for no formatting.
      EXPECT_FALSE(R->RequiresFormat());
    }
  }
  E.Editor->Undo();
  EXPECT_EQ("1111", Sides(E.Table->GetVisibleBorders()));
  EXPECT_EQ("1111", Sides(E.Table->GetCells(1, 1)->GetVisibleBorders()));
  EXPECT_EQ(rvcTop, E.G().GetRow(0)->FVAlign);
  EXPECT_FALSE(E.G().GetRow(1)->FKeepTogether);
  EXPECT_FALSE(E.G().GetRow(1)->FPageBreakBefore);
  E.Editor->Redo();
  EXPECT_EQ("0011", Sides(E.Table->GetVisibleBorders()));
  EXPECT_EQ(rvcBottom, E.G().GetRow(0)->FVAlign);
  EXPECT_TRUE(E.G().GetRow(1)->FPageBreakBefore);
}

// A cell's best width, recorded by name for the cell at the record's place, comes back and goes
// again.
TEST(TableUndo, CellPropertyRecordsFollowThePosition) {
  TTableEditor E(2, 2);
  E.Step([&] { E.G().Do_SetCellBestWidth(1, 0, 70); });
  E.Editor->Undo();
  // The cell is fetched by its position after each undo and redo, not kept from before; 0 is the
  // best width it had before the step.
  EXPECT_EQ(0, E.Table->GetCells(1, 0)->GetBestWidth());
  E.Editor->Redo();
  EXPECT_EQ(70, E.Table->GetCells(1, 0)->GetBestWidth());
}
