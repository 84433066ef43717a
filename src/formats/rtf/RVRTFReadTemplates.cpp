#include "formats/rtf/RVRTFProps.h"

void TRVRTFReaderProperties::DoStyleSheet(TObject*) {}
void TRVRTFReaderProperties::BuildStyleTemplates(TRVStyleTemplateCollection*, TRVIntegerList*) {}
void TRVRTFReaderProperties::LinkParaStyleToTemplate(TParaInfo*) {}
void TRVRTFReaderProperties::LinkTextStyleToTemplate(TFontInfo*, int) {}
void TRVRTFReaderProperties::CheckHeaderFooterTemplates() {}
