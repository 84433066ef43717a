#include "ui/actions/RVAFileActions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVReadLimits.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/FreeNotify.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPictureFilter.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVATextFiles.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/SRVActions.h"
#include "ui/texts/RVAProgramTexts.h"

// ---- formats and filters ---------------------------------------------------------------------------

namespace {

// The command formats of one side of the table's dialog entries: every one, or those a document
// is opened from or saved in (not Insert File's or Export's alone). An entry the set cannot hold
// is a fault of the table, raised rather than left out of the dialogs without a word.
template <class TFormat>
TSet<TFormat, 16> FormatsOfEntries(std::vector<TRVADialogEntry> TRVADocumentFormat::*Side, bool DocumentsOnly) {
  TSet<TFormat, 16> r;
  for (const TRVADocumentFormat& f : DocumentFormats())
    for (const TRVADialogEntry& e : f.*Side) {
      if (e.Format < 0 || static_cast<std::size_t>(e.Format) >= r.Capacity)
        throw EViroZereError(u"A dialog entry of the table of document formats is out of the filter sets' range");
      if (!DocumentsOnly || !e.InsertOrExportOnly) r.Include(static_cast<TFormat>(e.Format));
    }
  return r;
}

}  // namespace

TrvFileImportFilterSet AllFileImportFilters() {
  return FormatsOfEntries<TrvFileImportFilter>(&TRVADocumentFormat::OpenEntries, /*DocumentsOnly=*/false);
}
TrvFileOpenFilterSet AllFileOpenFilters() {
  return FormatsOfEntries<TrvFileImportFilter>(&TRVADocumentFormat::OpenEntries, /*DocumentsOnly=*/true);
}
TrvFileExportFilterSet AllFileExportFilters() {
  return FormatsOfEntries<TrvFileExportFilter>(&TRVADocumentFormat::SaveEntries, /*DocumentsOnly=*/false);
}
TrvFileSaveFilterSet AllFileSaveFilters() {
  return FormatsOfEntries<TrvFileExportFilter>(&TRVADocumentFormat::SaveEntries, /*DocumentsOnly=*/true);
}

int CountChar(char16_t Ch, const UnicodeString& S) {
  int n = 0;
  for (char16_t c : S) n += c == Ch;
  return n;
}

namespace {

void AddFilterPart(UnicodeString& Filter, const UnicodeString& Part) {
  if (!Filter.empty()) Filter += u'|';
  Filter += Part;
}

// The dialog's entries of the table listed before the custom entries, or after them, that can be
// offered for Operation: those read or written by a component or a registered step only when
// there is one.
template <class TAdd>
void AddDialogEntries(const std::vector<TRVADialogEntry>& Entries, bool AfterCustom, TRVAControlPanel* Panel,
                      TRVFileFormatOperation Operation, TAdd Add) {
  for (const TRVADialogEntry& e : Entries)
    if (e.AfterCustom == AfterCustom && (!e.Registered || FormatCan(*FindDocumentFormat(e.Type), Panel, Operation)))
      Add(e.Format, DialogEntryFilter(e, Panel));
}

// The custom filter's complete pairs, mapped to -1..-n.
void AddCustomFilter(UnicodeString& Filter, std::vector<int>& Mapping, const UnicodeString& Custom) {
  if (Custom.empty()) return;
  AddFilterPart(Filter, Custom);
  const int n = (CountChar(u'|', Custom) + 1) / 2;
  for (int i = 1; i <= n; ++i) Mapping.push_back(-i);
}

// A filter of the standard entries that AddStandard names through the adder it is given (each kept
// only when in Formats, its format recorded in Mapping): those listed first, the custom entries,
// those listed after them, and the converters' own.
template <class TFormat, class TFormats, class TAddStandard>
UnicodeString BuildFilter(const TFormats& Formats, std::vector<int>& Mapping, const UnicodeString& CustomFilter,
                          TFormat Custom, TFormat Converters, TRVAOfficeConverter* Converter,
                          UnicodeString (TRVAOfficeConverter::*ConverterFilter)(), TAddStandard AddStandard) {
  Mapping.clear();
  UnicodeString r;
  const auto add = [&](TFormat Format, const UnicodeString& Text) {
    if (!Formats.Contains(Format)) return;
    AddFilterPart(r, Text);
    Mapping.push_back(Format);
  };
  AddStandard(add, /*AfterCustom=*/false);
  if (Formats.Contains(Custom)) AddCustomFilter(r, Mapping, CustomFilter);
  AddStandard(add, /*AfterCustom=*/true);
  if (Converter && Formats.Contains(Converters)) {
    const UnicodeString c = (Converter->*ConverterFilter)();
    if (!c.empty()) AddFilterPart(r, c);
  }
  return r;
}

}  // namespace

UnicodeString GetOpenFilter(const TrvFileImportFilterSet& Formats, std::vector<int>& Mapping,
                            const UnicodeString& CustomFilter, TRVAControlPanel* Panel,
                            TRVAOfficeConverter* Converter) {
  Panel = GetRVAControlPanel(Panel);
  return BuildFilter(Formats, Mapping, CustomFilter, ffiCustom, ffiOfficeConverters, Converter,
                     &TRVAOfficeConverter::GetImportFilter, [&](auto add, bool AfterCustom) {
                       AddDialogEntries(OpenDialogEntries(), AfterCustom, Panel, Converter ? rvffoInsert : rvffoLoad,
                                        [&](int Format, const UnicodeString& Text) {
                                          add(static_cast<TrvFileImportFilter>(Format), Text);
                                        });
                     });
}

namespace {

// The format of filter entry K (from 0) through Mapping: the converters' entries follow the
// mapped ones; a negative mapping is a custom entry's index.
template <class TFormat>
void FormatFromFilterIndex(const std::vector<int>& Mapping, int K, TFormat Converters, TFormat Custom, TFormat& Format,
                           int& Index) {
  const int count = static_cast<int>(Mapping.size());
  if (K >= count) {
    Format = Converters;
    Index = K - count;
  } else if (K >= 0 && Mapping[static_cast<std::size_t>(K)] < 0) {
    Format = Custom;
    Index = -Mapping[static_cast<std::size_t>(K)];
  } else {
    Format = static_cast<TFormat>(K >= 0 ? Mapping[static_cast<std::size_t>(K)] : 0);
    Index = 0;
  }
}

}  // namespace

void GetOpenFormatFromFilterIndex(const std::vector<int>& Mapping, int K, TrvFileImportFilter& Format, int& Index) {
  FormatFromFilterIndex(Mapping, K, ffiOfficeConverters, ffiCustom, Format, Index);
}

UnicodeString GetSaveFilter(const TrvFileExportFilterSet& Formats, std::vector<int>& Mapping,
                            const UnicodeString& CustomFilter, TRVAControlPanel* Panel,
                            TRVAOfficeConverter* Converter) {
  Panel = GetRVAControlPanel(Panel);
  return BuildFilter(Formats, Mapping, CustomFilter, ffeCustom, ffeOfficeConverters, Converter,
                     &TRVAOfficeConverter::GetExportFilter, [&](auto add, bool AfterCustom) {
                       AddDialogEntries(SaveDialogEntries(), AfterCustom, Panel, Converter ? rvffoExport : rvffoSave,
                                        [&](int Format, const UnicodeString& Text) {
                                          add(static_cast<TrvFileExportFilter>(Format), Text);
                                        });
                     });
}

void GetSaveFormatFromFilterIndex(const std::vector<int>& Mapping, int K, TrvFileExportFilter& Format, int& Index) {
  FormatFromFilterIndex(Mapping, K, ffeOfficeConverters, ffeCustom, Format, Index);
}

int GetFilterIndexOfSaveFormat(const std::vector<int>& Mapping, TrvFileSaveFilter Format, int CustomIndex) {
  const int wanted = Format == ffeCustom ? -CustomIndex : static_cast<int>(Format);
  for (std::size_t i = 0; i < Mapping.size(); ++i)
    if (Mapping[i] == wanted) return static_cast<int>(i) + 1;
  return 0;
}

// ---- text files ---------------------------------------------------------------------------------

bool SaveTextFile(const UnicodeString& FileName, TCustomViroZereEdit* Editor, int LineWidth, TRVCodePage CodePage,
                  const TRVATextForm& Form) {
  // The text writers end lines with CR LF; the form decides what the file holds.
  const bool utf16 = CodePage == 1200;
  TMemoryStream text;
  const bool written = utf16 ? Editor->SaveTextToStreamW(FilePathOf(FileName), &text, LineWidth,
                                                         /*SelectionOnly=*/false, /*TextOnly=*/false)
                             : Editor->SaveTextToStream(FilePathOf(FileName), &text, LineWidth,
                                                        /*SelectionOnly=*/false, /*TextOnly=*/false, CodePage);
  if (!written) return false;
  std::string bytes(static_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.GetSize()));
  const std::size_t unit = utf16 ? 2 : 1;
  std::string mark;
  if (utf16)
    mark = "\xFF\xFE";
  else if (CodePage == CP_UTF8 && Form.Mark)
    mark = "\xEF\xBB\xBF";
  // The UTF-16 writer puts its own mark first.
  if (utf16 && bytes.compare(0, 2, mark) == 0) bytes.erase(0, 2);
  if (!Form.CRLF) {
    std::string lf;
    lf.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += unit) {
      const bool cr = bytes[i] == '\r' && (!utf16 || bytes[i + 1] == '\0');
      const bool nextLf = i + unit < bytes.size() && bytes[i + unit] == '\n' &&
                          (!utf16 || (i + unit + 1 < bytes.size() && bytes[i + unit + 1] == '\0'));
      if (!(cr && nextLf)) lf.append(bytes, i, unit);
    }
    bytes = std::move(lf);
  }
  return RVSaveFileSafely(FileName, [&](TStream* Stream) {
    if (!mark.empty()) Stream->WriteBuffer(mark.data(), static_cast<std::int64_t>(mark.size()));
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return true;
  });
}

void RVAFormatDocument(TCustomViroZereEdit* Editor) {
  // A document replaced in an inner editor is laid out as pages again by its page-layout editor.
  TCustomRVData* Data = Editor->GetRVData();
  std::shared_ptr<IRVScaleViroZereInterface> Scale = Data ? Data->GetScaleViroZereInterface() : nullptr;
  if (auto* Pages = Scale ? dynamic_cast<TSViroZereEdit*>(Scale->GetSViroZereEdit()) : nullptr) {
    Pages->Format();
    return;
  }
  Editor->FormatAll();
}

// ---- helpers of the commands -------------------------------------------------------------------

