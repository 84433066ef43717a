// Files as a person saves and opens them in the main window under a real X server, driven by the
// window system's own keys and clicks on a fresh settings folder, once in each of two interface
// languages (the desktop's, as a start without a stored choice takes it): Cyrillic typed and saved
// as Text through the program's code page chooser, which opens on a code page that holds the text;
// no incompatible-elements question for typed text, which every format keeps, also at the close
// question's Yes; the document saved as HTML and XML and opened again as documents; Export listing each
// format once and writing a name ending .docx as a DOCX whichever entry was chosen;
// that file opened through the office converter while the window paints its progress (when the
// office suite is installed; in the first language only, the suite's seconds being the same in
// any); a binary file refused with a message naming it. Menus, entries and
// dialogs are found by their names and the program's own lists, never by their labels. The steps'
// screenshots are kept in the build's test output (files-<language>-*.png); nothing compares them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/MainWindowSession.h"
#include "app/OfficeConverterSetup.h"
#include "app/uSettings.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVUni.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SclRView.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdDialogs.h"
#include "support/FileSums.h"
#include "support/Patience.h"
#include "support/ScopedEnv.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace files_session_x11_test {

namespace fs = std::filesystem;
using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;

// The document's text, paragraphs joined by line feeds.
std::string DocText(TCustomViroZereEdit* E) {
  UnicodeString text;
  for (int i = 0; i < E->GetItemCount(); ++i) {
    if (i > 0 && E->IsFromNewLine(i)) text += u'\n';
    if (E->GetItemStyle(i) >= 0) text += E->GetItemText(i);
  }
  return UnicodeToUtf8(text);
}

// The patterns of each entry of a "description|patterns|..." filter.
std::vector<std::vector<std::string>> FilterPatterns(const UnicodeString& Filter) {
  const std::string f = UnicodeToUtf8(Filter);
  std::vector<std::vector<std::string>> entries;
  std::size_t start = 0;
  for (int part = 0; start <= f.size(); ++part) {
    std::size_t end = f.find('|', start);
    if (end == std::string::npos) end = f.size();
    if (part % 2 == 1) {
      std::vector<std::string> patterns;
      for (std::size_t p = start; p <= end;) {
        std::size_t semi = std::min(f.find(';', p), end);
        patterns.push_back(f.substr(p, semi - p));
        p = semi + 1;
      }
      entries.push_back(patterns);
    }
    start = end + 1;
  }
  return entries;
}

// The 1-based entry of a save or export command's dialog that writes Format.
template <class TAction>
int SaveEntry(TAction* Action, TrvFileExportFilter Format, TRVAControlPanel* Panel) {
  std::vector<int> mapping;
  GetSaveFilter(Action->Filter, mapping, Action->CustomFilter, Panel, nullptr);
  return GetFilterIndexOfSaveFormat(mapping, Format, 0);
}

// A window whose timer calls OnTick every 50 ms, also while a modal dialog or a conversion runs
// the events.
class TTicker : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::function<void()> OnTick;
  void Start() {
    SetBounds(0, 0, 10, 10);
    HandleNeeded();
    SetTimer(GetHandle(), 1, 50);
  }
  void Stop() {
    if (HandleAllocated()) KillTimer(GetHandle(), 1);
    OnTick = nullptr;
  }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_TIMER) {
      if (OnTick) OnTick();
      return;
    }
    TWinControl::Dispatch(Message);
  }
};

// The window's client area on the screen.
TRect ClientOnScreen(TMainForm& Form) {
  TPoint origin(0, 0);
  ClientToScreen(Form.GetHandle(), &origin);
  return TRect(origin.X, origin.Y, origin.X + Form.GetClientWidth(), origin.Y + Form.GetClientHeight());
}

// The screen's pixels of a rectangle.
std::vector<std::uint32_t> Pixels(const TRect& R) {
  int w = 0, h = 0;
  return GrabScreenPixels(R.Left, R.Top, R.Width(), R.Height(), w, h);
}

int ColourCount(const std::vector<std::uint32_t>& Pixels) {
  return static_cast<int>(std::set<std::uint32_t>(Pixels.begin(), Pixels.end()).size());
}

struct FilesSessionX11 : MainWindowSession {
  FilesSessionX11() : MainWindowSession("files") {}
  // The file dialog's answers: a file and the 1-based entry chosen (0: the one the dialog
  // preselects); the requests it was shown.
  struct TAnswer {
    fs::path File;
    int Entry = 0;
  };
  std::deque<TAnswer> Answers;
  std::vector<TFileDialogRequest> Asked;
  // The message boxes shown, and the answers given (IDNO when none is left).
  std::vector<std::string> Boxes;
  std::deque<int> BoxAnswers;
  std::function<int(const UnicodeString&, const UnicodeString&, int)> KeptBoxProc;

