// The main of every benchmark program: like the program's own main, it makes the application
// object on the main thread before anything runs, so the toolkit peers can use fonts and painters,
// and registers what the libraries register.
#include <benchmark/benchmark.h>

#include "engine/document/RVItemStartUp.h"
#include "engine/foundation/RVStartUp.h"
#include "engine/layout/RVLayoutStartUp.h"
#include "engine/styles/RVStyleStartUp.h"
#include "engine/tables/RVTableStartUp.h"
#include "formats/docx/RVDocXStartUp.h"
#include "formats/html/RVHtmlStartUp.h"
#include "formats/rtf/RVRTFStartUp.h"
#include "formats/xml/RVXMLStartUp.h"
#include "pagelayout/SRVStartUp.h"
#include "pdf/PDFStartUp.h"
#include "platform/graphics/PictureStartUp.h"
#include "platform/ui/GuiSession.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/companions/SRVCompanionsStartUp.h"

int main(int argc, char** argv) {
  TGuiSession session(argc, argv);
  // Each library's start-up, from the bottom up, as the program's main does.
  RegisterPictureClasses();
  RegisterFoundation();
  RegisterPDF();
  RegisterStyles();
  RegisterBuiltInItemTypes();
  RegisterAnimators();
  RegisterTables();
  RegisterRTF();
  RegisterXML();
  RegisterHTML();
  RegisterDocX();
  RegisterPageLayout();
  RegisterActions();
  RegisterCompanions();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
