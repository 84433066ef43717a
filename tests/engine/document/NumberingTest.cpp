/*
 * Checks list markers, sequences, notes and page fields, then document parameters, the layout
 * record and pictures saved for export. AddList and Number turn short specs into a style sheet and
 * a document, and give back the marker texts for comparison with tables. The longer marker tests
 * fill a TRVMarkerList by hand and take CalcDisplayString, in which a marker searches for its own
 * parents, as the reference for the texts that RecalcCounters leads to. Texts may be made as late
 * as their first reading, so the order of edits, passes and reads matters there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/ListInfo.h"
#include "platform/graphics/Pictures.h"
#include "support/DocTestUtil.h"

namespace {

// One level of a list. In Format, %N:s stands for the number of level N, counted from 0: at level
// 1, "%0:s.%1:s" shows the parent's number and then its own, as in 2.1.
struct LevelSpec {
  TRVListType Type;
  const char16_t* Format;
  // When set, the level starts again after an item of a higher level; when not, it counts on, as
  // in 2.1 followed by 3.2.
  bool LevelReset = true;
  // When set, the parents' numbers are shown in decimal whatever their own type: 2.1 in place of
  // II.1.
  bool Legal = false;
};

// A list style with the given levels; returns its index.
int AddList(TRVStyle& Sheet, std::initializer_list<LevelSpec> Levels) {
  TRVListInfo* list = Sheet.ListStyles()->Add();
  for (const LevelSpec& s : Levels) {
    TRVListLevel* l = list->Levels()->Add();
    l->ListType = s.Type;
    l->FormatString = s.Format;
    // This assignment replaces the whole set of options, so the two Include calls must come after
    // it.
    l->Options = {rvloContinuous};
    if (s.LevelReset) l->Options.Include(rvloLevelReset);
    if (s.Legal) l->Options.Include(rvloLegalStyleNumbering);
  }
  return list->GetIndex();
}

struct Para {
  int Level;
  int StartFrom = -1;  // -1: no reset
};

// Paragraphs "x" with markers at the given levels; the markers' texts in order.
std::vector<TRVUnicodeString> Number(TTestDoc& t, int ListNo, const std::vector<Para>& Paras) {
  for (const Para& p : Paras) {
    t.Doc.AddNL(u"x", 0, 0);
    // The text just added is the last item, and its marker goes in before it, so a paragraph takes
    // two items. A negative StartFrom is passed as 1 with the reset off; any other value turns the
    // reset on.
    t.Doc.SetListMarkerInfo(t.Doc.ItemCount() - 1, ListNo, p.Level, p.StartFrom < 0 ? 1 : p.StartFrom, 0,
                            p.StartFrom >= 0);
  }
  std::vector<TRVUnicodeString> r;
  // The texts are read once the whole document stands, so they show the final numbering. The cast
  // picks the markers out from the texts between them.
  for (int i = 0; i < t.Doc.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(t.Doc.GetItem(i))) r.push_back(m->DisplayString());
  return r;
}

TEST(MarkerNumbering, Cases) {
  // Less obvious rows: a sub-item that comes first uses up the number 1 of the level above, so the
  // next top-level item is 2. A skipped middle level shows its start value, giving 1.a.1. A marker
  // of level 5 in a list of two levels takes the format of the second, where %5:s is its own
  // counter.
  struct Case {
    const char* Name;
    std::initializer_list<LevelSpec> Levels;
    std::vector<Para> Paras;
    std::vector<TRVUnicodeString> Texts;
  } cases[] = {
      {"decimal", {{rvlstDecimal, u"%0:s."}}, {{0}, {0}, {0}}, {u"1.", u"2.", u"3."}},
      {"reset at the second", {{rvlstDecimal, u"%0:s."}}, {{0}, {0, 5}, {0}}, {u"1.", u"5.", u"6."}},
      {"two levels",
       {{rvlstDecimal, u"%0:s."}, {rvlstDecimal, u"%0:s.%1:s"}},
       {{0}, {0}, {1}},
       {u"1.", u"2.", u"2.1"}},
      {"level reset restarts the sub-level",
       {{rvlstDecimal, u"%0:s."}, {rvlstDecimal, u"%0:s.%1:s"}},
       {{0}, {1}, {1}, {0}, {1}},
       {u"1.", u"1.1", u"1.2", u"2.", u"2.1"}},
      {"without level reset the sub-level continues",
       {{rvlstDecimal, u"%0:s."}, {rvlstDecimal, u"%0:s.%1:s", false}},
       {{0}, {0}, {1}, {0}, {1}},
       {u"1.", u"2.", u"2.1", u"3.", u"3.2"}},
      {"legal numbering under a Roman item",
       {{rvlstUpperRoman, u"%0:s."}, {rvlstDecimal, u"%0:s.%1:s", true, true}},
       {{0}, {0}, {1}},
       {u"I.", u"II.", u"2.1"}},
      {"without legal numbering the Roman stays",
       {{rvlstUpperRoman, u"%0:s."}, {rvlstDecimal, u"%0:s.%1:s"}},
       {{0}, {0}, {1}},
       {u"I.", u"II.", u"II.1"}},
      {"a sub-item first counts as a used number", {{rvlstDecimal, u"%0:s."}, {rvlstDecimal, u"%1:s)"}}, {{1}, {0}}, {u"1)", u"2."}},
      {"a missing middle level comes from its start value",
       {{rvlstDecimal, u"%0:s"}, {rvlstLowerAlpha, u"%0:s%1:s"}, {rvlstDecimal, u"%0:s.%1:s.%2:s"}},
       {{0}, {2}},
       {u"1", u"1.a.1"}},
      {"a level beyond the last uses the last",
       {{rvlstDecimal, u"%0:s."}, {rvlstDecimal, u"%5:s)"}},
       {{0}, {5}, {5}},
       {u"1.", u"1)", u"2)"}},
      {"bullets drop their placeholders", {{rvlstBullet, u"*%s"}}, {{0}, {0}}, {u"*", u"*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case has a document and a style sheet of its own, so no counter carries over from the
    // case before.
    TTestDoc t;
    const int list = AddList(t.Sheet, c.Levels);
    EXPECT_EQ(Number(t, list, c.Paras), c.Texts);
  }
}

TEST(MarkerNumbering, HostileLevelsAndFormatsNeverRaise) {
  TTestDoc t;
  const int list = AddList(t.Sheet, {{rvlstDecimal, u"%0:s.%s%s%s%n"}, {rvlstDecimal, u"%300:s"}});
  std::vector<TRVUnicodeString> texts;
  // 2147483647 is the largest 32-bit int, so adding 1 to that level would overflow; 256 and 300
  // lie far beyond the two levels defined.
  EXPECT_NO_THROW(texts = Number(t, list, {{0}, {300}, {2147483647}, {256}, {1}}));
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], u"1.%n");  // only "%s" and "%N:s" are placeholders; "%n" is text
  // The index 300 in the format is out of range, so the placeholder is left in the text as
  // written.
  EXPECT_EQ(texts[4], u"%300:s");
  // A list number beyond the sheet's lists and a negative level give no text at all.
  TRVMarkerItemInfo lost(&t.Doc, 99, 0, 1, false);
  EXPECT_EQ(lost.GetLevelInfo(&t.Sheet), nullptr);
  // The list points at the marker without owning it. Being declared later, it is destroyed first
  // and never holds a dangling pointer.
  TRVMarkerList only;
  only.Add(&lost);
  EXPECT_NO_THROW(only.RecalcCounters(0, &t.Sheet, true));
  EXPECT_EQ(lost.Counter, 0);
  EXPECT_TRUE(lost.DisplayString().empty());
}

TEST(MarkerList, ParagraphsAndStreams) {
  TTestDoc t;
  const int list = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."}});
  t.Doc.AddNL(u"a", 0, 1);
  t.Doc.AddBreak(1, 0, clNone);
  EXPECT_EQ(t.Doc.SetListMarkerInfo(1, list, 0, 1, 0, false), -1);  // a line cannot be listed
  EXPECT_EQ(t.Doc.SetListMarkerInfo(0, list, 0, 1, 0, false), 0);
  // The marker took over the start of the paragraph with its style 1, the text now continues the
  // paragraph, and the line moved on to item 2.
  EXPECT_EQ(t.Structure(), "P1 S1 P0");
  EXPECT_EQ(t.Doc.SetListMarkerInfo(1, list, 0, 1, 0, false), 0);  // the same marker again
  int l = -1, lv = -1, sf = -1;
  bool reset = true;
  // The question is put to the text, and the answer is the index of the marker in front of it.
  EXPECT_EQ(t.Doc.GetListMarkerInfo(1, l, lv, sf, reset), 0);
  EXPECT_EQ(l, list);
  EXPECT_FALSE(reset);
  t.Doc.SetPageBreaksBeforeItems(1, true);  // goes to the marker
  EXPECT_TRUE(t.Doc.GetItem(0)->GetPageBreakBefore());
  EXPECT_FALSE(t.Doc.GetItem(1)->GetPageBreakBefore());
  t.Doc.AddNL(u"b", 0, 0);
  // By now the items are marker, text, line and "b", so "b" is item 3.
  t.Doc.SetListMarkerInfo(3, list, 0, 1, 0, false);
  TRVMarkerList* markers = t.Doc.GetMarkers(false);
  ASSERT_TRUE(markers);
  EXPECT_EQ(markers->Count(), 2);
  EXPECT_EQ(markers->Items(1)->DisplayString(), u"2.");

  TMemoryStream hex;
  markers->SaveTextToStream(&hex, 2);
  EXPECT_EQ(StreamText(hex).size(), 84u + 2u);  // 2 x 17 + 8 bytes as hex, then CR LF
  TRVMarkerList back;
  // The CR LF is left out: LoadText gets the 84 digits alone.
  EXPECT_TRUE(back.LoadText(StreamText(hex).substr(0, 84), &t.Doc));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(1)->Counter, 2);
  EXPECT_EQ(back.Items(1)->ListNo, list);
  // 60 digits are 30 bytes: the 8 bytes of the head, one marker of 17 and 5 bytes of the second.
  // The list ends up empty and does not keep the first marker.
  EXPECT_FALSE(back.LoadText(StreamText(hex).substr(0, 60), &t.Doc));  // cut short
  EXPECT_EQ(back.Count(), 0);
  // The second 32-bit value is 2147483647 while no marker data follows, and the load is refused.
  EXPECT_FALSE(back.LoadBinary(std::string("\0\0\0\0\xFF\xFF\xFF\x7F", 8), &t.Doc));

  // Deleting the first marker's paragraph renumbers the second.
  t.Doc.DeleteItems(0, 3);
  // The document keeps the same list object across a deletion, so the pointer taken earlier may
  // still be used.
  ASSERT_EQ(markers, t.Doc.GetMarkers(false));
  EXPECT_EQ(markers->Count(), 1);
  EXPECT_EQ(markers->Items(0)->DisplayString(), u"1.");
  t.Doc.Clear();
  // Clearing the document removes the list itself, so the result is null and not an empty list.
  EXPECT_EQ(t.Doc.GetMarkers(false), nullptr);
}

// List markers and notes side by side: each goes into its own list only, in the order of the
// document, whether added, loaded from a file or deleted; clearing empties both.
TEST(MarkerList, MarkersAndNotesEachKeepTheirOwnList) {
  TTestDoc t;
  const int list = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."}});
  // Gives one flat vector: the number of markers, the number of sequence items, the markers'
  // counters, then the others' counters. A list that does not exist counts as 0, because
  // GetMarkers(false) and GetSeqList(false) can return null.
  auto counts = [](TTestDoc& d) {
    TRVMarkerList* markers = d.Doc.GetMarkers(false);
    TRVSeqList* seqs = d.Doc.GetSeqList(false);
    std::vector<int> r{markers ? markers->Count() : 0, seqs ? seqs->Count() : 0};
    for (int i = 0; markers && i < markers->Count(); ++i) r.push_back(markers->Items(i)->Counter);
    for (int i = 0; seqs && i < seqs->Count(); ++i) r.push_back(seqs->Items(i)->Counter);
    return r;
  };
  for (int p = 0; p < 4; ++p) {
    t.Doc.AddNL(u"x", 0, 0);
    t.Doc.SetListMarkerInfo(t.Doc.ItemCount() - 1, list, 0, 1, 0, false);
    auto* note = new TRVFootnoteItemInfo(&t.Doc);
    note->GetDocument()->AddNL(u"n", 0, 0);
    // Keeps the note in the paragraph of the text before it, so each paragraph is exactly three
    // items: marker, text, note.
    note->SetSameAsPrev(true);
    t.Doc.AddItem(u"", note);
  }
  EXPECT_EQ(counts(t), (std::vector<int>{4, 4, 1, 2, 3, 4, 1, 2, 3, 4}));

  TMemoryStream saved;
  ASSERT_TRUE(t.Doc.SaveRVFToStream(&saved, false, clNone, nullptr, nullptr, true));
  TTestDoc loaded;
  // The markers refer to their list by its number, so the receiving sheet needs the same list
  // style at the same index.
  AddList(loaded.Sheet, {{rvlstDecimal, u"%0:s."}});
  // Saving left the position at the end of the stream; loading has to begin at 0.
  saved.SetPosition(0);
  TColor color = clNone;
  ASSERT_TRUE(loaded.Doc.LoadRVFFromStream(&saved, color, nullptr, nullptr));
  EXPECT_EQ(counts(loaded), counts(t));

  // The second paragraph (marker, text, note) goes: both lists count again after it.
  ASSERT_EQ(loaded.Doc.GetItem(3)->StyleNo, ItemKindListMarker);
  loaded.Doc.DeleteItems(3, 3);
  EXPECT_EQ(counts(loaded), (std::vector<int>{3, 3, 1, 2, 3, 1, 2, 3}));
  loaded.Doc.Clear();
  EXPECT_EQ(counts(loaded), (std::vector<int>{0, 0}));
}

// A deleted marker renumbers its own list after it, even when the marker that takes its place
// belongs to no list (or to another one).
TEST(MarkerList, DeletionRenumbersItsOwnListWhateverFollows) {
  // The follower is once a marker of no list (-1) and once one of the second list, whose index is
  // 1.
  for (int follower : {-1, 1}) {
    SCOPED_TRACE(follower);
    TTestDoc t;
    const int list = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."}});
    AddList(t.Sheet, {{rvlstUpperAlpha, u"%0:s)"}});
    for (int l : {list, list, follower, list}) {
      t.Doc.AddNL(u"x", 0, 0);
      t.Doc.SetListMarkerInfo(t.Doc.ItemCount() - 1, l, 0, 1, 0, false);
    }
    // Paragraphs are marker and text here, so items 2 and 3 go. What remains is list, follower,
    // list, and the last one has to drop from 3 to 2.
    t.Doc.DeleteItems(2, 2);  // the second paragraph, its marker first
    TRVMarkerList* markers = t.Doc.GetMarkers(false);
    ASSERT_TRUE(markers);
    ASSERT_EQ(markers->Count(), 3);
    EXPECT_EQ(markers->Items(2)->DisplayString(), u"2.");
  }
}

// A numbering pass follows the parents as it goes; each marker's text must be the one its own
// parent search gives, whatever the levels (missing, negative, beyond the formats' 256), the
// lists interleaved, the pass's first position, and markers before the list (PrevMarkerList).
TEST(MarkerList, PassAgreesWithEachMarkersOwnParentSearch) {
  TTestDoc t;
  const int a = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."},
                                  {rvlstLowerAlpha, u"%0:s.%1:s", false},
                                  {rvlstUpperRoman, u"%0:s.%1:s.%2:s"},
                                  {rvlstDecimal, u"%0:s.%1:s.%2:s.%3:s|%300:s", true, true}});
  const int b = AddList(t.Sheet, {{rvlstUpperAlpha, u"%0:s)"}, {rvlstDecimal, u"%0:s-%1:s"}});
  // Owns the markers, at which the two lists only point. It is declared before them so that it
  // outlives them.
  std::vector<std::unique_ptr<TRVMarkerItemInfo>> owned;
  TRVMarkerList before, list;
  list.PrevMarkerList = &before;
  auto add = [&](TRVMarkerList& to, int ListNo, int Level, bool Reset = false) {
    // The 4 is the start value, which has an effect where Reset is passed as true.
    owned.push_back(std::make_unique<TRVMarkerItemInfo>(&t.Doc, ListNo, Level, 4, Reset));
    to.Add(owned.back().get());
  };
  for (int level : {0, 0, 0, 2, 2}) add(before, a, level);
  add(before, b, 1);
  // Must be done before the first pass over list, which looks back into these markers for counters
  // and parents.
  before.RecalcCounters(0, &t.Sheet, true);
  auto expectOwnSearch = [&] {
    for (int i = 0; i < list.Count(); ++i) {
      TRVMarkerItemInfo* m = list.Items(i);
      // The text is saved first because CalcDisplayString overwrites it with the result of the
      // marker's own search.
      const TRVUnicodeString passed = m->DisplayString();
      m->CalcDisplayString(&t.Sheet, &list, i);
      ASSERT_EQ(passed, m->DisplayString()) << "marker " << i;
    }
  };
  // Numbered as each is appended (each pass starts from what the one before ended with).
  const int levels[] = {3, 1, 5, 2, 0, 1, 300, 2, -1, 3, 1, 0, 2, 2, 1, 7, 0, 3};
  for (int n = 0; n < 200; ++n) {
    const int level = levels[n % std::size(levels)];
    // List b has two levels, so its markers are held to level 1 at most, while a level of -1
    // passes through. Restarts fall at n = 9, 40, 71 and so on, and every fifth marker belongs to
    // b, so the two lists stay interleaved.
    add(list, n % 5 == 2 ? b : a, n % 5 == 2 ? std::min(level, 1) : level, n % 31 == 9);
    list.RecalcCounters(list.Count() - 1, &t.Sheet, n % 3 == 0);
  }
  expectOwnSearch();
  // Starting points from the very first marker to the last one, 199, so a pass has to pick up the
  // state left by what stands before it.
  for (int from : {0, 1, 57, 130, 199}) {
    SCOPED_TRACE(from);
    list.RecalcCounters(from, &t.Sheet, from % 2 == 0);
    expectOwnSearch();
  }
  // A marker's list and level set anew in place, then more appended.
  list.Items(199)->Level = 0;
  list.Items(198)->ListNo = b;
  // Two markers were changed, and the pass starts from the earlier one, since a change affects the
  // numbers after it.
  list.RecalcCounters(198, &t.Sheet, true);
  for (int level : {2, 1, 3}) {
    add(list, a, level);
    list.RecalcCounters(list.Count() - 1, &t.Sheet, false);
  }
  expectOwnSearch();
}

// After an edit renumbers one list, a text is made again when its counter stays but what it
// shows of its parents changes: the parent another marker, the parent's number changed, the
// marker's own level changed in place. The texts are read before each edit (made then), so a
// text wrongly taken as standing would show the old one.
TEST(MarkerList, TextsFollowTheirParentsWhenTheCounterStays) {
  TTestDoc t;
  const int a = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."},
                                  {rvlstDecimal, u"%0:s.%1:s."},
                                  {rvlstLowerAlpha, u"%0:s.%1:s.%2:s"},
                                  {rvlstLowerRoman, u"%0:s.%1:s.%3:s", true, true}});
  struct Case {
    const char* Name;
    std::vector<int> Levels;
    // Changes the list and returns the position to renumber this list from.
    std::function<int(TRVMarkerList&, std::function<TRVMarkerItemInfo*(int)>)> Edit;
    std::vector<TRVUnicodeString> Texts;
  };
  // In the first case, levels 0, 0, 1, 2 read 1., 2., 2.1. and 2.1.a. Deleting position 1 leaves
  // the counters of the last two as they were, yet their parent is now number 1, so the texts must
  // become 1.1. and 1.1.a.
  const Case cases[] = {
      {"the parent deleted: the child goes under the one before",
       {0, 0, 1, 2},
       [](TRVMarkerList& l, auto) {
         l.Delete(1);
         return 1;
       },
       {u"1.", u"1.1.", u"1.1.a"}},
      {"a parent inserted before the parent: its number moves on",
       {0, 0, 1, 2},
       [](TRVMarkerList& l, auto make) {
         l.Insert(1, make(0));
         return 1;
       },
       {u"1.", u"2.", u"3.", u"3.1.", u"3.1.a"}},
      {"a grandparent inserted: the grandchild's counter and parent's counter stay",
       {0, 1, 2, 2},
       [](TRVMarkerList& l, auto make) {
         l.Insert(0, make(0));
         return 0;
       },
       {u"1.", u"2.", u"2.1.", u"2.1.a", u"2.1.b"}},
      {"a level changed in place: the marker's counter stays",
       {0, 0, 1},
       [](TRVMarkerList& l, auto) {
         l.Items(2)->Level = 2;
         return 2;
       },
       {u"1.", u"2.", u"2.1.a"}},
      {"a level skipped under a parent that moved a level up",
       {0, 1, 3},
       [](TRVMarkerList& l, auto) {
         l.Items(1)->Level = 2;
         return 1;
       },
       {u"1.", u"1.1.a", u"1.1.i"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<TRVMarkerItemInfo>> owned;
    auto make = [&](int Level) {
      owned.push_back(std::make_unique<TRVMarkerItemInfo>(&t.Doc, a, Level, 1, false));
      return owned.back().get();
    };
    TRVMarkerList list;
    for (int level : c.Levels) list.Add(make(level));
    list.RecalcCounters(0, &t.Sheet, false);
    // Called for its effect alone: the texts now exist, and the pass after the edit has to decide
    // which of them still stand.
    for (int i = 0; i < list.Count(); ++i) list.Items(i)->DisplayString();
    // The edit runs while the argument is evaluated, so the list is already changed when the pass
    // starts at the returned position.
    list.RecalcCounters(c.Edit(list, make), &t.Sheet, false);
    std::vector<TRVUnicodeString> texts;
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Items(i)->DisplayString());
    EXPECT_EQ(texts, c.Texts);
    // A second check, beside the fixed texts: each marker's own parent search must agree with what
    // was read.
    for (int i = 0; i < list.Count(); ++i) {
      list.Items(i)->CalcDisplayString(&t.Sheet, &list, i);
      EXPECT_EQ(list.Items(i)->DisplayString(), texts[static_cast<std::size_t>(i)]) << "marker " << i;
    }
  }
}

// The texts a numbering left to make are made when read, in runs from the first one left to
// make on, each run going on from where the last stopped: whatever order they are read in, with
// the list changed and numbered again between reads, each is the text its own parent search
// gives. The parents stand far before their children (a run is shorter than the list).
TEST(MarkerList, TextsReadInPartsAndInAnyOrderAreThoseOfTheirParents) {
  TTestDoc t;
  const int a = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."},
                                  {rvlstLowerAlpha, u"%0:s.%1:s"},
                                  {rvlstLowerRoman, u"%0:s.%1:s.%2:s", false},
                                  {rvlstDecimal, u"%0:s.%1:s.%2:s.%3:s", true, true}});
  const int b = AddList(t.Sheet, {{rvlstUpperRoman, u"%0:s)"}, {rvlstDecimal, u"%0:s-%1:s"}});
  struct Step {
    std::vector<int> Reads;  // positions read, in this order
    // A change of the list after the reads; returns the position to number from (-1: none).
    std::function<int(TRVMarkerList&, std::function<TRVMarkerItemInfo*(int, int)>)> Edit;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  };
  // For steps that read without changing the list; the loop below then skips the numbering.
  auto none = [](TRVMarkerList&, auto) { return -1; };
  const Case cases[] = {
      {"from the last back to the first", {{{599, 598, 300, 1, 0}, none}}},
      {"every 70th, then every 7th", {{{0, 70, 140, 210, 280, 350, 420, 490, 560}, none}, {{7, 77, 147, 595}, none}}},
      {"one deep in the list first, then the first", {{{400}, none}, {{0, 1, 2, 399, 401, 465, 466}, none}}},
      {"some read, a top-level item inserted before those left to make, more read",
       {{{5, 100},
         [a](TRVMarkerList& l, auto make) {
           l.Insert(120, make(a, 0));
           return 120;
         }},
        {{130, 250},
         [](TRVMarkerList& l, auto) {
           l.Delete(3);
           return 3;
         }},
        {{2, 300},
         [](TRVMarkerList& l, auto) {
           l.Items(200)->Level = 0;
           return 200;
         }},
        {{190, 260, 590}, none}}},
      {"some read, the list's first item taken out",
       {{{65, 129},
         [](TRVMarkerList& l, auto) {
           l.Delete(0);
           return 0;
         }},
        {{64, 128, 300}, none}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<TRVMarkerItemInfo>> owned;
    auto make = [&](int ListNo, int Level) {
      // The maker takes the list number as well, since this test mixes markers of two lists.
      owned.push_back(std::make_unique<TRVMarkerItemInfo>(&t.Doc, ListNo, Level, 1, false));
      return owned.back().get();
    };
    TRVMarkerList list;
    // A top-level item every 150 markers, deeper ones between; the other list's markers among them.
    const int levels[] = {1, 2, 2, 3, 2, 1, 3, 3, 2};
    for (int n = 0; n < 600; ++n)
      list.Add(n % 11 == 5 ? make(b, n % 3 == 0 ? 0 : 1) : make(a, n % 150 == 0 ? 0 : levels[n % std::size(levels)]));
    list.RecalcCounters(0, &t.Sheet, true);
    // Makes all texts once, so that the next numbering finds old ones to replace.
    for (int i = 0; i < list.Count(); ++i) list.Items(i)->DisplayString();
    // Every number changes: the texts are all left to make.
    list.Insert(0, make(a, 1));
    list.RecalcCounters(0, &t.Sheet, false);
    for (const Step& step : c.Steps) {
      // The result is dropped; what counts is which texts get made, and in what order, before the
      // next edit.
      for (int r : step.Reads) list.Items(r)->DisplayString();
      const int from = step.Edit(list, make);
      if (from >= 0) list.RecalcCounters(from, &t.Sheet, false);
    }
    // The texts are all collected before the first CalcDisplayString below, so the reference
    // cannot touch a text that has not been read yet.
    std::vector<TRVUnicodeString> texts;
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Items(i)->DisplayString());
    for (int i = 0; i < list.Count(); ++i) {
      list.Items(i)->CalcDisplayString(&t.Sheet, &list, i);
      ASSERT_EQ(list.Items(i)->DisplayString(), texts[static_cast<std::size_t>(i)]) << "marker " << i;
    }
  }
}

TEST(MarkerItem, RVFAndGeometry) {
  TTestDoc t;
  const int list = AddList(t.Sheet, {{rvlstDecimal, u"%0:s."}});
  // The name holds quotes in order to test how they are written inside a quoted field.
  t.Sheet.ListStyles()->Items(list)->StyleName = u"Numbers \"1\"";
  TRVMarkerItemInfo m(&t.Doc, list, 0, 3, true);
  m.NoHTMLImageSize = true;
  TMemoryStream s;
  m.SaveRVF(&s, &t.Doc, 0, 2, {}, nullptr, false, nullptr);
  // The record line ends with the constructor's values: list number, level 0, start value 3 and
  // reset 1. The changed property follows on a line of its own.
  EXPECT_EQ(StreamText(s), "-11 1 2 8 0 0 " + std::to_string(list) + " 0 3 1\r\nnohtmlsize=1\r\n");
  t.Doc.GetRootProperties()->RVFOptions.Include(rvfoUseStyleNames);
  // With style names in use, the name takes the place of the list number, and each quote inside it
  // is doubled.
  EXPECT_EQ(m.GetRVFHeaderTailText(&t.Doc), "\"Numbers \"\"1\"\"\" 0 3 1");
  struct Case {
    const char* Tail;
    // The middle row names a list that does not exist: the tail is still accepted and the marker
    // falls back to list 0. The last row has too few values and is refused.
    bool Ok;
    int ListNo;
  } cases[] = {{"\"Numbers \"\"1\"\"\" 1 2 0", true, list}, {"\"Nothing\" 1 2 0", true, 0}, {"4 1 2", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tail);
    TRVMarkerItemInfo r(&t.Doc);
    const char* p = c.Tail;
    bool used = false;
    EXPECT_EQ(r.ReadRVFHeaderTail(p, &t.Doc, true, used), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(r.ListNo, c.ListNo);
    }
  }
  // Geometry of an 11-pixel glyph centred on the marker position.
  TRVListLevel* lv = t.Sheet.ListStyles()->Items(list)->Levels()->Items(0);
  lv->MarkerAlignment = rvmaCenter;
  lv->LeftIndent = 0;
  lv->FirstIndent = 0;
  TRVMarkerItemInfo img(&t.Doc, list, 0, 1, false);
  TRVJustifyDrawLineInfo dli;
  TRVDrawLineInfo wrong;
  int h = 0, d = 0;
  // A marker needs the justified kind of line info; the plain kind makes the call throw.
  EXPECT_THROW(img.OnDocWidthChange(100, &wrong, nullptr, &t.Doc, nullptr, h, d, {}), EViroZereError);
  lv->ListType = rvlstImageList;
  TCustomImageList images(11, 7);
  lv->ImageList = &images;
  img.OnDocWidthChange(100, &dli, nullptr, &t.Doc, nullptr, h, d, {});
  EXPECT_EQ(dli.Width, 11);
  EXPECT_EQ(h, -6);  // 6 pixels left of the marker position, 5 right
  // 11 pixels less the 6 that lie left of the marker position leave 5.
  EXPECT_EQ(img.GetMinWidth(nullptr, nullptr, &t.Doc), 5);
  // A marker drawn as a picture has no number to show, so its plain text is a star and a space.
  EXPECT_EQ(img.AsText(&t.Doc, 0, {}, nullptr), u"* ");
}

TEST(Sequences, NamesIgnoreCase) {
  TTestDoc t;
  // Traced: Figure, figure and FIGURE share one counter and give 1, 2, 3. The second Table
  // restarts at 10 and shows x, the next one xi. Alpha restarts at 0, which has no letter and
  // shows "?", so the next one is A. StartFrom has no effect without Reset.
  struct S {
    const char16_t* Name;
    TRVSeqType Type;
    int StartFrom;
    bool Reset;
  } items[] = {{u"Figure", rvseqDecimal, 0, false},   {u"Table", rvseqDecimal, 0, false},
               {u"figure", rvseqDecimal, 0, false},   {u"FIGURE", rvseqDecimal, 0, false},
               {u"Table", rvseqLowerRoman, 10, true}, {u"Table", rvseqLowerRoman, 0, false},
               {u"", rvseqDecimal, 0, false},         {u"Alpha", rvseqUpperAlpha, 0, true},
               {u"Alpha", rvseqUpperAlpha, 0, false}};
  for (const S& s : items) {
    t.Doc.AddItem(u"", new TRVSeqItemInfo(&t.Doc, s.Name, s.Type, 0, s.StartFrom, s.Reset));
  }
  std::vector<TRVUnicodeString> texts;
  for (int i = 0; i < t.Doc.ItemCount(); ++i) texts.push_back(static_cast<TRVSeqItemInfo*>(t.Doc.GetItem(i))->GetText());
  EXPECT_EQ(texts, (std::vector<TRVUnicodeString>{u"1", u"1", u"2", u"3", u"x", u"xi", u"1", u"?", u"A"}));
  // An empty name is replaced by a default one, so the item still belongs to a named sequence.
  EXPECT_EQ(static_cast<TRVSeqItemInfo*>(t.Doc.GetItem(6))->SeqName, u"tvirozere");
  auto* first = static_cast<TRVSeqItemInfo*>(t.Doc.GetItem(0));
  EXPECT_FALSE(first->SetExtraStrPropertyEx(200, u"text"));
  EXPECT_TRUE(t.Doc.SetItemExtraStrPropertyEx(0, 301, u"(%s)"));
  // The format wraps the number: %s is replaced by the 1 that was shown alone before.
  EXPECT_EQ(first->GetText(), u"(1)");
  EXPECT_TRUE(t.Doc.SetItemExtraStrPropertyEx(0, 301, u"%d %n"));  // refused by the formatter
  EXPECT_EQ(first->GetText(), u"%d %n");
  // The first Figure item now counts as 0, so the next one, item 2, drops from 2 to 1.
  EXPECT_TRUE(t.Doc.SetItemExtraIntPropertyEx(0, 301, 1));  // reset at 0
  EXPECT_EQ(static_cast<TRVSeqItemInfo*>(t.Doc.GetItem(2))->GetText(), u"1");
  // The item that restarted at 0 is gone. The other two move to indexes 1 and 2 and count 1 and 2.
  t.Doc.DeleteItems(0, 1);
  EXPECT_EQ(static_cast<TRVSeqItemInfo*>(t.Doc.GetItem(1))->GetText(), u"1");
  EXPECT_EQ(static_cast<TRVSeqItemInfo*>(t.Doc.GetItem(2))->GetText(), u"2");
}

TEST(PageFields, PrintedTextsAndFragments) {
  TTestDoc t;
  struct Case {
    TRVPageNumberType Type;
    int Page;
    const char16_t* Printed;
    // The switch holds two backslashes in the output, since RTF needs a backslash in text to be
    // escaped.
    const char* RTFSwitch;
  } cases[] = {{rvpntDecimalDash, 3, u"- 3 -", " \\\\* ArabicDash"},
               {rvpntUpperRoman, 4, u"IV", " \\\\* ROMAN"},
               {rvpntDefault, 7, u"7", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(UnicodeToUtf8(c.Printed));
    TRVPageNumberItemInfo n(&t.Doc, c.Type, 0);
    EXPECT_EQ(n.GetTextForPrinting(&t.Doc, nullptr, c.Page, 20), c.Printed);
    TMemoryStream rtf;
    n.SaveRTF(&rtf, &t.Doc, 0, 0, nullptr, rvrtfdtMain, false);
    // The field's result is the text for number 1 and not for c.Page, which appears nowhere in the
    // RTF.
    EXPECT_EQ(StreamText(rtf), std::string("{\\field\\fldedit{\\*\\fldinst {PAGE ") + c.RTFSwitch +
                                   " \\\\* MERGEFORMAT }}{\\fldrslt {" + UnicodeToUtf8(n.GetNumberText(1)) + "}}}");
    // The label's spacing line, then the number type unless it is the default.
    EXPECT_EQ(n.GetRVFExtraPropertyCount(), c.Type == rvpntDefault ? 1 : 2);
  }
  TRVPageCountItemInfo count(&t.Doc, rvpntLowerRoman, 0);
  EXPECT_EQ(count.GetTextForPrinting(&t.Doc, nullptr, 1, 12), u"12");
  // The field has separate texts for its uses: "00" for display, "{P}" as its stored text, and the
  // real count when printed.
  EXPECT_EQ(count.GetDisplayText(&t.Doc), u"00");
  EXPECT_EQ(count.GetText(), u"{P}");
  TMemoryStream docx;
  count.SaveOOXMLBeforeRun(&docx, &t.Doc, 0, nullptr, false);
  // Only the opening tag is written at this point, as the run itself has to come inside the
  // element.
  EXPECT_EQ(StreamText(docx), "<w:fldSimple w:instr=\" NUMPAGES  \\* roman \\* MERGEFORMAT \">");
  TRVPageNumberItemInfo read(&t.Doc);
  EXPECT_TRUE(read.SetExtraCustomProperty("pagenumbertype", u"5"));
  EXPECT_EQ(read.NumberType, rvpntLowerRoman);
  // A number outside the known types is refused, though the property name is a known one.
  EXPECT_FALSE(read.SetExtraCustomProperty("pagenumbertype", u"9"));
  // Print fields enter the document's list and leave it with their item.
  t.Doc.AddItem(u"", new TRVPageNumberItemInfo(&t.Doc));
  ASSERT_TRUE(t.Doc.GetPrintFieldList(false));
  EXPECT_EQ(t.Doc.GetPrintFieldList(false)->Count(), 1);
  t.Doc.Clear();
  EXPECT_EQ(t.Doc.GetPrintFieldList(false), nullptr);
}

// ---- document parameters ----

std::string RVFLines(const TRVDocParameters& p) {
  // SaveToRVF writes the lines that GetRVFLineCount counts, and parameters at their defaults give
  // none.
  TMemoryStream s;
  p.SaveToRVF(&s);
  return StreamText(s);
}

TEST(DocParameters, RVFLines) {
  TRVDocParameters p;
  EXPECT_EQ(p.GetRVFLineCount(), 0);
  EXPECT_EQ(RVFLines(p), "");
  EXPECT_TRUE(p.AreAllValuesDefault());
  // The conversion changes the stored sizes along with the unit, so they no longer equal their
  // defaults and are written. The left margin of 1.25 inches becomes 1.25 x 2.54 = 3.175.
  p.ConvertToUnits(rvuCentimeters);
  const std::string lines = RVFLines(p);
  EXPECT_EQ(lines.substr(0, lines.find("\r\n")), "Units=1");
  EXPECT_NE(lines.find("\r\nPageHeight=29.7\r\nPageWidth=21\r\nLeftMargin=3.175\r\n"), std::string::npos) << lines;
  EXPECT_EQ(p.GetRVFLineCount(), 9);
  TRVDocParameters z;
  z.ZoomMode = rvzmFullPage;
  z.ZoomPercent = 150;
  z.Comments = u"a\r\nb";
  // The percentage of 150 is not written, as this mode does not use one. CR and LF become the
  // bytes 1 and 2, which keeps the comment on one line. The literal is split before "b" because b
  // would otherwise be read as a further digit of the \x02 escape.
  EXPECT_EQ(RVFLines(z), "ZoomMode=0\r\nComments=a\x01\x02" "b\r\n");
  TRVDocParameters back;
  back.ZoomPercent = 80;
  // Unknown names and a line without an equals sign are passed over and count as success, so one
  // odd line does not fail a load.
  for (const char* line : {"ZoomMode=0", "Comments=a\x01\x02" "b", "MirrorMargins=yes", "FacingPages=0", "Nothing=1",
                           "no equals", "LeftMargin=1.5"})
    EXPECT_TRUE(back.ReadProperyFromString(line, true, 0)) << line;
  EXPECT_EQ(back.ZoomMode, rvzmFullPage);
  EXPECT_EQ(back.ZoomPercent, 80);
  EXPECT_EQ(back.Comments, u"a\r\nb");
  EXPECT_TRUE(back.MirrorMargins);
  EXPECT_FALSE(back.FacingPages);
  EXPECT_EQ(back.LeftMargin, 1.5L);
}

TEST(DocParameters, OutOfRangeOrdinalsKeepTheDefault) {
  TRVDocParameters p;
  // The ordinals lie just outside their ranges, 5 being the last valid unit; the other lines carry
  // values that are not numbers.
  for (const char* line : {"Units=6", "Units=-1", "Orientation=2", "ZoomMode=3", "Units=abc", "PageWidth=wide", "ZoomPercent=x"})
    EXPECT_FALSE(p.ReadProperyFromString(line, true, 0)) << line;
  // A refused line must leave its parameter as it was.
  EXPECT_TRUE(p.AreAllValuesDefault());
  EXPECT_TRUE(p.ReadProperyFromString("Units=5", true, 0));
  EXPECT_EQ(p.Units, rvuPoints);
}

TEST(DocParameters, CommaLocale) {
  const WideChar old = FormatSettings().DecimalSeparator;
  FormatSettings().DecimalSeparator = u',';
  TRVDocParameters p;
  p.LeftMargin = 1.5L;
  const std::string lines = RVFLines(p);
  TRVDocParameters back;
  const bool ok = back.ReadProperyFromString("LeftMargin=1.5", true, 0);
  // The separator is a setting shared by the whole process, so it is put back before the first
  // check and later tests do not see the comma.
  FormatSettings().DecimalSeparator = old;
  EXPECT_EQ(lines, "LeftMargin=1.5\r\n");
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.LeftMargin, 1.5L);
}

TEST(DocParameters, InterchangeFragments) {
  TRVDocParameters p;
  p.Comments = u"a_xb\r\nc";
  p.Title = u"T";
  TMemoryStream core;
  p.SaveOOXMLCoreProperties(&core);
  // An underscore in front of an x would read as the start of an escape, so it is written as
  // _x005f_. CR becomes _x000d_, and the LF after it is dropped.
  EXPECT_EQ(StreamText(core), "<dc:title>T</dc:title><dc:description>a_x005f_xb_x000d_c</dc:description>");
  p.Orientation = poLandscape;
  p.TitlePage = true;
  TMemoryStream sect, settings, rtf;
  p.SaveOOXMLSectionProperties(&sect);
  // Sizes are in twips: a left margin of 1.25 inches is 1.25 x 1440 = 1800.
  EXPECT_EQ(StreamText(sect),
            "<w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"landscape\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
            "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:titlePg/>");
  p.ZoomMode = rvzmPageWidth;
  p.SaveOOXMLDocumentSettings(&settings);
  EXPECT_EQ(StreamText(settings), "<w:zoom w:val=\"bestFit\" w:percent=\"100\"/>");
  p.Author = u"\u0418\u0432\u0430\u043D";
  p.SaveToRTF(&rtf, false);
  const std::string r = StreamText(rtf);
  EXPECT_EQ(r.find("\\landscape\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"), 0u) << r;
  EXPECT_NE(r.find("\\viewzk2\\titlepg{\\info{\\author {\\upr{"), std::string::npos) << r;
  EXPECT_NE(r.find("}{\\*\\ud "), std::string::npos);
  EXPECT_NE(r.find("{\\title T}"), std::string::npos);
}

// ---- layout record and small helpers ----

TEST(LayoutInfo, BinaryForms) {
  TRVLayoutInfo a;
  a.LeftMargin = 5;
  a.FirstParaAborted = 1;
  a.FirstMarkerListNo = 2;
  TMemoryStream s;
  a.SaveToStream(&s, true, true);
  EXPECT_EQ(s.GetSize(), 4 + 8 + 16);
  TRVLayoutInfo b;
  b.LeftMargin = 9;
  s.Seek(0, soBeginning);
  b.LoadFromStream(&s, true);
  EXPECT_TRUE(b.Loaded);
  EXPECT_EQ(b.LeftMargin, 9);  // page information only
  EXPECT_EQ(b.FirstParaAborted, 1);
  EXPECT_EQ(b.FirstMarkerListNo, 2);
  // A newer record with more data loads the known part and skips the rest.
  TMemoryStream big;
  a.FirstParaAborted = 0;
  a.LastParaAborted = 1;
  big.WriteValue<std::int32_t>(0);
  // The size counts the bytes after it: six integers (24), one byte, four integers (16) and 19
  // bytes of filler make 60.
  big.WriteValue<std::int32_t>(60);
  for (int v : {1, 2, 3, 4, 5, 6}) big.WriteValue<std::int32_t>(v);
  big.WriteValue<std::uint8_t>(2);
  for (int v : {0, 1, 7, 8}) big.WriteValue<std::int32_t>(v);
  for (int i = 0; i < 19; ++i) big.WriteValue<std::uint8_t>(0xEE);
  // Stands right after the record. Reading it back at the end proves that the filler was skipped
  // exactly, neither short nor too far.
  big.WriteValue<std::uint8_t>(0x42);
  big.Seek(0, soBeginning);
  TRVLayoutInfo c;
  c.LoadFromStream(&big, false);
  EXPECT_EQ(c.MaxTextWidth, 6);
  EXPECT_EQ(c.BiDiMode, rvbdRightToLeft);
  EXPECT_EQ(c.FirstMarkerLevel, 8);
  EXPECT_EQ(big.ReadValue<std::uint8_t>(), 0x42);
  TRVLayoutInfo d;
  // The first record gives a size of 16, where the full form above takes 41 bytes; the second
  // gives 255 with nothing after it. Both throw.
  EXPECT_THROW(d.LoadBinary(std::string("\0\0\0\0\x10\0\0\0", 8) + std::string(16, '\0')), EViroZereError);
  EXPECT_THROW(d.LoadBinary(std::string("\0\0\0\0\xFF\0\0\0", 8)), EViroZereError);
}

TEST(ExportHelpers, AnchorsAndScopes) {
  struct Case {
    const char16_t *In, *Target, *Anchor;
  } cases[] = {{u"file.htm#x", u"file.htm", u"x"}, {u"#x", u"", u"x"}, {u"page#x", u"page#x", u""},
               {u"a#b.c#d", u"a#b.c", u"d"}};
  for (const Case& c : cases) {
    TRVUnicodeString t = c.In, a;
    // The first argument is changed in place to the target. The last # splits the string, as in
    // a#b.c#d, but page#x, with no dot in the name before the #, stays whole.
    SplitURLAnchor(t, a);
    EXPECT_EQ(t, c.Target);
    EXPECT_EQ(a, c.Anchor);
  }
  TTestDoc doc;
  EXPECT_EQ(doc.Doc.GetRVFSaveScope(true), rvfss_Selection);
  EXPECT_EQ(doc.Doc.GetRVFSaveScope(false), rvfss_Full);
  doc.Doc.State.Include(rvstSavingPage);
  EXPECT_EQ(doc.Doc.GetRVFSaveScope(false), rvfss_FullInPage);
  // An odd number of bytes cannot be a whole number of two-byte characters.
  EXPECT_THROW(CheckEvenByteCount(3), EViroZereError);
  std::vector<int> progress;
  // A report is stored as stage x 1000 + percent: 20 of 2000 is 1 %, giving 1001; 1000 of 2000 is
  // 50 %, giving 1050; the end of the work gives 2100.
  doc.Doc.GetRootEvents()->OnProgress = [&](int, int stage, int p) { progress.push_back(stage * 1000 + p); };
  int pr = 0;
  // For 1000 units of work no progress is shown, and nothing is added to the vector.
  EXPECT_FALSE(doc.Doc.SaveProgressInit(pr, 1000, 0));
  EXPECT_TRUE(doc.Doc.SaveProgressInit(pr, 2000, 0));
  doc.Doc.SaveProgressRun(pr, 10, 2000, 0);  // still 1 %
  doc.Doc.SaveProgressRun(pr, 20, 2000, 0);
  doc.Doc.SaveProgressRun(pr, 1000, 2000, 0);
  doc.Doc.SaveProgressDone(0);
  EXPECT_EQ(progress, (std::vector<int>{0, 1001, 1050, 2100}));
}

TEST(HostileDocument, NumbersAndLoadsWithoutRaising) {
  TTestDoc t;
  const int list = AddList(t.Sheet, {{rvlstDecimal, u"%s%s%s%n"}});
  // The parts of a hostile document as its reader hands them over.
  TRVMarkerItemInfo* m = nullptr;
  EXPECT_NO_THROW({
    auto item = CreateItemByStyleNo(ItemKindListMarker, &t.Doc);
    m = static_cast<TRVMarkerItemInfo*>(item.get());
    const char* tail = " 0 300 1 0";
    bool used = false;
    EXPECT_TRUE(m->ReadRVFHeaderTail(tail, &t.Doc, true, used));
    m->ListNo = list;
    t.Doc.AddItem(u"", item.release());
    t.Doc.AddNL(u"x", 0, -1);
    t.Doc.AddMarkerInList(0);
  });
  ASSERT_TRUE(m);
  // The level is kept as read; the limit is applied when a format is looked up, not to the stored
  // value.
  EXPECT_EQ(m->Level, 300);
  EXPECT_EQ(m->DisplayString(), u"111%n");  // the three parent levels, "%n" as text
  // A huge start value in Roman numerals stays a short text.
  TRVSeqItemInfo seq(&t.Doc, u"s", rvseqUpperRoman, 0, 2147483647, true);
  TRVSeqList seqs;
  seqs.Add(&seq);
  seqs.RecalcCounters(0, &t.Sheet, true);
  // A Roman numeral of this size would need over two million letters, so the number is written in
  // decimal.
  EXPECT_EQ(seq.GetText(), u"2147483647");
  TRVDocParameters p;
  EXPECT_NO_THROW(EXPECT_FALSE(p.ReadProperyFromString("Units=77", true, 0)));
  EXPECT_EQ(p.Units, rvuInches);
}

}  // namespace

namespace {

TEST(ExportPictures, NextFreeNamesAndSavedFiles) {
  const std::string dir = std::string(TAVRELO_TEST_OUTPUT) + "/doc-pictures/";
  // Files left by an earlier run would shift the next free number, so the folder starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char* n : {"img1.jpg", "img2.jpg"}) std::ofstream(dir + n) << "x";
  TTestDoc t;
  const TRVUnicodeString path = Utf8ToUnicode(dir);
  int no = 0;
  // With the last argument false, existing files are stepped over and the first free number is 3,
  // which also comes back in no.
  EXPECT_EQ(t.Doc.GetNextFileName(u"img", path, u".jpg", no, false), path + u"img3.jpg");
  EXPECT_EQ(no, 3);
  no = 0;
  EXPECT_EQ(t.Doc.GetNextFileName(u"img", path, u".jpg", no, true), path + u"img1.jpg");
  // A file that cannot be written must not be chosen for overwriting, so the search goes on to
  // img2.jpg.
  std::filesystem::permissions(dir + "img1.jpg", std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  no = 0;
  EXPECT_EQ(t.Doc.GetNextFileName(u"img", path, u".jpg", no, true), path + u"img2.jpg");

  TBitmap bmp(8, 6);
  bmp.GetCanvas()->Brush().SetColor(clRed);
  bmp.GetCanvas()->FillRect(TRect(0, 0, 8, 6));
  std::filesystem::create_directories(dir + "pics");
  // Numbering goes on from the value passed in: 10 leads to p11 here and to p12 for the second
  // picture.
  no = 10;
  const TRVUnicodeString loc = t.Doc.SavePicture(rvsfRTF, u"pics/p", path, no, false, clNone, &bmp);
  // The location returned is relative to the folder passed in, with the name prefix kept, so it
  // can go into the saved document as it is.
  EXPECT_EQ(loc, u"pics/p11.bmp");
  std::unique_ptr<TGraphic> back = GraphicHandler->LoadFromFile(path + u"pics/p11.bmp");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetWidth(), 8);
  // For HTML a bitmap becomes a JPEG picture.
  ASSERT_TRUE(GraphicHandler->IsJpegClassAssigned());
  EXPECT_EQ(t.Doc.SavePicture(rvsfHTML, u"pics/p", path, no, false, clNone, &bmp), u"pics/p12.jpg");
  std::unique_ptr<TGraphic> jpeg = GraphicHandler->LoadFromFile(path + u"pics/p12.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(GraphicHandler->GetGraphicType(jpeg.get()), rvgtJPEG);
  int calls = 0;
  t.Doc.GetRootEvents()->OnSaveImage2 = [&](TCustomRVData*, int, TGraphic*, TRVUnicodeString& l, bool& d) {
    ++calls;
    l = u"mine.png";
    // The handler answers for the picture itself: with this flag off, its own location is returned
    // unchanged.
    d = false;
  };
  EXPECT_EQ(t.Doc.DoSavePicture(rvsfHTML, &t.Doc, 0, u"p", path, no, false, clNone, &bmp), u"mine.png");
  EXPECT_EQ(calls, 1);
  // Gives back the write permission removed above, so that a later run can replace or delete the
  // file.
  std::filesystem::permissions(dir + "img1.jpg", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

}  // namespace

namespace {

TEST(DocParameters, PublishedPropertiesStoredOnlyWhenChanged) {
  TRVDocParameters p;
  const TClassInfo& info = p.ClassInfo();
  auto stored = [&] {
    std::vector<std::string> r;
    // Names come out in the order in which the class publishes its properties. That is why
    // Orientation precedes TopMargin below, although it was set second.
    for (const TPropInfo& prop : info.Properties)
      if (prop.IsStored(p)) r.push_back(UnicodeToUtf8(prop.Name));
    return r;
  };
  EXPECT_TRUE(stored().empty());
  p.TopMargin = 2;
  p.Orientation = poLandscape;
  p.Title = u"t";
  EXPECT_EQ(stored(), (std::vector<std::string>{"Orientation", "TopMargin", "Title"}));
  TRVDocParameters copy;
  copy.Assign(&p);
  EXPECT_EQ(copy.TopMargin, 2);
  EXPECT_FALSE(copy.AreAllValuesDefault());
  // The copy was changed by Assign, so this shows that Reset brings real differences back to the
  // defaults.
  copy.Reset();
  EXPECT_TRUE(copy.AreAllValuesDefault());
}

}  // namespace
