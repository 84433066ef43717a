#!/usr/bin/env python3
# Draws the program's own command icons into this folder, one SVG document per picture, on a
# 16-unit grid. The colours are marks the program replaces with the palette's when it draws an
# icon: currentColor the ink, #ffffff paper, #9fd7f5 a light fill, #3c8ce6 the accent; #e01b24
# (removal) stays red. Run it after changing a picture here; the documents are kept in the tree.
import os

INK, PAPER, LIGHT, ACCENT, RED = "currentColor", "#ffffff", "#9fd7f5", "#3c8ce6", "#e01b24"
HERE = os.path.dirname(os.path.abspath(__file__))


def svg(*parts):
    body = "".join(parts)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16" '
            'fill="none" stroke-linecap="round" stroke-linejoin="round">' + body + "</svg>\n")


def line(x1, y1, x2, y2, c=INK, w=1):
    return f'<path d="M{x1} {y1}L{x2} {y2}" stroke="{c}" stroke-width="{w}"/>'


def path(d, stroke=INK, fill="none", w=1):
    return f'<path d="{d}" stroke="{stroke}" fill="{fill}" stroke-width="{w}"/>'


def rect(x, y, w, h, stroke=INK, fill="none", sw=1):
    s = f' stroke="{stroke}" stroke-width="{sw}"' if stroke != "none" else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"{s}/>'


def circle(cx, cy, r, stroke=INK, fill="none", w=1):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" stroke="{stroke}" fill="{fill}" stroke-width="{w}"/>'


def text(s, x, y, size=11, weight="bold", style="normal", c=INK, anchor="middle", deco=""):
    d = f' text-decoration="{deco}"' if deco else ""
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans, sans-serif" font-size="{size}" '
            f'font-weight="{weight}" font-style="{style}" fill="{c}" text-anchor="{anchor}"{d}>{s}</text>')


def page(fill=PAPER):
    return path("M3.5 1.5h6l3 3v10h-9z", fill=fill) + path("M9.5 1.5v3h3")


def lines(x1, x2, ys, c=INK):
    return "".join(line(x1, y, x2, y, c) for y in ys)


def plus(cx, cy, c=ACCENT):
    return line(cx - 2.5, cy, cx + 2.5, cy, c, 1.5) + line(cx, cy - 2.5, cx, cy + 2.5, c, 1.5)


def minus(cx, cy, c=RED):
    return line(cx - 2.5, cy, cx + 2.5, cy, c, 1.5)


def cross(cx, cy, r=2.5, c=RED):
    return line(cx - r, cy - r, cx + r, cy + r, c, 1.5) + line(cx - r, cy + r, cx + r, cy - r, c, 1.5)


def grid(x=1.5, y=2.5, w=13, h=11, cols=3, rows=3, fill=PAPER):
    r = rect(x, y, w, h, fill=fill)
    for i in range(1, cols):
        xx = x + w * i / cols
        r += line(round(xx) + 0.5 if xx % 1 == 0 else xx, y, round(xx) + 0.5 if xx % 1 == 0 else xx, y + h)
    for i in range(1, rows):
        yy = y + h * i / rows
        r += line(x, yy, x + w, yy)
    return r


def arrow(x1, y1, x2, y2, c=ACCENT):
    # a shaft and a head at (x2, y2)
    import math
    a = math.atan2(y2 - y1, x2 - x1)
    hx1, hy1 = x2 - 3 * math.cos(a - 0.6), y2 - 3 * math.sin(a - 0.6)
    hx2, hy2 = x2 - 3 * math.cos(a + 0.6), y2 - 3 * math.sin(a + 0.6)
    return (line(x1, y1, x2, y2, c, 1.5) +
            path(f"M{hx1:.2f} {hy1:.2f}L{x2} {y2}L{hx2:.2f} {hy2:.2f}", stroke=c, w=1.5))


def magnifier(extra=""):
    return circle(6.5, 6.5, 4.5, fill=PAPER) + line(10, 10, 14.5, 14.5, INK, 2) + extra


def para_lines(kind):
    xs = {"left": [(2, 14), (2, 10), (2, 13), (2, 9)],
          "center": [(2, 14), (4, 12), (3, 13), (5, 11)],
          "right": [(2, 14), (6, 14), (3, 14), (7, 14)],
          "justify": [(2, 14), (2, 14), (2, 14), (2, 10)],
          "distribute": [(2, 14), (2, 14), (2, 14), (2, 14)]}[kind]
    return "".join(line(a, 3 + i * 3.5, b, 3 + i * 3.5) for i, (a, b) in enumerate(xs))


