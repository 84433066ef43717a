// Footnotes and endnotes of a print job: the footnote documents made before pagination, their
// places at the bottom of each page, the endnotes laid out after the last text page, and drawing a
// page with the note line and the endnotes that follow the text.
#include <algorithm>

#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/print/RVPageRects.h"
#include "engine/print/RVPrint.h"
#include "engine/print/RVPrintableViewer.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Graphics.h"

namespace {

// The note line's gap is the height of "-" in the first text style on the job's canvas.
void ApplyFirstTextStyle(TCustomMainPtblRVData* main, TRVStyle* style) {
  // Without a printer canvas or a text style the canvas is left as it was, so callers need no
  // check of their own before calling.
  if (!main->PrinterCanvas || !style || style->TextStyles()->Count() == 0) return;
  style->ApplyStyle(main->PrinterCanvas, 0, rvbdUnspecified, true, false, nullptr, false, false, false,
                    &main->PrnSad);
}

int DrawItemCount(TCustomRVFormattedData* d) { return d->DrawItems ? d->DrawItems->Count() : 0; }

}  // namespace

// ---- the note lists -----------------------------------------------------------------------------

TRVFootnotePtblRVData* TRVFootnoteList::GetItems(int Index) const {
  return static_cast<TRVFootnotePtblRVData*>(Get(Index));
}

// The order is that of the footnote items' addresses, not of the document. It serves lookup alone:
// FindByFootnote compares in the same way, so the two comparisons must change together, and the
// list must be sorted again after anything is added.
void TRVFootnoteList::SortByFootnotes() {
  Sort([](void* a, void* b) {
    const auto* fa = static_cast<TRVFootnotePtblRVData*>(static_cast<TObject*>(a))->Footnote;
    const auto* fb = static_cast<TRVFootnotePtblRVData*>(static_cast<TObject*>(b))->Footnote;
    return fa < fb ? -1 : fa > fb ? 1 : 0;
  });
}

TRVFootnotePtblRVData* TRVFootnoteList::FindByFootnote(TRVFootnoteItemInfo* Footnote) const {
  const int i = Find(Footnote, [](TObject* item, TRVFootnoteItemInfo* key) {
    const TRVFootnoteItemInfo* f = static_cast<TRVFootnotePtblRVData*>(item)->Footnote;
    return f < key ? -1 : f > key ? 1 : 0;
  });
  return i < 0 ? nullptr : GetItems(i);
}

TRVEndnoteList::TRVEndnoteList(TCustomRVPrint* AOwner)
    : FOwner(AOwner), Pages(std::make_unique<TRVEndnotePageList>()) {}

TRVEndnoteList::~TRVEndnoteList() = default;

TRVEndnotePtblRVData* TRVEndnoteList::GetItems(int Index) const {
  return static_cast<TRVEndnotePtblRVData*>(Get(Index));
}

// PageNo counts from 0 at the last text page, which the first endnotes may share, and indexes
// Pages; GlobalPageNo is the page's number in the whole job. The record names the note that the
// page begins with and which of that note's pages it is.
void TRVEndnoteList::DrawPage(int GlobalPageNo, int /*GlobalPageCount*/, int /*GlobalFirstPageNumber*/, int PageNo,
                              TCanvas* Canvas, bool Printing, bool Preview, bool Correction) {
  if (PageNo < 0 || PageNo >= Pages->Count()) return;
  const TRVEndnotePage* rec = Pages->GetItems(PageNo);
  // An Index of -1 marks a last text page on which no endnote could start, so nothing is drawn
  // there.
  if (rec->Index < 0 || rec->Index >= Count()) return;
  TCustomPrintableRV* rv = FOwner->rv;
  TCustomMainPtblRVData* main = rv->GetMainData();
  TRVEndnotePtblRVData* note = GetItems(rec->Index);
  if (PageNo == 0 || rec->Page > 1 || note->FromNewPage) {
    // Notes that follow text on the same page get the short line; a page that opens with a note or
    // goes on with one gets the full width.
    const bool full = rec->Page > 1 || note->FromNewPage;
    const int y = main->GetTmpMForPage(GlobalPageNo).Top + main->TmpTMPix +
                  (rec->Page > 1 ? note->NextStartAt : note->StartAt);
    rv->DrawNoteSeparatorAbove(GlobalPageNo, y, Canvas, full);
  }
  note->DrawPage(rec->Page, GlobalPageNo, Canvas, Printing, Preview, Correction);
  // The following endnotes start on this page when this one ended here.
  if (note->PagesCount() != rec->Page || rec->Page > 1) return;
  // Notes that begin lower on a page have no record of their own, so they are found by walking on
  // from the recorded one. A note with FromNewPage has its own record, and one with several pages
  // leaves no room for another after it here.
  for (int k = rec->Index + 1; k < Count(); ++k) {
    TRVEndnotePtblRVData* next = GetItems(k);
    if (next->FromNewPage) break;
    next->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
    if (next->PagesCount() > 1) break;
  }
}

