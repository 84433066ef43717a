// The user's private runtime folder: where the program keeps what only this user may see or
// change (the single instance's socket and lock, the lists of what the program loads).
//
// $XDG_RUNTIME_DIR is taken when it names an absolute folder that passes the check below; else
// "/tmp/tavrelopad-<uid>", made with mode 0700 when missing. A folder is taken only when lstat
// shows a real folder (not a link), owned by this user, that neither its group nor others may
// enter: a folder someone else made first, or one with a wider mode, is refused, never used or
// mended. There is no other fallback: without a private folder the callers do without.
#pragma once

#include <string>

// The private runtime folder, or empty with the reason in Error.
std::string PrivateRuntimeFolder(std::string* Error = nullptr);
// The private folder under /tmp alone (for names too long for the runtime folder), or empty with
// the reason in Error.
std::string PrivateTmpFolder(std::string* Error = nullptr);
// Parent + "/" + Name made with mode 0700 when missing, and answered when it passes the check;
// else empty with the reason in Error.
std::string PrivateFolderIn(const std::string& Parent, const std::string& Name, std::string* Error = nullptr);
// Whether Dir passes the check above; Why gets the reason when it does not.
bool IsPrivateFolder(const std::string& Dir, std::string* Why = nullptr);
