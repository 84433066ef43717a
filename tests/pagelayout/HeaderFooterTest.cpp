// Headers and footers of the page-layout editor: which variant a page shows, the band geometry,
// the variants as sub-documents of the main editor (storage in RTF and DOCX), editing them in
// place as one undo step of the main editor, and the undo of page-property changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/DLines.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVFieldItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SRVUndo.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "support/CommandOutput.h"

namespace {

std::string DocText(TCustomRVData* D) {
  std::string s;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (D->GetItem(i)->StyleNo >= 0) s += UnicodeToUtf8(D->GetItemTextW(i));
  return s;
}

// The control exposes what the tests need of its protected state.
class THeaderFooterSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  void SetNoteParent(TCustomViroZereEdit* E) { FCurrentNoteParentEditor = E; }
};

struct HeaderFooter : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<THeaderFooterSRV> SRV;
  TCustomViroZereEdit* Main = nullptr;
  TSRVPageProperty* PP = nullptr;
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<THeaderFooterSRV>(nullptr);
    SRV->SetParent(&Host);
    SRV->RefreshMarginUnit();
    Main = SRV->GetViroZereEdit();
    PP = SRV->GetPageProperty();
    Main->AddNL(u"Body", 0, 0);
    Main->Format();
  }
  TSRVSubDocumentRVData* Variant(TSRVHeaderFooterType T) { return SRV->GetSubDocuments()->GetItems(T); }
  // Puts text into a variant directly (as a reader would).
  void Fill(TSRVHeaderFooterType T, const TRVUnicodeString& Text, int Height = 20) {
    Variant(T)->Clear();
    Variant(T)->AddNL(Text, 0, 0);
    Variant(T)->SRVDocumentHeight = Height;
  }
  // Types at the end of the header editor's document.
  void TypeIntoHeader(const TRVUnicodeString& Text) {
    TCustomViroZereEdit* h = SRV->GetRVHeader();
    h->SetSelectionBounds(h->GetItemCount() - 1, h->GetRVData()->GetOffsAfterItem(h->GetItemCount() - 1),
                          h->GetItemCount() - 1, h->GetRVData()->GetOffsAfterItem(h->GetItemCount() - 1));
    h->InsertText(Text);
  }
};

TEST_F(HeaderFooter, EachPageShowsItsVariantAndCaption) {
  struct Case {
    bool Title, Facing;
    int Page;
    TSRVHeaderFooterType Header, Footer;
    const char16_t* Caption;
  } cases[] = {
      {true, false, 1, srvhftFirstPageHeader, srvhftFirstPageFooter, u"First Page Header"},
      {true, false, 3, srvhftNormalHeader, srvhftNormalFooter, u"Header"},
      {false, true, 1, srvhftNormalHeader, srvhftNormalFooter, u"Odd Page Header"},
      {false, true, 2, srvhftEvenPagesHeader, srvhftEvenPagesFooter, u"Even Page Header"},
      {false, true, 3, srvhftNormalHeader, srvhftNormalFooter, u"Odd Page Header"},
      {true, true, 1, srvhftFirstPageHeader, srvhftFirstPageFooter, u"First Page Header"},
      {true, true, 4, srvhftEvenPagesHeader, srvhftEvenPagesFooter, u"Even Page Header"},
      {false, false, 1, srvhftNormalHeader, srvhftNormalFooter, u"Header"},
      {false, false, 2, srvhftNormalHeader, srvhftNormalFooter, u"Header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Title) + std::to_string(c.Facing) + " page " + std::to_string(c.Page));
    PP->TitlePage = c.Title;
    PP->FacingPages = c.Facing;
    EXPECT_EQ(SRV->GetHeaderType(c.Page), c.Header);
    EXPECT_EQ(SRV->GetFooterType(c.Page), c.Footer);
    EXPECT_EQ(SRV->GetHeaderSubDoc(c.Page), Variant(c.Header));
    EXPECT_EQ(SRV->GetTexts()->GetHeaderTitle(c.Page), c.Caption);
  }
  // The small mappings, in the order of the variants.
  const int samplePages[6] = {1, 2, 3, 1, 2, 3};
  const TRVHFType kinds[6] = {rvhftFirstPage, rvhftEvenPages, rvhftNormal, rvhftFirstPage, rvhftEvenPages, rvhftNormal};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(GetHeaderFooterSamplePage(SRVHeaderFooterTypes[i]), samplePages[i]);
    EXPECT_EQ(HeaderFooterTypeToHFType(SRVHeaderFooterTypes[i]), kinds[i]);
    EXPECT_EQ(IsHeaderType(SRVHeaderFooterTypes[i]), i < 3);
  }
}

TEST_F(HeaderFooter, CaptionsChangeOnlyWithANewValue) {
  TSRVTexts* t = SRV->GetTexts();
  int changes = 0;
  t->OnSRVTextChanged = [&](TObject* Sender, TSRVTextItem Item) {
    EXPECT_EQ(Sender, SRV.get());
    EXPECT_EQ(Item, srvtiOddPageFooter);
    ++changes;
  };
  EXPECT_FALSE(t->IsTextStored(srvtiOddPageFooter));
  t->SetText(srvtiOddPageFooter, u"Odd Page Footer");
  t->SetText(srvtiOddPageFooter, u"Pied impair");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(t->IsTextStored(srvtiOddPageFooter));
  TSRVTexts copy(nullptr);
  copy.Assign(t);
  EXPECT_EQ(copy.GetText(srvtiOddPageFooter), u"Pied impair");
  EXPECT_FALSE(copy.IsTextStored(srvtiMainDocument));
}

