/*
 * Prints through the toolkit: settings of the printer object become sheet metrics, and a job
 * becomes a canvas whose drawing ends in a print job or a PDF file. Setters that affect the sheet
 * drop the cached metrics and the information canvas; DeviceMetrics works them out again when next
 * asked. BeginDoc takes one of three routes (an installed file writer, the toolkit's PDF writer on
 * a temporary, or a real printer) and keeps the job in FJob for NewPage, EndDoc and Abort. FJob is
 * set only once a job has opened and emptied before it is closed, so a failure at either end
 * leaves no job open.
 */
#include "platform/ui/Printers.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/SafeSave.h"
#include "platform/graphics/PainterBackend.h"
#include "platform/ui/GuiSession.h"

namespace {

QString QStr(const UnicodeString& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
UnicodeString UStr(const QString& s) { return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

// An information context draws nothing.
class TInfoBackend : public TDeviceBackend {
 public:
  void DrawShape(const TDCState&, const TShapeRequest&) override {}
  void DrawText(const TDCState&, const TTextRequest&) override {}
  void DrawImage(const TDCState&, const TImageRequest&) override {}
};

// A job's pages: a painter on the toolkit's paged device, text kept as text.
class TPagedBackend : public TPainterBackend {
 public:
  // The device is borrowed: the job owns it and must delete the context, and this backend with it,
  // before the device goes.
  explicit TPagedBackend(QPagedPaintDevice* device) : FDevice(device) {}
  ~TPagedBackend() override { End(); }
  // Makes the painter right away, so that an output that cannot be opened shows up in BeginDoc and
  // not at the first drawing.
  bool Begin() { return Painter() != nullptr; }
  bool NewPage() {
    if (!Painter()) return false;
    const bool ok = FDevice->newPage();
    FClipSerial = ~0u;
    return ok;
  }

 protected:
  bool TextAsGlyphRuns() const override { return true; }
  QPainter* Painter() override {
    if (FPainter) return FPainter.get();
    // A failed start is remembered: later drawing gets nullptr at once instead of trying the
    // device again.
    if (FFailed) return nullptr;
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FDevice)) {
      FPainter.reset();
      FFailed = true;
      return nullptr;
    }
    // Pictures reach the page with their very pixels: a lossy encoding would mix the colours of
    // neighbouring pixels (a small picture's most of all).
    FPainter->setRenderHint(QPainter::LosslessImageRendering);
    FBase = QTransform();
    FClipSerial = ~0u;
    return FPainter.get();
  }

 private:
  QPagedPaintDevice* FDevice;
  bool FFailed = false;
};

// Made by Printer() on first use or put here by SetPrinter; nothing here deletes it.
TPrinter* GPrinter = nullptr;

std::function<std::unique_ptr<TPrinterFileWriter>()>& FileWriterMaker() {
  // A static inside the function is constructed on the first call, so a maker can be installed
  // even while other globals are still being set up.
  static std::function<std::unique_ptr<TPrinterFileWriter>()> make;
  return make;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Whether the printing system's questions are worth asking: a window session, and a printing
// system that could answer.
bool AskPrintingSystem() { return GuiSessionRunning() && PrintingSystemPresent(); }

}  // namespace

bool PrintingSystemPresent() {
  // A server named by the environment or a client configuration, or the local server's socket or
  // configuration folder: any of these, and the system is asked as before.
  const char* server = std::getenv("CUPS_SERVER");
  // A variable that is set but empty names no server, and the search goes on.
  if (server && *server) return true;
  if (PathExists("/etc/cups") || PathExists("/run/cups/cups.sock") || PathExists("/var/run/cups/cups.sock"))
    return true;
  const char* home = std::getenv("HOME");
  return home && *home && PathExists(std::string(home) + "/.cups");
}

void SetPrinterFileWriter(std::function<std::unique_ptr<TPrinterFileWriter>()> Make) {
  FileWriterMaker() = std::move(Make);
}

// What one job owns. With a Writer, the Device, Backend, DC and Out stay empty; the toolkit's PDF
// output uses Device and Out, a printer Device without Out. Out is declared after Device and would
// be destroyed first, while the PDF writer still points at it, so EndDoc, Abort and the failure
// path of BeginDoc reset Device by hand beforehand.
struct TPrinter::TJob {
  // A job for a file with a file writer draws every sheet on the writer's context.
  std::unique_ptr<TPrinterFileWriter> Writer;
  std::unique_ptr<QPagedPaintDevice> Device;
  TPagedBackend* Backend = nullptr;  // owned by the context
  HDC DC = nullptr;
  std::unique_ptr<TCanvas> Canvas;
  TPrinterMetrics Metrics;
  // A job for a file writes into a temporary beside it (Out, named TempName), which replaces the
  // file as a save does only once the whole job is written: a failed or cancelled job leaves the
  // file as it was, and a link another user put at the name is never written through.
  QString FileName;
  UnicodeString TempName;
  std::unique_ptr<QFile> Out;
};

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
  // A job still open is cancelled, not sent: only EndDoc finishes one.
  if (FJob) Abort();
  FreeInfoCanvas();
}

