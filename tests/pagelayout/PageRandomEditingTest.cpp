// Random editing in the page-layout editor: each step works in the main text, in a note's editor,
// or in the header's or footer's, as a person does with the keys (typing, Enter, Backspace, Delete,
// Ctrl+Z, Ctrl+Shift+Z), inserting notes (which a note's text refuses) and tables, opening a cell
// (now and then one of a table nested in a cell) or a note (also one standing in a cell), a page
// break put before a paragraph or a table, or before a row of a table of the main text, and taken
// away, pasting in the native format, as RTF and as plain text, inserting text with line ends,
// applying and taking away lists, leaving a note or a band and entering it again, moving between
// the editors and the whole document laid out anew. The document starts with notes, a table
// holding a note and a nested table, and a paragraph that starts a page. After every step nothing
// was raised, the numbering lists hold only notes the document holds, no note's text holds a note,
// and the pages (also while a note or a band is being edited) are those a new layout of the
// document makes; at the end, back in the main text, undoing every step gives the document the
// run started from byte for byte (its notes, header and footer with it, its style sheet left out),
// and redoing them the one it ended with, on as many pages as a new layout of it makes.
//
// The search also inserts endnotes, sidenotes and text boxes, and starts with a sidenote and a text
// box, so that its steps edit inside every kind of note as well as the bands.
//
// TAVRELO_RANDOM_EDITING_STEPS, TAVRELO_RANDOM_EDITING_SEEDS and TAVRELO_RANDOM_EDITING_FIRST_SEED
// set the search as for the tables' random editing; TAVRELO_RANDOM_EDITING_UNDO_EVERY=N makes it,
// every N steps, undo every step and redo them with the keys in the main text.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NotesTestUtil.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableEditTestUtil.h"
#include "platform/base/Classes.h"
#include "platform/ui/Input.h"
#include "support/GeneratedDocument.h"

namespace {

int PositiveFromEnvironment(const char* Name, int Default) {
  const char* v = std::getenv(Name);
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : Default;
}

const char* const OperationNames[] = {"typing",
                                      "Enter",
                                      "Backspace",
                                      "Ctrl+Z",
                                      "Ctrl+Shift+Z",
                                      "a footnote",
                                      "a note opened",
                                      "the header",
                                      "the footer",
                                      "the main text",
                                      "a native paste",
                                      "the caret moved",
                                      "a table",
                                      "a cell",
                                      "a page break",
                                      "a page break removed",
                                      "Delete",
                                      "a new layout",
                                      "an RTF paste",
                                      "a plain-text paste",
                                      "text with line ends",
                                      "the editor left and entered again",
                                      "a list applied or taken away",
                                      "an endnote",
                                      "a sidenote",
                                      "a text box",
                                      "a table command",
                                      "a note inserted as the command does",
                                      "a paragraph style applied",
                                      "a native paste of the main text's items"};
// The notes a run inserts: footnotes only (the document starting with a footnote and an endnote),
// or notes of every kind (the document starting also with a sidenote and a text box, which the
// steps opening a note then open as well), with the commands of the table menu on the cell being
// edited; Commands adds notes of every kind inserted and opened as the Insert menu's commands do,
// paragraph styles applied (also in a band holding a table) and the main text's items pasted in
// the native format into the editor at hand (a note's, a band's).
enum class TPageNotes { Footnotes, EveryKind, Commands };
constexpr int CommandsOperationCount = static_cast<int>(std::size(OperationNames));
constexpr int EveryKindOperationCount = 27;
constexpr int FootnotesOperationCount = 23;

void Key(TWinControl* E, WORD VKey, bool Ctrl = false, bool Shift = false) {
  std::array<BYTE, 256> State{};
  if (Ctrl) State[VK_CONTROL] = 0x80;
  if (Shift) State[VK_SHIFT] = 0x80;
  SetKeyboardState(State.data());
  E->Perform(WM_KEYDOWN, VKey, 0);
  State = {};
  SetKeyboardState(State.data());
}

void PlaceCaretAtRandom(TCustomViroZereEdit* E, TGenRandom& R) {
  TCustomRVData* d = E->GetRVData();
  if (d->ItemCount() == 0) return;
  const int k = R.Range(0, d->ItemCount() - 1);
  const int o = R.Range(d->GetOffsBeforeItem(k), d->GetOffsAfterItem(k));
  E->SetSelectionBounds(k, o, k, o);
}

// The tables among D's own items.
std::vector<TRVTableItemInfo*> TablesIn(TCustomRVData* D) {
  std::vector<TRVTableItemInfo*> r;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) r.push_back(t);
  return r;
}

