// The main window's tabs and editors: creation, switching, closing, the command line and the
// hand-over from a second start.
#include "app/MainForm.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "app/ProgramFormats.h"
#include "app/uSettings.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/FreeNotify.h"
#include "platform/base/NLS.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SafeSave.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/Widgets.h"
#include "spelling/RVHunSpell.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPageLayout.h"
#include "ui/actions/SRVActions.h"
#include "ui/companions/RVRuler.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SRVSkinManager.h"
#include "ui/companions/SRVSkins.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/companions/SclRVRuler.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace main_form_detail {

constexpr int TabStripHeight = 26;
constexpr int RulerSize = 26;
constexpr int SplitterWidth = 4;
// Where the system's dictionary packages put their .dic and .aff files.
const char16_t* const DictionaryFolder = u"/usr/share/hunspell";

// The pictures of the tab images, one per TRVATabIcon: a page, with a coloured band for RVF
// (blue), RTF (green) and text (grey); then each again with a dot, when modified.
std::unique_ptr<TCustomImageList> MakeDocTypeImages() {
  auto list = std::make_unique<TCustomImageList>(16, 16);
  const TColor bands[RVATabIconCount] = {TColor(0xC0C0C0), TColor(0xC06020), TColor(0x20A040), TColor(0x808080)};
  for (int modified = 0; modified < 2; ++modified)
    for (int kind = 0; kind < RVATabIconCount; ++kind) {
      TBitmap bmp;
      bmp.SetPixelFormat(pf24bit);
      bmp.SetSize(16, 16);
      TCanvas* c = bmp.GetCanvas();
      c->Brush().SetColor(clFuchsia);
      c->FillRect(TRect(0, 0, 16, 16));
      c->Pen().SetColor(TColor(0x606060));
      c->Brush().SetColor(clWhite);
      c->Rectangle(TRect(2, 1, 14, 15));
      c->Brush().SetColor(bands[kind]);
      c->FillRect(TRect(3, 2, 13, 5));
      c->Pen().SetColor(TColor(0xA0A0A0));
      for (int y = 7; y <= 12; y += 2) {
        c->MoveTo(4, y);
        c->LineTo(12, y);
      }
      if (modified) {
        c->Pen().SetColor(TColor(0x0000D0));
        c->Brush().SetColor(TColor(0x0000D0));
        c->Ellipse(TRect(9, 9, 15, 15));
      }
      list->AddMasked(&bmp, clFuchsia);
    }
  return list;
}

UnicodeString FilePart(const UnicodeString& FileName) {
  const std::size_t slash = FileName.find_last_of(u"/\\");
  return slash == UnicodeString::npos ? FileName : FileName.substr(slash + 1);
}

UnicodeString TrimArgument(const UnicodeString& S) {
  std::size_t b = 0, e = S.size();
  while (b < e && S[b] <= u' ') ++b;
  while (e > b && S[e - 1] <= u' ') --e;
  return S.substr(b, e - b);
}

// The visual style the person chose in the options form, applied to the whole program.
void ApplyChosenVisualStyle(const TProgramSettings& Params) {
  if (!Params.SkinChosen() || Params.fSkinName.empty()) return;
  if (SameTextAscii(Params.fSkinName, ActiveToolkitStyleName())) return;
  if (!SetToolkitStyle(Params.fSkinName))
    std::fprintf(stderr, "tavrelopad: the visual style \"%s\" is not available here; the desktop's style stays\n",
                 UnicodeToUtf8(Params.fSkinName).c_str());
}

}  // namespace main_form_detail

using namespace main_form_detail;

