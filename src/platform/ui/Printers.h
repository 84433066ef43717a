// The class library's printer object over the toolkit's print support. The process has one
// current printer (Printer()); it asks the printing system nothing until a question needs it, so
// starting the program, measuring and drawing into bitmaps never wait for it. A job opened by
// BeginDoc draws through a canvas in device pixels of the printable area (the context also knows
// the physical page and offsets); NewPage starts the next sheet and EndDoc sends the job.
//
// Output can go to a PDF file instead of a printer (SetOutputFileName), with the paper, resolution
// and unprintable margins set here: the file writer installed with SetPrinterFileWriter writes it,
// or, without one, the toolkit's own PDF output serves as the printer.
// Without any printer the metrics are those of an A4 sheet at 600 pixels per inch; where no
// printing system is in place (PrintingSystemPresent) it is not asked at all, and its client
// libraries stay unloaded.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"

enum TPrinterOrientationKind { poPrinterPortrait, poPrinterLandscape };

// The metrics of a sheet on a device, in device pixels.
struct TPrinterMetrics {
  int PixelsPerInchX = 600, PixelsPerInchY = 600;
  int PhysicalWidth = 4960, PhysicalHeight = 7015;  // the whole sheet
  int PhysicalOffsetX = 130, PhysicalOffsetY = 150;  // printable area from the sheet's corner
  int PageWidth = 4676, PageHeight = 6700;           // printable area
};

// A paper a device offers: its name, its code in the drivers' common numbering (0: none) and its
// portrait size in tenths of a millimetre.
struct TPrinterPaper {
  UnicodeString Name;
  int Code = 0;
  int WidthTenthsMM = 0, HeightTenthsMM = 0;
};
// The code of the paper of a size in tenths of a millimetre (0: no common paper), and back
// (false for an unknown code).
int PrinterPaperCodeOf(int widthTenthsMM, int heightTenthsMM);
bool PrinterPaperSizeOf(int code, int& widthTenthsMM, int& heightTenthsMM);

// A paper tray.
struct TPrinterPaperSource {
  UnicodeString Name;
  int Code = 0;
};

