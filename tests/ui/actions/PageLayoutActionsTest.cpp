// The page-layout commands on a page-layout editor: orientation and page format as one undo step
// each, read back from the PDF they print to; printing through the print dialog (a scripted
// answer) to a file printer; layouts and zoom as view changes that make no undo step and bring
// back each layout's own zoom; footnotes, endnotes, sidenotes and text boxes inserted as one undo
// step each, opened for typing, and written to RTF and DOCX.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/Printers.h"
#include "support/CommandOutput.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/SRVActions.h"

namespace {

// Commands are run against a fresh page-layout editor that the fixture fills with a three-page
// document, with undo history and modified flag cleared. Make binds a command to that editor,
// Update refreshes its enabled and checked state, Execute acts, and the checks then read the
// editor, the undo list or the written file. The printer settings and PrintDialogHook are global,
// so TearDown resets them for the next test. The note tests run one table of cases through the
// same steps. The constant below exists for its side effect: its initializer fixes the screen at
// 96 pixels per inch before a test starts, and the pixel conversions count on that.
const bool ActionsScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

// The page break follows pages 1 and 2 only, so the text makes exactly three pages on any paper
// that holds a line, which is why the page counts below can be fixed numbers.
std::string ThreePagesRTF() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24";
  for (int page = 1; page <= 3; ++page) {
    rtf += "\\pard Page " + std::to_string(page) + " of the document.\\par";
    if (page < 3) rtf += "\\page";
  }
  return rtf + "}";
}

bool HaveTool(const std::string& Name) { return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0; }

// Standard error is merged into the returned text, so a failed check can print the tool's own
// message. Status is written only once the command has been started; if popen fails it keeps the
// caller's value, so callers should preset it to a failing one.
std::string Shell(const std::string& Cmd, int* Status = nullptr) {
  std::string out;
  FILE* p = popen((Cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives a wait status, not an exit code. It is decoded first, and a command that ended by
  // a signal is reported as -1.
  const int rc = pclose(p);
  if (Status) *Status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

struct PageLayoutActions : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::string File;

  void SetUp() override {
    Host.SetBounds(0, 0, 900, 700);
    // The editor has no owner, only a parent control, so the unique_ptr alone frees it. Host is
    // declared earlier and therefore outlives it.
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
    Host.HandleNeeded();
    const std::string rtf = ThreePagesRTF();
    TMemoryStream s;
    s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    // Writing leaves the position at the end of the stream; without the rewind the load would
    // start behind the text.
    s.SetPosition(0);
    ASSERT_TRUE(SRV->GetViroZereEdit()->LoadRTFFromStream(&s));
    SRV->Format();
    // Loading and formatting must not count as edits: tests compare UndoAction with rvutNone and
    // expect an unmodified document, so both are reset after the load.
    SRV->GetViroZereEdit()->ClearUndo();
    SRV->GetViroZereEdit()->SetModified(false);
    // The process id and the test name keep test processes running side by side from writing to,
    // or removing, each other's file.
    File = (std::filesystem::temp_directory_path() /
            ("srvactions_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf"))
               .string();
  }
  void TearDown() override {
    // Hooks set by the tests capture their local variables by reference. Those are gone by now, so
    // the hook must not stay in place for a later print.
    PrintDialogHook = nullptr;
    Printer()->SetOutputFileName(u"");
    Printer()->SetPaperSize(0, 0);
    Printer()->SetOrientation(poPrinterPortrait);
    std::filesystem::remove(File);
    SRV.reset();
  }
  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  // The command is created without an owner, so the caller's unique_ptr decides its lifetime.
  // SetControl ties it to the fixture's editor, which lets tests call Update and Execute without
  // any focus.
  template <typename A>
  std::unique_ptr<A> Make() {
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
    // Counting uses the steps up: afterwards the document is back where it was at the last
    // ClearUndo, and callers check the restored state right after. The limit of 50 ends the loop
    // if an undo fails to shorten the list, so the test fails instead of hanging.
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
    const char* MediaBox;
  };
  // The sizes are in PDF points, 72 to the inch. A4 is 210 x 297 mm, and 210 / 25.4 * 72 gives
  // about 595.3 by 841.9; Letter is 8.5 x 11 inches, so 612 x 792. The A4 patterns accept both a
  // fractional and a rounded reading.
  const TCase cases[] = {{srvfmA4, false, "595.* x 841.9|595 x 842"},
                         {srvfmA4, true, "841.9.* x 595|842 x 595"},
                         {srvfmLetter, false, "612 x 792"},
                         {srvfmLetter, true, "792 x 612"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Format) + (c.Landscape ? " landscape" : " portrait"));
    // Each case starts from A5 portrait, a format that is in none of the cases. The format command
    // thus has a change to make every time, while the orientation command has one only for
    // landscape.
    SRV->GetPageProperty()->SetPageFormat(srvfmA5);
    SRV->GetPageProperty()->SetOrientation(poPortrait);
    Main()->ClearUndo();
    auto format = Make<TsrvActionPageFormat>();
    format->SetPageFormat(c.Format);
    format->Execute();
    std::unique_ptr<TsrvAction> orientation;
    if (c.Landscape) {
      orientation = Make<TsrvActionOrientationLandscape>();
    } else {
      orientation = Make<TsrvActionOrientationPortrait>();
    }
    orientation->Execute();
    // The format is asked again after the orientation has run: turning the page must leave it
    // recognised as the same format, although its sides have changed places.
    format->Update();
    EXPECT_TRUE(format->GetChecked());
    orientation->Update();
    EXPECT_TRUE(orientation->GetChecked());
    // Printing has to come before UndoSteps, which takes the page back to A5 portrait.
    PrintToFile();
    const std::string info = Shell("pdfinfo '" + File + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page size: +(") + c.MediaBox + ")"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +3\n"))) << info;
    // The format is one step, the orientation another (none when it changed nothing: an empty
    // step would undo nothing).
    const int steps = UndoSteps();
    EXPECT_EQ(steps, c.Landscape ? 2 : 1);
    EXPECT_EQ(SRV->GetPageProperty()->GetPageFormat(), srvfmA5);
    EXPECT_EQ(SRV->GetPageProperty()->GetOrientation(), poPortrait);
  }
}

