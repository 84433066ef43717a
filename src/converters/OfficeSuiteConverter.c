/* A text converter that hands the file to the office suite's headless converter (soffice
   --convert-to) and takes RTF back, or gives it RTF to write the file's own format (by the target
   file's extension: doc, docx or odt). The suite runs with a profile of its own under the user's
   cache folder, so that a suite the user has open does not take the conversion over (and only
   where no other user can change the folders on its way, as the program checks its own); one
   conversion at a time uses it (a lock beside it). While the suite runs, the program's callback
   is asked now and then with nothing to move, so that the program can cancel. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "formats/rtf/RVTextConverterAPI.h"

#define EXPORTED __attribute__((visibility("default")))

/* The converter's own results (negative, as the interface asks). */
enum {
  cnvOk = 0,
  cnvNoFile = -1,        /* the file named cannot be read */
  cnvNoSuite = -2,       /* the office suite is not installed */
  cnvSuiteFailed = -3,   /* the suite ran but wrote nothing */
  cnvTimedOut = -4,      /* the suite did not finish in time */
  cnvNoMemory = -5,
  cnvWriteFailed = -6,   /* the target could not be written */
  cnvUnknownFormat = -7, /* an extension the converter does not write */
  cnvCancelled = -8,     /* the program stopped the transfer */
  cnvUnsafeProfile = -9  /* the suite's profile folder could be changed by another user */
};

/* A conversion may not take longer than this (seconds). */
#define CONVERSION_TIMEOUT 180

static int Executable(const char* Path) { return Path && *Path && access(Path, X_OK) == 0; }

/* The suite's program: TAVRELOPAD_SOFFICE, else soffice or libreoffice on PATH. */
static int FindSuite(char* Out, size_t Size) {
  const char* forced = getenv("TAVRELOPAD_SOFFICE");
  if (forced) {
    if (!Executable(forced) || strlen(forced) + 1 > Size) return 0;
    strcpy(Out, forced);
    return 1;
  }
  const char* path = getenv("PATH");
  if (!path || !*path) path = "/usr/local/bin:/usr/bin:/bin";
  const char* names[] = {"soffice", "libreoffice"};
  for (int n = 0; n < 2; ++n) {
    const char* p = path;
    while (*p) {
      const char* colon = strchr(p, ':');
      size_t len = colon ? (size_t)(colon - p) : strlen(p);
      if (len > 0 && p[0] == '/' && len + strlen(names[n]) + 2 <= Size) {
        memcpy(Out, p, len);
        Out[len] = '/';
        strcpy(Out + len + 1, names[n]);
        if (Executable(Out)) return 1;
      }
      p += len;
      if (*p == ':') ++p;
    }
  }
  return 0;
}

/* Writes a path or an argument; 0 when it does not fit, so that no file is ever named by a path
   cut short. */
__attribute__((format(printf, 3, 4))) static int Format(char* Out, size_t Size, const char* Fmt, ...) {
  va_list args;
  va_start(args, Fmt);
  const int n = vsnprintf(Out, Size, Fmt, args);
  va_end(args);
  return n >= 0 && (size_t)n < Size;
}

/* The user's own group: the user's group, of the user's name, naming no other member. */
static int OwnGroup(gid_t Gid) {
  char buf[16384];
  struct passwd pw, *user = NULL;
  struct group gr, *grp = NULL;
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf / 2, &user) != 0 || !user || user->pw_gid != Gid) return 0;
  if (getgrgid_r(Gid, &gr, buf + sizeof buf / 2, sizeof buf / 2, &grp) != 0 || !grp ||
      strcmp(grp->gr_name, user->pw_name) != 0)
    return 0;
  for (char** m = grp->gr_mem; m && *m; ++m)
    if (strcmp(*m, user->pw_name) != 0) return 0;
  return 1;
}

/* A folder of this user or root that no one else may write into; one open to all is passed over on
   the way (not Last) only with the sticky bit. */
static int TrustedFolder(const struct stat* St, int Last) {
  if (!S_ISDIR(St->st_mode) || (St->st_uid != geteuid() && St->st_uid != 0)) return 0;
  const int writable = (St->st_mode & S_IWOTH) || ((St->st_mode & S_IWGRP) && !OwnGroup(St->st_gid));
  return !writable || (!Last && (St->st_mode & S_ISVTX));
}