  void SetUp() override {
    MainWindowSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ShotPrefix = "files";
    // The session's keyboard layout is the Russian one, as a person typing Cyrillic has (a key
    // that xdotool maps to a character only for the moment of its press is not read as that
    // character by the window). The window reads the keys on the layout it finds when it takes
    // them: set before it exists.
    ASSERT_TRUE(RunCommand("setxkbmap ru")) << "setxkbmap is missing: scripts/setup.sh installs it";
    FileDialogHook = [this](TFileDialogRequest& R) {
      Asked.push_back(R);
      if (Answers.empty()) return false;
      const TAnswer a = Answers.front();
      Answers.pop_front();
      R.FileName = Utf8ToUnicode(a.File.string());
      if (a.Entry > 0) R.FilterIndex = a.Entry;
      return true;
    };
    // Before the window exists, so that what the window adds to the boxes is seen.
    KeptBoxProc = RVAMessageBoxProc;
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int) {
      Boxes.push_back(UnicodeToUtf8(Text));
      if (BoxAnswers.empty()) return IDNO;
      const int a = BoxAnswers.front();
      BoxAnswers.pop_front();
      return a;
    };
  }
  void TearDown() override {
    FileDialogHook = nullptr;
    if (KeptBoxProc) RVAMessageBoxProc = KeptBoxProc;
    if (!IsSkipped()) RunCommand("setxkbmap us");
    SetToolkitLanguage("");
    MainWindowSession::TearDown();
  }
  std::string LastBox() const { return Boxes.empty() ? std::string() : Boxes.back(); }
  // Chooses Open from the File menu, the file dialog answering File with its preselected entry.
  void OpenFromMenu(TMainForm& Form, const fs::path& File) {
    Answers.push_back({File, 0});
    ChooseFromMenu(Form, u"mitFile", Probe(Form).rvActionOpen1());
  }

  void Session(const std::string& Tag, const UnicodeString& Language, bool Convert);
};

