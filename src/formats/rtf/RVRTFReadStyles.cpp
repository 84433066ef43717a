#include "formats/rtf/RVRTFProps.h"

#include "engine/document/CustomRVData.h"

int TRVRTFReaderProperties::GetTextStyleNo(bool, int) { return GetDefaultTextStyleNo(); }
int TRVRTFReaderProperties::GetParaNo() { return FParaStyleMode == rvrsUseSpecified ? FParaStyleNo : 0; }
int TRVRTFReaderProperties::GetTableParaNo(TRVAlignment, int) { return 0; }
void TRVRTFReaderProperties::AssignTextStyleFromRTF(TRVRTFCharProperties*, TCustomRVFontInfo*, int) {}
void TRVRTFReaderProperties::AssignParaStyleFromRTF(TRVRTFParaProperties*, TCustomRVParaInfo*) {}
void TRVRTFReaderProperties::ConvertRTFBorderType(TRVRTFBorderType, int, bool, TRVBorderStyle& Style,
                                                  TRVStyleLength& Width, TRVStyleLength& InternalWidth) const {
  Style = rvbNone;
  Width = 0;
  InternalWidth = 0;
}
void TRVRTFReaderProperties::DoNewText(TObject*, const TRVAnsiString&, TRVRTFPosition) {}
void TRVRTFReaderProperties::DoNewUnicodeText(TObject*, const TRVUnicodeString&, TRVRTFPosition) {}
void TRVRTFReaderProperties::AddTextItem(TRVUnicodeString, TRVRTFPosition) {}
int TRVRTFReaderProperties::FindSameTextStyle(bool, bool, int) { return -1; }
int TRVRTFReaderProperties::FindClosestTextStyle(bool, bool, int) { return 0; }
void TRVRTFReaderProperties::FillTextStyle(TFontInfo*, bool, int, bool) {}
int TRVRTFReaderProperties::FindSameParaStyle() { return -1; }
int TRVRTFReaderProperties::FindClosestParaStyle() { return 0; }
void TRVRTFReaderProperties::FillParaStyle(TParaInfo*) {}
