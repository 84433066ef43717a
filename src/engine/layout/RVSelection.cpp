// Selection queries and setting the selection in item terms, the single selected item and picture,
// the selected text, and copying the selection to the clipboard in the formats the options ask
// for.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVUni.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Clipbrd.h"

namespace {

// Null when nothing is chosen and also when the chosen document is Data itself. The second test
// matters because callers forward the same call to the result and would otherwise recurse into
// themselves for ever.
TCustomRVFormattedData* ChosenFormatted(TCustomRVFormattedData* Data) {
  TCustomRVData* chosen = Data->GetChosenRVData();
  if (!chosen || chosen == Data) return nullptr;
  return chosen->AsFormattedData();
}

// Whether a normalised draw-item selection selects nothing: one position, or only the gap
// between two draw items of one line.
bool DrawSelectionEmpty(TCustomRVFormattedData* D, int s, int e, int so, int eo) {
  // Equal ends are empty even when both numbers are -1. The range test that follows must stay
  // ahead of the draw item lookups: a bound outside the list counts as nothing selected.
  if (s == e && so == eo) return true;
  const int n = D->DrawItems->Count();
  if (s < 0 || e < 0 || s >= n || e >= n) return true;
  // Ends at the tail of draw item 4 and the head of draw item 5 enclose no character if both share
  // a line. If item 5 starts a new line, the same ends do count as a selection, since they span
  // the line change.
  return e == s + 1 && so >= D->GetOffsAfterDrawItem(s) && eo <= D->GetOffsBeforeDrawItem(e) &&
         !D->DrawItems->Get(e)->FromNewLine;
}

// Whether (No, Offs) lies between the bounds (normalised); strict at the bounds unless
// IncludeBorders.
bool InsideBounds(int sNo, int sOffs, int eNo, int eOffs, int No, int Offs, bool IncludeBorders) {
  // Tuples compare the number first and the offset only on a tie, so (2, 9) comes before (3, 1).
  const auto pos = std::make_tuple(No, Offs);
  if (IncludeBorders) return std::make_tuple(sNo, sOffs) <= pos && pos <= std::make_tuple(eNo, eOffs);
  // With bounds (2, 3) to (4, 1), the strict test rejects (2, 3) and (4, 1) themselves, accepts
  // (2, 4), and accepts item 3 at whatever offset.
  if (No < sNo || No > eNo) return false;
  if (No == sNo && Offs <= sOffs) return false;
  if (No == eNo && Offs >= eOffs) return false;
  return true;
}

}  // namespace

// ---- existence and bounds ------------------------------------------------------------------------

bool TCustomRVFormattedData::SelectionExists(bool AllowReset, bool UsePartialSelected) {
  // A chosen inner document answers for the whole chain, so the state of this document is not
  // looked at once one is chosen.
  if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->SelectionExists(AllowReset, UsePartialSelected);
  if (UsePartialSelected && FPartialSelectedItem && FPartialSelectedItem->PartiallySelected()) return true;
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  if (DrawSelectionEmpty(this, s, e, so, eo)) {
    // An empty range is dropped only on request, only if an end is still set, and not while
    // rvstMakingSelection is on, when the two ends may still coincide. Pure queries pass
    // AllowReset as false to avoid the Deselect call.
    if (AllowReset && !State.Contains(rvstMakingSelection) && (FSelStartNo >= 0 || FSelEndNo >= 0))
      Deselect(FPartialSelectedItem, false);
    return false;
  }
  return s >= 0 && e >= 0;
}

// Gives the stored start in draw item terms, not normalised: after selecting upwards it can lie
// below the end. It reads the fields of this document and does not forward to a chosen one.
void TCustomRVFormattedData::GetSelStart(int& DINo, int& DIOffs) {
  SelectionExists(false, false);
  DINo = FSelStartNo;
  DIOffs = FSelStartOffs;
}

