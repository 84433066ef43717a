// Inside the platform only: what HttpsGet hands to the module that fetches (HttpsModule.cpp,
// built as tavrelopad-https.so beside the program) and the name of its one entry. The answer is a
// THttpsGetResult value.
#pragma once

#include <cstddef>

#include "platform/ui/HttpsGet.h"

struct THttpsModuleRequest {
  const char* Url;          // UTF-8
  const char* UserAgent;    // UTF-8
  const char* ExtraCaFile;  // UTF-8; empty: the system's authorities alone
  std::size_t MaxBytes;
  int TimeoutMs;
  int* HttpStatus;  // may be null
  // Called once with the whole body on hgrOk.
  void (*TakeBody)(void* Context, const char* Data, std::size_t Size);
  void* Context;
};

using THttpsModuleEntry = int (*)(const THttpsModuleRequest* Request);

inline constexpr const char* HttpsModuleName = "tavrelopad-https.so";
inline constexpr const char* HttpsModuleEntryName = "TavrelopadHttpsGet";
