// The units of the page-layout editor meeting each other through the control: a page drawn with
// its header, footnotes and sidenote boxes in their layers (and only up to a layer when drawn
// behind a box), saving that stores the open note and the edited header, clearing and undoing
// that reload the header editor, and a moved box that is measured again.
#include <gtest/gtest.h>

#include <string>

#include "NotesTestUtil.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVSidenotePaint.h"
#include "pagelayout/SRVSubDocuments.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Messages.h"

namespace {

std::string Text(TCustomRVData* D) {
  std::string s;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (D->GetItem(i)->StyleNo >= 0) s += UnicodeToUtf8(D->GetItemTextW(i));
  return s;
}

bool DarkColor(TColor C) { return (C & 0xFF) < 100 && ((C >> 8) & 0xFF) < 100 && ((C >> 16) & 0xFF) < 100; }

// A 400 x 300 page with a header, a footnote and a yellow box below the text.
struct TLayeredPage {
  TNotesDoc t;
  TRVFootnoteItemInfo* Foot;
  TRVSidenoteItemInfo* Box;
  TBitmap Bmp{400, 300};
  TLayeredPage() {
    // The note paint editor measures on the control's format canvas, as it does in the program.
    t.SRV->RVNPaint->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& R) {
      R = t.SRV->GetSRVInterface();
    };
    t.Para(u"text");
    Foot = t.Note<TRVFootnoteItemInfo>(1, u"foot");
    Box = t.Note<TRVSidenoteItemInfo>(2, u"box");
    TRVStyle* st = t.Main->GetStyle();
    Box->BoxPosition.HorizontalAnchor = rvhanPage;
    Box->BoxPosition.VerticalAnchor = rvvanPage;
    Box->BoxPosition.HorizontalOffset = static_cast<int>(st->PixelsToUnits(250));
    Box->BoxPosition.VerticalOffset = static_cast<int>(st->PixelsToUnits(60));
    Box->BoxPosition.PositionInText = rvpitBelowText;
    Box->BoxProperties.Width = static_cast<int>(st->PixelsToUnits(100));
    Box->BoxProperties.Background.Color = clYellow;
    TSRVSubDocumentRVData* head = t.SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
    head->Clear();
    head->AddNL(u"HEADER HEADER", 0, 0);
    head->SRVDocumentHeight = 15;
    t.SRV->LoadHeaderFooterEditors();  // as after a load
    t.Paginate();
  }
  void Draw() {
    TCanvas* c = Bmp.GetCanvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, 400, 300));
    t.SRV->DrawPageEx(1, 400, 300, 0, 0, c, TRect(0, 0, 400, 300), false, false, false, false, false, 0);
    Bmp.Flush();
  }
  bool HeaderDrawn() {
    for (int y = 0; y < t.SRV->GetHeaderOffs(1); ++y)
      for (int x = 0; x < 400; ++x)
        if (DarkColor(Bmp.GetPixel(x, y))) return true;
    return false;
  }
  // The separator sits 5 pixels above the footnote bodies' area (which starts 10 pixels down).
  bool SeparatorDrawn() {
    int page = 0;
    TRect r;
    if (!t.SRV->GetCoordsNoteAtPage100Pix(Foot, page, r)) return false;
    return DarkColor(Bmp.GetPixel(t.SRV->Pages.GetLeftMargin100Pix(1) + 3, r.Top - 5));
  }
  // The box's yellow background shows at its corner: nothing drawn later covers it there.
  bool BoxDrawn() {
    auto* r = static_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(Box, false));
    return r && (Bmp.GetPixel(r->Coords.Left + 3, r->Coords.Top + 3) & 0xFFFFFF) ==
                    (static_cast<std::uint32_t>(clYellow) & 0xFFFFFF);
  }
  // The footnote's text shows as text: its area has light pixels between the dark ones (a text
  // background left opaque by what was drawn before would fill it black).
  bool FootnoteReadable() {
    int page = 0;
    TRect r;
    if (!t.SRV->GetCoordsNoteAtPage100Pix(Foot, page, r)) return false;
    int dark = 0, all = 0;
    for (int y = r.Top; y < r.Top + 12; ++y)
      for (int x = r.Left; x < r.Left + 20; ++x, ++all)
        if (DarkColor(Bmp.GetPixel(x, y))) ++dark;
    return dark > 0 && dark < all / 2;
  }
};

}  // namespace

