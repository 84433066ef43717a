// Cutting a formatted document into pages.
#include <algorithm>

#include "engine/document/RVNoteItems.h"
#include "engine/layout/DrawLines.h"
#include "engine/print/PtblRVData.h"
#include "engine/styles/RVStyle.h"

// ---- lists and pages ------------------------------------------------------------------------------

int TRVFootnoteRefList::GetFootnoteIndex(TRVFootnoteItemInfo* Footnote) const {
  // The search runs from the end and compares footnote pointers, so an entry counts as present
  // only for the very same item object. A result of -1 means the footnote is not in the list,
  // which FormatNextPage uses to avoid adding it twice.
  for (int i = Count() - 1; i >= 0; --i)
    if (Get(i)->Footnote == Footnote) return i;
  return -1;
}

void TRVFootnoteRefList::Sort() {
  // Orders entries by the footnote's Counter. An entry without a footnote counts as 0, so it sorts
  // ahead of positive counters instead of being dereferenced.
  TList::Sort([](void* a, void* b) {
    auto* fa = static_cast<TRVFootnotePageEntry*>(a)->Footnote;
    auto* fb = static_cast<TRVFootnotePageEntry*>(b)->Footnote;
    const int ca = fa ? fa->Counter : 0, cb = fb ? fb->Counter : 0;
    return ca < cb ? -1 : ca > cb ? 1 : 0;
  });
}

TCustomPrintableRVData* TRVSidenoteList::GetItems(int Index) const {
  // The list holds untyped pointers, so the entry is first taken as a TObject; the dynamic cast
  // then yields null when the object is of another class.
  return dynamic_cast<TCustomPrintableRVData*>(static_cast<TObject*>(Get(Index)));
}

void TRVPageInfo::Assign(const TRVPageInfo& Source) {
  StartY = Source.StartY;
  StartDrawItemNo = Source.StartDrawItemNo;
  StartPart = Source.StartPart;
  StartY2 = Source.StartY2;
  DocumentHeight = Source.DocumentHeight;
  // The old list is dropped first, so a source without footnotes leaves this page without a list.
  // The copy gets a list object of its own, but its entries are the same pointers as in the
  // source.
  FootnoteRVDataList.reset();
  if (Source.FootnoteRVDataList) {
    FootnoteRVDataList = std::make_unique<TRVFootnoteRefList>();
    for (int i = 0; i < Source.FootnoteRVDataList->Count(); ++i)
      FootnoteRVDataList->Add(Source.FootnoteRVDataList->Get(i));
  }
  FootnoteParts = Source.FootnoteParts;
}

TRVPageInfo* TRVPageCollection::Add() {
  // The collection owns the page. Each page is allocated separately, so the returned pointer stays
  // valid when later pages make the container grow.
  FItems.push_back(std::make_unique<TRVPageInfo>());
  return FItems.back().get();
}

// ---- the paginated document ----------------------------------------------------------------------

TCustomMultiPagePtblRVData::~TCustomMultiPagePtblRVData() = default;

TRVSidenoteList* TCustomMultiPagePtblRVData::GetSidenoteList(int PageNo) {
  // Page numbers count from 1 while the collection counts from 0, hence the PageNo - 1 here and in
  // the other lookups by page.
  if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return nullptr;
  return Pages->GetItem(PageNo - 1)->Sidenotes.get();
}

void TCustomMultiPagePtblRVData::GetDrawItemsRange(int PageNo, int& StartNo, int& EndNo, int& Part) {
  if (!Pages) {
    TCustomPrintableRVData::GetDrawItemsRange(PageNo, StartNo, EndNo, Part);
    return;
  }
  if (PageNo < 1 || PageNo > Pages->Count()) {
    // A range of -1 to -1 tells the caller that there is no such page.
    StartNo = EndNo = -1;
    return;
  }
  const TRVPageInfo* page = Pages->GetItem(PageNo - 1);
  StartNo = page->StartDrawItemNo;
  // StartPart counts from 1, with 0 meaning that the page does not begin in a split item. Part is
  // therefore 0 for the first part and -1 for no part.
  Part = page->StartPart - 1;
  if (PageNo == Pages->Count()) {
    EndNo = DrawItems->Count() - 1;
  } else {
    const TRVPageInfo* next = Pages->GetItem(PageNo);
    EndNo = next->StartDrawItemNo - 1;
    // A page that starts in part 2 or later shares its first draw item with the page before, so
    // that item belongs to both ranges. If the next page starts at draw item 7, this page ends at
    // 6 when StartPart is 0 or 1, and at 7 when it is 2.
    if (next->StartPart > 1) ++EndNo;
  }
}

void TCustomMultiPagePtblRVData::PostFormat(int GlobalPageNo) {
  if (!Pages) {
    TCustomPrintableRVData::PostFormat(GlobalPageNo);
    return;
  }
  TRVPrintHost* p = GetRVPrint();
  // With a print host the total is that of the whole print job, which can differ from the number
  // of pages in this document.
  const int count = p ? p->GetPagesCount() : Pages->Count();
  for (int n = 1; n <= Pages->Count(); ++n) {
    // Local page n is turned into a global number: with GlobalPageNo 4, local page 3 is global
    // page 6. The host may then map it to a different displayed number.
    const int g = GlobalPageNo + n - 1;
    PostFormatPage(n, p ? p->GetDispPageNo(g) : g, count);
  }
}

int TCustomMultiPagePtblRVData::GetPageStartY(int PageNo, int /*GlobalPageNo*/) {
  if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return 0;
  return Pages->GetItem(PageNo - 1)->StartY;
}

