// A whole working session in the main window under a real X server, driven by the window
// system's own keys and clicks: an office-suite RTF document with a table and footnotes opened
// from the File menu, text typed into it and made bold from the tool bar, a table inserted from
// the Table menu, the document saved as DOCX and exported to PDF through the real export form,
// the window closed from the File menu, and the DOCX opened again when a converter for it is
// installed. What was written is read back with independent tools (python-docx, pdftotext). Then
// the style inspector, chosen from the Format menu, opens beside the text with the caret's styles.
// Screenshots of each step are kept in the build's test output (session-*.png); nothing
// compares them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/MainWindowSession.h"
#include "app/frmPDF.h"
#include "app/uSettings.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdDialogs.h"
#include "support/CommandOutput.h"
#include "support/Patience.h"
#include "support/PixelCompare.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/dialogs/RVStyleInfoForm.h"
#include "ui/companions/SclRVRuler.h"

namespace editing_session_x11_test {

namespace fs = std::filesystem;
using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;

// The 1-based entry of a "description|patterns|..." filter whose patterns name Extension; 0
// when none does.
int FilterEntryOf(const UnicodeString& Filter, const UnicodeString& Extension) {
  std::vector<UnicodeString> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = Filter.find(u'|', from);
    parts.push_back(Filter.substr(from, bar == UnicodeString::npos ? UnicodeString::npos : bar - from));
    if (bar == UnicodeString::npos) break;
    from = bar + 1;
  }
  for (std::size_t i = 1; i < parts.size(); i += 2)
    for (std::size_t at = parts[i].find(u"*." + Extension); at != UnicodeString::npos;
         at = parts[i].find(u"*." + Extension, at + 1)) {
      const std::size_t end = at + 2 + Extension.size();
      if (end == parts[i].size() || parts[i][end] == u';') return static_cast<int>(i / 2) + 1;
    }
  return 0;
}

// A window whose timer clicks the PDF form's export button, with the pointer, once the form is
// on the screen in its modal loop.
class TPdfFormDriver : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TfPDF* Form = nullptr;
  bool Clicked = false;
  std::chrono::steady_clock::time_point Deadline;

  // Clicks the button once the form has stood still for a tick (a window manager places a new
  // window after it is mapped), and again while the form is still up three seconds later (a click
  // that came before the window could take it, on a loaded machine).
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_TIMER && Form && Form->IsShowing() && Form->GetModalResult() == mrNone) {
      const auto now = std::chrono::steady_clock::now();
      if (now > Deadline) {
        Form->SetModalResult(mrCancel);
      } else if (!Clicked || now - FLastClick > std::chrono::seconds(3)) {
        const TRect form = DlgFormScreenRect(Form), button = DlgControlBounds(Form->btnSave);
        const bool still = form == FLastRect;
        FLastRect = form;
        if (still && button.Right > button.Left && form.Right > form.Left) {
          Clicked = true;
          FLastClick = now;
          MainWindowSession::ClickLater(TRect(form.Left + button.Left, form.Top + button.Top, form.Left + button.Right,
                                              form.Top + button.Bottom));
        }
      }
      return;
    }
    TWinControl::Dispatch(Message);
  }

 private:
  TRect FLastRect;
  std::chrono::steady_clock::time_point FLastClick;
};

struct EditingSessionX11 : MainWindowSession {
  // The file dialog's answers: a file and the extension whose entry is chosen (empty: the entry
  // the dialog preselects).
  struct TAnswer {
    fs::path File;
    UnicodeString Extension;
  };
  std::deque<TAnswer> Answers;
  std::string LastFilter;  // what the last file dialog offered