// One session in the desktop's language, which the window speaks (Language); Tag names its files
// and pictures. Convert: the DOCX is opened through the office suite (when installed), which
// takes seconds and speaks no language of ours.
void FilesSessionX11::Session(const std::string& Tag, const UnicodeString& Language, bool Convert) {
  const fs::path dir = Dir / Tag;
  fs::create_directories(dir);
  auto shot = [&](const std::string& Step) { Screenshot(Tag + "-" + Step); };
  const bool suite = !FindOfficeSuite().empty() && RegisterOfficeConverters(TAVRELO_CONVERTER_DIR);
  std::unique_ptr<TMainForm> form = ShowMain();
  ASSERT_TRUE(form->HasBeenPainted());
  std::vector<UnicodeString> pdfs;
  Probe(form).Services().ExportToPdf = [&pdfs](TStream*, const UnicodeString& FileName) {
    pdfs.push_back(FileName);
    return true;
  };
  form->BuildFileFilters();
  TRVAControlPanel* panel = form->ControlPanel();
  ASSERT_EQ(GetRVALanguageName(panel), Language);
  TTicker ticker(nullptr);
  ticker.Start();

  // Typed: Cyrillic.
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  ASSERT_TRUE(FocusEditor(*form)) << "the editor did not get the keyboard";
  ASSERT_TRUE(Type("Привет, мир!"));
  ASSERT_TRUE(IdleUntil([&] { return DocText(edit) == "Привет, мир!"; })) << DocText(edit);
  shot("typed");

  // Save As, the text entry: no incompatible-elements question (text keeps typed text whole),
  // the code page chooser, a real window whose OK is clicked as it opens. It opens on a code page that holds
  // the text, and the file holds the Cyrillic in it; no question of lost characters comes.
  int offered = -1;
  TComponent* made = nullptr;
  TfrmRVList* shown = nullptr;
  TRect still;
  std::chrono::steady_clock::time_point clickedAt;
  panel->OnCreateForm = [&](TComponent* F) { made = F; };
  ticker.OnTick = [&] {
    if (!shown) {
      auto* list = dynamic_cast<TfrmRVList*>(made);
      if (!list || !list->IsShowing()) return;
      // Told when it goes, before it is freed.
      shown = list;
      made = nullptr;
      shown->OnClose = [&](TObject*) { shown = nullptr; };
      return;
    }
    const TRect at = DlgFormScreenRect(shown), ok = DlgControlBounds(shown->btnOK);
    const bool stands = at == still;
    still = at;
    // Clicked once it stands still (a window is placed after it is mapped), again should it
    // still be up three seconds later (a click that came before the window could take it).
    if (!stands || ok.Right <= ok.Left ||
        (offered >= 0 && std::chrono::steady_clock::now() - clickedAt < std::chrono::seconds(3)))
      return;
    if (offered < 0) {
      offered = shown->GetItemIndex() >= 0 ? static_cast<int>(shown->ItemValue(shown->GetItemIndex())) : 0;
      shot("code-page");
    }
    clickedAt = std::chrono::steady_clock::now();
    ClickLater(TRect(at.Left + ok.Left, at.Top + ok.Top, at.Left + ok.Right, at.Top + ok.Bottom));
  };
  const fs::path txt = dir / "privet.txt";
  const int textEntry = SaveEntry(Probe(form).rvActionSaveAs1(), ffeTextANSI, panel);
  ASSERT_GT(textEntry, 0);
  Answers.push_back({txt, textEntry});
  BoxAnswers.clear();
  ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionSaveAs1());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return fs::exists(txt) && !edit->GetModified(); }))
      << "the text was not saved; " << Boxes.size() << " boxes"
      << ": " << LastBox();
  ticker.OnTick = nullptr;
  panel->OnCreateForm = nullptr;
  ASSERT_GT(offered, 0) << "the code page chooser was not shown";
  EXPECT_EQ(CountUnmappableCharacters(static_cast<TRVCodePage>(offered), u"Привет, мир!"), 0u)
      << "the chooser opened on code page " << offered;
  std::string bytes = ReadWholeFile(txt);
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  // Text beyond ASCII is offered UTF-8, written with its byte-order mark.
  EXPECT_EQ(offered, static_cast<int>(CP_UTF8));
  if (offered == static_cast<int>(CP_UTF8) && bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  EXPECT_EQ(UnicodeToUtf8(AnsiToUnicodeCP(static_cast<TRVCodePage>(offered), bytes)), "Привет, мир!");
  EXPECT_EQ(bytes.find('?'), std::string::npos) << bytes;
  EXPECT_EQ(Boxes.size(), 0u) << LastBox();
  EXPECT_EQ(form->FindDocumentInfo(edit)->FileFormat, ffeTextANSI);
  EXPECT_EQ(static_cast<int>(form->FindDocumentInfo(edit)->CodePage), offered);
  shot("saved-text");

  // More typed and saved from the menu: no question, no chooser, the same code page.
  ASSERT_TRUE(FocusEditor(*form));
  ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+End"));
  ASSERT_TRUE(Type(" Ещё"));
  ASSERT_TRUE(IdleUntil([&] { return DocText(edit) == "Привет, мир! Ещё"; })) << DocText(edit);
  ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionSave1());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return !edit->GetModified(); }));
  EXPECT_NE(ReadWholeFile(txt).find(UnicodeToAnsiCP(static_cast<TRVCodePage>(offered), u"Ещё")), std::string::npos);
  EXPECT_EQ(Boxes.size(), 0u) << LastBox();

  // Saved as HTML, as XML and as HTML again: a page keeps typed text too, nothing is asked.
  struct {
    const char* Name;
    TrvFileExportFilter Format;
    std::size_t Asked;
  } const saves[] = {{"page.html", ffeHTMLCSS, 0}, {"page.xml", ffeXML, 0}, {"again.html", ffeHTMLCSS, 0}};
  for (const auto& s : saves) {
    SCOPED_TRACE(s.Name);
    const int entry = SaveEntry(Probe(form).rvActionSaveAs1(), s.Format, panel);
    ASSERT_GT(entry, 0);
    Answers.push_back({dir / s.Name, entry});
    BoxAnswers.clear();
    ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionSaveAs1());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] {
      return fs::exists(dir / s.Name) && form->FindDocumentInfo(edit)->FileFormat == s.Format;
    })) << LastBox();
    EXPECT_EQ(Boxes.size(), s.Asked) << LastBox();
  }
  shot("saved-markup");

  // Opened again from the File menu: documents, not their markup. The open dialog lists both.
  for (const char* name : {"page.html", "page.xml"}) {
    SCOPED_TRACE(name);
    const int tabs = form->TabCount();
    OpenFromMenu(*form, dir / name);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return form->TabCount() == tabs + 1; })) << LastBox();
    TCustomViroZereEdit* opened = form->ActiveInnerEditor();
    EXPECT_EQ(DocText(opened), "Привет, мир! Ещё");
    EXPECT_EQ(form->FindDocumentInfo(opened)->FileFormat, std::string(name).ends_with(".html") ? ffeHTMLCSS : ffeXML);
    shot(std::string("opened-") + name);
  }
  {
    std::set<std::string> patterns;
    for (const auto& entry : FilterPatterns(Asked.back().Filter)) patterns.insert(entry.begin(), entry.end());
    EXPECT_TRUE(patterns.count("*.html") || patterns.count("*.htm")) << UnicodeToUtf8(Asked.back().Filter);
    EXPECT_TRUE(patterns.count("*.xml")) << UnicodeToUtf8(Asked.back().Filter);
  }

  // Export: each format once, PDF among them; a name ending .docx with the native entry chosen is
  // a DOCX.
  const std::size_t asked = Asked.size();
  const int rvfEntry = SaveEntry(Probe(form).rvActionExport1(), ffeRVF, panel);
  ASSERT_GT(rvfEntry, 0);
  Answers.push_back({dir / "export.docx", rvfEntry});
  BoxAnswers = {IDYES, IDYES};
  ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionExport1());
  ASSERT_FALSE(HasFatalFailure());
  const fs::path docx = dir / "export.docx";
  ASSERT_TRUE(IdleUntil([&] { return fs::exists(docx); })) << LastBox();
  ASSERT_EQ(Asked.size(), asked + 1);
  {
    // Two entries may share an extension (text in a code page or in Unicode), never a format.
    std::vector<std::string> all;
    for (const auto& entry : FilterPatterns(Asked.back().Filter)) all.insert(all.end(), entry.begin(), entry.end());
    for (const char* p : {"*.rvf", "*.rtf", "*.xml", "*.docx", "*.pdf"})
      EXPECT_EQ(std::count(all.begin(), all.end(), p), 1) << p << " in " << UnicodeToUtf8(Asked.back().Filter);
    for (const char* p : {"*.doc", "*.odt"})
      EXPECT_EQ(std::count(all.begin(), all.end(), p), suite ? 1 : 0)
          << p << " in " << UnicodeToUtf8(Asked.back().Filter);
  }
  EXPECT_EQ(ReadWholeFile(docx).substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_TRUE(pdfs.empty());
  shot("exported");

  // The DOCX opened through the office converter: while the suite runs the window goes on
  // painting, its status bar showing the progress.
  if (!suite) {
    std::printf("the office suite is not installed: opening through its converter skipped\n");
  } else if (Convert) {
    const TRect client = ClientOnScreen(*form);
    const TRect status(client.Left, client.Bottom - 24, client.Left + client.Width() / 2, client.Bottom);
    const std::vector<std::uint32_t> statusBefore = Pixels(status);
    bool converting = false, barShown = false, barOnScreen = false;
    int colours = 0;
    ticker.OnTick = [&] {
      if (!Probe(form).rvc()->Converting()) return;
      if (!converting) shot("converting");
      converting = true;
      barShown = barShown || Probe(form).ProgressBar1()->GetVisible();
      if (barOnScreen) return;
      // The status bar painted anew while the suite runs: the window as a whole then too.
      barOnScreen = Pixels(status) != statusBefore;
      if (barOnScreen) colours = ColourCount(Pixels(client));
    };
    const int tabs = form->TabCount();
    OpenFromMenu(*form, docx);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return form->TabCount() == tabs + 1; }, 3 * patience::Seconds)) << LastBox();
    ticker.OnTick = nullptr;
    EXPECT_NE(DocText(form->ActiveInnerEditor()).find("Привет, мир! Ещё"), std::string::npos)
        << DocText(form->ActiveInnerEditor());
    EXPECT_TRUE(converting) << "the window ran no events during the conversion";
    EXPECT_TRUE(barShown) << "no progress bar";
    EXPECT_TRUE(barOnScreen) << "the status bar was not painted during the conversion";
    EXPECT_GT(colours, 16) << "the window was blank during the conversion";
    EXPECT_FALSE(Probe(form).ProgressBar1()->GetVisible());
    shot("converted");
  }

  // A binary file: refused with a message naming it, no tab made.
  {
    const fs::path binary = dir / "data.bin";
    std::string b(
        "\x7F"
        "ELF\x02\x01\x01",
        7);
    for (int i = 0; i < 600; ++i) b += static_cast<char>(i % 7 == 0 ? 0 : (i * 37) & 0xFF);
    std::ofstream(binary, std::ios::binary) << b;
    const std::size_t boxes = Boxes.size();
    const int tabs = form->TabCount();
    BoxAnswers.clear();
    OpenFromMenu(*form, binary);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return Boxes.size() == boxes + 1; })) << "no message";
    EXPECT_NE(Boxes.back().find(binary.string()), std::string::npos) << LastBox();
    EXPECT_NE(Boxes.back().find(UnicodeToUtf8(GetRVAProgramMessage(rvpm_file_NotText, panel))), std::string::npos)
        << LastBox();
    EXPECT_EQ(form->TabCount(), tabs);
    shot("binary-refused");
  }

  // The XML document's tab, typed into, then Exit: the close question's Yes saves it as XML,
  // the format it came in, without asking about that format.
  int xmlTab = -1;
  for (int i = 0; i < form->TabCount(); ++i)
    if (form->FindDocumentInfo(Probe(form).Editors().at(static_cast<std::size_t>(i))->GetViroZereEdit())->FileName ==
        Utf8ToUnicode((dir / "page.xml").string()))
      xmlTab = i;
  ASSERT_GE(xmlTab, 0);
  Probe(form).SRVTabSet1()->SetTabIndex(xmlTab);
  ASSERT_TRUE(
      IdleUntil([&] { return form->ActiveTabEditor() == Probe(form).Editors().at(static_cast<std::size_t>(xmlTab)); }));
  TCustomViroZereEdit* xml = form->ActiveInnerEditor();
  ASSERT_TRUE(FocusEditor(*form));
  ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+End"));
  ASSERT_TRUE(Type(" Снова"));
  ASSERT_TRUE(IdleUntil([&] { return xml->GetModified(); }));
  const std::size_t boxes = Boxes.size();
  BoxAnswers = {IDYES, IDNO, IDNO, IDNO};
  ticker.Stop();
  ChooseFromMenu(*form, u"mitFile", nullptr, u"mitExit");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(IdleUntil([&] { return !form->IsShowing(); })) << "the window did not close";
  EXPECT_EQ(Boxes.size(), boxes + 1) << "the close question alone: " << LastBox();
  EXPECT_NE(ReadWholeFile(dir / "page.xml").find("Снова"), std::string::npos);
}

