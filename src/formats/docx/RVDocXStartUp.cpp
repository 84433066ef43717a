#include "formats/docx/RVDocXStartUp.h"

#include "formats/docx/RVDocXWrite.h"

void RegisterDocX() {
  // Each unit that installs something adds one call here.
  RegisterDocXWriter();
}
