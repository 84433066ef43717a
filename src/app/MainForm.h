// The program's main window: one page-layout editor per document tab, the rulers and the page
// thumbnails bound to the current tab's editor, opening, saving and exporting routed by what a
// file holds, and the commands around them (menus, tool bars, status bar, localizing).
//
// The tabs, editors, start-up, command line, hand-over and closing live in MainForm.cpp; the
// routing of files in MainFormFiles.cpp; the commands, tool bars, status bar and localizing in
// MainFormCommands*.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/document/RVItem.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/foundation/RVTypes.h"
#include "engine/print/PtblRVData.h"
#include "platform/base/Types.h"
#include "platform/ui/Input.h"
#include "platform/ui/MainWindow.h"
#include "spelling/RVHunSpell.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/companions/RVRulerBase.h"

class TBasicAction;
class TActionList;
class TCustomImageList;
class TCustomViroZereEdit;
class TInputHold;
class TMemoryStream;
class TPanel;
class TPopupMenu;
class TRVAPopupMenu;
class TRVHunSpell;
class TRVOfficeConverter;
class TRulerItemSelector;
class TSRVPageScroll;
class TSRVSkinManager;
class TSRVTabSet;
class TSRVToolButton;
class TSViroZereEdit;
class TSclRVRuler;
class TStream;
class TStrings;
struct TRVAFileJob;
class TrvActionExport;
class TrvActionNew;
class TrvActionOpen;
class TrvActionSave;
class TrvActionSaveAs;
class TsrvActionPrint;
class TsrvActionQuickPrint;
class TsrvActionThumbnails;
class TRVStyle;
struct TCommandRecord;

// Tool-bar strip, tool bars, menus, status bar (the commands' part fills these in).
class TCoolBar;
class TToolBar;
class TStatusBar;
class TProgressBar;
class TMainMenu;
class TMenuEntry;
class TToolButton;
class TWidgetComboBox;
class TRVStyleTemplateComboBox;
class TSRVToolWindow;
class TrvaFindDialog;
class TsrvActionPageFormat;
class TSRVImageSet;
class TCustomAction;
class TFontInfo;

// Posted to the main window: the caret's line and column go to the status bar.
constexpr Cardinal WM_MAIN_LINECOLPANELS = WM_USER + 0x300;
// Posted to the main window when a conversion through the office converter has ended: what was
// asked for meanwhile (closing the window, files handed over) is done now.
constexpr Cardinal WM_MAIN_CONVERSIONENDED = WM_USER + 0x301;

class TMainForm : public TMainWindowForm {
 public:
  explicit TMainForm(TComponent* AOwner);
  ~TMainForm() override;

  // ==== the window's life, tabs and documents (MainForm.cpp) ====
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  // Opens every path of a command line (Args[0] is the program and is skipped); true when at
  // least one path was opened. With no list, the process's own arguments (SetProgramArguments).
  bool ParseCMD(const std::vector<UnicodeString>* Args = nullptr);
  // A command line handed over by a second start: its paths open in new tabs, and the window
  // comes to the front. During a conversion they wait for its end and open then, in order.
  void WMCopyData(const std::vector<UnicodeString>& Args);
  void SetProgramArguments(std::vector<UnicodeString> Args) { FProgramArguments = std::move(Args); }
  // Raised after the paths of a command line (or a hand-over) were opened.
  std::function<void(TObject* Sender)> OnCommandLineHandled;
  // Opens Paths in order, the first into the current tab when asked (or when that tab holds an
  // untouched empty document), each other in a tab of its own; a tab made for a file that did
  // not open goes again (memory running out on the way too, told in words). True when at least
  // one opened.
  bool OpenPaths(const std::vector<UnicodeString>& Paths, bool FirstIntoCurrentTab);

  // The New and Open commands: a new document in a tab of its own; the file chosen in the Open
  // dialog in a tab of its own, which holds a new document while the dialog is up and goes again
  // when nothing opened (during a conversion the file waits for its end instead).
  void NewDocument(TObject* Sender);
  void OpenDocument(TObject* Sender);
  void NewEditorTab();
  void ActivateEditorTab(int Value);
  int TabCount() const;
  // The current tab's index and a tab's caption (as the tab strip shows them).
  int ActiveTabIndex() const;
  UnicodeString TabCaption(int Index) const;
  // The page-layout editor of the current tab (null only while a tab is removed), and its inner
  // editor (null while none).
  TSViroZereEdit* ActiveTabEditor() const { return ActiveEditor; }
  TCustomViroZereEdit* ActiveInnerEditor() const;
  TrvaDocumentInfo* FindDocumentInfo(TCustomViroZereEdit* Editor) const;
  TrvaDocumentInfo* ActiveDocumentInfo() const;
  static int TabImageIndex(bool IsNew, TrvFileSaveFilter FileFormat, bool Modified);
  // The control panel of the window's commands (language, units, settings of the actions).
  TRVAControlPanel* ControlPanel() const { return RVAControlPanel1; }

