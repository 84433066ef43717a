#include "formats/rtf/RVRTFProps.h"

#include <algorithm>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVNonTextItems.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/rtf/RVRTFListTables.h"
#include "platform/base/Ownership.h"
#include "platform/base/SysUtils.h"

namespace rvrtfprops_detail {

// Thrown to end a read silently when protected content refused the first item; the parser
// answers it as rtf_ec_Exception like any data error.
TAVRELO_EXCEPTION(ERTFInsertRefused, EViroZereError)

}  // namespace rvrtfprops_detail

// ---- creation and options ------------------------------------------------------------------------------

TRVRTFReaderProperties::TRVRTFReaderProperties(TCustomRVData* ARVData) : RVData(ARVData) {}

TRVRTFReaderProperties::~TRVRTFReaderProperties() = default;

void TRVRTFReaderProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TRVRTFReaderProperties*>(Source);
  if (!src) {
    TCustomRVRTFReaderProperties::Assign(Source);
    return;
  }
  FUnicodeMode = src->FUnicodeMode;
  FTextStyleMode = src->FTextStyleMode;
  FParaStyleMode = src->FParaStyleMode;
  FIgnorePictures = src->FIgnorePictures;
  FIgnoreNotes = src->FIgnoreNotes;
  FIgnoreSequences = src->FIgnoreSequences;
  FIgnoreTables = src->FIgnoreTables;
  FIgnoreFields = src->FIgnoreFields;
  FSkipHiddenText = src->FSkipHiddenText;
  FParaStyleNo = src->FParaStyleNo;
  FTextStyleNo = src->FTextStyleNo;
  FUseHypertextStyles = src->FUseHypertextStyles;
  FLineBreaksAsParagraphs = src->FLineBreaksAsParagraphs;
  FExtractMetafileBitmaps = src->FExtractMetafileBitmaps;
  FConvertHighlight = src->FConvertHighlight;
  JoinRunsAsRead = src->JoinRunsAsRead;
}

void TRVRTFReaderProperties::SetTextStyleNo(int Value) {
  if (Value < 0) throw EViroZereError("Value must not be negative");
  SetOption(FTextStyleNo, Value);
}

void TRVRTFReaderProperties::SetParaStyleNo(int Value) {
  if (Value < 0) throw EViroZereError("Value must not be negative");
  SetOption(FParaStyleNo, Value);
}

void TRVRTFReaderProperties::ExtraHook(TObject*, const TRVAnsiString&, int, bool, TRVAnsiString&, bool&) {}

std::unique_ptr<TRVRTFReader> TRVRTFReaderProperties::CreateRVRTFReader() {
  return std::make_unique<TRVRTFReader>(nullptr);
}

TCustomRVData* TRVRTFReaderProperties::GetHFRVData(TRVRTFHeaderFooterType AHFType) {
  if (!RVData) return nullptr;
  TRVDataRootProperties* root = RVData->GetRootProperties();
  if (!root) return nullptr;
  // Slots of the root: first-page, even-pages and normal header, then the same footers.
  switch (AHFType) {
    case rtf_hf_HeaderF: return root->GetHeaderFooter(0);
    case rtf_hf_HeaderL: return root->GetHeaderFooter(1);
    case rtf_hf_Header: return root->GetHeaderFooter(2);
    case rtf_hf_FooterF: return root->GetHeaderFooter(3);
    case rtf_hf_FooterL: return root->GetHeaderFooter(4);
    case rtf_hf_Footer: return root->GetHeaderFooter(5);
    default: return nullptr;
  }
}

TRVStyle* TRVRTFReaderProperties::StyleOf(TCustomRVData* Data) const {
  return Data ? Data->GetRVStyle() : nullptr;
}

