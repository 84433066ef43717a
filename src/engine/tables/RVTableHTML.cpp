// The table as HTML (attributes, or CSS in style attributes) and as plain text.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/document/RVHTMLPieces.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVPlainText.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/layout/RVBack.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace rvtablehtml_detail {

void Put(TStream* Stream, const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, false); }

// The settings of one table export.
struct TExport {
  // Fields are filled by position in SaveToHTML, so their order here must match that initializer.
  // The pointers are borrowed and last for one export.
  TRVTableItemInfo* Table;
  TCustomRVData* RVData;
  // May be null. Px then returns lengths unchanged and the unit checks below are skipped.
  TRVStyle* St;
  TRVSaveOptions Options;
  bool UseCSS;      // the caller's choice: colours and pictures go into style attributes
  // True with UseCSS or with rvsoForceNonTextCSS. In the second case the table gets both the old
  // attributes and a style attribute, so code testing CSS must not assume UseCSS.
  bool CSS;         // borders, padding and spacing as CSS
  // Needs UseCSS as well, so it never holds without CSS. When set, width, height, cellpadding and
  // cellspacing of cells leave the attributes.
  bool SizesInCSS;  // cell sizes in style attributes
  int ItemNo;
  TRVUnicodeString Path, Prefix;
  // Points at the caller's counter, so the table's own picture, the cell backgrounds and the
  // pictures inside cells share one numbering.
  int* imgSaveNo;
  TColor CurrentFileColor;

  int Px(TRVStyleLength v) const { return St ? St->GetAsPixels(v) : v; }
  TRVAnsiString CSSSize(TRVStyleLength v) const { return RVCSSSize(St, v); }
  // A negative length is a percentage with its sign turned: -50 gives "50%", while other values go
  // through the style's units.
  TRVAnsiString CSSLength(TRVHTMLLength v) const { return v < 0 ? std::to_string(-v) + "%" : CSSSize(v); }

  // " name=value" unless empty or the default; the value quoted in XHTML.
  TRVAnsiString Attr(const char* Name, const TRVAnsiString& Value, const TRVAnsiString& Default = {}) const {
    // The default is compared with the bare value, before any quoting, so callers pass it
    // unquoted, such as "1" for colspan.
    if (Value.empty() || Value == Default) return {};
    return TRVAnsiString(" ") + Name + "=" + GetHTMLQuotedAttrValue(Value, Options);
  }
  TRVAnsiString LengthValue(TRVHTMLLength v) const {
    // Zero means no size was asked for. The empty result makes Attr drop the whole attribute.
    if (v == 0) return {};
    if (v < 0) return "\"" + std::to_string(-v) + "%\"";
    return std::to_string(Px(v));
  }
  TRVAnsiString ColorValue(TColor c) const { return GetHTMLColorStr(c, true); }

  // The file of a background picture ("" when none is visible or none was saved).
  TRVAnsiString BackgroundRef(TRVBackground* Back, const TRVUnicodeString& FileName, TColor Under, int Item) {
    // This may write a picture file and advance the counter, so it is called once for each
    // background and the resulting string is handed on to whoever needs it.
    if (!Back || !Back->Visible()) return {};
    TRVUnicodeString name;
    bool doDefault = true;
    const TColor color = Under == clNone ? CurrentFileColor : Under;
    // The event goes first. It can supply the name and clear doDefault; without a handler
    // doDefault stays true and the picture is named or saved below.
    if (TRVDataRootEvents* ev = RVData->GetRootEvents()) ev->HTMLSaveImage(RVData, Item, Path, color, name, doDefault);
    if (doDefault) {
      // A picture with a known file is referred to by a path relative to the output, and nothing
      // is saved for it.
      if (Options.Contains(rvsoUseItemImageFileNames) && !FileName.empty())
        name = MakeRelativePath(Path, FileName);
      else
        name = RVData->DoSavePicture(rvsfHTML, RVData, Item, Prefix, Path, *imgSaveNo,
                                     Options.Contains(rvsoOverrideImages), color, Back->GetBitmap());
    }
    if (name.empty()) return {};
    // The name is encoded here once. Callers then add just the escaping of the place they write it
    // to: CSSRef for url('...'), HTMLEscapeAttrValue for an attribute.
    return EncodeTextForStyleSheet(BackslashesToSlashes(name), Options, St);
  }

