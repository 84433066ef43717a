/*
 * Runs a number field in which the text is the value and the control, not the toolkit, applies the
 * rules. TSpinWidget filters keys through IsValidChar and turns arrows and wheel into StepBy;
 * StepBy reads GetValue, moves it and writes it back with SetValue, which clamps and formats.
 * SetValue also stores the text it wrote with the exact number, and GetValue returns that number
 * as long as the text is unchanged. Typed text may lie outside the bounds until focus leaves and
 * CommitOnExit corrects it.
 */
#include "platform/ui/SpinEdit.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cfenv>
#include <cmath>

#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Input.h"
#include "platform/ui/WidgetsInternal.h"

namespace {

// Differences up to this size count as none when values and bounds are compared.
constexpr long double SpinEps = 1e-20L;

// The toolkit's spin box with the text as the value: the toolkit neither validates nor corrects
// the text; the control's rules decide.
class TSpinWidget : public QAbstractSpinBox {
 public:
  TSpinWidget(QWidget* Parent) : QAbstractSpinBox(Parent) {
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(false);
  }
  // Set by the TRVSpinEdit constructor once the widget exists; the overrides that use it check for
  // null because the toolkit may call them earlier.
  TRVSpinEdit* Control = nullptr;
  QLineEdit* Edit() const { return lineEdit(); }

  void stepBy(int steps) override {
    if (!Control) return;
    // Keys and the arrows: a read-only control beeps and stays.
    if (isReadOnly()) {
      MessageBeep(0);
      return;
    }
    // The toolkit gives a number of steps, not an amount: 10 steps with an increment of 0.5 ask
    // for +5.
    RunDlgHandler([&] { Control->StepBy(steps * Control->GetIncrement()); });
  }
  // The toolkit's hint has room for no number (it knows no bounds): room for the widest number
  // the control takes is added.
  QSize sizeHint() const override { return QAbstractSpinBox::sizeHint() + QSize(NumberWidth(), 0); }
  QSize minimumSizeHint() const override { return QAbstractSpinBox::minimumSizeHint() + QSize(NumberWidth(), 0); }
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
  void fixup(QString&) const override {}
  // The least and the greatest number as shown, the greatest with all its decimals.
  int NumberWidth() const {
    if (!Control) return 0;
    const QFontMetrics fm(fontMetrics());
    UnicodeString widest = Control->GetValueStringNoCheck(Control->GetMaxValue());
    // GetValueStringNoCheck strips trailing zeros, so a maximum of 100 with two digits comes back
    // as "100"; the separator and "00" are put back to measure "100.00".
    if (!Control->GetIntegerValue() && Control->GetDigits() > 0 &&
        widest.find(Control->GetDecimalSeparator()) == UnicodeString::npos)
      widest += Control->GetDecimalSeparator() + UnicodeString(static_cast<std::size_t>(Control->GetDigits()), u'0');
    return std::max(fm.horizontalAdvance(widgets_detail::ToQ(widest)),
                    fm.horizontalAdvance(widgets_detail::ToQ(Control->GetValueStringNoCheck(Control->GetMinValue()))));
  }

 protected:
  // Both directions stay enabled at the bounds and when read-only, so that a step reaches stepBy,
  // which beeps or leaves the clamping to the control.
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void keyPressEvent(QKeyEvent* e) override {
    if (!Control) return QAbstractSpinBox::keyPressEvent(e);
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
      // Carried out only when typing is allowed; ignored without a sound otherwise.
      if (!Control->GetEditorEnabled() || isReadOnly()) return;
      return QAbstractSpinBox::keyPressEvent(e);
    }
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Undo))
      return QAbstractSpinBox::keyPressEvent(e);
    const QString t = e->text();
    // These keys skip the character check. Some carry a one-character text, such as Return with
    // 13, which IsValidChar would refuse with a beep.
    const bool navigation = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                            e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Left || e->key() == Qt::Key_Right ||
                            e->key() == Qt::Key_Home || e->key() == Qt::Key_End || e->key() == Qt::Key_Tab ||
                            e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                            e->key() == Qt::Key_Escape || e->key() == Qt::Key_Delete;
    if (!navigation && t.size() == 1) {
      char16_t ch = t.at(0).unicode();
      // Backspace is judged as character 8, which IsValidChar refuses while the editor is
      // disabled.
      if (e->key() == Qt::Key_Backspace) ch = 8;
      if (!Control->IsValidChar(ch)) {
        MessageBeep(0);
        return;
      }
      // IsValidChar has changed ch, but the event still carries the typed character, so the
      // replacement is inserted here and the event goes no further. With "," as separator a typed
      // "." arrives as ",".
      if (ch >= 32 && QChar(ch) != t.at(0)) {
        // "." or "," typed: the user's decimal separator goes in.
        if (!isReadOnly()) lineEdit()->insert(QString(QChar(ch)));
        return;
      }
    }
    // Delete passed the character check as a navigation key, yet it changes the text, so the
    // disabled editor is checked here.
    if (e->key() == Qt::Key_Delete && !Control->GetEditorEnabled()) {
      MessageBeep(0);
      return;
    }
    QAbstractSpinBox::keyPressEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    // Accepted even when nothing will change, so the wheel does not go on to scroll a parent.
    e->accept();
    if (!Control || isReadOnly() || !isEnabled()) return;
    const int d = e->angleDelta().y();
    if (d == 0) return;
    // Only the sign of the turn counts: one event is one increment, however large its angle.
    RunDlgHandler([&] { Control->StepBy(d > 0 ? Control->GetIncrement() : -Control->GetIncrement()); });
  }
  void focusInEvent(QFocusEvent* e) override {
    QAbstractSpinBox::focusInEvent(e);
    if (Control && Control->GetAutoSelect() && e->reason() != Qt::MouseFocusReason) selectAll();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QAbstractSpinBox::focusOutEvent(e);
    if (!Control) return;
    // Before OnExit, so that its handler reads the corrected value.
    RunDlgHandler([&] { Control->CommitOnExit(); });
    if (Control->OnExit) RunDlgHandler([&] { Control->OnExit(Control); });
  }
};

