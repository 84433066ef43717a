/*
 * Shows popup menus through the toolkit and gives menu captions accelerator letters. Popup lets
 * handlers alter the items, gets an index from ShowHook or ShowModal, and runs that item's
 * handler. The letter functions edit captions in place, reading "&x" as a mark and "&&" as a shown
 * ampersand. One hands out free letters greedily; the other can also move letters already given.
 * An application-wide event filter applies the greedy one to the toolkit's own editing menus as
 * they show.
 */
#include "platform/ui/Menus.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/MenuLetters.h"
#include "platform/ui/WidgetsInternal.h"

std::function<int(TPopupMenu& Menu, TPoint ScreenPoint)> TPopupMenu::ShowHook;

// Popup holds its own reference to this flag, so a call still on the stack can tell that the menu
// is gone.
TPopupMenu::~TPopupMenu() { *FAlive = false; }

TMenuItem& TPopupMenu::Items(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[static_cast<size_t>(Index)];
}

// The reference answered points into the item vector: a later Add may move the items, and Clear
// destroys them.
TMenuItem& TPopupMenu::Add(const UnicodeString& Caption, std::function<void(TObject*)> OnClick) {
  FItems.push_back(TMenuItem{Caption, true, false, std::move(OnClick)});
  return FItems.back();
}

void TPopupMenu::Popup(int X, int Y) {
  // Shared with the destructor and held locally, so it can still be read after a handler has freed
  // the menu.
  const std::shared_ptr<bool> alive = FAlive;
  FPopupPoint = TPoint(X, Y);
  if (OnPopup) OnPopup(this);
  if (!*alive) return;
  const int chosen = ShowHook ? ShowHook(*this, TPoint(X, Y)) : ShowModal(TPoint(X, Y));
  // The flag is tested first because Count reads the menu itself. The range is tested because the
  // items may have changed while the menu was up.
  if (!*alive || chosen < 0 || chosen >= Count()) return;
  // A copy: the handler may change the items or free the menu.
  const TMenuItem item = FItems[static_cast<size_t>(chosen)];
  if (item.Enabled && item.OnClick) item.OnClick(this);
}

int TPopupMenu::ShowModal(TPoint ScreenPoint) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || FItems.empty()) return -1;
  // Without a screen nobody could choose: the menu is dismissed at once instead of waiting.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return -1;
  QMenu menu;
  for (int i = 0; i < Count(); ++i) {
    const TMenuItem& it = FItems[static_cast<size_t>(i)];
    if (it.Caption == u"-") {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(QString::fromUtf16(it.Caption.data(), static_cast<qsizetype>(it.Caption.size())));
    a->setEnabled(it.Enabled);
    a->setCheckable(it.Checked);
    a->setChecked(it.Checked);
    // The index counts separators too, so the action picked leads straight back to its place in
    // FItems.
    a->setData(i);
  }
  QAction* picked = menu.exec(QPoint(ScreenPoint.X, ScreenPoint.Y));
  return picked ? picked->data().toInt() : -1;
}

UnicodeString EscapeAccelerators(const UnicodeString& Text) {
  UnicodeString r;
  for (char16_t c : Text) {
    // "R&D" becomes "R&&D".
    if (c == u'&') r += u'&';
    r += c;
  }
  return r;
}

// Pairs are stepped over whole, so "Save && &Exit" gives E. A lone "&" at the end marks nothing.
char16_t MenuAccelerator(const UnicodeString& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    if (Caption[i + 1] != u'&') return QChar(Caption[i + 1]).toUpper().unicode();
    ++i;
  }
  return 0;
}

