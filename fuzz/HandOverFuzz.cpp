// The single instance's hand-over message: decoded whole, and scanned as it would come over the
// socket in pieces; both must agree on where a whole message ends.
#include <cstdlib>
#include <vector>

#include "FuzzCommon.h"
#include "platform/ui/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  const std::string bytes = fuzz::Bytes(data, size);
  std::vector<UnicodeString> args;
  std::size_t used = 0;
  bool bad = false;
  const bool whole = DecodeHandOver(bytes, args, used, bad);
  // In pieces whose sizes the input's first byte chooses.
  const std::size_t step = size ? 1 + data[0] % 64 : 1;
  THandOverScan scan;
  std::string got;
  TScanResult r = ScanHandOver(got, scan);
  for (std::size_t at = 0; at < bytes.size() && r == TScanResult::Partial; at += step) {
    got.append(bytes, at, step);
    r = ScanHandOver(got, scan);
  }
  if (whole && (r != TScanResult::Whole || scan.At != used || scan.Done != args.size())) std::abort();
  if (r == TScanResult::Whole && !whole) std::abort();
  if (bad && r != TScanResult::Bad) std::abort();
  // What was decoded is encoded again to a message that decodes to the same arguments.
  if (whole) {
    std::vector<UnicodeString> again;
    std::size_t againUsed = 0;
    bool againBad = false;
    const std::string encoded = EncodeHandOver(args);
    if (!DecodeHandOver(encoded, again, againUsed, againBad) || again != args || againUsed != encoded.size())
      std::abort();
  }
  return 0;
}
