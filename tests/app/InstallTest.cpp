// The build system's install step: the program, its office converter plug-in and the desktop's
// files in the standard places under a prefix, and the installed program, started from there,
// finding its plug-in. With the office suite installed it opens a DOCX through it; without, the
// suite is stood in for by a program that converts nothing, and the plug-in must still be listed.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/OfficeConverterSetup.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "support/CommandOutput.h"
#include "support/FileSums.h"
#include "support/Patience.h"
#include "support/StartedProgram.h"

namespace install_test {

namespace fs = std::filesystem;

// A DOCX of one paragraph, written by our own writer.
void WriteDocX(const fs::path& File) {
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  Host.SetBounds(0, 0, 800, 600);
  Editor.SetBounds(0, 0, 600, 400);
  Editor.SetParent(&Host);
  Editor.SetStyle(&Sheet);
  Editor.AddNL(u"Opened by the installed program", 0, 0);
  Editor.Format();
  ASSERT_TRUE(Editor.SaveDocX(Utf8ToUnicode(File.string()), /*SelectionOnly=*/false));
}

struct Install : ::testing::Test {
  fs::path Dir, Prefix;
  std::string Runtime;
  pid_t Program = -1;

  void SetUp() override {
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("install-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Prefix = Dir / "prefix";
    // The runtime folder short, as the system's is (socket names are limited in length).
    char runtime[] = "/tmp/tavrelopad-install-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    Runtime = runtime;
  }
  void TearDown() override {
    // Nothing of the program is read any more: it is ended at once.
    if (Program > 0 && started_program::WaitExit(Program, 0) < 0) {
      ::kill(Program, SIGKILL);
      started_program::WaitExit(Program, patience::Seconds);
    }
    if (!Runtime.empty()) fs::remove_all(Runtime);
    fs::remove_all(Dir);
  }
  std::string State() const { return ReadWholeFile(Dir / "state"); }
};

TEST_F(Install, EverythingGoesToItsPlaceAndTheInstalledProgramFindsItsConverter) {
  int status = -1;
  const std::string log = RunForOutput(std::string("'") + TAVRELO_CMAKE_COMMAND + "' --install '" + TAVRELO_BUILD_DIR +
                                           "' --prefix '" + Prefix.string() + "' 2>&1",
                                       status);
  ASSERT_EQ(status, 0) << log;

  const fs::path program = Prefix / "bin" / "tavrelopad";
  const fs::path plugin = Prefix / "lib" / "tavrelopad" / "tavrelopad-office-converter.so";
  for (const fs::path& f : {program, plugin, Prefix / "lib" / "tavrelopad" / "tavrelopad-https.so",
                            Prefix / "share" / "applications" / "tavrelopad.desktop",
                            Prefix / "share" / "mime" / "packages" / "tavrelopad.xml",
                            Prefix / "share" / "icons" / "hicolor" / "48x48" / "apps" / "tavrelopad.png",
                            Prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "tavrelopad.svg"})
    EXPECT_TRUE(fs::is_regular_file(f)) << f << " was not installed\n" << log;
  EXPECT_EQ(::access(program.c_str(), X_OK), 0) << "the installed program is not executable";
  // The desktop starts the installed program, not the one in the build tree.
  EXPECT_NE(ReadWholeFile(Prefix / "share" / "applications" / "tavrelopad.desktop").find("Exec=" + program.string()),
            std::string::npos)
      << ReadWholeFile(Prefix / "share" / "applications" / "tavrelopad.desktop");

  const bool suite = !FindOfficeSuite().empty();
  std::vector<std::string> env{"XDG_RUNTIME_DIR=" + Runtime,
                               "XDG_CONFIG_HOME=" + (Dir / "config").string(),
                               "XDG_CACHE_HOME=" + (Dir / "cache").string(),
                               "XDG_DATA_HOME=" + (Dir / "data").string(),
                               "TAVRELOPAD_STATE_FILE=" + (Dir / "state").string(),
                               "QT_QPA_PLATFORM=offscreen"};
  // Without the suite a script stands in for it: it answers the conversion to RTF with a small
  // document, so the DOCX opens only when the installed program found its own plug-in.
  if (!suite) {
    const fs::path script = Dir / "fake-suite";
    std::ofstream(script) << "#!/bin/bash\n"
                             "for a in \"$@\"; do\n"
                             "  [ \"$prev\" = --outdir ] && outdir=$a\n"
                             "  prev=$a; source=$a\n"
                             "done\n"
                             "base=$(basename \"$source\"); base=${base%.*}\n"
                             "printf '{\\\\rtf1 Installed\\\\par}' > \"$outdir/$base.rtf\"\n";
    fs::permissions(script, fs::perms::owner_all);
    env.push_back("TAVRELOPAD_SOFFICE=" + script.string());
  }
  WriteDocX(Dir / "in.docx");
  Program = started_program::Start({program.string(), (Dir / "in.docx").string()}, env);
  ASSERT_GT(Program, 0);
  ASSERT_TRUE(patience::Until([&] { return State().rfind("tabs=", 0) == 0; })) << "the installed program did not start";
  EXPECT_EQ(State(), "tabs=1 current=0\nin.docx\n") << "the DOCX did not open through the installed converter";
}

}  // namespace install_test
