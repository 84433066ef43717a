// Tables: a "table" element of "row" elements of "cell" elements, each cell the content element
// of its document; merged cells leave empty "cell" elements at the positions they cover.
#include "engine/foundation/RVGrHandler.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/graphics/Pictures.h"

namespace rvxmltables_detail {

// Converts a table item to a tree of XML elements and back. Writing goes from the table's
// attributes down through its rows to WriteCell, which hands each cell's content to the general
// content writer; reading builds the table from its size, applies the attributes, then fills the
// grid through ReadCell. Both directions share the name arrays and the option table below, so a
// name or an order changed there affects saved and loaded documents alike. Most attributes are
// written when they differ from a fixed value, and an absent one leaves the new table or cell as
// it was created. Row and column numbers are not stored: they follow from the position of the
// child elements.
const char* const ColorNames[RVTableColorPropertyCount] = {"color",
                                                           "bordercolor",
                                                           "borderlightcolor",
                                                           "cellbordercolor",
                                                           "cellborderlightcolor",
                                                           "headingrowcolor",
                                                           "lastrowcolor",
                                                           "oddrowscolor",
                                                           "evenrowscolor",
                                                           "firstcolumncolor",
                                                           "lastcolumncolor",
                                                           "oddcolumnscolor",
                                                           "evencolumnscolor",
                                                           "vrulecolor",
                                                           "hrulecolor",
                                                           "celloverridecolor"};
// The writers index this array and the two after it with the enum value itself, so each order must
// match its enum. ReadBorderStyle compares with literals of its own, so a new style needs a change
// in both places.
const char* const TableBorderStyleNames[] = {"raised", "lowered", "color", "raisedcolor", "loweredcolor"};
const char* const CellVAlignNames[] = {"top", "middle", "bottom", "default"};
const char* const BackStyleNames[] = {"color", "stretch", "tile", "center"};

struct TTableOptionAttr {
  const char* Name;
  TRVTableOption Option;
  bool WrittenWhenOff;  // written "0" when the option is off; otherwise "1" when on
};
// The order of the entries is the order of the attributes in the element. The rvtoColSelect entry
// does double duty: the writer also emits "cellselect" when it reaches it, so dropping that entry
// would lose both attributes.
const TTableOptionAttr TableOptionAttrs[] = {
    {"editing", rvtoEditing, true},
    {"rowsizing", rvtoRowSizing, true},
    {"colsizing", rvtoColSizing, true},
    {"rowselect", rvtoRowSelect, true},
    {"colselect", rvtoColSelect, true},
    {"rtfsavecellwidth", rvtoRTFSaveCellPixelBestWidth, false},
    {"rtfallowautofit", rvtoRTFAllowAutofit, false},
    {"hidegridlines", rvtoHideGridLines, false},
    {"cellbelowborder", rvtoCellBelowBorders, false},
    {"overlappingcorners", rvtoOverlappingCorners, false},
    {"ignorecontentwidth", rvtoIgnoreContentWidth, false},
    {"ignorecontentheight", rvtoIgnoreContentHeight, false},
};

// Anything unrecognised, including an empty value, gives rvcVDefault, which is also how the
// written name "default" comes back.
TRVCellVAlign ReadCellVAlign(const TRVUnicodeString& Value) {
  const TRVUnicodeString v = RVXMLLowerValue(Value);
  if (v == u"top") return rvcTop;
  if (v == u"middle") return rvcMiddle;
  if (v == u"bottom") return rvcBottom;
  return rvcVDefault;
}

// The name "color" has no test of its own: it shares the fallback with unknown names, so both give
// rvtbColor.
TRVTableBorderStyle ReadBorderStyle(const TRVUnicodeString& Value) {
  const TRVUnicodeString v = RVXMLLowerValue(Value);
  if (v == u"raised") return rvtbRaised;
  if (v == u"lowered") return rvtbLowered;
  if (v == u"raisedcolor") return rvtbRaisedColor;
  if (v == u"loweredcolor") return rvtbLoweredColor;
  return rvtbColor;
}

// Writes the picture in one of two forms: a reference to a new file named from Base, or the class
// name followed by the data. In the second form the class must come first, because ReadBackAttr
// ignores "backimg" until "backimgclass" has prepared Pending. No picture writes nothing.
void WriteBackImage(TXMLTag* n, TGraphic* g, const TRVUnicodeString& Base, const TRVXMLWriteContext& Ctx) {
  if (!g) return;
  if (Ctx.SaveImgToFiles) {
    RVXMLAddAttr(n, "backimgsource",
                 RVXMLSaveGraphicToNewFile(g, n->Root->BaseFilePath, Base, GraphicHandler->GetGraphicExt(g)));
  } else {
    RVXMLAddAttr(n, "backimgclass", g->ClassName());
    RVXMLAddGraphicAttr(n, "backimg", g);
  }
}

// Background attributes shared by tables and cells; true when Name was one of them.
template <typename T>
bool ReadBackAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, T* Obj, std::unique_ptr<TGraphic>& Pending,
                  TXMLTag* Node, const TRVXMLReadContext& Ctx) {
  if (Name == "imagefilename") {
    Obj->SetBackgroundImageFileName(Value);
  } else if (Name == "backstyle") {
    // The index found becomes the enum value, for example "tile" at index 2 becomes style 2. The
    // value is compared as it stands, without lowering its case, and an unknown name leaves the
    // style unchanged.
    for (int i = 0; i < 4; ++i)
      if (Value == RVXMLStr(BackStyleNames[i])) Obj->SetBackgroundStyle(static_cast<TRVItemBackgroundStyle>(i));
  } else if (Name == "backimgclass") {
    TGraphicClass cls = GraphicHandler->GetGraphicClass(Value);
    // Pending carries the class from this attribute to a later "backimg". An unknown class makes
    // it null, which causes that data to be skipped.
    Pending = cls ? GraphicHandler->CreateGraphic(cls) : nullptr;
  } else if (Name == "backimg") {
    if (Pending) {
      // The prepared graphic supplies just its class name; the picture itself is a new object
      // built from the hexadecimal text. Data that gives no picture leaves the current background
      // in place.
      std::unique_ptr<TGraphic> g = RVXMLGraphicFromHexOrNone(Pending->ClassName(), Value);
      if (g) Obj->SetBackgroundImage(g.get());
      // One class serves one "backimg": a second one would need another "backimgclass" before it.
      Pending.reset();
    }
  } else if (Name == "backimgsource") {
    std::unique_ptr<TGraphic> g = RVXMLLoadPictureFileOrNone(Node->Root->BaseFilePath, Value, Ctx.AllowAnyFile);
    if (g) Obj->SetBackgroundImage(g.get());
  } else {
    // Tells the caller to go on trying its other names. A recognised name answers true even when
    // its value was of no use.
    return false;
  }
  return true;
}

