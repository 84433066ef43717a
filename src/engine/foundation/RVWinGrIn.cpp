/*
 * Implements the drawing back-end with plain GDI calls on the canvas's device context. Most
 * methods forward one call; the substance is in the text part. Left-to-right text is measured by
 * cumulative extents, while bidirectional text goes through GetCharacterPlacementW, which gives
 * advances in drawing order and an order array that maps characters to drawing positions.
 * GetGlyphDX stores either result as per-character data, and TextOutWithDX later draws from it.
 * Where placement fails, the measuring methods drop to the extents path. TRVCharExtraOff takes the
 * character extra off the canvas during placement, and the code adds it to the advances itself.
 */
#include "engine/foundation/RVWinGrIn.h"

#include <algorithm>
#include <climits>
#include <new>

#include "engine/foundation/RVFuncs.h"
#include "platform/graphics/FontLineMetrics.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Printers.h"

namespace {

// Used for each placement call here, so that measuring, caret positions and drawing see the same
// reordering, shaping and ligatures.
constexpr DWORD PlacementFlags = GCP_REORDER | GCP_GLYPHSHAPE | GCP_LIGATE | GCP_DIACRITIC;

HDC DC(TCanvas* Canvas) { return Canvas->GetHandle(); }

// Height part of a placement result: 0 means the placement failed.
bool PlacementOk(DWORD r) { return (r >> 16) >= 1; }

// MaxExtent widened by the width of the invisible characters, without overflowing.
int WidenExtent(int MaxExtent, int Delta) {
  // INT_MAX stands for no limit and must survive unchanged; a Delta of -5 would otherwise turn it
  // into a real limit.
  if (MaxExtent == INT_MAX) return MaxExtent;
  long long v = static_cast<long long>(MaxExtent) + Delta;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Takes the class that placement reports for a character, not the character itself.
bool IsRTLClass(char c) { return c == GCPCLASS_HEBREW || c == GCPCLASS_ARABIC; }

}  // namespace

// ---- glyph data -------------------------------------------------------------------------------

bool TRVWinGlyphDXData::CheckOrder(int Length) const {
  // An order array of zeros alone is taken as not filled in, and GetGlyphDX then builds its
  // coordinates from extents. A run of one character has only the order 0, so it goes that way
  // too.
  if (Length <= 0) return true;
  for (int i = 0; i < Length && i < static_cast<int>(POrder.size()); ++i)
    if (POrder[i] != 0) return true;
  return false;
}

// Inverts POrder, from character to drawing position, into drawing position to character. POrder
// 1, 2, 0 gives 2, 0, 1. Where several characters share a position, as in a ligature, the last one
// wins; positions nobody claims stay -1.
void TRVWinGlyphDXData::FillReverseOrder(int Length) {
  POrderRev.assign(std::max(Length, 0), -1);
  for (int i = 0; i < Length && i < static_cast<int>(POrder.size()); ++i)
    if (POrder[i] >= 0 && POrder[i] < Length) POrderRev[POrder[i]] = i;
}

// Walks the drawing positions from left to right, so FillReverseOrder must have run first. With
// the reverse order 2, 0, 1 and advances 5, 6, 7, character 2 gets 0 to 5, character 0 gets 5 to
// 11 and character 1 gets 11 to 18. Characters that own no position keep -1.
void TRVWinGlyphDXData::FillCoordsBiDi(int Length) {
  PXL.assign(std::max(Length, 0), -1);
  PXR.assign(std::max(Length, 0), -1);
  int x = 0;
  for (int j = 0; j < Length && j < static_cast<int>(POrderRev.size()); ++j) {
    int i = POrderRev[j];
    if (i < 0) continue;
    PXL[i] = x;
    if (j < static_cast<int>(PDX.size())) x += PDX[j];
    PXR[i] = x;
  }
}

// Expects PDX to hold cumulative extents: 10, 25, 30 gives left edges 0, 10, 25 and the same
// values as right edges. Call it before MakeCharWidthsLTR.
void TRVWinGlyphDXData::FillCoordsLTR(int Length) {
  PXL.assign(std::max(Length, 0), 0);
  PXR.assign(std::max(Length, 0), 0);
  for (int i = 0; i < Length; ++i) {
    PXL[i] = i == 0 ? 0 : PDX[i - 1];
    PXR[i] = PDX[i];
  }
}

// The counterpart for PDX already turned into single widths: it adds them up itself, so 10, 15, 5
// gives right edges 10, 25, 30.
void TRVWinGlyphDXData::FillCoordsLTR2(int Length) {
  PXL.assign(std::max(Length, 0), 0);
  PXR.assign(std::max(Length, 0), 0);
  int x = 0;
  for (int i = 0; i < Length; ++i) {
    PXL[i] = x;
    x += PDX[i];
    PXR[i] = x;
  }
}

void TRVWinGlyphDXData::MakeCharWidthsLTR(int Length) {
  // Runs from the end so that PDX[i - 1] is still cumulative when it is subtracted: 10, 25, 30
  // becomes 10, 15, 5. A second call on the same data would spoil the widths.
  for (int i = Length - 1; i >= 1; --i) PDX[i] -= PDX[i - 1];
}

TRVCharExtraOff::TRVCharExtraOff(TRVGraphicInterface& GI, TCanvas* Canvas)
    : FGI(GI), FCanvas(Canvas), FExtra(GI.GetTextCharacterExtra(Canvas)) {
  // A zero extra needs no call here and none in the destructor. An object nested inside another
  // reads 0 from the canvas, so only the outer one knows the real extra and restores it.
  if (FExtra != 0) FGI.SetTextCharacterExtra(FCanvas, 0);
}

TRVCharExtraOff::~TRVCharExtraOff() {
  if (FExtra != 0) FGI.SetTextCharacterExtra(FCanvas, FExtra);
}

// ---- one-to-one operations --------------------------------------------------------------------

void TRVWinGraphicInterface::TextOut(TCanvas* Canvas, int X, int Y, const WideChar* Str,
                                     int Length, bool) {
  ::TextOutW(DC(Canvas), X, Y, Str, Length);
}

UINT TRVWinGraphicInterface::GetOutlineTextMetrics(TCanvas* Canvas, UINT Size,
                                                   OUTLINETEXTMETRICW* POTM) {
  // GDI answers a call with a null buffer with the size needed, so callers can ask for the size
  // first.
  return ::GetOutlineTextMetricsW(DC(Canvas), Size, POTM);
}

bool TRVWinGraphicInterface::GetTextMetrics(TCanvas* Canvas, TEXTMETRICW& TM) {
  // Zeroed first, so the caller gets defined values even when the call fails.
  TM = TEXTMETRICW{};
  return ::GetTextMetricsW(DC(Canvas), &TM) != 0;
}

bool TRVWinGraphicInterface::GetLineMetrics(TCanvas* Canvas, double& Ascent, double& Descent, double& LineGap) {
  TFontLineMetrics m;
  if (!::GetFontLineMetrics(DC(Canvas), m))
    return TRVGraphicInterface::GetLineMetrics(Canvas, Ascent, Descent, LineGap);
  Ascent = m.Ascent;
  Descent = m.Descent;
  LineGap = m.LineGap;
  return true;
}

bool TRVWinGraphicInterface::FontHasLigationGlyphs(TCanvas* Canvas) {
  return (::GetFontLanguageInfo(DC(Canvas)) & GCP_LIGATE) != 0;
}

void TRVWinGraphicInterface::SetTextAlign(TCanvas* Canvas, UINT Flags) {
  ::SetTextAlign(DC(Canvas), Flags);
}

UINT TRVWinGraphicInterface::GetTextAlign(TCanvas* Canvas) { return ::GetTextAlign(DC(Canvas)); }

int TRVWinGraphicInterface::GetTextCharacterExtra(TCanvas* Canvas) {
  return ::GetTextCharacterExtra(DC(Canvas));
}

void TRVWinGraphicInterface::SetTextCharacterExtra(TCanvas* Canvas, int CharExtra) {
  ::SetTextCharacterExtra(DC(Canvas), CharExtra);
}

void TRVWinGraphicInterface::SetLogFont(TCanvas* Canvas, const LOGFONTW& LogFont) {
  Canvas->Font().SetHandle(::CreateFontIndirectW(&LogFont));
}

HFONT TRVWinGraphicInterface::SetFontHandle(TCanvas* Canvas, HFONT FontHandle) {
  // Selects into the device context directly, without touching the canvas's Font object. The
  // returned handle is the font selected before, which the caller needs to put back.
  return ::SelectObject(DC(Canvas), FontHandle);
}

void TRVWinGraphicInterface::SetDiagonalBrush(TCanvas* Canvas, TColor BackColor,
                                              TColor ForeColor, int XOrg, int YOrg) {
  HDC dc = DC(Canvas);
  ::SetBkColor(dc, ColorToRGB(BackColor));
  Canvas->Brush().SetStyle(bsFDiagonal);
  Canvas->Brush().SetColor(ForeColor);
  // The handle is asked for again because the brush was changed on the canvas object, and the
  // background colour set before may be lost with it. In opaque mode that colour fills the space
  // between the hatch lines.
  dc = DC(Canvas);  // selects the hatched brush
  ::SetBrushOrgEx(dc, XOrg, YOrg, nullptr);
  ::SetBkMode(dc, OPAQUE);
  // Selecting the brush may have set the background colour: set it again.
  ::SetBkColor(dc, ColorToRGB(BackColor));
}

TCanvas* TRVWinGraphicInterface::CreateScreenCanvas() {
  // A context from GetDC has to go back through ReleaseDC, so this canvas pairs with
  // DestroyScreenCanvas.
  return new TCanvas(::GetDC(nullptr));
}

TCanvas* TRVWinGraphicInterface::CreateScreenCompatibleCanvas() {
  // Despite the name this is a memory context, to be deleted and not released: pair it with
  // DestroyCompatibleCanvas.
  return new TCanvas(::CreateCompatibleDC(nullptr));
}

void TRVWinGraphicInterface::DestroyScreenCanvas(TCanvas* Canvas) {
  if (!Canvas) return;
  HDC dc = Canvas->HandleAllocated() ? Canvas->GetHandle() : nullptr;
  // The handle is detached before the canvas is deleted, so the context is given up in one place,
  // by the call below. The handle was fetched only if the canvas had one.
  Canvas->SetHandle(nullptr);
  delete Canvas;
  if (dc) ::ReleaseDC(nullptr, dc);
}

TCanvas* TRVWinGraphicInterface::CreateCompatibleCanvas(TCanvas* Canvas) {
  HDC src = DC(Canvas);
  HDC dc = ::CreateCompatibleDC(src);
  ::SetGraphicsMode(dc, ::GetGraphicsMode(src));
  // A world transform can be set only in advanced mode, so the mode is copied before the
  // transform. Without both, text measured on the copy could differ from the source.
  if (::GetGraphicsMode(src) == GM_ADVANCED) {
    XFORM x;
    ::GetWorldTransform(src, &x);
    ::SetWorldTransform(dc, &x);
  }
  auto* c = new TCanvas(dc);
  c->Font().SetPixelsPerInch(Canvas->Font().GetPixelsPerInch());
  return c;
}

void TRVWinGraphicInterface::DestroyCompatibleCanvas(TCanvas* Canvas) {
  if (!Canvas) return;
  HDC dc = Canvas->HandleAllocated() ? Canvas->GetHandle() : nullptr;
  Canvas->SetHandle(nullptr);
  delete Canvas;
  if (dc) ::DeleteDC(dc);
}

// A canvas on the current printer's information context: it measures like the printer and
// draws nothing; DestroyCompatibleCanvas frees it.
TCanvas* TRVWinGraphicInterface::CreatePrinterCanvas() {
  HDC dc = ::CreatePrinterDC();
  if (!dc) return nullptr;
  auto* canvas = new TCanvas(dc);
  // Gives the font the printer's vertical resolution in place of the screen's, which matters for
  // turning point sizes into device units.
  canvas->Font().SetPixelsPerInch(::GetDeviceCaps(dc, LOGPIXELSY));
  return canvas;
}

bool TRVWinGraphicInterface::PrinterSupportsCopies(int Copies) { return PrinterCopiesAtLeast(Copies); }

void TRVWinGraphicInterface::GetViewportExtEx(TCanvas* Canvas, SIZE& Size) {
  ::GetViewportExtEx(DC(Canvas), &Size);
}
void TRVWinGraphicInterface::GetViewportOrgEx(TCanvas* Canvas, POINT& Point) {
  ::GetViewportOrgEx(DC(Canvas), &Point);
}
void TRVWinGraphicInterface::GetWindowExtEx(TCanvas* Canvas, SIZE& Size) {
  ::GetWindowExtEx(DC(Canvas), &Size);
}
void TRVWinGraphicInterface::GetWindowOrgEx(TCanvas* Canvas, POINT& Point) {
  ::GetWindowOrgEx(DC(Canvas), &Point);
}
void TRVWinGraphicInterface::SetViewportExtEx(TCanvas* Canvas, int XExt, int YExt,
                                              SIZE* OldSize) {
  ::SetViewportExtEx(DC(Canvas), XExt, YExt, OldSize);
}
void TRVWinGraphicInterface::SetViewportOrgEx(TCanvas* Canvas, int X, int Y, POINT* OldPoint) {
  ::SetViewportOrgEx(DC(Canvas), X, Y, OldPoint);
}
void TRVWinGraphicInterface::SetWindowExtEx(TCanvas* Canvas, int XExt, int YExt,
                                            SIZE* OldSize) {
  ::SetWindowExtEx(DC(Canvas), XExt, YExt, OldSize);
}
void TRVWinGraphicInterface::SetWindowOrgEx(TCanvas* Canvas, int X, int Y, POINT* OldPoint) {
  ::SetWindowOrgEx(DC(Canvas), X, Y, OldPoint);
}
int TRVWinGraphicInterface::GetMapMode(TCanvas* Canvas) { return ::GetMapMode(DC(Canvas)); }
// Returns the previous mode, so that a caller can restore it. Window and viewport extents take
// effect only in the isotropic and anisotropic modes; the fixed modes ignore them.
int TRVWinGraphicInterface::SetMapMode(TCanvas* Canvas, int Mode) {
  return ::SetMapMode(DC(Canvas), Mode);
}

bool TRVWinGraphicInterface::SetGraphicsMode(TCanvas* Canvas, bool Advanced) {
  HDC dc = DC(Canvas);
  bool was = ::GetGraphicsMode(dc) != GM_COMPATIBLE;
  // GDI refuses to return to compatible mode while the world transform is not the identity, so the
  // transform is reset first.
  if (!Advanced && was) ::ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  ::SetGraphicsMode(dc, Advanced ? GM_ADVANCED : GM_COMPATIBLE);
  // The mode before the call, true for advanced, ready to be passed back in to restore it. The
  // transform that was reset is not remembered.
  return was;
}

bool TRVWinGraphicInterface::IsAdvancedGraphicsMode(TCanvas* Canvas) {
  return ::GetGraphicsMode(DC(Canvas)) != GM_COMPATIBLE;
}
bool TRVWinGraphicInterface::GetWorldTransform(TCanvas* Canvas, XFORM& XForm) {
  return ::GetWorldTransform(DC(Canvas), &XForm) != 0;
}
bool TRVWinGraphicInterface::SetWorldTransform(TCanvas* Canvas, const XFORM& XForm) {
  return ::SetWorldTransform(DC(Canvas), &XForm) != 0;
}
bool TRVWinGraphicInterface::ModifyWorldTransform(TCanvas* Canvas, const XFORM& XForm) {
  // Left multiplication puts the new transform in front of the current one: points go through
  // XForm first, then through what was set before.
  return ::ModifyWorldTransform(DC(Canvas), &XForm, MWT_LEFTMULTIPLY) != 0;
}

// ---- clipping ---------------------------------------------------------------------------------

void TRVWinGraphicInterface::IntersectClipRect(TCanvas* Canvas, int X1, int Y1, int X2, int Y2) {
  ::IntersectClipRect(DC(Canvas), X1, Y1, X2, Y2);
}
void TRVWinGraphicInterface::ExcludeClipRect(TCanvas* Canvas, int X1, int Y1, int X2, int Y2) {
  ::ExcludeClipRect(DC(Canvas), X1, Y1, X2, Y2);
}
void TRVWinGraphicInterface::IntersectClipRectEx(TCanvas* Canvas, int X1, int Y1, int X2, int Y2,
                                                 HRGN& Rgn, bool& RgnValid) {
  // The old clipping has to be saved before it is narrowed. The caller then owns Rgn and ends with
  // RestoreClipRgn or FreeClipRgn, not both.
  GetClipRgn(Canvas, Rgn, RgnValid);
  IntersectClipRect(Canvas, X1, Y1, X2, Y2);
}
void TRVWinGraphicInterface::GetClipRgn(TCanvas* Canvas, HRGN& Rgn, bool& RgnValid) {
  // GetClipRgn fills an existing region, so one is made first. It returns 1 only if the context
  // has a clip region; with RgnValid false the handle still exists and must still be freed.
  Rgn = ::CreateRectRgn(0, 0, 1, 1);
  RgnValid = ::GetClipRgn(DC(Canvas), Rgn) == 1;
}
void TRVWinGraphicInterface::RemoveClipRgn(TCanvas* Canvas, HRGN& Rgn, bool& RgnValid) {
  GetClipRgn(Canvas, Rgn, RgnValid);
  ::SelectClipRgn(DC(Canvas), nullptr);
}
void TRVWinGraphicInterface::RestoreClipRgn(TCanvas* Canvas, HRGN Rgn, bool RgnValid) {
  ::SelectClipRgn(DC(Canvas), RgnValid ? Rgn : nullptr);
  // Selecting a clip region copies it, so the handle can be deleted at once. Rgn is dead after
  // this call; an invalid one means there was no clipping, and that state is restored.
  if (Rgn) ::DeleteObject(Rgn);
}
void TRVWinGraphicInterface::IntersectClipRgn(TCanvas* Canvas, HRGN Rgn, bool RgnValid) {
  if (RgnValid)
    ::ExtSelectClipRgn(DC(Canvas), Rgn, RGN_AND);
  else
    ::SelectClipRgn(DC(Canvas), nullptr);
}
// Neither this nor IntersectClipRgn frees Rgn, which stays with the caller.
void TRVWinGraphicInterface::UnionClipRgn(TCanvas* Canvas, HRGN Rgn, bool RgnValid) {
  if (RgnValid) ::ExtSelectClipRgn(DC(Canvas), Rgn, RGN_OR);
}
void TRVWinGraphicInterface::FreeClipRgn(HRGN Rgn, bool) {
  if (Rgn) ::DeleteObject(Rgn);
}
int TRVWinGraphicInterface::SaveCanvasState(TCanvas* Canvas) { return ::SaveDC(DC(Canvas)); }
// State is the value from SaveCanvasState. Restoring an outer state also discards those saved
// after it, so nested saves must be undone from the inside out.
void TRVWinGraphicInterface::RestoreCanvasState(TCanvas* Canvas, int State) {
  ::RestoreDC(DC(Canvas), State);
}

// ---- shapes and bitmaps -----------------------------------------------------------------------

void TRVWinGraphicInterface::FillColorRect(TCanvas* Canvas, const TRect& R, TColor Color) {
  HBRUSH b = ::CreateSolidBrush(ColorToRGB(Color));
  ::FillRect(DC(Canvas), &R, b);
  ::DeleteObject(b);
}

void TRVWinGraphicInterface::Polyline(TCanvas* Canvas, const TPoint* Points, int Count) {
  ::Polyline(DC(Canvas), Points, Count);
}

void TRVWinGraphicInterface::DrawBitmap(TCanvas* Canvas, int X, int Y, TBitmap* bmp) {
  if (!bmp || bmp->GetEmpty()) return;
  ::BitBlt(DC(Canvas), X, Y, bmp->GetWidth(), bmp->GetHeight(), bmp->GetCanvas()->GetHandle(), 0,
           0, SRCCOPY);
}

void TRVWinGraphicInterface::StretchDrawBitmap(TCanvas* Canvas, const TRect& R, TBitmap* bmp) {
  if (!bmp || bmp->GetEmpty()) return;
  ::StretchBlt(DC(Canvas), R.Left, R.Top, R.Width(), R.Height(), bmp->GetCanvas()->GetHandle(),
               0, 0, bmp->GetWidth(), bmp->GetHeight(), SRCCOPY);
}

void TRVWinGraphicInterface::PrintBitmap(TCanvas* Canvas, const TRect& R, TBitmap* bmp) {
  if (!bmp || bmp->GetEmpty()) return;
  // Printers take device-independent pixels: 32-bit top-down rows.
  TPixelImage img = bmp->ToPixels();
  if (img.Empty()) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = img.Width;
  // The negative height tells GDI that the first row is the top one; a positive height would print
  // the picture upside down.
  bi.bmiHeader.biHeight = -img.Height;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  ::StretchDIBits(DC(Canvas), R.Left, R.Top, R.Width(), R.Height(), 0, 0, img.Width, img.Height,
                  img.Pixels.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
}

void TRVWinGraphicInterface::DrawImageList(TCanvas* Canvas, TCustomImageList* ImageList,
                                           int Index, int X, int Y, TColor BlendColor) {
  if (!ImageList) return;
  if (BlendColor == clNone) {
    ImageList->Draw(*Canvas, X, Y, Index, dsTransparent, itImage);
    return;
  }
  // Half the blend colour over the image; the list keeps its own blend colour.
  const TColor old = ImageList->BlendColor;
  // The blend colour is a property of the shared list, so it is changed only around the draw and
  // put back on both ways out, the exception included.
  ImageList->BlendColor = BlendColor;
  try {
    ImageList->Draw(*Canvas, X, Y, Index, dsSelected, itImage);
  } catch (...) {
    ImageList->BlendColor = old;
    throw;
  }
  ImageList->BlendColor = old;
}

int TRVWinGraphicInterface::GetDeviceCaps(TCanvas* Canvas, int Index) {
  return ::GetDeviceCaps(DC(Canvas), Index);
}

void TRVWinGraphicInterface::BeginPath(TRVCanvas* RVCanvas) { ::BeginPath(DC(RVCanvas)); }
void TRVWinGraphicInterface::EndPath(TRVCanvas* RVCanvas) { ::EndPath(DC(RVCanvas)); }
void TRVWinGraphicInterface::PathCloseFigure(TRVCanvas* RVCanvas) { ::CloseFigure(DC(RVCanvas)); }

// The path must have been closed with EndPath. Stroking or filling uses the path up, which is why
// line and background together need the one combined call. With both flags off, nothing is drawn
// and the path stays in the context.
void TRVWinGraphicInterface::FillPath(TRVCanvas* RVCanvas, bool ALine, bool ABack) {
  if (ALine && ABack)
    ::StrokeAndFillPath(DC(RVCanvas));
  else if (ALine)
    ::StrokePath(DC(RVCanvas));
  else if (ABack)
    ::FillPath(DC(RVCanvas));
}

// Cuts R into pieces of at most 1000 by 1000 that don't overlap, since a part blended twice would
// come out too strong. A 2500 by 1200 rectangle gives two full pieces, one of 500 by 1000 on the
// right, two of 1000 by 200 below and a corner of 500 by 200.
std::vector<TRect> TRVWinGraphicInterface::AlphaFillPieces(const TRect& R) {
  std::vector<TRect> pieces;
  const int w = R.Width(), h = R.Height();
  if (w <= 0 || h <= 0) return pieces;
  const int tw = std::min(w, 1000), th = std::min(h, 1000);
  const int cols = w / tw, rows = h / th, remW = w % tw, remH = h % th;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      pieces.push_back(Bounds(R.Left + c * tw, R.Top + r * th, tw, th));
  if (remW)
    for (int r = 0; r < rows; ++r)
      pieces.push_back(Bounds(R.Left + cols * tw, R.Top + r * th, remW, th));
  if (remH)
    for (int c = 0; c < cols; ++c)
      pieces.push_back(Bounds(R.Left + c * tw, R.Top + rows * th, tw, remH));
  if (remW && remH) pieces.push_back(Bounds(R.Left + cols * tw, R.Top + rows * th, remW, remH));
  return pieces;
}

void TRVWinGraphicInterface::FillRectAlpha(TCanvas* Canvas, const TRect& R, TColor Color,
                                           int Opacity) {
  // Opacity runs from 0, which draws nothing, to 255, which skips blending and fills solid.
  if (Opacity <= 0 || Color == clNone || R.IsEmpty()) return;
  bool blended = false;
  if (Opacity < 255) {
    // The tile of the colour, freed however the blending ends.
    struct TTile {
      HDC Dc = nullptr;
      HBITMAP Bmp = nullptr;
      HGDIOBJ Old = nullptr;
      TTile() = default;
      TTile(const TTile&) = delete;
      TTile& operator=(const TTile&) = delete;
      ~TTile() {
        // A bitmap can't be deleted while it is selected into a context, so the old one goes back
        // first, then the bitmap is deleted and the context last.
        if (Dc && Old) ::SelectObject(Dc, Old);
        if (Bmp) ::DeleteObject(Bmp);
        if (Dc) ::DeleteDC(Dc);
      }
    } t;
    try {
      // The same 1000 limit as in AlphaFillPieces: no piece may be larger than the tile, because
      // each one is copied from its top left corner without stretching.
      const int tw = std::min(R.Width(), 1000), th = std::min(R.Height(), 1000);
      HDC dc = DC(Canvas);
      t.Dc = ::CreateCompatibleDC(dc);
      HDC tile = t.Dc;
      t.Bmp = tile ? ::CreateCompatibleBitmap(dc, tw, th) : nullptr;
      if (tile && t.Bmp) {
        t.Old = ::SelectObject(tile, t.Bmp);
        TRect all(0, 0, tw, th);
        HBRUSH b = ::CreateSolidBrush(ColorToRGB(Color));
        ::FillRect(tile, &all, b);
        ::DeleteObject(b);
        BLENDFUNCTION bf;
        bf.BlendOp = AC_SRC_OVER;
        bf.SourceConstantAlpha = static_cast<BYTE>(Opacity);
        blended = true;
        for (const TRect& p : AlphaFillPieces(R)) {
          if (!::AlphaBlend(dc, p.Left, p.Top, p.Width(), p.Height(), tile, 0, 0, p.Width(),
                            p.Height(), bf)) {
            // One failed piece gives up the blending, and the solid fill below then covers the
            // whole rectangle, pieces already blended included.
            blended = false;
            break;
          }
        }
      }
    } catch (const std::bad_alloc&) {
      // No memory for the tile: the rectangle is filled solid instead.
      blended = false;
    } catch (const EOutOfMemory&) {
      blended = false;
    }
  }
  if (!blended) {
    // On this path the canvas's brush is left solid and in Color; blending doesn't touch it.
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(Color);
    Canvas->FillRect(R);
  }
}

// ---- text -------------------------------------------------------------------------------------

TSize TRVWinGraphicInterface::TextSizeBasic(TCanvas* Canvas, const WideChar* Str, int Length,
                                            bool BiDi) {
  TSize sz(0, 0);
  HDC dc = DC(Canvas);
  // Left-to-right text is measured with the extra still on the canvas, so GDI counts it in the
  // width itself.
  if (!BiDi || Length <= 0) {
    if (!::GetTextExtentPoint32W(dc, Str, std::max(Length, 0), &sz)) sz = TSize(0, 0);
    return sz;
  }
  // For bidirectional text the extra is kept out of the measured width and added below from the
  // placed glyphs, whose number can differ from the number of characters.
  TRVCharExtraOff off(*this, Canvas);
  if (!::GetTextExtentPoint32W(dc, Str, Length, &sz)) sz = TSize(0, 0);
  if (off.Extra() != 0) {
    // Shaping may yield more glyphs than characters, so there is room to spare: 36 entries for 10
    // characters.
    std::vector<int> dx(2 * Length + 16, 0);
    GCP_RESULTSW gcp;
    gcp.lpDx = dx.data();
    gcp.nGlyphs = static_cast<UINT>(dx.size());
    if (PlacementOk(::GetCharacterPlacementW(dc, Str, Length, 0, &gcp, PlacementFlags)))
      sz.cx += GetCharSpacingDelta(nullptr, static_cast<int>(gcp.nGlyphs), off.Extra(),
                                   dx.data());
  }
  return sz;
}

void TRVWinGraphicInterface::GetTextExtentExPoint(TCanvas* Canvas, const WideChar* Str,
                                                  int Length, int MaxExtent, bool BiDi,
                                                  bool IgnoreSpecialChars, int* PCoords,
                                                  int& Fit, TSize& Size) {
  Fit = 0;
  Size = TSize(0, 0);
  if (Length <= 0) return;
  HDC dc = DC(Canvas);
  // The direct call serves unless bidirectional text meets a character extra; that case, and a
  // failed call, go on to the prefix measuring below.
  if (!BiDi || GetTextCharacterExtra(Canvas) == 0) {
    TRVStringAdjRecord rec;
    const int delta =
        IgnoreSpecialChars ? 0 : -GetTextWidthAdjustingDeltaEx(Canvas, Str, Length, rec);
    int fit = 0;
    SIZE sz{};
    if (::GetTextExtentExPointW(dc, Str, Length, WidenExtent(MaxExtent, delta), &fit, PCoords,
                                &sz)) {
      Fit = std::clamp(fit, 0, Length);
      Size = sz;
      if (delta != 0 && PCoords && !BiDi) {
        // PCoords were measured with the invisible characters in them. Once those widths are taken
        // out, the coordinates are compared with the real MaxExtent, as the call itself worked
        // with the widened one.
        AdjustCoordArray(Str, Fit, PCoords);
        while (Fit > 0 && PCoords[Fit - 1] > MaxExtent) --Fit;
      }
      // The call reports the size of the whole string even when only part of it fits, so the part
      // is measured again.
      if (Fit < Length) Size = TextSizeBasic(Canvas, Str, Fit, BiDi);
      if (delta != 0) TrimFitToExtent(Canvas, Str, MaxExtent, BiDi, rec, Fit, Size);
      return;
    }
  }
  // Measuring prefixes: slow, but right for any run. The size given back is that of the
  // characters that fit, as on the fast path.
  if (!PCoords) {
    // Nobody needs the width of every prefix: search by halves, the prefixes only grow.
    Size = TextSizeBasic(Canvas, Str, Length, BiDi);
    if (Size.cx <= MaxExtent) {
      Fit = Length;
      return;
    }
    // With 8 characters of which 5 fit, the probes are 4 (fits), 6 (doesn't) and 5 (fits), and the
    // loop ends with lo = 5. Three measurements replace one for each prefix.
    int lo = 0, hi = Length;  // the first lo characters fit, the first hi do not
    TSize loSize = TextSizeBasic(Canvas, Str, 0, BiDi);
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      const TSize sz = TextSizeBasic(Canvas, Str, mid, BiDi);
      if (sz.cx <= MaxExtent) {
        lo = mid;
        loSize = sz;
      } else {
        hi = mid;
      }
    }
    Fit = lo;
    Size = loSize;
    return;
  }
  // Here the caller wants the coordinates, so each prefix is measured in turn up to the first that
  // is too wide. Entries of PCoords from Fit onward are left unwritten.
  Fit = -1;
  TSize fitting = TextSizeBasic(Canvas, Str, 0, BiDi);
  for (int i = 1; i <= Length; ++i) {
    Size = TextSizeBasic(Canvas, Str, i, BiDi);
    if (Size.cx > MaxExtent) {
      Fit = i - 1;
      Size = fitting;
      break;
    }
    fitting = Size;
    if (PCoords) PCoords[i - 1] = Size.cx;
  }
  if (Fit < 0) Fit = Length;
}

std::unique_ptr<TCustomRVGlyphDXData> TRVWinGraphicInterface::GetGlyphDX(
    TCanvas* Canvas, const WideChar* Str, int Length, int SpaceCount, int ExtraSpaceWidth,
    bool BiDi, bool IgnoreSpecialChars, bool NeedDX, bool NeedCoords, int LeftNoExpIndex,
    int RightNoExpIndex) {
  if (Length < 0) Length = 0;
  if (BiDi && Length > 0) {
    auto data = std::make_unique<TRVWinGlyphDXData>();
    // Lives only in this block, so if placement fails the extents path below measures with the
    // character extra back on the canvas.
    TRVCharExtraOff off(*this, Canvas);
    const int room = 2 * Length + 16;
    data->PDX.assign(room, 0);
    data->PGlyphs.assign(room, 0);
    // The order is kept for drawing too (see TextOutWithDX).
    std::vector<UINT> order(Length, 0);
    GCP_RESULTSW gcp;
    gcp.lpDx = data->PDX.data();
    gcp.lpGlyphs = data->PGlyphs.data();
    gcp.lpOrder = order.empty() ? nullptr : order.data();
    gcp.nGlyphs = static_cast<UINT>(room);
    DWORD r = ::GetCharacterPlacementW(DC(Canvas), Str, Length, 0, &gcp, PlacementFlags);
    data->POrder.assign(order.begin(), order.end());
    // A missing order rejects the placement only when coordinates are wanted, since they can't be
    // worked out without it.
    if (PlacementOk(r) && (!NeedCoords || data->CheckOrder(Length))) {
      data->nGlyphs = static_cast<int>(std::min<UINT>(gcp.nGlyphs, room));
      const int* po = data->POrder.empty() ? nullptr : data->POrder.data();
      // The extra goes on glyph by glyph in drawing order; the spacing for spaces follows and
      // needs the order array to find the advance of a given character.
      ApplyCharSpacingToDX(nullptr, data->nGlyphs, off.Extra(), data->PDX.data());
      ApplySpacingToDX(Str, Length, data->PDX.data(), SpaceCount, ExtraSpaceWidth, LeftNoExpIndex,
                       RightNoExpIndex, po);
      if (NeedCoords) {
        data->FillReverseOrder(Length);
        data->FillCoordsBiDi(Length);
      }
      return data;
    }
  }
  auto data = std::make_unique<TRVWinGlyphDXData>();
  data->PDX.assign(Length, 0);
  if (Length > 0) {
    int fit = 0;
    TSize sz;
    // Called as left-to-right with no limit, so PDX receives the cumulative extent after each
    // character. This path doesn't set nGlyphs, by which TextOutWithDX recognises a placement.
    GetTextExtentExPoint(Canvas, Str, Length, INT_MAX, false, IgnoreSpecialChars,
                         data->PDX.data(), fit, sz);
  }
  if (SpaceCount != 0) {
    // Spacing is added to single widths, so the extents are converted first and the coordinates
    // then summed from the spaced widths.
    data->MakeCharWidthsLTR(Length);
    ApplySpacingToDX(Str, Length, data->PDX.data(), SpaceCount, ExtraSpaceWidth, LeftNoExpIndex,
                     RightNoExpIndex, nullptr);
    if (NeedCoords) data->FillCoordsLTR2(Length);
  } else {
    // The order matters: FillCoordsLTR reads cumulative extents, which MakeCharWidthsLTR then
    // overwrites. Without NeedDX, PDX stays cumulative and must not be taken for advances.
    if (NeedCoords) data->FillCoordsLTR(Length);
    if (NeedDX) data->MakeCharWidthsLTR(Length);
  }
  return data;
}

void TRVWinGraphicInterface::TextOutWithDX(TCanvas* Canvas, int X, int Y, const WideChar* Str,
                                           int Length, bool ForMetafile,
                                           TCustomRVGlyphDXData* Data) {
  // Advances from GetGlyphDX already include the character extra, so it must not be on the canvas
  // as well while they are drawn.
  TRVCharExtraOff off(*this, Canvas);
  HDC dc = DC(Canvas);
  auto* win = dynamic_cast<TRVWinGlyphDXData*>(Data);
  if (win && win->nGlyphs > 0) {
    // Glyph indexes name glyphs of the selected font only, while placement may have taken
    // glyphs from fallback faces; characters with their advances draw the same run on every
    // face, and are what a metafile must hold. Glyph indexes serve only without an order.
    const bool ordered = static_cast<int>(win->POrder.size()) >= Length;
    if (!ForMetafile && !ordered) {
      ::ExtTextOutW(dc, X, Y, ETO_GLYPH_INDEX, nullptr, win->PGlyphs.data(),
                    static_cast<UINT>(win->nGlyphs), win->PDX.data());
      return;
    }
    if (Length <= 0) return;
    // Characters take their advances in text order, while placement gave them in drawing
    // order: each drawing position's advance goes to the first character drawn there. Without
    // the order the characters keep their natural advances.
    std::vector<int> dx;
    if (ordered) {
      dx.assign(Length, 0);
      std::vector<bool> taken(win->PDX.size(), false);
      for (int i = 0; i < Length; ++i) {
        const int j = win->POrder[i];
        // With POrder 0, 0, 1 and advances 12 and 7, as for a ligature followed by a letter, dx
        // becomes 12, 0, 7: the second character of the ligature adds no width, and the total
        // stays 19.
        if (j < 0 || j >= static_cast<int>(win->PDX.size()) || taken[j]) continue;
        taken[j] = true;
        dx[i] = win->PDX[j];
      }
    }
    ::ExtTextOutW(dc, X, Y, 0, nullptr, Str, static_cast<UINT>(Length),
                  dx.empty() ? nullptr : dx.data());
    return;
  }
  if (Length <= 0) return;
  // Advances are used only when there is one for every character.
  const int* dx = Data && static_cast<int>(Data->PDX.size()) >= Length ? Data->PDX.data() : nullptr;
  ::ExtTextOutW(dc, X, Y, 0, nullptr, Str, static_cast<UINT>(Length), dx);
}

void TRVWinGraphicInterface::GetDXAndOrder(TCanvas* Canvas, const WideChar* Str, int Length,
                                           bool BiDi, bool IgnoreSpecialChars,
                                           std::vector<int>& PDX, std::vector<int>* POrder) {
  // In the bidirectional case PDX is replaced by a longer array in drawing order, to be read as
  // PDX[order[i]]. The fallback gives text order with an identity order array, so the same reading
  // works for both.
  PDX.assign(std::max(Length, 0), 0);
  if (POrder) POrder->assign(std::max(Length, 0), 0);
  if (Length <= 0) return;
  if (BiDi) {
    std::vector<int> dx(2 * Length + 16, 0);
    std::vector<UINT> order(Length, 0);
    GCP_RESULTSW gcp;
    gcp.lpDx = dx.data();
    gcp.lpOrder = order.data();
    gcp.nGlyphs = static_cast<UINT>(dx.size());
    if (PlacementOk(::GetCharacterPlacementW(DC(Canvas), Str, Length, 0, &gcp, PlacementFlags))) {
      PDX.assign(dx.begin(), dx.end());
      if (POrder)
        for (int i = 0; i < Length; ++i) (*POrder)[i] = static_cast<int>(order[i]);
      return;
    }
  }
  int fit = 0;
  TSize sz;
  GetTextExtentExPoint(Canvas, Str, Length, INT_MAX, false, IgnoreSpecialChars, PDX.data(), fit,
                       sz);
  // Turns cumulative extents into single widths, from the end so that the value subtracted is
  // still cumulative.
  for (int i = Length - 1; i >= 1; --i) PDX[i] -= PDX[i - 1];
  if (POrder)
    for (int i = 0; i < Length; ++i) (*POrder)[i] = i;
}

int TRVWinGraphicInterface::GetExpandableCharCount(TCanvas* Canvas, const WideChar* Str,
                                                   int Length, bool BiDi,
                                                   bool IgnoreSpecialChars) {
  if (Length <= 0) return 0;
  std::vector<int> dx, order;
  // The count relies on dx and order being a matching pair: a character's advance is found at its
  // drawing position when BiDi is set, and at its own index otherwise.
  GetDXAndOrder(Canvas, Str, Length, BiDi, IgnoreSpecialChars, dx, &order);
  std::vector<bool> starts = CharStarts(Str, Length);
  int n = 0;
  for (int i = 0; i < Length; ++i)
    if (starts[i] && dx[BiDi ? order[i] : i] != 0) ++n;
  return n;
}

void TRVWinGraphicInterface::GetOutermostNonExpandableCharacters(
    TCanvas* Canvas, const WideChar* Str, int Length, bool BiDi, bool IgnoreSpecialChars, bool,
    bool Right, int& LeftIndex, int& RightIndex) {
  // This back-end never reports a left boundary; only the right one is searched for.
  LeftIndex = -1;
  if (Length <= 0 || !Right) {
    RightIndex = -1;
    return;
  }
  // Stays the last character if none has a width. Otherwise the visible character drawn furthest
  // right wins: with order 0, 2, 1 that is character 1.
  RightIndex = Length - 1;
  std::vector<int> dx, order;
  GetDXAndOrder(Canvas, Str, Length, BiDi, IgnoreSpecialChars, dx, &order);
  std::vector<bool> starts = CharStarts(Str, Length);
  int best = -1;
  for (int i = 0; i < Length; ++i) {
    const int pos = BiDi ? order[i] : i;
    if (!starts[i] || dx[pos] == 0) continue;
    if (best < 0 || pos > best) {
      best = pos;
      RightIndex = i;
    }
  }
}

bool TRVWinGraphicInterface::GetCaretPositions(TCanvas* Canvas, const WideChar* Str, int Length,
                                               int SpaceCount, int ExtraSpaceWidth, bool BiDi,
                                               bool IgnoreSpecialChars, int* PCP,
                                               int LeftNoExpIndex, int RightNoExpIndex) {
  if (!PCP) return false;
  if (Length <= 0) {
    // An empty run still has one caret position.
    PCP[0] = 0;
    return true;
  }
  // Placement may fail after it has filled PCP with -1. The extents method then writes all Length
  // + 1 positions again, so no -1 reaches the caller.
  if (BiDi && GetCaretPositionsByPlacement(Canvas, Str, Length, SpaceCount, ExtraSpaceWidth,
                                           IgnoreSpecialChars, PCP, LeftNoExpIndex,
                                           RightNoExpIndex))
    return true;
  GetCaretPositionsByExtents(Canvas, Str, Length, SpaceCount, ExtraSpaceWidth,
                             IgnoreSpecialChars, PCP, LeftNoExpIndex, RightNoExpIndex);
  return true;
}

bool TRVWinGraphicInterface::GetCaretPositionsByPlacement(
    TCanvas* Canvas, const WideChar* Str, int Length, int SpaceCount, int ExtraSpaceWidth,
    bool IgnoreSpecialChars, int* PCP, int LeftNoExpIndex, int RightNoExpIndex) {
  // -1 marks a position not set yet; the last loop looks for it.
  std::fill(PCP, PCP + Length + 1, -1);
  TRVCharExtraOff off(*this, Canvas);
  std::vector<UINT> order(Length, 0);
  std::vector<int> dx(Length, 0);
  std::vector<char> cls(Length, 0);
  GCP_RESULTSW gcp;
  gcp.lpOrder = order.data();
  gcp.lpDx = dx.data();
  gcp.lpClass = cls.data();
  gcp.nGlyphs = static_cast<UINT>(Length);
  if (!PlacementOk(::GetCharacterPlacementW(DC(Canvas), Str, Length, 0, &gcp, PlacementFlags)))
    return false;
  const int nGlyphs = static_cast<int>(std::min<UINT>(gcp.nGlyphs, Length));
  ApplyCharSpacingToDX(nullptr, nGlyphs, off.Extra(), dx.data());
  std::vector<int> po(Length), rev(Length, -1);
  for (int i = 0; i < Length; ++i) {
    // An order value out of range is sent to position 0, so po can index dx and rev without a
    // further check.
    po[i] = order[i] < static_cast<UINT>(Length) ? static_cast<int>(order[i]) : 0;
    rev[po[i]] = i;
  }
  if (!IgnoreSpecialChars)
    for (int i = 0; i < Length; ++i)
      if (IsInvisibleSpecialChar(Str[i])) dx[po[i]] = 0;
  ApplySpacingToDX(Str, Length, dx.data(), SpaceCount, ExtraSpaceWidth, LeftNoExpIndex,
                   RightNoExpIndex, po.data());
  bool gap = false;
  int x = 0;
  for (int j = 0; j < Length; ++j) {
    const int i = rev[j];
    const int d = dx[j];
    if (i < 0) {
      gap = true;
    } else if (IsRTLClass(cls[i])) {
      PCP[i + 1] = x;
      if (i == 0) PCP[0] = x + d;
    } else {
      PCP[i + 1] = x + d;
      if (i == 0) PCP[0] = x;
    }
    // The advance counts even when no character claims the position, so the characters after it
    // stay in place.
    x += d;
  }
  // Characters that lost their position to a later one take the caret before them. A two-character
  // ligature of width 12 at the start gives 0, 0, 12. Going upward matters, because PCP[k - 1]
  // must already be filled.
  if (gap)
    for (int k = 0; k <= Length; ++k)
      if (PCP[k] < 0) PCP[k] = k == 0 ? 0 : PCP[k - 1];
  return true;
}

void TRVWinGraphicInterface::GetCaretPositionsByExtents(
    TCanvas* Canvas, const WideChar* Str, int Length, int SpaceCount, int ExtraSpaceWidth,
    bool IgnoreSpecialChars, int* PCP, int LeftNoExpIndex, int RightNoExpIndex) {
  PCP[0] = 0;
  int fit = 0;
  TSize sz;
  // Gives each position a defined value before the measuring call fills them in.
  std::fill(PCP + 1, PCP + Length + 1, 0);
  GetTextExtentExPoint(Canvas, Str, Length, INT_MAX, false, IgnoreSpecialChars, PCP + 1, fit, sz);
  if (SpaceCount == 0) return;
  // Left edges are a copy because the right edges PCP + 1 overlap them in the same array and are
  // changed in place. PCP[0] is not part of the right edges and stays 0.
  std::vector<int> left(PCP, PCP + Length);
  ApplySpacingToCoords(Str, Length, left.data(), PCP + 1, nullptr, SpaceCount, ExtraSpaceWidth,
                       LeftNoExpIndex, RightNoExpIndex);
}

// Bidirectional text is excluded because its advances come in drawing order, while plain output
// takes them in text order.
bool TRVWinGraphicInterface::DoesTextOutSupportSpacing(int, bool BiDi) { return !BiDi; }

bool TRVWinGraphicInterface::PreferMaxFit(TCanvas*, bool, bool UseFormatCanvas, int Length,
                                          int EstimFit) {
  if (!UseFormatCanvas) return false;
  // For 100 characters an estimate of 20 gives 5 and true, and an estimate of 15 gives 6 and
  // false. An estimate of 0 is treated as 1.
  return Length / std::max(EstimFit, 1) < 6;
}