// What is wrong with the notes of the main text: a numbering list holding what the document does
// not, or a note's text holding a note.
std::string NotesFault(TNotesDoc& t) {
  if (!ListsHoldOnlyLiveItems(t.Doc())) return "a numbering list holds an item the document does not";
  std::vector<TCustomRVNoteItemInfo*> notes;
  CollectNotes(t.Doc(), notes);
  for (TCustomRVNoteItemInfo* note : notes)
    for (int j = 0; j < note->GetDocument()->ItemCount(); ++j)
      if (RVItemHoldsNote(note->GetDocument()->GetItem(j))) return "a note's text holds a note";
  return "";
}

// A cell of a table of E's document opened, now and then one of a table nested in it; the cell's
// editor, nil when none opened.
TCustomViroZereEdit* OpenCellAtRandom(TCustomViroZereEdit* E, TGenRandom& R) {
  std::vector<TRVTableItemInfo*> tables = TablesIn(E->GetRVData());
  if (tables.empty()) return nullptr;
  TCustomViroZereEdit* cell = nullptr;
  for (int depth = 0; depth < 2 && !tables.empty(); ++depth) {
    TRVTableItemInfo* table = tables[static_cast<std::size_t>(R.Range(0, static_cast<int>(tables.size()) - 1))];
    const int rows = table->RowCount(), cols = table->ColCount();
    if (rows <= 0 || cols <= 0) break;
    int row = R.Range(0, rows - 1), col = R.Range(0, cols - 1);
    if (!table->GetRows()->GetMainCell(row, col, row, col)) break;
    table->EditCell(row, col);
    if (!table->GetInplaceEdit()) break;
    cell = table->GetInplaceEdit();
    if (!R.Chance(50)) break;
    tables = TablesIn(cell->GetRVData());
  }
  return cell;
}

