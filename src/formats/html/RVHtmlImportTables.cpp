// The HTML importer's nesting structures: the container stack, ordered and unordered lists and
// block quotes (list markers with list styles and levels), and tables (rows, cells, spans,
// borders, colours and backgrounds).
#include <algorithm>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVReadLimits.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImportState.h"

namespace rvhtmlimporttables_detail {

// Tables nested deeper than this refuse the page: each level is a document of its own that
// layout and painting walk recursively.
constexpr int MaxTableDepth = RVMaxNestingDepth;
// Lists and quotes nested deeper than this share the deepest level.
constexpr int MaxIndentDepth = 64;
// The largest span a cell may ask for.
constexpr int MaxSpan = 1000;

// An integer "width" value: a negative percentage with "%", else pixels (absolute value).
TRVHTMLLength ReadWidth(const TRVUnicodeString& v, const TRVStyle& sheet) {
  // An absent or empty width gives 0. The sign of any other result tells the two kinds apart: a
  // percentage comes back negative, a pixel width positive in the sheet's units.
  if (v.empty()) return 0;
  if (std::size_t pc = v.find(u'%'); pc != TRVUnicodeString::npos) {
    // "50%" gives -50 and "150%" is held at -100; a percentage whose number can't be read counts
    // as 100 and also gives -100. The clamp comes before abs because the absolute value of INT_MIN
    // does not fit an int.
    TRVUnicodeString rest = v;
    rest.erase(pc, 1);
    const int n = std::clamp(StrToIntDef(Trim(rest), 100), -100000, 100000);
    return -std::min(std::abs(n), 100);
  }
  const int n = std::clamp(StrToIntDef(Trim(v), 0), -1000000, 1000000);
  return sheet.PixelsToUnits(std::abs(n));
}

}  // namespace rvhtmlimporttables_detail

using namespace rvhtmlimporttables_detail;

// ---- containers ------------------------------------------------------------------------------------

void TRvHtmlImporter::TImportState::PushContainer(int TextStyle, TContainerLevel Level, TRVAlignment Alignment) {
  // The new container starts from the open one: it writes into the same document and has the same
  // background until its own tag says otherwise. The open container's text style is saved first,
  // since PopContainer takes it up again from there.
  auto c = std::make_unique<TContainerDataType>();
  c->Level = Level;
  if (!Containers.empty()) {
    TContainerDataType& open = Top();
    open.TextStyle = CurTextStyle;
    c->BgColor = open.BgColor;
    c->RVData = open.RVData;
    // Vertical alignment passes from table to row and from row to cell, but not from a cell into a
    // table nested in it, which starts at the middle again.
    c->VAlign = (open.Level == clTable || open.Level == clRow) ? open.VAlign : rvcMiddle;
  } else {
    c->BgColor = Owner.DefaultBGColor;
  }
  Containers.push_back(std::move(c));
  TakeStyle(TextStyle);
  Top().TextStyle = CurTextStyle;
  OpenParaNo = -1;
  EnterAlignment(Alignment, 0, -1);
}

// Closes the containers whose level is greater than Level, then at most one of Level itself, so
// the rows and cells of an outer table stay open. The bottom container is not popped. CurData is
// left alone: callers set it before or after the call.
void TRvHtmlImporter::TImportState::PopContainer(TContainerLevel Level) {
  // EndTable has to run before pop_back, because the container both owns the unfinished table and
  // names the document it goes into.
  auto close = [this] {
    // A table started in a container that closes without its end tag is added where it was.
    if (Top().RVT) EndTable();
    Containers.pop_back();
  };
  while (Containers.size() > 1 && Top().Level > Level) close();
  if (Containers.size() > 1 && Top().Level == Level) close();
  // The table being built is the innermost one still held.
  CurTable = nullptr;
  // The search runs from the top of the stack because the containers just popped may have held the
  // table CurTable pointed to.
  for (auto it = Containers.rbegin(); it != Containers.rend(); ++it)
    if ((*it)->RVT) {
      CurTable = (*it)->RVT.get();
      break;
    }
  OpenParaNo = -1;
  // Takes up the text style that PushContainer saved when something was opened on top of this
  // container.
  TakeStyle(Top().TextStyle);
}

// ---- lists and quotes ------------------------------------------------------------------------------

