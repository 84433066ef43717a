// The object properties dialog: which pages an object gets, the picture's size kept in proportion,
// a picture file that cannot be read, the box position and size with their percentages, the line
// and its defaults, the number and page-number pages, and every change of one OK as one undo step.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdDialogs.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVItemPropPages.h"

namespace {

// Drives the properties dialog on a live editor through its controls, calling SetItem and GetItem
// directly. A test puts one object into the document, lets SetItem pick the matching pages and
// load them, edits the controls, then has GetItem write the values back and reads the item again
// from the document. The controls work in pixels while the items store style units, so stored
// sizes are compared through Sheet.PixelsToUnits. Undo is judged by the growth of the undo list
// and by the values that come back. The last test changes a registry that outlives the fixture and
// has to take its entry out again.
struct ItemProp : EditorOnPanel {
  TRVAControlPanel Panel{nullptr};
  TRVEditRVData* Data = nullptr;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Data = Editor.GetEditRVData();
    // With pixels as the display unit, the spin edits can be compared directly with bitmap sizes.
    Panel.UnitsDisplay = rvuPixels;
  }
  // "text", then the object in a paragraph of its own, with the caret on it.
  template <class T>
  T* Put(T* Item) {
    // The text becomes item 0 and the object item 1, the index that the tests read back later.
    // This holds only for an empty document, so a second Put needs Data->Clear() first.
    Editor.AddNL(u"text", 0, 0);
    Item->ParaNo = 0;
    Data->AddItem(u"", Item);
    Editor.HandleNeeded();
    Editor.Format();
    // SetItem receives only the editor, so the caret position is what tells it which object to
    // open.
    Data->SetCaretAtItem(1, 0);
    return static_cast<T*>(Data->GetItem(1));
  }
  // A missing undo list counts as 0 steps, so a difference taken before and after GetItem also
  // works when the list did not exist yet.
  int UndoSteps() {
    TRVUndoList* l = Data->GetUndoList();
    return l ? l->Count() : 0;
  }
};

// Only the size matters to the tests, so nothing is painted. The unique_ptr hands the bitmap over
// to the item that is built from it.
std::unique_ptr<TGraphic> Bitmap(int W, int H) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(W, H);
  return bmp;
}

TEST_F(ItemProp, EachObjectGetsOnlyItsOwnPages) {
  TfrmRVItemProp frm(nullptr, &Panel);
  auto* note = new TRVFootnoteItemInfo(Data);
  Put(note);
  // A footnote (a sequence item with another style number) has no pages.
  EXPECT_FALSE(frm.SetItem(&Editor));
  EXPECT_EQ(frm.GetCurrentPages(), nullptr);

  TfrmRVItemProp frm2(nullptr, &Panel);
  // Empties the document so that the sidenote lands at index 1 again, where Put expects it.
  Data->Clear();
  Put(new TRVSidenoteItemInfo(Data));
  ASSERT_TRUE(frm2.SetItem(&Editor));
  auto* box = frm2.FindPages<TRVBoxPages>();
  ASSERT_EQ(frm2.GetCurrentPages(), box);
  EXPECT_EQ(frm2.pc->GetActivePage(), box->tsBoxPosition);
  // Goes through every tab of the form, hidden ones included: a tab is visible exactly when the
  // box pages own it.
  for (int i = 0; i < frm2.pc->PageCount(); ++i)
    EXPECT_EQ(frm2.pc->Pages(i)->GetTabVisible(), box->OwnsSheet(frm2.pc->Pages(i))) << i;
  // "Default" belongs to the line (and the table) pages only.
  EXPECT_FALSE(frm2.cbDefault->GetVisible());
}

