// The table's WordprocessingML: table properties, grid, rows and cells in the order the schema
// gives their children.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"

namespace rvtabledocx_detail {

// Empty text is skipped, so callers can pass optional fragments without testing them.
void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<int>(s.size()));
}

std::string I(std::int64_t v) { return std::to_string(v); }

// Twips to eighths of a point, halves to the even neighbour.
std::int64_t Eighths(std::int64_t Twips) { return static_cast<std::int64_t>(std::nearbyint(8.0 * Twips / 20.0)); }

// A negative width is written as 0. Raised and lowered sides become outset and inset without a
// colour; the remaining styles become a single line in the given colour. A width of 15 twips gives
// 8 * 15 / 20 = 6 eighths of a point.
std::string Side(const char* Name, TRVTableBorderStyle Style, std::int64_t Twips, TColor Color) {
  const std::string sz = I(std::max<std::int64_t>(0, Eighths(Twips)));
  switch (Style) {
    case rvtbRaised: return std::string("<w:") + Name + " w:val=\"outset\" w:sz=\"" + sz + "\"/>";
    case rvtbLowered: return std::string("<w:") + Name + " w:val=\"inset\" w:sz=\"" + sz + "\"/>";
    default:
      return std::string("<w:") + Name + " w:val=\"single\" w:sz=\"" + sz + "\" w:color=\"" +
             std::string(GetOOXMLColorStr(Color, true)) + "\"/>";
  }
}

// An explicit nil differs from leaving the side out: in a cell it switches off the border that the
// table's properties would otherwise supply.
std::string Nil(const char* Name) { return std::string("<w:") + Name + " w:val=\"nil\"/>"; }

// For the two-colour styles the light colour goes to the left and top sides when raised, and to
// the right and bottom sides when lowered. Other styles use Color on each side.
TColor SideColor(TRVTableBorderStyle Style, bool LeftOrTop, TColor Color, TColor Light) {
  if (Style == rvtbRaisedColor) return LeftOrTop ? Light : Color;
  if (Style == rvtbLoweredColor) return LeftOrTop ? Color : Light;
  return Color;
}

}  // namespace rvtabledocx_detail

void TRVTableItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                                 bool HiddenParent) {
  using namespace rvtabledocx_detail;
  const int rows = RowCount(), cols = ColCount();
  if (rows == 0 || cols == 0) return;
  TRVEditedCellContent edited(this);
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  // The style converts the lengths to twips, so without one nothing can be written. This return,
  // like the one for an empty grid, comes before the first output and leaves no half-open element.
  if (!st) return;
  // The table width, column widths and cell widths used below are results of the layout, so it has
  // to be up to date before they are read.
  EnsureLayoutForExport(ARVData);
  auto tw = [&](TRVStyleLength v) -> std::int64_t { return st->GetAsTwips(v); };
  auto pxTw = [&](int px) -> std::int64_t { return TRVStyle::PixelsToTwips(px); };
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  auto extra = [&](int Area, int I1, int I2) {
    return ev ? std::string(ev->GetExtraDocXCode(Area, this, I1, I2)) : std::string();
  };
  const bool hidden =
      HiddenParent || (ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount() && ARVData->IsHiddenItem(ItemNo));
  // An item number outside the document falls back to paragraph style 0, and a style number past
  // the end of the list leaves para null, which drops the alignment and the indent.
  const int paraNo = ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount() ? ARVData->GetItemPara(ItemNo) : 0;
  TParaInfo* para = paraNo < st->ParaStyles()->Count() ? st->ParaStyles()->Items(paraNo) : nullptr;
  // WordprocessingML has one spacing value for both directions and applies it around each cell, so
  // it gets half of the average of the two. Spacings of 30 twips each give 60 / 4 = 15, and two
  // neighbouring cells make 30 again.
  const std::int64_t spacing =
      static_cast<std::int64_t>(std::nearbyint(static_cast<double>(tw(FCellHSpacing + FCellVSpacing)) / 4.0));
  const TRVBooleanRect* vis = GetVisibleBorders();
  const TColor cellBorderColor = GetColor(rvtcCellBorderColor), cellBorderLight = GetColor(rvtcCellBorderLightColor);
  // True when one plain colour describes the cell borders, so that they can be stated once for the
  // whole table. A two-colour style qualifies only if both of its colours are the same.
  const bool insideBorders = FCellBorderWidth > 0 && cellBorderColor != clNone &&
                             (FCellBorderStyle == rvtbColor ||
                              ((FCellBorderStyle == rvtbRaisedColor || FCellBorderStyle == rvtbLoweredColor) &&
                               cellBorderColor == cellBorderLight));

  // Table properties: tblW, jc, tblCellSpacing, tblInd, tblBorders, shd, tblLayout, tblCellMar.
  std::string s = "<w:tbl><w:tblPr>";
  // There is one gap more than there are columns. With three columns and a spacing of -15 twips
  // the product is -60, and the preferred width below gets 60 added; a positive spacing adds
  // nothing.
  const std::int64_t spacingProduct = tw(FCellHSpacing) * (cols + 1);
  // Zero means no preferred width, so the width from the layout is written. A negative value is a
  // percentage, stored in fiftieths of a percent: -40 becomes 2000. A positive value is a length,
  // to which both outer borders are added.
  if (FBestWidth == 0)
    s += "<w:tblW w:w=\"" + I(pxTw(Fmt->FWidth)) + "\" w:type=\"dxa\"/>";
  else if (FBestWidth < 0)
    s += "<w:tblW w:w=\"" + I(50 * static_cast<std::int64_t>(-FBestWidth)) + "\" w:type=\"pct\"/>";
  else
    s += "<w:tblW w:w=\"" +
         I(std::max<std::int64_t>(1, tw(FBestWidth + 2 * FBorderWidth) + (spacingProduct < 0 ? -spacingProduct : 0))) +
         "\" w:type=\"dxa\"/>";
  if (para && para->Alignment == rvaRight)
    s += "<w:jc w:val=\"right\"/>";
  else if (para && para->Alignment == rvaCenter)
    s += "<w:jc w:val=\"center\"/>";
  if (spacing != 0) s += "<w:tblCellSpacing w:w=\"" + I(spacing) + "\" w:type=\"dxa\"/>";
  if (para && para->LeftIndent != 0) s += "<w:tblInd w:w=\"" + I(tw(para->LeftIndent)) + "\" w:type=\"dxa\"/>";
  std::string borders;
  if (FBorderWidth > 0) {
    const std::int64_t b = tw(FBorderWidth);
    // Without cell spacing one line stands for the table's border and the edge cells' borders, so
    // the widths and the gap between them are added up: 15 + 15 + 0 twips give 30, written as size
    // 12. With spacing the table's border keeps its own width.
    auto outer = [&](TRVStyleLength Spacing, bool SideVisible) {
      if (spacing != 0 || (vis && !SideVisible)) return b;
      return std::max<std::int64_t>(0, tw(FCellBorderWidth) + tw(FBorderWidth) + tw(Spacing));
    };
    const TColor bc = GetColor(rvtcBorderColor), bl = GetColor(rvtcBorderLightColor);
    struct TSide {
      const char* Name;
      bool Visible, LeftOrTop;
      TRVStyleLength Spacing;
    };
    // The order top, left, bottom, right is the one the schema demands, with the inside borders
    // after them.
    const TSide sides[] = {{"top", !vis || vis->Top, true, FBorderVSpacing},
                           {"left", !vis || vis->Left, true, FBorderHSpacing},
                           {"bottom", !vis || vis->Bottom, false, FBorderVSpacing},
                           {"right", !vis || vis->Right, false, FBorderHSpacing}};
    for (const TSide& side : sides)
      if (side.Visible)
        borders += Side(side.Name, FBorderStyle, outer(side.Spacing, side.Visible),
                        SideColor(FBorderStyle, side.LeftOrTop, bc, bl));
  }
  if (insideBorders) {
    const std::int64_t cb = tw(FCellBorderWidth);
    // Without a border of the table's own, the edge cells' borders are the table's edges: with cells
    // touching or overlapping, the inside sides alone would leave the grid open on the outside.
    if (FBorderWidth <= 0 && spacing <= 0)
      for (const char* side : {"top", "left", "bottom", "right"}) borders += Side(side, rvtbColor, cb, cellBorderColor);
    borders += Side("insideH", rvtbColor, cb, cellBorderColor) + Side("insideV", rvtbColor, cb, cellBorderColor);
  }
  if (!borders.empty()) s += "<w:tblBorders>" + borders + "</w:tblBorders>";
  if (GetColor(rvtcColor) != clNone)
    s += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" +
         std::string(GetOOXMLColorStr(GetColor(rvtcColor), false)) + "\"/>";
  if (!FOptions.Contains(rvtoRTFAllowAutofit)) s += "<w:tblLayout w:type=\"fixed\"/>";
  s += "<w:tblCellMar><w:top w:w=\"" + I(tw(FCellVPadding)) + "\" w:type=\"dxa\"/><w:left w:w=\"" +
       I(tw(FCellHPadding)) + "\" w:type=\"dxa\"/><w:bottom w:w=\"" + I(tw(FCellVPadding)) +
       "\" w:type=\"dxa\"/><w:right w:w=\"" + I(tw(FCellHPadding)) + "\" w:type=\"dxa\"/></w:tblCellMar>";
  // The application's own markup comes last in the properties; without an event source it is
  // empty. The same helper serves rows and cells further down.
  s += extra(rv_docxs_TableProps, -1, -1);
  s += "</w:tblPr><w:tblGrid>";
  for (int c = 0; c < cols; ++c) {
    std::int64_t w =
        tw(st->PixelsToUnits(Fmt->ColWidths.Get(c)) + 2 * FCellHPadding + 2 * FCellBorderWidth + FCellHSpacing);
    // Each column already holds one spacing, and the extra outer gap is shared by the two edge
    // columns. Three columns with 30 twips get 45, 30 and 45, together 120, which is four gaps. A
    // single column takes the whole extra gap.
    if (FCellHSpacing > 0) {
      if (cols == 1)
        w += tw(FCellHSpacing);
      else if (c == 0 || c == cols - 1)
        w += tw(FCellHSpacing) / 2;
    }
    s += "<w:gridCol w:w=\"" + I(w) + "\"/>";
  }
  s += "</w:tblGrid>";
  Put(Stream, s);

  const int heading = GetHeadingRowCount();
  for (int r = 0; r < rows; ++r) {
    TRVTableRow* row = FRows->GetRow(r);
    std::string trPr;
    if (r < heading) trPr += "<w:tblHeader/>";
    if (row->FKeepTogether) trPr += "<w:cantSplit/>";
    // Only a positive height is written, and as a minimum, so the row can still grow with its
    // content.
    if (const TRVStyleLength bh = row->GetBestHeight(); bh > 0)
      trPr += "<w:trHeight w:val=\"" + I(tw(bh)) + "\" w:hRule=\"atLeast\"/>";
    if (hidden) trPr += "<w:hidden/>";
    trPr += extra(rv_docxs_RowProps, -1, r);
    Put(Stream, trPr.empty() ? std::string("<w:tr>") : "<w:tr><w:trPr>" + trPr + "</w:trPr>");
    for (int c = 0; c < cols; ++c) {
      int mr, mc;
      TRVTableCellData* main = FRows->GetMainCell(r, c, mr, mc);
      // Take a cell at row 1, column 1 that spans two rows and two columns. Column 2 is skipped in
      // both rows because the main column is 1. Row 2, column 1 goes on, since a vertical merge
      // needs a cell element in each row.
      if (!main || mc != c) continue;  // covered from the left
      // This is null where the position continues a merge from a row above, while main still gives
      // the merged cell. Properties needed in each row are read from main.
      TRVTableCellData* cell = Cells(r, c);
      // Cell properties: tcW, gridSpan, vMerge, tcBorders, shd, textDirection, vAlign.
      std::string p;
      const TRVHTMLLength bw = main->GetBestWidth();
      const std::int64_t negSpacing = FCellHSpacing < 0 ? tw(FCellHSpacing) : 0;
      // The sign is read as for the table's width: negative is a percentage in fiftieths, positive
      // a length, and zero writes no width at all.
      if (bw < 0)
        p += "<w:tcW w:w=\"" + I(50 * static_cast<std::int64_t>(-bw)) + "\" w:type=\"pct\"/>";
      else if (bw > 0) {
        const std::int64_t w = FOptions.Contains(rvtoRTFSaveCellPixelBestWidth)
                                   ? tw(2 * (FCellHPadding + FCellBorderWidth) + bw)
                                   : pxTw(main->GetWidth()) + 2 * tw(FCellBorderWidth);
        p += "<w:tcW w:w=\"" + I(w + negSpacing) + "\" w:type=\"dxa\"/>";
      }
      // The span is written in the continuing rows too; otherwise their cells would cover fewer
      // grid columns than the first row of the merge.
      if (main->GetColSpan() > 1) p += "<w:gridSpan w:val=\"" + I(main->GetColSpan()) + "\"/>";
      if (!cell)
        p += "<w:vMerge/>";
      else if (cell->GetRowSpan() > 1)
        p += "<w:vMerge w:val=\"restart\"/>";
      if (FCellBorderWidth > 0) {
        const TRVBooleanRect* cv = main->GetVisibleBorders();
        const bool allShown = !cv || (cv->Left && cv->Top && cv->Right && cv->Bottom);
        const TColor mcol = main->GetBorderColor(), mlight = main->GetBorderLightColor();
        bool differs = false;
        if (FCellBorderStyle == rvtbColor)
          differs = mcol != clNone && mcol != GetColor(rvtcBorderColor);
        else if (FCellBorderStyle == rvtbRaisedColor || FCellBorderStyle == rvtbLoweredColor)
          differs = (mcol != clNone && mcol != GetColor(rvtcBorderColor)) ||
                    (mlight != clNone && mlight != GetColor(rvtcBorderLightColor));
        if (!insideBorders || !allShown || FCellBorderStyle == rvtbRaised || FCellBorderStyle == rvtbLowered ||
            differs) {
          // A cell without a colour of its own takes the table's cell border colour, separately
          // for the main and the light one.
          const TColor cc = mcol == clNone ? cellBorderColor : mcol;
          const TColor cl = mlight == clNone ? cellBorderLight : mlight;
          const std::int64_t cbw = tw(FCellBorderWidth);
          struct TSide {
            const char* Name;
            bool Visible, LeftOrTop;
          };
          const TSide sides[] = {{"top", !cv || cv->Top, true},
                                 {"left", !cv || cv->Left, true},
                                 {"bottom", !cv || cv->Bottom, false},
                                 {"right", !cv || cv->Right, false}};
          p += "<w:tcBorders>";
          for (const TSide& side : sides)
            p += side.Visible
                     ? Side(side.Name, FCellBorderStyle, cbw, SideColor(FCellBorderStyle, side.LeftOrTop, cc, cl))
                     : Nil(side.Name);
          p += "</w:tcBorders>";
        }
      }
      // Shading, text direction, alignment and the application's cell markup are written only
      // where the cell begins, not in the rows that continue a vertical merge.
      if (cell) {
        TColor color = GetCellColor(mr, mc, false, false);
        // Without a colour of its own the cell repeats the table's background, and if that is
        // absent too, no shading is written.
        if (color == clNone) color = GetColor(rvtcColor);
        if (color != clNone)
          p += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + std::string(GetOOXMLColorStr(color, false)) +
               "\"/>";
        if (main->GetCellRotation() == rvrot90)
          p += "<w:textDirection w:val=\"tbRl\"/>";
        else if (main->GetCellRotation() == rvrot270)
          p += "<w:textDirection w:val=\"btLr\"/>";
        if (main->GetRealVAlign() == rvcMiddle)
          p += "<w:vAlign w:val=\"center\"/>";
        else if (main->GetRealVAlign() == rvcBottom)
          p += "<w:vAlign w:val=\"bottom\"/>";
        p += extra(rv_docxs_CellProps, c, r);
      }
      Put(Stream, p.empty() ? std::string("<w:tc>") : "<w:tc><w:tcPr>" + p + "</w:tcPr>");
      if (cell) {
        if (c == 0 && r > heading && row->FPageBreakBefore && SavingData) SavingData->SavePageBreakBeforePara = true;
        const bool empty = cell->ItemCount() == 0;
        // The format requires a paragraph in each table cell, so an empty cell and the
        // continuation of a merge both get an empty one.
        if (empty)
          Put(Stream, "<w:p/>");
        else
          cell->SaveOOXMLDocumentToStream(Stream, u"", SavingData, nullptr, clNone, hidden, true, false, false);
        // The flag is meant for one cell only; left set, it would carry the page break over to
        // content saved later.
        if (SavingData) SavingData->SavePageBreakBeforePara = false;
      } else {
        Put(Stream, "<w:p/>");
      }
      Put(Stream, "</w:tc>");
    }
    // The table's checkpoint has no paragraph of its own to stand in, so it goes into the first
    // row, after its last cell.
    if (r == 0 && ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount() && Checkpoint && SavingData)
      Put(Stream, std::string(ARVData->GetOOXMLCheckpointStr(Checkpoint, SavingData)));
    Put(Stream, "</w:tr>");
  }
  Put(Stream, "</w:tbl>");
}