TEST_F(PageLayoutActions, PortraitOnACustomLandscapePageSwapsTheSidesInOneStep) {
  TSRVPageProperty* PP = SRV->GetPageProperty();
  auto custom = Make<TsrvActionPageFormat>();
  custom->SetPageFormat(srvfmCustom);
  // A custom page has no orientation of its own to name here; 200 wide by 100 high must read as
  // landscape because the width is the larger side. Portrait is then unchecked, and executing it
  // gives 100 x 200.
  custom->SetPageWidth(200);
  custom->SetPageHeight(100);
  custom->Execute();
  ASSERT_EQ(PP->GetPageFormat(), srvfmCustom);
  EXPECT_NEAR(static_cast<double>(PP->GetPageWidth()), 200, 1e-6);
  // This drops the step made by the custom format, so the single step counted at the end is the
  // swap, and undoing it brings the width back to 200 rather than to the original page.
  Main()->ClearUndo();
  auto portrait = Make<TsrvActionOrientationPortrait>();
  portrait->Update();
  EXPECT_FALSE(portrait->GetChecked());
  portrait->Execute();
  EXPECT_NEAR(static_cast<double>(PP->GetPageWidth()), 100, 1e-6);
  EXPECT_NEAR(static_cast<double>(PP->GetPageHeight()), 200, 1e-6);
  portrait->Update();
  EXPECT_TRUE(portrait->GetChecked());
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_NEAR(static_cast<double>(PP->GetPageWidth()), 200, 1e-6);
}

