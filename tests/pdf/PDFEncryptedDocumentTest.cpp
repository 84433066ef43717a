/*
 * Writes whole PDF documents through TPDFDocument and checks the protection on the finished files,
 * first in their raw bytes and then through the external qpdf tool. WriteDocument builds the same
 * two-page document for both tests, so the chosen security options are what changes between files.
 * The raw bytes show the header, the catalog entries and that marker texts are not readable; qpdf
 * then acts as an independent reader that opens, reports on and decrypts the file. Without qpdf
 * the default-options test still makes its raw checks before skipping, while the test of the
 * levels skips at once.
 */
#include <gtest/gtest.h>

#include "PdfToolRunner.h"
#include "pdf/PDFDocument.h"

using namespace pdftest;

namespace {

// One protection level with what a file of that level must show: Header is compared with the first
// eight bytes of the file, Revision is searched for in qpdf's encryption report. Name labels
// failures and forms the file name.
struct TLevelCase {
  TPDFSecurityState State;
  const char* Name;
  const char* Header;
  const char* Revision;
};
const TLevelCase LevelCases[] = {{ss40RC4, "rc4-40", "%PDF-1.4", "R = 2"},
                                 {ss128RC4, "rc4-128", "%PDF-1.5", "R = 3"},
                                 {ss128AES, "aes-128", "%PDF-1.7", "R = 4"},
                                 {ss256AES, "aes-256", "%PDF-1.7", "R = 6"}};

// Two pages of text in a standard face, a link and the document information, written by the
// document with the given protection.
void WriteDocument(const std::string& file, const TPDFSecurityOptions& security) {
  TPDFDocument doc;
  doc.SetFileName(Utf8ToUnicode(file));
  doc.SetSecurity(security);
  // Parentheses delimit strings in PDF syntax, so this title also tests that they survive
  // encryption and escaping; the levels test reads it back whole.
  doc.DocumentInfo().Title = u"Quarterly (secret) report";
  doc.DocumentInfo().Author = u"Tester";
  doc.BeginDoc();
  doc.CurrentPage()->SetActiveFont(stdfHelvetica, 12);
  doc.CurrentPage()->TextOut(50, 50, 0, "Encrypted page text");
  doc.CurrentPage()->SetUrl(TRect(50, 100, 200, 120), "https://example.org/private");
  // A labelled group of optional contents: its label sits in the order array of the catalog's
  // optional-content dictionary.
  TOptionalContent* group = doc.OptionalContents().Add("Layer group");
  group->AddNested(doc.OptionalContents().Add("Inner layer"));
  // Form fields carry encrypted strings of their own (captions, appearances, field names).
  TPDFRadioGroup* choice = doc.AcroForms().AddRadioGroup("Confidential choice");
  // The buttons stand one below the other, at 150 to 170 and 180 to 200, with export names opt0
  // and opt1; only the second gets true as its last argument.
  for (int i = 0; i < 2; ++i)
    new TPDFRadioButton(doc.CurrentPage(), TRect(50, 150 + 30 * i, 70, 170 + 30 * i), choice, "opt" + std::to_string(i),
                        i == 1);
  doc.NewPage();
  doc.CurrentPage()->SetActiveFont(stdfCourier, 10);
  doc.CurrentPage()->TextOut(50, 50, 0, "Second page");
  doc.EndDoc();
}

// Merges error output into the returned text and drops the exit status, so callers must judge
// success by the text or by the file produced.
std::string Qpdf(const std::string& args) { return RunCommand("qpdf " + args + " 2>&1").Output; }

}  // namespace

TEST(PDFEncryptedDocument, DefaultsLeaveTheFilePlain) {
  TPDFDocument doc;
  EXPECT_EQ(doc.Security().State, ssNone);  // never RC4-40 unless asked for
  EXPECT_TRUE(doc.Security().CryptMetadata);
  TScratchDir dir("doc-plain");
  WriteDocument(dir.File("plain.pdf"), doc.Security());
  std::string data = ReadWholeFile(dir.File("plain.pdf"));
  EXPECT_EQ(data.substr(0, 8), "%PDF-1.4");
  EXPECT_EQ(data.find("/Encrypt"), std::string::npos);
  // The file identifier is written even without encryption.
  EXPECT_NE(data.find("/ID [<"), std::string::npos);
  if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed: reader check skipped";
  EXPECT_NE(Qpdf("--show-encryption '" + dir.File("plain.pdf") + "'").find("File is not encrypted"), std::string::npos);
}

