// The editing operations of the editor control: refusals (read-only, the gate, what may not be
// deleted), the ownership of what a refused insertion was given, item editing with its undo
// steps and reformatting, and the properties of the document.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorTestUtil.h"
#include "engine/document/RVBreakItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Dialogs.h"

namespace {

// The caller owns the result. Calls that hand the picture over to the editor pass it on with
// release().
std::unique_ptr<TGraphic> OpsPicture(int W, int H) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(W, H);
  return bmp;
}

// A line item that tells when it is freed.
class TTrackedBreak : public TRVBreakItemInfo {
 public:
  // The flag is borrowed and written by the destructor, so it has to outlive the item, wherever
  // the item ends up being freed.
  TTrackedBreak(TCustomRVData* Data, bool* AFreed) : TRVBreakItemInfo(Data), Freed(AFreed) {}
  ~TTrackedBreak() override { *Freed = true; }
  bool* Freed;
};

// "one two" with a picture after it, a line, then "three" and "four" in paragraphs of their own.
struct EditOps : EditorFixture {
  // Counts OnChange calls. Tests that need a fresh count set it back to 0 themselves.
  int Changes = 0;
  int PicNo = 1, BreakNo = 2;

  // The document is built through the data and not through the editor's operations, so a test
  // starts with no undo step to take back.
  void SetUp() override {
    EditorFixture::SetUp();
    Editor->OnChange = [this](TObject*) { ++Changes; };
    Add(u"one two", 0, 0);
    auto* Pic = new TRVGraphicItemInfo(Data, OpsPicture(20, 10), rvvaBaseline);
    // Keeps the picture in the paragraph of "one two", so it does not start one of its own.
    Pic->ParaNo = -1;
    Data->AddItem(u"pic", Pic);
    Data->AddBreak(1, rvbsLine, clNone);
    Add(u"three", 1, 0);
    Add(u"four", 0, 1);
    Editor->HandleNeeded();
    Editor->Format();
    // Puts the caret before the first character of "one two", so operations on the current item or
    // paragraph start from text.
    Data->SetCaretAtItem(0, 1);
  }
  // The cast is unchecked, so this holds only while the item at PicNo is a picture of some kind;
  // the same goes for Line() and its item.
  TRVGraphicItemInfo* Pic() const { return static_cast<TRVGraphicItemInfo*>(Data->GetItem(PicNo)); }
  TRVBreakItemInfo* Line() const { return static_cast<TRVBreakItemInfo*>(Data->GetItem(BreakNo)); }
  // What an operation may change, beyond the items' text, styles and flags.
  std::string State() const {
    // Each value carries a label, so a failed comparison shows which one changed. The count of
    // undo steps is included, so an operation that changes nothing but leaves a step behind is
    // caught too. It reads the picture and the line by number, so it can be used only while both
    // are in place.
    return Snap() + " va" + std::to_string(Pic()->VAlign) + " pw" + std::to_string(Pic()->GetImage()->GetWidth()) +
           " bw" + std::to_string(Line()->LineWidth) + " lm" +
           std::to_string(Editor->GetIntProperty(rvipLeftMargin)) + " steps" +
           std::to_string(Data->UndoList->Count()) + " bg" + std::to_string(Editor->GetBackgroundBitmap() != nullptr);
  }
  static std::string TempFile(const char* Name, const std::string& Content) {
    // The stream is a temporary that is destroyed at the end of its statement, so the content is
    // written out and the file closed before the path is returned. A file of the same name is
    // overwritten.
    const std::string Path = ::testing::TempDir() + Name;
    std::ofstream(Path, std::ios::binary) << Content;
    return Path;
  }
  // Turns each byte into one UTF-16 unit without decoding, which fits plain ASCII paths.
  static TRVUnicodeString U(const std::string& S) {
    TRVUnicodeString R;
    for (char c : S) R += static_cast<char16_t>(c);
    return R;
  }
};