// The desktop's languages of the two sessions (no language is stored in their settings); the
// office suite converts in the first.
TEST_F(FilesSessionX11, X11_TextHtmlXmlExportConverterAndBinaryFilesInTwoLanguages) {
  const struct {
    const char* Tag;
    const char* Lang;
    const char16_t* Language;  // the interface's
  } languages[] = {{"german", "de_DE.UTF-8", u"German"}, {"russian", "C.UTF-8", u"Russian"}};
  bool convert = true;
  for (const auto& l : languages) {
    SCOPED_TRACE(l.Tag);
    const TScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
        lang("LANG", l.Lang), cache("XDG_CACHE_HOME", (Dir / l.Tag / "cache").c_str());
    fs::create_directories(Dir / l.Tag);
    ProgramSettings().Load(Utf8ToUnicode((Dir / l.Tag / "settings.ini").string()));
    Session(l.Tag, l.Language, convert);
    convert = false;
    if (HasFatalFailure()) return;
    Boxes.clear();
    Asked.clear();
  }
}

// How often a window answered while a long piece of work showed its progress: the ticks of a timer
// of its own that found the progress bar at a position the previous tick had not. A window that
// goes back to its events between the pieces of the work ticks at many positions, however busy
// the machine is; one that holds its events through the work ticks at one at most. (A pause
// measured by the clock is no such sign: a loaded machine's scheduling pauses any program.)
class TProgressAnswers {
 public:
  void Tick(const TProgressBar& Bar) {
    if (!Bar.GetVisible()) return;
    if (Bar.GetPosition() != FLast) ++FCount;
    FLast = Bar.GetPosition();
  }
  void Reset() {
    FCount = 0;
    FLast = -1;
  }
  int Count() const { return FCount; }

