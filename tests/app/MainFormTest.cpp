// The main window's tabs and files, offscreen: the command line, what a file's first bytes make
// of it, text encodings, failures that leave the tabs as they were, the hand-over from a second
// start, the close questions, export routing, and the style templates of a new document.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/OfficeConverterSetup.h"
#include "app/frmPDF.h"
#include "app/uSettings.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVReadLimits.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVUni.h"
#include "engine/foundation/RVWordPainter.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SafeSave.h"
#include "platform/base/Threads.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GlobalMemory.h"
#include "platform/ui/HeldInput.h"
#include "platform/ui/Input.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/StdDialogs.h"
#include "support/CommandOutput.h"
#include "support/DeepDocuments.h"
#include "support/FailingAllocations.h"
#include "support/FileSums.h"
#include "support/Growth.h"
#include "support/LiveSpellWait.h"
#include "support/OfficeSuite.h"
#include "support/Patience.h"
#include "support/PhotoSamples.h"
#include "support/RTFSample.h"
#include "support/ScopedEnv.h"
#include "support/TinyHostileInputs.h"
#include "support/UnreadFiles.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPictureFilter.h"
#include "ui/actions/SRVActions.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/companions/SclRVRuler.h"
#include "ui/spelling/RVSpellFormUtils.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"
#include "ui/texts/SRVALocalize.h"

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
  } const cases[] = {{true, ffeRTF, 0},       {false, ffeRVF, 1},         {false, ffeRTF, 2},
                     {false, ffeTextANSI, 3}, {false, ffeTextUnicode, 3}, {false, ffeCustom, 0},
                     {false, ffeDocX, 0},     {false, ffeHTMLCSS, 0},     {false, ffeXML, 0}};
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
  TCustomViroZereEdit* Tab(int i) { return Probe(Form).Editors().at(static_cast<std::size_t>(i))->GetViroZereEdit(); }
  TrvaDocumentInfo* Info(int i) { return Form->FindDocumentInfo(Tab(i)); }
  int Current() { return Probe(Form).SRVTabSet1()->GetTabIndex(); }
  std::unique_ptr<TMainForm> Form;
  // The next file dialog of Action answered with File, in Format.
  template <class TAction>
  void AnswerFileDialog(TAction* Action, const fs::path& File, TrvFileSaveFilter Format) {
    std::vector<int> mapping;
    GetSaveFilter(Action->Filter, mapping, Action->CustomFilter, Form->ControlPanel(), nullptr);
    const int index = GetFilterIndexOfSaveFormat(mapping, Format, 0);
    FileDialogHook = [File, index](TFileDialogRequest& r) {
      r.FileName = U(File);
      r.FilterIndex = index;
      return true;
    };
  }
  // E saved by Save As into File in Format, every question answered yes; false (and a failure) when
  // the command refused.
  bool SaveAsFormat(TCustomViroZereEdit* E, const fs::path& File, TrvFileSaveFilter Format) {
    AnswerFileDialog(Probe(Form).rvActionSaveAs1(), File, Format);
    Boxes->Texts.clear();
    Boxes->Answers = {IDYES, IDYES, IDYES};
    const bool saved = Probe(Form).rvActionSaveAs1()->SaveAs(E);
    FileDialogHook = nullptr;
    EXPECT_TRUE(saved) << (Boxes->Texts.empty() ? "" : Boxes->Texts.back());
    return saved && fs::exists(File);
  }
  // File opened by name into a tab of its own: its editor, or null (and a failure) when it was not.
  TCustomViroZereEdit* OpenIntoTab(const fs::path& File) {
    Boxes->Texts.clear();
    if (!Form->OpenPaths({U(File)}, /*FirstIntoCurrentTab=*/false)) {
      ADD_FAILURE() << File << (Boxes->Texts.empty() ? "" : ": " + Boxes->Texts.back());
      return nullptr;
    }
    return Form->ActiveInnerEditor();
  }
  // E exported by the Export command to the PDF file Pdf; false (and a failure) when nothing was
  // written.
  bool ExportPdf(TCustomViroZereEdit* E, const fs::path& Pdf) {
    AnswerFileDialog(Probe(Form).rvActionExport1(), Pdf, ffePDF);
    Probe(Form).rvActionExport1()->ExecuteTarget(E);
    FileDialogHook = nullptr;
    EXPECT_TRUE(fs::exists(Pdf)) << (Boxes->Texts.empty() ? "" : Boxes->Texts.back());
    return fs::exists(Pdf);
  }
  // The window made again (after the converters it lists are registered) with the export form
  // behind Export to PDF, as the program's start gives it.
  void RemakeWithPdfExport() {
    Form.reset();
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
    auto pdfForm = std::make_shared<TfPDF>(nullptr);
    Probe(Form).Services().ExportToPdf = [pdfForm](TStream* Document, const UnicodeString& FileName) {
      return pdfForm->ShowModalEx(Document, FileName) == mrOk;
    };
    Form->BuildFileFilters();
  }
  // The same, with the export form's Export pressed whenever the form shows, for as long as the
  // answered guard lives.
  struct TPdfExportPressed {
    ~TPdfExportPressed() { TDlgForm::ShowModalHook = nullptr; }
  };
  [[nodiscard]] TPdfExportPressed RemakeWithPdfExportPressed() {
    RemakeWithPdfExport();
    TDlgForm::ShowModalHook = [](TDlgForm& F) {
      if (auto* pdf = dynamic_cast<TfPDF*>(&F)) pdf->btnSave->Click();
    };
    return {};
  }
};

TEST_F(MainFormFixture, StartsWithOneEmptyTab) {
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(Probe(Form).Editors().size(), 1u);
  EXPECT_EQ(Form->ActiveTabEditor(), Probe(Form).SViroZereEdit1());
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
    TRVStyleTemplateComboBox* box = Probe(Form).cmbStyles();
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

// A tab made for a document shows a new empty document's state from its start: while the Open
// dialog is up over its tab, as after New and after a change of tab, the status bar says page 1
// and the style box the caret's template (Normal).
TEST_F(MainFormFixture, ANewTabShowsANewDocumentsPageAndStyle) {
  Form->Show();
  struct TShown {
    std::string Viewing, Page, Style;
  };
  // What the bar and the box show once the tab's document is laid out in pages (or it never is).
  auto shown = [&] {
    patience::Until([&] { return Form->ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(20); },
                    /*Limit=*/2);
    TRVStyleTemplateComboBox* box = Probe(Form).cmbStyles();
    const int i = box->GetItemIndex();
    const auto* shownTemplate = i >= 0 ? dynamic_cast<TRVStyleTemplate*>(box->ItemObject(i)) : nullptr;
    return TShown{UnicodeToUtf8(Probe(Form).stat1()->PanelText(0)), UnicodeToUtf8(Probe(Form).stat1()->PanelText(1)),
                  shownTemplate ? UnicodeToUtf8(shownTemplate->GetName()) : std::string()};
  };
  TRVAControlPanel* panel = Form->ControlPanel();
  const std::string viewing = UnicodeToUtf8(RVAFormat(GetSRVAMessage(srvam_ViewPageX, panel), {1}));
  const std::string page = UnicodeToUtf8(RVAFormat(GetSRVAMessage(srvam_PageMofN, panel), {1, 1}));
  const struct {
    const char* Name;
    std::function<TShown()> Go;
  } roads[] = {
      {"New",
       [&] {
         Form->NewDocument(Form.get());
         return shown();
       }},
      {"the Open dialog up over its tab",
       [&] {
         TShown during;
         FileDialogHook = [&](TFileDialogRequest&) {
           during = shown();
           return false;
         };
         Form->OpenDocument(Form.get());
         FileDialogHook = nullptr;
         return during;
       }},
      {"back to the first tab",
       [&] {
         Form->ActivateEditorTab(0);
         return shown();
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    const TShown s = road.Go();
    EXPECT_EQ(s.Viewing, viewing);
    EXPECT_EQ(s.Page, page);
    EXPECT_EQ(s.Style, "Normal");
  }
}

// The style and font boxes show the caret's style, font and size once a document opens, after a
// change of tab and after an undo, with no move of the caret, and after every move or edit.
TEST_F(MainFormFixture, TheStyleAndFontBoxesShowTheCaretsValuesAfterOpenTabSwitchUndoAndMoves) {
  const fs::path dir = Fresh("boxes");
  Write(dir / "heading.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Liberation Serif;}}"
        "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\f1\\fs36\\b heading 1;}}"
        "\\pard\\s1\\f1\\fs36\\b Title\\par\\pard\\s0\\f0\\fs20\\b0 Body text\\par}");
  // The caret's values as the boxes should read them.
  auto expected = [&] {
    TCustomViroZereEdit* e = Form->ActiveInnerEditor();
    TRVStyle* st = e->GetStyle();
    TFontInfo* fi = st->TextStyles()->Items(e->GetCurTextStyleNo());
    TRVStyleTemplateId id = fi->StyleTemplateId;
    if (id < 0) id = st->ParaStyles()->Items(e->GetCurParaStyleNo())->StyleTemplateId;
    TRVStyleTemplate* t = id < 0 ? nullptr : st->StyleTemplates()->FindItemById(id);
    return UnicodeToUtf8(fi->FontName) + " " + std::to_string(fi->SizeDouble / 2) + " " +
           (t ? UnicodeToUtf8(t->GetName()) : std::string("-"));
  };
  auto shown = [&] {
    TRVStyleTemplateComboBox* box = Probe(Form).cmbStyles();
    const int i = box->GetItemIndex();
    auto* t = i < 0 ? nullptr : dynamic_cast<TRVStyleTemplate*>(box->ItemObject(i));
    return UnicodeToUtf8(Probe(Form).cmbFont()->GetText()) + " " + UnicodeToUtf8(Probe(Form).cmbFontSize()->GetText()) +
           " " + (t ? UnicodeToUtf8(t->GetName()) : std::string("-"));
  };
  ASSERT_TRUE(Form->OpenPaths({U(dir / "heading.rtf")}, /*FirstIntoCurrentTab=*/true));
  ASSERT_EQ(Form->ActiveInnerEditor()->GetCurItemNo(), 0);
  EXPECT_EQ(expected().substr(0, 20), "Liberation Serif 18 ");
  EXPECT_EQ(shown(), expected()) << "after the open";
  // A new document in a tab of its own, then back.
  Form->NewDocument(Form.get());
  EXPECT_EQ(shown(), expected()) << "in the new tab";
  Form->ActivateEditorTab(0);
  EXPECT_EQ(shown(), expected()) << "back in the first tab";
  // Another size for the first paragraph, taken back.
  TCustomViroZereEdit* e = Form->ActiveInnerEditor();
  e->SetSelectionBounds(0, 1, 0, 6);
  Probe(Form).cmbFontSize()->SetText(u"24");
  Probe(Form).cmbFontSizeClick();
  e->SetSelectionBounds(0, 3, 0, 3);
  ASSERT_EQ(expected().substr(0, 20), "Liberation Serif 24 ");
  EXPECT_EQ(shown(), expected()) << "after the change";
  e->Undo();
  ASSERT_EQ(expected().substr(0, 20), "Liberation Serif 18 ");
  EXPECT_EQ(shown(), expected()) << "after the undo";
  // A caret move or an edit that leaves the caret's style as it was leaves the boxes alone; one
  // that changes it, or a box that shows something else by now, brings them up to date.
  const struct {
    const char* Name;
    std::function<void()> Do;
    const char* Font;  // the start of expected()
  } Cases[] = {
      {"the caret in text of another style", [&] { e->SetSelectionBounds(1, 2, 1, 2); }, "Arial 10 "},
      {"a key typed", [&] { e->InsertText(u"x"); }, "Arial 10 "},
      {"a size typed into the box and not taken, then a move in the same text",
       [&] {
         Probe(Form).cmbFontSize()->SetText(u"30");
         e->SetSelectionBounds(1, 4, 1, 4);
       },
       "Arial 10 "},
      {"the caret's style given another font where it stands, then a move in it",
       [&] {
         e->GetStyle()->TextStyles()->Items(e->GetCurTextStyleNo())->FontName = u"Liberation Sans";
         e->SetSelectionBounds(1, 3, 1, 3);
       },
       "Liberation Sans 10 "},
      {"the same with another size",
       [&] {
         e->GetStyle()->TextStyles()->Items(e->GetCurTextStyleNo())->SizeDouble = 28;
         e->SetSelectionBounds(1, 2, 1, 2);
       },
       "Liberation Sans 14 "},
      {"the caret back in the title", [&] { e->SetSelectionBounds(0, 2, 0, 2); }, "Liberation Serif 18 "},
  };
  for (const auto& c : Cases) {
    c.Do();
    ASSERT_EQ(expected().substr(0, std::strlen(c.Font)), c.Font) << c.Name;
    EXPECT_EQ(shown(), expected()) << c.Name;
  }
  e->SetModified(/*Value=*/false);
}

// The tool bar's size box shows a half point in the interface language's decimal separator, follows
// a switch of the language, and takes a size typed with either separator.
TEST_F(MainFormFixture, TheFontSizeBoxSpeaksTheInterfaceLanguagesNumbers) {
  Form->NewDocument(Form.get());
  TCustomViroZereEdit* e = Form->ActiveInnerEditor();
  e->InsertText(u"Text");
  auto caretSize = [&] { return e->GetStyle()->TextStyles()->Items(e->GetCurTextStyleNo())->SizeDouble; };
  const struct {
    const char16_t* Language;
    const char16_t* Shown;
  } Cases[] = {{u"German", u"10,5"}, {u"English (US)", u"10.5"}};
  for (const auto& c : Cases) {
    ASSERT_TRUE(Form->SwitchLanguage(c.Language));
    for (const char16_t* typed : {u"10,5", u"10.5"}) {
      SCOPED_TRACE(UnicodeToUtf8(c.Language) + " " + UnicodeToUtf8(typed));
      e->SetSelectionBounds(0, 1, 0, 5);
      Probe(Form).cmbFontSize()->SetText(typed);
      Probe(Form).cmbFontSizeClick();
      EXPECT_EQ(caretSize(), 21);
      Probe(Form).cmbFontSize()->SetText(u"8");
      Probe(Form).UpdateFontBoxes();
      EXPECT_EQ(UnicodeToUtf8(Probe(Form).cmbFontSize()->GetText()), UnicodeToUtf8(c.Shown));
    }
  }
  // The number shown is rewritten at a switch of the language.
  ASSERT_TRUE(Form->SwitchLanguage(u"German"));
  EXPECT_EQ(UnicodeToUtf8(Probe(Form).cmbFontSize()->GetText()), "10,5");
  ASSERT_TRUE(Form->SwitchLanguage(u"English (US)"));
  EXPECT_EQ(UnicodeToUtf8(Probe(Form).cmbFontSize()->GetText()), "10.5");
  e->SetModified(/*Value=*/false);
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
  for (TWinControl* part : std::initializer_list<TWinControl*>{Probe(Form).SRVTabSet1(), Probe(Form).SRVPageScroll1(),
                                                               Probe(Form).pnlEditors(), Probe(Form).SclRVRuler1(),
                                                               Probe(Form).SclRVRuler2(), Form->ActiveTabEditor()})
    EXPECT_TRUE(part->HandleAllocated()) << UnicodeToUtf8(part->ClassName());
  EXPECT_EQ(Probe(Form).SRVPageScroll1()->GetSViroZereEdit(), Form->ActiveTabEditor());
  Form->NewEditorTab();
  EXPECT_TRUE(Form->ActiveTabEditor()->HandleAllocated());
  EXPECT_EQ(Probe(Form).SRVPageScroll1()->GetSViroZereEdit(), Form->ActiveTabEditor());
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
      UnicodeToUtf8(RVAFormat(GetRVAProgramMessage(rvpm_set_KeptAside, Form->ControlPanel()), {copy}));
  EXPECT_NE(said.find(file.string() + ".bad"), std::string::npos) << said;
  EXPECT_TRUE(Boxes->Texts.empty()) << "nothing is said before the window is there";
  Form->FormShow(Form.get());
  ASSERT_EQ(Boxes->Texts.size(), 1u);
  EXPECT_EQ(Boxes->Texts[0], said);
  Probe(Form).ReportKeptAsideSettings();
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

// The program's own files set aside since the start (the kept icons, the word list, a list of
// converters) are told in one message once the window is shown, each named with its copy; what
// is set aside later (the word list, when the dictionaries load) in one more.
TEST_F(MainFormFixture, TheProgramsFilesSetAsideAreToldInOneMessage) {
  TakeSetAsideNotes();
  NoteSetAside("/home/a/.cache/tavrelopad/command-icons", "/home/a/.cache/tavrelopad/command-icons.bad");
  NoteSetAside("/home/a/.config/tavrelopad/text-converters.ini", "/home/a/.config/tavrelopad/text-converters.ini.bad");
  Boxes->Texts.clear();
  Form->FormShow(Form.get());
  ASSERT_EQ(Boxes->Texts.size(), 1u);
  for (const char* copy : {"command-icons.bad", "text-converters.ini.bad"})
    EXPECT_NE(Boxes->Texts[0].find(copy), std::string::npos) << Boxes->Texts[0];
  EXPECT_NE(Boxes->Texts[0].find(UnicodeToUtf8(RVAFormat(
                GetRVAProgramMessage(rvpm_file_SetAside, Form->ControlPanel()),
                {u"/home/a/.cache/tavrelopad/command-icons", u"/home/a/.cache/tavrelopad/command-icons.bad"}))),
            std::string::npos);
  Probe(Form).ReportSetAsideFiles();
  EXPECT_EQ(Boxes->Texts.size(), 1u) << "told once";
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
    Probe(Form).SViroZereEdit1SpellingCheck(Form->ActiveTabEditor(), u"qwxzv", 0, misspelled);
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
  EXPECT_EQ(Probe(Form).SRVTabSet1()->Tabs()->GetTab(0)->GetText(), u"first.rtf");
  EXPECT_EQ(Probe(Form).SRVTabSet1()->Tabs()->GetTab(1)->GetText(), u"second.txt");
  EXPECT_EQ(Probe(Form).SRVTabSet1()->Tabs()->GetTab(0)->GetImageIndex(), 2);
  EXPECT_EQ(Probe(Form).SRVTabSet1()->Tabs()->GetTab(1)->GetImageIndex(), 3);
  EXPECT_TRUE(boxes.Texts.empty());
}

// The format's record names the picture of its documents' tabs: every record names one of the
// tab images, and a document written in each format the program reads and writes and then opened
// shows its record's picture.
TEST_F(MainFormFixture, ADocumentOpenedInEachFormatShowsItsRecordsIcon) {
  const fs::path dir = Fresh("tab_icons");
  TCustomViroZereEdit* source = Tab(0);
  source->Clear();
  source->AddNL(u"Icon sample", 0, 0);
  source->Format();
  std::set<int> opened;
  for (const TRVADocumentFormat& f : DocumentFormats()) {
    SCOPED_TRACE("format " + std::to_string(f.Type));
    EXPECT_GE(f.TabIcon, 0);
    EXPECT_LT(f.TabIcon, RVATabIconCount);
    if (!f.Detect || !FormatCan(f, Form->ControlPanel(), rvffoLoad) || !FormatCan(f, Form->ControlPanel(), rvffoSave))
      continue;
    const UnicodeString masks = f.Masks;
    const fs::path file = dir / ("doc" + UnicodeToUtf8(masks.substr(1, masks.find(u';') - 1)));
    TRVAFileJob job;
    job.Editor = source;
    job.Viewer = source;
    job.FileName = U(file);
    job.Panel = Form->ControlPanel();
    job.Entry = f.SaveFormat;
    job.CodePage = 65001;
    ASSERT_TRUE(WriteDocumentFile(f, job));
    ASSERT_EQ(DetectFileType(U(file)), f.Type);
    const int tabs = Form->TabCount();
    Form->WMCopyData({u"prog", U(file)});
    ASSERT_EQ(Form->TabCount(), tabs + 1);
    EXPECT_EQ(Probe(Form).SRVTabSet1()->Tabs()->GetTab(tabs)->GetImageIndex(), f.TabIcon);
    opened.insert(f.Type);
  }
  EXPECT_EQ(opened, (std::set<int>{dftRtf, dftRvf, dftHtml, dftXml, dftText}));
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
  const UnicodeString reason = GetRVAProgramMessage(rvpm_file_NotRegular, Form->ControlPanel());
  std::vector<int> openIndexes;
  {
    std::vector<int> mapping;
    GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                  Form->ControlPanel(), nullptr);
    openIndexes.push_back(Probe(Form).rvActionOpen1()->LastFilterIndex);  // all documents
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
    const long long before = unread_files::BytesRead();
    {
      unread_files::TPipeRelease release(fifo.string());
      road.Go();
    }
    EXPECT_LT(unread_files::BytesRead() - before, 1 << 20) << "the device was read";
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(road.File.string()), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(reason)), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(Form->TabCount(), 1);
    EXPECT_EQ(DocText(Tab(0)), "kept");
  }
  FileDialogHook = nullptr;
  // What else stands at a name handed over is refused as well, each with its own reason.
  const fs::path folder = dir / "folder.rtf", socket = dir / "socket.rtf", dangling = dir / "dangling.rtf",
                 loop = dir / "loop.rtf";
  fs::create_directory(folder);
  fs::create_symlink(dir / "nowhere.rtf", dangling);
  fs::create_symlink(loop, loop);
  struct TKind {
    fs::path File;
    UnicodeString Reason;
  };
  std::vector<TKind> kinds = {
      {folder, GetRVAProgramMessage(rvpm_file_IsFolder, Form->ControlPanel())},
      {dangling, GetRVAProgramMessage(rvpm_file_NoSuchFile, Form->ControlPanel())},
      {loop, Utf8ToUnicode(std::strerror(ELOOP))},
  };
  // A socket's name must fit the system's address (the test folder's may be too deep for it).
  sockaddr_un addr{};
  if (socket.string().size() < sizeof addr.sun_path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    addr.sun_family = AF_UNIX;
    const std::string path = socket.string();
    std::copy(path.begin(), path.end(), addr.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    kinds.push_back({socket, reason});
  }
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.File.string());
    boxes.Texts.clear();
    Form->WMCopyData({u"prog", U(kind.File)});
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(kind.File.string()), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(kind.Reason)), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(Form->TabCount(), 1);
    EXPECT_EQ(DocText(Tab(0)), "kept");
  }
}

// Every road that opens or inserts a file tells what it holds once and reads it once, whatever it
// holds: a text file's bytes, read and checked, are what goes in, and a file held in another format
// than the dialog's entry says is not told again on its way down.
TEST_F(MainFormFixture, EveryRoadTellsAFileOnceAndReadsItOnce) {
  const fs::path dir = Fresh("told_once");
  Tab(0)->InsertText(u"native words", /*CaretBefore=*/false);
  ASSERT_TRUE(Tab(0)->SaveRVF(U(dir / "doc.rvf"), /*SelectionOnly=*/false));
  Write(dir / "doc.rtf", RtfDoc);
  Write(dir / "doc.txt", "plain words\n");
  const struct {
    const char* Name;
    const char* Text;
  } files[] = {{"doc.txt", "plain words"}, {"doc.rvf", "native words"}, {"doc.rtf", "Hello from RTF"}};
  UnicodeString chosen;
  TStringList dropped;
  const struct {
    const char* Name;
    std::function<void()> Go;
  } roads[] = {
      {"command line",
       [&] {
         const std::vector<UnicodeString> args{u"prog", chosen};
         Form->ParseCMD(&args);
       }},
      {"Open dialog", [&] { Form->OpenDocument(Form.get()); }},
      {"Insert File", [&] { Form->Command<TrvActionInsertFile>()->ExecuteTarget(Form->ActiveInnerEditor()); }},
      {"drop",
       [&] {
         dropped.Clear();
         dropped.Add(chosen);
         TRVDropFileAction action = rvdfNone;
         bool doDefault = true;
         TCustomViroZereEdit* edit = Form->ActiveInnerEditor();
         edit->OnDropFiles(edit, &dropped, action, doDefault);
       }},
  };
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = chosen;
    return true;
  };
  for (const auto& file : files)
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(road.Name) + ", " + file.Name);
      Boxes->Texts.clear();
      chosen = U(dir / file.Name);
      unread_files::TOpenCount opened((dir / file.Name).string());
      ASSERT_TRUE(opened.Watching());
      road.Go();
      EXPECT_EQ(opened.Take(), 2) << "one opening to tell what it holds, one to read it";
      EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
      EXPECT_NE(DocText(Form->ActiveInnerEditor()).find(file.Text), std::string::npos);
    }
  FileDialogHook = nullptr;
}