TEST_F(ItemProp, PictureWidthScalesTheHeightProportionally) {
  TRVGraphicItemInfo* pic = nullptr;
  Put(new TRVGraphicItemInfo(Data, Bitmap(200, 100), rvvaBaseline));
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVPicturePages>();
  ASSERT_EQ(frm.GetCurrentPages(), p);
  // The picture's own size: both sizes empty, both percents 100, proportional.
  EXPECT_TRUE(p->seWidth->GetText().empty());
  EXPECT_TRUE(p->seHeight->GetText().empty());
  EXPECT_EQ(p->seWidthPrc->AsInteger(), 100);
  EXPECT_EQ(p->seHeightPrc->AsInteger(), 100);
  EXPECT_TRUE(p->cbImgScaleProportionally->GetChecked());
  EXPECT_FALSE(frm.cbDefault->GetVisible());

  // 100 of the picture's 200 pixels is 50 percent, and the locked ratio takes the height from 100
  // to 50. One edit therefore updates the other three controls.
  p->seWidth->SetValue(100);
  EXPECT_EQ(p->seHeight->AsInteger(), 50);
  EXPECT_EQ(p->seWidthPrc->AsInteger(), 50);
  EXPECT_EQ(p->seHeightPrc->AsInteger(), 50);
  // A percent drives both sizes.
  p->seWidthPrc->SetValue(150);
  EXPECT_EQ(p->seHeightPrc->AsInteger(), 150);
  // 150 percent is taken from the picture's own 200 by 100, not from the 100 by 50 set just
  // before, which gives 300 by 150.
  EXPECT_EQ(p->seWidth->AsInteger(), 300);
  EXPECT_EQ(p->seHeight->AsInteger(), 150);
  p->txtAlt->SetText(u"a cat");

  // Counted after Put and the control edits, so the difference below belongs to GetItem alone.
  const int steps = UndoSteps();
  frm.GetItem(&Editor);
  // The item is fetched again after GetItem and after Undo, so the checks do not depend on the
  // same object staying in the document.
  pic = static_cast<TRVGraphicItemInfo*>(Data->GetItem(1));
  EXPECT_EQ(pic->ImageWidth, Sheet.PixelsToUnits(300));
  EXPECT_EQ(pic->ImageHeight, Sheet.PixelsToUnits(150));
  EXPECT_EQ(pic->Alt, u"a cat");
  // Only the display size changes; the bitmap keeps its 200 pixels.
  EXPECT_EQ(pic->GetImage()->GetWidth(), 200);
  // Every change is one step: one undo brings the picture back as it was.
  EXPECT_EQ(UndoSteps(), steps + 1);
  Editor.Undo();
  pic = static_cast<TRVGraphicItemInfo*>(Data->GetItem(1));
  EXPECT_EQ(pic->ImageWidth, 0);
  EXPECT_EQ(pic->ImageHeight, 0);
  EXPECT_EQ(pic->Alt, u"");
}

TEST_F(ItemProp, ResetSizeWritesThePicturesOwnSize) {
  auto* pic = new TRVGraphicItemInfo(Data, Bitmap(40, 20), rvvaBaseline);
  // 80 of 40 pixels is 200 percent and 30 of 20 is 150. The two differ, so the dialog has to open
  // with proportional scaling off.
  pic->ImageWidth = Sheet.PixelsToUnits(80);
  pic->ImageHeight = Sheet.PixelsToUnits(30);
  Put(pic);
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVPicturePages>();
  EXPECT_EQ(p->seWidthPrc->AsInteger(), 200);
  EXPECT_EQ(p->seHeightPrc->AsInteger(), 150);
  EXPECT_FALSE(p->cbImgScaleProportionally->GetChecked());
  p->btnImgSizeReset->Click();
  EXPECT_EQ(p->seWidthPrc->AsInteger(), 100);
  frm.GetItem(&Editor);
  pic = static_cast<TRVGraphicItemInfo*>(Data->GetItem(1));
  // The own size is stored as 0 by 0, not as 40 by 20, the same values that an unscaled picture
  // has.
  EXPECT_EQ(pic->ImageWidth, 0);
  EXPECT_EQ(pic->ImageHeight, 0);
}

TEST_F(ItemProp, UnreadablePictureFileIsReportedAndChangesNothing) {
  Put(new TRVGraphicItemInfo(Data, Bitmap(200, 100), rvvaBaseline));
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVPicturePages>();
  const std::string path = ::testing::TempDir() + "not-a-picture.png";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the dialog tries to load it.
  std::ofstream(path, std::ios::binary) << "this is no picture";
  UnicodeString shown;
  int shownFlags = 0;
  // The message handler is shared by the whole program. It is saved here and put back after the
  // click, because the replacement refers to locals of this test.
  auto oldBox = RVAMessageBoxProc;
  RVAMessageBoxProc = [&](const UnicodeString& Text, const UnicodeString&, int Flags) {
    shown = Text;
    shownFlags = Flags;
    return IDOK;
  };
  // Answers the file dialog as if the user had picked the file; returning true means that a choice
  // was made.
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = UnicodeString(path.begin(), path.end());
    return true;
  };
  p->btnChangeImage->Click();
  FileDialogHook = nullptr;
  RVAMessageBoxProc = oldBox;
  EXPECT_NE(shown.find(u"Error loading image file"), UnicodeString::npos);
  EXPECT_TRUE(shownFlags & MB_ICONERROR);
  // The previous picture stays, as the item's own.
  EXPECT_NE(p->ImgProps.OriginalImage, nullptr);
  // The failed load leaves the recorded size, the file name flag and the preview as SetItem set
  // them.
  EXPECT_EQ(p->ImgProps.ImageWidth, 200);
  EXPECT_FALSE(p->ImgProps.ImageFileNameChanged);
  ASSERT_NE(p->img->GetGraphic(), nullptr);
  EXPECT_EQ(p->img->GetGraphic()->GetWidth(), 200);
}

