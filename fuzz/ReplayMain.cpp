// Feeds every file of the given directories (or the given files) to one fuzz target's entry
// point, once each, in name order: fuzz_replay <Name> <corpus>... Built with any compiler, so
// that the normal build replays the corpus under its sanitizers. One program holds every target
// (the engine is linked once, not once per target). An unknown target, or a missing or empty
// corpus, is a failure: it would silently test nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ReplayTargets.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const fuzz::ReplayTarget* target = nullptr;
  if (argc > 1)
    for (std::size_t i = 0; i < fuzz::ReplayTargetCount && !target; ++i)
      if (std::strcmp(fuzz::ReplayTargets[i].Name, argv[1]) == 0) target = &fuzz::ReplayTargets[i];
  if (!target) {
    std::fprintf(stderr, "usage: %s <target> <corpus directory or file>...\ntargets:", argv[0]);
    for (std::size_t i = 0; i < fuzz::ReplayTargetCount; ++i) std::fprintf(stderr, " %s", fuzz::ReplayTargets[i].Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The target sees its corpus arguments only, as under the fuzzer's own main.
  argv[1] = argv[0];
  --argc, ++argv;
  target->Start(&argc, &argv);
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (fs::is_directory(argv[i], ec)) {
      for (const auto& e : fs::directory_iterator(argv[i], ec))
        if (e.is_regular_file()) files.push_back(e.path());
    } else if (fs::is_regular_file(argv[i], ec)) {
      files.emplace_back(argv[i]);
    } else {
      std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
      return 2;
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 2;
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s (%zu bytes)\n", f.filename().c_str(), bytes.size());
    target->One(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "%s: %zu inputs replayed\n", target->Name, files.size());
  return 0;
}
