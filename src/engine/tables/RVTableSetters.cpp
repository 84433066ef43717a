// Table, cell and row property setters. While the table lies in an editor's document a change
// goes through the editor's item-property undo (set by name through the published-property
// registry, the old value recorded), so the user can undo it; in any other document the value is
// set by name; outside a document the write accessor stores it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVPropOrdinals.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVGraphicHolder.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableUndo.h"

namespace rvtablesetters_detail {

// By accessor index: the names of the colour properties (in TRVTableColorProperty order) and of
// the integer properties.
constexpr const char16_t* ColorNames[RVTableColorPropertyCount] = {u"Color",
                                                                   u"BorderColor",
                                                                   u"BorderLightColor",
                                                                   u"CellBorderColor",
                                                                   u"CellBorderLightColor",
                                                                   u"HeadingRowColor",
                                                                   u"LastRowColor",
                                                                   u"OddRowsColor",
                                                                   u"EvenRowsColor",
                                                                   u"FirstColumnColor",
                                                                   u"LastColumnColor",
                                                                   u"OddColumnsColor",
                                                                   u"EvenColumnsColor",
                                                                   u"VRuleColor",
                                                                   u"HRuleColor",
                                                                   u"CellOverrideColor"};
// An index here must name the same property as that index in FIntegerProperties, because
// SetIntegerProperty uses one Index for both: 1 routes "ColBandSize" and, outside a document,
// writes FIntegerProperties[1].
constexpr const char16_t* IntegerNames[3] = {u"RowBandSize", u"ColBandSize", u"HeadingRowCount"};

// Sets a published integer (ordinal) property of Object by name.
void SetOrdByName(TPersistent& Object, const TRVUnicodeString& Name, int Value) {
  // The lookup is by text, so a name that finds no ordinal property shows up only at run time, as
  // the exception below. Names passed here have to match the published names exactly.
  const TPropInfo* Prop = Object.ClassInfo().FindProperty(Name);
  if (!RVHasOrdinal(Prop)) throw EViroZereError("Undo error");
  RVSetOrdinal(Prop, Object, Value);
}

// The string counterpart of SetOrdByName. A property that exists but has no string writer is
// refused just like an unknown name, so a call that returns has handed the value to the writer.
void SetStrByName(TPersistent& Object, const TRVUnicodeString& Name, const TRVUnicodeString& Value) {
  const TPropInfo* Prop = Object.ClassInfo().FindProperty(Name);
  if (!Prop || !Prop->SetStr) throw EViroZereError("Undo error");
  Prop->SetStr(Object, Value);
}

// The ordinal is narrowed to int, the form in which the setters pass colours, enumerations and
// option sets. That makes one integer comparison enough to detect an unchanged value of any of
// these types.
int GetOrdByName(TPersistent& Object, const TRVUnicodeString& Name) {
  const TPropInfo* Prop = Object.ClassInfo().FindProperty(Name);
  if (!RVHasOrdinal(Prop)) throw EViroZereError("Undo error");
  return static_cast<int>(RVGetOrdinal(Prop, Object));
}

}  // namespace rvtablesetters_detail

namespace rvts = rvtablesetters_detail;

// ---- the property path -------------------------------------------------------------------------

void TRVTableItemInfo::WithoutInserted(const std::function<void()>& Change) {
  // Runs Change with rvtsInserted switched off. A write accessor reached by name inside Change
  // then gets false from SetIntPropertyRouted and stores the value; with the flag still on it
  // would route the same change again and never reach the store.
  const bool WasInserted = FState.Contains(rvtsInserted);
  FState.Exclude(rvtsInserted);
  // The flag comes back in a destructor, so it is restored even when Change throws, as the by-name
  // helpers can. In a nested call WasInserted is false, so the inner level restores nothing and
  // the flag stays off until the outermost call ends.
  struct TRestore {
    TRVTableItemInfo* Table;
    bool WasInserted;
    ~TRestore() {
      if (WasInserted) Table->FState.Include(rvtsInserted);
    }
  } Restore{this, WasInserted};
  Change();
}

