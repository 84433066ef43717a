/*
 * Wraps Qt widgets in the form and control objects that dialogs are built from. A TDlgForm owns a
 * TDlgWindow with a body grid and a button row; a control has its widget under the body, registers
 * with the form and tests its widget pointer before use, as the widget may go first. Qt signals
 * and events run the handlers through RunDlgHandler, so their exceptions do not reach the event
 * loop. A button's Click passes its result to SetModalResult, which ends the loop ShowModal
 * started. TDlgCustomWidget forwards paint, mouse and key events to controls that draw themselves.
 */
#include "platform/ui/DlgForms.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <new>

#include "platform/base/ScopeFlag.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Input.h"
#include "platform/ui/WidgetsInternal.h"

// ---- handlers ---------------------------------------------------------------------------------------

std::function<void(const UnicodeString& Text)> DlgHandlerErrorProc;

// Answers true when the handler ran to its end or was empty, and false when it threw. Callers use
// that to hold back a follow-up step: TDlgButton::Click does not close the form after a failed
// OnClick. With Report false the error is dropped without a message.
bool RunDlgHandler(const std::function<void()>& Handler, bool Report) {
  if (!Handler) return true;
  UnicodeString text;
  // bad_alloc comes first because it is a std::exception too; below that catch it would be shown
  // as an ordinary message.
  try {
    Handler();
    return true;
  } catch (const std::bad_alloc&) {
    // Memory running out is told in the person's language, once the event loop runs again.
    if (Report) TellEventMemoryRanOut();
    return false;
  } catch (const Exception& e) {
    // A slot's top: no error may reach the toolkit's event loop; it is reported below.
    text = e.Message();
  } catch (const std::exception& e) {
    // A slot's top, as above.
    text = Utf8ToUnicode(e.what());
  } catch (...) {
    // No message to show: the reporter says only that the command failed.
  }
  if (!Report) return false;
  try {
    if (DlgHandlerErrorProc)
      DlgHandlerErrorProc(text);
    else
      MessageBoxW(nullptr, text, u"Error", MB_OK | MB_ICONERROR);
  } catch (...) {
    // Reporting must not fail the slot either.
  }
  return false;
}

namespace {

// Names the widget property that holds the address of its control object; TabOrder uses it to get
// from a widget back to the control.
constexpr const char* DlgControlProperty = "tavrelopad_dlg_control";

void FireDlgHandler(const std::function<void(TObject*)>& Handler, TObject* Sender) {
  if (Handler) RunDlgHandler([&] { Handler(Sender); });
}

Qt::Alignment DlgQtAlignment(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// ---- the form's window ------------------------------------------------------------------------------

}  // namespace

// The Qt side of a form: it hands keys, showing, hiding and closing to FForm. The plain pointer
// holds because the form's destructor deletes the window, so the window never outlives its form.
class TDlgWindow : public QDialog {
 public:
  TDlgWindow(TDlgForm* Form, QWidget* Parent) : QDialog(Parent), FForm(Form) {}
  TDlgForm* Form() const { return FForm; }
  bool Popup = false;
  QElapsedTimer Shown;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  TDlgForm* FForm;
};

struct TDlgFormData {
  // Guarded: a form opened over another window goes with that window when the window is
  // destroyed first (a modeless dialog whose owner outlives the window it was opened over).
  QPointer<TDlgWindow> Window;
  QVBoxLayout* Outer = nullptr;
  QWidget* Body = nullptr;
  QHBoxLayout* ButtonRow = nullptr;
  // Gives the form the same data as a control, so that Place and the other TDlgContainer methods
  // work on the body's grid as they do on a group box.
  std::unique_ptr<TDlgControlData> BodyData;
  // True only while ShowModal runs exec. SetModalResult closes the window only then; otherwise it
  // just stores the value.
  bool InModal = false;
  // Set while EnsureLayout shows and hides the window unseen, so that showEvent and hideEvent do
  // not run OnShow and OnClose for it.
  bool Measuring = false;
  // Stays invalid until a client size is asked for; EnsureLayout tests that before it grows the
  // window to it.
  QSize ClientSize;

  static bool KeyDown(TDlgForm* Form, WORD& Key, TShiftState Shift) { return Form->FormKeyDown(Key, Shift); }
  static void Shown(TDlgForm* Form) { Form->DoShow(); }
  static void Deactivated(TDlgForm* Form) { Form->PopupDeactivated(); }
};

namespace dlg_detail {

QWidget* FormBody(TDlgForm* Form) { return Form ? Form->FormData()->Body : nullptr; }

QWidget* FormWindow(const TDlgForm* Form) { return Form ? Form->FormData()->Window.data() : nullptr; }

QWidget* WidgetOf(const TDlgControl* Control) {
  return Control && Control->Data() ? Control->Data()->Widget.data() : nullptr;
}

// Translates just the keys listed; 0 means the key is not offered to the form or control and goes
// straight to Qt. The two Enter keys become the same VK_RETURN.
WORD VirtualKeyOfQtKey(int Key) {
  switch (Key) {
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_F4: return VK_F4;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Backspace: return VK_BACK;
    default: return 0;
  }
}

TShiftState ShiftOfModifiers(Qt::KeyboardModifiers m) {
  TShiftState s;
  if (m & Qt::ShiftModifier) s.Include(ssShift);
  if (m & Qt::ControlModifier) s.Include(ssCtrl);
  if (m & Qt::AltModifier) s.Include(ssAlt);
  return s;
}

}  // namespace dlg_detail

// The form sees the key first. When it does not take it, or its handler throws, handled stays
// false and the original event goes to QDialog, which turns Escape into reject and Enter into a
// click on the default button. A change FormKeyDown makes to key has no effect on that event.
void TDlgWindow::keyPressEvent(QKeyEvent* e) {
  WORD key = dlg_detail::VirtualKeyOfQtKey(e->key());
  if (key) {
    bool handled = false;
    RunDlgHandler([&] { handled = TDlgFormData::KeyDown(FForm, key, dlg_detail::ShiftOfModifiers(e->modifiers())); });
    if (handled) return;
  }
  QDialog::keyPressEvent(e);
}

void TDlgWindow::reject() {
  // Escape and closing the window: the cancel button when there is one, else mrCancel.
  for (TDlgControl* c : FForm->Controls())
    if (auto* b = dynamic_cast<TDlgButton*>(c); b && b->GetCancel() && b->GetVisible() && b->GetEnabled()) {
      // Click runs OnClick and then stores the button's result; in a modal run that already closes
      // the window, so a result other than mrNone ends the work here.
      b->Click();
      if (FForm->GetModalResult() != mrNone) return;
    }
  FForm->SetModalResult(mrCancel);
  // SetModalResult closes the window only in a modal run, so a modeless form has to be hidden
  // here.
  if (isVisible() && !FForm->FormData()->InModal) hide();
}

void TDlgWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (FForm->FormData()->Measuring) return;
  Shown.start();
  RunDlgHandler([&] { TDlgFormData::Shown(FForm); });
}

void TDlgWindow::mousePressEvent(QMouseEvent* e) {
  // A popup window also receives presses outside its own rectangle, so the position tells them
  // apart. With a double-click time of 400 ms, an outside press 300 ms after showing is ignored
  // and one at 500 ms calls PopupDeactivated.
  if (Popup && !rect().contains(e->position().toPoint())) {
    // A press outside the popup: the one that opened it (within the double-click time) keeps it
    // open, a later one closes it.
    if (Shown.isValid() && Shown.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval()) return;
    RunDlgHandler([&] { TDlgFormData::Deactivated(FForm); });
    return;
  }
  QDialog::mousePressEvent(e);
}

// OnClose belongs to hiding, not only to the close button: Hide, reject, Release and the end of
// exec all come through here. The form's destructor clears OnClose before it hides the window, so
// it does not run during destruction.
void TDlgWindow::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (FForm->FormData()->Measuring) return;
  if (FForm->OnClose) FireDlgHandler(FForm->OnClose, FForm);
}

