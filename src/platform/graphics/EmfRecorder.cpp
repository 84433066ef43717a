/*
 * Records GDI drawing as an enhanced metafile. TEmfRecorder is told of object, state and drawing
 * events on a device context, turns them into records and hands these to TEmfWriter, which
 * collects the bytes, the record count and the union of the drawn bounds. Created objects live in
 * numbered slots: a create record must precede the select that names its slot, and a deleted slot
 * may be used again. Closing the recorder adds the end record and builds the header last, since it
 * holds totals known only then. After that, further events are ignored. The two functions at the
 * end tie a recorder to a device context and turn its bytes into a metafile handle.
 */
#include "platform/graphics/EmfRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/FontEngine.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/MetafileRecords.h"

// ---- TEmfWriter -----------------------------------------------------------------------------------

namespace {
// Bytes of the fixed part of the header record: 100 bytes up to the OpenGL flag, plus 8 for the
// device size in micrometres. The description text starts right after it, so this is also its
// offset.
constexpr std::size_t HeaderSize = 108;
}

// Reserves the header's place with zeros. The placeholder keeps FData.size() equal to the file
// size without the description; Finish drops these bytes and puts the real header in their stead.
TEmfWriter::TEmfWriter() : FData(HeaderSize, '\0') {}

void TEmfWriter::Put32(std::string& s, std::uint32_t v) { PutLE32(s, v); }
void TEmfWriter::Put16(std::string& s, std::uint32_t v) { PutLE16(s, v); }
void TEmfWriter::PutRect(std::string& s, const TRect& r) {
  PutLE32(s, static_cast<std::uint32_t>(r.Left));
  PutLE32(s, static_cast<std::uint32_t>(r.Top));
  PutLE32(s, static_cast<std::uint32_t>(r.Right));
  PutLE32(s, static_cast<std::uint32_t>(r.Bottom));
}
// Copies the bit pattern through memcpy, because a value cast would turn 0.5 into 0 instead of
// storing its IEEE bytes.
void TEmfWriter::PutFloat(std::string& s, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  PutLE32(s, v);
}

// Appends one record: type, total size, payload, zero padding. The size counts the 8 bytes of type
// and size themselves and must be a multiple of 4, as a player steps from record to record by it.
// A payload of 5 bytes is padded to 8 and gives a size of 16.
void TEmfWriter::Add(DWORD type, const std::string& payload) {
  const std::size_t padded = (payload.size() + 3) & ~std::size_t(3);
  PutLE32(FData, type);
  PutLE32(FData, static_cast<std::uint32_t>(8 + padded));
  FData += payload;
  FData.append(padded - payload.size(), '\0');
  ++FRecords;
}

// Grows the union of the drawn bounds. Edges are inclusive, so a rectangle with Left equal to
// Right is one pixel wide and counts, while one with Right below Left is empty and is skipped.
void TEmfWriter::AddBounds(const TRect& r) {
  if (r.Right < r.Left || r.Bottom < r.Top) return;
  if (!FHasBounds) {
    FBounds = r;
    FHasBounds = true;
    return;
  }
  FBounds.Left = std::min(FBounds.Left, r.Left);
  FBounds.Top = std::min(FBounds.Top, r.Top);
  FBounds.Right = std::max(FBounds.Right, r.Right);
  FBounds.Bottom = std::max(FBounds.Bottom, r.Bottom);
}

// Ends the metafile and returns its bytes. It appends the end record to FData, so it may run just
// once per writer; TEmfRecorder::Close guards that with FClosed. The end record has to be added
// before the header is built, because the header's size and record count include it.
std::string TEmfWriter::Finish(const TRect& frame, TSize device, TSize mm, int handles,
                               const std::u16string& description) {
  // EMR_EOF: no palette entries, offset to them, and the record size again.
  std::string eof;
  PutLE32(eof, 0);
  PutLE32(eof, 16);
  // 8 bytes of type and size plus the 12 bytes of this payload.
  PutLE32(eof, 20);
  Add(EMR_EOF, eof);
  // The description as given, ended by a null (it normally ends with the null that follows the
  // second string's own).
  std::string desc;
  for (char16_t c : description) PutLE16(desc, c);
  const bool addNull = !description.empty() && description.back() != u'\0';
  if (addNull) PutLE16(desc, 0);
  // The header counts the description in UTF-16 units, including a null added here but not the
  // padding below, which only aligns the header record to 4 bytes.
  const std::size_t chars = description.size() + (addNull ? 1 : 0);
  const std::size_t descPadded = (desc.size() + 3) & ~std::size_t(3);
  desc.append(descPadded - desc.size(), '\0');
  std::string h;
  PutLE32(h, EMR_HEADER);
  PutLE32(h, static_cast<std::uint32_t>(HeaderSize + desc.size()));
  // With nothing drawn the bounds are written as an empty inclusive rectangle, whose right and
  // bottom lie below its left and top.
  PutRect(h, FHasBounds ? FBounds : TRect(0, 0, -1, -1));
  PutRect(h, frame);
  PutLE32(h, ENHMETA_SIGNATURE);
  PutLE32(h, 0x10000);
  // File size: FData still contains the header placeholder, so only the description has to be
  // added.
  PutLE32(h, static_cast<std::uint32_t>(FData.size() + desc.size()));
  // Add has counted every record but the header, which is put together here without it.
  PutLE32(h, static_cast<std::uint32_t>(FRecords + 1));
  // The handle count includes index 0, which stands for the metafile itself, so it is at least 1.
  PutLE16(h, static_cast<std::uint32_t>(std::max(handles, 1)));
  PutLE16(h, 0);
  PutLE32(h, static_cast<std::uint32_t>(chars));
  // An offset of 0 tells the reader that there is no description.
  PutLE32(h, description.empty() ? 0 : static_cast<std::uint32_t>(HeaderSize));
  PutLE32(h, 0);
  PutLE32(h, static_cast<std::uint32_t>(device.cx));
  PutLE32(h, static_cast<std::uint32_t>(device.cy));
  PutLE32(h, static_cast<std::uint32_t>(mm.cx));
  PutLE32(h, static_cast<std::uint32_t>(mm.cy));
  PutLE32(h, 0);  // no pixel format
  PutLE32(h, 0);
  PutLE32(h, 0);  // no OpenGL records
  // Millimetres times 1000: the same device size once more in micrometres.
  PutLE32(h, static_cast<std::uint32_t>(mm.cx * 1000));
  PutLE32(h, static_cast<std::uint32_t>(mm.cy * 1000));
  std::string out = h + desc;
  // Skips the placeholder, so the records follow the real header and its description directly.
  out.append(FData, HeaderSize, std::string::npos);
  return out;
}

// ---- TEmfRecorder ---------------------------------------------------------------------------------