void WriteCell(TXMLTag* Row, TRVTableCellData* Cell, const TRVXMLWriteContext& Ctx) {
  // The element is added before the null check so that a covered position still takes up a place.
  // In a row of three columns whose first cell spans two, the children are the spanning cell, an
  // empty one and the last, and the reader finds the last at index 2.
  TXMLTag* n = RVXMLAddChild(Row, "cell");
  if (!Cell) return;
  if (Cell->GetRowSpan() > 1) RVXMLAddIntAttr(n, "rowspan", Cell->GetRowSpan());
  if (Cell->GetColSpan() > 1) RVXMLAddIntAttr(n, "colspan", Cell->GetColSpan());
  if (Cell->GetBestHeight() != 0) RVXMLAddIntAttr(n, "height", Cell->GetBestHeight());
  if (Cell->GetBestWidth() != 0) RVXMLAddIntAttr(n, "width", Cell->GetBestWidth());
  if (Cell->GetCellColorProp() != clNone) RVXMLAddColorAttr(n, "color", Cell->GetCellColorProp());
  if (Cell->GetOpacity() != 100000) RVXMLAddIntAttr(n, "opacity", Cell->GetOpacity());
  if (Cell->GetBorderColor() != clNone) RVXMLAddColorAttr(n, "bordercolor", Cell->GetBorderColor());
  if (Cell->GetBorderLightColor() != clNone) RVXMLAddColorAttr(n, "borderlightcolor", Cell->GetBorderLightColor());
  if (!Cell->GetHint().empty()) RVXMLAddAttr(n, "hint", Cell->GetHint());
  if (Cell->GetVAlign() != rvcVDefault) RVXMLAddAttr(n, "valign", RVXMLStr(CellVAlignNames[Cell->GetVAlign()]));
  // An unrotated cell matches none of these three tests, so it has no "rotation" attribute.
  if (Cell->GetCellRotation() == rvrot90) RVXMLAddAttr(n, "rotation", u"90");
  if (Cell->GetCellRotation() == rvrot180) RVXMLAddAttr(n, "rotation", u"180");
  if (Cell->GetCellRotation() == rvrot270) RVXMLAddAttr(n, "rotation", u"270");
  if (Cell->GetBackgroundStyle() != rvbsColor)
    RVXMLAddAttr(n, "backstyle", RVXMLStr(BackStyleNames[Cell->GetBackgroundStyle()]));
  if (!Cell->GetBackgroundImageFileName().empty()) RVXMLAddAttr(n, "imagefilename", Cell->GetBackgroundImageFileName());
  WriteBackImage(n, Cell->GetBackgroundImage(), u"bkgnd", Ctx);
  RVXMLWriteVisibleBorderAttrs(n, *Cell->GetVisibleBorders(), true);
  // The content goes into the same element as the cell's attributes, which is why ReadCell passes
  // its own node on to the content reader.
  WriteContentToXML(Cell, n, Ctx, false);
}

