// The cell editor in a real window under an X server: the window system's own keys (sent by
// xdotool) type in the edited cell, Tab and Shift+Tab move between cells through the posted
// messages, and Ctrl+Z undoes in the cell. CTest runs these under a virtual X server as
// test_engine_tables_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <string>

#include "engine/editor/EditorX11Fixture.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/tables/RVTableCellEditor.h"

namespace {

using x11_test_util::RunCommand;
using x11_test_util::ShowFocused;
using x11_test_util::WaitUntil;

struct TableCellEditorX11 : EditorWindowX11 {
  TRVTableItemInfo* Table = nullptr;

  void SetUp() override {
    EditorWindowX11::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    NewEditor(40, 40);
    TRVEditRVData* d = Editor->GetEditRVData();
    d->AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(2, 2, d);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        T->GetCells(r, c)->Clear();
        T->GetCells(r, c)->AddNL(std::u16string{char16_t(u'0' + r), char16_t(u'0' + c)}, 0, 0);
      }
    Table = T.get();
    d->AddItem(u"", std::move(T));
    d->AddNL(u"after", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
    ASSERT_TRUE(ShowFocused(*Editor)) << "the window did not get the keyboard";
  }

  std::string Edited() const {
    int r = -1, c = -1;
    return Table->GetEditedCell(r, c) ? std::to_string(r) + "," + std::to_string(c) : "-";
  }
  std::string Text(int Row, int Col) const {
    TCustomRVData* Data = Table->GetCells(Row, Col)->GetRVData();
    std::string s;
    for (int i = 0; i < Data->ItemCount(); ++i)
      for (char16_t ch : Data->GetItemTextW(i)) s += static_cast<char>(ch);
    return s;
  }
};

TEST_F(TableCellEditorX11, RealKeysTypeInCellsAndTabMoves) {
  Table->EditCell(0, 0);
  ASSERT_EQ(Edited(), "0,0");
  ASSERT_TRUE(WaitUntil([&] { return Table->GetInplaceEdit()->Focused(); })) << "the cell editor has no keyboard";
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 ab"));
  EXPECT_TRUE(WaitUntil([&] { return Text(0, 0) == "ab00"; })) << Text(0, 0);
  ASSERT_TRUE(RunCommand("xdotool key Tab"));
  EXPECT_TRUE(WaitUntil([&] { return Edited() == "0,1"; })) << Edited();
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 c"));
  EXPECT_TRUE(WaitUntil([&] { return Text(0, 1) == "c01"; })) << Text(0, 1);
  ASSERT_TRUE(RunCommand("xdotool key shift+Tab"));
  EXPECT_TRUE(WaitUntil([&] { return Edited() == "0,0"; })) << Edited();
  ASSERT_TRUE(RunCommand("xdotool key ctrl+z"));
  EXPECT_TRUE(WaitUntil([&] { return Text(0, 1) == "01"; })) << "the cell step undone in its cell: " << Text(0, 1);
  EXPECT_EQ(Text(0, 0), "ab00");
}

}  // namespace
