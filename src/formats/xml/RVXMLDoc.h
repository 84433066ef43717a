// The XML document format below the component: the value forms every element uses, the content
// of one document (its items as elements, with the elements of tables), the style sheet, the
// document-level elements, the image lists of bullets and the picture files beside the XML file.
// Writers append children to a tag; readers walk a tag's children. Readers take their input as
// hostile: unknown names are skipped, numbers that must be numbers raise a conversion error
// (which fails the load), style numbers outside the file's styles fall back to the first style,
// nesting is bounded, and picture files are read only inside the document's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVReadLimits.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyleTypes.h"
#include "formats/xml/RVXMLTree.h"

class TCustomImageList;
class TMemoryStream;
class TCustomViroZere;
class TRVPrint;
class TRVStyleTemplateCollection;

TAVRELO_EXCEPTION(EViroZereXMLError, EViroZereError)

// How a style sheet stored in a file is taken on loading or inserting.
enum TStyleLoadingMode : std::uint8_t { slmIgnore, slmReplace, slmMerge, slmMap };

// The defaults that item elements leave out: a text item's text style, an item's paragraph
// style, a rectangle item's vertical alignment, a horizontal line's colour and width.
struct TViroZereXMLStyle {
  int StyleNo = 0;
  int ParaNo = 0;
  TRVVAlign VAlign = rvvaBaseline;
  TColor BreakColor = clNone;
  std::uint8_t BreakWidth = 1;
  bool operator==(const TViroZereXMLStyle&) const = default;
};

// Callbacks of the component's events (empty when the event is not assigned).
using TRVXMLSaveControlProc = std::function<void(TObject* Control, TXMLTag* Node, TRVUnicodeString& S)>;
using TRVXMLLoadControlProc = std::function<void(const TRVUnicodeString& ClassName, const TRVUnicodeString& Data,
                                                 TObject*& Control, TXMLTag* Node)>;
using TRVXMLAfterLoadControlProc = std::function<void(TObject* Control)>;
using TRVXMLUnknownItemProc =
    std::function<void(TCustomRVData* RVData, int ItemNo, TCustomRVItemInfo* Item, TXMLTag* Node)>;
using TRVXMLUnknownTagProc = std::function<void(TXMLTag* Node, TCustomRVData* RVData, int ItemNo)>;

// Documents nested in items (notes in cells in text boxes...) deeper than this refuse the file.
constexpr int RVXMLMaxDocumentDepth = RVMaxNestingDepth;

// ---- value forms (RVXMLValues.cpp) ----------------------------------------------------------

// Names of the tree are 8-bit ASCII; values UTF-16.
TRVUnicodeString RVXMLStr(const char* S);
void RVXMLAddAttr(TXMLTag* Tag, std::string_view Name, const TRVUnicodeString& Value);
// A tree written as it is built gets the decimal digits as they are written (an attribute of
// plain text), any other the text as its value.
void RVXMLAddIntAttr(TXMLTag* Tag, std::string_view Name, std::int64_t Value);
void RVXMLAddColorAttr(TXMLTag* Tag, std::string_view Name, TColor Value);
TXMLTag* RVXMLAddChild(TXMLTag* Parent, std::string_view Name);
// The attribute's name lower-cased (names are ASCII).
TRVAnsiString RVXMLLowerName(const TRVAnsiString& Name);
TRVUnicodeString RVXMLLowerValue(const TRVUnicodeString& Value);
// "1" sets, "0" clears, anything else leaves Flag.
void RVXMLReadFlag(const TRVUnicodeString& Value, bool& Flag);
// The integer, or Current when the text is not one.
int RVXMLReadInt(const TRVUnicodeString& Value, int Current);
// The integer; text that is not one raises EConvertError.
int RVXMLReadStrictInt(const TRVUnicodeString& Value);
// A colour name or an integer; anything else raises EConvertError.
TColor RVXMLReadColor(const TRVUnicodeString& Value);
// Two upper-case hexadecimal digits per byte, and back (invalid text gives what decodes).
TRVUnicodeString RVXMLBytesToHex(const TRVRawByteString& Bytes);
TRVRawByteString RVXMLHexToBytes(const TRVUnicodeString& Hex);
// The same into Stream (sized to the bytes decoded, position 0).
void RVXMLHexToStream(const TRVUnicodeString& Hex, TMemoryStream& Stream);
// A graphic's stream form as hexadecimal text, and a graphic of the class loaded from it (nil for
// an unknown class; undecodable data raises the picture's own error).
TRVUnicodeString RVXMLGraphicToHex(TGraphic* Graphic);
// An attribute holding Bytes as hexadecimal text. A tree written as it is built gets the bytes
// themselves, made digits only as the element is written; any other gets the text as its value.
void RVXMLAddHexAttr(TXMLTag* Tag, std::string_view Name, TRVRawByteString Bytes);
// The same with the bytes Source writes into a stream. A tree written as it is built calls Source
// only as the element is written and has its bytes made digits straight into the output, so
// whatever Source reads must stay as it is until then; any other calls it at once.
void RVXMLAddHexSourceAttr(TXMLTag* Tag, std::string_view Name, TXMLHexSource Source);
// The same with the stream form of a graphic (which, as above, must stay as it is until its
// element is written), or with the bytes of a memory stream.
void RVXMLAddGraphicAttr(TXMLTag* Tag, std::string_view Name, TGraphic* Graphic);
void RVXMLAddStreamAttr(TXMLTag* Tag, std::string_view Name, TMemoryStream& Stream);
std::unique_ptr<TGraphic> RVXMLGraphicFromHex(const TRVUnicodeString& ClassName, const TRVUnicodeString& Hex);

