// The table of document formats: what each format's first bytes (and a page's name) say, its
// masks and its entry in the catalogue, and the type of a file on the disk.
#include <gtest/gtest.h>

#include <algorithm>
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

// An office document package goes to the converter of what it holds, whatever its name; a package
// of no known kind and an OLE file (spreadsheets share its container) are taken by their names.
TEST(DocumentFormats, AnOfficeDocumentIsConvertedAsWhatItHolds) {
  const std::string ole("\xD0\xCF\x11\xE0rest", 8);
  const std::string docx = std::string("PK\x03\x04", 4) + std::string(26, '\0') + "[Content_Types].xml<?xml";
  const std::string docxWordFirst = std::string("PK\x03\x04", 4) + std::string(26, '\0') + "word/document.xml";
  const std::string odt =
      std::string("PK\x03\x04", 4) + std::string(26, '\0') + "mimetypeapplication/vnd.oasis.opendocument.text";
  const std::string other = std::string("PK\x03\x04", 4) + std::string(26, '\0') + "META-INF/container.xml";
  struct {
    int Type;
    const std::string* Head;
    const char16_t* Name;
    const char16_t* Mask;
  } const cases[] = {
      {dftOle, &ole, u"letter.wpd", u"*.wpd"},   {dftZip, &docx, u"letter.bin", u"*.docx"},
      {dftZip, &docx, u"letter.odt", u"*.docx"}, {dftZip, &docxWordFirst, u"letter", u"*.docx"},
      {dftZip, &odt, u"notes.docx", u"*.odt"},   {dftZip, &other, u"book.epub", u"*.epub"},
      {dftZip, &other, u"book", u"*"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConverterMaskOfContent(c.Type, *c.Head, c.Name), c.Mask) << UnicodeToUtf8(c.Name);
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

// The file dialogs list the table's entries: in every language each entry is the catalogue's
// name, which shows the patterns once, and the table's masks after the bar.
TEST(DocumentFormats, TheDialogsEntriesNameTheirPatternsOnceInEveryLanguage) {
  TRVAControlPanel panel{nullptr};
  for (int language = 0; language < GetRVALanguageCount(); ++language) {
    panel.SetLanguageIndex(language);
    for (const auto* entries : {&OpenDialogEntries(), &SaveDialogEntries()})
      for (const TRVADialogEntry& e : *entries) {
        const UnicodeString masks = DialogEntryMasks(e);
        const UnicodeString filter = DialogEntryFilter(e, &panel);
        SCOPED_TRACE(UnicodeToUtf8(GetRVALanguageInfo(language).LanguageNameEnglish) + ": " + UnicodeToUtf8(filter));
        ASSERT_FALSE(masks.empty());
        EXPECT_EQ(std::count(filter.begin(), filter.end(), u'|'), 1);
        EXPECT_TRUE(filter.ends_with(u"|" + masks));
        EXPECT_EQ(filter.find(u"(" + masks + u") (" + masks + u")"), UnicodeString::npos);
        EXPECT_FALSE(filter.starts_with(u"|")) << "a name";
      }
  }
  // A panel's own name of the native or XML format stands whole.
  panel.RVFLocalizable = false;
  panel.RVFFilter = u"Native (*.rvf)|*.rvf";
  EXPECT_EQ(DialogEntryFilter(OpenDialogEntries().front(), &panel), u"Native (*.rvf)|*.rvf");
  // Save As lists DOCX of the ZIP packages alone.
  const auto docx = std::find_if(SaveDialogEntries().begin(), SaveDialogEntries().end(),
                                 [](const TRVADialogEntry& e) { return e.Format == ffeDocX; });
  ASSERT_NE(docx, SaveDialogEntries().end());
  EXPECT_EQ(DialogEntryMasks(*docx), u"*.docx");
}

// A document written through a save entry is named with the first of the entry's masks.
TEST(DocumentFormats, ASaveEntryNamesItsFilesWithItsFirstMask) {
  const struct {
    TrvFileSaveFilter Format;
    const char16_t* Extension;
  } cases[] = {
      {ffeRVF, u".rvf"},         {ffeRTF, u".rtf"},     {ffeXML, u".xml"},          {ffeTextANSI, u".txt"},
      {ffeTextUnicode, u".txt"}, {ffeHTMLCSS, u".htm"}, {ffeHTML, u".htm"},         {ffeDocX, u".docx"},
      {ffePDF, u".pdf"},         {ffeCustom, u""},      {ffeOfficeConverters, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveEntryExtension(c.Format), c.Extension) << c.Format;
}

// The desktop hands the program the files of the MIME types the records name: each such format is
// told by its content and listed by its masks, and the records name the types the program has
// always registered, once each.
TEST(DocumentFormats, TheDesktopsTypesAreThoseOfFormatsToldByContent) {
  const struct {
    int Type;
    const char16_t* MimeTypes;
  } cases[] = {
      {dftOle, u"application/msword"},
      {dftZip, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {dftRtf, u"application/rtf"},
      {dftRvf, u"application/rvf"},
      {dftText, u"text/plain"},
  };
  int named = 0;
  for (const TRVADocumentFormat& f : DocumentFormats()) {
    if (UnicodeString(f.MimeTypes).empty()) continue;
    ++named;
    SCOPED_TRACE(UnicodeToUtf8(f.MimeTypes));
    EXPECT_NE(f.Detect, nullptr);
    EXPECT_FALSE(UnicodeString(f.Masks).empty());
  }
  EXPECT_EQ(named, static_cast<int>(std::size(cases)));
  for (const auto& c : cases) {
    const TRVADocumentFormat* f = FindDocumentFormat(c.Type);
    ASSERT_NE(f, nullptr) << c.Type;
    EXPECT_EQ(UnicodeString(f->MimeTypes), c.MimeTypes) << c.Type;
  }
}

TEST(DocumentFormats, MasksHoldAPatternInAnyCaseOnlyWhole) {
  struct {
    const char16_t* Masks;
    const char16_t* Mask;
    bool Held;
  } const cases[] = {
      {u"*.htm;*.html", u"*.html", true},
      {u"*.htm;*.html", u"*.HTM", true},
      {u"*.htm;*.html", u"*.ht", false},
      {u"*.docx", u"*.doc", false},
      {u"*.doc", u"*.docx", false},
      {u"", u"*.txt", false},
      {u"*.txt", u"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MasksHold(c.Masks, c.Mask), c.Held) << UnicodeToUtf8(c.Masks) << " / " << UnicodeToUtf8(c.Mask);
}

}  // namespace document_formats_test
