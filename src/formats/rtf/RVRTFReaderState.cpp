// The reader's formatting state: character, paragraph, section and document properties and the
// state that groups save and restore.
#include "formats/rtf/RVRTFReaderState.h"

#include <utility>

#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFTableProps.h"
#include "platform/graphics/Pictures.h"

namespace rvrtfstate_detail {

// Each channel: (back × (10000 − shading) + fore × shading) div 10000, low 8 bits kept.
TColor BlendColors(TColor Back, TColor Fore, int Shading) {
  const COLORREF b = ColorToRGB(Back), f = ColorToRGB(Fore);
  std::uint32_t result = 0;
  // Shifts 0, 8 and 16 visit the three colour bytes; the top byte of the result stays zero.
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int64_t cb = (b >> shift) & 0xFF, cf = (f >> shift) & 0xFF;
    // In 64 bits: a shading from the document may be any Integer.
    const std::int64_t c = (cb * (10000 - std::int64_t{Shading}) + cf * Shading) / 10000;
    // White over black at shading 2500 gives 255 × 7500 / 10000 = 191. A shading of 20000 gives
    // -255, and the mask turns that into 1, so an odd value cannot spill into the neighbouring
    // channels.
    result |= static_cast<std::uint32_t>(c & 0xFF) << shift;
  }
  return static_cast<TColor>(result);
}

}  // namespace rvrtfstate_detail

// ---- TRVRTFCharProperties ----

TRVRTFCharProperties::TRVRTFCharProperties() { TRVRTFCharProperties::Reset(0, 0); }

// Unlike Assign, this also touches the font name, so a reset object carries no name over from
// earlier text.
void TRVRTFCharProperties::Reset(unsigned DefLanguage, int DefFontIndex) {
  FHidden = false;
  FIsProtected = false;
  FBiDiMode = rtf_bidi_Unspecified;
  FColor = clWindowText;
  FBackColor = clNone;
  FUnderlineColor = clNone;
  FBorderColor = clNone;
  // Half points, so 24 is a 12 point font.
  FSizeDouble = 24;
  FFontIndex = DefFontIndex;
  FCharScaleX = 100;
  FVShiftPt = 0;
  FCharSpacingTw = 0;
  FHighlight = -1;
  FSkipAnsiCount = 1;
  FStyleSheetIndex = -1;
  FBorderWidthTw = 0;
  FBorderSpacingTw = 0;
  FStyle = TFontStyles();
  FStyleEx = TRVRTFFontStylesEx();
  FSScriptType = rtf_ss_Normal;
  FLanguage = DefLanguage;
  FFontName.clear();
  FUnderlineType = rtf_rvut_Normal;
  FBorderType = rtf_brdr_None;
}

// The target keeps its own font name. RestoreFrom depends on this rule and swaps the names back
// after exchanging the objects, so a change here has to be matched there.
void TRVRTFCharProperties::Assign(const TRVRTFCharProperties& Source) {
  FHidden = Source.FHidden;
  FIsProtected = Source.FIsProtected;
  FBiDiMode = Source.FBiDiMode;
  FColor = Source.FColor;
  FBackColor = Source.FBackColor;
  FUnderlineColor = Source.FUnderlineColor;
  FBorderColor = Source.FBorderColor;
  FSizeDouble = Source.FSizeDouble;
  FFontIndex = Source.FFontIndex;
  FCharScaleX = Source.FCharScaleX;
  FVShiftPt = Source.FVShiftPt;
  FCharSpacingTw = Source.FCharSpacingTw;
  FHighlight = Source.FHighlight;
  FSkipAnsiCount = Source.FSkipAnsiCount;
  FStyleSheetIndex = Source.FStyleSheetIndex;
  FBorderWidthTw = Source.FBorderWidthTw;
  FBorderSpacingTw = Source.FBorderSpacingTw;
  FStyle = Source.FStyle;
  FStyleEx = Source.FStyleEx;
  FSScriptType = Source.FSScriptType;
  FLanguage = Source.FLanguage;
  FUnderlineType = Source.FUnderlineType;
  FBorderType = Source.FBorderType;
}

bool TRVRTFCharProperties::CanParseKeyword(std::string_view Keyword) {
  (void)Keyword;
  return false;
}

void TRVRTFCharProperties::ParseKeyword(std::string_view Keyword, int Param, bool fParam) {
  (void)Keyword;
  (void)Param;
  (void)fParam;
}