  void SetUp() override {
    MainWindowSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    FileDialogHook = [this](TFileDialogRequest& R) {
      if (Answers.empty()) return false;
      LastFilter = UnicodeToUtf8(R.Filter);
      const TAnswer a = Answers.front();
      Answers.pop_front();
      R.FileName = Utf8ToUnicode(a.File.string());
      if (!a.Extension.empty()) R.FilterIndex = FilterEntryOf(R.Filter, a.Extension);
      return R.FilterIndex > 0;
    };
    RecordBoxes();
  }
  void TearDown() override {
    FileDialogHook = nullptr;
    TCustomForm::ShowModalHook = nullptr;
    TDlgForm::ShowModalHook = nullptr;
    MainWindowSession::TearDown();
  }
};

TEST_F(EditingSessionX11, X11_OpenTypeBoldTableSaveAsDocxExportPdfCloseAndReopen) {
  const fs::path sample = fs::path(TAVRELO_TEST_DATA) / "rtf" / "lo_latin.rtf";
  ASSERT_TRUE(fs::exists(sample));
  const fs::path docx = Dir / "session.docx", pdf = Dir / "session.pdf";
  const UnicodeString typed = u"Typed in session ";
  int tablesBefore = 0;
  {
    std::unique_ptr<TMainForm> form = ShowMain();
    auto pdfForm = std::make_shared<TfPDF>(nullptr);
    Probe(form).Services().ExportToPdf = [pdfForm](TStream* Document, const UnicodeString& FileName) {
      return pdfForm->ShowModalEx(Document, FileName) == mrOk;
    };
    form->BuildFileFilters();

    // Open, from the File menu.
    Answers.push_back({sample, u""});
    ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionOpen1());
    ASSERT_FALSE(HasFatalFailure());
    TCustomViroZereEdit* edit = form->ActiveInnerEditor();
    ASSERT_TRUE(IdleUntil([&] { return ItemWith(form->ActiveInnerEditor(), u"quick brown fox") >= 0; }))
        << "the sample did not open";
    edit = form->ActiveInnerEditor();
    tablesBefore = TableCount(edit);
    EXPECT_GE(tablesBefore, 1) << "the sample holds a table";
    EXPECT_EQ(form->TabCount(), 2) << "Open makes a tab of its own";
    Screenshot("opened");

    // Typed at the start of the body's first paragraph (below the heading), then selected back
    // and made bold from the tool bar.
    form->ActiveTabEditor()->SetFocus();
    ASSERT_TRUE(IdleUntil([&] { return form->ActiveTabEditor()->Focused() || edit->Focused(); }))
        << "the editor did not get the keyboard";
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+Home Down Home"));
    ASSERT_TRUE(RunCommand("xdotool type --delay 30 '" + UnicodeToUtf8(typed) + "'"));
    ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Typed in session") >= 0; })) << "the typed text did not arrive";
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers shift+Home"));
    ASSERT_TRUE(IdleUntil([&] { return edit->SelectionExists(); }));
    auto typedIsBold = [&] {
      const int i = ItemWith(edit, u"Typed in session");
      return i >= 0 && edit->GetStyle()->TextStyles()->Items(edit->GetItemStyle(i))->Style.Contains(fsBold);
    };
    ASSERT_FALSE(typedIsBold()) << "the paragraph typed into is not bold to begin with";
    TCustomAction* bold = form->FindCommand(u"TrvActionFontBold");
    ASSERT_NE(bold, nullptr);
    TToolButton* button = Probe(form).ToolBar2()->FindButton(bold);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(button->ScreenRect()) + " click 1"));
    EXPECT_TRUE(IdleUntil(typedIsBold)) << "the tool bar's Bold did not make the typed text bold";
    Screenshot("bold");

    // A table from the Table menu at the end (the size dialog's OK pressed for the person).
    TCustomForm::ShowModalHook = [](TCustomForm& F) { F.SetModalResult(mrOk); };
    TDlgForm::ShowModalHook = [](TDlgForm& F) { F.SetModalResult(mrOk); };
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+End"));
    ChooseFromMenu(*form, u"mitTable", form->FindCommand(u"TrvActionInsertTable"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(IdleUntil([&] { return TableCount(edit) == tablesBefore + 1; })) << "no table was inserted";
    TCustomForm::ShowModalHook = nullptr;
    TDlgForm::ShowModalHook = nullptr;
    Screenshot("table");

    // DOCX chosen in Save As when it offers the type (the office suite's converter writes it
    // then); else in Export, whose DOCX entry is the engine's own writer (the document then
    // stays modified, as after any export).
    const bool saveAsDocx = FilterEntryOf(Probe(form).rvActionSaveAs1()->CustomFilter, u"docx") > 0;
    Answers.push_back({docx, u"docx"});
    ChooseFromMenu(*form, u"mitFile",
                   saveAsDocx ? static_cast<TBasicAction*>(Probe(form).rvActionSaveAs1())
                              : static_cast<TBasicAction*>(Probe(form).rvActionExport1()));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return fs::exists(docx) && (!saveAsDocx || !edit->GetModified()); }))
        << "the DOCX was not written; the dialog offered " << LastFilter << (Boxes.empty() ? "" : "; " + Boxes.back());
    if (saveAsDocx) {
      EXPECT_EQ(form->ActiveDocumentInfo()->FileName, Utf8ToUnicode(docx.string()));
    }

    // Export, the PDF entry chosen; the real form's Export button clicked.
    TPdfFormDriver driver(nullptr);
    driver.SetBounds(0, 0, 10, 10);
    driver.HandleNeeded();
    driver.Form = pdfForm.get();
    driver.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(patience::Seconds);
    SetTimer(driver.GetHandle(), 1, 100);
    Answers.push_back({pdf, u"pdf"});
    ChooseFromMenu(*form, u"mitFile", Probe(form).rvActionExport1());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] { return fs::exists(pdf) && !pdfForm->IsShowing(); }, 3 * patience::Seconds))
        << "the PDF was not written: " << UnicodeToUtf8(pdfForm->LastError());
    KillTimer(driver.GetHandle(), 1);
    EXPECT_TRUE(driver.Clicked) << "the export form was not shown";
    EXPECT_GT(pdfForm->PagesExported(), 0);
    Screenshot("exported");

    // Closed from the File menu: a document saved as DOCX is not asked about; an exported one
    // still is (answered No here).
    ChooseFromMenu(*form, u"mitFile", nullptr, u"mitExit");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(IdleUntil([&] { return !form->IsShowing(); })) << "the window did not close";
    EXPECT_EQ(Boxes.size(), saveAsDocx ? 0u : 1u) << (Boxes.empty() ? std::string() : Boxes.front());
  }

  // What was written, read back by tools of their own.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  int status = 0;
  RunForOutput(python + " -c 'import docx' 2>/dev/null", status);
  if (status == 0) {
    const std::string out =
        RunForOutput(python +
                     " -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                     "print(len(d.tables)); print('|'.join(p.text for p in d.paragraphs)); "
                     "print('|'.join(c.text for t in d.tables for r in t.rows for c in r.cells))\" '" +
                     docx.string() + "'");
    EXPECT_EQ(std::stoi(out), tablesBefore + 1) << out;
    EXPECT_NE(out.find("Typed in session The quick brown fox"), std::string::npos) << out;
    EXPECT_NE(out.find("Left cell"), std::string::npos) << out;
  } else {
    std::printf("python-docx is not installed: the DOCX read-back was skipped\n");
  }
  if (RunCommand("command -v pdftotext")) {
    const std::string text = RunForOutput("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("Typed in session"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Left cell"), std::string::npos) << text.substr(0, 400);
  }

  // Opened again: through the office converter when one reads DOCX here.
  std::unique_ptr<TMainForm> again = ShowMain();
  if (Probe(again).FindImportConverterIndex(u"*.docx") >= Probe(again).rvc()->ImportConverters()->Count()) {
    std::printf("no converter reads .docx here (the office suite is not installed): reopening skipped\n");
    return;
  }
  const std::vector<UnicodeString> args{u"tavrelopad", Utf8ToUnicode(docx.string())};
  ASSERT_TRUE(again->ParseCMD(&args)) << (Boxes.empty() ? std::string() : Boxes.back());
  TCustomViroZereEdit* edit = again->ActiveInnerEditor();
  EXPECT_GE(ItemWith(edit, u"Typed in session"), 0);
  EXPECT_EQ(TableCount(edit), tablesBefore + 1);
  Screenshot("reopened");
  edit->SetModified(/*Value=*/false);
}

