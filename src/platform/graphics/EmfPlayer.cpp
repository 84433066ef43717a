// Playback of enhanced and Windows metafiles onto any device context. The player keeps the
// picture's own mapping (map mode, window, viewport, world transform) and sets the target's world
// transform to that mapping followed by the placement of the picture in the target rectangle, so
// pens, fonts and clip rectangles scale with the picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/NLS.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileRecords.h"

namespace {

// An affine map in row-vector form: x' = x * M11 + y * M21 + Dx and y' = x * M12 + y * M22 + Dy.
// The defaults give the identity. Doubles are kept through the whole chain of products, and values
// narrow to FLOAT only in ToXForm.
struct TAffine {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  // This, then t.
  TAffine Then(const TAffine& t) const {
    // The order matters: a scale by 2 followed by a shift of 10 sends x to 2x + 10, while the
    // shift followed by the scale sends it to 2x + 20.
    return {M11 * t.M11 + M12 * t.M21, M11 * t.M12 + M12 * t.M22, M21 * t.M11 + M22 * t.M21,
            M21 * t.M12 + M22 * t.M22, Dx * t.M11 + Dy * t.M21 + t.Dx, Dx * t.M12 + Dy * t.M22 + t.Dy};
  }
  void Map(double x, double y, double& ox, double& oy) const {
    ox = x * M11 + y * M21 + Dx;
    oy = x * M12 + y * M22 + Dy;
  }
  static TAffine From(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
  XFORM ToXForm() const {
    XFORM x;
    x.eM11 = static_cast<FLOAT>(M11);
    x.eM12 = static_cast<FLOAT>(M12);
    x.eM21 = static_cast<FLOAT>(M21);
    x.eM22 = static_cast<FLOAT>(M22);
    x.eDx = static_cast<FLOAT>(Dx);
    x.eDy = static_cast<FLOAT>(Dy);
    return x;
  }
};

// The picture's own mapping state.
struct TPageState {
  // With these defaults Page() yields a scale of 1, so a picture that sets no mapping is placed by
  // its placement alone. The struct is copied whole when a state is saved, so a new mapping field
  // added here is saved and restored without further code.
  int MapMode = MM_TEXT;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt{1, 1}, ViewportExt{1, 1};
  TAffine World;
};

// What both players share: the target, its state at the start, the placement and the clip.
class TPlayerBase {
 public:
  // Must run before anything changes the target's mapping, because both the saved state and
  // ToDevice describe the target as the caller set it up.
  TPlayerBase(HDC dc) : DC(dc) {
    Saved = SaveDC(dc);
    // The target's logical-to-device mapping, sampled, to place device-unit clip regions.
    POINT p[3] = {{0, 0}, {1000, 0}, {0, 1000}};
    // LPtoDP yields whole pixels, so the axes are sampled 1000 units out to keep the scale's
    // rounding error small. If (0, 0) lands on (5, 7) and (1000, 0) on (2005, 7), M11 is 2000 /
    // 1000 = 2 and Dx is 5.
    LPtoDP(dc, p, 3);
    ToDevice = {(p[1].X - p[0].X) / 1000.0, (p[1].Y - p[0].Y) / 1000.0, (p[2].X - p[0].X) / 1000.0,
                (p[2].Y - p[0].Y) / 1000.0, double(p[0].X), double(p[0].Y)};
    OriginalClip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the target has a clip region. Otherwise the handle is
    // dropped, and a null OriginalClip stands for "unclipped" from here on.
    if (GetClipRgn(dc, OriginalClip) != 1) {
      DeleteObject(OriginalClip);
      OriginalClip = nullptr;
    }
  }
  ~TPlayerBase() {
    // The state must be restored before the objects are deleted: it selects the caller's pen,
    // brush and font back in, and GDI will not properly delete an object that is still selected.
    // Restoring to the level in Saved also discards saves the picture left open.
    RestoreDC(DC, Saved);
    for (HGDIOBJ o : Objects)
      if (o) DeleteObject(o);
    if (OriginalClip) DeleteObject(OriginalClip);
  }

  // The target maps the picture's logical units straight to its device pixels. An axis-aligned
  // mapping goes into the window and viewport, so shapes keep the compatible-mode edges they were
  // drawn with; anything rotated or sheared needs the world transform.
  void Apply(const TAffine& placement) {
    // Read from left to right: logical units through the picture's world transform, then its
    // window and viewport to its device pixels, then into the target rectangle, then to the
    // target's pixels. It is rebuilt from State on each call, so a handler changes State and then
    // calls Apply.
    const TAffine m = State.World.Then(Page()).Then(placement).Then(ToDevice);
    if (m.M12 == 0 && m.M21 == 0) {
      if (GetGraphicsMode(DC) == GM_ADVANCED) {
        // GDI refuses to go back to compatible mode while a world transform is in force, so the
        // identity has to be set first.
        ModifyWorldTransform(DC, nullptr, MWT_IDENTITY);
        SetGraphicsMode(DC, GM_COMPATIBLE);
      }
      // The scale is held as a fraction with this fixed window extent as its denominator: a scale
      // of 0.5 becomes a viewport extent of 524288 over 1048576. The clamp keeps the result within
      // an int and so caps the scale at about 1907.
      constexpr int Unit = 1 << 20;
      SetMapMode(DC, MM_ANISOTROPIC);
      SetWindowOrgEx(DC, 0, 0, nullptr);
      SetWindowExtEx(DC, Unit, Unit, nullptr);
      auto ext = [](double v) {
        const double e = std::round(v * Unit);
        return static_cast<int>(std::clamp(e, -2.0e9, 2.0e9));
      };
      // A scale too small to show in the fraction would give an extent of 0, which is no valid
      // scale, so 1 takes its place. Negative extents pass through and mirror the picture.
      SetViewportExtEx(DC, ext(m.M11) ? ext(m.M11) : 1, ext(m.M22) ? ext(m.M22) : 1, nullptr);
      SetViewportOrgEx(DC, static_cast<int>(std::lround(m.Dx)), static_cast<int>(std::lround(m.Dy)), nullptr);
      return;
    }
    // Map mode and origins are neutralised so that the world transform alone carries the whole
    // mapping. Origins left over from the other branch would be added to it a second time.
    // Advanced mode must be on before SetWorldTransform can work.
    SetMapMode(DC, MM_TEXT);
    SetWindowOrgEx(DC, 0, 0, nullptr);
    SetViewportOrgEx(DC, 0, 0, nullptr);
    SetGraphicsMode(DC, GM_ADVANCED);
    const XFORM x = m.ToXForm();
    SetWorldTransform(DC, &x);
  }

  // Maps the picture's page units to its device pixels. Its world transform is applied separately,
  // before this one, in Apply.
  TAffine Page() const {
    const TPageState& s = State;
    double sx = 1, sy = 1;
    switch (s.MapMode) {
      case MM_ANISOTROPIC:
      case MM_ISOTROPIC:
        // A zero window extent falls back to a scale of 1 and so avoids a division by zero.
        sx = s.WindowExt.cx ? double(s.ViewportExt.cx) / s.WindowExt.cx : 1;
        sy = s.WindowExt.cy ? double(s.ViewportExt.cy) / s.WindowExt.cy : 1;
        if (s.MapMode == MM_ISOTROPIC) {
          // Isotropic mode uses the smaller of the two magnitudes for both axes and keeps each
          // sign. Scales of 2 and -3 become 2 and -2.
          const double m = std::min(std::abs(sx), std::abs(sy));
          sx = sx < 0 ? -m : m;
          sy = sy < 0 ? -m : m;
        }
        break;
      // The fixed modes have a physical unit: 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch and 1/1440
      // inch. Their y axis points up, hence the negated sy. At 96 pixels per inch a twip is 96 /
      // 1440, about 0.067 pixels.
      case MM_LOMETRIC: sx = PixelsPerMM * 0.1, sy = -sx; break;
      case MM_HIMETRIC: sx = PixelsPerMM * 0.01, sy = -sx; break;
      case MM_LOENGLISH: sx = PixelsPerMM * 0.254, sy = -sx; break;
      case MM_HIENGLISH: sx = PixelsPerMM * 0.0254, sy = -sx; break;
      case MM_TWIPS: sx = PixelsPerMM * 25.4 / 1440, sy = -sx; break;
      default: break;
    }
    // The offset makes the window origin land on the viewport origin. With a window origin of 10,
    // a viewport origin of 5 and a scale of 2, it is 5 - 20 = -15, and x = 10 maps to 20 - 15 = 5.
    return {sx, 0, 0, sy, s.ViewportOrg.X - s.WindowOrg.X * sx, s.ViewportOrg.Y - s.WindowOrg.Y * sy};
  }