// ---- tabs ----

TRVRTFTab* TRVRTFTabList::AddNew() {
  auto* tab = new TRVRTFTab;
  Add(tab);
  return tab;
}

// Surplus tabs go from the end, the remaining ones are overwritten in place and missing ones are
// appended. With five tabs here and three in Source, indexes 4 and 3 are deleted and 0 to 2
// overwritten.
void TRVRTFTabList::Assign(const TRVRTFTabList& Source) {
  // The tabs this list has are reused: every group start copies the tabs of the paragraph.
  const int n = Source.Count();
  while (Count() > n) Delete(Count() - 1);
  // Count() grows with each AddNew, so the test below stays right while appending. With one tab
  // here and three in Source, index 0 is overwritten, and 1 and 2 are each found equal to Count()
  // and added.
  for (int i = 0; i < n; ++i) {
    if (i < Count())
      *Get(i) = *Source.Get(i);
    else
      *AddNew() = *Source.Get(i);
  }
}

// ---- TRVRTFParaProperties ----

TRVRTFParaProperties::TRVRTFParaProperties() { Reset(); }

// The holder count is not looked at here, so a state must let go of this object through Release,
// which deletes it when no other state holds it.
TRVRTFParaProperties::~TRVRTFParaProperties() {
  delete FBorder;
  delete FMarkerProps;
  delete FTabs;
}

// The constructor runs this too, which works because the member initializers have already made the
// sub-object pointers null and NoResetLev false. FSharers is left alone: it describes who holds
// the object, not its formatting.
void TRVRTFParaProperties::Reset() {
  FLeftIndentTw = FRightIndentTw = FFirstIndentTw = 0;
  FMarkerTabTw = -1000;
  FOutlineLevel = 0;
  FSpaceBeforeTw = FSpaceAfterTw = 0;
  FAlignment = rtf_al_Left;
  FBiDiMode = rtf_bidi_Unspecified;
  delete FBorder;
  FBorder = nullptr;
  delete FMarkerProps;
  FMarkerProps = nullptr;
  FCurBorderSide = rtf_side_Left;
  FLineSpacing = 240;
  FLineSpacingMulti = true;
  FPageBreakBefore = false;
  FColor = clNone;
  // NoResetLev spares the nesting level and the table flag for one reset. It is cleared further
  // down, after this test, so the next reset puts them back to 1 and false unless it is set again.
  if (!NoResetLev) {
    FNestingLevel = 1;
    FInTable = false;
  }
  Shading = 0;
  ForeColor = 0;
  FListOverrideIndex = -1;
  FListLevel = 0;
  FStyleSheetIndex = -1;
  FKeepLinesTogether = FKeepWithNext = false;
  NoTableEv = false;
  NoResetLev = false;
  FWidowOrphanControl = rtf_woc_Default;
  FPageBreakPara = false;
  delete FTabs;
  FTabs = nullptr;
  FTabsReady = false;
}

// Copies the formatting but not FSharers, since the copy has holders of its own. Sub-objects are
// copied by value, so the two objects share no border, marker or tab list afterwards.
void TRVRTFParaProperties::Assign(const TRVRTFParaProperties& Source) {
  if (&Source == this) return;
  FLeftIndentTw = Source.FLeftIndentTw;
  FRightIndentTw = Source.FRightIndentTw;
  FFirstIndentTw = Source.FFirstIndentTw;
  FMarkerTabTw = Source.FMarkerTabTw;
  FOutlineLevel = Source.FOutlineLevel;
  FSpaceBeforeTw = Source.FSpaceBeforeTw;
  FSpaceAfterTw = Source.FSpaceAfterTw;
  FAlignment = Source.FAlignment;
  FBiDiMode = Source.FBiDiMode;
  if (Source.FBorder) {
    Border()->Assign(*Source.FBorder);
  } else {
    delete FBorder;
    FBorder = nullptr;
  }
  // HasMarker tests just the pointer, so a marker object left over from before would make this
  // paragraph count as having one. It is deleted when Source has none.
  if (Source.FMarkerProps) {
    MarkerProps()->Assign(*Source.FMarkerProps);
  } else {
    delete FMarkerProps;
    FMarkerProps = nullptr;
  }
  FCurBorderSide = Source.FCurBorderSide;
  FLineSpacing = Source.FLineSpacing;
  FLineSpacingMulti = Source.FLineSpacingMulti;
  FPageBreakBefore = Source.FPageBreakBefore;
  FColor = Source.FColor;
  FNestingLevel = Source.FNestingLevel;
  FInTable = Source.FInTable;
  Shading = Source.Shading;
  ForeColor = Source.ForeColor;
  FListOverrideIndex = Source.FListOverrideIndex;
  FListLevel = Source.FListLevel;
  FStyleSheetIndex = Source.FStyleSheetIndex;
  FKeepLinesTogether = Source.FKeepLinesTogether;
  FKeepWithNext = Source.FKeepWithNext;
  NoTableEv = Source.NoTableEv;
  NoResetLev = Source.NoResetLev;
  FWidowOrphanControl = Source.FWidowOrphanControl;
  FPageBreakPara = Source.FPageBreakPara;
  // An empty list in Source counts as no tabs, so the copy ends up with a null pointer rather than
  // an empty list.
  if (Source.HasTabs()) {
    Tabs()->Assign(*Source.FTabs);
  } else {
    delete FTabs;
    FTabs = nullptr;
  }
  // Must travel with the tabs: if a settled list were copied as unsettled, Finalize would delete
  // one more tab from it.
  FTabsReady = Source.FTabsReady;
}