  // The border text of a cell with the border colours B and L (both: the table's when clNone).
  TRVAnsiString CellBorderStyle(TColor B, TColor L) const {
    const TRVStyleLength T = Table->GetBorderWidth(), C = Table->GetCellBorderWidth();
    TRVAnsiString r;
    // True when the width survives a trip to pixels and back. A width that falls between pixels
    // must be written in CSS, since a pixel count would round it.
    const bool wholeC = St ? St->PixelsToUnits(Px(C)) == C : true;
    const bool exactlyOnePixel = wholeC && Px(C) == 1;
    // A table with a border attribute already gives its cells a one pixel border, so the width is
    // left out there. With whole pixels, T=3 and C=1 writes nothing, T=0 and C=1 writes it, T=C=2
    // writes it, and T=C=0 writes nothing.
    if (((T != C || Px(T) > 1) && (!exactlyOnePixel || Px(T) < 2)) || !wholeC)
      AppendWithSpaceAnsi(r, "border-width : " + CSSSize(C) + ";");
    if (C > 0) {
      const TRVAnsiString b = GetHTMLColorStr(B, false), l = GetHTMLColorStr(L, false);
      switch (Table->GetCellBorderStyle()) {
        case rvtbRaised: AppendWithSpaceAnsi(r, "border-style: outset;"); break;
        case rvtbLowered: AppendWithSpaceAnsi(r, "border-style: inset;"); break;
        case rvtbColor: AppendWithSpaceAnsi(r, "border-color: " + b + "; border-style: solid;"); break;
        case rvtbRaisedColor:
          // CSS takes the four colours as top, right, bottom, left. The light colour therefore
          // lands on the top and left sides, and the lowered case below swaps the two.
          AppendWithSpaceAnsi(r, "border-color : " + l + " " + b + " " + b + " " + l + "; border-style: solid;");
          break;
        case rvtbLoweredColor:
          AppendWithSpaceAnsi(r, "border-color : " + b + " " + l + " " + l + " " + b + "; border-style: solid;");
          break;
      }
    }
    const TRVStyleLength v = Table->GetCellVPadding(), h = Table->GetCellHPadding();
    // With two values CSS reads the vertical padding first, then the horizontal one.
    AppendWithSpaceAnsi(r, v == h ? "padding: " + CSSSize(v) + ";" : "padding: " + CSSSize(v) + " " + CSSSize(h) + ";");
    return r;
  }

  // Call this after the border width, style and colour are in the text: a later declaration wins,
  // so "none" removes a side that the earlier ones drew. A null rectangle leaves all four sides as
  // they are.
  static void HiddenSides(TRVAnsiString& r, const TRVBooleanRect* vb) {
    if (!vb) return;
    if (!vb->Top) AppendWithSpaceAnsi(r, "border-top: none;");
    if (!vb->Right) AppendWithSpaceAnsi(r, "border-right: none;");
    if (!vb->Bottom) AppendWithSpaceAnsi(r, "border-bottom: none;");
    if (!vb->Left) AppendWithSpaceAnsi(r, "border-left: none;");
  }

