// The context menu as a table of cases: on plain text, in a table cell, on a picture and on a
// misspelled word it offers what the action list holds, in order, with separators never doubled,
// first or last; suggestions correct the word; "Ignore All" and "Add to Dictionary" reach the
// handlers or the panel's spelling interface.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVWordPainter.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/base/Threads.h"
#include "platform/graphics/Graphics.h"
#include "support/EditorTestFixture.h"
#include "support/LiveSpellWait.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAPopupMenu.h"

namespace {

// An action standing for a command of another unit: only its class name matters to the menu.
class TStandIn : public TrvAction {
 public:
  TStandIn(TComponent* Owner, const char16_t* Name) : TrvAction(Owner) {
    Info.ClassName = Name;
    Info.Parent = &TrvAction::StaticClassInfo();
  }
  const TClassInfo& ClassInfo() const override { return Info; }
  TClassInfo Info;
};

const char16_t* const StandIns[] = {u"TrvActionSpellingCheck",
                                    u"TrvActionFontEx",
                                    u"TrvActionParagraph",
                                    u"TrvActionParaList",
                                    u"TrvActionInsertCaption",
                                    u"TrvActionItemProperties",
                                    u"TrvActionTableInsertRowsAbove",
                                    u"TrvActionTableInsertRowsBelow",
                                    u"TrvActionTableInsertColLeft",
                                    u"TrvActionTableInsertColRight",
                                    u"TrvActionTableDeleteCols",
                                    u"TrvActionTableDeleteRows",
                                    u"TrvActionFillColor",
                                    u"TrvActionTableMergeCells",
                                    u"TrvActionTableSplitCells",
                                    u"TrvActionTableProperties"};

struct ContextMenu : EditorCommandFixture {
  TRVAPopupMenu Menu{nullptr};
  std::vector<std::u16string> Suggestions;

  void SetUp() override {
    EditorCommandFixture::SetUp();
    Add<TrvActionCut>();
    Add<TrvActionCopy>();
    Add<TrvActionPaste>();
    Add<TrvActionInsertHyperlink>();
    for (const char16_t* Name : StandIns) (new TStandIn(&Form, Name))->SetActionList(&List);
    Menu.SetActionList(&List);
    Menu.SetPopupComponent(&Editor);
  }
  // The menu as class names (without the "TrvAction" prefix), "-" for separators, suggestions
  // and spelling commands by caption.
  std::vector<std::u16string> Shown() {
    Menu.PreparePopup();
    std::vector<std::u16string> r;
    for (int i = 0; i < Menu.Count(); ++i) {
      if (TContainedAction* A = Menu.ItemAction(i))
        r.push_back(A->ClassName().substr(9));
      else
        r.push_back(Menu.Items(i).Caption);
    }
    return r;
  }
};

using V = std::vector<std::u16string>;

TEST_F(ContextMenu, OffersWhatThePlaceCallsForWithoutDoubledSeparators) {
  const V Base{u"Cut", u"Copy", u"Paste", u"-", u"FontEx", u"Paragraph", u"ParaList"};
  auto With = [&](V Tail) {
    V r = Base;
    r.insert(r.end(), Tail.begin(), Tail.end());
    return r;
  };
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    V Expected;
  } Cases[] = {
      {"plain text", [&] { SetText(u"plain text"); }, With({u"-", u"InsertHyperlink"})},
      {"a cell of a 2x2 table",
       [&] {
         Editor.Clear();
         auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
         TRVTableItemInfo* Table = T.get();
         Editor.GetRVData()->AddItem(u"", std::move(T));
         Editor.Format();
         Table->EditCell(0, 1);
       },
       With({u"-", u"TableInsertRowsAbove", u"TableInsertRowsBelow", u"-", u"TableInsertColLeft",
             u"TableInsertColRight", u"-", u"TableSplitCells", u"TableProperties", u"-", u"InsertHyperlink"})},
      {"a cell of a one-row table",
       [&] {
         Editor.Clear();
         auto T = TRVTableItemInfo::CreateEx(1, 3, Editor.GetRVData());
         TRVTableItemInfo* Table = T.get();
         Editor.GetRVData()->AddItem(u"", std::move(T));
         Editor.Format();
         Table->EditCell(0, 0);
       },
       With({u"-", u"TableInsertRowsAbove", u"TableInsertRowsBelow", u"-", u"TableInsertColLeft",
             u"TableInsertColRight", u"TableDeleteCols", u"-", u"TableSplitCells", u"TableProperties", u"-",
             u"InsertHyperlink"})},
      {"a picture",
       [&] {
         Editor.Clear();
         auto Bmp = std::make_unique<TBitmap>();
         Bmp->SetSize(8, 8);
         auto* Pic = new TRVGraphicItemInfo(Editor.GetRVData(), std::move(Bmp), rvvaBaseline);
         Pic->ParaNo = 0;
         Editor.GetRVData()->AddItem(u"", Pic);
         Editor.AddNL(u" after", 0, -1);
         Editor.Format();
         Editor.SetSelectionBounds(0, 0, 0, 0);
       },
       With({u"-", u"InsertCaption", u"ItemProperties", u"-", u"InsertHyperlink"})},
  };
  for (const Case& c : Cases) {
    c.Arrange();
    EXPECT_EQ(Shown(), c.Expected) << c.Name;
  }
}