namespace {

using W = TEmfWriter;

std::string PointBytes(LONG x, LONG y) {
  std::string s;
  W::Put32(s, static_cast<std::uint32_t>(x));
  W::Put32(s, static_cast<std::uint32_t>(y));
  return s;
}

std::string U32(std::uint32_t v) {
  std::string s;
  W::Put32(s, v);
  return s;
}

// Tells whether the points can go into the compact 16-bit records. One coordinate outside
// -32768..32767 forces the 32-bit form for the whole list, as a record has a single point format.
// An empty list fits.
bool Fits16(const std::vector<TPoint>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](const TPoint& p) {
    return p.X >= -32768 && p.X <= 32767 && p.Y >= -32768 && p.Y <= 32767;
  });
}

// Points as 16-bit pairs when small, else 32-bit pairs.
void PutPoints(std::string& s, const std::vector<TPoint>& pts, bool small) {
  for (const TPoint& p : pts) {
    if (small) {
      W::Put16(s, static_cast<std::uint16_t>(p.X));
      W::Put16(s, static_cast<std::uint16_t>(p.Y));
    } else {
      s += PointBytes(p.X, p.Y);
    }
  }
}

// Finds the index of a stock object, or -1 for other objects. Stock objects need no create record:
// the metafile names them by this index and the player uses its own.
int StockIndex(HGDIOBJ obj) {
  // The stock object numbers have a gap at 9, so that index is not asked for.
  for (int i = 0; i <= DC_PEN; ++i)
    if (i != 9 && GetStockObject(i) == obj) return i;
  return -1;
}

}  // namespace

// FSlots starts with one entry because slot 0 belongs to the metafile itself and is never given
// out. A resolution of zero or less becomes 96, which keeps the divisions in DrawText and Close
// valid. The frame is copied, so the caller's rectangle need not outlive the call; a null frame
// makes Close derive one from the drawn bounds.
TEmfRecorder::TEmfRecorder(TSize deviceSize, int ppiX, int ppiY, const TRect* frame, std::u16string description)
    : FSlots(1),
      FDevice(deviceSize),
      FPpiX(ppiX > 0 ? ppiX : 96),
      FPpiY(ppiY > 0 ? ppiY : 96),
      FHasFrame(frame != nullptr),
      FFrame(frame ? *frame : TRect()),
      FDescription(std::move(description)) {
  // Counted up here and down in the destructor; the two must stay paired for the count to match
  // the living recorders.
  ++ObjectListeners;
}

TEmfRecorder::~TEmfRecorder() { --ObjectListeners; }

// Returns the slot recorded for a handle, or 0 when there is none. Callers rule out a null handle
// first, since null would match a free slot or a temporary brush.
int TEmfRecorder::SlotOf(HGDIOBJ obj) const {
  for (std::size_t i = 1; i < FSlots.size(); ++i)
    if (FSlots[i].Obj == obj) return static_cast<int>(i);
  return 0;
}

// Hands out the lowest free slot, or adds one. A slot is free only when both its handle and its
// create bytes are empty: a temporary brush has no handle, and its bytes alone mark it as taken.
// The slot is not reserved here, so the caller must fill it before asking for another.
int TEmfRecorder::NewSlot() {
  for (std::size_t i = 1; i < FSlots.size(); ++i)
    if (!FSlots[i].Obj && FSlots[i].Create.empty()) return static_cast<int>(i);
  FSlots.emplace_back();
  // Highest slot ever used. It is not lowered on deletion, because the header must announce room
  // for the largest index that occurs in the records.
  FMaxSlot = std::max(FMaxSlot, static_cast<int>(FSlots.size()) - 1);
  return static_cast<int>(FSlots.size()) - 1;
}

void TEmfRecorder::SelectSlot(int slot) { FWriter.Add(EMR_SELECTOBJECT, U32(static_cast<std::uint32_t>(slot))); }

// Writes the delete record and clears the entry, so that NewSlot can give the same number to a
// later object.
void TEmfRecorder::DeleteSlot(int slot) {
  FWriter.Add(EMR_DELETEOBJECT, U32(static_cast<std::uint32_t>(slot)));
  FSlots[static_cast<std::size_t>(slot)] = TSlot{};
}

