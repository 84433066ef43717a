/*
 * Takes names and URLs apart by searching for delimiters and puts link targets together from the
 * pieces. Root, directory and file name are cut one after another from the same string, so
 * MakeRelativePath finds the file name by adding the lengths of the first two. It compares
 * directories segment by segment in writable copies, because NextPathSegment puts terminators into
 * the buffer it walks. Nothing is kept between calls, and DeleteDirectory alone touches the file
 * system.
 */
#include "engine/foundation/RVFileFuncs.h"

#include <unistd.h>

#include "engine/foundation/RVStrFuncs.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace {

// The colon counts at index 1 only: "C:a.txt" splits after the colon, while the one in "a/b:c" is
// part of a name. The caller keeps i below s.size().
bool IsPathDelimiter(const TRVUnicodeString& s, std::size_t i) {
  const TRVUnicodeChar c = s[i];
  return c == u'\\' || c == u'/' || (c == u':' && i == 1);
}

// 0-based index of the last path delimiter, npos when there is none.
std::size_t LastPathDelimiter(const TRVUnicodeString& s) {
  // i stays one above the tested index, so the unsigned counter can end at 0 and an empty string
  // skips the loop.
  for (std::size_t i = s.size(); i > 0; --i)
    if (IsPathDelimiter(s, i - 1)) return i - 1;
  return TRVUnicodeString::npos;
}

bool SameSegment(const TRVUnicodeChar* a, const TRVUnicodeChar* b) {
  // No end test for b is needed: a non-zero *a that equals *b means b has not ended either. The
  // last comparison then tells "ab" from "abc", since one side is at its terminator and the other
  // is not.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

int LastDelimiterPos(const TRVUnicodeString& s, const TRVUnicodeString& delimiters) {
  const std::size_t i = s.find_last_of(delimiters);
  return i == TRVUnicodeString::npos ? 0 : static_cast<int>(i) + 1;
}

TRVUnicodeString FilePathOf(const TRVUnicodeString& name) {
  const std::size_t i = LastPathDelimiter(name);
  return i == TRVUnicodeString::npos ? TRVUnicodeString() : name.substr(0, i + 1);
}

TRVUnicodeString FileNameOf(const TRVUnicodeString& name) {
  const std::size_t i = LastPathDelimiter(name);
  return i == TRVUnicodeString::npos ? name : name.substr(i + 1);
}

TRVUnicodeString FileDriveOf(const TRVUnicodeString& name) {
  if (name.size() >= 2 && name[1] == u':') return name.substr(0, 2);
  if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') {
    // \\server\share: up to the delimiter after the share, or the whole name
    const std::size_t server = name.find(u'\\', 2);
    // For "\\srv\pub\a.txt" the delimiters found are at 5 and 9, which gives "\\srv\pub". A name
    // that ends earlier is all root.
    if (server == TRVUnicodeString::npos) return name;
    const std::size_t share = name.find(u'\\', server + 1);
    return share == TRVUnicodeString::npos ? name : name.substr(0, share);
  }
  return TRVUnicodeString();
}

TRVUnicodeString FileExtOf(const TRVUnicodeString& name) {
  // The dot is tested before the delimiter, walking backwards, so "a.b/c" stops at "/" and gives
  // an empty string, while ".profile" is all extension.
  for (std::size_t i = name.size(); i > 0; --i) {
    if (name[i - 1] == u'.') return name.substr(i - 1);
    if (IsPathDelimiter(name, i - 1)) break;
  }
  return TRVUnicodeString();
}

TRVUnicodeString UrlRootOf(const TRVUnicodeString& s) {
  const std::size_t scheme = s.find(u"://");
  const std::size_t restStart = scheme == TRVUnicodeString::npos ? 0 : scheme + 3;
  const std::size_t cut = s.find_first_of(u"/\\?", restStart);
  return cut == TRVUnicodeString::npos ? s : s.substr(0, cut);
}

TRVUnicodeString UrlRootOrDriveOf(const TRVUnicodeString& s) {
  return s.find(u"://") != TRVUnicodeString::npos ? UrlRootOf(s) : FileDriveOf(s);
}

TRVUnicodeString UrlDirectoryOf(const TRVUnicodeString& s) {
  const TRVUnicodeString rest = s.substr(UrlRootOrDriveOf(s).size());
  const std::size_t i = rest.find_last_of(u":/\\");
  return i == TRVUnicodeString::npos ? TRVUnicodeString() : rest.substr(0, i + 1);
}

