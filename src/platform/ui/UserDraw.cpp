/*
 * Paints control pictures and labels from fills, polygons, ellipses and text output.
 * DrawFrameControl puts its push buttons, check boxes and scroll arrows on DrawEdge, which draws
 * up to two one-pixel bands through DrawFrameBand; each band shrinks a working rect, so what
 * follows lands inside it. DrawTextW splits the string into lines, wraps them if asked and
 * measures them, then either answers the bounds or draws. TLineMeasure serves wrapping and drawing
 * alike, so tabs are as wide in one as in the other.
 */
#include "platform/ui/UserDraw.h"

#include <algorithm>
#include <vector>

namespace {

void FillPart(HDC dc, int l, int t, int r, int b, HBRUSH brush) {
  // A rect the bands have used up arrives here empty or inverted, and nothing is filled.
  if (r <= l || b <= t) return;
  RECT rc(l, t, r, b);
  FillRect(dc, &rc, brush);
}

void FillSys(HDC dc, int l, int t, int r, int b, int colorIndex) {
  FillPart(dc, l, t, r, b, GetSysColorBrush(colorIndex));
}

// The system colours of one band of an edge (outer or inner), by how the edge is drawn.
struct TEdgeBandColors {
  // BF_SOFT picks the Soft top-left colour. In the two tables below this swaps the top-left
  // colours of the outer and inner bands and leaves the bottom-right ones alone.
  int Mono, Flat;
  int RaisedTopLeft, RaisedSoftTopLeft, RaisedBottomRight;
  int SunkenTopLeft, SunkenSoftTopLeft, SunkenBottomRight;
};
constexpr TEdgeBandColors OuterBand = {
    .Mono = COLOR_WINDOWFRAME, .Flat = COLOR_BTNSHADOW,
    .RaisedTopLeft = COLOR_3DLIGHT, .RaisedSoftTopLeft = COLOR_BTNHIGHLIGHT, .RaisedBottomRight = COLOR_3DDKSHADOW,
    .SunkenTopLeft = COLOR_BTNSHADOW, .SunkenSoftTopLeft = COLOR_3DDKSHADOW, .SunkenBottomRight = COLOR_BTNHIGHLIGHT};
constexpr TEdgeBandColors InnerBand = {
    .Mono = COLOR_WINDOW, .Flat = COLOR_BTNFACE,
    .RaisedTopLeft = COLOR_BTNHIGHLIGHT, .RaisedSoftTopLeft = COLOR_3DLIGHT, .RaisedBottomRight = COLOR_BTNSHADOW,
    .SunkenTopLeft = COLOR_3DDKSHADOW, .SunkenSoftTopLeft = COLOR_BTNSHADOW, .SunkenBottomRight = COLOR_3DLIGHT};

// Picks the two colours of a band: BF_MONO wins over BF_FLAT, and both give all sides one colour,
// so raised and soft matter only without them. r comes back shrunk, ready for the next band.
void DrawEdgeBand(HDC dc, RECT& r, UINT flags, bool raised, const TEdgeBandColors& c) {
  const bool soft = flags & BF_SOFT;
  int tl, br;
  if (flags & BF_MONO) tl = br = c.Mono;
  else if (flags & BF_FLAT) tl = br = c.Flat;
  else if (raised) tl = soft ? c.RaisedSoftTopLeft : c.RaisedTopLeft, br = c.RaisedBottomRight;
  else tl = soft ? c.SunkenSoftTopLeft : c.SunkenTopLeft, br = c.SunkenBottomRight;
  DrawFrameBand(dc, r, flags, GetSysColorBrush(tl), GetSysColorBrush(br));
}

}  // namespace

