// The update check against a local HTTPS server (Python's, with a certificate the openssl tool
// makes and the test trusts): a newer version shows the dialog, an equal one nothing, a stamp of today skips
// the check, an oversized body and a plain-HTTP or untrusted server are refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/uSettings.h"
#include "app/uUpdateCheck.h"
#include "app/uVersion.h"
#include "platform/base/Registry.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgInspect.h"
#include "support/Patience.h"
#include "support/ScopedEnv.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

namespace fs = std::filesystem;

bool UpdHaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A server process serving the files of Root; Port is the port it listens on.
struct TUpdServer {
  pid_t Pid = -1;
  int Port = 0;
  fs::path Log;
  // Command: what runs in Root with its output to Log; PortOf reads the port from the log. Each
  // server has a log of its own: a server still running writes its late lines at its own offset,
  // and those of a first server landing in a second one's log would read as the second's.
  bool Start(const fs::path& Root, const std::string& Command, const std::function<int(const std::string&)>& PortOf) {
    static int started = 0;
    Log = Root / ("server-" + std::to_string(++started) + ".log");
    Pid = fork();
    if (Pid == 0) {
      if (chdir(Root.c_str()) != 0) _exit(127);
      execl("/bin/sh", "sh", "-c", ("exec " + Command + " >'" + Log.string() + "' 2>&1").c_str(), nullptr);
      _exit(127);
    }
    // A loaded machine may take seconds to start the interpreter: wait until the port is printed
    // or the process has ended.
    patience::Until(
        [&] {
          const bool ended = waitpid(Pid, nullptr, WNOHANG) == Pid;
          if (ended) Pid = -1;
          Port = PortOf(LogText());
          return Port > 0 || ended;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
    return Port > 0;
  }
  std::string LogText() const {
    std::ifstream in(Log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void Stop() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
      Pid = -1;
    }
  }
  ~TUpdServer() { Stop(); }
};

// The port a server of Python's prints ("port N", or its own "... port N ...").
int PortFromLog(const std::string& Log) {
  const auto at = Log.find("port ");
  return at == std::string::npos ? 0 : std::atoi(Log.c_str() + at + 5);
}

struct TUpdateFixture : ::testing::Test {
  fs::path Dir, Root;
  std::optional<TScopedEnv> ConfigHome;
  TUpdServer Server;
  std::vector<std::string> Boxes, Opened;
  int Dialogs = 0;
  UnicodeString DialogVersion, DialogChanges;
  bool TickSkip = false, PressDownload = false;

  void SetUp() override {
    if (!UpdHaveTool("openssl") || !UpdHaveTool("python3")) GTEST_SKIP() << "the openssl tool and python3 are needed";
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("update-" + std::to_string(getpid()));
    Root = Dir / "www";
    fs::create_directories(Root / "updates");
    ConfigHome.emplace("XDG_CONFIG_HOME", (Dir / "config").c_str());
    const std::string cert = (Dir / "cert.pem").string(), key = (Dir / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                           "' -days 2 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1")
                              .c_str()),
              0);
    // Python's web server over TLS: it gives each answer its length and closes the connection.
    const std::string script =
        "import http.server,ssl,sys\n"
        "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),http.server.SimpleHTTPRequestHandler)\n"
        "c=ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "c.load_cert_chain(sys.argv[1],sys.argv[2])\n"
        "s.socket=c.wrap_socket(s.socket,server_side=True)\n"
        "print('port',s.server_address[1],flush=True)\n"
        "s.serve_forever()\n";
    std::ofstream(Dir / "server.py") << script;
    ASSERT_TRUE(Server.Start(Root, "python3 -u '" + (Dir / "server.py").string() + "' '" + cert + "' '" + key + "'",
                             PortFromLog))
        << Server.LogText();
    SetUpdateCheckTrustFile(Utf8ToUnicode(cert));
    SetUpdateServer(u"https://127.0.0.1:" + IntToStr(Server.Port));
    SetUpdateCheckRetryPause(1);
    MessageBoxHook = [this](HWND, const UnicodeString& Text, const UnicodeString&, UINT) {
      Boxes.push_back(UnicodeToUtf8(Text));
      return IDOK;
    };
    DesktopOpenHook = [this](const std::string& Url) {
      Opened.push_back(Url);
      return true;
    };
    TDlgForm::ShowModalHook = [this](TDlgForm& f) {
      auto& d = dynamic_cast<TUpdateDialog&>(f);
      ++Dialogs;
      DialogVersion = d.lblVersion->GetCaption();
      DialogChanges = d.lblChanges->GetCaption();
      if (TickSkip) d.chkSkip->SetState(dcsChecked);
      (PressDownload ? d.btnDownload : d.btnCancel)->Click();
    };
  }
  void TearDown() override {
    WaitForUpdateCheck();
    Server.Stop();
    TDlgForm::ShowModalHook = nullptr;
    MessageBoxHook = nullptr;
    DesktopOpenHook = nullptr;
    SetUpdateCheckTrustFile({});
    SetUpdateCheckRetryPause(333);
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  void Serve(const std::string& Body) { std::ofstream(Root / "updates" / "65.txt", std::ios::binary) << Body; }
  std::string Newer() const {
    TProgramVersion v = ReadOwnVersion();
    ++v.Major;
    return UnicodeToUtf8(FormatVersion(v));
  }
  void Check(TUpdateCheckMode Mode, std::vector<UnicodeString> Arguments = {}) {
    ASSERT_TRUE(StartUpdateCheck(Mode, Arguments));
    WaitForUpdateCheck();
  }
};

}  // namespace

