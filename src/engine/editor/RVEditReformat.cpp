// Reformatting after edits: the editor data's formatting entry, partial reformatting, item
// modification brackets, the change notification and renumbering of lists and sequences.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/document/RVLabelItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNumbering.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ListInfo.h"

namespace {
// Tables nest no deeper than this in a document the editor keeps.
constexpr int kMaxNestingToVisit = 200;

// The caret's stop, when the caret is placed (on draw items a formatting stopped part-way left
// behind, it is not).
TRVCharPos* CaretStop(TRVEditRVData& D) {
  if (D.CaretDrawItemNo < 0 || D.CaretOffs < 0 || D.CaretOffs >= D.CharEnds.Count()) return nullptr;
  TRVCharPos* Stop = D.CharEnds.GetItem(D.CaretOffs);
  return Stop->DrawItemNo >= 0 && Stop->DrawItemNo < D.DrawItems->Count() ? Stop : nullptr;
}

// The caret goes before the first draw item (nowhere in a document without draw items).
void CaretToDocumentStart(TRVEditRVData& D) {
  if (D.DrawItems->Count() > 0) {
    D.CaretDrawItemNo = 0;
    D.OnChangeCaretLine(D.GetOffsBeforeDrawItem(0) - 2);
    D.CaretOffs = 0;
  } else {
    D.CharEnds.Clear();
    D.CaretDrawItemNo = -1;
    D.CaretOffs = -1;
  }
}
}  // namespace

bool TRVEditRVData::Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, int depth, TCanvas* Canvas,
                            bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat, bool AbsRotation) {
  if (State.Contains(rvstSkipFormatting)) return false;
  PrepareForEdit();
  // A resize of the document area made by a formatting in progress must not format again.
  if (AlreadyFormatted) {
    AlreadyFormatted = false;
    return false;
  }
  const bool TopLevel = depth == 0 && GetRVStyle() && !State.Contains(rvstSkipFormatting);
  const bool KeepCaret = OnlyResized || OnlyTail;
  bool HadCaret = false;
  int CaretItemNo = -1, CaretItemOffs = 0;
  if (TopLevel && KeepCaret) {
    if (TRVCharPos* Stop = CaretStop(*this)) {
      CaretDrawItemNo = Stop->DrawItemNo;
      CaretToItem(CaretItemNo, CaretItemOffs);
      HadCaret = CaretItemNo >= 0;
    }
  }
  bool Result = false;
  {
    // A formatting stopped part-way (the memory ran out) leaves draw items the caret's stops no
    // longer point into: the caret is not placed until a formatting places it again.
    struct TForgetCaretIfStopped {
      TRVEditRVData& D;
      const int Uncaught = std::uncaught_exceptions();
      ~TForgetCaretIfStopped() {
        if (std::uncaught_exceptions() <= Uncaught) return;
        D.CharEnds.Clear();
        D.CaretDrawItemNo = -1;
        D.CaretOffs = -1;
      }
    } Forget{*this};
    Result = TViroZereRVData::Format_(OnlyResized, ForceFormat, NoScroll, depth, Canvas, OnlyTail, NoCaching,
                                      Reformatting, CallOnFormat, AbsRotation);
  }
  if (TopLevel) {
    if (KeepCaret) {
      if (HadCaret && CaretItemNo < ItemCount())
        SetCaretAtItem(CaretItemNo, CaretItemOffs);
      else if (!CaretStop(*this))
        CaretToDocumentStart(*this);
    } else {
      Deselect(nullptr, false);
      CaretToDocumentStart(*this);
    }
    CreateResizer();
    // The current styles are taken from the caret only on the first formatting after loading.
    ChangeCaret(State.Contains(rvstEditorUnformatted) ? TRVCaretChangeOptions{}
                                                      : TRVCaretChangeOptions{rvccDontChangeStyle});
    if (CallOnFormat) DoAfterFormatAndCaretPositioning(false);
  }
  if (depth == 0) State.Exclude(rvstEditorUnformatted);
  return Result;
}

