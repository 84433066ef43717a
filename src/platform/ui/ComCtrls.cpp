/*
 * Builds a main menu, tool bars, a strip of tool bar bands, a status bar and a progress bar on Qt
 * widgets. The Qt objects sit in private data structs behind QPointer, because the main window or
 * bar that takes one may delete it first, and the pointer then reads as null. Entries and buttons
 * bound to a TCustomAction share its QAction, while those without one own a QAction whose signal
 * runs Click and then OnClick. Menu, strip and status bar join a window through SetWindow, which
 * finds the QMainWindow around a form. The strip works both ways: ReadBack copies the window's
 * layout into the bands, and Apply lays the window out from them.
 */
#include "platform/ui/ComCtrls.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>

#include "platform/base/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ActnListInternal.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/CommandIconInternal.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

namespace {

// The main window holding Form's window; null when the form's window is not in one.
QMainWindow* HostOf(TWinControl* Form) {
  // The walk begins at the form's own widget, so a form that is itself a QMainWindow is its own
  // host.
  if (!Form) return nullptr;
  QWidget* w = NativeWidgetOf(Form->GetHandle());
  for (; w; w = w->parentWidget())
    if (auto* m = qobject_cast<QMainWindow*>(w)) return m;
  return nullptr;
}

// Being noreturn, it lets callers index right after their range check. Asking for entry 3 of a
// list of 3 raises "List index out of bounds (3)".
[[noreturn]] void IndexError(int Index) { throw EListError(Format(u"List index out of bounds (%d)", {Index})); }

}  // namespace

// ---- the main menu -----------------------------------------------------------------------------

struct TMainMenuData {
  // setMenuBar makes the window the owner of the bar. If the window dies first this pointer turns
  // null and the delete below does nothing; a bar that never reached a window is freed here.
  QPointer<QMenuBar> Bar;
  ~TMainMenuData() { delete Bar.data(); }
};

// The Qt side of an entry. A command or separator has just an Action, a submenu has a Menu and
// that menu's own action, and the root has neither, since the bar stands in for its menu.
struct TMenuEntryData {
  QPointer<QMenu> Menu;      // a submenu
  QPointer<QAction> Action;  // the entry in its parent (the action's own for a bound entry)
  // Set for the actions that Add and AddSeparator create themselves. A submenu's action belongs to
  // its QMenu and a bound one to its TCustomAction, so deleting those here would free them twice.
  bool OwnAction = false;
  // A submenu's entries go into its menu when the menu is first about to show (by a click, its
  // letter or the arrow keys): a window's start makes none of the entries of menus nobody opened.
  std::vector<QPointer<QAction>> Waiting;
  bool Filled = false;
  ~TMenuEntryData() {
    if (OwnAction) delete Action.data();
  }
  // Runs its work once, however often the menu opens. The flag is set first, and from then on
  // Place adds new children straight to the menu. A waiting action that has been deleted meanwhile
  // reads as null and is left out.
  void Fill() {
    if (Filled) return;
    Filled = true;
    if (Menu)
      for (const QPointer<QAction>& a : Waiting)
        if (a) Menu->addAction(a);
    Waiting.clear();
  }
  // Puts a child's entry into e: the bar's at once, a submenu's when its menu is filled.
  static void Place(TMenuEntry& e, QAction* Child) {
    // An entry without a parent is the root, whose children are the titles on the bar. They cannot
    // wait as a submenu's do, because the bar is on view without being opened.
    if (!e.FParent) {
      if (QMenuBar* bar = e.FMenu->FData->Bar) bar->addAction(Child);
    } else if (e.FData->Filled) {
      if (e.FData->Menu) e.FData->Menu->addAction(Child);
    } else if (e.FData->Menu) {
      e.FData->Waiting.emplace_back(Child);
    }
  }
  // The widget a child's menu belongs to: the bar for the top level, else e's menu.
  static QWidget* ContainerOf(TMenuEntry& e) {
    // The result becomes the Qt parent of a child's QMenu, so nested menus hang below one another
    // just as the entries do.
    if (!e.FParent) return e.FMenu->FData->Bar;
    return e.FData->Menu;
  }
};

TMenuEntry::TMenuEntry(TMainMenu* Menu, TMenuEntry* Parent)
    : FMenu(Menu), FParent(Parent), FData(std::make_unique<TMenuEntryData>()) {}

TMenuEntry::~TMenuEntry() {
  // The children go first, while the menu that is the Qt parent of their submenus still exists.
  // Deleting the menu also deletes its menuAction, which is why a submenu's Action is not counted
  // as owned.
  FItems.clear();
  if (FData->Menu) delete FData->Menu.data();
}

UnicodeString TMenuEntry::GetCaption() const {
  if (FAction) return FAction->GetCaption();
  return FData->Action ? FromQ(FData->Action->text()) : UnicodeString();
}

void TMenuEntry::SetCaption(const UnicodeString& v) {
  // A bound entry shows its action's caption, which other menus and buttons may share, so it
  // cannot be changed through one entry. SetIcon, SetEnabled and SetVisible hold to the same rule.
  if (FAction) return;
  if (FData->Menu) FData->Menu->setTitle(ToQ(v));
  if (FData->Action) FData->Action->setText(ToQ(v));
}

bool TMenuEntry::IsSubmenu() const { return FData->Menu != nullptr; }

