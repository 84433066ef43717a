// The DOCX package: entries and their order, relations, content types, the numbering, styles, font,
// settings and core-properties parts, checked by independent tools where they are installed; a
// failed write reports failure and leaves the previous file whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/RVBulletItem.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/Classes.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/ImageList.h"
#include "support/FailingStream.h"
#include "support/FileSums.h"
#include "support/PhotoSamples.h"

namespace {

inline const bool DocXTestsScreenResolutionFixed = (ScreenPixelsPerInchOverride = 96, true);

// Runs a shell command; answers its exit status and what it printed.
int Shell(const std::string& Cmd, std::string* Out = nullptr) {
  FILE* p = popen((Cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string s;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) s.append(buf, n);
  const int rc = pclose(p);
  if (Out) *Out = s;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool HasTool(const std::string& Tool) { return Shell("command -v " + Tool + " >/dev/null") == 0; }

struct DocXPackageTest : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> V;
  std::filesystem::path Dir;

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    while (Sheet.TextStyles()->Count() < 2) Sheet.TextStyles()->Add();
    while (Sheet.ParaStyles()->Count() < 2) Sheet.ParaStyles()->Add();
    V = NewViewer();
    Dir = std::filesystem::temp_directory_path() / ("tavrelo-docx-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::unique_ptr<TViroZere> NewViewer() {
    auto v = std::make_unique<TViroZere>(nullptr);
    v->SetBounds(0, 0, 400, 300);
    v->SetStyle(&Sheet);
    return v;
  }
  int AddList(std::initializer_list<TRVListType> Types) {
    TRVListInfo* list = Sheet.ListStyles()->Add();
    for (TRVListType t : Types) {
      TRVListLevel* l = list->Levels()->Add();
      l->ListType = t;
      l->FormatString = t == rvlstBullet ? u"\u00B7" : u"%0:s.";
    }
    return list->GetIndex();
  }
  void AddListPara(TCustomViroZere* v, const char16_t* Text, int List, int Level, int StartFrom = -1) {
    v->AddNL(Text, 0, 0);
    v->SetListMarkerInfo(v->GetItemCount() - 1, List, Level, StartFrom < 0 ? 1 : StartFrom, 0, StartFrom >= 0);
  }

  std::string Path() const { return (Dir / "doc.docx").string(); }
  std::string Save(bool SelectionOnly = false) {
    EXPECT_TRUE(V->SaveDocX((Dir / "doc.docx").u16string(), SelectionOnly));
    return Path();
  }
  // The package as python's zipfile reads it (an independent reading of the central directory),
  // read once per written file: one process for all the entries instead of one per entry.
  struct Package {
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Time;
    std::vector<std::string> Names;  // archive order
    std::map<std::string, std::string> Parts;
  } Read;
  const Package& Archive() {
    const auto size = std::filesystem::file_size(Path());
    const auto time = std::filesystem::last_write_time(Path());
    if (!Read.Names.empty() && Read.Size == size && Read.Time == time) return Read;
    Read = Package{size, time, {}, {}};
    std::string out;
    EXPECT_EQ(Shell("python3 -c \"import zipfile,sys\n"
                    "z=zipfile.ZipFile(sys.argv[1])\n"
                    "for n in z.namelist():\n"
                    " b=z.read(n);sys.stdout.buffer.write(('%s\\n%d\\n'%(n,len(b))).encode()+b)\" '" +
                        Path() + "'",
                    &out),
              0)
        << out;
    for (std::size_t at = 0; at < out.size();) {
      const std::size_t nameEnd = out.find('\n', at), sizeEnd = out.find('\n', nameEnd + 1);
      if (nameEnd == std::string::npos || sizeEnd == std::string::npos) break;
      const std::string name = out.substr(at, nameEnd - at);
      const std::size_t len = std::stoul(out.substr(nameEnd + 1, sizeEnd - nameEnd - 1));
      Read.Names.push_back(name);
      Read.Parts[name] = out.substr(sizeEnd + 1, len);
      at = sizeEnd + 1 + len;
    }
    return Read;
  }
  std::vector<std::string> Entries() { return Archive().Names; }
  std::string Entry(const std::string& Name) {
    const auto& parts = Archive().Parts;
    const auto it = parts.find(Name);
    EXPECT_NE(it, parts.end()) << Name;
    return it == parts.end() ? std::string() : it->second;
  }
  // Both archive checkers and the XML checker accept every part; every part but the relation and
  // content-type parts has its content type and a relation pointing at it.
  void CheckPackage() {
    std::string out;
    if (HasTool("unzip")) {
      EXPECT_EQ(Shell("unzip -t '" + Path() + "'", &out), 0) << out;
    }
    EXPECT_EQ(Shell("python3 -m zipfile -t '" + Path() + "'", &out), 0) << out;
    const std::string types = Entry("[Content_Types].xml");
    std::string rels = Entry("_rels/.rels") + Entry("word/_rels/document.xml.rels");
    // Every part but the media through the XML checker, in one run (its messages name the part).
    if (HasTool("xmllint")) {
      std::string files;
      for (const std::string& e : Entries()) {
        if (e.find("media/") != std::string::npos) continue;
        const std::filesystem::path part = Dir / "parts" / e;
        std::filesystem::create_directories(part.parent_path());
        std::ofstream(part, std::ios::binary) << Entry(e);
        files += " '" + part.string() + "'";
      }
      EXPECT_EQ(Shell("xmllint --noout" + files + " 2>&1", &out), 0) << out;
    }
    for (const std::string& e : Entries()) {
      if (e.find("_rels/") != std::string::npos || e == "[Content_Types].xml" || e.find("media/") != std::string::npos)
        continue;
      EXPECT_NE(types.find("PartName=\"/" + e + "\""), std::string::npos) << e;
      const std::string target = e.rfind("word/", 0) == 0 && e != "word/document.xml" ? e.substr(5) : e;
      EXPECT_NE(rels.find("Target=\"" + target + "\""), std::string::npos) << e;
    }
  }
};

int PackageCount(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

TEST_F(DocXPackageTest, PlainDocumentHasTheFixedEntries) {
  V->AddNL(u"Hello", 0, 0);
  Save();
  CheckPackage();
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"word/settings.xml", "word/document.xml", "word/fontTable.xml", "word/styles.xml",
                                      "word/_rels/document.xml.rels", "_rels/.rels", "[Content_Types].xml"}));
  const std::string rels = Entry("word/_rels/document.xml.rels");
  EXPECT_EQ(PackageCount(rels, "<Relationship "), 3);
  for (const char* id : {"rIdFT", "rIdSt", "rIdSet"})
    EXPECT_NE(rels.find(std::string("Id=\"") + id + "\""), std::string::npos);
  EXPECT_EQ(PackageCount(Entry("_rels/.rels"), "<Relationship "), 1);
  const std::string types = Entry("[Content_Types].xml");
  EXPECT_EQ(PackageCount(types, "<Override "), 4);
  // Every part starts with the declaration and CR LF and has no other line break.
  const std::string styles = Entry("word/styles.xml");
  EXPECT_EQ(styles.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:styles ", 0), 0u);
  EXPECT_EQ(PackageCount(styles, "\n"), 1);
  // Without style templates: the defaults and Normal only.
  EXPECT_EQ(PackageCount(styles, "<w:style "), 1);
  EXPECT_NE(styles.find("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name w:val=\"Normal\"/>"
                        "<w:qFormat/></w:style></w:styles>"),
            std::string::npos);
  EXPECT_NE(Entry("word/settings.xml").find("w:name=\"compatibilityMode\""), std::string::npos);
  EXPECT_NE(Entry("word/fontTable.xml").find("<w:font w:name="), std::string::npos);
}

TEST_F(DocXPackageTest, NumberingComesBeforeTheBodyAndCountsItsLevels) {
  const int single = AddList({rvlstDecimal});
  const int mixed = AddList({rvlstBullet, rvlstDecimal});
  const int bullets = AddList({rvlstBullet, rvlstBullet});
  AddListPara(V.get(), u"a", single, 0);
  AddListPara(V.get(), u"b", single, 0, 5);  // restarts: a numbering of its own
  AddListPara(V.get(), u"c", mixed, 1);
  AddListPara(V.get(), u"d", bullets, 0);
  Save();
  CheckPackage();
  const std::vector<std::string> e = Entries();
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[1], "word/numbering.xml");
  EXPECT_EQ(e[2], "word/document.xml");
  EXPECT_EQ(std::count(e.begin(), e.end(), "word/_rels/numbering.xml.rels"), 0);
  const std::string n = Entry("word/numbering.xml");
  // One level, then nine for each list of two levels.
  EXPECT_EQ(PackageCount(n, "<w:lvl "), 1 + 9 + 9);
  EXPECT_NE(n.find("<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/>"),
            std::string::npos);
  EXPECT_NE(n.find("<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"),
            std::string::npos);
  EXPECT_NE(n.find("<w:abstractNum w:abstractNumId=\"2\"><w:multiLevelType w:val=\"multilevel\"/>"), std::string::npos);
  // The restarting marker's numbering follows its list's base numbering.
  EXPECT_NE(n.find("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId "
                   "w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"
                   "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>"),
            std::string::npos);
  EXPECT_EQ(PackageCount(n, "<w:num "), 4);
  EXPECT_NE(n.find("<w:lvl w:ilvl=\"8\"><w:numFmt w:val=\"decimal\"/>"), std::string::npos);
  EXPECT_NE(Entry("word/_rels/document.xml.rels").find("Id=\"rIdNm\""), std::string::npos);
}

