// Footnotes and endnotes on pages: the formatting records of note items, the note editor and how
// a note is opened, measured, written back and left, the numbering of notes, and the footnote
// area and endnotes of a page: painted on any canvas and found under the mouse.
#include <algorithm>
#include <cstring>

#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVNoteItemsLoan.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SRVUndo.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Focus.h"

namespace srvnotes_detail {

void WriteInt(TStream* S, std::int32_t V) { S->WriteValue<std::int32_t>(V); }
std::int32_t ReadInt(TStream* S) { return S->ReadValue<std::int32_t>(); }
void WriteRect(TStream* S, const TRect& R) {
  for (int v : {R.Left, R.Top, R.Right, R.Bottom}) WriteInt(S, v);
}
TRect ReadRect(TStream* S) {
  TRect R;
  R.Left = ReadInt(S);
  R.Top = ReadInt(S);
  R.Right = ReadInt(S);
  R.Bottom = ReadInt(S);
  return R;
}

// Puts a state flag back as it was when the guard was made (also when an exception passes).
struct TFlagGuard {
  TSRVStates& S;
  TSRVState F;
  bool Was;
  TFlagGuard(TSRVStates& AS, TSRVState AF, bool Value) : S(AS), F(AF), Was(AS.Contains(AF)) {
    Value ? S.Include(F) : S.Exclude(F);
  }
  ~TFlagGuard() { Was ? S.Include(F) : S.Exclude(F); }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
};

bool IsFootnote(const TCustomRVItemInfo* I) { return I && I->StyleNo == ItemKindFootnote; }
bool IsEndnote(const TCustomRVItemInfo* I) { return I && I->StyleNo == ItemKindEndnote; }
bool IsSide(const TCustomRVItemInfo* I) {
  return I && (I->StyleNo == ItemKindSidenote || I->StyleNo == ItemKindTextBox);
}

}  // namespace srvnotes_detail

// ---- records ------------------------------------------------------------------------------------------

void TSRVNoteInfo::SaveToStream(TStream* Stream) const {
  using namespace srvnotes_detail;
  WriteInt(Stream, GetNoteKind());
  WriteInt(Stream, SRVHeight);
  WriteInt(Stream, PageNo);
  const std::uint8_t fill[4] = {static_cast<std::uint8_t>(Changed ? 1 : 0), 0, 0, 0};
  Stream->WriteBuffer(fill, 4);
  WriteInt(Stream, 0);  // the stream slot
  SaveExtra(Stream);
  const std::int64_t n = FormattingStream ? FormattingStream->GetSize() : 0;
  WriteInt(Stream, static_cast<std::int32_t>(n));
  if (n > 0) Stream->WriteBuffer(FormattingStream->Memory(), n);
}

void TSRVNoteInfo::LoadFromStream(TStream* Stream) {
  using namespace srvnotes_detail;
  FormattingStream.reset();
  SRVHeight = ReadInt(Stream);
  PageNo = ReadInt(Stream);
  std::uint8_t fill[4];
  Stream->ReadBuffer(fill, 4);
  Changed = fill[0] != 0;
  ReadInt(Stream);
  LoadExtra(Stream);
  const std::int32_t n = ReadInt(Stream);
  if (n == 0) return;
  // A length that is negative or runs past the stream is damage, not a size to allocate.
  if (n < 0 || n > Stream->GetSize() - Stream->GetPosition()) throw EReadError(u"Stream read error");
  auto m = std::make_unique<TRVMemoryStream>();
  m->CopyFrom(*Stream, n);
  m->SetSize(n);  // no more room than the formatting (the stream grows in steps of 256 KB)
  m->SetPosition(0);
  FormattingStream = std::move(m);
}

void TSRVNoteInfo::Assign(const TSRVNoteInfo* Source) {
  if (!Source) return;
  SRVHeight = Source->SRVHeight;
  Changed = Source->Changed;
  PageNo = Source->PageNo;
  LineBreaks = Source->LineBreaks;
  LineBreaksMeasured = Source->LineBreaksMeasured;
  FormattingStream.reset();
  if (Source->FormattingStream) {
    FormattingStream = std::make_unique<TRVMemoryStream>();
    const std::int64_t n = Source->FormattingStream->GetSize();
    if (n > 0) FormattingStream->WriteBuffer(Source->FormattingStream->Memory(), n);
    FormattingStream->SetSize(n);  // no more room than the formatting
    FormattingStream->SetPosition(0);
  }
}

void TSRVSideNoteInfo::Assign(const TSRVNoteInfo* Source) {
  if (auto* s = dynamic_cast<const TSRVSideNoteInfo*>(Source)) {
    Coords = s->Coords;
    RefCoords = s->RefCoords;
    ItemCoords = s->ItemCoords;
    VOffs = s->VOffs;
  }
  TSRVNoteInfo::Assign(Source);
}

void TSRVSideNoteInfo::SaveExtra(TStream* Stream) const {
  using namespace srvnotes_detail;
  WriteRect(Stream, Coords);
  WriteRect(Stream, RefCoords);
  WriteRect(Stream, ItemCoords);
  WriteInt(Stream, VOffs);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(IsHeader), static_cast<std::uint8_t>(IsFooter), 0, 0};
  Stream->WriteBuffer(b, 4);
}

void TSRVSideNoteInfo::LoadExtra(TStream* Stream) {
  using namespace srvnotes_detail;
  Coords = ReadRect(Stream);
  RefCoords = ReadRect(Stream);
  ItemCoords = ReadRect(Stream);
  VOffs = ReadInt(Stream);
  std::uint8_t b[4];
  Stream->ReadBuffer(b, 4);
  IsHeader = b[0] != 0;
  IsFooter = b[1] != 0;
}

std::unique_ptr<TSRVNoteInfo> CreateSRVNoteInfo(int Kind) {
  switch (Kind) {
    case 1: return std::make_unique<TSRVFootNoteInfo>();
    case 2: return std::make_unique<TSRVEndNoteInfo>();
    case 3: return std::make_unique<TSRVSideNoteInfo>();
    default: return nullptr;
  }
}

int SRVNoteKindOfItem(const TCustomRVItemInfo* Item) {
  using namespace srvnotes_detail;
  if (IsFootnote(Item)) return 1;
  if (IsEndnote(Item)) return 2;
  if (IsSide(Item)) return 3;
  return 0;
}

std::unique_ptr<TSRVNoteInfo> ReadSRVNoteInfo(TStream* Stream) {
  auto r = CreateSRVNoteInfo(srvnotes_detail::ReadInt(Stream));
  if (r) r->LoadFromStream(Stream);
  return r;
}

TSRVNoteInfo* TSViroZereEdit::GetNoteRecord(TCustomRVItemInfo* Item, bool Create) {
  // The kind follows the item's style number; only this editor stores records in the field.
  const int kind = SRVNoteKindOfItem(Item);
  if (kind == 0) return nullptr;
  auto* note = static_cast<TCustomRVNoteItemInfo*>(Item);
  auto* r = static_cast<TSRVNoteInfo*>(note->SRVFormattingData.get());
  if (r && r->GetNoteKind() == kind) return r;
  if (!Create) return nullptr;
  note->SRVFormattingData = CreateSRVNoteInfo(kind);
  return static_cast<TSRVNoteInfo*>(note->SRVFormattingData.get());
}

int TSViroZereEdit::GetNoteHeight(TCustomRVItemInfo* Item) {
  TSRVNoteInfo* r = GetNoteRecord(Item, true);
  return r ? r->SRVHeight : 0;
}