// A file that is no text (NUL bytes, or control characters no text holds) is refused, named,
// rather than shown as pages of stray characters, also when the Open dialog's text entry read it;
// text with a form feed or two still opens.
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
  const UnicodeString reason = GetRVAProgramMessage(rvpm_file_NotText, Form->ControlPanel());
  std::vector<int> mapping;
  GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  const int textEntry =
      static_cast<int>(std::find(mapping.begin(), mapping.end(), static_cast<int>(ffiTextAuto)) - mapping.begin()) + 1;
  const struct {
    const char* Name;
    bool Dialog;  // chosen in the Open dialog's text entry, else handed over
  } cases[] = {{"program.txt", false}, {"odd.txt", false}, {"controls.txt", false}, {"program.txt", true}};
  for (const auto& c : cases) {
    const char* name = c.Name;
    SCOPED_TRACE(std::string(name) + (c.Dialog ? " from the Open dialog" : ""));
    boxes.Texts.clear();
    if (c.Dialog) {
      FileDialogHook = [&](TFileDialogRequest& r) {
        r.FileName = U(dir / name);
        r.FilterIndex = textEntry;
        return true;
      };
      Form->OpenDocument(Form.get());
      FileDialogHook = nullptr;
    } else {
      Form->WMCopyData({u"prog", U(dir / name)});
    }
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

namespace {

// Text boxes inside each other, Levels deep, in the native format (binary records), the
// innermost holding "deep": the records of two levels written by the program, the levels between
// them repeated with their sizes, so that any depth is made without writing it recursively.
std::string DeepRVF(int Levels) {
  TRVStyle sheet(nullptr);
  TRVPlainRootData doc(&sheet);
  doc.GetRootProperties()->RVFOptions.Include(rvfoSaveBinary);
  doc.AddNL(u"before", 0, 0);
  auto* outer = new TRVTextBoxItemInfo(&doc);
  outer->ParaNo = -1;
  doc.AddItem(u"", outer);
  auto* inner = new TRVTextBoxItemInfo(outer->GetDocument());
  inner->ParaNo = 0;
  outer->GetDocument()->AddItem(u"", inner);
  inner->GetDocument()->AddNL(u"deep", 0, 0);
  const auto bytes = [](const std::function<void(TMemoryStream&)>& Save) {
    TMemoryStream m;
    Save(m);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  };
  const std::string whole =
      bytes([&](TMemoryStream& m) { doc.SaveRVFToStream(&m, false, clWindow, nullptr, nullptr, true); });
  const std::string level = bytes([&](TMemoryStream& m) { outer->GetDocument()->SaveRVFToStream(&m, false); });
  const std::string deepest = bytes([&](TMemoryStream& m) { inner->GetDocument()->SaveRVFToStream(&m, false); });
  const auto sized = [](const std::string& Body) {
    const std::int32_t n = static_cast<std::int32_t>(Body.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + Body;
  };
  // Each text also splits around the sized document it holds.
  const std::size_t inLevel = level.find(sized(deepest)), inWhole = whole.find(sized(level));
  EXPECT_NE(inLevel, std::string::npos);
  EXPECT_NE(inWhole, std::string::npos);
  const std::string head = level.substr(0, inLevel), tail = level.substr(inLevel + 4 + deepest.size());
  // The sizes of the levels from the innermost out, then the text from the outside in.
  std::vector<std::int32_t> sizes{static_cast<std::int32_t>(deepest.size())};
  for (int k = 1; k < Levels; ++k)
    sizes.push_back(static_cast<std::int32_t>(head.size() + 4 + static_cast<std::size_t>(sizes.back()) + tail.size()));
  std::string out = whole.substr(0, inWhole);
  for (int k = Levels - 1; k >= 1; --k) {
    out.append(reinterpret_cast<const char*>(&sizes[static_cast<std::size_t>(k)]), 4);
    out += head;
  }
  out.append(reinterpret_cast<const char*>(&sizes[0]), 4);
  out += deepest;
  for (int k = 1; k < Levels; ++k) out += tail;
  return out + whole.substr(inWhole + 4 + level.size());
}

// How deep the first item holding documents (a table, a note or box) nests, down its first documents.
int NestingOf(TCustomRVData* Data) {
  int depth = 0;
  for (;;) {
    TCustomRVData* sub = nullptr;
    for (int i = 0; i < Data->ItemCount() && !sub; ++i) {
      std::unique_ptr<TRVStoreSubRVData> store;
      if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Data->GetItem(i)))
        sub = note->GetDocument();
      else if (TCustomRVData* d = Data->GetItem(i)->GetSubRVData(store, rvdFirst))
        sub = d->GetRVData();
    }
    if (!sub) return depth;
    Data = sub;
    ++depth;
  }
}

}  // namespace

// Tables (text boxes in the native format) inside each other open in every format up to the depth
// the program lays out; one level more and 10,000 are refused at once with the reason, and no tab
// is left.
TEST_F(MainFormFixture, DocumentsNestedBeyondTheDepthLaidOutAreRefusedWithTheReasonInEveryFormat) {
  const fs::path dir = Fresh("deep");
  const struct {
    const char* Ext;
    std::function<std::string(int)> Make;
  } formats[] = {{"rtf", DeepRTF}, {"rvf", DeepRVF}, {"xml", DeepXML}, {"html", DeepHTML}};
  TBoxes& boxes = *Boxes;
  const std::string reason =
      UnicodeToUtf8(RVAFormat(GetRVAProgramMessage(rvpm_file_TooDeep, Form->ControlPanel()), {RVMaxNestingDepth}));
  Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
  for (const auto& f : formats) {
    for (const int levels : {RVMaxNestingDepth, RVMaxNestingDepth + 1, 10000}) {
      SCOPED_TRACE(std::string(f.Ext) + " " + std::to_string(levels));
      const fs::path file = dir / (std::to_string(levels) + "." + f.Ext);
      Write(file, f.Make(levels));
      boxes.Texts.clear();
      const int tabs = Form->TabCount();
      Form->WMCopyData({u"prog", U(file)});
      if (levels <= RVMaxNestingDepth) {
        EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
        ASSERT_EQ(Form->TabCount(), tabs + 1);
        EXPECT_EQ(NestingOf(Form->ActiveInnerEditor()->GetRVData()), levels);
        continue;
      }
      ASSERT_EQ(boxes.Texts.size(), 1u);
      EXPECT_NE(boxes.Texts[0].find(file.string()), std::string::npos) << boxes.Texts[0];
      EXPECT_NE(boxes.Texts[0].find(reason), std::string::npos) << boxes.Texts[0];
      EXPECT_EQ(Form->TabCount(), tabs);
    }
  }
  EXPECT_EQ(DocText(Tab(0)), "kept");
}

// Opening nested tables takes a time that grows with the levels, not one that doubles with each:
// twice the levels take about twice the time (each level joining its cells' runs twice made 24
// levels take 4,000 times as long as 12).
TEST_F(MainFormFixture, NestedTablesOpenInATimeThatGrowsWithTheLevels) {
  const fs::path dir = Fresh("deep_time");
  const auto fileOf = [&](int Levels) { return dir / (std::to_string(Levels) + ".rtf"); };
  for (const int levels : {12, 24}) Write(fileOf(levels), DeepRTF(levels));
  const auto open = [&](int Levels) {
    EXPECT_TRUE(Form->OpenPaths({U(fileOf(Levels))}, /*FirstIntoCurrentTab=*/true));
    Form->ActiveInnerEditor()->Format();
    EXPECT_EQ(NestingOf(Form->ActiveInnerEditor()->GetRVData()), Levels);
  };
  const double ratio = growth::Ratio(open, 12, 24, 3, growth::Measure::Cpu);
  EXPECT_LT(ratio, 16.0) << "24 levels took " << ratio << " times the time of 12";
}

// Memory running out in the middle of a read is said in words, and nothing of the file stays:
// the tab holds a new empty document with the styles of one. Wherever the read is (a link on
// text, a link on a picture, in a table's cell), the reader lets go of what it holds once.
TEST_F(MainFormFixture, MemoryRunningOutWhileAFileIsReadIsSaidAndLeavesNoHalfDocument) {
  const fs::path dir = Fresh("out_of_memory");
  const std::string png =
      "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc00000030101"
      "00c9fe92ef0000000049454e44ae426082";
  const std::string link = "{\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/\"}{\\fldrslt ";
  const struct {
    const char* Name;
    std::string Body;
  } cases[] = {
      {"text", link + "link}}"},
      {"picture", link + "{\\pict\\pngblip\\picw1\\pich1 " + png + "}}}"},
      {"picture in a cell",
       "\\trowd\\cellx3000\\pard\\intbl " + link + "{\\pict\\pngblip\\picw1\\pich1 " + png + "}}}\\cell\\row\\pard "},
  };
  TBoxes& boxes = *Boxes;
  TRVStyle* sheet = Tab(0)->GetStyle();
  const int textStyles = sheet->TextStyles()->Count(), paraStyles = sheet->ParaStyles()->Count();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = dir / "linked.rtf";
    Write(file, "{\\rtf1{\\stylesheet{\\s1 Extra;}}\\pard\\s1 before\\par " + c.Body + "\\par after\\par}");
    Tab(0)->OnReadHyperlink = [](TObject*, const TRVUnicodeString&, const TRVUnicodeString&, TRVLoadFormat, int&,
                                 TRVUnicodeString&, TRVUnicodeString&) { throw std::bad_alloc(); };
    boxes.Texts.clear();
    EXPECT_FALSE(Form->OpenPaths({U(file)}, /*FirstIntoCurrentTab=*/true));
    Tab(0)->OnReadHyperlink = nullptr;
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(GetRVAProgramMessage(rvpm_file_OutOfMemory, Form->ControlPanel()))),
              std::string::npos)
        << boxes.Texts[0];
    EXPECT_EQ(DocText(Tab(0)), "");
    EXPECT_EQ(Tab(0)->GetItemCount(), 1);
    EXPECT_EQ(sheet->TextStyles()->Count(), textStyles);
    EXPECT_EQ(sheet->ParaStyles()->Count(), paraStyles);
  }
}

// The roads that open or insert a file, each in a window not yet shown and in one on the screen: a
// test each, since a sweep over one road's allocations is long under the sanitizers.
const char* const RoadsBeforeARead[] = {"CommandLine", "HandOver", "OpenDialog", "InsertFile", "Drop"};
class MemoryRunningOutBeforeAFileIsRead : public MainFormFixture,
                                          public testing::WithParamInterface<std::tuple<int, bool>> {};

// Memory running out before a file's read starts (the file's name, the tab made for it and its
// editor, the dialog's list of formats) is said in words on every road that opens or inserts a
// file, and leaves the tabs and their documents as they were. Each allocation up to the read (where
// the commands raise OnLoading) fails in turn, in a window not yet shown and in one on the screen
// (where a new tab's editor gets its window, and lays out, while it is made).
TEST_P(MemoryRunningOutBeforeAFileIsRead, IsSaidAndLeavesTheTabsAsTheyWere) {
  const fs::path dir = Fresh("out_of_memory_before");
  const fs::path file = dir / "doc.rtf";
  Write(file, RtfDoc);
  // What the person hands in is made before the count starts: the command line, the name the
  // dialog answers, the files dropped.
  const UnicodeString chosen = U(file);
  const std::vector<UnicodeString> args{u"prog", chosen};
  const auto chooseFile = [&](TFileDialogRequest& r) {
    r.FileName = chosen;
    return true;
  };
  TStringList dropped;
  const struct {
    const char* Name;
    int TabsAfter;  // once the file is in (two before)
    std::function<void()> Prepare, Go;
  } roads[] = {
      {"command line", 2, [] {}, [&] { Form->ParseCMD(&args); }},
      {"hand-over", 3, [] {}, [&] { Form->WMCopyData(args); }},
      {"Open dialog", 3, [&] { FileDialogHook = chooseFile; }, [&] { Form->OpenDocument(Form.get()); }},
      {"Insert File", 2, [&] { FileDialogHook = chooseFile; },
       [&] { Form->Command<TrvActionInsertFile>()->ExecuteTarget(Tab(0)); }},
      {"drop", 2,
       [&] {
         dropped.Clear();
         dropped.Add(chosen);
       },
       [&] {
         TRVDropFileAction action = rvdfNone;
         bool doDefault = true;
         Tab(0)->OnDropFiles(Tab(0), &dropped, action, doDefault);
       }},
  };
  const std::string reason = UnicodeToUtf8(GetRVAProgramMessage(rvpm_file_OutOfMemory, Form->ControlPanel()));
  // A window with its page thumbnails, two tabs, the first one shown: a tab made for the file comes
  // after the shown one. The read starts where the commands raise OnLoading: the count stops there.
  failing_allocations::TCountedAllocations* counted = nullptr;
  bool shown = false;
  const auto fresh = [&] {
    TearDown();
    SetUp();
    const bool thumbnails = ProgramSettings().fThumbnails;
    ProgramSettings().SetThumbnails(true);
    Form = std::make_unique<TMainForm>(nullptr);
    ProgramSettings().SetThumbnails(thumbnails);
    Form->HandleNeeded();
    if (shown) Form->Show();
    Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
    Form->NewDocument(Form.get());
    Tab(1)->InsertText(u"second", /*CaretBefore=*/false);
    Form->ActivateEditorTab(0);
    for (auto* loading : {&Probe(Form).rvActionOpen1()->OnLoading, &Form->Command<TrvActionInsertFile>()->OnLoading})
      *loading = [&counted, kept = *loading](TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& Name) {
        if (counted) counted->Stop();
        kept(Sender, Editor, Name);
      };
  };
  // The file went in whole, as with all the memory it asks for.
  const auto fileIsIn = [&](int Tabs) {
    EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
    EXPECT_NE(DocText(Form->ActiveInnerEditor()).find("Hello from RTF"), std::string::npos);
    EXPECT_EQ(Form->TabCount(), Tabs);
  };
  static_assert(std::extent_v<decltype(roads)> == std::size(RoadsBeforeARead));
  const auto& road = roads[std::get<0>(GetParam())];
  shown = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(road.Name) + (shown ? ", window shown" : ", window not shown"));
  fresh();
  long long failAt = 1;
  for (;; ++failAt) {
    Boxes->Texts.clear();
    road.Prepare();
    {
      failing_allocations::TCountedAllocations counting(failAt);
      counted = &counting;
      EXPECT_NO_THROW(road.Go()) << "allocation " << failAt;
      counted = nullptr;
      if (!counting.Failed()) break;
    }
    FileDialogHook = nullptr;
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    if (Boxes->Texts.empty()) {
      // A part that may do without what it asked for (a blank header's own reading) went on
      // without it.
      fileIsIn(road.TabsAfter);
      if (HasFailure()) break;
      fresh();
      continue;
    }
    ASSERT_EQ(Boxes->Texts.size(), 1u);
    EXPECT_NE(Boxes->Texts[0].find(reason), std::string::npos) << Boxes->Texts[0];
    ASSERT_EQ(Form->TabCount(), 2);
    ASSERT_EQ(Probe(Form).Editors().size(), 2u);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(Form->ActiveInnerEditor(), Tab(0));
    EXPECT_EQ(DocText(Tab(0)), "kept");
    EXPECT_EQ(DocText(Tab(1)), "second");
    EXPECT_FALSE(Info(0)->Defined);
    if (HasFailure()) break;
  }
  FileDialogHook = nullptr;
  // Past the last allocation before the read the file opens, or goes in, as always.
  EXPECT_GT(failAt, 1);
  fileIsIn(road.TabsAfter);
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, MemoryRunningOutBeforeAFileIsRead,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(RoadsBeforeARead))),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& Info) {
                           return std::string(RoadsBeforeARead[std::get<0>(Info.param)]) +
                                  (std::get<1>(Info.param) ? "_Shown" : "_NotShown");
                         });

// Memory running out while what is inserted is read or placed in the document leaves nothing of
// it, and the person is told: on every road of an insertion (Insert File, a file dropped, a
// paste) for each format (RTF, HTML, plain text, the native format), into the main text, a table
// cell and a footnote. The document then saves to the bytes it saved to before, and its undo
// list and the caret are as they were; or the insertion went in whole (a part that may do
// without what it asked for did) and one Undo takes it back. Every allocation from where the
// insertion starts (OnLoading for a file; the command for a paste) fails in turn, by a stride
// that keeps a row to about 150 failures. Memory running out in the caret's move, after a
// file's content was placed, is said as the placing's.
TEST_F(MainFormFixture, MemoryRunningOutWhileAnInsertedFileIsPlacedIsSaidAsTheInsertionsAndUndoesWhole) {
  const fs::path dir = Fresh("out_of_memory_inserting");
  TSViroZereEdit* srv = Form->ActiveTabEditor();
  TCustomViroZereEdit* e = Tab(0);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello from RTF\\par second\\par}";
  const std::string html = "<html><body><p>Hello from HTML</p><p>second</p></body></html>";
  const std::string text = "Hello from text\nsecond\n";
  // The native format as the editor copies it, and as a file of it holds it.
  e->InsertText(u"Hello from native\rsecond", /*CaretBefore=*/false);
  e->SelectAll();
  ASSERT_TRUE(e->CopyDef());
  const std::string native = ReadClipboardBlock(RVFClipboardFormat);
  TRVRawByteString nativeFile;
  ASSERT_TRUE(GetClipboardRVF(nativeFile));
  const auto putOnClipboard = [](UINT Format, const std::string& Bytes) {
    Clipboard()->Open();
    Clipboard()->Clear();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, Bytes.size() + 1);
    std::memcpy(GlobalLock(h), Bytes.c_str(), Bytes.size() + 1);
    GlobalUnlock(h);
    Clipboard()->SetAsHandle(Format, h);
    Clipboard()->Close();
  };
  const struct {
    const char* Name;
    const char* File;
    UINT Clip;
    const std::string *Bytes, *FileBytes;
  } formats[] = {
      {"RTF", "doc.rtf", RTFClipboardFormat, &rtf, &rtf},
      {"HTML", "doc.html", HTMLClipboardFormat, &html, &html},
      {"text", "doc.txt", CF_TEXT, &text, &text},
      {"native", "doc.rvf", RVFClipboardFormat, &native, &nativeFile},
  };
  for (const auto& f : formats) Write(dir / f.File, *f.FileBytes);
  // Where the insertion goes: each arranges the document, "kept" typed there (one undo step).
  TCustomViroZereEdit *note = nullptr, *band = nullptr;
  // A band emptied, with no history, and "kept" typed into it.
  const auto typeInBand = [&](TSRVViroZereEditType Kind) -> TCustomViroZereEdit* {
    e->Clear();
    e->Format();
    if (!srv->StartEditing(Kind)) return nullptr;
    TCustomViroZereEdit* b = srv->GetActiveEditor();
    b->Clear();
    b->Format();
    b->InsertText(u"kept", /*CaretBefore=*/false);
    return b;
  };
  const struct {
    const char* Name;
    std::function<void()> Arrange;
    std::function<TCustomViroZereEdit*()> Target;
  } places[] = {
      {"main text",
       [&] {
         e->Clear();
         e->Format();
         e->InsertText(u"kept", /*CaretBefore=*/false);
       },
       [&] { return e; }},
      {"cell",
       [&] {
         e->Clear();
         e->AddNL(u"before", 0, 0);
         e->GetRVData()->AddItem(u"", TRVTableItemInfo::CreateEx(1, 1, e->GetRVData()));
         e->Format();
         dynamic_cast<TRVTableItemInfo*>(e->GetItem(1))->EditCell(0, 0);
         e->GetTopLevelEditor()->InsertText(u"kept", /*CaretBefore=*/false);
       },
       [&] { return e->GetTopLevelEditor(); }},
      {"footnote",
       [&] {
         e->Clear();
         e->AddNL(u"before", 0, 0);
         auto n = std::make_unique<TRVFootnoteItemInfo>(e->GetRVData(), 0, 1, false);
         n->GetDocument()->AddNL(u"", 0, 0);
         e->GetRVData()->AddItem(u"", n.release());
         e->Format();
         note = srv->StartEditNote(e->GetRVData(), 1, /*ScrollToNote=*/false);
         if (!note) return;
         note->SetSelectionBounds(note->GetItemCount() - 1, note->GetOffsAfterItem(note->GetItemCount() - 1),
                                  note->GetItemCount() - 1, note->GetOffsAfterItem(note->GetItemCount() - 1));
         note->InsertText(u"kept", /*CaretBefore=*/false);
       },
       [&] { return note; }},
      {"header", [&] { band = typeInBand(srvrveHeader); }, [&] { return band; }},
      {"footer", [&] { band = typeInBand(srvrveFooter); }, [&] { return band; }},
  };
  std::optional<failing_allocations::TCountedAllocations> counted;
  long long failAt = 0;
  auto& loading = Form->Command<TrvActionInsertFile>()->OnLoading;
  loading = [&counted, &failAt, kept = loading](TObject* Sender, TCustomViroZereEdit* Editor,
                                                const UnicodeString& Name) {
    if (kept) kept(Sender, Editor, Name);
    counted.emplace(failAt);
  };
  UnicodeString chosen;
  TStringList dropped;
  TCustomViroZereEdit* target = nullptr;
  TBasicAction* paste = Form->FindCommand(u"TrvActionPaste");
  const struct {
    const char* Name;
    bool File;
    std::function<void()> Go;
  } roads[] = {
      {"Insert File", true,
       [&] {
         FileDialogHook = [&](TFileDialogRequest& r) {
           r.FileName = chosen;
           return true;
         };
         Form->Command<TrvActionInsertFile>()->ExecuteTarget(target);
         FileDialogHook = nullptr;
       }},
      {"drop", true,
       [&] {
         dropped.Clear();
         dropped.Add(chosen);
         TRVDropFileAction action = rvdfNone;
         bool doDefault = true;
         e->OnDropFiles(target, &dropped, action, doDefault);
       }},
      {"paste", false,
       [&] {
         counted.emplace(failAt);
         paste->ExecuteTarget(target);
       }},
  };
  const auto rvf = [](TCustomViroZereEdit* E) {
    TMemoryStream m;
    E->SaveRVFToStream(&m, false);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  };
  // What a failure leaves as it was.
  struct TState {
    std::string Doc, Place;
    int Undo, PlaceUndo, Item, Offs;
    bool operator==(const TState&) const = default;
  };
  // Saving the main text stores the open note's text into the note, and records no step: the
  // main text's history is the same for every place.
  const auto state = [&] {
    return TState{rvf(e),
                  target == e ? std::string() : rvf(target),
                  e->GetEditRVData()->UndoList->Count(),
                  target->GetEditRVData()->UndoList->Count(),
                  target->GetCurItemNo(),
                  target->GetOffsetInCurItem()};
  };
  const auto show = [&](const TState& s) {
    return "\"" + DocText(target) + "\", undo " + std::to_string(s.Undo) + "/" + std::to_string(s.PlaceUndo) +
           ", caret " + std::to_string(s.Item) + ":" + std::to_string(s.Offs);
  };
  const std::string reading = UnicodeToUtf8(GetRVAProgramMessage(rvpm_file_OutOfMemory, Form->ControlPanel()));
  const std::string placing = UnicodeToUtf8(GetRVAProgramMessage(rvpm_file_OutOfMemoryInserting, Form->ControlPanel()));
  const std::string pasting = UnicodeToUtf8(GetRVAProgramMessage(rvpm_file_OutOfMemoryPasting, Form->ControlPanel()));
  // One row: the insertion whole, then each allocation of it failing in turn.
  const auto row = [&](const auto& place, const auto& road, const auto& format) {
    SCOPED_TRACE(std::string(road.Name) + ", " + format.Name + ", " + place.Name);
    srv->StartEditing(srvrveMain);
    place.Arrange();
    target = place.Target();
    ASSERT_NE(target, nullptr);
    if (road.File)
      chosen = U(dir / format.File);
    else
      putOnClipboard(format.Clip, *format.Bytes);
    const TState first = state();
    const std::string kept = DocText(target);
    // The whole insertion, none of its allocations failing; Undo takes it back (the styles it
    // added stay, and the failed insertions below find them).
    Boxes->Texts.clear();
    failAt = 0;
    road.Go();
    ASSERT_TRUE(counted);
    const long long all = counted->Count();
    counted.reset();
    ASSERT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
    ASSERT_EQ(place.Target(), target);
    const std::string whole = DocText(target);
    ASSERT_NE(whole.find("second"), std::string::npos) << whole;
    target->Undo();
    TState before = state();
    ASSERT_EQ(DocText(target), kept);
    ASSERT_EQ(std::tie(before.PlaceUndo, before.Item, before.Offs), std::tie(first.PlaceUndo, first.Item, first.Offs))
        << show(before);
    const long long stride = std::max(1LL, all / 150);
    for (failAt = 1; failAt <= all; failAt += stride) {
      SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(all));
      Boxes->Texts.clear();
      EXPECT_NO_THROW(road.Go());
      const bool failed = counted && counted->Failed();
      counted.reset();
      ASSERT_EQ(place.Target(), target) << "the caret left the place";
      if (const TState now = state(); !failed || now != before) {
        // In whole, and one step.
        EXPECT_EQ(DocText(target), whole) << "a part inserted: " << show(now);
        target->Undo();
        // The styles it added stay (one a failed search for a like style did without).
        const TState undone = state();
        ASSERT_EQ(DocText(target), kept);
        ASSERT_EQ(std::tie(undone.Undo, undone.PlaceUndo, undone.Item, undone.Offs),
                  std::tie(before.Undo, before.PlaceUndo, before.Item, before.Offs))
            << show(undone);
        before = undone;
      } else {
        ASSERT_EQ(Boxes->Texts.size(), 1u);
        const std::string& told = Boxes->Texts[0];
        if (road.File)
          EXPECT_TRUE(told.find(reading) != std::string::npos || told.find(placing) != std::string::npos) << told;
        else
          EXPECT_NE(told.find(pasting), std::string::npos) << told;
      }
      if (HasFailure()) return;
    }
    // The undo list still takes its steps back and brings them again.
    target->Undo();
    EXPECT_EQ(DocText(target).find("kept"), std::string::npos) << DocText(target);
    target->Redo();
    EXPECT_EQ(rvf(e), before.Doc);
  };
  for (const auto& place : places)
    for (const auto& road : roads)
      for (const auto& format : formats) row(place, road, format);
  srv->StartEditing(srvrveMain);
  // The caret's move after the placing.
  e->Clear();
  e->Format();
  e->InsertText(u"kept", /*CaretBefore=*/false);
  target = e;
  bool failNow = false, failed = false;
  const TNotifyEvent caretMoved = e->OnCaretMove;
  e->OnCaretMove = [&](TObject* Sender) {
    if (std::exchange(failNow, false)) {
      failed = true;
      throw std::bad_alloc();
    }
    if (caretMoved) caretMoved(Sender);
  };
  failAt = 0;
  for (const auto& format : formats) {
    chosen = U(dir / format.File);
    for (const auto& road : roads) {
      if (!road.File) continue;
      SCOPED_TRACE(std::string(format.File) + ", " + road.Name + ", the caret's move");
      Boxes->Texts.clear();
      failed = false;
      failNow = true;
      EXPECT_NO_THROW(road.Go());
      counted.reset();
      failNow = false;
      EXPECT_TRUE(failed);
      ASSERT_EQ(Boxes->Texts.size(), 1u);
      EXPECT_NE(Boxes->Texts[0].find(placing), std::string::npos) << Boxes->Texts[0];
      if (const std::string now = DocText(e); now != "kept") {
        EXPECT_NE(now.find("second"), std::string::npos) << "a part inserted: " << now;
        e->Undo();
      }
      EXPECT_EQ(DocText(e), "kept");
    }
  }
  e->OnCaretMove = caretMoved;
}

