// The main window's answer to the file commands' custom operations: a file opened by what its
// first bytes say, office documents through the installed text converters; and PDF export.
#include <algorithm>
#include <cstdio>

#include "app/MainForm.h"
#include "app/OfficeConverterSetup.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVUni.h"
#include "formats/html/RVHtmlFile.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "formats/xml/RVXMLComponent.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "platform/base/SafeSave.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/HeldInput.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVATextFiles.h"
#include "ui/actions/RVActions.h"
#include "ui/actions/SRVActions.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace main_form_files_detail {

// "*." and the file's extension, or "*" without one.
UnicodeString ExtensionMask(const UnicodeString& FileName) {
  const std::size_t slash = FileName.find_last_of(u"/\\");
  const std::size_t dot = FileName.find_last_of(u'.');
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && dot < slash)) return u"*";
  return u"*" + FileName.substr(dot);
}

}  // namespace main_form_files_detail

using namespace main_form_files_detail;

namespace main_form_files_detail {

// The masks of the formats the save dialogs write themselves: a converter of one of them is not
// listed a second time.
bool BuiltInSaveMask(const UnicodeString& Mask) {
  // A converter's first pattern names its format.
  const UnicodeString first = Mask.substr(0, Mask.find(u';'));
  for (const TRVADialogEntry& e : SaveDialogEntries())
    if (MasksHold(DialogEntryMasks(e), first)) return true;
  return false;
}

// The next piece of Text from Start, of about Piece characters: it ends at a line break found at
// or after Start + Piece (End before the break, Next after it), or with the text. A line that
// starts with a byte-order mark character, or with a byte-swapped one, is no place to cut: the
// insertion would take that character at a piece's start for a mark and drop it, or turn the
// bytes of the rest of the piece.
void NextTextPiece(const UnicodeString& Text, std::size_t Start, std::size_t Piece, std::size_t& End,
                   std::size_t& Next) {
  End = Next = Text.size();
  if (Text.size() - Start <= Piece) return;
  const auto mark = [&Text](std::size_t At) { return Text[At] == u'\xFEFF' || Text[At] == u'\xFFFE'; };
  std::size_t lf = Text.find(u'\n', Start + Piece);
  while (lf != UnicodeString::npos && lf + 1 < Text.size() && mark(lf + 1)) lf = Text.find(u'\n', lf + 1);
  if (lf == UnicodeString::npos || lf + 1 >= Text.size()) return;
  End = lf > Start && Text[lf - 1] == u'\r' ? lf - 1 : lf;
  Next = lf + 1;
}

}  // namespace main_form_files_detail

void TMainForm::BeginReading(const UnicodeString& FileName) {
  FReadingText = true;
  ProgressStart();
  SetApplicationHint(RVAFormat(GetRVAProgramMessage(rvpm_file_Reading, RVAControlPanel1), {FileNameOf(FileName)}));
}

void TMainForm::EndReading() {
  FReadingText = false;
  ProgressEnd();
  SetApplicationHint(UnicodeString());
}

bool TMainForm::DecodeTextInSlices(TRVATextDecoder& Text, TInputHold& Hold) {
  const std::size_t slice = std::max<std::size_t>(TextSliceBytes, 1);
  const auto total = static_cast<double>(std::max<std::size_t>(Text.Total(), 1));
  // The window answers before the first slice too: the file was just read whole.
  if (Hold.Step()) return false;
  while (!Text.Done()) {
    Text.DecodeSlice(slice);
    ProgressSet(static_cast<int>(static_cast<double>(Text.Decoded()) * TextDecodeShare / total));
    if (Hold.Step()) return false;
  }
  return true;
}

void TMainForm::ShowPieceProgress(std::size_t Done, std::size_t Total) {
  ProgressSet(TextDecodeShare + static_cast<int>(static_cast<double>(Done) * (100 - TextDecodeShare) /
                                                 static_cast<double>(std::max<std::size_t>(Total, 1))));
}

