#include "ui/actions/RVADocumentFormats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFileFuncs.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/texts/RVALocalize.h"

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

TRVADocumentFormat Format(int Type, bool (*Detect)(std::string_view, const UnicodeString&), const char16_t* Masks,
                          TrvFileOpenFilter Open, TrvFileSaveFilter Save) {
  TRVADocumentFormat f;
  f.Type = Type;
  f.Detect = Detect;
  f.Masks = Masks;
  f.OpenFormat = Open;
  f.SaveFormat = Save;
  return f;
}

TRVADocumentFormat Named(TRVADocumentFormat f, TRVAMessageID Name) {
  f.Name = Name;
  f.HasName = true;
  return f;
}

std::map<int, TRVADocumentReader>& Readers() {
  static std::map<int, TRVADocumentReader> r;
  return r;
}

std::map<int, TRVADocumentWriter>& Writers() {
  static std::map<int, TRVADocumentWriter> w;
  return w;
}

}  // namespace

const std::vector<TRVADocumentFormat>& DocumentFormats() {
  // Office documents are told by their container (the converters read them by their extension).
  static const std::vector<TRVADocumentFormat> formats = {
      Format(dftOle, DetectOle, u"*.doc", ffiCustom, ffeCustom),
      Format(dftZip, DetectZip, u"*.docx;*.odt", ffiCustom, ffeCustom),
      Named(Format(dftRtf, DetectRtf, u"*.rtf", ffiRTF, ffeRTF), rvam_flt_RTF),
      Named(Format(dftRvf, DetectRvf, u"*.rvf", ffiRVF, ffeRVF), rvam_flt_RVF),
      Named(Format(dftHtml, DetectHtml, u"*.htm;*.html", ffiHTML, ffeHTMLCSS), rvam_flt_HTMLOpen),
      Named(Format(dftXml, DetectXml, u"*.xml", ffiXML, ffeXML), rvam_flt_XML),
      Named(Format(dftText, DetectText, u"*.txt", ffiTextAuto, ffeTextANSI), rvam_flt_TextAuto),
  };
  return formats;
}

const TRVADocumentFormat* FindDocumentFormat(int Type) {
  for (const TRVADocumentFormat& f : DocumentFormats())
    if (f.Type == Type) return &f;
  return nullptr;
}

