// The undo and redo lists: steps, group markers, typing and the step performer.
#include "engine/editor/RVUndo.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/DrawLines.h"
#include "platform/base/Ownership.h"

namespace {

bool IsGroupMarker(const TRVUndoInfos* Step) { return dynamic_cast<const TRVUndoInfosBeginOrEnd2*>(Step) != nullptr; }

// A typing step holds its one typing record and nothing else.
bool IsTypingStep(const TRVUndoInfos* Step) { return Step->Count() == 1 && Step->Items(0)->Action == rvuTyping; }

// The editor data a record is undone on, when it is one: typing records the character they move
// on the list that data records to now.
TRVEditRVData* AsEditData(TCustomRVData* RVData) { return dynamic_cast<TRVEditRVData*>(RVData); }

// The text item ItemNo of RVData holds 1-based position Pos (Pos may be one past the end when
// AllowEnd).
bool TextPosExists(TCustomRVData* RVData, int ItemNo, int Pos, bool AllowEnd) {
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount() || RVData->GetItem(ItemNo)->StyleNo < 0) return false;
  const int len = static_cast<int>(RVData->GetItemTextW(ItemNo).size());
  return Pos >= 1 && Pos <= len + (AllowEnd ? 1 : 0);
}

// After a step whose records numbered list markers again, laid out as the edit itself did: from
// FirstItemNo to the last marker whose number or text changed, a paragraph is formatted again
// only when its marker changed size; the other markers are painted with their new numbers.
void FormatRenumberedMarkers(TRVEditRVData* D, int FirstItemNo) {
  TRVMarkerList* markers = D->GetMarkers(false);
  if (!markers || D->ItemCount() == 0) return;
  // While a numbering is pending, nothing is known of where it ends.
  const int index = markers->Updating() ? markers->Count() - 1 : markers->TakeChangedTo();
  if (index < 0) return;
  FirstItemNo = std::clamp(FirstItemNo, 0, D->ItemCount() - 1);
  int last = D->FindContainingItemNo(FirstItemNo, markers->Items(index));
  if (last < 0) last = D->ItemCount() - 1;
  int first = 0;
  D->ExpandToParaSection(FirstItemNo, last, first, last);
  D->FormatRenumberedParas(first, last);
}

}  // namespace

TCustomRVFormattedData* TRVUndoInfo::GetUndoListOwnerRVData() const { return FUndoList ? FUndoList->FRVData : nullptr; }

// ---- typing records ---------------------------------------------------------------------------

void TRVUndoTypingInfo::Undo(TCustomRVData* RVData) {
  const int pos = Index + Length - 1;
  if (Length <= 0 || !TextPosExists(RVData, ItemNo, pos, false)) {
    // The document no longer holds what was typed: the record has nothing left to give back.
    Length = 0;
    return;
  }
  OldWidth = RVUndoItemMinWidth(RVData, ItemNo);
  TRVUnicodeString text = RVData->GetItemTextW(ItemNo);
  const WideChar ch = text[pos - 1];
  text.erase(pos - 1, 1);
  RVData->SetItemTextW(ItemNo, text);
  --Length;
  if (TRVEditRVData* edit = AsEditData(RVData))
    if (TRVUndoList* list = edit->GetUndoList()) list->AddUntyping(ch, ItemNo, Index + Length + 1, edit->GetEditor());
}

void TRVRedoTypingInfo::Undo(TCustomRVData* RVData) {
  const int n = static_cast<int>(s.size());
  if (n == 0 || !TextPosExists(RVData, ItemNo, Index - n, true)) {
    s.clear();
    return;
  }
  OldWidth = RVUndoItemMinWidth(RVData, ItemNo);
  TRVUnicodeString text = RVData->GetItemTextW(ItemNo);
  text.insert(text.begin() + (Index - n - 1), s.back());
  RVData->SetItemTextW(ItemNo, text);
  s.pop_back();
  if (TRVEditRVData* edit = AsEditData(RVData))
    if (TRVUndoList* list = edit->GetUndoList()) list->AddTyping(ItemNo, Index - n, true, edit->GetEditor());
}

