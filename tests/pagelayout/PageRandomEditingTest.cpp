// Random editing in the page-layout editor: each step works in the main text, in a note's editor,
// or in the header's or footer's, as a person does with the keys (typing, Enter, Backspace,
// Ctrl+Z, Ctrl+Shift+Z), inserting notes (which a note's text refuses), pasting in the native
// format and moving between the editors. After every step nothing was raised, the numbering lists
// hold only notes the document holds, and no note's text holds a note; at the end, back in the
// main text, undoing every step gives the document the run started from byte for byte (its notes,
// header and footer with it), and redoing them the one it ended with.
//
// TAVRELO_RANDOM_EDITING_STEPS, TAVRELO_RANDOM_EDITING_SEEDS and TAVRELO_RANDOM_EDITING_FIRST_SEED
// set the search as for the tables' random editing.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <string>

#include "NotesTestUtil.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "platform/base/Classes.h"
#include "platform/ui/Input.h"
#include "support/GeneratedDocument.h"

namespace {

int PositiveFromEnvironment(const char* Name, int Default) {
  const char* v = std::getenv(Name);
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : Default;
}

const char* const OperationNames[] = {"typing",       "Enter",         "Backspace",      "Ctrl+Z",
                                      "Ctrl+Shift+Z", "a footnote",    "a note opened",  "the header",
                                      "the footer",   "the main text", "a native paste", "the caret moved"};
constexpr int OperationCount = static_cast<int>(std::size(OperationNames));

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

// What is wrong with the notes of the main text: a numbering list holding what the document does
// not, or a note's text holding a note.
std::string NotesFault(TNotesDoc& t) {
  if (!ListsHoldOnlyLiveItems(t.Doc())) return "a numbering list holds an item the document does not";
  for (int i = 0; i < t.Doc()->ItemCount(); ++i)
    if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(t.Doc()->GetItem(i)))
      for (int j = 0; j < note->GetDocument()->ItemCount(); ++j)
        if (RVItemHoldsNote(note->GetDocument()->GetItem(j))) return "a note's text holds a note";
  return "";
}

void Step(TNotesDoc& t, TGenRandom& r, int Op) {
  TCustomViroZereEdit* e = t.SRV->GetActiveEditor();
  if (!e) return;
  switch (Op) {
    case 0: {
      const WideChar ch = r.Chance(20) ? u' ' : static_cast<char16_t>(u'a' + r.Range(0, 25));
      e->Perform(WM_CHAR, ch, 0);
      break;
    }
    case 1: Key(e, VK_RETURN); break;
    case 2: Key(e, VK_BACK); break;
    case 3:
    case 4: Key(e, 'Z', /*Ctrl=*/true, /*Shift=*/Op == 4); break;
    case 5: {
      auto* note = new TRVFootnoteItemInfo(e->GetRVData(), 0, 1, /*AReset=*/false);
      note->GetDocument()->AddNL(u"a note", 0, 0);
      const bool inNote = e == t.SRV->GetRVNote();
      const bool done = e->InsertItem(u"", note);
      if (inNote) {
        EXPECT_FALSE(done) << "a note's editor took a note";
      }
      break;
    }
    case 6: {
      std::vector<int> notes;
      for (int i = 0; i < t.Doc()->ItemCount(); ++i)
        if (dynamic_cast<TCustomRVNoteItemInfo*>(t.Doc()->GetItem(i))) notes.push_back(i);
      if (notes.empty()) return;
      if (TCustomViroZereEdit* n = t.SRV->StartEditNote(
              t.Doc(), notes[static_cast<std::size_t>(r.Range(0, static_cast<int>(notes.size()) - 1))],
              /*ScrollToNote=*/false))
        PlaceCaretAtRandom(n, r);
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
      // A few items of the active editor copied and pasted at another place of it.
      TCustomRVData* d = e->GetRVData();
      if (d->ItemCount() == 0) return;
      const int a = r.Range(0, d->ItemCount() - 1), b = std::min(a + r.Range(0, 2), d->ItemCount() - 1);
      e->SetSelectionBounds(a, d->GetOffsBeforeItem(a), b, d->GetOffsAfterItem(b));
      TRVMemoryStream s;
      if (!e->SaveRVFToStream(&s, /*SelectionOnly=*/true)) return;
      PlaceCaretAtRandom(e, r);
      s.SetPosition(0);
      e->InsertRVFFromStreamEd(&s);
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

// The document with its header and footer, in the native format.
std::string Saved(TNotesDoc& t) {
  TRVMemoryStream s;
  EXPECT_TRUE(t.Main->SaveRVFToStream(&s, /*SelectionOnly=*/false));
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

void RandomPageEditing(std::uint32_t Seed, int Steps) {
  TNotesDoc t;
  t.Para(u"The first paragraph of the text");
  t.Note<TRVFootnoteItemInfo>(1, u"its note");
  t.Para(u"a second paragraph");
  t.Note<TRVEndnoteItemInfo>(2, u"an endnote");
  t.Para(u"the last paragraph");
  t.Paginate();
  t.Main->SetSelectionBounds(0, 1, 0, 1);
  const std::string start = Saved(t);
  TGenRandom r(Seed);
  for (int step = 0; step < Steps; ++step) {
    int op = r.Range(0, OperationCount - 1);
    // The document is kept small: past a size, deleting takes over.
    if (t.Doc()->ItemCount() > 60 && (op == 1 || op == 5 || op == 10)) op = 2;
    try {
      Step(t, r, op);
      ProcessMessages();
    } catch (const std::exception& x) {
      FAIL() << "step " << step << ": " << OperationNames[op] << " raised " << x.what();
    }
    ASSERT_EQ(NotesFault(t), "") << "step " << step << ": " << OperationNames[op];
  }
  try {
    if (t.SRV->GetCurrentNote()) t.SRV->ReturnToNote();
    t.SRV->StartEditing(srvrveMain);
    ProcessMessages();
    for (int i = 0; i < 100000 && t.Main->RedoAction() != rvutNone; ++i) t.Main->Redo();
    const std::string end = Saved(t);
    for (int i = 0; i < 100000 && t.Main->UndoAction() != rvutNone; ++i) t.Main->Undo();
    EXPECT_EQ(NotesFault(t), "") << "every step undone";
    EXPECT_EQ(Difference(Saved(t), start), "") << "every step undone";
    for (int i = 0; i < 100000 && t.Main->RedoAction() != rvutNone; ++i) t.Main->Redo();
    EXPECT_EQ(NotesFault(t), "") << "every step redone";
    EXPECT_EQ(Difference(Saved(t), end), "") << "every step redone";
  } catch (const std::exception& x) {
    FAIL() << "undoing or redoing every step raised " << x.what();
  }
}

// Runs that every build makes.
TEST(PageRandomEditing, EditsInTheMainTextNotesHeaderAndFooterKeepTheDocumentWhole) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    RandomPageEditing(seed, 300);
  }
}

// A search, run by name (--gtest_also_run_disabled_tests).
TEST(PageRandomEditing, DISABLED_EditsInTheMainTextNotesHeaderAndFooterKeepTheDocumentWhole) {
  const int steps = PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_STEPS", 300);
  const auto first = static_cast<std::uint32_t>(PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_FIRST_SEED", 1));
  const auto seeds = static_cast<std::uint32_t>(PositiveFromEnvironment("TAVRELO_RANDOM_EDITING_SEEDS", 50));
  for (std::uint32_t seed = first; seed < first + seeds; ++seed) {
    SCOPED_TRACE(seed);
    RandomPageEditing(seed, steps);
  }
}

}  // namespace
