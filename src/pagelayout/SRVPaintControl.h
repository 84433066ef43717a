// Pictures of windowed controls on any canvas: the page-layout editor draws the controls that
// documents hold at their page positions, in metafiles and on paper this way, since they cannot
// paint themselves there. Buttons, check boxes, radio buttons and edit boxes are drawn with the
// frame-control and edge primitives; any other windowed control, with its windowed children, is
// asked to paint itself into the canvas's context. Old dialog font faces are replaced on the
// canvas only: a control's own font is never changed by being drawn.
#pragma once

#include "platform/base/Types.h"

class TCanvas;
class TControl;
class TWinControl;
class TButton;
class TCheckBox;
class TRadioButton;
class TEdit;
class TRVGraphicInterface;

// Draws Control with its top-left corner at (Left, Top); controls without a window are not drawn.
void PaintControl(TControl* Control, TCanvas* Canvas, int Left, int Top, TRVGraphicInterface* GraphicInterface);
void PaintPushButton(TButton* Control, TCanvas* Canvas, int Left, int Top);
void PaintCheckBox(TCheckBox* Control, TCanvas* Canvas, int Left, int Top);
void PaintRadioButton(TRadioButton* Control, TCanvas* Canvas, int Left, int Top);
void PaintEdit(TEdit* Control, TCanvas* Canvas, int Left, int Top);
// Any other windowed control: its border, its own painting, then its visible windowed children,
// all moved by (DX, DY) and clipped to the control.
void PaintWinControl(TWinControl* Control, TCanvas* Canvas, int DX, int DY, TRVGraphicInterface* GraphicInterface);
// Fills Rect with Color and draws the edit box's border when Bordered (sunken with Ctl3D, else a
// line in the canvas's pen); Rect becomes the area inside, one pixel further in.
void PaintEditFrame(TCanvas* Canvas, TRect& Rect, TColor Color, bool Bordered, bool Ctl3D);
// Makes sure Control and every windowed control inside it have their windows.
void AllocateHandles(TWinControl* Control);