TRVUnicodeChar* NextPathSegment(TRVUnicodeChar*& p) {
  // A trailing "/" yields one more, empty segment: "a/b/" gives "a", "b", "" and then null.
  // MakeRelativePath relies on this to tell directories from the end of the path.
  if (!p) return nullptr;
  TRVUnicodeChar* segment = p;
  TRVUnicodeChar* q = p;
  while (*q && *q != u'/') ++q;
  if (*q == u'/') {
    *q = 0;
    p = q + 1;
  } else {
    p = nullptr;
  }
  return segment;
}

TRVUnicodeString BackslashesToSlashes(const TRVUnicodeString& path) {
  if (IsLocalPath(path)) return path;
  TRVUnicodeString result = path;
  for (TRVUnicodeChar& c : result)
    if (c == u'\\') c = u'/';
  return result;
}

TRVUnicodeString MakeRelativePath(const TRVUnicodeString& base, const TRVUnicodeString& target) {
  if (target.find(u'?') != TRVUnicodeString::npos) return target;
  const TRVUnicodeString baseRoot = UrlRootOrDriveOf(base);
  const TRVUnicodeString targetRoot = UrlRootOrDriveOf(target);
  // Two names without a root have equal empty roots and go on to the comparison of directories.
  if (baseRoot != targetRoot) return target;

  const TRVUnicodeString targetDir = UrlDirectoryOf(target);
  const TRVUnicodeString fileName = target.substr(targetRoot.size() + targetDir.size());
  TRVUnicodeString baseBuf = BackslashesToSlashes(UrlDirectoryOf(base));
  TRVUnicodeString targetBuf = BackslashesToSlashes(targetDir);
  // These pointers reach into the two buffers, which must not be resized or reassigned until the
  // result is built.
  TRVUnicodeChar* pBase = baseBuf.data();
  TRVUnicodeChar* pTarget = targetBuf.data();
  TRVUnicodeChar* segBase = NextPathSegment(pBase);
  TRVUnicodeChar* segTarget = NextPathSegment(pTarget);
  // For "/a/b/x.htm" and "/a/c/y.htm" the segments "" and "a" match and the walk stops at "b" and
  // "c". One "../" replaces "b", then "c/" and the name follow: "../c/y.htm".
  while (segBase && segTarget && SameSegment(segBase, segTarget)) {
    segBase = NextPathSegment(pBase);
    segTarget = NextPathSegment(pTarget);
  }

  TRVUnicodeString result;
  // One step up for every remaining directory of the base; the last segment, which no "/"
  // follows, is no directory.
  while (segBase && pBase) {
    result += u"../";
    segBase = NextPathSegment(pBase);
  }
  // The segment is empty when target lies directly in the shared directory; nothing but the name
  // is then added, as in "../y.htm".
  if (segTarget && *segTarget) {
    result += segTarget;
    // Puts back the "/" that NextPathSegment overwrote. What pTarget still points at has not been
    // cut and keeps its slashes.
    if (pTarget) result += u'/';
  }
  if (pTarget) result += pTarget;
  return result + fileName;
}

bool IsUrl(const TRVUnicodeString& s) {
  static const char16_t* const Prefixes[] = {u"http://",   u"ftp://", u"file://", u"gopher://",
                                             u"mailto:",   u"https://", u"news:", u"telnet:",
                                             u"wais:",     u"www.",   u"ftp."};
  // The prefixes are compared in lower case, so new entries in the table must be lower case too.
  const TRVUnicodeString lower = LowerCaseUnicode(s);
  for (const char16_t* prefix : Prefixes) {
    const std::u16string_view p(prefix);
    if (lower.size() > p.size() && std::u16string_view(lower).substr(0, p.size()) == p) return true;
  }
  return false;
}

TRVUnicodeString AbsoluteLinkTarget(const TRVUnicodeString& Target) {
  static const struct { std::u16string_view Host, Scheme; } Servers[] = {{u"www.", u"http://"}, {u"ftp.", u"ftp://"}};
  for (const auto& server : Servers)
    if (Target.size() > server.Host.size() && LowerCaseUnicode(Target.substr(0, server.Host.size())) == server.Host)
      return TRVUnicodeString(server.Scheme) + Target;
  return Target;
}

bool IsEmailAddress(const TRVUnicodeString& s) {
  const std::size_t at = s.find(u'@');
  return at != TRVUnicodeString::npos && s.find(u'.', at + 1) != TRVUnicodeString::npos;
}

bool IsLocalPath(const TRVUnicodeString& s) {
  return s.size() > 1 && ((s[0] == u'\\' && s[1] == u'\\') || s[1] == u':');
}

bool DeleteDirectory(const TRVUnicodeString& path) {
  // an embedded zero would cut the name short and remove another directory
  if (path.find(u'\0') != TRVUnicodeString::npos) return false;
  // rmdir refuses a directory that still has entries, so its contents are not lost and the result
  // is false.
  return ::rmdir(FileNameToNative(path).c_str()) == 0;
}