// Picture bullets: stored once each under word/media with the numbering part's relations and an
// image content type; a repeated level refers to the last real picture.
TEST_F(DocXPackageTest, PictureBulletsAreStoredWithTheirRelations) {
  TRVListInfo* list = Sheet.ListStyles()->Add();
  for (int i = 0; i < 2; ++i) {
    TRVListLevel* l = list->Levels()->Add();
    l->ListType = rvlstPicture;
    TBitmap bmp;
    bmp.SetSize(4 + i, 4);
    TPicture pic;
    pic.SetGraphic(&bmp);
    l->SetPicture(&pic);
  }
  AddListPara(V.get(), u"a", 0, 0);
  Save();
  CheckPackage();
  const std::vector<std::string> e = Entries();
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(e[1].rfind("word/media/img1.", 0), 0u) << e[1];
  EXPECT_EQ(e[2].rfind("word/media/img2.", 0), 0u) << e[2];
  EXPECT_EQ(e[3], "word/numbering.xml");
  EXPECT_NE(std::find(e.begin(), e.end(), "word/_rels/numbering.xml.rels"), e.end());
  const std::string ext = e[1].substr(e[1].rfind('.') + 1);
  EXPECT_EQ(PackageCount(Entry("[Content_Types].xml"), "<Default Extension=\"" + ext + "\""), 1);
  const std::string rels = Entry("word/_rels/numbering.xml.rels");
  EXPECT_NE(rels.find("Id=\"prId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "image\" Target=\"media/img2." +
                      ext + "\""),
            std::string::npos);
  const std::string n = Entry("word/numbering.xml");
  EXPECT_EQ(PackageCount(n, "<w:numPicBullet "), 2);
  EXPECT_EQ(PackageCount(n, "<w:lvlPicBulletId w:val=\"0\"/>"), 1);
  EXPECT_EQ(PackageCount(n, "<w:lvlPicBulletId w:val=\"1\"/>"), 8);
}