  TRVAnsiString TableStyle(const TRVAnsiString& ImageRef) {
    TRVAnsiString r;
    const TRVStyleLength bw = Table->GetBorderWidth();
    if (bw <= 0) {
      // Needed because TableAttributes may write border=1 for a table without a border whose cells
      // have one. This takes the outer frame away again.
      r = "border-width: 0px;";
    } else {
      const TRVAnsiString b = GetHTMLColorStr(Table->GetColor(rvtcBorderColor), false);
      const TRVAnsiString l = GetHTMLColorStr(Table->GetColor(rvtcBorderLightColor), false);
      switch (Table->GetBorderStyle()) {
        case rvtbLowered: r = "border-style: inset;"; break;
        // Nothing is written, which leaves the frame to the reader's usual drawing of the border
        // attribute.
        case rvtbRaised: break;
        case rvtbColor:
          // Without UseCSS the bordercolor attribute from TableAttributes carries this colour
          // instead.
          if (UseCSS) r = "border-color: " + b + "; border-style: solid;";
          break;
        case rvtbRaisedColor: r = "border-color: " + l + " " + b + " " + b + " " + l + "; border-style: solid;"; break;
        case rvtbLoweredColor: r = "border-color: " + b + " " + l + " " + l + " " + b + "; border-style: solid;"; break;
      }
      // The border attribute holds whole pixels, so the exact width is added when converting it
      // loses something.
      if (St && St->PixelsToUnits(Px(bw)) != bw) AppendWithSpaceAnsi(r, "border-width: " + CSSSize(bw) + ";");
    }
    // Size, position and repeat are written even without UseCSS, because they also govern a
    // picture given by the background attribute. Other styles need no text, as repeating from the
    // top left is the CSS default.
    if (TRVBackground* back = Table->GetBackground(); back && back->Visible()) {
      if (back->GetItemBackStyle() == rvbsStretched)
        AppendWithSpaceAnsi(r, "background-size: 100% 100%; background-repeat: no-repeat;");
      else if (back->GetItemBackStyle() == rvbsCentered)
        AppendWithSpaceAnsi(r, "background-position: center center; background-repeat: no-repeat;");
    }
    if (UseCSS && !ImageRef.empty()) AppendWithSpaceAnsi(r, "background-image: url('" + CSSRef(ImageRef) + "');");
    const TColor color = Table->GetColor(rvtcColor);
    if (color != clNone) {
      AppendWithSpaceAnsi(r, "background-color: " + GetHTMLColorStr(color, false) + ";");
      // The translucent colour follows the plain one. A reader that does not understand it ignores
      // this declaration and keeps the solid colour.
      if (Table->GetOpacity() != 100000)
        AppendWithSpaceAnsi(r, "background-color: " + GetCSSColorWithOpacity(color, Table->GetOpacity()) + ";");
    }
    // One average decides between collapsed and separate borders: spacings of -2 and 0 give -1 and
    // collapse, while -2 and 6 give 2 and stay separate.
    const int G = static_cast<int>(Round((Table->GetCellVSpacing() + Table->GetCellHSpacing()) / 2.0L));
    if (G < 0) {
      AppendWithSpaceAnsi(r, "border-collapse: collapse;");
    } else {
      // One spacing can still be negative when the average is not, and CSS does not allow a
      // negative border-spacing.
      const TRVStyleLength H = std::max(0, Table->GetCellHSpacing()), V = std::max(0, Table->GetCellVSpacing());
      // border-spacing takes the horizontal value first, the reverse of the order padding uses
      // below.
      AppendWithSpaceAnsi(
          r, H == V ? "border-spacing: " + CSSSize(H) + ";" : "border-spacing: " + CSSSize(H) + " " + CSSSize(V) + ";");
      // border-spacing also separates the outer cells from the frame. When the table wants more
      // room there, the difference becomes padding: a border spacing of 10 with a cell spacing of
      // 4 in both directions gives a padding of 6.
      if (H < Table->GetBorderHSpacing() || V < Table->GetBorderVSpacing()) {
        const TRVStyleLength ph = std::max(0, Table->GetBorderHSpacing() - Table->GetCellHSpacing());
        const TRVStyleLength pv = std::max(0, Table->GetBorderVSpacing() - Table->GetCellVSpacing());
        if (ph + pv > 0)
          AppendWithSpaceAnsi(
              r, ph == pv ? "padding: " + CSSSize(pv) + ";" : "padding: " + CSSSize(pv) + " " + CSSSize(ph) + ";");
      }
    }
    if (bw > 0) HiddenSides(r, Table->GetVisibleBorders());
    // A block table ignores text alignment, so the alignment of the paragraph holding it is turned
    // into automatic margins. An item number outside the document gives no margin.
    if (St && RVInRange(ItemNo, RVData->ItemCount())) {
      switch (St->ParaStyles()->Items(RVData->GetItem(ItemNo)->ParaNo)->Alignment) {
        case rvaRight: AppendWithSpaceAnsi(r, "margin: 0px 0px 0px auto;"); break;
        case rvaCenter: AppendWithSpaceAnsi(r, "margin: 0px auto;"); break;
        default: break;
      }
    }
    return r;
  }

  // A file reference inside url('...'): the reference is already encoded for the output, so only
  // the characters that would end the string or the attribute are escaped.
  static TRVAnsiString CSSRef(const TRVAnsiString& Ref) {
    // Each escape is a backslash, the hexadecimal code and a space. The space ends the code, so in
    // "\27 ab" the letters a and b are not read as more digits.
    TRVAnsiString r;
    for (char c : Ref) {
      switch (c) {
        case '\'': r += "\\27 "; break;
        case '"': r += "\\22 "; break;
        case '\\': r += "\\5C "; break;
        case '(': r += "\\28 "; break;
        case ')': r += "\\29 "; break;
        case '<': r += "\\3C "; break;
        case '>': r += "\\3E "; break;
        case '&': r += "\\26 "; break;
        default:
          // The cast keeps bytes from 0x80 up, such as parts of UTF-8 characters, out of this
          // branch where char is signed. A tab becomes "\09 ".
          if (static_cast<unsigned char>(c) < 0x20) {
            r += "\\";
            r += "0123456789ABCDEF"[(c >> 4) & 0xF];
            r += "0123456789ABCDEF"[c & 0xF];
            r += " ";
          } else {
            r += c;
          }
      }
    }
    return r;
  }
};