int TRvHtmlImporter::TImportState::ListCount() {
  // Quotes are left out because this count picks the default bullet of a "ul", which depends on
  // the lists around it. The depth used for indents is the full stack size, quotes included.
  return static_cast<int>(std::count_if(Top().IndentStack.begin(), Top().IndentStack.end(),
                                        [](const TContainerIndentType& e) { return e.IndentType != llBQ; }));
}

// Opens a list or quote in the current container. With EnforceListLevels the level is made here,
// at once; without it, levels are looked up or added as markers are placed, in FindOrAddListLevel.
void TRvHtmlImporter::TImportState::EnterIndent(TIndentType IndentType, TListType Type, int StartAt) {
  TContainerDataType& c = Top();
  c.IndentStack.push_back({IndentType, Type, StartAt});
  TRVListInfos* lists = Sheet.ListStyles();
  if (Owner.EnforceListLevels) {
    // A negative index means no list style is in use yet. Lists nested in the first one find the
    // index set and add their levels to the same style.
    if (c.IndentListStyle < 0) {
      lists->Add();
      c.IndentListStyle = lists->Count() - 1;
    }
    TRVListInfo* list = lists->Items(c.IndentListStyle);
    if (static_cast<int>(c.IndentStack.size()) <= MaxIndentDepth || list->Levels()->Count() < MaxIndentDepth) {
      TRVListLevel* level = list->Levels()->Add();
      // The count is taken after Add, so the first level is set up with N = 1 and the second with
      // N = 2.
      SetupListLevel(level, Type, list->Levels()->Count());
    }
  } else if (lists->Count() > 0) {
    // Without enforced levels the sheet's first list style is shared. If the sheet has none,
    // AddListMarker adds one when a marker needs it.
    c.IndentListStyle = 0;
  }
}

void TRvHtmlImporter::TImportState::LeaveIndent(TIndentType IndentType) {
  TContainerDataType& c = Top();
  // The innermost entry of the kind is removed together with everything opened inside it: with
  // "ol" then "ul" open, "/ol" drops both. An end tag with no matching entry leaves the stack as
  // it is.
  for (std::size_t i = c.IndentStack.size(); i-- > 0;) {
    if (c.IndentStack[i].IndentType == IndentType) {
      c.IndentStack.resize(i);
      break;
    }
  }
  // Once the outermost list is closed the style index is dropped, so the next list chooses its
  // style afresh.
  if (c.IndentStack.empty()) c.IndentListStyle = -1;
  c.CurLIType = ltNone;
}

// Level must already be in its list, since the format string is built from its index.
// FindOrAddListLevel recognises levels by the marker indent, list type and format string set here,
// so a change to any of them has to be made in both methods.
void TRvHtmlImporter::TImportState::SetupListLevel(TRVListLevel* Level, TListType ListType, int N) {
  Level->FirstIndent = 0;
  // For N = 2 the marker stands at 48 pixels and the text at 72, so the text of one level lines up
  // with the marker of the next.
  Level->MarkerIndent = Sheet.PixelsToUnits(N * 24);
  Level->LeftIndent = Sheet.PixelsToUnits(24) + Level->MarkerIndent;
  // The placeholder names the level's own index: the first level gets "%0:s.", its number followed
  // by a dot. The bullet kinds below replace the whole string.
  Level->FormatString = u"%" + IntToStr(Level->GetIndex()) + u":s.";
  Level->GetFont()->SetSize(Owner.DefaultFontSize);
  switch (ListType) {
    // An empty format string is what marks a level without a marker; the lookup tests for just
    // that.
    case ltNone: Level->FormatString.clear(); break;
    case ltDisc:
      // The character depends on the font: this code shows as a round bullet in Symbol, and the
      // one for ltSquare shows as a square in Wingdings. Font, charset and character have to
      // change together.
      Level->ListType = rvlstBullet;
      Level->GetFont()->Name = u"Symbol";
      Level->GetFont()->Charset = SYMBOL_CHARSET;
      Level->FormatString = u"\u00B7";
      break;
    case ltCircle:
      Level->ListType = rvlstBullet;
      Level->GetFont()->Name = u"Courier New";
      Level->GetFont()->Charset = ANSI_CHARSET;
      Level->FormatString = u"o";
      break;
    case ltSquare:
      Level->ListType = rvlstBullet;
      Level->GetFont()->Name = u"Wingdings";
      Level->GetFont()->Charset = SYMBOL_CHARSET;
      Level->FormatString = u"\u00A7";
      break;
    case ltNumber: Level->ListType = rvlstDecimal; break;
    case ltLowerAlpha: Level->ListType = rvlstLowerAlpha; break;
    case ltUpperAlpha: Level->ListType = rvlstUpperAlpha; break;
    case ltLowerRoman: Level->ListType = rvlstLowerRoman; break;
    case ltUpperRoman: Level->ListType = rvlstUpperRoman; break;
  }
}

