// Pasting into numbered paragraphs and taking it back: undo after a paste over a selection that
// starts inside a list item's text, and after pastes of the same text as plain text and in the
// native format, gives the document back item for item, markers included.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/document/RVMarkerItem.h"
#include "engine/editor/EditorTestUtil.h"
#include "engine/editor/RVUndo.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"

namespace {

struct PasteInLists : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    Sheet.UseSound = false;
    SetClipboardMimeData({});
    TRVListLevel* Level = Sheet.ListStyles()->Add()->Levels()->Add();
    Level->ListType = rvlstDecimal;
    Level->FormatString = u"%0:s.";
    Level->Options = {rvloContinuous, rvloLevelReset};
  }
  void TearDown() override { SetClipboardMimeData({}); }

  // Numbered paragraphs "alpha", "beta", then a plain "gamma".
  void Build() {
    for (const char16_t* Text : {u"alpha", u"beta"}) {
      Add(Text, 0, 0);
      Data->SetListMarkerInfo(Data->ItemCount() - 1, 0, 0, 1, 0, false);
    }
    Add(u"gamma", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
  }
  // The document with each marker as "#" and its number.
  std::string Doc() const {
    std::string s;
    for (int i = 0; i < Data->ItemCount(); ++i) {
      TCustomRVItemInfo* It = Data->GetItem(i);
      if (i) s += It->GetSameAsPrev() ? "|" : "/";
      if (auto* M = dynamic_cast<TRVMarkerItemInfo*>(It))
        s += "#" + ToUtf8(M->DisplayString());
      else
        s += ToUtf8(Data->GetItemTextW(i));
    }
    return s;
  }
  // Selects from offset From of item FromNo to offset To of item ToNo (1-based text offsets).
  void Select(int FromNo, int From, int ToNo, int To) {
    Data->SetSelectionBounds(FromNo, From, ToNo, To);
    Data->ChangeCaret();
  }
  void Caret(int ItemNo, int Offs) { Select(ItemNo, Offs, ItemNo, Offs); }
  static void PutText(const TRVUnicodeString& Text) {
    Clipboard()->Open();
    Clipboard()->Clear();
    Clipboard()->SetAsText(Text);
    Clipboard()->Close();
  }
  // Undoes every step, then redoes them, each time checking the documents met on the way.
  void UndoAllAndRedo(const std::vector<std::string>& Expected) {
    for (std::size_t i = Expected.size() - 1; i > 0; --i) {
      ASSERT_NE(Editor->UndoAction(), rvutNone);
      ASSERT_NO_THROW(Editor->Undo());
      EXPECT_EQ(Doc(), Expected[i - 1]) << "after undo " << Expected.size() - i;
    }
    for (std::size_t i = 1; i < Expected.size(); ++i) {
      ASSERT_NO_THROW(Editor->Redo());
      EXPECT_EQ(Doc(), Expected[i]) << "after redo " << i;
    }
  }
};

// Items: 0 marker, 1 "alpha", 2 marker, 3 "beta", 4 "gamma". What is pasted: plain text, or a
// part of the document copied (the native format is pasted first).
TEST_F(PasteInLists, UndoOfAPasteOverASelectionFromInsideAListItem) {
  struct TRange {
    const char* Name;
    int FromNo, From, ToNo, To;
    // The documents after the paste, by target.
    const char* const* Expected = nullptr;
  };
  // The copied paragraph's own marker is not pasted into the middle of a text; the text after it
  // goes to the caret.
  static const char* const AcrossItems[] = {"#1.|alpha/#2.|beta/gamma", "#1.|apha/#2.|bema",
                                            "#1.|apha/#2.|beha/#3.|beta/gamma", "#1.|pha/#2.|beeta/gamma"};
  const TRange Targets[] = {
      {"into the next item", 1, 3, 3, 3},
      {"into the plain paragraph", 1, 2, 4, 4},
      {"inside the item", 1, 2, 1, 4},
      {"from the item's start", 1, 1, 3, 2},
  };
  const TRange Copied[] = {
      {"text", 0, 0, 0, 0},
      {"two lines of text", 0, 0, 0, 1},
      {"a copied word part", 1, 2, 1, 4},
      {"copied across items", 1, 3, 3, 3, AcrossItems},
      {"copied to the end", 1, 1, 4, 6},
  };
  for (const TRange& Source : Copied)
    for (const TRange& Target : Targets) {
      SCOPED_TRACE(std::string(Source.Name) + ", " + Target.Name);
      Data->Clear();
      Data->UndoList->Clear();
      Data->RedoList->Clear();
      Build();
      const std::string Before = Doc();
      if (Source.FromNo == 0) {
        PutText(Source.To ? u"XY\r\nZW" : u"XY");
      } else {
        Select(Source.FromNo, Source.From, Source.ToNo, Source.To);
        Editor->Copy();
      }
      Select(Target.FromNo, Target.From, Target.ToNo, Target.To);
      Editor->Paste();
      const std::string Pasted = Doc();
      if (Source.Expected) {
        EXPECT_EQ(Pasted, Source.Expected[&Target - Targets]);
      }
      UndoAllAndRedo({Before, Pasted});
    }
}

// Enter at the end of the first item, a selection of both numbered items made with the shift key,
// copied, pasted as plain text, then pasted in the native format: each step is taken back.
TEST_F(PasteInLists, PastesAsTextAndInTheNativeFormatAreTakenBack) {
  Build();
  std::vector<std::string> Docs{Doc()};
  Caret(1, 6);
  Editor->Perform(WM_KEYDOWN, VK_RETURN, 0);  // a new numbered paragraph
  Docs.push_back(Doc());
  const int LastText = Data->ItemCount() - 2;  // "beta"
  Select(1, 1, LastText, 3);
  Editor->Copy();
  Editor->PasteTextW();
  Docs.push_back(Doc());
  Select(1, 2, 1, 4);
  Editor->PasteRVF();
  Docs.push_back(Doc());
  UndoAllAndRedo(Docs);
}

}  // namespace
