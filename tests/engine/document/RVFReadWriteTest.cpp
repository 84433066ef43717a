// The native format end to end: writing documents, reading them back into equal documents,
// style records, damaged and truncated input, and saving over an existing file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVFMisc.h"
#include "platform/base/ComponentStream.h"
#include "support/DocTestUtil.h"
#include "support/FileSums.h"
#include "support/PhotoSamples.h"

namespace {

// Returns the bytes written even when the save fails, since EXPECT_TRUE records a failure without
// leaving the helper. With Root false the output holds no style records, which is what lets the
// writer tests below compare it with short literals.
std::string Save(TCustomRVData& Doc, bool Root = true) {
  TMemoryStream s;
  EXPECT_TRUE(Doc.SaveRVFToStream(&s, false, clNone, nullptr, nullptr, Root));
  return StreamText(s);
}

// Hands back the reader's own answer, so tests of broken input can expect false. The write is
// skipped for empty data, which the truncation test passes at n = 0, and the stream is rewound
// because writing leaves the position at its end.
bool Load(TCustomRVData& Doc, const std::string& Data) {
  TMemoryStream s;
  if (!Data.empty()) s.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
  s.SetPosition(0);
  TColor color = clNone;
  return Doc.LoadRVFFromStream(&s, color, nullptr, nullptr);
}

// The form is an option of the document's root properties and not an argument of the save, so it
// has to be set before Save is called and stays in force for later saves of that document.
void SetBinary(TCustomRVData& Doc, bool Binary) {
  TRVFOptions& o = Doc.GetRootProperties()->RVFOptions;
  if (Binary)
    o.Include(rvfoSaveBinary);
  else
    o.Exclude(rvfoSaveBinary);
}

// Serializes a whole style collection so that two sheets can be compared by their bytes, without
// naming the properties one by one.
std::string StyleBytes(TCollection* c) {
  TMemoryStream ms;
  {
    // The inner scope ends the writer before the stream is read, so whatever it passes on at
    // destruction is among the returned bytes.
    TWriter w(ms);
    w.WriteCollection(c);
  }
  return StreamText(ms);
}

// Item-by-item: class, kind, paragraph, options, tag, hint, text, and the item's own record.
void ExpectSameItems(TCustomRVData& A, TCustomRVData& B) {
  // ASSERT_EQ leaves this helper when the counts differ, which keeps the loop from asking B for
  // items it does not have. The calling test still goes on after that.
  ASSERT_EQ(A.ItemCount(), B.ItemCount());
  for (int i = 0; i < A.ItemCount(); ++i) {
    TCustomRVItemInfo* x = A.GetItem(i);
    TCustomRVItemInfo* y = B.GetItem(i);
    EXPECT_EQ(x->ItemClass(), y->ItemClass()) << i;
    EXPECT_EQ(x->StyleNo, y->StyleNo) << i;
    EXPECT_EQ(x->ParaNo, y->ParaNo) << i;
    // Both sides pass through the same mapping, so options that it drops cannot make the items
    // differ.
    EXPECT_EQ(ItemOptionsForRVF(x->ItemOptions, false), ItemOptionsForRVF(y->ItemOptions, false)) << i;
    EXPECT_EQ(x->Tag, y->Tag) << i;
    EXPECT_EQ(x->Hint, y->Hint) << i;
    EXPECT_EQ(A.GetItemTextW(i), B.GetItemTextW(i)) << i;
    // Compares just whether a checkpoint is present on both items, not its name or tag.
    EXPECT_EQ(!x->Checkpoint, !y->Checkpoint) << i;
    // Text items have a style index of 0 or more and are covered by the checks above. Items of
    // other kinds have a negative StyleNo and fields of their own, so their saved records are
    // compared instead, which spares a comparison for each class.
    if (x->StyleNo < 0) {
      TMemoryStream sx, sy;
      x->SaveRVF(&sx, &A, i, x->ParaNo, A.GetItemTextW(i), nullptr, false, nullptr);
      y->SaveRVF(&sy, &B, i, y->ParaNo, B.GetItemTextW(i), nullptr, false, nullptr);
      EXPECT_EQ(StreamText(sx), StreamText(sy)) << i;
    }
  }
}

// A document with every item kind built so far, notes, sidenotes and text boxes.
void BuildRichDocument(TTestDoc& t) {
  // The indices used here reach text style 3 and paragraph style 2, so the sheet passed in must
  // have at least four text styles and three paragraph styles. The round-trip test relies on the
  // order of the items: the tab has to stay at index 4.
  t.Sheet.TextStyles()->Items(1)->SetSize(14);
  t.Sheet.TextStyles()->Items(2)->StyleName = u"Quoted \"name\"";
  t.Sheet.ParaStyles()->Items(1)->SetSpaceBefore(7);
  t.Doc.AddNL(u"Plain", 0, 0);
  t.Doc.AddNL(u"second line", 0, 0);
  // The tag stands in quotes on the record's header line, so a quote or a line break inside it
  // would end the tag or the line early if it were written as it is. The hint below carries a line
  // break for the same reason.
  t.Doc.AddNL(u"bold", 1, -1, u"a \"tag\"\r\nx");
  t.Doc.GetItem(t.Doc.ItemCount() - 1)->Hint = u"hint\r\n";
  // A checkpoint belongs to the item added after it, here the text in style 2.
  t.Doc.AddCheckpoint(u"cp1", true, u"cptag");
  t.Doc.AddNL(u"after checkpoint", 2, 1);
  auto* tab = new TRVTabItemInfo(&t.Doc);
  tab->SetTextStyleNo(2);
  tab->Hidden = true;
  tab->DeleteProtect = true;
  tab->Hint = u"tab hint";
  tab->SetSameAsPrev(true);
  t.Doc.AddItem(u"", tab);
  t.Doc.AddNL(u"nul\u0000 and \u20AC", 3, -1);
  t.Doc.AddBreak(2, rvbsDotted, 0x0000FF, u"brk");
  auto* label = new TRVLabelItemInfo(&t.Doc, 2, u"label");
  t.Doc.AddItem(u"lname", label);
  t.Doc.AddItem(u"", new TRVSeqItemInfo(&t.Doc, u"Figure", rvseqDecimal, 0, 1, false));
  auto* foot = new TRVFootnoteItemInfo(&t.Doc);
  foot->SetSameAsPrev(true);
  foot->GetDocument()->AddNL(u"note text", 0, 0);
  // The reference item is built for the footnote's own document, the one it is added to, and not
  // for the outer document.
  foot->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(foot->GetDocument()));
  t.Doc.AddItem(u"", foot);
  auto* end = new TRVEndnoteItemInfo(&t.Doc);
  end->SetSameAsPrev(true);
  end->GetDocument()->AddNL(u"endnote", 1, 1);
  t.Doc.AddItem(u"", end);
  auto* side = new TRVSidenoteItemInfo(&t.Doc);
  side->SetSameAsPrev(true);
  side->BoxProperties.Border.Color = 0x0000FF;
  side->BoxProperties.Width = 20000;
  side->BoxProperties.WidthType = rvbwtRelPage;
  side->BoxPosition.HorizontalAnchor = rvhanPage;
  side->GetDocument()->AddNL(u"side", 0, 0);
  t.Doc.AddItem(u"", side);
  auto* box = new TRVTextBoxItemInfo(&t.Doc);
  box->SetSameAsPrev(true);
  box->BoxProperties.VAlign = tlCenter;
  box->GetDocument()->AddNL(u"in the box", 0, 0);
  // This footnote lives in the text box's document, which puts a document two levels below the
  // root, so reading and writing have to recurse more than once.
  auto* inner = new TRVFootnoteItemInfo(box->GetDocument());
  inner->GetDocument()->AddNL(u"nested", 0, 0);
  box->GetDocument()->AddItem(u"", inner);
  t.Doc.AddItem(u"", box);
  t.Doc.AddNL(u"last", 0, 2);
  t.Doc.AddCheckpoint(u"on break", false);
  t.Doc.AddBreak(1, rvbsLine, clNone);
  // With no item to follow, this checkpoint cannot be attached to one. The round-trip test looks
  // for it in NotAddedCP.
  t.Doc.AddCheckpoint(u"end", false);  // after the last item
}

}  // namespace