// Records the selection of an object, creating it in the metafile first if needed. The create
// bytes are built on each call and compared with those kept in the slot: equal bytes need only a
// select record, while different ones replace the slot. Returns false, with nothing written, for a
// null handle, an object that cannot be read, or a kind a metafile does not hold here.
bool TEmfRecorder::Select(const TDCState& dc, HGDIOBJ obj) {
  if (!obj) return false;
  const int stock = StockIndex(obj);
  if (stock >= 0) {
    // The high bit marks the number as a stock object index instead of a slot.
    FWriter.Add(EMR_SELECTOBJECT, U32(0x80000000u | static_cast<std::uint32_t>(stock)));
    return true;
  }
  DWORD type = 0;
  std::string create;
  const DWORD kind = GetObjectType(obj);
  if (kind == OBJ_PEN || kind == OBJ_EXTPEN) {
    LOGPEN lp;
    if (!GetObjectW(obj, sizeof lp, &lp)) return false;
    type = EMR_CREATEPEN;
    W::Put32(create, lp.lopnStyle);
    // The pen width is stored as a point of which only x counts.
    create += PointBytes(lp.lopnWidth.X, 0);
    W::Put32(create, lp.lopnColor);
  } else if (kind == OBJ_BRUSH) {
    LOGBRUSH lb;
    if (!GetObjectW(obj, sizeof lb, &lb)) return false;
    if ((lb.lbStyle == BS_PATTERN || lb.lbStyle == BS_DIBPATTERN || lb.lbStyle == BS_DIBPATTERNPT) &&
        dc.BrushInfo.Pattern.size() == 64) {
      // The 8x8 pattern as a 32-bit DIB.
      type = EMR_CREATEDIBPATTERNBRUSHPT;
      std::string bmi;
      W::Put32(bmi, 40);
      W::Put32(bmi, 8);
      // A negative height marks the rows as top-down, so the pattern goes out in the order it is
      // held.
      W::Put32(bmi, static_cast<std::uint32_t>(-8));
      W::Put16(bmi, 1);
      W::Put16(bmi, 32);
      for (int i = 0; i < 6; ++i) W::Put32(bmi, 0);
      std::string bits;
      for (DWORD c : dc.BrushInfo.Pattern) {
        // Monochrome patterns take their colors from the context at this moment: nonzero gives the
        // background color, zero the text color. If these colors change, the next selection yields
        // other create bytes and so a new brush record. The color then has its red and blue
        // swapped: 0x00332211 becomes 0x00112233, stored as bytes 33 22 11 00.
        const DWORD rgb = dc.BrushInfo.Mono ? (c ? dc.BkColor : dc.TextColor) : c;
        // 0x00BBGGRR into B, G, R, 0.
        W::Put32(bits, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
      }
      W::Put32(create, DIB_RGB_COLORS);
      // Offset of the bitmap header from the start of the record: 8 bytes of type and size, the
      // slot number, and the five values from the usage to the size of the bits.
      W::Put32(create, 32);
      W::Put32(create, static_cast<std::uint32_t>(bmi.size()));
      W::Put32(create, static_cast<std::uint32_t>(32 + bmi.size()));
      W::Put32(create, static_cast<std::uint32_t>(bits.size()));
      create += bmi + bits;
    } else {
      type = EMR_CREATEBRUSHINDIRECT;
      // Hatched and null brushes keep their style; others that reach this point are written as
      // solid in their color.
      W::Put32(create, lb.lbStyle == BS_HATCHED || lb.lbStyle == BS_NULL ? lb.lbStyle : BS_SOLID);
      W::Put32(create, lb.lbColor);
      W::Put32(create, static_cast<std::uint32_t>(lb.lbHatch));
    }
  } else if (kind == OBJ_FONT) {
    LOGFONTW lf;
    if (!GetObjectW(obj, sizeof lf, &lf)) return false;
    type = EMR_EXTCREATEFONTINDIRECTW;
    // The font goes out field by field, which fixes the byte order and leaves no padding between
    // fields: five 32-bit values, eight single bytes, then the face name in 16-bit units.
    for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
      W::Put32(create, static_cast<std::uint32_t>(v));
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
      create.push_back(static_cast<char>(b));
    for (int i = 0; i < LF_FACESIZE; ++i) W::Put16(create, lf.lfFaceName[i]);
  } else {
    return false;  // bitmaps, regions and palettes are not metafile objects
  }
  int slot = SlotOf(obj);
  if (slot && FSlots[static_cast<std::size_t>(slot)].Create != create) {
    // The handle was reused for another object: forget the old one.
    DeleteSlot(slot);
    slot = 0;
  }
  if (!slot) {
    slot = NewSlot();
    // Keeps the create bytes beside the handle, since a later selection of the same handle is
    // checked against them.
    FSlots[static_cast<std::size_t>(slot)] = TSlot{obj, create};
    std::string payload = U32(static_cast<std::uint32_t>(slot));
    FWriter.Add(type, payload + create);
  }
  SelectSlot(slot);
  return true;
}

// Creates and selects a brush that has no handle of its own, for a fill with an explicit brush.
// The slot holds a null handle, so SlotOf cannot find it by a real one; the caller must keep the
// returned number and pass it to DeleteSlot.
int TEmfRecorder::TempBrush(const TBrushInfo& b) {
  const int slot = NewSlot();
  std::string create;
  W::Put32(create, b.Style == BS_HATCHED || b.Style == BS_NULL ? b.Style : BS_SOLID);
  W::Put32(create, b.Color);
  W::Put32(create, static_cast<std::uint32_t>(b.Hatch));
  FSlots[static_cast<std::size_t>(slot)] = TSlot{nullptr, create};
  FWriter.Add(EMR_CREATEBRUSHINDIRECT, U32(static_cast<std::uint32_t>(slot)) + create);
  SelectSlot(slot);
  return slot;
}

void TEmfRecorder::ObjectSelected(const TDCState& dc, HGDIOBJ obj) {
  if (!FClosed) Select(dc, obj);
}

// Frees the slot of a deleted object. Handles can be reused, so a later object with the same
// handle then gets its own create record. Objects that were never selected have no slot and leave
// no record.
void TEmfRecorder::ObjectDeleted(HGDIOBJ obj) {
  if (FClosed || !obj) return;
  if (const int slot = SlotOf(obj)) DeleteSlot(slot);
}

// FDepth counts the open saves in the recording; Restored needs it to turn absolute levels into
// relative ones.
void TEmfRecorder::Saved(const TDCState&) {
  if (FClosed) return;
  ++FDepth;
  FWriter.Add(EMR_SAVEDC, {});
}

void TEmfRecorder::Restored(const TDCState&, int savedLevel) {
  if (FClosed) return;
  // Restore records hold a relative level. A negative level is relative already; a positive one
  // names a save counted from 1. With three saves open, level 2 gives 2 - 3 - 1 = -2, which undoes
  // saves 3 and 2 and leaves a depth of 1.
  const int rel = savedLevel < 0 ? savedLevel : savedLevel - FDepth - 1;
  // Levels that name no open save are dropped, so the recorded saves and restores stay balanced.
  if (rel >= 0 || FDepth + rel < 0) return;
  FDepth += rel;
  FWriter.Add(EMR_RESTOREDC, U32(static_cast<std::uint32_t>(rel)));
}

// Writes the new value of one attribute. The context must already hold that value when this is
// called, because it is read from there and not passed along.
void TEmfRecorder::StateChanged(const TDCState& dc, TDCChange what) {
  if (FClosed) return;
  switch (what) {
    case TDCChange::MapMode: FWriter.Add(EMR_SETMAPMODE, U32(static_cast<std::uint32_t>(dc.MapMode))); break;
    case TDCChange::WindowOrg: FWriter.Add(EMR_SETWINDOWORGEX, PointBytes(dc.WindowOrg.X, dc.WindowOrg.Y)); break;
    case TDCChange::WindowExt: FWriter.Add(EMR_SETWINDOWEXTEX, PointBytes(dc.WindowExt.cx, dc.WindowExt.cy)); break;
    case TDCChange::ViewportOrg: FWriter.Add(EMR_SETVIEWPORTORGEX, PointBytes(dc.ViewportOrg.X, dc.ViewportOrg.Y)); break;
    case TDCChange::ViewportExt: FWriter.Add(EMR_SETVIEWPORTEXTEX, PointBytes(dc.ViewportExt.cx, dc.ViewportExt.cy)); break;
    case TDCChange::WorldTransform: {
      std::string s;
      const XFORM& x = dc.WorldTransform;
      for (float f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) W::PutFloat(s, f);
      FWriter.Add(EMR_SETWORLDTRANSFORM, s);
      break;
    }
    case TDCChange::TextAlign: FWriter.Add(EMR_SETTEXTALIGN, U32(dc.TextAlign)); break;
    case TDCChange::BkMode: FWriter.Add(EMR_SETBKMODE, U32(static_cast<std::uint32_t>(dc.BkMode))); break;
    case TDCChange::BkColor: FWriter.Add(EMR_SETBKCOLOR, U32(dc.BkColor)); break;
    case TDCChange::TextColor: FWriter.Add(EMR_SETTEXTCOLOR, U32(dc.TextColor)); break;
    case TDCChange::Rop2: FWriter.Add(EMR_SETROP2, U32(static_cast<std::uint32_t>(dc.Rop2))); break;
    case TDCChange::PolyFillMode: FWriter.Add(EMR_SETPOLYFILLMODE, U32(static_cast<std::uint32_t>(dc.PolyFillMode))); break;
    case TDCChange::StretchBltMode:
      FWriter.Add(EMR_SETSTRETCHBLTMODE, U32(static_cast<std::uint32_t>(dc.StretchBltMode)));
      break;
    case TDCChange::BrushOrg: FWriter.Add(EMR_SETBRUSHORGEX, PointBytes(dc.BrushOrg.X, dc.BrushOrg.Y)); break;
    case TDCChange::MoveTo: FWriter.Add(EMR_MOVETOEX, PointBytes(dc.CurrentPos.X, dc.CurrentPos.Y)); break;
    case TDCChange::BeginPath: FWriter.Add(EMR_BEGINPATH, {}); break;
    case TDCChange::EndPath: FWriter.Add(EMR_ENDPATH, {}); break;
    case TDCChange::AbortPath: FWriter.Add(EMR_ABORTPATH, {}); break;
    case TDCChange::CloseFigure: FWriter.Add(EMR_CLOSEFIGURE, {}); break;
    case TDCChange::Clip: {
      // The clip as it now is, in device pixels: a region of rectangles, or none.
      std::string s;
      // No clip and an empty clip differ: no region data at all lifts the clipping, while a region
      // with zero rectangles clips everything away.
      if (!dc.HasClip) {
        W::Put32(s, 0);
        W::Put32(s, RGN_COPY);
      } else {
        std::string rgn;
        // Region header: its own size of 32, the type, the rectangle count, the bytes of the
        // rectangles at 16 each, and the bounding box.
        W::Put32(rgn, 32);
        W::Put32(rgn, 1);  // rectangles
        W::Put32(rgn, static_cast<std::uint32_t>(dc.ClipRects.size()));
        W::Put32(rgn, static_cast<std::uint32_t>(dc.ClipRects.size() * 16));
        W::PutRect(rgn, dc.ClipRects.empty() ? TRect() : dc.ClipBounds);
        for (const TRect& r : dc.ClipRects) W::PutRect(rgn, r);
        W::Put32(s, static_cast<std::uint32_t>(rgn.size()));
        W::Put32(s, RGN_COPY);
        s += rgn;
      }
      FWriter.Add(EMR_EXTSELECTCLIPRGN, s);
      break;
    }
    default:
      break;  // graphics mode and character extra have no record: drawing carries them
  }
}

// Maps a logical rectangle to device pixels and returns its bounding box with inclusive edges. All
// four corners are mapped, since under a rotation or mirroring any of them can be the extreme one.
// The extra margin is added after the mapping and so is in device pixels.
void TEmfRecorder::Bounds(const TDCState& dc, double x0, double y0, double x1, double y1, double extra, TRect& out) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
    double dx, dy;
    dc.LogicalToDevice.Map(x, y, dx, dy);
    minX = std::min(minX, dx);
    minY = std::min(minY, dy);
    maxX = std::max(maxX, dx);
    maxY = std::max(maxY, dy);
  }
  // Rounds outwards and takes 1 off the far edges to make them inclusive: a span from 10 to 20
  // covers pixels 10 to 19.
  out = TRect(static_cast<LONG>(std::floor(minX - extra)), static_cast<LONG>(std::floor(minY - extra)),
              static_cast<LONG>(std::ceil(maxX + extra)) - 1, static_cast<LONG>(std::ceil(maxY + extra)) - 1);
  // A span without extent would end before it starts, and AddBounds would ignore it. It is kept as
  // one pixel: 5 to 5 gives first 5 and last 4, then 5 and 5.
  if (out.Right < out.Left) out.Right = out.Left;
  if (out.Bottom < out.Top) out.Bottom = out.Top;
}

