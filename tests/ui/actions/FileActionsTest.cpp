// The file commands through their actions: the filter lists and their mapping, New, Open, Save,
// Save As and Export with a scripted file dialog, message box and code page chooser, the record
// the save action keeps of a document, and files read back by independent tools where installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVControlItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/NLS.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdDialogs.h"
#include "support/CommandOutput.h"
#include "support/FileSums.h"
#include "support/NoteSamples.h"
#include "support/OfficeSuite.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATextFiles.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

UnicodeString U(const fs::path& p) { return Utf8ToUnicode(p.string()); }

bool ToolPresent(const std::string& Probe) {
  int status = 0;
  RunForOutput(Probe + " >/dev/null 2>&1", status);
  return status == 0;
}

// A converter of the office kind with two import and one export format.
class TFakeConverter : public TRVAOfficeConverter {
 public:
  UnicodeString GetImportFilter() override { return u"Word 97 (*.doc)|*.doc|WordPerfect (*.wpd)|*.wpd"; }
  UnicodeString GetExportFilter() override { return u"Word 97 (*.doc)|*.doc"; }
  bool ImportRTF(const UnicodeString&, int) override { return false; }
  TStream* Stream() override { return nullptr; }
  bool ExportRV(const UnicodeString&, TCustomViroZere*, int) override { return false; }
  bool HasOnConverting() const override { return false; }
  void SetOnConverting(std::function<void(int)>) override {}
};

class TInsertOnlyXML : public TRVXMLComponent {
 public:
  using TRVXMLComponent::TRVXMLComponent;
  TRVFileFormatOperations GetSupportedOperations() const override { return {rvffoInsert}; }
};

struct FileFilters : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TRVAControlPanel Panel{nullptr};
  std::vector<int> Mapping;
};

TEST_F(FileFilters, OpenFilterListsTheBuiltInFormatsWithTheirMapping) {
  const UnicodeString f = GetOpenFilter(AllFileOpenFilters(), Mapping, u"", &Panel, nullptr);
  EXPECT_EQ(f,
            u"ViroZere Files (*.rvf)|*.rvf|RTF Files (*.rtf)|*.rtf|Text Files - Autodetect (*.txt)|*.txt|"
            u"Text Files (*.txt)|*.txt|Text Files - Unicode (*.txt)|*.txt");
  EXPECT_EQ(Mapping, (std::vector<int>{0, 1, 5, 3, 4}));
  TrvFileImportFilter Format;
  int Index = -1;
  GetOpenFormatFromFilterIndex(Mapping, 2, Format, Index);
  EXPECT_EQ(Format, ffiTextAuto);
  EXPECT_EQ(Index, 0);

  // Custom pairs map to -1, -2; an unpaired trailing description counts for nothing.
  struct Case {
    UnicodeString Custom;
    std::vector<int> Tail;
  } cases[] = {{u"A (*.a)|*.a|B (*.b)|*.b", {-1, -2}}, {u"A (*.a)|*.a|B (*.b)", {-1}}, {u"", {}}};
  for (const Case& c : cases) {
    GetOpenFilter(TrvFileOpenFilterSet{ffiRTF, ffiCustom}, Mapping, c.Custom, &Panel, nullptr);
    std::vector<int> expected{1};
    expected.insert(expected.end(), c.Tail.begin(), c.Tail.end());
    EXPECT_EQ(Mapping, expected) << UnicodeToUtf8(c.Custom);
  }
  GetOpenFilter(TrvFileOpenFilterSet{ffiRTF, ffiCustom}, Mapping, u"A|*.a|B|*.b", &Panel, nullptr);
  GetOpenFormatFromFilterIndex(Mapping, 2, Format, Index);
  EXPECT_EQ(Format, ffiCustom);
  EXPECT_EQ(Index, 2);

  // Without the localized RVF entry the panel's own text stands.
  Panel.RVFLocalizable = false;
  Panel.RVFFilter = u"Native (*.rvf)|*.rvf";
  EXPECT_EQ(GetOpenFilter(TrvFileOpenFilterSet{ffiRVF}, Mapping, u"", &Panel, nullptr), u"Native (*.rvf)|*.rvf");
}

TEST_F(FileFilters, ComponentsAndConvertersJoinOnlyWhereTheyCan) {
  TInsertOnlyXML XML{nullptr};
  Panel.SetXMLComponent(&XML);
  GetOpenFilter(AllFileOpenFilters(), Mapping, u"", &Panel, nullptr);
  EXPECT_EQ(std::count(Mapping.begin(), Mapping.end(), ffiXML), 0) << "not offered for opening";
  TFakeConverter Converter;
  const UnicodeString insert = GetOpenFilter(AllFileImportFilters(), Mapping, u"", &Panel, &Converter);
  EXPECT_EQ(std::count(Mapping.begin(), Mapping.end(), ffiXML), 1) << "offered for insertion";
  EXPECT_NE(insert.find(u"|WordPerfect (*.wpd)|*.wpd"), UnicodeString::npos);
  TrvFileImportFilter In;
  int Index = -1;
  GetOpenFormatFromFilterIndex(Mapping, static_cast<int>(Mapping.size()) + 1, In, Index);
  EXPECT_EQ(In, ffiOfficeConverters);
  EXPECT_EQ(Index, 1);

  const UnicodeString exp = GetSaveFilter(AllFileExportFilters(), Mapping, u"C|*.c", &Panel, &Converter);
  EXPECT_EQ(Mapping, (std::vector<int>{0, 8, 1, 3, 4, 6, 7, -1}));
  EXPECT_TRUE(exp.ends_with(u"|Word 97 (*.doc)|*.doc")) << UnicodeToUtf8(exp);
  TrvFileExportFilter Out;
  GetSaveFormatFromFilterIndex(Mapping, static_cast<int>(Mapping.size()), Out, Index);
  EXPECT_EQ(Out, ffeOfficeConverters);
  EXPECT_EQ(Index, 0);
  // Preselecting a remembered format: its position + 1, the custom pair by its number, 0 when
  // the list does not offer it.
  EXPECT_EQ(GetFilterIndexOfSaveFormat(Mapping, ffeRTF, 0), 3);
  EXPECT_EQ(GetFilterIndexOfSaveFormat(Mapping, ffeCustom, 1), 8);
  EXPECT_EQ(GetFilterIndexOfSaveFormat(Mapping, ffeXML, 0), 0);
  Panel.SetXMLComponent(nullptr);
}

TEST_F(FileFilters, TheSaveDialogSuffixFollowsTheChosenEntry) {
  const UnicodeString f = u"RTF Files (*.rtf)|*.rtf|HTML (*.htm;*.html)|*.htm;*.html|All|*.*|Any|*";
  struct Case {
    int Index;
    const char16_t* Suffix;
  } cases[] = {{1, u"rtf"}, {2, u"htm"}, {3, u"rvf"}, {4, u"rvf"}, {5, u"rvf"}, {0, u"rvf"}};
  for (const Case& c : cases) EXPECT_EQ(FileDialogDefaultSuffix(f, c.Index, u"rvf"), c.Suffix) << c.Index;
}