TEST(PageUnitsTogether, APageShowsItsHeaderFootnotesAndBoxesUpToTheLayerItIsDrawnFor) {
  TLayeredPage p;
  ASSERT_EQ(p.t.SRV->GetPageCount(), 1);
  p.Draw();
  EXPECT_TRUE(p.HeaderDrawn());
  EXPECT_TRUE(p.SeparatorDrawn());
  EXPECT_TRUE(p.FootnoteReadable());
  // The header's fonts do not reach the note markers of the text drawn after it (they would
  // cover the box in large black glyphs).
  EXPECT_TRUE(p.BoxDrawn());
  // Drawn behind the box (its own layer the limit): the header below it shows, the box itself and
  // the text layer with the footnotes do not.
  TSRVBackgroundDrawState limit(p.t.SRV.get());
  limit.DrawState = srvbdsSidenotes1;
  limit.SideNote = p.Box;
  p.t.SRV->SetBackgroundDrawStateLimit(&limit);
  p.Draw();
  p.t.SRV->SetBackgroundDrawStateLimit(nullptr);
  EXPECT_TRUE(p.HeaderDrawn());
  EXPECT_FALSE(p.SeparatorDrawn());
  EXPECT_FALSE(p.BoxDrawn());
  // Behind the header and footer layer nothing of it is drawn either.
  limit.DrawState = srvbdsHeaderAndFooter;
  limit.SideNote = nullptr;
  p.t.SRV->SetBackgroundDrawStateLimit(&limit);
  p.Draw();
  p.t.SRV->SetBackgroundDrawStateLimit(nullptr);
  EXPECT_FALSE(p.HeaderDrawn());
}

TEST(PageUnitsTogether, SavingStoresTheOpenNoteAndTheEditedHeader) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f = t.Note<TRVFootnoteItemInfo>(1, u"old");
  t.Paginate();
  TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f), false);
  ASSERT_NE(n, nullptr);
  n->GetRVData()->Clear();
  n->GetRVData()->AddNL(u"new", 0, 0);
  n->SetModified(true);
  TRVMemoryStream stream;
  ASSERT_TRUE(t.Main->SaveRVFToStream(&stream, false));
  EXPECT_EQ(Text(f->GetDocument()), "new");
  EXPECT_EQ(t.SRV->GetCurrentNote(), f);  // still open
  // The header being edited goes into its variant before the main document is written.
  t.SRV->ReturnToNote();
  ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
  TCustomViroZereEdit* h = t.SRV->GetRVHeader();
  h->SetSelectionBounds(0, 0, 0, 0);
  h->InsertText(u"Edited");
  TSRVSubDocumentRVData* variant = t.SRV->GetSubDocuments()->GetItems(t.SRV->CurHType);
  EXPECT_EQ(Text(variant), "");
  stream.Clear();
  ASSERT_TRUE(t.Main->SaveRVFToStream(&stream, false));
  EXPECT_EQ(Text(variant), "Edited");
}

TEST(PageUnitsTogether, ClearingAndUndoingAVariantReloadTheHeaderEditor) {
  TNotesDoc t;
  t.Para(u"text");
  t.Paginate();
  TSRVSubDocumentRVData* variant = t.SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
  ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
  TCustomViroZereEdit* h = t.SRV->GetRVHeader();
  h->SetSelectionBounds(0, 0, 0, 0);
  h->InsertText(u"Edited");
  ASSERT_TRUE(t.SRV->StartEditing(srvrveMain));  // one undo step of the main editor
  EXPECT_EQ(Text(variant), "Edited");
  t.Main->Undo();
  EXPECT_EQ(Text(variant), "");
  EXPECT_EQ(Text(h->GetRVData()), "");
  // Clearing the main document: the header editor shows the variant again.
  h->GetRVData()->Clear();
  h->GetRVData()->AddNL(u"stale", 0, 0);
  t.Main->Clear();
  EXPECT_EQ(Text(h->GetRVData()), Text(variant));
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
}

