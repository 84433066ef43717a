// The page-layout commands on a page-layout editor: orientation and page format as one undo step
// each, read back from the PDF they print to; printing through the print dialog (a scripted
// answer) to a file printer; layouts and zoom as view changes that make no undo step and bring
// back each layout's own zoom.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/Printers.h"
#include "support/CommandOutput.h"
#include "ui/companions/SRVActions.h"

namespace {

// Runs the page-layout commands against a live editor in a panel and checks the results in the
// editor's properties, its undo list and PDF files read back by pdfinfo and qpdf. The fixture
// loads a three-page text and clears the undo list and modified flag, so whatever a test finds
// there comes from its own commands. A command shows the editor's state only after Update, so
// tests call it before reading Checked or Enabled. The printer and the dialog hook are shared by
// the whole process and are reset after each test. The constant sets 96 pixels per inch during
// static initialisation, before any test runs.
const bool ActionsScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

std::string ThreePagesRTF() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24";
  for (int page = 1; page <= 3; ++page) {
    rtf += "\\pard Page " + std::to_string(page) + " of the document.\\par";
    // Breaks stand only between pages, two for three pages, so no break follows the last text to
    // open a fourth.
    if (page < 3) rtf += "\\page";
  }
  return rtf + "}";
}

// Relies on the exit code of the shell's command -v, which is 0 only when the name is found. The
// name goes into the command unquoted, so pass a plain tool name.
bool HaveTool(const std::string& Name) { return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0; }

