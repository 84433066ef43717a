/*
 * Reads a GIF into frames of palette indices, composes any frame on top of those before it, and
 * writes frames back as GIF89a. Loading walks the blocks with TGifReader, expands each frame's
 * joined sub-blocks through Lzw into a TFrameSink, and touches the image's own fields only once
 * the whole parse has succeeded. The bytes read stay in FData and are saved as they stand; Encode
 * runs only when frames exist without such bytes, as after assigning another kind of graphic.
 * RenderFrame starts from an empty screen on each call, since what a frame shows depends on how
 * the earlier ones were disposed of.
 */
#include "platform/graphics/Gif.h"

#include <algorithm>
#include <map>

#include "platform/graphics/ImageCodecs.h"

namespace {

[[noreturn]] void BadGif() { throw EInvalidGraphic(std::string_view("GIF image is not valid")); }

// A cursor over bytes it does not own: the string behind D must outlive the reader and stay
// unchanged while it reads. Running past the end throws.
class TGifReader {
 public:
  explicit TGifReader(std::string_view d) : D(d) {}
  std::uint8_t Byte() {
    if (P >= D.size()) BadGif();
    return static_cast<std::uint8_t>(D[P++]);
  }
  std::uint32_t Word() {
    // The low byte is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation. Bytes 34 12 (hex) give 0x1234.
    const std::uint32_t lo = Byte();
    return lo | (static_cast<std::uint32_t>(Byte()) << 8);
  }
  // Each entry becomes 0x00RRGGBB, so a caller only has to add the alpha. A map cut short by the
  // end of the data throws.
  std::vector<std::uint32_t> ColorMap(int entries) {
    std::vector<std::uint32_t> map(static_cast<std::size_t>(entries));
    for (auto& c : map) {
      const std::uint32_t r = Byte(), g = Byte(), b = Byte();
      c = r << 16 | g << 8 | b;
    }
    return map;
  }
  // Concatenated data sub-blocks up to the terminator.
  std::string SubBlocks() {
    std::string out;
    for (;;) {
      const std::uint8_t n = Byte();
      if (n == 0) return out;
      // A sub-block that promises more bytes than remain fails the whole load; only a properly
      // closed chain that holds too few codes reaches Lzw.
      if (P + n > D.size()) BadGif();
      out.append(D.substr(P, n));
      P += n;
    }
  }
  std::string_view D;
  std::size_t P = 0;
};

// Where the expanded indices of a frame go, row by row in the file's order (interlaced or not).
// Only the part from the frame's top-left that lies on the screen is kept: nothing else is ever
// shown, and a frame may declare any size up to 65535 x 65535.
class TFrameSink {
 public:
  // The buffer must already hold keepW * keepH indices, with keepW and keepH no larger than the
  // frame. The count of pixels left covers the declared frame in 64 bits, since 65535 x 65535 is
  // beyond an int.
  TFrameSink(int width, int height, int keepW, int keepH, bool interlaced, TGIFIndices& out)
      : FWidth(width),
        FHeight(height),
        FKeepW(keepW),
        FKeepH(keepH),
        FInterlaced(interlaced),
        FOut(out),
        FLeft(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)) {}
  bool Done() const { return FLeft == 0; }
  // Dropped pixels still advance the position and the count, so that the kept ones land in their
  // places. It must not be called once Done() holds: the unsigned count would wrap.
  void Put(std::uint8_t v) {
    if (FX < FKeepW && FY < FKeepH) FOut[static_cast<std::size_t>(FY) * FKeepW + FX] = v;
    --FLeft;
    if (++FX == FWidth) NextRow();
  }

 private:
  void NextRow() {
    FX = 0;
    if (!FInterlaced) {
      ++FY;
      return;
    }
    // Interlaced rows come in four passes. A frame 10 rows high gets rows 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9. Moving to the next pass is a loop because a low frame can skip a pass
    // altogether: with 3 rows, pass 1 would start at row 4.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    FY += step[FPass];
    while (FY >= FHeight && FPass < 3) FY = start[++FPass];
  }
  const int FWidth, FHeight, FKeepW, FKeepH;
  const bool FInterlaced;
  TGIFIndices& FOut;
  std::uint64_t FLeft;
  int FX = 0, FY = 0, FPass = 0;
};