// For records that begin with their bounds; the same rectangle also goes into the bounds of the
// whole picture.
void TEmfRecorder::AddRecord(DWORD type, const TRect& bounds, const std::string& rest) {
  std::string s;
  W::PutRect(s, bounds);
  FWriter.Add(type, s + rest);
  FWriter.AddBounds(bounds);
}

// Records a fill as a bit block transfer without a source, using the brush selected in the
// recording at that point. The rectangle stays in logical units, as the player applies its own
// mapping; only the bounds are in device pixels.
void TEmfRecorder::PatBltRecord(const TDCState& dc, const TRect& r, DWORD rop) {
  TRect b;
  Bounds(dc, r.Left, r.Top, r.Right, r.Bottom, 0, b);
  std::string s;
  W::PutRect(s, b);
  W::Put32(s, static_cast<std::uint32_t>(r.Left));
  W::Put32(s, static_cast<std::uint32_t>(r.Top));
  W::Put32(s, static_cast<std::uint32_t>(r.Width()));
  W::Put32(s, static_cast<std::uint32_t>(r.Height()));
  W::Put32(s, rop);
  W::Put32(s, 0);
  W::Put32(s, 0);
  // Identity transform for the absent source.
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) W::PutFloat(s, f);
  for (int i = 0; i < 6; ++i) W::Put32(s, 0);  // no source bitmap
  FWriter.Add(EMR_BITBLT, s);
  FWriter.AddBounds(b);
}

// Shared form of the single-figure point records: bounds, point count, points. The type and the
// point format are both chosen from the same test, since the type tells the player how wide the
// coordinates are.
void TEmfRecorder::ShapePoints(DWORD type16, DWORD type32, const TDCState&, const std::vector<TPoint>& pts,
                               const TRect& b) {
  std::string s;
  W::PutRect(s, b);
  W::Put32(s, static_cast<std::uint32_t>(pts.size()));
  const bool small = Fits16(pts);
  PutPoints(s, pts, small);
  FWriter.Add(small ? type16 : type32, s);
  FWriter.AddBounds(b);
}