// Run gets the fixture as an argument because the table of operations is static and outlives a
// single test, so its lambdas must not capture one.
struct Operation {
  const char* Name;
  std::function<void(EditOps&)> Run;
};

const std::vector<Operation>& AllOperations() {
  static const std::vector<Operation> Ops = {
      {"InsertTextW", [](EditOps& t) { t.Editor->InsertTextW(u"x"); }},
      {"InsertTextA", [](EditOps& t) { t.Editor->InsertTextA("x"); }},
      {"InsertItem", [](EditOps& t) { t.Editor->InsertItem(u"", new TRVBreakItemInfo(t.Data)); }},
      {"InsertBreak", [](EditOps& t) { t.Editor->InsertBreak(3, rvbs3d, clNone); }},
      {"InsertTab", [](EditOps& t) { t.Editor->InsertTab(); }},
      {"InsertPicture", [](EditOps& t) { t.Editor->InsertPicture(u"p", OpsPicture(4, 4).release(), rvvaBaseline); }},
      {"InsertStringWTag", [](EditOps& t) { t.Editor->InsertStringWTag(u"s", u"t"); }},
      {"InsertTextFromFile",
       [](EditOps& t) { t.Editor->InsertTextFromFile(EditOps::U(EditOps::TempFile("ops_a.txt", "abc"))); }},
      {"InsertTextFromFileW",
       [](EditOps& t) { t.Editor->InsertTextFromFileW(EditOps::U(EditOps::TempFile("ops_w.txt", "ab"))); }},
      {"InsertTextFromFileUTF8",
       [](EditOps& t) { t.Editor->InsertTextFromFileUTF8(EditOps::U(EditOps::TempFile("ops_u.txt", "abc"))); }},
      {"InsertRVFFromStreamEd",
       [](EditOps& t) {
         // An empty stream will do, because the refusal must not depend on what the stream holds.
         TMemoryStream S;
         t.Editor->InsertRVFFromStreamEd(&S);
       }},
      {"InsertRTFFromStreamEd",
       [](EditOps& t) {
         TMemoryStream S;
         t.Editor->InsertRTFFromStreamEd(&S);
       }},
      {"InsertPageBreak", [](EditOps& t) { t.Editor->InsertPageBreak(); }},
      {"RemoveCurrentPageBreak", [](EditOps& t) { t.Editor->RemoveCurrentPageBreak(); }},
      {"SetItemTextEdW", [](EditOps& t) { t.Editor->SetItemTextEdW(0, u"zz"); }},
      {"SetItemTagEd", [](EditOps& t) { t.Editor->SetItemTagEd(0, u"t"); }},
      {"SetCurrentTag", [](EditOps& t) { t.Editor->SetCurrentTag(u"t"); }},
      {"SetItemVAlignEd", [](EditOps& t) { t.Editor->SetItemVAlignEd(t.PicNo, rvvaMiddle); }},
      {"SetBreakInfoEd", [](EditOps& t) { t.Editor->SetBreakInfoEd(t.BreakNo, 7, rvbs3d, clNone, u""); }},
      {"SetPictureInfoEd",
       [](EditOps& t) { t.Editor->SetPictureInfoEd(t.PicNo, u"n", OpsPicture(9, 9).release(), rvvaMiddle, u""); }},
      {"SetItemExtraIntPropertyEd",
       [](EditOps& t) { t.Editor->SetItemExtraIntPropertyEd(t.PicNo, rvepSpacing, 9, true); }},
      {"SetItemExtraStrPropertyEd",
       [](EditOps& t) { t.Editor->SetItemExtraStrPropertyEd(t.PicNo, rvespHint, u"h", true); }},
      {"ConvertToHotPicture", [](EditOps& t) { t.Editor->ConvertToHotPicture(t.PicNo); }},
      {"ClearTextFlow", [](EditOps& t) { t.Editor->ClearTextFlow(true, false); }},
      {"SetIntPropertyEd", [](EditOps& t) { t.Editor->SetIntPropertyEd(rvipLeftMargin, 40, true); }},
      {"SetBackgroundImageEd",
       [](EditOps& t) {
         // The picture stays owned by this lambda and is freed when it returns, unlike those given
         // up with release() in the picture operations above.
         auto Bg = OpsPicture(3, 3);
         t.Editor->SetBackgroundImageEd(Bg.get(), true);
       }},
      {"ApplyParaStyle", [](EditOps& t) { t.Editor->ApplyParaStyle(2); }},
      {"ApplyTextStyle", [](EditOps& t) { t.Editor->ApplyTextStyle(2); }},
      {"ApplyParaStyleConversion",
       [](EditOps& t) {
         // The handler asks for paragraph style 2, so the conversion would have something to
         // change if it were let through.
         t.Editor->OnParaStyleConversion = [](TCustomViroZereEdit*, int, int, bool, int& New) { New = 2; };
         t.Editor->ApplyParaStyleConversion(0);
       }},
      {"ApplyStyleTemplate", [](EditOps& t) { t.Editor->ApplyStyleTemplate(-1); }},
      {"ChangeStyleTemplates", [](EditOps& t) { t.Editor->ChangeStyleTemplates(nullptr); }},
      {"ApplyListStyle", [](EditOps& t) { t.Editor->ApplyListStyle(0, 0, 1, false, true); }},
      {"RemoveLists", [](EditOps& t) { t.Editor->RemoveLists(true); }},
      {"ChangeListLevels", [](EditOps& t) { t.Editor->ChangeListLevels(1); }},
      {"DeleteSelection",
       [](EditOps& t) {
         // Selects "one", as there would otherwise be nothing to delete. Making a selection is not
         // an edit, so it neither beeps nor alters the state compared afterwards.
         t.Data->SetSelectionBounds(0, 1, 0, 4);
         t.Editor->DeleteSelection();
       }},
      {"Undo", [](EditOps& t) { t.Editor->Undo(); }},
      {"Redo", [](EditOps& t) { t.Editor->Redo(); }},
  };
  return Ops;
}