// A bitmap goes into the package as PNG with its transparent colour clear, from a picture of the
// text and from a picture bullet alike (a level's picture is always transparent), and the
// document's own bitmap is as it was; an opaque bitmap keeps every colour, a 32-bit one its
// declared alpha (premultiplied colours restored, all-zero alpha wholly transparent); the save
// leaves a bullet's own bitmap as it was, not 32-bit and opaque. A row gives the two pixels as they
// lie in the bitmap's scan line and in the PNG (0xAARRGGBB; alpha only in 32 bits).
TEST_F(DocXPackageTest, BitmapsKeepTheirTransparentColourInThePackage) {
  const struct {
    const char* Name;
    bool Bullet, Transparent;
    TPixelFormat Format;
    TAlphaFormat Alpha;
    std::uint32_t Bits[2], Png[2];
  } rows[] = {
      {"transparent picture", false, true, pf24bit, afIgnored, {0xFF00FF, 0x0000FF}, {0x00FF00FF, 0xFF0000FF}},
      {"opaque picture", false, false, pf24bit, afIgnored, {0xFF00FF, 0x0000FF}, {0xFFFF00FF, 0xFF0000FF}},
      {"picture bullet", true, true, pf24bit, afIgnored, {0xFF00FF, 0x0000FF}, {0x00FF00FF, 0xFF0000FF}},
      {"32-bit with alpha", false, false, pf32bit, afDefined, {0x00FF00FF, 0xFF0000FF}, {0x00FF00FF, 0xFF0000FF}},
      {"premultiplied", false, false, pf32bit, afPremultiplied, {0x80800080, 0xFF0000FF}, {0x80FF00FF, 0xFF0000FF}},
      {"alpha all zero", false, false, pf32bit, afDefined, {0x00FF00FF, 0x000000FF}, {0x00FF00FF, 0x000000FF}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const bool bullet = row.Bullet, transparent = row.Transparent;
    TBitmap made;
    made.SetPixelFormat(row.Format);
    made.SetSize(2, 1);
    const int bytes = row.Format == pf32bit ? 4 : 3;
    for (int x = 0; x < 2; ++x)
      for (int i = 0; i < bytes; ++i) made.ScanLine(0)[bytes * x + i] = static_cast<std::uint8_t>(row.Bits[x] >> 8 * i);
    made.SetAlphaFormat(row.Alpha);
    made.SetTransparentColor(static_cast<TColor>(0xFF00FF));
    made.SetTransparent(transparent);
    V = NewViewer();
    Sheet.ListStyles()->Clear();
    const TBitmap* own = nullptr;
    if (bullet) {
      TRVListLevel* l = Sheet.ListStyles()->Add()->Levels()->Add();
      l->ListType = rvlstPicture;
      TPicture pic;
      pic.SetGraphic(&made);
      l->SetPicture(&pic);
      AddListPara(V.get(), u"a", 0, 0);
      own = dynamic_cast<const TBitmap*>(l->GetPicture()->GetGraphic());
    } else {
      auto bmp = std::make_unique<TBitmap>();
      bmp->Assign(&made);
      own = bmp.get();
      V->AddItem(u"pic", new TRVGraphicItemInfo(V->GetRVData(), std::move(bmp), rvvaBaseline));
    }
    ASSERT_TRUE(own);
    auto scanLine = [&] { return std::vector<std::uint8_t>(own->ScanLine(0), own->ScanLine(0) + 2 * bytes); };
    const std::vector<std::uint8_t> bits = scanLine();
    Read = Package{};
    Save();
    EXPECT_EQ(own->GetPixelFormat(), row.Format);
    EXPECT_EQ(own->GetAlphaFormat(), row.Alpha);
    EXPECT_EQ(own->GetTransparent(), transparent);
    EXPECT_EQ(scanLine(), bits);
    const std::vector<std::string> e = Entries();
    const auto media =
        std::find_if(e.begin(), e.end(), [](const std::string& n) { return n.rfind("word/media/", 0) == 0; });
    ASSERT_NE(media, e.end());
    EXPECT_EQ(media->substr(media->size() - 4), ".png");
    const TPixelImage px = DecodePng(Entry(*media));
    ASSERT_EQ(px.Width, 2);
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(px.HasAlpha ? px.At(x, 0) : px.At(x, 0) | 0xFF000000u, row.Png[x]) << "pixel " << x;
  }
}

TEST_F(DocXPackageTest, HeadersAndFootersGetPartsRelationsAndReferences) {
  V->AddNL(u"Body", 0, 0);
  auto header = NewViewer();
  header->AddNL(u"Header text", 0, 0);
  auto evenFooter = NewViewer();
  evenFooter->AddNL(u"Even footer", 0, 0);
  V->SetHeader(header->GetRVData(), rvhftNormal);
  V->SetFooter(evenFooter->GetRVData(), rvhftEvenPages);
  TRVRTFOptions o = V->GetRTFOptions();
  o.Include(rvrtfSaveHeaderFooter);
  V->SetRTFOptions(o);
  const int textStyles = Sheet.TextStyles()->Count(), paraStyles = Sheet.ParaStyles()->Count();
  Save();
  CheckPackage();
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"word/settings.xml", "word/header.xml", "word/footerEvenPages.xml",
                                      "word/document.xml", "word/fontTable.xml", "word/styles.xml",
                                      "word/_rels/document.xml.rels", "_rels/.rels", "[Content_Types].xml"}));
  EXPECT_NE(Entry("word/header.xml").find("<w:hdr "), std::string::npos);
  const std::string rels = Entry("word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Id=\"rIdHF0\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "header\" Target=\"header.xml\""),
            std::string::npos);
  EXPECT_NE(rels.find("Id=\"rIdHF5\""), std::string::npos);
  const std::string types = Entry("[Content_Types].xml");
  EXPECT_NE(types.find("PartName=\"/word/footerEvenPages.xml\" ContentType=\"application/vnd.openxmlformats-"
                       "officedocument.wordprocessingml.footer+xml\""),
            std::string::npos);
  EXPECT_EQ(Sheet.TextStyles()->Count(), textStyles);
  EXPECT_EQ(Sheet.ParaStyles()->Count(), paraStyles);
  // python-docx of the system's Python (the package python3-docx) reads the header text, when installed.
  if (Shell("/usr/bin/python3 -c 'import docx'") == 0) {
    std::string out;
    EXPECT_EQ(Shell("/usr/bin/python3 -c \"import docx,sys;d=docx.Document(sys.argv[1]);print(d.sections[0].header."
                    "paragraphs[0].text)\" '" +
                        Path() + "'",
                    &out),
              0)
        << out;
    EXPECT_EQ(out, "Header text\n");
  } else {
    std::printf("python-docx is not installed: the header is not read back\n");
  }
  // Only the selection: no header or footer parts.
  V->SelectAll();
  Save(true);
  EXPECT_EQ(Entries().size(), 7u);
  V->SetHeader(nullptr, rvhftNormal);
  V->SetFooter(nullptr, rvhftEvenPages);
}

