// Lines, shapes, paths and pixel transfers of device contexts: each call becomes an outline or
// an image request to the context's back-end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiInternal.h"

namespace {

using Pt = TGdiFigure::Pt;

TDeviceContext* Ctx(HDC dc) { return DCLookup(dc); }

// Sends a shape, or adds it to the path under construction.
BOOL Emit(TDeviceContext* c, TShapeRequest& r, bool continues = false) {
  // While a path is open, the outline is stored in the path and the request still goes to the
  // back-end, marked InPath so it can be told apart from a shape to draw at once.
  if (c->PathOpen) {
    r.InPath = true;
    for (auto& f : r.Outline) {
      // Joining needs an unclosed, non-empty last figure whose end equals the new start exactly.
      // Without it, MoveTo followed by two LineTo calls would leave separate pieces, and a later
      // CloseFigure or fill would act on the last piece alone.
      if (continues && !c->Path.empty() && !c->Path.back().Closed && !c->Path.back().Points.empty() &&
          !f.Points.empty()) {
        const Pt& last = c->Path.back().Points.back();
        if (last.X == f.Points.front().X && last.Y == f.Points.front().Y) {
          // The shared point is skipped, so (0,0) followed by a line to (5,0) and one to (5,5) is
          // stored as three points, not four.
          c->Path.back().Points.insert(c->Path.back().Points.end(), f.Points.begin() + 1, f.Points.end());
          continue;
        }
      }
      c->Path.push_back(f);
    }
  }
  // Without a back-end the call still succeeds: the path has been updated and there is nowhere to
  // draw.
  if (c->Backend) c->Backend->DrawShape(c->S, r);
  return TRUE;
}

// Points of an elliptic arc, counter-clockwise on screen from angle a0 over sweep (radians).
void AddArc(TGdiFigure& f, double cx, double cy, double rx, double ry, double a0, double sweep, double tol) {
  // The lower bound keeps the division below away from zero when the box is empty.
  const double r = std::max({rx, ry, 1e-9});
  // A chord spanning angle s lies at most r * (1 - cos(s / 2)) inside the arc; setting that to tol
  // gives this step. With r = 100 and tol = 0.25 it is about 0.1414 radians, so a full circle
  // takes 45 segments. When tol reaches the radius, acos could leave its domain, so quarter turns
  // are used.
  double step = tol < r ? 2 * std::acos(1 - tol / r) : std::numbers::pi / 2;
  step = std::max(step, 1e-3);
  // At least 4 segments keep tiny shapes recognisable, and the upper limit bounds memory for huge
  // radii.
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 4, 8192);
  // Both ends are included, so n segments add n + 1 points. Callers that close a full turn have to
  // drop the repeated last one.
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    // The sine is subtracted because y grows downwards, which makes increasing angles run
    // counter-clockwise.
    f.Points.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
}

// The box of Rectangle/Ellipse/..., with the right and bottom edges taken off by one device pixel
// in the compatible mode, and shrunk for an inside-frame pen.
struct TBox {
  double L, T, R, B;
};
TBox ShapeBox(TDeviceContext* c, int l, int t, int r, int b) {
  // Corners may come in either order; the steps below rely on L <= R and T <= B.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  TBox box{double(l), double(t), double(r), double(b)};
  const TGdiMatrix& m = c->S.LogicalToDevice;
  if (c->S.GraphicsMode == GM_COMPATIBLE && m.M11 != 0 && m.M22 != 0) {
    // The box is in logical units, so one device pixel is 1 / |scale|: at a scale of 2 the edge
    // moves by 0.5. The check above prevents division by zero when a diagonal term vanishes, as
    // under a quarter-turn rotation.
    box.R -= 1 / std::abs(m.M11);
    box.B -= 1 / std::abs(m.M22);
  }
  const TPenInfo& pen = c->S.PenInfo;
  if ((pen.Style & PS_STYLE_MASK) == PS_INSIDEFRAME && pen.Width > 1) {
    // Outer pixels of the stroke land on the box's edge pixels.
    const double h = (pen.Width - 1) / 2.0;
    // Half the pen width less one pixel is taken from each side. A pen of width 5 gives h = 2, so
    // edges at 0 and 9 become 2 and 7.
    box.L += h, box.T += h, box.R -= h, box.B -= h;
    // A pen wider than the box would turn it inside out; it collapses to its middle line instead.
    if (box.R < box.L) box.R = box.L = (box.L + box.R) / 2;
    if (box.B < box.T) box.B = box.T = (box.T + box.B) / 2;
  }
  return box;
}

TGdiFigure RectFigure(double l, double t, double r, double b) {
  TGdiFigure f;
  f.Points = {{l, t}, {r, t}, {r, b}, {l, b}};
  f.Closed = true;
  return f;
}

void AppendPoints(TGdiFigure& f, const POINT* pts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) f.Points.push_back({double(pts[i].X), double(pts[i].Y)});
}

