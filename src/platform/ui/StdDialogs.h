// The dialogs a person knows from every other program on the desktop, as the toolkit gives them:
// a list to choose from, the colour dialog, the open and save dialogs, the message box with
// buttons; and the toolkit's visual styles. Each has a hook through which tests answer the
// dialog instead of a person (the hook gets what would be shown and gives the answer), so nothing
// blocks a test run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

// ---- a list to choose from ----------------------------------------------------------------------

struct TListDialogData;

// A modal dialog with a label, a list (each line may carry a value) and OK and Cancel. OK is
// enabled only while a line is chosen, so the dialog never answers OK with nothing chosen.
class TListDialog {
 public:
  TListDialog();
  ~TListDialog();
  TListDialog(const TListDialog&) = delete;
  TListDialog& operator=(const TListDialog&) = delete;

  const UnicodeString& GetCaption() const { return FCaption; }
  void SetCaption(const UnicodeString& v);
  // The label above the list; "&" marks its accelerator, which moves to the list.
  const UnicodeString& GetLabel() const { return FLabel; }
  void SetLabel(const UnicodeString& v);
  // A sorted list keeps its lines in the order of their texts (code units compared).
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool v);
  // Captions of the two buttons ("OK" and "Cancel" at first).
  void SetButtonCaptions(const UnicodeString& Ok, const UnicodeString& Cancel);
  UnicodeString GetOkCaption() const;
  int GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(int v) { FHelpContext = v; }

  // Adds a line; answers its index in the (sorted) list.
  int AddItem(const UnicodeString& Text, std::intptr_t Value = 0);
  void Clear();
  int Count() const;
  UnicodeString ItemText(int Index) const;
  std::intptr_t ItemValue(int Index) const;
  // The chosen line, -1 when none.
  int GetItemIndex() const;
  void SetItemIndex(int Index);
  bool IsOkEnabled() const;

  // Shows the dialog until OK, Cancel or closing: mrOk or mrCancel.
  TModalResult ShowModal();
  // For the hook: presses OK (only when it is enabled) or Cancel.
  void PressOk();
  void PressCancel();
  // Replaces the showing (tests); a dialog the hook neither accepts nor cancels answers mrCancel.
  static std::function<void(TListDialog& Dialog)> ShowModalHook;

 private:
  std::unique_ptr<TListDialogData> FData;
  UnicodeString FCaption, FLabel;
  bool FSorted = false;
  int FHelpContext = 0;
};

// ---- colours --------------------------------------------------------------------------------------

// The toolkit's colour dialog, starting at Color; with Opacity (0..100000, 100000 opaque) the
// dialog offers the alpha channel too. True when the user chose a colour, which is then written.
bool ExecuteColorDialog(TColor& Color, int* Opacity, const UnicodeString& Title);
// Replaces the showing: gets the colour (and opacity, or null) and answers as the dialog would.
extern std::function<bool(TColor& Color, int* Opacity)> ColorDialogHook;

// ---- files --------------------------------------------------------------------------------------

enum TFileDialogKind { fdkOpen, fdkSave };

// What the open or save dialog shows and what it answers. Filter is "description|pattern|..."
// (patterns of one entry separated by ";"); FilterIndex counts from 1.
struct TFileDialogRequest {
  TFileDialogKind Kind = fdkOpen;
  UnicodeString Title;
  UnicodeString Filter;
  int FilterIndex = 1;
  UnicodeString InitialDir;
  UnicodeString FileName;
  UnicodeString DefaultExt;  // added to a saved name without one, without the dot
  bool OverwritePrompt = true;
  // The window the dialog is modal to; null: the active window.
  HWND ParentWindow = nullptr;
};

// The desktop's file dialog; true when a file was chosen (FileName and FilterIndex are then set).
bool ExecuteFileDialog(TFileDialogRequest& Request);
// Replaces the showing (tests script the answer).
extern std::function<bool(TFileDialogRequest& Request)> FileDialogHook;
// The toolkit's filter text of a "description|pattern|..." filter ("description (pattern)" lines
// separated by ";;", patterns by blanks).
UnicodeString ToolkitFileFilter(const UnicodeString& Filter);
// The extension (without the dot) a save dialog gives a name typed without one while the entry
// FilterIndex (1-based) of Filter is chosen: the extension of that entry's first pattern when it
// names one ("*.rtf" gives "rtf"; "*.*" and "*" name none), else DefaultExt.
UnicodeString FileDialogDefaultSuffix(const UnicodeString& Filter, int FilterIndex, const UnicodeString& DefaultExt);
// The entry (1-based) a save dialog's answer is written in: the entry of Filter whose patterns
// name the name's extension (in any letter case), the chosen one FilterIndex when it does ("a.rtf"
// with the HTML entry chosen gives the RTF entry's); FilterIndex for a name without an extension
// or with one that no entry names.
int FilterEntryOfFileName(const UnicodeString& Filter, int FilterIndex, const UnicodeString& FileName);

// ---- message boxes with buttons -------------------------------------------------------------------

constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A message box with the buttons the flags name (OK; OK and Cancel; Yes and No; Yes, No and
// Cancel) and their icon, modal to the window of Wnd (null: the active window); answers the
// button pressed (IDOK, IDCANCEL, IDYES, IDNO; closing the box is Cancel, or No when there is
// no Cancel). MessageBoxHook (Dialogs.h) replaces it too.
int ShowMessageBox(HWND Wnd, const UnicodeString& Text, const UnicodeString& Caption, UINT Flags);

// ---- visual styles ------------------------------------------------------------------------------

// The names of the toolkit's visual styles, sorted.
std::vector<UnicodeString> ToolkitStyleNames();
// The name of the style in force (as the list spells it); empty without a session.
UnicodeString ActiveToolkitStyleName();
// Switches the whole application to the named style (case-insensitive); false when there is no
// such style.
bool SetToolkitStyle(const UnicodeString& Name);

// ---- screens --------------------------------------------------------------------------------------

// A screen's bounds and its work area (without the desktop's panels), in screen pixels.
struct TMonitorRects {
  TRect Bounds, WorkArea;
};
// The screens, the primary one first; none without a session.
std::vector<TMonitorRects> GetMonitorRects();
// Replaces the screens (tests place popups on screens of their own).
extern std::function<std::vector<TMonitorRects>()> MonitorRectsHook;
