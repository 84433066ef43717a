// Reformatting after an edit gives the draw items of a full formatting; the width rule chooses a
// full formatting exactly when a changed paragraph's narrowest layout crosses the document width;
// list numbers that change after an insertion are laid out again.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/editor/EditorDocFixture.h"
#include "support/LayoutDiff.h"

namespace {

using generated_document_detail::Picture;

// One random edit of an item, bracketed as the editor brackets a change of an item's size; true
// when an edit was made. Full tells what the width rule asked for.
bool RandomEdit(TRVEditRVData& d, TGenRandom& r, bool& Full) {
  const int n = d.ItemCount();
  int k = r.Range(0, n - 1);
  TCustomRVItemInfo* item = d.GetItem(k);
  if (item->DrawItemNo < 0) return false;
  int w0 = 0;
  const int kind = r.Range(0, 5);
  if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item)) {  // a picture resized
    d.BeginItemModify(k, w0);
    pic->ImageWidth = r.Range(20, 900);
    pic->ImageHeight = r.Range(10, 200);
  } else if (kind == 5) {  // a long word typed, or one cut down (which may narrow the document)
    const TRVUnicodeString word(10, u'm');
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
      if (d.GetItem(i)->StyleNo >= 0 && d.GetItemTextW(i).find(word) != TRVUnicodeString::npos) at = i;
    if (at >= 0 && r.Chance(50)) {
      k = at;
      TRVUnicodeString s = d.GetItemTextW(k);
      d.BeginItemModify(k, w0);
      const std::size_t sp = s.find(word);
      s.erase(sp, r.Range(5, 130));
      d.SetItemTextW(k, s.empty() ? u"x" : s);
    } else {
      if (item->StyleNo < 0) return false;
      TRVUnicodeString s = d.GetItemTextW(k);
      d.BeginItemModify(k, w0);
      s.insert(r.Range(0, static_cast<int>(s.size())), u" " + TRVUnicodeString(r.Range(60, 130), u'm') + u" ");
      d.SetItemTextW(k, s);
    }
  } else {
    if (item->StyleNo < 0) return false;
    TRVUnicodeString s = d.GetItemTextW(k);
    if (kind == 4) {  // Enter before the next item of the paragraph
      if (k + 1 >= n || !d.GetItem(k + 1)->GetSameAsPrev() || d.GetItem(k + 1)->StyleNo < 0) return false;
      ++k;
      d.BeginItemModify(k, w0);
      d.GetItem(k)->SetSameAsPrev(false);
    } else {
      d.BeginItemModify(k, w0);
      const int at = r.Range(0, static_cast<int>(s.size()));
      if (kind == 0) {  // a character typed
        s.insert(s.begin() + at, static_cast<char16_t>(u'a' + r.Range(0, 25)));
      } else if (kind == 1) {  // a character deleted
        if (s.size() < 2) return false;
        s.erase(s.begin() + std::min(at, static_cast<int>(s.size()) - 1));
      } else {  // words typed
        s.insert(at, u" lorem ipsum dolor ");
      }
      d.SetItemTextW(k, s);
    }
  }
  Full = d.WidthRuleRequiresFull(w0, d.CalculateMinItemWidthPlusEx(k));
  d.EndItemModify(k, w0);
  return true;
}

void RandomEditsMatchAFullFormat(TEditorDoc& t, std::uint32_t Seed) {
  TRVEditRVData& d = t.D();
  t.Editor->Format();
  TGenRandom r(Seed);
  int partial = 0, full = 0;
  for (int step = 0; step < 300; ++step) {
    bool isFull = false;
    if (!RandomEdit(d, r, isFull)) continue;
    const std::string after = t.Snapshot();
    d.Format(false);
    ASSERT_EQ(after, t.Snapshot()) << "step " << step << (isFull ? " (full)" : " (partial)");
    ++(isFull ? full : partial);
  }
  // Both ways were taken often enough to mean something.
  EXPECT_GT(partial, 100) << full;
  EXPECT_GT(full, 10) << partial;
}

}  // namespace