TEST_F(EditOps, ReadOnlyEditorRefusesEveryOperationWithOneBeep) {
  Editor->SetReadOnly(true);
  const std::string Before = State();
  for (const Operation& Op : AllOperations()) {
    SCOPED_TRACE(Op.Name);
    // The beep counter keeps running, so it is read anew before each operation. Exactly one more
    // is expected: a silent refusal fails, and so does an operation whose inner calls each beep.
    // The operations share one editor, which works because each has to leave it as it was.
    const int Beeps = MessageBeepCount();
    Op.Run(*this);
    EXPECT_EQ(MessageBeepCount(), Beeps + 1);
    EXPECT_EQ(State(), Before);
    EXPECT_FALSE(Editor->GetModified());
    EXPECT_EQ(Changes, 0);
  }
}

TEST_F(EditOps, RefusedInsertionFreesTheItemItWasGiven) {
  // Refused by read-only mode and by OnChanging; what the editor was given is freed each time.
  const std::vector<std::function<void()>> Refusals = {
      [this] { Editor->SetReadOnly(true); },
      [this] { Editor->OnChanging = [](TCustomViroZereEdit*, bool& CanEdit) { CanEdit = false; }; },
  };
  for (size_t i = 0; i < Refusals.size(); ++i) {
    SCOPED_TRACE(i);
    // Lifts the refusal of the pass before, so each pass has a single reason to refuse.
    Editor->SetReadOnly(false);
    Editor->OnChanging = nullptr;
    Refusals[i]();
    bool Freed = false;
    // The result alone would not show a leak. The item sets the flag in its destructor, so the
    // flag proves that the editor took ownership even though it inserted nothing.
    EXPECT_FALSE(Editor->InsertItem(u"", new TTrackedBreak(Data, &Freed)));
    EXPECT_TRUE(Freed);
  }
}

