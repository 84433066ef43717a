// The state of one HTML import (one call of TRvHtmlImporter::LoadHtml): the container stack, the
// wanted font, the pending text and the steps that the tags take. Its text, paragraph and picture
// steps are in RVHtmlImport.cpp, the list and table steps in RVHtmlImportTables.cpp, the fragment
// tracking of clipboard HTML in RVHtmlClipboard.cpp.
#pragma once

#include <map>

#include "formats/html/RVHtmlImporter.h"

class TCustomViroZere;
class TRVStyle;

struct TRvHtmlImporter::TImportState {
  TImportState(TRvHtmlImporter& AOwner, TCustomViroZere& AViewer, std::size_t AInputSize);
  // An import left in the middle (an error of the page, memory running out) lets go of the tables
  // still being built innermost first: a table is made in a cell of the one around it.
  ~TImportState();
  TImportState(const TImportState&) = delete;
  TImportState& operator=(const TImportState&) = delete;

  // The font wanted for the next text.
  struct TCurFont {
    TRVUnicodeString Name;
    int Size = 12;
    TColor Color = clWindowText;
    TColor BackColor = clNone;
    TFontStyles Style;
  };

  TRvHtmlImporter& Owner;
  TCustomViroZere& Viewer;
  TRVStyle& Sheet;
  std::unique_ptr<THtmlParser> Parser;
  std::vector<std::unique_ptr<TContainerDataType>> Containers;
  TCustomRVData* CurData = nullptr;
  TRVTableItemInfoH* CurTable = nullptr;
  int CurTextStyle = 0;
  int BaseTextStyle = 0;
  // The "Normal" template the cleared document's styles are of; -1 when there is none.
  int NormalTemplateId = -1;
  TCurFont CurFont;
  TRVSubSuperScriptType CurSubSuper = rvsssNormal;
  TRVUnicodeString LinkTarget;
  int LinkStackDepth = 0;
  TColor LinkColor = clBlue;
  TRVUnicodeString PendingText;
  // The text item last added outside preformatted text, whose blanks go when the line ends there.
  TCustomRVData* LineEndData = nullptr;
  int LineEndItem = -1;
  int OpenParaNo = -1;
  bool AfterLineBreak = false;
  bool BackgroundRead = false;
  bool TextUnicode = true;
  // Bounds that keep the work within a multiple of the input: cells of all tables, table nesting.
  std::size_t CellBudget = 0;
  int TableDepth = 0;
  int IgnoredTables = 0;
  // A table nested deeper than the program lays out was met: the page is refused.
  bool NestedTooDeep = false;
  // Paragraph styles already looked up by (alignment, outline level), valid while the number of
  // paragraph styles is unchanged.
  std::vector<std::pair<int, int>> ParaCache;
  int ParaCacheStyles = -1;
  // The page's style rules by simple selector ("p", ".c", "p.c"), and the declarations that apply
  // to the tag being handled (the rules', then its style attribute's).
  // Only the properties the import reads are kept, the last of each, so that a long sheet makes
  // no tag slow.
  std::map<TRVUnicodeString, TCSSDeclarations> CSSRules;
  TCSSDeclarations ElementStyle;

  TContainerDataType& Top() { return *Containers.back(); }

  // ---- RVHtmlImport.cpp ----
  void Run(std::string_view Text);
  void HandleTag(const TRVUnicodeString& Name);
  void SkipTo(const TRVUnicodeString& EndTag, TRVUnicodeString* Collect, bool LowerCaseForSheet);
  void FlushText();
  void FlushLine();
  void KeepBlankBeforeLink();
  void NewLine();
  void AddText();
  int ParaDecision();
  void ApplyFont(bool Save, bool Jump);
  void RestoreSavedStyle();
  void TakeStyle(int StyleNo);
  void SetFontStyle(TFontStyle Style, bool On);
  void EnterAlignment(TRVAlignment Alignment, int OutlineLevel, int ParaStyleNo);
  void LeaveAlignment();
  TRVAlignment CurAlignment();
  int FindParaStyle(TRVAlignment Alignment, int OutlineLevel);
  void BlockBoundary() { OpenParaNo = -1; }
  void AddImage();
  int ContinuationParaStyle(TRVStyleLength LeftIndent);
  void ReadElementStyle(const TRVUnicodeString& Name);
  // The alignment the element asks for: its style's "text-align", else its align attribute.
  TRVAlignment ElementAlignment(TRVAlignment Default);
  bool ApplyElementFont(int ParentSize, bool Inline);
  void BeginCSSFont(const TRVUnicodeString& Name, int ParentSize, bool Inline);
  bool EndCSSFont(const TRVUnicodeString& Name);
  void ReadBody();
  bool LinkOpen() const { return !LinkTarget.empty(); }
  TRVUnicodeString CompletedLinkTarget(TRVUnicodeString Target);

  // ---- RVHtmlImportTables.cpp ----
  void PushContainer(int TextStyle, TContainerLevel Level, TRVAlignment Alignment);
  void PopContainer(TContainerLevel Level);
  void EnterIndent(TIndentType IndentType, TListType Type, int StartAt);
  void LeaveIndent(TIndentType IndentType);
  int ListCount();
  void AddListMarker();
  int FindOrAddListLevel(TListType ListType, int Depth);
  void SetupListLevel(TRVListLevel* Level, TListType ListType, int N);
  void HandleListTag(const TRVUnicodeString& Name);
  void HandleTableTag(const TRVUnicodeString& Name);
  void StartTable();
  void LeaveCell();
  void StartCell(bool Heading);
  void SpanCell(int ColSpan, int RowSpan);
  void EndTable();
  void FinishTables();
  void ReadContainerColors(TContainerDataType& Container);
  TRVTableItemInfoH* BuildOf(const TRVTableItemInfo* Table);

  // ---- RVHtmlClipboard.cpp ----
  void TrackFragment();
};
