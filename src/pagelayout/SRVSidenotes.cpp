// Sidenotes and text boxes on pages: the fixed sizes of a box, the anchor rectangle its position is
// relative to, placing it on its page, turning a user's move or resize into position and size
// properties of the item, and finding a box, its border band and its resize markers under the
// mouse.
#include <algorithm>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVUndo.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/print/RVBoxReference.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SclRView.h"

void SRVShiftRect(TRect& R, int DX, int DY) {
  R.Left += DX, R.Right += DX, R.Top += DY, R.Bottom += DY;
}

TRVSidenoteItemInfo* SRVAsSidenote(TCustomRVItemInfo* Item) {
  return Item && (Item->StyleNo == ItemKindSidenote || Item->StyleNo == ItemKindTextBox)
             ? static_cast<TRVSidenoteItemInfo*>(Item)
             : nullptr;
}

namespace srvsidenotes_detail {

void UnionRect(TRect& R, const TRect& B) {
  R = TRect(std::min(R.Left, B.Left), std::min(R.Top, B.Top), std::max(R.Right, B.Right), std::max(R.Bottom, B.Bottom));
}


TRVStyle* BodyStyle(TRVSidenoteItemInfo* N) { return N->GetDocument()->GetRVStyle(); }

int Px(TRVStyle* St, int Value) { return St ? static_cast<int>(St->GetAsPixels(Value)) : Value; }

// Base x Value / 100000, rounded (a size or offset in thousandths of a percent).
int Percent(int Base, int Value) { return SRVRound(static_cast<double>(Base) * Value / 100000.0); }

// The notes of a document in order (hidden ones only when Hidden).
std::vector<TCustomRVItemInfo*> NotesOf(TCustomRVData* RVData, bool Hidden) {
  std::vector<TCustomRVItemInfo*> out;
  TRVSeqList* list = RVData ? RVData->GetSeqList(false) : nullptr;
  if (!list) return out;
  for (int i = 0; i < list->Count(); ++i) {
    TCustomRVItemInfo* item = list->Items(i);
    if (SRVNoteKindOfItem(item) == 0) continue;
    auto* n = static_cast<TCustomRVNoteItemInfo*>(item);
    if (!n->Hidden || Hidden) out.push_back(n);
  }
  return out;
}

}  // namespace srvsidenotes_detail

int TSViroZereEdit::SidenoteCount() {
  int n = 0;
  for (TCustomRVItemInfo* i : MainDocumentNotes()) n += SRVAsSidenote(i) ? 1 : 0;
  return n;
}

TCustomRVItemInfo* TSViroZereEdit::GetSidenote(int Index) {
  int n = 0;
  for (TCustomRVItemInfo* i : MainDocumentNotes())
    if (SRVAsSidenote(i) && n++ == Index) return i;
  return nullptr;
}

int TSViroZereEdit::GetSidenoteIndexEx(TCustomViroZereEdit* Editor, TCustomRVItemInfo* Note) {
  if (!Note || !Editor) return -1;
  int n = -1;
  const bool hidden = Editor->GetOptions().Contains(rvoShowHiddenText);
  for (TCustomRVItemInfo* i : srvsidenotes_detail::NotesOf(Editor->GetRVData(), hidden))
    if (SRVAsSidenote(i)) {
      ++n;
      if (i == Note) return n;
    }
  return n;
}

int TSViroZereEdit::GetSidenoteIndex(TCustomRVItemInfo* Note) { return GetSidenoteIndexEx(FViroZereEdit, Note); }

// ---- sizes --------------------------------------------------------------------------------------------

int TSViroZereEdit::GetNoteFixedWidth(TCustomRVItemInfo* SideNote) {
  using namespace srvsidenotes_detail;
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  if (!n) return 0;
  TSRVNoteInfo* r = GetNoteRecord(n, true);
  const int P = r->PageNo;
  const TRVBoxProperties& b = n->BoxProperties;
  const int left = Pages.GetLeftMargin100Pix(P), right = Pages.GetRightMargin100Pix(P);
  switch (b.WidthType) {
    case rvbwtAbsolute: return Px(BodyStyle(n), b.Width);
    case rvbwtRelPage: return Percent(Pages.FPageWidth100Pix, b.Width);
    case rvbwtRelMainTextArea: return Percent(Pages.FPageWidth100Pix - left - right, b.Width);
    case rvbwtRelLeftMargin: return Percent(left, b.Width);
    case rvbwtRelRightMargin: return Percent(right, b.Width);
    case rvbwtRelInnerMargin: return Percent(P % 2 == 1 ? left : right, b.Width);
    case rvbwtRelOuterMargin: return Percent(P % 2 == 0 ? left : right, b.Width);
  }
  return 0;
}

