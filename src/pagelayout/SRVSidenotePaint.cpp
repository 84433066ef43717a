// Painting the sidenote and text-box boxes of one document on one page in one layer: the body
// from the note editor or the note paint editor, background, border, clipping to the page, the
// connector line to the marker and the frame of the open box; and the layer record that decides
// what is drawn behind a semi-transparent box.
#include <algorithm>

#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVHeadingRows.h"
#include "pagelayout/SRVNoteItemsLoan.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"

// Drawing runs from page to box: DrawSideNotes chooses the main text, a repeated heading row or a
// header or footer, DrawSideNotesAtRV walks the notes there, and DrawSideNote places, filters,
// clips and paints one box. One paint editor, RVNPaint, is reloaded for box after box, so it needs
// its style before a walk starts and holds a box's text just until the next load. FDrawnNote,
// FDrawnNoteParentEditor and FBackgroundDrawState name the box and layer in hand while a walk
// runs. The layer tests compare that state with a limit record, and this function counts every
// layer but the main text and the header and footer as a box layer.
bool SRVIsSidenoteLayer(TRVBackgroundDrawState State) {
  return State != srvbdsHeaderAndFooter && State != srvbdsMainDocument;
}

// Compares this record, taken as a limit, with the owner's current one; with no owner or no
// current record nothing is held back. The < test relies on the layer values being declared in
// painting order. An equal layer passes just for box layers, where ShouldDrawSidenote can then
// decide box by box.
bool TSRVBackgroundDrawState::IsDrawingAllowed() const {
  const TSRVBackgroundDrawState* cur = FOwner ? FOwner->GetBackgroundDrawState() : nullptr;
  if (!cur) return true;
  if (cur->DrawState < DrawState) return true;
  if (cur->DrawState == DrawState) return SRVIsSidenoteLayer(DrawState);
  return false;
}

// Differs from IsDrawingAllowed within one layer: there the box named by this record is refused,
// so a box is not drawn as its own background, while other boxes of the layer pass.
bool TSRVBackgroundDrawState::ShouldDrawSidenote() const {
  const TSRVBackgroundDrawState* cur = FOwner ? FOwner->GetBackgroundDrawState() : nullptr;
  if (!cur) return true;
  if (cur->DrawState < DrawState) return true;
  if (cur->DrawState == DrawState) return cur->SideNote != SideNote;
  return false;
}

// The record is created on first use, so code that reads it earlier has to cope with null.
void TSViroZereEdit::SetBackgroundDrawStateLayer(TRVBackgroundDrawState Value) {
  if (!FBackgroundDrawState) FBackgroundDrawState = std::make_unique<TSRVBackgroundDrawState>(this);
  FBackgroundDrawState->DrawState = Value;
}

namespace srvsidenotepaint_detail {

// Every item of RVData, descending into the cells of tables row by row (a cell being edited through
// the items its editor holds).
void VisitAll(TCustomRVData* RVData, const std::function<void(TCustomRVItemInfo*)>& Visit) {
  if (!RVData) return;
  // GetRVData may hand back another object than the one passed in, so the loop must use its
  // result; this is how a cell under edit yields its live items.
  RVData = RVData->GetRVData();
  for (int i = 0; i < RVData->ItemCount(); ++i) {
    TCustomRVItemInfo* it = RVData->GetItem(i);
    // A table is visited before the contents of its cells, and nested tables are reached through
    // the recursion.
    Visit(it);
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(it))
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (TRVTableCellData* cell = t->GetCells(r, c)) VisitAll(cell, Visit);
  }
}

// Whether a box of a repeated heading row goes down with the row: all but one kept in its place on
// the page.
bool GoesWithRow(const TRVBoxPosition& Pos) {
  return Pos.RelativeToCell || Pos.VerticalAnchor == rvvanLine || Pos.VerticalAnchor == rvvanParagraph;
}

}  // namespace srvsidenotepaint_detail

