#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/RVSafeSave.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "support/FileSums.h"
#include "support/Patience.h"
#include "support/UnreadFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr uid_t OtherUser = 4321;
constexpr gid_t OtherGroup = 4322;

void WriteFile(const std::string& Path, const std::string& Text, mode_t Mode = 0644) {
  std::ofstream(Path, std::ios::binary) << Text;
  ::chmod(Path.c_str(), Mode);
}

bool Save(const std::string& Path, const std::string& Text) {
  return RVSaveFileSafely(Utf8ToUnicode(Path), [&](TStream* s) {
    s->WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
    return true;
  });
}

// The save run by an unprivileged user in a child process (as root, permissions do not bind).
bool SaveAsNobody(const std::string& Path, const std::string& Text) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 &&
                    Save(Path, Text);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs Act as the user nobody in a child process: the person who saves. A child that never ends
// (blocked on a pipe) is killed at the wait's deadline, and counts as a failure.
bool AsNobody(const std::function<bool()>& Act) {
  const pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 && (::umask(077), Act())
                ? 0
                : 1);
  int status = 0;
  if (!patience::Until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the save never ended";
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether this process can stand for two users: root, on a system that lets it give files away.
bool TwoUsers() {
  if (::geteuid() != 0) return false;
  char templ[] = "/tmp/rvtwousersXXXXXX";
  const int fd = ::mkstemp(templ);
  if (fd < 0) return false;
  const bool ok = ::fchown(fd, OtherUser, OtherGroup) == 0;
  ::close(fd);
  ::unlink(templ);
  return ok;
}

std::vector<std::string> Names(const std::string& Dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct TLinkDir {
  std::string Dir;
  TLinkDir() {
    char templ[] = "/tmp/rvsafesaveXXXXXX";
    Dir = ::mkdtemp(templ);
    ::chmod(Dir.c_str(), 0755);
  }
  ~TLinkDir() {
    ::chmod(Dir.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  std::string operator/(const std::string& Name) const { return Dir + "/" + Name; }
};

struct TCase {
  const char* Name;
  bool NeedsRoot;
  // Makes the files; answers the name the save is given.
  std::function<std::string(const TLinkDir&)> Make;
  // Saves "new" through that name the way the case asks; answers whether it succeeded.
  std::function<bool(const std::string&)> Run;
  bool Succeeds;
  // Checks what is left in the folder.
  std::function<void(const TLinkDir&)> Check;
};

}  // namespace

TEST(SafeSave, SavesThroughLinksAndKeepsWhatTheFileIs) {
  const bool root = ::geteuid() == 0;
  const auto save = [](const std::string& p) { return Save(p, "new"); };
  const TCase cases[] = {
      {"plain file keeps its mode", false,
       [](const TLinkDir& d) {
         WriteFile(d / "doc", "old", 0640);
         return d / "doc";
       },
       save, true,
       [](const TLinkDir& d) {
         EXPECT_EQ(ReadWholeFile(d / "doc"), "new");
         struct stat st {};
         ::stat((d / "doc").c_str(), &st);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         EXPECT_EQ(Names(d.Dir), std::vector<std::string>{"doc"});
       }},
      {"symbolic link", false,
       [](const TLinkDir& d) {
         WriteFile(d / "doc", "old");
         ::symlink("doc", (d / "link").c_str());
         return d / "link";
       },
       save, true,
       [](const TLinkDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(ReadWholeFile(d / "doc"), "new");
         EXPECT_EQ((std::vector<std::string>{"doc", "link"}), Names(d.Dir));
       }},
      {"chain of links across folders", false,
       [](const TLinkDir& d) {
         ::mkdir((d / "sub").c_str(), 0755);
         WriteFile(d / "sub/doc", "old");
         ::symlink((d / "sub/doc").c_str(), (d / "sub/second").c_str());  // absolute
         ::symlink("sub/second", (d / "first").c_str());                   // relative to its folder
         return d / "first";
       },
       save, true,
       [](const TLinkDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "first"));
         EXPECT_TRUE(fs::is_symlink(d / "sub/second"));
         EXPECT_EQ(ReadWholeFile(d / "sub/doc"), "new");
         EXPECT_EQ((std::vector<std::string>{"doc", "second"}), Names(d / "sub"));
       }},
      {"dangling link creates the file it names", false,
       [](const TLinkDir& d) {
         ::symlink("missing", (d / "link").c_str());
         return d / "link";
       },
       save, true,
       [](const TLinkDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(ReadWholeFile(d / "missing"), "new");
       }},
      {"links in a loop", false,
       [](const TLinkDir& d) {
         ::symlink("b", (d / "a").c_str());
         ::symlink("a", (d / "b").c_str());
         return d / "a";
       },
       save, false,
       [](const TLinkDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "a"));
         EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(d.Dir));
       }},
      {"hard link stays one file", false,
       [](const TLinkDir& d) {
         WriteFile(d / "doc", "old");
         ::link((d / "doc").c_str(), (d / "other").c_str());
         return d / "doc";
       },
       save, true,
       [](const TLinkDir& d) {
         EXPECT_EQ(ReadWholeFile(d / "doc"), "new");
         EXPECT_EQ(ReadWholeFile(d / "other"), "new");
         EXPECT_TRUE(fs::equivalent(d / "doc", d / "other"));
         EXPECT_EQ((std::vector<std::string>{"doc", "other"}), Names(d.Dir));  // no copy left
       }},
      {"failed write keeps the old file", false,
       [](const TLinkDir& d) {
         WriteFile(d / "doc", "old");
         ::symlink("doc", (d / "link").c_str());
         return d / "link";
       },
       [](const std::string& p) {
         return RVSaveFileSafely(Utf8ToUnicode(p), [](TStream* s) -> bool {
           s->WriteBuffer("ne", 2);
           throw EWriteError("disk full");
         });
       },
       false,
       [](const TLinkDir& d) {
         EXPECT_EQ(ReadWholeFile(d / "doc"), "old");
         EXPECT_EQ((std::vector<std::string>{"doc", "link"}), Names(d.Dir));
       }},
      {"owner and group kept", true,
       [](const TLinkDir& d) {
         WriteFile(d / "doc", "old", 0640);
         EXPECT_EQ(::chown((d / "doc").c_str(), OtherUser, OtherGroup), 0);
         return d / "doc";
       },
       save, true,
       [](const TLinkDir& d) {
         struct stat st {};
         ::stat((d / "doc").c_str(), &st);
         EXPECT_EQ(ReadWholeFile(d / "doc"), "new");
         EXPECT_EQ(st.st_uid, OtherUser);
         EXPECT_EQ(st.st_gid, OtherGroup);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
       }},
      {"read-only folder keeps the old file", true,
       [](const TLinkDir& d) {
         WriteFile(d / "doc", "old", 0666);
         ::chmod(d.Dir.c_str(), 0555);
         return d / "doc";
       },
       [](const std::string& p) { return SaveAsNobody(p, "new"); }, false,
       [](const TLinkDir& d) {
         EXPECT_EQ(ReadWholeFile(d / "doc"), "old");
         EXPECT_EQ(Names(d.Dir), std::vector<std::string>{"doc"});
       }},
      // What cannot take the document fails the save with the system's reason and stays as it was;
      // a socket of the person's is replaced as a pipe is.
      {"a folder at the name", false,
       [](const TLinkDir& d) {
         ::mkdir((d / "doc").c_str(), 0755);
         WriteFile(d / "doc/inside", "kept");
         return d / "doc";
       },
       save, false,
       [](const TLinkDir& d) {
         EXPECT_EQ(LastSaveError(), EISDIR);
         EXPECT_EQ(ReadWholeFile(d / "doc/inside"), "kept");
         EXPECT_EQ(Names(d.Dir), std::vector<std::string>{"doc"});
       }},
      {"a missing folder on the way", false, [](const TLinkDir& d) { return d / "missing/doc"; }, save, false,
       [](const TLinkDir& d) {
         EXPECT_EQ(LastSaveError(), ENOENT);
         EXPECT_TRUE(Names(d.Dir).empty());
       }},
      {"the person's own socket", false,
       [](const TLinkDir& d) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const std::string path = d / "doc";
         std::copy(path.begin(), path.end(), addr.sun_path);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
         return path;
       },
       save, true,
       [](const TLinkDir& d) {
         EXPECT_TRUE(fs::is_regular_file(d / "doc"));
         EXPECT_EQ(ReadWholeFile(d / "doc"), "new");
       }},
      {"a device through the person's own link", false,
       [](const TLinkDir& d) {
         ::symlink("/dev/full", (d / "link").c_str());
         return d / "link";
       },
       save, false,
       [](const TLinkDir& d) {
         EXPECT_NE(LastSaveError(), 0);
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(Names(d.Dir), std::vector<std::string>{"link"});
         EXPECT_EQ(UnicodeToUtf8(ForeignFileOf(Utf8ToUnicode(d / "link"))), "/dev/full");
       }},
      // Any name the system takes is saved under exactly that name: a line break, a leading dash,
      // a component of the longest length (in one-byte and in two-byte characters).
      {"a name with a line break and a leading dash", false, [](const TLinkDir& d) { return d / "-doc\nnext"; }, save,
       true,
       [](const TLinkDir& d) {
         EXPECT_EQ(ReadWholeFile(d / "-doc\nnext"), "new");
         EXPECT_EQ(Names(d.Dir), std::vector<std::string>{"-doc\nnext"});
       }},
      {"a name of 255 bytes", false, [](const TLinkDir& d) { return d / std::string(255, 'n'); }, save, true,
       [](const TLinkDir& d) {
         EXPECT_EQ(ReadWholeFile(d / std::string(255, 'n')), "new");
         EXPECT_EQ(Names(d.Dir), std::vector<std::string>{std::string(255, 'n')});
       }},
      {"a name of 255 bytes in two-byte characters, kept twice", false,
       [](const TLinkDir& d) {
         std::string name = "x";
         while (name.size() < 255) name += "\xD0\xB6";
         WriteFile(d / name, "old");
         ::link((d / name).c_str(), (d / "second").c_str());  // a second name: the old content is copied aside
         return d / name;
       },
       save, true,
       [](const TLinkDir& d) {
         std::string name = "x";
         while (name.size() < 255) name += "\xD0\xB6";
         EXPECT_EQ(ReadWholeFile(d / name), "new");
         EXPECT_EQ(ReadWholeFile(d / "second"), "new");
         EXPECT_EQ((std::vector<std::string>{"second", name}), Names(d.Dir));
       }},
      {"a name longer than the system takes", false, [](const TLinkDir& d) { return d / std::string(256, 'n'); }, save,
       false,
       [](const TLinkDir& d) {
         EXPECT_EQ(LastSaveError(), ENAMETOOLONG);
         EXPECT_TRUE(Names(d.Dir).empty());
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !root) continue;  // chown and a second user need root to set up
    TLinkDir d;
    const std::string path = c.Make(d);
    EXPECT_EQ(c.Run(path), c.Succeeds);
    c.Check(d);
  }
  if (!root) GTEST_SKIP() << "the owner and permission cases need root to set up";
}