 private:
  int FCount = 0, FLast = -1;
};

// A large text file handed to the running window (the size of a few megabytes here; the lines
// TAVRELO_LARGE_TEXT_LINES names for a longer run): the window answers all the way (its timer
// ticks at the progress's positions through the open) while the status bar shows the progress; Escape
// typed while it shows stops the opening, no error told, the tab made for it gone and the document
// open before untouched, the window answering as well then.
// Opened again without Escape, the file is there whole, laid out and paginated.
TEST_F(FilesSessionX11, X11_ALargeTextFileKeepsTheWindowAnsweringAndEscapeStopsIt) {
  const char* linesVar = std::getenv("TAVRELO_LARGE_TEXT_LINES");
  const int lines = linesVar ? std::atoi(linesVar) : 60000;
  const fs::path file = Dir / "large.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < lines; ++i)
      out << "line " << i << " of a large text file, with words enough to fill most of a line\n";
  }
  ASSERT_GE(fs::file_size(file), std::size_t{4} << 20) << "read at once, not in pieces";
  const std::string last = "line " + std::to_string(lines - 1) + " of a large text file";
  std::unique_ptr<TMainForm> form = ShowMain();
  TCustomViroZereEdit* first = form->ActiveInnerEditor();
  first->InsertText(u"kept", /*CaretBefore=*/false);
  ASSERT_TRUE(FocusEditor(*form));

  // The window's answers to a 50 ms timer, and whether the progress showed; Escape is typed once
  // the progress shows in the phase named.
  enum TPhase { None, Reading, Layout };
  TProgressAnswers answers;
  bool progress = false, escaped = false;
  TPhase escape = None;
  TTicker ticker(nullptr);
  ticker.Start();
  ticker.OnTick = [&] {
    answers.Tick(*Probe(form).ProgressBar1());
    if (!Probe(form).ProgressBar1()->GetVisible()) return;
    progress = true;
    const TPhase phase = form->ActiveTabEditor()->IsLayoutPending() ? Layout : Reading;
    if (escape == phase && !escaped) {
      escaped = true;
      std::system("(xdotool key Escape) > /dev/null 2>&1 &");
    }
  };
  const auto layoutDone = [&] {
    return !form->ActiveTabEditor()->IsLayoutPending() && !form->ActiveTabEditor()->PaginationInSlices();
  };

  // Stopped with Escape while the text is read, and while it is laid out.
  for (const TPhase phase : {Reading, Layout}) {
    SCOPED_TRACE(phase == Reading ? "reading" : "layout");
    escape = phase;
    escaped = false;
    form->WMCopyData({u"prog", Utf8ToUnicode(file.string())});
    ASSERT_TRUE(IdleUntil([&] { return !Probe(form).ProgressBar1()->GetVisible() && layoutDone(); }));
    EXPECT_TRUE(escaped) << "no progress was shown to stop";
    EXPECT_EQ(form->TabCount(), 1);
    EXPECT_EQ(form->ActiveInnerEditor(), first);
    EXPECT_EQ(DocText(first), "kept");
    EXPECT_TRUE(Boxes.empty()) << LastBox();
  }

  // Opened whole, the window answering all the way.
  escape = None;
  progress = false;
  answers.Reset();
  form->WMCopyData({u"prog", Utf8ToUnicode(file.string())});
  ASSERT_TRUE(IdleUntil([&] { return !Probe(form).ProgressBar1()->GetVisible() && layoutDone(); }));
  ticker.Stop();
  EXPECT_TRUE(progress);
  EXPECT_GE(answers.Count(), 3) << "the window did not answer through the open";
  ASSERT_EQ(form->TabCount(), 2);
  TCustomViroZereEdit* opened = form->ActiveInnerEditor();
  ASSERT_NE(opened, first);
  // A paragraph a line, and the empty one after the last line break.
  ASSERT_EQ(opened->GetItemCount(), lines + 1);
  EXPECT_NE(UnicodeToUtf8(opened->GetItemText(lines - 1)).find(last), std::string::npos);
  EXPECT_GT(form->ActiveTabEditor()->GetPageCount(), lines / 60);
  EXPECT_TRUE(Boxes.empty()) << LastBox();
  EXPECT_EQ(DocText(first), "kept");
}