TMainForm::TMainForm(TComponent* AOwner) : TMainWindowForm(AOwner) {
  SetCaption(u"Tavrelopad");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 1068, 726);
  RVAControlPanel1 = new TRVAControlPanel(this);
  ActionList1 = new TActionList(this);
  SRVSkinManager1 = new TSRVSkinManager(this);
  InstallStandardSkins(SRVSkinManager1);
  FColoursHandler = AddDesktopColoursHandler([this] { DesktopColoursChanged(); });
  ilDocTypes = MakeDocTypeImages();

  SRVTabSet1 = new TSRVTabSet(this);
  SRVTabSet1->SetParent(this);
  SRVTabSet1->SetSkinManager(SRVSkinManager1);
  SRVTabSet1->SetImageList(ilDocTypes.get());
  SRVTabSet1->CloseButton()->AllowCloseLastTab = false;
  SRVPageScroll1 = new TSRVPageScroll(this);
  SRVPageScroll1->SetParent(this);
  SRVPageScroll1->SetVisible(false);
  Splitter1 = new TPanel(this);
  Splitter1->SetParent(this);
  Splitter1->SetBevelOuter(bvNone);
  Splitter1->SetVisible(false);
  pnlEditors = new TPanel(this);
  pnlEditors->SetParent(this);
  pnlEditors->SetBevelOuter(bvNone);
  RulerItemSelector1 = new TRulerItemSelector(this);
  RulerItemSelector1->SetParent(pnlEditors);
  SclRVRuler1 = new TSclRVRuler(this);
  SclRVRuler1->SetParent(pnlEditors);
  SclRVRuler2 = new TSclRVRuler(this);
  SclRVRuler2->SetParent(pnlEditors);
  SclRVRuler2->SetRulerType(rtVertical);
  RulerItemSelector1->SetRuler(SclRVRuler1);
  SViroZereEdit1 = new TSViroZereEdit(this);
  SViroZereEdit1->SetName(u"SViroZereEdit1");
  SViroZereEdit1->SetParent(pnlEditors);
  SViroZereEdit1->SetSkinManager(SRVSkinManager1);
  // Documents are styled with named style templates (each new tab takes this over).
  SViroZereEdit1->SetUseStyleTemplates(/*Value=*/true);
  RVHunSpell1 = new TRVHunSpell(this);
  rvc = new TRVOfficeConverter(this);
  rvc->ExtensionsInFilter = true;
  rvc->OnConverting = [this](TObject* Sender, int Percent) { rvcConverting(Sender, Percent); };
  // Whatever converts (an open, a save, an insertion), what waited for it is done at its end.
  rvc->OnConversionEnded = [this] { ConversionEnded(); };

  rvActionNew1 = new TrvActionNew(this);
  rvActionOpen1 = new TrvActionOpen(this);
  rvActionSave1 = new TrvActionSave(this);
  rvActionSaveAs1 = new TrvActionSaveAs(this);
  rvActionExport1 = new TrvActionExport(this);
  srvActionPrint1 = new TsrvActionPrint(this);
  srvActionQuickPrint1 = new TsrvActionQuickPrint(this);
  srvActionThumbnails1 = new TsrvActionThumbnails(this);
  for (TrvCustomAction* a : std::initializer_list<TrvCustomAction*>{rvActionNew1, rvActionOpen1, rvActionSave1,
                                                                    rvActionSaveAs1, rvActionExport1, srvActionPrint1,
                                                                    srvActionQuickPrint1, srvActionThumbnails1}) {
    a->SetControlPanel(RVAControlPanel1);
    a->SetActionList(ActionList1);
  }
  rvActionOpen1->SetActionNew(rvActionNew1);
  rvActionNew1->SetActionSave(rvActionSave1);
  rvActionOpen1->SetActionSave(rvActionSave1);
  rvActionSave1->SetActionSaveAs(rvActionSaveAs1);
  rvActionSaveAs1->SetActionSave(rvActionSave1);
  // A save that may write through the office converter, asked for while a conversion runs (one
  // runs at a time, with the window's events), runs once it has ended, for the document it was
  // asked for.
  ActionList1->OnExecute = [this](TBasicAction* Action, bool& Handled) {
    if (!TRVOfficeConverter::AnyConverting()) return;
    auto* target = dynamic_cast<TComponent*>(FindActionTarget());
    if (!target || !WaitsForConversion(Action, target)) return;
    auto watch = std::make_shared<TFreeWatch>(target);
    FAfterConversion.push_back([Action, target, watch] {
      if (!watch->Freed() && Action->HandlesTarget(target)) Action->ExecuteTarget(target);
    });
    Handled = true;
  };

  RVAControlPanel1->OnCustomFileOperation =
      [this](TBasicAction* Sender, TCustomViroZereEdit* Edit, const UnicodeString& FileName,
             TRVAFileOperation Operation, TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex, bool& Success) {
        RVAControlPanel1CustomFileOperation(Sender, Edit, FileName, Operation, SaveFormat, CustomFilterIndex, Success);
      };
  rvActionSave1->OnDocumentFileChange =
      [this](TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& FileName, TrvFileSaveFilter FileFormat,
             bool IsNew) { rvActionSave1DocumentFileChange(Sender, Editor, FileName, FileFormat, IsNew); };
  rvActionOpen1->OnOpenFile = [this](TObject*, TCustomViroZereEdit* Editor, const UnicodeString&, TrvFileOpenFilter,
                                     int) {
    TrvaDocumentInfo* info = FindDocumentInfo(Editor);
    // A document read through a converter that has no export twin has no format to be saved in
    // under its name: Save asks for a name and a format (Save As).
    if (info && info->Defined && info->FileFormat == ffeCustom && info->CustomFilterIndex <= 0) info->Defined = false;
    // The boxes show the caret's font and style in the document read, whose styles may have the
    // numbers of those before.
    FFontBoxesShown = TFontBoxesShown();
    if (ActiveEditor && ActiveEditor->MainEditor() == Editor) UpdateFontBoxes();
  };
  SRVTabSet1->OnChange = [this](TObject* Sender) { SRVTabSet1Change(Sender); };
  SRVTabSet1->OnCloseTab = [this](TSRVTabSet* Sender, int TabIndex, bool& CanClose) {
    SRVTabSet1CloseTab(Sender, TabIndex, CanClose);
  };
  SRVTabSet1->OnTabMove = [this](TSRVTabSet* Sender, int NewTabIndex, int OldTabIndex) {
    SRVTabSet1TabMove(Sender, NewTabIndex, OldTabIndex);
  };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnEnterSizeMove = [this](TObject* Sender) { WMEnterSizeMove(Sender); };
  OnExitSizeMove = [this](TObject* Sender) { WMExitSizeMove(Sender); };

  CreateCommands();
  FormCreate(this);
  InstallFileErrorDetails();
  // Export to PDF writes through this window's export form.
  SetPdfWriter(RVAControlPanel1, [this](TRVAFileJob& Job) { return WritePdf(Job); });
  // Memory that ran out where no command caught it (the toolkit's own handling of an event) is
  // said as well: what was under way stopped, the documents stay.
  EventMemoryRanOutProc = [this] {
    ReleaseFreeMemory();
    RVAMessageBoxProc(GetRVAProgramMessage(rvpm_file_OutOfMemoryStopped, RVAControlPanel1),
                      GetRVAMessage(rvam_err_Title, RVAControlPanel1), static_cast<int>(MB_OK | MB_ICONERROR));
  };
}

TMainForm::~TMainForm() {
  EventMemoryRanOutProc = nullptr;
  RemoveDesktopColoursHandler(FColoursHandler);
  // The tool bar's boxes run this window's commands: a box whose text is taken as chosen when it
  // loses the keyboard (its editing menu open as the window goes) would run one into the
  // window's remains, on an editor going too.
  for (TWidgetComboBox* box : {cmbFont, cmbFontSize, cmbZoom, cmbUnits})
    if (box) box->OnClick = nullptr;
  // The menu bar holding the keyboard as the window goes (a menu closed with Escape) clears its
  // status tip then, which would set this window's hint in its remains.
  if (stat1) stat1->OnHint = nullptr;
  SetPdfWriter(RVAControlPanel1, nullptr);
  if (rvc) rvc->OnConversionEnded = nullptr;
  // The live-spelling workers call this window's check: they end before any of it goes.
  for (TSViroZereEdit* e : Editors) {
    e->SetOnSpellingCheck(nullptr);
    if (TCustomViroZereEdit* inner = e->MainEditor()) inner->EndLiveSpellingThread(/*RaiseError=*/false);
  }
  ProgramSettings().OnKeptAside = nullptr;
  // The editors go before the companions bound to them.
  SclRVRuler1->SetSViroZereEdit(nullptr);
  SclRVRuler2->SetSViroZereEdit(nullptr);
  SRVPageScroll1->SetSViroZereEdit(nullptr);
  if (rvActionSave1)
    for (TSViroZereEdit* e : Editors) rvActionSave1->RemoveDoc(e->MainEditor());
}

void TMainForm::DesktopColoursChanged() {
  if (SRVSkinManager1) SRVSkinManager1->SetSkinIndex(StandardSkinIndexForDesktop());
}