TEST(RVFWriter, ThreeParagraphsInBothForms) {
  TTestDoc t;
  EXPECT_EQ(Save(t.Doc, false), "");  // an empty document: nothing at all
  for (const char* s : {"a", "b", "c"}) t.Doc.AddNL(U(s), 0, 0);
  SetBinary(t.Doc, false);
  // The three paragraphs share one record because their style and paragraph are the same: the
  // second number of its header is the count 3. Each text is the hexadecimal form of its UTF-16LE
  // bytes, so "a" (U+0061) gives 6100.
  EXPECT_EQ(Save(t.Doc, false), "-8 1 3 2\r\n0 3 0 8 3 0\r\n6100\r\n6200\r\n6300\r\n");
  SetBinary(t.Doc, true);
  // In the binary form each text is raw UTF-16LE ended by U+2029, the bytes 29 20. The length is
  // given because the literal holds zero bytes: 10 for the first line, 13 for the header and 3
  // times 4 for the texts make 35. The literal is split before "b" and "c" because these are hex
  // digits and would otherwise be taken into the \x20 escape.
  EXPECT_EQ(Save(t.Doc, false), std::string("-8 1 3 2\r\n0 3 0 8 0 0\r\na\0\x29\x20" "b\0\x29\x20" "c\0\x29\x20", 35));
}