int TCustomMultiPagePtblRVData::GetPageStartY2(int PageNo, int /*GlobalPageNo*/) {
  if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return 0;
  return Pages->GetItem(PageNo - 1)->StartY2;
}

bool TCustomMultiPagePtblRVData::PageExists(int PageNo) {
  // A document that was never cut into pages counts as a single page.
  if (!Pages) return PageNo == 1;
  return PageNo >= 1 && PageNo <= Pages->Count();
}

int TCustomMultiPagePtblRVData::GetNoteSeparatorHeight() {
  // The viewer is looked up through the root document, so a nested document gets the same
  // separator height as the main one. Its own viewer is used only if the root is not a printable
  // document.
  auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
  TRVPrintableViewer* v = root ? root->GetPrintableViewer() : GetPrintableViewer();
  return v ? v->GetNoteSeparatorHeight() : 0;
}

TRVFootnotePageEntry* TCustomMultiPagePtblRVData::GetFootnoteRVData(TRVFootnoteItemInfo* Footnote) {
  auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
  TRVPrintableViewer* v = root ? root->GetPrintableViewer() : GetPrintableViewer();
  return v ? v->GetFootnoteRVData(Footnote) : nullptr;
}

// ---- measuring lines ------------------------------------------------------------------------------

namespace {

// Bottom edge in document coordinates, including the extra space below but not the paragraph's
// space after, which callers add themselves.
int DrawItemBottom(const TRVDrawLineInfo* d) { return d->GetExtraSpaceBelow() + d->Top + d->Height; }

TRVMultiDrawItemInfo* AsMulti(TRVDrawLineInfo* d) { return dynamic_cast<TRVMultiDrawItemInfo*>(d); }

}  // namespace


int TCustomMultiPagePtblRVData::SpaceBeforeOf(int DrawItemNo, const TRVScreenAndDevice& sad) {
  TRVStyle* st = GetRVStyle();
  const int p = GetItemPara((*DrawItems)[DrawItemNo]->ItemNo);
  // Without a style object or with a paragraph index out of range, the spacing is 0.
  if (!st || p < 0 || p >= st->ParaStyles()->Count()) return 0;
  return st->GetAsDevicePixelsY(st->ParaStyles()->Items(p)->GetSpaceBefore(), &sad);
}

int TCustomMultiPagePtblRVData::SpaceAfterOf(int DrawItemNo, const TRVScreenAndDevice& sad) {
  TRVStyle* st = GetRVStyle();
  const int p = GetItemPara((*DrawItems)[DrawItemNo]->ItemNo);
  if (!st || p < 0 || p >= st->ParaStyles()->Count()) return 0;
  return st->GetAsDevicePixelsY(st->ParaStyles()->Items(p)->GetSpaceAfter(), &sad);
}

// Finds the bottom of the content that ends with draw item k by walking back to the start of its
// line and taking the lowest edge, floating boxes included. The space after the paragraph of k is
// added once at the end.
int TCustomMultiPagePtblRVData::LineBottom(int k, const TRVScreenAndDevice& sad) {
  // A break before the very first draw item has nothing above it, so callers may pass i - 1
  // without checking for 0.
  if (k < 0) return 0;
  int bottom = 0;
  for (int j = k; j >= 0; --j) {
    const TRVDrawLineInfo* d = (*DrawItems)[j];
    bottom = std::max(bottom, DrawItemBottom(d));
    if (const TRVFloatingDrawLineInfo* f = AsFloatingDrawItem(d)) bottom = std::max(bottom, f->GetFloatBottom());
    // A line start marked FloatingAboveUsed does not end the walk: the line depends on a floating
    // box above it, so the lines further up have to be measured too.
    if (d->FromNewLine && !d->FloatingAboveUsed) break;
  }
  return bottom + SpaceAfterOf(k, sad);
}

// Expects k to be the first draw item of a line, because it only looks forward. The highest item
// of the line decides, so a tall item later in the line is not cut off at the top of a new page.
int TCustomMultiPagePtblRVData::LineTop(int k, const TRVScreenAndDevice& sad) {
  const int n = DrawItems->Count();
  int top = (*DrawItems)[k]->Top - (*DrawItems)[k]->GetExtraSpaceAbove();
  for (int j = k + 1; j < n && !(*DrawItems)[j]->FromNewLine; ++j)
    top = std::min(top, (*DrawItems)[j]->Top - (*DrawItems)[j]->GetExtraSpaceAbove());
  return top - SpaceBeforeOf(k, sad);
}

void TCustomMultiPagePtblRVData::ClosePage(TRVPageInfo* Page, int ContentBottom) {
  // The height is measured from where the page's content starts. For a page that begins in a split
  // item this is StartY2, otherwise StartY: content ending at 950 on a page with StartY 600 gives
  // 350.
  Page->DocumentHeight = ContentBottom - (Page->StartPart != 0 ? Page->StartY2 : Page->StartY);
}

// ---- one page -----------------------------------------------------------------------------------

struct TCustomMultiPagePtblRVData::TPaginationCall {
  // These are references to FormatNextPage's own parameters, so whatever ChoosePageBreak changes
  // through the bundle, including the footnote list pointer, reaches the caller and is carried
  // into the next page.
  int& i;
  int& StartAt;
  int& StartY;
  int& Y;
  bool& Splitting;
  int& MaxHeight;
  TRVFootnoteRefList*& Footnotes;
  bool FootnotesChangeHeight;
  TRVScreenAndDevice sad;
  // The bottom of the current page's text area in document coordinates.
  int Room() const { return StartY + MaxHeight - StartAt; }
};