TEST_F(ContextMenu, MissingActionsLeaveNoEmptyBlocksAndTheLastOfAClassCounts) {
  TComponent Few{nullptr};
  TActionList Short{&Few};
  auto* Paste1 = new TrvActionPaste(&Few);
  Paste1->SetActionList(&Short);
  auto* Paste2 = new TrvActionPaste(&Few);
  Paste2->SetActionList(&Short);
  // A derived class does not stand for its base.
  (new TrvActionPasteSpecial(&Few))->SetActionList(&Short);
  Menu.SetActionList(&Short);
  SetText(u"x");
  EXPECT_EQ(Shown(), (V{u"Paste"}));
  EXPECT_EQ(Menu.ItemAction(0), Paste2);
  Menu.SetActionList(nullptr);
  EXPECT_EQ(Shown(), V{});
}

struct TTestSpell : TRVACustomSpellInterface {
  using TRVACustomSpellInterface::TRVACustomSpellInterface;
  std::vector<std::u16string> Ignored, Added;
  bool AddToDictionary(const UnicodeString& Word, TCustomViroZereEdit*, int) override {
    Added.push_back(Word);
    return true;
  }
  void IgnoreAll(const UnicodeString& Word, TCustomViroZereEdit*, int) override { Ignored.push_back(Word); }
  std::unique_ptr<TStringList> GetSuggestions(const UnicodeString&, TCustomViroZereEdit*, TRVAControlPanel*,
                                              int) override {
    auto L = std::make_unique<TStringList>();
    for (const char16_t* s : {u"hello", u"hallo", u"AT&T", u"hell", u"hollow", u"halo", u"helot"}) L->Add(s);
    return L;
  }
  void SpellCheck(TCustomViroZereEdit*, TRVAControlPanel*) override {}
};

TEST_F(ContextMenu, MisspelledWordOffersSuggestionsThenTheSpellingCommands) {
  TTestSpell Spell{nullptr};
  MainRVAControlPanel()->SetSpellInterface(&Spell);
  SetText(u"say helo now");
  Editor.GetRVData()->GetItem(0)->AddMisspelling(5, 4);
  Editor.SetSelectionBounds(0, 7, 0, 7);
  Menu.SetMaxSuggestionsCount(3);
  // A suggestion takes the first of its letters no other entry has ("AT&T" its T: Add to
  // Dictionary has the A); its "&" is shown, not taken as a mark.
  const V Expected{u"&hello",        u"ha&llo",    u"A&T&&T",   u"-",    u"&Ignore All",    u"&Add to Dictionary",
                   u"SpellingCheck", u"-",         u"Cut",      u"Copy", u"Paste",          u"-",
                   u"FontEx",        u"Paragraph", u"ParaList", u"-",    u"InsertHyperlink"};
  EXPECT_EQ(Shown(), Expected);
  EXPECT_FALSE(Menu.ItemIsDefault(0));
  // Ignore All goes to the interface and clears the word's marks.
  Menu.Items(4).OnClick(nullptr);
  EXPECT_EQ(Spell.Ignored, (std::vector<std::u16string>{u"helo"}));
  // Choosing a suggestion replaces the word.
  Editor.GetRVData()->GetItem(0)->AddMisspelling(5, 4);
  Editor.SetSelectionBounds(0, 7, 0, 7);
  Shown();
  Menu.Items(0).OnClick(nullptr);
  EXPECT_EQ(Text(), u"say hello now");
  MainRVAControlPanel()->SetSpellInterface(nullptr);
}