TEST_F(HeaderFooter, HeaderSpaceFollowsHeightDistanceAndMargin) {
  PP->PageViewMode = false;
  // 40 pixels is 10.583 mm.
  PP->SetHeaderY(40 * 25.4L / 96);
  EXPECT_EQ(SRV->GetHeaderY100Pix(), 40);
  // An empty header editor does not hold page 1's variant: the stored height counts.
  Fill(srvhftNormalHeader, u"Head", 60);
  EXPECT_FALSE(SRV->IsH(1));
  EXPECT_EQ(SRV->GetHeaderOffs(1), 100);
  PP->SetTopMargin(120 * 25.4L / 96);
  SRV->RefreshMarginUnit();
  EXPECT_EQ(SRV->GetHeaderOffs(1), 120);
  // A variant of one empty text item is empty: only the margin.
  Fill(srvhftNormalHeader, u"", 500);
  EXPECT_EQ(SRV->GetHeaderOffs(1), 120);
  // Page view mode on a page 1200 pixels high: the distance is limited to 300, the room to 400.
  PP->PageViewMode = true;
  SRV->GetViewProperty()->PageHeight = 1200 * 25.4L / 96;
  SRV->RefreshMarginUnit();
  ASSERT_EQ(SRV->GetPageHeight100Pix(), 1200);
  PP->SetHeaderY(400 * 25.4L / 96);
  EXPECT_EQ(SRV->GetHeaderY100Pix(), 300);
  Fill(srvhftNormalHeader, u"Tall", 500);
  EXPECT_EQ(SRV->GetHeaderOffs(1), 400);
  // The pages take their room from the control.
  ASSERT_TRUE(SRV->Pages.HeaderOffs);
  EXPECT_EQ(SRV->Pages.HeaderOffs(1), 400);
  // Without a header editor, or with the band hidden, every page has the top margin.
  PP->HeaderVisible = false;
  EXPECT_EQ(SRV->GetHeaderOffs(1), 120);
  PP->HeaderVisible = true;
  SRV->SetRVHeader(nullptr);
  EXPECT_EQ(SRV->GetRVHeader(), nullptr);
  EXPECT_EQ(SRV->GetHeaderOffs(1), 120);
  // The footer alike, from the bottom margin.
  Fill(srvhftNormalFooter, u"Foot", 10);
  PP->SetFooterY(40 * 25.4L / 96);
  EXPECT_EQ(SRV->GetFooterOffs(1), SRV->GetBottomMargin100Pix());
  Fill(srvhftNormalFooter, u"Foot", 90);
  EXPECT_EQ(SRV->GetFooterOffs(1), 130);
}

TEST_F(HeaderFooter, VariantsAreTheMainEditorsHeadersAndFooters) {
  EXPECT_EQ(Main->GetFirstPageHeaderRVData(), Variant(srvhftFirstPageHeader));
  EXPECT_EQ(Main->GetEvenPagesHeaderRVData(), Variant(srvhftEvenPagesHeader));
  EXPECT_EQ(Main->GetHeaderRVData(), Variant(srvhftNormalHeader));
  EXPECT_EQ(Main->GetFooterRVData(), Variant(srvhftNormalFooter));
  // A variant answers its root questions from the main document.
  EXPECT_EQ(Variant(srvhftNormalHeader)->GetAbsoluteRootData(), Main->GetRVData());
  EXPECT_EQ(Variant(srvhftNormalHeader)->GetScaleViroZereInterface(), SRV->GetSRVInterface());
  EXPECT_EQ(Variant(srvhftNormalHeader)->GetDocParameters(true), nullptr);
  PP->HeaderVisible = false;
  SRV->GetSubDocuments()->UpdateMainEditor();
  EXPECT_EQ(Main->GetHeaderRVData(), nullptr);
  EXPECT_EQ(Main->GetFirstPageHeaderRVData(), nullptr);
  EXPECT_EQ(Main->GetFooterRVData(), Variant(srvhftNormalFooter));
  // Another main editor takes the variants; the previous one gives them up.
  PP->HeaderVisible = true;
  TViroZereEdit other(&Host);
  other.SetParent(&Host);
  other.SetStyle(SRV->GetInternalRVStyle());
  SRV->SetExternalRV(&other);
  EXPECT_EQ(other.GetHeaderRVData(), Variant(srvhftNormalHeader));
  EXPECT_EQ(Main->GetHeaderRVData(), nullptr);
  SRV->SetExternalRV(nullptr);
  EXPECT_EQ(other.GetHeaderRVData(), nullptr);
  EXPECT_EQ(Main->GetHeaderRVData(), Variant(srvhftNormalHeader));
  // The program's editor outlives the control: it keeps no variant of the freed control.
  {
    THeaderFooterSRV short_lived(nullptr);
    short_lived.SetParent(&Host);
    short_lived.SetExternalRV(&other);
    EXPECT_NE(other.GetHeaderRVData(), nullptr);
  }
  EXPECT_EQ(other.GetHeaderRVData(), nullptr);
  EXPECT_EQ(other.GetFooterRVData(), nullptr);
  other.Clear();
}

