#include "platform/ui/ActnList.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/base/FreeNotify.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnListInternal.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/CommandIconInternal.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

namespace {

// The toolkit key of a virtual-key code; 0 for codes without one.
int ToolkitKeyOf(int vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_APPS: return Qt::Key_Menu;
    default: return 0;
  }
}

QKeySequence ToolkitShortCut(TShortCut s) {
  const int key = ToolkitKeyOf(s & 0xFF);
  if (!key) return {};
  Qt::KeyboardModifiers m;
  if (s & scShift) m |= Qt::ShiftModifier;
  if (s & scCtrl) m |= Qt::ControlModifier;
  if (s & scAlt) m |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(m, static_cast<Qt::Key>(key)));
}

// Every action list of the process, for the idle updates.
std::vector<TCustomActionList*>& AllLists() {
  static std::vector<TCustomActionList*> lists;
  return lists;
}
int IdleUpdates = 0;
bool Updating = false;
// The pass being run (0: none) and the last number given.
unsigned CurrentPass = 0, LastPass = 0;

// Numbers an update pass for its length, unless it runs inside one already.
struct TUpdatePassScope {
  bool Outer = CurrentPass == 0;
  TUpdatePassScope() {
    if (Outer) CurrentPass = ++LastPass == 0 ? ++LastPass : LastPass;
  }
  ~TUpdatePassScope() {
    if (Outer) CurrentPass = 0;
  }
  TUpdatePassScope(const TUpdatePassScope&) = delete;
  TUpdatePassScope& operator=(const TUpdatePassScope&) = delete;
};
// Whether something may have changed what the commands show since their last update: the first
// idle moment after it updates them, an idle moment with nothing new does not.
bool UpdatesDue = true;
// Whether a key's release or a posted call came since the last update: the next idle moment
// compares the stamp of the commands' inputs with the one taken after that update.
bool StampCheckDue = false;
std::uint64_t LastStamp = 0;
int SkippedUpdates = 0;
QPointer<QAbstractEventDispatcher> IdleDispatcher;

// The parts of the stamp the libraries added, in the order added.
std::vector<std::pair<const void*, std::function<std::uint64_t()>>>& StampParts() {
  static std::vector<std::pair<const void*, std::function<std::uint64_t()>>> parts;
  return parts;
}

// Events that change nothing the commands show: painting, geometry worked out again, the pointer
// passing over without a button held, an object's own marks, and the ticks of quiet timers (a
// caret's blink). Any other
// event may (a key, a click, the focus, a window activated, a posted call, a file handed over, a
// timer of the program's own work) and makes the next idle moment update the commands.
bool ChangesNothingShown(QObject* O, QEvent* E) {
  switch (E->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ToolTip:
    case QEvent::StatusTip:
    case QEvent::DynamicPropertyChange: return true;
    case QEvent::MouseMove: return static_cast<QMouseEvent*>(E)->buttons() == Qt::NoButton;
    default: return IsQuietEvent(O, E);
  }
}

// Events that seldom change what the commands show: a key's release (the key's press did the
// work), a worker's call handed to the main thread (the live spelling's marks), a posted call of
// an object whose timers are quiet and a quiet posted message (a deferred repaint). After them the
// stamp of the commands' inputs tells.
bool SeldomChangesAnythingShown(QObject* O, QEvent* E) {
  if (E->type() == QEvent::KeyRelease || IsQuietPostedMessage(E)) return true;
  if (E->type() != QEvent::MetaCall) return false;
  return O == QCoreApplication::instance() || HasQuietTimers(O);
}

// Watches every event of the session for one that may change what the commands show.
class TUpdateTrigger : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* O, QEvent* E) override {
    // What an update itself sets off (the controls showing a command's new state) changes
    // nothing more.
    if (UpdatesDue || Updating || ChangesNothingShown(O, E)) return false;
    if (SeldomChangesAnythingShown(O, E))
      StampCheckDue = true;
    else
      UpdatesDue = true;
    return false;
  }
};