// A suggestion with a period chosen for a word the text has a period behind replaces the word
// alone: the abbreviation gets one period, not two.
TEST_F(ContextMenu, ASuggestionReplacesTheWordAloneBeforeItsPeriod) {
  Menu.OnLiveSpellGetSuggestions = [](TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int,
                                      TStrings* Suggestions) { Suggestions->Add(u"zzgl."); };
  const struct {
    const char16_t* Text;
    const char16_t* After;
  } cases[] = {{u"Preis zzgk. Versand", u"Preis zzgl. Versand"}, {u"Preis zzgk Versand", u"Preis zzgl. Versand"}};
  for (const auto& c : cases) {
    SetText(c.Text);
    Editor.GetRVData()->GetItem(0)->AddMisspelling(7, 4);
    Editor.SetSelectionBounds(0, 8, 0, 8);
    ASSERT_EQ(Shown().front(), u"&zzgl.");
    Menu.Items(0).OnClick(nullptr);
    EXPECT_EQ(Text(), c.After);
  }
}

TEST_F(ContextMenu, MisspelledWordWithoutSuggestionsOrSpellingHasNoEmptyLines) {
  SetText(u"qqq");
  Editor.GetRVData()->GetItem(0)->AddMisspelling(1, 3);
  Editor.SetSelectionBounds(0, 2, 0, 2);
  // No interface and no handlers: neither "Ignore All" nor "Add to Dictionary".
  EXPECT_EQ(Shown(), (V{u"SpellingCheck", u"-", u"Cut", u"Copy", u"Paste", u"-", u"FontEx", u"Paragraph", u"ParaList",
                        u"-", u"InsertHyperlink"}));
  // The menu's own handlers: no suggestions, both commands, adding validates the word.
  std::vector<std::u16string> Replaced, Added;
  Menu.OnLiveSpellGetSuggestions = [](TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int, TStrings*) {};
  Menu.OnLiveSpellAdd = [&](TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString& W, int) { Added.push_back(W); };
  Menu.OnLiveSpellIgnoreAll = [](TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int) {};
  const V Got = Shown();
  ASSERT_GE(Got.size(), 3u);
  EXPECT_EQ(Got[0], u"&Ignore All");
  EXPECT_EQ(Got[1], u"&Add to Dictionary");
  Menu.Items(1).OnClick(nullptr);
  EXPECT_EQ(Added, (std::vector<std::u16string>{u"qqq"}));
}

// A word typed right before the menu is asked for, while live spelling's worker is held in its
// check of the paragraph: the menu judges the word itself and offers the spelling entries; the
// worker's check, let go, leaves the word with one mark.
TEST_F(ContextMenu, AWordTheLiveCheckHasNotComeToIsJudgedForTheMenu) {
  std::atomic<bool> Held{false};
  Editor.OnSpellingCheck = [&](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
    // Held, the worker waits at each word until this thread serves it, which only the menu does.
    if (Held && !IsMainThread()) TThread::Synchronize([] {});
    Misspelled = Word == u"helo";
  };
  Menu.OnLiveSpellGetSuggestions = [](TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int,
                                      TStrings* Suggestions) { Suggestions->Add(u"hello"); };
  SetText(u"say now");
  Editor.StartLiveSpelling();
  ASSERT_TRUE(LiveSpellingParked(&Editor));
  Held = true;
  Editor.SetSelectionBounds(0, 5, 0, 5);
  Editor.InsertText(u"helo ");
  Editor.SetSelectionBounds(0, 7, 0, 7);
  EXPECT_EQ(Shown().front(), u"&hello");
  Held = false;
  ASSERT_TRUE(LiveSpellingParked(&Editor));
  const TRVWordPainterList* Marks = Editor.GetRVData()->GetItem(0)->WordPaintList.get();
  ASSERT_NE(Marks, nullptr);
  ASSERT_EQ(Marks->Count(), 1);
  EXPECT_EQ(Marks->Get(0)->StartOffs, 5);
  EXPECT_EQ(Marks->Get(0)->Length, 4);
  Editor.EndLiveSpellingThread();
}

}  // namespace
