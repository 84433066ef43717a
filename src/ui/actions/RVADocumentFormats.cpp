#include "ui/actions/RVADocumentFormats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFileFuncs.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

bool BytesStartWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size()) return false;
  for (std::size_t i = 0; i < Prefix.size(); ++i) {
    char c = Text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != Prefix[i]) return false;
  }
  return true;
}

bool EndsElementName(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether Head starts with the element Name: "<name" followed by a blank, "/" or ">".
bool StartsWithElement(std::string_view Head, std::string_view Name) {
  if (Head.size() < Name.size() + 2 || Head[0] != '<' || !BytesStartWithNoCase(Head.substr(1), Name)) return false;
  return EndsElementName(Head[Name.size() + 1]);
}

// Head after a UTF-8 byte-order mark, blanks, the XML declaration and comments; empty when one of
// them is not closed within it.
std::string_view SkipProlog(std::string_view Head) {
  if (Head.substr(0, 3) == "\xEF\xBB\xBF") Head.remove_prefix(3);
  while (true) {
    const std::size_t start = Head.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    Head.remove_prefix(start);
    std::string_view end;
    if (Head.substr(0, 2) == "<?")
      end = "?>";
    else if (Head.substr(0, 4) == "<!--")
      end = "-->";
    else
      return Head;
    const std::size_t close = Head.find(end);
    if (close == std::string_view::npos) return {};
    Head.remove_prefix(close + end.size());
  }
}

// The elements of a page that a help page or a fragment may open with, or close somewhere.
constexpr std::string_view PageElements[] = {
    "html", "head", "body",   "title",      "meta", "link", "style", "script", "a",     "p",   "div",    "span",
    "br",   "hr",   "h1",     "h2",         "h3",   "h4",   "h5",    "h6",     "table", "tr",  "td",     "th",
    "ul",   "ol",   "li",     "dl",         "dt",   "dd",   "b",     "i",      "u",     "em",  "strong", "font",
    "img",  "pre",  "center", "blockquote", "code", "tt",   "small", "big",    "sub",   "sup",
};

bool IsPageName(const UnicodeString& FileName) {
  const UnicodeString ext = LowerCaseAscii(FileExtOf(FileName));
  return ext == u".htm" || ext == u".html";
}

// A page of HTML: a doctype or an <html> element first, whatever the name; in a file named as a
// page, also any element of a page first, or a closing tag of one anywhere in the head.
bool DetectHtml(std::string_view Head, const UnicodeString& FileName) {
  const std::string_view body = SkipProlog(Head);
  if (BytesStartWithNoCase(body, "<!doctype html") || StartsWithElement(body, "html")) return true;
  if (!IsPageName(FileName)) return false;
  for (std::string_view name : PageElements)
    if (StartsWithElement(body, name)) return true;
  for (std::size_t at = Head.find("</"); at != std::string_view::npos; at = Head.find("</", at + 2)) {
    const std::string_view tag = Head.substr(at + 2);
    for (std::string_view name : PageElements)
      if (tag.size() > name.size() && BytesStartWithNoCase(tag, name) && tag[name.size()] == '>') return true;
  }
  return false;
}

bool DetectXml(std::string_view Head, const UnicodeString&) { return StartsWithElement(SkipProlog(Head), "rvxml"); }

bool HasMagic(std::string_view Head, std::string_view Magic) { return Head.substr(0, Magic.size()) == Magic; }

bool DetectOle(std::string_view Head, const UnicodeString&) { return HasMagic(Head, "\xD0\xCF\x11\xE0"); }
bool DetectZip(std::string_view Head, const UnicodeString&) { return HasMagic(Head, "PK\x03\x04"); }
bool DetectRtf(std::string_view Head, const UnicodeString&) { return HasMagic(Head, "{\\rt"); }
bool DetectRvf(std::string_view Head, const UnicodeString&) { return HasMagic(Head, "-8 1"); }
bool DetectText(std::string_view, const UnicodeString&) { return true; }

TRVFileFormatComponent* HTMLComponentOf(TRVAControlPanel* Panel) { return Panel->GetHTMLComponent(); }
TRVFileFormatComponent* XMLComponentOf(TRVAControlPanel* Panel) { return Panel->GetXMLComponent(); }

TRVADialogEntry Entry(int Format, int Place, TRVAMessageID Name, const char16_t* Masks = nullptr) {
  return {Format, Place, Name, Masks};
}

// An entry offered only when a component or a registered step reads or writes it.
TRVADialogEntry Registered(TRVADialogEntry e) {
  e.Registered = true;
  return e;
}

// The entry of a format the dialogs add after the table's own (the custom pairs, the converters').
TRVADialogEntry Unlisted(int Format) { return Entry(Format, 0, rvam_flt_RVF); }

// An entry of Insert File or Export alone.
TRVADialogEntry InsertOrExportOnly(TRVADialogEntry e) {
  e.InsertOrExportOnly = true;
  return e;
}

// An entry listed after the custom pairs.
TRVADialogEntry AfterCustom(TRVADialogEntry e) {
  e.AfterCustom = true;
  return e;
}

// "PDF document", in the words the program names the converters' formats in.
UnicodeString PdfName(TRVAControlPanel* Panel) {
  return RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, Panel), {u"PDF"});
}