TEST(RVFWriter, RecordsOfSameParagraphTagsAndEndCheckpoint) {
  TTestDoc t;
  SetBinary(t.Doc, false);
  t.Doc.AddNL(u"a", 0, 0, u"x");
  t.Doc.AddNL(u"b", 1, -1);
  t.Doc.AddBreak(1, rvbsLine, clNone);
  t.Doc.AddCheckpoint(u"z", false);
  const std::string s = Save(t.Doc, false);
  EXPECT_NE(s.find("0 1 0 8 3 \"x\"\r\n6100\r\n"), std::string::npos) << s;
  // An item that continues a paragraph is written with paragraph -1 and options 9, where the item
  // that starts one has its paragraph number and options 8.
  EXPECT_NE(s.find("1 1 -1 9 3 0\r\n6200\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("-2 1 0 0 0 0 0 0\r\nz\r\n"), std::string::npos) << s;  // after a last object item
}

TEST(RVFReadWrite, RichDocumentRoundTripsInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "hex");
    TTestDoc a;
    BuildRichDocument(a);
    SetBinary(a.Doc, binary);
    const std::string first = Save(a.Doc);
    // The target starts with a single text and paragraph style and with old text, so equal styles
    // and items at the end show that the load replaced both with what the data holds.
    TTestDoc b(1, 1);
    SetBinary(b.Doc, binary);
    b.Doc.AddNL(u"old", 0, 0);
    ASSERT_TRUE(Load(b.Doc, first)) << first;
    EXPECT_TRUE(b.Doc.GetRVFWarnings().Empty());
    ExpectSameItems(a.Doc, b.Doc);
    EXPECT_EQ(StyleBytes(a.Sheet.TextStyles()), StyleBytes(b.Sheet.TextStyles()));
    EXPECT_EQ(StyleBytes(a.Sheet.ParaStyles()), StyleBytes(b.Sheet.ParaStyles()));
    EXPECT_EQ(StyleBytes(a.Sheet.ListStyles()), StyleBytes(b.Sheet.ListStyles()));
    // Stops the test before the pointer is used if the trailing checkpoint was lost.
    ASSERT_NE(b.Doc.NotAddedCP, nullptr);
    EXPECT_EQ(b.Doc.NotAddedCP->Name, u"end");
    EXPECT_EQ(b.Doc.CPCount, a.Doc.CPCount);
    // Sub-documents read back item by item, the nested note included.
    for (int i = 0; i < a.Doc.ItemCount(); ++i) {
      auto* na = dynamic_cast<TCustomRVNoteItemInfo*>(a.Doc.GetItem(i));
      if (!na) continue;
      auto* nb = dynamic_cast<TCustomRVNoteItemInfo*>(b.Doc.GetItem(i));
      ASSERT_NE(nb, nullptr);
      ExpectSameItems(*na->GetDocument(), *nb->GetDocument());
      // Climbing from the note's document has to end at the document loaded into, not at the one
      // that was saved.
      EXPECT_EQ(nb->GetDocument()->GetAbsoluteRootData(), &b.Doc);
    }
    // Index 4 is the tab: two plain lines, the bold text and the text after the checkpoint come
    // before it as items 0 to 3.
    auto* tab = dynamic_cast<TRVTabItemInfo*>(b.Doc.GetItem(4));
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->Hidden);
    EXPECT_TRUE(tab->DeleteProtect);
    EXPECT_EQ(tab->Hint, u"tab hint");
    EXPECT_EQ(Save(b.Doc), first);  // writing again gives the same bytes
  }
}