TEST_F(DocXPackageTest, CorePropertiesOnlyWithSomethingToSay) {
  V->AddNL(u"Body", 0, 0);
  TRVRTFOptions o = V->GetRTFOptions();
  o.Include(rvrtfSaveDocParameters);
  V->SetRTFOptions(o);
  V->GetDocParameters()->Author = u"";
  Save();
  EXPECT_EQ(Entries().front(), "word/settings.xml");
  EXPECT_EQ(Entry("_rels/.rels").find("rId2"), std::string::npos);
  V->GetDocParameters()->Author = u"A & B";
  V->GetDocParameters()->Title = u"Title";
  Save();
  CheckPackage();
  EXPECT_EQ(Entries().front(), "docProps/core.xml");
  const std::string core = Entry("docProps/core.xml");
  EXPECT_NE(core.find("<dc:creator>A &amp; B</dc:creator><dc:title>Title</dc:title></cp:coreProperties>"),
            std::string::npos);
  EXPECT_NE(Entry("_rels/.rels").find("Id=\"rId2\""), std::string::npos);
  EXPECT_NE(Entry("[Content_Types].xml").find("<Override PartName=\"/docProps/core.xml\""), std::string::npos);
}

TEST_F(DocXPackageTest, StyleTemplatesBecomeLinkedStyles) {
  V->GetRVData()->GetRootProperties()->UseStyleTemplates = true;
  TRVStyleTemplateCollection* t = Sheet.StyleTemplates();
  TRVStyleTemplate* normal = t->Add();
  normal->SetName(u"Normal");
  TRVStyleTemplate* heading = t->Add();
  heading->SetName(u"Heading");
  heading->SetKind(rvstkParaText);
  heading->SetParentId(normal->GetId());
  t->UpdateReferences();
  V->AddNL(u"Body", 0, 0);
  Save();
  CheckPackage();
  const std::string s = Entry("word/styles.xml");
  EXPECT_NE(s.find("w:styleId=\"def\"><w:name w:val=\"Default Paragraph Font\"/>"), std::string::npos);
  EXPECT_NE(s.find("<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"Heading\"/>"), std::string::npos);
  EXPECT_NE(s.find("<w:style w:type=\"character\" w:styleId=\"c1\"><w:name w:val=\"Heading Text\"/>"),
            std::string::npos);
  EXPECT_NE(s.find("<w:link w:val=\"c1\"/>"), std::string::npos);
  if (Shell("/usr/bin/python3 -c 'import docx'") == 0) {
    std::string out;
    EXPECT_EQ(Shell("/usr/bin/python3 -c \"import docx,sys;print(sorted(s.name for s in "
                    "docx.Document(sys.argv[1]).styles))\" '" +
                        Path() + "'",
                    &out),
              0)
        << out;
    EXPECT_NE(out.find("'Heading Text'"), std::string::npos) << out;
  }
}