TRVRTFTabList* TRVRTFParaProperties::Tabs() {
  if (!FTabs) FTabs = new TRVRTFTabList;
  return FTabs;
}

TRVRTFParaBorder* TRVRTFParaProperties::Border() {
  if (!FBorder) FBorder = new TRVRTFParaBorder;
  return FBorder;
}

TRVRTFMarkerProperties* TRVRTFParaProperties::MarkerProps() {
  if (!FMarkerProps) FMarkerProps = new TRVRTFMarkerProperties;
  return FMarkerProps;
}

bool TRVRTFParaProperties::HasTabs() const { return FTabs && FTabs->Count() > 0; }

// A border object alone is not enough, as it may exist with sides missing or set to no border. One
// side with a real type makes the result true.
bool TRVRTFParaProperties::HasBorder() const {
  if (!FBorder) return false;
  for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
    const TRVRTFBorderSide* s = FBorder->FindSide(side);
    if (s && s->FBorderType != rtf_brdr_None) return true;
  }
  return false;
}

// The last entry stands for the stop still being described, and Finalize later drops that entry.
// Calling this on an empty list therefore adds an entry.
TRVRTFTab* TRVRTFParaProperties::CurrentTab() {
  TRVRTFTabList* tabs = Tabs();
  if (tabs->Count() == 0) return tabs->AddNew();
  return tabs->Get(tabs->Count() - 1);
}

// Each half switches itself off when done, so calling this again changes nothing. NeedsFinalize
// repeats the two conditions and must be kept in step, or FinalizeParaProps will skip needed work
// or copy a shared object for nothing.
void TRVRTFParaProperties::Finalize() {
  if (Shading != 0) {
    // clNone is no colour to blend with, so white takes its place. With a black ForeColor and
    // shading 5000 each channel becomes 127.
    if (FColor == clNone) FColor = 0xFFFFFF;
    FColor = rvrtfstate_detail::BlendColors(FColor, ForeColor, Shading);
    // FColor now holds the blended result; leaving the shading set would blend it a second time.
    Shading = 0;
  }
  if (HasTabs() && !FTabsReady) {
    // Removes the entry still being defined (see CurrentTab). Two finished stops and an open one
    // leave two; a single open one leaves an empty list, and the loop below does not run.
    FTabs->Delete(FTabs->Count() - 1);
    // Runs backwards so that a deletion does not shift the entries still to be visited. With
    // several list tabs the one nearest the start is written last and wins: positions 360 at index
    // 0 and 1080 at index 2 leave FMarkerTabTw at 360.
    for (int i = FTabs->Count() - 1; i >= 0; --i) {
      if (FTabs->Get(i)->IsListTab) {
        FMarkerTabTw = FTabs->Get(i)->PositionTW;
        FTabs->Delete(i);
      }
    }
    FTabsReady = true;
  }
}

// ---- TRVRTFSectionProperties ----

TRVRTFSectionProperties::TRVRTFSectionProperties() { Reset(); }

TRVRTFSectionProperties::~TRVRTFSectionProperties() { delete FDefMarkerPropsList; }