// Null when the control's widget is missing or of another kind; most callers then do nothing.
TSpinWidget* SpinWidgetOf(const TDlgControl* c) { return dynamic_cast<TSpinWidget*>(dlg_detail::WidgetOf(c)); }

std::unique_ptr<TDlgControlData> MakeSpin(TDlgForm* Form) {
  if (!GuiSessionRunning()) throw EInvalidOperation(u"No window system to make a control on");
  return std::make_unique<TDlgControlData>(new TSpinWidget(dlg_detail::FormBody(Form)));
}

// Halves to even; false when the number does not fit a 64-bit integer.
bool SpinRoundEven(long double x, long double& r) {
  // The limit lies just under 2^63 (about 9.223e18), so AsInteger can cast the result without
  // overflow.
  if (!std::isfinite(x) || std::fabs(x) >= 9.2e18L) return false;
  // nearbyint follows the thread's rounding mode, so that is set for the call and put back: 2.5
  // gives 2 and 3.5 gives 4.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  r = std::nearbyint(x);
  std::fesetround(mode);
  return true;
}

// Control characters such as tabs count as blanks too; text of blanks alone gives an empty string.
UnicodeString SpinTrimmed(const UnicodeString& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

TAVRELO_CLASS_INFO(TRVSpinEdit, TDlgControl)

TRVSpinEdit::TRVSpinEdit(TDlgForm* Form) : TDlgControl(Form, MakeSpin(Form)) {
  TSpinWidget* w = SpinWidgetOf(this);
  w->Control = this;
  w->Edit()->setText(QStringLiteral("0"));
  QObject::connect(w->Edit(), &QLineEdit::textChanged, w, [this] {
    if (OnChange) RunDlgHandler([&] { OnChange(this); });
  });
}

// The bounds and the number's form decide the control's width.
void TRVSpinEdit::SetMinValue(long double v) {
  FMinValue = v;
  if (TSpinWidget* w = SpinWidgetOf(this)) w->updateGeometry();
}
void TRVSpinEdit::SetMaxValue(long double v) {
  FMaxValue = v;
  if (TSpinWidget* w = SpinWidgetOf(this)) w->updateGeometry();
}
void TRVSpinEdit::SetIntegerValue(bool v) {
  FIntegerValue = v;
  if (TSpinWidget* w = SpinWidgetOf(this)) w->updateGeometry();
}
void TRVSpinEdit::SetDigits(int v) {
  FDigits = v;
  if (TSpinWidget* w = SpinWidgetOf(this)) w->updateGeometry();
}

UnicodeString TRVSpinEdit::GetText() const {
  TSpinWidget* w = SpinWidgetOf(this);
  return w ? widgets_detail::FromQ(w->Edit()->text()) : UnicodeString();
}

void TRVSpinEdit::SetText(const UnicodeString& v) {
  TSpinWidget* w = SpinWidgetOf(this);
  // Equal text is not set again, so it brings no textChanged and no OnChange.
  if (w && w->Edit()->text() != widgets_detail::ToQ(v)) w->Edit()->setText(widgets_detail::ToQ(v));
}

// A maximum below the minimum switches the bounds off, while equal bounds allow just that one
// value. In an integer control a number too large to round becomes 0, brought within the bounds.
long double TRVSpinEdit::ClampValue(long double x) const {
  long double r = x;
  if (FIntegerValue) {
    long double rounded;
    if (!SpinRoundEven(x, rounded)) return ClampValue(0);
    r = rounded;
  }
  const bool reversed = std::fabs(FMaxValue - FMinValue) > SpinEps && FMaxValue <= FMinValue;
  if (!reversed) {
    if (FMinValue - x > SpinEps)
      r = FMinValue;
    else if (x - FMaxValue > SpinEps)
      r = FMaxValue;
  }
  // A bound may have a fraction, so its value is rounded again: with a maximum of 10.5, 10.7 first
  // becomes 10.5 and then 10.
  if (FIntegerValue) {
    long double rounded;
    if (SpinRoundEven(r, rounded)) r = rounded;
  }
  return r;
}

// A stored zero means the process locale's separator, looked up at each call.
char16_t TRVSpinEdit::GetDecimalSeparator() const {
  return FDecimalSeparator ? FDecimalSeparator : FormatSettings().DecimalSeparator;
}

void TRVSpinEdit::SetDecimalSeparator(char16_t v) {
  const char16_t old = GetDecimalSeparator();
  FDecimalSeparator = v;
  const char16_t now = GetDecimalSeparator();
  if (old == now) return;
  const auto rewrite = [&](UnicodeString s) {
    for (char16_t& c : s)
      if (c == old) c = now;
    return s;
  };
  // Asked before the text changes. Text and remembered text are then rewritten alike, "1.5" to
  // "1,5", so GetValue still finds the exact number; if the user had edited the text, the
  // remembered one is dropped.
  const bool exact = !FExactText.empty() && GetText() == FExactText;
  SetText(rewrite(GetText()));
  FExactText = rewrite(FExactText);
  if (!exact) FExactText.clear();
  if (TSpinWidget* w = SpinWidgetOf(this)) w->updateGeometry();
}

UnicodeString TRVSpinEdit::GetValueStringNoCheck(long double v) const {
  UnicodeString s =
      FIntegerValue || FDigits == 0 ? FloatToStrF(v, ffGeneral, 15, 0) : FloatToStrF(v, ffFixed, 18, FDigits);
  // Made in the process locale's separator, shown in the control's.
  const char16_t processSep = FormatSettings().DecimalSeparator, sep = GetDecimalSeparator();
  for (char16_t& c : s)
    if (c == processSep) c = sep;
  // With three digits 2.5 is made as "2.500" and shown as "2.5", and 2 ends as "2". Only text with
  // a separator is stripped, or 100 would lose its zeros.
  if (!FIntegerValue && FDigits != 0 && s.find(sep) != UnicodeString::npos) {
    while (!s.empty() && s.back() == u'0') s.pop_back();
    if (!s.empty() && s.back() == sep) s.pop_back();
  }
  return s;
}

UnicodeString TRVSpinEdit::GetValueString(long double v) const { return GetValueStringNoCheck(ClampValue(v)); }

// After SetValue of 0.3333 with two digits the text is "0.33" but the result is still 0.3333.
// Typed numbers come back unclamped; blank or unreadable text counts as 0 moved into the bounds,
// so 5 when the minimum is 5.
long double TRVSpinEdit::GetValue() const {
  const UnicodeString t = GetText();
  if (!FExactText.empty() && t == FExactText) return FExactValue;
  if (SpinTrimmed(t).empty()) return ClampValue(0);
  long double v;
  if (!ReadNumber(t, GetDecimalSeparator(), v)) return ClampValue(0);
  return v;
}

// Neither sign is taken as a thousands mark: with "." in the process locale, "1,234" reaches the
// parser as "1.234".
bool TRVSpinEdit::ReadNumber(const UnicodeString& Text, char16_t Separator, long double& Value) {
  // The control's separator, or either of "." and "," (pasted or typed elsewhere), as the process
  // locale's for the parser.
  UnicodeString s = Text;
  const char16_t processSep = FormatSettings().DecimalSeparator;
  for (char16_t& c : s)
    if ((Separator && c == Separator) || c == u'.' || c == u',') c = processSep;
  return TryStrToFloat(s, Value);
}

void TRVSpinEdit::SetValue(long double v) {
  const long double clamped = ClampValue(v);
  const UnicodeString text = GetValueStringNoCheck(clamped);
  SetText(text);
  // Remembered even when the text stayed the same: going from 0.333 to 0.334 with two digits still
  // shows "0.33", but GetValue gives the new number.
  FExactText = text;
  FExactValue = clamped;
}

std::int64_t TRVSpinEdit::AsInteger() const {
  long double r;
  return SpinRoundEven(GetValue(), r) ? static_cast<std::int64_t>(r) : 0;
}

// There is no separate flag: blank text is the indeterminate state.
bool TRVSpinEdit::GetIndeterminate() const { return SpinTrimmed(GetText()).empty(); }

void TRVSpinEdit::SetIndeterminate(bool v) {
  if (v)
    SetText(UnicodeString());
  else if (GetText().empty())
    SetText(GetValueString(0));
}

// Multiplies the fraction by ten until it is whole: 0.25, 2.5, 25 gives 2. A result of 7 means
// that six decimals were not enough.
int TRVSpinEdit::GetIncrementDecimals() const {
  const long double a = std::fabs(FIncrement);
  const long double f = a - std::floor(a);
  long double p = 1;
  for (int i = 0; i <= 6; ++i, p *= 10) {
    const long double x = f * p;
    if (x - std::floor(x) < SpinEps) return i;
  }
  return 7;
}

void TRVSpinEdit::StepBy(long double Delta) {
  const int n = GetIncrementDecimals();
  const int d = FIntegerValue ? 0 : FDigits;
  long double v = GetValue();
  // When the control shows more decimals than the increment has, the value is first cut to the
  // increment's decimals, against the direction of the step. With increment 1 and two digits, 2.37
  // goes up to 2 + 1 = 3 and down to 3 - 1 = 2.
  if (n < d) {
    const long double s = std::pow(10.0L, n);
    const long double scaled = v * s;
    const auto clamp32 = [](long double x) {
      return static_cast<long double>(static_cast<std::int32_t>(
          std::clamp(x, static_cast<long double>(INT32_MIN), static_cast<long double>(INT32_MAX))));
    };
    v = (Delta > 0 ? clamp32(std::floor(scaled)) : clamp32(std::ceil(scaled))) / s + Delta;
  } else
    v += Delta;
  SetValue(v);
}

// Judges one character, not the text it would make, and may replace Ch by the separator. With the
// editor disabled, printable characters and Backspace are refused while other control characters
// pass.
bool TRVSpinEdit::IsValidChar(char16_t& Ch) const {
  const char16_t sep = GetDecimalSeparator();
  if (Ch == u'.' || Ch == u',') Ch = sep;
  bool valid =
      (Ch == sep && !FIntegerValue) || Ch == u'+' || Ch == u'-' || (Ch >= u'0' && Ch <= u'9') || (Ch < 32 && Ch != 13);
  if (valid && !FEditorEnabled && (Ch >= 32 || Ch == 8 || Ch == u'.')) valid = false;
  return valid;
}

void TRVSpinEdit::CommitOnExit() {
  if (SpinTrimmed(GetText()).empty()) {
    SetIndeterminate(true);
    return;
  }
  const long double v = GetValue();
  // Text whose value needs no correction keeps the form it was typed in, such as "2.50".
  if (std::fabs(ClampValue(v) - v) >= SpinEps) SetValue(v);
}

void TRVSpinEdit::SetEditorEnabled(bool v) { FEditorEnabled = v; }

bool TRVSpinEdit::GetReadOnly() const {
  TSpinWidget* w = SpinWidgetOf(this);
  return w && w->isReadOnly();
}

void TRVSpinEdit::SetReadOnly(bool v) {
  if (TSpinWidget* w = SpinWidgetOf(this)) w->setReadOnly(v);
}

void TRVSpinEdit::PressKey(WORD Key) {
  TSpinWidget* w = SpinWidgetOf(this);
  if (!w || !w->isEnabled()) return;
  switch (Key) {
    case VK_UP: w->stepBy(1); break;
    case VK_DOWN: w->stepBy(-1); break;
    case VK_PRIOR: w->stepBy(10); break;
    case VK_NEXT: w->stepBy(-10); break;
    default: break;
  }
}

void TRVSpinEdit::TypeChar(char16_t Ch) {
  TSpinWidget* w = SpinWidgetOf(this);
  if (!w || !w->isEnabled()) return;
  // The key code is 0, so keyPressEvent goes by the text alone and applies the same filter as for
  // real typing. sendEvent returns after handling, so the event may live on the stack.
  QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(Ch)));
  QCoreApplication::sendEvent(w, &e);
}

void TRVSpinEdit::Wheel(int Notches) {
  TSpinWidget* w = SpinWidgetOf(this);
  if (!w) return;
  // A notch is 120 units of angle. All notches travel in one event, which wheelEvent answers with
  // a single step.
  QWheelEvent e(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

// Delta counts steps: -2 with an increment of 5 asks for -10.
void TRVSpinEdit::ArrowClick(int Delta) {
  if (TSpinWidget* w = SpinWidgetOf(this)) w->stepBy(Delta);
}