// Connects the idle updates to the event loop of the session, once per session.
void EnsureIdleUpdates() {
  if (!GuiSessionRunning()) return;
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread());
  if (!d || IdleDispatcher == d) return;
  IdleDispatcher = d;
  UpdatesDue = true;
  QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [] {
    if (Updating || AllLists().empty()) return;
    if (!UpdatesDue) {
      if (!StampCheckDue) return;
      StampCheckDue = false;
      if (ActionInputStamp() == LastStamp) {
        ++SkippedUpdates;
        return;
      }
    }
    ++IdleUpdates;
    // A slot of the toolkit: no error may leave it (each rule's own is reported by its update).
    RunDlgHandler([] { UpdateAllActionLists(); });
  });
  // Owned by the dispatcher: both go with the session.
  qApp->installEventFilter(new TUpdateTrigger(d));
  // The system's clipboard tells of new content by a signal, not by an event to a window.
  if (QClipboard* cb = QGuiApplication::clipboard())
    QObject::connect(cb, &QClipboard::changed, d, [] { UpdatesDue = true; });
}

}  // namespace

std::function<TObject*()> ActionTargetHook;

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  TShortCut r = static_cast<TShortCut>(Key & 0xFF);
  if (Shift.Contains(ssShift)) r |= scShift;
  if (Shift.Contains(ssCtrl)) r |= scCtrl;
  if (Shift.Contains(ssAlt)) r |= scAlt;
  return r;
}

UnicodeString GetShortHint(const UnicodeString& Hint) {
  const auto p = Hint.find(u'|');
  return p == UnicodeString::npos ? Hint : Hint.substr(0, p);
}

UnicodeString GetLongHint(const UnicodeString& Hint) {
  const auto p = Hint.find(u'|');
  return p == UnicodeString::npos ? Hint : Hint.substr(p + 1);
}

// ---- the toolkit action ------------------------------------------------------------------------

struct TNativeAction {
  explicit TNativeAction(TCustomAction* Owner) : Action(new QAction()) {
    Action->setMenuRole(QAction::NoRole);
    Action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(Action, &QAction::triggered, Action, [Owner](bool) { Owner->Triggered(); });
  }
  ~TNativeAction() { delete Action; }
  TNativeAction(const TNativeAction&) = delete;
  TNativeAction& operator=(const TNativeAction&) = delete;
  QAction* Action;
  static QAction* Of(TCustomAction& A) { return A.FNative->Action; }
};

QAction* actnlist_detail::NativeActionOf(TCustomAction& Action) { return TNativeAction::Of(Action); }

// ---- TBasicAction -------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TBasicAction, TComponent)

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
TBasicAction::~TBasicAction() = default;

bool TBasicAction::HandlesTarget(TObject* /*Target*/) { return false; }
void TBasicAction::UpdateTarget(TObject* /*Target*/) {}
void TBasicAction::ExecuteTarget(TObject* /*Target*/) {}

bool TBasicAction::Execute() {
  if (OnExecute) {
    OnExecute(this);
    return true;
  }
  TObject* Target = FindActionTarget();
  if (!HandlesTarget(Target)) return false;
  ExecuteTarget(Target);
  return true;
}

bool TBasicAction::UpdateFor(TObject* Target) {
  if (OnUpdate) {
    OnUpdate(this);
    return true;
  }
  if (!HandlesTarget(Target)) return false;
  UpdateTarget(Target);
  return true;
}

bool TBasicAction::Update() { return UpdateFor(FindActionTarget()); }

// ---- TContainedAction ---------------------------------------------------------------------------

const TClassInfo& TContainedAction::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TContainedAction>(u"TContainedAction", &TBasicAction::StaticClassInfo())
          .String(u"Category", &TContainedAction::GetCategory, &TContainedAction::SetCategory)
          .Build();
  return info;
}

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* List) {
  if (List == FActionList) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (List) List->AddAction(this);
}