void TRVEditRVData::Reformat(bool FullFormat, bool ForceFormat, bool NoScroll, int ItemNo, bool AUpdateView,
                             bool ThisLevelOnly) {
  int SelStartNo = -1, SelStartOffs = 0, SelEndNo = -1, SelEndOffs = 0;
  GetSelectionBoundsEx(SelStartNo, SelStartOffs, SelEndNo, SelEndOffs, false);
  ReformatEx(FullFormat, ForceFormat, NoScroll, ItemNo, AUpdateView, SelStartNo, SelStartOffs, SelEndNo, SelEndOffs,
             ThisLevelOnly);
}

void TRVEditRVData::ReformatEx(bool FullFormat, bool ForceFormat, bool NoScroll, int ItemNo, bool AUpdateView,
                               int SelStartNo, int SelStartOffs, int SelEndNo, int SelEndOffs, bool ThisLevelOnly) {
  int CaretItemNo = -1, CaretItemOffs = 0;
  int CaretDItem = -1;
  if (TRVCharPos* Stop = CaretStop(*this)) {
    CaretDItem = Stop->DrawItemNo;
    CaretDrawItemNo = CaretDItem;
    CaretToItem(CaretItemNo, CaretItemOffs);
  }
  bool Formatted = false;
  if (FullFormat) {
    Formatted = Format_(true, ForceFormat, NoScroll, 0, GetFormatCanvas(), false, false, false, false, false);
    InvalidateDocument();
  }
  if (!Formatted && ItemNo >= 0 && ItemNo < ItemCount()) {
    const int DItemNo = CaretItemNo >= 0 && ItemNo == CaretItemNo ? CaretDItem : Item2FirstDrawItem(ItemNo);
    if (DItemNo >= 0 && DItemNo < DrawItems->Count()) FormatParas(DItemNo, DItemNo, 0, ThisLevelOnly);
  }
  if (CaretItemNo >= 0 && CaretItemNo < ItemCount()) SetCaretAtItem(CaretItemNo, CaretItemOffs);
  // Setting the selection would close a cell editor open in the reformatted item; the selection
  // of the document around it has not changed.
  if (SelStartNo >= 0 && !GetInplaceEditor()) SetSelectionBounds(SelStartNo, SelStartOffs, SelEndNo, SelEndOffs);
  ChangeCaret(AUpdateView ? TRVCaretChangeOptions{rvccScrollToCaret, rvccRefreshBefore} : TRVCaretChangeOptions{});
  DoAfterFormatAndCaretPositioning(true);
}

void TRVEditRVData::BeginItemModify(int ItemNo, int& ModifyData) { ModifyData = CalculateMinItemWidthPlusEx(ItemNo); }

void TRVEditRVData::EndItemModify(int ItemNo, int ModifyData) {
  int SelStartNo = -1, SelStartOffs = 0, SelEndNo = -1, SelEndOffs = 0;
  GetSelectionBoundsEx(SelStartNo, SelStartOffs, SelEndNo, SelEndOffs, false);
  EndItemModifyEx(ItemNo, ModifyData, SelStartNo, SelStartOffs, SelEndNo, SelEndOffs);
}

void TRVEditRVData::EndItemModifyEx(int ItemNo, int ModifyData, int SelStartNo, int SelStartOffs, int SelEndNo,
                                    int SelEndOffs) {
  const bool Full = WidthRuleRequiresFull(ModifyData, CalculateMinItemWidthPlusEx(ItemNo));
  ReformatEx(Full, true, false, ItemNo, false, SelStartNo, SelStartOffs, SelEndNo, SelEndOffs, false);
  // A full formatting laid out every number of this document: those of the documents holding it
  // are looked at still.
  FormatStaleNumbersAfter(Full ? ItemCount() - 1 : ItemNo);
  // A command that reopened a table's cell did it before this layout: the editor follows its cell.
  if (ItemNo >= 0 && ItemNo < ItemCount()) GetItem(ItemNo)->LaidOutAfterModify(this, ItemNo);
}