namespace {

// The accessible face of the dialogs' own controls: the role they were made with.
QAccessibleInterface* CustomControlAccessible(const QString& ClassName, QObject* Object);

// The widget behind a TDlgCustomControl. Events are passed on inside RunDlgHandler after a test of
// FControl, which is null once Detach was called; from then on the widget draws nothing and falls
// back to plain QWidget behaviour.
class TDlgCustomWidget : public QWidget {
 public:
  TDlgCustomWidget(TDlgCustomControl* Control, QWidget* Parent, TDlgAccessibleRole Role)
      : QWidget(Parent), Role(Role), FControl(Control) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // A press that closes a popup of the control's own is not pressed again on the control.
    setAttribute(Qt::WA_NoMouseReplay);
    setMouseTracking(true);
    static const bool installed = [] {
      QAccessible::installFactory(&CustomControlAccessible);
      return true;
    }();
    (void)installed;
  }
  // Both hints give Preferred, so a layout does not squeeze the control below it.
  QSize sizeHint() const override { return Preferred; }
  QSize minimumSizeHint() const override { return Preferred; }
  // Has to be called before the control goes away: hiding or deleting the widget can still send it
  // events, such as losing the focus, and they would reach a control half destroyed.
  void Detach() { FControl = nullptr; }
  TDlgCustomControl* Control() const { return FControl; }
  QSize Preferred{100, 21};
  TDlgAccessibleRole Role;
  bool Inside = false;

  // Does not test FControl itself; paintEvent has done so before it gets here.
  void PaintOnto(HDC dc) {
    TCanvas canvas(dc);
    // The widget's font (the dialog's) is the canvas font the control starts with.
    widgets_detail::SetCanvasFont(canvas, font());
    RunDlgHandler([&] { FControl->Paint(canvas); });
  }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override {
    if (FControl)
      RunDlgHandler([&] {
        FControl->MouseDown(Button(e), dlg_detail::ShiftOfModifiers(e->modifiers()), e->position().toPoint().x(),
                            e->position().toPoint().y());
      });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (FControl)
      RunDlgHandler([&] {
        FControl->MouseUp(Button(e), dlg_detail::ShiftOfModifiers(e->modifiers()), e->position().toPoint().x(),
                          e->position().toPoint().y());
      });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (FControl)
      RunDlgHandler([&] {
        TShiftState shift = dlg_detail::ShiftOfModifiers(e->modifiers());
        if (e->buttons() & Qt::LeftButton) shift.Include(ssLeft);
        FControl->MouseMove(shift, e->position().toPoint().x(), e->position().toPoint().y());
      });
  }
  void enterEvent(QEnterEvent*) override { EnterLeave(/*inside=*/true); }
  void leaveEvent(QEvent*) override { EnterLeave(/*inside=*/false); }
  // A key the control does not take goes to QWidget, which leaves the event unaccepted, so Qt
  // offers it to the parents and in the end to TDlgWindow::keyPressEvent. FormKeyDown thus sees
  // the keys the control left over.
  void keyPressEvent(QKeyEvent* e) override {
    WORD key = dlg_detail::VirtualKeyOfQtKey(e->key());
    bool handled = false;
    if (key && FControl)
      RunDlgHandler([&] { handled = FControl->KeyDown(key, dlg_detail::ShiftOfModifiers(e->modifiers())); });
    if (!handled) QWidget::keyPressEvent(e);
  }
  // The delta is in eighths of a degree: one notch of a common wheel gives 120 or -120. If the
  // control leaves it, the event travels on to the parents.
  void wheelEvent(QWheelEvent* e) override {
    bool handled = false;
    if (FControl) RunDlgHandler([&] { handled = FControl->MouseWheel(e->angleDelta().y()); });
    if (!handled) QWidget::wheelEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    if (FControl) RunDlgHandler([&] { FControl->FocusChanged(true); });
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    if (FControl) RunDlgHandler([&] { FControl->FocusChanged(false); });
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip && FControl) {
      auto* h = static_cast<QHelpEvent*>(e);
      UnicodeString hint;
      RunDlgHandler([&] { hint = FControl->HintAt(h->pos().x(), h->pos().y()); });
      // An empty hint falls through to QWidget::event, which shows the tip SetHint gave the whole
      // control, if there is one.
      if (!hint.empty()) {
        QToolTip::showText(h->globalPos(), widgets_detail::ToQTip(hint), this);
        return true;
      }
    }
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (FControl) RunDlgHandler([&] { FControl->Resized(); });
  }

 private:
  static TMouseButton Button(QMouseEvent* e) {
    switch (e->button()) {
      case Qt::RightButton: return mbRight;
      case Qt::MiddleButton: return mbMiddle;
      default: return mbLeft;
    }
  }
  void EnterLeave(bool inside) {
    Inside = inside;
    if (FControl) RunDlgHandler([&] { FControl->MouseEnterLeave(inside); });
  }
  TDlgCustomControl* FControl;
};

void TDlgCustomWidget::paintEvent(QPaintEvent* e) {
  // Drawn into a bitmap of the device layer at the screen's own pixels, as the client areas of
  // the program's windows are.
  const QRect r = e->rect().intersected(rect());
  if (r.isEmpty() || !FControl) return;
  QPainter painter(this);
  widgets_detail::PaintThroughDC(painter, r, devicePixelRatioF(), r.topLeft(), [&](HDC dc) { PaintOnto(dc); });
}

QAccessible::Role DlgQtRole(TDlgAccessibleRole r) {
  switch (r) {
    case darComboBox: return QAccessible::ComboBox;
    case darList: return QAccessible::List;
    case darTable: return QAccessible::Table;
    case darRadioGroup: return QAccessible::Grouping;
    case darButton: return QAccessible::Button;
    case darSpinBox: return QAccessible::SpinBox;
    default: return QAccessible::Client;
  }
}

// Qt asks the factory about widgets of other classes too, and nullptr lets it go on to other
// interfaces. The test is a dynamic_cast because TDlgCustomWidget has no Q_OBJECT, so the class
// name Qt passes cannot tell it from a QWidget.
QAccessibleInterface* CustomControlAccessible(const QString&, QObject* Object) {
  if (auto* w = dynamic_cast<TDlgCustomWidget*>(Object)) return new QAccessibleWidget(w, DlgQtRole(w->Role));
  return nullptr;
}

}  // namespace

// ---- TDlgControl ------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TDlgControl, TComponent)