int TSViroZereEdit::GetNoteFixedHeight(TCustomRVItemInfo* Note) {
  using namespace srvsidenotes_detail;
  TRVSidenoteItemInfo* n = SRVAsSidenote(Note);
  if (!n) return 0;
  TSRVNoteInfo* r = GetNoteRecord(n, true);
  const int P = r->PageNo;
  const TRVBoxProperties& b = n->BoxProperties;
  switch (b.HeightType) {
    case rvbhtAbsolute: return Px(BodyStyle(n), b.Height);
    case rvbhtRelPage: return Percent(Pages.FPageHeight100Pix, b.Height);
    case rvbhtRelMainTextArea:
      return Percent(Pages.FPageHeight100Pix - Pages.GetHeaderOffs(std::max(1, P)) - Pages.GetFooterOffs(std::max(1, P)),
                     b.Height);
    case rvbhtRelTopMargin: return Percent(Pages.FTopMargin100Pix, b.Height);
    case rvbhtRelBottomMargin: return Percent(Pages.FBottomMargin100Pix, b.Height);
    case rvbhtAuto: return 0;
  }
  return 0;
}

void TSViroZereEdit::SetSidenoteWidth(TCustomRVItemInfo* Note, int Width) {
  using namespace srvsidenotes_detail;
  TRVSidenoteItemInfo* n = SRVAsSidenote(Note);
  if (!n) return;
  auto* r = static_cast<TSRVSideNoteInfo*>(GetNoteRecord(n, true));
  r->Coords.Right = r->Coords.Left + std::max(n->BoxProperties.GetMinWidth(BodyStyle(n)), Width);
}

// ---- position -----------------------------------------------------------------------------------------

namespace srvsidenotes_detail {

// The editor whose document holds box N (nullptr for a box of a document outside every editor).
TCustomViroZereEdit* BoxOwner(TRVSidenoteItemInfo* N) {
  TCustomRVData* root = N->GetParentRVData() ? N->GetParentRVData()->GetAbsoluteRootData() : nullptr;
  return root ? dynamic_cast<TCustomViroZereEdit*>(root->GetParentControl()) : nullptr;
}

}  // namespace srvsidenotes_detail

TSRVViroZereEditType TSViroZereEdit::BoxBand(TCustomRVItemInfo* SideNote) {
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  TCustomViroZereEdit* owner = n ? srvsidenotes_detail::BoxOwner(n) : nullptr;
  if (!owner || owner == FViroZereEdit) return srvrveMain;
  // A box of the header's or the footer's editor stands in that band whatever its record says: a
  // box added there while the band is edited (inserted, pasted, put back by undo or redo) has not
  // been placed for its band yet. A box of the editor that paints the bands' variants stands in
  // the band its record names.
  if (owner == FRVHeader) return srvrveHeader;
  if (owner == FRVFooter) return srvrveFooter;
  auto* r = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(n, /*Create=*/false));
  return !r ? srvrveMain : r->IsHeader ? srvrveHeader : r->IsFooter ? srvrveFooter : srvrveMain;
}

bool TSViroZereEdit::GetItemsCoords(TCustomRVItemInfo* SideNote, TRect& vRefCoords, int vPageNo, TRect& vItemCoords) {
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  if (!n) return false;
  auto* r = static_cast<TSRVSideNoteInfo*>(GetNoteRecord(n, /*Create=*/true));
  // The page the box was placed for, and the page it is shown on: a band, and a table's heading
  // row repeated on a later page, are drawn from each page's own margin.
  const int RP = std::max(1, r->PageNo);
  const int P = vPageNo >= 1 ? vPageNo : RP;
  const TBoxMarker marker = BoxMarker(n, RP, P);
  AnchorExtents(n->BoxPosition, P, marker, vRefCoords);
  vItemCoords = marker.Item;
  return true;
}

TCustomRVFormattedData* TSViroZereEdit::MarkerDocument(TRVSidenoteItemInfo* N, int RP, int P, int& TextDy) {
  TCustomViroZereEdit* owner = srvsidenotes_detail::BoxOwner(N);
  if (!owner) return nullptr;
  const TSRVViroZereEditType band = BoxBand(N);
  if (owner == FViroZereEdit) {
    TextDy = Pages.GetHeaderOffs(RP) -
             (RP <= Pages.MadePageCount() ? Pages.Records[static_cast<std::size_t>(RP - 1)].Band.Top : 0);
  } else if (band == srvrveHeader) {
    TextDy = GetHeaderY100Pix() - owner->GetTopMargin();
  } else if (band == srvrveFooter) {
    const int fh = std::min(GetFooterOffs(P), owner->GetDocumentHeight() + GetFooterY100Pix() - owner->GetTopMargin() -
                                                  owner->GetBottomMargin());
    TextDy = Pages.FPageHeight100Pix - fh - owner->GetTopMargin();
  } else {
    return nullptr;
  }
  return static_cast<TCustomRVFormattedData*>(owner->GetRVData());
}

