// Insertion of whole texts and RVF documents at the caret, and page breaks.
//
// Each insertion puts its first item at the caret through the placement step (which may split
// the caret's item and refuses protected places), adds the rest straight into the item list,
// records those as one insertion, joins the edges with their neighbours and formats as little as
// it can. The control around these calls has already passed its change gate and opened the step.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVRTFReaderProps.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVUni.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"

namespace insert_text {

TCustomViroZere* Viewer(TRVEditRVData& D) { return dynamic_cast<TCustomViroZere*>(D.GetViroZere()); }

void SetBackLiveSpelling(TRVEditRVData& D, int ItemNo, int Offs) {
  if (ItemNo < 0 || ItemNo >= D.ItemCount()) return;
  D.GetItem(ItemNo)->ClearWordPainters(std::max(Offs, 0));
  if (TCustomViroZere* V = Viewer(D)) V->LaterSetBackLiveSpellingTo(&D, ItemNo, Offs);
}

bool IsText(TRVEditRVData& D, int ItemNo) { return D.GetItem(ItemNo)->StyleNo >= 0; }
bool IsEmptyText(TRVEditRVData& D, int ItemNo) { return IsText(D, ItemNo) && D.GetItemTextW(ItemNo).empty(); }
int TextLen(TRVEditRVData& D, int ItemNo) {
  return IsText(D, ItemNo) ? static_cast<int>(D.GetItemTextW(ItemNo).size()) : 0;
}

// The first item of the item's paragraph when it is a list marker, else -1.
int ParaMarker(TRVEditRVData& D, int ItemNo) {
  if (ItemNo < 0 || ItemNo >= D.ItemCount()) return -1;
  int First = ItemNo, Last = ItemNo;
  D.ExpandToPara(ItemNo, ItemNo, First, Last);
  return D.GetItem(First)->StyleNo == ItemKindListMarker ? First : -1;
}

// The draw items of the paragraph that holds the caret (-1 when the caret is not placed).
void CaretParaDrawItems(TRVEditRVData& D, int& Start, int& End) {
  Start = End = -1;
  if (D.CaretOffs < 0 || D.CaretOffs >= D.CharEnds.Count()) return;
  const int DItem = D.CharEnds.GetItem(D.CaretOffs)->DrawItemNo;
  if (DItem < 0 || DItem >= D.DrawItems->Count()) return;
  D.GetParaBoundsEx(DItem, DItem, Start, End, false);
}

// Widens the caret paragraph's draw items (CaretParaDrawItems) over the line that begins at the
// insertion point Index when a line break begins it: what is inserted can make that line a
// paragraph of its own, which is then laid out anew.
void TakeInTheLineAtTheInsertionPoint(TRVEditRVData& D, int Index, int& Start, int& End) {
  if (Start < 0 || Index < 0 || Index >= D.ItemCount()) return;
  const int First = D.Item2FirstDrawItem(Index);
  if (First != End + 1) return;
  int SectionStart = -1;
  D.GetParaBoundsEx(First, First, SectionStart, End, /*IncludeAdjacent=*/false);
}

// How a piece of inserted text stands to the one before it.
enum class TPieceStart { First, Continue, NewLine, NewPara };

struct TPiece {
  TRVUnicodeString Text;
  TPieceStart Start = TPieceStart::Continue;
  bool PageBreak = false;
  bool Tab = false;  // a tab item, not text
};

// Cuts a text at its control characters. TabItems: a tab becomes an item of its own.
std::vector<TPiece> CutIntoPieces(const TRVUnicodeString& S, bool TabItems, bool PageBreaks) {
  std::vector<TPiece> Pieces;
  TPiece Cur;
  Cur.Start = TPieceStart::First;
  // An empty piece is kept only where it stands for a paragraph, a line or the caret's place.
  auto Flush = [&](TPieceStart Next, bool NextPageBreak) {
    if (!Cur.Text.empty() || Cur.Start != TPieceStart::Continue) Pieces.push_back(std::move(Cur));
    Cur = TPiece();
    Cur.Start = Next;
    Cur.PageBreak = NextPageBreak;
  };
  const std::size_t N = S.size();
  for (std::size_t i = 0; i < N; ++i) {
    const char16_t C = S[i];
    switch (C) {
      case 0:
        Cur.Text += u'?';
        break;
      case u'\r':
      case u'\n': {
        // CR LF and LF CR are one break.
        const char16_t Other = C == u'\r' ? u'\n' : u'\r';
        if (i + 1 < N && S[i + 1] == Other) ++i;
        Flush(TPieceStart::NewPara, false);
        break;
      }
      case 0x2029:
        Flush(TPieceStart::NewPara, false);
        break;
      case 0x0B:
      case 0x2028:
        Flush(TPieceStart::NewLine, false);
        break;
      case 0x0C:
        Flush(TPieceStart::NewPara, PageBreaks);
        break;
      case u'\t':
        if (!TabItems) {
          Cur.Text += C;
          break;
        }
        {
          TPiece Tab;
          Tab.Tab = true;
          if (Cur.Text.empty() && Cur.Start != TPieceStart::Continue) {
            // The tab itself starts the paragraph (or line) instead of an empty text before it.
            Tab.Start = Cur.Start;
            Tab.PageBreak = Cur.PageBreak;
          } else {
            Flush(TPieceStart::Continue, false);
          }
          Pieces.push_back(std::move(Tab));
          Cur = TPiece();
        }
        break;
      default:
        Cur.Text += C;
    }
  }
  Flush(TPieceStart::Continue, false);
  return Pieces;
}

// Makes the item of a piece: a tab item, or a text item of the current style (a tab in its text
// replaced by spaces unless tabs are items). The current styles are those before the insertion.
struct TPieceItems {
  TRVEditRVData& D;
  int CurStyle, CurPara;
  bool TabItems;
  TCustomRVItemInfo* operator()(TPiece& P, int ParaNo, bool BR, bool SameAsPrev) const {
    if (P.Tab) {
      auto* Tab = new TRVTabItemInfo(&D);
      Tab->SetAssociatedTextStyleNo(CurStyle);
      Tab->ParaNo = ParaNo;
      Tab->SetBR(BR);
      Tab->SetSameAsPrev(SameAsPrev);
      return Tab;
    }
    if (!TabItems) P.Text = D.ReplaceTabs(P.Text);
    return D.CreateTextItem(TRVTag(), ParaNo, BR, SameAsPrev, CurStyle);
  }
};

// Where the first piece went (the item First, Full when the whole document is to be formatted).
struct TFirstPlaced {
  int First = -1;
  bool Full = false;
};

// Puts the first piece at the caret through the placement step; false when it was refused.
bool PlaceFirstPiece(TRVEditRVData& D, TPiece& Piece, const TPieceItems& MakeItem, bool AutoTag, TFirstPlaced& Out) {
  TCustomRVItemInfo* Item = MakeItem(Piece, MakeItem.CurPara, false, false);
  TRVUnicodeString Text = Piece.Tab ? TRVUnicodeString() : Piece.Text;
  int ItemsAdded = 0, NewListNo = -1;
  bool Placed = false;
  try {
    Placed = D.InsertItemAtCaret(Item, Text, false, true, AutoTag, Out.First, ItemsAdded, Out.Full, NewListNo);
  } catch (...) {
    // A raise before the item reached the list (a failed recording) must not leak it.
    if (Item && D.GetItems()->IndexOfObject(Item) < 0) delete Item;
    throw;
  }
  if (!Placed) {
    delete Item;  // the placement step frees a refused item and clears the pointer; never twice
    D.Beep();
    return false;
  }
  return Item != nullptr;
}

// Puts the pieces after the first straight into the item list after item First, unrecorded; a
// new paragraph of a list item (Marker its marker, -1 for none) gets a copy of the marker. Answers
// the last item added. Runs of new items are put into the list together, so that the items after
// the caret move once per run rather than once per line.
int AddRestPieces(TRVEditRVData& D, std::vector<TPiece>& Pieces, const TPieceItems& MakeItem, int Marker, bool AutoTag,
                  int First, bool& Full) {
  const int CountWithFirst = D.ItemCount();
  int Last = First;
  std::vector<TCustomRVItemInfo*> Pending;  // to take the places up to Last
  auto FlushPending = [&] {
    if (Pending.empty()) return;
    TRVItemList* List = D.GetItems();
    const int N = static_cast<int>(Pending.size()), At = Last - N + 1, OldCount = List->Count();
    List->SetCount(OldCount + N);
    for (int i = OldCount - 1; i >= At; --i) List->Put(i + N, List->Get(i));
    for (int k = 0; k < N; ++k) List->Put(At + k, Pending[static_cast<std::size_t>(k)]);
    Pending.clear();
    for (int k = 0; k < N; ++k) {
      D.GetItem(At + k)->Inserted(&D, At + k);
      D.DoOnAddSpecialItem(At + k);
    }
  };
  try {
    for (std::size_t k = 1; k < Pieces.size(); ++k) {
      TPiece& P = Pieces[k];
      int Index = Last + 1;
      const int ParaOfLast = (Pending.empty() ? D.GetItem(Last) : Pending.back())->ParaNo;
      TCustomRVItemInfo* New = nullptr;
      switch (P.Start) {
        case TPieceStart::NewPara: {
          bool MarkerFull = false;
          if (Marker >= 0) FlushPending();  // the marker's copy goes into the list at Index
          if (Marker >= 0 && D.InsertMarkerCopy(Marker, Index, false, false, MarkerFull)) {
            Full = Full || MarkerFull;
            if (P.PageBreak) D.GetItem(Index)->SetPageBreakBefore(true);
            ++Index;
            New = MakeItem(P, D.GetItem(Index - 1)->ParaNo, false, true);
          } else {
            New = MakeItem(P, MakeItem.CurPara, false, false);
            New->SetPageBreakBefore(P.PageBreak);
          }
          break;
        }
        case TPieceStart::NewLine:
          New = MakeItem(P, ParaOfLast, true, false);
          break;
        default:
          New = MakeItem(P, ParaOfLast, false, true);
      }
      Pending.push_back(New);
      if (AutoTag && New->Tag.empty() && D.StylesCanShareTag(New->StyleNo, D.FCurTagStyleNo)) New->Tag = D.FCurTag;
      TRVUnicodeString PieceText = P.Tab ? TRVUnicodeString() : P.Text;
      New->Inserting(&D, PieceText, true);
      New->ItemText = std::move(PieceText);
      Last = Index;
    }
    FlushPending();
  } catch (...) {
    // What went into the list unrecorded goes again: the step holds what the document holds.
    for (TCustomRVItemInfo* Item : Pending) delete Item;
    D.RemoveUnrecordedItems(First + 1, D.ItemCount() - CountWithFirst);
    throw;
  }
  return Last;
}

// Records the items after First up to Last as one insertion.
void RecordRestPieces(TRVEditRVData& D, int First, int Last, bool& Full) {
  if (Last <= First) return;
  bool InsFull = false;
  TRVUndoInsertItemsInfo* Info = nullptr;
  try {
    Info = D.Do_InsertItems_1(First + 1, Last - First);
  } catch (const std::bad_alloc&) {
    D.RemoveUnrecordedItems(First + 1, Last - First);
    throw;
  }
  D.Do_InsertItems_2(First + 1, Last - First, Info, InsFull);
  Full = Full || InsFull;
}

// The inserted items First..Last and where the caret and the inserted text's start stand.
struct TInsertedSpan {
  int First, Last, CaretNo, CaretOffs, StartOffs;
};

// Joins the inserted text with the items on both sides where they can join; the caret stays after
// the inserted text.
void JoinInsertedEdges(TRVEditRVData& D, TInsertedSpan& S) {
  if (D.CanConcateItemsAt(S.Last, true, false)) {
    const bool LastWasEmpty = IsEmptyText(D, S.Last);
    const TRVUnicodeString OldText = D.GetItemTextW(S.Last);
    D.Do_Concate(S.Last);
    // An empty last item gives way to the item after it: the caret stands before that one.
    if (LastWasEmpty) S.CaretOffs = D.GetOffsBeforeItem(S.Last);
    if (IsText(D, S.Last)) {
      D.DoItemTextEdit(OldText, S.Last);
      D.GetItem(S.Last)->ClearWordPainters(0);
    }
  }
  S.StartOffs = D.GetOffsBeforeItem(S.First);  // the start of the inserted text
  if (S.First == 0 || !D.CanConcateItemsAt(S.First - 1, true, false)) return;
  const int Prev = S.First - 1;
  const bool FirstWasEmpty = IsEmptyText(D, S.First), PrevWasEmpty = IsEmptyText(D, Prev);
  const int PrevLen = TextLen(D, Prev);
  const TRVUnicodeString OldText = D.GetItemTextW(Prev);
  D.Do_Concate(Prev);
  if (S.CaretNo == S.First) {
    if (FirstWasEmpty)
      S.CaretOffs = D.GetOffsAfterItem(Prev);
    else if (!PrevWasEmpty)
      S.CaretOffs += PrevLen;
  }
  --S.CaretNo;
  if (!PrevWasEmpty) S.StartOffs = FirstWasEmpty ? D.GetOffsAfterItem(Prev) : PrevLen + 1;
  S.First = Prev;
  S.Last = std::max(S.Last - 1, S.First);
  if (IsText(D, S.First)) D.DoItemTextEdit(OldText, S.First);
}

// Inserts text at the caret; true when anything was inserted.
bool InsertPlainText(TRVEditRVData& D, const TRVUnicodeString& AText, bool AutoTag, bool CaretBefore) {
  TRVUnicodeString S = AText;
  if (!S.empty()) {
    const WideChar* Rest = SkipUnicodeBOM(S);
    S.erase(0, static_cast<std::size_t>(Rest - S.data()));
  }
  if (S.empty()) {
    if (TRVScroller* Scroller = D.GetScroller()) Scroller->Invalidate();
    return false;
  }
  TRVStyle* St = D.GetRVStyle();
  if (!St) {
    D.Beep();
    return false;
  }
  const TPieceItems MakeItem{D, D.GetActualCurStyleNo(), D.FCurParaStyleNo, St->SpacesInTab < 1};
  std::vector<TPiece> Pieces = CutIntoPieces(S, MakeItem.TabItems, D.SupportsPageBreaks());
  if (Pieces.empty()) return false;

  int ParaStartDItem = -1, ParaEndDItem = -1;
  CaretParaDrawItems(D, ParaStartDItem, ParaEndDItem);
  const int Marker = ParaMarker(D, D.GetCurItemNo());
  const int OldCount = D.ItemCount();

  // The first piece goes to the caret, the rest straight into the item list, recorded as one
  // insertion.
  TFirstPlaced placed;
  if (!PlaceFirstPiece(D, Pieces[0], MakeItem, AutoTag, placed)) return false;
  bool Full = placed.Full;
  const int Last = AddRestPieces(D, Pieces, MakeItem, Marker, AutoTag, placed.First, Full);
  RecordRestPieces(D, placed.First, Last, Full);

  // The caret goes after the inserted text; the joins keep it there.
  TInsertedSpan span{placed.First, Last, Last, D.GetOffsAfterItem(Last), 0};
  JoinInsertedEdges(D, span);

  const int Added = D.ItemCount() - OldCount;
  Full = Full || ParaStartDItem < 0 ||
         D.CalculateMinItemsWidthPlusEx(span.First, span.Last, D.DocumentWidth) > D.DocumentWidth;
  // The markers after the insertion are numbered again unless everything was formatted.
  const bool FormattedAll = D.Reformat_(Full, ParaStartDItem, ParaEndDItem, Added, /*ThisLevelOnly=*/true);
  if (CaretBefore)
    D.SetCaretAtItem(span.First, span.StartOffs);
  else
    D.SetCaretAtItem(span.CaretNo, span.CaretOffs);
  D.ChangeCaret({rvccScrollToCaret});
  if (!FormattedAll && ParaMarker(D, span.First) >= 0) D.UpdateRangeAfterMarkersOrSeq(span.First, span.Last);
  SetBackLiveSpelling(D, span.First, span.StartOffs);
  D.DoAfterFormatAndCaretPositioning(true);
  return true;
}

// Reads the rest of a stream as 8-bit text: NUL bytes become "?", OEM text becomes ANSI text.
TRVAnsiString ReadAnsiRest(TStream* Stream, bool OEM) {
  const std::int64_t Count = std::max<std::int64_t>(Stream->GetSize() - Stream->GetPosition(), 0);
  TRVAnsiString S(static_cast<std::size_t>(Count), '\0');
  if (Count > 0) Stream->ReadBuffer(S.data(), Count);
  std::replace(S.begin(), S.end(), '\0', '?');
  if (OEM && !S.empty()) S = UnicodeToAnsiCP(CP_ACP, AnsiToUnicodeCP(CP_OEMCP, S));
  return S;
}

}  // namespace insert_text

