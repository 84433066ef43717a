// Tables and borders in the RTF reader: border sides, cell and row definitions, table nesting and
// the table events.
#include <algorithm>
#include <climits>

#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "formats/rtf/RVRTFTableProps.h"

// ---- TRVRTFBorderSide ----

TRVRTFBorderSide::TRVRTFBorderSide() = default;

// The values are those of the field initialisers, so a side that is reset equals a new one.
// TRVRTFParaBorder::Reset relies on this to clear a border without freeing its sides.
void TRVRTFBorderSide::Reset() {
  FBorderType = rtf_brdr_None;
  FWidthTw = 0;
  FColor = clNone;
  FSpaceTw = 0;
}

void TRVRTFBorderSide::Assign(const TRVRTFBorderSide& Source) {
  FBorderType = Source.FBorderType;
  FWidthTw = Source.FWidthTw;
  FColor = Source.FColor;
  FSpaceTw = Source.FSpaceTw;
}

// Gives the thickness of the whole border from the width of one line: the lines and, for some
// types, the gaps between them. With a width of 20, a double border takes 3 * 20 = 60 twips, a
// triple one 100 and the large thin-thick-thin one 2 * 20 + 60 = 100. A hairline counts as 1
// whatever its width, and types without a case of their own count as one line.
int TRVRTFBorderSide::GetTotalBorderWidthTw() const {
  // Widths come from the file: computed in 64 bits and kept within an int.
  const long long w = FWidthTw;
  long long total;
  switch (FBorderType) {
    case rtf_brdr_None:
    case rtf_brdr_DoubleWavy: total = 0; break;
    case rtf_brdr_DoubleThickness:
    case rtf_brdr_ThickThinMed:
    case rtf_brdr_ThinThickMed: total = 2 * w; break;
    case rtf_brdr_Double:
    case rtf_brdr_ThinThickThinMed: total = 3 * w; break;
    case rtf_brdr_Hairline: total = 1; break;
    case rtf_brdr_Triple: total = 5 * w; break;
    case rtf_brdr_ThickThinSmall:
    case rtf_brdr_ThinThickSmall: total = w + 30; break;
    case rtf_brdr_ThinThickThinSmall: total = w + 60; break;
    case rtf_brdr_ThickThinLarge:
    case rtf_brdr_ThinThickLarge: total = w + 45; break;
    case rtf_brdr_ThinThickThinLarge: total = 2 * w + 60; break;
    default: total = w; break;
  }
  // A width near INT_MAX times 5 no longer fits an int, so the total is held at the limits before
  // it is narrowed.
  return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

// The distance from the text to the outer edge: a single line of 15 with a space of 80 gives 95. A
// side without a border type takes no room, even when a space was read for it. The sum is made in
// 64 bits because the total width may already be INT_MAX.
int TRVRTFBorderSide::GetAdditionalSpaceTw() const {
  if (FBorderType == rtf_brdr_None) return 0;
  return static_cast<int>(
      std::clamp<long long>(static_cast<long long>(GetTotalBorderWidthTw()) + FSpaceTw, INT_MIN, INT_MAX));
}

// ---- TRVRTFParaBorder ----

TRVRTFParaBorder::~TRVRTFParaBorder() {
  // The loop variable is a reference to the array slot, so the null is written into the array.
  // Sides that were never created are null, which delete accepts.
  for (TRVRTFBorderSide*& s : FSides) {
    delete s;
    s = nullptr;
  }
}

TRVRTFBorderSide* TRVRTFParaBorder::GetSides(TRVRTFSide Side) {
  // The mask keeps the index within the four slots for any value; it wraps instead of reporting,
  // so callers have to sort out rtf_side_All before they come here. Asking for a side creates it
  // with no border type, so code that only wants to look uses FindSide.
  TRVRTFBorderSide*& s = FSides[Side & 3];
  if (!s) s = new TRVRTFBorderSide;
  return s;
}

TRVRTFBorderSide* TRVRTFParaBorder::FindSide(TRVRTFSide Side) const { return FSides[Side & 3]; }

// A deep copy: each object keeps sides of its own. Sides that exist on both are overwritten in
// place, and a side the source lacks is deleted, so that afterwards FindSide answers the same for
// both objects.
void TRVRTFParaBorder::Assign(const TRVRTFParaBorder& Source) {
  for (int i = 0; i < 4; ++i) {
    if (Source.FSides[i]) {
      if (!FSides[i]) FSides[i] = new TRVRTFBorderSide;
      FSides[i]->Assign(*Source.FSides[i]);
    } else {
      delete FSides[i];
      FSides[i] = nullptr;
    }
  }
}

// The side objects stay, so pointers to them remain valid; after a reset FindSide may therefore
// return a side whose type is rtf_brdr_None, and callers must look at the type as well as at the
// pointer.
void TRVRTFParaBorder::Reset() {
  for (TRVRTFBorderSide* s : FSides)
    if (s) s->Reset();
}

// ---- TRVRTFCellProperties ----

TRVRTFCellProperties::TRVRTFCellProperties() : FBorder(new TRVRTFParaBorder) {}

// The cell owns its border. The constructor creates it, and Reset and Assign change it in place,
// so FBorder can be used without a null check; copy construction is deleted because two cells
// would free the same border.
TRVRTFCellProperties::~TRVRTFCellProperties() { delete FBorder; }

void TRVRTFCellProperties::Reset() {
  FHMerge = FVMerge = rtf_cm_None;
  FBestWidth = 0;
  FColor = clNone;
  FVAlign = rtf_val_Top;
  FBorder->Reset();
  FCurBorderSide = rtf_side_Left;
  FRightBoundaryTw = 0;
  ForeColor = 0;
  FTextFlow = rtf_ctf_Normal;
  Shading = 0;
  BestHeightTw = 0;
}

void TRVRTFCellProperties::Assign(const TRVRTFCellProperties& Source) {
  FHMerge = Source.FHMerge;
  FVMerge = Source.FVMerge;
  FBestWidth = Source.FBestWidth;
  FColor = Source.FColor;
  FVAlign = Source.FVAlign;
  FBorder->Assign(*Source.FBorder);
  FCurBorderSide = Source.FCurBorderSide;
  FRightBoundaryTw = Source.FRightBoundaryTw;
  ForeColor = Source.ForeColor;
  FTextFlow = Source.FTextFlow;
  Shading = Source.Shading;
  BestHeightTw = Source.BestHeightTw;
}

TRVRTFCellProperties* TRVRTFCellPropsList::AddNew() {
  auto* cell = new TRVRTFCellProperties;
  Add(cell);
  return cell;
}

// Replaces the whole list with new cells that share nothing with the source. Source must be
// another list, because this one is emptied before anything is read.
void TRVRTFCellPropsList::AssignItems(const TRVRTFCellPropsList& Source) {
  Clear();
  for (int i = 0; i < Source.Count(); ++i) AddNew()->Assign(*Source.Get(i));
}

// ---- TRVRTFRowProperties ----

TRVRTFRowProperties::TRVRTFRowProperties()
    : FBorder(new TRVRTFParaBorder), FCellProps(std::make_shared<TRVRTFCellPropsList>()) {
  // A row starts with one open cell. The words that describe a cell come before the word with its
  // right boundary, so they need a cell to write to; AssumedLastCell tells that the last cell of
  // the list is such an open one.
  FCellProps->AddNew();
}

TRVRTFRowProperties::~TRVRTFRowProperties() { delete FBorder; }

// Copy on write. A use count above 1 means that another row holds the same list: this row then
// takes a copy, and the others keep the old one. A second call finds a count of 1 and returns the
// same list without copying. Ask for the pointer again after the row has been copied with Assign,
// since a pointer from before would write into cells that are shared by then.
TRVRTFCellPropsList* TRVRTFRowProperties::EditCellProps() {
  if (FCellProps.use_count() > 1) {
    auto own = std::make_shared<TRVRTFCellPropsList>();
    own->AssignItems(*FCellProps);
    FCellProps = std::move(own);
  }
  return FCellProps.get();
}

// Returns the row to the state of a new one. FSharers is left alone, here and in Assign, because
// it counts the holders of this object and is no property of the row.
void TRVRTFRowProperties::Reset() {
  InvertWidth = false;
  FHeading = FLastRow = false;
  FGapHTw = FLeftTw = FHeightTw = FBestWidth = 0;
  FBorder->Reset();
  FCurBorderSide = rtf_side_Left;
  // A new list, not a cleared one: the old list may still be held by copies of this row, whose
  // cells must not vanish.
  FCellProps = std::make_shared<TRVRTFCellPropsList>();
  FCellProps->AddNew();
  NewCellProps = true;
  AssumedLastCell = true;
  FAlignment = rtf_al_Left;
  FAlignmentDefined = false;
  FKeepTogether = false;
  ViroZereSpecial = false;
  for (int i = 0; i < 4; ++i) {
    FPaddingTw[i] = FSpacingTw[i] = 0;
    FUsePadding[i] = FUseSpacing[i] = false;
  }
}

void TRVRTFRowProperties::Assign(const TRVRTFRowProperties& Source) {
  InvertWidth = Source.InvertWidth;
  FHeading = Source.FHeading;
  FLastRow = Source.FLastRow;
  FGapHTw = Source.FGapHTw;
  FLeftTw = Source.FLeftTw;
  FHeightTw = Source.FHeightTw;
  FBestWidth = Source.FBestWidth;
  FBorder->Assign(*Source.FBorder);
  FCurBorderSide = Source.FCurBorderSide;
  // Only the pointer is copied, so copying a row costs the same for one cell as for hundreds. The
  // border above has no such sharing and is copied side by side.
  FCellProps = Source.FCellProps;
  NewCellProps = Source.NewCellProps;
  AssumedLastCell = Source.AssumedLastCell;
  FAlignment = Source.FAlignment;
  FAlignmentDefined = Source.FAlignmentDefined;
  FKeepTogether = Source.FKeepTogether;
  ViroZereSpecial = Source.ViroZereSpecial;
  for (int i = 0; i < 4; ++i) {
    FPaddingTw[i] = Source.FPaddingTw[i];
    FSpacingTw[i] = Source.FSpacingTw[i];
    FUsePadding[i] = Source.FUsePadding[i];
    FUseSpacing[i] = Source.FUseSpacing[i];
  }
}

// ---- the reader's table handling ----

namespace rvrtftables_detail {

// Values from the file are any Integer: negation and scaling saturate instead of overflowing.
int Negated(int v) { return v == INT_MIN ? INT_MAX : -v; }
int Saturated(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// A length of a row or a cell (a boundary, an indent, a gap, a width, a height, padding or
// spacing) in twips, bounded as a table holds it. Percentages (fiftieths of a per cent, 5,000 for
// the whole width) lie well inside.
int Length(int v) { return TRVStyle::BoundedLength(v, rvstuTwips); }

// The custom width words give pixels, 15 twips each, when 1 or more.
int PixelsToTwips(int v) { return Length(v >= 1 ? Saturated(static_cast<long long>(v) * 15) : v); }

// "\trftsWidth" and "\clftsWidth": 2 is a percentage (the width is kept negated), 3 twips, any
// other unit automatic.
void ApplyWidthUnit(bool& InvertWidth, int& BestWidth, int Unit) {
  // InvertWidth records that the width is a percentage, which makes the order of the two words
  // irrelevant. A width of 2500 followed by unit 2 becomes -2500 here; when unit 2 comes first, 0
  // is negated to 0 and the width word then stores -2500 itself. The flag also keeps a repeated
  // unit 2 from turning the sign back.
  if (Unit == 2) {
    if (!InvertWidth) BestWidth = Negated(BestWidth);
    InvertWidth = true;
  } else if (Unit != 3)
    BestWidth = 0;
}

}  // namespace rvrtftables_detail

// The one way table events reach OnTable. The result starts as true, so without a handler each
// event counts as accepted; false means that the event was refused, which the methods that close
// tables check.
bool TRVRTFReader::DoTable(TRVRTFTableEventKind Kind) {
  DoUpdateMarker();
  bool processed = true;
  if (OnTable) OnTable(this, Kind, processed);
  // Set from the kind of event alone, after the handler has run: the end of a row or table sets
  // it, even a refused one, and a table start or cell end clears it.
  AfterTableRow = Kind == rvf_tbl_TableEnd || Kind == rvf_tbl_TableForcedEnd || Kind == rvf_tbl_RowEnd;
  return processed;
}

// Fires one event for each level between the tables now open and the level of the paragraph. Going
// from 0 to 2 starts two tables; going from 3 to 1 ends two. Starts happen on every call, ends
// only when Full is set and the paragraph does not have NoTableEv.
void TRVRTFReader::UpdateTableNesting(bool Full) {
  Full = Full && !FRTFState->Para().NoTableEv;
  const int level = ParaTableLevel();
  int result = CurrentNestingLevel;
  if (level > CurrentNestingLevel) {
    for (int i = CurrentNestingLevel; i < level; ++i) DoTable(rvf_tbl_TableStart);
    result = level;
  }
  if (Full && level < CurrentNestingLevel) {
    for (int n = CurrentNestingLevel; n > level; --n) {
      // A refused end leaves that table open, so the loop stops and the result stays at the last
      // level that was closed. From 3 to 1 with the second end refused, the level becomes 2.
      if (!DoTable(rvf_tbl_TableEnd)) break;
      result = n - 1;
    }
  }
  // Written after the loops, so while the events fire CurrentNestingLevel still holds the level
  // from before the call.
  CurrentNestingLevel = result;
}

void TRVRTFReader::CloseNoteTables() {
  // Every table the note opened ends with it, one whose last row is unfinished too: what was read
  // into that row comes after the table in the note.
  while (CurrentNestingLevel > 0) {
    // An end that is refused is followed by a forced end, whose answer is not looked at. The level
    // goes down in both cases, so the loop always finishes.
    if (!DoTable(rvf_tbl_TableEnd)) DoTable(rvf_tbl_TableForcedEnd);
    --CurrentNestingLevel;
  }
  // The next UpdateTableNesting compares with this level; taking it from the current paragraph
  // keeps that call from starting tables that are open around the note.
  CurrentNestingLevel = ParaTableLevel();
}

// Unlike CloseNoteTables it does not force anything: the first refused end stops the events. The
// level becomes 0 all the same.
void TRVRTFReader::CloseAllTables() {
  for (int n = CurrentNestingLevel; n > 0; --n)
    if (!DoTable(rvf_tbl_TableEnd)) break;
  CurrentNestingLevel = 0;
}

// Finds the side that border words now apply to, as chosen by the last selecting word, and creates
// it when missing. A null result means that there is no single side: all sides of a paragraph, a
// character border, or a border that is not kept. ApplyBorderProperty tells these apart.
TRVRTFBorderSide* TRVRTFReader::CurrentBorderSide() {
  TRVRTFReaderState& st = *FRTFState;
  switch (st.FCurrentBorderType) {
    case rtf_bt_Para: {
      TRVRTFParaProperties& para = *st.ParaProps();
      return para.FCurBorderSide == rtf_side_All ? nullptr : para.Border()->GetSides(para.FCurBorderSide);
    }
    case rtf_bt_Row: {
      TRVRTFRowProperties& row = *st.RowProps();
      return row.Border()->GetSides(row.FCurBorderSide);
    }
    case rtf_bt_Cell: {
      TRVRTFCellProperties* cell = LastCell();
      return cell->Border()->GetSides(cell->FCurBorderSide);
    }
    default: return nullptr;
  }
}

// Gives the cell that is being described, never null. Going through EditCellProps first matters:
// callers write through the result, and those writes must not reach rows in saved group states
// that share the list.
TRVRTFCellProperties* TRVRTFReader::LastCell() {
  TRVRTFCellPropsList& cells = *FRTFState->RowProps()->EditCellProps();
  if (cells.Count() == 0) cells.AddNew();
  return cells.Get(cells.Count() - 1);
}

// Border words work in two steps: one word selects the target (57 and 59 here, 186 to 188 in
// ApplyTableProperty), and the words after it set type, width, colour and space on that target.
// With rtf_bt_Other selected no branch applies, so the values are dropped.
TRVRTFErrorCode TRVRTFReader::ApplyBorderProperty(int Idx, int Value) {
  TRVRTFReaderState& st = *FRTFState;
  TRVRTFCharProperties& chr = *st.CharProps();
  const bool para = st.FCurrentBorderType == rtf_bt_Para, character = st.FCurrentBorderType == rtf_bt_Char;
  auto allParaSides = [&](auto&& f) {
    for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom})
      f(*st.ParaProps()->Border()->GetSides(side));
  };
  switch (Idx) {
    case 57: st.FCurrentBorderType = rtf_bt_Char; break;
    case 58: {
      // Checked before the cast, so that no value outside the enumeration gets in. Such a word is
      // ignored and is no error.
      if (Value < rtf_brdr_None || Value > rtf_brdr_Outset) break;
      const auto type = static_cast<TRVRTFBorderType>(Value);
      auto setType = [type](TRVRTFBorderType& t, int& w) {
        t = type;
        // A type word without a width would give a border of no thickness, so 10 twips are
        // assumed. A width read earlier is kept, and one read later replaces the 10.
        if (type != rtf_brdr_None && w == 0) w = 10;
      };
      // The first type word of a side wins; a side already typed keeps its type (and the other
      // sides stay as they are).
      if (TRVRTFBorderSide* side = CurrentBorderSide()) {
        // Only a single side keeps its first type. The character border and the four sides set
        // together take each new type word, so there the last one counts.
        if (side->FBorderType == rtf_brdr_None) setType(side->FBorderType, side->FWidthTw);
      } else if (character)
        setType(chr.FBorderType, chr.FBorderWidthTw);
      else if (para)
        allParaSides([&](TRVRTFBorderSide& s) { setType(s.FBorderType, s.FWidthTw); });
      break;
    }
    // Paragraphs also accept rtf_side_All, which rows and cells do not. A value out of range still
    // selects the paragraph border but leaves its current side as it was.
    case 59:
      st.FCurrentBorderType = rtf_bt_Para;
      if (Value >= rtf_side_Left && Value <= rtf_side_All)
        st.ParaProps()->FCurBorderSide = static_cast<TRVRTFSide>(Value);
      break;
    case 60:
      if (TRVRTFBorderSide* side = CurrentBorderSide())
        side->FWidthTw = Value;
      else if (character)
        chr.FBorderWidthTw = Value;
      else if (para)
        allParaSides([&](TRVRTFBorderSide& s) { s.FWidthTw = Value; });
      break;
    case 61: {
      TColor color = clNone;
      // The colour goes to a local variable first, so a failed lookup leaves the border colour
      // unchanged.
      if (!GetTableColor(Value, color)) break;
      if (TRVRTFBorderSide* side = CurrentBorderSide())
        side->FColor = color;
      else if (character)
        chr.FBorderColor = color;
      else if (para)
        allParaSides([&](TRVRTFBorderSide& s) { s.FColor = color; });
      break;
    }
    case 62:
      if (TRVRTFBorderSide* side = CurrentBorderSide())
        side->FSpaceTw = Value;
      else if (character)
        chr.FBorderSpacingTw = Value;
      else if (para)
        allParaSides([&](TRVRTFBorderSide& s) { s.FSpaceTw = Value; });
      break;
    default: return rtf_ec_BadTable;
  }
  return rtf_ec_OK;
}

