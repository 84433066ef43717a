#include "formats/rtf/RVRTFProps.h"

void TRVRTFReaderProperties::DoNewPicture(TObject*, TRVRTFPicture*, TGraphic* Graphic, TRVRTFPosition,
                                          const TRVUnicodeString&, bool& Inserted) {
  delete Graphic;
  Inserted = false;
}
void TRVRTFReaderProperties::DoImportPicture(TObject*, const TRVUnicodeString&, TGraphic*& Graphic, bool& Invalid) {
  Graphic = nullptr;
  Invalid = false;
}