// Returns the index of a level that suits the marker kind and depth, adding one if none does. The
// current container must already have a list style; AddListMarker sees to that before calling.
int TRvHtmlImporter::TImportState::FindOrAddListLevel(TListType ListType, int Depth) {
  TContainerDataType& c = Top();
  TRVListInfo* list = Sheet.ListStyles()->Items(c.IndentListStyle);
  // Here the levels come from EnterIndent and none is added. A list style without levels gives -1,
  // which happens for an "li" outside any list, and the caller then places no marker.
  if (Owner.EnforceListLevels) return std::min(Depth, list->Levels()->Count()) - 1;
  Depth = std::min(Depth, MaxIndentDepth);
  // The depth of a level is read back from its marker indent: depth 3 means 72 pixels. Levels of
  // different kinds can share one depth, so the kind is compared as well.
  const TRVStyleLength indent = Sheet.PixelsToUnits(Depth * 24);
  for (int i = 0; i < list->Levels()->Count(); ++i) {
    TRVListLevel* l = list->Levels()->Items(i);
    if (l->MarkerIndent != indent) continue;
    bool fits = false;
    switch (ListType) {
      case ltNone: fits = l->FormatString.empty(); break;
      case ltDisc: fits = l->ListType == rvlstBullet && l->FormatString == u"\u00B7"; break;
      case ltCircle: fits = l->ListType == rvlstBullet && l->FormatString == u"o"; break;
      case ltSquare: fits = l->ListType == rvlstBullet && l->FormatString == u"\u00A7"; break;
      case ltNumber: fits = l->ListType == rvlstDecimal; break;
      case ltLowerAlpha: fits = l->ListType == rvlstLowerAlpha; break;
      case ltUpperAlpha: fits = l->ListType == rvlstUpperAlpha; break;
      case ltLowerRoman: fits = l->ListType == rvlstLowerRoman; break;
      case ltUpperRoman: fits = l->ListType == rvlstUpperRoman; break;
    }
    if (fits) return i;
  }
  TRVListLevel* level = list->Levels()->Add();
  // Setting up with Depth, not with the level's position in the list, gives it the indent searched
  // for above, so the next item of this kind and depth reuses it.
  SetupListLevel(level, ListType, Depth);
  return list->Levels()->Count() - 1;
}

void TRvHtmlImporter::TImportState::AddListMarker() {
  TContainerDataType& c = Top();
  TRVListInfos* lists = Sheet.ListStyles();
  if (c.IndentListStyle < 0) {
    TRVListInfo* list = lists->Add();
    list->Standard = false;
    c.IndentListStyle = lists->Count() - 1;
  }
  // An "li" outside any list stands at depth 1.
  const int level = FindOrAddListLevel(c.CurLIType, std::max<int>(1, static_cast<int>(c.IndentStack.size())));
  if (level >= 0) {
    // The innermost list or quote keeps the text indent of the level chosen for its item.
    if (!c.IndentStack.empty())
      c.IndentStack.back().ItemIndent = lists->Items(c.IndentListStyle)->Levels()->Items(level)->LeftIndent;
    c.RVData->SetListMarkerInfo(-1, c.IndentListStyle, level, c.CurLIValue, c.ParaStyle, true);
    // The marker starts the paragraph that the next item continues.
    OpenParaNo = c.ParaStyle;
  }
}

