// The file commands: the filter lists of the open and save dialogs and their mapping back to
// formats; New, Open, Insert File and Insert Picture; Save, Save As and Export with the save
// action's record of every editor's document (file name, format, code page, whether the name is
// real, the lost-format warning accepted).
//
// New and Open replace the editor's document after the save action has asked whether to save
// it; afterwards the save action's record holds the new name and format. Save writes the document
// where its record says, Save As asks for a name and a format first, Export writes a copy in any
// format without touching the record. All of them work on the main document of the target.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVVAlign.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Types.h"
#include "ui/actions/RVATextFiles.h"
#include "ui/actions/RVActions.h"

class TCustomViroZere;
class TCustomViroZereEdit;
class TGraphic;
class TStream;
class TStringList;
class TrvActionSave;
class TrvActionSaveAs;
class TrvActionNew;
struct TRVATextFile;
struct TRVADetectedFile;

// ---- formats and filters ---------------------------------------------------------------------------

using TrvFileImportFilterSet = TSet<TrvFileImportFilter, 16>;
using TrvFileOpenFilterSet = TrvFileImportFilterSet;
using TrvFileExportFilterSet = TSet<TrvFileExportFilter, 16>;
using TrvFileSaveFilterSet = TrvFileExportFilterSet;

// The formats of the table of document formats' dialog entries: every one of Insert File and
// Export, and those a document is opened from and saved in.
TrvFileImportFilterSet AllFileImportFilters();
TrvFileOpenFilterSet AllFileOpenFilters();
TrvFileExportFilterSet AllFileExportFilters();
TrvFileSaveFilterSet AllFileSaveFilters();

// The installed office text converters as the file commands use them: their filter lists, an
// import into RTF (read from Stream afterwards) and an export of a document. Made for one insert
// or export.
class TRVAOfficeConverter {
 public:
  virtual ~TRVAOfficeConverter() = default;
  // "Name (*.a)|*.a|..." of the import or the export converters.
  virtual UnicodeString GetImportFilter() = 0;
  virtual UnicodeString GetExportFilter() = 0;
  // Converts FileName to RTF in Stream with converter Index; false when it failed.
  virtual bool ImportRTF(const UnicodeString& FileName, int Index) = 0;
  virtual TStream* Stream() = 0;
  // Writes the viewer's document to FileName with converter Index.
  virtual bool ExportRV(const UnicodeString& FileName, TCustomViroZere* Viewer, int Index) = 0;
  // The converter's own progress handler (the commands route progress to the editor only
  // without one).
  virtual bool HasOnConverting() const = 0;
  virtual void SetOnConverting(std::function<void(int Percent)> Handler) = 0;
};

// Number of occurrences of Ch in S.
int CountChar(char16_t Ch, const UnicodeString& S);
// The filter text of the open and insert dialogs for Formats, the mapping list filled (one entry
// per pair the builder added: the format, or -1..-n for the pairs of the custom filter); the
// converter's pairs (insert only) follow without entries.
UnicodeString GetOpenFilter(const TrvFileImportFilterSet& Formats, std::vector<int>& Mapping,
                            const UnicodeString& CustomFilter, TRVAControlPanel* Panel, TRVAOfficeConverter* Converter);
// The format of the 0-based dialog filter index K, with the custom pair's 1-based number or the
// 0-based converter number in Index (0 for the others).
void GetOpenFormatFromFilterIndex(const std::vector<int>& Mapping, int K, TrvFileImportFilter& Format, int& Index);
UnicodeString GetSaveFilter(const TrvFileExportFilterSet& Formats, std::vector<int>& Mapping,
                            const UnicodeString& CustomFilter, TRVAControlPanel* Panel, TRVAOfficeConverter* Converter);
void GetSaveFormatFromFilterIndex(const std::vector<int>& Mapping, int K, TrvFileExportFilter& Format, int& Index);
// The 1-based dialog filter index showing a remembered save format (for the custom format, its
// pair CustomIndex); 0 when the list has none.
int GetFilterIndexOfSaveFormat(const std::vector<int>& Mapping, TrvFileSaveFilter Format, int CustomIndex);
// Whether saving Editor's document in Format loses something it holds (what the lost-format
// question warns of): text keeps characters, tabs and line ends; a page keeps text, lists,
// tables, pictures and links but no headers, footers, notes, boxes, fields or page breaks; RTF
// keeps everything the program makes but controls and notes inside notes, headers and footers.
// Another program's format (written through a converter) always may.
bool DocumentLosesInFormat(TCustomViroZereEdit* Editor, TrvFileSaveFilter Format);
// The text of a file's error box: the first line of the catalogue's message Heading (its generic
// reasons left out), the file when known, and the reason.
UnicodeString RVAFileErrorText(TRVAMessageID Heading, const UnicodeString& FileName, const UnicodeString& Reason,
                               TRVAControlPanel* Panel);
