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
// through the same limit the reader keeps: 2^18 pixels (a 512 x 512 screen, or its area shared
// by the frames) keep a run within some tens of milliseconds at worst. The replay of the corpus
// in the test trees keeps the reader's own budget, so that the inputs kept there for faults at
// the full budget still reach them.
constexpr std::int64_t GifPixelBudget = std::int64_t(1) << 18;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TPixelBudget budget;
  fuzz::LoadPicture<TGIFImage>(data, size, [](TGIFImage& g, TStream& s) {
    g.LoadFromStream(s);
    const std::int64_t screen = std::max<std::int64_t>(1, std::int64_t(g.GetWidth()) * g.GetHeight());
    for (int i = 0; i < g.FrameCount() && i < 64 && (i + 1) * screen <= fuzz::MaxDecodedPixels; ++i) g.RenderFrame(i);
  });
  return 0;
}
