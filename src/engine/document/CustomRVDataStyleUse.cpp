// Keeping a document and its style sheet tidy: finding or adding styles, deleting the styles no
// item uses with renumbering of every reference, joining adjacent text items and repairing the
// paragraph structure of a document built by hand.
#include <exception>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDeleteUnusedStyles.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVRTFReaderProps.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

// ---- finding and adding styles ------------------------------------------------------------------------

int TCustomRVData::GetOrAddTextStyle(TFontInfo* TextStyle) {
  TRVStyle* st = GetRVStyle();
  if (!st) return -1;
  const int before = st->TextStyles()->Count();
  const int r = st->FindTextStyle(TextStyle);
  if (st->TextStyles()->Count() > before) AfterAddStyle(st->TextStyles()->Items(st->TextStyles()->Count() - 1));
  return r;
}

int TCustomRVData::GetOrAddParaStyle(TParaInfo* ParaStyle) {
  TRVStyle* st = GetRVStyle();
  if (!st) return -1;
  const int before = st->ParaStyles()->Count();
  const int r = st->FindParaStyle(ParaStyle);
  if (st->ParaStyles()->Count() > before) AfterAddStyle(st->ParaStyles()->Items(st->ParaStyles()->Count() - 1));
  return r;
}

// ---- deleting unused styles ---------------------------------------------------------------------------

namespace {

// Marks a used style and, depth first, the styles it refers to; references out of range become -1.
void MarkReferences(TCustomRVInfos* Styles, TRVIntegerList* Used, int Index, std::vector<bool>& Visited) {
  if (Index < 0 || Index >= Styles->Count() || Visited[static_cast<std::size_t>(Index)]) return;
  Visited[static_cast<std::size_t>(Index)] = true;
  Used->Put(Index, 1);
  TCustomRVInfo* info = Styles->GetInfo(Index);
  auto follow = [&](int& ref) {
    if (ref >= Styles->Count()) ref = -1;
    if (ref >= 0) MarkReferences(Styles, Used, ref, Visited);
  };
  follow(info->BaseStyleNo);
  if (auto* fi = dynamic_cast<TFontInfo*>(info)) follow(fi->NextStyleNo);
  if (auto* pi = dynamic_cast<TParaInfo*>(info)) follow(pi->NextParaNo);
}

void MarkUsedStyles(TCustomRVInfos* Styles, TRVIntegerList* Used) {
  std::vector<bool> visited(static_cast<std::size_t>(Styles->Count()), false);
  for (int i = 0; i < Styles->Count(); ++i)
    if (Used->Get(i) != 0) MarkReferences(Styles, Used, i, visited);
}

}  // namespace

void TCustomRVData::DoMarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MarkStylesInUse(Data);
}

void TCustomRVData::DoUpdateStyles(TRVDeleteUnusedStylesData* Data) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->UpdateStyles(Data);
}

void TCustomRVData::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  TRVStyle* st = GetRVStyle();
  if (!st) return;
  Data->Init(st);
  DoMarkStylesInUse(Data);
  if (Data->ParaStyles()) MarkUsedStyles(st->ParaStyles(), Data->UsedParaStyles());
  if (Data->TextStyles()) {
    TParaInfos* ps = st->ParaStyles();
    for (int i = 0; i < ps->Count(); ++i)
      if (Data->UsedParaStyles()->Get(i) != 0 && ps->Items(i)->DefStyleNo >= 0)
        Data->MarkTextStyle(ps->Items(i)->DefStyleNo);
    if (st->DefUnicodeStyle >= 0) {
      if (st->DefUnicodeStyle < st->TextStyles()->Count())
        Data->MarkTextStyle(st->DefUnicodeStyle);
      else
        st->DefUnicodeStyle = -1;
    }
    MarkUsedStyles(st->TextStyles(), Data->UsedTextStyles());
  }
  if (Data->ListStyles()) MarkUsedStyles(st->ListStyles(), Data->UsedListStyles());
}

void TCustomRVData::DeleteMarkedStyles(TRVDeleteUnusedStylesData* Data) {
  TRVStyle* st = GetRVStyle();
  if (!st) return;
  Data->ConvertFlagsToShifts(st);
  DoUpdateStyles(Data);
  AfterDeleteUnusedStyles(Data);
}

