/*
 * Moves header and footer content between the stored variants and the inner editors that paint or
 * edit them. SaveToSRV streams a variant into an editor and LoadFromSRV streams an edited band
 * back; styles travel beside the stream, which leaves them out. The layout an editor computes is
 * cached in the variant, and storing new content empties that cache. UpdateMainEditor hands the
 * main editor plain pointers to the variants, so UnregisterFromMainEditor has to run while that
 * editor still exists and before the variants go.
 */
#include "pagelayout/SRVSubDocuments.h"

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SRVUndo.h"

namespace srvsubdocuments_detail {

// Takes options out of a set and puts them back when it goes, also when an exception passes.
template <typename TSetType, typename TOption>
class TOptionsWithout {
 public:
  // The whole set is saved before anything is taken out, so an option that was already absent is
  // still absent after the restore. The set is held by reference and must outlive this object.
  TOptionsWithout(TSetType& Options, std::initializer_list<TOption> Removed) : FOptions(Options), FSaved(Options) {
    for (TOption o : Removed) FOptions.Exclude(o);
  }
  ~TOptionsWithout() { FOptions = FSaved; }
  TOptionsWithout(const TOptionsWithout&) = delete;
  TOptionsWithout& operator=(const TOptionsWithout&) = delete;

 private:
  TSetType& FOptions;
  TSetType FSaved;
};

bool BandVisible(TSViroZereEdit* Owner, TSRVHeaderFooterType Index) {
  TSRVPageProperty* pp = Owner->GetPageProperty();
  // Without page properties both bands count as hidden.
  if (!pp) return false;
  return IsHeaderType(Index) ? pp->HeaderVisible : pp->FooterVisible;
}

TCustomViroZereEdit* BandEditor(TSViroZereEdit* Owner, TSRVHeaderFooterType Index) {
  return IsHeaderType(Index) ? Owner->GetRVHeader() : Owner->GetRVFooter();
}

// The variant's text, paragraph and list styles as the style sheet of Dest.
void CopyStyleCollections(TRVStyle* Source, TRVStyle* Dest) {
  if (!Source || !Dest || Source == Dest) return;
  Dest->SetTextStyles(Source->TextStyles());
  Dest->SetParaStyles(Source->ParaStyles());
  Dest->SetListStyles(Source->ListStyles());
}

}  // namespace srvsubdocuments_detail

// ---- the variant ------------------------------------------------------------------------------------

TSRVSubDocumentRVData::TSRVSubDocumentRVData(TSViroZereEdit* AOwner)
    : FormattingStream(std::make_unique<TRVMemoryStream>()),
      FOwner(AOwner),
      FRVStyle(std::make_unique<TRVStyle>(nullptr)) {
  // One default text style and one default paragraph style.
  FRVStyle->TextStyles()->Clear();
  FRVStyle->ParaStyles()->Clear();
  FRVStyle->TextStyles()->Add();
  FRVStyle->ParaStyles()->Add();
}

TSRVSubDocumentRVData::~TSRVSubDocumentRVData() {
  // The items leave the sequence and marker lists as they go; the lists go last. Clear frees
  // every item and then passes on a handler's error, which a destructor cannot raise.
  try {
    Clear();
  } catch (...) {
  }
  FLists.FreeLists();
}

// The main editor is looked up on each call, so a replaced editor takes effect at once. The result
// is null while there is none.
TCustomRVData* TSRVSubDocumentRVData::GetParentData() const {
  TCustomViroZereEdit* main = FOwner ? FOwner->MainEditor() : nullptr;
  return main ? main->GetRVData() : nullptr;
}

// Without a main editor the variant is its own root, so the result is never null, unlike that of
// GetParentData.
TCustomRVData* TSRVSubDocumentRVData::GetRootData() {
  TCustomRVData* p = GetParentData();
  return p ? p : this;
}

TCustomRVData* TSRVSubDocumentRVData::GetAbsoluteParentData() const { return GetParentData(); }

TCustomRVData* TSRVSubDocumentRVData::GetAbsoluteRootData() { return GetRootData(); }