// A name whose extension an entry names is written in that entry's format, the chosen one first
// when it names it too; names of no listed extension, and names without one, stay with the chosen.
TEST_F(FileFilters, ASaveNameNamingAListedExtensionChoosesItsEntry) {
  const UnicodeString f =
      u"RTF Files (*.rtf)|*.rtf|HTML (*.htm;*.html)|*.htm;*.html|ODT (*.odt)|*.odt|"
      u"Portable Document Format|*.pdf|All|*.*|Plain HTML|*.html";
  struct Case {
    const char16_t* Name;
    int Index;
    int Entry;
  } cases[] = {
      // The name says PDF, the entry ODT; any letter case.
      {u"/d/report.pdf", 3, 4},
      {u"/d/report.PDF", 1, 4},
      {u"/d/report.odt", 4, 3},
      // The entry's second pattern; the chosen entry, or else the first, of two naming it.
      {u"/d/page.html", 2, 2},
      {u"/d/page.html", 6, 6},
      {u"/d/page.html", 1, 2},
      // No extension the list names, or none at all.
      {u"/d/report.v2", 3, 3},
      {u"/d/report", 3, 3},
      {u"/d.pdf/report", 3, 3},
      {u"/d/report.", 1, 1},
      // An entry of no extension of its own, and an index past the list.
      {u"/d/report.pdf", 5, 4},
      {u"/d/report.rtf", 9, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilterEntryOfFileName(f, c.Index, c.Name), c.Entry) << UnicodeToUtf8(c.Name) << " " << c.Index;
}

// ---- the commands on an editor --------------------------------------------------------------------

struct FileActions : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TComponent Owner{nullptr};
  TRVAControlPanel Panel{nullptr};
  TrvActionNew* New = nullptr;
  TrvActionOpen* Open = nullptr;
  TrvActionSave* Save = nullptr;
  TrvActionSaveAs* SaveAs = nullptr;
  TrvActionExport* Export = nullptr;
  TrvActionInsertFile* InsertFile = nullptr;
  fs::path Dir;

  // Scripted answers, taken in order; what was asked is recorded.
  struct TDialogAnswer {
    fs::path File;
    int FilterIndex = 1;
    bool Ok = true;
  };
  std::deque<TDialogAnswer> DialogAnswers;
  std::vector<TFileDialogRequest> Dialogs;
  std::deque<int> BoxAnswers;
  std::vector<UnicodeString> Boxes;
  std::deque<int> CodePageAnswers;  // 0: cancel
  int CodePagesAsked = 0;

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Panel.UseTextCodePageDialog = true;
    auto make = [this](auto* a) {
      a->SetControlPanel(&Panel);
      a->SetControl(&Editor);
      return a;
    };
    New = make(new TrvActionNew(&Owner));
    Open = make(new TrvActionOpen(&Owner));
    Save = make(new TrvActionSave(&Owner));
    SaveAs = make(new TrvActionSaveAs(&Owner));
    Export = make(new TrvActionExport(&Owner));
    InsertFile = make(new TrvActionInsertFile(&Owner));
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / "file_actions" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    FileDialogHook = [this](TFileDialogRequest& r) {
      Dialogs.push_back(r);
      if (DialogAnswers.empty()) return false;
      TDialogAnswer a = DialogAnswers.front();
      DialogAnswers.pop_front();
      r.FileName = U(a.File);
      r.FilterIndex = a.FilterIndex;
      return a.Ok;
    };
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int) {
      Boxes.push_back(Text);
      if (BoxAnswers.empty()) return IDOK;
      const int a = BoxAnswers.front();
      BoxAnswers.pop_front();
      return a;
    };
    TDlgForm::ShowModalHook = [this](TDlgForm& f) {
      auto* d = dynamic_cast<TfrmRVList*>(&f);
      if (!d) return;
      ++CodePagesAsked;
      const int cp = CodePageAnswers.empty() ? 0 : CodePageAnswers.front();
      if (!CodePageAnswers.empty()) CodePageAnswers.pop_front();
      if (cp == 0) return d->PressCancel();
      for (int i = 0; i < d->Count(); ++i)
        if (d->ItemValue(i) == cp) d->SetItemIndex(i);
      d->PressOk();
    };
  }
  void TearDown() override {
    FileDialogHook = nullptr;
    RVAMessageBoxProc = RVAMessageBox;
    TDlgForm::ShowModalHook = nullptr;
  }

  void Fill(std::initializer_list<const char16_t*> Paragraphs) {
    Editor.Clear();
    for (const char16_t* p : Paragraphs) Editor.AddNL(p, 0, 0);
    Editor.Format();
  }
  std::u16string Text() {
    std::u16string s;
    TCustomRVData* D = Editor.GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i)
      if (D->GetItemStyle(i) >= 0) {
        if (i > 0 && D->IsFromNewLine(i)) s += u"/";
        s += D->GetItemTextW(i);
      }
    return s;
  }
  TrvaDocumentInfo* Record() { return Save->GetDoc(&Editor); }
  // The 1-based entry of a format in the save-as or open dialog's list.
  int SaveIndex(TrvFileSaveFilter F) {
    std::vector<int> m;
    GetSaveFilter(SaveAs->Filter, m, SaveAs->CustomFilter, &Panel, nullptr);
    return GetFilterIndexOfSaveFormat(m, F, 0);
  }
  int OpenIndex(TrvFileOpenFilter F) {
    std::vector<int> m;
    GetOpenFilter(Open->Filter, m, Open->CustomFilter, &Panel, nullptr);
    for (std::size_t i = 0; i < m.size(); ++i)
      if (m[i] == F) return static_cast<int>(i) + 1;
    return 0;
  }
  int ExportIndex(TrvFileExportFilter F) {
    std::vector<int> m;
    GetSaveFilter(Export->Filter, m, Export->CustomFilter, &Panel, nullptr);
    return GetFilterIndexOfSaveFormat(m, F, 0);
  }
  void SaveAsThroughDialog(const fs::path& File, TrvFileSaveFilter F) {
    DialogAnswers.push_back({File, SaveIndex(F)});
    SaveAs->ExecuteTarget(nullptr);
  }
  void OpenThroughDialog(const fs::path& File, TrvFileOpenFilter F) {
    DialogAnswers.push_back({File, OpenIndex(F)});
    Open->ExecuteTarget(nullptr);
  }
};

// A file a command cannot read or write is told through the panel's OnFileError, by its name, with
// the reason where the command knows it and whether it was being written, in place of the
// commands' own box; a file dropped that cannot be read is named too.
TEST_F(FileActions, AFileThatCannotBeReadOrWrittenIsToldWithItsNameAndReason) {
  const fs::path binary = Dir / "program.txt";
  WriteBytes(binary, "\177ELF" + std::string(68, '\0'));
  const fs::path missing = Dir / "missing.rtf";
  const fs::path unwritable = Dir / "no_folder" / "doc.rtf";
  const UnicodeString notText = GetRVAProgramMessage(rvpm_file_NotText, &Panel);
  std::vector<TRVAFileError> told;
  Panel.OnFileError = [&](const TRVAFileError& Error) { told.push_back(Error); };
  TStringList dropped;
  const struct {
    const char* Name;
    fs::path File;
    bool Saving;
    UnicodeString Reason;
    std::function<bool()> Go;
  } cases[] = {
      {"Open, text entry", binary, false, notText, [&] { return Open->LoadFile(&Editor, U(binary), 0, ffiTextAuto); }},
      {"Insert File, text entry", binary, false, notText,
       [&] { return InsertFile->InsertFile(&Editor, U(binary), /*Silent=*/false, nullptr, 0, ffiTextAuto); }},
      {"Open, RTF", missing, false, u"", [&] { return Open->LoadFile(&Editor, U(missing), 0, ffiRTF); }},
      {"drop", missing, false, u"",
       [&] {
         dropped.Clear();
         dropped.Add(U(missing));
         return InsertFile->InsertDroppedFiles(&Editor, &dropped);
       }},
      {"Export, RTF", unwritable, true, u"",
       [&] { return Export->ExportToFile(&Editor, U(unwritable), nullptr, 0, ffeRTF); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    told.clear();
    EXPECT_FALSE(c.Go());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].FileName, U(c.File));
    EXPECT_EQ(told[0].Saving, c.Saving);
    EXPECT_EQ(told[0].Reason, c.Reason);
  }
  EXPECT_TRUE(Boxes.empty());
  Panel.OnFileError = nullptr;
}

