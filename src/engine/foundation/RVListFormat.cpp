/*
 * Replaces string placeholders in one left-to-right pass, with one template serving both string
 * types. The public functions either return a new string or refill the caller's.
 */
#include "engine/foundation/RVListFormat.h"

namespace rvlistformat_detail {
template <class S>
void ExpandTo(S& r, const S& Fmt, const S* Args, std::size_t Count) {
  using C = typename S::value_type;
  // The result is emptied before the format is read, so it must not be the same object as the
  // format or an argument.
  r.clear();
  r.reserve(Fmt.size());
  std::size_t next = 0;
  const std::size_t n = Fmt.size();
  std::size_t i = 0;
  while (i < n) {
    const C c = Fmt[i];
    if (c != C('%')) {
      r += c;
      ++i;
      continue;
    }
    // "%s" or "%digits:s"; anything else leaves the "%" as text.
    std::size_t j = i + 1;
    std::size_t index = next;
    if (j < n && Fmt[j] >= C('0') && Fmt[j] <= C('9')) {
      std::size_t v = 0;
      while (j < n && Fmt[j] >= C('0') && Fmt[j] <= C('9')) {
        // The cap keeps a long digit run from overflowing: the value stays below 1000000.
        if (v < 100000) v = v * 10 + static_cast<std::size_t>(Fmt[j] - C('0'));
        ++j;
      }
      if (j < n && Fmt[j] == C(':')) {
        ++j;
        index = v;
      } else {
        j = n + 1;  // not a placeholder
      }
    }
    const bool placeholder = j < n && (Fmt[j] == C('s') || Fmt[j] == C('S'));
    // Only the "%" is copied here; what follows is scanned again, so "%%s" gives "%" and then the
    // argument.
    if (!placeholder || index >= Count) {
      r += c;
      ++i;
      continue;
    }
    r += Args[index];
    // With arguments a, b, c, "%1:s.%s" gives "b.c".
    next = index + 1;
    i = j + 1;
  }
}

template <class S>
S Expand(const S& Fmt, const S* Args, std::size_t Count) {
  S r;
  ExpandTo(r, Fmt, Args, Count);
  return r;
}
}  // namespace rvlistformat_detail

TRVUnicodeString RVExpandListFormat(const TRVUnicodeString& Fmt, const TRVUnicodeString* Args, std::size_t Count) {
  return rvlistformat_detail::Expand(Fmt, Args, Count);
}

void RVExpandListFormatTo(TRVUnicodeString& Out, const TRVUnicodeString& Fmt, const TRVUnicodeString* Args,
                          std::size_t Count) {
  rvlistformat_detail::ExpandTo(Out, Fmt, Args, Count);
}

TRVAnsiString RVExpandListFormat(const TRVAnsiString& Fmt, const TRVAnsiString* Args, std::size_t Count) {
  return rvlistformat_detail::Expand(Fmt, Args, Count);
}