// Changes one ordinal property of the table by name. With an editor, the editor's item-property
// routine makes the change together with its undo record; without one the registry writes the
// value directly. Both paths end in Changed(), while only the editor path invalidates the
// document.
void TRVTableItemInfo::SetPropertyWithUndo(const TRVUnicodeString& PropName, int Value, bool AffectSize,
                                           bool AffectWidth) {
  // An unchanged value opens no undo step.
  if (rvts::GetOrdByName(*this, PropName) == Value) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    // The cell editor's steps go into the owner's list before this one.
    MergeInplaceUndo(false);
    const int ItemNo = GetMyItemNo();
    WithoutInserted([&] {
      // The sequence has to be open before the record is made, so that the record falls under the
      // table undo type named here.
      Data->BeginUndoSequence(rvutTable, true);
      Data->Do_ModifyItemIntProperty(ItemNo, this, PropName, Value, AffectSize, AffectWidth,
                                     &TRVUndoModifyItemIntProperty::Make);
    });
    InvalidateDocument();
  } else {
    WithoutInserted([&] { rvts::SetOrdByName(*this, PropName, Value); });
  }
  Changed();
}

// Decides between the property path and a plain store. False means nothing was done and the caller
// must write its own field; true means the request was dealt with, including the case where the
// value was already set and no undo step was opened.
bool TRVTableItemInfo::SetIntPropertyRouted(const char16_t* PropName, int Value, bool AffectSize, bool AffectWidth) {
  // All three conditions are needed: a table can have the flag but no rows, or rows that belong to
  // no document yet. The order matters too, since FRows is tested before it is dereferenced.
  if (!FState.Contains(rvtsInserted) || !FRows || !FRows->FMainRVData) return false;
  SetPropertyWithUndo(PropName, Value, AffectSize, AffectWidth);
  // What an open cell editor shows of the table's properties.
  const std::u16string_view Name(PropName);
  // The string_view makes these comparisons work on the text; comparing the char16_t pointers
  // would depend on where each literal is stored. Other property names need no extra refresh here.
  if (Name == u"CellHPadding" || Name == u"CellVPadding")
    UpdateInplacePaddings();
  else if (Name == u"Opacity")
    UpdateInplaceColor();
  return true;
}

// The cell version of SetPropertyWithUndo. The property is looked up on the cell object, but the
// undo record is tied to the table's item number, so the row and column have to be added to it. A
// negative ItemNo asks for the number to be looked up here.
void TRVTableItemInfo::SetCellPropertyWithUndo(int ItemNo, const TRVUnicodeString& PropName, bool AffectSize,
                                               bool AffectWidth, int Row, int Col, int Value) {
  TRVTableCellData* Cell = GetCells(Row, Col);
  if (!Cell) throw EViroZereError("Invalid row or column index");
  // This comparison reads the cell's current value, so a caller that has already stored the new
  // value in the cell would end here with no record made. SetCellOptions has to put the old set
  // back for this reason.
  if (rvts::GetOrdByName(*Cell, PropName) == Value) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    MergeInplaceUndo(false);
    if (ItemNo < 0) ItemNo = GetMyItemNo();
    WithoutInserted([&] {
      Data->BeginUndoSequence(rvutTableCell, true);
      // The factory passed as the last argument decides the record's class, and the cast checks
      // it. If no record of that class comes back, the position is simply not filled in; the
      // property change itself does not depend on it.
      if (auto* U = dynamic_cast<TRVUndoModifyCellIntProperty*>(Data->Do_ModifyItemIntProperty(
              ItemNo, Cell, PropName, Value, AffectSize, AffectWidth, &TRVUndoModifyCellIntProperty::Make))) {
        U->Row = Row;
        U->Col = Col;
      }
    });
  } else {
    WithoutInserted([&] { rvts::SetOrdByName(*Cell, PropName, Value); });
  }
  Changed();
}

// Follows the same steps as SetCellPropertyWithUndo for text properties, with a string record and
// no size flags, so a text change does not announce a new cell size.
void TRVTableItemInfo::SetCellStrPropertyWithUndo(int ItemNo, const TRVUnicodeString& PropName, int Row, int Col,
                                                  const TRVUnicodeString& Value) {
  TRVTableCellData* Cell = GetCells(Row, Col);
  if (!Cell) throw EViroZereError("Invalid row or column index");
  // Equality can be tested only if the property is found and has a string reader. Otherwise the
  // call goes on to the write, where SetStrByName throws for an unknown name when there is no
  // editor.
  if (const TPropInfo* Prop = Cell->ClassInfo().FindProperty(PropName);
      Prop && Prop->GetStr && Prop->GetStr(*Cell) == Value)
    return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    MergeInplaceUndo(false);
    if (ItemNo < 0) ItemNo = GetMyItemNo();
    WithoutInserted([&] {
      Data->BeginUndoSequence(rvutTableCell, true);
      if (auto* U = dynamic_cast<TRVUndoModifyCellStrProperty*>(
              Data->Do_ModifyItemStrProperty(ItemNo, Cell, PropName, Value, &TRVUndoModifyCellStrProperty::Make))) {
        U->Row = Row;
        U->Col = Col;
      }
    });
  } else {
    WithoutInserted([&] { rvts::SetStrByName(*Cell, PropName, Value); });
  }
  Changed();
}