TStrings* TPrinter::GetPrinters() {
  // The names are read once and kept for the life of the object, an empty answer too, so an index
  // keeps meaning the same printer.
  if (!FPrinters) {
    FPrinters = std::make_unique<TStringList>();
    if (AskPrintingSystem())
      for (const QString& n : QPrinterInfo::availablePrinterNames()) FPrinters->Add(UStr(n));
  }
  return FPrinters.get();
}

void TPrinter::SetPrinterIndex(int index) {
  if (FJob) throw EPrinter(std::string_view("Cannot change the printer while printing"));
  // The list is read only for an index of 0 or more, so going back to -1 does not wait for the
  // printing system. With three printers, 0 to 2 pass and 3 raises.
  if (index < -1 || (index >= 0 && index >= GetPrinters()->Count()))
    throw EPrinter(std::string_view("Printer selected is not valid"));
  FPrinterIndex = index;
  FMetricsKnown = false;
  FreeInfoCanvas();
}

UnicodeString TPrinter::GetPrinterName() {
  // The output file wins over a chosen printer, as in GetMaxCopies, GetPapers, DeviceMetrics and
  // BeginDoc. The index is kept meanwhile and counts again once the file name is cleared.
  if (!FOutputFileName.empty()) return FOutputFileName;
  if (FPrinterIndex >= 0) return GetPrinters()->Get(FPrinterIndex);
  if (!AskPrintingSystem()) return UnicodeString();
  return UStr(QPrinterInfo::defaultPrinterName());
}

void TPrinter::SetOutputFileName(const UnicodeString& fileName) {
  if (FJob) throw EPrinter(std::string_view("Cannot change the printer while printing"));
  FOutputFileName = fileName;
  FMetricsKnown = false;
  FreeInfoCanvas();
}

void TPrinter::SetFileResolution(int ppi) {
  // Values out of range move to the nearer bound: 20 becomes 36, 10000 becomes 4800.
  FFileResolution = std::clamp(ppi, 36, 4800);
  FMetricsKnown = false;
  FreeInfoCanvas();
}

void TPrinter::SetFileMargins(int left, int top, int right, int bottom) {
  // Left, top, right, bottom: FileLayoutOf and DeviceMetrics index the array in this order.
  // Negative margins count as 0.
  FFileMargins[0] = std::max(left, 0);
  FFileMargins[1] = std::max(top, 0);
  FFileMargins[2] = std::max(right, 0);
  FFileMargins[3] = std::max(bottom, 0);
  FMetricsKnown = false;
  FreeInfoCanvas();
}

void TPrinter::SetPaperSize(int widthTenthsMM, int heightTenthsMM) {
  if (FJob) throw EPrinter(std::string_view("Cannot change the paper while printing"));
  FPaperWidth = std::max(widthTenthsMM, 0);
  FPaperHeight = std::max(heightTenthsMM, 0);
  FMetricsKnown = false;
  FreeInfoCanvas();
}

void TPrinter::SetOrientation(TPrinterOrientationKind o) {
  if (FJob) throw EPrinter(std::string_view("Cannot change the orientation while printing"));
  FOrientation = o;
  FMetricsKnown = false;
  FreeInfoCanvas();
}

void TPrinter::SetCopies(int copies) { FCopies = std::max(copies, 1); }