TSViroZereEdit::TBoxMarker TSViroZereEdit::BoxMarker(TRVSidenoteItemInfo* N, int RP, int P) {
  TBoxMarker m;
  // The marker's draw item in page coordinates (for a note of the main document or of a table's
  // cell in it, at any depth: the cell's draw items stand at the cell's origin in the document).
  int textDy = 0;
  TCustomRVFormattedData* main = MarkerDocument(N, RP, P, textDy);
  TCustomRVFormattedData* holder = main ? N->GetParentRVData()->AsFormattedData() : nullptr;
  if (!holder || !holder->DrawItems || N->DrawItemNo < 0 || N->DrawItemNo >= holder->DrawItems->Count()) return m;
  int ox = 0, oy = 0;
  if (holder != main) holder->GetOriginEx(ox, oy);
  const int dx = Pages.GetLeftMargin100Pix(P) - srvsidenotes_detail::BoxOwner(N)->GetLeftMargin() + ox;
  const int dy = textDy + oy;
  if (N->BoxPosition.RelativeToCell)
    if (auto* c = dynamic_cast<TRVTableCellData*>(holder->GetSourceRVData())) MarkerCell(c, holder, dx, dy, ox, oy, m);
  MarkerLines(holder, N->DrawItemNo, dx, dy, m);
  return m;
}

void TSViroZereEdit::MarkerCell(TRVTableCellData* C, TCustomRVFormattedData* Holder, int Dx, int Dy, int Ox, int Oy,
                                TBoxMarker& M) {
  TRVTableItemInfo* table = C->GetTable();
  if (!table) return;
  M.InCell = true;
  // The cell's text area: the cell's own origin, also while its editor holds its items (the
  // editor's document begins at the cell's edge, its padding before the text).
  int cx = Ox, cy = Oy;
  if (Holder != C) C->GetOriginEx(cx, cy);
  const int left = Dx + cx - Ox, top = Dy + cy - Oy - C->GetExtraVOffs();
  M.Content = TRect(left, top, left + C->GetWidth(), top + C->GetHeight());
  M.Cell = TRect(left - table->GetDevHPadding(), top - table->GetDevVPadding(), 0, 0);
  M.Cell.Right = M.Cell.Left + C->FWidth;
  M.Cell.Bottom = M.Cell.Top + C->FHeight;
}

void TSViroZereEdit::MarkerLines(TCustomRVFormattedData* Holder, int DrawItemNo, int Dx, int Dy, TBoxMarker& M) {
  using srvsidenotes_detail::UnionRect;
  const TRVDrawLines& D = *Holder->DrawItems;
  auto toPage = [&](int i) {
    const TRVDrawLineInfo* d = D[i];
    return TRect(d->Left + Dx, d->Top + Dy, d->Left + d->Width + Dx, d->Top + d->Height + Dy);
  };
  M.Item = toPage(DrawItemNo);
  int a = DrawItemNo, b = DrawItemNo;
  while (a > 0 && !D[a]->FromNewLine) --a;
  while (b + 1 < D.Count() && !D[b + 1]->FromNewLine) ++b;
  // A line at least some height high (one that holds a box set in it) has four fifths of it above
  // its baseline and the rest below, whatever the text standing on it.
  auto lineOf = [&](int From, int To) {
    TRect r = toPage(From);
    for (int i = From; i <= To; ++i) UnionRect(r, toPage(i));
    TRVStyle* st = Holder->GetRVStyle();
    const TParaInfo* p = st->ParaStyles()->Items(Holder->GetDisplayedParaNo(D[From]->ItemNo));
    if (p->LineSpacingType == rvlsLineHeightAtLeast) {
      const int h = static_cast<int>(st->GetAsPixels(p->LineSpacing));
      const int above = SRVRound(h * 0.8), base = D[From]->BaseLine + Dy;
      r.Top = std::min(r.Top, base - above);
      r.Bottom = std::max(r.Bottom, base + h - above);
    }
    return r;
  };
  M.Line = lineOf(a, b);
  int pa = a, pb = b;
  while (pa > 0 && !(D[pa]->FromNewLine && Holder->IsParaStart(D[pa]->ItemNo) && D[pa - 1]->ItemNo != D[pa]->ItemNo))
    --pa;
  while (pb + 1 < D.Count() &&
         !(D[pb + 1]->FromNewLine && Holder->IsParaStart(D[pb + 1]->ItemNo) && D[pb]->ItemNo != D[pb + 1]->ItemNo))
    ++pb;
  M.Para = toPage(pa);
  for (int i = pa; i <= pb; ++i) UnionRect(M.Para, toPage(i));
  int firstEnd = pa;
  while (firstEnd + 1 <= pb && !D[firstEnd + 1]->FromNewLine) ++firstEnd;
  M.Para.Top = std::min(M.Para.Top, lineOf(pa, firstEnd).Top);
}

