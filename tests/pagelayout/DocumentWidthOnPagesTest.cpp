// The width of the document shown on pages: the page-layout editor widens its inner editors'
// windows beyond a page as it paints, and neither a selection made with the keys, a click in the
// margin nor a full formatting afterwards makes the document wider than the text of its pages.
#include <gtest/gtest.h>

#include <memory>

#include "PageViewOnForm.h"
#include "engine/editor/RVEditRVData.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/GeneratedDocument.h"

namespace {

struct DocumentWidthOnPages : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;

  void SetUp() override {
    SRV = MakePageViewForm(Form, 100);
    Editor = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    GenerateDocument(*Editor->GetRVData(), {.Seed = 12, .Pages = 6, .Pictures = false});
    ShowPageViewForm(*Form, *SRV);
  }
  void TearDown() override {
    const BYTE None[256] = {};
    SetKeyboardState(None);
    Form.reset();
  }
  // A press and a release at (X, Y) of page Page's client rectangle, with the keys of State held.
  void Click(int Page, int X, int Y, const BYTE* State) {
    SetKeyboardState(State);
    const TRect c = SRV->GetSRVClientRect(), r = SRV->Pages.GetPageClientRect(Page);
    const TPoint P(c.Left + r.Left + X, c.Top + r.Top + Y);
    const WPARAM Shift = State[VK_SHIFT] ? MK_SHIFT : 0;
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON | Shift, MakeLParam(P.X, P.Y));
    SRV->Perform(WM_LBUTTONUP, Shift, MakeLParam(P.X, P.Y));
    ProcessMessages(0);
  }
};

TEST_F(DocumentWidthOnPages, KeysAClickInTheMarginAndAFullFormattingKeepTheDocumentAsWideAsItsText) {
  TRVEditRVData* Data = Editor->GetEditRVData();
  const int Text = Editor->GetMaxTextWidth();
  ASSERT_EQ(Data->DocumentWidth, Text);
  const BYTE None[256] = {};
  Click(1, 150, 150, None);
  ASSERT_TRUE(Editor->Focused());
  BYTE CtrlShift[256] = {};
  CtrlShift[VK_CONTROL] = CtrlShift[VK_SHIFT] = 0x80;
  for (int i = 0; i < 3; ++i) {
    SetKeyboardState(CtrlShift);
    Editor->Perform(WM_KEYDOWN, VK_NEXT, 0);
    Editor->Perform(WM_KEYUP, VK_NEXT, 0);
    ProcessMessages(0);
  }
  ASSERT_GT(Editor->GetWidth(), SRV->GetPageWidth100Pix()) << "the paint widens the inner editor";
  BYTE Shift[256] = {};
  Shift[VK_SHIFT] = 0x80;
  Click(SRV->GetCurrentPage(), 5, 300, Shift);
  EXPECT_EQ(Data->DocumentWidth, Text) << "after the click in the margin";
  SRV->Format();
  EXPECT_EQ(Data->DocumentWidth, Text) << "after a full formatting";
}

}  // namespace
