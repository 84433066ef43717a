// The importer on what the pages of today hold: block elements, stray "<", references in
// attributes, declared character sets and UTF-16, style attributes and style rules; list items
// of several paragraphs; our own CSS-styled export read back; and the files a page may name.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImporter.h"
#include "platform/base/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// Loads HTML given as bytes into a viewer and checks the document that comes out. The tests share
// one path: Load runs the importer on the fixture's viewer, Paras renders the whole document as
// one line for comparison, and ItemOf finds an item by its text so that FontOf and ParaOf can look
// up its styles in Sheet. Each load replaces the previous document, so a test may load several
// pages in turn, but importer options, encoding and base path stay as last set within that test.
class HTMLImportPages : public ::testing::Test {
 protected:
  void SetUp() override {
    Viewer = std::make_unique<TViroZere>(nullptr);
    Viewer->SetStyle(&Sheet);
    Importer.ViroZere = Viewer.get();
  }
  TCustomRVData& Doc() { return *Viewer->GetRVData(); }
  // Html is raw bytes in whatever encoding the test chose, not necessarily UTF-8.
  void Load(const std::string& Html) { Importer.LoadHtml(Html); }

  // The paragraphs of the document, "|" before each, list markers as "*level:counter".
  std::string Paras() {
    // For example "|*0:1 one|more of one" is a numbered paragraph and one without a marker. Levels
    // count from 0. An item that is neither text nor marker, such as a picture, shows only the "|"
    // of the paragraph it starts.
    std::string s;
    for (int i = 0; i < Doc().ItemCount(); ++i) {
      if (Doc().IsParaStart(i)) s += "|";
      if (Doc().GetItem(i)->StyleNo >= 0) {
        s += UnicodeToUtf8(Doc().GetItemTextW(i));
      } else if (Doc().GetItem(i)->StyleNo == ItemKindListMarker) {
        auto* m = static_cast<TRVMarkerItemInfo*>(Doc().GetItem(i));
        s += "*" + std::to_string(m->Level) + ":" + std::to_string(m->StartFrom) + " ";
      }
    }
    return s;
  }
  // The item holding Text (blanks around it aside).
  int ItemOf(const std::u16string& Text) {
    // The first match wins, so a text looked up should occur once in its page. Without a match the
    // failure is recorded and 0 returned, and the test runs on.
    for (int i = 0; i < Doc().ItemCount(); ++i)
      if (Doc().GetItem(i)->StyleNo >= 0 && Trim(Doc().GetItemTextW(i)) == Text) return i;
    ADD_FAILURE() << "no item " << UnicodeToUtf8(Text) << " in " << Paras();
    return 0;
  }
  TFontInfo* FontOf(const std::u16string& Text) {
    return Sheet.TextStyles()->Items(Doc().GetItem(ItemOf(Text))->StyleNo);
  }
  TParaInfo* ParaOf(const std::u16string& Text) {
    return Sheet.ParaStyles()->Items(Doc().GetItem(ItemOf(Text))->ParaNo);
  }

  // Declared before Viewer, which is given a pointer to it, so that it is destroyed after the
  // viewer.
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> Viewer;
  TRvHtmlImporter Importer{nullptr};
};

TEST_F(HTMLImportPages, BlockElementsEndParagraphs) {
  const struct {
    const char* Html;
    const char* Paras;
  } cases[] = {
      {"<dl><dt>term one<dd>definition one<dt>term two</dt><dd>definition two</dd></dl>",
       "|term one|definition one|term two|definition two"},
      {"<header>head</header><nav>menu</nav><main><article><section>one</section><section>two</section>"
       "</article><aside>aside</aside></main><footer>foot</footer>",
       "|head|menu|one|two|aside|foot"},
      {"<figure><img alt=''><figcaption>caption</figcaption></figure>after", "|caption|after"},
      {"<details><summary>more</summary>hidden</details>next", "|more|hidden|next"},
      {"<pre>first</pre><pre>second</pre>", "|first|second"},
      {"text<section>inside</section>text", "|text|inside|text"},
  };
  // Otherwise the figure's picture would be an item of its own and add to the expected
  // "|caption|after".
  Importer.Options.Include(rvhtmloIgnorePictures);
  for (const auto& c : cases) {
    Load(c.Html);
    EXPECT_EQ(Paras(), c.Paras) << c.Html;
  }
}

