// The main window's answer to the file commands' custom operations: a file opened by what its
// first bytes say, office documents through the installed text converters, and PDF export.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/MainForm.h"
#include "app/OfficeConverterSetup.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVUni.h"
#include "formats/html/RVHtmlFile.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "formats/xml/RVXMLComponent.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/HeldInput.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVActions.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace main_form_files_detail {

UnicodeString LowerAscii(UnicodeString s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// "*." and the file's extension, or "*" without one.
UnicodeString ExtensionMask(const UnicodeString& FileName) {
  const std::size_t slash = FileName.find_last_of(u"/\\");
  const std::size_t dot = FileName.find_last_of(u'.');
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && dot < slash)) return u"*";
  return u"*" + FileName.substr(dot);
}

// Whether Bytes are UTF-8 text: a byte-order mark, or valid sequences with at least one
// character beyond ASCII.
bool LooksLikeUtf8(const std::string& Bytes) {
  if (Bytes.size() >= 3 && Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
  bool beyondAscii = false;
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    int more;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(more) >= Bytes.size()) return false;  // cut short at the end
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(Bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    beyondAscii = true;
    i += static_cast<std::size_t>(more) + 1;
  }
  return beyondAscii;
}

// Whether Bytes are no text in any encoding the text loader reads: a NUL byte (UTF-16 was told
// apart before), or control characters that no text holds making more than one byte in a hundred
// (and more than a few: a short text with a stray one is still text).
bool LooksBinary(const std::string& Bytes) {
  std::size_t controls = 0;
  for (char ch : Bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return true;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A && c != 0x1B) ++controls;
  }
  return controls > std::max<std::size_t>(Bytes.size() / 100, 8);
}

// The same for what the loader takes for UTF-16 (an even size and a NUL among the first bytes):
// without a byte-order mark, a NUL character (two NUL bytes in place of one character) is no text.
bool LooksBinaryUtf16(const std::string& Bytes) {
  if (Bytes.size() >= 2 && ((Bytes[0] == '\xFF' && Bytes[1] == '\xFE') || (Bytes[0] == '\xFE' && Bytes[1] == '\xFF')))
    return false;
  for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2)
    if (Bytes[i] == 0 && Bytes[i + 1] == 0) return true;
  return false;
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size()) return false;
  for (std::size_t i = 0; i < Prefix.size(); ++i) {
    char c = Text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != Prefix[i]) return false;
  }
  return true;
}

// Whether Head starts with the element Name: "<name" followed by a blank, "/" or ">".
bool StartsWithElement(std::string_view Head, std::string_view Name) {
  if (Head.size() < Name.size() + 2 || Head[0] != '<' || !StartsWithNoCase(Head.substr(1), Name)) return false;
  const char next = Head[Name.size() + 1];
  return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// What markup Head opens with, after a UTF-8 byte-order mark, blanks, the XML declaration and
// comments: an HTML page, the program's XML, or nothing known (dftText).
int MarkupType(std::string_view Head) {
  if (Head.substr(0, 3) == "\xEF\xBB\xBF") Head.remove_prefix(3);
  while (true) {
    const std::size_t start = Head.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return dftText;
    Head.remove_prefix(start);
    std::string_view end;
    if (Head.substr(0, 2) == "<?")
      end = "?>";
    else if (Head.substr(0, 4) == "<!--")
      end = "-->";
    else
      break;
    const std::size_t close = Head.find(end);
    if (close == std::string_view::npos) return dftText;
    Head.remove_prefix(close + end.size());
  }
  if (StartsWithNoCase(Head, "<!doctype html") || StartsWithElement(Head, "html")) return dftHtml;
  if (StartsWithElement(Head, "rvxml")) return dftXml;
  return dftText;
}

}  // namespace main_form_files_detail

using namespace main_form_files_detail;

int DetectFileType(const UnicodeString& FileName) {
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
  if (got < 4) return dftText;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  if (b(0) == 0xD0 && b(1) == 0xCF && b(2) == 0x11 && b(3) == 0xE0) return dftOle;
  if (b(0) == 0x50 && b(1) == 0x4B && b(2) == 0x03 && b(3) == 0x04) return dftZip;
  if (b(0) == 0x7B && b(1) == 0x5C && b(2) == 0x72 && b(3) == 0x74) return dftRtf;
  if (b(0) == 0x2D && b(1) == 0x38 && b(2) == 0x20 && b(3) == 0x31) return dftRvf;
  return MarkupType(head);
}

