// A PDF file's pages as independent readers give them back: the words with their boxes
// (pdftotext -bbox) and a page rendered grey (pdftoppm).
#pragma once

#include <algorithm>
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

// Page Page of a PDF file at Ppi pixels an inch; empty when it cannot be rendered.
inline TGreyPage RenderedPdfPage(const std::string& Pdf, int Page = 1, int Ppi = 96) {
  const std::string stem = Pdf + "-page";
  const std::string n = std::to_string(Page);
  RunForOutput("pdftoppm -r " + std::to_string(Ppi) + " -gray -singlefile -f " + n + " -l " + n + " '" + Pdf + "' '" +
               stem + "' 2>&1");
  std::ifstream in(stem + ".pgm", std::ios::binary);
  TGreyPage page;
  std::string magic;
  int depth = 0;
  in >> magic >> page.Width >> page.Height >> depth;
  in.get();
  if (magic != "P5" || depth != 255 || page.Width <= 0 || page.Height <= 0) return {};
  page.Pixels.resize(static_cast<std::size_t>(page.Width) * page.Height);
  in.read(page.Pixels.data(), static_cast<std::streamsize>(page.Pixels.size()));
  in.close();
  std::error_code ec;
  std::filesystem::remove(stem + ".pgm", ec);
  return page;
}
