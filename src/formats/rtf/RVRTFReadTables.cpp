#include "formats/rtf/RVRTFProps.h"

void TRVRTFReaderProperties::DoTable(TObject*, TRVRTFTableEventKind, bool& Processed) { Processed = false; }
void TRVRTFReaderProperties::SubDataItemAdding(TCustomRVData*, TCustomRVItemInfo*) {}
void TRVRTFReaderProperties::SubDataItemAdded(TCustomRVData*, int) {}
