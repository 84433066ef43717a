/*
 * Turns page numbers and page counts into text for the screen, for printing and for RTF and DOCX
 * fields. The common base holds the number format in NumberType, formats numbers with it, exposes
 * it as extra property 600 and names it in field instructions. The two item kinds add their own
 * placeholder, field keyword and value. RTF output is one complete field, while DOCX output comes
 * in three parts that must be called in order: before the run, the run text, after the run.
 */
#include "engine/document/RVFieldItems.h"

#include "engine/document/CustomRVData.h"
#include "engine/document/RVNumbering.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVRTFFuncs.h"

// The default type reads the same as plain decimal here; the two differ only when saved, where the
// default writes neither a field switch nor an RVF property. With 7, the dash type gives "- 7 -".
// A value outside the enumeration gives empty text.
TRVUnicodeString TCustomRVPageNumberItemInfo::GetNumberText(int N) const {
  switch (NumberType) {
    case rvpntDefault:
    case rvpntDecimal: return RVNumberText(N, rvntDecimal);
    case rvpntDecimalDash: return u"- " + RVNumberText(N, rvntDecimal) + u" -";
    case rvpntLowerAlpha: return RVNumberText(N, rvntLowerAlpha);
    case rvpntUpperAlpha: return RVNumberText(N, rvntUpperAlpha);
    case rvpntLowerRoman: return RVNumberText(N, rvntLowerRoman);
    case rvpntUpperRoman: return RVNumberText(N, rvntUpperRoman);
    default: return {};
  }
}

void TCustomRVPageNumberItemInfo::Assign(TPersistent* Source) {
  // The cast also fails for a null Source or another item type; NumberType then keeps its value,
  // and the base still gets the call to copy what it can.
  if (auto* src = dynamic_cast<TCustomRVPageNumberItemInfo*>(Source)) NumberType = src->NumberType;
  TCustomRVFieldItemInfo::Assign(Source);
}

bool TCustomRVPageNumberItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  return Prop == rvbpIsPrintField || TCustomRVFieldItemInfo::GetBoolValue(Prop);
}

bool TCustomRVPageNumberItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  return Prop == rvbpHasPrintingWidth || TCustomRVFieldItemInfo::GetBoolValueEx(Prop, ARVStyle);
}

void TCustomRVPageNumberItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  TCustomRVFieldItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
  // Reported after the base has done its part. The item itself is passed here, while the way back
  // from undo reports an item number.
  if (ARVData) ARVData->DoOnDeleteSpecialItem(this, false);
}

void TCustomRVPageNumberItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  TCustomRVFieldItemInfo::MovingFromUndoList(ItemNo, ARVData);
  if (ARVData) ARVData->DoOnAddSpecialItem(ItemNo);
}

bool TCustomRVPageNumberItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop != 600) return TCustomRVFieldItemInfo::SetExtraIntPropertyEx(Prop, Value);
  // The check must come before the cast: the enumeration is one byte wide, so 256 would otherwise
  // wrap to 0 and pass as the default type.
  if (Value < rvpntDefault || Value > rvpntUpperRoman) return false;
  NumberType = static_cast<TRVPageNumberType>(Value);
  return true;
}

bool TCustomRVPageNumberItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  if (Prop != 600) return TCustomRVFieldItemInfo::GetExtraIntPropertyEx(Prop, Value);
  Value = NumberType;
  return true;
}

TRVReformatType TCustomRVPageNumberItemInfo::GetExtraIntPropertyReformat(int Prop) {
  return Prop == 600 ? rvrfNormal : TCustomRVFieldItemInfo::GetExtraIntPropertyReformat(Prop);
}

bool TCustomRVPageNumberItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName,
                                                         const TRVUnicodeString& Value) {
  if (PropName != "pagenumbertype") return TCustomRVFieldItemInfo::SetExtraCustomProperty(PropName, Value);
  int v = 0;
  // Text that is not a number and a number outside the enumeration both give false and leave
  // NumberType alone. "5" selects lower Roman.
  return TryStrToInt(Value, v) && SetExtraIntPropertyEx(600, v);
}

int TCustomRVPageNumberItemInfo::GetRVFExtraPropertyCount() {
  // The condition has to stay the same as in SaveRVFExtraProperties, so that the count equals the
  // number of properties written.
  return TCustomRVFieldItemInfo::GetRVFExtraPropertyCount() + (NumberType != rvpntDefault ? 1 : 0);
}

void TCustomRVPageNumberItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TCustomRVFieldItemInfo::SaveRVFExtraProperties(Stream);
  if (NumberType != rvpntDefault) WriteRVFExtraCustomIntProperty(Stream, "pagenumbertype", NumberType);
}

TRVAnsiString TCustomRVPageNumberItemInfo::FieldSwitch(const char* Escape) const {
  static const char* const names[] = {"", "Arabic", "ArabicDash", "alphabetic", "ALPHABETIC", "roman", "ROMAN"};
  // The default type has no switch, and the upper bound keeps the index inside the seven names.
  // The names follow the order of the enumerators: type 5 picks "roman", type 6 "ROMAN".
  if (NumberType < 1 || NumberType > 6) return {};
  return TRVAnsiString(" ") + Escape + "* " + names[NumberType];
}

static bool HiddenOr(const TRVNonTextItemInfo* Item, bool HiddenParent) { return Item->Hidden || HiddenParent; }