// The argument order changes here: callers pass item, offset, item, offset, while StoreSelBounds
// takes both items and then both offsets. All are int, so the compiler will not notice a swap.
void TCustomRVFormattedData::GetSelectionBounds(int& StartItemNo, int& StartItemOffs, int& EndItemNo,
                                                int& EndItemOffs, bool ANormalize) {
  StoreSelBounds(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs, ANormalize);
}

// ---- setting the selection ------------------------------------------------------------------------

void TCustomRVFormattedData::SetSelectionBounds(int StartItemNo, int StartItemOffs, int EndItemNo, int EndItemOffs) {
  // Called while the old selection is still in place. DoSetSelectionBounds does not do this
  // itself, so a new entry point has to make the call first.
  LiveSpellingCheckCurrent();
  DoSetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, false);
}

// Differs from SetSelectionBounds only in the last flag, which reaches RestoreSelBounds as its
// preference for the beginning of a line.
void TCustomRVFormattedData::SetSelectionBoundsDown(int StartItemNo, int StartItemOffs, int EndItemNo,
                                                    int EndItemOffs) {
  LiveSpellingCheckCurrent();
  DoSetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, true);
}

void TCustomRVFormattedData::DoSetSelectionBounds(int StartItemNo, int StartItemOffs, int EndItemNo, int EndItemOffs,
                                                  bool PreferLineBeginning) {
  // Item positions are about to be turned into draw item positions, so the draw items for the
  // whole document have to exist first.
  EnsureWholeLayout();
  // The in-place editor goes first: it gives its items back to the chosen document while that
  // is still chosen.
  DestroyInplaceEditor();
  ChosenItemChanging(nullptr);
  const int n = ItemCount();
  if (StartItemNo >= 0 && EndItemNo >= 0) {
    // A list marker holds no position: a bound on it moves to the start of what follows it.
    auto offMarker = [&](int& ItemNo, int& Offs) {
      // With a marker as item 5 and text as item 6, a bound anywhere on 5 becomes the start of 6.
      // The ItemNo + 1 < n test keeps the lookup in range and leaves a marker that is the last
      // item alone. Each bound moves separately, so a selection lying within one marker collapses
      // to a single position.
      if (ItemNo + 1 < n && GetItem(ItemNo)->StyleNo == ItemKindListMarker) {
        ++ItemNo;
        Offs = GetOffsBeforeItem(ItemNo);
      }
    };
    offMarker(StartItemNo, StartItemOffs);
    offMarker(EndItemNo, EndItemOffs);
  }
  RestoreSelBounds(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs, PreferLineBeginning);
  const int dn = DrawItems->Count();
  // A caller's offset may lie beyond the item. If the draw item spans offsets 1 to 6, an offset of
  // 9 is stored as 6. The number is tested first because an end may be unset.
  if (FSelStartNo >= 0 && FSelStartNo < dn)
    FSelStartOffs = std::clamp(FSelStartOffs, GetOffsBeforeDrawItem(FSelStartNo), GetOffsAfterDrawItem(FSelStartNo));
  if (FSelEndNo >= 0 && FSelEndNo < dn)
    FSelEndOffs = std::clamp(FSelEndOffs, GetOffsBeforeDrawItem(FSelEndNo), GetOffsAfterDrawItem(FSelEndNo));
  // Both notifications come after the clamping, so whatever they trigger reads the final offsets.
  DoOnSelection(true);
  DoSelect();
}

void TCustomRVFormattedData::SetPartialSelectedItem(TCustomRVItemInfo* Item) {
  if (Item == FPartialSelectedItem) return;
  // Deselect runs while the field still holds the former item, and the assignment follows it so
  // that the field ends up as Item whatever Deselect did. Setting the same item again returns
  // earlier and notifies nobody.
  Deselect(Item, true);
  FPartialSelectedItem = Item;
  DoSelect();
}

// ---- positions inside the selection -----------------------------------------------------------------