// ---- table properties --------------------------------------------------------------------------

void TRVTableItemInfo::SetColor(TRVTableColorProperty ColorType, TColor Value) {
  // Inside a document the value is written by name, and FColors is assigned here only when routing
  // declined. The range test below relies on the enumeration order: the eight colours from
  // HeadingRowColor (5) to EvenColumnsColor (12) count, as does Color (0), while BorderColor (1)
  // and VRuleColor (13) cause no refresh.
  if (!SetIntPropertyRouted(rvts::ColorNames[ColorType], static_cast<int>(Value), false, false))
    FColors[ColorType] = Value;
  // The colours a cell can show (not the border, rule and override colours).
  if (ColorType == rvtcColor || (ColorType >= rvtcHeadingRowColor && ColorType <= rvtcEvenColumnsColor))
    UpdateInplaceColor();
}

// Index must be 0 to 2, the extent of IntegerNames. The colour of an open cell editor is refreshed
// on both paths, after the new value is in place, so that it is computed from the new setting.
void TRVTableItemInfo::SetIntegerProperty(int Index, int Value) {
  if (!SetIntPropertyRouted(rvts::IntegerNames[Index], Value, false, false))
    FIntegerProperties[static_cast<std::size_t>(Index)] = Value;
  UpdateInplaceColor();
}

void TRVTableItemInfo::SetCellPadding(TRVStyleLength Value) {
  // Each accessor takes its own path: two undo records inside an editor.
  SetCellHPadding(Value);
  SetCellVPadding(Value);
}

// Handles the four sides as one value: a call that changes only Left still makes one record
// holding all four old sides. The sides are written straight into FVisibleBorders, not by name, so
// the record has to be filled before the assignments below.
void TRVTableItemInfo::SetTableVisibleBorders(bool Left, bool Top, bool Right, bool Bottom) {
  TRVBooleanRect* Sides = FVisibleBorders.get();
  if (Sides->Left == Left && Sides->Top == Top && Sides->Right == Right && Sides->Bottom == Bottom) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    Data->BeginUndoSequence(rvutTable, true);
    if (auto* U = static_cast<TRVUndoModifyVisibleBorders*>(
            RVTableAddUndo(Data, &TRVUndoModifyVisibleBorders::Make, GetMyItemNo(), false, false))) {
      // Row and column -1 mark the record as belonging to the table itself; SetCellVisibleBorders
      // uses the same record class with real indices.
      U->Row = U->Col = -1;
      U->Left = Sides->Left;
      U->Top = Sides->Top;
      U->Right = Sides->Right;
      U->Bottom = Sides->Bottom;
    }
  }
  Sides->Left = Left;
  Sides->Top = Top;
  Sides->Right = Right;
  Sides->Bottom = Bottom;
  Changed();
}

// Stores, replaces or clears the picture without recording undo. A null or empty graphic means
// clear. FBackground exists only while it has something to hold, so it is created on the first
// real picture and may be gone when this returns; callers must not keep a pointer to it across the
// call.
void TRVTableItemInfo::AssignBackgroundImage(TGraphic* Graphic, bool Copy) {
  // Handing the table its own picture must stop here, before AssignImage replaces the image that
  // Graphic points to. Null is let through because it is the request to clear.
  if (Graphic && Graphic == GetBackgroundImage()) return;
  if (Graphic && !Graphic->GetEmpty()) {
    if (!FBackground) FBackground = std::make_unique<TRVBackground>(false, nullptr);
    FBackground->AssignImage(Graphic, FRows ? FRows->FMainRVData : nullptr, Copy, nullptr);
  } else if (FBackground) {
    FBackground->FreeImage();
  }
  // Removing the picture does not always remove the object: when Empty() is false after FreeImage,
  // for instance because a style is still set, the background stays.
  if (FBackground && FBackground->Empty()) FBackground.reset();
  if (TCustomRVFormattedData* Doc = FRows && FRows->FMainRVData ? FRows->FMainRVData->AsFormattedData() : nullptr)
    Doc->ResetAniBackground();
}

