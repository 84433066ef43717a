// The program's own office converter (tavrelopad-office-converter.so) with a stand-in for the
// office suite: a script that converts by copying, and, as asked, checks that no other
// conversion uses its profile at the same time, hangs, or leaves a child running. The plug-in is
// listed as the program lists it (RegisterOfficeConverters) and run through the converter
// component, or through its entry points directly where two conversions run at once. A profile
// folder another user made first is never used; the working folders of a killed run are removed
// at the next start.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/OfficeConverterSetup.h"
#include "engine/document/RVDocParams.h"
#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "formats/rtf/RVTextConverterAPI.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GlobalMemory.h"
#include "platform/ui/StdDialogs.h"
#include "support/FakeOfficeSuite.h"
#include "support/FileSums.h"
#include "support/Patience.h"
#include "support/ScopedEnv.h"
#include "support/StartedProgram.h"
#include "support/UnreadFiles.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/companions/SRVTabSet.h"

namespace office_suite_test {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& Dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(Dir)) names.push_back(fs::relative(e.path(), Dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

void Write(const fs::path& p, const std::string& Text) { std::ofstream(p, std::ios::binary) << Text; }

// Ended: no such process, or one that has ended and waits to be reaped.
bool Ended(pid_t Pid) {
  if (::kill(Pid, 0) != 0) return true;
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(Pid) + "/stat");
  const auto close = stat.rfind(')');
  return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

pid_t PidIn(const fs::path& File) {
  pid_t pid = 0;
  patience::Until([&] {
    std::ifstream in(File);
    return static_cast<bool>(in >> pid) && pid > 0;
  });
  return pid;
}

// The message boxes shown while it lives: a question (Yes or No) answered Yes, any other box
// OK and kept.
struct TShownBoxes {
  std::vector<std::string> Texts;
  decltype(RVAMessageBoxProc) Kept = RVAMessageBoxProc;
  TShownBoxes() {
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int Flags) {
      if ((static_cast<UINT>(Flags) & 0x0F) == MB_YESNO) return IDYES;
      Texts.push_back(UnicodeToUtf8(Text));
      return IDOK;
    };
  }
  ~TShownBoxes() { RVAMessageBoxProc = Kept; }
  TShownBoxes(const TShownBoxes&) = delete;
  TShownBoxes& operator=(const TShownBoxes&) = delete;
};

struct OfficeSuiteFixture : ::testing::Test {
  fs::path Dir;
  std::optional<TScopedEnv> Suite, Cache, SuiteDir, Mode;

  void SetUp() override {
    char templ[] = "/tmp/rvsuiteXXXXXX";
    Dir = ::mkdtemp(templ);
    Write(Dir / "soffice", fake_office_suite::Script);
    fs::permissions(Dir / "soffice", fs::perms::owner_all);
    Suite.emplace("TAVRELOPAD_SOFFICE", (Dir / "soffice").c_str());
    Cache.emplace("XDG_CACHE_HOME", (Dir / "cache").c_str());
    SuiteDir.emplace("FAKE_SUITE_DIR", Dir.c_str());
    Mode.emplace("FAKE_SUITE_MODE", "copy");
    ASSERT_TRUE(RegisterOfficeConverters(TAVRELO_CONVERTER_DIR));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  void SetMode(const char* Value) { Mode.emplace("FAKE_SUITE_MODE", Value); }
  static int IndexOf(TRVOfficeCnvList* List, const char* Class) {
    for (int i = 0; i < List->Count(); ++i)
      if (UnicodeToUtf8(List->Items(i)->ClsName) == Class) return i;
    return -1;
  }
  // The waiting suite's files of a conversion before gone: it waits for the go again.
  void NewWaitingRound() const {
    fs::remove(Dir / "go");
    fs::remove(Dir / "suite.pid");
  }
  // File dropped on the first tab's editor, as the window system hands a drop over.
  static void DropOnFirstTab(TMainForm& F, const UnicodeString& File) {
    TStringList files;
    files.Add(File);
    TRVDropFileAction action = rvdfNone;
    bool doDefault = true;
    Probe(F).Editors().at(0)->OnDropFiles(Probe(F).Editors().at(0)->GetViroZereEdit(), &files, action, doDefault);
  }
  // Saves Rtf as FileName through the DOCX converter.
  static bool Export(TRVOfficeConverter& C, const fs::path& FileName, const std::string& Rtf) {
    C.Stream()->Clear();
    C.Stream()->WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    C.Stream()->SetPosition(0);
    return C.ExportRTF(Utf8ToUnicode(FileName.string()), IndexOf(C.ExportConverters(), "OfficeDOCX"));
  }
};

// The program's converters are the format table's: one for each pattern of the formats it opens
// through them, both ways, named by the pattern's type.
TEST_F(OfficeSuiteFixture, TheConvertersAreThePatternsOfTheFormatsReadThroughThem) {
  TRVOfficeConverter conv(nullptr);
  std::vector<std::string> masks;
  for (const TRVADocumentFormat& f : DocumentFormats())
    if (f.Detect && f.OpenFormat == ffiCustom)
      for (const UnicodeString& mask : JoinedListItems(f.Masks)) masks.push_back(UnicodeToUtf8(mask));
  EXPECT_EQ(masks, (std::vector<std::string>{"*.doc", "*.docx", "*.odt"}));
  for (TRVOfficeCnvList* list : {conv.ImportConverters(), conv.ExportConverters()}) {
    std::vector<std::string> listed;
    for (int i = 0; i < list->Count(); ++i)
      if (IsOwnOfficeConverter(UnicodeToUtf8(list->Items(i)->Path))) {
        listed.push_back(UnicodeToUtf8(list->Items(i)->Filter));
        std::string type = listed.back().substr(2);
        for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(UnicodeToUtf8(list->Items(i)->Name), type);
        EXPECT_EQ(UnicodeToUtf8(list->Items(i)->ClsName), "Office" + type);
      }
    EXPECT_EQ(listed, masks);
  }
}

// The converter's save keeps the file as the program's own saves do: a link planted at the name
// its temporary file once had is neither followed nor left as the document, a private document
// stays private, a symbolic link stays a link to the file that gets the text, a hard link is not
// split; a failed conversion leaves the old file whole and no temporary beside it.
TEST_F(OfficeSuiteFixture, TheConvertersSaveKeepsTheFileSafe) {
  const std::string rtf = "{\\rtf1 new text\\par}";
  const struct {
    const char* Name;
    std::function<fs::path(const fs::path&)> Make;  // makes the files; answers the name saved
    std::function<void(const fs::path&)> Check;
  } cases[] = {
      {"a link planted at the old temporary name",
       [](const fs::path& d) {
         Write(d / "victim", "someone else's");
         fs::create_symlink(d / "victim", d / ("doc.docx.tavrelopad-" + std::to_string(::getpid())));
         Write(d / "doc.docx", "old");
         return d / "doc.docx";
       },
       [&](const fs::path& d) {
         EXPECT_EQ(ReadWholeFile(d / "victim"), "someone else's");
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "doc.docx")));
         EXPECT_EQ(ReadWholeFile(d / "doc.docx"), rtf);
       }},
      {"a document only its owner may read",
       [](const fs::path& d) {
         Write(d / "doc.docx", "old");
         ::chmod((d / "doc.docx").c_str(), 0600);
         return d / "doc.docx";
       },
       [&](const fs::path& d) {
         struct stat st {};
         ASSERT_EQ(::stat((d / "doc.docx").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0600u);
         EXPECT_EQ(ReadWholeFile(d / "doc.docx"), rtf);
       }},
      {"a symbolic link to the document",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         Write(d / "real" / "doc.docx", "old");
         fs::create_symlink("real/doc.docx", d / "link.docx");
         return d / "link.docx";
       },
       [&](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.docx"));
         EXPECT_EQ(ReadWholeFile(d / "real" / "doc.docx"), rtf);
       }},
      {"a hard link to the document",
       [](const fs::path& d) {
         Write(d / "doc.docx", "old");
         fs::create_hard_link(d / "doc.docx", d / "other-name.docx");
         return d / "doc.docx";
       },
       [&](const fs::path& d) {
         EXPECT_EQ(fs::hard_link_count(d / "doc.docx"), 2u);
         EXPECT_EQ(ReadWholeFile(d / "other-name.docx"), rtf);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path d = Dir / "save";
    fs::remove_all(d);
    fs::create_directory(d);
    const fs::path name = c.Make(d);
    const std::vector<std::string> before = Names(d);
    TRVOfficeConverter conv(nullptr);
    ASSERT_TRUE(Export(conv, name, rtf)) << conv.ErrorCode();
    c.Check(d);
    // Nothing else is left beside the document.
    EXPECT_EQ(Names(d), before);
  }
  SetMode("fail");
  const fs::path d = Dir / "failed";
  fs::create_directory(d);
  Write(d / "doc.docx", "old");
  TRVOfficeConverter conv(nullptr);
  EXPECT_FALSE(Export(conv, d / "doc.docx", rtf));
  EXPECT_EQ(ReadWholeFile(d / "doc.docx"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1);
}

// A temporary folder whose name leaves room for the conversion's folder but not for the files
// made in it: a conversion either way fails, the import as a write failure, and nothing is read
// or written under a name cut short (the document keeps its text).
TEST_F(OfficeSuiteFixture, ATemporaryFolderTooDeepForTheConversionsFilesFailsCleanly) {
  // Folders nested down to 4,065 bytes: the conversion's folder (22 bytes more) fits a path, its
  // "out/document.rtf" does not.
  fs::path deep = Dir;
  while (deep.string().size() < 4065)
    deep /= std::string(std::min<std::size_t>(200, 4065 - deep.string().size() - 1), 'd');
  ASSERT_EQ(deep.string().size(), 4065u);
  fs::create_directories(deep);
  const TScopedEnv tmp("TMPDIR", deep.c_str());
  Write(Dir / "doc.docx", "old");
  TRVOfficeConverter conv(nullptr);
  EXPECT_FALSE(
      conv.ImportRTF(Utf8ToUnicode((Dir / "doc.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX")));
  EXPECT_EQ(conv.ErrorCode(), -6);  // the converter's result for a write that failed
  EXPECT_FALSE(Export(conv, Dir / "doc.docx", "{\\rtf1 new\\par}"));
  EXPECT_EQ(ReadWholeFile(Dir / "doc.docx"), "old");
  // Nothing is left in the temporary folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 0);
}

// The converter opens the file it is given once, without waiting, and converts only a regular
// file: a pipe (whose reader would wait for a writer), a device (read for ever), a folder or nothing
// at the name answers "cannot be read" at once, reads nothing, starts no suite and leaves no
// working folder. The program tells these apart before it asks, but the name may change meanwhile.
TEST_F(OfficeSuiteFixture, WhatIsNoRegularFileIsRefusedAtOnceAndNeverRead) {
  const fs::path tmp = Dir / "tmp", fifo = Dir / "pipe.docx", folder = Dir / "folder.docx";
  fs::create_directory(tmp);
  fs::create_directory(folder);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const TScopedEnv tmpdir("TMPDIR", tmp.c_str());
  SetMode("where");  // a suite started says so in profile.txt
  void* plugin = ::dlopen((std::string(TAVRELO_CONVERTER_DIR) + "/" + OfficeConverterPluginName).c_str(), RTLD_NOW);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  auto convert = reinterpret_cast<TRVCnvForeignToRtf32>(::dlsym(plugin, "ForeignToRtf32"));
  ASSERT_NE(convert, nullptr);
  for (const fs::path& name : {fifo, fs::path("/dev/zero"), folder, Dir / "missing.docx"}) {
    SCOPED_TRACE(name.string());
    const long long before = unread_files::BytesRead();
    short result = 0;
    {
      // A converter that waits on the pipe is let go (and then fails the checks below).
      const unread_files::TPipeRelease release(fifo.string());
      const std::string text = name.string();
      HGLOBAL file = GlobalAlloc(GHND, text.size() + 1);
      std::copy(text.begin(), text.end(), static_cast<char*>(GlobalLock(file)));
      GlobalUnlock(file);
      HGLOBAL buffer = GlobalAlloc(GHND, 4096);
      result = convert(file, nullptr, buffer, nullptr, nullptr, [](long, long) -> long { return 0; });
      GlobalFree(buffer);
      GlobalFree(file);
    }
    EXPECT_EQ(result, -1);  // the converter's result for a file that cannot be read
    EXPECT_LT(unread_files::BytesRead() - before, 1 << 20) << "the device was read";
    EXPECT_FALSE(fs::exists(Dir / "profile.txt")) << "the suite was started";
    EXPECT_TRUE(fs::is_empty(tmp));
  }
  ::dlclose(plugin);
}

// Two conversions at once (two copies of the program) share the suite's profile one after the
// other: both succeed.
TEST_F(OfficeSuiteFixture, TwoConversionsAtOnceBothSucceed) {
  SetMode("profile");
  void* plugin = ::dlopen((std::string(TAVRELO_CONVERTER_DIR) + "/" + OfficeConverterPluginName).c_str(), RTLD_NOW);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  auto convert = reinterpret_cast<TRVCnvForeignToRtf32>(::dlsym(plugin, "ForeignToRtf32"));
  ASSERT_NE(convert, nullptr);
  std::atomic<int> results[2] = {{1}, {1}};
  std::vector<std::thread> runs;
  for (int i = 0; i < 2; ++i) {
    const fs::path source = Dir / ("in" + std::to_string(i) + ".docx");
    Write(source, "{\\rtf1 document " + std::to_string(i) + "\\par}");
    runs.emplace_back([&, i, source] {
      const std::string name = source.string();
      HGLOBAL file = GlobalAlloc(GHND, name.size() + 1);
      std::copy(name.begin(), name.end(), static_cast<char*>(GlobalLock(file)));
      GlobalUnlock(file);
      HGLOBAL buffer = GlobalAlloc(GHND, 4096);
      results[i] = convert(file, nullptr, buffer, nullptr, nullptr, [](long, long) -> long { return 0; });
      GlobalFree(buffer);
      GlobalFree(file);
    });
  }
  for (auto& t : runs) t.join();
  ::dlclose(plugin);
  EXPECT_EQ(results[0].load(), 0);
  EXPECT_EQ(results[1].load(), 0);
}

// A suite that hangs: the conversion waits off the calling thread, which goes on running the
// program's events (here a call queued for it by another thread, which cancels); the suite and
// what it started end with the cancel, well before the converter's own time limit.
TEST_F(OfficeSuiteFixture, AHungSuiteCanBeCancelledAndEndsWithItsChildren) {
  SetMode("hang");
  Write(Dir / "in.docx", "{\\rtf1 x\\par}");
  TRVOfficeConverter conv(nullptr);
  std::atomic<int> progressCalls{0};
  conv.OnConverting = [&](TObject*, int) { ++progressCalls; };
  std::atomic<bool> ranOnMain{false};
  std::thread canceller([&] {
    // The suite runs and its progress is reported meanwhile; then the cancel.
    PidIn(Dir / "child.pid");
    patience::Until([&] { return progressCalls.load() > 0; });
    TThread::Synchronize([&] {
      ranOnMain = IsMainThread();
      conv.Cancel();
    });
  });
  const auto start = std::chrono::steady_clock::now();
  const bool ok =
      conv.ImportRTF(Utf8ToUnicode((Dir / "in.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX"));
  const auto took = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(conv.ErrorCode(), -8);  // the converter's result for a stop
  EXPECT_TRUE(ranOnMain.load());
  EXPECT_GT(progressCalls.load(), 0);
  EXPECT_LT(took, std::chrono::seconds(patience::Seconds));
  const pid_t suite = PidIn(Dir / "suite.pid"), child = PidIn(Dir / "child.pid");
  EXPECT_TRUE(patience::Until([&] { return Ended(suite) && Ended(child); }));
  EXPECT_FALSE(conv.Converting());
}

// A suite that ends but leaves a child running: the child ends with it.
TEST_F(OfficeSuiteFixture, WhatTheSuiteLeavesRunningIsEnded) {
  SetMode("child");
  Write(Dir / "in.docx", "{\\rtf1 converted\\par}");
  TRVOfficeConverter conv(nullptr);
  ASSERT_TRUE(conv.ImportRTF(Utf8ToUnicode((Dir / "in.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX")))
      << conv.ErrorCode();
  EXPECT_EQ(std::string(static_cast<const char*>(conv.Stream()->Memory()),
                        static_cast<std::size_t>(conv.Stream()->GetSize())),
            "{\\rtf1 converted\\par}");
  const pid_t child = PidIn(Dir / "child.pid");
  EXPECT_TRUE(patience::Until([&] { return Ended(child); }));
}

// In the window: while the suite runs, the window goes on handling events (a call queued for it
// runs), the status bar's progress bar shows, no tab can be closed, and Escape in an editor
// cancels; the suite ends with its children and the other tab keeps its text.
TEST_F(OfficeSuiteFixture, TheWindowRunsDuringAConversionAndEscapeCancelsIt) {
  SetMode("hang");
  // An office package by its first bytes, so the window opens it through the converter.
  Write(Dir / "in.docx", std::string("PK\x03\x04", 4) + std::string(60, '\0'));
  TShownBoxes boxes;
  {
    auto form = std::make_unique<TMainForm>(nullptr);
    form->HandleNeeded();
    TCustomViroZereEdit* first = Probe(form).Editors().at(0)->GetViroZereEdit();
    first->InsertText(u"kept", /*CaretBefore=*/false);
    first->SetModified(/*Value=*/true);
    bool converting = false, barShown = false, closeRefused = false;
    std::atomic<bool> helped{false};
    std::thread helper([&] {
      PidIn(Dir / "child.pid");
      TThread::Synchronize([&] {
        converting = Probe(form).rvc()->Converting();
        barShown = Probe(form).ProgressBar1()->GetVisible();
        bool canClose = true;
        Probe(form).SRVTabSet1CloseTab(nullptr, 0, canClose);
        closeRefused = !canClose;
        WORD key = VK_ESCAPE;
        Probe(form).ViroZereEdit1_KeyDown(nullptr, key, TShiftState());
      });
      helped = true;
    });
    form->WMCopyData({u"prog", Utf8ToUnicode((Dir / "in.docx").string())});
    // Should the conversion have ended without the helper, its call still runs here.
    EXPECT_TRUE(patience::Until([&] { return helped.load(); }, [] { ProcessMessages(20); }));
    helper.join();
    EXPECT_TRUE(converting);
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(Probe(form).rvc()->Converting());
    EXPECT_FALSE(Probe(form).ProgressBar1()->GetVisible());
    EXPECT_EQ(UnicodeToUtf8(Probe(form).Editors().at(0)->GetViroZereEdit()->GetItemText(0)), "kept");
    const pid_t suite = PidIn(Dir / "suite.pid"), child = PidIn(Dir / "child.pid");
    EXPECT_TRUE(patience::Until([&] { return Ended(suite) && Ended(child); }));
    Probe(form).Editors().at(0)->GetViroZereEdit()->SetModified(/*Value=*/false);
  }
}

// The program itself converting a document from its command line, ended as a logout, a closed
// terminal or Ctrl+C ends it, or killed outright: it ends as the signal asks, and the suite and
// what the suite started end with it.
TEST_F(OfficeSuiteFixture, EveryChildEndsWithTheProgramWhateverSignalEndsIt) {
  SetMode("hang");
  Write(Dir / "in.docx", std::string("PK\x03\x04", 4) + std::string(60, '\0'));
  const struct {
    const char* Name;
    int Signal;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGKILL", SIGKILL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path run = Dir / c.Name;
    fs::create_directories(run);
    ASSERT_EQ(::chmod(run.c_str(), 0700), 0);
    fs::remove(Dir / "suite.pid");
    fs::remove(Dir / "child.pid");
    const pid_t program = started_program::Start(
        {TAVRELO_PROGRAM, (Dir / "in.docx").string()},
        {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + (run / "config").string(),
         "XDG_CACHE_HOME=" + (Dir / "cache").string(), "TAVRELOPAD_SOFFICE=" + (Dir / "soffice").string(),
         "FAKE_SUITE_DIR=" + Dir.string(), "FAKE_SUITE_MODE=hang"});
    ASSERT_GT(program, 0);
    const pid_t suite = PidIn(Dir / "suite.pid"), child = PidIn(Dir / "child.pid");
    ASSERT_GT(child, 0) << "the program did not start the conversion";
    ASSERT_EQ(::kill(program, c.Signal), 0);
    EXPECT_NE(started_program::WaitExit(program, patience::Seconds), -1) << "the program did not end";
    EXPECT_TRUE(patience::Until([&] { return Ended(suite) && Ended(child); }))
        << "the suite or its child outlived the program";
  }
}

// File > Exit during a conversion stops it and then closes the window (the program's normal
// exit), with nothing to ask: the suite and its child end.
TEST_F(OfficeSuiteFixture, ExitDuringAConversionStopsItAndClosesTheWindow) {
  SetMode("hang");
  Write(Dir / "in.docx", std::string("PK\x03\x04", 4) + std::string(60, '\0'));
  TShownBoxes boxes;
  {
    auto form = std::make_unique<TMainForm>(nullptr);
    form->HandleNeeded();
    form->Show();
    std::thread helper([&] {
      PidIn(Dir / "child.pid");
      TThread::Synchronize([&] { Probe(form).MainMenu1()->Items().Find(u"mitExit")->Click(); });
    });
    form->WMCopyData({u"prog", Utf8ToUnicode((Dir / "in.docx").string())});
    helper.join();
    EXPECT_TRUE(patience::Until([&] { return !form->IsShowing(); }, [] { ProcessMessages(20); }))
        << "the window stayed after Exit";
    EXPECT_FALSE(Probe(form).rvc()->Converting());
    const pid_t suite = PidIn(Dir / "suite.pid"), child = PidIn(Dir / "child.pid");
    EXPECT_TRUE(patience::Until([&] { return Ended(suite) && Ended(child); }));
  }
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
}

// Whatever asks for the office converter while it converts a document handed over waits for
// that conversion and is done after it, on the document it was asked for: another document
// handed over or chosen in the Open dialog opens in a tab of its own; a document inserted from
// Insert File or dropped goes into the converted document; Save As and Export write it through
// the converter. Nothing is called unreadable or failed.
TEST_F(OfficeSuiteFixture, WhatAsksForTheConverterDuringAConversionIsDoneAfterIt) {
  SetMode("wait");
  Write(Dir / "a.docx", std::string("PK\x03\x04", 4) + "{\\rtf1 first\\par}");
  Write(Dir / "b.docx", std::string("PK\x03\x04", 4) + "{\\rtf1 second\\par}");
  const UnicodeString second = Utf8ToUnicode((Dir / "b.docx").string());
  // The dialog's answers: the file to open or insert, or a name and the first entry that writes
  // its type.
  const auto choose = [](const fs::path& File) {
    FileDialogHook = [File](TFileDialogRequest& r) {
      r.FileName = Utf8ToUnicode(File.string());
      if (r.Kind == fdkSave) r.FilterIndex = FilterEntryOfFileName(r.Filter, 1, r.FileName);
      return true;
    };
  };
  const auto text = [](TMainForm& F, int Tab) {
    TCustomViroZereEdit* e = Probe(F).Editors().at(static_cast<std::size_t>(Tab))->GetViroZereEdit();
    std::string all;
    for (int i = 0; i < e->GetItemCount(); ++i) all += UnicodeToUtf8(e->GetItemText(i)) + "|";
    return all;
  };
  const auto opensSecond = [&](TMainForm& F) {
    EXPECT_EQ(F.TabCount(), 2);
    if (F.TabCount() != 2) return;
    EXPECT_EQ(text(F, 1), "second|");
    EXPECT_EQ(UnicodeToUtf8(Probe(F).SRVTabSet1()->Tabs()->GetTab(0)->GetText()), "a.docx");
    EXPECT_EQ(UnicodeToUtf8(Probe(F).SRVTabSet1()->Tabs()->GetTab(1)->GetText()), "b.docx");
  };
  const auto insertsSecond = [&](TMainForm& F) {
    EXPECT_EQ(F.TabCount(), 1);
    EXPECT_NE(text(F, 0).find("second|"), std::string::npos) << text(F, 0);
  };
  const auto writes = [&](const char* Name) {
    return [this, Name](TMainForm& F) {
      EXPECT_EQ(F.TabCount(), 1);
      EXPECT_NE(ReadWholeFile(Dir / Name).find("first"), std::string::npos) << Name << " does not hold the document";
    };
  };
  const struct {
    const char* Name;
    std::function<void(TMainForm&)> Ask, Check;
    // What the road is done with, checked while its conversion's end is awaited.
    std::function<bool(TMainForm&)> Done;
  } roads[] = {
      {"handed over",
       [&](TMainForm& F) {
         F.WMCopyData({u"prog", second});
       },
       opensSecond, [](TMainForm& F) { return F.TabCount() == 2; }},
      {"the Open dialog",
       [&](TMainForm& F) {
         choose(Dir / "b.docx");
         F.OpenDocument(&F);
       },
       opensSecond, [](TMainForm& F) { return F.TabCount() == 2; }},
      {"Insert File",
       [&](TMainForm& F) {
         choose(Dir / "b.docx");
         F.Command<TrvActionInsertFile>()->ExecuteTarget(Probe(F).Editors().at(0));
       },
       insertsSecond, [&](TMainForm& F) { return text(F, 0).find("second") != std::string::npos; }},
      {"a drop", [&](TMainForm& F) { DropOnFirstTab(F, second); }, insertsSecond,
       [&](TMainForm& F) { return text(F, 0).find("second") != std::string::npos; }},
      {"Save As",
       [&](TMainForm& F) {
         choose(Dir / "saved.odt");
         Probe(F).rvActionSaveAs1()->Execute();
       },
       writes("saved.odt"), [this](TMainForm&) { return fs::exists(Dir / "saved.odt"); }},
      {"Export",
       [&](TMainForm& F) {
         choose(Dir / "exported.odt");
         Probe(F).rvActionExport1()->Execute();
       },
       writes("exported.odt"), [this](TMainForm&) { return fs::exists(Dir / "exported.odt"); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    NewWaitingRound();
    TShownBoxes boxes;
    {
      auto form = std::make_unique<TMainForm>(nullptr);
      form->HandleNeeded();
      ActionTargetHook = [&form] { return static_cast<TObject*>(Probe(form).Editors().at(0)); };
      std::thread helper([&] {
        PidIn(Dir / "suite.pid");
        TThread::Synchronize([&] {
          road.Ask(*form);
          EXPECT_EQ(form->TabCount(), 1) << "a tab was made while the conversion ran";
        });
        Write(Dir / "go", "");
      });
      form->WMCopyData({u"prog", Utf8ToUnicode((Dir / "a.docx").string())});
      helper.join();
      EXPECT_TRUE(patience::Until([&] { return road.Done(*form) && !TRVOfficeConverter::AnyConverting(); },
                                  [] { ProcessMessages(20); }));
      ProcessMessages(20);
      ActionTargetHook = nullptr;
      FileDialogHook = nullptr;
      ASSERT_GE(form->TabCount(), 1);
      EXPECT_NE(text(*form, 0).find("first|"), std::string::npos) << text(*form, 0);
      road.Check(*form);
      for (TSViroZereEdit* e : Probe(form).Editors()) e->GetViroZereEdit()->SetModified(/*Value=*/false);
    }
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
  }
}

// The window formats the empty document it reads into while the suite converts (as a paint may),
// which gives it the empty line every formatted document holds: an opened office document still
// holds its own paragraphs alone and its own page margins, whatever road opened it (it began with
// an empty line and had the program's margins, read as an insertion), and one brought into an
// empty document makes its text.
TEST_F(OfficeSuiteFixture, AnOfficeDocumentReadWhileTheWindowFormatsHoldsItsOwnTextAndMargins) {
  SetMode("wait");
  const fs::path file = Dir / "in.docx";
  // Its left margin is two inches (the program's own is smaller).
  Write(file, std::string("PK\x03\x04", 4) + "{\\rtf1\\margl2880 first\\par second}");
  const UnicodeString name = Utf8ToUnicode(file.string());
  const auto choose = [&] {
    FileDialogHook = [&](TFileDialogRequest& r) {
      r.FileName = name;
      return true;
    };
  };
  const struct {
    const char* Name;
    bool Opens;  // else brought in at the caret
    std::function<void(TMainForm&)> Bring;
  } roads[] = {
      {"the command line", true,
       [&](TMainForm& F) {
         const std::vector<UnicodeString> args{u"prog", name};
         F.ParseCMD(&args);
       }},
      {"handed over", true,
       [&](TMainForm& F) {
         F.WMCopyData({u"prog", name});
       }},
      {"the Open dialog", true,
       [&](TMainForm& F) {
         choose();
         F.OpenDocument(&F);
       }},
      {"Insert File", false,
       [&](TMainForm& F) {
         choose();
         F.Command<TrvActionInsertFile>()->ExecuteTarget(Probe(F).Editors().at(0));
       }},
      {"a drop", false, [&](TMainForm& F) { DropOnFirstTab(F, name); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    NewWaitingRound();
    TShownBoxes boxes;
    {
      auto form = std::make_unique<TMainForm>(nullptr);
      form->Show();
      ProcessMessages(20);
      ActionTargetHook = [&form] { return static_cast<TObject*>(Probe(form).Editors().at(0)); };
      std::thread helper([&] {
        PidIn(Dir / "suite.pid");
        TThread::Synchronize([&] { form->ActiveTabEditor()->GetViroZereEdit()->Format(); });
        Write(Dir / "go", "");
      });
      road.Bring(*form);
      helper.join();
      EXPECT_TRUE(patience::Until([&] { return !TRVOfficeConverter::AnyConverting(); }, [] { ProcessMessages(20); }));
      ProcessMessages(20);
      ActionTargetHook = nullptr;
      FileDialogHook = nullptr;
      // The tab the file went into: the current one.
      TCustomViroZereEdit* e = form->ActiveTabEditor()->GetViroZereEdit();
      std::string all;
      for (int i = 0; i < e->GetItemCount(); ++i) all += UnicodeToUtf8(e->GetItemText(i)) + "|";
      EXPECT_EQ(all, "first|second|");
      if (road.Opens) {
        const TRVDocParameters* p = e->GetDocParameters();
        EXPECT_NEAR(p->LeftMargin / TRVDocParameters::UnitsPerInch(p->Units), 2.0, 0.01) << "the margin read";
      }
      for (TSViroZereEdit* s : Probe(form).Editors()) s->GetViroZereEdit()->SetModified(/*Value=*/false);
    }
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
  }
}

// The suite's profile runs macros as the person: one in a folder another user made first (in a
// folder open to all, as /tmp is, where it went without $HOME), whether named by $XDG_CACHE_HOME
// or found under the home folder, is not used, and the conversion fails without running the suite.
TEST_F(OfficeSuiteFixture, AProfileFolderAnotherUserMadeFirstIsNotUsed) {
  constexpr uid_t Nobody = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (the user nobody)";
  const struct {
    const char* Name;
    const char* Theirs;     // the folder the other user made, under Dir
    const char* CacheHome;  // $XDG_CACHE_HOME under Dir; null: unset
  } cases[] = {
      {"the cache folder", "theirs", "theirs"},
      {"the home folder's .cache", "home/.cache", nullptr},
  };
  Write(Dir / "in.docx", "{\\rtf1 x\\par}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Dir / "home");
    fs::create_directories(Dir / "home");
    ASSERT_EQ(::chmod((Dir / "home").c_str(), 01777), 0);
    const fs::path theirs = Dir / c.Theirs, profile = theirs / "tavrelopad" / "office-profile";
    fs::create_directories(profile);
    Write(profile / "macro", "planted");
    for (const fs::path& d : {theirs, theirs / "tavrelopad", profile}) {
      ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
      if (::chown(d.c_str(), Nobody, Nobody) != 0) GTEST_SKIP() << "this system cannot give a file to the user nobody";
    }
    const TScopedEnv home("HOME", (Dir / "home").c_str());
    Cache.emplace("XDG_CACHE_HOME", c.CacheHome ? theirs.c_str() : nullptr);
    TRVOfficeConverter conv(nullptr);
    EXPECT_FALSE(
        conv.ImportRTF(Utf8ToUnicode((Dir / "in.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX")));
    EXPECT_EQ(conv.ErrorCode(), -9);  // the converter's result for a profile others could change
    EXPECT_EQ(Names(theirs),
              (std::vector<std::string>{"tavrelopad", "tavrelopad/office-profile", "tavrelopad/office-profile/macro"}));
  }
}

// A profile without settings starts with those of the tests' own profiles
// (tests/data/office/registrymodifications.xcu: the suite has seen every version, so that it does
// not run its graphics self-tests at each start); settings a profile has are kept as they are.
TEST_F(OfficeSuiteFixture, AProfileWithoutSettingsStartsWithThoseThatSpareTheSuitesSelfTests) {
  std::string seed;
  {
    std::istringstream lines(ReadWholeFile(fs::path(TAVRELO_TEST_DATA) / "office" / "registrymodifications.xcu"));
    for (std::string line; std::getline(lines, line);)
      if (line.find("ooSetupLastVersion") != std::string::npos) seed = line;
  }
  ASSERT_FALSE(seed.empty());
  const fs::path settings = Dir / "cache" / "tavrelopad" / "office-profile" / "user" / "registrymodifications.xcu";
  const struct {
    const char* Name;
    const char* Before;  // the profile's settings before the conversion; null: none
  } cases[] = {{"a fresh profile", nullptr}, {"a profile with settings", "<oor:items>the person's own</oor:items>\n"}};
  Write(Dir / "in.docx", "{\\rtf1 x\\par}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Dir / "cache");
    if (c.Before) {
      fs::create_directories(settings.parent_path());
      Write(settings, c.Before);
    }
    TRVOfficeConverter conv(nullptr);
    ASSERT_TRUE(
        conv.ImportRTF(Utf8ToUnicode((Dir / "in.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX")));
    const std::string after = ReadWholeFile(settings);
    if (c.Before) {
      EXPECT_EQ(after, c.Before);
    } else {
      EXPECT_NE(after.find(seed), std::string::npos) << after;
      EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
  }
}

// Without $HOME (unset, empty or not a full path) and without $XDG_CACHE_HOME the suite's profile
// is kept under the home folder the password database names, never under a folder open to all.
TEST_F(OfficeSuiteFixture, WithoutAHomeVariableTheProfileIsInTheUsersOwnHome) {
  struct passwd* user = ::getpwuid(::geteuid());
  if (!user || !user->pw_dir || user->pw_dir[0] != '/' || !fs::is_directory(user->pw_dir))
    GTEST_SKIP() << "this user has no home folder to keep a profile in";
  const std::string expected = std::string(user->pw_dir) + "/.cache/tavrelopad/office-profile";
  SetMode("where");
  Write(Dir / "in.docx", "{\\rtf1 x\\par}");
  Cache.emplace("XDG_CACHE_HOME", nullptr);
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    SCOPED_TRACE(home ? home : "(unset)");
    const TScopedEnv homeVar("HOME", home);
    fs::remove(Dir / "profile.txt");
    TRVOfficeConverter conv(nullptr);
    ASSERT_TRUE(
        conv.ImportRTF(Utf8ToUnicode((Dir / "in.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX")));
    EXPECT_EQ(ReadWholeFile(Dir / "profile.txt"), expected + "\n");
  }
}

// A conversion's working folder (which holds the whole document) carries the number of the
// process that made it; one left by a process that has ended (a program killed in the middle) is
// removed at the next start, and that of a running one stays.
TEST_F(OfficeSuiteFixture, AKilledConversionsWorkingFolderIsRemovedAtTheNextStart) {
  const fs::path tmp = Dir / "tmp";
  fs::create_directories(tmp);
  ASSERT_EQ(::chmod(tmp.c_str(), 0700), 0);
  const TScopedEnv tmpdir("TMPDIR", tmp.c_str());
  SetMode("hang");
  Write(Dir / "in.docx", "{\\rtf1 x\\par}");
  TRVOfficeConverter conv(nullptr);
  std::vector<std::string> during;
  std::thread canceller([&] {
    PidIn(Dir / "child.pid");
    for (const auto& e : fs::directory_iterator(tmp)) during.push_back(e.path().filename().string());
    TThread::Synchronize([&] { conv.Cancel(); });
  });
  EXPECT_FALSE(
      conv.ImportRTF(Utf8ToUnicode((Dir / "in.docx").string()), IndexOf(conv.ImportConverters(), "OfficeDOCX")));
  canceller.join();
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind("tavrelopad-cnv-" + std::to_string(::getpid()) + "-", 0), 0u) << during[0];
  EXPECT_TRUE(fs::is_empty(tmp));

  // What a killed run leaves: a folder named by a process that has ended.
  ASSERT_EQ(std::system(("bash -c 'mkdir -m 700 \"" + tmp.string() + "/tavrelopad-cnv-$$-abc123\" && echo text > \"" +
                         tmp.string() + "/tavrelopad-cnv-$$-abc123/document.rtf\"'")
                            .c_str()),
            0);
  const std::string running = "tavrelopad-cnv-" + std::to_string(::getppid()) + "-abc123";
  fs::create_directory(tmp / running);
  // (/tmp is swept too, where earlier runs may have left some.)
  EXPECT_GE(RemoveStaleConversionFolders(), 1);
  EXPECT_EQ(Names(tmp), std::vector<std::string>{running});
}

}  // namespace office_suite_test
