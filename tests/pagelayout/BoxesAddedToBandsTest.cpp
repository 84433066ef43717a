// A text box or a sidenote added to the header or the footer while the band is edited stands at
// once where it belongs: by its anchor in the band, where it stands after the band is left and
// entered again (which loads the band's document into its editor anew). On every page it stands
// where that page draws its band, mirrored margins or not, and a drag there moves it as far as the
// mouse went.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PageViewOnForm.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPaintRects.h"
#include "platform/ui/Forms.h"
#include "support/PixelCompare.h"

namespace {

// A rectangle as a failure shows it.
std::string Str(const TRect& R) {
  return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " + std::to_string(R.Right) + ", " +
         std::to_string(R.Bottom) + ")";
}

struct BoxesAddedToBands : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form

  // A new view of some lines of main text (three by default), shown.
  void Open(int Lines = 3, bool MirrorMargins = false) {
    SRV = MakePageViewForm(Form, 100);
    TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < Lines; ++i) d->AddNL(u"A line of the main text", 0, 0);
    SRV->GetPageProperty()->SetMirrorMargins(MirrorMargins);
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
  // Where page PageNo draws the text of the band being edited: the left of its leftmost dark pixel
  // (the band's text runs on from there; the box's marker stands after it).
  int BandTextLeft(int PageNo) {
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    TBitmap page(w, h);
    page.GetCanvas()->Brush().SetColor(clWhite);
    page.GetCanvas()->FillRect(TRect(0, 0, w, h));
    SRV->DrawPageHeaderFooter(PageNo, page.GetCanvas(), /*ForMetafile=*/false, /*Printing=*/false,
                              /*UseWordPainters=*/false);
    page.Flush();
    int left = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < (left < 0 ? w : left); ++x) {
        const TColor c = page.GetPixel(x, y);
        if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100) left = x;
      }
    return left;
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

// A box of the header or the footer stands on every page where that page draws its band: with
// mirrored margins an even page draws the band from its own left margin, and the box and its
// marker go with it. The mouse finds it there, a drag there by nothing leaves it where it is, and
// one by some way moves it by that way on that page and on the pages of the other kind; so for a
// box just added to the band and for one loaded with the band anew. An even page does not draw the
// box where an odd page has it, away from its marker, and a release of the mouse there does not
// move a box loaded with its band by the difference of the margins.
TEST_F(BoxesAddedToBands, ABoxStandsByItsBandOnEveryPageAndMovesThereAsFarAsTheMouse) {
  for (const TSRVViroZereEditType band : {srvrveHeader, srvrveFooter})
    for (const bool enteredAgain : {false, true})
      for (const bool mirror : {false, true})
        for (const int page : {1, 2}) {
          SCOPED_TRACE(std::string(band == srvrveHeader ? "header" : "footer") +
                       (enteredAgain ? " entered again" : "") + ", page " + std::to_string(page) +
                       (mirror ? ", mirrored margins" : ""));
          Open(/*Lines=*/80, mirror);
          SRV->Pages.EnsurePagesMade(2);
          ASSERT_GE(SRV->GetPageCount(), 2);
          ASSERT_TRUE(SRV->StartEditing(band));
          TCustomViroZereEdit* e = SRV->GetActiveEditor();
          e->SetFocus();
          e->InsertText(u"The words of the band ");
          ASSERT_TRUE(e->InsertItem(u"", NewBox(e->GetRVData(), /*TextBox=*/true)));
          ProcessMessages(20);
          if (enteredAgain) {
            ASSERT_TRUE(SRV->StartEditing(srvrveMain));
            ProcessMessages(20);
            ASSERT_TRUE(SRV->StartEditing(band));
            ProcessMessages(20);
          }
          TCustomRVItemInfo* box = BoxOf(e);
          ASSERT_NE(box, nullptr);

          // The box and its marker stand as far from where the page draws the band's text as on
          // the first page.
          const int shift = BandTextLeft(page) - BandTextLeft(1);
          if (mirror && page == 2) {
            ASSERT_NE(shift, 0) << "the margins mirror to the same place";
          }
          TRect first, firstMarker, shown, shownMarker;
          SRV->GetRectNote(box, 1, first, firstMarker, /*IsTableHeader=*/false);
          SRV->GetRectNote(box, page, shown, shownMarker, /*IsTableHeader=*/false);
          EXPECT_EQ(Str(shown), Str(SRVMovedRect(first, shift, 0)));
          EXPECT_EQ(Str(shownMarker), Str(SRVMovedRect(firstMarker, shift, 0)));
          // The mouse finds it there.
          TRect onPage;
          ASSERT_TRUE(SRV->GetBoxRectOnPage(box, page, onPage));
          EXPECT_EQ(SRV->GetSidenoteAt((onPage.Left + onPage.Right) / 2, (onPage.Top + onPage.Bottom) / 2), box);

          // (Up: a footer's box stands near the page's bottom edge, where it is held.)
          for (const TPoint by : {TPoint(0, 0), TPoint(30, -20)}) {
            SCOPED_TRACE("dragged by " + std::to_string(by.X) + ", " + std::to_string(by.Y));
            TRect before, otherBefore;
            ASSERT_TRUE(SRV->GetBoxRectOnPage(box, page, before));
            ASSERT_TRUE(SRV->GetBoxRectOnPage(box, 3 - page, otherBefore));
            // By its top border, a quarter along (away from the markers).
            const TPoint at(before.Left + before.Width() / 4, before.Top + 1);
            SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
            ASSERT_TRUE(SRV->GetMouseSideNote().IsBounds);
            ASSERT_EQ(SRV->GetMouseSideNote().PageNo, page);
            SRV->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X + by.X, at.Y + by.Y));
            SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X + by.X, at.Y + by.Y));
            ProcessMessages(20);
            box = BoxOf(e);
            ASSERT_NE(box, nullptr);
            TRect after, otherAfter;
            ASSERT_TRUE(SRV->GetBoxRectOnPage(box, page, after));
            ASSERT_TRUE(SRV->GetBoxRectOnPage(box, 3 - page, otherAfter));
            EXPECT_EQ(Str(after), Str(SRVMovedRect(before, by.X, by.Y)));
            EXPECT_EQ(Str(otherAfter), Str(SRVMovedRect(otherBefore, by.X, by.Y)));
          }
          // A double click there opens it, its text edited where the page shows it.
          ASSERT_TRUE(SRV->GetBoxRectOnPage(box, page, onPage));
          const TPoint in((onPage.Left + onPage.Right) / 2, (onPage.Top + onPage.Bottom) / 2);
          SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(in.X, in.Y));
          SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(in.X, in.Y));
          SRV->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(in.X, in.Y));
          SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(in.X, in.Y));
          ProcessMessages(20);
          ASSERT_EQ(SRV->GetCurrentNote(), box);
          ASSERT_EQ(SRV->GetActiveEditor(), SRV->GetRVNote());
          int notePage = 0;
          TRect open;
          ASSERT_TRUE(SRV->GetNoteCoords(box, notePage, -1, open));
          EXPECT_EQ(notePage, page);
          EXPECT_EQ(Str(open), Str(onPage));
        }
}

}  // namespace
