// Whether shaping may reorder a UTF-16 code unit: right-to-left letters, direction marks and
// embeddings, and high surrogates (characters beyond the basic plane are taken as possibly so).
// Text without any such unit is laid out and shaped left to right as it stands.
#pragma once

inline bool IsBidiReordered(char16_t c) {
  return c >= 0x590 && ((c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
                        (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                        (c >= 0xD800 && c <= 0xDBFF));
}