// Records one shape. Lines, curves, outlined shapes and path operations have records of their own
// and return from the switch; the remaining kinds are fills and fall through to the pattern block
// transfers below it. Shapes that carry fewer points than their record needs are left out.
void TEmfRecorder::DrawShape(const TDCState& dc, const TShapeRequest& r) {
  if (FClosed) return;
  // Device bounds of the outline, widened by the pen.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& fig : r.Outline)
    for (const auto& p : fig.Points) {
      minX = std::min(minX, p.X);
      minY = std::min(minY, p.Y);
      maxX = std::max(maxX, p.X);
      maxY = std::max(maxY, p.Y);
    }
  for (const TPoint& p : r.Points) {
    minX = std::min(minX, double(p.X));
    minY = std::min(minY, double(p.Y));
    maxX = std::max(maxX, double(p.X));
    maxY = std::max(maxY, double(p.Y));
  }
  // Without a single point the minimum still exceeds the maximum; the huge start values must not
  // reach the conversion to LONG.
  if (minX > maxX) minX = maxX = minY = maxY = 0;
  TRect b;
  // Half the pen width plus one pixel for rounding: a width of 3 widens each side by 2.5. A width
  // of 0 counts as 1.
  const double pen = r.Stroke && !dc.PenInfo.IsNull() ? std::max(1, dc.PenInfo.Width) / 2.0 + 1 : 0;
  if (r.DeviceUnits) {
    b = TRect(static_cast<LONG>(std::floor(minX)), static_cast<LONG>(std::floor(minY)),
              static_cast<LONG>(std::ceil(maxX)) - 1, static_cast<LONG>(std::ceil(maxY)) - 1);
  } else {
    Bounds(dc, minX, minY, maxX, maxY, pen, b);
  }
  const auto& P = r.Points;
  // Two consecutive points are the corners of a rectangle. The index is not checked here, so each
  // use first makes sure that there are enough points.
  auto rectOf = [&](std::size_t i) { return TRect(P[i].X, P[i].Y, P[i + 1].X, P[i + 1].Y); };
  switch (r.Kind) {
    case TShapeKind::LineTo:
      // Only the end point is stored; the line starts at the player's current position, which the
      // move records and earlier lines have set.
      if (!P.empty()) FWriter.Add(EMR_LINETO, PointBytes(P.back().X, P.back().Y));
      FWriter.AddBounds(b);
      return;
    case TShapeKind::Polyline: ShapePoints(EMR_POLYLINE16, EMR_POLYLINE, dc, P, b); return;
    case TShapeKind::PolylineTo: ShapePoints(EMR_POLYLINETO16, EMR_POLYLINETO, dc, P, b); return;
    case TShapeKind::Polygon: ShapePoints(EMR_POLYGON16, EMR_POLYGON, dc, P, b); return;
    case TShapeKind::PolyBezier: ShapePoints(EMR_POLYBEZIER16, EMR_POLYBEZIER, dc, P, b); return;
    case TShapeKind::PolyBezierTo: ShapePoints(EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, dc, P, b); return;
    case TShapeKind::PolyPolyline:
    case TShapeKind::PolyPolygon: {
      const bool gon = r.Kind == TShapeKind::PolyPolygon;
      const bool small = Fits16(P);
      std::string s;
      W::PutRect(s, b);
      W::Put32(s, static_cast<std::uint32_t>(r.Counts.size()));
      W::Put32(s, static_cast<std::uint32_t>(P.size()));
      // The lengths of the single figures come before one joint list of points, so the player can
      // cut the list apart again.
      for (int c : r.Counts) W::Put32(s, static_cast<std::uint32_t>(c));
      PutPoints(s, P, small);
      FWriter.Add(gon ? (small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON) : (small ? EMR_POLYPOLYLINE16 : EMR_POLYPOLYLINE), s);
      FWriter.AddBounds(b);
      return;
    }
    case TShapeKind::Rectangle:
    case TShapeKind::Ellipse:
      if (P.size() >= 2) {
        std::string s;
        W::PutRect(s, rectOf(0));
        FWriter.Add(r.Kind == TShapeKind::Rectangle ? EMR_RECTANGLE : EMR_ELLIPSE, s);
        FWriter.AddBounds(b);
      }
      return;
    case TShapeKind::RoundRect:
      if (P.size() >= 3) {
        std::string s;
        W::PutRect(s, rectOf(0));
        // The third point is the size of the corner ellipse, not a position.
        s += PointBytes(P[2].X, P[2].Y);
        FWriter.Add(EMR_ROUNDRECT, s);
        FWriter.AddBounds(b);
      }
      return;
    case TShapeKind::Arc:
    case TShapeKind::Pie:
    case TShapeKind::Chord:
      if (P.size() >= 4) {
        std::string s;
        W::PutRect(s, rectOf(0));
        // The last two points give the directions in which the arc starts and ends.
        s += PointBytes(P[2].X, P[2].Y) + PointBytes(P[3].X, P[3].Y);
        FWriter.Add(r.Kind == TShapeKind::Arc ? EMR_ARC : r.Kind == TShapeKind::Pie ? EMR_PIE : EMR_CHORD, s);
        FWriter.AddBounds(b);
      }
      return;
    case TShapeKind::SetPixel:
      if (!P.empty()) {
        FWriter.Add(EMR_SETPIXELV, PointBytes(P[0].X, P[0].Y) + U32(r.PixelColor));
        FWriter.AddBounds(b);
      }
      return;
    // The path records hold nothing but bounds: the path itself is what was recorded between the
    // begin and end path records.
    case TShapeKind::FillPath: AddRecord(EMR_FILLPATH, b, {}); return;
    case TShapeKind::StrokePath: AddRecord(EMR_STROKEPATH, b, {}); return;
    case TShapeKind::StrokeAndFillPath: AddRecord(EMR_STROKEANDFILLPATH, b, {}); return;
    case TShapeKind::FocusRect:
      return;  // focus feedback is never part of a picture
    default:
      break;
  }
  // Fills of rectangles and regions: each figure's box as a pattern block transfer, with an
  // explicit brush selected for the time of the fill.
  const DWORD rop = r.Kind == TShapeKind::InvertRect ? DSTINVERT : r.Kind == TShapeKind::PatBlt ? r.Rop3 : PATCOPY;
  int temp = 0;
  // Inverting the destination uses no brush. A temp of 0 means that no brush was made and the
  // selected one applies; slot 0 is never handed out, so the value is unambiguous.
  if (r.FillBrush && rop != DSTINVERT) temp = TempBrush(*r.FillBrush);
  // Undoes the logical-to-device mapping for shapes given in device units, because the fill record
  // takes logical coordinates. With a scale of 2 and an offset of 10, device x 30 gives 20 after
  // the offset, the determinant is 4, and 20 * 2 / 4 = 10. A matrix that cannot be inverted leaves
  // the point as it is.
  auto toLogical = [&](double x, double y, double& lx, double& ly) {
    if (!r.DeviceUnits) {
      lx = x;
      ly = y;
      return;
    }
    const TGdiMatrix& m = dc.LogicalToDevice;
    const double det = m.M11 * m.M22 - m.M12 * m.M21;
    if (det == 0) {
      lx = x;
      ly = y;
      return;
    }
    const double px = x - m.Dx, py = y - m.Dy;
    lx = (px * m.M22 - py * m.M21) / det;
    ly = (py * m.M11 - px * m.M12) / det;
  };
  // Plain rectangles in logical units are written from their own corner points, with no rounding;
  // everything else goes through the outline.
  if ((r.Kind == TShapeKind::FillRect || r.Kind == TShapeKind::PatBlt || r.Kind == TShapeKind::InvertRect) &&
      P.size() >= 2 && !r.DeviceUnits) {
    PatBltRecord(dc, rectOf(0), rop);
  } else {
    for (const auto& fig : r.Outline) {
      // A figure without points would leave the start values of the minimum and maximum in place.
      if (fig.Points.empty()) continue;
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const auto& p : fig.Points) {
        double lx, ly;
        toLogical(p.X, p.Y, lx, ly);
        x0 = std::min(x0, lx);
        y0 = std::min(y0, ly);
        x1 = std::max(x1, lx);
        y1 = std::max(y1, ly);
      }
      PatBltRecord(dc, TRect(static_cast<LONG>(std::lround(x0)), static_cast<LONG>(std::lround(y0)),
                             static_cast<LONG>(std::lround(x1)), static_cast<LONG>(std::lround(y1))),
                   rop);
    }
  }
  if (temp) {
    // The context's own brush is selected again before the temporary one is deleted, so the
    // recording does not delete a brush that is still in use and later fills find the right one.
    if (dc.Brush) Select(dc, dc.Brush);
    DeleteSlot(temp);
  }
}

