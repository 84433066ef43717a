// Every command is one undo step: undoing all of them gives the first document back byte for byte
// as RVF, and redoing them gives the last one, for sequences of commands around page breaks, line
// breaks, lists and pastes in the native format.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/editor/EditorTestUtil.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/Classes.h"
#include "platform/ui/Input.h"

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
      {"Backspace", [&] { Data->OnBackSpacePress_(/*Ctrl=*/false, /*MultiDelete=*/false, /*FromNextLine=*/false, 0); }},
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
    Commands.emplace_back("list",
                          [&] { Editor->ApplyListStyle(ListNo, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false); });
    RunAndTakeBack(Commands);
    EXPECT_TRUE(Data->GetItem(1)->GetPageBreakBefore()) << "on the marker: " << Snap();
  }
}

// A list item's text joined with a paragraph that starts a page, over a selection that each key
// replaces, or by a key at an empty list item's end: the page break the joined paragraph drops
// comes back with undo, and redo gives the joined document again.
TEST_F(UndoRestores, AParagraphThatStartsAPageJoinedToAListItem) {
  const struct {
    const char* Name;
    WORD Key;
    bool Shift, EmptyItem;
  } Cases[] = {{"Delete over the selection", VK_DELETE, false, false},
               {"Enter over the selection", VK_RETURN, false, false},
               {"Shift+Enter over the selection", VK_RETURN, true, false},
               {"a letter typed over the selection", 'Z', false, false},
               {"Delete at an empty list item's end", VK_DELETE, false, true}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    Data->Clear();
    Data->UndoList->Clear();
    Data->RedoList->Clear();
    // "abc", the list item "first" (or an empty one), "one", "two" starting a page, "end".
    Add(u"abc", 0, 0);
    Add(c.EmptyItem ? u"" : u"first", 0, 0);
    Data->SetListMarkerInfo(Data->ItemCount() - 1, ListNo, 0, 1, 0, /*AUseStartFrom=*/false);
    const int TextNo = Data->ItemCount() - 1;
    if (!c.EmptyItem) Add(u"one", 0, 0);
    Add(u"two", 0, 0);
    Data->GetItem(Data->ItemCount() - 1)->SetPageBreakBefore(/*Value=*/true);
    const int PageNo = Data->ItemCount() - 1;
    Add(u"end", 0, 0);
    Format();
    const std::string Before = Rvf(*Editor);
    if (c.EmptyItem)
      Caret(TextNo, Data->GetOffsAfterItem(TextNo));
    else
      Data->SetSelectionBounds(TextNo, Data->GetOffsBeforeItem(TextNo), PageNo, 2);
    Data->ChangeCaret();
    if (c.Key == 'Z') {
      Editor->Perform(WM_CHAR, u'z', 0);
    } else {
      std::array<BYTE, 256> State{};
      if (c.Shift) State[VK_SHIFT] = 0x80;
      SetKeyboardState(State.data());
      Editor->Perform(WM_KEYDOWN, c.Key, 0);
      State = {};
      SetKeyboardState(State.data());
    }
    const std::string After = Rvf(*Editor);
    ASSERT_NE(After, Before);
    ASSERT_GT(Data->UndoList->Count(), 0);
    UndoAll();
    EXPECT_TRUE(Rvf(*Editor) == Before) << "undone: " << Snap();
    RedoAll();
    EXPECT_TRUE(Rvf(*Editor) == After) << "redone: " << Snap();
  }
}

// Native-format text pasted on a line that a line break began stays in that line's paragraph:
// every item of a paragraph has its paragraph's style, and the document read back from its RVF is
// the same document.
TEST_F(UndoRestores, NativePasteAfterALineBreak) {
  struct Case {
    const char* Name;
    std::vector<const char16_t*> Copied;  // paragraphs of style 1; "/" first: a line of the one before
    bool EmptyLine;                       // the line after the break is empty (else "def")
    int ItemNo, Offs;                     // the caret
  } const Cases[] = {
      {"a word into an empty line", {u"xy"}, true, 1, 1},
      {"a word at the line's start", {u"xy"}, false, 1, 1},
      {"a word inside the line", {u"xy"}, false, 1, 2},
      {"two paragraphs into an empty line", {u"xy", u"zw"}, true, 1, 1},
      {"two paragraphs at the line's start", {u"xy", u"zw"}, false, 1, 1},
      {"two paragraphs before the break", {u"xy", u"zw"}, false, 0, 4},
      {"two paragraphs before the break to an empty line", {u"xy", u"zw"}, true, 0, 4},
      {"two paragraphs inside the first line", {u"xy", u"zw"}, false, 0, 2},
      {"two lines inside a line", {u"xy", u"/zw"}, false, 0, 2},
      {"two lines into an empty line", {u"xy", u"/zw"}, true, 1, 1},
      {"two lines and a paragraph inside a line", {u"xy", u"/zw", u"uv"}, false, 1, 2},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TViroZereEdit Source(nullptr);
    Source.SetStyle(&Sheet);
    for (const char16_t* Text : c.Copied) {
      const bool Line = Text[0] == u'/';
      Source.GetEditRVData()->AddNL(Text + (Line ? 1 : 0), 0, 1);
      if (Line) Source.GetEditRVData()->GetItem(Source.GetEditRVData()->ItemCount() - 1)->SetBR(/*Value=*/true);
    }
    TMemoryStream Copied;
    ASSERT_TRUE(Source.SaveRVFToStream(&Copied, false));
    Data->Clear();
    Data->UndoList->Clear();
    Data->RedoList->Clear();
    Add(u"abc", 0, 0);
    Add(c.EmptyLine ? u"" : u"def", 0, 0, '/');
    Add(u"ghi", 0, 2);
    Format();
    Caret(c.ItemNo, c.Offs);
    RunAndTakeBack({{"paste", [&] {
                       Copied.SetPosition(0);
                       ASSERT_TRUE(Data->InsertRVFFromStreamEd_(&Copied));
                     }}});
    for (int i = 1; i < Data->ItemCount(); ++i) {
      if (!Data->IsParaStart(i)) {
        EXPECT_EQ(Data->GetItem(i)->ParaNo, Data->GetItem(i - 1)->ParaNo) << Snap();
      }
    }
    const std::string Saved = Rvf(*Editor);
    TViroZereEdit Reader(nullptr);
    Reader.SetStyle(&Sheet);
    TMemoryStream Stream;
    Stream.WriteBuffer(Saved.data(), static_cast<std::int64_t>(Saved.size()));
    Stream.SetPosition(0);
    ASSERT_TRUE(Reader.LoadRVFFromStream(&Stream));
    EXPECT_TRUE(Rvf(Reader) == Saved) << "read back";
  }
}

}  // namespace
