// The printer's jobs for a PDF file written by this library's document: every sheet is a page of
// the printer's paper, its drawing recorded and translated as the export's pages are, so every
// glyph cluster carries its characters (a conjunct or a ligature reads, searches and copies as
// typed) and every face is embedded as the export embeds it.
#pragma once

#include <memory>

#include "platform/ui/Printers.h"

// A writer for one job. Failures of the file reach the printer's caller as EPrinter.
std::unique_ptr<TPrinterFileWriter> MakePDFPrinterFileWriter();