void TMainForm::PrepareEditor(TSViroZereEdit* Editor) {
  Editor->OnChange = [this](TObject* Sender) { SViroZereEdit1Change(Sender); };
  // Files dropped on a page are inserted as Insert File inserts them, told by the table of
  // document formats; pictures stay with the editor's own drop.
  Editor->OnDropFiles = [this](TCustomViroZereEdit* Sender, TStringList* Files, TRVDropFileAction& Action,
                               bool& DoDefault) {
    auto* insert = dynamic_cast<TrvActionInsertFile*>(FindCommand(TrvActionInsertFile::StaticClassInfo()));
    if (!insert || !insert->InsertDroppedFiles(Sender, Files) || Files->Count() > 0) return;
    Action = rvdfInsert;
    DoDefault = false;
  };
  AssignCommandHandlers(Editor);
}

void TMainForm::FormCreate(TObject*) {
  TProgramSettings& params = ProgramSettings();
  // 1. The visual style chosen in the options form (the skin manager draws the skinned controls
  // itself). Without a choice the desktop's style stays; a style this machine does not have
  // leaves it too, said on standard error rather than in a box at every start.
  ApplyChosenVisualStyle(params);
  // 2. The spelling dictionaries load once the command line's files are open and painted
  // (OpenFilesTimer, LoadDictionaries).
  // 3. The first tab.
  Editors = {SViroZereEdit1};
  ActiveEditor = SViroZereEdit1;
  PrepareEditor(SViroZereEdit1);
  SRVTabSet1->Tabs()->AddTab()->SetText(u"TabItem1");
  // Choosing the tab activates it (through the strip's change event), once.
  ActivateEditorTab(0);
  // 5.
  VToolButtonIndex = -1;
  // 6. Thumbnails.
  SRVPageScroll1->SetVisible(params.fThumbnails);
  Splitter1->SetVisible(params.fThumbnails);
  // The tab above was activated while the strip was still hidden: it follows the editor from here.
  SRVPageScroll1->SetSViroZereEdit(params.fThumbnails ? ActiveEditor : nullptr);
  // 8. Twips.
  ConvertFormActionsToTwips(this);
  RVAControlPanel1->UnitsProgram = rvstuTwips;
  SViroZereEdit1->ConvertToTwips();
  // 9. The units shown: the language's (UseLanguage).
  // 10. The texts in the language chosen in the options form, else the desktop's (chosen with the
  // commands, CreateCommands).
  Localize();
  // 12. The first document.
  rvActionNew1->ExecuteTarget(SViroZereEdit1->GetViroZereEdit());
  // 13, 14.
  BuildFileFilters();
  rvActionNew1->OnExecute = [this](TObject* Sender) { NewDocument(Sender); };
  rvActionOpen1->OnExecute = [this](TObject* Sender) { OpenDocument(Sender); };
  // 15.
  SViroZereEdit1->GetViroZereEdit()->SetModified(/*Value=*/false);
  UpdateTabImage(SViroZereEdit1);
  SViroZereEdit1ZoomChanged(SViroZereEdit1);
  LayoutClientArea();
}

void TMainForm::FormShow(TObject*) {
  if (FShownOnce) return;
  FShownOnce = true;
  RestoreBandLayout();
  // The document takes the keys from the start: what is typed as soon as the window shows goes
  // into it, not to the first control of the window (a Space there pressed the New button).
  if (ActiveEditor && ActiveEditor->GetViroZereEdit()->CanFocus()) ActiveEditor->GetViroZereEdit()->SetFocus();
  ReportKeptAsideSettings();
  ReportSetAsideFiles();
  tmrOpenFiles = SetTimer(GetHandle(), 1, OpenFilesStep);
}

void TMainForm::OpenFilesTimer(TObject*) {
  // The command line's files open once the empty window is on the screen (a person sees it
  // sooner), at the latest after OpenFilesAtTheLatest.
  if (tmrOpenFiles && !HasBeenPainted() && ++FStartTicks * OpenFilesStep < OpenFilesAtTheLatest) return;
  if (tmrOpenFiles) KillTimer(GetHandle(), tmrOpenFiles);
  tmrOpenFiles = 0;
  ParseCMD();
  // Their first screen is painted before the dictionaries load: loading them takes a while.
  Update();
  if (HandleAllocated()) tmrDictionaries = SetTimer(GetHandle(), 2, 0);
}

void TMainForm::LoadDictionaries(const UnicodeString& Folder) {
  if (tmrDictionaries) KillTimer(GetHandle(), tmrDictionaries);
  tmrDictionaries = 0;
  if (RVHunSpell1->GetDictionaries()->Count() == 0)
    RVHunSpell1->SetDictDir(Folder.empty() ? UnicodeString(DictionaryFolder) : Folder);
  NameDictionaries();
  FDictionariesLoaded = true;
  // The word list, like the icons of the first paint, may have been set aside.
  ReportSetAsideFiles();
  // The documents opened before are checked now (a layout still being made in parts goes on:
  // the walk leaves the items not laid out yet to their layout).
  for (TSViroZereEdit* e : Editors) StartLiveCheck(e->MainEditor());
}

void TMainForm::StartLiveCheck(TCustomViroZereEdit* Edit) {
  if (!Edit || !FDictionariesLoaded || !ProgramSettings().Spell.fOnline) return;
  // A header, a note or a cell has its document's root editor.
  Edit->GetTopLevelEditor()->StartLiveSpelling();
}

bool TMainForm::NameDictionaries() {
  // Each loads its words at the first word of its alphabet or language the spelling meets: those
  // of the languages in use first, then every other one installed, whatever the interface's
  // language (a German letter is checked in an English interface too).
  const std::vector<UnicodeString> languages = SpellingLanguages();
  RVHunSpell1->SetPreferredLanguages(languages);
  const bool inUse = RVHunSpell1->LoadDictionaries(languages, rvdlWhenNeeded);
  return RVHunSpell1->LoadDictionaries({}, rvdlWhenNeeded) || inUse;
}

std::vector<UnicodeString> TMainForm::DictionaryLanguages() const {
  std::vector<UnicodeString> languages;
  if (!RVHunSpell1) return languages;
  // A live-spelling worker may be loading a dictionary meanwhile.
  std::lock_guard<std::recursive_mutex> guard(RVHunSpell1->Lock());
  if (TDictionaries* dicts = RVHunSpell1->GetDictionaries())
    for (int i = 0; i < dicts->Count(); ++i) languages.push_back(dicts->Items(i)->GetLanguage());
  return languages;
}