void TRvHtmlImporter::TImportState::HandleListTag(const TRVUnicodeString& Name) {
  THtmlParser& p = *Parser;
  // Text still waiting belongs before this tag, so it is written out before the indent stack
  // changes.
  FlushLine();
  TContainerDataType& c = Top();
  // The kind of marker: the type attribute, else the style's (our CSS-styled export writes it in
  // the class of each list).
  auto listType = [&](TListType Default) {
    // Each result is handed on as the fallback of the next lookup: the tag's default, then the
    // type attribute, then "list-style", and "list-style-type" decides last.
    const TListType byAttribute = HtmlListTypeOf(p.GetTagParam(u"type"), Default);
    const TRVUnicodeString shorthand = CSSDeclaration(ElementStyle, u"list-style");
    const TRVUnicodeString type = CSSDeclaration(ElementStyle, u"list-style-type");
    return CSSListTypeOf(type, CSSListTypeOf(shorthand, byAttribute));
  };
  if (Name == u"ol") {
    EnterIndent(llOL, listType(ltNumber), TRVListLevel::BoundedStart(p.GetTagParamInt(u"start", 1)));
  } else if (Name == u"ul") {
    // Counted before the new list is entered: the outermost "ul" gets discs, one inside another
    // list of either kind gets circles, and deeper ones get squares. A quote around the list does
    // not change the bullet.
    const int n = ListCount();
    const TListType def = n == 0 ? ltDisc : n == 1 ? ltCircle : ltSquare;
    EnterIndent(llUL, listType(def), TRVListLevel::BoundedStart(p.GetTagParamInt(u"start", 1)));
  } else if (Name == u"/ol" || Name == u"/ul") {
    LeaveIndent(Name == u"/ol" ? llOL : llUL);
  } else if (Name == u"li") {
    // A missing value, or one below 1, takes the list's running number. With start 3 the first
    // item is 3 and the counter goes to 4; an item with value 10 then is 10 and the one after it
    // 11.
    int value = p.GetTagParamInt(u"value", 0);
    TListType def = ltDisc;
    if (!c.IndentStack.empty()) {
      TContainerIndentType& e = c.IndentStack.back();
      def = e.ListType;
      if (value < 1)
        value = e.ListValue;
      else
        e.ListValue = value;
      // The counter stops at INT_MAX, as a further increment would overflow.
      if (e.ListValue < INT_MAX) ++e.ListValue;
      e.ItemStarted = false;
    }
    // A type on the "li" holds for this item alone, because the list's own entry is not changed.
    // The item is just recorded here; AddListMarker reads these fields when it places the marker.
    c.CurLIType = listType(def);
    c.CurLIValue = value;
    c.CurHadLI = true;
  } else if (Name == u"blockquote") {
    // A quote takes a place on the same stack, so a list inside it stands one step deeper: its
    // markers are at 48 pixels instead of 24 when levels are not enforced.
    EnterIndent(llBQ, ltNone, 1);
  } else if (Name == u"/blockquote") {
    LeaveIndent(llBQ);
  }
  BlockBoundary();
}

// ---- tables ----------------------------------------------------------------------------------------

TRVTableItemInfoH* TRvHtmlImporter::TImportState::BuildOf(const TRVTableItemInfo* Table) {
  // A cell knows its table item but not the record that holds the import's row and column
  // position, so the record is found by comparing the table pointers.
  for (auto it = Containers.rbegin(); it != Containers.rend(); ++it)
    if ((*it)->RVT && (*it)->RVT->Table.get() == Table) return (*it)->RVT.get();
  return nullptr;
}

void TRvHtmlImporter::TImportState::ReadContainerColors(TContainerDataType& Container) {
  THtmlParser& p = *Parser;
  // A missing or unknown value keeps the alignment the container took from the one around it.
  const TRVUnicodeString valign = p.GetTagParam(u"valign", true);
  if (valign == u"top")
    Container.VAlign = rvcTop;
  else if (valign == u"bottom")
    Container.VAlign = rvcBottom;
  else if (valign == u"middle")
    Container.VAlign = rvcMiddle;
  // The bgcolor attribute goes before the style. With neither, or with "transparent", the
  // inherited background stays.
  const TRVUnicodeString bg = p.GetTagParam(u"bgcolor");
  if (!bg.empty()) {
    Container.BgColor = HtmlColorToColor(bg);
  } else {
    const TRVUnicodeString css = GetCSSValue(p.GetTagParam(u"style"), u"background-color");
    if (!css.empty() && LowerCaseUnicode(css) != u"transparent") Container.BgColor = HtmlColorToColor(css);
  }
}

