/*
 * Provides the Uniscribe-style calls that measure, hit-test and draw text, over the shaping done
 * by the realised font. ScriptStringAnalyse makes an analysis, the ScriptString calls read it, and
 * ScriptStringFree gives it back to a small pool of the thread. While a TDrawnRunsScope is open,
 * analyses are answered from a per-thread cache of runs that also keeps their placed glyphs for
 * ScriptStringOut. The item interface splits text into runs, then shapes, places and draws them,
 * passing results along in a TScriptCache. Both ways of drawing end in Draw.
 */
#include "platform/graphics/ScriptString.h"

#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/base/SysUtils.h"
#include "platform/graphics/GdiInternal.h"

namespace {

// A run kept for drawing: its key, its shaping (with the caller's advances applied when it gave
// them) and, once drawn, the glyphs and advances drawing sends.
struct TDrawnRun {
  // Hash, Font, the three flags, Text and Dx form the key. Find compares all of them, since
  // different keys can share a hash.
  std::uint64_t Hash = 0;
  std::uint64_t Font = 0;  // the realised font's serial
  bool Rtl = false, Fallback = false, HasDx = false;
  std::u16string Text;
  std::vector<int> Dx;
  std::shared_ptr<const TShapedText> Shaped;
  bool Placed = false;
  std::vector<TPlacedGlyph> Glyphs;
  std::vector<int> GlyphDx;
  // The size last added to the cache's total. Drop subtracts exactly this number, so it may change
  // only together with that total.
  std::size_t Bytes = 0;
  bool Listed = false;          // still in its thread's cache (an analysis may hold it past that)
  const void* Owner = nullptr;  // that cache
};

}  // namespace

// The state behind a SCRIPT_STRING_ANALYSIS handle. Objects are reused through the pool, so
// ScriptStringAnalyse has to set whatever GiveBackAnalysis does not reset, such as Text, Opt and
// Size.
class TScriptStringAnalysis {
 public:
  HDC DC = nullptr;
  std::shared_ptr<const TFontInstance> Font;
  std::u16string Text;
  TShapeOptions Opt;
  int OutChars = 0;
  SIZE Size;
  // The shaping of Text[0, OutChars): the font's kept result, or Own when the caller gave the
  // advances. Measured only: nothing is shaped until something beyond the size is asked.
  std::shared_ptr<const TShapedText> Kept;
  TShapedText Own;
  bool UseOwn = false;
  bool MeasuredOnly = false;
  std::shared_ptr<TDrawnRun> Drawn;  // the kept run this analysis was answered from

  // Gives the shaping, making it now if the run was only measured. That late shaping uses Text,
  // OutChars and Opt, so these must still describe the measured piece. The reference points into
  // the analysis or a result it holds and must not outlive it.
  const TShapedText& Shaped() {
    if (MeasuredOnly) {
      MeasuredOnly = false;
      Kept = OutChars > 0 ? Font->Shaped(Text.data(), OutChars, Opt) : std::make_shared<const TShapedText>();
    }
    if (UseOwn) return Own;
    static const TShapedText empty;
    return Kept ? *Kept : empty;
  }
};

// Remembers the last shaping of a run so that placing its glyphs gives the shaped positions.
class TScriptCache {
 public:
  std::shared_ptr<const TFontInstance> Font;
  std::vector<WORD> Glyphs;
  std::vector<int> Advances;
  std::vector<GOFFSET> Offsets;
};