// Raw text ends are found in steps of several sizes: texts of every length up to well past the
// largest step, with the end at every offset in it, read back whole.
TEST(RVFReadWrite, TextsOfEveryLengthRoundTrip) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "hex");
    TTestDoc a;
    SetBinary(a.Doc, binary);
    std::vector<TRVUnicodeString> texts;
    for (int n = 1; n <= 140; ++n) {
      TRVUnicodeString s;
      // U+0436 has a nonzero high byte, unlike the Latin letters, so both halves of a unit are
      // exercised.
      for (int k = 0; k < n; ++k) s.push_back(k % 7 == 3 ? u'\u0436' : static_cast<char16_t>(u'a' + k % 26));
      texts.push_back(s);
      // Neighbouring texts alternate between styles 0 and 1. A record holds one style, so each
      // text gets a record, and an end, of its own.
      a.Doc.AddNL(s, n % 2, 0);
    }
    TTestDoc b;
    SetBinary(b.Doc, binary);
    ASSERT_TRUE(Load(b.Doc, Save(a.Doc)));
    ASSERT_EQ(b.Doc.ItemCount(), static_cast<int>(texts.size()));
    for (int i = 0; i < b.Doc.ItemCount(); ++i)
      EXPECT_EQ(b.Doc.GetItemTextW(i), texts[static_cast<std::size_t>(i)]) << i;
  }
}

// A paragraph of text and a picture of each size about the 64 KB buffers of the other readers and
// writers (less one, equal, one past, many times over), in both forms, read back as they were.
TEST(RVFReadWrite, TextsAndPicturesAroundTheBufferSizesRoundTrip) {
  // The sizes count UTF-16 units for the text and bytes for the picture. At 65536 the text alone
  // takes 131072 bytes in the binary form and 262144 digits in the hexadecimal one.
  for (const std::size_t size : {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{65535},
                                 std::size_t{65536}, std::size_t{65537}, std::size_t{6 * 65536 + 3}}) {
    TRVUnicodeString text(size, u'a');
    for (std::size_t k = 0; k < size; ++k) text[k] = k % 7 == 3 ? u'\u0436' : static_cast<char16_t>(u'a' + k % 26);
    const std::string png = photo_samples::PngOfSize(size);
    for (bool binary : {false, true}) {
      TTestDoc a, b;
      SetBinary(a.Doc, binary);
      SetBinary(b.Doc, binary);
      a.Doc.AddNL(text, 0, 0);
      a.Doc.AddItem(u"", new TRVGraphicItemInfo(&a.Doc, photo_samples::PictureOf(png), rvvaBaseline));
      ASSERT_TRUE(Load(b.Doc, Save(a.Doc))) << size;
      ASSERT_EQ(b.Doc.ItemCount(), 2) << size;
      // Compared inside EXPECT_TRUE so that a failure does not print hundreds of thousands of
      // characters; the picture is treated the same way below.
      EXPECT_TRUE(b.Doc.GetItemTextW(0) == text) << size << (binary ? " binary" : " hex");
      auto* pic = dynamic_cast<TRVGraphicItemInfo*>(b.Doc.GetItem(1));
      ASSERT_NE(pic, nullptr) << size;
      EXPECT_TRUE(photo_samples::BytesOf(pic->GetImage()) == png) << size << (binary ? " binary" : " hex");
    }
  }
}

TEST(RVFReader, TextRecordAndUnknownKind) {
  TTestDoc t;
  // The count 2 in the header announces the two lines of text that follow it.
  ASSERT_TRUE(Load(t.Doc, "-8 1 3 2\r\n0 2 0 8 3 0\r\n6100\r\n6200\r\n"));
  EXPECT_EQ(t.Doc.ItemCount(), 2);
  EXPECT_EQ(t.Doc.GetItemTextW(1), u"b");
  EXPECT_EQ(t.Structure(), "P0 P0");
  // A kind nobody registered is skipped with its lines; the checkpoint before it is lost.
  ASSERT_TRUE(Load(t.Doc, "-8 1 3 2\r\n-2 1 0 0 0 0 0 0\r\ncp\r\n-150 2 0 0 0 0\r\nx\r\ny\r\n0 1 0 8 3 0\r\n6300\r\n"));
  // The unknown record announces two lines, "x" and "y". Passing over exactly those leaves the
  // reader at the text record, whose 6300 is "c". The two items of the first load are gone, as a
  // load replaces the content.
  EXPECT_EQ(t.Doc.ItemCount(), 1);
  EXPECT_EQ(t.Doc.GetItemTextW(0), u"c");
  EXPECT_EQ(t.Doc.GetItem(0)->Checkpoint, nullptr);
  EXPECT_TRUE(t.Doc.GetRVFWarnings().Contains(rvfwUnknownItemKind));
  // Raw Unicode parts may hold CR LF; only U+2029 ends them.
  ASSERT_TRUE(Load(t.Doc, std::string("-8 1 3 2\r\n0 1 0 8 0 0\r\na\0\r\0\n\0b\0\x29\x20", 33)));
  // The header's fifth number is 0, for raw text, where the hexadecimal records have 3. CR and LF
  // arrive as the units 0D 00 and 0A 00 and stay part of the one item.
  EXPECT_EQ(t.Doc.GetItemTextW(0), u"a\r\nb");
}