bool TRVRedoTypingInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  return RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

// ---- steps ------------------------------------------------------------------------------------

void TRVUndoInfos::Undo(TRVEditRVData* RVData, bool Reformat) {
  RVData->BeginRedoSequence(UndoType, Caption);
  Perform(RVData, Reformat);
}

void TRVUndoInfos::Redo(TRVEditRVData* RVData, bool Reformat) {
  RVData->BeginNamedUndoSequence(UndoType, Caption, true);
  Perform(RVData, Reformat);
}

bool TRVUndoInfos::CanDelete() const { return Count() == 0 || !Items(0)->HoldsMore(); }

void TRVUndoInfos::ChangeUndoList(TRVUndoList* List) {
  for (int i = 0; i < Count(); ++i) Items(i)->JoinList(List);
}

namespace {

// What the records of a step touch, and what they ask of the formatting afterwards.
struct TStepRange {
  int FirstItem = 0, LastItem = 0, Added = 0;  // the items, as they stand before undoing
  int FirstDraw = 0, LastDraw = 0;             // their paragraphs' draw items
  bool NeedFormat = false, ChangesStyles = false, SuperFormat = false;
  bool Renumbered = false;  // markers numbered again by records left out of the range
};

// The items the records touch, as they stand before undoing, widened by the items undoing adds.
// Markers numbered again by the step's other records are left out of the range when there are
// such records: after them, only the paragraphs whose markers change size are formatted again.
TStepRange StepRange(const TRVUndoInfos& Step, TRVEditRVData* D) {
  TStepRange r;
  bool renumberedApart = false;
  for (int i = 0; i < Step.Count() && !renumberedApart; ++i) renumberedApart = !Step.Items(i)->RenumbersMarkers();
  int firstItem = D->ItemCount() - 1, lastItem = 0, added = 0, removed = 0;
  int rangeStart = -1, rangeEnd = -1;
  for (int i = Step.Count() - 1; i >= 0; --i) {
    TRVUndoInfo* info = Step.Items(i);
    r.NeedFormat = r.NeedFormat || info->RequiresFormat();
    r.ChangesStyles = r.ChangesStyles || info->ChangesStyles();
    r.SuperFormat = r.SuperFormat || info->RequiresSuperFormat();
    if (renumberedApart && info->RenumbersMarkers()) {
      r.Renumbered = true;
      continue;
    }
    info->GetItemsRange(rangeStart, rangeEnd, D);
    if (added > 0) rangeEnd += added;
    // A record undone after records that take items out names the items as they stand then:
    // before undoing, the last item of its range (a note renumbered by the deletion that redoing
    // makes again) stands as many items further on.
    rangeEnd += removed;
    const int n = info->ItemsAdded();
    if (n > 0)
      rangeEnd += n;
    else
      removed -= n;
    added += n;
    firstItem = std::min(firstItem, rangeStart);
    lastItem = std::max(lastItem, rangeEnd);
  }
  if (lastItem < firstItem) std::swap(firstItem, lastItem);
  firstItem = std::max(firstItem, 0);
  lastItem = std::max(lastItem, firstItem);
  if (lastItem + added < firstItem) lastItem = firstItem - added;
  lastItem = std::min(lastItem, D->ItemCount() - 1);
  const int drawCount = D->DrawItems->Count();
  int firstDraw = D->Item2FirstDrawItem(firstItem), lastDraw = D->Item2LastDrawItem(lastItem);
  if (firstDraw < 0 || firstDraw >= drawCount) firstDraw = 0;
  if (lastDraw < 0 || lastDraw >= drawCount) lastDraw = drawCount - 1;
  D->GetParaBoundsEx(firstDraw, lastDraw, r.FirstDraw, r.LastDraw, false);
  r.FirstItem = firstItem;
  r.LastItem = lastItem;
  r.Added = added;
  return r;
}

// What undoing the records found: whether the whole document must be formatted or paginated
// again, and the floating boxes whose place, size or look they put back (each with whether only
// its look changed).
struct TStepUndone {
  bool Full = false, Repaginate = false;
  std::vector<std::pair<int, bool>> Boxes;
};

// Undoes the records, last first, judging whether the whole document must be formatted.
TStepUndone UndoRecords(const TRVUndoInfos& Step, TRVEditRVData* D, bool& NeedFormat) {
  TStepUndone u;
  int depth = 0, bracketOldW = 0;
  for (int i = Step.Count() - 1; i >= 0; --i) {
    TRVUndoInfo* info = Step.Items(i);
    if (depth == 0) u.Full = NeedFormat && (u.Full || info->RequiresFullReformat1(D));
    u.Repaginate = info->RequiresRepagination(D) || u.Repaginate;
    switch (info->WidthBracket()) {
      case rvwbClosing:
        if (depth == 0) bracketOldW = info->GetBracketOldW();
        ++depth;
        break;
      case rvwbOpening:
        // An opening bracket without its closing one is judged on its own.
        if (depth > 0 && --depth == 0) info->SetBracketOldW(bracketOldW);
        break;
      case rvwbNone:
        break;
    }
    if (info->RequiresFormattedDocBefore()) {
      D->Format(false);
      NeedFormat = false;
    }
    info->Undo(D);
    if (depth == 0) u.Full = NeedFormat && (u.Full || info->RequiresFullReformat2(D));
    int boxNo = -1;
    bool boxLook = false;
    if (info->ChangesFloatingBox(boxNo, boxLook)) {
      auto known = std::find_if(u.Boxes.begin(), u.Boxes.end(), [boxNo](const auto& B) { return B.first == boxNo; });
      if (known == u.Boxes.end())
        u.Boxes.emplace_back(boxNo, boxLook);
      else
        known->second = known->second && boxLook;
    }
  }
  return u;
}

// Live spelling checks the touched paragraphs again; FirstItem and LastItem are kept within the
// document.
void RecheckSpelling(TRVEditRVData* D, int& FirstItem, int& LastItem) {
  const int itemCount = D->ItemCount();
  if (itemCount == 0) return;
  FirstItem = std::clamp(FirstItem, 0, itemCount - 1);
  LastItem = std::clamp(LastItem, FirstItem, itemCount - 1);
  D->ExpandToParaSection(FirstItem, LastItem, FirstItem, LastItem);
  for (int i = FirstItem; i <= LastItem; ++i) D->GetItem(i)->ClearLiveSpellingResult();
  if (auto* viewer = dynamic_cast<TCustomViroZere*>(D->GetViroZere()))
    viewer->LaterSetBackLiveSpellingTo(D, FirstItem, 0);
}

// Formats what the step touched: the whole document when its width changed, else its
// paragraphs and the markers and notes numbered again after them.
void FormatStep(TRVEditRVData* D, const TStepRange& R, bool Full) {
  if (Full && D->CalculateMinDocWidthPlus(0, nullptr, D->GetFormatCanvas()) != D->DocumentWidth) {
    D->Format(false);
    return;
  }
  D->FormatParas(R.FirstDraw, R.LastDraw, R.Added, false);
  if (R.Renumbered) FormatRenumberedMarkers(D, R.FirstItem);
  // A step inside an item (a table command) may have renumbered the notes after it.
  D->FormatStaleNumbersAfter(R.LastItem);
}

// Numbers that reach beyond D's document: everything is formatted again, as when the step was
// made, keeping the selection, so that a cell editor undoing the step stays open (and D with it).
void FormatWholeRoot(TRVEditRVData* D, TCustomRVData* AbsRoot) {
  auto* root = static_cast<TCustomRVFormattedData*>(AbsRoot);
  root->Format_(/*OnlyResized=*/true, /*ForceFormat=*/true, /*NoScroll=*/false, 0, root->GetFormatCanvas(),
                /*OnlyTail=*/false, /*NoCaching=*/false, /*Reformatting=*/false, /*CallOnFormat=*/false,
                /*AbsRotation=*/false);
  if (root != D) D->FormatCellEditorsBelow(root);
}

// The page layout paginates again when the records ask, and places and paints the boxes as they
// now are.
void TellPageLayout(TRVEditRVData* D, TCustomRVData* AbsRoot, const TStepUndone& U) {
  if (U.Repaginate)
    if (auto layout = AbsRoot->GetScaleViroZereInterface()) layout->Paginate();
  if (!U.Boxes.empty())
    if (auto layout = AbsRoot->GetScaleViroZereInterface())
      for (const auto& [boxNo, boxLook] : U.Boxes)
        if (boxNo >= 0 && boxNo < D->ItemCount()) layout->FloatingBoxChanged(D, boxNo, boxLook);
}

}  // namespace

