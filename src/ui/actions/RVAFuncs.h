// Routines the actions and their dialogs share: the two process-wide hooks (the clipboard
// commands of plain edit boxes, and every message box), colour names, popup placement on the
// screen, border and line widths, the units of small lengths, component lookup, the selection and
// the selected table cells, style-conversion handlers, the picture folder of an HTML save and
// dialog titles from captions, the table row page-break questions, HTML pasted through a scratch
// viewer and the numbered-sequence names of a document.
#pragma once

#include <functional>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyleTypes.h"
#include "platform/base/FreeNotify.h"
#include "platform/base/Persistent.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Types.h"
#include "ui/actions/RVAControlPanel.h"

class TCustomViroZere;
class TCustomViroZereEdit;
class TCustomRVItemInfo;
class TRVTableItemInfo;
class TRVStyle;
class TCanvas;

// ---- the two hooks ----------------------------------------------------------------------------

// The clipboard and undo commands of a plain edit box (a real edit box, or the edit field of an
// editable combo box) with the focus, by code: 0 can the hook handle Control; 1 is text selected
// (true for other controls); 2, 3 can paste (plain text on the clipboard); 4 can undo; 5 copy;
// 6 cut; 7, 8 paste; 9 undo; above 9 true.
bool EditControlCommand(TObject* Control, int Code);
extern std::function<bool(TObject* Control, int Code)> EditControlCommandProc;

// Shows a message box (text, caption, MB_ flags) and answers the button pressed. Every message
// box of the actions and dialogs goes through RVAMessageBoxProc (tests replace it).
int RVAMessageBox(const UnicodeString& Text, const UnicodeString& Caption, int Flags);
extern std::function<int(const UnicodeString& Text, const UnicodeString& Caption, int Flags)> RVAMessageBoxProc;

// ---- texts --------------------------------------------------------------------------------------

// "Transparent" for clNone, "Auto" for the window colours, the name of one of the panel's 40
// colours, else "RGB(r,g,b)" in decimal.
UnicodeString GetColorDisplayName(TColor Color, TRVAControlPanel* Panel);
// Deletes the first ampersand that is neither followed nor preceded by another one.
UnicodeString RemoveAccelChar(const UnicodeString& Caption);
// Deletes every ampersand and a trailing "..." (when more than two characters remain).
UnicodeString GetDialogTitleFromCaption(const UnicodeString& Caption);
UnicodeString TextToItemTag(const UnicodeString& Text);

// ---- popup placement --------------------------------------------------------------------------

// The work area of the screen holding P (its bounds widened by one pixel right and down), else
// of the primary screen.
TRect GetMonitorWorkArea(const TPoint& P);
// Moves a popup of the size at (X, Y) into the work area under (X, Y).
void FitPopupToWorkArea(int& X, int& Y, int Width, int Height);
// Places a popup below R, or above it when there is no room below.
void GetPopupPosBelowRect(int& X, int& Y, const TRect& R, int Height, int Width);

// ---- units and widths -----------------------------------------------------------------------------

TRVUnits GetSmallLengthUnits(TRVAControlPanel* Panel);
TRVUnits GetBorderWidthUnits(TRVAControlPanel* Panel);
// Entry Index of the border width list: pixels 1..8, or twips 5, 10, 15, 20, 30, 45, 60, 90, 120;
// with HasNone, entry 0 is 0 and the others shift by one.
int GetBorderWidthValue(int Index, bool HasNone, TRVAControlPanel* Panel);
TRVStyleLength BorderWidthIndexToStyleUnits(int Index, bool HasNone, TRVStyle* Style, TRVAControlPanel* Panel);
// The first of the first Count entries equal to Value (style units); -1 when none.
int FindBorderWidthIndex(TRVStyleLength Value, bool HasNone, TRVStyle* Style, TRVAControlPanel* Panel, int Count);
// The index of the entry nearest to Value (the first of two as near); -1 when Count is 0.
int FindNearestBorderWidthIndex(TRVStyleLength Value, bool HasNone, TRVStyle* Style, TRVAControlPanel* Panel,
                                int Count);
// The number of entries of the list (without the none entry).
int GetBorderWidthCount(TRVAControlPanel* Panel);
// " <value> <unit> ": pixels, or points in the decimal separator of the panel's language.
UnicodeString GetBorderWidthText(int Index, bool HasNone, TRVAControlPanel* Panel);
UnicodeString GetMaxBorderWidthText(TRVAControlPanel* Panel);
// One entry of an owner-drawn line width list on Canvas, clipped to R: the window colour behind,
// the label right-aligned in a column as wide as the widest label (in the panel's dialog font),
// then a sample of the width in Color (a line, or a bar for more than one pixel), outlined in the
// inverted background when Color is hard to tell from it; a selected entry is framed in the
// highlight colour. The canvas keeps its font's resolution (the caller's).
void DrawLineWidthItem(TCanvas* Canvas, const TRect& R, int Index, TRVAControlPanel* Panel, bool Selected, TColor Color,
                       bool HasNone);
// The same for a border width list: the sample is a frame of the width, its top and left sides
// in DarkColor and its right and bottom sides in LightColor, with an outer and an inner frame in
// the inverted background when the dark colour is hard to tell from the background.
void DrawBorderWidthItem(TCanvas* Canvas, const TRect& R, int Index, TRVAControlPanel* Panel, bool Selected,
                         TColor LightColor, TColor DarkColor, bool HasNone);

// ---- components ---------------------------------------------------------------------------------

