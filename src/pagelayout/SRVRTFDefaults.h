// The RTF reading settings of the page-layout editor's inner editors: loading, pasting and dropping
// RTF into them adds the text and paragraph styles the RTF needs (instead of mapping them to the
// closest existing ones) and takes over the page settings and document information written in it.
#pragma once

#include "formats/rtf/RVRTFProps.h"

class TSRVRTFReaderProperties : public TRVRTFReaderProperties {
 public:
  explicit TSRVRTFReaderProperties(TCustomRVData* ARVData = nullptr);
};