void TRVUndoInfos::Perform(TRVEditRVData* RVData, bool Reformat) {
  TRVEditRVData* D = RVData;
  // Style templates must not be adjusted to the styles the records put back.
  TCustomRVData* absRoot = D->GetAbsoluteRootData();
  const bool hadNoAdjustment = absRoot->State.Contains(rvstNoStyleTemplateAdustment);
  absRoot->State.Include(rvstNoStyleTemplateAdustment);
  struct RestoreState {
    TCustomRVData* Root;
    bool Had;
    bool Done = false;
    void operator()() {
      if (!Done && !Had) Root->State.Exclude(rvstNoStyleTemplateAdustment);
      Done = true;
    }
    ~RestoreState() { (*this)(); }
  } restoreState{absRoot, hadNoAdjustment};
  if (IsEmpty()) return;
  D->Deselect(nullptr, true);

  TStepRange range = StepRange(*this, D);
  const TStepUndone undone = UndoRecords(*this, D, range.NeedFormat);
  RecheckSpelling(D, range.FirstItem, range.LastItem);
  restoreState();

  if (Reformat && range.NeedFormat) FormatStep(D, range, undone.Full);
  // The caret goes where the step says, when that is still in the document.
  if (!D->GetInplaceEditor() && CaretItemNo >= 0 && CaretItemNo < D->ItemCount())
    D->SetSelectionBounds(CaretItemNo, CaretOffs, CaretItemNo, CaretOffs);
  if (auto* Window = dynamic_cast<TWinControl*>(D->GetParentControl())) Window->Invalidate();
  if (range.SuperFormat) FormatWholeRoot(D, absRoot);
  TellPageLayout(D, absRoot, undone);
  D->DoAfterFormatAndCaretPositioning(true);
  if (range.ChangesStyles)
    if (TCustomViroZereEdit* editor = D->GetEditor()) {
      editor->CurTextStyleChange();
      editor->CurParaStyleChange();
    }
}

