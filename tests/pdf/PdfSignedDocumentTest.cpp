/*
 * Signs documents with freshly made RSA keys and has outside tools judge the result. MakeSigner
 * calls openssl and fills a TSigner from the DER files through ReadDer, and WriteSigned uses that
 * signer for a one-page document with a signature field. The tests then cut the signature out of
 * the file by its /ByteRange, join the bytes around it and pass both to openssl. Further cases
 * cover encryption, output to a stream, a signer without certificates and a field that was never
 * signed.
 */
#include <gtest/gtest.h>

#include "PdfToolRunner.h"
#include "pdf/PDFASN1.h"
#include "pdf/PDFCertKey.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPFX.h"
#include "pdf/PDFPages.h"
#include "pdf/PDFSignature.h"
#include "platform/base/Ownership.h"

using namespace pdftest;

namespace {

UnicodeString SignedU(const std::string& s) { return Utf8ToUnicode(s); }

// DER as the tests' key files hold it, read into objects: constructed values become containers,
// primitive ones plain data, so writing them again gives the same bytes.
std::unique_ptr<TASN1BaseObject> ReadDer(std::string_view der, std::size_t& pos) {
  // Each header byte is fetched here, so input that ends inside a tag or length throws instead of
  // being read past its end.
  auto byte = [&]() -> unsigned {
    if (pos >= der.size()) throw std::runtime_error("truncated DER");
    return static_cast<unsigned char>(der[pos++]);
  };
  unsigned id = byte();
  std::uint32_t tag = id & 31;
  // A tag of 31 means that the number follows in groups of seven bits, the high bit marking that
  // more come: 81 00 gives 1, then 1 * 128 + 0 = 128.
  if (tag == 31) {
    tag = 0;
    unsigned b;
    do {
      b = byte();
      tag = tag << 7 | (b & 127);
    } while (b & 128);
  }
  std::size_t len = byte();
  // A length below 128 stands for itself; otherwise the low seven bits tell how many length bytes
  // follow, high byte first: 82 01 0A gives 1 * 256 + 10 = 266.
  if (len & 128) {
    unsigned n = len & 127;
    len = 0;
    while (n--) len = len << 8 | byte();
  }
  if (pos + len > der.size()) throw std::runtime_error("truncated DER");
  auto cls = static_cast<std::uint8_t>(id >> 6);
  // Bit 32 marks a constructed value. Its content is a run of complete values, read by recursion,
  // each of which moves pos on until the announced end is reached.
  if (id & 32) {
    auto c = std::make_unique<TASN1Container>(tag, cls);
    std::size_t end = pos + len;
    while (pos < end) c->Add(ReadDer(der, pos));
    return c;
  }
  auto d = std::make_unique<TASN1Data>(tag, std::string(der.substr(pos, len)), cls);
  pos += len;
  return d;
}

// Reads the first value in the data, which has to be a constructed one; bytes after it are not
// looked at.
std::unique_ptr<TASN1Container> ReadDerContainer(const std::string& der) {
  std::size_t pos = 0;
  auto o = ReadDer(der, pos);
  return OwnedAs<TASN1Container>(o);
}

// The certificate in Pfx points to Key without owning it, and a signature points to Pfx, so a
// TSigner has to stay alive until EndDoc has returned.
struct TSigner {
  TPKCS12Document Pfx;
  std::unique_ptr<TPrivateKey> Key;
};

// A fresh RSA key and self-signed certificate from the openssl tool, held as a caller fills them.
bool MakeSigner(const TScratchDir& dir, int bits, TSigner& s) {
  std::string key = dir.File("key.der"), cert = dir.File("cert.der");
  // The steps are joined by &&, so a failure in one of them shows in the status. The -traditional
  // option gives the bare RSA key structure instead of the PKCS#8 wrapping around it, and that is
  // the form handed to TPrivateKey.
  auto r = RunCommand("(openssl req -x509 -newkey rsa:" + std::to_string(bits) + " -nodes -days 2 -subj '/CN=Signer " +
                      "Test/O=Tavrelo' -keyout '" + dir.File("key.pem") + "' -out '" + dir.File("cert.pem") +
                      "' && openssl rsa -traditional -in '" + dir.File("key.pem") + "' -outform DER -out '" + key +
                      "' && openssl x509 -in '" + dir.File("cert.pem") + "' -outform DER -out '" + cert + "')");
  // ADD_FAILURE does not end the test, so false is returned for the caller's ASSERT_TRUE to stop
  // it.
  if (r.Status != 0) {
    ADD_FAILURE() << r.Output;
    return false;
  }
  s.Key = std::make_unique<TPrivateKey>(ReadDerContainer(ReadWholeFile(key)));
  auto c = std::make_unique<TX509Certificate>();
  c->FObject = ReadDerContainer(ReadWholeFile(cert));
  c->FPrivateKey = s.Key.get();
  // This pointer stays good after the move below, which transfers ownership but leaves the
  // certificate where it is. Being self-signed, it makes up the whole chain.
  s.Pfx.FChain = c.get();
  s.Pfx.FChainLen = 1;
  s.Pfx.FCertificates.push_back(std::move(c));
  return true;
}

// Writes a one-page document with a signature field to path, or into out when given.
void WriteSigned(TSigner& signer, const std::string& path, TPDFSecurityState security = ssNone,
                 TStream* out = nullptr) {
  TPDFDocument doc;
  if (out)
    doc.SetOutputStream(out);
  else
    doc.SetFileName(SignedU(path));
  if (security != ssNone) {
    TPDFSecurityOptions o;
    o.State = security;
    o.UserPassword = "user";
    o.OwnerPassword = "owner";
    doc.SetSecurity(o);
  }
  doc.BeginDoc();
  TPDFPage* page = doc.CurrentPage();
  page->SetActiveFont(stdfHelvetica, 12, {});
  page->TextOut(50, 100, 0, "Signed page");
  auto* field = new TPDFDigitalSignatureAnnotation(page, TRect{50, 150, 250, 200}, &doc.AcroForms(), "Sig1");
  // The appearance is drawn in the field's own coordinates: the field is 200 by 50, so this leaves
  // a margin of 1 on each side.
  field->Form()->Rectangle(1, 1, 199, 49);
  field->Form()->Stroke();
  // Only the address of the signer's data is handed over here; a signer that cannot be used is
  // reported by EndDoc, not by this call.
  TPDFSignature* sig = field->CreateSignature(&signer.Pfx);
  sig->Name = "Signer Test";
  sig->Reason = "Approval";
  sig->Location = "Here";
  doc.EndDoc();
}

// Two pairs of offset and length: V[0] and V[1] for the part before the signature, V[2] and V[3]
// for the part after it.
struct TByteRange {
  std::int64_t V[4] = {};
};

bool ParseByteRange(const std::string& pdf, TByteRange& r) {
  auto p = pdf.find("/ByteRange [");
  if (p == std::string::npos) return false;
  // The 12 skips "/ByteRange [" itself. The four numbers must fit in the next 80 characters; if
  // one cannot be read, the stream fails and the function returns false.
  std::istringstream in(pdf.substr(p + 12, 80));
  for (auto& v : r.V) in >> v;
  return static_cast<bool>(in);
}

}  // namespace

