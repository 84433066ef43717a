// Whether shaping may reorder a UTF-16 code unit: right-to-left letters, direction marks and
// embeddings, and high surrogates (characters beyond the basic plane are taken as possibly so).
// Text without any such unit is laid out and shaped left to right as it stands.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline bool IsBidiReordered(char16_t c) {
  return c >= 0x590 && ((c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
                        (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                        (c >= 0xD800 && c <= 0xDBFF));
}

// The last code unit of [from, end) that shaping may reorder; null when there is none.
inline const char16_t* FindLastBidiReordered(const char16_t* from, const char16_t* end) {
  const char16_t* p = end;
#if defined(__SSE2__)
  // Eight code units at a time, from the end; only a group with one at U+0590 or above is looked
  // at closely (the saturating difference from U+058F is zero for the others).
  const __m128i below = _mm_set1_epi16(0x058F), zero = _mm_setzero_si128();
  for (; p - from >= 8; p -= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 8));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, below), zero)) == 0xFFFF) continue;
    for (const char16_t* q = p; q != p - 8;)
      if (IsBidiReordered(*--q)) return q;
  }
#endif
  while (p != from)
    if (IsBidiReordered(*--p)) return p;
  return nullptr;
}