void TSViroZereEdit::AnchorExtents(const TRVBoxPosition& Pos, int P, const TBoxMarker& M, TRect& Ref) {
  const int pw = Pages.FPageWidth100Pix, ph = Pages.FPageHeight100Pix;
  const int lm = Pages.GetLeftMargin100Pix(P), rm = Pages.GetRightMargin100Pix(P);
  switch (Pos.HorizontalAnchor) {
    case rvhanCharacter: Ref = M.Item; break;
    case rvhanPage: Ref.Left = 0, Ref.Right = pw; break;
    case rvhanMainTextArea: Ref.Left = lm, Ref.Right = pw - rm; break;
    case rvhanLeftMargin: Ref.Left = 0, Ref.Right = lm; break;
    case rvhanRightMargin: Ref.Left = pw - rm, Ref.Right = pw; break;
    case rvhanInnerMargin:
      if (P % 2 == 1)
        Ref.Left = 0, Ref.Right = lm;
      else
        Ref.Left = pw - rm, Ref.Right = pw;
      break;
    case rvhanOuterMargin:
      if (P % 2 == 0)
        Ref.Left = 0, Ref.Right = lm;
      else
        Ref.Left = pw - rm, Ref.Right = pw;
      break;
  }
  switch (Pos.VerticalAnchor) {
    case rvvanLine: Ref.Top = M.Line.Top, Ref.Bottom = M.Line.Bottom; break;
    case rvvanParagraph: Ref.Top = M.Para.Top, Ref.Bottom = M.Para.Bottom; break;
    case rvvanPage: Ref.Top = 0, Ref.Bottom = ph; break;
    case rvvanMainTextArea: Ref.Top = Pages.GetHeaderOffs(P), Ref.Bottom = ph - Pages.GetFooterOffs(P); break;
    case rvvanTopMargin: Ref.Top = 0, Ref.Bottom = Pages.FTopMargin100Pix; break;
    case rvvanBottomMargin: Ref.Top = ph - Pages.FBottomMargin100Pix, Ref.Bottom = ph; break;
  }
  // In its cell, the cell, its text area and its padding stand for the page, its text area and its
  // margins.
  int a = 0, b = 0;
  if (M.InCell && CellReferenceH(Pos, M.Cell, M.Content, P % 2 == 1, a, b)) Ref.Left = a, Ref.Right = b;
  if (M.InCell && CellReferenceV(Pos, M.Cell, M.Content, a, b)) Ref.Top = a, Ref.Bottom = b;
}

void TSViroZereEdit::CalculateSideNotePositionH(TCustomRVItemInfo* SideNote, const TRect& vRefCoords, TRect& vCoords) {
  using namespace srvsidenotes_detail;
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  if (!n) return;
  const int W = vCoords.Right - vCoords.Left;
  const TRVBoxPosition& pos = n->BoxPosition;
  switch (pos.HorizontalPositionKind) {
    case rvfpkAlignment:
      if (pos.HorizontalAlignment == rvfphalLeft)
        vCoords.Left = vRefCoords.Left;
      else if (pos.HorizontalAlignment == rvfphalCenter)
        vCoords.Left = (vRefCoords.Left + vRefCoords.Right - W) / 2;
      else
        vCoords.Left = vRefCoords.Right - W;
      break;
    case rvfpkAbsPosition: vCoords.Left = vRefCoords.Left + Px(BodyStyle(n), pos.HorizontalOffset); break;
    case rvfpkPercentPosition:
      vCoords.Left = vRefCoords.Left + Percent(vRefCoords.Right - vRefCoords.Left, pos.HorizontalOffset);
      break;
  }
  // No box stands outside its page: one that its place would put beyond an edge is held at it.
  vCoords.Left = std::max(0, std::min(vCoords.Left, Pages.FPageWidth100Pix - W));
  vCoords.Right = vCoords.Left + W;
}