// The command's sides are in millimetres while the page property now answers in pixels: 80 mm is
// 80 * 96 / 25.4, about 302.4 pixels. Update has to bring both to one unit before comparing, or
// the command would never show as checked. The caption stays in millimetres whatever the editor's
// units are.
TEST_F(PageLayoutActions, ACustomFormatIsComparedInTheEditorsUnits) {
  SRV->SetUnitsProgram(rvuPixels);
  auto custom = Make<TsrvActionPageFormat>();
  custom->SetPageFormat(srvfmCustom);
  custom->SetPageWidth(80);
  custom->SetPageHeight(100);
  custom->Execute();
  custom->Update();
  EXPECT_TRUE(custom->GetChecked());
  EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetPageWidth()), 80 * 96 / 25.4, 1e-6);
  EXPECT_EQ(custom->GetCaption(), u"80.0x100.0 mm");
}

TEST_F(PageLayoutActions, PrintingAPageRangeThroughTheDialogWritesThosePages) {
  TPrintDialogRequest seen;
  int shown = 0;
  PrintDialogHook = [&](TPrintDialogRequest& R) {
    ++shown;
    // The request is copied before the answer is written into it, so the later checks on page
    // limits and collation see what the command offered, not what the hook chose.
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
    // The preset -1 makes the check fail if the tool could not be started at all.
    int status = -1;
    const std::string check = Shell("qpdf --check '" + File + "'", &status);
    EXPECT_EQ(status, 0) << check;
    // Pages 2 to 3 make two pages. The comparison takes the whole output, error text included, so
    // a warning from the tool fails it too.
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

// With no printer installed the command must stay enabled and show the dialog once, to get a file
// name. The hook leaves the page range as offered, so all three pages are written.
TEST_F(PageLayoutActions, QuickPrintWithoutAPrinterAsksForThePdfFile) {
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
  if (HaveTool("qpdf")) {
    EXPECT_EQ(Shell("qpdf --show-npages '" + File + "'"), "3\n");
  }
}

TEST_F(PageLayoutActions, LayoutsChangeOnlyTheViewAndEachKeepsItsZoom) {
  // The save action is declared before the layout commands that receive its address, so it is
  // destroyed after them. The cast below confirms that its record for this document is of the
  // page-layout kind.
  TrvActionSave save(nullptr);
  save.SetDocInfo(Main(), u"", ffeRVF, 0, TrvActionSave::TState::New);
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
  // The zooms are picked to be told apart: 150 in the starting layout, then 90 in the web layout.
  // Going through draft before returning to print shows that 150 is remembered for that layout,
  // not merely as the previous zoom, and web must then give 90 again.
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
  EXPECT_EQ(SRV->GetPageCount(), 3);
  // Views only: no undo step, the document stays unmodified.
  EXPECT_EQ(Main()->UndoAction(), rvutNone);
  EXPECT_FALSE(Main()->GetModified());
}

TEST_F(PageLayoutActions, ZoomCommandsSetAndShowTheZoom) {
  auto zoom = Make<TsrvActionZoom>();
  // Only the caption drops the half: it shows 62%, while the zoom applied and compared stays 62.5,
  // a value a float holds exactly.
  zoom->SetZoomPercent(62.5f);
  EXPECT_EQ(zoom->GetCaption(), u"62%");
  zoom->Execute();
  EXPECT_FLOAT_EQ(SRV->GetViewProperty()->GetZoomPercent(), 62.5f);
  zoom->Update();
  EXPECT_TRUE(zoom->GetChecked());
  auto width = Make<TsrvActionZoomPageWidth>();
  width->Execute();
  EXPECT_EQ(SRV->GetViewProperty()->GetZoomMode(), rvzmPageWidth);
  width->Update();
  // Both commands are refreshed after the mode change, because checked states are not expected to
  // follow by themselves. Fitting to the page width must uncheck the fixed percentage.
  zoom->Update();
  EXPECT_TRUE(width->GetChecked());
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
  // Each command is enabled only while it would move the editing: in the main text the header
  // command is available and the main text command is not, and in the header it is the other way
  // round.
  header->Update();
  main->Update();
  EXPECT_TRUE(header->GetEnabled());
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
  header->Update();
  EXPECT_FALSE(header->GetEnabled());
}

// ---- notes and text boxes ----------------------------------------------------------------------

// A new command of each note kind, with what its note holds and how the formats write it.
struct TNoteCase {
  const char* Name;
  // A factory rather than a command, so each use starts with a new command that carries nothing
  // over from an earlier case.
  std::function<std::unique_ptr<TsrvActionInsertNote>()> Make;
  std::function<bool(TCustomRVItemInfo*)> IsNote;
  bool Numbered;          // the note's text opens with a reference to its number
  const char* RTFMarker;  // in the saved RTF
  const char* DocXPart;   // the package part holding the note's text
};

template <typename A, typename I>
TNoteCase NoteCase(PageLayoutActions* F, const char* Name, bool Numbered, const char* RTF, const char* Part) {
  // The type test is exact on purpose. The search for boxes in the bands further down finds text
  // boxes by a cast to the sidenote class, so a cast here would count a text box as a sidenote.
  // The factory keeps the fixture pointer, so a case must not outlive its test.
  return {Name,
          [F] { return std::unique_ptr<TsrvActionInsertNote>(F->template Make<A>().release()); },
          [](TCustomRVItemInfo* Item) { return Item && typeid(*Item) == typeid(I); },
          Numbered,
          RTF,
          Part};
}

std::vector<TNoteCase> NoteCases(PageLayoutActions* F) {
  // RTF writes an endnote as a footnote group marked \ftnalt, so the footnote marker includes the
  // empty group that follows the keyword to keep the two apart. Sidenotes and text boxes are
  // shapes, whose text lies in the main document part of a DOCX file.
  return {NoteCase<TsrvActionInsertFootnote, TRVFootnoteItemInfo>(F, "footnote", true, "{\\footnote{}",
                                                                  "word/footnotes.xml"),
          NoteCase<TsrvActionInsertEndnote, TRVEndnoteItemInfo>(F, "endnote", true, "{\\footnote\\ftnalt",
                                                                "word/endnotes.xml"),
          NoteCase<TsrvActionInsertSidenote, TRVSidenoteItemInfo>(F, "sidenote", true, "{\\shp", "word/document.xml"),
          NoteCase<TsrvActionInsertTextBox, TRVTextBoxItemInfo>(F, "text box", false, "{\\shp", "word/document.xml")};
}

// The items of the main document that pass IsNote.
int CountNotes(TCustomViroZereEdit* Editor, const std::function<bool(TCustomRVItemInfo*)>& IsNote) {
  int n = 0;
  for (int i = 0; i < Editor->GetItemCount(); ++i) n += IsNote(Editor->GetRVData()->GetItem(i)) ? 1 : 0;
  return n;
}

TEST_F(PageLayoutActions, EachNoteIsInsertedAsOneStepAndOpenedWithTheCaretAtTheEnd) {
  for (const TNoteCase& c : NoteCases(this)) {
    SCOPED_TRACE(c.Name);
    // The caret at the end of the first page's sentence.
    Main()->SetSelectionBounds(0, Main()->GetOffsAfterItem(0), 0, Main()->GetOffsAfterItem(0));
    const int items = Main()->GetItemCount();
    std::unique_ptr<TsrvActionInsertNote> insert = c.Make();
    insert->Update();
    ASSERT_TRUE(insert->GetEnabled());
    insert->Execute();
    // The caret stands behind the whole of item 0, so no text has to be split and the count grows
    // by the note alone.
    ASSERT_EQ(Main()->GetItemCount(), items + 1);
    ASSERT_EQ(CountNotes(Main(), c.IsNote), 1);
    // The note editor holds the note, the caret after its last character.
    TCustomViroZereEdit* note = SRV->GetRVNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(SRV->GetActiveEditor(), note);
    EXPECT_TRUE(c.IsNote(SRV->GetCurrentNote()));
    if (c.Numbered) {
      // A numbered note opens with two items, the reference to its number and a space, and typing
      // goes on after the space. A text box has no number and opens with one empty text item.
      ASSERT_EQ(note->GetItemCount(), 2);
      EXPECT_TRUE(dynamic_cast<TRVNoteReferenceItemInfo*>(note->GetRVData()->GetItem(0)));
      EXPECT_EQ(note->GetRVData()->GetItemText(1), u" ");
    } else {
      ASSERT_EQ(note->GetItemCount(), 1);
      EXPECT_EQ(note->GetRVData()->GetItemText(0), u"");
    }
    int s = -1, so = -1, e = -1, eo = -1;
    note->GetSelectionBounds(s, so, e, eo, true);
    const int last = note->GetItemCount() - 1;
    EXPECT_EQ(s, last);
    EXPECT_EQ(e, last);
    EXPECT_EQ(so, note->GetOffsAfterItem(last));
    EXPECT_EQ(eo, so);
    // Back in the main text, one undo takes the whole insertion away.
    SRV->ReturnToNote();
    EXPECT_EQ(SRV->GetActiveEditor(), Main());
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Main()->GetItemCount(), items);
    EXPECT_EQ(CountNotes(Main(), c.IsNote), 0);
    Main()->ClearUndo();
  }
}

TEST_F(PageLayoutActions, TypedNotesAreWrittenToRtfAndDocx) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  for (const TNoteCase& c : NoteCases(this)) {
    SCOPED_TRACE(c.Name);
    Main()->SetSelectionBounds(0, Main()->GetOffsAfterItem(0), 0, Main()->GetOffsAfterItem(0));
    c.Make()->Execute();
    ASSERT_NE(SRV->GetRVNote(), nullptr);
    SRV->GetRVNote()->InsertText(u"Typed in the note");
    SRV->ReturnToNote();
    TMemoryStream rtf;
    ASSERT_TRUE(Main()->SaveRTFToStream(&rtf, false));
    const std::string text(static_cast<const char*>(rtf.Memory()), static_cast<std::size_t>(rtf.GetSize()));
    // The typed words are searched from the marker onwards, so finding them earlier in the file
    // would not pass.
    const std::size_t marker = text.find(c.RTFMarker);
    ASSERT_NE(marker, std::string::npos) << text;
    EXPECT_NE(text.find("Typed in the note", marker), std::string::npos) << text;
    const std::string docx = File + ".docx";
    ASSERT_TRUE(Main()->SaveDocX(UnicodeString(docx.begin(), docx.end()), false));
    const std::string part = Shell("unzip -p '" + docx + "' " + c.DocXPart);
    std::filesystem::remove(docx);
    EXPECT_NE(part.find("Typed in the note"), std::string::npos) << part;
    // The next kind starts from the plain document again.
    while (Main()->UndoAction() != rvutNone) Main()->Undo();
    ASSERT_EQ(CountNotes(Main(), c.IsNote), 0);
  }
}