namespace {

// The installed converters, made for one insert or export.
class TInstalledOfficeConverter : public TRVAOfficeConverter {
 public:
  TInstalledOfficeConverter(bool Import, bool ExcludeHTML, bool ExcludeDocX, std::function<void()> Ended)
      : FImport(Import), FExcludeHTML(ExcludeHTML), FExcludeDocX(ExcludeDocX) {
    FConverter.ExtensionsInFilter = true;
    FConverter.OnConversionEnded = std::move(Ended);
    if (Import) {
      FConverter.SetExcludeHTMLImportConverter(ExcludeHTML);
    } else {
      FConverter.SetExcludeHTMLExportConverter(ExcludeHTML);
      FConverter.SetExcludeDocXExportConverter(ExcludeDocX);
    }
  }
  UnicodeString GetImportFilter() override { return FConverter.GetImportFilter(); }
  UnicodeString GetExportFilter() override { return FConverter.GetExportFilter(); }
  bool ImportRTF(const UnicodeString& FileName, int Index) override { return FConverter.ImportRTF(FileName, Index); }
  TStream* Stream() override { return FConverter.Stream(); }
  bool ExportRV(const UnicodeString& FileName, TCustomViroZere* Viewer, int Index) override {
    return FConverter.ExportRV(FileName, Viewer, Index);
  }
  bool HasOnConverting() const override { return static_cast<bool>(FConverter.OnConverting) && !FOwnHandler; }
  // A converter of the same lists, for a conversion done later.
  std::shared_ptr<TInstalledOfficeConverter> Another() const {
    return std::make_shared<TInstalledOfficeConverter>(FImport, FExcludeHTML, FExcludeDocX,
                                                       FConverter.OnConversionEnded);
  }
  void SetOnConverting(std::function<void(int Percent)> Handler) override {
    FOwnHandler = static_cast<bool>(Handler);
    if (Handler)
      FConverter.OnConverting = [Handler](TObject*, int Percent) { Handler(Percent); };
    else
      FConverter.OnConverting = nullptr;
  }

 private:
  TRVOfficeConverter FConverter{nullptr};
  bool FOwnHandler = false;
  bool FImport, FExcludeHTML, FExcludeDocX;
};

UnicodeString NameWithoutFolder(const UnicodeString& FileName) { return FileNameOf(FileName); }

UnicodeString NameWithoutExtension(const UnicodeString& FileName) {
  const UnicodeString ext = FileExtOf(FileName);
  return FileName.substr(0, FileName.size() - ext.size());
}

UnicodeString CleanCaption(const UnicodeString& Title, TRVAMessageID Caption, TRVAControlPanel* Panel) {
  return Title.empty() ? GetDialogTitleFromCaption(GetRVAMessage(Caption, Panel)) : Title;
}

void ShowError(TRVAMessageID Text, TRVAControlPanel* Panel, UINT Icon = MB_ICONERROR) {
  RVAMessageBoxProc(GetRVAMessage(Text, Panel), GetRVAMessage(rvam_err_Title, Panel), static_cast<int>(MB_OK | Icon));
}

// A file a command could not read or write: told through the panel's OnFileError when it has one,
// else in the commands' own box.
void TellFileError(const UnicodeString& FileName, const UnicodeString& Reason, bool Saving, TRVAControlPanel* Panel) {
  if (Panel->OnFileError) return Panel->OnFileError({FileName, Reason, Saving});
  ShowError(Saving ? rvam_err_ErrorSavingFile : rvam_err_ErrorLoadingFile, Panel);
}

// What a read refused for a reason said in words tells the person; empty for none.
UnicodeString ReadRefusalText(TRVReadRefusal Refusal, TRVAControlPanel* Panel) {
  switch (Refusal) {
    case TRVReadRefusal::TooDeep: return RVAFormat(GetRVAProgramMessage(rvpm_file_TooDeep, Panel), {RVMaxNestingDepth});
    case TRVReadRefusal::OutOfMemory: return GetRVAProgramMessage(rvpm_file_OutOfMemory, Panel);
    case TRVReadRefusal::OutOfMemoryPlacing: return GetRVAProgramMessage(rvpm_file_OutOfMemoryInserting, Panel);
    case TRVReadRefusal::None: break;
  }
  return {};
}

// A device, a pipe, a socket or a folder is no document: reading one would wait, or never end.
// Type: what DetectFile told of the file (a folder is one it could not read).
bool IsNoDocumentFile(const UnicodeString& FileName, int Type) {
  if (Type != dftNone) return Type == dftNotRegular;
  std::error_code ec;
  const std::filesystem::path path(UnicodeToUtf8(FileName));
  return std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec);
}

// The editors of the header, footer and note documents of the editor's root.
std::vector<TCustomViroZereEdit*> ExtraDocumentEditors(TCustomViroZereEdit* Editor) {
  std::vector<TCustomViroZereEdit*> r;
  TViroZereRVData* Data = Editor->GetRVData();
  TRVDataRootProperties* rp = Data ? Data->GetRootProperties() : nullptr;
  if (!rp) return r;
  for (const TRVExtraDocument& e : rp->ExtraDocumentEntries()) {
    if (!e.Document || e.Document == Data) continue;
    if (auto* ed = dynamic_cast<TCustomViroZereEdit*>(e.Document->GetParentControl()))
      if (ed != Editor) r.push_back(ed);
  }
  return r;
}

// The code page a text file is read or written in: the panel's chooser, preset to the system's
// ANSI code page (or Preset), with the normal cursor. False when the user cancelled.
bool AskCodePage(TRVCodePage& CodePage, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor, TRVCodePage Preset = 0) {
  int cp = static_cast<int>(Preset ? Preset : GetACP());
  TNormalCursor normal;
  if (!ChooseCodePage(cp, Panel, TrvAction::GetDialogOwner(Editor))) return false;
  CodePage = static_cast<TRVCodePage>(cp);
  return true;
}

// The document's text as a text save writes it.
UnicodeString DocumentText(TCustomViroZereEdit* Editor) {
  TMemoryStream stream;
  Editor->SaveTextToStreamW(UnicodeString(), &stream, 80, /*SelectionOnly=*/false, /*TextOnly=*/false);
  UnicodeString text(static_cast<std::size_t>(stream.GetSize()) / 2, u'\0');
  stream.SetPosition(0);
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size() * 2));
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  return text;
}

// The code page a text save offers first: UTF-8 for text beyond ASCII (it holds every character
// and says itself what it is when the file is opened again); the system's ANSI code page for
// text of ASCII alone, which reads the same in every code page.
TRVCodePage CodePageHolding(const UnicodeString& Text) {
  if (std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c < 0x80; })) return GetACP();
  return CP_UTF8;
}

// Before text is written in CodePage: when the code page cannot hold some of the document's
// characters, the person is told how many and decides; false when the save is called off.
bool AcceptCodePageLosses(const UnicodeString& Text, TRVCodePage CodePage, TRVAControlPanel* Panel) {
  if (CodePage == 1200 || CodePage == CP_UTF8) return true;
  const TRVCodePage cp = CodePage ? CodePage : GetACP();
  const std::size_t lost = CountUnmappableCharacters(cp, Text);
  if (lost == 0) return true;
  UnicodeString name = IntToStr(static_cast<int>(cp));
  for (const TRVACodePageEntry& e : RVACodePages)
    if (static_cast<TRVCodePage>(e.CodePage) == cp) name = GetCodePageEntryText(e, Panel);
  TNormalCursor normal;
  const UnicodeString question =
      RVAFormat(GetRVAProgramMessage(rvpm_txt_CharactersLost, Panel), {static_cast<long long>(lost), name});
  return RVAMessageBoxProc(question, GetRVAMessage(rvam_Confirm, Panel), static_cast<int>(MB_YESNO | MB_ICONWARNING)) ==
         IDYES;
}

// The save dialog of Save As and Export. A name whose extension names a listed format is written
// in that format, whichever entry was chosen ("Brief.docx" is a DOCX); another name, in the
// chosen entry's.
bool ExecuteSaveDialog(TFileDialogRequest& Request) {
  if (!ExecuteFileDialog(Request)) return false;
  Request.FilterIndex = FilterEntryOfFileName(Request.Filter, Request.FilterIndex, Request.FileName);
  return true;
}

// An HTML save's picture folder, the prefix the writer puts before the pictures' names, and the
// removal of a folder made for this save that stayed empty.
struct THTMLImages {
  UnicodeString Prefix;
  UnicodeString CreatedFolder;
  THTMLImages(const UnicodeString& FileName, bool Create, const UnicodeString& ImagePrefix) {
    bool Created = false;
    const UnicodeString folder = GetHTMLImagesFolder(FileName, Create, Created);
    Prefix = folder;
    // The writer joins the prefix to the saved file's folder: "/" separates folders here.
    if (!Prefix.empty() && Prefix.back() != u'/' && Prefix.back() != u'\\') Prefix += u'/';
    Prefix += ImagePrefix;
    if (Created) CreatedFolder = FilePathOf(RVSaveTargetOf(FileName)) + folder;
  }
  ~THTMLImages() {
    if (CreatedFolder.empty()) return;
    std::error_code ec;
    const std::filesystem::path p(UnicodeToUtf8(CreatedFolder));
    if (std::filesystem::is_empty(p, ec) && !ec) std::filesystem::remove(p, ec);
  }
};

UnicodeString HTMLTitle(const UnicodeString& FileTitle, const UnicodeString& FileName) {
  return FileTitle.empty() ? NameWithoutFolder(FileName) : FileTitle;
}

// Routes a converter's percentages to the editor's progress event while it lives, when the editor
// has one and the converter none.
struct TConverterProgress {
  TCustomViroZereEdit* Editor = nullptr;
  TRVAOfficeConverter* Converter = nullptr;
  TConverterProgress(TCustomViroZereEdit* AEditor, TRVAOfficeConverter* AConverter, TRVLongOperation Operation) {
    if (!AEditor || !AConverter || !AEditor->OnProgress || AConverter->HasOnConverting()) return;
    Editor = AEditor;
    Converter = AConverter;
    Editor->OnProgress(Editor, Operation, rvpstgStarting, 0);
    Converter->SetOnConverting([this, Operation](int Percent) {
      Editor->OnProgress(Editor, Operation, rvpstgRunning, static_cast<std::uint8_t>(std::clamp(Percent, 0, 100)));
    });
    Op = Operation;
  }
  ~TConverterProgress() {
    if (!Editor) return;
    Converter->SetOnConverting(nullptr);
    if (Editor->OnProgress) Editor->OnProgress(Editor, Op, rvpstgEnding, 100);
  }
  TRVLongOperation Op{};
};

// The outcome of a save: written, failed, or called off by the user (nothing written or changed).
enum class TSaveOutcome { Written, Failed, Cancelled };

