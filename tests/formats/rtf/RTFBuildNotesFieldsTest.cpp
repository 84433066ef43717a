// Notes, headers and footers, fields, hyperlinks and bookmarks read from RTF into documents.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/document/RVFieldItems.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/rtf/RTFDocTestUtil.h"

namespace {

std::string NotesRtf(const std::string& Body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + Body + "}"; }

template <typename T>
T* ItemOf(TCustomRVData& D, int Which = 0) {
  for (int i = 0; i < D.ItemCount(); ++i)
    if (auto* t = dynamic_cast<T*>(D.GetItem(i)))
      if (Which-- == 0) return t;
  return nullptr;
}

}  // namespace

TEST(RTFBuildNotesTest, NotesTakeThePlaceOfTheirMarks) {
  struct Case {
    const char* Name;
    std::string Body;
    std::u16string Text;
    bool Endnote;
    std::u16string Mark;  // the note's own mark, empty for an automatic one
    std::u16string NoteText;
  };
  const Case cases[] = {
      {"automatic mark", "a{\\chftn{\\footnote\\pard{\\chftn} one\\par}}b\\par", u"a[-203]b", false, u"",
       u"[-205] one"},
      {"typed mark", "a*{\\footnote\\pard two\\par}b\\par", u"a[-203]b", false, u"*", u"two"},
      {"endnote", "a{\\chftn{\\footnote\\ftnalt\\pard{\\chftn} three\\par}}\\par", u"a[-204]", true, u"",
       u"[-205] three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc d;
    ASSERT_EQ(d.Read(NotesRtf(c.Body)), rtf_ec_OK);
    EXPECT_EQ(d.Text(), c.Text);
    auto* note = ItemOf<TCustomRVNoteItemInfo>(d.Doc);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(dynamic_cast<TRVEndnoteItemInfo*>(note) != nullptr, c.Endnote);
    if (c.Endnote) {
      EXPECT_EQ(note->SeqName, u"@endnote@");
    }
    EXPECT_EQ(note->FormatString, c.Mark);
    EXPECT_EQ(TRTFDoc::TextOf(*note->GetDocument()), c.NoteText);
  }
}

// A note whose mark stands in a numbered, indented list item: its text is a story of its own and
// takes neither the item's number nor its indents, also where the note's mark comes before the
// note's first paragraph words (as office suites write it: the paragraph then has its own words'
// properties, the mark's included) or no paragraph words come at all.
TEST(RTFBuildNotesTest, ANoteInAListItemTakesNoneOfItsListOrIndents) {
  const std::string lists =
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
  struct Case {
    const char* Name;
    const char* Note;  // the note group's words
    std::u16string Text, NoteText;
    int LeftTw;  // the note paragraph's left indent
  };
  const Case cases[] = {
      {"endnote, mark before its paragraph", "\\ftnalt \\chftn\\pard\\plain\\li360{ }Note words", u"[-11]Step[-204]",
       u"[-205] Note words", 360},
      {"footnote, mark before its paragraph", "\\chftn\\pard\\plain{ }Note words", u"[-11]Step[-203]",
       u"[-205] Note words", 0},
      {"endnote, no paragraph words", "\\ftnalt \\chftn Note words", u"[-11]Step[-204]", u"[-205]Note words", 0},
      {"footnote, paragraph words first", "\\pard\\plain\\li360\\chftn Note words", u"[-11]Step[-203]",
       u"[-205]Note words", 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc d;
    ASSERT_EQ(
        d.Read(NotesRtf(lists + "\\pard\\ls1\\ilvl0\\li720\\fi-360 Step{\\chftn{\\footnote" + c.Note + "}}\\par")),
        rtf_ec_OK);
    EXPECT_EQ(d.Text(), c.Text);
    auto* note = ItemOf<TCustomRVNoteItemInfo>(d.Doc);
    ASSERT_NE(note, nullptr);
    TCustomRVData& text = *note->GetDocument();
    EXPECT_EQ(TRTFDoc::TextOf(text), c.NoteText);
    ASSERT_GT(text.ItemCount(), 0);
    for (int i = 1; i < text.ItemCount(); ++i) EXPECT_EQ(text.GetItem(i)->ParaNo, text.GetItem(0)->ParaNo);
    const TParaInfo* para = d.Sheet.ParaStyles()->Items(text.GetItem(0)->ParaNo);
    EXPECT_EQ(d.Sheet.GetAsTwips(para->LeftIndent), c.LeftTw);
    EXPECT_EQ(para->FirstIndent, 0);
  }
}

TEST(RTFBuildNotesTest, NoteInACellStaysInTheCellWithAProtectedReference) {
  TRTFDoc d;
  ASSERT_EQ(
      d.Read(NotesRtf("\\trowd\\cellx2000\\pard\\intbl a{\\chftn{\\footnote\\pard n\\par}}\\cell\\row\\pard\\par")),
      rtf_ec_OK);
  auto* table = ItemOf<TRVTableItemInfo>(d.Doc);
  ASSERT_NE(table, nullptr);
  TRVTableCellData* cell = table->GetCells(0, 0);
  auto* note = ItemOf<TRVFootnoteItemInfo>(*cell);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(TRTFDoc::TextOf(*note->GetDocument()), u"n");
  EXPECT_TRUE(d.Sheet.TextStyles()->Items(note->GetAssociatedTextStyleNo())->Protection.Contains(rvprDoNotAutoSwitch));
}

TEST(RTFBuildNotesTest, HeaderVariantsGoToTheirDocuments) {
  TRTFDoc d;
  TRVPlainFormattedData header{&d.Sheet}, headerFirst{&d.Sheet}, headerEven{&d.Sheet}, footer{&d.Sheet};
  TRVDataRootProperties* root = d.Doc.GetRootProperties();
  ASSERT_NE(root, nullptr);
  root->SetHeader(&header, rvhftNormal);
  root->SetHeader(&headerFirst, rvhftFirstPage);
  root->SetHeader(&headerEven, rvhftEvenPages);
  root->SetFooter(&footer, rvhftNormal);
  const std::string body =
      "\\facingp\\titlepg\\headery720{\\header\\pard normal\\par}{\\headerf\\pard first\\par}"
      "{\\headerl\\pard even\\par}{\\footerf\\pard lost\\par}{\\footer\\pard foot\\par}\\pard body\\par";
  ASSERT_EQ(d.Read(NotesRtf(body)), rtf_ec_OK);
  EXPECT_EQ(TRTFDoc::TextOf(header), u"normal");
  EXPECT_EQ(TRTFDoc::TextOf(headerFirst), u"first");
  EXPECT_EQ(TRTFDoc::TextOf(headerEven), u"even");
  EXPECT_EQ(TRTFDoc::TextOf(footer), u"foot");
  // A first-page footer without a document is not read, and its text does not reach the body.
  EXPECT_EQ(d.Text(), u"body");
  EXPECT_EQ(d.Props.GetHeaderYMM(), 13);
  root->SetHeader(nullptr, rvhftNormal);
  root->SetHeader(nullptr, rvhftFirstPage);
  root->SetHeader(nullptr, rvhftEvenPages);
  root->SetFooter(nullptr, rvhftNormal);
}

TEST(RTFBuildFieldsTest, HyperlinkTargets) {
  struct Case {
    const char* Name;
    std::string Instruction;
    std::u16string Target;
    std::u16string Hint;
  };
  const Case cases[] = {
      {"relative file and location", "HYPERLINK \"doc.rtf\" \\\\l \"part\"", u"/base/doc.rtf#part", u""},
      {"percent-encoded space", "HYPERLINK \"http://x.example/a%20b\"", u"http://x.example/a b", u""},
      {"location only", "HYPERLINK \\\\l \"part\"", u"#part", u""},
      {"hint", "HYPERLINK \"http://x.example/\" \\\\o \"tip\"", u"http://x.example/", u"tip"},
      {"escaped quote", "HYPERLINK \"http://x.example/a\\\\\"b\"", u"http://x.example/a\"b", u""},
      {"ref", "REF mark \\\\h", u"#mark", u""},
      {"pageref", "PAGEREF mark", u"#mark", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc d;
    d.Props.BasePath = u"/base/";
    ASSERT_EQ(d.Read(NotesRtf("{\\field{\\*\\fldinst " + c.Instruction + "}{\\fldrslt link}}\\par")), rtf_ec_OK);
    ASSERT_GE(d.Doc.ItemCount(), 1);
    EXPECT_EQ(d.Doc.GetItem(0)->Tag, c.Target);
    EXPECT_EQ(d.Doc.GetItem(0)->Hint, c.Hint);
  }
  // All of them in one document, each link's text in several runs and each link twice, the first
  // one's again at the end: every run takes its own link's target and hint; a second read with
  // another base path makes the relative targets anew (its first link the last one read before).
  std::string body;
  for (const Case& c : cases)
    for (int twice = 0; twice < 2; ++twice)
      body += "{\\field{\\*\\fldinst " + c.Instruction + "}{\\fldrslt {\\b L}{\\i M}N}} plain ";
  body += "{\\field{\\*\\fldinst " + cases[0].Instruction + "}{\\fldrslt {\\b L}}}\\par";
  TRTFDoc d;
  for (const char16_t* base : {u"/base/", u"/other/"}) {
    const std::u16string basePath = base;
    SCOPED_TRACE(std::string(basePath.begin(), basePath.end()));
    d.Props.BasePath = basePath;
    d.Doc.Clear();
    ASSERT_EQ(d.Read(NotesRtf(body)), rtf_ec_OK);
    std::vector<std::pair<std::u16string, std::u16string>> links;
    for (int i = 0; i < d.Doc.ItemCount(); ++i)
      if (d.Doc.GetItemTextW(i).find(u"plain") == std::u16string::npos)
        links.emplace_back(d.Doc.GetItem(i)->Tag, d.Doc.GetItem(i)->Hint);
    ASSERT_EQ(links.size(), std::size(cases) * 2 * 3 + 1);
    for (std::size_t i = 0; i < links.size(); ++i) {
      SCOPED_TRACE(i);
      const Case& c = cases[i / 6 < std::size(cases) ? i / 6 : 0];
      std::u16string target = c.Target;
      if (target.rfind(u"/base/", 0) == 0) target = basePath + target.substr(6);
      EXPECT_EQ(links[i].first, target);
      EXPECT_EQ(links[i].second, c.Hint);
    }
  }
  EXPECT_EQ(TRVRTFReaderProperties::MakeAbsolutePath(u"/x.html", u"http://h.example/dir/"), u"http://h.example/x.html");
  EXPECT_EQ(TRVRTFReaderProperties::MakeAbsolutePath(u"http://o.example/", u"/base/"), u"http://o.example/");
}

TEST(RTFBuildFieldsTest, ALinkReachesItsTextAtAnyDepthAndEndsWithItsGroup) {
  // Text in groups within the link's result is linked, also past a field of another kind nested
  // in it (whose own instruction is not the link's); text after the link, in groups or not, is
  // not, and neither is text in groups before it.
  const std::string link =
      "{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt in1 {in2 {{in3 }}"
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 9}}{{in4 }}}}}";
  TRTFDoc d;
  ASSERT_EQ(d.Read(NotesRtf("{{out1 }}" + link + "out2 {{out3 }}\\par")), rtf_ec_OK);
  int linked = 0, plain = 0;
  for (int i = 0; i < d.Doc.ItemCount(); ++i) {
    const std::u16string text = d.Doc.GetItemTextW(i);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    if (text.find(u"in") != std::u16string::npos) {
      EXPECT_EQ(d.Doc.GetItem(i)->Tag, u"http://x.example/");
      ++linked;
    } else if (text.find(u"out") != std::u16string::npos) {
      EXPECT_EQ(d.Doc.GetItem(i)->Tag, u"");
      ++plain;
    }
  }
  EXPECT_GE(linked, 1);
  EXPECT_GE(plain, 2);
}

