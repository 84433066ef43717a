// Numbered sequences and captions: the insert-number defaults remembered between runs, the
// caption paragraph above or below a picture or a table (with only the paragraph breaks it
// needs), when a caption may be inserted, and the box defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVASeqActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVNumSeqDlg.h"

namespace {

// Runs the insert-number and insert-caption actions on a live editor and reads the document back
// as a short string. A test adds items, calls Ready to format them and place the caret, then
// either answers the dialog through ShowModalHook or sets the action's fields and calls
// InsertCaption directly. Data is borrowed from the editor and is null until SetUp has run. The
// box defaults at the end need no editor and only read the values that freshly built components
// hold.
struct SeqActions : EditorOnPanel {
  TComponent Owner{nullptr};
  TRVEditRVData* Data = nullptr;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Data = Editor.GetEditRVData();
  }
  // The hooks capture locals of the test by reference, so one left installed would point at dead
  // variables when the next dialog opens.
  void TearDown() override { TDlgForm::ShowModalHook = nullptr; }
  // Call this after the items are added, and again after Data->Clear(), because the new items have
  // to be formatted before the caret is placed.
  void Ready(int CaretItem) {
    Editor.HandleNeeded();
    Editor.Format();
    Data->SetCaretAtItem(CaretItem, 0);
  }
  // The paragraphs, "|" between them; a table shows as "[T]", a picture "[P]", a number "#".
  std::string Paras() {
    std::string s;
    for (int i = 0; i < Data->ItemCount(); ++i) {
      // The first item starts a paragraph too; without the i > 0 test every string would begin
      // with "|".
      if (i > 0 && Data->IsParaStart(i)) s += "|";
      // Whatever is not a table, picture or number is read as text and narrowed to one byte per
      // character, so the documents here must stay ASCII.
      TCustomRVItemInfo* it = Data->GetItem(i);
      if (dynamic_cast<TRVTableItemInfo*>(it))
        s += "[T]";
      else if (dynamic_cast<TRVGraphicItemInfo*>(it))
        s += "[P]";
      else if (dynamic_cast<TRVSeqItemInfo*>(it))
        s += "#";
      else
        for (char16_t c : Data->GetItemTextW(i)) s += static_cast<char>(c);
    }
    return s;
  }
};

TEST_F(SeqActions, InsertNumberProposesTheDefaultsThenWhatWasChosen) {
  Editor.AddNL(u"text", 0, 0);
  Ready(0);
  TrvActionInsertNumber number(&Owner);
  UnicodeString proposed;
  int proposedType = -1;
  // The hook serves both runs: it records what the dialog proposes before overwriting it, so the
  // second run shows what the first one left behind.
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVNumSeq&>(f);
    proposed = d.cmbSeqName->GetCaption();
    proposedType = d.cmbSeqType->GetItemIndex();
    EXPECT_TRUE(d.rbContinue->GetChecked());
    // The spaces are deliberate: the sequence is stored, and later proposed, as "Equation" without
    // them.
    d.cmbSeqName->SetCaption(u" Equation ");
    d.cmbSeqType->SetItemIndex(rvseqUpperRoman);
    d.btnOk->Click();
  };
  number.ExecuteTarget(&Editor);
  EXPECT_EQ(proposed, u"Numbering");
  EXPECT_EQ(proposedType, rvseqDecimal);
  // The caret stood before "text", so the number becomes item 0 and the text moves to item 1.
  ASSERT_EQ(Data->ItemCount(), 2);
  auto* seq = dynamic_cast<TRVSeqItemInfo*>(Data->GetItem(0));
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->SeqName, u"Equation");
  EXPECT_FALSE(seq->Reset);
  number.ExecuteTarget(&Editor);
  EXPECT_EQ(proposed, u"Equation");
  EXPECT_EQ(proposedType, rvseqUpperRoman);
}

TEST_F(SeqActions, CaptionBelowATableNeedsNoParagraphBreaks) {
  Editor.AddNL(u"before", 0, 0);
  Data->AddItem(u"", TRVTableItemInfo::CreateEx(2, 2, Data));
  Editor.AddNL(u"after", 0, 0);
  Ready(1);
  TrvActionInsertCaption caption(&Owner);
  caption.UpdateTarget(&Editor);
  EXPECT_TRUE(caption.GetEnabled());
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVItemCaption&>(f);
    EXPECT_EQ(d.cmbSeqName->GetCaption(), u"Figure");
    EXPECT_TRUE(d.rbBelow->GetChecked());
    d.cmbSeqName->SetCaption(u"Table");
    d.txtCaption->SetText(u"Sales");
    d.btnOk->Click();
  };
  // There may be no undo list before the first edit, which counts as zero steps. Label, number,
  // text and paragraph must together add exactly one, so a single Undo restores the document.
  const int steps = Data->GetUndoList() ? Data->GetUndoList()->Count() : 0;
  caption.ExecuteTarget(&Editor);
  // The table and "after" already have paragraphs of their own, so the caption adds just its own
  // one.
  EXPECT_EQ(Paras(), "before|[T]|Table #. Sales|after");
  EXPECT_EQ(Data->GetUndoList()->Count(), steps + 1);
  Editor.Undo();
  EXPECT_EQ(Paras(), "before|[T]|after");
}

