#include "formats/rtf/RVRTFProps.h"

void TRVRTFReaderProperties::DoNewSeq(TObject*, TRVRTFPosition, const TRVUnicodeString&, TRVRTFSeqType, bool, int) {}
void TRVRTFReaderProperties::DoNewPageNumber(TObject*, TRVRTFPosition, TRVRTFPageNumberType) {}
void TRVRTFReaderProperties::DoNewPageCount(TObject*, TRVRTFPosition, TRVRTFPageNumberType) {}
void TRVRTFReaderProperties::DoBookmarkStart(TObject*, const TRVUnicodeString& BookmarkName) {
  FBookmarkName = BookmarkName;
}
bool TRVRTFReaderProperties::GetHyperlinkTarget(TRVUnicodeString&, TRVUnicodeString&, TRVUnicodeString&) {
  return false;
}
bool TRVRTFReaderProperties::IsInHyperlink() { return false; }
bool TRVRTFReaderProperties::GetMergeFieldName(TRVUnicodeString&) { return false; }
