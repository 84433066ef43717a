// Shared pieces of the fuzz targets: the input as a stream, the entry points' declarations, and
// the start-up every fuzz program makes before its first input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document/RVItemStartUp.h"
#include "engine/foundation/RVStartUp.h"
#include "engine/layout/RVLayoutStartUp.h"
#include "engine/styles/RVStyleStartUp.h"
#include "platform/base/Classes.h"
#include "platform/graphics/PictureStartUp.h"

// In the replay program, which holds every target, each target's entry points carry its name
// (TAVRELO_FUZZ_NAME, given to each target's file): the program's table finds them by it.
#if defined(TAVRELO_REPLAY_ALL) && defined(TAVRELO_FUZZ_NAME)
#define TAVRELO_FUZZ_JOIN2(a, b) a##b
#define TAVRELO_FUZZ_JOIN(a, b) TAVRELO_FUZZ_JOIN2(a, b)
#define LLVMFuzzerTestOneInput TAVRELO_FUZZ_JOIN(TavreloFuzzOne_, TAVRELO_FUZZ_NAME)
#define LLVMFuzzerInitialize TAVRELO_FUZZ_JOIN(TavreloFuzzStart_, TAVRELO_FUZZ_NAME)
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Called once before the first input, by the fuzzer's own main and by the replay program.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// Each file that includes this header defines the start-up (each target's, the seed maker's);
// the drivers only call it.
#include "engine/tables/RVTableStartUp.h"
#include "formats/docx/RVDocXStartUp.h"
#include "formats/html/RVHtmlStartUp.h"
#include "formats/rtf/RVRTFStartUp.h"
#include "formats/xml/RVXMLStartUp.h"
#include "pdf/PDFStartUp.h"
#include "platform/graphics/FontCaches.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each library's start-up, from the bottom up, as the program's main does.
  RegisterPictureClasses();
  RegisterFoundation();
  RegisterPDF();
  RegisterStyles();
  RegisterBuiltInItemTypes();
  RegisterAnimators();
  RegisterTables();
  RegisterRTF();
  RegisterXML();
  RegisterHTML();
  RegisterDocX();
  // The shaped texts of a few pages, not of a session: a run that shapes words no run before it
  // did keeps them while the cache is below its bound, and the fuzzer runs every input that keeps
  // more than it frees a second time and then searches the whole heap for leaks. At its bound the
  // cache replaces or passes results on, so later runs free what they take.
  TFontCacheLimits limits = GetFontCacheLimits();
  limits.ShapedTextBytes = 256u << 10;
  SetFontCacheLimits(limits);
  return 0;
}

namespace fuzz {

inline void Fill(TMemoryStream& ms, const std::uint8_t* data, std::size_t size) {
  if (size) ms.WriteBuffer(data, static_cast<std::int64_t>(size));
  ms.SetPosition(0);
}

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Inputs beyond this are not read: the readers' cost grows with the input. It lies past every
// buffer of the readers and writers (the largest, the XML writer's blocks, are 1 MB), so that a
// picture or a run of text as large as a photograph's reaches each buffer's edge and beyond.
constexpr std::size_t MaxInput = 2 * 1024 * 1024;

}  // namespace fuzz