// LZW expansion of one frame's indices; missing data leaves the rest at index 0.
void Lzw(std::string_view data, int minCode, TFrameSink& out) {
  // The upper bound keeps the first code width, minCode + 1, within 12 bits and the literals
  // within the 4096 table entries.
  if (minCode < 1 || minCode > 11) BadGif();
  const int clear = 1 << minCode, eoi = clear + 1;
  std::vector<std::uint16_t> prefix(4096);
  // The stack has one place more than the table: the walk below may fill 4096, and the string's
  // first index is pushed after it.
  std::vector<std::uint8_t> suffix(4096), stack(4097);
  // old is the code before this one, or -1 when none has come since the last clear; next is the
  // table entry to be filled next.
  int codeSize = minCode + 1, next = clear + 2, old = -1;
  std::uint8_t first = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  std::size_t p = 0;
  for (int i = 0; i < clear; ++i) suffix[i] = static_cast<std::uint8_t>(i);
  while (!out.Done()) {
    // Codes are packed from the lowest bit up and may straddle bytes. At most 11 bits wait when a
    // byte is added, so 32 bits are ample.
    while (bitCount < codeSize && p < data.size()) {
      bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[p++])) << bitCount;
      bitCount += 8;
    }
    if (bitCount < codeSize) break;
    int code = static_cast<int>(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;
    if (code == clear) {
      codeSize = minCode + 1;
      next = clear + 2;
      old = -1;
      continue;
    }
    if (code == eoi) break;
    // The first code after a clear must be a literal. It adds no table entry, as there is no
    // earlier string to extend.
    if (old < 0) {
      if (code >= clear) break;
      out.Put(static_cast<std::uint8_t>(code));
      old = code;
      first = static_cast<std::uint8_t>(code);
      continue;
    }
    int in = code, sp = 0;
    // A code equal to next names the entry about to be made: the previous string followed by its
    // own first index. With minCode 2, the codes 4 (clear), 1, 6 give 1 and then 1 1. A code
    // beyond next cannot be resolved and ends the frame with what it has.
    if (code >= next) {
      if (code > next) break;
      stack[sp++] = first;
      code = old;
    }
    // The chain yields the string from its end, hence the stack. An entry's prefix is a lower code
    // than the entry itself, so the walk comes down to a literal.
    while (code >= clear) {
      if (sp >= 4096) BadGif();
      stack[sp++] = suffix[code];
      code = prefix[code];
    }
    first = suffix[code];
    stack[sp++] = first;
    while (sp > 0 && !out.Done()) out.Put(stack[--sp]);
    // A full table stays as it is, with 12-bit codes, until a clear arrives. Before that the width
    // grows as soon as next no longer fits: at 512, codes go from 9 to 10 bits.
    if (next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(old);
      suffix[next] = first;
      ++next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    old = in;
  }
}

}  // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

void TGIFImage::SetWidth(int) {
  throw EInvalidGraphicOperation(std::string_view("Cannot change the size of a GIF image"));
}
void TGIFImage::SetHeight(int) {
  throw EInvalidGraphicOperation(std::string_view("Cannot change the size of a GIF image"));
}

bool TGIFImage::GetTransparent() const {
  return std::any_of(FFrames.begin(), FFrames.end(), [](const TGIFFrame& f) { return f.Transparent; });
}

