/*
 * Implements numbered items that each own a nested document, the label that repeats the owner's
 * number inside that document, and searches over the main document's notes. A note creates its
 * document on construction and ties it to the absolute root of the data it is placed in, so style
 * and colour lookups end at the main document. Saving writes the nested text as the last line of
 * the note's record, and reading links the item to its parent before that line arrives. The
 * record's line counts, the line numbers in the readers and the property counters describe one
 * layout and must change together.
 */
#include "engine/document/RVNoteItems.h"

#include <cstring>
#include <memory>

#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVPlainText.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

// ---- sub-documents --------------------------------------------------------------------------------

TRVSubData::TRVSubData(TCustomRVItemInfo* AOwner, TCustomRVData* AMainRVData) : MainRVData(AMainRVData), FOwner(AOwner) {}

TRVSubData::~TRVSubData() {
  // Items leave this document's own lists while they still exist.
  try {
    // Clearing has to happen in this destructor body: once it ends, the sequence and marker lists
    // are destroyed and virtual calls no longer reach this class. Exceptions are swallowed because
    // one leaving a destructor would terminate the program.
    Clear();
  } catch (...) {
  }
}

// The root is looked up again on each call, so the answer follows MainRVData even if that document
// is itself nested. With no main document the parent is null, while the root functions below
// return this document, so their callers still get an object.
TCustomRVData* TRVSubData::GetParentData() const { return MainRVData ? MainRVData->GetAbsoluteRootData() : nullptr; }
TCustomRVData* TRVSubData::GetRootData() { return MainRVData ? MainRVData->GetAbsoluteRootData() : this; }
TCustomRVData* TRVSubData::GetAbsoluteParentData() const {
  return MainRVData ? MainRVData->GetAbsoluteRootData() : nullptr;
}
TCustomRVData* TRVSubData::GetAbsoluteRootData() { return MainRVData ? MainRVData->GetAbsoluteRootData() : this; }

// Creates the list on first demand. With AllowCreate false the result may be null, so a mere
// lookup leaves an unnumbered document without a list.
TRVSeqList* TRVSubData::GetSeqList(bool AllowCreate) {
  if (!FSeqList && AllowCreate) {
    FSeqList = std::make_unique<TRVSeqList>();
    // Points at the same counter object that GetMarkers hands to the marker list, so both lists of
    // this document share it and the main document's counter is not involved.
    FSeqList->NumberingCount = &FNumberings;
  }
  return FSeqList.get();
}

TRVMarkerList* TRVSubData::GetMarkers(bool AllowCreate) {
  if (!FMarkers && AllowCreate) {
    FMarkers = std::make_unique<TRVMarkerList>();
    FMarkers->NumberingCount = &FNumberings;
  }
  return FMarkers.get();
}

void TRVSubData::DestroySeqList() { FSeqList.reset(); }
void TRVSubData::DestroyMarkers() { FMarkers.reset(); }

// The colour is asked of the owner: a plain note passes on the main document's colour, a sidenote
// may answer with its box background.
TColor TRVSubData::GetColor() { return FOwner ? FOwner->GetSubDocColor() : clNone; }

// A note inside this document forwards the call to its own text in turn, so the whole nesting
// follows the container undo item.
void TRVSubData::MovingToUndoList(TObject* AContainerUndoItem) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this, AContainerUndoItem);
}

void TRVSubData::MovingFromUndoList() {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingFromUndoList(i, this);
}