bool TMainForm::AddTextInPieces(TCustomViroZereEdit* Edit, TRVATextDecoder& Decoder, int StyleNo, int ParaNo,
                                const UnicodeString& FileName) {
  // The window paints between the slices and the pieces; the person's input waits, but Escape
  // stops the reading (or a request to close the window).
  TInputHold hold;
  BeginReading(FileName);
  const TFinally reading([this] { EndReading(); });
  // A stopped reading leaves nothing of the file behind.
  if (!DecodeTextInSlices(Decoder, hold)) {
    Edit->Clear();
    return false;
  }
  const UnicodeString& Text = Decoder.Text;
  const std::size_t piece = std::max<std::size_t>(TextPieceChars, 1);
  std::size_t start = 0;
  bool stopped = false;
  while (!stopped && start < Text.size()) {
    // Each piece ends before a line break, which the next piece's new paragraph stands for.
    std::size_t end = 0, next = 0;
    NextTextPiece(Text, start, piece, end, next);
    Edit->AddTextNLW(Text.substr(start, end - start), StyleNo, ParaNo, ParaNo);
    start = next;
    ShowPieceProgress(start, Text.size());
    stopped = start < Text.size() && hold.Step();
  }
  const bool whole = !stopped && start >= Text.size();
  // A stopped reading leaves nothing of the file behind.
  if (!whole) Edit->Clear();
  return whole;
}

TRVATextFile::TOutcome TMainForm::InsertTextInPieces(TCustomViroZereEdit* Edit, TRVATextDecoder& Decoder,
                                                     const UnicodeString& FileName) {
  TCustomViroZereEdit* top = Edit->GetTopLevelEditor();
  TRVUndoList* undo = top->GetEditRVData()->UndoList.get();
  const bool modified = Edit->GetModified();
  int selStart = -1, selStartOffs = 0, selEnd = -1, selEndOffs = 0;
  top->GetSelectionBounds(selStart, selStartOffs, selEnd, selEndOffs, /*Normalize=*/false);
  TInputHold hold;
  BeginReading(FileName);
  const TFinally reading([this] { EndReading(); });
  // Stopped while the file is decoded, nothing went in.
  if (!DecodeTextInSlices(Decoder, hold)) return TRVATextFile::Stopped;
  const UnicodeString& Text = Decoder.Text;
  // Without undo a stopped insertion could not be taken back: it goes in at once.
  if (top->GetUndoLimit() == 0) {
    top->InsertTextW(Text);
    return TRVATextFile::Ready;
  }
  const std::size_t piece = std::max<std::size_t>(InsertPieceChars, 1);
  std::size_t start = 0;
  bool refused = false;
  {
    // The pieces are one undo step, taken back whole by Undo, or by Escape meanwhile.
    top->BeginUndoGroup(rvutInsert);
    top->SetUndoGroupMode(/*GroupUndo=*/true);
    const TFinally group([top] { top->SetUndoGroupMode(/*GroupUndo=*/false); });
    while (start < Text.size()) {
      // Each piece takes its line break along: the next one starts in the new paragraph.
      std::size_t end = 0, next = 0;
      NextTextPiece(Text, start, piece, end, next);
      top->InsertTextW(Text.substr(start, next - start));
      // A place that takes no text (protected, read-only) refuses the first piece already.
      if (start == 0 && (!undo->LastStep() || undo->LastStep()->IsEmpty())) {
        refused = true;
        break;
      }
      start = next;
      ShowPieceProgress(start, Text.size());
      if (start < Text.size() && hold.Step()) break;
    }
  }
  if (refused) return TRVATextFile::Refused;
  if (start >= Text.size()) return TRVATextFile::Ready;
  // Stopped: the document, its selection, its undo list and its modified state are as before the
  // insertion (what it could redo went with the first piece, as with any edit).
  top->Undo();
  top->ClearRedo();
  if (selStart >= 0 && selEnd >= 0) {
    top->SetSelectionBounds(selStart, selStartOffs, selEnd, selEndOffs);
    top->Invalidate();
  }
  Edit->SetModified(modified);
  if (TSViroZereEdit* pages = SRVOfControl(Edit)) UpdateTabImage(pages);
  return TRVATextFile::Stopped;
}

