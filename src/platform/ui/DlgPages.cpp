/*
 * Wraps Qt's tab widget, combo box and list widget as dialog controls. The page control lists its
 * pages in the order of adding and matches them to tabs by comparing widgets, while each page
 * passes questions about its tab back to that control. The owner-drawn boxes hand a delegate the
 * addresses of their handler and item height, so values set later reach the next paint or layout.
 * Widget painting then goes through a canvas whose origin is the item's own corner.
 */
#include "platform/ui/DlgPages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <algorithm>

#include "platform/graphics/DeviceContext.h"
#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/WidgetsInternal.h"

TAVRELO_CLASS_INFO(TDlgPageControl, TDlgControl)
TAVRELO_CLASS_INFO(TDlgTabSheet, TDlgControl)
TAVRELO_CLASS_INFO(TDlgOwnerDrawComboBox, TDlgComboBox)
TAVRELO_CLASS_INFO(TDlgOwnerDrawListBox, TDlgListBox)

namespace {

// Paints through the platform's canvas at the widget's pixels onto the painter at R; the canvas
// has R's size from (0, 0).
void PaintThroughCanvas(QPainter* Painter, const QRect& R, const QFont& Font, double Ratio,
                        const std::function<void(TCanvas&, const TRect&)>& Paint) {
  widgets_detail::PaintThroughCanvas(*Painter, R, Ratio, QPoint(0, 0), Font, [&](TCanvas& canvas) {
    RunDlgHandler([&] { Paint(canvas, TRect(0, 0, R.width(), R.height())); });
  });
}

class TOwnerDrawDelegate : public QStyledItemDelegate {
 public:
  // Event and Height point at fields of the owning control, which must stay in place for as long
  // as the delegate can be asked to paint or measure.
  TOwnerDrawDelegate(QObject* Parent, TObject* Sender, const TDlgDrawItemEvent* Event, const int* Height)
      : QStyledItemDelegate(Parent), FSender(Sender), FEvent(Event), FHeight(Height) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // Tested at each paint, since a handler may be assigned or removed at any time; without one
    // the items look like ordinary Qt items.
    if (!*FEvent) {
      QStyledItemDelegate::paint(p, o, i);
      return;
    }
    const bool sel = o.state & QStyle::State_Selected;
    // A painter without a device falls back to one device pixel per logical pixel.
    const double ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    PaintThroughCanvas(p, o.rect, o.font, ratio,
                       [&](TCanvas& c, const TRect& r) { (*FEvent)(FSender, c, i.row(), r, sel, false); });
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QSize s = QStyledItemDelegate::sizeHint(o, i);
    // The height set is a lower bound: with a style height of 20, a setting of 16 still gives 20,
    // and 30 gives 30.
    s.setHeight(std::max(s.height(), *FHeight));
    return s;
  }

 private:
  TObject* FSender;
  const TDlgDrawItemEvent* FEvent;
  const int* FHeight;
};

class TOwnerDrawQComboBox : public QComboBox {
 public:
  TOwnerDrawQComboBox(QWidget* Parent) : QComboBox(Parent) {}
  TObject* Sender = nullptr;
  const TDlgDrawItemEvent* Event = nullptr;

 protected:
  // Draws the closed box in two steps, first the style's frame and arrow, then the current item by
  // the handler.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionComboBox o;
    initStyleOption(&o);
    // The option's text and icon are emptied so that nothing of the standard label can show
    // beneath the handler's drawing.
    o.currentText.clear();
    o.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, o);
    // With no current item (index -1) the face stays blank, so the handler is not given a negative
    // index from here.
    if (!Event || !*Event || currentIndex() < 0) return;
    // Only the edit field's rectangle is handed out, which leaves the arrow and frame to the
    // style.
    const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
    const int index = currentIndex();
    PaintThroughCanvas(&p, r, font(), devicePixelRatioF(),
                       [&](TCanvas& c, const TRect& rr) { (*Event)(Sender, c, index, rr, false, true); });
  }
};

}  // namespace