void Step(TNotesDoc& t, TGenRandom& r, int Op) {
  TCustomViroZereEdit* e = t.SRV->GetActiveEditor();
  if (!e) return;
  // The keys and the insertions go where the caret is: into the cell being edited, if any.
  TCustomViroZereEdit* top = e->GetTopLevelEditor();
  switch (Op) {
    case 0: {
      const WideChar ch = r.Chance(20) ? u' ' : static_cast<char16_t>(u'a' + r.Range(0, 25));
      top->Perform(WM_CHAR, ch, 0);
      break;
    }
    case 1: Key(top, VK_RETURN); break;
    case 2: Key(top, VK_BACK); break;
    case 3:
    case 4: Key(top, 'Z', /*Ctrl=*/true, /*Shift=*/Op == 4); break;
    case 5:
    case 23:
    case 24:
    case 25: {
      TCustomRVData* d = top->GetRVData();
      TCustomRVNoteItemInfo* note = nullptr;
      switch (Op) {
        case 5: note = new TRVFootnoteItemInfo(d, 0, 1, /*AReset=*/false); break;
        case 23: note = new TRVEndnoteItemInfo(d, 0, 1, /*AReset=*/false); break;
        case 24: note = new TRVSidenoteItemInfo(d, 0, 1, /*AReset=*/false); break;
        default: note = new TRVTextBoxItemInfo(d, 0, 1, /*AReset=*/false);
      }
      note->GetDocument()->AddNL(u"a note", 0, 0);
      const bool inNote = e == t.SRV->GetRVNote();
      const bool done = top->InsertItem(u"", note);
      if (inNote) {
        EXPECT_FALSE(done) << "a note's editor took a note";
      }
      break;
    }
    case 6: {
      // A note of the main text or of one of its cells opened as a click on it opens it: the
      // caret of the document holding it goes after it.
      std::vector<TCustomRVNoteItemInfo*> notes;
      CollectNotes(t.Doc(), notes);
      if (notes.empty()) return;
      TCustomRVNoteItemInfo* note = notes[static_cast<std::size_t>(r.Range(0, static_cast<int>(notes.size()) - 1))];
      TCustomRVData* holder = note->GetParentRVData();
      const int itemNo = holder->GetItemNo(note);
      if (TCustomViroZereEdit* n = t.SRV->StartEditNote(holder, itemNo, /*ScrollToNote=*/false)) {
        if (auto* d = dynamic_cast<TCustomRVFormattedData*>(holder->Edit()))
          if (itemNo < d->ItemCount()) d->SetSelectionBounds(itemNo, 1, itemNo, 1);
        PlaceCaretAtRandom(n, r);
      }
      break;
    }
    case 7:
    case 8:
      if (t.SRV->GetCurrentNote()) t.SRV->ReturnToNote();
      t.SRV->StartEditing(Op == 7 ? srvrveHeader : srvrveFooter);
      break;
    case 9:
      if (t.SRV->GetCurrentNote()) t.SRV->ReturnToNote();
      t.SRV->StartEditing(srvrveMain);
      break;
    case 10: {
      // A few items of the editor copied and pasted at another place of it.
      TCustomRVData* d = top->GetRVData();
      if (d->ItemCount() == 0) return;
      const int a = r.Range(0, d->ItemCount() - 1), b = std::min(a + r.Range(0, 2), d->ItemCount() - 1);
      top->SetSelectionBounds(a, d->GetOffsBeforeItem(a), b, d->GetOffsAfterItem(b));
      TRVMemoryStream s;
      if (!top->SaveRVFToStream(&s, /*SelectionOnly=*/true)) return;
      PlaceCaretAtRandom(top, r);
      s.SetPosition(0);
      top->InsertRVFFromStreamEd(&s);
      break;
    }
    case 12: {
      const bool wide = r.Chance(50);
      top->InsertItem(u"", TRVTableItemInfo::CreateEx(wide ? 1 : 2, wide ? 3 : 2, top->GetRVData()).release());
      break;
    }
    case 13:
      if (TCustomViroZereEdit* cell = OpenCellAtRandom(e, r)) PlaceCaretAtRandom(cell, r);
      break;
    case 14:
    case 15: {
      // Only the main text has pages to break: in a cell of its own table the break goes before
      // the cell's row, laid out again as one change of the table.
      if (e != t.Main) return;
      auto* cell = dynamic_cast<TRVTableInplaceEdit*>(t.Main->GetInplaceEditor());
      if (!cell) {
        Op == 14 ? t.Main->InsertPageBreak() : t.Main->RemoveCurrentPageBreak();
        return;
      }
      if (cell->GetInplaceEditor() || cell->FRow == 0) return;
      const int itemNo = t.Main->GetItemNo(cell->FTable);
      int modify = 0;
      t.Main->BeginItemModify(itemNo, modify);
      cell->FTable->SetRowPageBreakBefore(/*Value=*/Op == 14, cell->FRow);
      t.Main->EndItemModify(itemNo, modify);
      t.Main->Change();
      break;
    }
    case 16: Key(top, VK_DELETE); break;
    case 18:
    case 19: {
      // A few items of the editor copied and pasted at another place of it, as RTF or as plain
      // text (their lines ended as the clipboard's text ends them).
      TCustomRVData* d = top->GetRVData();
      if (d->ItemCount() == 0) return;
      const int a = r.Range(0, d->ItemCount() - 1), b = std::min(a + r.Range(0, 3), d->ItemCount() - 1);
      if (Op == 18) {
        top->SetSelectionBounds(a, d->GetOffsBeforeItem(a), b, d->GetOffsAfterItem(b));
        TRVMemoryStream s;
        if (!top->SaveRTFToStream(&s, /*SelectionOnly=*/true)) return;
        PlaceCaretAtRandom(top, r);
        s.SetPosition(0);
        top->InsertRTFFromStreamEd(&s);
      } else {
        std::u16string text;
        for (int i = a; i <= b; ++i) text += (i > a ? u"\r\n" : u"") + d->GetItemTextW(i);
        PlaceCaretAtRandom(top, r);
        top->InsertText(text);
      }
      break;
    }
    case 20: top->InsertText(r.Chance(50) ? u"one\r\ntwo" : u"line\r\n\r\nafter an empty one\r\n"); break;
    case 22: {
      const int lists = top->GetStyle() ? top->GetStyle()->ListStyles()->Count() : 0;
      if (lists == 0 || r.Chance(30))
        top->RemoveLists(/*ARecursive=*/false);
      else
        top->ApplyListStyle(r.Range(0, lists - 1), 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
      break;
    }
    case 21:
      // The note or the band left for the main text and opened again, as clicks do it.
      if (TCustomRVItemInfo* note = t.SRV->GetCurrentNote()) {
        t.SRV->ReturnToNote();
        TCustomRVData* holder = static_cast<TCustomRVNoteItemInfo*>(note)->GetParentRVData();
        const int itemNo = holder ? holder->GetItemNo(note) : -1;
        if (itemNo < 0) return;
        if (TCustomViroZereEdit* n = t.SRV->StartEditNote(holder, itemNo, /*ScrollToNote=*/false))
          PlaceCaretAtRandom(n, r);
      } else if (e == t.SRV->GetRVHeader() || e == t.SRV->GetRVFooter()) {
        const TSRVViroZereEditType band = e == t.SRV->GetRVHeader() ? srvrveHeader : srvrveFooter;
        t.SRV->StartEditing(srvrveMain);
        t.SRV->StartEditing(band);
        PlaceCaretAtRandom(t.SRV->GetActiveEditor(), r);
      }
      break;
    // The whole document laid out anew, as after a change of the zoom: a long one in parts, the
    // rest waiting for the timer or for what needs it.
    case 17: t.SRV->Format(); break;
    case 26:
      // A command of the table menu on the cell being edited, in the main text, a note, a box or a
      // band, at any depth: bracketed in the editor that holds its table.
      if (auto* cell = dynamic_cast<TRVTableInplaceEdit*>(top)) {
        TRVEditRVData* holder = cell->FTable->GetEditRVData();
        if (holder && holder->GetEditor())
          TableMenuCommand(holder->GetEditor(), cell->FTable, cell->FRow, cell->FCol, r);
      }
      break;
    case 27: {
      // As Insert > Footnote (Endnote, Sidenote, Text Box) does it: a note whose text opens with
      // its number (a box: an empty paragraph) inserted at the caret, then opened with the caret at
      // the end of its text. A note's editor takes none.
      if (e == t.SRV->GetRVNote()) return;
      TCustomRVData* d = top->GetRVData();
      TCustomRVNoteItemInfo* note = nullptr;
      switch (r.Range(0, 3)) {
        case 0: note = new TRVFootnoteItemInfo(d, 0, 1, /*AReset=*/false); break;
        case 1: note = new TRVEndnoteItemInfo(d, 0, 1, /*AReset=*/false); break;
        case 2: note = new TRVSidenoteItemInfo(d, 0, 1, /*AReset=*/false); break;
        default: note = new TRVTextBoxItemInfo(d, 0, 1, /*AReset=*/false);
      }
      if (dynamic_cast<TRVTextBoxItemInfo*>(note)) {
        note->GetDocument()->AddNL(u"", 0, 0);
      } else {
        note->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(note->GetDocument(), 0));
        note->GetDocument()->AddNL(u" ", 0, -1);
      }
      if (!top->InsertItem(u"", note)) return;
      top = e->GetTopLevelEditor();
      if (TCustomViroZereEdit* n = t.SRV->StartEditNote(top->GetRVData(), top->GetCurItemNo(), /*ScrollToNote=*/true)) {
        const int last = n->GetItemCount() - 1;
        if (last >= 0) n->SetSelectionBounds(last, n->GetOffsAfterItem(last), last, n->GetOffsAfterItem(last));
      }
      break;
    }
    case 28: {
      // A paragraph style of the editor's sheet, now and then a new one with room above.
      TRVStyle* st = top->GetStyle();
      if (!st) return;
      if (r.Chance(30)) {
        TParaInfo* spaced = st->ParaStyles()->Add();
        spaced->Assign(st->ParaStyles()->Items(0));
        spaced->SetSpaceBefore(st->PixelsToUnits(r.Range(4, 30)));
      }
      top->ApplyParaStyle(r.Range(0, st->ParaStyles()->Count() - 1));
      break;
    }
    case 29: {
      // A few items of the main text (list items, notes and tables among them) pasted in the
      // native format where the caret of the editor at hand is.
      TCustomRVData* d = t.Doc();
      if (d->ItemCount() == 0 || t.Main->GetInplaceEditor()) return;
      const int a = r.Range(0, d->ItemCount() - 1), b = std::min(a + r.Range(0, 4), d->ItemCount() - 1);
      const int ci = t.Main->GetCurItemNo(), co = t.Main->GetOffsetInCurItem();
      t.Main->SetSelectionBounds(a, d->GetOffsBeforeItem(a), b, d->GetOffsAfterItem(b));
      TRVMemoryStream s;
      const bool saved = t.Main->SaveRVFToStream(&s, /*SelectionOnly=*/true);
      t.Main->SetSelectionBounds(ci, co, ci, co);
      if (!saved) return;
      if (e != t.Main) PlaceCaretAtRandom(top, r);
      s.SetPosition(0);
      top->InsertRVFFromStreamEd(&s);
      break;
    }
    default: PlaceCaretAtRandom(e, r);
  }
}