// Existing letters are all collected before new ones are given, so a caption without a letter
// can't take one that a later caption already has. With ReplaceShared, "&Copy", "&Cut" becomes
// "&Copy", "C&ut"; without it both keep C.
void GiveFreeAccelerators(const std::vector<UnicodeString*>& Captions, bool ReplaceShared) {
  std::set<char16_t> taken;
  for (UnicodeString* caption : Captions) {
    const char16_t a = MenuAccelerator(*caption);
    if (!a || taken.insert(a).second || !ReplaceShared) continue;
    // Taken by an entry before: the single "&" goes, and the entry gets a free letter below.
    for (std::size_t at = 0; at + 1 < caption->size(); ++at) {
      if ((*caption)[at] != u'&') continue;
      if ((*caption)[at + 1] != u'&') {
        caption->erase(at, 1);
        break;
      }
      ++at;
    }
  }
  for (UnicodeString* caption : Captions) {
    if (*caption == u"-" || MenuAccelerator(*caption)) continue;
    for (std::size_t at = 0; at < caption->size() && (*caption)[at] != u'\t'; ++at) {
      if ((*caption)[at] == u'&') {
        ++at;  // "&&": an ampersand shown
        continue;
      }
      const QChar c((*caption)[at]);
      // The insert comes last in the test because it claims the letter: characters rejected
      // earlier must not be recorded as taken.
      if (c.isSurrogate() || !c.isLetterOrNumber() || !taken.insert(c.toUpper().unicode()).second) continue;
      caption->insert(at, 1, u'&');
      break;
    }
  }
}

// Matches captions to letters by augmenting paths. With "&Ab" and "A", the second caption can use
// just A, which the first holds; the first moves to B and the result is "A&b" and "&A".
void GiveEveryCaptionALetter(const std::vector<UnicodeString*>& Captions) {
  const std::size_t n = Captions.size();
  // Each caption's letters as keys compare them, its own first.
  std::vector<std::vector<char16_t>> letters(n);
  for (std::size_t i = 0; i < n; ++i) {
    const UnicodeString& c = *Captions[i];
    if (c == u"-") continue;
    if (const char16_t own = MenuAccelerator(c)) letters[i].push_back(own);
    for (std::size_t at = 0; at < c.size() && c[at] != u'\t'; ++at) {
      if (c[at] == u'&') {
        ++at;  // the letter marked (already first), or the ampersand of "&&"
        continue;
      }
      const QChar q(c[at]);
      if (q.isSurrogate() || !q.isLetterOrNumber()) continue;
      const char16_t key = q.toUpper().unicode();
      if (std::find(letters[i].begin(), letters[i].end(), key) == letters[i].end()) letters[i].push_back(key);
    }
  }
  // owner and chosen are two views of one assignment and must change together: a caption that
  // moves has its old key erased from owner before give records the new one.
  std::map<char16_t, std::size_t> owner;
  std::vector<char16_t> chosen(n, 0);
  const auto give = [&](std::size_t i, char16_t key) {
    owner[key] = i;
    chosen[i] = key;
  };
  // The letters the captions have, an earlier caption keeping a shared one.
  for (std::size_t i = 0; i < n; ++i)
    if (const char16_t own = MenuAccelerator(*Captions[i]); own && !owner.count(own)) give(i, own);
  // A free letter, else one whose caption can move to another (the letters tried once per search).
  std::function<bool(std::size_t, std::set<char16_t>&)> take = [&](std::size_t i, std::set<char16_t>& tried) {
    for (char16_t key : letters[i])
      if (!owner.count(key)) {
        if (chosen[i]) owner.erase(chosen[i]);
        give(i, key);
        return true;
      }
    for (char16_t key : letters[i]) {
      // Recording tried letters keeps the recursion from going round in circles between captions
      // that want each other's letters.
      if (key == chosen[i] || !tried.insert(key).second) continue;
      // On success the previous owner has already moved to another letter, so key is free here. A
      // failed search changes nothing.
      if (take(owner[key], tried)) {
        if (chosen[i]) owner.erase(chosen[i]);
        give(i, key);
        return true;
      }
    }
    return false;
  };
  for (std::size_t i = 0; i < n; ++i) {
    // A caption that already has a letter may be moved by a later search, but doesn't lose its
    // place: it gets another letter in exchange.
    if (chosen[i] || letters[i].empty()) continue;
    std::set<char16_t> tried;
    take(i, tried);
  }
  // The captions marked anew where their letter changed.
  for (std::size_t i = 0; i < n; ++i) {
    UnicodeString& c = *Captions[i];
    // Captions whose mark already matches stay untouched. One left with no letter (chosen is 0)
    // loses its shared mark below and gets no new one.
    if (c == u"-" || chosen[i] == MenuAccelerator(c)) continue;
    for (std::size_t at = 0; at + 1 < c.size(); ++at) {
      if (c[at] != u'&') continue;
      if (c[at + 1] != u'&') {
        c.erase(at, 1);
        break;
      }
      ++at;
    }
    for (std::size_t at = 0; chosen[i] && at < c.size() && c[at] != u'\t'; ++at) {
      if (c[at] == u'&') {
        ++at;
        continue;
      }
      if (QChar(c[at]).isSurrogate() || QChar(c[at]).toUpper().unicode() != chosen[i]) continue;
      c.insert(at, 1, u'&');
      break;
    }
  }
}

