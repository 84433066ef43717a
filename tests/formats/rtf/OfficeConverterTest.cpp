// Import and export through text converters: the test converters (tests/converters) are real
// shared libraries loaded by the program; the settings files that list them are written here
// into a private configuration folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "platform/base/Threads.h"
#include "support/FileSums.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

std::string Converter(const char* Variant) { return std::string(TAVRELO_TEST_CONVERTERS) + "/test_converter_" + Variant + ".so"; }

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string StreamText(TMemoryStream* ms) {
  return std::string(static_cast<const char*>(ms->Memory()), static_cast<std::size_t>(ms->GetSize()));
}

struct OfficeConverterTest : ::testing::Test {
  fs::path Dir;
  std::optional<TScopedEnv> Home, Dirs;

  void SetUp() override {
    char templ[] = "/tmp/rvconvXXXXXX";
    Dir = ::mkdtemp(templ);
    Home.emplace("XDG_CONFIG_HOME", (Dir / "user").c_str());
    Dirs.emplace("XDG_CONFIG_DIRS", ((Dir / "sys1").string() + ":" + (Dir / "sys2").string()).c_str());
  }
  void TearDown() override {
    ::unsetenv("COMMONPROGRAMFILES");
    fs::remove_all(Dir);
  }
  void Settings(const char* Where, const std::string& Ini) { WriteFile(Dir / Where / "tavrelopad/text-converters.ini", Ini); }
  // One converter of each direction per variant, named after it.
  void ListVariants(const std::vector<const char*>& Variants) {
    std::string ini;
    for (const char* v : Variants)
      for (const char* dir : {"Import", "Export"})
        ini += std::string("[") + dir + "\\" + v + "]\nName=" + v + "\nPath=" + Converter(v) + "\nExtensions=txt\n";
    Settings("user", ini);
  }
};

}  // namespace

TEST_F(OfficeConverterTest, ListsFromUserAndSystemSettingsWithExclusions) {
  ::setenv("COMMONPROGRAMFILES", "/opt/common", 1);
  Settings("user",
           "[Import\\Text]\nName=Text files\nPath=/x/text.so\nExtensions=txt\n"
           "[Import\\NoExt]\nName=Incomplete\nPath=/x/n.so\n"
           "[Import\\Html]\nName=HTML\nPath=/x/Html32.cnv\nExtensions=htm html\n"
           "[Export\\Text]\nName=Text out\nPath=/x/text.so\nExtensions=txt\n");
  Settings("sys1",
           "[Import\\Text]\nName=Shadowed\nPath=/y/text.so\nExtensions=txt\n"
           "[Import\\Word]\nName=Word\nPath=%CommonProgramFiles%/conv/doc.so\nExtensions=doc  dot\n"
           "[Import\\DocX]\nName=DocX\nPath=/z/WordCnvPxy.CNV\nExtensions=DOCX\n");
  Settings("sys2", "[Import\\DocXMore]\nName=DocX2\nPath=/z/wordcnvpxy.cnv\nExtensions=docx xlsx\n");

  TRVOfficeConverter c(nullptr);
  TRVOfficeCnvList* in = c.ImportConverters();
  ASSERT_EQ(in->Count(), 5);
  EXPECT_EQ(UnicodeToUtf8(in->Items(0)->Name), "Text files");
  EXPECT_EQ(UnicodeToUtf8(in->Items(1)->ClsName), "Html");
  EXPECT_EQ(UnicodeToUtf8(in->Items(2)->Path), "/opt/common/conv/doc.so");
  EXPECT_EQ(UnicodeToUtf8(in->Items(2)->Filter), "*.doc;*.;*.dot");
  EXPECT_EQ(c.ExportConverters()->Count(), 1);

  c.SetExcludeHTMLImportConverter(/*Value=*/true);
  c.SetExcludeDocXImportConverter(/*Value=*/true);
  in = c.ImportConverters();
  std::vector<std::string> names;
  for (int i = 0; i < in->Count(); ++i) names.push_back(UnicodeToUtf8(in->Items(i)->ClsName));
  EXPECT_EQ(names, (std::vector<std::string>{"Text", "Word", "DocXMore"}));

  EXPECT_EQ(UnicodeToUtf8(c.GetImportFilter()), "Text files|*.txt|Word|*.doc;*.;*.dot|DocX2|*.docx;*.xlsx");
  c.ExtensionsInFilter = true;
  EXPECT_EQ(UnicodeToUtf8(c.GetExportFilter()), "Text out (*.txt)|*.txt");
}