bool TContainedAction::Execute() {
  if (FActionList) {
    if (FActionList->GetState() != asNormal) return false;
    bool Handled = false;
    if (FActionList->OnExecute) FActionList->OnExecute(this, Handled);
    if (Handled) return true;
  }
  return TBasicAction::Execute();
}

bool TContainedAction::UpdateFor(TObject* Target) {
  if (FActionList) {
    if (FActionList->GetState() != asNormal) return false;
    bool Handled = false;
    if (FActionList->OnUpdate) FActionList->OnUpdate(this, Handled);
    if (Handled) return true;
  }
  return TBasicAction::UpdateFor(Target);
}

void TContainedAction::UpdateForInLoop(TObject* Target) {
  FUpdateFailed = !RunDlgHandler([&] { UpdateFor(Target); }, /*Report=*/!FUpdateFailed);
}

// ---- TCustomAction ------------------------------------------------------------------------------

const TClassInfo& TCustomAction::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TCustomAction>(u"TCustomAction", &TContainedAction::StaticClassInfo())
          .String(u"Caption", &TCustomAction::GetCaption, &TCustomAction::SetCaption)
          .String(u"Hint", &TCustomAction::GetHint, &TCustomAction::SetHint)
          .Boolean(u"Enabled", &TCustomAction::GetEnabled, &TCustomAction::SetEnabled, true)
          .Boolean(u"Checked", &TCustomAction::GetChecked, &TCustomAction::SetChecked, false)
          .Boolean(u"Visible", &TCustomAction::GetVisible, &TCustomAction::SetVisible, true)
          .Boolean(u"AutoCheck", &TCustomAction::GetAutoCheck, &TCustomAction::SetAutoCheck, false)
          .Integer(
              u"ShortCut", [](TCustomAction& a) { return static_cast<std::int64_t>(a.GetShortCut()); },
              [](TCustomAction& a, std::int64_t v) { a.SetShortCut(static_cast<TShortCut>(v)); }, 0)
          .Integer(
              u"ImageIndex", [](TCustomAction& a) { return static_cast<std::int64_t>(a.GetImageIndex()); },
              [](TCustomAction& a, std::int64_t v) { a.SetImageIndex(static_cast<int>(v)); }, -1)
          .Integer(
              u"HelpContext", [](TCustomAction& a) { return static_cast<std::int64_t>(a.GetHelpContext()); },
              [](TCustomAction& a, std::int64_t v) { a.SetHelpContext(static_cast<int>(v)); }, 0)
          .Build();
  return info;
}

TCustomAction::TCustomAction(TComponent* AOwner)
    : TContainedAction(AOwner), FNative(std::make_unique<TNativeAction>(this)) {}

TCustomAction::~TCustomAction() = default;

void TCustomAction::SetCaption(const UnicodeString& v) {
  if (v == FCaption) return;
  FCaption = v;
  FNative->Action->setText(ToQ(v));
}

void TCustomAction::SetHint(const UnicodeString& v) {
  if (v == FHint) return;
  FHint = v;
  FNative->Action->setToolTip(ToQ(GetShortHint(v)));
  FNative->Action->setStatusTip(ToQ(GetLongHint(v)));
}

void TCustomAction::SetEnabled(bool v) {
  if (FActionList && FActionList->GetState() == asSuspendedEnabled) v = true;
  if (v == FEnabled) return;
  FEnabled = v;
  FNative->Action->setEnabled(v);
}

void TCustomAction::SetChecked(bool v) {
  if (v && !FCheckable) SetCheckable(true);
  FChecked = v;
  if (FNative->Action->isChecked() != v) FNative->Action->setChecked(v);
}

void TCustomAction::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  FNative->Action->setVisible(v);
}