void TSViroZereEdit::SetNoteHeight(TCustomRVItemInfo* Note, int Height, int ContentHeight) {
  using namespace srvnotes_detail;
  if (IsSide(Note)) {
    auto* side = static_cast<TRVSidenoteItemInfo*>(Note);
    auto* r = static_cast<TSRVSideNoteInfo*>(GetNoteRecord(Note, true));
    const int h = std::max(side->BoxProperties.GetMinHeight(side->GetDocument()->GetRVStyle()), Height);
    r->Coords.Bottom = r->Coords.Top + h;
    r->SRVHeight = h;
    r->VOffs = 0;
    r->IsHeader = r->IsFooter = false;
    if (ContentHeight < h) {
      const int free = h - ContentHeight;
      if (side->BoxProperties.VAlign == tlCenter)
        r->VOffs = free / 2;
      else if (side->BoxProperties.VAlign == tlBottom)
        r->VOffs = free;
    }
    return;
  }
  if (TSRVNoteInfo* r = GetNoteRecord(Note, true)) r->SRVHeight = Height;
}

// ---- numbering ----------------------------------------------------------------------------------------

std::vector<TCustomRVItemInfo*> TSViroZereEdit::MainDocumentNotes() {
  std::vector<TCustomRVItemInfo*> out;
  TCustomRVData* data = FViroZereEdit ? FViroZereEdit->GetRVData() : nullptr;
  TRVSeqList* list = data ? data->GetSeqList(false) : nullptr;
  if (!list) return out;
  const bool hidden = FViroZereEdit->GetOptions().Contains(rvoShowHiddenText);
  out.reserve(static_cast<std::size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) {
    TRVSeqItemInfo* item = list->Items(i);
    if (SRVNoteKindOfItem(item) == 0) continue;
    auto* note = static_cast<TCustomRVNoteItemInfo*>(static_cast<TCustomRVItemInfo*>(item));
    if (note->Hidden && !hidden) continue;
    out.push_back(note);
  }
  return out;
}

namespace srvnotes_detail {

std::vector<TCustomRVItemInfo*> OfKind(const std::vector<TCustomRVItemInfo*>& All, int Kind) {
  std::vector<TCustomRVItemInfo*> out;
  for (TCustomRVItemInfo* n : All)
    if (SRVNoteKindOfItem(n) == Kind) out.push_back(n);
  return out;
}

int IndexIn(const std::vector<TCustomRVItemInfo*>& List, TCustomRVItemInfo* Note) {
  if (!Note) return -1;
  auto it = std::find(List.begin(), List.end(), Note);
  return it == List.end() ? static_cast<int>(List.size()) - 1 : static_cast<int>(it - List.begin());
}

TCustomRVItemInfo* At(const std::vector<TCustomRVItemInfo*>& List, int Index) {
  return Index >= 0 && Index < static_cast<int>(List.size()) ? List[static_cast<std::size_t>(Index)] : nullptr;
}

}  // namespace srvnotes_detail

int TSViroZereEdit::FootnoteCount() {
  return static_cast<int>(srvnotes_detail::OfKind(MainDocumentNotes(), 1).size());
}
int TSViroZereEdit::EndnoteCount() {
  return static_cast<int>(srvnotes_detail::OfKind(MainDocumentNotes(), 2).size());
}
TCustomRVItemInfo* TSViroZereEdit::GetFootnote(int Index) {
  return srvnotes_detail::At(srvnotes_detail::OfKind(MainDocumentNotes(), 1), Index);
}
TCustomRVItemInfo* TSViroZereEdit::GetEndnote(int Index) {
  return srvnotes_detail::At(srvnotes_detail::OfKind(MainDocumentNotes(), 2), Index);
}
int TSViroZereEdit::GetFootnoteIndex(TCustomRVItemInfo* Note) {
  return Note ? srvnotes_detail::IndexIn(srvnotes_detail::OfKind(MainDocumentNotes(), 1), Note) : -1;
}
int TSViroZereEdit::GetEndnoteIndex(TCustomRVItemInfo* Note) {
  return Note ? srvnotes_detail::IndexIn(srvnotes_detail::OfKind(MainDocumentNotes(), 2), Note) : -1;
}

int TSViroZereEdit::GetNoteIndexEx(TCustomRVData* RVData, TCustomRVItemInfo* Note) {
  TRVSeqList* list = RVData ? RVData->GetSeqList(false) : nullptr;
  if (!list || !Note) return -1;
  const bool hidden = FViroZereEdit && FViroZereEdit->GetOptions().Contains(rvoShowHiddenText);
  int index = -1;
  for (int i = 0; i < list->Count(); ++i) {
    auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(list->Items(i));
    if (!n || (n->Hidden && !hidden)) continue;
    const int kind = SRVNoteKindOfItem(n);
    if (kind == 1 || kind == 3) ++index;
    if (n == Note) break;
  }
  return index;
}

int TSViroZereEdit::GetNoteIndex(TCustomRVItemInfo* Note) {
  return GetNoteIndexEx(FViroZereEdit ? FViroZereEdit->GetRVData() : nullptr, Note);
}

// ---- the note editor ----------------------------------------------------------------------------------

void TSViroZereEdit::SetRVNote(TCustomViroZereEdit* Value) {
  FRVNote = Value;
  HookNoteEditorControls(Value);
  if (!Value || Value == FInternalRVN) FExternalRVN = nullptr;
  if (!Value) return;
  // It edits a note's text: no note goes into it.
  if (TRVDataRootProperties* rp = Value->GetRVData()->GetRootProperties()) rp->HoldsNoteText = true;
  const TSRVStateOff noPainting(FState);
  Value->SetWheelStep(FViewProperty->GetWheelStep());
  Value->SetReadOnly(GetReadOnly());
  Value->SetShowHint(GetShowHint());
  Value->SetHint(GetHint());
  if (FViroZereEdit) Value->SetWidth(FViroZereEdit->GetWidth());
  Value->SetHeight(10000);
  {
    srvnotes_detail::TFlagGuard busy(FState, srvs_BusyScroll, true);
    SetRVNoteSize(Value, nullptr, false);
  }
  Value->OnCaretGetOut = [this](TCustomViroZereEdit* Sender, TRVGetOutDirection Direction) {
    DoNoteCaretGetOut(Sender, Direction);
  };
}

void TSViroZereEdit::SetCurrentNoteParentEditor(TCustomViroZereEdit* Editor) {
  // Fields of the document holding the open note are highlighted.
  if (FCurrentNoteParentEditor) FCurrentNoteParentEditor->SetForceFieldHighlight(false);
  FCurrentNoteParentEditor = Editor;
  if (Editor) Editor->SetForceFieldHighlight(true);
}

bool TSViroZereEdit::GetNoteInfo(TCustomRVItemInfo* Note, TCustomRVData*& RVData, int& ItemNo) {
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  if (!note || !note->GetParentRVData()) return false;
  RVData = note->GetParentRVData();
  ItemNo = RVData->GetItemNo(Note);
  return ItemNo >= 0;
}