// The folders of the settings are taken only when absolute: a relative one would read the
// settings (and load the libraries they name) from wherever the program was started.
TEST_F(OfficeConverterTest, RelativeSettingsFoldersAreIgnored) {
  const std::string sys = (Dir / "sys1").string();
  ::setenv("XDG_CONFIG_HOME", "user", 1);
  ::setenv("XDG_CONFIG_DIRS", ("relative:" + sys + ":./here::").c_str(), 1);
  const TScopedEnv home("HOME", (Dir / "home").c_str());
  std::vector<std::string> files;
  for (const TRVUnicodeString& f : RVOfficeConverterSettingsFiles()) files.push_back(UnicodeToUtf8(f));
  EXPECT_EQ(files, (std::vector<std::string>{(Dir / "home").string() + "/.config/tavrelopad/text-converters.ini",
                                             sys + "/tavrelopad/text-converters.ini"}));

  // A settings file in the current folder lists nothing.
  const fs::path old = fs::current_path();
  fs::current_path(Dir);
  Settings("relative", "[Import\\Here]\nName=Here\nPath=./here.so\nExtensions=txt\n");
  Settings("user", "[Import\\User]\nName=User\nPath=./user.so\nExtensions=txt\n");
  TRVOfficeConverter c(nullptr);
  const int count = c.ImportConverters()->Count();
  fs::current_path(old);
  EXPECT_EQ(count, 0);
}

TEST_F(OfficeConverterTest, ImportAndExportThroughTheConverter) {
  ListVariants({"normal", "minimal"});
  std::string text;
  for (int i = 0; i < 800; ++i) text += "Line " + std::to_string(i) + " with {braces} and \\ backslash\n";
  WriteFile(Dir / "in.txt", text);
  // The same where no thread can be started for the converter (the memory is short): it runs on
  // the calling thread.
  for (const auto& [index, threadStarts] : {std::pair{0, true}, std::pair{1, true}, std::pair{0, false}}) {
    SCOPED_TRACE(std::to_string(index) + (threadStarts ? "" : ", no thread starts"));
    TRVOfficeConverter c(nullptr), other(nullptr);
    std::vector<int> percents;
    c.OnConverting = [&](TObject*, int p) { percents.push_back(p); };
    // The end of each conversion is told to its own converter's handler, once it is over.
    int ended = 0, otherEnded = 0;
    c.OnConversionEnded = [&] {
      ++ended;
      EXPECT_FALSE(TRVOfficeConverter::AnyConverting());
    };
    other.OnConversionEnded = [&] { ++otherEnded; };
    FailingThreadStarts = threadStarts ? 0 : 1;
    ASSERT_TRUE(c.ImportRTF(Utf8ToUnicode((Dir / "in.txt").string()), index)) << c.ErrorCode();
    EXPECT_EQ(ended, 1);
    const std::string rtf = StreamText(c.Stream());
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("Line 799 with \\{braces\\} and \\\\ backslash\\par"), std::string::npos);
    // More than one block came, each with its share.
    ASSERT_GT(percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);

    // And back to the text, from the RTF the import made.
    c.Stream()->SetPosition(0);
    percents.clear();
    FailingThreadStarts = threadStarts ? 0 : 1;
    ASSERT_TRUE(c.ExportRTF(Utf8ToUnicode((Dir / "out.txt").string()), index)) << c.ErrorCode();
    EXPECT_EQ(ReadWholeFile(Dir / "out.txt"), text);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(otherEnded, 0);
  }
}

TEST_F(OfficeConverterTest, FailuresGiveTheirCodes) {
  ListVariants({"init_fails", "own_error", "no_import", "overreport"});
  std::string ini = "[Import\\Missing]\nName=Missing\nPath=" + (Dir / "nowhere.so").string() + "\nExtensions=txt\n";
  Settings("sys1", ini + "[Export\\Missing]\nName=Missing\nPath=" + (Dir / "nowhere.so").string() + "\nExtensions=txt\n");
  WriteFile(Dir / "in.txt", std::string(9000, 'x') + "\n");
  const struct {
    int Index;
    int Import, Export;  // the codes expected
  } cases[] = {{0, 3, 3}, {1, -5, -5}, {2, 2, 0}, {3, 0, 0}, {4, 1, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Index);
    TRVOfficeConverter c(nullptr);
    EXPECT_FALSE(c.ImportRTF(Utf8ToUnicode((Dir / "in.txt").string()), k.Index));
    EXPECT_EQ(c.ErrorCode(), k.Import);
    if (k.Index == 3) {
      // A block claimed larger than the buffer is refused, not read past the buffer's end.
      EXPECT_EQ(c.Stream()->GetSize(), 0);
    }
    c.Stream()->Clear();
    c.Stream()->WriteBuffer("{\\rtf1 a\\par}", 12);
    c.Stream()->SetPosition(0);
    const bool exported = c.ExportRTF(Utf8ToUnicode((Dir / "out.txt").string()), k.Index);
    if (k.Index == 2 || k.Index == 3) {
      EXPECT_TRUE(exported);  // these variants export normally
    } else {
      EXPECT_FALSE(exported);
      EXPECT_EQ(c.ErrorCode(), k.Export);
    }
  }
  // Nothing to export is a failure, and no file is made.
  TRVOfficeConverter c(nullptr);
  fs::remove(Dir / "out.txt");
  EXPECT_FALSE(c.ExportRTF(Utf8ToUnicode((Dir / "out.txt").string()), 2));
  EXPECT_FALSE(fs::exists(Dir / "out.txt"));
  // An index outside the list is refused.
  EXPECT_FALSE(c.ImportRTF(Utf8ToUnicode((Dir / "in.txt").string()), 99));
}