TEST(PdfSignature, SignedFileVerifiesAndCoversAllButTheContents) {
  if (!HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
  // The key size sets the size of the RSA signature, 128 or 256 bytes, so the room kept in the
  // file is tried with both.
  for (int bits : {1024, 2048}) {
    SCOPED_TRACE(bits);
    TScratchDir dir("pdf-sign");
    TSigner signer;
    ASSERT_TRUE(MakeSigner(dir, bits, signer));
    std::string path = dir.File("signed.pdf");
    WriteSigned(signer, path);
    std::string pdf = ReadWholeFile(path);
    ExpectQpdfClean(path);
    EXPECT_NE(pdf.find("/SigFlags 3"), std::string::npos);
    EXPECT_NE(pdf.find("/FT /Sig"), std::string::npos);

    TByteRange br;
    ASSERT_TRUE(ParseByteRange(pdf, br));
    EXPECT_EQ(br.V[0], 0);
    EXPECT_EQ(static_cast<std::size_t>(br.V[2] + br.V[3]), pdf.size());  // the whole file ...
    // Stops here if there is no gap, as the subtractions below rely on V[2] being the larger.
    ASSERT_LT(br.V[1], br.V[2]);
    EXPECT_EQ(pdf[br.V[1]], '<');  // ... but the contents' hexadecimal string
    EXPECT_EQ(pdf[br.V[2] - 1], '>');
    // Drops both angle brackets: with V[1] = 1000 and V[2] = 1010 it takes the 8 digits from 1001
    // to 1008.
    std::string hex = pdf.substr(br.V[1] + 1, br.V[2] - br.V[1] - 2);
    ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::string cms = FromHex(hex);
    ASSERT_EQ(static_cast<unsigned char>(cms[0]), 0x30);

    // This has to be exactly what was signed: both ranges joined, with nothing in place of the
    // gap.
    std::string signedBytes = pdf.substr(0, br.V[1]) + pdf.substr(br.V[2], br.V[3]);
    WriteFile(dir.File("sig.der"), cms);
    WriteFile(dir.File("content.bin"), signedBytes);
    // The signature is detached, so the content is given apart. Here -binary keeps line ends as
    // they are, and -noverify leaves out the check of the certificate's issuer, which a
    // self-signed one would not pass; the signature itself is still checked.
    auto verify = [&](const std::string& content) {
      return RunCommand("openssl cms -verify -binary -inform DER -noverify -in '" + dir.File("sig.der") +
                        "' -content '" + content + "' -out /dev/null");
    };
    auto ok = verify(dir.File("content.bin"));
    EXPECT_EQ(ok.Status, 0) << ok.Output;
    // The signer info names SHA-256 and the structure is what a reader of CMS expects.
    auto printed = RunCommand("openssl cms -cmsout -print -inform DER -in '" + dir.File("sig.der") + "'");
    EXPECT_NE(printed.Output.find("sha256"), std::string::npos) << printed.Output;
    EXPECT_EQ(printed.Output.find("sha1"), std::string::npos) << printed.Output;

    // A PDF reader's own signature check agrees (the self-signed certificate is not trusted, but
    // the signature over the byte range is valid).
    if (HaveTool("pdfsig")) {
      auto sig = RunCommand("pdfsig '" + path + "'");
      EXPECT_NE(sig.Output.find("Signature is Valid"), std::string::npos) << sig.Output;
      EXPECT_NE(sig.Output.find("SHA-256"), std::string::npos) << sig.Output;
      EXPECT_NE(sig.Output.find("Total document signed"), std::string::npos) << sig.Output;
    }

    // One changed byte outside the contents breaks the signature.
    std::string tampered = signedBytes;
    tampered[signedBytes.size() / 3] ^= 1;
    WriteFile(dir.File("tampered.bin"), tampered);
    EXPECT_NE(verify(dir.File("tampered.bin")).Status, 0);
  }
}

TEST(PdfSignature, EncryptedSignedFileOpensAndVerifies) {
  if (!HaveTool("openssl") || !HaveTool("qpdf")) GTEST_SKIP() << "openssl or qpdf is not installed";
  TScratchDir dir("pdf-sign-enc");
  TSigner signer;
  ASSERT_TRUE(MakeSigner(dir, 2048, signer));
  std::string path = dir.File("signed.pdf");
  // The signature's hexadecimal string must stay unencrypted in such a file, since it goes to
  // openssl below without any decryption, and the byte range covers the encrypted bytes as they
  // are stored.
  WriteSigned(signer, path, ss128AES);
  auto check = RunCommand("qpdf --password=user --check '" + path + "'");
  EXPECT_EQ(check.Status, 0) << check.Output;
  std::string pdf = ReadWholeFile(path);
  TByteRange br;
  ASSERT_TRUE(ParseByteRange(pdf, br));
  EXPECT_EQ(static_cast<std::size_t>(br.V[2] + br.V[3]), pdf.size());
  WriteFile(dir.File("sig.der"), FromHex(pdf.substr(br.V[1] + 1, br.V[2] - br.V[1] - 2)));
  WriteFile(dir.File("content.bin"), pdf.substr(0, br.V[1]) + pdf.substr(br.V[2], br.V[3]));
  auto ok = RunCommand("openssl cms -verify -binary -inform DER -noverify -in '" + dir.File("sig.der") +
                       "' -content '" + dir.File("content.bin") + "' -out /dev/null");
  EXPECT_EQ(ok.Status, 0) << ok.Output;
}

TEST(PdfSignature, SignedIntoAnOutputStream) {
  if (!HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
  TScratchDir dir("pdf-sign-mem");
  TSigner signer;
  ASSERT_TRUE(MakeSigner(dir, 1024, signer));
  TMemoryStream out;
  // With a stream given, WriteSigned does not use the path, so it can be empty.
  WriteSigned(signer, "", ssNone, &out);
  std::string pdf(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
  TByteRange br;
  ASSERT_TRUE(ParseByteRange(pdf, br));
  EXPECT_EQ(static_cast<std::size_t>(br.V[2] + br.V[3]), pdf.size());
  WriteFile(dir.File("sig.der"), FromHex(pdf.substr(br.V[1] + 1, br.V[2] - br.V[1] - 2)));
  WriteFile(dir.File("content.bin"), pdf.substr(0, br.V[1]) + pdf.substr(br.V[2], br.V[3]));
  auto ok = RunCommand("openssl cms -verify -binary -inform DER -noverify -in '" + dir.File("sig.der") +
                       "' -content '" + dir.File("content.bin") + "' -out /dev/null");
  EXPECT_EQ(ok.Status, 0) << ok.Output;
}

TEST(PdfSignature, MissingSignerFailsAndLeavesTheTarget) {
  TScratchDir dir("pdf-sign-bad");
  std::string path = dir.File("target.pdf");
  WriteFile(path, "kept");
  TPKCS12Document empty;
  TPDFDocument doc;
  doc.SetFileName(SignedU(path));
  doc.BeginDoc();
  auto* field = new TPDFDigitalSignatureAnnotation(doc.CurrentPage(), TRect{10, 10, 60, 30}, &doc.AcroForms(), "S");
  field->CreateSignature(&empty);
  // The failure only comes at the end of the document, and the old file must have stayed untouched
  // through BeginDoc and all the drawing as well.
  EXPECT_THROW(doc.EndDoc(), EPDFSignatureException);
  EXPECT_EQ(ReadWholeFile(path), "kept");
}

TEST(PdfSignature, FieldWithoutSignatureHasNoSigFlags) {
  TMemoryStream out;
  TPDFDocument doc;
  doc.SetOutputStream(&out);
  doc.BeginDoc();
  new TPDFDigitalSignatureAnnotation(doc.CurrentPage(), TRect{10, 10, 60, 30}, &doc.AcroForms(), "Empty");
  doc.EndDoc();
  std::string pdf(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
  EXPECT_NE(pdf.find("/AcroForm"), std::string::npos);
  EXPECT_NE(pdf.find("/FT /Sig"), std::string::npos);
  // A form with a signature field is written either way, but the flags and the byte range depend
  // on a signature being attached to the field.
  EXPECT_EQ(pdf.find("/SigFlags"), std::string::npos);
  EXPECT_EQ(pdf.find("/ByteRange"), std::string::npos);
}