// ---- entry points --------------------------------------------------------------------------------------

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromFile(const TRVUnicodeString& AFileName, TCustomRVData* ARVData,
                                                     bool InsertMode) {
  std::unique_ptr<TFileStream> Stream;
  try {
    Stream = std::make_unique<TFileStream>(AFileName, fmOpenRead | fmShareDenyWrite);
  } catch (const EStreamError&) {
    return rtf_ec_FileOpenError;
  }
  return ReadFromStream(Stream.get(), ARVData, InsertMode);
}

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromStream(TStream* AStream, TCustomRVData* ARVData, bool InsertMode) {
  if (!ARVData || !AStream) return rtf_ec_Assertion;
  RVData = ARVData;
  EditFlag = false;
  InsertFlag = InsertMode || ARVData->ItemCount() > 0 || !ARVData->GetFlags().Contains(rvflRoot);
  InsertPoint = ARVData->ItemCount();
  Index = -1;
  TRVRTFErrorCode Result = rtf_ec_Exception;
  try {
    Result = Read(AStream);
  } catch (...) {
    RVRethrowUnlessDataError();
    Result = rtf_ec_Exception;
  }
  ErrorCode = Result;
  return Result;
}

TRVRTFErrorCode TRVRTFReaderProperties::InsertFromStreamEd(TStream* AStream, TCustomRVData* ARVData, int& AIndex) {
  if (!ARVData || !AStream) return rtf_ec_Assertion;
  RVData = ARVData;
  EditFlag = true;
  InsertFlag = true;
  InsertPoint = std::clamp(AIndex, 0, ARVData->ItemCount());
  Index = -1;
  const TFinally reportIndex([&] { AIndex = Index; });
  ErrorCode = Read(AStream);
  return ErrorCode;
}