// A figure of each count of consecutive points: lines, or filled shapes when closed.
template <typename N>
BOOL PolyFigures(HDC dc, TShapeKind kind, const POINT* pts, const N* counts, std::int64_t figures, bool closed) {
  TDeviceContext* c = Ctx(dc);
  // The limits on the figure count and on each point count bound the work and keep the later
  // narrowing to int exact.
  if (!c || !pts || !counts || figures <= 0 || figures > (1 << 24)) return FALSE;
  TShapeRequest req;
  req.Kind = kind;
  for (std::int64_t p = 0; p < figures; ++p) {
    // Widening to 64 bits lets one test serve both signed and unsigned counts: a negative INT and
    // a huge DWORD are both rejected below.
    const std::int64_t n = counts[p];
    // A bad count fails the whole call before Emit, so neither the back-end nor an open path sees
    // the figures gathered so far.
    if (n < 2 || n > (1 << 24)) return FALSE;
    req.Counts.push_back(static_cast<int>(n));
    TGdiFigure f;
    AppendPoints(f, pts, static_cast<std::size_t>(n));
    req.Points.insert(req.Points.end(), pts, pts + n);
    // The counts partition one flat array: with counts 3 and 4, the second figure starts at point
    // 3.
    pts += n;
    f.Closed = closed;
    req.Outline.push_back(std::move(f));
  }
  req.Stroke = true;
  req.Fill = closed;
  return Emit(c, req);
}

double AngleOf(double cx, double cy, double rx, double ry, int x, int y) {
  // Dividing by the radii gives the parameter angle that AddArc expects, not the geometric one.
  // With rx = 20 and ry = 10, a point 20 right of and 10 above the centre gives atan2(1, 1), a 45
  // degree parameter. Only the direction counts, so the point need not lie on the ellipse. The
  // lower bounds avoid dividing by zero in a flat box.
  return std::atan2(-(y - cy) / std::max(ry, 1e-9), (x - cx) / std::max(rx, 1e-9));
}

enum class TArcKind { Arc, Pie, Chord };

BOOL ArcShape(HDC dc, TArcKind kind, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  const TBox box = ShapeBox(c, l, t, r, b);
  const double cx = (box.L + box.R) / 2, cy = (box.T + box.B) / 2;
  const double rx = (box.R - box.L) / 2, ry = (box.B - box.T) / 2;
  // The two radial points give the start and end angles, and the curve runs counter-clockwise from
  // the first to the second. The loop below makes the sweep positive: a start of pi/2 and an end
  // of 0 become a sweep of 3*pi/2, and equal angles become a full turn.
  const double a0 = AngleOf(cx, cy, rx, ry, x3, y3);
  double a1 = AngleOf(cx, cy, rx, ry, x4, y4);
  while (a1 <= a0) a1 += 2 * std::numbers::pi;
  TShapeRequest req;
  req.Kind = kind == TArcKind::Arc ? TShapeKind::Arc : kind == TArcKind::Pie ? TShapeKind::Pie : TShapeKind::Chord;
  // Points keeps the caller's raw arguments, while Outline carries the adjusted geometry, so a
  // back-end can work from either.
  req.Points = {TPoint(l, t), TPoint(r, b), TPoint(x3, y3), TPoint(x4, y4)};
  TGdiFigure f;
  AddArc(f, cx, cy, rx, ry, a0, a1 - a0, CurveTolerance(*c));
  // The centre is added after the arc, so closing the figure draws both radii. A chord closes
  // straight from end to start.
  if (kind == TArcKind::Pie) f.Points.push_back({cx, cy});
  f.Closed = kind != TArcKind::Arc;
  req.Outline.push_back(std::move(f));
  req.Stroke = true;
  req.Fill = kind != TArcKind::Arc;
  return Emit(c, req);
}

void FlattenBezier(TGdiFigure& f, Pt p0, Pt p1, Pt p2, Pt p3, double tol) {
  // The length of the control polygon is never less than that of the curve, so it serves as a
  // cheap estimate for the number of steps.
  const double len = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
                     std::hypot(p3.X - p2.X, p3.Y - p2.Y);
  // The count grows with the square root of length over tolerance: a length of 100 with tol 0.25
  // gives 20 segments. The bounds cover a zero-length curve and an extremely long one.
  const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(len / std::max(tol, 1e-6)))), 1, 4096);
  // Starts at 1 because p0 must already be the figure's last point; this lets consecutive segments
  // share their joints without duplicates.
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    f.Points.push_back({u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X,
                        u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y});
  }
}

const TBrushInfo* BrushOf(HBRUSH brush, TBrushInfo& tmp) {
  const auto v = reinterpret_cast<std::uintptr_t>(brush);
  // Small handle values are not objects but colour indices, so they must be recognised before the
  // handle lookup. The value 6, for example, means system colour 5.
  if (v >= 1 && v <= 31) {  // a system colour index + 1
    tmp = TBrushInfo{};
    tmp.Color = GetSysColor(static_cast<int>(v - 1));
    // The result may point into the caller's tmp, which therefore has to outlive every use of it,
    // including the draw request.
    return &tmp;
  }
  auto* b = GdiAs<TGdiBrush>(brush, OBJ_BRUSH);
  return b ? &b->Info : nullptr;
}

}  // namespace