namespace main_form_files_detail {

// The program's own XML documents on the control panel: opened, saved and exported.
class TShellXMLComponent : public TRVXMLComponent {
 public:
  using TRVXMLComponent::TRVXMLComponent;
  bool LoadFromFile(const UnicodeString& FileName, TCustomViroZere* Viewer) override {
    TViroZereXML xml;
    return xml.LoadFromFile(FileName, Viewer);
  }
  bool SaveToFile(const UnicodeString& FileName, TCustomViroZere* Viewer) override {
    TViroZereXML xml;
    return xml.SaveToFile(FileName, Viewer);
  }
  TRVFileFormatOperations GetSupportedOperations() const override { return {rvffoLoad, rvffoSave, rvffoExport}; }
};

// HTML pages opened through the importer; pasting and inserting HTML stay as they are.
class TShellHTMLComponent : public TRVHTMLComponent {
 public:
  using TRVHTMLComponent::TRVHTMLComponent;
  bool LoadFromFile(const UnicodeString& FileName, TCustomViroZere* Viewer) override {
    return RVLoadHTMLFile(FileName, Viewer);
  }
  TRVFileFormatOperations GetSupportedOperations() const override { return {rvffoLoad}; }
};

// The masks of the formats the save dialogs write themselves: a converter of one of them is not
// listed a second time.
bool BuiltInSaveMask(const UnicodeString& Mask) {
  const UnicodeString m = LowerAscii(Mask);
  for (const char16_t* own : {u"*.rvf", u"*.rtf", u"*.docx", u"*.txt", u"*.htm", u"*.html", u"*.xml"})
    if (m == own || m.starts_with(UnicodeString(own) + u";")) return true;
  return false;
}

}  // namespace main_form_files_detail

bool TMainForm::AddTextInPieces(TCustomViroZereEdit* Edit, const UnicodeString& Text, int StyleNo, int ParaNo,
                                const UnicodeString& FileName) {
  // The window paints between the pieces; the person's input waits, but Escape stops the
  // reading (or a request to close the window).
  TInputHold hold;
  FReadingText = true;
  const TFinally reading([this] {
    FReadingText = false;
    ProgressEnd();
    SetApplicationHint(UnicodeString());
  });
  ProgressStart();
  SetApplicationHint(RVAFormat(GetRVAProgramMessage(rvpm_file_Reading, RVAControlPanel1), {FileNameOf(FileName)}));
  const std::size_t piece = std::max<std::size_t>(TextPieceChars, 1);
  std::size_t start = 0;
  while (start < Text.size()) {
    // Each piece ends before a line break, which the next piece's new paragraph stands for.
    std::size_t end = Text.size(), next = Text.size();
    if (Text.size() - start > piece) {
      const std::size_t lf = Text.find(u'\n', start + piece);
      if (lf != UnicodeString::npos && lf + 1 < Text.size()) {
        end = lf > start && Text[lf - 1] == u'\r' ? lf - 1 : lf;
        next = lf + 1;
      }
    }
    Edit->AddTextNLW(Text.substr(start, end - start), StyleNo, ParaNo, ParaNo);
    start = next;
    ProgressSet(static_cast<int>(static_cast<double>(start) * 100 / static_cast<double>(Text.size())));
    if (start < Text.size() && hold.Step()) break;
  }
  const bool whole = start >= Text.size();
  // A stopped reading leaves nothing of the file behind.
  if (!whole) Edit->Clear();
  return whole;
}

void TMainForm::InstallDocumentFormats() {
  FXMLComponent = std::make_unique<TShellXMLComponent>(nullptr);
  FHTMLComponent = std::make_unique<TShellHTMLComponent>(nullptr);
  RVAControlPanel1->SetXMLComponent(FXMLComponent.get());
  RVAControlPanel1->SetHTMLComponent(FHTMLComponent.get());
}

