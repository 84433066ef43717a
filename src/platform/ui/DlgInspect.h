// For tests: how a dialog's controls fit what they show, a picture of a whole dialog, and one of
// the whole screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Pictures.h"
#include "platform/ui/DlgForms.h"

// The size the control's widget asks for to show its whole text (its size hint; for a wrapping
// label, the height of its lines at the width it has).
TSize DlgControlSizeHint(const TDlgControl* Control);
// The smallest size the control's widget can work in (its minimum size hint): for edit and combo
// boxes, whose size hint asks for room for more text than they must show.
TSize DlgControlMinimumSizeHint(const TDlgControl* Control);
// Whether the control is shown on the screen now (it and every parent visible, its page active).
bool DlgControlShowing(const TDlgControl* Control);
// Whether the form's window is on the screen (mapped and exposed): input the window system sends
// to it from now on reaches it.
bool DlgFormExposed(const TDlgForm* Form);
// Screen pixels per unit of the program where the form is shown: 2 at a scale factor of 2; 1 for
// a form not made yet.
double DlgFormPixelRatio(const TDlgForm* Form);
// The form's body as the toolkit paints it (the window frame excluded).
TPixelImage DlgGrabForm(const TDlgForm* Form);
// What the screen shows, in its own pixels (opaque, rows top down): the whole screen, every
// monitor of it (Window 0), or the part of it that the window system's window Window covers (any
// program's window, by the id the window system gives it), with whatever is shown over it -
// menus, dialogs, other windows - as a person sees it. Empty when the window system gives no
// screen pixels or knows no such window.
TPixelImage GrabScreenImage(std::uintptr_t Window = 0);

// Whether the control's widget shows its text as markup (a label the toolkit renders as rich
// text) rather than as it is.
bool DlgControlShowsMarkup(const TDlgControl* Control);
// Runs Show, which shows a modal message box, and answers what the box showed: its text, and
// whether it showed it as markup. The box is closed as soon as it is seen; Seen false when none
// came up.
struct TSeenMessageBox {
  bool Seen = false;
  UnicodeString Text;
  bool Markup = false;
};
TSeenMessageBox WatchMessageBox(const std::function<void()>& Show);
// Runs Show, which shows the desktop's modal colour dialog, and answers the colour the dialog
// started from (0xAARRGGBB); the dialog is given Choose (0xAARRGGBB) and accepted as soon as it is
// seen. Seen false when none came up.
struct TSeenColorDialog {
  bool Seen = false;
  std::uint32_t Start = 0;
};
TSeenColorDialog WatchColorDialog(const std::function<void()>& Show, std::uint32_t Choose);
// Runs Show, which shows the desktop's modal file dialog, and answers, once its detail view lists
// the folder's entries, whether every column after the name shows its entries whole (each as
// wide as its widest entry asks, and all of them within the view) and what the columns show of
// the first entry; the dialog is cancelled then, or after WaitSeconds when they never do. Seen
// false when no dialog came up.
struct TSeenFileDialog {
  bool Seen = false;
  bool ColumnsWhole = false;
  std::vector<UnicodeString> FirstEntry;
};
TSeenFileDialog WatchFileDialog(const std::function<void()>& Show, int WaitSeconds);
