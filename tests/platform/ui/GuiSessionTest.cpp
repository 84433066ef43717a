// The session's event loop: memory running out in an event's handling never reaches it (which
// would end the program), and the person is told.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/MainWindow.h"
#include "support/Patience.h"

namespace {

// A control whose handling of a user message fails as asked.
class TFailingControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  enum TFailure { Memory, Other } Failure = Memory;
  int Handled = 0;
  void Dispatch(TMessage& m) override {
    if (m.Msg != WM_USER + 1) return TCustomControl::Dispatch(m);
    ++Handled;
    if (Failure == Memory) throw std::bad_alloc();
    throw std::runtime_error("a fault of the handler");
  }
};

struct TTold {
  int Count = 0;
  TTold() {
    EventMemoryRanOutProc = [this] { ++Count; };
  }
  ~TTold() { EventMemoryRanOutProc = nullptr; }
};

// Messages whose handling ran out of memory stop there and the events go on; the person is told
// once the loop runs again, once for failures that came together, and again for a later one. Any
// other failure is no memory's and is not told as one.
TEST(GuiSession, MemoryRunningOutInAWindowsMessageIsTold) {
  TTold told;
  TFailingControl control(nullptr);
  for (int i = 0; i < 3; ++i) PostMessage(control.GetHandle(), WM_USER + 1, 0, 0);
  EXPECT_TRUE(patience::Until([&] { return control.Handled == 3 && told.Count > 0; }, [] { ProcessMessages(); }));
  ProcessMessages();
  EXPECT_EQ(told.Count, 1);
  PostMessage(control.GetHandle(), WM_USER + 1, 0, 0);
  EXPECT_TRUE(patience::Until([&] { return told.Count == 2; }, [] { ProcessMessages(); }));

  control.Failure = TFailingControl::Other;
  PostMessage(control.GetHandle(), WM_USER + 1, 0, 0);
  EXPECT_TRUE(patience::Until([&] { return control.Handled == 5; }, [] { ProcessMessages(); }));
  ProcessMessages();
  EXPECT_EQ(told.Count, 2);
}

// A call the toolkit runs for the program later (the main window's first paint told) that runs out
// of memory stops in the application object, never in the event loop; the window goes on.
TEST(GuiSession, MemoryRunningOutInAQueuedCallIsTold) {
  TTold told;
  TComponent owner(nullptr);
  TMainWindowForm form(&owner);
  form.SetBounds(0, 0, 300, 200);
  int calls = 0;
  form.OnFirstPaint = [&calls](TObject*) {
    ++calls;
    throw std::bad_alloc();
  };
  form.Show();
  EXPECT_TRUE(patience::Until([&] { return calls == 1 && told.Count == 1; }, [] { ProcessMessages(); }));
  EXPECT_TRUE(form.HasBeenPainted());
  form.Hide();
}

}  // namespace
