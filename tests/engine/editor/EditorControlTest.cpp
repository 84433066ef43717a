// The editor control itself: the gate, undo and redo through the control and its window
// messages, the current styles and their events, the caret item queries, search from the caret
// and the settings the editor refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorTestUtil.h"
#include "engine/document/DLines.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/DrawLines.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Messages.h"
#include "support/Patience.h"

namespace {

// Each test drives one live editor, partly through direct calls and partly through window messages
// sent with Perform, then reads the result back from the control or its document. Editor, Data and
// Sheet come from the base fixture and are shared by the helpers; a test fills the document,
// creates the window handle and formats before it places the caret or scrolls. Two tests put a
// second editor in the outer one's chosen document, so that undo has two lists to choose between.
// Beeps are measured as differences from a count read beforehand, because the counter runs on
// across steps.
struct ControlOfEditor : EditorFixture {
  int Changes = 0;

  void SetUp() override {
    EditorFixture::SetUp();
    // Counts change notifications; googletest builds a new fixture for each test, so the count
    // starts at 0 every time.
    Editor->OnChange = [this](TObject*) { ++Changes; };
  }
  // "one two" in one paragraph and "three" in the next, formatted, the caret at its start.
  void MakeDoc() {
    Add(u"one two", 0, 0);
    Add(u"three", 1, 0);
    Editor->HandleNeeded();
    Editor->Format();
    // Text offsets count from 1, so offset 1 stands before the first character.
    Data->SetCaretAtItem(0, 1);
  }
  static std::unique_ptr<TGraphic> Picture(int W, int H) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(W, H);
    return bmp;
  }
};

TEST_F(ControlOfEditor, UndoAndRedoMessagesAnswerWhetherAStepExists) {
  MakeDoc();
  // Empty lists: EM_UNDO answers 0 and beeps (through Undo), EM_REDO answers 0 silently.
  int Beeps = MessageBeepCount();
  EXPECT_EQ(Editor->Perform(EM_CANUNDO, 0, 0), 0);
  EXPECT_EQ(Editor->Perform(EM_UNDO, 0, 0), 0);
  EXPECT_EQ(MessageBeepCount(), Beeps + 1);
  Beeps = MessageBeepCount();
  EXPECT_EQ(Editor->Perform(EM_CANREDO, 0, 0), 0);
  EXPECT_EQ(Editor->Perform(EM_REDO, 0, 0), 0);
  EXPECT_EQ(MessageBeepCount(), Beeps);
  EXPECT_FALSE(Editor->GetModified());

  Editor->SetItemTagEd(1, u"t");
  EXPECT_EQ(Editor->UndoAction(), rvutTag);
  EXPECT_EQ(Editor->GetItemTag(1), u"t");
  EXPECT_TRUE(Editor->GetModified());
  // One edit gives one notification; the undo below is notified as well, which brings the count to
  // 2.
  EXPECT_EQ(Changes, 1);

  EXPECT_EQ(Editor->Perform(EM_CANUNDO, 0, 0), 1);
  // WM_UNDO takes the same step EM_UNDO would. The answer is 1 because a step existed, and that
  // step then moves to the redo list.
  EXPECT_EQ(Editor->Perform(WM_UNDO, 0, 0), 1);
  EXPECT_EQ(Editor->GetItemTag(1), u"");
  EXPECT_EQ(Editor->UndoAction(), rvutNone);
  EXPECT_EQ(Editor->RedoAction(), rvutTag);
  EXPECT_EQ(Changes, 2);

  // Redo keeps the redo list it works from; a new change clears it.
  EXPECT_EQ(Editor->Perform(EM_CANREDO, 0, 0), 1);
  EXPECT_EQ(Editor->Perform(EM_REDO, 0, 0), 1);
  EXPECT_EQ(Editor->GetItemTag(1), u"t");
  EXPECT_EQ(Editor->UndoAction(), rvutTag);
  // Puts the step back on the redo list, so that the edit below has something to clear. Without
  // this the last check would hold trivially.
  Editor->Undo();
  EXPECT_EQ(Editor->RedoAction(), rvutTag);
  Editor->SetItemTagEd(0, u"x");
  EXPECT_EQ(Editor->RedoAction(), rvutNone);
}

TEST_F(ControlOfEditor, ReadOnlyUndoBeepsPlainlyEvenWithoutSound) {
  MakeDoc();
  Editor->SetItemTagEd(1, u"t");
  // The tag edit above marked the document modified; clearing the mark lets the later check show
  // that refused calls don't set it again.
  Editor->SetModified(false);
  Sheet.UseSound = false;
  Editor->SetReadOnly(true);
  const int Beeps = MessageBeepCount();
  Editor->Undo();
  Editor->Redo();
  // One beep for the refused undo and one for the refused redo, although UseSound is off.
  EXPECT_EQ(MessageBeepCount(), Beeps + 2);
  EXPECT_EQ(Editor->GetItemTag(1), u"t");
  EXPECT_FALSE(Editor->GetModified());
  // The refused gate beeps only when the style sheet asks for sound.
  Editor->SetItemTagEd(1, u"u");
  EXPECT_EQ(MessageBeepCount(), Beeps + 2);
  EXPECT_EQ(Editor->GetItemTag(1), u"t");
}

