#include "formats/html/RVHtmlStartUp.h"

#include "formats/html/RVHTMLWrite.h"
#include "formats/html/RVHtmlImporter.h"

void RegisterHTML() {
  // Each unit that installs something adds one call here.
  RegisterHTMLPasteHook();
  RegisterHTMLWriter();
}
