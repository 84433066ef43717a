// Clipboard HTML from another program under a real X server: a page that xclip offers as
// "text/html" pastes into the editor as the fragment its copying program marked, in one undo
// step. CTest runs these under a virtual X server as test_formats_html_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"

namespace html_clipboard_x11_test {

inline const bool ScreenResolutionFixed = (ScreenPixelsPerInchOverride = 96, true);

using x11_test_util::OfferWithXclip;

struct HTMLClipboardX11 : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_formats_html_x11)";
    ASSERT_EQ(std::system("command -v xclip > /dev/null 2>&1"), 0) << "xclip is missing: scripts/setup.sh installs it";
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetStyle(&Sheet);
    Editor->SetBounds(0, 0, 400, 300);
    TCustomRVData* D = Editor->GetRVData();
    D->AddNL(u"ab", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
    TRVEditRVData* E = Editor->GetEditRVData();
    E->SetCaretAtItem(0, E->GetOffsAfterItem(0));
    E->ChangeCaret();
  }
  void TearDown() override {
    if (Editor) SetClipboardMimeData({{"text/plain", ""}});
  }
  std::string Items() const {
    TRVEditRVData* D = Editor->GetEditRVData();
    std::string r;
    for (int i = 0; i < D->ItemCount(); ++i) {
      if (i) r += D->IsParaStart(i) ? "/" : "|";
      if (dynamic_cast<TRVTableItemInfo*>(D->GetItem(i)))
        r += "table";
      else
        r += UnicodeToUtf8(D->GetItemTextW(i));
    }
    return r;
  }
};

TEST_F(HTMLClipboardX11, X11PastesTheMarkedFragmentAsOneUndoStep) {
  const std::string Html =
      "<html><body><p>before</p><!--StartFragment--><p>one <b>bold</b></p><p>two</p>"
      "<!--EndFragment--><p>after</p></body></html>";
  ASSERT_TRUE(OfferWithXclip("text/html", Html));
  ASSERT_TRUE(Clipboard()->HasFormat(HTMLClipboardFormat));
  ASSERT_TRUE(Editor->CanPaste());
  Editor->Paste();
  EXPECT_EQ(Items(), "ab|one |bold/two");
  // The bold word kept its style through the merge into the editor's style sheet.
  TRVEditRVData* D = Editor->GetEditRVData();
  ASSERT_EQ(D->ItemCount(), 4);
  EXPECT_FALSE(Sheet.TextStyles()->Items(D->GetItem(1)->StyleNo)->Style.Contains(fsBold));
  EXPECT_TRUE(Sheet.TextStyles()->Items(D->GetItem(2)->StyleNo)->Style.Contains(fsBold));
  Editor->Undo();
  EXPECT_EQ(Items(), "ab");
}

TEST_F(HTMLClipboardX11, X11PastesATableWhenTheFragmentHoldsOne) {
  const std::string Html =
      "<html><body><!--StartFragment--><table border=1><tr><td>c1</td><td>c2</td></tr>"
      "</table><!--EndFragment--></body></html>";
  ASSERT_TRUE(OfferWithXclip("text/html", Html));
  Editor->Paste();
  EXPECT_NE(Items().find("table"), std::string::npos) << Items();
  Editor->Undo();
  EXPECT_EQ(Items(), "ab");
}

}  // namespace html_clipboard_x11_test
