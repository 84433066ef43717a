#include "app/OfficeConverterSetup.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "formats/rtf/RVOfficeCnv.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVADocumentFormats.h"

const char* const OfficeConverterPluginName = "tavrelopad-office-converter.so";
const char* const OfficeConverterInstallFolder = "lib/tavrelopad";

namespace office_setup_detail {

bool Executable(const std::string& Path) { return !Path.empty() && ::access(Path.c_str(), X_OK) == 0; }

}  // namespace office_setup_detail

using namespace office_setup_detail;

bool IsOwnOfficeConverter(const std::string& LibraryPath) {
  return std::filesystem::path(LibraryPath).filename() == OfficeConverterPluginName;
}

std::string FindOfficeSuite() {
  if (const char* forced = std::getenv("TAVRELOPAD_SOFFICE")) return Executable(forced) ? forced : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, colon - start);
    start = colon + 1;
    if (dir.empty() || dir[0] != '/') continue;
    for (const char* name : {"soffice", "libreoffice"})
      if (Executable(dir + "/" + name)) return dir + "/" + name;
  }
  return std::string();
}

bool RegisterOfficeConverters(const std::string& PluginDir) {
  std::string plugin;
  if (!PluginDir.empty()) {
    plugin = PluginDir + "/" + OfficeConverterPluginName;
  } else {
    // Beside the program (a build tree), else where the install step puts it for bin/.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    const std::filesystem::path bin = self.parent_path();
    for (const std::filesystem::path& dir : {bin, bin.parent_path() / OfficeConverterInstallFolder}) {
      plugin = (dir / OfficeConverterPluginName).lexically_normal().string();
      if (::access(plugin.c_str(), R_OK) == 0) break;
    }
  }
  if (::access(plugin.c_str(), R_OK) != 0 || FindOfficeSuite().empty()) return false;
  // A converter per pattern of the formats the table opens through the converters (told by their
  // content, read in no format of the program's own): "*.docx" gives the class OfficeDOCX, named
  // DOCX by its type alone (the window names it in its language, IsOwnOfficeConverter).
  std::vector<std::string> extensions;
  for (const TRVADocumentFormat& f : DocumentFormats())
    if (f.Detect && f.OpenFormat == ffiCustom)
      for (const UnicodeString& mask : JoinedListItems(f.Masks))
        if (mask.starts_with(u"*.") && mask.size() > 2) extensions.push_back(UnicodeToUtf8(mask.substr(2)));
  std::string text;
  for (const char* direction : {"Import", "Export"})
    for (const std::string& extension : extensions) {
      std::string name = extension;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      text += std::string("[") + direction + "\\Office" + name + "]\r\nName=" + name + "\r\nPath=" + plugin +
              "\r\nExtensions=" + extension + "\r\n\r\n";
    }
  // The list stays in memory: no file that someone else could replace names the library.
  RVAddOfficeConverterList(Utf8ToUnicode(text));
  return true;
}

std::string OfficeProfileFolder() {
  const std::string cache = UserFolder("XDG_CACHE_HOME", ".cache");
  return cache.empty() ? cache : cache + "/tavrelopad/office-profile";
}

int RemoveStaleConversionFolders() {
  // The plug-in's folders and the component's (see OfficeSuiteConverter.c and RVOfficeCnv.cpp),
  // in the temporary folder of this run and in /tmp, where a run without $TMPDIR put them.
  int removed = 0;
  std::vector<std::string> bases{TemporaryFolderBase()};
  if (bases[0] != "/tmp") bases.emplace_back("/tmp");
  for (const std::string& base : bases)
    for (const char* prefix : {"tavrelopad-cnv-", "tavrelopad-export-"})
      removed += RemoveStaleWorkFolders(base, prefix);
  return removed;
}