void TRVEditRVData::InsertTextW(const TRVUnicodeString& AText, bool AutoTag, bool CaretBefore) {
  insert_text::InsertPlainText(*this, AText, AutoTag, CaretBefore);
}

void TRVEditRVData::InsertTextA(const TRVAnsiString& AText, bool AutoTag, bool CaretBefore, int CodePage) {
  InsertTextW(AnsiToUnicodeCP(static_cast<TRVCodePage>(CodePage), AText), AutoTag, CaretBefore);
}

bool TRVEditRVData::InsertTextFromStreamW(TStream* Stream, bool AutoTag) {
  // An odd byte count is not UTF-16: that is raised, not answered.
  const TRVUnicodeString Text = ReadUnicodeStreamRest(*Stream);
  try {
    InsertTextW(Text, AutoTag, false);
  } catch (...) {
    RVRethrowUnlessDataError();
    InsertionFailed = true;  // what went in before the failure is taken back
    return false;
  }
  return true;
}

bool TRVEditRVData::InsertTextFromStream(TStream* Stream, bool OEM, bool AutoTag, int CodePage) {
  try {
    InsertTextA(insert_text::ReadAnsiRest(Stream, OEM), AutoTag, false, CodePage);
  } catch (...) {
    RVRethrowUnlessDataError();
    InsertionFailed = true;  // what went in before the failure is taken back
    return false;
  }
  return true;
}