// Runs Step; an error of the data (a file, a stream, a conversion) is a failure.
template <typename F>
bool Guarded(F&& Step) {
  try {
    return Step();
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

// The job of one road of a command: the file, the editor, the entry chosen and its custom pair or
// converter; the command fills in what its format asks of it.
TRVAFileJob FileJob(TBasicAction* Command, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor,
                    const UnicodeString& FileName, int Entry, int Index, TRVAFileOperation Operation) {
  TRVAFileJob Job;
  Job.Command = Command;
  Job.Panel = Panel;
  Job.Editor = Editor;
  Job.Viewer = Editor;
  Job.FileName = FileName;
  Job.Entry = Entry;
  Job.Index = Index;
  Job.Operation = Operation;
  return Job;
}

// The job of a save or an export, recorded in the format it writes unless its step says another.
TRVAFileJob WriteJob(TBasicAction* Command, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor,
                     const UnicodeString& FileName, TrvFileExportFilter Format, int Index,
                     TRVAFileOperation Operation) {
  TRVAFileJob Job = FileJob(Command, Panel, Editor, FileName, Format, Index, Operation);
  Job.SaveFormat = Format;
  return Job;
}

// Writes the job through its format's record; an error of the data is a failure, a question the
// person called off no save.
TSaveOutcome WriteOutcome(TRVAFileJob& Job) {
  const TRVADocumentFormat* format = FormatOfSaveEntry(static_cast<TrvFileSaveFilter>(Job.Entry));
  const bool ok = Guarded([&] { return format && WriteDocumentFile(*format, Job); });
  if (Job.Cancelled) return TSaveOutcome::Cancelled;
  return ok ? TSaveOutcome::Written : TSaveOutcome::Failed;
}

}  // namespace

// ---- TrvActionCustomNew ------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionCustomNew, TrvAction)

TrvActionCustomNew::TrvActionCustomNew(TComponent* AOwner) : TrvAction(AOwner) {}

TrvActionCustomNew::~TrvActionCustomNew() { SetActionSave(nullptr); }

void TrvActionCustomNew::SetActionSave(TrvActionSave* Value) { LinkPartner(this, FActionSave, Value); }

TrvActionSave* TrvActionCustomNew::GetSaveAction() const {
  return LinkedOrOwned(this, FActionSave, u"TrvActionSave object is not assigned!");
}

namespace {

void ResetEditorToPanel(TCustomViroZereEdit* Editor, TRVAControlPanel* Panel) {
  Editor->SetColor(Panel->DefaultColor);
  Editor->SetLeftMargin(Panel->DefaultMargin);
  Editor->SetRightMargin(Panel->DefaultMargin);
  Editor->SetTopMargin(Panel->DefaultMargin);
  Editor->SetBottomMargin(Panel->DefaultMargin);
  Editor->SetBackgroundBitmap(nullptr);
  Editor->SetBackgroundStyle(bsNoBitmap);
  Editor->SetCurTextStyleNo(0);
  Editor->SetCurParaStyleNo(0);
  if (Editor->GetRVFOptions().Contains(rvfoSaveDocProperties)) {
    Editor->DocProperties().clear();
    TRVDocParameters* own = Editor->GetDocParameters();
    const TRVUnits units = own->Units;
    const int zoom = own->ZoomPercent;
    const TRVZoomMode mode = own->ZoomMode;
    TRVDocParameters copy;
    copy.Assign(Panel->GetDefaultDocParameters());
    copy.ConvertToUnits(units);
    copy.ZoomPercent = zoom;
    copy.ZoomMode = mode;
    Editor->SetDocParameters(&copy);
  }
}

}  // namespace

void TrvActionCustomNew::Reset(TCustomViroZereEdit* Editor) {
  TRVAControlPanel* Panel = GetControlPanel();
  ResetEditorToPanel(Editor, Panel);
  for (TCustomViroZereEdit* e : ExtraDocumentEditors(Editor)) ResetEditorToPanel(e, Panel);
  if (OnNew) OnNew(this);
}

void TrvActionCustomNew::ResetOne(TCustomViroZereEdit* Editor) {
  Editor->ClearAll();
  Reset(Editor);
}

void TrvActionCustomNew::AfterDocumentReplaced(TCustomViroZereEdit* Editor) {
  TRVAControlPanel* Panel = GetControlPanel();
  if (TrvaDocumentInfo* Info = GetSaveAction()->GetDoc(Editor)) Info->Update();
  Panel->DoOnViewChanged(this, Editor);
  RVAFormatDocument(Editor);
  Panel->DoOnMarginsChanged(this, Editor);
  if (Panel->AutoDeleteUnusedStyles) {
    Editor->DeleteUnusedStyles(/*TextStyles=*/true, /*ParaStyles=*/true, /*ListStyles=*/true);
    for (TCustomViroZereEdit* e : ExtraDocumentEditors(Editor))
      e->DeleteUnusedStyles(/*TextStyles=*/true, /*ParaStyles=*/true, /*ListStyles=*/true);
  }
}

// ---- TrvActionNew -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionNew, TrvActionCustomNew)

TrvActionNew::TrvActionNew(TComponent* AOwner)
    : TrvActionCustomNew(AOwner), FStyleTemplates(std::make_unique<TRVStyleTemplateCollection>(nullptr)) {
  FMessageID = rvam_act_New;
  // The standard templates a new document starts with; from the hyperlink template on they stay
  // out of the style list's short choice.
  struct Standard {
    TRVStandardStyle Style;
    int Level;
  };
  constexpr Standard Initial[] = {{rvssnNormal, -1},
                                  {rvssnHeadingN, 1},
                                  {rvssnHeadingN, 2},
                                  {rvssnHeadingN, 3},
                                  {rvssnHyperlink, -1},
                                  {rvssnHeader, -1},
                                  {rvssnFooter, -1},
                                  {rvssnFootnoteReference, -1},
                                  {rvssnEndnoteReference, -1},
                                  {rvssnFootnoteText, -1},
                                  {rvssnEndnoteText, -1},
                                  {rvssnCaption, -1}};
  for (const Standard& S : Initial) {
    TRVStyleTemplate* T = FStyleTemplates->Add();
    InitStandardStyleTemplate(S.Style, S.Level, T, GetControlPanel(), nullptr, FStyleTemplates.get(), nullptr);
    if (FStyleTemplates->Count() > 4) T->QuickAccess = false;
  }
  // A collection of no document links its templates only when asked.
  FStyleTemplates->UpdateReferences();
  Localize();
}

void TrvActionNew::SetStyleTemplates(TRVStyleTemplateCollection* Value) {
  FStyleTemplates->Assign(Value);
  FStyleTemplates->UpdateReferences();
}

void TrvActionNew::ConvertToPixels() { FStyleTemplates->ConvertToDifferentUnits(rvstuPixels); }
void TrvActionNew::ConvertToTwips() { FStyleTemplates->ConvertToDifferentUnits(rvstuTwips); }

namespace {

// One text style and one paragraph style made from the template named Name (else the
// collection's normal template).
void ResetSheetToTemplate(TRVStyle* Sheet, const UnicodeString& Name) {
  if (!Sheet) return;
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  TRVStyleTemplate* t = Templates->FindItemByName(Name);
  if (!t) t = Templates->NormalStyleTemplate();
  while (Sheet->TextStyles()->Count() > 1) Sheet->TextStyles()->Delete(Sheet->TextStyles()->Count() - 1);
  while (Sheet->ParaStyles()->Count() > 1) Sheet->ParaStyles()->Delete(Sheet->ParaStyles()->Count() - 1);
  if (!t) return;
  TParaInfo* para = Sheet->ParaStyles()->Items(0);
  TFontInfo* font = Sheet->TextStyles()->Items(0);
  t->ApplyToParaStyle(para);
  para->StyleTemplateId = t->GetId();
  t->ApplyToTextStyle(font, t);
  font->ParaStyleTemplateId = t->GetId();
}

}  // namespace

void TrvActionNew::ResetExtraStyleSheets(TCustomViroZereEdit* Editor, bool OnlyEmpty) {
  TRVDataRootProperties* rp = Editor->GetRVData()->GetRootProperties();
  if (!rp) return;
  for (const TRVExtraDocument& e : rp->ExtraDocumentEntries()) {
    if (!e.Document || e.Document == Editor->GetRVData()) continue;
    if (OnlyEmpty && e.Document->ItemCount() > 0) continue;
    TRVStyle* sheet = e.Document->GetRVStyle();
    if (!sheet || sheet == Editor->GetStyle()) continue;
    const UnicodeString name = LowerCaseAscii(e.Name);
    if (name.find(u"header") != UnicodeString::npos)
      ResetSheetToTemplate(sheet, u"header");
    else if (name.find(u"footer") != UnicodeString::npos)
      ResetSheetToTemplate(sheet, u"footer");
    else
      ResetSheetToTemplate(sheet, u"Normal");
  }
}

void TrvActionNew::Reset(TCustomViroZereEdit* Editor) {
  TrvActionCustomNew::Reset(Editor);
  if (!Editor->GetUseStyleTemplates() || !Editor->GetStyle() || FStyleTemplates->Count() == 0) return;
  Editor->GetStyle()->StyleTemplates()->AssignStyleTemplates(FStyleTemplates.get(), /*CopyIds=*/true);
  ResetSheetToTemplate(Editor->GetStyle(), u"Normal");
  ResetExtraStyleSheets(Editor, /*OnlyEmpty=*/false);
  Editor->GetRVData()->DoStyleTemplatesChange();
}

namespace {

// The lost-format answers and the text files' form belong to the document: another document in
// the editor is asked again, and its text files take the desktop's form unless it is read from one.
void ForgetDocumentAnswers(TrvaDocumentInfo* Info) {
  if (!Info) return;
  Info->LFWarned = false;
  Info->LFWAccepted.clear();
  Info->TextForm = {};
}

}  // namespace

void TrvActionNew::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  TrvActionSave* Save = GetSaveAction();
  // The close question makes the record of a document that has none.
  if (!Save->CanCloseDoc(Editor)) return;
  ForgetDocumentAnswers(Save->GetDoc(Editor));
  ResetOne(Editor);
  AfterDocumentReplaced(Editor);
  Save->SetNewDocInfo(Editor);
  Editor->SetModified(/*Value=*/false);
  Editor->CurTextStyleChange();
  Editor->CurParaStyleChange();
  Editor->Invalidate();
}

// ---- TrvActionOpen ----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionOpen, TrvActionCustomNew)

TrvActionOpen::TrvActionOpen(TComponent* AOwner) : TrvActionCustomNew(AOwner) {
  FMessageID = rvam_act_Open;
  Localize();
}

TrvActionOpen::~TrvActionOpen() { SetActionNew(nullptr); }

void TrvActionOpen::SetActionNew(TrvActionNew* Value) { LinkPartner(this, FActionNew, Value); }