// Each edit a person makes in a note or a band (in the header, the footer, a footnote, an endnote,
// a sidenote, a text box, a cell in a footnote) is taken back whole by Undo after Undo and given
// back by Redo after Redo: the editor then holds what it held, its caret where it was, the pages
// are laid out again (a note or band that grew pushed the main text's last line to a next page,
// and it comes back), and once the editor is left the document saves as it did, with no step
// left in the main text's history.
TEST_F(MainFormFixture, EditsInNotesAndBandsUndoAndRedoWholeWithThePagesLaidOutAgain) {
  const fs::path dir = Fresh("sub_document_edits");
  TSViroZereEdit* srv = Form->ActiveTabEditor();
  TCustomViroZereEdit* e = Tab(0);
  const fs::path html = dir / "three.html";
  Write(html, "<html><body><p>first from HTML</p><p>second</p><p>third</p></body></html>");
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 pasted one\\par pasted two\\par pasted three\\par}";
  TBasicAction* paste = Form->FindCommand(u"TrvActionPaste");
  ASSERT_NE(paste, nullptr);
  // A document in the native format without its style sheet: the styles an edit added stay when
  // it is undone.
  const auto rvf = [](TCustomRVData* D) {
    TRVMemoryStream m;
    TRVDataRootProperties* root = D->GetRootProperties();
    const TRVFOptions kept = root->RVFOptions;
    root->RVFOptions.Exclude(rvfoSaveTextStyles).Exclude(rvfoSaveParaStyles);
    D->SaveRVFToStream(&m, false, clNone, nullptr, nullptr, false);
    root->RVFOptions = kept;
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  };
  const auto pages = [&] {
    srv->FinishLayout();
    srv->FinishPagination();
    return std::to_string(srv->GetPageCount()) + " pages, " + std::to_string(srv->GetEndnotePageCount()) +
           " of endnotes";
  };
  enum TPlace { Header, Footer, Footnote, Endnote, Sidenote, TextBox, CellInFootnote };
  const std::pair<const char*, TPlace> places[] = {
      {"header", Header},
      {"footer", Footer},
      {"footnote", Footnote},
      {"endnote", Endnote},
      {"sidenote", Sidenote},
      {"text box", TextBox},
      {"cell in a footnote", CellInFootnote},
  };
  const std::u16string six = u"line one\rline two\rline three\rline four\rline five\rline six";
  // The main text: the place's note in the first paragraph, then Lines paragraphs.
  const auto arrange = [&](TPlace Place, int Lines) -> TCustomViroZereEdit* {
    srv->StartEditing(srvrveMain);
    for (const TSRVViroZereEditType band : {srvrveHeader, srvrveFooter}) {
      // The band holds four lines for its own row, nothing for the others.
      if (!srv->StartEditing(band)) return nullptr;
      TCustomViroZereEdit* b = srv->GetActiveEditor();
      b->Clear();
      b->Format();
      if ((band == srvrveHeader && Place == Header) || (band == srvrveFooter && Place == Footer))
        b->InsertText(six, /*CaretBefore=*/false);
      dynamic_cast<TSRVViroZereHeaderFooterEdit&>(*b).FModified2 = true;
      srv->StartEditing(srvrveMain);
    }
    e->Clear();
    e->AddNL(u"the first line", 0, 0);
    std::unique_ptr<TCustomRVNoteItemInfo> note;
    switch (Place) {
      case Footnote:
      case CellInFootnote: note = std::make_unique<TRVFootnoteItemInfo>(e->GetRVData(), 0, 1, false); break;
      case Endnote: note = std::make_unique<TRVEndnoteItemInfo>(e->GetRVData(), 0, 1, false); break;
      case Sidenote: note = std::make_unique<TRVSidenoteItemInfo>(e->GetRVData(), 0, 1, false); break;
      case TextBox: note = std::make_unique<TRVTextBoxItemInfo>(e->GetRVData(), 0, 1, false); break;
      default: break;
    }
    if (note) {
      TRVNoteData* body = note->GetDocument();
      if (Place == CellInFootnote) {
        body->AddNL(u"the note's table", 0, 0);
        auto table = TRVTableItemInfo::CreateEx(1, 1, body);
        TCustomRVData* cell = table->GetCells(0, 0)->GetRVData();
        cell->Clear();
        for (const char16_t* l : {u"cell one", u"cell two", u"cell three", u"cell four", u"cell five", u"cell six"})
          cell->AddNL(l, 0, 0);
        body->AddItem(u"", std::move(table));
      } else {
        for (const char16_t* l : {u"line one", u"line two", u"line three", u"line four", u"line five", u"line six"})
          body->AddNL(l, 0, 0);
      }
      note->SetSameAsPrev(true);
      e->GetRVData()->AddItem(u"", note.release());
    }
    for (int i = 0; i < Lines; ++i) e->AddNL(u"a line of the main text " + IntToStr(i), 0, 0);
    e->Format();
    e->ClearUndo();
    srv->Format();
    switch (Place) {
      case Header:
      case Footer: {
        if (!srv->StartEditing(Place == Header ? srvrveHeader : srvrveFooter)) return nullptr;
        TCustomViroZereEdit* b = srv->GetActiveEditor();
        b->ClearUndo();
        return b;
      }
      default: return srv->StartEditNote(e->GetRVData(), 1, /*ScrollToNote=*/false);
    }
  };
  enum TEdit { Typed, Pasted, FileInserted, SelectionDeleted, ParaStyleApplied, TableInserted };
  const std::pair<const char*, TEdit> edits[] = {
      {"typed", Typed},
      {"pasted", Pasted},
      {"Insert File", FileInserted},
      {"a selection deleted", SelectionDeleted},
      {"a paragraph style applied", ParaStyleApplied},
      {"a table inserted", TableInserted},
  };
  for (const auto& [placeName, place] : places)
    for (const auto& [editName, edit] : edits) {
      SCOPED_TRACE(std::string(placeName) + ", " + editName);
      // The main text's lines that fill the first page, the note or band as it is; one more for
      // a deletion, whose shrinking brings the last line back.
      TCustomViroZereEdit* sub = arrange(place, 150);
      ASSERT_NE(sub, nullptr);
      ASSERT_GE(srv->Pages.PageCount(), 2);
      // Less the first paragraph (the first line, and the note in it).
      const int fit = srv->Pages.Records[1].StartItemNo - (place == Header || place == Footer ? 1 : 2);
      sub = arrange(place, edit == SelectionDeleted ? fit + 1 : fit);
      ASSERT_NE(sub, nullptr);
      srv->StartEditing(srvrveMain);
      const std::string savedBefore = rvf(e->GetRVData()) + rvf(srv->GetCurHeader()) + rvf(srv->GetCurFooter());
      sub = arrange(place, edit == SelectionDeleted ? fit + 1 : fit);
      ASSERT_NE(sub, nullptr);
      TCustomViroZereEdit* target = sub;
      if (place == CellInFootnote) {
        auto* table = dynamic_cast<TRVTableItemInfo*>(sub->GetItem(1));
        ASSERT_NE(table, nullptr);
        table->EditCell(0, 0);
        target = sub->GetTopLevelEditor();
        ASSERT_NE(target, sub);
      }
      const int last = target->GetItemCount() - 1;
      if (edit == SelectionDeleted || edit == ParaStyleApplied)
        target->SetSelectionBounds(1, 0, last, target->GetOffsAfterItem(last));
      else
        target->SetSelectionBounds(last, target->GetOffsAfterItem(last), last, target->GetOffsAfterItem(last));
      const std::string pagesBefore = pages(), textBefore = rvf(sub->GetRVData());
      const auto caret = [&] {
        TCustomViroZereEdit* t = sub->GetTopLevelEditor();
        return std::to_string(t == sub) + " " + std::to_string(t->GetCurItemNo()) + ":" +
               std::to_string(t->GetOffsetInCurItem());
      };
      const std::string caretBefore = caret();
      Boxes->Texts.clear();
      switch (edit) {
        case Typed:
          for (const char16_t c : std::u16string(u"typed")) target->Perform(WM_CHAR, c, 0);
          for (int i = 0; i < 3; ++i) {
            target->Perform(WM_KEYDOWN, VK_RETURN, 0);
            target->Perform(WM_KEYUP, VK_RETURN, 0);
            target->Perform(WM_CHAR, u'z', 0);
          }
          break;
        case Pasted: {
          Clipboard()->Open();
          Clipboard()->Clear();
          HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
          std::memcpy(GlobalLock(h), rtf.c_str(), rtf.size() + 1);
          GlobalUnlock(h);
          Clipboard()->SetAsHandle(RTFClipboardFormat, h);
          Clipboard()->Close();
          paste->ExecuteTarget(target);
          break;
        }
        case FileInserted:
          FileDialogHook = [&](TFileDialogRequest& r) {
            r.FileName = U(html);
            return true;
          };
          Form->Command<TrvActionInsertFile>()->ExecuteTarget(target);
          FileDialogHook = nullptr;
          break;
        case SelectionDeleted:
          target->Perform(WM_KEYDOWN, VK_DELETE, 0);
          target->Perform(WM_KEYUP, VK_DELETE, 0);
          break;
        case ParaStyleApplied: {
          // The paragraphs' style with room above each.
          TParaInfo* spaced = target->GetStyle()->ParaStyles()->Add();
          spaced->Assign(target->GetStyle()->ParaStyles()->Items(target->GetCurParaStyleNo()));
          spaced->SetSpaceBefore(target->GetStyle()->PixelsToUnits(30));
          target->ApplyParaStyle(target->GetStyle()->ParaStyles()->Count() - 1);
          break;
        }
        case TableInserted:
          ASSERT_TRUE(target->InsertItem(u"", TRVTableItemInfo::CreateEx(4, 2, target->GetRVData()).release()));
          break;
      }
      ProcessMessages();
      EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
      const std::string pagesAfter = pages(), textAfter = rvf(sub->GetRVData());
      ASSERT_NE(textAfter, textBefore) << "nothing edited";
      // The main text's last line went to a next page, or came back from it.
      if (place == Header || place == Footer || place == Footnote) {
        EXPECT_NE(pagesAfter, pagesBefore);
      }
      const auto all = [&](bool Redo) {
        for (int i = 0; i < 100 && (Redo ? sub->RedoAction() : sub->UndoAction()) != rvutNone; ++i) {
          Redo ? sub->Redo() : sub->Undo();
          ProcessMessages();
        }
      };
      all(/*Redo=*/false);
      EXPECT_EQ(rvf(sub->GetRVData()), textBefore) << "undone";
      EXPECT_EQ(pages(), pagesBefore) << "undone";
      EXPECT_EQ(caret(), caretBefore) << "undone";
      all(/*Redo=*/true);
      EXPECT_EQ(rvf(sub->GetRVData()), textAfter) << "redone";
      EXPECT_EQ(pages(), pagesAfter) << "redone";
      all(/*Redo=*/false);
      EXPECT_EQ(srv->GetActiveEditor(), sub);
      // Left, the document saves as it did, and the main text has nothing to undo.
      srv->StartEditing(srvrveMain);
      EXPECT_EQ(rvf(e->GetRVData()) + rvf(srv->GetCurHeader()) + rvf(srv->GetCurFooter()), savedBefore);
      EXPECT_EQ(e->GetEditRVData()->UndoList->Count(), 0) << "the main text's history";
      EXPECT_EQ(pages(), pagesBefore) << "left";
    }
}

// Figures at the ends of an Integer (a line spacing, a picture's goal size in a cell, list starts)
// are bounded where each reader reads them: the files open and lay out with the figures held
// (the sanitizers' tree stops at any overflow made from them).
TEST_F(MainFormFixture, FiguresAtTheEndsOfAnIntegerAreBoundedWhereTheyAreRead) {
  const fs::path dir = Fresh("tiny_hostile");
  const int maxLength = TRVStyle::BoundedLength(INT_MAX, rvstuTwips);
  TBoxes& boxes = *Boxes;
  for (const TTinyHostileInput& c : TinyHostileInputs()) {
    SCOPED_TRACE(std::string(c.Name) + "." + c.Ext);
    const fs::path file = dir / (std::string(c.Name) + "." + c.Ext);
    Write(file, c.Bytes);
    boxes.Texts.clear();
    Form->WMCopyData({u"prog", U(file)});
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
    TCustomViroZereEdit* e = Form->ActiveInnerEditor();
    e->Format();
    TRVStyle* st = e->GetStyle();
    for (int i = 0; i < st->ParaStyles()->Count(); ++i) {
      const TParaInfo* p = st->ParaStyles()->Items(i);
      for (const int v :
           {p->LineSpacing, p->GetSpaceBefore(), p->GetSpaceAfter(), p->LeftIndent, p->RightIndent, p->FirstIndent})
        EXPECT_LE(std::abs(v), maxLength) << "paragraph style " << i;
    }
    for (int i = 0; i < st->ListStyles()->Count(); ++i)
      for (int k = 0; k < st->ListStyles()->Items(i)->Levels()->Count(); ++k)
        EXPECT_LE(std::abs(st->ListStyles()->Items(i)->Levels()->Items(k)->StartFrom), TRVListLevel::MaxStart);
    // Every picture (in cells too) within the bound.
    std::vector<TCustomRVData*> docs{e->GetRVData()};
    while (!docs.empty()) {
      TCustomRVData* d = docs.back();
      docs.pop_back();
      for (int i = 0; i < d->ItemCount(); ++i) {
        TCustomRVItemInfo* item = d->GetItem(i);
        if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(item)) {
          EXPECT_LE(std::abs(g->ImageWidth), maxLength);
          EXPECT_LE(std::abs(g->ImageHeight), maxLength);
        }
        std::unique_ptr<TRVStoreSubRVData> store;
        for (TCustomRVData* s = item->GetSubRVData(store, rvdFirst); s; s = item->GetSubRVData(store, rvdNext, s))
          docs.push_back(s->GetRVData());
      }
    }
  }
}

// A text file that would need more memory than there is is refused before it is read, with the
// sizes; one within the bound (RVATextMemoryFactor times its size) opens.
TEST_F(MainFormFixture, ATextFileTooLargeForTheMemoryIsRefusedBeforeItIsRead) {
  const fs::path dir = Fresh("too_large");
  Write(dir / "big.txt", std::string(100000, 'a') + "\n");
  Write(dir / "small.txt", "small\n");
  Probe(Form).AvailableMemory() = [] { return std::int64_t{1} << 20; };
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "big.txt")});
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find((dir / "big.txt").string()), std::string::npos);
  const UnicodeString reason = RVAFormat(GetRVAProgramMessage(rvpm_file_TooLarge, Form->ControlPanel()), {2, 1});
  EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(reason)), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(Form->TabCount(), 1);
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "small.txt")});
  EXPECT_TRUE(boxes.Texts.empty());
  EXPECT_EQ(Form->TabCount(), 1) << "the untouched first tab took it";
  EXPECT_EQ(DocText(Tab(0)), "small");
}

// A large text file is added in pieces with its progress shown; the document is the one the
// loaders make of the whole text at once (decoded in slices of a few bytes, pieces split at line
// ends of every kind, empty lines, the last line break, each encoding), also when a text entry of
// the Open dialog read it.
TEST_F(MainFormFixture, ALargeTextFileReadInPiecesGivesTheSameDocument) {
  const fs::path dir = Fresh("pieces");
  struct Case {
    const char* Name;
    std::string Bytes;
    TrvFileOpenFilter Entry;  // the Open dialog's text entry chosen for it
  } const cases[] = {
      {"lf.txt", "first line\nsecond\n\nfourth after an empty one\nlast\n", ffiTextAuto},
      {"crlf.txt", "one\r\ntwo\r\n\r\nthree\r\nno final break", ffiTextAuto},
      {"utf8.txt", "Привет, мир\nzweite Zeile äöü\nдва\n", ffiTextAuto},
      // A line that starts with the byte-swapped mark: a piece starting there would be turned.
      {"swapped-mark.txt",
       "first line\n\xEF\xBF\xBE"
       "second line\nthird\n",
       ffiTextAuto},
      {"utf16.txt",
       std::string("\xFF\xFE"
                   "a\0b\0\n\0c\0\r\0\n\0d\0",
                   16),
       ffiTextUnicode},
  };
  std::vector<int> mapping;
  GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  for (const Case& c : cases) Write(dir / c.Name, c.Bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Probe(Form).LargeTextBytes() = std::size_t{4} << 20;
    Form->WMCopyData({u"prog", U(dir / c.Name)});
    const int whole = Form->TabCount() - 1;
    Probe(Form).LargeTextBytes() = 0;
    Probe(Form).TextPieceChars() = 3;
    Probe(Form).TextSliceBytes() = 2;
    Form->WMCopyData({u"prog", U(dir / c.Name)});
    const int pieces = Form->TabCount() - 1;
    const auto entry = std::find(mapping.begin(), mapping.end(), static_cast<int>(c.Entry));
    ASSERT_NE(entry, mapping.end());
    FileDialogHook = [&](TFileDialogRequest& r) {
      r.FileName = U(dir / c.Name);
      r.FilterIndex = static_cast<int>(entry - mapping.begin()) + 1;
      return true;
    };
    Form->OpenDocument(Form.get());
    FileDialogHook = nullptr;
    const int dialog = Form->TabCount() - 1;
    for (const int tab : {pieces, dialog}) {
      SCOPED_TRACE(tab == pieces ? "handed over" : "open dialog");
      ASSERT_NE(whole, tab);
      EXPECT_EQ(DocText(Tab(tab)), DocText(Tab(whole)));
      EXPECT_EQ(Tab(tab)->GetItemCount(), Tab(whole)->GetItemCount());
      EXPECT_EQ(Info(tab)->FileFormat, Info(whole)->FileFormat);
      EXPECT_EQ(Info(tab)->CodePage, Info(whole)->CodePage);
    }
    EXPECT_FALSE(Probe(Form).ProgressBar1()->GetVisible());
  }
}