// Works in three steps: attributes, merging, then content. The caller must have checked that the
// position holds a cell, since the attribute loop uses it without a test.
void ReadCell(TXMLTag* Node, TRVTableItemInfo* Table, int r, int c, TRVXMLReadContext& Ctx) {
  TRVTableCellData* cell = Table->GetCells(r, c);
  // The spans are only collected in the loop, because merging needs both and the attributes may
  // come in either order.
  int rowSpan = 1, colSpan = 1;
  std::unique_ptr<TGraphic> pending;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (name == "height") {
      cell->SetBestHeight(Ctx.Length(v));
    } else if (name == "width") {
      // Only positive widths are lengths to convert; zero and negative values are stored as read,
      // so -50 stays -50 whatever the document's units.
      const int w = RVXMLReadStrictInt(v);
      cell->SetBestWidth(w > 0 ? Ctx.ConvertLength(w) : w);
    } else if (name == "color") {
      cell->SetColor(RVXMLReadColor(v));
    } else if (name == "bordercolor") {
      cell->SetBorderColor(RVXMLReadColor(v));
    } else if (name == "borderlightcolor") {
      cell->SetBorderLightColor(RVXMLReadColor(v));
    } else if (name == "opacity") {
      cell->SetOpacity(RVXMLReadStrictInt(v));
    } else if (name == "colspan") {
      colSpan = RVXMLReadInt(v, colSpan);
    } else if (name == "rowspan") {
      rowSpan = RVXMLReadInt(v, rowSpan);
    } else if (name == "hint") {
      cell->SetHint(v);
    } else if (name == "valign") {
      cell->SetVAlign(ReadCellVAlign(v));
    } else if (name == "rotation") {
      const TRVUnicodeString l = RVXMLLowerValue(v);
      // Every value other than "0", "90" and "180" gives rvrot270, with "270" among them.
      cell->SetRotation(l == u"0" ? rvrotNone : l == u"90" ? rvrot90 : l == u"180" ? rvrot180 : rvrot270);
    } else if (!ReadBackAttr(name, v, cell, pending, Node, Ctx)) {
      // The answer is ignored, so an attribute with an unknown name is skipped without stopping
      // the read.
      RVXMLReadVisibleBorderAttr(name, v, *cell->GetVisibleBorders());
    }
  }
  if (rowSpan > 1 || colSpan > 1) {
    // Spans reaching out of the grid are clipped; a span below 1 leaves the cells unmerged.
    if (rowSpan >= 1 && colSpan >= 1) {
      // With four rows and r at 2, a span of 3 becomes min(3, 4 - 2) = 2. Without this the merge
      // would ask for rows that the table does not have.
      rowSpan = std::min(rowSpan, Table->RowCount() - r);
      colSpan = std::min(colSpan, Table->ColCount() - c);
      // When the merge is refused, the cell stays single and its content is still read below.
      if (Table->GetRows()->CanMergeCells(r, c, colSpan, rowSpan, true))
        Table->GetRows()->MergeCells(r, c, colSpan, rowSpan, true, false);
    }
  }
  // Fetched again because the merge has worked on the grid since the first lookup; the old pointer
  // is not relied on.
  cell = Table->GetCells(r, c);
  if (!cell) return;
  // Must come after the merge and before the content, so that the cell holds just what the element
  // gives it, with nothing left from its creation or from merged neighbours.
  cell->Clear();
  TRVXMLReadContext nested = Ctx.Nested(cell);
  ReadContentFromXML(Node, nested);
}

}  // namespace rvxmltables_detail

