#include "app/uUpdateCheck.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>

#include <filesystem>

#include "app/uSettings.h"
#include "platform/base/Registry.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HttpsGet.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TUpdateDialog, TDlgForm)

namespace {

// The maker's server; the setting replaces it.
constexpr const char16_t* kSettingsKey = u"Software\\Velmarisk";
constexpr const char16_t* kStampValue = u"65";
constexpr const char16_t* kServerValue = u"UpdateServer";
constexpr const char16_t* kUpdatePath = u"/updates/65.txt";
constexpr std::size_t kMaxBody = 64 * 1024;
// What the offer shows of the answer: a version of at most four numbers ("65535.65535.65535.65535"),
// and the changes in at most this many lines of at most this many characters.
constexpr std::size_t kMaxVersionText = 23;
constexpr int kMaxChangeLines = 30;
constexpr std::size_t kMaxChangeLine = 200;

std::mutex gConfigLock;
UnicodeString gTrustFile;
std::atomic<int> gRetryPause{333};

// The check's values stand in the program's settings file under a key of their own. A store per
// call: this unit reads and writes from the check's thread, and each write reads the file again.
// Before, they stood in a file of their own, "<maker>/settings.ini": a value found there is moved
// over at the first use (unless the program's file has one already) and the old file goes once
// it holds nothing else.
UnicodeString OldSettingsFile() { return TRegistry::UserFileName(u"Velmarisk"); }

void MoveOldSettings() {
  std::error_code ec;
  const std::filesystem::path old(UnicodeToUtf8(OldSettingsFile()));
  if (!std::filesystem::exists(old, ec)) return;
  try {
    TRegistry from(OldSettingsFile());
    if (from.OpenKey(kSettingsKey, /*CanCreate=*/false)) {
      TRegistry to(ProgramSettingsFile());
      if (!to.OpenKey(kSettingsKey, /*CanCreate=*/true)) return;
      for (const char16_t* name : {kStampValue, kServerValue}) {
        if (from.GetDataType(name) != rdString) continue;
        if (to.GetDataType(name) != rdString) to.WriteString(name, from.ReadString(name));
        from.DeleteValue(name);
      }
    }
    if (from.Damaged() || from.HasValues()) return;
  } catch (const ERegistryException&) {
    return;  // the program's file cannot be written: the old one stays as it is
  }
  std::filesystem::remove(old, ec);
  std::filesystem::remove(old.string() + ".lock", ec);
  std::filesystem::remove(old.parent_path(), ec);  // only when nothing else is in it
}

UnicodeString ReadSetting(const char16_t* Name) {
  MoveOldSettings();
  try {
    TRegistry reg(ProgramSettingsFile());
    if (!reg.OpenKey(kSettingsKey, /*CanCreate=*/false) || reg.GetDataType(Name) != rdString) return {};
    return reg.ReadString(Name);
  } catch (const ERegistryException&) {
    return {};
  }
}

void WriteSetting(const char16_t* Name, const UnicodeString& Value) {
  MoveOldSettings();
  try {
    TRegistry reg(ProgramSettingsFile());
    if (reg.OpenKey(kSettingsKey, /*CanCreate=*/true)) reg.WriteString(Name, Value);
  } catch (const ERegistryException&) {
    // A stamp that cannot be stored only means the check runs again.
  }
}

// The part of Text before the first line break, removed from Text with the break. A line ends with
// a line feed, after a carriage return or not: a server's text file has the line ends of the system
// it was written on.
UnicodeString CutLine(UnicodeString& Text) {
  const std::size_t at = Text.find(u'\n');
  UnicodeString line;
  if (at == UnicodeString::npos) {
    line = Text;
    Text.clear();
  } else {
    line = Text.substr(0, at > 0 && Text[at - 1] == u'\r' ? at - 1 : at);
    Text.erase(0, at + 1);
  }
  return line;
}

// Characters up to code 32 trimmed at both ends.
UnicodeString TrimControls(const UnicodeString& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= 32) ++b;
  while (e > b && s[e - 1] <= 32) --e;
  return s.substr(b, e - b);
}

class TUpdateCheckThread : public TThread {
 public:
  TUpdateCheckThread(TUpdateCheckMode Mode, std::vector<UnicodeString> Arguments)
      : TThread(/*CreateSuspended=*/true), FMode(Mode), FArguments(std::move(Arguments)) {}

