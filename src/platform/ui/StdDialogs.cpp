/*
 * Shows the desktop's standard dialogs through Qt and turns their answers into the program's own
 * types. Each dialog function follows one path: a hook, if set, answers at once; without a running
 * GUI session a fixed refusal is returned; otherwise a Qt dialog is built, run modally and read
 * back. The list dialog keeps its lines and choice in plain data, so it can be filled and read
 * with no window, and it copies them into widgets just for the time of ShowModal. The filter
 * helpers all read the same bar-separated text, where descriptions and pattern lists alternate and
 * entries count from 1. Style and screen queries follow the same session check.
 */
#include "platform/ui/StdDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

namespace {

constexpr int ValueRole = Qt::UserRole + 1;

// A list line kept in order of its text: code units compared, as the list promises.
class TListLine : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;
  bool operator<(const QListWidgetItem& other) const override { return text() < other.text(); }
};

}  // namespace

// ---- the list dialog ------------------------------------------------------------------------------

struct TListDialogData {
  // The lines live without the window system too (a dialog filled and read by code alone); the
  // window is made for the showing.
  QListWidget* List = nullptr;
  // Set only while ShowModal runs its window, as are List, Label and Buttons, which are children
  // of the dialog and die with it. A non-null List is what tells the other methods to work on the
  // widget instead of on Lines.
  QDialog* Dialog = nullptr;
  QLabel* Label = nullptr;
  QDialogButtonBox* Buttons = nullptr;
  UnicodeString OkCaption = u"OK", CancelCaption = u"Cancel";
  // Lines kept when no session runs.
  struct TLine {
    UnicodeString Text;
    std::intptr_t Value;
  };
  std::vector<TLine> Lines;
  // Either -1 or a valid position in Lines. Each method that changes the lines must keep it
  // pointing at the same line.
  int Index = -1;
  // The answer PressOk or PressCancel leaves when no visible dialog can take it; ShowModal reads
  // it after the hook returns.
  TModalResult HookResult = mrNone;
  ~TListDialogData() { delete Dialog; }
};

std::function<void(TListDialog& Dialog)> TListDialog::ShowModalHook;

TListDialog::TListDialog() : FData(std::make_unique<TListDialogData>()) {}
// Defined here, where TListDialogData is complete, because unique_ptr needs the full type to
// delete it.
TListDialog::~TListDialog() = default;

void TListDialog::SetCaption(const UnicodeString& v) { FCaption = v; }
void TListDialog::SetLabel(const UnicodeString& v) { FLabel = v; }
// The captions are read when ShowModal builds the buttons, so a change made while the dialog is up
// shows at the next showing.
void TListDialog::SetButtonCaptions(const UnicodeString& Ok, const UnicodeString& Cancel) {
  FData->OkCaption = Ok;
  FData->CancelCaption = Cancel;
}
UnicodeString TListDialog::GetOkCaption() const { return FData->OkCaption; }

// Sorts the lines already present; AddItem keeps the order from then on. Turning sorting off
// leaves the lines where they are. The choice is remembered by its text, since sorting changes the
// positions.
void TListDialog::SetSorted(bool v) {
  FSorted = v;
  if (v) {
    const std::intptr_t chosen = FData->Index >= 0 ? FData->Index : -1;
    const UnicodeString chosenText =
        chosen >= 0 ? FData->Lines[static_cast<std::size_t>(chosen)].Text : UnicodeString();
    // A stable sort leaves lines with equal texts in the order they had, which matches how AddItem
    // places them.
    std::stable_sort(FData->Lines.begin(), FData->Lines.end(),
                     [](const TListDialogData::TLine& a, const TListDialogData::TLine& b) { return a.Text < b.Text; });
    if (chosen >= 0)
      for (std::size_t i = 0; i < FData->Lines.size(); ++i)
        if (FData->Lines[i].Text == chosenText) {
          FData->Index = static_cast<int>(i);
          break;
        }
  }
}

