// An HTML file read as a document, for callers that need no more of the importer than that (the
// importer's own header names the file operations its way, which the interface names another).
#pragma once

#include "platform/base/Types.h"

class TCustomViroZere;

// Replaces the document of RV by the HTML file's; false when the file could not be read or
// imported (the document is then what the importer left, as with any failed load).
bool RVLoadHTMLFile(const UnicodeString& FileName, TCustomViroZere* RV);
