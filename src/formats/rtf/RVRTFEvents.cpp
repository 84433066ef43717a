// Text runs and document events of the RTF reader: collecting text with its position, paragraph
// and line marks, page breaks, notes, headers and footers, hidden text, marker updates.
//
// Text is collected in one of two buffers, 8-bit (Text, in the document code page) or UTF-16
// (TextW), never both: adding to one flushes the other first, unless the reader joins mixed runs
// (JoinMixedRuns), where 8-bit text that continues its paragraph is converted onto the end of
// TextW when a Unicode character or the run's end comes. A run is reported with the position
// that was pending when it began, so the builder learns from each run whether it continues the
// paragraph, starts a new line or starts a new paragraph.
#include "engine/foundation/RVError.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"

TRVRTFErrorCode TRVRTFReader::AppendChar(unsigned char ch, bool FullNestingUpdate, bool UpdateNesting) {
  if (UpdateNesting && ParaTableLevel() != CurrentNestingLevel) UpdateTableNesting(FullNestingUpdate);
  if (SkipHiddenText && FRTFState->CharProps()->FHidden) return rtf_ec_OK;
  if (TabAsSeparateChar && ch == 9) {
    TRVRTFErrorCode ec = AppendChar(0, false, false);
    if (ec != rtf_ec_OK) return ec;
    Text.assign(1, '\t');
    return AppendChar(0, false, false);
  }
  if (ch == 0 || ch == 10 || ch == 13) {
    TRVRTFPosition mark = ch == 10 ? rtf_ts_NewPara : ch == 13 ? rtf_ts_NewLine : rtf_ts_ContinuePara;
    if (!TextW.empty() && Text.empty()) {
      const TRVRTFErrorCode ec = AppendUnicodeChar(0);
      if (ec != rtf_ec_OK) return ec;
    }
    const TRVRTFErrorCode ec = FlushText(Position, mark);
    if (ec != rtf_ec_OK) return ec;
    // A flush that reported nothing keeps the pending position (FlushText gives it back in mark).
    Position = mark;
    return rtf_ec_OK;
  }
  if (!TextW.empty() && !(JoinMixedRuns && Position == rtf_ts_ContinuePara)) {
    const TRVRTFErrorCode ec = AppendChar(0, false, false);
    if (ec != rtf_ec_OK) return ec;
  }
  Text.push_back(static_cast<char>(ch));
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::AppendUnicodeChar(TRVUnicodeChar ch) {
  if (ParaTableLevel() != CurrentNestingLevel) UpdateTableNesting(true);
  if ((SkipHiddenText && FRTFState->CharProps()->FHidden) || !OnNewUnicodeText) return rtf_ec_OK;
  if (!Text.empty()) {
    if (MixTextIntoUnicodeRun()) {
      if (ch != 0) FRunParts.push_back(TextW.size());
    } else {
      const TRVRTFErrorCode ec = AppendChar(0, false, false);
      if (ec != rtf_ec_OK) return ec;
    }
  }
  // The code unit 0 appends nothing: it only brings the table nesting up to date.
  if (ch != 0) TextW.push_back(ch);
  return rtf_ec_OK;
}

bool TRVRTFReader::MixTextIntoUnicodeRun() {
  if (!JoinMixedRuns || Position != rtf_ts_ContinuePara || !OnNewUnicodeText || Text.empty()) return false;
  // The conversion FlushText and the handler of OnNewText would make of the run.
  TRVUnicodeString converted;
  const int font = FRTFState->CharProps()->FFontIndex;
  const TFontCharset charset = font >= 0 && font < FFontTable->Count() ? FFontTable->Get(font)->Charset : 0;
  if (charset == 254 || charset == 77) {
    TRVAnsiString bytes = Text;
    if (charset == 254)
      ConvertOEMText(bytes);
    else
      ConvertMacText(bytes);
    converted = AnsiToUnicode(bytes, GetCurrentCodePage());
  } else {
    converted = AnsiToUnicode(Text, GetCurrentCodePage());
  }
  if (converted.empty()) return false;
  if (!TextW.empty()) FRunParts.push_back(TextW.size());
  TextW += converted;
  Text.clear();
  return true;
}

TRVRTFErrorCode TRVRTFReader::FlushMixedRunParts() {
  if (!MixedRunPending()) return rtf_ec_OK;
  // The last part stays pending: the 8-bit text, or the Unicode characters after the last part
  // begun.
  TRVAnsiString lastBytes;
  TRVUnicodeString lastUnits;
  if (!Text.empty()) {
    lastBytes.swap(Text);
  } else {
    const std::size_t cut = FRunParts.back();
    FRunParts.pop_back();
    lastUnits.assign(TextW, cut);
    TextW.resize(cut);
  }
  TRVRTFPosition mark = rtf_ts_ContinuePara;
  const TRVRTFErrorCode ec = FlushText(Position, mark);
  if (ec != rtf_ec_OK) return ec;
  Position = mark;
  Text.swap(lastBytes);
  TextW.swap(lastUnits);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::FlushText(TRVRTFPosition Pos, TRVRTFPosition& Mark) {
  // The 8-bit end of a mixed run joins it; converted to nothing, it is a run of its own after it.
  if (!Text.empty() && !TextW.empty() && !MixTextIntoUnicodeRun()) {
    TRVAnsiString last;
    last.swap(Text);
    TRVRTFPosition mark = rtf_ts_ContinuePara;
    const TRVRTFErrorCode ec = FlushText(Pos, mark);
    Text.swap(last);
    if (ec != rtf_ec_OK) return ec;
    Pos = rtf_ts_ContinuePara;
  }
  if (!ForceEvenEmptyNewLine && Text.empty() && TextW.empty()) {
    if (Pos == rtf_ts_ContinuePara) return rtf_ec_OK;
    if (Mark == rtf_ts_ContinuePara) {
      // Nothing to report: the pending new line or paragraph survives the flush.
      Mark = Pos;
      return rtf_ec_OK;
    }
  }
  FRTFState->FinalizeParaProps();
  try {
    if (OnNewUnicodeText && !TextW.empty()) {
      OnNewUnicodeText(this, TextW, Pos);
    } else if (OnNewText) {
      const int font = FRTFState->CharProps()->FFontIndex;
      if (!Text.empty() && font >= 0 && font < FFontTable->Count()) {
        const TFontCharset charset = FFontTable->Get(font)->Charset;
        if (charset == 254)
          ConvertOEMText(Text);
        else if (charset == 77)
          ConvertMacText(Text);
      }
      if (!Text.empty() || Pos != rtf_ts_ContinuePara) OnNewText(this, Text, Pos);
    }
  } catch (...) {
    Text.clear();
    TextW.clear();
    FRunParts.clear();
    AfterTableRow = false;
    RVRethrowUnlessDataError();
    return rtf_ec_Aborted;
  }
  Text.clear();
  TextW.clear();
  FRunParts.clear();
  AfterTableRow = false;
  return rtf_ec_OK;
}

void TRVRTFReader::DoUpdateMarker() {
  if (!OnUpdateMarker) return;
  if (FRTFState->Para().HasMarker()) FRTFState->ParaProps()->MarkerProps()->UpdateFrom(*FRTFState->CharProps());
  OnUpdateMarker(this);
}

TRVRTFErrorCode TRVRTFReader::ApplyHidden(int Value) {
  TRVRTFCharProperties& chr = *FRTFState->CharProps();
  const bool hidden = Value != 0;
  if (hidden != chr.FHidden && FRTFState->rds != rdsStyleSheetEntry) {
    ForceEvenEmptyNewLine = hidden;
    // Set at once when nothing is pending, so that the flush below is dropped with hidden text.
    if (hidden && Text.empty() && TextW.empty()) chr.FHidden = true;
    TRVRTFErrorCode ec = rtf_ec_OK;
    if (!AfterTableRow) ec = AppendChar(0, false, false);
    ForceEvenEmptyNewLine = false;
    if (ec != rtf_ec_OK) return ec;
  }
  chr.FHidden = hidden;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoPageBreak() {
  if (OnRequiredPageBreak) {
    const TRVRTFErrorCode ec = AppendChar(0, true, true);
    if (ec != rtf_ec_OK) return ec;
    OnRequiredPageBreak(this);
  }
  FRTFState->ParaProps()->FPageBreakPara = FSpltPgPar;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::StartNote() {
  TRVRTFReaderState& st = *FRTFState;
  if (!OnNote || st.FInNote || st.FHFType != rtf_hf_MainText) {
    st.rds = rdsSkip;
    return rtf_ec_OK;
  }
  const TRVRTFErrorCode ec = EnterNoteText(rtf_ne_Start);
  // The note's text is a story of its own: it does not take the list, indents and alignment of the
  // paragraph its mark stands in, even where the writer gives the note's mark before the note's
  // first paragraph words (office suites write "\chftn" before "\pard": read with the mark's
  // paragraph, a note in a list item would open with that list's number).
  if (ec == rtf_ec_OK) st.ParaProps()->Reset();
  return ec;
}

TRVRTFErrorCode TRVRTFReader::StartShapeText() {
  TRVRTFReaderState& st = *FRTFState;
  FShapeRead = true;
  if (!OnNote || st.FInNote) {
    // No box can be made here (a box inside a note or a box): the text is read where the shape
    // stands. A header or a footer holds boxes as the main text does.
    st.rds = rdsNorm;
    return rtf_ec_OK;
  }
  const TRVRTFErrorCode ec = EnterNoteText(rtf_ne_BoxStart);
  // The box's text is a story of its own: its paragraphs do not take the indents and alignment of
  // the paragraph the shape is anchored in, unless its own words give them.
  if (ec == rtf_ec_OK) st.ParaProps()->Reset();
  return ec;
}

// The text of a note or a text box begins: its anchor is placed, and what follows is read into it
// as a document of its own.
TRVRTFErrorCode TRVRTFReader::EnterNoteText(TRVRTFNoteEventType Event) {
  TRVRTFReaderState& st = *FRTFState;
  const TRVRTFErrorCode ec = AppendChar(0, false, true);
  if (ec != rtf_ec_OK) return ec;
  OnNote(this, Event, Position);
  Position = rtf_ts_NewPara;
  st.rds = rdsNorm;
  st.FFieldCode.clear();
  st.ParaProps()->FInTable = false;
  st.ParaProps()->FNestingLevel = 0;
  st.FInNote = true;
  // The anchor's open tables stay open, without end events, until the note ends.
  CurrentNestingLevel = 0;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::NoteIsEndnote() {
  if (OnNote && FRTFState->FInNote) OnNote(this, rtf_ne_EndNote, Position);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::NoteCharacter() {
  if (!OnNote) return rtf_ec_OK;
  const TRVRTFErrorCode ec = AppendChar(0, false, true);
  if (ec != rtf_ec_OK) return ec;
  FRTFState->FinalizeParaProps();
  OnNote(this, rtf_ne_Character, Position);
  Position = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::StartHeaderFooter(int Dest) {
  static constexpr TRVRTFHeaderFooterType Kinds[] = {rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderL, rtf_hf_FooterL,
                                                     rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderF, rtf_hf_FooterF};
  TRVRTFReaderState& st = *FRTFState;
  if (Dest < 21 || Dest > 28) return rtf_ec_BadTable;
  const TRVRTFHeaderFooterType kind = Kinds[Dest - 21];
  if (FHFRead[kind] || !OnHeaderFooter) {
    if (!FHFRead[kind]) {
      st.FHFType = kind;
      FHFRead[kind] = true;
    }
    st.rds = rdsSkip;
    return rtf_ec_OK;
  }
  // Body text still pending belongs to the body, not to the header that starts here.
  const TRVRTFErrorCode ec = AppendChar(0, false, false);
  if (ec != rtf_ec_OK) return ec;
  st.FHFType = kind;
  FHFRead[kind] = true;
  bool supported = true;
  OnHeaderFooter(this, kind, true, supported);
  if (!supported) st.rds = rdsSkip;
  return rtf_ec_OK;
}