void AddMissingAccelerators(TPopupMenu& Menu) {
  std::vector<UnicodeString*> captions;
  // The pointers lead into the menu's own items, so the captions change in place; no item may be
  // added or removed until the call below returns.
  for (int i = 0; i < Menu.Count(); ++i) captions.push_back(&Menu.Items(i).Caption);
  GiveFreeAccelerators(captions, /*ReplaceShared=*/false);
}

namespace {

// The entries of a menu that show a caption.
std::vector<QAction*> CaptionedMenuActions(const QMenu& Menu) {
  // Hidden entries are left out so that they don't use up letters the visible ones could have.
  std::vector<QAction*> actions;
  for (QAction* a : Menu.actions())
    if (!a->isSeparator() && a->isVisible()) actions.push_back(a);
  return actions;
}

// Watches every widget shown: an editing menu of a line or text box gets its letters before it is
// drawn.
class TToolkitMenuLetters : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Show) return false;
    auto* menu = qobject_cast<QMenu*>(Watched);
    const QWidget* owner = menu ? menu->parentWidget() : nullptr;
    // An editing menu is recognised by its parent widget being a text control; other menus keep
    // their captions.
    if (!owner || !(qobject_cast<const QLineEdit*>(owner) || qobject_cast<const QTextEdit*>(owner) ||
                    qobject_cast<const QPlainTextEdit*>(owner)))
      return false;
    const std::vector<QAction*> actions = CaptionedMenuActions(*menu);
    std::vector<UnicodeString> texts;
    for (QAction* a : actions) texts.push_back(widgets_detail::FromQ(a->text()));
    std::vector<UnicodeString*> captions;
    // Pointers are taken once texts is complete, since growing the vector would move the strings.
    for (UnicodeString& t : texts) captions.push_back(&t);
    GiveFreeAccelerators(captions, /*ReplaceShared=*/true);
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const QString text = widgets_detail::ToQ(texts[i]);
      if (actions[i]->text() != text) actions[i]->setText(text);
    }
    // The event is never consumed, so the menu goes on to show as usual.
    return false;
  }
};

}  // namespace

void KeepLettersInToolkitMenus() {
  // The application object owns the filter, and the QPointer turns null when it is destroyed.
  // Repeated calls therefore install one filter, and a later application object can get its own.
  static QPointer<TToolkitMenuLetters> filter;
  if (filter || !QCoreApplication::instance()) return;
  filter = new TToolkitMenuLetters(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

std::vector<UnicodeString> ShownMenuCaptions() {
  std::vector<UnicodeString> captions;
  if (const auto* menu = qobject_cast<const QMenu*>(QApplication::activePopupWidget()))
    for (const QAction* a : CaptionedMenuActions(*menu)) captions.push_back(widgets_detail::FromQ(a->text()));
  return captions;
}