// A newer version shows the dialog with the changes up to the first empty line; the stamp then
// holds today's date, so the automatic check does not ask again today. The download button opens
// the download page of the same server.
TEST_F(TUpdateFixture, NewerVersionShowsTheDialogOnceADay) {
  Serve(Newer() + "\r\nignored\r\n  Fixed A \r\n\r\nFixed B\r\n");
  PressDownload = true;
  ASSERT_TRUE(IsUpdateCheckDue());
  Check(ucmAutomatic);
  ASSERT_EQ(Dialogs, 1);
  EXPECT_EQ(DialogVersion, RVAFormat(GetRVAProgramMessage(rvpm_upd_Version), {Utf8ToUnicode(Newer())}));
  EXPECT_EQ(DialogChanges, u"●  Fixed A\r\n");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], "https://127.0.0.1:" + std::to_string(Server.Port) + "/download/");
  EXPECT_FALSE(IsUpdateCheckDue());
  // Today's stamp: the automatic check ends before asking.
  const auto asked = [this] {
    const std::string log = Server.LogText();
    int n = 0;
    for (auto at = log.find("GET /updates/65.txt"); at != std::string::npos;
         at = log.find("GET /updates/65.txt", at + 1))
      ++n;
    return n;
  };
  const int before = asked();
  EXPECT_GE(before, 1);
  Check(ucmAutomatic);
  EXPECT_EQ(Dialogs, 1);
  EXPECT_EQ(asked(), before);
  // The manual check asks all the same.
  Check(ucmManual);
  EXPECT_EQ(Dialogs, 2);
  EXPECT_TRUE(Boxes.empty());
}

