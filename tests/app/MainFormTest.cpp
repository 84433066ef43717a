// The main window's tabs and files, offscreen: the command line, what a file's first bytes make
// of it, text encodings, failures that leave the tabs as they were, the hand-over from a second
// start, the close questions, export routing, and the style templates of a new document.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/OfficeConverterSetup.h"
#include "app/uSettings.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVWordPainter.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/Threads.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/HeldInput.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "support/FileSums.h"
#include "support/LiveSpellWait.h"
#include "support/Patience.h"
#include "support/ScopedEnv.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/companions/SclRVRuler.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace main_form_test {

namespace fs = std::filesystem;

fs::path Fresh(const char* Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("app_main_form-" + std::to_string(::getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Write(const fs::path& P, const std::string& Bytes) { std::ofstream(P, std::ios::binary) << Bytes; }

UnicodeString U(const fs::path& P) { return Utf8ToUnicode(P.string()); }

// The document's text, paragraphs joined by line feeds.
std::string DocText(TCustomViroZereEdit* E) {
  UnicodeString text;
  for (int i = 0; i < E->GetItemCount(); ++i) {
    if (i > 0 && E->IsFromNewLine(i)) text += u'\n';
    text += E->GetItemText(i);
  }
  // A final line break makes an empty last paragraph with some readers: not part of the text.
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  return UnicodeToUtf8(text);
}

// Records the message boxes and answers them from a list (IDNO when it runs out).
struct TBoxes {
  std::vector<std::string> Texts;
  std::vector<int> Answers;
  std::function<int(const UnicodeString&, const UnicodeString&, int)> Kept;
  TBoxes() {
    Kept = RVAMessageBoxProc;
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int) {
      Texts.push_back(UnicodeToUtf8(Text));
      if (Answers.empty()) return IDNO;
      const int a = Answers.front();
      Answers.erase(Answers.begin());
      return a;
    };
  }
  ~TBoxes() { RVAMessageBoxProc = Kept; }
};

const std::string RtfDoc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello from RTF\\par}";

TEST(DetectFileType, TellsTheKindByTheFirstFourBytes) {
  const fs::path dir = Fresh("detect");
  struct {
    const char* Name;
    std::string Bytes;
    int Type;
  } const cases[] = {
      {"ole.doc", std::string("\xD0\xCF\x11\xE0rest", 8), dftOle},
      {"zip.docx", std::string("PK\x03\x04rest", 8), dftZip},
      {"report.doc", RtfDoc, dftRtf},
      {"native.txt", "-8 1 rest", dftRvf},
      {"three.rtf", "{\\r", dftText},
      {"empty.txt", "", dftText},
      {"plain.rvf", "hello", dftText},
  };
  for (const auto& c : cases) {
    Write(dir / c.Name, c.Bytes);
    EXPECT_EQ(DetectFileType(U(dir / c.Name)), c.Type) << c.Name;
  }
  EXPECT_EQ(DetectFileType(U(dir / "missing.rtf")), dftNone);
  EXPECT_EQ(DetectFileType(U(dir)), dftNone) << "a folder is nothing to load";
}

// Markup is told by what it opens with, whatever the name: a page by its doctype or <html>
// element, the program's XML by its root element, after a byte-order mark, blanks, the XML
// declaration and comments. Anything else stays text.
TEST(DetectFileType, TellsTheProgramsHtmlAndXmlByTheirFirstElement) {
  const fs::path dir = Fresh("detect_markup");
  struct {
    const char* Name;
    std::string Bytes;
    int Type;
  } const cases[] = {
      {"page.txt", "\xEF\xBB\xBF \n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">\n<html>", dftHtml},
      {"xhtml.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">",
       dftHtml},
      {"upper.doc", "\t<HTML><HEAD>", dftHtml},
      {"lower.htm", "<!doctype html><p>", dftHtml},
      {"doc.txt", "<?xml version=\"1.0\"?>\n<!-- written by us -->\n<rvxml version=\"1.0\">", dftXml},
      {"other.xml", "<?xml version=\"1.0\"?><note>hello</note>", dftText},
      {"htmlx.txt", "<htmlx> is no element of a page", dftText},
      {"unclosed.txt", "<!-- <html>", dftText},
      {"prose.html", "A page about <html> elements", dftText},
  };
  for (const auto& c : cases) {
    Write(dir / c.Name, c.Bytes);
    EXPECT_EQ(DetectFileType(U(dir / c.Name)), c.Type) << c.Name;
  }
}

TEST(TabImages, FollowTheFormatAndTheModifiedState) {
  struct {
    bool IsNew;
    TrvFileSaveFilter Format;
    int Image;
  } const cases[] = {{true, ffeRTF, 0},          {false, ffeRVF, 1},    {false, ffeRTF, 2}, {false, ffeTextANSI, 3},
                     {false, ffeTextUnicode, 3}, {false, ffeCustom, 0}, {false, ffeDocX, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TMainForm::TabImageIndex(c.IsNew, c.Format, false), c.Image);
    EXPECT_EQ(TMainForm::TabImageIndex(c.IsNew, c.Format, true), c.Image + 4);
  }
}

class MainFormFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The message boxes are recorded from before the window exists, so that the window's own
    // additions to them (the file and the reason) are seen.
    Boxes = std::make_unique<TBoxes>();
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
  }
  void TearDown() override {
    Form.reset();
    Boxes.reset();
    FileDialogHook = nullptr;
  }
  std::unique_ptr<TBoxes> Boxes;
  TCustomViroZereEdit* Tab(int i) { return Form->Editors.at(static_cast<std::size_t>(i))->GetViroZereEdit(); }
  TrvaDocumentInfo* Info(int i) { return Form->FindDocumentInfo(Tab(i)); }
  int Current() { return Form->SRVTabSet1->GetTabIndex(); }
  std::unique_ptr<TMainForm> Form;
};

TEST_F(MainFormFixture, StartsWithOneEmptyTab) {
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(Form->Editors.size(), 1u);
  EXPECT_EQ(Form->ActiveEditor, Form->SViroZereEdit1);
  EXPECT_FALSE(Tab(0)->GetModified());
  EXPECT_EQ(Form->GetCaption(), u"Tavrelopad");
}

// A new document, in the first tab and in one opened later, is styled with the standard templates:
// the style box lists them, the style commands are on, and "Heading 1" chosen in the box styles
// the caret's paragraph.
TEST_F(MainFormFixture, ANewDocumentIsStyledWithTheStandardTemplates) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "a later tab" : "the first tab");
    if (later) Form->NewDocument(Form.get());
    TCustomViroZereEdit* e = Form->ActiveInnerEditor();
    ASSERT_TRUE(e->GetUseStyleTemplates());
    TRVStyleTemplate* heading = e->GetStyle()->StyleTemplates()->FindItemByName(u"heading 1");
    ASSERT_NE(heading, nullptr);
    UpdateAllActionLists();
    for (const char16_t* c : {u"TrvActionStyleTemplates", u"TrvActionAddStyleTemplate"})
      EXPECT_TRUE(Form->FindCommand(c)->GetEnabled()) << UnicodeToUtf8(c);
    TRVStyleTemplateComboBox* box = Form->cmbStyles;
    ASSERT_EQ(box->GetViroZereEdit(), e);
    box->Fill();
    int entry = -1;
    for (int i = 0; i < box->ItemCount(); ++i)
      if (box->ItemObject(i) == heading) entry = i;
    ASSERT_GE(entry, 0) << box->ItemCount() << " entries";
    box->ChooseItem(entry);
    EXPECT_EQ(e->GetStyle()->ParaStyles()->Items(e->GetCurParaStyleNo())->StyleTemplateId, heading->GetId());
  }
}

