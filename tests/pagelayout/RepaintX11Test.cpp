// The page-layout editor's window under an X server: requests of one turn of the event loop end
// in one paint of the window. CTest runs the X11 cases under a virtual X server as test_pagelayout_x11.
#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"

namespace {

class TPaintCountingWindowSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TSViroZereEdit::Paint();
  }
};

TEST(RepaintX11, TenInvalidationsOfTheInnerEditorInOneTurnPaintTheWindowOnce) {
  if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
  TPanel host(nullptr);
  host.SetBounds(0, 0, 640, 480);
  TPaintCountingWindowSRV srv(nullptr);
  srv.SetParent(&host);
  srv.SetBounds(0, 0, 600, 400);
  srv.HandleNeeded();
  ShowWindow(host.GetHandle(), SW_SHOW);
  ASSERT_TRUE(x11_test_util::WaitUntil([&] { return srv.Paints > 0; }));
  // Let the first paints settle, then one turn of ten requests.
  ProcessMessages(200);
  srv.Paints = 0;
  TCustomViroZereEdit* main = srv.GetInternalRV();
  for (int i = 0; i < 10; ++i) main->Invalidate();
  EXPECT_EQ(srv.Paints, 0);
  ASSERT_TRUE(x11_test_util::WaitUntil([&] { return srv.Paints > 0; }));
  ProcessMessages(200);
  EXPECT_EQ(srv.Paints, 1);
  EXPECT_EQ(srv.GetRepaintType(), srvrtNone);
}

}  // namespace
