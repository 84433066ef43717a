// Random editing of a document with tables, notes, lists and line breaks: each step places the
// caret in the document, in a cell or in a cell of a table nested in a cell and makes one of the
// edits a person makes (keys, Ctrl+Home, Ctrl+End, Ctrl+Z and Ctrl+Shift+Z among them, styles,
// lists, a table, a note, a picture or a page break inserted, a table command, Delete Columns or
// Rows, cut and paste, a native-format paste, undo, redo). After every step nothing was raised,
// the layout the editor's reformatting left (the document's lines, every table's columns and rows,
// every cell's lines, the cell editor's place) must be that of a full formatting of the same
// document, a table starts and ends its paragraph, and the list markers are numbered in the order
// of the document. At the end, undoing every step gives the document the run started from byte for
// byte, redoing them the one it ended with, and that one reads into an editor that held another.
//
// TAVRELO_RANDOM_EDITING_STEPS sets the number of steps of each run of the search,
// TAVRELO_RANDOM_EDITING_SEEDS its number of runs and TAVRELO_RANDOM_EDITING_FIRST_SEED the seed
// of its first run (1 when unset), so that one seed the search reported runs alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableEditTestUtil.h"
#include "engine/tables/TableTestUtil.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "support/GeneratedDocument.h"
#include "support/LayoutDiff.h"

namespace table_random_editing {

int PositiveFromEnvironment(const char* Name, int Default) {
  const char* v = std::getenv(Name);
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : Default;
}
int StepsOfARun(int Default) { return PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_STEPS", Default); }
int SeedsOfASearch(int Default) { return PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_SEEDS", Default); }
int FirstSeedOfASearch() { return PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_FIRST_SEED", 1); }

// The tables among d's own items.
std::vector<TRVTableItemInfo*> TablesIn(TCustomRVData& d) {
  std::vector<TRVTableItemInfo*> r;
  for (int i = 0; i < d.ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d.GetItem(i))) r.push_back(t);
  return r;
}

std::unique_ptr<TGraphic> Picture(int W, int H) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(W, H);
  return bmp;
}

// A heading, a paragraph with a note, a numbered list whose second item holds a line break, a
// 2 x 2 table (a note and a list item in a cell) and a closing paragraph. With NestedTable, the
// table's last cell holds a 2 x 2 table whose cells hold a note, a list item, a picture and a
// hyperlink.
struct TRandomDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  // The layout compared takes in the tables nested in cells, at every depth.
  bool Deep = false;

  explicit TRandomDoc(bool NestedTable = false) : Deep(NestedTable) {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(7, 9, 3));
    SetGeneratedDocumentStyles(Sheet);
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 520, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = D();
    d.AddNL(u"A heading", gtsHeading, gpsHeading);
    d.AddNL(u"a paragraph with a note", gtsBody, gpsBody);
    AddNote(&d);
    d.AddNL(u" and more words after it", gtsSerif, -1);
    for (const char16_t* s : {u"the first item", u"the second item"}) d.AddNL(s, gtsBody, gpsList);
    d.AddNL(u"its second line", gtsItalic, gpsList);
    d.GetItem(d.ItemCount() - 1)->SetBR(/*Value=*/true);
    auto T = TRVTableItemInfo::CreateEx(2, 2, &d);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(r == c ? u"a cell of the table" : u"cell", gtsBody, gpsBody);
      }
    TRVTableItemInfo* Table = T.get();
    d.AddItem(u"", std::move(T));
    // The cell's note once the table is in the document: it is numbered after the note before it.
    AddNote(Table->GetCells(0, 1));
    TRVTableItemInfo* Inner = NestedTable ? AddNestedTable(Table->GetCells(1, 1)) : nullptr;
    d.AddNL(u"the last paragraph of the document", gtsBody, gpsBody);
    Editor->HandleNeeded();
    Editor->Format();
    for (int i = d.ItemCount() - 1; i >= 0; --i)
      if (d.GetItem(i)->ParaNo == gpsList && d.IsParaStart(i))
        d.SetListMarkerInfo(i, glsNumbers, 0, 1, gpsList, /*AUseStartFrom=*/false);
    Table->GetCells(1, 0)->AddNL(u"a list item", gtsBody, gpsList);
    Table->GetCells(1, 0)->SetListMarkerInfo(Table->GetCells(1, 0)->ItemCount() - 1, glsBullets, 0, 1, gpsList,
                                             /*AUseStartFrom=*/false);
    if (Inner) {
      Inner->GetCells(0, 1)->AddNL(u"an inner list item", gtsBody, gpsList);
      Inner->GetCells(0, 1)->SetListMarkerInfo(Inner->GetCells(0, 1)->ItemCount() - 1, glsNumbers, 0, 1, gpsList,
                                               /*AUseStartFrom=*/false);
      Inner->Changed();
    }
    Table->Changed();
    Editor->Format();
  }
  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }

  // A 2 x 2 table put at the end of Cell, a paragraph after it: its cells hold a note, a list item
  // (numbered once the document is formatted), a picture and a hyperlink.
  static TRVTableItemInfo* AddNestedTable(TRVTableCellData* Cell) {
    auto T = TRVTableItemInfo::CreateEx(2, 2, Cell);
    TRVTableItemInfo* Table = T.get();
    Cell->AddItem(u"", std::move(T));
    Cell->AddNL(u"after the inner table", gtsBody, gpsBody);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        Table->GetCells(r, c)->Clear();
        Table->GetCells(r, c)->AddNL(u"inner", gtsBody, gpsBody);
      }
    AddNote(Table->GetCells(0, 0));
    TRVTableCellData* Pictured = Table->GetCells(1, 0);
    auto* Pic = new TRVGraphicItemInfo(Pictured, Picture(30, 20), rvvaBaseline);
    Pic->ParaNo = -1;
    Pictured->AddItem(u"", Pic);
    TRVTableCellData* Linked = Table->GetCells(1, 1);
    Linked->AddNL(u"a link", gtsHyperlink, -1);
    Linked->SetItemTag(Linked->ItemCount() - 1, u"https://example.com/");
    return Table;
  }

  static void AddNote(TCustomRVData* Doc) {
    auto* Note = new TRVFootnoteItemInfo(Doc, gtsBody, 1, /*AReset=*/false);
    Note->GetDocument()->AddNL(u"the note", gtsBody, gpsBody);
    Note->SetSameAsPrev(/*Value=*/true);
    Doc->AddItem(u"", Note);
  }

  std::vector<TRVTableItemInfo*> Tables() const {
    std::vector<TRVTableItemInfo*> r;
    for (int i = 0; i < D().ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(D().GetItem(i))) r.push_back(t);
    return r;
  }
  // The table whose cell is edited, nil for none.
  TRVTableItemInfo* EditedTable() const {
    for (TRVTableItemInfo* t : Tables())
      if (t->GetInplaceEdit()) return t;
    return nullptr;
  }

  static void Lines(std::ostringstream& s, TCustomRVFormattedData& d) {
    s << "W" << d.DocumentWidth << " H" << d.DocumentHeight << " T" << d.TextWidth << "\n";
    for (int i = 0; i < d.DrawItems->Count(); ++i) {
      TRVDrawLineInfo* di = d.DrawItems->Get(i);
      s << i << ": " << di->Left << "," << di->Top << " " << di->Width << "x" << di->Height << " i" << di->ItemNo
        << " o" << di->Offs << "+" << di->TextLength << " b" << di->BaseLine << "\n";
    }
  }
  // The document's lines, and of every table its size, columns, rows and cells (the edited one's
  // lines are the cell editor's).
  std::string Snapshot() const {
    std::ostringstream s;
    Lines(s, D());
    for (TRVTableItemInfo* t : Tables()) {
      s << "table " << D().GetItemNo(t);
      Grid(s, *t);
      int er = -1, ec = -1;
      t->GetEditedCell(er, ec);
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c) {
          TRVTableCellData* cell = t->GetCells(r, c);
          if (!cell) continue;
          s << "cell " << r << "," << c << " " << cell->FLeft << "," << cell->FTop << " " << cell->FWidth << "x"
            << cell->FHeight << "\n";
          if (r == er && c == ec) {
            // The cell editor's place in the document: its window's place depends on where the view
            // is scrolled, which follows the caret's way and not the layout.
            TRVTableInplaceEdit* e = t->GetInplaceEdit();
            s << "cell editor " << e->GetLeft() + D().GetHOffs() << "," << e->GetTop() + D().GetVOffs() << " "
              << e->GetWidth() << "x" << e->GetHeight() << "\n";
            Lines(s, *e->GetEditRVData());
            if (Deep) NestedLayout(s, *e->GetEditRVData());
          } else {
            Lines(s, *cell);
            if (Deep) NestedLayout(s, *cell);
          }
        }
    }
    return s.str();
  }
  // A table's size, its columns' widths and its rows' heights, ending the line.
  static void Grid(std::ostringstream& s, TRVTableItemInfo& t) {
    s << " " << t.Fmt->FWidth << "x" << t.Fmt->FHeight << " cols";
    for (int i = 0; i < t.Fmt->ColWidths.Count(); ++i) s << " " << t.Fmt->ColWidths.Get(i);
    s << " rows";
    for (int i = 0; i < t.Fmt->RowHeights.Count(); ++i) s << " " << t.Fmt->RowHeights.Get(i);
    s << "\n";
  }
  // The tables of a cell's text: their columns, rows and cells (the edited one's lines are its
  // editor's), and the tables in those cells.
  static void NestedLayout(std::ostringstream& s, TCustomRVFormattedData& d) {
    for (TRVTableItemInfo* t : TablesIn(d)) {
      s << "inner table " << d.GetItemNo(t);
      Grid(s, *t);
      int er = -1, ec = -1;
      if (t->GetInplaceEdit()) t->GetEditedCell(er, ec);
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c) {
          TRVTableCellData* cell = t->GetCells(r, c);
          if (!cell) continue;
          s << "cell " << r << "," << c << " " << cell->FLeft << "," << cell->FTop << " " << cell->FWidth << "x"
            << cell->FHeight << "\n";
          TCustomRVFormattedData& text =
              r == er && c == ec ? *t->GetInplaceEdit()->GetEditRVData() : static_cast<TCustomRVFormattedData&>(*cell);
          Lines(s, text);
          NestedLayout(s, text);
        }
    }
  }
  // Every table of d's cells marked for a new layout, at every depth.
  static void NestedChanged(TCustomRVData& d) {
    for (TRVTableItemInfo* t : TablesIn(d)) {
      t->Changed();
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (TRVTableCellData* cell = t->GetCells(r, c)) NestedChanged(*cell);
    }
  }
  // The same after a full formatting: the cell is left, every table laid out anew, the document
  // formatted, and the cell opened again with the caret where it was.
  // With Deep, the cells edited in nested tables are opened again down to the caret's.
  std::string FullSnapshot() {
    TRVTableItemInfo* t = EditedTable();
    int row = -1, col = -1, sn = -1, so = 0, en = -1, eo = 0;
    struct TOpened {
      TRVTableItemInfo* Table;
      int Row, Col;
    };
    std::vector<TOpened> below;
    if (t) {
      t->GetEditedCell(row, col);
      TRVTableInplaceEdit* deepest = t->GetInplaceEdit();
      for (TRVTableItemInfo* inner = t; Deep && inner;) {
        TRVTableItemInfo* next = nullptr;
        for (TRVTableItemInfo* each : TablesIn(*inner->GetInplaceEdit()->GetEditRVData()))
          if (each->GetInplaceEdit()) next = each;
        if (next) {
          int r = -1, c = -1;
          next->GetEditedCell(r, c);
          below.push_back({next, r, c});
          deepest = next->GetInplaceEdit();
        }
        inner = next;
      }
      deepest->GetEditRVData()->GetSelectionBounds(sn, so, en, eo, /*ANormalize=*/false);
      t->CloseInplace(/*Unchoose=*/true);
    }
    for (TRVTableItemInfo* each : Tables()) {
      each->Changed();
      if (Deep)
        for (int r = 0; r < each->RowCount(); ++r)
          for (int c = 0; c < each->ColCount(); ++c)
            if (TRVTableCellData* cell = each->GetCells(r, c)) NestedChanged(*cell);
    }
    D().Format(/*NoCaching=*/false);
    if (t) {
      t->EditCell(row, col);
      TRVTableInplaceEdit* e = t->GetInplaceEdit();
      for (const TOpened& o : below) {
        if (!e) break;
        o.Table->EditCell(o.Row, o.Col);
        e = o.Table->GetInplaceEdit();
      }
      if (e) {
        TRVEditRVData* c = e->GetEditRVData();
        if (sn >= 0 && sn < c->ItemCount() && en >= 0 && en < c->ItemCount()) {
          c->SetSelectionBounds(sn, so, en, eo);
          c->ChangeCaret();
        }
      }
    }
    return Snapshot();
  }
  // The list markers in the order of the document, the cells of a table row by row (the edited
  // cell's from its editor).
  static void Markers(TCustomRVData& d, std::vector<TCustomRVItemInfo*>& Out) {
    for (int i = 0; i < d.ItemCount(); ++i) {
      TCustomRVItemInfo* item = d.GetItem(i);
      if (item->StyleNo == ItemKindListMarker) Out.push_back(item);
      auto* table = dynamic_cast<TRVTableItemInfo*>(item);
      if (!table) continue;
      int er = -1, ec = -1;
      if (table->GetInplaceEdit()) table->GetEditedCell(er, ec);
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->GetCells(r, c))
            Markers(r == er && c == ec ? *static_cast<TCustomRVData*>(table->GetInplaceEdit()->GetEditRVData()) : *cell,
                    Out);
    }
  }
  // The marker list, which numbers the markers, holds them in the order of the document.
  std::string MarkersListedInTheDocumentsOrder() const {
    std::vector<TCustomRVItemInfo*> markers;
    Markers(D(), markers);
    TRVMarkerList* list = D().GetMarkers(/*AllowCreate=*/false);
    const int listed = list ? list->Count() : 0;
    if (static_cast<int>(markers.size()) != listed)
      return std::to_string(markers.size()) + " markers, " + std::to_string(listed) + " listed";
    for (int k = 0; k < listed; ++k)
      if (list->Items(k) != markers[static_cast<std::size_t>(k)])
        return "marker " + std::to_string(k) + " of the document is not listed in its place";
    return "";
  }
  // Every full-width item starts a paragraph and is followed by the start of one (or ends its
  // document); every list marker starts a paragraph that holds more than the marker.
  std::string FullWidthItemsEndTheirParagraphs() const {
    TRVEditRVData& d = D();
    for (int i = 0; i < d.ItemCount(); ++i) {
      if (d.GetItem(i)->StyleNo == ItemKindListMarker &&
          (!d.IsParaStart(i) || i + 1 == d.ItemCount() || d.IsParaStart(i + 1) ||
           d.GetItem(i + 1)->GetBoolValue(rvbpFullWidth)))
        return "list marker " + std::to_string(i) + " is not followed by its paragraph's text";
      if (!d.GetItem(i)->GetBoolValue(rvbpFullWidth)) continue;
      if (!d.IsParaStart(i)) return "full-width item " + std::to_string(i) + " continues a paragraph";
      if (i + 1 < d.ItemCount() && !d.IsParaStart(i + 1))
        return "item " + std::to_string(i + 1) + " continues the paragraph of a full-width item";
    }
    return "";
  }
};