// A large text file chosen in the Open dialog, from its preselected entry for all documents and
// from its entry for text (the command's own reading): Escape while the file is read, or while it
// is laid out, stops the opening and leaves nothing of it (its tab gone, no error told). A key
// typed while the file opens is kept, not lost: it reaches the opened document at its caret
// within a second after the opening ends.
TEST_F(FilesSessionX11, X11_ALargeTextFileFromTheOpenDialogStopsOnEscapeAndKeepsAKeyTypedMeanwhile) {
  const int lines = 58000;
  const fs::path file = Dir / "dialog.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < lines; ++i)
      out << "line " << i << " of a large text file, with words enough to fill most of a line\n";
  }
  ASSERT_GE(fs::file_size(file), std::size_t{4} << 20) << "read at once, not in pieces";
  std::unique_ptr<TMainForm> form = ShowMain();
  // Small pieces: the optimised build reads and adds the file in a few ticks of the key timer
  // below, which could miss the phase it waits for.
  Probe(form).TextPieceChars() = 16 * 1024;
  TCustomViroZereEdit* first = form->ActiveInnerEditor();
  first->InsertText(u"kept", /*CaretBefore=*/false);
  ASSERT_TRUE(FocusEditor(*form));
  int textEntry = 0;
  {
    std::vector<int> mapping;
    GetOpenFilter(Probe(form).rvActionOpen1()->Filter, mapping, Probe(form).rvActionOpen1()->CustomFilter,
                  form->ControlPanel(), nullptr);
    const auto at = std::find(mapping.begin(), mapping.end(), static_cast<int>(ffiTextAuto));
    ASSERT_NE(at, mapping.end());
    textEntry = static_cast<int>(at - mapping.begin()) + 1;
  }
  enum TPhase { Reading, Layout };
  // Keys typed from the background once the progress shows in the phase named (xdotool's names;
  // a digit is the same key on the session's Russian layout).
  std::string keys;
  TPhase keysIn = Reading;
  bool typed = false;
  TTicker ticker(nullptr);
  ticker.Start();
  ticker.OnTick = [&] {
    if (typed || keys.empty() || !Probe(form).ProgressBar1()->GetVisible()) return;
    if ((form->ActiveTabEditor()->IsLayoutPending() ? Layout : Reading) != keysIn) return;
    typed = true;
    std::system(("(xdotool key " + keys + ") > /dev/null 2>&1 &").c_str());
  };
  const auto opened = [&] {
    return typed && !Probe(form).ProgressBar1()->GetVisible() && !form->ActiveTabEditor()->IsLayoutPending() &&
           !form->ActiveTabEditor()->PaginationInSlices();
  };

  const struct {
    const char* Name;
    int Entry;  // 0: the preselected one
    TPhase Phase;
  } stops[] = {{"all documents, reading", 0, Reading}, {"text, layout", textEntry, Layout}};
  for (const auto& s : stops) {
    SCOPED_TRACE(s.Name);
    // A key before Escape was meant for the file: it goes with it.
    keys = "7 Escape";
    keysIn = s.Phase;
    typed = false;
    Answers.push_back({file, s.Entry});
    ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionOpen1());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return opened() && form->TabCount() == 1; })) << "not stopped";
    EXPECT_EQ(form->ActiveInnerEditor(), first);
    EXPECT_EQ(DocText(first), "kept");
    EXPECT_TRUE(Boxes.empty()) << LastBox();
  }

  // Opened whole from the preselected entry (the text entry's reading in pieces is the same, see
  // the window's tests).
  {
    const int entry = 0;
    keys = "7";
    keysIn = Reading;
    typed = false;
    const int tabs = form->TabCount();
    Answers.push_back({file, entry});
    ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionOpen1());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return opened() && form->TabCount() == tabs + 1; })) << LastBox();
    TCustomViroZereEdit* edit = form->ActiveInnerEditor();
    ASSERT_NE(edit, first);
    // At the caret, where the opened document has it.
    const auto keyShows = [&] {
      return UnicodeToUtf8(edit->GetItemText(0)).starts_with("7line 0 ") ||
             edit->GetItemText(edit->GetItemCount() - 1) == u"7";
    };
    EXPECT_TRUE(IdleUntil(keyShows, 1)) << "the key typed while the file opened did not show: "
                                        << UnicodeToUtf8(edit->GetItemText(0));
    EXPECT_EQ(edit->GetItemCount(), lines + 1);
    EXPECT_GT(form->ActiveTabEditor()->GetPageCount(), lines / 60);
    EXPECT_TRUE(Boxes.empty()) << LastBox();
  }
  ticker.Stop();
  EXPECT_EQ(DocText(first), "kept");
}