// Undoing the end of a group starts the group on the other list, and the other way round, so a
// bracketed run comes out bracketed again.
void TRVUndoInfosBegin2::Undo(TRVEditRVData* RVData, bool /*Reformat*/) { RVData->EndRedoGroup2(UndoType); }
void TRVUndoInfosBegin2::Redo(TRVEditRVData* RVData, bool /*Reformat*/) { RVData->EndUndoGroup2(UndoType); }
void TRVUndoInfosEnd2::Undo(TRVEditRVData* RVData, bool /*Reformat*/) { RVData->BeginRedoGroup2(UndoType); }
void TRVUndoInfosEnd2::Redo(TRVEditRVData* RVData, bool /*Reformat*/) { RVData->BeginUndoGroup2(UndoType); }

// ---- the list ---------------------------------------------------------------------------------

void TRVUndoList::NotifyAdded(TObject* Editor) {
  if (!FRVData) return;
  if (auto layout = FRVData->GetAbsoluteRootData()->GetScaleViroZereInterface()) layout->DoOnAddUndo(Editor);
}

void TRVUndoList::NotifyDropped(TObject* Editor) {
  if (!FRVData) return;
  if (auto layout = FRVData->GetAbsoluteRootData()->GetScaleViroZereInterface()) layout->DoOnDeleteLastUndo(Editor);
}