namespace {

// The note a run of glyph indexes needs (see TGlyphRunNote): when a glyph is of a fallback face,
// or a cluster of the shaped characters is not one glyph whose face maps it to those characters.
// False when the indexes of the font's own face say all.
bool NoteOfGlyphRun(const TTextRequest& r, TGlyphRunNote& note) {
  const TFontInstance& f = *r.Font;
  // Nothing to note, and the faces[0] test further down needs at least one glyph.
  if (r.Glyphs.empty()) return false;
  note.Chars = r.Chars;
  std::vector<int> faces;  // the font's face of each family of the note
  for (const TPlacedGlyph& g : r.Glyphs) {
    // A face number outside the font's list counts as the font's own face, 0.
    const int face = g.Face >= 0 && g.Face < f.FaceCount() ? g.Face : 0;
    auto at = std::find(faces.begin(), faces.end(), face);
    if (at == faces.end()) {
      faces.push_back(face);
      note.Families.push_back(f.Face(face).Family);
      // push_back may move the elements, which would leave the iterator from the search invalid.
      at = faces.end() - 1;
    }
    // The note stores the position in its own list of families, not the font's face number. Glyphs
    // of faces 0, 3, 3, 0 give families for 0 and 3, and the indexes 0, 1, 1, 0.
    note.Face.push_back(static_cast<std::uint32_t>(at - faces.begin()));
    // Clusters that point outside the characters become -1.
    note.Cluster.push_back(g.Cluster >= 0 && static_cast<std::size_t>(g.Cluster) < r.Chars.size() ? g.Cluster : -1);
  }
  // A second face, or a single one that is not the font's own, cannot be told from the indexes
  // alone.
  if (faces.size() > 1 || faces[0] != 0) return true;
  if (r.Chars.empty()) return false;
  note.FindClusterEnds();
  for (std::size_t i = 0; i < r.Glyphs.size(); ++i) {
    const std::u16string_view text = note.ClusterText(i);
    // True when neither neighbour shares the cluster, meaning that one glyph stands for all of its
    // characters.
    const bool alone = (i == 0 || note.Cluster[i - 1] != note.Cluster[i]) &&
                       (i + 1 == r.Glyphs.size() || note.Cluster[i + 1] != note.Cluster[i]);
    // The single character of the cluster: a surrogate pair is joined, so D83D DE00 becomes
    // 0x10000 + 0xF400 + 0x200 = 0x1F600. Empty or longer text gives 0, which makes the note
    // necessary.
    const char32_t c = text.size() == 2 && text[0] >= 0xD800 && text[0] < 0xDC00
                           ? 0x10000 + ((char32_t(text[0]) - 0xD800) << 10) + (char32_t(text[1]) - 0xDC00)
                       : text.size() == 1 ? char32_t(text[0])
                                          : 0;
    if (!alone || c == 0 || f.Face(0).CharOf(r.Glyphs[i].Glyph) != c) return true;
  }
  return false;
}

}  // namespace

