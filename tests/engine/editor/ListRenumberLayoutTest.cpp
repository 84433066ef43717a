// The layout of long lists after edits that number their markers again: a paragraph whose
// marker changes size is formatted again, the others keep their lines and only show their new
// numbers. Whatever the marker's alignment and indents, the draw items are those of a full
// formatting of the same document.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNumbering.h"
#include "engine/editor/EditorTestUtil.h"
#include "engine/editor/RVUndo.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/Classes.h"
#include "support/LayoutDiff.h"

namespace {

constexpr int kItems = 120;  // per list: the numbers reach three digits

// Three lists with fixed-width characters (10 pixels): markers aligned left with no indent to
// speak of (every number of another length changes the width), centred in a wide indent, and
// aligned right; the second level of each numbers with letters under its parent.
void AddLists(TRVStyle& Sheet) {
  const struct {
    TRVMarkerAlignment Align;
    int FirstIndent;
  } lists[] = {{rvmaLeft, 10}, {rvmaCenter, 45}, {rvmaRight, 35}};
  for (const auto& l : lists) {
    TRVListInfo* list = Sheet.ListStyles()->Add();
    for (int k = 0; k < 2; ++k) {
      TRVListLevel* level = list->Levels()->Add();
      level->ListType = k == 0 ? rvlstDecimal : rvlstLowerAlpha;
      level->FormatString = k == 0 ? u"%0:s." : u"%0:s.%1:s)";
      level->Options = {rvloContinuous, rvloLevelReset};
      level->MarkerAlignment = l.Align;
      level->FirstIndent = l.FirstIndent;
      level->LeftIndent = 20 * k;
    }
  }
}

struct ListRenumberLayout : EditorFixture {
  int Items = kItems;  // per list

  void SetUp() override {
    EditorFixture::SetUp();
    AddLists(Sheet);
    for (int list = 0; list < 3; ++list) {
      Data->AddNL(u"a plain paragraph", 0, 0);
      for (int n = 0; n < Items; ++n) {
        Data->SetListMarkerInfo(-1, list, n % 5 == 4 ? 1 : 0, 1, 0, false);
        Data->AddNL(u"item text long enough to wrap now and then " + std::u16string(n % 3, u'w'), 0, -1);
      }
    }
    Editor->Format();
  }