def cell_fill(x, y, w, h, c=LIGHT):
    return rect(x, y, w, h, stroke="none", fill=c)


def table_with(highlight, mark):
    return svg(grid(), highlight, mark)


def border(sides):
    # a dotted cell frame with the named sides solid
    d = rect(2.5, 2.5, 11, 11, stroke=INK, fill="none").replace('stroke-width="1"', 'stroke-width="1" stroke-dasharray="1 1.5" opacity="0.6"')
    s = {"left": line(2.5, 2.5, 2.5, 13.5, ACCENT, 2), "right": line(13.5, 2.5, 13.5, 13.5, ACCENT, 2),
         "top": line(2.5, 2.5, 13.5, 2.5, ACCENT, 2), "bottom": line(2.5, 13.5, 13.5, 13.5, ACCENT, 2)}
    extra = "".join(s[k] for k in sides)
    if sides == ["left", "right", "top", "bottom"]:
        extra += line(8, 2.5, 8, 13.5, ACCENT, 1) + line(2.5, 8, 13.5, 8, ACCENT, 1)
    return svg(d, extra)


def letters(s, deco="", style="normal", size=12, c=INK, y=12.5, x=8, weight="bold"):
    return text(s, x, y, size=size, weight=weight, style=style, c=c, deco=deco)