// Top-left lines first, then bottom-right ones, which own the top-right and bottom-left corners.
void DrawFrameBand(HDC dc, RECT& r, UINT sides, HBRUSH topLeft, HBRUSH bottomRight) {
  if (sides & BF_LEFT) FillPart(dc, r.Left, r.Top, r.Left + 1, r.Bottom, topLeft);
  if (sides & BF_TOP) FillPart(dc, r.Left, r.Top, r.Right, r.Top + 1, topLeft);
  if (sides & BF_RIGHT) FillPart(dc, r.Right - 1, r.Top, r.Right, r.Bottom, bottomRight);
  if (sides & BF_BOTTOM) FillPart(dc, r.Left, r.Bottom - 1, r.Right, r.Bottom, bottomRight);
  // The sides move only after all four lines are drawn, since each line is placed from the full
  // rect. With BF_RECT, 0..10 becomes 1..9 and the next band starts there.
  if (sides & BF_LEFT) ++r.Left;
  if (sides & BF_TOP) ++r.Top;
  if (sides & BF_RIGHT) --r.Right;
  if (sides & BF_BOTTOM) --r.Bottom;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!dc || !rect || (flags & BF_DIAGONAL)) return FALSE;
  // Bands shrink this copy; the caller's rect changes only with BF_ADJUST.
  RECT r = *rect;
  // Each band has a raised and a sunken bit, and a band with neither is left out. EDGE_ETCHED is
  // 0x0002 | 0x0004: the outer band gets 2 and is sunken, the inner gets 4 and is raised.
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (outer) DrawEdgeBand(dc, r, flags, outer & BDR_RAISEDOUTER, OuterBand);
  if (inner) DrawEdgeBand(dc, r, flags, inner & BDR_RAISEDINNER, InnerBand);
  if (flags & BF_MIDDLE)
    FillSys(dc, r.Left, r.Top, r.Right, r.Bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (dc && rect && type == DFC_SCROLL) {
    const UINT arrow = state & 0xFF;
    if (arrow > DFCS_SCROLLRIGHT) return FALSE;
    RECT r = *rect;
    const bool pushed = state & DFCS_PUSHED;
    UINT edgeFlags = BF_RECT | BF_ADJUST | BF_MIDDLE;
    if (state & DFCS_FLAT) edgeFlags |= BF_FLAT;
    if (!DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, edgeFlags | (pushed ? 0 : BF_SOFT))) return FALSE;
    // A triangle of about a third of the shorter side, centred.
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // In a 16 x 16 button the edges leave 12 x 12, so half is 3: the up arrow's base runs from cx
    // - 3 to cx + 3 at cy + 1, with its tip at cy - 2. The extra 1 at each tip keeps the triangle
    // from going flat when half is 1 and half / 2 is 0.
    const int half = std::max(1, std::min(w, h) / 4);
    const int cx = r.Left + w / 2 + (pushed ? 1 : 0), cy = r.Top + h / 2 + (pushed ? 1 : 0);
    POINT pts[3];
    switch (arrow) {
      case DFCS_SCROLLUP:
        pts[0] = {cx - half, cy + half / 2};
        pts[1] = {cx + half, cy + half / 2};
        pts[2] = {cx, cy - half / 2 - 1};
        break;
      case DFCS_SCROLLDOWN:
        pts[0] = {cx - half, cy - half / 2};
        pts[1] = {cx + half, cy - half / 2};
        pts[2] = {cx, cy + half / 2 + 1};
        break;
      case DFCS_SCROLLLEFT:
        pts[0] = {cx + half / 2, cy - half};
        pts[1] = {cx + half / 2, cy + half};
        pts[2] = {cx - half / 2 - 1, cy};
        break;
      default:
        pts[0] = {cx - half / 2, cy - half};
        pts[1] = {cx - half / 2, cy + half};
        pts[2] = {cx + half / 2 + 1, cy};
        break;
    }
    const int saved = SaveDC(dc);
    if (!saved) return FALSE;
    const int color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    // Without a pen the polygon is filled and gets no outline; RestoreDC puts the caller's pen and
    // brush back.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetSysColorBrush(color));
    Polygon(dc, pts, 3);
    RestoreDC(dc, saved);
    if (state & DFCS_ADJUSTRECT) *rect = r;
    return TRUE;
  }
  if (!dc || !rect || type != DFC_BUTTON) return FALSE;
  UINT edgeFlags = BF_RECT | BF_ADJUST;
  if (state & DFCS_FLAT) edgeFlags |= BF_FLAT;
  if (state & DFCS_MONO) edgeFlags |= BF_MONO;
  RECT r = *rect;
  if (state & DFCS_BUTTONPUSH) {
    // A checked push button looks like one held down.
    const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
    if (!DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, edgeFlags | BF_MIDDLE | (pushed ? 0 : BF_SOFT)))
      return FALSE;
  } else if ((state & 0xFF) == DFCS_BUTTONCHECK || (state & 0xFF) == DFCS_BUTTON3STATE) {
    // No BF_MIDDLE here, because the inside is white or grey by state and is filled below.
    if (!DrawEdge(dc, &r, EDGE_SUNKEN, edgeFlags)) return FALSE;
    // A checked three-state box is grey even while active, which tells it from a plain checked
    // one.
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ||
                      ((state & 0xFF) == DFCS_BUTTON3STATE && (state & DFCS_CHECKED));
    FillSys(dc, r.Left, r.Top, r.Right, r.Bottom, grey ? COLOR_BTNFACE : COLOR_WINDOW);
    if (state & DFCS_CHECKED) {
      // A 7 x 7 tick, each column 3 pixels tall, centred in the box.
      static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
      // In a 13 x 13 box the edges leave 9 x 9, so the tick starts 1 pixel in. Column 2 reaches
      // lowest, rows 4 to 6, and column 6 highest, rows 0 to 2.
      const int x0 = r.Left + (r.Right - r.Left - 7) / 2;
      const int y0 = r.Top + (r.Bottom - r.Top - 7) / 2;
      const int color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
      for (int i = 0; i < 7; ++i) FillSys(dc, x0 + i, y0 + kTop[i], x0 + i + 1, y0 + kTop[i] + 3, color);
    }
  } else if ((state & 0xFF) == DFCS_BUTTONRADIO) {
    // A round box, white inside (grey while inactive or pushed), with a dot when checked.
    const int saved = SaveDC(dc);
    if (!saved) return FALSE;
    const bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    SelectObject(dc, pen);
    SelectObject(dc, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, r.Left, r.Top, r.Right, r.Bottom);
    if (state & DFCS_CHECKED) {
      const int color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, GetSysColorBrush(color));
      const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
      // A box of 5 x 5 around the centre, two pixels to either side of the middle one.
      Ellipse(dc, cx - 2, cy - 2, cx + 3, cy + 3);
    }
    // The pen must leave the context before it is deleted, so the restore comes first.
    RestoreDC(dc, saved);
    DeleteObject(pen);
  } else {
    return FALSE;
  }
  // A radio button draws no edge and never shrinks r, so its rect stays the same.
  if (state & DFCS_ADJUSTRECT) *rect = r;
  return TRUE;
}