void TGIFImage::LoadFromStream(TStream& stream) {
  std::string data = ReadRest(stream);
  TGifReader r(data);
  // 13 bytes are the signature (6) and the screen descriptor (7).
  if (data.size() < 13 || (data.compare(0, 6, "GIF87a") != 0 && data.compare(0, 6, "GIF89a") != 0)) BadGif();
  r.P = 6;
  const int w = static_cast<int>(r.Word()), h = static_cast<int>(r.Word());
  CheckPictureSize(w, h);
  const std::uint8_t flags = r.Byte();
  const int background = r.Byte();
  r.Byte();
  std::vector<std::uint32_t> global;
  // The low three bits give the size: 0 means 2 entries, 7 means 256.
  if (flags & 0x80) global = r.ColorMap(2 << (flags & 7));
  std::vector<TGIFFrame> frames;
  // -1 stands for a file without a loop block, distinct from a stored count of 0; Encode writes
  // the block only for 0 and above.
  int loop = -1;
  // A control block applies to the next image only: it is gathered here, moved into that frame and
  // then reset.
  TGIFFrame pending;
  bool ended = false;
  bool drawn = false;  // a frame of pixels was read, even if none of them lies on the screen
  std::int64_t framePixels = 0;
  while (!ended) {
    const std::uint8_t kind = r.Byte();
    if (kind == 0x3B) {
      ended = true;
    } else if (kind == 0x21) {
      const std::uint8_t label = r.Byte();
      // The sub-blocks are read whatever the label, which is how unknown extensions are stepped
      // over.
      const std::string body = r.SubBlocks();
      if (label == 0xF9 && body.size() >= 4) {
        const std::uint8_t packed = static_cast<std::uint8_t>(body[0]);
        // Bits 2 to 4 hold the disposal and bit 0 the transparency: 0x09 is disposal 2 with a
        // transparent index. The undefined values 4 to 7 count as none.
        const int disposal = (packed >> 2) & 7;
        pending.Disposal = disposal <= 3 ? static_cast<TGIFDisposalMethod>(disposal) : dmNone;
        pending.Transparent = packed & 1;
        pending.Delay = static_cast<int>(LE16(body, 1));
        pending.TransparentIndex = static_cast<std::uint8_t>(body[3]);
        pending.HasControl = true;
      } else if (label == 0xFF && body.size() >= 14 && body.compare(0, 11, "NETSCAPE2.0") == 0 && body[11] == 1) {
        // The sub-blocks were joined without their length bytes, so the 11 bytes of the name are
        // followed by the id 1 at offset 11 and the count at 12 and 13.
        loop = static_cast<int>(LE16(body, 12));
      }
    } else if (kind == 0x2C) {
      TGIFFrame f = pending;
      pending = TGIFFrame{};
      f.Left = static_cast<int>(r.Word());
      f.Top = static_cast<int>(r.Word());
      f.Width = static_cast<int>(r.Word());
      f.Height = static_cast<int>(r.Word());
      const std::uint8_t fl = r.Byte();
      f.Interlaced = fl & 0x40;
      f.ColorMap = (fl & 0x80) ? r.ColorMap(2 << (fl & 7)) : global;
      const int minCode = r.Byte();
      const std::string lzw = r.SubBlocks();
      // A frame without pixels stays in the list with its delay and disposal, but does not count
      // as drawn. The end of the data is tested here too, because continue skips the test at the
      // foot of the loop.
      if (f.Width == 0 || f.Height == 0) {
        f.ColorMap.clear();
        frames.push_back(std::move(f));
        if (r.P >= data.size()) break;
        continue;
      }
      // The frame as shown: its part on the screen. All frames together stay within the budget.
      const int keepW = std::min(f.Width, std::max(w - f.Left, 0)), keepH = std::min(f.Height, std::max(h - f.Top, 0));
      drawn = true;
      if (keepW == 0 || keepH == 0) {
        f.Width = f.Height = 0;
        f.ColorMap.clear();
        frames.push_back(std::move(f));
        if (r.P >= data.size()) break;
        continue;
      }
      CheckPictureSize(keepW, keepH, framePixels);
      framePixels += static_cast<std::int64_t>(keepW) * keepH;
      // Made zero without being cleared: only the pages the data reaches cost time and memory.
      f.Indices = TGIFIndices(static_cast<std::size_t>(keepW) * keepH);
      TFrameSink sink(f.Width, f.Height, keepW, keepH, f.Interlaced, f.Indices);
      Lzw(lzw, minCode, sink);
      // From here the size is that of the kept part, which is also the row length of Indices. The
      // sink needed the declared size to follow the data: a frame 20 wide at Left 90 on a screen
      // 100 wide keeps 10 indices of each row.
      f.Width = keepW;
      f.Height = keepH;
      frames.push_back(std::move(f));
    } else {
      // Unknown block: the rest of the file cannot be parsed. Keep what was read when it holds a
      // frame, as readers commonly do with truncated files.
      if (frames.empty()) BadGif();
      break;
    }
    if (r.P >= data.size()) break;
  }
  if (!drawn) BadGif();
  if (r.P < data.size()) {
    // The whole rest of the stream was read, so it is set back to just after the bytes parsed:
    // with 1000 read and 900 used, it moves back 100. FData is cut at the same place.
    stream.Seek(static_cast<std::int64_t>(r.P) - static_cast<std::int64_t>(data.size()), soCurrent);
    data.resize(r.P);
  }
  FFrames = std::move(frames);
  FWidth = w;
  FHeight = h;
  LoopCount = loop;
  BackgroundIndex = background;
  CurrentFrame = 0;
  FData = std::move(data);
  FModified = false;
  if (OnChange) OnChange(this);
}