TEST(ReformatAfterEdit, RandomEditsGiveTheDrawItemsOfAFullFormat) {
  TEditorDoc t;
  GenerateDocument(t.D(), {.Seed = 5, .Pages = 3});
  RandomEditsMatchAFullFormat(t, 2026);
}

TEST(ReformatAfterEdit, RandomEditsBesideFloatingPicturesGiveTheDrawItemsOfAFullFormat) {
  TEditorDoc t;
  GenerateDocument(t.D(), {.Seed = 17, .Pages = 6});
  TRVEditRVData& d = t.D();
  int n = 0;
  for (int i = 0; i < d.ItemCount(); ++i)
    if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(d.GetItem(i))) pic->VAlign = n++ % 2 ? rvvaRight : rvvaLeft;
  ASSERT_GT(n, 1);
  RandomEditsMatchAFullFormat(t, 77);
}

// A picture paragraph between text paragraphs; the picture's narrowest layout is set relative to
// the document width before and after the change.
TEST(ReformatAfterEdit, WidthRuleFormatsEverythingExactlyWhenTheDocumentWidthIsCrossed) {
  struct Case {
    const char* Name;
    int Before, After;  // narrowest layout of the picture's paragraph minus the client text width
    bool Full;
  };
  const Case cases[] = {
      {"grows within the width", -40, -5, false},
      {"grows to the width exactly", -40, 0, false},
      {"grows one pixel past the width", -40, 1, true},
      {"shrinks from the width", 0, -1, true},
      {"shrinks within the width", -5, -40, false},
      {"stays at the width", 0, 0, false},
      {"shrinks from beyond the width", 30, -10, true},
      {"grows beyond a width it already passed", 30, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorDoc t;
    TRVEditRVData& d = t.D();
    d.AddNL(u"aaa", gtsBody, gpsBody);
    d.AddNL(u"bbb", gtsBody, gpsBody);
    TGenRandom r(3);
    auto* pic = new TRVGraphicItemInfo(&d, Picture(r), rvvaBaseline);
    pic->ParaNo = gpsBody;
    pic->ImageWidth = 50;
    pic->ImageHeight = 30;
    d.AddItem(u"", pic);
    d.AddNL(u"ccc", gtsBody, gpsBody);
    t.Editor->Format();
    const int clientWidth = d.DocumentWidth;
    const int extra = d.CalculateMinItemWidthPlusEx(2) - pic->ImageWidth;
    pic->ImageWidth = clientWidth + c.Before - extra;
    t.Editor->Format();
    ASSERT_EQ(d.CalculateMinItemWidthPlusEx(2), clientWidth + c.Before);
    // A full formatting lays out the first paragraph again; a partial one leaves it alone.
    const int top = t.DI().Get(0)->Top;
    t.DI().Get(0)->Top = -777;
    int w0 = 0;
    d.BeginItemModify(2, w0);
    pic->ImageWidth = clientWidth + c.After - extra;
    d.EndItemModify(2, w0);
    EXPECT_EQ(t.DI().Get(0)->Top != -777, c.Full);
    t.DI().Get(0)->Top = top;
    const std::string after = t.Snapshot();
    d.Format(false);
    EXPECT_EQ(after, t.Snapshot());
  }
}

// Marking the paragraph before a numbered list as its first item renumbers the list: "9." becomes
// "10.", a wider marker, and those paragraphs must be laid out again.
TEST(ReformatAfterEdit, ListNumbersChangedByAnInsertionAreLaidOutAgain) {
  TEditorDoc t(400);
  TRVEditRVData& d = t.D();
  d.AddNL(u"intro", gtsBody, gpsBody);
  for (int i = 0; i < 12; ++i) {
    d.SetListMarkerInfo(-1, glsNumbers, 0, 1, gpsList, false);
    d.AddNL(u"entry", gtsBody, -1);
  }
  d.AddNL(u"outro", gtsBody, gpsBody);
  t.Editor->Format();
  const int lastBefore = d.Item2LastDrawItem(0);
  ASSERT_EQ(d.SetListMarkerInfo(0, glsNumbers, 0, 1, gpsList, false), 0);
  ASSERT_EQ(static_cast<TRVMarkerItemInfo*>(d.GetItem(d.ItemCount() - 3))->DisplayString(), u"13.");
  // The insertion lays out its own paragraph; the renumbering the rest.
  d.FormatParas(0, lastBefore, 1);
  d.UpdateRangeAfterMarkersOrSeq(0, 1);
  const std::string after = t.Snapshot();
  d.Format(false);
  EXPECT_EQ(after, t.Snapshot());
}

// A floating picture that grows pushes the lines that stood beside it below it: every one of
// them is laid out again, not only the first draw item of each line.
TEST(ReformatAfterEdit, FloatingPictureGrownOverTheLinesBesideItMovesThemAllBelowIt) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  d.AddNL(u"aaa bbb ccc", gtsBody, gpsBody);
  TGenRandom r(3);
  auto* pic = new TRVGraphicItemInfo(&d, Picture(r), rvvaLeft);
  pic->ParaNo = gpsBody;
  pic->ImageWidth = 16;
  pic->ImageHeight = 150;
  d.AddItem(u"", pic);
  for (int i = 0; i < 14; ++i) {
    d.SetListMarkerInfo(-1, glsNumbers, 0, 1, gpsList, false);
    d.AddNL(u"entry entry", gtsBody, -1);
  }
  t.Editor->Format();
  int w0 = 0;
  d.BeginItemModify(1, w0);
  pic->ImageWidth = 624;
  d.EndItemModify(1, w0);
  const std::string after = t.Snapshot();
  d.Format(false);
  EXPECT_EQ(after, t.Snapshot());
}