// Every level through the whole document: the header and catalog it selects, nothing readable in
// the file, and for the reader the right passwords only, the revision and permissions as set,
// the text, the title and the link back after decryption, and a clean structure check.
TEST(PDFEncryptedDocument, EveryLevelOpensWithItsPasswordsOnly) {
  if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed: reader check skipped";
  TScratchDir dir("doc-levels");
  WriteFile(dir.File("user.pw"), "reader");
  WriteFile(dir.File("owner.pw"), "author");
  for (const TLevelCase& level : LevelCases) {
    for (bool cryptMetadata : {true, false}) {
      SCOPED_TRACE(std::string(level.Name) + (cryptMetadata ? "" : ", metadata plain"));
      TPDFSecurityOptions sec;
      sec.State = level.State;
      sec.UserPassword = "reader";
      sec.OwnerPassword = "author";
      sec.Permissions = {coPrint, coPrintHi};
      sec.CryptMetadata = cryptMetadata;
      // Each combination gets its own file, such as aes-128.pdf and aes-128-plainxmp.pdf.
      const std::string file = dir.File(std::string(level.Name) + (cryptMetadata ? "" : "-plainxmp") + ".pdf");
      WriteDocument(file, sec);
      const std::string data = ReadWholeFile(file);
      EXPECT_EQ(data.substr(0, 8), level.Header);
      EXPECT_EQ(data.find("example.org"), std::string::npos);
      EXPECT_EQ(data.find("Confidential"), std::string::npos);
      const bool aes = level.State == ss128AES || level.State == ss256AES;
      // Only the AES levels can leave metadata readable. With ss128RC4 and cryptMetadata false
      // this is still false, so the XMP packet must stay hidden and no /EncryptMetadata entry may
      // appear.
      const bool plainXmp = aes && !cryptMetadata;
      EXPECT_EQ(data.find("<?xpacket") != std::string::npos, plainXmp);
      EXPECT_EQ(data.find("/EncryptMetadata false") != std::string::npos, plainXmp);
      EXPECT_EQ(data.find("ExtensionLevel 8") != std::string::npos, level.State == ss256AES);

      // Both options end in a space, so they can be put straight before the quoted file name.
      const std::string user = "--password-file='" + dir.File("user.pw") + "' ", owner = "--password-file='" + dir.File("owner.pw") + "' ";
      std::string check = Qpdf("--check " + user + "'" + file + "'");
      EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
      EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
      std::string show = Qpdf("--show-encryption " + user + "'" + file + "'");
      EXPECT_NE(show.find(level.Revision), std::string::npos) << show;
      EXPECT_NE(show.find("print low resolution: allowed"), std::string::npos) << show;
      EXPECT_NE(show.find("extract for any purpose: not allowed"), std::string::npos) << show;
      EXPECT_NE(show.find("modify anything: not allowed"), std::string::npos) << show;
      // Revision 2 has no separate bit for high-resolution printing, so rc4-40 is left out here.
      if (level.State != ss40RC4) {
        EXPECT_NE(show.find("print high resolution: allowed"), std::string::npos) << show;
      }
      EXPECT_NE(Qpdf("--show-encryption " + owner + "'" + file + "'").find("Supplied password is owner password"),
                std::string::npos);
      for (const std::string& pw : {user, owner}) {
        const std::string out = dir.File("decrypted.pdf");
        // Both passwords decrypt to the same name. Without the removal, a failed second run could
        // leave the first run's output to be read as its own.
        RunCommand("rm -f '" + out + "'");
        // The qdf form uncompresses the streams and, with object streams disabled, keeps objects
        // as plain text, so the searches below can find them.
        std::string dec = Qpdf("--decrypt --qdf --object-streams=disable " + pw + "'" + file + "' '" + out + "'");
        std::string plain = ReadWholeFile(out);
        ASSERT_FALSE(plain.empty()) << dec;
        EXPECT_NE(plain.find("(Encrypted page text)"), std::string::npos);
        EXPECT_NE(plain.find("(Second page)"), std::string::npos);
        EXPECT_NE(plain.find("https://example.org/private"), std::string::npos);
        EXPECT_NE(plain.find("<?xpacket"), std::string::npos);
        EXPECT_NE(plain.find("W5M0MpCehiHzreSzNTczkc9d"), std::string::npos);
        EXPECT_EQ(plain.find("Layer group"), std::string::npos);  // text strings stay UTF-16
      }
      std::string json = Qpdf("--json --json-key=qpdf " + user + "'" + file + "'");
      EXPECT_NE(json.find("\"/Title\": \"u:Quarterly (secret) report\""), std::string::npos) << json.substr(0, 2000);
      // The group's label in the order array (its own /Name says the same, so look there).
      std::size_t order = json.find("\"/Order\"");
      ASSERT_NE(order, std::string::npos);
      // The cut runs from the key to the first closing bracket, which ends the innermost array
      // reached first; the label has to come before it.
      EXPECT_NE(json.substr(order, json.find(']', order) - order).find("\"u:Layer group\""), std::string::npos)
          << json.substr(order, 200);
      EXPECT_NE(json.find("\"/Name\": \"u:Inner layer\""), std::string::npos);
      EXPECT_NE(json.find("\"/T\": \"u:Confidential choice\""), std::string::npos);
      EXPECT_NE(json.find("\"/DA\": \"u:/ZaDb 0 Tf"), std::string::npos);
      // No password is given here, so qpdf must fail; its messages are discarded and only the
      // status counts.
      EXPECT_EQ(RunCommand("qpdf --decrypt '" + file + "' '" + dir.File("x.pdf") + "' >/dev/null 2>&1").Status != 0, true);
    }
  }
}