TEST_F(FileActions, EveryFormatGoesOutAndComesBackThroughTheCommands) {
  struct Case {
    const char* Name;
    TrvFileSaveFilter SaveFormat;
    TrvFileOpenFilter OpenFormat;
    int CodePage;  // asked when the format is ANSI text
    TrvFileSaveFilter Remembered;
  } cases[] = {
      {"a.rvf", ffeRVF, ffiRVF, 0, ffeRVF},
      {"a.rtf", ffeRTF, ffiRTF, 0, ffeRTF},
      {"a1251.txt", ffeTextANSI, ffiTextANSI, 1251, ffeTextANSI},
      {"a8.txt", ffeTextANSI, ffiTextANSI, 65001, ffeTextANSI},
      {"u.txt", ffeTextUnicode, ffiTextUnicode, 0, ffeTextUnicode},
      {"auto.txt", ffeTextUnicode, ffiTextAuto, 0, ffeTextUnicode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fill({u"Привет, world", u"second line"});
    Editor.SetModified(/*Value=*/true);
    if (c.CodePage) CodePageAnswers = {c.CodePage};
    SaveAsThroughDialog(Dir / c.Name, c.SaveFormat);
    ASSERT_TRUE(fs::exists(Dir / c.Name));
    EXPECT_FALSE(Editor.GetModified());
    EXPECT_TRUE(Record()->Defined);
    EXPECT_EQ(Record()->FileName, U(Dir / c.Name));

    New->ExecuteTarget(nullptr);
    EXPECT_EQ(Text(), u"");
    EXPECT_FALSE(Record()->Defined);
    EXPECT_EQ(Record()->FileName, Panel.DefaultFileName);

    if (c.CodePage) CodePageAnswers = {c.CodePage};
    OpenThroughDialog(Dir / c.Name, c.OpenFormat);
    EXPECT_EQ(Text(), u"Привет, world/second line");
    EXPECT_EQ(Record()->FileName, U(Dir / c.Name));
    EXPECT_EQ(Record()->FileFormat, c.Remembered);
    EXPECT_EQ(static_cast<int>(Record()->CodePage), c.CodePage);
    EXPECT_TRUE(Record()->Defined);
    EXPECT_FALSE(Editor.GetModified());
  }
  // The cp1251 file holds the text in that code page.
  EXPECT_EQ(ReadWholeFile(Dir / "a1251.txt").substr(0, 6), "\xCF\xF0\xE8\xE2\xE5\xF2");
  // The UTF-8 one of a new document has the desktop's form: no signature.
  EXPECT_EQ(ReadWholeFile(Dir / "a8.txt").substr(0, 2), "\xD0\x9F");
}

// A picture without data (an empty "\\pict" group) opened from RTF is saved in every format the
// program reads back as something that reads back: the text around it comes back whole, whatever
// the style sheet's invalid-picture mark is (its own, or none at all).
TEST_F(FileActions, AnEmptyPictureKeepsTheTextAroundItInEveryFormat) {
  WriteBytes(Dir / "empty.rtf", "{\\rtf1\\ansi Before {\\pict} After\\par}");
  struct Case {
    const char* Name;
    TrvFileSaveFilter SaveFormat;
    TrvFileOpenFilter OpenFormat;
    bool Mark;  // the sheet has its invalid-picture mark
  } cases[] = {
      {"mark.rvf", ffeRVF, ffiRVF, true},
      {"mark.rtf", ffeRTF, ffiRTF, true},
      {"none.rvf", ffeRVF, ffiRVF, false},
      {"none.rtf", ffeRTF, ffiRTF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPicture none;
    if (!c.Mark) Sheet.SetInvalidPicture(&none);
    OpenThroughDialog(Dir / "empty.rtf", ffiRTF);
    ASSERT_EQ(Text(), u"Before  After");
    SaveAsThroughDialog(Dir / c.Name, c.SaveFormat);
    ASSERT_TRUE(fs::exists(Dir / c.Name));
    EXPECT_EQ(Record()->FileName, U(Dir / c.Name)) << "the save failed";
    New->ExecuteTarget(nullptr);
    ASSERT_EQ(Text(), u"");
    OpenThroughDialog(Dir / c.Name, c.OpenFormat);
    EXPECT_EQ(Text(), u"Before  After");
    Sheet.SetInvalidPicture(nullptr);
  }
}

// Text is never replaced silently by "?": the code page offered first holds the document's text
// (the one it came in, else UTF-8 for text beyond ASCII), and one that cannot hold it
// is written only when the person agrees, told how many characters would be lost.
TEST_F(FileActions, ACodePageThatCannotHoldTheTextIsNeverUsedSilently) {
  // The code page the chooser shows chosen when it opens.
  std::vector<int> offered;
  TDlgForm::ShowModalHook = [this, &offered](TDlgForm& f) {
    auto* d = dynamic_cast<TfrmRVList*>(&f);
    if (!d) return;
    ++CodePagesAsked;
    offered.push_back(d->GetItemIndex() >= 0 ? static_cast<int>(d->ItemValue(d->GetItemIndex())) : -1);
    const int cp = CodePageAnswers.empty() ? 0 : CodePageAnswers.front();
    if (!CodePageAnswers.empty()) CodePageAnswers.pop_front();
    if (cp == 0) return d->PressCancel();
    for (int i = 0; i < d->Count(); ++i)
      if (d->ItemValue(i) == cp) d->SetItemIndex(i);
    d->PressOk();
  };
  const auto west = std::find_if(RVACodePages.begin(), RVACodePages.end(),
                                 [](const TRVACodePageEntry& e) { return e.CodePage == 1252; });
  ASSERT_NE(west, RVACodePages.end());
  const UnicodeString West = GetCodePageEntryText(*west, &Panel);
  struct Case {
    const char* Name;
    const char16_t* Text;
    int Offered;  // the code page the chooser opens on
    int Chosen;
    int Answer;            // to the question about lost characters; 0: none is asked
    const char* Lost;      // the number the question names
    std::string Expected;  // the file, empty: not written
  } const cases[] = {
      // Text beyond ASCII is offered UTF-8 first; text of ASCII alone the system's code page.
      {"cyrillic.txt", u"Привет, мир!", 65001, 1251, 0, "", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!"},
      {"latin.txt", u"Grüße", 65001, 1252, 0, "", "Gr\xFC\xDF\x65"},
      {"mixed.txt", u"Привет مرحبا", 65001, 65001, 0, "", "\xD0\x9F\xD1\x80"},
      {"ascii.txt", u"Plain words", static_cast<int>(GetACP()), 65001, 0, "", "Plain"},
      {"refused.txt", u"Привет, мир!", 65001, 1252, IDNO, "9", ""},
      {"accepted.txt", u"Привет, мир!", 65001, 1252, IDYES, "9",
       std::string(6, '?') + ", " + std::string(3, '?') + "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor.SetModified(/*Value=*/false);  // a refused save leaves the document modified
    New->ExecuteTarget(nullptr);
    Fill({c.Text});
    Editor.SetModified(/*Value=*/true);
    offered.clear();
    Boxes.clear();
    // Plain text loses nothing as text: the only question is the one of lost characters.
    BoxAnswers.clear();
    if (c.Answer) BoxAnswers.push_back(c.Answer);
    CodePageAnswers = {c.Chosen};
    SaveAsThroughDialog(Dir / c.Name, ffeTextANSI);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], c.Offered);
    const bool asked = std::any_of(Boxes.begin(), Boxes.end(), [&](const UnicodeString& b) {
      return b.find(Utf8ToUnicode(c.Lost)) != UnicodeString::npos && b.find(West) != UnicodeString::npos;
    });
    EXPECT_EQ(asked, c.Answer != 0);
    if (c.Expected.empty()) {
      EXPECT_FALSE(fs::exists(Dir / c.Name));
      EXPECT_TRUE(Editor.GetModified());
    } else {
      EXPECT_EQ(ReadWholeFile(Dir / c.Name).substr(0, c.Expected.size()), c.Expected);
    }
  }
  // A document saved in a code page keeps it: typed text the code page cannot hold is asked about
  // at the next Save, without the chooser.
  Editor.SetModified(/*Value=*/false);
  New->ExecuteTarget(nullptr);
  Fill({u"plain"});
  Editor.SetModified(/*Value=*/true);
  BoxAnswers = {IDYES};
  CodePageAnswers = {1252};
  SaveAsThroughDialog(Dir / "kept.txt", ffeTextANSI);
  ASSERT_EQ(static_cast<int>(Record()->CodePage), 1252);
  const std::string before = ReadWholeFile(Dir / "kept.txt");
  ASSERT_EQ(before.substr(0, 5), "plain");
  Fill({u"plain Ωμέγα"});
  Editor.SetModified(/*Value=*/true);
  Boxes.clear();
  const int asked = CodePagesAsked;
  BoxAnswers = {IDNO};
  Save->ExecuteTarget(nullptr);
  EXPECT_EQ(CodePagesAsked, asked);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find(u"5"), UnicodeString::npos) << UnicodeToUtf8(Boxes[0]);
  EXPECT_EQ(ReadWholeFile(Dir / "kept.txt"), before);
  EXPECT_TRUE(Editor.GetModified());
}

TEST_F(FileActions, AUTF16FileOpenedByDetectionIsSavedBackAsUTF16) {
  // Written the way the program writes UTF-16 text, so that the bytes can be compared.
  Fill({u"Zweite Zeile ü", u"日本語"});
  ASSERT_TRUE(Editor.SaveTextW(U(Dir / "original.txt"), 80));
  const std::string original = ReadWholeFile(Dir / "original.txt");
  ASSERT_EQ(original.substr(0, 2), "\xFF\xFE");
  fs::copy_file(Dir / "original.txt", Dir / "doc.txt");
  New->ExecuteTarget(nullptr);
  OpenThroughDialog(Dir / "doc.txt", ffiTextAuto);
  EXPECT_EQ(Record()->FileFormat, ffeTextUnicode);
  EXPECT_EQ(Text(), u"Zweite Zeile ü/日本語");
  fs::remove(Dir / "doc.txt");
  BoxAnswers = {IDYES};
  Save->ExecuteTarget(nullptr);
  EXPECT_EQ(ReadWholeFile(Dir / "doc.txt"), original);
  if (ToolPresent("iconv --version")) {
    const std::string utf8 = RunForOutput("iconv -f UTF-16 -t UTF-8 '" + (Dir / "doc.txt").string() + "'");
    EXPECT_NE(utf8.find("日本語"), std::string::npos) << utf8;
  }
}

// A text file is saved back with the line ends and the byte-order mark it came with; a new
// document's text files get the desktop's (LF, no mark; UTF-16 always has its mark). The files are
// compared byte for byte and decoded by iconv.
TEST_F(FileActions, TextFilesKeepTheLineEndsAndMarkTheyCameWith) {
  const auto utf16 = [](std::u16string_view Text) {
    std::string r = "\xFF\xFE";
    for (char16_t ch : Text) r += {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
    return r;
  };
  struct {
    const char* Name;
    std::string Bytes;  // the file opened; none: a new document
    TrvFileSaveFilter Format;
    int CodePage;          // of a new document's save
    std::string Expected;  // after a line is added and the document saved
    const char* Encoding;  // for iconv
  } const cases[] = {
      {"new-utf8.txt", "", ffeTextANSI, 65001, "Gr\xC3\xBC\xC3\x9F\nadded", "UTF-8"},
      {"new-1252.txt", "", ffeTextANSI, 1252, "Gr\xFC\xDF\nadded", "CP1252"},
      {"new-utf16.txt", "", ffeTextUnicode, 0, utf16(u"Grüß\nadded"), "UTF-16"},
      {"crlf-mark.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\r\n", ffeTextANSI, 0, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\r\nadded",
       "UTF-8"},
      {"lf.txt", "Gr\xC3\xBC\xC3\x9F\n", ffeTextANSI, 0, "Gr\xC3\xBC\xC3\x9F\nadded", "UTF-8"},
      {"crlf-ascii.txt", "Gruss\r\n", ffeTextANSI, 0, "Gruss\r\nadded", "ASCII"},
      {"crlf-utf16.txt", utf16(u"G\r\n"), ffeTextUnicode, 0, utf16(u"G\r\nadded"), "UTF-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor.SetModified(/*Value=*/false);
    New->ExecuteTarget(nullptr);
    // ASCII text says no code page: its save asks for one.
    CodePageAnswers = {c.CodePage ? c.CodePage : 1252};
    if (c.Bytes.empty()) {
      Fill({u"Grüß", u"added"});
      Editor.SetModified(/*Value=*/true);
      SaveAsThroughDialog(Dir / c.Name, c.Format);
    } else {
      WriteBytes(Dir / c.Name, c.Bytes);
      ASSERT_TRUE(Open->LoadFile(&Editor, U(Dir / c.Name), 0, ffiTextAuto));
      ASSERT_EQ(Record()->FileFormat, c.Format);
      // The file's last line end leaves an empty paragraph: the new line goes there.
      Editor.SetSelectionBounds(Editor.GetItemCount() - 1, 0, Editor.GetItemCount() - 1, 0);
      Editor.InsertText(u"added");
      Editor.SetModified(/*Value=*/true);
      Save->ExecuteTarget(nullptr);
    }
    EXPECT_EQ(ReadWholeFile(Dir / c.Name), c.Expected);
    if (ToolPresent("iconv --version")) {
      const std::string utf8 =
          RunForOutput("iconv -f " + std::string(c.Encoding) + " -t UTF-8 '" + (Dir / c.Name).string() + "' 2>&1");
      EXPECT_NE(utf8.find("added"), std::string::npos) << utf8;
    }
  }
}

// The detecting text entry reads text as the main window does (one reader): UTF-8 opens as UTF-8
// and is saved back so, one-byte text beyond ASCII asks its code page, ASCII asks nothing; a
// question called off and a file that is no text or too large change nothing.
TEST_F(FileActions, TheDetectingTextEntryTellsTheEncodingAndAsksOnlyWhenItMust) {
  struct {
    const char* Name;
    std::string Bytes;
    int Answer;  // the code page chosen when asked (0: called off)
    bool Asked, Opened;
    std::u16string Text;
    TrvFileSaveFilter Format;
    TRVCodePage CodePage;
  } const cases[] = {
      {"utf8.txt", "Gr\xC3\xBC\xC3\x9F \xD0\x96", 0, false, true, u"Grüß Ж", ffeTextANSI, CP_UTF8},
      {"ascii.txt", "plain words", 0, false, true, u"plain words", ffeTextANSI, 0},
      {"cp1251.txt", "\xCF\xF0\xE8\xE2\xE5\xF2", 1251, true, true, u"Привет", ffeTextANSI, 1251},
      {"cancelled.txt", "\xCF\xF0\xE8\xE2\xE5\xF2", 0, true, false, u"kept", ffeRVF, 0},
      {"binary.txt", std::string("\177ELF\2\1\1\0\0\0", 10), 0, false, false, u"kept", ffeRVF, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    New->ExecuteTarget(nullptr);
    Fill({u"kept"});
    WriteBytes(Dir / c.Name, c.Bytes);
    CodePagesAsked = 0;
    CodePageAnswers = {c.Answer};
    Boxes.clear();
    EXPECT_EQ(Open->LoadFile(&Editor, U(Dir / c.Name), 0, ffiTextAuto), c.Opened);
    EXPECT_EQ(CodePagesAsked, c.Asked ? 1 : 0);
    EXPECT_EQ(Text(), c.Text);
    EXPECT_EQ(Record()->FileFormat, c.Format);
    EXPECT_EQ(Record()->CodePage, c.CodePage);
    // Only the file that is no text is told about.
    EXPECT_EQ(Boxes.size(), std::string(c.Name) == "binary.txt" ? 1u : 0u);
  }
  // The UTF-8 document is saved back as UTF-8 without a question, without the signature it came
  // without.
  Fill({u"Grüß Ж"});
  ASSERT_TRUE(Open->LoadFile(&Editor, U(Dir / "utf8.txt"), 0, ffiTextAuto));
  Editor.SetModified(/*Value=*/true);
  CodePagesAsked = 0;
  Save->ExecuteTarget(nullptr);
  EXPECT_EQ(CodePagesAsked, 0);
  EXPECT_EQ(ReadWholeFile(Dir / "utf8.txt"), "Gr\xC3\xBC\xC3\x9F \xD0\x96");
  // A file too large for the memory there is is refused before it is read.
  const TRVATextFile large =
      ReadTextFile(U(Dir / "ascii.txt"), /*AskCodePage=*/true, /*Available=*/10, &Editor, &Panel);
  EXPECT_EQ(large.Outcome, TRVATextFile::Refused);
  EXPECT_TRUE(large.Bytes.empty());
  EXPECT_EQ(large.Error, RVAFormat(GetRVAProgramMessage(rvpm_file_TooLarge, &Panel), {1LL, 0LL}));
}

// A text file's name may lead elsewhere by the time it is read (a pipe or a link to a device put
// in its place after the check): the readers open it once without waiting, look at what they
// opened, and refuse anything but a regular file at once, saying why; the encoding is told from
// the bytes read, never by opening the name again.
TEST_F(FileActions, TheTextReadersRefuseAPipeOrADeviceAtOnce) {
  const fs::path pipe = Dir / "swapped-pipe.txt", zero = Dir / "swapped-zero.txt", text = Dir / "text.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  WriteBytes(text, std::string("\xFF\xFEh\0i\0", 6));
  const UnicodeString notRegular = GetRVAProgramMessage(rvpm_file_NotRegular, &Panel);
  const struct {
    const char* Name;
    std::function<TRVATextFile(const UnicodeString&)> Read;
  } readers[] = {
      {"detecting", [&](const UnicodeString& f) { return ReadTextFile(f, true, -1, &Editor, &Panel); }},
      {"detecting, memory known",
       [&](const UnicodeString& f) { return ReadTextFile(f, true, 1 << 30, &Editor, &Panel); }},
      {"in a code page", [&](const UnicodeString& f) { return ReadTextFileAs(f, 1251, -1, &Panel); }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.Name);
    for (const fs::path& f : {pipe, zero}) {
      SCOPED_TRACE(f.filename().string());
      const TRVATextFile got = r.Read(U(f));
      EXPECT_EQ(got.Outcome, TRVATextFile::Refused);
      EXPECT_EQ(got.Error, notRegular);
      EXPECT_TRUE(got.Bytes.empty());
    }
    const TRVATextFile got = r.Read(U(text));
    EXPECT_EQ(got.Outcome, TRVATextFile::Ready);
    EXPECT_EQ(got.Bytes.size(), 6u);
  }
  EXPECT_TRUE(ReadTextFile(U(text), true, -1, &Editor, &Panel).Unicode);
  // The encoding test of a dropped file opens the name once and only a regular file.
  EXPECT_EQ(TestUnicodeFile(U(pipe)), rvutrError);
  EXPECT_EQ(TestUnicodeFile(U(zero)), rvutrError);
  EXPECT_EQ(TestUnicodeFile(U(text)), rvutrUnicode);
  // A file larger than the memory allows is read no further than the bound.
  EXPECT_EQ(ReadTextFile(U(text), true, 5 * RVATextMemoryFactor, &Editor, &Panel).Outcome, TRVATextFile::Refused);
}

// A large text file is decoded in slices, the window answering between them: whatever the
// slices' size, the text is the one decoded whole, as the loaders and as the insertions decode, in
// every encoding the text reader takes (UTF-16 in both byte orders, UTF-8 with and without its
// mark, one-byte and double-byte code pages, a combining mark of a code page beside the letter it
// joins), also where the bytes break the encoding's rules; no slice ends between a CR and its LF,
// and the file's bytes are let go once all are decoded.
TEST_F(FileActions, ATextFileDecodedInSlicesOfAnySizeGivesTheTextDecodedWhole) {
  constexpr TRVCodePage BigEndian = 1201;
  const struct {
    const char* Name;
    TRVCodePage CodePage;
    std::u16string Text;
    std::string Broken;  // bytes the encoding does not allow, after the text
  } rows[] = {
      {"UTF-16", 1200, u"Grüße 😀 x\r\nzwei\r\n\r\ndrei\nend", std::string("\x3D\xD8\n\0a\0\x00\xDC", 8)},
      {"UTF-16 big-endian", BigEndian, u"Grüße 😀 x\r\nzwei\r\n\r\ndrei\nend",
       std::string("\xD8\x3D\0\n\0a\xDC\x00", 8)},
      {"UTF-8 with its mark", CP_UTF8, u"\xFEFFГрюсе 😀 x\r\nzwei\r\n\r\nдва\nend", "\xE2\x82\n\x80\x80 x\xF0\x9F\x98"},
      {"UTF-8", CP_UTF8, u"Грюсе 😀 x\r\nzwei\r\n\r\nдва\nend", "\xC3\r\n\xBF\xBF\xE2"},
      {"Western", 1252, u"Grüße, déjà vu\r\nzweite Zeile\r\n\r\nend", std::string("a\0\x81\r\n", 5)},
      {"Cyrillic", 1251, u"Привет, мир\r\nвторая строка\r\n\r\nend", "\x98\r\n"},
      {"Vietnamese, combining", 1258, u"Tiếng Anh, chữ\r\nend", "a\xEC\r\n\xEC o\xEC\xD2"},
      {"Thai", 874, u"ภาษาไทย ข้อความ\r\nบรรทัด\r\n\r\nend", "\xDB\r\n"},
      {"Japanese", 932, u"日本語のテキスト、行\r\n二行目 かな\r\n\r\nend", "\x82\n\x82 \x82\r\n\x82"},
      {"Chinese, simplified", 936, u"中文文本，第一行\r\n第二行 文字\r\n\r\nend", "\x81\n\xD6 \xD6"},
      {"Korean", 949, u"한국어 텍스트\r\n둘째 줄\r\n\r\nend", "\xB0\n\xB0 \xB0"},
      {"Korean, Johab", 1361, u"한국어 텍스트\r\n둘째 줄\r\n\r\nend", "\x88\n\x88 \x88"},
      {"Chinese, traditional", 950, u"中文文字，第一行\r\n第二行 文字\r\n\r\nend", "\xA4\n\xA4 \xA4"},
      // Its encoded runs hold "+" and "/", after which another code page may be cut.
      {"UTF-7", 65000, u"Grüße, 日本語 + x/y\r\nzweite Zeile\r\n\r\nend", "+\x80"},
  };
  const auto bytesOf = [](TRVCodePage CodePage, const std::u16string& Text) -> std::string {
    if (CodePage == 1200 || CodePage == BigEndian) {
      std::string b = std::string("\xFF\xFE", 2) + UnicodeToUtf16LE(Text);
      if (CodePage == BigEndian)
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
      return b;
    }
    if (CodePage == CP_UTF8) return UnicodeToUtf8(Text);
    return UnicodeToAnsiCP(CodePage, Text);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string bytes = bytesOf(row.CodePage, row.Text) + row.Broken;
    const bool utf16 = row.CodePage == 1200 || row.CodePage == BigEndian;
    const auto fileOf = [&] {
      TRVATextFile f;
      f.Bytes = bytes;
      f.Unicode = utf16;
      f.Utf8 = row.CodePage == CP_UTF8;
      f.CodePage = utf16 || f.Utf8 ? 0 : row.CodePage;
      return f;
    };
    // A CR followed by an LF at this place of the bytes (code units for UTF-16).
    const auto crlfAt = [&](std::size_t At) {
      if (!utf16) return bytes[At - 1] == '\r' && bytes[At] == '\n';
      const std::string cr = row.CodePage == BigEndian ? std::string("\0\r\0\n", 4) : std::string("\r\0\n\0", 4);
      return At >= 2 && bytes.compare(At - 2, 4, cr) == 0;
    };
    for (const bool inserting : {false, true}) {
      SCOPED_TRACE(inserting ? "inserting" : "loading");
      TRVATextFile file = fileOf();
      TRVATextDecoder whole(&Editor, file, inserting);
      ASSERT_TRUE(whole.Valid());
      whole.DecodeAll();
      ASSERT_TRUE(whole.Done());
      EXPECT_TRUE(file.Bytes.empty());
      // The text itself comes through, UTF-8 without its mark (UTF-16 in the other byte order is
      // turned by the loaders).
      std::u16string text = row.CodePage == 1200 ? u"\xFEFF" + row.Text : row.Text;
      if (row.CodePage == CP_UTF8 && text[0] == u'\xFEFF') text.erase(0, 1);
      if (row.CodePage != BigEndian) {
        EXPECT_EQ(whole.Text.substr(0, text.size()), text);
      }
      for (std::size_t slice = 1; slice <= bytes.size(); ++slice) {
        SCOPED_TRACE("slices of " + std::to_string(slice));
        TRVATextFile sliced = fileOf();
        TRVATextDecoder decoder(&Editor, sliced, inserting);
        int slices = 0;
        while (!decoder.Done()) {
          decoder.DecodeSlice(slice);
          ++slices;
          if (!decoder.Done()) {
            EXPECT_FALSE(crlfAt(decoder.Decoded())) << decoder.Decoded();
          }
        }
        ASSERT_EQ(decoder.Text, whole.Text);
        EXPECT_TRUE(sliced.Bytes.empty());
        // Slices of a byte or two cut at every line at least.
        if (slice <= 2) {
          EXPECT_GE(slices, row.CodePage == 65000 ? 1 : 4);
        }
      }
    }
  }
}

// Insert File's detecting text entry reads as Open's does: UTF-8 as UTF-8, one-byte text beyond
// ASCII in the code page asked for (called off: nothing inserted, nothing told), a file that is no
// text refused and told.
TEST_F(FileActions, InsertFileTellsTextApartAsOpenDoes) {
  struct {
    const char* Name;
    std::string Bytes;
    int Answer;
    bool Asked, Inserted;
    std::u16string Text;
    std::size_t Told;
  } const cases[] = {
      {"utf8.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F \xD0\x96", 0, false, true, u"Grüß Жkept", 0},
      {"cp1251.txt", "\xCF\xF0\xE8\xE2\xE5\xF2 ", 1251, true, true, u"Привет kept", 0},
      {"cancelled.txt", "\xCF\xF0\xE8\xE2\xE5\xF2", 0, true, true, u"kept", 0},
      {"binary.txt", std::string("\177ELF\2\1\1\0\0\0", 10), 0, false, false, u"kept", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Fill({u"kept"});
    WriteBytes(Dir / c.Name, c.Bytes);
    CodePagesAsked = 0;
    CodePageAnswers = {c.Answer};
    Boxes.clear();
    EXPECT_EQ(InsertFile->InsertFile(&Editor, U(Dir / c.Name), false, nullptr, 0, ffiTextAuto), c.Inserted);
    EXPECT_EQ(CodePagesAsked, c.Asked ? 1 : 0);
    EXPECT_EQ(Text(), c.Text);
    EXPECT_EQ(Boxes.size(), c.Told);
  }
  // The dialog's first entry, RVF, reads a file that holds something else by what it holds, as
  // Open does: text as text, RTF as RTF; a file that is RVF but damaged is still refused and told.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Inserted;
    std::u16string Text;
  } byContent[] = {
      {"plain.txt", "plain words ", true, u"plain words kept"},
      {"named.rvf", "{\\rtf1\\ansi rich }", true, u"rich kept"},
      {"damaged.rvf", "-8 1 0\r\nnot really", false, u"kept"},
  };
  for (const auto& c : byContent) {
    SCOPED_TRACE(std::string("RVF entry: ") + c.Name);
    Fill({u"kept"});
    WriteBytes(Dir / c.Name, c.Bytes);
    CodePageAnswers = {0};
    Boxes.clear();
    EXPECT_EQ(InsertFile->InsertFile(&Editor, U(Dir / c.Name), false, nullptr, 0, ffiRVF), c.Inserted);
    EXPECT_EQ(Text(), c.Text);
    EXPECT_EQ(Boxes.size(), c.Inserted ? 0u : 1u);
  }
  // A pipe is refused before it is opened, by every entry: reading it would wait for a writer.
  const fs::path pipe = Dir / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (TrvFileImportFilter f : {ffiTextAuto, ffiTextANSI, ffiRTF}) {
    Boxes.clear();
    EXPECT_FALSE(InsertFile->InsertFile(&Editor, U(pipe), false, nullptr, 0, f)) << f;
    EXPECT_EQ(Boxes.size(), 1u);
  }
  EXPECT_EQ(Text(), u"kept");
}

// An importer of office documents that hands back a fixed RTF document and remembers which of its
// formats it was asked for.
class TRTFConverter : public TFakeConverter {
 public:
  bool ImportRTF(const UnicodeString&, int Index) override {
    Asked.push_back(Index);
    FStream.Clear();
    const std::string rtf = "{\\rtf1\\ansi converted}";
    FStream.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    return true;
  }
  TStream* Stream() override { return &FStream; }
  std::vector<int> Asked;

 private:
  TMemoryStream FStream;
};

// Files dropped on an editor are told once by the table of document formats, whatever their
// names say: a document by its reader, text with Open's code page question, an office document
// through the converter of its extension; pictures stay for the editor's own drop, and a file that
// cannot be read is told.
TEST_F(FileActions, DroppedFilesAreToldByWhatTheyHold) {
  WriteBytes(Dir / "rtf-named.txt", "{\\rtf1\\ansi from rtf\\par}");
  WriteBytes(Dir / "cyrillic.rtf", "\xCF\xF0\xE8\xE2\xE5\xF2 ");
  WriteBytes(Dir / "letter.wpd", std::string("\xD0\xCF\x11\xE0 office", 11));
  const fs::path png = fs::path(TAVRELO_TEST_DATA) / "pictures" / "rgba3x2.png";
  TStringList files;
  for (const fs::path& p : {Dir / "rtf-named.txt", Dir / "cyrillic.rtf", Dir / "letter.wpd", png, Dir / "missing.rtf"})
    files.Add(U(p));
  Fill({u"kept"});
  CodePageAnswers = {1251};
  TRTFConverter converter;
  EXPECT_TRUE(InsertFile->InsertDroppedFiles(&Editor, &files, &converter));
  EXPECT_EQ(files.Count(), 1);
  EXPECT_EQ(files[0], U(png)) << "the picture is the editor's";
  EXPECT_EQ(CodePagesAsked, 1);
  EXPECT_EQ(converter.Asked, std::vector<int>{1}) << "the converter's pair of *.wpd";
  const std::u16string text = Text();
  for (const char16_t* part : {u"from rtf", u"Привет", u"converted", u"kept"})
    EXPECT_NE(text.find(part), std::u16string::npos) << UnicodeToUtf8(part) << " in " << UnicodeToUtf8(text);
  EXPECT_EQ(Boxes.size(), 1u) << "the missing file";
  // An office document no converter reads is told, and nothing is inserted.
  files.Clear();
  WriteBytes(Dir / "sheet.xls", std::string("\xD0\xCF\x11\xE0 office", 11));
  files.Add(U(Dir / "sheet.xls"));
  Boxes.clear();
  EXPECT_FALSE(InsertFile->InsertDroppedFiles(&Editor, &files, &converter));
  EXPECT_EQ(files.Count(), 0);
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Text(), text);
}

TEST_F(FileActions, ChoosingUTF16ForAnsiTextSwitchesTheRecordToUnicode) {
  Fill({u"one"});
  BoxAnswers = {IDYES};
  CodePageAnswers = {1200};
  SaveAsThroughDialog(Dir / "w.txt", ffeTextANSI);
  EXPECT_EQ(ReadWholeFile(Dir / "w.txt").substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Record()->FileFormat, ffeTextUnicode);
  EXPECT_EQ(Record()->CodePage, 0u);
  // The next save writes UTF-16 without asking for a code page again.
  Editor.SetModified(/*Value=*/true);
  BoxAnswers = {IDYES};
  Save->ExecuteTarget(nullptr);
  EXPECT_EQ(CodePagesAsked, 1);
  EXPECT_FALSE(Editor.GetModified());
}

TEST_F(FileActions, TheLostFormatQuestionComesOncePerFormat) {
  // A control, which no format but the program's own keeps.
  Fill({u"text"});
  Editor.GetRVData()->AddItem(
      u"", std::make_unique<TRVControlItemInfo>(Editor.GetRVData(), new TButton(nullptr), rvvaBaseline));
  Editor.Format();
  BoxAnswers = {IDYES};
  SaveAsThroughDialog(Dir / "q.rtf", ffeRTF);
  EXPECT_EQ(Boxes.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    Editor.SetModified(/*Value=*/true);
    Save->ExecuteTarget(nullptr);
  }
  EXPECT_EQ(Boxes.size(), 1u) << "saving in the accepted format again asks nothing";
  BoxAnswers = {IDYES};
  SaveAsThroughDialog(Dir / "q.htm", ffeHTMLCSS);
  EXPECT_EQ(Boxes.size(), 2u) << "another format asks again";
  SaveAsThroughDialog(Dir / "q.rvf", ffeRVF);
  EXPECT_EQ(Boxes.size(), 2u) << "the native format loses nothing";
  SaveAsThroughDialog(Dir / "again.rtf", ffeRTF);
  EXPECT_EQ(Boxes.size(), 2u) << "a format accepted before for this document, after others, asks nothing";
  EXPECT_TRUE(fs::exists(Dir / "again.rtf"));
  SaveAsThroughDialog(Dir / "q.rvf", ffeRVF);
  // Declining writes nothing and keeps the record.
  BoxAnswers = {IDNO};
  SaveAsThroughDialog(Dir / "declined.txt", ffeTextUnicode);
  EXPECT_FALSE(fs::exists(Dir / "declined.txt"));
  EXPECT_EQ(Record()->FileName, U(Dir / "q.rvf"));
  ASSERT_EQ(Boxes.size(), 3u);
  EXPECT_NE(Boxes[2].find(u"declined.txt"), UnicodeString::npos);
  // Another document in the editor is asked again.
  New->ExecuteTarget(nullptr);
  Fill({u"other"});
  Editor.GetRVData()->AddItem(
      u"", std::make_unique<TRVControlItemInfo>(Editor.GetRVData(), new TButton(nullptr), rvvaBaseline));
  Editor.Format();
  BoxAnswers = {IDYES};
  SaveAsThroughDialog(Dir / "other.rtf", ffeRTF);
  EXPECT_EQ(Boxes.size(), 4u);
}

// The question comes only when the document holds what the chosen format loses: RTF keeps all the
// program makes but controls, text keeps characters, tabs and line ends in the first styles, a
// page keeps text, formatting, tables and pictures but no notes, tabs or page breaks. Another
// program's format (through a converter) is always asked about.
TEST_F(FileActions, TheLostFormatQuestionComesOnlyWhenTheFormatLosesWhatTheDocumentHolds) {
  Sheet.TextStyles()->Add()->Style = TFontStyles{fsBold};  // text style 1
  Sheet.ParaStyles()->Add()->Alignment = rvaCenter;        // paragraph style 1
  TCustomRVData* Data = Editor.GetRVData();
  auto Picture = [Data] {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(8, 6);
    Data->AddItem(u"", std::make_unique<TRVGraphicItemInfo>(Data, std::move(bmp), rvvaBaseline));
  };
  const struct Case {
    const char* Name;
    std::function<void()> Add;  // after a paragraph of plain text
    bool Rtf, Text, Html;       // the question asked
  } cases[] = {
      {"plain", [] {}, false, false, false},
      {"bold word", [&] { Editor.AddNL(u"bold", 1, -1); }, false, true, false},
      {"centred paragraph", [&] { Editor.AddNL(u"centred", 0, 1); }, false, true, false},
      {"picture", Picture, false, true, false},
      {"table", [&] { Data->AddItem(u"", std::make_unique<TRVTableItemInfo>(2, 2, Data)); }, false, true, false},
      {"tab",
       [&] {
         auto* tab = new TRVTabItemInfo(Data);
         tab->SetAssociatedTextStyleNo(0);
         tab->SetSameAsPrev(true);
         Data->AddItem(u"", tab);
       },
       false, false, true},
      {"page break",
       [&] {
         Editor.AddNL(u"next page", 0, 0);
         Data->GetItem(Data->ItemCount() - 1)->SetPageBreakBefore(true);
       },
       false, true, true},
      {"footnote", [&] { AddFootnote(*Data, u"note"); }, false, true, true},
      {"control",
       [&] { Data->AddItem(u"", std::make_unique<TRVControlItemInfo>(Data, new TButton(nullptr), rvvaBaseline)); },
       true, true, true},
      {"footnote in a table cell",
       [&] {
         auto table = std::make_unique<TRVTableItemInfo>(1, 1, Data);
         AddFootnote(*table->GetCells(0, 0)->GetRVData(), u"in a cell");
         Data->AddItem(u"", std::move(table));
       },
       false, true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const struct {
      TrvFileSaveFilter Format;
      const char* Ext;
      bool Asked;
    } formats[] = {{ffeRTF, "rtf", c.Rtf}, {ffeTextUnicode, "txt", c.Text}, {ffeHTMLCSS, "htm", c.Html}};
    for (const auto& f : formats) {
      SCOPED_TRACE(f.Ext);
      // A new document each time: an answer given for one does not stand for the next.
      Editor.SetModified(/*Value=*/false);
      New->ExecuteTarget(nullptr);
      Fill({u"plain text"});
      c.Add();
      Editor.Format();
      EXPECT_EQ(DocumentLosesInFormat(&Editor, f.Format), f.Asked);
      EXPECT_TRUE(DocumentLosesInFormat(&Editor, ffeCustom));
      Boxes.clear();
      BoxAnswers = {IDYES};
      const fs::path file = Dir / (std::to_string(++n) + "." + f.Ext);
      SaveAsThroughDialog(file, f.Format);
      EXPECT_EQ(Boxes.size(), f.Asked ? 1u : 0u);
      EXPECT_TRUE(fs::exists(file));
    }
  }
}

TEST_F(FileActions, AnHTMLSaveWithPicturesPutsThemInAFolderBesideIt) {
  Fill({u"with a picture"});
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(8, 6);
  Editor.GetRVData()->AddItem(u"",
                              std::make_unique<TRVGraphicItemInfo>(Editor.GetRVData(), std::move(bmp), rvvaBaseline));
  Editor.Format();
  BoxAnswers = {IDYES};
  SaveAsThroughDialog(Dir / "a.htm", ffeHTMLCSS);
  ASSERT_TRUE(fs::is_directory(Dir / "a.files"));
  ASSERT_FALSE(fs::is_empty(Dir / "a.files"));
  const std::string name = fs::directory_iterator(Dir / "a.files")->path().filename().string();
  EXPECT_EQ(name.rfind("img", 0), 0u) << name;
  EXPECT_NE(ReadWholeFile(Dir / "a.htm").find("a.files"), std::string::npos);
  // A file in the folder's place: a numbered folder instead.
  WriteBytes(Dir / "b.files", "not a folder");
  Export->CreateDirectoryForHTMLImages = true;
  ASSERT_TRUE(Export->ExportToFile(&Editor, U(Dir / "b.htm"), nullptr, 0, ffeHTML));
  int numbered = 0;
  for (const auto& e : fs::directory_iterator(Dir)) {
    const std::string n = e.path().filename().string();
    if (e.is_directory() && n.rfind("b.files", 0) == 0 && n.size() > 7) ++numbered;
  }
  EXPECT_EQ(numbered, 1);
  EXPECT_EQ(ReadWholeFile(Dir / "b.files"), "not a folder");
  // Whatever else stands at the folder's name stays as it is, and the pictures go into a folder of
  // the person's that the page names, beside the file the page really is.
  const fs::path elsewhere = Dir / "elsewhere", theirs = Dir / "theirs";
  fs::create_directories(elsewhere);
  fs::create_directories(theirs / "own.files");
  const bool twoUsers = ::geteuid() == 0 && ::chown(theirs.c_str(), 4321, 4321) == 0;
  const struct {
    const char* Name;
    const char* Page;  // saved under Dir
    const char* At;    // what is planted, under Dir
    std::function<void()> Plant;
    fs::path Untouched;  // a folder the pictures must not reach
    bool NeedsTwoUsers;
    std::function<void()> Kept = {};  // what else stays as it was
  } cases[] = {
      {"a pipe", "p.htm", "p.files", [&] { ASSERT_EQ(::mkfifo((Dir / "p.files").c_str(), 0600), 0); }, {}, false},
      {"a dangling link", "d.htm", "d.files", [&] { fs::create_symlink(Dir / "nowhere", Dir / "d.files"); },
       Dir / "nowhere", false},
      {"another user's link to a folder", "f.htm", "f.files",
       [&] {
         fs::create_symlink(theirs / "own.files", Dir / "f.files");
         ASSERT_EQ(::lchown((Dir / "f.files").c_str(), 4321, 4321), 0);
       },
       theirs / "own.files", true},
      {"the page's name is a link into another folder", "l.htm", "l.htm",
       [&] { fs::create_symlink(elsewhere / "real.htm", Dir / "l.htm"); }, Dir / "l.files", false},
      {"a pipe and a dangling link at the pictures' names", "n.htm", "n.files/img2.jpg",
       [&] {
         fs::create_directory(Dir / "n.files");
         ASSERT_EQ(::mkfifo((Dir / "n.files/img1.jpg").c_str(), 0600), 0);
         fs::create_symlink(Dir / "nowhere.jpg", Dir / "n.files/img2.jpg");
       },
       Dir / "nowhere.jpg", false, [&] { EXPECT_TRUE(fs::is_fifo(Dir / "n.files/img1.jpg")); }},
  };
  Fill({u"with a picture"});
  auto picture = std::make_unique<TBitmap>();
  picture->SetSize(8, 6);
  Editor.GetRVData()->AddItem(
      u"", std::make_unique<TRVGraphicItemInfo>(Editor.GetRVData(), std::move(picture), rvvaBaseline));
  Editor.Format();
  for (const auto& c : cases) {
    if (c.NeedsTwoUsers && !twoUsers) continue;  // another user's link needs root to set up
    SCOPED_TRACE(c.Name);
    c.Plant();
    struct stat planted {};
    const fs::path at = Dir / c.At;
    ASSERT_EQ(::lstat(at.c_str(), &planted), 0);
    ASSERT_TRUE(Export->ExportToFile(&Editor, U(Dir / c.Page), nullptr, 0, ffeHTML));
    // The page's picture is a regular file where the page says, seen from the page's real folder.
    const fs::path page = fs::canonical(Dir / c.Page);
    const std::string html = ReadWholeFile(page);
    const std::size_t src = html.find("src=\"");
    ASSERT_NE(src, std::string::npos) << html;
    const std::string ref = html.substr(src + 5, html.find('"', src + 5) - src - 5);
    EXPECT_TRUE(fs::is_regular_file(page.parent_path() / ref)) << ref;
    EXPECT_NE(ref.find(".files"), std::string::npos) << ref;
    struct stat after {};
    ASSERT_EQ(::lstat(at.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, planted.st_ino);
    if (!c.Untouched.empty()) {
      EXPECT_TRUE(!fs::exists(c.Untouched) || fs::is_empty(c.Untouched));
    }
    if (c.Kept) c.Kept();
  }
  // Without pictures no folder stays behind.
  Fill({u"plain"});
  ASSERT_TRUE(Export->ExportToFile(&Editor, U(Dir / "c.htm"), nullptr, 0, ffeHTMLCSS));
  EXPECT_FALSE(fs::exists(Dir / "c.files"));
  if (ToolPresent("xmllint --version")) {
    int status = 0;
    RunForOutput("xmllint --html --noout '" + (Dir / "a.htm").string() + "' 2>&1", status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(FileActions, ClosingAModifiedDocumentAsksAndCancelKeepsIt) {
  Fill({u"keep"});
  Editor.SetModified(/*Value=*/true);
  BoxAnswers = {IDCANCEL};
  EXPECT_FALSE(Save->CanCloseDoc(&Editor));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], u"Save changes to " + Panel.DefaultFileName + u"?");
  EXPECT_TRUE(Editor.GetModified());
  // New answered Cancel changes nothing either.
  BoxAnswers = {IDCANCEL};
  New->ExecuteTarget(nullptr);
  EXPECT_EQ(Text(), u"keep");
  // Yes on a document without a file runs save-as; a cancelled dialog keeps it open.
  BoxAnswers = {IDYES};
  EXPECT_FALSE(Save->CanCloseDoc(&Editor));
  EXPECT_FALSE(Record()->Defined);
  // No lets it go; an unmodified document is never asked about.
  BoxAnswers = {IDNO};
  EXPECT_TRUE(Save->CanCloseDoc(&Editor));
  Editor.SetModified(/*Value=*/false);
  const std::size_t asked = Boxes.size();
  EXPECT_TRUE(Save->CanCloseDoc(&Editor));
  EXPECT_EQ(Boxes.size(), asked);
}

TEST_F(FileActions, ExportLeavesTheRecordAndTheModifiedFlagAlone) {
  Fill({u"exported"});
  SaveAsThroughDialog(Dir / "e.rvf", ffeRVF);
  Editor.SetModified(/*Value=*/true);
  DialogAnswers.push_back({Dir / "e.docx", ExportIndex(ffeDocX)});
  Export->ExecuteTarget(nullptr);
  ASSERT_TRUE(fs::exists(Dir / "e.docx"));
  EXPECT_EQ(Export->FileName, U(Dir / "e.docx"));
  EXPECT_EQ(Record()->FileName, U(Dir / "e.rvf"));
  EXPECT_EQ(Record()->FileFormat, ffeRVF);
  EXPECT_TRUE(Editor.GetModified());
  DialogAnswers.push_back({Dir / "f.rtf", ExportIndex(ffeRTF)});
  Export->ExecuteTarget(nullptr);
  ASSERT_TRUE(fs::exists(Dir / "f.rtf"));
  // The next export proposes the last name without its extension.
  Export->ExecuteTarget(nullptr);
  EXPECT_EQ(Dialogs.back().FileName, U(Dir / "f"));
  EXPECT_EQ(Dialogs.back().FilterIndex, ExportIndex(ffeRTF));
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  if (ToolPresent(python + " -c 'import docx'")) {
    const std::string text = RunForOutput(
        python + " -c \"import docx,sys; print('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\" '" +
        (Dir / "e.docx").string() + "'");
    EXPECT_NE(text.find("exported"), std::string::npos) << text;
  } else {
    std::cout << "python-docx is not installed: the DOCX read-back was skipped\n";
  }
  if (ToolPresent("soffice --version")) {
    // One start of the office program converts both files.
    const fs::path out = Dir / "lo";
    RunForOutput("cd '" + Dir.string() + "' && " + OfficeSuiteCommand((Dir / "profile").string()) +
                 " --headless --convert-to txt:Text --outdir '" + out.string() + "' e.docx f.rtf >/dev/null 2>&1");
    for (const char* f : {"e.txt", "f.txt"}) {
      const std::string txt = ReadWholeFile(out / f);
      EXPECT_NE(txt.find("exported"), std::string::npos) << f << ": " << txt;
    }
  } else {
    std::cout << "LibreOffice is not installed: the office read-back was skipped\n";
  }
}

// A name typed with the extension of a listed format is written in that format whichever entry
// was chosen, on Save As and Export alike; an extension no entry lists, and a name without one,
// take the chosen entry's format.
TEST_F(FileActions, ATypedExtensionOfAListedFormatDecidesTheFormatOnSaveAsAndExport) {
  struct Case {
    bool SaveAs;
    const char* Name;
    TrvFileSaveFilter Chosen;
    TrvFileSaveFilter Written;
  } cases[] = {
      {true, "known.rtf", ffeRVF, ffeRTF},    {true, "KNOWN.RTF", ffeRVF, ffeRTF},
      {true, "unknown.v2", ffeRTF, ffeRTF},   {true, "none", ffeRTF, ffeRTF},
      {false, "known.docx", ffeRVF, ffeDocX}, {false, "known.rtf", ffeTextANSI, ffeRTF},
      {false, "unknown.v2", ffeRVF, ffeRVF},  {false, "none", ffeRTF, ffeRTF},
  };
  const auto magic = [](TrvFileSaveFilter F) {
    return F == ffeRTF ? std::string("{\\rt") : F == ffeDocX ? std::string("PK\x03\x04", 4) : std::string("-8 1");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.SaveAs ? "Save As " : "Export ") + c.Name);
    Fill({u"typed"});
    Save->RemoveDoc(&Editor);
    const fs::path file = Dir / (std::string(c.SaveAs ? "saved-" : "exported-") + c.Name);
    DialogAnswers.push_back({file, c.SaveAs ? SaveIndex(c.Chosen) : ExportIndex(c.Chosen)});
    if (c.SaveAs)
      SaveAs->ExecuteTarget(nullptr);
    else
      Export->ExecuteTarget(nullptr);
    EXPECT_TRUE(Boxes.empty()) << UnicodeToUtf8(Boxes.front());
    Boxes.clear();
    ASSERT_TRUE(fs::exists(file)) << "written under the name typed";
    EXPECT_EQ(ReadWholeFile(file).substr(0, 4), magic(c.Written));
    if (c.SaveAs) {
      ASSERT_NE(Record(), nullptr);
      EXPECT_EQ(Record()->FileName, U(file));
      EXPECT_EQ(Record()->FileFormat, c.Written);
    }
  }
}

// ---- mends ----------------------------------------------------------------------------------------

TEST_F(FileActions, AFailedOpenLeavesTheDocumentUntitledAndUnmodified) {
  WriteBytes(Dir / "broken.rvf", "this is no native document at all");
  Fill({u"before"});
  SaveAsThroughDialog(Dir / "before.rvf", ffeRVF);
  OpenThroughDialog(Dir / "broken.rvf", ffiRVF);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], GetRVAMessage(rvam_err_ErrorLoadingFile, &Panel));
  EXPECT_EQ(Record()->FileName, Panel.DefaultFileName);
  EXPECT_FALSE(Record()->Defined);
  EXPECT_FALSE(Editor.GetModified());
  // A plain Save asks for a name: the unreadable file is never written over.
  Save->ExecuteTarget(nullptr);
  EXPECT_EQ(Dialogs.back().Kind, fdkSave);
  EXPECT_EQ(ReadWholeFile(Dir / "broken.rvf"), "this is no native document at all");
}

TEST_F(FileActions, ACodePageCancelledOnOpenChangesNothing) {
  Fill({u"previous"});
  SaveAsThroughDialog(Dir / "prev.rvf", ffeRVF);
  Editor.SetModified(/*Value=*/true);
  WriteBytes(Dir / "ansi.txt", "ansi text");
  BoxAnswers = {IDNO};    // the save-changes question: go on without saving
  CodePageAnswers = {0};  // then cancel the code page
  OpenThroughDialog(Dir / "ansi.txt", ffiTextANSI);
  EXPECT_EQ(CodePagesAsked, 1);
  EXPECT_TRUE(Open->LastLoadCancelled());
  EXPECT_EQ(Text(), u"previous");
  EXPECT_EQ(Record()->FileName, U(Dir / "prev.rvf"));
  EXPECT_TRUE(Record()->Defined);
  EXPECT_EQ(Boxes.size(), 1u) << "no error is told";
  // Insert File cancelled the same way inserts nothing and tells nothing.
  CodePageAnswers = {0};
  EXPECT_TRUE(InsertFile->InsertFile(&Editor, U(Dir / "ansi.txt"), false, nullptr, 0, ffiTextANSI));
  EXPECT_EQ(Text(), u"previous");
}

TEST_F(FileActions, ACodePageCancelledOnSaveIsACancelledSave) {
  Fill({u"text"});
  const int i = Save->SetDocInfo(&Editor, U(Dir / "t.txt"), ffeTextANSI, 0, TrvActionSave::TState::Read);
  Editor.SetModified(/*Value=*/true);
  // Closing: Yes to save, then Cancel at the code page: the close is called off.
  BoxAnswers = {IDYES};
  CodePageAnswers = {0};
  EXPECT_FALSE(Save->CanCloseDoc(&Editor));
  EXPECT_FALSE(fs::exists(Dir / "t.txt"));
  EXPECT_TRUE(Editor.GetModified());
  EXPECT_TRUE(Save->Document(i)->Defined);
  EXPECT_EQ(Boxes.size(), 1u) << "no error is told";
  // Save as into ANSI text, cancelled at the code page: the record stays as it was.
  BoxAnswers = {IDYES};
  CodePageAnswers = {0};
  SaveAsThroughDialog(Dir / "other.txt", ffeTextANSI);
  EXPECT_FALSE(fs::exists(Dir / "other.txt"));
  EXPECT_EQ(Record()->FileName, U(Dir / "t.txt"));
  // An export called off at the code page writes nothing, tells nothing and keeps its last name.
  CodePageAnswers = {0};
  Export->FileName = u"kept";
  DialogAnswers.push_back({Dir / "x.txt", ExportIndex(ffeTextANSI)});
  Export->ExecuteTarget(nullptr);
  EXPECT_FALSE(fs::exists(Dir / "x.txt"));
  EXPECT_EQ(Export->FileName, u"kept");
  EXPECT_EQ(Boxes.size(), 1u);
  // Answered, it writes.
  CodePageAnswers = {1251};
  EXPECT_TRUE(Save->SaveDoc(Save->FindDoc(&Editor), true));
  EXPECT_TRUE(fs::exists(Dir / "t.txt"));
  EXPECT_EQ(Record()->CodePage, 1251u);
}

TEST_F(FileActions, WithoutASaveActionTheCommandsSaySo) {
  TComponent Lonely{nullptr};
  auto* LonelyNew = new TrvActionNew(&Lonely);
  LonelyNew->SetControl(&Editor);
  try {
    LonelyNew->ExecuteTarget(nullptr);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"TrvActionSave object is not assigned!");
  }
  auto* LonelySave = new TrvActionSave(&Lonely);
  LonelySave->SetControl(&Editor);
  try {
    LonelySave->ExecuteTarget(nullptr);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"TrvActionSaveAs object is not assigned!");
  }
}