TRVADialogEntry PdfEntry() {
  TRVADialogEntry e = InsertOrExportOnly(AfterCustom(Registered(Entry(ffePDF, 9, rvam_flt_RVF))));
  e.NameOf = PdfName;
  return e;
}

// The table, its steps filled at start-up. Office documents are told by their container (the
// converters read them by what the container holds); DOCX is the one package the program writes
// itself.
std::vector<TRVADocumentFormat>& Formats() {
  static std::vector<TRVADocumentFormat> formats = [] {
    // clang-format off
    std::vector<TRVADocumentFormat> r = {
        {dftOle, u"*.doc", DetectOle, ffiCustom, ffeCustom, {}, {}, nullptr, {}, rvtiPage, u"application/msword"},
        {dftZip, u"*.docx;*.odt", DetectZip, ffiCustom, ffeCustom,
         {},
         {InsertOrExportOnly(Entry(ffeDocX, 2, rvam_flt_DocX, u"*.docx"))}, nullptr, {}, rvtiPage,
         u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {dftRtf, u"*.rtf", DetectRtf, ffiRTF, ffeRTF,
         {Entry(ffiRTF, 2, rvam_flt_RTF)},
         {Entry(ffeRTF, 3, rvam_flt_RTF)}, nullptr, {}, rvtiRtf, u"application/rtf"},
        {dftRvf, u"*.rvf", DetectRvf, ffiRVF, ffeRVF,
         {Entry(ffiRVF, 1, rvam_flt_RVF)},
         {Entry(ffeRVF, 1, rvam_flt_RVF)}, nullptr, {}, rvtiNative, u"application/rvf"},
        {dftHtml, u"*.htm;*.html", DetectHtml, ffiHTML, ffeHTMLCSS,
         {Registered(Entry(ffiHTML, 7, rvam_flt_HTMLOpen))},
         {Entry(ffeHTMLCSS, 7, rvam_flt_HTMLCSS), InsertOrExportOnly(Entry(ffeHTML, 8, rvam_flt_HTMLPlain))}, HTMLComponentOf, {}, rvtiPage},
        {dftXml, u"*.xml", DetectXml, ffiXML, ffeXML,
         {Registered(Entry(ffiXML, 3, rvam_flt_XML))},
         {Registered(Entry(ffeXML, 4, rvam_flt_XML))}, XMLComponentOf, {}, rvtiPage},
        {dftText, u"*.txt", DetectText, ffiTextAuto, ffeTextANSI,
         {Entry(ffiTextAuto, 4, rvam_flt_TextAuto), Entry(ffiTextANSI, 5, rvam_flt_TextAnsi),
          Entry(ffiTextUnicode, 6, rvam_flt_TextUnicode)},
         {Entry(ffeTextANSI, 5, rvam_flt_TextAnsi), Entry(ffeTextUnicode, 6, rvam_flt_TextUnicode)}, nullptr, {},
         rvtiText, u"text/plain"},
        {dftCustom, u"", nullptr, ffiCustom, ffeCustom,
         {Unlisted(ffiCustom)},
         {Unlisted(ffeCustom)}, nullptr, {}, rvtiPage},
        {dftConverter, u"", nullptr, ffiOfficeConverters, ffeOfficeConverters,
         {InsertOrExportOnly(Unlisted(ffiOfficeConverters))},
         {InsertOrExportOnly(Unlisted(ffeOfficeConverters))}, nullptr, {}, rvtiPage},
        {dftPdf, u"*.pdf", nullptr, ffiCustom, ffePDF, {}, {PdfEntry()}, nullptr, {}, rvtiPage},
    };
    // clang-format on
    for (TRVADocumentFormat& f : r)
      for (auto* entries : {&f.OpenEntries, &f.SaveEntries})
        for (TRVADialogEntry& e : *entries) e.Type = f.Type;
    return r;
  }();
  return formats;
}

// The listed entries of one side of the dialogs, by their places.
std::vector<TRVADialogEntry> ListedEntries(std::vector<TRVADialogEntry> TRVADocumentFormat::*Side) {
  std::vector<TRVADialogEntry> r;
  for (const TRVADocumentFormat& f : Formats())
    for (const TRVADialogEntry& e : f.*Side)
      if (e.Place > 0) r.push_back(e);
  std::stable_sort(r.begin(), r.end(),
                   [](const TRVADialogEntry& a, const TRVADialogEntry& b) { return a.Place < b.Place; });
  return r;
}

const TRVADocumentFormat* FormatOfEntry(int Format, std::vector<TRVADialogEntry> TRVADocumentFormat::*Side) {
  for (const TRVADocumentFormat& f : Formats())
    for (const TRVADialogEntry& e : f.*Side)
      if (e.Format == Format) return &f;
  return nullptr;
}

bool ComponentCan(TRVFileFormatComponent* Component, TRVFileFormatOperation Operation) {
  return Component && Component->IsValid() && Component->GetOperations().count(Operation);
}

TRVFileFormatComponent* ComponentOf(const TRVADocumentFormat& Format, TRVAControlPanel* Panel) {
  return Format.Component && Panel ? Format.Component(Panel) : nullptr;
}

// Whether the head of a ZIP package holds the name of a member, in one of its first entries.
bool HeadNames(std::string_view Head, std::string_view Name) { return Head.find(Name) != std::string_view::npos; }

}  // namespace