void TSViroZereEdit::SetRVNoteSize(TCustomViroZereEdit* RVNote, TCustomRVItemInfo* Note, bool CanUseStoredFormatting) {
  using namespace srvnotes_detail;
  if (!RVNote) return;
  TFlagGuard block(FState, srvs_IsBlockRepaint, true);
  if (IsSide(Note)) {
    auto* side = static_cast<TRVSidenoteItemInfo*>(Note);
    TRVStyle* st = side->GetDocument()->GetRVStyle();
    auto* r = static_cast<TSRVSideNoteInfo*>(GetNoteRecord(Note, true));
    RVNote->SetLeftMargin(side->BoxProperties.GetTotalLeftPadding(st));
    RVNote->SetRightMargin(side->BoxProperties.GetTotalRightPadding(st));
    RVNote->SetTopMargin(side->BoxProperties.GetTotalTopPadding(st));
    RVNote->SetBottomMargin(side->BoxProperties.GetTotalBottomPadding(st));
    const int w = std::max(1, r->Coords.Width());
    RVNote->SetWidth(w);
    const int tw = std::max(1, w - RVNote->GetLeftMargin() - RVNote->GetRightMargin());
    RVNote->SetMinTextWidth(tw);
    RVNote->SetMaxTextWidth(tw);
  } else {
    if (FViroZereEdit) RVNote->SetWidth(FViroZereEdit->GetWidth());
    const int tw = std::max(1, Pages.FPageWidth100Pix - Pages.FLeftMargin100Pix - Pages.FRightMargin100Pix);
    RVNote->SetMinTextWidth(tw);
    RVNote->SetMaxTextWidth(tw);
    RVNote->SetLeftMargin(Pages.FLeftMargin100Pix);
    RVNote->SetRightMargin(Pages.FRightMargin100Pix);
    RVNote->SetTopMargin(0);
    RVNote->SetBottomMargin(0);
  }
  TSRVNoteInfo* r = GetNoteRecord(Note, false);
  TCustomRVFormattedData* data = RVNote->GetRVData();
  if (CanUseStoredFormatting && r && r->FormattingStream && r->FormattingStream->GetSize() > 0) {
    r->FormattingStream->SetPosition(0);
    if (data->LoadFormattingFromStream(r->FormattingStream.get())) return;
  }
  RVNote->Format();
  if (r) {
    if (!r->FormattingStream) r->FormattingStream = std::make_unique<TRVMemoryStream>();
    r->FormattingStream->SetSize(0);
    data->SaveFormattingToStream(r->FormattingStream.get());
    // The stream grows in steps of 256 KB; a note's formatting is a few hundred bytes, and a long
    // document keeps one for every note painted.
    r->FormattingStream->SetSize(r->FormattingStream->GetSize());
  }
}

void TSViroZereEdit::LoadNoteIntoEditor(TCustomViroZereEdit* Editor, TCustomRVItemInfo* Note, bool Drain,
                                        bool CanUseStoredFormatting) {
  using namespace srvnotes_detail;
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  if (!Editor || !note) return;
  TRVNoteData* body = note->GetDocument();
  Editor->SetStyle(body->GetRVStyle());
  Editor->SetColor(note->GetSubDocColor());
  TFlagGuard busy(FState, srvs_BusyScroll, true);
  TFlagGuard update(FState, srvs_CanUpdate, false);
  Editor->SetNoteText(note->GetNoteText());
  if (Drain) {
    // Only the document goes: a note taken into an editor to be measured or drawn is no new
    // document, and the runs the thread keeps for painting the pages stay.
    Editor->GetRVData()->Clear();
    Editor->GetRVData()->DrainFrom(body);
  } else {
    TRVMemoryStream m;
    body->SaveRVFToStream(&m, false);
    m.SetPosition(0);
    Editor->LoadRVFFromStream(&m);
  }
  // A renumbered note is measured again: its mark's width is not the one the stored layout has.
  const bool renumbered = ShowNoteNumber(Editor->GetRVData(), note->GetNoteText());
  SetRVNoteSize(Editor, Note, CanUseStoredFormatting && !renumbered);
}

void TSViroZereEdit::GiveBackNoteItems(TCustomViroZereEdit* Editor, TCustomRVItemInfo* Note) {
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  if (!Editor || !note) return;
  TCustomRVData* data = Editor->GetRVData();
  note->GetDocument()->DrainFrom(data);
  // The items went back with their numbering, which the note's text lists; what the editor listed
  // while it held them (the markers of a table's cells listed as the table first came into a
  // document) would outlive them there, to be read by the next note taken in.
  data->DestroyMarkers();
  data->DestroySeqList();
  data->DestroyPrintFieldList();
}

void TSViroZereEdit::SaveEditorToNote(TCustomViroZereEdit* NoteEditor, TCustomRVItemInfo* Note, bool Undoable,
                                      bool ForSaving) {
  using namespace srvnotes_detail;
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  const bool open = Undoable && FCurrentNoteParentEditor && Note == FCurrentNote;
  // A note stored for a save and not edited since is left with the text the save stored: its
  // step, against the text it was entered with, is still to be recorded.
  const bool stored = open && FOpenNoteEntryText && !ForSaving;
  if (!NoteEditor || !note || (!NoteEditor->GetModified() && !stored)) return;
  TFlagGuard busy(FState, srvs_BusyScroll, true);
  TFlagGuard update(FState, srvs_CanUpdate, false);
  // The text the edits replace, for the step of the editor holding the note.
  std::unique_ptr<TRVMemoryStream> old;
  if (open) {
    old = std::make_unique<TRVMemoryStream>();
    note->GetDocument()->SaveRVFToStream(old.get(), /*Root=*/false);
  }
  const bool edited = NoteEditor->GetModified();
  if (edited) {
    TRVMemoryStream m;
    SaveNoteEditorText(NoteEditor, Note, m);
    m.SetPosition(0);
    // The body is replaced in place; the editor holding the note is told it changed.
    note->GetDocument()->Clear();
    note->GetDocument()->LoadRVFFromStream(&m);
  }
  const auto sameText = [&](TRVMemoryStream& A) {
    TRVMemoryStream now;
    note->GetDocument()->SaveRVFToStream(&now, /*Root=*/false);
    return now.GetSize() == A.GetSize() &&
           std::memcmp(now.Memory(), A.Memory(), static_cast<std::size_t>(now.GetSize())) == 0;
  };
  // The holder's document changed when the body took other text than it held.
  const bool changed = edited && !(old && sameText(*old));
  if (ForSaving) {
    // Saving records no step: the text the note was entered with is kept for the step its
    // leaving records.
    if (open && changed && !FOpenNoteEntryText) FOpenNoteEntryText = std::move(old);
    old.reset();
  } else if (FOpenNoteEntryText && open) {
    old = std::move(FOpenNoteEntryText);
  }
  // Edits undone in the note's editor, or an insertion taken back there, leave the editor marked
  // as changed with the text it was entered with: that is no step.
  if (old && sameText(*old)) old.reset();
  if (old) {
    // One step of the holder's: it stands in no other editor's history.
    TFlagGuard noRedirect(FState, srvs_NoUndoRedirect, /*Value=*/true);
    TRVEditRVData* holder = FCurrentNoteParentEditor->GetEditRVData();
    holder->BeginUndoSequence(rvutModifyItem, /*AllowFinalize=*/true);
    AddNoteTextUndo(holder, Note, std::move(old));
    FCurrentNoteParentEditor->ClearRedo();
  }
  if (changed) {
    if (Undoable && FCurrentNoteParentEditor) FCurrentNoteParentEditor->SetModified(true);
    // A header or footer holding the note changed too: its variant is stored when it is left.
    if (auto* band = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(FCurrentNoteParentEditor)) band->FModified2 = true;
  }
  MarkNoteChanged(Note);
  NoteEditor->SetModified(false);
}

void TSViroZereEdit::SaveNoteEditorText(TCustomViroZereEdit* NoteEditor, TCustomRVItemInfo* Note,
                                        TRVMemoryStream& Text) {
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  if (!NoteEditor || !note) return;
  const TRVFOptions saved = NoteEditor->GetRVFOptions();
  struct TRestore {
    TCustomViroZereEdit* E;
    TRVFOptions O;
    ~TRestore() { E->SetRVFOptions(O); }
  } restore{NoteEditor, saved};
  // The note's body shares the editor's style sheet: the styles stay out of its text.
  if (note->GetDocument()->GetRVStyle() == NoteEditor->GetStyle()) {
    TRVFOptions o = saved;
    o.Exclude(rvfoSaveTextStyles).Exclude(rvfoSaveParaStyles).Exclude(rvfoSaveLayout).Exclude(rvfoSaveDocProperties);
    NoteEditor->SetRVFOptions(o);
  }
  NoteEditor->SaveRVFToStream(&Text, /*SelectionOnly=*/false);
}