// ---- lines --------------------------------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  // The old position is saved before it is overwritten.
  if (old) *old = c->S.CurrentPos;
  c->S.CurrentPos = TPoint(x, y);
  // A move starts a new figure holding just this point. A following LineTo starts at the same
  // point and is merged into it by Emit; if nothing follows, EndPath removes it.
  if (c->PathOpen) c->Path.push_back(TGdiFigure{{{double(x), double(y)}}, false});
  c->NotifyState(TDCChange::MoveTo);
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* pt) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !pt) return FALSE;
  *pt = c->S.CurrentPos;
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  TShapeRequest req;
  req.Kind = TShapeKind::LineTo;
  req.Points = {TPoint(x, y)};
  // The segment starts at the current position, so it must be built before that position moves to
  // the new end point.
  req.Outline.push_back(TGdiFigure{{{double(c->S.CurrentPos.X), double(c->S.CurrentPos.Y)}, {double(x), double(y)}}, false});
  req.Stroke = true;
  // Passing true lets the line extend the path's last figure instead of starting another.
  Emit(c, req, true);
  c->S.CurrentPos = TPoint(x, y);
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* pts, int count) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !pts || count < 2) return FALSE;
  TShapeRequest req;
  req.Kind = TShapeKind::Polyline;
  req.Points.assign(pts, pts + count);
  TGdiFigure f;
  AppendPoints(f, pts, static_cast<std::size_t>(count));
  req.Outline.push_back(std::move(f));
  req.Stroke = true;
  return Emit(c, req);
}

BOOL PolylineTo(HDC dc, const POINT* pts, DWORD count) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !pts || count == 0 || count > (1u << 24)) return FALSE;
  TShapeRequest req;
  req.Kind = TShapeKind::PolylineTo;
  req.Points.assign(pts, pts + count);
  TGdiFigure f;
  // Outline begins at the current position, while Points holds just the caller's points; one given
  // point therefore already makes a line.
  f.Points.push_back({double(c->S.CurrentPos.X), double(c->S.CurrentPos.Y)});
  AppendPoints(f, pts, count);
  req.Outline.push_back(std::move(f));
  req.Stroke = true;
  Emit(c, req, true);
  c->S.CurrentPos = pts[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polylines) {
  return PolyFigures(dc, TShapeKind::PolyPolyline, pts, counts, polylines, false);
}

BOOL Polygon(HDC dc, const POINT* pts, int count) {
  TDeviceContext* c = Ctx(dc);
  // Two points are accepted, giving a closed figure that goes to its second point and back.
  if (!c || !pts || count < 2) return FALSE;
  TShapeRequest req;
  req.Kind = TShapeKind::Polygon;
  req.Points.assign(pts, pts + count);
  TGdiFigure f;
  AppendPoints(f, pts, static_cast<std::size_t>(count));
  f.Closed = true;
  req.Outline.push_back(std::move(f));
  req.Fill = req.Stroke = true;
  return Emit(c, req);
}

BOOL PolyPolygon(HDC dc, const POINT* pts, const INT* counts, int polygons) {
  return PolyFigures(dc, TShapeKind::PolyPolygon, pts, counts, polygons, true);
}

namespace {
BOOL Bezier(HDC dc, const POINT* pts, DWORD count, bool to) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !pts || count > (1u << 24)) return FALSE;
  // Each segment takes three points. The "to" form starts from the current position and needs a
  // multiple of 3; the other form spends one more point on its start, so 4, 7 or 10 points are
  // valid.
  if (to ? count % 3 != 0 : (count < 1 || (count - 1) % 3 != 0)) return FALSE;
  TShapeRequest req;
  req.Kind = to ? TShapeKind::PolyBezierTo : TShapeKind::PolyBezier;
  req.Points.assign(pts, pts + count);
  TGdiFigure f;
  // pts[0] is read safely here because the check above has refused a count of 0 for this form.
  Pt cur = to ? Pt{double(c->S.CurrentPos.X), double(c->S.CurrentPos.Y)} : Pt{double(pts[0].X), double(pts[0].Y)};
  f.Points.push_back(cur);
  const double tol = CurveTolerance(*c);
  // With 7 points and an explicit start, segments begin at 1 and 4; with 6 points in the "to"
  // form, at 0 and 3.
  for (DWORD i = to ? 0 : 1; i + 2 < count; i += 3) {
    const Pt p1{double(pts[i].X), double(pts[i].Y)}, p2{double(pts[i + 1].X), double(pts[i + 1].Y)},
        p3{double(pts[i + 2].X), double(pts[i + 2].Y)};
    FlattenBezier(f, cur, p1, p2, p3, tol);
    cur = p3;
  }
  req.Outline.push_back(std::move(f));
  req.Stroke = true;
  Emit(c, req, to);
  // A "to" call with no points passes the checks, so the count is tested before the last point is
  // read.
  if (to && count) c->S.CurrentPos = pts[count - 1];
  return TRUE;
}
}  // namespace