void TMenuEntry::SetIcon(const TCommandIcon& Icon) {
  if (FAction || !FData->Action) return;
  FData->Action->setIcon(commandicon_detail::ToolkitIcon(Icon));
}

bool TMenuEntry::HasIcon() const {
  if (FAction) return FAction->HasIcon();
  return FData->Action && !FData->Action->icon().isNull();
}
// The root has no action and counts as enabled, and likewise as visible below.
bool TMenuEntry::GetEnabled() const { return FData->Action ? FData->Action->isEnabled() : true; }
void TMenuEntry::SetEnabled(bool v) {
  if (FData->Action && !FAction) FData->Action->setEnabled(v);
}
bool TMenuEntry::GetVisible() const { return FData->Action ? FData->Action->isVisible() : true; }
void TMenuEntry::SetVisible(bool v) {
  if (FData->Action && !FAction) FData->Action->setVisible(v);
}

TMenuEntry& TMenuEntry::Items(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return *FItems[static_cast<std::size_t>(Index)];
}

TMenuEntry& TMenuEntry::Add(const UnicodeString& Caption, std::function<void(TObject*)> Click) {
  // The presence of Click decides the kind: with a handler the entry is a command, without one it
  // is a submenu that can take children of its own.
  auto e = std::unique_ptr<TMenuEntry>(new TMenuEntry(FMenu, this));
  TMenuEntry* self = e.get();
  if (Click) {
    e->OnClick = std::move(Click);
    auto* a = new QAction(ToQ(Caption));
    // Without this role Qt may judge an entry by its text on macOS and move it into the
    // application menu.
    a->setMenuRole(QAction::NoRole);
    // The raw pointer stays good when FItems grows, because the vector moves the unique_ptr and
    // not the entry. The connection ends with the action, which the entry owns.
    QObject::connect(a, &QAction::triggered, a, [self](bool) { self->Click(); });
    e->FData->Action = a;
    e->FData->OwnAction = true;
  } else {
    auto* m = new QMenu(ToQ(Caption), TMenuEntryData::ContainerOf(*this));
    e->FData->Menu = m;
    e->FData->Action = m->menuAction();
    // The data struct is captured by address. It outlives the menu, as the entry's destructor
    // deletes the menu before its FData goes.
    QObject::connect(m, &QMenu::aboutToShow, m, [data = e->FData.get()] { data->Fill(); });
  }
  TMenuEntryData::Place(*this, e->FData->Action);
  FItems.push_back(std::move(e));
  return *self;
}

// Action must not be null. No signal is connected here: a user's click triggers the shared QAction
// directly and does not pass through Click. OwnAction stays false, so removing the entry leaves
// the action alive.
TMenuEntry& TMenuEntry::AddAction(TCustomAction* Action) {
  auto e = std::unique_ptr<TMenuEntry>(new TMenuEntry(FMenu, this));
  e->FAction = Action;
  QAction* a = actnlist_detail::NativeActionOf(*Action);
  e->FData->Action = a;
  TMenuEntryData::Place(*this, a);
  FItems.push_back(std::move(e));
  return *FItems.back();
}

TMenuEntry& TMenuEntry::AddSeparator() {
  auto e = std::unique_ptr<TMenuEntry>(new TMenuEntry(FMenu, this));
  e->FSeparator = true;
  auto* a = new QAction();
  a->setSeparator(true);
  e->FData->Action = a;
  e->FData->OwnAction = true;
  TMenuEntryData::Place(*this, a);
  FItems.push_back(std::move(e));
  return *FItems.back();
}

// Searches depth first: an entry is compared before its children, and its whole subtree before its
// next sibling, so the first match in menu order wins. It walks FItems and not the QMenus, and so
// also finds entries of menus that have not been filled yet.
TMenuEntry* TMenuEntry::Find(const UnicodeString& EntryName) {
  for (auto& e : FItems) {
    if (SameTextAscii(e->Name, EntryName)) return e.get();
    if (TMenuEntry* r = e->Find(EntryName)) return r;
  }
  return nullptr;
}

// Does in code what choosing the entry does. A bound entry leaves everything to its action;
// otherwise the handler gets a null sender. A submenu or separator without a handler does nothing.
void TMenuEntry::Click() {
  if (FAction) {
    FAction->Trigger();
    return;
  }
  if (OnClick) OnClick(nullptr);
}

namespace {
// Right and Bottom lie one past the last pixel, unlike QRect's own right() and bottom(). A
// rectangle at 10,20 that is 30 wide and 5 high gives 10,20,40,25, where QRect::right() would say
// 39.
TRect GlobalRect(QWidget* w, const QRect& r) {
  const QPoint tl = w->mapToGlobal(r.topLeft());
  return TRect(tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height());
}
}  // namespace

TRect TMenuEntry::ScreenRect() const {
  QAction* a = FData->Action;
  // The root has no place of its own. For the others the grandparent tells where to look: a parent
  // that is the root means the entry lies on the bar, else it lies in the parent's menu. An empty
  // rectangle means that the bar or menu is not on screen.
  if (!a || !FParent) return {};
  if (!FParent->FParent) {
    QMenuBar* bar = FMenu->FData->Bar;
    if (!bar || !bar->isVisible()) return {};
    return GlobalRect(bar, bar->actionGeometry(a));
  }
  QMenu* m = FParent->FData->Menu;
  if (!m || !m->isVisible()) return {};
  return GlobalRect(m, m->actionGeometry(a));
}

