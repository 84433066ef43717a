// The writers' saving states as items see them. The RTF, HTML and DOCX document writers own these
// objects; items read and advance the counters while they write their own fragments.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVRTFFuncs.h"

class TCustomImageList;
class TGraphic;
class TMemoryStream;
class TRVZipPacker;

// The parts of a DOCX package whose relations are tracked, in the package writer's order.
enum TRVDocXPart {
  rvdocxpMain, rvdocxpNumbering, rvdocxpFootnotes, rvdocxpEndnotes, rvdocxpHeader, rvdocxpFooter,
  rvdocxpHeader1, rvdocxpFooter1, rvdocxpHeaderEven, rvdocxpFooterEven
};
// Where the extra-code event is asked while a DOCX package is written.
enum TRVDocXSaveArea {
  rv_docxs_TextStyle, rv_docxs_ParaStyle, rv_docxs_ListStyle, rv_docxs_StyleTemplate, rv_docxs_StyleTemplateText,
  rv_docxs_StyleTemplatePara, rv_docxs_SectProps, rv_docxs_Settings, rv_docxs_CoreProperties,
  rv_docxs_TableProps, rv_docxs_RowProps, rv_docxs_CellProps
};

constexpr int RVDocXPartCount = rvdocxpFooterEven + 1;
using TRVDocXParts = TSet<TRVDocXPart, RVDocXPartCount>;

// The relations of one part: hyperlink targets (ids "hrId1"...) and image files under
// "word/media/" (ids "prId1"...). Each list is made on first use.
class TRVDocXRelationCatalog : public TObject {
 public:
  TRVStringList* Hyperlinks();
  TRVStringList* Images();
  TRVStringList* HyperlinksOrNull() const { return FHyperlinks.get(); }
  TRVStringList* ImagesOrNull() const { return FImages.get(); }
  bool IsEmpty() const { return !FHyperlinks && !FImages; }

 private:
  std::unique_ptr<TRVStringList> FHyperlinks, FImages;
};

enum TRVDocXImageListPicType { rvdxilptBitmap, rvdxilptIcon, rvdxilptPng };

// One image list with one picture type used by list bullets: per image, the parts that refer to
// it (empty while its file is not stored).
class TRVDocXImageListItem : public TObject {
 public:
  TRVDocXImageListItem(TCustomImageList* AImageList, TRVDocXImageListPicType APicsType, int ImageCount)
      : ImageList(AImageList), PicsType(APicsType), SavedIndices(ImageCount > 0 ? ImageCount : 0) {}
  void IncludePart(int Index, TRVDocXPart Part) { SavedIndices[Index].Include(Part); }
  const char* Extension() const;

  TCustomImageList* ImageList;  // not owned
  TRVDocXImageListPicType PicsType;
  std::vector<TRVDocXParts> SavedIndices;
};

// The numbering a list marker refers to in a file (an RTF list override, a DOCX numId): a marker
// that restarts its list gets a number of its own, and the markers of the list after it refer to
// that number too, until a marker of a shallower level ends the restart, so that readers that count
// each number's list apart go on from the restart. Kept per list style as (level, number) pairs,
// the deepest last.
class TRVListRestartsInForce {
 public:
  // A marker of ListNo at Level that restarts its numbering under Number.
  int Restart(int ListNo, int Level, int Number) {
    auto& r = Of(ListNo);
    while (!r.empty() && r.back().first >= Level) r.pop_back();
    r.emplace_back(Level, Number);
    return Number;
  }
  // A marker of ListNo at Level that goes on: the number of the restart in force, else Base.
  int GoOn(int ListNo, int Level, int Base) {
    auto& r = Of(ListNo);
    while (!r.empty() && r.back().first > Level) r.pop_back();
    return r.empty() ? Base : r.back().second;
  }

 private:
  std::vector<std::pair<int, int>>& Of(int ListNo) {
    if (static_cast<std::size_t>(ListNo) >= FLists.size()) FLists.resize(static_cast<std::size_t>(ListNo) + 1);
    return FLists[static_cast<std::size_t>(ListNo)];
  }
  std::vector<std::vector<std::pair<int, int>>> FLists;
};

// The state of one DOCX save, handed to every writer and item that writes itself.
class TRVDocXSavingData : public TObject {
 public:
  explicit TRVDocXSavingData(TRVZipPacker* Zip = nullptr);
  ~TRVDocXSavingData() override;