namespace {

// Null when the DC is unknown or has no font selected; callers turn that into an error code.
std::shared_ptr<const TFontInstance> SelectedFontOf(HDC dc) {
  TDeviceContext* c = DCLookup(dc);
  if (!c) return nullptr;
  auto* f = c->SelectedFont();
  return f ? f->Shared() : nullptr;
}

// Fills a text request, has PlaceTextRun position it and passes it to the backend. Without a
// backend the request is still placed, but nothing is drawn.
void Draw(TDeviceContext* c, const TFontInstance& f, const std::vector<TPlacedGlyph>& glyphs,
          const std::vector<int>& dx, double width, int x, int y, UINT options, const RECT* rect,
          std::u16string_view chars = {}) {
  // One request a thread, filled again for every run: its arrays keep their capacity, so that a
  // screen of runs allocates nothing (backends read the request during the call only). A run
  // drawn from inside a backend's drawing of another gets a request of its own.
  static thread_local TTextRequest kept;
  static thread_local bool keptInUse = false;
  TTextRequest own;
  const bool reuse = !keptInUse;
  TTextRequest& req = reuse ? kept : own;
  // Clears the mark on every way out, exceptions included; otherwise this thread would never use
  // the kept request again. A nested call has Reuse false and leaves the outer call's mark alone.
  struct TRelease {
    bool Reuse;
    ~TRelease() {
      if (Reuse) keptInUse = false;
    }
  } release{reuse};
  keptInUse = true;
  req.X = x;
  req.Y = y;
  // Only clipping and opaque filling are taken from the caller's options; the text always goes out
  // as glyph indices.
  req.Options = ETO_GLYPH_INDEX | (options & (ETO_CLIPPED | ETO_OPAQUE));
  req.HasRect = rect != nullptr;
  req.Rect = TRect();
  if (rect) req.Rect = *rect;
  req.Font = &f;
  req.Text.resize(glyphs.size());
  // Text holds each index cut to 16 bits; the glyphs with their faces and positions go along in
  // req.Glyphs.
  for (std::size_t i = 0; i < glyphs.size(); ++i) req.Text[i] = static_cast<char16_t>(glyphs[i].Glyph);
  req.Dx.assign(dx.begin(), dx.end());
  req.Glyphs.assign(glyphs.begin(), glyphs.end());
  req.Chars.assign(chars);
  PlaceTextRun(*c, width, req);
  if (!c->Backend) return;
  // Opaque output without a rectangle is asked for through the background mode. It is set on a
  // copy of the state, so the DC keeps its own mode.
  if ((options & ETO_OPAQUE) && !rect && c->S.BkMode != OPAQUE) {
    TDCState s = c->S;
    s.BkMode = OPAQUE;
    c->Backend->DrawText(s, req);
  } else {
    c->Backend->DrawText(c->S, req);
  }
}

// Analyses are made and freed once per measured run: a few are kept per thread, with the
// capacity of their text and arrays, so that measuring allocates nothing.
struct TAnalysisPool {
  std::vector<std::unique_ptr<TScriptStringAnalysis>> Free;
};

TAnalysisPool& Pool() {
  static thread_local TAnalysisPool pool;
  return pool;
}

// A pooled analysis comes back with its old text, options and size still in it; its pointers and
// flags were reset when it was given back.
std::unique_ptr<TScriptStringAnalysis> TakeAnalysis() {
  TAnalysisPool& p = Pool();
  if (p.Free.empty()) return std::make_unique<TScriptStringAnalysis>();
  std::unique_ptr<TScriptStringAnalysis> a = std::move(p.Free.back());
  p.Free.pop_back();
  return a;
}

void GiveBackAnalysis(std::unique_ptr<TScriptStringAnalysis> a) {
  // What it holds goes now: the font and the shared result are not kept alive by the pool.
  a->Font.reset();
  a->Kept.reset();
  a->Drawn.reset();
  a->UseOwn = a->MeasuredOnly = false;
  a->OutChars = 0;
  a->DC = nullptr;
  TAnalysisPool& p = Pool();
  // At most 8 analyses are kept a thread, and none whose text grew beyond 4096 units, so one huge
  // run does not hold its memory. The others are destroyed on return.
  if (p.Free.size() < 8 && a->Text.capacity() <= 4096) p.Free.push_back(std::move(a));
}

// ---- runs kept for drawing ----------------------------------------------------------------------

constexpr int MaxDrawnLength = 1024;  // longer runs are not kept
// Raised to make every thread's kept runs stale. No thread touches another's cache: each compares
// this number with its own when it opens an outermost scope.
std::atomic<std::uint64_t> DrawnGeneration{0};
// About four screens of text at full size with the strip's thumbnails: the runs of what is on screen
// and of what was scrolled past a moment ago. Typing leaves a line's old texts behind, drawn no
// more; at a larger bound they filled it, some 60 KB a key.
std::atomic<std::size_t> DrawnLimit{4u << 20};

// An estimate built from capacities, not sizes, because reused arrays hold on to their storage. A
// shaping is counted in full even when others share it.
std::size_t RunBytes(const TDrawnRun& r) {
  std::size_t b = sizeof(TDrawnRun) + 64 + r.Text.capacity() * sizeof(char16_t) + r.Dx.capacity() * sizeof(int) +
                  r.Glyphs.capacity() * sizeof(TPlacedGlyph) + r.GlyphDx.capacity() * sizeof(int);
  if (r.Shaped) {
    const TShapedText& t = *r.Shaped;
    b += sizeof(TShapedText) + t.Glyphs.capacity() * sizeof(TShapedGlyph) +
         (t.Widths.capacity() + t.Order.capacity() + t.Leading.capacity() + t.Trailing.capacity()) * sizeof(int) +
         t.Levels.capacity() + t.Segments.capacity() * sizeof(TShapedText::TSegmentInfo);
  }
  return b;
}

// The calling thread's kept runs, most recently used first, found by the hash of their key (one
// run a hash: a run whose key differs under the same hash replaces it).
class TDrawnRuns {
 public:
  int Depth = 0;  // scopes open on this thread

  // Only the outermost scope does the work, so runs are not cleared as stale in the middle of a
  // nested paint. The trim applies a limit lowered since the last one.
  void Enter() {
    if (Depth++ > 0) return;
    const std::uint64_t g = DrawnGeneration.load(std::memory_order_acquire);
    if (g != FGeneration) {
      Clear();
      FGeneration = g;
    }
    Trim();
  }

  std::shared_ptr<TDrawnRun> Find(std::uint64_t hash, const TFontInstance& f, const TShapeOptions& opt,
                                  const char16_t* s, int n, const int* dx) {
    auto it = FIndex.find(hash);
    if (it == FIndex.end()) return nullptr;
    const std::shared_ptr<TDrawnRun>& r = *it->second;
    // The order of these tests matters: the lengths are known to be equal before memcmp reads n
    // elements of Text, and HasDx is known to match before Dx is read.
    if (r->Font != f.Serial() || r->Rtl != opt.RtlReading || r->Fallback != opt.Fallback ||
        r->HasDx != (dx != nullptr) || r->Text.size() != static_cast<std::size_t>(n) ||
        std::memcmp(r->Text.data(), s, n * sizeof(char16_t)) != 0 ||
        (dx && std::memcmp(r->Dx.data(), dx, n * sizeof(int)) != 0))
      return nullptr;
    // Splicing moves the node to the front without invalidating iterators, so the entry in FIndex
    // stays right.
    FList.splice(FList.begin(), FList, it->second);
    return r;
  }

