// Shared by benchmark programs: the lines of a varied document, the cells of a generated table,
// the files of the RTF test corpus, the counters of a written file, the floor of a save written as
// it is made, and playback of a metafile onto a bitmap. Counts no allocations (see BenchPeers.h for that).
#pragma once

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

namespace {

// Line number n of a varied document: "Line n:" and words drawn from seed, Length characters or
// a word more. The same seed gives the same document.
inline std::string VariedLine(int n, unsigned& seed, std::size_t Length = 80) {
  static const char* const words[] = {"office", "waffle", "quick", "brown", "fox", "jumps",
                                      "over", "the", "lazy", "dog", "ledger", "margin",
                                      "paragraph", "column", "invoice", "total", "river", "stone"};
  std::string s = "Line " + std::to_string(n) + ":";
  while (s.size() < Length) {
    seed = seed * 1103515245u + 12345u;
    s += ' ';
    s += words[(seed >> 16) % (sizeof words / sizeof *words)];
  }
  return s;
}

// The text of cell (Row, Col) of the benchmarks' generated tables of Cols columns: a word and the
// cell's number, so that no two neighbouring cells measure alike.
inline std::u16string TableCellText(int Row, int Col, int Cols) {
  static const char16_t* words[] = {u"alpha", u"beta", u"gamma", u"delta", u"epsilon", u"zeta", u"eta"};
  std::u16string s = words[(Row * 7 + Col * 3) % 7];
  s += u' ';
  for (char ch : std::to_string(Row * Cols + Col)) s += static_cast<char16_t>(ch);
  return s;
}

#ifdef TAVRELO_TEST_DATA  // the test data's place, given to the benchmark programs by the build
// The bytes of the RTF test corpus file Name (tests/data/rtf/<Name>.rtf).
inline std::string CorpusRTF(const char* Name) {
  std::ifstream f(std::string(TAVRELO_TEST_DATA "/rtf/") + Name + ".rtf", std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
#endif

// The floor of a save written as it is made: the least work that puts the same bytes into the same
// stream. The bytes a save wrote are cut beforehand into the pieces the save makes them from (one
// per item or per element), each a string of its own, made in turn as a document's texts are; the
// floor appends them in order to a buffer that goes to the stream 64 KB at a time, as a writer
// that streams must (a piece longer than that goes straight through). It decides nothing and
// converts nothing; run over several documents in turn, neither its pieces nor the save's
// document stay in the cache.
struct TSavedPieces {
  std::vector<std::string> Pieces;
  std::size_t Bytes = 0;

  // Count pieces of about even length.
  static TSavedPieces Even(const std::string& Saved, std::size_t Count) {
    TSavedPieces r;
    const std::size_t n = Saved.size(), step = std::max<std::size_t>(n / std::max<std::size_t>(Count, 1), 1);
    for (std::size_t p = 0; p < n; p += step) r.Pieces.emplace_back(Saved, p, std::min(step, n - p));
    r.Bytes = n;
    return r;
  }
  // One piece a line, its line break with it.
  static TSavedPieces Lines(const std::string& Saved) {
    TSavedPieces r;
    for (std::size_t p = 0; p < Saved.size();) {
      const std::size_t e = Saved.find('\n', p);
      const std::size_t end = e == std::string::npos ? Saved.size() : e + 1;
      r.Pieces.emplace_back(Saved, p, end - p);
      p = end;
    }
    r.Bytes = Saved.size();
    return r;
  }
  void WriteTo(TStream& Stream, std::string& Buffer) const {
    constexpr std::size_t Block = 64 * 1024;
    Buffer.clear();
    for (const std::string& piece : Pieces) {
      if (Buffer.size() + piece.size() > Block) {
        Stream.WriteBuffer(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
        Buffer.clear();
        if (piece.size() >= Block) {
          Stream.WriteBuffer(piece.data(), static_cast<std::int64_t>(piece.size()));
          continue;
        }
      }
      Buffer.append(piece);
    }
    if (!Buffer.empty()) Stream.WriteBuffer(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
  }
};

// The floor's loop: each document's pieces written into a new memory stream, the documents in
// turn (each an object with the pieces of its save in Pieces).
template <typename TDoc>
void WriteSavedPiecesInTurn(benchmark::State& state, const std::vector<TDoc*>& Docs) {
  std::size_t next = 0;
  std::string buffer;
  buffer.reserve(64 * 1024);
  for (auto _ : state) {
    TMemoryStream m;
    Docs[next]->Pieces.WriteTo(m, buffer);
    benchmark::DoNotOptimize(m.Memory());
    if (++next == Docs.size()) next = 0;
  }
}

// The size of the file written, and the pages written a second.
inline void ReportWrittenPages(benchmark::State& state, const std::string& path, int pages) {
  struct stat st {};
  state.counters["bytes"] = stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

// Plays the metafile onto an 800 x 1050 32-bit bitmap each iteration, counts its records, and
// deletes it.
inline void PlayMetafileOntoBitmap(benchmark::State& state, HENHMETAFILE emf) {
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  TBitmap target;
  target.SetPixelFormat(pf32bit);
  target.SetSize(800, 1050);
  HDC dc = target.GetCanvas()->GetHandle();
  const RECT rect{0, 0, 800, 1050};
  for (auto _ : state) {
    PlayEnhMetaFile(dc, emf, &rect);
    GdiFlush();
  }
  state.counters["records"] = h.nRecords;
  DeleteEnhMetaFile(emf);
}

}  // namespace
