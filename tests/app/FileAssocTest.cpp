// Install mode's desktop integration in a fresh home folder: the desktop entry passes the
// desktop's validator, the program is the default of its types by the desktop's own query tool,
// an RVF file is of the program's own type, and what other programs had stays.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "app/uAppIcons.h"
#include "app/uFileAssoc.h"
#include "platform/base/SysUtils.h"
#include "support/FileSums.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

std::string AssocRun(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool AssocHaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct TAssocFixture : ::testing::Test {
  fs::path Dir, Data, Config;
  std::list<TScopedEnv> Env;
  void SetUp() override {
    for (const char* tool :
         {"xdg-mime", "desktop-file-validate", "update-mime-database", "update-desktop-database", "mimetype"})
      if (!AssocHaveTool(tool))
        GTEST_SKIP() << tool << " is needed (xdg-utils, desktop-file-utils, shared-mime-info, libfile-mimeinfo-perl)";
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("assoc-" + std::to_string(getpid()));
    Data = Dir / "data";
    Config = Dir / "config";
    fs::create_directories(Config);
    Env.emplace_back("XDG_DATA_HOME", Data.c_str());
    Env.emplace_back("XDG_CONFIG_HOME", Config.c_str());
    // The desktop's tools follow the generic conventions, not those of a desktop in session.
    for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
      Env.emplace_back(v, nullptr);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

}  // namespace

TEST_F(TAssocFixture, InstallRegistersTheProgramAndKeepsOthers) {
  // Another program was the default of plain text, and a third was listed for it.
  std::ofstream(Config / "mimeapps.list")
      << "[Default Applications]\ntext/plain=other-editor.desktop\n\n"
         "[Added Associations]\ntext/plain=viewer.desktop;\nimage/png=viewer.desktop;\n";
  const std::string program = "/opt/My Programs/tavrelopad";
  ASSERT_TRUE(RegisterFileAssociations(Utf8ToUnicode(program)));
  const fs::path entry = Data / "applications" / "tavrelopad.desktop";
  int st = -1;
  const std::string validate = AssocRun("desktop-file-validate '" + entry.string() + "'", &st);
  EXPECT_EQ(st, 0) << validate;
  const std::string text = ReadWholeFile(entry);
  EXPECT_NE(text.find("Exec=\"/opt/My Programs/tavrelopad\" %F\n"), std::string::npos) << text;
  EXPECT_NE(text.find("application/vnd.openxmlformats-officedocument.wordprocessingml.document;"), std::string::npos);
  EXPECT_NE(text.find("Icon=tavrelopad\n"), std::string::npos);

  for (const char* type : {"text/plain", "application/rtf", "application/rvf", "application/msword",
                           "application/vnd.openxmlformats-officedocument.wordprocessingml.document"})
    EXPECT_EQ(AssocRun(std::string("xdg-mime query default ") + type), "tavrelopad.desktop") << type;
  const fs::path rvf = Dir / "letter.rvf";
  std::ofstream(rvf) << "-8 1 0\n";
  EXPECT_EQ(AssocRun("xdg-mime query filetype '" + rvf.string() + "'"), "application/rvf");

  const std::string apps = ReadWholeFile(Config / "mimeapps.list");
  EXPECT_NE(apps.find("other-editor.desktop"), std::string::npos) << apps;
  EXPECT_NE(apps.find("viewer.desktop;"), std::string::npos) << apps;
  EXPECT_NE(apps.find("image/png=viewer.desktop;"), std::string::npos) << apps;
  const std::vector<std::string> added = MimeAppsEntries(apps, "Added Associations", "text/plain");
  EXPECT_EQ(added, (std::vector<std::string>{"viewer.desktop", "tavrelopad.desktop", "other-editor.desktop"}));

  for (int i = 0; i < AppIconFileCount; ++i)
    EXPECT_TRUE(fs::exists(Data / "icons" / "hicolor" / AppIconFiles[i].Folder / "apps" /
                           (std::string("tavrelopad") + AppIconFiles[i].Extension)))
        << AppIconFiles[i].Folder;
  EXPECT_GE(AppIconFileCount, 9);

  // A second install leaves the same files.
  const std::string firstApps = apps, firstEntry = text;
  ASSERT_TRUE(RegisterFileAssociations(Utf8ToUnicode(program)));
  EXPECT_EQ(ReadWholeFile(Config / "mimeapps.list"), firstApps);
  EXPECT_EQ(ReadWholeFile(entry), firstEntry);
}

// The program's path as one argument of the Exec line: quoted when it holds a blank or a reserved
// character, with the escapes of quoting and of the value itself.
TEST(FileAssocExec, ProgramPathIsQuotedAsTheDesktopReadsIt) {
  struct {
    const char16_t* Path;
    const char16_t* Exec;
  } const cases[] = {{u"/usr/bin/tavrelopad", u"/usr/bin/tavrelopad"},
                     {u"/opt/a b/tavrelopad", u"\"/opt/a b/tavrelopad\""},
                     {u"/opt/$x/t", u"\"/opt/\\\\$x/t\""},
                     {u"/opt/100%/t", u"/opt/100%%/t"},
                     {u"/opt/back\\slash/t", u"\"/opt/back\\\\\\\\slash/t\""},
                     {u"/opt/q\"uote/t", u"\"/opt/q\\\\\"uote/t\""}};
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.Path), c.Exec) << UnicodeToUtf8(c.Path);
}