void TRVEditRVData::FormatStaleNumbersAfter(int ItemNo) {
  // A change inside an item (a table command dropping cells) may take notes or list items out
  // of the numbering, so that the notes and markers after it show numbers of another length than
  // their lines were laid out with: their paragraphs are laid out again.
  // No numbering made since the last look (typing): every number shows as it was laid out.
  const std::uint64_t Numberings = NumberingChanges();
  if (Numberings == FNumberingSeen) return;
  FNumberingSeen = Numberings;
  FormatStaleNumbersFrom(ItemNo + 1);
  // The numbering goes on after this document when it is a cell's, edited in a table of another
  // editor's document: there the numbers after the table change too, and those of the table's
  // other cells. Each document holding the cell editor below it, up to the first that is no
  // cell's, is looked at from its table on; a table laid out again has its cell editor follow.
  TRVEditRVData* Inner = this;
  for (int Depth = 0; Depth < kMaxNestingToVisit; ++Depth) {
    auto* Outer = dynamic_cast<TRVEditRVData*>(Inner->GetAbsoluteParentData());
    if (!Outer || !Inner->FEditor || Outer->GetInplaceEditor() != static_cast<TObject*>(Inner->FEditor)) break;
    int TableNo = -1;
    TRVStoreSubRVData* Location = nullptr;
    Inner->GetParentInfo(TableNo, Location);
    if (TableNo < 0 || TableNo >= Outer->ItemCount()) break;
    Outer->FNumberingSeen = Numberings;
    if (Outer->FormatStaleNumbersFrom(TableNo)) {
      Outer->GetItem(TableNo)->LaidOutAfterModify(Outer, TableNo);
      Outer->DoAfterFormatAndCaretPositioning(/*UpdateControl=*/true);
    }
    Inner = Outer;
  }
}

bool TRVEditRVData::FormatStaleNumbersFrom(int First) {
  if (!GetSeqList(/*AllowCreate=*/false) && !GetMarkers(/*AllowCreate=*/false)) return false;
  TRVStyle* St = GetRVStyle();
  if (!St) return false;
  const int Count = ItemCount(), DrawCount = DrawItems->Count();
  int FirstStale = -1, Last = -1;
  for (int i = std::max(First, 0); i < Count; ++i) {
    TCustomRVItemInfo* Item = GetItem(i);
    if (Item->StyleNo >= 0) continue;
    bool Stale = false;
    if (Item->StyleNo == ItemKindListMarker) {
      auto* Marker = static_cast<TRVMarkerItemInfo*>(Item);
      Stale = Marker->MeasuresDisplayString(St) && Marker->DisplayString() != Marker->MeasuredText;
    } else if (auto* Label = dynamic_cast<TRVLabelItemInfo*>(Item)) {
      const int DNo = Item->DrawItemNo;
      if (DNo >= 0 && DNo < DrawCount) {
        const TRVDrawLineInfo* Dli = DrawItems->Get(DNo);
        Stale = Dli->Width != Label->GetWidth(St) || Dli->Height != Label->GetHeight(St);
      }
    } else if (Item->StyleNo == ItemKindTable) {
      Stale = Item->NumbersChangedInside();
    }
    if (!Stale) continue;
    if (FirstStale < 0) FirstStale = i;
    Last = i;
  }
  if (FirstStale < 0) return false;
  int FirstPara = 0, LastPara = -1;
  ExpandToParaSection(FirstStale, Last, FirstPara, LastPara);
  int FirstDItem = -1, LastDItem = -1;
  for (int i = FirstPara; i <= LastPara && FirstDItem < 0; ++i) FirstDItem = Item2FirstDrawItem(i);
  for (int i = LastPara; i >= FirstPara && LastDItem < 0; --i) LastDItem = Item2LastDrawItem(i);
  if (FirstDItem < 0 || LastDItem < FirstDItem) return false;
  FormatParasExact(FirstDItem, LastDItem, 0, /*NoCaching=*/false, /*ThisLevelOnly=*/true);
  return true;
}