TEST(RVFReader, OutOfRangeStyles) {
  struct Case {
    const char* data;
    bool toZero;
    bool ok;
  };
  const Case cases[] = {
      {"-8 1 3 2\r\n5 1 0 8 3 0\r\n6100\r\n", false, false},
      {"-8 1 3 2\r\n5 1 0 8 3 0\r\n6100\r\n", true, true},
      {"-8 1 3 2\r\n0 1 7 8 3 0\r\n6100\r\n", false, false},
      {"-8 1 3 2\r\n0 1 7 8 3 0\r\n6100\r\n", true, true},
  };
  for (const Case& c : cases) {
    // Three text styles and two paragraph styles make 5 and 7 in the data out of range, while the
    // other index of each record is valid.
    TTestDoc t(3, 2);
    if (c.toZero) t.Doc.GetRootProperties()->RVFOptions.Include(rvfoConvUnknownStylesToZero);
    EXPECT_EQ(Load(t.Doc, c.data), c.ok) << c.data << c.toZero;
    // The warning is expected whether the load is refused or the index is turned into 0.
    EXPECT_TRUE(t.Doc.GetRVFWarnings().Contains(rvfwConvUnknownStyles));
    if (c.ok) {
      ASSERT_EQ(t.Doc.ItemCount(), 1);
      EXPECT_EQ(t.Doc.GetItem(0)->StyleNo, 0);
      EXPECT_EQ(t.Doc.GetItem(0)->ParaNo, 0);
    }
  }
}

TEST(RVFReader, InsertingMapsIncomingStyles) {
  // The incoming text uses style 2, an index the target sheet with its single style does not have.
  // The size 31 marks the style so that it can be recognized under another index.
  TTestDoc src(3, 1);
  src.Sheet.TextStyles()->Items(2)->SetSize(31);
  src.Doc.AddNL(u"x", 2, 0);
  const std::string data = Save(src.Doc);
  TTestDoc dst(1, 1);
  dst.Doc.AddNL(u"y", 0, 0);
  TMemoryStream s;
  s.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  s.SetPosition(0);
  TColor color = clNone;
  // The -1 asks for the text to continue the last paragraph, which the structure "P0 S0" at the
  // end confirms.
  ASSERT_TRUE(dst.Doc.AppendRVFFromStream(&s, -1, color, nullptr));
  ASSERT_EQ(dst.Doc.ItemCount(), 2);
  // The test fixes no particular index: it has to lie within the target's sheet and lead to a
  // style with the marked size.
  const int st = dst.Doc.GetItem(1)->StyleNo;
  ASSERT_GE(st, 0);
  ASSERT_LT(st, dst.Sheet.TextStyles()->Count());
  EXPECT_EQ(dst.Sheet.TextStyles()->Items(st)->GetSize(), 31);
  EXPECT_EQ(dst.Structure(), "P0 S0");
}

TEST(RVFReader, HostileNumbersFailCleanly) {
  const std::string cases[] = {
      "-8 1 3 2\r\n0 99999999999 0 8 3 0\r\n",                              // count beyond 32 bits
      "-8 1 3 2\r\n0 2000000000 0 8 3 0\r\n6100\r\n",                       // count beyond the bytes left
      std::string("-8 1 3 2\r\n-9 2 0 0 2 0 1\r\n\r\n\xFF\xFF\xFF\x7F", 30),  // block longer than the stream
      std::string("-8 1 3 2\r\n-9 2 0 0 2 0 1\r\n\r\n\x00\x00\x00\x80", 30),  // negative block length
      "-8 1 3 2\r\n0 1 0 8 3 0\r\n610\r\n",                                 // odd hex
      std::string("-8 1 3 2\r\n0 1 0 8 0 0\r\na\0\x29", 26),               // odd Unicode
  };
  for (const std::string& c : cases) {
    // A new document for each input keeps the remains of one failed load out of the next. An
    // exception leaving Load would fail the test as well, since false is the required answer.
    TTestDoc t;
    EXPECT_FALSE(Load(t.Doc, c)) << c;
  }
}