void TSViroZereEdit::CalculateSideNotePositionV(TCustomRVItemInfo* SideNote, const TRect& vRefCoords, TRect& vCoords) {
  using namespace srvsidenotes_detail;
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  if (!n) return;
  const int H = vCoords.Bottom - vCoords.Top;
  const TRVBoxPosition& pos = n->BoxPosition;
  switch (pos.VerticalPositionKind) {
    case rvfpkAlignment:
      if (pos.VerticalAlignment == rvfpvalTop)
        vCoords.Top = vRefCoords.Top;
      else if (pos.VerticalAlignment == rvfpvalCenter)
        vCoords.Top = (vRefCoords.Top + vRefCoords.Bottom - H) / 2;
      else
        vCoords.Top = vRefCoords.Bottom - H;
      break;
    case rvfpkAbsPosition: vCoords.Top = vRefCoords.Top + Px(BodyStyle(n), pos.VerticalOffset); break;
    case rvfpkPercentPosition:
      vCoords.Top = vRefCoords.Top + Percent(vRefCoords.Bottom - vRefCoords.Top, pos.VerticalOffset);
      break;
  }
  vCoords.Top = std::max(0, std::min(vCoords.Top, Pages.FPageHeight100Pix - H));
  vCoords.Bottom = vCoords.Top + H;
}

void TSViroZereEdit::CalculateSideNotePosition(TCustomRVItemInfo* SideNote) {
  auto* r = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(SideNote, false));
  if (!r || !SRVAsSidenote(SideNote)) return;
  GetItemsCoords(SideNote, r->RefCoords, -1, r->ItemCoords);
  CalculateSideNotePositionH(SideNote, r->RefCoords, r->Coords);
  CalculateSideNotePositionV(SideNote, r->RefCoords, r->Coords);
}

void TSViroZereEdit::CalculateSideNotePositionEx(TCustomRVItemInfo* SideNote, const TRect& ARefCoords, TRect& Result) {
  auto* r = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(SideNote, false));
  if (!r) return;
  Result = r->Coords;
  CalculateSideNotePositionH(SideNote, ARefCoords, Result);
  CalculateSideNotePositionV(SideNote, ARefCoords, Result);
}

namespace srvsidenotes_detail {

// Measures a box when it has no record or a stale one, then places it for its page.
void PlaceOne(TSViroZereEdit* Self, TCustomRVItemInfo* N, int PageNo, bool IsHeader, bool IsFooter) {
  auto* r = static_cast<TSRVSideNoteInfo*>(Self->GetNoteRecord(N, false));
  if (!r || r->Changed) {
    r = static_cast<TSRVSideNoteInfo*>(Self->GetNoteRecord(N, true));
    r->PageNo = PageNo;
    Self->UpdateNoteEx2(N, false);
  }
  r->PageNo = PageNo;
  r->IsHeader = IsHeader;
  r->IsFooter = IsFooter;
  Self->CalculateSideNotePosition(N);
}

}  // namespace srvsidenotes_detail

void TSViroZereEdit::RecalcSidenotePositions(TCustomRVData* RVData, TRVStyle*, int PageNo, TCustomRVItemInfo* FirstNote,
                                             TCustomRVItemInfo* EndNote, bool IsHeader, bool IsFooter) {
  using namespace srvsidenotes_detail;
  const bool hidden = FViroZereEdit && FViroZereEdit->GetOptions().Contains(rvoShowHiddenText);
  const std::vector<TCustomRVItemInfo*> notes = NotesOf(RVData, hidden);
  auto it = FirstNote ? std::find(notes.begin(), notes.end(), FirstNote) : notes.begin();
  for (; it != notes.end(); ++it) {
    if (SRVAsSidenote(*it)) PlaceOne(this, *it, PageNo, IsHeader, IsFooter);
    if (*it == EndNote) break;
  }
}

void TSViroZereEdit::RecalcAllSidenotePositions() {
  // One walk over the main document's notes, page by page.
  const std::vector<TCustomRVItemInfo*> notes = MainDocumentNotes();
  auto it = notes.begin();
  for (std::size_t p = 0; p < PageNoteStart.size() && it != notes.end(); ++p) {
    if (!PageNoteStart[p]) continue;
    if (*it != PageNoteStart[p]) it = std::find(it, notes.end(), PageNoteStart[p]);
    for (; it != notes.end(); ++it) {
      if (SRVAsSidenote(*it))
        srvsidenotes_detail::PlaceOne(this, *it, static_cast<int>(p) + 1, false, false);
      if (*it == PageNoteEnd[p]) {
        ++it;
        break;
      }
    }
  }
}