void TRVRTFSectionProperties::Reset() {
  FColumnCount = 1;
  FSectionBreakType = rtf_sbk_Page;
  // 720 twips is half an inch. The header and footer positions go back to it as well, although
  // Assign does not copy them.
  FPageNumberXTw = FPageNumberYTw = 720;
  FPageNumberFormat = rtf_pg_Decimal;
  FHeaderYTw = FFooterYTw = 720;
  delete FDefMarkerPropsList;
  FDefMarkerPropsList = nullptr;
  FHasTitlePage = false;
}

void TRVRTFSectionProperties::Assign(const TRVRTFSectionProperties& Source) {
  if (&Source == this) return;
  FColumnCount = Source.FColumnCount;
  FSectionBreakType = Source.FSectionBreakType;
  FPageNumberXTw = Source.FPageNumberXTw;
  FPageNumberYTw = Source.FPageNumberYTw;
  FPageNumberFormat = Source.FPageNumberFormat;
  if (Source.FDefMarkerPropsList) {
    TRVList* list = DefMarkerPropsList();
    // Lists made by DefMarkerPropsList have 11 entries each; the double bound stops at the shorter
    // one should they ever differ.
    for (int i = 0; i < list->Count() && i < Source.FDefMarkerPropsList->Count(); ++i)
      static_cast<TRVRTFMarkerProperties*>(list->Get(i))
          ->Assign(*static_cast<TRVRTFMarkerProperties*>(Source.FDefMarkerPropsList->Get(i)));
  } else {
    delete FDefMarkerPropsList;
    FDefMarkerPropsList = nullptr;
  }
  FHasTitlePage = Source.FHasTitlePage;
}

TRVList* TRVRTFSectionProperties::DefMarkerPropsList() {
  if (!FDefMarkerPropsList) {
    FDefMarkerPropsList = new TRVList;
    // All levels are filled at once, so callers can index the list without testing for a missing
    // entry.
    for (int i = 0; i < 11; ++i) FDefMarkerPropsList->Add(new TRVRTFMarkerProperties);
  }
  return FDefMarkerPropsList;
}

// ---- TRVRTFDocProperties ----

void TRVRTFDocProperties::Reset() {
  // At 1440 twips to the inch this is 8.5 by 11 inches, with side margins of 1.25 inches and top
  // and bottom margins of 1 inch.
  FPaperWidthTw = 12240;
  FPaperHeightTw = 15840;
  FLeftMarginTw = FRightMarginTw = 1800;
  FTopMarginTw = FBottomMarginTw = 1440;
  FPageNumberStart = 1;
  FFacingPages = FMirrorMargins = FLandscape = FLargerSpacingBetweenParagraphs = false;
  FViewScale = 100;
  FZoomKind = rtf_zk_None;
  FFootnotePageRestart = false;
  FAuthor.clear();
  FTitle.clear();
  FComments.clear();
}

// ---- TRVRTFReaderState ----

TRVRTFReaderState::TRVRTFReaderState()
    : FCharProps(new TRVRTFCharProperties),
      FParaProps(new TRVRTFParaProperties),
      FSectProps(new TRVRTFSectionProperties) {}

// The paragraph and section pointers stay null until ShareFrom fills them. ParaProps, SectProps,
// Reset and Assign dereference them, so none of these may be called before that.
TRVRTFReaderState::TRVRTFReaderState(TRVRTFSharedPropsPool* Pool) : FCharProps(new TRVRTFCharProperties), FPool(Pool) {}

// ReleaseShared may hand objects to the pool, which is why the pool must still exist here. The
// character properties are not shared between states and are deleted directly.
TRVRTFReaderState::~TRVRTFReaderState() {
  delete FInvalidFieldPicture;
  ReleaseShared();
  delete FCharProps;
}

// Goes by Count, not by non-null slots: Unshare lowers Count without clearing the slot, so entries
// beyond it may still point to objects that states now own.
TRVRTFSharedPropsPool::~TRVRTFSharedPropsPool() {
  for (int i = 0; i < Para.Count; ++i) delete Para.Items[i];
  for (int i = 0; i < Sect.Count; ++i) delete Sect.Items[i];
  for (int i = 0; i < Row.Count; ++i) delete Row.Items[i];
}

