/*
 * Asks how to print and carries the answer back into the request and onto the process's printer.
 * The page bounds are put in order first; then PrintDialogHook answers if it is set, otherwise
 * Qt's print dialog. Both ways end in ApplyToPrinter when accepted, and a refusal leaves the
 * process's printer as it was.
 */
#include "platform/ui/PrintDialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

#include "platform/ui/GuiSession.h"
#include "platform/ui/Printers.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

std::function<bool(TPrintDialogRequest& Request)> PrintDialogHook;

bool AnyPrinterInstalled() { return Printer()->GetPrinters()->Count() > 0; }

namespace {

// The choices go onto the process's printer: a file, or the printer of that name.
void ApplyToPrinter(const TPrintDialogRequest& Request) {
  TPrinter* p = Printer();
  if (!Request.OutputFileName.empty()) {
    // A file name takes precedence, and the printer's name is then not looked at.
    p->SetOutputFileName(Request.OutputFileName);
    return;
  }
  // Cleared first, or a file chosen for an earlier print would stay in force.
  p->SetOutputFileName(UnicodeString());
  TStrings* names = p->GetPrinters();
  // When no name matches, the printer selected before stays selected.
  for (int i = 0; i < names->Count(); ++i)
    if (names->Get(i) == Request.PrinterName) {
      p->SetPrinterIndex(i);
      return;
    }
}

}  // namespace

bool ExecutePrintDialog(TPrintDialogRequest& Request) {
  Request.MinPage = std::max(Request.MinPage, 1);
  // Comes after MinPage is raised, so that the range is never inverted, as std::clamp below
  // requires; 0 and 0 become 1 and 1.
  Request.MaxPage = std::max(Request.MaxPage, Request.MinPage);
  if (PrintDialogHook) {
    if (!PrintDialogHook(Request)) return false;
    ApplyToPrinter(Request);
    return true;
  }
  if (!GuiSessionRunning()) return false;
  QPrinter printer(QPrinter::HighResolution);
  const UnicodeString current = Printer()->GetOutputFileName();
  if (!current.empty()) printer.setOutputFileName(ToQ(current));
  printer.setCopyCount(std::max(Request.Copies, 1));
  printer.setCollateCopies(Request.Collate);
  printer.setFromTo(std::clamp(Request.FromPage, Request.MinPage, Request.MaxPage),
                    std::clamp(Request.ToPage, Request.MinPage, Request.MaxPage));
  QPrintDialog d(&printer, QApplication::activeWindow());
  d.setMinMax(Request.MinPage, Request.MaxPage);
  QAbstractPrintDialog::PrintDialogOptions o = d.options();
  o.setFlag(QAbstractPrintDialog::PrintPageRange, Request.AllowPageNums);
  o.setFlag(QAbstractPrintDialog::PrintCollateCopies, true);
  o.setFlag(QAbstractPrintDialog::PrintToFile, true);
  d.setOptions(o);
  if (d.exec() != QDialog::Accepted) return false;
  // Any answer other than a page range counts as all pages.
  Request.Range = printer.printRange() == QPrinter::PageRange ? pdrPageNums : pdrAllPages;
  // Qt gives 0 for a page that is not set; the bounds then stand in, so the request holds a full
  // range.
  Request.FromPage = printer.fromPage() > 0 ? printer.fromPage() : Request.MinPage;
  Request.ToPage = printer.toPage() > 0 ? printer.toPage() : Request.MaxPage;
  Request.Copies = std::max(printer.copyCount(), 1);
  Request.Collate = printer.collateCopies();
  // The file name is taken over only for PDF output; otherwise ApplyToPrinter goes by PrinterName.
  Request.OutputFileName =
      printer.outputFormat() == QPrinter::PdfFormat ? FromQ(printer.outputFileName()) : UnicodeString();
  Request.PrinterName = FromQ(printer.printerName());
  ApplyToPrinter(Request);
  return true;
}
