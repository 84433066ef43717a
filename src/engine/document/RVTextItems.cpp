/*
 * Implements the item list of a document, the plain text item and the tab item. The list keeps its
 * entries in TList and mirrors the notes among them in FNotes, so code that changes entries has to
 * keep both in step through Added and Removed. A tab takes its height and descent from its text
 * style during layout, and Paint and Print both hand over to DrawTab, which fills whatever width
 * the line record then holds. Both item types report their text style before unused styles are
 * deleted and take over the new number afterwards.
 */
#include "engine/document/RVTextItems.h"

#include <algorithm>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDeleteUnusedStyles.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/RVStyleDraw.h"

// ---- shared helpers ---------------------------------------------------------------------------------

TRVColorMode RVScreenColorMode(TCustomRVData* ARVData) { return ARVData ? ARVData->GetScreenColorMode() : rvcmColor; }

static bool UseStyleNames(TCustomRVData* ARVData) {
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  // Without a document or root properties, references fall back to style numbers.
  return rp && rp->RVFOptions.Contains(rvfoUseStyleNames);
}

TRVRawByteString RVFItemParaRef(TCustomRVData* ARVData, int ParaNo, bool ForceSameAsPrev) {
  return EncodeRVFItemParaRef(ARVData ? ARVData->GetRVStyle() : nullptr, UseStyleNames(ARVData), ParaNo,
                              ForceSameAsPrev);
}

TRVRawByteString RVFTextStyleRef(TCustomRVData* ARVData, int StyleNo) {
  return EncodeRVFTextStyleRef(ARVData ? ARVData->GetRVStyle() : nullptr, UseStyleNames(ARVData), StyleNo);
}

static bool TagsArePChars(TCustomRVData* ARVData) { return ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars); }

// Writes the one header line that starts an item. LineCount must equal the number of lines the
// caller writes after it. The tail comes last because its content depends on the item type and is
// parsed by that type's ReadRVFHeaderTail.
static void WriteHeader(TStream* Stream, TCustomRVData* ARVData, int Kind, int LineCount, int ParaNo,
                        bool ForceSameAsPrev, const TRVItemOptions& Options, const TRVUnicodeString& Tag,
                        const TRVRawByteString& Tail) {
  WriteRVFLine(Stream, std::to_string(Kind) + " " + std::to_string(LineCount) + " " +
                           RVFItemParaRef(ARVData, ParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(Options, ForceSameAsPrev)) + " 0 " +
                           EncodeRVFStringField(TagsArePChars(ARVData), Tag) + " " + Tail);
}

// ---- item list ------------------------------------------------------------------------------------------

int TRVItemList::AddObject(TRVUnicodeString ItemText, TCustomRVItemInfo* Item) {
  // The text is stored before the item enters the list, so Item must not be null here, although
  // Add itself accepts null.
  Item->ItemText = std::move(ItemText);
  return Add(Item);
}

void TRVItemList::InsertObject(int Index, const TRVUnicodeString& ItemText, TCustomRVItemInfo* Item) {
  Item->ItemText = ItemText;
  Insert(Index, Item);
}

namespace {

// Text runs (style numbers from 0 up) are never notes: the cast is left to the few others.
TCustomRVNoteItemInfo* AsNote(void* Item) {
  auto* item = static_cast<TCustomRVItemInfo*>(Item);
  // StyleNo is tested at the moment of adding, so an item needs its final kind by then: a note
  // added while its StyleNo is still 0 would be missing from FNotes.
  return item && item->StyleNo < 0 ? dynamic_cast<TCustomRVNoteItemInfo*>(item) : nullptr;
}

}  // namespace

void TRVItemList::Added(void* Item) {
  if (TCustomRVNoteItemInfo* note = AsNote(Item)) FNotes.insert(note);
}

// The item may be freed already (documents free their items before they let go of the entries):
// it is found by its address alone.
void TRVItemList::Removed(void* Item) {
  if (!Item || FNotes.empty()) return;
  auto it = FNotes.find(static_cast<TCustomRVItemInfo*>(Item));
  if (it != FNotes.end()) FNotes.erase(it);
}