void TRVUndoList::DropEmptyLast() {
  if (Count() && LastStep()->IsEmpty()) Delete(Count() - 1);
}

bool TRVUndoList::BeginItem(TRVUndoType UndoType, const TRVUnicodeString& Caption, int CaretItemNo, int CaretOffs,
                            TObject* Editor) {
  if (Limit == 0) return false;
  // In group mode records join the last step; a typing step and a group marker take none, so
  // a step of its own is opened after them.
  if (GroupModeCount > 0 && Count() && !IsTypingStep(LastStep()) && !IsGroupMarker(LastStep())) return true;
  while (Limit > 0 && Count() >= Limit) Delete(0);
  TRVUnicodeString caption = Caption;
  if (Count() && LastStep()->IsEmpty()) {
    // A step left empty is replaced; the caret and caption it was opened with are the ones the
    // user saw before this change.
    const TRVUndoInfos* empty = LastStep();
    CaretItemNo = empty->CaretItemNo;
    CaretOffs = empty->CaretOffs;
    caption = empty->Caption;
    Delete(Count() - 1);
  }
  auto* Step = new TRVUndoInfos;
  Step->UndoType = UndoType;
  Step->Caption = caption;
  Step->CaretItemNo = CaretItemNo;
  Step->CaretOffs = CaretOffs;
  Add(Step);
  NotifyAdded(Editor);
  return true;
}

void TRVUndoList::EndItem(TObject* Editor) {
  if (Count() && LastStep()->IsEmpty()) {
    Delete(Count() - 1);
    NotifyDropped(Editor);
  }
}

void TRVUndoList::AddInfo(TRVUndoInfo* Info, TObject* /*Editor*/) {
  if (!Count() || IsGroupMarker(LastStep())) throw EViroZereError("Can't modify empty undo list");
  if (IsTypingStep(LastStep())) throw EViroZereError("Incorrect adding into undo list");
  Info->JoinList(this);
  LastStep()->Add(Info);
}

void TRVUndoList::AddInfoIfPossible(TRVUndoInfo* Info, TObject* Editor) {
  if (!Count() || IsGroupMarker(LastStep()) || IsTypingStep(LastStep())) {
    delete Info;
    return;
  }
  AddInfo(Info, Editor);
}

void TRVUndoList::AddInfos(TRVUndoInfos* Infos, TObject* Editor) {
  if (Limit == 0) {
    delete Infos;
    return;
  }
  while (Limit > 0 && Count() >= Limit) Delete(0);
  Infos->ChangeUndoList(this);
  Add(Infos);
  NotifyAdded(Editor);
}

void TRVUndoList::AddTyping(int CaretItemNo, int CaretOffs, bool Unicode, TObject* Editor) {
  if (Limit == 0) return;
  DropEmptyLast();
  if (Count() && LastStep()->Count()) {
    auto* typing = dynamic_cast<TRVUndoTypingInfo*>(LastStep()->Items(0));
    if (typing && typing->ItemNo == CaretItemNo && CaretOffs == typing->Index + typing->Length) {
      ++typing->Length;
      ++LastStep()->CaretOffs;
      return;
    }
  }
  if (!BeginItem(rvutTyping, TRVUnicodeString(), CaretItemNo, CaretOffs, Editor)) return;
  auto info = std::make_unique<TRVUndoTypingInfo>();
  info->ItemNo = CaretItemNo;
  info->Index = CaretOffs;
  info->Length = 1;
  info->Unicode = Unicode;
  HandOver(std::move(info), [&](auto* i) { AddInfo(i, Editor); });
}

