// The main window's answer to the file commands' custom operations: a file opened by what its
// first bytes say, office documents through the installed text converters, and PDF export.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/MainForm.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVUni.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "ui/actions/RVAFuncs.h"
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

}  // namespace main_form_files_detail

using namespace main_form_files_detail;

int DetectFileType(const UnicodeString& FileName) {
  std::error_code ec;
  const std::filesystem::path path(UnicodeToUtf8(FileName));
  if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return dftNone;
  std::ifstream in(path, std::ios::binary);
  if (!in) return dftNone;
  unsigned char b[4] = {0, 0, 0, 0};
  in.read(reinterpret_cast<char*>(b), 4);
  if (in.gcount() < 4) return dftText;
  if (b[0] == 0xD0 && b[1] == 0xCF && b[2] == 0x11 && b[3] == 0xE0) return dftOle;
  if (b[0] == 0x50 && b[1] == 0x4B && b[2] == 0x03 && b[3] == 0x04) return dftZip;
  if (b[0] == 0x7B && b[1] == 0x5C && b[2] == 0x72 && b[3] == 0x74) return dftRtf;
  if (b[0] == 0x2D && b[1] == 0x38 && b[2] == 0x20 && b[3] == 0x31) return dftRvf;
  return dftText;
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
  const UnicodeString importFilter = rvc->GetImportFilter();
  const UnicodeString exportFilter = rvc->GetExportFilter();
  rvActionOpen1->CustomFilter = importFilter;
  if (!rvActionOpen1->CustomFilter.empty()) rvActionOpen1->CustomFilter += u"|";
  rvActionOpen1->CustomFilter +=
      GetRVAProgramMessage(rvpm_file_AllFormats, RVAControlPanel1) + u"|*.doc;*.docx;*.rtf;*.docm;*.rvf;*.txt";
  // The entry for all formats is preselected: it follows the built-in entries and the
  // converters'.
  std::vector<int> mapping;
  GetOpenFilter(rvActionOpen1->Filter, mapping, rvActionOpen1->CustomFilter, RVAControlPanel1, nullptr);
  rvActionOpen1->LastFilterIndex = static_cast<int>(mapping.size());
  rvActionSaveAs1->CustomFilter = exportFilter;
  rvActionExport1->CustomFilter = exportFilter;
  FPdfExportFilterIndex = 0;
  if (ExportToPdf) {
    if (!rvActionExport1->CustomFilter.empty()) rvActionExport1->CustomFilter += u"|";
    rvActionExport1->CustomFilter += u"Portable Document Format|*.pdf";
    FPdfExportFilterIndex = rvc->ExportConverters()->Count() + 1;
  }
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
          // Saved back through the export converter of the same format (1-based), or nowhere.
          const int exportIndex = FindExportConverterIndex(rvc->ImportConverters()->Items(import)->Filter);
          SaveFormat = ffeCustom;
          CustomFilterIndex = exportIndex >= 0 ? exportIndex + 1 : 0;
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
          FOpenedAsUtf8 = false;
          if (TestUnicodeFile(FileName) == rvutrUnicode) {
            Success = Edit->LoadTextW(FileName, style, para, /*DefAsSingleParagraph=*/false);
            SaveFormat = ffeTextUnicode;
            break;
          }
          std::string bytes;
          {
            std::ifstream in(std::filesystem::path(UnicodeToUtf8(FileName)), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          }
          SaveFormat = ffeTextANSI;
          if (LooksLikeUtf8(bytes)) {
            // UTF-8 text stays UTF-8 when saved again.
            Success = LoadUTF8Text(FileName, Edit);
            FOpenedAsUtf8 = Success;
          } else {
            Success = Edit->LoadText(FileName, style, para, /*AsSingleParagraph=*/false, 0);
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
      const int index = CustomFilterIndex - 1;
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