// The page takes the footnotes collected for it over; the main document has them placed.
void TCustomMultiPagePtblRVData::StoreFootnotes(TPaginationCall& C, TRVPageInfo* Page) {
  if (IsPageSubDocument()) return;
  // The page becomes the owner of the list. The comparison matters because resetting a unique_ptr
  // to the pointer it already holds would delete the list and keep a dangling pointer.
  if (C.Footnotes && Page->FootnoteRVDataList.get() != C.Footnotes) Page->FootnoteRVDataList.reset(C.Footnotes);
  // Clearing the shared pointer makes the next page start a list of its own and leaves the page as
  // the only owner.
  C.Footnotes = nullptr;
  if (dynamic_cast<TCustomMainPtblRVData*>(this) && Page->FootnoteRVDataList) {
    int pageNo = 0;
    for (int k = 0; k < Pages->Count(); ++k)
      if (Pages->GetItem(k) == Page) pageNo = k + 1;
    CalcFootnotesCoords(Page->FootnoteRVDataList.get(), pageNo);
  }
}

void TCustomMultiPagePtblRVData::FormatNextPage(int& i, int& StartAt, int& StartY, int& Y, bool& Splitting,
                                                int& MaxHeight, TRVFootnoteRefList*& FootnoteRVDataList,
                                                bool FootnotesChangeHeight) {
  // Each call carries on with the current page until a further page is opened or the document
  // ends. All progress lives in the reference parameters, so the caller must hand them back
  // unchanged: i is the next draw item, and Splitting says that this item is in the middle of
  // being cut into parts.
  if (ItemCount() == 0 || !DrawItems) return;
  if (!Pages) Pages = std::make_unique<TRVPageCollection>();
  TPaginationCall C{i, StartAt, StartY, Y, Splitting, MaxHeight, FootnoteRVDataList, FootnotesChangeHeight, {}};
  InitScreenAndDevice(GetCanvas(), C.sad);
  // An empty collection marks the first call, and the parameters are set here whatever the caller
  // passed in.
  if (Pages->Count() == 0) {
    Pages->Add();
    StartY = 0;
    i = 0;
    StartAt = GetFirstPageStartAt();
    Splitting = false;
  }
  const int n = DrawItems->Count();
  // Remembered so that the end of the method can tell a page break from the end of the document.
  const int pagesAtStart = Pages->Count();
  const int curNo = Pages->Count();
  TRVPageInfo* cur = Pages->GetItem(curNo - 1);
  const bool subDoc = IsPageSubDocument();
  const bool ignoreBreaks = IgnorePageBreaks();

  if (Splitting && i < n) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    TRVMultiDrawItemInfo* m = AsMulti(d);
    // Y arrives without the page height in it, because the height available on this page is known
    // only now. Both places that set Splitting leave MaxHeight out for this reason.
    Y += MaxHeight;
    // SplitAt takes the list pointer by reference under its base type, so a local copy is passed
    // and then written back in case the call replaced the list.
    TList* list = FootnoteRVDataList;
    const bool more = m && m->SplitAt(Y, C.sad, cur->StartDrawItemNo == i, list, MaxHeight, FootnotesChangeHeight,
                                      ignoreBreaks);
    FootnoteRVDataList = static_cast<TRVFootnoteRefList*>(list);
    const int sb = SpaceBeforeOf(i, C.sad), sa = SpaceAfterOf(i, C.sad);
    const int parts = m ? static_cast<int>(m->PartsList.size()) : 0;
    // The newest part goes to the next page and the one before it has just been placed on the
    // current page. With 3 parts the new page gets StartPart 3, and ph is the height of the part
    // at index 1.
    if (more && parts >= 2) {
      TRVPageInfo* page = Pages->Add();
      page->StartDrawItemNo = i;
      page->StartY = d->Top - sb;
      page->StartPart = parts;
      StoreFootnotes(C, cur);
      const int ph = m->PartsList[static_cast<size_t>(parts - 2)]->Height;
      if (cur->StartDrawItemNo == i) {
        // The page holds nothing but this part, so its start is chosen to make the part end where
        // the whole item ends in document coordinates. With Top 500, Height 900, ph 300 and sb 10,
        // StartY2 is 1090, and 1090 + 10 + 300 gives 1400, the bottom of the item.
        cur->StartY2 = d->Top + d->Height - ph - sb;
        cur->DocumentHeight = sb + ph + sa;
      } else {
        // The item began further down this page, so the page's content ends below the item's first
        // part, measured from the item's top.
        ClosePage(cur, sb + ph + d->Top + sa);
      }
      DoFormatting(curNo, rvpsProceeding);
      StartAt = GetNextPageStartAt();
      StartY = 0;
      Y = StartY - StartAt + page->StartY - d->Top - sa;
      return;
    }
    if (cur->StartDrawItemNo == i && parts > 0) {
      // The last part shares its page with what follows. Moving StartY so that the part ends at
      // the item's own bottom lets the following draw items keep their document coordinates. With
      // Top 500, Height 900, a last part of 200 and sb 10, StartY is 1190, and the text below
      // continues from 1400.
      StartY = d->Top + d->Height - m->PartsList.back()->Height - sb;
      cur->StartY2 = StartY;
    }
    ++i;
    Splitting = false;
  }

  while (i < n) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    TParaInfo* para = nullptr;
    if (TRVStyle* st = GetRVStyle(); st && item->ParaNo >= 0 && item->ParaNo < st->ParaStyles()->Count())
      para = st->ParaStyles()->Items(item->ParaNo);
    const int sb = SpaceBeforeOf(i, C.sad), sa = SpaceAfterOf(i, C.sad);
    // A forced break counts only at the first draw item of an item, so an item spread over several
    // lines breaks once. It is ignored for the item that already opens the page; otherwise the
    // same break would be found again on every new page.
    const bool pbb = i >= 1 && (*DrawItems)[i - 1]->ItemNo != d->ItemNo && !ignoreBreaks && item->GetPageBreakBefore() &&
                     cur->StartDrawItemNo != i;
    TRVMultiDrawItemInfo* m = AsMulti(d);
    if (m && m->InitSplit(C.sad, ignoreBreaks)) {
      if (cur->StartDrawItemNo == i) {
        cur->StartPart = 1;
        cur->StartY = d->Top - sb;
      }
      // Height left for the item itself, from its top down to the bottom of the text area, less
      // the space after its paragraph.
      Y = C.Room() - d->Top - sa;
      // An item that already opens the page is split without asking whether its first part fits,
      // since moving it on would gain no room. Elsewhere the first part has to fit.
      if (!pbb && (cur->StartDrawItemNo == i || m->CanSplitFirst(Y, C.sad, false, FootnoteRVDataList != nullptr,
                                                                 FootnotesChangeHeight, ignoreBreaks))) {
        // A floating box above may still pull the break up. A true result means the break moved,
        // so the item is not split on this page.
        if (ChoosePageBreak(C, true, false, true, para)) return;
        Splitting = true;
        // The nested call enters the splitting branch above, which adds MaxHeight back. No page
        // has been added yet, so it goes on filling the same page.
        Y -= MaxHeight;
        FormatNextPage(i, StartAt, StartY, Y, Splitting, MaxHeight, FootnoteRVDataList, FootnotesChangeHeight);
        return;
      }
      // The item cannot begin here. If the keep rules move the break further up, ChoosePageBreak
      // has already opened the new page; if the break stays at the item, it opens none and the
      // lines below do so.
      if (!pbb && ChoosePageBreak(C, true, false, false, para)) return;
      TRVPageInfo* page = Pages->Add();
      page->StartDrawItemNo = i;
      page->StartY = d->Top - sb;
      page->StartPart = 1;
      ClosePage(cur, LineBottom(i - 1, C.sad));
      DoFormatting(curNo, rvpsProceeding);
      StartY = 0;
      StartAt = GetNextPageStartAt();
      Y = StartY - StartAt + page->StartY - d->Top - sa;
      // The next call starts with the splitting branch and cuts the item on the page just added.
      Splitting = true;
      StoreFootnotes(C, cur);
      return;
    }
    // A forced break moves the item anyway, so its space after does not matter then.
    Y = DrawItemBottom(d) + (pbb ? 0 : sa);
    if (C.Room() < Y || pbb) {
      // The draw item's own footnotes have not been collected at this point, and passing true for
      // ItemDidNotFit tells ChoosePageBreak not to release them.
      ChoosePageBreak(C, false, true, false, para);
      break;
    }
    if (!subDoc) {
      if (auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(item)) {
        TRVFootnotePageEntry* f = GetFootnoteRVData(fn);
        // A footnote already collected for this page must not take its height from the page a
        // second time.
        if (f && (!FootnoteRVDataList || FootnoteRVDataList->GetFootnoteIndex(fn) < 0)) {
          if (auto* fd = dynamic_cast<TRVFootnoteDrawItem*>(d)) fd->DocumentRVData = f;
          f->FootnoteItemRVData = this;
          f->FootnoteDItemNo = i;
          if (FootnotesChangeHeight && f->GetNoteRVData()) MaxHeight -= f->GetNoteRVData()->DocumentHeight;
          if (!FootnoteRVDataList) {
            FootnoteRVDataList = new TRVFootnoteRefList;
            // The separator is paid for once, by the first footnote of the page.
            if (FootnotesChangeHeight) MaxHeight -= GetNoteSeparatorHeight();
          }
          FootnoteRVDataList->Add(f);
        }
      }
      if (m) m->AddAllFootnotes(FootnoteRVDataList, MaxHeight, FootnotesChangeHeight);
      // The draw item fitted before its footnotes were counted, but may not now: with Room 1550
      // and Y 1500, a note of 80 and a separator of 20 lower Room to 1450. The item then moves on,
      // and its footnotes, already in the list, have to be released.
      if (C.Room() < Y) {
        ChoosePageBreak(C, false, false, false, para);
        break;
      }
    }
    ++i;
  }
  // If a page was added, the previous one is already closed. An unchanged count means that i ran
  // to the end of the document, which can also happen when ChoosePageBreak finds no later line to
  // start a page with.
  if (Pages->Count() != pagesAtStart) return;
  ChoosePageBreak(C, false, false, true, nullptr);
  TRVPageInfo* last = Pages->GetItem(Pages->Count() - 1);
  StoreFootnotes(C, last);
  ClosePage(last, LineBottom(i - 1, C.sad));
  SetEndAt(last->DocumentHeight);
  AddPageStartOffset(Pages->Count());
  DoFormatting(Pages->Count(), rvpsProceeding);
}