void TRVItemList::Put(int Index, void* Item) {
  void* old = Get(Index);
  TList::Put(Index, Item);
  // Removing the old entry before adding the new one keeps a note registered when the same pointer
  // is put back in its place.
  Removed(old);
  Added(Item);
}

// The notes held are the same before and after.
void TRVItemList::MoveEntry(int From, int To) {
  if (From == To) return;
  void* item = Get(From);
  TList::Put(To, item);
  TList::Put(From, nullptr);
}

// Passing false skips the lookup in FNotes and is right only when the caller knows the entry is no
// note. Otherwise FNotes would keep a pointer to an item that the list has let go.
void TRVItemList::EmptyEntry(int Index, bool MayBeNote) {
  if (MayBeNote)
    Put(Index, nullptr);
  else
    TList::Put(Index, nullptr);
}

int TRVItemList::Add(void* Item) {
  const int index = TList::Add(Item);
  Added(Item);
  return index;
}

void TRVItemList::Insert(int Index, void* Item) {
  TList::Insert(Index, Item);
  Added(Item);
}

void TRVItemList::Delete(int Index) {
  // The pointer has to be read before the deletion, since afterwards this index belongs to the
  // next entry.
  void* old = Get(Index);
  TList::Delete(Index);
  Removed(old);
}

void TRVItemList::DeleteRange(int Index, int Count) {
  if (Count <= 0) return;
  // Both ends are checked before FNotes is touched. For Index 2 and Count 3 these are 2 and 4.
  CheckIndex(Index);
  CheckIndex(Index + Count - 1);
  const auto first = FList.begin() + Index, last = first + Count;
  // This has to come before the erase, which invalidates the iterators.
  for (auto it = first; it != last; ++it) Removed(*it);
  FList.erase(first, last);
}

void TRVItemList::SetCount(int NewCount) {
  // The entries about to go are copied first, because they can't be read once the list has shrunk.
  // With 5 entries, a new count of 3 drops the last two, and a count of 8 is clamped to 5 and
  // drops none.
  const std::vector<void*> dropped(FList.begin() + std::clamp(NewCount, 0, Count()), FList.end());
  TList::SetCount(NewCount);
  for (void* item : dropped) Removed(item);
}

void TRVItemList::Clear() {
  TList::Clear();
  FNotes.clear();
}

// ---- text items -------------------------------------------------------------------------------------------

bool TRVTextItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  switch (Prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
    case rvbpHotColdJump: return RVTextStyleJumpValue(this, Prop, ARVStyle);
    case rvbpActualPrintSize: return true;
    default: return TCustomRVItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

bool TRVTextItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool&) {
  while (*P == ' ') ++P;
  // A header without a tail is valid and leaves Hint as it was.
  if (*P == 0) return true;
  TRVRawByteString s;
  ReadRVFQuoted(P, s);
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  Hint = DecodeRVFString(s, UTF8Strings, st ? st->DefCodePage : 0);
  return true;
}

void TRVTextItemInfo::Execute(TCustomRVData*) {
  // Jumps are raised by formatted documents, which answer AsFormattedData; nothing to do for a
  // plain document.
}

void TRVTextItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  TCustomRVItemInfo::MarkStylesInUse(Data);
  Data->MarkTextStyle(StyleNo);
}

// Deleting unused styles can shift the remaining ones, so the number reported by MarkStylesInUse
// is exchanged here for its new one. Skipping either step would leave the item pointing at a wrong
// style.
void TRVTextItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
  TCustomRVItemInfo::UpdateStyles(Data);
  StyleNo = Data->NewTextStyle(StyleNo);
}

// ---- tab items ---------------------------------------------------------------------------------------------

TRVTabItemInfo::TRVTabItemInfo(TCustomRVData* ARVData) : TRVSimpleRectItemInfo(ARVData) { StyleNo = ItemKindTab; }