  // A clip given in the picture's device pixels, placed on the target and kept inside the clip
  // the target had when playing began.
  void ClipDevice(const std::vector<TRect>* rects, const TAffine& placement) {
    // A null rects means "no clip of the picture's own" and brings back the clip from the start.
    // If there was none, rgn stays null and SelectClipRgn removes clipping. An empty list is
    // different: it gives an empty region, which hides everything drawn after it.
    HRGN rgn = nullptr;
    if (rects) {
      rgn = CreateRectRgn(0, 0, 0, 0);
      for (const TRect& r : *rects) {
        double x0, y0, x1, y1;
        // State is left out on purpose: the rectangles are already in the picture's device pixels,
        // past its window and world transform.
        const TAffine m = placement.Then(ToDevice);
        m.Map(r.Left, r.Top, x0, y0);
        m.Map(r.Right, r.Bottom, x1, y1);
        // The corners are put in order again after mapping, because a mirrored placement or target
        // swaps left with right or top with bottom.
        HRGN part = CreateRectRgn(static_cast<int>(std::lround(std::min(x0, x1))),
                                  static_cast<int>(std::lround(std::min(y0, y1))),
                                  static_cast<int>(std::lround(std::max(x0, x1))),
                                  static_cast<int>(std::lround(std::max(y0, y1))));
        CombineRgn(rgn, rgn, part, RGN_OR);
        DeleteObject(part);
      }
      if (OriginalClip) CombineRgn(rgn, rgn, OriginalClip, RGN_AND);
    } else if (OriginalClip) {
      rgn = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(rgn, OriginalClip, nullptr, RGN_COPY);
    }
    // SelectClipRgn works on a copy of the region, so the handle is still ours and is deleted
    // right after.
    SelectClipRgn(DC, rgn);
    if (rgn) DeleteObject(rgn);
  }

  HGDIOBJ Object(std::uint32_t index) {
    // The top bit marks a stock object, with its stock number in the remaining bits. Other indexes
    // refer to the picture's own table, and an unknown or freed index gives null, which callers
    // have to test.
    if (index & 0x80000000u) return GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
    return index < Objects.size() ? Objects[index] : nullptr;
  }
  void SetObject(std::uint32_t index, HGDIOBJ obj) {
    // Takes ownership of obj in every case. An index above 65535 deletes it at once, so a damaged
    // record cannot make the table grow without limit. An object already in the slot is deleted
    // before the new one replaces it.
    if (index >= Objects.size() || index > 65535) {
      if (index > 65535) {
        DeleteObject(obj);
        return;
      }
      Objects.resize(index + 1);
    }
    if (Objects[index]) DeleteObject(Objects[index]);
    Objects[index] = obj;
  }

