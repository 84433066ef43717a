#include "formats/html/RVHtmlImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVReadLimits.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditHTMLHook.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/DragDrop.h"
#include "support/PhotoSamples.h"

namespace {

class HTMLImport : public ::testing::Test {
 protected:
  void SetUp() override {
    Viewer = std::make_unique<TViroZere>(nullptr);
    Viewer->SetStyle(&Sheet);
    Importer.ViroZere = Viewer.get();
  }
  TCustomRVData& Doc() { return *Viewer->GetRVData(); }
  void Load(const std::string& Html) { Importer.LoadHtml(Html); }

  // The items of a document, one per entry: "|" before an item that starts a paragraph, "/"
  // before one that starts a line in it; text in quotes, "*" for a list marker with its level and
  // counter, "img", "hr", "table RxC".
  static std::string Dump(TCustomRVData& D) {
    std::string s;
    for (int i = 0; i < D.ItemCount(); ++i) {
      TCustomRVItemInfo* it = D.GetItem(i);
      if (i > 0) s += ' ';
      if (D.IsParaStart(i))
        s += '|';
      else if (D.IsFromNewLine(i))
        s += '/';
      if (it->StyleNo >= 0)
        s += "\"" + UnicodeToUtf8(D.GetItemTextW(i)) + "\"";
      else if (it->StyleNo == ItemKindListMarker) {
        auto* m = static_cast<TRVMarkerItemInfo*>(it);
        s += "*" + std::to_string(m->Level) + ":" + std::to_string(m->StartFrom);
      } else if (it->StyleNo == ItemKindPicture || it->StyleNo == ItemKindHotPicture)
        s += "img";
      else if (it->StyleNo == ItemKindHorizontalLine)
        s += "hr";
      else if (auto* t = dynamic_cast<TRVTableItemInfo*>(it))
        s += "table " + std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount());
      else
        s += "?";
    }
    return s;
  }
  TFontInfo* FontOf(int ItemNo) { return Sheet.TextStyles()->Items(Doc().GetItem(ItemNo)->StyleNo); }

  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> Viewer;
  TRvHtmlImporter Importer{nullptr};
};

TEST_F(HTMLImport, TextParagraphsAndLineBreaks) {
  const struct {
    const char* Html;
    const char* Items;
  } cases[] = {
      // The blank between two inline elements reaches the next text.
      {"<p><b>a</b> <i>b</i></p>", "|\"a\" \" b\""},
      {"<p>one</p><p>two</p>", "|\"one\" |\"two\""},
      {"<br>x", "|\"\" /\"x\""},
      {"<p>a<br>b</p>", "|\"a\" /\"b\""},
      {"<pre>l1\nl2\n</pre>", "|\"l1\" |\"\" \"l2\" |\"\""},
      {"a<script>b<c>d</script>e<noembed>f</noembed>", "|\"ae\""},
      {"<title>T <i>x</i></title>body", "|\"body\""},
      {"<unknown>a</unknown> b", "|\"a b\""},
      {"<hr><p>x</p>", "|hr |\"x\""},
      // End tags without start tags change nothing.
      {"</div></p></table></td></ul>x", "|\"x\""},
  };
  for (const auto& c : cases) {
    Load(c.Html);
    EXPECT_EQ(Dump(Doc()), c.Items) << c.Html;
  }
}