bool TRVTabItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText:
    case rvbpSwitchToAssStyleNo: return true;
    default: return TRVSimpleRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVTabItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  switch (Prop) {
    case rvbpPrintToBMP: return false;
    // The tab has no jump flag of its own; its text style decides.
    case rvbpJump: return ARVStyle && ARVStyle->TextStyles()->Items(GetActualTextStyleNo(ARVStyle))->Jump;
    case rvbpActualPrintSize: return true;
    default: return TRVSimpleRectItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

void TRVTabItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVTabItemInfo*>(Source)) {
    FTextStyleNo = src->FTextStyleNo;
    Leader = src->Leader;
    Align = src->Align;
  }
  TRVSimpleRectItemInfo::Assign(Source);
}

int TRVTabItemInfo::ResolveTextStyle(TCustomRVData* ARVData) { return RVResolveItemTextStyle(this, ARVData); }

// The font settles height and descent, while the width is set to 0 because it does not follow from
// the font. If the style sheet, line record or canvas is null, the outputs stay untouched.
void TRVTabItemInfo::OnDocWidthChange(int, TRVDrawLineInfo* dli, TCanvas* Canvas, TCustomRVData* ARVData,
                                      const TRVScreenAndDevice* sad, int&, int& Desc,
                                      const TRVDocWidthChangeStates& State) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  if (!st || !dli || !Canvas) return;
  const bool fmt = State.Contains(rvdwcsUseFormatCanvas);
  st->ApplyStyle(Canvas, ResolveTextStyle(ARVData), rvbdUnspecified, ARVData->GetFlags().Contains(rvflCanUseCustomPPI),
                 false, nullptr, false, fmt, ARVData->UseVerticalFonts(), sad);
  TEXTMETRICW tm{};
  st->GetGraphicInterface()->GetTextMetrics(Canvas, tm);
  int d = tm.tmDescent, h = tm.tmHeight;
  // The format canvas works in units enlarged by RefCanvasScaleFactor, so the metrics are divided
  // back to layout units. Both are rounded to the nearest integer rather than cut off.
  if (fmt) {
    d = static_cast<int>(Round(static_cast<long double>(d) / RefCanvasScaleFactor));
    h = static_cast<int>(Round(static_cast<long double>(h) / RefCanvasScaleFactor));
  }
  Desc = d;
  dli->Height = h;
  dli->Width = 0;
}