// ---- pages --------------------------------------------------------------------------------------------

TDlgPageControl::TDlgPageControl(TDlgForm* Form)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(new QTabWidget(dlg_detail::FormBody(Form)))) {
  auto* t = static_cast<QTabWidget*>(FData->Widget.data());
  // The tab widget is also the connection's context, so the connection ends with it. The signal
  // comes for changes made by code as well as by the user.
  QObject::connect(t, &QTabWidget::currentChanged, t, [this] {
    if (OnChange) RunDlgHandler([&] { OnChange(this); });
  });
}

TDlgTabSheet::TDlgTabSheet(TDlgForm* Form, TDlgPageControl* Owner)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(new QWidget(dlg_detail::FormBody(Form)))),
      FPageControl(Owner) {
  // The layout installs itself on the page's widget, and the page's controls are placed in this
  // grid.
  FData->Grid = new QGridLayout(FData->Widget.data());
}

TDlgTabSheet* TDlgPageControl::AddPage(const UnicodeString& Caption) {
  auto* Page = new TDlgTabSheet(GetForm(), this);
  // Recorded before addTab, because the first tab becomes current inside that call and OnChange
  // may already ask for the active page.
  FPages.push_back(Page);
  auto* t = static_cast<QTabWidget*>(FData->Widget.data());
  t->addTab(Page->Data()->Widget.data(), widgets_detail::ToQ(Caption));
  return Page;
}

int TDlgPageControl::PageCount() const { return static_cast<int>(FPages.size()); }
// An index out of range throws std::out_of_range; a negative one turns into a huge unsigned value
// and fails the same check.
TDlgTabSheet* TDlgPageControl::GetPage(int Index) const { return FPages.at(static_cast<std::size_t>(Index)); }

// The result counts hidden pages too: with A, hidden B and C, an active C gives 2. It is a
// position in FPages, not a count of visible tabs.
int TDlgPageControl::GetActivePageIndex() const {
  auto* t = qobject_cast<QTabWidget*>(FData->Widget.data());
  if (!t) return -1;
  QWidget* w = t->currentWidget();
  for (std::size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i]->Data()->Widget.data() == w) return static_cast<int>(i);
  return -1;
}

void TDlgPageControl::SetActivePageIndex(int Index) {
  auto* t = qobject_cast<QTabWidget*>(FData->Widget.data());
  // An index out of range is ignored here, unlike in GetPage, so the -1 of a failed search does no
  // harm.
  if (t && Index >= 0 && Index < PageCount())
    t->setCurrentWidget(FPages[static_cast<std::size_t>(Index)]->Data()->Widget);
}

TDlgTabSheet* TDlgPageControl::GetActivePage() const {
  const int i = GetActivePageIndex();
  // A current page whose tab is hidden counts as no active page, although GetActivePageIndex still
  // reports its index.
  return i >= 0 && GetPageVisible(FPages[static_cast<std::size_t>(i)]) ? FPages[static_cast<std::size_t>(i)] : nullptr;
}

void TDlgPageControl::SetActivePage(TDlgTabSheet* Page) {
  if (!Page) return;
  // The tab is shown before the switch, so that a hidden page can become the active one. Page must
  // belong to this control, because its index is looked up in its own control.
  SetPageVisible(Page, true);
  SetActivePageIndex(Page->GetPageIndex());
}

int TDlgTabSheet::GetPageIndex() const {
  const int n = FPageControl->PageCount();
  for (int i = 0; i < n; ++i)
    if (FPageControl->GetPage(i) == this) return i;
  return -1;
}

void TDlgPageControl::SetPageVisible(TDlgTabSheet* Page, bool Visible) {
  auto* t = qobject_cast<QTabWidget*>(FData->Widget.data());
  // Only the tab is hidden; the page keeps its place in FPages, so the indexes of the other pages
  // do not shift.
  if (t) t->setTabVisible(t->indexOf(Page->Data()->Widget), Visible);
}