// A package whose writes stop at any 4 KB boundary is reported as failed; on a file the previous
// content stays whole.
TEST_F(DocXPackageTest, TruncatedWritesFailAndKeepThePreviousFile) {
  // Letters at random, so that deflate cannot fold the lines into a few bytes.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 600; ++i) {
    TRVUnicodeString line;
    for (int k = 0; k < 40; ++k) {
      seed = seed * 1103515245u + 12345u;
      line += static_cast<char16_t>(u'a' + (seed >> 16) % 26);
    }
    V->AddNL(line, 0, 0);
  }
  TMemoryStream whole;
  ASSERT_TRUE(V->SaveDocXToStream(&whole, false));
  ASSERT_GT(whole.GetSize(), 8192);
  for (std::int64_t limit = 4096; limit < whole.GetSize(); limit += 4096) {
    TFailingStream s(limit);
    EXPECT_FALSE(V->SaveDocXToStream(&s, false)) << limit;
  }
  const std::string previous = "previous content";
  std::ofstream(Path(), std::ios::binary) << previous;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  for (rlim_t limit : {rlim_t(4096), rlim_t(8192)}) {
    rlimit r = old;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
    const bool ok = V->SaveDocX((Dir / "doc.docx").u16string(), false);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok) << limit;
    EXPECT_EQ(ReadWholeFile(Path()), previous) << limit;
  }
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
}