// Old content goes first, so after a failed read it is not restored. When clearing fails and
// RVRethrowUnlessDataError returns instead of throwing, the result is false and the stream has not
// been read.
bool TRVSubData::LoadRVFFromStream(TStream* Stream, TColor& Color, TObject* Background, TRVLayoutInfo* Layout) {
  try {
    Clear();
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
  return InsertRVFFromStream(Stream, 0, Color, Background, Layout, false);
}

// The colour read from the stream lands in a local and is dropped; a note's colour comes from
// GetColor.
bool TRVSubData::LoadRVFFromStream(TStream* Stream) {
  TColor color = clNone;
  return LoadRVFFromStream(Stream, color, nullptr, nullptr);
}

bool TRVSubData::SaveRVFToStream(TStream* Stream, bool Root) {
  return SaveRVFToStreamEx(Stream, rvfss_Full, clNone, nullptr, nullptr, Root, nullptr);
}

// An owner that is not a note, or no owner at all, gives an empty string.
TRVUnicodeString TRVNoteData::NoteText() const {
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(GetOwner());
  return note ? note->GetNoteText() : TRVUnicodeString();
}

// ---- notes ----------------------------------------------------------------------------------------

namespace {

// Takes the absolute root, so a note created in a table cell is linked to the top document and not
// to the cell.
TCustomRVData* MainOf(TCustomRVData* ARVData) { return ARVData ? ARVData->GetAbsoluteRootData() : nullptr; }

}  // namespace

// The document exists from construction on, and the other methods use FDocument without testing it
// for null.
TCustomRVNoteItemInfo::TCustomRVNoteItemInfo(TCustomRVData* ARVData) : TRVSeqItemInfo(ARVData) {
  FDocument = std::make_unique<TRVNoteData>(this, MainOf(ARVData));
}

// The sequence name given here is provisional: the footnote, endnote, sidenote and text box
// constructors replace it with their own.
TCustomRVNoteItemInfo::TCustomRVNoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset)
    : TRVSeqItemInfo(ARVData, u"@note@", rvseqDecimal, ATextStyleNo, AStartFrom, AReset) {
  FDocument = std::make_unique<TRVNoteData>(this, MainOf(ARVData));
}

TCustomRVNoteItemInfo::~TCustomRVNoteItemInfo() = default;

// A null Value leaves the nested document's main link as it was; only a real parent replaces it.
void TCustomRVNoteItemInfo::SetParentRVData(TCustomRVData* Value) {
  TRVSeqItemInfo::SetParentRVData(Value);
  if (Value) FDocument->MainRVData = Value->GetAbsoluteRootData();
}

TColor TCustomRVNoteItemInfo::GetSubDocColor() {
  TCustomRVData* main = FDocument->MainRVData;
  return main ? main->GetColor() : clNone;
}

// The nested document is copied by saving it to memory and loading it back, which gives this note
// items of its own instead of sharing the source's. A source that is not a note leaves the text
// alone, and only the inherited assignment runs.
void TCustomRVNoteItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TCustomRVNoteItemInfo*>(Source); src && src != this) {
    TMemoryStream ms;
    src->FDocument->SaveRVFToStream(&ms, false);
    // Saving leaves the position at the end of the stream; without the rewind the load would find
    // nothing to read.
    ms.SetPosition(0);
    FDocument->LoadRVFFromStream(&ms);
  }
  TRVSeqItemInfo::Assign(Source);
}

void TCustomRVNoteItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  TRVSeqItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
  FDocument->MovingToUndoList(AContainerUndoItem);
}

void TCustomRVNoteItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  TRVSeqItemInfo::MovingFromUndoList(ItemNo, ARVData);
  FDocument->MovingFromUndoList();
}

// The note's text uses the main document's style sheet, so its items must report their styles as
// well; otherwise a style used only inside notes would count as unused.
void TCustomRVNoteItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  TRVSeqItemInfo::MarkStylesInUse(Data);
  for (int i = 0; i < FDocument->ItemCount(); ++i) FDocument->GetItem(i)->MarkStylesInUse(Data);
}

// Must reach the same items as MarkStylesInUse, so that style numbers in the note's text are
// adjusted along with those of the label.
void TCustomRVNoteItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
  TRVSeqItemInfo::UpdateStyles(Data);
  for (int i = 0; i < FDocument->ItemCount(); ++i) FDocument->GetItem(i)->UpdateStyles(Data);
}

// Without Recursive only the note's own measures are converted and the items of its text keep
// their old units.
void TCustomRVNoteItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) {
  TRVSeqItemInfo::ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  if (Recursive)
    for (int i = 0; i < FDocument->ItemCount(); ++i)
      FDocument->GetItem(i)->ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
}

namespace {

// A null pointer or an object of another type counts as no restriction, so the text is then
// written with its brackets.
bool OnlyTextWanted(TObject* SavingData) {
  auto* data = dynamic_cast<TRVTextSavingData*>(SavingData);
  return data && data->TextOnly;
}

}  // namespace

