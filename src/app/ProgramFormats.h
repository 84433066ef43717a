// The program's part of the table of document formats as its windows use it.
#pragma once

#include <functional>

class TRVAControlPanel;
struct TRVAFileJob;

// The writer of PDF for the file commands of Panel (a window's: given the job of an export, answers
// whether the PDF was written); null takes it away. The PDF step finds it by the job's panel, so
// that any window with a panel of its own exports PDF.
void SetPdfWriter(const TRVAControlPanel* Panel, std::function<bool(TRVAFileJob& Job)> Writer);
