// Printing the pages of the page-layout editor: what the current printer is (TSRVPrtInfo: sizes,
// printable area, resolution, offsets, orientation, paper and the driver's paper list, with the
// values of an A4 sheet at 600 pixels per inch when there is no printer), and the print component
// TSRVPrint, which lays one page image over printer sheets ("frames") in one of its modes and
// drives a print job: page range, odd or even pages, order, copies and collation.
//
// All geometry is in printer pixels. Printing goes to the platform printer (Printer()), which may
// write a PDF file instead of printing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/document/RVDocParams.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVError.h"
#include "engine/print/PtblRVData.h"
#include "pagelayout/SRVPageProperty.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"

class TSViroZereEdit;

// One paper the printer's driver offers.
class TSRVPrinterPaperFormat : public TObject {
 public:
  UnicodeString Name;
  int PaperSizeCode = 0;  // the driver's paper code
  TPoint PaperSize;       // width and height in tenths of a millimetre, portrait
};

// Owns its formats. Writing an item is ignored for nil or an index out of range.
class TSRVPrinterPaperFormatList : public TRVList {
 public:
  TSRVPrinterPaperFormat* Items(int Index) const { return static_cast<TSRVPrinterPaperFormat*>(Get(Index)); }
  void SetItems(int Index, TSRVPrinterPaperFormat* Value);
};

// The current printer of the platform's printer object. Device questions go through one
// information context, made on the first question and kept until the printer data is refreshed.
class TSRVPrtInfo : public TObject {
 public:
  explicit TSRVPrtInfo(bool GetPrinterDataImmediatly);
  ~TSRVPrtInfo() override;
  TSRVPrtInfo(const TSRVPrtInfo&) = delete;
  TSRVPrtInfo& operator=(const TSRVPrtInfo&) = delete;

  // A printer (or a PDF file standing in for one) is there to ask.
  bool IsPrinter() const;
  // Drops the information context (makes a new one when there is a printer) and copies the
  // printer's names.
  void UpdateCurPrinterData();

  int PixelsPerInchX();
  int PixelsPerInchY();
  int PageWidthPixels();  // the whole sheet
  int PageHeightPixels();
  int PageResolutionX();  // the printable area
  int PageResolutionY();
  int MarginPixelsX();  // where the printable area starts
  int MarginPixelsY();
  int PageWidthMM();  // the printable area in millimetres
  int PageHeightMM();

  // Truncating toward zero.
  int ConvertPixelsToMM_X(double Value);
  int ConvertPixelsToMM_Y(double Value);
  int ConvertMMToPixels_X(double Value);
  int ConvertMMToPixels_Y(double Value);

  int MarginMMLeft() { return ConvertPixelsToMM_X(MarginPixelsX()); }
  int MarginMM_X() { return MarginMMLeft(); }
  int MarginMMTop() { return ConvertPixelsToMM_Y(MarginPixelsY()); }
  int MarginMM_Y() { return MarginMMTop(); }
  int MarginMMRight() { return ConvertPixelsToMM_X(PageWidthPixels() - PageResolutionX() - MarginPixelsX()); }
  int MarginMMBottom() { return ConvertPixelsToMM_Y(PageHeightPixels() - PageResolutionY() - MarginPixelsY()); }
  int PrintFieldWidthMM() { return ConvertPixelsToMM_X(PageResolutionX()); }
  int PrintFieldHeightMM() { return ConvertPixelsToMM_Y(PageResolutionY()); }

  // Refreshes the printer data; false when there are no paper settings to read or write.
  bool BeginUpdate();
  void EndUpdate();
  // The paper of the printer's settings (-1 without a printer); writing selects a paper by code.
  int GetPaperSizeCode();
  void SetPaperSizeCode(int Value);
  int GetPaperWidth();  // tenths of a millimetre, -1 without a printer
  int GetPaperHeight();
  TPrinterOrientation GetOrientation() const;
  void SetOrientation(TPrinterOrientation Value);
  // Refreshed on every call (kept as it was without a printer).
  TSRVPrinterPaperFormatList* PaperFormatsList();

  // The information context in use (nil without a printer); for the tests.
  HDC PrinterDC() const { return FPrinterDC; }

  UnicodeString Device, Driver, Port;

 private:
  HDC InfoDC();
  int Caps(int Index, int Fallback);

  HDC FPrinterDC = nullptr;
  bool FPrinterDCCreated = false;
  TSRVPrinterPaperFormatList FPaperFormatsList;
  int FUpdateDepth = 0;
};

// Which pages of a range are printed.
enum TRVPageSet : std::uint8_t { rvpsAll, rvpsOdd, rvpsEven };

enum TSRVPrintMode : std::uint8_t { srvpAuto, srvpStretchToFit, srvpStretchIfLarger, srvpTiles, srvpPoster, srvpGrid };

using TSRVPrintingEvent =
    std::function<void(TSViroZereEdit* Sender, int PageCompleted, int FrameCompleted, TRVPrintingStep Step)>;

class TSRVPrint : public TComponent {
 public:
  explicit TSRVPrint(TComponent* AOwner);
  ~TSRVPrint() override;

