// Dialog forms on the toolkit's own dialog window and widgets: the form every dialog of the
// program stands on, and the standard controls placed on it (labels, buttons, check and radio
// buttons, edit boxes, combo and list boxes, group boxes). A dialog is built with layouts: a
// control is placed in a cell of its container's grid, so a longer caption widens the dialog
// instead of being clipped, a right-to-left form mirrors every row, and the window system's scale
// draws everything at the screen's own pixels.
//
// The form is made, filled while hidden, shown modally (ShowModal) and read back; the widgets live
// as long as the form. Every handler a control calls (OnClick, OnChange...) runs through
// RunDlgHandler: an error it raises is shown in a message box and the dialog stays usable, since
// no error may leave a slot of the toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Persistent.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"

class TDlgForm;
class TDlgContainer;
struct TDlgControlData;
struct TDlgFormData;

// Runs a handler of a control; an error it raises is reported through DlgHandlerErrorProc (the
// message box by default; not with Report false) instead of leaving the toolkit's slot. True when
// it ran without error.
bool RunDlgHandler(const std::function<void()>& Handler, bool Report = true);
// Shows the text of an error a handler raised, empty when the error carried none (replaced at
// start-up by the program's own message box routine, and by tests).
extern std::function<void(const UnicodeString& Text)> DlgHandlerErrorProc;

enum TDlgCheckState { dcsUnchecked, dcsChecked, dcsGrayed };

// ---- controls -------------------------------------------------------------------------------------

// A control of a dialog form: one toolkit widget. Its widget belongs to the form's window and goes
// with the form; the control object is owned by the form (a component of it).
class TDlgControl : public TComponent {
  TAVRELO_PERSISTENT(TDlgControl, TComponent)
 public:
  ~TDlgControl() override;
  TDlgForm* GetForm() const { return FForm; }

  bool GetEnabled() const;
  void SetEnabled(bool v);
  // Hidden controls leave their cell empty.
  bool GetVisible() const;
  void SetVisible(bool v);
  UnicodeString GetHint() const;
  void SetHint(const UnicodeString& v);
  // What screen readers say of the control; buttons and check boxes name themselves by their
  // caption, boxes by the label whose FocusControl they are, unless a name is set here.
  UnicodeString GetAccessibleName() const;
  void SetAccessibleName(const UnicodeString& v);
  void SetFocus();
  bool Focused() const;
  // The narrowest the control may become, in pixels at 96 ppi.
  void SetMinimumWidth(int v);
  // The character set the control's font asks for (a font property of the dialogs' data; the
  // toolkit's fonts cover every script).
  int GetFontCharset() const { return FFontCharset; }
  void SetFontCharset(int v) { FFontCharset = v; }
  // Caption or text, whichever the control shows.
  virtual UnicodeString GetCaption() const;
  virtual void SetCaption(const UnicodeString& v);
  // Text alignment of a label, check box or radio button; left and right are mirrored by a
  // right-to-left form (the toolkit's alignment follows the reading direction).
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment v);

  TDlgControlData* Data() const { return FData.get(); }

 protected:
  TDlgControl(TDlgForm* Form, std::unique_ptr<TDlgControlData> Data);
  std::unique_ptr<TDlgControlData> FData;

 private:
  friend class TDlgForm;
  TDlgForm* FForm;
  int FFontCharset = 1;
};

class TDlgLabel : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgLabel, TDlgControl)
 public:
  TDlgLabel(TDlgForm* Form, const UnicodeString& Caption = {});
  // The control the label's accelerator ("&") moves to, which screen readers name by the label.
  void SetFocusControl(TDlgControl* Control);
  TDlgControl* GetFocusControl() const { return FFocusControl; }
  // A wrapping label breaks its text into lines at the width the form gives it.
  void SetWordWrap(bool v);

 private:
  TDlgControl* FFocusControl = nullptr;
};