TEST_F(ItemProp, BoxPercentagesAndMirroredAnchors) {
  auto* box = new TRVSidenoteItemInfo(Data);
  box->BoxPosition.HorizontalAnchor = rvhanOuterMargin;
  box->BoxPosition.HorizontalPositionKind = rvfpkPercentPosition;
  // Percentages are stored in thousandths, so 33333 is 33.333 percent and the edit shows it with
  // two decimals.
  box->BoxPosition.HorizontalOffset = 33333;
  box->BoxProperties.HeightType = rvbhtAuto;
  box->BoxProperties.WidthType = rvbwtAbsolute;
  box->BoxProperties.Width = Sheet.PixelsToUnits(150);
  Put(box);
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVBoxPages>();
  // A stored 33333 opens as 33.33 percent; an outer-margin anchor as the mirrored right margin.
  EXPECT_EQ(p->cmbBoxHPosition->GetItemIndex(), rvfpkPercentPosition);
  EXPECT_EQ(p->seBoxHOffs->GetText(), u"33.33");
  EXPECT_TRUE(p->rbBoxHRightMargin->GetChecked());
  EXPECT_TRUE(p->cbBoxPosMirror->GetChecked());
  EXPECT_EQ(p->rbBoxHLeftMargin->GetCaption(), u"&Inner margin");
  EXPECT_EQ(p->rbBoxHRightMargin->GetCaption(), u"&Outer margin");
  // Auto height: the spin edit hidden, "Auto" shown.
  EXPECT_EQ(p->cmbBoxHeight->GetItemIndex(), 2);
  EXPECT_FALSE(p->seBoxHeight->GetVisible());
  EXPECT_TRUE(p->lblBoxAutoHeight->GetVisible());
  // An absolute width shows the default 40 percent when switched to percent.
  EXPECT_EQ(p->seBoxWidth->AsInteger(), 150);
  // Entry 1 is percent. It has to be chosen before 12.5 is typed, since the switch puts its own 40
  // into the edit.
  p->cmbBoxWidth->SetItemIndex(1);
  EXPECT_EQ(p->seBoxWidth->AsInteger(), 40);
  p->seBoxWidth->SetText(u"12.5");
  p->rbBoxWidthPage->SetChecked(true);
  p->seBoxHOffs->SetText(u"-7.25");
  // The click turns mirroring off. The right margin button stays checked, so the anchor changes
  // from the outer margin to the plain right margin.
  p->cbBoxPosMirror->Click();
  EXPECT_EQ(p->rbBoxHRightMargin->GetCaption(), u"&Right margin");
  p->rgBoxZPos->SetItemIndex(1);

  const int steps = UndoSteps();
  frm.GetItem(&Editor);
  box = static_cast<TRVSidenoteItemInfo*>(Data->GetItem(1));
  EXPECT_EQ(box->BoxProperties.WidthType, rvbwtRelPage);
  // 12.5 percent becomes 12500 thousandths, and the -7.25 typed for the offset becomes -7250;
  // negative offsets are kept.
  EXPECT_EQ(box->BoxProperties.Width, 12500);
  EXPECT_EQ(box->BoxProperties.HeightType, rvbhtAuto);
  EXPECT_EQ(box->BoxPosition.HorizontalAnchor, rvhanRightMargin);
  EXPECT_EQ(box->BoxPosition.HorizontalOffset, -7250);
  EXPECT_EQ(box->BoxPosition.PositionInText, rvpitBelowText);
  EXPECT_EQ(UndoSteps(), steps + 1);
  Editor.Undo();
  box = static_cast<TRVSidenoteItemInfo*>(Data->GetItem(1));
  EXPECT_EQ(box->BoxProperties.WidthType, rvbwtAbsolute);
  EXPECT_EQ(box->BoxPosition.HorizontalAnchor, rvhanOuterMargin);
  // Undo restores the exact 33333. A value read back from the displayed 33.33 would have been
  // 33330.
  EXPECT_EQ(box->BoxPosition.HorizontalOffset, 33333);
  EXPECT_EQ(box->BoxPosition.PositionInText, rvpitAboveText);
}

