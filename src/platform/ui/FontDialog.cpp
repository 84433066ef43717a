/*
 * Lets the user pick a font through the toolkit's dialog, carrying name, size and four styles into
 * it and back into the caller's TFont, and answers two questions about font names. A hook, when
 * set, takes the dialog's place.
 */
#include "platform/ui/FontDialog.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontDialog>

#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

std::function<bool(TFont& Font)> FontDialogHook;

bool ExecuteFontDialog(TFont& Font, HWND Parent) {
  // Asked before the session test, so a hook also works without a running session.
  if (FontDialogHook) return FontDialogHook(Font);
  if (!GuiSessionRunning()) return false;
  QFont initial(widgets_detail::ToQ(Font.GetName()));
  // A size of 0 or less is not passed on; the dialog then starts from the toolkit's default.
  if (Font.GetSize() > 0) initial.setPointSize(Font.GetSize());
  const TFontStyles st = Font.GetStyle();
  initial.setBold(st.Contains(fsBold));
  initial.setItalic(st.Contains(fsItalic));
  initial.setUnderline(st.Contains(fsUnderline));
  initial.setStrikeOut(st.Contains(fsStrikeOut));
  QWidget* parent = Parent ? NativeWidgetOf(Parent) : nullptr;
  if (parent) parent = parent->window();
  if (!parent) parent = QApplication::activeWindow();
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent);
  // Cancelling leaves Font untouched, as it is written only below.
  if (!ok) return false;
  Font.SetName(widgets_detail::FromQ(f.family()));
  // pointSize is -1 for a font sized in pixels; the old size then stays.
  if (f.pointSize() > 0) Font.SetSize(f.pointSize());
  TFontStyles ns;
  if (f.bold()) ns.Include(fsBold);
  if (f.italic()) ns.Include(fsItalic);
  if (f.underline()) ns.Include(fsUnderline);
  if (f.strikeOut()) ns.Include(fsStrikeOut);
  Font.SetStyle(ns);
  return true;
}

bool SameFontName(const UnicodeString& A, const UnicodeString& B) {
  return QString::compare(widgets_detail::ToQ(A), widgets_detail::ToQ(B), Qt::CaseInsensitive) == 0;
}

bool FontHasSymbolFace(const UnicodeString& Name) {
  if (!GuiSessionRunning() || Name.empty()) return false;
  return QFontDatabase::writingSystems(widgets_detail::ToQ(Name)).contains(QFontDatabase::Symbol);
}