// A marker that restarts its list takes the next numbering of the list; the markers before it keep
// the list's base numbering, those after it the restart's.
TEST_F(DocXPackageTest, RestartingMarkerTakesTheNextNumbering) {
  const int list = AddList({rvlstDecimal});
  const int other = AddList({rvlstDecimal});
  AddListPara(V.get(), u"one", list, 0);
  AddListPara(V.get(), u"again", list, 0, 3);
  AddListPara(V.get(), u"two", list, 0);
  AddListPara(V.get(), u"more", list, 0, 7);
  AddListPara(V.get(), u"x", other, 0);
  Save();
  CheckPackage();
  const std::string d = Entry("word/document.xml");
  auto numIdOf = [&](const std::string& Text) {
    const std::size_t t = d.find("<w:t>" + Text + "</w:t>");
    const std::size_t n = d.rfind("<w:numId w:val=\"", t);
    if (t == std::string::npos || n == std::string::npos) return std::string("none");
    return d.substr(n + 16, d.find('"', n + 16) - n - 16);
  };
  EXPECT_EQ(numIdOf("one"), "1") << d;
  EXPECT_EQ(numIdOf("again"), "2");
  EXPECT_EQ(numIdOf("two"), "2");
  EXPECT_EQ(numIdOf("more"), "3");
  EXPECT_EQ(numIdOf("x"), "4");  // the second list's base numbering follows the first list's three
  const std::string n = Entry("word/numbering.xml");
  EXPECT_NE(n.find("<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride "
                   "w:val=\"7\"/></w:lvlOverride></w:num><w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\"/></w:num>"),
            std::string::npos)
      << n;
}

// A selection that starts after the end of its first item, with the next item in the same
// paragraph: the paragraph opens at the first item written, so no run stands outside a w:p.
TEST_F(DocXPackageTest, SelectionStartingAfterItsFirstItemKeepsRunsInParagraphs) {
  V->AddNL(u"first", 0, 0);
  V->AddNL(u"second", 0, -1);
  V->AddNL(u"third", 0, 0);
  V->Format();
  V->SetSelectionBounds(0, 6, 2, 3);
  Save(true);
  CheckPackage();
  const std::string d = Entry("word/document.xml");
  EXPECT_EQ(d.find("first"), std::string::npos) << d;
  EXPECT_NE(d.find("<w:body><w:p><w:r><w:t>second</w:t></w:r></w:p><w:p><w:r><w:t>th</w:t></w:r></w:p>"),
            std::string::npos)
      << d;
}