TDlgControl::TDlgControl(TDlgForm* Form, std::unique_ptr<TDlgControlData> Data)
    : TComponent(Form), FData(std::move(Data)), FForm(Form) {
  // A custom control has no widget yet at this point, so it sets the property in its own
  // constructor.
  if (FData->Widget) FData->Widget->setProperty(DlgControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  if (Form) {
    FFontCharset = Form->GetFontCharset();
    Form->RegisterControl(this);
  }
}

// The order matters. The control leaves the form's list first, then a custom widget is detached so
// that events sent during deletion do not come back here, and then the widget goes. When the form
// was destroyed first, FForm is already null and the window has taken the widget along, so the
// delete gets a null pointer.
TDlgControl::~TDlgControl() {
  if (FForm) FForm->UnregisterControl(this);
  if (auto* c = dynamic_cast<TDlgCustomWidget*>(FData->Widget.data())) c->Detach();
  delete FData->Widget.data();
}

bool TDlgControl::GetEnabled() const { return FData->Widget && FData->Widget->isEnabled(); }
void TDlgControl::SetEnabled(bool v) {
  if (FData->Widget) FData->Widget->setEnabled(v);
}
// isHidden, not isVisible: a control on a form that is not shown yet counts as visible unless it
// was hidden itself.
bool TDlgControl::GetVisible() const { return FData->Widget && !FData->Widget->isHidden(); }
void TDlgControl::SetVisible(bool v) {
  if (FData->Widget) FData->Widget->setVisible(v);
}
UnicodeString TDlgControl::GetHint() const {
  return FData->Widget ? widgets_detail::FromQ(FData->Widget->property("tavrelopad_hint").toString()) : UnicodeString();
}
void TDlgControl::SetHint(const UnicodeString& v) {
  if (!FData->Widget) return;
  // The tip as the toolkit shows it may be the text made into markup; the text itself is kept.
  FData->Widget->setProperty("tavrelopad_hint", widgets_detail::ToQ(v));
  FData->Widget->setToolTip(widgets_detail::ToQTip(v));
}
UnicodeString TDlgControl::GetAccessibleName() const {
  return FData->Widget ? widgets_detail::FromQ(FData->Widget->accessibleName()) : UnicodeString();
}
void TDlgControl::SetAccessibleName(const UnicodeString& v) {
  if (FData->Widget) FData->Widget->setAccessibleName(widgets_detail::ToQ(v));
}
void TDlgControl::SetFocus() {
  if (FData->Widget) FData->Widget->setFocus(Qt::OtherFocusReason);
}
bool TDlgControl::Focused() const { return FData->Widget && FData->Widget->hasFocus(); }
void TDlgControl::SetMinimumWidth(int v) {
  if (FData->Widget) FData->Widget->setMinimumWidth(v);
}
// The widget's type decides where the caption lives. QAbstractButton covers push buttons, check
// boxes and radio buttons alike; other widgets keep it as a window title, which a child widget
// does not show.
UnicodeString TDlgControl::GetCaption() const {
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data())) return widgets_detail::FromQ(l->text());
  if (auto* b = qobject_cast<QAbstractButton*>(FData->Widget.data())) return widgets_detail::FromQ(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(FData->Widget.data())) return widgets_detail::FromQ(g->title());
  return FData->Widget ? widgets_detail::FromQ(FData->Widget->windowTitle()) : UnicodeString();
}
void TDlgControl::SetCaption(const UnicodeString& v) {
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data()))
    l->setText(widgets_detail::ToQ(v));
  else if (auto* b = qobject_cast<QAbstractButton*>(FData->Widget.data()))
    b->setText(widgets_detail::ToQ(v));
  else if (auto* g = qobject_cast<QGroupBox*>(FData->Widget.data()))
    g->setTitle(widgets_detail::ToQ(v));
  else if (FData->Widget)
    FData->Widget->setWindowTitle(widgets_detail::ToQ(v));
}

// A label answers from its own alignment, other widgets from the property SetAlignment left. A
// centred check box holds 0x84 (AlignHCenter 0x04 with AlignVCenter 0x80), and the 0x04 bit gives
// taCenter back.
TAlignment TDlgControl::GetAlignment() const {
  Qt::Alignment a = Qt::AlignLeft;
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data()))
    a = l->alignment();
  else if (FData->Widget && FData->Widget->property("tavrelopad_align").isValid())
    a = Qt::Alignment(FData->Widget->property("tavrelopad_align").toInt());
  if (a & Qt::AlignRight) return taRightJustify;
  if (a & Qt::AlignHCenter) return taCenter;
  return taLeftJustify;
}

void TDlgControl::SetAlignment(TAlignment v) {
  if (!FData->Widget) return;
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data()))
    l->setAlignment(DlgQtAlignment(v));
  else {
    // Check and radio buttons draw their box at the leading edge; the alignment is kept for the
    // dialogs that read it back.
    FData->Widget->setProperty("tavrelopad_align", static_cast<int>(DlgQtAlignment(v)));
  }
}

// ---- the standard controls --------------------------------------------------------------------------

namespace {
// The form's body becomes the parent, so the widget dies with the window unless its control
// deletes it before. The widget class is fixed here, which is what the static_casts in the
// constructors below rely on.
template <typename W>
std::unique_ptr<TDlgControlData> MakeDlgData(TDlgForm* Form) {
  return std::make_unique<TDlgControlData>(new W(dlg_detail::FormBody(Form)));
}
}  // namespace

TAVRELO_CLASS_INFO(TDlgLabel, TDlgControl)
TAVRELO_CLASS_INFO(TDlgButton, TDlgControl)
TAVRELO_CLASS_INFO(TDlgCheckBox, TDlgControl)
TAVRELO_CLASS_INFO(TDlgRadioButton, TDlgControl)
TAVRELO_CLASS_INFO(TDlgEdit, TDlgControl)
TAVRELO_CLASS_INFO(TDlgItemsBox, TDlgControl)
TAVRELO_CLASS_INFO(TDlgComboBox, TDlgItemsBox)
TAVRELO_CLASS_INFO(TDlgListBox, TDlgItemsBox)
TAVRELO_CLASS_INFO(TDlgGroupBox, TDlgControl)
TAVRELO_CLASS_INFO(TDlgCustomControl, TDlgControl)
TAVRELO_CLASS_INFO(TDlgForm, TComponent)

TDlgLabel::TDlgLabel(TDlgForm* Form, const UnicodeString& Caption) : TDlgControl(Form, MakeDlgData<QLabel>(Form)) {
  // A label shows its text as it is, never as markup: it may show a file's, a document's or a
  // server's text.
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data())) l->setTextFormat(Qt::PlainText);
  SetCaption(Caption);
}

void TDlgLabel::SetWordWrap(bool v) {
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data())) l->setWordWrap(v);
}

void TDlgLabel::SetFocusControl(TDlgControl* Control) {
  FFocusControl = Control;
  // Screen readers name a box by its label (the toolkit reads the buddy's text).
  if (auto* l = qobject_cast<QLabel*>(FData->Widget.data())) l->setBuddy(dlg_detail::WidgetOf(Control));
}

TDlgButton::TDlgButton(TDlgForm* Form, const UnicodeString& Caption)
    : TDlgControl(Form, MakeDlgData<QPushButton>(Form)) {
  auto* b = static_cast<QPushButton*>(FData->Widget.data());
  // Otherwise QDialog would make the push button with the focus the default one; this way Enter
  // presses the button chosen by SetDefault.
  b->setAutoDefault(false);
  SetCaption(Caption);
  QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
}

bool TDlgButton::GetDefault() const {
  auto* b = qobject_cast<QPushButton*>(FData->Widget.data());
  return b && b->isDefault();
}
void TDlgButton::SetDefault(bool v) {
  if (auto* b = qobject_cast<QPushButton*>(FData->Widget.data())) b->setDefault(v);
}

void TDlgButton::SetFlat(bool v) {
  if (auto* b = qobject_cast<QPushButton*>(FData->Widget.data())) b->setFlat(v);
}
void TDlgButton::SetAllowDown(bool v) {
  if (auto* b = qobject_cast<QPushButton*>(FData->Widget.data())) b->setCheckable(v);
}
bool TDlgButton::GetDown() const {
  auto* b = qobject_cast<QPushButton*>(FData->Widget.data());
  return b && b->isChecked();
}
void TDlgButton::SetDown(bool v) {
  if (auto* b = qobject_cast<QPushButton*>(FData->Widget.data())) {
    const QSignalBlocker block(b);
    b->setChecked(v);
  }
}

// Reached both from Qt's clicked signal and from code such as TDlgWindow::reject. FModalResult is
// read after OnClick, so the handler can still change or clear it to decide whether the form
// closes.
void TDlgButton::Click() {
  const bool ok = RunDlgHandler([&] {
    if (OnClick) OnClick(this);
  });
  // A handler that failed leaves the dialog open (the error was reported).
  if (ok && FModalResult != mrNone && GetForm()) GetForm()->SetModalResult(FModalResult);
}