// ---- the printable viewer's part ------------------------------------------------------------------

TCustomMainPtblRVData* TCustomPrintableRV::GetMainData() const {
  return dynamic_cast<TCustomMainPtblRVData*>(GetRVData());
}

TRVPrintHost* TCustomPrintableRV::GetRVPrintHost() { return FRVPrint; }

// Null when PrepareFootnotes found no footnotes, as the list is then not made.
TRVFootnotePageEntry* TCustomPrintableRV::GetFootnoteRVData(TRVFootnoteItemInfo* Footnote) {
  return FFootnotes ? FFootnotes->FindByFootnote(Footnote) : nullptr;
}

// Stacks a page's footnotes upwards from the bottom margin, last note first, and writes the places
// into the note documents themselves. With the bottom edge at 1000 and heights of 30 and 50, the
// second note gets Top 950 and the first 920. References must really be a TRVFootnoteRefList, as
// the cast is unchecked.
void TCustomPrintableRV::CalcFootnotesCoords(TList* References, int PageNo) {
  if (!FFootnotes || !References) return;
  TCustomMainPtblRVData* main = GetMainData();
  if (!main) return;
  auto* list = static_cast<TRVFootnoteRefList*>(References);
  list->Sort();
  int y = main->GetPageHeight() - main->GetTmpMForPage(PageNo).Bottom;
  const int left = main->GetPrintableAreaLeft(PageNo) + ScreenToDeviceX(GetLeftMargin(), main->PrnSad);
  for (int i = list->Count() - 1; i >= 0; --i) {
    TRVFootnotePageEntry* entry = list->Get(i);
    auto* note = static_cast<TRectPtblRVData*>(entry->GetNoteRVData());
    y -= note->DocumentHeight;
    note->Top = y;
    note->Left = left;
    // Numbers run from 1 at the top of the page, though the loop goes from the bottom up.
    entry->IndexOnPage = i + 1;
  }
}

// Y is the top of the notes, not of the line: the line runs through the middle of the gap kept
// above them. A short line takes a third of the text width and stands at the right edge in
// right-to-left documents, so a width of 900 gives a line of 300 moved by 600.
void TCustomPrintableRV::DrawNoteSeparatorAbove(int PageNo, int Y, TCanvas* ACanvas, bool FullSize) {
  TCustomMainPtblRVData* main = GetMainData();
  if (!main || !ACanvas) return;
  const TRVScreenAndDevice& sad = main->PrnSad;
  ACanvas->Pen().SetWidth(FNoteLineWidth);
  ACanvas->Pen().SetStyle(psInsideFrame);
  ACanvas->Pen().SetColor(static_cast<TColor>(0x808080));
  int x = main->GetPrintableAreaLeft(PageNo) + ScreenToDeviceX(GetLeftMargin(), sad);
  // The viewer is as wide as the page in device pixels; only its margins are in screen pixels.
  const int wFull = GetWidth() - ScreenToDeviceX(GetLeftMargin() + GetRightMargin(), sad);
  int w = wFull;
  if (!FullSize) {
    w = wFull / 3;
    if (main->GetBiDiMode() == rvbdRightToLeft) x += wFull - w;
  }
  // From the text's edge, as the page and its printing draw it; the pen's ends stay within the text.
  const int y = Y - FNoteSeparatorHeight / 2, inset = FNoteLineWidth / 2;
  ACanvas->MoveTo(x + inset, y);
  ACanvas->LineTo(x + w - inset, y);
}