ICONS = {
    # files
    "document-new": svg(page(), plus(11.5, 12.5)),
    "document-open": svg(path("M1.5 3.5h4l1 1.5h7v8.5h-12z", fill=LIGHT), path("M1.5 13.5l2-6h12l-2 6z", fill=PAPER)),
    "document-save": svg(path("M1.5 1.5h11l2 2v11h-13z", fill=ACCENT), rect(4.5, 1.5, 7, 4, fill=PAPER), rect(3.5, 9.5, 9, 5, fill=PAPER)),
    "document-save-as": svg(path("M1.5 1.5h11l2 2v5", fill="none"), path("M1.5 1.5v13h6", fill="none"), rect(4.5, 1.5, 7, 4, fill=PAPER),
                            path("M9 14.5l0.5-2.5 4.5-4.5 2 2-4.5 4.5z", stroke=ACCENT, fill=LIGHT)),
    "document-export": svg(page(), arrow(6, 9.5, 14.5, 9.5)),
    "document-print": svg(rect(4.5, 1.5, 7, 4, fill=PAPER), rect(1.5, 5.5, 13, 6, fill=LIGHT), rect(4.5, 9.5, 7, 5, fill=PAPER), lines(6, 10, [12])),
    "document-print-direct": svg(rect(4.5, 3.5, 7, 3, fill=PAPER), rect(1.5, 6.5, 13, 5, fill=LIGHT), rect(4.5, 9.5, 7, 5, fill=PAPER),
                                 path("M10.5 0.5l-2 2.5h2l-1.5 2.5", stroke=ACCENT)),
    "document-print-preview": svg(page(), circle(8, 9, 3, stroke=ACCENT), line(10.2, 11.2, 13, 14, ACCENT, 1.5)),
    "document-page-setup": svg(page(), rect(5.5, 5.5, 5, 7, stroke=ACCENT).replace('stroke-width="1"', 'stroke-width="1" stroke-dasharray="1 1"')),
    "insert-file": svg(page(), arrow(1, 10, 7, 10)),
    # editing
    "edit-undo": svg(path("M4 6.5h6.5a3.5 3.5 0 0 1 0 7h-4", w=1.5), path("M6.5 3.5l-3 3 3 3", stroke=ACCENT, w=1.5)),
    "edit-redo": svg(path("M12 6.5h-6.5a3.5 3.5 0 0 0 0 7h4", w=1.5), path("M9.5 3.5l3 3-3 3", stroke=ACCENT, w=1.5)),
    "edit-cut": svg(line(5, 1.5, 10.5, 10), line(11, 1.5, 5.5, 10), circle(4.5, 12, 2.5, fill=LIGHT), circle(11.5, 12, 2.5, fill=LIGHT)),
    "edit-copy": svg(rect(1.5, 1.5, 8, 10, fill=PAPER), rect(6.5, 4.5, 8, 10, fill=LIGHT)),
    "edit-paste": svg(rect(2.5, 2.5, 10, 12, fill=ACCENT), rect(5.5, 1.5, 4, 3, fill=PAPER), rect(7.5, 6.5, 7, 8, fill=PAPER)),
    "edit-paste-as-text": svg(rect(2.5, 2.5, 10, 12, fill=ACCENT), rect(5.5, 1.5, 4, 3, fill=PAPER), rect(6.5, 6.5, 8, 8, fill=PAPER), lines(8, 13, [9, 11, 13])),
    "edit-paste-special": svg(rect(2.5, 2.5, 10, 12, fill=ACCENT), rect(5.5, 1.5, 4, 3, fill=PAPER), rect(6.5, 6.5, 8, 8, fill=PAPER),
                              path("M10.5 8l0.9 1.9 2 .2-1.5 1.4.4 2-1.8-1-1.8 1 .4-2-1.5-1.4 2-.2z", stroke="none", fill=ACCENT)),
    "edit-find": svg(magnifier()),
    "edit-find-next": svg(magnifier(), arrow(13, 1.5, 13, 7)),
    "edit-find-replace": svg(circle(5.5, 5.5, 3.5, fill=PAPER), line(8, 8, 10.5, 10.5, INK, 2), path("M9 14.5h5.5v-4", stroke=ACCENT, w=1.5),
                             path("M12.5 12.5l2-2 2 2", stroke=ACCENT, w=1.5)),
    "edit-select-all": svg(rect(1.5, 1.5, 13, 13).replace('stroke-width="1"', 'stroke-width="1" stroke-dasharray="2 1.5"'), cell_fill(4, 4, 8, 8, ACCENT)),
    "format-text-case": svg(text("A", 5, 12.5, 11), text("a", 11.5, 12.5, 9, c=ACCENT)),
    "insert-page-break": svg(path("M3.5 1.5v4h9v-4"), path("M3.5 14.5v-4h9v4"), line(1, 8, 15, 8, ACCENT, 1.5).replace('/>', ' stroke-dasharray="2 1.5"/>')),
    "remove-page-break": svg(path("M3.5 1.5v4h9v-4"), path("M3.5 14.5v-4h9v4"), cross(8, 8, 2)),
    # character formatting
    "format-text-bold": svg(letters("B", size=13)),
    "format-text-italic": svg(letters("I", style="italic", size=13, weight="bold")),
    "format-text-underline": svg(letters("U", size=12, y=11), line(3, 14.5, 13, 14.5, ACCENT, 1.5)),
    "format-text-strikethrough": svg(letters("S", size=13), line(2, 8, 14, 8, ACCENT, 1.5)),
    "format-text-overline": svg(letters("O", size=12, y=14), line(3, 1.5, 13, 1.5, ACCENT, 1.5)),
    "format-text-subscript": svg(text("x", 6, 10.5, 11), text("2", 12.5, 15, 8, c=ACCENT)),
    "format-text-superscript": svg(text("x", 6, 14, 11), text("2", 12.5, 7, 8, c=ACCENT)),
    "format-text-allcaps": svg(text("AB", 8, 12, 9)),
    "format-text-hidden": svg(letters("A", size=12, c=INK).replace("<text", '<text opacity="0.45"'), line(2, 14.5, 14, 14.5, ACCENT, 1.5).replace("/>", ' stroke-dasharray="1.5 1.5"/>')),
    "format-font-size-more": svg(text("A", 6, 13.5, 12), plus(12.5, 4.5)),
    "format-font-size-less": svg(text("A", 6, 13.5, 10), minus(12.5, 4.5, ACCENT)),
    "format-font-grow": svg(text("A", 5, 13.5, 8), text("A", 11, 13.5, 12, c=ACCENT)),
    "format-font-shrink": svg(text("A", 5, 13.5, 12, c=ACCENT), text("A", 12.5, 13.5, 8)),
    "format-text-color": svg(text("A", 8, 11, 11), rect(2, 12.5, 12, 2.5, stroke="none", fill=ACCENT)),
    "format-text-highlight": svg(path("M4 10.5l6-7.5 3 2.5-6 7.5h-3z", fill=LIGHT), rect(1, 13.5, 14, 2, stroke="none", fill=ACCENT)),
    "format-fill-color": svg(path("M2.5 8.5l5-5 5 5-5 5z", fill=PAPER), path("M13.5 10.5c1 1.5 1 2.5 0 3s-1.5-1.5 0-3z", stroke=ACCENT, fill=ACCENT),
                             rect(1, 14.5, 14, 1.5, stroke="none", fill=ACCENT)),
    "format-paragraph-color": svg(cell_fill(1.5, 1.5, 13, 13, LIGHT), lines(3.5, 12.5, [4.5, 8, 11.5])),
    "format-background": svg(cell_fill(1, 1, 14, 14, LIGHT), rect(3.5, 2.5, 9, 11, fill=PAPER), lines(5, 11, [5, 8, 11])),
    "format-text-font": svg(text("A", 5, 12, 11), text("a", 11.5, 12, 9, weight="normal", style="italic", c=ACCENT)),
    "format-color": svg(circle(8, 8, 6, fill=PAPER), circle(5.5, 6, 1.5, stroke="none", fill=ACCENT), circle(10, 5, 1.5, stroke="none", fill=RED),
                        circle(11, 9.5, 1.5, stroke="none", fill=LIGHT)),
    # paragraphs
    "format-justify-left": svg(para_lines("left")),
    "format-justify-center": svg(para_lines("center")),
    "format-justify-right": svg(para_lines("right")),
    "format-justify-fill": svg(para_lines("justify")),
    "format-justify-distribute": svg(para_lines("distribute"), path("M1.5 14l-1-1 1-1M14.5 14l1-1-1-1", stroke=ACCENT)),
    "format-list-unordered": svg(*[circle(3, 3.5 + i * 4.5, 1.2, stroke="none", fill=ACCENT) for i in range(3)], lines(6, 14, [3.5, 8, 12.5])),
    "format-list-ordered": svg(text("1", 2.5, 5.5, 5.5, c=ACCENT), text("2", 2.5, 10, 5.5, c=ACCENT), text("3", 2.5, 14.5, 5.5, c=ACCENT), lines(6, 14, [3.5, 8, 12.5])),
    "format-list": svg(circle(3, 4, 1.2, stroke="none", fill=ACCENT), text("1", 3, 14, 6, c=ACCENT), lines(6, 14, [4, 12.5]), lines(8, 14, [8]), line(3, 7, 3, 9, ACCENT)),
    "format-indent-less": svg(lines(2, 14, [2.5, 13.5]), lines(8, 14, [6.2, 9.8]), path("M5.5 5.5l-3 2.5 3 2.5", stroke=ACCENT, w=1.5)),
    "format-indent-more": svg(lines(2, 14, [2.5, 13.5]), lines(8, 14, [6.2, 9.8]), path("M2.5 5.5l3 2.5-3 2.5", stroke=ACCENT, w=1.5)),
    "format-paragraph": svg(path("M11.5 14.5v-12M8.5 14.5v-12M13.5 2.5h-7a3 3 0 0 0 0 6h2", fill="none")),
    "format-paragraph-border": svg(rect(1.5, 1.5, 13, 13, stroke=ACCENT), lines(4, 12, [5, 8, 11])),
    "text-wrap": svg(lines(2, 13, [3.5]), path("M2 8h9a2.5 2.5 0 0 1 0 5h-3", stroke=ACCENT), path("M9.5 11l-2 2 2 2", stroke=ACCENT), lines(2, 5, [12.5])),
    "format-line-spacing-1": svg(lines(6, 14, [3.5, 6.5, 9.5, 12.5]), path("M3 2v12M1.5 3.5 3 2l1.5 1.5M1.5 12.5 3 14l1.5-1.5", stroke=ACCENT)),
    "format-line-spacing-1-5": svg(lines(6, 14, [2.5, 7, 11.5]), path("M3 2v12M1.5 3.5 3 2l1.5 1.5M1.5 12.5 3 14l1.5-1.5", stroke=ACCENT)),
    "format-line-spacing-2": svg(lines(6, 14, [3, 13]), path("M3 2v12M1.5 3.5 3 2l1.5 1.5M1.5 12.5 3 14l1.5-1.5", stroke=ACCENT)),
    "text-flow-clear-left": svg(cell_fill(1.5, 2.5, 5, 5, LIGHT), rect(1.5, 2.5, 5, 5), lines(8, 14, [3.5, 6.5]), arrow(3, 9, 3, 14), lines(5, 14, [12.5])),
    "text-flow-clear-right": svg(cell_fill(9.5, 2.5, 5, 5, LIGHT), rect(9.5, 2.5, 5, 5), lines(2, 8, [3.5, 6.5]), arrow(13, 9, 13, 14), lines(2, 11, [12.5])),
    "text-flow-clear-both": svg(rect(1.5, 2.5, 4, 5, fill=LIGHT), rect(10.5, 2.5, 4, 5, fill=LIGHT), lines(7, 9, [3.5, 6.5]), arrow(8, 8.5, 8, 14), lines(2, 6, [12.5]), lines(10, 14, [12.5])),
    "text-flow-clear-none": svg(rect(1.5, 2.5, 5, 5, fill=LIGHT), lines(8, 14, [3.5, 6.5, 9.5]), lines(2, 14, [12.5])),
    # styles
    "format-styles": svg(text("A", 5, 9, 9), lines(9, 14, [3.5, 6.5]), lines(2, 14, [11.5, 14.5], ACCENT)),
    "format-style-add": svg(text("A", 5, 9, 9), lines(2, 8, [12.5]), plus(12, 11.5)),
    "format-clear": svg(text("A", 6, 11, 11), path("M9.5 14.5l3-3 2.5 2.5-2 2h-2.5z", stroke=RED, fill=PAPER)),
    "format-text-clear": svg(text("a", 6, 11, 11, weight="normal"), cross(12, 12, 2)),
    "format-style-inspector": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), text("A", 6, 10, 8), circle(10.5, 10.5, 2.5, stroke=ACCENT), line(12.3, 12.3, 14.5, 14.5, ACCENT, 1.5)),
    "format-link-remove": svg(path("M6.5 9.5l-2 2a2.1 2.1 0 0 1-3-3l2-2", w=1.5), path("M9.5 6.5l2-2a2.1 2.1 0 0 1 3 3l-2 2", w=1.5), cross(8, 8, 1.8)),
    "format-line-numbers": svg(text("1", 3, 5.5, 5.5, c=ACCENT), text("2", 3, 10, 5.5, c=ACCENT), text("3", 3, 14.5, 5.5, c=ACCENT), lines(6.5, 14, [3.5, 8, 12.5])),
    "format-vertical-align": svg(lines(2, 14, [13.5]), text("x", 6, 12, 9), text("2", 12, 7, 7, c=ACCENT)),
    "insert-caption": svg(rect(2.5, 1.5, 11, 8, fill=LIGHT), lines(3, 13, [12], ACCENT), lines(5, 11, [14.5])),
    "document-properties": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), lines(4, 6, [5, 8, 11], ACCENT), lines(8, 12, [5, 8, 11])),
    # inserting
    "insert-image": svg(rect(1.5, 2.5, 13, 11, fill=PAPER), path("M2 13l4-5 3 3.5 2-2 3.5 3.5", stroke=ACCENT, fill=LIGHT), circle(11, 6, 1.5, stroke=ACCENT)),
    "insert-table": svg(grid(), cell_fill(2, 3, 12, 3, LIGHT), grid(fill="none")),
    "insert-link": svg(path("M6.5 9.5l-2 2a2.1 2.1 0 0 1-3-3l3-3a2.1 2.1 0 0 1 3 0", w=1.5), path("M9.5 6.5l2-2a2.1 2.1 0 0 1 3 3l-3 3a2.1 2.1 0 0 1-3 0", stroke=ACCENT, w=1.5)),
    "insert-text-frame": svg(rect(1.5, 2.5, 13, 11, fill=PAPER).replace('stroke-width="1"', 'stroke-width="1" stroke-dasharray="2 1"'), text("A", 8, 12, 9, c=ACCENT)),
    "insert-horizontal-rule": svg(lines(2, 14, [3.5, 12.5]), line(1, 8, 15, 8, ACCENT, 2)),
    "insert-symbol": svg(text("\u03a9", 8, 13, 13)),
    "insert-number": svg(text("#", 8, 12.5, 12, c=ACCENT)),
    "insert-page-number": svg(page(), text("1", 8, 13, 7, c=ACCENT)),
    "insert-page-count": svg(page(), text("n", 8, 13, 8, c=ACCENT)),
    "insert-footnote": svg(page(), lines(5.5, 10.5, [4.5, 6.5]), line(5, 10.5, 8, 10.5), lines(5.5, 10.5, [12.5], ACCENT)),
    "insert-endnote": svg(page(), lines(5.5, 10.5, [4.5, 6.5, 8.5]), text("i", 9.5, 14, 5, c=ACCENT), lines(5.5, 8, [12.5], ACCENT)),
    "insert-sidenote": svg(rect(1.5, 1.5, 8, 13, fill=PAPER), lines(3, 8, [4.5, 7.5, 10.5]), rect(11.5, 3.5, 3, 6, stroke=ACCENT, fill=LIGHT)),
    "edit-note": svg(page(), lines(5.5, 10.5, [12.5], ACCENT), path("M5 10.5l5.5-5.5 1.5 1.5-5.5 5.5h-1.5z", stroke=ACCENT)),
    "go-note-reference": svg(page(), text("1", 7, 8, 6, c=ACCENT), arrow(10.5, 12.5, 10.5, 6.5)),
    "format-show-special": svg(path("M9.5 14.5v-12M12.5 14.5v-12M14 2.5h-7a3 3 0 0 0 0 6h2.5", stroke=ACCENT)),
    # page
    "page-portrait": svg(rect(4.5, 1.5, 7, 13, fill=PAPER), lines(6, 10, [4.5, 7, 9.5], ACCENT)),
    "page-landscape": svg(rect(1.5, 4.5, 13, 7, fill=PAPER), lines(3.5, 12.5, [7, 9], ACCENT)),
    "page-header": svg(rect(3.5, 1.5, 9, 13, fill=PAPER), cell_fill(4, 2, 8, 3, ACCENT), lines(5, 11, [8, 10.5])),
    "page-footer": svg(rect(3.5, 1.5, 9, 13, fill=PAPER), cell_fill(4, 11, 8, 3, ACCENT), lines(5, 11, [4.5, 7])),
    "page-main-text": svg(rect(3.5, 1.5, 9, 13, fill=PAPER), cell_fill(4, 5, 8, 6, LIGHT), lines(5, 11, [6.5, 9.5], ACCENT)),
    "view-thumbnails": svg(rect(1.5, 1.5, 5, 6, fill=PAPER), rect(1.5, 8.5, 5, 6, fill=PAPER), rect(8.5, 1.5, 6, 13, fill=LIGHT)),
    "page-size": svg(rect(1.5, 3.5, 8, 11, fill=PAPER), rect(6.5, 1.5, 8, 11, fill=LIGHT), arrow(9, 9, 13, 5)),
    # tables
    "table-insert-column-left": table_with(cell_fill(2, 3, 4, 10, LIGHT), plus(3.8, 8)),
    "table-insert-column-right": table_with(cell_fill(10, 3, 4, 10, LIGHT), plus(12.2, 8)),
    "table-insert-row-above": table_with(cell_fill(2, 3, 12, 3, LIGHT), plus(8, 4.3)),
    "table-insert-row-below": table_with(cell_fill(2, 10, 12, 3, LIGHT), plus(8, 11.7)),
    "table-delete-row": table_with(cell_fill(2, 6.5, 12, 3, LIGHT), cross(8, 8, 2)),
    "table-delete-column": table_with(cell_fill(6, 3, 4, 10, LIGHT), cross(8, 8, 2)),
    "table-delete": table_with("", cross(8, 8, 3.5)),
    "table-to-text": svg(grid(1.5, 1.5, 7, 7, 2, 2), arrow(6, 11.5, 10, 11.5), lines(11, 15, [3, 5.5, 8])),
    "table-split": svg(grid(1.5, 1.5, 13, 5, 3, 1), grid(1.5, 9.5, 13, 5, 3, 1), line(0.5, 8, 15.5, 8, ACCENT).replace("/>", ' stroke-dasharray="1.5 1"/>')),
    "table-merge-cells": svg(rect(1.5, 3.5, 13, 9, fill=PAPER), path("M3 8h3.5M5 6.5 6.5 8 5 9.5M13 8H9.5M11 6.5 9.5 8 11 9.5", stroke=ACCENT)),
    "table-split-cells": svg(rect(1.5, 3.5, 13, 9, fill=PAPER), line(8, 3.5, 8, 12.5), path("M6.5 8H3M4.5 6.5 3 8l1.5 1.5M9.5 8H13M11.5 6.5 13 8l-1.5 1.5", stroke=ACCENT)),
    "view-sort": svg(text("A", 4.5, 7, 6), text("Z", 4.5, 15, 6), arrow(12, 2, 12, 14)),
    "table-select": table_with(cell_fill(2, 3, 12, 10, ACCENT), grid(fill="none")),
    "table-select-column": table_with(cell_fill(6, 3, 4, 10, ACCENT), grid(fill="none")),
    "table-select-row": table_with(cell_fill(2, 6.5, 12, 3, ACCENT), grid(fill="none")),
    "table-select-cell": table_with(cell_fill(6, 6.5, 4, 3, ACCENT), grid(fill="none")),
    "table-cell-valign-top": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), lines(4, 12, [4, 6.5], ACCENT)),
    "table-cell-valign-middle": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), lines(4, 12, [6.8, 9.2], ACCENT)),
    "table-cell-valign-bottom": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), lines(4, 12, [9.5, 12], ACCENT)),
    "table-cell-valign-default": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), lines(4, 12, [4, 6.5], ACCENT), lines(4, 12, [9.5, 12]).replace("/>", ' stroke-dasharray="1 1.5"/>')),
    "table-cell-rotation-none": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), text("A", 8, 12, 10, c=ACCENT)),
    "table-cell-rotation-90": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), text("A", 8, 12, 10, c=ACCENT).replace("<text", '<text transform="rotate(-90 8 8)"')),
    "table-cell-rotation-180": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), text("A", 8, 12, 10, c=ACCENT).replace("<text", '<text transform="rotate(180 8 8)"')),
    "table-cell-rotation-270": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), text("A", 8, 12, 10, c=ACCENT).replace("<text", '<text transform="rotate(90 8 8)"')),
    "table-cell-vertical-font": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), text("A", 8, 7, 6, c=ACCENT), text("B", 8, 13.5, 6, c=ACCENT)),
    "table-cell-reverse-lines": svg(rect(1.5, 1.5, 13, 13, fill=PAPER), lines(4, 9, [5, 11]), path("M12 4.5v7M10.5 10l1.5 1.5 1.5-1.5M10.5 6 12 4.5 13.5 6", stroke=ACCENT)),
    "format-border-left": border(["left"]),
    "format-border-right": border(["right"]),
    "format-border-top": border(["top"]),
    "format-border-bottom": border(["bottom"]),
    "format-border-all": border(["left", "right", "top", "bottom"]),
    "format-border-none": border([]),
    "table-grid": svg(grid().replace('stroke-width="1"', 'stroke-width="1" stroke-dasharray="1 1"')),
    "table-properties": svg(grid(1.5, 1.5, 10, 9, 2, 2), rect(8.5, 8.5, 6, 6, stroke=ACCENT, fill=LIGHT), lines(10, 13, [11, 13], ACCENT)),
    # tools and help
    "tools-check-spelling": svg(text("abc", 8, 7.5, 6.5, weight="normal"), path("M3 11l3 3 7-6.5", stroke=ACCENT, w=1.5)),
    "preferences-system": svg(circle(8, 8, 2.5, fill=PAPER), path("M8 1.5v2.5M8 12v2.5M1.5 8H4M12 8h2.5M3.4 3.4l1.8 1.8M10.8 10.8l1.8 1.8M3.4 12.6l1.8-1.8M10.8 5.2l1.8-1.8", stroke=ACCENT, w=1.5)),
    "help-contents": svg(circle(8, 8, 6.5, fill=PAPER), path("M6 6.2a2 2 0 1 1 2.8 1.8c-.6.3-.8.7-.8 1.5", stroke=ACCENT, w=1.5), circle(8, 11.8, 0.6, stroke=ACCENT, fill=ACCENT)),
    "system-software-update": svg(path("M13.5 8a5.5 5.5 0 1 1-1.6-3.9", w=1.5), path("M12.5 1.5v3h-3", stroke=ACCENT, w=1.5)),
    "help-about": svg(circle(8, 8, 6.5, fill=PAPER), line(8, 7, 8, 12, ACCENT, 1.5), circle(8, 4.5, 0.7, stroke=ACCENT, fill=ACCENT)),
    "application-exit": svg(path("M9.5 4.5v-3h-7v13h7v-3"), arrow(5.5, 8, 14.5, 8)),
}

if __name__ == "__main__":
    for name, doc in ICONS.items():
        with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(doc)
    print(len(ICONS), "icons")