TEST(PageUnitsTogether, AMovedBoxIsMeasuredAgainAndTheRecordsAreTheNotesOwn) {
  TNotesDoc t;
  t.Para(u"text");
  auto* box = t.Note<TRVSidenoteItemInfo>(1, u"box");
  t.Paginate();
  TSRVNoteInfo* r = t.SRV->GetNoteRecord(box, false);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->Changed);
  box->GetDocument()->AddNL(u"and a second line", 0, 0);
  const int before = r->SRVHeight;
  // The engine reports the change of the box: measured again and the caret kept in view.
  t.SRV->GetSRVInterface()->FloatingBoxChanged(t.Doc(), t.Doc()->GetItemNo(box), false);
  EXPECT_FALSE(r->Changed);
  EXPECT_GT(r->SRVHeight, before);
  EXPECT_FALSE(t.SRV->State().Contains(srvs_MustKeepCurrentNoteSelection));
}

TEST(PageUnitsTogether, AClickOnANoteOpensItAndAHeaderVariantCarriesItsBoxRecords) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f = t.Note<TRVFootnoteItemInfo>(1, u"foot");
  t.Paginate();
  // A click on the footnote's body opens it in the note editor, the caret of the main text after it.
  int page = 0;
  TRect r;
  ASSERT_TRUE(t.SRV->GetCoordsNoteAtPage100Pix(f, page, r));
  const TRect c = t.SRV->Pages.GetPageClientRect(page);
  const float z = t.SRV->Pages.GetZoomPercent(page) / 100;
  const int x = c.Left + static_cast<int>((r.Left + 5) * z), y = c.Top + static_cast<int>((r.Top + 3) * z);
  EXPECT_EQ(t.SRV->GetEditorAt(x, y, false, false), t.Main);  // only named, not opened
  EXPECT_EQ(t.SRV->GetCurrentNote(), nullptr);
  TCustomViroZereEdit* n = t.SRV->GetEditorAt(x, y, true, false);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n, t.SRV->GetRVNote());
  EXPECT_EQ(t.SRV->GetCurrentNote(), f);
  int sNo, sOffs, eNo, eOffs;
  t.Main->GetSelectionBounds(sNo, sOffs, eNo, eOffs, true);
  EXPECT_EQ(sNo, t.Doc()->GetItemNo(f));
  EXPECT_EQ(sOffs, 1);
  EXPECT_EQ(t.SRV->GetEditorAt(x, y, true, false), n);  // the open note stays open

  // A header variant with a box: loading it lays the box out for the variant's sample page and
  // the variant's box gets a record of the same kind.
  TSRVSubDocumentRVData* head = t.SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
  head->Clear();
  head->AddNL(u"head", 0, 0);
  auto box = std::make_unique<TRVSidenoteItemInfo>(head, 0, 0, false);
  box->GetDocument()->AddNL(u"box", 0, 0);
  TRVSidenoteItemInfo* variantBox = box.get();
  head->AddItem(u"", std::move(box));
  t.SRV->ReturnToNote();
  ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
  TCustomRVData* edited = t.SRV->GetRVHeader()->GetRVData();
  TCustomRVItemInfo* editedBox = nullptr;
  for (int i = 0; i < edited->ItemCount(); ++i)
    if (dynamic_cast<TRVSidenoteItemInfo*>(edited->GetItem(i))) editedBox = edited->GetItem(i);
  ASSERT_NE(editedBox, nullptr);
  auto* placed = dynamic_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(editedBox, false));
  auto* record = dynamic_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(variantBox, false));
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(placed->IsHeader);
  EXPECT_GT(record->Coords.Width(), 0);
  EXPECT_TRUE(record->Coords == placed->Coords);
}