bool TMenuEntry::IsMenuOpen() const { return FData->Menu && FData->Menu->isVisible(); }

TAVRELO_CLASS_INFO(TMainMenu, TComponent)

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TMainMenuData>()) {
  FData->Bar = new QMenuBar();
  // Keeps the bar inside the window on desktops that would otherwise show it in a global menu,
  // where actionGeometry would say nothing about the screen.
  FData->Bar->setNativeMenuBar(false);
  FRoot = std::unique_ptr<TMenuEntry>(new TMenuEntry(this, nullptr));
}

TMainMenu::~TMainMenu() {
  // The entries go before the bar, which is the Qt parent of the top menus they delete.
  FRoot.reset();
  FData.reset();
}

void TMainMenu::SetWindow(TWinControl* Form) {
  QMainWindow* host = HostOf(Form);
  // Without a main window around the form nothing happens, and the call can be repeated later.
  // Setting the same bar twice is avoided, since setMenuBar replaces and disposes of the bar it
  // finds.
  if (!host || !FData->Bar) return;
  if (host->menuBar() != FData->Bar) host->setMenuBar(FData->Bar);
}

// ---- tool buttons ------------------------------------------------------------------------------

struct TToolButtonData {
  // The QToolButton is a child of the tool bar's widget and goes with it, so just the button's own
  // action is freed here.
  QPointer<QToolButton> Button;
  QPointer<QAction> Own;  // a button without an action: its own
  QPointer<QMenu> ArrowMenu;
  ~TToolButtonData() { delete Own.data(); }
};

TToolButton::TToolButton(TToolBar* Bar, TCustomAction* Action, TToolButtonStyle Style)
    : FToolBar(Bar), FAction(Action), FStyle(Style), FData(std::make_unique<TToolButtonData>()) {}

TToolButton::~TToolButton() = default;

UnicodeString TToolButton::GetCaption() const {
  if (FAction) return FAction->GetCaption();
  return FData->Own ? FromQ(FData->Own->text()) : UnicodeString();
}

void TToolButton::SetCaption(const UnicodeString& v) {
  if (FData->Own) FData->Own->setText(ToQ(v));
}

void TToolButton::SetIcon(const TCommandIcon& Icon) {
  if (!FData->Own || !FData->Button) return;
  FData->Own->setIcon(commandicon_detail::ToolkitIcon(Icon));
  // A button's own action has no listener for changes as AddButton sets up for bound ones, so the
  // look is chosen again here: icon alone if there is one, else the caption.
  FData->Button->setToolButtonStyle(FData->Own->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

bool TToolButton::HasIcon() const {
  if (FAction) return FAction->HasIcon();
  return FData->Own && !FData->Own->icon().isNull();
}

void TToolButton::SetHint(const UnicodeString& v) {
  if (!FData->Own) return;
  // The short part shows as the tooltip. The long part travels as a status tip event, which the
  // status bar's filter turns into OnHint. GetHint reads the tooltip back, so it returns the short
  // part.
  FData->Own->setToolTip(ToQ(GetShortHint(v)));
  FData->Own->setStatusTip(ToQ(GetLongHint(v)));
}

UnicodeString TToolButton::GetHint() const {
  if (FAction) return FAction->GetHint();
  return FData->Own ? FromQ(FData->Own->toolTip()) : UnicodeString();
}

// This is the pressed look of the widget, not the checked state of a checkable action.
bool TToolButton::GetDown() const { return FData->Button && FData->Button->isDown(); }

void TToolButton::SetDown(bool v) {
  if (FData->Button) FData->Button->setDown(v);
}

TRect TToolButton::ScreenRect() const {
  QToolButton* b = FData->Button;
  if (!b || !b->isVisible()) return {};
  const QPoint tl = b->mapToGlobal(QPoint(0, 0));
  return TRect(tl.x(), tl.y(), tl.x() + b->width(), tl.y() + b->height());
}

void TToolButton::Click() {
  if (FAction) {
    const TRect r = ScreenRect();
    // The action is told where the button stands before it runs. A button that is not on screen
    // has an empty rectangle, and the action then keeps what it had.
    if (r.Right > r.Left) FAction->SetTriggerRect(r);
    FAction->Trigger();
    return;
  }
  if (OnClick) OnClick(nullptr);
}

void TToolButton::DropDownClick() {
  // The handler runs before DropDownMenu is tested, so it can fill the menu or assign one in time
  // for this very click. The menu opens below the button, at its lower left corner.
  if (OnDropDown) OnDropDown(this);
  if (DropDownMenu) {
    const TRect r = ScreenRect();
    DropDownMenu->SetPopupComponent(nullptr);
    DropDownMenu->Popup(r.Left, r.Bottom);
  }
}

// ---- tool bars ---------------------------------------------------------------------------------

// Tells the strip of a mouse button released over a bar (the end of a move).
class TBarReleaseFilter : public QObject {
 public:
  explicit TBarReleaseFilter(TToolBar* Bar) : FBar(Bar) {}
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TToolBar* FBar;
};

struct TToolBarData {
  QPointer<QToolBar> Bar;
  TBarReleaseFilter* Filter = nullptr;
  // The filter has no Qt parent, so it is deleted by hand.
  ~TToolBarData() {
    delete Bar.data();
    delete Filter;
  }
};

bool TBarReleaseFilter::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    // A release of a button other than the right or middle one counts as the left.
    const TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                           : me->button() == Qt::MiddleButton ? mbMiddle
                                                              : mbLeft;
    if (TCoolBar* cb = FBar->GetCoolBar()) {
      // After the toolkit placed the bar where the person dropped it.
      QPointer<QObject> guard(o);
      QMetaObject::invokeMethod(
          o,
          [cb, b, guard] {
            if (guard && cb->OnMouseUp) cb->OnMouseUp(cb, b);
          },
          Qt::QueuedConnection);
    }
  }
  // Returning false lets the bar handle the release as well, which it needs to finish the move.
  return false;
}

