// Deferred repainting of the page-layout editor: requests of the inner editors collected into one
// pending repaint and carried out once from the event loop, the rules that merge them, the
// triple click, the composition window of the input method placed at the caret, and the page
// hint's length for any caret blink time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SclRView.h"
#include "platform/base/NLS.h"
#include "platform/ui/ExtCtrls.h"

namespace {

// Counts what the control paints.
class TPaintCountingSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  std::vector<TRect> Painted;
  int RepaintMessages = 0;
  void UpdateRect(TRect R) override { Painted.push_back(R); }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_SRVREPAINT) ++RepaintMessages;
    TSViroZereEdit::Dispatch(Message);
  }
  void SetActive(TCustomViroZereEdit* E) { FActiveEditor = E; }
};

struct DeferredRepaint : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TPaintCountingSRV> SRV;
  TCustomViroZereEdit* Main = nullptr;
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TPaintCountingSRV>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 600, 400);
    SRV->HandleNeeded();
    Main = SRV->GetInternalRV();
    ProcessMessages();
    SRV->Painted.clear();
    SRV->RepaintMessages = 0;
  }
};

TEST_F(DeferredRepaint, TenInvalidationsInOneTurnOfTheEventLoopGiveOnePaintOfTheirUnion) {
  for (int i = 0; i < 10; ++i) SRV->InvalidateRectDeferred(TRect(10 * i, 5, 10 * i + 8, 20 + i));
  EXPECT_TRUE(SRV->Painted.empty());  // nothing before the loop runs
  ProcessMessages(50);
  EXPECT_EQ(SRV->RepaintMessages, 1);
  ASSERT_EQ(SRV->Painted.size(), 1u);
  EXPECT_TRUE(SRV->Painted[0] == TRect(0, 5, 98, 29));
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
  // The inner editor invalidating itself ten times: one paint of the whole area.
  SRV->Painted.clear();
  for (int i = 0; i < 10; ++i) Main->Invalidate();
  ProcessMessages(50);
  EXPECT_EQ(SRV->RepaintMessages, 2);
  ASSERT_EQ(SRV->Painted.size(), 1u);
  EXPECT_TRUE(SRV->Painted[0] == SRV->GetClientRect());
  // The next turn gets a paint of its own.
  SRV->InvalidateDeferred();
  ProcessMessages(50);
  EXPECT_EQ(SRV->Painted.size(), 2u);
}

TEST_F(DeferredRepaint, RequestsMergeByKind) {
  struct Case {
    std::vector<TSRVRepaintType> Kinds;
    TSRVRepaintType Result;
  } cases[] = {
      {{srvrtViroZereEdit, srvrtViroZereEdit}, srvrtViroZereEdit},
      {{srvrtRVNote, srvrtRVNote}, srvrtRVNote},
      {{srvrtViroZereEdit, srvrtRVNote}, srvrtTotalRepaint},
      {{srvrtRVNote, srvrtViroZereEdit}, srvrtTotalRepaint},
      // An editor's rectangle and the control's own join in the control's coordinates, either way.
      {{srvrtSRV, srvrtViroZereEdit}, srvrtSRV},
      {{srvrtViroZereEdit, srvrtSRV}, srvrtSRV},
      {{srvrtSRV, srvrtRVNote}, srvrtSRV},
      {{srvrtSRV, srvrtSRV}, srvrtSRV},
      {{srvrtTotalRepaint, srvrtSRV, srvrtViroZereEdit}, srvrtTotalRepaint},
      {{srvrtNone}, srvrtNone},
  };
  for (const Case& c : cases) {
    SRV->ProcessRepaint();
    for (TSRVRepaintType k : c.Kinds) SRV->AddRepaintRequest(k, TRect(1, 2, 30, 40));
    EXPECT_EQ(SRV->GetRepaintType(), c.Result) << c.Kinds.size() << " " << c.Kinds[0];
  }
  // Two main-editor rectangles are united.
  SRV->ProcessRepaint();
  SRV->AddRepaintRequest(srvrtViroZereEdit, TRect(0, 0, 10, 10));
  SRV->AddRepaintRequest(srvrtViroZereEdit, TRect(20, 30, 40, 50));
  EXPECT_TRUE(SRV->GetRefreshRect() == TRect(0, 0, 40, 50));
}