// The file forms answer whether anything was inserted: a caller must be able to tell an
// unreadable file or a refused place from a done insertion.
bool TRVEditRVData::InsertFileText(TStream& Stream, bool Unicode, bool OEM, bool AutoTag, int CodePage) {
  try {
    const TRVUnicodeString Text =
        Unicode ? ReadUnicodeStreamRest(Stream)
                : AnsiToUnicodeCP(static_cast<TRVCodePage>(CodePage), insert_text::ReadAnsiRest(&Stream, OEM));
    return RVPlaceWhatWasRead(
        [&] { return insert_text::InsertPlainText(*this, Text, AutoTag, /*CaretBefore=*/false); });
  } catch (...) {
    RVRethrowUnlessDataError();
    InsertionFailed = true;  // what went in before the failure is taken back
    return false;
  }
}

bool TRVEditRVData::InsertNamedFileText(const TRVUnicodeString& FileName, bool Unicode, bool OEM, bool AutoTag,
                                        int CodePage) {
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    return InsertFileText(Stream, Unicode, OEM, AutoTag, CodePage);
  } catch (...) {
    RVRethrowUnlessDataError();
    InsertionFailed = true;
    return false;
  }
}

bool TRVEditRVData::InsertTextFromFileW(const TRVUnicodeString& FileName, bool AutoTag) {
  return InsertNamedFileText(FileName, /*Unicode=*/true, /*OEM=*/false, AutoTag, 0);
}