TEST_F(EditingSessionX11, X11_TheStyleInspectorOpensBesideTheTextWithTheCaretsStyles) {
  std::unique_ptr<TMainForm> form = ShowMain();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  form->ActiveTabEditor()->SetFocus();
  ASSERT_TRUE(IdleUntil([&] { return form->ActiveTabEditor()->Focused() || edit->Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 Styled"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Styled") >= 0; }));
  auto* inspector = dynamic_cast<TrvActionStyleInspector*>(form->FindCommand(u"TrvActionStyleInspector"));
  ASSERT_NE(inspector, nullptr);
  ChooseFromMenu(*form, u"mitFormat", inspector);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return inspector->GetInfoForm() && inspector->GetInfoForm()->IsShowing(); }))
      << "the inspector did not open";
  TfrmRVInfo* info = inspector->GetInfoForm();
  // It tells about the caret's paragraph and text, in a viewer that fills the window.
  EXPECT_TRUE(
      IdleUntil([&] { return info->Viewer()->GetItemCount() > 0 && IsWindowVisible(info->Viewer()->GetHandle()); }));
  EXPECT_GT(info->Viewer()->GetDocumentHeight(), 20);
  TPoint origin(0, 0);
  ClientToScreen(info->GetHandle(), &origin);
  const TRect window(origin.X, origin.Y, origin.X + info->GetClientWidth(), origin.Y + info->GetClientHeight());
  TPoint mainOrigin(0, 0);
  ClientToScreen(form->GetHandle(), &mainOrigin);
  const TRect bar = Probe(form).MainMenu1()->Items().Find(u"mitFile")->ScreenRect();
  SCOPED_TRACE(std::to_string(window.Left) + "," + std::to_string(window.Top) + " main window at " +
               std::to_string(mainOrigin.X) + "," + std::to_string(mainOrigin.Y));
  // A window of its own beside the text: over the main window, below its menu and tool bars.
  EXPECT_GE(window.Top, bar.Bottom);
  TPoint ruler(0, 0);
  ClientToScreen(Probe(form).SclRVRuler1()->GetHandle(), &ruler);
  EXPECT_GE(window.Top, ruler.Y);
  EXPECT_GE(window.Left, mainOrigin.X);
  EXPECT_GT(window.Width(), 100);
  EXPECT_GT(window.Height(), 100);
  Screenshot("style-inspector");
  edit->SetModified(/*Value=*/false);
}