TEST_F(ControlOfEditor, AnItemHoldingTheMouseRefusesInternalEditsOnly) {
  MakeDoc();
  TCustomRVItemInfo* Holder = Data->GetItem(1);
  // Makes the item look as if it held the mouse. CanChange still answers true, while an edit made
  // through the control is turned down with a beep and leaves tag and modified mark alone.
  Data->FCaptureMouseItem = Holder;
  const int Beeps = MessageBeepCount();
  EXPECT_TRUE(Editor->CanChange());
  Editor->SetItemTagEd(1, u"t");
  EXPECT_EQ(MessageBeepCount(), Beeps + 1);
  EXPECT_EQ(Editor->GetItemTag(1), u"");
  EXPECT_FALSE(Editor->GetModified());
  Data->FCaptureMouseItem = nullptr;
  Editor->SetItemTagEd(1, u"t");
  EXPECT_EQ(Editor->GetItemTag(1), u"t");
  // OnChanging refuses outside questions too.
  Editor->OnChanging = [](TCustomViroZereEdit*, bool& CanEdit) { CanEdit = false; };
  EXPECT_FALSE(Editor->CanChange());
}

TEST_F(ControlOfEditor, ForcedStyleChangeEventFiresForTheSameValue) {
  MakeDoc();
  int TextEvents = 0, ParaEvents = 0;
  Editor->OnCurTextStyleChanged = [&](TObject*) { ++TextEvents; };
  Editor->OnCurParaStyleChanged = [&](TObject*) { ++ParaEvents; };
  // The styles in force are read first, so that the setters below are given values that change
  // nothing.
  const int TextStyle = Editor->GetActualCurTextStyleNo();
  const int ParaStyle = Editor->GetCurParaStyleNo();

  Editor->SetCurTextStyleNo(TextStyle);
  Editor->SetCurParaStyleNo(ParaStyle);
  EXPECT_EQ(TextEvents, 0);
  EXPECT_EQ(ParaEvents, 0);

  Data->State.Include(rvstForceStyleChangeEvent);
  // The paragraph setter must come before the text setter: it fires under the flag but leaves it
  // set, whereas the text setter fires and removes it. In the opposite order the flag would be
  // gone before the paragraph call.
  Editor->SetCurParaStyleNo(ParaStyle);
  EXPECT_EQ(ParaEvents, 1);
  EXPECT_TRUE(Data->State.Contains(rvstForceStyleChangeEvent));
  Editor->SetCurTextStyleNo(TextStyle);
  EXPECT_EQ(TextEvents, 1);
  EXPECT_FALSE(Data->State.Contains(rvstForceStyleChangeEvent));
  EXPECT_EQ(Editor->GetActualCurTextStyleNo(), TextStyle);
}

TEST_F(ControlOfEditor, CaretItemQueries) {
  Add(u"one", 0, 0);
  // Paragraph number -1 makes the item continue the line of the one before; the picture below does
  // the same.
  Data->AddNL(u"two", 2, -1, u"tg");
  auto* Pic = new TRVGraphicItemInfo(Data, Picture(20, 20), rvvaMiddle);
  Pic->ParaNo = -1;
  Data->AddItem(u"pic", Pic);
  Editor->HandleNeeded();
  Editor->Format();

  Data->SetCaretAtItem(1, 2);
  EXPECT_EQ(Editor->GetCurItemNo(), 1);
  EXPECT_EQ(Editor->GetCurItemStyle(), 2);
  EXPECT_EQ(Editor->GetCurrentTag(), u"tg");
  EXPECT_EQ(Editor->GetCurrentItemTextW(), u"two");
  EXPECT_EQ(Editor->GetCurrentItem(), Data->GetItem(1));
  TCustomViroZereEdit* Owner = nullptr;
  TRVGraphicItemInfo* Found = nullptr;
  // The type of Found selects the kind of item asked for. The caret is in a text item, so the
  // answer is false and Found stays null.
  EXPECT_FALSE(Editor->GetCurrentItemEx(Owner, Found));
  EXPECT_EQ(Found, nullptr);

  // In a picture offset 0 is the place before it and 1 the place after it, unlike text, which
  // starts at 1.
  Data->SetCaretAtItem(2, 0);
  EXPECT_EQ(Editor->GetCurItemStyle(), ItemKindPicture);
  EXPECT_EQ(Editor->GetCurrentItemVAlign(), rvvaMiddle);
  EXPECT_TRUE(Editor->GetCurrentItemEx(Owner, Found));
  EXPECT_EQ(Found, Pic);
  EXPECT_EQ(Owner, Editor.get());
}