void TCustomAction::SetShortCut(TShortCut v) {
  if (v == FShortCut) return;
  FShortCut = v;
  FNative->Action->setShortcut(ToolkitShortCut(v));
}

void TCustomAction::SetCheckable(bool v) {
  if (v == FCheckable) return;
  FCheckable = v;
  FNative->Action->setCheckable(v);
  if (v) FNative->Action->setChecked(FChecked);
}

bool TCustomAction::SetIconFile(const UnicodeString& FileName) {
  if (FileName.empty() || !GuiSessionRunning()) {
    FNative->Action->setIcon(QIcon());
    return FileName.empty();
  }
  QIcon icon(ToQ(FileName));
  const bool ok = !icon.isNull() && !icon.availableSizes().isEmpty();
  FNative->Action->setIcon(ok ? icon : QIcon());
  return ok;
}

void TCustomAction::SetIconImage(const TPixelImage& Normal, const TPixelImage* Disabled) {
  auto toImage = [](const TPixelImage& p) {
    QImage img(p.Width, p.Height, QImage::Format_ARGB32);
    for (int y = 0; y < p.Height; ++y)
      std::copy_n(p.Pixels.data() + static_cast<std::size_t>(y) * p.Width, p.Width,
                  reinterpret_cast<std::uint32_t*>(img.scanLine(y)));
    return img;
  };
  if (Normal.Empty()) {
    FNative->Action->setIcon(QIcon());
    return;
  }
  QIcon icon(QPixmap::fromImage(toImage(Normal)));
  if (Disabled && !Disabled->Empty()) icon.addPixmap(QPixmap::fromImage(toImage(*Disabled)), QIcon::Disabled);
  FNative->Action->setIcon(icon);
}

void TCustomAction::SetCommandIcon(const TCommandIcon& Icon) {
  FNative->Action->setIcon(commandicon_detail::ToolkitIcon(Icon));
}

bool TCustomAction::HasIcon() const { return !FNative->Action->icon().isNull(); }

TPixelImage TCustomAction::IconPixels(int Size, bool Disabled) const {
  return commandicon_detail::IconPixels(FNative->Action->icon(), Size, Disabled);
}

bool TCustomAction::UpdateFor(TObject* Target) {
  const bool Handled = TContainedAction::UpdateFor(Target);
  if (!Handled && FDisableIfNoHandler && !OnExecute && !(FActionList && FActionList->GetState() != asNormal))
    SetEnabled(false);
  return Handled;
}

UnicodeString TCustomAction::NativeText() const { return FromQ(FNative->Action->text()); }
UnicodeString TCustomAction::NativeToolTip() const { return FromQ(FNative->Action->toolTip()); }
UnicodeString TCustomAction::NativeStatusTip() const { return FromQ(FNative->Action->statusTip()); }
UnicodeString TCustomAction::NativeShortCut() const {
  return FromQ(FNative->Action->shortcut().toString(QKeySequence::PortableText));
}
bool TCustomAction::NativeEnabled() const { return FNative->Action->isEnabled(); }
bool TCustomAction::NativeCheckable() const { return FNative->Action->isCheckable(); }
bool TCustomAction::NativeChecked() const { return FNative->Action->isChecked(); }

void TCustomAction::Trigger() { FNative->Action->trigger(); }

void TCustomAction::SetNativeTexts(const UnicodeString& Text, const UnicodeString& ToolTip,
                                   const UnicodeString& StatusTip) {
  FNative->Action->setText(ToQ(Text));
  FNative->Action->setToolTip(ToQ(ToolTip));
  FNative->Action->setStatusTip(ToQ(StatusTip));
}