TEST_F(ItemProp, AbsolutePositionSwitchesToPercentAndBack) {
  auto* box = new TRVTextBoxItemInfo(Data);
  box->BoxPosition.HorizontalPositionKind = rvfpkAbsPosition;
  // The offset is in style units because the position kind is absolute; under the percent kind the
  // same field holds thousandths of a percent.
  box->BoxPosition.HorizontalOffset = Sheet.PixelsToUnits(-30);
  Put(box);
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVBoxPages>();
  EXPECT_EQ(p->seBoxHOffs->AsInteger(), -30);
  EXPECT_EQ(p->lblBoxHTxt->GetCaption(), u"to the right of the left side of");
  p->cmbBoxHPosition->SetItemIndex(rvfpkPercentPosition);
  // The pixel offset is not converted to a percentage: percent starts from 0, and switching back
  // brings the stored -30 again.
  EXPECT_EQ(p->seBoxHOffs->AsInteger(), 0);
  p->cmbBoxHPosition->SetItemIndex(rvfpkAbsPosition);
  EXPECT_EQ(p->seBoxHOffs->AsInteger(), -30);
}

// Records what the dialog passes on as new line defaults. It is a component as well as the
// interface because ActionInsertHLine takes any component, and the interface is looked for only
// when the defaults are written.
class TLineDefaults : public TComponent, public IRVAInsertHLineDefaults {
 public:
  TLineDefaults() : TComponent(nullptr) {}
  void SetLineDefaults(TRVBreakStyle AStyle, TColor AColor, TRVStyleLength AWidth) override {
    Style = AStyle;
    Color = AColor;
    Width = AWidth;
  }
  TRVBreakStyle Style = rvbsLine;
  // Color and width start at values other than those the test expects, so a call that never comes
  // shows up as a failure.
  TColor Color = clNone;
  TRVStyleLength Width = 0;
};

TEST_F(ItemProp, LineKeepsAnUnlistedWidthAndFillsTheInsertDefaults) {
  // Neither the width 77 nor the style value 9 has an entry in its combo box, so both boxes open
  // with nothing selected.
  auto* line = new TRVBreakItemInfo(Data, 77, static_cast<TRVBreakStyle>(9), clRed);
  Put(line);
  TfrmRVItemProp frm(nullptr, &Panel);
  TLineDefaults defaults;
  frm.ActionInsertHLine = &defaults;
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVLinePages>();
  EXPECT_TRUE(frm.cbDefault->GetVisible());
  EXPECT_EQ(p->cmbWidth->GetItemIndex(), -1);
  EXPECT_EQ(p->cmbBreakStyle->GetItemIndex(), -1);
  frm.cbDefault->SetChecked(true);
  frm.GetItem(&Editor);
  line = static_cast<TRVBreakItemInfo*>(Data->GetItem(1));
  // With nothing selected the width stays at 77, while the unknown style falls back to rvbsLine.
  // The same width and color then go to the defaults.
  EXPECT_EQ(line->LineWidth, 77);
  EXPECT_EQ(line->Style, rvbsLine);
  EXPECT_EQ(line->Color, clRed);
  EXPECT_EQ(defaults.Width, 77);
  EXPECT_EQ(defaults.Color, clRed);

  // A component that takes no line defaults is refused.
  TfrmRVItemProp frm2(nullptr, &Panel);
  TComponent other(nullptr);
  frm2.ActionInsertHLine = &other;
  // The unsuitable component does not stop the dialog from opening; the cast fails only in
  // GetItem, once the default box is checked.
  ASSERT_TRUE(frm2.SetItem(&Editor));
  frm2.cbDefault->SetChecked(true);
  EXPECT_THROW(frm2.GetItem(&Editor), EInvalidCast);
}