 protected:
  void Execute() override;

 private:
  TUpdateCheckMode FMode;
  std::vector<UnicodeString> FArguments;
};

std::mutex gThreadLock;
std::unique_ptr<TUpdateCheckThread> gThread;  // the last check, guarded by gThreadLock

void ShowBox(const UnicodeString& Text, const UnicodeString& Caption, UINT Type) {
  TThread::Synchronize([&] { MessageBoxW(nullptr, Text, Caption, Type); });
}

void TUpdateCheckThread::Execute() {
  const UnicodeString server = UpdateServer();
  if (FMode == ucmManual) {
    const std::string body = server.empty() ? std::string() : HttpGetText(server, kUpdatePath);
    if (body.empty()) {
      ShowBox(GetRVAProgramMessage(rvpm_upd_Failed), GetRVAMessage(rvam_err_Title), MB_ICONERROR);
      return;
    }
    bool offered = false;
    const UnicodeString text = Utf8ToUnicode(body);
    TThread::Synchronize([&] { offered = ShowUpdateDialog(text); });
    if (!offered)
      ShowBox(GetRVAProgramMessage(rvpm_upd_None), RemoveAccelChar(GetRVAProgramMessage(rvpm_menu_CheckUpdates)),
              MB_OK);
    return;
  }
  if (server.empty()) return;
  for (const UnicodeString& a : FArguments)
    if (LowerCaseAscii(a).find(u"install") != UnicodeString::npos) return;
  if (!IsUpdateCheckDue()) return;
  std::string body;
  for (int i = 1; i <= 5 && body.empty(); ++i) {
    if (!Sleep(i * gRetryPause.load())) return;
    body = HttpGetText(server, kUpdatePath);
  }
  if (body.empty()) return;
  const UnicodeString text = Utf8ToUnicode(body);
  TThread::Synchronize([&] { ShowUpdateDialog(text); });
}

}  // namespace

TUpdateDialog::TUpdateDialog(TComponent* AOwner, const UnicodeString& VersionLabel, const UnicodeString& Changes)
    : TDlgForm(AOwner) {
  SetCaption(GetRVAProgramMessage(rvpm_upd_Found));
  auto* found = new TDlgLabel(this, GetRVAProgramMessage(rvpm_upd_Found));
  found->SetAlignment(taCenter);
  lblVersion = new TDlgLabel(this, VersionLabel);
  lblVersion->SetAlignment(taCenter);
  lblChanges = new TDlgLabel(this, Changes.empty() ? GetRVAProgramMessage(rvpm_upd_WhatsNew) : Changes);
  lblChanges->SetMinimumWidth(340);
  chkSkip = new TDlgCheckBox(this, GetRVAProgramMessage(rvpm_upd_Skip));
  Place(found, 0, 0);
  Place(lblVersion, 1, 0);
  Place(lblChanges, 2, 0);
  Place(chkSkip, 3, 0);
  SetRowStretch(2, 1);
  btnDownload = new TDlgButton(this, GetRVAProgramMessage(rvpm_upd_Download));
  btnDownload->SetModalResult(mrOk);
  btnDownload->SetDefault(true);
  btnCancel = new TDlgButton(this, GetRVAMessage(rvam_btn_Cancel));
  btnCancel->SetModalResult(mrCancel);
  AddButton(btnDownload);
  AddButton(btnCancel);
  SetActiveControl(btnDownload);
}

UnicodeString UpdateServer() {
  UnicodeString s = Trim(ReadSetting(kServerValue));
  // No server is built in: the program asks only a server someone configured.
  if (s.empty()) return s;
  if (s.find(u"://") == UnicodeString::npos) s = u"https://" + s;
  while (!s.empty() && s.back() == u'/') s.pop_back();
  return s;
}

void SetUpdateServer(const UnicodeString& Server) { WriteSetting(kServerValue, Server); }

void SetUpdateCheckTrustFile(const UnicodeString& PemFile) {
  std::lock_guard<std::mutex> g(gConfigLock);
  gTrustFile = PemFile;
}

void SetUpdateCheckRetryPause(int Milliseconds) { gRetryPause = Milliseconds; }