TEST_F(EditOps, InsertingWithASelectionDeletesItInTheSameStep) {
  // The bounds are places before characters 1 and 4, which takes in "one" and leaves the space
  // with the rest.
  Data->SetSelectionBounds(0, 1, 0, 4);
  ASSERT_TRUE(Editor->InsertBreak(2, rvbsLine, clNone));
  // The break takes the place of "one" and the rest of the text follows it.
  EXPECT_EQ(Data->GetItem(0)->StyleNo, ItemKindHorizontalLine);
  EXPECT_EQ(Editor->GetItemTextW(1), u" two");
  EXPECT_EQ(Editor->UndoAction(), rvutInsert);
  // A single undo has to remove the line and bring "one" back. With a step for the deletion and
  // another for the insertion, something would be left to undo here.
  Editor->Undo();
  EXPECT_EQ(Editor->GetItemTextW(0), u"one two");
  EXPECT_EQ(Editor->UndoAction(), rvutNone);
}

TEST_F(EditOps, InsertedLineKeepsItsWholeWidth) {
  // 300 does not fit in one byte, which would turn it into 44, so a width narrowed on the way to
  // the item shows up.
  ASSERT_TRUE(Editor->InsertBreak(300, rvbsDotted, clRed));
  // The caret is on the new line after the insertion, so the current item is the inserted one. The
  // cast gives null for an item of another class, which the next check catches before the width is
  // read.
  auto* Inserted = dynamic_cast<TRVBreakItemInfo*>(Data->GetItem(Editor->GetCurItemNo()));
  ASSERT_NE(Inserted, nullptr);
  EXPECT_EQ(Inserted->LineWidth, 300);
}

TEST_F(EditOps, InsertionsThatInsertNothingAnswerFalse) {
  // The file exists and has content, so the refusals below cannot be mistaken for a failure to
  // read it.
  const std::string TextFile = TempFile("ops_nothing.txt", "abc");
  const std::vector<std::pair<const char*, std::function<bool()>>> Inserts = {
      {"InsertRVFFromStreamEd",
       [this] {
         TMemoryStream S;
         return Editor->InsertRVFFromStreamEd(&S);
       }},
      {"InsertRTFFromStreamEd",
       [this] {
         TMemoryStream S;
         return Editor->InsertRTFFromStreamEd(&S);
       }},
      {"InsertTextFromFile", [&] { return Editor->InsertTextFromFile(U(TextFile)); }},
      {"InsertTextFromFileW", [&] { return Editor->InsertTextFromFileW(U(TextFile)); }},
      {"InsertTextFromFileUTF8", [&] { return Editor->InsertTextFromFileUTF8(U(TextFile)); }},
  };
  const std::vector<std::pair<const char*, std::function<void()>>> Refusals = {
      {"read-only", [this] { Editor->SetReadOnly(true); }},
      {"OnChanging", [this] { Editor->OnChanging = [](TCustomViroZereEdit*, bool& CanEdit) { CanEdit = false; }; }},
  };
  const std::string Before = State();
  for (const auto& [RefusalName, Refuse] : Refusals) {
    // Both refusals are lifted before one is set, so that read-only mode does not linger when
    // OnChanging is the one tested.
    Editor->SetReadOnly(false);
    Editor->OnChanging = nullptr;
    Refuse();
    for (const auto& [Name, Insert] : Inserts) {
      SCOPED_TRACE(std::string(RefusalName) + " " + Name);
      const int Beeps = MessageBeepCount();
      EXPECT_FALSE(Insert());
      EXPECT_EQ(MessageBeepCount(), Beeps + 1);
      EXPECT_EQ(State(), Before);
      EXPECT_FALSE(Editor->GetModified());
      // A refused insertion must not leave this state behind, as the next real change would then
      // keep a current tag that it should clear.
      EXPECT_FALSE(Data->State.Contains(rvstDoNotClearCurTag));
    }
  }
  // A file that cannot be read inserts nothing and does not beep.
  Editor->SetReadOnly(false);
  Editor->OnChanging = nullptr;
  // The editor can be changed again here, so the beep tells the two failures apart: a refusal
  // beeps, an unreadable file just answers false.
  const int Beeps = MessageBeepCount();
  EXPECT_FALSE(Editor->InsertTextFromFileUTF8(u"/nonexistent/dir/file.txt"));
  EXPECT_FALSE(Editor->InsertRVFFromFileEd(u"/nonexistent/dir/file.rvf"));
  EXPECT_FALSE(Editor->InsertRTFFromFileEd(u"/nonexistent/dir/file.rtf"));
  EXPECT_EQ(MessageBeepCount(), Beeps);
  EXPECT_EQ(State(), Before);
}