// Escape while a large text file is read stops the reading, whether the file was handed over or
// chosen in the Open dialog (its entry for all documents, or its text entry): no error is told,
// the tab made for the file goes again, and the document open before stays as it was. Without
// Escape the same file opens whole, in many pieces.
TEST_F(MainFormFixture, EscapeStopsTheReadingOfALargeTextFile) {
  const fs::path dir = Fresh("stopped");
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a long file read in pieces\n";
  Write(dir / "long.txt", text);
  Tab(0)->InsertText(u"kept", /*CaretBefore=*/false);
  Probe(Form).LargeTextBytes() = 0;
  Probe(Form).TextPieceChars() = 200;
  TBoxes& boxes = *Boxes;
  std::vector<int> mapping;
  GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  const auto textEntry = std::find(mapping.begin(), mapping.end(), static_cast<int>(ffiTextAuto));
  ASSERT_NE(textEntry, mapping.end());
  const auto fromDialog = [&](int Entry) {
    FileDialogHook = [&dir, Entry](TFileDialogRequest& r) {
      r.FileName = U(dir / "long.txt");
      r.FilterIndex = Entry;
      return true;
    };
    Form->OpenDocument(Form.get());
    FileDialogHook = nullptr;
  };
  const struct {
    const char* Name;
    std::function<void()> Open;
  } roads[] = {
      {"handed over",
       [&] {
         Form->WMCopyData({u"prog", U(dir / "long.txt")});
       }},
      {"open dialog, all documents", [&] { fromDialog(Probe(Form).rvActionOpen1()->LastFilterIndex); }},
      {"open dialog, text", [&] { fromDialog(static_cast<int>(textEntry - mapping.begin()) + 1); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    boxes.Texts.clear();
    ASSERT_TRUE(PostEscapeKey(Form->GetHandle()));
    road.Open();
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
    EXPECT_EQ(Form->TabCount(), 1);
    EXPECT_EQ(DocText(Tab(0)), "kept");
    EXPECT_FALSE(Probe(Form).ProgressBar1()->GetVisible());
  }
  // Nothing waits to be stopped: the next reading goes through.
  Form->WMCopyData({u"prog", U(dir / "long.txt")});
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_NE(DocText(Tab(1)).find("line 399 of a long file"), std::string::npos);
  EXPECT_EQ(DocText(Tab(0)), "kept");
}

// The items of a document: paragraph starts, styles, texts.
std::string ItemsOf(TCustomViroZereEdit* E) {
  std::string s;
  for (int i = 0; i < E->GetItemCount(); ++i)
    s += (E->IsFromNewLine(i) ? "|" : "") + std::to_string(E->GetItemStyle(i)) + ":" +
         UnicodeToUtf8(E->GetItemText(i)) + ";";
  return s;
}

int UndoSteps(TCustomViroZereEdit* E) { return E->GetEditRVData()->UndoList->Count(); }

// Insert File of a large text file inserts it at the caret in pieces, in place of the selection:
// the document is the one a single insertion makes (decoded in slices of a few bytes, pieces split
// at line ends of every kind, empty lines, the last line break, each text entry and encoding), and
// the pieces are one undo step that Undo takes back whole and Redo brings again.
TEST_F(MainFormFixture, ALargeTextFileIsInsertedInPiecesAsOneUndoStep) {
  const fs::path dir = Fresh("insert_pieces");
  struct Case {
    const char* Name;
    std::string Bytes;
    TrvFileImportFilter Entry;
  } const cases[] = {
      {"lf.txt", "first line\nsecond\n\nfourth after an empty one\nlast\n", ffiTextAuto},
      {"crlf.txt", "one\r\ntwo\r\n\r\nthree\r\nno final break", ffiTextAuto},
      {"utf8.txt",
       "\xEF\xBB\xBFПривет, мир\nzweite Zeile äöü\n\xEF\xBB\xBF"
       "два\n",
       ffiTextAuto},
      {"utf16.txt",
       std::string("\xFF\xFE"
                   "a\0b\0\n\0c\0\r\0\n\0d\0",
                   16),
       ffiTextUnicode},
      {"cp1251.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xF1\xF2\xF0\xEE\xEA\xE0\r\n", ffiTextANSI},
      {"swapped-mark.txt",
       "first line\n\xEF\xBF\xBE"
       "second line\nthird\n",
       ffiTextAuto},
  };
  // The ANSI entry asks the code page first.
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    if (auto* list = dynamic_cast<TfrmRVList*>(&F)) {
      for (int i = 0; i < list->Count(); ++i)
        if (list->ItemValue(i) == 1251) list->SetItemIndex(i);
      list->PressOk();
    }
  };
  const struct TReset {
    ~TReset() { TDlgForm::ShowModalHook = nullptr; }
  } reset;
  auto* insert = Form->Command<TrvActionInsertFile>();
  ASSERT_NE(insert, nullptr);
  TCustomViroZereEdit* e = Tab(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(dir / c.Name, c.Bytes);
    e->SetModified(/*Value=*/false);
    Probe(Form).rvActionNew1()->ExecuteTarget(e);
    e->InsertText(u"before x after", /*CaretBefore=*/false);
    const std::string before = ItemsOf(e);
    const int steps = UndoSteps(e);
    e->SetSelectionBounds(0, 8, 0, 9);
    Probe(Form).LargeTextBytes() = std::size_t{4} << 20;
    ASSERT_TRUE(insert->InsertFile(e, U(dir / c.Name), /*Silent=*/false, nullptr, 0, c.Entry));
    const std::string whole = ItemsOf(e);
    ASSERT_NE(whole, before);
    e->Undo();
    ASSERT_EQ(ItemsOf(e), before);
    e->SetSelectionBounds(0, 8, 0, 9);
    Probe(Form).LargeTextBytes() = 0;
    Probe(Form).InsertPieceChars() = 3;
    Probe(Form).TextSliceBytes() = 2;
    ASSERT_TRUE(insert->InsertFile(e, U(dir / c.Name), /*Silent=*/false, nullptr, 0, c.Entry));
    EXPECT_EQ(ItemsOf(e), whole);
    EXPECT_EQ(UndoSteps(e), steps + 1);
    e->Undo();
    EXPECT_EQ(ItemsOf(e), before);
    EXPECT_EQ(UndoSteps(e), steps);
    e->Redo();
    EXPECT_EQ(ItemsOf(e), whole);
    EXPECT_FALSE(Probe(Form).ProgressBar1()->GetVisible());
  }
  EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
}

// Escape while a large text file is inserted stops the insertion, in the document and in a table
// cell being edited: the text, its selection, the undo list and the modified state are as before,
// nothing is told. Without Escape the file goes in whole, as one undo step.
TEST_F(MainFormFixture, EscapeStopsTheInsertionOfALargeTextFile) {
  const fs::path dir = Fresh("insert_stopped");
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a long file inserted in pieces\n";
  Write(dir / "long.txt", text);
  Probe(Form).LargeTextBytes() = 0;
  Probe(Form).InsertPieceChars() = 200;
  auto* insert = Form->Command<TrvActionInsertFile>();
  ASSERT_NE(insert, nullptr);
  TCustomViroZereEdit* e = Tab(0);
  e->InsertText(u"kept x text", /*CaretBefore=*/false);
  for (const bool cell : {false, true}) {
    SCOPED_TRACE(cell ? "a table cell" : "the document");
    // The editor the text goes to: the document's, or the cell's.
    TCustomViroZereEdit* at = e;
    if (cell) {
      e->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 1, e->GetRVData()).release());
      TRVTableItemInfo* table = nullptr;
      for (int i = 0; i < e->GetItemCount() && !table; ++i) table = dynamic_cast<TRVTableItemInfo*>(e->GetItem(i));
      ASSERT_NE(table, nullptr);
      table->EditCell(0, 0);
      at = e->GetTopLevelEditor();
      ASSERT_NE(at, e);
      at->InsertText(u"kept x text", /*CaretBefore=*/false);
    }
    e->SetModified(/*Value=*/false);
    at->SetSelectionBounds(0, 6, 0, 7);
    const std::string before = ItemsOf(at);
    const int steps = UndoSteps(at);
    const TRVUndoType last = at->UndoAction();
    ASSERT_TRUE(PostEscapeKey(Form->GetHandle()));
    insert->InsertFile(e, U(dir / "long.txt"), /*Silent=*/false, nullptr, 0, ffiTextAuto);
    EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
    EXPECT_EQ(ItemsOf(at), before);
    EXPECT_EQ(at->GetSelText(), u"x");
    EXPECT_EQ(UndoSteps(at), steps);
    EXPECT_EQ(at->UndoAction(), last);
    EXPECT_EQ(at->RedoAction(), rvutNone);
    EXPECT_FALSE(e->GetModified());
    EXPECT_FALSE(Probe(Form).ProgressBar1()->GetVisible());
    // Nothing waits to be stopped: the next insertion goes through whole.
    ASSERT_TRUE(insert->InsertFile(e, U(dir / "long.txt"), /*Silent=*/false, nullptr, 0, ffiTextAuto));
    EXPECT_EQ(DocText(at), "kept " + text + " text");
    EXPECT_EQ(UndoSteps(at), steps + 1);
    at->Undo();
    EXPECT_EQ(ItemsOf(at), before);
    EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
  }
}

// An Insert File that fails names the file inserted and its own reason, not those of the file
// opened before, also after an opening stopped with Escape.
TEST_F(MainFormFixture, AFailedInsertFileIsToldWithTheFileInserted) {
  const fs::path dir = Fresh("insert_failed");
  Write(dir / "opened.bin", std::string("\177ELF\2\1\1\0\0\0", 10));
  Write(dir / "inserted.txt", std::string("\0\1\2\3\4\5\6\7\10\11", 10) + std::string(100, '\3'));
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\n";
  Write(dir / "long.txt", text);
  auto* insert = Form->Command<TrvActionInsertFile>();
  ASSERT_NE(insert, nullptr);
  std::vector<int> mapping;
  GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  const auto textEntry = std::find(mapping.begin(), mapping.end(), static_cast<int>(ffiTextAuto));
  ASSERT_NE(textEntry, mapping.end());
  const auto open = [&](const char* Name) {
    FileDialogHook = [&, Name](TFileDialogRequest& r) {
      r.FileName = U(dir / Name);
      r.FilterIndex = static_cast<int>(textEntry - mapping.begin()) + 1;
      return true;
    };
    Form->OpenDocument(Form.get());
    FileDialogHook = nullptr;
  };
  const UnicodeString notText = GetRVAProgramMessage(rvpm_file_NotText, Form->ControlPanel());
  TBoxes& boxes = *Boxes;
  const struct {
    const char* Name;
    std::function<void()> Before;
  } befores[] = {
      {"an opening refused", [&] { open("opened.bin"); }},
      {"an opening stopped",
       [&] {
         Probe(Form).LargeTextBytes() = 0;
         Probe(Form).TextPieceChars() = 20;
         ASSERT_TRUE(PostEscapeKey(Form->GetHandle()));
         open("long.txt");
       }},
  };
  for (const auto& b : befores) {
    SCOPED_TRACE(b.Name);
    b.Before();
    boxes.Texts.clear();
    EXPECT_FALSE(insert->InsertFile(Tab(0), U(dir / "inserted.txt"), /*Silent=*/false, nullptr, 0, ffiTextAuto));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find((dir / "inserted.txt").string()), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(boxes.Texts[0].find("opened.bin"), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find(UnicodeToUtf8(notText)), std::string::npos) << boxes.Texts[0];
  }
}

// Pages and XML documents the program wrote open as documents through its HTML importer and XML
// reader (the Open dialog lists both), and Save writes them back in their format.
TEST_F(MainFormFixture, TheProgramsOwnHtmlAndXmlOpenAsDocumentsAndSaveBackInTheirFormat) {
  const fs::path dir = Fresh("markup");
  {
    std::vector<int> mapping;
    GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                  Form->ControlPanel(), nullptr);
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
    Probe(Form).rvActionSave1()->SetDocInfo(Tab(0), U(dir / c.Name), c.Format, 0, TrvActionSave::TState::SaveNow);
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
    ASSERT_TRUE(Probe(Form).rvActionSave1()->SaveDoc(Probe(Form).rvActionSave1()->FindDoc(Tab(i)),
                                                     /*NoLostFormatQuestion=*/false));
    const std::string saved = ReadWholeFile(dir / c.Name);
    EXPECT_EQ(saved.find(c.Start), saved.find_first_not_of("\xEF\xBB\xBF \r\n")) << saved.substr(0, 80);
    EXPECT_NE(saved.find("Again."), std::string::npos);
  }
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
}

// The lost-format question is asked once per document and format (when the document holds what
// the format loses: here a page break in a page): not again at the next Save or at the close
// question's Yes, and not for the format a document was read from.
TEST_F(MainFormFixture, TheLostFormatQuestionIsAskedOncePerDocumentAndFormat) {
  const fs::path dir = Fresh("lost_format");
  std::vector<int> mapping;
  GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping, Probe(Form).rvActionSaveAs1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = U(dir / "typed.htm");
    r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, ffeHTMLCSS, 0);
    return true;
  };
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  boxes.Answers = {IDYES};
  Tab(0)->InsertText(u"typed", /*CaretBefore=*/false);
  Tab(0)->InsertPageBreak();
  ASSERT_TRUE(Probe(Form).rvActionSaveAs1()->SaveAs(Tab(0)));
  EXPECT_EQ(boxes.Texts.size(), 1u) << "asked when the document first goes to a page";
  Tab(0)->InsertText(u" more", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  Probe(Form).rvActionSave1()->ExecuteTarget(Tab(0));
  Tab(0)->InsertText(u" and more", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  boxes.Answers = {IDYES};  // the close question
  EXPECT_TRUE(Probe(Form).rvActionSave1()->CanCloseDoc(Tab(0)));
  EXPECT_EQ(boxes.Texts.size(), 2u) << "only the close question besides the first";
  EXPECT_NE(ReadWholeFile(dir / "typed.htm").find("and more"), std::string::npos);
  // A document read from RTF is saved back as RTF without the question.
  Write(dir / "read.rtf", RtfDoc);
  boxes.Texts.clear();
  Form->WMCopyData({u"prog", U(dir / "read.rtf")});
  ASSERT_EQ(Form->TabCount(), 2);
  Tab(1)->InsertText(u"Edited. ", /*CaretBefore=*/false);
  Tab(1)->SetModified(/*Value=*/true);
  Probe(Form).rvActionSave1()->ExecuteTarget(Tab(1));
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_NE(ReadWholeFile(dir / "read.rtf").find("Edited."), std::string::npos);
  FileDialogHook = nullptr;
}

// Export lists each format once (the converters' after the built-in entries, without the ones
// the program writes itself), PDF after the converters' entries; a name whose extension names
// another format than the chosen entry is written in the format it names.
TEST_F(MainFormFixture, ExportListsEachFormatOnceAndWritesTheFormatATypedExtensionNames) {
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
  ASSERT_EQ(Probe(Form).rvc()->ExportConverters()->Count(), 3);
  std::vector<UnicodeString> pdfs;
  Probe(Form).Services().ExportToPdf = [&](TStream*, const UnicodeString& FileName) {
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
  Probe(Form).rvActionExport1()->ExecuteTarget(Tab(0));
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
  // A name ending .odt with the PDF entry chosen is written by the ODT converter; one ending .pdf
  // with the ODT entry chosen is a PDF.
  Tab(0)->InsertText(u"exported", /*CaretBefore=*/false);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  answers = {{dir / "report.odt", pdfEntry}};
  Probe(Form).rvActionExport1()->ExecuteTarget(Tab(0));
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_TRUE(pdfs.empty());
  EXPECT_NE(ReadWholeFile(dir / "report.odt").find("exported"), std::string::npos);
  answers = {{dir / "report.pdf", odtEntry}};
  Probe(Form).rvActionExport1()->ExecuteTarget(Tab(0));
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0], U(dir / "report.pdf"));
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
  Probe(Form).rvActionSave1()->ExecuteTarget(Tab(0));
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
  Probe(Form).rvActionSave1()->SetDocInfo(Tab(0), U(dir / "native.txt"), ffeRVF, 0, TrvActionSave::TState::SaveNow);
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

// A file is read as what it holds on every road, whatever its name (a page named .rtf, an
// upper-case extension, none at all, the native format named .rtf) and whatever entry of the Open
// or Insert File dialog it was chosen through: each road takes the record of the format the file
// holds, and an opened document is recorded in it.
TEST_F(MainFormFixture, EveryRoadReadsAFileAsWhatItHoldsWhateverItsNameOrEntry) {
  const fs::path dir = Fresh("held_formats");
  Tab(0)->Clear();
  Tab(0)->AddNL(u"Hello from RVF", 0, 0);
  ASSERT_TRUE(Tab(0)->SaveRVF(U(dir / "source.rvf"), /*SelectionOnly=*/false));
  const struct {
    const char* Name;
    std::string Bytes;
    int Type;
    const char* Text;
  } files[] = {
      {"page.rtf", "<!DOCTYPE html><html><body><p>Hello from a page</p></body></html>", dftHtml, "Hello from a page"},
      {"Fragment.HTM", "<p>Hello from a fragment</p>", dftHtml, "Hello from a fragment"},
      {"LETTER.RTF", RtfDoc, dftRtf, "Hello from RTF"},
      {"letter", RtfDoc, dftRtf, "Hello from RTF"},
      {"native.rtf", ReadWholeFile(dir / "source.rvf"), dftRvf, "Hello from RVF"},
  };
  std::vector<int> mapping;
  GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, mapping, Probe(Form).rvActionOpen1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  const auto openEntry = [&](TrvFileOpenFilter Entry) {
    return static_cast<int>(std::find(mapping.begin(), mapping.end(), Entry) - mapping.begin()) + 1;
  };
  const int allDocuments = Probe(Form).rvActionOpen1()->LastFilterIndex;
  fs::path file;
  const auto fromDialog = [&](int Index) {
    FileDialogHook = [&, Index](TFileDialogRequest& r) {
      r.FileName = U(file);
      r.FilterIndex = Index;
      return true;
    };
    Form->OpenDocument(nullptr);
    FileDialogHook = nullptr;
  };
  const auto insert = [&](TrvFileOpenFilter Entry) {
    Form->NewDocument(nullptr);
    Form->Command<TrvActionInsertFile>()->InsertFile(Form->ActiveInnerEditor(), U(file), /*Silent=*/false, nullptr, 0,
                                                     Entry);
  };
  const struct {
    const char* Name;
    bool Opens;
    std::function<void()> Go;
  } roads[] = {
      {"command line", true,
       [&] {
         Form->WMCopyData({u"prog", U(file)});
       }},
      {"open dialog, all documents", true, [&] { fromDialog(allDocuments); }},
      {"open dialog, native entry", true, [&] { fromDialog(openEntry(ffiRVF)); }},
      {"open dialog, RTF entry", true, [&] { fromDialog(openEntry(ffiRTF)); }},
      {"open dialog, HTML entry", true, [&] { fromDialog(openEntry(ffiHTML)); }},
      {"insert file, native entry", false, [&] { insert(ffiRVF); }},
      {"insert file, RTF entry", false, [&] { insert(ffiRTF); }},
      {"insert file, HTML entry", false, [&] { insert(ffiHTML); }},
      {"insert file, a converter's entry", false, [&] { insert(ffiOfficeConverters); }},
      {"drop", false,
       [&] {
         Form->NewDocument(nullptr);
         TCustomViroZereEdit* inner = Form->ActiveInnerEditor();
         TStringList dropped;
         dropped.Add(U(file));
         TRVDropFileAction action = rvdfNone;
         bool doDefault = true;
         inner->OnDropFiles(inner, &dropped, action, doDefault);
       }},
  };
  for (const auto& f : files) {
    file = dir / f.Name;
    Write(file, f.Bytes);
    ASSERT_EQ(DetectFileType(U(file)), f.Type) << f.Name;
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(f.Name) + " by " + road.Name);
      Boxes->Texts.clear();
      const int tabs = Form->TabCount();
      road.Go();
      EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
      if (Form->TabCount() != tabs + 1) {
        ADD_FAILURE() << "nothing was read";
        continue;
      }
      TCustomViroZereEdit* inner = Form->ActiveInnerEditor();
      EXPECT_EQ(DocText(inner), f.Text);
      if (road.Opens) {
        const TRVADocumentFormat* recorded = FormatOfSaveEntry(Form->FindDocumentInfo(inner)->FileFormat);
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->Type, f.Type);
      }
      inner->SetModified(/*Value=*/false);
    }
  }
}

// A file dropped on a page is read as Insert File reads it, told by what it holds; a picture is
// left to the editor's own drop, and the drop is the window's only when nothing is left.
TEST_F(MainFormFixture, AFileDroppedOnAPageIsToldByWhatItHolds) {
  const fs::path dir = Fresh("dropped");
  Write(dir / "notes.txt", RtfDoc);
  const fs::path png = fs::path(TAVRELO_TEST_DATA) / "pictures" / "rgba3x2.png";
  TCustomViroZereEdit* inner = Tab(0);
  ASSERT_TRUE(inner->OnDropFiles) << "the page-layout editor forwards its main editor's drops";
  struct {
    std::vector<fs::path> Files;
    std::size_t Left;
    bool Default;
  } const cases[] = {{{dir / "notes.txt", png}, 1, true}, {{dir / "notes.txt"}, 0, false}};
  for (const auto& c : cases) {
    TStringList files;
    for (const fs::path& f : c.Files) files.Add(U(f));
    TRVDropFileAction action = rvdfNone;
    bool doDefault = true;
    inner->OnDropFiles(inner, &files, action, doDefault);
    EXPECT_EQ(static_cast<std::size_t>(files.Count()), c.Left);
    EXPECT_EQ(doDefault, c.Default);
    EXPECT_EQ(action, c.Default ? rvdfNone : rvdfInsert);
  }
  const std::string text = DocText(inner);
  EXPECT_NE(text.find("Hello from RTF"), std::string::npos) << text;
  EXPECT_EQ(text.find("{\\rtf"), std::string::npos) << "read as RTF, not as text";
  EXPECT_TRUE(Boxes->Texts.empty());
}

// A document of another program with a box the text goes around (100 points high, 15 below its
// paragraph's top), once in the main text and once in a table's cell, whichever road brings it
// in: the box's paragraph ends below the box, so the text after it stands below the box. Text
// typed before an inserted file keeps its paragraph as it was, and Undo takes the file back.
TEST_F(MainFormFixture, RoomIsMadeForABoxTheTextGoesAroundOnEveryRoad) {
  const fs::path dir = Fresh("box_room");
  const std::string box =
      "{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft3000\\shptop300\\shpright7000"
      "\\shpbottom2300\\shpwr2\\shpbxignore\\shpbyignore{\\sp{\\sn posrelh}{\\sv 3}}{\\sp{\\sn fLine}{\\sv 0}}"
      "{\\shptxt\\pard\\plain Boxword\\par}}}}}";
  Write(dir / "boxes.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain Lead\\par\\pard\\plain Anchorword" + box +
            "\\par\\trowd\\cellx4500\\pard\\intbl\\plain Cellword" + box +
            "\\par Aftercell\\cell\\row\\pard\\plain Afterword\\par Closing\\par}");
  const UnicodeString file = U(dir / "boxes.rtf");
  auto* insert = Form->Command<TrvActionInsertFile>();
  ASSERT_NE(insert, nullptr);
  auto fresh = [&] {
    Tab(Current())->SetModified(/*Value=*/false);
    Probe(Form).rvActionNew1()->ExecuteTarget(Tab(Current()));
    return Tab(Current());
  };
  struct TRoad {
    const char* Name;
    std::function<void()> Go;
    bool TextBefore;
  } const roads[] = {
      {"command line",
       [&] {
         std::vector<UnicodeString> a{u"prog", file};
         Form->ParseCMD(&a);
       },
       false},
      {"hand-over",
       [&] {
         Form->WMCopyData({u"prog", file});
       },
       false},
      {"Insert File into a new document",
       [&] { ASSERT_TRUE(insert->InsertFile(fresh(), file, /*Silent=*/false, nullptr, 0, ffiRTF)); }, false},
      {"Insert File after text",
       [&] {
         TCustomViroZereEdit* e = fresh();
         e->InsertText(u"Typed", /*CaretBefore=*/false);
         ASSERT_TRUE(insert->InsertFile(e, file, /*Silent=*/false, nullptr, 0, ffiRTF));
       },
       true},
      {"drop",
       [&] {
         TCustomViroZereEdit* e = fresh();
         TStringList files;
         files.Add(file);
         TRVDropFileAction action = rvdfNone;
         bool doDefault = true;
         e->OnDropFiles(e, &files, action, doDefault);
       },
       false},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    road.Go();
    TCustomViroZereEdit* e = Tab(Current());
    TRVStyle* st = e->GetStyle();
    // The space after each box's paragraph, found in the text and in the cell.
    std::vector<int> after;
    std::function<void(TCustomRVData*)> walk = [&](TCustomRVData* d) {
      for (int i = 0; i < d->ItemCount(); ++i) {
        if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(d->GetItem(i))) {
          after.push_back(st->ParaStyles()->Items(d->GetItemPara(i))->GetSpaceAfter());
          EXPECT_EQ(b->BoxProperties.Height, st->TwipsToUnits(2000));
        }
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)))
          for (int r = 0; r < t->RowCount(); ++r)
            for (int c = 0; c < t->ColCount(); ++c)
              if (t->GetCells(r, c)) walk(t->GetCells(r, c));
      }
    };
    walk(e->GetRVData());
    ASSERT_EQ(after.size(), 2u) << DocText(e);
    for (int a : after) EXPECT_GE(a, st->TwipsToUnits(2300));
    if (road.TextBefore) {
      EXPECT_EQ(DocText(e).rfind("TypedLead", 0), 0u) << DocText(e);
      EXPECT_EQ(st->ParaStyles()->Items(e->GetRVData()->GetItemPara(0))->GetSpaceAfter(), 0);
      // One undo step takes the file back whole.
      e->Undo();
      EXPECT_EQ(DocText(e), "Typed");
    }
  }
  EXPECT_TRUE(Boxes->Texts.empty()) << Boxes->Texts[0];
}

