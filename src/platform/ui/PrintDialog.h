// The toolkit's print dialog: which printer, which pages, how many copies, collated or not. The
// dialog always offers printing to a PDF file besides the installed printers; with no printer
// installed that is its only choice, and the person names the file there. What the person chose
// is put on the process's printer object (Printer()): the printer, or the output file.
#pragma once

#include <functional>

#include "platform/base/SysUtils.h"

enum TPrintDialogRange { pdrAllPages, pdrPageNums };

struct TPrintDialogRequest {
  // Offered page numbers and the range shown at first.
  int MinPage = 1, MaxPage = 1, FromPage = 1, ToPage = 1;
  bool AllowPageNums = true;
  int Copies = 1;
  bool Collate = true;
  // Answers: the range chosen, and the file the job goes to ("" for a printer).
  TPrintDialogRange Range = pdrAllPages;
  UnicodeString OutputFileName;
  UnicodeString PrinterName;
};

// True when the person confirmed; the request then holds the choices and Printer() is set up
// for them (SetOutputFileName for a file, the printer chosen otherwise).
bool ExecutePrintDialog(TPrintDialogRequest& Request);
// Replaces the showing (tests script the answer; Printer() is set up from the answer the same way).
extern std::function<bool(TPrintDialogRequest& Request)> PrintDialogHook;
// Whether the printing system lists any printer.
bool AnyPrinterInstalled();
