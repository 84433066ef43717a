// The folders the program keeps its own files in, and the one check every such folder passes.
//
// A folder is trusted when no other user can change what it holds or where its path leads: every
// component of its path (links followed) is a real folder owned by this user or by root that no
// one else may write into; a folder open to all is passed over on the way only when it has the
// sticky bit (as /tmp has, where others cannot remove or rename what is not theirs), and a folder
// its group may write into only when the group is this user's own (a group of the user's name that
// names no other member). A link on the way is followed only when it belongs to this user or root.
// The folder itself is never one that others may write into. Folders the program makes are made
// with mode 0700; an existing folder that fails the check is refused as it is, never mended.
//
// The private runtime folder (the single instance's socket and lock, the lists of what the program
// loads) is stricter still: $XDG_RUNTIME_DIR when it names such a folder, else
// "/tmp/tavrelopad-<uid>"; the folder itself is no link, is this user's and nobody else may enter
// it. There is no other fallback: without a private folder the callers do without.
#pragma once

#include <sys/stat.h>

#include <deque>
#include <string>

// The person's home folder: $HOME when it is absolute, else the one the password database gives
// this user; empty when there is neither.
std::string HomeFolder();
// A folder of the desktop's conventions: $Variable when it is absolute, else HomeFolder() + "/" +
// UnderHome; empty when there is neither.
std::string UserFolder(const char* Variable, const char* UnderHome);
// Where the program puts its short-lived working folders: $TMPDIR when it is absolute and passes
// the check below, else "/tmp".
std::string TemporaryFolderBase();

// Whether a file (as lstat gives it) belongs to this user or to root: the only owners whose links
// are followed, here and by the safe save.
bool OwnedByUsOrRoot(const struct stat& St);
// An absolute path taken from the root a component at a time, each link met put in the place of
// its name: the resolving the checks below and the safe save share. The folder reached so far
// (At) holds no link.
class TPathWalk {
 public:
  explicit TPathWalk(const std::string& AbsolutePath);
  // The next component to look at, as At() + "/" + its name ("." is passed over, ".." goes to the
  // folder above); false when none is left.
  bool Next(std::string& Path);
  // Whether the component Next answered was the last.
  bool Last() const { return FRest.empty(); }
  // The components after the one Next answered.
  const std::deque<std::string>& Rest() const { return FRest; }
  // Path (as Next answered it) is a folder, no link: the walk goes on from it.
  void Enter(const std::string& Path) { FAt = Path; }
  // Path (as Next answered it) is the link St describes: its target takes its place. False when it
  // cannot be read or changed since St was taken.
  bool Follow(const std::string& Path, const struct stat& St);
  const std::string& At() const { return FAt; }

 private:
  std::deque<std::string> FRest;
  std::string FAt = "/";
};

// Whether Dir passes the check above; Why gets the reason when it does not.
bool IsSafeFolder(const std::string& Dir, std::string* Why = nullptr);
// Makes Dir and the folders above it that are missing (mode 0700), going no further than the first
// folder that fails the check; answers whether Dir passes it.
bool MakeSafeFolders(const std::string& Dir, std::string* Why = nullptr);
// Whether the file Path may be read and written: every folder on its way passes the check, every
// link on its way belongs to this user or root, and the file, when present, belongs to this user
// or root and no one else may write it (a missing file passes when its folder does).
bool IsSafeFile(const std::string& Path, std::string* Why = nullptr);

// The private runtime folder, or empty with the reason in Error.
std::string PrivateRuntimeFolder(std::string* Error = nullptr);
// The private folder under /tmp alone (for names too long for the runtime folder), or empty with
// the reason in Error.
std::string PrivateTmpFolder(std::string* Error = nullptr);
// Parent + "/" + Name made with mode 0700 when missing, and answered when it passes the private
// folder's check; else empty with the reason in Error.
std::string PrivateFolderIn(const std::string& Parent, const std::string& Name, std::string* Error = nullptr);
// Whether Dir passes the private folder's check; Why gets the reason when it does not.
bool IsPrivateFolder(const std::string& Dir, std::string* Why = nullptr);

// Removes the working folders Parent + "/" + Prefix + "<process id>-XXXXXX" that a process of this
// user made and left behind: only real folders of this user whose process no longer runs (a
// program killed in the middle of a conversion); those of running processes and of other users
// stay. Answers how many were removed.
int RemoveStaleWorkFolders(const std::string& Parent, const std::string& Prefix);