class TDlgButton : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgButton, TDlgControl)
 public:
  TDlgButton(TDlgForm* Form, const UnicodeString& Caption = {});
  // A click sets the form's ModalResult to this (mrNone: nothing), which ends its showing.
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  bool GetDefault() const;
  void SetDefault(bool v);
  // Escape clicks the cancel button.
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  // A flat button draws its frame only under the pointer or when down.
  void SetFlat(bool v);
  // A button that stays down (one of a group of choices); Down shows it pressed.
  void SetAllowDown(bool v);
  bool GetDown() const;
  void SetDown(bool v);
  // Clicks the button as the user would (OnClick, then the modal result).
  void Click();
  std::function<void(TObject*)> OnClick;

 private:
  TModalResult FModalResult = mrNone;
  bool FCancel = false;
};

class TDlgCheckBox : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgCheckBox, TDlgControl)
 public:
  TDlgCheckBox(TDlgForm* Form, const UnicodeString& Caption = {});
  bool GetChecked() const { return GetState() == dcsChecked; }
  void SetChecked(bool v) { SetState(v ? dcsChecked : dcsUnchecked); }
  // Grayed shows a value that differs across the selection; a click leaves the grayed state.
  TDlgCheckState GetState() const;
  void SetState(TDlgCheckState v);
  bool GetAllowGrayed() const;
  void SetAllowGrayed(bool v);
  void Click();
  std::function<void(TObject*)> OnClick;
};

class TDlgRadioButton : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgRadioButton, TDlgControl)
 public:
  TDlgRadioButton(TDlgForm* Form, const UnicodeString& Caption = {});
  // Radio buttons of one container are exclusive; none may be checked.
  bool GetChecked() const;
  void SetChecked(bool v);
  void Click();
  std::function<void(TObject*)> OnClick;
};

class TDlgEdit : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgEdit, TDlgControl)
 public:
  explicit TDlgEdit(TDlgForm* Form);
  UnicodeString GetCaption() const override;
  void SetCaption(const UnicodeString& v) override;
  UnicodeString GetText() const { return GetCaption(); }
  void SetText(const UnicodeString& v) { SetCaption(v); }
  int GetSelStart() const;
  void SetSelStart(int v);
  int GetSelLength() const;
  void SetSelLength(int v);
  // Replaces the selection.
  void SetSelText(const UnicodeString& v);
  bool GetReadOnly() const;
  void SetReadOnly(bool v);
  std::function<void(TObject*)> OnChange;
};

// Lines of a combo or list box: texts with a value each (the dialogs keep numbers or pointers).
class TDlgItemsBox : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgItemsBox, TDlgControl)
 public:
  virtual int Count() const = 0;
  virtual UnicodeString ItemText(int Index) const = 0;
  virtual std::intptr_t ItemValue(int Index) const = 0;
  // Appends (or, sorted, inserts in order of the text); answers the index.
  virtual int AddItem(const UnicodeString& Text, std::intptr_t Value = 0) = 0;
  virtual void Clear() = 0;
  virtual int GetItemIndex() const = 0;
  virtual void SetItemIndex(int v) = 0;
  virtual bool GetSorted() const = 0;
  virtual void SetSorted(bool v) = 0;
  // Brackets a batch of changes: the widget repaints once at the end.
  void BeginUpdate();
  void EndUpdate();
  std::function<void(TObject*)> OnChange;

 protected:
  using TDlgControl::TDlgControl;
};

enum TDlgComboStyle { dcbDropDown, dcbDropDownList, dcbSimple };

class TDlgComboBox : public TDlgItemsBox {
  TAVRELO_PERSISTENT(TDlgComboBox, TDlgItemsBox)
 public:
  explicit TDlgComboBox(TDlgForm* Form, TDlgComboStyle Style = dcbDropDownList);
  TDlgComboStyle GetStyle() const { return FStyle; }
  // The typed text (editable styles) or the chosen line's text.
  UnicodeString GetCaption() const override;
  void SetCaption(const UnicodeString& v) override;
  int Count() const override;
  UnicodeString ItemText(int Index) const override;
  std::intptr_t ItemValue(int Index) const override;
  int AddItem(const UnicodeString& Text, std::intptr_t Value = 0) override;
  void Clear() override;
  int GetItemIndex() const override;
  void SetItemIndex(int v) override;
  bool GetSorted() const override { return FSorted; }
  void SetSorted(bool v) override;

 protected:
  TDlgComboBox(TDlgForm* Form, std::unique_ptr<TDlgControlData> Data, TDlgComboStyle Style);