// Picture files beside the XML file. The first Folder + Base + N + "." + Ext (N = 1, 2...) that
// does not exist yet.
TRVUnicodeString GetUniqueImageFileName(const TRVUnicodeString& Folder, const TRVUnicodeString& Base,
                                        const TRVUnicodeString& Extension);
// Writes Graphic to a new file named from Base and Ext in Folder (through the graphic handler)
// and answers the file name without its folder.
TRVUnicodeString RVXMLSaveGraphicToNewFile(TGraphic* Graphic, const TRVUnicodeString& Folder,
                                           const TRVUnicodeString& Base, const TRVUnicodeString& Ext);
// Writes Graphic's stream form to FileName through the safe-save routine; raises on failure.
void RVXMLSaveGraphicToFile(TGraphic* Graphic, const TRVUnicodeString& FileName);
// The full path of a picture file that a document names, or raises EViroZereXMLError: unless
// AllowAnyFile, the name must be relative, stay inside Folder (no ".." step, no link leading
// out) and name a regular file.
TRVUnicodeString RVXMLPictureFilePath(const TRVUnicodeString& Folder, const TRVUnicodeString& Name, bool AllowAnyFile);
// Picture files larger than this are not read.
constexpr std::int64_t RVXMLMaxPictureFileSize = 64 << 20;
// The picture of such a file, loaded through the graphic handler; raises EViroZereXMLError when
// the file cannot be read (not a regular file, larger than RVXMLMaxPictureFileSize) or holds no
// picture that decodes.
std::unique_ptr<TGraphic> RVXMLLoadPictureFile(const TRVUnicodeString& Folder, const TRVUnicodeString& Name,
                                               bool AllowAnyFile);

// As RVXMLGraphicFromHex and RVXMLLoadPictureFile, but nullptr where they raise a data error: for
// the pictures beside the content (backgrounds, bullets, hot spots, list pictures), without which
// the document reads on.
std::unique_ptr<TGraphic> RVXMLGraphicFromHexOrNone(const TRVUnicodeString& ClassName, const TRVUnicodeString& Hex);
std::unique_ptr<TGraphic> RVXMLLoadPictureFileOrNone(const TRVUnicodeString& Folder, const TRVUnicodeString& Name,
                                                     bool AllowAnyFile);

// ---- image lists of bullets and hotspots (RVXMLImages.cpp) ------------------------------------