bool TMainForm::FollowTextLayout(const UnicodeString& FileName) {
  TSViroZereEdit* pages = ActiveEditor;
  const auto pending = [pages] { return pages->IsLayoutPending() || pages->PaginationInSlices(); };
  if (!pages || !GuiSessionRunning() || !pending()) return true;
  TInputHold hold;
  BeginReading(FileName);
  const TFinally reading([this] { EndReading(); });
  // The layout's timer lays the lines out, then the pages, in short slices; the window paints
  // between them. The share of the items laid out is the progress, the pages its last step.
  TCustomRVFormattedData* data = pages->MainEditor()->GetRVData();
  const int items = std::max(data->ItemCount(), 1);
  while (pending()) {
    ProgressSet(pages->IsLayoutPending() ? std::clamp(data->LastItemFormatted * 100 / items, 0, 99) : 99);
    WaitMessage();
    if (hold.StopAsked()) return false;
  }
  return true;
}

int TMainForm::FindImportConverterIndex(const UnicodeString& Mask) {
  TRVOfficeCnvList* list = rvc->ImportConverters();
  for (int i = 0; i < list->Count(); ++i)
    if (SameTextAscii(list->Items(i)->Filter, Mask)) return i;
  return list->Count();
}

int TMainForm::FindExportConverterIndex(const UnicodeString& Mask) {
  TRVOfficeCnvList* list = rvc->ExportConverters();
  for (int i = 0; i < list->Count(); ++i)
    if (SameTextAscii(list->Items(i)->Filter, Mask)) return i;
  return -1;
}

void TMainForm::BuildFileFilters() {
  // The program's own office converters by their type in the interface's language ("DOC
  // document"); the type is the extension of their mask.
  for (TRVOfficeCnvList* list : {rvc->ImportConverters(), rvc->ExportConverters()})
    for (int i = 0; i < list->Count(); ++i) {
      TRVOfficeConverterInfo* c = list->Items(i);
      if (!IsOwnOfficeConverter(UnicodeToUtf8(c->Path)) || !c->Filter.starts_with(u"*.")) continue;
      const UnicodeString type = UpperCaseAscii(c->Filter.substr(2, c->Filter.find(u';') - 2));
      c->Name = RVAFormat(GetRVAProgramMessage(rvpm_flt_Document, RVAControlPanel1), {type});
    }
  const UnicodeString importFilter = rvc->GetImportFilter();
  rvActionOpen1->CustomFilter = importFilter;
  if (!rvActionOpen1->CustomFilter.empty()) rvActionOpen1->CustomFilter += u"|";
  rvActionOpen1->CustomFilter += GetRVAProgramMessage(rvpm_flt_AllDocuments, RVAControlPanel1);
  // The entry for all formats is preselected: it follows the built-in entries and the
  // converters'.
  std::vector<int> mapping;
  GetOpenFilter(rvActionOpen1->Filter, mapping, rvActionOpen1->CustomFilter, RVAControlPanel1, nullptr);
  rvActionOpen1->LastFilterIndex = static_cast<int>(mapping.size());
  // Save As and Export list each format once: the converters' formats that the dialogs write
  // themselves (DOCX, RTF, text, HTML, XML, PDF) are left out, and Export does not add the
  // converters a second time after its own entries. PDF follows the converters' entries, offered
  // when the program gave its export form.
  FSaveFilterConverters.clear();
  UnicodeString exportFilter;
  TRVOfficeCnvList* converters = rvc->ExportConverters();
  std::vector<int> hidden;
  for (int i = 0; i < converters->Count(); ++i) {
    const TRVOfficeConverterInfo* c = converters->Items(i);
    if (BuiltInSaveMask(c->Filter)) {
      hidden.push_back(i);
      continue;
    }
    if (!exportFilter.empty()) exportFilter += u"|";
    exportFilter += c->Name + u" (" + c->Filter + u")|" + c->Filter;
    FSaveFilterConverters.push_back(i);
  }
  // DOCX is written by the program's own writer.
  rvActionSaveAs1->Filter.Include(ffeDocX);
  rvActionSaveAs1->CustomFilter = exportFilter;
  rvActionExport1->CustomFilter = exportFilter;
  rvActionExport1->Filter.Exclude(ffeOfficeConverters);
  if (FServices.ExportToPdf)
    rvActionExport1->Filter.Include(ffePDF);
  else
    rvActionExport1->Filter.Exclude(ffePDF);
  FSaveFilterConverters.insert(FSaveFilterConverters.end(), hidden.begin(), hidden.end());
}