TEST_F(HeaderFooter, VariantsTravelWithTheDocumentInRVFAndRTF) {
  Fill(srvhftFirstPageHeader, u"First");
  Fill(srvhftEvenPagesFooter, u"Even foot");
  Fill(srvhftNormalHeader, u"Normal");
  // The header being edited goes with a save that happens meanwhile.
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TypeIntoHeader(u" edited");
  SRV->StoreSubDocumentsBeforeSaving(Main);
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Normal edited");
  for (const char* format : {"RVF", "RTF"}) {
    SCOPED_TRACE(format);
    TMemoryStream ms;
    THeaderFooterSRV other(nullptr);
    other.SetParent(&Host);
    TCustomViroZereEdit* main2 = other.GetViroZereEdit();
    if (std::string(format) == "RVF") {
      ASSERT_TRUE(Main->SaveRVFToStream(&ms, false));
      ms.SetPosition(0);
      ASSERT_TRUE(main2->LoadRVFFromStream(&ms));
    } else {
      ASSERT_TRUE(Main->SaveRTFToStream(&ms, false));
      ms.SetPosition(0);
      TRVRTFReaderProperties reader(main2->GetRVData());
      ASSERT_EQ(reader.ReadFromStream(&ms, main2->GetRVData(), false), rtf_ec_OK);
    }
    TSRVSubDocuments* v = other.GetSubDocuments();
    EXPECT_EQ(DocText(v->GetItems(srvhftFirstPageHeader)), "First");
    EXPECT_EQ(DocText(v->GetItems(srvhftEvenPagesFooter)), "Even foot");
    EXPECT_EQ(DocText(v->GetItems(srvhftNormalHeader)), "Normal edited");
    EXPECT_TRUE(v->GetItems(srvhftNormalFooter)->IsEmpty());
  }
}

TEST_F(HeaderFooter, TransfersKeepStylesAndStoreOnlyChanges) {
  // The variant uses a second, bold text style.
  TRVStyle* st = Variant(srvhftNormalHeader)->GetRVStyle();
  TFontInfo* bold = st->TextStyles()->Add();
  bold->Style = TFontStyles{fsBold};
  Variant(srvhftNormalHeader)->Clear();
  Variant(srvhftNormalHeader)->AddNL(u"Bold head", 1, 0);
  SRV->GetSubDocuments()->SaveToSRV(srvhftNormalHeader, false, true);
  auto* h = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(SRV->GetRVHeader());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DocText(h->GetRVData()), "Bold head");
  EXPECT_EQ(h->GetStyle()->TextStyles()->Count(), 2);
  EXPECT_EQ(h->GetRVData()->GetItem(0)->StyleNo, 1);
  EXPECT_FALSE(h->FModified2);
  // The layout went into the cache; a paint load reads it back without formatting again.
  const std::int64_t cached = Variant(srvhftNormalHeader)->FormattingStream->GetSize();
  EXPECT_GT(cached, 0);
  SRV->GetSubDocuments()->SaveToSRV(srvhftNormalHeader, true, true);
  EXPECT_EQ(SRV->RVHFPaint->GetStyle(), st);
  EXPECT_EQ(DocText(SRV->RVHFPaint->GetRVData()), "Bold head");
  EXPECT_EQ(Variant(srvhftNormalHeader)->FormattingStream->GetSize(), cached);
  // Nothing changed: nothing stored (the cache stays).
  SRV->GetSubDocuments()->LoadFromSRV(srvhftNormalHeader);
  EXPECT_EQ(Variant(srvhftNormalHeader)->FormattingStream->GetSize(), cached);
  // A change, even after the engine cleared Modified, is stored with its styles.
  TypeIntoHeader(u"!");
  h->SetModified(false);
  EXPECT_TRUE(h->FModified2);
  SRV->GetSubDocuments()->LoadFromSRV(srvhftNormalHeader);
  EXPECT_FALSE(h->FModified2);
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Bold head!");
  EXPECT_EQ(Variant(srvhftNormalHeader)->GetItem(0)->StyleNo, 1);
  EXPECT_EQ(st->TextStyles()->Count(), 2);
  EXPECT_EQ(Variant(srvhftNormalHeader)->FormattingStream->GetSize(), 0);
  EXPECT_EQ(Variant(srvhftNormalHeader)->SRVDocumentHeight, h->GetDocumentHeight());
  // An editor of another class cannot be stored.
  TViroZereEdit plain(&Host);
  plain.SetParent(&Host);
  plain.SetStyle(SRV->GetInternalRVStyleHeader());
  SRV->SetRVHeader(&plain);
  EXPECT_THROW(SRV->GetSubDocuments()->LoadFromSRV(srvhftNormalHeader), EInvalidCast);
  SRV->SetRVHeader(nullptr);
}

