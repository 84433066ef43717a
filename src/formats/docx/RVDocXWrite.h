// The DOCX writer of documents, installed into the engine (RVFormatWriters.h): the package of a
// viewer's document (RVDocXPackage.cpp: its parts, names, content types and relations), the parts
// besides the body (RVDocXParts.cpp: numbering, font table, styles, settings, core properties) and
// the body of a part (RVDocXBody.cpp: paragraphs, runs and block elements). Items, tables, styles
// and the document parameters write their own elements; the writer decides the order and what they
// are given.
#pragma once

#include "engine/foundation/RVTypes.h"
#include "platform/graphics/Graphics.h"

class TCustomRVData;
class TCustomViroZere;
class TRVCPInfo;
class TRVDocXSavingData;
class TStream;

// Installs the writer (idempotent); RegisterDocX calls it.
void RegisterDocXWriter();

// The writer's steps; the parameters are those of the engine's calls of the same names.
namespace rvdocxwriter {

// The whole package of the viewer's document (or of its selection) into Stream; false when the
// package could not be written (what was written stays).
bool SaveDocXToStream(TCustomViroZere& Viewer, TStream* Stream, bool SelectionOnly);

// The package's parts besides the body, each with its XML declaration: numbering (the
// header/footer documents may be null), font table, styles, settings (always written, true) and
// core properties (false when there is nothing to write).
void SaveOOXMLListTable(TCustomRVData& Data, TStream* Stream, TRVDocXSavingData* SavingData,
                        TCustomRVData* EvenPagesFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* FirstPageFooter,
                        TCustomRVData* FirstPageHeader, TCustomRVData* Footer, TCustomRVData* Header);
void SaveOOXMLFontTableToStream(TCustomRVData& Data, TStream* Stream);
void SaveOOXMLStylesToStream(TCustomRVData& Data, TStream* Stream);
bool SaveOOXMLDocumentSettingsToStream(TCustomRVData& Data, TStream* Stream, bool SaveColor);
bool SaveOOXMLCorePropertiesToStream(TCustomRVData& Data, TStream* Stream);

// Writes the items (the selection with SelectionOnly) as WordprocessingML paragraphs, runs and
// block elements. RootDocument adds the declaration, the root element and, in the main part,
// the body and final section properties; InCell makes the content end with a paragraph.
void SaveOOXMLDocumentToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                               TRVDocXSavingData* SavingData, TObject* Background, TColor Color, bool HiddenParent,
                               bool InCell, bool RootDocument, bool SelectionOnly);
// An empty bookmark for a named checkpoint (advances BookmarkIndex); empty without a name.
TRVAnsiString GetOOXMLCheckpointStr(TCustomRVData& Data, TRVCPInfo* CP, TRVDocXSavingData* SavingData);

}  // namespace rvdocxwriter