// ---- where a page ends ------------------------------------------------------------------------------

bool TCustomMultiPagePtblRVData::ChoosePageBreak(TPaginationCall& C, bool SplittingItem, bool ItemDidNotFit,
                                                 bool ExactBreak, TParaInfo* Para) {
  // Settles the final break position and opens the next page there. The result says only whether
  // the break moved away from i: when no item is being split, a page may be added even though
  // false is returned, so FormatNextPage compares page counts as well.
  int& i = C.i;
  const int n = DrawItems->Count();
  TCustomRVData* src = GetSourceRVDataForPrintingEx();
  const bool together = (src ? src : this)->KeepTogether();
  const int oldI = i;
  // At the end of the document i is one past the last draw item and cannot be used as an index.
  const int lastIdx = i == n ? i - 1 : i;
  const int curNo = Pages->Count();
  TRVPageInfo* cur = Pages->GetItem(curNo - 1);
  const int pageFirst = cur->StartDrawItemNo;
  TRVStyle* st = GetRVStyle();
  auto paraOf = [&](int DrawItemNo) -> TParaInfo* {
    const int p = GetItemPara((*DrawItems)[DrawItemNo]->ItemNo);
    return st && p >= 0 && p < st->ParaStyles()->Count() ? st->ParaStyles()->Items(p) : nullptr;
  };
  auto has = [](TParaInfo* p, TRVParaOption o) { return p && p->Options.Contains(o); };

  // Last draw item of the page's first line. The floating box checks start after it, so they do
  // not by themselves push out the line that opens the page.
  int firstLineEnd = pageFirst;
  for (int j = pageFirst + 1; j < n; ++j)
    if ((*DrawItems)[j]->FromNewLine) {
      firstLineEnd = j - 1;
      break;
    }

  // A floating box that reaches below the page takes its whole line to the next page.
  if (!ExactBreak) {
    bool floatBelow = false;
    for (int j = std::min(i, n) - 1; j > firstLineEnd; --j) {
      if (const TRVFloatingDrawLineInfo* f = AsFloatingDrawItem((*DrawItems)[j]); f && f->GetFloatBottom() > C.Room())
        floatBelow = true;
      if ((*DrawItems)[j]->FromNewLine) {
        if (floatBelow && j > pageFirst) i = j;
        break;
      }
    }
  }

  // From here on brk can only stay or move up until the one-line minimum is applied. An exact
  // break skips the keep rules, unless a floating box moves it, after which they apply to the new
  // place.
  int brk = i;
  bool exact = ExactBreak;
  for (;;) {
    if (!exact) {
      // The lowest paragraph start given up because the paragraph above must stay with it. It
      // serves as the fallback if the whole chain of kept paragraphs reaches back to the top of
      // the page.
      int keepStart = -1;
      for (;;) {
        int lineStart = -1, cand = -1;
        for (int j = std::min(brk, n - 1); j >= 0; --j) {
          if (!(j == 0 || (*DrawItems)[j]->FromNewLine)) continue;
          if (lineStart < 0) lineStart = j;
          const bool free = !together && !has(Para, rvpaoKeepLinesTogether) && !has(Para, rvpaoKeepWithNext) &&
                            (!has(Para, rvpaoWidowOrphanControl) ||
                             !(IsDrawItemStartsTheSecondParaLine(j) || IsDrawItemStartsTheLastParaLine(j)));
          if (free || IsDrawItemParaStart(j)) {
            cand = j;
            break;
          }
        }
        if (cand < 0) cand = brk;
        // The keep rules would empty a page that has no space above its text, so they are given
        // up: the break goes to the remembered paragraph start or, failing that, to the line that
        // did not fit. This is how a kept paragraph taller than a page still gets cut.
        if (C.StartAt <= 0 && lineStart >= 0 && cand <= pageFirst) {
          if (keepStart >= 0) {
            brk = keepStart;
            break;
          }
          cand = lineStart;
        }
        if (C.StartAt > 0 || (cand > pageFirst && cand > 0)) {
          if (cand == 0) {
            brk = 0;
            break;
          }
          // The paragraph above must stay with the one at cand, so the search repeats from the
          // last draw item of that paragraph under its own options. Each round moves brk up, so
          // the loop ends.
          if (cand < n && IsDrawItemParaStart(cand) && (together || has(paraOf(cand - 1), rvpaoKeepWithNext))) {
            Para = paraOf(cand - 1);
            // A forced page break before the paragraph outranks the wish of the paragraph above to
            // stay with it.
            if (!IgnorePageBreaks() && GetItem((*DrawItems)[cand]->ItemNo)->GetPageBreakBefore()) {
              brk = cand;
              break;
            }
            if (keepStart < 0) keepStart = cand;
            brk = cand - 1;
            continue;
          }
        }
        brk = cand;
        break;
      }
    }
    // A floating box above the break that reaches below the page moves the break up to it.
    if (n == 0) break;
    int probe = brk;
    if (brk < n) {
      int lf = brk, ll = brk;
      while (lf > 0 && !(*DrawItems)[lf]->FromNewLine) --lf;
      while (ll + 1 < n && !(*DrawItems)[ll + 1]->FromNewLine) ++ll;
      // The topmost draw item of the line stands for it in the search, since items of one line can
      // start at different heights.
      for (int j = lf; j <= ll; ++j)
        if ((*DrawItems)[j]->Top < (*DrawItems)[probe]->Top) probe = j;
    }
    const int f = DrawItems->FindFirstFloatingAboveDrawItem(probe, firstLineEnd + 1, exact, exact ? C.Room() + 1 : 0);
    if (f >= 0 && f < brk) {
      if (f == 0) {
        brk = 0;
        break;
      }
      brk = f;
      exact = false;
      Para = paraOf(f - 1);
      continue;
    }
    break;
  }

  // Every page takes at least one line, even one taller than the page.
  if (!ExactBreak && brk <= pageFirst && (C.StartAt <= 0 || !AllowEmptyStartPage())) {
    // Moves on to the start of the second line: with pageFirst 12 and the next line starting at
    // 15, brk becomes 15. Without a later line brk becomes n and no page is added.
    int j = pageFirst + 1;
    while (j < n && !(*DrawItems)[j]->FromNewLine) ++j;
    brk = j;
  }

  // What moves to the next page takes its footnotes and split parts with it.
  int released = 0;
  if (C.Footnotes && !IsPageSubDocument()) {
    for (int j = lastIdx; j >= brk && j >= 0; --j) {
      // Draw items from the one that did not fit onwards have added no footnotes to this page, so
      // there is nothing to take back.
      if (ItemDidNotFit && j >= oldI) continue;
      TCustomRVItemInfo* item = GetItem((*DrawItems)[j]->ItemNo);
      if (auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(item); fn && C.Footnotes) {
        const int k = C.Footnotes->GetFootnoteIndex(fn);
        if (k >= 0) {
          C.Footnotes->Delete(k);
          if (C.Footnotes->Count() == 0) {
            // An empty list is deleted and cleared at once, since a null pointer is how the rest
            // of the code recognizes a page without footnotes. The loop therefore tests the
            // pointer again for each item.
            delete C.Footnotes;
            C.Footnotes = nullptr;
          }
        }
      }
      // Items that move on lose the parts made for this page. The exception is an item about to be
      // split exactly at the break, whose parts are still needed.
      if (TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[j]); m && (brk != oldI || !SplittingItem))
        m->ResetPages(C.Footnotes, C.MaxHeight, C.FootnotesChangeHeight);
    }
  } else if (brk != oldI) {
    // No footnote heights are tracked in this case, so a local variable stands in for the page
    // height and MaxHeight stays as it is.
    for (int j = lastIdx; j >= brk && j >= 0; --j)
      if (TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[j]))
        m->ResetPages(C.Footnotes, released, C.FootnotesChangeHeight);
  }

  // Nothing is opened when no draw item is left, or when the break stays at an item being split,
  // because FormatNextPage opens that page itself with its part number.
  if (brk < n && (brk != oldI || !SplittingItem)) {
    C.StartY = LineTop(brk, C.sad);
    TRVPageInfo* page = Pages->Add();
    page->StartDrawItemNo = brk;
    page->StartY = C.StartY;
    // Has to come after the release loop above, so that the closed page keeps only the footnotes
    // of what stays on it.
    StoreFootnotes(C, cur);
    C.StartAt = GetNextPageStartAt();
    C.Splitting = false;
    ClosePage(cur, LineBottom(brk - 1, C.sad));
    if (SplittingItem) {
      // The item that was to be split now lies below the break. Its prepared parts are dropped so
      // that splitting starts afresh where the item really lands.
      if (TRVMultiDrawItemInfo* m = oldI < n ? AsMulti((*DrawItems)[oldI]) : nullptr) m->PartsList.clear();
      DoFormatting(curNo, rvpsProceeding);
    }
  }
  // The next call resumes at the break, so draw items already visited below it are visited again
  // for the new page.
  i = brk;
  return i != oldI;
}