TPixelImage TGIFImage::RenderFrame(int index) const {
  TPixelImage img;
  if (FFrames.empty()) return img;
  index = std::clamp(index, 0, FrameCount() - 1);
  img.Resize(FWidth, FHeight, 0);
  img.HasAlpha = true;
  TPixelImage previous;
  for (int i = 0; i <= index; ++i) {
    const TGIFFrame& f = FFrames[static_cast<std::size_t>(i)];
    // The screen is copied before the frame is drawn, as this disposal brings back what was there
    // beforehand.
    if (f.Disposal == dmPrevious) previous = img;
    for (int y = 0; y < f.Height; ++y) {
      const int ty = f.Top + y;
      if (ty < 0 || ty >= FHeight) continue;
      for (int x = 0; x < f.Width; ++x) {
        const int tx = f.Left + x;
        if (tx < 0 || tx >= FWidth) continue;
        const std::uint8_t idx = f.Indices[static_cast<std::size_t>(y) * f.Width + x];
        if (f.Transparent && idx == f.TransparentIndex) continue;
        // An index beyond the colour map, or a frame with no map at all, gives opaque black.
        const std::uint32_t c = idx < f.ColorMap.size() ? f.ColorMap[idx] : 0;
        img.At(tx, ty) = 0xFF000000u | c;
      }
    }
    // The requested frame's own disposal is left out: it takes effect only when the next frame
    // follows.
    if (i == index) break;
    // The frame's area goes back to fully transparent; BackgroundIndex plays no part.
    if (f.Disposal == dmBackground) {
      for (int y = std::max(f.Top, 0); y < std::min(f.Top + f.Height, FHeight); ++y)
        for (int x = std::max(f.Left, 0); x < std::min(f.Left + f.Width, FWidth); ++x) img.At(x, y) = 0;
    } else if (f.Disposal == dmPrevious && !previous.Empty()) {
      img = previous;
    }
  }
  return img;
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) {
  if (!FFrames.empty()) DrawPixelImage(canvas, rect, RenderFrame(CurrentFrame));
}

bool TGIFImage::AssignFrom(const TGraphic* source) {
  if (const auto* g = dynamic_cast<const TGIFImage*>(source)) {
    // The file's bytes are copied along with the frames, so a copy saves the same bytes as its
    // source.
    FFrames = g->FFrames;
    FData = g->FData;
    FWidth = g->FWidth;
    FHeight = g->FHeight;
    LoopCount = g->LoopCount;
    BackgroundIndex = g->BackgroundIndex;
    return true;
  }
  FFrames.clear();
  FData.clear();
  FWidth = FHeight = 0;
  if (!source || source->GetEmpty()) return true;
  // One frame in the fixed 8-bit palette; fully transparent pixels take a spare index.
  const TPixelImage img = ConversionPixels(*source);
  TBitmap b;
  b.FromPixels(img);
  b.SetAlphaFormat(afIgnored);
  b.SetPixelFormat(pf8bit);
  TGIFFrame f;
  f.Width = img.Width;
  f.Height = img.Height;
  f.ColorMap = b.Palette();
  // Filled up to 256 entries so that index 255, the spare one, exists whatever the palette's size.
  f.ColorMap.resize(256, 0);
  f.Indices.resize(static_cast<std::size_t>(f.Width) * f.Height);
  // The spare index is a colour of the palette too: when some pixels are transparent, the opaque
  // ones of that colour take the nearest other one, or they would vanish with the transparent.
  std::uint8_t spare = 255;
  // GIF has no partial transparency: alpha below 128 becomes transparent and the rest opaque.
  if (img.HasAlpha &&
      std::any_of(img.Pixels.begin(), img.Pixels.end(), [](std::uint32_t p) { return p >> 24 < 128; })) {
    f.Transparent = true;
    f.TransparentIndex = 255;
    const std::uint32_t c = f.ColorMap[255];
    // Larger than any distance that can occur (3 * 255 * 255 = 195075), so the first colour is
    // always taken. On a tie the lowest index wins.
    int best = 1 << 30;
    for (int i = 0; i < 255; ++i) {
      const std::uint32_t o = f.ColorMap[static_cast<std::size_t>(i)];
      int d = 0;
      for (int sh = 0; sh < 24; sh += 8) {
        const int v = static_cast<int>((o >> sh) & 0xFF) - static_cast<int>((c >> sh) & 0xFF);
        d += v * v;
      }
      if (d < best) {
        best = d;
        spare = static_cast<std::uint8_t>(i);
      }
    }
  }
  for (int y = 0; y < f.Height; ++y) {
    const std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < f.Width; ++x) {
      std::uint8_t idx = row[x];
      if (f.Transparent && (img.At(x, y) >> 24) < 128)
        idx = 255;
      else if (f.Transparent && idx == 255)
        idx = spare;
      f.Indices[static_cast<std::size_t>(y) * f.Width + x] = idx;
    }
  }
  FWidth = f.Width;
  FHeight = f.Height;
  FFrames.push_back(std::move(f));
  return true;
}