  HDC DC;
  // The level SaveDC returned at the start, not a relative count, so it stays right however many
  // saves the picture nests above it.
  int Saved = 0;
  TAffine ToDevice;
  HRGN OriginalClip = nullptr;
  // Indexed by the picture's object numbers, with null for a free slot. The handles are owned here
  // and deleted by the destructor.
  std::vector<HGDIOBJ> Objects;
  TPageState State;
  // Grows and shrinks together with the target's SaveDC levels, because the target knows nothing
  // of the picture's own mapping.
  std::vector<TPageState> Stack;
  // Used for the fixed map modes on both axes. The default is 96 pixels per inch, and
  // PlayEnhMetaFile replaces it with the recording device's value.
  double PixelsPerMM = 96 / 25.4;
};

// A bitmap from a packed DIB inside a Windows-format record, drawn through StretchDIBits.
bool DibAt(std::string_view rec, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits, std::uint32_t cbBits,
           const BITMAPINFO*& bmi, const void*& bits, std::string& copy) {
  // Each length is compared with what remains after its offset rather than with offset plus
  // length, which could wrap in 32 bits. The 40 bytes are the size of a BITMAPINFOHEADER, whose
  // fields are read next.
  if (cbBmi < 40 || offBmi > rec.size() || cbBmi > rec.size() - offBmi || offBits > rec.size() ||
      cbBits > rec.size() - offBits)
    return false;
  const std::string_view h = rec.substr(offBmi, cbBmi);
  // Widened to 64 bits so that the absolute value of the height and the product of the sides
  // cannot overflow. The height may be negative, which marks a top-down bitmap, but not zero.
  const std::int64_t w = static_cast<std::int32_t>(LE32(h, 4)), ht = static_cast<std::int32_t>(LE32(h, 8));
  const std::uint32_t bc = LE16(h, 14);
  if (w <= 0 || ht == 0 || w > MaxPictureSide || std::abs(ht) > MaxPictureSide ||
      w * std::abs(ht) > PicturePixelBudget() || (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32))
    return false;
  // Rows are padded to 4 bytes. For 3 pixels at 24 bits, (72 + 31) / 32 = 3 words, so 12 bytes a
  // row, times the number of rows.
  const std::uint64_t need = ((static_cast<std::uint64_t>(w) * bc + 31) / 32) * 4 * static_cast<std::uint64_t>(std::abs(ht));
  if (need > cbBits) return false;
  // Aligned copies: the header and colours, then the bits.
  copy.assign(rec.substr(offBmi, cbBmi));
  copy.append(rec.substr(offBits, cbBits));
  // The pointers are taken after the append, since it can move the string's buffer. They point
  // into copy and last until copy is next changed or destroyed.
  bmi = reinterpret_cast<const BITMAPINFO*>(copy.data());
  bits = copy.data() + cbBmi;
  return true;
}

// Brushes of a record are solid, hollow or hatched; other styles (patterns named by handle) are
// drawn solid.
UINT RecordBrushStyle(UINT style) {
  return style == BS_SOLID || style == BS_NULL || style == BS_HATCHED ? style : BS_SOLID;
}

// The eight byte fields of a logical font, from italic to pitch and family, at r[at]; bytes past
// the record's end read 0.
void ReadFontBytes(std::string_view r, std::size_t at, LOGFONTW& lf) {
  // The order of this array is the order of the bytes in the record, not just a list of fields.
  // With at = 10, the character set is entry 3 and is read from byte 13.
  BYTE* b8[] = {&lf.lfItalic,      &lf.lfUnderline,     &lf.lfStrikeOut, &lf.lfCharSet,
                &lf.lfOutPrecision, &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
  for (std::size_t i = 0; i < 8; ++i) *b8[i] = at + i < r.size() ? static_cast<BYTE>(r[at + i]) : 0;
}


// ---- enhanced metafiles ---------------------------------------------------------------------------

// Plays the records one by one: each record type has its handler, found in one table.
class TEmfPlayer : public TPlayerBase {
 public:
  TEmfPlayer(HDC dc, const TAffine& placement) : TPlayerBase(dc), Placement(placement) {}

  // Dispatches through HandlerFor. A record type without a handler is passed over and playback
  // goes on.
  void Play(std::string_view bits) {
    TEmfRecordReader records(bits);
    while (records.Next()) {
      // A comment sets HaveNote and skips the reset at the end of the loop, so its note is still
      // there for the very next record. Whatever that record is, unless it is another comment, the
      // note is dropped after it and cannot attach to later text.
      if (records.Type() == EMR_GDICOMMENT) {
        HaveNote = ReadGlyphRunNote(records.Record(), Note);
        continue;
      }
      if (const THandler h = HandlerFor(records.Type())) (this->*h)(records.Type(), records.Record());
      HaveNote = false;
    }
  }

 private:
  using R = const TRecordView&;
  using THandler = void (TEmfPlayer::*)(DWORD type, R r);
  static THandler HandlerFor(DWORD type);
  // The note on the glyphs of the text record that follows its comment.
  TGlyphRunNote Note;
  bool HaveNote = false;

  // A record's bitmap as StretchDIBits takes it: header and colours, then the bits, copied so
  // that both are aligned.
  bool Dib(const TRecordDib& dib, const BITMAPINFO*& bmi, const void*& bits) {
    // The pointers handed back point into the shared DibCopy, so they hold until the next call and
    // the caller must draw before then. Whether the record's bitmap is usable is decided earlier,
    // by the record's own Dib call.
    DibCopy = dib.Packed();
    bmi = reinterpret_cast<const BITMAPINFO*>(DibCopy.data());
    bits = DibCopy.data() + dib.Info.size();
    return true;
  }
  // The characters of a text record: 16-bit, or 8-bit ones widened.
  static bool ReadText(R r, std::size_t at, std::uint32_t n, std::size_t unit, std::u16string& text) {
    // The start is checked before the array so that HasArray gets an offset inside the record. On
    // failure text keeps its old contents, and the callers skip the drawing.
    if (at > r.Size() || !r.HasArray(at, n, unit)) return false;
    text.clear();
    for (std::uint32_t i = 0; i < n; ++i)
      text.push_back(unit == 2 ? static_cast<char16_t>(r.U16(at + 2 * i)) : static_cast<char16_t>(r.U8(at + i)));
    return true;
  }
  // The advances of a text part: one per character, two (x and y) with ETO_PDY. Empty when
  // the record has none or they do not fit.
  static std::vector<INT> ReadAdvances(const TEmrText& t) {
    std::vector<INT> dx;
    if (!t.HasAdvances()) return dx;
    // Doubled in 64 bits, since twice a 32-bit count may not fit in 32 bits. Five characters with
    // ETO_PDY give ten entries.
    const std::uint64_t entries = (t.Options() & ETO_PDY) ? 2 * std::uint64_t(t.Count()) : t.Count();
    for (std::uint64_t i = 0; i < entries; ++i) dx.push_back(t.Advance(i));
    return dx;
  }
  // Advances are used only if their number matches the text exactly: 4 characters need 4, or 8
  // with ETO_PDY. Otherwise the text is drawn with the font's own spacing and ETO_PDY is removed,
  // because that flag tells GDI to read pairs. The rectangle is passed only when an option uses
  // it.
  void TextRun(int x, int y, UINT options, const RECT& rc, const std::u16string& text, const std::vector<INT>& dx) {
    const std::size_t n = text.size();
    const bool full = !dx.empty() && dx.size() == ((options & ETO_PDY) ? 2 * n : n);
    ExtTextOutW(DC, x, y, full ? options : options & ~ETO_PDY, (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr,
                text.data(), static_cast<UINT>(n), full && n ? dx.data() : nullptr);
  }

  // Mapping: map mode, window, viewport, their scaling and the world transform.
  void Mapping(DWORD type, R r) {
    // Each case changes State alone, and the shared Apply at the end sends the combined mapping to
    // the target. A record whose extent cannot be taken returns early and leaves the target's
    // mapping as it was.
    switch (type) {
      case EMR_SETMAPMODE: State.MapMode = TEmrValue{r}.Signed(); break;
      case EMR_SETWINDOWORGEX: State.WindowOrg = TEmrPoint{r}.Point(); break;
      case EMR_SETWINDOWEXTEX:
        if (!TEmrExtent{r}.Extent(State.WindowExt)) return;
        break;
      case EMR_SETVIEWPORTORGEX: State.ViewportOrg = TEmrPoint{r}.Point(); break;
      case EMR_SETVIEWPORTEXTEX:
        if (!TEmrExtent{r}.Extent(State.ViewportExt)) return;
        break;
      default: return;
    }
    Apply(Placement);
  }
  // Scale changes the chosen extent in place through the reference, and Apply then brings the
  // target up to date. If it fails, the target is not touched.
  void ScaleExtent(DWORD type, R r) {
    if (!TEmrScaleExtent{r}.Scale(type == EMR_SCALEVIEWPORTEXTEX ? State.ViewportExt : State.WindowExt)) return;
    Apply(Placement);
  }
  void WorldTransform(DWORD type, R r) {
    const TEmrTransform t{r};
    const TAffine m = TAffine::From(t.Transform());
    // The mode is read only from the modify record; for the plain set record 0 stands in for it
    // and is not looked at.
    const DWORD mode = type == EMR_SETWORLDTRANSFORM ? 0 : t.Mode();
    if (type == EMR_SETWORLDTRANSFORM) State.World = m;
    else if (mode == MWT_IDENTITY) State.World = TAffine{};
    else if (mode == MWT_LEFTMULTIPLY) State.World = m.Then(State.World);
    else if (mode == MWT_RIGHTMULTIPLY) State.World = State.World.Then(m);
    Apply(Placement);
  }
  // The target's state and State are pushed as a pair, so that one relative count fits both stacks
  // in Restore.
  void Save(DWORD, R) {
    SaveDC(DC);
    Stack.push_back(State);
  }
  void Restore(DWORD, R r) {
    // The clamp makes the negation below well defined, since the lowest int has no positive
    // counterpart.
    const int rel = std::clamp(TEmrValue{r}.Signed(), -(1 << 27), 1 << 27);
    // Only relative restores to a level the picture itself saved are followed. Going further back
    // would pop the state saved by the constructor, which the destructor still needs.
    if (rel >= 0 || static_cast<std::size_t>(-rel) > Stack.size()) return;
    RestoreDC(DC, rel);
    // With three saved states and rel = -2, entry 1 becomes current and one state remains. This
    // matches RestoreDC, which drops the restored level and those above it.
    State = Stack[Stack.size() + rel];
    Stack.resize(Stack.size() + rel);
    Apply(Placement);
  }
  // Modes and colours that go to the target as they stand.
  void SetMode(DWORD type, R r) {
    // These settings live in the target alone. They need no copy in State, because SaveDC and
    // RestoreDC carry them along.
    const DWORD v = TEmrValue{r}.Value();
    switch (type) {
      case EMR_SETBKMODE: SetBkMode(DC, static_cast<int>(v)); break;
      case EMR_SETBKCOLOR: SetBkColor(DC, v); break;
      case EMR_SETTEXTCOLOR: SetTextColor(DC, v); break;
      case EMR_SETTEXTALIGN: SetTextAlign(DC, v); break;
      case EMR_SETROP2: SetROP2(DC, static_cast<int>(v)); break;
      case EMR_SETPOLYFILLMODE: SetPolyFillMode(DC, static_cast<int>(v)); break;
      case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(DC, static_cast<int>(v)); break;
      case EMR_SETBRUSHORGEX: SetBrushOrgEx(DC, TEmrPoint{r}.Point().X, TEmrPoint{r}.Point().Y, nullptr); break;
      default: break;
    }
  }

  // Objects.
  void CreatePen(DWORD, R r) {
    const TEmrCreatePen p{r};
    LOGPEN lp;
    lp.lopnStyle = p.Style();
    // LOGPEN keeps its width in the x of a point and ignores y. The width is in logical units, so
    // the mapping set by Apply scales it.
    lp.lopnWidth = {p.Width(), 0};
    lp.lopnColor = p.Color();
    SetObject(p.Index(), CreatePenIndirect(&lp));
  }
  void ExtCreatePen(DWORD, R r) {
    const TEmrExtCreatePen p{r};
    LOGBRUSH lb;
    lb.lbStyle = RecordBrushStyle(p.BrushStyle());
    lb.lbColor = p.Color();
    lb.lbHatch = p.Hatch();
    // The leading :: calls the GDI function instead of this method of the same name. The unsigned
    // width is capped so that an outsized value from the record stays well within the signed
    // range.
    SetObject(p.Index(), ::ExtCreatePen(p.Style(), std::min<std::uint32_t>(p.Width(), 1u << 27), &lb, 0, nullptr));
  }
  void CreateBrush(DWORD, R r) {
    const TEmrCreateBrush b{r};
    LOGBRUSH lb;
    lb.lbStyle = RecordBrushStyle(b.Style());
    lb.lbColor = b.Color();
    lb.lbHatch = b.Hatch();
    SetObject(b.Index(), CreateBrushIndirect(&lb));
  }
  void CreatePatternBrush(DWORD, R r) {
    const TEmrCreateDibBrush b{r};
    TRecordDib dib;
    // The brush stays null if the record's bitmap cannot be read or loaded. Mid grey is stored
    // instead, so that the index still names a brush when the picture selects it.
    HBRUSH brush = nullptr;
    if (b.Dib(dib)) {
      const std::string packed = dib.Packed();
      TBitmap pattern;
      if (pattern.LoadFromDIB(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()))
        brush = ::CreatePatternBrush(static_cast<HBITMAP>(pattern.GetHandle()));
    }
    SetObject(b.Index(), brush ? brush : CreateSolidBrush(0x808080));
  }
  void CreateFont(DWORD, R r) {
    const TEmrCreateFont f{r};
    LOGFONTW lf;
    // Without a readable font the slot is left as it was, so selecting it later either finds the
    // earlier object or does nothing.
    if (!f.Font(lf)) return;
    SetObject(f.Index(), CreateFontIndirectW(&lf));
  }
  void Select(DWORD, R r) {
    // An unknown or freed index is ignored and the target keeps what it had selected.
    if (HGDIOBJ o = Object(TEmrValue{r}.Value())) SelectObject(DC, o);
  }
  void Delete(DWORD, R r) {
    const std::uint32_t i = TEmrValue{r}.Value();
    // Stock numbers have the top bit set and so fall outside the table, which means they are not
    // deleted here. Clearing the slot keeps the destructor from deleting the handle a second time.
    if (i < Objects.size() && Objects[i]) {
      DeleteObject(Objects[i]);
      Objects[i] = nullptr;
    }
  }

  // Shapes.
  void MoveTo(DWORD, R r) {
    // Shapes are passed on in the picture's logical units without any arithmetic, because Apply
    // has already put the whole placement into the target's mapping.
    const POINT p = TEmrPoint{r}.Point();
    MoveToEx(DC, p.X, p.Y, nullptr);
  }
  void Line(DWORD, R r) {
    const POINT p = TEmrPoint{r}.Point();
    LineTo(DC, p.X, p.Y);
  }
  void Box(DWORD type, R r) {
    const TEmrBox box{r};
    const RECT rc = box.Box();
    const LONG l = rc.Left, t = rc.Top, rt = rc.Right, b = rc.Bottom;
    switch (type) {
      case EMR_RECTANGLE: Rectangle(DC, l, t, rt, b); break;
      case EMR_ELLIPSE: Ellipse(DC, l, t, rt, b); break;
      case EMR_ROUNDRECT: RoundRect(DC, l, t, rt, b, box.Corner().cx, box.Corner().cy); break;
      default: {
        // Arc, Pie and Chord take the same parameters, so one call serves the three remaining
        // types.
        auto fn = type == EMR_ARC ? Arc : type == EMR_PIE ? Pie : Chord;
        fn(DC, l, t, rt, b, box.Start().X, box.Start().Y, box.End().X, box.End().Y);
      }
    }
  }
  void Pixel(DWORD, R r) {
    const TEmrPixel p{r};
    SetPixel(DC, p.Point().X, p.Point().Y, p.Color());
  }
  void Poly(DWORD type, R r) {
    // Among the types registered for this handler, the ones with 16-bit points have the higher
    // numbers, starting at EMR_POLYBEZIER16. A type added to this handler has to fit that split.
    const TEmrPoly poly{r, type >= EMR_POLYBEZIER16};
    if (!poly.Valid() || poly.Count() == 0) return;
    Pts.clear();
    for (std::uint32_t i = 0; i < poly.Count(); ++i) Pts.push_back(poly.At(i));
    const int n = static_cast<int>(Pts.size());
    switch (type) {
      case EMR_POLYGON16: case EMR_POLYGON: Polygon(DC, Pts.data(), n); break;
      case EMR_POLYLINE16: case EMR_POLYLINE: Polyline(DC, Pts.data(), n); break;
      case EMR_POLYBEZIER16: case EMR_POLYBEZIER: PolyBezier(DC, Pts.data(), static_cast<DWORD>(n)); break;
      case EMR_POLYLINETO16: case EMR_POLYLINETO: PolylineTo(DC, Pts.data(), static_cast<DWORD>(n)); break;
      default: PolyBezierTo(DC, Pts.data(), static_cast<DWORD>(n)); break;
    }
  }
  void PolyPoly(DWORD type, R r) {
    const TEmrPolyPoly pp{r, type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYLINE16};
    if (!pp.Valid()) return;
    const std::uint32_t polys = pp.Figures();
    Counts.clear();
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < polys; ++i) {
      const std::uint32_t c = pp.FigureCount(i);
      // PolyPolygon takes signed counts, so a larger one cannot be passed on and the record is
      // dropped.
      if (c > 0x7FFFFFFFu) return;
      Counts.push_back(static_cast<INT>(c));
      total += c;
    }
    // GDI reads as many points as the counts add up to, so the sum has to equal the number of
    // points stored. Counts of 3 and 4 need a total of 7; on a mismatch nothing is drawn.
    if (total != pp.Total()) return;
    Pts.clear();
    for (std::uint64_t i = 0; i < total; ++i) Pts.push_back(pp.At(i));
    if (type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYGON) {
      PolyPolygon(DC, Pts.data(), Counts.data(), static_cast<int>(polys));
    } else {
      // PolyPolyline takes its counts as DWORD where PolyPolygon takes int, hence the second list.
      std::vector<DWORD> c(Counts.begin(), Counts.end());
      PolyPolyline(DC, Pts.data(), c.data(), polys);
    }
  }
  void Path(DWORD type, R r) {
    // The path itself is collected by the target: shapes played between the begin and end records
    // go into it instead of being drawn. Nothing about it is kept in the player.
    switch (type) {
      case EMR_BEGINPATH: BeginPath(DC); break;
      case EMR_ENDPATH: EndPath(DC); break;
      case EMR_CLOSEFIGURE: CloseFigure(DC); break;
      case EMR_ABORTPATH: AbortPath(DC); break;
      case EMR_FILLPATH: FillPath(DC); break;
      case EMR_STROKEPATH: StrokePath(DC); break;
      case EMR_STROKEANDFILLPATH: StrokeAndFillPath(DC); break;
      case EMR_SELECTCLIPPATH: SelectClipPath(DC, TEmrValue{r}.Signed()); break;
      default: break;
    }
  }

  // Clipping and regions. A region's rectangles follow its 32-byte header, in device units.
  void ClipRect(DWORD type, R r) {
    // These rectangles are in logical units and go through the target's mapping, unlike the region
    // records, whose clip is placed by ClipDevice.
    const RECT c = TEmrClipRect{r}.Rect();
    if (type == EMR_INTERSECTCLIPRECT) IntersectClipRect(DC, c.Left, c.Top, c.Right, c.Bottom);
    else ExcludeClipRect(DC, c.Left, c.Top, c.Right, c.Bottom);
  }
  void ClipRegion(DWORD, R r) {
    const TEmrClipRegion c{r};
    // A record with no region data takes the picture's clip away and returns to the clip the
    // target had at the start. A region that is present but malformed is ignored instead, so the
    // current clip stays.
    if (c.Cb() == 0) {
      ClipDevice(nullptr, Placement);
      return;
    }
    const TRegionRects region = c.Region();
    if (!region.Valid()) return;
    std::vector<TRect> rects;
    for (std::uint32_t i = 0; i < region.Count(); ++i) rects.push_back(region.Rect(i));
    ClipDevice(&rects, Placement);
  }
  void FillRegion(DWORD, R r) {
    const TEmrFillRegion f{r};
    HGDIOBJ brush = Object(f.Brush());
    const TRegionRects region = f.Region();
    if (!brush || !region.Valid()) return;
    // CombineRgn needs an existing region as its destination, so the union starts from an empty
    // one. The region is freed below, but the brush belongs to the object table or is a stock
    // object and must not be.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (std::uint32_t i = 0; i < region.Count(); ++i) {
      const RECT q = region.Rect(i);
      HRGN part = CreateRectRgn(q.Left, q.Top, q.Right, q.Bottom);
      CombineRgn(rgn, rgn, part, RGN_OR);
      DeleteObject(part);
    }
    FillRgn(DC, rgn, brush);
    DeleteObject(rgn);
  }
  // The frame record carries a brush index at byte 28 and 8 more bytes before its rectangles, so
  // they start at 40 instead of 28. Painting uses the brush currently selected in the target,
  // framing the one its record names, and inverting needs none.
  void RegionRects(DWORD type, R r) {
    // The region's rectangles: filled with the selected brush, inverted, or framed.
    const TRegionRects region{r, std::size_t(type == EMR_FRAMERGN ? 40 : 28), r.U32(24)};
    if (!region.Valid()) return;
    HGDIOBJ brush = type == EMR_FRAMERGN ? Object(r.U32(28)) : GetCurrentObject(DC, OBJ_BRUSH);
    for (std::uint32_t i = 0; i < region.Count(); ++i) {
      const RECT rc = region.Rect(i);
      if (type == EMR_INVERTRGN) InvertRect(DC, &rc);
      else if (brush && type == EMR_FRAMERGN) FrameRect(DC, &rc, brush);
      else if (brush) FillRect(DC, &rc, brush);
    }
  }

  // Text.
  void ExtTextOut(DWORD type, R r) {
    // Draws either the record's own characters or glyphs, or, when a matching note came just
    // before, the characters that the glyphs were made from. The record is skipped if its text
    // does not lie within it.
    const TEmrExtTextOut rec{r};
    if (!rec.Valid()) return;
    const TEmrText t = rec.Text();
    std::u16string text;
    if (!ReadText(r, t.StringOffset(), t.Count(), type == EMR_EXTTEXTOUTW ? 2 : 1, text)) return;
    std::vector<INT> dx = ReadAdvances(t);
    // The note is used only for a run of glyph indexes with plain x advances, one face and one
    // advance per glyph. NotedCharacters comes last because it rewrites dx. When it fails it
    // leaves dx alone, so the ordinary drawing below still has the glyph advances.
    if (HaveNote && (t.Options() & ETO_GLYPH_INDEX) && !(t.Options() & ETO_PDY) && Note.Face.size() == text.size() &&
        dx.size() == text.size() && NotedCharacters(dx)) {
      // The glyphs name faces of the font's fallback too: the characters they were shaped from,
      // each cluster starting where its glyphs did, are shaped again from the same faces.
      TextRun(t.Reference().X, t.Reference().Y, t.Options() & ~ETO_GLYPH_INDEX, t.Rect(), Note.Chars, dx);
      return;
    }
    TextRun(t.Reference().X, t.Reference().Y, t.Options(), t.Rect(), text, dx);
  }
  // Turns the advances of a noted run's glyphs into those of its characters: a cluster's on its
  // first code unit. False when a glyph's characters are not known.
  bool NotedCharacters(std::vector<INT>& dx) const {
    if (Note.Chars.empty()) return false;
    // Advances are summed per cluster, so the run keeps its total width. Clusters 0, 0, 2 with
    // advances 5, 3, 7 over three characters give 8, 0, 7.
    std::vector<INT> chars(Note.Chars.size(), 0);
    for (std::size_t i = 0; i < dx.size(); ++i) {
      if (Note.Cluster[i] < 0) return false;
      chars[static_cast<std::size_t>(Note.Cluster[i])] += dx[i];
    }
    dx.swap(chars);
    return true;
  }
  void SmallTextOut(DWORD, R r) {
    const TEmrSmallTextOut t{r};
    std::u16string text;
    if (!ReadText(r, t.TextAt(), t.Count(), t.Unit(), text)) return;
    const RECT rc = t.Rect();
    // Only the two options that concern the rectangle are kept, and without a rectangle neither is
    // passed. This record has no advances, so the font's own spacing is used.
    const UINT opts = t.Options() & (ETO_OPAQUE | ETO_CLIPPED);
    ExtTextOutW(DC, t.Reference().X, t.Reference().Y, t.HasRect() ? opts : 0, t.HasRect() && opts ? &rc : nullptr,
                text.data(), t.Count(), nullptr);
  }
  void PolyTextOut(DWORD, R r) {
    const std::uint32_t count = r.U32(36);
    // The entries start at byte 40 and take 40 bytes each. The offset is limited to the record's
    // size so that HasArray starts inside even a short record.
    if (!r.HasArray(std::min<std::size_t>(40, r.Size()), count, 40)) return;
    std::u16string text;
    for (std::uint32_t k = 0; k < count; ++k) {
      const TEmrText t{r, 40 + 40 * static_cast<std::size_t>(k)};
      // A string that does not fit skips just its own entry; the other strings of the record are
      // still drawn.
      if (!ReadText(r, t.StringOffset(), t.Count(), 2, text)) continue;
      TextRun(t.Reference().X, t.Reference().Y, t.Options(), t.Rect(), text, ReadAdvances(t));
    }
  }

  // Gradients: vertices (x, y, 16-bit red, green, blue, alpha), then rectangles or triangles.
  void GradientFill(DWORD, R r) {
    const std::uint32_t nv = r.U32(24), nt = r.U32(28), mode = r.U32(32);
    if (!r.HasArray(std::min<std::size_t>(36, r.Size()), nv, 16)) return;
    // Vertices start at byte 36 and take 16 bytes each, so with 4 of them the mesh starts at byte
    // 100. A mesh entry is three vertex indexes for triangles (mode 2) and two for rectangles.
    const std::size_t meshAt = 36 + 16 * static_cast<std::size_t>(nv);
    const std::size_t meshSize = mode == 2 ? 12 : 8;
    if (!r.HasArray(std::min(meshAt, r.Size()), nt, meshSize)) return;
    auto vx = [&](std::uint32_t i) { return r.Coord(36 + 16 * static_cast<std::size_t>(i)); };
    auto vy = [&](std::uint32_t i) { return r.Coord(40 + 16 * static_cast<std::size_t>(i)); };
    auto vc = [&](std::uint32_t i, int c) {
      // Colour channels are 16 bits wide and the high byte is the usual 8-bit value: 0xFF00 gives
      // 255.
      return static_cast<int>(r.U16(44 + 16 * static_cast<std::size_t>(i) + 2 * c) >> 8);
    };
    for (std::uint32_t t = 0; t < nt; ++t) {
      const std::size_t m = meshAt + meshSize * t;
      if (mode == 2) {
        // Triangles in their mean colour.
        const std::uint32_t v[3] = {r.U32(m), r.U32(m + 4), r.U32(m + 8)};
        // Indexes come from the record, so an entry that names a vertex beyond the list is skipped
        // before anything is read through it.
        if (v[0] >= nv || v[1] >= nv || v[2] >= nv) continue;
        int c[3] = {0, 0, 0};
        POINT tri[3];
        for (int k = 0; k < 3; ++k) {
          tri[k] = {vx(v[k]), vy(v[k])};
          for (int ch = 0; ch < 3; ++ch) c[ch] += vc(v[k], ch);
        }
        HBRUSH b = CreateSolidBrush(RGB(static_cast<BYTE>(c[0] / 3), static_cast<BYTE>(c[1] / 3), static_cast<BYTE>(c[2] / 3)));
        HGDIOBJ oldBrush = SelectObject(DC, b);
        // The null pen suppresses the outline, which the picture's current pen would otherwise
        // draw around each triangle.
        HGDIOBJ oldPen = SelectObject(DC, GetStockObject(NULL_PEN));
        Polygon(DC, tri, 3);
        // The earlier pen and brush go back in before b is deleted, as a brush must not be
        // selected when it is deleted.
        SelectObject(DC, oldPen);
        SelectObject(DC, oldBrush);
        DeleteObject(b);
        continue;
      }
      const std::uint32_t a = r.U32(m), b = r.U32(m + 4);
      if (a >= nv || b >= nv) continue;
      const LONG x0 = std::min(vx(a), vx(b)), x1 = std::max(vx(a), vx(b));
      const LONG y0 = std::min(vy(a), vy(b)), y1 = std::max(vy(a), vy(b));
      const bool horizontal = mode == 0;
      const LONG span = horizontal ? x1 - x0 : y1 - y0;
      // An empty rectangle has no strips to draw. The upper bound limits how many brushes and
      // fills one mesh entry can cause.
      if (span <= 0 || span > 8192) continue;
      // Strips run from the lower coordinate up, while the two corners may come in either order,
      // so the colours are matched to the ends here.
      const std::uint32_t from = (horizontal ? vx(a) <= vx(b) : vy(a) <= vy(b)) ? a : b, to = from == a ? b : a;
      for (LONG i = 0; i < span; ++i) {
        auto mix = [&](int ch) {
          // Takes the colour at the middle of the strip, hence 2 * i + 1 over 2 * span. From 0 to
          // 200 in 4 strips this gives 25, 75, 125 and 175.
          return static_cast<BYTE>(vc(from, ch) + (vc(to, ch) - vc(from, ch)) * (2 * i + 1) / (2 * span));
        };
        HBRUSH br = CreateSolidBrush(RGB(mix(0), mix(1), mix(2)));
        const RECT strip = horizontal ? RECT{x0 + i, y0, x0 + i + 1, y1} : RECT{x0, y0 + i, x1, y0 + i + 1};
        FillRect(DC, &strip, br);
        DeleteObject(br);
      }
    }
  }

  // Bitmaps.
  void BitBlt(DWORD type, R r) {
    const TEmrBlt blt{r, type};
    const POINT d = blt.Dest();
    const SIZE ds = blt.DestSize();
    // Without a source bitmap the operation involves just the destination and the selected brush,
    // which is what PatBlt does.
    if (blt.SourceInfoSize() == 0) {
      PatBlt(DC, d.X, d.Y, ds.cx, ds.cy, blt.Rop());
      return;
    }
    TRecordDib dib;
    const BITMAPINFO* bmi;
    const void* b;
    if (!blt.Dib(dib) || !Dib(dib, bmi, b)) return;
    const SIZE ss = blt.SourceSize();
    // StretchDIBits counts a bottom-up bitmap's rows from the bottom.
    const LONG top = blt.SourceTop(dib);
    // In a bottom-up bitmap 100 rows high, 30 rows starting at row 10 from the top begin at row
    // 100 - 10 - 30 = 60 from the bottom.
    const LONG sy = dib.BottomUp() ? dib.Height() - top - ss.cy : top;
    StretchDIBits(DC, d.X, d.Y, ds.cx, ds.cy, blt.Source().X, sy, ss.cx, ss.cy, b, bmi, blt.Usage(), blt.Rop());
  }
  void StretchDib(DWORD type, R r) {
    const TEmrDibBits rec{r, type};
    TRecordDib dib;
    const BITMAPINFO* bmi;
    const void* b;
    if (!rec.Dib(dib) || !Dib(dib, bmi, b)) return;
    const POINT d = rec.Dest(), s = rec.Source();
    const SIZE ds = rec.DestSize(), ss = rec.SourceSize();
    // The source position goes through unchanged, because this record stores the arguments of
    // StretchDIBits itself, already counted its way.
    StretchDIBits(DC, d.X, d.Y, ds.cx, ds.cy, s.X, s.Y, ss.cx, ss.cy, b, bmi, rec.Usage(), rec.Rop());
  }
  void DibToDevice(DWORD type, R r) {
    const TEmrDibBits rec{r, type};
    TRecordDib dib;
    const BITMAPINFO* bmi;
    const void* b;
    if (!rec.Dib(dib) || !Dib(dib, bmi, b)) return;
    const POINT d = rec.Dest(), s = rec.Source();
    const SIZE ss = rec.SourceSize();
    // There is one size for source and destination, because this call does not stretch. The start
    // scan and scan count tell GDI which rows of the whole image the bits contain.
    SetDIBitsToDevice(DC, d.X, d.Y, static_cast<DWORD>(ss.cx), static_cast<DWORD>(ss.cy), s.X, s.Y, rec.StartScan(),
                      rec.Scans(), b, bmi, rec.Usage());
  }
  void BlendBlt(DWORD type, R r) {
    const TEmrBlt blt{r, type};
    TRecordDib dib;
    if (!blt.Dib(dib)) return;
    const std::string packed = dib.Packed();
    TBitmap src;
    if (!src.LoadFromDIB(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size())) return;
    // The blending calls read from a device context, not from a DIB, so the bitmap is loaded,
    // brought to 32 bits and selected into a memory context.
    src.SetPixelFormat(pf32bit);
    HDC mem = CreateCompatibleDC(DC);
    HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(src.GetHandle()));
    const POINT d = blt.Dest(), s = blt.Source();
    const SIZE ds = blt.DestSize(), ss = blt.SourceSize();
    const DWORD op = blt.Rop();
    if (type == EMR_ALPHABLEND) {
      BLENDFUNCTION bf;
      // For an alpha blend the raster operation field holds the four bytes of a BLENDFUNCTION,
      // lowest first. 0x01800000 means operation 0, flags 0, constant alpha 128 and alpha format
      // 1. For a transparent blit the same field is the colour to leave out.
      bf.BlendOp = static_cast<BYTE>(op & 0xFF);
      bf.BlendFlags = static_cast<BYTE>((op >> 8) & 0xFF);
      bf.SourceConstantAlpha = static_cast<BYTE>((op >> 16) & 0xFF);
      bf.AlphaFormat = static_cast<BYTE>((op >> 24) & 0xFF);
      AlphaBlend(DC, d.X, d.Y, ds.cx, ds.cy, mem, s.X, s.Y, ss.cx, ss.cy, bf);
    } else {
      TransparentBlt(DC, d.X, d.Y, ds.cx, ds.cy, mem, s.X, s.Y, ss.cx, ss.cy, op);
    }
    // The bitmap belongs to src, which frees it on return, so it has to leave the memory context
    // first.
    SelectObject(mem, old);
    DeleteDC(mem);
  }