// Image lists of one picture each, the form the format stores bullets' pictures in.
// Reading: the lists read outlive the list, since the bullets read refer to them; a process-wide
// keeper owns them (RVXMLKeepImageList) so that nothing leaks and nothing dangles.
// Saving: the lists are the save's own and go with it; the document's bullets are left as they
// are, each found by PositionOf.
class TImgListList {
 public:
  TImgListList();
  TImgListList(const TImgListList&) = delete;
  TImgListList& operator=(const TImgListList&) = delete;
  ~TImgListList();
  // A list kept for the rest of the process (reading): List, or the kept one of the same content.
  TCustomImageList* Add(std::unique_ptr<TCustomImageList> List);
  // A list freed with this one (saving).
  TCustomImageList* AddOwn(int Width, int Height);
  TCustomImageList* Get(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // The list Bullet's picture is saved in, -1 when it has none.
  int PositionOf(const TCustomRVItemInfo* Bullet) const;
  void SetPosition(const TCustomRVItemInfo* Bullet, int Index) { FPositions[Bullet] = Index; }
  void LoadFromXML(TXMLTag* Node, bool AllowAnyFile);
  void SaveToXML(TXMLTag* Node, bool SaveToFiles);

 private:
  std::vector<TCustomImageList*> FItems;
  std::vector<std::unique_ptr<TCustomImageList>> FOwn;
  std::unordered_map<const TCustomRVItemInfo*, int> FPositions;
};
// An image list made by the format, complete, kept alive for the rest of the process. Its Tag
// (from RVXMLImageListTagBase on) names it in the native format, and RVXMLFindImageList finds it
// again. A list of the same size and pictures as one kept already is not kept again: that one is
// answered, so that reading files again and again keeps no more than their distinct pictures.
TCustomImageList* RVXMLKeepImageList(std::unique_ptr<TCustomImageList> List);
constexpr int RVXMLImageListTagBase = 0x52580000;
TCustomImageList* RVXMLFindImageList(int Tag);
// The number of lists kept so far.
int RVXMLKeptImageListCount();
// Gives the picture of every bullet of the document (cells, notes and boxes included) a
// single-picture image list of ImageLists, the save's own; equal bullets share one. The document
// is not changed.
void CollectBulletImages(TCustomRVData* Document, TImgListList& ImageLists);

// ---- document content (RVXMLContent.cpp, RVXMLTables.cpp) -------------------------------------

struct TRVXMLWriteContext {
  TViroZereXMLStyle Default;
  bool SaveLineBreaks = false;
  bool UseStyleNames = false;
  bool SaveImgToFiles = false;
  TImgListList* ImageLists = nullptr;
  TRVStyle* Style = nullptr;
  TRVXMLSaveControlProc SaveControl;
  TRVXMLUnknownItemProc UnknownItem;
};

struct TRVXMLReadContext {
  TCustomRVData* RVData = nullptr;
  int InsertIndex = 0;
  TRVStyleUnits FileUnits = rvstuPixels;
  TRVStyle* Style = nullptr;
  TRVIntegerList* TextMap = nullptr;
  TRVIntegerList* ParaMap = nullptr;
  TRVIntegerList* ListMap = nullptr;
  TImgListList* ImageLists = nullptr;
  TViroZereXMLStyle* Default = nullptr;
  TRVXMLLoadControlProc LoadControl;
  TRVXMLAfterLoadControlProc AfterLoadControl;
  TRVXMLUnknownTagProc UnknownTag;
  bool AllowAnyFile = false;
  // Top-level content only: the first item goes through the document's first-item insertion.
  bool FirstItemPending = false;
  bool Inserting = false;
  int ItemsAdded = 0;
  int FirstItemIndex = -1;
  bool FullReformat = false;
  bool PageBreakPending = false;
  int Depth = 0;
  // The element being read named its paragraph style ("parastyle"): the index is the target's own
  // and skips the map (RVXMLFinishParaNo clears it).
  mutable bool ParaByName = false;

  // A context for a document nested in an item: same settings, index 0, no first-item insertion.
  TRVXMLReadContext Nested(TCustomRVData* Doc) const;
  // A length of the file in the target's units.
  TRVStyleLength Length(const TRVUnicodeString& Value) const;
  TRVStyleLength ConvertLength(TRVStyleLength Value) const;
  // Style numbers of the file through the maps; numbers outside the file's styles give 0.
  int MapText(int StyleNo) const;
  int MapPara(int ParaNo) const;
  int MapList(int ListNo) const;
};

// Appends the elements of the items of RVData to Node. SaveDefault: write the "default" element.
// With Out, each item's elements are handed to it as soon as they are made (and leave Node).
void WriteContentToXML(TCustomRVData* RVData, TXMLTag* Node, const TRVXMLWriteContext& Context, bool SaveDefault,
                       TXMLStreamWriter* Out = nullptr);
// Reads the children of Node into Context.RVData from Context.InsertIndex. With a null
// Context.Default the top-level default record is made (and read from a "default" child).
bool ReadContentFromXML(TXMLTag* Node, TRVXMLReadContext& Context);
// Puts an item made by an element reader into the document at the insertion index.
void AddItemFromXML(const TRVUnicodeString& Text, std::unique_ptr<TCustomRVItemInfo> Item, TRVXMLReadContext& Context);

// The item text an element holds: its "itemtext" attribute, else its value, except that an
// element with children whose value is only the blanks of the line breaks around them (the
// writer's layout) holds none.
TRVUnicodeString RVXMLItemText(TXMLTag* Node);
// Stores the item text in an element whose children are written: the value of an element
// without children, the "itemtext" attribute of one with children (the value the reader sees
// there is the layout after the last child).
void RVXMLWriteItemText(TXMLTag* Node, const TRVUnicodeString& Text);
// The attributes every item element shares, after the element is made.
void RVXMLWriteCommonAttrs(TXMLTag* Node, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Context);
// Offers one attribute to the common readers; true when it was one of theirs.
bool RVXMLReadCommonAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TCustomRVItemInfo* Item,
                         bool NonText, const TRVXMLReadContext& Ctx);