  // Stores a run under its hash as the most recently used one and returns it. The caller must have
  // looked with Find first and must pass a usable shaping.
  std::shared_ptr<TDrawnRun> Keep(std::uint64_t hash, const TFontInstance& f, const TShapeOptions& opt,
                                  const char16_t* s, int n, const int* dx, std::shared_ptr<const TShapedText> shaped) {
    std::shared_ptr<TDrawnRun> r;
    if (FFreeRuns.empty()) {
      r = std::make_shared<TDrawnRun>();
    } else {
      // A run let go of before, its arrays' storage reused.
      r = std::move(FFreeRuns.back());
      FFreeRuns.pop_back();
      r->Dx.clear();
      r->Placed = false;
      r->Glyphs.clear();
      r->GlyphDx.clear();
    }
    r->Hash = hash;
    r->Font = f.Serial();
    r->Rtl = opt.RtlReading;
    r->Fallback = opt.Fallback;
    r->HasDx = dx != nullptr;
    r->Text.assign(s, static_cast<std::size_t>(n));
    if (dx) r->Dx.assign(dx, dx + n);
    r->Shaped = std::move(shaped);
    r->Bytes = RunBytes(*r);
    r->Listed = true;
    r->Owner = this;
    // An older run under this hash has to go first: emplace would leave its entry in place, and
    // the new run could not be found.
    if (auto it = FIndex.find(hash); it != FIndex.end()) Drop(it->second);
    FList.push_front(r);
    FIndex.emplace(hash, FList.begin());
    FBytes += r->Bytes;
    // This may drop the new run itself if it alone exceeds the limit. The local r still holds it,
    // so it is not recycled and the caller can go on using it.
    Trim();
    return r;
  }

  // A kept run grew (its placed glyphs were made).
  void Grew(TDrawnRun& r) {
    // A run already dropped, or one kept by another thread's cache, is not part of this total and
    // must not change it.
    if (!r.Listed || r.Owner != this) return;
    const std::size_t now = RunBytes(r);
    // Unsigned arithmetic wraps, so the total comes out right even if the run became smaller.
    FBytes += now - r.Bytes;
    r.Bytes = now;
    Trim();
  }

  std::size_t Bytes() const { return FBytes; }

  // A shaping to fill for a run to keep: one let go of before where there is one.
  std::shared_ptr<TShapedText> TakeShaped() {
    if (FFreeShaped.empty()) return std::make_shared<TShapedText>();
    std::shared_ptr<TShapedText> t = std::move(FFreeShaped.back());
    FFreeShaped.pop_back();
    return t;
  }

 private:
  std::list<std::shared_ptr<TDrawnRun>> FList;
  // Holds iterators into FList. Each listed run has one entry here, so both containers must change
  // together, as Keep, Drop and Clear do.
  std::unordered_map<std::uint64_t, std::list<std::shared_ptr<TDrawnRun>>::iterator> FIndex;
  std::size_t FBytes = 0;
  std::uint64_t FGeneration = 0;

  // Runs and shapings let go of, nobody else holding them, for the next runs kept: scrolling
  // through a document drops a run for every run it keeps, each a dozen blocks of memory.
  static constexpr std::size_t FreeKept = 32;
  std::vector<std::shared_ptr<TDrawnRun>> FFreeRuns;
  std::vector<std::shared_ptr<TShapedText>> FFreeShaped;

  void Drop(std::list<std::shared_ptr<TDrawnRun>>::iterator it) {
    // The total and the index are updated while the run can still be reached, as the move below
    // may leave *it null.
    FBytes -= (*it)->Bytes;
    (*it)->Listed = false;
    FIndex.erase((*it)->Hash);
    // A count of 1 means that only the list holds the run. A run still held by an analysis must
    // not be refilled with other text, so it is just unlisted.
    if (it->use_count() == 1 && FFreeRuns.size() < FreeKept) {
      TDrawnRun& r = **it;
      // The shaping is recycled under the same rule: the font or an analysis may share it, and
      // rewriting it would change their text.
      if (r.Shaped && r.Shaped.use_count() == 1 && FFreeShaped.size() < FreeKept)
        FFreeShaped.push_back(std::const_pointer_cast<TShapedText>(std::move(r.Shaped)));
      r.Shaped.reset();
      FFreeRuns.push_back(std::move(*it));
    }
    FList.erase(it);
  }
  // Drops from the back, the least recently used end, until the total fits. With a limit of 0
  // nothing stays listed.
  void Trim() {
    const std::size_t limit = DrawnLimit.load(std::memory_order_relaxed);
    while (FBytes > limit && !FList.empty()) Drop(std::prev(FList.end()));
  }
  void Clear() {
    // Analyses can still hold these runs. Marking them unlisted keeps a later Grew from adding
    // their growth to a total that was set back to zero.
    for (const auto& r : FList) r->Listed = false;
    FIndex.clear();
    FList.clear();
    FBytes = 0;
  }
};

TDrawnRuns& DrawnRuns() {
  static thread_local TDrawnRuns runs;
  return runs;
}

// Mixes the text, the advances if given, the font's serial and the flags into one number.
std::uint64_t DrawnHash(const TFontInstance& f, const TShapeOptions& opt, const char16_t* s, int n, const int* dx) {
  std::uint64_t h = std::hash<std::u16string_view>()(std::u16string_view(s, static_cast<std::size_t>(n)));
  if (dx)
    h ^= std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(dx), n * sizeof(int))) *
         0xC2B2AE3D27D4EB4Full;
  // Three flags fill the low three bits and the serial is shifted above them, so they cannot
  // overlap: right-to-left with advances gives 1 | 4 = 5, and with serial 2 the value is 2 * 8 + 5
  // = 21.
  const std::uint64_t o = (opt.RtlReading ? 1u : 0u) | (opt.Fallback ? 2u : 0u) | (dx ? 4u : 0u);
  return h ^ ((f.Serial() << 3 | o) * 0x9E3779B97F4A7C15ull);
}

}  // namespace