 private:
  TDlgComboStyle FStyle;
  bool FSorted = false;
};

class TDlgListBox : public TDlgItemsBox {
  TAVRELO_PERSISTENT(TDlgListBox, TDlgItemsBox)
 public:
  // A check list box shows a check box on every line.
  explicit TDlgListBox(TDlgForm* Form, bool CheckList = false);
  int Count() const override;
  UnicodeString ItemText(int Index) const override;
  std::intptr_t ItemValue(int Index) const override;
  int AddItem(const UnicodeString& Text, std::intptr_t Value = 0) override;
  void Clear() override;
  int GetItemIndex() const override;
  void SetItemIndex(int v) override;
  bool GetSorted() const override { return FSorted; }
  void SetSorted(bool v) override;
  bool IsCheckList() const { return FCheckList; }
  bool GetItemChecked(int Index) const;
  void SetItemChecked(int Index, bool v);
  std::function<void(TObject*)> OnDblClick;

 private:
  bool FSorted = false;
  bool FCheckList;
  bool FChangePending = false;  // the current line changed and is not selected yet
};

// ---- containers -----------------------------------------------------------------------------------

// Something controls are placed in: the form's body, a group box, a page. Controls stand in the
// cells of a grid (rows and columns from 0, spans for wider ones); columns share the width the
// longest caption needs.
class TDlgContainer {
 public:
  virtual ~TDlgContainer() = default;
  void Place(TDlgControl* Control, int Row, int Column, int RowSpan = 1, int ColumnSpan = 1);
  // Lets the column take the width left over (the others keep what they need).
  void SetColumnStretch(int Column, int Stretch);
  void SetRowStretch(int Row, int Stretch);
  // The room between neighbouring cells, in pixels (the desktop style's until set): 0 for
  // controls that must touch, as the parts of a popup sized to fit them exactly.
  void SetCellSpacing(int Pixels);

 protected:
  virtual TDlgControlData* ContainerData() const = 0;
};

class TDlgGroupBox : public TDlgControl, public TDlgContainer {
  TAVRELO_PERSISTENT(TDlgGroupBox, TDlgControl)
 public:
  TDlgGroupBox(TDlgForm* Form, const UnicodeString& Caption = {});

 protected:
  TDlgControlData* ContainerData() const override { return Data(); }
};

// The roles a control of the dialogs' own gives the accessibility layer.
enum TDlgAccessibleRole { darClient, darComboBox, darList, darTable, darRadioGroup, darButton, darSpinBox };

// A control of the dialogs' own (a grid, a picture group, a colour combo...): a toolkit widget
// that draws itself through the platform's canvas (at the screen's own pixels) and hears the
// mouse, the keys and the focus through the virtual operations below. Coordinates are the
// control's own, in pixels at 96 ppi (the window system scales them).
class TDlgCustomControl : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgCustomControl, TDlgControl)
 public:
  // Form null: a control without a form (tests, benchmarks); it then lives in a window of its own.
  explicit TDlgCustomControl(TDlgForm* Form, TDlgAccessibleRole Role = darClient);
  int GetWidth() const;
  int GetHeight() const;
  // Requests a repaint.
  void Invalidate();
  // Paints the control now onto Canvas (what the screen shows), for tests.
  void PaintTo(TCanvas& Canvas);
  // The control's rectangle in screen pixels.
  TRect ScreenBounds() const;
  bool MouseInside() const;
  // Takes the focus by Tab (true at first).
  void SetTabStop(bool v);
  // Holds the pointer: every move and button event reaches this control (in its coordinates,
  // outside it too) until released. A popup opened by a press elsewhere follows the still held
  // button this way. Only a shown control can hold it.
  void SetMouseCapture(bool v);
  bool GetMouseCapture() const;
  // The size the control asks of its layout; FixedHeight keeps its height at the asked one.
  void SetPreferredSize(int Width, int Height, bool FixedHeight = false);
  // The size of one line of Text in the font Paint starts with (the dialog's), as Paint measures it.
  TSize TextExtent(const UnicodeString& Text) const;
  // Sends the events a person would cause, for tests and for keys the control forwards.
  void SimulateKey(WORD Key, TShiftState Shift = {});
  void SimulateMouseDown(int X, int Y, TMouseButton Button = mbLeft);
  void SimulateMouseUp(int X, int Y, TMouseButton Button = mbLeft);
  void SimulateWheel(int Delta);

  // The accelerators of the control's own parts (a group's tiles): the "&" of each caption.
  // Alt and that letter, while the control is shown in its window, runs AcceleratorPressed with
  // the caption's index; a caption without one adds none. Replaces the accelerators set before.
  void SetAccelerators(const std::vector<UnicodeString>& Captions);

  // The handlers run through RunDlgHandler (an error becomes a message).
  virtual void AcceleratorPressed(int /*Index*/) {}
  virtual void Paint(TCanvas& /*Canvas*/) {}
  virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
  virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
  virtual void MouseMove(TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
  virtual void MouseEnterLeave(bool /*Inside*/) {}
  // True when the key was handled (it then goes no further).
  virtual bool KeyDown(WORD& /*Key*/, TShiftState /*Shift*/) { return false; }
  // Delta in 120ths of a notch; true when handled.
  virtual bool MouseWheel(int /*Delta*/) { return false; }
  virtual void FocusChanged(bool /*Focused*/) {}
  virtual void Resized() {}
  // The hint shown for the point (the control's own hint when empty).
  virtual UnicodeString HintAt(int /*X*/, int /*Y*/) { return {}; }
  // The dialogs' visual-style switch: the control draws with the desktop style's parts.
  virtual void SetUseXPThemes(bool /*Value*/) {}
};