// A shown window shows what it holds: every visible part has its window (the parts nobody asked a
// window of stayed blank: tab strip, rulers, thumbnails), a tab opened later has its editor's window
// at once, and the thumbnail strip shown from the settings follows the first tab's editor.
TEST_F(MainFormFixture, AShownWindowShowsItsPartsAndTheThumbnailsFollowTheEditor) {
  const bool thumbnails = ProgramSettings().fThumbnails;
  ProgramSettings().SetThumbnails(true);
  Form = std::make_unique<TMainForm>(nullptr);
  ProgramSettings().SetThumbnails(thumbnails);
  Form->Show();
  for (TWinControl* part :
       std::initializer_list<TWinControl*>{Form->SRVTabSet1, Form->SRVPageScroll1, Form->pnlEditors, Form->SclRVRuler1,
                                           Form->SclRVRuler2, Form->ActiveEditor})
    EXPECT_TRUE(part->HandleAllocated()) << UnicodeToUtf8(part->ClassName());
  EXPECT_EQ(Form->SRVPageScroll1->GetSViroZereEdit(), Form->ActiveEditor);
  Form->NewEditorTab();
  EXPECT_TRUE(Form->ActiveEditor->HandleAllocated());
  EXPECT_EQ(Form->SRVPageScroll1->GetSViroZereEdit(), Form->ActiveEditor);
}

// The misspelling marks of an item as "offset:length" pairs.
std::vector<std::string> SpellingMarks(TCustomViroZereEdit* E, int ItemNo) {
  std::vector<std::string> r;
  const TCustomRVItemInfo* item = E->GetRVData()->GetItem(ItemNo);
  if (!item->WordPaintList) return r;
  for (int i = 0; i < item->WordPaintList->Count(); ++i) {
    const TRVWordPainter* p = item->WordPaintList->Get(i);
    r.push_back(std::to_string(p->StartOffs) + ":" + std::to_string(p->Length));
  }
  return r;
}

// A settings file that could not be read whole is kept aside at start; the window says so in a
// box from the catalogue once it is shown, and once more for each one found while it is open.
TEST_F(MainFormFixture, ASettingsFileKeptAsideIsSaidOnceTheWindowIsShown) {
  const fs::path file = Fresh("settings-kept-aside") / "settings.ini";
  Write(file, "not a settings file\n");
  ProgramSettings().Load(U(file));
  const UnicodeString copy = U(file.string() + ".bad");
  const std::string said =
      UnicodeToUtf8(RVAFormat(GetRVAProgramMessage(rvpm_set_KeptAside, Form->RVAControlPanel1), {copy}));
  EXPECT_NE(said.find(file.string() + ".bad"), std::string::npos) << said;
  EXPECT_TRUE(Boxes->Texts.empty()) << "nothing is said before the window is there";
  Form->FormShow(Form.get());
  ASSERT_EQ(Boxes->Texts.size(), 1u);
  EXPECT_EQ(Boxes->Texts[0], said);
  Form->ReportKeptAsideSettings();
  EXPECT_EQ(Boxes->Texts.size(), 1u) << "said once";
  std::ofstream(file, std::ios::binary | std::ios::app) << "[broken\n";
  ProgramSettings().SetThumbnails(ProgramSettings().fThumbnails);
  ASSERT_EQ(Boxes->Texts.size(), 2u);
  EXPECT_EQ(Boxes->Texts[1], said);
  // The window gone, nobody is told any more: the next start does.
  Form.reset();
  std::ofstream(file, std::ios::binary | std::ios::app) << "[broken\n";
  ProgramSettings().SetThumbnails(ProgramSettings().fThumbnails);
  EXPECT_EQ(Boxes->Texts.size(), 2u);
  EXPECT_EQ(ProgramSettings().TakeKeptAside(), copy);
}

// The command line's files open before the dictionaries load: a document opened so has no
// misspelling marks until they are loaded (no word can be told right before), and is checked as
// soon as they are, without an edit. With live spelling off nothing is checked.
TEST_F(MainFormFixture, ACommandLineDocumentIsCheckedOnceTheDictionariesLoad) {
  const fs::path dir = Fresh("spelling");
  fs::create_directories(dir / "dict");
  Write(dir / "dict" / "xx_XX.aff", "SET UTF-8\n");
  Write(dir / "dict" / "xx_XX.dic", "3\nHello\nfrom\nRTF\n");
  Write(dir / "words.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello qwxzv from RTF\\par}");
  const bool online = ProgramSettings().Spell.fOnline;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "live spelling on" : "live spelling off");
    ProgramSettings().Spell.fOnline = on;
    Form.reset();  // the old window gives back the message box it wrapped first
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
    std::vector<UnicodeString> args{u"prog", U(dir / "words.rtf")};
    ASSERT_TRUE(Form->ParseCMD(&args));
    TCustomViroZereEdit* e = Tab(0);
    ASSERT_EQ(DocText(e), "Hello qwxzv from RTF");
    bool misspelled = true;
    Form->SViroZereEdit1SpellingCheck(Form->ActiveEditor, u"qwxzv", 0, misspelled);
    EXPECT_FALSE(misspelled) << "a word said misspelt before any dictionary was loaded";
    EXPECT_EQ(e->GetRootWordEnumThread(), nullptr);
    Form->LoadDictionaries(U(dir / "dict"));
    EXPECT_TRUE(Form->DictionariesLoaded());
    if (on) {
      ASSERT_NE(e->GetRootWordEnumThread(), nullptr) << "live spelling did not start on the open document";
      ASSERT_TRUE(LiveSpellingParked(e));
      EXPECT_EQ(SpellingMarks(e, 0), (std::vector<std::string>{"7:5"}));  // from 1
      e->EndLiveSpellingThread();
    } else {
      EXPECT_EQ(e->GetRootWordEnumThread(), nullptr);
      EXPECT_TRUE(SpellingMarks(e, 0).empty());
    }
  }
  ProgramSettings().Spell.fOnline = online;
}

// The start's order: the window is shown, the command line's file opens and is painted, and only
// then do the dictionaries load. Live spelling is on: the window then closes while its worker
// walks the document, and the worker ends before the window's check goes.
TEST_F(MainFormFixture, TheCommandLineOpensBeforeTheDictionariesLoad) {
  const bool online = ProgramSettings().Spell.fOnline;
  ProgramSettings().Spell.fOnline = true;
  const fs::path dir = Fresh("start_order");
  Write(dir / "first.rtf", RtfDoc);
  Form->SetProgramArguments({u"prog", U(dir / "first.rtf")});
  int handled = 0;
  bool loadedWhenHandled = true;
  Form->OnCommandLineHandled = [&](TObject*) {
    ++handled;
    loadedWhenHandled = Form->DictionariesLoaded();
  };
  Form->Show();
  EXPECT_TRUE(patience::Until([&] { return Form->DictionariesLoaded(); }, [] { RunEventLoopFor(50); }))
      << "the dictionaries did not load";
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(loadedWhenHandled);
  EXPECT_NE(DocText(Tab(0)).find("Hello from RTF"), std::string::npos);
  EXPECT_NE(Tab(0)->GetRootWordEnumThread(), nullptr);
  Form.reset();
  ProgramSettings().Spell.fOnline = online;
}