TDrawnRunsScope::TDrawnRunsScope() { DrawnRuns().Enter(); }

TDrawnRunsScope::~TDrawnRunsScope() { --DrawnRuns().Depth; }

// Takes effect late: a thread clears its runs when it next opens an outermost scope. Until then
// its cache keeps them and their memory.
void ForgetDrawnRuns() { DrawnGeneration.fetch_add(1, std::memory_order_acq_rel); }

// Applied by the next trim of each thread's cache, not at once.
void SetDrawnRunsLimit(std::size_t bytes) { DrawnLimit.store(bytes, std::memory_order_relaxed); }

std::size_t DrawnRunsLimit() { return DrawnLimit.load(std::memory_order_relaxed); }

// Counts the calling thread's runs only.
std::size_t DrawnRunsBytes() { return DrawnRuns().Bytes(); }

bool ScriptShapingAvailable() { return true; }

HRESULT ScriptStringAnalyse(HDC dc, const void* str, int length, int glyphs, int, DWORD flags, int reqWidth,
                            SCRIPT_CONTROL*, SCRIPT_STATE*, const int* dx, SCRIPT_TABDEF*, const BYTE*,
                            SCRIPT_STRING_ANALYSIS* ssa) {
  // The ways to answer are tried from cheap to costly: a kept run, a measurement from a recent
  // shaping, the width alone for long text, and last a full shaping. On success the caller owns
  // the analysis and must pass it to ScriptStringFree; on failure the handle stays null.
  if (!ssa) return E_INVALIDARG;
  *ssa = nullptr;
  // The glyph limit must allow at least one glyph a character. Empty text is refused, and so is
  // text above 1 << 26 = 67,108,864 units.
  if (!str || length <= 0 || length > (1 << 26) || glyphs < length) return E_INVALIDARG;
  auto font = SelectedFontOf(dc);
  if (!font) return E_INVALIDARG;
  const auto* text = static_cast<const char16_t*>(str);
  std::unique_ptr<TScriptStringAnalysis> a = TakeAnalysis();
  a->DC = dc;
  a->Font = font;
  a->Text.assign(text, static_cast<std::size_t>(length));
  TShapeOptions& opt = a->Opt;
  // The analysis may come from the pool, so options of an earlier run have to be wiped.
  opt = TShapeOptions{};
  opt.RtlReading = (flags & SSA_RTL) != 0;
  opt.Fallback = (flags & (SSA_FALLBACK | SSA_LINK)) != 0;
  // A negative width turns clipping off even when the flag is set.
  const bool clip = (flags & SSA_CLIP) && reqWidth >= 0;
  try {
    // While a view is painted, its runs are answered from the runs kept for drawing.
    if (TDrawnRuns& drawn = DrawnRuns(); drawn.Depth > 0 && !clip && length <= MaxDrawnLength && opt.CharExtra == 0) {
      const std::uint64_t hash = DrawnHash(*font, opt, text, length, dx);
      std::shared_ptr<TDrawnRun> run = drawn.Find(hash, *font, opt, text, length, dx);
      if (!run) {
        std::shared_ptr<const TShapedText> shaped;
        if (dx) {
          // Applying advances rewrites a shaping, so it is done on one of our own and not on the
          // result shared by the font.
          std::shared_ptr<TShapedText> own = drawn.TakeShaped();
          font->Shape(text, length, opt, *own);
          ApplyAdvances(*own, dx, length);
          shaped = std::move(own);
        } else {
          shaped = font->Shaped(text, length, opt);
        }
        // Tested before Keep, so a failed shaping never enters the cache and the next call tries
        // again.
        if (!shaped->Ok || shaped->Glyphs.empty()) {
          GiveBackAnalysis(std::move(a));
          return E_FAIL;
        }
        run = drawn.Keep(hash, *font, opt, text, length, dx, std::move(shaped));
      }
      const TShapedText& t = *run->Shaped;
      // Tested after Keep: the run stays kept, and a later call that allows more glyphs can still
      // be answered from it.
      if (static_cast<int>(t.Glyphs.size()) > glyphs) {
        GiveBackAnalysis(std::move(a));
        return E_OUTOFMEMORY;
      }
      a->Kept = run->Shaped;
      a->Drawn = std::move(run);
      a->OutChars = length;
      // The height comes from the font alone; only the width depends on the text.
      a->Size = TSize(t.Width, font->TM.tmHeight);
      *ssa = a.release();
      return S_OK;
    }
    // A piece of a text shaped just before is measured from its shaping.
    int fit = 0, width = 0;
    bool known = false;
    // Given advances replace the font's widths, so such a run cannot be measured this way. A limit
    // of -1 stands for no clipping.
    if (!dx && font->MeasureFromRecent(text, length, opt, clip ? reqWidth : -1, fit, width, known) && known) {
      // The text is cut to what fits, so that a later Shaped() shapes the very piece that was
      // measured.
      a->Text.resize(static_cast<std::size_t>(fit));
      a->MeasuredOnly = true;
      a->OutChars = fit;
      a->Size = TSize(width, font->TM.tmHeight);
      *ssa = a.release();
      return S_OK;
    }
    if (!dx && !clip && !opt.RtlReading && length > TFontInstance::LongText) {
      // A long run is measured piece by piece; it is shaped whole only when more is asked.
      a->MeasuredOnly = true;
      a->OutChars = length;
      a->Size = TSize(font->Width(text, length, opt), font->TM.tmHeight);
      *ssa = a.release();
      return S_OK;
    }
    // As above, advances need a shaping that nobody shares; without them the font's kept result
    // serves.
    if (dx) {
      a->UseOwn = true;
      font->Shape(text, length, opt, a->Own);
      ApplyAdvances(a->Own, dx, length);
    } else {
      a->Kept = font->Shaped(text, length, opt);
    }
    int n = length;
    if (clip) {
      const TShapedText& t = a->Shaped();
      // Characters are taken while their widths fit. With widths 6, 4, 4, 5 and a limit of 12 the
      // sum stops at 10 and n is 2. If Order is 0, 1, 1, 2, the cut would split the cluster of
      // characters 1 and 2, so n goes back to 1.
      int sum = 0;
      n = 0;
      while (n < length && sum + t.Widths[static_cast<std::size_t>(n)] <= reqWidth)
        sum += t.Widths[static_cast<std::size_t>(n++)];
      // A cluster is kept whole or not at all.
      while (n > 0 && n < length && t.Order[static_cast<std::size_t>(n)] == t.Order[static_cast<std::size_t>(n - 1)])
        --n;
      // The part that fits is shaped or measured anew rather than cut out of the full shaping,
      // because letters can take another form when what follows them is gone.
      if (n < length) {
        a->Text.resize(static_cast<std::size_t>(n));
        if (dx) {
          if (n > 0) {
            font->Shape(text, n, opt, a->Own);
            ApplyAdvances(a->Own, dx, n);
          } else {
            // Nothing fits: the shaping of the whole text must not remain, or its width and glyphs
            // would be reported.
            a->Own = TShapedText{};
          }
        } else if (n > 0 && font->MeasureFromRecent(text, n, opt, -1, fit, width, known) && known) {
          // The part that fits, measured from the text just shaped.
          a->Kept.reset();
          a->MeasuredOnly = true;
          a->OutChars = n;
          a->Size = TSize(width, font->TM.tmHeight);
          *ssa = a.release();
          return S_OK;
        } else {
          a->Kept = n > 0 ? font->Shaped(text, n, opt) : std::make_shared<const TShapedText>();
        }
      }
    }
    const TShapedText& t = a->Shaped();
    // With n at 0 an empty shaping is a valid answer: success, with no characters out.
    if (n > 0 && (!t.Ok || t.Glyphs.empty())) {
      GiveBackAnalysis(std::move(a));
      return E_FAIL;
    }
    if (static_cast<int>(t.Glyphs.size()) > glyphs) {
      GiveBackAnalysis(std::move(a));
      return E_OUTOFMEMORY;
    }
    a->OutChars = n;
    a->Size = TSize(t.Width, font->TM.tmHeight);
  } catch (const std::bad_alloc&) {
    // The analysis is destroyed here and not pooled, and the caller's handle is still null.
    return E_OUTOFMEMORY;
  } catch (const EOutOfMemory&) {
    return E_OUTOFMEMORY;
  }
  *ssa = a.release();
  return S_OK;
}

