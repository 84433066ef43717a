// The program's start: install mode, the single instance, the settings, the libraries'
// registrations, the main window and the event loop.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/Types.h"

class TMainForm;
class TSingleInstance;

// What the program's main gives the start that this library does not know itself.
struct TProgramSetup {
  // Install mode ("-install" as the first argument, any letter case): prepares the desktop (file
  // associations) and answers the exit code. None: install mode says it has nothing to do.
  std::function<int(const std::vector<UnicodeString>& Args)> Install;
  // Called once the main window exists, before it is shown: the other forms, PDF export.
  std::function<void(TMainForm& Form)> MainWindowCreated;
  // Called once the main window is shown (the start-up update check), and after it closed, before
  // the window is destroyed (waiting for that check to end).
  std::function<void(const std::vector<UnicodeString>& Args)> Started;
  std::function<void()> Finishing;
};

// Every library's start-up registration, from the bottom up, and the program's own converters.
void RegisterProgramLibraries();

// Whether Args (the program first) ask for install mode.
bool IsInstallMode(const std::vector<UnicodeString>& Args);

// Registers this process as the first instance of its program file (false), or hands Args to the
// running one and answers true once it acknowledged. When neither works the process runs on its
// own (false) and says why on standard error.
bool CheckSingleInstance(TSingleInstance& Instance, const std::vector<UnicodeString>& Args);

// The arguments as the program's list (UTF-8 decoded).
std::vector<UnicodeString> ProgramArguments(int argc, char** argv);

// The whole run: the process's exit code.
int ProgramMain(int argc, char** argv, const TProgramSetup& Setup);