// In a sorted list upper_bound finds the first line with a greater text, so a new line goes after
// those equal to it; otherwise it goes to the end. The binary search relies on Lines being in
// order already.
int TListDialog::AddItem(const UnicodeString& Text, std::intptr_t Value) {
  auto& lines = FData->Lines;
  auto at = lines.end();
  if (FSorted)
    at = std::upper_bound(lines.begin(), lines.end(), Text,
                          [](const UnicodeString& t, const TListDialogData::TLine& l) { return t < l.Text; });
  // Taken before the insertion, which invalidates the iterator.
  const int index = static_cast<int>(at - lines.begin());
  lines.insert(at, {Text, Value});
  // A line put at or before the chosen one pushes it down by one. With "a" and "c" and "c" chosen
  // (1), adding "b" inserts at 1 and moves the choice to 2. With no choice, -1 is below any index
  // and stays.
  if (FData->Index >= index) ++FData->Index;
  return index;
}

void TListDialog::Clear() {
  FData->Lines.clear();
  FData->Index = -1;
}

int TListDialog::Count() const { return static_cast<int>(FData->Lines.size()); }

// An index out of range throws std::out_of_range; a negative one becomes a huge size_t and fails
// the same check.
UnicodeString TListDialog::ItemText(int Index) const { return FData->Lines.at(static_cast<std::size_t>(Index)).Text; }

std::intptr_t TListDialog::ItemValue(int Index) const { return FData->Lines.at(static_cast<std::size_t>(Index)).Value; }

// While the window is up the answer comes from the widget, so it follows the user's clicks. Qt can
// make a row current without selecting it, therefore the current row counts as chosen only when it
// is also selected.
int TListDialog::GetItemIndex() const {
  if (FData->List)
    return FData->List->currentRow() >= 0 && FData->List->currentItem()->isSelected() ? FData->List->currentRow() : -1;
  return FData->Index;
}

// An index outside the list means no choice. The data is set first and then the widget, if there
// is one, so the same call works before and during the showing.
void TListDialog::SetItemIndex(int Index) {
  if (Index < -1 || Index >= Count()) Index = -1;
  FData->Index = Index;
  if (FData->List) {
    FData->List->setCurrentRow(Index);
    if (Index < 0) FData->List->clearSelection();
  }
}

bool TListDialog::IsOkEnabled() const { return GetItemIndex() >= 0; }

// The one way to OK for the button, a double click and the hook alike, so the check for a chosen
// line holds for all of them. With no visible dialog the answer is left in HookResult.
void TListDialog::PressOk() {
  if (!IsOkEnabled()) return;
  if (FData->Dialog && FData->Dialog->isVisible())
    FData->Dialog->accept();
  else
    FData->HookResult = mrOk;
}

void TListDialog::PressCancel() {
  if (FData->Dialog && FData->Dialog->isVisible())
    FData->Dialog->reject();
  else
    FData->HookResult = mrCancel;
}