TEST(PageUnitsTogether, ExternalHeaderAndFooterEditorsAreBoundLikeTheControlsOwn) {
  TNotesDoc t;
  t.Para(u"text");
  t.Paginate();
  TViroZereEdit header(nullptr);
  header.SetParent(&t.Host);
  t.SRV->SetExternalRVH(&header);
  EXPECT_EQ(t.SRV->GetRVHeader(), &header);
  // It asks the control for the bridge and is laid out for the page's text width.
  EXPECT_EQ(header.GetRVData()->GetScaleViroZereInterface(), t.SRV->GetSRVInterface());
  EXPECT_EQ(header.GetMinTextWidth(),
            t.SRV->Pages.FPageWidth100Pix - t.SRV->Pages.GetLeftMargin100Pix(1) - t.SRV->Pages.GetRightMargin100Pix(1));
  // Taken away while it is edited: the main text is edited again.
  ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(t.SRV->GetActiveEditor(), &header);
  t.SRV->SetExternalRVH(nullptr);
  EXPECT_EQ(t.SRV->GetRVHeader(), nullptr);
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
}

TEST(PageUnitsTogether, NavigationScrollsThroughTheScrollBars) {
  TNotesDoc t(120);
  for (int i = 0; i < 40; ++i) t.Para(u"line");
  ASSERT_GT(t.Paginate(), 3);
  t.Main->SetVSmallStep(7);
  t.SRV->UpdateScrollRanges();
  int scrolled = 0;
  t.SRV->OnVScrolled = [&](TObject*) { ++scrolled; };
  t.SRV->SetCurPage(3);
  EXPECT_EQ(scrolled, 1);
  // The view's offset is the bar's position in steps, and page 3 is within a step of the top.
  EXPECT_EQ(t.SRV->GetOffsetDocY(), static_cast<float>(t.SRV->GetVScrollPos() * 7));
  const int top = t.SRV->Pages.GetPageClientRect(3).Top;
  EXPECT_GE(top, 0);
  EXPECT_LT(top, 7);
}

TEST(PageUnitsTogether, TheBridgeTellsTheScaleOfThePageBeingPainted) {
  TNotesDoc t;
  t.Para(u"text");
  t.Paginate();
  double during = 0;
  t.SRV->OnPaintPage = [&](TObject*, int, const TRect&, const TRect&, TCanvas*, bool Prepaint, bool) {
    if (Prepaint) during = t.SRV->GetSRVInterface()->GetDrawnPageZoomPercent();
  };
  TBitmap bmp(200, 150);
  t.SRV->DrawPageEx(1, 200, 150, 0, 0, bmp.GetCanvas(), TRect(0, 0, 400, 300), false, false, false, false, false, 0);
  EXPECT_NEAR(during, 0.5, 1e-6);
  EXPECT_NEAR(t.SRV->GetSRVInterface()->GetDrawnPageZoomPercent(), 1.0, 1e-6);
}

TEST(PageUnitsTogether, ANoteOfTheHeaderIsLeftBeforeTheHeaderChangesItsVariant) {
  TNotesDoc t;
  for (int i = 0; i < 30; ++i) t.Para(u"line");
  t.Main->GetDocParameters()->TitlePage = true;  // the page settings come from the document
  // The title page's header holds a footnote.
  TSRVSubDocumentRVData* first = t.SRV->GetSubDocuments()->GetItems(srvhftFirstPageHeader);
  first->Clear();
  first->AddNL(u"title", 0, 0);
  auto note = std::make_unique<TRVFootnoteItemInfo>(first, 0, 0, false);
  note->GetDocument()->AddNL(u"old", 0, 0);
  first->AddItem(u"", std::move(note));
  ASSERT_GT(t.Paginate(), 1);
  t.SRV->SetCurPage(1);
  ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
  ASSERT_EQ(t.SRV->CurHType, srvhftFirstPageHeader);
  TCustomRVData* h = t.SRV->GetRVHeader()->GetRVData();
  int noteNo = -1;
  for (int i = 0; i < h->ItemCount(); ++i)
    if (dynamic_cast<TRVFootnoteItemInfo*>(h->GetItem(i))) noteNo = i;
  ASSERT_GE(noteNo, 0);
  TCustomViroZereEdit* n = t.SRV->StartEditNote(h, noteNo, false);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(t.SRV->GetCurrentNoteParentEditor(), t.SRV->GetRVHeader());
  n->GetRVData()->Clear();
  n->GetRVData()->AddNL(u"new", 0, 0);
  n->SetModified(true);
  // The header of page 2 (the normal variant): the note goes back into the title page's header
  // first, which is stored, and the header editor then holds the normal variant.
  t.SRV->ActivateHeader(2);
  EXPECT_EQ(t.SRV->GetCurrentNote(), nullptr);
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.SRV->GetRVHeader());
  EXPECT_EQ(t.SRV->CurHType, srvhftNormalHeader);
  TCustomRVData* stored = first;
  for (int i = 0; i < stored->ItemCount(); ++i) {
    if (auto* f = dynamic_cast<TRVFootnoteItemInfo*>(stored->GetItem(i))) {
      EXPECT_EQ(Text(f->GetDocument()), "new");
    }
  }
}