// The analysis goes to the pool of the thread that frees it. Clearing the handle makes a second
// call with it return E_INVALIDARG.
HRESULT ScriptStringFree(SCRIPT_STRING_ANALYSIS* ssa) {
  if (!ssa || !*ssa) return E_INVALIDARG;
  GiveBackAnalysis(std::unique_ptr<TScriptStringAnalysis>(*ssa));
  *ssa = nullptr;
  return S_OK;
}

// The pointer leads into the analysis itself and is good only until ScriptStringFree, after which
// the object may serve another run.
const SIZE* ScriptString_pSize(SCRIPT_STRING_ANALYSIS ssa) { return ssa ? &ssa->Size : nullptr; }

const int* ScriptString_pcOutChars(SCRIPT_STRING_ANALYSIS ssa) { return ssa ? &ssa->OutChars : nullptr; }

HRESULT ScriptStringGetLogicalWidths(SCRIPT_STRING_ANALYSIS ssa, int* dx) {
  if (!ssa || !dx) return E_INVALIDARG;
  // dx needs room for OutChars entries. If the run was only measured, the first Shaped() call here
  // shapes it.
  for (int i = 0; i < ssa->OutChars; ++i) dx[i] = ssa->Shaped().Widths[static_cast<std::size_t>(i)];
  return S_OK;
}

HRESULT ScriptStringGetOrder(SCRIPT_STRING_ANALYSIS ssa, UINT* order) {
  if (!ssa || !order) return E_INVALIDARG;
  // One entry a character, in text order; characters of one cluster have equal values.
  for (int i = 0; i < ssa->OutChars; ++i) order[i] = static_cast<UINT>(ssa->Shaped().Order[static_cast<std::size_t>(i)]);
  return S_OK;
}