bool IsEmptyTextItem(TCustomRVData& d, int ItemNo) {
  return ItemNo < d.ItemCount() && d.GetItem(ItemNo)->StyleNo >= 0 && d.GetItemTextW(ItemNo).empty();
}

void PlaceCaret(TRVEditRVData& d, int ItemNo, int Offs) {
  d.SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
  d.ChangeCaret();
}

// A random caret place in d: a shown item that is not a list marker.
bool PlaceCaretAtRandom(TRVEditRVData& d, TGenRandom& r) {
  for (int tries = 0; tries < 20; ++tries) {
    const int k = r.Range(0, d.ItemCount() - 1);
    if (d.GetItem(k)->DrawItemNo < 0 || d.GetItem(k)->StyleNo == ItemKindListMarker) continue;
    PlaceCaret(d, k, r.Range(d.GetOffsBeforeItem(k), d.GetOffsAfterItem(k)));
    return true;
  }
  return false;
}

// The first table of d, nil for none.
TRVTableItemInfo* FirstTableIn(TCustomRVData& d) {
  for (int i = 0; i < d.ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d.GetItem(i))) return t;
  return nullptr;
}

// A key pressed in e with the modifiers down, as the window system sends it. The key's command
// may free e.
void Key(TWinControl* e, WORD VKey, bool Ctrl, bool Shift = false) {
  std::array<BYTE, 256> State{};
  if (Ctrl) State[VK_CONTROL] = 0x80;
  if (Shift) State[VK_SHIFT] = 0x80;
  SetKeyboardState(State.data());
  e->Perform(WM_KEYDOWN, VKey, 0);
  State = {};
  SetKeyboardState(State.data());
}

// A command on a table of the document, bracketed as the program's table commands bracket it: the
// table's change begun and ended in the editor that holds it.
void TableCommand(TRandomDoc& t, TRVTableItemInfo* Table, const std::function<void()>& Command) {
  const int ItemNo = t.D().GetItemNo(Table);
  int ModifyData = 0;
  t.Editor->BeginItemModify(ItemNo, ModifyData);
  Command();
  t.Editor->EndItemModify(ItemNo, ModifyData);
  t.Editor->Change();
}