void TCustomRVData::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
  TRVStyle* st = GetRVStyle();
  if (!st) return;
  TRVDeleteUnusedStylesData data(TextStyles, ParaStyles, ListStyles);
  const int defUnicode = st->DefUnicodeStyle;
  MarkStylesInUse(&data);
  const int defAfterMark = st->DefUnicodeStyle;
  DeleteMarkedStyles(&data);
  if (TextStyles && defUnicode >= 0)
    st->DefUnicodeStyle = defAfterMark < 0 ? -1 : TRVDeleteUnusedStylesData::ShiftReference(data.UsedTextStyles(), defAfterMark);
}

// ---- joining items ------------------------------------------------------------------------------------

namespace {

bool IsTextItem(const TCustomRVItemInfo* Item) { return Item && Item->StyleNo >= 0; }

}  // namespace

bool TCustomRVData::CanConcateItems(TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, bool IgnoreTags,
                                    bool AllowNonText, bool ForceSameLine, const TRVUnicodeString& Text2,
                                    const TRVUnicodeString& Text1) {
  if (!Item1 || !Item2) return false;
  const bool t1 = IsTextItem(Item1), t2 = IsTextItem(Item2);
  if (!AllowNonText && (!t1 || !t2)) return false;
  TRVStyle* st = GetRVStyle();
  auto font = [&](TCustomRVItemInfo* it) -> TFontInfo* {
    if (!st || !IsTextItem(it)) return nullptr;
    const int ts = GetActualTextStyle(it);
    return RVInRange(ts, st->TextStyles()->Count()) ? st->TextStyles()->Items(ts) : nullptr;
  };
  // Two text items of one style in one paragraph resolve to one style: it is found once, and the
  // second item takes what finding it again would give it.
  const bool shared = IsTextItem(Item1) && Item2->StyleNo == Item1->StyleNo && Item2->ParaNo == Item1->ParaNo;
  TFontInfo* f1 = font(Item1);
  TFontInfo* f2 = f1;
  if (!shared)
    f2 = font(Item2);
  else if (Item2->StyleNo != Item1->StyleNo && Item2->StyleNo != StyleNoFromParagraph)
    ModifyStyleNoByTemplate(Item2, Item1->StyleNo);
  const bool w1 = f1 && f1->EmptyWidth > 0, w2 = f2 && f2->EmptyWidth > 0;
  auto prot = [](TFontInfo* f) {
    return f && (f->Protection.Contains(rvprModifyProtect) || f->Protection.Contains(rvprDeleteProtect) ||
                 f->Protection.Contains(rvprConcateProtect));
  };
  const bool p1 = prot(f1), p2 = prot(f2);
  const bool e1 = t1 && Text1.empty(), e2 = t2 && Text2.empty();
  const bool tagsDiffer = Item1->Tag != Item2->Tag;
  if (((Item1->StyleNo != Item2->StyleNo || (tagsDiffer && !IgnoreTags)) && (w1 || w2)) || (w1 && p1) || (w2 && p2))
    return false;
  if ((e1 || (e2 && Item1->StyleNo != ItemKindListMarker)) && (ForceSameLine || Item2->GetSameAsPrev())) return true;
  if (!t1 || !t2 || Item1->StyleNo != Item2->StyleNo || !(Item2->GetSameAsPrev() || ForceSameLine) ||
      Item1->Hint != Item2->Hint)
    return false;
  if (tagsDiffer && !IgnoreTags) return false;
  return !Item2->Checkpoint && (e1 || e2 || !p1);
}

bool TCustomRVData::CanConcateItemsAt(int ItemNo, bool AllowNonText, bool ForceSameLine) {
  if (ItemNo < 0 || ItemNo + 1 >= ItemCount()) return false;
  TCustomRVItemInfo* a = GetItem(ItemNo);
  TCustomRVItemInfo* b = GetItem(ItemNo + 1);
  return CanConcateItems(a, b, false, AllowNonText, ForceSameLine, b->ItemText, a->ItemText);
}

// An empty text item that starts a paragraph goes: the item after it takes its paragraph and
// its checkpoint, if it has none of its own.
static void TakeParagraphStart(TCustomRVItemInfo* Empty, TCustomRVItemInfo* Next) {
  Next->AssignParaProperties(Empty);
  Next->ParaNo = Empty->ParaNo;
  if (!Next->Checkpoint && Empty->Checkpoint) {
    Next->Checkpoint = Empty->Checkpoint;
    Empty->Checkpoint = nullptr;
    Next->Checkpoint->ItemInfo = Next;
  }
}

