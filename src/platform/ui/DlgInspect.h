// For tests: how a dialog's controls fit what they show, and a picture of a whole dialog.
#pragma once

#include "platform/graphics/Pictures.h"
#include "platform/ui/DlgForms.h"

// The size the control's widget asks for to show its whole text (its size hint).
TSize DlgControlSizeHint(const TDlgControl* Control);
// Whether the control is shown on the screen now (it and every parent visible, its page active).
bool DlgControlShowing(const TDlgControl* Control);
// The form's body as the toolkit paints it (the window frame excluded).
TPixelImage DlgGrabForm(const TDlgForm* Form);
