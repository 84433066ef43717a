/*
 * Drives the PDF document component through whole exports and judges the result from outside. A
 * test sets the options, calls BeginDoc, which also opens the first page, draws, and calls EndDoc,
 * which delivers the file to a path or a stream. The bytes are then searched directly and handed
 * to tools such as qpdf, pdfinfo and pdftotext; checks that need a tool which is not installed are
 * left out, not failed. The other tests cover refused calls, failed exports, the opening of the
 * finished file and the buffered stream under an export.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "PdfTestUtil.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFEngine.h"
#include "platform/base/NLS.h"

using namespace pdftest;

namespace {

// Tool output with every run of blanks made one space, so columns do not matter.
std::string Collapse(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      // Looking at the last character written folds a run as it goes. Line breaks are copied, so
      // an expectation may still end in "\n" to pin the end of a line.
      if (r.empty() || r.back() != ' ') r += ' ';
    } else {
      r += c;
    }
  }
  return r;
}

// The page an outline without children leads to, from qpdf's outline listing ("" when absent).
std::string OutlinePage(const std::string& json, const std::string& title) {
  auto t = json.find("\"title\": \"" + title + "\"");
  if (t == std::string::npos) return {};
  // In this listing an outline's page key stands before its title, so the search runs backwards
  // from the title. With children, their keys lie in between and the nearest one would be a
  // child's.
  const std::string key = "\"destpageposfrom1\": ";
  auto p = json.rfind(key, t);
  if (p == std::string::npos) return {};
  p += key.size();
  return json.substr(p, json.find_first_not_of("0123456789", p) - p);
}

}  // namespace

namespace {

UnicodeString U(const std::string& s) { return Utf8ToUnicode(s); }

}  // namespace

TEST(PdfDocument, StateRefusals) {
  TPDFDocument doc;
  EXPECT_THROW(doc.PageCount(), EPDFException);
  EXPECT_THROW(doc.Canvas(), EPDFException);
  EXPECT_THROW(doc.CurrentPage(), EPDFException);
  TPDFSecurityOptions sec;
  sec.State = ss40RC4;
  // Encryption and PDF/A exclude each other, and the one set second is refused. Both orders are
  // tried, and each option has to be taken back before the other is accepted.
  doc.SetSecurity(sec);
  EXPECT_THROW(doc.SetPDFACompatible(true), EPDFException);
  sec.State = ssNone;
  doc.SetSecurity(sec);
  doc.SetPDFACompatible(true);
  sec.State = ss128AES;
  EXPECT_THROW(doc.SetSecurity(sec), EPDFException);
  doc.SetPDFACompatible(false);

  TMemoryStream out;
  doc.SetOutputStream(&out);
  doc.BeginDoc();
  // BeginDoc has made a page already, so the count is 1 without any NewPage.
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.PageNumber(), 1);
  EXPECT_THROW(doc.SetFileName(u"other.pdf"), EPDFException);
  EXPECT_THROW(doc.BeginDoc(), EPDFException);
  doc.NewPage();
  // GetPage counts from 0 while PageNumber counts from 1: after one NewPage the valid indexes are
  // 0 and 1, and 2 is refused.
  EXPECT_EQ(doc.GetPage(1), doc.CurrentPage());
  EXPECT_THROW(doc.GetPage(2), EPDFException);
  doc.EndDoc();
  EXPECT_EQ(std::string(static_cast<char*>(out.Memory()), 8), "%PDF-1.4");
  EXPECT_FALSE(doc.Printing());

  doc.SetOnePass(true);
  doc.BeginDoc();
  doc.NewPage();
  // Index 1 is the current page here, yet it is refused as well: in one-pass mode pages cannot be
  // reached by index at all.
  EXPECT_THROW(doc.GetPage(1), EPDFException);
  EXPECT_THROW(doc.SetCurrentPageIndex(0), EPDFException);
  doc.Abort();
  EXPECT_TRUE(doc.Aborted());
}

TEST(PdfDocument, PagesSizesAndInformation) {
  std::string path = OutPath("pdf-pages.pdf");
  TPDFDocument doc;
  // The title holds characters that XML must escape and letters outside ASCII, the author quotes
  // and an apostrophe, so both the information dictionary and the XMP packet are put to the test.
  doc.DocumentInfo().Title = U("Fish & Chips <\u00E9t\u00E9>");
  doc.DocumentInfo().Author = U("J\u00F6rg \"Q\" O'Neil");
  doc.DocumentInfo().Subject = u"Sizes";
  doc.SetFileName(U(path));
  doc.BeginDoc();
  TPDFPage* p = doc.CurrentPage();
  EXPECT_EQ(p->GetWidth(), 595);
  EXPECT_EQ(p->GetHeight(), 842);
  doc.NewPage();
  doc.CurrentPage()->SetSize(psLetter);
  doc.NewPage();
  doc.CurrentPage()->SetSize(psLetter);
  // Landscape swaps the sides of the size already set: 612 x 792 becomes 792 x 612.
  doc.CurrentPage()->SetOrientation(poPageLandscape);
  doc.NewPage();
  doc.CurrentPage()->SetOrientation(poPageLandscape);
  doc.CurrentPage()->SetSize(psA4);  // the size ignores the orientation
  doc.CurrentPage()->SetPageRotate(pr90);
  // This writes to the page's content, and from then on the page size is fixed, so the SetSize
  // below must throw.
  doc.CurrentPage()->MoveTo(0, 0);
  EXPECT_THROW(doc.CurrentPage()->SetSize(psA3), EPDFException);
  doc.EndDoc();

  std::string bytes = ReadWholeFile(path);
  ExpectXrefWellFormed(bytes);
  ExpectQpdfClean(path);
  EXPECT_NE(bytes.find("/Count 4"), std::string::npos);
  EXPECT_EQ(bytes.find("/Outlines"), std::string::npos);
  EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos);
  EXPECT_NE(bytes.find("/ID [<"), std::string::npos);
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  std::string info = Collapse(RunTool("pdfinfo -f 1 -l 4 '" + path + "'"));
  // Rotation is a page entry of its own and does not swap the sides: page 4 is expected as 595 x
  // 842 together with "rot: 90".
  auto has = [&](const std::string& t) { return info.find(t) != std::string::npos; };
  EXPECT_TRUE(has("Pages: 4\n")) << info;
  EXPECT_TRUE(has("Page 1 size: 595 x 842 pts")) << info;
  EXPECT_TRUE(has("Page 2 size: 612 x 792 pts")) << info;
  EXPECT_TRUE(has("Page 3 size: 792 x 612 pts")) << info;
  EXPECT_TRUE(has("Page 4 size: 595 x 842 pts")) << info;
  EXPECT_TRUE(has("Page 4 rot: 90")) << info;
  EXPECT_NE(info.find("Fish & Chips <\u00E9t\u00E9>\n"), std::string::npos) << info;
  EXPECT_NE(info.find("J\u00F6rg \"Q\" O'Neil\n"), std::string::npos) << info;
  EXPECT_TRUE(has("Producer: Tavrelopad PDF writer")) << info;
  // The dates are UTC: the creation date pdfinfo shows in UTC equals the moment of creation.
  std::string iso = Collapse(RunTool("TZ=UTC pdfinfo -isodates '" + path + "'"));
  // The component keeps the creation date in local time, hence the conversion. The text stops
  // before the zone mark; the XMP check further down adds the "Z" itself.
  std::string expect = FormatXMPDate(LocalToUTC(doc.DocumentInfo().CreationDate)) + "T" +
                       FormatXMPTime(LocalToUTC(doc.DocumentInfo().CreationDate));
  EXPECT_NE(iso.find("CreationDate: " + expect), std::string::npos) << iso;

  // A plain return instead of a skip: the checks above have run, and the test should report their
  // result.
  if (!HaveTool("xmllint")) return;
  std::string meta = OutPath("pdf-pages.xmp");
  RunTool("pdfinfo -meta '" + path + "' > '" + meta + "'");
  int st = 0;
  std::string lint = RunTool("xmllint --noout '" + meta + "'", &st);
  EXPECT_EQ(st, 0) << lint;
  std::string xmp = ReadWholeFile(meta);
  EXPECT_NE(xmp.find("Fish &amp; Chips &lt;"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("<xmp:CreateDate>" + expect + "Z</xmp:CreateDate>"), std::string::npos) << xmp;
}

TEST(PdfDocument, TextRoundTripIncludingTheStandardEncoding) {
  std::string path = OutPath("pdf-text.pdf");
  TPDFDocument doc;
  doc.SetFileName(U(path));
  // Coordinates are now 96 to the inch, so the step of 30 between the lines is 22.5 points.
  doc.SetResolution(96);
  doc.BeginDoc();
  TPDFPage* p = doc.CurrentPage();
  UnicodeString lines[] = {U("Plain ASCII line (with brackets) \\ backslash"),
                           U("Caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m \u00DF \u00E6\u00F8"),
                           U("\u20AC 5 \u2013 \u201Cquoted\u201D \u2026 \u00A9 \u00AE \u00B0")};
  int y = 50;
  for (int i = 0; i < 3; ++i) {
    p->SetActiveFont(i == 1 ? stdfTimesRoman : stdfHelvetica, 14);
    std::string bytes;
    // Text in a standard font goes out as 8-bit codes, so each line is converted to code page 1252
    // first; the euro sign U+20AC, for example, becomes the single byte 0x80.
    UnicodeToCodePage(1252, 0, lines[i], bytes);
    p->TextOut(50, y, 0, bytes);
    y += 30;
  }
  doc.EndDoc();
  ExpectQpdfClean(path);
  ExpectXrefWellFormed(ReadWholeFile(path));
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  std::string text = RunTool("pdftotext -enc UTF-8 -layout '" + path + "' -");
  std::size_t at = 0;
  for (auto& l : lines) {
    std::string want = UnicodeToUtf8(l);
    auto f = text.find(want, at);
    EXPECT_NE(f, std::string::npos) << want << "\n---\n" << text;
    // Each search starts behind the previous hit, which checks the order of the lines too. After a
    // miss the position stays, so one lost line does not fail the next.
    if (f != std::string::npos) at = f + want.size();
  }
}

TEST(PdfDocument, LinksOutlinesAndNamedDestinations) {
  std::string path = OutPath("pdf-links.pdf");
  TPDFDocument doc;
  doc.SetFileName(U(path));
  doc.SetAutoCreateURL(true);
  doc.BeginDoc();
  doc.CurrentPage()->TextOut(20, 20, 0, "Visit http://example.org/a?b=1 today");
  doc.NewPage();
  doc.NewPage();
  TPDFOutlines& o = doc.Outlines();
  // A null parent puts the node at the top level. The action counts pages from 0, so 0 here is
  // what qpdf later reports as page 1.
  TPDFOutlineNode* top = o.Add(nullptr, u"Chapter", new TPDFGoToPageAction(&doc.Actions(), 0));
  for (int i = 0; i < 3; ++i)
    o.Add(top, U("Part " + std::to_string(i)), new TPDFGoToPageAction(&doc.Actions(), i));
  o.Add(nullptr, u"Appendix", new TPDFGoToPageAction(&doc.Actions(), 2));
  // Added in the order b, a on purpose: a name tree must be sorted, and the /Limits entry checked
  // below shows (a) before (b).
  doc.Names().AddNamedDestination("b", 2, 100);
  doc.Names().AddNamedDestination("a", 1, 0);
  doc.EndDoc();

  std::string bytes = ReadWholeFile(path);
  ExpectQpdfClean(path);
  ExpectXrefWellFormed(bytes);
  // A negative count marks a closed outline entry; its size is the number of entries that opening
  // it would show, here the three parts.
  EXPECT_NE(bytes.find("/Count -3"), std::string::npos);
  EXPECT_NE(bytes.find("/Limits [(a)(b)]"), std::string::npos);
  EXPECT_NE(bytes.find("/Outlines "), std::string::npos);
  if (HaveTool("qpdf")) {
    std::string json = RunTool("qpdf --json --json-key=qpdf '" + path + "'");
    // The "u:" is qpdf's own mark for a text string in its JSON, not part of the address.
    EXPECT_NE(json.find("\"/URI\": \"u:http://example.org/a?b=1\""), std::string::npos);
    EXPECT_NE(json.find("\"/Subtype\": \"/Link\""), std::string::npos);
    // Each outline leads to its page (qpdf names the page counted from 1).
    std::string outlines = RunTool("qpdf --json --json-key=outlines '" + path + "'");
    // "Chapter" is not in this list because it has children, which OutlinePage cannot handle; its
    // page is checked separately below.
    for (auto [title, page] :
         {std::pair{"Part 0", "1"}, {"Part 1", "2"}, {"Part 2", "3"}, {"Appendix", "3"}})
      EXPECT_EQ(OutlinePage(outlines, title), page) << title << "\n" << outlines;
    // the chapter comes first and its page before its children's
    EXPECT_NE(outlines.find("\"destpageposfrom1\": 1,\n      \"kids\""), std::string::npos) << outlines;
  }
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  // Destinations: page, view and name; "a" is on the second page at its top, "b" on the third
  // 100 units from its top.
  std::string d = Collapse(RunTool("pdfinfo -dests '" + path + "'"));
  EXPECT_NE(d.find(" 2 [ FitH 842 ] \"a\""), std::string::npos) << d;
  // The height counts from the bottom of the page: 842 less the 100 given for "b" is 742.
  EXPECT_NE(d.find(" 3 [ FitH 742 ] \"b\""), std::string::npos) << d;
}

TEST(PdfDocument, RefusedOrFailedExportLeavesTheTargetUnchanged) {
  std::string path = OutPath("pdf-keep.pdf");
  {
    // The inner block closes the stream, so the old contents are on disk before the export starts.
    std::ofstream f(path, std::ios::binary);
    f << "precious contents";
  }
  TPDFDocument doc;
  doc.SetFileName(U(path));
  doc.BeginDoc();
  doc.CurrentPage()->MoveTo(1, 1);
  doc.Abort();
  EXPECT_EQ(ReadWholeFile(path), "precious contents");
  EXPECT_TRUE(doc.Aborted());

  // A failure while storing: a destination on a page that does not exist.
  doc.BeginDoc();
  // The name is accepted although the document has a single page; the page is looked up only while
  // EndDoc stores the file, which makes this a failure late in the export.
  doc.Names().AddNamedDestination("x", 5, 0);
  EXPECT_THROW(doc.EndDoc(), EPDFException);
  EXPECT_EQ(ReadWholeFile(path), "precious contents");
  EXPECT_TRUE(doc.Aborted());
  EXPECT_FALSE(doc.Printing());
  // No temporary file is left in the folder.
  EXPECT_EQ(RunTool("ls -a '" + std::string(TAVRELO_TEST_OUTPUT) + "' | grep -c '^\\.pdf-keep.pdf\\.'"), "0\n");

  // The next document starts clean and replaces the file.
  doc.BeginDoc();
  doc.EndDoc();
  EXPECT_EQ(ReadWholeFile(path).substr(0, 8), "%PDF-1.4");
  ExpectQpdfClean(path);

  // A folder that does not exist: BeginDoc fails before generation starts.
  doc.SetFileName(U(OutPath("no-such-folder/x.pdf")));
  EXPECT_THROW(doc.BeginDoc(), EFCreateError);
  EXPECT_FALSE(doc.Printing());
}

// Opening the finished file: the system's refusal is no failure of the export; any other error
// of the opener reaches the caller, with the file written and the document finished.
TEST(PdfDocument, AutoLaunchFailures) {
  const std::string path = OutPath("pdf-launch.pdf");
  // ShellOpen gives access to one opener shared by all documents. The destructor puts the saved
  // one back however the test ends, so later tests do not inherit a lambda that throws.
  struct TRestore {
    std::function<void(const UnicodeString&)> Saved = TPDFDocument::ShellOpen();
    ~TRestore() { TPDFDocument::ShellOpen() = Saved; }
  } restore;
  struct {
    const char* Name;
    std::function<void(const UnicodeString&)> Open;
    bool Raises;
  } cases[] = {
      {"no viewer", [](const UnicodeString&) { throw EOSError(std::string_view("no viewer")); }, false},
      {"unreadable", [](const UnicodeString&) { throw EFOpenError(std::string_view("cannot open")); }, false},
      {"a fault", [](const UnicodeString&) { throw EListError(std::string_view("List index out of bounds")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this the file of the previous case could satisfy the header check below.
    std::remove(path.c_str());
    TPDFDocument::ShellOpen() = c.Open;
    TPDFDocument doc;
    doc.AutoLaunch = true;
    doc.SetFileName(U(path));
    doc.BeginDoc();
    if (c.Raises)
      EXPECT_THROW(doc.EndDoc(), EListError);
    else
      EXPECT_NO_THROW(doc.EndDoc());
    EXPECT_FALSE(doc.Printing());
    EXPECT_FALSE(doc.Aborted());
    EXPECT_EQ(ReadWholeFile(path).substr(0, 8), "%PDF-1.4");
  }
}

TEST(PdfDocument, OutputStreamReceivesTheFileOnlyAtTheEnd) {
  std::string path = OutPath("pdf-never-created.pdf");
  std::remove(path.c_str());
  TMemoryStream out;
  TPDFDocument doc;
  doc.SetFileName(U(path));
  // With both a file name and a stream set, the stream wins, and the file must never appear.
  doc.SetOutputStream(&out);
  doc.BeginDoc();
  doc.NewPage();
  EXPECT_EQ(out.GetSize(), 0);
  doc.EndDoc();
  EXPECT_GT(out.GetSize(), 500);
  EXPECT_FALSE(FileExists(U(path)));
  std::string bytes(static_cast<char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
  ExpectXrefWellFormed(bytes);
  // two files with one component carry the same creation date
  std::string date1 = bytes.substr(bytes.find("/CreationDate"), 60);
  // Emptied so that the bytes read next belong to the second document alone.
  out.Clear();
  doc.BeginDoc();
  doc.EndDoc();
  std::string bytes2(static_cast<char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
  EXPECT_EQ(bytes2.substr(bytes2.find("/CreationDate"), 60), date1);
}

TEST(PdfDocument, MetafileCanvasAndOnePass) {
  std::string path = OutPath("pdf-onepass.pdf");
  TPDFDocument doc;
  doc.SetFileName(U(path));
  doc.SetOnePass(true);
  doc.SetResolution(96);
  doc.BeginDoc();
  TCanvas* c = doc.Canvas();
  ASSERT_NE(c, nullptr);
  c->MoveTo(0, 0);
  c->LineTo(100, 100);
  // drawing on the metafile canvas does not block the page size
  doc.CurrentPage()->SetSize(psLetter);
  doc.CurrentPage()->SetOrientation(poPageLandscape);
  // 792 x 96 / 72 = 1056 and 612 x 96 / 72 = 816, swapped by the landscape orientation.
  EXPECT_EQ(doc.CurrentPage()->GetWidth(), 1056);  // 792 points at 96 units per inch
  EXPECT_EQ(doc.CurrentPage()->GetHeight(), 816);
  doc.CurrentPage()->TextOut(96, 96, 0, "first");
  for (int i = 0; i < 3; ++i) {
    doc.NewPage();
    doc.CurrentPage()->TextOut(96, 96, 0, "page " + std::to_string(i + 2));
  }
  doc.EndDoc();
  ExpectQpdfClean(path);
  ExpectXrefWellFormed(ReadWholeFile(path));
  if (!HaveTool("pdftotext")) return;
  std::string text = RunTool("pdftotext '" + path + "' -");
  auto a = text.find("first"), b = text.find("page 2"), d = text.find("page 4");
  EXPECT_NE(a, std::string::npos) << text;
  EXPECT_LT(a, b);
  EXPECT_LT(b, d);
}

// The file stream of an export gathers small writes in a buffer of 64 KB and passes larger ones
// straight on: after any amount already waiting, writes of the buffer's size less one, equal, one
// past and many times over reach the file whole and in order, and the position told is theirs.
TEST(PdfDocument, WritesAroundTheFileBufferReachTheFileInOrder) {
  // The file: every write appended to a string the test keeps.
  class TKept : public TStream {
   public:
    explicit TKept(std::string& Out) : FOut(Out) {}
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* Buffer, std::int64_t Count) override {
      FOut.append(static_cast<const char*>(Buffer), static_cast<std::size_t>(Count));
      return Count;
    }
    // Writes only append, so the position is the length of the string whatever is asked.
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return static_cast<std::int64_t>(FOut.size()); }

   private:
    std::string& FOut;
  };
  constexpr std::size_t kBuffer = 1 << 16;
  std::string bytes(20 * kBuffer + 3, '\0');
  // The first term alone repeats every 256 bytes, which would make all blocks of 64 KB alike and
  // hide a swap. The second shifts the pattern every 4093 bytes, so neighbouring blocks differ by
  // 16 or 17 at each place.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + i / 4093);
  for (const std::size_t waiting : {std::size_t{0}, std::size_t{1}, kBuffer - 1, kBuffer})
    for (const std::size_t size : {kBuffer - 1, kBuffer, kBuffer + 1, bytes.size()}) {
      // Declared outside the block because the stream passes on its last bytes when it is
      // destroyed; the comparison must come after that.
      std::string file;
      {
        TPDFBufferedStream s(std::make_unique<TKept>(file), kBuffer);
        const std::string first = bytes.substr(bytes.size() - waiting);
        // Single bytes are small enough to be gathered, so this leaves the wanted amount waiting
        // before the large write. For 0 the substring is empty and nothing is written.
        for (const char c : first) s.Write(&c, 1);
        s.Write(bytes.data(), static_cast<std::int64_t>(size));
        // The position must include bytes still in the buffer: 65535 waiting and 65537 written
        // give 131072.
        EXPECT_EQ(s.Seek(0, soCurrent), static_cast<std::int64_t>(waiting + size)) << waiting << " + " << size;
        s.Write("end", 3);
      }
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not more than a
      // megabyte of binary data.
      EXPECT_TRUE(file == bytes.substr(bytes.size() - waiting) + bytes.substr(0, size) + "end")
          << waiting << " + " << size;
    }
}
