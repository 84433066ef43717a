#include "formats/xml/RVXMLStartUp.h"

void RegisterXML() {
  // Each unit that installs something adds one call here.
}
