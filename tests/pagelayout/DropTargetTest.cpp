// Drops on the page-layout editor's window: they reach the main inner editor at the document point
// under the pointer whichever page it is over, are refused for a whole drag while a header is
// edited, follow a replaced main editor, and leave the auto-scroll timer off when the drag ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVDropTarget.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/ExtCtrls.h"

namespace {

// The control with its active editor settable, as header editing sets it.
struct TTestSRV : TSViroZereEdit {
  using TSViroZereEdit::TSViroZereEdit;
  void MakeActive(TCustomViroZereEdit* Editor) { FActiveEditor = Editor; }
};

struct PageDrop : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TTestSRV> SRV;
  TCustomViroZereEdit* Main = nullptr;

  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TTestSRV>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 800, 600);
    Host.HandleNeeded();
    SRV->HandleNeeded();
    Main = SRV->GetViroZereEdit();
    Fill(Main, u"line");
  }

  // Paragraphs enough for several pages, formatted, and the pages counted over them.
  void Fill(TCustomViroZereEdit* Editor, const std::u16string& Word) {
    Editor->Clear();
    for (int i = 0; i < 300; ++i) Editor->AddNL(Word + u" " + std::u16string(1, u'a' + i % 26), 0, 0);
    SRV->Format();
  }
  // A client point of the control in the middle of the text of page n, scrolling it into view.
  TPoint PointOnPage(int PageNo) {
    const int step = SRV->GetVSmallStep();
    SRV->SetVScrollPos(SRV->GetVScrollPos() + (SRV->Pages.GetPageClientRect(PageNo).Top - 50) / step);
    const TRect r = SRV->Pages.GetPageClientRect(PageNo);
    return TPoint(r.Left + 150, r.Top + 300);
  }
  std::u16string Dropped(TCustomViroZereEdit* Editor) const {
    for (int i = 0; i < Editor->GetRVData()->ItemCount(); ++i) {
      const std::u16string s = Editor->GetRVData()->GetItemTextW(i);
      if (s.find(u"XYZ") != std::u16string::npos) return s;
    }
    return u"";
  }
  DWORD DropText(TPoint Pt) {
    return SendMimeDragDropEvents(SRV->GetHandle(), {{"text/plain", "XYZ"}}, Pt, DROPEFFECT_COPY, 0);
  }
  DWORD DropRTF(TPoint Pt) {
    return SendMimeDragDropEvents(SRV->GetHandle(), {{"text/rtf", "{\\rtf1\\ansi XYZ}"}}, Pt, DROPEFFECT_COPY, 0);
  }
};

TEST_F(PageDrop, RegisteringNeedsAWindow) {
  TSViroZereEdit loose(nullptr);
  EXPECT_FALSE(loose.HandleAllocated());
  EXPECT_FALSE(loose.RegisterDropTarget());
  EXPECT_EQ(loose.GetDropTarget(), nullptr);
  // The control with a window took drops as soon as it was made.
  ASSERT_NE(SRV->GetDropTarget(), nullptr);
  EXPECT_EQ(RegisteredDropTarget(SRV->GetHandle()), SRV->GetDropTarget());
  SRV->DestroyHandle();
  EXPECT_EQ(SRV->GetDropTarget(), nullptr);
}

TEST_F(PageDrop, RTFDroppedOnPageThreeLandsAtTheDocumentPointUnderThePointer) {
  ASSERT_GE(SRV->Pages.PageCount(), 4);
  const TPoint pt = PointOnPage(3);
  bool inText = false, inLeft = false, inPage = false;
  const TPoint rv = SRV->Pages.ConvertSRVtoRV(pt, inText, inLeft, inPage);
  ASSERT_TRUE(inPage);
  TCustomRVFormattedData* data = nullptr;
  int item = -1, offs = -1;
  ASSERT_TRUE(Main->GetItemAt(rv.X, rv.Y, data, item, offs, false));
  const std::u16string before = Main->GetRVData()->GetItemTextW(item);

  EXPECT_NE(DropRTF(pt), static_cast<DWORD>(DROPEFFECT_NONE));
  // The dropped text went into the paragraph under the pointer, at the offset under it (RTF may
  // bring its own text style: the paragraph's items together).
  std::u16string after;
  TCustomRVData* d = Main->GetRVData();
  for (int i = item; i < d->ItemCount() && (i == item || !d->IsParaStart(i)); ++i) after += d->GetItemTextW(i);
  std::u16string expected = before;
  expected.insert(static_cast<std::size_t>(offs - 1), u"XYZ");
  EXPECT_EQ(std::string(after.begin(), after.end()), std::string(expected.begin(), expected.end()));
  EXPECT_FALSE(SRV->State().Contains(srvs_IsScrollTimer));
}

TEST_F(PageDrop, ADragWhileAHeaderIsEditedIsRefusedThroughout) {
  const TPoint pt = PointOnPage(2);
  // An accepted drag first, then the header becomes the active editor.
  EXPECT_NE(DropText(pt), static_cast<DWORD>(DROPEFFECT_NONE));
  SRV->MakeActive(SRV->GetRVHeader());
  const int items = Main->GetRVData()->ItemCount();
  const std::u16string main = Dropped(Main);

  TDragDataObject data;
  data.SetData(CF_UNICODETEXT, std::string("X\0Y\0Z\0\0\0", 8));
  auto* target = static_cast<IDropTarget*>(SRV->GetDropTarget());
  TPoint screen = pt;
  ClientToScreen(SRV->GetHandle(), &screen);
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(&data, 0, screen, effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  target->DragOver(0, screen, effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  target->DragLeave();
  EXPECT_EQ(DropText(pt), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(Main->GetRVData()->ItemCount(), items);
  EXPECT_TRUE(Dropped(Main) == main);
  EXPECT_TRUE(Dropped(SRV->GetRVHeader()).empty());
  EXPECT_FALSE(SRV->State().Contains(srvs_IsScrollTimer));
}

TEST_F(PageDrop, AReplacedMainEditorTakesTheNextDrop) {
  TViroZereEdit other(nullptr);
  other.SetParent(SRV->Panel);
  other.SetStyle(SRV->GetInternalRVStyle());
  other.HandleNeeded();
  SRV->SetViroZereEdit(&other);
  Fill(&other, u"other");
  EXPECT_NE(DropText(PointOnPage(2)), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_FALSE(Dropped(&other).empty());
  EXPECT_TRUE(Dropped(SRV->GetInternalRV()).empty());
  SRV->SetViroZereEdit(nullptr);
}

}  // namespace
