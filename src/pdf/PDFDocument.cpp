/*
 * Drives the writing of one PDF at a time through a TPDFEngine and the managers for pages, fonts,
 * images and the other resources. BeginDoc opens the output, writes the header and adds the first
 * page; NewPage adds more; EndDoc stores the remaining objects and delivers the result; Abort
 * drops everything. FPrinting marks the span between them: the output settings are locked while it
 * is true, and pages, canvas and images are reachable only then. Output goes to a temporary file
 * that replaces the target at the end, or to memory when the caller supplies a stream.
 */
#include "pdf/PDFDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/RVSafeSave.h"
#include "platform/base/NLS.h"

// ---- information and security options ------------------------------------------------------------

TPDFDocInfo::TPDFDocInfo()
    : Author(u"Windows User"),
      Creator(kPDFCreator),
      Keywords(kPDFKeywords),
      Subject(u"None"),
      Title(u"No Title"),
      CreationDate(NowLocal()),
      FProducer(AsciiToUnicode(kPDFProducer)) {}

// Producer is not among the copied values, so the target keeps its own. A source of another class
// is handed to the base method.
void TPDFDocInfo::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TPDFDocInfo*>(source)) {
    Creator = s->Creator;
    CreationDate = s->CreationDate;
    Author = s->Author;
    Title = s->Title;
    Subject = s->Subject;
    Keywords = s->Keywords;
    return;
  }
  TPersistent::Assign(source);
}

void TPDFSecurityOptions::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TPDFSecurityOptions*>(source)) {
    State = s->State;
    OwnerPassword = s->OwnerPassword;
    UserPassword = s->UserPassword;
    Permissions = s->Permissions;
    CryptMetadata = s->CryptMetadata;
    return;
  }
  TPersistent::Assign(source);
}

// ---- the component ------------------------------------------------------------------------------

static const char* kNotActivated = "Generation PDF file not activated";
static const char* kInProgress = "Generation PDF file in progress";

// The engine comes first because the managers take its raw pointer. FPages exists before the
// images, patterns and actions do, so those three are wired into it at the end.
TPDFDocument::TPDFDocument(TComponent* owner) : TComponent(owner) {
  FEngine = std::make_unique<TPDFEngine>();
  FEngine->FResolution = 72;
  FFonts = std::make_unique<TPDFFonts>(FEngine.get());
  FPages = std::make_unique<TPDFPages>(this, FEngine.get(), FFonts.get());
  FImages = std::make_unique<TPDFImages>(FEngine.get());
  FActions = std::make_unique<TPDFActions>(FEngine.get(), FPages.get());
  FOutlines = std::make_unique<TPDFOutlines>(FEngine.get());
  FAcroForms = std::make_unique<TPDFAcroForms>(FEngine.get(), FFonts.get());
  FForms = std::make_unique<TPDFListManager>(FEngine.get());
  FPatterns = std::make_unique<TPDFListManager>(FEngine.get());
  FGStates = std::make_unique<TPDFListManager>(FEngine.get());
  FNames = std::make_unique<TPDFNames>(FEngine.get(), FPages.get());
  FOptionalContents = std::make_unique<TOptionalContents>(FEngine.get());
  FPages->Images = FImages.get();
  FPages->Patterns = FPatterns.get();
  FPages->Actions = FActions.get();
}

TPDFDocument::~TPDFDocument() {
  // An unfinished generation leaves no temporary file behind.
  bool wasPrinting = FPrinting;
  // Runs while the managers and the engine still exist, and closes the output file before the
  // temporary is unlinked. FEngine is released last, since the managers were built on its pointer.
  ClearGeneration();
  if (wasPrinting) RemoveTemporaryFile();
  FNames.reset();
  FPatterns.reset();
  FPages.reset();
  FFonts.reset();
  FImages.reset();
  FOutlines.reset();
  FForms.reset();
  FAcroForms.reset();
  FGStates.reset();
  FOptionalContents.reset();
  FActions.reset();
  FEngine.reset();
}