TEST_F(EditOps, LineInfoKeepsTheWholeWidthAndUndoes) {
  // As with inserted lines, 300 is too wide for one byte. Width, style, color and tag are set by
  // one call and have to come back with one undo, to the width of 1 given in SetUp.
  Editor->SetBreakInfoEd(BreakNo, 300, rvbsDotted, clRed, u"t");
  EXPECT_EQ(Line()->LineWidth, 300);
  EXPECT_EQ(Line()->Style, rvbsDotted);
  EXPECT_EQ(Line()->Color, clRed);
  EXPECT_EQ(Line()->Tag, u"t");
  EXPECT_EQ(Editor->UndoAction(), rvutModifyItem);
  EXPECT_TRUE(Editor->GetModified());
  Editor->Undo();
  EXPECT_EQ(Line()->LineWidth, 1);
  EXPECT_EQ(Line()->Tag, u"");
}

TEST_F(EditOps, ItemOperationsOfTheWrongClassRaise) {
  const std::vector<std::pair<const char*, std::function<void()>>> Cases = {
      {"SetItemVAlignEd on text", [this] { Editor->SetItemVAlignEd(0, rvvaMiddle); }},
      {"SetItemVAlignEd on a line", [this] { Editor->SetItemVAlignEd(BreakNo, rvvaMiddle); }},
      {"SetBreakInfoEd on text", [this] { Editor->SetBreakInfoEd(0, 2, rvbsLine, clNone, u""); }},
      {"SetBreakInfoEd on a picture", [this] { Editor->SetBreakInfoEd(PicNo, 2, rvbsLine, clNone, u""); }},
      {"SetPictureInfoEd on text",
       [this] { Editor->SetPictureInfoEd(0, u"", OpsPicture(2, 2).release(), rvvaBaseline, u""); }},
      {"SetPictureInfoEd on a line",
       [this] { Editor->SetPictureInfoEd(BreakNo, u"", OpsPicture(2, 2).release(), rvvaBaseline, u""); }},
  };
  const std::string Before = State();
  for (const auto& [Name, Run] : Cases) {
    SCOPED_TRACE(Name);
    // A call that returns normally is reported as a failure, and an exception of another type is
    // not caught here and fails the test as well.
    try {
      Run();
      ADD_FAILURE() << "no error";
    } catch (const EViroZereError& e) {
      EXPECT_EQ(e.Message(), u"Can't get or set this kind of information for this item");
    }
    // The class has to be checked before anything is touched: the item, its tag and the number of
    // undo steps must be as before the error.
    EXPECT_EQ(State(), Before);
  }
}

TEST_F(EditOps, PictureInfoReplacesThePictureAsOneStep) {
  // Kept for a comparison of addresses; it is not used to reach the picture after the call, when
  // the item holds another graphic.
  TGraphic* Own = Pic()->GetImage();
  // The item's own graphic is copied, never shared between the old and the new item.
  Editor->SetPictureInfoEd(PicNo, u"same", Own, rvvaMiddle, u"t1");
  EXPECT_NE(Pic()->GetImage(), Own);
  EXPECT_EQ(Pic()->GetImage()->GetWidth(), 20);
  EXPECT_EQ(Pic()->VAlign, rvvaMiddle);
  EXPECT_EQ(Pic()->Tag, u"t1");
  EXPECT_EQ(Editor->GetItemTextW(PicNo), u"same");
  Editor->SetPictureInfoEd(PicNo, u"new", OpsPicture(30, 15).release(), rvvaBaseline, u"");
  EXPECT_EQ(Pic()->GetImage()->GetWidth(), 30);
  // Two calls made two steps, so two undos lead back to the picture of SetUp: width 20, baseline
  // alignment and the name "pic".
  Editor->Undo();
  Editor->Undo();
  EXPECT_EQ(Pic()->GetImage()->GetWidth(), 20);
  EXPECT_EQ(Pic()->VAlign, rvvaBaseline);
  EXPECT_EQ(Editor->GetItemTextW(PicNo), u"pic");
}