BOOL PolyBezier(HDC dc, const POINT* pts, DWORD count) { return Bezier(dc, pts, count, false); }
BOOL PolyBezierTo(HDC dc, const POINT* pts, DWORD count) { return Bezier(dc, pts, count, true); }

// ---- shapes -------------------------------------------------------------------------------------

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  const TBox b = ShapeBox(c, left, top, right, bottom);
  TShapeRequest req;
  req.Kind = TShapeKind::Rectangle;
  req.Points = {TPoint(left, top), TPoint(right, bottom)};
  req.Outline.push_back(RectFigure(b.L, b.T, b.R, b.B));
  req.Fill = req.Stroke = true;
  return Emit(c, req);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  const TBox b = ShapeBox(c, left, top, right, bottom);
  TShapeRequest req;
  req.Kind = TShapeKind::Ellipse;
  req.Points = {TPoint(left, top), TPoint(right, bottom)};
  TGdiFigure f;
  AddArc(f, (b.L + b.R) / 2, (b.T + b.B) / 2, (b.R - b.L) / 2, (b.B - b.T) / 2, 0, 2 * std::numbers::pi,
         CurveTolerance(*c));
  // A full turn ends where it began, and closing the figure already supplies that joint.
  f.Points.pop_back();
  f.Closed = true;
  req.Outline.push_back(std::move(f));
  req.Fill = req.Stroke = true;
  return Emit(c, req);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  const TBox b = ShapeBox(c, left, top, right, bottom);
  // The corner ellipse is given by its full width and height, so the radii are half of them,
  // limited to half the box so opposite corners cannot overlap: a width of 30 in a box 20 wide
  // gives rx = 10, not 15.
  const double rx = std::min(std::abs(width) / 2.0, (b.R - b.L) / 2), ry = std::min(std::abs(height) / 2.0, (b.B - b.T) / 2);
  TShapeRequest req;
  req.Kind = TShapeKind::RoundRect;
  req.Points = {TPoint(left, top), TPoint(right, bottom), TPoint(width, height)};
  TGdiFigure f;
  const double tol = CurveTolerance(*c), pi = std::numbers::pi;
  // The corners go counter-clockwise from the right end of the top-right arc: top right, top left,
  // bottom left, bottom right. The straight sides come from joining each arc's end to the next
  // one's start, so changing the order would cross the outline.
  AddArc(f, b.R - rx, b.T + ry, rx, ry, 0, pi / 2, tol);
  AddArc(f, b.L + rx, b.T + ry, rx, ry, pi / 2, pi / 2, tol);
  AddArc(f, b.L + rx, b.B - ry, rx, ry, pi, pi / 2, tol);
  AddArc(f, b.R - rx, b.B - ry, rx, ry, 3 * pi / 2, pi / 2, tol);
  f.Closed = true;
  req.Outline.push_back(std::move(f));
  req.Fill = req.Stroke = true;
  return Emit(c, req);
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  return ArcShape(dc, TArcKind::Arc, l, t, r, b, x3, y3, x4, y4);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  return ArcShape(dc, TArcKind::Pie, l, t, r, b, x3, y3, x4, y4);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  return ArcShape(dc, TArcKind::Chord, l, t, r, b, x3, y3, x4, y4);
}

namespace {
// A request over a rectangle, its outline the whole rectangle unless the caller builds its own.
TShapeRequest RectRequest(TShapeKind kind, const RECT& r, bool whole = true) {
  TShapeRequest req;
  req.Kind = kind;
  req.Points = {r.TopLeft(), r.BottomRight()};
  if (whole) req.Outline.push_back(RectFigure(r.Left, r.Top, r.Right, r.Bottom));
  return req;
}
}  // namespace

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  TDeviceContext* c = Ctx(dc);
  TBrushInfo tmp;
  const TBrushInfo* bi = BrushOf(brush, tmp);
  if (!c || !r || !bi) return 0;
  // An empty or reversed rectangle counts as success and sends nothing.
  if (r->Right <= r->Left || r->Bottom <= r->Top) return 1;
  TShapeRequest req = RectRequest(TShapeKind::FillRect, *r);
  req.Fill = true;
  // The brush may live in this function's tmp, so the pointer in the request is good just for the
  // duration of the draw call.
  req.FillBrush = bi;
  Emit(c, req);
  return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  TDeviceContext* c = Ctx(dc);
  TBrushInfo tmp;
  const TBrushInfo* bi = BrushOf(brush, tmp);
  if (!c || !r || !bi) return 0;
  if (r->Right <= r->Left || r->Bottom <= r->Top) return 1;
  TShapeRequest req = RectRequest(TShapeKind::FrameRect, *r, false);
  const double l = r->Left, t = r->Top, rr = r->Right, b = r->Bottom;
  // The frame is made of filled bands one logical unit thick that do not overlap, so no area is
  // painted twice. For 0,0 to 10,5 they are the top row y 0..1, the bottom row y 4..5, and side
  // columns for y 1..4. A height of 1 needs the top band alone, a height of 2 has no side columns,
  // and a width of 1 has a single column.
  req.Outline.push_back(RectFigure(l, t, rr, t + 1));
  if (b - t > 1) {
    req.Outline.push_back(RectFigure(l, b - 1, rr, b));
    if (b - t > 2) {
      req.Outline.push_back(RectFigure(l, t + 1, l + 1, b - 1));
      if (rr - l > 1) req.Outline.push_back(RectFigure(rr - 1, t + 1, rr, b - 1));
    }
  }
  req.Fill = true;
  req.FillBrush = bi;
  Emit(c, req);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !r) return FALSE;
  TShapeRequest req = RectRequest(TShapeKind::InvertRect, *r);
  req.Fill = true;
  // DSTINVERT flips the pixels already there and uses no brush, so none is set. Inverting the same
  // area again restores it.
  req.Rop3 = DSTINVERT;
  return Emit(c, req);
}

