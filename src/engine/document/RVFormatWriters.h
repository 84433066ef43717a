// The writers of the interchange formats as the engine reaches them. RTF, HTML and DOCX are written
// by the format libraries (formats_rtf, formats_html, formats_docx), which stand above the engine;
// the engine's own callers (sub-documents, notes and table cells writing themselves inside a save,
// the viewer's save calls, the copy to the clipboard, the drag source) call through these
// interfaces. Each format library installs its writer in its start-up registration (RegisterRTF,
// RegisterHTML, RegisterDocX); the writer is a static object of that library and lives as long as
// the program.
//
// Without an installed writer the entry points (RVRTFWriter and the others) raise EViroZereError
// naming the registration that is missing; callers that can do without the format (the copy to the
// clipboard, the drag source) ask RVHasRTFWriter first and leave the format out.
#pragma once

#include "engine/document/RVItem.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "platform/graphics/Graphics.h"

class TCustomRVData;
class TCustomViroZere;
class TRVCPInfo;
class TRVDocXSavingData;
class TRVHTMLListCSSList;
class TRVList;
class TRVRTFSavingData;
class TStream;

// RTF (formats_rtf). The document, its selection or, below the top (Level > 0), a sub-document; see
// TCustomRVData::SaveRTFToStream for the parameters.
class IRVRTFWriter {
 public:
  virtual ~IRVRTFWriter() = default;
  virtual bool SaveRTFToStream(TCustomRVData& Data, TStream* Stream, bool SelectionOnly, int Level, TColor Color,
                               TObject* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType,
                               bool CompleteDocument, bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer,
                               TCustomRVData* FirstPageHeader, TCustomRVData* FirstPageFooter,
                               TCustomRVData* EvenPagesHeader, TCustomRVData* EvenPagesFooter) const = 0;
};

// HTML (formats_html): formatting by tags and attributes, or by CSS (the "Ex" forms); see the
// methods of TCustomRVData of the same names.
class IRVHTMLWriter {
 public:
  virtual ~IRVHTMLWriter() = default;
  virtual bool SaveHTMLToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path, TRVList* Bullets,
                                TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                                TColor Color, const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix,
                                const TRVUnicodeString& Title) const = 0;
  virtual bool SaveHTML(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                        TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                        TColor CurrentFileColor, const TRVSaveOptions& SaveOptions,
                        const TRVUnicodeString& ImagesPrefix) const = 0;
  virtual bool SaveHTMLToStreamEx(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                  TRVHTMLListCSSList* ListBullets, TRVList* Bullets, TObject* Background, int Bottom,
                                  int Right, int Top, int Left, int& imgSaveNo, TColor& CurrentFileColor, TColor Color,
                                  const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                                  const TRVUnicodeString& ExternalCSS, const TRVUnicodeString& ExtraStyles,
                                  const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Title) const = 0;
  virtual bool SaveHTMLEx(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                          TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                          TColor& CurrentFileColor, TColor Color, const TRVSaveOptions& SaveOptions,
                          const TRVUnicodeString& CPPrefix, const TRVUnicodeString& ExternalCSS,
                          const TRVUnicodeString& ExtraStyles, const TRVUnicodeString& ImagesPrefix) const = 0;
};

// DOCX (formats_docx): the body of a part (a document, a note, a cell) and the whole package of a
// viewer's document; see TCustomRVData::SaveOOXMLDocumentToStream and TCustomViroZere::SaveDocXToStream.
class IRVDocXWriter {
 public:
  virtual ~IRVDocXWriter() = default;
  virtual void SaveOOXMLDocumentToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                         TRVDocXSavingData* SavingData, TObject* Background, TColor Color,
                                         bool HiddenParent, bool InCell, bool RootDocument,
                                         bool SelectionOnly) const = 0;
  virtual TRVAnsiString GetOOXMLCheckpointStr(TCustomRVData& Data, TRVCPInfo* CP,
                                              TRVDocXSavingData* SavingData) const = 0;
  virtual bool SaveDocXToStream(TCustomViroZere& Viewer, TStream* Stream, bool SelectionOnly) const = 0;
};

// Installs a format library's writer (nullptr takes it out again, for tests of the engine alone).
void RVInstallRTFWriter(const IRVRTFWriter* Writer);
void RVInstallHTMLWriter(const IRVHTMLWriter* Writer);
void RVInstallDocXWriter(const IRVDocXWriter* Writer);

// The installed writer; raises EViroZereError when its library was not registered.
const IRVRTFWriter& RVRTFWriter();
const IRVHTMLWriter& RVHTMLWriter();
const IRVDocXWriter& RVDocXWriter();

bool RVHasRTFWriter();
bool RVHasHTMLWriter();
bool RVHasDocXWriter();
