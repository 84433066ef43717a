#include "../../support/HTMLCheck.h"
#include "TableTestUtil.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVPlainText.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace {

std::string Text(TMemoryStream& m) {
  return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

std::u16string Text16(TMemoryStream& m) {
  return std::u16string(static_cast<const char16_t*>(m.Memory()), static_cast<std::size_t>(m.GetSize() / 2));
}

TRVSaveOptions Opts(std::initializer_list<TRVSaveOption> l) {
  TRVSaveOptions o;
  for (auto x : l) o.Include(x);
  return o;
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The table alone, as the document writer would ask it.
std::string TableHTML(TTableDoc& d, TRVTableItemInfo* t, const TRVSaveOptions& o, bool UseCSS) {
  TMemoryStream m;
  int n = 0;
  t->SaveToHTML(&m, &d.Doc, 0, u"", u"", u"img", n, clWhite, o, UseCSS, nullptr, nullptr);
  return Text(m);
}

// "a1 b1 / a2 b2" with the left column merged down: a 2 x 2 grid with a row-spanning cell.
TRVTableItemInfo* RowSpanTable(TTableDoc& d) {
  TRVTableItemInfo* t = d.AddTable(
      2, 2, [](int r, int c) { return std::u16string(1, char16_t(u'a' + c)) + std::u16string(1, char16_t(u'1' + r)); });
  t->GetRows()->MergeCells(0, 0, 1, 2, true, false);
  EXPECT_TRUE(CheckTableInvariants(*t));
  return t;
}

}  // namespace

TEST(TableHTML, RowSpanningCellAndGrid) {
  TTableDoc d;
  TRVTableItemInfo* t = RowSpanTable(d);
  const std::string html = TableHTML(d, t, {}, false);
  EXPECT_TRUE(Has(html, "<td rowspan=2")) << html;
  auto count = [&html](const std::string& part) {
    int n = 0;
    for (std::size_t p = html.find(part); p != std::string::npos; p = html.find(part, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<tr"), 2);
  EXPECT_EQ(count("<td"), 3);  // the covered position writes nothing
  EXPECT_EQ(count("</td>\r\n"), 3);
  EXPECT_FALSE(Has(html, "colspan"));
  EXPECT_TRUE(Has(html,
                  "<table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">\r\n<tr valign=top>\r\n"
                  "<td rowspan=2>"))
      << html;
  const std::string xhtml = TableHTML(d, t, Opts({rvsoXHTML}), false);
  EXPECT_TRUE(Has(xhtml, "<td rowspan=\"2\"")) << xhtml;
  if (XmlLintPresent()) {
    EXPECT_TRUE(XHTMLWellFormed("table", "<?xml version=\"1.0\"?>\n<div>" + xhtml + "</div>"));
  }
  if (Html5libPresent()) {
    EXPECT_TRUE(HTMLParsesCleanly(
        "table", "<!DOCTYPE html><html><head><title>t</title></head><body>" + html + "</body></html>"));
  }
}

TEST(TableHTML, BordersInAttributesAndCSS) {
  TTableDoc d;
  TRVTableItemInfo* t = d.AddTable(1, 1, [](int, int) { return u"x"; });
  t->SetBorderWidth(0);
  t->SetCellBorderWidth(1);
  EXPECT_TRUE(Has(TableHTML(d, t, {}, false), "<table border=0 "));
  const std::string css = TableHTML(d, t, {}, true);
  EXPECT_TRUE(Has(css, "<table border=1 ")) << css;
  EXPECT_TRUE(Has(css, "style=\"border-width: 0px;")) << css;
  EXPECT_TRUE(Has(css, "border-style: inset;")) << css;  // the cells' lowered borders
  // Sizes in CSS leave the padding and spacing attributes out.
  EXPECT_FALSE(Has(TableHTML(d, t, Opts({rvsoMarkersAsText}), true), "cellpadding"));
  // An empty cell holds a line break.
  t->GetCells(0, 0)->Clear();
  EXPECT_TRUE(Has(TableHTML(d, t, {}, false), "<td><br>\r\n</td>"));
  EXPECT_TRUE(Has(TableHTML(d, t, Opts({rvsoXHTML}), false), "<td><br />\r\n</td>"));
}

TEST(TableHTML, PlainTextSeparators) {
  TTableDoc d;
  TRVTableItemInfo* t = d.AddTable(
      2, 2, [](int r, int c) { return std::u16string(1, char16_t(u'a' + c)) + std::u16string(1, char16_t(u'1' + r)); });
  EXPECT_EQ(t->AsText(&d.Doc, 0, u"", nullptr), u"a1\r\nb1\r\na2\r\nb2");
  t->SetTextColSeparator(u"\t");
  t->SetTextRowSeparator(u"|");
  EXPECT_EQ(t->AsText(&d.Doc, 0, u"", nullptr), u"a1\tb1|a2\tb2");
  // A cell spanning two columns keeps the separator of the position it covers.
  t->GetRows()->MergeCells(0, 0, 2, 1, true, false);
  // (The merge appended b1's text to a1 as a paragraph of its own.)
  EXPECT_EQ(t->AsText(&d.Doc, 0, u"", nullptr), u"a1\r\nb1\t|a2\tb2");

  // A selection of one cell: its text and one row separator.
  d.Doc.GetRootState()->Options.Include(rvoAllowSelection);
  t->Select(1, 1, 0, 0);
  TMemoryStream m;
  TRVTextSavingData data;
  t->SaveTextSelectionW(&m, &d.Doc, &data);
  EXPECT_EQ(Text16(m), u"b2|");
  // Two rows: the merged cell meets the selection through the position it covers.
  t->Select(0, 1, 1, 0);
  TMemoryStream m2;
  t->SaveTextSelectionW(&m2, &d.Doc, &data);
  EXPECT_EQ(Text16(m2), u"a1\r\nb1|b2|");
}

TEST(TableHTML, PlainTextOfADocumentWithNotesInCells) {
  // "a", a table whose cells hold a footnote and an endnote, "b" with an endnote. The file's
  // signature starts it and nowhere else; the cell's endnote text is listed after the document
  // with the others, in the document's order.
  TTableDoc d;
  const auto note = [](TCustomRVData* In, TCustomRVNoteItemInfo* Note, const char16_t* Text) {
    Note->GetDocument()->AddNL(Text, 0, 0);
    Note->ParaNo = -1;
    In->AddItem(u"", Note);
  };
  d.Doc.AddNL(u"a", 0, 0);
  TRVTableItemInfo* t = d.AddTable(1, 2, [](int, int c) { return c ? u"y" : u"x"; });
  note(t->GetCells(0, 0), new TRVFootnoteItemInfo(t->GetCells(0, 0)), u"in x");
  note(t->GetCells(0, 1), new TRVEndnoteItemInfo(t->GetCells(0, 1)), u"in y");
  d.Doc.AddNL(u"b", 0, 0);
  note(&d.Doc, new TRVEndnoteItemInfo(&d.Doc), u"in b");
  TMemoryStream m;
  ASSERT_TRUE(d.Doc.SaveTextToStreamW(u"", &m, 9, /*SelectionOnly=*/false, /*TextOnly=*/false, /*ForANSI=*/false,
                                      /*UnicodeWriteSignature=*/true, /*Root=*/true));
  EXPECT_EQ(Text16(m), u"\uFEFFa\r\nx [in x]\r\ny[i]\r\nb[ii]\r\n---\r\nin y\r\nin b");
}

TEST(TableHTML, InsideDocumentWriters) {
  TTableDoc d;
  d.Doc.AddNL(u"before", 0, 0);
  RowSpanTable(d);
  d.Doc.AddNL(u"after", 0, 0);
  TMemoryStream attr, css;
  int n = 0;
  TColor cur = clNone;
  ASSERT_TRUE(d.Doc.SaveHTMLToStream(&attr, u"", nullptr, nullptr, 0, 0, 0, 0, n, clWhite, Opts({rvsoXHTML, rvsoUTF8}),
                                     u"", u"t"));
  ASSERT_TRUE(d.Doc.SaveHTMLToStreamEx(&css, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clWhite,
                                       Opts({rvsoXHTML, rvsoUTF8}), {}, {}, {}, u"", u"t"));
  for (auto* m : {&attr, &css}) {
    const std::string s = Text(*m);
    EXPECT_TRUE(Has(s, "rowspan=\"2\"")) << s;
    EXPECT_LT(s.find("before"), s.find("<table"));
    EXPECT_LT(s.find("</table>"), s.find("after"));
    if (XmlLintPresent()) {
      EXPECT_TRUE(XHTMLWellFormed(m == &attr ? "doc-table-attr" : "doc-table-css", s));
    }
  }
  if (Html5libPresent()) {
    TMemoryStream a, c;
    ASSERT_TRUE(d.Doc.SaveHTMLToStream(&a, u"", nullptr, nullptr, 0, 0, 0, 0, n, clWhite, Opts({rvsoUTF8}), u"", u"t"));
    ASSERT_TRUE(d.Doc.SaveHTMLToStreamEx(&c, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clWhite,
                                         Opts({rvsoUTF8}), {}, {}, {}, u"", u"t"));
    EXPECT_TRUE(HTMLParsesCleanly("doc-table-attr", Text(a)));
    EXPECT_TRUE(HTMLParsesCleanly("doc-table-css", Text(c)));
  }
}

// The sample that tests/html_readers.sh opens in independent readers: a paragraph, the 2 x 2 table
// with a row-spanning cell and a paragraph after it, in both writers. Written only when the
// script names a folder.
TEST(TableHTML, SampleForReaders) {
  const char* dir = std::getenv("TAVRELO_HTML_SAMPLE_DIR");
  if (!dir) GTEST_SKIP() << "written for tests/html_readers.sh only";
  TTableDoc d;
  d.Doc.AddNL(u"before", 0, 0);
  RowSpanTable(d);
  d.Doc.AddNL(u"after", 0, 0);
  int n = 0;
  TColor cur = clNone;
  const std::u16string base = Utf8ToUnicode(dir);
  ASSERT_TRUE(d.Doc.SaveHTML(base + u"/attr.html", u"t", nullptr, 0, 0, 0, 0, n, clWhite, Opts({rvsoUTF8}), u"img"));
  ASSERT_TRUE(d.Doc.SaveHTMLEx(base + u"/css.html", u"t", nullptr, 0, 0, 0, 0, n, cur, clWhite, Opts({rvsoUTF8}), {},
                               {}, {}, u"img"));
}