void TRVEditRVData::ChangeEx(bool ClearRedo) {
  if (FResizer) CreateResizer();
  ResetUpDownMovingX();
  if (FEditor) FEditor->SetModified(true);
  if (!State.Contains(rvstDoNotClearCurTag)) {
    FCurTag.clear();
    FCurTagStyleNo = -1;
  }
  if (!FCaptureMouseItem) LastDIMovedAbove = -1;
  if (FEditor) FEditor->DoChange(ClearRedo);
}

void TRVEditRVData::DoAfterFormatAndCaretPositioning(bool UpdateControl) {
  if (GetFlags().Contains(rvflRoot))
    if (std::shared_ptr<IRVScaleViroZereInterface> Owner = GetScaleViroZereInterface()) Owner->DoOnFormat(this);
  if (UpdateControl && !DeletingSelectionForKey)
    if (TRVScroller* Scroller = GetScroller()) Scroller->Update();
}

void TRVEditRVData::PrepareForUpdateRangeAfterMarkersOrSeq(int StartNo, int EndNo, bool ForDeletion,
                                                           int& FirstItemNo, int& LastMarkerIndex, int& LastSeqIndex,
                                                           std::unique_ptr<TRVIntegerList>& ListNos,
                                                           std::unique_ptr<TStringList>& SeqNames) {
  FirstItemNo = -1;
  LastMarkerIndex = -1;
  LastSeqIndex = -1;
  ListNos.reset();
  SeqNames.reset();
  TRVMarkerList* Markers = GetMarkers(false);
  TRVSeqList* Seqs = GetSeqList(false);
  if ((!Markers && !Seqs) || ItemCount() == 0) return;
  StartNo = std::clamp(StartNo, 0, ItemCount() - 1);
  EndNo = std::clamp(EndNo, StartNo, ItemCount() - 1);
  ExpandToPara(StartNo, EndNo, StartNo, EndNo);
  ListNos = std::make_unique<TRVIntegerList>();
  SeqNames = std::make_unique<TStringList>();
  SeqNames->SetSorted(true);
  SeqNames->Duplicates = dupIgnore;
  TRVStyle* Style = GetRVStyle();
  // Deleted items: the entries before the first of them still stand.
  auto Note = [ForDeletion](int& Last, int Index) {
    if (!ForDeletion || Last < 0) Last = Index;
  };
  // The markers and sequences of the range in the document's order, those in the documents of
  // its items (a table's cells) included: a table deleted or inserted with notes or list items in
  // its cells renumbers the counters after it as well.
  const std::function<void(TCustomRVItemInfo*, int)> Visit = [&](TCustomRVItemInfo* Item, int Depth) {
    if (Item->StyleNo == ItemKindListMarker) {
      auto* Marker = static_cast<TRVMarkerItemInfo*>(Item);
      if (!Markers) return;
      // Every marker of the range takes its place in the list, a marker of a list whose numbers
      // keep one width included: a deletion that starts with a bullet takes that bullet's entry
      // out too, so the markers after the range are those after the entry before the bullet.
      Note(LastMarkerIndex, Marker->GetIndexInList(Markers));
      if (!Style || Marker->ListNo < 0 || Marker->ListNo >= Style->ListStyles()->Count()) return;
      if (!Style->ListStyles()->Items(Marker->ListNo)->HasVariableWidth()) return;
      if (ListNos->IndexOf(Marker->ListNo) < 0) ListNos->Add(Marker->ListNo);
    } else if (auto* Seq = dynamic_cast<TRVSeqItemInfo*>(Item); Seq && Seqs) {
      SeqNames->Add(Seq->SeqName);
      Note(LastSeqIndex, Seq->GetIndexInList(Seqs));
    } else if (Item->StyleNo < 0 && Depth < kMaxNestingToVisit) {
      std::unique_ptr<TRVStoreSubRVData> State;
      for (TCustomRVData* Sub = Item->GetSubRVData(State, rvdFirst); Sub; Sub = Item->GetSubRVData(State, rvdNext, Sub))
        for (int i = 0; i < Sub->ItemCount(); ++i) Visit(Sub->GetItem(i), Depth + 1);
    }
  };
  for (int i = StartNo; i <= EndNo; ++i) Visit(GetItem(i), 0);
  if (ForDeletion) {
    if (LastMarkerIndex >= 0) --LastMarkerIndex;
    if (LastSeqIndex >= 0) --LastSeqIndex;
  }
  FirstItemNo = EndNo;
}