TEST_F(OfficeConverterTest, DocumentImportsAndExportsBackToTheSameBytes) {
  ListVariants({"normal"});
  const std::string text = "First paragraph\nSecond one, with {braces}\nThird\n";
  WriteFile(Dir / "in.txt", text);
  TRVStyle sheet(nullptr);
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 400, 300);
  v.SetStyle(&sheet);
  std::vector<std::pair<TRVLongOperation, TRVProgressStage>> progress;
  v.OnProgress = [&](TObject*, TRVLongOperation op, TRVProgressStage st, std::uint8_t) { progress.emplace_back(op, st); };
  TRVOfficeConverter c(nullptr);
  ASSERT_TRUE(c.ImportRV(Utf8ToUnicode((Dir / "in.txt").string()), &v, 0)) << c.ErrorCode();
  ASSERT_EQ(v.GetItemCount(), 3);
  EXPECT_EQ(UnicodeToUtf8(v.GetItemTextW(1)), "Second one, with {braces}");
  EXPECT_EQ(c.Stream()->GetSize(), 0);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), std::make_pair(rvloConvertImport, rvpstgStarting));

  ASSERT_TRUE(c.ExportRV(Utf8ToUnicode((Dir / "out.txt").string()), &v, 0)) << c.ErrorCode();
  EXPECT_EQ(ReadWholeFile(Dir / "out.txt"), text);
}

// The lists name libraries the program loads: a list, or the folder it lies in, that another user
// owns or may write (a group other than the user's own included) lists nothing, and a library that others may change is not loaded. A list the
// program holds in memory is read after the files.
TEST_F(OfficeConverterTest, OnlyListsAndLibrariesNobodyElseMayChangeAreUsed) {
  const bool root = ::geteuid() == 0;
  const std::string ini = "[Import\\Normal]\nName=Normal\nPath=" + Converter("normal") + "\nExtensions=txt\n";
  const fs::path list = Dir / "user/tavrelopad/text-converters.ini";
  const struct {
    const char* Name;
    bool NeedsRoot;
    std::function<void()> Spoil;
  } cases[] = {
      {"a list others may write", false,
       [&] { fs::permissions(list, fs::perms::others_write, fs::perm_options::add); }},
      {"a list a group of others may write", true,
       [&] {
         ASSERT_EQ(::chown(list.c_str(), static_cast<uid_t>(-1), 65534), 0);
         fs::permissions(list, fs::perms::group_write, fs::perm_options::add);
       }},
      {"a list of another user", true, [&] { ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0); }},
      {"a folder others may write", false,
       [&] { fs::permissions(list.parent_path(), fs::perms::others_write, fs::perm_options::add); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !root) continue;
    fs::remove_all(Dir / "user");
    Settings("user", ini);
    {
      TRVOfficeConverter fine(nullptr);
      EXPECT_EQ(fine.ImportConverters()->Count(), 1);
    }
    c.Spoil();
    TRVOfficeConverter spoilt(nullptr);
    EXPECT_EQ(spoilt.ImportConverters()->Count(), 0);
  }

  // A library others may change is not loaded, wherever it is listed.
  fs::remove_all(Dir / "user");
  const fs::path copy = Dir / "lib" / "normal.so";
  fs::create_directories(copy.parent_path());
  fs::copy_file(Converter("normal"), copy);
  fs::permissions(copy, fs::perms::others_write, fs::perm_options::add);
  Settings("user", "[Import\\Open]\nName=Open\nPath=" + copy.string() + "\nExtensions=txt\n");
  WriteFile(Dir / "in.txt", "text\n");
  TRVOfficeConverter c(nullptr);
  ASSERT_EQ(c.ImportConverters()->Count(), 1);
  EXPECT_FALSE(c.ImportRTF(Utf8ToUnicode((Dir / "in.txt").string()), 0));
  EXPECT_EQ(c.ErrorCode(), 1);
  fs::permissions(copy, fs::perms::others_write, fs::perm_options::remove);
  EXPECT_TRUE(c.ImportRTF(Utf8ToUnicode((Dir / "in.txt").string()), 0)) << c.ErrorCode();

  // The program's own list, held in memory.
  fs::remove_all(Dir / "user");
  RVAddOfficeConverterList(
      Utf8ToUnicode("[Import\\InMemory]\r\nName=In memory\r\nPath=" + Converter("minimal") + "\r\nExtensions=mem\r\n"));
  TRVOfficeConverter m(nullptr);
  bool found = false;
  for (int i = 0; i < m.ImportConverters()->Count(); ++i)
    found |= UnicodeToUtf8(m.ImportConverters()->Items(i)->ClsName) == "InMemory";
  EXPECT_TRUE(found);
}