// Fills the table of document formats with the commands' own steps: RVF, RTF, text, the writing
// of DOCX and HTML, the insertion of HTML and XML, the custom operation and the converters.
// Called by RegisterActions().
void RegisterFileCommandFormats();

// ---- text files ---------------------------------------------------------------------------------

// Writes the document as text in CodePage (1200: UTF-16, CP_UTF8: UTF-8, 0: the document's
// default), lines wrapped at LineWidth, in Form: CR LF or LF line ends, and for UTF-8 a byte-order
// mark or none (UTF-16 always has its mark, a one-byte code page none).
bool SaveTextFile(const UnicodeString& FileName, TCustomViroZereEdit* Editor, int LineWidth, TRVCodePage CodePage,
                  const TRVATextForm& Form);

// Formats a document whose content was replaced: through the page-layout editor that holds it
// when there is one, else a full format of the editor and its headers and footers.
void RVAFormatDocument(TCustomViroZereEdit* Editor);

// ---- the record of a document ----------------------------------------------------------------------

// What the save action remembers of one editor's document.
class TrvaDocumentInfo {
 public:
  TrvaDocumentInfo() = default;
  virtual ~TrvaDocumentInfo() = default;
  // Called after a document was created or loaded (a descendant refreshes what it keeps).
  virtual void Update() {}

  TCustomViroZereEdit* rve = nullptr;  // not owned
  // The full file name, or the panel's DefaultFileName for a new document.
  UnicodeString FileName;
  TrvFileSaveFilter FileFormat = ffeRVF;
  // 1-based custom filter pair when FileFormat is ffeCustom.
  int CustomFilterIndex = 0;
  // The name is real (chosen or loaded); false for a new document and after a failed save.
  bool Defined = false;
  // The lost-format warning was accepted for LFWFileFormat (and LFWCustomFilterIndex), the last
  // format it was accepted for.
  bool LFWarned = false;
  TrvFileSaveFilter LFWFileFormat = ffeRVF;
  int LFWCustomFilterIndex = 0;
  // Every format (with its custom pair) the warning was accepted for, or the document was read
  // from: none of them is asked about again for this document.
  std::vector<std::pair<TrvFileSaveFilter, int>> LFWAccepted;
  // Code page of a text document (0: not chosen yet).
  TRVCodePage CodePage = 0;
  // The form its text files are written in: the one of the text file it was read from, else the
  // desktop's.
  TRVATextForm TextForm;
};

// ---- new and open --------------------------------------------------------------------------------

class TrvActionCustomNew : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionCustomNew, TrvAction)
 public:
  explicit TrvActionCustomNew(TComponent* AOwner);
  ~TrvActionCustomNew() override;
  bool RequiresMainDoc() const override { return true; }
  // The save action (null: the first one the owner owns); forgotten when it is destroyed.
  TrvActionSave* GetActionSave() const { return FActionSave; }
  void SetActionSave(TrvActionSave* Value);
  // The save action in force; raises "TrvActionSave object is not assigned!" when none.
  TrvActionSave* GetSaveAction() const;
  // Resets the editor (and its header, footer and note documents) to the panel's defaults.
  virtual void Reset(TCustomViroZereEdit* Editor);
  TNotifyEvent OnNew;

 protected:
  // Clears the editor and resets it, as New and Open do before they fill it.
  void ResetOne(TCustomViroZereEdit* Editor);
  // After the content changed: the record told, view events, format, unused styles deleted.
  void AfterDocumentReplaced(TCustomViroZereEdit* Editor);
  TrvActionSave* FActionSave = nullptr;
};