// ---- whether a document can begin on the current page ---------------------------------------------

bool TCustomMultiPagePtblRVData::CanPlaceFirstPageHere(int& Height, bool ParentIsFirstItemOnPage,
                                                       const TRVScreenAndDevice& sad, bool ThisPageHasFootnotes,
                                                       bool FootnotesChangeHeight) {
  // A trial run that walks the draw items up to the first place where a break is allowed and
  // reports whether everything before it fits into Height. Height is passed by reference and is
  // lowered by the footnotes met on the way. An empty document fits anywhere.
  const int n = DrawItems ? DrawItems->Count() : 0;
  if (n == 0) return true;
  // The parent already opens the page, so heights are not tested. The answer depends only on
  // whether there is a second line to break before.
  if (ParentIsFirstItemOnPage) {
    for (int j = 1; j < n; ++j)
      if ((*DrawItems)[j]->FromNewLine) return true;
    return false;
  }
  TCustomRVData* src = GetSourceRVDataForPrintingEx();
  // Lines in reversed order are treated like a document that must stay together, so a paragraph
  // start is not accepted as a break unless it forces one.
  const bool keepAll = IsLineOrderReversed() || (src ? src : this)->KeepTogether();
  TRVStyle* st = GetRVStyle();
  auto paraOf = [&](int j) -> TParaInfo* {
    const int p = GetItemPara((*DrawItems)[j]->ItemNo);
    return st && p >= 0 && p < st->ParaStyles()->Count() ? st->ParaStyles()->Items(p) : nullptr;
  };
  auto has = [](TParaInfo* p, TRVParaOption o) { return p && p->Options.Contains(o); };
  const bool ignoreBreaks = IgnorePageBreaks();
  TParaInfo* para = paraOf(0);
  int sa = SpaceAfterOf(0, sad);
  int lines = 0;
  // Whether draw item j can be split here (then the rest does not matter), else whether it fits.
  auto fits = [&](int j, bool& decided) -> bool {
    decided = false;
    TRVDrawLineInfo* d = (*DrawItems)[j];
    if (TRVMultiDrawItemInfo* m = IsLineOrderReversed() ? nullptr : AsMulti(d); m && m->InitSplit(sad, ignoreBreaks)) {
      const bool r = m->CanSplitFirst(Height - (d->GetExtraSpaceBelow() + d->Top + sa), sad, false,
                                      ThisPageHasFootnotes, FootnotesChangeHeight, ignoreBreaks);
      // InitSplit was called only to try the split, so its parts must not be left behind for the
      // real pagination.
      m->PartsList.clear();
      decided = true;
      return r;
    }
    if (!(DrawItemBottom(d) + sa < Height)) return false;
    if (FootnotesChangeHeight && !IsPageSubDocument()) {
      TCustomRVItemInfo* item = GetItem(d->ItemNo);
      if (auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(item)) {
        if (TRVFootnotePageEntry* f = GetFootnoteRVData(fn); f && f->GetNoteRVData()) {
          Height -= f->GetNoteRVData()->DocumentHeight;
          // The separator is charged once. The flag is this method's own copy, so it is remembered
          // across draw items but not reported back, unlike Height.
          if (!ThisPageHasFootnotes) {
            Height -= GetNoteSeparatorHeight();
            ThisPageHasFootnotes = true;
          }
        }
      } else if (TRVMultiDrawItemInfo* m = AsMulti(d)) {
        m->DecHeightByFootnotes(Height, ThisPageHasFootnotes);
      }
      // Tested again because the footnotes have just lowered Height: from 400, a note of 60 and a
      // separator of 10 leave 330.
      if (!(DrawItemBottom(d) + sa < Height)) return false;
    }
    if (const TRVFloatingDrawLineInfo* f = AsFloatingDrawItem(d); f && !(f->GetFloatBottom() < Height)) return false;
    return true;
  };
  bool decided;
  if (!fits(0, decided)) return false;
  if (decided) return true;
  for (int j = 1; j < n; ++j) {
    TRVDrawLineInfo* d = (*DrawItems)[j];
    if (d->FromNewLine) {
      if (IsDrawItemParaStart(j)) {
        // At this point para is still the paragraph above, whose keep option decides whether a
        // break may fall between the two. If it may, everything up to here has fitted and the rest
        // can go to later pages.
        if (!keepAll && !has(para, rvpaoKeepWithNext)) return true;
        if (!ignoreBreaks && GetItem(d->ItemNo)->GetPageBreakBefore()) return true;
        para = paraOf(j);
        sa = SpaceAfterOf(j, sad);
      } else if (!keepAll && !has(para, rvpaoKeepLinesTogether) && !has(para, rvpaoKeepWithNext) &&
                 !(has(para, rvpaoWidowOrphanControl) && lines == 0)) {
        return true;
      }
      ++lines;
    }
    const bool ok = fits(j, decided);
    if (!ok) return false;
    if (decided) return true;
  }
  return true;
}

