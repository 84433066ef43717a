#include "platform/ui/DlgPages.h"

#include <QGridLayout>
#include <QTabWidget>

#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/WidgetsInternal.h"

const TClassInfo& TDlgTabSheet::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TDlgTabSheet>(u"TDlgTabSheet", &TDlgControl::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TDlgPageControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TDlgPageControl>(u"TDlgPageControl", &TDlgControl::StaticClassInfo()).Build();
  return info;
}

namespace {
QTabWidget* TabsOf(const TDlgPageControl* pc) {
  return pc ? qobject_cast<QTabWidget*>(dlg_detail::WidgetOf(pc)) : nullptr;
}
}  // namespace

TDlgTabSheet::TDlgTabSheet(TDlgForm* Form, TDlgPageControl* PageControl)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(new QWidget(dlg_detail::FormBody(Form)))),
      FPageControl(PageControl) {
  FData->Grid = new QGridLayout(FData->Widget.data());
}

UnicodeString TDlgTabSheet::GetCaption() const {
  QTabWidget* t = TabsOf(FPageControl);
  const int i = t && FData->Widget ? t->indexOf(FData->Widget.data()) : -1;
  return i >= 0 ? widgets_detail::FromQ(t->tabText(i)) : UnicodeString();
}

void TDlgTabSheet::SetCaption(const UnicodeString& v) {
  QTabWidget* t = TabsOf(FPageControl);
  const int i = t && FData->Widget ? t->indexOf(FData->Widget.data()) : -1;
  if (i >= 0) t->setTabText(i, widgets_detail::ToQ(v));
}

bool TDlgTabSheet::GetTabVisible() const {
  QTabWidget* t = TabsOf(FPageControl);
  const int i = t && FData->Widget ? t->indexOf(FData->Widget.data()) : -1;
  return i >= 0 && t->isTabVisible(i);
}

void TDlgTabSheet::SetTabVisible(bool v) {
  QTabWidget* t = TabsOf(FPageControl);
  const int i = t && FData->Widget ? t->indexOf(FData->Widget.data()) : -1;
  if (i >= 0) t->setTabVisible(i, v);
}

int TDlgTabSheet::GetPageIndex() const {
  QTabWidget* t = TabsOf(FPageControl);
  return t && FData->Widget ? t->indexOf(FData->Widget.data()) : -1;
}

TDlgPageControl::TDlgPageControl(TDlgForm* Form)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(new QTabWidget(dlg_detail::FormBody(Form)))) {
  auto* t = static_cast<QTabWidget*>(FData->Widget.data());
  QObject::connect(t, &QTabWidget::currentChanged, t, [this] {
    if (OnChange) RunDlgHandler([this] { OnChange(this); });
  });
}

TDlgTabSheet* TDlgPageControl::AddPage(const UnicodeString& Caption) {
  auto* sheet = new TDlgTabSheet(GetForm(), this);
  FPages.push_back(sheet);
  if (QTabWidget* t = TabsOf(this)) {
    const QSignalBlocker quiet(t);
    t->addTab(dlg_detail::WidgetOf(sheet), widgets_detail::ToQ(Caption));
  }
  return sheet;
}

TDlgTabSheet* TDlgPageControl::GetActivePage() const {
  QTabWidget* t = TabsOf(this);
  if (!t) return nullptr;
  const int i = t->currentIndex();
  if (i < 0 || !t->isTabVisible(i)) return nullptr;
  for (TDlgTabSheet* p : FPages)
    if (dlg_detail::WidgetOf(p) == t->widget(i)) return p;
  return nullptr;
}

void TDlgPageControl::SetActivePage(TDlgTabSheet* Page) {
  QTabWidget* t = TabsOf(this);
  if (!t || !Page) return;
  const int i = t->indexOf(dlg_detail::WidgetOf(Page));
  if (i < 0) return;
  t->setTabVisible(i, true);
  if (t->currentIndex() == i) {
    if (OnChange) RunDlgHandler([this] { OnChange(this); });
  } else {
    t->setCurrentIndex(i);
  }
}