TModalResult TListDialog::ShowModal() {
  if (ShowModalHook) {
    // Cleared first, so that an answer from an earlier showing cannot count for this one. If the
    // hook presses nothing, mrNone remains and becomes mrCancel below.
    FData->HookResult = mrNone;
    ShowModalHook(*this);
    return FData->HookResult == mrOk ? mrOk : mrCancel;
  }
  if (!GuiSessionRunning()) return mrCancel;
  auto* d = new QDialog(QApplication::activeWindow());
  FData->Dialog = d;
  d->setWindowTitle(ToQ(FCaption));
  auto* layout = new QVBoxLayout(d);
  auto* label = new QLabel(d);
  // Plain text shows markup characters literally. The buddy set below gives the list the focus
  // when the label's accelerator key is pressed.
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQ(FLabel));
  auto* list = new QListWidget(d);
  label->setBuddy(list);
  // Rows are added in the order of Lines and the widget does no sorting of its own, so a row
  // number is also an index into Lines. Index is passed both ways on that ground.
  for (const auto& l : FData->Lines) {
    auto* item = new TListLine(ToQ(l.Text));
    item->setData(ValueRole, QVariant::fromValue(static_cast<qlonglong>(l.Value)));
    list->addItem(item);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  buttons->button(QDialogButtonBox::Ok)->setText(ToQ(FData->OkCaption));
  buttons->button(QDialogButtonBox::Cancel)->setText(ToQ(FData->CancelCaption));
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(buttons);
  // Must be set before SetItemIndex and sync below, which reach the widget through these pointers.
  FData->List = list;
  FData->Label = label;
  FData->Buttons = buttons;
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  auto sync = [this, ok] { ok->setEnabled(IsOkEnabled()); };
  // The dialog is the context object of these connections, so they end when it is deleted and
  // cannot call into a finished showing.
  QObject::connect(list, &QListWidget::itemSelectionChanged, d, sync);
  QObject::connect(list, &QListWidget::itemDoubleClicked, d, [this] { PressOk(); });
  // OK goes through PressOk rather than straight to accept, so the dialog stays open if nothing is
  // chosen. Cancel needs no check and rejects directly.
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, [this] { PressOk(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  SetItemIndex(FData->Index);
  // Called once by hand: with nothing chosen at the start no selection change is signalled, and OK
  // would stay enabled.
  sync();
  if (FData->Index >= 0) list->scrollToItem(list->item(FData->Index));
  list->setFocus();
  const int r = d->exec();
  // Back to the lines of the data: the chosen line is kept for the caller.
  FData->Index = r == QDialog::Accepted ? list->currentRow() : FData->Index;
  // From here GetItemIndex reads Index again. Dialog is cleared as well, since the destructor of
  // TListDialogData would otherwise delete the window a second time.
  FData->List = nullptr;
  FData->Label = nullptr;
  FData->Buttons = nullptr;
  FData->Dialog = nullptr;
  delete d;
  return r == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- colours --------------------------------------------------------------------------------------

std::function<bool(TColor& Color, int* Opacity)> ColorDialogHook;

// Opacity is scaled to Qt's alpha of 0 to 255 with rounding, and clamped if out of range: 50000
// gives (12750000 + 50000) / 100000 = 128. The product is taken in long long so that large values
// cannot overflow. A null Opacity means opaque and hides the alpha channel.
bool ExecuteColorDialog(TColor& Color, int* Opacity, const UnicodeString& Title) {
  if (ColorDialogHook) return ColorDialogHook(Color, Opacity);
  if (!GuiSessionRunning()) return false;
  const int alpha =
      Opacity ? std::clamp(static_cast<int>((static_cast<long long>(*Opacity) * 255 + 50000) / 100000), 0, 255) : 255;
  // A system colour starts the dialog as it is shown, not as its index's bytes; other colours
  // (the empty one included, which callers replace first) by their own bytes.
  const COLORREF rgb = Color < 0 ? ColorToRGB(Color) : static_cast<COLORREF>(Color);
  QColor initial(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), alpha);
  QColorDialog::ColorDialogOptions options;
  if (Opacity) options |= QColorDialog::ShowAlphaChannel;
  const QColor c = QColorDialog::getColor(initial, QApplication::activeWindow(), ToQ(Title), options);
  // An invalid colour is Qt's sign for a cancelled dialog; Color and Opacity are then left
  // untouched.
  if (!c.isValid()) return false;
  // Red goes into the lowest byte, then green, then blue: red 1, green 2, blue 3 give 0x030201.
  Color = static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
  // Alpha has only 256 steps, so a value need not return exactly: 50000 went in as 128 and comes
  // back as 50196.
  if (Opacity) *Opacity = static_cast<int>((static_cast<long long>(c.alpha()) * 100000 + 127) / 255);
  return true;
}

// ---- files --------------------------------------------------------------------------------------

std::function<bool(TFileDialogRequest& Request)> FileDialogHook;

// Splits at every bar, then joins the parts in pairs. "RTF Files (*.rtf)|*.rtf|All|*.*" becomes
// "RTF Files (*.rtf);;All (*.*)". An empty filter gives an empty text.
UnicodeString ToolkitFileFilter(const UnicodeString& Filter) {
  std::vector<UnicodeString> parts;
  std::size_t start = 0;
  for (;;) {
    const auto bar = Filter.find(u'|', start);
    parts.push_back(Filter.substr(start, bar == UnicodeString::npos ? UnicodeString::npos : bar - start));
    if (bar == UnicodeString::npos) break;
    start = bar + 1;
  }
  UnicodeString r;
  // The condition asks for a complete pair, so a last description without patterns is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    UnicodeString patterns = parts[i + 1];
    std::replace(patterns.begin(), patterns.end(), u';', u' ');
    // The toolkit reads the patterns from the last parentheses, separated by blanks. A description
    // that shows its patterns already ("RTF Files (*.rtf)") keeps them once, with blanks.
    UnicodeString label = parts[i];
    const std::size_t open = label.rfind(u" (");
    // A closing parenthesis at the end guarantees at least three characters from open on, so the
    // length below cannot go under zero. Other parentheses, as in "Text (plain)", fail the
    // comparison and are kept.
    if (open != UnicodeString::npos && label.back() == u')') {
      UnicodeString shown = label.substr(open + 2, label.size() - open - 3);
      std::replace(shown.begin(), shown.end(), u';', u' ');
      if (shown == patterns) label.erase(open);
    }
    if (!r.empty()) r += u";;";
    r += label + u" (" + patterns + u")";
  }
  return r;
}

UnicodeString FileDialogDefaultSuffix(const UnicodeString& Filter, int FilterIndex, const UnicodeString& DefaultExt) {
  // The entry's pattern list is part 2 * FilterIndex - 1 (0-based) of the bar-separated text.
  std::size_t start = 0;
  // Skips one bar for each part before the wanted one: none of the text is skipped for a
  // FilterIndex below 1, one bar for entry 1, three for entry 2. Running out of bars means there
  // is no such entry.
  for (int part = 0; FilterIndex >= 1 && part < 2 * FilterIndex - 1; ++part) {
    start = Filter.find(u'|', start);
    if (start == UnicodeString::npos) return DefaultExt;
    ++start;
  }
  if (FilterIndex < 1) return DefaultExt;
  // Stops at a semicolon or a bar, so only the entry's first pattern counts: "RTF|*.rtf;*.doc"
  // with entry 1 gives "*.rtf" and so "rtf".
  const std::size_t end = Filter.find_first_of(u"|;", start);
  const UnicodeString pattern = Filter.substr(start, end == UnicodeString::npos ? UnicodeString::npos : end - start);
  if (pattern.size() < 3 || pattern.compare(0, 2, u"*.") != 0) return DefaultExt;
  const UnicodeString ext = pattern.substr(2);
  // Catches patterns such as "*.*" or "*.htm?", whose ending is no literal extension.
  if (ext.find_first_of(u"*?") != UnicodeString::npos) return DefaultExt;
  return ext;
}

namespace {

// Changes A to Z only, so the result does not depend on the locale; other letters must match
// exactly.
UnicodeString LowerAsciiText(UnicodeString s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// The extensions (lower case, without the dot) that the "*.ext" patterns of one entry name.
std::vector<UnicodeString> EntryExtensions(const UnicodeString& Patterns) {
  std::vector<UnicodeString> r;
  std::size_t start = 0;
  // The comparison includes the end, so an empty last piece is still visited; start then becomes
  // size + 1 and the loop stops. "*.RTF;*.*" yields just "rtf".
  while (start <= Patterns.size()) {
    std::size_t end = Patterns.find(u';', start);
    if (end == UnicodeString::npos) end = Patterns.size();
    const UnicodeString p = Patterns.substr(start, end - start);
    if (p.size() > 2 && p.compare(0, 2, u"*.") == 0 && p.find_first_of(u"*?", 2) == UnicodeString::npos)
      r.push_back(LowerAsciiText(p.substr(2)));
    start = end + 1;
  }
  return r;
}

// Each folder listed in the dialog's detail view shows its columns after the name (size, type, date
// modified) as wide as their entries ask: the toolkit gives them fixed widths that cut a date and
// time written in full. The name takes the rest; the dialog widens, within its screen, where the
// columns would leave the name less than its own width.
void FitFileDialogColumns(QFileDialog& Dialog) {
  auto* view = Dialog.findChild<QTreeView*>();
  auto* model = Dialog.findChild<QFileSystemModel*>();
  // Without Qt's own tree view and file model in the dialog there is nothing to fit.
  if (!view || !model) return;
  // Runs after each folder load, when the entries to measure are there. The view is the context
  // object and belongs to the dialog, so the captured reference is not used after the dialog is
  // gone.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [&Dialog, view] {
    QHeaderView* header = view->header();
    if (header->count() < 2) return;
    const int nameWidth = header->sectionSize(0);
    int others = 0;
    for (int c = 1; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      // The cast is needed because QTreeView makes sizeHintForColumn protected, while the base
      // class offers it publicly.
      const int width =
          std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c), header->sectionSizeHint(c));
      header->resizeSection(c, width);
      others += width;
    }
    // Otherwise the last column would take the spare width that is meant for the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // With a name width of 200, other columns of 350 and a viewport of 450, 100 is missing; if the
    // screen has room for just 60 more, the dialog widens by 60.
    const int missing = nameWidth + others - view->viewport()->width();
    if (missing <= 0) return;
    const QScreen* screen = Dialog.screen();
    const int room = screen ? screen->availableGeometry().width() - Dialog.frameGeometry().width() : missing;
    if (room > 0) Dialog.resize(Dialog.width() + std::min(missing, room), Dialog.height());
  });
}

}  // namespace