TRVUnicodeString CellText(TRVTableCellData* Cell, TObject* SavingData) {
  TRVTextSavingData defaults;
  // Null or an object of another class gives a null pointer here, and the defaults are used
  // instead.
  auto* data = dynamic_cast<TRVTextSavingData*>(SavingData);
  TMemoryStream m;
  if (!Cell->DoSaveTextToStreamW(&m, false, data ? *data : defaults, false)) return {};
  const auto* p = static_cast<const char16_t*>(m.Memory());
  // The stream holds two bytes for each UTF-16 unit, hence the halved size. An empty stream may
  // have no memory at all.
  return p ? TRVUnicodeString(p, static_cast<std::size_t>(m.GetSize() / 2)) : TRVUnicodeString();
}

void WriteW(TStream* Stream, const TRVUnicodeString& s) {
  // The size is in bytes, two for each unit. Neither a terminator nor a byte order mark is
  // written.
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size() * 2));
}

// The columns' shares of the table's width in whole percents adding up to 100: of the laid-out
// widths when the table has them, else of the widths the cells of each column ask for (all
// lengths or all percents); none when a column's width is not known. WidthPx: the table's width
// in pixels, laid out or as its cells' lengths and the spacing, borders and padding between them
// add up (0 when the cells ask for percents).
std::vector<int> ColumnShares(TRVTableItemInfo* Table, const TExport& E, int& WidthPx) {
  WidthPx = 0;
  const int cols = Table->ColCount();
  if (cols <= 0) return {};
  std::vector<double> w(static_cast<std::size_t>(cols), 0.0);
  // Laid-out widths are used when their count matches the columns; otherwise the layout does not
  // describe the present table and the cells are asked.
  if (const TRVTableItemFormattingInfo* f = Table->GetFormattingInfo(); f && f->ColWidths.Count() == cols) {
    for (int c = 0; c < cols; ++c) w[static_cast<std::size_t>(c)] = f->ColWidths.Get(c);
    WidthPx = Table->GetTableWidth();
  } else {
    int percents = 0, lengths = 0;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < Table->RowCount(); ++r) {
        TRVTableCellData* cell = Table->GetRows()->GetRow(r)->GetCell(c);
        // The first cell from the top that spans one column and asks for a width decides for its
        // column. A wider cell cannot tell how its width divides.
        if (!cell || cell->GetColSpan() != 1 || cell->GetBestWidth() == 0) continue;
        const TRVHTMLLength bw = cell->GetBestWidth();
        // Counts columns, not cells, since the loop leaves the column right after this.
        ++(bw < 0 ? percents : lengths);
        w[static_cast<std::size_t>(c)] = bw < 0 ? -bw : bw;
        break;
      }
    // Percents and lengths cannot be added up without knowing the table's width.
    if (percents > 0 && lengths > 0) return {};
    if (lengths > 0) {
      const int perCell = 2 * (E.Px(Table->GetCellHPadding()) + E.Px(Table->GetCellBorderWidth()));
      // There is one more gap than columns. With three columns of 100 pixels, spacing 2, padding 2
      // and both borders 1, this gives 4 * 2 + 2 = 10, and the loop adds 3 * 106, making 328.
      WidthPx = (cols + 1) * std::max(0, E.Px(Table->GetCellHSpacing())) + 2 * E.Px(Table->GetBorderWidth());
      for (double v : w) WidthPx += E.Px(static_cast<TRVStyleLength>(v)) + perCell;
    }
  }
  double total = 0;
  for (double v : w) {
    // A column without a width makes the result empty. WidthPx may already be set by then, so
    // callers must test the shares first.
    if (v <= 0) return {};
    total += v;
  }
  // The largest remainders get the rounding.
  std::vector<int> shares(static_cast<std::size_t>(cols));
  std::vector<std::pair<double, int>> rest;
  int sum = 0;
  for (int c = 0; c < cols; ++c) {
    // Three equal columns give 33.33 each. They are cut to 33, the sum is 99, and the missing one
    // goes to the first column: 34, 33, 33.
    const double exact = w[static_cast<std::size_t>(c)] * 100.0 / total;
    shares[static_cast<std::size_t>(c)] = static_cast<int>(exact);
    sum += shares[static_cast<std::size_t>(c)];
    // The remainder is negated so that the ascending sort puts the largest first. Equal remainders
    // go by column number, which keeps the output repeatable.
    rest.emplace_back(-(exact - static_cast<int>(exact)), c);
  }
  std::sort(rest.begin(), rest.end());
  for (std::size_t k = 0; sum < 100 && k < rest.size(); ++k, ++sum) ++shares[static_cast<std::size_t>(rest[k].second)];
  // A share of 0 would have a meaning of its own in a relative width. Raising it can take the sum
  // past 100: widths 1 and 999 become 0 and 100, then 1 and 100.
  for (int& share : shares) share = std::max(share, 1);
  return shares;
}