TEST_F(MainFormFixture, TwoPathsOpenInTwoTabsAndTheSecondIsCurrent) {
  const fs::path dir = Fresh("two_paths");
  Write(dir / "first.rtf", RtfDoc);
  Write(dir / "second.txt", "second file\nline two\n");
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "first.rtf"), U(dir / "second.txt")};
  EXPECT_TRUE(Form->ParseCMD(&args));
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_EQ(Current(), 1);
  EXPECT_NE(DocText(Tab(0)).find("Hello from RTF"), std::string::npos);
  EXPECT_EQ(DocText(Tab(1)), "second file\nline two");
  EXPECT_EQ(Form->SRVTabSet1->Tabs()->GetTab(0)->GetText(), u"first.rtf");
  EXPECT_EQ(Form->SRVTabSet1->Tabs()->GetTab(1)->GetText(), u"second.txt");
  EXPECT_EQ(Form->SRVTabSet1->Tabs()->GetTab(0)->GetImageIndex(), 2);
  EXPECT_EQ(Form->SRVTabSet1->Tabs()->GetTab(1)->GetImageIndex(), 3);
  EXPECT_TRUE(boxes.Texts.empty());
}

// Every road into a tab (the command line, a hand-over, the Open dialog with the entry for all
// documents or a built-in one) refuses what is not a regular file at once, naming the file and
// the reason; a pipe is never waited on and a device never read.
TEST_F(MainFormFixture, APipeOrADeviceIsRefusedAtOnceOnEveryRoad) {
  const fs::path dir = Fresh("not_regular");
  const fs::path fifo = dir / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
  TBoxes& boxes = *Boxes;
  const UnicodeString reason = GetRVAProgramMessage(rvpm_file_NotRegular, Form->RVAControlPanel1);
  std::vector<int> openIndexes;
  {
    std::vector<int> mapping;
    GetOpenFilter(Form->rvActionOpen1->Filter, mapping, Form->rvActionOpen1->CustomFilter, Form->RVAControlPanel1,
                  nullptr);
    openIndexes.push_back(Form->rvActionOpen1->LastFilterIndex);  // all documents
    for (std::size_t i = 0; i < mapping.size(); ++i)
      if (mapping[i] == ffiTextAuto) openIndexes.push_back(static_cast<int>(i) + 1);
  }
  ASSERT_EQ(openIndexes.size(), 2u);
  struct Road {
    const char* Name;
    fs::path File;
    std::function<void()> Go;
  };
  const std::vector<Road> roads = {
      {"command line fifo", fifo,
       [&] {
         std::vector<UnicodeString> a{u"prog", U(fifo)};
         Form->ParseCMD(&a);
       }},
      {"hand-over fifo", fifo,
       [&] {
         Form->WMCopyData({u"prog", U(fifo)});
       }},
      {"command line device", "/dev/zero",
       [&] {
         std::vector<UnicodeString> a{u"prog", u"/dev/zero"};
         Form->ParseCMD(&a);
       }},
      {"hand-over device", "/dev/zero",
       [&] {
         Form->WMCopyData({u"prog", u"/dev/zero"});
       }},
      {"open dialog, all documents", fifo,
       [&] {
         FileDialogHook = [&](TFileDialogRequest& r) {
           r.FileName = U(fifo);
           r.FilterIndex = openIndexes[0];
           return true;
         };
         Form->OpenDocument(Form.get());
       }},
      {"open dialog, text", "/dev/zero",
       [&] {
         FileDialogHook = [&](TFileDialogRequest& r) {
           r.FileName = u"/dev/zero";
           r.FilterIndex = openIndexes[1];
           return true;
         };
         Form->OpenDocument(Form.get());
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.Name);
    boxes.Texts.clear();
    const auto start = std::chrono::steady_clock::now();
    road.Go();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(road.File.string()), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(reason)), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(Form->TabCount(), 1);
    EXPECT_EQ(DocText(Tab(0)), "kept");
  }
  FileDialogHook = nullptr;
}

// A file that is no text (NUL bytes, or control characters no text holds) is refused, named,
// rather than shown as pages of stray characters; text with a form feed or two still opens.
TEST_F(MainFormFixture, ABinaryFileIsRefusedWithAMessageNamingIt) {
  const fs::path dir = Fresh("binary");
  std::string elf(
      "\x7F"
      "ELF\x02\x01\x01",
      7);
  elf += std::string(57, '\0') + "text after the header";
  if (elf.size() % 2) elf += '\0';
  std::string odd("abc\0def", 7);
  std::string controls;
  for (int i = 0; i < 200; ++i) controls += std::string("ab\x01\x02\x03", 5);
  const std::string text = "page one\fpage two\x01\n";  // a stray control character is still text
  Write(dir / "program.txt", elf);
  Write(dir / "odd.txt", odd);
  Write(dir / "controls.txt", controls);
  Write(dir / "pages.txt", text);
  Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
  TBoxes& boxes = *Boxes;
  const UnicodeString reason = GetRVAProgramMessage(rvpm_file_NotText, Form->RVAControlPanel1);
  for (const char* name : {"program.txt", "odd.txt", "controls.txt"}) {
    SCOPED_TRACE(name);
    boxes.Texts.clear();
    Form->WMCopyData({u"prog", U(dir / name)});
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find((dir / name).string()), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(reason)), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(Form->TabCount(), 1);
    EXPECT_EQ(DocText(Tab(0)), "kept");
  }
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "pages.txt")});
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_EQ(Form->TabCount(), 2);
}

// A text file that would need more memory than there is is refused before it is read, with the
// sizes; one within the bound (TextMemoryFactor times its size) opens.
TEST_F(MainFormFixture, ATextFileTooLargeForTheMemoryIsRefusedBeforeItIsRead) {
  const fs::path dir = Fresh("too_large");
  Write(dir / "big.txt", std::string(100000, 'a') + "\n");
  Write(dir / "small.txt", "small\n");
  Form->AvailableMemory = [] { return std::int64_t{1} << 20; };
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "big.txt")});
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find((dir / "big.txt").string()), std::string::npos);
  const UnicodeString reason = RVAFormat(GetRVAProgramMessage(rvpm_file_TooLarge, Form->RVAControlPanel1), {2, 1});
  EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(reason)), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(Form->TabCount(), 1);
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "small.txt")});
  EXPECT_TRUE(boxes.Texts.empty());
  EXPECT_EQ(Form->TabCount(), 1) << "the untouched first tab took it";
  EXPECT_EQ(DocText(Tab(0)), "small");
}