const char* const OperationNames[] = {"typing",
                                      "typing in another style",
                                      "Enter",
                                      "Shift+Enter",
                                      "Backspace",
                                      "Delete",
                                      "para style",
                                      "a list",
                                      "no list",
                                      "undo",
                                      "redo",
                                      "a selection typed over",
                                      "a table",
                                      "a footnote",
                                      "a picture",
                                      "a table command",
                                      "cut all, paste twice",
                                      "leaving the cell",
                                      "Ctrl+Home",
                                      "Ctrl+End",
                                      "Ctrl+Z",
                                      "Ctrl+Shift+Z",
                                      "Delete Columns",
                                      "Delete Rows",
                                      "a page break",
                                      "a native-format paste",
                                      "text with line ends inserted",
                                      "a plain-text paste",
                                      "a hyperlink",
                                      "a nested table's command"};
// The steps of a run: those of the runs every build makes, or those and the steps the search over
// nested tables adds (a hyperlink, a command on a table in a cell), which starts with a table
// nested in a cell.
enum class TTableSteps { Plain, Nested };
constexpr int PlainOperationCount = 28;
constexpr int NestedOperationCount = static_cast<int>(std::size(OperationNames));

// One step: the caret goes to the document or into a cell, and operation Op is made there.
void RandomStep(TRandomDoc& t, TGenRandom& r, int Op) {
  TRVEditRVData& root = t.D();
  std::vector<TRVTableItemInfo*> tables = t.Tables();
  // Where the step is made: a cell for about half of the steps that place the caret.
  TCustomViroZereEdit* e = t.Editor.get();
  const bool placing = Op < 9 || (Op >= 11 && Op <= 14) || Op == 18 || Op == 19 || (Op >= 24 && Op <= 28);
  if (placing) {
    // A page break goes into the document alone: a cell takes none.
    if (!tables.empty() && r.Chance(50) && Op != 24) {
      TRVTableItemInfo* table = tables[static_cast<std::size_t>(r.Range(0, static_cast<int>(tables.size()) - 1))];
      const int row = r.Range(0, table->RowCount() - 1), col = r.Range(0, table->ColCount() - 1);
      int mr = row, mc = col;
      if (!table->GetRows()->GetMainCell(row, col, mr, mc)) return;
      table->EditCell(mr, mc);
      if (!table->GetInplaceEdit()) return;
      e = table->GetInplaceEdit();
      // Now and then a step goes on into a table nested in the cell.
      if (TRVTableItemInfo* inner = FirstTableIn(*e->GetEditRVData()); inner && r.Chance(50)) {
        int ir = r.Range(0, inner->RowCount() - 1), ic = r.Range(0, inner->ColCount() - 1);
        if (!inner->GetRows()->GetMainCell(ir, ic, ir, ic)) return;
        inner->EditCell(ir, ic);
        if (!inner->GetInplaceEdit()) return;
        e = inner->GetInplaceEdit();
      }
      if (!PlaceCaretAtRandom(*e->GetEditRVData(), r)) return;
    } else if (!PlaceCaretAtRandom(root, r)) {
      return;
    }
  } else if (t.EditedTable()) {
    e = t.Editor->GetTopLevelEditor();
  }
  TRVEditRVData& d = *e->GetEditRVData();
  switch (Op) {
    case 0:
    case 1: {
      if (Op == 1) d.SetCurTextStyleNo(r.Range(gtsBody, gtsHeading));
      WideChar ch = r.Chance(25) ? u' ' : static_cast<char16_t>(u'a' + r.Range(0, 25));
      d.KeyPress(ch);
      break;
    }
    // The keys, followed by the change notification as the control sends it.
    case 2:
    case 3:
      if (d.OnEnterPress_(Op == 3, /*Recursive=*/false)) e->Change();
      break;
    case 4:
      d.OnBackSpacePress_(/*Ctrl=*/false, /*MultiDelete=*/false, /*FromNextLine=*/false, 0);
      e->Change();
      break;
    case 5:
      d.OnDeletePress_(/*Ctrl=*/false, /*MovedFromLineEnd=*/false);
      e->Change();
      break;
    case 6: e->ApplyParaStyle(r.Chance(50) ? gpsBody : r.Range(gpsJustified, gpsTabbed)); break;
    case 7: e->ApplyListStyle(r.Range(0, glsCount - 1), 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false); break;
    case 8: e->RemoveLists(/*ARecursive=*/false); break;
    case 9: e->Undo(); break;
    case 10: e->Redo(); break;
    case 11: {
      const int a = r.Range(0, d.ItemCount() - 1), b = std::min(a + r.Range(0, 3), d.ItemCount() - 1);
      if (d.GetItem(a)->DrawItemNo < 0 || d.GetItem(b)->DrawItemNo < 0) return;
      d.SetSelectionBounds(a, d.GetOffsBeforeItem(a) + (d.GetItem(a)->StyleNo >= 0 ? 1 : 0), b, d.GetOffsAfterItem(b));
      WideChar ch = u'z';
      d.KeyPress(ch);
      break;
    }
    case 12: {
      const bool wide = r.Chance(50);
      auto table = TRVTableItemInfo::CreateEx(wide ? 1 : 2, wide ? 3 : 2, &d);
      e->InsertItem(u"", table.release());
      break;
    }
    case 13: {
      auto* note = new TRVFootnoteItemInfo(&d, gtsBody, 1, /*AReset=*/false);
      note->GetDocument()->AddNL(u"a new note", gtsBody, gpsBody);
      e->InsertItem(u"", note);
      break;
    }
    case 14: e->InsertPicture(u"", Picture(r.Range(10, 80), r.Range(5, 40)).release(), rvvaBaseline); break;
    case 15:
    case 22:
    case 23: {
      if (tables.empty()) return;
      TRVTableItemInfo* table = tables[static_cast<std::size_t>(r.Range(0, static_cast<int>(tables.size()) - 1))];
      const int row = r.Range(0, table->RowCount() - 1), col = r.Range(0, table->ColCount() - 1);
      int mr = row, mc = col;
      if (!table->GetRows()->GetMainCell(row, col, mr, mc)) return;
      table->EditCell(mr, mc);
      if (!table->GetInplaceEdit()) return;
      // The command between the bracket of an item's change, as the table commands of the
      // program make it.
      TableCommand(t, table, [&] {
        // The cell editor is not opened again after the deletion: opened inside the bracket, it
        // would keep the deleted cell's size until the cell changes.
        if (Op == 22) {
          table->DeleteCols(mc, 1, /*DecreaseWidth=*/r.Chance(50), /*EditCellAfter=*/false);
          return;
        }
        if (Op == 23) {
          table->DeleteRows(mr, 1, /*DecreaseHeight=*/r.Chance(50), /*EditCellAfter=*/false);
          return;
        }
        switch (r.Range(0, 4)) {
          case 0: table->SplitSelectedCellsVertically(2); break;
          case 1: table->SplitSelectedCellsHorizontally(2); break;
          case 2: table->InsertRowsBelow(1); break;
          case 3: table->InsertColsRight(1); break;
          default:
            if (mc + 1 < table->ColCount()) {
              table->Select(mr, mc, 0, 1);
              if (table->CanMergeSelectedCells(/*AllowMergeRC=*/true)) table->MergeSelectedCells(/*AllowMergeRC=*/true);
            }
        }
      });
      break;
    }
    case 16: {
      t.Editor->SelectAll();
      TMemoryStream s;
      if (!t.Editor->SaveRVFToStream(&s, /*SelectionOnly=*/true)) return;
      t.Editor->DeleteSelection();
      for (int i = 0; i < 2; ++i) {
        s.SetPosition(0);
        t.Editor->InsertRVFFromStreamEd(&s);
      }
      break;
    }
    case 17: {
      const int last = root.ItemCount() - 1;
      PlaceCaret(root, last, root.GetOffsAfterItem(last));
      break;
    }
    case 18:
    case 19: Key(e, Op == 18 ? VK_HOME : VK_END, /*Ctrl=*/true); break;
    case 20:
    case 21: Key(e, 'Z', /*Ctrl=*/true, /*Shift=*/Op == 21); break;
    case 24: e->InsertPageBreak(); break;
    case 26:
    case 27: {
      // Line ends, a form feed, a tab, the separators, and a regional-indicator letter (a flag's
      // first half) before the text, typed by a program or pasted as plain text.
      static const char16_t* const Texts[] = {u"one\r\ntwo", u"\xD83C\xDDE9one\r\ntwo",         u"a\fpage break",
                                              u"x\ty\rz\n",  u"line\u2028break\u2029paragraph", u"\r\n\r\n"};
      const std::u16string text = Texts[r.Range(0, static_cast<int>(std::size(Texts)) - 1)];
      if (Op == 26)
        e->InsertTextW(text);
      else
        e->InsertTextBlockW(text.c_str(), (text.size() + 1) * sizeof(char16_t));
      break;
    }
    case 28:
      // A hyperlink typed in as the program's command inserts one, or a word of the text made one.
      if (d.GetCurItemNo() < 0) return;
      if (r.Chance(50) || d.GetItem(d.GetCurItemNo())->StyleNo < 0) {
        const int Saved = e->GetCurTextStyleNo();
        e->SetCurTextStyleNo(gtsHyperlink);
        e->InsertStringWTag(u"a link", u"https://example.com/");
        e->SetCurTextStyleNo(Saved);
      } else {
        const int k = d.GetCurItemNo(), after = d.GetOffsAfterItem(k);
        const int a = r.Range(d.GetOffsBeforeItem(k), after);
        d.SetSelectionBounds(k, a, k, std::min(after, a + r.Range(1, 5)));
        e->ApplyTextStyle(gtsHyperlink);
        e->SetCurrentTag(u"https://example.com/word");
      }
      break;
    case 29: {
      // A command on a table in a cell: a cell opened in each table on the way down, now and then
      // one table further down.
      TCustomViroZereEdit* holder = t.Editor.get();
      std::vector<TRVTableItemInfo*> in = tables;
      for (int depth = 0; depth < 3 && !in.empty(); ++depth) {
        TRVTableItemInfo* table = in[static_cast<std::size_t>(r.Range(0, static_cast<int>(in.size()) - 1))];
        int mr = r.Range(0, table->RowCount() - 1), mc = r.Range(0, table->ColCount() - 1);
        if (!table->GetRows()->GetMainCell(mr, mc, mr, mc)) return;
        table->EditCell(mr, mc);
        TRVTableInplaceEdit* cell = table->GetInplaceEdit();
        if (!cell) return;
        std::vector<TRVTableItemInfo*> below = TablesIn(*cell->GetEditRVData());
        if (depth == 2 || below.empty() || (depth > 0 && r.Chance(50))) {
          TableMenuCommand(holder, table, mr, mc, r);
          return;
        }
        holder = cell;
        in = std::move(below);
      }
      break;
    }
    default: {
      // A few items copied in the native format and pasted where the caret is, in the document
      // or in a cell: what was copied is taken from where the caret stands first.
      const int a = r.Range(0, d.ItemCount() - 1), b = std::min(a + r.Range(0, 3), d.ItemCount() - 1);
      if (d.GetItem(a)->DrawItemNo < 0 || d.GetItem(b)->DrawItemNo < 0) return;
      d.SetSelectionBounds(a, d.GetOffsBeforeItem(a), b, d.GetOffsAfterItem(b));
      TMemoryStream s;
      if (!e->SaveRVFToStream(&s, /*SelectionOnly=*/true)) return;
      if (!PlaceCaretAtRandom(d, r)) return;
      s.SetPosition(0);
      e->InsertRVFFromStreamEd(&s);
    }
  }
}

