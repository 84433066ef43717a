#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QPalette>

#include "platform/ui/GuiSession.h"

bool DesktopPrefersDark() {
  if (!GuiSessionRunning()) return false;
  return QApplication::palette().color(QPalette::Window).lightness() < 128;
}