// A large text file is added in pieces with its progress shown; the document is the one the
// loaders make of the whole text at once (pieces split at line ends of every kind, empty lines,
// the last line break, each encoding).
TEST_F(MainFormFixture, ALargeTextFileReadInPiecesGivesTheSameDocument) {
  const fs::path dir = Fresh("pieces");
  struct Case {
    const char* Name;
    std::string Bytes;
  } const cases[] = {
      {"lf.txt", "first line\nsecond\n\nfourth after an empty one\nlast\n"},
      {"crlf.txt", "one\r\ntwo\r\n\r\nthree\r\nno final break"},
      {"utf8.txt", "Привет, мир\nzweite Zeile äöü\nдва\n"},
      {"utf16.txt", std::string("\xFF\xFE"
                                "a\0b\0\n\0c\0\r\0\n\0d\0",
                                16)},
  };
  for (const Case& c : cases) Write(dir / c.Name, c.Bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->LargeTextBytes = std::size_t{4} << 20;
    Form->WMCopyData({u"prog", U(dir / c.Name)});
    const int whole = Form->TabCount() - 1;
    Form->LargeTextBytes = 0;
    Form->TextPieceChars = 3;
    Form->WMCopyData({u"prog", U(dir / c.Name)});
    const int pieces = Form->TabCount() - 1;
    ASSERT_NE(whole, pieces);
    EXPECT_EQ(DocText(Tab(pieces)), DocText(Tab(whole)));
    EXPECT_EQ(Tab(pieces)->GetItemCount(), Tab(whole)->GetItemCount());
    EXPECT_EQ(Info(pieces)->FileFormat, Info(whole)->FileFormat);
    EXPECT_EQ(Info(pieces)->CodePage, Info(whole)->CodePage);
    EXPECT_FALSE(Form->ProgressBar1->GetVisible());
  }
}

// Escape while a large text file is read stops the reading: no error is told, the tab made for the
// file goes again, and the document open before stays as it was. Without Escape the same file
// opens whole, in many pieces.
TEST_F(MainFormFixture, EscapeStopsTheReadingOfALargeTextFile) {
  const fs::path dir = Fresh("stopped");
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a long file read in pieces\n";
  Write(dir / "long.txt", text);
  Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
  Form->LargeTextBytes = 0;
  Form->TextPieceChars = 200;
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  ASSERT_TRUE(PostEscapeKey(Form->GetHandle()));
  Form->WMCopyData({u"prog", U(dir / "long.txt")});
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(DocText(Tab(0)), "kept");
  EXPECT_FALSE(Form->ProgressBar1->GetVisible());
  // Nothing waits to be stopped: the next reading goes through.
  Form->WMCopyData({u"prog", U(dir / "long.txt")});
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_NE(DocText(Tab(1)).find("line 399 of a long file"), std::string::npos);
  EXPECT_EQ(DocText(Tab(0)), "kept");
}

// Pages and XML documents the program wrote open as documents through its HTML importer and XML
// reader (the Open dialog lists both), and Save writes them back in their format.
TEST_F(MainFormFixture, TheProgramsOwnHtmlAndXmlOpenAsDocumentsAndSaveBackInTheirFormat) {
  const fs::path dir = Fresh("markup");
  {
    std::vector<int> mapping;
    GetOpenFilter(Form->rvActionOpen1->Filter, mapping, Form->rvActionOpen1->CustomFilter, Form->RVAControlPanel1,
                  nullptr);
    EXPECT_EQ(std::count(mapping.begin(), mapping.end(), ffiHTML), 1);
    EXPECT_EQ(std::count(mapping.begin(), mapping.end(), ffiXML), 1);
  }
  Tab(0)->InsertText(u"Привет from the page", /*CaretBefore=*/false);
  struct Case {
    const char* Name;
    TrvFileSaveFilter Format;
    const char* Start;
  } const cases[] = {{"page.html", ffeHTMLCSS, "<"}, {"page.xml", ffeXML, "<?xml"}};
  TBoxes& boxes = *Boxes;
  for (const Case& c : cases)
    Form->rvActionSave1->SetDocInfo(Tab(0), U(dir / c.Name), c.Format, 0, /*Defined=*/true, /*SaveNow=*/true,
                                    /*NoLostFormatQuestion=*/true, /*LFWarned=*/true, 0);
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "page.html"), U(dir / "page.xml")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  ASSERT_EQ(Form->TabCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Name);
    EXPECT_NE(DocText(Tab(i)).find("Привет from the page"), std::string::npos) << DocText(Tab(i));
    EXPECT_EQ(DocText(Tab(i)).find('<'), std::string::npos) << "markup shown as text: " << DocText(Tab(i));
    EXPECT_EQ(Info(i)->FileFormat, c.Format);
    Tab(i)->InsertText(u"Again. ", /*CaretBefore=*/false);
    Tab(i)->SetModified(/*Value=*/true);
    ASSERT_TRUE(Form->rvActionSave1->SaveDoc(Form->rvActionSave1->FindDoc(Tab(i)), /*NoLostFormatQuestion=*/false));
    const std::string saved = ReadWholeFile(dir / c.Name);
    EXPECT_EQ(saved.find(c.Start), saved.find_first_not_of("\xEF\xBB\xBF \r\n")) << saved.substr(0, 80);
    EXPECT_NE(saved.find("Again."), std::string::npos);
  }
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
}

// The lost-format question is asked once per document and format: not again at the next Save or
// at the close question's Yes, and not for the format a document was read from.
TEST_F(MainFormFixture, TheLostFormatQuestionIsAskedOncePerDocumentAndFormat) {
  const fs::path dir = Fresh("lost_format");
  std::vector<int> mapping;
  GetSaveFilter(Form->rvActionSaveAs1->Filter, mapping, Form->rvActionSaveAs1->CustomFilter, Form->RVAControlPanel1,
                nullptr);
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = U(dir / "typed.rtf");
    r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, ffeRTF, 0);
    return true;
  };
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  boxes.Answers = {IDYES};
  Tab(0)->InsertText(u"typed", /*CaretBefore=*/false);
  ASSERT_TRUE(Form->rvActionSaveAs1->SaveAs(Tab(0)));
  EXPECT_EQ(boxes.Texts.size(), 1u) << "asked when the document first goes to RTF";
  Tab(0)->InsertText(u" more", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  Form->rvActionSave1->ExecuteTarget(Tab(0));
  Tab(0)->InsertText(u" and more", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  boxes.Answers = {IDYES};  // the close question
  EXPECT_TRUE(Form->rvActionSave1->CanCloseDoc(Tab(0)));
  EXPECT_EQ(boxes.Texts.size(), 2u) << "only the close question besides the first";
  EXPECT_NE(ReadWholeFile(dir / "typed.rtf").find("and more"), std::string::npos);
  // A document read from RTF is saved back as RTF without the question.
  Write(dir / "read.rtf", RtfDoc);
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "read.rtf")});
  ASSERT_EQ(Form->TabCount(), 2);
  Tab(1)->InsertText(u"Edited. ", /*CaretBefore=*/false);
  Tab(1)->SetModified(/*Value=*/true);
  Form->rvActionSave1->ExecuteTarget(Tab(1));
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_NE(ReadWholeFile(dir / "read.rtf").find("Edited."), std::string::npos);
  FileDialogHook = nullptr;
}