// Where two saved documents part: empty when they are the same.
std::string RVFDifference(const std::string& A, const std::string& B) {
  if (A == B) return "";
  std::size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
  const auto Around = [i](const std::string& s) {
    std::string r;
    for (std::size_t k = i < 24 ? 0 : i - 24; k < s.size() && k < i + 24; ++k)
      r += s[k] >= 32 && s[k] < 127 ? s[k] : '.';
    return r;
  };
  return "byte " + std::to_string(i) + " of " + std::to_string(A.size()) + " and " + std::to_string(B.size()) + ": \"" +
         Around(A) + "\" | \"" + Around(B) + "\"";
}

// The document in the native format, with no cell being edited.
std::string SavedRVF(TRandomDoc& t) {
  if (TRVTableItemInfo* edited = t.EditedTable()) edited->CloseInplace(/*Unchoose=*/true);
  TMemoryStream s;
  EXPECT_TRUE(t.Editor->SaveRVFToStream(&s, /*SelectionOnly=*/false));
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Every step undone (Undo) or redone, from the document with no cell being edited; the number
// of steps taken.
int UndoOrRedoAll(TRandomDoc& t, bool Undo) {
  if (TRVTableItemInfo* edited = t.EditedTable()) edited->CloseInplace(/*Unchoose=*/true);
  int steps = 0;
  for (; steps < 100000; ++steps) {
    // The root answers for the cell being edited too; the key goes to the cell's editor, as
    // Ctrl+Z there does.
    if ((Undo ? t.Editor->UndoAction() : t.Editor->RedoAction()) == rvutNone) break;
    TCustomViroZereEdit* e = t.Editor->GetTopLevelEditor();
    Undo ? e->Undo() : e->Redo();
    ProcessMessages();
  }
  return steps;
}

void RandomEditingMatchesAFullFormat(std::uint32_t Seed, int Steps, TTableSteps Kinds = TTableSteps::Plain) {
  TRandomDoc t(/*NestedTable=*/Kinds == TTableSteps::Nested);
  TGenRandom r(Seed);
  const std::string start = SavedRVF(t);
  for (int step = 0; step < Steps; ++step) {
    // Cut and paste of everything is rare: it would keep the document doubling.
    int op = r.Range(0, (Kinds == TTableSteps::Nested ? NestedOperationCount : PlainOperationCount) - 1);
    // The search over nested tables takes their commands more often.
    if (Kinds == TTableSteps::Nested && op < PlainOperationCount && r.Chance(10)) op = NestedOperationCount - 1;
    if (op == 16 && (!r.Chance(10) || t.D().ItemCount() > 80)) op = 0;
    // The document is kept small: past a size, deleting takes over from inserting.
    if (t.D().ItemCount() > 120 &&
        (op == 2 || op == 12 || op == 13 || op == 14 || op == 25 || op == 26 || op == 27 || op == 28))
      op = 4;
    // Nothing a step raises may reach the event loop.
    try {
      RandomStep(t, r, op);
      // What the step posted (a cell's undo runs from the cell editor's queue) runs, as the
      // event loop runs it.
      ProcessMessages();
    } catch (const std::exception& x) {
      FAIL() << "step " << step << ": " << OperationNames[op] << " raised " << x.what();
    }
    ASSERT_EQ(t.MarkersListedInTheDocumentsOrder(), "") << "step " << step << ": " << OperationNames[op];
    ASSERT_EQ(t.FullWidthItemsEndTheirParagraphs(), "") << "step " << step << ": " << OperationNames[op];
    const std::string partial = t.Snapshot();
    ASSERT_EQ(FirstDifference(partial, t.FullSnapshot()), "") << "step " << step << ": " << OperationNames[op];
  }
  // Undoing every step gives back the document the run started from, byte for byte, and redoing
  // them the one it ended with (with the steps undone last redone first).
  std::string end;
  try {
    UndoOrRedoAll(t, /*Undo=*/false);
    end = SavedRVF(t);
    UndoOrRedoAll(t, /*Undo=*/true);
    EXPECT_EQ(RVFDifference(SavedRVF(t), start), "") << "every step undone";
    EXPECT_EQ(FirstDifference(t.Snapshot(), t.FullSnapshot()), "") << "every step undone";
    UndoOrRedoAll(t, /*Undo=*/false);
    EXPECT_EQ(RVFDifference(SavedRVF(t), end), "") << "every step redone";
    EXPECT_EQ(FirstDifference(t.Snapshot(), t.FullSnapshot()), "") << "every step redone";
  } catch (const std::exception& x) {
    FAIL() << "undoing or redoing every step raised " << x.what();
  }
  // The document read into an editor that holds another, its caret at that one's end. The file
  // leaves the styles out: the other editor has those the edits added (the plain twin of the link
  // style that typing after a link takes).
  TRandomDoc other;
  other.Sheet.SetTextStyles(t.Sheet.TextStyles());
  other.Sheet.SetParaStyles(t.Sheet.ParaStyles());
  const int last = other.D().ItemCount() - 1;
  PlaceCaret(other.D(), last, other.D().GetOffsAfterItem(last));
  TMemoryStream s;
  s.WriteBuffer(end.data(), static_cast<std::int64_t>(end.size()));
  s.SetPosition(0);
  try {
    EXPECT_TRUE(other.Editor->LoadRVFFromStream(&s));
    other.Editor->Format();
    EXPECT_EQ(RVFDifference(SavedRVF(other), end), "") << "the document read back";
  } catch (const std::exception& x) {
    FAIL() << "reading the document back raised " << x.what();
  }
}

// Edits of tables that once left a layout other than a full formatting's.
TEST(TableRandomEditing, TableEditsGiveTheLayoutOfAFullFormat) {
  // A 1 x 3 table inserted after the last paragraph.
  const auto InsertWideTable = [](TRandomDoc& t) {
    TRVEditRVData& d = t.D();
    PlaceCaret(d, d.ItemCount() - 1, d.GetOffsAfterItem(d.ItemCount() - 1));
    ASSERT_TRUE(t.Editor->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 3, &d).release()));
  };
  const auto Type = [](TCustomViroZereEdit* e, const char16_t* Text) {
    for (const char16_t* c = Text; *c; ++c) {
      WideChar ch = *c;
      e->GetEditRVData()->KeyPress(ch);
    }
  };
  const auto LastTable = [](TRandomDoc& t) { return t.Tables().back(); };
  // A note inserted where the caret of e stands.
  const auto InsertNote = [](TCustomViroZereEdit* e) {
    auto* note = new TRVFootnoteItemInfo(e->GetEditRVData(), gtsBody, 1, /*AReset=*/false);
    note->GetDocument()->AddNL(u"a new note", gtsBody, gpsBody);
    ASSERT_TRUE(e->InsertItem(u"", note));
  };
  // Notes inserted in the first paragraph until the note in the table's cell counts 9; then
  // what Add puts at the end of the heading makes it count 10, and the layout is made whole.
  const auto NoteInTheCellCountingTen = [&](TRandomDoc& t, const std::function<void()>& Add) {
    for (int i = 0; i < 7; ++i) {
      PlaceCaret(t.D(), 1, 3);
      InsertNote(t.Editor.get());
    }
    PlaceCaret(t.D(), 0, t.D().GetOffsAfterItem(0));
    Add();
    t.FullSnapshot();
  };
  // The item of the document with this text (the item count when there is none).
  const auto ItemOfText = [](TRandomDoc& t, const char16_t* Text) {
    int i = 0;
    while (i < t.D().ItemCount() && t.D().GetItemTextW(i) != Text) ++i;
    return i;
  };
  // The document's list gets Items more items after its first, and the cell's list item is
  // numbered in the same list (after them and the list's second item); its marker.
  const auto NumberedItemInTheCell = [&](TRandomDoc& t, int Items) -> TRVMarkerItemInfo* {
    for (int i = 0; i < Items; ++i) {
      PlaceCaret(t.D(), 5, t.D().GetOffsAfterItem(5));
      t.D().OnEnterPress_(/*Shift=*/false, /*Recursive=*/false);
      Type(t.Editor.get(), u"x");
    }
    TRVTableItemInfo* table = t.Tables().front();
    table->EditCell(1, 0);
    TRVTableInplaceEdit* e = table->GetInplaceEdit();
    PlaceCaret(*e->GetEditRVData(), 2, 1);
    e->ApplyListStyle(glsNumbers, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
    t.FullSnapshot();
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(table->GetInplaceEdit()->GetEditRVData()->GetItem(1));
    EXPECT_TRUE(marker && marker->ListNo == glsNumbers);
    return marker;
  };
  const auto Delete = [](TRVEditRVData& d, int ItemNo, int Offs) {
    PlaceCaret(d, ItemNo, Offs);
    d.OnDeletePress_(/*Ctrl=*/false, /*MovedFromLineEnd=*/false);
    d.GetEditor()->Change();
  };
  const struct {
    const char* Name;
    std::function<void(TRandomDoc&)> Do;
  } Cases[] = {
      {"the last cell of a 1 x 3 table split vertically",
       [&](TRandomDoc& t) {
         InsertWideTable(t);
         LastTable(t)->EditCell(0, 2);
         TableCommand(t, LastTable(t), [&] { LastTable(t)->SplitSelectedCellsVertically(2); });
       }},
      {"a word typed in a cell, then the cell left",
       [&](TRandomDoc& t) {
         InsertWideTable(t);
         LastTable(t)->EditCell(0, 0);
         Type(LastTable(t)->GetInplaceEdit(), u"word");
         t.Editor->Change();
         PlaceCaret(t.D(), 0, 0);
       }},
      {"Enter in an empty cell of a new table",
       [&](TRandomDoc& t) {
         InsertWideTable(t);
         LastTable(t)->EditCell(0, 1);
         TRVTableInplaceEdit* e = LastTable(t)->GetInplaceEdit();
         if (e->GetEditRVData()->OnEnterPress_(/*Shift=*/false, /*Recursive=*/false)) e->Change();
       }},
      {"a paragraph style applied in a cell",
       [&](TRandomDoc& t) {
         TRVTableItemInfo* table = t.Tables().front();
         table->EditCell(0, 0);
         PlaceCaret(*table->GetInplaceEdit()->GetEditRVData(), 0, 2);
         table->GetInplaceEdit()->ApplyParaStyle(gpsTabbed);
       }},
      {"everything cut and pasted twice",
       [&](TRandomDoc& t) {
         t.Editor->SelectAll();
         TMemoryStream s;
         ASSERT_TRUE(t.Editor->SaveRVFToStream(&s, true));
         t.Editor->DeleteSelection();
         for (int i = 0; i < 2; ++i) {
           s.SetPosition(0);
           ASSERT_TRUE(t.Editor->InsertRVFFromStreamEd(&s));
         }
       }},
      {"a deletion in a cell undone once the cell was opened again",
       [&](TRandomDoc& t) {
         t.Tables().front()->EditCell(0, 1);
         TRVTableInplaceEdit* e = t.Tables().front()->GetInplaceEdit();
         PlaceCaret(*e->GetEditRVData(), 0, 1);
         e->GetEditRVData()->OnDeletePress_(/*Ctrl=*/false, /*MovedFromLineEnd=*/false);
         e->Change();
         // Closed and opened again: the undo makes the new cell editor's window.
         t.FullSnapshot();
         t.Tables().front()->GetInplaceEdit()->Undo();
         ProcessMessages();
       }},
      {"notes inserted before a table until the note in its cell counts two digits",
       [&](TRandomDoc& t) {
         for (int i = 0; i < 8; ++i) {
           PlaceCaret(t.D(), 1, 3);
           auto* note = new TRVFootnoteItemInfo(&t.D(), gtsBody, 1, /*AReset=*/false);
           note->GetDocument()->AddNL(u"a new note", gtsBody, gpsBody);
           ASSERT_TRUE(t.Editor->InsertItem(u"", note));
         }
       }},
      {"notes deleted before a table until the note in its cell counts one digit",
       [&](TRandomDoc& t) {
         for (int i = 0; i < 8; ++i) {
           PlaceCaret(t.D(), 1, 3);
           auto* note = new TRVFootnoteItemInfo(&t.D(), gtsBody, 1, /*AReset=*/false);
           note->GetDocument()->AddNL(u"a new note", gtsBody, gpsBody);
           ASSERT_TRUE(t.Editor->InsertItem(u"", note));
         }
         t.FullSnapshot();
         for (int i = 0; i < 8; ++i) {
           PlaceCaret(t.D(), 1, 3);
           t.D().OnDeletePress_(/*Ctrl=*/false, /*MovedFromLineEnd=*/false);
           t.Editor->Change();
         }
       }},
      // The cell editor's document, which holds the nested table and the note after it, is not
      // the root's: the root's formatting does not reach the note.
      {"a note inserted in a table nested in a cell before a note of the cell that then counts 10",
       [&](TRandomDoc& t) {
         for (int i = 0; i < 7; ++i) {
           PlaceCaret(t.D(), 1, 3);
           InsertNote(t.Editor.get());
         }
         TRVTableItemInfo* table = t.Tables().front();
         table->EditCell(0, 0);
         TRVTableInplaceEdit* outer = table->GetInplaceEdit();
         TRVEditRVData& cell = *outer->GetEditRVData();
         PlaceCaret(cell, 0, cell.GetOffsAfterItem(0));
         InsertNote(outer);
         PlaceCaret(cell, 0, cell.GetOffsBeforeItem(0));
         ASSERT_TRUE(outer->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 1, &cell).release()));
         t.FullSnapshot();
         TRVTableItemInfo* inner = FirstTableIn(*table->GetInplaceEdit()->GetEditRVData());
         ASSERT_NE(inner, nullptr);
         inner->EditCell(0, 0);
         ASSERT_NE(inner->GetInplaceEdit(), nullptr);
         InsertNote(inner->GetInplaceEdit());
         auto* cellNote = dynamic_cast<TRVFootnoteItemInfo*>(table->GetInplaceEdit()->GetEditRVData()->GetItem(2));
         ASSERT_TRUE(cellNote && cellNote->Counter == 10);
       }},
      // The first paragraph pasted there joins the empty item before the line break, on the line
      // before.
      {"two paragraphs pasted in the native format before a note that begins the line after an empty line",
       [&](TRandomDoc& t) {
         TRVEditRVData& d = t.D();
         const int last = d.ItemCount() - 1;
         PlaceCaret(d, last, d.GetOffsAfterItem(last));
         ASSERT_TRUE(d.OnEnterPress_(/*Shift=*/true, /*Recursive=*/false));
         InsertNote(t.Editor.get());
         const int note = d.ItemCount() - 1;
         ASSERT_TRUE(dynamic_cast<TRVFootnoteItemInfo*>(d.GetItem(note)));
         PlaceCaret(d, note, 0);
         ASSERT_TRUE(d.OnEnterPress_(/*Shift=*/true, /*Recursive=*/false));
         t.FullSnapshot();
         ASSERT_TRUE(IsEmptyTextItem(d, note) && !d.IsParaStart(note) && !d.IsParaStart(note + 1));
         d.SetSelectionBounds(0, 3, 1, 6);
         TMemoryStream s;
         ASSERT_TRUE(t.Editor->SaveRVFToStream(&s, /*SelectionOnly=*/true));
         PlaceCaret(d, note + 1, 0);
         s.SetPosition(0);
         ASSERT_TRUE(t.Editor->InsertRVFFromStreamEd(&s));
       }},
      {"a note alone in its paragraph deleted before a note in a cell that counts 10",
       [&](TRandomDoc& t) {
         NoteInTheCellCountingTen(t, [&] {
           t.D().OnEnterPress_(/*Shift=*/false, /*Recursive=*/false);
           InsertNote(t.Editor.get());
         });
         ASSERT_TRUE(dynamic_cast<TRVFootnoteItemInfo*>(t.D().GetItem(1)) && t.D().IsParaStart(1));
         Delete(t.D(), 1, 0);
       }},
      {"a table holding a note deleted before a note in a cell that counts 10",
       [&](TRandomDoc& t) {
         NoteInTheCellCountingTen(t, [&] {
           ASSERT_TRUE(t.Editor->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 2, &t.D()).release()));
           t.Tables().front()->EditCell(0, 1);
           InsertNote(t.Tables().front()->GetInplaceEdit());
         });
         Delete(t.D(), 1, 0);
       }},
      {"the list taken off the item right before a numbered item in a cell that counts 10",
       [&](TRandomDoc& t) {
         TRVMarkerItemInfo* cellMarker = NumberedItemInTheCell(t, 7);
         ASSERT_NE(cellMarker, nullptr);
         ASSERT_EQ(cellMarker->Counter, 10);
         // The list's item right before the cell's: the second item of the document's list.
         PlaceCaret(t.D(), ItemOfText(t, u"the second item"), 1);
         t.Editor->RemoveLists(/*ARecursive=*/false);
         ASSERT_EQ(cellMarker->Counter, 9);
       }},
      {"a list item split by Enter before a numbered item in a cell that counts 9 and the list after the table",
       [&](TRandomDoc& t) {
         TRVMarkerItemInfo* cellMarker = NumberedItemInTheCell(t, 6);
         ASSERT_NE(cellMarker, nullptr);
         const int last = t.D().ItemCount() - 1;
         PlaceCaret(t.D(), last, 1);
         t.Editor->ApplyListStyle(glsNumbers, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
         t.FullSnapshot();
         ASSERT_EQ(cellMarker->Counter, 9);
         PlaceCaret(t.D(), ItemOfText(t, u"the second item"), 5);
         ASSERT_TRUE(t.D().OnEnterPress_(/*Shift=*/false, /*Recursive=*/false));
         t.Editor->Change();
         ASSERT_EQ(cellMarker->Counter, 10);
       }},
      // The bullet's entry leaves the marker list with the numbered item's: the item after the
      // table, which then counts 9, is laid out again.
      {"Backspace after a table holding a bullet and then a numbered item, before an item that counts 10",
       [&](TRandomDoc& t) {
         TRVMarkerItemInfo* cellMarker = NumberedItemInTheCell(t, 6);
         ASSERT_NE(cellMarker, nullptr);
         TRVTableItemInfo* table = t.Tables().front();
         table->EditCell(0, 0);
         PlaceCaret(*table->GetInplaceEdit()->GetEditRVData(), 0, 1);
         table->GetInplaceEdit()->ApplyListStyle(glsBullets, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
         // Two paragraphs between the table and the numbered item, which the key alone does not lay out.
         for (int i = 0; i < 2; ++i) {
           PlaceCaret(t.D(), t.D().ItemCount() - 1, t.D().GetOffsAfterItem(t.D().ItemCount() - 1));
           ASSERT_TRUE(t.D().OnEnterPress_(/*Shift=*/false, /*Recursive=*/false));
           Type(t.Editor.get(), u"x");
         }
         t.Editor->ApplyListStyle(glsNumbers, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
         t.FullSnapshot();
         auto* lastMarker = dynamic_cast<TRVMarkerItemInfo*>(t.D().GetItem(t.D().ItemCount() - 2));
         ASSERT_TRUE(lastMarker && lastMarker->Counter == 10);
         const int tableNo = t.D().GetItemNo(table);
         PlaceCaret(t.D(), tableNo, t.D().GetOffsAfterItem(tableNo));
         t.D().OnBackSpacePress_(/*Ctrl=*/false, /*MultiDelete=*/false, /*FromNextLine=*/false, 0);
         t.Editor->Change();
         ASSERT_TRUE(t.Tables().empty());
         ASSERT_EQ(lastMarker->Counter, 9);
       }},
      {"Backspace on an empty line after a table whose paragraph goes on after a line break",
       [&](TRandomDoc& t) {
         TRVEditRVData& d = t.D();
         const int after = d.GetItemNo(t.Tables().front()) + 1;
         PlaceCaret(d, after, d.GetOffsBeforeItem(after));
         ASSERT_TRUE(d.OnEnterPress_(/*Shift=*/true, /*Recursive=*/false));
         ASSERT_TRUE(IsEmptyTextItem(d, after) && d.IsParaStart(after) && !d.IsParaStart(after + 1));
         PlaceCaret(d, after, d.GetOffsBeforeItem(after));
         d.OnBackSpacePress_(/*Ctrl=*/false, /*MultiDelete=*/false, /*FromNextLine=*/false, 0);
         t.Editor->Change();
         ASSERT_EQ(t.FullWidthItemsEndTheirParagraphs(), "");
       }},
      {"a table inserted at the end of a list item's first line",
       [&](TRandomDoc& t) {
         PlaceCaret(t.D(), 7, t.D().GetOffsAfterItem(7));
         ASSERT_TRUE(t.Editor->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 2, &t.D()).release()));
       }},
      {"a table, typing and a picture",
       [&](TRandomDoc& t) {
         PlaceCaret(t.D(), 1, 5);
         ASSERT_TRUE(t.Editor->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 3, &t.D()).release()));
         Type(t.Editor.get(), u"typed");
         ASSERT_TRUE(t.Editor->InsertPicture(u"", Picture(40, 30).release(), rvvaBaseline));
       }},
      // The picture goes to a line of its own in the narrow column, which then widens for it: the
      // row is as tall as the cell's text at the new width.
      {"a picture in a cell that comes back to its word's line when the column widens",
       [&](TRandomDoc& t) {
         InsertWideTable(t);
         LastTable(t)->EditCell(0, 0);
         TRVTableInplaceEdit* e = LastTable(t)->GetInplaceEdit();
         Type(e, u"word");
         ASSERT_TRUE(e->InsertPicture(u"", Picture(150, 30).release(), rvvaBaseline));
       }},
      // Opening the cell scrolls the view to the cell's first caret place, which the line break then
      // moves up: opened again it scrolls elsewhere, the layout being the same.
      {"Shift+Enter before a tall picture on a cell's first line, the view scrolled below the cell's top",
       [&](TRandomDoc& t) {
         TRVTableItemInfo* table = t.Tables().front();
         TRVTableCellData* cell = table->GetCells(0, 0);
         cell->Clear();
         cell->AddNL(u"ab", gtsBody, gpsBody);
         auto* picture = new TRVGraphicItemInfo(cell, Picture(40, 37), rvvaBaseline);
         picture->ParaNo = -1;
         cell->AddItem(u"", picture);
         cell->AddNL(u"cd", gtsBody, -1);
         for (int i = 0; i < 40; ++i) t.D().AddNL(u"a paragraph", gtsBody, gpsBody);
         t.FullSnapshot();
         PlaceCaret(t.D(), 0, 0);
         int x = 0, y = 0;
         ASSERT_TRUE(t.D().GetItemCoords(t.D().GetItemNo(table), x, y));
         t.Editor->ScrollTo(y + 60);
         table->EditCell(0, 0);
         TRVTableInplaceEdit* e = table->GetInplaceEdit();
         PlaceCaret(*e->GetEditRVData(), 0, e->GetEditRVData()->GetOffsAfterItem(0));
         if (e->GetEditRVData()->OnEnterPress_(/*Shift=*/true, /*Recursive=*/false)) e->Change();
       }},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TRandomDoc t;
    c.Do(t);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string partial = t.Snapshot();
    EXPECT_EQ(FirstDifference(partial, t.FullSnapshot()), "");
  }
}