// The associations' list editing keeps every other line and entry.
TEST(FileAssocExec, MimeAppsEntriesAreAddedNeverRemoved) {
  const std::string text =
      "# mine\n[Default Applications]\ntext/plain=a.desktop;\n\n[Added Associations]\n"
      "text/plain=b.desktop;c.desktop\n\n[Removed Associations]\ntext/html=d.desktop;\n";
  std::string r = AddMimeAppsEntries(text, "Added Associations", "text/plain", {"c.desktop", "t.desktop"});
  EXPECT_EQ(r,
            "# mine\n[Default Applications]\ntext/plain=a.desktop;\n\n[Added Associations]\n"
            "text/plain=b.desktop;c.desktop;t.desktop;\n\n[Removed Associations]\ntext/html=d.desktop;\n");
  r = AddMimeAppsEntries(r, "Added Associations", "application/rtf", {"t.desktop"});
  EXPECT_NE(r.find("text/plain=b.desktop;c.desktop;t.desktop;\napplication/rtf=t.desktop;\n\n[Removed"),
            std::string::npos)
      << r;
  r = AddMimeAppsEntries("", "Added Associations", "application/rtf", {"t.desktop"});
  EXPECT_EQ(r, "[Added Associations]\napplication/rtf=t.desktop;\n");
  EXPECT_EQ(MimeAppsEntries(text, "Default Applications", "text/plain"), std::vector<std::string>{"a.desktop"});
  EXPECT_TRUE(MimeAppsEntries(text, "Default Applications", "text/html").empty());
}