TEST_F(ControlOfEditor, SearchGoesOnFromTheSelection) {
  Add(u"one two one", 0, 0);
  Editor->HandleNeeded();
  Editor->Format();
  // Selects the "e" of the first "one". The search goes on from there, so it finds the second
  // "one": eight characters precede it, giving offsets 9 to 12.
  Data->SetSelectionBounds(0, 3, 0, 4);
  ASSERT_TRUE(Editor->SearchTextW(u"one", TRVESearchOptions{rvseoDown}));
  int StartNo, StartOffs, EndNo, EndOffs;
  Editor->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  EXPECT_EQ(StartOffs, 9);
  EXPECT_EQ(EndOffs, 12);
  EXPECT_FALSE(Editor->SearchTextW(u"ONE", TRVESearchOptions{rvseoDown, rvseoMatchCase}));
}

TEST_F(ControlOfEditor, MisspellingAtTheCaret) {
  Add(u"one twoo", 0, 0);
  auto* Pic = new TRVGraphicItemInfo(Data, Picture(10, 10), rvvaBaseline);
  Pic->ParaNo = -1;
  Data->AddItem(u"", Pic);
  Data->AddNL(u"helo", 1, -1);
  Editor->HandleNeeded();
  Editor->Format();
  // Start and length of the bad word: "one " takes offsets 1 to 4, so "twoo" starts at 5 and is 4
  // long.
  Data->GetItem(0)->AddMisspelling(5, 4);
  Data->GetItem(2)->AddMisspelling(1, 4);
  struct Case {
    int ItemNo, Offs;
    bool Found;
    const char16_t* Word;
    int StyleNo;
  };
  const Case Cases[] = {
      {0, 2, false, u"", 0},   // a correct word
      {0, 7, true, u"twoo", 0},
      {1, 1, true, u"helo", 1},  // after a picture the next word of the line
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.ItemNo) + ":" + std::to_string(C.Offs));
    Data->SetCaretAtItem(C.ItemNo, C.Offs);
    // Both outputs start with values that can't be right. Word must be overwritten even when
    // nothing is found, while StyleNo is checked only on success.
    TRVUnicodeString Word = u"stale";
    int StyleNo = -1;
    EXPECT_EQ(Editor->GetCurrentMisspelling(false, Word, StyleNo), C.Found);
    EXPECT_EQ(Word, C.Word);
    if (C.Found) {
      EXPECT_EQ(StyleNo, C.StyleNo);
    }
  }
  Data->SetCaretAtItem(0, 6);
  TRVUnicodeString Word;
  int StyleNo = -1;
  // Passing true also selects the word: from 5 to 5 + 4 = 9, wherever in it the caret stood.
  ASSERT_TRUE(Editor->GetCurrentMisspelling(true, Word, StyleNo));
  int StartNo, StartOffs, EndNo, EndOffs;
  Editor->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  EXPECT_EQ(StartOffs, 5);
  EXPECT_EQ(EndOffs, 9);
}

TEST_F(ControlOfEditor, ScrollToDrawItemPutsItsLineAtTheTopOrInTheMiddle) {
  for (int i = 0; i < 60; ++i) Add(u"line", 0, 0);
  Editor->HandleNeeded();
  Editor->Format();
  const int Step = Editor->GetVSmallStep();
  TRVDrawLineInfo* DItem = Data->DrawItems->Get(25);
  Editor->ScrollToDrawItem(Data, 25, false);
  // The scroll position counts small steps, not pixels. With Top 500 and a step of 10 it would be
  // 501 / 10 = 50.
  EXPECT_EQ(Editor->GetVScrollPos(), (DItem->Top + 1) / Step);
  Editor->ScrollToDrawItem(Data, 25, true);
  // Half the sum of the line's top and bottom less the window height. With Top 500, Height 20, a
  // window of 300 and a step of 10: (500 + 520 - 300) / 2 = 360, so position 36.
  EXPECT_EQ(Editor->GetVScrollPos(),
            ((DItem->Top + DItem->Top + DItem->Height - Editor->GetClientHeight()) / 2) / Step);
}

// An editor standing in for a table's cell editor: the outer editor's chosen document is its
// data, and it gives that choice up when it is closed.
class TCellStandIn : public TViroZereEdit {
 public:
  TCellStandIn(TCustomViroZereEdit* AOuter, bool* AClosed) : TViroZereEdit(nullptr), Outer(AOuter), Closed(AClosed) {}
  // Outer must still be alive here, as must the flag, which lets a test see the destruction
  // without touching the deleted object.
  ~TCellStandIn() override {
    Outer->UnassignChosenRVData(GetRVData());
    *Closed = true;
  }
  TCustomViroZereEdit* Outer;
  bool* Closed;
};