// Finds the table whose heading rows are repeated at the top of PageNo, or null. Dy, written just
// on success, is the shift from where the table stands on its first page to where the headings
// stand on this one.
TRVTableItemInfo* TSViroZereEdit::RepeatedHeadingTable(int PageNo, int& Dy) {
  TCustomRVFormattedData* data = FViroZereEdit ? FViroZereEdit->GetRVData() : nullptr;
  int td = -1, tableTop = 0;
  if (!data || !SRVRepeatedHeadingRows(Pages, data, PageNo, td, tableTop)) return nullptr;
  auto* table = dynamic_cast<TRVTableItemInfo*>(data->GetItem((*data->DrawItems)[td]->ItemNo));
  if (!table) return nullptr;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  std::size_t first = i;
  // Steps back while a page opens in the middle of this same table. If the table begins halfway
  // down page 3 and runs over pages 4 and 5, a call for page 5 goes from index 4 to 3 to 2 and
  // stops, as page 3 opens with something else; firstPage is then 3.
  while (first > 0 && Pages.Records[first].StartTableItem == Pages.Records[i].StartTableItem &&
         Pages.Records[first].StartTableRow > 0)
    --first;
  const int firstPage = static_cast<int>(first) + 1;
  // The bracket is the table's top on its first page. With Top 900, Band.Top 700 and a header
  // offset of 50 it is 250; if the headings stand at 60 here, Dy is -190, so boxes move up.
  Dy = tableTop - ((*data->DrawItems)[td]->Top - Pages.Records[first].Band.Top + Pages.GetHeaderOffs(firstPage));
  return table;
}

// Collects boxes from nested tables in the heading cells too. A null cell needs no test here
// because VisitAll returns at once on null.
std::vector<TRVSidenoteItemInfo*> TSViroZereEdit::RepeatedHeadingRowBoxes(int PageNo, int& Dy) {
  std::vector<TRVSidenoteItemInfo*> boxes;
  TRVTableItemInfo* table = RepeatedHeadingTable(PageNo, Dy);
  if (!table) return boxes;
  for (int r = 0; r < table->GetRealHeadingRowCount(); ++r)
    for (int c = 0; c < table->ColCount(); ++c)
      srvsidenotepaint_detail::VisitAll(table->GetCells(r, c), [&](TCustomRVItemInfo* it) {
        if (TRVSidenoteItemInfo* n = SRVAsSidenote(it)) boxes.push_back(n);
      });
  return boxes;
}

bool TSViroZereEdit::IsRepeatedHeadingRowBox(TCustomRVItemInfo* SideNote, int PageNo, int& Dy) {
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  if (!n) return false;
  // A local shift is used because the lookup can write it even when the box turns out not to be in
  // the heading rows; the caller's Dy stays untouched on false.
  int dy = 0;
  const std::vector<TRVSidenoteItemInfo*> boxes = RepeatedHeadingRowBoxes(PageNo, dy);
  if (std::find(boxes.begin(), boxes.end(), n) == boxes.end()) return false;
  // A box that keeps its place on the page still counts as repeated, but with a shift of 0.
  Dy = srvsidenotepaint_detail::GoesWithRow(n->BoxPosition) ? dy : 0;
  return true;
}

void TSViroZereEdit::DrawSideNotes(TCanvas* ACanvas, int PageNo, bool ForMetafile, TCustomViroZereEdit* ViroZere,
                                   TRVFloatPositionInText PositionInText, int OffY, int OffX, double ScaleY,
                                   double ScaleX, bool UseWordPainters, bool Printing, const TRect& PageRect,
                                   const TRect& PaintRect) {
  if (PageNo < 1 || PageNo > Pages.MadePageCount() || !ViroZere || !ACanvas) return;
  if (ViroZere == FViroZereEdit) {
    RVNPaint->SetStyle(ViroZere->GetStyle());
    const std::size_t i = static_cast<std::size_t>(PageNo - 1);
    // A null start means there is nothing to draw for this page. It must not be passed on, since
    // DrawSideNotesAtRV takes a null FirstNote as the head of the list and would begin with the
    // document's first note.
    if (i < PageNoteStart.size() && PageNoteStart[i])
      DrawSideNotesAtRV(ViroZere->GetRVData(), ViroZere->GetStyle(), /*DrawAllInRVData=*/false, ViroZere, ForMetafile,
                        /*HeaderOffY=*/0, /*IsFooter=*/false, /*IsHeader=*/false, PositionInText, OffY, OffX, ScaleY,
                        ScaleX, UseWordPainters, Printing, PageRect, PaintRect, PageNo, ACanvas, PageNoteEnd[i],
                        PageNoteStart[i]);
    // The boxes of a table's heading rows drawn again at this page's top stand with them, as far
    // below them as on the table's first page.
    int dy = 0;
    TRVTableItemInfo* table = RepeatedHeadingTable(PageNo, dy);
    if (!table) return;
    for (int r = 0; r < table->GetRealHeadingRowCount(); ++r)
      for (int c = 0; c < table->ColCount(); ++c)
        if (TRVTableCellData* cell = table->GetCells(r, c))
          DrawSideNotesAtRV(cell, ViroZere->GetStyle(), /*DrawAllInRVData=*/true, ViroZere, ForMetafile, dy,
                            /*IsFooter=*/false, /*IsHeader=*/false, PositionInText, OffY, OffX, ScaleY, ScaleX,
                            UseWordPainters, Printing, PageRect, PaintRect, PageNo, ACanvas, /*EndNote=*/nullptr,
                            /*FirstNote=*/nullptr);
    return;
  }
  const bool header = ViroZere == FRVHeader, footer = ViroZere == FRVFooter;
  if (!header && !footer) return;
  // The boxes of the variant of the band this page shows: those of the band's editor when it holds
  // that variant, else those of the paint editor loaded with it (only for a variant holding any).
  TCustomViroZereEdit* E = ViroZere;
  if (!PageShowsBandEditor(PageNo, header)) {
    bool boxes = false;
    srvsidenotepaint_detail::VisitAll(header ? GetHeaderSubDoc(PageNo) : GetFooterSubDoc(PageNo),
                                      [&](TCustomRVItemInfo* it) { boxes = boxes || SRVAsSidenote(it); });
    // The paint editor is prepared just when the variant holds a box, which spares loading it for
    // bands without any. E then replaces ViroZere for both the style and the data below.
    E = boxes ? PrepareHeaderFooterPaintEditor(PageNo, header) : nullptr;
    if (!E) return;
  }
  RVNPaint->SetStyle(E->GetStyle());
  DrawSideNotesAtRV(E->GetRVData(), E->GetStyle(), /*DrawAllInRVData=*/false, E, ForMetafile, /*HeaderOffY=*/0, footer,
                    header, PositionInText, OffY, OffX, ScaleY, ScaleX, UseWordPainters, Printing, PageRect, PaintRect,
                    PageNo, ACanvas, /*EndNote=*/nullptr, /*FirstNote=*/nullptr);
}