TEST_F(MainFormFixture, Utf16AndUtf8TextOpenWithTheRightCharactersAndAreSavedBackAsTheyCame) {
  if (std::system("command -v iconv > /dev/null") != 0) GTEST_SKIP() << "iconv is not installed";
  const fs::path dir = Fresh("encodings");
  const std::string text = "Привет, мир — Ωμέγα ĉu?\nzweite Zeile äöü";
  Write(dir / "utf8.txt", text + "\n");
  Write(dir / "utf8bom.txt", "\xEF\xBB\xBF" + text + "\n");
  // UTF-16 with its byte-order mark as iconv writes it.
  const std::string cmd =
      "iconv -f UTF-8 -t UTF-16 '" + (dir / "utf8.txt").string() + "' > '" + (dir / "utf16.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Windows' line ends with the mark.
  Write(dir / "utf8crlf.txt", "\xEF\xBB\xBFПривет, мир\r\nzweite Zeile\r\n");
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  const char* const names[] = {"utf8.txt", "utf8bom.txt", "utf16.txt", "utf8crlf.txt"};
  std::vector<UnicodeString> args{u"prog"};
  std::vector<std::string> original;
  for (const char* name : names) {
    args.push_back(U(dir / name));
    original.push_back(ReadWholeFile(dir / name));
  }
  ASSERT_TRUE(Form->ParseCMD(&args));
  ASSERT_EQ(Form->TabCount(), 4);
  EXPECT_EQ(DocText(Tab(0)), text);
  EXPECT_EQ(DocText(Tab(1)), text);
  EXPECT_EQ(DocText(Tab(2)), text);
  EXPECT_EQ(Info(2)->FileFormat, ffeTextUnicode);
  // Saved again, each file stays as it was: UTF-8 text UTF-8 (iconv reads it back as such), with
  // the line ends and the byte-order mark it came with.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    Tab(i)->SetModified(/*Value=*/true);
    Probe(Form).rvActionSave1()->SaveDoc(Probe(Form).rvActionSave1()->FindDoc(Tab(i)), /*NoLostFormatQuestion=*/true);
    EXPECT_EQ(ReadWholeFile(dir / names[i]), original[static_cast<std::size_t>(i)]);
  }
  const std::string check = "iconv -f UTF-8 -t UTF-8 '" + (dir / "utf8.txt").string() + "' > /dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_NE(ReadWholeFile(dir / "utf8.txt").find("Привет"), std::string::npos);
  EXPECT_TRUE(boxes.Texts.empty());
}

// One-byte text that is not UTF-8 opened by content (the command line, a handed-over file, the
// "All documents" entry) is read in the code page the person chooses, the chooser offering the
// one its bytes read as first, and saved again in it; calling the chooser off opens nothing and tells no error.
// UTF-8 text and text of ASCII alone are not asked about. A large file read in pieces asks the same.
TEST_F(MainFormFixture, OneByteTextOpensInTheCodePageChosenAndIsSavedInIt) {
  const fs::path dir = Fresh("code_pages");
  // "Привет, мир" and "строка" in code page 1251, as the program writes it.
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\xF1\xF2\xF0\xEE\xEA\xE0\r\n";
  Write(dir / "cp1251.txt", cp1251);
  Write(dir / "utf8.txt", "Привет, мир\nстрока\n");
  Write(dir / "ascii.txt", "plain words\nsecond line\n");
  int offered = 0, answer = 0, asked = 0;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto* list = dynamic_cast<TfrmRVList*>(&F);
    if (!list) return;
    ++asked;
    offered = list->GetItemIndex() >= 0 ? static_cast<int>(list->ItemValue(list->GetItemIndex())) : 0;
    if (answer < 0) return list->PressCancel();
    for (int i = 0; i < list->Count(); ++i)
      if (list->ItemValue(i) == answer) list->SetItemIndex(i);
    list->PressOk();
  };
  const struct TReset {
    ~TReset() { TDlgForm::ShowModalHook = nullptr; }
  } reset;
  const struct {
    const char* File;
    int Answer;  // -1 calls the chooser off
    bool Pieces;
    bool Asked;
    const char* Text;  // nullptr: nothing opened
    int CodePage;
  } cases[] = {
      {"cp1251.txt", 1251, false, true, "Привет, мир\nстрока", 1251},
      {"cp1251.txt", 1251, true, true, "Привет, мир\nстрока", 1251},
      {"cp1251.txt", -1, false, true, nullptr, 0},
      {"utf8.txt", 1251, false, false, "Привет, мир\nстрока", CP_UTF8},
      {"ascii.txt", 1251, false, false, "plain words\nsecond line", 0},
  };
  TBoxes& boxes = *Boxes;
  // The first tab is in use: each file opens in a tab of its own.
  Tab(0)->InsertText(u"in use", /*CaretBefore=*/false);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.Pieces ? " in pieces" : ""));
    answer = c.Answer;
    asked = offered = 0;
    boxes.Texts.clear();
    Probe(Form).LargeTextBytes() = c.Pieces ? 0 : std::size_t{4} << 20;
    const int tabs = Form->TabCount();
    Form->WMCopyData({u"prog", U(dir / c.File)});
    EXPECT_EQ(asked, c.Asked ? 1 : 0);
    if (c.Asked) {
      EXPECT_EQ(offered, 1251);  // the code page the bytes read as
    }
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
    if (!c.Text) {
      EXPECT_EQ(Form->TabCount(), tabs);
      continue;
    }
    ASSERT_EQ(Form->TabCount(), tabs + 1);
    const int tab = Form->TabCount() - 1;
    EXPECT_EQ(DocText(Tab(tab)), c.Text);
    EXPECT_EQ(Info(tab)->FileFormat, ffeTextANSI);
    EXPECT_EQ(static_cast<int>(Info(tab)->CodePage), c.CodePage);
    if (c.CodePage == 1251) {
      // Saved again, the file has the bytes it had.
      Tab(tab)->SetModified(/*Value=*/true);
      ASSERT_TRUE(Probe(Form).rvActionSave1()->SaveDoc(Probe(Form).rvActionSave1()->FindDoc(Tab(tab)),
                                                       /*NoLostFormatQuestion=*/true));
      EXPECT_EQ(ReadWholeFile(dir / c.File), cp1251);
    }
    Tab(tab)->SetModified(/*Value=*/false);
  }
  Tab(0)->SetModified(/*Value=*/false);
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
  Probe(Form).SRVTabSet1TabMove(Probe(Form).SRVTabSet1(), 0, 2);
  EXPECT_EQ(DocText(Tab(0)), "m2.txt");
  EXPECT_EQ(DocText(Tab(1)), "m0.txt");
  EXPECT_EQ(DocText(Tab(2)), "m1.txt");
  Probe(Form).SRVTabSet1TabMove(Probe(Form).SRVTabSet1(), 1, 0);
  EXPECT_EQ(DocText(Tab(0)), "m0.txt");
  EXPECT_EQ(DocText(Tab(1)), "m2.txt");
}

TEST_F(MainFormFixture, OpenCancelledTakesItsTabAwayAgain) {
  FileDialogHook = [](TFileDialogRequest&) { return false; };
  Form->OpenDocument(Form.get());
  EXPECT_EQ(Form->TabCount(), 1);
  EXPECT_EQ(Probe(Form).Editors().size(), 1u);
  EXPECT_EQ(Current(), 0);
  Form->NewDocument(Form.get());
  EXPECT_EQ(Form->TabCount(), 2);
  EXPECT_EQ(Current(), 1);
}

TEST_F(MainFormFixture, AnOfficeFileWithoutAConverterSaysThatNoneIsInstalled) {
  const fs::path dir = Fresh("no_converter");
  Write(dir / "old.doc", std::string("\xD0\xCF\x11\xE0", 4) + std::string(600, '\0'));
  if (Probe(Form).rvc()->ImportConverters()->Count() > 0) GTEST_SKIP() << "converters are installed for this user";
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

// Export to PDF is the PDF format's entry of the Export list, offered when the program gave its
// export form, and written by that form: what the form answers is the export's outcome, and a
// form cancelled (or one that told its own failure) brings no second message.
TEST_F(MainFormFixture, PdfExportIsTheEntryOfItsFormatAndReportsTheFormsOutcome) {
  const fs::path dir = Fresh("pdf");
  Form->BuildFileFilters();
  EXPECT_FALSE(Probe(Form).rvActionExport1()->Filter.Contains(ffePDF)) << "no export form, no PDF entry";
  int calls = 0;
  bool answer = false;
  Probe(Form).Services().ExportToPdf = [&](TStream* Document, const UnicodeString&) {
    ++calls;
    EXPECT_GT(Document->GetSize(), 0);
    return answer;
  };
  Form->BuildFileFilters();
  std::vector<int> mapping;
  const UnicodeString filter = GetSaveFilter(Probe(Form).rvActionExport1()->Filter, mapping,
                                             Probe(Form).rvActionExport1()->CustomFilter, Form->ControlPanel(), nullptr);
  ASSERT_FALSE(mapping.empty());
  EXPECT_EQ(mapping.back(), ffePDF);
  EXPECT_TRUE(filter.ends_with(u"|*.pdf")) << UnicodeToUtf8(filter);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  EXPECT_FALSE(Probe(Form).rvActionExport1()->ExportToFile(Tab(0), U(dir / "out.pdf"), nullptr, 0, ffePDF))
      << "a cancelled or failed export is reported as such";
  EXPECT_TRUE(boxes.Texts.empty()) << "the form told its failure, and a cancel is none: " << boxes.Texts.front();
  answer = true;
  EXPECT_TRUE(Probe(Form).rvActionExport1()->ExportToFile(Tab(0), U(dir / "out.pdf"), nullptr, 0, ffePDF));
  EXPECT_EQ(calls, 2);
}

// The Export list as a person sees it in every language: the program's own formats in their
// order under the catalogue's names, the installed converters' entries after them, PDF last.
TEST_F(MainFormFixture, TheExportListKeepsItsOrderAndNamesInEveryLanguage) {
  Probe(Form).Services().ExportToPdf = [](TStream*, const UnicodeString&) { return true; };
  const struct {
    TRVAMessageID Name;
    const char16_t* Masks;
  } own[] = {
      {rvam_flt_RVF, u"*.rvf"},
      {rvam_flt_DocX, u"*.docx"},
      {rvam_flt_RTF, u"*.rtf"},
      {rvam_flt_XML, u"*.xml"},
      {rvam_flt_TextAnsi, u"*.txt"},
      {rvam_flt_TextUnicode, u"*.txt"},
      {rvam_flt_HTMLCSS, u"*.htm;*.html"},
      {rvam_flt_HTMLPlain, u"*.htm;*.html"},
  };
  TRVAControlPanel* panel = Form->ControlPanel();
  for (int language = 0; language < GetRVALanguageCount(); ++language) {
    ASSERT_TRUE(Form->SwitchLanguage(GetRVALanguageInfo(language).LanguageNameEnglish));
    std::vector<int> mapping;
    const UnicodeString filter =
        GetSaveFilter(Probe(Form).rvActionExport1()->Filter, mapping, Probe(Form).rvActionExport1()->CustomFilter, panel, nullptr);
    SCOPED_TRACE(UnicodeToUtf8(filter));
    UnicodeString expected;
    for (const auto& e : own) {
      const UnicodeString name = GetRVAMessage(e.Name, panel);
      expected += name.substr(0, name.find(u'|')) + u"|" + e.Masks + u"|";
    }
    if (!Probe(Form).rvActionExport1()->CustomFilter.empty()) expected += Probe(Form).rvActionExport1()->CustomFilter + u"|";
    expected += RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, panel), {u"PDF"}) + u"|*.pdf";
    EXPECT_EQ(UnicodeToUtf8(filter), UnicodeToUtf8(expected));
  }
  ASSERT_TRUE(Form->SwitchLanguage(u"English (US)"));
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
  ASSERT_EQ(Probe(Form).rvc()->ImportConverters()->Count(), 2);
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
  ASSERT_TRUE(Probe(Form).rvActionSave1()->SaveDoc(Probe(Form).rvActionSave1()->FindDoc(Tab(0)),
                                                   /*NoLostFormatQuestion=*/true));
  EXPECT_NE(ReadWholeFile(dir / "old.doc").find("added"), std::string::npos) << ReadWholeFile(dir / "old.doc");
  EXPECT_NE(ReadWholeFile(dir / "old.doc").rfind("{\\rtf", 0), 0u) << "written by the converter, not as RTF";
  // .docx has no export converter here, but the program writes DOCX itself: Save writes it back
  // as DOCX under its own name, without asking for a name or a format.
  EXPECT_NE(DocText(Tab(1)).find("zip line"), std::string::npos);
  EXPECT_TRUE(Info(1)->Defined);
  EXPECT_EQ(Info(1)->FileFormat, ffeDocX);
  int dialogs = 0;
  FileDialogHook = [&](TFileDialogRequest&) {
    ++dialogs;
    return false;
  };
  Tab(1)->SetModified(/*Value=*/true);
  boxes.Texts.clear();
  Probe(Form).rvActionSave1()->ExecuteTarget(Tab(1));
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  const std::string saved = ReadWholeFile(dir / "new.docx");
  EXPECT_EQ(saved.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_NE(saved.find("word/document.xml"), std::string::npos) << "written by the program's DOCX writer";
  EXPECT_FALSE(Tab(1)->GetModified());
}

// Save As lists DOCX once, written by the program's own writer (the converters' DOCX entry is not
// listed besides it); the document is then saved as DOCX by Save.
TEST_F(MainFormFixture, SaveAsOffersDocxWrittenByTheProgram) {
  const fs::path dir = Fresh("save_as_docx");
  std::vector<int> mapping;
  const UnicodeString filter =
      GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping, Probe(Form).rvActionSaveAs1()->CustomFilter,
                    Form->ControlPanel(), nullptr);
  ASSERT_EQ(std::count(mapping.begin(), mapping.end(), ffeDocX), 1) << UnicodeToUtf8(filter);
  EXPECT_EQ(Probe(Form).rvActionSaveAs1()->CustomFilter.find(u"*.docx"), UnicodeString::npos)
      << UnicodeToUtf8(Probe(Form).rvActionSaveAs1()->CustomFilter);
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = U(dir / "letter.docx");
    r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, ffeDocX, 0);
    return true;
  };
  Tab(0)->InsertText(u"Dear reader", /*CaretBefore=*/false);
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  ASSERT_TRUE(Probe(Form).rvActionSaveAs1()->SaveAs(Tab(0))) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
  EXPECT_EQ(Info(0)->FileFormat, ffeDocX);
  EXPECT_EQ(Info(0)->FileName, U(dir / "letter.docx"));
  const std::string saved = ReadWholeFile(dir / "letter.docx");
  EXPECT_EQ(saved.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_NE(saved.find("word/document.xml"), std::string::npos);
  Tab(0)->InsertText(u" and more", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  Probe(Form).rvActionSave1()->ExecuteTarget(Tab(0));
  EXPECT_FALSE(Tab(0)->GetModified());
  EXPECT_EQ(ReadWholeFile(dir / "letter.docx").substr(0, 4), std::string("PK\x03\x04", 4));
}

// A page named .htm or .html that does not open with a doctype or <html> (a help page that starts
// with a link) opens through the HTML import, not as text showing its tags.
TEST_F(MainFormFixture, APageWithoutItsHtmlElementOpensAsAPage) {
  const fs::path dir = Fresh("page_fragment");
  Write(dir / "help.htm", "<a href=\"index.html\">Contents</a>\n<h1>Help</h1>\n<p>Read <b>this</b> first.</p>\n");
  std::vector<UnicodeString> args{u"prog", U(dir / "help.htm")};
  ASSERT_TRUE(Form->ParseCMD(&args));
  const std::string text = DocText(Tab(0));
  EXPECT_NE(text.find("Contents"), std::string::npos) << text;
  EXPECT_NE(text.find("Read this first."), std::string::npos) << text;
  EXPECT_EQ(text.find('<'), std::string::npos) << "tags shown as text: " << text;
  EXPECT_EQ(Info(0)->FileFormat, ffeHTMLCSS);
}

// A save that fails says why in words, after the heading of the catalogue's message alone (not
// the generic list of possible reasons): the system's reason of a failed write, a full disk in
// the catalogue's words.
TEST_F(MainFormFixture, AFailedSaveSaysWhyAndOnlyWhy) {
  const fs::path dir = Fresh("failed_save");
  for (int i = 0; i < 100; ++i) Tab(0)->InsertText(u"A line of text that makes the file grow. ", /*CaretBefore=*/false);
  std::vector<int> mapping;
  GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping, Probe(Form).rvActionSaveAs1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = U(dir / "big.rvf");
    r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, ffeRVF, 0);
    return true;
  };
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  // Files of this process may not grow beyond 512 bytes while it saves: the write fails as on a
  // full disk, with the system's own reason.
  rlimit kept{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  const auto signalKept = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = kept;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = Probe(Form).rvActionSaveAs1()->SaveAs(Tab(0));
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, signalKept);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(fs::exists(dir / "big.rvf"));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  const std::string& box = boxes.Texts[0];
  const UnicodeString generic = GetRVAMessage(rvam_err_ErrorSavingFile, Form->ControlPanel());
  const UnicodeString heading = generic.substr(0, generic.find(u'\r'));
  EXPECT_EQ(box.rfind(UnicodeToUtf8(heading), 0), 0u) << box;
  EXPECT_EQ(box.find(UnicodeToUtf8(generic)), std::string::npos) << "the generic reasons before the real one: " << box;
  EXPECT_NE(box.find((dir / "big.rvf").string()), std::string::npos) << box;
  EXPECT_NE(box.find(std::strerror(EFBIG)), std::string::npos) << box;
  // A full or read-only disk in the catalogue's words.
  EXPECT_EQ(TMainForm::SystemErrorText(ENOSPC), GetRVAProgramMessage(rvpm_file_DiskFull));
  EXPECT_EQ(TMainForm::SystemErrorText(EDQUOT), GetRVAProgramMessage(rvpm_file_DiskFull));
  EXPECT_EQ(TMainForm::SystemErrorText(EROFS), GetRVAProgramMessage(rvpm_file_ReadOnlyDisk));
}

// Every road that writes a document (each entry of Save As and of Export: RVF, RTF, DOCX, HTML,
// XML, text, PDF, the office suite's formats when it is installed) meets a link that another user
// put at the document's name: the document replaces the link and the file it names keeps what it
// held. In a sticky folder, where the link cannot be replaced, the save fails and says why.
TEST_F(MainFormFixture, NoSaveWritesThroughAnotherUsersLink) {
  constexpr uid_t OtherUser = 4321;
  const fs::path dir = Fresh("foreign_link");
  {
    const fs::path probe = dir / "probe";
    Write(probe, "x");
    if (::geteuid() != 0 || ::lchown(probe.c_str(), OtherUser, OtherUser) != 0)
      GTEST_SKIP() << "another user's link needs root and a system that gives files to other users";
  }
  const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  RegisterOfficeConverters(TAVRELO_CONVERTER_DIR);
  RemakeWithPdfExport();
  TDlgForm::ShowModalHook = [](TDlgForm& F) {
    if (auto* pdf = dynamic_cast<TfPDF*>(&F)) return pdf->btnSave->Click();
    if (auto* list = dynamic_cast<TfrmRVList*>(&F)) list->PressOk();
  };
  const struct TReset {
    ~TReset() { TDlgForm::ShowModalHook = nullptr; }
  } reset;
  Tab(0)->InsertText(u"The person's document", /*CaretBefore=*/false);
  const fs::path shared = dir / "shared", victim = dir / "victim.txt";
  ::mkdir(shared.c_str(), 0777);
  ::chmod(shared.c_str(), 0777);
  TBoxes& boxes = *Boxes;
  std::set<int> formats;
  int entryNo = 0;
  for (const bool saveAs : {true, false}) {
    std::vector<int> mapping;
    const UnicodeString filter =
        saveAs ? GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping,
                               Probe(Form).rvActionSaveAs1()->CustomFilter, Form->ControlPanel(), nullptr)
               : GetSaveFilter(Probe(Form).rvActionExport1()->Filter, mapping,
                               Probe(Form).rvActionExport1()->CustomFilter, Form->ControlPanel(), nullptr);
    std::vector<UnicodeString> parts;
    for (std::size_t from = 0;;) {
      const std::size_t bar = filter.find(u'|', from);
      parts.push_back(filter.substr(from, bar == UnicodeString::npos ? UnicodeString::npos : bar - from));
      if (bar == UnicodeString::npos) break;
      from = bar + 1;
    }
    ASSERT_EQ(parts.size(), 2 * mapping.size());
    for (int k = 0; k < static_cast<int>(mapping.size()); ++k) {
      const UnicodeString patterns = parts[2 * static_cast<std::size_t>(k) + 1];
      const std::string ext = UnicodeToUtf8(patterns.substr(2, patterns.find(u';') - 2));
      SCOPED_TRACE(UnicodeToUtf8(parts[2 * static_cast<std::size_t>(k)]));
      TrvFileExportFilter format;
      int index = 0;
      GetSaveFormatFromFilterIndex(mapping, k, format, index);
      formats.insert(format);
      Write(victim, "private");
      ::chmod(victim.c_str(), 0600);
      const fs::path file = shared / ("entry" + std::to_string(++entryNo) + "." + ext);
      ASSERT_EQ(::symlink(victim.c_str(), file.c_str()), 0);
      ASSERT_EQ(::lchown(file.c_str(), OtherUser, OtherUser), 0);
      FileDialogHook = [&](TFileDialogRequest& r) {
        r.FileName = U(file);
        r.FilterIndex = k + 1;
        return true;
      };
      boxes.Texts.clear();
      boxes.Answers = {IDYES, IDYES, IDYES};
      if (saveAs)
        EXPECT_TRUE(Probe(Form).rvActionSaveAs1()->SaveAs(Tab(0))) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
      else
        Probe(Form).rvActionExport1()->ExecuteTarget(Tab(0));
      EXPECT_EQ(ReadWholeFile(victim), "private");
      EXPECT_FALSE(fs::is_symlink(file));
      EXPECT_TRUE(fs::is_regular_file(file)) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
    }
  }
  for (const int format : {ffeRVF, ffeRTF, ffeDocX, ffeHTML, ffeTextANSI, ffeTextUnicode})
    EXPECT_EQ(formats.count(format), 1u) << format;
  // The office suite's formats are offered where it is installed.
  EXPECT_EQ(formats.count(ffeCustom), FindOfficeSuite().empty() ? 0u : 1u);

  // The roads that write a file besides Save As and Export meet the same link: printing to a PDF
  // file, and saving a picture (the picture, background and cell background dialogs' Save).
  const struct {
    const char* Road;
    const char* Ext;
    std::string Start;  // how the written file begins
    std::function<void(const fs::path&)> Write;
    // Whether Second, written over First, is a whole file with nothing of First left past its end:
    // a PDF ends at its end marker (its dates make two jobs' sizes differ), a picture is as long.
    std::function<bool(const std::string& First, const std::string& Second)> Whole;
  } roads[] = {
      {"print to a PDF file", "pdf", "%PDF",
       [&](const fs::path& file) {
         PrintDialogHook = [&](TPrintDialogRequest& r) {
           r.OutputFileName = U(file);
           return true;
         };
         EXPECT_TRUE(Probe(Form).srvActionPrint1()->Print(Probe(Form).Editors().at(0)));
         PrintDialogHook = nullptr;
       },
       [](const std::string&, const std::string& Second) {
         return Second.ends_with("%%EOF\r\n") || Second.ends_with("%%EOF\n");
       }},
      {"save of a picture", "bmp", "BM",
       [&](const fs::path& file) {
         FileDialogHook = [&](TFileDialogRequest& r) {
           r.FileName = U(file);
           return true;
         };
         TBitmap picture;
         picture.SetSize(4, 4);
         RVASavePictureAsBitmap(&picture);
       },
       [](const std::string& First, const std::string& Second) { return Second.size() == First.size(); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Road);
    Write(victim, "private");
    ::chmod(victim.c_str(), 0600);
    const fs::path file = shared / (std::string("road.") + road.Ext);
    ASSERT_EQ(::symlink(victim.c_str(), file.c_str()), 0);
    ASSERT_EQ(::lchown(file.c_str(), OtherUser, OtherUser), 0);
    road.Write(file);
    EXPECT_EQ(ReadWholeFile(victim), "private");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(ReadWholeFile(file).substr(0, road.Start.size()), road.Start);
    // A second job over the file it wrote replaces it whole.
    const std::string first = ReadWholeFile(file);
    road.Write(file);
    EXPECT_TRUE(road.Whole(first, ReadWholeFile(file))) << first.size() << " then " << fs::file_size(file);
  }

  // Where the link cannot be replaced, nothing is saved and the message names the link.
  ::chmod(shared.c_str(), 01777);
  const fs::path file = shared / "sticky.rtf";
  ASSERT_EQ(::symlink(victim.c_str(), file.c_str()), 0);
  ASSERT_EQ(::lchown(file.c_str(), OtherUser, OtherUser), 0);
  std::vector<int> mapping;
  GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping, Probe(Form).rvActionSaveAs1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = U(file);
    r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, ffeRTF, 0);
    return true;
  };
  // Root may replace anyone's link: the save runs as if by a user who may not.
  boxes.Texts.clear();
  boxes.Answers = {IDYES, IDYES, IDYES};
  ASSERT_EQ(::setegid(OtherUser + 1), 0);
  ASSERT_EQ(::seteuid(OtherUser + 1), 0);
  const bool saved = Probe(Form).rvActionSaveAs1()->SaveAs(Tab(0));
  ASSERT_EQ(::seteuid(0), 0);
  ASSERT_EQ(::setegid(0), 0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadWholeFile(victim), "private");
  EXPECT_TRUE(fs::is_symlink(file));
  ASSERT_FALSE(boxes.Texts.empty());
  EXPECT_NE(boxes.Texts.back().find(UnicodeToUtf8(RVAFormat(GetRVAProgramMessage(rvpm_file_ForeignLink), {U(file)}))),
            std::string::npos)
      << boxes.Texts.back();
}