int FilterEntryOfFileName(const UnicodeString& Filter, int FilterIndex, const UnicodeString& FileName) {
  const std::size_t slash = FileName.find_last_of(u"/\\");
  const std::size_t dot = FileName.find_last_of(u'.');
  // A dot before the last slash belongs to a folder, as in "/a.b/name", and a dot at the very end
  // names nothing; both count as no extension.
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && dot < slash) || dot + 1 >= FileName.size())
    return FilterIndex;
  const UnicodeString ext = LowerAsciiText(FileName.substr(dot + 1));
  // The entries' pattern lists are the odd parts of the bar-separated text.
  std::vector<std::vector<UnicodeString>> entries;
  std::size_t start = 0;
  // Part numbers count from 0, so entry n lands at index n - 1 of entries, even when its patterns
  // name no extension.
  for (int part = 0; start <= Filter.size(); ++part) {
    std::size_t end = Filter.find(u'|', start);
    if (end == UnicodeString::npos) end = Filter.size();
    if (part % 2 == 1) entries.push_back(EntryExtensions(Filter.substr(start, end - start)));
    start = end + 1;
  }
  const auto names = [&](const std::vector<UnicodeString>& exts) {
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
  };
  // The chosen entry is tried first, so it wins when several entries name the same extension.
  // Otherwise the first match does: "a.RTF" with "HTML|*.html|RTF|*.rtf" and entry 1 chosen gives
  // 2.
  if (FilterIndex >= 1 && FilterIndex <= static_cast<int>(entries.size()) &&
      names(entries[static_cast<std::size_t>(FilterIndex - 1)]))
    return FilterIndex;
  const auto named = std::find_if(entries.begin(), entries.end(), names);
  return named == entries.end() ? FilterIndex : static_cast<int>(named - entries.begin()) + 1;
}