  TRVZipPacker* Zip() const { return FZip; }
  TRVDocXRelationCatalog* Catalogs(TRVDocXPart Part);
  TRVDocXRelationCatalog* CatalogOrNull(TRVDocXPart Part) const { return FCatalogs[Part].get(); }
  TRVDocXRelationCatalog* CurCatalog() { return Catalogs(CurPart); }
  std::vector<std::unique_ptr<TRVDocXImageListItem>>& ImageLists() { return FImageLists; }

  // Stores the graphic as "word/media/" + FileName; raises EViroZereError "Error while saving
  // image to DocX" when it cannot be stored.
  void AddGraphic(TGraphic* Graphic, const TRVAnsiString& FileName);
  // Stores one image of an image list for a list bullet (once per list, type and index) and
  // answers its relation id and file name; both stay empty for an absent list or a bad index.
  void AddImageListImage(TCustomImageList* ImageList, int AImageIndex, TRVAnsiString& RelId,
                         TRVAnsiString& FileName);
  bool HasImageListImagesFor(TRVDocXPart Part) const;
  // The picture as it goes into the package: bitmaps and icons as PNG through the handler's
  // conversions when a PNG class is registered, their transparent colour or alpha transparent;
  // null when the picture goes as it is. The picture itself is never changed.
  static std::unique_ptr<TGraphic> PackagePicture(TGraphic* G);

  TRVDocXPart CurPart = rvdocxpMain;
  bool HasNumPics = false;
  bool HasBitmaps = false, HasIcons = false, HasPng = false;
  bool CurInTextBox = false;
  // A text box's text goes into its shape and again into the VML fallback for readers without
  // shapes. While the fallback is written, checkpoints write no bookmarks (one name, one bookmark)
  // and pictures refer to the files stored for the shape (BoxPictures, by item).
  bool CurInBoxFallback = false;
  std::map<const void*, std::pair<TRVAnsiString, TRVAnsiString>> BoxPictures;  // item: file name, relation id
  bool SavePageBreakBeforePara = false;
  int BookmarkIndex = 0;
  int ImageIndex = 0;
  int DrawingIndex = 0;
  int BreakIndex = 0;
  int NoteBookmarkIndex = 0;
  // Per list style: first the number of numIds it needs, then its first numId.
  std::unique_ptr<TRVIntegerList> ListOverrideOffsetsList1, ListOverrideOffsetsList2;
  TRVListRestartsInForce ListRestartsInForce;
  int FootnoteIndex = 0;
  int EndnoteIndex = 0;
  // The note elements collected while the body is written (made by the note items).
  std::unique_ptr<TMemoryStream> FootnotesStream, EndnotesStream;
  // Header and footer references of the final sectPr.
  TRVAnsiString SectProps;
  bool CallProgress = false;
  // The result written for page-count fields (the document's page count where known).
  int PageCount = 1;

 private:
  TRVZipPacker* FZip;
  std::array<std::unique_ptr<TRVDocXRelationCatalog>, RVDocXPartCount> FCatalogs;
  std::vector<std::unique_ptr<TRVDocXImageListItem>> FImageLists;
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
  TRVListRestartsInForce ListRestartsInForce;
  // The next paragraph properties carry "\pagebb" (then it is cleared).
  bool SavePageBreakBeforePara = false;
  // The writer's keywords of each paragraph style (with the list level that gives its indents)
  // and of each text style, made once per save: making them converts lengths. Keyed by the style
  // sheet too: a header or footer of a page-layout editor has a sheet of its own, whose style
  // numbers name other styles than the document's.
  std::map<std::tuple<const void*, int, const void*>, std::string> ParaKeywords;
  std::map<std::pair<const void*, int>, std::string> TextKeywords;
  // The font-table index of each text style of a sheet other than the saved document's (the
  // sheet of a header or footer), made with the font table.
  std::map<const void*, std::vector<int>> OtherSheetFonts;
  // What the writer appends in the text for a text style where only the style decides it (no
  // style templates, no extra code from an event), by style number: [0] in shown text, [1] in the
  // text of a hidden item's cells. Kept for every writer of the save, the document's and each
  // table cell's, of the style sheet TextPropsStyle written with (1) or without (0) a style sheet
  // in the file (TextPropsSheet).
  std::vector<std::string> TextPropsInText[2];
  const void* TextPropsStyle = nullptr;
  int TextPropsSheet = -1;
  // The result written for page-count fields (the document's page count where known).
  int PageCount = 1;
};