BOOL DrawFocusRect(HDC dc, const RECT* r) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !r) return FALSE;
  TShapeRequest req = RectRequest(TShapeKind::FocusRect, *r);
  // PATINVERT combines by exclusive or, so drawing the same focus rectangle a second time removes
  // it. Neither Fill nor Stroke is set here; the kind tells the back-end what to draw.
  req.Rop3 = PATINVERT;
  return Emit(c, req);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  // Sums in 64 bits, clamped: a huge size from a damaged picture must not overflow.
  auto clampSum = [](int a, int d) {
    const long long v = static_cast<long long>(a) + d;
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  };
  // Negative sizes extend left or up from the start point: x = 10 with w = -4 covers 6 to 10 after
  // the swap.
  int l = x, t = y, r = clampSum(x, w), b = clampSum(y, h);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  TShapeRequest req;
  req.Kind = TShapeKind::PatBlt;
  // The second entry is the width and height as given, not a corner.
  req.Points = {TPoint(x, y), TPoint(w, h)};
  req.Outline.push_back(RectFigure(l, t, r, b));
  req.Fill = true;
  req.Rop3 = rop;
  return Emit(c, req);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return CLR_INVALID;
  TShapeRequest req;
  req.Kind = TShapeKind::SetPixel;
  req.Points = {TPoint(x, y)};
  // No outline is built, so a pixel set while a path is open adds nothing to the path.
  req.PixelColor = color & 0xFFFFFF;
  Emit(c, req);
  // Returns the requested colour without its top byte, not the colour the surface ended up with.
  return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  TDeviceContext* c = Ctx(dc);
  TPixelView v;
  // Reading needs a back-end that can expose its pixels; otherwise the answer is CLR_INVALID, as
  // it is for points outside the clip or the surface.
  if (!c || !c->Backend || !c->Backend->GetPixels(v)) return CLR_INVALID;
  double dx, dy;
  c->S.LogicalToDevice.Map(x, y, dx, dy);
  const int px = GdiRound(dx), py = GdiRound(dy);
  // The clip is tested in device pixels, before scaling to the pixels of the surface. With a scale
  // of 2, device pixel 5 is read from column 10.
  if (c->S.HasClip && !c->Clip.contains(QPoint(px, py))) return CLR_INVALID;
  const double k = c->PixelScale();
  const int ix = static_cast<int>(px * k), iy = static_cast<int>(py * k);
  if (ix < 0 || iy < 0 || ix >= v.Width || iy >= v.Height) return CLR_INVALID;
  const BYTE* p = v.Row(iy) + ix * (v.BitCount / 8);
  // Pixels are stored blue, green, red, so the order is reversed for RGB. Three bytes are read,
  // which requires a view of at least 24 bits per pixel.
  return RGB(p[2], p[1], p[0]);
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  TDeviceContext* c = Ctx(dc);
  auto* g = GdiAs<TGdiRegion>(rgn, OBJ_REGION);
  TBrushInfo tmp;
  const TBrushInfo* bi = BrushOf(brush, tmp);
  if (!c || !g || !bi) return FALSE;
  TShapeRequest req;
  req.Kind = TShapeKind::FillRgn;
  for (const QRect& q : g->Rgn) {
    req.Points.push_back(TPoint(q.left(), q.top()));
    // QRect's right() and bottom() are the last pixels inside, so 1 is added to get the outer
    // edge: a rectangle 10 wide from 0 has right() = 9 and edge 10.
    req.Points.push_back(TPoint(q.right() + 1, q.bottom() + 1));
    req.Outline.push_back(RectFigure(q.left(), q.top(), q.right() + 1, q.bottom() + 1));
  }
  req.Fill = true;
  req.FillBrush = bi;
  return Emit(c, req);
}

// ---- paths --------------------------------------------------------------------------------------

