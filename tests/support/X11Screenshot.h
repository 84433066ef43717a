// Screenshots of the X server's screen for a person to look at, taken in the test program itself
// (beside the other X11 utilities, X11TestUtil.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/DlgInspect.h"

namespace x11_test_util {

// Keeps what the X server's screen shows as the PNG file Png: the whole screen (Window 0), menus
// and dialogs included, or the part of it that the window of that id covers (the window system's
// id, any program's window). The picture taken is returned (empty when none could be). A picture
// not taken or not written fails no test; it is said on stderr.
inline TPixelImage SaveScreenshot(const std::filesystem::path& Png, std::uintptr_t Window = 0) {
  TPixelImage image = GrabScreenImage(Window);
  const char* failure = nullptr;
  if (image.Empty()) {
    failure = "the window system gave no pixels";
  } else {
    try {
      const std::string bytes = EncodePng(image);
      std::ofstream out(Png, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (!out) failure = "the file could not be written";
    } catch (const EInvalidGraphic&) {
      failure = "the picture could not be encoded";
    }
  }
  if (failure) std::fprintf(stderr, "no screenshot %s: %s\n", Png.c_str(), failure);
  return image;
}

}  // namespace x11_test_util