void TCustomRVData::ConcateItems(int ItemNo) {
  TCustomRVItemInfo* item1 = GetItem(ItemNo);
  TCustomRVItemInfo* item2 = GetItem(ItemNo + 1);
  if (IsTextItem(item1) && item1->ItemText.empty() && !(IsTextItem(item2) && item2->ItemText.empty())) {
    TakeParagraphStart(item1, item2);
    DeleteItems(ItemNo, 1);
  } else {
    if (IsTextItem(item1) && IsTextItem(item2)) item1->ItemText += item2->ItemText;
    DeleteItems(ItemNo + 1, 1);
  }
}

void TCustomRVData::ConcateItemsInRange(int FirstItemNo, int LastItemNo) {
  FirstItemNo = std::max(FirstItemNo, 0);
  LastItemNo = std::min(LastItemNo, ItemCount() - 1);
  // An item that moves down in its place (the empty text before it went) has had its documents
  // joined already.
  const TCustomRVItemInfo* joined = nullptr;
  if (SharesItemList()) {
    for (int i = LastItemNo; i > FirstItemNo; --i) {
      if (i >= ItemCount()) continue;
      TCustomRVItemInfo* item = GetItem(i);
      if (item != joined) ConcateItemsInSubDocs(i);
      joined = nullptr;
      if (CanConcateItemsAt(i - 1, true, false)) {
        ConcateItems(i - 1);
        if (GetItem(i - 1) == item) joined = item;
      }
    }
  } else if (FirstItemNo < LastItemNo) {
    joined = ConcateItemsInRangeWithGap(FirstItemNo, LastItemNo);
  }
  if (FirstItemNo < ItemCount() && GetItem(FirstItemNo) != joined) ConcateItemsInSubDocs(FirstItemNo);
  UpdateCheckpointItemNumbers();
}

// The items from the last one back to the first are joined with the one before them as
// ConcateItems joins them, and the entries they leave are gathered in one gap, closed at the end:
// deleting each at once moved all the entries after it, so that joining the runs of a long document
// took a time that grew with the square of its length. At step I the items up to I lie in their
// places, the gap follows them, and the items already done follow the gap; the indexes that
// FreeItem tells are those the items have without the gap. The texts joined into the item at I are
// held apart (last first) and put after its own text once, when it is done: appending each to the
// one before copied the joined text again at every step.
const TCustomRVItemInfo* TCustomRVData::ConcateItemsInRangeWithGap(int FirstItemNo, int LastItemNo) {
  TRVItemList* items = FItems;
  int gapBegin = LastItemNo + 1, gapEnd = LastItemNo + 1;
  // The texts that follow the own text of the item at the current step, in the order they were
  // taken (the last one taken goes first), one after another with their lengths; their room is
  // kept from one item to the next.
  TRVUnicodeString tail;
  std::vector<std::size_t> tailLengths;
  TCustomRVItemInfo* tailOwner = nullptr;
  auto joinTail = [&] {
    if (!tailOwner) return;
    TRVUnicodeString& text = tailOwner->ItemText;
    text.reserve(text.size() + tail.size());
    std::size_t end = tail.size();
    for (auto it = tailLengths.rbegin(); it != tailLengths.rend(); ++it) {
      end -= *it;
      text.append(tail, end, *it);
    }
    tail.clear();
    tailLengths.clear();
    tailOwner = nullptr;
  };
  // After an error too, the texts taken are joined and the gap closed.
  const TFinally closeGap([&] {
    joinTail();
    items->DeleteRange(gapBegin, gapEnd - gapBegin);
  });
  // The item at I goes; the gap grows by its entry.
  auto freeAt = [&](int I) {
    std::exception_ptr error;
    const bool text = GetItem(I)->StyleNo >= 0;
    try {
      FreeItem(I, /*Clearing=*/false);
    } catch (...) {
      error = std::current_exception();
    }
    items->EmptyEntry(I, /*MayBeNote=*/!text);
    return error;
  };
  static const TRVUnicodeString someText(1, u' ');
  const TCustomRVItemInfo* joined = nullptr;
  for (int i = LastItemNo; i > FirstItemNo; --i) {
    if (GetItem(i) != joined) ConcateItemsInSubDocs(i);
    TCustomRVItemInfo* item1 = GetItem(i - 1);
    TCustomRVItemInfo* item2 = GetItem(i);
    joined = nullptr;
    // Only whether the joined text is empty counts in the choices below.
    const bool text2Empty = item2->ItemText.empty() && !(item2 == tailOwner && !tail.empty());
    if (!CanConcateItems(item1, item2, /*IgnoreTags=*/false, /*AllowNonText=*/true, /*ForceSameLine=*/false,
                         text2Empty ? item2->ItemText : someText, item1->ItemText)) {
      // The item at I is done: it goes to the end of the gap.
      if (item2 == tailOwner) joinTail();
      items->MoveEntry(i, gapEnd - 1);
      gapBegin = i;
      --gapEnd;
      continue;
    }
    std::exception_ptr error;
    if (IsTextItem(item1) && item1->ItemText.empty() && !(IsTextItem(item2) && text2Empty)) {
      TakeParagraphStart(item1, item2);
      error = freeAt(i - 1);
      items->MoveEntry(i, i - 1);
      joined = item2;
    } else {
      if (IsTextItem(item1) && IsTextItem(item2) && !text2Empty) {
        // Item 1 takes item 2's own text, then what item 2 took. (The destroying notification
        // shows item 2 its own text.)
        if (item2 != tailOwner) joinTail();
        tail += item2->ItemText;
        tailLengths.push_back(item2->ItemText.size());
        tailOwner = item1;
        error = freeAt(i);
      } else {
        if (item2 == tailOwner) joinTail();
        error = freeAt(i);
      }
    }
    gapBegin = i;
    if (error) std::rethrow_exception(error);
  }
  joinTail();
  return joined;
}