  // Maps the picture's device pixels to the target's logical units. It stays fixed during playback
  // and is applied again after each change of the picture's mapping.
  TAffine Placement;
  std::string DibCopy;
  std::vector<POINT> Pts;
  std::vector<INT> Counts;
};

// Records without a handler (the header, comments, palettes, colour management and the rest)
// draw nothing.
TEmfPlayer::THandler TEmfPlayer::HandlerFor(DWORD type) {
  // Built once, on the first call, with null in the entries that are not set. The array ends at
  // EMR_CREATECOLORSPACEW, so a handler for a higher record number needs a larger array as well.
  // Types past the end give null, like those without a handler.
  static const auto table = [] {
    std::array<THandler, EMR_CREATECOLORSPACEW + 1> t{};
    auto set = [&](std::initializer_list<DWORD> types, THandler h) {
      for (DWORD k : types) t[k] = h;
    };
    set({EMR_SETMAPMODE, EMR_SETWINDOWORGEX, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTORGEX, EMR_SETVIEWPORTEXTEX},
        &TEmfPlayer::Mapping);
    set({EMR_SCALEVIEWPORTEXTEX, EMR_SCALEWINDOWEXTEX}, &TEmfPlayer::ScaleExtent);
    set({EMR_SETWORLDTRANSFORM, EMR_MODIFYWORLDTRANSFORM}, &TEmfPlayer::WorldTransform);
    set({EMR_SAVEDC}, &TEmfPlayer::Save);
    set({EMR_RESTOREDC}, &TEmfPlayer::Restore);
    set({EMR_SETBKMODE, EMR_SETBKCOLOR, EMR_SETTEXTCOLOR, EMR_SETTEXTALIGN, EMR_SETROP2, EMR_SETPOLYFILLMODE,
         EMR_SETSTRETCHBLTMODE, EMR_SETBRUSHORGEX},
        &TEmfPlayer::SetMode);
    set({EMR_CREATEPEN}, &TEmfPlayer::CreatePen);
    set({EMR_EXTCREATEPEN}, &TEmfPlayer::ExtCreatePen);
    set({EMR_CREATEBRUSHINDIRECT}, &TEmfPlayer::CreateBrush);
    set({EMR_CREATEDIBPATTERNBRUSHPT, EMR_CREATEMONOBRUSH}, &TEmfPlayer::CreatePatternBrush);
    set({EMR_EXTCREATEFONTINDIRECTW}, &TEmfPlayer::CreateFont);
    set({EMR_SELECTOBJECT}, &TEmfPlayer::Select);
    set({EMR_DELETEOBJECT}, &TEmfPlayer::Delete);
    set({EMR_MOVETOEX}, &TEmfPlayer::MoveTo);
    set({EMR_LINETO}, &TEmfPlayer::Line);
    set({EMR_RECTANGLE, EMR_ELLIPSE, EMR_ROUNDRECT, EMR_ARC, EMR_PIE, EMR_CHORD}, &TEmfPlayer::Box);
    set({EMR_SETPIXELV}, &TEmfPlayer::Pixel);
    set({EMR_POLYGON16, EMR_POLYLINE16, EMR_POLYBEZIER16, EMR_POLYLINETO16, EMR_POLYBEZIERTO16, EMR_POLYGON,
         EMR_POLYLINE, EMR_POLYBEZIER, EMR_POLYLINETO, EMR_POLYBEZIERTO},
        &TEmfPlayer::Poly);
    set({EMR_POLYPOLYGON16, EMR_POLYPOLYLINE16, EMR_POLYPOLYGON, EMR_POLYPOLYLINE}, &TEmfPlayer::PolyPoly);
    set({EMR_BEGINPATH, EMR_ENDPATH, EMR_CLOSEFIGURE, EMR_ABORTPATH, EMR_FILLPATH, EMR_STROKEPATH,
         EMR_STROKEANDFILLPATH, EMR_SELECTCLIPPATH},
        &TEmfPlayer::Path);
    set({EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT}, &TEmfPlayer::ClipRect);
    set({EMR_EXTSELECTCLIPRGN}, &TEmfPlayer::ClipRegion);
    set({EMR_FILLRGN}, &TEmfPlayer::FillRegion);
    set({EMR_PAINTRGN, EMR_INVERTRGN, EMR_FRAMERGN}, &TEmfPlayer::RegionRects);
    set({EMR_EXTTEXTOUTW, EMR_EXTTEXTOUTA}, &TEmfPlayer::ExtTextOut);
    set({EMR_SMALLTEXTOUT}, &TEmfPlayer::SmallTextOut);
    set({EMR_POLYTEXTOUTW}, &TEmfPlayer::PolyTextOut);
    set({EMR_GRADIENTFILL}, &TEmfPlayer::GradientFill);
    set({EMR_BITBLT, EMR_STRETCHBLT}, &TEmfPlayer::BitBlt);
    set({EMR_STRETCHDIBITS}, &TEmfPlayer::StretchDib);
    set({EMR_SETDIBITSTODEVICE}, &TEmfPlayer::DibToDevice);
    set({EMR_ALPHABLEND, EMR_TRANSPARENTBLT}, &TEmfPlayer::BlendBlt);
    return t;
  }();
  return type < table.size() ? table[type] : nullptr;
}

}  // namespace

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE emf, const RECT* rect) {
  // Returns FALSE only for missing arguments or an unreadable header. Once playback starts the
  // result is TRUE, even if single records were skipped.
  if (!dc || !emf || !rect) return FALSE;
  ENHMETAHEADER hdr;
  if (!GetEnhMetaFileHeader(emf, sizeof hdr, &hdr)) return FALSE;
  // Picture frame in the recording device's pixels, mapped onto the rectangle.
  const double pxX = hdr.szlMillimeters.cx > 0 ? double(hdr.szlDevice.cx) / (hdr.szlMillimeters.cx * 100.0) : 96 / 2540.0;
  const double pxY = hdr.szlMillimeters.cy > 0 ? double(hdr.szlDevice.cy) / (hdr.szlMillimeters.cy * 100.0) : 96 / 2540.0;
  // The frame is in hundredths of a millimetre. A device with 1920 pixels over 508 mm has 1920 /
  // 50800 pixels per unit, so a frame 2540 units wide is 96 pixels. If the header gives no
  // physical size, 96 pixels per inch is assumed.
  const double fl = hdr.rclFrame.Left * pxX, ft = hdr.rclFrame.Top * pxY;
  // In doubles: a damaged header's corners may lie further apart than an int spans.
  double fw = (double(hdr.rclFrame.Right) - hdr.rclFrame.Left) * pxX;
  double fh = (double(hdr.rclFrame.Bottom) - hdr.rclFrame.Top) * pxY;
  // An empty or reversed frame counts as one pixel, which keeps the divisions below from dividing
  // by zero.
  if (fw <= 0) fw = 1;
  if (fh <= 0) fh = 1;
  const double sx = rect->Width() / fw, sy = rect->Height() / fh;
  // The frame's top left corner lands on that of the rectangle. With a frame left of 10, a scale
  // of 2 and a rectangle starting at 50, the offset is 50 - 20 = 30, and 10 maps to 20 + 30 = 50.
  const TAffine placement{sx, 0, 0, sy, rect->Left - fl * sx, rect->Top - ft * sy};
  TEmfPlayer p(dc, placement);
  // Converts from pixels per 0.01 mm to pixels per mm. It has to be set before playback, since
  // Page reads it for the metric, English and twips modes.
  p.PixelsPerMM = pxX * 100;
  p.Objects.resize(std::max<std::size_t>(hdr.nHandles, 1));
  // Needed before the first record, because a picture may draw without setting any mapping of its
  // own. The target is put back when p goes out of scope.
  p.Apply(placement);
  p.Play(emf->Bits);
  return TRUE;
}