class TrvActionNew : public TrvActionCustomNew {
  TAVRELO_PERSISTENT(TrvActionNew, TrvActionCustomNew)
 public:
  explicit TrvActionNew(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void Reset(TCustomViroZereEdit* Editor) override;
  // The templates a new document gets when its editor uses style templates (copied in).
  TRVStyleTemplateCollection* GetStyleTemplates() const { return FStyleTemplates.get(); }
  void SetStyleTemplates(TRVStyleTemplateCollection* Value);
  void ConvertToPixels() override;
  void ConvertToTwips() override;
  // The style sheets of the editor's extra documents reset to their templates; with OnlyEmpty
  // only those of empty documents.
  void ResetExtraStyleSheets(TCustomViroZereEdit* Editor, bool OnlyEmpty);

 private:
  std::unique_ptr<TRVStyleTemplateCollection> FStyleTemplates;
};

class TrvActionOpen : public TrvActionCustomNew {
  TAVRELO_PERSISTENT(TrvActionOpen, TrvActionCustomNew)
 public:
  explicit TrvActionOpen(TComponent* AOwner);
  ~TrvActionOpen() override;
  void ExecuteTarget(TObject* Target) override;
  // The Open dialog, after the close question of the editor's document: true with the file
  // chosen, its entry's format and the entry's custom index. ExecuteTarget loads what it answers.
  bool ChooseFile(TCustomViroZereEdit* Editor, UnicodeString& FileName, TrvFileOpenFilter& FileFormat,
                  int& CustomFilterIndex);
  // Loads FileName into the editor in FileFormat (ffiCustom: through the panel's custom file
  // operation with CustomFilterIndex) and records it in the save action. Done, with whether a
  // text file went in in pieces; cancelled at the code page question or stopped while it read
  // (nothing told); or failed (told, with its reason when the command knows one). Detected: what
  // the file holds when the caller told it already (null: told here).
  TRVAFileOutcome LoadFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName, int CustomFilterIndex,
                           TrvFileOpenFilter FileFormat, const TRVADetectedFile* Detected = nullptr);

  UnicodeString DialogTitle, InitialDir, CustomFilter;
  TrvFileOpenFilterSet Filter = AllFileOpenFilters();
  int LastFilterIndex = 1;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName,
                     TrvFileOpenFilter FileFormat, int CustomFilterIndex)>
      OnOpenFile;
  // Raised when LoadFile starts on a file, before anything is checked or changed.
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName)> OnLoading;
  // Adds a text file read by a text entry in place of AddTextFile (the program's window: a large
  // one in pieces, with its progress shown): done (and whether in pieces), failed, or cancelled
  // when the person stopped it (the load is called off, no error told).
  std::function<TRVAFileOutcome(TCustomViroZereEdit* Editor, const UnicodeString& FileName, TRVATextFile& File)>
      OnAddTextFile;
  // The memory a text file opened may take, in bytes (empty: the machine's available memory).
  std::function<std::int64_t()> AvailableMemory;
  // The New action whose Reset clears the editor (null: the first one the owner owns).
  TrvActionNew* GetActionNew() const { return FActionNew; }
  void SetActionNew(TrvActionNew* Value);
  // Whether the last LoadFile was cancelled at the code page question or stopped while it read
  // (tests, for a load the dialog started).
  bool LastLoadCancelled() const { return FLastLoad.Kind == TRVAFileOutcome::Cancelled; }
  // Why the last LoadFile failed, when the command knows (a text file too large for the memory or
  // no text, a read refused in words, the custom operation's reason); empty when it did not.
  const UnicodeString& LastLoadError() const { return FLastLoad.Reason; }

 private:
  TrvActionNew* FindActionNew() const;
  TrvActionNew* FActionNew = nullptr;
  TRVAFileOutcome FLastLoad;
};

// ---- insert file and picture ----------------------------------------------------------------------

class TrvActionCustomIO : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionCustomIO, TrvAction)
 public:
  explicit TrvActionCustomIO(TComponent* AOwner) : TrvAction(AOwner) {}
  UnicodeString DialogTitle, InitialDir;
  // The last file used.
  UnicodeString FileName;
  bool AutoUpdateFileName = true;

 protected:
  int FLastFilterIndex = 1;
};

class TrvActionCustomFileIO : public TrvActionCustomIO {
  TAVRELO_PERSISTENT(TrvActionCustomFileIO, TrvActionCustomIO)
 public:
  explicit TrvActionCustomFileIO(TComponent* AOwner) : TrvActionCustomIO(AOwner) {}
  UnicodeString CustomFilter;
  // Given to the office converters the command makes: called each time one of their conversions
  // has ended (the window then does what waited for it).
  std::function<void()> OnConversionEnded;
};

