// A window control in a dialog form: a cell of the form's grid that holds a windowed control of
// the program's own (a document view, an editor) among the dialog's standard controls. The
// control's window stands in the cell and takes the cell's size from the layout (so it grows with
// the dialog and mirrors with it); it takes the focus by Tab in its place among the form's
// controls and answers the keys it wants, while Enter and Escape that it does not want press the
// form's default and cancel buttons, as in any dialog.
//
// The host owns the control from then on: it goes with the host, which goes with the form, before
// the form's window. A dialog whose control refers to things of the dialog's own (a view on a
// style sheet the dialog holds) frees the control first, with FreeControl or by deleting it;
// either way the host is left empty.
#pragma once

#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"

struct TDlgWinControlHostData;

class TDlgWinControlHost : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgWinControlHost, TDlgControl)
 public:
  // Control may be null (an empty cell until SetControl). Needs a running window system, like the
  // form.
  TDlgWinControlHost(TDlgForm* Form, TWinControl* Control = nullptr);
  ~TDlgWinControlHost() override;

  // The hosted control; null when none (or after it was freed).
  TWinControl* GetControl() const;
  // Hosts Control (taken out of any parent it had; owned by the host from now on). A control
  // hosted before is freed.
  void SetControl(TWinControl* Control);
  // Frees the hosted control now.
  void FreeControl();
  // The size the cell asks of its layout, in pixels at 96 ppi; FixedHeight keeps its height.
  void SetPreferredSize(int Width, int Height, bool FixedHeight = false);

 private:
  std::unique_ptr<TDlgWinControlHostData> FHost;
};