// Where two saved documents part: empty when they are the same.
std::string Difference(const std::string& A, const std::string& B) {
  if (A == B) return "";
  std::size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
  const auto Around = [i](const std::string& s) {
    std::string r;
    for (std::size_t k = i < 32 ? 0 : i - 32; k < s.size() && k < i + 32; ++k)
      r += s[k] >= 32 && s[k] < 127 ? s[k] : '.';
    return r;
  };
  return "byte " + std::to_string(i) + " of " + std::to_string(A.size()) + " and " + std::to_string(B.size()) + ": \"" +
         Around(A) + "\" | \"" + Around(B) + "\"";
}

// The cell being edited in the main text left.
void LeaveTheCell(TNotesDoc& t) {
  for (TRVTableItemInfo* table : TablesIn(t.Doc()))
    if (table->GetInplaceEdit()) table->CloseInplace(/*Unchoose=*/true);
}

// Every step of the main text undone (Undo) or redone; the root answers for the cell being
// edited too, and the command goes to the cell's editor, as Ctrl+Z there does.
void UndoOrRedoAll(TNotesDoc& t, bool Undo) {
  LeaveTheCell(t);
  for (int i = 0; i < 100000 && (Undo ? t.Main->UndoAction() : t.Main->RedoAction()) != rvutNone; ++i) {
    TCustomViroZereEdit* e = t.Main->GetTopLevelEditor();
    Undo ? e->Undo() : e->Redo();
    ProcessMessages();
  }
}

