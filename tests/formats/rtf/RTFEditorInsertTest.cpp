// RTF into an editor and a viewer: insertion at the caret joins the first and last paragraphs of
// the RTF with the caret's paragraph and is one undo step; pasting and loading RTF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/editor/EditorTestUtil.h"
#include "engine/foundation/RVClipboard.h"
#include "formats/rtf/RVRTFProps.h"
#include "platform/base/Classes.h"
#include "platform/ui/Clipbrd.h"

namespace {

struct RTFEditor : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    Sheet.UseSound = false;
    SetClipboardMimeData({});
  }
  void TearDown() override { SetClipboardMimeData({}); }
  void FormatAndPlace(int ItemNo, int Offs) {
    Editor->HandleNeeded();
    Editor->Format();
    Data->SetCaretAtItem(ItemNo, Offs);
    Data->ChangeCaret();
  }
  // The text by paragraphs ("/" starts one).
  std::string Text() const {
    std::string r;
    for (int i = 0; i < Data->ItemCount(); ++i) {
      if (i && Data->IsParaStart(i)) r += "/";
      r += ToUtf8(Data->GetItemTextW(i));
    }
    return r;
  }
  bool Insert(const std::string& Rtf) {
    TMemoryStream s;
    s.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    s.SetPosition(0);
    return Editor->InsertRTFFromStreamEd(&s);
  }
};

}  // namespace

TEST_F(RTFEditor, InsertionJoinsFirstAndLastParagraphsAndIsOneUndoStep) {
  struct TCase {
    const char* Rtf;
    const char* Text;
  };
  const TCase cases[] = {
      {"{\\rtf1 X}", "abXcd"},
      {"{\\rtf1 X\\par Y}", "abX/Ycd"},
      {"{\\rtf1 X\\par Y\\par}", "abX/Y/cd"},
      {"{\\rtf1 X\\par\\par Y}", "abX//Ycd"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rtf);
    Data->Clear();
    Add(u"abcd", 0, 0);
    FormatAndPlace(0, 3);  // between "ab" and "cd"
    ASSERT_TRUE(Insert(c.Rtf));
    EXPECT_EQ(Text(), c.Text);
    Editor->Undo();
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(Data->ItemCount(), 1);
  }
}

TEST_F(RTFEditor, EmptyAndDamagedRTF) {
  Add(u"abcd", 0, 0);
  FormatAndPlace(0, 3);
  EXPECT_TRUE(Insert(""));
  Insert("{\\rtf1 }");
  EXPECT_EQ(Text(), "abcd");
  // An unclosed group: what the input holds is inserted, with a warning for the caller.
  EXPECT_TRUE(Insert("{\\rtf1 X"));
  EXPECT_EQ(Text(), "abXcd");
  auto* props = dynamic_cast<TRVRTFReaderProperties*>(Editor->GetRTFReadProperties());
  ASSERT_NE(props, nullptr);
  EXPECT_TRUE(props->GetWarnings().Contains(rtf_w_Truncated));
}

TEST_F(RTFEditor, ProtectedPlaceRefusesTheInsertion) {
  Sheet.TextStyles()->Items(1)->Protection = {rvprModifyProtect};
  Add(u"abcd", 1, 0);
  FormatAndPlace(0, 3);
  EXPECT_FALSE(Insert("{\\rtf1 X\\par Y}"));
  EXPECT_EQ(Text(), "abcd");
  auto* Props = dynamic_cast<TRVRTFReaderProperties*>(Editor->GetRTFReadProperties());
  ASSERT_NE(Props, nullptr);
  EXPECT_TRUE(Props->GetFailedBecauseOfProtect());
}

TEST_F(RTFEditor, PasteTakesRichTextFormat) {
  Add(u"abcd", 0, 0);
  FormatAndPlace(0, 3);
  Clipboard()->Open();
  SetClipboardUnicodeText(u"TT", CF_UNICODETEXT);
  SetClipboardAnsiText("{\\rtf1 R\\par S}", RTFClipboardFormat);
  Clipboard()->Close();
  Editor->Paste();
  EXPECT_EQ(Text(), "abR/Scd");
}

TEST_F(RTFEditor, ViewerLoadsRTF) {
  const std::string rtf = "{\\rtf1 one\\par two}";
  TMemoryStream s;
  s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  s.SetPosition(0);
  ASSERT_NE(dynamic_cast<TRVRTFReaderProperties*>(Editor->GetRTFReadProperties()), nullptr);
  EXPECT_TRUE(Editor->LoadRTFFromStream(&s));
  EXPECT_EQ(Text(), "one/two");
  EXPECT_FALSE(Editor->LoadRTF(u"/nonexistent/file.rtf"));
}