TEST_F(PageLayoutActions, NoteCommandsAreEnabledWhereTheirNotesMayGo) {
  auto footnote = Make<TsrvActionInsertFootnote>();
  auto endnote = Make<TsrvActionInsertEndnote>();
  auto sidenote = Make<TsrvActionInsertSidenote>();
  auto box = Make<TsrvActionInsertTextBox>();
  TsrvActionInsertNote* all[] = {footnote.get(), endnote.get(), sidenote.get(), box.get()};
  // Gives one digit per command in the order of the array: footnote, endnote, sidenote, text box.
  // "0011" therefore means that only the two boxes are enabled. Each command is updated first,
  // since the answer depends on which editor is active at that moment.
  auto enabled = [&] {
    std::string e;
    for (TsrvActionInsertNote* a : all) {
      a->Update();
      e += a->GetEnabled() ? '1' : '0';
    }
    return e;
  };
  EXPECT_EQ(enabled(), "1111");
  // Footnotes and endnotes cannot go into the header; boxes can.
  SRV->StartEditing(srvrveHeader);
  ASSERT_EQ(SRV->GetActiveEditor(), SRV->GetRVHeader());
  EXPECT_EQ(enabled(), "0011");
  SRV->StartEditing(srvrveMain);
  // Inside a footnote only another reference to its own number fits; inside a box nothing.
  Main()->SetSelectionBounds(0, 1, 0, 1);
  // Executing leaves the new footnote open for typing, so the next check is made from inside it.
  footnote->Execute();
  EXPECT_EQ(enabled(), "1000");
  SRV->ReturnToNote();
  box->Execute();
  ASSERT_EQ(SRV->GetActiveEditor(), SRV->GetRVNote());
  EXPECT_EQ(enabled(), "0000");
  SRV->ReturnToNote();
  // Not in a text-only interface.
  TRVAControlPanel panel(nullptr);
  panel.UserInterface = rvauiText;
  for (TsrvActionInsertNote* a : all) a->SetControlPanel(&panel);
  EXPECT_EQ(enabled(), "0000");
}