TRVMarkerList* TSRVSubDocumentRVData::GetMarkers(bool AllowCreate) {
  // The preceding markers are looked up only when a list is about to be created; a list that
  // exists is returned as it is.
  TRVMarkerList* prev = AllowCreate && !FLists.GetMarkers(false, nullptr) ? GetPrevMarkers() : nullptr;
  return FLists.GetMarkers(AllowCreate, prev);
}

void TSRVSubDocumentRVData::SetRVFUseUnits(bool Value) {
  Value ? State.Include(rvstRVFUsesUnits) : State.Exclude(rvstRVFUsesUnits);
}

// ---- mappings of the variant kinds ---------------------------------------------------------------

bool IsHeaderType(TSRVHeaderFooterType Index) {
  return Index == srvhftFirstPageHeader || Index == srvhftEvenPagesHeader || Index == srvhftNormalHeader;
}

TRVHFType HeaderFooterTypeToHFType(TSRVHeaderFooterType Index) {
  switch (Index) {
    case srvhftFirstPageHeader:
    case srvhftFirstPageFooter: return rvhftFirstPage;
    case srvhftEvenPagesHeader:
    case srvhftEvenPagesFooter: return rvhftEvenPages;
    default: return rvhftNormal;
  }
}

// Page 3 stands for the normal variants because it is the lowest page number that is neither the
// first nor even.
int GetHeaderFooterSamplePage(TSRVHeaderFooterType Index) {
  switch (Index) {
    case srvhftFirstPageHeader:
    case srvhftFirstPageFooter: return 1;
    case srvhftEvenPagesHeader:
    case srvhftEvenPagesFooter: return 2;
    case srvhftNormalHeader:
    case srvhftNormalFooter: return 3;
  }
  return 0;
}

// ---- the six variants -----------------------------------------------------------------------------

TSRVSubDocuments::TSRVSubDocuments(TSViroZereEdit* AOwner) : FOwner(AOwner) {
  // GetItems uses the enum value itself as the index, so the six kinds must keep the values 0 to
  // 5.
  for (auto& item : FItems) item = std::make_unique<TSRVSubDocumentRVData>(AOwner);
}

// The main editor may still point at the variants, so they are taken out here, before FItems is
// destroyed.
TSRVSubDocuments::~TSRVSubDocuments() { UnregisterFromMainEditor(); }

void TSRVSubDocuments::UnregisterFromMainEditor() {
  TCustomViroZereEdit* e = FRegisteredEditor;
  // Cleared before the early returns, so a second call does nothing and the old pointer is not
  // used again.
  FRegisteredEditor = nullptr;
  if (!e) return;
  TRVDataRootProperties* rp = e->GetRVData() ? e->GetRVData()->GetRootProperties() : nullptr;
  if (!rp) return;
  // Only the registrations that are still ours are taken back.
  for (TSRVHeaderFooterType t : SRVHeaderFooterTypes) {
    const TRVHFType kind = HeaderFooterTypeToHFType(t);
    const bool header = IsHeaderType(t);
    // Slots 0 to 2 are the headers and 3 to 5 the footers, each in the order first, even, normal.
    // The even pages footer gives 3 + 1 = 4.
    const int slot = (header ? 0 : 3) + (kind == rvhftFirstPage ? 0 : kind == rvhftEvenPages ? 1 : 2);
    if (rp->GetHeaderFooter(slot) != GetItems(t)) continue;
    header ? rp->SetHeader(nullptr, kind) : rp->SetFooter(nullptr, kind);
  }
}

void TSRVSubDocuments::SetMainRVStyle(TRVStyle* RVStyle) {
  for (auto& item : FItems) item->GetRVStyle()->SetMainRVStyle(RVStyle);
}