int TMainForm::FindImportConverterIndex(const UnicodeString& Mask) {
  TRVOfficeCnvList* list = rvc->ImportConverters();
  const UnicodeString mask = LowerAscii(Mask);
  for (int i = 0; i < list->Count(); ++i)
    if (LowerAscii(list->Items(i)->Filter) == mask) return i;
  return list->Count();
}

int TMainForm::FindExportConverterIndex(const UnicodeString& Mask) {
  TRVOfficeCnvList* list = rvc->ExportConverters();
  const UnicodeString mask = LowerAscii(Mask);
  for (int i = 0; i < list->Count(); ++i)
    if (LowerAscii(list->Items(i)->Filter) == mask) return i;
  return -1;
}

void TMainForm::BuildFileFilters() {
  // The program's own office converters by their type in the interface's language ("DOC
  // document"); the type is the extension of their mask.
  for (TRVOfficeCnvList* list : {rvc->ImportConverters(), rvc->ExportConverters()})
    for (int i = 0; i < list->Count(); ++i) {
      TRVOfficeConverterInfo* c = list->Items(i);
      if (!IsOwnOfficeConverter(UnicodeToUtf8(c->Path)) || !c->Filter.starts_with(u"*.")) continue;
      const UnicodeString type = UpperCaseAscii(c->Filter.substr(2, c->Filter.find(u';') - 2));
      c->Name = RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, RVAControlPanel1), {type});
    }
  const UnicodeString importFilter = rvc->GetImportFilter();
  rvActionOpen1->CustomFilter = importFilter;
  if (!rvActionOpen1->CustomFilter.empty()) rvActionOpen1->CustomFilter += u"|";
  rvActionOpen1->CustomFilter += GetRVAProgramMessage(rvpm_flt_AllDocuments, RVAControlPanel1);
  // The entry for all formats is preselected: it follows the built-in entries and the
  // converters'.
  std::vector<int> mapping;
  GetOpenFilter(rvActionOpen1->Filter, mapping, rvActionOpen1->CustomFilter, RVAControlPanel1, nullptr);
  rvActionOpen1->LastFilterIndex = static_cast<int>(mapping.size());
  // Save As and Export list each format once: the converters' formats that the dialogs write
  // themselves (DOCX, RTF, text, HTML, XML) are left out, and Export does not add the converters
  // a second time after its own entries. PDF follows the converters' entries.
  FSaveFilterConverters.clear();
  UnicodeString exportFilter;
  TRVOfficeCnvList* converters = rvc->ExportConverters();
  std::vector<int> hidden;
  for (int i = 0; i < converters->Count(); ++i) {
    const TRVOfficeConverterInfo* c = converters->Items(i);
    if (BuiltInSaveMask(c->Filter)) {
      hidden.push_back(i);
      continue;
    }
    if (!exportFilter.empty()) exportFilter += u"|";
    exportFilter += c->Name + u" (" + c->Filter + u")|" + c->Filter;
    FSaveFilterConverters.push_back(i);
  }
  rvActionSaveAs1->CustomFilter = exportFilter;
  rvActionExport1->CustomFilter = exportFilter;
  rvActionExport1->Filter.Exclude(ffeOfficeConverters);
  FPdfExportFilterIndex = 0;
  if (ExportToPdf) {
    if (!rvActionExport1->CustomFilter.empty()) rvActionExport1->CustomFilter += u"|";
    rvActionExport1->CustomFilter +=
        RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, RVAControlPanel1), {u"PDF"}) + u"|*.pdf";
    FSaveFilterConverters.push_back(-1);
    FPdfExportFilterIndex = static_cast<int>(FSaveFilterConverters.size());
  }
  FSaveFilterConverters.insert(FSaveFilterConverters.end(), hidden.begin(), hidden.end());
}

void TMainForm::rvcConverting(TObject*, int Percent) { ProgressSet(Percent); }