HRESULT ScriptStringCPtoX(SCRIPT_STRING_ANALYSIS ssa, int cp, BOOL trailing, int* x) {
  if (!ssa || !x) return E_INVALIDARG;
  // Only characters that came out count, so after clipping the rest of the original text has no
  // position.
  if (cp < 0 || cp >= ssa->OutChars) return E_INVALIDARG;
  const auto i = static_cast<std::size_t>(cp);
  *x = trailing ? ssa->Shaped().Trailing[i] : ssa->Shaped().Leading[i];
  return S_OK;
}

HRESULT ScriptStringXtoCP(SCRIPT_STRING_ANALYSIS ssa, int x, int* cp, int* trailing) {
  if (!ssa || !cp || !trailing) return E_INVALIDARG;
  const TShapedText& t = ssa->Shaped();
  for (int i = 0; i < ssa->OutChars; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    // In right-to-left text the leading edge lies right of the trailing one, so the edges are
    // sorted to get the character's box. A character without width has an empty box and is never
    // hit.
    const int a = std::min(t.Leading[ui], t.Trailing[ui]), b = std::max(t.Leading[ui], t.Trailing[ui]);
    if (x >= a && x < b) {
      *cp = i;
      // The half that was hit gives the nearer edge. For a box from 10 to 20 and x = 16, 2 * 6 >=
      // 10 means the right half: the trailing edge in left-to-right text, the leading edge in
      // right-to-left text.
      const bool rightHalf = 2 * (x - a) >= b - a;
      const bool rtl = t.Leading[ui] > t.Trailing[ui];
      *trailing = rightHalf != rtl ? 1 : 0;
      return S_OK;
    }
  }
  // No box was hit, so the answer lies before or after the text, and the first character's level
  // decides which side is which. The test of OutChars guards Levels[0] when the run is empty.
  const bool rtlPara = ssa->OutChars > 0 && (t.Levels[0] & 1);
  if (x < 0) {
    *cp = rtlPara ? ssa->OutChars : -1;
    *trailing = rtlPara ? 0 : 1;
  } else {
    *cp = rtlPara ? -1 : ssa->OutChars;
    *trailing = 0;
  }
  return S_OK;
}

HRESULT ScriptStringOut(SCRIPT_STRING_ANALYSIS ssa, int x, int y, UINT options, const RECT* rect, int, int, BOOL) {
  if (!ssa) return E_INVALIDARG;
  TDeviceContext* c = DCLookup(ssa->DC);
  if (!c) return E_INVALIDARG;
  // A missing glyph keeps the character it stands for (a character no face has), so that a
  // recording can hold the character.
  const auto place = [ssa](const TShapedText& t, std::vector<TPlacedGlyph>& glyphs, std::vector<int>& dx) {
    glyphs.reserve(t.Glyphs.size());
    dx.reserve(t.Glyphs.size());
    for (const TShapedGlyph& g : t.Glyphs) {
      char32_t missing = 0;
      // Glyph 0 is the missing glyph, and Cluster is used as the index of its character in Text.
      if (g.Glyph == 0 && g.Cluster >= 0 && g.Cluster < ssa->OutChars) {
        std::size_t k = static_cast<std::size_t>(g.Cluster);
        const char16_t u = ssa->Text[k];
        missing = u;
        // A surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. Half a pair is kept as it is.
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < static_cast<std::size_t>(ssa->OutChars) &&
            ssa->Text[k + 1] >= 0xDC00 && ssa->Text[k + 1] < 0xE000)
          missing = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(ssa->Text[k + 1]) - 0xDC00);
      }
      // Positions are relative to the run's start. The drawing point is handed to Draw separately,
      // so a kept run can be sent anywhere without placing it again.
      glyphs.push_back({g.Face, g.Glyph, g.X + g.XOff, g.YOff, g.Rotated, missing, g.Cluster});
      dx.push_back(g.Advance);
    }
  };
  if (TDrawnRun* run = ssa->Drawn.get()) {
    // A kept run's glyphs are placed at its first drawing and sent as they are after that.
    if (!run->Placed) {
      place(*run->Shaped, run->Glyphs, run->GlyphDx);
      run->Placed = true;
      // Counting the new arrays may push this run out of the cache; ssa->Drawn still holds it, so
      // run stays valid below.
      DrawnRuns().Grew(*run);
    }
    Draw(c, *ssa->Font, run->Glyphs, run->GlyphDx, run->Shaped->Width, x, y, options, rect,
         std::u16string_view(ssa->Text).substr(0, static_cast<std::size_t>(ssa->OutChars)));
    return S_OK;
  }
  // Without a kept run the glyphs are placed anew at each drawing.
  std::vector<TPlacedGlyph> glyphs;
  std::vector<int> dx;
  place(ssa->Shaped(), glyphs, dx);
  Draw(c, *ssa->Font, glyphs, dx, ssa->Shaped().Width, x, y, options, rect,
       std::u16string_view(ssa->Text).substr(0, static_cast<std::size_t>(ssa->OutChars)));
  return S_OK;
}

// ---- the item interface -------------------------------------------------------------------------

