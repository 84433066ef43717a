// The file filter of the dialogs that open a picture (insert picture, change a picture, a
// background picture) when the caller sets none: every picture kind the program reads, first all
// together under "Graphic files", then one entry per kind, in the panel's language.
#pragma once

#include <memory>

#include "platform/base/Types.h"

class TRVAControlPanel;
class TGraphic;

// "Graphic files (*.bmp;*.ico;...)|*.bmp;*.ico;...|Bitmap picture (*.bmp)|*.bmp|ICO (*.ico)|...":
// the kinds registered with the picture classes, each class one entry (its extensions joined).
// Panel null: the default panel.
UnicodeString RVAGraphicFilter(TRVAControlPanel* Panel);

// The picture of FileName as the graphic handler reads it (regular files only, so a pipe or a
// device named by the user never blocks); null, after an error box in the panel's language, when
// the file holds no picture that can be read.
std::unique_ptr<TGraphic> RVALoadPictureFile(const UnicodeString& FileName, TRVAControlPanel* Panel);

// Asks for a bitmap file and writes Graphic there as a bitmap; without a picture only a beep.
void RVASavePictureAsBitmap(const TGraphic* Graphic);