std::string TGIFImage::Encode() const {
  std::string s = "GIF89a";
  PutLE16(s, static_cast<std::uint32_t>(FWidth));
  PutLE16(s, static_cast<std::uint32_t>(FHeight));
  s.push_back(0);  // no global colour map: every frame has its own
  s.push_back(static_cast<char>(BackgroundIndex));
  s.push_back(0);
  if (LoopCount >= 0) {
    s += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutLE16(s, static_cast<std::uint32_t>(LoopCount));
    s.push_back(0);
  }
  for (const TGIFFrame& f : FFrames) {
    // Introducer, label and length 4; the flags, the two bytes of delay and the transparent index
    // make up those four, and a zero closes the block.
    s += "\x21\xF9\x04";
    s.push_back(static_cast<char>((static_cast<int>(f.Disposal) << 2) | (f.Transparent ? 1 : 0)));
    PutLE16(s, static_cast<std::uint32_t>(f.Delay));
    s.push_back(static_cast<char>(f.TransparentIndex));
    s.push_back(0);
    s.push_back(0x2C);
    PutLE16(s, static_cast<std::uint32_t>(f.Left));
    PutLE16(s, static_cast<std::uint32_t>(f.Top));
    PutLE16(s, static_cast<std::uint32_t>(f.Width));
    PutLE16(s, static_cast<std::uint32_t>(f.Height));
    // A local map of 256 entries. The interlace bit stays clear, even for a frame read interlaced,
    // because Indices are already in order from the top row down.
    s.push_back(static_cast<char>(0x80 | 7));
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t c = static_cast<std::size_t>(i) < f.ColorMap.size() ? f.ColorMap[i] : 0;
      s.push_back(static_cast<char>((c >> 16) & 0xFF));
      s.push_back(static_cast<char>((c >> 8) & 0xFF));
      s.push_back(static_cast<char>(c & 0xFF));
    }
    // LZW with 8-bit minimum code size and a dictionary that resets when full.
    const int minCode = 8, clear = 256, eoi = 257;
    s.push_back(static_cast<char>(minCode));
    std::string packed;
    std::uint32_t bits = 0;
    int bitCount = 0, codeSize = minCode + 1, next = eoi + 1;
    // Writes with the width in force at the call, so a code must be put before codeSize changes.
    auto putCode = [&](int code) {
      bits |= static_cast<std::uint32_t>(code) << bitCount;
      bitCount += codeSize;
      while (bitCount >= 8) {
        packed.push_back(static_cast<char>(bits & 0xFF));
        bits >>= 8;
        bitCount -= 8;
      }
    };
    std::map<std::uint32_t, int> dict;
    putCode(clear);
    int prefix = -1;
    for (std::uint8_t idx : f.Indices) {
      if (prefix < 0) {
        prefix = idx;
        continue;
      }
      // The string so far, as its code, and the index after it. Codes stay below 4096, so the key
      // takes at most 20 bits.
      const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | idx;
      auto it = dict.find(key);
      if (it != dict.end()) {
        prefix = it->second;
        continue;
      }
      putCode(prefix);
      if (next < 4096) {
        dict.emplace(key, next);
        // Tested before next is raised, whereas Lzw tests after: the reader's table runs one entry
        // behind. Adding entry 512 here coincides with the reader filling 511, and both go to 10
        // bits.
        if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
        ++next;
      } else {
        // The clear code goes out at the old width, which the reader still uses, and only then are
        // the dictionary and the width reset.
        putCode(clear);
        dict.clear();
        codeSize = minCode + 1;
        next = eoi + 1;
      }
      prefix = idx;
    }
    // The last string is still waiting here; a frame without indices has none and gets only the
    // clear and end codes.
    if (prefix >= 0) putCode(prefix);
    putCode(eoi);
    if (bitCount > 0) packed.push_back(static_cast<char>(bits & 0xFF));
    // A sub-block's length is one byte: 600 bytes go out as 255, 255 and 90, followed by the zero
    // that ends the chain.
    for (std::size_t p = 0; p < packed.size(); p += 255) {
      const std::size_t n = std::min<std::size_t>(255, packed.size() - p);
      s.push_back(static_cast<char>(n));
      s.append(packed, p, n);
    }
    s.push_back(0);
  }
  s.push_back(0x3B);
  return s;
}

void TGIFImage::SaveToStream(TStream& stream) {
  // The encoded bytes are kept, so later saves repeat them. Whoever changes the frames has to
  // empty FData for the change to be written.
  if (FData.empty() && !FFrames.empty()) FData = Encode();
  WriteBytes(stream, FData);
}