static void WriteField(TStream* Stream, bool Hidden, const TRVAnsiString& Field) {
  // The braces form an RTF group, which keeps the hidden attribute \v from spreading to the text
  // after the field.
  WriteRVFAnsi(Stream, Hidden ? "{\\v" + Field + "}" : Field);
}

// An RTF field of the instruction with its switch, and its result as RTF text.
static void WriteRTFField(TStream* Stream, bool Hidden, const char* Instruction, const TRVAnsiString& Switch,
                          const TRVAnsiString& Result) {
  // The instruction carries a doubled backslash in the stream, because a single one would start an
  // RTF control symbol instead of reaching the field as text.
  WriteField(Stream, Hidden,
             "{\\field\\fldedit{\\*\\fldinst {" + TRVAnsiString(Instruction) + " " + Switch +
                 " \\\\* MERGEFORMAT }}{\\fldrslt {" + Result + "}}}");
}

// The opening of a simple DOCX field of the instruction with its switch.
static void WriteOOXMLFieldStart(TStream* Stream, const char* Instruction, const TRVAnsiString& Switch) {
  // XML needs no escape for a backslash, so the switch has a single one here. The element is left
  // open, and SaveOOXMLAfterRun has to close it.
  WriteRVFAnsi(Stream, "<w:fldSimple w:instr=\" " + TRVAnsiString(Instruction) + " " + Switch + " \\* MERGEFORMAT \">");
}

// ---- page number ----

TRVPageNumberItemInfo::TRVPageNumberItemInfo(TCustomRVData* ARVData) : TCustomRVPageNumberItemInfo(ARVData) {
  StyleNo = ItemKindPageNumber;
  // The text is set after StyleNo and serves as the label's initial content; the number itself is
  // produced later by the text methods.
  SetText(u"{p}");
}

TRVPageNumberItemInfo::TRVPageNumberItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, int ATextStyleNo)
    : TRVPageNumberItemInfo(ARVData) {
  NumberType = ANumberType;
  SetTextStyleNo(ATextStyleNo);
}

TRVUnicodeString TRVPageNumberItemInfo::GetTextForPrinting(TCustomRVData*, TRVDrawLineInfo*, int DispPageNo, int) {
  return GetNumberText(DispPageNo);
}

// The page is not known on screen, so 14 stands in for it in the chosen format: "- 14 -" for the
// dash type, "xiv" for lower Roman.
TRVUnicodeString TRVPageNumberItemInfo::GetDisplayText(TCustomRVData*) { return GetNumberText(14); }

void TRVPageNumberItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData*, TRVRTFDocType,
                                    bool HiddenParent) {
  // The document's style is preferred, and the item's own is used when there is no document. With
  // neither, code page 0 is passed to the encoder.
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  WriteRTFField(Stream, HiddenOr(this, HiddenParent), "PAGE", FieldSwitch("\\\\"),
                RTFEncodeText(GetNumberText(1), st ? st->DefCodePage : 0, false));
}

void TRVPageNumberItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteOOXMLFieldStart(Stream, "PAGE", FieldSwitch("\\"));
}

void TRVPageNumberItemInfo::SaveOOXML(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  // The stored result is the text for page 1; a word processor replaces it when it updates the
  // PAGE field.
  WriteRVFAnsi(Stream, "<w:t>" + OOXMLEncodeText(GetNumberText(1)) + "</w:t>");
}

void TRVPageNumberItemInfo::SaveOOXMLAfterRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteRVFAnsi(Stream, "</w:fldSimple>");
}

// ---- page count ----

TRVPageCountItemInfo::TRVPageCountItemInfo(TCustomRVData* ARVData) : TCustomRVPageNumberItemInfo(ARVData) {
  StyleNo = ItemKindPageCount;
  SetText(u"{P}");
}

TRVPageCountItemInfo::TRVPageCountItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, int ATextStyleNo)
    : TRVPageCountItemInfo(ARVData) {
  NumberType = ANumberType;
  SetTextStyleNo(ATextStyleNo);
}

TRVUnicodeString TRVPageCountItemInfo::GetTextForPrinting(TCustomRVData*, TRVDrawLineInfo*, int, int PageCount) {
  return IntToStr(PageCount);
}

// The placeholder is the same for each number format, unlike that of the page number.
TRVUnicodeString TRVPageCountItemInfo::GetDisplayText(TCustomRVData*) { return u"00"; }

void TRVPageCountItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData* SavingData,
                                   TRVRTFDocType, bool HiddenParent) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  // The result uses the page count from the saving data, or 1 when there is none. With a count of
  // 12 and upper Roman, the field shows XII until it is updated.
  WriteRTFField(Stream, HiddenOr(this, HiddenParent), "NUMPAGES", FieldSwitch("\\\\"),
                RTFEncodeText(GetNumberText(SavingData ? SavingData->PageCount : 1), st ? st->DefCodePage : 0,
                              /*DuplicateUnicode=*/false));
}

void TRVPageCountItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteOOXMLFieldStart(Stream, "NUMPAGES", FieldSwitch("\\"));
}

void TRVPageCountItemInfo::SaveOOXML(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData* SavingData, bool) {
  WriteRVFAnsi(Stream, "<w:t>" + OOXMLEncodeText(GetNumberText(SavingData ? SavingData->PageCount : 1)) + "</w:t>");
}

void TRVPageCountItemInfo::SaveOOXMLAfterRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteRVFAnsi(Stream, "</w:fldSimple>");
}