// ---- DrawText -----------------------------------------------------------------------------------

namespace {

struct TTextLine {
  std::u16string Text;
  std::vector<int> Underlined;  // indexes into Text of prefixed characters
};

struct TLineMeasure {
  HDC DC;
  bool ExpandTabs;
  // Distance between tab stops, counted from the line's start.
  int TabWidth;

  int Extent(const char16_t* s, int n) const {
    if (n <= 0) return 0;
    SIZE sz;
    return GetTextExtentPoint32W(DC, s, n, &sz) ? sz.cx : 0;
  }
  // Walks the tab-separated segments of the first n characters: f(start, length, x) for each,
  // answers the x after them.
  template <typename F>
  int Walk(const std::u16string& s, int n, F&& f) const {
    int x = 0, start = 0;
    // Runs one past the last character so the final segment is reported too. With n 0, f is called
    // once with length 0, so callers must expect empty segments.
    for (int i = 0; i <= n; ++i) {
      const bool tab = i < n && ExpandTabs && s[static_cast<std::size_t>(i)] == u'\t';
      if (i == n || tab) {
        f(start, i - start, x);
        x += Extent(s.data() + start, i - start);
        // Goes to the next stop strictly after x: with stops every 40, both 50 and 40 go to 80.
        if (tab && TabWidth > 0) x = (x / TabWidth + 1) * TabWidth;
        start = i + 1;
      }
    }
    return x;
  }
  int Width(const std::u16string& s, int n) const { return Walk(s, n, [](int, int, int) {}); }
};

std::vector<TTextLine> SplitLines(const std::u16string& text, bool singleLine, bool prefixes) {
  // Starting with one line means empty text still counts as a line, and a break at the end adds an
  // empty one.
  std::vector<TTextLine> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!singleLine && (c == u'\r' || c == u'\n')) {
      // CR LF is one break; either character alone is also one.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    TTextLine& line = lines.back();
    if (prefixes && c == u'&') {
      if (i + 1 >= text.size()) break;  // a trailing prefix marks nothing
      ++i;
      // The index is taken before the character is stored, so "&File" marks 0. "&&" stores a
      // single "&" and marks nothing.
      if (text[i] != u'&') line.Underlined.push_back(static_cast<int>(line.Text.size()));
      if (!singleLine && (text[i] == u'\r' || text[i] == u'\n')) {
        // A prefix right before a line break marks nothing: the mark just added is dropped and i
        // steps back, so the next round sees the break itself.
        --i;
        line.Underlined.pop_back();
        continue;
      }
    }
    line.Text.push_back(text[i]);
  }
  return lines;
}