TEST_F(ItemProp, SequenceNameValidityAndRestart) {
  Put(new TRVSeqItemInfo(Data, u"Figure", rvseqUpperRoman, 0, 1, /*AReset=*/false));
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVSeqPages>();
  EXPECT_EQ(p->cmbSeqName->GetCaption(), u"Figure");
  EXPECT_EQ(p->cmbSeqType->GetItemIndex(), rvseqUpperRoman);
  EXPECT_TRUE(p->rbSeqContinue->GetChecked());
  struct Case {
    const char16_t* Name;
    bool Ok;
  };
  // Empty and blank names are refused, and so is one that starts with @ after its blanks. The
  // valid name comes last on purpose: it stays in the box and is the one that GetItem stores.
  for (const Case& c : {Case{u"", false}, Case{u"  @x", false}, Case{u"   ", false}, Case{u" Table ", true}}) {
    p->cmbSeqName->SetCaption(c.Name);
    EXPECT_EQ(frm.btnOk->GetEnabled(), c.Ok) << c.Ok;
  }
  // The start number drives the radio buttons: typing 5 selects the restart, clearing the edit
  // returns to continuing.
  p->seSeqStartFrom->SetText(u"5");
  EXPECT_TRUE(p->rbSeqReset->GetChecked());
  p->seSeqStartFrom->SetText(u"");
  EXPECT_TRUE(p->rbSeqContinue->GetChecked());
  p->seSeqStartFrom->SetText(u"5");
  frm.GetItem(&Editor);
  auto* seq = static_cast<TRVSeqItemInfo*>(Data->GetItem(1));
  // The surrounding blanks of " Table " are removed when the name is written.
  EXPECT_EQ(seq->SeqName, u"Table");
  EXPECT_TRUE(seq->Reset);
  EXPECT_EQ(seq->StartFrom, 5);
}

TEST_F(ItemProp, PageNumberOfDefaultTypeStaysDefault) {
  Put(new TRVPageCountItemInfo(Data, rvpntDefault, 0));
  TfrmRVItemProp frm(nullptr, &Panel);
  ASSERT_TRUE(frm.SetItem(&Editor));
  auto* p = frm.FindPages<TRVPageNumberPages>();
  // The default type has no entry of its own, so nothing is selected, and GetItem must leave the
  // type alone instead of writing the first entry.
  EXPECT_EQ(p->cmbPageNumberType->GetItemIndex(), -1);
  frm.GetItem(&Editor);
  EXPECT_EQ(static_cast<TCustomRVPageNumberItemInfo*>(Data->GetItem(1))->NumberType, rvpntDefault);
  // A second form opens the same item, as the caret is still on it, and this time a type is
  // chosen.
  TfrmRVItemProp frm2(nullptr, &Panel);
  ASSERT_TRUE(frm2.SetItem(&Editor));
  frm2.FindPages<TRVPageNumberPages>()->cmbPageNumberType->SetItemIndex(5);
  frm2.GetItem(&Editor);
  EXPECT_EQ(static_cast<TCustomRVPageNumberItemInfo*>(Data->GetItem(1))->NumberType, rvpntUpperRoman);
}

// Another kind of pages plugs in: it is asked before the built-in ones that come after it.
struct TTestPages : TRVItemPropPages {
  // The sheet is added while the form builds its pages, so it exists before any item is offered to
  // Accepts.
  explicit TTestPages(TfrmRVItemProp& f) : TRVItemPropPages(f) { Page = AddSheet(); }
  // Decides by style number, so it claims page number items and leaves other kinds to the pages
  // that are asked next.
  bool Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const override {
    return Item->StyleNo == ItemKindPageNumber;
  }
  void SetItem(TCustomViroZereEdit*, TCustomRVItemInfo*) override { ++Sets; }
  void GetItem(TCustomViroZereEdit*) override { ++Gets; }
  // Answering true for any sheet lets the test see that visibility of the default box is decided
  // by the current pages.
  bool ShowsDefault(const TDlgTabSheet*) const override { return true; }
  TDlgTabSheet* Page;
  int Sets = 0, Gets = 0;
};

TEST_F(ItemProp, PagesPlugInByOrder) {
  // Must come before the form is built: a form gets its pages from the registry at construction.
  RegisterItemPropPages(550, [](TfrmRVItemProp& f) { return std::make_unique<TTestPages>(f); });
  Put(new TRVPageNumberItemInfo(Data, rvpntDecimal, 0));
  {
    TfrmRVItemProp frm(nullptr, &Panel);
    ASSERT_TRUE(frm.SetItem(&Editor));
    auto* t = frm.FindPages<TTestPages>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(frm.GetCurrentPages(), t);
    // One SetItem on the form reaches the chosen pages exactly once, and the same goes for GetItem
    // below.
    EXPECT_EQ(t->Sets, 1);
    EXPECT_TRUE(frm.cbDefault->GetVisible());
    frm.GetItem(&Editor);
    EXPECT_EQ(t->Gets, 1);
  }
  // A null factory under the same order number removes the entry. Without this, forms built by
  // later tests would still contain the test pages.
  RegisterItemPropPages(550, nullptr);
  TfrmRVItemProp frm(nullptr, &Panel);
  EXPECT_EQ(frm.FindPages<TTestPages>(), nullptr);
}

}  // namespace