void TRVEditRVData::UpdateAfterMarkersOrSeq(int FirstItemNo, int LastMarkerIndex, int LastSeqIndex,
                                            TRVIntegerList* ListNos, TStringList* SeqNames) {
  TRVMarkerList* Markers = GetMarkers(false);
  TRVSeqList* Seqs = GetSeqList(false);
  if (!Markers && !Seqs) return;
  const bool AnyLists = ListNos && ListNos->Count() > 0;
  const bool AnySeqs = SeqNames && SeqNames->Count() > 0;
  if (!AnyLists && !AnySeqs) return;
  const int StartItemNo = FirstItemNo + 1;
  bool All = false;
  int MarkerItemNo = -1, SeqItemNo = -1;
  if (AnyLists && Markers) {
    // The last marker of the lists after the edit; but the markers after the last one the
    // numbering changed show what they showed, and the range ends there (while a numbering is
    // still pending, nothing is known yet and the whole range stands).
    int Index = -1;
    if (Markers->Updating()) {
      Index = FindLastMarkerByLists(LastMarkerIndex, ListNos);
    } else {
      for (Index = Markers->TakeChangedTo(); Index > LastMarkerIndex; --Index)
        if (ListNos->IndexOf(Markers->Items(Index)->ListNo) >= 0) break;
      if (Index <= LastMarkerIndex) Index = -1;
    }
    if (Index >= 0) {
      MarkerItemNo = FindContainingItemNo(StartItemNo, Markers->Items(Index));
      All = MarkerItemNo < 0;
    }
  }
  if (!All && AnySeqs && Seqs) {
    std::vector<TRVUnicodeString> Names;
    for (int i = 0; i < SeqNames->Count(); ++i) Names.push_back(SeqNames->Get(i));
    const int Index = FindLastSeqItemByNames(LastSeqIndex, Names);
    if (Index >= 0) {
      SeqItemNo = FindContainingItemNo(StartItemNo, Seqs->Items(Index));
      All = SeqItemNo < 0;
    }
  }
  if (All) {
    // The counters reach beyond this document: everything is formatted, now and on undo.
    TCustomRVFormattedData* Root = GetAbsoluteRootData()->AsFormattedData();
    if (!Root) Root = this;
    Root->MarkItemsWithNumbersChangedInside(0, Root->ItemCount() - 1);
    if (Root != this) MarkItemsWithNumbersChangedInside(0, ItemCount() - 1);
    Root->Format_(true, true, false, 0, Root->GetFormatCanvas(), false, false, false, false, false);
    // A table cell being edited holds its items in its editor's own document, which the root's
    // formatting does not reach: its markers and sequences are laid out with their new numbers
    // here, and those of the cells around it being edited (a table nested in a cell).
    if (Root != this) FormatCellEditorsBelow(Root);
    Do_ReformateRange(-1, -1, true);
    if (auto* RootData = dynamic_cast<TRVEditRVData*>(Root))
      RootData->InvalidateDocument();
    else
      InvalidateDocument();
    return;
  }
  const int LastItemNo = std::max(MarkerItemNo, SeqItemNo);
  if (LastItemNo < 0) return;
  int First = 0, Last = -1;
  ExpandToParaSection(std::min(StartItemNo, LastItemNo), LastItemNo, First, Last);
  Do_ReformateRange(First, Last, false, SeqItemNo < 0);
  // Only markers renumbered: the paragraphs whose markers changed size are formatted again, the
  // other markers are painted again with their new numbers.
  if (SeqItemNo < 0) {
    FormatRenumberedParas(First, Last);
    return;
  }
  // The tables whose cells hold notes or markers numbered again lay them out with the range.
  MarkItemsWithNumbersChangedInside(First, Last);
  // Hidden items have no draw items: the range is that of its shown items.
  int FirstDItem = -1, LastDItem = -1;
  for (int i = First; i <= Last && FirstDItem < 0; ++i) FirstDItem = Item2FirstDrawItem(i);
  for (int i = Last; i >= First && LastDItem < 0; --i) LastDItem = Item2LastDrawItem(i);
  if (FirstDItem >= 0 && LastDItem >= FirstDItem) FormatParasExact(FirstDItem, LastDItem, 0, false, true);
}