std::string HttpGetText(const UnicodeString& Server, const UnicodeString& Path) {
  THttpsGetOptions options;
  options.UserAgent = u"open support";
  options.MaxBytes = kMaxBody;
  {
    std::lock_guard<std::mutex> g(gConfigLock);
    options.ExtraCaFile = gTrustFile;
  }
  std::string body;
  if (HttpsGet(Server + Path, options, body) != hgrOk) body.clear();
  return body;
}

UnicodeString TodayUpdateStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
  return AsciiToUnicode(buf);
}

bool IsUpdateCheckDue() {
  const UnicodeString stamp = Trim(ReadSetting(kStampValue));
  if (stamp.empty()) return true;
  // The whole stamp is compared: a date of another day or year, or another version, is due.
  return stamp != TodayUpdateStamp() && stamp != FormatVersion(ReadOwnVersion());
}

void StoreUpdateCheckStamp(bool Skip) {
  WriteSetting(kStampValue, Skip ? FormatVersion(ReadOwnVersion()) : TodayUpdateStamp());
}

TUpdateOffer ParseUpdateAnswer(const UnicodeString& Text) {
  TUpdateOffer offer;
  UnicodeString rest = Text;
  // A byte-order mark that an editor put before the version is no part of it.
  if (!rest.empty() && rest[0] == u'\uFEFF') rest.erase(0, 1);
  // The first line is a version and nothing else: digits and dots, of a version's length. Any
  // other line offers nothing.
  const UnicodeString version = TrimControls(CutLine(rest));
  if (version.empty() || version.size() > kMaxVersionText ||
      !std::all_of(version.begin(), version.end(), [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; }))
    return offer;
  offer.VersionText = version;
  offer.Version = ParseVersion(offer.VersionText);
  CutLine(rest);
  for (int lines = 0; !rest.empty() && lines < kMaxChangeLines; ++lines) {
    UnicodeString line = TrimControls(CutLine(rest));
    if (line.empty()) break;
    if (line.size() > kMaxChangeLine) {
      const bool splitsPair = line[kMaxChangeLine - 1] >= 0xD800 && line[kMaxChangeLine - 1] <= 0xDBFF;
      line = line.substr(0, kMaxChangeLine - (splitsPair ? 1 : 0)) + u"…";
    }
    offer.Changes += u"●  " + line + u"\r\n";
  }
  return offer;
}

bool ShowUpdateDialog(const UnicodeString& Text) {
  const TUpdateOffer offer = ParseUpdateAnswer(Text);
  if (ReadOwnVersion().Value() >= offer.Version.Value()) return false;
  TUpdateDialog dialog(nullptr, RVAFormat(GetRVAProgramMessage(rvpm_upd_Version), {offer.VersionText}), offer.Changes);
  const TModalResult result = dialog.ShowModal();
  if (result == mrOk) OpenDownloadPage(UpdateServer() + u"/download/");
  StoreUpdateCheckStamp(dialog.chkSkip->GetState() == dcsChecked);
  return true;
}

void OpenDownloadPage(const UnicodeString& Url) { DesktopOpenUrl(Url); }

void OpenHelpPage() {
  const UnicodeString server = UpdateServer();
  if (!server.empty()) OpenDownloadPage(server + u"/help/");
}

bool StartUpdateCheck(TUpdateCheckMode Mode, const std::vector<UnicodeString>& Arguments) {
  {
    std::lock_guard<std::mutex> g(gThreadLock);
    if (gThread && !gThread->GetFinished()) return false;
    gThread.reset();  // joins the ended one
    gThread = std::make_unique<TUpdateCheckThread>(Mode, Arguments);
    if (gThread->Start()) return true;
    gThread.reset();
  }
  // No thread could be started (the memory is short): the start-up check waits for the next start,
  // and the person who asked hears that the check could not be made.
  if (Mode == ucmManual)
    MessageBoxW(nullptr, GetRVAProgramMessage(rvpm_upd_Failed), GetRVAMessage(rvam_err_Title), MB_ICONERROR);
  return false;
}

bool StartManualUpdateCheck() { return StartUpdateCheck(ucmManual); }

bool StartAutomaticUpdateCheck(const std::vector<UnicodeString>& Arguments) {
  return StartUpdateCheck(ucmAutomatic, Arguments);
}

void WaitForUpdateCheck() {
  std::unique_ptr<TUpdateCheckThread> thread;
  {
    std::lock_guard<std::mutex> g(gThreadLock);
    thread = std::move(gThread);
  }
  if (thread) thread->WaitFor();
}