void TSRVSubDocuments::UpdateMainEditor() {
  TCustomViroZereEdit* main = FOwner->MainEditor();
  // A replaced main editor gives up the variants before the new one receives them. When there is
  // no new one, this call has also reset FRegisteredEditor.
  if (main != FRegisteredEditor) UnregisterFromMainEditor();
  if (!main) return;
  FRegisteredEditor = main;
  for (TSRVHeaderFooterType t : SRVHeaderFooterTypes) {
    // Visibility is read afresh on each call, so calling this again after a band is shown or
    // hidden registers or withdraws its variants.
    TCustomRVData* doc = srvsubdocuments_detail::BandVisible(FOwner, t) ? GetItems(t) : nullptr;
    if (IsHeaderType(t))
      main->SetHeader(doc, HeaderFooterTypeToHFType(t));
    else
      main->SetFooter(doc, HeaderFooterTypeToHFType(t));
  }
}

void TSRVSubDocuments::SaveToSRV(TSRVHeaderFooterType Index, bool ForPaint, bool ApplyFormatting) {
  // Only loading for editing depends on the band being visible; painting goes on regardless.
  if (!ForPaint && !srvsubdocuments_detail::BandVisible(FOwner, Index)) return;
  // One paint editor serves all six variants, so each call for painting replaces what the previous
  // one loaded.
  TCustomViroZereEdit* E = ForPaint ? FOwner->RVHFPaint : srvsubdocuments_detail::BandEditor(FOwner, Index);
  if (!E) return;
  TSRVSubDocumentRVData* variant = GetItems(Index);
  auto stream = std::make_unique<TRVMemoryStream>();
  {
    TRVDataRootProperties* rp = variant->GetRootProperties();
    // Stands in when there are no root properties, so that the guard below still has a set to work
    // on.
    TRVFOptions scratch;
    TRVFOptions& options = rp ? rp->RVFOptions : scratch;
    // The options are changed in place on the root properties. The enclosing block ends right
    // after the save, so they are back before an editor loads anything.
    srvsubdocuments_detail::TOptionsWithout<TRVFOptions, TRVFOption> without(
        options, {rvfoSaveTextStyles, rvfoSaveParaStyles, rvfoSaveLayout, rvfoSaveDocProperties});
    variant->SaveRVFToStream(stream.get(), false, clNone, nullptr, nullptr, false);
  }
  // The paint editor works on the variant's own style sheet. A band editor keeps its own sheet and
  // gets copies, so style changes made while editing reach the variant only through LoadFromSRV.
  // Either way the styles are in place before the content, since the stream carries none.
  if (ForPaint)
    E->SetStyle(variant->GetRVStyle());
  else
    srvsubdocuments_detail::CopyStyleCollections(variant->GetRVStyle(), E->GetStyle());
  // Writing left the position at the end, so it is rewound before reading.
  stream->SetPosition(0);
  E->LoadRVFFromStream(stream.get());
  stream.reset();
  if (ApplyFormatting && E->GetItemCount() > 0) {
    // A cached layout is loaded instead of calling Format. The stream stays with the variant and
    // is rewound for each use.
    if (variant->FormattingStream->GetSize() > 0) {
      variant->FormattingStream->SetPosition(0);
      E->GetRVData()->LoadFormattingFromStream(variant->FormattingStream.get());
      // Format is not called on this path, so animation that starts on formatting is started here.
      if (E->GetAnimationMode() == rvaniOnFormat) E->StartAnimation();
    } else {
      TSRVStates& state = FOwner->State();
      // The earlier state is remembered because a caller may already have blocked repainting; the
      // restore then leaves it blocked, also when an exception passes.
      const bool blocked = state.Contains(srvs_IsBlockRepaint);
      state.Include(srvs_IsBlockRepaint);
      struct TRestore {
        TSRVStates& S;
        bool Blocked;
        ~TRestore() { Blocked ? S.Include(srvs_IsBlockRepaint) : S.Exclude(srvs_IsBlockRepaint); }
      } restore{state, blocked};
      E->Format();
      // Sidenotes are placed after formatting and before the layout is cached. The sample page
      // supplies a page number, since a variant belongs to no single page.
      FOwner->RecalcSidenotePositions(E->GetRVData(), E->GetStyle(), GetHeaderFooterSamplePage(Index), nullptr, nullptr,
                                      IsHeaderType(Index), !IsHeaderType(Index));
      // The editor holds its own note items, so their records are copied to the matching notes of
      // the variant.
      FOwner->CopyNoteFormattingRecords(E->GetRVData(), variant);
      variant->FormattingStream->Clear();
      // A failed save empties the stream, so the next call formats again rather than loading a
      // partial layout.
      if (!E->GetRVData()->SaveFormattingToStream(variant->FormattingStream.get()))
        variant->FormattingStream->Clear();
      else  // no more room than the formatting (the stream grows in steps of 256 KB)
        variant->FormattingStream->SetSize(variant->FormattingStream->GetSize());
    }
  }
  // Reset last, so that loading and formatting do not count as an edit that LoadFromSRV would
  // store back.
  if (auto* hf = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(E)) hf->FModified2 = false;
}