// The selection is kept in item terms while the lines before it change.
TEST(ReformatAfterEdit, SelectionStaysOnItsItemsWhenLinesBeforeItChange) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  d.AddNL(u"first paragraph", gtsBody, gpsBody);
  d.AddNL(u"second paragraph", gtsBody, gpsBody);
  d.AddNL(u"third paragraph", gtsBody, gpsBody);
  t.Editor->Format();
  d.SetSelectionBounds(1, 3, 2, 6);
  d.SetItemTextW(0, TRVUnicodeString(200, u'a').replace(50, 1, u" ").replace(120, 1, u" "));
  d.Reformat(false, true, false, 0, false);
  int s = -1, so = -1, e = -1, eo = -1;
  d.GetSelectionBoundsEx(s, so, e, eo, false);
  EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({1, 3, 2, 6}));
  const std::string after = t.Snapshot();
  d.Format_(true, true, true, 0, d.GetFormatCanvas(), false, false, false, false, false);
  EXPECT_EQ(after, t.Snapshot());
}

namespace {

// One item of a small document: '|' starts a paragraph, '+' continues it, '/' breaks the line,
// '#' starts a numbered list item.
struct TReformatItem {
  const char16_t* Text;
  char Mode = '|';
  int Style = gtsBody;
};

void BuildKeyDoc(TEditorDoc& t, const std::vector<TReformatItem>& Items) {
  TRVEditRVData& d = t.D();
  for (const TReformatItem& it : Items) {
    if (it.Mode == '#') d.SetListMarkerInfo(-1, glsNumbers, 0, 1, gpsList, false);
    d.AddNL(it.Text, it.Style, it.Mode == '+' || it.Mode == '#' ? -1 : gpsBody);
    if (it.Mode == '/') d.GetItem(d.ItemCount() - 1)->SetBR(true);
  }
  t.Editor->HandleNeeded();
  t.Editor->Format();
}

void PlaceCaret(TRVEditRVData& d, int ItemNo, int Offs) {
  d.SetCaretAtItem(ItemNo, Offs);
  d.ChangeCaret();
}

void Type(TRVEditRVData& d, char16_t C) {
  WideChar k = C;
  d.KeyPress(k);
}

}  // namespace

