// Number texts shared by list markers, numbered sequences and page fields, and the formatting of
// a document's own format strings, which never raises: a format the formatter rejects gives the
// raw format text back.
#pragma once

#include <cstdint>

#include "engine/foundation/RVTypes.h"
#include "platform/base/SysUtils.h"

enum TRVNumberTextKind { rvntDecimal, rvntLowerAlpha, rvntUpperAlpha, rvntLowerRoman, rvntUpperRoman, rvntNone };

// Decimal; letters A..Z, AA, AB... or Roman numerals, lower-cased when asked; "?" for numbers
// below 1 in the letter and Roman forms; empty for rvntNone. Roman numbers above 99999 are
// written in digits.
TRVUnicodeString RVNumberText(int N, TRVNumberTextKind Kind);
// Format with the arguments; on a bad format (or an argument the format cannot take) Fmt itself.
TRVUnicodeString RVSafeFormat(const TRVUnicodeString& Fmt, const TVarRec* Args, std::size_t Count);

// The count of numberings of notes, sequences and list markers made in one document tree. The
// tree's root keeps it beside its lists (which count into it, see TRVSeqList and TRVMarkerList),
// so a numbering in one document leaves the count of every other as it was: a reader that saw
// the same count at its last look knows that no number of its tree changed since.
struct TRVNumberingCount {
  std::uint64_t Value = 0;
};
// Counts a numbering into Count, if the list that numbers has one.
inline void RVCountNumbering(TRVNumberingCount* Count) {
  if (Count) ++Count->Value;
}
