// The HTML importer: turns HTML text into the items and styles of a viewer's document
// (paragraphs with alignment and headings, text styles from font tags, hyperlinks, checkpoints,
// pictures, horizontal lines, lists, block quotes and tables, the page background), and reads
// clipboard HTML ("HTML Format") with its fragment marks.
//
// The input is foreign: nothing in it is an error, and nothing in it reaches the network. Pictures
// named by the page are read only as regular local files given relative to the page's folder
// (BasePath); "data:" locations are decoded in memory; anything else (web addresses, absolute
// paths, devices) is asked of the viewer's OnImportPicture handler or becomes the invalid picture.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/tables/RVTable.h"
#include "formats/html/RVHtmlParser.h"
#include "formats/html/RVHtmlValues.h"
#include "platform/base/Persistent.h"

class TCustomViroZere;
class TCustomRVData;
class TRvHtmlImporter;

// ==== HTML import (RVHtmlImport.cpp) ====

enum TRVHTMLOption : std::uint8_t {
  rvhtmloAutoHyperlinks,
  rvhtmloBasePathLinks,
  rvhtmloImgSrcToImageName,
  rvhtmloIgnorePictures
};
using TRVHTMLOptions = TSet<TRVHTMLOption, 4>;

enum TRVFileFormatOperation : std::uint8_t { rvffoLoad, rvffoInsert, rvffoSave, rvffoExport };
using TRVFileFormatOperations = TSet<TRVFileFormatOperation, 4>;

enum TContainerLevel : std::uint8_t { clMain, clTable, clRow, clCol };
enum TIndentType : std::uint8_t { llUL, llOL, llBQ };

// One entry of a container's alignment stack.
struct TRvHtmlParaStackItem {
  int ParaNo = -1;
  TRVAlignment Alignment = rvaLeft;
  int OutlineLevel = 0;
};

// One open list or quote.
struct TContainerIndentType {
  TIndentType IndentType = llUL;
  TListType ListType = ltDisc;
  int ListValue = 1;
  // The current item of the list has its marker: further paragraphs of it are indented as its
  // text (ItemIndent), with no marker of their own.
  bool ItemStarted = false;
  TRVStyleLength ItemIndent = 0;
};

// A table being built, with the position of the cell being filled (-1 before the first row and
// cell); held by the container it was started in until its end tag adds it to the document.
struct TRVTableItemInfoH {
  std::unique_ptr<TRVTableItemInfo> Table;
  int CurrRow = -1;
  int CurrCol = -1;
};

// One open document, table, row or cell of an import.
struct TContainerDataType {
  TContainerLevel Level = clMain;
  TCustomRVData* RVData = nullptr;
  int TextStyle = 0;
  int ParaStyle = 0;
  std::vector<TRvHtmlParaStackItem> ParaStack;
  std::vector<int> PrevFont;
  std::vector<TContainerIndentType> IndentStack;
  int IndentListStyle = -1;
  TListType CurLIType = ltNone;
  int CurLIValue = 0;
  bool CurHadLI = false;
  TRVCellVAlign VAlign = rvcMiddle;
  TColor BgColor = clNone;
  std::unique_ptr<TRVTableItemInfoH> RVT;
  // Elements whose style (attribute or the page's rules) changed the font: the element's name and
  // the depth of PrevFont before the change, which its end tag goes back to.
  std::vector<std::pair<TRVUnicodeString, std::size_t>> CSSFonts;
};

class TRvHtmlImporter : public TComponent {
 public:
  explicit TRvHtmlImporter(TComponent* AOwner);
  ~TRvHtmlImporter() override;

