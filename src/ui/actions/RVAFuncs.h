// Routines the actions and their dialogs share: the two process-wide hooks (the clipboard
// commands of plain edit boxes, and every message box), colour names, popup placement on the
// screen, border and line widths, the units of small lengths, component lookup, the selection and
// the selected table cells, style-conversion handlers, the picture folder of an HTML save and
// dialog titles from captions.
#pragma once

#include <functional>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyleTypes.h"
#include "platform/base/Persistent.h"
#include "platform/base/Types.h"
#include "ui/actions/RVAControlPanel.h"

class TCustomViroZere;
class TCustomViroZereEdit;
class TCustomRVItemInfo;
class TRVTableItemInfo;
class TRVStyle;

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
// The number of entries of the list (without the none entry).
int GetBorderWidthCount(TRVAControlPanel* Panel);
// " <value> <unit> ": pixels, or points with the system's decimal separator.
UnicodeString GetBorderWidthText(int Index, bool HasNone, TRVAControlPanel* Panel);
UnicodeString GetMaxBorderWidthText(TRVAControlPanel* Panel);

// ---- components ---------------------------------------------------------------------------------

// The first component Owner owns whose class is exactly Class (a derived class does not count).
TComponent* FindComponentOfClass(TComponent* Owner, const TClassInfo& Class);
void FindComponentsOfClass(TComponent* Owner, const TClassInfo& Class, std::vector<TComponent*>& List);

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

// ---- files --------------------------------------------------------------------------------------

bool IsExistingDirectory(const UnicodeString& Path);
// The folder of the pictures of an HTML save (see the source); empty without Create.
UnicodeString GetHTMLImagesFolder(const UnicodeString& FileName, bool Create, bool& Created);
// A numbered-sequence name: not empty and not beginning with "@".
bool IsValidSeqName(const UnicodeString& Name);

// ---- the integer prompt ---------------------------------------------------------------------------

#include "ui/actions/RVDlgBase.h"

// The integer dialog: one whole number (1 to 100) under a caption and a label the caller gives.
class TfrmRVInteger : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVInteger, TfrmRVBase)
 public:
  TfrmRVInteger(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  // The spin value rounded to the nearest integer.
  int GetValue() const;
  void SetValue(int v);
  TDlgGroupBox* GroupBox1;
  TDlgLabel* lbl;
  TRVSpinEdit* se;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 90700;
};

// Shows the integer dialog with the caption and label, preset to Value; on OK Value takes the
// dialog's value and the answer is true.
bool AskInteger(const UnicodeString& Caption, const UnicodeString& Label, int& Value, int HelpContext,
                TComponent* Owner, TRVAControlPanel* Panel);