void TCustomPrintableRV::DrawPage(int PageNo, TCanvas* ACanvas, bool Printing, bool Preview, bool Correction) {
  if (!FRVPrint) return;
  // Page numbers count from 1 here, and a page outside the job's range is passed over silently.
  if (PageNo < FRVPrint->GetFirstPageNo() || PageNo > FRVPrint->GetLastPageNo()) return;
  TCustomMainPtblRVData* main = GetMainData();
  if (!main) return;
  TCanvas* own = nullptr;
  // A printable document drawn outside a running job has no printer canvas, so one is made for
  // this call alone. A canvas that is already set belongs to someone else and is left in place.
  if (dynamic_cast<TPrintableRVData*>(main) && !main->PrinterCanvas) {
    own = main->InitPrinterCanvas();
    main->PrinterCanvas = own;
  }
  // The destructor gives the canvas back on every way out, exceptions included. PrinterCanvas is
  // cleared first so that it does not point at a released canvas.
  struct TRelease {
    TCustomMainPtblRVData* Main;
    TCanvas* Own;
    ~TRelease() {
      if (Own) {
        Main->PrinterCanvas = nullptr;
        Main->DonePrinterCanvas(Own);
      }
    }
  } release{main, own};
  const int textPages = main->PagesCount();
  main->DrawPage(PageNo, PageNo, ACanvas, Printing, Preview, Correction);
  // The last text page is included because endnotes may start below its text. With 5 text pages,
  // page 5 draws endnote record 0 and page 6 record 1.
  if (FEndnotes && PageNo >= textPages) {
    const int maxItem = FRVPrint->MaxPrintedItemNo;
    // When printing stops at an item before the last, the end of the text is not reached and the
    // endnotes are held back. A negative value sets no such limit.
    if (maxItem < 0 || maxItem >= main->ItemCount() - 1)
      FEndnotes->DrawPage(PageNo, FRVPrint->GetPagesCount(), FRVPrint->PageNoFromNumber, PageNo - textPages, ACanvas,
                          Printing, Preview, Correction);
  }
}

// ---- note placement of the print component ----------------------------------------------------------

void TCustomRVPrint::PrepareFootnotes() {
  // Lays out each footnote as a document of its own, so that its height is known when pages are
  // filled. The separator height and line width are set before the search for footnotes, because
  // the endnotes use them even in a document without footnotes.
  TCustomMainPtblRVData* main = GetMainData();
  if (!main) return;
  TRVStyle* style = rv->GetStyle();
  ApplyFirstTextStyle(main, style);
  if (main->PrinterCanvas && style)
    rv->FNoteSeparatorHeight = style->GetGraphicInterface()->TextHeight(main->PrinterCanvas, u"-", false, false);
  rv->FNoteLineWidth = ScreenToDeviceY(1, main->PrnSad);
  TCustomViroZere* source = GetSourceViroZere();
  TCustomRVData* src = source ? source->GetRVData() : nullptr;
  if (!src) return;
  TRVFootnoteItemInfo* f = FindNoteOfClass<TRVFootnoteItemInfo>(src, nullptr, true);
  if (!f) return;
  rv->FFootnotes = std::make_unique<TRVFootnoteList>(this);
  const TRect& m = main->GetTmpM(rvhftNormal);
  // Footnotes run at the width of the text column.
  const int width = std::max(main->GetPageWidth() - m.Left - m.Right -
                                 ScreenToDeviceX(rv->GetLeftMargin() + rv->GetRightMargin(), main->PrnSad),
                             0);
  for (; f; f = FindNoteOfClass<TRVFootnoteItemInfo>(src, f, true)) {
    // The number text is handed over before Format, which lays out the note's document.
    ShowNoteNumber(f->GetDocument(), f->GetNoteText());
    auto note = std::make_unique<TRVFootnotePtblRVData>(rv, main, f->GetDocument());
    note->Footnote = f;
    note->ParentDrawsBack = true;
    note->Transparent = true;
    note->FColor = clNone;
    note->Left = m.Left;
    note->Width = width;
    // Top and Height are provisional. CalcFootnotesCoords sets Top and Left later, and the
    // placement code here takes the note's height from DocumentHeight.
    note->Top = 0;
    note->Height = 1;
    note->Format(false);
    rv->FFootnotes->Add(note.release());
  }
  // Sorting waits until the list is complete, since FindByFootnote relies on the order.
  rv->FFootnotes->SortByFootnotes();
}

