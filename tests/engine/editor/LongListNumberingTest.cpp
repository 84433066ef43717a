// The numbering of a long document of lists after a run of edits, undos and redos: after every
// step the marker list holds the document's markers in document order, each knowing its place,
// and every marker's counter and text equal those numbered afresh on a copy of the document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/editor/EditorTestUtil.h"
#include "engine/editor/RVUndo.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/Classes.h"

namespace {

constexpr int kParas = 400;

// List 0: three levels, each restarting under its parent; list 1: two levels, the second
// numbered on across the items of the first; list 2: three levels, the last two with legal
// numbering (their parents' numbers in digits), its items skipping a level now and then.
void AddLongLists(TRVStyle& Sheet) {
  const struct {
    TRVListType Type;
    const char16_t* Format;
    bool LevelReset, Legal;
  } levels[3][3] = {{{rvlstDecimal, u"%0:s.", true, false},
                     {rvlstLowerAlpha, u"%0:s.%1:s", true, false},
                     {rvlstUpperRoman, u"%0:s.%1:s.%2:s", true, false}},
                    {{rvlstUpperAlpha, u"%0:s)", true, false}, {rvlstDecimal, u"%0:s-%1:s", false, false}, {}},
                    {{rvlstUpperRoman, u"%0:s", true, false},
                     {rvlstLowerAlpha, u"%0:s.%1:s", true, true},
                     {rvlstDecimal, u"%0:s.%1:s.%2:s", true, true}}};
  for (int l = 0; l < 3; ++l) {
    TRVListInfo* list = Sheet.ListStyles()->Add();
    for (int k = 0; k < (l == 1 ? 2 : 3); ++k) {
      TRVListLevel* level = list->Levels()->Add();
      level->ListType = levels[l][k].Type;
      level->FormatString = levels[l][k].Format;
      level->Options = {rvloContinuous};
      if (levels[l][k].LevelReset) level->Options.Include(rvloLevelReset);
      if (levels[l][k].Legal) level->Options.Include(rvloLegalStyleNumbering);
    }
  }
}

std::vector<TRVMarkerItemInfo*> MarkersOf(TCustomRVData& Doc) {
  std::vector<TRVMarkerItemInfo*> r;
  for (int i = 0; i < Doc.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(Doc.GetItem(i))) r.push_back(m);
  return r;
}

std::vector<std::pair<int, std::u16string>> Numbers(const std::vector<TRVMarkerItemInfo*>& Markers) {
  std::vector<std::pair<int, std::u16string>> r;
  for (TRVMarkerItemInfo* m : Markers) r.emplace_back(m->Counter, m->DisplayString());
  return r;
}

std::u16string PlainText(TCustomRVData& Doc) {
  TMemoryStream ms;
  EXPECT_TRUE(Doc.SaveTextToStreamW(u"", &ms, 80, false, false, false, false, true));
  const auto* p = static_cast<const char16_t*>(ms.Memory());
  return std::u16string(p, p + ms.GetSize() / 2);
}

struct LongListNumbering : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    AddLongLists(Sheet);
    // Blocks of 30 paragraphs of one list, every seventh paragraph in the other, levels going up
    // and down, and now and then a marker that restarts its numbering.
    // Every eleventh paragraph is an item of the third list, at a level from its own table.
    static const int levelsOf[] = {0, 1, 2, 2, 1, 0, 1, 1, 2, 0, 0, 2};
    static const int thirdLevelsOf[] = {0, 2, 1, 2, 2, 0, 2};
    for (int n = 0; n < kParas; ++n) {
      const bool third = n % 11 == 6;
      const int list = third ? 2 : ((n / 30) + (n % 7 == 3 ? 1 : 0)) % 2;
      const int level = third ? thirdLevelsOf[(n / 11) % std::size(thirdLevelsOf)] : levelsOf[n % std::size(levelsOf)];
      const bool reset = n % 53 == 20;
      Data->SetListMarkerInfo(-1, list, level, reset ? 7 : 1, 0, reset);
      Data->AddNL(u"paragraph " + std::u16string(1, char16_t(u'a' + n % 26)), 0, -1);
    }
    Editor->Format();
  }

  // Paragraphs First+1..Last copied as RVF and pasted at the end of paragraph At.
  void CopyParas(int First, int Last, int At) {
    const auto [from, fromOffs] = ParaEnd(First);
    const auto [to, toOffs] = ParaEnd(Last);
    Data->SetSelectionBounds(from, fromOffs, to, toOffs);
    TMemoryStream ms;
    ASSERT_TRUE(Data->SaveRVFToStream(&ms, true, clNone, nullptr, nullptr, true));
    ms.SetPosition(0);
    const auto [item, offs] = ParaEnd(At);
    Data->SetCaretAtItem(item, offs);
    Data->ChangeCaret();
    Data->Deselect(nullptr, true);
    ASSERT_TRUE(Editor->InsertRVFFromStreamEd(&ms));
  }

  void ExpectFreshNumbering() {
    const std::vector<TRVMarkerItemInfo*> markers = MarkersOf(*Data);
    TRVMarkerList* list = Data->GetMarkers(false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), static_cast<int>(markers.size()));
    for (int i = 0; i < list->Count(); ++i) {
      ASSERT_EQ(list->Items(i), markers[static_cast<std::size_t>(i)]) << "marker " << i << " out of document order";
      ASSERT_EQ(markers[static_cast<std::size_t>(i)]->GetIndexInList(list), i);
    }
    // The copy: the document read from its RVF into a document of its own, every marker then
    // numbered again from the first.
    TMemoryStream ms;
    ASSERT_TRUE(Data->SaveRVFToStream(&ms, false, clNone, nullptr, nullptr, true));
    ms.SetPosition(0);
    TRVStyle copySheet{nullptr};
    AddLongLists(copySheet);
    TRVPlainFormattedData copy(&copySheet);
    TColor color = clNone;
    ASSERT_TRUE(copy.LoadRVFFromStream(&ms, color, nullptr, nullptr));
    TRVMarkerList* copyList = copy.GetMarkers(false);
    ASSERT_NE(copyList, nullptr);
    copyList->RecalcCounters(0, &copySheet, true);
    EXPECT_EQ(Numbers(markers), Numbers(MarkersOf(copy)));
    // A writer called right after the edit, before anything is painted, writes the numbers of the
    // fresh copy (the text form writes every marker's text).
    EXPECT_EQ(PlainText(*Data), PlainText(copy));
    // Each text made again alone, from the marker's parents found by a search back.
    for (int k = 0; k < copyList->Count(); ++k) {
      TRVMarkerItemInfo* m = copyList->Items(k);
      const TRVUnicodeString text = m->DisplayString();
      m->CalcDisplayString(&copySheet, copyList, k);
      ASSERT_EQ(ToUtf8(text), ToUtf8(m->DisplayString())) << "marker " << k;
    }
  }
};

