// A load that fails half-way leaves the editor whole: a text whose reading fails (memory running
// out, any other error) leaves an empty formatted document, and a damaged document keeps its
// readable part formatted, so that the caret and every command reading it (the commands' idle
// updates run while the error is shown) find a valid item.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/editor/EditorTestUtil.h"
#include "engine/layout/DrawLines.h"
#include "platform/base/SysUtils.h"

namespace {

struct LoadFailure : EditorFixture {
  // The caret stands on an item of the document, or the document is empty; both formatted.
  void ExpectWhole(const char* What) {
    SCOPED_TRACE(What);
    if (Data->ItemCount() == 0) return;
    EXPECT_GT(Data->DrawItems->Count(), 0);
    const int Item = Editor->GetCurItemNo();
    ASSERT_GE(Item, 0);
    ASSERT_LT(Item, Data->ItemCount());
    EXPECT_NO_THROW(Editor->GetItemStyle(Item));
  }
};

TEST_F(LoadFailure, ATextWhoseReadingFailsHalfWayLeavesAnEmptyFormattedEditor) {
  // More than a million characters: the reading reports its progress, where the failure comes.
  const std::filesystem::path Path = std::filesystem::temp_directory_path() / "tavrelo-load-failure.txt";
  {
    std::ofstream f(Path, std::ios::binary);
    const std::string Line = std::string(98, 'x') + "\r\n";
    for (int i = 0; i < 11000; ++i) f << Line;
  }
  struct TCase {
    const char* Name;
    void (*Fail)();
    bool Raises;  // the error reaches the caller (an allocation failure is answered as false)
  };
  const TCase Cases[] = {
      {"memory runs out", [] { throw std::bad_alloc(); }, false},
      {"another error", [] { throw std::runtime_error("failed"); }, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Editor->Clear();
    Editor->AddNL(u"old", 0, 0);
    Editor->Format();
    int Calls = 0;
    Editor->OnProgress = [&](TObject*, TRVLongOperation, TRVProgressStage Stage, std::uint8_t Percent) {
      ++Calls;
      if (Stage == rvpstgRunning && Percent >= 5) Case.Fail();
    };
    if (Case.Raises)
      EXPECT_THROW(Editor->LoadText(Path.u16string(), 0, 0, false), std::runtime_error);
    else
      EXPECT_FALSE(Editor->LoadText(Path.u16string(), 0, 0, false));
    EXPECT_GT(Calls, 2);
    // Nothing of the text nor of the old document: the editor's one empty line.
    ASSERT_LE(Data->ItemCount(), 1);
    if (Data->ItemCount() == 1) {
      EXPECT_EQ(Data->GetItemTextW(0), u"");
    }
    ExpectWhole(Case.Name);
    // The editor takes text again.
    Editor->OnProgress = nullptr;
    Editor->AddNL(u"new", 0, 0);
    Editor->Format();
    ExpectWhole("after");
  }
  std::filesystem::remove(Path);
}

TEST_F(LoadFailure, ADamagedDocumentKeepsItsReadablePartFormatted) {
  for (int i = 0; i < 40; ++i) Editor->AddNL(u"paragraph " + IntToStr(i), i % 3, 0);
  TMemoryStream Whole;
  ASSERT_TRUE(Editor->SaveRVFToStream(&Whole, false));
  // The document, then a line no reader takes.
  TMemoryStream Damaged;
  Damaged.WriteBuffer(Whole.Memory(), Whole.GetSize());
  Damaged.WriteBuffer("-9 nonsense\r\n", 13);
  Damaged.SetPosition(0);
  Editor->Clear();
  EXPECT_FALSE(Editor->LoadRVFFromStream(&Damaged));
  EXPECT_GT(Data->ItemCount(), 0);
  ExpectWhole("cut document");
}

}  // namespace