TEST_F(HeaderFooter, VariantsConvertUnitsAndShareTheMainTemplates) {
  for (TSRVHeaderFooterType t : SRVHeaderFooterTypes) {
    TRVStyle* st = Variant(t)->GetRVStyle();
    EXPECT_EQ(st->GetMainRVStyle(), Main->GetStyle());
    EXPECT_EQ(st->TextStyles()->Count(), 1);
    EXPECT_EQ(st->ParaStyles()->Count(), 1);
  }
  TRVStyle* st = Variant(srvhftEvenPagesFooter)->GetRVStyle();
  st->ParaStyles()->Items(0)->FirstIndent = 10;
  SRV->GetSubDocuments()->ConvertToDifferentUnits(rvstuTwips);
  EXPECT_EQ(st->Units, rvstuTwips);
  EXPECT_EQ(st->ParaStyles()->Items(0)->FirstIndent, 150);
  // Converting to the units a sheet has already changes nothing.
  SRV->GetSubDocuments()->ConvertToDifferentUnits(rvstuTwips);
  EXPECT_EQ(st->ParaStyles()->Items(0)->FirstIndent, 150);
  Variant(srvhftNormalHeader)->FormattingStream->Write("x", 1);
  SRV->GetSubDocuments()->InvalidateFormattingStreams();
  EXPECT_EQ(Variant(srvhftNormalHeader)->FormattingStream->GetSize(), 0);
}

TEST_F(HeaderFooter, LeavingAnEditedHeaderIsOneUndoStepOfTheMainEditor) {
  Fill(srvhftNormalHeader, u"Old");
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  EXPECT_FALSE(SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(SRV->GetActiveEditor(), SRV->GetRVHeader());
  EXPECT_EQ(DocText(SRV->GetRVHeader()->GetRVData()), "Old");
  TypeIntoHeader(u" new");
  TypeIntoHeader(u" text");
  const int steps = Main->GetEditRVData()->UndoList->Count();
  ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  EXPECT_EQ(SRV->GetActiveEditor(), Main);
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), steps + 1);
  EXPECT_EQ(Main->UndoAction(), rvutSubDoc);
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Old new text");
  // The header keeps no step of its own: it answers with the main editor's.
  EXPECT_EQ(SRV->GetRVHeader()->GetEditRVData()->UndoList->Count(), 0);
  EXPECT_EQ(SRV->GetRVHeader()->UndoAction(), rvutSubDoc);
  Main->Undo();
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Old");
  Main->Redo();
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Old new text");
  // Entering and leaving without a change adds nothing.
  const int after = Main->GetEditRVData()->UndoList->Count();
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), after);
  // With the band hidden, the header cannot be entered.
  PP->HeaderVisible = false;
  EXPECT_FALSE(SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(SRV->GetActiveEditor(), Main);
}

TEST_F(HeaderFooter, AMessageStartsEditingTheEditorItNames) {
  Fill(srvhftNormalHeader, u"Head");
  Fill(srvhftNormalFooter, u"Foot");
  auto start = [&](const void* Editor) { SRV->Perform(SRV_STARTEDITING, 0, reinterpret_cast<LPARAM>(Editor)); };
  TViroZereEdit stranger(nullptr);
  int notAnEditor = 0;
  const struct {
    const void* Sent;
    TCustomViroZereEdit* Active;  // nil: the one active before
  } cases[] = {{SRV->GetRVHeader(), SRV->GetRVHeader()},
               {SRV->GetRVFooter(), SRV->GetRVFooter()},
               {&stranger, nullptr},
               {&notAnEditor, nullptr},
               {nullptr, nullptr},
               {Main, Main}};
  for (const auto& c : cases) {
    TCustomViroZereEdit* before = SRV->GetActiveEditor();
    start(c.Sent);
    EXPECT_EQ(SRV->GetActiveEditor(), c.Active ? c.Active : before);
  }
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Head");
}

TEST_F(HeaderFooter, AnEmptyHeaderCanBeTypedInto) {
  ASSERT_TRUE(Variant(srvhftNormalHeader)->IsEmpty());
  const auto saved = [&] {
    TRVMemoryStream s;
    EXPECT_TRUE(Main->SaveRVFToStream(&s, /*SelectionOnly=*/false));
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  };
  const std::string start = saved();
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TypeIntoHeader(u"New header");
  ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "New header");
  EXPECT_GT(Variant(srvhftNormalHeader)->SRVDocumentHeight, 0);
  EXPECT_EQ(Main->UndoAction(), rvutSubDoc);
  const std::string typed = saved();
  Main->Undo();
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "");
  // Undone, the header is as empty as it was: no empty paragraph stands in it.
  EXPECT_EQ(Variant(srvhftNormalHeader)->ItemCount(), 0);
  EXPECT_EQ(saved(), start);
  Main->Redo();
  EXPECT_EQ(saved(), typed);
}

TEST_F(HeaderFooter, MovingToAnotherVariantCommitsAndKeepsTheEdits) {
  PP->FacingPages = true;
  Fill(srvhftNormalHeader, u"Odd");
  Fill(srvhftEvenPagesHeader, u"Even");
  SRV->FCurrentPage = 1;
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TypeIntoHeader(u" edited");
  const int steps = Main->GetEditRVData()->UndoList->Count();
  // The header of page 2 while the odd header is being edited.
  SRV->FCurrentPage = 2;
  EXPECT_FALSE(SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(SRV->CurHType, srvhftEvenPagesHeader);
  EXPECT_EQ(DocText(SRV->GetRVHeader()->GetRVData()), "Even");
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Odd edited");
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), steps + 1);
  // The even header's edits make a step of their own.
  TypeIntoHeader(u" too");
  ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), steps + 2);
  EXPECT_EQ(DocText(Variant(srvhftEvenPagesHeader)), "Even too");
  Main->Undo();
  EXPECT_EQ(DocText(Variant(srvhftEvenPagesHeader)), "Even");
  Main->Undo();
  EXPECT_EQ(DocText(Variant(srvhftNormalHeader)), "Odd");
}