// The document with its header and footer, in the native format, no cell being edited. The style
// sheet is left out: the styles an RTF paste added stay when it is undone.
std::string Saved(TNotesDoc& t) {
  LeaveTheCell(t);
  TRVMemoryStream s;
  const TRVFOptions options = t.Main->GetRVFOptions();
  t.Main->SetRVFOptions(TRVFOptions(options).Exclude(rvfoSaveTextStyles).Exclude(rvfoSaveParaStyles));
  EXPECT_TRUE(t.Main->SaveRVFToStream(&s, /*SelectionOnly=*/false));
  t.Main->SetRVFOptions(options);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// The pages the editors left and those of the document laid out anew, when they differ in number.
std::string PagesLeftAndLaidOutAnew(TNotesDoc& t) {
  // A long document is laid out and paginated in slices: what waits is made first.
  const auto Pages = [&] {
    t.SRV->FinishLayout();
    t.SRV->FinishPagination();
    return t.SRV->GetPageCount();
  };
  const int left = Pages();
  t.Paginate();
  const int anew = Pages();
  return left == anew ? "" : std::to_string(left) + " pages left, " + std::to_string(anew) + " laid out anew";
}

// Where the document saved in the native format (with its styles, its header and footer) and read
// into another control's editor is saved otherwise: empty when it reads back as it was.
std::string ReadBack(TNotesDoc& t) {
  LeaveTheCell(t);
  const auto save = [](TCustomViroZereEdit* E) {
    TRVMemoryStream s;
    EXPECT_TRUE(E->SaveRVFToStream(&s, /*SelectionOnly=*/false));
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  };
  const std::string saved = save(t.Main);
  TNotesDoc other;
  other.Para(u"another document");
  other.Paginate();
  TRVMemoryStream s;
  s.WriteBuffer(saved.data(), static_cast<int>(saved.size()));
  s.SetPosition(0);
  if (!other.Main->LoadRVFFromStream(&s)) return "not read";
  other.Paginate();
  return Difference(save(other.Main), saved);
}

// Every step of the main text undone (Undo) or redone with Ctrl+Z or Ctrl+Shift+Z, pressed where
// the caret is, as a person does it.
void UndoOrRedoAllWithKeys(TNotesDoc& t, bool Undo) {
  for (int i = 0; i < 100000 && (Undo ? t.Main->UndoAction() : t.Main->RedoAction()) != rvutNone; ++i) {
    Key(t.Main->GetTopLevelEditor(), 'Z', /*Ctrl=*/true, /*Shift=*/!Undo);
    ProcessMessages();
  }
}

// Every UndoEvery steps (none when 0) the run goes back to the main text, redoes what was undone,
// undoes every step and redoes them with the keys: the document is then the one it was.
void RandomPageEditing(std::uint32_t Seed, int Steps, int UndoEvery = 0, TPageNotes Notes = TPageNotes::Footnotes) {
  TNotesDoc t;
  // A bulleted and a numbered list.
  for (TRVListType type : {rvlstBullet, rvlstDecimal}) {
    TRVListLevel* level = t.Main->GetStyle()->ListStyles()->Add()->Levels()->Add();
    level->ListType = type;
    level->FormatString = type == rvlstBullet ? u"\u2022" : u"%0:s.";
  }
  t.Para(u"The first paragraph of the text");
  t.Note<TRVFootnoteItemInfo>(1, u"its note");
  t.Para(u"a second paragraph");
  t.Note<TRVEndnoteItemInfo>(2, u"an endnote");
  if (Notes != TPageNotes::Footnotes) {
    t.Note<TRVSidenoteItemInfo>(1, u"a sidenote");
    t.Para(u"a paragraph with a box");
    t.Note<TRVTextBoxItemInfo>(2, u"a box");
  }
  // A 2 x 2 table: a note in a cell, a table nested in another.
  auto table = TRVTableItemInfo::CreateEx(2, 2, t.Doc());
  TRVTableItemInfo* outer = table.get();
  t.Doc()->AddItem(u"", std::move(table));
  TRVTableCellData* noted = outer->GetCells(0, 1);
  noted->Clear();
  noted->AddNL(u"a cell", 0, 0);
  auto* note = new TRVFootnoteItemInfo(noted, 0, 1, /*AReset=*/false);
  note->GetDocument()->AddNL(u"a cell's note", 0, 0);
  note->SetSameAsPrev(/*Value=*/true);
  noted->AddItem(u"", note);
  outer->GetCells(1, 0)->AddItem(u"", TRVTableItemInfo::CreateEx(1, 2, outer->GetCells(1, 0)).release());
  // The last paragraph starts a page.
  t.Para(u"the last paragraph");
  t.Doc()->GetItem(t.Doc()->ItemCount() - 1)->SetPageBreakBefore(/*Value=*/true);
  // Without the tables' grid lines, whose dots the painting of every step would draw one by one.
  t.SRV->SetOptionInAllEditors(rvoShowGridLines, /*Include=*/false);
  t.Paginate();
  t.Main->SetSelectionBounds(0, 1, 0, 1);
  const std::string start = Saved(t);
  TGenRandom r(Seed);
  const int operations = Notes == TPageNotes::Commands    ? CommandsOperationCount
                         : Notes == TPageNotes::EveryKind ? EveryKindOperationCount
                                                          : FootnotesOperationCount;
  for (int step = 0; step < Steps; ++step) {
    int op = r.Range(0, operations - 1);
    // The document is kept small: past a size, deleting takes over.
    if (t.Doc()->ItemCount() > 60 && (op == 1 || op == 5 || op == 10 || op == 12 || (op >= 18 && op <= 20) ||
                                      (op >= 23 && op <= 25) || op == 27 || op == 29))
      op = 2;
    try {
      Step(t, r, op);
      ProcessMessages();
    } catch (const std::exception& x) {
      FAIL() << "step " << step << ": " << OperationNames[op] << " raised " << x.what();
    }
    ASSERT_EQ(NotesFault(t), "") << "step " << step << ": " << OperationNames[op];
    ASSERT_EQ(t.PagesUnlikeANewLayout(), "") << "step " << step << ": " << OperationNames[op];
    if (UndoEvery > 0 && (step + 1) % UndoEvery == 0) {
      try {
        if (t.SRV->GetCurrentNote()) t.SRV->ReturnToNote();
        t.SRV->StartEditing(srvrveMain);
        ProcessMessages();
        // What was undone is redone first: the document after every step.
        UndoOrRedoAllWithKeys(t, /*Undo=*/false);
        const std::string now = Saved(t);
        UndoOrRedoAllWithKeys(t, /*Undo=*/true);
        ASSERT_EQ(NotesFault(t), "") << "every step undone after step " << step;
        UndoOrRedoAllWithKeys(t, /*Undo=*/false);
        ASSERT_EQ(NotesFault(t), "") << "every step redone after step " << step;
        ASSERT_EQ(Difference(Saved(t), now), "") << "every step undone and redone after step " << step;
      } catch (const std::exception& x) {
        FAIL() << "undoing or redoing every step after step " << step << " raised " << x.what();
      }
    }
  }
  try {
    if (t.SRV->GetCurrentNote()) t.SRV->ReturnToNote();
    t.SRV->StartEditing(srvrveMain);
    ProcessMessages();
    UndoOrRedoAll(t, /*Undo=*/false);
    const std::string end = Saved(t);
    UndoOrRedoAll(t, /*Undo=*/true);
    EXPECT_EQ(NotesFault(t), "") << "every step undone";
    EXPECT_EQ(Difference(Saved(t), start), "") << "every step undone";
    EXPECT_EQ(PagesLeftAndLaidOutAnew(t), "") << "every step undone";
    UndoOrRedoAll(t, /*Undo=*/false);
    EXPECT_EQ(NotesFault(t), "") << "every step redone";
    EXPECT_EQ(Difference(Saved(t), end), "") << "every step redone";
    EXPECT_EQ(PagesLeftAndLaidOutAnew(t), "") << "every step redone";
    if (Notes == TPageNotes::Commands) {
      EXPECT_EQ(ReadBack(t), "") << "the document saved and read back";
    }
  } catch (const std::exception& x) {
    FAIL() << "undoing or redoing every step raised " << x.what();
  }
}

// A page break put before a table's row, as the program's command puts it, undone and redone: the
// pages after each are those a new layout of the document makes.
TEST(PageRandomEditing, ARowsPageBreakUndoneAndRedoneLeavesThePagesOfANewLayout) {
  TNotesDoc t;
  t.Para(u"text");
  TRVTableItemInfo* tbl = t.Table(2, 2);
  t.Para(u"more text");
  ASSERT_EQ(t.Paginate(), 1);
  tbl->EditCell(1, 0);
  const int itemNo = t.Main->GetItemNo(tbl);
  int modify = 0;
  t.Main->BeginItemModify(itemNo, modify);
  tbl->SetRowPageBreakBefore(/*Value=*/true, 1);
  t.Main->EndItemModify(itemNo, modify);
  t.Main->Change();
  EXPECT_EQ(PagesLeftAndLaidOutAnew(t), "");
  EXPECT_EQ(t.SRV->GetPageCount(), 2);
  LeaveTheCell(t);
  t.Main->Undo();
  ProcessMessages();
  EXPECT_EQ(PagesLeftAndLaidOutAnew(t), "") << "undone";
  EXPECT_EQ(t.SRV->GetPageCount(), 1);
  t.Main->Redo();
  ProcessMessages();
  EXPECT_EQ(PagesLeftAndLaidOutAnew(t), "") << "redone";
  EXPECT_EQ(t.SRV->GetPageCount(), 2);
}

// Text typed, inserted or pasted as plain text into a cell, of the main text and of a table in a
// note's text, until a word is wider than the fonts of the page's reference measure it narrower:
// the columns and the cell editor's lines are those a new layout makes with the cell opened again.
TEST(PageRandomEditing, TextPutIntoACellLeavesTheColumnsOfANewLayout) {
  enum TWay { Typed, Inserted, Pasted, WithLineEnds };
  const std::pair<const char*, TWay> ways[] = {
      {"typed", Typed}, {"inserted", Inserted}, {"pasted as plain text", Pasted}, {"with line ends", WithLineEnds}};
  for (const bool inNote : {false, true})
    for (const auto& [name, way] : ways) {
      SCOPED_TRACE(std::string(name) + (inNote ? ", in a note's table" : ""));
      TNotesDoc t;
      t.Para(u"The first paragraph of the text");
      TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(1, u"its note");
      TCustomRVData* holder = inNote ? note->GetDocument() : t.Doc();
      auto table = TRVTableItemInfo::CreateEx(2, 2, holder);
      TRVTableItemInfo* tbl = table.get();
      holder->AddItem(u"", table.release());
      t.Para(u"the last paragraph");
      t.Paginate();
      TCustomViroZereEdit* owner = t.Main;
      if (inNote) {
        owner = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
        ASSERT_NE(owner, nullptr);
        tbl = TablesIn(owner->GetRVData()).front();
      }
      tbl->EditCell(0, 0);
      TCustomViroZereEdit* cell = tbl->GetInplaceEdit();
      ASSERT_NE(cell, nullptr);
      const std::u16string text = way == WithLineEnds ? u"cellplain text\r\nmore" : u"cellplain text";
      switch (way) {
        case Typed:
          for (const char16_t ch : text) cell->Perform(WM_CHAR, ch, 0);
          break;
        case Pasted: ASSERT_TRUE(cell->InsertTextBlockW(text.c_str(), (text.size() + 1) * sizeof(char16_t))); break;
        default: cell->InsertText(text);
      }
      ProcessMessages();
      const auto Layout = [&] {
        auto* d = static_cast<TCustomRVFormattedData*>(tbl->GetInplaceEdit()->GetRVData());
        std::string r = "columns";
        for (int c = 0; c < tbl->Fmt->ColWidths.Count(); ++c) r += " " + std::to_string(tbl->Fmt->ColWidths.Get(c));
        r += ", the cell's text " + std::to_string(d->DocumentWidth) + " wide:";
        for (int i = 0; i < d->DrawItems->Count(); ++i) r += " " + std::to_string(d->DrawItems->Get(i)->Width);
        return r;
      };
      const std::string left = Layout();
      tbl->CloseInplace(/*Unchoose=*/true);
      tbl->Changed();
      inNote ? owner->Format() : static_cast<void>(t.Paginate());
      tbl->EditCell(0, 0);
      ASSERT_NE(tbl->GetInplaceEdit(), nullptr);
      EXPECT_EQ(left, Layout());
    }
}

// Runs that every build makes.
TEST(PageRandomEditing, EditsInTheMainTextNotesHeaderAndFooterKeepTheDocumentWhole) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    RandomPageEditing(seed, 120);
  }
  // A seed run a little past a step that reaches a hard case: a band left for a note of the text,
  // which stores its edits in its variant then, before the step recording them is undone (step
  // 41).
  SCOPED_TRACE(9006);
  RandomPageEditing(9006, 45);
  // Every step undone and redone each 25 steps: a footnote going on over the next page, once left,
  // passes to it after the line the pages keep (step 174).
  SCOPED_TRACE(9269);
  RandomPageEditing(9269, 175, /*UndoEvery=*/25);
}