/* The check the program makes of every folder it keeps files in, for this module, which does not
   link the program: every folder on the path, links followed, passes TrustedFolder, and a link is
   followed only when it is this user's or root's. With Make, missing folders are made (0700) on the
   way; with Parent, the folder itself is one to make fresh folders in and may be open to all with
   the sticky bit. */
static int SafeFolder(const char* Path, int Make, int Parent) {
  char at[PATH_MAX] = "", rest[2 * PATH_MAX], name[PATH_MAX], next[PATH_MAX];
  struct stat st;
  int links = 0;
  if (!Path || Path[0] != '/' || !Format(rest, sizeof rest, "%s", Path)) return 0;
  if (lstat("/", &st) != 0 || !TrustedFolder(&st, 0)) return 0;
  for (;;) {
    const char* p = rest + strspn(rest, "/");
    if (!*p) return 1;
    const size_t len = strcspn(p, "/");
    if (len >= sizeof name) return 0;
    memcpy(name, p, len);
    name[len] = 0;
    memmove(rest, p + len, strlen(p + len) + 1);
    const int last = rest[strspn(rest, "/")] == 0;
    if (strcmp(name, ".") == 0) continue;
    if (strcmp(name, "..") == 0) {
      char* slash = strrchr(at, '/');
      if (slash) *slash = 0;
      continue;
    }
    if (!Format(next, sizeof next, "%s/%s", at, name)) return 0;
    if (lstat(next, &st) != 0 &&
        (errno != ENOENT || !Make || (mkdir(next, 0700) != 0 && errno != EEXIST) || lstat(next, &st) != 0))
      return 0;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX], joined[2 * PATH_MAX];
      if ((st.st_uid != geteuid() && st.st_uid != 0) || ++links > 40) return 0;
      const ssize_t n = readlink(next, target, sizeof target - 1);
      if (n <= 0) return 0;
      target[n] = 0;
      if (!Format(joined, sizeof joined, "%s/%s", target, rest)) return 0;
      memcpy(rest, joined, strlen(joined) + 1);
      if (target[0] == '/') at[0] = 0;
      continue;
    }
    if (!TrustedFolder(&st, last && !Parent)) return 0;
    memcpy(at, next, strlen(next) + 1);
  }
}

/* A fresh private folder for one conversion, in $TMPDIR when no other user can change it, else in
   /tmp. Its name carries the process's number, so that the program's next start removes it when
   the program was killed before it could. */
static int MakeWorkFolder(char* Out, size_t Size) {
  const char* base = getenv("TMPDIR");
  if (!base || base[0] != '/' || !SafeFolder(base, 0, 1)) base = "/tmp";
  if (!Format(Out, Size, "%s/tavrelopad-cnv-%ld-XXXXXX", base, (long)getpid())) return 0;
  return mkdtemp(Out) != NULL;
}

static int RemoveEntry(const char* Path, const struct stat* St, int Flag, struct FTW* Ftw) {
  (void)St;
  (void)Flag;
  (void)Ftw;
  remove(Path);
  return 0;
}