int TPrinter::GetMaxCopies() {
  // BeginDoc hands FCopies to a real printer only, so a file is one copy.
  if (!FOutputFileName.empty()) return 1;
  if (!AskPrintingSystem()) return 0;
  const QPrinterInfo info = FPrinterIndex >= 0 ? QPrinterInfo::printerInfo(QStr(GetPrinters()->Get(FPrinterIndex)))
                                               : QPrinterInfo::defaultPrinter();
  if (info.isNull()) return 0;
  QPrinter printer(info);
  // The print system copies whole jobs itself; its usual upper bound is 9999.
  return printer.supportsMultipleCopies() ? 9999 : 1;
}

namespace {

QPageSize PaperOf(int w, int h) {
  // Tenths become millimetres (2100 x 2970 gives 210 x 297); one side at 0 is enough to fall back
  // to A4.
  if (w > 0 && h > 0) return QPageSize(QSizeF(w / 10.0, h / 10.0), QPageSize::Millimeter);
  return QPageSize(QPageSize::A4);
}

QPageLayout FileLayoutOf(int paperW, int paperH, TPrinterOrientationKind o, const int* margins, int ppi) {
  // Margins come in device pixels and go out in inches: 300 pixels at 600 per inch are 0.5 inch.
  const double r = ppi;
  return QPageLayout(PaperOf(paperW, paperH), o == poPrinterLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(margins[0] / r, margins[1] / r, margins[2] / r, margins[3] / r), QPageLayout::Inch,
                     QMarginsF());
}

// What a file offers as papers.
constexpr QPageSize::PageSizeId kFilePapers[] = {QPageSize::A3, QPageSize::A4, QPageSize::A5,
                                                 QPageSize::Letter, QPageSize::Legal};

TPrinterPaper PaperEntry(const QPageSize& size) {
  TPrinterPaper p;
  p.Name = UStr(size.name());
  p.Code = size.windowsId();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  // Rounded, not cut, to whole tenths: Letter, 215.9 x 279.4 mm, becomes 2159 x 2794.
  p.WidthTenthsMM = static_cast<int>(std::lround(mm.width() * 10));
  p.HeightTenthsMM = static_cast<int>(std::lround(mm.height() * 10));
  return p;
}

}  // namespace

int PrinterPaperCodeOf(int widthTenthsMM, int heightTenthsMM) {
  if (widthTenthsMM <= 0 || heightTenthsMM <= 0) return 0;
  // The toolkit's default matching allows a few points of tolerance, so a size a tenth of a
  // millimetre off A4 still gets A4's code.
  const QPageSize size(QSizeF(widthTenthsMM / 10.0, heightTenthsMM / 10.0), QPageSize::Millimeter);
  return size.id() == QPageSize::Custom ? 0 : size.windowsId();
}

bool PrinterPaperSizeOf(int code, int& widthTenthsMM, int& heightTenthsMM) {
  const QPageSize::PageSizeId id = QPageSize::id(code);
  // The toolkit answers Custom for a code it does not know; both outputs are then left untouched.
  if (code <= 0 || id == QPageSize::Custom) return false;
  const TPrinterPaper p = PaperEntry(QPageSize(id));
  widthTenthsMM = p.WidthTenthsMM;
  heightTenthsMM = p.HeightTenthsMM;
  return true;
}

std::vector<TPrinterPaper> TPrinter::GetPapers() {
  std::vector<TPrinterPaper> papers;
  if (!FOutputFileName.empty()) {
    for (QPageSize::PageSizeId id : kFilePapers) papers.push_back(PaperEntry(QPageSize(id)));
    return papers;
  }
  if (!AskPrintingSystem()) return papers;
  const QPrinterInfo info = FPrinterIndex >= 0 ? QPrinterInfo::printerInfo(QStr(GetPrinters()->Get(FPrinterIndex)))
                                               : QPrinterInfo::defaultPrinter();
  if (info.isNull()) return papers;
  for (const QPageSize& size : info.supportedPageSizes()) papers.push_back(PaperEntry(size));
  return papers;
}

std::vector<TPrinterPaperSource> TPrinter::GetPaperSources() {
  // The toolkit names no trays of a device: jobs take paper from a tray chosen by code only.
  return {};
}