void TCustomAction::Triggered() {
  // The toolkit flips a checkable action before telling; the state is ours to keep, so it goes
  // back to what the action holds until the action itself changes it.
  if (FNative->Action->isChecked() != FChecked) FNative->Action->setChecked(FChecked);
  Updating = true;
  TObject* Target = FindActionTarget();
  UpdateForInLoop(Target);
  Updating = false;
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(!FChecked);
  // What the action runs may destroy it (a command that closes the window owning it): then
  // nothing of it is touched afterwards.
  bool Gone = false;
  if (!FTriggerRectFixed) {
    FTriggerRect = TRect{};
    for (QObject* o : FNative->Action->associatedObjects()) {
      auto* b = qobject_cast<QAbstractButton*>(o);
      if (!b || !b->isVisible() || !(b->underMouse() || b->isDown())) continue;
      const QPoint tl = b->mapToGlobal(QPoint(0, 0));
      FTriggerRect = TRect(tl.x(), tl.y(), tl.x() + b->width(), tl.y() + b->height());
      break;
    }
  }
  AddFreeNotifyHandler(this, &Gone, [&Gone](TComponent*) { Gone = true; });
  // The toolkit's slot calls this: an error of the command is reported, not let into the loop.
  RunDlgHandler([this] { Execute(); });
  if (Gone) return;
  RemoveFreeNotifyHandler(this, &Gone);
  FTriggerRect = TRect{};
  FTriggerRectFixed = false;
  Updating = true;
  UpdateForInLoop(FindActionTarget());
  Updating = false;
}

// ---- TAction ------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TAction, TCustomAction)

TAction::TAction(TComponent* AOwner) : TCustomAction(AOwner) {}

// ---- action lists -------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TCustomActionList, TComponent)

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {
  AllLists().push_back(this);
  UpdatesDue = true;
  EnsureIdleUpdates();
}

TCustomActionList::~TCustomActionList() {
  RemoveFreeNotifyHandlers(this);
  auto& lists = AllLists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  for (TContainedAction* a : FActions) a->FActionList = nullptr;
  FActions.clear();
}

void TCustomActionList::SetState(TActionListState v) {
  if (v == FState) return;
  FState = v;
  if (v == asSuspendedEnabled)
    for (TContainedAction* a : FActions)
      if (auto* c = dynamic_cast<TCustomAction*>(a)) c->SetEnabled(true);
}

void TCustomActionList::AddAction(TContainedAction* Action) {
  FActions.push_back(Action);
  UpdatesDue = true;
  Action->FActionList = this;
  if (FShortCutWindow)
    if (auto* c = dynamic_cast<TCustomAction*>(Action))
      if (QWidget* w = NativeWidgetOf(FShortCutWindow->GetHandle())) w->window()->addAction(c->FNative->Action);
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
  FActions.erase(std::remove(FActions.begin(), FActions.end(), Action), FActions.end());
  Action->FActionList = nullptr;
  if (FShortCutWindow && FShortCutWindow->HandleAllocated())
    if (auto* c = dynamic_cast<TCustomAction*>(Action))
      if (QWidget* w = NativeWidgetOf(FShortCutWindow->GetHandle())) w->window()->removeAction(c->FNative->Action);
}

void TCustomActionList::SetShortCutWindow(TWinControl* Window) {
  if (FShortCutWindow && FShortCutWindow->HandleAllocated())
    if (QWidget* w = NativeWidgetOf(FShortCutWindow->GetHandle()))
      for (TContainedAction* a : FActions)
        if (auto* c = dynamic_cast<TCustomAction*>(a)) w->window()->removeAction(c->FNative->Action);
  if (FShortCutWindow) RemoveFreeNotifyHandler(FShortCutWindow, this);
  FShortCutWindow = Window;
  if (!Window) return;
  // A window destroyed first (the form that owns the list, say) is forgotten before its parts go.
  AddFreeNotifyHandler(Window, this, [this](TComponent*) { FShortCutWindow = nullptr; });
  if (QWidget* w = NativeWidgetOf(Window->GetHandle()))
    for (TContainedAction* a : FActions)
      if (auto* c = dynamic_cast<TCustomAction*>(a)) w->window()->addAction(c->FNative->Action);
}