// Works on a private copy of the four settings, so saving the nested text leaves the caller's
// object unchanged. With no settings given, the defaults of TRVTextSavingData apply. A failed save
// gives an empty string.
TRVUnicodeString TCustomRVNoteItemInfo::DocumentPlainText(TObject* SavingData) const {
  TRVTextSavingData data;
  if (auto* given = dynamic_cast<TRVTextSavingData*>(SavingData)) {
    data.LineWidth = given->LineWidth;
    data.TextOnly = given->TextOnly;
    data.ForANSI = given->ForANSI;
    data.Path = given->Path;
  }
  TMemoryStream m;
  if (!FDocument->DoSaveTextToStreamW(&m, /*SelectionOnly=*/false, data, /*Root=*/false)) return {};
  // The stream holds two bytes for each UTF-16 unit: 10 bytes make a string of 5 units. The copy
  // is skipped for an empty text, where there may be no buffer to read from.
  TRVUnicodeString text(static_cast<std::size_t>(m.GetSize() / 2), u'\0');
  if (!text.empty()) std::memcpy(text.data(), m.Memory(), text.size() * 2);
  return text;
}

// A note whose text is "abc" gives " [abc]", and a text box gives "[abc]" because it overrides the
// opening.
TRVUnicodeString TCustomRVNoteItemInfo::AsText(TCustomRVData*, int, const TRVUnicodeString&, TObject* SavingData) {
  if (OnlyTextWanted(SavingData)) return {};
  return PlainTextOpening() + DocumentPlainText(SavingData) + u"]";
}

// Only the label goes into the running text: an endnote numbered iv gives "[iv]".
TRVUnicodeString TRVEndnoteItemInfo::AsText(TCustomRVData*, int, const TRVUnicodeString&, TObject* SavingData) {
  if (OnlyTextWanted(SavingData)) return {};
  return u"[" + GetText() + u"]";
}

bool TCustomRVNoteItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
  if (PropName == "format") {
    FormatString = Value;
    return true;
  }
  return TRVSeqItemInfo::SetExtraCustomProperty(PropName, Value);
}

// Has to equal the number of lines SaveRVFExtraProperties writes, because SaveRVF puts it into the
// record's line count before the lines themselves. The test for an empty format must therefore be
// the same in both.
int TCustomRVNoteItemInfo::GetRVFExtraPropertyCount() {
  return TRVSeqItemInfo::GetRVFExtraPropertyCount() + (FormatString.empty() ? 0 : 1);
}

void TCustomRVNoteItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TRVSeqItemInfo::SaveRVFExtraProperties(Stream);
  if (!FormatString.empty()) WriteRVFExtraCustomStrProperty(Stream, "format", FormatString);
}

// These answers are fixed for notes and do not consult the base class. Sidenotes inherit them, so
// they too report themselves as not floating; RVItemHoldsNote relies on rvbpIsNote.
bool TCustomRVNoteItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpFloating: return false;
    case rvbpKeepWithPrior:
    case rvbpIsNote:
    case rvbpHasSubRVData: return true;
    default: return TRVSeqItemInfo::GetBoolValue(Prop);
  }
}

void TCustomRVNoteItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo,
                                    const TRVUnicodeString& Name, TRVMultiDrawItemPart*, bool ForceSameAsPrev,
                                    const TRVScreenAndDevice*) {
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  // Without root properties the text is written as hex, which needs no binary-capable stream.
  const bool binary = rp && rp->RVFOptions.Contains(rvfoSaveBinary);
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  // The note text first, so that a failure writes nothing of the record.
  TMemoryStream text;
  if (!FDocument->SaveRVFToStream(&text, false)) throw EWriteError("Stream write error");
  const int extra = GetRVFExtraPropertyCount() + GetBoxPropertyCount();
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string(extra + 8) + " " +
                           RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " " +
                           (binary ? "2" : "0") + " " + EncodeRVFStringField(pchars, Tag) + " " +
                           std::to_string(static_cast<int>(VAlign)));
  WriteLabelPropertyLines(Stream, ARVData);
  WriteRVFLine(Stream, Reset ? "1" : "0");
  WriteRVFLine(Stream, std::to_string(StartFrom));
  WriteRVFLine(Stream, EncodeRVFString(Name));
  // The extras must stand between the name and the text, since the reader takes whatever line
  // comes last as the text.
  SaveRVFExtraProperties(Stream);
  SaveBoxProperties(Stream);
  if (binary)
    WriteStreamWithSize(&text, Stream);
  else
    WriteRVFLine(Stream, StreamToHex(&text));
}