HRESULT ScriptItemize(const WCHAR* str, int length, int maxItems, const SCRIPT_CONTROL*, const SCRIPT_STATE* state,
                      SCRIPT_ITEM* items, int* itemCount) {
  if (!str || length <= 0 || !items || maxItems < 2) return E_INVALIDARG;
  // The levels start at the base level, so if ICU fails the text is still split by script, as one
  // stretch of a single level.
  std::vector<BYTE> levels(static_cast<std::size_t>(length), state ? state->uBidiLevel : 0);
  UErrorCode err = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(length, 0, &err);
  if (U_SUCCESS(err))
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(str), length, state ? (state->uBidiLevel & 1) : 0, nullptr, &err);
  if (U_SUCCESS(err)) {
    const UBiDiLevel* lv = ubidi_getLevels(bidi, &err);
    if (U_SUCCESS(err))
      for (int i = 0; i < length; ++i) levels[static_cast<std::size_t>(i)] = lv[i];
  }
  // The level array belongs to bidi and was copied above, so it can be closed here. It is closed
  // after a failed setPara too.
  if (bidi) ubidi_close(bidi);
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  int count = 0;
  hb_script_t cur = HB_SCRIPT_COMMON;
  for (int i = 0; i < length; ++i) {
    hb_script_t sc = hb_unicode_script(uf, str[i]);
    const bool neutral = sc == HB_SCRIPT_COMMON || sc == HB_SCRIPT_INHERITED || sc == HB_SCRIPT_UNKNOWN;
    // Spaces, digits and punctuation go with the script before them, so they do not split a run.
    if (neutral) sc = cur;
    const BYTE lv = levels[static_cast<std::size_t>(i)];
    const bool newLevel = i == 0 || lv != items[count - 1].a.s.uBidiLevel;
    // A run that starts with neutral characters takes the script of what follows.
    if (newLevel && neutral) sc = HB_SCRIPT_COMMON;
    // A new level always splits, a new script only once the run has one. Latin "ab", a space and a
    // Greek letter give two items, the space going with "ab". In " ab" the first item starts
    // without a script and takes Latin from the "a", with no split.
    const bool split = newLevel || (sc != cur && cur != HB_SCRIPT_COMMON);
    if (split) {
      if (count >= maxItems) return E_OUTOFMEMORY;
      SCRIPT_ITEM it;
      it.iCharPos = i;
      it.a.eScript = sc;
      // Odd levels run right to left.
      it.a.fRTL = lv & 1;
      it.a.fLayoutRTL = lv & 1;
      it.a.s.uBidiLevel = lv;
      items[count++] = it;
    } else if (items[count - 1].a.eScript == HB_SCRIPT_COMMON) {
      items[count - 1].a.eScript = sc;
    }
    cur = sc;
  }
  // A closing entry, not included in itemCount, marks the end, so that the length of item k is the
  // start of item k + 1 minus its own.
  items[count].iCharPos = length;
  if (itemCount) *itemCount = count;
  return S_OK;
}

HRESULT ScriptLayout(int runs, const BYTE* levels, int* visualToLogical, int* logicalToVisual) {
  if (runs <= 0 || !levels) return E_INVALIDARG;
  // Levels out of range are refused before either map is written.
  if (std::any_of(levels, levels + runs, [](BYTE l) { return l > UBIDI_MAX_EXPLICIT_LEVEL + 1; }))
    return E_INVALIDARG;
  const auto* lv = reinterpret_cast<const UBiDiLevel*>(levels);
  // Either map may be left out. Levels 0, 1, 1, 0 give the visual order 0, 2, 1, 3: the two
  // right-to-left runs swap places.
  if (visualToLogical) ubidi_reorderVisual(lv, runs, visualToLogical);
  if (logicalToVisual) ubidi_reorderLogical(lv, runs, logicalToVisual);
  return S_OK;
}

HRESULT ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* str, int length, int maxGlyphs, SCRIPT_ANALYSIS* sa,
                    WORD* glyphs, WORD* logClust, SCRIPT_VISATTR* visAttr, int* glyphCount) {
  if (!str || length <= 0 || !glyphs || !logClust || !glyphCount || !cache) return E_INVALIDARG;
  // The cached font wins over the DC's, so the DC matters only while the cache has no font.
  // E_PENDING tells the caller that a font is needed.
  auto font = *cache && (*cache)->Font ? (*cache)->Font : SelectedFontOf(dc);
  if (!font) return E_PENDING;
  TShapeOptions opt;
  opt.RtlReading = sa && sa->fRTL;
  // The caller gets bare glyph indices with no room to name a face, so all of them must come from
  // the font's own face.
  opt.Fallback = false;
  const std::shared_ptr<const TShapedText> shaped = font->Shaped(str, length, opt);
  const TShapedText& t = *shaped;
  const int G = static_cast<int>(t.Glyphs.size());
  // Returned before any output is written, so the caller can come back with a larger buffer.
  if (G > maxGlyphs) return E_OUTOFMEMORY;
  bool missing = false;
  for (int j = 0; j < G; ++j) {
    const auto& g = t.Glyphs[static_cast<std::size_t>(j)];
    glyphs[j] = static_cast<WORD>(g.Glyph);
    missing = missing || g.Glyph == 0;
    if (visAttr) {
      visAttr[j] = SCRIPT_VISATTR{};
      // A glyph starts a cluster when the glyph before it belongs to another one.
      visAttr[j].fClusterStart = j == 0 || t.Glyphs[static_cast<std::size_t>(j - 1)].Cluster != g.Cluster;
      visAttr[j].fZeroWidth = g.Advance == 0;
      visAttr[j].fDiacritic = g.Advance == 0;
    }
  }
  for (int i = 0; i < length; ++i) logClust[i] = static_cast<WORD>(t.Order[static_cast<std::size_t>(i)]);
  *glyphCount = G;
  if (!*cache) *cache = new TScriptCache();
  TScriptCache& sc = **cache;
  sc.Font = font;
  // Glyphs, Advances and Offsets run in parallel, one entry a glyph. ScriptPlace relies on equal
  // lengths when it reads them by the same index.
  sc.Glyphs.assign(glyphs, glyphs + G);
  sc.Advances.clear();
  sc.Offsets.clear();
  for (const auto& g : t.Glyphs) {
    sc.Advances.push_back(g.Advance);
    // The vertical offset changes sign here, and ScriptTextOut changes it back when it places the
    // glyph.
    sc.Offsets.push_back(GOFFSET{static_cast<LONG>(std::lround(g.XOff)), static_cast<LONG>(std::lround(-g.YOff))});
  }
  // The outputs are complete even when a missing glyph is reported. Without an analysis, or with
  // fNoGlyphIndex set, the result is S_OK.
  return missing && sa && !sa->fNoGlyphIndex ? USP_E_SCRIPT_NOT_IN_FONT : S_OK;
}