std::vector<UnicodeString> TMainForm::SpellingLanguages() const {
  std::vector<UnicodeString> languages;
  if (RVAControlPanel1) languages.push_back(Utf8ToUnicode(GetRVALanguageCode(GetRVALanguageIndex(RVAControlPanel1))));
  const TSpellParams& spell = ProgramSettings().Spell;
  if (spell.fEnglish) languages.push_back(u"en");
  if (spell.fRussian) languages.push_back(u"ru");
  return languages;
}

void TMainForm::SpellingLanguagesChanged() {
  // Before the start's load the new languages are simply taken by it.
  if (!FDictionariesLoaded || !NameDictionaries()) return;
  // A word of the new language was marked while its dictionary was missing.
  for (TSViroZereEdit* e : Editors) StartLiveCheck(e->MainEditor());
}

void TMainForm::Resize() {
  TMainWindowForm::Resize();
  LayoutClientArea();
}

void TMainForm::LayoutClientArea() {
  if (!SRVTabSet1 || !pnlEditors) return;
  const int w = std::max(0, GetWidth()), h = std::max(0, GetHeight());
  SRVTabSet1->SetBounds(0, 0, w, TabStripHeight);
  int left = 0;
  const int rowTop = TabStripHeight, rowHeight = std::max(0, h - TabStripHeight);
  if (SRVPageScroll1->GetVisible()) {
    // As wide as its thumbnails (never more than half the window).
    const int tw = std::min(SRVPageScroll1->FittingWidth(), w / 2);
    SRVPageScroll1->SetBounds(0, rowTop, tw, rowHeight);
    Splitter1->SetBounds(tw, rowTop, SplitterWidth, rowHeight);
    left = tw + SplitterWidth;
  }
  pnlEditors->SetBounds(left, rowTop, std::max(0, w - left), rowHeight);
  const int pw = pnlEditors->GetWidth(), ph = pnlEditors->GetHeight();
  // The editors first: the rulers read where the pages of the active one stand.
  for (TSViroZereEdit* e : Editors)
    e->SetBounds(RulerSize, RulerSize, std::max(0, pw - RulerSize), std::max(0, ph - RulerSize));
  RulerItemSelector1->SetBounds(0, 0, RulerSize, RulerSize);
  SclRVRuler1->SetBounds(RulerSize, 0, std::max(0, pw - RulerSize), RulerSize);
  SclRVRuler2->SetBounds(0, RulerSize, RulerSize, std::max(0, ph - RulerSize));
  // A ruler whose own size stayed is not resized, yet the pages under it moved (the strip beside
  // them came or went, the window's height changed).
  for (TSclRVRuler* r : {SclRVRuler1, SclRVRuler2}) r->Scrolled();
}

int TMainForm::TabCount() const { return SRVTabSet1->Tabs()->Count(); }

int TMainForm::ActiveTabIndex() const { return SRVTabSet1 ? SRVTabSet1->GetTabIndex() : -1; }

UnicodeString TMainForm::TabCaption(int Index) const { return SRVTabSet1->Tabs()->GetTab(Index)->GetText(); }

TCustomViroZereEdit* TMainForm::ActiveInnerEditor() const {
  return ActiveEditor ? ActiveEditor->GetViroZereEdit() : nullptr;
}

// ---- tabs ---------------------------------------------------------------------------------------

void TMainForm::NewEditorTab() {
  TSViroZereEdit* from = ActiveEditor ? ActiveEditor : SViroZereEdit1;
  // Made whole before the window takes it: memory running out meanwhile leaves nothing of it.
  std::unique_ptr<TSViroZereEdit> made(new TSViroZereEdit(this));
  TSViroZereEdit* e = made.get();
  e->SetVisible(false);
  e->SetParent(from->GetParent());
  e->SetBounds(from->GetLeft(), from->GetTop(), from->GetWidth(), from->GetHeight());
  // What the new editor takes over from the active one.
  e->SetUseStyleTemplates(from->GetViroZereEdit()->GetUseStyleTemplates());
  e->GetBackgroundProperty()->Assign(from->GetBackgroundProperty());
  e->GetViewProperty()->Assign(from->GetViewProperty());
  e->SetSkinManager(from->GetSkinManager());
  e->SetPopupMenu(from->GetPopupMenu());
  e->GetViroZereEdit()->SetPopupMenu(from->GetViroZereEdit()->GetPopupMenu());
  PrepareEditor(e);
  e->Loaded();
  LocalizeSViroZereEdit(e, RVAControlPanel1);
  e->ConvertToTwips();
  // Shown, the old one hidden. In a window already on the screen the new editor's window is made
  // now (nothing else would ask for it before the first key).
  e->SetVisible(true);
  if (e->GetParent() && e->GetParent()->HandleAllocated()) {
    e->HandleNeeded();
    e->ShowingHandlesNeeded();
  }
  // From here the editor is the list's last; a failure leaves it to the caller to take away with
  // the tab (DropTabsSince).
  Editors.reserve(Editors.size() + 1);
  Editors.push_back(made.release());
  if (ActiveEditor) {
    ActiveEditor->GetViroZereEdit()->HideSmartPopup();
    ActiveEditor->SetVisible(false);
  }
  SmartPopupAction = nullptr;
  ActiveEditor = e;
  SclRVRuler1->SetSViroZereEdit(e);
  SclRVRuler2->SetSViroZereEdit(e);
  if (SRVPageScroll1->GetVisible()) SRVPageScroll1->SetSViroZereEdit(e);
  TSRVTabItem* tab = SRVTabSet1->Tabs()->AddTab();
  tab->SetText(u"TabItem" + IntToStr(SRVTabSet1->Tabs()->Count()));
  SRVTabSet1->SetTabIndex(SRVTabSet1->Tabs()->Count() - 1);
  e->GetViroZereEdit()->SetModified(/*Value=*/false);
  UpdateTabImage(e);
  BindActiveEditor();
}