// Moves a page's footnotes down when its text and the separator gap reach below the first note's
// top. All notes move by the same distance and so keep their spacing: with the text and gap ending
// at 940 and the first note at 920, each goes down by 20. Notes are never moved up.
void TCustomRVPrint::PlaceFootnotesBelowText() {
  TCustomMainPtblRVData* main = GetMainData();
  if (!main || !main->Pages || main->FootnotesInParts) return;
  for (int p = 1; p <= main->PagesCount(); ++p) {
    TRVPageInfo* page = main->Pages->GetItem(p - 1);
    TRVFootnoteRefList* list = page->FootnoteRVDataList.get();
    if (!list || list->Count() == 0) continue;
    auto* first = static_cast<TRectPtblRVData*>(list->Get(0)->GetNoteRVData());
    // The list is in order from the top down, so its first note bounds the whole group.
    const int textBottom =
        main->GetTmpMForPage(p).Top + main->TmpTMPix + page->DocumentHeight + rv->GetNoteSeparatorHeight();
    if (first->Top < textBottom) {
      const int d = textBottom - first->Top;
      for (int k = 0; k < list->Count(); ++k) static_cast<TRectPtblRVData*>(list->Get(k)->GetNoteRVData())->Top += d;
    }
  }
}

// Lays the endnotes out after the text and answers how many pages they add. EndAt must hold the
// end of the text on the last page on entry and holds the end of the last endnote afterwards.
// Footnote placement, with any pages it adds, has to be finished first, because the last page and
// its footnote area are read here.
int TCustomRVPrint::FormatEndnotes() {
  TCustomMainPtblRVData* main = GetMainData();
  if (!main || main->PagesCount() == 0) return 0;
  int pageNo = main->PagesCount();
  // Worked out anew for each page, as margins may differ from page to page.
  const auto roomOf = [main](int p) {
    const TRect& m = main->GetTmpMForPage(p);
    return main->GetPageHeight() - (main->TmpTMPix + main->TmpBMPix + m.Top + m.Bottom);
  };
  const int room = roomOf(pageNo);
  TRVPageInfo* last = main->Pages->GetItem(pageNo - 1);
  const bool hasFootnotes = main->FootnotesInParts ? !last->FootnoteParts.empty()
                                                   : last->FootnoteRVDataList && last->FootnoteRVDataList->Count() > 0;
  const int sep = rv->GetNoteSeparatorHeight();
  int limit = room;
  if (hasFootnotes) {
    const int areaTop = main->FootnotesInParts
                            ? last->FootnoteParts.front().Top
                            : static_cast<TRectPtblRVData*>(last->FootnoteRVDataList->Get(0)->GetNoteRVData())->Top;
    // The footnote area's top is in page coordinates, while limit is measured from the top of the
    // text area, so the margins come off along with the separator gap.
    limit = areaTop - sep - main->GetTmpMForPage(pageNo).Top - main->TmpTMPix - main->TmpBMPix;
  }
  TCustomViroZere* source = GetSourceViroZere();
  TCustomRVData* src = source ? source->GetRVData() : nullptr;
  const bool hidden = src && src->GetOptions().Contains(rvoShowHiddenText);
  TRVEndnoteItemInfo* e =
      IgnoreEndnotes() || !src ? nullptr : FindNoteOfClass<TRVEndnoteItemInfo>(src, nullptr, hidden);
  if (!e) {
    // With footnotes at its bottom, the page counts as used to its full height even though no
    // endnote follows.
    if (hasFootnotes) EndAt = room;
    return 0;
  }
  ApplyFirstTextStyle(main, rv->GetStyle());
  int startY = EndAt + sep;
  rv->FEndnotes = std::make_unique<TRVEndnoteList>(this);
  TRVEndnoteList& list = *rv->FEndnotes;
  // Stands for the last text page and is filed unchanged when the first endnote fits there.
  auto pending = std::make_unique<TRVEndnotePage>(0, 1);
  for (; e; e = FindNoteOfClass<TRVEndnoteItemInfo>(src, e, hidden)) {
    auto note = std::make_unique<TRVEndnotePtblRVData>(rv);
    ShowNoteNumber(e->GetDocument(), e->GetNoteText());
    note->ShareItemsFrom(e->GetDocument());
    note->Endnote = e;
    note->Format(false);
    const int index = list.Count();
    int height = limit - startY;
    // A note that cannot begin in the height left opens a new page, below a separator gap at its
    // top.
    if (!note->CanPlaceFirstPageHere(height, false, main->PrnSad, false, false)) {
      ++pageNo;
      limit = roomOf(pageNo);
      startY = sep;
      note->FromNewPage = true;
      // Still set only while the first endnote is being placed. The last text page keeps its
      // record, now blank, so that record numbers go on matching pages.
      if (pending) {
        pending->Index = -1;
        pending->Page = -1;
        list.Pages->Add(pending.release());
      }
      pending = std::make_unique<TRVEndnotePage>(index, 1);
    }
    // Empty for a note that begins on a page already recorded, which keeps Pages at one record for
    // each page.
    if (pending) list.Pages->Add(pending.release());
    note->StartAt = startY;
    note->NextStartAt = sep;
    int i = 0, startAt = startY, docY = startY, y = 0, maxHeight = limit;
    bool splitting = false;
    const int count = DrawItemCount(note.get());
    int calls = 0;
    // Each call fills one page of the note. The first uses the page chosen above; each later one
    // opens a new page and records it, the second call as page 2 of the note.
    do {
      if (calls > 0) {
        ++pageNo;
        limit = roomOf(pageNo);
        maxHeight = limit;
        list.Pages->Add(new TRVEndnotePage(index, calls + 1));
      }
      TRVFootnoteRefList* footnotes = nullptr;
      const int before = note->PagesCount();
      note->FormatNextPage(i, startAt, docY, y, splitting, maxHeight, footnotes, false);
      // A list of footnotes handed back by the call is not used for endnotes, so it is freed here;
      // deleting null does nothing.
      delete footnotes;
      ++calls;
      // A call that neither places anything nor adds a page would repeat itself.
      if (note->PagesCount() == before && i < count && !splitting) break;
    } while ((i < count || splitting) && calls <= count + 1);
    // The next note goes on directly below this one, without another separator gap.
    startY = note->EndAt;
    list.Add(note.release());
  }
  EndAt = startY;
  // The first record is the last text page, which exists already: three records mean two added
  // pages.
  return list.Pages->Count() - 1;
}