TDlgCheckBox::TDlgCheckBox(TDlgForm* Form, const UnicodeString& Caption)
    : TDlgControl(Form, MakeDlgData<QCheckBox>(Form)) {
  auto* b = static_cast<QCheckBox*>(FData->Widget.data());
  SetCaption(Caption);
  QObject::connect(b, &QCheckBox::clicked, b, [this] {
    // A click leaves the grayed state: the toolkit cycles through it only by code.
    auto* w = static_cast<QCheckBox*>(FData->Widget.data());
    // With the third state allowed, Qt's click cycle goes from unchecked to partially checked.
    // This moves it on to checked before OnClick runs, so clicks only switch between checked and
    // unchecked.
    if (w->checkState() == Qt::PartiallyChecked) w->setCheckState(Qt::Checked);
    FireDlgHandler(OnClick, this);
  });
}
TDlgCheckState TDlgCheckBox::GetState() const {
  auto* b = qobject_cast<QCheckBox*>(FData->Widget.data());
  if (!b) return dcsUnchecked;
  switch (b->checkState()) {
    case Qt::Checked: return dcsChecked;
    case Qt::PartiallyChecked: return dcsGrayed;
    default: return dcsUnchecked;
  }
}
void TDlgCheckBox::SetState(TDlgCheckState v) {
  auto* b = qobject_cast<QCheckBox*>(FData->Widget.data());
  if (!b) return;
  // Grayed needs the third state, which stays allowed afterwards: GetAllowGrayed answers true even
  // after a later SetState(dcsChecked).
  if (v == dcsGrayed) b->setTristate(true);
  b->setCheckState(v == dcsChecked ? Qt::Checked : v == dcsGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}
bool TDlgCheckBox::GetAllowGrayed() const {
  auto* b = qobject_cast<QCheckBox*>(FData->Widget.data());
  return b && b->isTristate();
}
void TDlgCheckBox::SetAllowGrayed(bool v) {
  if (auto* b = qobject_cast<QCheckBox*>(FData->Widget.data())) b->setTristate(v);
}
void TDlgCheckBox::Click() {
  if (auto* b = qobject_cast<QCheckBox*>(FData->Widget.data())) b->click();
}

TDlgRadioButton::TDlgRadioButton(TDlgForm* Form, const UnicodeString& Caption)
    : TDlgControl(Form, MakeDlgData<QRadioButton>(Form)) {
  auto* b = static_cast<QRadioButton*>(FData->Widget.data());
  SetCaption(Caption);
  // clicked is sent for a click, not for setChecked, so SetChecked does not run OnClick.
  QObject::connect(b, &QRadioButton::clicked, b, [this] { FireDlgHandler(OnClick, this); });
}
bool TDlgRadioButton::GetChecked() const {
  auto* b = qobject_cast<QRadioButton*>(FData->Widget.data());
  return b && b->isChecked();
}
void TDlgRadioButton::SetChecked(bool v) {
  auto* b = qobject_cast<QRadioButton*>(FData->Widget.data());
  if (!b) return;
  if (!v && b->isChecked()) {
    // An exclusive button cannot be unchecked by itself: the group lets none be checked.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
  } else
    b->setChecked(v);
}
void TDlgRadioButton::Click() {
  if (auto* b = qobject_cast<QRadioButton*>(FData->Widget.data())) b->click();
}

TDlgEdit::TDlgEdit(TDlgForm* Form) : TDlgControl(Form, MakeDlgData<QLineEdit>(Form)) {
  auto* e = static_cast<QLineEdit*>(FData->Widget.data());
  // textChanged comes for text set by code too, so SetCaption with a new text runs OnChange.
  QObject::connect(e, &QLineEdit::textChanged, e, [this] { FireDlgHandler(OnChange, this); });
}
UnicodeString TDlgEdit::GetCaption() const {
  auto* e = qobject_cast<QLineEdit*>(FData->Widget.data());
  return e ? widgets_detail::FromQ(e->text()) : UnicodeString();
}
void TDlgEdit::SetCaption(const UnicodeString& v) {
  if (auto* e = qobject_cast<QLineEdit*>(FData->Widget.data())) e->setText(widgets_detail::ToQ(v));
}
int TDlgEdit::GetSelStart() const {
  auto* e = qobject_cast<QLineEdit*>(FData->Widget.data());
  if (!e) return 0;
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
// Moving the caret drops the selection, so a caller sets the start first and the length after:
// SetSelStart(3) and SetSelLength(2) select characters 3 and 4.
void TDlgEdit::SetSelStart(int v) {
  if (auto* e = qobject_cast<QLineEdit*>(FData->Widget.data())) e->setCursorPosition(v);
}
int TDlgEdit::GetSelLength() const {
  auto* e = qobject_cast<QLineEdit*>(FData->Widget.data());
  return e ? e->selectionLength() : 0;
}
void TDlgEdit::SetSelLength(int v) {
  if (auto* e = qobject_cast<QLineEdit*>(FData->Widget.data())) e->setSelection(GetSelStart(), v);
}
void TDlgEdit::SetSelText(const UnicodeString& v) {
  if (auto* e = qobject_cast<QLineEdit*>(FData->Widget.data())) e->insert(widgets_detail::ToQ(v));
}
bool TDlgEdit::GetReadOnly() const {
  auto* e = qobject_cast<QLineEdit*>(FData->Widget.data());
  return e && e->isReadOnly();
}
void TDlgEdit::SetReadOnly(bool v) {
  if (auto* e = qobject_cast<QLineEdit*>(FData->Widget.data())) e->setReadOnly(v);
}

// The calls are not counted: the first EndUpdate turns painting on again, whatever the number of
// BeginUpdate calls.
void TDlgItemsBox::BeginUpdate() {
  if (FData->Widget) FData->Widget->setUpdatesEnabled(false);
}
void TDlgItemsBox::EndUpdate() {
  if (FData->Widget) FData->Widget->setUpdatesEnabled(true);
}

namespace {
constexpr int DlgValueRole = Qt::UserRole + 1;
}

TDlgComboBox::TDlgComboBox(TDlgForm* Form, TDlgComboStyle Style)
    : TDlgComboBox(Form, MakeDlgData<QComboBox>(Form), Style) {}

// Takes ready-made data so that the widget can be of a derived class; it has to be a QComboBox
// because of the cast below.
TDlgComboBox::TDlgComboBox(TDlgForm* Form, std::unique_ptr<TDlgControlData> Data, TDlgComboStyle Style)
    : TDlgItemsBox(Form, std::move(Data)), FStyle(Style) {
  auto* c = static_cast<QComboBox*>(FData->Widget.data());
  c->setEditable(Style != dcbDropDownList);
  // Enter in the edit field must not add the typed text as a new line.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setCurrentIndex(-1);
  // In an editable box, choosing a line changes both the index and the text, so OnChange can run
  // more than once for one choice and has to allow for that.
  QObject::connect(c, &QComboBox::currentIndexChanged, c, [this] { FireDlgHandler(OnChange, this); });
  if (Style != dcbDropDownList)
    QObject::connect(c, &QComboBox::editTextChanged, c, [this] { FireDlgHandler(OnChange, this); });
}
UnicodeString TDlgComboBox::GetCaption() const {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  return c ? widgets_detail::FromQ(c->currentText()) : UnicodeString();
}
// An editable box takes any text. In a plain list the text must match a line exactly, in case too;
// without a match findText gives -1 and nothing stays chosen.
void TDlgComboBox::SetCaption(const UnicodeString& v) {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  if (!c) return;
  if (c->isEditable())
    c->setEditText(widgets_detail::ToQ(v));
  else
    c->setCurrentIndex(c->findText(widgets_detail::ToQ(v)));
}
int TDlgComboBox::Count() const {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  return c ? c->count() : 0;
}
UnicodeString TDlgComboBox::ItemText(int Index) const {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  if (!c || Index < 0 || Index >= c->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return widgets_detail::FromQ(c->itemText(Index));
}
std::intptr_t TDlgComboBox::ItemValue(int Index) const {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  if (!c || Index < 0 || Index >= c->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return static_cast<std::intptr_t>(c->itemData(Index, DlgValueRole).toLongLong());
}
int TDlgComboBox::AddItem(const UnicodeString& Text, std::intptr_t Value) {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  if (!c) return -1;
  int at = c->count();
  // Walks to the first line greater than the new text, so an equal text goes after those already
  // there: adding "b" to "a", "b", "c" stops at 2.
  if (FSorted) {
    const QString t = widgets_detail::ToQ(Text);
    at = 0;
    while (at < c->count() && !(t < c->itemText(at))) ++at;
  }
  // Signals stay off because inserting and restoring would otherwise run OnChange, though the
  // person chose nothing.
  const QSignalBlocker block(c);
  // Setting the current index overwrites the edit field, so the typed text is saved here and put
  // back at the end.
  const QString edit = c->isEditable() ? c->currentText() : QString();
  // A line put in at or above the chosen one moves it down: index 2 becomes 3 for an insert at 1
  // and stays 2 for an insert at 3. With nothing chosen, -1 stays -1.
  const int index = c->currentIndex();
  c->insertItem(at, widgets_detail::ToQ(Text), QVariant());
  c->setItemData(at, QVariant::fromValue(static_cast<qlonglong>(Value)), DlgValueRole);
  // Adding never chooses a line.
  c->setCurrentIndex(index >= at ? index + 1 : index);
  if (c->isEditable()) c->setEditText(edit);
  return at;
}
void TDlgComboBox::Clear() {
  if (auto* c = qobject_cast<QComboBox*>(FData->Widget.data())) {
    const QSignalBlocker block(c);
    c->clear();
  }
}
int TDlgComboBox::GetItemIndex() const {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  return c ? c->currentIndex() : -1;
}
// An index out of range counts as -1, no choice. The signals are on here, unlike in AddItem, so a
// real change runs OnChange. An editable box also loses its text on -1.
void TDlgComboBox::SetItemIndex(int v) {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  if (!c) return;
  if (v < -1 || v >= c->count()) v = -1;
  c->setCurrentIndex(v);
  if (v < 0 && c->isEditable()) c->setEditText(QString());
}
void TDlgComboBox::SetSorted(bool v) {
  FSorted = v;
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  if (v && c) {
    const QSignalBlocker block(c);
    // The sort moves lines, so the choice is found again by its text; among equal texts the first
    // is taken. Switching the sorting off leaves the lines as they are.
    const QString current = c->currentIndex() >= 0 ? c->currentText() : QString();
    const bool had = c->currentIndex() >= 0;
    c->model()->sort(0);
    if (had) c->setCurrentIndex(c->findText(current));
  }
}

TDlgListBox::TDlgListBox(TDlgForm* Form, bool CheckList)
    : TDlgItemsBox(Form, MakeDlgData<QListWidget>(Form)), FCheckList(CheckList) {
  auto* l = static_cast<QListWidget*>(FData->Widget.data());
  // A press on a line makes it current first and selects it after: the change is told once the
  // line is selected, when GetItemIndex answers it (keys and SetItemIndex select first).
  QObject::connect(l, &QListWidget::currentRowChanged, l, [this, l](int Row) {
    // Row is -1 when no line is current, and the first test then keeps a null currentItem() from
    // being used. With row 0 selected, a press on row 2 arrives here while row 2 is still
    // unselected, so the flag is set and OnChange waits for the signal below.
    FChangePending = Row >= 0 && !l->currentItem()->isSelected();
    if (!FChangePending) FireDlgHandler(OnChange, this);
  });
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this, l] {
    if (!FChangePending || !l->currentItem() || !l->currentItem()->isSelected()) return;
    // Cleared before OnChange, so a handler that changes the selection does not come through here
    // again for the same press.
    FChangePending = false;
    FireDlgHandler(OnChange, this);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this] { FireDlgHandler(OnDblClick, this); });
}
int TDlgListBox::Count() const {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  return l ? l->count() : 0;
}
UnicodeString TDlgListBox::ItemText(int Index) const {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l || Index < 0 || Index >= l->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return widgets_detail::FromQ(l->item(Index)->text());
}
std::intptr_t TDlgListBox::ItemValue(int Index) const {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l || Index < 0 || Index >= l->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return static_cast<std::intptr_t>(l->item(Index)->data(DlgValueRole).toLongLong());
}
int TDlgListBox::AddItem(const UnicodeString& Text, std::intptr_t Value) {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l) return -1;
  int at = l->count();
  const QString t = widgets_detail::ToQ(Text);
  if (FSorted) {
    at = 0;
    while (at < l->count() && !(t < l->item(at)->text())) ++at;
  }
  const QSignalBlocker block(l);
  auto* item = new QListWidgetItem(t);
  item->setData(DlgValueRole, QVariant::fromValue(static_cast<qlonglong>(Value)));
  // Only a check list gets a state, since an item that has one is drawn with a box.
  if (FCheckList) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  l->insertItem(at, item);
  return at;
}
void TDlgListBox::Clear() {
  if (auto* l = qobject_cast<QListWidget*>(FData->Widget.data())) {
    const QSignalBlocker block(l);
    l->clear();
  }
}
// Current and selected are two things in Qt: a line can be current, as the keyboard's place,
// without being selected. Only a line that is both counts as chosen.
int TDlgListBox::GetItemIndex() const {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l || l->currentRow() < 0 || !l->currentItem()->isSelected()) return -1;
  return l->currentRow();
}
// A change of row runs OnChange through currentRowChanged. For -1 the selection is cleared as
// well, so that no line stays marked.
void TDlgListBox::SetItemIndex(int v) {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l) return;
  if (v < -1 || v >= l->count()) v = -1;
  l->setCurrentRow(v);
  if (v < 0) l->clearSelection();
}
void TDlgListBox::SetSorted(bool v) {
  FSorted = v;
  if (auto* l = qobject_cast<QListWidget*>(FData->Widget.data()); l && v) l->sortItems();
}
bool TDlgListBox::GetItemChecked(int Index) const {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l || Index < 0 || Index >= l->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return l->item(Index)->checkState() == Qt::Checked;
}
void TDlgListBox::SetItemChecked(int Index, bool v) {
  auto* l = qobject_cast<QListWidget*>(FData->Widget.data());
  if (!l || Index < 0 || Index >= l->count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  l->item(Index)->setCheckState(v ? Qt::Checked : Qt::Unchecked);
}

// ---- containers -------------------------------------------------------------------------------------

void TDlgContainer::Place(TDlgControl* Control, int Row, int Column, int RowSpan, int ColumnSpan) {
  // The grid makes the widget a child of its own container, so a control made on the form's body
  // moves into the group box it is placed in. For radio buttons this also decides which ones
  // exclude each other. A container without a grid, or a control without a widget, is passed over
  // without an error.
  TDlgControlData* d = ContainerData();
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!d || !d->Grid || !w) return;
  d->Grid->addWidget(w, Row, Column, RowSpan, ColumnSpan);
}
void TDlgContainer::SetColumnStretch(int Column, int Stretch) {
  if (TDlgControlData* d = ContainerData(); d && d->Grid) d->Grid->setColumnStretch(Column, Stretch);
}
void TDlgContainer::SetRowStretch(int Row, int Stretch) {
  if (TDlgControlData* d = ContainerData(); d && d->Grid) d->Grid->setRowStretch(Row, Stretch);
}
void TDlgContainer::SetCellSpacing(int Pixels) {
  if (TDlgControlData* d = ContainerData(); d && d->Grid) d->Grid->setSpacing(Pixels);
}

