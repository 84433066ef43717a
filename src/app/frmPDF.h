// The PDF export form: the main window hands it the document as RVF in a memory stream with the
// target file name; the user chooses the page size, orientation and margins, and the export lays
// the document out page by page with the report renderer on the pages of a PDF document.
//
// The target is never touched before the margins are accepted, and the PDF document writes to a
// temporary file beside it that replaces the target only when the whole file is written: a refused
// margin, a cancel or a failure leaves an existing file as it was. Every failure aborts the PDF
// document, so the next export starts clean.
#pragma once

#include <memory>

#include "pdf/PDFTypes.h"
#include "platform/ui/DlgForms.h"

class TStream;
class TRVStyle;
class TRVReportHelper;
class TPDFDocument;

class TfPDF : public TDlgForm {
  TAVRELO_PERSISTENT(TfPDF, TDlgForm)
 public:
  explicit TfPDF(TComponent* AOwner);
  ~TfPDF() override;

  // Loads the RVF document of Stream (from its start) and shows the form modally. The answer is
  // what happened: mrOk when the file was written, mrCancel when the form was closed without an
  // export, mrAbort when the document could not be read or the export failed (the error was
  // shown to the user and is kept in LastError).
  TModalResult ShowModalEx(TStream* Stream, const UnicodeString& FileName);

  // The export behind the button (public for tests and for the window's keyboard).
  void btnSaveClick();
  // The number of whole millimetres in Box (0 for a text that is not a whole number, which the
  // box then shows) converted to pixels at PixelsPerInch, rounded to the nearest.
  static int MarginToPixels(TDlgEdit* Box, int PixelsPerInch);
  TPDFPageSize GetPageSize() const;
  TPDFPageOrientation GetOrientation() const;
  // The captions in the program's language (the form is made once and shown in the language of
  // each time).
  void Localize();
  // An error box with the caption "Error".
  void ShowError(const UnicodeString& Text);

  const UnicodeString& LastError() const { return FLastError; }
  // The pages of the last export that was written.
  int PagesExported() const { return FPagesExported; }
  // The resolution the pages are recorded and laid out at (canvas units per inch).
  static constexpr int kRecordingPpi = 1440;

  TDlgComboBox* cmbPageSize = nullptr;
  TDlgRadioButton* rbPortrait = nullptr;
  TDlgRadioButton* rbLandscape = nullptr;
  TDlgEdit* txtLeft = nullptr;
  TDlgEdit* txtTop = nullptr;
  TDlgEdit* txtRight = nullptr;
  TDlgEdit* txtBottom = nullptr;
  TDlgCheckBox* chk_open = nullptr;
  TDlgButton* btnSave = nullptr;
  TDlgGroupBox* grpSettings = nullptr;
  TDlgGroupBox* grpOrientation = nullptr;
  TDlgGroupBox* grpMargins = nullptr;
  TDlgLabel* lblPageSize = nullptr;
  TDlgLabel* lblLeft = nullptr;
  TDlgLabel* lblTop = nullptr;
  TDlgLabel* lblRight = nullptr;
  TDlgLabel* lblBottom = nullptr;
  // What the export makes of the document, and how its pages as laid out are kept.
  TDlgLabel* lblNote = nullptr;

 private:
  void Export();
  void Fail(const UnicodeString& Text);

  std::unique_ptr<TRVStyle> rvs;
  std::unique_ptr<TRVReportHelper> rvrh;
  std::unique_ptr<TPDFDocument> pdf;
  UnicodeString exportFileName, FLastError;
  int FPagesExported = 0;
};