// A ParaNo of -1 becomes the default record's, then goes through the paragraph map.
void RVXMLFinishParaNo(TCustomRVItemInfo* Item, const TRVXMLReadContext& Context);
// The "check" element after an item with a checkpoint.
void RVXMLWriteCheckpoint(TXMLTag* Parent, TCustomRVData* RVData, int ItemNo);

// Names of TRVVAlign ("?" for others) and back (anything unknown is the baseline).
TRVUnicodeString RVXMLVAlignName(TRVVAlign VAlign);
TRVVAlign RVXMLReadVAlign(const TRVUnicodeString& Value);

// Tables: the "table" element and its reader (RVXMLTables.cpp).
void RVXMLWriteTable(TXMLTag* Parent, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Context);
void RVXMLReadTable(TXMLTag* Node, TRVXMLReadContext& Context);

// ---- style sheet (RVXMLStyles.cpp) --------------------------------------------------------------

void WriteStyleSheetToXML(TXMLTag* Element, TRVStyle* Style, bool SaveStyleNames, bool SaveStyleTemplates,
                          bool SaveImgToFiles);
// Takes Element (may be nil) into Style by Mode and fills the maps (map[i] = target index of the
// file's style i).
void ReadStyleSheetFromXML(TXMLTag* Element, TRVStyle* Style, TStyleLoadingMode Mode, TRVIntegerList& TextMap,
                           TRVIntegerList& ParaMap, TRVIntegerList& ListMap, bool ConvertUnits, bool& FileInTwips,
                           bool UseStyleTemplates, TRVStyleTemplateInsertMode InsertMode,
                           TRVStyleTemplateCollection* StyleTemplates, bool AllowAnyFile);
// Border and background attributes of paragraphs and boxes: each written when its property is in
// Mask (nil: every property) and its value differs from the default given.
void RVXMLWriteBorderAttrs(TXMLTag* Node, const TRVBorder& Border, TRVStyleLength DefOffsLR, TRVStyleLength DefOffsTB,
                           TRVBorderStyle DefStyle, const TRVParaInfoProperties* Mask);
void RVXMLWriteBackgroundAttrs(TXMLTag* Node, const TRVBackgroundRect& Back, TRVStyleLength DefOffsLR,
                               TRVStyleLength DefOffsTB, TColor DefColor, const TRVParaInfoProperties* Mask);
// Lengths are converted from FileUnits to TargetUnits.
bool RVXMLReadBorderAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBorder& Border,
                         TRVStyleUnits TargetUnits, TRVStyleUnits FileUnits);
bool RVXMLReadBackgroundAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBackgroundRect& Back,
                             TRVStyleUnits TargetUnits, TRVStyleUnits FileUnits);
TRVStyleLength RVXMLConvertUnits(TRVStyleLength Value, TRVStyleUnits FromUnits, TRVStyleUnits ToUnits);
// "leftbordervisible"... and "borderleftvisible"...; true when Name was one of them.
bool RVXMLReadVisibleBorderAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBooleanRect& Sides);
void RVXMLWriteVisibleBorderAttrs(TXMLTag* Node, const TRVBooleanRect& Sides, bool TableNames);

// ---- document-level elements (RVXMLDocElements.cpp) ---------------------------------------------

void WriteDocParametersToXML(TXMLTag* Element, const TRVDocParameters& Params);
void ReadDocParametersFromXML(TXMLTag* Element, TRVDocParameters& Params);
void WriteDocPropertiesToXML(TXMLTag* Element, const std::vector<TRVUnicodeString>& Lines);
void ReadDocPropertiesFromXML(TXMLTag* Element, std::vector<TRVUnicodeString>& Lines);
void WritePrintToXML(TXMLTag* Element, TRVPrint* Print);
void ReadPrintFromXML(TXMLTag* Element, TRVPrint* Print);
void WriteBackgroundToXML(TXMLTag* Element, TCustomViroZere* Viewer, bool SaveImgToFiles);
void ReadBackgroundFromXML(TXMLTag* Element, TCustomViroZere* Viewer, bool AllowAnyFile);