// ---- pages of positions ---------------------------------------------------------------------------

bool TCustomMultiPagePtblRVData::GetPageNo(TCustomRVData* RVData, int ItemNo, int OffsetInItem,
                                           TCustomRVData* PrintSourceRVData, int& PageNo, int& LocalPageNo,
                                           int& LocalPageCount, TCustomMultiPagePtblRVData*& PtRVData) {
  // Handles two cases: the position lies in this document, or in the source it is printed from,
  // and is found by page starts; or it lies in a document nested in one of the draw items, which
  // are then asked in turn.
  TCustomRVData* src = nullptr;
  if (auto* p = dynamic_cast<TCustomPrintableRVData*>(PrintSourceRVData)) src = p->GetSourceRVDataForPrintingEx();
  TCustomRVData* own = GetSourceRVDataForPrintingEx();
  const bool here = RVData == this || RVData == PrintSourceRVData || (src && RVData == src) || (own && RVData == own);
  if (here) {
    int found = 1;
    if (Pages && Pages->Count() > 0) {
      found = 0;
      // Going backwards, the first page that starts at or before the position is the one that
      // holds it. With pages starting at items 0, 5 and 9, item 7 is on page 2.
      for (int k = Pages->Count() - 1; k >= 0; --k) {
        const TRVDrawLineInfo* d = (*DrawItems)[Pages->GetItem(k)->StartDrawItemNo];
        // Offsets are compared only for items with a StyleNo of 0 or more; other items count as
        // starting at 0.
        const int offs = GetItem(d->ItemNo)->StyleNo >= 0 ? d->Offs : 0;
        if (d->ItemNo < ItemNo || (d->ItemNo == ItemNo && offs <= OffsetInItem)) {
          found = k + 1;
          break;
        }
      }
      if (found == 0) return false;
    }
    PageNo = LocalPageNo = found;
    LocalPageCount = 1;
    PtRVData = this;
    return true;
  }
  if (!DrawItems) return false;
  for (int j = 0; j < DrawItems->Count(); ++j) {
    TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[j]);
    int partNo = 0;
    if (!m || !m->GetPartNo(RVData, ItemNo, OffsetInItem, partNo, LocalPageNo, LocalPageCount, PtRVData)) continue;
    partNo = std::max(0, partNo);
    const int count = PagesCount();
    // The last page is assumed at first, and it stands if no page starts at or after the draw
    // item.
    PageNo = count > 0 ? count : 1;
    for (int k = 0; k < count; ++k) {
      const TRVPageInfo* page = Pages->GetItem(k);
      if (page->StartDrawItemNo == j) {
        // Each further part takes one more page, counted from the part this page opens with. If
        // the page at index 3 starts with part 2 of the item, partNo 0 gives 4 + 0 - 1 = 3, the
        // page before, where the item began.
        PageNo = k + 1 + (m->PartsList.empty() ? 0 : partNo - (page->StartPart - 1));
        break;
      }
      if (page->StartDrawItemNo > j) {
        // The first page to start beyond the draw item is at index k, so the one before it, which
        // holds the item, has the 1-based number k.
        PageNo = std::max(1, k);
        break;
      }
    }
    return true;
  }
  return false;
}

