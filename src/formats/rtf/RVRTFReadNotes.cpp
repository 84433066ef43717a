// Notes, headers and footers of the RTF builder. A footnote group follows its reference mark; the
// mark becomes a footnote or endnote item that owns the note's text as a document of its own.
// Header and footer groups are read into the header and footer documents that the owning control
// registered with the target's root.
#include <cmath>
#include <unordered_map>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"

// One open note: what to restore, and where its note item stands in the document it returns to.
struct TNoteSubDataInfo : TSubDataInfo {
  int NoteIndex = -1;
};

namespace rvrtfreadnotes_detail {

// A note, header or footer ends with a paragraph mark, which leaves an empty last paragraph.
void DropTrailingEmptyParagraph(TCustomRVData* Data) {
  const int n = Data->ItemCount();
  if (n < 2) return;
  TCustomRVItemInfo* last = Data->GetItem(n - 1);
  if (last->StyleNo >= 0 && !last->GetSameAsPrev() && Data->GetItemText(n - 1).empty() && !last->Checkpoint)
    Data->DeleteItems(n - 1, 1);
}

}  // namespace rvrtfreadnotes_detail

namespace rvrtfreadnotes_detail {

// Puts Item in place of the item at Index of Data (which frees the old one).
void ReplaceItem(TCustomRVData* Data, int Index, TCustomRVItemInfo* Item) {
  std::unique_ptr<TCustomRVItemInfo> old(Data->GetItem(Index));
  Item->BeforeLoading(rvlfRTF);
  TRVUnicodeString text = old->ItemText;
  Item->Inserting(Data, text, false);
  Item->ItemText = text;
  if (old->Checkpoint) {
    Item->Checkpoint = old->Checkpoint;
    Item->Checkpoint->ItemInfo = Item;
    old->Checkpoint = nullptr;
  }
  // The old item leaves the document's numbering lists before it is freed.
  Data->DoOnDeleteSpecialItem(old.get(), false);
  Data->GetItems()->SetObject(Index, Item);
  Data->DoOnAddSpecialItem(Index);
  Item->Inserted(Data, Index);
}

// The last character (a whole code point) of s, taken off s.
TRVUnicodeString TakeLastChar(TRVUnicodeString& s) {
  std::size_t n = 1;
  if (s.size() >= 2 && IsLowSurrogate(s.back()) && IsHighSurrogate(s[s.size() - 2])) n = 2;
  TRVUnicodeString last = s.substr(s.size() - n);
  s.erase(s.size() - n);
  return last;
}

}  // namespace rvrtfreadnotes_detail

