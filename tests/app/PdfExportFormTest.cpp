// The PDF export form: documents exported with the chosen page size, orientation and margins, read
// back by independent readers (qpdf, pdfinfo, pdftotext); refused margins, a cancel and a failure
// never destroy an existing target, and the document's own title and author are its information.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/frmPDF.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVNoteItems.h"
#include "engine/print/RVReportHelper.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuiSession.h"
#include "support/FileSums.h"
#include "support/NoteSamples.h"
#include "support/Patience.h"
#include "support/PictureSamples.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAListActions.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

namespace fs = std::filesystem;

std::string PdfRun(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool PdfHaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The value of a "Key:  value" line of pdfinfo.
std::string PdfInfoValue(const std::string& info, const std::string& key) {
  const auto at = info.find("\n" + key + ":");
  const std::string from = at == std::string::npos ? (info.rfind(key + ":", 0) == 0 ? info : "") : info.substr(at + 1);
  if (from.empty()) return {};
  std::string line = from.substr(key.size() + 1, from.find('\n') - key.size() - 1);
  line.erase(0, line.find_first_not_of(' '));
  return line;
}

struct TPdfFormFixture : ::testing::Test {
  fs::path Dir;
  TRVStyle Sheet{nullptr};
  TRVReportHelper Source{nullptr};
  std::vector<UnicodeString> Errors;
  void SetUp() override {
    if (!PdfHaveTool("qpdf") || !PdfHaveTool("pdfinfo") || !PdfHaveTool("pdftotext"))
      GTEST_SKIP() << "qpdf and poppler-utils are needed";
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("pdfform-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    MessageBoxHook = [this](HWND, const UnicodeString& Text, const UnicodeString&, UINT) {
      Errors.push_back(Text);
      return IDOK;
    };
    Sheet.TextStyles()->Items(0)->FontName = u"DejaVu Sans";
    Sheet.TextStyles()->Items(0)->SetSize(12);
    Source.GetViroZere()->SetStyle(&Sheet);
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    MessageBoxHook = nullptr;
    DesktopOpenHook = nullptr;
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // A document of Paragraphs numbered paragraphs, as RVF.
  void MakeDocument(TMemoryStream& Rvf, int Paragraphs, const UnicodeString& Title = {},
                    const UnicodeString& Author = {}) {
    TReportViroZere* rv = Source.GetViroZere();
    rv->Clear();
    for (int i = 0; i < Paragraphs; ++i) rv->GetRVData()->AddNL(u"Paragraph " + IntToStr(i) + u" of the export", 0, 0);
    if (!Title.empty() || !Author.empty()) {
      rv->GetDocParameters()->Title = Title;
      rv->GetDocParameters()->Author = Author;
    }
    ASSERT_TRUE(rv->SaveRVFToStream(&Rvf, false));
  }
  // Shows the form with the stream; Act runs on the shown form (it presses the button or not).
  TModalResult Export(TfPDF& Form, TMemoryStream& Rvf, const fs::path& Target, const std::function<void(TfPDF&)>& Act) {
    TDlgForm::ShowModalHook = [&](TDlgForm& f) { Act(dynamic_cast<TfPDF&>(f)); };
    return Form.ShowModalEx(&Rvf, Utf8ToUnicode(Target.string()));
  }
  // Files in Dir other than the targets named: temporary files left behind.
  int StrayFiles(std::initializer_list<std::string> Targets) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(Dir)) {
      bool known = false;
      for (const std::string& t : Targets) known |= e.path().filename() == t;
      if (!known) ++n;
    }
    return n;
  }
};

}  // namespace

