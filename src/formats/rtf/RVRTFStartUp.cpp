#include "formats/rtf/RVRTFStartUp.h"

#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFWrite.h"

void RegisterRTF() {
  // Each unit that installs something adds one call here.
  RegisterRTFReaderProperties();
  RegisterRTFWriter();
}