// One hook for the whole process, shared by all documents. It is empty until someone assigns it,
// which is why EndDoc tests it before the call.
std::function<void(const UnicodeString&)>& TPDFDocument::ShellOpen() {
  static std::function<void(const UnicodeString&)> open;
  return open;
}

void TPDFDocument::CheckNotPrinting() const {
  if (FPrinting) throw EPDFException(kInProgress);
}

void TPDFDocument::CheckPrinting() const {
  if (!FPrinting) throw EPDFException(kNotActivated);
}

// Allowed during a generation too, where the engine gets the new value at once. BeginDoc hands
// over the stored value again for each document.
void TPDFDocument::SetCompression(TCompressionType v) {
  FCompression = v;
  FEngine->FCompression = v;
}

void TPDFDocument::SetFileName(const UnicodeString& v) {
  CheckNotPrinting();
  FFileName = v;
}

void TPDFDocument::SetJPEGQuality(int v) {
  FJPEGQuality = v;
  // Outside a generation the value is only stored; BeginDoc passes it on to the images.
  if (FPrinting) FImages->SetJPEGQuality(v);
}

void TPDFDocument::SetOnePass(bool v) {
  CheckNotPrinting();
  FOnePass = v;
}

void TPDFDocument::SetResolution(int v) {
  if (v <= 0) throw EPDFException("Out of range");
  FResolution = v;
  FEngine->FResolution = v;
}

void TPDFDocument::SetSecurity(const TPDFSecurityOptions& v) {
  CheckNotPrinting();
  // Encryption and PDF/A exclude each other. This check and the one in SetPDFACompatible form a
  // pair, so the conflict is refused whichever property is set first; setting ssNone is accepted
  // in both modes.
  if (FPDFACompatible && v.State != ssNone)
    throw EPDFException("Cannot set this value for PDF/A document.");
  // The cast only satisfies the signature of Assign, which reads from its source and does not
  // change it.
  FSecurity.Assign(const_cast<TPDFSecurityOptions*>(&v));
}

void TPDFDocument::SetPDFACompatible(bool v) {
  CheckNotPrinting();
  if (v && FSecurity.State != ssNone)
    throw EPDFException("Cannot set this value for encrypted PDF document.");
  FPDFACompatible = v;
  FEngine->PDFACompatibile = v;
}

TCanvas* TPDFDocument::Canvas() {
  CheckPrinting();
  FPages->RequestCanvas();
  return FPages->CurrentPage()->Canvas();
}

TPDFPage* TPDFDocument::CurrentPage() {
  CheckPrinting();
  return FPages->CurrentPage();
}

int TPDFDocument::CurrentPageIndex() {
  CheckPrinting();
  return FPages->CurrentPageIndex();
}

void TPDFDocument::SetCurrentPageIndex(int v) {
  CheckPrinting();
  // In one pass mode NewPage has already saved the earlier pages, so there is nothing to go back
  // to. GetPage refuses for the same reason.
  if (FOnePass) throw EPDFException("Cannot change page in one pass mode");
  if (v < 0 || v >= FPages->Count()) throw EPDFException("Out of range");
  FPages->SetCurrentPage(v);
}

int TPDFDocument::PageCount() {
  CheckPrinting();
  return FPages->Count();
}

TPDFImages* TPDFDocument::Images() {
  CheckPrinting();
  return FImages.get();
}

void TPDFDocument::SetOutputStream(TStream* v) {
  CheckNotPrinting();
  // Only the pointer is kept, so the stream must live until EndDoc has written to it. Null selects
  // output to FFileName.
  FOutputStream = v;
}

void TPDFDocument::SetOpenDocumentAction(TPDFAction* v) {
  CheckPrinting();
  FOpenDocumentAction = v;
}

void TPDFDocument::SetRGBICCStream(TStream* v) {
  CheckNotPrinting();
  FRGBICCStream = v;
  FEngine->RGBICCStream = v;
}

void TPDFDocument::SetCMYKICCStream(TStream* v) {
  CheckNotPrinting();
  FCMYKICCStream = v;
  FEngine->CMYKICCStream = v;
}