// Export lists each format once (the converters' after the built-in entries, without the ones
// the program writes itself), PDF after the converters' entries; a name whose extension names
// another format than the chosen entry is written in the chosen format under the right extension.
TEST_F(MainFormFixture, ExportListsEachFormatOnceAndCorrectsAnExtensionNamingAnotherFormat) {
  const fs::path dir = Fresh("export_list");
  fs::create_directories(dir / "user/tavrelopad");
  const std::string lib = std::string(TAVRELO_TEST_CONVERTERS) + "/test_converter_normal.so";
  std::ofstream(dir / "user/tavrelopad/text-converters.ini")
      << "[Export\\PlainDoc]\nName=Plain DOC\nPath=" << lib << "\nExtensions=doc\n"
      << "[Export\\PlainDocX]\nName=Plain DOCX\nPath=" << lib << "\nExtensions=docx\n"
      << "[Export\\PlainOdt]\nName=Plain ODT\nPath=" << lib << "\nExtensions=odt\n";
  {
    const TScopedEnv home("XDG_CONFIG_HOME", (dir / "user").c_str()), dirs("XDG_CONFIG_DIRS", (dir / "none").c_str());
    Form.reset();
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
  }
  ASSERT_EQ(Form->rvc->ExportConverters()->Count(), 3);
  std::vector<UnicodeString> pdfs;
  Form->ExportToPdf = [&](TStream*, const UnicodeString& FileName) {
    pdfs.push_back(FileName);
    return true;
  };
  Form->BuildFileFilters();
  std::vector<TFileDialogRequest> asked;
  std::vector<std::pair<fs::path, int>> answers;
  FileDialogHook = [&](TFileDialogRequest& r) {
    asked.push_back(r);
    if (answers.empty()) return false;
    r.FileName = U(answers.front().first);
    r.FilterIndex = answers.front().second;
    answers.erase(answers.begin());
    return true;
  };
  Form->rvActionExport1->ExecuteTarget(Tab(0));
  ASSERT_EQ(asked.size(), 1u);
  // The entries' patterns, one per entry.
  std::vector<std::string> patterns;
  {
    const std::string f = UnicodeToUtf8(asked[0].Filter);
    std::size_t start = 0;
    for (int part = 0; start <= f.size(); ++part) {
      std::size_t end = f.find('|', start);
      if (end == std::string::npos) end = f.size();
      if (part % 2 == 1) patterns.push_back(f.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* p : {"*.doc", "*.docx", "*.odt", "*.pdf", "*.rtf"})
    EXPECT_EQ(std::count(patterns.begin(), patterns.end(), p), 1) << p << " in " << UnicodeToUtf8(asked[0].Filter);
  ASSERT_FALSE(patterns.empty());
  EXPECT_EQ(patterns.back(), "*.pdf") << "PDF follows the converters' entries";
  const int pdfEntry = static_cast<int>(patterns.size());
  const int odtEntry = static_cast<int>(std::find(patterns.begin(), patterns.end(), "*.odt") - patterns.begin()) + 1;
  // A name ending .odt with the PDF entry chosen is a PDF named .pdf; one ending .pdf with the
  // ODT entry chosen is written by the ODT converter under .odt.
  Tab(0)->InsertText(u"exported", /*CaretBefore=*/false);
  answers = {{dir / "report.odt", pdfEntry}};
  Form->rvActionExport1->ExecuteTarget(Tab(0));
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0], U(dir / "report.pdf"));
  answers = {{dir / "report.pdf", odtEntry}};
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  Form->rvActionExport1->ExecuteTarget(Tab(0));
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_EQ(pdfs.size(), 1u);
  EXPECT_NE(ReadWholeFile(dir / "report.odt").find("exported"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "report.pdf"));
  FileDialogHook = nullptr;
}

TEST_F(MainFormFixture, ContentDecidesTheReaderWhateverTheExtension) {
  const fs::path dir = Fresh("content");
  Write(dir / "report.doc", RtfDoc);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "report.doc")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  EXPECT_EQ(Info(0)->FileFormat, ffeRTF);
  EXPECT_NE(DocText(Tab(0)).find("Hello from RTF"), std::string::npos);
  // Saved back as RTF, under its own name, without asking whether RTF may lose anything: the
  // document was read from RTF.
  Tab(0)->InsertText(u"More. ", /*CaretBefore=*/false);
  Form->rvActionSave1->ExecuteTarget(Tab(0));
  ASSERT_EQ(boxes.Texts.size(), 0u);
  EXPECT_EQ(ReadWholeFile(dir / "report.doc").rfind("{\\rtf", 0), 0u);
  EXPECT_NE(ReadWholeFile(dir / "report.doc").find("More."), std::string::npos);
  if (std::system("command -v file > /dev/null") == 0) {
    const std::string cmd =
        "file --brief --mime-type '" + (dir / "report.doc").string() + "' > '" + (dir / "mime").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(dir / "mime"), "text/rtf\n");
  }

  // A .txt file with the native signature is read as the native format.
  Form->rvActionSave1->SetDocInfo(Tab(0), U(dir / "native.txt"), ffeRVF, 0, /*Defined=*/true, /*SaveNow=*/true,
                                  /*NoLostFormatQuestion=*/true, /*LFWarned=*/true, 0);
  ASSERT_EQ(ReadWholeFile(dir / "native.txt").rfind("-8 1", 0), 0u);
  std::vector<UnicodeString> native{u"prog", U(dir / "native.txt")};
  Form->WMCopyData(native);
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_EQ(Info(1)->FileFormat, ffeRVF);
  EXPECT_NE(DocText(Tab(1)).find("Hello from RTF"), std::string::npos);

  // A 3-byte file is text.
  Write(dir / "tiny.rvf", "abc");
  std::vector<UnicodeString> tiny{u"prog", U(dir / "tiny.rvf")};
  Form->WMCopyData(tiny);
  ASSERT_EQ(Form->TabCount(), 3);
  EXPECT_EQ(Info(2)->FileFormat, ffeTextANSI);
  EXPECT_EQ(DocText(Tab(2)), "abc");
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
}

TEST_F(MainFormFixture, Utf16AndUtf8TextOpenWithTheRightCharactersAndUtf8IsSavedAsUtf8) {
  if (std::system("command -v iconv > /dev/null") != 0) GTEST_SKIP() << "iconv is not installed";
  const fs::path dir = Fresh("encodings");
  const std::string text = "Привет, мир — Ωμέγα ĉu?\nzweite Zeile äöü";
  Write(dir / "utf8.txt", text + "\n");
  Write(dir / "utf8bom.txt", "\xEF\xBB\xBF" + text + "\n");
  // UTF-16 with its byte-order mark as iconv writes it.
  const std::string cmd =
      "iconv -f UTF-8 -t UTF-16 '" + (dir / "utf8.txt").string() + "' > '" + (dir / "utf16.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "utf8.txt"), U(dir / "utf8bom.txt"), U(dir / "utf16.txt")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  ASSERT_EQ(Form->TabCount(), 3);
  EXPECT_EQ(DocText(Tab(0)), text);
  EXPECT_EQ(DocText(Tab(1)), text);
  EXPECT_EQ(DocText(Tab(2)), text);
  EXPECT_EQ(Info(2)->FileFormat, ffeTextUnicode);
  // Saved again, UTF-8 text stays UTF-8 (iconv reads it back as such).
  Tab(0)->SetModified(/*Value=*/true);
  Form->rvActionSave1->SaveDoc(Form->rvActionSave1->FindDoc(Tab(0)), /*NoLostFormatQuestion=*/true);
  const std::string check = "iconv -f UTF-8 -t UTF-8 '" + (dir / "utf8.txt").string() + "' > /dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_NE(ReadWholeFile(dir / "utf8.txt").find("Привет"), std::string::npos);
  EXPECT_TRUE(boxes.Texts.empty());
}

TEST_F(MainFormFixture, AMissingFileIsReportedByNameAndLeavesTheTabAsItWas) {
  const fs::path dir = Fresh("missing");
  Tab(0)->InsertText(u"work in progress", /*CaretBefore=*/false);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "nowhere.rtf")};
  EXPECT_FALSE(Form->ParseCMD(&args));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find((dir / "nowhere.rtf").string()), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(DocText(Tab(0)), "work in progress");
  EXPECT_TRUE(Tab(0)->GetModified());
  // Handed over, a missing file adds no tab either.
  Form->WMCopyData(args);
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(boxes.Texts.size(), 2u);
}