  // Imports an 8-bit HTML text into ViroZere; leaves the document unformatted. Errors of the
  // document, the style sheet or the pictures propagate.
  void LoadHtml(std::string_view Data);
  // Reads the whole file into RV (BasePath: the file's folder for the duration); False when
  // anything failed. ViroZere and BasePath are restored on every path.
  virtual bool LoadFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV);
  virtual bool SaveToFile(const TRVUnicodeString& FileName, TCustomViroZere* RV);
  virtual bool InsertFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV);
  virtual TRVFileFormatOperations GetSupportedOperations() const { return {rvffoLoad, rvffoInsert}; }

  TCustomViroZere* ViroZere = nullptr;
  bool ClearDocument = true;
  bool SeparateLines = false;
  TRVUnicodeString DefaultFontName = u"Times New Roman";
  TRVUnicodeString DefaultCFontName = u"Courier New";
  int DefaultFontSize = 12;
  int DefaultCFontSize = 10;
  TColor DefaultColor = clWindowText;
  TColor DefaultLinkCol = clBlue;
  TFontStyles DefaultLinkStyle{fsUnderline};
  TColor DefaultBGColor = clWindow;
  bool EnforceListLevels = true;
  TRVHTMLOptions Options{rvhtmloAutoHyperlinks, rvhtmloBasePathLinks};
  TRVHTMLEncoding Encoding = rvhtmleANSI;
  TRVFileFormatOperations GetOperations() const { return FOperations; }
  void SetOperations(TRVFileFormatOperations Value);
  std::function<void(TObject* Sender, const TRVUnicodeString& Comment)> OnComment;
  std::function<void(TObject* Sender)> OnNewLine;
  std::function<void(TObject* Sender, const TRVUnicodeString& Src, int Width, int Height,
                     std::unique_ptr<TGraphic>& Img)>
      OnImageRequired2;

  // Folder (with its trailing delimiter) against which relative locations are completed.
  TRVUnicodeString BasePath;
  const TRVUnicodeString& GetTitle() const { return FTitle; }
  int GetCharCount() const { return FCharCount; }
  int GetLineCount() const { return FLineCount; }

  // The picture of a location, as the importer looks for it (the caller owns it); nil when none
  // and not UseInvalid.
  std::unique_ptr<TGraphic> LoadImage(const TRVUnicodeString& Location, int Width, int Height, bool UseInvalid);
  // The local file a location stands for when the importer may read it: a relative location (or
  // a "file:" URL, or a path) completed with a local BasePath, naming a regular file inside that
  // folder once its dots, escapes and symbolic links are resolved (the resolved name is given);
  // empty otherwise, and always while clipboard HTML is read.
  TRVUnicodeString LocalFileOf(const TRVUnicodeString& Location) const;

 private:
  struct TImportState;
  friend struct TImportState;
  TRVFileFormatOperations FOperations{rvffoInsert};
  // Set while clipboard HTML is read: it is UTF-8 whatever it declares, and it reads no local file
  // (its header names the page it was copied from, which is no reason to read that machine's files).
  bool FFromClipboard = false;
  TRVUnicodeString FTitle;
  int FCharCount = 0;
  int FLineCount = 0;

  // ==== HTML import of lists and tables (RVHtmlImportTables.cpp) ====
  // (the list and table steps are operations of the import state, TImportState)

  // ==== clipboard HTML (RVHtmlClipboard.cpp) ====
 public:
  // Imports the clipboard's "HTML Format" data with its fragment marked; nothing without it.
  void LoadFromClipboard();
  // Imports the clipboard HTML into RV and selects the fragment; UseSelection becomes True.
  // False when anything failed.
  virtual bool LoadFromClipboard(TCustomViroZere* RV, bool& UseSelection);
  // Imports one block of clipboard HTML (with or without the "Version:" header) with its
  // fragment marked. Raises EAbort for a header without its offsets.
  void LoadFromClipboardBlock(std::string_view Block);
  // The fragment's data and item range after an import; False when none was found.
  bool GetSelectionBounds(TCustomRVData*& RVData, int& StartNo, int& EndNo);

 private:
  int FStartSelection = -1;
  int FEndSelection = -1;
  TCustomRVData* FSelRVData = nullptr;
  int FStartSelNo = -1;
  int FEndSelNo = -1;
  bool FNextTimeCloseSelection = false;
};

// Installs the editor's paste and drop of "HTML Format" (RVInsertHTMLBlockHook).
void RegisterHTMLPasteHook();
