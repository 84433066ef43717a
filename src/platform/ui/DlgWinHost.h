// A windowed control of the program's own (a rich-text viewer, say) standing in a cell of a
// dialog form's grid: its window is placed in the cell and takes the cell's size whenever the
// form is laid out. The control must be made without a parent and freed before the form; until
// then the form shows it and the host gives it back its window when either goes.
#pragma once

#include "platform/ui/DlgForms.h"

class TWinControl;

class TDlgWinControlHost : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgWinControlHost, TDlgControl)
 public:
  TDlgWinControlHost(TDlgForm* Form, TWinControl* Control);
  ~TDlgWinControlHost() override;
  TWinControl* GetHostedControl() const { return FControl; }
  // Puts the control's window in the cell again (after the control made its window anew).
  void Attach();

 private:
  TWinControl* FControl;
};