TrvActionNew* TrvActionOpen::FindActionNew() const { return LinkedOrOwned(this, FActionNew); }

void TrvActionOpen::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  UnicodeString FileName;
  TrvFileOpenFilter Format = ffiCustom;
  int Index = 0;
  if (Editor && ChooseFile(Editor, FileName, Format, Index)) LoadFile(Editor, FileName, Index, Format);
}

bool TrvActionOpen::ChooseFile(TCustomViroZereEdit* Editor, UnicodeString& FileName, TrvFileOpenFilter& FileFormat,
                               int& CustomFilterIndex) {
  TrvActionSave* Save = GetSaveAction();
  TRVAControlPanel* Panel = GetControlPanel();
  if (!Save->CanCloseDoc(Editor)) return false;
  std::vector<int> Mapping;
  TFileDialogRequest r;
  r.Kind = fdkOpen;
  r.Filter = GetOpenFilter(Filter, Mapping, CustomFilter, Panel, nullptr);
  r.FilterIndex = LastFilterIndex;
  r.DefaultExt = Panel->DefaultExt;
  r.InitialDir = InitialDir;
  r.Title = DialogTitle.empty() ? GetDialogTitleFromCaption(GetCaption()) : DialogTitle;
  r.ParentWindow = GetDialogParentHandle(Editor);
  if (!ExecuteFileDialog(r)) return false;
  GetOpenFormatFromFilterIndex(Mapping, r.FilterIndex - 1, FileFormat, CustomFilterIndex);
  LastFilterIndex = r.FilterIndex;
  FileName = r.FileName;
  return true;
}

bool TrvActionOpen::LoadFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName, int CustomFilterIndex,
                             TrvFileOpenFilter FileFormat, const TRVADetectedFile* Detected) {
  FLastLoadCancelled = false;
  FLastLoadError.clear();
  TWaitCursor wait;
  TrvActionSave* Save = GetSaveAction();
  TRVAControlPanel* Panel = GetControlPanel();
  if (OnLoading) OnLoading(this, Editor, FileName);
  // A device, a pipe or a socket is no document: reading one would wait, or never end. It is
  // refused before anything changes (the custom operation checks the files it is given itself).
  // A file holding another format than the entry chosen is read as what it holds, as every other
  // road reads it. What it holds is told once.
  if (FileFormat != ffiCustom) {
    TRVADetectedFile told;
    if (!Detected) told = DetectFile(FileName);
    const int type = Detected ? Detected->Type : told.Type;
    if (IsNoDocumentFile(FileName, type)) {
      TNormalCursor normal;
      TellFileError(FileName, {}, /*Saving=*/false, Panel);
      return false;
    }
    if (const TRVADocumentFormat* held = FormatOfChosenFile(FileFormat, type);
        held && held != FormatOfOpenEntry(FileFormat))
      FileFormat = held->OpenFormat;
  }
  // What the format does before anything changes (text: its code page asked, the file read and
  // told apart) may call the load off or refuse the file.
  const TRVADocumentFormat* Format = FormatOfOpenEntry(FileFormat);
  TRVAFileJob Job = FileJob(this, Panel, Editor, FileName, FileFormat, CustomFilterIndex, rvafoOpen);
  Job.AddText = OnAddTextFile;
  Job.AvailableMemory = AvailableMemory;
  if (Format && Format->Steps.Prepare && !Format->Steps.Prepare(Job)) {
    FLastLoadCancelled = Job.Cancelled;
    if (Job.Cancelled) return false;
    FLastLoadError = Job.Error;
    TNormalCursor normal;
    TellFileError(FileName, FLastLoadError, /*Saving=*/false, Panel);
    return false;
  }
  TrvActionNew* New = FindActionNew();
  ForgetDocumentAnswers(Save->GetDoc(Editor));
  RVTakeReadRefusal();
  Editor->ClearAll();
  if (New)
    New->Reset(Editor);
  else
    Reset(Editor);
  // Pictures the document names are read through the panel while it loads.
  auto OwnHandler = Editor->OnImportPicture;
  Panel->InitImportPictures(this, OwnHandler);
  Editor->OnImportPicture = [Panel](TObject* Sender, const TRVUnicodeString& Location, int Width, int Height,
                                    std::unique_ptr<TGraphic>& Graphic) {
    Panel->DoImportPicture(Sender, Location, Width, Height, Graphic);
  };
  bool ok = false;
  {
    const TFinally restore([&] {
      Panel->DoneImportPictures();
      Editor->OnImportPicture = OwnHandler;
    });
    // Saved back in the format it was read in, unless its reader says another.
    Job.SaveFormat = Format ? Format->SaveFormat : ffeRVF;
    ok = Guarded([&] { return Format && ReadDocumentFile(*Format, Job); });
  }
  const TrvFileSaveFilter Remembered = Job.SaveFormat;
  // A file refused for a reason said in words (nested too deep, the memory ran out) leaves
  // nothing of itself: a new document takes its place and what it held is given back.
  if (const TRVReadRefusal refusal = RVTakeReadRefusal(); !ok && refusal != TRVReadRefusal::None) {
    FLastLoadError = ReadRefusalText(refusal, Panel);
    Editor->ClearAll();
    if (New)
      New->Reset(Editor);
    else
      Reset(Editor);
  }
  if (New && Editor->GetUseStyleTemplates()) New->ResetExtraStyleSheets(Editor, /*OnlyEmpty=*/true);
  Editor->GetRVData()->NormalizeDocument(0, /*Recursive=*/true);
  if (ok) {
    // A document read from a format holds what that format keeps: saving it back in the same
    // format is not asked about.
    Save->SetDocInfo(Editor, FileName, Remembered, Job.Index, TrvActionSave::TState::Read, Job.CodePage);
    if (Remembered == ffeTextANSI || Remembered == ffeTextUnicode)
      if (TrvaDocumentInfo* Info = Save->GetDoc(Editor)) Info->TextForm = Job.TextForm;
  } else {
    // A document that could not be read is no file of its own: Save must not write the partial
    // document over the unreadable file. Stopped by the person, nothing went wrong.
    Save->SetNewDocInfo(Editor);
    FLastLoadCancelled = Job.Cancelled;
    TNormalCursor normal;
    if (!Job.Cancelled) TellFileError(FileName, FLastLoadError, /*Saving=*/false, Panel);
  }
  Editor->SetModified(/*Value=*/false);
  for (TCustomViroZereEdit* e : ExtraDocumentEditors(Editor)) {
    e->SetLeftMargin(Editor->GetLeftMargin());
    e->SetRightMargin(Editor->GetRightMargin());
    e->SetTopMargin(Editor->GetTopMargin());
    e->SetBottomMargin(Editor->GetBottomMargin());
    e->SetColor(Editor->GetColor());
  }
  AfterDocumentReplaced(Editor);
  if (OnOpenFile) OnOpenFile(this, Editor, FileName, FileFormat, Job.Index);
  Editor->CurTextStyleChange();
  Editor->CurParaStyleChange();
  return ok;
}

UnicodeString RVAFileErrorText(TRVAMessageID Heading, const UnicodeString& FileName, const UnicodeString& Reason,
                               TRVAControlPanel* Panel) {
  const UnicodeString text = GetRVAMessage(Heading, Panel);
  UnicodeString r = text.substr(0, text.find_first_of(u"\r\n")) + u"\n\n";
  if (!FileName.empty()) r += FileName + u"\n";
  return r + Reason;
}

// ---- TrvActionInsertFile -----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionCustomIO, TrvAction)

TAVRELO_CLASS_INFO(TrvActionCustomFileIO, TrvActionCustomIO)

TAVRELO_CLASS_INFO(TrvActionInsertFile, TrvActionCustomFileIO)

TrvActionInsertFile::TrvActionInsertFile(TComponent* AOwner) : TrvActionCustomFileIO(AOwner) {
  FMessageID = rvam_act_InsertFile;
  Localize();
}

namespace {

// Enabled unless the document being edited has an item partly selected.
bool InsertAllowed(TCustomViroZereEdit* Editor) {
  if (!Editor) return false;
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  auto* Data = dynamic_cast<TCustomRVFormattedData*>(Top ? Top->GetRVData() : nullptr);
  return !Data || !Data->FPartialSelectedItem;
}

}  // namespace

void TrvActionInsertFile::UpdateTarget(TObject* Target) {
  SetEnabled(IsAvailable() && InsertAllowed(GetControl(Target)));
}

void TrvActionInsertFile::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // Memory running out before the file is chosen (its converters, the dialog's list of formats)
  // is told as a read's is; the insertion says it itself.
  try {
    ChooseAndInsert(Editor);
  } catch (const std::bad_alloc&) {
    TellMemoryRanOut({}, /*Silent=*/false);
  }
}

void TrvActionInsertFile::ChooseAndInsert(TCustomViroZereEdit* Editor) {
  TRVAControlPanel* Panel = GetControlPanel();
  const bool TextUI = Panel->UserInterface == rvauiText;
  TrvFileImportFilterSet Formats = Filter;
  if (TextUI) Formats *= TrvFileImportFilterSet{ffiTextANSI, ffiTextUnicode, ffiTextAuto};
  if (Formats.Empty()) return;
  std::unique_ptr<TRVAOfficeConverter> Converter;
  if (Formats.Contains(ffiOfficeConverters))
    Converter = std::make_unique<TInstalledOfficeConverter>(
        true, Formats.Contains(ffiHTML) && FormatCan(*FindDocumentFormat(dftHtml), Panel, rvffoInsert), false,
        OnConversionEnded);
  std::vector<int> Mapping;
  TFileDialogRequest r;
  r.Kind = fdkOpen;
  r.Filter = GetOpenFilter(Formats, Mapping, CustomFilter, Panel, Converter.get());
  r.DefaultExt = TextUI ? UnicodeString(u"txt") : Panel->DefaultExt;
  r.FilterIndex = TextUI ? 1 : FLastFilterIndex;
  r.Title = CleanCaption(DialogTitle, rvam_act_InsertFile, Panel);
  r.FileName = FileName;
  if (FileName.empty()) r.InitialDir = InitialDir;
  r.ParentWindow = GetDialogParentHandle(Editor);
  if (!ExecuteFileDialog(r)) return;
  if (!TextUI) FLastFilterIndex = r.FilterIndex;
  TrvFileImportFilter Format;
  int Index;
  GetOpenFormatFromFilterIndex(Mapping, r.FilterIndex - 1, Format, Index);
  if (InsertFile(Editor, r.FileName, /*Silent=*/false, Converter.get(), Index, Format) && AutoUpdateFileName)
    FileName = r.FileName;
}