// Text with line ends, a form feed, a tab or the separators, inserted by a program or pasted as
// plain text at each kind of place, now and then right after a regional-indicator letter (a
// flag's first half) typed there: the layout left is that of a full formatting.
TEST(TableRandomEditing, TextWithLineEndsInsertedOrPastedGivesTheLayoutOfAFullFormat) {
  const char16_t* const Texts[] = {u"one\r\ntwo", u"a\fpage break", u"x\ty\rz\n", u"line\u2028break\u2029paragraph",
                                   u"\r\n\r\n",   u"plain"};
  enum TPlace {
    InAParagraph,
    AtAHeadingsEnd,
    InAListItem,
    InACell,
    InAnEmptyParagraph,
    AfterANote,
    AtAWrap,
    InAnEmptyLineBeforeANote
  };
  const std::pair<const char*, TPlace> Places[] = {{"in a paragraph", InAParagraph},
                                                   {"at a heading's end", AtAHeadingsEnd},
                                                   {"in a list item", InAListItem},
                                                   {"in a cell", InACell},
                                                   {"in an empty paragraph", InAnEmptyParagraph},
                                                   {"after a note", AfterANote},
                                                   {"where a long paragraph wraps", AtAWrap},
                                                   {"in an empty line before a note", InAnEmptyLineBeforeANote}};
  for (const auto& [PlaceName, Place] : Places)
    for (std::size_t TextNo = 0; TextNo < std::size(Texts); ++TextNo)
      for (const int Flag : {0, 1, 2})
        for (const bool Pasted : {false, true}) {
          SCOPED_TRACE(std::string(PlaceName) +
                       (Flag == 1   ? ", after a flag's first half"
                        : Flag == 2 ? ", after a flag's first half typed"
                                    : "") +
                       (Pasted ? ", pasted: " : ", inserted: ") + std::to_string(TextNo));
          TRandomDoc t;
          TCustomViroZereEdit* e = t.Editor.get();
          TRVEditRVData& d = t.D();
          switch (Place) {
            case InAParagraph: PlaceCaret(d, 1, 5); break;
            case AtAHeadingsEnd: PlaceCaret(d, 0, d.GetOffsAfterItem(0)); break;
            case InAListItem: PlaceCaret(d, 5, 4); break;
            case InACell: {
              TRVTableItemInfo* table = t.Tables().front();
              table->EditCell(0, 0);
              e = table->GetInplaceEdit();
              ASSERT_NE(e, nullptr);
              PlaceCaret(*e->GetEditRVData(), 0, 3);
              break;
            }
            case AfterANote: PlaceCaret(d, 2, 1); break;
            case AtAWrap: {
              std::u16string words;
              for (int i = 0; i < 30; ++i) words += u"word ";
              d.AddNL(words, gtsBody, gpsBody);
              t.Editor->Format();
              PlaceCaret(d, d.ItemCount() - 1, 64);
              break;
            }
            case InAnEmptyLineBeforeANote:
              // The note begins a line of its own; a line break before it leaves an empty line
              // above, and the caret goes before the note.
              PlaceCaret(d, 2, 0);
              ASSERT_TRUE(d.OnEnterPress_(/*Shift=*/true, /*Recursive=*/false));
              t.Editor->Change();
              PlaceCaret(d, 3, 0);
              break;
            case InAnEmptyParagraph:
              PlaceCaret(d, 1, d.GetOffsAfterItem(1));
              ASSERT_TRUE(d.OnEnterPress_(/*Shift=*/false, /*Recursive=*/false));
              t.Editor->Change();
              break;
          }
          if (Flag == 1) e->InsertTextW(u"\xD83C\xDDE9");
          if (Flag == 2)
            for (WideChar ch : {u'\xD83C', u'\xDDE9'}) e->Perform(WM_CHAR, ch, 0);
          const std::u16string text = Texts[TextNo];
          if (Pasted)
            ASSERT_TRUE(e->InsertTextBlockW(text.c_str(), (text.size() + 1) * sizeof(char16_t)));
          else
            e->InsertTextW(text);
          // What goes before an item that begins a line begins that line: the empty line stays.
          if (Place == InAnEmptyLineBeforeANote) {
            EXPECT_TRUE(IsEmptyTextItem(d, 2));
          }
          const std::string partial = t.Snapshot();
          EXPECT_EQ(FirstDifference(partial, t.FullSnapshot()), "");
        }
}

