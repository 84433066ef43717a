/*
 * Wraps device-context drawing in font, pen and brush objects that make their handles on demand,
 * and in a canvas that selects them only when a drawing call needs them. A property change that
 * alters a handle goes through Changed, which drops the handle and then calls OnChange; the canvas
 * listens there and clears its matching valid flag. Drawing methods first call RequiredState,
 * which selects again whatever is flagged stale or was put back by RestoreDC. Fonts differ from
 * pens and brushes in that dropped handles are kept for reuse.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceBackend.h"
#include "platform/graphics/Pictures.h"

// The two special colours are tested before the sign, so they are not looked up as system colours.
// Any other negative value is a system colour whose index is the low byte; a plain colour loses
// its top byte, so 0x02FF8040 gives 0x00FF8040.
COLORREF ColorToRGB(TColor color) {
  if (color == clNone || color == clDefault) return 0;
  if (color < 0) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

std::uint32_t ColorToArgb(TColor color) {
  const COLORREF rgb = ColorToRGB(color);
  // COLORREF holds red in the low byte and the pixel holds blue there, so the channels swap:
  // 0x000080FF (red 255, green 128) becomes 0xFFFF8000.
  return 0xFF000000u | static_cast<std::uint32_t>(GetRValue(rgb)) << 16 |
         static_cast<std::uint32_t>(GetGValue(rgb)) << 8 | GetBValue(rgb);
}

// ---- shared base --------------------------------------------------------------------------------

TGraphicsObject::~TGraphicsObject() { FreeHandle(); }

void TGraphicsObject::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  // Cleared so that a second call, such as the destructor's, deletes nothing, and so that
  // GetHandle knows to make a new handle.
  FHandle = nullptr;
}

// The handle is dropped before the listener is told, so a listener that asks for the handle gets
// one made from the new properties.
void TGraphicsObject::Changed() {
  DropHandle();
  if (OnChange) OnChange(this);
}

// ---- font ---------------------------------------------------------------------------------------

TFont::TFont() = default;

// Deletes only the handles put aside; the current one is freed by the base destructor.
TFont::~TFont() {
  for (const TKeptHandle& k : FKept) DeleteObject(k.Handle);
}

// Puts the current handle aside under the properties it was made for. A handle received through
// SetHandle is freed instead, since FHandleLog does not describe it.
void TFont::DropHandle() {
  // A metafile being recorded writes where each font it saw is deleted, so while one records,
  // handles are freed at once as they always were: its records stay the same.
  if (!FHandle || !FHandleMade || TDeviceBackend::ObjectListeners.load(std::memory_order_acquire) > 0) {
    FreeHandle();
    return;
  }
  if (FKept.size() < MaxKeptHandles) {
    if (FKept.empty()) FKept.reserve(MaxKeptHandles);
    FKept.push_back({FHandleLog, FHandle, ++FKeptTick});
  } else {
    // The least recently used goes.
    TKeptHandle& oldest = *std::min_element(FKept.begin(), FKept.end(),
                                            [](const TKeptHandle& a, const TKeptHandle& b) { return a.Used < b.Used; });
    // Used is the tick at which a handle was put aside. With eight kept under ticks 1 to 8, the
    // next one dropped deletes the handle of tick 1 and takes its slot with tick 9.
    DeleteObject(oldest.Handle);
    oldest = {FHandleLog, FHandle, ++FKeptTick};
  }
  FHandle = nullptr;
}

// Finds a kept handle whose LOGFONT is equal byte for byte and hands it over, or returns null. The
// entry leaves the list, because a handle both current and kept would be deleted twice.
HGDIOBJ TFont::TakeKeptHandle(const LOGFONTW& lf) {
  for (TKeptHandle& k : FKept)
    if (std::memcmp(&k.Log, &lf, sizeof lf) == 0) {
      const HGDIOBJ h = k.Handle;
      // The last entry fills the gap; order in the list carries no meaning, as age is read from
      // Used.
      k = FKept.back();
      FKept.pop_back();
      return h;
    }
  return nullptr;
}

// Copies the properties but neither the handles nor OnChange, so each font keeps its own handles
// and its own listener. Changed runs once at the end, and the listener never sees a half-copied
// font.
void TFont::Assign(const TFont& s) {
  if (&s == this) return;
  FName = s.FName;
  FHeight = s.FHeight;
  FWidth = s.FWidth;
  FStyle = s.FStyle;
  FColor = s.FColor;
  FCharset = s.FCharset;
  FPitch = s.FPitch;
  FQuality = s.FQuality;
  FOrientation = s.FOrientation;
  FPixelsPerInch = s.FPixelsPerInch;
  Changed();
}

LOGFONTW TFont::GetLogFont() const {
  LOGFONTW lf;
  lf.lfHeight = FHeight;
  lf.lfWidth = FWidth;
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  // Only two weights can be asked for, since the font stores bold as a flag.
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic);
  lf.lfUnderline = FStyle.Contains(fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Indexed by TFontQuality, so the entries must stay in the order of that enum.
  static const BYTE qualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY, NONANTIALIASED_QUALITY,
                                   ANTIALIASED_QUALITY, CLEARTYPE_QUALITY, 6};
  lf.lfQuality = qualities[FQuality];
  lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // A name longer than LF_FACESIZE - 1 characters is cut to that length.
  const std::size_t n = std::min<std::size_t>(FName.size(), LF_FACESIZE - 1);
  std::copy_n(FName.begin(), n, lf.lfFaceName);
  return lf;
}

HFONT TFont::GetHandle() {
  if (!FHandle) {
    // The properties are recorded before the handle is looked up or made, because DropHandle later
    // files the handle under them.
    FHandleLog = GetLogFont();
    FHandle = TakeKeptHandle(FHandleLog);
    if (!FHandle) FHandle = CreateFontIndirectW(&FHandleLog);
    // Stays false when creation fails; FHandle is then null and the next call tries again.
    FHandleMade = FHandle != nullptr;
  }
  return FHandle;
}

void TFont::SetHandle(HFONT h) {
  LOGFONTW lf;
  // Checked before anything changes: a null handle, or one whose data is not a LOGFONT in size,
  // leaves the font as it was and is not taken over.
  if (!h || GetObjectW(h, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return;
  if (h == FHandle) return;
  // Must come before FHandleMade is cleared below, as that flag still tells whether the old handle
  // may be kept.
  DropHandle();
  // A handle of its own given back is owned once, as the current one.
  for (std::size_t i = 0; i < FKept.size(); ++i)
    if (FKept[i].Handle == h) {
      FKept[i] = FKept.back();
      FKept.pop_back();
      break;
    }
  FHandleMade = false;
  FName = std::u16string(lf.lfFaceName);
  FHeight = lf.lfHeight;
  FWidth = lf.lfWidth;
  FOrientation = lf.lfEscapement;
  FStyle.Clear();
  // Weights fold into the bold flag: 600 and up count as bold, 500 does not. A handle made later
  // from these properties has FW_BOLD or FW_NORMAL, not the weight given here.
  if (lf.lfWeight >= FW_SEMIBOLD) FStyle.Include(fsBold);
  if (lf.lfItalic) FStyle.Include(fsItalic);
  if (lf.lfUnderline) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  FHandle = h;
  // Calls the listener directly, because Changed would drop the handle just taken over.
  if (OnChange) OnChange(this);
}

void TFont::SetName(const UnicodeString& v) {
  if (v.empty() || v == FName) return;
  FName = v;
  Changed();
}

// MulDiv rounds to the nearest whole number: height -11 at 96 pixels per inch is 8.25 points and
// gives 8, and SetSize(8) gives 10.67, so -11 again. A positive height, which means cell height
// rather than character height, gives a negative size.
int TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetHeight(int v) {
  if (v == FHeight) return;
  FHeight = v;
  Changed();
}

void TFont::SetStyle(TFontStyles v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}

void TFont::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  // The colour is no part of a LOGFONT, so the handle stays; the listener is told so that the
  // canvas sets its text colour again.
  if (OnChange) OnChange(this);
}

void TFont::SetCharset(TFontCharset v) {
  if (v == FCharset) return;
  FCharset = v;
  Changed();
}

void TFont::SetPitch(TFontPitch v) {
  if (v == FPitch) return;
  FPitch = v;
  Changed();
}

void TFont::SetQuality(TFontQuality v) {
  if (v == FQuality) return;
  FQuality = v;
  Changed();
}

void TFont::SetOrientation(int v) {
  if (v == FOrientation) return;
  FOrientation = v;
  Changed();
}

void TFont::SetWidth(int v) {
  if (v == FWidth) return;
  FWidth = v;
  Changed();
}

void TFont::SetPixelsPerInch(int v) {
  // Neither drops the handle nor notifies, since Height alone decides the font made. Height -11
  // reads as size 8 at 96 pixels per inch and as 4 at 192. Refusing zero and below keeps the
  // divisor in GetSize valid.
  if (v > 0) FPixelsPerInch = v;
}

// ---- pen ----------------------------------------------------------------------------------------

void TPen::Assign(const TPen& s) {
  if (&s == this) return;
  FColor = s.FColor;
  FWidth = s.FWidth;
  FStyle = s.FStyle;
  FMode = s.FMode;
  Changed();
}

HPEN TPen::GetHandle() {
  if (!FHandle) {
    // Indexed by TPenStyle, so the order must match the enum. psUserStyle is drawn solid, and the
    // last entry is not reached because psAlternate takes the branch below.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL,
                                 PS_INSIDEFRAME, PS_SOLID, PS_ALTERNATE};
    if (FStyle == psAlternate) {
      LOGBRUSH lb{BS_SOLID, ColorToRGB(FColor), 0};
      // The alternate style exists only for cosmetic pens, which are one pixel wide, so FWidth is
      // not used here.
      FHandle = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    } else {
      FHandle = CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor));
    }
  }
  return FHandle;
}

void TPen::SetHandle(HPEN h) {
  LOGPEN lp;
  // Everything is checked before the old handle is freed; giving the pen its own current handle
  // changes nothing.
  if (!h || GetObjectW(h, sizeof lp, &lp) != static_cast<int>(sizeof lp) || h == FHandle) return;
  FreeHandle();
  FHandle = h;
  FColor = static_cast<TColor>(lp.lopnColor);
  FWidth = lp.lopnWidth.X;
  // The mask leaves only the dash style, without the end cap, join and type bits; a style not
  // listed becomes solid.
  switch (lp.lopnStyle & PS_STYLE_MASK) {
    case PS_DASH: FStyle = psDash; break;
    case PS_DOT: FStyle = psDot; break;
    case PS_DASHDOT: FStyle = psDashDot; break;
    case PS_DASHDOTDOT: FStyle = psDashDotDot; break;
    case PS_NULL: FStyle = psClear; break;
    case PS_INSIDEFRAME: FStyle = psInsideFrame; break;
    default: FStyle = psSolid; break;
  }
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}

void TPen::SetWidth(int v) {
  if (v < 0 || v == FWidth) return;
  FWidth = v;
  Changed();
}

void TPen::SetStyle(TPenStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}

void TPen::SetMode(TPenMode v) {
  if (v == FMode) return;
  FMode = v;
  // The mode is not part of the pen handle but is set on the context by RequiredState, so
  // notifying is enough.
  if (OnChange) OnChange(this);
}

// ---- brush --------------------------------------------------------------------------------------

void TBrush::Assign(const TBrush& s) {
  if (&s == this) return;
  FColor = s.FColor;
  FStyle = s.FStyle;
  FHasPattern = s.FHasPattern;
  std::memcpy(FPattern, s.FPattern, sizeof FPattern);
  Changed();
}

HBRUSH TBrush::GetHandle() {
  if (!FHandle) {
    // A pattern wins over the style and colour until SetColor, SetStyle or SetHandle clears the
    // flag.
    if (FHasPattern) {
      FHandle = CreatePattern8x8Brush(FPattern);
    } else {
      switch (FStyle) {
        case bsSolid: FHandle = CreateSolidBrush(ColorToRGB(FColor)); break;
        case bsClear: {
          LOGBRUSH lb{BS_NULL, 0, 0};
          FHandle = CreateBrushIndirect(&lb);
          break;
        }
        default: {
          // Indexed by TBrushStyle; the first two entries only fill the places of bsSolid and
          // bsClear, which are handled above.
          static const int hatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS,
                                        HS_DIAGCROSS};
          FHandle = CreateHatchBrush(hatches[FStyle], ColorToRGB(FColor));
        }
      }
    }
  }
  return FHandle;
}

void TBrush::SetHandle(HBRUSH h) {
  LOGBRUSH lb;
  if (!h || GetObjectW(h, sizeof lb, &lb) != static_cast<int>(sizeof lb) || h == FHandle) return;
  FreeHandle();
  FHandle = h;
  FColor = static_cast<TColor>(lb.lbColor);
  FHasPattern = false;
  // The hatch codes run from 0 to 5 in the same order as the styles from bsHorizontal on, so hatch
  // 4 becomes bsCross. A larger code is held at 5, bsDiagCross, to stay inside the enum.
  if (lb.lbStyle == BS_NULL)
    FStyle = bsClear;
  else if (lb.lbStyle == BS_HATCHED)
    FStyle = static_cast<TBrushStyle>(bsHorizontal + std::min<std::uintptr_t>(lb.lbHatch, 5));
  else
    FStyle = bsSolid;
  if (OnChange) OnChange(this);
}

void TBrush::SetColor(TColor v) {
  // While a pattern is set, even the same colour counts as a change, because it ends the pattern.
  if (v == FColor && !FHasPattern) return;
  FColor = v;
  FHasPattern = false;
  // A clear brush shows no colour, so giving it a new one makes it solid.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
  if (v == FStyle && !FHasPattern) return;
  FStyle = v;
  FHasPattern = false;
  Changed();
}

void TBrush::SetPattern(const BYTE rows[8]) {
  std::memcpy(FPattern, rows, sizeof FPattern);
  FHasPattern = true;
  Changed();
}

// ---- canvas -------------------------------------------------------------------------------------

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  // The listeners capture this, which holds because the canvas owns all three objects.
  FFont->OnChange = [this](TObject* o) { FontChanged(o); };
  FPen->OnChange = [this](TObject* o) { PenChanged(o); };
  FBrush->OnChange = [this](TObject* o) { BrushChanged(o); };
}

TCanvas::TCanvas(HDC dc) : TCanvas() { SetHandle(dc); }

// Runs before the font, pen and brush are destroyed, so the context is not left holding handles
// they are about to delete.
TCanvas::~TCanvas() { SetHandle(nullptr); }

// Puts stock objects in the context in place of the canvas's own. One valid flag is enough to
// replace all three, and with none set the context is left alone.
void TCanvas::DeselectHandles() {
  if (!FHandle) return;
  if (FState.Contains(csPenValid) || FState.Contains(csBrushValid) || FState.Contains(csFontValid)) {
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
    SelectObject(FHandle, GetStockObject(WHITE_BRUSH));
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
  FState.Exclude(csPenValid).Exclude(csBrushValid).Exclude(csFontValid);
}

HDC TCanvas::GetHandle() {
  // Formatting asks for the handle several times for every piece of text it measures; nearly
  // always everything is selected already.
  static constexpr TCanvasState All{csHandleValid, csFontValid, csPenValid, csBrushValid};
  // The flags alone are not enough: a RestoreDC made outside the canvas changes the selection
  // without clearing them, and only the restore count shows it.
  if (FHandle && All.SubsetOf(FState) && GetDCRestoreCount(FHandle) == FRestoreCount) return FHandle;
  RequiredState(All);
  return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == FHandle) return;
  // Needs the old FHandle and the old flags, so it comes before both are replaced.
  DeselectHandles();
  FHandle = dc;
  FState.Clear();
  if (dc) {
    FState.Include(csHandleValid);
    FRestoreCount = GetDCRestoreCount(dc);
    // Sizes in points follow the new context's resolution, while the font's Height, and so its
    // handle, stays as it is.
    FFont->SetPixelsPerInch(GetDeviceCaps(dc, LOGPIXELSY));
  }
}

// Brings the context up to the states asked for and touches only those not yet valid. CreateHandle
// does nothing in this class, so without a context the call returns with FHandle still null.
void TCanvas::RequiredState(TCanvasState req) {
  if (req.Contains(csHandleValid) && !FHandle) CreateHandle();
  if (!FHandle) return;
  // A state put back in the context (RestoreDC) may hold other objects and colours than those
  // the canvas selected: its own are selected again before it draws.
  if (const std::uint64_t restores = GetDCRestoreCount(FHandle); restores != FRestoreCount) {
    FRestoreCount = restores;
    FState.Exclude(csFontValid).Exclude(csPenValid).Exclude(csBrushValid);
  }
  if (req.Contains(csFontValid) && !FState.Contains(csFontValid)) {
    SelectObject(FHandle, FFont->GetHandle());
    // Text colour shares the font's flag, which is why a change of colour alone also clears
    // csFontValid.
    SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
    FState.Include(csFontValid);
  }
  if (req.Contains(csPenValid) && !FState.Contains(csPenValid)) {
    SelectObject(FHandle, FPen->GetHandle());
    // Indexed by TPenMode, in the order of that enum.
    static const int rops[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT,
                               R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    SetROP2(FHandle, rops[FPen->GetMode()]);
    FState.Include(csPenValid);
  }
  if (req.Contains(csBrushValid) && !FState.Contains(csBrushValid)) {
    SelectObject(FHandle, FBrush->GetHandle());
    // The brush also sets the background colour and mode, which fill behind text and in the gaps
    // of dashed lines and hatches. Only a solid style paints them; the others leave what is
    // underneath.
    SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
    SetBkMode(FHandle, FBrush->GetStyle() == bsSolid ? OPAQUE : TRANSPARENT);
    FState.Include(csBrushValid);
  }
}

// Takes the old font out of the context, as its handle has already been dropped by then or no
// longer matches. With the flag clear there is nothing to undo, and the next RequiredState selects
// the new one.
void TCanvas::FontChanged(TObject*) {
  if (FHandle && FState.Contains(csFontValid)) {
    FState.Exclude(csFontValid);
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
}

void TCanvas::PenChanged(TObject*) {
  if (FHandle && FState.Contains(csPenValid)) {
    FState.Exclude(csPenValid);
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
  }
}

void TCanvas::BrushChanged(TObject*) {
  if (FHandle && FState.Contains(csBrushValid)) {
    FState.Exclude(csBrushValid);
    SelectObject(FHandle, GetStockObject(WHITE_BRUSH));
  }
}

TPoint TCanvas::GetPenPos() {
  RequiredState({csHandleValid});
  POINT p;
  if (FHandle) GetCurrentPositionEx(FHandle, &p);
  return p;
}

TColor TCanvas::GetPixel(int x, int y) {
  RequiredState({csHandleValid});
  const COLORREF c = ::GetPixel(FHandle, x, y);
  // CLR_INVALID, returned for a point outside the clipping region, becomes clNone rather than a
  // colour.
  return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  RequiredState({csHandleValid, csPenValid});
  ::SetPixel(FHandle, x, y, ColorToRGB(c));
}

void TCanvas::MoveTo(int x, int y) {
  RequiredState({csHandleValid});
  ::MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  // The brush is required though nothing is filled: the gaps of a dashed pen take the background
  // colour and mode set with it.
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(FHandle, x, y);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Rectangle(FHandle, x1, y1, x2, y2);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Ellipse(FHandle, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polygon(FHandle, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polyline(FHandle, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Arc(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Pie(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Chord(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::FillRect(const TRect& r) {
  // The brush handle is passed directly, but the state is still needed for the background behind a
  // hatch.
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(FHandle, &r, FBrush->GetHandle());
}

void TCanvas::FrameRect(const TRect& r) {
  RequiredState({csHandleValid, csBrushValid});
  ::FrameRect(FHandle, &r, FBrush->GetHandle());
}

void TCanvas::DrawFocusRect(const TRect& r) {
  RequiredState({csHandleValid, csBrushValid});
  ::DrawFocusRect(FHandle, &r);
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text) {
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ::ExtTextOutW(FHandle, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  // Leaves the pen position at the right end of the text, so that text 40 wide written at x 10
  // leaves it at 50. The y stays that of the call.
  MoveTo(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const UnicodeString& text) {
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // ETO_OPAQUE fills the whole rectangle with the background colour, which is the brush's,
  // whatever the background mode. With a clear brush only the glyphs are drawn, clipped to the
  // rectangle.
  const UINT opts = ETO_CLIPPED | (FBrush->GetStyle() != bsClear ? ETO_OPAQUE : 0);
  ::ExtTextOutW(FHandle, x, y, opts, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

TSize TCanvas::TextExtent(const UnicodeString& text) {
  RequiredState({csHandleValid, csFontValid});
  SIZE s;
  // Without a context, or when measuring fails, the size is zero, so TextWidth and TextHeight give
  // 0.
  if (!FHandle || !GetTextExtentPoint32W(FHandle, text.c_str(), static_cast<int>(text.size()), &s)) return TSize();
  return s;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  RequiredState({csHandleValid});
  // Drawn at its own size, one picture pixel to one unit; the graphic receives the canvas and asks
  // it for whatever else it needs.
  graphic->Draw(*this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  RequiredState({csHandleValid});
  graphic->Draw(*this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  // The destination's brush is selected because a raster operation in CopyMode may combine it with
  // the pixels.
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  source.RequiredState({csHandleValid, csBrushValid});
  ::StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), source.FHandle, src.Left, src.Top,
               src.Width(), src.Height(), FCopyMode);
}