  // ==== spelling (MainForm.cpp) ====
  // Names every spelling dictionary of Folder (the system's when empty), those of
  // SpellingLanguages() first and preferred, each loading its words at the first word that needs
  // it, and starts live spelling on the open documents. The folder is taken at the first call
  // only.
  void LoadDictionaries(const UnicodeString& Folder = UnicodeString());
  // The languages of the dictionaries named, in their order (the options' spelling page lists
  // them): every installed one, in every interface language.
  std::vector<UnicodeString> DictionaryLanguages() const;
  bool DictionariesLoaded() const { return FDictionariesLoaded; }

  // ==== files (MainFormFiles.cpp) ====
  // Builds the filters of Open, Save As and Export (the converters' and ours).
  void BuildFileFilters();
  // The PDF format's writing step: the job's document handed to the program's ExportToPdf. The
  // export form tells its own failures and a cancel is none: either is a job called off; a
  // document that could not be handed over is a failure, its reason the job's Error.
  bool WritePdf(TRVAFileJob& Job);
  // What the program gives the window: the forms of the Tools and Help menus (ShowConfigForm
  // answers the options form's modal result), and export to PDF (given the document as RVF and
  // the file to write, answers whether the PDF was written: false when cancelled or failed).
  // Each unset, its command does nothing; without ExportToPdf PDF export is not offered (the
  // filters are built after).
  struct TProgramServices {
    std::function<bool(TStream* Document, const UnicodeString& FileName)> ExportToPdf;
    std::function<int()> ShowConfigForm;
    std::function<void()> ShowAboutForm, OpenHelpPage, StartManualUpdateCheck;
  };
  void SetProgramServices(TProgramServices Services) { FServices = std::move(Services); }
  // The system's error Error in words: the catalogue's for a full or read-only disk, else the
  // system's own text.
  static UnicodeString SystemErrorText(int Error);

  // ==== commands and languages (MainFormCommands*.cpp, MainFormLanguage.cpp) ====
  void Localize();
  // Switches every text of the window and of the toolkit's own windows to the language of this
  // English or native name at once; false, changing nothing, for a name that is no language.
  // (The options form stores the choice and follows by itself.)
  bool SwitchLanguage(const UnicodeString& Name);
  // The language the program starts in: the stored choice when it names a language, else the
  // desktop's (the first of LANGUAGE's list that is one of ours, else the locale of LC_ALL,
  // LC_MESSAGES or LANG, the first set) when it is one of ours, else Russian.
  static UnicodeString StartLanguage(const UnicodeString& Stored);
  // The icon set of the options form (0: classic, 1: updated) on the bars, menus and editors.
  void ApplyIconSet(int IconSet);
  // The window's command of an action class (null when it has none).
  TCustomAction* FindCommand(const TClassInfo& Class) const;
  template <typename T>
  T* Command() const {
    return dynamic_cast<T*>(FindCommand(T::StaticClassInfo()));
  }
  // The same by the class's name, for tests and scripts that name a command.
  TCustomAction* FindCommand(const UnicodeString& ClassName) const;

 protected:
  void Resize() override;
  void Dispatch(TMessage& Message) override;

 private:
  // The tests' view of the window's parts and state (tests/app/MainFormProbe.h).
  friend class TMainFormProbe;

