// Every command is one undo step: undoing all of them gives the first document back byte for byte
// as RVF, and redoing them gives the last one, for sequences of commands around page breaks, line
// breaks, lists and pastes in the native format.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/editor/EditorTestUtil.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/Classes.h"

namespace {

struct UndoRestores : EditorFixture {
  int ListNo = -1;

  void SetUp() override {
    EditorFixture::SetUp();
    Sheet.UseSound = false;
    TRVListLevel* Level = Sheet.ListStyles()->Add()->Levels()->Add();
    Level->ListType = rvlstDecimal;
    Level->FormatString = u"%0:s.";
    ListNo = 0;
  }

  static std::string Rvf(TCustomViroZereEdit& E) {
    TMemoryStream Stream;
    EXPECT_TRUE(E.SaveRVFToStream(&Stream, false));
    return std::string(static_cast<const char*>(Stream.Memory()), static_cast<std::size_t>(Stream.GetSize()));
  }
  void Format() {
    Editor->HandleNeeded();
    Editor->Format();
  }
  void Caret(int ItemNo, int Offs) {
    Data->SetCaretAtItem(ItemNo, Offs);
    Data->ChangeCaret();
  }

  // Runs the commands, each of which must leave one undo step more; then undoes every step and
  // redoes them, comparing the document with the one each command left.
  void RunAndTakeBack(const std::vector<std::pair<const char*, std::function<void()>>>& Commands) {
    std::vector<std::string> Docs{Rvf(*Editor)}, Snaps{Snap()};
    for (const auto& [Name, Command] : Commands) {
      SCOPED_TRACE(Name);
      const int Steps = Data->UndoList->Count();
      Command();
      EXPECT_EQ(Data->UndoList->Count(), Steps + 1) << "one undo step";
      Docs.push_back(Rvf(*Editor));
      Snaps.push_back(Snap());
    }
    for (std::size_t i = Docs.size() - 1; i > 0; --i) {
      ASSERT_GT(Data->UndoList->Count(), 0) << "undo " << Docs.size() - i;
      Editor->Undo();
      EXPECT_EQ(Snap(), Snaps[i - 1]) << "after undoing " << Commands[i - 1].first;
      EXPECT_TRUE(Rvf(*Editor) == Docs[i - 1]) << "RVF after undoing " << Commands[i - 1].first;
    }
    EXPECT_EQ(Data->UndoList->Count(), 0);
    for (std::size_t i = 1; i < Docs.size(); ++i) {
      ASSERT_GT(Data->RedoList->Count(), 0) << "redo " << i;
      Editor->Redo();
      EXPECT_EQ(Snap(), Snaps[i]) << "after redoing " << Commands[i - 1].first;
      EXPECT_TRUE(Rvf(*Editor) == Docs[i]) << "RVF after redoing " << Commands[i - 1].first;
    }
  }
};

TEST_F(UndoRestores, PageBreakLineBreakAndBackspaceAtTheDocumentStart) {
  Add(u"abc", 0, 0);
  Add(u"def", 0, 0);
  Format();
  Caret(0, 1);
  RunAndTakeBack({
      {"page break", [&] { Editor->InsertPageBreak(); }},
      {"Shift+Enter", [&] { ASSERT_TRUE(Data->OnEnterPress_(true, false)); }},
      {"Backspace", [&] { Data->OnBackSpacePress_(false, false, false, 0); }},
  });
}

// A list applied to an empty paragraph that starts a page keeps the page break, and its undo
// takes back the list alone.
TEST_F(UndoRestores, ListOnAnEmptyParagraphWithAPageBreak) {
  for (const bool BreakByCommand : {false, true}) {
    SCOPED_TRACE(BreakByCommand ? "page break inserted" : "page break read");
    Data->Clear();
    Data->UndoList->Clear();
    Data->RedoList->Clear();
    Add(u"abc", 0, 0);
    Add(u"", 0, 0);
    Data->GetItem(1)->SetPageBreakBefore(!BreakByCommand);
    Add(u"def", 0, 0);
    Format();
    Caret(1, 1);
    std::vector<std::pair<const char*, std::function<void()>>> Commands;
    if (BreakByCommand) Commands.emplace_back("page break", [&] { Editor->InsertPageBreak(); });
    Commands.emplace_back("list", [&] { Editor->ApplyListStyle(ListNo, 0, 1, false, false); });
    RunAndTakeBack(Commands);
    EXPECT_TRUE(Data->GetItem(1)->GetPageBreakBefore()) << "on the marker: " << Snap();
  }
}

}  // namespace