// The table element's attributes but its width from the columns: width, border, padding and
// spacing, the border colours, the background and the style.
TRVAnsiString TableAttributes(TExport& e, TColor TableColor) {
  TRVTableItemInfo* t = e.Table;
  TRVAnsiString a = e.Attr("width", e.LengthValue(t->GetBestWidth()));
  // Without a border attribute above zero some readers draw no cell borders, so 1 is written when
  // just the cells have them. TableStyle then sets the table's own width to 0px.
  const int border = e.CSS && t->GetBorderWidth() <= 0 && t->GetCellBorderWidth() != 0 ? 1 : e.Px(t->GetBorderWidth());
  a += " border=" + GetHTMLIntAttrValue(border, e.Options);
  if (!e.SizesInCSS) {
    a += " cellpadding=" + GetHTMLIntAttrValue(e.Px(t->GetCellPadding()), e.Options);
    // HTML has one number for both directions, so the average is used: 2 and 4 give 3. TableStyle
    // can state them separately.
    const int G = static_cast<int>(Round((t->GetCellVSpacing() + t->GetCellHSpacing()) / 2.0L));
    a += " cellspacing=" + GetHTMLIntAttrValue(std::max(0, e.Px(G)), e.Options);
  }
  if (!e.UseCSS) {
    switch (t->GetBorderStyle()) {
      case rvtbColor: a += e.Attr("bordercolor", e.ColorValue(t->GetColor(rvtcBorderColor))); break;
      case rvtbRaisedColor:
        a += e.Attr("bordercolorlight", e.ColorValue(t->GetColor(rvtcBorderLightColor)));
        a += e.Attr("bordercolordark", e.ColorValue(t->GetColor(rvtcBorderColor)));
        break;
      case rvtbLoweredColor:
        // For a lowered border the two colours change places, so the dark one falls on the lit
        // sides.
        a += e.Attr("bordercolorlight", e.ColorValue(t->GetColor(rvtcBorderColor)));
        a += e.Attr("bordercolordark", e.ColorValue(t->GetColor(rvtcBorderLightColor)));
        break;
      default: break;
    }
  }
  // Runs in both modes, as the picture must be saved either way. Its name then goes into the
  // background attribute, or into the style when UseCSS is set.
  const TRVAnsiString tableImage =
      e.BackgroundRef(t->GetBackground(), t->GetBackgroundImageFileName(), TableColor, e.ItemNo);
  if (!e.UseCSS) {
    a += e.Attr("bgcolor", e.ColorValue(TableColor));
    if (!tableImage.empty()) a += " background=\"" + HTMLEscapeAttrValue(tableImage) + "\"";
  }
  if (e.CSS)
    if (const TRVAnsiString css = e.TableStyle(tableImage); !css.empty()) a += " style=\"" + css + "\"";
  return a;
}