void TSViroZereEdit::DrawSideNotesAtRV(TCustomRVData* RVData, TRVStyle*, bool DrawAllInRVData,
                                       TCustomViroZereEdit* ReferenceEditor, bool ForMetafile, int HeaderOffY,
                                       bool IsFooter, bool IsHeader, TRVFloatPositionInText PositionInText, int OffY,
                                       int OffX, double, double, bool UseWordPainters, bool Printing,
                                       const TRect& PageRect, const TRect&, int PageNo, TCanvas* ACanvas,
                                       TCustomRVItemInfo* EndNote, TCustomRVItemInfo* FirstNote) {
  using namespace srvsidenotepaint_detail;
  if (!RVData || !ACanvas) return;
  // Must come before the restore object, whose destructor dereferences this record on every way
  // out.
  if (!FBackgroundDrawState) FBackgroundDrawState = std::make_unique<TSRVBackgroundDrawState>(this);
  // Puts back the drawn note and its parent editor on each return, so a call made while another
  // box is being drawn gives the outer values back. SideNote is cleared so that the layer record
  // names no box after the walk.
  struct TRestore {
    TSViroZereEdit* S;
    TCustomRVItemInfo* Note;
    TCustomViroZereEdit* Parent;
    ~TRestore() {
      S->FDrawnNote = Note;
      S->FDrawnNoteParentEditor = Parent;
      S->FBackgroundDrawState->SideNote = nullptr;
    }
  } restore{this, FDrawnNote, FDrawnNoteParentEditor};
  FDrawnNoteParentEditor = ReferenceEditor;

  // Gathers what stays the same for all boxes of this walk, so the caret's box is looked up once.
  // Printing is the caller's argument while PrintingState comes from FState; the two are tested
  // separately further down.
  const TSideNotePass pass{ACanvas,
                           PageNo,
                           PositionInText,
                           OffY,
                           OffX,
                           HeaderOffY,
                           IsHeader,
                           IsFooter,
                           ForMetafile,
                           UseWordPainters,
                           Printing,
                           PageRect,  // the canvas works in logical pixels already
                           CaretSideNote(),
                           FViroZereEdit && FViroZereEdit->GetOptions().Contains(rvoShowSpecialCharacters),
                           FState.Contains(srvs_Printing)};
  if (DrawAllInRVData) {
    VisitAll(RVData, [&](TCustomRVItemInfo* it) {
      if (TRVSidenoteItemInfo* n = SRVAsSidenote(it)) DrawSideNote(n, pass);
    });
    return;
  }
  const bool hidden = FViroZereEdit && FViroZereEdit->GetOptions().Contains(rvoShowHiddenText);
  TRVSeqList* list = RVData->GetSeqList(false);
  if (!list) return;
  // With no FirstNote the walk starts at the head of the list, as headers and footers need.
  bool started = FirstNote == nullptr;
  for (int i = 0; i < list->Count(); ++i) {
    // The notes before this page's first are passed over by address, without a cast each.
    if (!started && list->Items(i) != FirstNote) continue;
    auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(list->Items(i));
    if (!note || (note->Hidden && !hidden)) continue;
    started = true;
    if (TRVSidenoteItemInfo* n = SRVAsSidenote(note)) DrawSideNote(n, pass);
    // Tested after drawing, so EndNote itself belongs to the range. A null EndNote never matches,
    // and the walk runs to the end of the list.
    if (note == EndNote) break;
  }
}