// Delete Columns and Delete Rows, by the program's command and called alone, on the edited cell of
// a table of the document and of a table nested in a cell, the last column or row or the first
// (the cell that moves in, holding a nested table, then wider or taller than its text was laid out
// for): the cell editor opened again after the deletion takes the place and size of its cell in
// the new layout, and the rows are as tall as its text at the new width.
TEST(TableRandomEditing, CellOpenedAgainAfterDeletingColumnsOrRowsTakesItsCellsNewPlace) {
  enum TCommand { Columns, Rows, ColumnsAsTheProgram, RowsAsTheProgram };
  const std::pair<const char*, TCommand> Commands[] = {{"Delete Columns", Columns},
                                                       {"Delete Rows", Rows},
                                                       {"Delete Columns by the program's command", ColumnsAsTheProgram},
                                                       {"Delete Rows by the program's command", RowsAsTheProgram}};
  for (const bool Nested : {false, true})
    for (const bool First : {false, true})
      for (const auto& [Name, Command] : Commands) {
        SCOPED_TRACE(std::string(Name) + (First ? ", the first" : ", the last") +
                     (Nested ? ", in a nested table" : ""));
        TRandomDoc t(/*NestedTable=*/true);
        TCustomViroZereEdit* holder = t.Editor.get();
        TRVTableItemInfo* table = t.Tables().front();
        if (Nested) {
          table->EditCell(1, 1);
          holder = table->GetInplaceEdit();
          ASSERT_NE(holder, nullptr);
          table = TablesIn(*holder->GetEditRVData()).front();
        }
        const bool columns = Command == Columns || Command == ColumnsAsTheProgram;
        // The edited cell is in the column or row deleted.
        const int deleted = First ? 0 : 1;
        table->EditCell(columns ? 1 : deleted, columns ? deleted : 1);
        ASSERT_NE(table->GetInplaceEdit(), nullptr);
        const int itemNo = holder->GetEditRVData()->GetItemNo(table);
        int modify = 0;
        holder->BeginItemModify(itemNo, modify);
        switch (Command) {
          case Columns: table->DeleteCols(deleted, 1, /*DecreaseWidth=*/true); break;
          case Rows: table->DeleteRows(deleted, 1, /*DecreaseHeight=*/true); break;
          case ColumnsAsTheProgram:
          case RowsAsTheProgram:
            columns ? table->DeleteSelectedCols() : table->DeleteSelectedRows();
            table->DeleteEmptyRows();
            table->DeleteEmptyCols();
        }
        holder->EndItemModify(itemNo, modify);
        holder->Change();
        ASSERT_NE(table->GetInplaceEdit(), nullptr);
        const std::string partial = t.Snapshot();
        EXPECT_EQ(FirstDifference(partial, t.FullSnapshot()), "");
      }
}