void TSRVSubDocuments::LoadFromSRV(TSRVHeaderFooterType Index) {
  if (!srvsubdocuments_detail::BandVisible(FOwner, Index)) return;
  TCustomViroZereEdit* editor = srvsubdocuments_detail::BandEditor(FOwner, Index);
  if (!editor) return;
  auto* E = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(editor);
  if (!E) throw EInvalidCast("Invalid class typecast");
  // An unchanged editor leaves the variant alone, which also keeps its cached layout.
  if (!E->FModified2) return;
  TSRVSubDocumentRVData* variant = GetItems(Index);
  auto stream = std::make_unique<TRVMemoryStream>();
  {
    TRVFOptions options = E->GetRVFOptions();
    const TRVFOptions saved = options;
    // Styles are left out of the stream and copied separately below. The editor's options are
    // restored at the end of this block, even if saving throws.
    options.Exclude(rvfoSaveTextStyles).Exclude(rvfoSaveParaStyles);
    E->SetRVFOptions(options);
    struct TRestore {
      TCustomViroZereEdit* Ed;
      TRVFOptions Saved;
      ~TRestore() { Ed->SetRVFOptions(Saved); }
    } restore{E, saved};
    E->SaveRVFToStream(stream.get(), false);
  }
  // The styles are copied before the content is loaded, so the variant's sheet already matches the
  // text that uses it.
  srvsubdocuments_detail::CopyStyleCollections(E->GetStyle(), variant->GetRVStyle());
  stream->SetPosition(0);
  TColor color = clNone;
  variant->LoadRVFFromStream(stream.get(), color, nullptr, nullptr);
  // The cached layout belongs to the replaced content. Emptying it makes the next SaveToSRV that
  // applies formatting lay the variant out again.
  variant->FormattingStream->Clear();
  variant->SRVDocumentHeight = E->GetDocumentHeight();
  FOwner->CopyNoteFormattingRecords(E->GetRVData(), variant);
  E->FModified2 = false;
}

void TSRVSubDocuments::ConvertToDifferentUnits(TRVStyleUnits Units) {
  for (auto& item : FItems) {
    TRVStyle* st = item->GetRVStyle();
    // A variant already in the requested units is skipped, so its measures are not converted
    // twice.
    if (st->Units == Units) continue;
    // The content is converted first, while the sheet passed along still has its old units; the
    // sheet follows.
    item->ConvertToDifferentUnits(Units, st, true);
    st->ConvertToDifferentUnits(Units);
  }
}

void TSRVSubDocuments::InvalidateFormattingStreams() {
  // An empty stream means no cached layout, so the next SaveToSRV that applies formatting calls
  // Format.
  for (auto& item : FItems) item->FormattingStream->Clear();
}

// ---- the control's side ---------------------------------------------------------------------------

void TSViroZereEdit::TSRVSubDocumentsDeleter::operator()(TSRVSubDocuments* Value) const { delete Value; }

TSRVSubDocuments* TSViroZereEdit::GetSubDocuments() {
  // The variants are created on first use, and the page offset callbacks are installed with them.
  // Both callbacks capture this control and must not outlive it.
  if (!FSubDocumentsOwned) {
    FSubDocumentsOwned.reset(new TSRVSubDocuments(this));
    FSubDocuments = FSubDocumentsOwned.get();
    Pages.HeaderOffs = [this](int PageNo) { return GetHeaderOffs(PageNo); };
    Pages.FooterOffs = [this](int PageNo) { return GetFooterOffs(PageNo); };
  }
  return FSubDocuments;
}