// Gives the box whose marker is the current item of the active top-level editor, so that its
// connector is shown. The index starts at -1 when there is no such editor, and the range test then
// yields null before top is used.
TCustomRVItemInfo* TSViroZereEdit::CaretSideNote() const {
  if (!FActiveEditor || FActiveEditor->GetOptions().Contains(rvoShowSpecialCharacters)) return nullptr;
  TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
  const int cur = top ? top->GetCurItemNo() : -1;
  return cur >= 0 && cur < top->GetItemCount() ? SRVAsSidenote(top->GetRVData()->GetItem(cur)) : nullptr;
}

void TSViroZereEdit::DrawSideNote(TRVSidenoteItemInfo* N, const TSideNotePass& P) {
  // The record comes first because VOffs is needed for clipping and painting, and a box not yet
  // placed gets its position here.
  TSRVSideNoteInfo* r = PlacedSideNoteRecord(N, P);
  FDrawnNote = N;
  // Set before the limit is asked, because ShouldDrawSidenote looks at the box named in the
  // owner's current record.
  FBackgroundDrawState->SideNote = N;
  if (FBackgroundDrawStateLimit && !FBackgroundDrawStateLimit->ShouldDrawSidenote()) return;
  const bool open = N == FCurrentNote && FRVNote;
  if (!SideNoteInPass(N, open, P)) return;

  TCustomViroZereEdit* E = open ? FRVNote : RVNPaint;
  // The open box is painted from its own editor, which shows the text as it is being edited; the
  // others are loaded into the shared paint editor just before use.
  if (!open) LoadNoteIntoEditor(RVNPaint, N, /*Drain=*/true, /*CanUseStoredFormatting=*/true);
  const TSRVNoteItemsLoan lent{this, E, N};

  // A box of a repeated heading row goes down with the row, unless it keeps its place on the page.
  const int rowOffY = srvsidenotepaint_detail::GoesWithRow(N->BoxPosition) ? P.HeaderOffY : 0;
  TRect rect, item;
  GetRectNote(N, P.PageNo, rect, item, P.HeaderOffY != 0);
  TRect X = rect;
  // Turns page coordinates into canvas coordinates. A top of 300 with OffY 100 and a row shift of
  // -190 ends at 10.
  SRVShiftRect(X, -P.OffX, -P.OffY + rowOffY);
  // X includes its right and bottom edges, whereas a clip rectangle excludes them, hence the added
  // 1.
  TRect D(X.Left, X.Top, X.Right + 1, X.Bottom + 1);
  // A box of a fixed height lower than its text lets the text run on below it: none of it is cut.
  D.Bottom = std::max(D.Bottom, X.Top + r->VOffs + E->GetDocumentHeight() + 1);
  if (ClipsSideNotes(P.PageNo, P.ShowSpecial) && !P.PrintingState) {
    const TRect& L = P.PageRect;
    D = TRect(std::max(D.Left, L.Left), std::max(D.Top, L.Top), std::min(D.Right, L.Right),
              std::min(D.Bottom, L.Bottom));
    // A box wholly off the page would leave an inverted rectangle. The zero one clips away all of
    // the box, while its lines are still drawn below.
    if (D.IsEmpty()) D = TRect(0, 0, 0, 0);
  }
  PaintSideNoteBox(N, E, X, D, r->VOffs, P);
  DrawSideNoteLines(N, open, X, item, P);
}

// A box that already has a record gets it back unchanged, with no new layout. For a new one the
// position is calculated last, after the page, the formatting and the band flags have been filled
// in.
TSRVSideNoteInfo* TSViroZereEdit::PlacedSideNoteRecord(TRVSidenoteItemInfo* N, const TSideNotePass& P) {
  if (auto* r = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(N, /*Create=*/false))) return r;
  auto* r = static_cast<TSRVSideNoteInfo*>(GetNoteRecord(N, /*Create=*/true));
  r->PageNo = P.PageNo;
  UpdateNoteEx2(N, /*NoRVNoteFormat=*/false);
  r->IsHeader = P.IsHeader;
  r->IsFooter = P.IsFooter;
  CalculateSideNotePosition(N);
  return r;
}