// Breaks a line into lines no wider than maxWidth, after words (spaces at a break vanish). A word
// wider than maxWidth gets a line of its own, or with breakWords is broken between characters.
std::vector<TTextLine> WrapLine(const TTextLine& line, const TLineMeasure& m, int maxWidth, bool breakWords) {
  const std::u16string& s = line.Text;
  const int n = static_cast<int>(s.size());
  // Measures the part as if it began a line, as it will once broken off, so its tabs count from 0.
  auto width = [&](int from, int to) {
    const std::u16string part = s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return m.Width(part, to - from);
  };
  std::vector<TTextLine> out;
  int pos = 0;
  do {
    std::vector<int> ends;  // word ends after pos, where a line may stop
    for (int e = pos + 1; e <= n; ++e)
      if (s[static_cast<std::size_t>(e - 1)] != u' ' && (e == n || s[static_cast<std::size_t>(e)] == u' '))
        ends.push_back(e);
    // Stays n when only spaces are left or the line is empty; the loop runs once even then, so an
    // empty line is kept.
    int stop = n;
    if (!ends.empty()) {
      // Widths grow with the end, so the last end that fits is found by halving.
      int lo = 0, hi = static_cast<int>(ends.size()) - 1, fit = -1;
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (width(pos, ends[static_cast<std::size_t>(mid)]) <= maxWidth) fit = mid, lo = mid + 1;
        else hi = mid - 1;
      }
      // Take "one two three" with ends 3, 7 and 13, of which the first two fit: fit is 1, stop is
      // 7, and skipping the space starts the next piece at 8.
      if (fit >= 0) {
        stop = ends[static_cast<std::size_t>(fit)];
      } else {
        stop = ends[0];
        if (breakWords) {
          // k starts at 1, so a piece takes at least one character even when none fits, and the
          // loop always moves on.
          int a = 1, b = stop - pos, k = 1;
          while (a <= b) {
            const int mid = (a + b) / 2;
            if (width(pos, pos + mid) <= maxWidth) k = mid, a = mid + 1;
            else b = mid - 1;
          }
          // Never between the halves of a surrogate pair.
          const char16_t last = s[static_cast<std::size_t>(pos + k - 1)];
          // A high half at the end goes to the next piece; when it is the only character, its low
          // half is taken along instead.
          if (last >= 0xD800 && last <= 0xDBFF && pos + k < stop) k += k > 1 ? -1 : 1;
          stop = pos + k;
        }
      }
    }
    TTextLine piece;
    piece.Text = s.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(stop - pos));
    // Marks are renumbered from the piece's start; one on a space dropped at a break goes with it.
    for (int u : line.Underlined)
      if (u >= pos && u < stop) piece.Underlined.push_back(u - pos);
    out.push_back(std::move(piece));
    pos = stop;
    while (pos < n && s[static_cast<std::size_t>(pos)] == u' ') ++pos;
  } while (pos < n);
  return out;
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  // Null text is accepted with count 0 alone, and is then measured as one empty line.
  if (!dc || !rect || count < -1 || (!text && count != 0)) return 0;
  std::u16string str;
  if (count == -1) str = text;
  else if (count > 0) str.assign(text, static_cast<std::size_t>(count));
  int tabChars = 8;
  if (format & DT_TABSTOP) {
    tabChars = static_cast<int>((format >> 8) & 0xFF);
    // The tab size sits in bits that otherwise hold options, so they are cleared once read. A size
    // of 4 is 0x400, which would pass for DT_CALCRECT.
    format &= ~0xFF00u;
  }
  TEXTMETRICW tm;
  if (!GetTextMetricsW(dc, &tm)) return 0;
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const bool single = format & DT_SINGLELINE;
  const bool prefixes = !(format & DT_NOPREFIX);
  const TLineMeasure m{dc, (format & DT_EXPANDTABS) != 0, tabChars * tm.tmAveCharWidth};
  std::vector<TTextLine> lines = SplitLines(str, single, prefixes);
  if ((format & DT_WORDBREAK) && !single) {
    std::vector<TTextLine> wrapped;
    for (const TTextLine& l : lines)
      for (TTextLine& w : WrapLine(l, m, rect->Right - rect->Left, format & DT_EDITCONTROL))
        wrapped.push_back(std::move(w));
    lines = std::move(wrapped);
  }

  std::vector<int> widths;
  int maxWidth = 0;
  for (const TTextLine& l : lines) {
    widths.push_back(m.Width(l.Text, static_cast<int>(l.Text.size())));
    maxWidth = std::max(maxWidth, widths.back());
  }
  const int height = lineHeight * static_cast<int>(lines.size());
  int top = rect->Top;
  // With a rect from 0 to 30 and a line height of 16, top is 7 and the answer at the end is 7 + 16
  // = 23.
  if (single && (format & DT_VCENTER)) top = rect->Top + (rect->Bottom - rect->Top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) top = rect->Bottom - lineHeight;

  // Returns before the context is touched, so there is nothing to restore.
  if (format & DT_CALCRECT) {
    rect->Right = rect->Left + maxWidth;
    rect->Bottom = rect->Top + height;
    return height;
  }

  // 0 stands for no saved state, and then neither the clip nor the restore is done.
  const int saved = (format & DT_NOCLIP) ? 0 : SaveDC(dc);
  if (saved) IntersectClipRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom);
  // x and y below are the top-left corner of the text, so the caller's alignment is set aside; it
  // is put back by hand since DT_NOCLIP saves no state.
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  HBRUSH underline = nullptr;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const TTextLine& l = lines[li];
    int x = rect->Left;
    if (format & DT_CENTER) x = rect->Left + (rect->Right - rect->Left - widths[li]) / 2;
    else if (format & DT_RIGHT) x = rect->Right - widths[li];
    const int y = top + lineHeight * static_cast<int>(li);
    // DT_PREFIXONLY leaves out the text and draws just the underlines; DT_HIDEPREFIX does the
    // reverse.
    if (!(format & DT_PREFIXONLY))
      m.Walk(l.Text, static_cast<int>(l.Text.size()), [&](int start, int n, int sx) {
        if (n > 0) TextOutW(dc, x + sx, y, l.Text.data() + start, n);
      });
    if (format & DT_HIDEPREFIX) continue;
    for (int u : l.Underlined) {
      // Made at the first underline, shared by all later ones and deleted after the last line.
      if (!underline) underline = CreateSolidBrush(GetTextColor(dc));
      // Both ends are measured from the line's start, so tabs before the character are counted in.
      // The line is one pixel high, just below the baseline.
      const int x0 = m.Width(l.Text, u), x1 = m.Width(l.Text, u + 1);
      RECT ur(x + x0, y + tm.tmAscent + 1, x + x1, y + tm.tmAscent + 2);
      FillRect(dc, &ur, underline);
    }
  }
  if (underline) DeleteObject(underline);
  if (oldAlign != GDI_ERROR) SetTextAlign(dc, oldAlign);
  if (saved) RestoreDC(dc, saved);
  return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - rect->Top + height : height;
}