TEST_F(ControlOfEditor, UndoGoesToTheCellEditorFirstThenClosesIt) {
  MakeDoc();
  Editor->SetItemTagEd(0, u"outer");
  bool Closed = false;
  // Held by a plain pointer because closing the cell deletes it; nothing may use Cell once Closed
  // is true.
  auto* Cell = new TCellStandIn(Editor.get(), &Closed);
  Cell->SetBounds(0, 0, 200, 100);
  Cell->SetStyle(&Sheet);
  Cell->AddNL(u"cell", 0, 0);
  Cell->HandleNeeded();
  Cell->Format();
  Cell->GetEditRVData()->SetCaretAtItem(0, 1);
  // From here the outer editor reports Cell as its inplace editor, and its undo and redo questions
  // are answered from the cell's lists first.
  Editor->AssignChosenRVData(Cell->GetRVData(), Data->GetItem(1));
  ASSERT_EQ(Editor->GetInplaceEditor(), Cell);
  ASSERT_EQ(Editor->GetTopLevelEditor(), Cell);

  // The cell's step comes first.
  Cell->SetItemTagEd(0, u"inner");
  EXPECT_EQ(Editor->UndoAction(), rvutTag);
  Editor->Undo();
  EXPECT_EQ(Cell->GetItemTag(0), u"");
  EXPECT_EQ(Editor->GetItemTag(0), u"outer");
  EXPECT_FALSE(Closed);
  EXPECT_EQ(Editor->RedoAction(), rvutTag);  // the cell's redo step

  // Nothing left in the cell: undoing at once closes it and undoes the outer step.
  Cell->ClearUndo();
  // DoUndo(false) works within the call, so the results can be checked straight away, whereas Undo
  // with an empty cell list posts a message.
  Editor->DoUndo(false);
  EXPECT_TRUE(Closed);
  EXPECT_EQ(Editor->GetInplaceEditor(), nullptr);
  EXPECT_EQ(Editor->GetItemTag(0), u"");
}

TEST_F(ControlOfEditor, UndoOfTheOuterStepIsPostedWhileACellIsEdited) {
  MakeDoc();
  Editor->SetItemTagEd(0, u"outer");
  bool Closed = false;
  auto* Cell = new TCellStandIn(Editor.get(), &Closed);
  Cell->SetStyle(&Sheet);
  Cell->AddNL(u"cell", 0, 0);
  Editor->AssignChosenRVData(Cell->GetRVData(), Data->GetItem(1));
  ASSERT_EQ(Editor->GetInplaceEditor(), Cell);
  // The cell has no step of its own, so this asks for the outer one.
  Editor->Undo();
  // Nothing happens inside the cell editor's own handling: the message does it later.
  EXPECT_FALSE(Closed);
  EXPECT_EQ(Editor->GetItemTag(0), u"outer");
  // Pumps messages between checks, because the posted undo runs only once the queue is handled.
  EXPECT_TRUE(patience::Until([&] { return Closed; }, [] { ProcessMessages(10); })) << "the cell editor stayed open";
  EXPECT_EQ(Editor->GetItemTag(0), u"");
}

TEST_F(ControlOfEditor, FocusMessagesMakeAndDropTheSystemCaret) {
  MakeDoc();
  ShowWindow(Editor->GetHandle(), SW_SHOW);
  Editor->SetFocus();
  // Focus may arrive late, so messages are handled for up to 50 rounds before the test is skipped.
  for (int i = 0; i < 50 && !Editor->Focused(); ++i) ProcessMessages(10);
  if (!Editor->Focused()) GTEST_SKIP() << "the window system gives no window the focus here";
  // Sent directly, so the handler runs now whatever the queue holds.
  Editor->Perform(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(GetCaretWindow(nullptr, nullptr), Editor->GetHandle());
  Editor->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(GetCaretWindow(nullptr, nullptr), nullptr);
}

TEST_F(ControlOfEditor, TabNavigationIsRefused) {
  EXPECT_EQ(Editor->GetTabNavigation(), rvtnNone);
  for (TRVTabNavigationType Value : {rvtnTab, rvtnCtrlTab}) {
    // Caught by hand so that the message text can be compared; a call that doesn't throw reaches
    // ADD_FAILURE.
    try {
      Editor->SetTabNavigation(Value);
      ADD_FAILURE() << "no error for " << int(Value);
    } catch (const EViroZereError& e) {
      EXPECT_EQ(e.Message(), u"Not supported in editor");
    }
    // A refused value must leave the setting as it was.
    EXPECT_EQ(Editor->GetTabNavigation(), rvtnNone);
  }
  EXPECT_NO_THROW(Editor->SetTabNavigation(rvtnNone));
}

}  // namespace
