// Edit note is enabled while the main text holds a note that can be seen, however the note came
// or went (typed, undone, redone, hidden, loaded, cleared), and the idle update that tells it
// costs the same in a short and in a long document.
#include <gtest/gtest.h>

#include "pagelayout/NotesTestUtil.h"
#include "support/Growth.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/SRVActions.h"

namespace {

struct EditNoteFixture {
  TNotesDoc t;
  TComponent Owner{nullptr};
  TsrvActionEditNote Edit{&Owner};
  EditNoteFixture() { RegisterActions(); }
  bool Enabled() {
    Edit.UpdateTarget(t.Main);
    return Edit.GetEnabled();
  }
};

TEST(EditNoteTargets, FollowsTheNotesOfTheMainText) {
  EditNoteFixture f;
  TNotesDoc& t = f.t;
  t.Para(u"text");
  t.Paginate();
  EXPECT_FALSE(f.Enabled()) << "no note";

  auto* Editor = t.Main;
  Editor->SetSelectionBounds(0, 1, 0, 1);
  ASSERT_TRUE(Editor->InsertItem(u"", new TRVFootnoteItemInfo(t.Doc(), 0, 0, false)));
  EXPECT_TRUE(f.Enabled()) << "typed";
  Editor->Undo();
  EXPECT_FALSE(f.Enabled()) << "undone";
  Editor->Redo();
  EXPECT_TRUE(f.Enabled()) << "redone";

  int noteNo = -1;
  for (int i = 0; i < t.Doc()->ItemCount(); ++i)
    if (t.Doc()->GetItemStyle(i) == ItemKindFootnote) noteNo = i;
  ASSERT_GE(noteNo, 0);
  Editor->SetItemExtraIntPropertyEd(noteNo, rvepHidden, 1, /*AutoReformat=*/true);
  EXPECT_FALSE(f.Enabled()) << "hidden";
  Editor->SetOptions(Editor->GetOptions() + rvoShowHiddenText);
  EXPECT_TRUE(f.Enabled()) << "hidden, shown";
  Editor->SetOptions(Editor->GetOptions() - rvoShowHiddenText);
  Editor->Undo();
  EXPECT_TRUE(f.Enabled()) << "hiding undone";

  TMemoryStream saved;
  ASSERT_TRUE(Editor->SaveRVFToStream(&saved, false));
  Editor->Clear();
  EXPECT_FALSE(f.Enabled()) << "cleared";
  saved.SetPosition(0);
  ASSERT_TRUE(Editor->LoadRVFFromStream(&saved));
  EXPECT_TRUE(f.Enabled()) << "loaded";

  Editor->Format();
  Editor->SetSelectionBounds(0, 0, t.Doc()->ItemCount() - 1, t.Doc()->GetOffsAfterItem(t.Doc()->ItemCount() - 1));
  Editor->DeleteSelection();
  EXPECT_FALSE(f.Enabled()) << "deleted";
}

// The process's CPU time of many updates, the least of a few tries: a wait for a core on a busy
// machine counts in neither.
double UpdateSeconds(EditNoteFixture& f) {
  return growth::BestSeconds(
      [&] {
        for (int i = 0; i < 1000; ++i) f.Edit.UpdateTarget(f.t.Main);
      },
      5, growth::Measure::Cpu);
}

TEST(EditNoteTargets, AnIdleUpdateDoesNotWalkTheDocument) {
  // Notes at the end, where a walk over the items would find them last.
  auto make = [](EditNoteFixture& f, int Paragraphs) {
    for (int i = 0; i < Paragraphs; ++i) f.t.Para(u"word");
    f.t.Note<TRVEndnoteItemInfo>();
  };
  EditNoteFixture small, large;
  make(small, 2000);
  make(large, 20000);
  ASSERT_TRUE(small.Enabled());
  ASSERT_TRUE(large.Enabled());
  const double a = UpdateSeconds(small), b = UpdateSeconds(large);
  // Ten times the items: a walk costs ten times as much; an answer kept by the document, the same.
  EXPECT_LT(b, 3 * a + 0.002) << "small " << a << " s, large " << b << " s";
}

}  // namespace