BOOL BeginPath(HDC dc) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  c->PathOpen = true;
  c->PathDone = false;
  // A new path discards whatever was collected before, whether finished or not.
  c->Path.clear();
  c->NotifyState(TDCChange::BeginPath);
  return TRUE;
}

BOOL EndPath(HDC dc) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !c->PathOpen) return FALSE;
  c->PathOpen = false;
  // PathDone is what FillPath, StrokePath and SelectClipPath require, so the path can be used
  // after this call and not while it is still open.
  c->PathDone = true;
  // A figure of a single point (a move) draws nothing.
  std::erase_if(c->Path, [](const TGdiFigure& f) { return f.Points.size() < 2; });
  c->NotifyState(TDCChange::EndPath);
  return TRUE;
}

BOOL AbortPath(HDC dc) {
  TDeviceContext* c = Ctx(dc);
  if (!c) return FALSE;
  c->PathOpen = c->PathDone = false;
  c->Path.clear();
  c->NotifyState(TDCChange::AbortPath);
  return TRUE;
}

BOOL CloseFigure(HDC dc) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !c->PathOpen || c->Path.empty()) return FALSE;
  // Closing also ends the figure for joining: Emit does not extend a closed one, so the next line
  // starts a new figure.
  c->Path.back().Closed = true;
  c->NotifyState(TDCChange::CloseFigure);
  return TRUE;
}

namespace {
BOOL UsePath(HDC dc, TShapeKind kind, bool fill, bool stroke) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !c->PathDone) return FALSE;
  TShapeRequest req;
  req.Kind = kind;
  // The path is moved out and PathDone reset below, so a path can be used once; a second FillPath
  // or StrokePath without a new path fails.
  req.Outline = std::move(c->Path);
  req.Fill = fill;
  req.Stroke = stroke;
  if (fill)
    for (auto& f : req.Outline) f.Closed = true;
  c->Path.clear();
  c->PathDone = false;
  if (c->Backend) c->Backend->DrawShape(c->S, req);
  return TRUE;
}
}  // namespace

BOOL FillPath(HDC dc) { return UsePath(dc, TShapeKind::FillPath, true, false); }
BOOL StrokePath(HDC dc) { return UsePath(dc, TShapeKind::StrokePath, false, true); }
BOOL StrokeAndFillPath(HDC dc) { return UsePath(dc, TShapeKind::StrokeAndFillPath, true, true); }