// A box inserted by its command into the header or the footer stands by the band's line at once,
// as it stands once the band is left and entered again, not at the paper's top until the band is
// loaded into its editor again.
TEST_F(PageLayoutActions, ABoxInsertedIntoABandStandsByItsLineAtOnce) {
  // The one box of the band's document.
  const auto boxOf = [](TCustomViroZereEdit* E) -> TCustomRVItemInfo* {
    for (int i = 0; i < E->GetItemCount(); ++i)
      if (dynamic_cast<TRVSidenoteItemInfo*>(E->GetRVData()->GetItem(i))) return E->GetRVData()->GetItem(i);
    return nullptr;
  };
  for (const TSRVViroZereEditType band : {srvrveHeader, srvrveFooter})
    for (const bool textBox : {true, false}) {
      SCOPED_TRACE(std::string(band == srvrveHeader ? "header, " : "footer, ") + (textBox ? "text box" : "sidenote"));
      ASSERT_TRUE(SRV->StartEditing(band));
      TCustomViroZereEdit* e = SRV->GetActiveEditor();
      e->InsertText(u"The band's words ");
      std::unique_ptr<TsrvActionInsertNote> insert;
      if (textBox)
        insert = Make<TsrvActionInsertTextBox>();
      else
        insert = Make<TsrvActionInsertSidenote>();
      insert->Execute();
      ASSERT_EQ(SRV->GetActiveEditor(), SRV->GetRVNote());
      SRV->ReturnToNote();
      ASSERT_EQ(SRV->GetActiveEditor(), e);
      // The rectangle is measured twice, right after the insertion and after the band has been
      // left and entered again. The second one, taken from the freshly loaded band, is the
      // reference for the first.
      TRect atOnce, again;
      ASSERT_TRUE(SRV->GetBoxRectOnPage(boxOf(e), 1, atOnce));
      ASSERT_TRUE(SRV->StartEditing(srvrveMain));
      ASSERT_TRUE(SRV->StartEditing(band));
      ASSERT_TRUE(SRV->GetBoxRectOnPage(boxOf(e), 1, again));
      EXPECT_EQ(atOnce, again);
      // By the band's line: in the upper half of the page for the header, the lower for the footer.
      const TRect page = SRV->Pages.GetPageClientRect(1);
      if (band == srvrveHeader)
        EXPECT_LT(again.Top, page.Top + page.Height() / 2);
      else
        EXPECT_GT(again.Top, page.Top + page.Height() / 2);
      SRV->StartEditing(srvrveMain);
    }
}