TDlgGroupBox::TDlgGroupBox(TDlgForm* Form, const UnicodeString& Caption)
    : TDlgControl(Form, MakeDlgData<QGroupBox>(Form)) {
  // With a grid, the group box serves as a container for Place; Qt deletes the layout with the
  // widget.
  FData->Grid = new QGridLayout(FData->Widget.data());
  SetCaption(Caption);
}

// ---- custom controls --------------------------------------------------------------------------------

namespace {
QWidget* DlgCustomParent(TDlgForm* Form) { return Form ? dlg_detail::FormBody(Form) : nullptr; }
}  // namespace

TDlgCustomControl::TDlgCustomControl(TDlgForm* Form, TDlgAccessibleRole Role)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(nullptr)) {
  // The base part is complete by now, so its destructor runs when this throws and takes the
  // control off the form's list.
  if (!GuiSessionRunning()) throw EInvalidOperation(u"No window system to make a control on");
  auto* w = new TDlgCustomWidget(this, DlgCustomParent(Form), Role);
  FData->Widget = w;
  // The base constructor had no widget to set this on; without it TabOrder would not find the
  // control.
  w->setProperty(DlgControlProperty, QVariant::fromValue(static_cast<void*>(this)));
}
int TDlgCustomControl::GetWidth() const { return FData->Widget ? FData->Widget->width() : 0; }
int TDlgCustomControl::GetHeight() const { return FData->Widget ? FData->Widget->height() : 0; }
void TDlgCustomControl::Invalidate() {
  if (FData->Widget) FData->Widget->update();
}
// Calls Paint without RunDlgHandler: an exception goes to the caller, unlike when the widget
// paints itself.
void TDlgCustomControl::PaintTo(TCanvas& Canvas) { Paint(Canvas); }
TRect TDlgCustomControl::ScreenBounds() const {
  QWidget* w = FData->Widget.data();
  if (!w) return {};
  const QPoint p = w->mapToGlobal(QPoint(0, 0));
  // Right and bottom are one past the last pixel: a 100 by 21 control at (10, 20) gives (10, 20,
  // 110, 41).
  return TRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}
