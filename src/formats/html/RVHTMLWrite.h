// The two HTML writers of documents, installed into the engine (RVFormatWriters.h): formatting by
// tags and attributes (RVHTMLWrite.cpp) and by CSS (RVHTMLWriteCSS.cpp). Items, list markers and
// tables write their own HTML with the engine's pieces (RVHTMLPieces.h); the writers decide the
// page, the paragraphs, the text runs, checkpoints, hyperlinks and the notes section.
#pragma once

#include <functional>

#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVTypes.h"
#include "platform/graphics/Graphics.h"

class TCustomRVData;
class TCustomRVItemInfo;
class TGraphic;
class TRVCPInfo;
class TRVHTMLListCSSList;
class TRVList;
class TStream;

// Installs the writers (idempotent); RegisterHTML calls it.
void RegisterHTMLWriter();

// Saves a page through the safe-save routine with its pictures beside it: Write gets the folder
// the page really goes to (a symbolic link followed), so the pictures it saves there are found by
// their relative names. When the save fails, the picture files it made are removed again.
bool RVSaveHTMLPage(const TRVUnicodeString& FileName, const TRVUnicodeString& ImagesPrefix,
                    const std::function<bool(TStream* Stream, const TRVUnicodeString& Path)>& Write);

// The writers' steps on one document (Data); the parameters are those of the document's calls of
// the same names (CustomRVData.h).
namespace rvhtmlwriter {

// HTML whose formatting is carried by tags and attributes. Background: an IRVFBackground or nil;
// margins in pixels; Bullets: the rendered bullet pictures of the whole save (nil: a list of
// this call); imgSaveNo counts the picture files written. False when writing failed (the stream
// keeps what was written).
bool SaveHTMLToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path, TRVList* Bullets,
                      TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor Color,
                      const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix,
                      const TRVUnicodeString& Title);
// The file form: written beside FileName and put in its place only when the whole save worked.
bool SaveHTML(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title, TObject* Background,
              int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor CurrentFileColor,
              const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix);
// HTML formatted by CSS: the style sheet's classes in the head (or a linked ExternalCSS), or
// inline style attributes with rvsoInlineCSS. ListBullets and Bullets: the lists of the whole
// save (nil: lists of this call). CurrentFileColor: the background under the text being written.
bool SaveHTMLToStreamEx(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                        TRVHTMLListCSSList* ListBullets, TRVList* Bullets, TObject* Background, int Bottom, int Right,
                        int Top, int Left, int& imgSaveNo, TColor& CurrentFileColor, TColor Color,
                        const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                        const TRVUnicodeString& ExternalCSS, const TRVUnicodeString& ExtraStyles,
                        const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Title);
bool SaveHTMLEx(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor& CurrentFileColor,
                TColor Color, const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                const TRVUnicodeString& ExternalCSS, const TRVUnicodeString& ExtraStyles,
                const TRVUnicodeString& ImagesPrefix);

// The items of a document without the page around them (also of headers, footers and notes).
void SaveHTMLBody(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path, TRVList* Bullets, int& imgSaveNo,
                  TColor Color, const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix);
void SaveHTMLBodyEx(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path, TRVHTMLListCSSList* ListBullets,
                    TRVList* Bullets, int& imgSaveNo, TColor& CurrentFileColor, TColor Color,
                    const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                    const TRVUnicodeString& ImagesPrefix);

// The location of the saved background picture (slashes only); empty when none was saved.
TRVUnicodeString SaveBackgroundToHTML(TCustomRVData& Data, TGraphic* Bitmap, TColor Color, bool OverrideImages,
                                      int& imgSaveNo, const TRVUnicodeString& ImagesPrefix,
                                      const TRVUnicodeString& Path);
// The next item continues the line as a text item that begins with a blank.
bool NextItemFromSpace(TCustomRVData& Data, int ItemNo);
// "<a href=...>" of a hyperlink item (ClassAttr: " class=..." or empty); empty without target
// and extras.
TRVAnsiString GetHTMLLinkOpenTag(TCustomRVData& Data, int ItemNo, const TRVAnsiString& ClassAttr,
                                 const TRVSaveOptions& SaveOptions);
void SaveHTMLCheckpoint(TCustomRVData& Data, TStream* Stream, TRVCPInfo* CP, const TRVSaveOptions& SaveOptions,
                        bool LineStart, const TRVUnicodeString& Prefix, int& Counter);
TRVAnsiString GetTextItemHTML(TCustomRVData& Data, const TRVUnicodeString& Path, int ItemNo,
                              const TRVSaveOptions& SaveOptions);
// Footnotes, endnotes or sidenotes (NoteKind: the item kind) after a root document's body.
void SaveHTMLNotes(TCustomRVData& Data, TStream* Stream, int NoteKind, bool UseCSS, const TRVUnicodeString& Path,
                   const TRVUnicodeString& ImagesPrefix, int& imgSaveNo, TColor Color,
                   const TRVSaveOptions& SaveOptions, TRVList* Bullets, TRVHTMLListCSSList* ListBullets);
bool TextStyleFitsHTML(TCustomRVData& Data, int StyleNo);

}  // namespace rvhtmlwriter