TEST_F(FileActions, TheRecordGoesWithItsEditor) {
  auto Other = std::make_unique<TViroZereEdit>(nullptr);
  Other->SetStyle(&Sheet);
  // The save action works on that editor as well: the record and the target both go with it.
  Save->SetControl(Other.get());
  Save->SetDocInfo(Other.get(), u"x.rvf", ffeRVF, 0, TrvActionSave::TState::Named);
  const int before = Save->DocumentCount();
  Other.reset();
  EXPECT_EQ(Save->DocumentCount(), before - 1);
  EXPECT_EQ(Save->GetControlProperty(), nullptr);
}

// ---- the other commands and rules -------------------------------------------------------------------

TEST_F(FileActions, APictureLargerThanTheLimitIsInsertedScaledDown) {
  auto picture = [this](const char* Name, int W, int H) {
    TBitmap bmp;
    bmp.SetSize(W, H);
    GraphicHandler->SaveToFile(&bmp, U(Dir / Name));
    return U(Dir / Name);
  };
  TrvActionInsertPicture Insert{&Owner};
  Insert.SetControlPanel(&Panel);
  Insert.MaxImageSize = 100;
  struct Case {
    const char* Name;
    int W, H, ExpectedW, ExpectedH;
  } cases[] = {{"wide.bmp", 400, 200, 100, 50}, {"small.bmp", 50, 20, 0, 0}, {"tall.bmp", 30, 301, 10, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fill({u"x"});
    ASSERT_TRUE(Insert.InsertPictureFile(&Editor, picture(c.Name, c.W, c.H)));
    int item = -1;
    for (int i = 0; i < Editor.GetItemCount(); ++i)
      if (dynamic_cast<TRVGraphicItemInfo*>(Editor.GetItem(i))) item = i;
    ASSERT_GE(item, 0);
    int w = -1, h = -1;
    Editor.GetItemExtraIntPropertyEx(item, rvepImageWidth, w);
    Editor.GetItemExtraIntPropertyEx(item, rvepImageHeight, h);
    EXPECT_EQ(w, c.ExpectedW);
    EXPECT_EQ(h, c.ExpectedH);
    EXPECT_EQ(Insert.FileName, U(Dir / c.Name));
    // One undo step takes the picture and its settings away.
    Editor.Undo();
    for (int i = 0; i < Editor.GetItemCount(); ++i)
      EXPECT_EQ(dynamic_cast<TRVGraphicItemInfo*>(Editor.GetItem(i)), nullptr);
  }
  // A handler that drops the picture stops the insertion; an unreadable file is told.
  Insert.OnInserting = [](TObject*, TCustomViroZereEdit*, std::unique_ptr<TGraphic>& P, const UnicodeString&) {
    P.reset();
  };
  EXPECT_FALSE(Insert.InsertPictureFile(&Editor, U(Dir / "wide.bmp")));
  WriteBytes(Dir / "bad.png", "no picture");
  EXPECT_FALSE(Insert.InsertPictureFile(&Editor, U(Dir / "bad.png")));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], GetRVAMessage(rvam_err_ErrorLoadingImageFile, &Panel));
}