TEST_F(EditOps, IntPropertyStepsAndChangeReports) {
  // Step is the kind of undo step a property is recorded as: layout for the margin, text width and
  // direction, background for the background style, and a plain property step for the color.
  struct Case {
    TRVIntProperty Prop;
    int Value;
    TRVUndoType Step;
  };
  const Case Cases[] = {
      {rvipLeftMargin, 33, rvutLayout},   {rvipMinTextWidth, 50, rvutLayout}, {rvipBiDiMode, 1, rvutLayout},
      {rvipBackgroundStyle, 1, rvutBackground}, {rvipColor, 0x123456, rvutProperty},
  };
  for (const Case& C : Cases) {
    for (bool AutoReformat : {false, true}) {
      SCOPED_TRACE(std::to_string(C.Prop) + (AutoReformat ? " auto" : " manual"));
      // Each pass starts with an empty undo list, the modified flag off and no counted changes.
      // The undo at the end of a pass restores the old value, so the manual and the automatic pass
      // start alike.
      Editor->ClearUndo();
      Editor->SetModified(false);
      Changes = 0;
      const int Old = Editor->GetIntProperty(C.Prop);
      // The current value: no step, nothing reported.
      Editor->SetIntPropertyEd(C.Prop, Old, AutoReformat);
      EXPECT_EQ(Editor->UndoAction(), rvutNone);
      EXPECT_EQ(Data->UndoList->Count(), 0);
      EXPECT_FALSE(Editor->GetModified());

      Editor->SetIntPropertyEd(C.Prop, C.Value, AutoReformat);
      EXPECT_EQ(Editor->GetIntProperty(C.Prop), C.Value);
      EXPECT_EQ(Editor->UndoAction(), C.Step);
      // Without AutoReformat the value and its undo step are in place, but the editor is not
      // marked modified and OnChange is not raised. With it, the change is reported exactly once.
      EXPECT_EQ(Editor->GetModified(), AutoReformat);
      EXPECT_EQ(Changes, AutoReformat ? 1 : 0);
      Editor->Undo();
      EXPECT_EQ(Editor->GetIntProperty(C.Prop), Old);
    }
  }
}

TEST_F(EditOps, ShorterItemTextKeepsTheSelectionInside) {
  struct Case {
    int StartOffs, EndOffs;
    const char16_t* NewText;
    int WantStart, WantEnd;
  };
  // The last valid offset is the length of the new text plus one. For "Hi" that is 3, so a bound
  // of 6 becomes 3 and a bound of 2 stays. For "H" it is 2, so 5 and 7 both become 2 and the
  // selection is empty.
  const Case Cases[] = {
      {2, 6, u"Hi", 2, 3},   // the end beyond the new text
      {6, 2, u"Hi", 3, 2},   // a backward selection
      {5, 7, u"H", 2, 2},    // both bounds beyond it
      {2, 4, u"Hello", 2, 4},  // a longer text keeps the selection
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.StartOffs) + "-" + std::to_string(C.EndOffs));
    // Restores the long text, since the case before left a shorter one in which the bounds to be
    // selected would not exist.
    Editor->SetItemTextEdW(0, u"one two");
    Data->SetSelectionBounds(0, C.StartOffs, 0, C.EndOffs);
    Editor->SetItemTextEdW(0, C.NewText);
    EXPECT_EQ(Editor->GetItemTextW(0), C.NewText);
    int StartNo, StartOffs, EndNo, EndOffs;
    // The last argument asks for the bounds as they were selected and not in document order, so
    // the backward case reads back as 3 and 2.
    Editor->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, false);
    EXPECT_EQ(StartNo, 0);
    EXPECT_EQ(EndNo, 0);
    EXPECT_EQ(StartOffs, C.WantStart);
    EXPECT_EQ(EndOffs, C.WantEnd);
    EXPECT_EQ(Editor->UndoAction(), rvutModifyItem);
  }
  // Takes back just the last replacement, "Hello", and so shows the text that was set at the start
  // of that case.
  Editor->Undo();
  EXPECT_EQ(Editor->GetItemTextW(0), u"one two");
}