TEST_F(HTMLImportPages, StrayLessThanAndReferencesInAttributes) {
  const struct {
    const char* Html;
    const char* Paras;
  } cases[] = {
      {"<p>x < y > z</p>", "|x < y > z"},
      {"<p>a<3 and 1 <= 2</p>", "|a<3 and 1 <= 2"},
      {"<p>< p>not a tag</p>", "|< p>not a tag"},
      {"<p>end <", "|end <"},
  };
  // In these cases a "<" that is followed by a blank, a digit, "=" or the end of the page is text,
  // and the ">" after it is text too.
  for (const auto& c : cases) {
    Load(c.Html);
    EXPECT_EQ(Paras(), c.Paras) << c.Html;
  }
  // Numeric and named references in a link, decoded once: "&amp;lt;" is the text "&lt;".
  Importer.Options.Exclude(rvhtmloBasePathLinks);
  // &#109; is "m", &#x61; is "a" and &#64; is "@". Decoding a second time would turn "&lt;" into
  // "<".
  Load("<a href=\"&#109;&#x61;ilto:me&#64;example.org?s=a&amp;lt;b\">mail</a>");
  // The link's target is kept as the tag of its text item.
  EXPECT_EQ(Doc().GetItemTag(0), u"mailto:me@example.org?s=a&lt;b");
}

TEST_F(HTMLImportPages, DeclaredCharsetsAndUTF16) {
  // The bytes of the next two pages are not valid UTF-8, so the right text shows that the page's
  // own declaration wins over this setting.
  Importer.Encoding = rvhtmleUTF8;
  // "Привет" in Windows-1251 and in KOI8-R.
  Load("<html><head><meta charset=\"windows-1251\"></head><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>");
  EXPECT_EQ(Paras(), "|\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  Load(
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=KOI8-R\">"
      "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>");
  // The same word from other bytes; here the character set is named inside the content attribute,
  // and the page has no head element.
  EXPECT_EQ(Paras(), "|\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  // A declared UTF-8 page read by an importer set for the code page.
  Importer.Encoding = rvhtmleANSI;
  Load("<meta charset=utf-8><p>caf\xC3\xA9</p>");
  EXPECT_EQ(Paras(), "|caf\xC3\xA9");
  // UTF-16 with its byte-order mark, either byte order.
  const std::u16string text = u"<p>\u041F\u0440\u0438 \u00E9</p>";
  // Encoding is still the code page here, so the byte-order mark alone has to decide.
  for (bool bigEndian : {false, true}) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      // Appended as two-character strings, because half of most pairs is zero and would end a C
      // string: "<" is 00 3C in big-endian order and 3C 00 in little-endian.
      bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    Load(bytes);
    EXPECT_EQ(Paras(), "|\xD0\x9F\xD1\x80\xD0\xB8 \xC3\xA9") << bigEndian;
  }
}