void TSViroZereEdit::PutBackNoteText(TRVEditRVData* Holder, TCustomRVItemInfo* Note, TRVMemoryStream& Text) {
  using namespace srvnotes_detail;
  // The note is looked for by address among the notes the holder's document numbers: a note
  // that left it is not touched.
  TRVSeqList* numbered = Holder ? Holder->GetAbsoluteRootData()->GetSeqList(/*AllowCreate=*/false) : nullptr;
  if (!Note || !numbered || numbered->IndexOf(Note) < 0) return;
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  if (!note) return;
  auto replaced = std::make_unique<TRVMemoryStream>();
  note->GetDocument()->SaveRVFToStream(replaced.get(), /*Root=*/false);
  {
    TFlagGuard busy(FState, srvs_BusyScroll, /*Value=*/true);
    TFlagGuard update(FState, srvs_CanUpdate, /*Value=*/false);
    Text.SetPosition(0);
    note->GetDocument()->Clear();
    note->GetDocument()->LoadRVFFromStream(&Text);
  }
  AddNoteTextUndo(Holder, Note, std::move(replaced));
  MarkNoteChanged(Note);
  // The note open in its editor shows the text put back, with a history of its own from there.
  if (Note == FCurrentNote && FRVNote) {
    FOpenNoteEntryText.reset();
    LoadNoteIntoEditor(FRVNote, Note, /*Drain=*/false, /*CanUseStoredFormatting=*/false);
    FRVNote->ClearUndo();
    FRVNote->SetModified(/*Value=*/false);
  }
}

TCustomViroZereEdit* TSViroZereEdit::StartEditNote(TCustomRVData* RVData, int ItemNo, bool ScrollToNote) {
  using namespace srvnotes_detail;
  TCustomRVItemInfo* item = RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount() ? RVData->GetItem(ItemNo) : nullptr;
  TCustomViroZereEdit* result = nullptr;
  {
    TFlagGuard noScroll(FState, srvs_CanScrollToCaret, false);
    if (SRVNoteKindOfItem(item) != 0) {
      // A band left for a note of another editor goes into its variant first, as leaving it for
      // that editor puts it there: the step that records the band's change is then all of it, and
      // undoing that step leaves no edit of the band to be stored later without one.
      auto* parent = dynamic_cast<TCustomViroZereEdit*>(RVData->GetAbsoluteRootData()->GetParentControl());
      if (!(IsHeaderEditing() && parent == FRVHeader) && !(IsFooterEditing() && parent == FRVFooter))
        StoreEditedHeaderFooter();
      if (FRVNote != (FExternalRVN ? FExternalRVN : GetInternalNoteEditor()))
        SetRVNote(FExternalRVN ? FExternalRVN : GetInternalNoteEditor());
      if (FCurrentNote) SaveEditorToNote(FRVNote, FCurrentNote, true);
      FCurrentNote = item;
      FOpenNoteEntryText.reset();
      SetCurrentNoteParentEditor(dynamic_cast<TCustomViroZereEdit*>(RVData->GetAbsoluteRootData()->GetParentControl()));
      LoadNoteIntoEditor(FRVNote, item, false, false);
      FRVNote->SetModified(false);
      result = FRVNote;
    } else {
      if (FCurrentNote && FRVNote) SaveEditorToNote(FRVNote, FCurrentNote, true);
      FCurrentNote = nullptr;
      FOpenNoteEntryText.reset();
      SetCurrentNoteParentEditor(nullptr);
      if (!FExternalRVN) ReleaseNoteEditor();
    }
  }
  // The note left was written back, the one opened is measured in its editor.
  FollowBandAndNoteHeights();
  if (!result) return nullptr;
  FActiveEditor = result;
  FocusActiveEditor();
  if (ScrollToNote) {
    int page = -1;
    TRect r;
    if (GetNoteCoords(item, page, -1, r)) {
      // The area the pages show (not under the scroll bars), as the caret is brought into it; the
      // view scrolls by whole steps, so a note below it is scrolled up by the steps that show its
      // last line, not by those that stop short of it.
      const TRect c = GetSRVClientRect();
      const int step = GetVSmallStep();
      int x = static_cast<int>(Pages.OffsetDocX), y = static_cast<int>(Pages.OffsetDocY);
      if (r.Top < c.Top)
        y = SRVRound(r.Top - c.Top + Pages.OffsetDocY);
      else if (c.Bottom < r.Bottom)
        y = (std::max(0, SRVRound(r.Bottom + Pages.OffsetDocY - c.Bottom)) + step - 1) / step * step;
      if (r.Left < c.Left)
        x = SRVRound(r.Left + Pages.OffsetDocX);
      else if (c.Right < r.Left)
        x = SRVRound(r.Right + Pages.OffsetDocX - c.Right);
      SetViewScrollPos(x, y);
    }
  }
  UpdateBuffer();
  // A press that opens the note holds painting off while it chooses the editor, and the editor
  // then repaints only what it changes itself: the view is painted whole once the press is done
  // (the note left takes its caret and the highlight of its mark, a band no longer edited its
  // fading).
  if (!FState.Contains(srvs_CanUpdate)) InvalidateDeferred();
  ChangeActiveEditor(true, FActiveEditor);
  return result;
}

void TSViroZereEdit::ReturnToNote() {
  if (!FCurrentNote) return;
  TCustomRVData* data = nullptr;
  int itemNo = -1;
  const bool found = GetNoteInfo(FCurrentNote, data, itemNo);
  TCustomViroZereEdit* parent = FCurrentNoteParentEditor ? FCurrentNoteParentEditor : FViroZereEdit;
  // The keyboard goes back with the caret: the note editor that holds it is freed below.
  const bool hadKeyboard = FRVNote && FocusedInWindow(FRVNote);
  {
    srvnotes_detail::TFlagGuard busy(FState, srvs_BusyScroll, true);
    srvnotes_detail::TFlagGuard update(FState, srvs_CanUpdate, false);
    FActiveEditor = parent;
    // Told while the note editor still exists: whoever follows the active editor (the rulers)
    // lets go of it before it is freed.
    ChangeActiveEditor(true, FActiveEditor);
    ReleaseNoteEditor();
  }
  FState.Exclude(srvs_BusyScroll);
  FState.Include(srvs_CanUpdate);
  FollowBandAndNoteHeights();
  if (hadKeyboard) FocusActiveEditor();
  if (found) ScrollToItem(data, itemNo, true, true, false);
}

// ---- measuring ----------------------------------------------------------------------------------------