// Records a text run: first its bounds, then the choice between characters and glyph indexes, then
// an optional note, and last the text record itself. The bounds are an estimate from advance and
// font height, not from the glyph shapes.
void TEmfRecorder::DrawText(const TDCState& dc, const TTextRequest& r) {
  if (FClosed) return;
  // Bounds from the run's advance and the font's height.
  double h = 16;
  LOGFONTW lf;
  // A quarter is added to the font height, so a height of -12 gives 15. Without a readable font or
  // with height 0, the value of 16 stays.
  if (dc.Font && GetObjectW(dc.Font, sizeof lf, &lf) && lf.lfHeight != 0) h = std::abs(lf.lfHeight) * 1.25;
  // Pairs of advances raise (or lower) the later characters.
  double up = 0, down = 0;
  if (r.Options & ETO_PDY) {
    double y = 0;
    // The vertical steps are at the odd places. The last one only moves the position after the
    // final character, so it is left out: for 10, 5, 10, 5 just the first 5 counts.
    for (std::size_t i = 1; i + 2 < r.Dx.size(); i += 2) {
      y += r.Dx[i];
      up = std::max(up, y);
      down = std::min(down, y);
    }
  }
  TRect b;
  Bounds(dc, std::min(r.OriginX, r.OriginX + r.Width), r.OriginY - h - up, std::max(r.OriginX, r.OriginX + r.Width),
         r.OriginY + h / 2 - down, 1, b);
  if (r.HasRect && (r.Options & (ETO_OPAQUE | ETO_CLIPPED))) {
    TRect rb;
    Bounds(dc, r.Rect.Left, r.Rect.Top, r.Rect.Right, r.Rect.Bottom, 0, rb);
    if (r.Options & ETO_OPAQUE) {
      // An opaque rectangle is painted as a whole, also where it reaches beyond the text.
      b.Left = std::min(b.Left, rb.Left);
      b.Top = std::min(b.Top, rb.Top);
      b.Right = std::max(b.Right, rb.Right);
      b.Bottom = std::max(b.Bottom, rb.Bottom);
    }
  }
  // Glyph indexes name glyphs of the selected font's own face: a run that takes glyphs from
  // fallback faces, or draws a missing glyph for a character no face has, is recorded as the
  // glyphs' characters in drawing order with their advances, which every player draws from faces
  // that have them (or with the same missing glyph, the character kept). Right-to-left runs, and
  // glyphs that stand for no character of their own, keep the indexes.
  std::u16string text = r.Text;
  UINT options = r.Options;
  // Requires one glyph per unit of text, so that the advances still match when characters take the
  // place of indexes.
  if ((options & ETO_GLYPH_INDEX) && r.Font && r.Glyphs.size() == text.size() &&
      std::any_of(r.Glyphs.begin(), r.Glyphs.end(), [](const TPlacedGlyph& g) { return g.Face != 0 || g.Missing; })) {
    std::u16string chars;
    for (const TPlacedGlyph& g : r.Glyphs) {
      const char32_t c = g.Missing                                     ? g.Missing
                         : g.Face >= 0 && g.Face < r.Font->FaceCount() ? r.Font->Face(g.Face).CharOf(g.Glyph)
                                                                       : 0;
      // Stopping early leaves chars shorter than the text, and the length test below then keeps
      // the indexes. Characters above 0xFFFF are refused since they take two units and would shift
      // the advances; the ranges are those of right-to-left scripts and their presentation forms.
      if (c == 0 || c > 0xFFFF || (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
          (c >= 0xFE70 && c <= 0xFEFF))
        break;
      chars += static_cast<char16_t>(c);
    }
    if (chars.size() == text.size()) {
      text = chars;
      // The flag must go together with the replaced text, or the player would read characters as
      // glyph numbers. It also keeps the note below from being written.
      options &= ~static_cast<UINT>(ETO_GLYPH_INDEX);
    }
  }
  if ((options & ETO_GLYPH_INDEX) && r.Font && r.Glyphs.size() == text.size()) {
    TGlyphRunNote note;
    // The comment record goes directly before the text record that it describes.
    if (NoteOfGlyphRun(r, note)) FWriter.Add(EMR_GDICOMMENT, GlyphRunNotePayload(note));
  }
  const std::size_t n = text.size();
  // Offset of the string from the start of the record: 8 bytes of type and size and 68 bytes of
  // fixed fields. The string is padded to 4 bytes so that the advances after it are aligned: 3
  // characters take 6 bytes, padded to 8, and the advances start at 84.
  const std::size_t offString = 76;
  const std::size_t strBytes = ((n * 2) + 3) & ~std::size_t(3);
  const std::size_t offDx = offString + strBytes;
  std::string s;
  W::PutRect(s, b);
  W::Put32(s, static_cast<std::uint32_t>(dc.GraphicsMode));
  // Scale from page units to 0.01 mm, as recorded for compatible mode.
  const bool compat = dc.GraphicsMode == GM_COMPATIBLE;
  W::PutFloat(s, compat ? static_cast<float>(2540.0 / FPpiX / 100.0 * 100.0 / 100.0) : 0.f);
  W::PutFloat(s, compat ? static_cast<float>(2540.0 / FPpiY / 100.0 * 100.0 / 100.0) : 0.f);
  s += PointBytes(r.X, r.Y);
  W::Put32(s, static_cast<std::uint32_t>(n));
  W::Put32(s, static_cast<std::uint32_t>(offString));
  W::Put32(s, options);
  W::PutRect(s, r.HasRect ? r.Rect : TRect());
  W::Put32(s, static_cast<std::uint32_t>(offDx));
  for (char16_t c : text) W::Put16(s, c);
  s.append(strBytes - n * 2, '\0');
  // With pairs of advances there are two entries per character. Entries that the caller did not
  // supply are written as 0, so the array always has its full length.
  const std::size_t entries = (r.Options & ETO_PDY) ? 2 * n : n;
  for (std::size_t i = 0; i < entries; ++i)
    W::Put32(s, static_cast<std::uint32_t>(i < r.Dx.size() ? r.Dx[i] : 0));
  FWriter.Add(EMR_EXTTEXTOUTW, s);
  FWriter.AddBounds(b);
}

// Writes a bitmap with its destination and source rectangles. The pixels come from the caller's
// own bitmap or from the source surface; if neither has bits, no record is written and the bounds
// stay unchanged.
void TEmfRecorder::DibRecord(const TDCState& dc, const TImageRequest& r, const TRect& b) {
  (void)dc;
  // The header and bits: the caller's own for StretchDIBits, else the source pixels cropped.
  std::string bmi, bits;
  int srcX = r.Src.Left, srcY = r.Src.Top, srcW = r.Src.Width(), srcH = r.Src.Height();
  UINT usage = DIB_RGB_COLORS;
  if (r.Kind == TImageKind::StretchDIBits && r.Dib && r.DibBits) {
    srcX = r.DibSrc.Left, srcY = r.DibSrc.Top, srcW = r.DibSrc.Width(), srcH = r.DibSrc.Height();
    const BITMAPINFOHEADER& h = r.Dib->bmiHeader;
    const int bitCount = h.biBitCount;
    // Size of the color table behind the header: the stated count, or the full palette for up to 8
    // bits per pixel, which is 256 entries at 8 bits. With bit fields, three color masks stand
    // there instead.
    std::size_t colors = h.biClrUsed ? h.biClrUsed : (bitCount <= 8 ? (1u << bitCount) : 0);
    if (h.biCompression == BI_BITFIELDS) colors = 3;
    const std::size_t bmiSize = h.biSize + colors * 4;
    bmi.assign(reinterpret_cast<const char*>(r.Dib), bmiSize);
    // Rows are rounded up to 4 bytes: 5 pixels of 24 bits are 120 bits, which makes 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(std::abs(h.biWidth)) * bitCount + 31) / 32) * 4;
    bits.assign(static_cast<const char*>(r.DibBits), stride * static_cast<std::size_t>(std::abs(h.biHeight)));
    // The record keeps the call's own source origin: from the bottom row of a bottom-up bitmap.
    if (h.biHeight > 0) srcY = h.biHeight - (srcY + srcH);
  } else if (r.HasSource && r.Source.Bits) {
    const int bpp = r.Source.BitCount == 24 ? 24 : 32;
    // Clamping both corners to the surface keeps the row reads within it; a rectangle wholly
    // outside ends up with width or height 0.
    const int x0 = std::clamp(srcX, 0, r.Source.Width), y0 = std::clamp(srcY, 0, r.Source.Height);
    const int x1 = std::clamp(srcX + srcW, 0, r.Source.Width), y1 = std::clamp(srcY + srcH, 0, r.Source.Height);
    const int w = std::max(x1 - x0, 0), hgt = std::max(y1 - y0, 0);
    W::Put32(bmi, 40);
    W::Put32(bmi, static_cast<std::uint32_t>(w));
    W::Put32(bmi, static_cast<std::uint32_t>(hgt));  // bottom-up, as GDI writes it
    W::Put16(bmi, 1);
    W::Put16(bmi, static_cast<std::uint32_t>(bpp));
    W::Put32(bmi, BI_RGB);
    const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    W::Put32(bmi, static_cast<std::uint32_t>(stride * hgt));
    for (int i = 0; i < 4; ++i) W::Put32(bmi, 0);
    // Starts at the last row, because a positive height in the header means bottom-up rows.
    for (int y = y1 - 1; y >= y0; --y) {
      const std::size_t before = bits.size();
      bits.append(reinterpret_cast<const char*>(r.Source.Row(y)) + static_cast<std::size_t>(x0) * (bpp / 8),
                  static_cast<std::size_t>(w) * (bpp / 8));
      // Fills the row up to the stride, counted from where this row began.
      bits.append(stride - (bits.size() - before), '\0');
    }
    // The stored bits begin at the cropped corner, so the source origin is made relative to it.
    srcX -= x0;
    srcY -= y0;
    srcX = std::max(srcX, 0);
    srcY = std::max(srcY, 0);
    // Rows are bottom-up in the record: the source rectangle counts from the bottom.
    srcY = hgt - srcY - srcH;
    if (srcY < 0) srcY = 0;
  } else {
    return;
  }
  std::string s;
  W::PutRect(s, b);
  if (r.Kind == TImageKind::AlphaBlend || r.Kind == TImageKind::TransparentBlt) {
    // Offset of the bitmap header from the start of the record, whose 8 bytes of type and size are
    // included. It must equal the bytes written before the bitmap; a field added or removed below
    // changes it.
    const std::size_t fixed = 108;
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Left));
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Top));
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Width()));
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Height()));
    // Both records share one layout and differ in this value: the four bytes of the blend
    // function, with the operation lowest and the alpha format highest, or the color to leave out.
    if (r.Kind == TImageKind::AlphaBlend)
      W::Put32(s, static_cast<std::uint32_t>(r.Blend.BlendOp) | r.Blend.BlendFlags << 8 |
                      r.Blend.SourceConstantAlpha << 16 | static_cast<std::uint32_t>(r.Blend.AlphaFormat) << 24);
    else
      W::Put32(s, r.TransparentColor);
    W::Put32(s, static_cast<std::uint32_t>(srcX));
    W::Put32(s, static_cast<std::uint32_t>(srcY));
    for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) W::PutFloat(s, f);
    W::Put32(s, 0);
    W::Put32(s, usage);
    W::Put32(s, static_cast<std::uint32_t>(fixed));
    W::Put32(s, static_cast<std::uint32_t>(bmi.size()));
    W::Put32(s, static_cast<std::uint32_t>(fixed + bmi.size()));
    W::Put32(s, static_cast<std::uint32_t>(bits.size()));
    W::Put32(s, static_cast<std::uint32_t>(srcW));
    W::Put32(s, static_cast<std::uint32_t>(srcH));
    FWriter.Add(r.Kind == TImageKind::AlphaBlend ? EMR_ALPHABLEND : EMR_TRANSPARENTBLT, s + bmi + bits);
  } else {
    // As above, the fixed part with type and size, but for the shorter layout and different field
    // order of this record.
    const std::size_t fixed = 80;
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Left));
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Top));
    W::Put32(s, static_cast<std::uint32_t>(srcX));
    W::Put32(s, static_cast<std::uint32_t>(srcY));
    W::Put32(s, static_cast<std::uint32_t>(srcW));
    W::Put32(s, static_cast<std::uint32_t>(srcH));
    W::Put32(s, static_cast<std::uint32_t>(fixed));
    W::Put32(s, static_cast<std::uint32_t>(bmi.size()));
    W::Put32(s, static_cast<std::uint32_t>(fixed + bmi.size()));
    W::Put32(s, static_cast<std::uint32_t>(bits.size()));
    W::Put32(s, usage);
    W::Put32(s, r.Rop3);
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Width()));
    W::Put32(s, static_cast<std::uint32_t>(r.Dest.Height()));
    FWriter.Add(EMR_STRETCHDIBITS, s + bmi + bits);
  }
  FWriter.AddBounds(b);
}