TEST_F(MainFormFixture, AHandedOverFileNeverReplacesADocumentBeingWorkedOn) {
  const fs::path dir = Fresh("handover");
  Write(dir / "a.txt", "from the second start");
  Tab(0)->InsertText(u"unsaved work", /*CaretBefore=*/false);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "a.txt")};
  Form->WMCopyData(args);
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(DocText(Tab(0)), "unsaved work");
  EXPECT_EQ(DocText(Tab(1)), "from the second start");
  EXPECT_TRUE(boxes.Texts.empty()) << "no save question was needed";
}

TEST_F(MainFormFixture, AnUntouchedEmptyTabTakesTheFirstHandedOverFile) {
  const fs::path dir = Fresh("untouched");
  Write(dir / "a.txt", "a");
  Write(dir / "b.txt", "b");
  std::vector<UnicodeString> args{u"prog", U(dir / "a.txt"), U(dir / "b.txt")};
  Form->WMCopyData(args);
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_EQ(DocText(Tab(0)), "a");
  EXPECT_EQ(DocText(Tab(1)), "b");
  EXPECT_EQ(Current(), 1);
}

TEST_F(MainFormFixture, TheCloseQuestionGoesCurrentTabFirstThenFromTheLastAndCancelKeepsTheRest) {
  const fs::path dir = Fresh("close");
  for (const char* n : {"t0.txt", "t1.txt", "t2.txt"}) Write(dir / n, n);
  std::vector<UnicodeString> args{u"prog", U(dir / "t0.txt"), U(dir / "t1.txt"), U(dir / "t2.txt")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  ASSERT_EQ(Form->TabCount(), 3);
  for (int i = 0; i < 3; ++i) {
    Tab(i)->InsertText(u"changed ", /*CaretBefore=*/false);
    Tab(i)->SetModified(/*Value=*/true);
  }
  Form->ActivateEditorTab(1);
  ASSERT_EQ(Current(), 1);
  {
    TBoxes& boxes = *Boxes;
    boxes.Texts.clear();
    boxes.Answers = {IDNO, IDCANCEL};
    bool canClose = true;
    Form->FormCloseQuery(Form.get(), canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(boxes.Texts.size(), 2u);
    EXPECT_NE(boxes.Texts[0].find("t1.txt"), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[1].find("t2.txt"), std::string::npos) << boxes.Texts[1];
    // The tab answered with No is closed, unsaved; the cancelled one and the first stay.
    EXPECT_EQ(Form->TabCount(), 2);
    EXPECT_EQ(ReadWholeFile(dir / "t1.txt"), "t1.txt");
  }
  {
    TBoxes& boxes = *Boxes;
    boxes.Texts.clear();
    boxes.Answers = {IDNO, IDNO};
    bool canClose = false;
    Form->FormCloseQuery(Form.get(), canClose);
    EXPECT_TRUE(canClose);
    ASSERT_EQ(boxes.Texts.size(), 2u);
    EXPECT_NE(boxes.Texts[0].find("t2.txt"), std::string::npos);
    EXPECT_NE(boxes.Texts[1].find("t0.txt"), std::string::npos);
    for (const char* n : {"t0.txt", "t2.txt"}) EXPECT_EQ(ReadWholeFile(dir / n), n) << "No saves nothing";
  }
}

TEST_F(MainFormFixture, MovingATabCarriesItsEditorAlong) {
  const fs::path dir = Fresh("move");
  for (const char* n : {"m0.txt", "m1.txt", "m2.txt"}) Write(dir / n, n);
  std::vector<UnicodeString> args{u"prog", U(dir / "m0.txt"), U(dir / "m1.txt"), U(dir / "m2.txt")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  Form->SRVTabSet1TabMove(Form->SRVTabSet1, 0, 2);
  EXPECT_EQ(DocText(Tab(0)), "m2.txt");
  EXPECT_EQ(DocText(Tab(1)), "m0.txt");
  EXPECT_EQ(DocText(Tab(2)), "m1.txt");
  Form->SRVTabSet1TabMove(Form->SRVTabSet1, 1, 0);
  EXPECT_EQ(DocText(Tab(0)), "m0.txt");
  EXPECT_EQ(DocText(Tab(1)), "m2.txt");
}

TEST_F(MainFormFixture, OpenCancelledTakesItsTabAwayAgain) {
  FileDialogHook = [](TFileDialogRequest&) { return false; };
  Form->OpenDocument(Form.get());
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(Form->Editors.size(), 1u);
  EXPECT_EQ(Current(), 0);
  Form->NewDocument(Form.get());
  EXPECT_EQ(Form->TabCount(), 2);
  EXPECT_EQ(Current(), 1);
}

TEST_F(MainFormFixture, AnOfficeFileWithoutAConverterSaysThatNoneIsInstalled) {
  const fs::path dir = Fresh("no_converter");
  Write(dir / "old.doc", std::string("\xD0\xCF\x11\xE0", 4) + std::string(600, '\0'));
  if (Form->rvc->ImportConverters()->Count() > 0) GTEST_SKIP() << "converters are installed for this user";
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
  std::vector<UnicodeString> args{u"prog", U(dir / "old.doc")};
  Form->WMCopyData(args);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("*.doc"), std::string::npos) << boxes.Texts[0];
  EXPECT_NE(boxes.Texts[0].find("old.doc"), std::string::npos);
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(DocText(Tab(0)), "kept");
}

TEST_F(MainFormFixture, PdfExportIsRecognisedByItsEntryAndReportsTheFormsOutcome) {
  const fs::path dir = Fresh("pdf");
  int calls = 0;
  bool answer = false;
  Form->ExportToPdf = [&](TStream* Document, const UnicodeString&) {
    ++calls;
    EXPECT_GT(Document->GetSize(), 0);
    return answer;
  };
  Form->BuildFileFilters();
  const int pdf = Form->PdfExportFilterIndex();
  EXPECT_EQ(pdf, Form->rvc->ExportConverters()->Count() + 1);
  EXPECT_NE(Form->rvActionExport1->CustomFilter.find(u"|*.pdf"), UnicodeString::npos);
  TrvFileSaveFilter format = ffeCustom;
  int index = pdf;
  bool success = true;
  Form->RVAControlPanel1CustomFileOperation(Form->rvActionExport1, Tab(0), U(dir / "out.pdf"), rvafoExport, format,
                                            index, success);
  EXPECT_FALSE(success) << "a cancelled or failed export is reported as such";
  answer = true;
  Form->RVAControlPanel1CustomFileOperation(Form->rvActionExport1, Tab(0), U(dir / "out.pdf"), rvafoExport, format,
                                            index, success);
  EXPECT_TRUE(success);
  EXPECT_EQ(calls, 2);
}

// Documents read through an installed converter (the test converter reads and writes plain text)
// are written back through the export converter of their own type, or through Save As when that
// type has none; a converter's failure is reported, not taken for success.
TEST_F(MainFormFixture, ConvertedDocumentsAreSavedThroughTheirOwnTypesConverterOrSaveAs) {
  const fs::path dir = Fresh("converted");
  fs::create_directories(dir / "user/tavrelopad");
  const std::string lib = std::string(TAVRELO_TEST_CONVERTERS) + "/test_converter_normal.so";
  std::ofstream(dir / "user/tavrelopad/text-converters.ini")
      << "[Import\\PlainDoc]\nName=Plain DOC\nPath=" << lib << "\nExtensions=doc\n"
      << "[Export\\PlainDoc]\nName=Plain DOC\nPath=" << lib << "\nExtensions=doc\n"
      << "[Import\\PlainDocX]\nName=Plain DOCX\nPath=" << lib << "\nExtensions=docx\n";
  {
    const TScopedEnv home("XDG_CONFIG_HOME", (dir / "user").c_str()), dirs("XDG_CONFIG_DIRS", (dir / "none").c_str());
    Form.reset();
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
  }
  ASSERT_EQ(Form->rvc->ImportConverters()->Count(), 2);
  Write(dir / "old.doc", std::string("\xD0\xCF\x11\xE0", 4) + "\nfirst line\nsecond line\n");
  Write(dir / "new.docx", std::string("PK\x03\x04", 4) + "\nzip line\n");
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "old.doc"), U(dir / "new.docx")};
  ASSERT_TRUE(Form->ParseCMD(&args)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_NE(DocText(Tab(0)).find("first line"), std::string::npos) << DocText(Tab(0));
  EXPECT_EQ(Info(0)->FileFormat, ffeCustom);
  EXPECT_EQ(Info(0)->CustomFilterIndex, 1) << "the export converter of the same type";
  EXPECT_TRUE(Info(0)->Defined);
  // Saved back through the .doc export converter, under its own name.
  Tab(0)->InsertText(u"added ", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  boxes.Answers = {IDYES};
  ASSERT_TRUE(Form->rvActionSave1->SaveDoc(Form->rvActionSave1->FindDoc(Tab(0)), /*NoLostFormatQuestion=*/true));
  EXPECT_NE(ReadWholeFile(dir / "old.doc").find("added"), std::string::npos) << ReadWholeFile(dir / "old.doc");
  EXPECT_NE(ReadWholeFile(dir / "old.doc").rfind("{\\rtf", 0), 0u) << "written by the converter, not as RTF";
  // .docx has no export converter here: Save asks for a name and a format first.
  EXPECT_NE(DocText(Tab(1)).find("zip line"), std::string::npos);
  EXPECT_FALSE(Info(1)->Defined);
  int dialogs = 0;
  FileDialogHook = [&](TFileDialogRequest&) {
    ++dialogs;
    return false;
  };
  Tab(1)->SetModified(/*Value=*/true);
  Form->rvActionSave1->ExecuteTarget(Tab(1));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ReadWholeFile(dir / "new.docx").substr(0, 4), std::string("PK\x03\x04", 4)) << "the file was not touched";
}

// The office suite's converter, when the suite is installed: a DOCX written by our own writer
// opens through it, and a document opened so is saved back through the same format's converter.
TEST_F(MainFormFixture, OfficeDocumentsGoThroughTheSuitesConverterBothWays) {
  if (FindOfficeSuite().empty()) GTEST_SKIP() << "the office suite (soffice) is not installed";
  const fs::path dir = Fresh("suite");
  const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  ASSERT_TRUE(RegisterOfficeConverters(TAVRELO_CONVERTER_DIR));
  Form.reset();
  Form = std::make_unique<TMainForm>(nullptr);
  Form->HandleNeeded();
  ASSERT_GE(Form->rvc->ImportConverters()->Count(), 3);
  // Named in the interface's language in the open dialog.
  const UnicodeString docx = RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, Form->RVAControlPanel1), {u"DOCX"});
  EXPECT_NE(Form->rvActionOpen1->CustomFilter.find(docx + u" (*.docx)"), UnicodeString::npos)
      << UnicodeToUtf8(Form->rvActionOpen1->CustomFilter);
  Tab(0)->InsertText(u"Converted through the suite", /*CaretBefore=*/false);
  ASSERT_TRUE(Tab(0)->SaveDocX(U(dir / "in.docx"), false));
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "in.docx")};
  ASSERT_TRUE(Form->ParseCMD(&args)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
  EXPECT_NE(DocText(Tab(0)).find("Converted through the suite"), std::string::npos);
  EXPECT_EQ(Info(0)->FileFormat, ffeCustom);
  // Saved back through the DOCX converter: still a ZIP package, and it reads back.
  Tab(0)->InsertText(u"Again. ", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  ASSERT_TRUE(Form->rvActionSave1->SaveDoc(Form->rvActionSave1->FindDoc(Tab(0)), true));
  EXPECT_EQ(DetectFileType(U(dir / "in.docx")), dftZip);
  std::vector<UnicodeString> again{u"prog", U(dir / "in.docx")};
  Form->WMCopyData(again);
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_NE(DocText(Tab(1)).find("Again."), std::string::npos);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
}

// A document of many pages, bold at its start, for the layout in parts.
// Ctrl+End pressed in an editor: the keyboard state holds Ctrl while End goes down, as the
// editor reads its modifiers from there.
void PressCtrlEnd(TCustomViroZereEdit* E) {
  BYTE state[256] = {};
  state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  E->Perform(WM_KEYDOWN, VK_CONTROL, 0);
  state[VK_END] = 0x80;
  SetKeyboardState(state);
  E->Perform(WM_KEYDOWN, VK_END, 0);
  const BYTE none[256] = {};
  SetKeyboardState(none);
  E->Perform(WM_KEYUP, VK_END, 0);
  E->Perform(WM_KEYUP, VK_CONTROL, 0);
}

std::string LongRtf(int Paragraphs = 400) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b Bold} start of the text.\\par\n";
  for (int p = 0; p < Paragraphs; ++p) {
    rtf += "Paragraph " + std::to_string(p) + ":";
    for (int w = 0; w < 24; ++w) rtf += " word" + std::to_string((p * 7 + w) % 97);
    rtf += p % 10 == 5 ? " {\\i slanted}\\par\n" : "\\par\n";
  }
  return rtf + "}";
}