TEST_F(HTMLImportPages, StyleAttributesAndRules) {
  // The page mixes style attributes, a rule for an element with a class, a rule for a class alone,
  // a rule for an element, and two rules that must have no effect.
  Load(
      "<style>p.note { color: #00ff00; text-align: right } .big { font-size: 24pt } "
      "em { font-style: normal; text-decoration: underline } @media print { p { color: red } } "
      "div > p { color: blue }</style>"
      "<p style=\"text-align: center\">centred <span style=\"font-weight: bold; color: rgb(255, 0, 0)\">red</span> "
      "after</p>"
      "<p><span style='font-style: italic; text-decoration: line-through; font-size: 16px'>slanted</span>"
      "<i style=\"font-style: normal\">upright</i><b style='font-weight:normal'>thin</b></p>"
      "<p class=note>note <span class=\"x big\">large</span> <em>em</em></p><p>plain</p>"
      "<h2 style='font-size: 150%'>head</h2>");
  EXPECT_EQ(ParaOf(u"centred")->Alignment, rvaCenter);
  EXPECT_TRUE(FontOf(u"red")->Style.Contains(fsBold));
  EXPECT_EQ(FontOf(u"red")->Color, clRed);
  // The end of the span takes back both its weight and its colour.
  EXPECT_FALSE(FontOf(u"after")->Style.Contains(fsBold));
  EXPECT_NE(FontOf(u"after")->Color, clRed);
  TFontInfo* slanted = FontOf(u"slanted");
  EXPECT_TRUE(slanted->Style.Contains(fsItalic));
  EXPECT_TRUE(slanted->Style.Contains(fsStrikeOut));
  // 16px at 96 pixels per inch is 16 * 72 / 96 = 12 points.
  EXPECT_EQ(slanted->GetSize(), 12);
  // The style attribute overrides what the element itself brings: an i without italics, and below
  // it a b without bold.
  EXPECT_FALSE(FontOf(u"upright")->Style.Contains(fsItalic));
  EXPECT_FALSE(FontOf(u"thin")->Style.Contains(fsBold));
  EXPECT_EQ(ParaOf(u"note")->Alignment, rvaRight);
  EXPECT_EQ(FontOf(u"note")->Color, clLime);
  // The class attribute "x big" is a list, and one matching word in it is enough for the rule.
  EXPECT_EQ(FontOf(u"large")->GetSize(), 24);
  // The span sets only a size, so the colour still comes from the paragraph's note rule.
  EXPECT_EQ(FontOf(u"large")->Color, clLime);
  // The em rule adds the underline and, with font-style: normal, takes away the element's own
  // italics.
  EXPECT_TRUE(FontOf(u"em")->Style.Contains(fsUnderline));
  EXPECT_FALSE(FontOf(u"em")->Style.Contains(fsItalic));
  // The end of the styled paragraph gives its font back; rules inside at-rules and with
  // combinators are not applied.
  EXPECT_EQ(FontOf(u"plain")->Color, Sheet.TextStyles()->Items(0)->Color);
  // The right alignment of the note paragraph has ended with it too.
  EXPECT_EQ(ParaOf(u"plain")->Alignment, rvaLeft);
  // A relative size is of the text around the heading, not of the heading's own size.
  EXPECT_EQ(FontOf(u"head")->GetSize(), 18);
  EXPECT_TRUE(FontOf(u"head")->Style.Contains(fsBold));
}

// A list item of two paragraphs: the second is indented as the item's text and has no number.
TEST_F(HTMLImportPages, ListItemOfSeveralParagraphs) {
  // Some li elements are left open on purpose: the end of the list or the next li has to close
  // them.
  Load(
      "<ol><li><p>one</p><p>more of one</p></li><li>two<ul><li>inner</ul>tail of two</li><li>three</ol>"
      "<ul><li><p>p1</p><p>p2</p></ul>");
  // The outer counter goes on to 3 after the nested list, which counts from 1 on level 1, and the
  // separate list at the end starts at 1 again.
  EXPECT_EQ(Paras(), "|*0:1 one|more of one|*0:2 two|*1:1 inner|tail of two|*0:3 three|*0:1 p1|p2");
  // A marker is an item of its own, directly before the first text of its list item.
  const int marker = ItemOf(u"one") - 1;
  auto* m = static_cast<TRVMarkerItemInfo*>(Doc().GetItem(marker));
  const TRVListLevel* level = m->GetLevelInfo(&Sheet);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(ParaOf(u"more of one")->LeftIndent, level->LeftIndent);
  // With no first-line indent, every line of the paragraph starts where the item's text does.
  EXPECT_EQ(ParaOf(u"more of one")->FirstIndent, 0);
  // The text after the nested list goes back to the indent of the outer level, not of the inner
  // one.
  EXPECT_EQ(ParaOf(u"tail of two")->LeftIndent, level->LeftIndent);
}

