// Compares a painted picture with its reference picture, channel by channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/Png.h"

// The number of pixels of got (as large as want) that differ from want by more than Tolerance in
// any of the red, green and blue channels.
inline int PixelsBeyondTolerance(const TPixelImage& want, const TPixelImage& got, int Tolerance) {
  int bad = 0;
  // Through the rows' own pointers: the tests are compiled without optimisation, where a call
  // for each pixel's place cost most of a whole-view comparison.
  for (int y = 0; y < got.Height; ++y) {
    const std::uint32_t* wantRow = want.Pixels.data() + static_cast<std::size_t>(y) * want.Width;
    const std::uint32_t* gotRow = got.Pixels.data() + static_cast<std::size_t>(y) * got.Width;
    for (int x = 0; x < got.Width; ++x) {
      const std::uint32_t a = wantRow[x], b = gotRow[x];
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > Tolerance || d < -Tolerance) {
          ++bad;
          break;
        }
      }
    }
  }
  return bad;
}

// Compares a painted bitmap with its reference picture (a PNG file of the test data), keeping the
// painting in the test output as OutputName. At most MaxBeyond pixels may differ by more than
// Tolerance levels in a channel (glyph edges differ by a few levels between rasteriser versions).
// To renew a reference after a deliberate change of painting, run the test with
// TAVRELO_RENEW_REFERENCES=1 in the environment: the reference is written and the comparison
// fails, to say so; look at the picture, then commit it.
inline ::testing::AssertionResult MatchesReferencePicture(TBitmap& Bmp, const std::string& Reference,
                                                          const std::string& OutputName, int Tolerance = 48,
                                                          int MaxBeyond = 0) {
  TPngImage out;
  out.Assign(&Bmp);
  out.SaveToFile(Utf8ToUnicode(std::string(TAVRELO_TEST_OUTPUT) + "/" + OutputName));
  if (const char* renew = std::getenv("TAVRELO_RENEW_REFERENCES"); renew && *renew == '1') {
    out.SaveToFile(Utf8ToUnicode(Reference));
    return ::testing::AssertionFailure() << "reference written to " << Reference << ": look at it and commit it";
  }
  TPngImage png;
  png.LoadFromFile(Utf8ToUnicode(Reference));
  const TPixelImage want = png.ToPixels(), got = Bmp.ToPixels();
  if (want.Width != got.Width || want.Height != got.Height)
    return ::testing::AssertionFailure() << OutputName << " is " << got.Width << " x " << got.Height
                                         << ", its reference " << want.Width << " x " << want.Height;
  const int beyond = PixelsBeyondTolerance(want, got, Tolerance);
  if (beyond > MaxBeyond)
    return ::testing::AssertionFailure() << beyond << " pixels beyond the tolerance; the painted picture is "
                                         << OutputName << " in the test output";
  return ::testing::AssertionSuccess();
}