void TRVEditRVData::FormatCellEditorsBelow(TCustomRVFormattedData* Root) {
  // The editors open in cells, from the root's down to this one: each holds the items of its
  // cell, where the table nested in it stands with the next editor.
  const auto FormatWhole = [](TCustomRVFormattedData* D) {
    D->Format_(/*OnlyResized=*/true, /*ForceFormat=*/true, /*NoScroll=*/false, 0, D->GetFormatCanvas(),
               /*OnlyTail=*/false, /*NoCaching=*/false, /*Reformatting=*/false, /*CallOnFormat=*/false,
               /*AbsRotation=*/false);
  };
  TCustomRVFormattedData* Data = Root;
  for (int Depth = 0; Data && Data != this && Depth < 100; ++Depth) {
    auto* Inner = dynamic_cast<TCustomViroZereEdit*>(Data->GetInplaceEditor());
    Data = Inner ? Inner->GetRVData() : nullptr;
    if (Data && Data != this) FormatWhole(Data);
  }
  FormatWhole(this);
}

void TRVEditRVData::UpdateRangeAfterMarkersOrSeq(int StartNo, int EndNo) {
  int FirstItemNo = -1, LastMarkerIndex = -1, LastSeqIndex = -1;
  std::unique_ptr<TRVIntegerList> ListNos;
  std::unique_ptr<TStringList> SeqNames;
  PrepareForUpdateRangeAfterMarkersOrSeq(StartNo, EndNo, false, FirstItemNo, LastMarkerIndex, LastSeqIndex, ListNos,
                                         SeqNames);
  // The lists of markers the insertion replaced were numbered again after the range as well.
  const std::vector<int> Replaced = std::exchange(ReplacedMarkerLists, {});
  if (ListNos && FirstItemNo >= 0)
    if (TRVStyle* Style = GetRVStyle())
      for (int L : Replaced)
        if (L >= 0 && L < Style->ListStyles()->Count() && Style->ListStyles()->Items(L)->HasVariableWidth() &&
            ListNos->IndexOf(L) < 0)
          ListNos->Add(L);
  UpdateAfterMarkersOrSeq(FirstItemNo, LastMarkerIndex, LastSeqIndex, ListNos.get(), SeqNames.get());
}

bool TRVEditRVData::LoadFormattingFromStream(TStream* Stream) {
  const bool Result = TViroZereRVData::LoadFormattingFromStream(Stream);
  State.Exclude(rvstEditorUnformatted);
  CaretToDocumentStart(*this);
  if (CaretDrawItemNo >= 0) ChangeCaret();
  return Result;
}