/* Only our own folders, made by mkdtemp, come here. */
static void RemoveTree(const char* Dir) { nftw(Dir, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

/* The profile folder the suite runs with: Dir gets the folder, Out the argument naming it. 0 when
   they do not fit. */
static int ProfileFolder(char* Dir, size_t DirSize, char* Out, size_t Size) {
  const char* cache = getenv("XDG_CACHE_HOME");
  const char* home = getenv("HOME");
  char buf[16384];
  struct passwd pw, *user = NULL;
  /* Without $HOME the home folder is the password database's. */
  if ((!home || home[0] != '/') && getpwuid_r(geteuid(), &pw, buf, sizeof buf, &user) == 0 && user) home = user->pw_dir;
  int fits;
  if (cache && cache[0] == '/')
    fits = Format(Dir, DirSize, "%s/tavrelopad/office-profile", cache);
  else
    fits = home && home[0] == '/' && Format(Dir, DirSize, "%s/.cache/tavrelopad/office-profile", home);
  return fits && Format(Out, Size, "-env:UserInstallation=file://%s", Dir);
}

/* What the suite's wait asks the program between its looks: a negative answer stops the
   conversion (the program cancelled it). */
typedef int (*TKeepGoing)(void* Context);

/* The suite's profile serves one conversion at a time: a lock file beside it, held while the suite
   runs, makes another conversion (another copy of the program) wait for its turn. Answers the
   lock's descriptor, -1 without a lock (the conversion then goes on alone), or -2 when the wait
   was cancelled or took too long. */
static int LockProfile(const char* Profile, TKeepGoing KeepGoing, void* Context, time_t Start) {
  char lock[PATH_MAX + 8];
  if (!Format(lock, sizeof lock, "%s.lock", Profile)) return -1;
  const int fd = open(lock, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return -1;
    }
    if ((KeepGoing && KeepGoing(Context) < 0) || time(NULL) - Start > CONVERSION_TIMEOUT) {
      close(fd);
      return -2;
    }
    struct timespec ts = {0, 50 * 1000 * 1000};
    nanosleep(&ts, NULL);
  }
}

/* The settings a profile without any starts with: it has seen every version of the suite. A
   profile whose last version is older than the suite's runs the suite's graphics self-tests at every
   start (five of the six seconds a conversion took), and a start without a window never records the
   version. A profile that has settings keeps them; should the file not be written whole, the suite
   makes its own. */
static void SeedProfile(const char* Profile) {
  static const char Settings[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
      "<value>99.9</value></prop></item>\n"
      "</oor:items>\n";
  char user[PATH_MAX], file[PATH_MAX + 32];
  if (!Format(user, sizeof user, "%s/user", Profile) || (mkdir(user, 0700) != 0 && errno != EEXIST) ||
      !Format(file, sizeof file, "%s/registrymodifications.xcu", user))
    return;
  const int fd = open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const int whole = write(fd, Settings, sizeof Settings - 1) == (ssize_t)(sizeof Settings - 1);
  if (close(fd) != 0 || !whole) remove(file);
}

/* Runs the suite: soffice --headless --convert-to Target --outdir Dir Source. 0 on a clean end.
   The suite runs in a process group of its own, which ends with it: whatever it started and
   left running is ended too, as is the whole group when it does not finish in time, the
   program cancels, or the program itself ends. */
static int RunSuite(const char* Suite, const char* Target, const char* Dir, const char* Source, TKeepGoing KeepGoing,
                    void* Context) {
  char profileDir[PATH_MAX], profile[PATH_MAX + 64];
  /* A profile another user could have made or can change would run their macros as this user. */
  if (!ProfileFolder(profileDir, sizeof profileDir, profile, sizeof profile)) return cnvWriteFailed;
  if (!SafeFolder(profileDir, 1, 0)) return cnvUnsafeProfile;
  const time_t start = time(NULL);
  const int lock = LockProfile(profileDir, KeepGoing, Context, start);
  if (lock == -2) return time(NULL) - start > CONVERSION_TIMEOUT ? cnvTimedOut : cnvCancelled;
  SeedProfile(profileDir);
  char* argv[] = {(char*)Suite, profile, "--headless", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                  "--convert-to", (char*)Target, "--outdir", (char*)Dir, (char*)Source, NULL};
  /* The program starts it, its chatter dropped, and ends its group should the program end first. */
  const pid_t pid = (pid_t)RVCnvProcessStart(Suite, argv);
  if (pid <= 0) {
    if (lock >= 0) close(lock);
    return cnvNoSuite;
  }
  int result = cnvSuiteFailed;
  int looks = 0;
  for (;;) {
    /* The suite is looked at without being reaped, so that its process group cannot be taken by
       another process before it is ended below. */
    siginfo_t info;
    memset(&info, 0, sizeof info);
    const int r = waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0 && info.si_pid == pid) {
      result = info.si_code == CLD_EXITED && info.si_status == 0 ? 0 : cnvSuiteFailed;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (time(NULL) - start > CONVERSION_TIMEOUT) {
      result = cnvTimedOut;
      break;
    }
    if (KeepGoing && ++looks % 5 == 0 && KeepGoing(Context) < 0) {
      result = cnvCancelled;
      break;
    }
    struct timespec ts = {0, 20 * 1000 * 1000};
    nanosleep(&ts, NULL);
  }
  RVCnvProcessEnd(pid);
  while (waitpid(pid, NULL, 0) < 0 && errno == EINTR) {
  }
  if (lock >= 0) close(lock);
  return result;
}

/* The program's callbacks asked with nothing to move: they answer negative once it cancels. */
static int ImportGoesOn(void* Context) { return ((RVCnvForeignToRtfCallback)Context)(0, 0) < 0 ? -1 : 0; }
static int ExportGoesOn(void* Context) { return ((RVCnvRtfToForeignCallback)Context)(0, 0) < 0 ? -1 : 0; }

/* The text of a handle (a zero-terminated UTF-8 name), copied. */
static int HandleText(RVCNV_HANDLE Handle, char* Out, size_t Size) {
  if (!Handle) return 0;
  const char* p = (const char*)RVCnvGlobalLock(Handle);
  if (!p) return 0;
  const size_t n = strnlen(p, RVCnvGlobalSize(Handle));
  const int ok = n + 1 <= Size;
  if (ok) {
    memcpy(Out, p, n);
    Out[n] = 0;
  }
  RVCnvGlobalUnlock(Handle);
  return ok;
}

static const char* BaseName(const char* Path) {
  const char* slash = strrchr(Path, '/');
  return slash ? slash + 1 : Path;
}

static const char* Extension(const char* Path) {
  const char* base = BaseName(Path);
  const char* dot = strrchr(base, '.');
  return dot ? dot + 1 : "";
}

EXPORTED long InitConverter32(void* hwndMain, const char* szModule) {
  (void)hwndMain;
  (void)szModule;
  return 1;
}

EXPORTED RVCNV_HANDLE RegisterApp(unsigned long lFlags, const void* lpRegApp) {
  (void)lFlags;
  (void)lpRegApp;
  return NULL;
}

EXPORTED void UninitConverter(void) {}

EXPORTED short ForeignToRtf32(RVCNV_HANDLE ghszFile, void* pstgForeign, RVCNV_HANDLE ghBuff, RVCNV_HANDLE ghszClass,
                              RVCNV_HANDLE ghszSubset, RVCnvForeignToRtfCallback lpfnOut) {
  (void)pstgForeign;
  (void)ghszClass;
  (void)ghszSubset;
  char file[PATH_MAX], suite[PATH_MAX], dir[PATH_MAX], source[PATH_MAX], rtf[PATH_MAX];
  if (!HandleText(ghszFile, file, sizeof file)) return cnvNoFile;
  /* Opened once, without waiting on a pipe put at the name, and read only when it is a regular
     file: a pipe, a device or a folder is no document (a device could be read for ever). */
  const int fd = open(file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return cnvNoFile;
  }
  FILE* in = fdopen(fd, "rb");
  if (!in) {
    close(fd);
    return cnvNoMemory;
  }
  short result = cnvOk;
  if (!FindSuite(suite, sizeof suite)) result = cnvNoSuite;
  else if (!MakeWorkFolder(dir, sizeof dir)) result = cnvWriteFailed;
  if (result != cnvOk) {
    fclose(in);
    return result;
  }
  /* The suite names its output after its input: a copy with a plain name keeps that predictable. */
  char outDir[PATH_MAX];
  if (!Format(source, sizeof source, "%s/document.%s", dir, Extension(file)) ||
      !Format(outDir, sizeof outDir, "%s/out", dir) || !Format(rtf, sizeof rtf, "%s/out/document.rtf", dir))
    result = cnvWriteFailed;
  else
    mkdir(outDir, 0700);
  if (result == cnvOk) {
    FILE* out = fopen(source, "wbx");
    char buf[65536];
    size_t n;
    int ok = out != NULL;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    if (ferror(in)) result = cnvNoFile;
    if (out && fclose(out) != 0) ok = 0;
    if (!ok && result == cnvOk) result = cnvWriteFailed;
  }
  fclose(in);
  if (result == cnvOk) result = (short)RunSuite(suite, "rtf", outDir, source, ImportGoesOn, (void*)lpfnOut);
  in = result == cnvOk ? fopen(rtf, "rb") : NULL;
  if (result == cnvOk && !in) result = cnvSuiteFailed;
  if (in) {
    fseek(in, 0, SEEK_END);
    const long total = ftell(in);
    fseek(in, 0, SEEK_SET);
    long done = 0;
    for (;;) {
      const size_t chunk = 32768;
      if (RVCnvGlobalSize(ghBuff) < chunk) {
        RVCNV_HANDLE grown = RVCnvGlobalReAlloc(ghBuff, chunk, 0);
        if (!grown) {
          result = cnvNoMemory;
          break;
        }
        ghBuff = grown;
      }
      char* p = (char*)RVCnvGlobalLock(ghBuff);
      if (!p) {
        result = cnvNoMemory;
        break;
      }
      const size_t n = fread(p, 1, chunk, in);
      RVCnvGlobalUnlock(ghBuff);
      if (n == 0) break;
      done += (long)n;
      const long percent = total > 0 ? (long)((double)done * 100 / (double)total) : 100;
      if (lpfnOut((long)n, percent > 100 ? 100 : percent) < 0) {
        result = cnvCancelled;
        break;
      }
    }
    fclose(in);
  }
  RemoveTree(dir);
  return result;
}

EXPORTED short RtfToForeign32(RVCNV_HANDLE ghszFile, void* pstgForeign, RVCNV_HANDLE ghBuff, RVCNV_HANDLE ghszClass,
                              RVCnvRtfToForeignCallback lpfnIn) {
  (void)pstgForeign;
  (void)ghszClass;
  char file[PATH_MAX], suite[PATH_MAX], dir[PATH_MAX], rtf[PATH_MAX], outDir[PATH_MAX], produced[PATH_MAX];
  if (!HandleText(ghszFile, file, sizeof file)) return cnvNoFile;
  const char* ext = Extension(file);
  const char* target;
  if (strcasecmp(ext, "docx") == 0)
    target = "docx:MS Word 2007 XML";
  else if (strcasecmp(ext, "doc") == 0)
    target = "doc:MS Word 97";
  else if (strcasecmp(ext, "odt") == 0)
    target = "odt";
  else
    return cnvUnknownFormat;
  if (!FindSuite(suite, sizeof suite)) return cnvNoSuite;
  if (!MakeWorkFolder(dir, sizeof dir)) return cnvWriteFailed;
  short result = cnvOk;
  char lowered[16];
  snprintf(lowered, sizeof lowered, "%s", ext);
  for (char* c = lowered; *c; ++c)
    if (*c >= 'A' && *c <= 'Z') *c = (char)(*c - 'A' + 'a');
  char temp[PATH_MAX + 32];
  if (!Format(rtf, sizeof rtf, "%s/document.rtf", dir) || !Format(outDir, sizeof outDir, "%s/out", dir) ||
      !Format(produced, sizeof produced, "%s/out/document.%s", dir, lowered) ||
      !Format(temp, sizeof temp, "%s.XXXXXX", file))
    result = cnvWriteFailed;
  FILE* out = result == cnvOk ? fopen(rtf, "wb") : NULL;
  if (!out) result = cnvWriteFailed;
  while (result == cnvOk) {
    const long n = lpfnIn(0, 0);
    if (n < 0) result = cnvCancelled;
    if (n <= 0) break;
    const char* p = (const char*)RVCnvGlobalLock(ghBuff);
    if (!p || fwrite(p, 1, (size_t)n, out) != (size_t)n) result = cnvWriteFailed;
    RVCnvGlobalUnlock(ghBuff);
  }
  if (out && fclose(out) != 0 && result == cnvOk) result = cnvWriteFailed;
  if (result == cnvOk) mkdir(outDir, 0700);
  if (result == cnvOk) result = (short)RunSuite(suite, target, outDir, rtf, ExportGoesOn, (void*)lpfnIn);
  if (result == cnvOk && access(produced, R_OK) != 0) result = cnvSuiteFailed;
  if (result == cnvOk) {
    /* Written beside the target under a name no one else can have (mkstemp) and renamed over
       it: a failure leaves the old file whole. The program gives a name in a private folder of
       its own and saves the result over the document itself, keeping its mode, owner and links. */
    const int fd = mkostemp(temp, O_CLOEXEC);
    FILE* in = fd >= 0 ? fopen(produced, "rb") : NULL;
    FILE* t = in ? fdopen(fd, "wb") : NULL;
    if (fd >= 0 && !t) close(fd);
    char buf[65536];
    size_t n;
    int ok = in && t;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, t) == n;
    if (in) fclose(in);
    if (t) {
      if (fflush(t) != 0 || fsync(fileno(t)) != 0) ok = 0;
      if (fclose(t) != 0) ok = 0;
    }
    if (ok && rename(temp, file) != 0) ok = 0;
    if (!ok) {
      if (fd >= 0) unlink(temp);
      result = cnvWriteFailed;
    }
  }
  RemoveTree(dir);
  return result;
}