// The converters' part of Insert File's dialog, empty: the entries before it are the command's.
class TNoConverters : public TRVAOfficeConverter {
 public:
  UnicodeString GetImportFilter() override { return {}; }
  UnicodeString GetExportFilter() override { return {}; }
  bool ImportRTF(const UnicodeString&, int) override { return false; }
  TStream* Stream() override { return nullptr; }
  bool ExportRV(const UnicodeString&, TCustomViroZere*, int) override { return false; }
  bool HasOnConverting() const override { return false; }
  void SetOnConverting(std::function<void(int)>) override {}
};

// A large text file inserted from the Insert menu (its text entry; a few megabytes count as large
// here): Escape while it goes in stops it, and the document and its undo list are as they were,
// no error told; a key typed before Escape was meant for the file and goes with it. Inserted whole,
// a key typed meanwhile reaches the document at the caret after the file within a second, and the
// Edit menu's Undo takes the key, then the whole file back in one step; Redo brings the file again.
TEST_F(FilesSessionX11, X11_ALargeTextFileInsertedFromTheMenuStopsOnEscapeAndKeepsAKeyTypedMeanwhile) {
  const int lines = 40000;
  const fs::path file = Dir / "insert.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < lines; ++i)
      out << "line " << i << " of a large text file, with words enough to fill most of a line\n";
  }
  std::unique_ptr<TMainForm> form = ShowMain();
  Probe(form).LargeTextBytes() = std::size_t{1} << 20;
  ASSERT_GE(fs::file_size(file), Probe(form).LargeTextBytes()) << "inserted at once, not in pieces";
  // Small pieces: the optimised build inserts the file in a few ticks of the key timer below.
  Probe(form).InsertPieceChars() = 16 * 1024;
  auto* insert = form->Command<TrvActionInsertFile>();
  auto* undo = form->Command<TrvActionUndo>();
  auto* redo = form->Command<TrvActionRedo>();
  ASSERT_TRUE(insert && undo && redo);
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  edit->InsertText(u"kept", /*CaretBefore=*/false);
  ASSERT_TRUE(FocusEditor(*form));
  int textEntry = 0;
  {
    std::vector<int> mapping;
    TNoConverters none;
    GetOpenFilter(insert->Filter, mapping, insert->CustomFilter, form->ControlPanel(), &none);
    const auto at = std::find(mapping.begin(), mapping.end(), static_cast<int>(ffiTextAuto));
    ASSERT_NE(at, mapping.end());
    textEntry = static_cast<int>(at - mapping.begin()) + 1;
  }
  const auto steps = [&] { return edit->GetEditRVData()->UndoList->Count(); };
  // Keys typed from the background once the progress shows; the window's answers to the 50 ms
  // timer.
  std::string keys;
  bool typed = false;
  TProgressAnswers answers;
  TTicker ticker(nullptr);
  ticker.Start();
  ticker.OnTick = [&] {
    answers.Tick(*Probe(form).ProgressBar1());
    if (typed || keys.empty() || !Probe(form).ProgressBar1()->GetVisible()) return;
    typed = true;
    std::system(("(xdotool key " + keys + ") > /dev/null 2>&1 &").c_str());
  };
  const auto inserted = [&] { return typed && !Probe(form).ProgressBar1()->GetVisible(); };

  // Stopped.
  const int before = steps();
  keys = "7 Escape";
  Answers.push_back({file, textEntry});
  ChooseFromMenu(*form, u"mitInsert", insert);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil(inserted)) << "no progress was shown to stop";
  EXPECT_TRUE(IdleUntil([&] { return DocText(edit) == "kept"; })) << DocText(edit).substr(0, 100);
  EXPECT_EQ(steps(), before);
  EXPECT_TRUE(Boxes.empty()) << LastBox();

  // Inserted whole, the window answering all the way.
  keys = "7";
  typed = false;
  answers.Reset();
  Answers.push_back({file, textEntry});
  ChooseFromMenu(*form, u"mitInsert", insert);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil(inserted));
  const auto keyShows = [&] { return edit->GetItemText(edit->GetItemCount() - 1) == u"7"; };
  EXPECT_TRUE(IdleUntil(keyShows)) << "the key typed while the file went in did not show: "
                                   << UnicodeToUtf8(edit->GetItemText(edit->GetItemCount() - 1));
  ticker.Stop();
  EXPECT_GE(answers.Count(), 3) << "the window did not answer through the insertion";
  ASSERT_EQ(edit->GetItemCount(), lines + 1);
  EXPECT_TRUE(UnicodeToUtf8(edit->GetItemText(0)).starts_with("keptline 0 of"));
  EXPECT_TRUE(Boxes.empty()) << LastBox();
  const std::string whole = DocText(edit);
  // The menu chosen from again once it has closed (a click on its title while it closes closes it).
  TMenuEntry* editMenu = Probe(form).MainMenu1()->Items().Find(u"mitEdit");
  ASSERT_NE(editMenu, nullptr);
  const auto fromEditMenu = [&](TBasicAction* Action) {
    ASSERT_TRUE(IdleUntil([&] { return !editMenu->IsMenuOpen(); }));
    ChooseFromMenu(*form, u"mitEdit", Action);
  };
  for (TBasicAction* a : {undo, undo}) {
    fromEditMenu(a);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_TRUE(IdleUntil([&] { return DocText(edit) == "kept"; })) << DocText(edit).substr(0, 100);
  EXPECT_EQ(steps(), before);
  fromEditMenu(redo);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(IdleUntil([&] { return edit->GetItemCount() == lines + 1; }));
  EXPECT_EQ(DocText(edit), whole.substr(0, whole.size() - 1));
}

}  // namespace files_session_x11_test