TEST_F(DeferredRepaint, TheHeaderMakesAPendingMainRectangleATotalRepaint) {
  const TRect r(5, 5, 50, 50);
  SRV->DoRepaint(Main, rvrrInvalidate, &r);
  EXPECT_EQ(SRV->GetRepaintType(), srvrtViroZereEdit);
  EXPECT_TRUE(SRV->State().Contains(srvs_NeedsPSPaintPage));
  SRV->DoRepaint(SRV->GetRVHeader(), rvrrInvalidate, &r);
  EXPECT_EQ(SRV->GetRepaintType(), srvrtTotalRepaint);
  ProcessMessages(50);
  ASSERT_EQ(SRV->Painted.size(), 1u);
  EXPECT_FALSE(SRV->State().Contains(srvs_NeedsPSPaintPage));
}

TEST_F(DeferredRepaint, ACellOfARepeatedHeadingRowRepaintsTheWholeArea) {
  TRVEditRVData* d = Main->GetEditRVData();
  auto table = TRVTableItemInfo::CreateEx(3, 1, d);
  table->SetHeadingRowCount(1);
  for (int r = 0; r < 3; ++r) {
    table->GetCells(r, 0)->Clear();
    table->GetCells(r, 0)->AddNL(u"cell", 0, 0);
  }
  TRVTableItemInfo* t = table.get();
  d->AddItem(u"", std::move(table));
  Main->HandleNeeded();
  Main->Format();
  ProcessMessages(50);
  struct Case {
    int Row;
    TSRVRepaintType Kind;
  } cases[] = {{0, srvrtTotalRepaint}, {1, srvrtViroZereEdit}};
  for (const Case& c : cases) {
    SRV->ProcessRepaint();
    t->EditCell(c.Row, 0);
    ASSERT_NE(t->GetInplaceEdit(), nullptr);
    SRV->ProcessRepaint();
    const TRect r(0, 0, 5, 5);
    SRV->DoRepaint(t->GetInplaceEdit(), rvrrInvalidate, &r);
    EXPECT_EQ(SRV->GetRepaintType(), c.Kind) << c.Row;
  }
}

TEST_F(DeferredRepaint, NothingIsRecordedWhilePaintingIsOffOrForThePaintCopies) {
  SRV->State().Exclude(srvs_CanUpdate);
  SRV->DoRepaint(Main, rvrrInvalidate, nullptr);
  SRV->UpdateBufferAt(TRect(0, 0, 10, 10));
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
  SRV->State().Include(srvs_CanUpdate);
  SRV->DoRepaint(SRV->RVHFPaint, rvrrInvalidate, nullptr);
  SRV->DoRepaint(SRV->RVNPaint, rvrrInvalidate, nullptr);
  SRV->State().Include(srvs_IsBlockRepaint);
  SRV->DoRepaint(Main, rvrrInvalidate, nullptr);
  SRV->State().Exclude(srvs_IsBlockRepaint);
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
  ProcessMessages(50);
  EXPECT_TRUE(SRV->Painted.empty());
  // A part outside the client area asks for nothing.
  SRV->UpdateBufferAt(TRect(-50, -50, -10, -10));
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
}

TEST_F(DeferredRepaint, AnUpdateOfAnInnerEditorPaintsAtOnce) {
  SRV->InvalidateRectDeferred(TRect(0, 0, 20, 20));
  Main->Update();
  ASSERT_EQ(SRV->Painted.size(), 1u);
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
  // The message still queued finds nothing to do.
  ProcessMessages(50);
  EXPECT_EQ(SRV->Painted.size(), 1u);
}