bool TCustomRVFormattedData::Item_InsideSelection(int ItemNo, int ItemOffs, bool IncludeBorders) {
  // A sub-document whose item is selected in its parent lies wholly inside the selection.
  if (TCustomRVData* parentData = GetParentData()) {
    // The parent repeats this test for its own parent, so the check climbs through all nesting
    // levels. Both edges of the holding item must be inside: for item 3 with edges 0 and 1, a
    // parent selection from (2, 4) to (5, 1) contains both. If the parent does not cover the item,
    // the document's own selection decides.
    if (TCustomRVFormattedData* parent = parentData->AsFormattedData(); parent && parent != this) {
      int parentItemNo = -1;
      TRVStoreSubRVData* location = nullptr;
      GetParentInfo(parentItemNo, location);
      if (parentItemNo >= 0 && parentItemNo < parent->ItemCount() &&
          parent->Item_InsideSelection(parentItemNo, parent->GetOffsBeforeItem(parentItemNo), true) &&
          parent->Item_InsideSelection(parentItemNo, parent->GetOffsAfterItem(parentItemNo), true))
        return true;
    }
  }
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  if (DrawSelectionEmpty(this, s, e, so, eo)) return false;
  int si, sio, ei, eio;
  GetSelectionBounds(si, sio, ei, eio, true);
  // A second emptiness test, in item terms. The end of one wrapped line and the start of the next
  // are different draw positions but can be the same item position.
  if (si < 0 || ei < 0 || (si == ei && sio == eio)) return false;
  return InsideBounds(si, sio, ei, eio, ItemNo, ItemOffs, IncludeBorders);
}

// Works in draw item numbers and looks only at this document's own selection; unlike
// Item_InsideSelection it does not ask the parent.
bool TCustomRVFormattedData::DrawItem_InsideSelection(int DrawItemNo, int DrawItemOffs, bool IncludeBorders) {
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  if (DrawSelectionEmpty(this, s, e, so, eo)) return false;
  return InsideBounds(s, so, e, eo, DrawItemNo, DrawItemOffs, IncludeBorders);
}

// ---- the single selected item ---------------------------------------------------------------------------

bool TCustomRVFormattedData::DoGetSingleSelectedItem(int StartItemNo, int StartOffs, int EndItemNo, int EndOffs,
                                                     int& ItemNo) {
  // Expects normalised bounds; a reversed or out-of-range pair fails. An item also counts as
  // selected alone when the bounds merely touch its neighbours, hence the cases for one, two and
  // three items.
  ItemNo = -1;
  const int n = ItemCount();
  if (StartItemNo < 0 || EndItemNo < StartItemNo || EndItemNo >= n) return false;
  const int before1 = GetOffsBeforeItem(StartItemNo), after1 = GetOffsAfterItem(StartItemNo);
  int found = -1;
  if (StartItemNo == EndItemNo) {
    if (StartOffs <= before1 && EndOffs >= after1) found = StartItemNo;
  } else if (EndItemNo == StartItemNo + 1) {
    // Take text item 4 with offsets 1 to 4 and picture item 5 with offsets 0 to 1. Bounds (4, 4)
    // to (5, 1) give item 5, and (4, 1) to (5, 0) give item 4. Bounds (4, 1) to (5, 1) cover both,
    // so neither is single.
    const int before2 = GetOffsBeforeItem(EndItemNo), after2 = GetOffsAfterItem(EndItemNo);
    if (StartOffs > before1) {
      if (StartOffs >= after1 && EndOffs >= after2) found = EndItemNo;
    } else if (EndOffs < after2 && EndOffs <= before2) {
      found = StartItemNo;
    }
  } else if (EndItemNo == StartItemNo + 2) {
    // The outer items contribute nothing only if the start is at the end of the first and the end
    // at the beginning of the third.
    if (StartOffs >= after1 && EndOffs <= GetOffsBeforeItem(EndItemNo)) found = StartItemNo + 1;
  }
  // Any kind of item: the editor empties a wide text item selected whole instead of removing it.
  if (found < 0) return false;
  ItemNo = found;
  return true;
}