// Error output is merged into the result, so a comparison with an exact text such as "2\n" also
// fails when the tool prints a warning. If the pipe cannot be opened the result is empty and
// Status keeps the caller's value.
std::string Shell(const std::string& Cmd, int* Status = nullptr) {
  std::string out;
  FILE* p = popen((Cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  // A command ended by a signal has no exit code and gives -1, which cannot be taken for success.
  if (Status) *Status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

struct PageLayoutActions : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::string File;

  void SetUp() override {
    Host.SetBounds(0, 0, 900, 700);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
    Host.HandleNeeded();
    const std::string rtf = ThreePagesRTF();
    TMemoryStream s;
    s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    // Writing leaves the position at the end of the stream; without the rewind the loader would
    // find nothing to read.
    s.SetPosition(0);
    ASSERT_TRUE(SRV->GetViroZereEdit()->LoadRTFFromStream(&s));
    SRV->Format();
    // Done after loading and formatting, so the later checks for no undo step and an unmodified
    // document start from a clean state.
    SRV->GetViroZereEdit()->ClearUndo();
    SRV->GetViroZereEdit()->SetModified(false);
    // The process id and the test's name keep test runs going on at the same time from writing to
    // each other's file.
    File = (std::filesystem::temp_directory_path() /
            ("srvactions_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf"))
               .string();
  }
  void TearDown() override {
    // The hooks capture locals of the test body by reference, and those are gone by now, so the
    // hook must not outlive the test.
    PrintDialogHook = nullptr;
    Printer()->SetOutputFileName(u"");
    Printer()->SetPaperSize(0, 0);
    Printer()->SetOrientation(poPrinterPortrait);
    std::filesystem::remove(File);
    // The editor goes here, while its parent panel, a member of the fixture, still exists.
    SRV.reset();
  }
  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  template <typename A>
  std::unique_ptr<A> Make() {
    // The command has no owner, so the returned pointer alone frees it. Held as a local of the
    // test body, it is gone before TearDown destroys the editor it is bound to.
    auto a = std::make_unique<A>(nullptr);
    a->SetControl(SRV.get());
    return a;
  }
  void PrintToFile() {
    Printer()->SetOutputFileName(UnicodeString(File.begin(), File.end()));
    Printer()->SetFileMargins(0, 0, 0, 0);
    auto print = Make<TsrvActionQuickPrint>();
    print->Execute();
  }
  // The number of undo steps of the main editor (each undone to count it).
  int UndoSteps() {
    int n = 0;
    // Counting consumes the steps: afterwards the document is back where the undo list began,
    // which callers use to check the restored values. The limit of 50 ends the loop if undoing
    // never empties the list.
    while (Main()->UndoAction() != rvutNone && n < 50) {
      Main()->Undo();
      ++n;
    }
    return n;
  }
};

TEST_F(PageLayoutActions, OrientationAndPageFormatPrintTheirPaperAsOneUndoStepEach) {
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  struct TCase {
    TSRVPageFormat Format;
    bool Landscape;
    // A piece of a regular expression, placed inside a group so that its alternatives stay within
    // the page size. They allow for sizes printed with decimals or as whole points.
    const char* MediaBox;
  };
  const TCase cases[] = {{srvfmA4, false, "595.* x 841.9|595 x 842"},
                         {srvfmA4, true, "841.9.* x 595|842 x 595"},
                         {srvfmLetter, false, "612 x 792"},
                         {srvfmLetter, true, "792 x 612"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Format) + (c.Landscape ? " landscape" : " portrait"));
    // Every round starts from A5 portrait, a format none of the cases uses, so the format command
    // always has something to change. The undo list is cleared afterwards to keep this preparation
    // out of the count.
    SRV->GetPageProperty()->SetPageFormat(srvfmA5);
    SRV->GetPageProperty()->SetOrientation(poPortrait);
    Main()->ClearUndo();
    auto format = Make<TsrvActionPageFormat>();
    format->SetPageFormat(c.Format);
    format->Execute();
    // Held by the common base class, since either of two command classes may be created.
    std::unique_ptr<TsrvAction> orientation;
    if (c.Landscape) {
      orientation = Make<TsrvActionOrientationLandscape>();
    } else {
      orientation = Make<TsrvActionOrientationPortrait>();
    }
    orientation->Execute();
    format->Update();
    EXPECT_TRUE(format->GetChecked());
    orientation->Update();
    EXPECT_TRUE(orientation->GetChecked());
    PrintToFile();
    const std::string info = Shell("pdfinfo '" + File + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page size: +(") + c.MediaBox + ")"))) << info;
    // The line end after the 3 keeps a count such as 30 from matching.
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +3\n"))) << info;
    // The format is one step, the orientation another (none when it changed nothing: an empty
    // step would undo nothing).
    const int steps = UndoSteps();
    EXPECT_EQ(steps, c.Landscape ? 2 : 1);
    // UndoSteps has undone everything, so the A5 portrait page from the start of the round must be
    // back.
    EXPECT_EQ(SRV->GetPageProperty()->GetPageFormat(), srvfmA5);
    EXPECT_EQ(SRV->GetPageProperty()->GetOrientation(), poPortrait);
  }
}

TEST_F(PageLayoutActions, PortraitOnACustomLandscapePageSwapsTheSidesInOneStep) {
  TSRVPageProperty* PP = SRV->GetPageProperty();
  auto custom = Make<TsrvActionPageFormat>();
  custom->SetPageFormat(srvfmCustom);
  custom->SetPageWidth(200);
  custom->SetPageHeight(100);
  custom->Execute();
  ASSERT_EQ(PP->GetPageFormat(), srvfmCustom);
  EXPECT_NEAR(static_cast<double>(PP->GetPageWidth()), 200, 1e-6);
  // Leaves out the step that made the custom page, so only the swap is counted below.
  Main()->ClearUndo();
  auto portrait = Make<TsrvActionOrientationPortrait>();
  portrait->Update();
  // The page is 200 wide and 100 high, so it counts as landscape although no orientation command
  // was run.
  EXPECT_FALSE(portrait->GetChecked());
  portrait->Execute();
  EXPECT_NEAR(static_cast<double>(PP->GetPageWidth()), 100, 1e-6);
  EXPECT_NEAR(static_cast<double>(PP->GetPageHeight()), 200, 1e-6);
  portrait->Update();
  EXPECT_TRUE(portrait->GetChecked());
  EXPECT_EQ(UndoSteps(), 1);
  // Counting the steps undid the swap, so the width is 200 again.
  EXPECT_NEAR(static_cast<double>(PP->GetPageWidth()), 200, 1e-6);
}

TEST_F(PageLayoutActions, ACustomFormatIsComparedInTheEditorsUnits) {
  SRV->SetUnitsProgram(rvuPixels);
  auto custom = Make<TsrvActionPageFormat>();
  custom->SetPageFormat(srvfmCustom);
  custom->SetPageWidth(80);
  custom->SetPageHeight(100);
  custom->Execute();
  custom->Update();
  EXPECT_TRUE(custom->GetChecked());
  // The command keeps millimetres while the property now holds pixels: 80 mm / 25.4 * 96 is about
  // 302.36. Comparing the bare numbers 80 and 302.36 would leave the command unchecked.
  EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetPageWidth()), 80 * 96 / 25.4, 1e-6);
  EXPECT_EQ(custom->GetCaption(), u"80.0x100.0 mm");
}

