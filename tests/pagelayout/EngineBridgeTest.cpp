// The engine bridge, exercised through the inner editors: the format canvas they measure on,
// formatting and pagination, repaint requests, notes read from RVF, undo steps recorded in
// another editor than the active one, changes and clearing, the colour mode and the answers of a
// bridge whose control is gone.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/document/RVFieldItems.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClasses.h"
#include "engine/layout/DrawLines.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

namespace {

// A control that counts what the bridge reaches.
class TBridgeSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  int Paints = 0;
  void UpdateRect(TRect) override { ++Paints; }
  void SetActive(TCustomViroZereEdit* E) { FActiveEditor = E; }
};

struct EngineBridge : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TBridgeSRV> SRV;
  TCustomViroZereEdit* Main = nullptr;
  TCustomViroZereEdit* Header = nullptr;
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TBridgeSRV>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 600, 400);
    Main = SRV->GetInternalRV();
    Header = SRV->GetRVHeader();
    // The header editor asks the control for the bridge as the header editing binds it.
    Header->OnGetScaleViroZereInterface = [this](TObject* S, std::shared_ptr<IRVScaleViroZereInterface>& R) {
      SRV->GetScaleInterfaceHandler(S, R);
    };
  }
  TRVSRVInterface& Bridge() { return *SRV->GetSRVInterface(); }
  static void Fill(TCustomViroZereEdit* E, int Paras) {
    for (int i = 0; i < Paras; ++i) E->AddNL(u"A line of text on the page", 0, 0);
    E->Format();
  }
};

TEST_F(EngineBridge, InnerEditorsMeasureOnTheFormatCanvasAndAskTheControl) {
  ASSERT_NE(SRV->GetFormatCanvas(), nullptr);
  EXPECT_EQ(Main->GetFormatCanvas(nullptr), SRV->GetFormatCanvas());
  EXPECT_EQ(Main->GetRVData()->GetScaleViroZereInterface(), SRV->GetSRVInterface());
  EXPECT_EQ(Bridge().GetSViroZereEdit(), SRV.get());
  EXPECT_EQ(Bridge().GetSmartPopupProperties(), Main->GetSmartPopupProperties());
  // The active editor asked for the main document is the main editor, whatever is active.
  SRV->SetActive(Header);
  EXPECT_EQ(Bridge().GetActiveEditor(true), Main);
  EXPECT_EQ(Bridge().GetActiveEditor(false), Header);
}

TEST_F(EngineBridge, FormattingTheMainDocumentMakesThePagesAndTellsTheCompanions) {
  int countEvents = 0, handlerRuns = 0;
  SRV->OnPageCountChanged = [&](TObject* S) {
    EXPECT_EQ(S, SRV.get());
    ++countEvents;
  };
  TComponent companion(nullptr);
  SRV->RegisterPageCountChangedHandler(&companion, [&](TObject*) { ++handlerRuns; });
  // Formatting the main document asks for pages; an edit formats and paginates.
  Fill(Main, 3);
  EXPECT_TRUE(SRV->State().Contains(srvs_NeedsPagination));
  Main->SetSelectionBounds(0, 0, 0, 0);
  Main->InsertText(u"x");
  EXPECT_FALSE(SRV->State().Contains(srvs_NeedsPagination));
  EXPECT_EQ(SRV->GetPageCount(), 1);
  // More pages: each new count is told once, to the event and to the handlers.
  const int events = countEvents;
  int counts = 0, lastCount = SRV->GetPageCount();
  for (int i = 0; i < 80; ++i) {
    Main->InsertText(u"A line of text on the page\r");
    if (SRV->GetPageCount() != lastCount) ++counts, lastCount = SRV->GetPageCount();
  }
  EXPECT_GE(SRV->GetPageCount(), 2);
  EXPECT_EQ(countEvents, events + counts);
  EXPECT_EQ(handlerRuns, countEvents);
  // While repainting is blocked, an edit paginates nothing.
  SRV->State().Include(srvs_IsBlockRepaint).Include(srvs_NeedsPagination);
  Main->InsertText(u"x");
  EXPECT_TRUE(SRV->State().Contains(srvs_NeedsPagination));
  SRV->State().Exclude(srvs_IsBlockRepaint);
  Bridge().Paginate();
  EXPECT_FALSE(SRV->State().Contains(srvs_NeedsPagination));
  // Undoing a stored header or footer asks for pages again.
  Fill(Header, 1);
  auto* stream = new TRVMemoryStream;
  Header->SaveRVFToStream(stream, false);
  Main->GetEditRVData()->RememberSubDoc(stream, Header->GetRVData());
  SRV->State().Include(srvs_NeedsPagination);
  Main->Undo();
  EXPECT_FALSE(SRV->State().Contains(srvs_NeedsPagination));
}

