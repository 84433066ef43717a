#include "pdf/PDFPrinterFile.h"

#include <cmath>

#include "pdf/PDFDocument.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFPages.h"
#include "platform/graphics/DeviceContext.h"

namespace {

class TPDFPrinterFileWriter : public TPrinterFileWriter {
 public:
  HDC BeginDoc(const UnicodeString& FileName, const UnicodeString& Title, const TPrinterMetrics& Metrics) override {
    FMetrics = Metrics;
    return Guarded([&] {
      // The job's title, and nothing the job does not know.
      TPDFDocInfo& info = FDoc.DocumentInfo();
      info.Title = Title;
      info.Author.clear();
      info.Subject.clear();
      info.Keywords.clear();
      info.Creator = kPDFCreator;
      info.CreationDate = NowLocal();
      // Drawing is recorded and measured at the printer's resolution, as the page was laid out.
      FDoc.SetResolution(Metrics.PixelsPerInchY);
      FDoc.SetFileName(FileName);
      HDC ref = CreateCompatibleDC(nullptr);
      SetDeviceResolution(ref, Metrics.PixelsPerInchX, Metrics.PixelsPerInchY);
      FDoc.EMFOptions().SetUsedDC(ref);
      DeleteDC(ref);
      FDoc.BeginDoc();
      return Sheet();
    });
  }
  HDC NewPage() override {
    return Guarded([&] {
      FDoc.NewPage();
      return Sheet();
    });
  }
  void EndDoc() override {
    Guarded([&] {
      FDoc.EndDoc();
      return HDC(nullptr);
    });
  }
  void Abort() override {
    if (FDoc.Printing()) FDoc.Abort();
  }

 private:
  // The current page sized as the printer's sheet, its context's origin at the printable area.
  HDC Sheet() {
    TPDFPage* page = FDoc.CurrentPage();
    page->SetWidth(FMetrics.PhysicalWidth);
    page->SetHeight(FMetrics.PhysicalHeight);
    HDC dc = FDoc.Canvas()->GetHandle();
    SetViewportOrgEx(dc, FMetrics.PhysicalOffsetX, FMetrics.PhysicalOffsetY, nullptr);
    return dc;
  }
  // The document's own failures, and those of its file, as the printer's.
  template <class F>
  HDC Guarded(F&& Step) {
    try {
      return Step();
    } catch (const EPDFException& e) {
      Abort();
      throw EPrinter(e.Message());
    } catch (const EStreamError& e) {
      Abort();
      throw EPrinter(e.Message());
    }
  }

  TPDFDocument FDoc{nullptr};
  TPrinterMetrics FMetrics;
};

}  // namespace

std::unique_ptr<TPrinterFileWriter> MakePDFPrinterFileWriter() { return std::make_unique<TPDFPrinterFileWriter>(); }