namespace rvrtfstate_detail {

// One holder fewer for a shared property object; the last one frees it or puts it in Kept.
template <class T>
void Release(T*& Props, TRVRTFKeptProps<T>* Kept) {
  // FSharers counts the holders besides one, so zero means the caller is the last. Objects put in
  // Kept therefore have a count of zero and are ready for a new owner.
  if (!Props) return;
  if (Props->FSharers > 0)
    --Props->FSharers;
  else if (Kept && Kept->Count < TRVRTFKeptProps<T>::Capacity)
    Kept->Items[Kept->Count++] = Props;
  else
    delete Props;
  // Clears the caller's own pointer, so releasing twice does no harm.
  Props = nullptr;
}

// Props held by one more state.
template <class T>
T* Share(T* Props) {
  // Null passes through, as for a state with no row defined. An object with one owner and one
  // saved state has a count of 1.
  if (Props) ++Props->FSharers;
  return Props;
}

// A copy of Props of the state's own, from Kept when it has one; Props loses a holder.
template <class T>
T* Unshare(T* Props, TRVRTFKeptProps<T>* Kept) {
  // A kept object still carries the values of its last use; whatever Assign does not overwrite has
  // to be set by the caller, as UnshareSectProps does.
  T* own = Kept && Kept->Count > 0 ? Kept->Items[--Kept->Count] : new T;
  own->Assign(*Props);
  // Callers come here only with a count above zero, so it cannot turn negative, and the remaining
  // holder keeps Props alive after this state has let go.
  --Props->FSharers;
  return own;
}

}  // namespace rvrtfstate_detail

// Leaves the three pointers null, so the state needs ShareFrom before its paragraph or section
// properties are used again.
void TRVRTFReaderState::ReleaseShared() {
  rvrtfstate_detail::Release(FRowProps, FPool ? &FPool->Row : nullptr);
  rvrtfstate_detail::Release(FSectProps, FPool ? &FPool->Sect : nullptr);
  rvrtfstate_detail::Release(FParaProps, FPool ? &FPool->Para : nullptr);
}

void TRVRTFReaderState::UnshareParaProps() {
  FParaProps = rvrtfstate_detail::Unshare(FParaProps, FPool ? &FPool->Para : nullptr);
}

void TRVRTFReaderState::UnshareSectProps() {
  // The old pointer is remembered because Unshare replaces the member; the object can still be
  // read afterwards, as another state holds it.
  TRVRTFSectionProperties* shared = FSectProps;
  FSectProps = rvrtfstate_detail::Unshare(shared, FPool ? &FPool->Sect : nullptr);
  // Assign leaves these out: a copy of the state's own object keeps them.
  FSectProps->FHeaderYTw = shared->FHeaderYTw;
  FSectProps->FFooterYTw = shared->FFooterYTw;
}

// Three cases: no row yet makes a new object, a shared one is replaced by a copy, and one held by
// this state alone is returned as it is.
TRVRTFRowProperties* TRVRTFReaderState::RowProps() {
  if (!FRowProps)
    FRowProps = new TRVRTFRowProperties;
  else if (FRowProps->FSharers > 0)
    FRowProps = rvrtfstate_detail::Unshare(FRowProps, FPool ? &FPool->Row : nullptr);
  return FRowProps;
}

void TRVRTFReaderState::Reset() {
  FDefLanguage = 0;
  FCharProps->Reset(0, 0);
  // Going through the accessors matters: a shared object is copied before it is reset, so a saved
  // group keeps its values.
  ParaProps()->Reset();
  SectProps()->Reset();
  // Released rather than reset, so HasRowProps answers false afterwards.
  rvrtfstate_detail::Release(FRowProps, FPool ? &FPool->Row : nullptr);
  FFieldCode.clear();
  FBmkStartName.clear();
  FFieldPictureIncluded = false;
  FFieldInserted = false;
  FInNote = false;
  FCurrentBorderType = rtf_bt_Para;
  DefFontNumber = 0;
  DefFontIndex = -1;
  FHFType = rtf_hf_MainText;
  delete FInvalidFieldPicture;
  FInvalidFieldPicture = nullptr;
}

// FDefLanguage is not included; both callers copy it themselves. RestoreFrom lists these same
// fields on its own, so a new group field must be added in both places.
void TRVRTFReaderState::CopyGroupFields(const TRVRTFReaderState& Source) {
  FInNote = Source.FInNote;
  FCurrentBorderType = Source.FCurrentBorderType;
  rds = Source.rds;
  ris = Source.ris;
  FFieldCode = Source.FFieldCode;
  FFieldInserted = Source.FFieldInserted;
  FHFType = Source.FHFType;
  FUprOuterRds = Source.FUprOuterRds;
}