bool TRVEditRVData::InsertTextFromFile(const TRVUnicodeString& FileName, bool OEM, bool AutoTag, int CodePage) {
  return InsertNamedFileText(FileName, /*Unicode=*/false, OEM, AutoTag, CodePage);
}

bool TRVEditRVData::InsertRVFFromStreamEd_(TStream* Stream) {
  int ParaStartDItem = -1, ParaEndDItem = -1;
  insert_text::CaretParaDrawItems(*this, ParaStartDItem, ParaEndDItem);
  int Index = GetCurItemNo();
  if (Index < 0) return false;
  const int Offs = GetOffsetInCurItem();
  if (Offs >= GetOffsAfterItem(Index)) ++Index;
  insert_text::TakeInTheLineAtTheInsertionPoint(*this, Index, ParaStartDItem, ParaEndDItem);

  BeginUndoSequence(rvutInsert, true);
  const int OldCount = ItemCount();
  TCustomViroZere* V = insert_text::Viewer(*this);
  TColor Color = V ? V->GetColor() : clWindow;
  std::unique_ptr<TViewerRVFBackground> Back;
  if (V) Back = std::make_unique<TViewerRVFBackground>(V);
  bool Full = false, Inserted = false, Protected = false;
  int NewCount = 0;
  const bool Ok = DoInsertRVFFromStream(Stream, Index, Full, Inserted, Protected, NewCount, nullptr, Back.get(), Color,
                                        true, false, false, 0);
  // A refused place or an empty fragment inserts nothing, and the caller hears so.
  if (Protected || (Ok && (!Inserted || NewCount <= 0))) {
    EndUndoSequence();  // no empty step left to undo
    return false;
  }
  if (!Ok) {
    FailStreamInsertion(Index, NewCount, ItemCount() - OldCount, Full, ParaStartDItem, ParaEndDItem);
    return false;
  }
  if (V) V->SetColor(Color);
  RVPlaceWhatWasRead(
      [&] { FinishStreamInsertion(Index, NewCount, ItemCount() - OldCount, Full, ParaStartDItem, ParaEndDItem); });
  return true;
}