// Another user puts their own file (open to all, with a second name of theirs) or a pipe they read
// at the document's name in a shared folder: Save As, Export to PDF and printing to a PDF file,
// run by a person who is not root, never write into it and never wait on it; the document takes
// the name. In a sticky folder, where the name cannot be taken, the save is refused and the
// message says what stands there.
TEST_F(MainFormFixture, NoSaveWritesIntoAnotherUsersFileOrPipe) {
  constexpr uid_t OtherUser = 4321, Person = OtherUser + 1;
  const fs::path dir = Fresh("foreign_file");
  {
    const fs::path probe = dir / "probe";
    Write(probe, "x");
    if (::geteuid() != 0 || ::chown(probe.c_str(), OtherUser, OtherUser) != 0)
      GTEST_SKIP() << "another user's file needs root and a system that gives files to other users";
  }
  const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  RemakeWithPdfExport();
  TDlgForm::ShowModalHook = [](TDlgForm& F) {
    if (auto* pdf = dynamic_cast<TfPDF*>(&F)) pdf->btnSave->Click();
  };
  const struct TReset {
    ~TReset() {
      TDlgForm::ShowModalHook = nullptr;
      PrintDialogHook = nullptr;
    }
  } reset;
  Tab(0)->InsertText(u"The person's document", /*CaretBefore=*/false);
  const fs::path shared = dir / "shared";
  ::mkdir(shared.c_str(), 0777);
  ::chmod(shared.c_str(), 0777);
  std::vector<int> mapping;
  GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping, Probe(Form).rvActionSaveAs1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  const auto saveAs = [&](const fs::path& File) {
    FileDialogHook = [&](TFileDialogRequest& r) {
      r.FileName = U(File);
      r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, ffeRTF, 0);
      return true;
    };
    return Probe(Form).rvActionSaveAs1()->SaveAs(Tab(0));
  };
  // The save as the person: root may write anything.
  const auto asPerson = [&](const std::function<bool()>& Save) {
    EXPECT_EQ(::setegid(Person), 0);
    EXPECT_EQ(::seteuid(Person), 0);
    const bool ok = Save();
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
    return ok;
  };
  const struct {
    const char* Road;
    const char* Ext;
    std::string Start;  // how the written file begins
    std::function<bool(const fs::path&)> Save;
  } roads[] = {
      {"Save As", "rtf", "{\\rtf", saveAs},
      {"Export to PDF", "pdf", "%PDF",
       [&](const fs::path& File) {
         return Probe(Form).rvActionExport1()->ExportToFile(Tab(0), U(File), nullptr, 0, ffePDF);
       }},
      {"print to a PDF file", "pdf", "%PDF",
       [&](const fs::path& File) {
         PrintDialogHook = [&](TPrintDialogRequest& r) {
           r.OutputFileName = U(File);
           return true;
         };
         return Probe(Form).srvActionPrint1()->Print(Probe(Form).Editors().at(0));
       }},
  };
  TBoxes& boxes = *Boxes;
  int n = 0;
  for (const auto& road : roads)
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(road.Road) + (pipe ? ", a pipe they read" : ", their file"));
      const fs::path file = shared / ("doc" + std::to_string(++n) + "." + road.Ext), second = shared / "second";
      fs::remove(second);
      if (pipe) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
      } else {
        Write(file, "theirs");
        ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
      }
      ::chmod(file.c_str(), 0666);
      ASSERT_EQ(::chown(file.c_str(), OtherUser, OtherUser), 0);
      std::optional<unread_files::TPipeReader> reader;
      if (pipe) ASSERT_TRUE(reader.emplace(file.string()).Open());
      boxes.Texts.clear();
      boxes.Answers = {IDYES, IDYES, IDYES};
      EXPECT_TRUE(asPerson([&] { return road.Save(file); })) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
      if (reader) EXPECT_EQ(reader->Received(), 0) << "the reader of the pipe got the document";
      if (!pipe) EXPECT_EQ(ReadWholeFile(second), "theirs");
      struct stat st {};
      ASSERT_EQ(::lstat(file.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, Person);
      EXPECT_EQ(ReadWholeFile(file).substr(0, road.Start.size()), road.Start);
    }

  // Where their file cannot be replaced, nothing is saved and the message says what stands there.
  ::chmod(shared.c_str(), 01777);
  const fs::path file = shared / "sticky.rtf";
  Write(file, "theirs");
  ::chmod(file.c_str(), 0666);
  ASSERT_EQ(::chown(file.c_str(), OtherUser, OtherUser), 0);
  boxes.Texts.clear();
  boxes.Answers = {IDYES, IDYES, IDYES};
  EXPECT_FALSE(asPerson([&] { return saveAs(file); }));
  EXPECT_EQ(ReadWholeFile(file), "theirs");
  ASSERT_FALSE(boxes.Texts.empty());
  EXPECT_NE(boxes.Texts.back().find(UnicodeToUtf8(RVAFormat(GetRVAProgramMessage(rvpm_file_ForeignFile), {U(file)}))),
            std::string::npos)
      << boxes.Texts.back();
}

// The office converter's failures in words: called off by the person, out of time, and a
// converted file that could not replace the target with the disk's reason; other codes keep
// their number.
TEST_F(MainFormFixture, TheConvertersFailuresAreToldInWords) {
  const fs::path dir = Fresh("converter_words");
  struct {
    int Code;
    bool Writing;
    TRVAProgramMessageID Words;
  } const cases[] = {{TMainFormProbe::ConverterCancelled, false, rvpm_file_ConversionCancelled},
                     {TMainFormProbe::ConverterCancelled, true, rvpm_file_ConversionCancelled},
                     {TMainFormProbe::ConverterTimedOut, false, rvpm_file_ConversionTimedOut},
                     {TMainFormProbe::ConverterTimedOut, true, rvpm_file_ConversionTimedOut}};
  for (const auto& c : cases) {
    Probe(Form).rvc()->SetErrorCode(c.Code);
    EXPECT_EQ(Probe(Form).ConverterFailure(c.Writing), GetRVAProgramMessage(c.Words, Form->ControlPanel())) << c.Code;
  }
  // The save routine met a full disk.
  EXPECT_FALSE(SaveFileSafely(U(dir / "target.doc"), [](TStream*) {
    errno = ENOSPC;
    return false;
  }));
  Probe(Form).rvc()->SetErrorCode(TMainFormProbe::ConverterNotSaved);
  EXPECT_EQ(Probe(Form).ConverterFailure(/*Writing=*/true), GetRVAProgramMessage(rvpm_file_DiskFull));
  // A profile folder another user could change: the folder named, the reason in words.
  {
    const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
    Probe(Form).rvc()->SetErrorCode(TMainFormProbe::ConverterUnsafeProfile);
    EXPECT_EQ(Probe(Form).ConverterFailure(/*Writing=*/false),
              RVAFormat(GetRVAProgramMessage(rvpm_file_UnsafeProfile, Form->ControlPanel()),
                        {U(dir / "cache/tavrelopad/office-profile")}));
  }
  Probe(Form).rvc()->SetErrorCode(-3);
  EXPECT_NE(Probe(Form).ConverterFailure(/*Writing=*/false).find(u"-3"), UnicodeString::npos);
  Probe(Form).rvc()->SetErrorCode(0);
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
  ASSERT_GE(Probe(Form).rvc()->ImportConverters()->Count(), 3);
  // Named in the interface's language in the open dialog.
  const UnicodeString docx = RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, Form->ControlPanel()), {u"DOCX"});
  EXPECT_NE(Probe(Form).rvActionOpen1()->CustomFilter.find(docx + u" (*.docx)"), UnicodeString::npos)
      << UnicodeToUtf8(Probe(Form).rvActionOpen1()->CustomFilter);
  Tab(0)->InsertText(u"Converted through the suite", /*CaretBefore=*/false);
  ASSERT_TRUE(Tab(0)->SaveDocX(U(dir / "in.docx"), false));
  TBoxes& boxes = *Boxes;
  boxes.Texts.clear();
  std::vector<UnicodeString> args{u"prog", U(dir / "in.docx")};
  ASSERT_TRUE(Form->ParseCMD(&args)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
  EXPECT_NE(DocText(Tab(0)).find("Converted through the suite"), std::string::npos);
  EXPECT_EQ(Info(0)->FileFormat, ffeDocX) << "saved back by the program's own DOCX writer";
  // What the package holds decides, not its name: renamed, it goes to the same converter.
  fs::copy_file(dir / "in.docx", dir / "renamed.bin");
  // Saved back as DOCX: still a ZIP package, and it reads back.
  Tab(0)->InsertText(u"Again. ", /*CaretBefore=*/false);
  Tab(0)->SetModified(/*Value=*/true);
  ASSERT_TRUE(Probe(Form).rvActionSave1()->SaveDoc(Probe(Form).rvActionSave1()->FindDoc(Tab(0)), true));
  EXPECT_EQ(DetectFileType(U(dir / "in.docx")), dftZip);
  std::vector<UnicodeString> again{u"prog", U(dir / "in.docx")};
  Form->WMCopyData(again);
  ASSERT_EQ(Form->TabCount(), 2);
  EXPECT_NE(DocText(Tab(1)).find("Again."), std::string::npos);
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  Form->WMCopyData({u"prog", U(dir / "renamed.bin")});
  ASSERT_EQ(Form->TabCount(), 3) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
  EXPECT_NE(DocText(Tab(2)).find("Converted through the suite"), std::string::npos);
  EXPECT_EQ(Info(2)->FileFormat, ffeDocX);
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
  for (int i = 0; i < Probe(Form).ActionList1()->ActionCount(); ++i) {
    auto* a = dynamic_cast<TCustomAction*>(Probe(Form).ActionList1()->GetAction(i));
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
  TSViroZereEdit* srv = Probe(Form).Editors().at(0);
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
    TSViroZereEdit* srv = Form->ActiveTabEditor();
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
  TSViroZereEdit* srv = Probe(Form).Editors().at(0);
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
  TSViroZereEdit* srv = Probe(Form).Editors().at(0);
  ASSERT_TRUE(srv->IsLayoutPending());
  Form->LoadDictionaries(U(dir / "dict"));
  EXPECT_TRUE(srv->IsLayoutPending()) << "loading the dictionaries finished the layout";
  EXPECT_NE(srv->MainEditor()->GetRootWordEnumThread(), nullptr) << "live spelling did not start";
  Form.reset();
  ProgramSettings().Spell.fOnline = online;
}

// Every installed dictionary is offered, whatever the interface's language (the options' spelling
// page lists what DictionaryLanguages() gives): a German word of a letter is right, and a misspelt
// word is marked, in the English, German, Russian and French interfaces alike.
TEST_F(MainFormFixture, EveryInstalledDictionaryIsOfferedInEveryInterfaceLanguage) {
  const fs::path dir = Fresh("dictionaries_offered");
  fs::create_directories(dir / "dict");
  for (const auto& [language, words] : std::vector<std::pair<std::string, std::string>>{
           {"en_US", "2\nHello\nfrom\n"}, {"de_DE", "1\nWelt\n"}, {"ru_RU", "1\nmir\n"}, {"fr_FR", "1\nmonde\n"}}) {
    Write(dir / "dict" / (language + ".aff"), "SET UTF-8\n");
    Write(dir / "dict" / (language + ".dic"), words);
  }
  Write(dir / "words.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello Welt from qwxzv monde\\par}");
  TSpellParams& spell = ProgramSettings().Spell;
  const TSpellParams kept = spell;
  spell.fOnline = true;
  for (const char16_t* interface : {u"English (US)", u"German", u"Russian", u"French"}) {
    SCOPED_TRACE(UnicodeToUtf8(interface));
    Form.reset();  // the old window gives back the message box it wrapped first
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
    ASSERT_TRUE(Form->SwitchLanguage(interface));
    std::vector<UnicodeString> args{u"prog", U(dir / "words.rtf")};
    ASSERT_TRUE(Form->ParseCMD(&args));
    TCustomViroZereEdit* e = Tab(0);
    Form->LoadDictionaries(U(dir / "dict"));
    std::vector<UnicodeString> offered = Form->DictionaryLanguages();
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<UnicodeString>{u"de_DE", u"en_US", u"fr_FR", u"ru_RU"}));
    ASSERT_TRUE(LiveSpellingParked(e));
    EXPECT_EQ(SpellingMarks(e, 0), (std::vector<std::string>{"17:5"}));  // qwxzv
    e->EndLiveSpellingThread();
  }
  spell = kept;
}

// The spell check from the menu says when it has gone through the document, whether it asked
// about a word on the way or found none, in one box; cancelled in the dialog, it ends without one.
TEST_F(MainFormFixture, TheSpellCheckSaysWhenItIsDone) {
  const fs::path dir = Fresh("spell_check_done");
  fs::create_directories(dir / "dict");
  Write(dir / "dict" / "xx_XX.aff", "SET UTF-8\n");
  Write(dir / "dict" / "xx_XX.dic", "2\nHello\nfrom\n");
  Form->LoadDictionaries(U(dir / "dict"));
  const std::string done = UnicodeToUtf8(GetRVAMessage(rvam_spell_Finished, Form->ControlPanel()));
  const struct {
    const char16_t* Text;
    int Answer;  // the dialog's, for the misspelt word
    std::vector<std::string> Said;
  } cases[] = {
      {u"Hello from", mrNo, {done}},
      {u"Hello qwxzv from", mrNo, {done}},
      {u"Hello qwxzv from", mrCancel, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UnicodeToUtf8(c.Text) + " answered " + std::to_string(c.Answer));
    TCustomViroZereEdit* e = Tab(0);
    e->EndLiveSpellingThread();
    e->Clear();
    e->AddNL(c.Text, 0, 0);
    e->Format();
    int asked = 0;
    TDlgForm::ShowModalHook = [&](TDlgForm& F) {
      ++asked;
      F.SetModalResult(c.Answer);
    };
    Boxes->Texts.clear();
    Probe(Form).SpellCheck1Click(Form.get());
    TDlgForm::ShowModalHook = nullptr;
    EXPECT_EQ(asked, std::u16string_view(c.Text).find(u"qwxzv") != std::u16string_view::npos ? 1 : 0);
    EXPECT_EQ(Boxes->Texts, c.Said);
  }
}

// The spelling dialog stands clear of the word it asks about, in the main text, in a table cell,
// in a note and in a header: below the word's line, or above it where the screen has no room below, and again
// for the next word. (Offscreen the dialog has no frame: its window is what would cover.)
TEST_F(MainFormFixture, TheSpellingDialogLeavesTheWordInSight) {
  const fs::path dir = Fresh("spell_dialog_place");
  fs::create_directories(dir / "dict");
  Write(dir / "dict" / "xx_XX.aff", "SET UTF-8\n");
  Write(dir / "dict" / "xx_XX.dic", "1\nHello\n");
  Form->Show();
  Form->LoadDictionaries(U(dir / "dict"));
  TSViroZereEdit* srv = Form->ActiveTabEditor();
  TCustomViroZereEdit* e = Tab(0);
  e->EndLiveSpellingThread();
  // The whole page in view, the notes at its foot too.
  srv->GetViewProperty()->SetZoomMode(rvzmFullPage);
  // The pages' control on the screen.
  TPoint origin(0, 0);
  ClientToScreen(srv->GetHandle(), &origin);
  const TRect window(origin.X, origin.Y, origin.X + srv->GetWidth(), origin.Y + srv->GetHeight());
  const auto keepScreens = MonitorRectsHook;
  // The two words' paragraphs: the first at the top of the text, the second a few lines down.
  const auto fill = [](TCustomRVData* Data) {
    Data->Clear();
    Data->AddNL(u"Hello qwxzv", 0, 0);
    for (int i = 0; i < 3; ++i) Data->AddNL(u"Hello", 0, 0);
    Data->AddNL(u"Hello zzqqv", 0, 0);
  };
  // Each road arranges the document and answers the editor the check walks.
  const struct {
    const char* Road;
    std::function<TCustomViroZereEdit*()> Arrange;
  } roads[] = {
      {"main text",
       [&] {
         fill(e->GetRVData());
         e->Format();
         return e;
       }},
      {"cell",
       [&] {
         e->Clear();
         e->AddNL(u"Hello", 0, 0);
         auto table = TRVTableItemInfo::CreateEx(1, 1, e->GetRVData());
         fill(table->GetCells(0, 0)->GetRVData());
         e->GetRVData()->AddItem(u"", std::move(table));
         e->Format();
         return e;
       }},
      {"note",
       [&] {
         e->Clear();
         e->AddNL(u"Hello", 0, 0);
         auto note = std::make_unique<TRVFootnoteItemInfo>(e->GetRVData(), 0, 1, false);
         fill(note->GetDocument());
         e->GetRVData()->AddItem(u"", note.release());
         e->Format();
         return srv->StartEditNote(e->GetRVData(), 1, /*ScrollToNote=*/true);
       }},
      {"header",
       [&]() -> TCustomViroZereEdit* {
         e->Clear();
         e->AddNL(u"Hello", 0, 0);
         e->Format();
         if (!srv->StartEditing(srvrveHeader)) return nullptr;
         TCustomViroZereEdit* header = srv->GetRVHeader();
         fill(header->GetRVData());
         header->Format();
         return header;
       }},
  };
  for (const bool roomBelow : {true, false}) {
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(road.Road) + (roomBelow ? ", room below" : ", room above only"));
      srv->StartEditing(srvrveMain);
      TCustomViroZereEdit* checked = road.Arrange();
      ASSERT_NE(checked, nullptr);
      ASSERT_EQ(srv->GetActiveEditor(), checked);
      ProcessMessages(20);
      checked->SetSelectionBounds(0, 0, 0, 0);
      std::vector<std::pair<TRect, TRect>> shown;  // the word's line and the dialog, each showing
      TDlgForm::ShowModalHook = [&](TDlgForm& F) {
        TRect line;
        EXPECT_TRUE(SpellWordLineOnScreen(checked, line));
        shown.emplace_back(line, DlgFormScreenRect(&F));
        F.SetModalResult(mrNo);
      };
      // The screen ends below the window, or just under the first word's line.
      MonitorRectsHook = [&]() -> std::vector<TMonitorRects> {
        TRect screen(window.Left - 2000, window.Top - 2000, window.Right + 2000, window.Bottom + 2000);
        TRect line;
        if (!roomBelow && SpellWordLineOnScreen(checked, line)) screen.Bottom = line.Bottom + 20;
        return {{screen, screen}};
      };
      Probe(Form).SpellCheck1Click(Form.get());
      MonitorRectsHook = keepScreens;
      TDlgForm::ShowModalHook = nullptr;
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_LT(shown[0].first.Bottom, shown[1].first.Top) << "the second word is not below the first";
      for (const auto& [line, dialog] : shown) {
        const bool covers = dialog.Left < line.Right && line.Left < dialog.Right && dialog.Top < line.Bottom &&
                            line.Top < dialog.Bottom;
        EXPECT_FALSE(covers) << "line " << line.Left << "," << line.Top << "-" << line.Right << "," << line.Bottom
                             << " under the dialog " << dialog.Left << "," << dialog.Top << "-" << dialog.Right << ","
                             << dialog.Bottom;
        // The line is on the pages in view, and the dialog where the screen's room lies.
        EXPECT_TRUE(line.Top >= window.Top && line.Bottom <= window.Bottom) << line.Top;
        if (roomBelow)
          EXPECT_GE(dialog.Top, line.Bottom);
        else
          EXPECT_LE(dialog.Bottom, line.Top);
      }
    }
  }
  Boxes->Texts.clear();
}

// A command run on a document laid out in parts does what it does on the whole layout.
TEST_F(MainFormFixture, ACommandOnALayoutInPartsGivesWhatItGivesOnTheWholeLayout) {
  const fs::path dir = Fresh("command_in_parts");
  Write(dir / "long.rtf", LongRtf());
  auto run = [&](const std::vector<const char16_t*>& Commands) {
    for (const char16_t* c : Commands) {
      if (std::u16string_view(c) == u"Ctrl+End") {
        PressCtrlEnd(Form->ActiveTabEditor()->MainEditor());
      } else {
        TCustomAction* a = Form->FindCommand(c);
        if (!a) return std::string("no command");
        a->Execute();
      }
    }
    return DocumentAndSelection(Form->ActiveTabEditor()->MainEditor());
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
      TSViroZereEdit* srv = Form->ActiveTabEditor();
      ASSERT_TRUE(srv->IsLayoutPending());
      if (!inParts) srv->FinishLayout();
      results[inParts ? 0 : 1] = run(commands);
      EXPECT_FALSE(srv->IsLayoutPending());
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

// The text of a document and of the documents its items hold (table cells, notes), paragraphs on
// lines of their own; its pictures and tables counted.
struct TDeepContent {
  std::string Text;
  int Pictures = 0, Tables = 0;
};
void CollectContent(TCustomRVData* Data, TDeepContent& Out, int Depth = 0) {
  if (!Data || Depth > 20) return;
  for (int i = 0; i < Data->ItemCount(); ++i) {
    if (i > 0 && Data->IsFromNewLine(i)) Out.Text += '\n';
    const int style = Data->GetItemStyle(i);
    if (style >= 0) Out.Text += UnicodeToUtf8(Data->GetItemTextW(i));
    Out.Pictures += style == ItemKindPicture || style == ItemKindHotPicture;
    Out.Tables += style == ItemKindTable;
    TCustomRVItemInfo* item = Data->GetItem(i);
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst); sub; sub = item->GetSubRVData(state, rvdNext, sub)) {
      Out.Text += '\n';
      CollectContent(sub->GetRVData(), Out, Depth + 1);
    }
    if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
      Out.Text += '\n';
      CollectContent(note->GetDocument(), Out, Depth + 1);
    }
  }
}

