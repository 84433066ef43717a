#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

#include "platform/ui/GuiSession.h"

namespace {
// Nesting of the wait cursors, counted also without a session so that tests can ask.
int WaitDepth = 0;
int NormalDepth = 0;
}  // namespace

TWaitCursor::TWaitCursor() {
  ++WaitDepth;
  if (GuiSessionRunning()) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FSet = true;
  }
}

TWaitCursor::~TWaitCursor() {
  --WaitDepth;
  if (FSet) QApplication::restoreOverrideCursor();
}

bool TWaitCursor::Shown() { return WaitDepth > NormalDepth; }

TNormalCursor::TNormalCursor() {
  ++NormalDepth;
  if (GuiSessionRunning()) {
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    FSet = true;
  }
}

TNormalCursor::~TNormalCursor() {
  --NormalDepth;
  if (FSet) QApplication::restoreOverrideCursor();
}