void TSViroZereEdit::SetSideNoteRect(TCustomRVItemInfo* SideNote, const TRect& NewNoteCoords) {
  using namespace srvsidenotes_detail;
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  auto* r = n ? dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(n, false)) : nullptr;
  if (!r || NewNoteCoords == r->Coords) return;
  FState.Exclude(srvs_CanUpdatePosition);
  struct TRestore {
    TSRVStates& S;
    ~TRestore() { S.Include(srvs_CanUpdatePosition); }
  } restore{FState};
  TRect ref{0, 0, 0, 0}, item{0, 0, 0, 0};
  GetItemsCoords(n, ref, -1, item);
  TCustomRVData* data = n->GetParentRVData();
  auto* editor = data ? dynamic_cast<TCustomViroZereEdit*>(data->GetAbsoluteRootData()->GetParentControl()) : nullptr;
  // A box in a table's cell changes through the cell's editor, which holds the cell's items then
  // (the root editor would change the item of the same number in its own document). A cell that
  // was not edited before is closed again afterwards, the caret back where it was: moving a box
  // does not put the caret into the cell holding it.
  TCustomViroZereEdit* rootEditor = editor;
  bool closeCell = false;
  int s1 = -1, o1 = -1, s2 = -1, o2 = -1;
  if (data && data != data->GetAbsoluteRootData()) {
    auto* cell = dynamic_cast<TRVTableCellData*>(data);
    closeCell = rootEditor && cell && cell->GetTable() && cell->GetTable()->GetEditedCell() != cell;
    if (closeCell) rootEditor->GetSelectionBounds(s1, o1, s2, o2, /*Normalize=*/false);
    data = data->Edit();
    editor = data ? dynamic_cast<TCustomViroZereEdit*>(data->GetParentControl()) : nullptr;
  }
  const int itemNo = data ? data->GetItemNo(n) : -1;
  TRVStyle* st = BodyStyle(n);
  auto units = [&](int v) { return st ? static_cast<int>(st->PixelsToUnits(v)) : v; };
  bool opened = false;
  auto set = [&](int Prop, int Value) {
    if (!editor || itemNo < 0) return;
    if (!opened) {
      editor->BeginUndoGroup(rvutModifyItem);
      editor->SetUndoGroupMode(true);
      opened = true;
    }
    editor->SetItemExtraIntPropertyExEd(itemNo, Prop, Value, false);
  };
  const TRect& old = r->Coords;
  if (NewNoteCoords.Left != old.Left) {
    set(501, rvfpkAbsPosition);
    set(502, units(NewNoteCoords.Left - ref.Left));
  }
  if (NewNoteCoords.Top != old.Top) {
    set(505, rvfpkAbsPosition);
    set(506, units(NewNoteCoords.Top - ref.Top));
  }
  if (NewNoteCoords.Width() != old.Width()) {
    set(602, rvbwtAbsolute);
    set(600, units(NewNoteCoords.Width()));
  }
  if (NewNoteCoords.Height() != old.Height()) {
    set(603, rvbhtAbsolute);
    set(601, units(NewNoteCoords.Height()));
  }
  if (opened) {
    editor->SetUndoGroupMode(false);
    editor->Change();
  }
  if (closeCell && s1 >= 0 && s2 >= 0) rootEditor->SetSelectionBounds(s1, o1, s2, o2);
  r->Coords = NewNoteCoords;
  const bool keep = FState.Contains(srvs_MustKeepCurrentNoteSelection);
  FState.Include(srvs_MustKeepCurrentNoteSelection);
  struct TKeep {
    TSRVStates& S;
    bool V;
    ~TKeep() { V ? S.Include(srvs_MustKeepCurrentNoteSelection) : S.Exclude(srvs_MustKeepCurrentNoteSelection); }
  } keepGuard{FState, keep};
  PlaceBoxAgain(n);
  UpdateNoteEx(n);
}

void TSViroZereEdit::GetRectNote(TCustomRVItemInfo* SideNote, int PageNo, TRect& RectNote, TRect& ItemNote,
                                 bool IsTableHeader) {
  auto* r = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(SideNote, false));
  if (!r) return;
  RectNote = r->Coords;
  ItemNote = r->ItemCoords;
  const bool drawnPerPage = IsTableHeader || BoxBand(SideNote) != srvrveMain;
  if (drawnPerPage && Pages.MirrorMargins && PageNo >= 1 && PageNo % 2 != std::max(1, r->PageNo) % 2) {
    TRect ref;
    GetItemsCoords(SideNote, ref, PageNo, ItemNote);
    CalculateSideNotePositionEx(SideNote, ref, RectNote);
  }
}