  // ==== document tabs and editors (MainForm.cpp) ====
  void OpenFilesTimer(TObject* Sender);
  // The languages whose dictionaries are loaded: the interface's, and English and Russian as the
  // spelling options ask.
  std::vector<UnicodeString> SpellingLanguages() const;
  // After a change of the interface's language or of the spelling options: once the dictionaries
  // have been named, the languages in use now are preferred, a dictionary installed since is
  // named too, and the open documents are checked again with it.
  void SpellingLanguagesChanged();
  // Where every document that arrives ends (opened, handed over, inserted, dropped, made new) and
  // where the dictionaries' load and the spelling options send the open ones: the live check of
  // Edit's document starts again from its beginning, while live spelling is on and the
  // dictionaries are loaded (their load starts it on the documents opened before).
  void StartLiveCheck(TCustomViroZereEdit* Edit);
  void RemoveEditorTab(int Index);
  void BindActiveEditor();
  int IndexOfEditor(TCustomViroZereEdit* Editor) const;
  void UpdateTabImage(TSViroZereEdit* Editor);
  void SRVTabSet1Change(TObject* Sender);
  void SRVTabSet1CloseTab(TSRVTabSet* Sender, int TabIndex, bool& CanClose);
  void SRVTabSet1TabMove(TSRVTabSet* Sender, int NewTabIndex, int OldTabIndex);
  void SViroZereEdit1Change(TObject* Sender);
  void rvActionSave1DocumentFileChange(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName,
                                       TrvFileSaveFilter FileFormat, bool IsNew);
  void WMEnterSizeMove(TObject* Sender);
  void WMExitSizeMove(TObject* Sender);
  // Places the tab strip, the thumbnails, the rulers and the editors in the client area.
  void LayoutClientArea();
  // Whether the current tab holds a new document nobody has typed into.
  bool ActiveTabIsUntouched() const;
  // A message box naming the file (when known) and why it could not be opened or saved.
  void ReportFileError(const UnicodeString& FileName, const UnicodeString& Reason, bool Saving);
  // Memory ran out before a read started: said in words, with the file when known.
  void ReportMemoryRanOut(const UnicodeString& FileName);
  // Tells of a settings file that could not be read whole and was kept aside: the one found at
  // start, then each one found later.
  void ReportKeptAsideSettings();
  // The program's own files that could not be read and were set aside since the last report
  // (the icon cache, the word list, the lists of converters), told in one message.
  void ReportSetAsideFiles();
  static UnicodeString WhyUnreadable(const UnicodeString& FileName);
  static UnicodeString WhyUnwritable(const UnicodeString& FileName);

  // ==== opening, saving and export routing (MainFormFiles.cpp) ====
  void RVAControlPanel1CustomFileOperation(TBasicAction* Sender, TCustomViroZereEdit* Edit,
                                           const UnicodeString& FileName, TRVAFileOperation Operation,
                                           TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex,
                                           TRVAFileOutcome& Outcome);
  int FindImportConverterIndex(const UnicodeString& Mask);
  int FindExportConverterIndex(const UnicodeString& Mask);
  void rvcConverting(TObject* Sender, int Percent);
  // Decodes a text file's text in slices of TextSliceBytes, the window answering before the first
  // and after each (the progress bar showing the share decoded in its first TextDecodeShare
  // percent); false when Escape (or a request to close the window) stopped it.
  bool DecodeTextInSlices(TRVATextDecoder& Text, TInputHold& Hold);
  // The progress bar's share for Done of Total characters added or inserted, after the decoding's.
  void ShowPieceProgress(std::size_t Done, std::size_t Total);
  // Decodes a text file's text in slices and adds it to the editor as the text loaders do
  // (paragraphs at its line breaks, the given styles), in pieces, with the progress bar and the
  // file named in the status bar. The window paints between the slices and the pieces and Escape
  // stops the reading: the editor is then emptied and the answer is false.
  bool AddTextInPieces(TCustomViroZereEdit* Edit, TRVATextDecoder& Decoder, int StyleNo, int ParaNo,
                       const UnicodeString& FileName);
  // Decodes a text file's text in slices and inserts it at the caret of Edit in pieces, as one
  // undo step, with the progress bar and the file named in the status bar. The window paints
  // between the slices and the pieces and Escape stops the insertion: what was inserted is taken
  // back (the undo list and the modified state as they were). The answer: Ready when it went in
  // whole, Stopped, or Refused by a place that takes no text.
  TRVATextFile::TOutcome InsertTextInPieces(TCustomViroZereEdit* Edit, TRVATextDecoder& Decoder,
                                            const UnicodeString& FileName);
  // Waits, as AddTextInPieces does, until the current tab's document is laid out and paginated
  // from the layout's timer, the progress bar showing the share laid out; false when Escape (or a
  // request to close the window) stopped it.
  bool FollowTextLayout(const UnicodeString& FileName);
  // The progress bar and the status bar's "reading" of FileName, shown from BeginReading to
  // EndReading (the editor's own progress is not shown meanwhile).
  void BeginReading(const UnicodeString& FileName);
  void EndReading();
  // Why the office converter's last conversion failed, in words where the code says more than a
  // number (called off, out of time, the target not written).
  UnicodeString ConverterFailure(bool Writing) const;
  // The converter's codes the window tells in words: the person called it off, the suite did not
  // finish in time, the suite's profile folder could be changed by another user, the converted
  // file could not replace the target.
  static constexpr int ConverterCancelled = -8, ConverterTimedOut = -4, ConverterUnsafeProfile = -9,
                       ConverterNotSaved = 4;