bool TSViroZereEdit::UpdateNoteEx2(TCustomRVItemInfo* Note, bool NoRVNoteFormat) {
  using namespace srvnotes_detail;
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Note);
  if (!note || SRVNoteKindOfItem(Note) == 0) return false;
  if (IsSide(Note)) SetSidenoteWidth(Note, GetNoteFixedWidth(Note));
  TCustomViroZereEdit* e;
  const bool open = Note == FCurrentNote && FRVNote;
  if (open) {
    e = FRVNote;
    e->SetNoteText(note->GetNoteText());
    const bool renumbered = ShowNoteNumber(e->GetRVData(), note->GetNoteText());
    if (!NoRVNoteFormat || renumbered) SetRVNoteSize(e, Note, false);
  } else {
    e = RVNPaint;
    LoadNoteIntoEditor(RVNPaint, Note, true, false);
  }
  const TSRVNoteItemsLoan lent{this, e, Note};
  const int content = e->GetDocumentHeight();
  const bool fixed = IsSide(Note) && static_cast<TRVSidenoteItemInfo*>(Note)->BoxProperties.HeightType != rvbhtAuto;
  SetNoteHeight(Note, fixed ? GetNoteFixedHeight(Note) : content, content);
  if (TSRVNoteInfo* r = GetNoteRecord(Note, false)) {
    // A footnote or endnote longer than the room left on a page goes on over the next between its
    // lines.
    if (IsEndnote(Note) || IsFootnote(Note)) {
      std::vector<int> breaks = RVNoteLineBreaks(e->GetRVData());
      if (IsFootnote(Note) && r->LineBreaksMeasured && breaks != r->LineBreaks) FFootnoteBreaksMoved = true;
      r->LineBreaks = std::move(breaks);
      r->LineBreaksMeasured = true;
    }
    if (r->Changed || !IsSide(Note)) FState.Include(srvs_NoteChange);
    r->Changed = false;
  }
  return true;
}

bool TSViroZereEdit::UpdateNoteEx(TCustomRVItemInfo* Note) {
  CalculatePageCount();
  UpdateBuffer();
  return Note != nullptr;
}

void TSViroZereEdit::UpdateNote(TCustomRVData* RVData, int ItemNo) {
  if (RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount()) UpdateNoteEx(RVData->GetItem(ItemNo));
}

void TSViroZereEdit::UpdateNotes() {
  for (TCustomRVItemInfo* n : MainDocumentNotes()) MarkNoteChanged(n);
}

void TSViroZereEdit::MarkNoteChanged(TCustomRVItemInfo* Note) {
  if (TSRVNoteInfo* r = GetNoteRecord(Note, false)) {
    r->Changed = true;
    r->FormattingStream.reset();
  }
}

void TSViroZereEdit::MarkNoteStale(TCustomRVData* RVData, int ItemNo) {
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
  if (TSRVNoteInfo* r = GetNoteRecord(RVData->GetItem(ItemNo), false)) r->Changed = true;
}

// ---- pages --------------------------------------------------------------------------------------------

void TSViroZereEdit::InstallNoteHeights() {
  auto height = [this](TCustomRVItemInfo* Note) {
    TSRVNoteInfo* r = GetNoteRecord(Note, false);
    if (!r || r->Changed || (SRVNoteKindOfItem(Note) != 3 && !r->LineBreaksMeasured)) {
      UpdateNoteEx2(Note, false);
      r = GetNoteRecord(Note, false);
    }
    return r ? r->SRVHeight : 0;
  };
  Pages.FootnoteHeight = [this, height](TCustomRVItemInfo* Note) {
    return srvnotes_detail::IsFootnote(Note) ? height(Note) : 0;
  };
  Pages.EndnoteHeights = [this, height] {
    std::vector<int> out;
    for (TCustomRVItemInfo* n : MainDocumentNotes())
      if (srvnotes_detail::IsEndnote(n)) out.push_back(height(n));
    return out;
  };
  // Read right after the heights: each note's record is measured.
  Pages.EndnoteBreaks = [this](int Index) {
    const TSRVNoteInfo* r = GetNoteRecord(GetEndnote(Index), false);
    return r ? r->LineBreaks : std::vector<int>{};
  };
  Pages.FootnoteBreaks = [this](TCustomRVItemInfo* Note) {
    const TSRVNoteInfo* r = GetNoteRecord(Note, false);
    return r ? r->LineBreaks : std::vector<int>{};
  };
  // A cell being edited holds its items in its editor: the table hands that editor's document.
  Pages.TableFootnotes = [this](int ItemNo, std::vector<std::pair<int, TCustomRVItemInfo*>>& Out) {
    TCustomRVData* main = FViroZereEdit ? FViroZereEdit->GetRVData() : nullptr;
    if (!main || ItemNo < 0 || ItemNo >= main->ItemCount()) return;
    const bool hidden = FViroZereEdit->GetOptions().Contains(rvoShowHiddenText);
    auto walk = [&](auto& Self, TCustomRVItemInfo* Table, int Row) -> void {
      std::unique_ptr<TRVStoreSubRVData> state;
      for (TCustomRVData* sub = Table->GetSubRVData(state, rvdFirst); sub;
           sub = Table->GetSubRVData(state, rvdNext, sub)) {
        int row = Row;
        if (auto* at = dynamic_cast<TRVTableStoreSubRVData*>(state.get()); at && row < 0) row = at->Row;
        TCustomRVData* d = sub->GetRVData();
        for (int i = 0; i < d->ItemCount(); ++i) {
          TCustomRVItemInfo* item = d->GetItem(i);
          if (srvnotes_detail::IsFootnote(item)) {
            if (hidden || !static_cast<TCustomRVNoteItemInfo*>(item)->Hidden) Out.emplace_back(row, item);
          } else if (item->StyleNo == ItemKindTable) {
            Self(Self, item, row);
          }
        }
      }
    };
    if (main->GetItem(ItemNo)->StyleNo == ItemKindTable) walk(walk, main->GetItem(ItemNo), -1);
  };
}

namespace srvnotes_detail {

// The item of the main document that holds Note (climbing out of table cells), and the row of
// the outermost table cell on the way (-1 when the note is not in a table).
bool OuterItem(TCustomRVItemInfo* Note, TCustomRVData* Main, int& ItemNo, int& Row) {
  auto* note = SRVNoteKindOfItem(Note) ? static_cast<TCustomRVNoteItemInfo*>(Note) : nullptr;
  TCustomRVData* data = note ? note->GetParentRVData() : nullptr;
  if (!data) return false;
  // A note of a cell being edited is held by the cell's editor: the way out starts at the cell.
  data = data->GetSourceRVData();
  Row = -1;
  if (data == Main) {
    ItemNo = -2;  // the note itself: its own draw item tells the page
    return true;
  }
  ItemNo = data->GetItemNo(Note);
  for (int guard = 0; data && data != Main && guard < 64; ++guard) {
    TRVStoreSubRVData* loc = nullptr;
    int parentItem = -1;
    data->GetParentInfo(parentItem, loc);
    if (auto* t = dynamic_cast<TRVTableStoreSubRVData*>(loc)) Row = t->Row;
    TCustomRVData* parent = data->GetParentData();
    if (!parent || parentItem < 0) return false;
    data = parent->GetSourceRVData();
    ItemNo = parentItem;
  }
  return data == Main && ItemNo >= 0;
}

}  // namespace srvnotes_detail