bool TDlgPageControl::GetPageVisible(TDlgTabSheet* Page) const {
  auto* t = qobject_cast<QTabWidget*>(FData->Widget.data());
  // A widget that is not among the tabs has index -1, which Qt reports as not visible.
  return t && t->isTabVisible(t->indexOf(Page->Data()->Widget));
}

void TDlgPageControl::SetPageCaption(TDlgTabSheet* Page, const UnicodeString& Caption) {
  auto* t = qobject_cast<QTabWidget*>(FData->Widget.data());
  if (t) t->setTabText(t->indexOf(Page->Data()->Widget), widgets_detail::ToQ(Caption));
}

UnicodeString TDlgPageControl::GetPageCaption(TDlgTabSheet* Page) const {
  auto* t = qobject_cast<QTabWidget*>(FData->Widget.data());
  return t ? widgets_detail::FromQ(t->tabText(t->indexOf(Page->Data()->Widget))) : UnicodeString();
}

// ---- owner-drawn boxes ------------------------------------------------------------------------------------

TDlgOwnerDrawComboBox::TDlgOwnerDrawComboBox(TDlgForm* Form)
    : TDlgComboBox(Form, std::make_unique<TDlgControlData>(new TOwnerDrawQComboBox(dlg_detail::FormBody(Form))),
                   dcbDropDownList) {
  auto* c = static_cast<TOwnerDrawQComboBox*>(FData->Widget.data());
  c->Sender = this;
  c->Event = &OnDrawItem;
  // The delegate paints the lines of the open list and paintEvent the closed face, both through
  // the same OnDrawItem. The box is its parent and so deletes it.
  c->setItemDelegate(new TOwnerDrawDelegate(c, this, &OnDrawItem, &FItemHeight));
}

void TDlgOwnerDrawComboBox::SetItemHeight(int v) {
  FItemHeight = v;
  if (auto* c = qobject_cast<QComboBox*>(FData->Widget.data())) {
    // The closed box gets six pixels more than a line: 16 makes it at least 22 high.
    c->setMinimumHeight(v + 6);
    // Makes the list measure its lines again, since changing FItemHeight alone does not tell the
    // view.
    c->view()->doItemsLayout();
  }
}

void TDlgOwnerDrawComboBox::Invalidate() {
  if (auto* c = qobject_cast<QComboBox*>(FData->Widget.data())) {
    c->update();
    // The open list is a widget of its own and draws its lines on its viewport, so repainting the
    // box would not refresh them.
    c->view()->viewport()->update();
  }
}

void TDlgOwnerDrawComboBox::PaintItemTo(TCanvas& Canvas, int Index, const TRect& R, bool Selected) {
  // Calls the handler directly on the caller's canvas with R unchanged, without RunDlgHandler;
  // without a handler nothing is drawn.
  if (OnDrawItem) OnDrawItem(this, Canvas, Index, R, Selected, false);
}

TDlgOwnerDrawListBox::TDlgOwnerDrawListBox(TDlgForm* Form) : TDlgListBox(Form, /*CheckList=*/false) {
  auto* l = static_cast<QListWidget*>(FData->Widget.data());
  // A list box has no closed face, so its handler gets InEdit as false from this delegate.
  l->setItemDelegate(new TOwnerDrawDelegate(l, this, &OnDrawItem, &FItemHeight));
}

void TDlgOwnerDrawListBox::SetItemHeight(int v) {
  FItemHeight = v;
  if (auto* l = qobject_cast<QListWidget*>(FData->Widget.data())) l->doItemsLayout();
}

void TDlgOwnerDrawListBox::Invalidate() {
  if (auto* l = qobject_cast<QListWidget*>(FData->Widget.data())) l->viewport()->update();
}