// The text of a page-layout editor's document with its header and footer.
void CollectTab(TSViroZereEdit* Pages, TDeepContent& Out) {
  CollectContent(Pages->GetViroZereEdit()->GetRVData(), Out);
  for (const TSRVHeaderFooterType band : {srvhftNormalHeader, srvhftNormalFooter}) {
    Out.Text += '\n';
    CollectContent(Pages->GetSubDocuments()->GetItems(band), Out);
  }
}

// What every format is to carry: Latin and Cyrillic text in the body, in a table's cells (a cell
// merged across both columns among them), in a bulleted and a numbered list, in a footnote and an
// endnote, in a link, in a text box and a sidenote, and in the header and the footer.
const char16_t* const EveryContentPhrases[] = {
    u"Quick brown fox", u"Съешь же ещё булок", u"Left cell",    u"Правая ячейка",    u"Merged wide",
    u"Объединённая",    u"First point",        u"Второй пункт", u"Numbered first",   u"Нумерованный второй",
    u"Note text",       u"Текст сноски",       u"Endnote text", u"Концевая сноска",  u"Link words",
    u"Ссылка",          u"Box words",          u"Текст рамки",  u"Side words",       u"Заметка на полях",
    u"Header words",    u"Верхний колонтитул", u"Footer words", u"Нижний колонтитул"};
enum TEveryContentPlace : int {
  ecBody = 0,
  ecCells = 2,
  ecMerged = 4,
  ecBullets = 6,
  ecNumbers = 8,
  ecFootnote = 10,
  ecEndnote = 12,
  ecLink = 14,
  ecBox = 16,
  ecSidenote = 18,
  ecHeader = 20,
  ecFooter = 22,
};
// The address of the link.
const char* const EveryContentLink = "https://example.org/every/content";

// A document holding each of them, and a picture, as RTF.
std::string EveryContentRtf() {
  using rtf_sample_detail::AppendText;
  const char16_t* const* p = EveryContentPhrases;
  const auto pair = [&](std::string& r, int At) {
    AppendText(r, p[At]);
    r += ", ";
    AppendText(r, p[At + 1]);
  };
  std::string hex;
  for (const unsigned char c : ReadWholeFile(fs::path(TAVRELO_TEST_DATA) / "pictures" / "rgba3x2.png")) {
    hex += "0123456789abcdef"[c >> 4];
    hex += "0123456789abcdef"[c & 15];
  }
  std::string r =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1"
      "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}"
      "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1"
      "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n";
  r += "{\\header\\pard\\plain\\f0\\fs20 ";
  pair(r, ecHeader);
  r += "\\par}\n{\\footer\\pard\\plain\\f0\\fs20 ";
  pair(r, ecFooter);
  r += "\\par}\n\\pard\\f0\\fs24 ";
  pair(r, ecBody);
  r += "{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} ";
  pair(r, ecFootnote);
  r += "}{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain\\f0\\fs20{\\super\\chftn} ";
  pair(r, ecEndnote);
  r += "} {\\field{\\*\\fldinst HYPERLINK \"" + std::string(EveryContentLink) + "\"}{\\fldrslt ";
  pair(r, ecLink);
  r += "}}\\par\n";
  // A sidenote, as the program writes one: its number, then its box.
  r += "\\pard Side anchor{\\*\\bkmkstart _sidenote1}{\\field{\\*\\fldinst {SEQ @sidenote@ \\\\* ARABIC}}"
       "{\\fldrslt 1}}{\\*\\bkmkend _sidenote1}{\\shp{\\*\\shpinst\\shpleft0\\shpright2000\\shptop0\\shpfhdr0"
       "\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpfblwtxt0{\\sp{\\sn shapeType}{\\sv 202}}"
       "{\\sp{\\sn fFitShapeToText}{\\sv 1}}{\\sp{\\sn posh}{\\sv 3}}{\\sp{\\sn posrelh}{\\sv 0}}{\\shptxt "
       "\\pard\\plain\\f0\\fs20{\\field{\\*\\fldinst REF _sidenote1}{\\fldrslt 1}} ";
  pair(r, ecSidenote);
  r += "\\par}}{\\shprslt}}\\par\n";
  // A text box over the text.
  r += "\\pard Box anchor{\\shp{\\*\\shpinst\\shpleft0\\shpright3000\\shptop0\\shpbottom900\\shpfhdr0"
       "\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpfblwtxt0{\\sp{\\sn shapeType}{\\sv 202}}"
       "{\\shptxt \\pard\\plain\\f0\\fs20 ";
  pair(r, ecBox);
  r += "\\par}}{\\shprslt}}\\par\n";
  r += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl ";
  AppendText(r, p[ecCells]);
  r += "\\cell ";
  AppendText(r, p[ecCells + 1]);
  r += "\\cell\\row\n\\trowd\\clmgf\\cellx3000\\clmrg\\cellx6000\\pard\\intbl ";
  pair(r, ecMerged);
  r += "\\cell\\cell\\row\n";
  for (int i : {int{ecBullets}, ecBullets + 1}) {
    r += "\\pard\\ls1\\fi-360\\li720 ";
    AppendText(r, p[i]);
    r += "\\par\n";
  }
  for (int i : {int{ecNumbers}, ecNumbers + 1}) {
    r += "\\pard\\ls2\\fi-360\\li720 ";
    AppendText(r, p[i]);
    r += "\\par\n";
  }
  return r + "\\pard{\\pict\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300 " + hex + "}\\par}";
}

// A document opened in the editor (which keeps its lengths in twips) exported to PDF: a 2x2 table with words in every cell, a bulleted
// and a numbered list. Every word is on the page, a cell's words on one line and the row's cells
// side by side at the columns' widths; a list's marker begins its line and its text is indented
// by the list's indent, not by the same number of screen pixels.
TEST_F(MainFormFixture, PdfExportKeepsTablesAndListsWithTheirWordsAndPlaces) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1"
      "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}"
      "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1"
      "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n"
      "\\pard\\f0\\fs24 Body line\\par\n"
      "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Alpha one\\cell Beta two\\cell\\row\n"
      "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Gamma three\\cell Delta four\\cell\\row\n"
      "\\pard\\ls1\\fi-360\\li720 Bulleted first\\par\n\\pard\\ls1\\fi-360\\li720 Bulleted second\\par\n"
      "\\pard\\ls2\\fi-360\\li720 Numbered first\\par\n\\pard\\ls2\\fi-360\\li720 Numbered second\\par\n"
      "\\pard Body end\\par}";
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is needed";
  const fs::path dir = Fresh("pdf_table");
  Write(dir / "source.rtf", rtf);
  Form->WMCopyData({u"prog", U(dir / "source.rtf")});
  ASSERT_EQ(Form->TabCount(), 1);
  TMemoryStream rvf;
  ASSERT_TRUE(Tab(0)->SaveRVFToStream(&rvf, false));
  TfPDF form(nullptr);
  TDlgForm::ShowModalHook = [](TDlgForm& F) {
    if (auto* pdf = dynamic_cast<TfPDF*>(&F)) pdf->btnSave->Click();
  };
  const struct TReset {
    ~TReset() { TDlgForm::ShowModalHook = nullptr; }
  } reset;
  const fs::path target = dir / "table.pdf";
  ASSERT_EQ(form.ShowModalEx(&rvf, U(target)), mrOk) << UnicodeToUtf8(form.LastError());

  // The words pdftotext finds, with their boxes.
  struct TWord {
    double X0, Y0, X1;
  };
  std::map<std::string, std::vector<TWord>> words;
  const std::string html = RunForOutput("pdftotext -bbox '" + target.string() + "' - 2>/dev/null");
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    TWord w{};
    char text[64] = {};
    double y1 = 0;
    if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]", &w.X0,
                    &w.Y0, &w.X1, &y1, text) == 5)
      words[text].push_back(w);
  }
  const auto word = [&](const std::string& Text, std::size_t Nth = 0) {
    const auto it = words.find(Text);
    if (it == words.end() || it->second.size() <= Nth) {
      ADD_FAILURE() << Text << " is missing from the page:\n" << html;
      return TWord{};
    }
    return it->second[Nth];
  };
  // One line, left to right: each word's box after the one before, on the same baseline.
  const auto oneLine = [&](std::initializer_list<TWord> Line, const std::string& What) {
    const TWord* before = nullptr;
    for (const TWord& w : Line) {
      if (before) {
        EXPECT_NEAR(w.Y0, before->Y0, 0.5) << What;
        EXPECT_GT(w.X0, before->X1) << What;
      }
      before = &w;
    }
  };
  const TWord body = word("Body"), alpha = word("Alpha"), one = word("one"), beta = word("Beta"), two = word("two"),
              gamma = word("Gamma"), three = word("three"), delta = word("Delta"), four = word("four");
  oneLine({alpha, one, beta, two}, "the first row");
  oneLine({gamma, three, delta, four}, "the second row");
  EXPECT_GT(gamma.Y0, alpha.Y0);
  EXPECT_NEAR(gamma.X0, alpha.X0, 0.5);
  EXPECT_NEAR(delta.X0, beta.X0, 0.5);
  // The second column begins 3000 twips (150 pt) after the first.
  EXPECT_NEAR(beta.X0 - alpha.X0, 150, 3);
  const struct {
    const char* Marker;
    const char* Word;
    std::size_t Nth, MarkerNth;
  } items[] = {{"•", "Bulleted", 0, 0}, {"•", "Bulleted", 1, 1}, {"1.", "Numbered", 0, 0}, {"2.", "Numbered", 1, 0}};
  for (const auto& item : items) {
    const TWord marker = word(item.Marker, item.MarkerNth), text = word(item.Word, item.Nth);
    const TWord last = word(item.Nth ? "second" : "first", item.Word[0] == 'B' ? 0 : 1);
    oneLine({marker, text, last}, std::string(item.Word) + " " + std::to_string(item.Nth));
    // The marker hangs 360 twips (18 pt) left of the text, which is 720 twips (36 pt) in.
    EXPECT_NEAR(marker.X0 - body.X0, 18, 1) << item.Marker;
    EXPECT_NEAR(text.X0 - body.X0, 36, 1) << item.Word;
  }
  word("end");
  Tab(0)->SetModified(/*Value=*/false);
}

// A document with Latin and Cyrillic text in its body, a header and a footer, a table with a merged
// cell, a bulleted and a numbered list, a footnote, an endnote, a link, a text box, a sidenote and a
// picture goes out through every entry of the Save As and Export lists as the window builds them (a
// format added later is in them too) and reads back with every character: through the program
// itself where it opens the format, else through another reader (PDF, and DOCX without the office
// suite). Text, the notes' and boxes' own text with it, comes back whole in the code page the
// chooser offers; a code page that cannot hold the text is written only after the question naming
// how many characters it loses, and keeps the rest. Readers of their own take every file: xmllint
// (XML, pages, whose links all lead to anchors they hold), iconv (text in its code page), qpdf,
// python-docx (paragraphs, the merged cell, the link's target, header, footer and notes) and the
// office suite (RTF and DOCX whole with their grid and link, pages as text). Text, pages and the
// PDF export form's layout carry no header or footer.
TEST_F(MainFormFixture, EveryFormatOfSaveAsAndExportReadsBackWithEveryCharacter) {
  const fs::path dir = Fresh("every_format");
  const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  const bool suite = !FindOfficeSuite().empty() && RegisterOfficeConverters(TAVRELO_CONVERTER_DIR);
  RemakeWithPdfExport();
  // The export form's Export pressed; the code page chooser's OK pressed on the code page it
  // offers, or on Chosen.
  int offered = 0, chosen = 0;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    if (auto* pdf = dynamic_cast<TfPDF*>(&F)) return pdf->btnSave->Click();
    auto* list = dynamic_cast<TfrmRVList*>(&F);
    if (!list) return;
    offered = list->GetItemIndex() >= 0 ? static_cast<int>(list->ItemValue(list->GetItemIndex())) : 0;
    for (int i = 0; chosen && i < list->Count(); ++i)
      if (list->ItemValue(i) == chosen) list->SetItemIndex(i);
    list->PressOk();
  };
  const struct TReset {
    ~TReset() { TDlgForm::ShowModalHook = nullptr; }
  } reset;

  Write(dir / "source.rtf", EveryContentRtf());
  Form->WMCopyData({u"prog", U(dir / "source.rtf")});
  ASSERT_EQ(Form->TabCount(), 1);
  TCustomViroZereEdit* source = Tab(0);
  TDeepContent original;
  CollectTab(Probe(Form).Editors().at(0), original);
  for (const char16_t* phrase : EveryContentPhrases)
    ASSERT_NE(original.Text.find(UnicodeToUtf8(phrase)), std::string::npos) << original.Text;
  ASSERT_EQ(original.Tables, 1);
  ASSERT_EQ(original.Pictures, 1);
  const UnicodeString documentText = Utf8ToUnicode(original.Text);

  // A DOCX read by its own parts' text, for a machine without the office suite.
  Write(dir / "docx_text.py",
        "import re, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for n in z.namelist():\n"
        "    if n.startswith('word/media/'): print('<picture>')\n"
        "    if n.startswith('word/') and n.endswith('.xml'):\n"
        "        x = z.read(n).decode('utf-8')\n"
        "        for p in re.findall(r'<w:p[ >].*?</w:p>', x, re.S):\n"
        "            print(''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', p)))\n");
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";

  // A DOCX as python-docx reads it: its paragraphs, table rows (a cell merged across columns in each
  // column it covers), link targets, header and footer, and the notes' parts' text.
  Write(dir / "docx_parts.py",
        "import re, sys, docx\n"
        "d = docx.Document(sys.argv[1])\n"
        "for p in d.paragraphs: print('P|' + p.text)\n"
        "for t in d.tables:\n"
        "    for r in t.rows: print('R|' + '|'.join(c.text for c in r.cells))\n"
        "for rel in d.part.rels.values():\n"
        "    if rel.reltype.endswith('/hyperlink'): print('L|' + rel.target_ref)\n"
        "for a in re.findall(r'<w:hyperlink [^>]*w:anchor=\"([^\"]*)\"', d.part.blob.decode('utf-8')):\n"
        "    print('L|#' + a)\n"
        "for s in d.sections:\n"
        "    print('H|' + '/'.join(p.text for p in s.header.paragraphs))\n"
        "    print('F|' + '/'.join(p.text for p in s.footer.paragraphs))\n"
        "for part in d.part.package.iter_parts():\n"
        "    if str(part.partname) in ('/word/footnotes.xml', '/word/endnotes.xml', '/word/document.xml'):\n"
        "        x = part.blob.decode('utf-8')\n"
        "        for p in re.findall(r'<w:p[ >].*?</w:p>', x, re.S):\n"
        "            print('N|' + ''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', p)))\n");
  const bool docxReader = std::system((python + " -c 'import docx' > /dev/null 2>&1").c_str()) == 0;
  if (!docxReader) std::printf("python-docx is not installed: DOCX not read by it\n");
  // The links of a page that lead to no anchor of it.
  Write(dir / "page_links.py",
        "import re, sys\n"
        "x = open(sys.argv[1], encoding='latin-1').read()\n"
        "names = set(re.findall(r'(?:name|id)=\"?([^\" >]+)', x))\n"
        "for h in re.findall(r'href=\"#([^\"]*)\"', x):\n"
        "    if h not in names: print('#' + h)\n");
  // The files the office suite reads after the loop (RTF, DOCX, pages), with what each is to carry.
  struct TOfficeRead {
    fs::path File;
    std::vector<std::string> Expected;
    bool Page;
  };
  std::vector<TOfficeRead> officeRead;

  TBoxes& boxes = *Boxes;
  std::set<std::pair<int, int>> done;  // (format, custom pair) written already
  std::set<int> formats;
  int entryNo = 0;
  struct TList {
    bool SaveAs;
    UnicodeString Filter;
    std::vector<int> Mapping;
  } lists[2] = {{true, {}, {}}, {false, {}, {}}};
  lists[0].Filter = GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, lists[0].Mapping,
                                  Probe(Form).rvActionSaveAs1()->CustomFilter, Form->ControlPanel(), nullptr);
  lists[1].Filter = GetSaveFilter(Probe(Form).rvActionExport1()->Filter, lists[1].Mapping,
                                  Probe(Form).rvActionExport1()->CustomFilter, Form->ControlPanel(), nullptr);
  for (const TList& list : lists) {
    const UnicodeString& filter = list.Filter;
    const std::vector<int>& mapping = list.Mapping;
    std::vector<UnicodeString> parts;
    for (std::size_t from = 0;;) {
      const std::size_t bar = filter.find(u'|', from);
      parts.push_back(filter.substr(from, bar == UnicodeString::npos ? UnicodeString::npos : bar - from));
      if (bar == UnicodeString::npos) break;
      from = bar + 1;
    }
    ASSERT_EQ(parts.size(), 2 * mapping.size()) << UnicodeToUtf8(filter);
    for (int k = 0; k < static_cast<int>(mapping.size()); ++k) {
      TrvFileExportFilter format;
      int index = 0;
      GetSaveFormatFromFilterIndex(mapping, k, format, index);
      if (!done.insert({format, format == ffeCustom ? index : 0}).second) continue;
      formats.insert(format);
      // The entry's first pattern names the extension ("*.doc;*.dot": doc).
      const UnicodeString patterns = parts[2 * static_cast<std::size_t>(k) + 1];
      const std::string ext = UnicodeToUtf8(patterns.substr(2, patterns.find(u';') - 2));
      const std::string entry = UnicodeToUtf8(parts[2 * static_cast<std::size_t>(k)]);
      // Text in a one-byte code page twice: in the code page offered, and in one that cannot
      // hold the Cyrillic.
      for (const int codePage : format == ffeTextANSI ? std::vector<int>{0, 1252} : std::vector<int>{0}) {
        SCOPED_TRACE(entry + (codePage ? " in code page " + std::to_string(codePage) : std::string()));
        const fs::path file = dir / ("entry" + std::to_string(++entryNo) + "." + ext);
        FileDialogHook = [&](TFileDialogRequest& r) {
          r.FileName = U(file);
          r.FilterIndex = k + 1;
          return true;
        };
        chosen = codePage;
        offered = 0;
        boxes.Texts.clear();
        boxes.Answers = {IDYES, IDYES, IDYES};
        // The person comes back to the document's tab first: the commands act on the current
        // tab, and the file read back last opened a tab of its own.
        Probe(Form).SRVTabSet1()->SetTabIndex(0);
        ASSERT_EQ(Form->ActiveTabEditor()->GetViroZereEdit(), source);
        if (list.SaveAs) {
          ASSERT_TRUE(Probe(Form).rvActionSaveAs1()->SaveAs(source)) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
        } else {
          Probe(Form).rvActionExport1()->ExecuteTarget(source);
        }
        ASSERT_TRUE(fs::exists(file)) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
        // The entry is its format's record of the table: its masks name the file, and the roads
        // that open a file by what it holds (the command line, a hand-over, a drop) take the same
        // record.
        if (format != ffeCustom) {
          const TRVADocumentFormat* record = FormatOfSaveEntry(format);
          ASSERT_NE(record, nullptr);
          EXPECT_TRUE(MasksHold(record->Masks, Utf8ToUnicode("*." + ext))) << UnicodeToUtf8(record->Masks);
          if (record->Detect) {
            EXPECT_EQ(DetectFileType(U(file)), record->Type);
          }
        }
        // The phrases a code page cannot hold are lost, after the question naming how many
        // characters (each written as "?").
        // Text and pages have no header or footer, nor has the PDF export form's layout.
        std::vector<std::string> expected, lost;
        const int written = codePage ? codePage : offered;
        const bool text = format == ffeTextANSI || format == ffeTextUnicode;
        const bool page = ext == "htm" || ext == "html";
        const bool bands = !text && !page && ext != "pdf";
        for (int at = 0; at < static_cast<int>(std::size(EveryContentPhrases)); ++at) {
          const char16_t* phrase = EveryContentPhrases[at];
          if (!bands && at >= ecHeader) continue;
          const bool holds =
              format != ffeTextANSI || CountUnmappableCharacters(static_cast<TRVCodePage>(written), phrase) == 0;
          (holds ? expected : lost).push_back(UnicodeToUtf8(phrase));
        }
        // Readers of their own take the file without a complaint and find what it is to carry.
        const auto expectAll = [&](const std::string& Reader, const std::string& Read) {
          for (const std::string& phrase : expected)
            EXPECT_NE(Read.find(phrase), std::string::npos) << phrase << " is missing from " << Reader << ":\n" << Read;
        };
        int status = 0;
        if (ext == "xml") {
          const std::string said = RunForOutput("xmllint --noout '" + file.string() + "' 2>&1", status);
          EXPECT_EQ(status, 0) << said;
        }
        if (page) {
          const std::string said = RunForOutput("xmllint --html --noout '" + file.string() + "' 2>&1", status);
          EXPECT_EQ(status, 0) << said;
          // Every link within the page leads to an anchor the page holds.
          const std::string dead =
              RunForOutput(python + " '" + (dir / "page_links.py").string() + "' '" + file.string() + "' 2>&1", status);
          EXPECT_EQ(status, 0) << dead;
          EXPECT_EQ(dead, "") << "links to no anchor of the page";
        }
        if (text) {
          const std::string encoding = format == ffeTextUnicode ? "UTF-16"
                                       : written == 65001       ? "UTF-8"
                                                                : "CP" + std::to_string(written);
          expectAll("iconv", RunForOutput("iconv -f " + encoding + " -t UTF-8 '" + file.string() + "'", status));
          EXPECT_EQ(status, 0) << encoding;
        }
        if (ext == "pdf") {
          const std::string said = RunForOutput("qpdf --check '" + file.string() + "' 2>&1", status);
          EXPECT_EQ(status, 0) << said;
        }
        if (ext == "docx" && docxReader) {
          const std::string read =
              RunForOutput(python + " '" + (dir / "docx_parts.py").string() + "' '" + file.string() + "' 2>&1", status);
          EXPECT_EQ(status, 0) << read;
          expectAll("python-docx", read);
          const std::string merged =
              UnicodeToUtf8(EveryContentPhrases[ecMerged]) + ", " + UnicodeToUtf8(EveryContentPhrases[ecMerged + 1]);
          EXPECT_NE(read.find("R|" + merged + "|" + merged + "\n"), std::string::npos) << "the merged cell:\n" << read;
          EXPECT_NE(read.find("L|" + std::string(EveryContentLink) + "\n"), std::string::npos) << read;
          EXPECT_EQ(read.find("L|#"), std::string::npos) << "a link within the document:\n" << read;
        }
        if (ext == "rtf" || ext == "docx" || page) officeRead.push_back({file, expected, page});
        if (format == ffeTextANSI) {
          EXPECT_EQ(CountUnmappableCharacters(static_cast<TRVCodePage>(offered), documentText), 0u)
              << "the chooser offered code page " << offered;
          const std::string bytes = ReadWholeFile(file);
          const auto replaced = std::count(bytes.begin(), bytes.end(), '?');
          const bool asked = std::any_of(boxes.Texts.begin(), boxes.Texts.end(), [&](const std::string& t) {
            return t.find(std::to_string(replaced)) != std::string::npos;
          });
          EXPECT_EQ(asked, replaced > 0) << replaced << " replaced; "
                                         << (boxes.Texts.empty() ? "" : boxes.Texts.back());
          EXPECT_EQ(replaced > 0, !lost.empty());
        }
        // Read back: by the program where it opens the format, else by another reader.
        TDeepContent back;
        if (ext == "pdf") {
          if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) {
            std::printf("pdftotext is not installed: %s not read back\n", entry.c_str());
            continue;
          }
          back.Text = RunForOutput("pdftotext '" + file.string() + "' - 2>/dev/null");
        } else if (ext == "docx" && !suite) {
          back.Text = RunForOutput(python + " '" + (dir / "docx_text.py").string() + "' '" + file.string() + "'");
          for (std::size_t at = back.Text.find("<picture>"); at != std::string::npos;
               at = back.Text.find("<picture>", at + 1))
            ++back.Pictures;
          back.Tables = back.Text.find("Left cell") != std::string::npos;
        } else if (format == ffeTextANSI) {
          // Opened as the person opens a text file of a code page: the Open dialog's text entry,
          // the chooser answered with the code page it was written in.
          std::vector<int> open;
          GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, open, Probe(Form).rvActionOpen1()->CustomFilter,
                        Form->ControlPanel(), nullptr);
          const int textEntry = static_cast<int>(std::find(open.begin(), open.end(), ffiTextANSI) - open.begin()) + 1;
          ASSERT_LE(textEntry, static_cast<int>(open.size()));
          FileDialogHook = [&](TFileDialogRequest& r) {
            r.FileName = U(file);
            r.FilterIndex = textEntry;
            return true;
          };
          chosen = written;
          const int tabs = Form->TabCount();
          Form->OpenDocument(nullptr);
          ASSERT_EQ(Form->TabCount(), tabs + 1) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
          CollectTab(Form->ActiveTabEditor(), back);
        } else {
          const int tabs = Form->TabCount();
          boxes.Texts.clear();
          Form->WMCopyData({u"prog", U(file)});
          ASSERT_EQ(Form->TabCount(), tabs + 1) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
          CollectTab(Probe(Form).Editors().at(static_cast<std::size_t>(tabs)), back);
        }
        for (const std::string& phrase : expected)
          EXPECT_NE(back.Text.find(phrase), std::string::npos) << phrase << " is missing from:\n" << back.Text;
        for (const std::string& phrase : lost)
          EXPECT_EQ(back.Text.find(phrase), std::string::npos) << phrase << " came back from code page " << codePage;
        if (!text && ext != "pdf") {
          EXPECT_EQ(back.Tables, 1) << back.Text;
          EXPECT_GE(back.Pictures, 1) << back.Text;
        }
      }
    }
  }
  // The office suite reads RTF and DOCX with their headers, footers, notes, boxes, table grid and
  // link (from its flat document), and pages as text.
  if (FindOfficeSuite().empty()) {
    std::printf("the office suite is not installed: RTF, DOCX and pages not read by it\n");
  } else {
    Write(dir / "fodt_text.py",
          "import sys\n"
          "import xml.etree.ElementTree as ET\n"
          "T = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
          "B = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'\n"
          "root = ET.parse(sys.argv[1]).getroot()\n"
          "for p in root.iter():\n"
          "    if p.tag in (T + 'p', T + 'h'): print(''.join(p.itertext()))\n"
          "for t in root.iter(B + 'table'):\n"
          "    print('table rows=%d covered=%d' % (len(list(t.iter(B + 'table-row'))),\n"
          "          len(list(t.iter(B + 'covered-table-cell')))))\n"
          "for a in root.iter(T + 'a'): print('link ' + a.get('{http://www.w3.org/1999/xlink}href', ''))\n");
    for (const bool pages : {false, true}) {
      std::string files;
      for (const TOfficeRead& r : officeRead)
        if (r.Page == pages) files += " '" + r.File.string() + "'";
      if (files.empty()) continue;
      int status = 0;
      const std::string said = RunForOutput(
          "cd '" + dir.string() + "' && timeout 300 " + OfficeSuiteCommand(dir.string() + "/office-profile") +
              " --headless --convert-to " + (pages ? "'txt:Text (encoded):UTF8'" : "fodt") + " --outdir '" +
              (dir / "office").string() + "'" + files + " 2>&1",
          status);
      ASSERT_EQ(status, 0) << said;
      for (const TOfficeRead& r : officeRead) {
        if (r.Page != pages) continue;
        SCOPED_TRACE("the office suite reading " + r.File.filename().string());
        const fs::path out = dir / "office" / r.File.filename().replace_extension(pages ? ".txt" : ".fodt");
        const std::string read =
            pages ? ReadWholeFile(out)
                  : RunForOutput(python + " '" + (dir / "fodt_text.py").string() + "' '" + out.string() + "' 2>&1",
                                 status);
        for (const std::string& phrase : r.Expected)
          EXPECT_NE(read.find(phrase), std::string::npos) << phrase << " is missing from:\n" << read;
        if (!pages) {
          EXPECT_NE(read.find("table rows=2 covered=1"), std::string::npos) << read;
          EXPECT_NE(read.find("link " + std::string(EveryContentLink)), std::string::npos) << read;
          EXPECT_EQ(read.find("link #"), std::string::npos) << "a link within the document:\n" << read;
        }
      }
    }
  }
  // The program's own writers are all among them.
  for (const TrvFileExportFilter f : {ffeRVF, ffeRTF, ffeXML, ffeTextANSI, ffeTextUnicode, ffeHTMLCSS, ffeDocX})
    EXPECT_TRUE(formats.count(f)) << "format " << f << " is in neither list";
  EXPECT_TRUE(formats.count(ffePDF)) << "PDF is not in the export list";
  // Open lists every entry of the table's formats.
  std::vector<int> open;
  GetOpenFilter(Probe(Form).rvActionOpen1()->Filter, open, Probe(Form).rvActionOpen1()->CustomFilter,
                Form->ControlPanel(), nullptr);
  for (const TRVADocumentFormat& f : DocumentFormats())
    for (const TRVADialogEntry& e : f.OpenEntries)
      if (e.Place > 0) {
        EXPECT_EQ(std::count(open.begin(), open.end(), e.Format), 1) << "open entry " << e.Format;
      }
  for (int i = 0; i < Form->TabCount(); ++i) Tab(i)->SetModified(/*Value=*/false);
}