void TRVUndoList::AddUntyping(WideChar Char, int CaretItemNo, int CaretOffs, TObject* Editor) {
  if (Limit == 0) return;
  DropEmptyLast();
  if (Count() && LastStep()->Count()) {
    auto* untyping = dynamic_cast<TRVRedoTypingInfo*>(LastStep()->Items(0));
    if (untyping && untyping->ItemNo == CaretItemNo &&
        untyping->Index - static_cast<int>(untyping->s.size()) == CaretOffs) {
      untyping->s.push_back(Char);
      --LastStep()->CaretOffs;
      return;
    }
  }
  if (!BeginItem(rvutTyping, TRVUnicodeString(), CaretItemNo, CaretOffs, Editor)) return;
  auto info = std::make_unique<TRVRedoTypingInfo>();
  info->ItemNo = CaretItemNo;
  info->Index = CaretOffs;
  info->s = TRVUnicodeString(1, Char);
  HandOver(std::move(info), [&](auto* i) { AddInfo(i, Editor); });
}

namespace {
// Appends a group marker of class Marker (only without a limit: a finite list could drop one
// end of a bracket).
template <typename Marker>
bool AddGroupMarker(TRVUndoList& List, TRVUndoType UndoType, const TRVUnicodeString& Caption, int CaretItemNo,
                    int CaretOffs) {
  if (List.Limit >= 0) return false;
  auto* M = new Marker;
  M->UndoType = UndoType;
  M->Caption = Caption;
  M->CaretItemNo = CaretItemNo;
  M->CaretOffs = CaretOffs;
  List.Add(M);
  return true;
}
}  // namespace

bool TRVUndoList::AddBeginGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption, int CaretItemNo,
                                 int CaretOffs, TObject* Editor) {
  if (!AddGroupMarker<TRVUndoInfosBegin2>(*this, UndoType, Caption, CaretItemNo, CaretOffs)) return false;
  NotifyAdded(Editor);
  return true;
}

bool TRVUndoList::AddEndGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption, int CaretItemNo, int CaretOffs,
                               TObject* Editor) {
  // A group that recorded nothing leaves nothing behind: the next undo takes back the change
  // before it, not an empty bracket.
  if (Limit < 0 && Count() && LastStep()->IsEmpty()) {
    Delete(Count() - 1);
    NotifyDropped(Editor);
  }
  if (Limit < 0 && dynamic_cast<TRVUndoInfosBegin2*>(LastStep())) {
    Delete(Count() - 1);
    NotifyDropped(Editor);
    return true;
  }
  if (!AddGroupMarker<TRVUndoInfosEnd2>(*this, UndoType, Caption, CaretItemNo, CaretOffs)) return false;
  NotifyAdded(Editor);
  return true;
}

void TRVUndoList::PopIfEmpty() {
  if (GroupModeCount <= 0) DropEmptyLast();
}

void TRVUndoList::SetUndoGroupMode(bool GroupUndo, TObject* Editor) {
  GroupModeCount += GroupUndo ? 1 : -1;
  // A command whose group recorded nothing changed nothing: its step goes.
  if (!GroupUndo && GroupModeCount == 0 && Count() && LastStep()->IsEmpty()) {
    Delete(Count() - 1);
    NotifyDropped(Editor);
  }
}

void TRVUndoList::PerformGroup(TRVEditRVData* RVData, bool Redo) {
  if (!Count()) throw EViroZereError("Undo buffer is empty");
  ++FGroupsPerforming;
  struct TGroupDone {
    int& N;
    ~TGroupDone() { --N; }
  } groupDone{FGroupsPerforming};
  int depth = 0;
  while (Count()) {
    TRVUndoInfos* Step = LastStep();
    if (dynamic_cast<TRVUndoInfosEnd2*>(Step)) ++depth;
    else if (dynamic_cast<TRVUndoInfosBegin2*>(Step) && depth > 0) --depth;
    PerformStep(Step, RVData, Redo);
    // What the step's records did may have cleared the list (an event handler clearing undo, the
    // document loaded again): the step is then gone.
    const int index = IndexOf(Step);
    if (index >= 0) {
      if (Step->CanDelete()) Delete(index);
      else if (Step->Count() && dynamic_cast<TRVUndoTypingInfo*>(Step->Items(0))) --Step->CaretOffs;
      else if (Step->Count() && dynamic_cast<TRVRedoTypingInfo*>(Step->Items(0))) ++Step->CaretOffs;
    }
    // The step opened on the other list keeps nothing when the records had nothing to give back.
    TRVUndoList* Other = this == RVData->UndoList.get() ? static_cast<TRVUndoList*>(RVData->RedoList.get())
                                                        : RVData->UndoList.get();
    Other->EndItem(RVData->GetEditor());
    if (depth == 0) break;
    PerformNestedEditors(RVData, Redo);
  }
}