// The background pictures of a cell in CSS: the one an event gives, and the cell's own.
TRVAnsiString CellBackgroundCSS(TExport& e, TRVTableCellData* Cell, int Row, int Col, const TRVAnsiString& CellImage) {
  TRVAnsiString css, images, positions, repeats;
  // The event's picture comes first in the list, and CSS paints the first picture on top. Its text
  // is not wrapped in url(), unlike the cell's own, so it has to be a complete CSS image value.
  if (const TRVUnicodeString hook = e.Table->GetCellBackgroundImageHTML(Row, Col); !hook.empty()) {
    images = EncodeTextForStyleSheet(hook, e.Options, e.St);
    repeats = "no-repeat";
  }
  if (TRVBackground* back = Cell->GetBackground(); back && back->Visible()) {
    const TRVItemBackgroundStyle bs = back->GetItemBackStyle();
    AppendWithSeparatorAnsi(positions,
                            bs == rvbsStretched  ? "100%"
                            : bs == rvbsCentered ? "center center"
                                                 : "left top",
                            ", ");
    AppendWithSeparatorAnsi(repeats, bs == rvbsStretched || bs == rvbsCentered ? "no-repeat" : "repeat", ", ");
    // Without UseCSS the picture comes from the cell's background attribute, while the position
    // and repeat above still apply to it.
    if (e.UseCSS && !CellImage.empty())
      AppendWithSeparatorAnsi(images, "url('" + TExport::CSSRef(CellImage) + "')", ", ");
  }
  if (!images.empty()) AppendWithSpaceAnsi(css, "background-image: " + images + ";");
  if (!positions.empty()) AppendWithSpaceAnsi(css, "background-position: " + positions + ";");
  if (!repeats.empty()) AppendWithSpaceAnsi(css, "background-repeat: " + repeats + ";");
  return css;
}

// A cell's style attribute: its borders, background, colour and size.
TRVAnsiString CellStyle(TExport& e, TRVTableCellData* Cell, int Row, int Col, TColor Own, TColor TableColor,
                        const TRVAnsiString& CellImage, const TRVAnsiString& DefaultCellStyle) {
  TRVTableItemInfo* t = e.Table;
  TRVAnsiString css;
  if (e.CSS) {
    // Most of the text is the same for cells without border colours of their own, so they share
    // the string built once in SaveToHTML. A cell with one own colour takes the other from the
    // table.
    css = Cell->GetBorderColor() == clNone && Cell->GetBorderLightColor() == clNone
              ? DefaultCellStyle
              : e.CellBorderStyle(
                    Cell->GetBorderColor() != clNone ? Cell->GetBorderColor() : t->GetColor(rvtcCellBorderColor),
                    Cell->GetBorderLightColor() != clNone ? Cell->GetBorderLightColor()
                                                          : t->GetColor(rvtcCellBorderLightColor));
    const TRVAnsiString background = CellBackgroundCSS(e, Cell, Row, Col, CellImage);
    if (!background.empty()) AppendWithSpaceAnsi(css, background);
  }
  if (e.CSS || e.Options.Contains(rvsoForceNonTextCSS)) {
    // Stands after the border text so that the hidden sides override it.
    if (t->GetCellBorderWidth() > 0) TExport::HiddenSides(css, Cell->GetVisibleBorders());
  }
  // A cell with the table's colour is left without one when both are opaque, since the table shows
  // through. With any other opacity the cell's layer changes the result and is written.
  if (e.CSS && (Own != TableColor || t->GetOpacity() != 100000 || Cell->GetOpacity() != 100000)) {
    if (Own != clNone) AppendWithSpaceAnsi(css, "background-color: " + GetHTMLColorStr(Own, /*Quotes=*/false) + ";");
    if (Own != clNone && Cell->GetOpacity() != 100000)
      AppendWithSpaceAnsi(css, "background-color: " + GetCSSColorWithOpacity(Own, Cell->GetOpacity()) + ";");
  }
  if (e.SizesInCSS) {
    if (Cell->GetBestWidth() != 0) AppendWithSpaceAnsi(css, "width: " + e.CSSLength(Cell->GetBestWidth()) + ";");
    // The height asked for excludes padding, so the padding above and below is added: 20 with a
    // vertical padding of 3 gives 26. Zero and negative heights write nothing.
    if (Cell->GetBestHeight() > 0)
      AppendWithSpaceAnsi(
          css,
          "height: " + e.CSSSize(std::max<TRVStyleLength>(1, Cell->GetBestHeight() + 2 * t->GetCellVPadding())) + ";");
  }
  return css;
}

// Indexed directly by the alignment values of cells and rows, so the order must follow that
// enumeration. The empty last word makes Attr omit valign, and a cell then takes its row's
// alignment.
const char* const VAlignWords[] = {"top", "middle", "bottom", ""};