void TRVTableItemInfo::SetBackgroundImage(TGraphic* Value) {
  TGraphic* Current = GetBackgroundImage();
  if (Value && Value == Current) return;
  // Clearing a table that has no picture changes nothing, so it must not reach Changed() and mark
  // the table as modified.
  if (!Value && !Current) return;
  // Stored without undo: the picture record of the table sets the old picture back through this
  // very accessor, so recording here would record twice.
  AssignBackgroundImage(Value, true);
  Changed();
}

// Inside a document the first pass ends at the routed call. The rest runs when rvtsInserted is off
// or the table has no document, and that is where the style is really stored.
void TRVTableItemInfo::SetBackgroundStyle(TRVItemBackgroundStyle Value) {
  if (Value == GetBackgroundStyle()) return;
  if (SetIntPropertyRouted(u"BackgroundStyle", static_cast<int>(Value), false, false)) return;
  // A background object is created only for a style other than rvbsColor. A table without one
  // stays without one for rvbsColor, and the next line returns.
  if (!FBackground && Value != rvbsColor) FBackground = std::make_unique<TRVBackground>(false, nullptr);
  if (!FBackground) return;
  // The thumbnail is dropped before the style changes, so that one made for the old style is not
  // used with the new one.
  FBackground->FreeThumbnail();
  FBackground->SetItemBackStyle(Value);
  // With no picture and the style rvbsColor nothing is left to keep, so the object is released. A
  // picture keeps it alive even under rvbsColor.
  if (FBackground->EmptyImage() && Value == rvbsColor) FBackground.reset();
  if (TCustomRVFormattedData* Doc = FRows && FRows->FMainRVData ? FRows->FMainRVData->AsFormattedData() : nullptr)
    Doc->ResetAniBackground();
}

// ---- cell properties ---------------------------------------------------------------------------

void TRVTableItemInfo::AfterCellPropertyChange(int Row, int Col, bool Paddings, bool VAlign) {
  // The cell editor follows a change of the cell it edits (of any cell of the row for Col < 0).
  int EditedRow = -1, EditedCol = -1;
  // Both indices start at -1, so with no cell being edited the row test fails. With cell (2, 3) in
  // the editor, a call for (2, -1) or (2, 3) refreshes it, and a call for (2, 1) or (1, 3) does
  // not.
  GetEditedCell(EditedRow, EditedCol);
  if (EditedRow >= 0 && EditedRow == Row && (Col < 0 || EditedCol == Col)) {
    if (Paddings) UpdateInplacePaddings();
    if (VAlign) UpdateInplaceVAlign();
  }
  if (TCustomRVFormattedData* Doc = FRows && FRows->FMainRVData ? FRows->FMainRVData->AsFormattedData() : nullptr)
    Doc->ResetAniBackground();
}

// The flags say what the document has to recompute: a best height affects the item's size but not
// its width, while a best width affects both.
void TRVTableItemInfo::SetCellBestHeight(TRVStyleLength Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"BestHeight", true, false, Row, Col, Value);
}

void TRVTableItemInfo::SetCellBestWidth(TRVHTMLLength Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"BestWidth", true, true, Row, Col, Value);
}

// Rotation counts as a change of size and width. An open editor of this cell refreshes both its
// paddings and its vertical alignment, even if the rotation was already the requested one.
void TRVTableItemInfo::SetCellRotation(TRVDocRotation Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"Rotation", true, true, Row, Col, static_cast<int>(Value));
  AfterCellPropertyChange(Row, Col, true, true);
}

void TRVTableItemInfo::SetCellOptions(const TRVTableCellOptions& Value, int Row, int Col) {
  TRVTableCellData* Cell = GetCells(Row, Col);
  if (!Cell) throw EViroZereError("Invalid row or column index");
  // The set's ordinal as the registry reads and writes it.
  const TRVTableCellOptions Old = Cell->GetCellOptions();
  const int OldOrd = rvts::GetOrdByName(*Cell, u"Options");
  // The property path takes an int, so the new set is stored in the cell for a moment to let the
  // registry turn it into its ordinal.
  Cell->SetCellOptions(Value);
  const int NewOrd = rvts::GetOrdByName(*Cell, u"Options");
  // The old set must be back before SetCellPropertyWithUndo runs. Otherwise that method would find
  // the cell already equal to NewOrd and return without a record, and the old value would be lost
  // to undo.
  Cell->SetCellOptions(Old);
  if (NewOrd == OldOrd) return;
  SetCellPropertyWithUndo(-1, u"Options", true, true, Row, Col, NewOrd);
  AfterCellPropertyChange(Row, Col, true, true);
}