void TRvHtmlImporter::TImportState::StartTable() {
  FlushLine();
  // A table that is not made (outside any cell of the table around it, or nested too deep, which
  // refuses the page once it is read) is counted, so that its end tag does not close the table
  // around it.
  if (!CurData || TableDepth >= MaxTableDepth) {
    if (CurData) NestedTooDeep = true;
    ++IgnoredTables;
    return;
  }
  THtmlParser& p = *Parser;
  // The table is not yet part of the document while it is built: this record owns it until
  // EndTable adds it, and the state's destructor can drop it if the import breaks off.
  auto build = std::make_unique<TRVTableItemInfoH>();
  build->Table = std::make_unique<TRVTableItemInfo>(CurData);
  TRVTableItemInfo& t = *build->Table;
  const int border = std::clamp(p.GetTagParamInt(u"border", 0), 0, 1000);
  t.SetBorderWidth(Sheet.PixelsToUnits(border));
  if (border > 0) t.SetCellBorderWidth(Sheet.PixelsToUnits(1));
  const int spacing = std::clamp(p.GetTagParamInt(u"cellspacing", 2), 0, 1000);
  t.SetBorderVSpacing(Sheet.PixelsToUnits(spacing));
  t.SetBorderHSpacing(Sheet.PixelsToUnits(spacing));
  t.SetCellVSpacing(Sheet.PixelsToUnits(spacing));
  t.SetCellHSpacing(Sheet.PixelsToUnits(spacing));
  // Collapsed borders: neighbouring cells share their border line, as a table whose cells overlap
  // by their border's width draws it (the writer's own table of one-line borders comes back so).
  if (LowerCaseUnicode(GetCSSValue(p.GetTagParam(u"style"), u"border-collapse")) == u"collapse") {
    // Must follow the border widths above, since the overlap is taken from the cell border width:
    // a width of 1 pixel gives a spacing of -1 pixel.
    t.SetBorderVSpacing(0);
    t.SetBorderHSpacing(0);
    t.SetCellVSpacing(-t.GetCellBorderWidth());
    t.SetCellHSpacing(-t.GetCellBorderWidth());
  }
  t.SetCellPadding(Sheet.PixelsToUnits(std::clamp(p.GetTagParamInt(u"cellpadding", 1), 0, 1000)));
  // Without a colour of its own the table has a raised frame and sunken cells. A colour from the
  // bordercolor attribute, or else from the style's border-color, switches both to plain coloured
  // lines.
  t.SetBorderStyle(rvtbRaisedColor);
  t.SetCellBorderStyle(rvtbLoweredColor);
  const TRVUnicodeString bordercolor = p.GetTagParam(u"bordercolor");
  if (!bordercolor.empty()) {
    t.SetColor(rvtcBorderColor, HtmlColorToColor(bordercolor));
    t.SetBorderStyle(rvtbColor);
    t.SetCellBorderStyle(rvtbColor);
  } else {
    t.SetColor(rvtcBorderColor, clBtnShadow);
    const TRVUnicodeString css = GetCSSValue(p.GetTagParam(u"style"), u"border-color");
    if (!css.empty()) {
      t.SetColor(rvtcBorderColor, HtmlColorToColor(css));
      t.SetBorderStyle(rvtbColor);
      t.SetCellBorderStyle(rvtbColor);
    }
  }
  t.SetColor(rvtcCellBorderColor, t.GetColor(rvtcBorderColor));
  const TRVUnicodeString light = p.GetTagParam(u"bordercolorlight");
  if (!light.empty())
    t.SetColor(rvtcBorderLightColor, HtmlColorToColor(light));
  else
    t.SetColor(rvtcBorderLightColor,
               ColorToRGB(t.GetColor(rvtcColor)) == ColorToRGB(clBtnHighlight) ? clBtnFace : clBtnHighlight);
  t.SetColor(rvtcCellBorderLightColor, t.GetColor(rvtcBorderLightColor));
  if (!Owner.Options.Contains(rvhtmloIgnorePictures)) {
    const TRVUnicodeString bg = p.GetTagParam(u"background");
    std::unique_ptr<TGraphic> picture = Owner.LoadImage(bg, 0, 0, false);
    t.SetBackgroundImage(picture.get());
    if (picture) {
      t.SetBackgroundStyle(rvbsTiled);
      if (Viewer.GetOptions().Contains(rvoAssignImageFileNames))
        if (TRVDataRootEvents* ev = CurData->GetRootEvents()) {
          TRVUnicodeString loc = bg;
          if (Owner.Options.Contains(rvhtmloBasePathLinks)) loc = MakeAbsoluteLocation(loc, Owner.BasePath);
          t.SetBackgroundImageFileName(ev->GetImageFileName(loc));
        }
    }
  }
  t.SetBestWidth(ReadWidth(p.GetTagParam(u"width"), Sheet));
  // Read before the push below enters left alignment for the inside of the table: a table without
  // align is placed as the text around it.
  t.ParaNo = FindParaStyle(HtmlAlignmentOf(p.GetTagParam(u"align", true), CurAlignment()), 0);
  // The record goes to the container around the table, not to the one pushed next, so it outlasts
  // the table's own container. The plain pointer is kept because Top() changes with the push.
  TRVTableItemInfoH* held = build.get();
  Top().RVT = std::move(build);
  PushContainer(BaseTextStyle, clTable, rvaLeft);
  TContainerDataType& c = Top();
  const TRVUnicodeString valign = p.GetTagParam(u"valign", true);
  if (valign == u"top")
    c.VAlign = rvcTop;
  else if (valign == u"bottom")
    c.VAlign = rvcBottom;
  else if (valign == u"middle")
    c.VAlign = rvcMiddle;
  const TRVUnicodeString bgcolor = p.GetTagParam(u"bgcolor");
  if (!bgcolor.empty()) {
    c.BgColor = HtmlColorToColor(bgcolor);
  } else {
    // A table does not take the background of what surrounds it. Its own colour, or clNone, is
    // what its rows and cells then inherit.
    c.BgColor = clNone;
    const TRVUnicodeString css = GetCSSValue(p.GetTagParam(u"style"), u"background-color");
    if (!css.empty() && LowerCaseUnicode(css) != u"transparent") c.BgColor = HtmlColorToColor(css);
  }
  held->Table->SetColor(rvtcColor, c.BgColor);
  CurTable = held;
  // Between cells there is no document to write to. A null CurData together with a set CurTable is
  // the condition under which "tr" and "td" are accepted.
  CurData = nullptr;
  ++TableDepth;
}