// ItemNo counts within RVData, which may be a nested document, so the two results must be used
// together. On failure they are null and -1.
bool TCustomRVFormattedData::GetSingleSelectedItem(TCustomRVFormattedData*& RVData, int& ItemNo) {
  if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->GetSingleSelectedItem(RVData, ItemNo);
  RVData = nullptr;
  ItemNo = -1;
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  if (DrawSelectionEmpty(this, s, e, so, eo)) return false;
  int si, sio, ei, eio;
  GetSelectionBounds(si, sio, ei, eio, true);
  // Only a non-text item is selected as a whole object.
  if (!DoGetSingleSelectedItem(si, sio, ei, eio, ItemNo) || GetItem(ItemNo)->StyleNo >= 0) {
    // DoGetSingleSelectedItem may already have stored a text item's number here, so it is reset
    // before reporting failure.
    ItemNo = -1;
    return false;
  }
  RVData = this;
  return true;
}

// The caller owns the picture. The result can be null even with an item selected, if AsImage gives
// none, and callers test for that.
std::unique_ptr<TGraphic> TCustomRVFormattedData::GetSelectedImage() {
  TCustomRVFormattedData* data = nullptr;
  int itemNo = -1;
  if (!GetSingleSelectedItem(data, itemNo)) return nullptr;
  return data->GetItem(itemNo)->AsImage();
}

// ---- the selected text and coordinates ----------------------------------------------------------------

TRVUnicodeString TCustomRVFormattedData::GetSelTextW(bool ForANSI) {
  if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->GetSelTextW(ForANSI);
  if (!SelectionExists(false, true)) return {};
  TMemoryStream stream;
  SaveTextToStreamW(u"", &stream, 80, true, false, ForANSI, false, true);
  // The stream size is in bytes and the string length in 16-bit units: 10 bytes make 5 units. An
  // empty stream may have no buffer, so the copy below is skipped for it.
  TRVUnicodeString text(static_cast<std::size_t>(stream.GetSize()) / sizeof(char16_t), u'\0');
  if (!text.empty()) std::memcpy(text.data(), stream.Memory(), text.size() * sizeof(char16_t));
  return text;
}

// A collapsed selection still succeeds and gives the same place twice. On false the six results
// are not set and must not be read.
bool TCustomRVFormattedData::GetSelectionBoundsCoords(int& X1, int& Top1, int& Bottom1, int& X2, int& Top2,
                                                      int& Bottom2) {
  ResetSubCoords();
  int s, e, so, eo;
  GetSelBounds(s, e, so, eo, true);
  const int n = DrawItems->Count();
  if (s < 0 || e < 0 || s >= n || e >= n) return false;
  GetCoordsOfDrawItem(s, so, X1, Top1, Bottom1);
  GetCoordsOfDrawItem(e, eo, X2, Top2, Bottom2);
  return true;
}

// ---- save scope ----------------------------------------------------------------------------------------

void TCustomRVFormattedData::GetSaveScopeRange(int SaveScope, int& StartItemNo, int& StartOffs, int& EndItemNo,
                                               int& EndOffs, TRVMultiDrawItemPart*& StartPart,
                                               TRVMultiDrawItemPart*& EndPart, TCustomRVItemInfo*& SelectedItem) {
  if (SaveScope != rvfss_Selection) {
    TCustomRVData::GetSaveScopeRange(SaveScope, StartItemNo, StartOffs, EndItemNo, EndOffs, StartPart, EndPart,
                                     SelectedItem);
    return;
  }
  // The result is either one partially selected item or a range, not both: when SelectedItem is
  // set, the bounds stay at -1 and 0.
  StartPart = EndPart = nullptr;
  SelectedItem = FPartialSelectedItem;
  StartItemNo = EndItemNo = -1;
  StartOffs = EndOffs = 0;
  if (!SelectedItem) StoreSelBounds(StartItemNo, EndItemNo, StartOffs, EndOffs, true);
}

// ---- copying -----------------------------------------------------------------------------------------------

