// Shared libraries loaded at run time (plug-ins such as text converters): a module handle, the
// address of an exported symbol, and the release of the module.
#pragma once

#include "platform/base/Types.h"

struct TDynamicModule;
using HMODULE = TDynamicModule*;
using FARPROC = void*;

// nullptr when the library cannot be loaded; LastDynamicLibraryError() then says why. Symbols are
// bound at once and stay private to the module.
HMODULE LoadLibraryW(const UnicodeString& FileName);
// nullptr when the module does not export Name.
FARPROC GetProcAddress(HMODULE Module, const char* Name);
BOOL FreeLibrary(HMODULE Module);
// The loader's message for the last failed LoadLibraryW of this thread.
UnicodeString LastDynamicLibraryError();