TEST_F(FileActions, InsertFileInTheTextInterfaceOffersTextOnly) {
  Panel.UserInterface = rvauiText;
  InsertFile->ExecuteTarget(nullptr);
  ASSERT_EQ(Dialogs.size(), 1u);
  EXPECT_EQ(Dialogs[0].DefaultExt, u"txt");
  EXPECT_EQ(CountChar(u'|', Dialogs[0].Filter), 5) << UnicodeToUtf8(Dialogs[0].Filter);
  EXPECT_EQ(Dialogs[0].Filter.find(u"rtf"), UnicodeString::npos);
  // Inserting a text file puts its lines at the caret.
  Panel.UserInterface = rvauiFull;
  Fill({u"start"});
  WriteBytes(Dir / "ins.txt", "inserted");
  DialogAnswers.push_back({Dir / "ins.txt", 3});  // the auto-detecting entry
  InsertFile->ExecuteTarget(nullptr);
  EXPECT_NE(Text().find(u"inserted"), std::u16string::npos) << UnicodeToUtf8(Text());
  EXPECT_EQ(InsertFile->FileName, U(Dir / "ins.txt"));
}

TEST_F(FileActions, ACustomOpenLeavesTheRememberedFormatToTheApplication) {
  Panel.OnCustomFileOperation = [](TBasicAction*, TCustomViroZereEdit* Edit, const UnicodeString&, TRVAFileOperation Op,
                                   TrvFileSaveFilter& Format, int& Index, bool& Success) {
    if (Op != rvafoOpen) return;
    Edit->AddNL(u"from the handler", 0, 0);
    Format = ffeRTF;
    Index = 3;
    Success = true;
  };
  TrvFileOpenFilter Opened = ffiRVF;
  int OpenedIndex = -1;
  Open->OnOpenFile = [&](TObject*, TCustomViroZereEdit*, const UnicodeString&, TrvFileOpenFilter F, int I) {
    Opened = F;
    OpenedIndex = I;
  };
  EXPECT_TRUE(Open->LoadFile(&Editor, U(Dir / "doc.custom"), 2, ffiCustom));
  EXPECT_EQ(Text(), u"from the handler");
  EXPECT_EQ(Record()->FileFormat, ffeRTF);
  EXPECT_EQ(Record()->CustomFilterIndex, 3);
  EXPECT_EQ(Opened, ffiCustom);
  EXPECT_EQ(OpenedIndex, 3);
  Panel.OnCustomFileOperation = nullptr;
}