// On screen the open box is drawn in the above-text pass whatever its own setting, so text cannot
// cover it during editing; a box set below the text is thus skipped in that pass while open. In
// printing its own setting counts again. The print range limits boxes of the main text but not
// those of headers and footers.
bool TSViroZereEdit::SideNoteInPass(TRVSidenoteItemInfo* N, bool Open, const TSideNotePass& P) {
  if (P.Printing || !Open) {
    if (N->BoxPosition.PositionInText != P.PositionInText) return false;
  } else if (P.PositionInText != rvpitAboveText) {
    return false;
  }
  return !P.Printing || P.IsHeader || P.IsFooter || NoteItemInPrintRange(N);
}

bool TSViroZereEdit::ClipsSideNotes(int PageNo, bool ShowSpecial) const {
  switch (FClipFloatingObjects) {
    case srvcfoAlways: return true;
    case srvcfoNever: return false;
    case srvcfoOtherPages: return PageNo == Pages.CurrentPage;
    // Any other setting clips, except while special characters are shown.
    default: return !ShowSpecial;
  }
}

void TSViroZereEdit::PaintSideNoteBox(TRVSidenoteItemInfo* N, TCustomViroZereEdit* E, const TRect& X, const TRect& Clip,
                                      int VOffs, const TSideNotePass& P) {
  TRVStyle* st = N->GetDocument()->GetRVStyle();
  TRVGraphicInterface* gi = st ? st->GetGraphicInterface() : nullptr;
  // The canvas is clipped to the box (or its part on the page) while it is painted.
  struct TClipGuard {
    TRVGraphicInterface* GI;
    TCanvas* C;
    HRGN Rgn = nullptr;
    bool Valid = false;
    ~TClipGuard() {
      if (GI) GI->RestoreClipRgn(C, Rgn, Valid);
    }
  } clipGuard{gi, P.Canvas};
  if (gi) {
    gi->GetClipRgn(P.Canvas, clipGuard.Rgn, clipGuard.Valid);
    gi->IntersectClipRect(P.Canvas, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
  }
  TRect I = N->BoxProperties.GetInternalRect(X, st);
  // PrepareDraw works on a copy, because the border below still needs the unchanged inner
  // rectangle.
  TRect bg = I;
  N->BoxProperties.Background.PrepareDraw(bg, st);
  N->BoxProperties.Background.Draw(bg, P.Canvas, P.Printing, rvcmColor, gi, /*UseOpacity=*/true);
  // The body goes over the background and under the border. VOffs moves the text down inside the
  // box without moving the box.
  PaintNoteBody(E, P.Canvas, X.Left, X.Top + VOffs, P.ForMetafile, P.UseWordPainters, P.Printing);
  N->BoxProperties.Border.Draw(I, P.Canvas, st, gi, rvcmColor);
}

void TSViroZereEdit::DrawSideNoteLines(TRVSidenoteItemInfo* N, bool Open, const TRect& X, const TRect& Item,
                                       const TSideNotePass& P) {
  const TColor lineColor = RVNPaint->GetStyle() ? RVNPaint->GetStyle()->FloatingLineColor : clNone;
  // Connector and frame are aids for the screen: they are left out in the printing state, or when
  // the style gives no line colour.
  if (P.PrintingState || lineColor == clNone) return;
  TCanvas* c = P.Canvas;
  // An open box without a border of its own gets a thin frame to show its extent. The clear brush
  // keeps the body already painted inside it visible.
  if (Open && N->BoxProperties.Border.GetTotalWidth() <= 0) {
    c->Pen().SetStyle(psSolid);
    c->Pen().SetColor(lineColor);
    c->Brush().SetStyle(bsClear);
    c->Rectangle(X.Left, X.Top, X.Right + 1, X.Bottom + 1);
  }
  if (Open || N == P.CaretNote || P.ShowSpecial) {
    TRect m = Item;
    // The marker takes the full HeaderOffY, unlike the box, which may stay put: the marker sits in
    // the repeated row and always moves with it. A marker at 260 with a shift of -190 and no
    // scrolling is at 70, so the line starts from the repeated row.
    SRVShiftRect(m, -P.OffX, -P.OffY + P.HeaderOffY);
    c->Pen().SetStyle(psSolid);
    c->Pen().SetColor(lineColor);
    TRVStyle* st = N->GetDocument()->GetRVStyle();
    DrawLineBetweenRects(m.Left, m.Top, m.Width(), m.Height(), X.Left, X.Top, X.Width(), X.Height(), c,
                         st ? st->GetGraphicInterface() : nullptr);
  }
}