// Keys whose partial reformatting started or ended at a line break inside a paragraph: the
// layout they leave is that of a full formatting.
TEST(ReformatAfterKeys, EditsAroundLineBreaksInsideParagraphsGiveTheLayoutOfAFullFormat) {
  struct Case {
    const char* Name;
    std::vector<TReformatItem> Doc;
    std::function<void(TEditorDoc&)> Keys;
  };
  const Case cases[] = {
      {"typing on a list item's second line made at the start of its text",
       {{u"intro"}, {u"alpha beta gamma", '#'}, {u"after"}},
       [](TEditorDoc& t) {
         PlaceCaret(t.D(), 2, 1);
         ASSERT_TRUE(t.D().OnEnterPress_(true, false));
         Type(t.D(), u'x');
       }},
      {"typing on a list item's line after a break",
       {{u"intro"}, {u"alpha", '#'}, {u"beta", '/'}, {u"after"}},
       [](TEditorDoc& t) {
         PlaceCaret(t.D(), 3, 3);
         Type(t.D(), u'x');
       }},
      {"Delete joining a paragraph with a list item of two lines",
       {{u"plain"}, {u"first", '#'}, {u"second", '/'}, {u"after"}},
       [](TEditorDoc& t) {
         PlaceCaret(t.D(), 0, 6);
         t.D().OnDeletePress_(false, false);
       }},
      {"redo of a character typed in a new style before a line break",
       {{u"one two"}, {u"three", '/'}, {u"after"}},
       [](TEditorDoc& t) {
         PlaceCaret(t.D(), 0, 8);
         t.D().SetCurTextStyleNo(gtsBold);
         Type(t.D(), u'x');
         t.Editor->Undo();
         t.Editor->Redo();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorDoc t;
    BuildKeyDoc(t, c.Doc);
    c.Keys(t);
    if (::testing::Test::HasFatalFailure()) continue;
    const std::string after = t.Snapshot();
    t.D().Format(false);
    EXPECT_EQ(after, t.Snapshot());
  }
}

namespace {

// A random place for the caret: an item that is shown, and a caret position in it.
bool PlaceCaretAtRandom(TRVEditRVData& d, TGenRandom& r) {
  for (int tries = 0; tries < 20; ++tries) {
    const int k = r.Range(0, d.ItemCount() - 1);
    if (d.GetItem(k)->DrawItemNo < 0 || d.GetItem(k)->StyleNo == ItemKindListMarker) continue;
    PlaceCaret(d, k, r.Range(d.GetOffsBeforeItem(k), d.GetOffsAfterItem(k)));
    return true;
  }
  return false;
}

// Each step places the caret at random and makes one of the edits a person makes with the keys
// and the style commands (or takes one back); the layout partial reformatting leaves must be that
// of a full formatting of the same document, every time.
void RandomKeyEditsMatchAFullFormat(TEditorDoc& t, std::uint32_t Seed, int Steps) {
  TRVEditRVData& d = t.D();
  TGenRandom r(Seed);
  static const char* const Names[] = {"typing",       "typing in another style",
                                      "Enter",        "Shift+Enter",
                                      "Backspace",    "Delete",
                                      "a para style", "a list",
                                      "no list",      "undo",
                                      "redo",         "a selection typed over"};
  for (int step = 0; step < Steps; ++step) {
    const int op = r.Range(0, 11);
    if (op < 9 && !PlaceCaretAtRandom(d, r)) continue;
    switch (op) {
      case 0: Type(d, static_cast<char16_t>(u'a' + r.Range(0, 25))); break;
      case 1:
        d.SetCurTextStyleNo(r.Range(gtsBody, gtsHeading));
        Type(d, r.Chance(30) ? u' ' : static_cast<char16_t>(u'a' + r.Range(0, 25)));
        break;
      // The keys, followed by the change notification as the control sends it.
      case 2:
      case 3:
        if (d.OnEnterPress_(op == 3, false)) t.Editor->Change();
        break;
      case 4:
        d.OnBackSpacePress_(false, false, false, 0);
        t.Editor->Change();
        break;
      case 5:
        d.OnDeletePress_(false, false);
        t.Editor->Change();
        break;
      case 6: t.Editor->ApplyParaStyle(r.Chance(50) ? gpsBody : r.Range(gpsJustified, gpsTabbed)); break;
      case 7: t.Editor->ApplyListStyle(r.Range(0, glsCount - 1), 0, 1, false, false); break;
      case 8: t.Editor->RemoveLists(false); break;
      case 9: t.Editor->Undo(); break;
      case 10: t.Editor->Redo(); break;
      default: {
        const int a = r.Range(0, d.ItemCount() - 1), b = std::min(a + r.Range(0, 4), d.ItemCount() - 1);
        if (d.GetItem(a)->DrawItemNo < 0 || d.GetItem(b)->DrawItemNo < 0) continue;
        d.SetSelectionBounds(a, d.GetOffsBeforeItem(a) + (d.GetItem(a)->StyleNo >= 0 ? 1 : 0), b,
                             d.GetOffsAfterItem(b));
        Type(d, u'z');
      }
    }
    const std::string after = t.Snapshot();
    d.Format(false);
    ASSERT_EQ(FirstDifference(after, t.Snapshot()), "") << "step " << step << ": " << Names[op];
  }
}

// A generated document (lists among its paragraphs) with line breaks inside some paragraphs and
// list items, in a window narrow enough to wrap.
void GenerateDocumentWithLineBreaks(TEditorDoc& t, std::uint32_t Seed) {
  TRVEditRVData& d = t.D();
  GenerateDocument(d, {.Seed = Seed, .Pages = 2, .Pictures = false});
  TGenRandom r(Seed);
  for (int i = 1; i < d.ItemCount(); ++i) {
    TCustomRVItemInfo* item = d.GetItem(i);
    if (item->StyleNo >= 0 && item->GetSameAsPrev() && d.GetItem(i - 1)->StyleNo >= 0 && r.Chance(35)) {
      item->SetSameAsPrev(false);
      item->SetBR(true);
    }
  }
  // A third of the paragraphs become list items (from the last, so that the numbers still hold).
  for (int i = d.ItemCount() - 1; i > 0; --i)
    if (d.IsParaStart(i) && d.GetItem(i)->StyleNo >= 0 && d.GetItem(i - 1)->StyleNo != ItemKindListMarker &&
        r.Chance(33))
      d.SetListMarkerInfo(i, r.Range(0, glsCount - 1), 0, 1, gpsList, false);
  t.Editor->HandleNeeded();
  t.Editor->Format();
}

}  // namespace

TEST(ReformatAfterKeys, RandomKeyEditsOnListsAndLineBreaksGiveTheLayoutOfAFullFormat) {
  for (std::uint32_t seed : {11u, 29u}) {
    SCOPED_TRACE(seed);
    TEditorDoc t(520);
    GenerateDocumentWithLineBreaks(t, seed);
    int breaks = 0, markers = 0;
    for (int i = 0; i < t.D().ItemCount(); ++i) {
      breaks += t.D().GetItem(i)->GetBR();
      markers += t.D().GetItem(i)->StyleNo == ItemKindListMarker;
    }
    ASSERT_GT(breaks, 3);
    ASSERT_GT(markers, 3);
    RandomKeyEditsMatchAFullFormat(t, seed * 7, 250);
  }
}

// Where the lines break at a fixed text width (as on a page), a word typed wider than the line is
// broken at the line's end whatever the document's width: the keys in and around it lay out its
// paragraph alone, not the whole document, and leave the lines a full formatting makes. The
// document is widened to the word as it grows; one that could be narrower after a key stays as
// wide until the next full formatting.
TEST(ReformatAfterKeys, KeysInAWordWiderThanAFixedTextWidthLayOutOnlyItsParagraph) {
  // The text width a little wider than the room between the margins, as on a page shown narrower
  // than itself.
  TEditorDoc t(440);
  TRVEditRVData& d = t.D();
  GenerateDocument(d, {.Seed = 8, .Pages = 3, .Pictures = false});
  t.Editor->SetMinTextWidth(420);
  t.Editor->SetMaxTextWidth(420);
  t.Editor->HandleNeeded();
  t.Editor->Format();
  int item = d.ItemCount() / 2;
  while (item < d.ItemCount() && d.GetItem(item)->StyleNo < 0) ++item;
  ASSERT_LT(item, d.ItemCount());
  PlaceCaret(d, item, d.GetOffsAfterItem(item));
  Type(d, u' ');
  auto back = [&d] { d.OnBackSpacePress_(/*Ctrl=*/false, /*MultiDelete=*/false, /*FromNextLine=*/false, 0); };
  auto del = [&d] { d.OnDeletePress_(/*Ctrl=*/false, /*MovedFromLineEnd=*/false); };
  auto left = [&d](int n) {
    int no = 0, offs = 0, e = 0, eo = 0;
    d.GetSelectionBounds(no, offs, e, eo, /*ANormalize=*/true);
    PlaceCaret(d, no, offs - n);
  };
  // What the document's width is then, against that of a full formatting.
  enum TWidth { Same, AtLeast, Any };
  struct Step {
    const char* Name;
    std::function<void()> Key;
    TWidth Width;
  };
  std::vector<Step> steps;
  for (int i = 0; i < 90; ++i) steps.push_back({"a letter typed", [&] { Type(d, u'm'); }, Same});
  steps.push_back({"Backspace", back, AtLeast});
  steps.push_back({"Backspace", back, AtLeast});
  steps.push_back({"Delete inside the word", [&] { left(20), del(); }, AtLeast});
  steps.push_back({"a letter typed inside the word", [&] { Type(d, u'n'); }, Same});
  steps.push_back(
      {"Enter near the word's end", [&] { left(5), d.OnEnterPress_(/*Shift=*/false, /*Recursive=*/false); }, AtLeast});
  // Delete at the end of the longer half, the widest paragraph, which the join's width rule
  // looks at.
  steps.push_back({"Delete joining the halves", [&] { PlaceCaret(d, item, d.GetOffsAfterItem(item)), del(); }, Same});
  steps.push_back({"a space typed inside the word", [&] { left(30), Type(d, u' '); }, AtLeast});
  // The key's width rule looks at the paragraph before the key, narrower than the document.
  steps.push_back({"Delete of that space", [&] { left(1), del(); }, Any});
  // The layout without the document's width.
  auto lines = [&t] {
    const std::string s = t.Snapshot();
    return s.substr(s.find(' '));
  };
  bool passed = false;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    SCOPED_TRACE(std::to_string(k) + ": " + step.Name);
    // The first line of the document, marked: a full formatting makes it again.
    TRVDrawLineInfo* top = d.DrawItems->Get(0);
    const int topLeft = top->Left;
    top->Left = topLeft + 10000;
    step.Key();
    const bool kept = d.DrawItems->Get(0) == top;
    EXPECT_TRUE(kept && top->Left == topLeft + 10000) << "the whole document was formatted";
    if (kept) top->Left = topLeft;
    passed = passed || d.CalculateParaSectionMinWidthDef(item) > 420;
    const int width = d.DocumentWidth;
    const std::string after = lines();
    int no = 0, offs = 0, e = 0, eo = 0;
    d.GetSelectionBounds(no, offs, e, eo, /*ANormalize=*/true);
    d.Format(/*NoCaching=*/false);
    if (step.Width == Same) {
      EXPECT_EQ(width, d.DocumentWidth);
    } else if (step.Width == AtLeast) {
      EXPECT_GE(width, d.DocumentWidth);
    }
    ASSERT_EQ(FirstDifference(after, lines()), "");
    PlaceCaret(d, no, offs);
  }
  EXPECT_TRUE(passed) << "the word never grew wider than the line";
}