void TRVTabItemInfo::DrawTab(TCanvas* Canvas, int X, int Y, TRVDrawLineInfo* dli, TCustomRVData* ARVData,
                             const TRVItemDrawStates& State, TRVColorMode ColorMode, bool Printing,
                             const TRVScreenAndDevice* PSaD) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  if (!st || !dli) return;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  const int s = ResolveTextStyle(ARVData);
  TFontInfo* fi = st->TextStyles()->Items(s);
  TRVTextDrawStates ts;
  if (State.Contains(rvidsSelected)) ts.Include(rvtsSelected);
  if (State.Contains(rvidsHover)) ts.Include(rvtsHover);
  if (State.Contains(rvidsControlFocused)) ts.Include(rvtsControlFocused);
  // Colours and font must be on the canvas before anything below runs, because the brush test, the
  // outline metrics, the line colours and the leader width are all read from it.
  st->ApplyStyleColor(Canvas, s, ts, Printing, ColorMode);
  st->ApplyStyle(Canvas, s, rvbdUnspecified, ARVData->GetFlags().Contains(rvflCanUseCustomPPI), false, nullptr, false,
                 false, ARVData->UseVerticalFonts(), PSaD);
  const int w = dli->Width, h = dli->Height;
  if (Canvas->Brush().GetStyle() != bsClear && Canvas->Brush().GetColor() != clNone)
    gi->FillRect(Canvas, TRect(X, Y, X + w, Y + h));
  const bool under = fi->Style.Contains(fsUnderline), strike = fi->Style.Contains(fsStrikeOut),
             over = fi->StyleEx.Contains(rvfsOverline);
  // A hidden tab enters this block even without a line style, as it is marked by a dotted line.
  if (under || strike || over || Hidden) {
    TRVOutlineTextMetrics otm = AllocOutlineTextMetrics(Canvas, gi);
    const TColor fontColor = Canvas->Font().GetColor();
    if (under || Hidden) {
      TColor c = fontColor;
      // A selected or hidden tab keeps the canvas font colour. Otherwise the text colour gives way
      // to the underline colour, and that to the hover underline colour while the mouse is over
      // the tab.
      if (!State.Contains(rvidsSelected) && !Hidden) {
        c = fi->Color;
        if (fi->UnderlineColor != clNone) c = fi->UnderlineColor;
        if (State.Contains(rvidsHover) && fi->HoverUnderlineColor != clNone) c = fi->HoverUnderlineColor;
        c = ApplyColorMode(c, ColorMode);
      }
      int t, y;
      if (otm) {
        t = static_cast<int>(otm->otmsUnderscoreSize);
        // The underscore position is measured upwards from the baseline, so it is normally
        // negative and subtracting it moves the line down. With Y 100, ascent 20, size 2 and
        // position -3, y is 100 + 20 + 1 + 3 = 124.
        y = Y + otm->otmAscent + t / 2 - otm->otmsUnderscorePosition;
      } else {
        t = LineWidthForFontSize(fi->GetSize());
        // Without outline metrics the line goes to the bottom of the tab, with a thickness
        // estimated from the font size.
        y = Y + h - t / 2;
      }
      if (Hidden)
        RVDrawDottedLine(Canvas, c, X - 1, X + w + 1, y, gi);
      else
        RVDrawUnderline(Canvas, fi->UnderlineType, c, X - 1, X + w + 1, y, t, gi);
    }
    if (over) {
      const int t = otm ? static_cast<int>(otm->otmsUnderscoreSize) : LineWidthForFontSize(fi->GetSize());
      RVDrawUnderline(Canvas, rvutNormal, fontColor, X, X + w, Y - t / 2, t, gi);
    }
    // The strikeout position comes from the outline metrics alone, so there is no fallback as
    // there is for the other two lines. With ascent 20, size 2 and position 6 the line lies at Y +
    // 15.
    if (strike && otm) {
      Canvas->Pen().SetColor(fontColor);
      Canvas->Pen().SetStyle(psInsideFrame);
      Canvas->Pen().SetWidth(static_cast<int>(otm->otmsStrikeoutSize));
      const int y = Y + otm->otmAscent + static_cast<int>(otm->otmsStrikeoutSize) / 2 - otm->otmsStrikeoutPosition;
      gi->Line(Canvas, X - 1, y, X + w + 1, y);
      Canvas->Pen().SetStyle(psSolid);
    }
  }
  if (!Leader.empty()) {
    const int lw = gi->TextWidth(Canvas, Leader, false, false);
    // A leader of zero width would never advance the loop below.
    if (lw > 0) {
      const UINT oldAlign = gi->GetTextAlign(Canvas);
      // TextOut interprets its coordinates by the current alignment, so top left is forced for the
      // loop and the former setting is put back after it.
      gi->SetTextAlign(Canvas, TA_LEFT | TA_TOP);
      Canvas->Brush().SetStyle(bsClear);
      // One leader width stays free at either end. With lw 10 and w 50, copies start at 10, 20 and
      // 30 and end at 40; one at 40 would need 60.
      for (int x = X + lw; x + 2 * lw <= X + w; x += lw)
        gi->TextOut(Canvas, x, Y, Leader.data(), static_cast<int>(Leader.size()), false);
      gi->SetTextAlign(Canvas, oldAlign);
    }
  }
  if (!Printing && ARVData->GetOptions().Contains(rvoShowSpecialCharacters) &&
      ShownSpecialCharacters.Contains(rvspcTab)) {
    // The arrow is as long as the tab is wide, but at least 5 and at most 10.
    const int a = std::clamp(w, 5, 10);
    TColor c = Canvas->Font().GetColor();
    if (!State.Contains(rvidsSelected) && st->SpecialCharactersColor != clNone)
      c = ApplyColorMode(st->SpecialCharactersColor, ColorMode);
    Canvas->Pen().SetWidth(1);
    Canvas->Pen().SetStyle(psSolid);
    Canvas->Pen().SetColor(c);
    // cx is the right end of an arrow centred in the tab. For X 0 and w 40, a is 10 and cx is 25,
    // so the shaft runs from 25 towards 14.
    const int cx = (X + X + w + a) / 2, cy = (Y + Y + h) / 2;
    gi->Line(Canvas, cx, cy, cx - a - 1, cy);
    const bool rtl = ARVData->GetBiDiMode() == rvbdRightToLeft;
    // The head is three vertical strokes, the shortest nearest the tip. With cx 25 and a 10 they
    // stand at 24, 23 and 22 for left to right, and at 16, 17 and 18 for right to left.
    const int x0 = rtl ? cx - a + 1 : cx - 1, dx = rtl ? 1 : -1;
    gi->Line(Canvas, x0, cy + 2, x0, cy - 1);
    gi->Line(Canvas, x0 + dx, cy + 3, x0 + dx, cy - 2);
    gi->Line(Canvas, x0 + 2 * dx, cy + 3, x0 + 2 * dx, cy - 2);
  }
}