// Each page size and orientation gives pages of that box, as many as the renderer made, with the
// document's text in order; the file passes qpdf's check.
TEST_F(TPdfFormFixture, PagesHaveTheChosenBoxAndTheDocumentsText) {
  struct {
    const char* Size;
    bool Landscape;
    const char* Box;
  } const cases[] = {{"A4", false, "595 x 842"}, {"Letter", true, "792 x 612"}, {"Envelope #11", false, "324 x 747"}};
  TMemoryStream rvf;
  MakeDocument(rvf, 120);
  TfPDF form(nullptr);
  for (const auto& c : cases) {
    const fs::path target = Dir / (std::string(c.Size) + ".pdf");
    const TModalResult r = Export(form, rvf, target, [&](TfPDF& f) {
      for (int i = 0; i < f.cmbPageSize->Count(); ++i)
        if (f.cmbPageSize->ItemText(i) == Utf8ToUnicode(c.Size)) f.cmbPageSize->SetItemIndex(i);
      (c.Landscape ? f.rbLandscape : f.rbPortrait)->SetChecked(true);
      f.btnSave->Click();
    });
    ASSERT_EQ(r, mrOk) << c.Size << " " << UnicodeToUtf8(form.LastError());
    int st = 0;
    const std::string check = PdfRun("qpdf --check '" + target.string() + "'", &st);
    EXPECT_EQ(st, 0) << check;
    const std::string info = PdfRun("pdfinfo '" + target.string() + "'");
    EXPECT_EQ(std::stoi(PdfInfoValue(info, "Pages")), form.PagesExported()) << info;
    EXPECT_GT(form.PagesExported(), 1) << c.Size;
    const std::string boxes = PdfRun("pdfinfo -f 1 -l 99 -box '" + target.string() + "' | grep MediaBox");
    std::istringstream lines(boxes);
    std::string line;
    int pages = 0;
    while (std::getline(lines, line)) {
      ++pages;
      double x0, y0, x1, y1;
      ASSERT_EQ(std::sscanf(line.substr(line.find("MediaBox:") + 9).c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
      char box[32];
      std::snprintf(box, sizeof box, "%.0f x %.0f", x1 - x0, y1 - y0);
      EXPECT_EQ(std::string(box), c.Box) << c.Size << " page " << pages;
    }
    EXPECT_EQ(pages, form.PagesExported());
    const std::string text = PdfRun("pdftotext '" + target.string() + "' -");
    std::size_t at = 0;
    for (int i = 0; i < 120; ++i) {
      const std::string want = "Paragraph " + std::to_string(i) + " of the export";
      const std::size_t found = text.find(want, at);
      ASSERT_NE(found, std::string::npos) << c.Size << ": " << want;
      at = found + want.size();
    }
  }
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(StrayFiles({"A4.pdf", "Letter.pdf", "Envelope #11.pdf"}), 0);
}

// The PDF shows what the page shows: the program's own bullets (a symbol face the writer cannot
// embed) as bullets, a 240 x 120 picture at the screen's size (2.5 x 1.25 inches), a footnote's
// text with its number, and a link as a link annotation over its words.
TEST_F(TPdfFormFixture, ListsPicturesNotesAndLinksLookAsOnThePage) {
  TReportViroZere* rv = Source.GetViroZere();
  rv->Clear();
  TCustomRVData* doc = rv->GetRVData();
  // The editor saves its styles with the document.
  TRVFOptions options = rv->GetRVFOptions();
  rv->SetRVFOptions(options.Include(rvfoSaveTextStyles).Include(rvfoSaveParaStyles));
  TRVListInfo* list = Sheet.ListStyles()->Add();
  FillDefaultBulletLevels(list->Levels(), 24);
  for (const char16_t* item : {u"First bulleted item", u"Second bulleted item"}) {
    doc->AddNL(item, 0, 0);
    doc->SetListMarkerInfo(doc->ItemCount() - 1, list->GetIndex(), /*AListLevel=*/0, /*AStartFrom=*/1, /*AParaNo=*/0,
                           /*AUseStartFrom=*/false);
  }
  AddRedPicture(*doc, 240, 120);
  doc->AddNL(u"Text with a note", 0, 0);
  AddFootnote(*doc, u" Footnote words.");
  while (Sheet.TextStyles()->Count() < 2) Sheet.TextStyles()->Add();
  Sheet.TextStyles()->Items(1)->Jump = true;
  doc->AddNL(u"Read ", 0, 0);
  doc->AddNL(u"Linkword", 1, -1);
  doc->SetItemTag(doc->ItemCount() - 1, u"https://example.org/a?b=1");
  doc->AddNL(u" and the bookmark ", 0, -1);
  doc->AddNL(u"Anchorword", 1, -1);
  doc->SetItemTag(doc->ItemCount() - 1, u"#inside");
  TMemoryStream rvf;
  ASSERT_TRUE(rv->SaveRVFToStream(&rvf, false));
  TfPDF form(nullptr);
  const fs::path target = Dir / "look.pdf";
  ASSERT_EQ(Export(form, rvf, target, [](TfPDF& f) { f.btnSave->Click(); }), mrOk) << UnicodeToUtf8(form.LastError());
  const std::string file = "'" + target.string() + "'";

  // Bullets, each before its item, and the note's number before its words.
  const std::string text = PdfRun("pdftotext -layout " + file + " -");
  for (const char* want : {"\u2022 +First bulleted item", "\u2022 +Second bulleted item", "1 Footnote words\\."})
    EXPECT_TRUE(std::regex_search(text, std::regex(want))) << want << "\n" << text;
  EXPECT_EQ(text.find("\xC2\xB6"), std::string::npos) << text;  // no pilcrow for a bullet

  // The picture: its own 240 x 120 pixels, shown at 96 pixels an inch.
  const std::string images = PdfRun("pdfimages -list " + file);
  EXPECT_TRUE(std::regex_search(images, std::regex("image +240 +120 .* 96 +96 "))) << images;

  // One link annotation, with the address, over the link's word; the bookmark gets none.
  const std::string json = PdfRun("qpdf --json " + file);
  EXPECT_NE(json.find("\"/Subtype\": \"/Link\""), std::string::npos) << json;
  const auto uri = json.find("\"/URI\": ");
  ASSERT_NE(uri, std::string::npos) << json;
  EXPECT_NE(json.substr(uri, 50).find("https://example.org/a?b=1"), std::string::npos) << json.substr(uri, 50);
  EXPECT_EQ(json.find("\"/URI\": ", uri + 1), std::string::npos) << "one address only";
  EXPECT_EQ(json.find("#inside"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(json, m, std::regex("\"/Rect\": \\[\\s*([0-9.]+),\\s*([0-9.]+),\\s*([0-9.]+),\\s*([0-9.]+)")));
  const double rect[4] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  const std::string words = PdfRun("pdftotext -bbox " + file + " -");
  ASSERT_TRUE(std::regex_search(
      words, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Linkword<")))
      << words;
  const double pageHeight = 842;
  const double word[4] = {std::stod(m[1]), pageHeight - std::stod(m[4]), std::stod(m[3]), pageHeight - std::stod(m[2])};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rect[i], word[i], 3.0) << "edge " << i;
  EXPECT_TRUE(Errors.empty());
}

// The default margins (20 mm) leave the text 40 mm narrower than the page: the first words start
// 20 mm from the left edge.
TEST_F(TPdfFormFixture, TextStartsAtTheLeftMargin) {
  TMemoryStream rvf;
  MakeDocument(rvf, 3);
  TfPDF form(nullptr);
  const fs::path target = Dir / "margins.pdf";
  ASSERT_EQ(Export(form, rvf, target, [](TfPDF& f) { f.btnSave->Click(); }), mrOk);
  const std::string html = PdfRun("pdftotext -bbox '" + target.string() + "' -");
  const auto at = html.find("<word xMin=\"");
  ASSERT_NE(at, std::string::npos);
  const double xMin = std::stod(html.substr(at + 12));
  // 20 mm = 56.7 pt, plus the renderer's own small left margin.
  EXPECT_GE(xMin, 56.0);
  EXPECT_LE(xMin, 56.7 + 10);
}

// Margins are whole millimetres: what is not a whole number becomes 0 in the box, leading zeros
// go, and 20 mm are 76 pixels at 96 pixels an inch.
TEST_F(TPdfFormFixture, MarginBoxesReadWholeMillimetres) {
  TfPDF form(nullptr);
  struct {
    const char16_t* Text;
    const char16_t* Shown;
    int Pixels96;
  } const cases[] = {{u"20", u"20", 76},  {u"007", u"7", 26}, {u"abc", u"0", 0},   {u"2.5", u"0", 0},
                     {u"-5", u"-5", -19}, {u"", u"0", 0},     {u" 12 ", u"12", 45}};
  for (const auto& c : cases) {
    form.txtLeft->SetCaption(c.Text);
    EXPECT_EQ(TfPDF::MarginToPixels(form.txtLeft, 96), c.Pixels96) << UnicodeToUtf8(c.Text);
    EXPECT_EQ(form.txtLeft->GetCaption(), c.Shown) << UnicodeToUtf8(c.Text);
  }
}

// A refused margin (too large, or negative) and a cancel leave an existing target byte for byte
// and no temporary file beside it; the form stays open after a refusal.
TEST_F(TPdfFormFixture, RefusalsAndCancelKeepTheExistingTarget) {
  TMemoryStream rvf;
  MakeDocument(rvf, 5);
  TfPDF form(nullptr);
  const fs::path target = Dir / "kept.pdf";
  const std::string old = "%PDF-1.4 an older file that must stay\n";
  std::ofstream(target, std::ios::binary) << old;
  struct {
    const char16_t* Box;  // which margin box gets Value
    const char16_t* Value;
    const char16_t* Size;
    TRVAProgramMessageID Message;
  } const refusals[] = {{u"left", u"100", u"A5", rvpm_pdf_HorizontalTooLarge},
                        {u"top", u"140", u"A5", rvpm_pdf_VerticalTooLarge},
                        {u"right", u"-5", u"A4", rvpm_pdf_NegativeMargin}};
  for (const auto& c : refusals) {
    Errors.clear();
    bool stillOpen = false;
    const TModalResult r = Export(form, rvf, target, [&](TfPDF& f) {
      for (TDlgEdit* b : {f.txtLeft, f.txtTop, f.txtRight, f.txtBottom}) b->SetCaption(u"20");
      TDlgEdit* box = c.Box == std::u16string_view(u"left")  ? f.txtLeft
                      : c.Box == std::u16string_view(u"top") ? f.txtTop
                                                             : f.txtRight;
      box->SetCaption(c.Value);
      if (c.Box == std::u16string_view(u"left")) f.txtRight->SetCaption(c.Value);
      if (c.Box == std::u16string_view(u"top")) f.txtBottom->SetCaption(c.Value);
      for (int i = 0; i < f.cmbPageSize->Count(); ++i)
        if (f.cmbPageSize->ItemText(i) == c.Size) f.cmbPageSize->SetItemIndex(i);
      f.btnSave->Click();
      stillOpen = f.GetModalResult() == mrNone;
    });
    EXPECT_TRUE(stillOpen) << c.Message;
    EXPECT_EQ(r, mrCancel);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], GetRVAProgramMessage(c.Message));
    EXPECT_EQ(ReadWholeFile(target), old);
    EXPECT_EQ(StrayFiles({"kept.pdf"}), 0);
  }
  Errors.clear();
  EXPECT_EQ(Export(form, rvf, target, [](TfPDF&) {}), mrCancel);
  EXPECT_EQ(ReadWholeFile(target), old);
  EXPECT_TRUE(Errors.empty());
  // With sane margins again, the same form writes the file.
  ASSERT_EQ(Export(form, rvf, target,
                   [](TfPDF& f) {
                     for (TDlgEdit* b : {f.txtLeft, f.txtTop, f.txtRight, f.txtBottom}) b->SetCaption(u"20");
                     f.btnSave->Click();
                   }),
            mrOk);
  EXPECT_EQ(ReadWholeFile(target).substr(0, 5), "%PDF-");
  EXPECT_EQ(StrayFiles({"kept.pdf"}), 0);
}

// A target that cannot be written is reported as a failure, not as success; the PDF document is
// aborted, so the next export works.
TEST_F(TPdfFormFixture, FailureIsReportedAndTheNextExportWorks) {
  TMemoryStream rvf;
  MakeDocument(rvf, 5);
  TfPDF form(nullptr);
  const fs::path bad = Dir / "no such folder" / "x.pdf";
  EXPECT_EQ(Export(form, rvf, bad, [](TfPDF& f) { f.btnSave->Click(); }), mrAbort);
  EXPECT_FALSE(form.LastError().empty());
  EXPECT_EQ(Errors.size(), 1u);
  const fs::path good = Dir / "good.pdf";
  ASSERT_EQ(Export(form, rvf, good, [](TfPDF& f) { f.btnSave->Click(); }), mrOk) << UnicodeToUtf8(form.LastError());
  int st = 0;
  PdfRun("qpdf --check '" + good.string() + "'", &st);
  EXPECT_EQ(st, 0);
  // A stream that is not RVF is refused before the form shows.
  TMemoryStream junk;
  junk.Write("not a document", 14);
  bool shown = false;
  EXPECT_EQ(Export(form, junk, Dir / "junk.pdf", [&](TfPDF&) { shown = true; }), mrAbort);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(fs::exists(Dir / "junk.pdf"));
}

// The information carries the document's own title and author when it has them, and no made-up
// ones when it has none; "open after export" hands the written file to the desktop.
TEST_F(TPdfFormFixture, InformationComesFromTheDocument) {
  TfPDF form(nullptr);
  std::vector<std::string> opened;
  DesktopOpenHook = [&](const std::string& Url) {
    opened.push_back(Url);
    return true;
  };
  {
    TMemoryStream rvf;
    MakeDocument(rvf, 2, u"Годовой отчёт", u"Анна Петрова");
    const fs::path target = Dir / "titled.pdf";
    ASSERT_EQ(Export(form, rvf, target,
                     [](TfPDF& f) {
                       f.chk_open->SetState(dcsChecked);
                       f.btnSave->Click();
                     }),
              mrOk);
    const std::string info = PdfRun("pdfinfo '" + target.string() + "'");
    EXPECT_EQ(PdfInfoValue(info, "Title"), "Годовой отчёт") << info;
    EXPECT_EQ(PdfInfoValue(info, "Author"), "Анна Петрова") << info;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("titled.pdf"), std::string::npos);
  }
  {
    TRVReportHelper fresh(nullptr);
    fresh.GetViroZere()->SetStyle(&Sheet);
    fresh.GetViroZere()->GetRVData()->AddNL(u"Untitled", 0, 0);
    TMemoryStream rvf;
    ASSERT_TRUE(fresh.GetViroZere()->SaveRVFToStream(&rvf, false));
    const fs::path target = Dir / "untitled.pdf";
    ASSERT_EQ(Export(form, rvf, target,
                     [](TfPDF& f) {
                       f.chk_open->SetState(dcsUnchecked);
                       f.btnSave->Click();
                     }),
              mrOk);
    const std::string info = PdfRun("pdfinfo '" + target.string() + "'");
    EXPECT_EQ(PdfInfoValue(info, "Title"), "") << info;
    EXPECT_EQ(PdfInfoValue(info, "Author"), "") << info;
    EXPECT_EQ(info.find("Windows User"), std::string::npos);
    EXPECT_EQ(info.find("No Title"), std::string::npos);
    EXPECT_EQ(opened.size(), 1u);
  }
}

// The form in a real window: Escape closes it without touching the target, Enter presses the
// default button (Export) and the file is written.
TEST_F(TPdfFormFixture, X11TheRealFormAnswersTheKeyboard) {
  if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_app_x11)";
  if (!PdfHaveTool("xdotool")) GTEST_SKIP() << "xdotool is needed";
  TDlgForm::ShowModalHook = nullptr;
  TMemoryStream rvf;
  MakeDocument(rvf, 10);
  TfPDF form(nullptr);
  const fs::path target = Dir / "keys.pdf";
  const std::string old = "an older file\n";
  std::ofstream(target, std::ios::binary) << old;
  for (const char* key : {"Escape", "Return"}) {
    // The window by its caption, focused (there is no window manager to activate it), then the key
    // from a command of its own: pressed in the window found, the key's release would go to that
    // window as a plain event once the key had closed it, and the server would keep the key down
    // and repeat it into the next window that takes the keyboard.
    std::thread keys([key] {
      const std::string timeout = "timeout " + std::to_string(patience::Seconds);
      std::system(("(" + timeout + " xdotool search --sync --onlyvisible --name 'PDF' windowfocus --sync && " +
                   timeout + " xdotool key --clearmodifiers " + key + ") >/dev/null 2>&1")
                      .c_str());
    });
    const TModalResult r = form.ShowModalEx(&rvf, Utf8ToUnicode(target.string()));
    keys.join();
    if (std::string(key) == "Escape") {
      EXPECT_EQ(r, mrCancel);
      EXPECT_EQ(ReadWholeFile(target), old);
    } else {
      EXPECT_EQ(r, mrOk) << UnicodeToUtf8(form.LastError());
      int st = 0;
      const std::string check = PdfRun("qpdf --check '" + target.string() + "'", &st);
      EXPECT_EQ(st, 0) << check;
    }
  }
  // Both keys were let go for the server too, so neither repeats into the windows after the form.
  EXPECT_EQ(x11_test_util::HeldKeys(), "") << "the key codes above are still held down";
}