TEST_F(HeaderFooter, PagePropertyChangesAreUndoneAndRedone) {
  const int steps = Main->GetEditRVData()->UndoList->Count();
  SRV->SetFloatPropertyEd(srvfpPPLeftMargin, 20, true);
  SRV->SetFloatPropertyEd(srvfpPPLeftMargin, 20, true);
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), steps + 1);
  EXPECT_EQ(Main->UndoAction(), rvutLayout);
  EXPECT_NEAR(static_cast<double>(PP->GetLeftMargin()), 20, 1e-12);
  EXPECT_EQ(SRV->GetLeftMargin100Pix(), 76);
  Main->Undo();
  EXPECT_NEAR(static_cast<double>(PP->GetLeftMargin()), 35, 1e-12);
  EXPECT_EQ(SRV->GetLeftMargin100Pix(), 132);
  EXPECT_EQ(Main->RedoAction(), rvutLayout);
  Main->Redo();
  EXPECT_NEAR(static_cast<double>(PP->GetLeftMargin()), 20, 1e-12);
  // Orientation without reformatting: the page write does not call the main editor's Change.
  Main->SetModified(false);
  SRV->SetIntPropertyEd(srvipPPOrientation, 1, false);
  EXPECT_EQ(PP->GetOrientation(), poLandscape);
  EXPECT_FALSE(Main->GetModified());
  EXPECT_TRUE(SRV->State().Contains(srvs_CanCallOnChange));
  EXPECT_FALSE(Main->GetRVData()->State.Contains(rvstSkipFormatting));
  Main->Undo();
  EXPECT_EQ(PP->GetOrientation(), poPortrait);
  // The switches, as integers.
  SRV->SetIntPropertyEd(srvipPPTitlePage, 1, false);
  EXPECT_TRUE(PP->TitlePage);
  EXPECT_EQ(SRV->GetIntPropertyValue(srvipPPTitlePage), 1);
  Main->Undo();
  EXPECT_FALSE(PP->TitlePage);
  // A read-only main editor: nothing changes, no step.
  Main->SetReadOnly(true);
  const int before = Main->GetEditRVData()->UndoList->Count();
  SRV->SetFloatPropertyEd(srvfpPPTopMargin, 10, true);
  EXPECT_NEAR(static_cast<double>(PP->GetTopMargin()), 25, 1e-12);
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), before);
}

TEST_F(HeaderFooter, PlaceholdersAndOwnersReachTheRealStep) {
  SRV->SetFloatPropertyEd(srvfpPPRightMargin, 30, true);
  auto* header = SRV->GetRVHeader();
  TRVEditRVData* hd = header->GetEditRVData();
  // udNone: nothing at all; an undo limit of 0: no placeholder.
  AddUndoRedirect(hd, Main, udNone);
  EXPECT_EQ(hd->UndoList->Count(), 0);
  header->SetUndoLimit(0);
  AddUndoRedirect(hd, Main, udUndo);
  EXPECT_EQ(hd->UndoList->Count(), 0);
  header->SetUndoLimit(-1);
  AddUndoRedirect(hd, Main, udUndo);
  EXPECT_EQ(header->UndoAction(), rvutModifyItem);
  header->Undo();
  EXPECT_NEAR(static_cast<double>(PP->GetRightMargin()), 15, 1e-12);
  // A note editor without a step of its own answers from the editor holding the note, and
  // undoes there with that editor active.
  SRV->SetFloatPropertyEd(srvfpPPRightMargin, 25, true);
  TCustomViroZereEdit* note = SRV->GetInternalNoteEditor();
  note->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& R) {
    R = SRV->GetSRVInterface();
  };
  SRV->SetNoteParent(Main);
  EXPECT_TRUE(note->HasOwnerItemInMainDoc());
  EXPECT_EQ(note->UndoAction(), rvutLayout);
  EXPECT_EQ(note->UndoName(), Main->UndoName());
  note->Undo();
  EXPECT_EQ(SRV->GetActiveEditor(), Main);
  EXPECT_NEAR(static_cast<double>(PP->GetRightMargin()), 15, 1e-12);
  // Not hosted: the engine's own owner (itself), so nothing to fall back on.
  note->OnGetScaleViroZereInterface = nullptr;
  EXPECT_EQ(note->UndoAction(), rvutNone);
  // A placeholder for a step of the note editor outlives the editor when the note closes: undoing
  // it then does nothing.
  AddUndoRedirect(Main->GetEditRVData(), note, udUndo);
  EXPECT_EQ(Main->UndoAction(), rvutModifyItem);
  SRV->ReleaseNoteEditor();
  ASSERT_EQ(SRV->GetInternalRVN(), nullptr);
  Main->Undo();
  EXPECT_NEAR(static_cast<double>(PP->GetRightMargin()), 15, 1e-12);
}

