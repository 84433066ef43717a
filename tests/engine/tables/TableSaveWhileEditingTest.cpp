// A document saved while one of its cells is being edited: every writer writes the cell as it
// shows, its old text and what was typed into it, and the cell editor goes on editing it after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableTestUtil.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace {

std::string SavingUtf8(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) r += static_cast<char>(c);
  return r;
}

std::string Bytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

struct TableSaveWhileEditing : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  // "before", a 1 x 2 table of "left" and "right", "after"; the right cell edited, "typed" added.
  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 600, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = *Editor->GetEditRVData();
    d.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(1, 2, &d);
    for (int c = 0; c < 2; ++c) {
      T->GetCells(0, c)->Clear();
      T->GetCells(0, c)->AddNL(c ? u"right" : u"left", 0, 0);
    }
    Table = T.get();
    d.AddItem(u"", std::move(T));
    d.AddNL(u"after", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
    Table->EditCell(0, 1);
    ASSERT_TRUE(Table->GetInplaceEdit());
    TRVEditRVData* Cell = Table->GetInplaceEdit()->GetEditRVData();
    Cell->SetSelectionBounds(0, 6, 0, 6);
    Cell->ChangeCaret();
    Table->GetInplaceEdit()->InsertText(u"typed");
  }
};

TEST_F(TableSaveWhileEditing, EveryWriterWritesTheEditedCellAsItShows) {
  struct TWriter {
    const char* Name;
    std::function<bool(TViroZereEdit&, TMemoryStream&)> Save;
  };
  const TWriter Writers[] = {
      {"RVF", [](TViroZereEdit& E, TMemoryStream& s) { return E.SaveRVFToStream(&s, false); }},
      {"RTF", [](TViroZereEdit& E, TMemoryStream& s) { return E.SaveRTFToStream(&s, false); }},
      {"HTML",
       [](TViroZereEdit& E, TMemoryStream& s) {
         const std::string Path = ::testing::TempDir() + "save_while_editing.html";
         if (!E.SaveHTML(Utf8ToUnicode(Path), u"t", u"img", {})) return false;
         std::ifstream f(Path, std::ios::binary);
         const std::string Page((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
         std::remove(Path.c_str());
         s.WriteBuffer(Page.data(), static_cast<std::int64_t>(Page.size()));
         return true;
       }},
      {"text", [](TViroZereEdit& E, TMemoryStream& s) { return E.SaveTextToStream(u"", &s, 80, false, false); }},
  };
  for (const TWriter& w : Writers) {
    SCOPED_TRACE(w.Name);
    TMemoryStream s;
    ASSERT_TRUE(w.Save(*Editor, s));
    // RVF stores text as UTF-16: its ASCII letters are compared alone.
    std::string Out = Bytes(s);
    Out.erase(std::remove(Out.begin(), Out.end(), '\0'), Out.end());
    EXPECT_NE(Out.find("righttyped"), std::string::npos) << Out;
    EXPECT_NE(Out.find("left"), std::string::npos);
    // The cell is still edited, with its text in the editor.
    ASSERT_TRUE(Table->GetInplaceEdit());
    EXPECT_EQ(Table->GetCells(0, 1)->ItemCount(), 0);
    EXPECT_EQ(SavingUtf8(Table->GetInplaceEdit()->GetEditRVData()->GetItemTextW(0)), "righttyped");
  }
  // An RVF save read back holds the cell; the editor then goes on typing into it.
  TMemoryStream s;
  ASSERT_TRUE(Editor->SaveRVFToStream(&s, false));
  s.SetPosition(0);
  TViroZereEdit Copy(nullptr);
  Copy.SetStyle(&Sheet);
  ASSERT_TRUE(Copy.LoadRVFFromStream(&s));
  auto* Read = dynamic_cast<TRVTableItemInfo*>(Copy.GetRVData()->GetItem(1));
  ASSERT_TRUE(Read);
  EXPECT_EQ(SavingUtf8(Read->GetCells(0, 1)->GetItemTextW(0)), "righttyped");
  Table->GetInplaceEdit()->InsertText(u"!");
  Table->CloseInplace(true);
  EXPECT_EQ(SavingUtf8(Table->GetCells(0, 1)->GetItemTextW(0)), "righttyped!");
}

}  // namespace
