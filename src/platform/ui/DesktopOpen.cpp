/*
 * Passes addresses and local files to the desktop's own handler after checking them.
 * DesktopOpenUrl lets four schemes through, and DesktopOpenFile takes only an existing file that
 * IsRunnableFile does not match. Both end in Hand, where DesktopOpenHook, when set, takes the
 * place of the desktop and its answer becomes the result.
 */
#include "platform/ui/DesktopOpen.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QUrl>

std::function<bool(const std::string& Url)> DesktopOpenHook;

namespace {

QString DesktopQString(const UnicodeString& s) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.data()), static_cast<qsizetype>(s.size()));
}

bool Hand(const QUrl& Url) {
  if (DesktopOpenHook) return DesktopOpenHook(Url.toString(QUrl::FullyEncoded).toStdString());
  return QDesktopServices::openUrl(Url);
}

}  // namespace

bool DesktopOpenUrl(const UnicodeString& Url) {
  const QUrl u(DesktopQString(Url), QUrl::TolerantMode);
  if (!u.isValid()) return false;
  const QString scheme = u.scheme().toLower();
  // A "file:" address fails here too; local files go through DesktopOpenFile and its checks.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto") &&
      scheme != QLatin1String("ftp"))
    return false;
  return Hand(u);
}

bool IsRunnableFile(const UnicodeString& FileName) {
  const QFileInfo fi(DesktopQString(FileName));
  // The permission alone decides here, whatever the file holds; the type checks below are for
  // files without it.
  if (fi.isExecutable()) return true;
  // Compared through inherits below, so a type derived from a listed one counts too.
  static const char* const Runnable[] = {
      "application/x-executable",
      "application/x-sharedlib",
      "application/x-shellscript",
      "application/x-desktop",
      "application/x-ms-dos-executable",
      "application/x-msdownload",
      "application/x-perl",
      "application/x-python",
      "text/x-python",
      "application/x-ruby",
      "application/x-csh",
      "application/x-java-archive",
      "application/x-msi",
      "application/vnd.microsoft.portable-executable",
      "application/x-bat",
      "application/x-ms-shortcut",
      "application/x-appimage",
      "application/vnd.appimage",
      "text/x-script.python",
  };
  QMimeDatabase db;
  // Both the content and the name must look harmless: a script named ".txt" or a text named ".sh"
  // is refused either way.
  for (const QMimeType& t : {db.mimeTypeForFile(fi, QMimeDatabase::MatchContent),
                             db.mimeTypeForFile(fi.fileName(), QMimeDatabase::MatchExtension)})
    for (const char* r : Runnable)
      if (t.inherits(QLatin1String(r))) return true;
  return false;
}

bool DesktopOpenFile(const UnicodeString& FileName) {
  const QFileInfo fi(DesktopQString(FileName));
  if (!fi.exists() || !fi.isFile() || IsRunnableFile(FileName)) return false;
  // An absolute path, since a file URL has no current folder to resolve a relative name against.
  return Hand(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

