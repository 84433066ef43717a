/*
 * Checks what happens to text styles and text items when a document is cleaned up: unused styles
 * go and the rest are renumbered, equal styles are reused, and neighbouring items are joined or
 * put into a regular paragraph structure. The tests set up raw item lists with AddText, run one
 * engine operation, then compare item indexes, style numbers and checkpoints. The RTF test goes
 * through a fake reader, which the root data hands to the loader through GetRTFProperties and
 * which adds its items with the same helper.
 */
#include <unordered_set>

#include "engine/document/RVDeleteUnusedStyles.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVRTFReaderProps.h"
#include "engine/document/RVTextItems.h"
#include "support/DocTestUtil.h"

namespace {

// Gives style, paragraph and line flag to the item directly, so a test can start from lists that
// are not joined or normalised yet. The document takes ownership of the item through the
// unique_ptr.
void AddText(TCustomRVData& D, const char16_t* S, int Style, int Para, bool SameLine) {
  auto* t = new TRVTextItemInfo(&D);
  t->StyleNo = Style;
  t->ParaNo = Para;
  if (SameLine) t->SetSameAsPrev(true);
  D.AddItemAsIs(S, std::unique_ptr<TCustomRVItemInfo>(t));
}

// A reader that appends "cd" on the line of the document's last item and notes the base path.
class TFakeRTFReader : public TCustomRVRTFReaderProperties {
 public:
  TRVUnicodeString PathDuringRead;
  TRVRTFErrorCode ReadFromFile(const TRVUnicodeString&, TCustomRVData* D, bool) override {
    PathDuringRead = BasePath;
    return ReadFromStream(nullptr, D, false);
  }
  // Returns an error although both items have been added, so the caller's handling of a partly
  // read document can be observed. The stream is not touched, which lets ReadFromFile pass null.
  TRVRTFErrorCode ReadFromStream(TStream*, TCustomRVData* D, bool) override {
    AddText(*D, u"c", 0, 0, true);
    AddText(*D, u"d", 0, 0, true);
    return rtf_ec_UnmatchedBrace;
  }
  TRVRTFErrorCode InsertFromStreamEd(TStream*, TCustomRVData*, int& AIndex) override {
    AIndex = -1;
    return rtf_ec_OK;
  }
};

class TRTFRoot : public TRVPlainRootData {
 public:
  using TRVPlainRootData::TRVPlainRootData;
  TObject* GetRTFProperties() override { return Reader; }
  // Borrowed, not owned. While it is null, loading RTF ends with rtf_ec_Assertion and leaves the
  // document as it was.
  TObject* Reader = nullptr;
};

}  // namespace

TEST(StyleUse, GetOrAddTextStyleNotifiesOnlyForNewStyles) {
  TTestDoc t(4);
  t.Sheet.TextStyles()->Items(3)->SetSize(17);
  int added = 0;
  struct TCounting : TRVPlainRootData {
    using TRVPlainRootData::TRVPlainRootData;
    // Must be set before a style is added, because AfterAddStyle dereferences it.
    int* Added = nullptr;
    void AfterAddStyle(TCustomRVInfo*) override { ++*Added; }
  } doc(&t.Sheet);
  doc.Added = &added;
  TFontInfo same(nullptr);
  same.Assign(t.Sheet.TextStyles()->Items(3));
  EXPECT_EQ(doc.GetOrAddTextStyle(&same), 3);
  EXPECT_EQ(added, 0);
  // No style in the sheet has size 31, so the copy is appended after styles 0 to 3 and gets index
  // 4.
  same.SetSize(31);
  EXPECT_EQ(doc.GetOrAddTextStyle(&same), 4);
  EXPECT_EQ(added, 1);
}

// The items use styles 0, 3 and 5 of six, so these become 0, 1 and 2. The sizes 10 + i show which
// styles survived: old 3 has size 13 and old 5 has size 15.
TEST(StyleUse, DeleteUnusedStylesRenumbers) {
  TTestDoc t(6, 2);
  for (int i = 0; i < 6; ++i) t.Sheet.TextStyles()->Items(i)->Standard = false;
  for (int i = 0; i < 6; ++i) t.Sheet.TextStyles()->Items(i)->SetSize(10 + i);
  t.Sheet.ParaStyles()->Items(1)->Standard = false;
  AddText(t.Doc, u"a", 0, 0, false);
  AddText(t.Doc, u"b", 3, 0, true);
  AddText(t.Doc, u"c", 5, 0, false);
  t.Sheet.TextStyles()->Items(5)->NextStyleNo = 99;  // out of range: dropped while marking
  t.Doc.DeleteUnusedStyles(true, true, true);
  ASSERT_EQ(t.Sheet.TextStyles()->Count(), 3);
  EXPECT_EQ(t.Doc.GetItem(0)->StyleNo, 0);
  EXPECT_EQ(t.Doc.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(t.Doc.GetItem(2)->StyleNo, 2);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(1)->GetSize(), 13);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(2)->GetSize(), 15);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(2)->NextStyleNo, -1);
  EXPECT_EQ(t.Sheet.ParaStyles()->Count(), 1);
}