TEST_F(HTMLImport, TextStylesFromTags) {
  Load("<h2>H</h2>n<b>b<i>bi</b>i</i><font size=+1 color=red face='Arial, x'>f</font><sup>s</sup>");
  ASSERT_EQ(Dump(Doc()), "|\"H\" |\"n\" \"b\" \"bi\" \"i\" \"f\" \"s\"");
  EXPECT_EQ(FontOf(0)->GetSize(), 24);
  EXPECT_EQ(FontOf(0)->Style, TFontStyles{fsBold});
  EXPECT_EQ(Sheet.ParaStyles()->Items(Doc().GetItem(0)->ParaNo)->OutlineLevel, 2);
  EXPECT_EQ(FontOf(1)->GetSize(), 12);
  EXPECT_EQ(FontOf(1)->Style, TFontStyles{});
  EXPECT_EQ(FontOf(1)->FontName, u"Times New Roman");
  EXPECT_EQ(FontOf(3)->Style, (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(FontOf(4)->Style, TFontStyles{fsItalic});
  EXPECT_EQ(FontOf(5)->FontName, u"Arial");
  EXPECT_EQ(FontOf(5)->GetSize(), 14);
  EXPECT_EQ(FontOf(5)->Color, clRed);
  EXPECT_EQ(FontOf(6)->SubSuperScriptType, rvsssSuperScript);
  EXPECT_EQ(Sheet.ParaStyles()->Items(Doc().GetItem(1)->ParaNo)->OutlineLevel, 0);
}

// The style sheet our own export writes: its classes give the text and paragraph styles.
TEST_F(HTMLImport, ExportedStyleSheetClasses) {
  Load(
      "<html><head><style type=\"text/css\">\n<!--\nbody { font-family: 'Arial'; font-size: 10pt; }\n"
      "span.rvts1 { font-weight: bold; color: #ff0000; font-family: 'Courier New'; }\n.rvps1 { text-align: center; "
      "}\n-->\n</style></head>"
      "<body><p class=rvps1><span class=rvts1>x</span> y</p><p class=rvps9>z</p></body></html>");
  ASSERT_EQ(Dump(Doc()), "|\"x\" \" y\" |\"z\"");
  EXPECT_TRUE(FontOf(0)->Style.Contains(fsBold));
  EXPECT_EQ(FontOf(0)->Color, clRed);
  EXPECT_EQ(FontOf(1)->GetSize(), 10);
  EXPECT_FALSE(FontOf(1)->Style.Contains(fsBold));
  // Fonts keep their names as the page spells them.
  EXPECT_EQ(FontOf(0)->FontName, u"Courier New");
  EXPECT_EQ(FontOf(1)->FontName, u"Arial");
  EXPECT_EQ(Sheet.ParaStyles()->Items(Doc().GetItem(0)->ParaNo)->Alignment, rvaCenter);
  // A class beyond the sheet's: the paragraph is an ordinary one.
  EXPECT_EQ(Sheet.ParaStyles()->Items(Doc().GetItem(2)->ParaNo)->Alignment, rvaLeft);
}

// A document of style templates reads a page as paragraphs of its "Normal" template (which the
// style list then names), with the page's own formatting over it; links take "Hyperlink".
TEST_F(HTMLImport, AStyleTemplateDocumentReadsThePageAsItsNormalTemplate) {
  Viewer->SetUseStyleTemplates(true);
  TRVStyleTemplate* normal = Sheet.StyleTemplates()->Add();
  normal->SetName(u"Normal");
  normal->SetKind(rvstkPara);
  TRVStyleTemplate* link = Sheet.StyleTemplates()->Add();
  link->SetName(u"Hyperlink");
  link->SetKind(rvstkText);
  Load(
      "<html><head><style type=\"text/css\">\n<!--\nbody { font-family: 'Arial'; font-size: 10pt; }\n"
      "span.rvts1 { font-weight: bold; }\n.rvps1 { text-align: center; }\n-->\n</style></head>"
      "<body><p class=rvps1><span class=rvts1>x</span> y</p><p>z <b>w</b> <a href=\"https://example.org/\">v</a>"
      "</p></body></html>");
  ASSERT_EQ(Dump(Doc()), "|\"x\" \" y\" |\"z \" \"w\" \" \" \"v\"");
  for (int i = 0; i < Doc().ItemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Sheet.ParaStyles()->Items(Doc().GetItem(i)->ParaNo)->StyleTemplateId, normal->GetId());
    EXPECT_EQ(FontOf(i)->ParaStyleTemplateId, normal->GetId());
    EXPECT_EQ(FontOf(i)->StyleTemplateId, FontOf(i)->Jump ? link->GetId() : -1);
  }
  EXPECT_TRUE(FontOf(0)->Style.Contains(fsBold));
  EXPECT_TRUE(FontOf(3)->Style.Contains(fsBold));
  EXPECT_EQ(Sheet.ParaStyles()->Items(Doc().GetItem(0)->ParaNo)->Alignment, rvaCenter);
}

TEST_F(HTMLImport, HyperlinksAndCheckpoints) {
  Importer.BasePath = u"/pages/";
  Load(
      "<a href='x.html'>one<a href='y'>two</a></a><a name=n>c</a><a href='#t' name=m>l</a>"
      "<a href=''>plain</a>after");
  ASSERT_EQ(Dump(Doc()), "|\"one\" \"two\" \"c\" \"l\" \"plainafter\"");
  EXPECT_EQ(Doc().GetItemTag(0), u"/pages/x.html");
  EXPECT_EQ(Doc().GetItemTag(1), u"/pages/x.html");
  EXPECT_TRUE(FontOf(0)->Jump);
  EXPECT_EQ(FontOf(0)->Color, clBlue);
  EXPECT_EQ(FontOf(0)->Style, TFontStyles{fsUnderline});
  EXPECT_EQ(Doc().GetItemTag(2), u"");
  EXPECT_FALSE(FontOf(2)->Jump);
  EXPECT_EQ(Doc().GetItemTag(3), u"#t");
  // An empty target opens no link, so the text after it is not left in link style.
  EXPECT_FALSE(FontOf(4)->Jump);
  int checkpoints = 0;
  for (int i = 0; i < Doc().ItemCount(); ++i)
    if (Doc().GetItem(i)->Checkpoint) ++checkpoints;
  EXPECT_EQ(checkpoints, 1);
  // Without automatic hyperlinks and without a handler the tag is the completed target.
  Importer.Options.Exclude(rvhtmloAutoHyperlinks);
  Load("<a href='z'>t</a>");
  EXPECT_EQ(Doc().GetItemTag(0), u"/pages/z");
}

// A blank between text and a link (as clipboard HTML has it after a closed element) belongs to the
// text before: the link's text starts with its first letter; at a paragraph's start it goes.
TEST_F(HTMLImport, TheBlankBeforeALinkStaysOutsideIt) {
  struct TCase {
    const char* Html;
    const char* Items;
  };
  const TCase cases[] = {
      {"<p><b>See</b> <a href='x'>site</a> now</p>", "|\"See\" \" \" \"site\" \" now\""},
      {"<p><b>See</b>\n<a href='x'>site</a></p>", "|\"See\" \" \" \"site\""},
      {"<p>Visit <a href='x'>site</a></p>", "|\"Visit \" \"site\""},
      {"<p> <a href='x'>site</a></p>", "|\"site\""},
      {"<p>one</p> <a href='x'>site</a>", "|\"one\" |\"site\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    EXPECT_EQ(Dump(Doc()), c.Items);
    for (int i = 0; i < Doc().ItemCount(); ++i)
      if (Doc().GetItemTag(i) == u"x") {
        EXPECT_TRUE(FontOf(i)->Jump);
        EXPECT_EQ(Doc().GetItemTextW(i), u"site");
      } else {
        EXPECT_FALSE(FontOf(i)->Jump) << i;
      }
  }
}

TEST_F(HTMLImport, ListsAndQuotes) {
  Load(
      "<ul><li>a<ul><li>b<ul><li>c</ul></ul></ul>"
      "<ol start=5><li>five<li value=10>ten<li>eleven</ol>"
      "<ul><li><p>p1</p><p>p2</p></ul><blockquote>q</blockquote>");
  EXPECT_EQ(Dump(Doc()),
            "|*0:1 \"a\" |*1:1 \"b\" |*2:1 \"c\" |*0:5 \"five\" |*0:10 \"ten\" |*0:11 \"eleven\" "
            "|*0:1 \"p1\" |\"p2\" |*0:1 \"q\"");
  TRVListInfos* lists = Sheet.ListStyles();
  ASSERT_EQ(lists->Count(), 4);
  TRVListLevelCollection* nested = lists->Items(0)->Levels();
  ASSERT_EQ(nested->Count(), 3);
  EXPECT_EQ(nested->Items(0)->FormatString, u"\u00B7");
  EXPECT_EQ(nested->Items(1)->FormatString, u"o");
  EXPECT_EQ(nested->Items(2)->FormatString, u"\u00A7");
  EXPECT_EQ(lists->Items(1)->Levels()->Items(0)->ListType, rvlstDecimal);
  TRVListLevel* quote = lists->Items(3)->Levels()->Items(0);
  EXPECT_EQ(quote->FormatString, u"");
  EXPECT_EQ(quote->MarkerIndent, Sheet.PixelsToUnits(24));
  EXPECT_EQ(quote->LeftIndent, Sheet.PixelsToUnits(48));
  // An item outside any list keeps its text; no marker points at a level that does not exist.
  Load("<li>x");
  EXPECT_EQ(Dump(Doc()), "|\"x\"");
  // Without enforced levels a second list of the same kind and depth shares the first's level.
  Importer.EnforceListLevels = false;
  Load("<ul><li>a</ul><ul><li>b</ul>");
  EXPECT_EQ(Dump(Doc()), "|*0:1 \"a\" |*0:1 \"b\"");
  EXPECT_EQ(Sheet.ListStyles()->Count(), 1);
  EXPECT_EQ(Sheet.ListStyles()->Items(0)->Levels()->Count(), 1);
}

// A page written over several lines puts line breaks between a block's end and a list, and
// between the list's tags and its text: like any blank at a paragraph's start, they give no space
// before an item's text, whatever came before the list and whatever the item starts with.
TEST_F(HTMLImport, BlanksBeforeAListItemsTextAreDropped) {
  const struct {
    const char* Html;
    const char* Items;
  } cases[] = {
      {"<p>x</p>\n<ul><li>a</li><li>b</li></ul>", "|\"x\" |*0:1 \"a\" |*0:2 \"b\""},
      {"<p>x</p>\n<ol><li>a</li><li>b</li></ol>", "|\"x\" |*0:1 \"a\" |*0:2 \"b\""},
      {"<h1>x</h1>\n<ul>\n  <li>\n   a</li><li> b</li></ul>", "|\"x\" |*0:1 \"a\" |*0:2 \"b\""},
      {"<div>x</div>\n<ol>\n<li>a\n<ul>\n<li>b</li></ul></li></ol>", "|\"x\" |*0:1 \"a\" |*1:1 \"b\""},
      {"<p>x</p>\n<ul><li> <b>a</b> b</li></ul>", "|\"x\" |*0:1 \"a\" \" b\""},
      {"<p>x</p>\n<ul><li><a href=\"u\">a</a> b</li></ul>", "|\"x\" |*0:1 \"a\" \" b\""},
      // Blanks inside the item's text stay.
      {"<ul><li>a <i>b</i></li></ul>", "|*0:1 \"a \" \"b\""},
  };
  for (const auto& c : cases) {
    Load(c.Html);
    EXPECT_EQ(Dump(Doc()), c.Items) << c.Html;
  }
}

// The blanks that end a line go as those that start it: before an item's end or the next item,
// a paragraph's or a cell's end, a line break, a nested list or table, also when an inline
// element closed after them. Preformatted text, no-break spaces and blanks inside a line stay.
TEST_F(HTMLImport, BlanksThatEndALineAreDropped) {
  const struct {
    const char* Html;
    const char* Items;
  } cases[] = {
      {"<ul><li>a </li><li>b\n</li></ul>", "|*0:1 \"a\" |*0:2 \"b\""},
      {"<ol><li>a <li>b </ol>after", "|*0:1 \"a\" |*0:2 \"b\" |\"after\""},
      {"<ul><li><b>a </b> </li></ul>", "|*0:1 \"a\""},
      {"<ul><li>a <ul><li>b </li></ul></li></ul>", "|*0:1 \"a\" |*1:1 \"b\""},
      {"<p>a </p><p><i>b </i>\n</p>", "|\"a\" |\"b\""},
      {"<h1>a </h1><div>b </div>c ", "|\"a\" |\"b\" |\"c\""},
      {"<p>a <br>b</p>", "|\"a\" /\"b\""},
      {"<p>a <table><tr><td>b</td></tr></table>", "|\"a\" |table 1x1"},
      {"<p>a <i>b</i> c</p>", "|\"a \" \"b\" \" c\""},
      {"<p>a&nbsp;</p>", "|\"a\u00a0\""},
      {"<pre>a  </pre>", "|\"a  \""},
  };
  for (const auto& c : cases) {
    Load(c.Html);
    EXPECT_EQ(Dump(Doc()), c.Items) << c.Html;
  }
  Load("<table><tr><td>a </td><td><b>b </b></td></tr><tr><td>c <td>d\n</table>");
  ASSERT_EQ(Dump(Doc()), "|table 2x2");
  auto* t = static_cast<TRVTableItemInfo*>(Doc().GetItem(0));
  EXPECT_EQ(Dump(*t->Cells(0, 0)), "|\"a\"");
  EXPECT_EQ(Dump(*t->Cells(0, 1)), "|\"b\"");
  EXPECT_EQ(Dump(*t->Cells(1, 0)), "|\"c\"");
  EXPECT_EQ(Dump(*t->Cells(1, 1)), "|\"d\"");
}

TEST_F(HTMLImport, Tables) {
  Load(
      "<table border=1 width='50%'>before<tr bgcolor=#ff0000><td colspan=2>a<td>b"
      "<tr><td width=100>c</table>after");
  ASSERT_EQ(Dump(Doc()), "|\"before\" |table 2x3 |\"after\"");
  auto* t = static_cast<TRVTableItemInfo*>(Doc().GetItem(1));
  EXPECT_EQ(t->GetBestWidth(), -50);
  EXPECT_EQ(t->GetBorderWidth(), Sheet.PixelsToUnits(1));
  ASSERT_NE(t->Cells(0, 0), nullptr);
  EXPECT_EQ(t->Cells(0, 1), nullptr);  // covered by the merged cell
  EXPECT_EQ(Dump(*t->Cells(0, 0)), "|\"a\"");
  EXPECT_EQ(Dump(*t->Cells(0, 2)), "|\"b\"");
  EXPECT_EQ(t->Cells(0, 2)->GetColor(), clRed);  // from the row
  EXPECT_EQ(Dump(*t->Cells(1, 0)), "|\"c\"");
  EXPECT_EQ(t->Cells(1, 0)->GetBestWidth(), Sheet.PixelsToUnits(100));
  EXPECT_EQ(t->Cells(1, 1)->ItemCount(), 1);  // left as it was made
  // Nested tables, an empty cell and a table never closed.
  Load(
      "<table><tr><td><table><tr><td>in</td></tr></table><td></td></tr></table>"
      "<table><tr><td>open");
  ASSERT_EQ(Dump(Doc()), "|table 1x2 |table 1x1");
  t = static_cast<TRVTableItemInfo*>(Doc().GetItem(0));
  EXPECT_EQ(Dump(*t->Cells(0, 0)), "|table 1x1");
  EXPECT_EQ(Dump(*t->Cells(0, 1)), "|\"\"");
  // A table started between the cells of another is not made, and its end tag leaves the other
  // one open: the cell after it still belongs to the outer table.
  Load("<table><tr><td>a</td><table><tr><td>b</td></tr></table><td>c</td></tr></table>after");
  ASSERT_EQ(Dump(Doc()), "|table 2x2 |\"after\"");
  t = static_cast<TRVTableItemInfo*>(Doc().GetItem(0));
  EXPECT_EQ(Dump(*t->Cells(1, 1)), "|\"c\"");
}

TEST_F(HTMLImport, HostileStructuresStayBounded) {
  // Spans far beyond the page, lists thousands deep.
  Load("<table><tr><td colspan=99999999 rowspan=99999999>a</table>");
  auto* t = static_cast<TRVTableItemInfo*>(Doc().GetItem(0));
  EXPECT_LE(static_cast<long long>(t->RowCount()) * t->ColCount(), 1000000);
  std::string lists;
  for (int i = 0; i < 5000; ++i) lists += "<ul><li>";
  Load(lists + "x");
  EXPECT_LE(Sheet.ListStyles()->Items(0)->Levels()->Count(), 64);
}

// Tables inside each other read as deep as the program lays out; one level more, and 10,000,
// refuse the page as nested too deep.
TEST_F(HTMLImport, TablesNestedBeyondTheDepthLaidOutRefuseThePage) {
  for (const int levels : {RVMaxNestingDepth, RVMaxNestingDepth + 1, 10000}) {
    SCOPED_TRACE(levels);
    std::string deep;
    for (int i = 0; i < levels; ++i) deep += "<table><tr><td>";
    deep += "x";
    RVTakeReadRefusal();
    if (levels > RVMaxNestingDepth) {
      EXPECT_THROW(Load(deep), EConvertError);
      EXPECT_EQ(RVTakeReadRefusal(), TRVReadRefusal::TooDeep);
      continue;
    }
    Load(deep);
    EXPECT_EQ(RVTakeReadRefusal(), TRVReadRefusal::None);
    int depth = 0;
    TCustomRVData* d = &Doc();
    while (d->ItemCount() == 1 && d->GetItem(0)->StyleNo == ItemKindTable) {
      d = static_cast<TRVTableItemInfo*>(d->GetItem(0))->Cells(0, 0);
      ++depth;
    }
    EXPECT_EQ(depth, levels);
  }
}

// A failure at any line of a page (memory running out, an event's error) leaves the import
// cleanly, with tables inside tables, a list and a link still open: the error reaches the caller,
// and the viewer takes the next page.
TEST_F(HTMLImport, AFailureAtAnyLineOfAPageLeavesTheImportCleanly) {
  const std::string page =
      "<table><tr><td>a\n<table><tr><td>b\n<ul><li>c\n<li><a href=\"x\">d\n<table><tr><td>e\n<ol><li>f\n"
      "</ol></table>\ng\n</ul></table>\nh\n";
  const int lines = static_cast<int>(std::count(page.begin(), page.end(), '\n'));
  for (int line = 1; line <= lines; ++line) {
    SCOPED_TRACE(line);
    int seen = 0;
    Importer.OnNewLine = [&](TObject*) {
      if (++seen == line) throw std::bad_alloc();
    };
    EXPECT_THROW(Load(page), std::bad_alloc);
    Importer.OnNewLine = nullptr;
    Load("<p>next</p>");
    EXPECT_EQ(Dump(Doc()), "|\"next\"");
  }
}

TEST_F(HTMLImport, PicturesAndTheirSizes) {
  // A 100 x 200 picture beside the page, read only as a relative local file.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrelo_html_import_pictures";
  std::filesystem::create_directories(dir);
  {
    TBitmap bmp;
    bmp.SetSize(100, 200);
    bmp.SaveToFile(Utf8ToUnicode((dir / "p.bmp").string()));
  }
  Importer.BasePath = Utf8ToUnicode(dir.string() + "/");
  Load("<img src='p.bmp' height=50 alt='A'><img src='/etc/passwd'><img src='http://example.invalid/x.png'>");
  ASSERT_EQ(Dump(Doc()), "|img img img");
  auto* g = static_cast<TRVGraphicItemInfo*>(Doc().GetItem(0));
  ASSERT_NE(g->GetImage(), nullptr);
  EXPECT_EQ(g->GetImage()->GetWidth(), 100);
  int w = 0, h = 0;
  Doc().GetItem(0)->GetExtraIntProperty(rvepImageWidth, w);
  Doc().GetItem(0)->GetExtraIntProperty(rvepImageHeight, h);
  EXPECT_EQ(w, Sheet.PixelsToUnits(25));
  EXPECT_EQ(h, Sheet.PixelsToUnits(50));
  // Locations outside the page's folder and web addresses are not read: the invalid picture.
  EXPECT_TRUE(Importer.LocalFileOf(u"/etc/passwd").empty());
  EXPECT_TRUE(Importer.LocalFileOf(u"http://example.invalid/p.bmp").empty());
  EXPECT_FALSE(Importer.LocalFileOf(u"p.bmp").empty());
  EXPECT_TRUE(Importer.LocalFileOf(u"nothere.bmp").empty());
  // A page opened by a name relative to the current folder finds the pictures beside it.
  {
    std::ofstream page(dir / "page.html");
    page << "<p><img src='p.bmp'></p>";
  }
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.parent_path());
  const bool loaded = Importer.LoadFromFile(Utf8ToUnicode(dir.filename().string() + "/page.html"), Viewer.get());
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(Dump(Doc()), "|img");
  EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(Doc().GetItem(0))->GetImage()->GetHeight(), 200);
  std::filesystem::remove_all(dir);
}