bool TRVEditRVData::InsertRTFFromStreamEd_(TStream* Stream) {
  if (Stream->GetSize() - Stream->GetPosition() <= 0) return true;
  auto* Props = dynamic_cast<TCustomRVRTFReaderProperties*>(GetRTFProperties());
  if (!Props) return false;
  int ParaStartDItem = -1, ParaEndDItem = -1;
  insert_text::CaretParaDrawItems(*this, ParaStartDItem, ParaEndDItem);
  int Index = GetCurItemNo();
  if (Index < 0) return false;
  const int Offs = GetOffsetInCurItem();
  if (Offs >= GetOffsAfterItem(Index)) ++Index;
  insert_text::TakeInTheLineAtTheInsertionPoint(*this, Index, ParaStartDItem, ParaEndDItem);

  BeginUndoSequence(rvutInsert, true);
  const int OldCount = ItemCount();
  // The reader inserts the first item at the caret (splitting the caret's item) and the rest after
  // it; exceptions pass on to the editor's change gate.
  TRVRTFErrorCode Code = rtf_ec_Exception;
  try {
    TRVMarkerRenumbering renumbering(this);  // the markers read are numbered once, after the read
    Code = Props->InsertFromStreamEd(Stream, this, Index);
  } catch (const std::bad_alloc&) {
    // Where the reader does not answer it itself (as it starts or ends): the read failed.
    RVNoteOutOfMemory();
  }
  if (Props->GetFailedBecauseOfProtect() || Index < 0 || Index >= ItemCount()) {
    // A refused place or RTF with nothing to insert: no empty step is left to undo, and the
    // caller hears so (a paste then goes on with the other formats offered). A read that failed
    // before its first item takes back what the insertion deleted.
    EndUndoSequence();
    InsertionFailed = Code != rtf_ec_OK && !Props->GetFailedBecauseOfProtect();
    return false;
  }
  if (Code != rtf_ec_OK) {
    FailStreamInsertion(Index, Props->GetNonFirstItemsAdded() + 1, ItemCount() - OldCount, Props->GetFullReformat(),
                        ParaStartDItem, ParaEndDItem);
    return false;
  }
  RVPlaceWhatWasRead([&] {
    FinishStreamInsertion(Index, Props->GetNonFirstItemsAdded() + 1, ItemCount() - OldCount, Props->GetFullReformat(),
                          ParaStartDItem, ParaEndDItem);
  });
  return true;
}