TAVRELO_CLASS_INFO(TToolBar, TComponent)

TToolBar::TToolBar(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TToolBarData>()) {
  FData->Bar = new QToolBar();
  // Bars may be moved within the top area but not docked elsewhere or torn off. ReadBack relies on
  // this, since it gives up as soon as one bar is outside the top area.
  FData->Bar->setAllowedAreas(Qt::TopToolBarArea);
  FData->Bar->setFloatable(false);
  FData->Bar->setIconSize(QSize(16, 16));
  FData->Filter = new TBarReleaseFilter(this);
  FData->Bar->installEventFilter(FData->Filter);
}

TToolBar::~TToolBar() {
  FButtons.clear();
  FData.reset();
}

UnicodeString TToolBar::GetCaption() const { return FData->Bar ? FromQ(FData->Bar->windowTitle()) : UnicodeString(); }

void TToolBar::SetCaption(const UnicodeString& v) {
  if (!FData->Bar) return;
  FData->Bar->setWindowTitle(ToQ(v));
  // The main window's popup menu of bars lists each bar by this action, and BarsMenuCaptions reads
  // the captions from there.
  FData->Bar->toggleViewAction()->setText(ToQ(v));
}

void TToolBar::SetIconSize(int Pixels) {
  if (FData->Bar) FData->Bar->setIconSize(QSize(Pixels, Pixels));
}

// False also while the window itself is hidden, so it does not tell whether the band is marked
// RBBS_HIDDEN.
bool TToolBar::GetVisible() const { return FData->Bar && FData->Bar->isVisible(); }

TRect TToolBar::ScreenRect() const {
  QToolBar* b = FData->Bar;
  if (!b || !b->isVisible()) return {};
  return GlobalRect(b, b->rect());
}

TToolButton& TToolBar::AddButton(TCustomAction* Action, TToolButtonStyle Style) {
  // A checkable action turns a plain button into a check button; a style that was asked for
  // explicitly is left alone.
  if (Style == tbsButton && Action->GetCheckable()) Style = tbsCheck;
  auto b = std::unique_ptr<TToolButton>(new TToolButton(this, Action, Style));
  QAction* a = actnlist_detail::NativeActionOf(*Action);
  auto* tb = new QToolButton(FData->Bar);
  tb->setDefaultAction(a);
  tb->setAutoRaise(true);
  // An action with an icon shows the icon (its caption as the tooltip), one without its caption.
  auto look = [tb, a] { tb->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly); };
  look();
  // An action that gets or loses its icon later switches the button's look. With the button as
  // context the connection ends when the button is deleted, though the action lives on.
  QObject::connect(a, &QAction::changed, tb, look);
  b->FData->Button = tb;
  if (Style == tbsDropDown) {
    // The arrow opens what the owner asks for (a picker, a menu): an empty menu whose showing
    // is turned into the button's drop-down click.
    tb->setPopupMode(QToolButton::MenuButtonPopup);
    auto* m = new QMenu(tb);
    b->FData->ArrowMenu = m;
    tb->setMenu(m);
    TToolButton* self = b.get();
    // Once the events of the arrow's press are handled: the empty menu closes, the owner's runs.
    auto* later = new QTimer(m);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, m, [self, m] {
      m->hide();
      self->DropDownClick();
    });
    // The zero timer fires in a later turn of the event loop, when the empty menu is already open
    // and can be hidden. Timer, menu and button are nested as Qt children and so go together with
    // the bar.
    QObject::connect(m, &QMenu::aboutToShow, later, qOverload<>(&QTimer::start));
  }
  FData->Bar->addWidget(tb);
  // FKinds, FItemButtons and FItemControls run in parallel with one element per item, so each
  // adding method must extend all three. FButtons holds buttons alone: after button, separator,
  // button, ItemButton(1) is null and ItemButton(2) is Buttons(1).
  FKinds.push_back(tikButton);
  FItemButtons.push_back(b.get());
  FItemControls.push_back(nullptr);
  FButtons.push_back(std::move(b));
  return *FButtons.back();
}

TToolButton& TToolBar::AddTextButton(const UnicodeString& Caption) {
  auto b = std::unique_ptr<TToolButton>(new TToolButton(this, nullptr, tbsButton));
  auto* own = new QAction(ToQ(Caption));
  b->FData->Own = own;
  TToolButton* self = b.get();
  // A click on the widget triggers the own action and arrives at OnClick through Click, the same
  // way as a call from code.
  QObject::connect(own, &QAction::triggered, own, [self](bool) { self->Click(); });
  auto* tb = new QToolButton(FData->Bar);
  tb->setDefaultAction(own);
  tb->setAutoRaise(true);
  tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tb->setPopupMode(QToolButton::InstantPopup);
  b->FData->Button = tb;
  FData->Bar->addWidget(tb);
  FKinds.push_back(tikButton);
  FItemButtons.push_back(self);
  FItemControls.push_back(nullptr);
  FButtons.push_back(std::move(b));
  return *self;
}