TEST(StyleUse, ReferencedStylesAreKept) {
  TTestDoc t(3, 1);
  for (int i = 0; i < 3; ++i) t.Sheet.TextStyles()->Items(i)->Standard = false;
  AddText(t.Doc, u"a", 0, 0, false);
  AddText(t.Doc, u"b", 2, 0, true);
  // No item uses style 1, but style 2 is based on it. That reference keeps all three styles, so
  // the number of the second item stays 2.
  t.Sheet.TextStyles()->Items(2)->BaseStyleNo = 1;
  t.Doc.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(t.Sheet.TextStyles()->Count(), 3);
  EXPECT_EQ(t.Doc.GetItem(1)->StyleNo, 2);
}

TEST(ItemJoining, ConcateRules) {
  TTestDoc t;
  AddText(t.Doc, u"ab", 0, 0, false);
  AddText(t.Doc, u"cd", 0, 0, true);
  AddText(t.Doc, u"", 1, 0, true);
  AddText(t.Doc, u"ef", 1, 0, true);
  AddText(t.Doc, u"gh", 1, 0, true);
  // The checkpoint on the empty item 2 has to move to "ef" when that item is dropped. The one on
  // item 4 stops "gh" from joining "ef", though both have style 1.
  t.Doc.SetCheckpointInfo(2, u"", u"cp", false);
  t.Doc.SetCheckpointInfo(4, u"", u"keep", false);
  t.Doc.MassSimpleConcateAll();
  ASSERT_EQ(t.Doc.ItemCount(), 3);
  EXPECT_EQ(t.Doc.GetItemTextW(0), u"abcd");
  EXPECT_EQ(t.Doc.GetItemTextW(1), u"ef");  // took the checkpoint of the empty item
  ASSERT_NE(t.Doc.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(t.Doc.GetItem(1)->Checkpoint->Name, u"cp");
  EXPECT_EQ(t.Doc.GetItemTextW(2), u"gh");  // a checkpoint keeps the items apart
}

// Joining a long run of items at once gives what joining each pair from the last one back gives,
// over the whole document and over a part of it: texts joined, empty texts dropped with their
// paragraph and checkpoint taken over, other styles, new paragraphs, checkpoints and breaks kept
// apart; the items outside the part stay as they are. The list's notes are the notes it holds.
TEST(ItemJoining, ALongRunJoinsAsEachPairFromTheLastBack) {
  const auto num = [](int V) {
    const std::string s = std::to_string(V);
    return std::u16string(s.begin(), s.end());
  };
  // Depends on nothing but i, so two calls build equal documents. For example, i = 1 gives kind 7,
  // "ab" opening a paragraph of style 1, and i = 3 gives kind 3, an empty text on the same line.
  const auto build = [&num](TTestDoc& T) {
    for (int i = 0; i < 600; ++i) {
      const int kind = (i * 7 + i / 5) % 9;
      // Tested before kind, so the notes fall at i = 11, 34 and so on up to 586, 26 in all.
      if (i % 23 == 11) {
        auto note = std::make_unique<TRVFootnoteItemInfo>(&T.Doc, 0, 1, false);
        note->SetSameAsPrev(true);
        T.Doc.AddItemAsIs(u"", std::move(note));
        continue;
      }
      if (kind == 8 || i % 23 == 5) {
        T.Doc.AddBreak(1, 0, clNone);
        continue;
      }
      const char16_t* text = kind == 3 || kind == 6 ? u"" : (kind % 2 ? u"ab" : u"c");
      AddText(T.Doc, text, kind == 5 ? 1 : 0, kind == 7 ? 1 : 0, kind != 7 && kind != 4);
      if (kind == 6 || (kind == 2 && i % 4 == 0))
        T.Doc.SetCheckpointInfo(T.Doc.ItemCount() - 1, u"", u"cp" + num(i), false);
    }
  };
  // Flattens a document to one line per item, with "^" for an item that starts a line and "~" for
  // one that continues it. A checkpoint whose ItemInfo points to another item adds a line of its
  // own.
  const auto describe = [&num](TTestDoc& T) {
    std::u16string d;
    for (int i = 0; i < T.Doc.ItemCount(); ++i) {
      TCustomRVItemInfo* it = T.Doc.GetItem(i);
      d += T.Doc.GetItemTextW(i) + u"|" + num(it->StyleNo) + u"|" + num(it->ParaNo) +
           (it->GetSameAsPrev() ? u"~" : u"^") + (it->Checkpoint ? it->Checkpoint->Name : u"") + u"\n";
      if (it->Checkpoint && it->Checkpoint->ItemInfo != it) d += u"checkpoint of another item\n";
    }
    return d;
  };
  for (const auto& [first, last] : {std::pair{0, 599}, std::pair{37, 420}}) {
    SCOPED_TRACE(first);
    TTestDoc joined(3, 2), pairs(3, 2);
    build(joined);
    build(pairs);
    joined.Doc.ConcateItemsInRange(first, last);
    // Going down, a join at i - 1 shifts just the items above it, so the next pair is still found
    // at its old index.
    for (int i = last; i > first; --i)
      if (i < pairs.Doc.ItemCount() && pairs.Doc.CanConcateItemsAt(i - 1, true, false)) pairs.Doc.ConcateItems(i - 1);
    // Shows that joining really took place: more than 100 of the 600 items must be gone, for the
    // partial range too.
    EXPECT_LT(joined.Doc.ItemCount(), 500);
    EXPECT_EQ(describe(joined), describe(pairs));
    // A multiset, so a note registered twice also makes the comparison fail.
    std::unordered_multiset<TCustomRVItemInfo*> notes;
    for (int i = 0; i < joined.Doc.ItemCount(); ++i)
      if (joined.Doc.GetItem(i)->StyleNo < 0 && dynamic_cast<TRVFootnoteItemInfo*>(joined.Doc.GetItem(i)))
        notes.insert(joined.Doc.GetItem(i));
    EXPECT_GT(notes.size(), 10U);
    EXPECT_EQ(joined.Doc.GetItems()->Notes(), notes);
  }
}

// Five items go in: "b" joins "a", and an empty text is added after each marker, which gives 5 - 1
// + 2 = 6.
TEST(Normalize, ParagraphStructure) {
  TTestDoc t;
  AddText(t.Doc, u"a", 0, 1, true);  // first item continuing nothing
  AddText(t.Doc, u"b", 0, 2, true);  // joined into "a"
  AddText(t.Doc, u"c", 1, 0, true);  // continues the line: takes paragraph 1
  t.Doc.AddItemAsIs(u"", std::make_unique<TRVMarkerItemInfo>(&t.Doc, -1, 0, 1, false));
  t.Doc.AddItemAsIs(u"", std::make_unique<TRVMarkerItemInfo>(&t.Doc, -1, 0, 1, false));
  t.Doc.NormalizeDocument(0, true);
  ASSERT_EQ(t.Doc.ItemCount(), 6) << t.Structure();
  EXPECT_EQ(t.Doc.GetItemTextW(0), u"ab");
  EXPECT_FALSE(t.Doc.GetItem(0)->GetSameAsPrev());
  EXPECT_EQ(t.Doc.GetItem(1)->ParaNo, 1);
  EXPECT_EQ(t.Doc.GetItem(2)->StyleNo, ItemKindListMarker);
  EXPECT_EQ(t.Doc.GetItem(3)->StyleNo, 0);  // empty text between the two markers
  EXPECT_EQ(t.Doc.GetItem(4)->StyleNo, ItemKindListMarker);
  EXPECT_EQ(t.Doc.GetItem(5)->StyleNo, 0);  // and after the last one
  EXPECT_TRUE(t.Doc.GetItem(5)->GetSameAsPrev());
}

TEST(ItemJoining, LoadRTFJoinsWhatTheReaderAdded) {
  TRVStyle sheet(nullptr);
  TRTFRoot doc(&sheet);
  AddText(doc, u"ab", 0, 0, false);
  EXPECT_EQ(doc.LoadRTFFromStream(nullptr), rtf_ec_Assertion);  // no reader
  EXPECT_EQ(doc.ItemCount(), 1);
  TFakeRTFReader reader;
  doc.Reader = &reader;
  // The reader's error code is passed on, yet the added "c" and "d" are still joined to "ab".
  // BasePath holds the file's folder, with its trailing slash, just during the read and is empty
  // again afterwards.
  EXPECT_EQ(doc.LoadRTF(u"/some/folder/in.rtf"), rtf_ec_UnmatchedBrace);
  EXPECT_EQ(reader.PathDuringRead, u"/some/folder/");
  EXPECT_TRUE(reader.BasePath.empty());
  ASSERT_EQ(doc.ItemCount(), 1);
  EXPECT_EQ(doc.GetItemTextW(0), u"abcd");
}