  // The memory the next text file may take, in bytes (the machine's available memory unless a
  // test says otherwise); a text file whose reading would need more (RVATextMemoryFactor times
  // its size) is refused.
  std::function<std::int64_t()> AvailableMemory;
  // A text file of LargeTextBytes or more is added to its document in pieces of about
  // TextPieceChars characters, split at line ends, the status bar's progress bar showing the
  // share done.
  std::size_t LargeTextBytes = std::size_t{4} << 20;
  std::size_t TextPieceChars = std::size_t{256} << 10;
  // Insert File inserts a text file of LargeTextBytes or more in pieces of about InsertPieceChars
  // characters: each piece is laid out as it goes in.
  std::size_t InsertPieceChars = std::size_t{256} << 10;
  // Before its pieces, such a file's bytes are decoded in slices of about TextSliceBytes, which
  // take the first TextDecodeShare percent of the progress bar. Each slice, and each piece, keeps
  // the window silent only briefly (a few milliseconds in a release build).
  std::size_t TextSliceBytes = std::size_t{256} << 10;
  static constexpr int TextDecodeShare = 10;
  TProgramServices FServices;

  // ==== components of the window ====
  TRVAControlPanel* RVAControlPanel1 = nullptr;
  TActionList* ActionList1 = nullptr;
  TSRVSkinManager* SRVSkinManager1 = nullptr;
  TSRVTabSet* SRVTabSet1 = nullptr;
  TSRVPageScroll* SRVPageScroll1 = nullptr;
  TPanel* Splitter1 = nullptr;
  TPanel* pnlEditors = nullptr;  // the editor area: rulers and editors
  TSclRVRuler* SclRVRuler1 = nullptr;
  TSclRVRuler* SclRVRuler2 = nullptr;
  TRulerItemSelector* RulerItemSelector1 = nullptr;
  TSViroZereEdit* SViroZereEdit1 = nullptr;
  TRVHunSpell* RVHunSpell1 = nullptr;
  TRVOfficeConverter* rvc = nullptr;
  std::unique_ptr<TCustomImageList> ilDocTypes;
  std::uintptr_t tmrOpenFiles = 0;                       // the one-shot timer's id on the window (0: not running)
  static constexpr unsigned OpenFilesAtTheLatest = 120;  // ms after the window showed
  static constexpr unsigned OpenFilesStep = 10;          // how often tmrOpenFiles looks whether the window was painted
  std::uintptr_t tmrDictionaries = 0;       // the timer loading the dictionaries after the files

  TrvActionNew* rvActionNew1 = nullptr;
  TrvActionOpen* rvActionOpen1 = nullptr;
  TrvActionSave* rvActionSave1 = nullptr;
  TrvActionSaveAs* rvActionSaveAs1 = nullptr;
  TrvActionExport* rvActionExport1 = nullptr;
  TsrvActionPrint* srvActionPrint1 = nullptr;
  TsrvActionQuickPrint* srvActionQuickPrint1 = nullptr;
  TsrvActionThumbnails* srvActionThumbnails1 = nullptr;

  // ==== state of the tabs ====
  std::vector<TSViroZereEdit*> Editors;
  TSViroZereEdit* ActiveEditor = nullptr;
  TBasicAction* SmartPopupAction = nullptr;
  int VToolButtonIndex = -1;
  bool UpdatingCombos = false;
  // The person chose the units in the units box: a language chosen later leaves them.
  bool FUnitsChosen = false;
  // What the font and style boxes were last set from: a caret move or an edit that leaves all of
  // it as it was (a typed key) leaves the boxes as they are, unless they show something else now
  // (a size typed into a box and not taken). A document read anew forgets it.
  struct TFontBoxesShown {
    TCustomViroZereEdit* Edit = nullptr;
    TRVStyle* Sheet = nullptr;
    int TextStyle = -1, ParaStyle = -1, TextTemplate = -1, ParaTemplate = -1, SizeDouble = 0;
    char16_t Separator = 0;
    bool operator==(const TFontBoxesShown&) const = default;
  };
  TFontBoxesShown FFontBoxesShown;
  UnicodeString FFontSizeShown;  // the size box's text as it was set