using namespace rvxmltables_detail;

// Writes hidden sides only, so a frame that is visible all round adds no attributes. TableNames
// picks between two spellings of the same four names; tables and cells pass true.
void RVXMLWriteVisibleBorderAttrs(TXMLTag* Node, const TRVBooleanRect& Sides, bool TableNames) {
  if (TableNames) {
    if (!Sides.Left) RVXMLAddAttr(Node, "leftbordervisible", u"0");
    if (!Sides.Right) RVXMLAddAttr(Node, "rightbordervisible", u"0");
    if (!Sides.Top) RVXMLAddAttr(Node, "topbordervisible", u"0");
    if (!Sides.Bottom) RVXMLAddAttr(Node, "bottombordervisible", u"0");
  } else {
    if (!Sides.Left) RVXMLAddAttr(Node, "borderleftvisible", u"0");
    if (!Sides.Top) RVXMLAddAttr(Node, "bordertopvisible", u"0");
    if (!Sides.Right) RVXMLAddAttr(Node, "borderrightvisible", u"0");
    if (!Sides.Bottom) RVXMLAddAttr(Node, "borderbottomvisible", u"0");
  }
}

// Accepts both spellings whichever one was written, and expects Name in lower case already. True
// means that the name was recognised, and says nothing about the value.
bool RVXMLReadVisibleBorderAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBooleanRect& Sides) {
  if (Name == "leftbordervisible" || Name == "borderleftvisible")
    RVXMLReadFlag(Value, Sides.Left);
  else if (Name == "rightbordervisible" || Name == "borderrightvisible")
    RVXMLReadFlag(Value, Sides.Right);
  else if (Name == "topbordervisible" || Name == "bordertopvisible")
    RVXMLReadFlag(Value, Sides.Top);
  else if (Name == "bottombordervisible" || Name == "borderbottomvisible")
    RVXMLReadFlag(Value, Sides.Bottom);
  else
    return false;
  return true;
}