void TMainForm::rvcConverting(TObject*, int Percent) { ProgressSet(Percent); }

UnicodeString TMainForm::ConverterFailure(bool Writing) const {
  const int code = rvc->ErrorCode();
  if (code == ConverterCancelled) return GetRVAProgramMessage(rvpm_file_ConversionCancelled, RVAControlPanel1);
  if (code == ConverterTimedOut) return GetRVAProgramMessage(rvpm_file_ConversionTimedOut, RVAControlPanel1);
  // Asked for while another conversion ran (a road that does not wait for it).
  if (code == TRVOfficeConverter::BusyErrorCode)
    return GetRVAProgramMessage(rvpm_file_ConversionBusy, RVAControlPanel1);
  if (code == ConverterUnsafeProfile)
    return RVAFormat(GetRVAProgramMessage(rvpm_file_UnsafeProfile, RVAControlPanel1),
                     {Utf8ToUnicode(OfficeProfileFolder())});
  // The converted file could not replace the target: the system's reason, when it gave one.
  if (Writing && code == ConverterNotSaved && LastSaveError() != 0) return SystemErrorText(LastSaveError());
  return RVAFormat(GetRVAProgramMessage(Writing ? rvpm_file_WriterFailed : rvpm_file_ReaderFailed, RVAControlPanel1),
                   {code});
}

TRVAFileOutcome TMainForm::OpenThroughConverter(TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                                                const UnicodeString& Mask, TrvFileSaveFilter& SaveFormat,
                                                int& CustomFilterIndex) {
  const int import = FindImportConverterIndex(Mask);
  if (import >= rvc->ImportConverters()->Count())
    return {TRVAFileOutcome::Failed, RVAFormat(GetRVAProgramMessage(rvpm_file_NoReader, RVAControlPanel1), {Mask})};
  ProgressStart();
  const bool ok = rvc->ImportRV(FileName, Edit, import);
  ProgressEnd();
  if (!ok) {
    // Stopped by the person: no error to tell.
    if (rvc->ErrorCode() == ConverterCancelled) return {TRVAFileOutcome::Cancelled};
    return {TRVAFileOutcome::Failed, ConverterFailure(/*Writing=*/false)};
  }
  CustomFilterIndex = 0;
  // A format Save As writes itself (DOCX) is saved back by the program's own writer.
  for (const TRVADialogEntry& e : SaveDialogEntries())
    if (rvActionSaveAs1->Filter.Contains(static_cast<TrvFileSaveFilter>(e.Format)) &&
        MasksHold(DialogEntryMasks(e), Mask)) {
      SaveFormat = static_cast<TrvFileSaveFilter>(e.Format);
      return {TRVAFileOutcome::Done};
    }
  // Saved back through the export converter of the same format (its 1-based pair in the save
  // filters' list), or nowhere.
  const int exportIndex = FindExportConverterIndex(rvc->ImportConverters()->Items(import)->Filter);
  SaveFormat = ffeCustom;
  for (std::size_t k = 0; exportIndex >= 0 && k < FSaveFilterConverters.size(); ++k)
    if (FSaveFilterConverters[k] == exportIndex) CustomFilterIndex = static_cast<int>(k) + 1;
  return {TRVAFileOutcome::Done};
}