TEST(DeferredRepaintAlone, WithoutAWindowNothingStaysPending) {
  TPanel host(nullptr);
  TPaintCountingSRV srv(nullptr);
  srv.SetParent(&host);
  srv.InvalidateRectDeferred(TRect(0, 0, 10, 10));
  EXPECT_EQ(srv.GetRepaintType(), srvrtNone);
  // Once it has a window the next request is posted and painted.
  srv.HandleNeeded();
  srv.InvalidateRectDeferred(TRect(0, 0, 10, 10));
  ProcessMessages(50);
  EXPECT_EQ(srv.Painted.size(), 1u);
}

TEST_F(DeferredRepaint, EraseIsAnsweredWithoutErasingAndAFullRepaintTellsTheThumbnails) {
  EXPECT_EQ(SRV->Perform(WM_ERASEBKGND, 0, 0), 1);
  int full = 0, thumbs = 0;
  SRV->OnFullRedraw = [&](TObject*) { ++full; };
  SRV->PSFullRedraw = [&](TObject*) { ++thumbs; };
  SRV->InvalidateRectDeferred(TRect(0, 0, 10, 10));
  ProcessMessages(50);
  EXPECT_EQ(full + thumbs, 0);
  SRV->AddRepaintRequest(srvrtTotalRepaint, TRect());
  SRV->PostRepaint();
  ProcessMessages(50);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(thumbs, 1);
}