TEST_F(LongListNumbering, EditsUndosAndRedosNumberAsAFreshCopy) {
  ExpectFreshNumbering();
  struct Step {
    const char* What;
    std::function<void(LongListNumbering&)> Do;
  } steps[] = {
      {"Enter after an item of the second level", [](auto& T) { T.Enter(13); }},
      {"Enter after an item of the third level", [](auto& T) { T.Enter(15); }},
      {"an item of the second level deleted", [](auto& T) { T.DeleteParas(62, 63); }},
      {"Enter near the start", [](auto& T) { T.Enter(2); }},
      {"Enter inside the other list", [](auto& T) { T.Enter(45); }},
      {"a run of paragraphs of both lists deleted", [](auto& T) { T.DeleteParas(10, 140); }},
      {"the first marker paragraph deleted", [](auto& T) { T.DeleteParas(0, 1); }},
      {"undo", [](auto& T) { T.Editor->Undo(); }},
      {"undo of the run deleted", [](auto& T) { T.Editor->Undo(); }},
      {"redo", [](auto& T) { T.Editor->Redo(); }},
      {"list paragraphs pasted near the start", [](auto& T) { T.CopyParas(200, 260, 5); }},
      {"Enter at the end", [](auto& T) { T.Enter(T.Data->GetMarkers(false)->Count() - 1); }},
      {"undo of Enter", [](auto& T) { T.Editor->Undo(); }},
      {"undo of the paste", [](auto& T) { T.Editor->Undo(); }},
      {"undo of the run deleted again", [](auto& T) { T.Editor->Undo(); }},
      {"everything undone", [](auto& T) { T.UndoAll(); }},
      {"everything redone", [](auto& T) { T.RedoAll(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.What);
    s.Do(*this);
    ExpectFreshNumbering();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
