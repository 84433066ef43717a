// Inside the platform only: the widgets behind the dialog forms' controls.
#pragma once

#include <QDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/ui/DlgForms.h"

struct TDlgControlData {
  QPointer<QWidget> Widget;
  // The grid of a container (a group box's, the form body's); null for other controls.
  QGridLayout* Grid = nullptr;
  explicit TDlgControlData(QWidget* W) : Widget(W) {}
};

namespace dlg_detail {
// The width a window's title asks for: its text in the title bars' font and room for the frame's
// icon and buttons; 0 for no title.
int TitleWidth(const QWidget* Window);
// Widens a message box (which sizes itself) so that its title is shown whole.
void FitTitle(QMessageBox& Box);
// The widget a control's widget should be made in: the form's body (hidden until placed).
QWidget* FormBody(TDlgForm* Form);
// The form's own top-level window (null for no form).
QWidget* FormWindow(const TDlgForm* Form);
// The virtual-key code of a toolkit key (the keys the dialogs' controls handle); 0 for others.
WORD VirtualKeyOfQtKey(int Key);
TShiftState ShiftOfModifiers(Qt::KeyboardModifiers m);
QWidget* WidgetOf(const TDlgControl* Control);
}  // namespace dlg_detail