// ---- Windows metafiles ----------------------------------------------------------------------------

namespace {

// Plays Windows-format records: the window the records set (or the bounding box) is mapped onto
// the rectangle. Parameters are 16-bit words, points given y before x.
class TWmfPlayer : public TPlayerBase {
 public:
  // The base constructor runs first and samples the target while its mapping is still the
  // caller's; ApplyWindow then replaces that mapping. The bounding box serves as the window until
  // a record sets another, and a zero side becomes 1 since it is a divisor.
  TWmfPlayer(HDC dc, std::uint32_t objects, const RECT& bbox, const RECT& rect)
      : TPlayerBase(dc), Rect(rect), Org{bbox.Left, bbox.Top},
        Ext{bbox.Width() ? bbox.Width() : 1, bbox.Height() ? bbox.Height() : 1} {
    Objects.assign(std::max<std::uint32_t>(objects, 1), nullptr);
    Charsets.assign(Objects.size(), -1);
    ApplyWindow();
  }

  void Play(std::string_view data) {
    TWmfRecordReader records(data);
    while (records.Next()) Dispatch(records.Function(), records.Params());
  }

 private:
  using R = const TRecordView&;
  // Parameters are addressed by word index and read as signed 16-bit values. Color takes two words
  // starting at the given one.
  static int W(R r, std::size_t i) { return r.I16(2 * i); }
  static COLORREF Color(R r, std::size_t i) { return r.U32(2 * i); }