TEST_F(PageLayoutActions, PrintingAPageRangeThroughTheDialogWritesThosePages) {
  TPrintDialogRequest seen;
  int shown = 0;
  PrintDialogHook = [&](TPrintDialogRequest& R) {
    ++shown;
    // Copied before the answer is filled in, so the checks below see what the command offered and
    // not what the hook wrote.
    seen = R;
    R.Range = pdrPageNums;
    R.FromPage = 2;
    R.ToPage = 3;
    R.Copies = 1;
    R.OutputFileName = UnicodeString(File.begin(), File.end());
    return true;
  };
  auto print = Make<TsrvActionPrint>();
  EXPECT_TRUE(print->Print(SRV.get()));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(seen.MinPage, 1);
  EXPECT_EQ(seen.MaxPage, 3);
  EXPECT_TRUE(seen.Collate);
  ASSERT_TRUE(std::filesystem::exists(File));
  if (HaveTool("qpdf")) {
    // Starts at -1 so that a pipe that fails to open is not read as exit code 0.
    int status = -1;
    const std::string check = Shell("qpdf --check '" + File + "'", &status);
    EXPECT_EQ(status, 0) << check;
    // Pages 2 to 3 of the three make two pages in the file.
    EXPECT_EQ(Shell("qpdf --show-npages '" + File + "'"), "2\n");
  }
  // Printing changed nothing of the document.
  EXPECT_FALSE(Main()->GetModified());
  EXPECT_EQ(Main()->UndoAction(), rvutNone);

  // A cancelled dialog prints nothing and says so.
  std::filesystem::remove(File);
  PrintDialogHook = [](TPrintDialogRequest&) { return false; };
  EXPECT_FALSE(print->Print(SRV.get()));
  EXPECT_FALSE(std::filesystem::exists(File));
}

TEST_F(PageLayoutActions, QuickPrintWithoutAPrinterAsksForThePdfFile) {
  // The test needs a machine without printers, since only then must the command ask for a file.
  if (AnyPrinterInstalled()) GTEST_SKIP() << "a printer is installed";
  int shown = 0;
  PrintDialogHook = [&](TPrintDialogRequest& R) {
    ++shown;
    R.OutputFileName = UnicodeString(File.begin(), File.end());
    return true;
  };
  auto quick = Make<TsrvActionQuickPrint>();
  quick->Update();
  EXPECT_TRUE(quick->GetEnabled());
  quick->Execute();
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(std::filesystem::exists(File));
  if (HaveTool("qpdf")) EXPECT_EQ(Shell("qpdf --show-npages '" + File + "'"), "3\n");
}

TEST_F(PageLayoutActions, LayoutsChangeOnlyTheViewAndEachKeepsItsZoom) {
  InstallPageLayoutDocumentInfo();
  // Declared before the commands that are given its address, so it is destroyed after them.
  TrvActionSave save(nullptr);
  save.SetDocInfo(Main(), u"", ffeRVF, 0, /*Defined=*/false, /*SaveNow=*/false, /*NoLostFormatQuestion=*/false,
                  /*LFWarned=*/false, 0);
  // The layout commands' zoom memory is tested with this kind of document entry, so the test stops
  // here if the editor has another.
  auto* info = dynamic_cast<TsrvaDocumentInfo*>(save.GetDoc(Main()));
  ASSERT_NE(info, nullptr);
  auto print = Make<TsrvActionLayoutPrint>();
  auto web = Make<TsrvActionLayoutWeb>();
  auto draft = Make<TsrvActionLayoutDraft>();
  for (TsrvActionCustomLayout* a :
       {static_cast<TsrvActionCustomLayout*>(print.get()), static_cast<TsrvActionCustomLayout*>(web.get()),
        static_cast<TsrvActionCustomLayout*>(draft.get())})
    a->SetActionSave(&save);
  TSRVViewProperty* VP = SRV->GetViewProperty();
  // The editor is still in the print layout, so 150 is that layout's zoom. The web layout gets 90
  // below, and each value must return with its layout, also after passing through the draft
  // layout.
  VP->SetZoomPercent(150);
  ASSERT_EQ(VP->GetZoomMode(), rvzmCustom);

  web->Execute();
  EXPECT_FALSE(SRV->GetPageProperty()->PageViewMode);
  EXPECT_TRUE(SRV->GetPageProperty()->AutoWidth);
  for (auto* a : {static_cast<TsrvActionCustomLayout*>(print.get()), static_cast<TsrvActionCustomLayout*>(web.get()),
                  static_cast<TsrvActionCustomLayout*>(draft.get())})
    a->Update();
  EXPECT_FALSE(print->GetChecked());
  EXPECT_TRUE(web->GetChecked());
  EXPECT_FALSE(draft->GetChecked());
  VP->SetZoomPercent(90);

  draft->Execute();
  draft->Update();
  EXPECT_TRUE(draft->GetChecked());

  print->Execute();
  EXPECT_TRUE(SRV->GetPageProperty()->PageViewMode);
  EXPECT_FLOAT_EQ(VP->GetZoomPercent(), 150);
  web->Execute();
  EXPECT_FLOAT_EQ(VP->GetZoomPercent(), 90);
  print->Execute();
  // The web layout fitted the text to the window; back in the print layout the three pages must be
  // there again.
  EXPECT_EQ(SRV->GetPageCount(), 3);
  // Views only: no undo step, the document stays unmodified.
  EXPECT_EQ(Main()->UndoAction(), rvutNone);
  EXPECT_FALSE(Main()->GetModified());
}