// A placeholder whose editor has no step left: undoing it hands nothing back to the editor
// performing it (which would perform the placeholder again inside itself and free it while it
// runs), and a placeholder whose note editor was freed forgets that editor.
TEST_F(HeaderFooter, APlaceholderWithoutItsStepUndoesNothingElse) {
  SRV->SetFloatPropertyEd(srvfpPPRightMargin, 30, /*AutoReformat=*/true);
  // A note editor without a step of its own answers Undo from the editor holding the note.
  TCustomViroZereEdit* note = SRV->GetInternalNoteEditor();
  note->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& R) {
    R = SRV->GetSRVInterface();
  };
  SRV->SetNoteParent(Main);
  AddUndoRedirect(Main->GetEditRVData(), note, udUndo);
  ASSERT_EQ(Main->UndoAction(), rvutModifyItem);
  Main->Undo();
  EXPECT_EQ(Main->UndoAction(), rvutLayout) << "the page step is still there";
  EXPECT_NEAR(static_cast<double>(PP->GetRightMargin()), 30, 1e-12);
  Main->Undo();
  EXPECT_NEAR(static_cast<double>(PP->GetRightMargin()), 15, 1e-12);

  AddUndoRedirect(Main->GetEditRVData(), note, udUndo);
  auto* redirect = dynamic_cast<TSRVUndoRedirect*>(Main->GetEditRVData()->UndoList->LastStep()->Items(0));
  ASSERT_NE(redirect, nullptr);
  EXPECT_EQ(redirect->OtherEditor, note);
  SRV->SetNoteParent(nullptr);
  SRV->ReleaseNoteEditor();
  EXPECT_EQ(redirect->OtherEditor, nullptr);
  Main->Undo();
  EXPECT_EQ(Main->UndoAction(), rvutNone);
}

TEST_F(HeaderFooter, TheEditorUnderAPointIsActivatedByADoubleClick) {
  SRV->SetBounds(0, 0, 800, 600);
  for (int i = 0; i < 5; ++i) Main->AddNL(u"Body text", 0, 0);
  SRV->Format();
  Fill(srvhftNormalHeader, u"Head", 30);
  Fill(srvhftNormalFooter, u"Foot", 30);
  const TRect r = SRV->Pages.GetPageClientRect(1);
  const TPoint inHeader(r.Left + 200, r.Top + 5), inFooter(r.Left + 200, r.Bottom - 5);
  const TPoint inBody(r.Left + 200, r.Top + (r.Bottom - r.Top) / 2);
  // A single click while the main text is edited names the header without loading it.
  EXPECT_EQ(SRV->GetEditorAt(inHeader.X, inHeader.Y, true, false), SRV->GetRVHeader());
  EXPECT_EQ(SRV->GetActiveEditor(), Main);
  EXPECT_EQ(DocText(SRV->GetRVHeader()->GetRVData()), "");
  EXPECT_EQ(SRV->GetEditorAt(inBody.X, inBody.Y, true, false), Main);
  // A double click loads the page's variant.
  EXPECT_EQ(SRV->GetEditorAt(inHeader.X, inHeader.Y, true, true), SRV->GetRVHeader());
  EXPECT_EQ(DocText(SRV->GetRVHeader()->GetRVData()), "Head");
  EXPECT_EQ(SRV->GetEditorAt(inFooter.X, inFooter.Y, true, true), SRV->GetRVFooter());
  EXPECT_EQ(DocText(SRV->GetRVFooter()->GetRVData()), "Foot");
  EXPECT_EQ(SRV->GetEditorType(SRV->GetRVFooter()), srvrveFooter);
  EXPECT_EQ(SRV->GetEditorType(SRV->GetInternalNoteEditor()), srvrveMain);
  // The page of a position: the first and the last paragraph of a long text.
  for (int i = 0; i < 200; ++i) Main->AddNL(u"More body text to fill the pages", 0, 0);
  SRV->Format();
  ASSERT_GT(SRV->GetPageCount(), 2);
  EXPECT_EQ(SRV->GetPageNo(Main->GetRVData(), 0, 0), 1);
  const int last = Main->GetItemCount() - 1;
  EXPECT_EQ(SRV->GetPageNo(Main->GetRVData(), last, Main->GetRVData()->GetOffsAfterItem(last)), SRV->GetPageCount());
  EXPECT_EQ(SRV->GetPageNo(nullptr, 0, 0), 0);
  // Off the pages: none.
  EXPECT_EQ(SRV->GetEditorAt(r.Right + 3, r.Top + 5, true, false), nullptr);
  // A hidden header band: the point belongs to the main text.
  PP->HeaderVisible = false;
  EXPECT_EQ(SRV->GetEditorAt(inHeader.X, inHeader.Y, true, true), Main);
}

// The rows of R (within the bitmap) that hold a dark pixel.
std::vector<int> DarkRows(TBitmap& B, int Left, int Right) {
  B.Flush();
  std::vector<int> rows;
  for (int y = 0; y < B.GetHeight(); ++y)
    for (int x = Left; x < Right; ++x) {
      const TColor c = B.GetPixel(x, y);
      if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100) {
        rows.push_back(y);
        break;
      }
    }
  return rows;
}