void TToolBar::AddSeparator() {
  FData->Bar->addSeparator();
  FKinds.push_back(tikSeparator);
  FItemButtons.push_back(nullptr);
  FItemControls.push_back(nullptr);
}

void TToolBar::AddControl(TWidgetEditBase* Control, int Width) {
  QWidget* w = widgets_detail::WidgetOfBox(*Control);
  if (w) {
    // A width of zero or less leaves the control its natural width.
    if (Width > 0) w->setFixedWidth(Width);
    FData->Bar->addWidget(w);
    w->show();
  }
  // The item is counted even when the control has no widget, so the indexes of the items after it
  // do not depend on that.
  FKinds.push_back(tikControl);
  FItemButtons.push_back(nullptr);
  FItemControls.push_back(Control);
}

// Null for a separator or a control; just an index out of range raises.
TToolButton* TToolBar::ItemButton(int Index) const {
  if (Index < 0 || Index >= ItemCount()) IndexError(Index);
  return FItemButtons[static_cast<std::size_t>(Index)];
}

TWidgetEditBase* TToolBar::ItemControl(int Index) const {
  if (Index < 0 || Index >= ItemCount()) IndexError(Index);
  return FItemControls[static_cast<std::size_t>(Index)];
}

TToolButton& TToolBar::Buttons(int Index) const {
  if (Index < 0 || Index >= ButtonCount()) IndexError(Index);
  return *FButtons[static_cast<std::size_t>(Index)];
}

TToolButton* TToolBar::FindButton(TCustomAction* Action) const {
  for (auto& b : FButtons)
    if (b->GetAction() == Action) return b.get();
  return nullptr;
}

// ---- the strip of bands ------------------------------------------------------------------------

struct TCoolBarData {
  QPointer<QMainWindow> Host;
  // How the last Apply placed the bars: each bar with whether it begins a row and whether it is
  // hidden.
  using TArrangement = std::vector<std::tuple<const TToolBar*, bool, bool>>;
  TArrangement Placed;
  int Placements = 0;
  static TArrangement Arrangement(const TCoolBar& Bars) {
    TArrangement r;
    for (std::size_t i = 0; i < Bars.FBands.size(); ++i) {
      const int style = Bars.FBands[i].Style;
      // A break on the first band is dropped, since the first bar begins a row anyway. ReadBack
      // sets that flag on the first band, and without this rule a layout that was merely read back
      // would look changed.
      r.emplace_back(Bars.FBands[i].Bar, i > 0 && (style & RBBS_BREAK), (style & RBBS_HIDDEN) != 0);
    }
    return r;
  }
};

TAVRELO_CLASS_INFO(TCoolBar, TComponent)

TCoolBar::TCoolBar(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TCoolBarData>()) {}
TCoolBar::~TCoolBar() = default;

void TCoolBar::AddBand(TToolBar* Bar) {
  // The back pointer lets the bar's release filter find the strip. Bar must not be null and must
  // outlive the strip's use of it, because the bands keep plain pointers that ReadBack and Apply
  // follow.
  Bar->FCoolBar = this;
  FBands.push_back(TBand{Bar});
  Apply();
}

void TCoolBar::SetWindow(TWinControl* Form) {
  FData->Host = HostOf(Form);
  // Forgetting the last placement makes Apply lay out a strip with bands in the new window, even
  // if the bands have not changed.
  FData->Placed.clear();
  // A bar dropped by a person takes its place at once (no sliding), so the layout read after
  // the release is where the bar stays.
  if (FData->Host) FData->Host->setAnimated(false);
  Apply();
}

// Called before bands are read or changed by index, so that an index means what is on screen at
// that moment.
void TCoolBar::ReadBack() const {
  QMainWindow* host = FData->Host;
  // Only a laid-out window tells where a person put the bars.
  if (!host || !host->isVisible()) return;
  struct TPlaced {
    TBand Band;
    QRect Geometry;
    bool Break;
  };
  std::vector<TPlaced> placed;
  for (const TBand& b : FBands) {
    QToolBar* tb = b.Bar->FData->Bar;
    // All or nothing: one bar that is hidden or elsewhere leaves the bands as they were, because
    // an order of some of the bars would not say where the others belong.
    if (!tb || host->toolBarArea(tb) != Qt::TopToolBarArea || !tb->isVisible()) return;
    placed.push_back({b, tb->geometry(), host->toolBarBreak(tb)});
  }
  // Rows from top to bottom, each from left to right (a row is where the bars' tops meet).
  std::stable_sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
    if (a.Geometry.top() != b.Geometry.top()) return a.Geometry.top() < b.Geometry.top();
    return a.Geometry.left() < b.Geometry.left();
  });
  for (std::size_t i = 0; i < placed.size(); ++i) {
    TBand b = placed[i].Band;
    // Breaks are derived from the geometry. Sorted tops of 0, 0 and 24 give break, no break,
    // break, which is two rows with two bars in the first. Other style bits are kept.
    const bool newRow = i == 0 || placed[i].Geometry.top() != placed[i - 1].Geometry.top();
    b.Style = newRow ? (b.Style | RBBS_BREAK) : (b.Style & ~RBBS_BREAK);
    b.Width = placed[i].Geometry.width();
    FBands[i] = b;
  }
}

