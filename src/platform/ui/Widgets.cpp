#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

namespace widgets_detail {

namespace {
constexpr const char* ObjectProperty = "tavreloObject";
}

void BindWidget(QWidget* Widget, TObject* Object) {
  Widget->setProperty(ObjectProperty, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
}

TObject* ObjectOfWidget(const QWidget* Widget) {
  const QVariant v = Widget->property(ObjectProperty);
  return v.isValid() ? reinterpret_cast<TObject*>(v.value<quintptr>()) : nullptr;
}

}  // namespace widgets_detail

struct TWidgetData {
  QPointer<QWidget> Widget;  // the edit box or the combo box
  QLineEdit* Edit() const {
    if (!Widget) return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(Widget.data())) return e;
    if (auto* c = qobject_cast<QComboBox*>(Widget.data())) return c->lineEdit();
    return nullptr;
  }
  ~TWidgetData() { delete Widget.data(); }
};

const TClassInfo& TWidgetEditBase::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TWidgetEditBase>(u"TWidgetEditBase", &TComponent::StaticClassInfo()).Build();
  return info;
}

TWidgetEditBase::TWidgetEditBase(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TWidgetData>()) {}

TWidgetEditBase::~TWidgetEditBase() {
  if (FData->Widget) widgets_detail::BindWidget(FData->Widget, nullptr);
}

void TWidgetEditBase::SetParentWindow(TWinControl* Parent) {
  if (!FData->Widget) return;
  QWidget* client = Parent ? NativeClientOf(Parent->GetHandle()) : nullptr;
  FData->Widget->setParent(client);
  if (client) FData->Widget->show();
}

void TWidgetEditBase::SetBounds(int Left, int Top, int Width, int Height) {
  if (FData->Widget) FData->Widget->setGeometry(Left, Top, Width, Height);
}

void TWidgetEditBase::SetVisible(bool v) {
  if (FData->Widget) FData->Widget->setVisible(v);
}

void TWidgetEditBase::SetFocus() {
  if (FData->Widget) FData->Widget->setFocus(Qt::OtherFocusReason);
}

bool TWidgetEditBase::Focused() const { return FData->Widget && FData->Widget->hasFocus(); }

UnicodeString TWidgetEditBase::GetText() const {
  const QLineEdit* e = FData->Edit();
  return e ? FromQ(e->text()) : UnicodeString();
}

void TWidgetEditBase::SetText(const UnicodeString& v) {
  if (QLineEdit* e = FData->Edit()) e->setText(ToQ(v));
}

void TWidgetEditBase::SetSelection(int Start, int Length) {
  if (QLineEdit* e = FData->Edit()) e->setSelection(Start, Length);
}

UnicodeString TWidgetEditBase::GetSelText() const {
  const QLineEdit* e = FData->Edit();
  return e ? FromQ(e->selectedText()) : UnicodeString();
}

bool TWidgetEditBase::HasSelectedText() const {
  const QLineEdit* e = FData->Edit();
  return e && e->hasSelectedText();
}

bool TWidgetEditBase::CanUndo() const {
  const QLineEdit* e = FData->Edit();
  return e && e->isUndoAvailable();
}

void TWidgetEditBase::CopyToClipboard() {
  if (QLineEdit* e = FData->Edit()) e->copy();
}

void TWidgetEditBase::CutToClipboard() {
  if (QLineEdit* e = FData->Edit()) e->cut();
}

void TWidgetEditBase::PasteFromClipboard() {
  if (QLineEdit* e = FData->Edit()) e->paste();
}

void TWidgetEditBase::Undo() {
  if (QLineEdit* e = FData->Edit()) e->undo();
}

const TClassInfo& TWidgetEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TWidgetEdit>(u"TWidgetEdit", &TWidgetEditBase::StaticClassInfo()).Build();
  return info;
}

TWidgetEdit::TWidgetEdit(TComponent* AOwner) : TWidgetEditBase(AOwner) {
  if (!GuiSessionRunning()) return;
  auto* e = new QLineEdit();
  FData->Widget = e;
  widgets_detail::BindWidget(e, this);
}

const TClassInfo& TWidgetComboBox::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TWidgetComboBox>(u"TWidgetComboBox", &TWidgetEditBase::StaticClassInfo()).Build();
  return info;
}

TWidgetComboBox::TWidgetComboBox(TComponent* AOwner, TWidgetComboStyle Style) : TWidgetEditBase(AOwner) {
  if (!GuiSessionRunning()) return;
  auto* c = new QComboBox();
  c->setEditable(Style == wcsDropDown);
  FData->Widget = c;
  widgets_detail::BindWidget(c, this);
  // The edit field takes the focus inside the combo box; it is a child widget, so the target
  // search finds the combo box through its parent.
}

bool TWidgetComboBox::HasEditField() const { return FData->Edit() != nullptr; }

void TWidgetComboBox::AddItem(const UnicodeString& Text) {
  if (auto* c = qobject_cast<QComboBox*>(FData->Widget.data())) c->addItem(ToQ(Text));
}

int TWidgetComboBox::ItemCount() const {
  auto* c = qobject_cast<QComboBox*>(FData->Widget.data());
  return c ? c->count() : 0;
}
