// The border width list of the dialogs: an owner-drawn combo box filled with the entries of the
// border width list (optionally a leading "0" for no border), each painted as a sample of the
// width by the dialog (DrawBorderWidthItem or DrawLineWidthItem).
#pragma once

#include "ui/actions/RVAControlPanel.h"

class TDlgOwnerDrawComboBox;

// Replaces the items by "0" (with HasNone) and the decimal entry values (8 in pixel mode, 9 in
// point mode, in pixels or twips), and raises the item height to at least the text height of
// "Wg" + 2 in the combo's font.
void FillBorderWidthCombo(TDlgOwnerDrawComboBox* Combo, bool HasNone, TRVAControlPanel* Panel);