bool TrvActionInsertFile::InsertFile(TCustomViroZereEdit* Editor, const UnicodeString& AFileName, bool Silent,
                                     TRVAOfficeConverter* Converter, int ConverterOrCustomIndex,
                                     TrvFileImportFilter FileFormat, const TRVADetectedFile* Detected) {
  FLastLoadError.clear();
  // Memory running out before the read starts leaves the document as it was, and is told as a
  // read's is (the read catches its own).
  try {
    return InsertFileAs(Editor, AFileName, Silent, Converter, ConverterOrCustomIndex, FileFormat, Detected);
  } catch (const std::bad_alloc&) {
    TellMemoryRanOut(AFileName, Silent);
    return false;
  }
}

void TrvActionInsertFile::TellMemoryRanOut(const UnicodeString& FileName, bool Silent) {
  TRVAControlPanel* Panel = GetControlPanel();
  FLastLoadError = ReadRefusalText(TRVReadRefusal::OutOfMemory, Panel);
  if (!Silent && Panel->OnFileError)
    Panel->OnFileError({FileName, FLastLoadError, /*Saving=*/false});
  else if (!Silent)
    RVAMessageBoxProc(RVAFileErrorText(rvam_err_ErrorLoadingFile, FileName, FLastLoadError, Panel),
                      GetRVAMessage(rvam_err_Title, Panel), static_cast<int>(MB_OK | MB_ICONERROR));
}

bool TrvActionInsertFile::InsertFileAs(TCustomViroZereEdit* Editor, const UnicodeString& AFileName, bool Silent,
                                       TRVAOfficeConverter* Converter, int ConverterOrCustomIndex,
                                       TrvFileImportFilter FileFormat, const TRVADetectedFile* Detected) {
  TRVAControlPanel* Panel = GetControlPanel();
  if (OnLoading) OnLoading(this, Editor, AFileName);
  // A device, a pipe or a socket is never read. A file holding another format than the entry
  // chosen is inserted as what it holds, as Open reads it: the RVF entry (the first, where the
  // dialog starts) inserts a plain text file as text, not refused as a damaged document. A file
  // that holds the entry's format and cannot be read is still told so. What it holds is told once.
  if (FileFormat != ffiCustom) {
    TRVADetectedFile told;
    if (!Detected) {
      told = DetectFile(AFileName);
      Detected = &told;
    }
    if (IsNoDocumentFile(AFileName, Detected->Type)) {
      if (!Silent) TellFileError(AFileName, {}, /*Saving=*/false, Panel);
      return false;
    }
    const int type = Detected->Type;
    const TRVADocumentFormat* held =
        FileFormat == ffiRVF && type == dftText ? FindDocumentFormat(dftText) : FormatOfChosenFile(FileFormat, type);
    if (held && held != FormatOfOpenEntry(FileFormat))
      return InsertFileOfType(Editor, AFileName, *Detected, Silent, Converter);
  }
  // One conversion runs at a time, with the window's events: an office document asked for
  // meanwhile goes in once it has ended, into the same editor, unless that editor is gone by then.
  if (auto* installed = dynamic_cast<TInstalledOfficeConverter*>(Converter);
      installed && FileFormat == ffiOfficeConverters && OnConverterBusy && TRVOfficeConverter::AnyConverting()) {
    auto watch = std::make_shared<TFreeWatch>(Editor);
    OnConverterBusy([this, watch, Editor, AFileName, Silent, ConverterOrCustomIndex, later = installed->Another()] {
      if (!watch->Freed())
        InsertFile(Editor, AFileName, Silent, later.get(), ConverterOrCustomIndex, ffiOfficeConverters);
    });
    return true;
  }
  TWaitCursor wait;
  auto OwnHandler = Editor->OnImportPicture;
  Panel->InitImportPictures(this, OwnHandler);
  Editor->OnImportPicture = [Panel](TObject* Sender, const TRVUnicodeString& Location, int Width, int Height,
                                    std::unique_ptr<TGraphic>& Graphic) {
    Panel->DoImportPicture(Sender, Location, Width, Height, Graphic);
  };
  const TFinally restore([&] {
    Panel->DoneImportPictures();
    Editor->OnImportPicture = OwnHandler;
  });
  TRVAFileJob Job = FileJob(this, Panel, Editor, AFileName, FileFormat, ConverterOrCustomIndex, rvafoInsert);
  Job.Converter = Converter;
  Job.InsertText = OnInsertTextFile;
  const TRVADocumentFormat* Format = FormatOfOpenEntry(FileFormat);
  RVTakeReadRefusal();
  const bool ok = Guarded([&] { return Format && InsertDocumentFile(*Format, Job); });
  const bool Cancelled = Job.Cancelled;
  FLastLoadError = Job.Error;
  // Nested too deep, or the memory ran out: said in words.
  if (const TRVReadRefusal refusal = RVTakeReadRefusal(); !ok && FLastLoadError.empty())
    FLastLoadError = ReadRefusalText(refusal, Panel);
  if (!ok && !Cancelled && !Silent) {
    Editor->Reformat();
    TNormalCursor normal;
    TellFileError(AFileName, FLastLoadError, /*Saving=*/false, Panel);
  }
  if (ok && !Cancelled && OnInserted) OnInserted(Editor, AFileName);
  return ok;
}

namespace {

// The 0-based pair of a converter filter ("Name|*.a;*.b|...") whose patterns hold Mask; -1 when
// none does.
int ConverterPairOfMask(const UnicodeString& Filter, const UnicodeString& Mask) {
  int field = 0;
  for (std::size_t start = 0; start <= Filter.size(); ++field) {
    std::size_t end = Filter.find(u'|', start);
    if (end == UnicodeString::npos) end = Filter.size();
    if (field % 2 == 1 && MasksHold(Filter.substr(start, end - start), Mask)) return field / 2;
    start = end + 1;
  }
  return -1;
}

}  // namespace

bool TrvActionInsertFile::InsertFileOfType(TCustomViroZereEdit* Editor, const UnicodeString& AFileName,
                                           const TRVADetectedFile& File, bool Silent, TRVAOfficeConverter* Converter) {
  const TRVADocumentFormat* format = FindDocumentFormat(File.Type);
  if (!format) {
    // Missing, unreadable, a folder, a device or a pipe: never read.
    if (!Silent) TellFileError(AFileName, {}, /*Saving=*/false, GetControlPanel());
    return false;
  }
  if (format->OpenFormat != ffiCustom)
    return InsertFile(Editor, AFileName, Silent, nullptr, 0, format->OpenFormat, &File);
  // An office document: through the import converter of what it holds.
  std::unique_ptr<TRVAOfficeConverter> installed;
  if (!Converter) {
    installed = std::make_unique<TInstalledOfficeConverter>(/*Import=*/true, /*ExcludeHTML=*/false,
                                                            /*ExcludeDocX=*/false, OnConversionEnded);
    Converter = installed.get();
  }
  const int index =
      ConverterPairOfMask(Converter->GetImportFilter(), ConverterMaskOfContent(File.Type, File.Head, AFileName));
  if (index < 0) {
    if (!Silent) TellFileError(AFileName, {}, /*Saving=*/false, GetControlPanel());
    return false;
  }
  return InsertFile(Editor, AFileName, Silent, Converter, index, ffiOfficeConverters);
}

bool TrvActionInsertFile::InsertDroppedFiles(TCustomViroZereEdit* Editor, TStringList* Files,
                                             TRVAOfficeConverter* Converter) {
  bool any = false;
  for (int i = 0; i < Files->Count();) {
    // Memory running out before a file's read starts is told as a read's is (the insertion tells
    // its own); the next file is tried all the same.
    try {
      const UnicodeString name = (*Files)[i];
      const TRVADetectedFile file = DetectFile(name);
      // A picture holds no signature of a document: the table takes it for text, and the editor
      // inserts it as a picture itself.
      if (file.Type == dftText && TRVGraphicHandler::GetDataGraphicType(
                                      file.Head.data(), static_cast<std::int64_t>(file.Head.size())) != rvgtOther) {
        ++i;
        continue;
      }
      if (InsertFileOfType(Editor, name, file, /*Silent=*/false, Converter)) any = true;
    } catch (const std::bad_alloc&) {
      TellMemoryRanOut((*Files)[i], /*Silent=*/false);
    }
    Files->Delete(i);
  }
  return any;
}

// ---- TrvActionInsertPicture --------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionInsertPicture, TrvActionCustomIO)

TrvActionInsertPicture::TrvActionInsertPicture(TComponent* AOwner) : TrvActionCustomIO(AOwner) {
  FMessageID = rvam_act_InsertPicture;
  Localize();
}

void TrvActionInsertPicture::UpdateTarget(TObject* Target) {
  SetEnabled(IsAvailable() && InsertAllowed(GetControl(Target)));
}

void TrvActionInsertPicture::ConvertToPixels() {
  const TRVStyleUnits u = GetControlPanel()->UnitsProgram;
  for (int* v : {&Spacing, &OuterHSpacing, &OuterVSpacing, &BorderWidth, &MaxImageSize})
    *v = TRVStyle::GetAsPixelsEx(*v, u, 0);
}

void TrvActionInsertPicture::ConvertToTwips() {
  const TRVStyleUnits u = GetControlPanel()->UnitsProgram;
  for (int* v : {&Spacing, &OuterHSpacing, &OuterVSpacing, &BorderWidth, &MaxImageSize})
    *v = TRVStyle::GetAsTwipsEx(*v, u);
}

void TrvActionInsertPicture::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  TRVAControlPanel* Panel = GetControlPanel();
  TFileDialogRequest r;
  r.Kind = fdkOpen;
  r.Filter = Filter.empty() ? RVAGraphicFilter(Panel) : Filter;
  r.Title = CleanCaption(DialogTitle, rvam_act_InsertPicture, Panel);
  r.DefaultExt = DefaultExt;
  r.FilterIndex = FLastFilterIndex;
  r.FileName = FileName;
  if (FileName.empty()) r.InitialDir = InitialDir;
  r.ParentWindow = GetDialogParentHandle(Editor);
  if (!ExecuteFileDialog(r)) return;
  FLastFilterIndex = r.FilterIndex;
  InsertPictureFile(Editor, r.FileName);
}

