/*
 * Keeps a numbered tree on top of Qt's tree widget. A node's number is its index in FNodes->Items,
 * and the Qt item stores the same number, so a lookup works in both directions. Sorting moves the
 * items within the widget but leaves the list and the stored numbers alone, so numbers held by
 * callers stay valid until Clear. Adding, clearing and sorting block the tree's signals, while
 * selecting lets them through to OnChange unless an update is open.
 */
#include "platform/ui/DlgTreeView.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/WidgetsInternal.h"

TAVRELO_CLASS_INFO(TDlgTreeView, TDlgControl)

namespace {
// Data roles from Qt::UserRole upwards are free for applications, so these do not collide with the
// item's text.
constexpr int NodeNumberRole = Qt::UserRole + 1;
constexpr int NodeValueRole = Qt::UserRole + 2;

std::unique_ptr<TDlgControlData> MakeTreeData(TDlgForm* Form) {
  auto* t = new QTreeWidget(dlg_detail::FormBody(Form));
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  return std::make_unique<TDlgControlData>(t);
}
}  // namespace

// The pointers do not own the items; the tree widget does. An entry's position is the node's
// number, so entries must not be removed or reordered singly.
struct TDlgTreeNodes {
  std::vector<QTreeWidgetItem*> Items;
};

TDlgTreeView::TDlgTreeView(TDlgForm* Form)
    : TDlgControl(Form, MakeTreeData(Form)), FNodes(std::make_unique<TDlgTreeNodes>()) {
  auto* t = static_cast<QTreeWidget*>(FData->Widget.data());
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this] {
    // A change during an update is dropped, not postponed: EndUpdate does not raise OnChange for
    // it.
    if (FUpdating == 0 && OnChange) RunDlgHandler([this] { OnChange(this); });
  });
}

// Defined here because the unique_ptr needs the full TDlgTreeNodes to delete it, and the header
// only declares that type.
TDlgTreeView::~TDlgTreeView() = default;

namespace {
QTreeWidget* TreeOf(const TDlgControlData* d) { return qobject_cast<QTreeWidget*>(d->Widget.data()); }
}  // namespace

// Checks the number and then declares a local named item, so it can stand once in a scope and not
// as the body of an unbraced if.
#define TREE_NODE(Node)                                                      \
  if ((Node) < 0 || (Node) >= static_cast<int>(FNodes->Items.size()))        \
    throw EListError(u"List index out of bounds (" + IntToStr(Node) + u")"); \
  QTreeWidgetItem* item = FNodes->Items[static_cast<std::size_t>(Node)]

int TDlgTreeView::AddNode(int Parent, const UnicodeString& Text, std::intptr_t Value) {
  QTreeWidget* t = TreeOf(FData.get());
  if (!t) return -1;
  // Blocks only the tree widget's own signals; its model still tells the view about the new item.
  const QSignalBlocker block(t);
  QTreeWidgetItem* item = nullptr;
  // Any negative Parent means the top level, not just -1.
  if (Parent >= 0) {
    if (Parent >= static_cast<int>(FNodes->Items.size()))
      throw EListError(u"List index out of bounds (" + IntToStr(Parent) + u")");
    item = new QTreeWidgetItem(FNodes->Items[static_cast<std::size_t>(Parent)]);
  } else {
    item = new QTreeWidgetItem(t);
  }
  // Taken before the push, so it equals the index the item is about to get: the fourth node gets
  // number 3.
  const int n = static_cast<int>(FNodes->Items.size());
  item->setText(0, widgets_detail::ToQ(Text));
  item->setData(0, NodeNumberRole, n);
  item->setData(0, NodeValueRole, QVariant::fromValue(static_cast<qlonglong>(Value)));
  FNodes->Items.push_back(item);
  return n;
}

void TDlgTreeView::Clear() {
  if (QTreeWidget* t = TreeOf(FData.get())) {
    const QSignalBlocker block(t);
    t->clear();
  }
  // The tree has just deleted its items, so the pointers must go too; numbering starts again at 0.
  FNodes->Items.clear();
}

int TDlgTreeView::Count() const { return static_cast<int>(FNodes->Items.size()); }

UnicodeString TDlgTreeView::NodeText(int Node) const {
  TREE_NODE(Node);
  return widgets_detail::FromQ(item->text(0));
}

void TDlgTreeView::SetNodeText(int Node, const UnicodeString& Text) {
  TREE_NODE(Node);
  item->setText(0, widgets_detail::ToQ(Text));
}