void TMainForm::ActivateEditorTab(int Value) {
  const int count = TabCount();
  if (count == 0 || Editors.empty()) return;
  const int index = std::min(std::max(Value, 0), std::min(count, static_cast<int>(Editors.size())) - 1);
  if (index != SRVTabSet1->GetTabIndex()) {
    SRVTabSet1->SetTabIndex(index);
    // The change event called this routine for the tab already.
    if (ActiveEditor == Editors[static_cast<std::size_t>(index)]) return;
  }
  TSViroZereEdit* e = Editors[static_cast<std::size_t>(index)];
  if (e != ActiveEditor) {
    if (ActiveEditor) {
      ActiveEditor->GetViroZereEdit()->HideSmartPopup();
      ActiveEditor->SetVisible(false);
    }
    SmartPopupAction = nullptr;
    ActiveEditor = e;
    e->SetVisible(true);
  }
  RVAControlPanel1->SetDefaultControl(e);
  SclRVRuler1->SetSViroZereEdit(e);
  SclRVRuler2->SetSViroZereEdit(e);
  if (SRVPageScroll1->GetVisible()) SRVPageScroll1->SetSViroZereEdit(e);
  if (TrvaDocumentInfo* info = FindDocumentInfo(e->MainEditor())) SetPrintTitle(info->FileName);
  RefreshActiveEditorDisplays();
  BindActiveEditor();
}

void TMainForm::RemoveEditorTab(int Index) {
  if (Index < 0 || Index >= static_cast<int>(Editors.size())) return;
  TSViroZereEdit* e = Editors[static_cast<std::size_t>(Index)];
  rvActionSave1->RemoveDoc(e->GetViroZereEdit());
  if (e == ActiveEditor) {
    SclRVRuler1->SetSViroZereEdit(nullptr);
    SclRVRuler2->SetSViroZereEdit(nullptr);
    SRVPageScroll1->SetSViroZereEdit(nullptr);
    if (RVAControlPanel1->GetDefaultControl() == e) RVAControlPanel1->SetDefaultControl(nullptr);
    ActiveEditor = nullptr;
  }
  Editors.erase(Editors.begin() + Index);
  if (e == SViroZereEdit1) SViroZereEdit1 = Editors.empty() ? nullptr : Editors.front();
  delete e;
}

void TMainForm::BindActiveEditor() {
  BindCommandBoxes();
  SViroZereEdit1ZoomChanged(ActiveEditor);
  if (ActiveEditor && IsShowing() && ActiveEditor->GetViroZereEdit()->CanFocus())
    ActiveEditor->GetViroZereEdit()->SetFocus();
}

int TMainForm::IndexOfEditor(TCustomViroZereEdit* Editor) const {
  for (std::size_t i = 0; i < Editors.size(); ++i)
    if (Editors[i]->MainEditor() == Editor || Editors[i] == static_cast<TObject*>(Editor)) return static_cast<int>(i);
  return -1;
}

TrvaDocumentInfo* TMainForm::FindDocumentInfo(TCustomViroZereEdit* Editor) const {
  return Editor ? rvActionSave1->GetDoc(Editor) : nullptr;
}

// The record is found by the editor alone: a layout still going on is left to go on.
TrvaDocumentInfo* TMainForm::ActiveDocumentInfo() const {
  return ActiveEditor ? FindDocumentInfo(ActiveEditor->MainEditor()) : nullptr;
}

// The format's record names the picture; an untitled document shows the plain page.
int TMainForm::TabImageIndex(bool IsNew, TrvFileSaveFilter FileFormat, bool Modified) {
  const int image = IsNew ? rvtiPage : TabIconOfSaveFormat(FileFormat);
  return Modified ? image + RVATabIconCount : image;
}

void TMainForm::UpdateTabImage(TSViroZereEdit* Editor) {
  if (!Editor) return;
  TrvaDocumentInfo* info = FindDocumentInfo(Editor->MainEditor());
  if (!info) return;
  const int index = IndexOfEditor(info->rve);
  if (index < 0 || index >= TabCount()) return;
  SRVTabSet1->Tabs()->GetTab(index)->SetImageIndex(
      TabImageIndex(!info->Defined, info->FileFormat, info->rve->GetModified()));
}

void TMainForm::SRVTabSet1Change(TObject*) { ActivateEditorTab(SRVTabSet1->GetTabIndex()); }

void TMainForm::SRVTabSet1CloseTab(TSRVTabSet*, int TabIndex, bool& CanClose) {
  CanClose = false;
  // A conversion through the office converter runs with the window's events: its tab (and the
  // window) stay until it ends.
  if (TRVOfficeConverter::AnyConverting()) return;
  if (TabIndex < 0 || TabIndex >= static_cast<int>(Editors.size()) || Editors.size() < 2) return;
  TCustomViroZereEdit* inner = Editors[static_cast<std::size_t>(TabIndex)]->GetViroZereEdit();
  if (!rvActionSave1->CanCloseDoc(inner)) return;
  RemoveEditorTab(TabIndex);
  CanClose = true;
}

void TMainForm::SRVTabSet1TabMove(TSRVTabSet*, int NewTabIndex, int OldTabIndex) {
  const int n = static_cast<int>(Editors.size());
  if (OldTabIndex < 0 || OldTabIndex >= n || NewTabIndex < 0 || NewTabIndex >= n) return;
  TSViroZereEdit* e = Editors[static_cast<std::size_t>(OldTabIndex)];
  Editors.erase(Editors.begin() + OldTabIndex);
  Editors.insert(Editors.begin() + NewTabIndex, e);
}

void TMainForm::SViroZereEdit1Change(TObject* Sender) {
  TSViroZereEdit* e = SRVOfControl(Sender);
  if (!e) return;
  UpdateTabImage(e);
  // An undo may change the caret's font without moving the caret.
  if (e == ActiveEditor) UpdateFontBoxes();
}

void TMainForm::SetPrintTitle(const UnicodeString& FileName) {
  const UnicodeString title = FilePart(FileName);
  srvActionPrint1->Title = title;
  srvActionQuickPrint1->Title = title;
}

void TMainForm::rvActionSave1DocumentFileChange(TObject*, TCustomViroZereEdit* Editor, const UnicodeString& FileName,
                                                TrvFileSaveFilter FileFormat, bool IsNew) {
  const UnicodeString name = FilePart(FileName);
  SetPrintTitle(FileName);
  const int index = IndexOfEditor(Editor);
  if (index < 0 || index >= TabCount()) return;
  TSRVTabItem* tab = SRVTabSet1->Tabs()->GetTab(index);
  tab->SetText(name);
  tab->SetImageIndex(TabImageIndex(IsNew, FileFormat, Editor->GetModified()));
}