void TCustomMultiPagePtblRVData::GetFirstItemOnPageEx(int PageNo, int& ItemNo, int& OffsetInItem, int& ExtraData) {
  // These values stand for a page that does not exist. ExtraData also stays at -1 for a page that
  // does not begin in a part of a split item.
  ItemNo = -1;
  OffsetInItem = 0;
  ExtraData = -1;
  if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return;
  const TRVPageInfo* page = Pages->GetItem(PageNo - 1);
  const TRVDrawLineInfo* d = (*DrawItems)[page->StartDrawItemNo];
  ItemNo = d->ItemNo;
  OffsetInItem = GetItem(ItemNo)->StyleNo >= 0 ? d->Offs : 0;
  if (page->StartPart > 0)
    if (TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[page->StartDrawItemNo]);
        m && page->StartPart <= static_cast<int>(m->PartsList.size()))
      ExtraData = m->PartsList[static_cast<size_t>(page->StartPart - 1)]->GetSoftPageBreakInfo();
}

bool TCustomMultiPagePtblRVData::IsComplexSoftPageBreak(int PageNo) {
  if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return false;
  const TRVPageInfo* page = Pages->GetItem(PageNo - 1);
  // A page that begins with an ordinary line has no part to ask.
  if (page->StartPart == 0) return false;
  TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[page->StartDrawItemNo]);
  if (!m || page->StartPart > static_cast<int>(m->PartsList.size())) return false;
  return m->PartsList[static_cast<size_t>(page->StartPart - 1)]->IsComplexSoftPageBreak(m);
}