// A full copy that leaves Source unshared and its holder counts unchanged. ParaProps and SectProps
// make sure that the objects written to belong to this state alone.
void TRVRTFReaderState::Assign(const TRVRTFReaderState& Source) {
  if (&Source == this) return;
  FDefLanguage = Source.FDefLanguage;
  FCharProps->Assign(*Source.FCharProps);
  ParaProps()->Assign(*Source.FParaProps);
  SectProps()->Assign(*Source.FSectProps);
  if (Source.FRowProps)
    RowProps()->Assign(*Source.FRowProps);
  else
    rvrtfstate_detail::Release(FRowProps, FPool ? &FPool->Row : nullptr);
  CopyGroupFields(Source);
}

void TRVRTFReaderState::ShareFrom(TRVRTFReaderState& Source) {
  if (&Source == this) return;
  // The old objects must be let go before the pointers are overwritten, or they would leak. If
  // this state already shares an object with Source, its count drops from 1 to 0 and Share brings
  // it back to 1; Source keeps it alive in between.
  ReleaseShared();
  FParaProps = rvrtfstate_detail::Share(Source.FParaProps);
  FSectProps = rvrtfstate_detail::Share(Source.FSectProps);
  FRowProps = rvrtfstate_detail::Share(Source.FRowProps);
  FDefLanguage = Source.FDefLanguage;
  FCharProps->Assign(*Source.FCharProps);
  CopyGroupFields(Source);
}

void TRVRTFReaderState::RestoreFrom(TRVRTFReaderState& Saved) {
  if (&Saved == this) return;
  // The group's character object goes to Saved, where the next ShareFrom can overwrite it without
  // allocating.
  std::swap(FCharProps, Saved.FCharProps);
  // What Assign leaves as it was comes back from the objects this state had.
  // (Mostly both empty, when there is nothing to swap.)
  if (!FCharProps->FFontName.empty() || !Saved.FCharProps->FFontName.empty())
    FCharProps->FFontName.swap(Saved.FCharProps->FFontName);
  // The saved state's paragraph, section and row objects are taken over: the ones it shared with
  // this state lose a holder, the ones this group made are freed.
  rvrtfstate_detail::Release(FParaProps, FPool ? &FPool->Para : nullptr);
  // The hold moves from Saved to this state, so the count stays as it is. If the group changed
  // nothing, both pointed to one object: Release took its count from 1 to 0 and the same pointer
  // comes back. If it did, its own copy was released and the untouched original returns.
  FParaProps = std::exchange(Saved.FParaProps, nullptr);
  rvrtfstate_detail::Release(FRowProps, FPool ? &FPool->Row : nullptr);
  FRowProps = std::exchange(Saved.FRowProps, nullptr);
  // Three moves in one: inner gets the group's section object, this state gets the saved one, and
  // Saved is left with null. Inner is held a little longer because its header and footer positions
  // are still needed.
  TRVRTFSectionProperties* inner = std::exchange(FSectProps, std::exchange(Saved.FSectProps, nullptr));
  // If the group did not change the section, both pointers are the same object, the values match
  // and no copy is made.
  if (inner->FHeaderYTw != FSectProps->FHeaderYTw || inner->FFooterYTw != FSectProps->FFooterYTw) {
    // An outer saved group may still hold the restored object. SectProps then copies it first, so
    // the positions are not written into that group's state.
    TRVRTFSectionProperties& sect = *SectProps();
    sect.FHeaderYTw = inner->FHeaderYTw;
    sect.FFooterYTw = inner->FFooterYTw;
  }
  // Has to come after the reads above: once released, inner could be freed, or handed out by the
  // pool and overwritten while SectProps makes its copy.
  rvrtfstate_detail::Release(inner, FPool ? &FPool->Sect : nullptr);
  FDefLanguage = Saved.FDefLanguage;
  FInNote = Saved.FInNote;
  FCurrentBorderType = Saved.FCurrentBorderType;
  rds = Saved.rds;
  ris = Saved.ris;
  // Swapping avoids copying the text. Saved is left with the group's field code, which the next
  // ShareFrom replaces.
  if (!FFieldCode.empty() || !Saved.FFieldCode.empty()) FFieldCode.swap(Saved.FFieldCode);
  FFieldInserted = Saved.FFieldInserted;
  FHFType = Saved.FHFType;
  FUprOuterRds = Saved.FUprOuterRds;
}