void TEmfRecorder::DrawImage(const TDCState& dc, const TImageRequest& r) {
  if (FClosed) return;
  TRect b;
  Bounds(dc, r.Dest.Left, r.Dest.Top, r.Dest.Right, r.Dest.Bottom, 0, b);
  // Transfers without a source, such as plain fills, need no bitmap and are recorded as a pattern
  // transfer with the same raster operation.
  if (!r.HasSource && !(r.Kind == TImageKind::StretchDIBits && r.Dib)) {
    PatBltRecord(dc, r.Dest, r.Rop3);
    return;
  }
  DibRecord(dc, r, b);
}

// Finishes the recording and returns the metafile bytes; a second call returns an empty string.
// FClosed is set first and turns the later drawing and object events into no-ops.
std::string TEmfRecorder::Close() {
  if (FClosed) return {};
  FClosed = true;
  // Device size in millimetres: 1920 pixels at 96 per inch give 1920 * 254 / 960 = 508.
  const TSize mm(MulDiv(FDevice.cx, 254, FPpiX * 10), MulDiv(FDevice.cy, 254, FPpiY * 10));
  TRect frame = FFrame;
  if (!FHasFrame) {
    // From the drawn bounds, both edges inclusive.
    const TRect& bb = FWriter.HasBounds() ? FWriter.Bounds() : TRect(0, 0, 0, 0);
    // The frame is in hundredths of a millimetre. The right and bottom edges are inclusive, so 1
    // is added before scaling: pixels 0 to 95 at 96 per inch become 0 to 2540, one inch.
    frame = TRect(MulDiv(bb.Left, 2540, FPpiX), MulDiv(bb.Top, 2540, FPpiY), MulDiv(bb.Right + 1, 2540, FPpiX),
                  MulDiv(bb.Bottom + 1, 2540, FPpiY));
  }
  // Slots are counted from 0, so the number of handles is the highest slot plus 1.
  return FWriter.Finish(frame, FDevice, mm, FMaxSlot + 1, FDescription);
}

// ---- recording contexts ---------------------------------------------------------------------------

HDC CreateEnhMetaFileW(HDC refDC, LPCWSTR fileName, const RECT* frame, LPCWSTR description) {
  (void)fileName;  // written by CloseEnhMetaFile
  // Values for a call without a reference context; they also replace a size or resolution that the
  // context reports as zero or less.
  int w = 1920, h = 1080, ppiX = 96, ppiY = 96;
  if (refDC) {
    w = GetDeviceCaps(refDC, HORZRES);
    h = GetDeviceCaps(refDC, VERTRES);
    ppiX = GetDeviceCaps(refDC, LOGPIXELSX);
    ppiY = GetDeviceCaps(refDC, LOGPIXELSY);
    if (w <= 0 || h <= 0) w = 1920, h = 1080;
    if (ppiX <= 0 || ppiY <= 0) ppiX = ppiY = 96;
  }
  // Both strings of the description, each with its null, and the closing null.
  std::u16string desc;
  if (description) {
    // The description must be two null-terminated strings in a row: the second is read from just
    // behind the first one's null, even if the first is empty. "Paint" and "Cat" give 5 + 1 + 3 +
    // 1 + 1 = 11 units. Two empty strings count as no description.
    const std::u16string_view app(description);
    const std::u16string_view title(description + app.size() + 1);
    if (!app.empty() || !title.empty()) {
      desc.append(app);
      desc += u'\0';
      desc.append(title);
      desc += u'\0';
      desc += u'\0';
    }
  }
  auto rec = std::make_unique<TEmfRecorder>(TSize(w, h), ppiX, ppiY, frame, std::move(desc));
  // The context takes over the recorder, and CloseEnhMetaFile finds it again through the context.
  HDC dc = CreateBackendDC(std::move(rec), w, h, ppiX, ppiY, DT_METAFILE);
  return dc;
}

// Ends the recording and deletes the context. A context without a recorder behind it gives null
// and is left alone, still to be deleted by the caller.
HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  auto* rec = dynamic_cast<TEmfRecorder*>(GetDCBackend(dc));
  if (!rec) return nullptr;
  // The bytes are taken before DeleteDC, since the recorder was handed over to the context.
  // Closing first also means that events raised while the context is torn down add no records.
  const std::string bytes = rec->Close();
  DeleteDC(dc);
  return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
}