std::intptr_t TDlgTreeView::NodeValue(int Node) const {
  TREE_NODE(Node);
  return static_cast<std::intptr_t>(item->data(0, NodeValueRole).toLongLong());
}

int TDlgTreeView::NodeParent(int Node) const {
  TREE_NODE(Node);
  // The parent's number is read from its item, so no search through the list is needed.
  return item->parent() ? item->parent()->data(0, NodeNumberRole).toInt() : -1;
}

std::vector<int> TDlgTreeView::NodeChildren(int Node) const {
  std::vector<int> r;
  if (Node < 0) {
    if (QTreeWidget* t = TreeOf(FData.get()))
      for (int i = 0; i < t->topLevelItemCount(); ++i) r.push_back(t->topLevelItem(i)->data(0, NodeNumberRole).toInt());
    return r;
  }
  TREE_NODE(Node);
  for (int i = 0; i < item->childCount(); ++i) r.push_back(item->child(i)->data(0, NodeNumberRole).toInt());
  return r;
}

// Searches in order of adding, so among nodes with equal values the lowest number wins, whatever
// order is shown.
int TDlgTreeView::FindNodeByValue(std::intptr_t Value) const {
  for (std::size_t i = 0; i < FNodes->Items.size(); ++i)
    if (static_cast<std::intptr_t>(FNodes->Items[i]->data(0, NodeValueRole).toLongLong()) == Value)
      return static_cast<int>(i);
  return -1;
}

void TDlgTreeView::SortChildren(int Node, bool Recursive) {
  QTreeWidget* t = TreeOf(FData.get());
  if (!t) return;
  // Taking items out can move the current item; with signals blocked, OnChange is not raised for
  // that.
  const QSignalBlocker block(t);
  std::function<void(QTreeWidgetItem*)> sortItem = [&](QTreeWidgetItem* it) {
    // QTreeWidgetItem::sortChildren orders every level below; one level is sorted by taking the
    // children out and putting them back in order.
    QList<QTreeWidgetItem*> kids = it->takeChildren();
    // Compares by character code, so capitals come before small letters: "b", "a", "B" becomes
    // "B", "a", "b". Equal texts keep their order.
    std::stable_sort(kids.begin(), kids.end(),
                     [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return a->text(0) < b->text(0); });
    // The same item objects go back in, so the pointers in FNodes stay valid.
    it->addChildren(kids);
    if (Recursive)
      for (QTreeWidgetItem* k : kids) sortItem(k);
  };
  if (Node < 0) {
    // The top items have no parent item to pass to sortItem, so this level is taken out and sorted
    // through the tree itself.
    QList<QTreeWidgetItem*> tops;
    while (t->topLevelItemCount() > 0) tops.push_back(t->takeTopLevelItem(0));
    std::stable_sort(tops.begin(), tops.end(),
                     [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return a->text(0) < b->text(0); });
    t->addTopLevelItems(tops);
    if (Recursive)
      for (QTreeWidgetItem* k : tops) sortItem(k);
    return;
  }
  TREE_NODE(Node);
  sortItem(item);
}

void TDlgTreeView::ExpandAll() {
  if (QTreeWidget* t = TreeOf(FData.get())) t->expandAll();
}

int TDlgTreeView::GetSelected() const {
  QTreeWidget* t = TreeOf(FData.get());
  QTreeWidgetItem* item = t ? t->currentItem() : nullptr;
  return item ? item->data(0, NodeNumberRole).toInt() : -1;
}

void TDlgTreeView::SetSelected(int Node) {
  QTreeWidget* t = TreeOf(FData.get());
  if (!t) return;
  if (Node < 0) {
    // Signals are not blocked here, so clearing an existing selection raises OnChange too.
    t->setCurrentItem(nullptr);
    return;
  }
  TREE_NODE(Node);
  t->setCurrentItem(item);
  t->scrollToItem(item);
}

void TDlgTreeView::BeginUpdate() {
  // Updates nest, and only the outermost pair switches repainting: after two begins and one end
  // the tree is still frozen.
  if (FUpdating++ == 0)
    if (QTreeWidget* t = TreeOf(FData.get())) t->setUpdatesEnabled(false);
}

void TDlgTreeView::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the counter cannot go below zero.
  if (FUpdating > 0 && --FUpdating == 0)
    if (QTreeWidget* t = TreeOf(FData.get())) t->setUpdatesEnabled(true);
}