// Answers from the open job, then from the cache, and only then works the metrics out. A job keeps
// the metrics it began with, so the file resolution or margins set while it runs do not shift its
// pages.
TPrinterMetrics TPrinter::DeviceMetrics() {
  if (FJob) return FJob->Metrics;
  if (FMetricsKnown) return FMetrics;
  // Starts with the struct's default sheet, which stands when no printer answers.
  TPrinterMetrics m;
  const QPageLayout::Orientation orient =
      FOrientation == poPrinterLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (!FOutputFileName.empty()) {
    // Whole pixels of the paper, the margins exactly as set.
    QSizeF mm = PaperOf(FPaperWidth, FPaperHeight).size(QPageSize::Millimeter);
    // The sheet is turned before the margins come off, so left and top refer to the sheet as it is
    // read.
    if (FOrientation == poPrinterLandscape) mm.transpose();
    m.PixelsPerInchX = m.PixelsPerInchY = FFileResolution;
    // A4 at 600 pixels per inch: 210 * 600 / 25.4 = 4960.6, so 4961 pixels.
    m.PhysicalWidth = static_cast<int>(std::lround(mm.width() * FFileResolution / 25.4));
    m.PhysicalHeight = static_cast<int>(std::lround(mm.height() * FFileResolution / 25.4));
    m.PhysicalOffsetX = FFileMargins[0];
    m.PhysicalOffsetY = FFileMargins[1];
    // Margins of 100 left and right leave 4761 of 4961 pixels; margins wider than the sheet still
    // leave one, so a page has no zero or negative size.
    m.PageWidth = std::max(m.PhysicalWidth - FFileMargins[0] - FFileMargins[2], 1);
    m.PageHeight = std::max(m.PhysicalHeight - FFileMargins[1] - FFileMargins[3], 1);
  } else if (AskPrintingSystem()) {
    const QPrinterInfo info = FPrinterIndex >= 0
                                  ? QPrinterInfo::printerInfo(QStr(GetPrinters()->Get(FPrinterIndex)))
                                  : QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
      QPrinter printer(info, QPrinter::HighResolution);
      // BeginDoc sets up its own printer with the same resolution, paper and orientation. Keep the
      // two in step, or the job's context is measured for another sheet than the one printed.
      if (FPaperWidth > 0 && FPaperHeight > 0) printer.setPageSize(PaperOf(FPaperWidth, FPaperHeight));
      printer.setPageOrientation(orient);
      const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
      const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
      m.PixelsPerInchX = printer.logicalDpiX();
      m.PixelsPerInchY = printer.logicalDpiY();
      m.PhysicalWidth = paper.width();
      m.PhysicalHeight = paper.height();
      // The distance between the corners of paper and printable area is the unprintable edge.
      m.PhysicalOffsetX = page.left() - paper.left();
      m.PhysicalOffsetY = page.top() - paper.top();
      m.PageWidth = page.width();
      m.PageHeight = page.height();
    } else if (FOrientation == poPrinterLandscape) {
      std::swap(m.PhysicalWidth, m.PhysicalHeight);
      std::swap(m.PageWidth, m.PageHeight);
      std::swap(m.PhysicalOffsetX, m.PhysicalOffsetY);
    }
  } else if (FOrientation == poPrinterLandscape) {
    // The default sheet is turned by swapping: 4960 x 7015 becomes 7015 x 4960, and the offsets
    // 130 and 150 become 150 and 130.
    std::swap(m.PhysicalWidth, m.PhysicalHeight);
    std::swap(m.PageWidth, m.PageHeight);
    std::swap(m.PhysicalOffsetX, m.PhysicalOffsetY);
  }
  // The default sheet is cached like a real answer, so the printing system is not asked again
  // until a setter clears FMetricsKnown.
  FMetrics = m;
  FMetricsKnown = true;
  return m;
}

TPrinterMetrics TPrinter::GetMetrics() { return DeviceMetrics(); }

void TPrinter::FreeInfoCanvas() {
  // The canvas lets go of the context first, so it does not hold a deleted handle while it is
  // destroyed.
  if (FInfoCanvas) FInfoCanvas->SetHandle(nullptr);
  FInfoCanvas.reset();
  if (FInfoDC) DeleteDC(FInfoDC);
  FInfoDC = nullptr;
}