// The nested lists of our CSS-styled export come back with the marker kinds of every level.
TEST_F(HTMLImportPages, ExportedNestedListsKeepTheirKinds) {
  TRVStyle source(nullptr);
  TRVListInfo* list = source.ListStyles()->Add();
  const TRVListType kinds[] = {rvlstDecimal, rvlstLowerAlpha, rvlstUpperRoman};
  for (TRVListType k : kinds) {
    TRVListLevel* l = list->Levels()->Add();
    l->ListType = k;
    // Each level shows its own counter and a dot: "%0:s." on the first level, "%1:s." on the
    // second.
    l->FormatString = u"%" + IntToStr(l->GetIndex()) + u":s.";
    l->LeftIndent = 24 * (l->GetIndex() + 1);
  }
  TRVPlainRootData doc(&source);
  const char16_t* texts[] = {u"first", u"second", u"third", u"fourth"};
  // The fourth paragraph returns to level 1, so the import must also find its way back to a level
  // used before.
  const int levels[] = {0, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    doc.AddNL(texts[i], 0, 0);
    doc.SetListMarkerInfo(doc.ItemCount() - 1, 0, levels[i], 1, 0, false);
  }
  // The same document is written twice, with its styles in classes and then inline, and both forms
  // must give the same lists.
  for (bool inlineCSS : {false, true}) {
    TMemoryStream ms;
    int n = 0;
    TColor cur = clNone;
    TRVSaveOptions o;
    // The page is written in UTF-8 to match the encoding the importer is set to below.
    o.Include(rvsoUTF8);
    if (inlineCSS) o.Include(rvsoInlineCSS);
    ASSERT_TRUE(doc.SaveHTMLToStreamEx(&ms, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone, o, {}, {}, {},
                                       u"", u"t"));
    Importer.Encoding = rvhtmleUTF8;
    Load(std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize())));
    SCOPED_TRACE(inlineCSS ? "inline" : "classes");
    for (int i = 0; i < 4; ++i) {
      const int item = ItemOf(texts[i]);
      // ItemOf gives 0 when the text is missing, and item - 1 would then be no valid index.
      ASSERT_GT(item, 0);
      ASSERT_EQ(Doc().GetItem(item - 1)->StyleNo, ItemKindListMarker) << Paras();
      auto* m = static_cast<TRVMarkerItemInfo*>(Doc().GetItem(item - 1));
      EXPECT_EQ(m->Level, levels[i]);
      ASSERT_NE(m->GetLevelInfo(&Sheet), nullptr);
      // The four texts have to come back as decimal, lower alpha, upper roman and lower alpha.
      EXPECT_EQ(m->GetLevelInfo(&Sheet)->ListType, kinds[levels[i]]) << UnicodeToUtf8(texts[i]);
    }
  }
}