// A writer of the PDF file a job for a file makes. It gets every sheet as a context of the job's
// metrics: device pixels, the origin at the printable area's corner.
class TPrinterFileWriter {
 public:
  virtual ~TPrinterFileWriter() = default;
  // Starts the file with its first sheet and answers the sheet's context; EPrinter when the file
  // cannot be started.
  virtual HDC BeginDoc(const UnicodeString& FileName, const UnicodeString& Title, const TPrinterMetrics& Metrics) = 0;
  // Ends the current sheet and answers the next one's context (the previous one is gone).
  virtual HDC NewPage() = 0;
  // Writes the file, which replaces the one at the name as a save does; EPrinter when it cannot
  // (the file at the name then stays as it was).
  virtual void EndDoc() = 0;
  // Drops what was written; a file at the name stays as it was.
  virtual void Abort() = 0;
};
// Installs the maker of the writer each job for a file uses (an empty one: the toolkit's PDF
// output).
void SetPrinterFileWriter(std::function<std::unique_ptr<TPrinterFileWriter>()> Make);

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Names of the printing system's printers (asked on first use; empty without a session).
  TStrings* GetPrinters();
  // -1 chooses the default printer; an index outside the list raises EPrinter.
  int GetPrinterIndex() const { return FPrinterIndex; }
  void SetPrinterIndex(int index);
  // The printer's name; the file name while printing to a file.
  UnicodeString GetPrinterName();

  // Printing to a PDF file instead of a printer ("" goes back to the printer).
  UnicodeString GetOutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const UnicodeString& fileName);
  // Resolution and unprintable margins (device pixels) of the PDF output.
  void SetFileResolution(int ppi);
  void SetFileMargins(int left, int top, int right, int bottom);

  // Paper in tenths of a millimetre (portrait orientation); 0 x 0 is the device's default.
  void SetPaperSize(int widthTenthsMM, int heightTenthsMM);
  int GetPaperWidth() const { return FPaperWidth; }
  int GetPaperHeight() const { return FPaperHeight; }
  // The papers the device offers, in its order (for a file: the common office sizes).
  std::vector<TPrinterPaper> GetPapers();
  // The paper trays the device offers (none here: the toolkit lists none), and the tray jobs take
  // paper from by its code (-1: the device's default).
  std::vector<TPrinterPaperSource> GetPaperSources();
  int GetPaperSource() const { return FPaperSource; }
  void SetPaperSource(int code) { FPaperSource = code; }
  TPrinterOrientationKind GetOrientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientationKind o);
  int GetCopies() const { return FCopies; }
  void SetCopies(int copies);
  // The most copies the device makes of one job by itself (1 for a file, 0 without a printer).
  int GetMaxCopies();
  UnicodeString GetTitle() const { return FTitle; }
  void SetTitle(const UnicodeString& t) { FTitle = t; }

  // Metrics of the current sheet (the job's while printing).
  TPrinterMetrics GetMetrics();
  // Whether GetMetrics answers without asking the printing system: a job runs, or the metrics
  // were read since the printer or the sheet last changed.
  bool MetricsKnown() const { return FJob != nullptr || FMetricsKnown; }
  int GetPageWidth() { return GetMetrics().PageWidth; }
  int GetPageHeight() { return GetMetrics().PageHeight; }

  // Jobs. BeginDoc raises EPrinter when a job is open or the output cannot be opened.
  void BeginDoc();
  void NewPage();  // EPrinter outside a job
  // Sends the job; a file replaces the one at the name as a save does (EPrinter when it cannot).
  void EndDoc();
  void Abort();  // drops the job (a file at the name stays as it was)
  bool GetPrinting() const { return FJob != nullptr; }
  bool GetAborted() const { return FAborted; }
  int GetPageNumber() const { return FPageNumber; }
  // The canvas of the job's current page; outside a job, a canvas on the printer's information
  // context (it measures, draws nothing). The canvas stays the same object through a job, but a
  // file writer gives each sheet a context of its own: take the handle after NewPage.
  TCanvas* GetCanvas();
  HDC GetHandle() { return GetCanvas()->GetHandle(); }

 private:
  struct TJob;
  TPrinterMetrics DeviceMetrics();
  void FreeInfoCanvas();
  // Removes the temporary a job for a file was writing; the file itself stays as it was.
  static void DropTemporary(TJob& Job);

  std::unique_ptr<TStringList> FPrinters;
  int FPrinterIndex = -1;
  UnicodeString FOutputFileName;
  int FFileResolution = 600;
  int FFileMargins[4] = {0, 0, 0, 0};
  int FPaperWidth = 0, FPaperHeight = 0;
  int FPaperSource = -1;
  TPrinterOrientationKind FOrientation = poPrinterPortrait;
  int FCopies = 1;
  UnicodeString FTitle;
  bool FAborted = false;
  int FPageNumber = 0;
  std::unique_ptr<TJob> FJob;
  std::unique_ptr<TCanvas> FInfoCanvas;
  HDC FInfoDC = nullptr;
  bool FMetricsKnown = false;
  TPrinterMetrics FMetrics;
};

TAVRELO_EXCEPTION(EPrinter, Exception)

// Whether a printing system could answer here: a server named by the environment or a client
// configuration, or a local server's socket or configuration. Without one the printer object
// answers as a system naming no printer would, without loading the system's libraries.
bool PrintingSystemPresent();

// The process's printer object, made on first use; SetPrinter replaces it and answers the old one
// (the caller owns it).
TPrinter* Printer();
TPrinter* SetPrinter(TPrinter* newPrinter);

// A context measuring like the current printer and drawing nothing (the printer's information
// context); the caller deletes it with DeleteDC.
HDC CreatePrinterDC();