TEST_F(FileActions, AnsiTextOpenedAsUTF16IsRememberedAsUnicode) {
  Fill({u"ünïcode"});
  ASSERT_TRUE(Editor.SaveTextW(U(Dir / "w.txt"), 80));
  CodePageAnswers = {1200};
  EXPECT_TRUE(Open->LoadFile(&Editor, U(Dir / "w.txt"), 0, ffiTextANSI));
  EXPECT_EQ(Text(), u"ünïcode");
  EXPECT_EQ(Record()->FileFormat, ffeTextUnicode);
  EXPECT_EQ(Record()->CodePage, 0u);
}

TEST_F(FileActions, SaveCanWaitForAChange) {
  Fill({u"x"});
  Save->UpdateTarget(nullptr);
  EXPECT_TRUE(Save->GetEnabled());
  Save->DisableWhenUnmodified = true;
  Save->UpdateTarget(nullptr);
  EXPECT_FALSE(Save->GetEnabled());
  Editor.SetModified(/*Value=*/true);
  Save->UpdateTarget(nullptr);
  EXPECT_TRUE(Save->GetEnabled());
}

TEST_F(FileActions, NewGivesADocumentUsingTemplatesTheNormalTemplatesStyles) {
  // The action starts with the standard templates; the first four are in the style list's
  // short choice.
  TRVStyleTemplateCollection* templates = New->GetStyleTemplates();
  ASSERT_EQ(templates->Count(), 12);
  EXPECT_EQ(templates->Items(3)->GetName(), u"heading 3");
  EXPECT_TRUE(templates->Items(3)->QuickAccess);
  EXPECT_EQ(templates->Items(4)->GetName(), u"Hyperlink");
  EXPECT_FALSE(templates->Items(4)->QuickAccess);
  EXPECT_EQ(templates->Items(1)->GetParent(), templates->Items(0));
  TRVStyleTemplate* normal = templates->FindItemByName(u"Normal");
  ASSERT_NE(normal, nullptr);
  normal->TextStyle()->SizeDouble = 28;
  normal->ValidTextProperties = {rvfiSize};
  Editor.SetUseStyleTemplates(/*Value=*/true);
  Sheet.TextStyles()->Add();
  Sheet.ParaStyles()->Add();
  Fill({u"old"});
  New->ExecuteTarget(nullptr);
  ASSERT_EQ(Sheet.TextStyles()->Count(), 1);
  ASSERT_EQ(Sheet.ParaStyles()->Count(), 1);
  const TRVStyleTemplate* copied = Sheet.StyleTemplates()->FindItemByName(u"Normal");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(Sheet.TextStyles()->Items(0)->SizeDouble, 28);
  EXPECT_EQ(Sheet.ParaStyles()->Items(0)->StyleTemplateId, const_cast<TRVStyleTemplate*>(copied)->GetId());
  EXPECT_EQ(Text(), u"");
}

}  // namespace
