// Pictures as a photograph is to the readers and writers: its bytes do not compress, so a picture
// of a few hundred pixels a side is hundreds of kilobytes, past every buffer a reader or writer
// keeps. They are made when a test runs (noise through the program's own encoders), and a PNG of
// an exact byte count is a tiny valid one with a private chunk of filler before its pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Classes.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Png.h"

namespace photo_samples {

// Opaque pixels of noise, the same for the same seed.
inline TPixelImage Noise(int Width, int Height, std::uint32_t Seed) {
  TPixelImage img;
  img.Resize(Width, Height);
  for (std::uint32_t& p : img.Pixels) {
    Seed = Seed * 1664525u + 1013904223u;
    p = 0xFF000000u | (Seed >> 8);
  }
  return img;
}

// A PNG of noise: about three bytes a pixel.
inline std::string NoisePng(int Width, int Height, std::uint32_t Seed = 1) {
  return EncodePng(Noise(Width, Height, Seed));
}

// A JPEG of noise at the best quality: a little more than a PNG of the same size.
inline std::string NoiseJpeg(int Width, int Height, std::uint32_t Seed = 2) {
  return EncodeJpeg(Noise(Width, Height, Seed), 100, /*grayscale=*/false, /*progressive=*/false);
}

inline std::uint32_t Crc32(const std::string& Bytes, std::size_t From, std::size_t Count) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = From; i < From + Count; ++i) {
    c ^= static_cast<std::uint8_t>(Bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

inline void PutBE32(std::string& S, std::uint32_t V) {
  for (int shift = 24; shift >= 0; shift -= 8) S += static_cast<char>((V >> shift) & 0xFF);
}

// A valid 2 x 2 PNG of exactly Bytes bytes (at least 113): a private ancillary chunk of filler
// that does not repeat stands after the header, so the file is as long as asked and still shows.
inline std::string PngOfSize(std::size_t Bytes, std::uint32_t Seed = 7) {
  const std::string tiny = NoisePng(2, 2, Seed);
  constexpr std::size_t headerEnd = 8 + 25;  // signature, IHDR
  std::size_t filler = Bytes > tiny.size() + 12 ? Bytes - tiny.size() - 12 : 0;
  std::string chunk;
  PutBE32(chunk, static_cast<std::uint32_t>(filler));
  chunk += "tvPd";
  for (std::size_t i = 0; i < filler; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    chunk += static_cast<char>(Seed >> 24);
  }
  PutBE32(chunk, Crc32(chunk, 4, filler + 4));
  return tiny.substr(0, headerEnd) + chunk + tiny.substr(headerEnd);
}

// Bytes as Base64 digits (the standard alphabet, "=" padded), in lines of 76 when Lines.
inline std::string Base64(const std::string& Bytes, bool Lines = false) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  for (std::size_t i = 0; i < Bytes.size(); i += 3) {
    const std::size_t n = Bytes.size() - i < 3 ? Bytes.size() - i : 3;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<std::uint8_t>(Bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) r += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    if (Lines && r.size() % 78 == 76) r += "\r\n";
  }
  return r;
}

// Bytes as hexadecimal digits, as RTF holds picture data, in lines of 128 digits.
inline std::string Hex(const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string r;
  r.reserve(Bytes.size() * 2 + Bytes.size() / 32);
  for (std::size_t i = 0; i < Bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    r += digits[b >> 4];
    r += digits[b & 15];
    if (i % 64 == 63) r += "\r\n";
  }
  return r;
}

// A picture read from Bytes, as a reader makes it (the bytes kept as they are).
inline std::unique_ptr<TGraphic> PictureOf(const std::string& Bytes, bool Jpeg = false) {
  std::unique_ptr<TGraphic> g;
  if (Jpeg)
    g = std::make_unique<TJPEGImage>();
  else
    g = std::make_unique<TPngImage>();
  TMemoryStream ms;
  ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  ms.SetPosition(0);
  g->LoadFromStream(ms);
  return g;
}

// The bytes a picture writes.
inline std::string BytesOf(TGraphic* G) {
  if (!G) return {};
  TMemoryStream ms;
  G->SaveToStream(ms);
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

}  // namespace photo_samples