// ---- hit tests ----------------------------------------------------------------------------------------

bool TSViroZereEdit::GetBoxRectOnPage(TCustomRVItemInfo* SideNote, int PageNo, TRect& Rect) {
  if (!SRVAsSidenote(SideNote) || !GetNoteRecord(SideNote, /*Create=*/false) || PageNo < 1) return false;
  int dy = 0;
  const bool repeated = IsRepeatedHeadingRowBox(SideNote, PageNo, dy);
  TRect item;
  GetRectNote(SideNote, PageNo, Rect, item, repeated);
  SRVShiftRect(Rect, 0, dy);
  Rect = TSRVPages::ZoomRectIn(Rect, Pages.GetZoomPercent(PageNo) / 100);
  const TRect c = Pages.GetPageClientRect(PageNo);
  SRVShiftRect(Rect, c.Left, c.Top);
  return true;
}

std::vector<TCustomRVItemInfo*> TSViroZereEdit::MainDocumentBoxesOnPage(int PageNo) {
  std::vector<TCustomRVItemInfo*> boxes;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  if (PageNo >= 1 && i < PageNoteStart.size() && PageNoteStart[i]) {
    const std::vector<TCustomRVItemInfo*> all = MainDocumentNotes();
    for (auto it = std::find(all.begin(), all.end(), PageNoteStart[i]); it != all.end(); ++it) {
      if (SRVAsSidenote(*it)) boxes.push_back(*it);
      if (*it == PageNoteEnd[i]) break;
    }
  }
  // The boxes of the heading rows the page repeats at its top stand on it too.
  int dy = 0;
  for (TRVSidenoteItemInfo* n : RepeatedHeadingRowBoxes(PageNo, dy))
    if (std::find(boxes.begin(), boxes.end(), n) == boxes.end()) boxes.push_back(n);
  return boxes;
}

TCustomRVItemInfo* TSViroZereEdit::GetSidenoteAt(int X, int Y) {
  using namespace srvsidenotes_detail;
  int p = 0;
  if (!Pages.GetPageAt(X, Y, p) || p < 1) return nullptr;
  auto under = [&](TCustomRVItemInfo* N) {
    TRect b;
    return GetBoxRectOnPage(N, p, b) && X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom;
  };
  for (TCustomRVItemInfo* n : MainDocumentBoxesOnPage(p))
    if (under(n)) return n;
  // Then the boxes of the header and of the footer, as they stand on this page when it shows the
  // variant of the band that the band's editor holds.
  for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter}) {
    if (!e || !PageShowsBandEditor(p, e == FRVHeader)) continue;
    for (TCustomRVItemInfo* n : NotesOf(e->GetRVData(), e->GetOptions().Contains(rvoShowHiddenText)))
      if (under(n)) return n;
  }
  return nullptr;
}

int TSViroZereEdit::GetBoxBorderWidth(TCustomRVItemInfo* SideNote) {
  TRVSidenoteItemInfo* n = SRVAsSidenote(SideNote);
  if (!n) return 0;
  TRVStyle* st = RVNPaint && RVNPaint->GetStyle() ? RVNPaint->GetStyle() : srvsidenotes_detail::BodyStyle(n);
  return srvsidenotes_detail::Px(st, n->BoxProperties.Border.GetTotalWidth());
}

bool TSViroZereEdit::IsSideNoteAtBounds(int X, int Y, int& PageNo, TCustomRVItemInfo*& SideNote) {
  SideNote = nullptr;
  int p = 0;
  if (!Pages.GetPageAt(X, Y, p)) return false;
  PageNo = p;
  // The boxes of the main text, and those of the header or footer being edited, which stand on
  // every page that shows the variant of the band being edited.
  std::vector<TCustomRVItemInfo*> boxes = MainDocumentBoxesOnPage(p);
  TCustomViroZereEdit* band = IsHeaderEditing() ? FRVHeader : IsFooterEditing() ? FRVFooter : nullptr;
  if (band && PageShowsBandEditor(p, band == FRVHeader))
    for (TCustomRVItemInfo* n :
         srvsidenotes_detail::NotesOf(band->GetRVData(), band->GetOptions().Contains(rvoShowHiddenText)))
      if (SRVAsSidenote(n)) boxes.push_back(n);
  for (TCustomRVItemInfo* n : boxes) {
    TRect R;
    if (GetBoxRectOnPage(n, p, R) && X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) {
      SideNote = n;
      const int G = std::max(GetBoxBorderWidth(n), 3);
      TRect inner(R.Left + G, R.Top + G, R.Right - G + 1, R.Bottom - G + 1);
      if (!(X >= inner.Left && X < inner.Right && Y >= inner.Top && Y < inner.Bottom)) return true;
    }
  }
  SideNote = nullptr;
  return false;
}

