// The writers' saving states as items see them. The RTF, HTML and DOCX document writers own these
// objects; items read and advance the counters while they write their own fragments.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVRTFFuncs.h"

enum TRVDocXPart { rvdocxpMain, rvdocxpHeader, rvdocxpFooter, rvdocxpFootnote, rvdocxpEndnote, rvdocxpNumbering };

class TRVDocXSavingData : public TObject {
 public:
  TRVDocXPart CurPart = rvdocxpMain;
  bool CurInTextBox = false;
  int ImageIndex = 0;
  int DrawingIndex = 0;
  int BreakIndex = 0;
  int BookmarkIndex = 0;
  int NoteBookmarkIndex = 0;
  int FootnoteIndex = 0;
  int EndnoteIndex = 0;

  // ==== DOCX body writer (RVDocXBody.cpp) ====
  // The next paragraph properties carry "<w:pageBreakBefore/>" (then it is cleared).
  bool SavePageBreakBeforePara = false;
  // The main part's writer reports progress.
  bool CallProgress = false;
  // Header and footer references of the final section properties.
  TRVAnsiString SectProps;
  // Hyperlink targets of the part being written; relation "hrId<n>" is the n-th (from 1).
  std::vector<TRVUnicodeString> Hyperlinks;
  // Per list style: the numId of its last restart (list 1) and its base numId (list 2); nil
  // when no numbering is written.
  std::unique_ptr<TRVIntegerList> ListOverrideOffsetsList1, ListOverrideOffsetsList2;
};

// Areas of extra DOCX code that the viewer may add (root events' GetExtraDocXCode).
enum TRVDocXSaveArea : std::uint8_t {
  rv_docxs_TextStyle, rv_docxs_ParaStyle, rv_docxs_SectProps, rv_docxs_TableProps, rv_docxs_RowProps,
  rv_docxs_CellProps
};

// Areas of extra RTF code that the viewer may add (root events' GetExtraRTFCode).
enum TRVRTFSaveArea : std::uint8_t {
  rv_rtfs_TextStyle, rv_rtfs_ParaStyle, rv_rtfs_ListStyle, rv_rtfs_StyleTemplate, rv_rtfs_StyleTemplateText,
  rv_rtfs_Doc, rv_rtfs_CellProps, rv_rtfs_RowProps
};

// The state of one RTF save, handed to every item, table and style that writes RTF. The top-level
// writer makes the tables and lists and frees them when the save ends.
class TRVRTFSavingData : public TObject {
 public:
  TRVUnicodeString Path;  // folder of the file being written
  TCustomRVRTFTables* RTFTables = nullptr;
  // Font-table index of each text style.
  std::unique_ptr<TRVIntegerList> StyleToFont;
  // Per list style: its first override number (list 1), and the last override number a
  // restarting marker of it took (list 2).
  std::unique_ptr<TRVIntegerList> ListOverrideOffsetsList1, ListOverrideOffsetsList2;
  // The next paragraph properties carry "\pagebb" (then it is cleared).
  bool SavePageBreakBeforePara = false;
  // The writer's keywords of each paragraph style (with the list level that gives its indents)
  // and of each text style, made once per save: making them converts lengths.
  std::map<std::pair<int, const void*>, std::string> ParaKeywords;
  std::map<int, std::string> TextKeywords;
};