void TRVTableItemInfo::SetCellColor(TColor Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"Color", false, false, Row, Col, static_cast<int>(Value));
}

void TRVTableItemInfo::SetCellOpacity(TRVOpacity Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"Opacity", false, false, Row, Col, Value);
}

void TRVTableItemInfo::SetCellBackgroundStyle(TRVItemBackgroundStyle Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"BackgroundStyle", false, false, Row, Col, static_cast<int>(Value));
}

void TRVTableItemInfo::SetCellBorderColor(TColor Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"BorderColor", false, false, Row, Col, static_cast<int>(Value));
}

void TRVTableItemInfo::SetCellBorderLightColor(TColor Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"BorderLightColor", false, false, Row, Col, static_cast<int>(Value));
}

// Unlike the colour and opacity setters, this one passes true for AffectSize, and it refreshes
// only the alignment of an open cell editor, leaving the paddings alone.
void TRVTableItemInfo::SetCellVAlign(TRVCellVAlign Value, int Row, int Col) {
  SetCellPropertyWithUndo(-1, u"VAlign", true, false, Row, Col, static_cast<int>(Value));
  AfterCellPropertyChange(Row, Col, false, true);
}

void TRVTableItemInfo::SetCellBackgroundImageFileName(const TRVUnicodeString& Value, int Row, int Col) {
  SetCellStrPropertyWithUndo(-1, u"BackgroundImageFileName", Row, Col, Value);
}

// GetVisibleBorders gives access to the cell's own rectangle, so the assignments at the end change
// the cell directly. The old sides must therefore be in the record first.
void TRVTableItemInfo::SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom, int Row, int Col) {
  TRVTableCellData* Cell = GetCells(Row, Col);
  if (!Cell) throw EViroZereError("Invalid row or column index");
  TRVBooleanRect* Sides = Cell->GetVisibleBorders();
  if (Sides->Left == Left && Sides->Top == Top && Sides->Right == Right && Sides->Bottom == Bottom) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    Data->BeginUndoSequence(rvutTableCell, true);
    if (auto* U = static_cast<TRVUndoModifyVisibleBorders*>(
            RVTableAddUndo(Data, &TRVUndoModifyVisibleBorders::Make, GetMyItemNo(), false, false))) {
      U->Row = Row;
      U->Col = Col;
      U->Left = Sides->Left;
      U->Top = Sides->Top;
      U->Right = Sides->Right;
      U->Bottom = Sides->Bottom;
    }
  }
  Sides->Left = Left;
  Sides->Top = Top;
  Sides->Right = Right;
  Sides->Bottom = Bottom;
  Changed();
}

// The undoable way to change the table's picture. It records the old picture and then lets
// SetBackgroundImage store the new one; undo uses that inner accessor, so the recording has to
// stay in this outer method.
void TRVTableItemInfo::SetTableBackgroundImage(TGraphic* Value) {
  TGraphic* Current = GetBackgroundImage();
  if (Value && Value == Current) return;
  if (!Value && !Current) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    Data->BeginUndoSequence(rvutTable, true);
    if (auto* U = static_cast<TRVUndoModifyBackgroundImage*>(
            RVTableAddUndo(Data, &TRVUndoModifyBackgroundImage::Make, GetMyItemNo(), false, false))) {
      U->Row = U->Col = -1;
      // When there was no picture, or an empty one, the record is still added but its
      // GraphicHolder stays unset.
      if (Current && !Current->GetEmpty() && GraphicHandler)
        if (std::unique_ptr<TGraphic> Copy = GraphicHandler->CreateGraphic(Current->ClassType())) {
          // The copy is taken while Current is still alive, since SetBackgroundImage at the end
          // replaces or frees it. After release() the holder keeps the copy, and this function
          // must not delete it.
          Copy->Assign(Current);
          TRVDataRootProperties* Props = Data->GetRootProperties();
          U->GraphicHolder = std::make_unique<TRVGraphicHolder>(Props ? Props->GetGraphicCache() : nullptr);
          U->GraphicHolder->SetGraphic(Copy.release());
        }
    }
  }
  SetBackgroundImage(Value);
}