HRESULT ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs, int glyphCount, const SCRIPT_VISATTR*,
                    SCRIPT_ANALYSIS*, int* advance, GOFFSET* offsets, ABC* abc) {
  if (!glyphs || glyphCount <= 0 || !advance || !cache) return E_INVALIDARG;
  auto font = *cache && (*cache)->Font ? (*cache)->Font : SelectedFontOf(dc);
  if (!font) return E_PENDING;
  if (!*cache) {
    *cache = new TScriptCache();
    (*cache)->Font = font;
  }
  const TScriptCache& sc = **cache;
  // Only the very glyphs shaped last get the shaped advances and offsets, which include the
  // shaping's adjustments. Other glyphs get the plain scaled advance of face 0 and no offset. A
  // cache just made has no glyphs, so it never matches.
  const bool same = sc.Glyphs.size() == static_cast<std::size_t>(glyphCount) &&
                    std::equal(sc.Glyphs.begin(), sc.Glyphs.end(), glyphs);
  int total = 0;
  for (int j = 0; j < glyphCount; ++j) {
    advance[j] = same ? sc.Advances[static_cast<std::size_t>(j)]
                      : static_cast<int>(std::lround(font->Face(0).GlyphAdvance(glyphs[j]) * font->Scale * font->XScale));
    if (offsets) offsets[j] = same ? sc.Offsets[static_cast<std::size_t>(j)] : GOFFSET{};
    total += advance[j];
  }
  if (abc) {
    abc->abcA = 0;
    // abcB is unsigned, so a negative total is held at zero instead of turning into a huge width.
    abc->abcB = static_cast<UINT>(std::max(total, 0));
    abc->abcC = 0;
  }
  return S_OK;
}

HRESULT ScriptTextOut(HDC dc, SCRIPT_CACHE* cache, int x, int y, UINT options, const RECT* rect,
                      const SCRIPT_ANALYSIS*, const WCHAR*, int, const WORD* glyphs, int glyphCount,
                      const int* advance, const int* justify, const GOFFSET* offsets) {
  TDeviceContext* c = DCLookup(dc);
  if (!c || !glyphs || glyphCount <= 0 || !advance) return E_INVALIDARG;
  auto font = cache && *cache && (*cache)->Font ? (*cache)->Font : SelectedFontOf(dc);
  if (!font) return E_INVALIDARG;
  std::vector<TPlacedGlyph> placed;
  std::vector<int> dx;
  double pen = 0;
  for (int j = 0; j < glyphCount; ++j) {
    // Justified advances, when given, replace the plain ones entirely.
    const int adv = justify ? justify[j] : advance[j];
    // Offsets shift a glyph but not the pen: advances 10 and 12 with du 0 and 2 place the glyphs
    // at 0 and 12, and the run ends at 22.
    placed.push_back({0, glyphs[j], pen + (offsets ? offsets[j].du : 0), offsets ? -static_cast<double>(offsets[j].dv) : 0});
    dx.push_back(adv);
    pen += adv;
  }
  Draw(c, *font, placed, dx, pen, x, y, options, rect);
  return S_OK;
}

HRESULT ScriptGetFontProperties(HDC dc, SCRIPT_CACHE* cache, SCRIPT_FONTPROPERTIES* props) {
  // The caller must fill in cBytes beforehand; a structure of another size is refused untouched.
  if (!props || !cache || props->cBytes != static_cast<int>(sizeof(SCRIPT_FONTPROPERTIES))) return E_INVALIDARG;
  auto font = *cache && (*cache)->Font ? (*cache)->Font : SelectedFontOf(dc);
  if (!font) return E_PENDING;
  const TFontFace& F = font->Face(0);
  props->wgBlank = static_cast<WORD>(F.GlyphOf(U' '));
  props->wgDefault = 0;
  props->wgInvalid = 0;
  const UINT k = F.GlyphOf(0x0640);
  // A face without this glyph reports 0xFFFF and a width of 0.
  props->wgKashida = k ? static_cast<WORD>(k) : 0xFFFF;
  props->iKashidaWidth = k ? static_cast<int>(std::lround(F.GlyphAdvance(k) * font->Scale * font->XScale)) : 0;
  return S_OK;
}

HRESULT ScriptFreeCache(SCRIPT_CACHE* cache) {
  if (!cache) return E_INVALIDARG;
  // The cache shares ownership of its font, so this also lets go of the font. A cache never filled
  // is null, and deleting it does nothing.
  delete *cache;
  *cache = nullptr;
  return S_OK;
}