class TrvActionInsertFile : public TrvActionCustomFileIO {
  TAVRELO_PERSISTENT(TrvActionInsertFile, TrvActionCustomFileIO)
 public:
  explicit TrvActionInsertFile(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  // Inserts FileName at the caret of the editor; true on success (a cancelled code page or an
  // insertion stopped by the person counts as one). Failures are told in a message box unless
  // Silent. Detected: what the file holds when the caller told it already (null: told here).
  bool InsertFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName, bool Silent,
                  TRVAOfficeConverter* Converter, int ConverterOrCustomIndex, TrvFileImportFilter FileFormat,
                  const TRVADetectedFile* Detected = nullptr);
  // Files dropped on an editor (its OnDropFiles): every one but a picture is inserted at the drop
  // point as what it holds (told once by the table of document formats: a document format through
  // its reader, text with Open's code page question, an office document through the import
  // converter of what it holds; Converter null: the installed ones) and taken out of Files;
  // pictures stay for the editor's own drop.
  // True when a file was inserted.
  bool InsertDroppedFiles(TCustomViroZereEdit* Editor, TStringList* Files, TRVAOfficeConverter* Converter = nullptr);
  TrvFileImportFilterSet Filter = AllFileImportFilters();
  // Raised when InsertFile starts on a file, before anything is checked or changed.
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName)> OnLoading;
  // Inserts a text file read by a text entry in place of InsertTextFile (the program's window: a
  // large one in pieces, with its progress shown): done, failed, or cancelled when the person
  // stopped it (nothing inserted, no error told).
  std::function<TRVAFileOutcome(TCustomViroZereEdit* Editor, const UnicodeString& FileName, TRVATextFile& File)>
      OnInsertTextFile;
  // Raised when InsertFile has inserted a file (from the dialog or dropped), not when it failed or
  // was stopped.
  std::function<void(TCustomViroZereEdit* Editor, const UnicodeString& FileName)> OnInserted;
  // Given what inserts an office document asked for while another conversion runs (one runs at
  // a time, with the window's events); the window calls it once that conversion has ended. The
  // insertion then counts as done. Without it, such an insertion fails and says why.
  std::function<void(std::function<void()> Later)> OnConverterBusy;
  // Why the last InsertFile refused a file when it knows (a text file too large for the memory
  // or no text, the memory ran out, nested too deep); empty when it did not.
  const UnicodeString& LastLoadError() const { return FLastLoadError; }

 private:
  // The dialog's road: the file chosen, then inserted.
  void ChooseAndInsert(TCustomViroZereEdit* Editor);
  // InsertFile's work, which may run out of memory before the read starts.
  bool InsertFileAs(TCustomViroZereEdit* Editor, const UnicodeString& FileName, bool Silent,
                    TRVAOfficeConverter* Converter, int ConverterOrCustomIndex, TrvFileImportFilter FileFormat,
                    const TRVADetectedFile* Detected);
  // Memory ran out before a read started: said in a box with the file when known (unless Silent).
  void TellMemoryRanOut(const UnicodeString& FileName, bool Silent);
  // Inserts a file as what it holds, told already.
  bool InsertFileOfType(TCustomViroZereEdit* Editor, const UnicodeString& FileName, const TRVADetectedFile& File,
                        bool Silent, TRVAOfficeConverter* Converter);
  UnicodeString FLastLoadError;
};

class TrvActionInsertPicture : public TrvActionCustomIO {
  TAVRELO_PERSISTENT(TrvActionInsertPicture, TrvActionCustomIO)
 public:
  explicit TrvActionInsertPicture(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  bool AllowedInTextUI() const override { return false; }
  void ConvertToPixels() override;
  void ConvertToTwips() override;
  // Inserts the picture of FileName at the caret of the innermost editor being edited, as the
  // command does after its dialog; false when it could not be read (told) or was refused.
  bool InsertPictureFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName);

  // Empty: the picture types the graphic handler reads.
  UnicodeString Filter;
  UnicodeString DefaultExt = u"bmp";
  TRVVAlign VAlign = rvvaBaseline;
  bool StoreFileNameInItemName = false;
  // Lengths in the panel's UnitsProgram; MaxImageSize 0: no limit.
  int MaxImageSize = 0;
  int Spacing = 0, OuterHSpacing = 0, OuterVSpacing = 0, BorderWidth = 0;
  TColor BorderColor = clBlack;
  TColor BackgroundColor = clNone;
  // May replace the picture; setting it to null stops the insertion.
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, std::unique_ptr<TGraphic>& Picture,
                     const UnicodeString& FileName)>
      OnInserting;
};

// ---- save, save as, export -----------------------------------------------------------------------

using TrvaDocumentFileChangeEvent =
    std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName,
                       TrvFileSaveFilter FileFormat, bool IsNew)>;