// A command on a table nested in a cell (at depth 1 or 2), or typing in one of its cells, changes
// what lies outside the editor holding the table: the numbered item in the deleted column or row
// takes the number after it from 10 down to 9, after the table holding the nested one in its cell,
// in another cell of that table or in the document after the outermost table; an inserted column
// or row, a merge, a split or a long word widens the nested table and the tables around it. The
// layout left, every table at every depth, is that of a full formatting.
TEST(TableRandomEditing, ANestedTablesChangeReachesTheTablesAndTextAroundIt) {
  enum TRoad { DeleteColumns, DeleteRows, DeleteRowsUndone, InsertColumns, InsertRows, Merge, Split, Typing };
  const std::pair<const char*, TRoad> Roads[] = {{"Delete Columns", DeleteColumns},
                                                 {"Delete Rows", DeleteRows},
                                                 {"Delete Rows undone", DeleteRowsUndone},
                                                 {"Insert Columns", InsertColumns},
                                                 {"Insert Rows", InsertRows},
                                                 {"Merge Cells", Merge},
                                                 {"Split Cells", Split},
                                                 {"a long word typed", Typing}};
  enum TAfter { AfterTheHoldingTable, InTheOuterTablesNextCell, AfterTheOuterTable };
  const std::pair<const char*, TAfter> Places[] = {{"after the table holding it", AfterTheHoldingTable},
                                                   {"in the outer table's next cell", InTheOuterTablesNextCell},
                                                   {"after the outer table", AfterTheOuterTable}};
  // Cell's text: "cell", with the numbered item that counts 9 when Numbered.
  const auto Fill = [](TRVTableCellData* Cell, bool Numbered) {
    Cell->Clear();
    Cell->AddNL(u"cell", gtsBody, gpsBody);
    if (Numbered) Cell->AddNL(u"the ninth", gtsBody, gpsList);
  };
  // A 2 x 2 table of Cell's; its first cell holds the numbered item or the table of the next depth.
  const std::function<TRVTableItemInfo*(TCustomRVData*, int)> Nest = [&](TCustomRVData* Doc,
                                                                         int Depth) -> TRVTableItemInfo* {
    auto T = TRVTableItemInfo::CreateEx(2, 2, Doc);
    TRVTableItemInfo* Table = T.get();
    Doc->AddItem(u"", std::move(T));
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) Fill(Table->GetCells(r, c), Depth == 0 && r == 0 && c == 0);
    if (Depth > 0) {
      Nest(Table->GetCells(0, 0), Depth - 1);
      Table->GetCells(0, 0)->AddNL(u"after", gtsBody, gpsBody);
    }
    return Table;
  };
  for (const int Depth : {1, 2})
    for (const auto& [PlaceName, Place] : Places)
      for (const auto& [RoadName, Road] : Roads) {
        SCOPED_TRACE(std::string(RoadName) + ", depth " + std::to_string(Depth) + ", the tenth item " + PlaceName);
        TRandomDoc t(/*NestedTable=*/true);
        t.Editor->Clear();
        TRVEditRVData& d = t.D();
        for (int i = 0; i < 8; ++i) d.AddNL(u"an item", gtsBody, gpsList);
        // The outer table; its first cell holds the nested tables, at depth 1 the one commanded.
        TRVTableItemInfo* outer = Nest(&d, Depth);
        const auto Tenth = [&](TCustomRVData* Doc) { Doc->AddNL(u"the tenth", gtsBody, gpsList); };
        if (Place == InTheOuterTablesNextCell) Tenth(outer->GetCells(1, 1));
        d.AddNL(u"the end", gtsBody, gpsBody);
        if (Place == AfterTheOuterTable) Tenth(&d);
        TRVTableItemInfo* holding = outer;
        for (int k = 1; k < Depth; ++k) holding = FirstTableIn(*holding->GetCells(0, 0));
        if (Place == AfterTheHoldingTable) Tenth(holding->GetCells(0, 0));
        t.Editor->Format();
        // Every item of the list numbered, in every cell.
        std::function<void(TCustomRVData&)> Number = [&](TCustomRVData& Doc) {
          for (int i = Doc.ItemCount() - 1; i >= 0; --i) {
            if (auto* table = dynamic_cast<TRVTableItemInfo*>(Doc.GetItem(i)))
              for (int r = table->RowCount() - 1; r >= 0; --r)
                for (int c = table->ColCount() - 1; c >= 0; --c) Number(*table->GetCells(r, c));
            if (Doc.GetItem(i)->ParaNo == gpsList && Doc.IsParaStart(i))
              Doc.SetListMarkerInfo(i, glsNumbers, 0, 1, gpsList, /*AUseStartFrom=*/false);
          }
        };
        Number(d);
        t.FullSnapshot();
        // The cells opened down to the commanded table's first cell.
        TCustomViroZereEdit* holder = t.Editor.get();
        TRVTableItemInfo* table = outer;
        for (int k = 0; k < Depth; ++k) {
          table->EditCell(0, 0);
          holder = table->GetInplaceEdit();
          ASSERT_NE(holder, nullptr);
          table = FirstTableIn(*holder->GetEditRVData());
          ASSERT_NE(table, nullptr);
        }
        table->EditCell(0, Road == Typing ? 1 : 0);
        ASSERT_NE(table->GetInplaceEdit(), nullptr);
        if (Road == Typing) {
          TRVEditRVData& cell = *table->GetInplaceEdit()->GetEditRVData();
          PlaceCaret(cell, 0, cell.GetOffsAfterItem(0));
          for (const char16_t* c = u"averyveryverylongwordindeed"; *c; ++c) {
            WideChar ch = *c;
            cell.KeyPress(ch);
          }
        } else {
          const int itemNo = holder->GetEditRVData()->GetItemNo(table);
          int modify = 0;
          holder->BeginItemModify(itemNo, modify);
          switch (Road) {
            case DeleteColumns: table->DeleteSelectedCols(); break;
            case DeleteRows:
            case DeleteRowsUndone: table->DeleteSelectedRows(); break;
            case InsertColumns: table->InsertColsRight(1); break;
            case InsertRows: table->InsertRowsBelow(1); break;
            case Merge:
              table->Select(0, 0, 0, 1);
              ASSERT_TRUE(table->CanMergeSelectedCells(/*AllowMergeRC=*/true));
              table->MergeSelectedCells(/*AllowMergeRC=*/true);
              break;
            default: table->SplitSelectedCellsVertically(2);
          }
          holder->EndItemModify(itemNo, modify);
          holder->Change();
          if (Road == DeleteRowsUndone) {
            holder->Undo();
            ProcessMessages();
          }
        }
        const std::string partial = t.Snapshot();
        EXPECT_EQ(FirstDifference(partial, t.FullSnapshot()), "");
        auto* tenth =
            dynamic_cast<TRVMarkerItemInfo*>(Place == AfterTheOuterTable ? d.GetItem(d.ItemCount() - 2) : nullptr);
        if (tenth && (Road == DeleteColumns || Road == DeleteRows)) {
          EXPECT_EQ(tenth->Counter, 9);
        }
      }
}