// A picture in the page itself, as Base64 digits in a "data:" location, read in one line or in
// lines of 76 digits, at each size about the 4 KB and 64 KB buffers of the readers and writers
// (less one, equal, one past, many times over) and each remainder of the digits' groups of three
// bytes: it comes back byte for byte, with the text after it.
TEST_F(HTMLImport, PicturesInTheLocationItselfAroundTheBufferSizesComeBackWhole) {
  for (const std::size_t size : {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{65535},
                                 std::size_t{65536}, std::size_t{65537}, std::size_t{16 * 65536 + 2}}) {
    const std::string png = photo_samples::PngOfSize(size);
    for (const bool lines : {false, true}) {
      Load("<p>before<img src=\"data:image/png;base64," + photo_samples::Base64(png, lines) + "\">after</p>");
      ASSERT_EQ(Dump(Doc()), "|\"before\" img \"after\"") << size;
      auto* g = static_cast<TRVGraphicItemInfo*>(Doc().GetItem(1));
      EXPECT_TRUE(photo_samples::BytesOf(g->GetImage()) == png) << size << (lines ? " in lines" : "");
    }
  }
}

// A photograph of several megabytes in the page itself, in a page copied to the clipboard and in a
// file beside the page: each comes back byte for byte.
TEST_F(HTMLImport, APhotographOfSeveralMegabytesComesBackWholeOnEveryRoad) {
  const std::string png = photo_samples::NoisePng(1600, 1200), jpeg = photo_samples::NoiseJpeg(1600, 1200);
  ASSERT_GT(png.size(), std::size_t{5} << 20);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrelo_html_import_photo";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "photo.jpg", std::ios::binary) << jpeg;
  const std::string inPage = "<img src=\"data:image/png;base64," + photo_samples::Base64(png, /*Lines=*/true) + "\">";
  const struct {
    const char* Name;
    bool Clipboard;
    std::string Img;
    const std::string& Expected;
  } cases[] = {{"in the page", false, inPage, png},
               {"copied to the clipboard", true, inPage, png},
               {"in a file beside the page", false, "<img src=\"photo.jpg\">", jpeg}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Importer.BasePath = Utf8ToUnicode(dir.string() + "/");
    const std::string page = "<p>before<!--StartFragment-->" + c.Img + "<!--EndFragment-->after</p>";
    if (c.Clipboard) {
      SetClipboardMimeData({{"text/html", page}});
      bool useSelection = false;
      ASSERT_TRUE(Importer.LoadFromClipboard(Viewer.get(), useSelection));
    } else {
      Load(page);
    }
    ASSERT_EQ(Dump(Doc()), "|\"before\" img \"after\"");
    EXPECT_TRUE(photo_samples::BytesOf(static_cast<TRVGraphicItemInfo*>(Doc().GetItem(1))->GetImage()) == c.Expected);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(HTMLImport, EncodingsAndFiles) {
  Importer.Encoding = rvhtmleANSI;
  Load("\xEF\xBB\xBF<p>\xC3\xA9</p>");
  EXPECT_EQ(Doc().GetItemTextW(0), u"\u00E9");
  // A file that cannot be read: False, and the viewer and base path are those of before.
  TViroZere other(nullptr);
  other.SetStyle(&Sheet);
  Importer.BasePath = u"/keep/";
  EXPECT_FALSE(Importer.LoadFromFile(u"/no/such/file.html", &other));
  EXPECT_FALSE(Importer.LoadFromFile(u"/dev/zero", &other));
  EXPECT_EQ(Importer.ViroZere, Viewer.get());
  EXPECT_EQ(Importer.BasePath, u"/keep/");
}

TEST_F(HTMLImport, ClipboardBlocksMarkTheFragment) {
  const std::string html =
      "<html><body><p>before</p><!--StartFragment--><p>frag</p><!--EndFragment--><p>after</p>"
      "</body></html>";
  auto header = [&](long long sh, long long eh, long long sf, long long ef, const std::string& extra) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "Version:0.9\r\nStartHTML:%010lld\r\nEndHTML:%010lld\r\nStartFragment:%010lld\r\n"
                  "EndFragment:%010lld\r\n",
                  sh, eh, sf, ef);
    return std::string(buf) + extra;
  };
  const std::string h0 = header(0, 0, 0, 0, "SourceURL:file:///home/u/page.html\r\n");
  const long long start = static_cast<long long>(h0.size());
  const long long fs = start + static_cast<long long>(html.find("<p>frag")),
                  fe = start + static_cast<long long>(html.find("<!--EndF"));
  const std::string block =
      header(start, start + static_cast<long long>(html.size()), fs, fe, "SourceURL:file:///home/u/page.html\r\n") +
      html;
  Importer.LoadFromClipboardBlock(block);
  TCustomRVData* data = nullptr;
  int s = -1, e = -1;
  ASSERT_TRUE(Importer.GetSelectionBounds(data, s, e));
  EXPECT_EQ(data, &Doc());
  EXPECT_EQ(Dump(Doc()), "|\"before\" |\"frag\" |\"after\"");
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 1);
  EXPECT_EQ(Importer.BasePath, u"/home/u/");
  // StartHTML and EndHTML of -1: the fragment alone.
  const std::string frag = "<p>only</p>";
  const std::string h1 = header(-1, -1, 0, 0, "");
  const long long f0 = static_cast<long long>(h1.size());
  Importer.LoadFromClipboardBlock(header(-1, -1, f0, f0 + static_cast<long long>(frag.size()), "") + frag);
  EXPECT_EQ(Dump(Doc()), "|\"only\"");
  // The platform's "text/html": no header, the fragment between the copying program's comments.
  Importer.LoadFromClipboardBlock(html);
  ASSERT_TRUE(Importer.GetSelectionBounds(data, s, e));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 1);
  // A header without its offsets, or offsets past the block: nothing read past the block's end.
  EXPECT_THROW(Importer.LoadFromClipboardBlock("Version:1.0\r\nStartHTML:5\r\n"), EAbort);
  EXPECT_THROW(Importer.LoadFromClipboardBlock(header(900000, 900100, 0, 0, "")), EAbort);
  Importer.LoadFromClipboardBlock(header(0, 900000, 0, 900000, "") + "<p>x</p>");
}