// The server's file as an editor of another system writes it: lines ended by a line feed alone,
// perhaps a byte-order mark first. A newer version with two lines of changes is offered all the
// same, and the stamp is stored.
TEST_F(TUpdateFixture, AnAnswerWithLineFeedsAloneIsOffered) {
  const struct {
    const char* Name;
    std::string Body;
  } answers[] = {
      {"line feeds", Newer() + "\n\nFixed A\nFixed B\n"},
      {"a byte-order mark and line feeds", "\xEF\xBB\xBF" + Newer() + "\n\nFixed A\nFixed B\n"},
      {"carriage returns and line feeds", Newer() + "\r\n\r\nFixed A\r\nFixed B\r\n"},
      {"no line end after the last line", Newer() + "\n\nFixed A\nFixed B"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.Name);
    const TUpdateOffer offer = ParseUpdateAnswer(Utf8ToUnicode(a.Body));
    EXPECT_EQ(offer.VersionText, Utf8ToUnicode(Newer()));
    EXPECT_EQ(offer.Changes, u"●  Fixed A\r\n●  Fixed B\r\n");
  }
  Serve(answers[0].Body);
  ASSERT_TRUE(IsUpdateCheckDue());
  Check(ucmAutomatic);
  ASSERT_EQ(Dialogs, 1);
  EXPECT_EQ(DialogVersion, RVAFormat(GetRVAProgramMessage(rvpm_upd_Version), {Utf8ToUnicode(Newer())}));
  EXPECT_EQ(DialogChanges, u"●  Fixed A\r\n●  Fixed B\r\n");
  EXPECT_FALSE(IsUpdateCheckDue()) << "no stamp was stored";
}

// A check whose thread cannot start (the memory is short) ends nothing: the start-up check shows
// nothing and waits for the next start, the manual one says it could not check; the next check
// runs as ever.
TEST_F(TUpdateFixture, ACheckWhoseThreadCannotStartIsSaid) {
  Serve(Newer() + "\r\n\r\nNew\r\n");
  FailingThreadStarts = 1;
  EXPECT_FALSE(StartUpdateCheck(ucmAutomatic));
  EXPECT_TRUE(Boxes.empty());
  FailingThreadStarts = 1;
  EXPECT_FALSE(StartUpdateCheck(ucmManual));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], UnicodeToUtf8(GetRVAProgramMessage(rvpm_upd_Failed)));
  EXPECT_EQ(Dialogs, 0);
  Check(ucmManual);
  EXPECT_EQ(Dialogs, 1);
}

// An equal version shows nothing automatically and stores nothing; the manual check says there
// is none. A command line naming install mode ends the automatic check at once.
TEST_F(TUpdateFixture, EqualVersionAndInstallModeShowNothing) {
  Serve(UnicodeToUtf8(FormatVersion(ReadOwnVersion())) + "\r\n\r\nSame\r\n");
  Check(ucmAutomatic);
  EXPECT_EQ(Dialogs, 0);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(IsUpdateCheckDue());
  Check(ucmManual);
  EXPECT_EQ(Dialogs, 0);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], UnicodeToUtf8(GetRVAProgramMessage(rvpm_upd_None)));
  Serve(Newer() + "\r\n\r\nNew\r\n");
  Check(ucmAutomatic, {u"/home/me/My INSTALL notes.rtf"});
  EXPECT_EQ(Dialogs, 0);
}

// Skipping the version keeps the automatic check off while the program's version stays; the
// stamp is compared whole: another day, another year or an old day number is due.
TEST_F(TUpdateFixture, StampsAreComparedWhole) {
  Serve(Newer() + "\r\n\r\nNew\r\n");
  TickSkip = true;
  Check(ucmAutomatic);
  ASSERT_EQ(Dialogs, 1);
  EXPECT_FALSE(IsUpdateCheckDue());
  Check(ucmAutomatic);
  EXPECT_EQ(Dialogs, 1);
  const UnicodeString today = TodayUpdateStamp();
  ASSERT_EQ(today.size(), 10u);
  const UnicodeString lastYear = IntToStr(StrToInt(today.substr(0, 4)) - 1) + today.substr(4);
  struct {
    UnicodeString Stamp;
    bool Due;
  } const cases[] = {{today, false},
                     {lastYear, true},
                     {u"4097", true},
                     {u"40975", true},
                     {FormatVersion(ReadOwnVersion()), false},
                     {FormatVersion(ReadOwnVersion()) + u"1", true}};
  for (const auto& c : cases) {
    TRegistry reg(ProgramSettingsFile());
    ASSERT_TRUE(reg.OpenKey(u"Software\\Velmarisk", true));
    reg.WriteString(u"65", c.Stamp);
    EXPECT_EQ(IsUpdateCheckDue(), c.Due) << UnicodeToUtf8(c.Stamp);
  }
}