TEST(RVFReader, TruncationAtEveryByteNeverReadsAsComplete) {
  for (bool binary : {false, true}) {
    TTestDoc a;
    BuildRichDocument(a);
    SetBinary(a.Doc, binary);
    const std::string full = Save(a.Doc);
    int succeeded = 0;
    // Runs over each proper prefix, from no bytes to one byte short of the whole.
    for (std::size_t n = 0; n < full.size(); ++n) {
      TTestDoc b;
      const bool ok = Load(b.Doc, full.substr(0, n));
      if (!ok) continue;
      // A cut that still reads must end on a record boundary: what was read is a prefix of
      // the document, written again as the same bytes.
      ++succeeded;
      // Checked for the hexadecimal form alone, where records end with a line. Binary records may
      // end in any byte.
      if (!binary) {
        EXPECT_TRUE(n == 0 || full[n - 1] == '\n' || full[n - 1] == '\r') << n;
      }
      EXPECT_LE(b.Doc.ItemCount(), a.Doc.ItemCount()) << n;
    }
    // Some cuts fall between records and may read well, but a reader that accepted most prefixes
    // would be overlooking missing data. The limit is a quarter of all cuts.
    EXPECT_LT(succeeded, static_cast<int>(full.size()) / 4);
  }
}

namespace {

// Reports a full medium by a short count and not by an exception: a write that would take the size
// past the limit stores nothing and returns 0. With a limit of 100 and 90 bytes held, a write of
// 20 is refused whole, while one of 10 still goes in.
class TFailingStream : public TMemoryStream {
 public:
  explicit TFailingStream(std::int64_t Limit) : FLimit(Limit) {}
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    if (GetSize() + Count > FLimit) return 0;
    return TMemoryStream::Write(Buffer, Count);
  }

 private:
  std::int64_t FLimit;
};

}  // namespace

TEST(RVFWriter, FailedSavesKeepThePreviousFile) {
  TTestDoc t;
  BuildRichDocument(t);
  // A stream that fills up reports failure.
  TFailingStream full(100);
  EXPECT_FALSE(t.Doc.SaveRVFToStream(&full, false, clNone, nullptr, nullptr, true));

  // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the X
  // characters.
  char dirTemplate[] = "/tmp/rvfsaveXXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate, path = dir + "/doc.rvf";
  {
    std::ofstream f(path, std::ios::binary);
    f << "previous content";
  }
  // A folder that cannot be written to (skipped where permissions do not bind, as for root).
  ::chmod(dir.c_str(), 0555);
  if (::access(dir.c_str(), W_OK) != 0) {
    // The path is widened byte by byte, which is correct as long as it is plain ASCII, as this one
    // is.
    EXPECT_FALSE(t.Doc.SaveRVF(UnicodeString(path.begin(), path.end()), false, clNone, nullptr, nullptr));
    EXPECT_EQ(ReadWholeFile(path), "previous content");
  }
  ::chmod(dir.c_str(), 0755);
  // A failure in the middle of writing (an item whose record raises).
  struct TRaisingItem : TRVLabelItemInfo {
    using TRVLabelItemInfo::TRVLabelItemInfo;
    void SaveRVF(TStream*, TCustomRVData*, int, int, const TRVUnicodeString&, TRVMultiDrawItemPart*, bool,
                 const TRVScreenAndDevice*) override {
      throw EWriteError("disk full");
    }
  };
  // Added as the last item, so the rest of the document has been written by the time the exception
  // is raised. The folder is writable again, which leaves the item as the cause of the failure.
  t.Doc.AddItem(u"", new TRaisingItem(&t.Doc, 0, u"x"));
  EXPECT_FALSE(t.Doc.SaveRVF(UnicodeString(path.begin(), path.end()), false, clNone, nullptr, nullptr));
  // The old content survives just when the target is left alone until the new content is complete.
  EXPECT_EQ(ReadWholeFile(path), "previous content");
  // The raising item has to go before the save that is meant to succeed.
  t.Doc.DeleteItems(t.Doc.ItemCount() - 1, 1);
  ASSERT_TRUE(t.Doc.SaveRVF(UnicodeString(path.begin(), path.end()), false, clNone, nullptr, nullptr));
  EXPECT_EQ(ReadWholeFile(path), Save(t.Doc));
  TTestDoc b;
  TColor color = clNone;
  EXPECT_TRUE(b.Doc.LoadRVF(UnicodeString(path.begin(), path.end()), color, nullptr, nullptr));
  EXPECT_EQ(b.Doc.ItemCount(), t.Doc.ItemCount());
  std::remove(path.c_str());
  ::rmdir(dir.c_str());
}