// The nesting is brought up to date first, so that the table of this cell is open before its last
// paragraph ends. CellEnd follows the paragraph end, and is not sent when that fails.
TRVRTFErrorCode TRVRTFReader::EndCell() {
  UpdateTableNesting(true);
  FEndingCell = true;
  const TRVRTFErrorCode ec = AppendChar(13, true, true);
  // Cleared before the error check, so that the flag does not stay set after a failure.
  FEndingCell = false;
  if (ec != rtf_ec_OK) return ec;
  Position = rtf_ts_NewPara;
  DoTable(rvf_tbl_CellEnd);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndRow() {
  // Done before any event, so that a handler sees the finished cells: no open cell at the end, and
  // shading already blended into the colours.
  FinalizeCells(*FRTFState->RowProps());
  UpdateTableNesting(true);
  // Text between the last cell and the row end belongs to no cell.
  Text.clear();
  TextW.clear();
  FRunParts.clear();
  DoTable(rvf_tbl_RowEnd);
  return rtf_ec_OK;
}

// Turns the cells as read into the cells of the row. It may run again on the same definitions,
// since each step clears its own flag: a second pass would otherwise delete a real cell or blend a
// colour that is already blended.
void TRVRTFReader::FinalizeCells(TRVRTFRowProperties& Row) {
  TRVRTFCellPropsList& cells = *Row.EditCellProps();
  if (Row.AssumedLastCell) {
    // Three boundary words leave four cells, the fourth opened for words that never came; without
    // this the row would have a cell too many.
    if (cells.Count() > 0) cells.Delete(cells.Count() - 1);
    Row.AssumedLastCell = false;
  }
  if (Row.NewCellProps) {
    for (int i = 0; i < cells.Count(); ++i) {
      TRVRTFCellProperties& cell = *cells.Get(i);
      if (cell.Shading <= 0) continue;
      // The paragraph's shading rule is the cell's: no colour is white, then the blend.
      TRVRTFParaProperties blend;
      blend.FColor = cell.FColor;
      blend.ForeColor = cell.ForeColor;
      blend.Shading = cell.Shading;
      blend.Finalize();
      cell.FColor = blend.FColor;
    }
    Row.NewCellProps = false;
  }
}

// The first switch deals with row and cell ends and with paragraph settings and returns; the
// second changes the row or its last cell. Enumeration values out of range leave the old value in
// place, and lengths are bounded before they are stored.
TRVRTFErrorCode TRVRTFReader::ApplyTableProperty(int Idx, int Value) {
  using namespace rvrtftables_detail;
  TRVRTFReaderState& st = *FRTFState;
  TRVRTFParaProperties& para = *st.ParaProps();
  switch (Idx) {
    case 146: return EndRow();
    case 147: return EndCell();
    case 148:
      para.FInTable = true;
      // Only a level of 0 is raised: a paragraph already set to level 2 stays there.
      if (para.FNestingLevel == 0) para.FNestingLevel = 1;
      return rtf_ec_OK;
    case 149:
      // Tables nested deeper than the program lays out end the read (the file is refused).
      if (Value > MaxTableNesting) {
        RVNoteReadRefusal(TRVReadRefusal::TooDeep);
        return rtf_ec_StackOverflow;
      }
      // A negative level counts as 0. Level 0 does not clear FInTable; only a positive level
      // touches it.
      para.FNestingLevel = std::max(Value, 0);
      if (Value > 0) para.FInTable = true;
      return rtf_ec_OK;
    case 189: para.NoTableEv = true; return rtf_ec_OK;
    default: break;
  }
  TRVRTFRowProperties& row = *st.RowProps();
  switch (Idx) {
    case 150: row.FLastRow = true; break;
    case 152:
      if (Value >= rtf_al_Left && Value <= rtf_al_Center) row.FAlignment = static_cast<TRVRTFAlignment>(Value);
      row.FAlignmentDefined = true;
      break;
    case 153: row.FGapHTw = Length(Value); break;
    case 154: row.FLeftTw = Length(Value); break;
    // The sign is dropped: -300 and 300 both store 300.
    case 155: row.FHeightTw = Length(Value < 0 ? Negated(Value) : Value); break;
    case 156: row.FHeading = true; break;
    // Padding and spacing words come left, right, top, bottom; the arrays go by side.
    case 157: row.FPaddingTw[rtf_side_Left] = Length(Value); break;
    case 158: row.FPaddingTw[rtf_side_Right] = Length(Value); break;
    case 159: row.FPaddingTw[rtf_side_Top] = Length(Value); break;
    case 160: row.FPaddingTw[rtf_side_Bottom] = Length(Value); break;
    // Unit 3 is twips. With another unit the amount stays in the array but is marked as not to be
    // used, so readers of the array must check the flag; amount and unit may come in either order.
    case 161: row.FUsePadding[rtf_side_Left] = Value == 3; break;
    case 162: row.FUsePadding[rtf_side_Right] = Value == 3; break;
    case 163: row.FUsePadding[rtf_side_Top] = Value == 3; break;
    case 164: row.FUsePadding[rtf_side_Bottom] = Value == 3; break;
    case 165: row.FSpacingTw[rtf_side_Left] = Length(Value); break;
    case 166: row.FSpacingTw[rtf_side_Right] = Length(Value); break;
    case 167: row.FSpacingTw[rtf_side_Top] = Length(Value); break;
    case 168: row.FSpacingTw[rtf_side_Bottom] = Length(Value); break;
    case 169: row.FUseSpacing[rtf_side_Left] = Value == 3; break;
    case 170: row.FUseSpacing[rtf_side_Right] = Value == 3; break;
    case 171: row.FUseSpacing[rtf_side_Top] = Value == 3; break;
    case 172: row.FUseSpacing[rtf_side_Bottom] = Value == 3; break;
    case 173: row.FBestWidth = row.InvertWidth ? Negated(Length(Value)) : Length(Value); break;
    case 174: ApplyWidthUnit(row.InvertWidth, row.FBestWidth, Value); break;
    case 175: row.FKeepTogether = true; break;
    case 176:
    case 177: {
      TRVRTFCellMerge& merge = Idx == 176 ? LastCell()->FVMerge : LastCell()->FHMerge;
      // The first cell of a merged range stays the first, whatever comes later, while a merged
      // cell can still become a first one.
      if (merge != rtf_cm_First && (Value == rtf_cm_First || Value == rtf_cm_Merged))
        merge = static_cast<TRVRTFCellMerge>(Value);
      break;
    }
    case 178:
      if (Value == rtf_ctf_TopDown || Value == rtf_ctf_BottomUp)
        LastCell()->FTextFlow = static_cast<TRVRTFCellTextFlow>(Value);
      break;
    case 179: {
      TRVRTFCellProperties* cell = LastCell();
      cell->FBestWidth = cell->InvertWidth ? Negated(Length(Value)) : Length(Value);
      break;
    }
    case 180: {
      TRVRTFCellProperties* cell = LastCell();
      ApplyWidthUnit(cell->InvertWidth, cell->FBestWidth, Value);
      break;
    }
    case 181: {
      TRVRTFCellProperties* cell = LastCell();
      // An entry of the colour table without components holds clWindowText, the automatic text
      // colour. As a background that means no fill, hence clNone.
      if (GetTableColor(Value, cell->FColor) && cell->FColor == clWindowText) cell->FColor = clNone;
      break;
    }
    case 182: GetTableColor(Value, LastCell()->ForeColor); break;
    case 183: LastCell()->Shading = Value; break;
    case 184:
      if (Value >= rtf_val_Top && Value <= rtf_val_Center) LastCell()->FVAlign = static_cast<TRVRTFVAlign>(Value);
      break;
    case 185: {
      // The boundary closes the open cell, and a new one is opened for the words that follow: the
      // first boundary of a row takes the list from one cell to two. LastCell works on this same
      // list, because the call here has already made it the row's own. At the cap nothing is
      // opened, and the cleared flag keeps FinalizeCells from deleting the last real cell.
      TRVRTFCellPropsList& cells = *row.EditCellProps();
      LastCell()->FRightBoundaryTw = Length(Value);
      // Each copy of the state copies the row, so its cells are capped: past the cap the last
      // cell is a real one and takes the boundaries (and cell words) of those that do not fit.
      if (cells.Count() < MaxCellCount) {
        cells.AddNew();
        row.AssumedLastCell = true;
      } else
        row.AssumedLastCell = false;
      break;
    }
    case 186:
      st.FCurrentBorderType = rtf_bt_Row;
      if (Value >= rtf_side_Left && Value <= rtf_side_Bottom) row.FCurBorderSide = static_cast<TRVRTFSide>(Value);
      break;
    // Border words that follow are read and dropped until another word selects a target; otherwise
    // they would change the border selected before.
    case 187: st.FCurrentBorderType = rtf_bt_Other; break;
    case 188:
      st.FCurrentBorderType = rtf_bt_Cell;
      if (Value >= rtf_side_Left && Value <= rtf_side_Bottom)
        LastCell()->FCurBorderSide = static_cast<TRVRTFSide>(Value);
      break;
    // Words 191 to 193 give pixels, 194 to 196 the same three values unscaled. A width of 10
    // pixels becomes 150 twips, while 0 or -50 passes unscaled; the height in 192 is scaled
    // whatever its sign. These words do not consult InvertWidth, and each marks the row with
    // ViroZereSpecial.
    case 191:
      LastCell()->FBestWidth = PixelsToTwips(Value);
      row.ViroZereSpecial = true;
      break;
    case 192:
      LastCell()->BestHeightTw = Length(Saturated(static_cast<long long>(Value) * 15));
      row.ViroZereSpecial = true;
      break;
    case 193:
      row.FBestWidth = PixelsToTwips(Value);
      row.ViroZereSpecial = true;
      break;
    case 194:
      LastCell()->FBestWidth = Length(Value);
      row.ViroZereSpecial = true;
      break;
    case 195:
      LastCell()->BestHeightTw = Length(Value);
      row.ViroZereSpecial = true;
      break;
    case 196:
      row.FBestWidth = Length(Value);
      row.ViroZereSpecial = true;
      break;
    default: return rtf_ec_BadTable;
  }
  return rtf_ec_OK;
}