// Runs that every build makes with notes inserted as the commands do, paragraph styles and native
// pastes of the main text's items into notes and bands, undoing and redoing every step now and
// then.
TEST(PageRandomEditing, NotesInsertedAsTheCommandsDoStylesAndPastesKeepTheDocumentWhole) {
  for (std::uint32_t seed : {21u, 22u}) {
    SCOPED_TRACE(seed);
    RandomPageEditing(seed, 120, /*UndoEvery=*/40, TPageNotes::Commands);
  }
}

// The same as a search, run by name.
TEST(PageRandomEditing, DISABLED_NotesInsertedAsTheCommandsDoStylesAndPastesKeepTheDocumentWhole) {
  const int steps = PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_STEPS", 300);
  const int undoEvery = PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_UNDO_EVERY", 0);
  const auto first = static_cast<std::uint32_t>(PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_FIRST_SEED", 1));
  const auto seeds = static_cast<std::uint32_t>(PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_SEEDS", 50));
  for (std::uint32_t seed = first; seed < first + seeds; ++seed) {
    SCOPED_TRACE(seed);
    RandomPageEditing(seed, steps, undoEvery, TPageNotes::Commands);
  }
}

// A search, run by name (--gtest_also_run_disabled_tests), inserting and editing notes of every
// kind.
TEST(PageRandomEditing, DISABLED_EditsInTheMainTextNotesHeaderAndFooterKeepTheDocumentWhole) {
  const int steps = PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_STEPS", 300);
  const int undoEvery = PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_UNDO_EVERY", 0);
  const auto first = static_cast<std::uint32_t>(PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_FIRST_SEED", 1));
  const auto seeds = static_cast<std::uint32_t>(PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_SEEDS", 50));
  for (std::uint32_t seed = first; seed < first + seeds; ++seed) {
    SCOPED_TRACE(seed);
    RandomPageEditing(seed, steps, undoEvery, TPageNotes::EveryKind);
  }
}

}  // namespace