void TCustomMultiPagePtblRVData::AssignComplexSoftPageBreakToItem(int PageNo, TCustomRVData* RVData) {
  if (!Pages || !RVData || PageNo < 1 || PageNo > Pages->Count()) return;
  const TRVPageInfo* page = Pages->GetItem(PageNo - 1);
  if (page->StartPart == 0) return;
  TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[page->StartDrawItemNo]);
  // The part describes the item by its number in this document, so RVData must use the same item
  // numbering; the check only guards against a number past its end.
  if (!m || page->StartPart > static_cast<int>(m->PartsList.size()) || m->ItemNo >= RVData->ItemCount()) return;
  m->PartsList[static_cast<size_t>(page->StartPart - 1)]->AssignSoftPageBreaksToItem(m, RVData->GetItem(m->ItemNo));
}

// ---- saving one page --------------------------------------------------------------------------------

void TCustomMultiPagePtblRVData::GetSaveScopeRange(int SaveScope, int& StartItemNo, int& StartOffs, int& EndItemNo,
                                                   int& EndOffs, TRVMultiDrawItemPart*& StartPart,
                                                   TRVMultiDrawItemPart*& EndPart, TCustomRVItemInfo*& SelectedItem) {
  // StreamSavePage must be set before this runs, as SavePageAsRVF does. Other scopes, or a page
  // number out of range, go to the base class.
  if ((SaveScope != rvfss_Page && SaveScope != rvfss_FromPage) || !Pages || StreamSavePage < 1 ||
      StreamSavePage > Pages->Count() || !DrawItems || DrawItems->Count() == 0) {
    TCustomPrintableRVData::GetSaveScopeRange(SaveScope, StartItemNo, StartOffs, EndItemNo, EndOffs, StartPart,
                                              EndPart, SelectedItem);
    return;
  }
  SelectedItem = nullptr;
  const TRVPageInfo* page = Pages->GetItem(StreamSavePage - 1);
  const int first = page->StartDrawItemNo;
  DrawItem2Item(first, GetOffsBeforeDrawItem(first), StartItemNo, StartOffs);
  StartPart = nullptr;
  if (page->StartPart > 0)
    if (TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[first]);
        m && page->StartPart <= static_cast<int>(m->PartsList.size()))
      StartPart = m->PartsList[static_cast<size_t>(page->StartPart - 1)].get();
  EndPart = nullptr;
  // When saving from a page onwards, the range runs to the end of the document; only the
  // single-page scope shortens it.
  int last = DrawItems->Count() - 1;
  if (SaveScope == rvfss_Page) {
    int s, e, p;
    GetDrawItemsRange(StreamSavePage, s, e, p);
    last = e;
    // StreamSavePage used as an index gives the next page. If that page continues a split item
    // which started below this page's first draw item, this page shows only the item's first part,
    // hence index 0. When the range is a single draw item, StartPart already names the part.
    if (e > s && StreamSavePage < Pages->Count() && Pages->GetItem(StreamSavePage)->StartPart > 1)
      if (TRVMultiDrawItemInfo* m = AsMulti((*DrawItems)[e]); m && !m->PartsList.empty())
        EndPart = m->PartsList[0].get();
  }
  DrawItem2Item(last, GetOffsAfterDrawItem(last), EndItemNo, EndOffs);
}

bool TCustomMultiPagePtblRVData::SavePageAsRVF(TStream* Stream, int PageNo, TColor Color, TObject* Background,
                                               TRVLayoutInfo* Layout) {
  // Tells GetSaveScopeRange which page is meant, so it has to be set before saving starts.
  StreamSavePage = PageNo;
  State.Include(rvstSavingPage);
  bool r = false;
  try {
    TRVScreenAndDevice sad;
    InitScreenAndDevice(GetCanvas(), sad);
    r = SaveRVFToStreamEx(Stream, rvfss_Page, Color, Background, Layout, false, &sad);
  } catch (...) {
    // The flag is cleared on failure too, before the exception goes on; otherwise the document
    // would stay marked as saving a page.
    State.Exclude(rvstSavingPage);
    throw;
  }
  State.Exclude(rvstSavingPage);
  return r;
}
