#include "formats/rtf/RVRTFProps.h"

void TRVRTFReaderProperties::DoNote(TObject*, TRVRTFNoteEventType, TRVRTFPosition) {}
void TRVRTFReaderProperties::DoHeaderFooter(TObject*, TRVRTFHeaderFooterType, bool, bool& Supported) {
  Supported = false;
}