// A desktop entry of the program's name that install mode did not write is the user's own: it is
// moved aside (a link as the link, its file untouched) and the person told where; an entry install
// mode wrote is replaced without a word. A program path with a control character installs nothing.
TEST_F(TAssocFixture, InstallKeepsTheUsersOwnEntryAndRefusesControlCharacters) {
  const fs::path apps = Data / "applications", entry = apps / "tavrelopad.desktop";
  fs::create_directories(apps);
  const std::string program = "/opt/tavrelopad/tavrelopad";
  std::vector<std::string> said;
  const auto say = [&](const UnicodeString& t) { said.push_back(UnicodeToUtf8(t)); };

  const std::string own = "[Desktop Entry]\nType=Application\nName=My Tavrelopad\nExec=/home/me/bin/tp --mine %F\n";
  std::ofstream(entry) << own;
  ASSERT_TRUE(RegisterFileAssociations(Utf8ToUnicode(program), say));
  EXPECT_EQ(ReadWholeFile(apps / "tavrelopad.desktop.user"), own);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find((apps / "tavrelopad.desktop.user").string()), std::string::npos) << said[0];
  EXPECT_NE(ReadWholeFile(entry).find("Exec=/opt/tavrelopad/tavrelopad %F\n"), std::string::npos);

  // Our own entry again: replaced, nothing said, nothing more kept.
  said.clear();
  ASSERT_TRUE(RegisterFileAssociations(Utf8ToUnicode("/opt/other/tavrelopad"), say));
  EXPECT_TRUE(said.empty()) << said[0];
  EXPECT_FALSE(fs::exists(apps / "tavrelopad.desktop.user1"));
  EXPECT_NE(ReadWholeFile(entry).find("Exec=/opt/other/tavrelopad %F\n"), std::string::npos);

  // A link to the user's entry elsewhere: the link moves aside, the file it names is untouched.
  const fs::path mine = Dir / "dotfiles" / "tp.desktop";
  fs::create_directories(mine.parent_path());
  std::ofstream(mine) << own;
  fs::remove(entry);
  fs::create_symlink(mine, entry);
  said.clear();
  ASSERT_TRUE(RegisterFileAssociations(Utf8ToUnicode(program), say));
  EXPECT_TRUE(fs::is_symlink(apps / "tavrelopad.desktop.user1"));
  EXPECT_EQ(ReadWholeFile(mine), own);
  EXPECT_FALSE(fs::is_symlink(entry));
  EXPECT_EQ(said.size(), 1u);

  // Control characters: nothing is written, and the person is told why.
  const std::string before = ReadWholeFile(entry);
  for (const char* path : {"/opt/a\nExec=/bin/evil\n/t", "/opt/tab\there/t", "/opt/bell\x07/t", "/opt/del\x7f/t"}) {
    said.clear();
    EXPECT_FALSE(RegisterFileAssociations(Utf8ToUnicode(path), say)) << path;
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(ReadWholeFile(entry), before);
  }
}

namespace {

// Install mode writes nothing into folders another user made first (here in a folder open to all,
// as /tmp is, where such folders end up without $HOME): not the data folder, not the configuration
// folder, whether named by the variables or found under the home folder.
TEST(FileAssocFolders, FoldersAnotherUserMadeFirstGetNothing) {
  constexpr uid_t Nobody = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (the user nobody)";
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("assoc-theirs-" + std::to_string(getpid()));
  const struct {
    const char* Name;
    const char* Theirs;  // the folder the other user made, under dir
    const char* Data;    // $XDG_DATA_HOME under dir; null: unset
    const char* Config;  // $XDG_CONFIG_HOME under dir; null: unset
  } cases[] = {
      {"the data folder", "theirs", "theirs", "config"},
      {"the configuration folder", "theirs", "data", "theirs"},
      {"the home folder's .local", "home/.local", nullptr, "config"},
      {"the home folder's .config", "home/.config", "data", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    ASSERT_EQ(::chmod((dir / "home").c_str(), 01777), 0);
    const fs::path theirs = dir / c.Theirs;
    fs::create_directories(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
    if (::chown(theirs.c_str(), Nobody, Nobody) != 0)
      GTEST_SKIP() << "this system cannot give a file to the user nobody";
    const std::string data = c.Data ? (dir / c.Data).string() : "", config = c.Config ? (dir / c.Config).string() : "";
    const TScopedEnv home("HOME", (dir / "home").c_str()), d("XDG_DATA_HOME", c.Data ? data.c_str() : nullptr),
        g("XDG_CONFIG_HOME", c.Config ? config.c_str() : nullptr);
    // Refused with the folder named, not in silence.
    std::vector<UnicodeString> said;
    EXPECT_FALSE(RegisterFileAssociations(u"/usr/bin/tavrelopad", [&](const UnicodeString& t) { said.push_back(t); }));
    EXPECT_TRUE(fs::is_empty(theirs)) << "written into another user's folder";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(u"Nothing was installed"), UnicodeString::npos) << UnicodeToUtf8(said[0]);
    EXPECT_NE(said[0].find(Utf8ToUnicode(theirs.string())), UnicodeString::npos) << UnicodeToUtf8(said[0]);
  }
  fs::remove_all(dir);
}

}  // namespace
