/*
 * Carries the build's four version numbers into a TProgramVersion and converts such values to
 * dotted text and back; parsing reports no errors, a part without leading digits simply counts as
 * 0.
 */
#include "app/uVersion.h"

#include "platform/base/SysUtils.h"

#ifndef TAVRELO_VERSION_MAJOR
#define TAVRELO_VERSION_MAJOR 0
#endif
#ifndef TAVRELO_VERSION_MINOR
#define TAVRELO_VERSION_MINOR 0
#endif
#ifndef TAVRELO_VERSION_RELEASE
#define TAVRELO_VERSION_RELEASE 0
#endif
#ifndef TAVRELO_VERSION_BUILD
#define TAVRELO_VERSION_BUILD 0
#endif

TProgramVersion ReadOwnVersion() {
  return {TAVRELO_VERSION_MAJOR, TAVRELO_VERSION_MINOR, TAVRELO_VERSION_RELEASE, TAVRELO_VERSION_BUILD};
}

UnicodeString FormatVersion(const TProgramVersion& V) {
  return IntToStr(V.Major) + u"." + IntToStr(V.Minor) + u"." + IntToStr(V.Release) + u"." + IntToStr(V.Build);
}

namespace {

// An optional "+" or "-", then the leading decimal digits; none gives 0.
std::uint16_t ParseLeadingInt(std::u16string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::uint32_t v = 0;
  // The mask keeps v below 2^24, so v * 10 cannot overflow, and leaves the returned low 16 bits
  // unchanged: "65537" gives 1.
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = (v * 10 + (s[i] - u'0')) & 0xFFFFFFu;
  // Wraps modulo 65536, so "-1" gives 65535.
  if (negative) v = 0u - v;
  return static_cast<std::uint16_t>(v);
}

}  // namespace

TProgramVersion ParseVersion(const UnicodeString& Text) {
  std::u16string_view rest = Text;
  std::uint16_t parts[4] = {};
  for (int i = 0; i < 4; ++i) {
    // The fourth part is not cut at a dot; its digits end there anyway.
    const std::size_t dot = i < 3 ? rest.find(u'.') : std::u16string_view::npos;
    parts[i] = ParseLeadingInt(rest.substr(0, dot));
    if (dot == std::u16string_view::npos) {
      // Emptied so that the remaining rounds give 0 instead of reading this part again.
      rest = {};
    } else {
      rest.remove_prefix(dot + 1);
    }
  }
  return {parts[0], parts[1], parts[2], parts[3]};
}
