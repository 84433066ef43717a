// The update check: asks the maker's server for a small text naming the newest version and what
// is new, and when that version is newer than the running one offers its download page. The check
// runs on a thread of its own, one check at a time: automatically once at start-up (unless an
// argument names install mode, or the stamp says the dialog was shown today or the user skipped
// the running version) and on demand from the Help menu. The dialog and message boxes are shown
// on the GUI thread.
//
// The server is a setting ("UpdateServer" under the key "Software\Velmarisk" of the program's
// settings file, ProgramSettingsFile(), beside the check's stamp "65"; "https://host[:port]");
// only HTTPS with the certificate checked is used, a plain HTTP server is refused, and the body is limited to 64 KB. The server's text (UTF-8, lines ended
// by CR LF or LF alone, a byte-order mark before it passed over): line 1 the offered version, line
// 2 ignored, then the changes up to the first empty line.
#pragma once

#include <string>
#include <vector>

#include "app/uVersion.h"
#include "platform/base/Types.h"
#include "platform/ui/DlgForms.h"

enum TUpdateCheckMode { ucmAutomatic, ucmManual };

// Starts a check on a new thread and returns at once; false (and nothing starts) while another
// check runs, or when no thread can be started (the manual check then says it could not check). Arguments: the program's command-line arguments (the automatic mode ends when one
// contains "install" in any letter case).
bool StartUpdateCheck(TUpdateCheckMode Mode, const std::vector<UnicodeString>& Arguments = {});
// The Help menu's "check for updates".
bool StartManualUpdateCheck();
// The start-up check.
bool StartAutomaticUpdateCheck(const std::vector<UnicodeString>& Arguments);
// Waits until the running check (if any) has ended, running the GUI-thread calls it queues
// meanwhile; call on the GUI thread.
void WaitForUpdateCheck();

// The help page (server + "/help/") and the download page (server + "/download/") in the
// desktop's browser.
void OpenHelpPage();
void OpenDownloadPage(const UnicodeString& Url);

// The server the check asks: the setting, answered with its scheme; empty when none is set (no
// server is built in: the automatic check then asks nothing, the manual one reports failure and the
// help page opens nothing).
UnicodeString UpdateServer();
void SetUpdateServer(const UnicodeString& Server);

// The body of Server + Path, empty on any failure (not HTTPS, no connection, a refused
// certificate, a status other than 200, a body over 64 KB).
std::string HttpGetText(const UnicodeString& Server, const UnicodeString& Path);

// Whether the automatic check should ask the server: false when the stamp holds today's date
// (UTC) or the running version.
bool IsUpdateCheckDue();
// Stores the running version (Skip) or today's date.
void StoreUpdateCheckStamp(bool Skip);
// Today's date stamp as stored: "YYYY-MM-DD" (UTC).
UnicodeString TodayUpdateStamp();

// What the server's answer offers: its first line is the version (digits and dots alone, at most
// 23 characters; any other first line offers nothing: version 0 and no text), the lines after the
// second, up to the first empty one, the changes (each as "●  " and the line, control characters
// trimmed; at most 30 lines of at most 200 characters). The dialog shows both as plain text.
struct TUpdateOffer {
  TProgramVersion Version;
  UnicodeString VersionText;
  UnicodeString Changes;
};
TUpdateOffer ParseUpdateAnswer(const UnicodeString& Text);

// Shows the dialog for a server text when it offers a newer version (GUI thread); false when
// it offers none. The download button opens the download page; the stamp is stored whatever
// button closed it.
bool ShowUpdateDialog(const UnicodeString& Text);

// The dialog: the version label, the changes, the skip box and the two buttons (download: mrOk).
class TUpdateDialog : public TDlgForm {
  TAVRELO_PERSISTENT(TUpdateDialog, TDlgForm)
 public:
  TUpdateDialog(TComponent* AOwner, const UnicodeString& VersionLabel, const UnicodeString& Changes);
  TDlgLabel* lblVersion = nullptr;
  TDlgLabel* lblChanges = nullptr;
  TDlgCheckBox* chkSkip = nullptr;
  TDlgButton* btnDownload = nullptr;
  TDlgButton* btnCancel = nullptr;
};

// For tests: a PEM file of authorities to trust besides the system's; the pause unit between
// the automatic check's tries (333 ms).
void SetUpdateCheckTrustFile(const UnicodeString& PemFile);
void SetUpdateCheckRetryPause(int Milliseconds);