// Notes and list markers of tables pasted with the text around them count on in the order of the
// document.
TEST(TableRandomEditing, NotesAndListMarkersOfPastedTablesCountInTheDocumentsOrder) {
  TRandomDoc t;
  t.Editor->SelectAll();
  TMemoryStream s;
  ASSERT_TRUE(t.Editor->SaveRVFToStream(&s, /*SelectionOnly=*/true));
  t.Editor->DeleteSelection();
  for (int i = 0; i < 2; ++i) {
    s.SetPosition(0);
    ASSERT_TRUE(t.Editor->InsertRVFFromStreamEd(&s));
  }
  std::vector<int> counters;
  int unused = 0;
  t.D().EnumItems(
      [&](TCustomRVData* Doc, int ItemNo, int&, const TRVUnicodeString&, bool&) {
        if (auto* note = dynamic_cast<TRVFootnoteItemInfo*>(Doc->GetItem(ItemNo))) counters.push_back(note->Counter);
      },
      unused, u"");
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(t.MarkersListedInTheDocumentsOrder(), "");
}

// Runs that every build makes: seeds whose 500 steps meet no difference.
TEST(TableRandomEditing, EditsAmongTablesNotesListsAndLineBreaksGiveTheLayoutOfAFullFormat) {
  for (std::uint32_t seed : {1u, 5u, 10u, 15u}) {
    SCOPED_TRACE(seed);
    RandomEditingMatchesAFullFormat(seed, 500);
  }
  // Seeds run a little past a step that reaches a hard case: text pasted before a note that begins
  // a line (step 414); a fragment ending in a list marker, pasted at the end of a line that a line
  // break follows, whose line then belongs to another paragraph (step 118); cells merged with the
  // cell to the right of one spanning two rows, which moves a list item of the lower row before the
  // items of the cell further right in the marker list too (step 453); and a deletion redone that
  // renumbers a note from 10 to 9, which narrows it (step 463).
  for (const auto& [seed, steps] :
       {std::pair{2009u, 420}, std::pair{3002u, 125}, std::pair{7221u, 460}, std::pair{12197u, 470}}) {
    SCOPED_TRACE(seed);
    RandomEditingMatchesAFullFormat(seed, steps);
  }
}

// A search, run by name (--gtest_also_run_disabled_tests): longer runs of more seeds, which take
// minutes, so they are not part of every build's run.
TEST(TableRandomEditing, DISABLED_EditsAmongTablesNotesListsAndLineBreaksGiveTheLayoutOfAFullFormat) {
  const int steps = StepsOfARun(500);
  const auto first = static_cast<std::uint32_t>(FirstSeedOfASearch());
  for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(SeedsOfASearch(100)); ++seed) {
    SCOPED_TRACE(seed);
    RandomEditingMatchesAFullFormat(seed, steps);
  }
}

// A search, run by name, over commands on tables nested in cells (Delete Columns, Delete Rows,
// Merge and Split Cells) among cells holding notes, lists, pictures and hyperlinks.
TEST(TableRandomEditing, DISABLED_CommandsOnNestedTablesOverNotesListsPicturesAndLinksGiveTheLayoutOfAFullFormat) {
  const int steps = StepsOfARun(500);
  const auto first = static_cast<std::uint32_t>(FirstSeedOfASearch());
  for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(SeedsOfASearch(100)); ++seed) {
    SCOPED_TRACE(seed);
    RandomEditingMatchesAFullFormat(seed, steps, TTableSteps::Nested);
  }
}

}  // namespace table_random_editing