TEST(RTFBuildFieldsTest, SequencePageAndBookmarks) {
  TRTFDoc d;
  const std::string body =
      "{\\*\\bkmkstart first}{\\*\\bkmkstart second}a "
      "{\\field{\\*\\fldinst SEQ Figure \\\\* ROMAN \\\\r 5}{\\fldrslt 1}} "
      "{\\field{\\*\\fldinst SEQ @footnote@}{\\fldrslt 1}} "
      "{\\field{\\*\\fldinst PAGE \\\\* roman}{\\fldrslt 1}} {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par";
  ASSERT_EQ(d.Read(NotesRtf(body)), rtf_ec_OK);
  auto* seq = ItemOf<TRVSeqItemInfo>(d.Doc);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->SeqName, u"Figure");
  EXPECT_EQ(seq->GetNumberType(), rvseqUpperRoman);
  EXPECT_TRUE(seq->Reset);
  EXPECT_EQ(seq->StartFrom, 5);
  auto* seq2 = ItemOf<TRVSeqItemInfo>(d.Doc, 1);
  ASSERT_NE(seq2, nullptr);
  EXPECT_EQ(seq2->SeqName, u"_@footnote@");
  auto* page = ItemOf<TRVPageNumberItemInfo>(d.Doc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->NumberType, rvpntLowerRoman);
  EXPECT_NE(ItemOf<TRVPageCountItemInfo>(d.Doc), nullptr);
  // Two bookmark starts before the first item: only the second is kept.
  ASSERT_NE(d.Doc.GetItem(0)->Checkpoint, nullptr);
  EXPECT_EQ(d.Doc.GetItem(0)->Checkpoint->Name, u"second");
  EXPECT_EQ(d.Doc.CPCount, 1);
}

TEST(RTFBuildNotesTest, NotesThatAreReplacedOrDroppedLeaveTheNumbering) {
  // An endnote replacing its footnote, then a further note; a note in a cell that no cell
  // definition takes (dropped at the row end), then a further note.
  const std::string cases[] = {
      "a{\\chftn{\\footnote\\ftnalt x\\par}}b{\\chftn{\\footnote y\\par}}c\\par",
      "\\trowd\\cellx1000\\pard\\intbl a\\cell b{\\chftn{\\footnote x\\par}}\\cell\\row\\pard c{\\chftn{\\footnote "
      "y\\par}}\\par",
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    TRTFDoc d;
    ASSERT_EQ(d.Read(NotesRtf(body)), rtf_ec_OK);
    EXPECT_NE(ItemOf<TCustomRVNoteItemInfo>(d.Doc), nullptr);
  }
}