// A cell's attributes: its spans, size, alignment, background and style.
TRVAnsiString CellAttributes(TExport& e, TRVTableCellData* Cell, int Row, int Col, TColor TableColor,
                             const TRVAnsiString& DefaultCellStyle) {
  TRVTableItemInfo* t = e.Table;
  // The table's colour is deliberately kept out, so that a cell's own colour can be compared with
  // it to decide whether it needs writing.
  const TColor own = t->GetCellColor(Row, Col, /*UseTableColor=*/false, /*UseParentBackground=*/false);
  TRVAnsiString ca = e.Attr("colspan", std::to_string(Cell->GetColSpan()), "1");
  ca += e.Attr("rowspan", std::to_string(Cell->GetRowSpan()), "1");
  if (!e.SizesInCSS) {
    ca += e.Attr("width", e.LengthValue(Cell->GetBestWidth()));
    if (Cell->GetBestHeight() > 0)
      ca += e.Attr("height", std::to_string(std::max(1, e.Px(Cell->GetBestHeight() + 2 * t->GetCellVPadding()))));
  }
  ca += e.Attr("valign", VAlignWords[Cell->GetVAlign()]);
  // The item number is -1 because a cell's background belongs to no item of the document.
  const TRVAnsiString cellImage = e.BackgroundRef(Cell->GetBackground(), Cell->GetBackgroundImageFileName(), own, -1);
  if (!e.UseCSS) {
    ca += e.Attr("bgcolor", e.ColorValue(own), e.ColorValue(TableColor));
    if (!cellImage.empty()) ca += " background=\"" + HTMLEscapeAttrValue(cellImage) + "\"";
  }
  const TRVAnsiString css = CellStyle(e, Cell, Row, Col, own, TableColor, cellImage, DefaultCellStyle);
  if (!css.empty()) ca += " style=\"" + css + "\"";
  return ca;
}

}  // namespace rvtablehtml_detail

void TRVTableItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString&,
                                  const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                                  TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS,
                                  TRVList* Bullets, TRVHTMLListCSSList* ListBullets) {
  using namespace rvtablehtml_detail;
  TRVEditedCellContent edited(this);
  TExport e{this,
            ARVData,
            ARVData ? ARVData->GetRVStyle() : GetRVStyle(),
            SaveOptions,
            UseCSS,
            UseCSS || SaveOptions.Contains(rvsoForceNonTextCSS),
            UseCSS && SaveOptions.Contains(rvsoMarkersAsText),
            ItemNo,
            Path,
            imgSavePrefix,
            &imgSaveNo,
            CurrentFileColor};
  // Built before the loop and passed to each cell, because it depends on the table's settings
  // alone.
  const TRVAnsiString defaultCellStyle =
      e.CSS ? e.CellBorderStyle(GetColor(rvtcCellBorderColor), GetColor(rvtcCellBorderLightColor)) : TRVAnsiString();
  const TColor tableColor = GetColor(rvtcColor);

  // Comes before the cells are written, so the table's background picture takes its number ahead
  // of theirs.
  TRVAnsiString a = TableAttributes(e, tableColor);
  // The columns' shares of the table, as relative widths ("25*"): readers that take no pixel
  // widths from the cells keep the proportions (percents there would override the cells' widths
  // in others). Relative columns make some readers fit the table to its text: a table that sizes
  // itself says its width in pixels.
  int widthPx = 0;
  const std::vector<int> shares = ColumnShares(this, e, widthPx);
  // TableAttributes writes no width when the best width is 0, so the attribute cannot appear
  // twice. Columns sized in percents leave widthPx at 0 and the table gets no pixel width.
  if (!shares.empty() && GetBestWidth() == 0 && widthPx > 0 && !e.SizesInCSS)
    a = " width=" + GetHTMLIntAttrValue(widthPx, SaveOptions) + a;
  Put(Stream, "<table" + a + ">\r\n");
  if (!shares.empty()) {
    TRVAnsiString cols = "<colgroup>";
    for (int share : shares)
      cols += "<col width=\"" + std::to_string(share) + "*\"" + GetHTMLEmptyTagEnd(SaveOptions) + ">";
    Put(Stream, cols + "</colgroup>\r\n");
  }

  TRVSaveOptions cellOptions = SaveOptions;
  // A cell's content lands in the middle of a page already begun, so it is saved with the
  // middle-only option. The copy leaves SaveOptions as it was for the table's own tags.
  cellOptions.Include(rvsoMiddleOnly).Exclude(rvsoFirstOnly).Exclude(rvsoLastOnly).Exclude(rvsoHeaderFooter);
  for (int r = 0; r < RowCount(); ++r) {
    TRVTableRow* row = FRows->GetRow(r);
    Put(Stream, "<tr" + e.Attr("valign", VAlignWords[row->FVAlign]) + ">\r\n");
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = row->GetCell(c);
      // A place without a cell is covered by a merged neighbour, whose colspan or rowspan already
      // fills it. Writing a td here would push the rest of the row aside.
      if (!cell) continue;
      Put(Stream, "<td" + CellAttributes(e, cell, r, c, tableColor, defaultCellStyle) + ">");
      if (cell->ItemCount() == 0) {
        // The line break gives an empty cell some content, so that it keeps a line's height.
        Put(Stream, "<br" + GetHTMLEmptyTagEnd(SaveOptions) + ">\r\n");
      } else {
        // Here the table's colour does count, unlike in CellAttributes: the content needs the
        // colour that is really behind it, down to the file's own when neither cell nor table has
        // one.
        TColor back = GetCellColor(r, c, true, false);
        if (back == clNone) back = CurrentFileColor;
        if (UseCSS) {
          TColor cur = back;
          cell->SaveHTMLToStreamEx(Stream, Path, ListBullets, Bullets, nullptr, 0, 0, 0, 0, imgSaveNo, cur, back,
                                   cellOptions, {}, {}, {}, imgSavePrefix, {});
        } else {
          cell->SaveHTMLToStream(Stream, Path, Bullets, nullptr, 0, 0, 0, 0, imgSaveNo, back, cellOptions,
                                 imgSavePrefix, {});
        }
      }
      Put(Stream, "</td>\r\n");
    }
    Put(Stream, "</tr>\r\n");
  }
  Put(Stream, "</table>\r\n");
}