// ---- the form -------------------------------------------------------------------------------------

// The palette colours a form is drawn with, as the desktop's theme gives them.
struct TDlgPaletteColors {
  TColor WindowText = clBlack;  // text of edit boxes and lists
  TColor Window = clWhite;      // background of edit boxes and lists
  TColor ButtonFace = clBtnFace;
  TColor Highlight = clHighlight, HighlightText = clHighlightText;
};

class TDlgForm : public TComponent, public TDlgContainer {
  TAVRELO_PERSISTENT(TDlgForm, TComponent)
 public:
  // The form's window is made at once (it needs a running session: EInvalidOperation otherwise);
  // it stays hidden until ShowModal.
  explicit TDlgForm(TComponent* AOwner);
  ~TDlgForm() override;

  UnicodeString GetCaption() const;
  void SetCaption(const UnicodeString& v);
  // The font of the form and of every control on it (a name not installed is left alone).
  UnicodeString GetFontName() const;
  void SetFontName(const UnicodeString& v);
  int GetFontSize() const;
  void SetFontSize(int Points);
  int GetFontCharset() const { return FFontCharset; }
  void SetFontCharset(int v) { FFontCharset = v; }
  // Whether a font family of that name is installed.
  static bool IsFontInstalled(const UnicodeString& Name);

  // Right-to-left mirrors the whole form: rows run from the right, captions align to the right.
  bool GetRightToLeft() const;
  void SetRightToLeft(bool v);
  // The form's pixels per inch on its screen, counting the window system's scale (96 unscaled).
  int GetCurrentPPI() const;
  TDlgPaletteColors GetPaletteColors() const;
  // Draws the form with other text and window colours than the desktop's (a theme of the
  // program's own, or a test's dark theme).
  void SetPaletteColors(TColor WindowText, TColor Window);
  // The size of the form's body; a size set here is kept (the layout never shrinks it).
  void SetClientSize(int Width, int Height);
  // Exactly this size of the body (a popup sized to what it shows): the window system's smallest
  // window width does not widen it, and the layout neither grows nor shrinks it.
  void SetFixedClientSize(int Width, int Height);
  TSize GetClientSize() const;
  // The size the layout needs.
  TSize GetSizeHint() const;

  // The buttons in the row at the form's foot (at its trailing edge), in order.
  void AddButton(TDlgButton* Button);
  // Every control of the form, in the order they were made.
  const std::vector<TDlgControl*>& Controls() const { return FControls; }
  TDlgControl* GetActiveControl() const { return FActiveControl; }
  void SetActiveControl(TDlgControl* v) { FActiveControl = v; }