void TSViroZereEdit::FillPageNoteBounds() {
  // While the pages are made in slices, only the notes of the pages made so far are placed.
  const bool pending = Pages.PaginationPending();
  const int count = Pages.MadePageCount();
  PageNoteStart.assign(static_cast<std::size_t>(std::max(0, count)), nullptr);
  PageNoteEnd.assign(static_cast<std::size_t>(std::max(0, count)), nullptr);
  PageSideNotes.assign(static_cast<std::size_t>(std::max(0, count)), false);
  auto* main = FViroZereEdit ? static_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData()) : nullptr;
  if (!main || count == 0 || !main->DrawItems) return;
  const int textPages = pending ? count : count - std::max(0, Pages.EndnotePageCount() - 1);
  const int madeDrawEnd = Pages.PendingStartDrawItemNo();
  const TSRVPageRecord* open = pending ? &Pages.Records[static_cast<std::size_t>(count)] : nullptr;
  for (TCustomRVItemInfo* n : MainDocumentNotes()) {
    const int kind = SRVNoteKindOfItem(n);
    if (kind != 1 && kind != 3) continue;
    int itemNo = -1, row = -1;
    if (!srvnotes_detail::OuterItem(n, main, itemNo, row)) continue;
    int page = -1;
    TCustomRVItemInfo* outer = itemNo == -2 ? n : main->GetItem(itemNo);
    if (pending && (outer->DrawItemNo < 0 || outer->DrawItemNo > madeDrawEnd ||
                    (outer->DrawItemNo == madeDrawEnd &&
                     (row < 0 || open->StartTableItem != itemNo || open->StartTableRow <= row))))
      continue;
    if (row >= 0)
      for (int p = 0; p < textPages; ++p)
        if (Pages.Records[static_cast<std::size_t>(p)].StartTableItem == itemNo &&
            Pages.Records[static_cast<std::size_t>(p)].StartTableRow <= row)
          page = p;
    if (page < 0) {
      const int d = outer->DrawItemNo;
      if (d < 0) continue;
      // The last text page that starts at or before the draw item.
      int lo = 0, hi = textPages - 1;
      page = 0;
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int s = Pages.Records[static_cast<std::size_t>(mid)].StartDrawItemNo;
        if (s >= 0 && s <= d) {
          page = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      // A row before the rows the table's later pages begin with is on the page the table begins on.
      while (row >= 0 && page > 0 && Pages.Records[static_cast<std::size_t>(page)].StartTableItem == itemNo &&
             Pages.Records[static_cast<std::size_t>(page)].StartTableRow > 0)
        --page;
    }
    auto& start = PageNoteStart[static_cast<std::size_t>(page)];
    if (!start) start = n;
    PageNoteEnd[static_cast<std::size_t>(page)] = n;
    if (kind == 3) PageSideNotes[static_cast<std::size_t>(page)] = true;
  }
  RecalcAllSidenotePositions();
}

bool TSViroZereEdit::NoteItemInPrintRange(TCustomRVItemInfo* Note) {
  if (!FState.Contains(srvs_Printing) || FMaxPrintedItemNo < 0) return true;
  auto* main = FViroZereEdit ? FViroZereEdit->GetRVData() : nullptr;
  int itemNo = -1, row = -1;
  if (!srvnotes_detail::OuterItem(Note, main, itemNo, row)) return true;
  if (itemNo == -2) itemNo = main ? main->GetItemNo(Note) : -1;  // -2: a note of main itself
  return itemNo >= FMinPrintedItemNo && itemNo <= FMaxPrintedItemNo;
}

// ---- painting and hit tests ---------------------------------------------------------------------------