void TCoolBar::Apply() {
  QMainWindow* host = FData->Host;
  if (!host) return;
  // Taking every bar out and putting it back lays the window out again each time: a layout
  // restored as the last one placed the bars (a start's), with each bar still where that put it,
  // changes nothing. A bar a person moved shows in the bands' order (read back) or here.
  auto wanted = TCoolBarData::Arrangement(*this);
  if (wanted == FData->Placed) {
    // The check uses isHidden because a bar in a window not yet shown is neither visible nor
    // hidden. The first bar's break is not compared, as it is recorded as false.
    bool same = true;
    for (std::size_t i = 0; i < FBands.size() && same; ++i)
      if (QToolBar* tb = FBands[i].Bar->FData->Bar)
        same = host->toolBarArea(tb) == Qt::TopToolBarArea && tb->isHidden() == std::get<2>(wanted[i]) &&
               (i == 0 || host->toolBarBreak(tb) == std::get<1>(wanted[i]));
    if (same) return;
  }
  FData->Placed = std::move(wanted);
  // Counts the layouts really carried out; a call that returned above does not add to it.
  ++FData->Placements;
  // Every bar is taken out before the first goes back, since addToolBar appends at the end of the
  // area and the bands' order then becomes the bars' order. The break is removed while the bar is
  // still in the layout, where Qt looks for it.
  for (const TBand& b : FBands)
    if (QToolBar* tb = b.Bar->FData->Bar) {
      host->removeToolBarBreak(tb);
      host->removeToolBar(tb);
    }
  for (std::size_t i = 0; i < FBands.size(); ++i) {
    QToolBar* tb = FBands[i].Bar->FData->Bar;
    if (!tb) continue;
    // The break goes in before its bar, so the bar added next starts the new row.
    if (i > 0 && (FBands[i].Style & RBBS_BREAK)) host->addToolBarBreak(Qt::TopToolBarArea);
    host->addToolBar(Qt::TopToolBarArea, tb);
    // Also needed for bars that should show, because removeToolBar hid them.
    tb->setVisible(!(FBands[i].Style & RBBS_HIDDEN));
  }
}

int TCoolBar::Placements() const { return FData->Placements; }

TToolBar* TCoolBar::BandToolBar(int Band) const {
  if (Band < 0 || Band >= BandCount()) IndexError(Band);
  ReadBack();
  return FBands[static_cast<std::size_t>(Band)].Bar;
}

int TCoolBar::BandWidth(int Band) const {
  if (Band < 0 || Band >= BandCount()) IndexError(Band);
  ReadBack();
  return FBands[static_cast<std::size_t>(Band)].Width;
}

int TCoolBar::BandStyle(int Band) const {
  if (Band < 0 || Band >= BandCount()) IndexError(Band);
  ReadBack();
  return FBands[static_cast<std::size_t>(Band)].Style;
}

void TCoolBar::SetBandToolBar(int Band, TToolBar* Bar) {
  if (Band < 0 || Band >= BandCount()) IndexError(Band);
  ReadBack();
  auto it = std::find_if(FBands.begin(), FBands.end(), [Bar](const TBand& b) { return b.Bar == Bar; });
  if (it == FBands.end()) return;
  // Only the bars change places; style and width stay with the position. With bars A, B, C,
  // putting C at 0 gives C, B, A. A bar that is not in the strip changes nothing.
  std::swap(it->Bar, FBands[static_cast<std::size_t>(Band)].Bar);
  Apply();
}

void TCoolBar::SetBandWidth(int Band, int Width) {
  if (Band < 0 || Band >= BandCount()) IndexError(Band);
  ReadBack();
  // Only recorded: Apply places bars without looking at widths, so no new layout follows. The next
  // successful ReadBack puts the measured width here.
  FBands[static_cast<std::size_t>(Band)].Width = Width;
}

void TCoolBar::SetBandStyle(int Band, int Style) {
  if (Band < 0 || Band >= BandCount()) IndexError(Band);
  ReadBack();
  // Replaces all style bits, so a caller that wants to change one must combine it with BandStyle's
  // result.
  FBands[static_cast<std::size_t>(Band)].Style = Style;
  Apply();
}

TToolBar* TCoolBar::FindToolBar(const UnicodeString& BarName) const {
  for (const TBand& b : FBands)
    if (SameTextAscii(b.Bar->GetName(), BarName)) return b.Bar;
  return nullptr;
}

std::vector<UnicodeString> TCoolBar::BarsMenuCaptions() const {
  std::vector<UnicodeString> captions;
  if (!FData->Host) return captions;
  // createPopupMenu hands a new menu to the caller, so it is freed here. It returns null when the
  // window has nothing to list.
  const std::unique_ptr<QMenu> menu(FData->Host->createPopupMenu());
  if (!menu) return captions;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator()) captions.push_back(FromQ(a->text()));
  return captions;
}

void TCoolBar::MoveBand(int From, int To, bool NewRow) {
  if (From < 0 || From >= BandCount()) IndexError(From);
  if (To < 0 || To >= BandCount()) IndexError(To);
  ReadBack();
  TBand b = FBands[static_cast<std::size_t>(From)];
  FBands.erase(FBands.begin() + From);
  b.Style = NewRow ? (b.Style | RBBS_BREAK) : (b.Style & ~RBBS_BREAK);
  // To counts in the list without the moved band. With A, B, C, moving 0 to 2 first leaves B, C
  // and then gives B, C, A. The highest allowed To equals the shortened list's size, so the
  // insertion stays in range.
  FBands.insert(FBands.begin() + To, b);
  Apply();
}