void RVXMLWriteTable(TXMLTag* Parent, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx) {
  // The cast is unchecked: the item at ItemNo must be a table.
  auto* t = static_cast<TRVTableItemInfo*>(RVData->GetItem(ItemNo));
  // A cell being edited is written as it shows (its items are the cell editor's meanwhile).
  TRVEditedCellContent edited(t);
  TXMLTag* n = RVXMLAddChild(Parent, "table");
  RVXMLWriteCommonAttrs(n, RVData, ItemNo, Ctx);
  if (t->DeleteProtect) RVXMLAddAttr(n, "deleteprotect", u"1");
  if (t->Hidden) RVXMLAddAttr(n, "hidden", u"1");
  // The size is written whatever its value, since RVXMLReadTable gives up on a table without
  // positive "rows" and "cols".
  RVXMLAddIntAttr(n, "rows", t->RowCount());
  RVXMLAddIntAttr(n, "cols", t->ColCount());
  if (t->GetBestWidth() != 0) RVXMLAddIntAttr(n, "width", t->GetBestWidth());
  // The loop index serves as both the enum value and the position in ColorNames, so the two must
  // stay in the same order.
  for (int i = 0; i < RVTableColorPropertyCount; ++i) {
    const auto cp = static_cast<TRVTableColorProperty>(i);
    if (t->GetColor(cp) != TRVTableItemInfo::GetDefaultColorValue(cp))
      RVXMLAddColorAttr(n, ColorNames[i], t->GetColor(cp));
  }
  if (t->GetOpacity() != 100000) RVXMLAddIntAttr(n, "opacity", t->GetOpacity());
  if (t->GetBorderStyle() != rvtbRaised)
    RVXMLAddAttr(n, "borderstyle", RVXMLStr(TableBorderStyleNames[t->GetBorderStyle()]));
  // The reader has no defaults of its own: without the attribute it keeps the spacing the created
  // table has. Changing a constant here therefore changes which value is lost from the file and
  // replaced by that one.
  if (t->GetBorderHSpacing() != 2) RVXMLAddIntAttr(n, "borderhspacing", t->GetBorderHSpacing());
  if (t->GetBorderVSpacing() != 2) RVXMLAddIntAttr(n, "bordervspacing", t->GetBorderVSpacing());
  if (t->FBorderWidth != 0) RVXMLAddIntAttr(n, "borderwidth", t->FBorderWidth);
  RVXMLWriteVisibleBorderAttrs(n, *t->GetVisibleBorders(), true);
  if (t->GetCellBorderStyle() != rvtbLowered)
    RVXMLAddAttr(n, "cellborderstyle", RVXMLStr(TableBorderStyleNames[t->GetCellBorderStyle()]));
  if (t->GetCellBorderWidth() != 0) RVXMLAddIntAttr(n, "cellborderwidth", t->GetCellBorderWidth());
  if (t->GetCellHSpacing() != 2) RVXMLAddIntAttr(n, "cellhspacing", t->GetCellHSpacing());
  if (t->GetCellHPadding() != 1) RVXMLAddIntAttr(n, "cellhpadding", t->GetCellHPadding());
  if (t->GetCellVPadding() != 1) RVXMLAddIntAttr(n, "cellvpadding", t->GetCellVPadding());
  if (t->GetCellVSpacing() != 2) RVXMLAddIntAttr(n, "cellvspacing", t->GetCellVSpacing());
  if (t->GetHOutermostRule()) RVXMLAddAttr(n, "houtermostrule", u"1");
  if (t->GetHRuleWidth() != 0) RVXMLAddIntAttr(n, "hrulewidth", t->GetHRuleWidth());
  const TRVTableOptions opt = t->GetOptions();
  for (const TTableOptionAttr& o : TableOptionAttrs) {
    if (o.WrittenWhenOff && !opt.Contains(o.Option)) RVXMLAddAttr(n, o.Name, u"0");
    // The option is a negative one, so its presence is written as "0" for "cellselect". The test
    // on rvtoColSelect makes it run once in the loop, right after "colselect".
    if (o.Option == rvtoColSelect && opt.Contains(rvtoNoCellSelect)) RVXMLAddAttr(n, "cellselect", u"0");
    if (!o.WrittenWhenOff && opt.Contains(o.Option)) RVXMLAddAttr(n, o.Name, u"1");
  }
  const TRVTablePrintOptions popt = t->GetPrintOptions();
  // The first two print options are recorded when they are off and the third when it is on; the
  // reader takes "1" and "0" for all three.
  if (!popt.Contains(rvtoHalftoneBorders)) RVXMLAddAttr(n, "printhalftoneborders", u"0");
  if (!popt.Contains(rvtoRowsSplit)) RVXMLAddAttr(n, "printsplitrows", u"0");
  if (popt.Contains(rvtoWhiteBackground)) RVXMLAddAttr(n, "printwhiteback", u"1");
  if (t->GetTextColSeparator() != u"\r\n") RVXMLAddAttr(n, "textsavecolsep", t->GetTextColSeparator());
  if (t->GetTextRowSeparator() != u"\r\n") RVXMLAddAttr(n, "textsaverowsep", t->GetTextRowSeparator());
  if (t->GetVOutermostRule()) RVXMLAddAttr(n, "voutermostrule", u"1");
  if (t->GetVRuleWidth() != 0) RVXMLAddIntAttr(n, "vrulewidth", t->GetVRuleWidth());
  if (t->GetHeadingRowCount() != 0) RVXMLAddIntAttr(n, "headerrowcount", t->GetHeadingRowCount());
  if (t->GetRowBandSize() != 1) RVXMLAddIntAttr(n, "rowbandsize", t->GetRowBandSize());
  if (t->GetColBandSize() != 1) RVXMLAddIntAttr(n, "colbandsize", t->GetColBandSize());
  if (!t->GetBackgroundImageFileName().empty()) RVXMLAddAttr(n, "imagefilename", t->GetBackgroundImageFileName());
  if (t->GetBackgroundStyle() != rvbsColor)
    RVXMLAddAttr(n, "backstyle", RVXMLStr(BackStyleNames[t->GetBackgroundStyle()]));
  // The item's text has two uses: it is the base of the picture's file name, with "bkgnd" standing
  // in when it is empty, and it is written as the item's text after the rows.
  const TRVUnicodeString& text = RVData->GetItemTextW(ItemNo);
  WriteBackImage(n, t->GetBackgroundImage(), text.empty() ? u"bkgnd" : text, Ctx);
  for (int r = 0; r < t->RowCount(); ++r) {
    TRVTableRow* row = t->GetRows()->GetRow(r);
    TXMLTag* rn = RVXMLAddChild(n, "row");
    // Written even for the default alignment, as "default", which ReadCellVAlign turns back into
    // rvcVDefault.
    RVXMLAddAttr(rn, "valign", RVXMLStr(CellVAlignNames[row->FVAlign]));
    if (row->FPageBreakBefore) RVXMLAddAttr(rn, "pagebreakbefore", u"1");
    // Goes over every position of the row, covered ones included, where GetCell gives null and
    // WriteCell leaves a bare element.
    for (int c = 0; c < row->Count(); ++c) WriteCell(rn, row->GetCell(c), Ctx);
  }
  RVXMLWriteItemText(n, text);
  // The checkpoint is added to Parent, so it lies beside the table element and not among its rows,
  // where it would take up a row number.
  RVXMLWriteCheckpoint(Parent, RVData, ItemNo);
}