TEST_F(HTMLImport, LoadFromClipboardSelectsTheFragment) {
  SetClipboardMimeData({{"text/html", "<p>a</p><!--StartFragment--><p>b</p><!--EndFragment--><p>c</p>"}});
  bool useSelection = false;
  ASSERT_TRUE(Importer.LoadFromClipboard(Viewer.get(), useSelection));
  EXPECT_TRUE(useSelection);
  EXPECT_EQ(Importer.ViroZere, Viewer.get());
  int s = -1, so = -1, e = -1, eo = -1;
  Viewer->GetRVData()->GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(Dump(Doc()), "|\"a\" |\"b\" |\"c\"");
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 1);
  // Without HTML on the clipboard nothing is imported and the whole document is selected; the
  // fragment of the import before is not reported.
  SetClipboardMimeData({{"text/plain", "x"}});
  ASSERT_TRUE(Importer.LoadFromClipboard(Viewer.get(), useSelection));
  TCustomRVData* data = nullptr;
  EXPECT_FALSE(Importer.GetSelectionBounds(data, s, e));
  Viewer->GetRVData()->GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 2);
  SetClipboardMimeData({});
}

TEST_F(HTMLImport, ClipboardFragmentFromCellToAfterTheTable) {
  const std::string html =
      "<p>a</p><table><tr><td>X<!--StartFragment-->c1</td><td>c2</td></tr></table><p>b"
      "<!--EndFragment--></p><p>z</p>";
  Importer.LoadFromClipboardBlock(html);
  TCustomRVData* data = nullptr;
  int s = -1, e = -1;
  ASSERT_TRUE(Importer.GetSelectionBounds(data, s, e));
  EXPECT_EQ(data, &Doc());
  EXPECT_EQ(Dump(Doc()), "|\"a\" |table 1x2 |\"b\" |\"z\"");
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 1);
  // A fragment that starts inside the table but outside its cells is the table, not the item
  // before it.
  Importer.LoadFromClipboardBlock(
      "<p>a</p><table><!--StartFragment--><tr><td>c</td></tr><!--EndFragment--></table>"
      "<p>z</p>");
  ASSERT_TRUE(Importer.GetSelectionBounds(data, s, e));
  EXPECT_EQ(Dump(Doc()), "|\"a\" |table 1x1 |\"z\"");
  EXPECT_EQ(data, &Doc());
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 1);
}

}  // namespace

