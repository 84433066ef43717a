// The process's application object. The program makes it at the start of main, on the main
// thread, and keeps it until main returns; library code never makes one. Code that needs the
// window system (clipboard, pointer, printers, windows) asks whether a session is running and
// fails softly when none is. The window system is chosen by the environment as usual
// (QT_QPA_PLATFORM=offscreen for headless runs).
#pragma once

#include <functional>
#include <memory>
#include <string>

class TGuiSession {
 public:
  // argc and argv must outlive the session (main's own do); the window system may take its
  // options out of them.
  TGuiSession(int& argc, char** argv);
  ~TGuiSession();
  TGuiSession(const TGuiSession&) = delete;
  TGuiSession& operator=(const TGuiSession&) = delete;

 private:
  struct TData;
  std::unique_ptr<TData> FData;
};

// Memory running out in the handling of an event that no handler of the program's caught (the
// toolkit's own widgets, a message box, a slot) never reaches the event loop, which would end the
// program: that event's handling stops, and once the loop runs again this is called, so that the
// program tells the person in their language (without it the failure goes to the error stream).
// One telling waits at a time.
extern std::function<void()> EventMemoryRanOutProc;
// Has EventMemoryRanOutProc called once the event loop runs again: for a handler at a slot's top
// that caught memory running out itself.
void TellEventMemoryRanOut();

// True while the application object exists.
bool GuiSessionRunning();
// The window system the session runs on ("xcb", "wayland", "offscreen"...); empty without one.
std::string WindowSystemName();

// Switches the toolkit's own texts (file dialogs, standard and message-box buttons, edit menus)
// to the language Locale names ("de", "pt_BR", "zh_TW"): the toolkit's translations that the
// distribution ships in the toolkit's translations folder. The toolkit's windows open now follow
// at once. An empty Locale, one without a translation, or no session: the toolkit's English, and
// false (true when English is what was asked).
bool SetToolkitLanguage(const std::string& Locale);
// The reading direction of the program's windows: right to left mirrors the toolkit's layouts (menus,
// tool bars, dialogs, scroll bars) for a language written that way; what the program places and
// paints itself (a page, its rulers) stays as it is. The main window follows at once, a dialog
// takes the direction when it is made (or its own, TDlgForm::SetRightToLeft). No session: nothing.
void SetToolkitRightToLeft(bool RightToLeft);
bool ToolkitRightToLeft();
// One of the toolkit's own texts (its context and English source, as the toolkit names them) in
// the toolkit's language now.
std::u16string ToolkitText(const char* Context, const char* Source);