TEST_F(HeaderFooter, BandsAreDrawnInsideTheirRoomOnThePage) {
  SRV->SetBounds(0, 0, 800, 600);
  SRV->Format();
  // Breaks (lines drawn with a pen) stand for the bands' content.
  for (TSRVHeaderFooterType t : {srvhftNormalHeader, srvhftNormalFooter}) {
    Variant(t)->Clear();
    Variant(t)->AddBreak(3, rvbsLine, clBlack);
    Variant(t)->AddBreak(3, rvbsLine, clBlack);
  }
  SRV->LoadHeaderFooterEditors();
  Variant(srvhftNormalHeader)->SRVDocumentHeight = SRV->GetRVHeader()->GetDocumentHeight();
  TBitmap page(SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix());
  page.GetCanvas()->Brush().SetColor(clWhite);
  page.GetCanvas()->FillRect(TRect(0, 0, page.GetWidth(), page.GetHeight()));
  SRV->DrawPageHeaderFooter(1, page.GetCanvas(), false, false, false);
  const std::vector<int> rows = DarkRows(page, 0, page.GetWidth());
  ASSERT_FALSE(rows.empty());
  const int headerTop = SRV->GetHeaderY100Pix(), headerBottom = SRV->GetHeaderOffs(1);
  const int footerTop = SRV->GetPageHeight100Pix() - SRV->GetFooterOffs(1);
  const int footerBottom = SRV->GetPageHeight100Pix() - SRV->GetFooterY100Pix();
  int inHeader = 0, inFooter = 0;
  for (int y : rows) {
    SCOPED_TRACE(y);
    const bool h = y >= headerTop && y < headerBottom, f = y >= footerTop && y < footerBottom;
    EXPECT_TRUE(h || f);
    inHeader += h;
    inFooter += f;
  }
  EXPECT_GT(inHeader, 3);
  EXPECT_GT(inFooter, 3);
  // The text starts at the page's left margin.
  EXPECT_TRUE(DarkRows(page, 0, SRV->GetLeftMargin100Pix()).empty());
  EXPECT_FALSE(DarkRows(page, SRV->GetLeftMargin100Pix(), SRV->GetLeftMargin100Pix() + 40).empty());
  // With mirrored margins an even page's bands start at its own (the narrower) left margin.
  Main->GetDocParameters()->MirrorMargins = true;
  SRV->Format();
  const int even = SRV->Pages.GetLeftMargin100Pix(2);
  ASSERT_LT(even, SRV->GetLeftMargin100Pix());
  page.GetCanvas()->FillRect(TRect(0, 0, page.GetWidth(), page.GetHeight()));
  SRV->DrawPageHeaderFooter(2, page.GetCanvas(), false, false, false);
  EXPECT_TRUE(DarkRows(page, 0, even).empty());
  EXPECT_FALSE(DarkRows(page, even, even + 40).empty());
}

