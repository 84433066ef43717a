// The table of document formats: what each format's first bytes (and a page's name) say, its
// masks and its entry in the catalogue, and the type of a file on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ui/actions/RVADocumentFormats.h"
#include "ui/texts/RVALocalize.h"

namespace document_formats_test {

namespace fs = std::filesystem;

UnicodeString U(const fs::path& p) { return Utf8ToUnicode(p.string()); }

TEST(DocumentFormats, TellTheFormatByContentAndAPageByItsNameToo) {
  struct {
    const char* Name;
    std::string Head;
    int Type;
  } const cases[] = {
      {"a.doc", std::string("\xD0\xCF\x11\xE0rest", 8), dftOle},
      {"a.docx", std::string("PK\x03\x04rest", 8), dftZip},
      {"a.txt", "{\\rtf1\\ansi Hello}", dftRtf},
      {"a.html", "-8 1 rest", dftRvf},
      {"a.rtf", "{\\r", dftText},
      {"a.txt", "<!DOCTYPE html><p>", dftHtml},
      {"a.xml", "<?xml version=\"1.0\"?><!-- c --><rvxml version=\"1.0\">", dftXml},
      {"a.xml", "<?xml version=\"1.0\"?><note>hello</note>", dftText},
      // A help page that opens with a link, named as a page: read as a page.
      {"help.htm", "<a href=\"index.html\">Contents</a>\n<h1>Help</h1>", dftHtml},
      {"help.HTML", "\xEF\xBB\xBF\n  <P>First paragraph", dftHtml},
      {"frag.html", "Some words, then <b>bold</b> ones.", dftHtml},
      // The same bytes under another name, and prose about tags: text.
      {"help.txt", "<a href=\"index.html\">Contents</a>\n<h1>Help</h1>", dftText},
      {"prose.html", "A page about <html> elements", dftText},
      {"prose.htm", "x < y and <abbr> is no closing </abbr> tag", dftText},
      {"plain.htm", "just some words", dftText},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectFileTypeOfHead(c.Head, Utf8ToUnicode(c.Name)), c.Type) << c.Name << ": " << c.Head;
}

TEST(DocumentFormats, EachFormatHasItsMasksItsCommandFormatsAndItsCatalogueEntry) {
  struct {
    int Type;
    const char16_t* Masks;
    TrvFileOpenFilter Open;
    TrvFileSaveFilter Save;
    bool Named;
  } const cases[] = {
      {dftOle, u"*.doc", ffiCustom, ffeCustom, false},
      {dftZip, u"*.docx;*.odt", ffiCustom, ffeCustom, false},
      {dftRtf, u"*.rtf", ffiRTF, ffeRTF, true},
      {dftRvf, u"*.rvf", ffiRVF, ffeRVF, true},
      {dftHtml, u"*.htm;*.html", ffiHTML, ffeHTMLCSS, true},
      {dftXml, u"*.xml", ffiXML, ffeXML, true},
      {dftText, u"*.txt", ffiTextAuto, ffeTextANSI, true},
  };
  EXPECT_EQ(DocumentFormats().size(), std::size(cases));
  EXPECT_EQ(DocumentFormats().back().Type, dftText) << "text takes what no other format claims";
  for (const auto& c : cases) {
    const TRVADocumentFormat* f = FindDocumentFormat(c.Type);
    ASSERT_NE(f, nullptr) << c.Type;
    EXPECT_EQ(UnicodeString(f->Masks), c.Masks) << c.Type;
    EXPECT_EQ(f->OpenFormat, c.Open) << c.Type;
    EXPECT_EQ(f->SaveFormat, c.Save) << c.Type;
    EXPECT_EQ(f->HasName, c.Named) << c.Type;
    if (!f->HasName) continue;
    // The catalogue's entry lists the format's masks as its patterns.
    const UnicodeString entry = GetRVAMessage(f->Name);
    const std::size_t bar = entry.find(u'|');
    ASSERT_NE(bar, UnicodeString::npos) << UnicodeToUtf8(entry);
    EXPECT_EQ(entry.substr(bar + 1), c.Masks) << UnicodeToUtf8(entry);
  }
  EXPECT_EQ(FindDocumentFormat(dftNone), nullptr);
  EXPECT_EQ(FindDocumentFormat(dftNotRegular), nullptr);
}

TEST(DocumentFormats, AFileIsToldByWhatItHoldsAndNeverWaitedOn) {
  const fs::path dir = fs::path(testing::TempDir()) / "document_formats";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto write = [&](const char* Name, const std::string& Bytes) {
    std::ofstream(dir / Name, std::ios::binary) << Bytes;
    return U(dir / Name);
  };
  EXPECT_EQ(DetectFileType(write("page.html", "<a href=\"x\">x</a>")), dftHtml);
  EXPECT_EQ(DetectFileType(write("empty.txt", "")), dftText);
  EXPECT_EQ(DetectFileType(U(dir / "missing.rtf")), dftNone);
  EXPECT_EQ(DetectFileType(U(dir)), dftNone) << "a folder is nothing to load";
  EXPECT_EQ(DetectFileType(u"/dev/null"), dftNotRegular);
}

}  // namespace document_formats_test