// A disk that fills while the document goes in (a small memory disk of its own, mounted where only
// this test sees it): the save fails with the system's reason, the old file keeps what it held and
// no temporary stays behind.
TEST(SafeSave, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  TLinkDir d;
  const std::string disk = d / "disk";
  ::mkdir(disk.c_str(), 0755);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // 2: no disk of its own could be had (not root, or no mount namespace).
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
      ::_exit(2);
    WriteFile(disk + "/doc", "old");
    const bool saved = Save(disk + "/doc", std::string(256 * 1024, 'x'));
    const bool ok = !saved && LastSaveError() == ENOSPC && ReadWholeFile(disk + "/doc") == "old" &&
                    Names(disk) == std::vector<std::string>{"doc"};
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "a disk of the test's own needs root and a mount namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save on a full disk did not fail cleanly";
}

// The two steps the PDF writer takes go to the same final file.
TEST(SafeSave, TemporaryBesideTheLinkedFile) {
  TLinkDir d;
  ::mkdir((d / "sub").c_str(), 0755);
  WriteFile(d / "sub/doc", "old");
  ::symlink("sub/doc", (d / "link").c_str());
  int fd = -1;
  const TRVUnicodeString temp = RVCreateTemporaryBeside(Utf8ToUnicode(d / "link"), fd);
  EXPECT_EQ(fs::path(UnicodeToUtf8(temp)).parent_path(), fs::path(d / "sub"));
  ASSERT_EQ(::write(fd, "new", 3), 3);
  ::close(fd);
  ASSERT_TRUE(RVReplaceWithTemporary(temp, Utf8ToUnicode(d / "link")));
  EXPECT_TRUE(fs::is_symlink(d / "link"));
  EXPECT_EQ(ReadWholeFile(d / "sub/doc"), "new");
  EXPECT_EQ((std::vector<std::string>{"doc"}), Names(d / "sub"));
}