TRVUnicodeString TRVTableItemInfo::AsText(TCustomRVData*, int, const TRVUnicodeString&, TObject* SavingData) {
  using namespace rvtablehtml_detail;
  TRVEditedCellContent edited(this);
  TRVUnicodeString r;
  const int rows = RowCount(), cols = ColCount();
  for (int row = 0; row < rows; ++row) {
    for (int c = 0; c < cols; ++c) {
      if (TRVTableCellData* cell = FRows->GetRow(row)->GetCell(c)) r += CellText(cell, SavingData);
      // Written even when the cell is missing, so each row has cols - 1 separators and the columns
      // stay in step. No separator follows the last column or the last row.
      if (c + 1 < cols) r += GetTextColSeparator();
    }
    if (row + 1 < rows) r += GetTextRowSeparator();
  }
  return r;
}

void TRVTableItemInfo::SaveTextSelectionW(TStream* Stream, TCustomRVData*, TObject* SavingData) {
  using namespace rvtablehtml_detail;
  // A negative start means that nothing is selected, and nothing is written.
  if (FSelStartRow < 0 || FSelStartCol < 0) return;
  // The offsets are negative when the selection was extended up or left: start 3 with offset -2
  // gives rows 1 to 3.
  const int r1 = std::min(FSelStartRow, FSelStartRow + FSelRowOffs),
            r2 = std::max(FSelStartRow, FSelStartRow + FSelRowOffs);
  const int c1 = std::min(FSelStartCol, FSelStartCol + FSelColOffs),
            c2 = std::max(FSelStartCol, FSelStartCol + FSelColOffs);
  for (int row = 0; row < RowCount(); ++row) {
    bool any = false;
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = FRows->GetRow(row)->GetCell(c);
      if (!cell) continue;
      const int lastRow = row + cell->GetRowSpan() - 1, lastCol = c + cell->GetColSpan() - 1;
      // A cell counts when any part of its span touches the selection. One starting in row 0 with
      // a rowspan of 3 is written for a selection of row 2 alone, as part of row 0's line.
      if (lastRow < r1 || row > r2 || lastCol < c1 || c > c2) continue;
      // Separators stand just between cells that were written, so missing cells leave no empty
      // columns, unlike in AsText.
      if (any) WriteW(Stream, GetTextColSeparator());
      WriteW(Stream, CellText(cell, SavingData));
      any = true;
    }
    // Each row that gave text ends with the separator, the last one included, and rows outside the
    // selection leave no blank line.
    if (any) WriteW(Stream, GetTextRowSeparator());
  }
}