// ---- footnotes going on over pages ------------------------------------------------------------------

namespace {

// The bottom of page p's footnote area and the top of its text area, in page coordinates.
int NoteAreaBottom(TCustomMainPtblRVData* main, int p) {
  return main->GetPageHeight() - main->GetTmpMForPage(p).Bottom;
}
int TextAreaTop(TCustomMainPtblRVData* main, int p) { return main->GetTmpMForPage(p).Top + main->TmpTMPix; }

}  // namespace

// The separator gap counts only when something is carried, so a page without carried notes loses
// no room.
int TCustomRVPrint::CarriedFootnoteHeight() {
  const int h = RVNotePartsHeight(FootnoteCarry);
  return h > 0 ? h + rv->GetNoteSeparatorHeight() : 0;
}

// Fills the footnote areas of the pages whose text is final. Until TextDone the last page may
// still take text and is left out. FootnotePagesPlaced remembers how far earlier calls got, so
// each page is filled once and in order, as FootnoteCarry passes from one page to the next.
void TCustomRVPrint::PlaceFootnoteParts(bool TextDone) {
  TCustomMainPtblRVData* main = GetMainData();
  if (!main || !main->Pages || !rv->FFootnotes) return;
  main->FootnotesInParts = true;
  const int sep = rv->GetNoteSeparatorHeight();
  const auto breaks = [this](TCustomRVItemInfo* Note) {
    TRVFootnotePageEntry* e = rv->GetFootnoteRVData(static_cast<TRVFootnoteItemInfo*>(Note));
    return RVNoteLineBreaks(e ? e->GetNoteRVData() : nullptr);
  };
  const int closed = main->PagesCount() - (TextDone ? 0 : 1);
  for (; FootnotePagesPlaced < closed; ++FootnotePagesPlaced) {
    const int p = FootnotePagesPlaced + 1;
    TRVPageInfo* page = main->Pages->GetItem(p - 1);
    std::vector<TRVNotePart> own;
    if (TRVFootnoteRefList* list = page->FootnoteRVDataList.get())
      for (int k = 0; k < list->Count(); ++k)
        if (TRVFootnotePageEntry* e = list->Get(k); e->Footnote && e->GetNoteRVData())
          own.push_back({e->Footnote, 0, e->GetNoteRVData()->DocumentHeight});
    // The room below the page's text; a line taller than half the text area is cut.
    const int bottom = NoteAreaBottom(main, p), top = TextAreaTop(main, p);
    const int room = bottom - (top + page->DocumentHeight) - sep;
    // With the area's bottom at 1000, the text top at 100 and a gap of 20, a line may be cut only
    // where at least 440 pixels of room are left.
    const std::vector<TRVNotePart> shown = RVFillNoteArea(FootnoteCarry, own, room, (bottom - top - sep) / 2, breaks);
    page->FootnoteParts.clear();
    // The parts rest on the bottom margin, so spare room stays between the text and the notes.
    int y = bottom - RVNotePartsHeight(shown);
    for (const TRVNotePart& part : shown) {
      auto* fn = static_cast<TRVFootnoteItemInfo*>(part.Note);
      // The final 1 is a provisional page number within the note; FinishFootnoteParts puts in the
      // real one.
      page->FootnoteParts.push_back({rv->GetFootnoteRVData(fn), part.From, part.To, y, 1});
      y += part.To - part.From;
    }
  }
}