BOOL SelectClipPath(HDC dc, int mode) {
  TDeviceContext* c = Ctx(dc);
  if (!c || !c->PathDone) return FALSE;
  QPainterPath p;
  p.setFillRule(c->S.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  const TGdiMatrix& m = c->S.LogicalToDevice;
  for (const auto& f : c->Path) {
    for (std::size_t i = 0; i < f.Points.size(); ++i) {
      double x, y;
      // Path points are kept in logical units and mapped here, with the transform in force now
      // rather than the one at the time of drawing.
      m.Map(f.Points[i].X, f.Points[i].Y, x, y);
      if (i == 0) p.moveTo(x, y); else p.lineTo(x, y);
    }
    p.closeSubpath();
  }
  // The path is used up even if the selection below fails.
  c->Path.clear();
  c->PathDone = false;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // The empty region made above is just a holder, filled with the path's area under the current
  // fill mode and deleted once it has been combined with the clip.
  GdiAs<TGdiRegion>(rgn, OBJ_REGION)->Rgn = QRegion(p.toFillPolygon().toPolygon(), p.fillRule());
  const int r = ExtSelectClipRgn(dc, rgn, mode);
  DeleteObject(rgn);
  return r != ERROR;
}

// ---- pixel transfers ----------------------------------------------------------------------------

namespace {

bool UsesSource(DWORD rop) {
  // The operation code is a truth table of 8 bits, indexed by pattern, source and destination.
  // Bits 0, 1, 4 and 5 (mask 0x33) are the cases with source 0, and the bits two places higher
  // those with source 1. If the halves agree, the source has no influence: SRCCOPY, 0xCC, gives
  // 0x33 against 0 and needs it; PATCOPY, 0xF0, gives 0x30 twice and does not.
  const DWORD code = (rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}

// The source rectangle of a blit in the source's pixels (device pixels times its scale).
TRect SourceRect(TDeviceContext* s, int sx, int sy, int sw, int sh) {
  double x1, y1, x2, y2;
  // Both corners are mapped and rounded separately, rather than a corner and a size, so adjoining
  // source rectangles meet without gaps. A mirrored mapping yields a reversed rectangle.
  s->S.LogicalToDevice.Map(sx, sy, x1, y1);
  s->S.LogicalToDevice.Map(sx + sw, sy + sh, x2, y2);
  const double k = s->PixelScale();
  return TRect(GdiRound(x1 * k), GdiRound(y1 * k), GdiRound(x2 * k), GdiRound(y2 * k));
}

BOOL Blit(TImageKind kind, HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
          BLENDFUNCTION blend = {}, UINT transparent = 0) {
  TDeviceContext* d = Ctx(dst);
  if (!d) return FALSE;
  TImageRequest req;
  req.Kind = kind;
  req.Dest = TRect(x, y, x + w, y + h);
  req.Rop3 = rop;
  req.Blend = blend;
  req.TransparentColor = transparent;
  // A plain BitBlt whose operation ignores the source works without a source context; the other
  // kinds always need one.
  const bool needSrc = kind != TImageKind::BitBlt || UsesSource(rop);
  // Declared outside the block below because the request's source view may point into it until
  // DrawImage returns.
  std::vector<BYTE> copy;
  if (needSrc) {
    TDeviceContext* s = Ctx(src);
    TPixelView v;
    if (!s || !s->Backend || !s->Backend->GetPixels(v)) return FALSE;
    req.Src = SourceRect(s, sx, sy, sw, sh);
    TRect& r = req.Src;
    if (kind == TImageKind::AlphaBlend) {
      // Alpha blending accepts no mirroring and, by the next check, no source area reaching
      // outside the surface.
      if (blend.BlendOp != AC_SRC_OVER || w < 0 || h < 0 || sw < 0 || sh < 0) return FALSE;
      if (r.Left < 0 || r.Top < 0 || r.Right > v.Width || r.Bottom > v.Height) return FALSE;
    }
    if (s == d) {
      // Reading and writing the same pixels: work from a copy.
      const int bpp = v.BitCount / 8;
      // The whole surface is copied with rows packed together, so the stride has to be replaced
      // along with the pointer.
      copy.resize(static_cast<std::size_t>(v.Width) * v.Height * bpp);
      for (int yy = 0; yy < v.Height; ++yy)
        std::memcpy(copy.data() + static_cast<std::size_t>(yy) * v.Width * bpp, v.Row(yy), static_cast<std::size_t>(v.Width) * bpp);
      v.Bits = copy.data();
      v.Stride = v.Width * bpp;
    }
    req.HasSource = true;
    req.Source = v;
  }
  if (d->Backend) d->Backend->DrawImage(d->S, req);
  return TRUE;
}

// Any BI_RGB (1, 4, 8, 16, 24, 32 bits) or standard-mask BI_BITFIELDS DIB as top-down BGRX rows:
// w x h is the image's size; Part (top-down coordinates, inside the image; empty: all of it) is
// the region converted into out, Part's width x height.
bool DibToBgrx(const BITMAPINFO* bmi, const void* bits, std::vector<BYTE>& out, int& w, int& h, TRect& Part) {
  if (!bmi || !bits) return false;
  const BITMAPINFOHEADER& hd = bmi->bmiHeader;
  // A negative height is valid and marks a top-down image; a zero height or a width below 1 is
  // refused.
  if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biWidth <= 0 || hd.biHeight == 0) return false;
  w = hd.biWidth;
  h = std::abs(hd.biHeight);
  const int bpp = hd.biBitCount;
  if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) return false;
  if (!(hd.biCompression == BI_RGB || (hd.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))) return false;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which makes 8 words or 32
  // bytes.
  const std::int64_t stride = ((static_cast<std::int64_t>(w) * bpp + 31) / 32) * 4;
  // Both the input and the converted image are limited to 1 GB, computed in 64 bits, before any
  // buffer is sized.
  if (stride * h > (std::int64_t(1) << 30) || static_cast<std::int64_t>(w) * h * 4 > (std::int64_t(1) << 30)) return false;
  const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + hd.biSize);
  const DWORD* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(bmi) + hd.biSize);
  // A colour count of 0, or one not below the maximum, means a full table: 256 entries for 8 bits.
  // A smaller count is kept as the limit for lookups.
  const int palSize = bpp <= 8 ? (hd.biClrUsed && hd.biClrUsed < (1u << bpp) ? static_cast<int>(hd.biClrUsed) : 1 << bpp) : 0;
  // Part is also an output: when the requested region is empty or leaves the image, it is replaced
  // by the whole image, so the caller must take its offsets from the value left here.
  if (Part.IsEmpty() || Part.Left < 0 || Part.Top < 0 || Part.Right > w || Part.Bottom > h) Part = TRect(0, 0, w, h);
  const int pw = Part.Width(), ph = Part.Height();
  // Every byte is written below: the buffer is only sized (a reused one keeps its pages).
  out.resize(static_cast<std::size_t>(pw) * ph * 4);
  const auto* src = static_cast<const BYTE*>(bits);
  for (int y = Part.Top; y < Part.Bottom; ++y) {
    // With a positive height the first stored row is the bottom one: in an image 100 high, top row
    // 0 is stored as row 99.
    const BYTE* row = src + (hd.biHeight > 0 ? (h - 1 - y) : y) * stride;
    BYTE* o = out.data() + static_cast<std::size_t>(y - Part.Top) * pw * 4;
    for (int x = Part.Left; x < Part.Right; ++x, o += 4) {
      BYTE r = 0, g = 0, b = 0;
      if (bpp <= 8) {
        const int per = 8 / bpp;
        // The leftmost pixel sits in the highest bits. For 4 bits and x = 3 this reads byte 1 with
        // shift 0, the low half; for 1 bit and x = 2 it shifts byte 0 by 5.
        const int idx = (row[x / per] >> ((per - 1 - x % per) * bpp)) & ((1 << bpp) - 1);
        // An index past the table stays black instead of reading beyond it.
        if (idx < palSize) r = colors[idx].rgbRed, g = colors[idx].rgbGreen, b = colors[idx].rgbBlue;
      } else if (bpp == 16) {
        const int v = row[x * 2] | (row[x * 2 + 1] << 8);
        // The red mask decides between 5-6-5 and 5-5-5 layout. Channels are then stretched to the
        // full range, so 31 becomes 255 and 16 becomes 131.
        const bool is565 = hd.biCompression == BI_BITFIELDS && masks[0] == 0xF800;
        if (is565) r = static_cast<BYTE>(((v >> 11) & 31) * 255 / 31), g = static_cast<BYTE>(((v >> 5) & 63) * 255 / 63);
        else r = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31), g = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
        b = static_cast<BYTE>((v & 31) * 255 / 31);
      } else {
        const BYTE* p = row + x * (bpp / 8);
        b = p[0], g = p[1], r = p[2];
      }
      // The result is opaque: the fourth byte of a 32-bit source pixel is ignored.
      o[0] = b, o[1] = g, o[2] = r, o[3] = 255;
    }
  }
  return true;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return Blit(TImageKind::BitBlt, dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return Blit(TImageKind::StretchBlt, dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
  return Blit(TImageKind::AlphaBlend, dst, x, y, w, h, src, sx, sy, sw, sh, SRCCOPY, blend);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT color) {
  // Zero and negative sizes are refused here, so this call does not mirror as StretchBlt can.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
  return Blit(TImageKind::TransparentBlt, dst, x, y, w, h, src, sx, sy, sw, sh, SRCCOPY, {}, color & 0xFFFFFF);
}

int StretchDIBits(HDC dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  TDeviceContext* d = Ctx(dst);
  if (!d || usage != DIB_RGB_COLORS) return 0;
  // The converted pixels, kept for the next call of this thread: a window blitting its buffer on
  // every paint would otherwise map and clear megabytes each time.
  static thread_local std::vector<BYTE> pix;
  if (!bmi) return 0;
  // Source y counts from the bottom row for bottom-up bitmaps. Only the source rectangle is
  // converted when it lies inside the image (a window blits the part of its buffer it repaints).
  const int fullH = std::abs(bmi->bmiHeader.biHeight);
  // Converts the source origin to top-down rows: with a height of 100, sy = 10 and sh = 20, the
  // area starts at row 70.
  const int top = bmi->bmiHeader.biHeight > 0 ? fullH - (sy + sh) : sy;
  // Negative sizes mean mirroring; the part to convert has to be a normal rectangle, while the
  // request's Src keeps the signs.
  TRect part(std::min(sx, sx + sw), std::min(top, top + sh), std::max(sx, sx + sw), std::max(top, top + sh));
  int bw = 0, bh = 0;
  if (!DibToBgrx(bmi, bits, pix, bw, bh, part)) return 0;
  TImageRequest req;
  req.Kind = TImageKind::StretchDIBits;
  req.Dest = TRect(x, y, x + w, y + h);
  // Source coordinates are relative to the converted part. If DibToBgrx fell back to the whole
  // image, part starts at 0 and the offsets vanish.
  req.Src = TRect(sx - part.Left, top - part.Top, sx - part.Left + sw, top - part.Top + sh);
  req.Rop3 = rop;
  req.HasSource = true;
  // The view points into the thread's shared buffer, so it stays valid until the next
  // StretchDIBits call on this thread at the latest.
  req.Source = TPixelView{pix.data(), part.Width(), part.Height(), part.Width() * 4, 32};
  req.Dib = bmi;
  req.DibBits = bits;
  // DibSrc refers to the original bitmap, not the converted part, for a back-end that uses Dib and
  // DibBits directly.
  req.DibSrc = TRect(sx, top, sx + sw, top + sh);
  if (d->Backend) d->Backend->DrawImage(d->S, req);
  return sh == 0 ? bh : std::abs(sh);
}

int SetDIBitsToDevice(HDC dst, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  if (!bmi || startScan != 0 || lines < static_cast<UINT>(std::abs(bmi->bmiHeader.biHeight))) {
    // Banded transfers are not used by anything here.
    if (!bmi || startScan != 0) return 0;
  }
  const int r = StretchDIBits(dst, x, y, static_cast<int>(w), static_cast<int>(h), sx, sy, static_cast<int>(w),
                              static_cast<int>(h), bits, bmi, usage, SRCCOPY);
  // A successful transfer reports the number of lines passed in, not the rows drawn.
  return r ? static_cast<int>(lines) : 0;
}