// A body over 64 KB, a plain-HTTP server, an untrusted certificate and a missing file are all
// refused: nothing is shown automatically, the manual check reports it could not check.
TEST_F(TUpdateFixture, UnsafeOrOversizedAnswersAreRefused) {
  std::string big = Newer() + "\r\n\r\n";
  big.resize(10 * 1024 * 1024, 'x');
  Serve(big);
  EXPECT_TRUE(HttpGetText(UpdateServer(), u"/updates/65.txt").empty());
  Check(ucmAutomatic);
  EXPECT_EQ(Dialogs, 0);
  Check(ucmManual);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], UnicodeToUtf8(GetRVAProgramMessage(rvpm_upd_Failed)));

  Serve(Newer() + "\r\n\r\nNew\r\n");
  ASSERT_FALSE(HttpGetText(UpdateServer(), u"/updates/65.txt").empty());
  // Without the test's authority the certificate is refused.
  SetUpdateCheckTrustFile({});
  EXPECT_TRUE(HttpGetText(UpdateServer(), u"/updates/65.txt").empty());

  // A plain-HTTP server is never asked.
  {
    TUpdServer plain;
    ASSERT_TRUE(plain.Start(Root, "python3 -u -m http.server 0 --bind 127.0.0.1", PortFromLog)) << plain.LogText();
    const UnicodeString http = u"http://127.0.0.1:" + IntToStr(plain.Port);
    EXPECT_TRUE(HttpGetText(http, u"/updates/65.txt").empty());
    SetUpdateServer(http);
    Check(ucmAutomatic);
    EXPECT_EQ(Dialogs, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(plain.LogText().find("GET"), std::string::npos) << plain.LogText();
  }
}

// The server's words are shown as they are: markup in the changes (a heading, a picture of
// /dev/zero, a link to a local file) is shown as text in labels that never render markup; a
// change line is cut at 200 characters and the list at 30 lines; a first line that is not a
// version (digits and dots alone, at most 23 characters) offers nothing.
TEST_F(TUpdateFixture, AnAnswerWithMarkupIsShownAsText) {
  const std::string markup = "<h1>Big</h1><img src=\"/dev/zero\"><a href=\"file:///etc/passwd\">passwd</a>";
  std::string body = Newer() + "\r\n\r\n" + markup + "\r\n" + std::string(500, 'y') + "\r\n";
  for (int i = 0; i < 40; ++i) body += "line " + std::to_string(i) + "\r\n";
  Serve(body);
  bool plain = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& d = dynamic_cast<TUpdateDialog&>(f);
    ++Dialogs;
    DialogVersion = d.lblVersion->GetCaption();
    DialogChanges = d.lblChanges->GetCaption();
    plain = !DlgControlShowsMarkup(d.lblVersion) && !DlgControlShowsMarkup(d.lblChanges);
    d.btnCancel->Click();
  };
  Check(ucmManual);
  ASSERT_EQ(Dialogs, 1);
  EXPECT_TRUE(plain);
  EXPECT_EQ(DialogVersion, RVAFormat(GetRVAProgramMessage(rvpm_upd_Version), {Utf8ToUnicode(Newer())}));
  const std::string changes = UnicodeToUtf8(DialogChanges);
  EXPECT_EQ(changes.rfind("●  " + markup + "\r\n", 0), 0u) << changes;
  EXPECT_NE(changes.find("●  " + std::string(200, 'y') + "…\r\n"), std::string::npos) << changes;
  EXPECT_NE(changes.find("line 27\r\n"), std::string::npos) << changes;
  EXPECT_EQ(changes.find("line 28"), std::string::npos) << changes;

  for (const std::string& first : std::vector<std::string>{
           "<b>" + Newer() + "</b>", Newer() + " <img src=\"/dev/zero\">", "99999999999999999999999.9", "x"}) {
    SCOPED_TRACE(first);
    EXPECT_EQ(ParseUpdateAnswer(Utf8ToUnicode(first + "\r\n\r\nNew\r\n")).Version.Value(), 0u);
    Serve(first + "\r\n\r\nNew\r\n");
    Boxes.clear();
    Check(ucmManual);
    EXPECT_EQ(Dialogs, 1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], UnicodeToUtf8(GetRVAProgramMessage(rvpm_upd_None)));
  }
}