TEST_F(DeferredRepaint, AClickRightAfterADoubleClickIsATripleClickOfTheActiveEditor) {
  Main->AddNL(u"one two three", 0, 0);
  Main->AddNL(u"second paragraph", 0, 0);
  Main->HandleNeeded();
  Main->Format();
  Main->SetSelectionBounds(1, 2, 1, 2);
  // The three clicks land on the second paragraph, on its page (a double click anywhere reaches
  // the main document at the closest page's point, and selects the word there): a point of the
  // page that the pages map into the middle of that paragraph's first word.
  ASSERT_GE(SRV->GetPageCount(), 1);
  TCustomRVFormattedData* d = Main->GetRVData();
  const TRVDrawLineInfo* line = nullptr;
  for (int i = 0; i < d->DrawItems->Count() && !line; ++i)
    if (d->DrawItems->Get(i)->ItemNo == 1) line = d->DrawItems->Get(i);
  ASSERT_NE(line, nullptr);
  const TPoint target = Main->DocumentToClient(TPoint(line->Left + 10, line->Top + line->Height / 2));
  TPoint at(-1, -1);
  for (int i = 0; i < SRV->GetClientHeight() * SRV->GetClientWidth() && at.Y < 0; ++i) {
    const int x = i % SRV->GetClientWidth(), y = i / SRV->GetClientWidth();
    bool inPage = false, inLeft = false, inText = false;
    const TPoint p = SRV->Pages.ConvertSRVtoRVEx(x, y, false, 0, inPage, inLeft, inText);
    if (inPage && p.Y >= target.Y && p.X >= target.X) at = TPoint(x, y);
  }
  ASSERT_GE(at.Y, 0);
  SRV->Perform(WM_LBUTTONDBLCLK, 0, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  ProcessMessages(50);
  // The whole paragraph of the caret is selected.
  int startNo, startOffs, endNo, endOffs;
  Main->GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
  EXPECT_EQ(startNo, 1);
  EXPECT_EQ(endNo, 1);
  EXPECT_EQ(endOffs - startOffs, 16);
}

TEST_F(DeferredRepaint, TheCompositionWindowGoesToTheCaretAndThePanelBackAfterwards) {
  Main->AddNL(u"text", 0, 0);
  Main->HandleNeeded();
  Main->Format();
  SetKeyboardLayoutLanguage(0x0409);
  COMPOSITIONFORM form;
  SRV->GetCompositionForm(form);
  EXPECT_EQ(form.dwStyle, CFS_RECT);
  // The active editor's window lies under the caret.
  const TPoint caret = SRV->IMECaretPos();
  EXPECT_EQ(SRV->Panel->GetLeft(), caret.X - 5);
  EXPECT_EQ(SRV->Panel->GetTop(), caret.Y - 5);
  // Korean: by point, the area starting one pixel below it.
  SetKeyboardLayoutLanguage(1042);
  COMPOSITIONFORM korean;
  SRV->GetCompositionForm(korean);
  SetKeyboardLayoutLanguage(0x0409);
  EXPECT_EQ(korean.dwStyle, CFS_POINT);
  EXPECT_EQ(korean.rcArea.Left, korean.ptCurrentPos.X);
  EXPECT_EQ(korean.rcArea.Top, korean.ptCurrentPos.Y + 1);
  // The inner editor's request places the window of its input context.
  Main->UpdateCompositionWindow();
  if (HIMC context = ImmGetContext(Main->GetHandle())) {
    COMPOSITIONFORM placed;
    ASSERT_TRUE(ImmGetCompositionWindow(context, &placed));
    EXPECT_EQ(placed.ptCurrentPos.X, form.ptCurrentPos.X);
    EXPECT_EQ(placed.ptCurrentPos.Y, form.ptCurrentPos.Y);
    ImmReleaseContext(Main->GetHandle(), context);
  }
  SRV->Perform(WM_IME_ENDCOMPOSITION, 0, 0);
  EXPECT_EQ(SRV->Panel->GetLeft(), -1);
  EXPECT_EQ(SRV->Panel->GetTop(), -1);
  EXPECT_EQ(SRV->Panel->GetWidth(), 1);
}

TEST_F(DeferredRepaint, ANewSizeTellsTheZoomHandlersOfASingleColumnOnlyWhenReady) {
  int runs = 0;
  TComponent companion(nullptr);
  SRV->RegisterZoomChangedHandler(&companion, [&](TObject*) { ++runs; });
  // Pages in as many columns as fit are placed again instead.
  SRV->Perform(WM_SIZE, 0, 0);
  EXPECT_EQ(runs, 0);
  SRV->GetViewProperty()->SetMaxPageColCount(1);
  SRV->Perform(WM_SIZE, 0, 0);
  EXPECT_EQ(runs, 1);
  TPaintCountingSRV alone(nullptr);  // without a parent: not ready
  alone.RegisterZoomChangedHandler(&companion, [&](TObject*) { ++runs; });
  alone.Perform(WM_SIZE, 0, 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(DeferredRepaint, TextBeingComposedShowsAtTheCaretOnThePage) {
  Main->AddNL(u"Some text on the first page", 0, 0);
  Main->HandleNeeded();
  Main->Format();
  Main->SetSelectionBounds(0, 5, 0, 5);  // after "Some"
  Main->GetEditRVData()->ChangeCaret();
  SetKeyboardLayoutLanguage(0x0409);
  SendInputMethodEvent(Main->GetHandle(), u"ka", u"");
  TRect shown;
  ASSERT_EQ(ShownComposition(Main->GetHandle(), &shown), u"ka");
  // Where the inner editor shows it, in the control's coordinates: at the caret.
  TPoint p(shown.Left, shown.Top);
  ClientToScreen(Main->GetHandle(), &p);
  ScreenToClient(SRV->GetHandle(), &p);
  const TPoint caret = SRV->IMECaretPos();
  EXPECT_NEAR(p.X, caret.X, 1);
  EXPECT_NEAR(p.Y, caret.Y, 1);
  // Committing types the text into the document; the panel goes back afterwards.
  SendInputMethodEvent(Main->GetHandle(), u"", u"ka");
  EXPECT_EQ(Main->GetRVData()->GetItemTextW(0), u"Someka text on the first page");
  EXPECT_EQ(ShownComposition(Main->GetHandle(), nullptr), u"");
  EXPECT_EQ(SRV->Panel->GetLeft(), -1);
}

TEST(PageHint, LastsAboutOneAndAHalfSecondsOfCaretTicksAndNeverDividesByZero) {
  struct {
    unsigned Blink;
    int Ticks;
  } cases[] = {{0, 1}, {1, 1500}, {500, 3}, {530, 2}, {1500, 1}, {2000, 1}, {4000000000u, 1}};
  for (const auto& c : cases) EXPECT_EQ(TSViroZereEdit::HintTicks(c.Blink), c.Ticks) << c.Blink;
}

}  // namespace