bool TCustomRVFormattedData::CopyDef(TColor Color, TObject* Background) {
  if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->CopyDef(clNone, nullptr);
  const std::unique_ptr<TGraphic> image = GetSelectedImage();
  const TRVOptions options = GetOptions();
  TRVDataRootEvents* events = GetRootEvents();
  // The result tells whether the options or a handler allow copying, not whether anything was
  // copied: an empty selection returns it without touching the clipboard. Plain text does not
  // count for a picture, so with only rvoAutoCopyText set, no copy handler and a picture selected,
  // it is false.
  const bool canCopy = (!image && options.Contains(rvoAutoCopyText)) || options.Contains(rvoAutoCopyRVF) ||
                       (!image && options.Contains(rvoAutoCopyUnicodeText)) || options.Contains(rvoAutoCopyRTF) ||
                       options.Contains(rvoAutoCopyImage) || (events && events->IsOnCopyAssigned());
  if (!canCopy || !SelectionExists(false, true)) return canCopy;
  // Opened outside the try, so a failure to open does not lead to a Close. From here the clipboard
  // stays open until the last format is in, and the catch closes it before passing the error on.
  OpenClipboardWithRetries();
  try {
    Clipboard()->Clear();
    // The handler runs after Clear, otherwise the data it places would be wiped.
    if (events) events->DoCopy();
    if (options.Contains(rvoAutoCopyRVF)) CopyRVF(Color, Background);
    if (!image) {
      // Windows NT derives CF_TEXT from CF_UNICODETEXT by itself, so the ANSI copy is left out
      // there when Unicode text is copied as well.
      if (options.Contains(rvoAutoCopyText) && !(IsWinNT && options.Contains(rvoAutoCopyUnicodeText))) CopyTextA();
      if (options.Contains(rvoAutoCopyUnicodeText)) CopyTextW();
    } else if (options.Contains(rvoAutoCopyImage)) {
      CopyImage();
    }
    if (options.Contains(rvoAutoCopyRTF)) CopyRTF(Color, Background);
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
  return canCopy;
}

void TCustomRVFormattedData::CopyRVF(TColor Color, TObject* Background) {
  // The data is built completely in memory first, so an exception while saving leaves no partial
  // format on the clipboard.
  TMemoryStream stream;
  SaveRVFToStream(&stream, true, Color, Background, nullptr, true);
  SetClipboardRVF(stream.Memory(), static_cast<std::size_t>(stream.GetSize()));
}

void TCustomRVFormattedData::CopyRTF(TColor Color, TObject* Background) {
  // Without the RTF library the clipboard gets the other formats only.
  if (!RVHasRTFWriter()) return;
  TMemoryStream stream;
  TRVRTFSavingData data;
  if (!SaveRTFToStream(&stream, true, 0, Color, Background, &data, rvrtfdtMain, true, false)) return;
  // The length is passed explicitly because the stream's data is not relied on to end with a zero.
  SetClipboardAnsiText(TRVAnsiString(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize())),
                       RTFClipboardFormat);
}

void TCustomRVFormattedData::CopyTextA() {
  if (!SelectionExists(false, true)) return;
  // Line ends are adjusted while the text is still UTF-16; the conversion to the keyboard's code
  // page comes last.
  SetClipboardAnsiText(UnicodeToAnsiCP(KeyboardCodePage(), RVDesktopLineEnds(GetSelTextW(/*ForANSI=*/true))), CF_TEXT);
}

void TCustomRVFormattedData::CopyTextW() {
  if (!SelectionExists(false, true)) return;
  SetClipboardUnicodeText(RVDesktopLineEnds(GetSelTextW(/*ForANSI=*/false)), CF_UNICODETEXT);
}

void TCustomRVFormattedData::CopyImage() {
  const std::unique_ptr<TGraphic> image = GetSelectedImage();
  if (!image) return;
  // RVRethrowUnlessDataError takes no argument and works on the exception being handled, so it has
  // to be called from inside the catch block.
  try {
    Clipboard()->Assign(image.get());
  } catch (...) {
    // A picture that cannot be decoded (or not in the memory left) is left out; the other formats
    // stay. Any other error is the program's and reaches the caller.
    RVRethrowUnlessDataError();
  }
}