bool TCustomRVNoteItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                        int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                        TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const TRVCodePage cp = st ? st->DefCodePage : 0;
  if (ReadType == 2 && LineNo == LineCount - 2) ReadMode = rmBeforeBinary;
  if (LineNo == LineCount - 1 && LineNo >= 7) {
    TMemoryStream ms;
    if (ReadType == 2) {
      if (!s.empty()) ms.WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
      ms.SetPosition(0);
    } else if (!HexToStream(s, &ms)) {
      return false;
    }
    // The link is set before loading because the items being read ask this document for its root,
    // and through it for the styles.
    FDocument->MainRVData = ARVData ? ARVData->GetAbsoluteRootData() : nullptr;
    FDocument->State.Include(rvstLoadingAsSubDoc);
    const bool ok = FDocument->LoadRVFFromStream(&ms);
    FDocument->State.Exclude(rvstLoadingAsSubDoc);
    return ok;
  }
  switch (LineNo) {
    case 0:
    case 1:
    case 2:
    case 3: return ReadLabelPropertyLine(LineNo, s, ARVData, UTF8Strings, AssStyleNameUsed);
    // Anything but "0" counts as a reset, an empty line included.
    case 4: Reset = s != "0"; return true;
    case 5: {
      int v = 0;
      // A line that is not a number keeps the current start value and does not fail the record; a
      // number first passes through BoundedStart.
      if (TryStrToInt(AsciiToUnicode(s), v)) StartFrom = TRVListLevel::BoundedStart(v);
      return true;
    }
    case 6:
      Name = DecodeRVFString(s, UTF8Strings, cp);
      SetParentRVData(ARVData);
      return true;
    default:
      // The record's lines are the note's own: the lines the sequence and label read are not in it.
      // NOLINTNEXTLINE(bugprone-parent-virtual-call)
      return TCustomRVItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                                            UTF8Strings, AssStyleNameUsed);
  }
}

// StyleNo is written as the first field of the saved record, so it decides which kind of item the
// record stands for.
TRVFootnoteItemInfo::TRVFootnoteItemInfo(TCustomRVData* ARVData) : TCustomRVNoteItemInfo(ARVData) {
  StyleNo = ItemKindFootnote;
  SeqName = u"@footnote@";
}

TRVFootnoteItemInfo::TRVFootnoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset)
    : TCustomRVNoteItemInfo(ARVData, ATextStyleNo, AStartFrom, AReset) {
  StyleNo = ItemKindFootnote;
  SeqName = u"@footnote@";
}

// The numbering format belongs to the style sheet and not to the single note, and SetNumberType
// does nothing for this class. Decimal is used only while no style sheet can be reached.
int TRVFootnoteItemInfo::GetNumberType() const {
  TRVStyle* st = GetRVStyle();
  return st ? st->FootnoteNumbering : rvseqDecimal;
}

TRVEndnoteItemInfo::TRVEndnoteItemInfo(TCustomRVData* ARVData) : TCustomRVNoteItemInfo(ARVData) {
  StyleNo = ItemKindEndnote;
  SeqName = u"@endnote@";
}

TRVEndnoteItemInfo::TRVEndnoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset)
    : TCustomRVNoteItemInfo(ARVData, ATextStyleNo, AStartFrom, AReset) {
  StyleNo = ItemKindEndnote;
  SeqName = u"@endnote@";
}

// Follows the style sheet like the footnote's version, but falls back to lower-case roman.
int TRVEndnoteItemInfo::GetNumberType() const {
  TRVStyle* st = GetRVStyle();
  return st ? st->EndnoteNumbering : rvseqLowerRoman;
}

// ---- where notes may go -----------------------------------------------------------------------------

