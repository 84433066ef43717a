#include "pdf/PDFStartUp.h"

#include "pdf/PDFPrinterFile.h"

void RegisterPDF() {
  // Each unit that installs something adds one call here.
  SetPrinterFileWriter(MakePDFPrinterFileWriter);
}