void TRvHtmlImporter::TImportState::LeaveCell() {
  // The flush comes first, while CurData is still the cell that the waiting text belongs to.
  FlushLine();
  if (auto* cell = dynamic_cast<TRVTableCellData*>(CurData)) {
    // CurTable goes back to the table of the cell being left. Outside a cell the method does no
    // more than flush.
    CurTable = BuildOf(cell->GetTable());
    CurData = nullptr;
  }
}

void TRvHtmlImporter::TImportState::SpanCell(int ColSpan, int RowSpan) {
  // Zero and negative spans count as 1.
  ColSpan = std::clamp(ColSpan, 1, MaxSpan);
  RowSpan = std::clamp(RowSpan, 1, MaxSpan);
  if (ColSpan == 1 && RowSpan == 1) return;
  TRVTableItemInfo& t = *CurTable->Table;
  // Spans grow the grid; the growth of all tables of a page is bounded by the page's size.
  const std::size_t rows = static_cast<std::size_t>(std::max(t.RowCount(), CurTable->CurrRow + RowSpan));
  const std::size_t cols = static_cast<std::size_t>(std::max(t.ColCount(), CurTable->CurrCol + ColSpan));
  // The cost is the number of cells the grid gains. In a table of 2 rows and 3 columns, a 2 by 2
  // span at row 1, column 2 needs 3 by 4, so 12 - 6 = 6 cells are taken from the budget. If they
  // aren't there, the cell stays unspanned.
  const std::size_t added =
      rows * cols - static_cast<std::size_t>(t.RowCount()) * static_cast<std::size_t>(t.ColCount());
  if (added > CellBudget) return;
  CellBudget -= added;
  if (t.RowCount() < CurTable->CurrRow + RowSpan)
    t.GetRows()->InsertRows(t.RowCount(), CurTable->CurrRow + RowSpan - t.RowCount(), false, -1);
  if (CurTable->CurrCol + ColSpan > t.ColCount())
    t.GetRows()->InsertCols(t.ColCount(), CurTable->CurrCol + ColSpan - t.ColCount(), false, -1);
  // A range that can't be merged, for instance because of an earlier span, leaves the cell single.
  if (t.GetRows()->CanMergeCells(CurTable->CurrRow, CurTable->CurrCol, ColSpan, RowSpan, true))
    t.GetRows()->MergeCells(CurTable->CurrRow, CurTable->CurrCol, ColSpan, RowSpan, true, false);
}