bool TSViroZereEdit::IsSideNoteAtMarker(int X, int Y, TCustomRVItemInfo*& SideNote, int& PageNo, bool& IsLeft,
                                        bool& IsRight, bool& IsTop, bool& IsBottom, bool& IsLeftTop,
                                        bool& IsLeftBottom, bool& IsRightTop, bool& IsRightBottom) {
  IsLeft = IsRight = IsTop = IsBottom = IsLeftTop = IsLeftBottom = IsRightTop = IsRightBottom = false;
  if (!IsSideNoteAtBounds(X, Y, PageNo, SideNote)) return false;
  TRect R;
  if (!GetBoxRectOnPage(SideNote, PageNo, R)) {
    SideNote = nullptr;
    return false;
  }
  auto in = [&](int L, int T) { return X >= L && X < L + 3 && Y >= T && Y < T + 3; };
  const int midY = (R.Top + R.Bottom - 3) / 2, midX = (R.Left + R.Right - 3) / 2;
  IsLeft = in(R.Left, midY);
  IsRight = in(R.Right - 3, midY);
  IsTop = in(midX, R.Top);
  IsBottom = in(midX, R.Bottom - 3);
  IsLeftTop = in(R.Left, R.Top);
  IsLeftBottom = in(R.Left, R.Bottom - 3);
  IsRightTop = in(R.Right - 3, R.Top);
  IsRightBottom = in(R.Right - 3, R.Bottom - 3);
  const bool any = IsLeft || IsRight || IsTop || IsBottom || IsLeftTop || IsLeftBottom || IsRightTop || IsRightBottom;
  if (!any) SideNote = nullptr;
  return any;
}

bool TSViroZereEdit::ClipRectBySidenotes(TRect& R) {
  using namespace srvsidenotes_detail;
  const int page = Pages.CurrentPage;
  const TRect c = Pages.GetPageClientRect(page);
  const float z = Pages.GetZoomPercent(page) / 100;
  auto inside = [](const TRect& B, int X, int Y) { return X >= B.Left && X < B.Right && Y >= B.Top && Y < B.Bottom; };
  for (TCustomRVItemInfo* n : MainDocumentNotes()) {
    TRVSidenoteItemInfo* s = SRVAsSidenote(n);
    auto* r = s ? dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(n, false)) : nullptr;
    if (!r || n == FCurrentNote || s->BoxPosition.PositionInText != rvpitAboveText || r->PageNo != page) continue;
    TRect box, item;
    GetRectNote(n, page, box, item, false);
    box = TSRVPages::ZoomRectIn(box, z);
    SRVShiftRect(box, c.Left, c.Top);
    const bool tl = inside(box, R.Left, R.Top), br = inside(box, R.Right, R.Bottom);
    if (tl && br) {
      R = TRect(0, 0, 0, 0);
      return false;
    }
    if (tl)
      R.Top = std::max(R.Top, box.Bottom);
    else if (br)
      R.Bottom = std::min(R.Bottom, box.Top);
  }
  return true;
}

void TSViroZereEdit::PlaceBoxAgain(TCustomRVItemInfo* Box) {
  auto* r = SRVAsSidenote(Box) ? dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(Box, false)) : nullptr;
  if (!r) return;  // a box never placed is placed where it is first met
  const bool keep = FState.Contains(srvs_MustKeepCurrentNoteSelection);
  FState.Include(srvs_MustKeepCurrentNoteSelection);
  struct TRestore {
    TSRVStates& S;
    bool Keep;
    ~TRestore() {
      if (!Keep) S.Exclude(srvs_MustKeepCurrentNoteSelection);
    }
  } restore{FState, keep};
  // Measured again and placed on the page it stands on, in the document it stands in (the main
  // text, a header or a footer): a box changes no page's text, so nothing else moves.
  r->Changed = true;
  srvsidenotes_detail::PlaceOne(this, Box, r->PageNo, r->IsHeader, r->IsFooter);
}

void TSViroZereEdit::DoFloatingBoxChanged(TCustomRVData* RVData, int ItemNo, bool OnlyRedrawing) {
  if (!OnlyRedrawing && RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount()) {
    PlaceBoxAgain(RVData->GetItem(ItemNo));
    // The caret, which boxes above the text cut, is measured again where it stands: the view does
    // not go to it for a box changed elsewhere.
    UpdateCaretAndScroll(/*Scroll=*/false);
  }
  UpdateBuffer();
}
