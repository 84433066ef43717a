// The file filter of the dialogs that open a picture (insert picture, change a picture, a
// background picture) when the caller sets none: every picture kind the program reads, first all
// together under "Graphic files", then one entry per kind, in the panel's language.
#pragma once

#include "platform/base/Types.h"

class TRVAControlPanel;

// "Graphic files (*.bmp;*.ico;...)|*.bmp;*.ico;...|Bitmap picture (*.bmp)|*.bmp|ICO (*.ico)|...":
// the kinds registered with the picture classes, each class one entry (its extensions joined).
// Panel null: the default panel.
UnicodeString RVAGraphicFilter(TRVAControlPanel* Panel);
