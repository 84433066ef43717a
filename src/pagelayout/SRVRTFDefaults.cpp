// The RTF reading settings the page-layout editor gives its inner editors (through the bridge).
#include "pagelayout/SRVRTFDefaults.h"

#include "pagelayout/SRVInterface.h"

TSRVRTFReaderProperties::TSRVRTFReaderProperties(TCustomRVData* ARVData) : TRVRTFReaderProperties(ARVData) {
  SetUnicodeMode(rvruOnlyUnicode);
  SetTextStyleMode(rvrsAddIfNeeded);
  SetParaStyleMode(rvrsAddIfNeeded);
  SetReadDocParameters(true);
}

std::unique_ptr<TObject> TRVSRVInterface::CreateRTFReadProperties(TObject* Owner) {
  return std::make_unique<TSRVRTFReaderProperties>(dynamic_cast<TCustomRVData*>(Owner));
}
