// For the tests that drive real windows under an X server: running another program (xdotool,
// xclip) quietly, waiting on the event loop for a condition (support/Patience.h: as long as a
// loaded machine may need), bringing a window up with the keyboard, and serving the clipboard to
// another program while it reads it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GuiSession.h"
#include "support/CommandOutput.h"
#include "support/Patience.h"

namespace x11_test_util {

// True when Command exits with 0; its output is dropped.
inline bool RunCommand(const std::string& Command) { return std::system((Command + " > /dev/null 2>&1").c_str()) == 0; }

// A client point of a window on the screen, as xdotool's mousemove takes it ("X Y").
inline std::string ScreenPointArgs(HWND Window, TPoint P) {
  ClientToScreen(Window, &P);
  return std::to_string(P.X) + " " + std::to_string(P.Y);
}

// Sends xdotool's input, then lets the program take it for SettleMs milliseconds.
inline bool Xdotool(const std::string& Args, int SettleMs = 50) {
  const bool ok = RunCommand("xdotool " + Args);
  ProcessMessages(SettleMs);
  return ok;
}

// Runs the event loop until Done holds (true) or Seconds pass (false).
inline bool WaitUntil(const std::function<bool()>& Done, int Seconds = patience::Seconds) {
  return patience::Until(
      Done, [] { ProcessMessages(10); }, Seconds);
}

// Runs the event loop, letting it go idle in between as the program's own loop does (actions
// update when it waits), until Done holds (true) or Seconds pass (false); Done is first asked
// after the first round.
inline bool IdleUntil(const std::function<bool()>& Done, int Seconds = patience::Seconds) {
  RunEventLoopFor(50);
  return patience::Until(
      Done, [] { RunEventLoopFor(50); }, Seconds);
}

// Shows Window in front and gives it the keyboard; true once it has it.
inline bool ShowFocused(TWinControl& Window) {
  ShowWindow(Window.GetHandle(), SW_SHOW);
  SetForegroundWindow(Window.GetHandle());
  Window.SetFocus();
  return WaitUntil([&] { return Window.Focused(); });
}

// Shows a top-level window and brings it to the front; false if the X server has not shown it
// within the wait.
inline bool ShowInFront(TWinControl& Window) {
  Window.SetVisible(true);
  ShowWindow(Window.GetHandle(), SW_SHOW);
  SetForegroundWindow(Window.GetHandle());
  return WaitUntil([&] { return IsWindowVisible(Window.GetHandle()) != 0; });
}

// The keys the X server holds down, their key codes one a line (empty: none), read by
// tests/checks/held_keys.py; with Release, it lets go of them. A key that a test pressed in a
// window that closed before the key's release reached the server stays down, and the server
// repeats it into the next window that takes the keyboard.
inline std::string HeldKeys(bool Release = false) {
  return RunForOutput("python3 '" TAVRELO_TEST_DATA "/../checks/held_keys.py'" +
                      std::string(Release ? " --release" : "") + " 2>/dev/null");
}

// Runs Command in a thread (its output into a file) while this process serves the clipboard to
// it through the event loop; the command's output, or "<failed>".
inline std::string RunServingClipboard(const std::string& Command) {
  char path[] = "/tmp/tavrelo-clip-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "<failed>";
  close(fd);
  std::atomic<bool> done{false};
  std::atomic<int> status{-1};
  std::thread t([&] {
    status = std::system(
        ("timeout " + std::to_string(patience::Seconds) + " " + Command + " > " + path + " 2>/dev/null").c_str());
    done = true;
  });
  // The command ends by itself, at the latest when its time runs out.
  while (!done) ProcessMessages(10);
  t.join();
  std::ifstream in(path, std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  return status == 0 ? out : "<failed>";
}

// Answers a dialog that the test is about to show modally: a command in the background waits for
// the shown window of that title, gives it the keyboard (no window manager runs here to do so),
// presses Key and looks again, until the window is gone or the wait runs out. A key sent once, to
// whichever window had the keyboard at that moment, could miss the dialog and leave the test
// waiting in its modal loop for good.
inline bool AnswerDialogInBackground(const std::string& Title, const std::string& Key) {
  const std::string shown = "xdotool search --onlyvisible --name '^" + Title + "$'";
  // The shell is the plain one (no SECONDS): the wait counts its rounds of a tenth of a second.
  return RunCommand("(for i in $(seq " + std::to_string(patience::Seconds * 10) + "); do " + "if " + shown +
                    " windowfocus --sync; then xdotool key --clearmodifiers " + Key + "; sleep 0.5; " + shown +
                    " || break; else sleep 0.1; fi; done) >/dev/null 2>&1 &");
}

// Offers Bytes under the MIME type through xclip, which serves them from the background until
// another program owns the clipboard; true once the clipboard offers those bytes under the type.
inline bool OfferWithXclip(const std::string& Mime, const std::string& Bytes) {
  char path[] = "/tmp/tavrelo-clip-in-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = write(fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
  close(fd);
  const bool ok = written && RunCommand("xclip -selection clipboard -t " + Mime + " -i " + path);
  std::remove(path);
  // The bytes too, from xclip: the type, and even the same bytes, may still be this program's own
  // offer from before, until the window system has handed the clipboard over.
  return ok && WaitUntil([&] {
           if (ClipboardOwnedHere()) return false;
           for (const auto& [mime, bytes] : GetClipboardMimeData())
             if (mime == Mime && bytes == Bytes) return true;
           return false;
         });
}

}  // namespace x11_test_util