// The version text: up to four parts, each its leading digits in 16 bits.
TEST(UpdateVersion, ParseAndFormat) {
  struct {
    const char16_t* Text;
    const char16_t* Formatted;
  } const cases[] = {
      {u"1.4", u"1.4.0.0"},       {u"1.4.0.1247.9", u"1.4.0.1247"}, {u"2.x.3", u"2.0.3.0"},          {u"", u"0.0.0.0"},
      {u"+3.-1", u"3.65535.0.0"}, {u"65537.1", u"1.1.0.0"},         {u"10.20.30.40", u"10.20.30.40"}};
  for (const auto& c : cases) EXPECT_EQ(FormatVersion(ParseVersion(c.Text)), c.Formatted) << UnicodeToUtf8(c.Text);
  EXPECT_LT(ParseVersion(u"1.4.0.9").Value(), ParseVersion(u"1.4.1").Value());
  EXPECT_LT(ParseVersion(u"1.65535").Value(), ParseVersion(u"2").Value());
}

// The check kept its values in a file of its own before, "Velmarisk/settings.ini": the first use
// moves them into the program's one settings file and the old file and folder go. An old file
// that holds more keeps the rest; a value the program's file has already is the one kept.
TEST(UpdateSettings, ValuesOfTheOldFileAreMovedIntoTheProgramsSettingsFileOnce) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("update-move-" + std::to_string(getpid()));
  fs::remove_all(dir);
  TScopedEnv home("XDG_CONFIG_HOME", (dir / "config").c_str());
  EXPECT_EQ(ProgramSettingsFile(), Utf8ToUnicode((dir / "config" / "tavrelopad" / "settings.ini").string()));
  const fs::path old = dir / "config" / "Velmarisk" / "settings.ini";
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Velmarisk]\n";
  fs::create_directories(old.parent_path());
  std::ofstream(old) << key << "UpdateServer=sz:\"https://old.example:8443\"\n65=sz:\""
                     << UnicodeToUtf8(TodayUpdateStamp()) << "\"\n";
  EXPECT_EQ(UpdateServer(), u"https://old.example:8443");
  EXPECT_FALSE(IsUpdateCheckDue()) << "the stamp moved with it";
  EXPECT_FALSE(fs::exists(old.parent_path()));
  {
    TRegistry reg(ProgramSettingsFile());
    ASSERT_TRUE(reg.OpenKey(u"Software\\Velmarisk", false));
    EXPECT_EQ(reg.ReadString(u"UpdateServer"), u"https://old.example:8443");
    EXPECT_EQ(reg.ReadString(u"65"), TodayUpdateStamp());
  }
  fs::create_directories(old.parent_path());
  std::ofstream(old) << key << "UpdateServer=sz:\"https://other.example\"\nOther=dword:00000001\n";
  SetUpdateServer(u"https://new.example");
  EXPECT_EQ(UpdateServer(), u"https://new.example");
  TRegistry left(Utf8ToUnicode(old.string()));
  ASSERT_TRUE(left.OpenKey(u"Software\\Velmarisk", false));
  EXPECT_FALSE(left.ValueExists(u"UpdateServer"));
  EXPECT_EQ(left.ReadInteger(u"Other"), 1);
  fs::remove_all(dir);
}