bool RVIsInNoteText(TCustomRVData* Data) {
  // Tests the nested document's owner first and the root's flag second. Text owned by a sidenote
  // or text box fails the first test, so for it the flag alone decides.
  if (!Data) return false;
  // A footnote's or an endnote's text; a text box or a sidenote may hold notes in files.
  if (auto* text = dynamic_cast<TRVNoteData*>(Data->GetNoteText()))
    if (dynamic_cast<TRVFootnoteItemInfo*>(text->GetOwner()) || dynamic_cast<TRVEndnoteItemInfo*>(text->GetOwner()))
      return true;
  TRVDataRootProperties* rp = Data->GetRootProperties();
  return rp && rp->HoldsNoteText;
}

bool RVNoteTextStart(TCustomRVData* Data, int& ItemNo, int& Offs) {
  // On a false result ItemNo and Offs are left untouched, so callers must test the result before
  // using them.
  if (!Data || Data->ItemCount() == 0 || Data->GetItem(0)->StyleNo != ItemKindNoteReference) return false;
  ItemNo = 0;
  Offs = Data->GetOffsAfterItem(0);
  // Item 1 must exist before it is examined, must be text, and must continue the number's line.
  // For a number followed by " See", the position is item 1, one past its start, just before the
  // S; for "See" without a space it stays after item 0.
  if (Data->ItemCount() > 1 && Data->GetItem(1)->StyleNo >= 0 && !Data->IsFromNewLine(1) &&
      Data->GetItemTextW(1).starts_with(u" ")) {
    ItemNo = 1;
    Offs = Data->GetOffsBeforeItem(1) + 1;
  }
  return true;
}

// Searches depth first and stops at the first note. An item that is itself a note answers at once,
// without a look into its text. A null item gives false.
bool RVItemHoldsNote(TCustomRVItemInfo* Item) {
  if (!Item) return false;
  if (Item->GetBoolValue(rvbpIsNote)) return true;
  // Carries the position of the walk from one GetSubRVData call to the next, so it has to outlive
  // the loop; each level of the recursion has its own.
  std::unique_ptr<TRVStoreSubRVData> State;
  for (TCustomRVData* Sub = Item->GetSubRVData(State, rvdFirst); Sub; Sub = Item->GetSubRVData(State, rvdNext, Sub)) {
    TCustomRVData* Doc = Sub->GetRVData();
    for (int i = 0; i < Doc->ItemCount(); ++i)
      if (RVItemHoldsNote(Doc->GetItem(i))) return true;
  }
  return false;
}

// ---- note references -------------------------------------------------------------------------------

namespace {

// The number a reference made for ARVData shows: its note's inside a note's text (also in a table
// of it); in an editor's document, what the editor's root says (the page-layout editor's note
// editors hold a note's text and are told its number).
TRVUnicodeString NoteTextOf(TCustomRVData* ARVData) {
  if (!ARVData) return {};
  if (auto* nd = dynamic_cast<TRVNoteData*>(ARVData->GetNoteText())) return nd->NoteText();
  if (TRVDataRootProperties* rp = ARVData->GetRootProperties()) return rp->NoteText;
  return {};
}

}  // namespace

// The base class receives the number known at this moment. It is not updated by itself later:
// ShowNoteNumber brings it up to date once the note has been numbered.
TRVNoteReferenceItemInfo::TRVNoteReferenceItemInfo(TCustomRVData* ARVData, int ATextStyleNo)
    : TRVLabelItemInfo(ARVData, ATextStyleNo, NoteTextOf(ARVData)) {
  StyleNo = ItemKindNoteReference;
  FParentRVData = ARVData;
}

// Looks at the direct parent only. A parent that is not a TRVSubData gives null, even where
// NoteTextOf would still find the number through GetNoteText.
TCustomRVNoteItemInfo* TRVNoteReferenceItemInfo::FindOwnerNote() const {
  auto* sub = dynamic_cast<TRVSubData*>(FParentRVData);
  return sub ? dynamic_cast<TCustomRVNoteItemInfo*>(sub->GetOwner()) : nullptr;
}

void TRVNoteReferenceItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo,
                                       const TRVUnicodeString& Name, TRVMultiDrawItemPart*, bool ForceSameAsPrev,
                                       const TRVScreenAndDevice*) {
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  // The 5 fixed lines are four label lines and the name; extra properties follow them. The
  // constant 0 field is there because a reference has no binary part.
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string(GetRVFExtraPropertyCount() + 5) + " " +
                           RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " 0 " +
                           EncodeRVFStringField(pchars, Tag) + " " + std::to_string(static_cast<int>(VAlign)));
  // The text is the owning note's number and is not stored.
  WriteLabelPropertyLines(Stream, ARVData);
  WriteRVFLine(Stream, EncodeRVFString(Name));
  SaveRVFExtraProperties(Stream);
}

bool TRVNoteReferenceItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType,
                                           int LineNo, int LineCount, TRVUnicodeString& Name,
                                           TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
                                           bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  switch (LineNo) {
    case 0:
    case 1:
    case 2:
    case 3: return ReadLabelPropertyLine(LineNo, s, ARVData, UTF8Strings, AssStyleNameUsed);
    case 4:
      Name = DecodeRVFString(s, UTF8Strings, st ? st->DefCodePage : 0);
      // The number is taken from the document the reference is read into, so one pasted into
      // another note shows that note's number.
      FParentRVData = ARVData;
      SetText(NoteTextOf(ARVData));
      return true;
    default:
      // The record's lines are the note's own: the lines the sequence and label read are not in it.
      // NOLINTNEXTLINE(bugprone-parent-virtual-call)
      return TCustomRVItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                                            UTF8Strings, AssStyleNameUsed);
  }
}

// Looks only at the items directly in Data and does not descend into tables. A null Data gives
// false.
bool ShowNoteNumber(TCustomRVData* Data, const TRVUnicodeString& Number) {
  bool changed = false;
  // Comparing before setting keeps the result false when each reference already shows Number, so
  // the caller can skip further work.
  for (int i = 0; Data && i < Data->ItemCount(); ++i)
    if (auto* ref = dynamic_cast<TRVNoteReferenceItemInfo*>(Data->GetItem(i)); ref && ref->GetText() != Number) {
      ref->SetText(Number);
      changed = true;
    }
  return changed;
}

// Asks the owning note for its present label instead of using the text kept in the reference, so
// an outdated reference still exports the right number. In a text box this gives "?".
TRVUnicodeString TRVNoteReferenceItemInfo::AsText(TCustomRVData*, int, const TRVUnicodeString&, TObject*) {
  TCustomRVNoteItemInfo* note = FindOwnerNote();
  return note ? note->GetNoteText() : TRVUnicodeString();
}

// ---- sidenotes and text boxes ---------------------------------------------------------------------

TRVSidenoteItemInfo::TRVSidenoteItemInfo(TCustomRVData* ARVData) : TCustomRVNoteItemInfo(ARVData) {
  StyleNo = ItemKindSidenote;
  SeqName = u"@Sidenote@";
}

TRVSidenoteItemInfo::TRVSidenoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset)
    : TCustomRVNoteItemInfo(ARVData, ATextStyleNo, AStartFrom, AReset) {
  StyleNo = ItemKindSidenote;
  SeqName = u"@Sidenote@";
}

int TRVSidenoteItemInfo::GetNumberType() const {
  TRVStyle* st = GetRVStyle();
  return st ? st->SidenoteNumbering : rvseqLowerAlpha;
}

// A source that is a plain note has no box, so this item's box settings stay as they are and only
// the note part is copied.
void TRVSidenoteItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVSidenoteItemInfo*>(Source)) {
    BoxProperties.Assign(&src->BoxProperties);
    BoxPosition.Assign(&src->BoxPosition);
  }
  TCustomRVNoteItemInfo::Assign(Source);
}

// The box measures belong to the item itself, so they are converted whether or not Recursive is
// set.
void TRVSidenoteItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) {
  TCustomRVNoteItemInfo::ConvertToDifferentUnits(NewUnits, ARVStyle, Recursive);
  BoxProperties.ConvertToDifferentUnits(NewUnits, ARVStyle);
  BoxPosition.ConvertToDifferentUnits(NewUnits, ARVStyle);
}

// A box without a background of its own shows the main document's colour.
TColor TRVSidenoteItemInfo::GetSubDocColor() {
  if (BoxProperties.Background.Color != clNone) return BoxProperties.Background.Color;
  return TCustomRVNoteItemInfo::GetSubDocColor();
}