// The first component Owner owns whose class is exactly Class (a derived class does not count).
TComponent* FindComponentOfClass(TComponent* Owner, const TClassInfo& Class);
void FindComponentsOfClass(TComponent* Owner, const TClassInfo& Class, std::vector<TComponent*>& List);
// Links a partner component through Field and forgets it when it is destroyed; Key names the
// link.
template <class T>
void LinkPartner(const void* Key, T*& Field, T* Value) {
  if (Value == Field) return;
  if (Field) RemoveFreeNotifyHandler(Field, Key);
  Field = Value;
  if (Field)
    AddFreeNotifyHandler(Field, Key, [&Field](TComponent* Gone) {
      if (static_cast<TComponent*>(Field) == Gone) Field = nullptr;
    });
}
// The partner linked by its property, else the first component of its class that Self's owner
// owns; with Missing, none raises it as the error.
template <class T>
T* LinkedOrOwned(const TComponent* Self, T* Linked, const char16_t* Missing = nullptr) {
  T* r = Linked;
  if (!r)
    if (auto* Owner = dynamic_cast<TComponent*>(Self->GetOwner()))
      r = static_cast<T*>(FindComponentOfClass(Owner, T::StaticClassInfo()));
  if (!r && Missing) throw Exception(Missing);
  return r;
}
// The editor Object stands for (an editor, or the page-layout editor's main editor), through
// the engine's IRVGetViroZereEditInterface; null for any other object.
TCustomViroZereEdit* GetViroZereEditOf(TObject* Object);

// ---- selection and tables -------------------------------------------------------------------------

// Assigns the handler to the editor and every nested cell editor down the chain.
void SetStyleConversionHandler(TCustomViroZereEdit* Editor, const TRVStyleConversionEvent& Handler);
void SetParaStyleConversionHandler(TCustomViroZereEdit* Editor, const TRVStyleConversionEvent& Handler);
// The selection's items, normalized, without an item the selection only touches at its end.
void GetSelectedItemRange(TCustomViroZere* Viewer, int& First, int& Last);
TCustomRVItemInfo* GetSingleSelectedItem(TCustomViroZereEdit* Editor);
bool SelectionHasMergedRows(TRVTableItemInfo* Table);
bool SelectionHasMergedCols(TRVTableItemInfo* Table);
// The colour of the edited cell, else the common colour of the selected cells; false when none is
// selected or they differ. The same for the opacity.
bool GetCellsColor(TRVTableItemInfo* Table, TColor& Color);
bool GetCellsOpacity(TRVTableItemInfo* Table, TRVOpacity& Opacity);
// Sets the colour (and the opacity) of every selected cell and the edited one, as one undo step.
void SetCellsColor(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, TColor Color, bool SetOpacity,
                   TRVOpacity Opacity);
// Whether a page break may go before the row of the cell Editor edits directly (no cell editor
// open inside that cell): a row after the first one below the heading rows, without a page break
// before it yet. False when no cell is edited.
bool CanInsertTableRowPageBreak(TCustomViroZereEdit* Editor);
// Whether the row of the innermost cell being edited has a page break before it.
bool TableRowHasPageBreak(TCustomViroZereEdit* Editor);

// ---- pasting HTML -------------------------------------------------------------------------------

// Pastes the clipboard's HTML at the caret through the panel's HTML component (nothing without
// one): the component reads it into a hidden viewer whose style sheet copies the editor's
// styles, and the viewer's document (or its selection, when the component says so) is inserted
// as native data, one undo step. Data that cannot be read or inserted (the component's data
// errors, or its giving up) leaves the editor as it was and is not passed on.
void PasteHTMLThroughScratchViewer(TCustomViroZereEdit* Editor, TRVAControlPanel* Panel);
// The same road for any reader: Load fills a hidden viewer whose style sheet copies the editor's
// styles (and says whether only its selection counts); the result is inserted at the editor's
// caret as native data. False when nothing was inserted; data errors are not passed on.
bool InsertThroughScratchViewer(TCustomViroZereEdit* Editor,
                                const std::function<bool(TCustomViroZere* Viewer, bool& UseSelection)>& Load);

// ---- numbered sequences ---------------------------------------------------------------------------

struct TRVSeqNameInfo {
  UnicodeString Name;
  int NumberType = 0;  // the TRVSeqType of the sequence's first item
  bool operator==(const TRVSeqNameInfo&) const = default;
};
// The distinct numbered-sequence names of the editor's document, sorted ignoring case (names
// compare ignoring case; the first spelling met is kept), each with its numbering type; empty
// when the document has no numbered sequence.
std::vector<TRVSeqNameInfo> GetSeqNameList(TCustomViroZereEdit* Editor);

// ---- files --------------------------------------------------------------------------------------

bool IsExistingDirectory(const UnicodeString& Path);
// The folder of the pictures of an HTML save (see the source); empty without Create.
UnicodeString GetHTMLImagesFolder(const UnicodeString& FileName, bool Create, bool& Created);
// A numbered-sequence name: not empty and not beginning with "@".
bool IsValidSeqName(const UnicodeString& Name);

// ---- the integer prompt ---------------------------------------------------------------------------

// Shows the integer dialog with the caption and label, preset to Value; on OK Value takes the
// dialog's value and the answer is true.
bool AskInteger(const UnicodeString& Caption, const UnicodeString& Label, int& Value, int HelpContext,
                TComponent* Owner, TRVAControlPanel* Panel);