void TMainForm::LocalizeUntitledDocuments() {
  if (!RVAControlPanel1) return;
  const UnicodeString before = RVAControlPanel1->DefaultFileName;
  RVAControlPanel1->DefaultFileName = GetRVAProgramMessage(rvpm_doc_Untitled, RVAControlPanel1) +
                                      SaveEntryExtension(RVAControlPanel1->DefaultFileFormat);
  if (!rvActionSave1 || before == RVAControlPanel1->DefaultFileName) return;
  // The documents that have no name of their own yet take the new one.
  for (TSViroZereEdit* e : Editors) {
    TrvaDocumentInfo* doc = e ? rvActionSave1->GetDoc(e->GetViroZereEdit()) : nullptr;
    if (!doc || doc->Defined || doc->FileName != before) continue;
    doc->FileName = RVAControlPanel1->DefaultFileName;
    const int index = IndexOfEditor(doc->rve);
    if (index >= 0 && index < TabCount()) SRVTabSet1->Tabs()->GetTab(index)->SetText(FilePart(doc->FileName));
    if (e == ActiveEditor) SetPrintTitle(doc->FileName);
  }
}

void TMainForm::WMEnterSizeMove(TObject*) {
  if (SRVPageScroll1) SRVPageScroll1->BeginUpdate();
}

void TMainForm::WMExitSizeMove(TObject*) {
  if (SRVPageScroll1) SRVPageScroll1->EndUpdate();
}

// ---- new and open ---------------------------------------------------------------------------

void TMainForm::NewDocument(TObject*) {
  NewEditorTab();
  rvActionNew1->ExecuteTarget(ActiveInnerEditor());
  ActiveInnerEditor()->SetModified(/*Value=*/false);
  UpdateTabImage(ActiveEditor);
  StartLiveCheck(ActiveInnerEditor());
}

void TMainForm::OpenDocument(TObject*) {
  UnicodeString path;
  TrvFileOpenFilter format = ffiCustom;
  int index = 0;
  const int tabs = TabCount(), shown = ActiveTabIndex();
  // Memory running out before the read starts (the tab, the dialog's list of formats, the name
  // chosen) is told as a read's is, and leaves the tabs as they were.
  try {
    // A conversion runs with the window's events, into the current tab: the file chosen
    // meanwhile waits for its end, as a file handed over does.
    if (TRVOfficeConverter::AnyConverting()) {
      if (rvActionOpen1->ChooseFile(ActiveInnerEditor(), path, format, index))
        FAfterConversion.push_back([this, path] { OpenPaths({path}, /*FirstIntoCurrentTab=*/false); });
      return;
    }
    // The tab made for the file holds a new empty document meanwhile, as one made by New does:
    // the status bar and the boxes show its page and style while the dialog is up.
    NewDocument(this);
    if (rvActionOpen1->ChooseFile(ActiveInnerEditor(), path, format, index) && OpenIntoActiveTab(path, format, index))
      return;
  } catch (const std::bad_alloc&) {
    ReportMemoryRanOut(path);
  }
  // Nothing was opened: the tab goes again.
  DropTabsSince(tabs, shown);
}

bool TMainForm::OpenIntoActiveTab(const UnicodeString& Path, TrvFileOpenFilter Format, int CustomFilterIndex,
                                  const TRVADetectedFile* Detected) {
  TCustomViroZereEdit* edit = ActiveInnerEditor();
  FLargeTextAdded = false;
  // A file handed over, or chosen in an entry of another program's formats (the converters', all
  // documents), is read as what it holds: through its format's own entry, an office document
  // through the custom operation's converter. What it holds is told once, here or by the caller.
  TRVADetectedFile told;
  if (Format == ffiCustom && !Detected) {
    told = DetectFile(Path);
    Detected = &told;
  }
  if (Format == ffiCustom)
    if (const TRVADocumentFormat* format = FindDocumentFormat(Detected->Type)) Format = format->OpenFormat;
  bool ok = rvActionOpen1->LoadFile(edit, Path, CustomFilterIndex, Format, Detected);
  // A large text file is laid out and paginated after it is read; stopped meanwhile, nothing of
  // it stays: its tab starts a new document again (and goes, when it was made for it).
  if (ok && FLargeTextAdded && !FollowTextLayout(Path)) {
    // Emptied first: the rest of the layout is not made (as whoever asks for the editor would
    // have it) only to be thrown away.
    edit->Clear();
    rvActionNew1->ExecuteTarget(edit);
    ok = false;
  }
  FLargeTextAdded = false;
  edit->SetModified(/*Value=*/false);
  UpdateTabImage(ActiveEditor);
  if (ok) StartLiveCheck(edit);
  return ok;
}

// ---- the command line -------------------------------------------------------------------------

bool TMainForm::LoadPathIntoActiveTab(const UnicodeString& Path) {
  // A file that is not there, cannot be read or is no regular file (a pipe, a device) is told
  // before anything changes: the tab keeps its document.
  const TRVADetectedFile file = DetectFile(Path);
  if (file.Type == dftNone || file.Type == dftNotRegular) {
    ReportFileError(Path, WhyUnreadable(Path), /*Saving=*/false);
    return false;
  }
  return OpenIntoActiveTab(Path, ffiCustom, 0, &file);
}

bool TMainForm::ActiveTabIsUntouched() const {
  TCustomViroZereEdit* inner = ActiveInnerEditor();
  if (!inner || inner->GetModified()) return false;
  TrvaDocumentInfo* info = ActiveDocumentInfo();
  if (info && info->Defined) return false;
  // An empty document has at most one empty paragraph.
  return inner->GetItemCount() == 0 || (inner->GetItemCount() == 1 && inner->GetItemText(0).empty());
}

void TMainForm::DropTabsSince(int Tabs, int Shown) {
  // What the failed open took goes back to the system once its tab is gone, not only to the
  // allocator: a large file refused half-way leaves no gigabytes held.
  const TFinally release([] { ReleaseFreeMemory(); });
  // Tabs are made at the end of the strip, their editors at the end of the list.
  if (TabCount() <= Tabs && static_cast<int>(Editors.size()) <= Tabs) return;
  while (static_cast<int>(Editors.size()) > Tabs) RemoveEditorTab(static_cast<int>(Editors.size()) - 1);
  while (TabCount() > Tabs) SRVTabSet1->Tabs()->Delete(TabCount() - 1);
  ActivateEditorTab(Shown);
}