void TRvHtmlImporter::TImportState::StartCell(bool Heading) {
  THtmlParser& p = *Parser;
  TRVTableItemInfoH& b = *CurTable;
  TRVTableItemInfo& t = *b.Table;
  // A cell without a "tr" before it opens the first row itself, so that the container stack has
  // the same shape as with the tag.
  if (b.CurrRow < 0) {
    PushContainer(BaseTextStyle, clRow, rvaLeft);
    b.CurrRow = 0;
  }
  // Taken while the row is still on top; it becomes the default for the cell, whose own container
  // is pushed later.
  const TRVAlignment rowAlignment = CurAlignment();
  TRVTableCellData* cell = nullptr;
  // Positions covered by an earlier span give no cell and are passed over: under a first cell with
  // rowspan 2, the first "td" of the next row lands in column 1.
  while (!cell) {
    ++b.CurrCol;
    if (b.CurrCol >= t.GetRows()->GetRow(b.CurrRow)->Count()) {
      if (static_cast<std::size_t>(t.RowCount()) > CellBudget) {
        // No room for another column: the text goes on in the last cell of the row.
        b.CurrCol = t.ColCount() - 1;
        int mr = 0, mc = 0;
        cell = t.GetRows()->GetMainCell(b.CurrRow, b.CurrCol, mr, mc);
        b.CurrRow = mr;
        b.CurrCol = mc;
        break;
      }
      // A new column adds one cell to every row, so it costs as many cells as there are rows.
      CellBudget -= static_cast<std::size_t>(t.RowCount());
      t.GetRows()->InsertCols(t.ColCount(), 1, false, -1);
    }
    cell = t.Cells(b.CurrRow, b.CurrCol);
  }
  cell->Clear();
  PushContainer(BaseTextStyle, clCol, ElementAlignment(rowAlignment));
  TContainerDataType& c = Top();
  // From here on the cell is the document of this container. A table nested in it is held by this
  // container and is added to the cell by EndTable.
  c.RVData = cell;
  CurData = cell;
  if (Heading) {
    CurFont.Style.Include(fsBold);
    ApplyFont(true, LinkOpen());
  }
  const TRVUnicodeString valign = p.GetTagParam(u"valign", true);
  if (valign == u"top")
    c.VAlign = rvcTop;
  else if (valign == u"bottom")
    c.VAlign = rvcBottom;
  else if (valign == u"middle")
    c.VAlign = rvcMiddle;
  cell->SetVAlign(c.VAlign);
  if (!Owner.Options.Contains(rvhtmloIgnorePictures)) {
    const TRVUnicodeString bg = p.GetTagParam(u"background");
    std::unique_ptr<TGraphic> picture = Owner.LoadImage(bg, 0, 0, false);
    cell->SetBackgroundImage(picture.get());
    if (picture) {
      cell->SetBackgroundStyle(rvbsTiled);
      if (Viewer.GetOptions().Contains(rvoAssignImageFileNames))
        if (TRVDataRootEvents* ev = cell->GetRootEvents()) {
          TRVUnicodeString loc = bg;
          if (Owner.Options.Contains(rvhtmloBasePathLinks)) loc = MakeAbsoluteLocation(loc, Owner.BasePath);
          cell->SetBackgroundImageFileName(ev->GetImageFileName(loc));
        }
    }
  }
  // Needs CurrRow and CurrCol to be those of this cell, as the span is measured from them.
  SpanCell(p.GetTagParamInt(u"colspan", 1), p.GetTagParamInt(u"rowspan", 1));
  const TRVUnicodeString bordercolor = p.GetTagParam(u"bordercolor");
  if (!bordercolor.empty()) cell->SetBorderColor(HtmlColorToColor(bordercolor));
  const TRVUnicodeString bg = p.GetTagParam(u"bgcolor");
  if (!bg.empty()) {
    c.BgColor = HtmlColorToColor(bg);
  } else {
    const TRVUnicodeString css = GetCSSValue(p.GetTagParam(u"style"), u"background-color");
    if (!css.empty() && LowerCaseUnicode(css) != u"transparent") c.BgColor = HtmlColorToColor(css);
  }
  cell->SetColor(c.BgColor);
  cell->SetBestWidth(ReadWidth(p.GetTagParam(u"width"), Sheet));
  TRVStyleLength height = Sheet.PixelsToUnits(std::clamp(p.GetTagParamInt(u"height", 0), 0, 1000000));
  // The cell's height here excludes its padding while the attribute's includes it: 20 pixels with
  // a padding of 1 leaves 18. A padding larger than the height gives 0, not a negative height.
  if (height > 0) height = std::max<TRVStyleLength>(0, height - 2 * t.GetCellVPadding());
  cell->SetBestHeight(height);
  const TRVUnicodeString bw = GetCSSValue(p.GetTagParam(u"style"), u"border-width");
  // The width belongs to the table as a whole, so the last cell that names one decides it for all
  // cells.
  if (!bw.empty()) t.SetCellBorderWidth(CSSLengthToUnits(bw, &Sheet, 0));
}