TRVAFileOutcome TMainForm::AddTextFileInPieces(TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                                               TRVATextFile& File) {
  // A large file is added in pieces with the progress shown.
  bool inPieces = false, stopped = false;
  const bool ok = AddTextFile(
      Edit, File,
      [&](TRVATextDecoder& Text, int StyleNo, int ParaNo) {
        inPieces = true;
        stopped = !AddTextInPieces(Edit, Text, StyleNo, ParaNo, FileName);
        return !stopped;
      },
      LargeTextBytes);
  // Stopped by the person: no error to tell.
  if (stopped) return {TRVAFileOutcome::Cancelled};
  return {ok ? TRVAFileOutcome::Done : TRVAFileOutcome::Failed, {}, ok && inPieces};
}

TRVAFileOutcome TMainForm::InsertTextFileInPieces(TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                                                  TRVATextFile& File) {
  TRVATextFile::TOutcome outcome = TRVATextFile::Ready;
  const bool ok = InsertTextFile(
      Edit, File,
      [&](TRVATextDecoder& Text) {
        outcome = InsertTextInPieces(Edit, Text, FileName);
        return outcome == TRVATextFile::Ready;
      },
      LargeTextBytes);
  // Stopped by the person: the command tells no error.
  if (outcome == TRVATextFile::Stopped) return {TRVAFileOutcome::Cancelled};
  return {ok ? TRVAFileOutcome::Done : TRVAFileOutcome::Failed};
}

bool TMainForm::WritePdf(TRVAFileJob& Job) {
  if (!FServices.ExportToPdf) return false;
  TMemoryStream stream;
  if (!Job.Editor->SaveRVFToStream(&stream, /*SelectionOnly=*/false)) {
    Job.Error = GetRVAProgramMessage(rvpm_file_NotPrepared, RVAControlPanel1);
    return false;
  }
  stream.SetPosition(0);
  const bool written = FServices.ExportToPdf(&stream, Job.FileName);
  Job.Cancelled = !written;
  return written;
}

TRVAFileOutcome TMainForm::WriteThroughConverter(TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                                                 int CustomFilterIndex) {
  // The chosen (or recorded) pair of the save filters names the converter.
  const int pair = CustomFilterIndex;
  const int index = pair >= 1 && pair <= static_cast<int>(FSaveFilterConverters.size())
                        ? FSaveFilterConverters[static_cast<std::size_t>(pair - 1)]
                        : -1;
  if (index < 0 || index >= rvc->ExportConverters()->Count())
    return {TRVAFileOutcome::Failed,
            RVAFormat(GetRVAProgramMessage(rvpm_file_NoWriter, RVAControlPanel1), {ExtensionMask(FileName)})};
  ProgressStart();
  const bool ok = rvc->ExportRV(FileName, Edit, index);
  ProgressEnd();
  // A conversion called off while it writes is told too: the file was not written.
  if (!ok) return {TRVAFileOutcome::Failed, ConverterFailure(/*Writing=*/true)};
  return {TRVAFileOutcome::Done};
}

void TMainForm::RVAControlPanel1CustomFileOperation(TBasicAction*, TCustomViroZereEdit* Edit,
                                                    const UnicodeString& FileName, TRVAFileOperation Operation,
                                                    TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex,
                                                    TRVAFileOutcome& Outcome) {
  if (Operation == rvafoInsert) return;
  if (Operation != rvafoOpen) {
    Outcome = WriteThroughConverter(Edit, FileName, CustomFilterIndex);
    return;
  }
  // An office document, read through the import converter of what it holds.
  std::string head;
  const int type = DetectFileType(FileName, &head);
  if (type == dftNone || type == dftNotRegular) {
    Outcome = {TRVAFileOutcome::Failed,
               GetRVAProgramMessage(type == dftNone ? rvpm_file_Unreadable : rvpm_file_NotRegular, RVAControlPanel1)};
    return;
  }
  Outcome =
      OpenThroughConverter(Edit, FileName, ConverterMaskOfContent(type, head, FileName), SaveFormat, CustomFilterIndex);
}