void TRVTableItemInfo::SetCellBackgroundImage(TGraphic* Value, int Row, int Col) {
  TRVTableCellData* Cell = GetCells(Row, Col);
  if (!Cell) throw EViroZereError("Invalid row or column index");
  TGraphic* Current = Cell->GetBackgroundImage();
  // One comparison covers both the same picture and null over null. Unlike the table's version, an
  // open cell editor's undo steps are merged before the record is added.
  if (Value == Current) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    MergeInplaceUndo(false);
    Data->BeginUndoSequence(rvutTableCell, true);
    if (auto* U = static_cast<TRVUndoModifyBackgroundImage*>(
            RVTableAddUndo(Data, &TRVUndoModifyBackgroundImage::Make, GetMyItemNo(), false, false))) {
      U->Row = Row;
      U->Col = Col;
      // The record keeps a copy: the cell's own picture goes with the cell's next change.
      if (Current && !Current->GetEmpty() && GraphicHandler)
        if (std::unique_ptr<TGraphic> Copy = GraphicHandler->CreateGraphic(Current->ClassType())) {
          Copy->Assign(Current);
          TRVDataRootProperties* Props = Data->GetRootProperties();
          U->GraphicHolder = std::make_unique<TRVGraphicHolder>(Props ? Props->GetGraphicCache() : nullptr);
          U->GraphicHolder->SetGraphic(Copy.release());
        }
    }
  }
  Cell->SetBackgroundImage(Value);
  Changed();
}

// ---- row properties ----------------------------------------------------------------------------

void TRVTableItemInfo::SetRowVAlign(TRVCellVAlign Value, int Row) {
  // Row fields are written directly, so each row setter fills its own record with the old value
  // before the assignment. Row must be a valid index, because the result of GetRow is used without
  // a test.
  TRVTableRow* R = FRows->GetRow(Row);
  if (R->FVAlign == Value) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    MergeInplaceUndo(false);
    Data->BeginUndoSequence(rvutTableRow, true);
    if (auto* U =
            static_cast<TRVUndoRowVAlign*>(RVTableAddUndo(Data, &TRVUndoRowVAlign::Make, GetMyItemNo(), false, true))) {
      U->Row = Row;
      U->OldVAlign = R->FVAlign;
    }
  }
  R->FVAlign = Value;
  // Column -1 makes the refresh apply to whichever cell of this row is being edited, because the
  // row's alignment can reach any of them.
  AfterCellPropertyChange(Row, -1, false, true);
}

// Page breaking changes nothing that an open cell editor shows, so no refresh follows the
// assignment; this also holds for SetRowKeepTogether.
void TRVTableItemInfo::SetRowPageBreakBefore(bool Value, int Row) {
  TRVTableRow* R = FRows->GetRow(Row);
  if (R->FPageBreakBefore == Value) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    MergeInplaceUndo(false);
    Data->BeginUndoSequence(rvutTableRow, true);
    if (auto* U = static_cast<TRVUndoRowPageBreakBefore*>(
            RVTableAddUndo(Data, &TRVUndoRowPageBreakBefore::Make, GetMyItemNo(), false, true))) {
      U->Row = Row;
      U->OldValue = R->FPageBreakBefore;
    }
  }
  R->FPageBreakBefore = Value;
}

void TRVTableItemInfo::SetRowKeepTogether(bool Value, int Row) {
  TRVTableRow* R = FRows->GetRow(Row);
  if (R->FKeepTogether == Value) return;
  if (TRVEditRVData* Data = GetEditRVData()) {
    MergeInplaceUndo(false);
    Data->BeginUndoSequence(rvutTableRow, true);
    if (auto* U = static_cast<TRVUndoRowKeepTogether*>(
            RVTableAddUndo(Data, &TRVUndoRowKeepTogether::Make, GetMyItemNo(), false, true))) {
      U->Row = Row;
      U->OldValue = R->FKeepTogether;
    }
  }
  R->FKeepTogether = Value;
}

// ---- copying -----------------------------------------------------------------------------------