void TRVTabItemInfo::Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
                           TCustomRVData* ARVData, bool) {
  DrawTab(Canvas, X, Y, dli, ARVData, State, RVScreenColorMode(ARVData), false, nullptr);
}

void TRVTabItemInfo::Print(TCanvas* Canvas, int X, int Y, int, bool, bool, bool, const TRVScreenAndDevice& sad,
                           TRVMultiDrawItemPart*, TRVColorMode ColorMode, TCustomRVData* ARVData, TRVDrawLineInfo* dli,
                           int, bool) {
  // The empty state set keeps selection and hover colours off the page.
  DrawTab(Canvas, X, Y, dli, ARVData, {}, ColorMode, true, &sad);
}

void TRVTabItemInfo::ApplyStyleConversion(TCustomRVData* ARVData, int ItemNo, int UserData, int, bool) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  int s = FTextStyleNo;
  // A tab that follows its paragraph gets a concrete number here: the paragraph's default text
  // style, or 0 if that is negative or there is no style sheet. From then on it no longer follows
  // the paragraph.
  if (s == StyleNoFromParagraph) {
    s = st ? st->ParaStyles()->Items(ParaNo)->DefStyleNo : -1;
    if (s < 0) s = 0;
  }
  if (s >= 0 && ARVData) s = ARVData->GetStyleFromStyleTemplate(s, ParaNo);
  // The resolved number has to be in the field before the document's own conversion is handed it
  // below.
  FTextStyleNo = s;
  if (ARVData) ARVData->DoCurrentTextStyleConversion(FTextStyleNo, ParaNo, ItemNo, UserData, false);
}

void TRVTabItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  TRVSimpleRectItemInfo::MarkStylesInUse(Data);
  Data->MarkTextStyle(FTextStyleNo);
}

void TRVTabItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
  TRVSimpleRectItemInfo::UpdateStyles(Data);
  FTextStyleNo = Data->NewTextStyle(FTextStyleNo);
}

void TRVTabItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo, const TRVUnicodeString&,
                             TRVMultiDrawItemPart*, bool ForceSameAsPrev, const TRVScreenAndDevice*) {
  // Hidden, DeleteProtect and the hint travel as extra-property lines.
  WriteHeader(Stream, ARVData, ItemKindTab, GetRVFExtraPropertyCount(), AParaNo, ForceSameAsPrev, ItemOptions, Tag,
              RVFTextStyleRef(ARVData, FTextStyleNo));
  // Writes the lines announced by the count in the header, so the two must come from the same set
  // of properties.
  SaveRVFExtraProperties(Stream);
}