// The same command acts by where the editing is. From the main text it makes a note holding a
// reference and a space; run again inside that note it appends a second reference, giving three
// items, and the main document gains nothing.
TEST_F(PageLayoutActions, InsideAFootnoteTheCommandAddsAReferenceToItsNumber) {
  Main()->SetSelectionBounds(0, 1, 0, 1);
  auto footnote = Make<TsrvActionInsertFootnote>();
  footnote->Execute();
  TCustomViroZereEdit* note = SRV->GetRVNote();
  ASSERT_NE(note, nullptr);
  const int mainItems = Main()->GetItemCount();
  footnote->Execute();
  EXPECT_EQ(SRV->GetActiveEditor(), note);
  ASSERT_EQ(note->GetItemCount(), 3);
  EXPECT_TRUE(dynamic_cast<TRVNoteReferenceItemInfo*>(note->GetRVData()->GetItem(2)));
  EXPECT_EQ(Main()->GetItemCount(), mainItems);
}

TEST_F(PageLayoutActions, ARefusedInsertionChangesNothingAndOpensNoNote) {
  Main()->SetSelectionBounds(0, 1, 0, 1);
  Main()->SetReadOnly(true);
  const int items = Main()->GetItemCount();
  // Execute is called without Update, so the refusal has to come from the execution itself and not
  // from a disabled state.
  Make<TsrvActionInsertSidenote>()->Execute();
  EXPECT_EQ(Main()->GetItemCount(), items);
  EXPECT_EQ(SRV->GetCurrentNote(), nullptr);
  EXPECT_EQ(SRV->GetActiveEditor(), Main());
  EXPECT_EQ(Main()->UndoAction(), rvutNone);
  EXPECT_FALSE(Main()->GetModified());
}