void TRVTableItemInfo::AssignCellAttributesWithUndo(int Row, int Col, TRVTableCellData* SourceCell, bool IncludeSize,
                                                    int DivColSpan, int DivRowSpan) {
  // Copies the look of SourceCell to one cell. A missing cell on either side, such as a position
  // covered by a merge, is skipped silently, whereas the single-property setters throw. Without an
  // editor the cell copies everything itself; with one, each part goes through a path that records
  // it.
  TRVTableCellData* Cell = GetCells(Row, Col);
  TRVEditRVData* Data = GetEditRVData();
  if (!Cell || !SourceCell) return;
  if (!Data) {
    Cell->AssignAttributesFrom(SourceCell, IncludeSize, DivColSpan, DivRowSpan);
    Changed();
    return;
  }
  // Borders, picture and texts cannot travel in the integer list built below, so each goes through
  // its own setter, which leaves no record for a part that is already equal.
  TRVBooleanRect* Sides = SourceCell->GetVisibleBorders();
  SetCellVisibleBorders(Sides->Left, Sides->Top, Sides->Right, Sides->Bottom, Row, Col);
  SetCellBackgroundImage(SourceCell->GetBackgroundImage(), Row, Col);
  SetCellStrPropertyWithUndo(-1, u"BackgroundImageFileName", Row, Col, SourceCell->GetBackgroundImageFileName());
  SetCellStrPropertyWithUndo(-1, u"Hint", Row, Col, SourceCell->GetHint());
  SetCellStrPropertyWithUndo(-1, u"Tag", Row, Col, SourceCell->GetTag());
  // The remaining attributes are collected as Name=number lines and applied in one call with one
  // record: eight properties, or ten when the size is included. The names must be published
  // ordinals, or GetOrdByName throws.
  TStringList List;
  for (const char16_t* Name : {u"Color", u"BorderColor", u"Opacity", u"BorderLightColor", u"VAlign", u"BackgroundStyle",
                               u"Rotation", u"Options"})
    List.Add(TRVUnicodeString(Name) + u"=" + IntToStr(rvts::GetOrdByName(*SourceCell, Name)));
  if (IncludeSize) {
    // A cell that is split shares its size among the parts: a width of 300 with DivColSpan 3 gives
    // 100, and a percentage of -50 with DivColSpan 2 gives -25. The division drops the remainder,
    // and max() turns a divisor of 0 into 1.
    List.Add(u"BestWidth=" + IntToStr(SourceCell->GetBestWidth() / std::max(DivColSpan, 1)));
    List.Add(u"BestHeight=" + IntToStr(SourceCell->GetBestHeight() / std::max(DivRowSpan, 1)));
  }
  const int ItemNo = GetMyItemNo();
  WithoutInserted([&] {
    Data->BeginUndoSequence(rvutTableCell, true);
    if (auto* U = dynamic_cast<TRVUndoModifyCellIntProperties*>(Data->Do_ModifyItemIntProperties(
            ItemNo, Cell, &List, IncludeSize, IncludeSize, &TRVUndoModifyCellIntProperties::Make))) {
      U->Row = Row;
      U->Col = Col;
    }
  });
  Changed();
}

// Copies table-level properties only; rows and cells are untouched. Values that have a setter go
// through it, so they follow this table's own state, while plain fields such as the text
// separators are assigned directly. Copying from itself or from null does nothing.
void TRVTableItemInfo::AssignProperties(TRVTableItemInfo* Source) {
  if (!Source || Source == this) return;
  FOptions = Source->FOptions;
  FPrintOptions = Source->FPrintOptions;
  SetBestWidth(Source->GetBestWidth());
  SetBackgroundImage(Source->GetBackgroundImage());
  SetBackgroundStyle(Source->GetBackgroundStyle());
  FBackgroundImageFileName = Source->FBackgroundImageFileName;
  SetHeadingRowCount(Source->GetHeadingRowCount());
  FTextRowSeparator = Source->FTextRowSeparator;
  FTextColSeparator = Source->FTextColSeparator;
  SetBorderWidth(Source->GetBorderWidth());
  SetBorderStyle(Source->GetBorderStyle());
  SetBorderVSpacing(Source->GetBorderVSpacing());
  SetBorderHSpacing(Source->GetBorderHSpacing());
  SetCellBorderWidth(Source->GetCellBorderWidth());
  SetOpacity(Source->GetOpacity());
  SetCellHPadding(Source->GetCellHPadding());
  SetCellVPadding(Source->GetCellVPadding());
  SetCellBorderStyle(Source->GetCellBorderStyle());
  SetVRuleWidth(Source->GetVRuleWidth());
  SetHRuleWidth(Source->GetHRuleWidth());
  SetCellVSpacing(Source->GetCellVSpacing());
  SetCellHSpacing(Source->GetCellHSpacing());
  SetVOutermostRule(Source->GetVOutermostRule());
  SetHOutermostRule(Source->GetHOutermostRule());
  SetRowBandSize(Source->GetRowBandSize());
  SetColBandSize(Source->GetColBandSize());
  // Relies on the colour enumeration running without gaps from 0 to RVTableColorPropertyCount - 1,
  // the same order that ColorNames is indexed by.
  for (int i = 0; i < RVTableColorPropertyCount; ++i) {
    const auto Type = static_cast<TRVTableColorProperty>(i);
    SetColor(Type, Source->GetColor(Type));
  }
}