const std::vector<TRVADocumentFormat>& DocumentFormats() { return Formats(); }

const TRVADocumentFormat* FindDocumentFormat(int Type) {
  for (const TRVADocumentFormat& f : Formats())
    if (f.Type == Type) return &f;
  return nullptr;
}

const TRVADocumentFormat* FormatOfOpenEntry(TrvFileOpenFilter Format) {
  return FormatOfEntry(Format, &TRVADocumentFormat::OpenEntries);
}

const TRVADocumentFormat* FormatOfSaveEntry(TrvFileSaveFilter Format) {
  return FormatOfEntry(Format, &TRVADocumentFormat::SaveEntries);
}

const TRVADocumentFormat* FormatOfChosenFile(TrvFileOpenFilter Entry, int Type) {
  const TRVADocumentFormat* chosen = FormatOfOpenEntry(Entry);
  // Text entries read any file as text.
  if (!chosen || chosen->Type == dftText) return chosen;
  const TRVADocumentFormat* held = FindDocumentFormat(Type);
  if (!held || held == chosen || !held->Detect) return chosen;
  // The converters' and the custom entries hand another program's documents over: a file holding
  // a format the program reads itself is read by it (one that holds no signature may be any of
  // theirs).
  if (!chosen->Detect) return held->Type != dftText && held->OpenFormat != ffiCustom ? held : chosen;
  return held->Type == dftText ? chosen : held;
}

