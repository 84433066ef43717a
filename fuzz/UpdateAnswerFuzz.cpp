// The update check's answer from the server: the version offered and the list of changes.
#include <cstdlib>

#include "FuzzCommon.h"
#include "app/uUpdateCheck.h"
#include "app/uVersion.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  const UnicodeString text = Utf8ToUnicode(fuzz::Bytes(data, size));
  const TUpdateOffer offer = ParseUpdateAnswer(text);
  // The version reads back as written.
  if (ParseVersion(FormatVersion(offer.Version)).Value() != offer.Version.Value()) std::abort();
  // The changes come from the answer's lines: never more than the answer holds.
  if (offer.VersionText.size() > text.size() || offer.Changes.size() > 4 * text.size()) std::abort();
  return 0;
}