TPDFPage* TPDFDocument::GetPage(int index) {
  CheckPrinting();
  if (FOnePass) throw EPDFException("Cannot access to page in One Pass mode");
  if (index < 0 || index >= FPages->Count()) throw EPDFException("Out of range");
  return FPages->GetPage(index);
}

// ---- generation ---------------------------------------------------------------------------------

void TPDFDocument::ClearGeneration() {
  // Returns the managers and the engine to an empty state, for BeginDoc, EndDoc, Abort and the
  // destructor alike. FPrinting and FTempFileName are left to the caller, which still needs them
  // to decide about the temporary file.
  FPages->Clear();
  FAcroForms->Clear();
  FOutlines->Clear();
  FNames->Clear();
  FForms->Clear();
  FPatterns->Clear();
  FGStates->Clear();
  FOptionalContents->Clear();
  FActions->Clear();
  FImages->Clear();
  FFonts->Clear();
  FOpenDocumentAction = nullptr;
  FStream.reset();  // closes the file
  // The engine holds a raw pointer to the stream just destroyed, so it is detached here.
  FEngine->SetStream(nullptr);
  FEngine->Reset();
}

void TPDFDocument::RemoveTemporaryFile() {
  // An empty name means that no temporary file is owned, as with stream output or after EndDoc has
  // moved the file to its target.
  if (FTempFileName.empty()) return;
  ::unlink(FileNameToNative(FTempFileName).c_str());
  FTempFileName.clear();
}

void TPDFDocument::BeginDoc() {
  if (FPrinting) throw EPDFException(kInProgress);
  ClearGeneration();
  FTempFileName.clear();
  try {
    // Copies the security settings into the engine, whose SecurityInfo the save methods read
    // later. SetSecurity is blocked during the generation, so both stay in step.
    FEngine->InitSecurity(FSecurity.State, FSecurity.Permissions, FSecurity.UserPassword,
                          FSecurity.OwnerPassword, UnicodeToAnsiString(FFileName),
                          FSecurity.CryptMetadata);
    if (FOutputStream) {
      // The document is collected in memory and reaches the caller's stream only in EndDoc, so an
      // aborted generation writes nothing to it.
      FStream = std::make_unique<TMemoryStream>();
    } else {
      int fd = -1;
      FTempFileName = RVCreateTemporaryBeside(FFileName, fd);
      // Written through the descriptor made: the name is in a folder others may write into.
      auto file = std::make_unique<TFileStream>(fd, FTempFileName);
      FStream = std::make_unique<TPDFBufferedStream>(std::move(file), std::size_t(1) << 16, FFileName);
    }
    FEngine->SetStream(FStream.get());
    FEngine->FResolution = FResolution;
    FEngine->FCompression = FCompression;
    // Set before the first page is added; if a later step raises, Abort takes it back.
    FPrinting = true;
    FAborted = false;
    FPages->Add();
    FImages->SetJPEGQuality(FJPEGQuality);
    FEngine->PDFACompatibile = FPDFACompatible;
    FEngine->RGBICCStream = FRGBICCStream;
    FEngine->CMYKICCStream = FCMYKICCStream;
    // The header version follows the encryption: either AES state gives pdfver17, ss128RC4 gives
    // pdfver15, and everything else, including no encryption, gives pdfver14.
    TPDFSecurityState st = FSecurity.State;
    FEngine->SaveHeader(st == ss128AES || st == ss256AES ? pdfver17
                                                         : (st == ss128RC4 ? pdfver15 : pdfver14));
  } catch (...) {
    Abort();
    throw;
  }
}

void TPDFDocument::NewPage() {
  CheckPrinting();
  try {
    // Read before Add, so that it names the page being left. In one pass mode that page is saved
    // now: for three pages the two NewPage calls save 0 and 1, and StoreDocument saves 2.
    int previous = FPages->CurrentPageIndex();
    FPages->Add();
    if (FOnePass) FPages->SaveIndex(previous);
  } catch (...) {
    Abort();
    throw;
  }
}