TRVATabIcon TabIconOfSaveFormat(TrvFileSaveFilter Format) {
  const TRVADocumentFormat* f = FormatOfSaveEntry(Format);
  return f ? f->TabIcon : rvtiPage;
}

void RegisterDocumentFormatSteps(int Type, const TRVAFormatSteps& Steps) {
  for (TRVADocumentFormat& f : Formats()) {
    if (f.Type != Type) continue;
    for (auto step :
         {&TRVAFormatSteps::Prepare, &TRVAFormatSteps::Read, &TRVAFormatSteps::Insert, &TRVAFormatSteps::Write})
      if (Steps.*step) f.Steps.*step = Steps.*step;
    if (Steps.Loses) f.Steps.Loses = Steps.Loses;
  }
}

int DetectFileTypeOfHead(std::string_view Head, const UnicodeString& FileName) {
  // Fewer than four bytes hold no signature: text.
  if (Head.size() < 4) return dftText;
  for (const TRVADocumentFormat& f : Formats())
    if (f.Detect && f.Detect(Head, FileName)) return f.Type;
  return dftText;
}

int DetectFileType(const UnicodeString& FileName, std::string* Head) {
  if (Head) Head->clear();
  // Opened without waiting and checked on what was opened: a pipe or a device is never read.
  const int fd = ::open(UnicodeToUtf8(FileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return dftNone;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return dftNone;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return dftNotRegular;
  }
  // Enough of the start for a byte-order mark, an XML declaration and a comment or two.
  std::string head(1024, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return dftNone;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  const int type = DetectFileTypeOfHead(head, FileName);
  if (Head) *Head = std::move(head);
  return type;
}

TRVADetectedFile DetectFile(const UnicodeString& FileName) {
  TRVADetectedFile r;
  r.Type = DetectFileType(FileName, &r.Head);
  return r;
}

UnicodeString ConverterMaskOfContent(int Type, std::string_view Head, const UnicodeString& FileName) {
  // An OLE file's container holds spreadsheets and drawings as well as documents: its name tells.
  if (Type == dftZip) {
    // An OpenDocument package names its kind first, uncompressed; an Office Open XML package lists
    // its content types and its document's folder among its first members.
    if (HeadNames(Head, "mimetype") && HeadNames(Head, "application/vnd.oasis.opendocument.text")) return u"*.odt";
    if (HeadNames(Head, "[Content_Types].xml") || HeadNames(Head, "word/")) return u"*.docx";
  }
  const UnicodeString ext = FileExtOf(FileName);
  return ext.empty() ? UnicodeString(u"*") : u"*" + ext;
}

const std::vector<TRVADialogEntry>& OpenDialogEntries() {
  static const std::vector<TRVADialogEntry> entries = ListedEntries(&TRVADocumentFormat::OpenEntries);
  return entries;
}

const std::vector<TRVADialogEntry>& SaveDialogEntries() {
  static const std::vector<TRVADialogEntry> entries = ListedEntries(&TRVADocumentFormat::SaveEntries);
  return entries;
}

UnicodeString DialogEntryMasks(const TRVADialogEntry& Entry) {
  if (Entry.Masks) return Entry.Masks;
  const TRVADocumentFormat* f = FindDocumentFormat(Entry.Type);
  return f ? UnicodeString(f->Masks) : UnicodeString();
}

UnicodeString SaveEntryExtension(TrvFileSaveFilter Format) {
  if (const TRVADocumentFormat* f = FormatOfSaveEntry(Format))
    for (const TRVADialogEntry& e : f->SaveEntries) {
      if (e.Format != Format) continue;
      const UnicodeString masks = DialogEntryMasks(e);
      const UnicodeString first = masks.substr(0, masks.find(u';'));
      if (first.starts_with(u"*.") && first.size() > 2) return first.substr(1);
    }
  return {};
}

std::vector<UnicodeString> JoinedListItems(const UnicodeString& List) {
  std::vector<UnicodeString> r;
  for (std::size_t start = 0; start < List.size();) {
    const std::size_t end = std::min(List.find(u';', start), List.size());
    if (end > start) r.push_back(List.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

bool MasksHold(const UnicodeString& Masks, const UnicodeString& Mask) {
  const UnicodeString mask = LowerCaseAscii(Mask);
  const std::vector<UnicodeString> masks = JoinedListItems(LowerCaseAscii(Masks));
  return !mask.empty() && std::find(masks.begin(), masks.end(), mask) != masks.end();
}

UnicodeString DialogEntryFilter(const TRVADialogEntry& Entry, TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  // A panel may name the native and the XML format itself, patterns and all.
  if (Entry.Type == dftRvf && !Panel->RVFLocalizable) return Panel->RVFFilter;
  if (Entry.Type == dftXml && !Panel->XMLLocalizable) return Panel->XMLFilter;
  // The catalogue's text names the patterns already; its own patterns after the bar give way to
  // the table's.
  UnicodeString name = Entry.NameOf ? Entry.NameOf(Panel) : GetRVAMessage(Entry.Name, Panel);
  if (const std::size_t bar = name.find(u'|'); bar != UnicodeString::npos) name.resize(bar);
  return name + u"|" + DialogEntryMasks(Entry);
}

bool FormatCan(const TRVADocumentFormat& Format, TRVAControlPanel* Panel, TRVFileFormatOperation Operation) {
  if (TRVFileFormatComponent* component = ComponentOf(Format, GetRVAControlPanel(Panel)))
    return ComponentCan(component, Operation);
  if (Operation == rvffoLoad) return Format.Steps.Read != nullptr;
  if (Operation == rvffoSave || Operation == rvffoExport) return Format.Steps.Write != nullptr;
  return false;
}

bool ReadDocumentFile(const TRVADocumentFormat& Format, TRVAFileJob& Job) {
  Job.Panel = GetRVAControlPanel(Job.Panel);
  if (TRVFileFormatComponent* component = ComponentOf(Format, Job.Panel))
    return component->IsValid() && component->LoadFromFile(Job.FileName, Job.Viewer);
  return Format.Steps.Read && Format.Steps.Read(Job);
}

bool InsertDocumentFile(const TRVADocumentFormat& Format, TRVAFileJob& Job) {
  Job.Panel = GetRVAControlPanel(Job.Panel);
  TRVFileFormatComponent* component = ComponentOf(Format, Job.Panel);
  if (ComponentCan(component, rvffoInsert)) return component->InsertFromFile(Job.FileName, Job.Editor);
  return Format.Steps.Insert && Format.Steps.Insert(Job);
}

bool WriteDocumentFile(const TRVADocumentFormat& Format, TRVAFileJob& Job) {
  Job.Panel = GetRVAControlPanel(Job.Panel);
  TRVFileFormatComponent* component = ComponentOf(Format, Job.Panel);
  if (ComponentCan(component, rvffoSave)) return component->SaveToFile(Job.FileName, Job.Editor);
  return Format.Steps.Write && Format.Steps.Write(Job);
}

bool InsertThroughReader(TRVAFileJob& Job) {
  const TRVADocumentFormat* format = FormatOfOpenEntry(static_cast<TrvFileOpenFilter>(Job.Entry));
  if (!format) return false;
  return InsertThroughScratchViewer(Job.Editor, [&](TCustomViroZere* Viewer, bool& UseSelection) {
    UseSelection = false;
    TRVAFileJob read = Job;
    read.Viewer = Viewer;
    if (!ReadDocumentFile(*format, read)) return false;
    Viewer->GetRVData()->NormalizeDocument(0, /*Recursive=*/true);
    return true;
  });
}