TEST_F(EditOps, ClearTextFlowChangesTheFirstSelectedParagraphOnly) {
  // The selection runs from the first text into "four", across every paragraph, so a flag set on a
  // later one would be found.
  Data->SetSelectionBounds(0, 3, 4, 2);
  Editor->ClearTextFlow(true, true);
  EXPECT_TRUE(Data->GetItem(0)->GetClearLeft());
  EXPECT_TRUE(Data->GetItem(0)->GetClearRight());
  // Starts with the picture, which shares the first paragraph: the flags are kept on the item that
  // starts the paragraph, not on those after it.
  for (int i = 1; i < Data->ItemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Data->GetItem(i)->GetClearLeft());
    EXPECT_FALSE(Data->GetItem(i)->GetClearRight());
  }
  EXPECT_EQ(Editor->UndoAction(), rvutTextFlow);
  EXPECT_TRUE(Editor->GetModified());
  Editor->Undo();
  EXPECT_FALSE(Data->GetItem(0)->GetClearLeft());
}

TEST_F(EditOps, PictureAndHotPictureConvertBothWays) {
  Editor->ConvertToHotPicture(PicNo);
  EXPECT_EQ(Data->GetItem(PicNo)->StyleNo, ItemKindHotPicture);
  // The conversion has to carry the picture over to the hot picture, here still 20 wide.
  EXPECT_EQ(Pic()->GetImage()->GetWidth(), 20);
  EXPECT_EQ(Editor->UndoAction(), rvutToHypertext);
  // Only the kind converted is touched: text stays text.
  Editor->ConvertToHotPicture(0);
  EXPECT_EQ(Data->GetItem(0)->StyleNo, 0);
  Editor->ConvertToPicture(PicNo);
  EXPECT_EQ(Data->GetItem(PicNo)->StyleNo, ItemKindPicture);
  EXPECT_EQ(Editor->UndoAction(), rvutFromHypertext);
  // One undo takes back the last conversion only, so the item is a hot picture again and not the
  // picture it was at first.
  Editor->Undo();
  EXPECT_EQ(Data->GetItem(PicNo)->StyleNo, ItemKindHotPicture);
}

TEST_F(EditOps, ExtraPropertyWithoutAutoReformatRecordsButReportsNothing) {
  // With the last argument false the property is set and can be undone, but the editor is not
  // marked modified.
  Editor->SetItemExtraIntPropertyEd(PicNo, rvepSpacing, 7, false);
  int Value = 0;
  ASSERT_TRUE(Data->GetItemExtraIntPropertyEx(PicNo, rvepSpacing, Value));
  EXPECT_EQ(Value, 7);
  EXPECT_EQ(Editor->UndoAction(), rvutModifyItem);
  EXPECT_FALSE(Editor->GetModified());
  // The same value again opens no step.
  Data->UndoList->Clear();
  // AutoReformat is on here, yet an unchanged value still records nothing.
  Editor->SetItemExtraIntPropertyEd(PicNo, rvepSpacing, 7, true);
  EXPECT_EQ(Data->UndoList->Count(), 0);
  Editor->SetItemExtraIntPropertyEd(PicNo, rvepSpacing, 3, true);
  EXPECT_TRUE(Editor->GetModified());
  // Text has no such property: nothing happens.
  Editor->SetModified(false);
  Editor->SetItemExtraIntPropertyEd(0, rvepSpacing, 3, true);
  EXPECT_FALSE(Editor->GetModified());
}

}  // namespace

