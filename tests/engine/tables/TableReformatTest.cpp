// Partial reformatting inside a table cell: what the cell editor and the document around the table
// show after an edit in a cell is what a full formatting of the same document shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/document/RVMarkerItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableTestUtil.h"
#include "support/GeneratedDocument.h"
#include "support/LayoutDiff.h"

namespace {

// "before", a 2 x 2 table whose cells hold a paragraph, a list item with a line break and another
// paragraph, "after"; the generated document's styles, measured by fixed metrics.
struct TCellDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  TCellDoc() {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(7, 9, 3));
    SetGeneratedDocumentStyles(Sheet);
    Sheet.UseSound = false;
    // A paragraph style whose indent takes most of a cell (gpsCount).
    Sheet.ParaStyles()->Add()->LeftIndent = 250;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 560, 400);
    Editor->SetStyle(&Sheet);
    // Undo in cells is not what is looked at here.
    Editor->SetUndoLimit(0);
    TRVEditRVData& d = D();
    d.AddNL(u"before the table", gtsBody, gpsBody);
    auto T = TRVTableItemInfo::CreateEx(2, 2, &d);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(u"the first paragraph of the cell", gtsBody, gpsBody);
        Cell->AddNL(u"a list item", gtsBody, gpsList);
        Cell->AddNL(u"its second line", gtsSerif, gpsList);
        Cell->GetItem(Cell->ItemCount() - 1)->SetBR(true);
        Cell->AddNL(u"the last paragraph", gtsBody, gpsBody);
      }
    Table = T.get();
    d.AddItem(u"", std::move(T));
    d.AddNL(u"after the table", gtsBody, gpsBody);
    // The markers go in once the table is in the document, so that they are counted in its order.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) Table->GetCells(r, c)->SetListMarkerInfo(1, glsNumbers, 0, 1, gpsList, false);
    Editor->HandleNeeded();
    Editor->Format();
  }
  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }
  TRVEditRVData& CellData() const { return *Table->GetInplaceEdit()->GetEditRVData(); }

  static void Lines(std::ostringstream& s, TCustomRVFormattedData& d) {
    s << "W" << d.DocumentWidth << " H" << d.DocumentHeight << " T" << d.TextWidth << "\n";
    for (int i = 0; i < d.DrawItems->Count(); ++i) {
      TRVDrawLineInfo* di = d.DrawItems->Get(i);
      s << i << ": " << di->Left << "," << di->Top << " " << di->Width << "x" << di->Height << " i" << di->ItemNo
        << " o" << di->Offs << "+" << di->TextLength << "\n";
    }
  }
  // The draw items of the document and of the edited cell, and where the cell editor stands.
  std::string Snapshot() const {
    std::ostringstream s;
    Lines(s, D());
    s << "cell editor " << Table->GetInplaceEdit()->GetLeft() << "," << Table->GetInplaceEdit()->GetTop() << " "
      << Table->GetInplaceEdit()->GetWidth() << "x" << Table->GetInplaceEdit()->GetHeight() << "\n";
    Lines(s, CellData());
    return s.str();
  }
  // The draw items of the document and of every cell (no cell being edited).
  std::string Cells() const {
    std::ostringstream s;
    Lines(s, D());
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        s << "cell " << r << "," << c << " " << Table->GetCells(r, c)->GetWidth() << "\n";
        Lines(s, *Table->GetCells(r, c));
      }
    return s.str();
  }
  // The same after a full formatting: the cell is left, the document formatted and the cell
  // opened again.
  std::string FullSnapshot(int Row, int Col) {
    Table->CloseInplace(true);
    D().Format(false);
    Table->EditCell(Row, Col);
    return Snapshot();
  }
};

void PlaceCaret(TRVEditRVData& d, int ItemNo, int Offs) {
  d.SetCaretAtItem(ItemNo, Offs);
  d.ChangeCaret();
}

}  // namespace