  // ======================================================================================
  // ==== commands, tool bars, status bar and localizing (MainFormCommands*.cpp) ====
  // The commands' part: its fields and helpers.
  TCoolBar* CoolBar1 = nullptr;
  TToolBar* ToolBar1 = nullptr;
  TToolBar* ToolBar2 = nullptr;
  TToolBar* ToolBar3 = nullptr;
  TToolBar* ToolBar4 = nullptr;
  TToolBar* ToolBar5 = nullptr;
  TToolBar* ToolBar6 = nullptr;
  TToolBar* ToolBar7 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TStatusBar* stat1 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TRVAPopupMenu* RVAPopupMenu1 = nullptr;

  // Makes the commands' components (actions other than the file commands above, menus, tool
  // bars, boxes, status bar); called by FormCreate before anything uses them.
  void CreateCommands();
  // Its steps: the actions of the tables with their keys, the tool bars' boxes, the other menus,
  // the tool bars and the main menu from the tables, the status bar, the commands' handlers.
  void CreateActions();
  void CreateCommandBoxes();
  void CreateCommandMenus();
  void CreatePageFormatMenu();
  void CreateToolBars();
  void CreateMainMenu();
  void CreateStatusBar();
  void ConnectCommandHandlers();
  // The tool-bar layout restored on the first show.
  void RestoreBandLayout();
  // The progress bar: shown at 0, set, hidden.
  void ProgressStart();
  void ProgressSet(int Percent);
  void ProgressEnd();
  // The margin display, zoom box, page and page-scroll panels brought in line with the active
  // editor; the boxes that follow the active editor pointed at it.
  void RefreshActiveEditorDisplays();
  void BindCommandBoxes();
  // Gives a cloned editor the handlers of the first editor (the commands' part of them).
  void AssignCommandHandlers(TSViroZereEdit* Editor);