// Converts the inherited part first, then the cells, then the table's own lengths. Without a style
// only the inherited step runs, since there is nothing to convert with.
void TRVTableItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) {
  TRVCustomTableItemInfo::ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  if (!ARVStyle) return;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) Cell->ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  // No undo: the whole document changes its units.
  WithoutInserted([&] {
    // Only the target unit is passed, so the unit being left has to come from ARVStyle. The style
    // must still be in its old units when this runs, and each length may be converted only once.
    const auto Conv = [&](TRVStyleLength v) { return ARVStyle->GetAsDifferentUnits(v, NewUnits); };
    SetBorderWidth(Conv(FBorderWidth));
    SetBorderVSpacing(Conv(FBorderVSpacing));
    SetBorderHSpacing(Conv(FBorderHSpacing));
    SetCellBorderWidth(Conv(FCellBorderWidth));
    SetCellHPadding(Conv(FCellHPadding));
    SetCellVPadding(Conv(FCellVPadding));
    SetVRuleWidth(Conv(FVRuleWidth));
    SetHRuleWidth(Conv(FHRuleWidth));
    SetCellVSpacing(Conv(FCellVSpacing));
    SetCellHSpacing(Conv(FCellHSpacing));
    // Only a positive best width is a length. Zero and percentages mean the same in any unit, so
    // -50 stays -50.
    if (FBestWidth > 0) SetBestWidth(Conv(FBestWidth));
  });
}

// Brings lengths into the range allowed for the style's units. Without a style the units are
// unknown and nothing is changed.
void TRVTableItemInfo::BoundLengths() {
  const TRVStyle* St = GetRVStyle();
  if (!St) return;
  const auto Bounded = [St](TRVStyleLength v) { return TRVStyle::BoundedLength(v, St->Units); };
  // A negative best width is a percentage of the width there is: ten times the whole is more than
  // any document asks for, and far beyond it the column widths overflow.
  constexpr int MaxPercent = 1000;
  // Percentages are limited from below: -2500 becomes -1000, while -50 stays. Zero and positive
  // values go through the ordinary length limit.
  const auto BoundedWidth = [&](TRVHTMLLength v) { return v < 0 ? std::max(v, -MaxPercent) : Bounded(v); };
  WithoutInserted([&] {
    // The setter is called only for a length that is out of range, so a table whose values are
    // fine goes through without any write. Switching rvtsInserted off keeps these corrections out
    // of the undo list.
    const auto Bound = [&](TRVStyleLength v, void (TRVTableItemInfo::*Set)(TRVStyleLength)) {
      if (Bounded(v) != v) (this->*Set)(Bounded(v));
    };
    // The best width is handled apart from the others because its negative values are percentages,
    // which the plain limit in Bound does not distinguish.
    if (BoundedWidth(GetBestWidth()) != GetBestWidth()) SetBestWidth(BoundedWidth(GetBestWidth()));
    Bound(GetBorderWidth(), &TRVTableItemInfo::SetBorderWidth);
    Bound(GetBorderVSpacing(), &TRVTableItemInfo::SetBorderVSpacing);
    Bound(GetBorderHSpacing(), &TRVTableItemInfo::SetBorderHSpacing);
    Bound(GetCellBorderWidth(), &TRVTableItemInfo::SetCellBorderWidth);
    Bound(GetCellHPadding(), &TRVTableItemInfo::SetCellHPadding);
    Bound(GetCellVPadding(), &TRVTableItemInfo::SetCellVPadding);
    Bound(GetVRuleWidth(), &TRVTableItemInfo::SetVRuleWidth);
    Bound(GetHRuleWidth(), &TRVTableItemInfo::SetHRuleWidth);
    Bound(GetCellVSpacing(), &TRVTableItemInfo::SetCellVSpacing);
    Bound(GetCellHSpacing(), &TRVTableItemInfo::SetCellHSpacing);
  });
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) {
        // A cell's width gets the percentage rule too, but its height is bounded as a plain
        // length. Positions without a cell are skipped.
        Cell->SetBestWidth(BoundedWidth(Cell->GetBestWidth()));
        Cell->SetBestHeight(Bounded(Cell->GetBestHeight()));
      }
}