int DetectFileTypeOfHead(std::string_view Head, const UnicodeString& FileName) {
  // Fewer than four bytes hold no signature: text.
  if (Head.size() < 4) return dftText;
  for (const TRVADocumentFormat& f : DocumentFormats())
    if (f.Detect(Head, FileName)) return f.Type;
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

namespace {

TRVADialogEntry Entry(int Format, int Type, TRVAMessageID Name, bool Registered = false,
                      const char16_t* Masks = nullptr) {
  TRVADialogEntry e;
  e.Format = Format;
  e.Type = Type;
  e.Name = Name;
  e.Registered = Registered;
  e.Masks = Masks;
  return e;
}

}  // namespace

const std::vector<TRVADialogEntry>& OpenDialogEntries() {
  static const std::vector<TRVADialogEntry> entries = {
      Entry(ffiRVF, dftRvf, rvam_flt_RVF),
      Entry(ffiRTF, dftRtf, rvam_flt_RTF),
      Entry(ffiXML, dftXml, rvam_flt_XML, /*Registered=*/true),
      Entry(ffiTextAuto, dftText, rvam_flt_TextAuto),
      Entry(ffiTextANSI, dftText, rvam_flt_TextAnsi),
      Entry(ffiTextUnicode, dftText, rvam_flt_TextUnicode),
      Entry(ffiHTML, dftHtml, rvam_flt_HTMLOpen, /*Registered=*/true),
  };
  return entries;
}

const std::vector<TRVADialogEntry>& SaveDialogEntries() {
  // DOCX is the one package of the ZIP format the program writes itself.
  static const std::vector<TRVADialogEntry> entries = {
      Entry(ffeRVF, dftRvf, rvam_flt_RVF),
      Entry(ffeDocX, dftZip, rvam_flt_DocX, /*Registered=*/false, u"*.docx"),
      Entry(ffeRTF, dftRtf, rvam_flt_RTF),
      Entry(ffeXML, dftXml, rvam_flt_XML, /*Registered=*/true),
      Entry(ffeTextANSI, dftText, rvam_flt_TextAnsi),
      Entry(ffeTextUnicode, dftText, rvam_flt_TextUnicode),
      Entry(ffeHTMLCSS, dftHtml, rvam_flt_HTMLCSS),
      Entry(ffeHTML, dftHtml, rvam_flt_HTMLPlain),
  };
  return entries;
}

UnicodeString DialogEntryMasks(const TRVADialogEntry& Entry) {
  if (Entry.Masks) return Entry.Masks;
  const TRVADocumentFormat* f = FindDocumentFormat(Entry.Type);
  return f ? UnicodeString(f->Masks) : UnicodeString();
}

bool MasksHold(const UnicodeString& Masks, const UnicodeString& Mask) {
  const UnicodeString masks = LowerCaseAscii(Masks), mask = LowerCaseAscii(Mask);
  if (mask.empty()) return false;
  for (std::size_t start = 0; start <= masks.size();) {
    std::size_t end = masks.find(u';', start);
    if (end == UnicodeString::npos) end = masks.size();
    if (masks.compare(start, end - start, mask) == 0) return true;
    start = end + 1;
  }
  return false;
}

UnicodeString DialogEntryFilter(const TRVADialogEntry& Entry, TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  // A panel may name the native and the XML format itself, patterns and all.
  if (Entry.Type == dftRvf && !Panel->RVFLocalizable) return Panel->RVFFilter;
  if (Entry.Type == dftXml && !Panel->XMLLocalizable) return Panel->XMLFilter;
  // The catalogue's text names the patterns already; its own patterns after the bar give way to
  // the table's.
  UnicodeString name = GetRVAMessage(Entry.Name, Panel);
  if (const std::size_t bar = name.find(u'|'); bar != UnicodeString::npos) name.resize(bar);
  return name + u"|" + DialogEntryMasks(Entry);
}

void RegisterDocumentReader(int Type, TRVADocumentReader Reader) {
  if (Reader)
    Readers()[Type] = std::move(Reader);
  else
    Readers().erase(Type);
}

void RegisterDocumentWriter(int Type, TRVADocumentWriter Writer) {
  if (Writer)
    Writers()[Type] = std::move(Writer);
  else
    Writers().erase(Type);
}

const TRVADocumentReader* FindDocumentReader(int Type) {
  const auto it = Readers().find(Type);
  return it == Readers().end() ? nullptr : &it->second;
}

const TRVADocumentWriter* FindDocumentWriter(int Type) {
  const auto it = Writers().find(Type);
  return it == Writers().end() ? nullptr : &it->second;
}

bool ReadDocumentFile(TCustomViroZere* Viewer, const UnicodeString& FileName, int Type, TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  TRVFileFormatComponent* component = nullptr;
  switch (Type) {
    case dftRtf: return Viewer->LoadRTF(FileName);
    case dftRvf: return Viewer->LoadRVF(FileName);
    case dftHtml: component = Panel ? Panel->GetHTMLComponent() : nullptr; break;
    case dftXml: component = Panel ? Panel->GetXMLComponent() : nullptr; break;
    default: return false;
  }
  if (component) return component->IsValid() && component->LoadFromFile(FileName, Viewer);
  const TRVADocumentReader* reader = FindDocumentReader(Type);
  return reader && (*reader)(FileName, Viewer);
}

bool InsertDocumentFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName, int Type, TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  switch (Type) {
    case dftRtf: return Editor->InsertRTFFromFileEd(FileName);
    case dftRvf: return Editor->InsertRVFFromFileEd(FileName);
    case dftXml:
      if (TRVXMLComponent* xml = Panel ? Panel->GetXMLComponent() : nullptr)
        if (xml->IsValid() && xml->GetOperations().count(rvffoInsert)) return xml->InsertFromFile(FileName, Editor);
      break;
    case dftHtml: break;
    default: return false;
  }
  return InsertThroughScratchViewer(Editor, [&](TCustomViroZere* Viewer, bool& UseSelection) {
    UseSelection = false;
    if (!ReadDocumentFile(Viewer, FileName, Type, Panel)) return false;
    Viewer->GetRVData()->NormalizeDocument(0, /*Recursive=*/true);
    return true;
  });
}