// A link to a web site typed without its scheme ("www.example.org", as the editor makes one of an
// address typed in the text) is written as the address it opens ("http://www.example.org") by
// every entry of Save As and Export that writes another program's format, PDF export among them;
// an address with its scheme, a mail address, a file and a bookmark are written as they are. Tools
// of their own read the links back (a PDF links addresses only); the program's own formats keep the
// document's targets.
TEST_F(MainFormFixture, ALinkTypedWithoutItsSchemeIsWrittenAsTheAddressItOpensOnEveryRoad) {
  const fs::path dir = Fresh("link_forms");
  const auto pressed = RemakeWithPdfExportPressed();
  const struct {
    const char16_t* Target;
    const char* Written;
    bool Address;
  } forms[] = {
      {u"https://example.org/a?b=1", "https://example.org/a?b=1", true},
      {u"www.example.org", "http://www.example.org", true},
      {u"WWW.example.org/page", "http://WWW.example.org/page", true},
      {u"ftp.example.org/pub", "ftp://ftp.example.org/pub", true},
      {u"mailto:someone@example.org", "mailto:someone@example.org", true},
      {u"docs/readme.txt", "docs/readme.txt", false},
      {u"#name", "#name", false},
  };
  TCustomViroZereEdit* source = Tab(0);
  TFontInfos* styles = source->GetStyle()->TextStyles();
  styles->Add()->Assign(styles->Items(0));
  const int linkStyle = styles->Count() - 1;
  styles->Items(linkStyle)->Jump = true;
  source->Clear();
  std::vector<std::string> targets, written, addresses;
  for (const auto& f : forms) {
    source->AddNL(u"Go to ", 0, 0);
    source->AddNL(u"link " + IntToStr(static_cast<int>(targets.size()) + 1), linkStyle, -1, f.Target);
    targets.push_back(UnicodeToUtf8(f.Target));
    written.push_back(f.Written);
    if (f.Address) addresses.push_back(f.Written);
  }
  source->AddNL(u"The end", 0, 0);
  source->Format();
  const auto linksOf = [](TCustomViroZereEdit* Edit) {
    std::vector<std::string> r;
    for (int i = 0; i < Edit->GetItemCount(); ++i)
      if (Edit->GetItemStyle(i) >= 0 && Edit->GetStyle()->TextStyles()->Items(Edit->GetItemStyle(i))->Jump)
        r.push_back(UnicodeToUtf8(Edit->GetRVData()->GetItemTag(i)));
    return r;
  };
  ASSERT_EQ(linksOf(source), targets);
  // Each capture of Pattern in Text, in order; a slash ending an address is the office suite's
  // (as it writes "http://host/" for "http://host").
  const auto all = [](const std::string& Text, const char* Pattern) {
    std::vector<std::string> r;
    const std::regex re(Pattern);
    for (auto it = std::sregex_iterator(Text.begin(), Text.end(), re); it != std::sregex_iterator(); ++it) {
      std::string link = (*it)[1];
      if (link.ends_with('/')) link.pop_back();
      r.push_back(link);
    }
    return r;
  };
  const auto have = [](const char* Tool) {
    return std::system((std::string("command -v ") + Tool + " > /dev/null 2>&1").c_str()) == 0;
  };
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  Write(dir / "docx_links.py",
        "import docx, sys\n"
        "from docx.oxml.ns import qn\n"
        "d = docx.Document(sys.argv[1])\n"
        "for h in d.element.body.iter(qn('w:hyperlink')):\n"
        "    rid = h.get(qn('r:id'))\n"
        "    print('link=' + (d.part.rels[rid].target_ref if rid else '#' + (h.get(qn('w:anchor')) or '')))\n");
  int status = 0;
  RunForOutput(python + " -c 'import docx' 2>/dev/null", status);
  const bool pythonDocx = status == 0;

  TBoxes& boxes = *Boxes;
  std::set<int> done;
  int entryNo = 0;
  for (const bool saveAs : {true, false}) {
    std::vector<int> mapping;
    if (saveAs)
      GetSaveFilter(Probe(Form).rvActionSaveAs1()->Filter, mapping, Probe(Form).rvActionSaveAs1()->CustomFilter,
                    Form->ControlPanel(), nullptr);
    else
      GetSaveFilter(Probe(Form).rvActionExport1()->Filter, mapping, Probe(Form).rvActionExport1()->CustomFilter,
                    Form->ControlPanel(), nullptr);
    for (int k = 0; k < static_cast<int>(mapping.size()); ++k) {
      TrvFileExportFilter format;
      int index = 0;
      GetSaveFormatFromFilterIndex(mapping, k, format, index);
      // Text carries no links; the office suite's other formats are its own writer's.
      if (format == ffeTextANSI || format == ffeTextUnicode || format == ffeCustom || !done.insert(format).second)
        continue;
      const TRVADocumentFormat* record = FormatOfSaveEntry(format);
      ASSERT_NE(record, nullptr) << format;
      const UnicodeString masks = record->Masks;
      const std::string ext = UnicodeToUtf8(masks.substr(2, masks.find(u';') - 2));
      const fs::path file = dir / ("entry" + std::to_string(++entryNo) + "." + ext);
      SCOPED_TRACE(file.filename().string());
      FileDialogHook = [&](TFileDialogRequest& r) {
        r.FileName = U(file);
        r.FilterIndex = k + 1;
        return true;
      };
      boxes.Texts.clear();
      boxes.Answers = {IDYES, IDYES};
      // Back on the document's tab, as the person would be: the file read back opened its own.
      Probe(Form).SRVTabSet1()->SetTabIndex(0);
      ASSERT_EQ(Form->ActiveTabEditor()->GetViroZereEdit(), source);
      if (saveAs) {
        ASSERT_TRUE(Probe(Form).rvActionSaveAs1()->SaveAs(source)) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
      } else {
        Probe(Form).rvActionExport1()->ExecuteTarget(source);
      }
      ASSERT_TRUE(fs::exists(file)) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
      const std::string quoted = "'" + file.string() + "'";
      if (format == ffeRVF || format == ffeXML) {
        const int tabs = Form->TabCount();
        Form->WMCopyData({u"prog", U(file)});
        ASSERT_EQ(Form->TabCount(), tabs + 1) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
        EXPECT_EQ(linksOf(Tab(tabs)), targets);
      } else if (format == ffeHTMLCSS || format == ffeHTML) {
        EXPECT_EQ(
            all(RunForOutput("xmllint --html --xpath '//a/@href' " + quoted + " 2>/dev/null"), "href=\"([^\"]*)\""),
            written);
      } else if (format == ffeRTF) {
        if (!have("soffice")) {
          std::printf("the office suite is not installed: the RTF links were not read back\n");
          continue;
        }
        const std::string convert =
            "cd '" + dir.string() + "' && timeout 180 " + OfficeSuiteCommand(dir.string() + "/profile") +
            " --headless --convert-to html --outdir '" + dir.string() + "' " + quoted + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(convert.c_str()), 0);
        const fs::path html = fs::path(file).replace_extension(".html");
        EXPECT_EQ(all(RunForOutput("xmllint --html --xpath '//a/@href' '" + html.string() + "' 2>/dev/null"),
                      "href=\"([^\"]*)\""),
                  written);
      } else if (format == ffeDocX) {
        if (!pythonDocx) {
          std::printf("python-docx is not installed: the DOCX links were not read back\n");
          continue;
        }
        EXPECT_EQ(all(RunForOutput(python + " '" + (dir / "docx_links.py").string() + "' " + quoted), "link=(.*)"),
                  written);
      } else if (format == ffePDF) {
        EXPECT_EQ(all(RunForOutput("qpdf --json " + quoted), "\"/URI\": \"(?:u:)?([^\"]*)\""), addresses);
      } else {
        ADD_FAILURE() << "format " << format << " writes links no reader here reads back";
      }
    }
  }
  for (const TrvFileExportFilter f : {ffeRVF, ffeRTF, ffeXML, ffeHTMLCSS, ffeHTML, ffeDocX, ffePDF})
    EXPECT_TRUE(done.count(f)) << "format " << f << " is in neither list";
  for (int i = 0; i < Form->TabCount(); ++i) Tab(i)->SetModified(/*Value=*/false);
}

// The bytes of each picture of a document, in order.
std::vector<std::string> PicturesOf(TCustomViroZereEdit* E) {
  std::vector<std::string> r;
  for (int i = 0; i < E->GetItemCount(); ++i)
    if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(E->GetRVData()->GetItem(i)))
      r.push_back(photo_samples::BytesOf(g->GetImage()));
  return r;
}

// The sizes ("350x350") of the pictures pdfimages lists in a PDF file, which qpdf must take whole.
std::multiset<std::string> PdfImageSizes(const fs::path& Pdf) {
  int status = 0;
  const std::string checked = RunForOutput("qpdf --check '" + Pdf.string() + "' 2>&1", status);
  EXPECT_EQ(status, 0) << checked;
  std::istringstream listed(RunForOutput("pdfimages -list '" + Pdf.string() + "' 2>&1", status));
  EXPECT_EQ(status, 0);
  std::multiset<std::string> sizes;
  std::string line;
  for (int n = 0; std::getline(listed, line); ++n) {
    std::istringstream fields(line);
    std::string pageNo, num, type, width, height;
    if (n >= 2 && fields >> pageNo >> num >> type >> width >> height) sizes.insert(width + "x" + height);
  }
  return sizes;
}

// A page with photographs (a PNG of about 360 KB and a JPEG of about a megabyte, noise that does
// not compress: past every buffer of the readers and writers) goes the roads a person takes: the
// pictures inserted from their files, the page saved in each of the program's formats, each file
// opened by name into a tab of its own, where the pictures are byte for byte those inserted, saved
// again from that tab and read again, and the page exported to PDF, which qpdf takes and where
// pdfimages finds both pictures at their sizes. Where the office suite is installed, its own RTF
// and DOCX of the page open the same way with both pictures.
TEST_F(MainFormFixture, APageWithPhotosGoesThroughEveryFormatAndIntoPdf) {
  const fs::path dir = Fresh("photos");
  const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  const bool suite = !FindOfficeSuite().empty() && RegisterOfficeConverters(TAVRELO_CONVERTER_DIR);
  const auto pressed = RemakeWithPdfExportPressed();
  const std::string png = photo_samples::NoisePng(350, 350), jpeg = photo_samples::NoiseJpeg(800, 600);
  ASSERT_GT(png.size(), 300000u);
  ASSERT_GT(jpeg.size(), 900000u);
  Write(dir / "photo.png", png);
  Write(dir / "photo.jpg", jpeg);
  TCustomViroZereEdit* page = Tab(0);
  page->InsertText(u"A page with photos ", /*CaretBefore=*/false);
  ASSERT_TRUE(page->InsertGraphicFiles({U(dir / "photo.png"), U(dir / "photo.jpg")}, false, false));
  const std::vector<std::string> inserted{png, jpeg};
  ASSERT_TRUE(PicturesOf(page) == inserted);
  const struct {
    const char* Ext;
    TrvFileSaveFilter Format;
  } formats[] = {{"rtf", ffeRTF}, {"rvf", ffeRVF}, {"xml", ffeXML}, {"html", ffeHTMLCSS}, {"docx", ffeDocX}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.Ext);
    const fs::path file = dir / (std::string("photos.") + f.Ext);
    ASSERT_TRUE(SaveAsFormat(page, file, f.Format));
    if (f.Format == ffeDocX) {
      // Read by the office suite below where it is installed; here, the pictures as parts.
      int status = 0;
      const std::string media = RunForOutput("unzip -Z1 '" + file.string() + "' 'word/media/*'", status);
      EXPECT_EQ(status, 0) << media;
      std::istringstream names(media);
      std::string parts;
      for (std::string name; std::getline(names, name);)
        parts += RunForOutput("unzip -p '" + file.string() + "' '" + name + "'");
      EXPECT_TRUE(parts == png + jpeg) << media;
      continue;
    }
    TCustomViroZereEdit* opened = OpenIntoTab(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(PicturesOf(opened) == inserted);
    const fs::path again = dir / (std::string("again.") + f.Ext);
    ASSERT_TRUE(SaveAsFormat(opened, again, f.Format));
    TCustomViroZereEdit* reopened = OpenIntoTab(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(PicturesOf(reopened) == inserted);
  }
  // The PDF export of the page last read, as the Export command writes it.
  const fs::path pdf = dir / "photos.pdf";
  ASSERT_TRUE(ExportPdf(Form->ActiveInnerEditor(), pdf));
  EXPECT_EQ(PdfImageSizes(pdf), (std::multiset<std::string>{"350x350", "800x600"}));
  // The office suite's own RTF and DOCX of the page: both pictures, at their sizes.
  if (suite) {
    int status = 0;
    // The suite's DOCX made from the program's RTF, and its RTF from the program's DOCX.
    for (const auto& [to, from] : {std::pair{"docx", "photos.rtf"}, std::pair{"rtf", "photos.docx"}}) {
      const std::string said =
          RunForOutput("cd '" + dir.string() + "' && timeout 300 " +
                           OfficeSuiteCommand(dir.string() + "/office-profile") + " --headless --convert-to " + to +
                           " --outdir '" + (dir / "office").string() + "' '" + (dir / from).string() + "' 2>&1",
                       status);
      ASSERT_EQ(status, 0) << said;
    }
    for (const char* name : {"photos.docx", "photos.rtf"}) {
      SCOPED_TRACE(std::string("the office suite's ") + name);
      TCustomViroZereEdit* opened = OpenIntoTab(dir / "office" / name);
      ASSERT_NE(opened, nullptr);
      std::multiset<std::string> shown;
      for (int i = 0; i < opened->GetItemCount(); ++i)
        if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(opened->GetRVData()->GetItem(i))) {
          const TPixelImage px = g->GetImage()->ToPixels();
          shown.insert(std::to_string(px.Width) + "x" + std::to_string(px.Height));
        }
      EXPECT_EQ(shown, (std::multiset<std::string>{"350x350", "800x600"}));
    }
  } else {
    std::printf("the office suite is not installed: its own RTF and DOCX of the page not read\n");
  }
  for (int i = 0; i < Form->TabCount(); ++i) Tab(i)->SetModified(/*Value=*/false);
}

// A photograph of several megabytes (a PNG of about 6 MB and a JPEG of about 4 MB, 1600 x 1200
// pixels each) inserted from its file goes out through every writer, and what each wrote is read by
// a program of its own: the DOCX by python-docx, which finds both pictures byte for byte; the HTML by
// xmllint, its pictures beside it by identify; the PDF export and the print to a PDF file by qpdf,
// pdfinfo and pdfimages; the RTF, the native format and the XML by opening them into a tab.
TEST_F(MainFormFixture, APhotographOfSeveralMegabytesGoesOutThroughEveryWriterAndIntoPrint) {
  const fs::path dir = Fresh("large-photos");
  const TScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  const auto pressed = RemakeWithPdfExportPressed();
  const std::string png = photo_samples::NoisePng(1600, 1200), jpeg = photo_samples::NoiseJpeg(1600, 1200, 3);
  ASSERT_GT(png.size(), std::size_t{5} << 20);
  ASSERT_GT(jpeg.size(), std::size_t{3} << 20);
  const fs::path pngFile = dir / "photo.png", jpegFile = dir / "photo.jpg";
  Write(pngFile, png);
  Write(jpegFile, jpeg);
  TCustomViroZereEdit* page = Tab(0);
  page->InsertText(u"Large photos ", /*CaretBefore=*/false);
  ASSERT_TRUE(page->InsertGraphicFiles({U(pngFile), U(jpegFile)}, false, false));
  const std::vector<std::string> inserted{png, jpeg};
  ASSERT_TRUE(PicturesOf(page) == inserted);
  int status = 0;
  const auto run = [&status](const std::string& Command) { return RunForOutput(Command + " 2>&1", status); };
  const std::multiset<std::string> both{"1600x1200", "1600x1200"};
  for (const auto& [ext, format] : {std::pair{"rtf", ffeRTF}, std::pair{"rvf", ffeRVF}, std::pair{"xml", ffeXML},
                                    std::pair{"html", ffeHTMLCSS}, std::pair{"docx", ffeDocX}}) {
    SCOPED_TRACE(ext);
    const fs::path file = dir / (std::string("large.") + ext);
    ASSERT_TRUE(SaveAsFormat(page, file, format));
    if (format == ffeDocX) {
      // The index among the source files of each inline picture's part, in the order they stand.
      const std::string found =
          run("/usr/bin/python3 -c 'import docx, sys\n"
              "d = docx.Document(sys.argv[1])\n"
              "embeds = [s._inline.graphic.graphicData.pic.blipFill.blip.embed for s in d.inline_shapes]\n"
              "sources = [open(n, \"rb\").read() for n in sys.argv[2:]]\n"
              "print(\" \".join(str(sources.index(d.part.related_parts[e].blob)) for e in embeds))' '" +
              file.string() + "' '" + pngFile.string() + "' '" + jpegFile.string() + "'");
      EXPECT_EQ(status, 0) << found;
      EXPECT_EQ(found, "0 1\n");
    } else if (format == ffeHTMLCSS) {
      const std::string checked = run("xmllint --html --noout '" + file.string() + "'");
      EXPECT_EQ(status, 0) << checked;
      std::multiset<std::string> shown;
      for (const char* n : {"1", "2"}) {
        std::string src =
            run("xmllint --html --xpath 'string((//img)[" + std::string(n) + "]/@src)' '" + file.string() + "'");
        while (!src.empty() && src.back() == '\n') src.pop_back();
        shown.insert(run("identify -format '%wx%h' '" + (dir / src).string() + "'"));
      }
      EXPECT_EQ(shown, both);
    } else {
      TCustomViroZereEdit* opened = OpenIntoTab(file);
      ASSERT_NE(opened, nullptr);
      EXPECT_TRUE(PicturesOf(opened) == inserted);
    }
  }
  // The PDF export of the page, and the page printed to a PDF file.
  const fs::path exported = dir / "exported.pdf", printed = dir / "printed.pdf";
  ASSERT_TRUE(ExportPdf(page, exported));
  EXPECT_EQ(PdfImageSizes(exported), both);
  PrintDialogHook = [&](TPrintDialogRequest& r) {
    r.OutputFileName = U(printed);
    return true;
  };
  EXPECT_TRUE(Probe(Form).srvActionPrint1()->Print(Probe(Form).Editors().at(0)));
  PrintDialogHook = nullptr;
  ASSERT_TRUE(fs::exists(printed));
  EXPECT_EQ(PdfImageSizes(printed), both);
  const std::string info = run("pdfinfo '" + printed.string() + "'");
  EXPECT_EQ(status, 0) << info;
  for (int i = 0; i < Form->TabCount(); ++i) Tab(i)->SetModified(/*Value=*/false);
}

}  // namespace main_form_test