TEST_F(SeqActions, CaptionBelowAPictureInsideALineBreaksOnBothSides) {
  Editor.AddNL(u"one ", 0, 0);
  auto* pic = new TRVGraphicItemInfo(Data, std::make_unique<TBitmap>(), rvvaBaseline);
  static_cast<TBitmap*>(pic->GetImage())->SetSize(20, 10);
  // A ParaNo of -1 continues the current paragraph, which puts the picture between "one " and "
  // two" on one line.
  pic->ParaNo = -1;
  Data->AddItem(u"", pic);
  Editor.AddNL(u" two", 0, -1);
  Ready(1);
  TrvActionInsertCaption caption(&Owner);
  caption.SeqName = u"Figure";
  caption.UseDefaults = false;
  // No dialog opens here: the label comes from SeqName and the text from the argument.
  caption.InsertCaption(&Editor, u"A cat");
  EXPECT_EQ(Paras(), "one [P]|Figure #. A cat| two");
  // Above, with the label left out: the number starts the caption.
  Data->Clear();
  Editor.AddNL(u"one", 0, 0);
  auto* pic2 = new TRVGraphicItemInfo(Data, std::make_unique<TBitmap>(), rvvaBaseline);
  static_cast<TBitmap*>(pic2->GetImage())->SetSize(20, 10);
  // ParaNo 0 starts a new paragraph, so the caption above has to be separated only from the
  // picture.
  pic2->ParaNo = 0;
  Data->AddItem(u"", pic2);
  Ready(1);
  caption.InsertAbove = true;
  caption.ExcludeLabel = true;
  caption.InsertCaption(&Editor, u"B");
  EXPECT_EQ(Paras(), "one|#. B|[P]");
}

TEST_F(SeqActions, CaptionNeedsOnePictureOrTableInTheText) {
  Editor.AddNL(u"text", 0, 0);
  auto* pic = new TRVGraphicItemInfo(Data, std::make_unique<TBitmap>(), rvvaBaseline);
  pic->ParaNo = -1;
  Data->AddItem(u"", pic);
  Ready(1);
  TrvActionInsertCaption caption(&Owner);
  EXPECT_TRUE(caption.CanInsertCaption(&Editor));
  // The selection runs from after the "t" to behind the picture, so it holds text as well as the
  // picture and the caption is refused.
  Data->SetSelectionBounds(0, 1, 1, 1);
  EXPECT_FALSE(caption.CanInsertCaption(&Editor));
  Data->SetCaretAtItem(0, 1);
  EXPECT_FALSE(caption.CanInsertCaption(&Editor));
}

TEST(BoxDefaults, SidenotesAndTextBoxesStartWhereTheyBelong) {
  // Declared first, the owner is destroyed last, after the four components that refer to it.
  TComponent owner(nullptr);
  TRVASidenoteBoxPosition sidePos(&owner);
  TRVASidenoteBoxProperties sideProps(&owner);
  TRVASimpleTextBoxPosition boxPos(&owner);
  TRVASimpleTextBoxProperties boxProps(&owner);
  EXPECT_EQ(sidePos.Owner(), &owner);
  EXPECT_EQ(sidePos.HorizontalAlignment, rvfphalRight);
  EXPECT_EQ(sidePos.VerticalAnchor, rvvanParagraph);
  // Type and width belong together: the 20000 is relative to the page here, not a length.
  EXPECT_EQ(sideProps.WidthType, rvbwtRelPage);
  EXPECT_EQ(sideProps.Width, 20000);
  EXPECT_EQ(sideProps.HeightType, rvbhtAuto);
  EXPECT_EQ(boxPos.HorizontalAlignment, rvfphalCenter);
  EXPECT_EQ(boxPos.VerticalAnchor, rvvanLine);
  EXPECT_EQ(boxPos.VerticalOffset, 20);
  EXPECT_EQ(boxProps.Width, 20000);
}

}  // namespace