// Pictures only from below the page's folder, whatever way the location climbs out of it.
TEST_F(HTMLImportPages, PicturesOnlyFromThePagesFolder) {
  const fs::path root = fs::temp_directory_path() / "tavrelo_html_import_folder";
  // A run that stopped at an ASSERT leaves its folder behind, and creating the links or the pipe
  // again would fail.
  fs::remove_all(root);
  const fs::path site = root / "site";
  fs::create_directories(site / "sub");
  {
    TBitmap bmp;
    // The height of 200 is the mark by which the checks below tell this picture from the one shown
    // for an invalid picture.
    bmp.SetSize(100, 200);
    bmp.SaveToFile(Utf8ToUnicode((site / "p.bmp").string()));
    bmp.SaveToFile(Utf8ToUnicode((root / "secret.bmp").string()));
  }
  // By their names, link.bmp and up/secret.bmp lie in the site folder; only following the links
  // shows that they lead out of it.
  fs::create_symlink(root / "secret.bmp", site / "link.bmp");
  fs::create_directory_symlink(root, site / "up");
  // Opening a pipe for reading waits until someone opens it for writing, so an importer that tried
  // would hang the test.
  ASSERT_EQ(::mkfifo((site / "pipe.bmp").c_str(), 0600), 0);
  const std::string s = site.string();
  Importer.BasePath = Utf8ToUnicode(s + "/");
  // An empty result means refused. The list climbs out by "..", by its percent-encoded and
  // backslash forms, from a subfolder, by absolute paths and file URLs, and through links; a pipe
  // and a folder are refused for not being regular files. In "sub/../../secret.bmp" the first ".."
  // only leaves sub, and the second leaves site.
  for (const std::string& refused :
       {std::string("../secret.bmp"), std::string("%2e%2e/secret.bmp"), std::string("..%2Fsecret.bmp"),
        std::string("..\\secret.bmp"), std::string("sub/../../secret.bmp"), s + "/../secret.bmp",
        s + "/sub/../../secret.bmp", "file://" + s + "/../secret.bmp", "file://" + s + "/%2e%2e/secret.bmp",
        std::string("link.bmp"), std::string("up/secret.bmp"), std::string("pipe.bmp"), std::string("sub"),
        std::string("/etc/passwd")})
    EXPECT_TRUE(Importer.LocalFileOf(Utf8ToUnicode(refused)).empty()) << refused;
  // Made canonical because the temporary folder may itself be reached through a link, while the
  // importer answers with the resolved path.
  const std::u16string inside = Utf8ToUnicode(fs::canonical(site / "p.bmp").string());
  // A ".." is fine as long as the path ends inside: "sub/../p.bmp" is p.bmp again. "%2E" is a dot,
  // and the query and fragment of the file URL are dropped.
  for (const std::string& allowed : {std::string("p.bmp"), std::string("./p.bmp"), std::string("sub/../p.bmp"),
                                     std::string("p%2Ebmp"), s + "/p.bmp", "file://" + s + "/p.bmp?x#y"})
    EXPECT_EQ(Importer.LocalFileOf(Utf8ToUnicode(allowed)), inside) << allowed;
  // A page with them: the pipe is not waited on, the picture outside is the invalid picture.
  Load("<img src='p.bmp'><img src='pipe.bmp'><img src='../secret.bmp'>");
  // Refused pictures keep their place as items, so the positions of all three are known.
  ASSERT_EQ(Doc().ItemCount(), 3);
  EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(Doc().GetItem(0))->GetImage()->GetHeight(), 200);
  for (int i = 1; i < 3; ++i)
    EXPECT_NE(static_cast<TRVGraphicItemInfo*>(Doc().GetItem(i))->GetImage()->GetHeight(), 200);

  // Clipboard HTML reads no local file, whatever its SourceURL says.
  const std::string html = "<html><body><!--StartFragment--><img src='p.bmp'><!--EndFragment--></body></html>";
  char header[256];
  const std::string source = "SourceURL:file://" + s + "/page.html\r\n";
  // A first pass with zeros only measures the header. "%010d" gives ten digits for 0 and for the
  // real offsets alike, so the length still holds when they are filled in. The SourceURL line
  // follows the header and is added to the size.
  const int headerSize = std::snprintf(header, sizeof header,
                                       "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\n"
                                       "EndFragment:%010d\r\n",
                                       0, 0, 0, 0) +
                         static_cast<int>(source.size());
  // Offsets count bytes from the start of the block, where the HTML begins at headerSize. "<img"
  // is at 32 in it and the end comment at 49, so the fragment runs from headerSize + 32 to
  // headerSize + 49.
  std::snprintf(header, sizeof header,
                "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n",
                headerSize, headerSize + static_cast<int>(html.size()),
                headerSize + static_cast<int>(html.find("<img")), headerSize + static_cast<int>(html.find("<!--EndF")));
  Importer.LoadFromClipboardBlock(std::string(header) + source + html);
  ASSERT_EQ(Doc().ItemCount(), 1);
  // BasePath is still set and SourceURL names the same folder, yet the picture is not the one 200
  // high.
  EXPECT_NE(static_cast<TRVGraphicItemInfo*>(Doc().GetItem(0))->GetImage()->GetHeight(), 200);
  // The page itself, opened from its file, reads it.
  EXPECT_FALSE(Importer.LocalFileOf(u"p.bmp").empty());
  // Links are removed as links and not followed, so "up", which points back to root, causes no
  // loop.
  fs::remove_all(root);
}

}  // namespace