// Needs the size before anything else, because the grid is created once and then filled. A missing
// or non-positive size adds nothing to the document.
void RVXMLReadTable(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  int rows = 0, cols = 0;
  // Looked up by name ahead of the attribute loop, so the size may stand anywhere among the
  // attributes.
  if (TXMLAttr* a = Node->Attr.FindAttrOfName("rows")) rows = RVXMLReadInt(a->Value, 0);
  if (TXMLAttr* a = Node->Attr.FindAttrOfName("cols")) cols = RVXMLReadInt(a->Value, 0);
  if (rows <= 0 || cols <= 0) return;
  // The grid is bounded by the input: a "row" element per row, a "cell" element per position.
  rows = std::max(1, std::min(rows, Node->Items.Count()));
  int maxCells = 0;
  // The widest child sets the limit, whatever the child's name.
  for (int i = 0; i < Node->Items.Count(); ++i) maxCells = std::max(maxCells, Node->Items.Get(i)->Items.Count());
  // The column count is only ever lowered: "cols" of 5 with at most 3 cells in a row gives 3,
  // while with 8 cells it stays 5. At least one column remains even when the rows are empty.
  if (cols > maxCells) cols = std::max(1, maxCells);
  std::unique_ptr<TRVTableItemInfo> t = TRVTableItemInfo::CreateEx(rows, cols, Ctx.RVData);
  // Converts the measures the new table starts with. It has to precede the attribute loop, or
  // lengths already read for this document would be converted a second time.
  if (Ctx.Style->Units == rvstuTwips) t->ConvertToDifferentUnits(rvstuTwips, Ctx.Style, true);
  t->ParaNo = 0;
  std::unique_ptr<TGraphic> pending;
  // Both option sets start from the new table's values and are changed as local copies, so options
  // that no attribute mentions keep their initial state.
  TRVTableOptions opt = t->GetOptions();
  TRVTablePrintOptions popt = t->GetPrintOptions();
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    // Attributes common to all items are offered first, so a name taken there does not reach the
    // table's own tests.
    if (RVXMLReadCommonAttr(name, v, t.get(), true, Ctx)) continue;
    if (name == "rows" || name == "cols") continue;
    // Stays true when a branch of the chain below takes the name. The final branch clears it, and
    // the name then goes on to the lookups in the option and colour arrays.
    bool done = true;
    if (name == "width") {
      const int w = RVXMLReadInt(v, t->GetBestWidth());
      t->SetBestWidth(w > 0 ? Ctx.ConvertLength(w) : w);
    } else if (name == "borderstyle") {
      t->SetBorderStyle(ReadBorderStyle(v));
    } else if (name == "cellborderstyle") {
      t->SetCellBorderStyle(ReadBorderStyle(v));
    } else if (name == "borderhspacing") {
      t->SetBorderHSpacing(Ctx.Length(v));
    } else if (name == "bordervspacing") {
      t->SetBorderVSpacing(Ctx.Length(v));
    } else if (name == "borderwidth") {
      t->SetBorderWidth(Ctx.Length(v));
    } else if (name == "cellborderwidth") {
      t->SetCellBorderWidth(Ctx.Length(v));
    } else if (name == "cellhspacing") {
      t->SetCellHSpacing(Ctx.Length(v));
    } else if (name == "cellpadding") {
      // Accepted on reading only: the writer stores the horizontal and vertical padding
      // separately. When these are mixed, attributes apply in their order in the element.
      t->SetCellPadding(Ctx.Length(v));
    } else if (name == "cellhpadding") {
      t->SetCellHPadding(Ctx.Length(v));
    } else if (name == "cellvpadding") {
      t->SetCellVPadding(Ctx.Length(v));
    } else if (name == "cellvspacing") {
      t->SetCellVSpacing(Ctx.Length(v));
    } else if (name == "hrulewidth") {
      t->SetHRuleWidth(Ctx.Length(v));
    } else if (name == "vrulewidth") {
      t->SetVRuleWidth(Ctx.Length(v));
    } else if (name == "houtermostrule") {
      // The flag starts from the table's current value, so that value is put back if RVXMLReadFlag
      // assigns nothing.
      bool f = t->GetHOutermostRule();
      RVXMLReadFlag(v, f);
      t->SetHOutermostRule(f);
    } else if (name == "voutermostrule") {
      bool f = t->GetVOutermostRule();
      RVXMLReadFlag(v, f);
      t->SetVOutermostRule(f);
    } else if (name == "cellselect") {
      // Reversed, since the option forbids what the attribute allows: "1" removes it and "0" adds
      // it. Other values change nothing.
      if (v == u"1") opt.Exclude(rvtoNoCellSelect);
      if (v == u"0") opt.Include(rvtoNoCellSelect);
    } else if (name == "printhalftoneborders" || name == "printsplitrows" || name == "printwhiteback") {
      const TRVTablePrintOption o = name == "printhalftoneborders" ? rvtoHalftoneBorders
                                    : name == "printsplitrows"     ? rvtoRowsSplit
                                                                   : rvtoWhiteBackground;
      if (v == u"1") popt.Include(o);
      if (v == u"0") popt.Exclude(o);
    } else if (name == "textsavecolsep") {
      t->SetTextColSeparator(v);
    } else if (name == "textsaverowsep") {
      t->SetTextRowSeparator(v);
    } else if (name == "headerrowcount") {
      t->SetHeadingRowCount(RVXMLReadInt(v, t->GetHeadingRowCount()));
    } else if (name == "rowbandsize") {
      t->SetRowBandSize(RVXMLReadInt(v, t->GetRowBandSize()));
    } else if (name == "colbandsize") {
      t->SetColBandSize(RVXMLReadInt(v, t->GetColBandSize()));
    } else if (name == "opacity") {
      t->SetOpacity(RVXMLReadStrictInt(v));
    } else if (ReadBackAttr(name, v, t.get(), pending, Node, Ctx)) {
    } else {
      done = false;
    }
    if (done) continue;
    bool found = false;
    for (const TTableOptionAttr& o : TableOptionAttrs)
      if (name == o.Name) {
        if (v == u"1") opt.Include(o.Option);
        if (v == u"0") opt.Exclude(o.Option);
        found = true;
      }
    // The colour search is skipped once an option has matched, and ends at the first matching
    // colour.
    for (int c = 0; c < RVTableColorPropertyCount && !found; ++c)
      if (name == ColorNames[c]) {
        t->SetColor(static_cast<TRVTableColorProperty>(c), RVXMLReadColor(v));
        found = true;
      }
    if (!found) RVXMLReadVisibleBorderAttr(name, v, *t->GetVisibleBorders());
  }
  // Applied in one go after the loop. An option set directly on the table during the loop would be
  // overwritten here.
  t->SetOptions(opt);
  t->SetPrintOptions(popt);
  // Children beyond the grid are ignored.
  for (int r = 0; r < Node->Items.Count() && r < t->RowCount(); ++r) {
    TXMLTag* rn = Node->Items.Get(r);
    // A child of another name is skipped but still uses up its row number: if the second child is
    // not a "row", row 1 keeps its initial cells and the third child fills row 2.
    if (RVXMLLowerName(rn->Name) != "row") continue;
    TRVTableRow* row = t->GetRows()->GetRow(r);
    for (int i = 0; i < rn->Attr.Count(); ++i) {
      const TRVAnsiString name = RVXMLLowerName(rn->Attr.Get(i)->Name);
      if (name == "valign") row->FVAlign = ReadCellVAlign(rn->Attr.Get(i)->Value);
      // Any value but "0" asks for the page break; without the attribute the row keeps its initial
      // setting.
      if (name == "pagebreakbefore") row->FPageBreakBefore = rn->Attr.Get(i)->Value != u"0";
    }
    for (int c = 0; c < rn->Items.Count() && c < t->ColCount(); ++c) {
      TXMLTag* cn = rn->Items.Get(c);
      // A merge made by an earlier cell leaves no cell at the positions it covers, so their
      // elements are passed over while c still advances. After a first cell with a span of two
      // columns, index 1 is skipped and index 2 fills the third column.
      if (RVXMLLowerName(cn->Name) != "cell" || !t->GetCells(r, c)) continue;
      ReadCell(cn, t.get(), r, c, Ctx);
    }
  }
  RVXMLFinishParaNo(t.get(), Ctx);
  // Hands the finished table over to the document. Until this call t owns it, so an exception
  // while reading frees the partly filled table.
  AddItemFromXML(RVXMLItemText(Node), std::move(t), Ctx);
}
