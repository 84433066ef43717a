#include "formats/rtf/RVRTFStartUp.h"

void RegisterRTF() {
  // Each unit that installs something adds one call here.
}