void TRvHtmlImporter::TImportState::EndTable() {
  TContainerDataType& holder = Top();
  // Taking the record out of the container makes a second call do nothing, so callers need not
  // check whether a table is held.
  std::unique_ptr<TRVTableItemInfoH> build = std::move(holder.RVT);
  if (!build) return;
  TRVTableItemInfo* t = build->Table.release();
  // A cell entered but left without content still holds a line to put the caret on.
  for (int r = 0; r < t->RowCount(); ++r)
    for (int col = 0; col < t->ColCount(); ++col)
      if (TRVTableCellData* cell = t->Cells(r, col); cell && cell->ItemCount() == 0)
        cell->AddNL(TRVUnicodeString(), 0, 0);
  // The empty cells are filled before the table enters the document, and it goes to the document
  // of the container that held it: the outer cell for a nested table.
  holder.RVData->AddItem(TRVUnicodeString(), t);
  if (TableDepth > 0) --TableDepth;
}

void TRvHtmlImporter::TImportState::HandleTableTag(const TRVUnicodeString& Name) {
  THtmlParser& p = *Parser;
  if (Name == u"table") {
    StartTable();
  } else if (Name == u"tr") {
    LeaveCell();
    PopContainer(clRow);
    // A "tr" in running text, with no table open around it, has no row to start and is ignored.
    if (!CurData && CurTable) {
      TRVTableItemInfo& t = *CurTable->Table;
      ++CurTable->CurrRow;
      if (CurTable->CurrRow >= t.RowCount()) {
        if (static_cast<std::size_t>(t.ColCount()) > CellBudget) {
          --CurTable->CurrRow;
        } else {
          // A new row costs one cell per column. When the budget can't pay for it, the position
          // steps back to the row before.
          CellBudget -= static_cast<std::size_t>(t.ColCount());
          t.GetRows()->InsertRows(t.RowCount(), 1, false, -1);
        }
      }
      // One before the first column, because StartCell advances before it looks at a position.
      CurTable->CurrCol = -1;
      PushContainer(BaseTextStyle, clRow, ElementAlignment(rvaLeft));
      ReadContainerColors(Top());
    }
  } else if (Name == u"/tr") {
    LeaveCell();
    PopContainer(clRow);
  } else if (Name == u"td" || Name == u"th") {
    LeaveCell();
    PopContainer(clCol);
    // Blanks at the start of a cell are to collapse as if a space came before them, and text found
    // between cells is dropped.
    p.SetLastWasSpace(true);
    PendingText.clear();
    if (CurData || !CurTable) return;
    StartCell(Name == u"th");
  } else if (Name == u"/td" || Name == u"/th") {
    LeaveCell();
    PopContainer(clCol);
    p.SetLastWasSpace(true);
    if (Name == u"/th") RestoreSavedStyle();
  } else if (Name == u"/table") {
    FlushLine();
    // Only a table that was started closes one: the end tag of a table that was not made (nested
    // too deep, or started outside any cell) changes nothing.
    if (IgnoredTables > 0) {
      --IgnoredTables;
      return;
    }
    // A stray "/table" must not reach PopContainer, which would close open containers although no
    // table is there.
    bool open = false;
    for (auto& c : Containers)
      if (c->Level == clTable) open = true;
    if (open) {
      // The order matters: popping the table's container brings its holder to the top, whose
      // document becomes current again, and EndTable then takes the table from that holder.
      PopContainer(clTable);
      CurData = Top().RVData;
      EndTable();
      // PopContainer left CurTable on the record that EndTable has just freed, so it is cleared
      // and looked up anew.
      CurTable = nullptr;
      for (auto it = Containers.rbegin(); it != Containers.rend(); ++it)
        if ((*it)->RVT) {
          // Still inside an outer table: its position record stays current.
          CurTable = (*it)->RVT.get();
          break;
        }
    }
    BlockBoundary();
  }
}

void TRvHtmlImporter::TImportState::FinishTables() {
  // Every table left open is closed, the innermost first, and added where it was started.
  while (Containers.size() > 1) {
    // Each pass closes one table's containers. When a cell holding an inner table is popped in the
    // next pass, that table is added to it first, so inner tables are complete before the outer
    // ones.
    PopContainer(clTable);
  }
  // The bottom container is not popped, so a table it still holds is added here.
  CurData = Top().RVData;
  EndTable();
  CurTable = nullptr;
}