TEST(PageUnitsTogether, ADoubleClickOnTheMainTextFromANoteOfTheHeaderStoresTheNoteInTheHeader) {
  TNotesDoc t;
  t.Para(u"line");
  TSRVSubDocumentRVData* head = t.SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
  head->Clear();
  head->AddNL(u"head", 0, 0);
  auto note = std::make_unique<TRVFootnoteItemInfo>(head, 0, 0, false);
  note->GetDocument()->AddNL(u"old", 0, 0);
  head->AddItem(u"", std::move(note));
  t.Paginate();
  ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
  TCustomRVData* h = t.SRV->GetRVHeader()->GetRVData();
  int noteNo = -1;
  for (int i = 0; i < h->ItemCount(); ++i)
    if (dynamic_cast<TRVFootnoteItemInfo*>(h->GetItem(i))) noteNo = i;
  ASSERT_GE(noteNo, 0);
  TCustomViroZereEdit* n = t.SRV->StartEditNote(h, noteNo, /*ScrollToNote=*/false);
  ASSERT_NE(n, nullptr);
  n->GetRVData()->Clear();
  n->GetRVData()->AddNL(u"new", 0, 0);
  n->SetModified(/*Value=*/true);
  // A double click on the main text's line, below the header's band: the note goes back into the
  // header, the header is stored with it, and the main text is edited.
  const TRect c = t.SRV->Pages.GetPageClientRect(1);
  const float z = t.SRV->Pages.GetZoomPercent(1) / 100;
  const int x = c.Left + static_cast<int>((t.SRV->Pages.GetLeftMarginPix(1) + 10) * z);
  const int y = c.Top + static_cast<int>((t.SRV->Pages.GetHeaderOffs(1) + 6) * z);
  t.SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  t.SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
  t.SRV->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y));
  t.SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
  EXPECT_EQ(t.SRV->GetCurrentNote(), nullptr);
  int found = 0;
  for (int i = 0; i < head->ItemCount(); ++i) {
    if (auto* f = dynamic_cast<TRVFootnoteItemInfo*>(head->GetItem(i))) {
      ++found;
      EXPECT_EQ(Text(f->GetDocument()), "new");
    }
  }
  EXPECT_EQ(found, 1);
}

TEST(PageUnitsTogether, AClickOnABoxOpensItOnlyWhileItsDocumentIsEdited) {
  TLayeredPage p;
  auto* r = static_cast<TSRVSideNoteInfo*>(p.t.SRV->GetNoteRecord(p.Box, false));
  ASSERT_NE(r, nullptr);
  const TRect c = p.t.SRV->Pages.GetPageClientRect(1);
  const float z = p.t.SRV->Pages.GetZoomPercent(1) / 100;
  const int x = c.Left + static_cast<int>((r->Coords.Left + 10) * z);
  const int y = c.Top + static_cast<int>((r->Coords.Top + 10) * z);
  // While the header is edited, a box of the main text is no target: the point is the main text's.
  ASSERT_TRUE(p.t.SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(p.t.SRV->GetEditorAt(x, y, true, false), p.t.Main);
  EXPECT_EQ(p.t.SRV->GetCurrentNote(), nullptr);
  ASSERT_TRUE(p.t.SRV->StartEditing(srvrveMain));
  // While the main text is edited, the box opens in the note editor.
  TCustomViroZereEdit* n = p.t.SRV->GetEditorAt(x, y, true, false);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n, p.t.SRV->GetRVNote());
  EXPECT_EQ(p.t.SRV->GetCurrentNote(), p.Box);
  EXPECT_EQ(Text(n->GetRVData()), "boxbox");
}
