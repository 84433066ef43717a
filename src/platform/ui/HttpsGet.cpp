/*
 * Fetches a URL by handing the request to a module loaded at run time and turning its integer
 * answer into a THttpsGetResult. The module is searched for once per process, and later calls
 * reuse what that search found. Each call converts its strings to UTF-8, runs the entry to its end
 * and takes the body through a callback; only hgrOk can leave text in Body.
 */
#include "platform/ui/HttpsGet.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/base/DynamicLibrary.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/HttpsModule.h"

namespace httpsget_detail {

// The module's entry, loaded on the first fetch and kept: beside the program (a build tree), else
// in the folder the install step puts it in for bin/. Null when it is not there.
THttpsModuleEntry ModuleEntry() {
  static std::once_flag once;
  static THttpsModuleEntry entry = nullptr;
  // Concurrent first callers wait here. A failed search counts as done too, so every later fetch
  // answers hgrNetwork without looking again.
  std::call_once(once, [] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const std::filesystem::path bin = self.parent_path();
    // For a program in /opt/x/bin the second folder is /opt/x/lib/tavrelopad.
    for (const std::filesystem::path& dir : {bin, bin.parent_path() / "lib" / "tavrelopad"}) {
      const std::string file = (dir / HttpsModuleName).lexically_normal().string();
      if (::access(file.c_str(), R_OK) != 0) continue;
      if (HMODULE module = LoadLibraryW(Utf8ToUnicode(file))) {
        entry = reinterpret_cast<THttpsModuleEntry>(GetProcAddress(module, HttpsModuleEntryName));
        return;
      }
    }
  });
  return entry;
}

}  // namespace httpsget_detail

THttpsGetResult HttpsGet(const UnicodeString& Url, const THttpsGetOptions& Options, std::string& Body,
                         int* HttpStatus) {
  Body.clear();
  if (HttpStatus) *HttpStatus = 0;
  const THttpsModuleEntry entry = httpsget_detail::ModuleEntry();
  if (!entry) return hgrNetwork;
  const std::string url = UnicodeToUtf8(Url), agent = UnicodeToUtf8(Options.UserAgent),
                    ca = UnicodeToUtf8(Options.ExtraCaFile);
  // The request only borrows the local strings and Body, so its pointers hold no longer than this
  // call.
  const THttpsModuleRequest request{
      url.c_str(),
      agent.c_str(),
      ca.c_str(),
      Options.MaxBytes,
      Options.TimeoutMs,
      HttpStatus,
      [](void* Context, const char* Data, std::size_t Size) { static_cast<std::string*>(Context)->assign(Data, Size); },
      &Body};
  const int result = entry(&request);
  // Range-checked before the cast, so a value outside the enum becomes hgrNetwork.
  if (result < hgrOk || result > hgrTooLarge) return hgrNetwork;
  if (result != hgrOk) Body.clear();
  return static_cast<THttpsGetResult>(result);
}