// Pictures, image-list bullets, footnotes with their mark, endnotes: media entries with their
// relations and content types, the notes parts with their separators and the references.
// Pictures and text of each size about the 64 KB buffers of the other writers (less one, equal,
// one past, many times over) are stored whole: the picture's bytes as its media part, the text in
// the body, as an independent reader of the package finds them.
TEST_F(DocXPackageTest, PicturesAndTextAroundTheBufferSizesAreStoredWhole) {
  // One package holds them all: a paragraph and a picture of each size, in turn.
  const std::size_t sizes[] = {65535, 65536, 65537, 3 * 65536 + 3};
  std::vector<std::string> pictures, bodies;
  for (const std::size_t size : sizes) {
    pictures.push_back(photo_samples::PngOfSize(size, static_cast<std::uint32_t>(size)));
    std::u16string text(size, u'a');
    std::string& body = bodies.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
      text[i] = i % 97 == 96 ? u'&' : static_cast<char16_t>(u'a' + i % 26);
      body += text[i] == u'&' ? std::string("&amp;") : std::string(1, static_cast<char>(text[i]));
    }
    V->AddNL(text, 0, 0);
    V->AddItem(u"", new TRVGraphicItemInfo(V->GetRVData(), photo_samples::PictureOf(pictures.back()), rvvaBaseline));
  }
  Save();
  const std::string document = Entry("word/document.xml");
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    EXPECT_TRUE(Entry("word/media/img" + std::to_string(k + 1) + ".png") == pictures[k]) << sizes[k];
    EXPECT_NE(document.find(">" + bodies[k] + "<"), std::string::npos) << sizes[k];
  }
}

TEST_F(DocXPackageTest, PicturesBulletsAndNotesHaveTheirParts) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(30, 20);
  auto* picture = new TRVGraphicItemInfo(V->GetRVData(), std::move(bmp), rvvaBaseline);
  picture->BorderWidth = 2;
  picture->BorderColor = 0x0000FF;
  picture->Alt = u"A \"red\" frame";
  V->AddNL(u"Text with a picture ", 0, 0);
  V->AddItem(u"pic", picture);
  TCustomImageList images(16, 16);
  TBitmap strip;
  strip.SetSize(32, 16);
  images.Add(&strip, nullptr);
  V->AddBullet(1, &images, -1);
  V->AddBullet(1, &images, -1);  // the same list image: stored once
  V->AddBullet(5, &images, -1);  // no such image: an empty text
  auto* foot = new TRVFootnoteItemInfo(V->GetRVData());
  V->AddNL(u"Noted", 0, 0);
  V->AddItem(u"", foot);
  foot->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(foot->GetDocument()));
  foot->GetDocument()->AddNL(u" the note & more", 0, -1);
  auto* starred = new TRVFootnoteItemInfo(V->GetRVData());
  starred->FormatString = u"*";
  V->AddItem(u"", starred);
  auto* end = new TRVEndnoteItemInfo(V->GetRVData());
  V->AddItem(u"", end);
  end->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(end->GetDocument()));
  end->GetDocument()->AddNL(u" the end", 0, -1);
  auto* image = static_cast<TBitmap*>(picture->GetImage());
  image->SetPixelFormat(pf24bit);
  image->SetTransparent(true);
  Save();
  // Stored as PNG from a copy: the item's own picture is as it was.
  EXPECT_EQ(image->GetPixelFormat(), pf24bit);
  EXPECT_TRUE(image->GetTransparent());
  CheckPackage();
  const std::vector<std::string> e = Entries();
  EXPECT_EQ(std::count(e.begin(), e.end(), "word/media/img1.png"), 1);
  EXPECT_EQ(std::count(e.begin(), e.end(), "word/media/bullet0_1.png"), 1);
  const std::vector<std::string> tail = {"word/fontTable.xml", "word/styles.xml",   "word/_rels/document.xml.rels",
                                         "word/footnotes.xml", "word/endnotes.xml", "_rels/.rels",
                                         "[Content_Types].xml"};
  ASSERT_GE(e.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(e.end() - tail.size(), e.end()), tail);
  const std::string d = Entry("word/document.xml");
  EXPECT_NE(d.find("<w:r><w:rPr><w:bdr w:val=\"single\" w:sz=\"12\" w:space=\"1\" w:color=\"FF0000\"/></w:rPr>"
                   "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"285750\" "
                   "cy=\"190500\"/><wp:effectExtent l=\"19050\" t=\"19050\" r=\"19050\" b=\"19050\"/>"
                   "<wp:docPr id=\"1\" name=\"Pic 1\"  title=\"A &quot;red&quot; frame\"/>"),
            std::string::npos)
      << d.substr(0, 3000);
  EXPECT_NE(d.find("<pic:cNvPr id=\"0\" name=\"img1.png\"/>"), std::string::npos);
  EXPECT_NE(d.find("<a:blip r:embed=\"prId1\" cstate=\"print\"/>"), std::string::npos);
  EXPECT_EQ(PackageCount(d, "<a:blip r:embed=\"prId0_1\" cstate=\"print\"/>"), 2);
  EXPECT_EQ(PackageCount(d, "<w:r><w:t/></w:r>"), 1);
  EXPECT_NE(d.find("<w:footnoteReference w:id=\"1\"/>"), std::string::npos);
  EXPECT_NE(d.find("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/><w:t>*</w:t>"), std::string::npos);
  EXPECT_NE(d.find("<w:endnoteReference w:id=\"1\"/>"), std::string::npos);
  const std::string rels = Entry("word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Id=\"rIdFn\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"rIdEn\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"prId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                      "Target=\"media/img1.png\""),
            std::string::npos)
      << rels;
  EXPECT_EQ(PackageCount(rels, "Target=\"media/bullet0_1.png\""), 1);
  EXPECT_EQ(PackageCount(Entry("[Content_Types].xml"), "<Default Extension=\"png\" ContentType=\"image/png\"/>"), 1);
  const std::string f = Entry("word/footnotes.xml");
  EXPECT_NE(f.find("<w:footnote w:type=\"continuationSeparator\" w:id=\"0\">"), std::string::npos);
  EXPECT_NE(f.find("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> the "
                   "note &amp; more</w:t></w:r></w:p></w:footnote><w:footnote w:id=\"2\">"),
            std::string::npos)
      << f;
  EXPECT_NE(Entry("word/endnotes.xml").find("<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r>"),
            std::string::npos);
}