bool TMainForm::OpenPaths(const std::vector<UnicodeString>& Paths, bool FirstIntoCurrentTab) {
  bool opened = false;
  for (std::size_t i = 0; i < Paths.size(); ++i) {
    const int tabs = TabCount(), shown = ActiveTabIndex();
    // Memory running out before the read starts (the tab and its editor, the file's name) is
    // told as a read's is; the next file is tried all the same.
    try {
      const bool ownTab = !(i == 0 && (FirstIntoCurrentTab || ActiveTabIsUntouched()));
      if (ownTab) NewDocument(this);
      if (LoadPathIntoActiveTab(Paths[i])) {
        opened = true;
        continue;
      }
    } catch (const std::bad_alloc&) {
      ReportMemoryRanOut(Paths[i]);
    }
    // A tab that only held the failed file goes again.
    DropTabsSince(tabs, shown);
  }
  if (OnCommandLineHandled) OnCommandLineHandled(this);
  return opened;
}

namespace {

// The paths of a command line: Args[0] (the program) skipped, blanks around each taken off, empty
// ones left out.
std::vector<UnicodeString> PathArguments(const std::vector<UnicodeString>& Args) {
  std::vector<UnicodeString> paths;
  for (std::size_t i = 1; i < Args.size(); ++i)
    if (UnicodeString p = TrimArgument(Args[i]); !p.empty()) paths.push_back(p);
  return paths;
}

}  // namespace

bool TMainForm::ParseCMD(const std::vector<UnicodeString>* Args) {
  std::vector<UnicodeString> paths;
  try {
    paths = PathArguments(Args ? *Args : FProgramArguments);
  } catch (const std::bad_alloc&) {
    ReportMemoryRanOut({});
  }
  // At start-up the first path takes the place of the empty first document.
  return OpenPaths(paths, /*FirstIntoCurrentTab=*/true);
}

void TMainForm::WMCopyData(const std::vector<UnicodeString>& Args) {
  std::vector<UnicodeString> paths;
  try {
    BringToFront();
    paths = PathArguments(Args);
    // A conversion runs with the window's events: the files wait for its end (one conversion
    // runs at a time, and the tab being converted into stays the current one until then).
    if (TRVOfficeConverter::AnyConverting()) {
      FAfterConversion.push_back([this, paths] { OpenPaths(paths, /*FirstIntoCurrentTab=*/false); });
      return;
    }
  } catch (const std::bad_alloc&) {
    ReportMemoryRanOut({});
    paths.clear();
  }
  // Files handed over open in tabs of their own: a document being worked on is never replaced.
  // Only an untouched empty document gives its tab to the first of them.
  OpenPaths(paths, /*FirstIntoCurrentTab=*/false);
}

bool TMainForm::WaitsForConversion(TBasicAction* Action, TObject* Target) const {
  // Save As and Export: the format is chosen in their dialogs, which come after the conversion.
  if (Action == rvActionSaveAs1 || Action == rvActionExport1) return true;
  if (Action != rvActionSave1) return false;
  // Save: a document written through a converter, or a new one (Save As then asks).
  const TrvaDocumentInfo* info = FindDocumentInfo(rvActionSave1->GetControl(Target));
  return !info || !info->Defined || info->FileFormat == ffeCustom;
}

void TMainForm::ConversionEnded() {
  if ((FCloseAfterConversion || !FAfterConversion.empty()) && HandleAllocated())
    PostMessage(GetHandle(), WM_MAIN_CONVERSIONENDED, 0, 0);
}

// ---- errors a person sees -----------------------------------------------------------------------

UnicodeString TMainForm::WhyUnreadable(const UnicodeString& FileName) {
  std::error_code ec;
  const std::filesystem::path path(UnicodeToUtf8(FileName));
  if (!std::filesystem::exists(path, ec)) {
    // Links that lead round in a loop (or a folder on the way that cannot be entered) say so.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      return SystemErrorText(ec.value());
    return GetRVAProgramMessage(rvpm_file_NoSuchFile);
  }
  if (std::filesystem::is_directory(path, ec)) return GetRVAProgramMessage(rvpm_file_IsFolder);
  if (!std::filesystem::is_regular_file(path, ec)) return GetRVAProgramMessage(rvpm_file_NotRegular);
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return GetRVAProgramMessage(rvpm_file_Damaged);
  }
  return Utf8ToUnicode(std::strerror(errno));
}

UnicodeString TMainForm::WhyUnwritable(const UnicodeString& FileName) {
  // A link another user put on the way is never followed, and the save did not replace it.
  if (const UnicodeString link = ForeignLinkOf(FileName); !link.empty())
    return RVAFormat(GetRVAProgramMessage(rvpm_file_ForeignLink), {link});
  // Nor is another user's file, a pipe or a device written into, and this one could not be replaced.
  if (const UnicodeString file = ForeignFileOf(FileName); !file.empty())
    return RVAFormat(GetRVAProgramMessage(rvpm_file_ForeignFile), {file});
  const std::filesystem::path path(UnicodeToUtf8(FileName));
  std::error_code ec;
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(dir, ec))
    return RVAFormat(GetRVAProgramMessage(rvpm_file_NoFolder), {Utf8ToUnicode(dir.string())});
  if (::access(dir.c_str(), W_OK) != 0) return SystemErrorText(errno);
  if (std::filesystem::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) return SystemErrorText(errno);
  // What the save itself met (a full disk).
  if (const int error = LastSaveError()) return SystemErrorText(error);
  return GetRVAProgramMessage(rvpm_file_NotWritten);
}

UnicodeString TMainForm::SystemErrorText(int Error) {
  switch (Error) {
    case ENOSPC:
    case EDQUOT: return GetRVAProgramMessage(rvpm_file_DiskFull);
    case EROFS: return GetRVAProgramMessage(rvpm_file_ReadOnlyDisk);
    default: return Utf8ToUnicode(std::strerror(Error));
  }
}

void TMainForm::ReportFileError(const UnicodeString& FileName, const UnicodeString& Reason, bool Saving) {
  const UnicodeString text = RVAFileErrorText(Saving ? rvam_err_ErrorSavingFile : rvam_err_ErrorLoadingFile, FileName,
                                              Reason, RVAControlPanel1);
  RVAMessageBoxProc(text, GetRVAMessage(rvam_err_Title, RVAControlPanel1), static_cast<int>(MB_OK | MB_ICONERROR));
}