  void BeginUpdate() { ++FLockCount; }
  void EndUpdate();
  // Recomputes the geometry of one page image.
  void calculateSize();
  void RecalculateAndNotify();
  void Loaded() override { RecalculateAndNotify(); }

  // Prints frame FrameIndex (1-based) of page PageNo on the printer; false when there is no such
  // frame or no printer. A failure to draw it is kept in FailedPages and passes to the caller.
  bool PrintFrame(int PageNo, int FrameIndex);
  void PrintFramesEx(int PageNo);
  // Draws frame FrameIndex of page PageNo on Canvas (the printer's sheet); false when there is no
  // such frame.
  bool DrawFrame(int PageNo, int FrameIndex, TCanvas* Canvas);
  void Print(const UnicodeString& Title, int Copies, bool Collate, TRVPageSet PageSet, bool Ascending);
  // Prints a range of pages as one job. A page that cannot be drawn aborts the job (nothing is
  // sent) and raises EViroZereError naming it; FailedPages then holds it.
  void PrintPages(int FirstPageNo, int LastPageNo, const UnicodeString& Title, int Copies, bool Collate,
                  TRVPageSet PageSet, bool Ascending);

  TSViroZereEdit* GetSViroZereEdit() const { return FSViroZereEdit; }
  void SetSViroZereEdit(TSViroZereEdit* Value);
  bool GetAutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(bool Value);
  bool GetScaleImage() const { return FScaleImage; }
  void SetScaleImage(bool Value);
  bool GetCenter() const { return FCenter; }
  void SetCenter(bool Value);
  TPrinterOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  TSRVPrintMode GetPrintMode() const { return FPrintMode; }
  void SetPrintMode(TSRVPrintMode Value);
  int GetPageColCount() const { return FPageColCount; }
  void SetPageColCount(int Value);
  int GetPageRowCount() const { return FPageRowCount; }
  void SetPageRowCount(int Value);
  bool GetClipMargins() const { return FClipMargins; }
  void SetClipMargins(bool Value);
  bool GetMirrorMargins() const { return FMirrorMargins; }
  void SetMirrorMargins(bool Value);
  bool GetUsePhysicalOffsets() const { return FUsePhysicalOffsets; }
  void SetUsePhysicalOffsets(bool Value);
  int GetFrameWidthPix() const { return FFrameWidthPix; }
  int GetFrameHeightPix() const { return FFrameHeightPix; }
  double GetFrameCountX() const { return FFrameCountX; }
  void SetFrameCountX(double Value);
  double GetFrameCountY() const { return FFrameCountY; }
  void SetFrameCountY(double Value);
  bool GetIntegerCount() const { return FIntegerCount; }
  void SetIntegerCount(bool Value);
  double GetPageWidthPix() const { return FPageWidthPix; }
  void SetPageWidthPix(double Value);
  double GetPageHeightPix() const { return FPageHeightPix; }
  void SetPageHeightPix(double Value);
  TSRVPageFormat GetPageFormat() const { return FPageFormat; }
  void SetPageFormat(TSRVPageFormat Value);
  bool GetMetafileCompatibility() const { return FMetafileCompatibility; }
  void SetMetafileCompatibility(bool Value) { FMetafileCompatibility = Value; }

  TNotifyEvent OnUpdateData;
  TSRVPrintingEvent OnSendingToPrinter;

  int FPageW = 100, FPageH = 100;
  double FOffXPix = 0, FOffYPix = 0;
  double FTotalFrameWPix = 0, FTotalFrameHPix = 0;
  double FRealWidth = 1.0, FRealHeight = 1.0;
  int FLockCount = 0;
  TSRVPrtInfo* SRVPrtInfo = nullptr;  // owned
  // Pages whose drawing failed in the last job (in the order met).
  std::vector<int> FailedPages;

 private:
  void RunMode();
  void SetFrameCounts(double CountX, double CountY);
  void ApplyPosterFormat(TSRVPageFormat Format);
  void FinishGeometry();
  void ReRunModeUnlessPoster();
  void CalcStretchToFit();
  void CalcStretchIfLarger();
  void CalcNatural();
  void CalcGrid();
  void CalcAuto();
  int MirrorShift(int PageNo, double W);

  TSViroZereEdit* FSViroZereEdit = nullptr;
  bool FAutoUpdate = false, FScaleImage = false, FCenter = true;
  TPrinterOrientation FOrientation = poPortrait;
  TSRVPrintMode FPrintMode = srvpPoster;
  int FPageColCount = 1, FPageRowCount = 1;
  bool FClipMargins = true, FMirrorMargins = false, FUsePhysicalOffsets = true;
  int FFrameWidthPix = 1, FFrameHeightPix = 1;
  double FFrameCountX = 1.0, FFrameCountY = 1.0;
  bool FIntegerCount = false;
  double FPageWidthPix = 1.0, FPageHeightPix = 1.0;
  TSRVPageFormat FPageFormat = srvfmA4;
  bool FMetafileCompatibility = false;
};