TCanvas* TPrinter::GetCanvas() {
  if (FJob) return FJob->Canvas.get();
  // Made when first asked for and kept until a setter changes the sheet. Such a setter destroys
  // it, so callers should not hold the pointer across one.
  if (!FInfoCanvas) {
    const TPrinterMetrics m = DeviceMetrics();
    FInfoDC = CreateBackendDC(std::make_unique<TInfoBackend>(), m.PageWidth, m.PageHeight, m.PixelsPerInchX,
                              m.PixelsPerInchY, DT_RASPRINTER);
    SetDevicePhysicalPage(FInfoDC, m.PhysicalWidth, m.PhysicalHeight, m.PhysicalOffsetX, m.PhysicalOffsetY);
    FInfoCanvas = std::make_unique<TCanvas>(FInfoDC);
  }
  return FInfoCanvas.get();
}

void TPrinter::BeginDoc() {
  if (FJob) throw EPrinter(std::string_view("Printing in progress"));
  // Read while FJob is still empty, so they follow the present settings; the job then keeps this
  // copy.
  const TPrinterMetrics m = DeviceMetrics();
  auto job = std::make_unique<TJob>();
  job->Metrics = m;
  const QPageLayout::Orientation orient =
      FOrientation == poPrinterLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  // An installed writer goes before the toolkit's PDF output, and the maker is called anew for
  // each job.
  if (!FOutputFileName.empty() && FileWriterMaker()) {
    job->Writer = FileWriterMaker()();
    HDC dc = job->Writer->BeginDoc(FOutputFileName, FTitle, m);
    job->Canvas = std::make_unique<TCanvas>(dc);
    job->Canvas->Font().SetPixelsPerInch(m.PixelsPerInchY);
    FJob = std::move(job);
    FAborted = false;
    FPageNumber = 1;
    return;
  }
  if (!FOutputFileName.empty()) {
    job->FileName = QStr(FOutputFileName);
    int fd = -1;
    try {
      job->TempName = CreateTemporaryBeside(FOutputFileName, fd);
    } catch (const EStreamError& e) {
      // Passed on as EPrinter, the type callers of BeginDoc expect.
      throw EPrinter(e.Message());
    }
    job->Out = std::make_unique<QFile>();
    // Once open succeeds the QFile owns the descriptor and closes it. When it fails the descriptor
    // is still ours, so it is closed here and the empty temporary removed.
    if (!job->Out->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      ::unlink(FileNameToNative(job->TempName).c_str());
      throw EPrinter(std::string_view("Printing failed: the output cannot be opened"));
    }
    auto writer = std::make_unique<QPdfWriter>(job->Out.get());
    writer->setResolution(FFileResolution);
    writer->setPageLayout(FileLayoutOf(FPaperWidth, FPaperHeight, FOrientation, FFileMargins, FFileResolution));
    writer->setTitle(QStr(FTitle));
    writer->setCreator(QStringLiteral("Tavrelopad"));
    job->Device = std::move(writer);
  } else {
    if (!AskPrintingSystem()) throw EPrinter(std::string_view("There is no default printer currently selected"));
    const QPrinterInfo info = FPrinterIndex >= 0
                                  ? QPrinterInfo::printerInfo(QStr(GetPrinters()->Get(FPrinterIndex)))
                                  : QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw EPrinter(std::string_view("There is no default printer currently selected"));
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (FPaperWidth > 0 && FPaperHeight > 0) printer->setPageSize(PaperOf(FPaperWidth, FPaperHeight));
    printer->setPageOrientation(orient);
    printer->setCopyCount(FCopies);
    // A negative code leaves the choice of tray to the device.
    if (FPaperSource >= 0) printer->setPaperSource(static_cast<QPrinter::PaperSource>(FPaperSource));
    printer->setDocName(QStr(FTitle));
    job->Device = std::move(printer);
  }
  auto backend = std::make_unique<TPagedBackend>(job->Device.get());
  // The plain pointer is taken before the context becomes the owner; it is good until DeleteDC.
  job->Backend = backend.get();
  job->DC = CreateBackendDC(std::move(backend), m.PageWidth, m.PageHeight, m.PixelsPerInchX, m.PixelsPerInchY,
                            DT_RASPRINTER);
  SetDevicePhysicalPage(job->DC, m.PhysicalWidth, m.PhysicalHeight, m.PhysicalOffsetX, m.PhysicalOffsetY);
  if (!job->Backend->Begin()) {
    // The order matters: the context with its painter goes first, then the device it painted on,
    // then the file under the device.
    DeleteDC(job->DC);
    job->Device.reset();
    if (job->Out) DropTemporary(*job);
    throw EPrinter(std::string_view("Printing failed: the output cannot be opened"));
  }
  job->Canvas = std::make_unique<TCanvas>(job->DC);
  job->Canvas->Font().SetPixelsPerInch(m.PixelsPerInchY);
  FJob = std::move(job);
  FAborted = false;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!FJob) throw EPrinter(std::string_view("Printing not in progress"));
  if (FJob->Writer) {
    // The writer's NewPage ends the old sheet's context, so the canvas drops that handle before
    // the call and takes the new one after it.
    FJob->Canvas->SetHandle(nullptr);
    FJob->Canvas->SetHandle(FJob->Writer->NewPage());
    ++FPageNumber;
    return;
  }
  FJob->Backend->NewPage();
  ++FPageNumber;  // the canvas stays the same object: callers keep it across pages
}