// The end of a stream insertion whose read failed part-way: what it inserted (as for
// FinishStreamInsertion) joins the undo step and is laid out, so that the caller can take the step
// back whole, leaving the document as it was.
void TRVEditRVData::FailStreamInsertion(int Index, int NewCount, int ItemsAdded, bool Full, int ParaStartDItem,
                                        int ParaEndDItem) {
  InsertionFailed = true;
  if (ItemsAdded > 0 && Index >= 0 && Index < ItemCount())
    RVPlaceWhatWasRead(
        [&] { FinishStreamInsertion(Index, std::max(NewCount, 1), ItemsAdded, Full, ParaStartDItem, ParaEndDItem); });
  else
    EndUndoSequence();
  Beep();
}

// The common end of a stream insertion: NewCount items from Index were inserted (ItemsAdded more
// items in the document than before; the first may have been joined to the caret's item). They
// enter the undo step, join their neighbours, are formatted, and the caret goes after the last.
void TRVEditRVData::FinishStreamInsertion(int Index, int NewCount, int ItemsAdded, bool Full, int ParaStartDItem,
                                          int ParaEndDItem) {
  int LastInserted = std::min(Index + NewCount - 1, ItemCount() - 1);
  // Where the insertion point begins a line (after a line break), the item before it stands on
  // the line before, outside the caret's lines; the first inserted item may be joined to it, and
  // those lines are formatted again with the caret's.
  if (ParaStartDItem >= 0 && Index > 0 && Index <= ItemCount()) {
    const int Before = Item2LastDrawItem(Index - 1);
    if (Before >= 0 && Before < ParaStartDItem) {
      int SectionEnd = -1;
      GetParaBoundsEx(Before, Before, ParaStartDItem, SectionEnd, /*IncludeAdjacent=*/false);
    }
  }
  // An inserted item that continues a paragraph (or begins a line of it) is of that paragraph's
  // style, which the first item may have taken from the paragraph it went into.
  for (int i = std::max(Index + 1, 1); i <= LastInserted; ++i)
    if (TCustomRVItemInfo* It = GetItem(i); It->GetSameAsPrev() || It->GetBR()) It->ParaNo = GetItem(i - 1)->ParaNo;
  if (NewCount > 1) {
    bool InsFull = false;
    TRVUndoInsertItemsInfo* Info = nullptr;
    try {
      Info = Do_InsertItems_1(Index + 1, NewCount - 1);
    } catch (const std::bad_alloc&) {
      // Unrecorded, the items go again: the undo step holds what the document holds, and the
      // caller can take the step back whole.
      RemoveUnrecordedItems(Index + 1, NewCount - 1);
      throw;
    }
    Do_InsertItems_2(Index + 1, NewCount - 1, Info, InsFull);
    Full = Full || InsFull;
  }
  Full = Full || CalculateMinItemsWidthPlusEx(Index, LastInserted, DocumentWidth) > DocumentWidth;
  int InsertPoint = Index;
  int CaretOffs = GetOffsAfterItem(LastInserted);
  ConcateAfterAdding(InsertPoint, LastInserted, ItemsAdded, CaretOffs);
  if (Full || ParaStartDItem < 0) {
    Format_(true, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
    InvalidateDocument();
  } else {
    FormatParasExact(ParaStartDItem, ParaEndDItem, ItemsAdded, false);
  }
  LastInserted = std::clamp(LastInserted, 0, ItemCount() - 1);
  SetCaretAtItem(LastInserted, CaretOffs);
  if (TRVDataRootProperties* Props = GetRootProperties();
      Props && Props->UseStyleTemplates && Props->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates)
    State.Include(rvstForceStyleChangeEvent);
  ChangeCaret({rvccScrollToCaret});
  if (!Full) UpdateRangeAfterMarkersOrSeq(InsertPoint, LastInserted);
  DoAfterFormatAndCaretPositioning(true);
}

void TRVEditRVData::ConcateAfterAdding(int& InsertPoint, int& LastInserted, int& ItemsAdded, int& Offs) {
  using insert_text::IsEmptyText;
  using insert_text::IsText;
  using insert_text::TextLen;
  bool Fr = false;
  if (LastInserted < 0 || LastInserted >= ItemCount()) return;
  // The last inserted item and the one after it.
  if (LastInserted + 1 < ItemCount()) {
    if (CanConcateItemsAt(LastInserted, true, false)) {
      const bool LastWasEmpty = IsEmptyText(*this, LastInserted);
      Do_Concate(LastInserted);
      if (LastWasEmpty) Offs = GetOffsBeforeItem(LastInserted);
      if (IsText(*this, LastInserted)) GetItem(LastInserted)->ClearWordPainters(0);
      --ItemsAdded;
    } else if (GetItem(LastInserted)->GetBoolValue(rvbpFullWidth) && !IsParaStart(LastInserted + 1)) {
      // What follows a full-width item starts a paragraph: a line break there is not enough.
      if (!IsFromNewLine(LastInserted + 1))
        Do_NewLine(LastInserted + 1, /*SameAsPrev=*/false, GetItem(LastInserted + 1)->ParaNo, Fr);
      if (GetItem(LastInserted + 1)->GetBR()) Do_BR(LastInserted + 1, /*BR=*/false, Fr);
    }
  }
  // Inside the inserted run, from its end back; the caret follows the text growing in front of it
  // until the first item that cannot be joined.
  bool Following = true;
  for (int i = LastInserted; i > InsertPoint && i < ItemCount(); --i) {
    ConcateItemsInSubDocs(i);
    if (!CanConcateItemsAt(i - 1, true, false)) {
      Following = false;
      continue;
    }
    if (Following) {
      if (IsEmptyText(*this, i - 1) && !IsText(*this, i))
        Offs = 1;
      else if (IsEmptyText(*this, i) && IsText(*this, i - 1))
        Offs = TextLen(*this, i - 1) + 1;
      else if (!IsEmptyText(*this, i - 1))
        Offs += TextLen(*this, i - 1);
    }
    Do_Concate(i - 1);
    --ItemsAdded;
    --LastInserted;
  }
  if (InsertPoint < ItemCount()) ConcateItemsInSubDocs(InsertPoint);
  // The insertion point and the item before it.
  if (InsertPoint > 0 && InsertPoint < ItemCount() && CanConcateItemsAt(InsertPoint - 1, true, false)) {
    const int Prev = InsertPoint - 1;
    const int PrevLen = TextLen(*this, Prev);
    if (Following && LastInserted == InsertPoint) {
      if (IsEmptyText(*this, Prev) && !IsText(*this, InsertPoint))
        Offs = 1;
      else if (IsEmptyText(*this, InsertPoint) && IsText(*this, Prev))
        Offs = PrevLen + 1;
      else if (!IsEmptyText(*this, Prev))
        Offs += PrevLen;
    }
    Do_Concate(Prev);
    --ItemsAdded;
    --LastInserted;
    insert_text::SetBackLiveSpelling(*this, Prev, PrevLen + 1);
  } else if (InsertPoint > 0 && InsertPoint < ItemCount() && IsEmptyText(*this, InsertPoint) &&
             GetItem(InsertPoint)->GetSameAsPrev() && !IsWideEmptyTextItem(InsertPoint) &&
             GetItem(InsertPoint - 1)->StyleNo != ItemKindListMarker) {
    // An empty item left at the insertion point is only in the way.
    Do_DeleteItem(InsertPoint, Fr);
    --ItemsAdded;
    --LastInserted;
    if (LastInserted < InsertPoint) {
      LastInserted = InsertPoint - 1;
      Offs = GetOffsAfterItem(LastInserted);
    }
    insert_text::SetBackLiveSpelling(*this, InsertPoint - 1, 0);
  } else if (InsertPoint < ItemCount()) {
    insert_text::SetBackLiveSpelling(*this, InsertPoint, 0);
  }
}

bool TRVEditRVData::InsertFirstRVFItem(int& Index, TRVUnicodeString& Text, TCustomRVItemInfo*& Item, bool EditFlag,
                                       bool& FullReformat, int& NewListNo) {
  if (!EditFlag) return TViroZereRVData::InsertFirstRVFItem(Index, Text, Item, EditFlag, FullReformat, NewListNo);
  FullReformat = false;
  NewListNo = -1;
  int Pos = -1, ItemsAdded = 0;
  if (!InsertItemAtCaret(Item, Text, false, true, false, Pos, ItemsAdded, FullReformat, NewListNo)) {
    Beep();
    return false;
  }
  if (Item) Index = Pos;
  return true;
}

void TRVEditRVData::InsertPageBreak() {
  Deselect(nullptr, true);
  BeginUndoSequence(rvutInsertPageBreak, true);
  SetUndoGroupMode(true);
  struct TGroupOff {
    TRVEditRVData* D;
    ~TGroupOff() { D->SetUndoGroupMode(false); }
  } groupOff{this};

  auto IsMarker = [this](int No) { return No >= 0 && No < ItemCount() && GetItem(No)->StyleNo == ItemKindListMarker; };
  int ItemNo = GetCurItemNo();
  if (ItemNo < 0) return;
  const int Offs = GetOffsetInCurItem();
  const bool AfterMarker = IsMarker(ItemNo - 1);
  const bool AtItemStart = Offs <= GetOffsBeforeItem(ItemNo);
  const bool AtParaStart = AtItemStart && (!GetItem(ItemNo)->GetSameAsPrev() || AfterMarker);
  const bool HadPageBreak =
      AtParaStart && (GetItem(ItemNo)->GetPageBreakBefore() || (AfterMarker && GetItem(ItemNo - 1)->GetPageBreakBefore()));
  const bool Split = !AtItemStart || (GetItem(ItemNo)->GetSameAsPrev() && !AfterMarker) || ItemNo == 0 ||
                     (ItemNo == 1 && AfterMarker) || HadPageBreak;
  if (Split) OnEnterPress_(false, false);
  ItemNo = GetCurItemNo();
  if (ItemNo < 0) return;
  if (HadPageBreak) {
    ItemNo = std::max(ItemNo - 1, 0);
    if (IsMarker(ItemNo)) ItemNo = std::max(ItemNo - 1, 0);
  }
  // A paragraph that starts with a list marker carries its page break on the marker.
  if (GetItem(ItemNo)->GetSameAsPrev() && IsMarker(ItemNo - 1)) --ItemNo;
  bool Full = false, BrFull = false;
  Do_BR(ItemNo, false, BrFull);
  Do_PageBreak(ItemNo, true);
  Full = BrFull;
  Reformat(Full, true, false, ItemNo, true);
  Change();
  if (TRVScroller* Scroller = GetScroller()) Scroller->Invalidate();
}

// ---- where a search from the editor starts, and what it selects ----------------------------------

void TRVEditRVData::SrchStart(bool Down, bool FromStart, bool SmartStart, int& strt, int& Offs) {
  const int ItemNo = GetCurItemNo();
  if (FromStart || (SmartStart && SelectionExists(true, false)) || ItemNo < 0 || ItemNo >= ItemCount()) {
    TViroZereRVData::SrchStart(Down, FromStart, SmartStart, strt, Offs);
    return;
  }
  strt = ItemNo;
  Offs = GetOffsetInCurItem();
  if (Down && Offs >= GetOffsAfterItem(strt) && strt + 1 < ItemCount()) {
    ++strt;
    Offs = GetOffsBeforeItem(strt);
  } else if (!Down && Offs <= GetOffsBeforeItem(strt) && strt > 0) {
    --strt;
    Offs = GetOffsAfterItem(strt);
  }
}

void TRVEditRVData::SrchSelectIt(int StartItemNo, int StartOffs, int EndItemNo, int EndOffs, bool Invert) {
  LiveSpellingCheckCurrent();
  // Setting the bounds releases a chosen sub-document, puts the caret at the active end and raises
  // the selection events (with scrolling to the caret).
  if (Invert)
    SetSelectionBounds(EndItemNo, EndOffs, StartItemNo, StartOffs);
  else
    SetSelectionBounds(StartItemNo, StartOffs, EndItemNo, EndOffs);
  if (TRVScroller* Scroller = GetScroller()) Scroller->Invalidate();
}