  // Parameters are stored in the reverse of the GDI call's order, which is why a rectangle is read
  // from word 3 down to word 0. A change of window goes through ApplyWindow so that what follows
  // is drawn with the new mapping.
  void Dispatch(std::uint32_t fn, R r) {
    switch (fn) {
      case 0x020B: Org = {W(r, 1), W(r, 0)}; return ApplyWindow();  // SETWINDOWORG
      case 0x020C: Ext = {W(r, 1), W(r, 0)}; return ApplyWindow();  // SETWINDOWEXT
      case 0x0103: return;  // SETMAPMODE: the placement decides
      case 0x0201: SetBkColor(DC, Color(r, 0)); return;
      case 0x0209: SetTextColor(DC, Color(r, 0)); return;
      case 0x0102: SetBkMode(DC, W(r, 0)); return;
      case 0x0104: SetROP2(DC, W(r, 0)); return;
      case 0x0106: SetPolyFillMode(DC, W(r, 0)); return;
      case 0x0107: SetStretchBltMode(DC, W(r, 0)); return;
      // The cast to 16 bits undoes the sign extension of W, so flags with the top bit set do not
      // spread into the upper half.
      case 0x012E: SetTextAlign(DC, static_cast<UINT>(static_cast<std::uint16_t>(W(r, 0)))); return;
      case 0x001E: return Save();
      case 0x0127: return Restore(W(r, 0));
      case 0x02FA: return CreatePen(r);
      case 0x02FC: return CreateBrush(r);
      case 0x02FB: return CreateFont(r);
      case 0x0142: return CreatePatternBrush(r);
      case 0x00F7:  // CREATEPALETTE
      case 0x06FF:  // CREATEREGION
      case 0x01F9:  // CREATEPATTERNBRUSH
        return AddObject(CreateSolidBrush(0));  // holds the slot; such objects draw nothing here
      case 0x012D: return Select(static_cast<std::uint16_t>(W(r, 0)));
      case 0x01F0: return Delete(static_cast<std::uint16_t>(W(r, 0)));
      case 0x0214: MoveToEx(DC, W(r, 1), W(r, 0), nullptr); return;
      case 0x0213: LineTo(DC, W(r, 1), W(r, 0)); return;
      case 0x041B: Rectangle(DC, W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x0418: Ellipse(DC, W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x061C: RoundRect(DC, W(r, 5), W(r, 4), W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x0817: Arc(DC, W(r, 7), W(r, 6), W(r, 5), W(r, 4), W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x081A: Pie(DC, W(r, 7), W(r, 6), W(r, 5), W(r, 4), W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x0830: Chord(DC, W(r, 7), W(r, 6), W(r, 5), W(r, 4), W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x041F: SetPixel(DC, W(r, 3), W(r, 2), Color(r, 0)); return;
      case 0x0416: IntersectClipRect(DC, W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x0415: ExcludeClipRect(DC, W(r, 3), W(r, 2), W(r, 1), W(r, 0)); return;
      case 0x0324:  // POLYGON
      case 0x0325: return Poly(r, fn == 0x0324);  // POLYLINE
      case 0x0538: return PolyPolygon(r);
      case 0x0521: return TextOut(r);
      case 0x0A32: return ExtTextOut(r);
      case 0x0F43: return StretchDib(r);
      case 0x0B41:  // DIBSTRETCHBLT
      case 0x0940: return DibBlt(r, fn == 0x0B41);  // DIBBITBLT
      default: return;  // the end, palettes, escapes and the rest draw nothing
    }
  }

  void ApplyWindow() {
    // The window's origin and extent are mapped onto the whole rectangle. With a rectangle at 20
    // that is 100 wide, a window origin of 1000 and an extent of 500, the scale is 0.2 and the
    // offset 20 - 200 = -180, so 1000 maps to 20 and 1500 to 120.
    const double sx = double(Rect.Width()) / (Ext.cx ? Ext.cx : 1), sy = double(Rect.Height()) / (Ext.cy ? Ext.cy : 1);
    // The window is already part of the placement passed to Apply, so State goes back to its
    // defaults and does not apply it again.
    State = TPageState{};
    Apply(TAffine{sx, 0, 0, sy, Rect.Left - Org.X * sx, Rect.Top - Org.Y * sy});
  }
  // Windows is pushed in step with the target's saved states, so that Restore can use one relative
  // count for both.
  void Save() {
    SaveDC(DC);
    Windows.emplace_back(Org, Ext);
  }
  void Restore(int rel) {
    // As in the enhanced player, only levels saved by the picture itself can be restored. The
    // count comes from a 16-bit word, so negating it cannot overflow.
    if (rel >= 0 || static_cast<std::size_t>(-rel) > Windows.size()) return;
    RestoreDC(DC, rel);
    const auto s = Windows[Windows.size() + rel];
    Windows.resize(Windows.size() + rel);
    Org = s.first;
    Ext = s.second;
    ApplyWindow();
  }

  // Objects take the lowest free index, as the format assigns them.
  void AddObject(HGDIOBJ obj, int fontCharset = -1) {
    // Later records refer to objects by these indexes, so the first gap has to be filled: with
    // slots 0 and 2 in use, the new object becomes number 1. The table grows only when there is no
    // gap.
    for (std::size_t i = 0; i < Objects.size(); ++i)
      if (!Objects[i]) {
        Objects[i] = obj;
        // Charsets runs parallel to Objects. Writing the entry even for a pen or brush clears the
        // character set of a font that held the slot before.
        Charsets.resize(Objects.size(), -1);
        Charsets[i] = fontCharset;
        return;
      }
    Objects.push_back(obj);
    Charsets.resize(Objects.size(), -1);
    Charsets.back() = fontCharset;
  }
  void CreatePen(R r) {
    LOGPEN lp;
    lp.lopnStyle = static_cast<std::uint16_t>(W(r, 0));
    // The width is stored as a point of two words, of which the second is not used, so the colour
    // starts at word 3.
    lp.lopnWidth = {W(r, 1), 0};
    lp.lopnColor = Color(r, 3);
    AddObject(CreatePenIndirect(&lp));
  }
  void CreateBrush(R r) {
    LOGBRUSH lb;
    lb.lbStyle = RecordBrushStyle(static_cast<std::uint16_t>(W(r, 0)));
    lb.lbColor = Color(r, 1);
    // The colour takes words 1 and 2, which puts the hatch at word 3.
    lb.lbHatch = static_cast<std::uint16_t>(W(r, 3));
    AddObject(CreateBrushIndirect(&lb));
  }
  void CreateFont(R r) {
    LOGFONTW lf;
    lf.lfHeight = W(r, 0);
    lf.lfWidth = W(r, 1);
    lf.lfEscapement = W(r, 2);
    lf.lfOrientation = W(r, 3);
    lf.lfWeight = W(r, 4);
    // Five words come first, then the eight byte fields at byte 10 and the face name from byte 18
    // up to a zero byte or the record's end. Name bytes are widened one by one.
    ReadFontBytes(r.Bytes, 10, lf);
    for (int i = 0; i < LF_FACESIZE - 1 && 18 + static_cast<std::size_t>(i) < r.Size(); ++i) {
      const auto c = r.U8(18 + static_cast<std::size_t>(i));
      if (!c) break;
      lf.lfFaceName[i] = c;
    }
    // The character set is stored with the font, because text records do not name one and Decode
    // needs it.
    AddObject(CreateFontIndirectW(&lf), lf.lfCharSet);
  }
  void CreatePatternBrush(R r) {
    const BITMAPINFO* bmi;
    const void* b;
    HBRUSH brush = nullptr;
    // The DIB starts after two words of parameters. Dib leaves header, colours and bits in
    // DibCopy, which is then loaded as a whole. If that fails, a grey brush takes the slot, so
    // that the numbering of later objects does not shift.
    if (Dib(r, 4, bmi, b)) {
      TBitmap pattern;
      if (pattern.LoadFromDIB(reinterpret_cast<const std::uint8_t*>(DibCopy.data()), DibCopy.size()))
        brush = ::CreatePatternBrush(static_cast<HBITMAP>(pattern.GetHandle()));
    }
    AddObject(brush ? brush : CreateSolidBrush(0x808080));
  }
  void Select(std::size_t i) {
    if (i >= Objects.size() || !Objects[i]) return;
    SelectObject(DC, Objects[i]);
    // Selecting a font also decides how later text bytes are decoded. Pens and brushes hold -1 and
    // leave the current character set alone.
    if (i < Charsets.size() && Charsets[i] >= 0) Charset = static_cast<BYTE>(Charsets[i]);
  }
  void Delete(std::size_t i) {
    if (i >= Objects.size() || !Objects[i]) return;
    DeleteObject(Objects[i]);
    // A null slot is free for the next AddObject.
    Objects[i] = nullptr;
  }

  void Poly(R r, bool polygon) {
    const int n = W(r, 0);
    // One word for the count and two for each point: 3 points need (1 + 6) * 2 = 14 bytes. Here
    // the points are stored x before y, unlike the single points of other records.
    if (n <= 0 || static_cast<std::size_t>(1 + 2 * n) * 2 > r.Size()) return;
    Pts.clear();
    for (int i = 0; i < n; ++i) Pts.push_back({W(r, 1 + 2 * i), W(r, 2 + 2 * i)});
    if (polygon) Polygon(DC, Pts.data(), n);
    else Polyline(DC, Pts.data(), n);
  }
  void PolyPolygon(R r) {
    const int polys = W(r, 0);
    if (polys <= 0 || static_cast<std::size_t>(1 + polys) * 2 > r.Size()) return;
    std::vector<INT> counts;
    std::size_t total = 0;
    for (int i = 0; i < polys; ++i) {
      // A negative count is taken as 0, so it can neither shrink the total nor reach GDI.
      counts.push_back(std::max(W(r, 1 + i), 0));
      total += static_cast<std::size_t>(counts.back());
    }
    const std::size_t first = 1 + polys;
    // The points follow the count word and the list of counts: with 2 polygons they start at word
    // 3. The sum of the counts must fit in the record before a point is read.
    if ((first + 2 * total) * 2 > r.Size()) return;
    Pts.clear();
    for (std::size_t i = 0; i < total; ++i) Pts.push_back({W(r, first + 2 * i), W(r, first + 2 * i + 1)});
    ::PolyPolygon(DC, Pts.data(), counts.data(), polys);
  }

  // Text bytes are in the code page of the selected font's character set.
  std::u16string Decode(std::string_view bytes) const {
    std::u16string text;
    // For symbol fonts, or if the conversion fails, each byte becomes the character of the same
    // number, so text.size() then equals the number of bytes.
    if (Charset == SYMBOL_CHARSET || !CodePageToUnicode(CharsetCodePage(Charset), 0, bytes, text)) {
      text.clear();
      for (char b : bytes) text.push_back(static_cast<std::uint8_t>(b));
    }
    return text;
  }
  void TextOut(R r) {  // count, string, y, x
    const int n = W(r, 0);
    // The string is padded to a whole word. With 5 bytes it takes 3 words, so y is word 4, x is
    // word 5, and the record needs at least 12 bytes.
    const std::size_t strWords = (static_cast<std::size_t>(std::max(n, 0)) + 1) / 2;
    if (n <= 0 || (1 + strWords + 2) * 2 > r.Size()) return;
    const std::u16string text = Decode(r.Sub(2, static_cast<std::size_t>(n)));
    TextOutW(DC, W(r, 1 + strWords + 1), W(r, 1 + strWords), text.data(), static_cast<int>(text.size()));
  }
  void ExtTextOut(R r) {  // y, x, count, options, [rect], string, [dx]
    const int y = W(r, 0), x = W(r, 1), n = W(r, 2);
    // Windows-format advances are single values.
    const UINT options = static_cast<std::uint16_t>(W(r, 3)) & ~ETO_PDY;
    // A position in words, not bytes. The rectangle is present only when one of its two options is
    // set, and it moves the string from word 4 to word 8.
    std::size_t pos = 4;
    RECT rc;
    const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
    if (hasRect) {
      rc = {W(r, 4), W(r, 5), W(r, 6), W(r, 7)};
      pos = 8;
    }
    if (n < 0 || pos * 2 + static_cast<std::size_t>(n) > r.Size()) return;
    const std::string_view bytes = r.Sub(pos * 2, static_cast<std::size_t>(n));
    const std::u16string text = Decode(bytes);
    pos += (static_cast<std::size_t>(n) + 1) / 2;
    // One advance per byte; a character made of two bytes takes the sum of both.
    std::vector<INT> dx;
    // The advances are optional: if the record is too short to hold one per byte, dx stays empty
    // and the font's own spacing is used.
    if ((pos + static_cast<std::size_t>(n)) * 2 <= r.Size()) {
      if (text.size() == static_cast<std::size_t>(n)) {
        for (int i = 0; i < n; ++i) dx.push_back(W(r, pos + static_cast<std::size_t>(i)));
      } else {
        std::size_t b = 0;
        for (std::size_t k = 0; k < text.size() && b < bytes.size(); ++k) {
          std::string one;
          // Each character is converted back to find out how many bytes it came from. Bytes of 1 +
          // 2 with advances 6, 5, 5 give 6 and 10. At least one byte is consumed per character, so
          // the walk moves on even if the conversion yields nothing.
          UnicodeToCodePage(CharsetCodePage(Charset), 0, std::u16string_view(text).substr(k, 1), one);
          INT sum = 0;
          for (std::size_t e = 0; e < std::max<std::size_t>(one.size(), 1) && b < bytes.size(); ++e, ++b)
            sum += W(r, pos + b);
          dx.push_back(sum);
        }
      }
    }
    // The advances are passed only if there is exactly one for each decoded character, since GDI
    // reads that many.
    ExtTextOutW(DC, x, y, options, hasRect ? &rc : nullptr, text.data(), static_cast<UINT>(text.size()),
                dx.size() == text.size() && !text.empty() ? dx.data() : nullptr);
  }

  // A packed DIB at a byte offset of the parameters, running to the record's end.
  bool Dib(R r, std::size_t byteOffset, const BITMAPINFO*& bmi, const void*& bits) {
    if (byteOffset + 40 > r.Size()) return false;
    const TRecordView h(r.Sub(byteOffset));
    const std::uint32_t hs = h.U32(0), bc = h.U16(14), used = h.U32(32), comp = h.U32(16);
    // A colour count of 0 means the full table for up to 8 bits per pixel, so 16 entries at 4
    // bits, and no table above that. With BI_BITFIELDS three colour masks stand in its place. At 4
    // bytes each, a 40-byte header with 16 colours gives 104 bytes before the pixels.
    std::size_t colors = used ? used : (bc <= 8 ? (1u << bc) : 0);
    if (comp == BI_BITFIELDS) colors = 3;
    const std::size_t cb = hs + colors * 4;
    if (hs < 40 || cb > h.Size()) return false;
    // What remains of the record after the colours counts as pixel data, and DibAt checks that it
    // is enough for the stated size.
    return DibAt(r.Bytes, static_cast<std::uint32_t>(byteOffset), static_cast<std::uint32_t>(cb),
                 static_cast<std::uint32_t>(byteOffset + cb), static_cast<std::uint32_t>(h.Size() - cb), bmi, bits,
                 DibCopy);
  }
  void StretchDib(R r) {  // rop, usage, sh, sw, sy, sx, dh, dw, dy, dx, DIB
    const BITMAPINFO* bmi;
    const void* b;
    // Eleven words of parameters, 22 bytes, come before the bitmap.
    if (!Dib(r, 22, bmi, b)) return;
    // The source origin is StretchDIBits's own (from the bottom row of a bottom-up bitmap).
    StretchDIBits(DC, W(r, 10), W(r, 9), W(r, 8), W(r, 7), W(r, 6), W(r, 5), W(r, 4), W(r, 3), b, bmi,
                  static_cast<UINT>(W(r, 2)), Color(r, 0));
  }
  // DIBSTRETCHBLT: rop, sh, sw, sy, sx, dh, dw, dy, dx, DIB; DIBBITBLT: rop, sy, sx, h, w, dy, dx, DIB.
  void DibBlt(R r, bool stretch) {
    // The raster operation takes two words, followed by eight more values when stretching and six
    // when not.
    const std::size_t fixedWords = stretch ? 10 : 8;
    const DWORD rop = Color(r, 0);
    if (r.Size() <= fixedWords * 2 + 2) {
      // No bitmap: a pattern fill (one more reserved word before the destination).
      if (stretch) PatBlt(DC, W(r, 10), W(r, 9), W(r, 8), W(r, 7), rop);
      else PatBlt(DC, W(r, 8), W(r, 7), W(r, 6), W(r, 5), rop);
      return;
    }
    const BITMAPINFO* bmi;
    const void* b;
    if (!Dib(r, fixedWords * 2, bmi, b)) return;
    // The height is negative for a top-down bitmap, while the row arithmetic below needs the
    // number of rows.
    const int ht = std::abs(static_cast<int>(bmi->bmiHeader.biHeight));
    if (stretch) {
      const int sh = W(r, 2), sy = W(r, 4);
      // The record counts source rows from the top, StretchDIBits from the bottom of a bottom-up
      // bitmap. With 50 rows, 20 of them starting at row 10 begin at 50 - 10 - 20 = 20.
      StretchDIBits(DC, W(r, 9), W(r, 8), W(r, 7), W(r, 6), W(r, 5), bmi->bmiHeader.biHeight > 0 ? ht - sy - sh : sy,
                    W(r, 3), sh, b, bmi, DIB_RGB_COLORS, rop);
    } else {
      const int hh = W(r, 4), sy = W(r, 2);
      // This record has one width and height for both sides, so the copy is not stretched apart
      // from the mapping.
      StretchDIBits(DC, W(r, 7), W(r, 6), W(r, 5), hh, W(r, 3), bmi->bmiHeader.biHeight > 0 ? ht - sy - hh : sy,
                    W(r, 5), hh, b, bmi, DIB_RGB_COLORS, rop);
    }
  }

  RECT Rect;
  // The current window, which starts as the bounding box. ApplyWindow has to follow each change to
  // it.
  TPoint Org;
  TSize Ext;
  std::vector<std::pair<TPoint, TSize>> Windows;  // saved by SAVEDC
  std::vector<int> Charsets;                       // of each object; -1 for all but fonts
  // The character set of the font selected last, used by Decode and for adding up advances in
  // ExtTextOut.
  BYTE Charset = DEFAULT_CHARSET;
  std::string DibCopy;
  std::vector<POINT> Pts;
};

}  // namespace

BOOL PlayWinMetaFile(HDC dc, const BYTE* data, UINT size, const RECT& bbox, const RECT& rect) {
  if (!dc || !data) return FALSE;
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  // 18 bytes is the size of the standard header, which holds the number of objects at byte 10.
  // That number only sets the initial size of the table, since AddObject can extend it.
  if (d.size() < 18) return FALSE;
  TWmfPlayer p(dc, LE16(d, 10), bbox, rect);
  p.Play(d);
  return TRUE;
}