// A paragraph style with a wide indent applied to text in cells: in the edited cell, over the
// whole document (the cells' documents too) and to selected cells. What partial reformatting
// shows is what a full formatting shows, the document's width included.
TEST(TableReformat, AParagraphStyleAppliedInCellsGivesTheLayoutOfAFullFormat) {
  struct Case {
    const char* Name;
    int Indent;
    void (*Select)(TCellDoc&);
  };
  const Case cases[] = {
      {"in the edited cell", 250,
       [](TCellDoc& t) {
         t.Table->EditCell(0, 1);
         PlaceCaret(t.CellData(), 0, 3);
       }},
      {"in the edited cell, wider than the table can make it", 450,
       [](TCellDoc& t) {
         t.Table->EditCell(0, 0);
         PlaceCaret(t.CellData(), 4, 2);
       }},
      {"over the whole document", 250, [](TCellDoc& t) { t.D().SelectAll(); }},
      {"over the whole document, a narrow indent", 60, [](TCellDoc& t) { t.D().SelectAll(); }},
      {"to two selected cells", 250, [](TCellDoc& t) { t.Table->Select(0, 0, 0, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCellDoc t;
    t.Sheet.ParaStyles()->Items(gpsCount)->LeftIndent = c.Indent;
    c.Select(t);
    t.Editor->ApplyParaStyle(gpsCount);
    const bool edited = t.Table->GetInplaceEdit() != nullptr;
    if (edited) {
      TRVEditRVData& d = t.CellData();
      for (int i = 0; i < d.DrawItems->Count(); ++i)
        EXPECT_LE(d.DrawItems->Get(i)->Left + d.DrawItems->Get(i)->Width, t.Table->GetInplaceEdit()->GetWidth()) << i;
      int row = -1, col = -1;
      t.Table->GetEditedCell(row, col);
      const std::string partial = t.Snapshot();
      EXPECT_EQ(FirstDifference(partial, t.FullSnapshot(row, col)), "");
    } else {
      const std::string partial = t.Cells();
      t.D().Format(false);
      EXPECT_EQ(FirstDifference(partial, t.Cells()), "");
    }
  }
}

// A list that goes on in the cells after the edited one: a marker taken out in the edited cell
// renumbers the markers after it there ("10." becomes "9.", narrower), which are laid out again.
TEST(TableReformat, NumbersChangedInTheEditedCellByAListGoingOnAfterItAreLaidOutAgain) {
  TCellDoc t;
  TRVTableCellData* cell = t.Table->GetCells(0, 1);
  for (int i = 0; i < 9; ++i) {
    cell->AddNL(u"more", gtsBody, gpsList);
    cell->SetListMarkerInfo(cell->ItemCount() - 1, glsNumbers, 0, 1, gpsList, false);
  }
  t.D().Format(false);
  t.Table->EditCell(0, 1);
  TRVEditRVData& d = t.CellData();
  // Backspace at the start of the cell's first list item's text takes its marker.
  PlaceCaret(d, 2, d.GetOffsBeforeItem(2));
  ASSERT_EQ(d.GetItem(1)->StyleNo, ItemKindListMarker);
  d.OnBackSpacePress_(false, false, false, 0);
  t.Table->GetInplaceEdit()->Change();
  ASSERT_NE(d.GetItem(1)->StyleNo, ItemKindListMarker);
  const std::string partial = t.Snapshot();
  EXPECT_EQ(FirstDifference(partial, t.FullSnapshot(0, 1)), "");
}

// Random edits in the cells: typing (in another style too), Enter, Shift+Enter, Backspace,
// Delete, paragraph styles and lists; after each the layout is compared with a full formatting.
TEST(TableReformat, RandomEditsInCellsGiveTheLayoutOfAFullFormat) {
  for (std::uint32_t seed : {3u, 7u, 14u}) {
    SCOPED_TRACE(seed);
    TCellDoc t;
    t.Sheet.ParaStyles()->Items(gpsCount)->LeftIndent = seed % 2 ? 250 : 120;
    t.D().Format(false);
    TGenRandom r(seed);
    for (int step = 0; step < 100; ++step) {
      const int row = r.Range(0, 1), col = r.Range(0, 1);
      t.Table->EditCell(row, col);
      ASSERT_NE(t.Table->GetInplaceEdit(), nullptr);
      TRVTableInplaceEdit* e = t.Table->GetInplaceEdit();
      TRVEditRVData& c = t.CellData();
      int k = r.Range(0, c.ItemCount() - 1);
      if (c.GetItem(k)->StyleNo == ItemKindListMarker) ++k;
      PlaceCaret(c, k, r.Range(c.GetOffsBeforeItem(k), c.GetOffsAfterItem(k)));
      const int op = r.Range(0, 7);
      switch (op) {
        case 0:
        case 1: {
          if (op == 1) c.SetCurTextStyleNo(r.Range(gtsBody, gtsHeading));
          WideChar ch = static_cast<char16_t>(r.Chance(20) ? u' ' : u'a' + r.Range(0, 25));
          c.KeyPress(ch);
          break;
        }
        // The keys, followed by the change notification as the control sends it.
        case 2:
        case 3:
          if (c.OnEnterPress_(op == 3, false)) e->Change();
          break;
        case 4:
          c.OnBackSpacePress_(false, false, false, 0);
          e->Change();
          break;
        case 5:
          c.OnDeletePress_(false, false);
          e->Change();
          break;
        case 6: e->ApplyParaStyle(r.Range(0, t.Sheet.ParaStyles()->Count() - 1)); break;
        default:
          if (r.Chance(50))
            e->ApplyListStyle(r.Range(0, glsCount - 1), 0, 1, false, false);
          else
            e->RemoveLists(false);
      }
      const std::string partial = t.Snapshot();
      ASSERT_EQ(FirstDifference(partial, t.FullSnapshot(row, col)), "") << "step " << step << ", operation " << op;
    }
  }
}

namespace {

// "before", a 6 x 3 table (the first column's cells of rows 1 and 2 merged, so a cell spans two
// rows), "after"; fixed metrics.
struct TRowsDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  TRowsDoc() {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(7, 9, 3));
    SetGeneratedDocumentStyles(Sheet);
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 560, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = *Editor->GetEditRVData();
    d.AddNL(u"before the table", gtsBody, gpsBody);
    auto T = TRVTableItemInfo::CreateEx(6, 3, &d);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(u"cell " + std::u16string(1, char16_t(u'a' + r * 3 + c)), gtsBody, gpsBody);
      }
    T->GetRows()->MergeCells(1, 0, 1, 2, true, false);
    Table = T.get();
    d.AddItem(u"", std::move(T));
    d.AddNL(u"after the table", gtsBody, gpsBody);
    Editor->HandleNeeded();
    Editor->Format();
  }
  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }

  // The table's columns and rows, every cell's place, the document's draw items and the cell
  // editor's place.
  std::string Geometry() const {
    std::ostringstream s;
    auto list = [&s](const char* Name, const TRVIntegerList& L) {
      s << Name;
      for (int i = 0; i < L.Count(); ++i) s << " " << L.Get(i);
      s << "\n";
    };
    s << "table " << Table->Fmt->FWidth << "x" << Table->Fmt->FHeight << "\n";
    list("col widths", Table->Fmt->ColWidths);
    list("col starts", Table->Fmt->ColStarts);
    list("row heights", Table->Fmt->RowHeights);
    list("row starts", Table->Fmt->RowStarts);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c)
        if (TRVTableCellData* cell = Table->GetCells(r, c))
          s << "cell " << r << "," << c << " " << cell->FLeft << "," << cell->FTop << " " << cell->FWidth << "x"
            << cell->FHeight << "\n";
    TCellDoc::Lines(s, D());
    if (TRVTableInplaceEdit* e = Table->GetInplaceEdit())
      s << "cell editor " << e->GetLeft() << "," << e->GetTop() << " " << e->GetWidth() << "x" << e->GetHeight()
        << "\n";
    return s.str();
  }
  // The same after the cell is left, the table marked changed (so that its whole layout is made
  // again, not kept for the same width), the document formatted and the cell opened again.
  std::string FullGeometry(int Row, int Col) {
    Table->CloseInplace(true);
    Table->Changed();
    D().Format(false);
    Table->EditCell(Row, Col);
    return Geometry();
  }
};

}  // namespace