// Every command's enabled and checked state, as the idle update leaves it.
std::vector<std::pair<bool, bool>> CommandStates(TMainForm& Form) {
  UpdateAllActionLists();
  std::vector<std::pair<bool, bool>> states;
  for (int i = 0; i < Form.ActionList1->ActionCount(); ++i) {
    auto* a = dynamic_cast<TCustomAction*>(Form.ActionList1->GetAction(i));
    states.emplace_back(a && a->GetEnabled(), a && a->GetChecked());
  }
  return states;
}

// The document of an editor as RVF, with its selection. The style templates' identities (drawn
// anew for each window) are left out: the same templates of two windows compare equal.
std::string DocumentAndSelection(TCustomViroZereEdit* E) {
  TRVMemoryStream s;
  E->SaveRVFToStream(&s, false);
  int sn = 0, so = 0, en = 0, eo = 0;
  E->GetSelectionBounds(sn, so, en, eo, true);
  std::string rvf(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  for (const std::string name : {"IDProp", "ParentId", "NextId", "StyleTemplateId"}) {
    const std::string key = name + "\x4";
    for (std::size_t at = rvf.find(key); at != std::string::npos; at = rvf.find(key, at + 1))
      if (at + key.size() + 4 <= rvf.size()) rvf.replace(at + key.size(), 4, 4, '?');
  }
  return rvf + "|" + std::to_string(sn) + "," + std::to_string(so) + "," + std::to_string(en) + "," +
         std::to_string(eo);
}

// A long document opened from the command line is laid out in parts: the commands' idle update
// leaves the rest of the layout pending and shows each command as it shows it after the whole
// layout.
TEST_F(MainFormFixture, TheCommandsAreUpdatedWithoutFinishingTheLayout) {
  const fs::path dir = Fresh("layout_in_parts");
  Write(dir / "long.rtf", LongRtf());
  Form->Show();  // the editor lays out in parts once it has its window
  std::vector<UnicodeString> args{u"prog", U(dir / "long.rtf")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  TSViroZereEdit* srv = Form->Editors.at(0);
  ASSERT_TRUE(srv->IsLayoutPending()) << "the document opened with its whole layout";
  const std::vector<std::pair<bool, bool>> pending = CommandStates(*Form);
  EXPECT_TRUE(srv->IsLayoutPending()) << "the commands' update finished the layout";
  EXPECT_TRUE(Form->FindCommand(u"TrvActionFontBold")->GetChecked());
  srv->FinishLayout();
  EXPECT_EQ(pending, CommandStates(*Form));
}

// A long document opened from the command line lays out only its first pages before they are
// painted: a document ten times as long has the same lines made by then. Ctrl+End reaches its end
// at once, on its last page.
TEST_F(MainFormFixture, TheFirstPagesAreLaidOutAloneWhateverTheLengthAndCtrlEndReachesTheEnd) {
  const fs::path dir = Fresh("first_pages");
  std::vector<int> laidOut;
  for (const int paragraphs : {400, 4000}) {
    SCOPED_TRACE(paragraphs);
    Write(dir / "long.rtf", LongRtf(paragraphs));
    Form.reset();
    Form = std::make_unique<TMainForm>(nullptr);
    Form->Show();
    std::vector<UnicodeString> args{u"prog", U(dir / "long.rtf")};
    ASSERT_TRUE(Form->ParseCMD(&args));
    TSViroZereEdit* srv = Form->ActiveEditor;
    TCustomViroZereEdit* e = srv->MainEditor();
    Form->Update();
    ASSERT_TRUE(srv->IsLayoutPending()) << "the whole document was laid out before its first page was painted";
    laidOut.push_back(e->GetRVData()->LastItemFormatted);
    EXPECT_LT(laidOut.back(), e->GetItemCount() / 4);
    PressCtrlEnd(e);
    EXPECT_FALSE(srv->IsLayoutPending());
    EXPECT_EQ(e->GetCurItemNo(), e->GetItemCount() - 1);
    EXPECT_GT(srv->GetPageCount(), paragraphs / 40);
    EXPECT_EQ(srv->GetCurrentPage(), srv->GetPageCount());
  }
  EXPECT_EQ(laidOut[0], laidOut[1]);
}

// Once the window has settled with a long document open, its idle moments do nothing: the caret's
// blinks run no update of the commands, and left alone the caret stops blinking, so that no timer
// wakes the program.
TEST_F(MainFormFixture, AnIdleWindowUpdatesNoCommandsAndItsCaretStopsBlinking) {
  const fs::path dir = Fresh("idle");
  Write(dir / "long.rtf", LongRtf());
  Form->Show();
  std::vector<UnicodeString> args{u"prog", U(dir / "long.rtf")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  TSViroZereEdit* srv = Form->Editors.at(0);
  srv->FinishLayout();
  srv->SetCaretBlinkTime(10);
  srv->SetCaretBlinkTimeout(0);
  const auto updatesOver = [](int Milliseconds) {
    const int before = IdleActionUpdateCount();
    RunEventLoopFor(Milliseconds);
    return IdleActionUpdateCount() - before;
  };
  // The dictionaries' loading and the live spelling are work of the program: they end. A loaded
  // machine pauses that work longer than a blink now and then, so settled is half a second quiet.
  ASSERT_TRUE(patience::Until([&] { return updatesOver(500) == 0; }, {}, /*Limit=*/30)) << "the window never settled";
  EXPECT_EQ(updatesOver(300), 0) << "the caret's blinks updated the commands";
  srv->SetCaretBlinkTimeout(100);
  EXPECT_TRUE(patience::Until([&] { return !srv->IsCaretBlinking(); }, [] { RunEventLoopFor(20); }, /*Limit=*/10));
}

// The dictionaries loaded after the first page start live spelling on a document laid out in parts
// and leave the rest of its layout to its slices.
TEST_F(MainFormFixture, TheDictionariesLoadWithoutFinishingTheLayout) {
  const fs::path dir = Fresh("dictionaries_in_parts");
  fs::create_directories(dir / "dict");
  Write(dir / "dict" / "xx_XX.aff", "SET UTF-8\n");
  Write(dir / "dict" / "xx_XX.dic", "1\nHello\n");
  Write(dir / "long.rtf", LongRtf());
  const bool online = ProgramSettings().Spell.fOnline;
  ProgramSettings().Spell.fOnline = true;
  Form->Show();
  std::vector<UnicodeString> args{u"prog", U(dir / "long.rtf")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  TSViroZereEdit* srv = Form->Editors.at(0);
  ASSERT_TRUE(srv->IsLayoutPending());
  Form->LoadDictionaries(U(dir / "dict"));
  EXPECT_TRUE(srv->IsLayoutPending()) << "loading the dictionaries finished the layout";
  EXPECT_NE(srv->MainEditor()->GetRootWordEnumThread(), nullptr) << "live spelling did not start";
  Form.reset();
  ProgramSettings().Spell.fOnline = online;
}

// A command run on a document laid out in parts does what it does on the whole layout.
TEST_F(MainFormFixture, ACommandOnALayoutInPartsGivesWhatItGivesOnTheWholeLayout) {
  const fs::path dir = Fresh("command_in_parts");
  Write(dir / "long.rtf", LongRtf());
  auto run = [&](const std::vector<const char16_t*>& Commands) {
    for (const char16_t* c : Commands) {
      if (std::u16string_view(c) == u"Ctrl+End") {
        PressCtrlEnd(Form->ActiveEditor->MainEditor());
      } else {
        TCustomAction* a = Form->FindCommand(c);
        if (!a) return std::string("no command");
        a->Execute();
      }
    }
    return DocumentAndSelection(Form->ActiveEditor->MainEditor());
  };
  const std::vector<std::vector<const char16_t*>> cases = {
      {u"TrvActionSelectAll"},
      {u"TrvActionFontBold"},
      {u"TrvActionSelectAll", u"TrvActionFontBold"},
      {u"TrvActionSelectAll", u"TrvActionFontBold", u"TrvActionUndo"},
      {u"Ctrl+End"},
      {u"Ctrl+End", u"TrvActionFontItalic"},
  };
  for (const auto& commands : cases) {
    std::string name;
    for (const char16_t* c : commands) name += UnicodeToUtf8(c) + " ";
    SCOPED_TRACE(name);
    std::string results[2];
    for (const bool inParts : {true, false}) {
      Form.reset();
      Form = std::make_unique<TMainForm>(nullptr);
      Form->Show();
      std::vector<UnicodeString> args{u"prog", U(dir / "long.rtf")};
      ASSERT_TRUE(Form->ParseCMD(&args));
      TSViroZereEdit* srv = Form->ActiveEditor;
      ASSERT_TRUE(srv->IsLayoutPending());
      if (!inParts) srv->FinishLayout();
      results[inParts ? 0 : 1] = run(commands);
      EXPECT_FALSE(srv->IsLayoutPending());
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

}  // namespace main_form_test