void TSViroZereEdit::PaintNoteBody(TCustomViroZereEdit* Editor, TCanvas* ACanvas, int X, int Y, bool ForMetafile,
                                   bool UseWordPainters, bool Printing, int FromY, int ToY) {
  TCustomRVFormattedData* data = Editor ? Editor->GetRVData() : nullptr;
  if (!data || !ACanvas) return;
  // A body is drawn over what the page shows already: whatever was drawn before it (the text of
  // the page, another box) leaves no opaque text background behind for it.
  SetBkMode(ACanvas->GetHandle(), TRANSPARENT);
  if (ToY < 0) {
    data->PaintTo(ACanvas, TRect(0, 0, 0, 0), false, false, false, Printing, UseWordPainters, -X - data->GetHOffs(),
                  -Y - data->GetVOffs(), 0, -1, nullptr, nullptr, ForMetafile);
    return;
  }
  // A part of the body: only the lines it meets are drawn (a line of another page's part is not
  // written to paper under the clip), shifted up by FromY and clipped to the part.
  int first = -1, last = -1;
  if (data->DrawItems)
    for (int i = 0; i < data->DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* l = (*data->DrawItems)[i];
      const int top = std::min(l->Top, l->GetObjectTop());
      const int bottom = std::max(l->Top + l->Height, l->GetObjectTop() + l->GetObjectHeight());
      if (bottom <= FromY || top >= ToY) continue;
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return;
  TSRVCanvasKeeper keep(ACanvas);
  constexpr int wide = 100000;
  IntersectClipRect(ACanvas->GetHandle(), X - wide, Y, X + wide, Y + ToY - FromY);
  data->PaintTo(ACanvas, TRect(0, 0, 0, 0), false, false, false, Printing, UseWordPainters, -X - data->GetHOffs(),
                FromY - Y - data->GetVOffs(), first, last, nullptr, nullptr, ForMetafile);
}

namespace srvnotes_detail {

void SeparatorLine(TCanvas* C, int X1, int X2, int Y) {
  C->Pen().SetStyle(psSolid);
  C->Pen().SetColor(clBlack);
  C->Pen().SetWidth(1);
  C->MoveTo(X1, Y);
  C->LineTo(X2, Y);
}

// The notes of the main document from First to Last, in order.
std::vector<TCustomRVItemInfo*> Range(const std::vector<TCustomRVItemInfo*>& All, TCustomRVItemInfo* First,
                                      TCustomRVItemInfo* Last) {
  auto a = std::find(All.begin(), All.end(), First);
  auto b = std::find(a, All.end(), Last);
  if (a == All.end()) return {};
  return {a, b == All.end() ? All.end() : b + 1};
}

}  // namespace srvnotes_detail

void TSViroZereEdit::PaintNoteAt(TCustomRVItemInfo* Note, TCanvas* ACanvas, int X, int Y, bool ForMetafile,
                                 bool UseWordPainters, bool Printing, int FromY, int ToY) {
  // The note being edited shows the note editor's text; any other is loaded into the paint editor
  // for the time of its drawing.
  if (Note == FCurrentNote && FRVNote) {
    PaintNoteBody(FRVNote, ACanvas, X, Y, ForMetafile, UseWordPainters, Printing, FromY, ToY);
    return;
  }
  LoadNoteIntoEditor(RVNPaint, Note, /*Drain=*/true, /*CanUseStoredFormatting=*/true);
  const TSRVNoteItemsLoan lent{this, RVNPaint, Note};
  PaintNoteBody(RVNPaint, ACanvas, X, Y, ForMetafile, UseWordPainters, Printing, FromY, ToY);
}

void TSViroZereEdit::DrawFootnotes(TCanvas* ACanvas, int PageNo, bool ForMetafile, int OffY, int OffX, double,
                                   double, bool UseWordPainters, bool Printing, const TRect& PaintRect) {
  using namespace srvnotes_detail;
  if (PageNo < 1 || PageNo > Pages.MadePageCount() || !FViroZereEdit || !ACanvas) return;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  const std::vector<TSRVNotePart>& parts = Pages.Records[i].Footnotes;
  if (parts.empty()) return;
  RVNPaint->SetStyle(FViroZereEdit->GetStyle());
  const int T0 = Pages.FPageHeight100Pix - OffY - Pages.GetFooterOffs(PageNo) - Pages.Records[i].FootNoteHeight;
  // Nothing of the area (its separator line starts below T0) is in the part painted.
  if (PaintRect.Bottom + 2 - OffY < T0) return;
  int Y = T0 + 10;
  const int M = Pages.MirrorMargins && PageNo % 2 == 0
                    ? Pages.GetRightMargin100Pix(PageNo) - Pages.GetLeftMargin100Pix(PageNo)
                    : 0;
  TCustomRVItemInfo* keep = FDrawnNote;
  struct TRestore {
    TCustomRVItemInfo*& R;
    TCustomRVItemInfo* V;
    ~TRestore() { R = V; }
  } restore{FDrawnNote, keep};
  bool lastInRange = true;
  for (const TSRVNotePart& part : parts) {
    FDrawnNote = part.Note;
    lastInRange = !Printing || NoteItemInPrintRange(part.Note);
    // A note that goes on over other pages shows the part of this one alone.
    if (lastInRange && (part.From > 0 || part.To < GetNoteHeight(part.Note)))
      PaintNoteAt(part.Note, ACanvas, -OffX + M, Y, ForMetafile, UseWordPainters, Printing, part.From, part.To);
    else if (lastInRange)
      PaintNoteAt(part.Note, ACanvas, -OffX + M, Y, ForMetafile, UseWordPainters, Printing);
    Y += part.To - part.From;
  }
  if (lastInRange) {
    const int W = Pages.RectRich(PageNo).Width();
    if (FViroZereEdit->GetBiDiMode() == rvbdRightToLeft) {
      const int x2 = Pages.GetLeftMargin100Pix(PageNo) + W - OffX;
      SeparatorLine(ACanvas, x2, x2 - W / 3, T0 + 5);
    } else {
      const int x1 = Pages.GetLeftMargin100Pix(PageNo) - OffX;
      SeparatorLine(ACanvas, x1, x1 + W / 3, T0 + 5);
    }
  }
}

namespace srvnotes_detail {

// The endnotes of the main document in order.
std::vector<TCustomRVItemInfo*> Endnotes(const std::vector<TCustomRVItemInfo*>& All) { return OfKind(All, 2); }

// The part of endnote k, Height high, that endnote page ei (0-based) shows: from its Y From down
// to its Y To.
struct TNotePart {
  int From, To;
};
TNotePart EndnotePart(const TSRVPages& P, std::size_t ei, int k, int Height) {
  const int from = k == P.PageEndnoteStart[ei] ? std::clamp(P.PageEndnoteFrom[ei], 0, Height) : 0;
  const int to = k == P.PageEndnoteEnd[ei] && P.PageEndnoteTo[ei] >= 0 ? std::min(Height, P.PageEndnoteTo[ei]) : Height;
  return {from, std::max(from, to)};
}

}  // namespace srvnotes_detail

void TSViroZereEdit::DrawEndnotes(TCanvas* ACanvas, int PageNo, bool ForMetafile, int OffY, int OffX, double, double,
                                  bool UseWordPainters, bool Printing, const TRect&) {
  using namespace srvnotes_detail;
  // The endnote pages come last: none is made while the pages are made in slices.
  if (Pages.PaginationPending()) return;
  const int pages = Pages.PageCount(), endPages = Pages.EndnotePageCount();
  if (endPages <= 0 || !FViroZereEdit || !ACanvas || PageNo < 1 || PageNo > pages) return;
  const int e = PageNo + endPages - pages;  // 1-based endnote page
  if (e < 1) return;
  const std::size_t ei = static_cast<std::size_t>(e - 1);
  const std::vector<TCustomRVItemInfo*> notes = Endnotes(MainDocumentNotes());
  const int first = Pages.PageEndnoteStart[ei], last = Pages.PageEndnoteEnd[ei];
  if (first < 0 || first >= static_cast<int>(notes.size())) return;
  RVNPaint->SetStyle(FViroZereEdit->GetStyle());
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  const TRect R = Pages.RectRich(PageNo);
  int T0, L;
  if (R.Top != 0) {
    T0 = Pages.GetHeaderOffs(PageNo) + R.Bottom + Pages.Records[i].TableHeaderHeight - OffY - R.Top;
    L = (R.Right - R.Left) / 3;
  } else {
    T0 = Pages.GetHeaderOffs(PageNo) - OffY;
    L = Pages.FPageWidth100Pix - Pages.FLeftMargin100Pix - Pages.FRightMargin100Pix;
  }
  if (!Pages.PageViewMode) T0 -= std::max(0, Pages.Records[i].FootNoteHeight);
  const int left = Pages.GetLeftMargin100Pix(PageNo) - OffX;
  if (FViroZereEdit->GetBiDiMode() == rvbdRightToLeft) {
    const int x2 = Pages.GetLeftMargin100Pix(PageNo) + R.Width() - OffX;
    SeparatorLine(ACanvas, x2, x2 - L, T0 + 5);
  } else {
    SeparatorLine(ACanvas, left, left + L, T0 + 5);
  }
  const int M = Pages.MirrorMargins && PageNo % 2 == 0
                    ? Pages.GetRightMargin100Pix(PageNo) - Pages.GetLeftMargin100Pix(PageNo)
                    : 0;
  int Y = T0 + 10;
  for (int k = first; k <= last && k < static_cast<int>(notes.size()); ++k) {
    TCustomRVItemInfo* n = notes[static_cast<std::size_t>(k)];
    const int h = GetNoteHeight(n);
    const TNotePart part = EndnotePart(Pages, ei, k, h);
    // A note that goes on over other pages shows the part of this one alone.
    if (part.From > 0 || part.To < h)
      PaintNoteAt(n, ACanvas, -OffX + M, Y, ForMetafile, UseWordPainters, Printing, part.From, part.To);
    else
      PaintNoteAt(n, ACanvas, -OffX + M, Y, ForMetafile, UseWordPainters, Printing);
    Y += part.To - part.From;
  }
}

namespace srvnotes_detail {

// The top of the first endnote of page p at 100 % (as DrawEndnotes places it with no offset).
int EndnoteTop(const TSRVPages& P, int PageNo) {
  const TRect R = P.RectRich(PageNo);
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  int y = P.GetHeaderOffs(PageNo);
  if (R.Top != 0) y += R.Bottom + P.Records[i].TableHeaderHeight - R.Top;
  y += 10;
  if (!P.PageViewMode) y -= std::max(0, P.Records[i].FootNoteHeight);
  return y;
}

}  // namespace srvnotes_detail

bool TSViroZereEdit::GetCoordsNoteAtPage100Pix(TCustomRVItemInfo* Note, int& PageNo, TRect& RectNote) {
  using namespace srvnotes_detail;
  PageNo = -1;
  if (!Note || !FViroZereEdit) return false;
  if (IsSide(Note)) {
    const int index = GetNoteIndex(Note);
    if (FActiveEditor && FActiveEditor == FRVNote && FRVNote) PageNo = Pages.CurrentPage;
    for (int p = 1; PageNo < 0 && p <= static_cast<int>(PageNoteStart.size()); ++p) {
      TCustomRVItemInfo* a = PageNoteStart[static_cast<std::size_t>(p - 1)];
      if (a && GetNoteIndex(a) <= index && index <= GetNoteIndex(PageNoteEnd[static_cast<std::size_t>(p - 1)]))
        PageNo = p;
    }
    TSRVNoteInfo* r = GetNoteRecord(Note, /*Create=*/false);
    if (PageNo < 0 || !r) return false;
    // A box is edited where its page shows it: one of a heading row opened where a later page
    // repeats the row, one of the header or the footer where that page draws its band.
    int dy = 0;
    const bool repeated = IsRepeatedHeadingRowBox(Note, PageNo, dy);
    TRect item;
    GetRectNote(Note, PageNo, RectNote, item, repeated);
    SRVShiftRect(RectNote, 0, dy);
    return true;
  }
  const std::vector<TCustomRVItemInfo*> all = MainDocumentNotes();
  if (IsFootnote(Note)) return FootnotePlace(Note, 0, PageNo, RectNote);
  if (IsEndnote(Note)) return EndnotePlace(Note, 0, PageNo, RectNote);
  return false;
}

bool TSViroZereEdit::EndnotePlace(TCustomRVItemInfo* Note, int NoteY, int& PageNo, TRect& RectNote) {
  using namespace srvnotes_detail;
  PageNo = -1;
  if (!IsEndnote(Note) || !FViroZereEdit || Pages.EndnotePageCount() <= 0) return false;
  const std::vector<TCustomRVItemInfo*> ends = Endnotes(MainDocumentNotes());
  const int index = IndexIn(ends, Note);
  const int h = GetNoteHeight(Note);
  int lastPage = -1;
  TRect lastRect;
  for (int e = 1; e <= Pages.EndnotePageCount(); ++e) {
    const std::size_t ei = static_cast<std::size_t>(e - 1);
    if (index < Pages.PageEndnoteStart[ei] || index > Pages.PageEndnoteEnd[ei]) continue;
    const int page = Pages.PageCount() + e - Pages.EndnotePageCount();
    int y = EndnoteTop(Pages, page);
    for (int k = Pages.PageEndnoteStart[ei]; k < index; ++k) {
      const int kh = GetNoteHeight(ends[static_cast<std::size_t>(k)]);
      const TNotePart part = EndnotePart(Pages, ei, k, kh);
      y += part.To - part.From;
    }
    // The note as a whole, placed so that this page's part stands where the page shows it.
    const TNotePart part = EndnotePart(Pages, ei, index, h);
    const int left = Pages.GetLeftMargin100Pix(page);
    lastPage = page;
    lastRect = TRect(left, y - part.From, left + FViroZereEdit->GetMinTextWidth(), y - part.From + h);
    if (NoteY < part.To || part.To >= h) break;
  }
  if (lastPage < 0) return false;
  PageNo = lastPage;
  RectNote = lastRect;
  return true;
}

bool TSViroZereEdit::FootnotePlace(TCustomRVItemInfo* Note, int NoteY, int& PageNo, TRect& RectNote) {
  using namespace srvnotes_detail;
  PageNo = -1;
  if (!IsFootnote(Note) || !FViroZereEdit) return false;
  const int h = GetNoteHeight(Note);
  const int pages = Pages.MadePageCount();
  for (int p = 1; p <= pages; ++p) {
    const TSRVPageRecord& rec = Pages.Records[static_cast<std::size_t>(p - 1)];
    int y = Pages.FPageHeight100Pix - Pages.GetFooterOffs(p) - rec.FootNoteHeight + 10;
    for (const TSRVNotePart& part : rec.Footnotes) {
      if (part.Note == Note) {
        // The note as a whole, placed so that this page's part stands where the page shows it.
        const int left = FViroZereEdit->GetLeftMargin();
        PageNo = p;
        RectNote = TRect(left, y - part.From, left + FViroZereEdit->GetMinTextWidth(), y - part.From + h);
        if (NoteY < part.To || part.To >= h) return true;
      }
      y += part.To - part.From;
    }
  }
  return PageNo > 0;
}

bool TSViroZereEdit::NoteLinePlace(TCustomRVItemInfo* Note, int NoteY, int& PageNo, TRect& RectNote) {
  if (srvnotes_detail::IsEndnote(Note)) return EndnotePlace(Note, NoteY, PageNo, RectNote);
  if (srvnotes_detail::IsFootnote(Note)) return FootnotePlace(Note, NoteY, PageNo, RectNote);
  return GetCoordsNoteAtPage100Pix(Note, PageNo, RectNote);
}

bool TSViroZereEdit::GetNoteCoords(TCustomRVItemInfo* Note, int& PageNo, int ForPageNo, TRect& RectNote) {
  TRect r;
  if (!GetCoordsNoteAtPage100Pix(Note, PageNo, r)) return false;
  const int page = ForPageNo == -1 ? PageNo : ForPageNo;
  const float zoom = ForPageNo == -1 ? FViewProperty->GetZoomPercent() : Pages.GetZoomPercent(ForPageNo);
  RectNote = TSRVPages::ZoomRectIn(r, zoom / 100);
  const TRect c = Pages.GetPageClientRect(page);
  SRVShiftRect(RectNote, c.Left, c.Top);
  return true;
}

TCustomRVItemInfo* TSViroZereEdit::GetFootnoteAt(int X, int Y) {
  int p = 0;
  if (!Pages.GetPageAt(X, Y, p) || p < 1 || p > Pages.MadePageCount()) return nullptr;
  const TSRVPageRecord& rec = Pages.Records[static_cast<std::size_t>(p - 1)];
  const double z = Pages.GetZoomPercent(p);
  const int pageTop = Pages.GetPageClientRect(p).Top;
  int y0 = Pages.FPageHeight100Pix - Pages.GetFooterOffs(p) - rec.FootNoteHeight + 10;
  for (const TSRVNotePart& part : rec.Footnotes) {
    const int h = part.To - part.From;
    const int top = pageTop + SRVRound(y0 * z / 100);
    if (Y >= top && Y < top + SRVRound(h * z / 100)) return part.Note;
    y0 += h;
  }
  return nullptr;
}

TCustomRVItemInfo* TSViroZereEdit::GetEndnoteAt(int X, int Y) {
  using namespace srvnotes_detail;
  int p = 0;
  if (!Pages.GetPageAt(X, Y, p) || Pages.EndnotePageCount() <= 0) return nullptr;
  const int e = p + Pages.EndnotePageCount() - Pages.PageCount();
  if (e < 1) return nullptr;
  const std::size_t ei = static_cast<std::size_t>(e - 1);
  const std::vector<TCustomRVItemInfo*> ends = Endnotes(MainDocumentNotes());
  const double z = Pages.GetZoomPercent(p);
  const int pageTop = Pages.GetPageClientRect(p).Top;
  int y0 = EndnoteTop(Pages, p);
  for (int k = Pages.PageEndnoteStart[ei]; k >= 0 && k <= Pages.PageEndnoteEnd[ei] && k < static_cast<int>(ends.size());
       ++k) {
    TCustomRVItemInfo* n = ends[static_cast<std::size_t>(k)];
    const TNotePart part = EndnotePart(Pages, ei, k, GetNoteHeight(n));
    const int h = part.To - part.From;
    const int top = pageTop + SRVRound(y0 * z / 100);
    if (Y >= top && Y < top + SRVRound(h * z / 100)) return n;
    y0 += h;
  }
  return nullptr;
}

void TSViroZereEdit::DoNoteCaretGetOut(TObject* Sender, TRVGetOutDirection Direction) {
  using namespace srvnotes_detail;
  if (FCurrentNote) {
    const int kind = SRVNoteKindOfItem(FCurrentNote);
    const std::vector<TCustomRVItemInfo*> list = OfKind(MainDocumentNotes(), kind);
    const int index = IndexIn(list, FCurrentNote);
    int target = -1;
    bool atEnd = false;
    switch (Direction) {
      case rvdLeft:
      case rvdUp: target = index - 1, atEnd = true; break;
      case rvdRight:
      case rvdDown: target = index + 1; break;
      case rvdTop: target = 0; break;
      case rvdBottom: target = static_cast<int>(list.size()) - 1, atEnd = true; break;
    }
    TCustomRVItemInfo* n = At(list, target);
    TCustomRVData* data = nullptr;
    int itemNo = -1;
    if (n && n != FCurrentNote && GetNoteInfo(n, data, itemNo))
      if (TCustomViroZereEdit* e = StartEditNote(data, itemNo, /*ScrollToNote=*/false)) {
        if (atEnd) {
          const int last = e->GetItemCount() - 1;
          if (last >= 0) e->SetSelectionBounds(last, ItemEndOffs(e->GetRVData(), last), last,
                                               ItemEndOffs(e->GetRVData(), last));
        } else if (e->GetItemCount() > 0) {
          e->SetSelectionBounds(0, ItemStartOffs(e->GetRVData(), 0), 0, ItemStartOffs(e->GetRVData(), 0));
        }
      }
  }
  if (OnCaretGetOut) OnCaretGetOut(dynamic_cast<TCustomViroZereEdit*>(Sender), Direction);
}

