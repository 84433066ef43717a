// A text box changed on its page and the change undone and redone, as the window shows it: a box of
// the main text, of a table cell, of the header being edited and of the footer being edited, moved
// by its border and resized by each of its markers with the window system's own pointer, or changed
// in the object properties dialog; then Ctrl+Z and Ctrl+Shift+Z. The page shows the box where and
// as large as its settings say after each step, not only the settings. (Notes hold no boxes: a
// box inserted in a note's text becomes a reference to the note.) CTest runs these under a virtual
// X server as test_ui_actions_targets_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVItemPropPages.h"

namespace box_undo_x11_test {

using x11_test_util::WaitUntil;

enum TRoad { MainText, Cell, Header, Footer };
const char* const RoadNames[] = {"main text", "cell", "header", "footer"};

// What changes the box: a drag by its border, a drag of one of its eight markers (taking the edges
// it holds outward: Sx, Sy -1 left or up, 1 right or down), the object properties dialog.
enum TKind { Move, Marker, Properties };
struct TGesture {
  const char* Name;
  TKind Kind;
  int Sx, Sy;
};
const TGesture Gestures[] = {{"move", Move, 0, 0},
                             {"left marker", Marker, -1, 0},
                             {"right marker", Marker, 1, 0},
                             {"top marker", Marker, 0, -1},
                             {"bottom marker", Marker, 0, 1},
                             {"left-top marker", Marker, -1, -1},
                             {"left-bottom marker", Marker, -1, 1},
                             {"right-top marker", Marker, 1, -1},
                             {"right-bottom marker", Marker, 1, 1},
                             {"properties", Properties, 0, 0}};

// A yellow box 80 pixels wide with one line of text, Left and Top pixels from the page's corner
// (from the cell's, in a cell).
std::unique_ptr<TRVTextBoxItemInfo> MakeBox(TCustomRVData* Owner, TRVStyle* St, int Left, int Top, bool InCell) {
  auto box = std::make_unique<TRVTextBoxItemInfo>(Owner, 0, 0, /*AReset=*/false);
  box->GetDocument()->AddNL(u"Boxword", 0, 0);
  box->SetSameAsPrev(true);
  box->BoxProperties.WidthType = rvbwtAbsolute;
  box->BoxProperties.Width = St->PixelsToUnits(80);
  box->BoxProperties.Background.Color = clYellow;
  TRVBoxPosition& pos = box->BoxPosition;
  pos.RelativeToCell = InCell;
  pos.HorizontalAnchor = rvhanPage;
  pos.HorizontalPositionKind = rvfpkAbsPosition;
  pos.HorizontalOffset = St->PixelsToUnits(Left);
  pos.VerticalAnchor = rvvanPage;
  pos.VerticalPositionKind = rvfpkAbsPosition;
  pos.VerticalOffset = St->PixelsToUnits(Top);
  return box;
}

struct BoxUndoX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TRVTableItemInfo* Table = nullptr;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_targets_x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterActions();
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }

  // A line, a 1 x 2 table, a line; the box in the main text's first line, in the table's second
  // cell, or in the header's or the footer's text, that band then being edited.
  void Build(TRoad Road) {
    RegisterPageLayout();
    Table = nullptr;
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 700, 640);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(100);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    TCustomViroZereEdit* main = SRV->GetViroZereEdit();
    TRVDocParameters* dp = main->GetDocParameters();
    dp->Units = rvuPixels;
    dp->PageWidth = 500;
    dp->PageHeight = 500;
    // The footer's box stands in the bottom margin, below the text that a band's editing fades.
    dp->TopMargin = 60;
    dp->BottomMargin = 100;
    dp->LeftMargin = dp->RightMargin = 40;
    SRV->HandleNeeded();
    TRVStyle* st = main->GetStyle();
    TCustomRVData* doc = main->GetRVData();
    doc->AddNL(u"Opening line of the text", 0, 0);
    if (Road == MainText) doc->AddItem(u"", MakeBox(doc, st, 40, 30, /*InCell=*/false));
    auto table = TRVTableItemInfo::CreateEx(1, 2, doc);
    table->SetCellPadding(st->PixelsToUnits(6));
    for (int c = 0; c < 2; ++c) {
      table->Cells(0, c)->Clear();
      for (const char16_t* line : {u"Cell text", u"more", u"more", u"more"}) table->Cells(0, c)->AddNL(line, 0, 0);
    }
    if (Road == Cell) table->Cells(0, 1)->AddItem(u"", MakeBox(table->Cells(0, 1), st, 40, 10, /*InCell=*/true));
    Table = table.get();
    doc->AddItem(u"", std::move(table));
    doc->AddNL(u"Closing line of the text", 0, 0);
    if (Road == Header || Road == Footer) {
      const TSRVHeaderFooterType band = Road == Header ? srvhftNormalHeader : srvhftNormalFooter;
      TSRVSubDocumentRVData* text = SRV->GetSubDocuments()->GetItems(band);
      text->Clear();
      text->AddNL(Road == Header ? u"Header line" : u"Footer line", 0, 0);
      text->AddItem(u"", MakeBox(text, text->GetRVStyle(), 40, Road == Header ? 20 : 415, /*InCell=*/false));
      SRV->GetSubDocuments()->SaveToSRV(band, /*ForPaint=*/false, /*ApplyFormatting=*/true);
    }
    SRV->Format();
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    if (Road == Header || Road == Footer) ASSERT_TRUE(SRV->StartEditing(Road == Header ? srvrveHeader : srvrveFooter));
    TCustomViroZereEdit* e = SRV->GetActiveEditor();
    e->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return e->Focused(); }));
    const int last = e->GetItemCount() - 1;
    e->SetSelectionBounds(last, e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
    ProcessMessages(100);
    ASSERT_NE(Box(Road), nullptr);
  }

  // The road's box, as the document shown holds it now.
  TCustomRVItemInfo* Box(TRoad Road) const {
    TCustomRVData* d = Road == Header   ? SRV->GetRVHeader()->GetRVData()
                       : Road == Footer ? SRV->GetRVFooter()->GetRVData()
                       : Road == Cell   ? Table->Cells(0, 1)->GetRVData()
                                        : SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i)
      if (d->GetItem(i)->StyleNo == ItemKindTextBox) return d->GetItem(i);
    return nullptr;
  }
  // Its settings of place and size.
  static std::vector<int> Settings(TCustomRVItemInfo* Box) {
    const auto* b = static_cast<TRVTextBoxItemInfo*>(Box);
    return {b->BoxPosition.HorizontalPositionKind, b->BoxPosition.HorizontalOffset, b->BoxPosition.VerticalPositionKind,
            b->BoxPosition.VerticalOffset,         b->BoxProperties.WidthType,      b->BoxProperties.Width,
            b->BoxProperties.HeightType,           b->BoxProperties.Height};
  }

  // The yellow the window shows, as a rectangle of the control (empty when none shows).
  TRect PaintedBox() {
    ProcessMessages(100);
    const TRect c = SRV->GetClientRect();
    TPoint origin(c.Left, c.Top);
    ClientToScreen(SRV->GetHandle(), &origin);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = GrabScreenPixels(origin.X, origin.Y, c.Width(), c.Height(), w, h);
    TRect r(w, h, -1, -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[static_cast<std::size_t>(y) * w + x] == 0xFFFF00u)
          r = TRect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
    return r.Right < 0 ? TRect(0, 0, 0, 0) : r;
  }

  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }

  // Drags with the pointer from At by (Dx, Dy) in four steps.
  void Drag(TPoint At, int Dx, int Dy) {
    Xdo("mousemove " + Screen(At));
    Xdo("mousedown 1");
    for (int i = 1; i <= 4; ++i) Xdo("mousemove " + Screen(TPoint(At.X + Dx * i / 4, At.Y + Dy * i / 4)));
    Xdo("mouseup 1");
  }

  // Changes the box: its rectangle on the page is Rect (control pixels); Expected is where the
  // page should show its yellow afterwards, from the yellow it shows before.
  void Change(TRoad Road, const TGesture& Gesture, const TRect& Rect, const TRect& Yellow, TRect& Expected) {
    Expected = Yellow;
    if (Gesture.Kind == Move) {
      Drag(TPoint(Rect.Left + Rect.Width() / 4, Rect.Top + 1), 40, 20);
      Expected = TRect(Yellow.Left + 40, Yellow.Top + 20, Yellow.Right + 40, Yellow.Bottom + 20);
      return;
    }
    if (Gesture.Kind == Properties) {
      // The box's width 80 -> 120 pixels and its place 40 -> 60 from the page's (cell's) left.
      TCustomViroZereEdit* e = SRV->GetActiveEditor();
      TCustomViroZereEdit* holder = e;
      if (Road == Cell) {
        Table->EditCell(0, 1);
        holder = Table->GetInplaceEdit();
        ASSERT_NE(holder, nullptr);
      }
      const int n = holder->GetRVData()->GetItemNo(Box(Road));
      ASSERT_GE(n, 0);
      holder->SetSelectionBounds(n, holder->GetOffsAfterItem(n), n, holder->GetOffsAfterItem(n));
      ASSERT_EQ(holder->GetCurrentItem(), Box(Road));
      TComponent owner(nullptr);
      TrvActionItemProperties props(&owner);
      bool shown = false;
      TDlgForm::ShowModalHook = [&](TDlgForm& f) {
        auto& d = dynamic_cast<TfrmRVItemProp&>(f);
        auto* p = d.FindPages<TRVBoxPages>();
        ASSERT_EQ(d.GetCurrentPages(), p);
        shown = true;
        p->seBoxWidth->SetText(u"120");
        p->seBoxHOffs->SetText(u"60");
        d.btnOk->Click();
      };
      props.ExecuteTarget(e);
      TDlgForm::ShowModalHook = nullptr;
      ASSERT_TRUE(shown);
      Expected = TRect(Yellow.Left + 20, Yellow.Top, Yellow.Right + 60, Yellow.Bottom);
      return;
    }
    // A marker: the 3 x 3 square at a corner or an edge's middle; its drag takes the edges it holds
    // outward by 20 (across) and 12 (down) pixels.
    const int midX = (Rect.Left + Rect.Right - 3) / 2, midY = (Rect.Top + Rect.Bottom - 3) / 2;
    const int sx = Gesture.Sx, sy = Gesture.Sy;
    const TPoint at(sx == 0  ? midX + 1
                    : sx < 0 ? Rect.Left + 1
                             : Rect.Right - 2,
                    sy == 0  ? midY + 1
                    : sy < 0 ? Rect.Top + 1
                             : Rect.Bottom - 2);
    Drag(at, 20 * sx, 12 * sy);
    if (sx < 0) Expected.Left -= 20;
    if (sx > 0) Expected.Right += 20;
    if (sy < 0) Expected.Top -= 12;
    if (sy > 0) Expected.Bottom += 12;
  }

  // One row: the box of Road changed by Gesture, then Ctrl+Z and Ctrl+Shift+Z, the page's yellow
  // checked after each.
  void Row(TRoad Road, const TGesture& Gesture) {
    ASSERT_NO_FATAL_FAILURE(Build(Road));
    TCustomViroZereEdit* focused = SRV->GetActiveEditor();
    TRect rect;
    ASSERT_TRUE(SRV->GetBoxRectOnPage(Box(Road), 1, rect));
    const std::vector<int> settingsBefore = Settings(Box(Road));
    const TRect before = PaintedBox();
    ASSERT_FALSE(before.IsEmpty()) << "the box does not show; its place: " << Str(rect);
    TRect expected;
    ASSERT_NO_FATAL_FAILURE(Change(Road, Gesture, rect, before, expected));
    ASSERT_TRUE(WaitUntil([&] { return Settings(Box(Road)) != settingsBefore; })) << "the box did not change";
    const std::vector<int> settingsAfter = Settings(Box(Road));
    const TRect after = PaintedBox();
    // The yellow moved with the change, within a pixel.
    EXPECT_NEAR(after.Left, expected.Left, 1) << Str(after) << ", before " << Str(before);
    EXPECT_NEAR(after.Top, expected.Top, 1) << Str(after) << ", before " << Str(before);
    EXPECT_NEAR(after.Right, expected.Right, 1) << Str(after) << ", before " << Str(before);
    EXPECT_NEAR(after.Bottom, expected.Bottom, 1) << Str(after) << ", before " << Str(before);
    // The keys go where the change was made: into the cell's editor after the dialog.
    if (Road == Cell && Gesture.Kind == Properties) focused = Table->GetInplaceEdit();
    ASSERT_NE(focused, nullptr);
    focused->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return focused->Focused(); }));
    {
      SCOPED_TRACE("Undo");
      Xdo("key ctrl+z");
      ASSERT_TRUE(WaitUntil([&] { return Settings(Box(Road)) == settingsBefore; })) << "nothing was undone";
      EXPECT_EQ(Str(PaintedBox()), Str(before));
    }
    {
      SCOPED_TRACE("Redo");
      Xdo("key ctrl+shift+z");
      ASSERT_TRUE(WaitUntil([&] { return Settings(Box(Road)) == settingsAfter; })) << "nothing was redone";
      EXPECT_EQ(Str(PaintedBox()), Str(after));
    }
  }
  static std::string Str(const TRect& R) {
    return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " + std::to_string(R.Right) + ", " +
           std::to_string(R.Bottom) + ")";
  }
};

// Rows: road x gesture x {Undo, Redo}. Before, the page kept showing the box as it was before
// Undo (and Redo) until some other change laid the pages out again; a box of the header or the
// footer being edited took no drag at all (the press went into the band's text); a box of a cell
// whose editor was open (the dialog's change, the undo of a drag) stood off by the cell's padding.
TEST_F(BoxUndoX11, ThePageShowsTheBoxAsEachUndoAndRedoLeavesIt) {
  for (const TRoad road : {MainText, Cell, Header, Footer})
    for (const TGesture& gesture : Gestures) {
      SCOPED_TRACE(std::string(RoadNames[road]) + ", " + gesture.Name);
      Row(road, gesture);
      Form.reset();
    }
}

}  // namespace box_undo_x11_test