namespace {

// The editor's hook, without a window system: the fragment goes in at the caret as one undo
// step; a block with a broken header inserts nothing and raises nothing.
TEST(HTMLPasteHook, InsertsTheFragmentAsOneUndoStep) {
  ASSERT_NE(RVInsertHTMLBlockHook, nullptr);
  TRVStyle sheet(nullptr);
  TViroZereEdit editor(nullptr);
  editor.SetStyle(&sheet);
  editor.SetBounds(0, 0, 400, 300);
  editor.GetRVData()->AddNL(u"ab", 0, 0);
  editor.Format();
  TRVEditRVData* d = editor.GetEditRVData();
  d->SetCaretAtItem(0, d->GetOffsAfterItem(0));
  const std::string bad = "Version:1.0\r\nStartHTML:12\r\n<p>x</p>";
  EXPECT_FALSE(RVInsertHTMLBlockHook(editor, bad.data(), bad.size(), nullptr, nullptr));
  EXPECT_EQ(d->ItemCount(), 1);
  const std::string html = "<p>out</p><!--StartFragment--><i>in</i><!--EndFragment--><p>out</p>";
  EXPECT_TRUE(RVInsertHTMLBlockHook(editor, html.data(), html.size(), nullptr, nullptr));
  ASSERT_EQ(d->ItemCount(), 2);
  EXPECT_EQ(d->GetItemTextW(1), u"in");
  EXPECT_TRUE(sheet.TextStyles()->Items(d->GetItem(1)->StyleNo)->Style.Contains(fsItalic));
  editor.Undo();
  EXPECT_EQ(d->ItemCount(), 1);
  EXPECT_EQ(d->GetItemTextW(0), u"ab");
}

}  // namespace

