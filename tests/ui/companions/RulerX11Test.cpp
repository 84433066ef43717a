// The page-layout ruler under a real X server, driven by the window system's own pointer and keys
// (xdotool): dragging the first-line indent, the hanging indent and a new stop changes the
// paragraph as the saved RTF shows, one Ctrl+Z puts each back; a table column border dragged on
// the ruler resizes the columns and one Ctrl+Z puts them back; Escape during a drag leaves the
// document as it was. CTest runs these as test_ui_companions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/TableOnPage.h"
#include "support/X11TestUtil.h"
#include "ui/companions/SclRVRuler.h"

namespace {

const bool RulerX11ScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

const std::string RulerX11RTF =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24"
    "\\pard Some text of the first paragraph.\\par"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl first cell\\cell second cell\\cell\\row"
    "\\pard Text after the table.\\par}";

struct RulerX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TSclRVRuler* Ruler = nullptr;   // owned by the form
  TRVTableItemInfo* Table = nullptr;
  int TableNo = -1;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_companions_x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    Ruler = new TSclRVRuler(Form.get());
    Ruler->SetParent(Form.get());
    Ruler->SetBounds(0, 0, Form->GetClientWidth(), 25);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetBounds(0, 25, Form->GetClientWidth(), Form->GetClientHeight() - 25);
    SRV->HandleNeeded();
    Ruler->HandleNeeded();
    ASSERT_NO_FATAL_FAILURE(LoadTableOnPage(SRV, RulerX11RTF, 100, Table, TableNo));
    Ruler->SetSViroZereEdit(SRV);
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    // The caret into the first paragraph.
    Xdo("mousemove " + Screen(SRV, InItem(0)) + " click 1");
    ASSERT_TRUE(x11_test_util::WaitUntil([&] { return Main()->GetCurItemNo() == 0; }));
    ProcessMessages(100);
  }
  void TearDown() override {
    if (Ruler) Ruler->SetSViroZereEdit(nullptr);
    Form.reset();
  }

  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  TPoint ControlPoint(TPoint P) const {
    int page = 0;
    TPoint at = SRV->Pages.ConvertRVToSRVEx(P, 0, false, false, page);
    bool inText = false, inLeft = false, inPage = false;
    const TPoint back = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
    return TPoint(at.X + P.X - back.X, at.Y + P.Y - back.Y);
  }
  TPoint InItem(int ItemNo) const {
    int l = 0, t = 0;
    Main()->GetRVData()->GetItemClientCoords(ItemNo, l, t);
    return ControlPoint(TPoint(l + 20, t + 6));
  }
  TPoint InCell(int Row, int Col) const {
    int l = 0, t = 0;
    Main()->GetRVData()->GetItemClientCoords(TableNo, l, t);
    TRVTableCellData* c = Table->GetCells(Row, Col);
    return ControlPoint(TPoint(l + c->FLeft + 30, t + c->FTop + 8));
  }
  static std::string Screen(TWinControl* C, TPoint P) { return x11_test_util::ScreenPointArgs(C->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
  // A real drag on the ruler from one of its points to another.
  void DragOnRuler(TPoint From, TPoint To, const std::string& Between = "") {
    Xdo("mousemove " + Screen(Ruler, From) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
        Screen(Ruler, TPoint((From.X + To.X) / 2, To.Y)) + " sleep 0.1 mousemove " + Screen(Ruler, To) + " sleep 0.1" +
        Between + " mouseup 1");
    ProcessMessages(100);
  }
  std::string RTF() const {
    TMemoryStream s;
    Main()->SaveRTFToStream(&s, false);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
  // The number after the first control word Word in the first paragraph's definition (0: none).
  int FirstParaWord(const std::string& Word) const {
    const std::string rtf = RTF();
    const std::size_t at = rtf.find("\\pard");
    const std::size_t end = rtf.find("\\par ", at) == std::string::npos ? rtf.size() : rtf.find("Some text", at);
    std::smatch m;
    const std::string part = rtf.substr(at, end - at);
    if (!std::regex_search(part, m, std::regex("\\\\" + Word + "(-?[0-9]+)"))) return 0;
    return std::atoi(m[1].str().c_str());
  }
  int Centre(TIndentType T) const { return Ruler->Indent(T).Left + Ruler->S(4); }
  void Undo() {
    Xdo("key ctrl+z");
    ProcessMessages(100);
  }
};

TEST_F(RulerX11, DraggingIndentsAndANewStopChangesTheParagraphAndCtrlZPutsItBack) {
  using x11_test_util::WaitUntil;
  ASSERT_EQ(FirstParaWord("fi"), 0);
  // First-line indent half an inch to the right: \fi720.
  DragOnRuler(TPoint(Centre(itFirst), 3), TPoint(Centre(itFirst) + 48, 3));
  ASSERT_TRUE(WaitUntil([&] { return FirstParaWord("fi") != 0; })) << RTF();
  EXPECT_NEAR(FirstParaWord("fi"), 720, 20);
  EXPECT_FALSE(SRV->HasGuideLine());
  Undo();
  EXPECT_TRUE(WaitUntil([&] { return FirstParaWord("fi") == 0; })) << RTF();

  // The hanging marker half an inch to the right: the other lines move in, the first stays.
  ProcessMessages(100);
  const int hanging = Centre(itLeft);
  DragOnRuler(TPoint(hanging, Ruler->Indent(itLeft).Top + 3), TPoint(hanging + 48, Ruler->Indent(itLeft).Top + 3));
  ASSERT_TRUE(WaitUntil([&] { return FirstParaWord("li") != 0; })) << RTF();
  EXPECT_NEAR(FirstParaWord("li"), 720, 20);
  EXPECT_NEAR(FirstParaWord("fi"), -720, 20);
  Undo();
  EXPECT_TRUE(WaitUntil([&] { return FirstParaWord("li") == 0 && FirstParaWord("fi") == 0; })) << RTF();

  // A click on the ruler an inch into the text makes a stop there: \tx1440.
  ProcessMessages(100);
  const int x = Ruler->MarginGrip(mtLeft) + 96;
  Xdo("mousemove " + Screen(Ruler, TPoint(x, 20)) + " click 1");
  ASSERT_TRUE(WaitUntil([&] { return FirstParaWord("tx") != 0; })) << RTF();
  EXPECT_NEAR(FirstParaWord("tx"), 1440, 20);
  Undo();
  EXPECT_TRUE(WaitUntil([&] { return FirstParaWord("tx") == 0; })) << RTF();
}

TEST_F(RulerX11, EscapeDuringADragLeavesEverythingAsItWas) {
  using x11_test_util::WaitUntil;
  const std::string before = RTF();
  const TRVUndoType undo = Main()->UndoAction();
  DragOnRuler(TPoint(Centre(itFirst), 3), TPoint(Centre(itFirst) + 60, 3), " key Escape sleep 0.1");
  ProcessMessages(200);
  EXPECT_FALSE(Ruler->Dragging());
  EXPECT_FALSE(SRV->HasGuideLine());
  EXPECT_EQ(RTF(), before);
  EXPECT_EQ(Main()->UndoAction(), undo);
}

TEST_F(RulerX11, ATableColumnBorderDraggedOnTheRulerResizesTheColumnsAndCtrlZPutsThemBack) {
  using x11_test_util::WaitUntil;
  Xdo("mousemove " + Screen(SRV, InCell(0, 0)) + " click 1");
  ASSERT_TRUE(WaitUntil([&] { return Table->GetInplaceEdit() != nullptr; })) << "the click did not open the cell";
  TRulerTableEditor& te = *Ruler->TableEditor();
  ASSERT_TRUE(WaitUntil([&] { return te.GetActive() && te.Cells()->Count() == 2 && te.Cells()->Items(0)->FLeft > 0; }));
  ProcessMessages(100);
  const int before0 = Table->GetCells(0, 0)->GetWidth(), before1 = Table->GetCells(0, 1)->GetWidth();
  const int marker = te.Cells()->Items(0)->FLeft + Ruler->S(4);
  DragOnRuler(TPoint(marker, 6), TPoint(marker + 40, 6));
  ASSERT_TRUE(WaitUntil([&] { return Table->GetCells(0, 0)->GetWidth() > before0 + 20; }))
      << Table->GetCells(0, 0)->GetWidth();
  EXPECT_NEAR(Table->GetCells(0, 0)->GetWidth(), before0 + 40, 4);
  EXPECT_NEAR(Table->GetCells(0, 1)->GetWidth(), before1 - 40, 4);
  Undo();
  EXPECT_TRUE(WaitUntil([&] { return std::abs(Table->GetCells(0, 0)->GetWidth() - before0) <= 1; }))
      << Table->GetCells(0, 0)->GetWidth();
}

}  // namespace