// At 96 pixels per inch and 1440 twips per inch one pixel is 15 twips, so 20 pixels become 300.
TEST_F(PageLayoutActions, ABoxTakesTheCommandsPlaceInTheStyleSheetsUnits) {
  // The command keeps 20 pixels below the line; a sheet in twips gets 300 twips.
  TRVAControlPanel panel(nullptr);
  panel.UnitsProgram = rvstuPixels;
  auto box = Make<TsrvActionInsertTextBox>();
  box->SetControlPanel(&panel);
  ASSERT_EQ(box->GetBoxPosition()->VerticalOffset, 20);
  for (const TRVStyleUnits units : {rvstuPixels, rvstuTwips}) {
    SCOPED_TRACE(static_cast<int>(units));
    Main()->GetStyle()->Units = units;
    // CreateNote is called directly: it hands over a note that is not in the document, so the
    // units can be checked without an insertion. The command's own offset must still be 20 after
    // the loop, which shows that only the new note was converted.
    std::unique_ptr<TCustomRVNoteItemInfo> note = box->CreateNote(Main());
    auto* made = dynamic_cast<TRVTextBoxItemInfo*>(note.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->BoxPosition.VerticalOffset, units == rvstuTwips ? 300 : 20);
    EXPECT_EQ(made->BoxProperties.Width, 20000);  // a share of the page, not a length
  }
  EXPECT_EQ(box->GetBoxPosition()->VerticalOffset, 20);
  // A form whose lengths become twips takes the command's along.
  box->ConvertToTwips();
  EXPECT_EQ(box->GetBoxPosition()->VerticalOffset, 300);
  EXPECT_EQ(box->GetBoxProperties()->Width, 20000);
}

TEST_F(PageLayoutActions, ATargetThatIsNoPageLayoutEditorIsNotHandled) {
  TsrvActionZoomFullPage a(nullptr);
  EXPECT_FALSE(a.HandlesTarget(nullptr));
  EXPECT_FALSE(a.HandlesTarget(&Host));
  // An inner editor stands for its page-layout editor.
  EXPECT_TRUE(a.HandlesTarget(Main()));
  EXPECT_EQ(a.GetTargetSRV(Main()), SRV.get());
  // ExecuteTarget does not quietly skip a wrong target but throws, so a caller has to ask
  // HandlesTarget first.
  EXPECT_THROW(a.ExecuteTarget(&Host), EInvalidCast);
}

}  // namespace
