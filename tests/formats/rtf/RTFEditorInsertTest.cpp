// RTF into an editor and a viewer: insertion at the caret joins the first and last paragraphs of
// the RTF with the caret's paragraph and is one undo step; pasting and loading RTF.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/document/RVMarkerItem.h"
#include "engine/editor/EditorTestUtil.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ListInfo.h"
#include "formats/rtf/RVRTFProps.h"
#include "platform/base/Classes.h"
#include "platform/ui/Clipbrd.h"
#include "support/LayoutDiff.h"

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

// A bulleted item pasted as RTF into the empty first item of a numbered list takes its number
// away: the tenth item's "10." becomes "9.", one digit narrower, and its paragraph is laid out as
// a full formatting lays it out (as with a paste in the native format or a bullet inserted).
TEST_F(RTFEditor, ABulletPastedOverAnItemsNumberGivesTheLayoutOfAFullFormat) {
  TRVListInfo* numbers = Sheet.ListStyles()->Add();
  TRVListLevel* level = numbers->Levels()->Add();
  level->ListType = rvlstDecimal;
  level->FormatString = u"%0:s.";
  level->FirstIndent = 10;
  Sheet.ListStyles()->Add()->Levels()->Add()->ListType = rvlstBullet;
  Add(u"a plain paragraph", 0, 0);
  for (int n = 0; n < 11; ++n) {
    Data->SetListMarkerInfo(-1, 0, 0, 1, 0, /*AUseStartFrom=*/false);
    Data->AddNL(n == 0 ? u"" : u"item text", 0, -1);
  }
  Data->SetListMarkerInfo(-1, 1, 0, 1, 0, /*AUseStartFrom=*/false);
  Data->AddNL(u"a bulleted item", 0, -1);
  const int last = Data->ItemCount() - 1;
  FormatAndPlace(last, 1);
  Data->SetSelectionBounds(last, Data->GetOffsBeforeItem(last), last, Data->GetOffsAfterItem(last));
  TMemoryStream s;
  ASSERT_TRUE(Editor->SaveRTFToStream(&s, /*SelectionOnly=*/true));
  s.SetPosition(0);
  Data->SetSelectionBounds(2, Data->GetOffsBeforeItem(2), 2, Data->GetOffsBeforeItem(2));
  Data->ChangeCaret();
  ASSERT_TRUE(Editor->InsertRTFFromStreamEd(&s));
  auto* tenth = dynamic_cast<TRVMarkerItemInfo*>(Data->GetItem(ParaEnd(10).first - 1));
  ASSERT_NE(tenth, nullptr) << Snap();
  ASSERT_EQ(ToUtf8(tenth->DisplayString()), "9.") << Snap();
  const auto layout = [this] {
    std::ostringstream r;
    for (int i = 0; i < Data->DrawItems->Count(); ++i) {
      TRVDrawLineInfo* d = Data->DrawItems->Get(i);
      r << i << ": " << d->Left << "," << d->Top << " " << d->Width << "x" << d->Height << " i" << d->ItemNo << "\n";
    }
    return r.str();
  };
  const std::string partial = layout();
  Data->Format(/*NoCaching=*/false);
  EXPECT_EQ("", FirstDifference(partial, layout()));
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
