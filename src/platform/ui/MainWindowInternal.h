// Inside the platform only: the toolkit's main-window widget behind a TMainWindowForm, for the
// menu bar, tool bars and status bar that the platform places on it.
#pragma once

#include <QMainWindow>

#include "platform/ui/MainWindow.h"

// The frame of the form (made with its window); null before the window exists.
QMainWindow* MainWindowWidget(TMainWindowForm& Form);