TEST_F(PageLayoutActions, ZoomCommandsSetAndShowTheZoom) {
  auto zoom = Make<TsrvActionZoom>();
  zoom->SetZoomPercent(62.5f);
  // The caption shows a whole number, while the command still applies the exact 62.5.
  EXPECT_EQ(zoom->GetCaption(), u"62%");
  zoom->Execute();
  EXPECT_FLOAT_EQ(SRV->GetViewProperty()->GetZoomPercent(), 62.5f);
  zoom->Update();
  EXPECT_TRUE(zoom->GetChecked());
  auto width = Make<TsrvActionZoomPageWidth>();
  width->Execute();
  EXPECT_EQ(SRV->GetViewProperty()->GetZoomMode(), rvzmPageWidth);
  width->Update();
  zoom->Update();
  EXPECT_TRUE(width->GetChecked());
  // The zoom mode is now page width, so the command for a fixed percentage must give up its check
  // mark.
  EXPECT_FALSE(zoom->GetChecked());
  // Page width and full page mean nothing while the page follows the window.
  SRV->GetPageProperty()->AutoWidth = true;
  width->Update();
  EXPECT_FALSE(width->GetEnabled());
  SRV->GetPageProperty()->AutoWidth = false;
  EXPECT_EQ(Main()->UndoAction(), rvutNone);
}

TEST_F(PageLayoutActions, HeaderFooterAndMainTextCommandsMoveTheEditing) {
  auto header = Make<TsrvActionEditHeader>();
  auto main = Make<TsrvActionEditMain>();
  header->Update();
  main->Update();
  EXPECT_TRUE(header->GetEnabled());
  // A command is disabled while its own text is the one being edited; the main text is active at
  // first.
  EXPECT_FALSE(main->GetEnabled());
  header->Execute();
  EXPECT_EQ(SRV->GetActiveEditor(), SRV->GetRVHeader());
  header->Update();
  main->Update();
  EXPECT_FALSE(header->GetEnabled());
  EXPECT_TRUE(main->GetEnabled());
  main->Execute();
  EXPECT_EQ(SRV->GetActiveEditor(), Main());
  EXPECT_EQ(Main()->UndoAction(), rvutNone);
  // A hidden header cannot be edited.
  SRV->GetPageProperty()->SetHeaderVisible(false);
  // The main text is active again, so the header command would be enabled here if the header were
  // visible.
  header->Update();
  EXPECT_FALSE(header->GetEnabled());
}

TEST_F(PageLayoutActions, ATargetThatIsNoPageLayoutEditorIsNotHandled) {
  TsrvActionZoomFullPage a(nullptr);
  EXPECT_FALSE(a.HandlesTarget(nullptr));
  EXPECT_FALSE(a.HandlesTarget(&Host));
  // An inner editor stands for its page-layout editor.
  EXPECT_TRUE(a.HandlesTarget(Main()));
  EXPECT_EQ(a.GetTargetSRV(Main()), SRV.get());
  // Running the command on a target it does not handle raises an exception instead of doing
  // nothing, so callers ask HandlesTarget first.
  EXPECT_THROW(a.ExecuteTarget(&Host), EInvalidCast);
}

}  // namespace