TRVRTFErrorCode TRVRTFReaderProperties::Read(TStream* AStream) {
  RTFReader = CreateRVRTFReader();
  TRVDataRootProperties* root = RVData->GetRootProperties();
  // The read state goes and the templates are announced on every path; an exception of the read
  // passes on after that.
  auto finish = [&] {
    try {
      DoneReading();
    } catch (...) {
      RTFReader.reset();
      throw;
    }
    RTFReader.reset();
    if (root && root->UseStyleTemplates && root->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates)
      RVData->DoStyleTemplatesChange();
  };
  TRVRTFErrorCode Result;
  FWarnings = {};
  try {
    PrepareReading();
    Result = RTFReader->ReadFromStream(AStream);
    FWarnings = RTFReader->Warnings();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // An input that ends with groups open was read up to its end, its groups closed there: the
  // document is what the file holds, with a warning that it is incomplete.
  if ((Result == rtf_ec_UnmatchedBrace || Result == rtf_ec_EndOfFile) && FWarnings.Contains(rtf_w_Truncated))
    Result = rtf_ec_OK;
  return Result;
}

// ---- starting and ending a read ------------------------------------------------------------------------

void TRVRTFReaderProperties::PrepareReading() {
  using namespace std::placeholders;
  RVStyle = RVData->GetRVStyle();
  TRVRTFReader& r = *RTFReader;
  r.ProcessFinalPar = EditFlag;
  r.SkipHiddenText = FSkipHiddenText;
  r.PixelsPerInch = GetScreenPixelsPerInch();
  r.ConvertHighlight = static_cast<TRVRTFHighlightConvert>(FConvertHighlight);
  r.BasePath = BasePath;
  r.ExtractMetafileBitmaps = FExtractMetafileBitmaps;
  r.DefCodePage = static_cast<unsigned>(RVData->GetDefaultCodePage());
  r.TabAsSeparateChar = RVStyle && RVStyle->SpacesInTab == 0;

  HFType = rtf_hf_MainText;
  LastMarkerIndex = -1;
  LastMarkerFirstIndent = 0;
  IsLastMarkerWord97 = false;
  IgnoreLists = false;
  LevelToListNo = std::make_unique<TRVIntegerList>();
  for (auto& m : ListTableMaps97) m.reset();
  FListTableMap97 = nullptr;

  TRVDataRootProperties* root = RVData->GetRootProperties();
  FStyleTemplateMap.reset();
  FStyleTemplateToTemplateMap.reset();
  FRTFStyleTemplates.reset();
  FRTFParaStyleTemplate = nullptr;
  FParaStyleTemplate = nullptr;
  if (root && root->UseStyleTemplates && FTextStyleMode == rvrsAddIfNeeded && FParaStyleMode == rvrsAddIfNeeded &&
      root->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates) {
    FStyleTemplateMap = std::make_unique<TRVIntegerList>();
    r.OnStyleSheet = [this](TObject* s) { DoStyleSheet(s); };
  }

  r.OnNewText = [this](TObject* s, const TRVAnsiString& t, TRVRTFPosition p) { DoNewText(s, t, p); };
  r.OnNewUnicodeText = [this](TObject* s, const TRVUnicodeString& t, TRVRTFPosition p) { DoNewUnicodeText(s, t, p); };
  if (!FIgnorePictures) {
    r.OnNewPicture = [this](TObject* s, TRVRTFPicture* p, TGraphic* g, TRVRTFPosition pos, const TRVUnicodeString& f,
                            bool& ins) { DoNewPicture(s, p, g, pos, f, ins); };
    // Hidden pictures that are skipped are declined before their data is decoded.
    r.OnPictureWanted = [this](TObject*, const TRVRTFPicture*, bool& wanted) {
      wanted = !(FSkipHiddenText && RTFReader->RTFState()->CharProps()->FHidden);
    };
    r.OnImportPicture = [this](TObject* s, const TRVUnicodeString& l, TGraphic*& g, bool& inv) {
      DoImportPicture(s, l, g, inv);
    };
  }
  r.OnUpdateMarker = [this](TObject* s) {
    TakeNoteOpeningParagraph();
    UpdateMarker(s);
  };
  if (!FIgnoreSequences)
    r.OnNewSeq = [this](TObject* s, TRVRTFPosition p, const TRVUnicodeString& n, TRVRTFSeqType t, bool rs, int st) {
      DoNewSeq(s, p, n, t, rs, st);
    };
  if (!FIgnoreNotes)
    r.OnNote = [this](TObject* s, TRVRTFNoteEventType w, TRVRTFPosition p) { DoNote(s, w, p); };
  if (!FIgnoreFields) {
    r.OnNewPageNumber = [this](TObject* s, TRVRTFPosition p, TRVRTFPageNumberType t) { DoNewPageNumber(s, p, t); };
    r.OnNewPageCount = [this](TObject* s, TRVRTFPosition p, TRVRTFPageNumberType t) { DoNewPageCount(s, p, t); };
  }
  TRVDataRootEvents* events = RVData->GetRootEvents();
  if (events && events->IsOnProgressAssigned())
    r.OnProgress = [this](TObject* s, TRVRTFProgressStage st, std::uint8_t pc) { DoProgressHandler(s, st, pc); };
  else
    r.OnProgress = nullptr;
  if (TranslatesKeywords())
    r.OnTranslateKeyword = [this](TObject* s, const TRVAnsiString& k, int p, bool f, TRVAnsiString& t, bool& d) {
      ExtraHook(s, k, p, f, t, d);
    };
  else
    r.OnTranslateKeyword = nullptr;
  r.OnRequiredPageBreak = [this](TObject* s) { DoRequiredPageBreak(s); };
  r.OnEndParsing = [this](TObject* s) { DoEndParsing(s); };
  if (!FIgnoreTables)
    r.OnTable = [this](TObject* s, TRVRTFTableEventKind k, bool& p) { DoTable(s, k, p); };
  LastNoteRefIndex = -1;
  NoteCharTextStyleNo = -1;

  PageBreak = false;
  PageBreakRVData = nullptr;
  NonFirstItemsAdded = 0;
  FirstTime = true;
  FJoinRuns = ItemsJoinedAfterRead && JoinRunsAsRead && !EditFlag;
  // A word with a letter outside the code page comes as one run, not three, where runs are joined.
  r.JoinMixedRuns = FJoinRuns;
  FLastRun = {};
  FailedBecauseOfProtect = false;
  FullReformat = false;
  SubDataList.clear();
  LastRowForNewTable.reset();
  CurrentRVData = RVData;
  CurrentRow = -1;
  CurrentCol = -1;
  FEmptyPara = -1;
  FTableParaNos.clear();
  FRoomForBoxes.clear();
  DropKeptTextStyles();
  FTextStyleCacheSheet = nullptr;
  FTextStyleCacheCount = -1;
  FTemplatedStyleCacheState = {};
  DropKeptParaStyles();
  FTextStyleDigests.Clear();
  FParaStyleDigests.Clear();
  FSameFormattingDigests.Clear();
  FLinkOfCode = {};
  FHeaderYMM = -1;
  FFooterYMM = -1;

  if (!EditFlag) {
    if (root && root->HasHeaderOrFooter())
      r.OnHeaderFooter = [this](TObject* s, TRVRTFHeaderFooterType t, bool st, bool& sup) {
        DoHeaderFooter(s, t, st, sup);
      };
    // Every header and footer is checked before any of them is cleared, so that a refused read
    // leaves them all as they were.
    CheckHeaderFooterTemplates();
    for (int t = rtf_hf_Header; t <= rtf_hf_FooterF; ++t)
      if (TCustomRVData* hf = GetHFRVData(static_cast<TRVRTFHeaderFooterType>(t))) hf->Clear();
  }
  ListStylesCountBefore = 0;
  FBookmarkName.clear();
  if (!FIgnoreBookmarks)
    r.OnBookmarkStart = [this](TObject* s, const TRVUnicodeString& n) { DoBookmarkStart(s, n); };
}

void TRVRTFReaderProperties::DoneReading() {
  try {
    UpdateMarker(RTFReader.get());
  } catch (...) {
    RVRethrowUnlessDataError();
  }
  SubDataList.clear();
  MakeRoomForBoxes();
  LastRowForNewTable.reset();
  LevelToListNo.reset();
  for (auto& m : ListTableMaps97) m.reset();
  FListTableMap97 = nullptr;
  FStyleTemplateMap.reset();
  FRTFStyleTemplates.reset();
  FStyleTemplateToTemplateMap.reset();
  FRTFParaStyleTemplate = nullptr;
  FParaStyleTemplate = nullptr;
  // The styles found for the read's formattings go with it (a long document's thousands of keys
  // were held until the next read); a read begins with none.
  FTextStyleCache.Release();
  FLastStyleNo = -1;
  FTextStyleCacheSheet = nullptr;
  FTextStyleCacheCount = -1;
  FTemplatedStyleCacheState = {};
  FParaStyleCache.Release();
  std::vector<TKeptParaStyle>().swap(FKeptParaStyles);
  FParaStyleCacheState = {};
  FTextStyleDigests.Release();
  FParaStyleDigests.Release();
  FSameFormattingDigests.Release();
  FLinkOfCode = {};
  FJoinProbe.reset();
  FLastRun = {};
  CurrentRVData = RVData;
  RVStyle = RVData ? RVData->GetRVStyle() : nullptr;
}

// ---- handlers of this Part -------------------------------------------------------------------------------

void TRVRTFReaderProperties::DoProgressHandler(TObject*, TRVRTFProgressStage Stage, std::uint8_t PercentDone) {
  if (TRVDataRootEvents* events = RVData->GetRootEvents())
    events->DoProgress(rvloRTFRead, static_cast<TRVProgressStage>(Stage), PercentDone);
}

void TRVRTFReaderProperties::DoRequiredPageBreak(TObject*) {
  PageBreak = true;
  PageBreakRVData = CurrentRVData;
}

bool TRVRTFReaderProperties::TakePageBreak(TCustomRVData* Data) {
  if (!PageBreak || PageBreakRVData != Data) return false;
  PageBreak = false;
  PageBreakRVData = nullptr;
  return true;
}

void TRVRTFReaderProperties::DoEndParsing(TObject*) {
  if (EditFlag || InsertFlag) return;
  TRVRTFDocProperties* dp = RTFReader->DocProps();
  if (FReadDocParameters) {
    if (TRVDocParameters* p = RVData->GetAbsoluteRootData()->GetDocParameters(true)) {
      auto conv = [&](int Tw) { return TwipsToUnitsValue(Tw, p->Units); };
      p->PageWidth = conv(RTFReader->FirstPageTw(4));
      p->PageHeight = conv(RTFReader->FirstPageTw(5));
      p->LeftMargin = conv(RTFReader->FirstPageTw(0));
      p->RightMargin = conv(RTFReader->FirstPageTw(1));
      p->TopMargin = conv(RTFReader->FirstPageTw(2));
      p->BottomMargin = conv(RTFReader->FirstPageTw(3));
      p->ZoomPercent = dp->FViewScale;
      p->FacingPages = dp->FFacingPages;
      switch (dp->FZoomKind) {
        case rtf_zk_FullPage: p->ZoomMode = rvzmFullPage; break;
        case rtf_zk_BestFit: p->ZoomMode = rvzmPageWidth; break;
        default: p->ZoomMode = rvzmCustom; break;
      }
      p->MirrorMargins = dp->FMirrorMargins;
      p->Author = dp->FAuthor;
      p->Title = dp->FTitle;
      p->Comments = dp->FComments;
      p->Orientation = dp->FLandscape ? poLandscape : poPortrait;
      const TRVRTFSectionProperties* sp = &RTFReader->RTFState()->Sect();
      if (sp) {
        if (sp->FFooterYTw > 0) p->FooterY = conv(sp->FFooterYTw);
        if (sp->FHeaderYTw > 0) p->HeaderY = conv(sp->FHeaderYTw);
        p->TitlePage = RTFReader->FirstSectionTitlePage();
      }
    }
  }
  if (!FIgnoreNotes && RVStyle) RVData->GetRVStyle()->FootnotePageReset = dp->FFootnotePageRestart;
}

// ---- placing items ---------------------------------------------------------------------------------------

int TRVRTFReaderProperties::PrevItemIndex() const {
  if (CurrentRVData == RVData) return InsertPoint - 1;
  return CurrentRVData->ItemCount() - 1;
}

int TRVRTFReaderProperties::GetItemParaNo(TRVRTFPosition Position) {
  if (Position == rtf_ts_NewPara || (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs && AllowNewPara)) {
    FParaFollowsItem = PrevItemIndex();
    const int no = GetParaNo();
    FParaFollowsItem = -1;
    return no;
  }
  const int prev = PrevItemIndex();
  // A note's own mark that opens its text before the words of the note's first paragraph (as office
  // suites write "\chftn\pard..."): that paragraph takes the properties in force when its first
  // item after the mark comes, the mark's included.
  if (prev == 0 && CurrentRVData != RVData && CurrentRVData->GetItem(0)->StyleNo == ItemKindNoteReference) {
    const int no = GetParaNo();
    CurrentRVData->GetItem(0)->ParaNo = no;
    return no;
  }
  if (prev >= 0 && prev < CurrentRVData->ItemCount()) return CurrentRVData->GetItem(prev)->ParaNo;
  return 0;
}

// A run the join after the load would take into the text item before it goes there now. That join
// takes each item the read placed into the one before it, from the last one back, when
// CanConcateItems allows; an item that takes the next one's text keeps its own properties, and the
// rule asks of the first item only those properties and whether its text is empty, so a run and
// the text before it, both not empty, may be joined in either order. The item before must be the
// text this read placed last in that document, and the style both hold the one their paragraph
// shows: finding the style a paragraph's template asks for may add one, which the read's own
// choice of styles would not know of. The rule is asked of the item the run would be as InsertItem
// would place it (continuing the paragraph, no tag, hint or checkpoint); a run that would take a
// pending page break starts a paragraph, and is placed.
bool TRVRTFReaderProperties::JoinRunToTextBefore(const TRVUnicodeString& Text, int StyleNo, int ParaNo) {
  TCustomRVData* D = CurrentRVData;
  const int at = PrevItemIndex();
  if (!FJoinRuns || Text.empty() || StyleNo < 0 || !FBookmarkName.empty() || (PageBreak && PageBreakRVData == D) ||
      D != FLastRun.Data || at != FLastRun.Index || at >= D->ItemCount())
    return false;
  TCustomRVItemInfo* before = D->GetItem(at);
  if (before != FLastRun.Item || before->StyleNo != StyleNo || before->ParaNo != ParaNo || before->ItemText.empty() ||
      !D->StyleStandsInParagraph(StyleNo, ParaNo))
    return false;
  if (!FJoinProbe) FJoinProbe = TextItemClass->Create(D);
  TCustomRVItemInfo* run = FJoinProbe.get();
  run->StyleNo = StyleNo;
  run->ParaNo = ParaNo;
  run->SetSameAsPrev(true);
  if (!D->CanConcateItems(before, run, /*IgnoreTags=*/false, /*AllowNonText=*/true, /*ForceSameLine=*/false, Text,
                          before->ItemText))
    return false;
  before->ItemText += Text;
  if (D == RVData)
    LastNoteRefIndex = -1;
  else
    SubDataItemAdded(D, at);
  return true;
}

void TRVRTFReaderProperties::InsertItem(TRVUnicodeString& Text, TCustomRVItemInfo* Item, TRVRTFPosition Position) {
  std::unique_ptr<TCustomRVItemInfo> owned(Item);
  FLastRun = {};
  // 1. Paragraph flags.
  if (Position == rtf_ts_ContinuePara) {
    Item->SetSameAsPrev(true);
  } else if (Position == rtf_ts_NewLine && (!FLineBreaksAsParagraphs || !AllowNewPara)) {
    Item->SetSameAsPrev(false);
    Item->SetBR(true);
  } else {
    Item->SetSameAsPrev(false);
    // A paragraph of the main document that asks for a new page ("\pagebb", as other writers
    // mark their page breaks) starts one, as a pending "\page" would.
    if (CurrentRVData == RVData && RTFReader->RTFState()->Para().FPageBreakBefore) {
      PageBreak = true;
      PageBreakRVData = CurrentRVData;
    }
    if (Item->StyleNo != ItemKindListMarker && Item->StyleNo != ItemKindTable && !IgnoreLists) {
      // The marker goes first; the item then continues the marker's paragraph.
      if (InsertMarker(Item->ParaNo)) Item->SetSameAsPrev(true);
    }
  }
  // 2. Hidden and protected non-text items (the item's kind is looked up only where the text is
  // hidden or protected: a read places thousands of list markers).
  if (Item->StyleNo < 0 && Item->StyleNo != ItemKindTable) {
    TRVRTFCharProperties* cp = RTFReader->RTFState()->CharProps();
    if (cp->FHidden || cp->FIsProtected)
      if (auto* nt = dynamic_cast<TRVNonTextItemInfo*>(Item)) {
        if (cp->FHidden) nt->Hidden = true;
        if (cp->FIsProtected) nt->DeleteProtect = true;
      }
  }
  // 3. A pending bookmark.
  TRVCPInfo* cp = nullptr;
  if (!FBookmarkName.empty()) {
    cp = new TRVCPInfo;
    cp->Name = FBookmarkName;
    cp->ItemNo = InsertPoint;
    cp->ItemInfo = Item;
    Item->Checkpoint = cp;
    FBookmarkName.clear();
  }
  // 4. A pending page break.
  if (TakePageBreak(CurrentRVData)) Item->SetPageBreakBefore(true);

  auto noContinuationAt = [&](TCustomRVData* D, int At) {
    if (At <= 0 || D->GetItem(At - 1)->GetBoolValue(rvbpFullWidth)) Item->SetSameAsPrev(false);
  };

  if (CurrentRVData != RVData) {
    // 5. A cell, note, header or footer: appended.
    TCustomRVData* D = CurrentRVData;
    SubDataItemAdding(D, Item);
    noContinuationAt(D, D->ItemCount());
    Item->Inserting(D, Text, false);
    const int at = D->ItemCount();
    HandOver(std::move(owned), [&](TCustomRVItemInfo* p) { D->GetItems()->InsertObject(at, Text, p); });
    if (cp) {
      ++D->CPCount;
      D->UpdateCPPos(cp, at);
    }
    Item->Inserted(D, at);
    if (HFType != rtf_hf_MainText || dynamic_cast<TRVNoteData*>(D)) Item->AfterLoading(rvlfRTF);
    D->DoOnAddSpecialItem(at);
    if (Item->StyleNo == ItemKindNoteReference) LastNoteRefIndex = at;
    if (Item->StyleNo == ItemKindListMarker) LastMarkerIndex = at;
    SubDataItemAdded(D, at);
    return;
  }

  if (FirstTime) {
    // 6. The first item of the main text: the document may merge it into the caret position.
    FirstTime = false;
    if (!EditFlag) noContinuationAt(RVData, InsertPoint);
    bool full = false;
    int newListNo = -1;
    TCustomRVItemInfo* p = owned.release();
    if (!RVData->InsertFirstRVFItem(InsertPoint, Text, p, EditFlag, full, newListNo)) {
      if (p) {
        if (p->Checkpoint) {
          delete p->Checkpoint;
          p->Checkpoint = nullptr;
        }
        delete p;
      }
      FailedBecauseOfProtect = true;
      throw rvrtfprops_detail::ERTFInsertRefused(u"");
    }
    FullReformat = FullReformat || full;
    if (!p) {
      FirstTime = true;
      return;
    }
    p->AfterLoading(rvlfRTF);
    if (!EditFlag && cp) {
      ++RVData->CPCount;
      RVData->UpdateCPPos(cp, InsertPoint);
    }
    Index = InsertPoint;
    ++InsertPoint;
    if (p->StyleNo == ItemKindListMarker) LastMarkerIndex = Index;
    LastNoteRefIndex = p->StyleNo == ItemKindNoteReference ? Index : -1;
    return;
  }

  // 7. Later items of the main text, counted as soon as they are in it: a read that fails after
  // still tells the editor every item it inserted.
  noContinuationAt(RVData, InsertPoint);
  Item->Inserting(RVData, Text, false);
  HandOver(std::move(owned), [&](TCustomRVItemInfo* p) { RVData->GetItems()->InsertObject(InsertPoint, Text, p); });
  const int At = InsertPoint++;
  ++NonFirstItemsAdded;
  if (!EditFlag && cp) {
    ++RVData->CPCount;
    RVData->UpdateCPPos(cp, At);
  }
  Item->Inserted(RVData, At);
  Item->AfterLoading(rvlfRTF);
  RVData->DoOnAddSpecialItem(At);
  LastNoteRefIndex = Item->StyleNo == ItemKindNoteReference ? At : -1;
  if (Item->StyleNo == ItemKindListMarker) LastMarkerIndex = At;
}

// ---- the viewers' factory ----------------------------------------------------------------------------------

void RegisterRTFReaderProperties() {
  RVDefaultRTFReadPropertiesClass = [](TObject* Owner) -> std::unique_ptr<TObject> {
    return std::make_unique<TRVRTFReaderProperties>(dynamic_cast<TCustomRVData*>(Owner));
  };
}