// A save killed in the middle leaves its temporary beside the file: the next save of that file
// removes it, and nothing else (the temporary of a save still running, a copy of the old content,
// the temporaries of another file, a name of another form).
TEST(SafeSave, TheNextSaveRemovesTheTemporariesOfSavesThatDied) {
  TLinkDir d;
  // A process that has ended: its id names no process now.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead), alive = std::to_string(::getppid());
  WriteFile(d / "doc.rtf", "old");
  const std::vector<std::string> stale = {".doc.rtf." + gone + ".a1B2c3", ".doc.rtf." + gone + ".ZZZZZZ"};
  const std::vector<std::string> kept = {
      ".doc.rtf." + alive + ".a1B2c3",   // a save of a running process
      ".doc.rtf." + gone + ".a1B2c3~",   // the copy of the old content a failed save left
      ".other.rtf." + gone + ".a1B2c3",  // another file's
      ".doc.rtf.a1B2c3",                 // not of this form
      "doc.rtf." + gone + ".a1B2c3",     // not hidden
  };
  for (const auto& n : stale) WriteFile(d / n, "partial");
  for (const auto& n : kept) WriteFile(d / n, "partial");
  // A link of that form is not followed or removed.
  ::symlink("doc.rtf", (d / (".doc.rtf." + gone + ".LinkIt")).c_str());
  ASSERT_TRUE(Save(d / "doc.rtf", "new"));
  EXPECT_EQ(ReadWholeFile(d / "doc.rtf"), "new");
  std::vector<std::string> expected = kept;
  expected.push_back("doc.rtf");
  expected.push_back(".doc.rtf." + gone + ".LinkIt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(d.Dir), expected);
}

// A document in a folder another user may write to (a shared project folder): that user puts a
// link in the document's place. The save, run by the person (the user nobody), never writes
// through it: the link is replaced by the person's new file, and what it names (the person's own
// private file, or the other user's file open to all) stays as it was. Where the link cannot be
// replaced (a sticky folder) or is a folder on the way, the save fails and names the link. Links of
// the person or of root are followed as before; so are the two halves the PDF and DOCX writers
// take, and the library's other writers of whole files (a string list, a memory stream; these
// opened the name and followed any link).
TEST(SafeSave, AnotherUsersLinkIsNeverWrittenThrough) {
  if (!TwoUsers()) GTEST_SKIP() << "two users need root and a system that gives files to other users";
  const auto give = [](const std::string& Path, uid_t Uid, gid_t Gid) {
    ASSERT_EQ(::lchown(Path.c_str(), Uid, Gid), 0);
  };
  const auto save = [](const std::string& p) { return Save(p, "new"); };
  const auto halves = [](const std::string& p) {
    int fd = -1;
    try {
      const TRVUnicodeString temp = RVCreateTemporaryBeside(Utf8ToUnicode(p), fd);
      const bool written = ::write(fd, "new", 3) == 3;
      ::close(fd);
      return written && RVReplaceWithTemporary(temp, Utf8ToUnicode(p));
    } catch (const EStreamError&) {
      return false;
    }
  };
  // The library's other writers of whole files, each on the same road.
  const auto raising = [](const std::function<void(const UnicodeString&)>& Write) {
    return [Write](const std::string& p) {
      try {
        Write(Utf8ToUnicode(p));
        return true;
      } catch (const EStreamError&) {
        return false;
      }
    };
  };
  const auto stringList = raising([](const UnicodeString& f) {
    TStringList list;
    list.LineBreak = u"";
    list.Add(u"new");
    list.SaveToFile(f);
  });
  const auto memoryStream = raising([](const UnicodeString& f) {
    TMemoryStream m;
    m.WriteBuffer("new", 3);
    m.SaveToFile(f);
  });
  enum TOutcome { Replaced, Followed, Refused };
  const struct {
    const char* Name;
    mode_t SharedMode;
    // Puts the link (or whatever stands at shared/doc) in place: the victim is home/notes.txt
    // (the person's, 0600) or shared/theirs (the other user's, 0666).
    std::function<void(const TLinkDir&)> Plant;
    const char* Saved;  // the name saved, under the folder
    std::function<bool(const std::string&)> Run;
    TOutcome Outcome;
  } cases[] = {
      {"another user's link to the person's private file", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", OtherUser, OtherGroup);
       },
       "shared/doc", save, Replaced},
      {"another user's link to that user's file open to all", 0777,
       [&](const TLinkDir& d) {
         ::symlink("theirs", (d / "shared/doc").c_str());
         give(d / "shared/doc", OtherUser, OtherGroup);
       },
       "shared/doc", save, Replaced},
      {"another user's link, saved in two halves", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", OtherUser, OtherGroup);
       },
       "shared/doc", halves, Replaced},
      {"another user's link, a string list's file", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", OtherUser, OtherGroup);
       },
       "shared/doc", stringList, Replaced},
      {"another user's link, a memory stream's file", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", OtherUser, OtherGroup);
       },
       "shared/doc", memoryStream, Replaced},
      {"another user's link in a sticky folder cannot be replaced", 01777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", OtherUser, OtherGroup);
       },
       "shared/doc", save, Refused},
      {"another user's link as a folder on the way", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home").c_str(), (d / "shared/project").c_str());
         give(d / "shared/project", OtherUser, OtherGroup);
       },
       "shared/project/notes.txt", save, Refused},
      {"the person's own link is followed", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", Nobody, Nobody);
       },
       "shared/doc", save, Followed},
      {"the person's own link is followed by a string list's file", 0777,
       [&](const TLinkDir& d) {
         ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str());
         give(d / "shared/doc", Nobody, Nobody);
       },
       "shared/doc", stringList, Followed},
      {"root's link is followed", 0777,
       [&](const TLinkDir& d) { ::symlink((d / "home/notes.txt").c_str(), (d / "shared/doc").c_str()); }, "shared/doc",
       save, Followed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLinkDir d;
    ::mkdir((d / "home").c_str(), 0700);
    give(d / "home", Nobody, Nobody);
    WriteFile(d / "home/notes.txt", "private", 0600);
    give(d / "home/notes.txt", Nobody, Nobody);
    ::mkdir((d / "shared").c_str(), 0700);
    ::chmod((d / "shared").c_str(), c.SharedMode);
    WriteFile(d / "shared/theirs", "theirs", 0666);
    give(d / "shared/theirs", OtherUser, OtherGroup);
    c.Plant(d);
    const std::string saved = d / c.Saved;
    const bool ok = AsNobody([&] {
      const bool done = c.Run(saved);
      // A refused save names the link it would not follow.
      return c.Outcome == Refused ? !done && LastSaveError() != 0 && !ForeignLinkOf(Utf8ToUnicode(saved)).empty()
                                  : done;
    });
    EXPECT_TRUE(ok);
    // Neither victim gets the document unless the person's own link leads there.
    EXPECT_EQ(ReadWholeFile(d / "home/notes.txt"), c.Outcome == Followed ? "new" : "private");
    EXPECT_EQ(ReadWholeFile(d / "shared/theirs"), "theirs");
    struct stat st {};
    ASSERT_EQ(::lstat((d / "home/notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, Nobody);
    if (c.Outcome == Replaced) {
      // The person's document stands at the name, theirs alone.
      ASSERT_EQ(::lstat(saved.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, Nobody);
      EXPECT_EQ(st.st_mode & 07777, 0600u) << "a new file's permissions, not those of what the link names";
      EXPECT_EQ(ReadWholeFile(saved), "new");
    } else if (c.Outcome == Followed) {
      EXPECT_TRUE(fs::is_symlink(d / "shared/doc"));
    }
    // Nothing is left behind in either folder.
    EXPECT_EQ(Names(d / "home"), std::vector<std::string>{"notes.txt"});
    for (const std::string& name : Names(d / "shared")) EXPECT_NE(name[0], '.') << name;
  }
}

// The other user puts something else than a link at the document's name in the shared folder:
// their own file open to all (perhaps with a second name of theirs), or a pipe, read by them or by
// nobody, or a device. The save, run by the person, never opens it for writing and never waits on
// it: a file or a pipe is replaced by the person's new file, which gets a new file's permissions,
// while the temporary stays private until then. Where the name cannot be replaced (a sticky
// folder) or holds a device, the save fails, what stands there stays as it was, and ForeignFileOf
// names it. The person's own pipe is replaced as well; their own files are kept as above.
TEST(SafeSave, WhatAnotherUserPutAtTheNameIsNeverWrittenInto) {
  if (!TwoUsers()) GTEST_SKIP() << "two users need root and a system that gives files to other users";
  // The temporary, looked at while the content goes in: no one else may read it.
  const auto privateTemporary = [](const std::string& Saved) {
    const std::string dir = fs::path(Saved).parent_path().string();
    const std::string prefix = "." + fs::path(Saved).filename().string() + ".";
    for (const std::string& name : Names(dir)) {
      struct stat st {};
      if (name.rfind(prefix, 0) == 0 && ::lstat((dir + "/" + name).c_str(), &st) == 0)
        return (st.st_mode & 07777) == 0600;
    }
    return false;
  };
  const auto save = [&](const std::string& p) {
    return RVSaveFileSafely(Utf8ToUnicode(p), [&](TStream* s) {
      s->WriteBuffer("new", 3);
      return privateTemporary(p);
    });
  };
  const auto halves = [&](const std::string& p) {
    int fd = -1;
    try {
      const TRVUnicodeString temp = RVCreateTemporaryBeside(Utf8ToUnicode(p), fd);
      const bool written = ::write(fd, "new", 3) == 3 && privateTemporary(p);
      ::close(fd);
      return written && RVReplaceWithTemporary(temp, Utf8ToUnicode(p));
    } catch (const EStreamError&) {
      return false;
    }
  };
  const auto stringList = [](const std::string& p) {
    try {
      TStringList list;
      list.LineBreak = u"";
      list.Add(u"new");
      list.SaveToFile(Utf8ToUnicode(p));
      return true;
    } catch (const EStreamError&) {
      return false;
    }
  };
  enum TPlant { TheirFile, TheirFileTwoNames, UnreadPipe, ReadPipe, OwnPipe, Device };
  const struct {
    const char* Name;
    mode_t SharedMode;
    TPlant Plant;
    std::function<bool(const std::string&)> Run;
    bool Replaced;  // else refused
  } cases[] = {
      {"their file open to all", 0777, TheirFile, save, true},
      {"their file open to all, saved in two halves", 0777, TheirFile, halves, true},
      {"their file with a second name", 0777, TheirFileTwoNames, save, true},
      {"a pipe nobody reads", 0777, UnreadPipe, save, true},
      {"a pipe nobody reads, saved in two halves", 0777, UnreadPipe, halves, true},
      {"a pipe they read", 0777, ReadPipe, save, true},
      {"a pipe they read, a string list's file", 0777, ReadPipe, stringList, true},
      {"the person's own pipe", 0777, OwnPipe, save, true},
      {"their file in a sticky folder", 01777, TheirFile, save, false},
      {"a pipe in a sticky folder", 01777, UnreadPipe, save, false},
      {"a device", 0777, Device, save, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLinkDir d;
    const std::string shared = d / "shared", saved = d / "shared/doc";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), c.SharedMode);
    switch (c.Plant) {
      case TheirFile:
      case TheirFileTwoNames:
        WriteFile(saved, "theirs", 0666);
        ASSERT_EQ(::chown(saved.c_str(), OtherUser, OtherGroup), 0);
        if (c.Plant == TheirFileTwoNames) ASSERT_EQ(::link(saved.c_str(), (d / "shared/second").c_str()), 0);
        break;
      case UnreadPipe:
      case ReadPipe:
      case OwnPipe:
        ASSERT_EQ(::mkfifo(saved.c_str(), 0666), 0);
        ::chmod(saved.c_str(), 0666);
        ASSERT_EQ(::chown(saved.c_str(), c.Plant == OwnPipe ? Nobody : OtherUser, OtherGroup), 0);
        break;
      case Device:
        if (::mknod(saved.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
          ADD_FAILURE() << "no device could be made";
          continue;
        }
        ::chmod(saved.c_str(), 0666);
        ASSERT_EQ(::chown(saved.c_str(), OtherUser, OtherGroup), 0);
        break;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(saved.c_str(), &before), 0);
    // What the other user sees of their file through a descriptor of their own, or reads of their
    // pipe (a pipe nobody reads has no reader).
    const int theirs = S_ISREG(before.st_mode) ? ::open(saved.c_str(), O_RDONLY) : -1;
    std::optional<unread_files::TPipeReader> reader;
    if (c.Plant == ReadPipe) ASSERT_TRUE(reader.emplace(saved).Open());
    const bool ok = AsNobody([&] {
      ::umask(022);
      const bool done = c.Run(saved);
      return c.Replaced ? done
                        : !done && LastSaveError() != 0 && UnicodeToUtf8(ForeignFileOf(Utf8ToUnicode(saved))) == saved;
    });
    EXPECT_TRUE(ok);
    if (reader) EXPECT_EQ(reader->Received(), 0) << "the reader of the pipe got the document";
    if (S_ISREG(before.st_mode)) {
      char buf[16] = {};
      const ssize_t n = ::pread(theirs, buf, sizeof buf, 0);
      EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "theirs");
    }
    if (theirs >= 0) ::close(theirs);
    if (c.Plant == TheirFileTwoNames) EXPECT_EQ(ReadWholeFile(d / "shared/second"), "theirs");
    struct stat after {};
    ASSERT_EQ(::lstat(saved.c_str(), &after), 0);
    if (c.Replaced) {
      // The person's document stands at the name, theirs alone, with a new file's permissions.
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_EQ(after.st_uid, Nobody);
      EXPECT_EQ(after.st_nlink, 1u);
      EXPECT_EQ(after.st_mode & 07777, 0644u);
      EXPECT_EQ(ReadWholeFile(saved), "new");
    } else {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, OtherUser);
      if (S_ISREG(after.st_mode)) EXPECT_EQ(ReadWholeFile(saved), "theirs");
    }
    // No temporary is left behind.
    for (const std::string& name : Names(shared)) EXPECT_NE(name[0], '.') << name;
  }
}
