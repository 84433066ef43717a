// The table's RTF: row definitions with borders, spacing, padding and widths in twips, one group
// per cell with the cell's document, vertical merges as "\clvmgf"/"\clvmrg", nested tables in the
// nesting destinations, and the engine's own best-width keywords and own-paragraph destination for
// its own reader.
#include <map>
#include <string>
#include <string_view>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"

namespace rvtablertf_detail {
// An empty string is skipped, so callers can pass an optional run of keywords without testing it
// first.
void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

// Half of a twips value, halves to the even neighbour.
std::int64_t Half(std::int64_t Twips) { return Round(static_cast<long double>(Twips) / 2); }

// The colour of a side: left and top take the light colour with rvtbRaisedColor, right and
// bottom with rvtbLoweredColor.
TColor SideColor(TRVTableBorderStyle Style, bool LeftOrTop, TColor Color, TColor Light) {
  if (Style == rvtbRaisedColor) return LeftOrTop ? Light : Color;
  if (Style == rvtbLoweredColor) return LeftOrTop ? Color : Light;
  // The remaining styles have no lighter side. For raised and lowered borders SaveRTF writes an
  // inset or outset keyword without any colour, so the value returned here has no effect on them.
  return Color;
}
}  // namespace rvtablertf_detail

// Registers the colours that SaveRTF later looks up with GetColorIndex. SaveRTF only looks up and
// adds nothing, so a colour left out here loses its fill, or falls back to index 0 on a border.
// RTFTables may be null, and then just the cells' own calls are made.
void TRVTableItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                                     TCustomRVData* ARVData) {
  (void)ARVData;
  if (RTFTables) {
    RTFTables->AddColor(GetColor(rvtcColor));
    auto addBorder = [&](TRVTableBorderStyle Style, TColor Color, TColor Light) {
      // The 3-D styles register the three system button colours. The default branch covers the
      // raised-colour and lowered-colour styles, whose sides differ, so both the main and the
      // light colour must be there.
      switch (Style) {
        case rvtbRaised:
        case rvtbLowered:
          RTFTables->AddColor(clBtnHighlight);
          RTFTables->AddColor(clBtnShadow);
          RTFTables->AddColor(clBtnFace);
          break;
        case rvtbColor: RTFTables->AddColor(Color); break;
        default:
          RTFTables->AddColor(Color);
          RTFTables->AddColor(Light);
          break;
      }
    };
    addBorder(FBorderStyle, GetColor(rvtcBorderColor), GetColor(rvtcBorderLightColor));
    addBorder(FCellBorderStyle, GetColor(rvtcCellBorderColor), GetColor(rvtcCellBorderLightColor));
    // Rule colours matter only when the rule has a width, so a zero width keeps them out of the
    // colour table.
    if (FVRuleWidth > 0) RTFTables->AddColor(GetColor(rvtcVRuleColor));
    if (FHRuleWidth > 0) RTFTables->AddColor(GetColor(rvtcHRuleColor));
    // Walks the enumeration as a number range, so the heading, odd, even and similar colours must
    // stay contiguous in its declaration.
    for (int c = rvtcHeadingRowColor; c <= rvtcEvenColumnsColor; ++c)
      RTFTables->AddColor(GetColor(static_cast<TRVTableColorProperty>(c)));
  }
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      // Null marks a position covered by a merged cell; the merged cell's colours are added at its
      // own top left position.
      TRVTableCellData* cell = Cells(r, c);
      if (!cell) continue;
      if (RTFTables) {
        RTFTables->AddColor(cell->GetCellColorProp());
        RTFTables->AddColor(cell->GetBorderColor());
        RTFTables->AddColor(cell->GetBorderLightColor());
      }
      cell->FillRTFTables(RTFTables, ListOverrideCountList);
    }
}