void TMainForm::ReportMemoryRanOut(const UnicodeString& FileName) {
  ReportFileError(FileName, GetRVAProgramMessage(rvpm_file_OutOfMemory, RVAControlPanel1), /*Saving=*/false);
}

void TMainForm::ReportSetAsideFiles() {
  UnicodeString text;
  for (const auto& [file, copy] : TakeSetAsideNotes()) {
    if (!text.empty()) text += u"\n\n";
    text += RVAFormat(GetRVAProgramMessage(rvpm_file_SetAside, RVAControlPanel1),
                      {Utf8ToUnicode(file), Utf8ToUnicode(copy)});
  }
  if (!text.empty())
    RVAMessageBoxProc(text, GetRVAMessage(rvam_err_Title, RVAControlPanel1), static_cast<int>(MB_OK | MB_ICONWARNING));
}

void TMainForm::ReportKeptAsideSettings() {
  const auto tell = [this](const UnicodeString& Copy) {
    RVAMessageBoxProc(RVAFormat(GetRVAProgramMessage(rvpm_set_KeptAside, RVAControlPanel1), {Copy}),
                      GetRVAMessage(rvam_err_Title, RVAControlPanel1), static_cast<int>(MB_OK | MB_ICONWARNING));
  };
  TProgramSettings& settings = ProgramSettings();
  if (const UnicodeString copy = settings.TakeKeptAside(); !copy.empty()) tell(copy);
  settings.OnKeptAside = tell;
}

void TMainForm::InstallFileErrorDetails() {
  // The file commands tell which file they could not read or write and why when they know: the
  // window adds the reason of its own operations (the converters') or the system's.
  RVAControlPanel1->OnFileError = [this](const TRVAFileError& Error) {
    // The person stopped the conversion: nothing went wrong.
    if (!Error.Saving && FReadingStopped) return;
    UnicodeString reason = FLastFileError.empty() ? Error.Reason : FLastFileError;
    if (reason.empty()) reason = Error.Saving ? WhyUnwritable(Error.FileName) : WhyUnreadable(Error.FileName);
    ReportFileError(Error.FileName, reason, Error.Saving);
  };
  rvActionSave1->OnSaving = [this](TObject*, TCustomViroZereEdit*, const UnicodeString&, TrvFileSaveFilter, int) {
    FLastFileError.clear();
  };
  // The Open dialog's text entries add a large file in pieces, as the window's own reading does.
  rvActionOpen1->OnAddTextFile = [this](TCustomViroZereEdit* Edit, const UnicodeString& FileName, TRVATextFile& File) {
    return AddTextFileInPieces(Edit, FileName, File);
  };
  rvActionOpen1->AvailableMemory = [this] { return AvailableMemory ? AvailableMemory() : SystemAvailableMemory(); };
  const auto loading = [this](TObject*, TCustomViroZereEdit*, const UnicodeString&) {
    FLastFileError.clear();
    FReadingStopped = false;
  };
  rvActionOpen1->OnLoading = loading;
  // Insert File inserts a large text file in pieces too; its errors name the file inserted.
  if (auto* insert = Command<TrvActionInsertFile>()) {
    insert->OnInsertTextFile = [this](TCustomViroZereEdit* Edit, const UnicodeString& FileName, TRVATextFile& File) {
      return InsertTextFileInPieces(Edit, FileName, File);
    };
    // What went in is checked with the rest of its document, from a drop too.
    insert->OnInserted = [this](TCustomViroZereEdit* Edit, const UnicodeString&) { StartLiveCheck(Edit); };
    // An office document asked for during another conversion goes in after it.
    insert->OnConverterBusy = [this](std::function<void()> Later) { FAfterConversion.push_back(std::move(Later)); };
    insert->OnConversionEnded = [this] { ConversionEnded(); };
    insert->OnLoading = loading;
  }
  rvActionExport1->OnConversionEnded = [this] { ConversionEnded(); };
}

void TMainForm::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_MAIN_CONVERSIONENDED) {
    // Another conversion started meanwhile: its end posts this again.
    if (TRVOfficeConverter::AnyConverting()) return;
    if (std::exchange(FCloseAfterConversion, false) && Close()) return;
    // In the order asked for; one that converts in turn holds back the rest (its events may
    // add to them) until it has ended.
    while (!FAfterConversion.empty() && !TRVOfficeConverter::AnyConverting()) {
      const std::function<void()> next = std::move(FAfterConversion.front());
      FAfterConversion.erase(FAfterConversion.begin());
      next();
    }
    return;
  }
  if (Message.Msg == WM_MAIN_LINECOLPANELS) {
    // The caret's place now (it may have moved again since the message was posted).
    if (stat1 && ActiveEditor) UpdateLineColPanels();
    return;
  }
  // While a text file is read in pieces the start's timers wait for their next turn: the command
  // line's files and the dictionaries come after it.
  if (Message.Msg == WM_TIMER && FReadingText && (Message.WParam == tmrOpenFiles || Message.WParam == tmrDictionaries))
    return;
  if (Message.Msg == WM_TIMER && tmrOpenFiles && Message.WParam == tmrOpenFiles) {
    OpenFilesTimer(this);
    return;
  }
  if (Message.Msg == WM_TIMER && tmrDictionaries && Message.WParam == tmrDictionaries) {
    LoadDictionaries();
    return;
  }
  TMainWindowForm::Dispatch(Message);
}

// ---- closing ---------------------------------------------------------------------------------

void TMainForm::FormCloseQuery(TObject*, bool& CanClose) {
  // Closing during a conversion stops it; the window closes once it has ended (the conversion
  // runs below this call and cannot be left half done).
  if (TRVOfficeConverter::AnyConverting()) {
    TRVOfficeConverter::CancelRunning();
    FCloseAfterConversion = true;
    CanClose = false;
    return;
  }
  CanClose = true;
  while (!Editors.empty()) {
    CanClose = rvActionSave1->CanCloseDoc(ActiveInnerEditor());
    if (!CanClose || Editors.size() == 1) return;
    const int index = SRVTabSet1->GetTabIndex();
    RemoveEditorTab(index);
    SRVTabSet1->Tabs()->Delete(index);
    ActivateEditorTab(TabCount() - 1);
  }
}
