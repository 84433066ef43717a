/*
 * Bodies for five DOCX parts that write nothing to their stream: the settings part answers true to
 * its caller, the core properties part answers false.
 */
#include "engine/document/CustomRVData.h"
#include "engine/document/RVSavingData.h"

void TCustomRVData::SaveOOXMLListTable(TStream*, TRVDocXSavingData*, TCustomRVData*, TCustomRVData*, TCustomRVData*,
                                       TCustomRVData*, TCustomRVData*, TCustomRVData*) {}
void TCustomRVData::SaveOOXMLFontTableToStream(TStream*) {}
void TCustomRVData::SaveOOXMLStylesToStream(TStream*) {}
bool TCustomRVData::SaveOOXMLDocumentSettingsToStream(TStream*, bool) { return true; }
bool TCustomRVData::SaveOOXMLCorePropertiesToStream(TStream*) { return false; }