// A sidenote: its number as a bookmarked SEQ field and its box as a shape with a VML fallback, the
// reference inside its text as a REF field to that bookmark; a box inside a box is not written.
TEST_F(DocXPackageTest, SidenotesAndTextBoxesBecomeShapes) {
  V->AddNL(u"Aside", 0, 0);
  auto* side = new TRVSidenoteItemInfo(V->GetRVData());
  side->BoxProperties.Background.Color = 0x00FFFF;  // yellow
  side->BoxProperties.WidthType = rvbwtRelPage;
  side->BoxProperties.Width = 20000;
  V->AddItem(u"", side);
  TRVNoteData* sd = side->GetDocument();
  sd->AddItem(u"", new TRVNoteReferenceItemInfo(sd));
  sd->AddNL(u" side text", 0, -1);
  auto* box = new TRVTextBoxItemInfo(V->GetRVData());
  box->BoxPosition.HorizontalPositionKind = rvfpkPercentPosition;
  box->BoxPosition.HorizontalOffset = 5000;
  V->AddItem(u"", box);
  box->GetDocument()->AddNL(u"boxed", 0, 0);
  auto* inner = new TRVTextBoxItemInfo(box->GetDocument());
  box->GetDocument()->AddItem(u"", inner);
  inner->GetDocument()->AddNL(u"never written", 0, 0);
  Save();
  CheckPackage();
  const std::string d = Entry("word/document.xml");
  EXPECT_NE(d.find("<w:bookmarkStart w:id=\"0\" w:name=\"_sidenote0\"/><w:fldSimple w:instr=\" SEQ @Sidenote@"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("</w:fldSimple><w:bookmarkEnd w:id=\"0\"/><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">"
                   "<w:drawing><wp:anchor "),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("<wp:docPr id=\"1\" name=\"TextBox 1\"/>"), std::string::npos);
  EXPECT_NE(d.find("<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill><a:ln w=\""), std::string::npos) << d;
  EXPECT_NE(d.find("<wp14:sizeRelH relativeFrom=\"page\"><wp14:pctWidth>20000</wp14:pctWidth></wp14:sizeRelH>"),
            std::string::npos);
  // The reference, in the shape and in its fallback.
  EXPECT_EQ(PackageCount(d, "<w:fldSimple w:instr=\" REF _sidenote0\"><w:r><w:t>"), 2) << d;
  EXPECT_EQ(PackageCount(d, "side text"), 2);
  // A percentage relative to the character: a zero offset, "absolute" in VML.
  EXPECT_NE(d.find("<wp:positionH relativeFrom=\"character\"><wp:posOffset>0</wp:posOffset></wp:positionH>"),
            std::string::npos);
  EXPECT_NE(d.find("mso-position-horizontal:absolute;mso-position-horizontal-relative:char;"), std::string::npos);
  EXPECT_EQ(PackageCount(d, "boxed"), 2);
  EXPECT_EQ(d.find("never written"), std::string::npos);
  EXPECT_EQ(PackageCount(d, "<w:txbxContent>"), 4);
}

}  // namespace