void TPDFDocument::EndDoc() {
  CheckPrinting();
  try {
    StoreDocument();
    if (FOutputStream) {
      auto* mem = static_cast<TMemoryStream*>(FStream.get());
      std::int64_t n = mem->GetSize();
      // An empty result is not written at all, and a short write counts as a failure.
      if (n > 0 && FOutputStream->Write(mem->Memory(), n) != n)
        throw EWriteError("Stream write error");
    } else {
      // The buffered rest is written and the file closed before it takes the target's place, so
      // the target never receives a file with its tail missing.
      static_cast<TPDFBufferedStream*>(FStream.get())->Flush();
      FStream.reset();
      if (!RVReplaceWithTemporary(FTempFileName, FFileName))
        throw EFCreateError(Format(u"Cannot create file \"%s\". %s",
                                   {FFileName, Utf8ToUnicode(std::strerror(errno))}));
      // The file is now the user's document. With the name forgotten, no later cleanup can delete
      // it.
      FTempFileName.clear();
    }
  } catch (...) {
    Abort();
    throw;
  }
  ClearGeneration();
  FPrinting = false;
  FAborted = false;
  // Reached after the printing state has ended, so a failing launch cannot abort a finished
  // document. Only the two exception types below are swallowed; others reach the caller.
  if (AutoLaunch && !FOutputStream && ShellOpen()) {
    try {
      ShellOpen()(FFileName);
    } catch (const EOSError&) {
      // The file is written whether or not the system can show it.
    } catch (const EStreamError&) {
    }
  }
}

void TPDFDocument::Abort() {
  // Clearing frees what was generated and closes the file, which the lists and streams do without
  // raising; an error that comes all the same is a fault and is passed on, after the temporary file
  // has gone and the document has left the printing state. Only the file this component was
  // writing goes; a target chosen by the user stays as it was.
  struct TFinish {
    TPDFDocument& D;
    // Runs after ClearGeneration, even when that raises, so the stream is released before its file
    // is unlinked.
    ~TFinish() {
      D.RemoveTemporaryFile();
      D.FAborted = true;
      D.FPrinting = false;
    }
  } finish{*this};
  ClearGeneration();
}

int TPDFDocument::SaveDocumentInfo() {
  // The number is taken first because the strings below are encrypted for the object that holds
  // them; text captures it for that purpose.
  int id = FEngine->GetNextID();
  const TPDFSecurity& sec = FEngine->SecurityInfo;
  auto text = [&](const UnicodeString& u) { return CryptPDFString(sec, WideToPDFTextString(u), id); };
  FEngine->StartObj(id);
  std::string s;
  // An entry left empty is left out: a reader shows nothing rather than an empty title.
  auto entry = [&](const char* key, const UnicodeString& value) {
    if (!value.empty()) s += std::string(key) + text(value) + "\r\n";
  };
  entry("/Creator ", FDocumentInfo.Creator);
  // The stored date is local time, so it is converted to UTC to match the "Z" suffix.
  s += "/CreationDate " +
       text(AsciiToUnicode("D:" + FormatPDFDateTime(LocalToUTC(FDocumentInfo.CreationDate)) + "Z")) +
       "\r\n";
  s += "/ModDate " + CryptPDFString(sec, "D:" + FormatPDFDateTime(NowUTC()) + "Z", id) + "\r\n";
  s += "/Producer " + text(FDocumentInfo.Producer()) + "\r\n";
  entry("/Author ", FDocumentInfo.Author);
  entry("/Title ", FDocumentInfo.Title);
  entry("/Subject ", FDocumentInfo.Subject);
  entry("/Keywords ", FDocumentInfo.Keywords);
  FEngine->SaveToStream(s, false);
  FEngine->CloseObj();
  return id;
}

// The lines go out as they are, without CryptPDFString: a reader needs this dictionary before it
// can decrypt anything.
int TPDFDocument::SaveCryptDictionary() {
  int id = FEngine->GetNextID();
  FEngine->StartObj(id);
  std::string s;
  for (const std::string& line : PDFEncryptDictionaryLines(FEngine->SecurityInfo)) s += line + "\r\n";
  FEngine->SaveToStream(s, false);
  FEngine->CloseObj();
  return id;
}