// A change of the left margin or of the orientation lays the header and the footer out again in
// the new margin and text width: drawn, they start at the new margin.
TEST_F(HeaderFooter, BandsFollowAChangeOfTheMarginsAndOfTheOrientation) {
  SRV->SetBounds(0, 0, 800, 600);
  SRV->SetUnitsProgram(rvuCentimeters);
  Fill(srvhftNormalHeader, u"Head");
  Fill(srvhftNormalFooter, u"Foot");
  SRV->Format();
  SRV->LoadHeaderFooterEditors();
  auto firstLeft = [](TCustomViroZereEdit* E) { return E->GetRVData()->DrawItems->Get(0)->Left; };
  auto drawnLeft = [&] {
    TBitmap page(SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix());
    page.GetCanvas()->Brush().SetColor(clWhite);
    page.GetCanvas()->FillRect(TRect(0, 0, page.GetWidth(), page.GetHeight()));
    SRV->DrawPageHeaderFooter(1, page.GetCanvas(), /*ForMetafile=*/false, /*Printing=*/false,
                              /*UseWordPainters=*/false);
    page.Flush();
    int left = -1;
    for (int y = 0; y < page.GetHeight(); ++y)
      for (int x = 0; x < (left < 0 ? page.GetWidth() : left); ++x)
        if ((page.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) left = x;
    return left;
  };
  const int before = drawnLeft();
  ASSERT_GE(before, SRV->GetLeftMargin100Pix());
  struct Step {
    const char* Name;
    std::function<void()> Change;
  } const steps[] = {
      {"left margin 2 cm", [&] { PP->SetLeftMargin(2); }},
      {"landscape", [&] { PP->SetOrientation(poLandscape); }},
      {"left margin 4 cm", [&] { PP->SetLeftMargin(4); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    const int width = SRV->GetRVHeader()->GetMaxTextWidth();
    s.Change();
    const int margin = SRV->GetLeftMargin100Pix();
    for (TCustomViroZereEdit* e : {SRV->GetRVHeader(), SRV->GetRVFooter()}) {
      EXPECT_EQ(e->GetLeftMargin(), margin);
      EXPECT_EQ(firstLeft(e), margin);
    }
    EXPECT_NE(SRV->GetRVHeader()->GetMaxTextWidth(), width);
    EXPECT_EQ(drawnLeft() - margin, before - 132) << "drawn from " << drawnLeft() << ", the margin at " << margin;
  }
}

// The RTF that LibreOffice writes for a document with a title page: page 1 shows the first-page
// variants, the pages after it the normal ones; an RTF with facing pages adds the even-pages
// variants on pages 2 and 4.
TEST_F(HeaderFooter, RTFVariantsShowOnPagesOneToFour) {
  struct Sample {
    const char* File;
    bool Title, Facing;
    const char* Headers[4];
    const char* Footers[4];
  } samples[] = {
      {"title_facing.rtf",
       true,
       false,
       {"Title page header", "Odd page header", "Odd page header", "Odd page header"},
       {"Title page footer", "Odd page footer", "Odd page footer", "Odd page footer"}},
      {"facing_title.rtf",
       true,
       true,
       {"Title page header", "Even page header", "Odd page header", "Even page header"},
       {"Title page footer", "Even page footer", "Odd page footer", "Even page footer"}},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.File);
    const std::filesystem::path path = std::filesystem::path(TAVRELO_TEST_DATA) / "pagelayout" / s.File;
    Main->Clear();
    // Read with the RTF library's reader (the control's own reading defaults are not installed
    // here); the variants receive the headers and footers as the main editor's registered ones.
    TRVRTFReaderProperties reader(Main->GetRVData());
    reader.SetReadDocParameters(true);
    ASSERT_EQ(reader.ReadFromFile(Utf8ToUnicode(path.string()), Main->GetRVData(), false), rtf_ec_OK);
    // The page settings come from the document's parameters.
    TRVDocParameters* dp = Main->GetDocParameters();
    EXPECT_EQ(dp->TitlePage, s.Title);
    EXPECT_EQ(dp->FacingPages, s.Facing);
    PP->TitlePage = dp->TitlePage;
    PP->FacingPages = dp->FacingPages;
    // What the bridge does after a load: the header and footer editors hold their variants again.
    SRV->LoadHeaderFooterEditors();
    for (int page = 1; page <= 4; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(DocText(SRV->GetHeaderSubDoc(page)), s.Headers[page - 1]);
      EXPECT_EQ(DocText(SRV->GetFooterSubDoc(page)), s.Footers[page - 1]);
      TCustomViroZereEdit* painter = SRV->PrepareHeaderFooterPaintEditor(page, true);
      ASSERT_NE(painter, nullptr);
      EXPECT_EQ(DocText(painter->GetRVData()), s.Headers[page - 1]);
    }
  }
}

TEST_F(HeaderFooter, DocxSavedAfterAHeaderEditCarriesIt) {
  Fill(srvhftNormalHeader, u"Plain");
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TypeIntoHeader(u" and edited");
  ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  const std::string path = (std::filesystem::temp_directory_path() /
                           ("tavrelo_plhf_header_" + std::to_string(::getpid()) + ".docx"))
                              .string();
  ASSERT_TRUE(Main->SaveDocX(Utf8ToUnicode(path), false));
  // The header part holds the text whatever reads it.
  const std::string out = RunForOutput("unzip -p '" + path + "' word/header.xml 2>/dev/null");
  EXPECT_NE(out.find("Plain and edited"), std::string::npos) << out;
  // python-docx reads it as the section's header.
  const char* py = nullptr;
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(candidate) + " -c 'import docx' >/dev/null 2>&1").c_str()) == 0) {
      py = candidate;
      break;
    }
  if (!py) {
    std::printf("python-docx is not installed: the header is not read back by it\n");
  } else {
    const std::string cmd = std::string(py) +
                            " -c \"import docx,sys;print(docx.Document(sys.argv[1]).sections[0].header.paragraphs[0]."
                            "text)\" '" +
                            path + "'";
    int status = -1;
    const std::string text = RunForOutput(cmd, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "Plain and edited\n");
  }
  std::filesystem::remove(path);
}

// A page-count field in a footer is saved with the number of pages the editor made as its result.
TEST_F(HeaderFooter, PageCountFieldsAreSavedWithThePageCount) {
  TSRVSubDocumentRVData* footer = Variant(srvhftNormalFooter);
  footer->Clear();
  footer->AddNL(u"of ", 0, 0);
  footer->AddItem(u"", std::make_unique<TRVPageCountItemInfo>(footer, rvpntDefault, 0));
  footer->SRVDocumentHeight = 20;
  for (const char* text : {"Two", "Three"}) {
    Main->AddNL(Utf8ToUnicode(text), 0, 0);
    Main->GetRVData()->GetItem(Main->GetItemCount() - 1)->SetPageBreakBefore(/*Value=*/true);
  }
  Main->Format();
  SRV->Format();
  SRV->FinishPagination();
  ASSERT_EQ(SRV->GetPageCount(), 3);
  TMemoryStream ms;
  ASSERT_TRUE(Main->SaveRTFToStream(&ms, /*SelectionOnly=*/false));
  const std::string rtf(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
  const std::size_t field = rtf.find("NUMPAGES");
  ASSERT_NE(field, std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("{\\fldrslt {", field), rtf.find("{\\fldrslt {3}}", field)) << rtf;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tavrelo_plhf_numpages_" + std::to_string(::getpid()) + ".docx"))
          .string();
  ASSERT_TRUE(Main->SaveDocX(Utf8ToUnicode(path), /*SelectionOnly=*/false));
  const std::string xml = RunForOutput("unzip -p '" + path + "' word/footer.xml 2>/dev/null");
  std::remove(path.c_str());
  EXPECT_NE(xml.find("NUMPAGES"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<w:t>3</w:t>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<w:t>?</w:t>"), std::string::npos) << xml;
}

}  // namespace
