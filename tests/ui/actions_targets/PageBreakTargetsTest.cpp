// Insert page break in the editors of a page-layout document: the main text takes page breaks;
// headers, footers and notes, which have no pages of their own, do not.
#include <gtest/gtest.h>

#include "pagelayout/NotesTestUtil.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAStartUp.h"

namespace {

TEST(PageBreakTargets, OnlyTheMainDocumentTakesPageBreaks) {
  RegisterActions();
  TNotesDoc t;
  t.Para(u"text");
  auto* note = t.Note<TRVFootnoteItemInfo>(1, u"note");
  t.Paginate();
  TComponent owner(nullptr);
  TrvActionInsertPageBreak insert(&owner);
  struct Case {
    const char* Where;
    std::function<TCustomViroZereEdit*()> Open;
    bool Enabled;
  } cases[] = {
      {"main", [&] { return t.Main; }, true},
      {"header",
       [&] {
         t.SRV->StartEditing(srvrveHeader);
         return t.SRV->GetRVHeader();
       },
       false},
      {"footer",
       [&] {
         t.SRV->StartEditing(srvrveFooter);
         return t.SRV->GetRVFooter();
       },
       false},
      {"note", [&] { return t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false); }, false},
  };
  for (const Case& c : cases) {
    TCustomViroZereEdit* editor = c.Open();
    ASSERT_NE(editor, nullptr) << c.Where;
    insert.UpdateTarget(editor);
    EXPECT_EQ(insert.GetEnabled(), c.Enabled) << c.Where;
    t.SRV->StartEditing(srvrveMain);
  }
}

}  // namespace
