#include "formats/html/RVHtmlStartUp.h"

void RegisterHTML() {
  // Each unit that installs something adds one call here.
}