class TrvActionSave : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionSave, TrvAction)
 public:
  explicit TrvActionSave(TComponent* AOwner);
  ~TrvActionSave() override;
  bool RequiresMainDoc() const override { return true; }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;

  // The record of the editor's document: its index (-1 when none), the record itself (or null).
  int FindDoc(TCustomViroZereEdit* Editor) const;
  TrvaDocumentInfo* GetDoc(TCustomViroZereEdit* Editor) const;
  // What a record is set for: a new document (its name no real one); a document named without
  // being read or written; one read from its file (saving it back in its format is not asked
  // about); one named and written now, the lost-format question asked already.
  enum class TState { New, Named, Read, SaveNow };
  // Creates the record when missing and sets it for State; a document written now is saved, the
  // others raise OnDocumentFileChange. The record's index.
  int SetDocInfo(TCustomViroZereEdit* Editor, const UnicodeString& FileName, TrvFileSaveFilter FileFormat,
                 int CustomFilterIndex, TState State, TRVCodePage CodePage = 0);
  // The record of a new document: the panel's default name, format and custom pair.
  void SetNewDocInfo(TCustomViroZereEdit* Editor);
  void RemoveDoc(TCustomViroZereEdit* Editor);
  // Saves the document of record Index; true when it was written. A save the user called off (the
  // lost-format or code page question, the save-as dialog) is false and writes nothing.
  bool SaveDoc(int Index, bool NoLostFormatQuestion);
  // The save-changes question before the document is replaced or closed: true when it may go.
  bool CanCloseDoc(TCustomViroZereEdit* Editor);
  // The records, made on first use.
  std::vector<std::unique_ptr<TrvaDocumentInfo>>& Documents();
  int DocumentCount() const { return static_cast<int>(FDocuments.size()); }
  TrvaDocumentInfo* Document(int Index) const { return FDocuments.at(static_cast<std::size_t>(Index)).get(); }
  // The save-as action (null: the first one the owner owns); forgotten when it is destroyed.
  TrvActionSaveAs* GetActionSaveAs() const { return FActionSaveAs; }
  void SetActionSaveAs(TrvActionSaveAs* Value);
  // The lost-format question for FileName in Format (custom pair Index), unless Editor's document
  // holds nothing the format loses or Info accepted it already; true when the save may go on
  // (Info then remembers the answer).
  bool AskLostFormat(TCustomViroZereEdit* Editor, TrvaDocumentInfo* Info, const UnicodeString& FileName,
                     TrvFileSaveFilter Format, int Index);

  UnicodeString FileTitle;
  UnicodeString ImagePrefix = u"img";
  TRVSaveOptions SaveOptions;
  bool CreateDirectoryForHTMLImages = true;
  TrvFileSaveFilterSet LostFormatWarning{ffeRTF, ffeTextANSI, ffeTextUnicode, ffeCustom, ffeHTMLCSS};
  bool DisableWhenUnmodified = false;
  bool SuppressNextErrorMessage = false;
  TrvaDocumentFileChangeEvent OnDocumentFileChange;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName,
                     TrvFileSaveFilter FileFormat, int CustomFilterIndex)>
      OnSaving;

 private:
  TrvActionSaveAs* GetSaveAsAction() const;
  void DoDocumentFileChange(TrvaDocumentInfo* Info);
  std::vector<std::unique_ptr<TrvaDocumentInfo>> FDocuments;
  TrvActionSaveAs* FActionSaveAs = nullptr;
};

class TrvActionSaveAs : public TrvActionCustomFileIO {
  TAVRELO_PERSISTENT(TrvActionSaveAs, TrvActionCustomFileIO)
 public:
  explicit TrvActionSaveAs(TComponent* AOwner);
  ~TrvActionSaveAs() override;
  bool RequiresMainDoc() const override { return true; }
  void ExecuteTarget(TObject* Target) override;
  // As ExecuteTarget for the editor: true when the document was written.
  bool SaveAs(TCustomViroZereEdit* Editor);
  TrvActionSave* GetActionSave() const { return FActionSave; }
  void SetActionSave(TrvActionSave* Value);
  TrvFileSaveFilterSet Filter = AllFileSaveFilters();

 private:
  TrvActionSave* FActionSave = nullptr;
};

class TrvActionExport : public TrvActionCustomFileIO {
  TAVRELO_PERSISTENT(TrvActionExport, TrvActionCustomFileIO)
 public:
  explicit TrvActionExport(TComponent* AOwner);
  bool RequiresMainDoc() const override { return true; }
  void ExecuteTarget(TObject* Target) override;
  // Writes one export; true on success (a cancelled code page counts as one). Failures are told.
  bool ExportToFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName, TRVAOfficeConverter* Converter,
                    int ConverterOrCustomIndex, TrvFileExportFilter ExportFormat);
  TrvFileExportFilterSet Filter = AllFileExportFilters();
  UnicodeString FileTitle;
  UnicodeString ImagePrefix = u"img";
  TRVSaveOptions SaveOptions;
  bool CreateDirectoryForHTMLImages = true;
};