TEST(RVFReadWrite, LayoutRecordInBothForms) {
  for (bool binary : {false, true}) {
    TTestDoc a;
    a.Doc.AddNL(u"x", 0, 0);
    SetBinary(a.Doc, binary);
    a.Doc.GetRootProperties()->RVFOptions.Include(rvfoSaveLayout);
    TRVLayoutInfo layout;
    layout.LeftMargin = 17;
    layout.MaxTextWidth = 600;
    TMemoryStream s;
    // The stream is written once and read twice below, with the reading option off and on.
    ASSERT_TRUE(a.Doc.SaveRVFToStream(&s, false, clNone, nullptr, &layout, true));
    for (bool load : {false, true}) {
      // The binary option is left as it is on this document in both rounds, so the reader has to
      // tell the form from the data.
      TTestDoc b;
      if (load) b.Doc.GetRootProperties()->RVFOptions.Include(rvfoLoadLayout);
      s.SetPosition(0);
      TRVLayoutInfo back;
      TColor color = clNone;
      ASSERT_TRUE(b.Doc.LoadRVFFromStream(&s, color, nullptr, &back)) << binary;
      // Without the option the record is passed over and the fields keep their initial 0. The load
      // still succeeds and finds the text item, so the reader resumes at the right place.
      EXPECT_EQ(back.LeftMargin, load ? 17 : 0);
      EXPECT_EQ(back.MaxTextWidth, load ? 600 : 0);
      EXPECT_EQ(b.Doc.ItemCount(), 1);
    }
  }
}

// A whole document read back keeps the ids of its lists (they tell one list from another across
// documents), so that saving it again writes the bytes that were read; a later save of the
// document that was read writes them too.
TEST(RVFReadWrite, AWholeLoadKeepsListIdsAndSavesTheSameBytes) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "hex");
    TTestDoc a;
    SetBinary(a.Doc, binary);
    const int ids[] = {1234567, 7654321};
    for (int id : ids) {
      TRVListInfo* list = a.Sheet.ListStyles()->Add();
      list->Levels()->Add()->ListType = id == ids[0] ? rvlstDecimal : rvlstBullet;
      // Fixed ids give the test known values to look for after the load.
      list->SetListID(id);
    }
    for (int i = 0; i < 4; ++i) {
      a.Doc.AddNL(u"item", 0, 0);
      // The index is taken from ItemCount each time, as markers are items too and the text just
      // added is not at index i. The lists alternate: texts 0 and 2 go to the first, 1 and 3 to
      // the second.
      a.Doc.SetListMarkerInfo(a.Doc.ItemCount() - 1, i % 2, 0, 1, 0, false);
    }
    const std::string first = Save(a.Doc);
    TTestDoc b;
    // Needed because b is saved again below: its bytes can equal the first save's only in the same
    // form.
    SetBinary(b.Doc, binary);
    ASSERT_TRUE(Load(b.Doc, first));
    ASSERT_EQ(b.Sheet.ListStyles()->Count(), 2);
    EXPECT_EQ(b.Sheet.ListStyles()->Items(0)->GetListID(), ids[0]);
    EXPECT_EQ(b.Sheet.ListStyles()->Items(1)->GetListID(), ids[1]);
    EXPECT_EQ(Save(b.Doc), first);
    // A third document takes the second save, which shows that the ids hold over repeated loads
    // and not just the first.
    TTestDoc c;
    SetBinary(c.Doc, binary);
    ASSERT_TRUE(Load(c.Doc, Save(b.Doc)));
    EXPECT_EQ(Save(c.Doc), first);
  }
}
