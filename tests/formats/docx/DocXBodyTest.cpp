#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/RVLabelItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVRTFTables.h"
#include "formats/docx/RVDocXWrite.h"
#include "support/DocTestUtil.h"

namespace {

std::string Body(TCustomRVData& Doc, TRVDocXSavingData& Data, bool Root = true) {
  TMemoryStream s;
  Doc.SaveOOXMLDocumentToStream(&s, u"", &Data, nullptr, clNone, /*HiddenParent=*/false, /*InCell=*/false, Root,
                                /*SelectionOnly=*/false);
  return StreamText(s);
}

std::string Body(TCustomRVData& Doc, bool Root = true) {
  TRVDocXSavingData data;
  return Body(Doc, data, Root);
}

int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// The numbers that follow Key in s, in order (occurrences without a number are skipped).
std::vector<int> NumbersAfter(const std::string& s, const std::string& Key) {
  std::vector<int> r;
  for (std::size_t p = s.find(Key); p != std::string::npos; p = s.find(Key, p + Key.size())) {
    const std::size_t d = p + Key.size();
    if (d < s.size() && s[d] >= '0' && s[d] <= '9') r.push_back(std::stoi(s.substr(d, 9)));
  }
  return r;
}

}  // namespace

// Which markers get a numbering of their own is one decision for both writers: the RTF list
// overrides and the DOCX numberings are the same in number, and every paragraph refers to the same
// id in both. A restarting marker of a picture counter list restarts nothing (its numbers are
// pictures), so its paragraph keeps its list's base numbering instead of taking the id of another
// list's.
TEST(DocXBody, MarkersGetTheSameNumberingsAsInRTF) {
  TTestDoc t;
  auto addList = [&](TRVListType Type) {
    TRVListInfo* list = t.Sheet.ListStyles()->Add();
    TRVListLevel* l = list->Levels()->Add();
    l->ListType = Type;
    l->FormatString = u"%0:s.";
    return list->GetIndex();
  };
  const int counter = addList(rvlstImageListCounter);
  const int decimal = addList(rvlstDecimal);
  struct Para {
    int List, StartFrom;
  };
  for (const Para& p : {Para{counter, 3}, Para{decimal, -1}, Para{decimal, 5}, Para{decimal, -1}}) {
    t.Doc.AddNL(u"item", 0, 0);
    t.Doc.SetListMarkerInfo(t.Doc.ItemCount() - 1, p.List, 0, p.StartFrom < 0 ? 1 : p.StartFrom, 0, p.StartFrom >= 0);
  }

  TMemoryStream rtfStream;
  TRVRTFSavingData rtfData;
  ASSERT_TRUE(t.Doc.SaveRTFToStream(&rtfStream, false, 0, clWindow, nullptr, &rtfData, rvrtfdtMain, true, false));
  const std::string rtf = StreamText(rtfStream);

  TRVDocXSavingData data;
  TRVRTFTables tables;
  t.Doc.MakeRTFTables(&tables, data.ListOverrideOffsetsList1.get(), /*AddDefColors=*/false);
  t.Doc.FillRTFTables(&tables, data.ListOverrideOffsetsList1.get());
  TMemoryStream numbering;
  rvdocxwriter::SaveOOXMLListTable(t.Doc, &numbering, &data, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::string n = StreamText(numbering);
  const std::string body = Body(t.Doc, data);

  // The counter list's base, the decimal list's base and the decimal list's restart at 5.
  EXPECT_EQ(Count(rtf, "{\\listoverride\\"), 3) << rtf;
  EXPECT_EQ(Count(n, "<w:num "), 3) << n;
  EXPECT_NE(rtf.find("\\levelstartat5}\\ls3}"), std::string::npos) << rtf;
  EXPECT_NE(n.find("<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride "
                   "w:val=\"5\"/>"),
            std::string::npos)
      << n;
  // The counter marker writes its picture in RTF, no override reference; the decimal paragraphs
  // refer to the same ids in both, the one after the restart to the restart's.
  const std::vector<int> docxIds = NumbersAfter(body, "<w:numId w:val=\"");
  EXPECT_EQ(docxIds, (std::vector<int>{1, 2, 3, 3})) << body;
  EXPECT_EQ(NumbersAfter(rtf, "\\ls"), (std::vector<int>{1, 2, 3, 2, 3, 3})) << rtf;
}

TEST(DocXBody, EmptyDocumentWritesRootAndBodyOnly) {
  TTestDoc t;
  const std::string r = Body(t.Doc);
  EXPECT_EQ(r.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << r;
  EXPECT_NE(r.find("<w:document "), std::string::npos) << r;
  EXPECT_NE(r.find(" mc:Ignorable=\"wp14\"><w:body></w:body></w:document>"), std::string::npos) << r;
  EXPECT_EQ(r.find("<w:p"), std::string::npos) << r;
}

TEST(DocXBody, ParagraphsRunsAndPreservedBlanks) {
  TTestDoc t;
  t.Doc.AddNL(u"Hello <world>", 0, 0);
  t.Doc.AddNL(u" next run ", 0, -1);
  t.Doc.AddNL(u"second", 0, 0);
  const std::string r = Body(t.Doc, /*Root=*/false);
  EXPECT_EQ(Count(r, "<w:p>"), 2) << r;
  EXPECT_EQ(Count(r, "</w:p>"), 2) << r;
  EXPECT_NE(r.find("<w:t>Hello &lt;world&gt;</w:t>"), std::string::npos) << r;
  EXPECT_NE(r.find("<w:t xml:space=\"preserve\"> next run </w:t>"), std::string::npos) << r;
  // Without the root flag there is no declaration and no body.
  EXPECT_EQ(r.find("<?xml"), std::string::npos);
  EXPECT_EQ(r.find("<w:body>"), std::string::npos);
}

// A run's text element holds what the shared text encoder makes of the text (control characters
// as "?", tabs kept, UTF-8 with surrogate pairs joined and lone halves as U+FFFD, entities), and
// keeps its blanks when it starts or ends with one.
TEST(DocXBody, RunTextIsEncodedAsTheSharedEncoderDoes) {
  const std::u16string cases[] = {
      u"plain words",
      u"a & b < c > d \"q\" 'a'",
      u"tab\there, bell\x07, nul\x01, delete\x7F",
      u"caf\u00E9 \u0416\u0438\u0437\u043D\u044C \u20AC \u4E2D",
      u"pair \xD83D\xDE00 lone high \xD83D! lone low \xDE00.",
      u"\xD83D",
      u"non-characters \xFFFE\xFFFF end",
      u" leading and trailing ",
      u"&&&<<<>>>",
  };
  for (const std::u16string& text : cases) {
    TTestDoc t;
    t.Doc.AddNL(text, 0, 0);
    ASSERT_EQ(t.Doc.ItemCount(), 1);
    const std::u16string held = t.Doc.GetItemTextW(0);  // the document's own form of the text
    const std::string r = Body(t.Doc, /*Root=*/false);
    const bool blanks = held.front() == u' ' || held.back() == u' ';
    const std::string expected = std::string(blanks ? "<w:t xml:space=\"preserve\">" : "<w:t>") +
                                 std::string(OOXMLEncodeText(held)) + "</w:t></w:r></w:p>";
    EXPECT_NE(r.find(expected), std::string::npos) << r;
  }
}

// Runs of styles in turn each carry their own style's properties, however often a style recurs.
TEST(DocXBody, RunsOfStylesInTurnKeepTheirOwnProperties) {
  TTestDoc t;
  t.Sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
  t.Sheet.TextStyles()->Items(2)->Style = TFontStyles{fsItalic};
  for (int i = 0; i < 3; ++i)
    for (int s : {0, 1, 2}) t.Doc.AddNL(u"w" + std::u16string(1, static_cast<char16_t>(u'0' + s)), s, -1);
  const std::string r = Body(t.Doc, /*Root=*/false);
  EXPECT_EQ(Count(r, "<w:r><w:t>w0</w:t>"), 3) << r;
  const std::size_t first1 = r.find("<w:rPr><w:b/>"), first2 = r.find("<w:rPr><w:i/>");
  ASSERT_NE(first1, std::string::npos) << r;
  ASSERT_NE(first2, std::string::npos) << r;
  EXPECT_EQ(Count(r, r.substr(first1, r.find("w1", first1) + 2 - first1)), 3) << r;
  EXPECT_EQ(Count(r, r.substr(first2, r.find("w2", first2) + 2 - first2)), 3) << r;
  EXPECT_EQ(Count(r, "<w:b/>"), 3) << r;
  EXPECT_EQ(Count(r, "<w:i/>"), 3) << r;
}

TEST(DocXBody, LineBreaksPageBreaksAndBookmarks) {
  TTestDoc t;
  t.Doc.AddNL(u"first", 0, 0);
  t.Doc.AddNL(u"broken", 0, 0);
  t.Doc.GetItem(1)->SetBR(/*Value=*/true);
  t.Doc.AddNL(u"page", 0, 0);
  t.Doc.GetItem(2)->SetPageBreakBefore(/*Value=*/true);
  t.Doc.SetCheckpointInfo(0, u"", u"my mark!", /*ARaiseEvent=*/false);
  t.Doc.SetCheckpointInfo(2, u"", u"", /*ARaiseEvent=*/false);
  TRVDocXSavingData data;
  const std::string r = Body(t.Doc, data, /*Root=*/false);
  EXPECT_NE(r.find("<w:r><w:br/></w:r>"), std::string::npos) << r;
  EXPECT_NE(r.find("</w:p><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p>"), std::string::npos) << r;
  // A named checkpoint gives one bookmark and advances the index; an unnamed one gives nothing.
  EXPECT_NE(r.find("<w:bookmarkStart w:id=\"0\" w:name=\"my_mark_\"/><w:bookmarkEnd w:id=\"0\"/>"), std::string::npos)
      << r;
  EXPECT_EQ(data.BookmarkIndex, 1);
  EXPECT_EQ(Count(r, "<w:p>"), 3) << r;
}

TEST(DocXBody, NeighbouringLinksShareOneElementAndParagraphEndsCloseIt) {
  TTestDoc t;
  t.Sheet.TextStyles()->Items(1)->Jump = true;
  t.Doc.AddNL(u"a", 1, 0, u"http://x.example/#top");
  t.Doc.AddNL(u"b", 1, -1, u"http://x.example/#top");
  t.Doc.AddNL(u"c", 1, 0, u"http://x.example/#top");
  TRVDocXSavingData data;
  const std::string r = Body(t.Doc, data, /*Root=*/false);
  EXPECT_EQ(Count(r, "<w:hyperlink r:id=\"hrId1\" w:anchor=\"top\">"), 1) << r;
  EXPECT_EQ(Count(r, "<w:hyperlink r:id=\"hrId2\" w:anchor=\"top\">"), 1) << r;
  EXPECT_EQ(Count(r, "</w:hyperlink></w:p>"), 2) << r;
  TRVStringList* links = data.CurCatalog()->Hyperlinks();
  ASSERT_EQ(links->Count(), 2);
  EXPECT_EQ(links->Get(0), u"http://x.example/");
}

// A label writes its text in a run of its text style; a border becomes the run's border.
TEST(DocXBody, LabelWithBorderWritesARunBorder) {
  TTestDoc t;
  t.Doc.AddNL(u"before ", 0, 0);
  auto* label = new TRVLabelItemInfo(&t.Doc, 0, u"A&B");
  label->BorderWidth = 2;  // 30 twips: 12 eighths of a point
  label->Spacing = 4;      // 3 points
  label->BorderColor = 0x00FF00;
  label->SetSameAsPrev(/*Value=*/true);
  t.Doc.AddItem(u"", label);
  const std::string r = Body(t.Doc, /*Root=*/false);
  EXPECT_NE(r.find("<w:r><w:rPr><w:bdr w:val=\"single\" w:sz=\"12\" w:space=\"3\" w:color=\"00FF00\"/>"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("<w:t>A&amp;B</w:t></w:r></w:p>"), std::string::npos) << r;
}
