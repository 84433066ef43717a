// A PDF file's pages as independent readers give them back: the words with their boxes
// (pdftotext -bbox) and a page rendered grey or in colour (pdftoppm).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "support/CommandOutput.h"

// A word of a page as pdftotext places it (points from the page's top left).
struct TPdfWord {
  double XMin, YMin, XMax, YMax;
  std::string Text;
};

inline std::vector<TPdfWord> PdfPageWords(const std::string& File, int Page) {
  const std::string n = std::to_string(Page);
  const std::string html = RunForOutput("pdftotext -bbox -f " + n + " -l " + n + " '" + File + "' - 2>/dev/null");
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<TPdfWord> r;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    r.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return r;
}

// A page rendered grey: its width, height and one byte a pixel.
struct TGreyPage {
  int Width = 0, Height = 0;
  std::string Pixels;
  int At(int X, int Y) const { return static_cast<unsigned char>(Pixels[static_cast<std::size_t>(Y) * Width + X]); }
  // The dark pixels (darker than mid grey) in R.
  int Ink(const TRect& R) const {
    int n = 0;
    for (int y = std::max(R.Top, 0); y < std::min(R.Bottom, Height); ++y)
      for (int x = std::max(R.Left, 0); x < std::min(R.Right, Width); ++x) n += At(x, y) < 128;
    return n;
  }
};

namespace pdf_page_reading_detail {

// Page Page of a PDF file rendered at Ppi pixels an inch, grey or in colour: its size and its
// bytes (one a pixel, or red, green and blue); no bytes when it cannot be rendered.
inline std::string RenderedPixels(const std::string& Pdf, int Page, int Ppi, bool Grey, int& Width, int& Height) {
  const std::string stem = Pdf + "-page";
  const std::string n = std::to_string(Page);
  RunForOutput("pdftoppm -r " + std::to_string(Ppi) + (Grey ? " -gray" : "") + " -singlefile -f " + n + " -l " + n +
               " '" + Pdf + "' '" + stem + "' 2>&1");
  const std::string file = stem + (Grey ? ".pgm" : ".ppm");
  std::ifstream in(file, std::ios::binary);
  std::string magic, pixels;
  int depth = 0;
  Width = Height = 0;
  in >> magic >> Width >> Height >> depth;
  in.get();
  if (magic == (Grey ? "P5" : "P6") && depth == 255 && Width > 0 && Height > 0) {
    pixels.resize(static_cast<std::size_t>(Width) * Height * (Grey ? 1 : 3));
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  }
  in.close();
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (pixels.empty()) Width = Height = 0;
  return pixels;
}

}  // namespace pdf_page_reading_detail

// Page Page of a PDF file at Ppi pixels an inch; empty when it cannot be rendered.
inline TGreyPage RenderedPdfPage(const std::string& Pdf, int Page = 1, int Ppi = 96) {
  TGreyPage page;
  page.Pixels = pdf_page_reading_detail::RenderedPixels(Pdf, Page, Ppi, /*Grey=*/true, page.Width, page.Height);
  return page;
}

// A page rendered in colour: its width, height and three bytes a pixel.
struct TColourPage {
  int Width = 0, Height = 0;
  std::string Pixels;
  // The pixel as 0xRRGGBB.
  std::uint32_t At(int X, int Y) const {
    const auto* p =
        reinterpret_cast<const unsigned char*>(Pixels.data()) + (static_cast<std::size_t>(Y) * Width + X) * 3;
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
};

// Page Page of a PDF file in colour at Ppi pixels an inch; empty when it cannot be rendered.
inline TColourPage RenderedPdfPageInColour(const std::string& Pdf, int Page = 1, int Ppi = 96) {
  TColourPage page;
  page.Pixels = pdf_page_reading_detail::RenderedPixels(Pdf, Page, Ppi, /*Grey=*/false, page.Width, page.Height);
  return page;
}