// The joining of a range reaches the documents of each of its items (once: every level below
// visited twice made a document of nested tables take a time that doubled with each level).
void TCustomRVData::ConcateItemsInSubDocs(int ItemNo) {
  std::unique_ptr<TRVStoreSubRVData> store;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  for (TCustomRVData* d = item->GetSubRVData(store, rvdFirst); d; d = item->GetSubRVData(store, rvdNext, d)) {
    TCustomRVData* sub = d->GetRVData();
    sub->ConcateItemsInRange(0, sub->ItemCount() - 1);
  }
}

// ---- normalisation ------------------------------------------------------------------------------------

void TCustomRVData::NormalizeDocument(int FirstItemNo, bool Recursive) {
  if (FirstItemNo < 0 || FirstItemNo >= ItemCount()) return;
  bool prevFullWidth = true, prevMarker = false;
  int curPara = GetItem(FirstItemNo)->ParaNo;
  auto makeEmpty = [this]() {
    auto e = TextItemClass->Create(this);
    e->StyleNo = 0;
    e->ParaNo = 0;
    e->SetSameAsPrev(true);
    return e;
  };
  auto insertAt = [this](int Index, std::unique_ptr<TCustomRVItemInfo> Item) {
    TRVUnicodeString s;
    Item->Inserting(this, s, true);
    TCustomRVItemInfo* raw = Item.release();
    FItems->InsertObject(Index, s, raw);
    raw->Inserted(this, Index);
  };
  int i = FirstItemNo;
  while (i < ItemCount()) {
    TCustomRVItemInfo* item = GetItem(i);
    const bool fullWidth = item->GetBoolValue(rvbpFullWidth);
    const bool marker = item->StyleNo == ItemKindListMarker;
    if (prevFullWidth || fullWidth || marker) {
      item->SetBR(false);
      item->SetSameAsPrev(false);
    }
    if (item->GetSameAsPrev() || item->GetBR())
      item->ParaNo = curPara;
    else
      curPara = item->ParaNo;
    if (Recursive) {
      std::unique_ptr<TRVStoreSubRVData> store;
      for (TCustomRVData* d = item->GetSubRVData(store, rvdFirst); d; d = item->GetSubRVData(store, rvdNext, d))
        d->GetRVData()->NormalizeDocument(0, true);
    }
    if (prevMarker) {
      if (marker) {
        insertAt(i, makeEmpty());
        item = GetItem(i);
      } else {
        item->SetSameAsPrev(true);
      }
    }
    prevFullWidth = item->GetBoolValue(rvbpFullWidth);
    prevMarker = item->StyleNo == ItemKindListMarker;
    if (item->StyleNo < 0) {
      ++i;
      continue;
    }
    const bool empty = item->ItemText.empty();
    TCustomRVItemInfo* next = i + 1 < ItemCount() ? GetItem(i + 1) : nullptr;
    if (empty && !item->GetSameAsPrev() && !IsWideEmptyTextItem(i) && next && next->GetSameAsPrev()) {
      next->SetPageBreakBefore(item->GetPageBreakBefore());
      next->SetSameAsPrev(false);
      next->SetBR(item->GetBR());
      if (!next->Checkpoint && item->Checkpoint) {
        next->Checkpoint = item->Checkpoint;
        item->Checkpoint = nullptr;
        next->Checkpoint->ItemInfo = next;
      }
      DeleteItems(i, 1);
      continue;
    }
    if (empty && item->GetSameAsPrev() && i >= 1 && !IsWideEmptyTextItem(i) &&
        GetItem(i - 1)->StyleNo != ItemKindListMarker) {
      if (item->Checkpoint && next && next->GetSameAsPrev() && !next->Checkpoint) {
        next->Checkpoint = item->Checkpoint;
        item->Checkpoint = nullptr;
        next->Checkpoint->ItemInfo = next;
      }
      DeleteItems(i, 1);
      continue;
    }
    if (item->GetSameAsPrev() && i >= 1 && !item->Checkpoint) {
      TCustomRVItemInfo* before = GetItem(i - 1);
      if (item->StyleNo == GetActualStyle(before) && item->Tag == before->Tag) {
        TRVUnicodeString joined = before->ItemText + item->ItemText;
        ItemAction(rviaTextModifying, before, joined, this);
        before->ItemText = joined;
        DeleteItems(i, 1);
        continue;
      }
    }
    ++i;
  }
  if (ItemCount() > 0 && GetItem(ItemCount() - 1)->StyleNo == ItemKindListMarker)
    insertAt(ItemCount(), makeEmpty());
  UpdateCheckpointItemNumbers();
}

