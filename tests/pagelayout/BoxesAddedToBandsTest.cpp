// A text box or a sidenote added to the header or the footer while the band is edited stands at
// once where it belongs: by its anchor in the band, where it stands after the band is left and
// entered again (which loads the band's document into its editor anew).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PageViewOnForm.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "platform/ui/Forms.h"
#include "support/PixelCompare.h"

namespace {

struct BoxesAddedToBands : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form

  // A new view of three lines of main text, shown.
  void Open() {
    SRV = MakePageViewForm(Form, 100);
    TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < 3; ++i) d->AddNL(u"A line of the main text", 0, 0);
    ShowPageViewForm(*Form, *SRV);
    SRV->SetCaretBlinkTime(0);  // no caret drawn into the pictures compared
  }

  // A box of the kind with a line of text, standing by its marker: centred over the band's line,
  // a little below its top.
  static TRVSidenoteItemInfo* NewBox(TCustomRVData* Data, bool TextBox) {
    std::unique_ptr<TRVSidenoteItemInfo> box;
    if (TextBox)
      box = std::make_unique<TRVTextBoxItemInfo>(Data, 0, 1, false);
    else
      box = std::make_unique<TRVSidenoteItemInfo>(Data, 0, 1, false);
    box->BoxPosition.HorizontalAnchor = rvhanCharacter;
    box->BoxPosition.HorizontalPositionKind = rvfpkAbsPosition;
    box->BoxPosition.HorizontalOffset = 30;
    box->BoxPosition.VerticalAnchor = rvvanLine;
    box->BoxPosition.VerticalOffset = 6;
    if (!TextBox) box->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(box->GetDocument(), 0));
    box->GetDocument()->AddNL(u"the box's words", 0, TextBox ? 0 : -1);
    return box.release();
  }
  // The one box of the editor's document.
  static TRVSidenoteItemInfo* BoxOf(TCustomViroZereEdit* E) {
    for (int i = 0; i < E->GetItemCount(); ++i)
      if (auto* box = dynamic_cast<TRVSidenoteItemInfo*>(E->GetRVData()->GetItem(i))) return box;
    return nullptr;
  }
  TPixelImage ShownWhole() {
    SRV->Update();
    ProcessMessages(0);
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  }
};

TEST_F(BoxesAddedToBands, ABoxStandsWhereItBelongsAtOnceAndAfterTheBandIsEnteredAgain) {
  enum TRoad { Inserted, UndoneAndRedone, Pasted, PositionChanged };
  const struct {
    const char* Name;
    TRoad Road;
  } roads[] = {{"inserted", Inserted},
               {"inserted, undone and redone", UndoneAndRedone},
               {"copied from the main text and pasted", Pasted},
               {"inserted, then its position changed", PositionChanged}};
  for (const TSRVViroZereEditType band : {srvrveHeader, srvrveFooter})
    for (const bool textBox : {true, false})
      for (const auto& road : roads) {
        SCOPED_TRACE(std::string(band == srvrveHeader ? "header, " : "footer, ") +
                     (textBox ? "text box, " : "sidenote, ") + road.Name);
        Open();
        TCustomViroZereEdit* main = SRV->GetViroZereEdit();
        if (road.Road == Pasted) {
          main->SetSelectionBounds(0, main->GetOffsAfterItem(0), 0, main->GetOffsAfterItem(0));
          ASSERT_TRUE(main->InsertItem(u"", NewBox(main->GetRVData(), textBox)));
          const int at = main->GetRVData()->GetItemNo(BoxOf(main));
          main->SetSelectionBounds(at, 0, at, 1);
          ASSERT_TRUE(main->CopyDef());
        }
        ASSERT_TRUE(SRV->StartEditing(band));
        TCustomViroZereEdit* e = SRV->GetActiveEditor();
        ASSERT_EQ(e, band == srvrveHeader ? SRV->GetRVHeader() : SRV->GetRVFooter());
        e->SetFocus();
        e->InsertText(u"The words of the band ");
        ShownWhole();
        switch (road.Road) {
          case Inserted: ASSERT_TRUE(e->InsertItem(u"", NewBox(e->GetRVData(), textBox))); break;
          case UndoneAndRedone:
            ASSERT_TRUE(e->InsertItem(u"", NewBox(e->GetRVData(), textBox)));
            ShownWhole();
            e->Undo();
            ASSERT_EQ(BoxOf(e), nullptr);
            ShownWhole();
            e->Redo();
            break;
          case Pasted: e->Paste(); break;
          case PositionChanged: {
            ASSERT_TRUE(e->InsertItem(u"", NewBox(e->GetRVData(), textBox)));
            ShownWhole();
            const int at = e->GetRVData()->GetItemNo(BoxOf(e));
            e->SetItemExtraIntPropertyExEd(at, 506, 12, true);  // the vertical offset
            break;
          }
        }
        ProcessMessages(20);
        ASSERT_NE(BoxOf(e), nullptr);
        const TPixelImage atOnce = ShownWhole();
        TRect drawn;
        ASSERT_TRUE(SRV->GetBoxRectOnPage(BoxOf(e), 1, drawn));

        // Left for the main text and entered again: the band's document loaded anew.
        ASSERT_TRUE(SRV->StartEditing(srvrveMain));
        ShownWhole();
        ASSERT_TRUE(SRV->StartEditing(band));
        ProcessMessages(20);
        const TPixelImage again = ShownWhole();
        TRect placed;
        ASSERT_TRUE(SRV->GetBoxRectOnPage(BoxOf(e), 1, placed));
        EXPECT_EQ(drawn, placed);
        // In its band: the upper half of the page for the header, the lower half for the footer.
        const TRect page = SRV->Pages.GetPageClientRect(1);
        if (band == srvrveHeader)
          EXPECT_LT(placed.Bottom, page.Top + page.Height() / 2);
        else
          EXPECT_GT(placed.Top, page.Top + page.Height() / 2);
        // What the page shows there is the same at once as after the band was loaded again.
        int differ = 0;
        const TRect r = placed;
        for (int y = std::max(0, r.Top); y < std::min(atOnce.Height, r.Bottom); ++y)
          for (int x = std::max(0, r.Left); x < std::min(atOnce.Width, r.Right); ++x)
            differ += atOnce.At(x, y) != again.At(x, y);
        EXPECT_EQ(differ, 0) << "the box was not drawn where it belongs at once";
      }
}

}  // namespace