bool TDlgCustomControl::MouseInside() const {
  auto* w = dynamic_cast<TDlgCustomWidget*>(FData->Widget.data());
  return w && w->Inside;
}
void TDlgCustomControl::SetTabStop(bool v) {
  if (FData->Widget) FData->Widget->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}
// Grabs only for a visible widget, and releases only when this widget holds the grab, so another
// widget's grab is left alone.
void TDlgCustomControl::SetMouseCapture(bool v) {
  QWidget* w = FData->Widget.data();
  if (!w) return;
  if (v && w->isVisible())
    w->grabMouse();
  else if (!v && QWidget::mouseGrabber() == w)
    w->releaseMouse();
}
bool TDlgCustomControl::GetMouseCapture() const {
  QWidget* w = FData->Widget.data();
  return w && QWidget::mouseGrabber() == w;
}
void TDlgCustomControl::SetPreferredSize(int Width, int Height, bool FixedHeight) {
  auto* w = dynamic_cast<TDlgCustomWidget*>(FData->Widget.data());
  if (!w) return;
  w->Preferred = QSize(Width, Height);
  w->setSizePolicy(QSizePolicy::Preferred, FixedHeight ? QSizePolicy::Fixed : QSizePolicy::Preferred);
  w->updateGeometry();
  // No layout will apply the new hint here, so the widget is sized directly.
  if (!w->parentWidget() || !w->parentWidget()->layout()) w->resize(w->Preferred);
}
// Measures on a memory device context, so it works outside painting and before the control is
// shown. The canvas lives in an inner block because it has to be gone before DeleteDC frees the
// context it works on.
TSize TDlgCustomControl::TextExtent(const UnicodeString& Text) const {
  QWidget* w = FData->Widget.data();
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return TSize(0, 0);
  TSize size(0, 0);
  {
    TCanvas canvas(dc);
    widgets_detail::SetCanvasFont(canvas, w ? w->font() : QApplication::font());
    size = canvas.TextExtent(Text);
  }
  DeleteDC(dc);
  return size;
}
// Each call replaces the earlier shortcuts. The index handed to AcceleratorPressed is the
// caption's place in Captions, with captions that have no & counted: for "Plain" and "&Bold",
// Alt+B reports 1.
void TDlgCustomControl::SetAccelerators(const std::vector<UnicodeString>& Captions) {
  auto* w = dynamic_cast<TDlgCustomWidget*>(FData->Widget.data());
  if (!w) return;
  for (QShortcut* old : w->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  for (std::size_t i = 0; i < Captions.size(); ++i) {
    const QKeySequence keys = QKeySequence::mnemonic(widgets_detail::ToQ(Captions[i]));
    if (keys.isEmpty()) continue;
    auto* shortcut = new QShortcut(keys, w);
    shortcut->setContext(Qt::WindowShortcut);
    const int index = static_cast<int>(i);
    // Through the widget, which may outlive its control.
    QObject::connect(shortcut, &QShortcut::activated, w, [w, index] {
      if (TDlgCustomControl* c = w->Control()) RunDlgHandler([&] { c->AcceleratorPressed(index); });
    });
  }
}
// Runs KeyDown directly, without Qt's focus or event path, and drops the result. The copy is there
// because KeyDown may change the key it is given.
void TDlgCustomControl::SimulateKey(WORD Key, TShiftState Shift) {
  RunDlgHandler([&] {
    WORD k = Key;
    KeyDown(k, Shift);
  });
}
void TDlgCustomControl::SimulateMouseDown(int X, int Y, TMouseButton Button) {
  RunDlgHandler([&] { MouseDown(Button, {}, X, Y); });
}
void TDlgCustomControl::SimulateMouseUp(int X, int Y, TMouseButton Button) {
  RunDlgHandler([&] { MouseUp(Button, {}, X, Y); });
}
void TDlgCustomControl::SimulateWheel(int Delta) {
  RunDlgHandler([&] { MouseWheel(Delta); });
}

// ---- the form -----------------------------------------------------------------------------------------

std::function<void(TDlgForm& Form)> TDlgForm::ShowModalHook;

TDlgForm::TDlgForm(TComponent* AOwner) : TComponent(AOwner), FFormData(std::make_unique<TDlgFormData>()) {
  if (!GuiSessionRunning()) throw EInvalidOperation(u"No window system to show a dialog on");
  auto* w = new TDlgWindow(this, QApplication::activeWindow());
  FFormData->Window = w;
  w->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The reading direction is the form's own, not inherited from the window it opens over.
  w->setLayoutDirection(QGuiApplication::layoutDirection());
  // The window is a column: the body grid, which takes the spare height, and the button row under
  // it. The leading stretch in that row pushes the buttons to the trailing end, so they swap sides
  // when the form is right to left.
  FFormData->Outer = new QVBoxLayout(w);
  FFormData->Body = new QWidget(w);
  FFormData->BodyData = std::make_unique<TDlgControlData>(FFormData->Body);
  FFormData->BodyData->Grid = new QGridLayout(FFormData->Body);
  FFormData->BodyData->Grid->setContentsMargins(0, 0, 0, 0);
  FFormData->Outer->addWidget(FFormData->Body, 1);
  FFormData->ButtonRow = new QHBoxLayout();
  FFormData->ButtonRow->addStretch(1);
  FFormData->Outer->addLayout(FFormData->ButtonRow);
  w->setWindowTitle(QString());
}

// The controls are told to forget the form first, because their objects are destroyed later, when
// UnregisterControl could no longer be called. Custom widgets are detached before the window takes
// them along. OnClose is cleared before hide, which would otherwise run it on a form already being
// destroyed.
TDlgForm::~TDlgForm() {
  // The controls' widgets go with the window; the control objects (owned components) follow.
  for (TDlgControl* c : FControls) {
    if (auto* cw = dynamic_cast<TDlgCustomWidget*>(dlg_detail::WidgetOf(c))) cw->Detach();
    c->FForm = nullptr;
  }
  FControls.clear();
  OnClose = nullptr;
  OnShow = nullptr;
  TDlgWindow* w = FFormData->Window;
  if (w) {
    w->hide();
    delete w;
  }
  FFormData->Window = nullptr;
}

UnicodeString TDlgForm::GetCaption() const { return widgets_detail::FromQ(FFormData->Window->windowTitle()); }
void TDlgForm::SetCaption(const UnicodeString& v) { FFormData->Window->setWindowTitle(widgets_detail::ToQ(v)); }

UnicodeString TDlgForm::GetFontName() const { return widgets_detail::FromQ(FFormData->Window->font().family()); }
// A family that is not installed is ignored, so the present font stays and Qt does not pick a
// substitute.
void TDlgForm::SetFontName(const UnicodeString& v) {
  if (!IsFontInstalled(v)) return;
  QFont f = FFormData->Window->font();
  f.setFamily(widgets_detail::ToQ(v));
  FFormData->Window->setFont(f);
}
int TDlgForm::GetFontSize() const { return FFormData->Window->font().pointSize(); }
void TDlgForm::SetFontSize(int Points) {
  if (Points <= 0) return;
  QFont f = FFormData->Window->font();
  f.setPointSize(Points);
  FFormData->Window->setFont(f);
}
bool TDlgForm::IsFontInstalled(const UnicodeString& Name) {
  if (Name.empty() || !GuiSessionRunning()) return false;
  return QFontDatabase::hasFamily(widgets_detail::ToQ(Name));
}

bool TDlgForm::GetRightToLeft() const { return FFormData->Window->layoutDirection() == Qt::RightToLeft; }
void TDlgForm::SetRightToLeft(bool v) { FFormData->Window->setLayoutDirection(v ? Qt::RightToLeft : Qt::LeftToRight); }

// Logical dots per inch times the screen's scale: 96 at a ratio of 1.5 gives 144.
int TDlgForm::GetCurrentPPI() const {
  QWidget* w = FFormData->Window;
  return qRound(w->logicalDpiY() * w->devicePixelRatioF());
}

// TColor keeps red in the lowest byte, the reverse of QRgb: red 255, green 128, blue 0 becomes
// 0x0080FF.
TDlgPaletteColors TDlgForm::GetPaletteColors() const {
  const QPalette p = FFormData->Window->palette();
  auto c = [](const QColor& q) -> TColor { return static_cast<TColor>(q.red() | (q.green() << 8) | (q.blue() << 16)); };
  TDlgPaletteColors r;
  r.WindowText = c(p.color(QPalette::Text));
  r.Window = c(p.color(QPalette::Base));
  r.ButtonFace = c(p.color(QPalette::Button));
  r.Highlight = c(p.color(QPalette::Highlight));
  r.HighlightText = c(p.color(QPalette::HighlightedText));
  return r;
}

void TDlgForm::SetPaletteColors(TColor WindowText, TColor Window) {
  auto q = [](TColor c) {
    const COLORREF r = ColorToRGB(c);
    return QColor(r & 0xFF, (r >> 8) & 0xFF, (r >> 16) & 0xFF);
  };
  // Both pairs are set: Text and Base colour the input fields, WindowText and Window the labels
  // and the background. Starting from the present palette keeps the other roles.
  QPalette p = FFormData->Window->palette();
  p.setColor(QPalette::Text, q(WindowText));
  p.setColor(QPalette::WindowText, q(WindowText));
  p.setColor(QPalette::Base, q(Window));
  p.setColor(QPalette::Window, q(Window));
  FFormData->Window->setPalette(p);
}

// Sets a floor, and the layout's own minimum wins where it is larger: 300 by 200 with a layout
// minimum of 350 by 150 gives 350 by 200. EnsureLayout later grows the window to ClientSize.
void TDlgForm::SetClientSize(int Width, int Height) {
  FFormData->ClientSize = QSize(Width, Height);
  FFormData->Window->setMinimumSize(FFormData->ClientSize.expandedTo(FFormData->Window->minimumSizeHint()));
}
// Makes minimum and maximum equal, by which EnsureLayout knows not to widen the window for its
// title.
void TDlgForm::SetFixedClientSize(int Width, int Height) {
  FFormData->ClientSize = QSize(Width, Height);
  FFormData->Window->setFixedSize(FFormData->ClientSize);
}
TSize TDlgForm::GetClientSize() const {
  const QSize s = FFormData->Window->size();
  return TSize(s.width(), s.height());
}
TSize TDlgForm::GetSizeHint() const {
  const QSize s = FFormData->Window->sizeHint();
  return TSize(s.width(), s.height());
}

// Adding it to the row moves the button from the body to the window itself; it stays registered as
// a control.
void TDlgForm::AddButton(TDlgButton* Button) {
  if (QWidget* w = dlg_detail::WidgetOf(Button)) FFormData->ButtonRow->addWidget(w);
}

void TDlgForm::RegisterControl(TDlgControl* Control) { FControls.push_back(Control); }
// Also drops FActiveControl, so that ShowModal does not give the focus to a destroyed control.
void TDlgForm::UnregisterControl(TDlgControl* Control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
  if (FActiveControl == Control) FActiveControl = nullptr;
}

TDlgControlData* TDlgForm::ContainerData() const { return FFormData->BodyData.get(); }

// The value is stored in each case. The window closes only for a result other than mrNone, in a
// modal run, while visible; done then makes exec return in ShowModal.
void TDlgForm::SetModalResult(TModalResult v) {
  FModalResult = v;
  if (v != mrNone && FFormData->InModal && FFormData->Window->isVisible()) FFormData->Window->done(v);
}

bool TDlgForm::IsShowing() const { return FFormData->Window->isVisible(); }

// Room for the frame's icon and buttons: about four title-bar heights.
int dlg_detail::TitleWidth(const QWidget* Window) {
  // The allowance is eight line heights of the title font: a title 200 wide in a font 16 high
  // needs 328. No title needs no width.
  const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
  return Window->windowTitle().isEmpty() ? 0 : fm.horizontalAdvance(Window->windowTitle()) + 8 * fm.height();
}

// Must come after the box has its title, since TitleWidth reads it. The spacer has no height and
// spans all columns of a new last row, so it can widen the box without moving its rows.
void dlg_detail::FitTitle(QMessageBox& Box) {
  // The box fixes its own size from its layout: a spacer as wide as the title below the rest.
  if (auto* grid = qobject_cast<QGridLayout*>(Box.layout()))
    grid->addItem(new QSpacerItem(TitleWidth(&Box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

int DlgFormTitleWidth(const TDlgForm* Form) { return dlg_detail::TitleWidth(Form->FormData()->Window); }

void TDlgForm::EnsureLayout() {
  QWidget* w = FFormData->Window;
  // Lets the style settle the fonts first; sizes read before that can differ from those shown.
  w->ensurePolished();
  // The title is shown whole (a window of a fixed size keeps its size).
  if (w->minimumWidth() != w->maximumWidth())
    w->setMinimumWidth(std::max(w->minimumWidth(), dlg_detail::TitleWidth(w)));
  if (QLayout* l = w->layout()) l->activate();
  // The size the layout asks for, within the screen's free area: the toolkit's own adjustment
  // stops at two thirds of the screen, which squeezes the texts of a wide dialog.
  QSize size = w->sizeHint().expandedTo(w->minimumSizeHint());
  // The screen limits the hint, but the minimum size on the next line wins over the screen: a hint
  // of 2200 by 600 on a free area of 1920 by 1040 becomes 1920 by 600, unless the minimum is
  // larger.
  if (const QScreen* screen = w->screen()) size = size.boundedTo(screen->availableGeometry().size());
  w->resize(size.expandedTo(w->minimumSize()));
  if (FFormData->ClientSize.isValid()) w->resize(w->size().expandedTo(FFormData->ClientSize));
  if (!w->isVisible()) {
    // The layouts place hidden children only when shown: shown once where nobody sees it.
    const bool was = w->testAttribute(Qt::WA_DontShowOnScreen);
    w->setAttribute(Qt::WA_DontShowOnScreen, true);
    // Has to be set before show and cleared after hide, as both send their events within the call.
    FFormData->Measuring = true;
    w->show();
    if (QLayout* l = w->layout()) l->activate();
    w->hide();
    FFormData->Measuring = false;
    w->setAttribute(Qt::WA_DontShowOnScreen, was);
  }
}

// Runs the form until it has a result, and answers mrCancel if it closes without one. An old
// result is cleared first, so the same form can be shown again.
TModalResult TDlgForm::ShowModal() {
  if (FFormData->InModal) throw EInvalidOperation(u"Cannot make a visible window modal");
  FModalResult = mrNone;
  if (ShowModalHook) {
    // The hook stands in for the person, and no window appears. DoShow is called here by hand
    // because showEvent skips it while measuring. InModal stays false, so SetModalResult in the
    // hook only stores its value.
    EnsureLayout();
    RunDlgHandler([&] { DoShow(); });
    ShowModalHook(*this);
    if (FModalResult == mrNone) FModalResult = mrCancel;
    return FModalResult;
  }
  EnsureLayout();
  if (FActiveControl) FActiveControl->SetFocus();
  FFormData->InModal = true;
  // InModal must be false again however exec ends, or the next ShowModal would throw at its first
  // line.
  const TClearOnExit reset(FFormData->InModal);
  FFormData->Window->exec();
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

// The modeless way: it returns at once, and a modal result set meanwhile is stored without closing
// the window.
void TDlgForm::Show() {
  EnsureLayout();
  FFormData->Window->show();
  FFormData->Window->raise();
  FFormData->Window->activateWindow();
}
void TDlgForm::Hide() { FFormData->Window->hide(); }

// Deletion waits for the event loop to run again, so a handler of this form can call Release and
// still return into living objects. The guard becomes null when the window was destroyed in
// between, as the form's own destructor does, and then nothing is deleted here.
void TDlgForm::Release() {
  QPointer<QDialog> guard(FFormData->Window);
  FFormData->Window->hide();
  QTimer::singleShot(0, qApp, [guard, this] {
    if (guard) delete this;
  });
}

// Changing the window flags hides a visible window in Qt, so this belongs before showing. A popup
// also loses the margins, so its content reaches the edge.
void TDlgForm::SetPopupMode(bool v) {
  TDlgWindow* w = FFormData->Window;
  w->Popup = v;
  w->setWindowFlags(v ? Qt::Popup | Qt::FramelessWindowHint : Qt::Dialog);
  FFormData->Outer->setContentsMargins(v ? QMargins(0, 0, 0, 0) : QMargins(9, 9, 9, 9));
}

void TDlgForm::MoveTo(int X, int Y) { FFormData->Window->move(X, Y); }

void TDlgForm::DoShow() {
  if (OnShow) OnShow(this);
}

// Takes no key by default. A derived form answers true to keep a key from Qt's own handling.
bool TDlgForm::FormKeyDown(WORD& /*Key*/, TShiftState /*Shift*/) { return false; }

bool TDlgForm::SimulateFormKey(WORD& Key, TShiftState Shift) {
  bool handled = false;
  RunDlgHandler([&] { handled = FormKeyDown(Key, Shift); });
  return handled;
}

// Follows Qt's focus chain, a ring, and lists controls in the order Tab reaches them. isVisibleTo
// rather than isVisible lets it work on a form not shown yet. A widget inside a compound one, such
// as the edit field of a combo box, leads up to the control that holds it, and that control is
// listed once.
std::vector<TDlgControl*> TDlgForm::TabOrder() const {
  std::vector<TDlgControl*> order;
  QWidget* first = FFormData->Window->nextInFocusChain();
  QWidget* w = first;
  // The walk ends back at the first widget or at the window; the count stops it on a chain that
  // reaches neither.
  for (int guard = 0; w && guard < 10000; ++guard) {
    if (w->isVisibleTo(FFormData->Window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      // The widget or the nearest parent that is a control of this form.
      for (QWidget* p = w; p && p != FFormData->Window; p = p->parentWidget())
        if (void* c = p->property(DlgControlProperty).value<void*>()) {
          auto* control = static_cast<TDlgControl*>(c);
          if (std::find(FControls.begin(), FControls.end(), control) != FControls.end() &&
              std::find(order.begin(), order.end(), control) == order.end())
            order.push_back(control);
          break;
        }
    }
    w = w->nextInFocusChain();
    if (w == first || w == FFormData->Window) break;
  }
  return order;
}

// ---- for tests ----------------------------------------------------------------------------------------

UnicodeString DlgAccessibleName(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return {};
  // Asks through Qt's accessibility layer, as a screen reader does, so the text of a label tied to
  // the control can be the answer.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? widgets_detail::FromQ(a->text(QAccessible::Name)) : UnicodeString();
}

int DlgAccessibleRole(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return 0;
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? static_cast<int>(a->role()) : 0;
}

// Relative to the top-level window the control sits in, not to its parent.
TRect DlgControlBounds(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return {};
  QWidget* top = w->window();
  const QPoint p = w->mapTo(top, QPoint(0, 0));
  return TRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}

TRect DlgListItemBounds(const TDlgListBox* List, int Index) {
  auto* l = qobject_cast<QListWidget*>(dlg_detail::WidgetOf(List));
  if (!l || Index < 0 || Index >= l->count()) return {};
  const QRect r = l->visualItemRect(l->item(Index));
  // visualItemRect counts from the viewport, which lies inside the list's frame, so the mapping
  // starts there and not at the list itself.
  const QPoint p = l->viewport()->mapTo(l->window(), r.topLeft());
  return TRect(p.x(), p.y(), p.x() + r.width(), p.y() + r.height());
}

// The frame is left out: the window's own (0, 0) is the corner inside title bar and borders.
TRect DlgFormScreenRect(const TDlgForm* Form) {
  QWidget* w = Form->FormData()->Window;
  const QPoint p = w->mapToGlobal(QPoint(0, 0));
  return TRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}

bool DlgControlRightToLeft(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  return w && w->layoutDirection() == Qt::RightToLeft;
}

// The image is in device pixels: at a ratio of 2 a 100 by 21 control gives 200 by 42. ARGB32 packs
// a pixel as 0xAARRGGBB, so values are copied as they are; rows are fetched one by one because Qt
// may pad them. Without a widget the image stays empty.
TPixelImage DlgGrabControl(const TDlgControl* Control) {
  TPixelImage r;
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return r;
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  r.Resize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) r.At(x, y) = line[x];
  }
  return r;
}

// Builds a colour popup from plain Qt widgets, paints it once without showing it on screen, and
// deletes it. The 40 swatches fill five rows of eight: i = 9 lands in row 1, column 1 with hue 81,
// saturation 85 and value 123. The remainders keep saturation and value at 254 or less, inside
// Qt's range.
void ToolkitColorPopupPeerFirstPaint() {
  auto* w = new QWidget(QApplication::activeWindow(), Qt::Popup);
  auto* outer = new QVBoxLayout(w);
  outer->setContentsMargins(2, 2, 2, 2);
  outer->addWidget(new QPushButton(QStringLiteral("Auto"), w));
  auto* grid = new QGridLayout();
  grid->setSpacing(1);
  outer->addLayout(grid);
  for (int i = 0; i < 40; ++i) {
    auto* b = new QToolButton(w);
    QPixmap swatch(14, 14);
    swatch.fill(QColor::fromHsv((i * 9) % 360, 40 + (i * 5) % 215, 60 + (i * 7) % 195));
    b->setIcon(QIcon(swatch));
    b->setAutoRaise(true);
    b->setToolTip(QStringLiteral("Colour"));
    grid->addWidget(b, i / 8, i % 8);
  }
  outer->addWidget(new QPushButton(QStringLiteral("More"), w));
  w->adjustSize();
  w->setAttribute(Qt::WA_DontShowOnScreen, true);
  w->show();
  // grab makes the widgets paint although nothing appears on screen.
  const QPixmap painted = w->grab();
  (void)painted;
  w->hide();
  delete w;
}

// Makes a dialog of plain Qt widgets, lays it out, shows and hides it off screen and deletes it.
// Five kinds of control take turns, two to a row: i = 7 is a combo box (7 % 5 = 2) in row 3,
// column 1. With Controls at 0 only the OK and Cancel buttons are there.
void ToolkitDialogPeerOpenClose(int Controls) {
  auto* d = new QDialog(QApplication::activeWindow());
  auto* outer = new QVBoxLayout(d);
  auto* grid = new QGridLayout();
  outer->addLayout(grid);
  for (int i = 0; i < Controls; ++i) {
    QWidget* w = nullptr;
    switch (i % 5) {
      case 0: w = new QLabel(QStringLiteral("&Label:"), d); break;
      case 1: w = new QLineEdit(d); break;
      case 2: {
        auto* c = new QComboBox(d);
        c->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        w = c;
        break;
      }
      case 3: w = new QDoubleSpinBox(d); break;
      default: w = new QCheckBox(QStringLiteral("&Check"), d); break;
    }
    grid->addWidget(w, i / 2, i % 2);
  }
  outer->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d));
  d->adjustSize();
  d->setAttribute(Qt::WA_DontShowOnScreen, true);
  d->show();
  d->layout()->activate();
  d->hide();
  delete d;
}