// Request is both question and answer: it is written only after acceptance, so a cancelled dialog
// leaves it as it came.
bool ExecuteFileDialog(TFileDialogRequest& Request) {
  if (FileDialogHook) return FileDialogHook(Request);
  if (!GuiSessionRunning()) return false;
  QWidget* owner = Request.ParentWindow ? NativeWidgetOf(Request.ParentWindow) : nullptr;
  QFileDialog d(owner ? owner->window() : QApplication::activeWindow(), ToQ(Request.Title), ToQ(Request.InitialDir));
  d.setAcceptMode(Request.Kind == fdkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(Request.Kind == fdkSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!Request.OverwritePrompt) d.setOption(QFileDialog::DontConfirmOverwrite);
  // Skipping empty parts makes an empty filter give an empty list instead of one blank entry.
  const QStringList filters = ToQ(ToolkitFileFilter(Request.Filter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  d.setNameFilters(filters);
  // A FilterIndex out of range falls back to the first entry. The variable follows the user's
  // choice through the handler below and is reported at the end.
  int chosen = Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size() ? Request.FilterIndex : 1;
  if (!filters.isEmpty()) d.selectNameFilter(filters[chosen - 1]);
  // A name typed without an extension takes the chosen entry's own (an RTF entry saves "a" as
  // "a.rtf"), else the default one.
  auto suffixFor = [&Request](int Index) {
    return ToQ(FileDialogDefaultSuffix(Request.Filter, Index, Request.DefaultExt));
  };
  d.setDefaultSuffix(suffixFor(chosen));
  // The signal gives only the text of the filter, so its position is looked up. The suffix must
  // follow the entry, or a name typed after switching would get the earlier entry's extension.
  QObject::connect(&d, &QFileDialog::filterSelected, &d, [&](const QString& f) {
    // Entries may share a text: the one chosen before stays when it is among them.
    if (chosen >= 1 && chosen <= filters.size() && filters[chosen - 1] == f) return;
    const int i = static_cast<int>(filters.indexOf(f));
    if (i < 0) return;
    chosen = i + 1;
    d.setDefaultSuffix(suffixFor(chosen));
  });
  if (!Request.FileName.empty()) d.selectFile(ToQ(Request.FileName));
  FitFileDialogColumns(d);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  Request.FileName = FromQ(d.selectedFiles().first());
  Request.FilterIndex = chosen;
  return true;
}

// ---- message boxes with buttons -------------------------------------------------------------------

int ShowMessageBox(HWND Wnd, const UnicodeString& Text, const UnicodeString& Caption, UINT Flags) {
  if (MessageBoxHook) return MessageBoxHook(Wnd, Text, Caption, Flags);
  // The low four bits name the buttons and the next four the icon: 0x23 is MB_YESNOCANCEL with
  // MB_ICONQUESTION.
  const UINT buttons = Flags & 0x0F;
  // With nobody to ask, the answer is No or Cancel where the box has one. A box with OK alone
  // gives 0, which differs from a pressed OK.
  if (!GuiSessionRunning()) return buttons == MB_YESNO ? IDNO : (buttons == MB_OK ? 0 : IDCANCEL);
  QWidget* owner = Wnd ? NativeWidgetOf(Wnd) : nullptr;
  QMessageBox box(owner ? owner->window() : QApplication::activeWindow());
  // The text often names a file or holds a document's words: shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQ(Text));
  box.setWindowTitle(ToQ(Caption));
  switch (Flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (buttons) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // Last: setting the icon or the buttons lays the box out again.
  dlg_detail::FitTitle(box);
  box.exec();
  // If no button was clicked, standardButton gives NoButton and the default case picks the answer
  // from the kind of box.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return buttons == MB_YESNO ? IDNO : (buttons == MB_OK ? IDOK : IDCANCEL);
  }
}

// ---- visual styles ------------------------------------------------------------------------------

std::vector<UnicodeString> ToolkitStyleNames() {
  std::vector<UnicodeString> r;
  for (const QString& k : QStyleFactory::keys()) r.push_back(FromQ(k));
  std::sort(r.begin(), r.end());
  return r;
}

UnicodeString ActiveToolkitStyleName() {
  if (!GuiSessionRunning()) return {};
  const QString name = widgets_detail::ChosenStyle(QApplication::style())->name();
  // Matched without regard to case, so the name comes back spelled as in ToolkitStyleNames. A
  // style the factory does not list is reported under its own name.
  for (const QString& k : QStyleFactory::keys())
    if (k.compare(name, Qt::CaseInsensitive) == 0) return FromQ(k);
  return FromQ(name);
}

bool SetToolkitStyle(const UnicodeString& Name) {
  if (!GuiSessionRunning()) return false;
  // The factory returns null for an unknown name, and the style in force then stays.
  QStyle* s = QStyleFactory::create(ToQ(Name));
  if (!s) return false;
  widgets_detail::UseProgramStyle(s);
  return true;
}

// ---- screens --------------------------------------------------------------------------------------

std::function<std::vector<TMonitorRects>()> MonitorRectsHook;

std::vector<TMonitorRects> GetMonitorRects() {
  if (MonitorRectsHook) return MonitorRectsHook();
  std::vector<TMonitorRects> r;
  if (!GuiSessionRunning()) return r;
  // Right and bottom are exclusive, one past the last pixel, whereas QRect::right() is the last
  // pixel itself. A 1920 by 1080 screen at the origin gives 0, 0, 1920, 1080.
  auto rect = [](const QRect& q) { return TRect{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()}; };
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) r.push_back({rect(primary->geometry()), rect(primary->availableGeometry())});
  // The primary screen was added above and is passed over here, so it appears once and at the
  // front.
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) r.push_back({rect(s->geometry()), rect(s->availableGeometry())});
  return r;
}
