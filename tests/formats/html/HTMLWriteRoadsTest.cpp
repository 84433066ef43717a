// What the two HTML writers put into a page and beside it on the roads that lost or broke
// something: text boxes, horizontal lines in XHTML, style names in the style sheet, pictures
// without data, saves through symbolic links and saves that fail.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "../../support/HTMLCheck.h"
#include "engine/document/RVBreakItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Png.h"
#include "support/DocTestUtil.h"

namespace {

namespace fs = std::filesystem;

TRVSaveOptions Opts(std::initializer_list<TRVSaveOption> l) {
  TRVSaveOptions o;
  for (auto x : l) o.Include(x);
  return o;
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The page of one writer (the CSS one when Css) as a string.
std::string Page(TCustomRVData& Doc, bool Css, const TRVSaveOptions& o, const TRVUnicodeString& Path = u"") {
  TMemoryStream m;
  int n = 0;
  TColor cur = clNone;
  const bool ok = Css ? Doc.SaveHTMLToStreamEx(&m, Path, nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone, o, {},
                                               {}, {}, u"img", u"t")
                      : Doc.SaveHTMLToStream(&m, Path, nullptr, nullptr, 0, 0, 0, 0, n, clNone, o, u"img", u"t");
  EXPECT_TRUE(ok);
  return StreamText(m);
}

std::set<std::string> FilesIn(const fs::path& Dir) {
  std::set<std::string> r;
  for (const auto& e : fs::directory_iterator(Dir)) r.insert(e.path().filename().string());
  return r;
}

fs::path FreshDir(const std::string& Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void AddPicture(TCustomRVData& Doc, std::unique_ptr<TGraphic> Graphic) {
  Doc.AddItem(u"", std::make_unique<TRVGraphicItemInfo>(&Doc, std::move(Graphic), rvvaBaseline));
}

std::unique_ptr<TGraphic> SmallBitmap() { return std::make_unique<TBitmap>(6, 4); }

}  // namespace

// A text box's text is written after the body, as side notes are; nothing of it stands in the text.
TEST(HTMLWriteRoads, TextBoxTextIsWritten) {
  TTestDoc t(1, 1);
  t.Sheet.TextStyles()->Items(0)->Charset = 0;
  t.Doc.AddNL(u"body text", 0, 0);
  auto* side = new TRVSidenoteItemInfo(&t.Doc);
  side->GetDocument()->AddNL(u"side words", 0, 0);
  side->ParaNo = -1;
  t.Doc.AddItem(u"", side);
  auto* box = new TRVTextBoxItemInfo(&t.Doc);
  box->GetDocument()->AddNL(u"box words", 0, 0);
  box->ParaNo = -1;
  t.Doc.AddItem(u"", box);
  for (bool css : {false, true}) {
    const std::string s = Page(t.Doc, css, Opts({rvsoXHTML, rvsoUTF8}));
    const std::size_t body = s.find("body text"), sideText = s.find("side words"), boxText = s.find("box words");
    ASSERT_TRUE(body != std::string::npos && sideText != std::string::npos && boxText != std::string::npos)
        << (css ? "css: " : "attributes: ") << s;
    EXPECT_TRUE(body < sideText && sideText < boxText) << s;
    EXPECT_TRUE(Has(s, "<a name=\"_textbox")) << s;
    if (XmlLintPresent()) {
      EXPECT_TRUE(XHTMLWellFormed(css ? "textbox-css" : "textbox-attr", s));
    }
  }
}

// Every attribute of a horizontal line has a value in XHTML; HTML keeps the short form.
TEST(HTMLWriteRoads, HorizontalLineIsWellFormedXHTML) {
  TTestDoc t(1, 1);
  t.Sheet.TextStyles()->Items(0)->Charset = 0;
  t.Doc.AddNL(u"above", 0, 0);
  t.Doc.AddBreak(2, rvbsLine, clRed);
  t.Doc.AddNL(u"below", 0, 0);
  const std::string xhtml = Page(t.Doc, false, Opts({rvsoXHTML, rvsoUTF8}));
  EXPECT_TRUE(Has(xhtml, "<hr noshade=\"noshade\" size=")) << xhtml;
  if (XmlLintPresent()) {
    EXPECT_TRUE(XHTMLWellFormed("hr-attr", xhtml));
  }
  EXPECT_TRUE(Has(Page(t.Doc, false, Opts({rvsoUTF8})), "<hr noshade size=")) << Page(t.Doc, false, {});
}

// A style name is any text; in the style sheet's comments it can close neither the comment nor the
// style element, so no script of it runs in the page.
TEST(HTMLWriteRoads, StyleNamesCannotLeaveTheirComment) {
  TTestDoc t(2, 2);
  for (int i = 0; i < 2; ++i) t.Sheet.TextStyles()->Items(i)->Charset = 0;
  const TRVUnicodeString hostile = u"x */ } </style><script>alert(1)</script><style> /* & \u0001";
  t.Sheet.TextStyles()->Items(1)->StyleName = hostile;
  t.Sheet.TextStyles()->Items(1)->Style.Include(fsBold);
  t.Sheet.ParaStyles()->Items(1)->StyleName = hostile;
  t.Sheet.ParaStyles()->Items(1)->Alignment = rvaCenter;
  t.Doc.AddNL(u"plain ", 0, 0);
  t.Doc.AddNL(u"bold", 1, -1);
  t.Doc.AddNL(u"centred", 0, 1);
  for (const TRVSaveOptions& o : {Opts({rvsoUTF8}), Opts({rvsoXHTML, rvsoUTF8}), Opts({})}) {
    const std::string s = Page(t.Doc, true, o);
    EXPECT_FALSE(Has(s, "<script")) << s;
    EXPECT_EQ(s.find("</style>"), s.rfind("</style>")) << s;
    // Each comment that names a style ends where the writer ends it.
    for (std::size_t p = s.find("/*"); p != std::string::npos; p = s.find("/*", p + 2)) {
      const std::size_t end = s.find("*/", p + 2);
      ASSERT_NE(end, std::string::npos) << s;
      EXPECT_EQ(s.find('\n', p), s.find('\n', end)) << "a comment runs over its line: " << s.substr(p, 80);
    }
    if (o.Contains(rvsoXHTML) && XmlLintPresent()) {
      EXPECT_TRUE(XHTMLWellFormed("style-names", s));
    }
    if (!o.Contains(rvsoXHTML) && o.Contains(rvsoUTF8) && Html5libPresent()) {
      EXPECT_TRUE(HTMLParsesCleanly("style-names", s));
    }
  }
}

// A picture without data or size makes no empty file: the page shows the invalid-picture mark.
TEST(HTMLWriteRoads, PictureWithoutDataWritesNoEmptyFile) {
  const fs::path dir = FreshDir("html-empty-picture");
  TTestDoc t(1, 1);
  t.Sheet.TextStyles()->Items(0)->Charset = 0;
  t.Doc.AddNL(u"before", 0, 0);
  // A damaged metafile (a frame of no size, no records) and a PNG of no pixels: both load as 0 x 0.
  const unsigned char damagedWmf[40] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0, 0, 0, 0,
                                        0,    0,    1,    0,    9, 0, 0, 3, 9, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0};
  auto wmf = std::make_unique<TMetafile>();
  {
    TMemoryStream m;
    m.WriteBuffer(damagedWmf, sizeof damagedWmf);
    m.SetPosition(0);
    try {
      wmf->LoadFromStream(m);
    } catch (const EInvalidGraphic&) {
    }
  }
  auto png = std::make_unique<TPngImage>();
  {
    TMemoryStream m;
    const char bytes[] = "\x89PNG\r\n\x1a\n";
    m.WriteBuffer(bytes, 8);
    m.SetPosition(0);
    try {
      png->LoadFromStream(m);
    } catch (const EInvalidGraphic&) {
    }
  }
  ASSERT_FALSE(wmf->GetEmpty());
  ASSERT_EQ(wmf->GetWidth() * wmf->GetHeight(), 0);
  ASSERT_EQ(png->GetWidth() * png->GetHeight(), 0);
  AddPicture(t.Doc, std::move(wmf));
  AddPicture(t.Doc, std::move(png));
  t.Doc.AddNL(u"after", 0, 0);
  for (bool css : {false, true}) {
    const std::string s = Page(t.Doc, css, Opts({rvsoUTF8}), Utf8ToUnicode(dir.string() + "/"));
    EXPECT_TRUE(Has(s, "before") && Has(s, "after")) << s;
    for (const std::string& name : FilesIn(dir)) {
      // Every file the page names shows a picture.
      EXPECT_NE(GraphicHandler->LoadFromFile(Utf8ToUnicode((dir / name).string())), nullptr) << name;
      EXPECT_TRUE(Has(s, "src=\"" + name + "\"")) << name << ": " << s;
      fs::remove(dir / name);
    }
  }
  fs::remove_all(dir);
}

// A page saved through a symbolic link goes where the link points, and its pictures with it; a
// save that fails leaves no picture files behind.
TEST(HTMLWriteRoads, PicturesStayWithThePage) {
  const fs::path root = FreshDir("html-save-link");
  const fs::path linkDir = root / "links", realDir = root / "real";
  fs::create_directories(linkDir);
  fs::create_directories(realDir);
  fs::create_symlink(realDir / "page.html", linkDir / "page.html");
  TTestDoc t(1, 1);
  t.Sheet.TextStyles()->Items(0)->Charset = 0;
  t.Doc.AddNL(u"text", 0, 0);
  AddPicture(t.Doc, SmallBitmap());
  const TRVUnicodeString link = Utf8ToUnicode((linkDir / "page.html").string());
  for (bool css : {false, true}) {
    int n = 0;
    TColor cur = clNone;
    const bool ok = css ? t.Doc.SaveHTMLEx(link, u"t", nullptr, 0, 0, 0, 0, n, cur, clNone, {}, {}, {}, {}, u"pic")
                        : t.Doc.SaveHTML(link, u"t", nullptr, 0, 0, 0, 0, n, clNone, {}, u"pic");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(fs::is_symlink(linkDir / "page.html"));
    EXPECT_EQ(FilesIn(linkDir), std::set<std::string>{"page.html"});
    std::ifstream in(realDir / "page.html", std::ios::binary);
    const std::string page(std::istreambuf_iterator<char>(in), {});
    const std::size_t src = page.find("src=\"");
    ASSERT_NE(src, std::string::npos) << page;
    const std::string name = page.substr(src + 5, page.find('"', src + 5) - src - 5);
    EXPECT_TRUE(fs::is_regular_file(realDir / name)) << name;
    for (const auto& e : fs::directory_iterator(realDir)) fs::remove(e.path());
  }

  // The writer fails after the picture was saved (as on a full disk): the page and the picture
  // files are gone, files that were there before stay.
  const fs::path dir = FreshDir("html-save-fails");
  std::ofstream(dir / "pic1.png") << "someone else's";
  t.Doc.AddBreak(1, rvbsLine, clNone);
  t.Doc.GetRootEvents()->OnSaveItemToFile = [](const TRVUnicodeString&, TCustomRVData* D, int ItemNo, TRVSaveFormat,
                                               TRVUnicodeString&) -> bool {
    if (ItemNo + 1 == D->ItemCount()) throw EWriteError(u"Stream write error");
    return false;
  };
  const TRVUnicodeString page = Utf8ToUnicode((dir / "page.html").string());
  for (bool css : {false, true}) {
    int n = 0;
    TColor cur = clNone;
    const bool ok = css ? t.Doc.SaveHTMLEx(page, u"t", nullptr, 0, 0, 0, 0, n, cur, clNone, {}, {}, {}, {}, u"pic")
                        : t.Doc.SaveHTML(page, u"t", nullptr, 0, 0, 0, 0, n, clNone, {}, u"pic");
    EXPECT_FALSE(ok);
    EXPECT_EQ(FilesIn(dir), std::set<std::string>{"pic1.png"}) << (css ? "css" : "attributes");
  }
  fs::remove_all(root);
  fs::remove_all(dir);
}