// Must run once the text is complete, and before FormatEndnotes, as it may add pages. It first
// places what is still carried, then makes the pages within the footnote documents that the parts
// refer to.
void TCustomRVPrint::FinishFootnoteParts() {
  TCustomMainPtblRVData* main = GetMainData();
  if (!main || !main->FootnotesInParts || !main->Pages) return;
  // Pages without text hold what still goes on, each as much as its text area.
  while (!FootnoteCarry.empty()) {
    const int left = RVNotePartsHeight(FootnoteCarry);
    TRVPageInfo* page = main->Pages->Add();
    // Starting past the last draw item leaves the page without text.
    page->StartDrawItemNo = main->DrawItems ? main->DrawItems->Count() : 0;
    PlaceFootnoteParts(true);
    // Endnotes that follow start at the top of this added page, not at the height where the text
    // ended.
    EndAt = 0;
    // A page that could show nothing would be followed by as many.
    if (RVNotePartsHeight(FootnoteCarry) >= left) {
      // Whatever is still carried is dropped, which ends the loop when a page made no progress.
      FootnoteCarry.clear();
      break;
    }
  }
  // Each footnote document gets a page for each of its parts: the part's lines alone are drawn.
  for (int p = 0; p < main->PagesCount(); ++p)
    for (TRVFootnotePagePart& part : main->Pages->GetItem(p)->FootnoteParts) {
      auto* note = dynamic_cast<TRectPtblRVData*>(part.Entry->GetNoteRVData());
      if (!note) continue;
      // A note split over several pages comes by here once for each part, so its pages are made
      // once and then added to, in page order.
      if (!note->Pages) note->Pages = std::make_unique<TRVPageCollection>();
      TRVPageInfo* notePage = note->Pages->Add();
      part.Part = note->Pages->Count();
      // The page begins with the first line whose top is at or below the part's.
      const int count = DrawItemCount(note);
      // count means that no line has been found yet; a part from the note's top needs no search.
      int first = part.From == 0 ? 0 : count;
      for (int k = 1; k < count && first == count; ++k) {
        const TRVDrawLineInfo* d = note->DrawItems->Get(k);
        // Takes a line's top as RVNoteLineBreaks does, so a part cut at a break begins with
        // exactly that line.
        if (d->FromNewLine && std::min(d->Top, d->GetObjectTop()) >= part.From) first = k;
      }
      notePage->StartDrawItemNo = first;
      // The note's own page starts at the part's From: a part from 40 to 80 gives a page starting
      // at 40 with a height of 40.
      notePage->StartY = notePage->StartY2 = part.From;
      notePage->DocumentHeight = part.To - part.From;
    }
}