TEST_F(EngineBridge, APageFieldRepaginatesOnlyInTheMainDocument) {
  Fill(Main, 1);
  Fill(Header, 1);
  SRV->State().Include(srvs_NeedsPagination);
  Bridge().DoAfterInsertPageField(Header->GetRVData(), 0);
  EXPECT_TRUE(SRV->State().Contains(srvs_NeedsPagination));
  Bridge().DoAfterInsertPageField(Main->GetRVData(), 0);
  EXPECT_FALSE(SRV->State().Contains(srvs_NeedsPagination));
}

TEST_F(EngineBridge, NotesReadFromRVFAreMarkedStaleAndRecordsAreMadeByKind) {
  auto* foot = new TRVFootnoteItemInfo(Main->GetRVData());
  foot->GetDocument()->AddNL(u"note text", 0, 0);
  Main->AddNL(u"Text", 0, 0);
  Main->GetRVData()->AddItem(u"", foot);
  Main->Format();
  TRVMemoryStream stream;
  ASSERT_TRUE(Main->SaveRVFToStream(&stream, false));
  Main->Clear();
  stream.SetPosition(0);
  ASSERT_TRUE(Main->LoadRVFFromStream(&stream));
  // The note read is measured by the pagination after the load.
  TCustomRVData* d = Main->GetRVData();
  int noteNo = -1;
  for (int i = 0; i < d->ItemCount(); ++i)
    if (dynamic_cast<TRVFootnoteItemInfo*>(d->GetItem(i))) noteNo = i;
  ASSERT_GE(noteNo, 0);
  TCustomRVItemInfo* note = d->GetItem(noteNo);
  SRV->Format();
  TSRVNoteInfo* record = SRV->GetNoteRecord(note, false);
  ASSERT_NE(record, nullptr);
  EXPECT_GT(record->SRVHeight, 0);
  EXPECT_FALSE(record->Changed);
  // Read again (as the reader reports it) or changed: stale; a change also drops the cached layout.
  Bridge().DoAfterReadNote(d, noteNo);
  EXPECT_TRUE(record->Changed);
  SRV->Format();
  EXPECT_FALSE(record->Changed);
  record->FormattingStream = std::make_unique<TRVMemoryStream>();
  Bridge().NoteDocChanged(note);
  EXPECT_TRUE(record->Changed);
  EXPECT_EQ(record->FormattingStream, nullptr);
  Bridge().NoteDocChanged(nullptr);
  Bridge().DoAfterReadNote(d, d->ItemCount());  // past the end: nothing
  // Records only for the three note kinds, of the kind's class.
  for (int kind : {0, 4, -1}) EXPECT_EQ(Bridge().CreateNoteSRVData(kind), nullptr) << kind;
  for (int kind : {1, 2, 3}) {
    std::unique_ptr<TObject> made = Bridge().CreateNoteSRVData(kind);
    auto* r = dynamic_cast<TSRVNoteInfo*>(made.get());
    ASSERT_NE(r, nullptr) << kind;
    EXPECT_EQ(r->GetNoteKind(), kind);
  }
}

TEST_F(EngineBridge, AStepRecordedInTheHeaderIsUndoneFromTheActiveMainEditor) {
  Fill(Main, 1);
  Fill(Header, 1);
  TRVUndoList* mainUndo = Main->GetEditRVData()->UndoList.get();
  ASSERT_NE(mainUndo, nullptr);
  // Typing in the main editor while it is active: its own step, no placeholder.
  Main->SetSelectionBounds(0, 1, 0, 1);
  Main->InsertText(u"x");
  ASSERT_EQ(mainUndo->Count(), 1);
  EXPECT_EQ(dynamic_cast<TSRVUndoRedirect*>(mainUndo->LastStep()->Items(0)), nullptr);
  // Typing in the header while the main editor is active: one placeholder step in the main list.
  const TRVUnicodeString headerText = Header->GetRVData()->GetItemTextW(0);
  Header->SetSelectionBounds(0, 1, 0, 1);
  Header->InsertText(u"y");
  ASSERT_EQ(mainUndo->Count(), 2);
  ASSERT_EQ(mainUndo->LastStep()->Count(), 1);
  auto* redirect = dynamic_cast<TSRVUndoRedirect*>(mainUndo->LastStep()->Items(0));
  ASSERT_NE(redirect, nullptr);
  EXPECT_EQ(redirect->OtherEditor, Header);
  EXPECT_NE(Header->GetRVData()->GetItemTextW(0), headerText);
  // Undoing from the main editor undoes the header's typing.
  Main->Undo();
  EXPECT_EQ(Header->GetRVData()->GetItemTextW(0), headerText);
  EXPECT_EQ(mainUndo->Count(), 1);
  // While a header change is recorded as a step of the main editor, nothing is redirected.
  SRV->State().Include(srvs_NoUndoRedirect);
  Header->InsertText(u"z");
  EXPECT_EQ(mainUndo->Count(), 1);
}

TEST_F(EngineBridge, ALonePlaceholderGoesWhenTheOtherEditorDropsItsStep) {
  Fill(Main, 1);
  Fill(Header, 1);
  Header->SetSelectionBounds(0, 1, 0, 1);
  Header->InsertText(u"y");
  TRVUndoList* mainUndo = Main->GetEditRVData()->UndoList.get();
  ASSERT_EQ(mainUndo->Count(), 1);
  Bridge().DoOnDeleteLastUndo(Main);  // the active editor's own: kept
  EXPECT_EQ(mainUndo->Count(), 1);
  Bridge().DoOnDeleteLastUndo(Header);
  EXPECT_EQ(mainUndo->Count(), 0);
}