// Builds the keywords shared by all rows once, then for each row combines them with that row's
// cell definitions and streams the cells' documents. ALevel is 0 for a table directly in the
// document and grows by one for each table around it, which decides between the plain and the
// nesting keywords.
void TRVTableItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel,
                               TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool HiddenParent) {
  using rvtablertf_detail::Half;
  using rvtablertf_detail::Put;
  using rvtablertf_detail::SideColor;
  const int rows = RowCount(), cols = ColCount();
  if (rows == 0 || cols == 0) return;
  // The paragraph properties in force, written before the table, are its own paragraph's: our
  // reader takes them from there, other readers skip the destination.
  Put(Stream, "{\\*\\virozeretbpara}");
  TRVEditedCellContent edited(this);
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  if (!st) return;
  TCustomRVRTFTables* tables = SavingData ? SavingData->RTFTables : nullptr;
  // Must come before the reads of Fmt's width, column starts and column widths below, which supply
  // the cell edges and the automatic widths.
  EnsureLayoutForExport(ARVData);
  // Lengths repeat from row to row and converting one asks the screen's resolution: each distinct
  // length is converted once.
  std::map<TRVStyleLength, std::int64_t> twips, pixelTwips;
  std::map<int, TRVStyleLength> pixelUnits;
  auto tw = [&](TRVStyleLength v) -> std::int64_t {
    auto it = twips.find(v);
    return it != twips.end() ? it->second : twips.emplace(v, st->GetAsTwips(v)).first->second;
  };
  // Screen pixels have a cache of their own, because the same number means another length when it
  // is in the document's units.
  auto pxTw = [&](int px) -> std::int64_t {
    auto it = pixelTwips.find(px);
    return it != pixelTwips.end() ? it->second : pixelTwips.emplace(px, TRVStyle::PixelsToTwips(px)).first->second;
  };
  auto pxUnits = [&](int px) -> TRVStyleLength {
    auto it = pixelUnits.find(px);
    return it != pixelUnits.end() ? it->second : pixelUnits.emplace(px, st->PixelsToUnits(px)).first->second;
  };
  // A table is hidden by its own item or by a hidden parent; an item number out of range adds
  // nothing to what the parent says.
  const bool hidden =
      HiddenParent || (ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount() && ARVData->IsHiddenItem(ItemNo));
  const int paraNo = ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount() ? ARVData->GetItemPara(ItemNo) : 0;
  TParaInfo* para = paraNo < st->ParaStyles()->Count() ? st->ParaStyles()->Items(paraNo) : nullptr;
  // The paragraph's left indent shifts the row start and also each cell edge, as \cellx counts
  // from the same origin as \trleft.
  const std::int64_t L = para ? tw(para->LeftIndent) : 0;
  const int heading = GetHeadingRowCount();
  const TRVBooleanRect* vis = GetVisibleBorders();
  const bool nested = ALevel > 0;

  // Each keyword and its number go straight into the row's one string (a row definition is made
  // of dozens of them, and it is made for every row).
  auto K = [](std::string& s, std::string_view word, std::int64_t v) { RTFAppendKeyword(s, word, v); };
  // Width is in twips. Raised and lowered styles carry no colour; the others name one by its
  // index, and a colour missing from the table becomes index 0, the default entry.
  auto border = [&](std::string& s, std::string_view side, TRVTableBorderStyle Style, int Width, TColor Color) {
    s += side;
    switch (Style) {
      case rvtbRaised: K(s, "\\brdroutset\\brdrw", Width); break;
      case rvtbLowered: K(s, "\\brdrinset\\brdrw", Width); break;
      default: {
        const int ci = tables ? tables->GetColorIndex(Color) : -1;
        K(s, "\\brdrs\\brdrw", Width);
        K(s, "\\brdrcf", ci < 0 ? 0 : ci);
      }
    }
  };
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  // What a row definition says of the table alone is the same in every row: those runs of
  // keywords are made once here, the rest for each row.
  std::string start = "\\trowd";  // before "\trhdr"
  // The keyword takes half the gap between the texts of neighbouring cells: if both paddings, both
  // borders and the spacing come to 90 twips, 45 is written. A negative spacing cannot push the
  // value below 0.
  K(start, "\\trgaph", Half(tw(std::max<TRVStyleLength>(0, 2 * (FCellHPadding + FCellBorderWidth) + FCellHSpacing))));
  if (para && para->Alignment == rvaRight)
    start += "\\trqr";
  else if (para && para->Alignment == rvaCenter)
    start += "\\trqc";
  K(start, "\\trleft", L);
  std::string padding;  // after "\trrh", up to the vertical spacing
  K(padding, "\\trpaddl", tw(FCellHPadding));
  K(padding, "\\trpaddt", tw(FCellVPadding));
  K(padding, "\\trpaddr", tw(FCellHPadding));
  K(padding, "\\trpaddb", tw(FCellVPadding));
  padding += "\\trpaddfl3\\trpaddft3\\trpaddfr3\\trpaddfb3";
  // A border spacing of 0 still writes the spacing keywords, while the two cell spacings must be
  // above 0 to do so by themselves.
  const bool spacing = FCellHSpacing > 0 || FCellVSpacing > 0 || FBorderVSpacing >= 0;
  if (spacing) {
    // The spacing is given per cell side, so two neighbours contribute half each: 30 twips become
    // 15 and 15. Unit 3 declares twips, and unit 0 makes the reader ignore the value.
    const std::int64_t h = FCellHSpacing > 0 ? Half(tw(FCellHSpacing)) : 0;
    const int hu = FCellHSpacing > 0 ? 3 : 0;
    K(padding, "\\trspdl", h);
    K(padding, "\\trspdfl", hu);
    K(padding, "\\trspdr", h);
    K(padding, "\\trspdfr", hu);
  }
  auto halfSpacing = [&](TRVStyleLength v) -> std::int64_t { return v > 0 ? Half(tw(v)) : 0; };
  std::string width;  // after the spacing, up to "\trkeep"
  {
    // Used only when negative, that is when cells overlap: three columns at -15 twips give -60,
    // and the 60 is added back to the written width.
    const std::int64_t spacingProduct = tw(FCellHSpacing) * (cols + 1);
    // A negative best width is a percentage, and RTF counts in fiftieths of a percent: -40 is
    // written as 2000.
    if (FBestWidth < 0) {
      K(width, "\\trwWidth", 50 * static_cast<std::int64_t>(-FBestWidth));
      width += "\\trftsWidth2";
    } else if (FBestWidth == 0) {
      if (FOptions.Contains(rvtoRTFAllowAutofit)) {
        width += "\\trftsWidth1\\trautofit1";
      } else {
        // Without autofit an automatic table is pinned to its laid-out width, which is in pixels
        // and so goes through pxTw.
        K(width, "\\trwWidth",
          pxTw(Fmt->FWidth) - 2 * tw(FCellBorderWidth) + (spacingProduct < 0 ? -spacingProduct : 0));
        width += "\\trftsWidth3";
      }
    } else {
      std::int64_t w = tw(FBestWidth + 2 * FBorderWidth) + (spacingProduct < 0 ? -spacingProduct : 0);
      // Keeps the width at 1 or more, so a fixed-width table never announces zero or a negative
      // number.
      K(width, "\\trwWidth", std::max<std::int64_t>(w, 1));
      width += "\\trftsWidth3";
    }
  }
  std::string table;  // after "\lastrow", up to the row's extra code
  // The raw best width, sign included and unconverted, so that reading it back loses nothing to
  // rounding; the keyword chosen tells the reader which units it is in.
  K(table, st->Units == rvstuTwips ? "\\virozeretbwtw" : "\\virozeretbw", FBestWidth);
  if (FBorderWidth > 0) {
    const int bw = static_cast<int>(tw(FBorderWidth));
    const TColor bc = GetColor(rvtcBorderColor), bl = GetColor(rvtcBorderLightColor);
    // The table's own frame is written on the row only where spacing separates it from the cells.
    // Without spacing the edge cells take it over further down, under the opposite condition, so a
    // side is not drawn twice.
    if (vis->Left && FCellHSpacing > 0)
      border(table, "\\trbrdrl", FBorderStyle, bw, SideColor(FBorderStyle, true, bc, bl));
    if (vis->Top && FBorderVSpacing > 0)
      border(table, "\\trbrdrt", FBorderStyle, bw, SideColor(FBorderStyle, true, bc, bl));
    if (vis->Right && FCellHSpacing > 0)
      border(table, "\\trbrdrr", FBorderStyle, bw, SideColor(FBorderStyle, false, bc, bl));
    if (vis->Bottom && FBorderVSpacing > 0)
      border(table, "\\trbrdrb", FBorderStyle, bw, SideColor(FBorderStyle, false, bc, bl));
  }
  if (GetColor(rvtcColor) != clNone && tables && tables->GetColorIndex(GetColor(rvtcColor)) >= 0)
    K(table, "\\trcbpat", tables->GetColorIndex(GetColor(rvtcColor)));
  // Replaces s with the whole definition of row r. Within it each cell's properties must come
  // before its \cellx, since that keyword closes the cell's definition.
  auto rowDef = [&](std::string& s, int r) {
    s = start;
    if (r < heading) s += "\\trhdr";
    TRVTableRow* row = FRows->GetRow(r);
    if (const TRVStyleLength bh = row->GetBestHeight(); bh > 0) K(s, "\\trrh", tw(bh));
    s += padding;
    if (spacing) {
      // The vertical spacing above and below the row: the border's at the table's edge, the
      // cells' between rows.
      const TRVStyleLength top = r == 0 ? FBorderVSpacing : FCellVSpacing;
      // With border spacing 4, cell spacing 2 and three rows, the rows get 4 and 2, then 2 and 2,
      // then 2 and 4. A single row gets the border's spacing on both sides.
      const TRVStyleLength bottom = r == rows - 1 ? FBorderVSpacing : FCellVSpacing;
      K(s, "\\trspdt", halfSpacing(top));
      K(s, "\\trspdft", top > 0 ? 3 : 0);
      K(s, "\\trspdb", halfSpacing(bottom));
      K(s, "\\trspdfb", bottom > 0 ? 3 : 0);
    }
    s += width;
    // If rows may split across pages, only the rows flagged for it are kept whole; if not, each
    // row is kept whole and also tied to the next one.
    if (FPrintOptions.Contains(rvtoRowsSplit)) {
      if (row->FKeepTogether) s += "\\trkeep";
    } else {
      s += "\\trkeep\\trkeepfollow";
    }
    if (!nested && r == rows - 1) s += "\\lastrow";
    s += table;
    if (ev) s += ev->GetExtraRTFCode(rv_rtfs_RowProps, this, r, -1, false);
    const int firstStart = Fmt->ColStarts.Count() ? Fmt->ColStarts.Get(0) : 0;
    for (int c = 0; c < cols; ++c) {
      int mr, mc;
      TRVTableCellData* main = FRows->GetMainCell(r, c, mr, mc);
      // A horizontally covered position gets no definition, because the merged cell's \cellx
      // already reaches past it. A cell of 2 by 2 at (0, 0) thus gives one definition in row 0 and
      // one continuation in row 1.
      if (!main || mc != c) continue;  // covered from the left
      TRVTableCellData* cell = Cells(r, c);
      // Past the test above, a null cell can only be covered from above.
      if (!cell)
        s += "\\clvmrg";
      else if (cell->GetRowSpan() > 1)
        s += "\\clvmgf";
      if (cell) {
        const TRVHTMLLength bw = cell->GetBestWidth();
        const TRVStyleLength extraSp = FCellHSpacing <= 0 ? FCellHSpacing : 0;
        if (bw < 0) {
          K(s, "\\clwWidth", 50 * static_cast<std::int64_t>(-bw));
          s += "\\clftsWidth2";
        } else if (bw == 0) {
          s += "\\clftsWidth1";
        } else if (FOptions.Contains(rvtoRTFSaveCellPixelBestWidth)) {
          K(s, "\\clwWidth", tw(2 * (FCellHPadding + FCellBorderWidth) + bw + extraSp));
          s += "\\clftsWidth3";
        } else {
          // The laid-out cell width is in pixels while borders and spacing are in document units,
          // hence two conversions. A negative spacing narrows the written width.
          K(s, "\\clwWidth", pxTw(cell->GetWidth()) + tw(2 * FCellBorderWidth + extraSp));
          s += "\\clftsWidth3";
        }
        const bool twips = st->Units == rvstuTwips;
        K(s, twips ? "\\virozerecbwtw" : "\\virozerecbw", bw);
        K(s, twips ? "\\virozerecbhtw" : "\\virozerecbh", cell->GetBestHeight());
      }
      // Rotation, borders, colour and alignment come from the main cell, so the continuation rows
      // of a vertical merge repeat them.
      if (main->GetCellRotation() == rvrot90)
        s += "\\cltxtbrl";
      else if (main->GetCellRotation() == rvrot270)
        s += "\\cltxbtlr";
      if (FCellBorderWidth > 0) {
        const int cbw = static_cast<int>(tw(FCellBorderWidth));
        TColor cc = main->GetBorderColor(), cl = main->GetBorderLightColor();
        // A cell colour of clNone means the table's cell border colour applies.
        if (cc == clNone) cc = GetColor(rvtcCellBorderColor);
        if (cl == clNone) cl = GetColor(rvtcCellBorderLightColor);
        if (FCellHSpacing > 0) border(s, "\\trbrdrh", FCellBorderStyle, cbw, cc);
        if (FBorderVSpacing > 0) border(s, "\\trbrdrv", FCellBorderStyle, cbw, cc);
        const TRVBooleanRect* cv = main->GetVisibleBorders();
        // Measured from the merged cell's start, so a cell spanning to the last column or row
        // counts as touching that edge.
        const bool endsRight = mc + main->GetColSpan() >= cols, endsBottom = mr + main->GetRowSpan() >= rows;
        struct Side {
          const char* word;
          bool visible, edge, leftOrTop;
          TRVStyleLength outerSpacing;
        };
        const Side sides[] = {
            {"\\clbrdrl", !cv || cv->Left, mc == 0 && FCellHSpacing <= 0, true, FBorderHSpacing},
            {"\\clbrdrt", !cv || cv->Top, mr == 0 && FBorderVSpacing <= 0, true, FBorderVSpacing},
            {"\\clbrdrr", !cv || cv->Right, endsRight && FCellHSpacing <= 0, false, FBorderHSpacing},
            {"\\clbrdrb", !cv || cv->Bottom, endsBottom && FBorderVSpacing <= 0, false, FBorderVSpacing}};
        for (const Side& side : sides) {
          if (!side.visible) continue;
          int w = cbw;
          TRVTableBorderStyle style = FCellBorderStyle;
          TColor c1 = SideColor(FCellBorderStyle, side.leftOrTop, cc, cl);
          if (side.edge && FBorderWidth >= 1) {
            // One line stands for the table's border, the spacing inside it and the cell's border:
            // 30, 15 and 15 twips give 60. It takes the table's style and colours.
            w = static_cast<int>(tw(FBorderWidth) + tw(side.outerSpacing) + cbw);
            style = FBorderStyle;
            c1 = SideColor(FBorderStyle, side.leftOrTop, GetColor(rvtcBorderColor), GetColor(rvtcBorderLightColor));
          }
          border(s, side.word, style, w, c1);
        }
      }
      // A cell without a colour of its own shows the table's: written on the cell too, as readers
      // colour cells, not rows.
      if (const TColor color = GetCellColor(mr, mc, /*UseTableColor=*/true, /*UseParentBackground=*/false);
          color != clNone && tables && tables->GetColorIndex(color) >= 0)
        K(s, "\\clcbpat", tables->GetColorIndex(color));
      // Top alignment is the RTF default and needs no keyword.
      if (main->GetRealVAlign() == rvcMiddle)
        s += "\\clvertalc";
      else if (main->GetRealVAlign() == rvcBottom)
        s += "\\clvertalb";
      if (ev) s += ev->GetExtraRTFCode(rv_rtfs_CellProps, this, r, c, false);
      const int lastCol = mc + main->GetColSpan() - 1;
      // The right edge comes from the last column the cell spans, relative to the first column: a
      // start of 52, a width of 100 and a first start of 2 give 150 pixels.
      const int right = Fmt->ColStarts.Get(lastCol) + Fmt->ColWidths.Get(lastCol) - firstStart;
      std::int64_t x = tw(pxUnits(right) + 2 * (FCellHPadding + FCellBorderWidth) + FCellHSpacing);
      // Inner edges lie in the middle of the gap, so they get half the spacing more; the last
      // column gets all of it.
      if (FCellHSpacing > 0) x += lastCol == cols - 1 ? tw(FCellHSpacing) : tw(FCellHSpacing) / 2;
      K(s, "\\cellx", x + L);
    }
  };

  std::string def, s;  // the row's definition is written twice at the top level
  for (int r = 0; r < rows; ++r) {
    rowDef(def, r);
    s = "{";
    if (hidden) s += "\\v";
    s += "\\pard\\intbl";
    // Level 1 is the outermost table, so a table nested once writes \itap2.
    if (nested) K(s, "\\itap", ALevel + 1);
    if (!nested) s += def;
    Put(Stream, s);
    for (int c = 0; c < cols; ++c) {
      int mr, mc;
      TRVTableCellData* main = FRows->GetMainCell(r, c, mr, mc);
      // The same skip as in the row definition: the number of cell groups must equal the number of
      // \cellx keywords, or the contents shift into wrong columns.
      if (!main || mc != c) continue;
      Put(Stream, "{");
      // A position covered from above still gets its group and end mark, just without content.
      if (TRVTableCellData* cell = Cells(r, c)) {
        // The page break travels to the first paragraph of the row's first cell through
        // SavingData. It is switched off right after the cell, so the cells that follow don't
        // start a page too.
        if (c == 0 && r > heading && FRows->GetRow(r)->FPageBreakBefore && SavingData)
          SavingData->SavePageBreakBeforePara = true;
        cell->SaveRTFToStream(Stream, false, ALevel + 1, clNone, nullptr, SavingData, DocType, false, hidden);
        if (SavingData) SavingData->SavePageBreakBeforePara = false;
      }
      Put(Stream, nested ? "\\nestcell}" : "\\cell}");
    }
    if (nested) {
      // In a nested row the properties follow the cells, inside a destination. Of the two closing
      // braces one ends that destination and the other the row's group.
      s = "{\\*\\nesttableprops";
      s += def;
      s += "\\nestrow}}";
    } else {
      s = def;
      s += "\\row}";
    }
    Put(Stream, s);
  }
  // Reached only when rows were written; the early returns leave the flag as it was.
  if (ARVData) ARVData->RTFSkipPar = true;
}