// Notes and the header with real keys and clicks on a fresh settings folder: a footnote from the
// Insert menu shows its number before the typed text and the status bar the caret's line and
// column in it; Return to Note goes back to the text; an endnote typed into shows at once what a
// repaint of the whole view shows; the Header button fades the text without moving it.
TEST_F(EditingSessionX11, X11_NotesShowTheirNumbersAndTheHeaderFadesTheTextInPlace) {
  std::unique_ptr<TMainForm> form = ShowMain();
  TSViroZereEdit* srv = form->ActiveTabEditor();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  srv->SetFocus();
  ASSERT_TRUE(IdleUntil([&] { return srv->Focused() || edit->Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 'Hello world'"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Hello world") >= 0; }));
  auto panel = [&](int I) { return UnicodeToUtf8(Probe(form).stat1()->PanelText(I)); };
  auto number = [&](int I) {
    const std::string s = panel(I);
    const std::size_t at = s.find_first_of("-0123456789");
    return at == std::string::npos ? -100 : std::stoi(s.substr(at));
  };
  EXPECT_TRUE(IdleUntil([&] { return number(3) == 12; })) << panel(3);

  // A footnote: its text opens with its number, the status bar counts in the note.
  ChooseFromMenu(*form, u"mitInsert", form->FindCommand(u"TsrvActionInsertFootnote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetRVNote() && srv->GetActiveEditor() == srv->GetRVNote(); }));
  TCustomViroZereEdit* note = srv->GetRVNote();
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 'Note text'"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(note, u"Note text") >= 0; }));
  auto* mark = dynamic_cast<TRVNoteReferenceItemInfo*>(note->GetRVData()->GetItem(0));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetText(), u"1");
  EXPECT_TRUE(IdleUntil([&] { return number(2) == 1 && number(3) > 9; })) << panel(2) << " " << panel(3);
  Screenshot("footnote");

  // Back to the text from the Insert menu, then an endnote typed into.
  ChooseFromMenu(*form, u"mitInsert", form->FindCommand(u"TsrvActionReturnToNote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == edit; })) << "Return to Note did not go back";
  ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers End"));
  ChooseFromMenu(*form, u"mitInsert", form->FindCommand(u"TsrvActionInsertEndnote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetRVNote() && srv->GetActiveEditor() == srv->GetRVNote(); }));
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 'Endnote text'"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(srv->GetRVNote(), u"Endnote text") >= 0; }));
  RunEventLoopFor(200);
  srv->bClientRect->Flush();
  const TPixelImage typed = srv->bClientRect->ToPixels();
  srv->UpdateRect(srv->Pages.ClientRect);
  srv->bClientRect->Flush();
  EXPECT_EQ(PixelsBeyondTolerance(srv->bClientRect->ToPixels(), typed, 0), 0)
      << "the view did not show the typed endnote as a repaint of the whole view does";
  Screenshot("endnote");
  ChooseFromMenu(*form, u"mitInsert", form->FindCommand(u"TsrvActionReturnToNote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == edit; }));

  // The Header button: the text is faded in place (the rows the fade leaves show the same pixels).
  // The caret first to the line's start, off the endnote's mark before it (see ReadFade), and the
  // page's top wheeled into view (a header cut by the view's edge is brought whole into view).
  ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers Home"));
  ASSERT_TRUE(IdleUntil([&] { return edit->GetCurItemNo() == 0 && edit->GetOffsetInCurItem() <= 1; }));
  {
    TPoint middle(srv->GetWidth() / 2, srv->GetHeight() / 2);
    ClientToScreen(srv->GetHandle(), &middle);
    ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(middle.X) + " " + std::to_string(middle.Y) +
                           " click --repeat 20 --delay 10 4"));
    ASSERT_TRUE(IdleUntil([&] { return srv->GetVScrollPos() == 0; })) << "the wheel did not scroll to the top";
  }
  RunEventLoopFor(100);
  const TPixelImage plain = ViewPicture(srv);
  const TRect caret = srv->FPaintedCaretRect;  // the main text's caret, inverted into the picture
  TToolButton* header = Probe(form).ToolBar6()->FindButton(form->FindCommand(u"TsrvActionEditHeader"));
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(header->ScreenRect()) + " click 1"));
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == srv->GetRVHeader(); })) << "Header did not open";
  RunEventLoopFor(200);
  const TFadeReading fade = ReadFade(srv, plain, ViewPicture(srv), caret);
  EXPECT_GT(fade.Ink, 50) << "no text was compared";
  EXPECT_EQ(fade.Moved, 0) << "the faded text is not drawn where the text was";
  Screenshot("header");
  edit->SetModified(/*Value=*/false);
}

}  // namespace editing_session_x11_test