bool TrvActionInsertPicture::InsertPictureFile(TCustomViroZereEdit* Editor, const UnicodeString& AFileName) {
  TRVAControlPanel* Panel = GetControlPanel();
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  if (!Top) Top = Editor;
  std::unique_ptr<TGraphic> Picture;
  Guarded([&] {
    Picture = GraphicHandler ? GraphicHandler->LoadFromFile(AFileName) : nullptr;
    return Picture != nullptr;
  });
  if (!Picture || Picture->GetWidth() <= 0 || Picture->GetHeight() <= 0) {
    ShowError(rvam_err_ErrorLoadingImageFile, Panel, MB_ICONWARNING);
    return false;
  }
  if (OnInserting) OnInserting(this, Top, Picture, AFileName);
  if (!Picture) return false;
  const int W = Picture->GetWidth(), H = Picture->GetHeight();
  TRVStyle* Sheet = Top->GetStyle();
  auto toSheet = [&](int ProgramValue) {
    const TRVStyleLength px = TRVStyle::GetAsPixelsEx(ProgramValue, Panel->UnitsProgram, 0);
    return Sheet ? Sheet->PixelsToUnits(px) : px;
  };
  Top->BeginUndoGroup(rvutInsert);
  Top->SetUndoGroupMode(/*GroupUndo=*/true);
  Top->BeginUpdate();
  bool Inserted = false;
  try {
    TGraphic* gr = Picture.release();
    Inserted = Top->InsertPicture(StoreFileNameInItemName ? AFileName : UnicodeString(), gr, VAlign);
    if (Inserted) {
      if (Top->GetOptions().Contains(rvoAssignImageFileNames)) {
        UnicodeString Name = AFileName;
        if (Top->OnAssignImageFileName) Top->OnAssignImageFileName(Top, Name);
        Top->SetCurrentItemExtraStrProperty(rvespImageFileName, Name, /*AutoReformat=*/false);
      }
      const int Max = TRVStyle::GetAsPixelsEx(MaxImageSize, Panel->UnitsProgram, 0);
      if (Max > 0 && (W > Max || H > Max)) {
        const int Larger = std::max(W, H);
        const int NewW = static_cast<int>(std::nearbyint(static_cast<double>(Max) * W / Larger));
        const int NewH = static_cast<int>(std::nearbyint(static_cast<double>(Max) * H / Larger));
        Top->SetCurrentItemExtraIntProperty(rvepImageWidth, Sheet ? Sheet->PixelsToUnits(NewW) : NewW,
                                            /*AutoReformat=*/false);
        Top->SetCurrentItemExtraIntProperty(rvepImageHeight, Sheet ? Sheet->PixelsToUnits(NewH) : NewH,
                                            /*AutoReformat=*/false);
      }
      Top->SetCurrentItemExtraIntProperty(rvepSpacing, toSheet(Spacing), /*AutoReformat=*/false);
      Top->SetCurrentItemExtraIntProperty(rvepOuterHSpacing, toSheet(OuterHSpacing), /*AutoReformat=*/false);
      Top->SetCurrentItemExtraIntProperty(rvepOuterVSpacing, toSheet(OuterVSpacing), /*AutoReformat=*/false);
      Top->SetCurrentItemExtraIntProperty(rvepBorderWidth, toSheet(BorderWidth), /*AutoReformat=*/false);
      Top->SetCurrentItemExtraIntProperty(rvepBorderColor, static_cast<int>(BorderColor), /*AutoReformat=*/false);
      Top->SetCurrentItemExtraIntProperty(rvepColor, static_cast<int>(BackgroundColor), /*AutoReformat=*/true);
    }
  } catch (...) {
    Top->EndUpdate();
    Top->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  Top->EndUpdate();
  Top->SetUndoGroupMode(/*GroupUndo=*/false);
  FileName = AFileName;
  return Inserted;
}

// ---- TrvActionSave -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionSave, TrvAction)

TrvActionSave::TrvActionSave(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_Save;
  Localize();
}

TrvActionSave::~TrvActionSave() {
  SetActionSaveAs(nullptr);
  for (auto& d : FDocuments)
    if (d->rve) RemoveFreeNotifyHandler(d->rve, &FDocuments);
}

void TrvActionSave::SetActionSaveAs(TrvActionSaveAs* Value) { LinkPartner(&FActionSaveAs, FActionSaveAs, Value); }

TrvActionSaveAs* TrvActionSave::GetSaveAsAction() const {
  return LinkedOrOwned(this, FActionSaveAs, u"TrvActionSaveAs object is not assigned!");
}

std::vector<std::unique_ptr<TrvaDocumentInfo>>& TrvActionSave::Documents() { return FDocuments; }

int TrvActionSave::FindDoc(TCustomViroZereEdit* Editor) const {
  for (std::size_t i = 0; i < FDocuments.size(); ++i)
    if (FDocuments[i]->rve == Editor) return static_cast<int>(i);
  return -1;
}

TrvaDocumentInfo* TrvActionSave::GetDoc(TCustomViroZereEdit* Editor) const {
  const int i = FindDoc(Editor);
  return i < 0 ? nullptr : FDocuments[static_cast<std::size_t>(i)].get();
}

void TrvActionSave::RemoveDoc(TCustomViroZereEdit* Editor) {
  const int i = FindDoc(Editor);
  if (i < 0) return;
  RemoveFreeNotifyHandler(Editor, &FDocuments);
  FDocuments.erase(FDocuments.begin() + i);
}

void TrvActionSave::DoDocumentFileChange(TrvaDocumentInfo* Info) {
  if (OnDocumentFileChange) OnDocumentFileChange(this, Info->rve, Info->FileName, Info->FileFormat, !Info->Defined);
}

int TrvActionSave::SetDocInfo(TCustomViroZereEdit* Editor, const UnicodeString& AFileName, TrvFileSaveFilter FileFormat,
                              int CustomFilterIndex, TState State, TRVCodePage CodePage) {
  int i = FindDoc(Editor);
  if (i < 0) {
    // The page-layout record: it keeps a zoom per layout when the editor is a page-layout
    // editor's, and is a plain record otherwise.
    std::unique_ptr<TrvaDocumentInfo> Info = std::make_unique<TsrvaDocumentInfo>();
    Info->rve = Editor;
    FDocuments.push_back(std::move(Info));
    i = static_cast<int>(FDocuments.size()) - 1;
    // Keyed apart from the action's own control, which may be this very editor.
    AddFreeNotifyHandler(Editor, &FDocuments, [this](TComponent* Gone) {
      for (std::size_t k = 0; k < FDocuments.size(); ++k)
        if (static_cast<TComponent*>(FDocuments[k]->rve) == Gone) {
          FDocuments.erase(FDocuments.begin() + static_cast<std::ptrdiff_t>(k));
          return;
        }
    });
  }
  TrvaDocumentInfo* Info = FDocuments[static_cast<std::size_t>(i)].get();
  Info->FileName = AFileName;
  Info->FileFormat = FileFormat;
  Info->CustomFilterIndex = CustomFilterIndex;
  Info->Defined = State != TState::New;
  Info->CodePage = CodePage;
  if (State == TState::Read || State == TState::SaveNow) {
    Info->LFWarned = true;
    Info->LFWFileFormat = FileFormat;
    Info->LFWCustomFilterIndex = CustomFilterIndex;
    Info->LFWAccepted.emplace_back(FileFormat, FileFormat == ffeCustom ? CustomFilterIndex : 0);
  }
  if (State == TState::SaveNow)
    SaveDoc(i, /*NoLostFormatQuestion=*/true);
  else
    DoDocumentFileChange(Info);
  return i;
}

void TrvActionSave::SetNewDocInfo(TCustomViroZereEdit* Editor) {
  TRVAControlPanel* Panel = GetControlPanel();
  SetDocInfo(Editor, Panel->DefaultFileName, Panel->DefaultFileFormat, Panel->DefaultCustomFilterIndex, TState::New);
}

namespace {

bool IsNoteOrBox(int Kind) {
  return Kind == ItemKindFootnote || Kind == ItemKindEndnote || Kind == ItemKindSidenote || Kind == ItemKindTextBox;
}

// Where a document lies: in the main text (or its tables), in a header or footer, or in a note's
// or a box's text.
enum class TDocumentPlace { Main, HeaderFooter, Note };

// Whether Data, or a document inside one of its items (a cell, a note, a box), holds an item for
// which Lost answers true.
bool HoldsLost(TCustomRVData* Data, TDocumentPlace Place,
               const std::function<bool(TCustomRVData*, TCustomRVItemInfo*, TDocumentPlace)>& Lost) {
  for (int i = 0; i < Data->ItemCount(); ++i) {
    TCustomRVItemInfo* item = Data->GetItem(i);
    if (Lost(Data, item, Place)) return true;
    const TDocumentPlace inner = IsNoteOrBox(item->StyleNo) ? TDocumentPlace::Note : Place;
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d; d = item->GetSubRVData(state, rvdNext, d))
      if (HoldsLost(d, inner, Lost)) return true;
  }
  return false;
}

}  // namespace