TEST_F(EngineBridge, AChangeOfTheHeaderIsAChangeOfTheMainDocument) {
  Fill(Main, 1);
  Fill(Header, 1);
  int changes = 0;
  SRV->OnChange = [&](TObject*) { ++changes; };
  Main->SetModified(false);
  Header->Change();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Main->GetModified());
  // Not while the control's data are not to be refreshed.
  SRV->State().Exclude(srvs_CanCallOnChange);
  Header->Change();
  EXPECT_EQ(changes, 1);
}

TEST_F(EngineBridge, APageNumberInTheEditedHeaderShowsThePageItIsEditedOn) {
  Header->AddNL(u"Page ", 0, 0);
  Header->GetRVData()->AddItem(u"", new TRVPageNumberItemInfo(Header->GetRVData()));
  Header->Format();
  TRVEditRVData* d = Header->GetEditRVData();
  const int fieldDrawItem = d->DrawItems->Count() - 1;
  auto widthOnPage = [&](int PageNo) {
    SRV->FPageNoEditor = PageNo;
    d->CaretDrawItemNo = fieldDrawItem;
    d->OnChangeCaretLine(0);
    return d->DrawItems->Get(fieldDrawItem)->Width;
  };
  // Only while the header is the editor being worked in.
  SRV->SetActive(Header);
  const int one = widthOnPage(1), many = widthOnPage(1000);
  EXPECT_GT(many, one);
  SRV->SetActive(Main);
  EXPECT_EQ(widthOnPage(1), many);
}

TEST_F(EngineBridge, ClearingTheMainDocumentMakesTheMainEditorActive) {
  Fill(Main, 1);
  SRV->SetActive(Header);
  Main->Clear();
  EXPECT_EQ(SRV->GetActiveEditor(), Main);
}

TEST_F(EngineBridge, ZoomsArePercentsForTheCurrentPageAndAScaleForThePageDrawn) {
  SRV->Pages.ZoomPercent = 200;
  EXPECT_DOUBLE_EQ(Bridge().GetDrawnPageZoomPercent(), 2.0);
  EXPECT_EQ(Bridge().GetCurrentPageZoomPercent(), 200);
}

TEST_F(EngineBridge, AnAnimatedRectangleIsVisibleOnlyOnAPageInsideTheClientArea) {
  Fill(Main, 3);
  Main->SetSelectionBounds(0, 0, 0, 0);
  Main->InsertText(u"x");
  ASSERT_GE(SRV->GetPageCount(), 1);
  double zoom = -1;
  TRect r(10, 10, 30, 30);
  EXPECT_TRUE(Bridge().IsAniRectVisible(Main, r, zoom));
  EXPECT_DOUBLE_EQ(zoom, 100.0);
  // Far above the first page: not visible, and the zoom is left alone.
  zoom = -1;
  r = TRect(10, -3000, 30, -2980);
  EXPECT_FALSE(Bridge().IsAniRectVisible(Main, r, zoom));
  EXPECT_DOUBLE_EQ(zoom, -1.0);
  // Rectangles of the paint copies are no page's.
  r = TRect(10, 10, 30, 30);
  EXPECT_FALSE(Bridge().IsAniRectVisible(SRV->RVNPaint, r, zoom));
}

TEST_F(EngineBridge, TheColourModeFollowsPrintingThenTheVisualStyles) {
  EXPECT_EQ(Main->GetRVData()->GetScreenColorMode(), rvcmColor);
  SRV->GetViewProperty()->SetUseVCLThemes(true);
  EXPECT_EQ(Main->GetRVData()->GetScreenColorMode(), rvcmVCLThemeColor);
  SRV->State().Include(srvs_Printing);
  EXPECT_EQ(Main->GetRVData()->GetScreenColorMode(), rvcmPrinterColor);
}

TEST(EngineBridgeAlone, ABridgeOutlivingItsControlAnswersPlainly) {
  std::shared_ptr<TRVSRVInterface> bridge;
  {
    TPanel host(nullptr);
    TSViroZereEdit srv(nullptr);
    srv.SetParent(&host);
    bridge = srv.GetSRVInterface();
  }
  EXPECT_EQ(bridge->GetSViroZereEdit(), nullptr);
  EXPECT_EQ(bridge->GetFormatCanvas(), nullptr);
  EXPECT_EQ(bridge->GetColorMode(), rvcmColor);
  EXPECT_EQ(bridge->CreateNoteSRVData(1), nullptr);
  EXPECT_EQ(bridge->GetActiveEditor(true), nullptr);
  bridge->DoOnRepaint(nullptr, rvrrInvalidate, false);
  bridge->DoOnAddUndo(nullptr);
  bridge->Paginate();
}

}  // namespace