// ---- reading RTF ----------------------------------------------------------------------------------------

int TCustomRVData::LoadRTF(const TRVUnicodeString& FileName) {
  auto* reader = dynamic_cast<TCustomRVRTFReaderProperties*>(GetRTFProperties());
  if (!reader) return rtf_ec_Assertion;
  const int before = ItemCount();
  reader->BasePath = FilePathOf(FileName);
  // A bare or relative file name leaves the folder empty or relative: the reader takes an empty
  // folder for a read that is not from a file (no linked picture is loaded), so the folder is made
  // absolute against the current one.
  const TRVUnicodeString& base = reader->BasePath;
  const bool absolute = (!base.empty() && (base[0] == u'/' || base[0] == u'\\')) || FileDriveOf(base).size() == 2;
  if (!absolute) {
    TRVUnicodeString folder;
    if (ResolveFileName(base.empty() ? TRVUnicodeString(u".") : base, folder) && !folder.empty())
      reader->BasePath = folder.back() == u'/' ? folder : folder + u'/';
  }
  int r;
  {
    const TFinally done([reader] {
      reader->BasePath.clear();
      reader->ItemsJoinedAfterRead = false;
    });
    TRVMarkerRenumbering renumbering(this);  // the markers read are numbered once, after the read
    reader->ItemsJoinedAfterRead = true;
    r = reader->ReadFromFile(FileName, this, false);
  }
  ConcateItemsInRange(before - 1, ItemCount() - 1);
  return r;
}

int TCustomRVData::LoadRTFFromStream(TStream* Stream) {
  auto* reader = dynamic_cast<TCustomRVRTFReaderProperties*>(GetRTFProperties());
  if (!reader) return rtf_ec_Assertion;
  const int before = ItemCount();
  int r;
  {
    TRVMarkerRenumbering renumbering(this);  // the markers read are numbered once, after the read
    reader->ItemsJoinedAfterRead = true;
    const TFinally joinedAfter([reader] { reader->ItemsJoinedAfterRead = false; });
    r = reader->ReadFromStream(Stream, this, false);
  }
  ConcateItemsInRange(before - 1, ItemCount() - 1);
  return r;
}