namespace {

// HTML that another program drops goes in at the drop point as one undo step, when the editor
// accepts HTML drops.
TEST(HTMLDrop, InsertsTheDroppedPageAsOneUndoStep) {
  TRVStyle sheet(nullptr);
  sheet.UseSound = false;
  TViroZereEdit editor(nullptr);
  editor.SetStyle(&sheet);
  editor.SetBounds(0, 0, 400, 300);
  editor.GetRVData()->AddNL(u"ab", 0, 0);
  editor.HandleNeeded();
  editor.Format();
  TRVEditRVData* d = editor.GetEditRVData();
  int x = 0, top = 0, bottom = 0;
  d->GetCoordsOf(0, 3, x, top, bottom);
  const TPoint at(x - d->GetHOffs() + 1, (top + bottom) / 2 - d->GetVOffs());
  const std::vector<std::pair<std::string, std::string>> page{{"text/html", "<p><b>dropped</b></p>"}};
  // Not accepted: nothing goes in.
  EXPECT_EQ(SendMimeDragDropEvents(editor.GetHandle(), page, at, DROPEFFECT_COPY, 0), DROPEFFECT_NONE);
  EXPECT_EQ(d->ItemCount(), 1);
  TRVDragDropFormats formats = editor.GetAcceptDragDropFormats();
  formats.Include(rvddHTML);
  editor.SetAcceptDragDropFormats(formats);
  EXPECT_EQ(SendMimeDragDropEvents(editor.GetHandle(), page, at, DROPEFFECT_COPY, 0), DROPEFFECT_COPY);
  ASSERT_EQ(d->ItemCount(), 2);
  EXPECT_EQ(d->GetItemTextW(1), u"dropped");
  EXPECT_TRUE(sheet.TextStyles()->Items(d->GetItem(1)->StyleNo)->Style.Contains(fsBold));
  editor.Undo();
  ASSERT_EQ(d->ItemCount(), 1);
  EXPECT_EQ(d->GetItemTextW(0), u"ab");
}

}  // namespace