void TMainForm::RVAControlPanel1CustomFileOperation(TBasicAction*, TCustomViroZereEdit* Edit,
                                                    const UnicodeString& FileName, TRVAFileOperation Operation,
                                                    TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex,
                                                    bool& Success) {
  FLastFileError.clear();
  FFileContext = FileName;
  switch (Operation) {
    case rvafoOpen: {
      const int type = DetectFileType(FileName);
      CustomFilterIndex = FindImportConverterIndex(ExtensionMask(FileName));
      switch (type) {
        case dftNone:
          Success = false;
          FLastFileError = GetRVAProgramMessage(rvpm_file_Unreadable, RVAControlPanel1);
          break;
        case dftNotRegular:
          Success = false;
          FLastFileError = GetRVAProgramMessage(rvpm_file_NotRegular, RVAControlPanel1);
          break;
        case dftHtml:
          SaveFormat = ffeHTMLCSS;
          CustomFilterIndex = 0;
          Success = RVLoadHTMLFile(FileName, Edit);
          break;
        case dftXml:
          SaveFormat = ffeXML;
          CustomFilterIndex = 0;
          Success = FXMLComponent && FXMLComponent->LoadFromFile(FileName, Edit);
          break;
        case dftOle:
        case dftZip: {
          const int import = CustomFilterIndex;
          if (import >= rvc->ImportConverters()->Count()) {
            Success = false;
            FLastFileError =
                RVAFormat(GetRVAProgramMessage(rvpm_file_NoReader, RVAControlPanel1), {ExtensionMask(FileName)});
            break;
          }
          ProgressStart();
          Success = rvc->ImportRV(FileName, Edit, import);
          ProgressEnd();
          if (!Success)
            FLastFileError =
                RVAFormat(GetRVAProgramMessage(rvpm_file_ReaderFailed, RVAControlPanel1), {rvc->ErrorCode()});
          // Saved back through the export converter of the same format (its 1-based pair in the
          // save filters' list), or nowhere.
          const int exportIndex = FindExportConverterIndex(rvc->ImportConverters()->Items(import)->Filter);
          SaveFormat = ffeCustom;
          CustomFilterIndex = 0;
          for (std::size_t k = 0; exportIndex >= 0 && k < FSaveFilterConverters.size(); ++k)
            if (FSaveFilterConverters[k] == exportIndex) CustomFilterIndex = static_cast<int>(k) + 1;
          break;
        }
        case dftRtf:
          SaveFormat = ffeRTF;
          CustomFilterIndex = FindImportConverterIndex(u"*.rtf");
          Success = Edit->LoadRTF(FileName);
          break;
        case dftRvf:
          SaveFormat = ffeRVF;
          CustomFilterIndex = FindImportConverterIndex(u"*.rvf");
          Success = Edit->LoadRVF(FileName);
          break;
        default: {
          CustomFilterIndex = FindImportConverterIndex(u"*.txt");
          const int style = Edit->GetCurTextStyleNo(), para = Edit->GetCurParaStyleNo();
          FOpenedCodePage = 0;
          // A text document takes up to TextMemoryFactor times its file's size while it is read
          // and laid out: a file that would need more than the memory available is refused
          // before it is read, rather than driving the machine into swapping.
          std::error_code ec;
          const auto size = std::filesystem::file_size(std::filesystem::path(UnicodeToUtf8(FileName)), ec);
          const std::int64_t available = AvailableMemory ? AvailableMemory() : SystemAvailableMemory();
          const std::int64_t needed = ec ? 0 : static_cast<std::int64_t>(size) * TextMemoryFactor;
          if (available >= 0 && needed > available) {
            Success = false;
            constexpr std::int64_t MB = 1 << 20;
            FLastFileError =
                RVAFormat(GetRVAProgramMessage(rvpm_file_TooLarge, RVAControlPanel1),
                          {static_cast<long long>((needed + MB - 1) / MB), static_cast<long long>(available / MB)});
            break;
          }
          std::string bytes;
          {
            std::ifstream in(std::filesystem::path(UnicodeToUtf8(FileName)), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          }
          bool unicode = TestUnicodeFile(FileName) == rvutrUnicode;
          if (unicode ? LooksBinaryUtf16(bytes) : LooksBinary(bytes)) {
            // Shown as text it would be pages of stray characters.
            Success = false;
            FLastFileError = GetRVAProgramMessage(rvpm_file_NotText, RVAControlPanel1);
            break;
          }
          // One-byte text that is not UTF-8 does not say its code page: the person chooses it, as
          // in the Open dialog's text entry, from the one that reads it best first. Text of ASCII
          // alone reads the same in every code page.
          bool utf8 = !unicode && LooksLikeUtf8(bytes);
          TRVCodePage codePage = 0;
          if (!unicode && !utf8 &&
              std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; })) {
            int chosen = static_cast<int>(GuessTextCodePage(bytes));
            if (!ChooseCodePage(chosen, RVAControlPanel1, TrvAction::GetDialogOwner(Edit))) {
              // Called off by the person: no error to tell.
              Success = false;
              FReadingStopped = true;
              break;
            }
            codePage = static_cast<TRVCodePage>(chosen);
            unicode = codePage == 1200;
            utf8 = codePage == CP_UTF8;
            if (unicode || utf8) codePage = 0;
          }
          if (bytes.size() >= LargeTextBytes) {
            // Decoded as the loaders below decode, then added in pieces with the progress shown.
            UnicodeString text;
            if (unicode) {
              text.assign(bytes.size() / 2, u'\0');
              std::memcpy(text.data(), bytes.data(), text.size() * 2);
              SaveFormat = ffeTextUnicode;
            } else if (utf8) {
              text = Utf8ToUnicode(std::string_view(bytes).substr(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0));
              SaveFormat = ffeTextANSI;
              FOpenedCodePage = CP_UTF8;
            } else {
              text = AnsiToUnicodeCP(codePage ? codePage : Edit->GetRVData()->GetDefaultCodePage(), bytes);
              SaveFormat = ffeTextANSI;
              FOpenedCodePage = codePage;
            }
            std::string().swap(bytes);
            Success = AddTextInPieces(Edit, text, style, para, FileName);
            // Stopped by the person: no error to tell.
            FReadingStopped = !Success;
            break;
          }
          if (unicode) {
            Success = Edit->LoadTextW(FileName, style, para, /*DefAsSingleParagraph=*/false);
            SaveFormat = ffeTextUnicode;
            break;
          }
          SaveFormat = ffeTextANSI;
          if (utf8) {
            // UTF-8 text stays UTF-8 when saved again.
            Success = LoadUTF8Text(FileName, Edit);
            FOpenedCodePage = Success ? CP_UTF8 : 0;
          } else {
            // Saved again in the code page it was read in.
            Success = Edit->LoadText(FileName, style, para, /*AsSingleParagraph=*/false, codePage);
            FOpenedCodePage = Success ? codePage : 0;
          }
          break;
        }
      }
      break;
    }
    case rvafoSave:
    case rvafoExport: {
      if (Operation == rvafoExport && FPdfExportFilterIndex > 0 && CustomFilterIndex == FPdfExportFilterIndex) {
        TMemoryStream stream;
        if (!Edit->SaveRVFToStream(&stream, /*SelectionOnly=*/false)) {
          Success = false;
          FLastFileError = GetRVAProgramMessage(rvpm_file_NotPrepared, RVAControlPanel1);
          break;
        }
        stream.SetPosition(0);
        Success = ExportToPdf && ExportToPdf(&stream, FileName);
        break;
      }
      // The chosen (or recorded) pair of the save filters names the converter.
      const int pair = CustomFilterIndex;
      const int index = pair >= 1 && pair <= static_cast<int>(FSaveFilterConverters.size())
                            ? FSaveFilterConverters[static_cast<std::size_t>(pair - 1)]
                            : -1;
      if (index < 0 || index >= rvc->ExportConverters()->Count()) {
        Success = false;
        FLastFileError =
            RVAFormat(GetRVAProgramMessage(rvpm_file_NoWriter, RVAControlPanel1), {ExtensionMask(FileName)});
        break;
      }
      ProgressStart();
      Success = rvc->ExportRV(FileName, Edit, index);
      ProgressEnd();
      if (!Success)
        FLastFileError = RVAFormat(GetRVAProgramMessage(rvpm_file_WriterFailed, RVAControlPanel1), {rvc->ErrorCode()});
      break;
    }
    case rvafoInsert: break;
  }
}