namespace {

// Whether the editor's document loses something in a format that loses what Lost answers true for
// (and, when HeadersFootersLost, any header or footer that holds something).
bool LosesItems(TCustomViroZereEdit* Editor, bool HeadersFootersLost,
                const std::function<bool(TCustomRVData*, TCustomRVItemInfo*, TDocumentPlace)>& Lost) {
  TCustomRVData* Main = Editor->GetRVData();
  TRVDataRootProperties* Root = Main->GetRootProperties();
  std::vector<TCustomRVData*> HeadersFooters;
  for (int i = 0; Root && i < 6; ++i)
    if (TCustomRVData* d = Root->GetHeaderFooter(i); d && !d->IsEmpty()) HeadersFooters.push_back(d);
  if (HeadersFootersLost && !HeadersFooters.empty()) return true;
  if (HoldsLost(Main, TDocumentPlace::Main, Lost)) return true;
  for (TCustomRVData* d : HeadersFooters)
    if (HoldsLost(d, TDocumentPlace::HeaderFooter, Lost)) return true;
  return false;
}

// Every kind of item the program makes is written, but controls; notes only in the main text,
// boxes also in headers and footers.
bool RTFLoses(TCustomViroZereEdit* Editor) {
  return LosesItems(Editor, /*HeadersFootersLost=*/false,
                    [](TCustomRVData*, TCustomRVItemInfo* Item, TDocumentPlace Place) {
                      if (Item->StyleNo == ItemKindControl) return true;
                      if (Place == TDocumentPlace::Note) return IsNoteOrBox(Item->StyleNo);
                      return Place == TDocumentPlace::HeaderFooter &&
                             (Item->StyleNo == ItemKindFootnote || Item->StyleNo == ItemKindEndnote);
                    });
}

// Characters, tabs and line ends alone: any other item, any formatting beyond the first text and
// paragraph style (the ones a text file is read in), a page break, a header or a footer is lost.
bool TextLoses(TCustomViroZereEdit* Editor) {
  return LosesItems(Editor, /*HeadersFootersLost=*/true,
                    [](TCustomRVData* Data, TCustomRVItemInfo* Item, TDocumentPlace) {
                      if (Item->GetPageBreakBefore()) return true;
                      if (Item->StyleNo == ItemKindTab) return false;
                      return Item->StyleNo < 0 || Data->GetActualStyle(Item) != 0 || Item->ParaNo > 0;
                    });
}

// A page holds text, lists, tables, pictures and links: headers and footers, notes, boxes, page
// fields, numbered labels, tabs (spaces there), page breaks and controls are lost.
bool HTMLLoses(TCustomViroZereEdit* Editor) {
  return LosesItems(Editor, /*HeadersFootersLost=*/true, [](TCustomRVData*, TCustomRVItemInfo* Item, TDocumentPlace) {
    switch (Item->StyleNo) {
      case ItemKindControl:
      case ItemKindFootnote:
      case ItemKindEndnote:
      case ItemKindNoteReference:
      case ItemKindSidenote:
      case ItemKindTextBox:
      case ItemKindPageNumber:
      case ItemKindPageCount:
      case ItemKindLabel:
      case ItemKindSequence:
      case ItemKindTab: return true;
      default: return Item->GetPageBreakBefore();
    }
  });
}

bool ReadRVF(TRVAFileJob& Job) { return Job.Viewer->LoadRVF(Job.FileName); }
bool ReadRTF(TRVAFileJob& Job) { return Job.Viewer->LoadRTF(Job.FileName); }
bool InsertRVF(TRVAFileJob& Job) { return Job.Editor->InsertRVFFromFileEd(Job.FileName); }
bool InsertRTF(TRVAFileJob& Job) { return Job.Editor->InsertRTFFromFileEd(Job.FileName); }
bool WriteRVF(TRVAFileJob& Job) { return Job.Editor->SaveRVF(Job.FileName, /*SelectionOnly=*/false); }
bool WriteRTF(TRVAFileJob& Job) { return Job.Editor->SaveRTF(Job.FileName, /*SelectionOnly=*/false); }
bool WriteDocX(TRVAFileJob& Job) { return Job.Editor->SaveDocX(Job.FileName, /*SelectionOnly=*/false); }

// A page with its pictures beside it: by CSS or by tags and attributes, as the entry says.
bool WriteHTML(TRVAFileJob& Job) {
  THTMLImages images(Job.FileName, Job.CreateImagesFolder, Job.ImagePrefix);
  return Job.Entry == ffeHTML ? Job.Editor->SaveHTML(Job.FileName, Job.Title, images.Prefix, Job.SaveOptions)
                              : Job.Editor->SaveHTMLEx(Job.FileName, Job.Title, images.Prefix, Job.SaveOptions);
}

// The code page is asked and the file read before the document changes: a cancelled question
// leaves the document and its record as they were. The detecting entry tells the file apart
// (asking the code page of one-byte text then); the others read it in the encoding chosen. A file
// too large for the memory or no text is refused.
bool PrepareText(TRVAFileJob& Job) {
  TRVAControlPanel* Panel = Job.Panel;
  const std::int64_t available = Job.AvailableMemory ? Job.AvailableMemory() : SystemAvailableMemory();
  if (Job.Entry == ffiTextAuto) {
    Job.Text = ReadTextFile(Job.FileName, Panel->UseTextCodePageDialog, available, Job.Editor, Panel);
  } else {
    TRVCodePage cp = Job.Entry == ffiTextUnicode ? 1200 : 0;
    if (Job.Entry == ffiTextANSI && Panel->UseTextCodePageDialog &&
        !AskCodePage(cp, Panel, Job.Editor, GuessFileCodePage(Job.FileName))) {
      Job.Cancelled = true;
      return false;
    }
    Job.Text = ReadTextFileAs(Job.FileName, cp, available, Panel);
  }
  Job.Cancelled = Job.Text.Outcome == TRVATextFile::Stopped;
  if (Job.Text.Outcome == TRVATextFile::Refused) Job.Error = Job.Text.Error;
  return Job.Text.Outcome == TRVATextFile::Ready;
}

// Saved back in the encoding, code page and form it was read in.
bool ReadText(TRVAFileJob& Job) {
  Job.SaveFormat = Job.Text.SaveFormat();
  Job.CodePage = Job.Text.SaveCodePage();
  Job.TextForm = Job.Text.Form;
  const bool done = Job.AddText ? Job.AddText(Job.Editor, Job.FileName, Job.Text) : AddTextFile(Job.Editor, Job.Text);
  Job.Cancelled = Job.Text.Outcome == TRVATextFile::Stopped;
  return done;
}

// Called off at the code page or stopped while it went in: nothing of it stayed, nothing is told.
bool InsertText(TRVAFileJob& Job) {
  if (!PrepareText(Job)) return Job.Cancelled;
  const bool done =
      Job.InsertText ? Job.InsertText(Job.Editor, Job.FileName, Job.Text) : InsertTextFile(Job.Editor, Job.Text);
  Job.Cancelled = Job.Text.Outcome == TRVATextFile::Stopped;
  return done || Job.Cancelled;
}

// Text in an ANSI code page asks for the code page when AskCodePage (offering first the hint, the
// code page the document came in, or else one that holds its text); a code page that cannot hold
// every character is written only when the person agrees. UTF-16 chosen there is recorded as the
// Unicode format.
bool WriteText(TRVAFileJob& Job) {
  if (Job.Entry == ffeTextUnicode) return SaveTextFile(Job.FileName, Job.Editor, 80, 1200, Job.TextForm);
  const UnicodeString text = DocumentText(Job.Editor);
  TRVCodePage cp = Job.CodePage;
  if (Job.AskCodePage &&
      !AskCodePage(cp, Job.Panel, Job.Editor, Job.CodePageHint ? Job.CodePageHint : CodePageHolding(text))) {
    Job.Cancelled = true;
    return false;
  }
  if (!AcceptCodePageLosses(text, cp, Job.Panel)) {
    Job.Cancelled = true;
    return false;
  }
  if (!SaveTextFile(Job.FileName, Job.Editor, 80, cp, Job.TextForm)) return false;
  Job.SaveFormat = cp == 1200 ? ffeTextUnicode : ffeTextANSI;
  Job.CodePage = cp == 1200 ? 0 : cp;
  return true;
}

// Another program's format: the panel's custom file operation, which may name the format and pair
// the document is saved back in.
bool ThroughCustomOperation(TRVAFileJob& Job) {
  TrvFileSaveFilter format = Job.SaveFormat;
  int index = Job.Index;
  const bool ok =
      Job.Panel->DoOnCustomFileOperation(Job.Command, Job.Editor, Job.FileName, Job.Operation, format, index);
  if (Job.Operation == rvafoOpen) {
    Job.SaveFormat = format;
    Job.Index = index;
  }
  return ok;
}

// The installed office converters: through RTF into the caret, or written from the document.
bool InsertThroughConverter(TRVAFileJob& Job) {
  if (!Job.Converter) return false;
  TConverterProgress progress(Job.Editor, Job.Converter, rvloConvertImport);
  if (!Job.Converter->ImportRTF(Job.FileName, Job.Index)) {
    // Refused because another conversion runs: the file is not to blame.
    if (TRVOfficeConverter::AnyConverting()) Job.Error = GetRVAProgramMessage(rvpm_file_ConversionBusy, Job.Panel);
    return false;
  }
  TStream* s = Job.Converter->Stream();
  s->SetPosition(0);
  return Job.Editor->InsertRTFFromStreamEd(s);
}

bool WriteThroughConverter(TRVAFileJob& Job) {
  if (!Job.Converter) return false;
  TConverterProgress progress(Job.Editor, Job.Converter, rvloConvertExport);
  return Job.Converter->ExportRV(Job.FileName, Job.Editor, Job.Index);
}

}  // namespace

void RegisterFileCommandFormats() {
  RegisterDocumentFormatSteps(dftRvf, {.Read = ReadRVF, .Insert = InsertRVF, .Write = WriteRVF});
  RegisterDocumentFormatSteps(dftRtf, {.Read = ReadRTF, .Insert = InsertRTF, .Write = WriteRTF, .Loses = RTFLoses});
  RegisterDocumentFormatSteps(dftZip, {.Write = WriteDocX});
  RegisterDocumentFormatSteps(dftHtml, {.Insert = InsertThroughReader, .Write = WriteHTML, .Loses = HTMLLoses});
  RegisterDocumentFormatSteps(dftXml, {.Insert = InsertThroughReader});
  RegisterDocumentFormatSteps(
      dftText,
      {.Prepare = PrepareText, .Read = ReadText, .Insert = InsertText, .Write = WriteText, .Loses = TextLoses});
  RegisterDocumentFormatSteps(
      dftCustom, {.Read = ThroughCustomOperation, .Insert = ThroughCustomOperation, .Write = ThroughCustomOperation});
  RegisterDocumentFormatSteps(dftConverter, {.Insert = InsertThroughConverter, .Write = WriteThroughConverter});
}

bool DocumentLosesInFormat(TCustomViroZereEdit* Editor, TrvFileSaveFilter Format) {
  // Another program's format, written through its converter: what it keeps is not known.
  const TRVADocumentFormat* format = FormatOfSaveEntry(Format);
  return !format || !format->Steps.Loses || format->Steps.Loses(Editor);
}

bool TrvActionSave::AskLostFormat(TCustomViroZereEdit* Editor, TrvaDocumentInfo* Info, const UnicodeString& AFileName,
                                  TrvFileSaveFilter AFormat, int Index) {
  if (!LostFormatWarning.Contains(AFormat)) return true;
  // Nothing to tell when the document holds nothing the format loses.
  if (Editor && !DocumentLosesInFormat(Editor, AFormat)) return true;
  if (Info && Info->LFWarned && Info->LFWFileFormat == AFormat &&
      (AFormat != ffeCustom || Info->LFWCustomFilterIndex == Index))
    return true;
  const std::pair<TrvFileSaveFilter, int> key(AFormat, AFormat == ffeCustom ? Index : 0);
  if (Info && std::find(Info->LFWAccepted.begin(), Info->LFWAccepted.end(), key) != Info->LFWAccepted.end())
    return true;
  TRVAControlPanel* Panel = GetControlPanel();
  const UnicodeString Text = Format(GetRVAMessage(rvam_LostFormat, Panel), {NameWithoutFolder(AFileName)});
  if (RVAMessageBoxProc(Text, GetRVAMessage(rvam_Confirm, Panel), static_cast<int>(MB_YESNO | MB_ICONQUESTION)) !=
      IDYES)
    return false;
  if (Info) {
    Info->LFWarned = true;
    Info->LFWFileFormat = AFormat;
    Info->LFWCustomFilterIndex = Index;
    Info->LFWAccepted.push_back(key);
  }
  return true;
}

namespace {
// The outcome of the last SaveDoc of each save action is read by save-as (a cancelled save puts
// the previous record back).
thread_local TSaveOutcome LastSaveOutcome = TSaveOutcome::Written;
// The code page the document was in before save-as gave it a new record: offered first when the
// new format asks for one.
thread_local TRVCodePage SaveAsCodePageHint = 0;
}  // namespace

