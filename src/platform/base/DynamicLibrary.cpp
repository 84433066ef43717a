/*
 * Wraps dlopen, dlsym and dlclose; a failed load leaves its message in a per-thread string, which
 * a later success does not clear.
 */
#include "platform/base/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace dynamiclibrary_detail {
thread_local UnicodeString LastError;
}

HMODULE LoadLibraryW(const UnicodeString& FileName) {
  void* h = ::dlopen(FileNameToNative(FileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    // dlerror clears its message once it is read, so it is called a single time and the result
    // kept.
    const char* why = ::dlerror();
    dynamiclibrary_detail::LastError = Utf8ToUnicode(why ? why : "cannot load the library");
  }
  return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE Module, const char* Name) {
  if (!Module || !Name) return nullptr;
  return ::dlsym(Module, Name);
}

BOOL FreeLibrary(HMODULE Module) { return Module && ::dlclose(Module) == 0; }

UnicodeString LastDynamicLibraryError() { return dynamiclibrary_detail::LastError; }