// ---- status bar --------------------------------------------------------------------------------

// Turns the status tips of the window's bars, menus and buttons into the bar's OnHint.
class THintFilter : public QObject {
 public:
  explicit THintFilter(TStatusBar* Bar) : FBar(Bar) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::StatusTip) return false;
    if (FBar->OnHint) FBar->OnHint(FromQ(static_cast<QStatusTipEvent*>(e)->tip()));
    // Consuming the event keeps the main window from showing the tip as a message of its own in
    // the status bar. An empty tip is passed on too, which lets the handler clear its text.
    return true;
  }

 private:
  TStatusBar* FBar;
};

// A field of the bar: a framed text in a width of its own. A new text paints the field and
// nothing else: its height comes from the font alone and its width is fixed, so the bar is not
// laid out again for it (the caret's column changes with every key typed).
class TStatusPanel : public QFrame {
 public:
  explicit TStatusPanel(QWidget* Parent) : QFrame(Parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Opaque: a new text paints the field, not the bar beneath it as well.
    setAutoFillBackground(true);
  }
  const QString& text() const { return FText; }
  void setText(const QString& Text) {
    if (Text == FText) return;
    FText = Text;
    // What assistive technology reads of the field, as it reads a label's text.
    setAccessibleName(Text);
    // The frame does not depend on the text, so it is left out of the repaint.
    update(contentsRect());
  }
  void setAlignment(Qt::Alignment A) {
    FAlignment = A;
    update(contentsRect());
  }
  // The room a text takes beside the frame, as a framed label leaves it.
  int indent() const { return fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2; }
  QSize sizeHint() const override {
    const QFontMetrics m = fontMetrics();
    // With a text 40 pixels wide, an "x" of 7 and a frame of 1, the indent is 3 and the width 40 +
    // 2 * (3 + 1) = 48. A font height of 15 gives a height of 17.
    return {m.horizontalAdvance(FText) + 2 * (indent() + frameWidth()), m.height() + 2 * frameWidth()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent* E) override {
    ++Paints;
    QFrame::paintEvent(E);
    QPainter p(this);
    // The same indent as in sizeHint, so a field as wide as its hint shows its whole text.
    const int in = indent();
    style()->drawItemText(&p, contentsRect().adjusted(in, 0, -in, 0), static_cast<int>(FAlignment), palette(),
                          isEnabled(), FText, foregroundRole());
  }
  void changeEvent(QEvent* E) override {
    QFrame::changeEvent(E);
    // Font and style decide the height and the frame, so here, unlike for a new text, the bar must
    // be laid out again.
    if (E->type() == QEvent::FontChange || E->type() == QEvent::StyleChange) updateGeometry();
  }

 private:
  QString FText;
  Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Counts the bar's own paints and layouts (what the tests read).
class TBarWatch : public QObject {
 public:
  int Paints = 0, Layouts = 0;

 protected:
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Paint) ++Paints;
    if (E->type() == QEvent::LayoutRequest) ++Layouts;
    return false;
  }
};

struct TStatusBarData {
  TBarWatch Watch;
  QPointer<QMainWindow> Host;
  std::unique_ptr<THintFilter> Filter;
  QPointer<QStatusBar> Bar;
  std::vector<QPointer<TStatusPanel>> Panels;
  QPointer<QLabel> Simple;
  QString SimpleText;
  ~TStatusBarData() {
    // The window may outlive this component, so it must let go of the filter. The bar is deleted
    // in this body, before the members and with them the Watch that listens to it.
    if (Host && Filter) Host->removeEventFilter(Filter.get());
    delete Bar.data();
  }
};

TAVRELO_CLASS_INFO(TStatusBar, TComponent)