bool TrvActionSave::SaveDoc(int Index, bool NoLostFormatQuestion) {
  LastSaveOutcome = TSaveOutcome::Cancelled;
  TrvaDocumentInfo* Info = Document(Index);
  TCustomViroZereEdit* Editor = Info->rve;
  if (!Info->Defined) {
    GetSaveAsAction()->SaveAs(Editor);
    const int i = FindDoc(Editor);
    const bool ok = i >= 0 && Document(i)->Defined && !Editor->GetModified();
    LastSaveOutcome = ok ? TSaveOutcome::Written : TSaveOutcome::Cancelled;
    return ok;
  }
  if (!NoLostFormatQuestion && !AskLostFormat(Editor, Info, Info->FileName, Info->FileFormat, Info->CustomFilterIndex))
    return false;
  TRVAControlPanel* Panel = GetControlPanel();
  TSaveOutcome Outcome = TSaveOutcome::Failed;
  UnicodeString Reason;
  {
    TWaitCursor wait;
    if (OnSaving) OnSaving(this, Editor, Info->FileName, Info->FileFormat, Info->CustomFilterIndex);
    TRVAFileJob Job =
        WriteJob(this, Panel, Editor, Info->FileName, Info->FileFormat, Info->CustomFilterIndex, rvafoSave);
    Job.CodePage = Info->CodePage;
    Job.AskCodePage = Panel->UseTextCodePageDialog && Info->CodePage == 0;
    Job.CodePageHint = SaveAsCodePageHint;
    Job.TextForm = Info->TextForm;
    Job.Title = HTMLTitle(FileTitle, Info->FileName);
    Job.CreateImagesFolder = CreateDirectoryForHTMLImages;
    Job.ImagePrefix = ImagePrefix;
    Job.SaveOptions = SaveOptions;
    if (Info->FileFormat == ffeCustom) SuppressNextErrorMessage = false;
    Outcome = WriteOutcome(Job);
    Reason = Job.Error;
    if (Outcome == TSaveOutcome::Written) {
      // Text written in UTF-16 where a code page was asked is Unicode text from now on.
      Info->FileFormat = Job.SaveFormat;
      Info->CodePage = Job.CodePage;
    }
  }
  LastSaveOutcome = Outcome;
  // A code page question answered Cancel is no save: nothing was written or changed.
  if (Outcome == TSaveOutcome::Cancelled) return false;
  const bool ok = Outcome == TSaveOutcome::Written;
  if (ok)
    Editor->SetModified(/*Value=*/false);
  else
    Info->Defined = false;
  if (!ok && !SuppressNextErrorMessage) TellFileError(Info->FileName, Reason, /*Saving=*/true, Panel);
  DoDocumentFileChange(Info);
  SuppressNextErrorMessage = false;
  return ok;
}

bool TrvActionSave::CanCloseDoc(TCustomViroZereEdit* Editor) {
  TRVAControlPanel* Panel = GetControlPanel();
  if (FindDoc(Editor) < 0) SetNewDocInfo(Editor);
  if (!Editor->GetModified()) return true;
  TrvaDocumentInfo* Info = GetDoc(Editor);
  const UnicodeString Text = Format(GetRVAMessage(rvam_SaveChanges, Panel), {NameWithoutFolder(Info->FileName)});
  switch (
      RVAMessageBoxProc(Text, GetRVAMessage(rvam_Confirm, Panel), static_cast<int>(MB_YESNOCANCEL | MB_ICONQUESTION))) {
    case IDYES: return SaveDoc(FindDoc(Editor), /*NoLostFormatQuestion=*/false);
    case IDNO: return true;
    default: return false;
  }
}

void TrvActionSave::UpdateTarget(TObject* Target) {
  if (!DisableWhenUnmodified) return TrvAction::UpdateTarget(Target);
  TCustomViroZereEdit* Editor = GetControl(Target);
  SetEnabled(IsAvailable() && Editor && Editor->GetModified());
}

void TrvActionSave::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  const int i = FindDoc(Editor);
  if (i < 0)
    GetSaveAsAction()->SaveAs(Editor);
  else
    SaveDoc(i, /*NoLostFormatQuestion=*/false);
}

// ---- TrvActionSaveAs ---------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionSaveAs, TrvActionCustomFileIO)

TrvActionSaveAs::TrvActionSaveAs(TComponent* AOwner) : TrvActionCustomFileIO(AOwner) {
  FMessageID = rvam_act_SaveAs;
  Localize();
}

TrvActionSaveAs::~TrvActionSaveAs() { SetActionSave(nullptr); }

void TrvActionSaveAs::SetActionSave(TrvActionSave* Value) { LinkPartner(this, FActionSave, Value); }

void TrvActionSaveAs::ExecuteTarget(TObject* Target) {
  if (TCustomViroZereEdit* Editor = GetControl(Target)) SaveAs(Editor);
}

bool TrvActionSaveAs::SaveAs(TCustomViroZereEdit* Editor) {
  TrvActionSave* Save = LinkedOrOwned(this, FActionSave, u"TrvActionSave object is not assigned!");
  TRVAControlPanel* Panel = GetControlPanel();
  TrvaDocumentInfo* Info = Save->GetDoc(Editor);
  // Kept to be put back when the save is called off (the code page question).
  std::unique_ptr<TrvaDocumentInfo> Previous = Info ? std::make_unique<TrvaDocumentInfo>(*Info) : nullptr;
  std::vector<int> Mapping;
  TFileDialogRequest r;
  r.Kind = fdkSave;
  r.OverwritePrompt = true;
  r.Filter = GetSaveFilter(Filter, Mapping, CustomFilter, Panel, nullptr);
  r.DefaultExt = Panel->DefaultExt;
  r.Title = CleanCaption(DialogTitle, rvam_act_SaveAs, Panel);
  r.ParentWindow = GetDialogParentHandle(Editor);
  if (Info) {
    r.FileName = NameWithoutExtension(Info->FileName);
    if (const int k = GetFilterIndexOfSaveFormat(Mapping, Info->FileFormat, Info->CustomFilterIndex)) r.FilterIndex = k;
  }
  if (FilePathOf(r.FileName).empty()) r.InitialDir = InitialDir;
  if (!ExecuteSaveDialog(r)) return false;
  TrvFileExportFilter Format;
  int Index;
  GetSaveFormatFromFilterIndex(Mapping, r.FilterIndex - 1, Format, Index);
  if (Format == ffeOfficeConverters) return false;  // no converters are offered here
  // A format the document's record has accepted already is not asked about again.
  if (!Save->AskLostFormat(Editor, Info, r.FileName, Format, Index)) return false;
  SaveAsCodePageHint = 0;
  if (Previous && Previous->FileFormat == ffeTextANSI) SaveAsCodePageHint = Previous->CodePage;
  if (Previous && Previous->FileFormat == ffeTextUnicode) SaveAsCodePageHint = 1200;
  const int i = Save->SetDocInfo(Editor, r.FileName, Format, Index, TrvActionSave::TState::SaveNow);
  SaveAsCodePageHint = 0;
  if (LastSaveOutcome == TSaveOutcome::Cancelled) {
    TrvaDocumentInfo* Now = Save->Document(i);
    if (Previous) {
      Now->FileName = Previous->FileName;
      Now->FileFormat = Previous->FileFormat;
      Now->CustomFilterIndex = Previous->CustomFilterIndex;
      Now->Defined = Previous->Defined;
      Now->LFWarned = Previous->LFWarned;
      Now->LFWFileFormat = Previous->LFWFileFormat;
      Now->LFWCustomFilterIndex = Previous->LFWCustomFilterIndex;
      Now->LFWAccepted = Previous->LFWAccepted;
      Now->CodePage = Previous->CodePage;
    } else {
      Save->RemoveDoc(Editor);
    }
    return false;
  }
  return LastSaveOutcome == TSaveOutcome::Written;
}

// ---- TrvActionExport ---------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionExport, TrvActionCustomFileIO)

TrvActionExport::TrvActionExport(TComponent* AOwner) : TrvActionCustomFileIO(AOwner) {
  FMessageID = rvam_act_Export;
  Localize();
}

void TrvActionExport::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  TRVAControlPanel* Panel = GetControlPanel();
  std::unique_ptr<TRVAOfficeConverter> Converter;
  if (Filter.Contains(ffeOfficeConverters))
    Converter = std::make_unique<TInstalledOfficeConverter>(
        false, Filter.Contains(ffeHTML) || Filter.Contains(ffeHTMLCSS), Filter.Contains(ffeDocX), OnConversionEnded);
  std::vector<int> Mapping;
  TFileDialogRequest r;
  r.Kind = fdkSave;
  r.Filter = GetSaveFilter(Filter, Mapping, CustomFilter, Panel, Converter.get());
  r.DefaultExt = Panel->DefaultExt;
  r.Title = CleanCaption(DialogTitle, rvam_act_Export, Panel);
  r.FilterIndex = FLastFilterIndex;
  r.FileName = NameWithoutExtension(FileName);
  if (FileName.empty()) r.InitialDir = InitialDir;
  r.ParentWindow = GetDialogParentHandle(Editor);
  if (!ExecuteSaveDialog(r)) return;
  FLastFilterIndex = r.FilterIndex;
  TrvFileExportFilter Format;
  int Index;
  GetSaveFormatFromFilterIndex(Mapping, r.FilterIndex - 1, Format, Index);
  if (ExportToFile(Editor, r.FileName, Converter.get(), Index, Format) && AutoUpdateFileName) FileName = r.FileName;
}

bool TrvActionExport::ExportToFile(TCustomViroZereEdit* Editor, const UnicodeString& AFileName,
                                   TRVAOfficeConverter* Converter, int ConverterOrCustomIndex,
                                   TrvFileExportFilter ExportFormat) {
  TRVAControlPanel* Panel = GetControlPanel();
  TRVAFileJob Job = WriteJob(this, Panel, Editor, AFileName, ExportFormat, ConverterOrCustomIndex, rvafoExport);
  Job.Converter = Converter;
  // An exported text file is a new file: the desktop's form, its code page asked.
  Job.AskCodePage = Panel->UseTextCodePageDialog;
  Job.Title = HTMLTitle(FileTitle, AFileName);
  Job.CreateImagesFolder = CreateDirectoryForHTMLImages;
  Job.ImagePrefix = ImagePrefix;
  Job.SaveOptions = SaveOptions;
  TSaveOutcome Outcome = TSaveOutcome::Failed;
  {
    TWaitCursor wait;
    Outcome = WriteOutcome(Job);
  }
  if (Outcome == TSaveOutcome::Cancelled) return false;
  if (Outcome == TSaveOutcome::Failed) TellFileError(AFileName, Job.Error, /*Saving=*/true, Panel);
  return Outcome == TSaveOutcome::Written;
}