  // Every geometric field of every draw item and the document's size.
  std::string Layout() const {
    std::ostringstream s;
    s << "W" << Data->DocumentWidth << " H" << Data->DocumentHeight << "\n";
    for (int i = 0; i < Data->DrawItems->Count(); ++i) {
      TRVDrawLineInfo* d = Data->DrawItems->Get(i);
      s << i << ": " << d->Left << "," << d->Top << " " << d->Width << "x" << d->Height << " i" << d->ItemNo << " o"
        << d->Offs << "+" << d->TextLength << " b" << d->BaseLine << "\n";
    }
    for (int i = 0; i < Data->ItemCount(); ++i) s << "#" << i << ":" << Data->GetItem(i)->DrawItemNo << " ";
    return s.str();
  }
};

TEST_F(ListRenumberLayout, EditsThatRenumberGiveTheLayoutOfAFullFormat) {
  const struct {
    const char* What;
    std::function<void(ListRenumberLayout&)> Do;
  } steps[] = {
      {"Enter after a second-level item (the numbers change up to its parent's next item)",
       [](auto& T) { T.Enter(5); }},
      {"Enter near the start of the left-aligned list", [](auto& T) { T.Enter(3); }},
      {"Enter before its tenth and hundredth items", [](auto& T) { T.Enter(8); }},
      {"Enter in the centred list", [](auto& T) { T.Enter(125); }},
      {"a paragraph deleted in the right-aligned list", [](auto& T) { T.DeleteParas(250, 251); }},
      {"a second-level item deleted in the right-aligned list", [](auto& T) { T.DeleteParas(264, 265); }},
      {"a run deleted across the centred and right-aligned lists", [](auto& T) { T.DeleteParas(200, 260); }},
      {"undo", [](auto& T) { T.Editor->Undo(); }},
      {"undo again", [](auto& T) { T.Editor->Undo(); }},
      {"redo", [](auto& T) { T.Editor->Redo(); }},
      {"Enter at the start of the list's second item",
       [](auto& T) {
         const auto [item, offs] = T.ParaEnd(1);
         T.Data->SetCaretAtItem(item + 2, T.Data->GetOffsBeforeItem(item + 2));
         T.Data->ChangeCaret();
         ASSERT_TRUE(T.Data->OnEnterPress_(false, false));
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do(*this);
    if (HasFatalFailure()) return;
    const std::string partial = Layout();
    Data->Format(false);
    ASSERT_EQ(partial, Layout());
  }
}

// The paragraphs after an edit are searched for numbers of another length only after a
// numbering of their own document: typing and deleting inside an item's text make none, Enter in
// a list makes one, and it is counted for that document alone (another tab's edits do not search).
TEST_F(ListRenumberLayout, OnlyEditsThatNumberAgainCountANumbering) {
  TViroZereEdit other(nullptr);
  other.SetStyle(&Sheet);
  TRVEditRVData* otherData = other.GetEditRVData();
  for (int n = 0; n < 3; ++n) {
    otherData->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    otherData->AddNL(u"another document's item", 0, -1);
  }
  other.Format();
  const std::uint64_t otherBefore = otherData->NumberingChanges();
  EXPECT_GT(otherBefore, 0u);
  const std::uint64_t before = Data->NumberingChanges();
  const auto [item, offs] = ParaEnd(5);
  Data->SetCaretAtItem(item, offs);
  Data->ChangeCaret();
  for (char16_t c : std::u16string(u"typed")) {
    WideChar ch = c;
    Data->KeyPress(ch);
  }
  Data->OnBackSpacePress_(/*Ctrl=*/false, /*MultiDelete=*/false, /*FromNextLine=*/false, 0);
  EXPECT_EQ(Data->NumberingChanges(), before);
  Enter(5);
  EXPECT_GT(Data->NumberingChanges(), before);
  EXPECT_EQ(otherData->NumberingChanges(), otherBefore);
  const std::string partial = Layout();
  Data->Format(/*NoCaching=*/false);
  EXPECT_EQ(partial, Layout());
}

// Lists of 126 items: the first list's top-level numbers pass from 99 to 100 (at paragraph
// 124), so an edit before there changes the width of a marker there.
struct ListRenumberUndoLayout : ListRenumberLayout {
  void SetUp() override {
    Items = 126;
    ListRenumberLayout::SetUp();
  }
  // The caret at the start of paragraph Para's text (after its marker).
  void CaretAtTextStart(int Para) {
    const int item = ParaEnd(Para).first;
    Data->SetCaretAtItem(item, Data->GetOffsBeforeItem(item));
    Data->ChangeCaret();
  }
};

// Undo and redo of edits that number a list again: the layout after each is that of a full
// formatting, and undo gives back the layout the document had before the edit. Paragraphs 1 to
// 126 are the left-aligned list (99 at paragraph 123, 100 at 124), 128 to 253 the centred one
// (its markers keep their place within a wide indent), 255 to 380 the right-aligned one.
TEST_F(ListRenumberUndoLayout, UndoAndRedoOfEditsThatRenumberGiveTheLayoutOfAFullFormat) {
  const struct {
    const char* What;
    std::function<void(ListRenumberUndoLayout&)> Do;
  } edits[] = {
      {"Enter near the start of the left-aligned list (9 to 10, 99 to 100 further on)", [](auto& T) { T.Enter(2); }},
      {"Enter just before 99 (it becomes 100)", [](auto& T) { T.Enter(122); }},
      {"Enter after 100 (no marker changes width)", [](auto& T) { T.Enter(124); }},
      {"Enter in the middle of the centred list", [](auto& T) { T.Enter(190); }},
      {"Enter at the end of the left-aligned list", [](auto& T) { T.Enter(126); }},
      {"Enter before the last item of the right-aligned list", [](auto& T) { T.Enter(379); }},
      {"Enter at the end of the document (the right-aligned list's last item)", [](auto& T) { T.Enter(380); }},
      {"Backspace at the start of an item near the start (the item leaves the list)",
       [](auto& T) {
         T.CaretAtTextStart(3);
         ASSERT_TRUE(T.Data->OnBackSpacePress_(false, false, false, 0));
       }},
      {"Backspace at the start of the last item of the left-aligned list",
       [](auto& T) {
         T.CaretAtTextStart(126);
         ASSERT_TRUE(T.Data->OnBackSpacePress_(false, false, false, 0));
       }},
      {"Delete at the end of an item in the middle (two items joined)",
       [](auto& T) {
         const auto [item, offs] = T.ParaEnd(60);
         T.Data->SetCaretAtItem(item, offs);
         T.Data->ChangeCaret();
         T.Data->OnDeletePress_(false, false);
       }},
      {"items deleted at the start of the left-aligned list", [](auto& T) { T.DeleteParas(1, 10); }},
      {"items deleted across 99 and 100 into the centred list", [](auto& T) { T.DeleteParas(110, 140); }},
      {"items deleted in the middle of the centred list", [](auto& T) { T.DeleteParas(180, 184); }},
      {"items deleted at the end of the right-aligned list", [](auto& T) { T.DeleteParas(370, 380); }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.What);
    const std::string before = Layout();
    const int items = Data->ItemCount();
    edit.Do(*this);
    if (HasFatalFailure()) return;
    ASSERT_NE(items, Data->ItemCount());
    const std::string edited = Layout();
    Data->Format(false);
    ASSERT_EQ("", FirstDifference(edited, Layout()));
    for (const bool redo : {false, true, false}) {
      SCOPED_TRACE(redo ? "redo" : "undo");
      if (redo)
        Editor->Redo();
      else
        Editor->Undo();
      const std::string partial = Layout();
      Data->Format(false);
      ASSERT_EQ("", FirstDifference(partial, Layout())) << "against a full formatting";
      ASSERT_EQ("", FirstDifference(partial, redo ? edited : before)) << "against the layout before the step";
    }
  }
}

// Every marker's counter and text, in document order.
std::string Numbers(TCustomRVData& Doc) {
  std::string s;
  for (int i = 0; i < Doc.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(Doc.GetItem(i)))
      s += std::to_string(m->Counter) + "=" + EditorFixture::ToUtf8(m->DisplayString()) + " ";
  return s;
}

// Edits of every kind that number markers again, each undone and redone in turn: after every step
// the layout is that of a full formatting, and the markers' counters and texts are those of a
// copy of the document numbered from its first marker.
TEST_F(ListRenumberUndoLayout, EditsOfEveryKindGiveTheLayoutAndNumbersOfAFreshStart) {
  auto caretIn = [](ListRenumberUndoLayout& T, int Para) {
    const auto [item, offs] = T.ParaEnd(Para);
    T.Data->SetCaretAtItem(item, offs);
    T.Data->ChangeCaret();
  };
  const struct {
    const char* What;
    std::function<void(ListRenumberUndoLayout&)> Do;
  } steps[] = {
      {"Enter near the start", [](auto& T) { T.Enter(4); }},
      {"ten tabs typed into an item near the start (the next marker more than eight items on)",
       [&](auto& T) {
         caretIn(T, 3);
         const int items = T.Data->ItemCount();
         T.Editor->InsertText(u"\t\t\t\t\t\t\t\t\t\t");
         ASSERT_GE(T.Data->ItemCount(), items + 10);
       }},
      {"Enter before that item (its numbering and layout pass the long paragraph)", [](auto& T) { T.Enter(2); }},
      {"undo of that Enter", [](auto& T) { T.Editor->Undo(); }},
      {"an item near the start a level deeper (the items after it move back by one)",
       [&](auto& T) {
         caretIn(T, 7);
         T.Editor->ChangeListLevels(1);
       }},
      {"undo of the level change", [](auto& T) { T.Editor->Undo(); }},
      {"redo of the level change", [](auto& T) { T.Editor->Redo(); }},
      {"the item a level up again",
       [&](auto& T) {
         caretIn(T, 7);
         T.Editor->ChangeListLevels(-1);
       }},
      {"the list restarted at 95 from its tenth item (99 to 100 comes early)",
       [&](auto& T) {
         caretIn(T, 10);
         T.Editor->ApplyListStyle(0, 0, 95, true, false);
       }},
      {"Enter after the restart", [](auto& T) { T.Enter(11); }},
      {"undo of the Enter", [](auto& T) { T.Editor->Undo(); }},
      {"undo of the restart", [](auto& T) { T.Editor->Undo(); }},
      {"redo of the restart", [](auto& T) { T.Editor->Redo(); }},
      {"Backspace twice at the start of an item (it leaves the list, then joins the item before)",
       [](auto& T) {
         T.CaretAtTextStart(30);
         ASSERT_TRUE(T.Data->OnBackSpacePress_(false, false, false, 0));
         ASSERT_TRUE(T.Data->OnBackSpacePress_(false, false, false, 0));
       }},
      {"undo of the join", [](auto& T) { T.Editor->Undo(); }},
      {"redo of the join", [](auto& T) { T.Editor->Redo(); }},
      {"Enter in the centred list", [](auto& T) { T.Enter(150); }},
      {"six items of the centred list a level deeper at once (their markers numbered again more than once)",
       [](auto& T) {
         const auto [from, fromOffs] = T.ParaEnd(160);
         const auto [to, toOffs] = T.ParaEnd(166);
         T.Data->SetSelectionBounds(from, fromOffs, to, toOffs);
         T.Editor->ChangeListLevels(1);
       }},
      {"undo of the six items' level change", [](auto& T) { T.Editor->Undo(); }},
      {"redo of the six items' level change", [](auto& T) { T.Editor->Redo(); }},
      {"everything undone", [](auto& T) { T.UndoAll(); }},
      {"everything redone", [](auto& T) { T.RedoAll(); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do(*this);
    if (HasFatalFailure()) return;
    const std::string partial = Layout();
    const std::string numbers = Numbers(*Data);
    TMemoryStream ms;
    ASSERT_TRUE(Data->SaveRVFToStream(&ms, false, clNone, nullptr, nullptr, true));
    ms.SetPosition(0);
    TRVStyle copySheet{nullptr};
    AddLists(copySheet);
    TRVPlainFormattedData copy(&copySheet);
    TColor color = clNone;
    ASSERT_TRUE(copy.LoadRVFFromStream(&ms, color, nullptr, nullptr));
    ASSERT_NE(copy.GetMarkers(false), nullptr);
    TRVMarkerList* copyList = copy.GetMarkers(false);
    copyList->RecalcCounters(0, &copySheet, true);
    EXPECT_EQ(numbers, Numbers(copy));
    // Each text made again alone, from the marker's parents found by a search back.
    for (int k = 0; k < copyList->Count(); ++k) {
      TRVMarkerItemInfo* m = copyList->Items(k);
      const TRVUnicodeString text = m->DisplayString();
      m->CalcDisplayString(&copySheet, copyList, k);
      ASSERT_EQ(EditorFixture::ToUtf8(text), EditorFixture::ToUtf8(m->DisplayString())) << "marker " << k;
    }
    Data->Format(false);
    ASSERT_EQ("", FirstDifference(partial, Layout()));
  }
}

// A list of eleven items whose first is empty, then a bulleted item: a road that takes the first
// item's number away gives the items after it numbers one less, the tenth's "10." becoming "9."
// (a marker one digit narrower). Each road lays those paragraphs out as a full formatting does,
// a bullet put into the empty item (replacing its number) included.
TEST_F(ListRenumberLayout, AnItemsNumberTakenAwayGivesTheLayoutOfAFullFormat) {
  TRVListInfo* bullets = Sheet.ListStyles()->Add();
  bullets->Levels()->Add()->ListType = rvlstBullet;
  const int bulletList = Sheet.ListStyles()->Count() - 1;
  const auto caretInEmptyItem = [](ListRenumberLayout& T) {
    const int item = T.ParaEnd(1).first;
    T.Data->SetSelectionBounds(item, T.Data->GetOffsBeforeItem(item), item, T.Data->GetOffsBeforeItem(item));
    T.Data->ChangeCaret();
  };
  const struct {
    const char* What;
    std::function<void(ListRenumberLayout&)> Do;
    int Tenth;  // the paragraph of the item numbered 10 before, after the road
  } roads[] = {
      {"a bulleted item pasted in the native format into the empty item",
       [&](auto& T) {
         // The bulleted item's text, its marker going with it.
         const auto [last, offs] = T.ParaEnd(12);
         T.Data->SetSelectionBounds(last, T.Data->GetOffsBeforeItem(last), last, offs);
         TMemoryStream s;
         ASSERT_TRUE(T.Editor->SaveRVFToStream(&s, /*SelectionOnly=*/true));
         s.SetPosition(0);
         caretInEmptyItem(T);
         ASSERT_TRUE(T.Editor->InsertRVFFromStreamEd(&s));
       },
       10},
      {"a bullet inserted into the empty item",
       [&](auto& T) {
         caretInEmptyItem(T);
         ASSERT_TRUE(T.Editor->InsertItem(u"", new TRVMarkerItemInfo(T.Data, bulletList, 0, 1, /*AReset=*/false)));
       },
       10},
      {"the empty item deleted", [](auto& T) { T.DeleteParas(0, 1); }, 9},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.What);
    Data->Clear();
    Data->AddNL(u"a plain paragraph", 0, 0);
    for (int n = 0; n < 11; ++n) {
      Data->SetListMarkerInfo(-1, 0, 0, 1, 0, /*AUseStartFrom=*/false);
      Data->AddNL(n == 0 ? u"" : u"item text", 0, -1);
    }
    Data->SetListMarkerInfo(-1, bulletList, 0, 1, 0, /*AUseStartFrom=*/false);
    Data->AddNL(u"a bulleted item", 0, -1);
    Editor->Format();
    const auto numberAt = [this](int Para) {
      auto* m = dynamic_cast<TRVMarkerItemInfo*>(Data->GetItem(ParaEnd(Para).first - 1));
      return m ? ToUtf8(m->DisplayString()) : std::string("no marker");
    };
    ASSERT_EQ(numberAt(10), "10.");
    road.Do(*this);
    if (HasFatalFailure()) return;
    ASSERT_EQ(numberAt(road.Tenth), "9.");
    const std::string partial = Layout();
    Data->Format(/*NoCaching=*/false);
    EXPECT_EQ("", FirstDifference(partial, Layout()));
  }
}

// Undo of an Enter at the end of the document's last paragraph: the paragraph it removes was the
// last, so nothing after it is formatted again (its text item was once laid out again alone below
// its own lines, and the document grew by those lines).
TEST_F(ListRenumberUndoLayout, UndoOfEnterAtTheDocumentEndGivesTheLayoutOfAFullFormat) {
  Enter(380);
  if (HasFatalFailure()) return;
  Editor->Undo();
  const std::string partial = Layout();
  Data->Format(false);
  EXPECT_EQ("", FirstDifference(partial, Layout()));
}

}  // namespace