bool TRVTabItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
                                       bool& AssStyleNameUsed) {
  while (*P == ' ') ++P;
  // An empty tail leaves FTextStyleNo unchanged and is not an error.
  if (*P == 0) return true;
  return ReadRVFTextStyleRef(ARVData ? ARVData->GetRVStyle() : nullptr, P, FTextStyleNo, AssStyleNameUsed,
                             UTF8Strings);
}

TRVUnicodeString TRVTabItemInfo::AsText(TCustomRVData*, int, const TRVUnicodeString&, TObject*) { return u"\t"; }

void TRVTabItemInfo::SaveRTF(TStream* Stream, TCustomRVData*, int, int, TRVRTFSavingData*, TRVRTFDocType,
                             bool HiddenParent) {
  // In the hidden form the closing brace ends the control word. In the plain form the trailing
  // space does, and without it letters that follow would be read as part of the word.
  WriteRVFAnsi(Stream, (Hidden || HiddenParent) ? "{\\v\\tab}" : "\\tab ");
}

void TRVTabItemInfo::SaveOOXML(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteRVFAnsi(Stream, "<w:tab/>");
}

void TRVTabItemInfo::SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int, const TRVUnicodeString&,
                                const TRVUnicodeString&, const TRVUnicodeString&, int&, TColor,
                                const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList*, TRVHTMLListCSSList*) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  int n = st ? st->SpacesInTab : 0;
  if (n <= 0) n = 8;
  TRVAnsiString piece;
  int L;
  if (!Leader.empty()) {
    const TRVAnsiString enc = SaveOptions.Contains(rvsoUTF8) ? UnicodeToUtf8(Leader)
                                                             : UnicodeToAnsiCP(st ? st->DefCodePage : 0, Leader);
    HTMLEscapeAnsiText(enc, false, false, piece, true);
    // The length is taken from the leader itself, since encoding and escaping can make the piece
    // longer than what is shown.
    L = static_cast<int>(Leader.size());
  } else {
    // Browsers collapse a run of ordinary spaces, so each one is paired with a non-breaking space
    // and the piece counts as 2 characters.
    piece = " &nbsp;";
    L = 2;
  }
  TRVAnsiString out;
  const bool hide = UseCSS && Hidden;
  if (hide) out += "<span style=\"{display: none}\">";
  // Rounds up, so the output is never shorter than n characters. With n 8, the space pair is
  // written 4 times, and a leader of 3 characters 3 times, giving 9.
  for (int i = 0; i < (n + L - 1) / L; ++i) out += piece;
  if (hide) out += "</span>";
  WriteRVFAnsi(Stream, out);
}

void TRVTabItemInfo::SaveFormattingToStream(TStream* Stream) {
  const std::int32_t minus1 = -1;
  Stream->WriteBuffer(&minus1, 4);
  const std::uint8_t a = Align;
  Stream->WriteBuffer(&a, 1);
  // The length counts UTF-16 units, and the data takes two bytes for each.
  const std::int32_t len = static_cast<std::int32_t>(Leader.size());
  Stream->WriteBuffer(&len, 4);
  if (len > 0) Stream->WriteBuffer(Leader.data(), len * 2);
}

// Reading starts at the alignment byte, so the stream must already stand past the -1 that
// SaveFormattingToStream writes first.
void TRVTabItemInfo::LoadFormattingFromStream(TStream* Stream) {
  std::uint8_t a = 0;
  Stream->ReadBuffer(&a, 1);
  // An alignment value above rvtaCenter is read as left.
  Align = a <= rvtaCenter ? static_cast<TRVTabAlign>(a) : rvtaLeft;
  std::int32_t len = 0;
  Stream->ReadBuffer(&len, 4);
  // The length is checked against the bytes left in the stream before memory is reserved. It is
  // widened first, because doubling 1,500,000,000 would overflow 32 bits and could slip past the
  // comparison.
  if (len < 0 || static_cast<std::int64_t>(len) * 2 > Stream->GetSize() - Stream->GetPosition())
    throw EReadError("Invalid tab leader length");
  Leader.assign(static_cast<std::size_t>(len), u'\0');
  if (len > 0) Stream->ReadBuffer(Leader.data(), len * 2);
}