// The first part that accepts the property ends the search, so a number known to the box never
// reaches the note. The getter below must ask in the same order to return what was set.
bool TRVSidenoteItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  return BoxProperties.SetExtraIntPropertyEx(Prop, Value) || BoxPosition.SetExtraIntPropertyEx(Prop, Value) ||
         TCustomRVNoteItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVSidenoteItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  return BoxProperties.GetExtraIntPropertyEx(Prop, Value) || BoxPosition.GetExtraIntPropertyEx(Prop, Value) ||
         TCustomRVNoteItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

TRVReformatType TRVSidenoteItemInfo::GetExtraIntPropertyReformat(int Prop) {
  // Picks the part by number: 505 is answered by the position, 610 by the box, and 510 falls
  // through to the note. A property added to either part needs its range widened here.
  if (Prop >= 500 && Prop <= 509) return BoxPosition.GetExtraIntPropertyReformat(Prop);
  if (Prop >= 600 && Prop <= 622) return BoxProperties.GetExtraIntPropertyReformat(Prop);
  return TCustomRVNoteItemInfo::GetExtraIntPropertyReformat(Prop);
}

bool TRVSidenoteItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
  return BoxProperties.SetExtraCustomProperty(PropName, Value) || BoxPosition.SetExtraCustomProperty(PropName, Value) ||
         TCustomRVNoteItemInfo::SetExtraCustomProperty(PropName, Value);
}

// Enters the record's line count, so it has to match what SaveBoxProperties writes. With 3 changed
// box and 2 changed position properties and no other extras, the record has 13 lines.
int TRVSidenoteItemInfo::GetBoxPropertyCount() {
  return BoxProperties.GetChangedPropertyCount() + BoxPosition.GetChangedPropertyCount();
}

void TRVSidenoteItemInfo::SaveBoxProperties(TStream* Stream) {
  BoxProperties.SaveRVFExtraProperties(Stream);
  BoxPosition.SaveRVFExtraProperties(Stream);
}

// Runs after the sidenote constructor, so these values replace the sidenote's kind and sequence
// name.
TRVTextBoxItemInfo::TRVTextBoxItemInfo(TCustomRVData* ARVData) : TRVSidenoteItemInfo(ARVData) {
  StyleNo = ItemKindTextBox;
  SeqName = u"@TextBox@";
}

// The text style argument is ignored and 0 is passed on, as a text box shows no number that could
// be styled.
TRVTextBoxItemInfo::TRVTextBoxItemInfo(TCustomRVData* ARVData, int, int AStartFrom, bool AReset)
    : TRVSidenoteItemInfo(ARVData, 0, AStartFrom, AReset) {
  StyleNo = ItemKindTextBox;
  SeqName = u"@TextBox@";
}

bool TRVTextBoxItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  if (Prop == rvbpDocXOnlyBeforeAfter || Prop == rvbpPlaceholder) return true;
  return TRVSidenoteItemInfo::GetBoolValue(Prop);
}

// ---- finding notes ----------------------------------------------------------------------------------

TCustomRVNoteItemInfo* FindNoteIf(TCustomRVData* RVData, TCustomRVNoteItemInfo* AfterNote, bool AllowHidden,
                                  const std::function<bool(TCustomRVNoteItemInfo*)>& IsOfClass) {
  // Asks for the list without creating it, so searching a document that has no sequences changes
  // nothing in it.
  TRVSeqList* list = RVData ? RVData->GetSeqList(false) : nullptr;
  if (!list) return nullptr;
  int i = 0;
  if (AfterNote) {
    i = list->IndexOf(AfterNote);
    // A starting note that is not in this list ends the search; going on from the beginning would
    // make a loop over successive notes start over.
    if (i < 0) return nullptr;
    ++i;
  }
  for (; i < list->Count(); ++i) {
    // The list also holds sequence items that are not notes; the cast skips them before IsOfClass
    // is called, so the predicate never gets null.
    auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(list->Items(i));
    if (!note || !IsOfClass(note)) continue;
    if (note->Hidden && !AllowHidden) continue;
    return note;
  }
  return nullptr;
}