  TModalResult GetModalResult() const { return FModalResult; }
  // Setting a result other than mrNone while shown ends the showing.
  void SetModalResult(TModalResult v);
  // Shows the form modally over the active window until a result is set (closing the window or
  // Escape is mrCancel) and answers it.
  virtual TModalResult ShowModal();
  bool IsShowing() const;
  // Replaces the modal showing (tests): called with the form laid out as it would be shown; it
  // clicks buttons or sets the result. A result still unset is mrCancel.
  static std::function<void(TDlgForm& Form)> ShowModalHook;
  // Shows the form without a modal loop (a popup) / hides it.
  void Show();
  void Hide();
  // Makes the form a borderless popup window that closes itself when it is deactivated later
  // than the double-click time after showing (see SetPopupMode).
  void SetPopupMode(bool v);
  void MoveTo(int X, int Y);
  // Lays out the form as shown, without showing it (what a hook or a test measures).
  void EnsureLayout();
  // Hides the form and frees it once the events of the moment are handled (a form may close
  // itself from its own handler this way). Nothing happens when it is freed before.
  void Release();

  std::function<void(TObject*)> OnShow, OnClose;

  // A key pressed while the form is active, as from the keyboard (before its controls see it);
  // true when the form handled it.
  bool SimulateFormKey(WORD& Key, TShiftState Shift = {});

  // The order Tab moves through the form's controls (those that take the focus by Tab).
  std::vector<TDlgControl*> TabOrder() const;

  TDlgFormData* FormData() const { return FFormData.get(); }
  void RegisterControl(TDlgControl* Control);
  void UnregisterControl(TDlgControl* Control);

 protected:
  TDlgControlData* ContainerData() const override;
  virtual void DoShow();
  // Keys pressed while the form is active, before its controls see them; true when handled.
  virtual bool FormKeyDown(WORD& Key, TShiftState Shift);
  // The popup was deactivated (only in popup mode).
  virtual void PopupDeactivated() {}
  friend struct TDlgFormData;

 private:
  std::unique_ptr<TDlgFormData> FFormData;
  std::vector<TDlgControl*> FControls;
  TDlgControl* FActiveControl = nullptr;
  TModalResult FModalResult = mrNone;
  int FFontCharset = 1;
};

// ---- for tests: the toolkit's own view of a control ------------------------------------------------

// The name and role the toolkit's accessibility layer gives the control's widget (the role as the
// accessibility layer's number); empty and 0 when it has none.
UnicodeString DlgAccessibleName(const TDlgControl* Control);
int DlgAccessibleRole(const TDlgControl* Control);
// The control's rectangle in the form's client coordinates (after layout).
TRect DlgControlBounds(const TDlgControl* Control);
// The rectangle of a list box's line in the form's client coordinates; empty for no such line.
TRect DlgListItemBounds(const TDlgListBox* List, int Index);
// The width the form's title asks for to be shown whole beside the frame's buttons.
int DlgFormTitleWidth(const TDlgForm* Form);
// The form's window on the screen (frame excluded), in screen pixels.
TRect DlgFormScreenRect(const TDlgForm* Form);
// The control as the screen shows it, at the screen's own pixels (twice the size of the control
// on a screen scaled by 2).
TPixelImage DlgGrabControl(const TDlgControl* Control);
// Whether the control's widget is laid out right to left.
bool DlgControlRightToLeft(const TDlgControl* Control);

// ---- for benchmarks: the toolkit's own dialog ------------------------------------------------------

// Makes a plain toolkit dialog with Controls widgets (labels, edit boxes, combo boxes, spin boxes,
// check boxes in a grid, OK and Cancel), lays it out as the dialog forms do before showing, and
// frees it: the peer of opening and closing a dialog form.
void ToolkitDialogPeerOpenClose(int Controls);
// The toolkit's own font combo box (each family previewed in its face) in a window of its own:
// opens its list, waits for the list's first paint and closes it. Answers the number of families.
int ToolkitFontComboPeerOpenList();
// The toolkit's own popup window holding what the colour popup holds (a button above, 40 colour
// buttons in eight columns, a button below): builds it, shows it, paints it once and frees it.
void ToolkitColorPopupPeerFirstPaint();