namespace {

// The conversions the data asks for each style while a style application runs.
TEST_F(EditOps, StyleConversionCallbacks) {
  // Calls the conversion that the last Apply operation left in the editor, as the data would for
  // one item. New starts as the style passed in, so a conversion that leaves it alone keeps the
  // style.
  auto Convert = [this](int StyleNo, int ParaStyleNo, int UserData, bool AppliedToText) {
    int New = StyleNo;
    Editor->FCurStyleConversion(Editor.get(), StyleNo, ParaStyleNo, UserData, AppliedToText, New);
    return New;
  };
  // Only style 1 is protected, in the text and in the paragraph list, so the checks below use 1
  // for a refused conversion and 0 or 2 for one that goes through.
  Sheet.TextStyles()->Items(1)->Protection.Include(rvprStyleProtect);
  Sheet.ParaStyles()->Items(1)->Options.Include(rvpaoStyleProtect);

  Editor->ApplyTextStyle(2);
  ASSERT_TRUE(Editor->FCurStyleConversion);
  EXPECT_EQ(Convert(0, 0, 2, true), 2);
  EXPECT_EQ(Convert(1, 0, 2, true), 1);   // protected text keeps its style
  EXPECT_EQ(Convert(1, 0, 2, false), 2);  // the current style is not text

  // The handler decides alone: style 1 with user data 5 gives 6, although style 1 is protected
  // against the built-in conversion.
  Editor->OnStyleConversion = [](TCustomViroZereEdit*, int StyleNo, int UserData, bool, int& NewStyleNo) {
    NewStyleNo = StyleNo + UserData;
  };
  Editor->ApplyStyleConversion(5);
  EXPECT_EQ(Convert(1, 0, 5, true), 6);

  TRVStyleTemplate* Heading = Sheet.StyleTemplates()->Add();
  Heading->SetName(u"Heading");
  Editor->SetUseStyleTemplates(true);
  // Counted before the template is applied, to check at the end that deriving the style twice
  // added at most one.
  const int ParaCount = Sheet.ParaStyles()->Count();
  Editor->ApplyParaStyleTemplate(0, true);
  const int NewPara = Convert(0, 0, 0, false);
  // The result may be a style already in the sheet or one appended to it, so its range and its
  // template are checked and not an exact number. The range has to be asserted before the number
  // is used as an index.
  ASSERT_GE(NewPara, 0);
  ASSERT_LT(NewPara, Sheet.ParaStyles()->Count());
  EXPECT_EQ(Sheet.ParaStyles()->Items(NewPara)->StyleTemplateId, Heading->GetId());
  EXPECT_EQ(Convert(1, 0, 0, false), 1);  // protected paragraph style
  // The same derivation twice finds the style made the first time.
  EXPECT_EQ(Convert(0, 0, 0, false), NewPara);
  EXPECT_LE(Sheet.ParaStyles()->Count(), ParaCount + 1);

  Editor->ApplyTextStyleTemplate(0, true);
  // The text side follows the same pattern with its own list of styles: style 0 gets one linked to
  // the template, while protected style 1 stays.
  const int NewText = Convert(0, 0, 0, true);
  ASSERT_GE(NewText, 0);
  EXPECT_EQ(Sheet.TextStyles()->Items(NewText)->StyleTemplateId, Heading->GetId());
  EXPECT_EQ(Convert(1, 0, 0, true), 1);

  // No template and no templates in use: the first style.
  Editor->SetUseStyleTemplates(false);
  Editor->ApplyParaStyleTemplate(-1, true);
  EXPECT_EQ(Convert(2, 0, -1, false), 0);
}

}  // namespace