  // Every command of the bars and menus, and the window's own entries and buttons, shows its
  // icon (MainFormIcons.h) in the look of the icon set (0: classic, 1: flat). The commands are
  // given their icons once for a set: the window's making gives them before the bars and menus
  // are made, so that no button or entry is told of each icon again.
  void ApplyCommandIcons(int IconSet);
  void ChangeImages(TCustomImageList* ilNormal, TCustomImageList* ilDisabled, TCustomImageList* ilMenuH,
                    TCustomImageList* ilMenuV, TCustomImageList* ilSearchToolWin, int IconStyle,
                    TColor SearchToolWinColor, TColor SearchToolWinFontColor, TColor SearchToolSelColor,
                    TColor SearchToolDownColor);
  void CoolBar1MouseUp(TObject* Sender);
  void WMSaveBandLayout();
  void SViroZereEdit1CurrentPageChange(TObject* Sender);
  void SViroZereEdit1PageScrolled(TObject* Sender);
  void SViroZereEdit1CaretMove(TObject* Sender);
  // The status bar's line and column of the caret in the active editor.
  void UpdateLineColPanels();
  // The same once the caret's move is on the screen: posted, so that a key's paint shows the
  // key's text without waiting for the bar (which is painted just after it). At once while the
  // window has no handle.
  void LaterLineColPanels();
  void SViroZereEdit1ChangeActiveEditor(TObject* Sender, TCustomViroZereEdit* Editor);
  void ShowHintInStatusBar(TObject* Sender);
  void SViroZereEdit1Progress(TObject* Sender, TRVLongOperation Operation, TRVProgressStage Stage,
                              std::uint8_t PercentDone);
  void SViroZereEdit1Printing(TObject* Sender, int PageCompleted, TRVPrintingStep Step);
  void SViroZereEdit1ZoomChanged(TObject* Sender);
  void cmbZoomChange(TObject* Sender);
  void RVAControlPanel1ViewChanged(TBasicAction* Sender, TCustomViroZereEdit* Edit);
  void cmbUnitsClick(TObject* Sender);
  void RVAControlPanel1MarginsChanged(TBasicAction* Sender, TCustomViroZereEdit* Edit);
  void RVAControlPanel1BackgroundChange(TBasicAction* Sender, TCustomViroZereEdit* Edit);
  void fdFind(TObject* Sender);
  void srvtwSearchClickButton(TObject* Sender, TSRVToolButton* Button);
  void SViroZereEdit1VMenuClickButton(TObject* Sender, TSRVToolButton* Button);
  void SViroZereEdit1HMenuClickButton(TObject* Sender, TSRVToolButton* Button);
  void UpdateSmartPopup();
  void SViroZereEdit1SmartPopupClick(TObject* Sender, TObject* Button);
  void ViroZereEdit1_KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void ViroZereEdit1_Jump(TObject* Sender, int id);
  void SViroZereEdit1ReadHyperlink(TObject* Sender, const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
                                   TRVLoadFormat DocFormat, int& StyleNo, TRVUnicodeString& ItemTag,
                                   TRVUnicodeString& ItemName);
  void SViroZereEdit1TableIconClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int PageNo);
  void SclRVRuler1MarginDblClick(TObject* Sender, TMarginType Margin);
  void pmFakeDropDownPopup(TObject* Sender);
  void ColorPickerShown(TObject* Sender);
  void ColorPickerHidden(TObject* Sender);
  void srvActionThumbnails1Executed(TObject* Sender);
  void SpellCheck1Click(TObject* Sender);
  void SViroZereEdit1SpellingCheck(TObject* Sender, const TRVUnicodeString& AWord, int StyleNo, bool& Misspelled);
  void RVAPopupMenu1LiveSpellGetSuggestions(TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit, const UnicodeString& Word,
                                            int StyleNo, TStrings* Suggestions);
  void RVAPopupMenu1LiveSpellIgnoreAll(TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit, const UnicodeString& Word,
                                       int StyleNo);
  void RVAPopupMenu1LiveSpellAdd(TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit, const UnicodeString& Word,
                                 int StyleNo);
  void RVHunSpell1SpellFormAction(TObject* Sender, const TRVUnicodeString& AWord, const TRVUnicodeString& AReplaceTo,
                                  TRVHunSpellFormAction AAction);
  void Config1Click(TObject* Sender);
  void HelpContentsClick(TObject* Sender);
  void CheckUpdatesClick(TObject* Sender);
  void AboutClick(TObject* Sender);
  // The commands' own parts (MainFormCommands.cpp, MainFormStatus.cpp).
  TRVStyleTemplateComboBox* cmbStyles = nullptr;
  TWidgetComboBox* cmbFont = nullptr;
  TWidgetComboBox* cmbFontSize = nullptr;
  TWidgetComboBox* cmbZoom = nullptr;
  TWidgetComboBox* cmbUnits = nullptr;
  TToolButton* btnPageFormat = nullptr;
  TPopupMenu* pmZoom = nullptr;
  TPopupMenu* pmPageFormat = nullptr;
  TPopupMenu* HintTableMenu = nullptr;
  TPopupMenu* pmFakeDropDown = nullptr;
  TSRVToolWindow* srvtwSearch = nullptr;
  TrvaFindDialog* fd = nullptr;
  std::vector<TsrvActionPageFormat*> PageFormatActions;
  // The two icon sets (classic and updated).
  std::shared_ptr<TSRVImageSet> ImageSet1, ImageSet2;
  // What the status bar shows as the hint line (the long part after "|").
  UnicodeString ApplicationHint;
  void SetApplicationHint(const UnicodeString& Hint);
  // One step of the browse buttons through the kind chosen in the search palette.
  void BrowseStep(bool Forward);
  void UpdateFontBoxes();
  void cmbFontClick();
  void cmbFontSizeClick();
  // The size of FontInfo as the size box shows it, in the interface language's decimal separator.
  UnicodeString TRVFontSizeText(TFontInfo* FontInfo) const;
  void RefreshPageFormatMenu();
  void LocalizeMenuEntry(TMenuEntry& Entry);
  // A new document's file name in the interface's language, also for the open documents that
  // have none of their own yet (their tabs show it).
  void LocalizeUntitledDocuments();
  // The control panel's and the toolkit's language (the texts follow with Localize).
  bool UseLanguage(const UnicodeString& Name);
  // The window's command of a record, made at the first call.
  TCustomAction* CommandOf(const TCommandRecord& Record);
  std::map<const TClassInfo*, TCustomAction*> FCommands;
  TToolButton* FDropDownButton = nullptr;
  TToolButton* FPickerButton = nullptr;
  TCustomImageList* FSmartPopupImages = nullptr;
  // The icon set whose icons the commands hold (-1: none yet).
  int FCommandIconSet = -1;
  // ==== end of the commands' part ====
  // ======================================================================================

  using TRVAMessageBoxFunc = std::function<int(const UnicodeString& Text, const UnicodeString& Caption, int Flags)>;
  void InstallFileErrorDetails();
  // The parts of the custom file operation: an office document opened through the import
  // converter of Mask (the one of what it holds), and a document written through an export
  // converter. Each answers its outcome: done, called off by the person (opening), or failed
  // with its reason.
  TRVAFileOutcome OpenThroughConverter(TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                                       const UnicodeString& Mask, TrvFileSaveFilter& SaveFormat,
                                       int& CustomFilterIndex);
  // Adds a text file read for Edit, a large one in pieces (AddTextInPieces): done (in pieces when
  // large: its layout is followed next), failed, or cancelled when the person stopped it.
  TRVAFileOutcome AddTextFileInPieces(TCustomViroZereEdit* Edit, const UnicodeString& FileName, TRVATextFile& File);
  // Inserts a text file read for Edit by Insert File, a large one in pieces (InsertTextInPieces).
  TRVAFileOutcome InsertTextFileInPieces(TCustomViroZereEdit* Edit, const UnicodeString& FileName, TRVATextFile& File);
  TRVAFileOutcome WriteThroughConverter(TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                                        int CustomFilterIndex);
  // Takes away the tabs made since the strip held Tabs (the last ones) with their editors, and
  // shows the tab Shown again; nothing when none was made.
  void DropTabsSince(int Tabs, int Shown);
  void PrepareEditor(TSViroZereEdit* Editor);
  void SetPrintTitle(const UnicodeString& FileName);
  // Loads a path into the active tab's editor, told by what the file holds; true when it loaded.
  bool LoadPathIntoActiveTab(const UnicodeString& Path);
  // Names the dictionaries of the folder not named yet and prefers SpellingLanguages(); true when
  // one was added.
  bool NameDictionaries();
  // The one road every opened document takes, from the command line, a second start's hand-over,
  // the Open dialog and the recent files alike: Path read into the active tab's editor by the Open
  // command in Format (ffiCustom: as what it holds, an office document through the custom
  // operation's converter), a large text's layout followed, the tab's record and picture brought
  // up to date, and the live check started. True when the document is there whole. Detected:
  // what the file holds when the caller told it already (null: told here when needed).
  bool OpenIntoActiveTab(const UnicodeString& Path, TrvFileOpenFilter Format, int CustomFilterIndex,
                         const TRVADetectedFile* Detected = nullptr);
  std::vector<UnicodeString> FProgramArguments;
  // The desktop's colours changed: the skinned controls take the skin of the new colours (the
  // commands' icons draw themselves in them).
  void DesktopColoursChanged();
  int FColoursHandler = 0;
  bool FShownOnce = false;
  unsigned FStartTicks = 0;
  // Until the dictionaries are loaded no word is said misspelt (none could be told right); read by
  // the live-spelling workers.
  std::atomic<bool> FDictionariesLoaded{false};
  // The export converter of each pair of the Save As and Export custom filters (1-based pair
  // k at k - 1); the converters whose format a built-in entry writes follow
  // the listed ones, reached only by documents they opened.
  std::vector<int> FSaveFilterConverters;
  // A text file is being read in pieces (the start's timers wait).
  bool FReadingText = false;
  // Asked for while a conversion ran, done once it has ended (WM_MAIN_CONVERSIONENDED): the
  // window closes; or, in the order asked for, the files handed over or chosen open, a file is
  // inserted, a document saved or exported.
  bool FCloseAfterConversion = false;
  std::vector<std::function<void()>> FAfterConversion;
  // Called when a conversion through the office converter has ended.
  void ConversionEnded();
  // Whether the command, asked for during a conversion, waits for its end: Save As, Export, and
  // Save of a document written through a converter or not saved yet.
  bool WaitsForConversion(TBasicAction* Action, TObject* Target) const;
};