// Keys in a cell that make it taller or shorter without changing its minimal width place the
// rows again from the cells' heights, keeping the columns and the other cells' formatting. The
// geometry is that of the table laid out anew: in a cell of one row, in the cell spanning two
// rows, and in a cell beside it.
TEST(TableReformat, KeysThatChangeACellsHeightPlaceTheRowsAsAFullFormat) {
  const struct { int Row, Col; } cells[] = {{4, 1}, {1, 0}, {2, 2}};
  for (const auto& at : cells) {
    SCOPED_TRACE(testing::Message() << "cell " << at.Row << "," << at.Col);
    TRowsDoc t;
    t.Table->EditCell(at.Row, at.Col);
    ASSERT_NE(t.Table->GetInplaceEdit(), nullptr);
    TRVTableInplaceEdit* e = t.Table->GetInplaceEdit();
    const int height = t.Table->Fmt->FHeight;
    const struct {
      const char* What;
      std::function<void(TRVEditRVData&)> Do;
    } steps[] = {
        {"Enter at the end",
         [](TRVEditRVData& c) {
           const int last = c.ItemCount() - 1;
           PlaceCaret(c, last, c.GetOffsAfterItem(last));
           c.OnEnterPress_(false, false);
         }},
        {"Enter again", [](TRVEditRVData& c) { c.OnEnterPress_(false, false); }},
        {"a character typed in the new line",
         [](TRVEditRVData& c) {
           WideChar ch = u'x';
           c.KeyPress(ch);
         }},
        {"Backspace twice",
         [](TRVEditRVData& c) {
           c.OnBackSpacePress_(false, false, false, 0);
           c.OnBackSpacePress_(false, false, false, 0);
         }},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.What);
      int row = -1, col = -1;
      t.Table->GetEditedCell(row, col);
      step.Do(*e->GetEditRVData());
      e->Change();
      const std::string partial = t.Geometry();
      ASSERT_EQ(FirstDifference(partial, t.FullGeometry(row, col)), "");
      e = t.Table->GetInplaceEdit();
      ASSERT_NE(e, nullptr);
    }
    EXPECT_GT(t.Table->Fmt->FHeight, height);
  }
}
