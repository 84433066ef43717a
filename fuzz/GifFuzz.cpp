// GIF files, every frame rendered (as far as the fuzzer's decoding budget goes: rendering frame i
// composes frames 0..i on the whole screen, so a tall screen with many frames only makes it slow).
#include <algorithm>

#include "PictureFuzz.h"
#include "platform/graphics/Gif.h"

namespace {

// The reader takes frames up to the platform's pixel budget (2^27 pixels, all frames together),
// and making and freeing a frame's indices visits each of its pixels in the fuzz build, which
// is unoptimised and counts every branch: a 57-byte file declaring the whole budget took 16 s a
// run, and the fuzzer stopped at such an input. The target reads under a budget of its own,
// through the same limit the reader keeps: 2^16 pixels (a 256 x 256 screen, or its area shared
// by the frames; rendering the screen is then the larger cost) keep a run within milliseconds.
// The replay of the corpus in the test trees keeps the reader's own budget, so that the inputs
// kept there for faults at the full budget still reach them.
constexpr std::int64_t GifPixelBudget = std::int64_t(1) << 16;

struct TPixelBudget {
#ifndef TAVRELO_REPLAY_ALL
  std::int64_t Was = PicturePixelBudget();
  TPixelBudget() { SetPicturePixelBudget(GifPixelBudget); }
  ~TPixelBudget() { SetPicturePixelBudget(Was); }
#else
  TPixelBudget() {}
#endif
  TPixelBudget(const TPixelBudget&) = delete;
  TPixelBudget& operator=(const TPixelBudget&) = delete;
};

// Rendering frame i composes the screen of frames 0..i: the frames rendered share this many
// screen pixels in all (under the fuzzer the pixel budget, so that many frames on a screen at the
// budget's size do not cost the budget once for every frame).
#ifndef TAVRELO_REPLAY_ALL
constexpr std::int64_t RenderedPixels = GifPixelBudget;
#else
constexpr std::int64_t RenderedPixels = fuzz::MaxDecodedPixels;
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TPixelBudget budget;
  fuzz::LoadPicture<TGIFImage>(data, size, [](TGIFImage& g, TStream& s) {
    g.LoadFromStream(s);
    const std::int64_t screen = std::max<std::int64_t>(1, std::int64_t(g.GetWidth()) * g.GetHeight());
    std::int64_t rendered = 0;
    for (int i = 0; i < g.FrameCount() && i < 64 && (rendered += (i + 1) * screen) <= RenderedPixels; ++i)
      g.RenderFrame(i);
  });
  return 0;
}