void TSViroZereEdit::SubDocumentsTakeMainEditor() {
  // Going through GetSubDocuments also ensures that FSubDocuments is set for the next statement.
  GetSubDocuments()->UpdateMainEditor();
  // The variants share the style templates of the main style sheet.
  if (FViroZereEdit && FViroZereEdit->GetStyle()) FSubDocuments->SetMainRVStyle(FViroZereEdit->GetStyle());
}

void TSViroZereEdit::SetRVHVSize(TCustomViroZereEdit* RV, bool /*HF*/, bool UseFormat, bool FullFormat) {
  if (!RV) return;
  // Repainting is blocked while the many settings change, and the earlier state returns on every
  // exit.
  const bool blocked = FState.Contains(srvs_IsBlockRepaint);
  FState.Include(srvs_IsBlockRepaint);
  struct TRestore {
    TSRVStates& S;
    bool Blocked;
    ~TRestore() { Blocked ? S.Include(srvs_IsBlockRepaint) : S.Exclude(srvs_IsBlockRepaint); }
  } restore{FState, blocked};
  RV->SetVAlign(tlTop);
  RV->SetWheelStep(FViewProperty->GetWheelStep());
  if (FViroZereEdit) RV->SetWidth(FViroZereEdit->GetWidth());
  RV->SetHeight(10000);
  // Equal minimum and maximum widths fix the text width whatever the editor's own width. A page
  // 800 wide with margins of 100 on both sides gives 600.
  const int textWidth = FPageWidth100Pix - FLeftMargin100Pix - FRightMargin100Pix;
  RV->SetMinTextWidth(textWidth);
  RV->SetMaxTextWidth(textWidth);
  RV->SetLeftMargin(FLeftMargin100Pix);
  RV->SetRightMargin(FRightMargin100Pix);
  RV->SetTopMargin(0);
  RV->SetBottomMargin(0);
  // Without UseFormat only the geometry is set, and the caller has to format before relying on the
  // layout.
  if (UseFormat) FullFormat ? RV->Format() : RV->Reformat();
}

// Walks the notes of both documents in step and pairs them by position alone, so both must hold
// the same notes in the same order.
void TSViroZereEdit::CopyNoteFormattingRecords(TCustomRVData* Source, TCustomRVData* Dest) {
  TCustomRVNoteItemInfo* s = FindNoteOfClass<TCustomRVNoteItemInfo>(Source, nullptr, true);
  TCustomRVNoteItemInfo* d = FindNoteOfClass<TCustomRVNoteItemInfo>(Dest, nullptr, true);
  while (s && d) {
    // The old record goes first, so a note whose counterpart has no page-layout record ends up
    // with none.
    d->SRVFormattingData.reset();
    if (auto* record = dynamic_cast<TSRVNoteInfo*>(s->SRVFormattingData.get())) {
      // The copy is created by the record's own kind, and the two documents do not share a record.
      std::unique_ptr<TSRVNoteInfo> copy = CreateSRVNoteInfo(record->GetNoteKind());
      if (copy) {
        copy->Assign(record);
        d->SRVFormattingData = std::move(copy);
      }
    }
    s = FindNoteOfClass<TCustomRVNoteItemInfo>(Source, s, true);
    d = FindNoteOfClass<TCustomRVNoteItemInfo>(Dest, d, true);
  }
  // Reached with one side left over when the counts differ. With three notes against two, two
  // pairs are already copied when this is raised.
  if (s || d) throw EViroZereError("Assertion failure");
}

void TSViroZereEdit::UnregisterSubDocuments() {
  // Tests the owning pointer instead of calling GetSubDocuments, which would create the variants
  // just to unregister them.
  if (FSubDocumentsOwned) FSubDocumentsOwned->UnregisterFromMainEditor();
}