void TCustomActionList::UpdateActions() {
  if (FState != asNormal) return;
  const TUpdatePassScope Pass;
  TObject* Target = FindActionTarget();
  // An update may add or remove actions of the list (rare); work on a copy of the list.
  const std::vector<TContainedAction*> actions = FActions;
  for (TContainedAction* a : actions) a->UpdateForInLoop(Target);
}

TAVRELO_CLASS_INFO(TActionList, TCustomActionList)

TActionList::TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}

// ---- the target and idle updates ----------------------------------------------------------------

TObject* FindActionTarget() {
  if (ActionTargetHook) return ActionTargetHook();
  if (!GuiSessionRunning()) return nullptr;
  QWidget* w = QApplication::focusWidget();
  if (!w)
    if (QWidget* active = QApplication::activeWindow()) w = active->focusWidget();
  for (; w; w = w->parentWidget()) {
    if (TObject* o = widgets_detail::ObjectOfWidget(w)) return o;
    if (auto* nw = dynamic_cast<TNativeWindow*>(w)) return nw->Control();
  }
  return nullptr;
}

void UpdateAllActionLists() {
  const TFinally restore([Was = Updating] { Updating = Was; });
  Updating = true;
  UpdatesDue = false;
  const TUpdatePassScope Pass;
  // Lists may go while others update (an update that closes a window): walk a copy and skip
  // the ones no longer registered.
  const std::vector<TCustomActionList*> lists = AllLists();
  for (TCustomActionList* l : lists)
    if (std::find(AllLists().begin(), AllLists().end(), l) != AllLists().end()) l->UpdateActions();
  // What the commands now show was worked out from these inputs.
  StampCheckDue = false;
  LastStamp = ActionInputStamp();
}

std::uint64_t MixActionInputStamp(std::uint64_t Stamp, std::uint64_t Value) {
  return Stamp ^ (Value + 0x9e3779b97f4a7c15ULL + (Stamp << 6) + (Stamp >> 2));
}

void AddActionInputStamp(const void* Key, std::function<std::uint64_t()> Stamp) {
  RemoveActionInputStamp(Key);
  StampParts().emplace_back(Key, std::move(Stamp));
  UpdatesDue = true;
}

void RemoveActionInputStamp(const void* Key) {
  auto& parts = StampParts();
  parts.erase(std::remove_if(parts.begin(), parts.end(), [Key](const auto& p) { return p.first == Key; }), parts.end());
}

std::uint64_t ActionInputStamp() {
  std::uint64_t stamp = MixActionInputStamp(0, reinterpret_cast<std::uintptr_t>(FindActionTarget()));
  if (GuiSessionRunning()) {
    stamp = MixActionInputStamp(stamp, reinterpret_cast<std::uintptr_t>(QApplication::focusWidget()));
    stamp = MixActionInputStamp(stamp, reinterpret_cast<std::uintptr_t>(QApplication::activeWindow()));
    stamp = MixActionInputStamp(stamp, reinterpret_cast<std::uintptr_t>(QApplication::activeModalWidget()));
    stamp = MixActionInputStamp(stamp, reinterpret_cast<std::uintptr_t>(QApplication::activePopupWidget()));
  }
  for (const auto& part : StampParts()) stamp = MixActionInputStamp(stamp, part.second());
  return stamp;
}

int SkippedActionUpdateCount() { return SkippedUpdates; }

int IdleActionUpdateCount() { return IdleUpdates; }

void ActionUpdatesDue() { UpdatesDue = true; }

unsigned ActionUpdatePass() { return CurrentPass; }

void RunEventLoopFor(int Milliseconds) {
  if (!GuiSessionRunning()) return;
  QEventLoop loop;
  QTimer timer;
  // Its end changes nothing the commands show.
  MarkTimersQuiet(&timer);
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(Milliseconds);
  loop.exec();
}
