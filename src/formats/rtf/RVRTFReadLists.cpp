#include "formats/rtf/RVRTFProps.h"

bool TRVRTFReaderProperties::InsertMarker(int) { return false; }
void TRVRTFReaderProperties::UpdateMarker(TObject*) {}