TStatusBar::TStatusBar(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TStatusBarData>()) {
  FData->Bar = new QStatusBar();
  FData->Bar->installEventFilter(&FData->Watch);
  FData->Bar->setSizeGripEnabled(true);
  FData->Simple = new QLabel(FData->Bar);
  FData->Simple->setTextFormat(Qt::PlainText);  // it shows file names and hints
  FData->Simple->hide();
  // The stretch lets the simple text fill the bar. It stays hidden until SetSimplePanel swaps it
  // with the panels.
  FData->Bar->addWidget(FData->Simple, 1);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetWindow(TWinControl* Form) {
  QMainWindow* host = HostOf(Form);
  if (!host || !FData->Bar) return;
  if (host->statusBar() != FData->Bar) host->setStatusBar(FData->Bar);
  // The filter is installed once per window and taken off the previous one, so hints of a window
  // the bar has left no longer arrive.
  if (FData->Host != host) {
    if (FData->Host && FData->Filter) FData->Host->removeEventFilter(FData->Filter.get());
    if (!FData->Filter) FData->Filter = std::make_unique<THintFilter>(this);
    FData->Host = host;
    host->installEventFilter(FData->Filter.get());
  }
}

// The width a panel was added with, kept on its label.
constexpr const char* PanelWidthProperty = "tavrelopadPanelWidth";

void TStatusBar::AddPanel(int Width, TAlignment Alignment) {
  auto* l = new TStatusPanel(FData->Bar);
  l->setFixedWidth(Width);
  // The fixed width can grow with the text later, so the original is needed to shrink back to.
  l->setProperty(PanelWidthProperty, Width);
  l->setAlignment(Qt::AlignVCenter | (Alignment == taRightJustify ? Qt::AlignRight
                                      : Alignment == taCenter     ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft));
  // A panel added in simple mode stays hidden until that mode ends.
  l->setVisible(!FSimplePanel);
  FData->Bar->addWidget(l);
  FData->Panels.emplace_back(l);
}

int TStatusBar::PanelCount() const { return static_cast<int>(FData->Panels.size()); }

int TStatusBar::PanelWidth(int Index) const {
  if (Index < 0 || Index >= PanelCount()) IndexError(Index);
  TStatusPanel* l = FData->Panels[static_cast<std::size_t>(Index)];
  // The width at present, which is more than AddPanel was given while a long text is shown.
  return l ? l->minimumWidth() : 0;
}

UnicodeString TStatusBar::PanelText(int Index) const {
  if (Index < 0 || Index >= PanelCount()) IndexError(Index);
  TStatusPanel* l = FData->Panels[static_cast<std::size_t>(Index)];
  return l ? FromQ(l->text()) : UnicodeString();
}

void TStatusBar::SetPanelText(int Index, const UnicodeString& v) {
  if (Index < 0 || Index >= PanelCount()) IndexError(Index);
  TStatusPanel* l = FData->Panels[static_cast<std::size_t>(Index)];
  if (!l) return;
  const QString text = ToQ(v);
  if (text == l->text()) return;
  l->setText(text);
  // The panel keeps the width it was given, and widens for a text that a language makes longer
  // rather than cutting it; only a change of width lays the bar out again.
  const int width = std::max(l->property(PanelWidthProperty).toInt(), l->sizeHint().width());
  if (width != l->minimumWidth() || width != l->maximumWidth()) l->setFixedWidth(width);
}

void TStatusBar::SetSimplePanel(bool v) {
  if (FSimplePanel == v) return;
  FSimplePanel = v;
  for (auto& l : FData->Panels)
    if (l) l->setVisible(!v);
  if (FData->Simple) FData->Simple->setVisible(v);
}

UnicodeString TStatusBar::GetSimpleText() const { return FromQ(FData->SimpleText); }

void TStatusBar::SetSimpleText(const UnicodeString& v) {
  // Kept apart from the label, so the text can be set while the panels show and is there when the
  // simple mode begins.
  FData->SimpleText = ToQ(v);
  if (FData->Simple) FData->Simple->setText(FData->SimpleText);
}

void TStatusBar::Repaint() {
  // repaint draws at once instead of waiting for the event loop, so a long operation that does not
  // return to the loop can still show its progress.
  if (FData->Bar) FData->Bar->repaint();
}

bool TStatusBar::SimpleTextShown() const { return FSimplePanel; }

int TStatusBar::PanelPaintCount(int Index) const {
  if (Index < 0 || Index >= PanelCount()) IndexError(Index);
  TStatusPanel* l = FData->Panels[static_cast<std::size_t>(Index)];
  return l ? l->Paints : 0;
}

UnicodeString TStatusBar::PanelAccessibleName(int Index) const {
  if (Index < 0 || Index >= PanelCount()) IndexError(Index);
  TStatusPanel* l = FData->Panels[static_cast<std::size_t>(Index)];
  // Asks through the accessibility layer instead of reading the panel's text, so the answer is
  // what a screen reader gets.
  QAccessibleInterface* a = l ? QAccessible::queryAccessibleInterface(l) : nullptr;
  return a ? FromQ(a->text(QAccessible::Name)) : UnicodeString();
}

int TStatusBar::BarPaintCount() const { return FData->Watch.Paints; }

int TStatusBar::BarLayoutCount() const { return FData->Watch.Layouts; }

// ---- progress ----------------------------------------------------------------------------------

struct TProgressBarData {
  QPointer<QProgressBar> Bar;
  // The wish to be shown, kept apart from the widget, whose own visibility also depends on the
  // window around it.
  bool Visible = false;
  ~TProgressBarData() { delete Bar.data(); }
};

TAVRELO_CLASS_INFO(TProgressBar, TComponent)

TProgressBar::TProgressBar(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TProgressBarData>()) {
  FData->Bar = new QProgressBar();
  FData->Bar->setRange(0, 100);
  FData->Bar->setMaximumWidth(200);
  FData->Bar->hide();
}

TProgressBar::~TProgressBar() = default;

void TProgressBar::SetStatusBar(TStatusBar* Bar) {
  if (!Bar || !FData->Bar) return;
  if (QStatusBar* host = Bar->FData->Bar) {
    host->insertWidget(0, FData->Bar);
    // The status bar becomes the widget's new parent, and Qt hides a widget when its parent
    // changes, so the wanted state is set again. Position 0 places it left of the panels.
    FData->Bar->setVisible(FData->Visible);
  }
}

int TProgressBar::GetPosition() const { return FData->Bar ? FData->Bar->value() : 0; }
void TProgressBar::SetPosition(int v) {
  // QProgressBar ignores a value outside its range and would keep the old one. Clamped, 130 shows
  // as 100 and -5 as 0.
  if (FData->Bar) FData->Bar->setValue(std::clamp(v, 0, 100));
}
bool TProgressBar::GetVisible() const { return FData->Visible; }
void TProgressBar::SetVisible(bool v) {
  FData->Visible = v;
  if (FData->Bar) FData->Bar->setVisible(v);
}
void TProgressBar::Repaint() {
  if (FData->Bar) FData->Bar->repaint();
}