void TRVRTFReaderProperties::PlaceNoteReference(TRVRTFPosition Position) {
  if (FLineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  const int paraNo = GetItemParaNo(Position);
  if (NoteCharTextStyleNo < 0) NoteCharTextStyleNo = GetTextStyleNo(true, paraNo);
  auto item = std::make_unique<TRVNoteReferenceItemInfo>(CurrentRVData, NoteCharTextStyleNo);
  NoteCharTextStyleNo = -1;
  item->ParaNo = paraNo;
  AddLabelItem(item.release(), Position);
}

void TRVRTFReaderProperties::StartNote(TRVRTFPosition Position) {
  TRVUnicodeString mark;
  // A reference placed just before is one only if it is still there.
  if (LastNoteRefIndex >= CurrentRVData->ItemCount() ||
      (LastNoteRefIndex >= 0 && CurrentRVData->GetItem(LastNoteRefIndex)->StyleNo != ItemKindNoteReference))
    LastNoteRefIndex = -1;
  if (LastNoteRefIndex < 0) {
    // A typed mark: the last character before the note group becomes the note's own mark.
    int last = -1;
    if (CurrentRVData != RVData)
      last = CurrentRVData->ItemCount() - 1;
    else if (Index >= 0)
      last = InsertPoint - 1;
    if (last >= 0 && last < CurrentRVData->ItemCount()) {
      TCustomRVItemInfo* prev = CurrentRVData->GetItem(last);
      if (prev->StyleNo >= 0 && !prev->ItemText.empty()) {
        NoteCharTextStyleNo = prev->StyleNo;
        mark = rvrtfreadnotes_detail::TakeLastChar(prev->ItemText);
        // A run that was only the mark leaves no empty text in the middle of its paragraph.
        if (prev->ItemText.empty() && prev->GetSameAsPrev() && !prev->Checkpoint &&
            (CurrentRVData != RVData || (last > Index && last == InsertPoint - 1))) {
          CurrentRVData->DeleteItems(last, 1);
          if (CurrentRVData == RVData) {
            --InsertPoint;
            --NonFirstItemsAdded;
          }
        }
      }
    }
    PlaceNoteReference(rtf_ts_ContinuePara);
  }
  TRVNoteData* noteDoc = nullptr;
  int noteIndex = -1;
  const int refIndex = LastNoteRefIndex;
  if (refIndex >= 0 && refIndex < CurrentRVData->ItemCount() &&
      CurrentRVData->GetItem(refIndex)->StyleNo == ItemKindNoteReference) {
    TCustomRVItemInfo* ref = CurrentRVData->GetItem(refIndex);
    auto note = std::make_unique<TRVFootnoteItemInfo>(CurrentRVData, 0, 1, false);
    note->Assign(ref);
    if (!mark.empty()) note->FormatString = mark;
    note->Tag = ref->Tag;
    noteDoc = note->GetDocument();
    rvrtfreadnotes_detail::ReplaceItem(CurrentRVData, refIndex, note.release());
    noteIndex = refIndex;
  }
  (void)Position;
  EnterNoteDocument(noteDoc, noteIndex);
}

bool TRVRTFReaderProperties::IsSidenoteReference() const {
  TNoteSubDataInfo* info = CurrentNoteInfo();
  if (!info || info->NoteIndex < 0 || info->NoteIndex >= info->PrevRVData->ItemCount()) return false;
  TCustomRVItemInfo* note = info->PrevRVData->GetItem(info->NoteIndex);
  if (!dynamic_cast<TRVSidenoteItemInfo*>(note) || dynamic_cast<TRVTextBoxItemInfo*>(note)) return false;
  const TRVUnicodeString* code = FindFieldCode(false);
  return code && IsSidenoteMarkField(*code);
}

int TRVRTFReaderProperties::LastPlacedIndex() const {
  if (CurrentRVData != RVData) return CurrentRVData->ItemCount() - 1;
  return Index >= 0 ? InsertPoint - 1 : -1;
}

// The size, placement, fill and line the shape being read gives, on a side note's or text box's
// properties: its bounds give an absolute width and height, its properties a width or height
// relative to the page or its margins (in tenths of a percent), one that grows with its text, its
// anchors, alignments or offsets, whether it lies behind the text and within its table cell, its
// fill colour, its line and the spacing around its text. What
// the shape does not say stays as the item has it, but for its place: a shape that names neither an
// alignment nor a percentage stands where its bounds say, counted from the column and the anchor's
// paragraph unless it names other references.
bool TRVRTFReaderProperties::ApplyShapeGeometry(TRVBoxProperties& Box, TRVBoxPosition& Pos) {
  const TRVRTFReader* r = RTFReader.get();
  const int* bounds = r->ShapeBoundsTw();
  int v = 0;
  // At most 22 inches, and a percentage of at most ten times the whole.
  auto length = [](long long Tw) { return Tw > 0 && Tw <= 31680; };
  auto percent = [](int Tenths) { return Tenths > 0 && Tenths <= 10000; };
  // Offsets of at most 22 inches either way.
  auto offset = [&](int Tw) { return RVStyle->TwipsToUnits(std::clamp(Tw, -31680, 31680)); };
  const long long width = static_cast<long long>(bounds[2]) - bounds[0];
  const long long height = static_cast<long long>(bounds[3]) - bounds[1];
  if (r->ShapeValue(rtf_shv_PctHoriz, v) && percent(v)) {
    int rel = 0;
    r->ShapeValue(rtf_shv_SizeRelH, rel);
    static constexpr TRVBoxWidthType Types[] = {rvbwtRelMainTextArea, rvbwtRelPage,        rvbwtRelLeftMargin,
                                                rvbwtRelRightMargin,  rvbwtRelInnerMargin, rvbwtRelOuterMargin};
    Box.WidthType = rel >= 0 && rel < 6 ? Types[rel] : rvbwtRelMainTextArea;
    Box.Width = v * 100;
  } else if (length(width)) {
    Box.WidthType = rvbwtAbsolute;
    Box.Width = RVStyle->TwipsToUnits(static_cast<int>(width));
  }
  if (r->ShapeValue(rtf_shv_FitShapeToText, v) && v != 0) {
    Box.HeightType = rvbhtAuto;  // the bounds give a nominal height only
  } else if (r->ShapeValue(rtf_shv_PctVert, v) && percent(v)) {
    int rel = 0;
    r->ShapeValue(rtf_shv_SizeRelV, rel);
    static constexpr TRVBoxHeightType Types[] = {rvbhtRelMainTextArea, rvbhtRelPage, rvbhtRelTopMargin,
                                                 rvbhtRelBottomMargin};
    Box.HeightType = rel >= 0 && rel < 4 ? Types[rel] : rvbhtRelMainTextArea;
    Box.Height = v * 100;
  } else if (length(height)) {
    Box.HeightType = rvbhtAbsolute;  // a shape grows with its text only when it says so
    Box.Height = RVStyle->TwipsToUnits(static_cast<int>(height));
  }
  int posH = -1, posV = -1;
  if (r->ShapeValue(rtf_shv_PosH, v) && v >= 0 && v <= 3) posH = v;
  if (r->ShapeValue(rtf_shv_PosV, v) && v >= 0 && v <= 3) posV = v;
  // Across: the "posrelh" property, else the bounds' reference word, else the column.
  static constexpr TRVHorizontalAnchor HAnchors[] = {rvhanMainTextArea, rvhanPage,       rvhanMainTextArea,
                                                     rvhanCharacter,    rvhanLeftMargin, rvhanRightMargin,
                                                     rvhanInnerMargin,  rvhanOuterMargin};
  int relH = 2;
  if (r->ShapeValue(rtf_shv_PosRelH, v) && v >= 0 && v < 8)
    relH = v;
  else if (r->ShapeBoundsRef(0) >= 0 && r->ShapeBoundsRef(0) <= 2)
    relH = r->ShapeBoundsRef(0);
  // An offset from the anchor's character that no alignment goes with is counted from the column,
  // as the suites that write such shapes (a letterhead's logo beside a right-aligned address) place
  // them: the character may stand anywhere in its line.
  // A shape at its character that stands wholly above it (its bottom at most on the baseline), with
  // no reference, alignment or offset of its own down, is a box set in its line as a character (so
  // the suites write the boxes they keep in the text's flow): it stands at its character, from the
  // top of its line, whose height it takes (see GrowLinesOfBoxesInLine).
  const bool inLine = relH == 3 && posH < 0 && !r->ShapeValue(rtf_shv_PosRelV, v) && r->ShapeBoundsRef(1) < 0 &&
                      posV < 0 && !r->ShapeValue(rtf_shv_PctVertPos, v) && bounds[3] <= 0 && height > 0;
  if (relH == 3 && posH < 0 && !inLine) relH = 2;
  Pos.HorizontalAnchor = HAnchors[relH];
  // Down: the "posrelv" property, else the bounds' reference word, else the paragraph.
  static constexpr TRVVerticalAnchor VAnchors[] = {rvvanMainTextArea, rvvanPage,      rvvanParagraph,
                                                   rvvanLine,         rvvanTopMargin, rvvanBottomMargin};
  int relV = 2;
  if (r->ShapeValue(rtf_shv_PosRelV, v) && v >= 0 && v < 6)
    relV = v;
  else if (r->ShapeBoundsRef(1) >= 0 && r->ShapeBoundsRef(1) <= 2)
    relV = r->ShapeBoundsRef(1);
  Pos.VerticalAnchor = inLine ? rvvanLine : VAnchors[relV];
  if (posH > 0) {
    Pos.HorizontalPositionKind = rvfpkAlignment;
    Pos.HorizontalAlignment = static_cast<TRVFloatHorizontalAlignment>(posH - 1);
  } else if (posH < 0 && r->ShapeValue(rtf_shv_PctHorizPos, v) && v >= -10000 && v <= 10000) {
    Pos.HorizontalPositionKind = rvfpkPercentPosition;
    Pos.HorizontalOffset = v * 100;
  } else {
    Pos.HorizontalPositionKind = rvfpkAbsPosition;
    Pos.HorizontalOffset = offset(bounds[0]);
  }
  if (posV > 0) {
    Pos.VerticalPositionKind = rvfpkAlignment;
    Pos.VerticalAlignment = static_cast<TRVFloatVerticalAlignment>(posV - 1);
  } else if (posV < 0 && r->ShapeValue(rtf_shv_PctVertPos, v) && v >= -10000 && v <= 10000) {
    Pos.VerticalPositionKind = rvfpkPercentPosition;
    Pos.VerticalOffset = v * 100;
  } else {
    Pos.VerticalPositionKind = rvfpkAbsPosition;
    Pos.VerticalOffset = inLine ? 0 : offset(bounds[1]);
  }
  if (r->ShapeValue(rtf_shv_BehindDocument, v)) Pos.PositionInText = v != 0 ? rvpitBelowText : rvpitAboveText;
  if (r->ShapeValue(rtf_shv_LayoutInCell, v)) Pos.RelativeToCell = v != 0;
  if (r->ShapeValue(rtf_shv_Filled, v) && v == 0)
    Box.Background.Color = clNone;
  else if (r->ShapeValue(rtf_shv_FillColor, v) && v >= 0 && v <= 0xFFFFFF)
    Box.Background.Color = static_cast<TColor>(v);
  // Line widths and text spacing are in EMU (635 to a twip); a line is drawn unless "fLine" is 0.
  auto emu = [&](int Emu) { return RVStyle->TwipsToUnits(std::clamp(Emu, 0, 31680 * 635) / 635); };
  if (r->ShapeValue(rtf_shv_Line, v) && v == 0) {
    Box.Border.Style = rvbNone;
  } else {
    if (r->ShapeValue(rtf_shv_LineColor, v) && v >= 0 && v <= 0xFFFFFF) Box.Border.Color = static_cast<TColor>(v);
    if (r->ShapeValue(rtf_shv_LineWidth, v) && v > 0) Box.Border.Width = std::max(1, emu(v));
  }
  TRVRect* pad = Box.Border.BorderOffsets();
  if (r->ShapeValue(rtf_shv_TextLeft, v)) pad->Left = emu(v);
  if (r->ShapeValue(rtf_shv_TextTop, v)) pad->Top = emu(v);
  if (r->ShapeValue(rtf_shv_TextRight, v)) pad->Right = emu(v);
  if (r->ShapeValue(rtf_shv_TextBottom, v)) pad->Bottom = emu(v);
  return inLine;
}

void TRVRTFReaderProperties::StartBox(TRVRTFPosition Position) {
  if (FLineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  TRVNoteData* noteDoc = nullptr;
  int noteIndex = -1;
  // A side note is written as its number, a sequence field of side notes, and the shape of its
  // text right after it: that number becomes the side note.
  const int last = LastPlacedIndex();
  if (last >= 0 && last < CurrentRVData->ItemCount()) {
    TCustomRVItemInfo* prev = CurrentRVData->GetItem(last);
    auto* seq = dynamic_cast<TRVSeqItemInfo*>(prev);
    if (seq && !dynamic_cast<TCustomRVNoteItemInfo*>(prev) && LowerCaseUnicode(seq->SeqName) == u"@sidenote@") {
      auto side = std::make_unique<TRVSidenoteItemInfo>(CurrentRVData, seq->GetTextStyleNo(), 1, false);
      side->ParaNo = prev->ParaNo;
      side->ItemOptions = prev->ItemOptions;
      side->Tag = prev->Tag;
      noteDoc = side->GetDocument();
      rvrtfreadnotes_detail::ReplaceItem(CurrentRVData, last, side.release());
      noteIndex = last;
    }
  }
  if (noteDoc) {
    auto* side = static_cast<TRVSidenoteItemInfo*>(CurrentRVData->GetItem(noteIndex));
    ApplyShapeGeometry(side->BoxProperties, side->BoxPosition);
  } else {
    auto box = std::make_unique<TRVTextBoxItemInfo>(CurrentRVData);
    box->ParaNo = GetItemParaNo(Position);
    const bool inLine = ApplyShapeGeometry(box->BoxProperties, box->BoxPosition);
    TRVTextBoxItemInfo* placed = box.get();
    if (inLine) {
      // Boxes set one after another in a line stand side by side.
      const int prev = LastPlacedIndex();
      if (Position == rtf_ts_ContinuePara && !FRoomForBoxes.empty() && FRoomForBoxes.back().Below == 0 && prev >= 0 &&
          prev < CurrentRVData->ItemCount() && CurrentRVData->GetItem(prev) == FRoomForBoxes.back().Box) {
        const TRVTextBoxItemInfo* before = FRoomForBoxes.back().Box;
        if (before->BoxProperties.WidthType == rvbwtAbsolute)
          placed->BoxPosition.HorizontalOffset += before->BoxPosition.HorizontalOffset + before->BoxProperties.Width;
      }
      FRoomForBoxes.push_back({placed, 0});
    } else if (const int below = ShapeReachBelowAnchor(placed->BoxProperties, placed->BoxPosition); below > 0) {
      FRoomForBoxes.push_back({placed, below});
    }
    TRVUnicodeString name;
    InsertItem(name, box.release(), Position);
    const int at = LastPlacedIndex();
    if (at >= 0 && at < CurrentRVData->ItemCount() && CurrentRVData->GetItem(at) == placed) {
      noteDoc = placed->GetDocument();
      noteIndex = at;
    }
  }
  EnterNoteDocument(noteDoc, noteIndex);
}

// A box the text goes around ("\shpwr" 1, 2, 4 or 5; office suites write 3 for a box over or under
// the text, and so does the RTF writer for the program's own boxes), in front of the text, whose
// place counts down from its paragraph or line: the text holds no room beside a box, so the text
// after the anchor's paragraph begins below the box, as the suites lay it out, instead of under it.
int TRVRTFReaderProperties::ShapeReachBelowAnchor(const TRVBoxProperties& Box, const TRVBoxPosition& Pos) const {
  const TRVRTFReader* r = RTFReader.get();
  const int wrap = r->ShapeWrap();
  if (wrap != 1 && wrap != 2 && wrap != 4 && wrap != 5) return 0;
  if (Pos.PositionInText != rvpitAboveText || Pos.VerticalPositionKind != rvfpkAbsPosition) return 0;
  if (Pos.VerticalAnchor != rvvanParagraph && Pos.VerticalAnchor != rvvanLine) return 0;
  int height = 0;
  if (Box.HeightType == rvbhtAbsolute) {
    height = Box.Height;
  } else if (Box.HeightType == rvbhtAuto) {
    // A box that grows with its text: its bounds' height, which the writer measured.
    const int* bounds = r->ShapeBoundsTw();
    const long long h = static_cast<long long>(bounds[3]) - bounds[1];
    if (h > 0 && h <= 31680) height = RVStyle->TwipsToUnits(static_cast<int>(h));
  }
  if (height <= 0) return 0;
  // Both within 22 inches (see ApplyShapeGeometry).
  return std::max(0, Pos.VerticalOffset + height);
}

void TRVRTFReaderProperties::MakeRoomForBoxes() {
  // The boxes are looked for in the documents read, never reached through what was kept of them:
  // one may have gone with its document since.
  std::unordered_map<const void*, int> wanted;
  for (const TRoomForBox& b : FRoomForBoxes) wanted.emplace(b.Box, b.Below);
  FRoomForBoxes.clear();
  if (wanted.empty() || FParaStyleMode != rvrsAddIfNeeded) return;
  // Read into a document that holds items of its own (Insert File, a drop): the items read are
  // Index .. InsertPoint - 1 of RVData. Only a paragraph wholly read is given room: the first read
  // one may join the text before the insertion point and the last the text after it, and those
  // paragraphs keep their styles.
  const bool amid = (EditFlag || InsertFlag) && Index >= 0 && RVData->ItemCount() > InsertPoint - Index;
  auto wholeRead = [&](TCustomRVData* Data, int First, int Last) {
    if (!amid || Data != RVData) return true;
    return First >= Index && (First > Index || Index == 0) &&
           (Last + 1 < InsertPoint || InsertPoint >= Data->ItemCount());
  };
  auto grow = [&](TCustomRVData* Data, int At, int Below) {
    auto* box = dynamic_cast<TRVTextBoxItemInfo*>(Data->GetItem(At));
    if (!box) return;
    if (Below == 0 && box->BoxProperties.HeightType != rvbhtAbsolute) return;
    int first = At, last = At;
    while (first > 0 && !Data->IsParaStart(first)) --first;
    while (last + 1 < Data->ItemCount() && !Data->IsParaStart(last + 1)) ++last;
    if (!wholeRead(Data, first, last)) return;
    TParaInfos* styles = Data->GetRVStyle()->ParaStyles();
    TParaInfo tmp(nullptr);
    tmp.Assign(styles->Items(Data->GetItem(first)->ParaNo));
    if (Below > 0) {
      // Space after the paragraph down to the box's bottom, counted from the paragraph's top: the
      // paragraph's own lines stand in it too, so the box never reaches the text after it.
      if (tmp.GetSpaceAfter() >= Below) return;
      tmp.SetSpaceAfter(Below);
    } else {
      // A line of an exact height keeps it; a line at least as high as the box holds it.
      if (tmp.LineSpacingType == rvlsLineHeightExact) return;
      if (tmp.LineSpacingType == rvlsLineHeightAtLeast && tmp.LineSpacing >= box->BoxProperties.Height) return;
      tmp.LineSpacingType = rvlsLineHeightAtLeast;
      tmp.LineSpacing = box->BoxProperties.Height;
    }
    int no = styles->FindSuchStyle(0, &tmp, AllParaStyleProperties);
    if (no < 0) {
      TParaInfo* added = styles->Add();
      added->Assign(&tmp);
      added->Standard = false;
      Data->AfterAddStyle(added);
      no = added->GetIndex();
    }
    for (int i = first; i <= last; ++i) Data->GetItem(i)->ParaNo = no;
  };
  int unused = 0;
  auto visit = [&](TCustomRVData* Data, int ItemNo, int&, const TRVUnicodeString&, bool& Continue) {
    if (auto it = wanted.find(Data->GetItem(ItemNo)); it != wanted.end()) {
      const int below = it->second;
      wanted.erase(it);
      grow(Data, ItemNo, below);
    }
    Continue = !wanted.empty();
  };
  RVData->EnumItems(visit, unused, TRVUnicodeString());
  for (int t = rtf_hf_Header; t <= rtf_hf_FooterF && !wanted.empty(); ++t)
    if (TCustomRVData* hf = GetHFRVData(static_cast<TRVRTFHeaderFooterType>(t)))
      hf->EnumItems(visit, unused, TRVUnicodeString());
}

void TRVRTFReaderProperties::TakeNoteOpeningParagraph() {
  if (CurrentRVData == RVData) return;
  const int n = CurrentRVData->ItemCount();
  if (n == 0 || CurrentRVData->GetItem(0)->StyleNo != ItemKindNoteReference) return;
  for (int i = 1; i < n; ++i)
    if (CurrentRVData->IsParaStart(i)) return;
  const int no = GetParaNo();
  for (int i = 0; i < n; ++i) CurrentRVData->GetItem(i)->ParaNo = no;
}

void TRVRTFReaderProperties::EnterNoteDocument(TRVNoteData* NoteDoc, int NoteIndex) {
  auto info = std::make_unique<TNoteSubDataInfo>();
  info->PrevRVData = CurrentRVData;
  info->RTFParaStyleTemplate = FRTFParaStyleTemplate;
  info->ParaStyleTemplate = FParaStyleTemplate;
  info->ParentRow = CurrentRow;
  info->ParentCol = CurrentCol;
  info->LastMarkerIndex = LastMarkerIndex;
  info->NoteIndex = NoteIndex;
  TRVNoteData* noteDoc = NoteDoc;
  SubDataList.push_back(std::move(info));
  LastMarkerIndex = -1;
  CurrentRow = -1;
  CurrentCol = -1;
  if (noteDoc) {
    CurrentRVData = noteDoc;
  } else {
    // No reference could be made (nothing before the group): the note's text has nowhere to go
    // and is read into a document of its own that is dropped at the note's end.
    auto orphan = std::make_unique<TRVFootnoteItemInfo>(RVData, 0, 1, false);
    CurrentRVData = orphan->GetDocument();
    FOrphanNotes.push_back(std::move(orphan));
  }
}

void TRVRTFReaderProperties::DropOrphanNote(TCustomRVData* Document) {
  if (FOrphanNotes.empty()) return;
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(FOrphanNotes.back().get());
  if (!note || note->GetDocument() != Document) return;
  // Its text leaves the numbering lists before the note goes.
  note->GetDocument()->Clear();
  FOrphanNotes.pop_back();
}

TNoteSubDataInfo* TRVRTFReaderProperties::CurrentNoteInfo() const {
  if (SubDataList.empty()) return nullptr;
  return dynamic_cast<TNoteSubDataInfo*>(SubDataList.back().get());
}

void TRVRTFReaderProperties::NoteIsEndnote() {
  TNoteSubDataInfo* info = CurrentNoteInfo();
  if (!info || !dynamic_cast<TRVNoteData*>(CurrentRVData) || info->NoteIndex < 0) return;
  TCustomRVData* parent = info->PrevRVData;
  if (info->NoteIndex >= parent->ItemCount()) return;
  auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(parent->GetItem(info->NoteIndex));
  if (!footnote) return;
  auto endnote = std::make_unique<TRVEndnoteItemInfo>(parent, 0, 1, false);
  endnote->Assign(footnote);
  endnote->Tag = footnote->Tag;
  endnote->SeqName = u"@endnote@";
  TRVNoteData* doc = endnote->GetDocument();
  // What the note read so far goes with it.
  doc->Clear();
  doc->DrainFrom(footnote->GetDocument());
  rvrtfreadnotes_detail::ReplaceItem(parent, info->NoteIndex, endnote.release());
  CurrentRVData = doc;
  LastNoteRefIndex = -1;
}

void TRVRTFReaderProperties::EndNote() {
  TNoteSubDataInfo* info = CurrentNoteInfo();
  if (!info) return;
  if (dynamic_cast<TRVNoteData*>(CurrentRVData)) {
    rvrtfreadnotes_detail::DropTrailingEmptyParagraph(CurrentRVData);
    CurrentRVData->MassSimpleConcateAll();
  }
  const int noteIndex = info->NoteIndex;
  TCustomRVData* ended = CurrentRVData;
  TCustomRVData* parent = info->PrevRVData;
  CurrentRow = info->ParentRow;
  CurrentCol = info->ParentCol;
  LastMarkerIndex = info->LastMarkerIndex;
  CurrentRVData = parent;
  FRTFParaStyleTemplate = info->RTFParaStyleTemplate;
  FParaStyleTemplate = info->ParaStyleTemplate;
  SubDataList.pop_back();
  DropOrphanNote(ended);
  LastNoteRefIndex = -1;
  if (noteIndex >= 0 && noteIndex < parent->ItemCount()) parent->AfterReadNote(parent, noteIndex);
}

void TRVRTFReaderProperties::DoNote(TObject* /*Sender*/, TRVRTFNoteEventType What, TRVRTFPosition Position) {
  switch (What) {
    case rtf_ne_Character: PlaceNoteReference(Position); break;
    case rtf_ne_Start: StartNote(Position); break;
    case rtf_ne_BoxStart: StartBox(Position); break;
    case rtf_ne_EndNote: NoteIsEndnote(); break;
    case rtf_ne_End: EndNote(); break;
  }
}

void TRVRTFReaderProperties::DoHeaderFooter(TObject* /*Sender*/, TRVRTFHeaderFooterType AHFType, bool Starting,
                                            bool& Supported) {
  Supported = false;
  if (Starting) {
    const TRVRTFSectionProperties* sp = &RTFReader->RTFState()->Sect();
    if (sp && AHFType == rtf_hf_Header)
      FHeaderYMM = static_cast<int>(std::nearbyint(static_cast<double>(sp->FHeaderYTw) * 127 / 7200));
    if (sp && AHFType == rtf_hf_Footer)
      FFooterYMM = static_cast<int>(std::nearbyint(static_cast<double>(sp->FFooterYTw) * 127 / 7200));
    TCustomRVData* doc = AHFType == rtf_hf_MainText ? nullptr : GetHFRVData(AHFType);
    if (doc && HFType == rtf_hf_MainText && SubDataList.empty()) {
      CurrentRVData = doc;
      doc->Clear();
      Supported = true;
      HFType = AHFType;
    }
  } else if (HFType != rtf_hf_MainText) {
    rvrtfreadnotes_detail::DropTrailingEmptyParagraph(CurrentRVData);
    CurrentRVData->MassSimpleConcateAll();
    CurrentRVData = RVData;
    HFType = rtf_hf_MainText;
  }
  FListTableMap97 = ListTableMaps97[HFType].get();
  RVStyle = StyleOf(CurrentRVData);
}