void TRVUndoList::PerformStep(TRVUndoInfos* Step, TRVEditRVData* RVData, bool Redo) {
  FPerforming.push_back(Step);
  struct TDone {
    TRVUndoList& L;
    ~TDone() {
      TRVUndoInfos* step = L.FPerforming.back();
      L.FPerforming.pop_back();
      std::erase_if(L.FClearedWhilePerformed, [step](const auto& S) { return S.get() == step; });
    }
  } done{*this};
  if (Redo)
    Step->Redo(RVData, FReformatLock <= 0);
  else
    Step->Undo(RVData, FReformatLock <= 0);
}

void TRVUndoList::Clear() {
  for (int i = Count() - 1; i >= 0; --i)
    if (std::find(FPerforming.begin(), FPerforming.end(), Items(i)) != FPerforming.end()) {
      FClearedWhilePerformed.emplace_back(Items(i));
      DeleteAsPointer(i);
    }
  TRVList::Clear();
}

void TRVUndoList::PerformNestedEditors(TRVEditRVData* RVData, bool Redo) {
  auto ownList = [Redo](TRVEditRVData* D) {
    return Redo ? static_cast<TRVUndoList*>(D->RedoList.get()) : D->UndoList.get();
  };
  // Each round looks at the chain of open cell editors anew (performing a step may open or close
  // one) and performs a step of the innermost that has one.
  for (int round = 0; round < 100000; ++round) {
    std::vector<TCustomViroZereEdit*> chain;
    for (TRVEditRVData* d = RVData; d && chain.size() < 64;) {
      auto* e = dynamic_cast<TCustomViroZereEdit*>(d->GetInplaceEditor());
      if (!e) break;
      chain.push_back(e);
      d = e->GetEditRVData();
    }
    TCustomViroZereEdit* e = nullptr;
    for (std::size_t i = chain.size(); i-- > 0 && !e;)
      if (TRVUndoList* own = ownList(chain[i]->GetEditRVData()); own && own->Count() > 0) e = chain[i];
    if (!e) return;
    TRVUndoList* own = ownList(e->GetEditRVData());
    const int before = own->Count();
    // The step the cell editor was sent to perform later is performed here, with the others.
    e->RemoveUndoMessagesFromQueue();
    Redo ? e->Redo() : e->Undo();
    // An editor still open that performed nothing would be asked forever.
    bool open = false;
    for (TRVEditRVData* d = RVData; d && !open;) {
      auto* x = dynamic_cast<TCustomViroZereEdit*>(d->GetInplaceEditor());
      if (!x) break;
      open = x == e;
      d = x->GetEditRVData();
    }
    if (open && own->Count() >= before) return;
  }
}

void TRVUndoList::Undo(TRVEditRVData* RVData) { PerformGroup(RVData, false); }
void TRVUndoList::Redo(TRVEditRVData* RVData) { PerformGroup(RVData, true); }

TRVUndoType TRVUndoList::CurrentUndoType() const { return Count() ? LastStep()->UndoType : rvutNone; }
TRVUnicodeString TRVUndoList::CurrentUndoCaption() const { return Count() ? LastStep()->Caption : TRVUnicodeString(); }