void TPrinter::EndDoc() {
  if (!FJob) throw EPrinter(std::string_view("Printing not in progress"));
  // Taken out of FJob first: if a later step throws, the printer is already free for another job.
  std::unique_ptr<TJob> job = std::move(FJob);
  job->Canvas->SetHandle(nullptr);
  job->Canvas.reset();
  FPageNumber = 0;
  if (job->Writer) {
    job->Writer->EndDoc();
    return;
  }
  DeleteDC(job->DC);  // ends the painter: the job is sent, the file written
  job->Device.reset();
  if (!job->Out) return;
  // The whole job reached the temporary: it takes the file's place now, or the file stays.
  job->Out->flush();
  // Asked after the device is gone and the buffer flushed, so that errors in the last bytes count
  // too.
  const bool written = job->Out->error() == QFileDevice::NoError;
  job->Out->close();
  if (!written || !ReplaceWithTemporary(job->TempName, FOutputFileName)) {
    // errno is read before DropTemporary, whose own system calls could change it. A write error
    // noticed by the QFile is reported as EIO.
    const int error = written ? errno : EIO;
    DropTemporary(*job);
    throw EPrinter(u"Cannot create file \"" + FOutputFileName + u"\". " + Utf8ToUnicode(std::strerror(error)));
  }
}

// The device writing into Out must be gone by now. Closes the temporary, then removes it by name.
void TPrinter::DropTemporary(TJob& Job) {
  Job.Out.reset();
  ::unlink(FileNameToNative(Job.TempName).c_str());
}

void TPrinter::Abort() {
  if (!FJob) return;
  std::unique_ptr<TJob> job = std::move(FJob);
  // The printer must hear of the abort before DeleteDC ends the painter, which would otherwise
  // finish the job normally. For a PDF device, or a writer's job without a device, the cast gives
  // nullptr.
  if (auto* printer = dynamic_cast<QPrinter*>(job->Device.get())) printer->abort();
  job->Canvas->SetHandle(nullptr);
  job->Canvas.reset();
  if (job->Writer) job->Writer->Abort();
  if (job->DC) DeleteDC(job->DC);
  job->Device.reset();
  if (job->Out) DropTemporary(*job);
  // Stays true until the next BeginDoc succeeds.
  FAborted = true;
  FPageNumber = 0;
}

TPrinter* Printer() {
  // After SetPrinter(nullptr) the next call makes a fresh object.
  if (!GPrinter) GPrinter = new TPrinter();
  return GPrinter;
}

TPrinter* SetPrinter(TPrinter* newPrinter) {
  TPrinter* old = GPrinter;
  GPrinter = newPrinter;
  return old;
}

HDC CreatePrinterDC() {
  // During a job these are the job's metrics. The context is separate from GetCanvas's, so later
  // setters neither change nor delete it.
  const TPrinterMetrics m = Printer()->GetMetrics();
  HDC dc = CreateBackendDC(std::make_unique<TInfoBackend>(), m.PageWidth, m.PageHeight, m.PixelsPerInchX,
                           m.PixelsPerInchY, DT_RASPRINTER);
  SetDevicePhysicalPage(dc, m.PhysicalWidth, m.PhysicalHeight, m.PhysicalOffsetX, m.PhysicalOffsetY);
  return dc;
}