int TPDFDocument::SaveCatalog(int metadataID) {
  int id = FEngine->GetNextID();
  FEngine->StartObj(id);
  std::string s = "/Type /Catalog\r\n";
  const std::string extensions = PDFCatalogExtensions(FEngine->SecurityInfo);
  if (!extensions.empty()) s += extensions + "\r\n";
  s += "/Pages " + FPages->RefID() + "\r\n";
  // This table, prefs and modes are indexed directly by the enum values, so their order must
  // follow the enums. A value added to an enum needs its entry here at the same position.
  static const char* layouts[] = {"/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight"};
  s += std::string("/PageLayout ") + layouts[PageLayout] + "\r\n";
  if (!ViewerPreferences.Empty()) {
    s += "/ViewerPreferences <<\r\n";
    static const char* prefs[] = {"/HideToolbar true", "/HideMenubar true", "/HideWindowUI true",
                                  "/FitWindow true", "/CenterWindow true"};
    for (int i = vpHideToolBar; i <= vpCenterWindow; ++i)
      if (ViewerPreferences.Contains(static_cast<TViewerPreference>(i)))
        s += std::string(prefs[i]) + "\r\n";
    s += ">>\r\n";
  }
  static const char* modes[] = {"/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen"};
  s += std::string("/PageMode ") + modes[PageMode] + "\r\n";
  // The optional parts are referenced only when they have content, while the page tree and the
  // metadata are always named.
  if (FOutlines->GetCount() > 0) s += "/Outlines " + FOutlines->RefID() + "\r\n";
  if (FNames->GetCount() > 0) s += "/Names " + FNames->RefID() + "\r\n";
  if (FAcroForms->GetCount() > 0) s += "/AcroForm " + FAcroForms->RefID() + "\r\n";
  if (FOptionalContents->GetCount() > 0) s += "/OCProperties " + FOptionalContents->RefID() + "\r\n";
  if (FOpenDocumentAction) s += "/OpenAction " + FOpenDocumentAction->RefID() + "\r\n";
  s += "/Metadata " + PDFObjectRef(metadataID) + "\r\n";
  FEngine->SaveToStream(s, false);
  FEngine->CloseObj();
  return id;
}

// Writes all that is still outstanding, ending with the catalog and the trailer. The object
// numbers returned on the way tie the file together: the metadata goes into the catalog; catalog,
// info and encrypt go into the trailer.
void TPDFDocument::StoreDocument() {
  int info = SaveDocumentInfo();
  // The open canvas is closed before any page is saved, so that its drawing is complete.
  FPages->CloseCanvas();
  if (FOnePass) {
    // The earlier pages went out in NewPage, which leaves only the last one.
    FPages->SaveIndex(FPages->Count() - 1);
  } else {
    for (int i = 0; i < FPages->Count(); ++i) FPages->SaveIndex(i);
  }
  // Zero stays in place for an unencrypted document and tells the trailer call that there is no
  // such object.
  int encrypt = 0;
  if (FEngine->SecurityInfo.State != ssNone) encrypt = SaveCryptDictionary();
  FEngine->SaveManager(*FPages);
  FEngine->SaveManager(*FFonts);
  FEngine->SaveManager(*FOutlines);
  FEngine->SaveManager(*FNames);
  FEngine->SaveManager(*FAcroForms);
  FEngine->SaveManager(*FActions);
  FEngine->SaveManager(*FGStates);
  FEngine->SaveManager(*FOptionalContents);
  FEngine->SaveManager(*FForms);
  FEngine->SaveManager(*FImages);
  FEngine->SaveManager(*FPatterns);
  FEngine->SavePDFAFeatures();
  int metadata = FEngine->CreateMetadata(FDocumentInfo, !PDFMetadataStaysPlain(FEngine->SecurityInfo));
  int catalog = SaveCatalog(metadata);
  // Comes after the objects above because the cross-reference table lists where each of them lies
  // in the file.
  FEngine->SaveXREFAndTrailer(catalog, info, encrypt, FEngine->FileID());
  FAcroForms->FinishSave();
}
