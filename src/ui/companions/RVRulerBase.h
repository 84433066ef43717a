// The ruler: a self-painted control that shows a page's horizontal or vertical extent with its
// margins and a measuring scale and, on a horizontal ruler, the current paragraph's indents and
// tab stops and the current table's columns (rows on a vertical one). A person drags margins,
// indents, stops and table markers on it; values change at the end of a drag, one event each.
//
// Every length is an Extended in the ruler's program units (UnitsProgram); two lengths within
// 1e-10 are equal and a setter given an equal value does nothing. Pixels are derived while
// painting and dragging: a ruler that was never painted hit-tests against zero coordinates.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/Persistent.h"
#include "platform/base/Types.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Controls.h"
#include "ui/companions/SRVSkinManager.h"

class TCustomRuler;
class TCustomRulerItemSelector;

enum TRulerUnits { ruInches, ruCentimeters, ruMillimeters, ruPicas, ruPixels, ruPoints };
enum TTabAlign { taLeftAlign, taCenterAlign, taRightAlign, taDecimalAlign, taWordBarAlign };
enum TIndentType { itBoth, itFirst, itLeft, itRight };
enum TIndentGraphic { igNone, igUp, igDown, igRectangle, igLevelDec1, igLevelDec2, igLevelInc1, igLevelInc2 };
enum TMarginType { mtTop, mtBottom, mtLeft, mtRight };
enum TIndentOption {
  ioExtraShadow,
  ioKeepWithinMargins,
  ioShowFirstIndent,
  ioShowHangingIndent,
  ioShowLeftIndent,
  ioShowRightIndent,
  ioSnapToRuler
};
using TIndentOptions = TSet<TIndentOption, 8>;
enum TMarginOption { moAdjustable, moSnapToRuler };
using TMarginOptions = TSet<TMarginOption, 8>;
enum TTabOption { toAdvancedTabs, toShowDefaultTabs, toSnapToRuler, toDontShowDefaultTabsBeforeLeftIndent };
using TTabOptions = TSet<TTabOption, 8>;
enum TAddTabOnLeftClick { taDisabled, taEnabled, taOnlyBetweenMargins };
enum TRulerOption {
  roAutoUpdatePrinterWidth,
  roItemsShowLastPos,
  roUseDefaultPrinterWidth,
  roScaleRelativeToMargin,
  roClipScaleAtPageSize,
  roClipTableAtPageSize,
  roSuppressScaleAtMarginGrips
};
using TRulerOptions = TSet<TRulerOption, 8>;
enum TRulerType { rtHorizontal, rtVertical };
enum TBiDiModeRuler { bmUseBiDiMode, bmLeftToRight, bmRightToLeft };
enum TDragItem { diNone, diBorder, diColumn, diIndent, diMargin, diMarginGrip, diRow, diTab };
enum TBorderType { btTop, btBottom, btLeft, btRight };
enum TRulerSkinType { stNoSkin, stSkin1, stSkin2 };
enum THitItem {
  hiNone,
  hiOnTab,
  hiOnBothIndent,
  hiOnFirstIndent,
  hiOnLeftIndent,
  hiOnRightIndent,
  hiOnTopMargin,
  hiOnBottomMargin,
  hiOnLeftMargin,
  hiOnRightMargin,
  hiOnTopMarginGrip,
  hiOnBottomMarginGrip,
  hiOnLeftMarginGrip,
  hiOnRightMarginGrip,
  hiOnColumn,
  hiOnRow,
  hiOnTopBorder,
  hiOnBottomBorder,
  hiOnLeftBorder,
  hiOnRightBorder,
  hiOnLevelDec,
  hiOnLevelInc
};
using THitItems = TSet<THitItem, 32>;
struct THitInfo {
  int Index = -1;
  THitItems HitItems;
};
struct TDragInfo {
  TDragItem Item = diNone;
  TDragItem DblItem = diNone;
  int Index = 0;
  int Offset = 0;
};

// The cursors of the class library the ruler names.
constexpr int crRulerDefault = 0, crRulerDrag = -12, crRulerHSplit = -14, crRulerVSplit = -15, crRulerSizeWE = -9,
              crRulerSizeNS = -7;

// Nearest integer, halves to even (the ruler's only rounding of lengths to pixels).
int RulerRound(Extended Value);
// Two lengths within 1e-10 are the same length.
inline bool RulerSame(Extended A, Extended B) { return (A > B ? A - B : B - A) < 1e-10L; }

// ---- the model's persistent objects ----------------------------------------------------------------

struct TIndent {
  TIndentGraphic Graphic = igNone;
  int Left = 0;
  Extended Position = 0;
  int Top = 0;
};
using TIndentArray = TIndent[4];

class TTabs;

class TTab : public TCollectionItem {
 public:
  explicit TTab(TCollection* Collection);
  void Assign(TPersistent* Source) override;

  TTabAlign GetAlign() const { return FAlign; }
  // Keeps the glyph's anchor in place (Left moves by the change of the glyph offset), then
  // notifies the collection.
  void SetAlign(TTabAlign Value);
  Extended GetPosition() const { return FPosition; }
  // Stores, then the collection sorts itself.
  void SetPosition(Extended Value);
  Extended GetPoints() const;
  void SetPoints(Extended Value);
  // The alignment as shown: left and right exchanged on a right-to-left ruler.
  TTabAlign DisplayAlign() const;
  // Pixels (at 96 dpi) from the glyph's left edge to its anchor, by displayed alignment.
  int GlyphOffset() const;
  TCustomRuler* Ruler() const;

  UnicodeString Leader;
  int Left = 0;
  int Top = 0;
  bool FDeleting = false;

 private:
  TTabAlign FAlign = taLeftAlign;
  Extended FPosition = 0;
};

class TTabs : public TCollection {
 public:
  explicit TTabs(TCustomRuler* ARuler);
  TPersistent* GetOwner() const override;
  TCustomRuler* Ruler() const { return FRuler; }
  TTab* Add() { return static_cast<TTab*>(TCollection::Add()); }
  TTab* Items(int Index) const { return static_cast<TTab*>(GetItem(Index)); }
  // Orders the stops by position inside one update bracket (one notification).
  void SortTabs();

  bool FBlockDoTabChanged = false;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCustomRuler* FRuler;
  bool FSorting = false;
};

class TIndentSettings : public TPersistent {
 public:
  explicit TIndentSettings(TCustomRuler* ARuler) : FRuler(ARuler) {}
  void Assign(TPersistent* Source) override;
  int GetDragCursor() const { return FDragCursor; }
  void SetDragCursor(int Value);
  TIndentOptions GetOptions() const { return FOptions; }
  // The left-indent box shows only with the hanging marker.
  void SetOptions(TIndentOptions Value);
  TCustomRuler* Ruler() const { return FRuler; }
  static TIndentOptions DefaultOptions() {
    return {ioKeepWithinMargins, ioShowFirstIndent, ioShowHangingIndent, ioShowLeftIndent, ioShowRightIndent};
  }

 private:
  TCustomRuler* FRuler;
  int FDragCursor = crRulerDrag;
  TIndentOptions FOptions = DefaultOptions();
};

class TMarginSettings : public TPersistent {
 public:
  explicit TMarginSettings(TCustomRuler* ARuler) : FRuler(ARuler) {}
  void Assign(TPersistent* Source) override;
  int GetDragCursor() const { return FDragCursor; }
  void SetDragCursor(int Value);
  TColor GetGripColor() const { return FGripColor; }
  void SetGripColor(TColor Value);
  int GetGripSize() const { return FGripSize; }
  void SetGripSize(int Value);
  TMarginOptions GetOptions() const { return FOptions; }
  void SetOptions(TMarginOptions Value);

 private:
  TCustomRuler* FRuler;
  int FDragCursor = crRulerSizeWE;
  TColor FGripColor = clBtnShadow;
  int FGripSize = 5;
  TMarginOptions FOptions = {moAdjustable};
};

class TTabSettings : public TPersistent {
 public:
  explicit TTabSettings(TCustomRuler* ARuler) : FRuler(ARuler) {}
  void Assign(TPersistent* Source) override;
  TAddTabOnLeftClick GetAddTabOnLeftClick() const { return FAddTabOnLeftClick; }
  void SetAddTabOnLeftClick(TAddTabOnLeftClick Value) { FAddTabOnLeftClick = Value; }
  TTabAlign GetDefaultTabAlign() const { return FDefaultTabAlign; }
  void SetDefaultTabAlign(TTabAlign Value) { FDefaultTabAlign = Value; }
  int GetDeleteCursor() const { return FDeleteCursor; }
  void SetDeleteCursor(int Value) { FDeleteCursor = Value; }
  int GetDragCursor() const { return FDragCursor; }
  void SetDragCursor(int Value) { FDragCursor = Value; }
  TTabOptions GetOptions() const { return FOptions; }
  // Without advanced tabs every stop becomes left-aligned.
  void SetOptions(TTabOptions Value);
  static TTabOptions DefaultOptions() { return {toShowDefaultTabs, toDontShowDefaultTabsBeforeLeftIndent}; }

 private:
  TCustomRuler* FRuler;
  TAddTabOnLeftClick FAddTabOnLeftClick = taOnlyBetweenMargins;
  TTabAlign FDefaultTabAlign = taLeftAlign;
  int FDeleteCursor = crRulerDrag;
  int FDragCursor = crRulerDrag;
  TTabOptions FOptions = DefaultOptions();
};

enum TRulerTextItem {
  rtiHintColumnMove,
  rtiHintIndentFirst,
  rtiHintIndentLeft,
  rtiHintIndentHanging,
  rtiHintIndentRight,
  rtiHintLevelDec,
  rtiHintLevelInc,
  rtiHintMarginBottom,
  rtiHintMarginLeft,
  rtiHintMarginRight,
  rtiHintMarginTop,
  rtiHintRowMove,
  rtiHintTabCenter,
  rtiHintTabDecimal,
  rtiHintTabLeft,
  rtiHintTabRight,
  rtiHintTabWordBar,
  rtiMenuTabCenter,
  rtiMenuTabDecimal,
  rtiMenuTabLeft,
  rtiMenuTabRight,
  rtiMenuTabWordBar
};
constexpr int RulerTextCount = rtiMenuTabWordBar + 1;
using TRulerTextChangedEvent = std::function<void(TObject* Sender, TRulerTextItem Item)>;

class TRulerTexts : public TPersistent {
 public:
  explicit TRulerTexts(TCustomRuler* ARuler);
  // Copies the texts without events.
  void Assign(TPersistent* Source) override;
  const UnicodeString& Get(TRulerTextItem Item) const { return FTexts[Item]; }
  // Stores and fires OnRulerTextChanged (Sender: the ruler), changed or not.
  void Set(TRulerTextItem Item, const UnicodeString& Value);
  TRulerTextChangedEvent OnRulerTextChanged;

 private:
  TCustomRuler* FRuler;
  UnicodeString FTexts[RulerTextCount];
};

// ---- table and list editors ----------------------------------------------------------------------

enum TTableEditorOption { teoAdjustable, teoSnapToRuler };
using TTableEditorOptions = TSet<TTableEditorOption, 8>;
enum TTablePosition { tpAbsolute, tpFromFirstIndent, tpFromLeftIndent, tpFromMargin };
enum TTableEditorVisible { tevNever, tevOnlyWhenActive };

class TRulerCell : public TCollectionItem {
 public:
  explicit TRulerCell(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  Extended GetCellWidth() const { return FCellWidth; }
  void SetCellWidth(Extended Value);
  Extended DragBoundary = -1;
  int FLeft = 0;
  Extended FFirstIndent = 0, FLeftIndent = 0, FRightIndent = 0;

 private:
  Extended FCellWidth = 0;
};

class TRulerRow : public TCollectionItem {
 public:
  explicit TRulerRow(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  Extended GetRowHeight() const { return FRowHeight; }
  void SetRowHeight(Extended Value);
  int FTop = 0;

 private:
  Extended FRowHeight = 0;
};

class TRulerCells : public TCollection {
 public:
  explicit TRulerCells(TCustomRuler* ARuler);
  TRulerCell* Add() { return static_cast<TRulerCell*>(TCollection::Add()); }
  TRulerCell* Items(int Index) const { return static_cast<TRulerCell*>(GetItem(Index)); }
  TCustomRuler* Ruler() const { return FRuler; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCustomRuler* FRuler;
};

class TRulerRows : public TCollection {
 public:
  explicit TRulerRows(TCustomRuler* ARuler);
  TRulerRow* Add() { return static_cast<TRulerRow*>(TCollection::Add()); }
  TRulerRow* Items(int Index) const { return static_cast<TRulerRow*>(GetItem(Index)); }
  TCustomRuler* Ruler() const { return FRuler; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCustomRuler* FRuler;
};

struct TTableBorder {
  int Left = 0, Top = 0;
  Extended Position = 0;
};

class TRulerTableEditor : public TPersistent {
 public:
  explicit TRulerTableEditor(TCustomRuler* ARuler);
  ~TRulerTableEditor() override;
  void Assign(TPersistent* Source) override;

  bool GetActive() const { return FActive; }
  // Refused while Visible is tevNever; swaps the ruler's indent markers in and out.
  void SetActive(bool Value);
  TTableEditorVisible GetVisible() const { return FVisible; }
  void SetVisible(TTableEditorVisible Value);
  TRulerCells* Cells() const { return FCells.get(); }
  TRulerRows* Rows() const { return FRows.get(); }

#define TAVRELO_RULER_TABLE_LENGTH(Name)         \
  Extended Get##Name() const { return F##Name; } \
  void Set##Name(Extended Value) {               \
    if (RulerSame(F##Name, Value)) return;       \
    F##Name = Value;                             \
    RepaintIfActive();                           \
  }
  TAVRELO_RULER_TABLE_LENGTH(BorderHSpacing)
  TAVRELO_RULER_TABLE_LENGTH(BorderVSpacing)
  TAVRELO_RULER_TABLE_LENGTH(BorderWidth)
  TAVRELO_RULER_TABLE_LENGTH(CellBorderWidth)
  TAVRELO_RULER_TABLE_LENGTH(CellHSpacing)
  TAVRELO_RULER_TABLE_LENGTH(CellVSpacing)
  TAVRELO_RULER_TABLE_LENGTH(CellHPadding)
  TAVRELO_RULER_TABLE_LENGTH(CellVPadding)
#undef TAVRELO_RULER_TABLE_LENGTH
  void SetCellPadding(Extended Value) {
    SetCellHPadding(Value);
    SetCellVPadding(Value);
  }
  Extended GetFirstIndent() const { return FFirstIndent; }
  Extended GetLeftIndent() const { return FLeftIndent; }
  Extended GetRightIndent() const { return FRightIndent; }
  // Each writes the ruler's own indent first (with its clamping and event).
  void SetFirstIndent(Extended Value);
  void SetLeftIndent(Extended Value);
  void SetRightIndent(Extended Value);
  Extended GetTableLeft() const { return FBorders[btLeft].Position; }
  Extended GetTableWidth() const { return FBorders[btRight].Position - FBorders[btLeft].Position; }
  Extended GetTableTop() const { return FBorders[btTop].Position; }
  Extended GetTableHeight() const { return FBorders[btBottom].Position - FBorders[btTop].Position; }
  // Moves the table: the width (height) stays.
  void SetTableLeft(Extended Value);
  void SetTableWidth(Extended Value);
  void SetTableTop(Extended Value);
  void SetTableHeight(Extended Value);

  int CellIndex = 0, RowIndex = 0;
  int TableOffset = 0;
  TTablePosition TablePosition = tpFromMargin;
  TTableEditorOptions Options = {teoAdjustable};
  TColor BackGroundColor = clBtnFace, ForeGroundColor = clBtnShadow;
  int DragCursor = crRulerHSplit;
  int PaintLimitTop = 0, PaintLimitBottom = 0;
  bool UseDragBoundaries = false;
  // The last drag, read by the bindings.
  int DraggedColumn = -1, DraggedRow = -1;
  Extended DraggedDelta = 0;
  bool DraggedWithShift = false;
  int DragStart = 0, DragLast = 0;
  TTableBorder FBorders[4];
  TIndentArray FRulerIndents;

  // Geometry (pixels unless said otherwise).
  int TableOrigin() const;
  Extended ColumnBoundaryPosition(int Index) const;
  void SetColumnBoundaryPosition(int Index, Extended Value);
  Extended RowBoundaryPosition(int Index) const;
  void SetRowBoundaryPosition(int Index, Extended Value);
  int DragBoundaryPixels(int Index) const;
  int LeadingSpacing(bool Border) const;
  int TrailingSpacing(bool Border) const;
  TRect CellContentRect(int Index) const;
  int CellMirror(int X, int Offset) const;
  int ColumnAt(int X, int Y) const;
  int RowAt(int X, int Y) const;
  TRect BorderRect(TBorderType Border) const;
  bool IsShown(int Index) const { return Cells()->Items(Index)->GetCellWidth() >= 0; }
  int PrevShown(int Index) const;
  int NextShown(int Index) const;
  int LastShown() const { return PrevShown(Cells()->Count()); }
  // The current cell's indent marker positions (logical pixels, before mirroring).
  int IndentPos(TIndentType Type) const;
  // Limits a dragged column or border marker's glyph left.
  int LimitColumn(int Index, int X) const;
  int LimitRow(int Index, int Y) const;
  // From a dragged marker centre: the ruler's indents measured from the cell's content edges.
  void SetIndentsFromMarker(TIndentType Type, int X);
  // Multiplies every length by F (a change of program units).
  void ScaleLengths(Extended F);

 private:
  void RepaintIfActive();
  TCustomRuler* FRuler;
  bool FActive = false;
  TTableEditorVisible FVisible = tevOnlyWhenActive;
  std::unique_ptr<TRulerCells> FCells;
  std::unique_ptr<TRulerRows> FRows;
  Extended FBorderHSpacing = 0, FBorderVSpacing = 0, FBorderWidth = 0, FCellBorderWidth = 0;
  Extended FCellHSpacing = 0, FCellVSpacing = 0, FCellHPadding = 0, FCellVPadding = 0;
  Extended FFirstIndent = 0, FLeftIndent = 0, FRightIndent = 0;
};

enum TListEditorOption { leoAdjustable, leoLevelAdjustable };
using TListEditorOptions = TSet<TListEditorOption, 8>;
enum TLevelGraphic { lgType1, lgType2 };

class TRulerListEditor : public TPersistent {
 public:
  explicit TRulerListEditor(TCustomRuler* ARuler) : FRuler(ARuler) {}
  void Assign(TPersistent* Source) override;
  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  int ListLevel = 0;
  TLevelGraphic LevelGraphic = lgType1;
  TListEditorOptions Options = {leoAdjustable, leoLevelAdjustable};

 private:
  TCustomRuler* FRuler;
  bool FActive = false;
};

// ---- the control ---------------------------------------------------------------------------------

using TRulerItemMoveEvent = std::function<void(TObject* Sender, int X, bool Removing)>;
using TRulerItemClickEvent = std::function<void(TObject* Sender, int X)>;
using TIndentClickEvent = std::function<void(TObject* Sender, TIndentType Indent)>;
using TMarginClickEvent = std::function<void(TObject* Sender, TMarginType Margin)>;
using TTabClickEvent = std::function<void(TObject* Sender, int Tab)>;
using TBorderClickEvent = std::function<void(TObject* Sender, TBorderType Border)>;
using TRulerCustomDrawEvent =
    std::function<void(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool& DefaultDraw)>;

// A ruler repaints whenever the program's skin changes, like every skinned control.
class TCustomRuler : public TCustomControl, public TSRVSkinClient {
 public:
  explicit TCustomRuler(TComponent* AOwner);
  ~TCustomRuler() override;

  // ---- values (program units) ----
  Extended GetFirstIndent() const { return FIndents[itFirst].Position; }
  Extended GetLeftIndent() const { return FIndents[itLeft].Position; }
  Extended GetRightIndent() const { return FIndents[itRight].Position; }
  void SetFirstIndent(Extended Value);
  void SetLeftIndent(Extended Value);
  void SetRightIndent(Extended Value);
  Extended GetTopMargin() const { return FMargins[mtTop].Value; }
  Extended GetBottomMargin() const { return FMargins[mtBottom].Value; }
  Extended GetLeftMargin() const { return FMargins[mtLeft].Value; }
  Extended GetRightMargin() const { return FMargins[mtRight].Value; }
  void SetTopMargin(Extended Value) { SetMargin(mtTop, Value); }
  void SetBottomMargin(Extended Value) { SetMargin(mtBottom, Value); }
  void SetLeftMargin(Extended Value) { SetMargin(mtLeft, Value); }
  void SetRightMargin(Extended Value) { SetMargin(mtRight, Value); }
  Extended GetPageWidth() const { return FPageWidth; }
  Extended GetPageHeight() const { return FPageHeight; }
  void SetPageWidth(Extended Value);
  void SetPageHeight(Extended Value);
  // An unset width (0 or less) reads as half an inch, which is then stored.
  Extended GetDefaultTabWidth();
  void SetDefaultTabWidth(Extended Value);
  int GetMaxTabs() const { return FMaxTabs; }
  // Lowering it frees stops from the end until the count fits.
  void SetMaxTabs(int Value);
  TTabs* Tabs() const { return FTabs.get(); }
  TIndentSettings* IndentSettings() const { return FIndentSettings.get(); }
  TMarginSettings* MarginSettings() const { return FMarginSettings.get(); }
  TTabSettings* TabSettings() const { return FTabSettings.get(); }
  TRulerTexts* RulerTexts() const { return FRulerTexts.get(); }
  TRulerTableEditor* TableEditor() const { return FTableEditor.get(); }
  TRulerListEditor* ListEditor() const { return FListEditor.get(); }
  // True while the ruler's stored values are being loaded: setters store without clamping.
  bool GetLoading() const { return FLoading; }
  void SetLoading(bool Value) { FLoading = Value; }

  // ---- units and geometry ----
  TRulerUnits GetUnitsProgram() const { return FUnitsProgram; }
  // Converts every length to the new unit (page size through its setters).
  void SetUnitsProgram(TRulerUnits Value);
  // True while SetUnitsProgram converts the page: its size events tell of a new unit, not of a
  // new size (the other lengths and the pixel factors are not converted yet).
  bool ConvertingUnits() const { return FConvertingUnits; }
  TRulerUnits GetUnitsDisplay() const { return FUnitsDisplay; }
  void SetUnitsDisplay(TRulerUnits Value) { SetLookField(FUnitsDisplay, Value); }
  Extended UnitsPerInch(TRulerUnits Units) const;
  Extended UnitsToPixs(Extended Value) const { return Value * FMultiPixels; }
  Extended PixsToUnits(Extended Value) const { return Value / FMultiPixels; }
  Extended ZUnitsToPixs(Extended Value) const { return UnitsToPixs(Value) * FZoom / 100; }
  Extended ZPixsToUnits(Extended Value) const { return PixsToUnits(Value) * 100 / FZoom; }
  int ZoomAndRound(Extended X) const { return RulerRound(X * FZoom / 100); }
  // A glyph length given at 96 dpi at the screen's pixels per inch.
  int S(int N) const;
  Extended GetMultiPixels() const { return FMultiPixels; }
  Extended GetMultiPoints() const { return FMultiPoints; }
  int GetScreenRes() const { return FScreenRes; }
  void SetScreenRes(int Value);
  // The screen's pixels per inch for glyph sizes (96 unless set).
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { SetLookField(FPixelsPerInch, Value); }
  int GetZoom() const { return FZoom; }
  void SetZoom(int Value);
  int GetInset() const { return FInset; }
  void SetInset(int Value) { SetLookField(FInset, Value); }
  TRulerType GetRulerType() const { return FRulerType; }
  virtual void SetRulerType(TRulerType Value);
  TBiDiModeRuler GetBiDiModeRuler() const { return FBiDiModeRuler; }
  void SetBiDiModeRuler(TBiDiModeRuler Value);
  // The control's own reading order (bmUseBiDiMode follows it).
  bool GetRightToLeftReading() const { return FRightToLeftReading; }
  void SetRightToLeftReading(bool Value);
  virtual bool UseRightToLeftRuler() const;
  TRulerOptions GetOptions() const { return FOptions; }
  // The printer timer runs exactly while roAutoUpdatePrinterWidth is set.
  void SetOptions(TRulerOptions Value);
  virtual void UpdatePrinterPageSize();
  int RTLAdjust(int X, int Offset) const;
  TRect RTLAdjustRect(const TRect& R) const;
  int SnapToRuler(int X, bool FromMargin) const;
  Extended StartMargin() const { return UseRightToLeftRuler() ? GetRightMargin() : GetLeftMargin(); }
  Extended EndMargin() const { return UseRightToLeftRuler() ? GetLeftMargin() : GetRightMargin(); }
  int StartGrip() const { return UseRightToLeftRuler() ? FMargins[mtRight].Grip : FMargins[mtLeft].Grip; }
  int EndGrip() const { return UseRightToLeftRuler() ? FMargins[mtLeft].Grip : FMargins[mtRight].Grip; }
  int MarginGrip(TMarginType M) const { return FMargins[M].Grip; }
  int ItemSeparation() const { return FItemSeparation; }
  const TIndent& Indent(TIndentType T) const { return FIndents[T]; }
  const TDragInfo& DragInfo() const { return FDragInfo; }

  // ---- look ----
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  // The page, margin and indent colours tint the skin's pictures; each of them and each
  // saturation (0 grey .. 256 full colour) builds the skin again.
  TColor GetRulerColor() const { return FRulerColor; }
  void SetRulerColor(TColor Value) { SetSkinLook(FRulerColor, Value); }
  TColor GetRulerColorPageEnd() const { return FRulerColorPageEnd; }
  void SetRulerColorPageEnd(TColor Value) { SetLookField(FRulerColorPageEnd, Value); }
  TColor GetMarginColor() const { return FMarginColor; }
  void SetMarginColor(TColor Value) { SetSkinLook(FMarginColor, Value); }
  TColor GetIndentColor() const { return FIndentColor; }
  void SetIndentColor(TColor Value) { SetSkinLook(FIndentColor, Value); }
  int GetRulerSaturation() const { return FRulerSaturation; }
  void SetRulerSaturation(int Value) { SetSkinLook(FRulerSaturation, Value); }
  int GetMarginSaturation() const { return FMarginSaturation; }
  void SetMarginSaturation(int Value) { SetSkinLook(FMarginSaturation, Value); }
  int GetIndentSaturation() const { return FIndentSaturation; }
  void SetIndentSaturation(int Value) { SetSkinLook(FIndentSaturation, Value); }
  TColor GetTickColor() const { return FTickColor; }
  void SetTickColor(TColor Value) { SetLookField(FTickColor, Value); }
  TRulerSkinType GetSkinType() const { return FSkinType; }
  // Turns Flat on for a skin, builds the skin's pictures and colours, repaints.
  void SetSkinType(TRulerSkinType Value);
  // The skin as built (for the current skin type and colours): the thirteen pictures (0..3 the
  // horizontal margin frame's parts and their mirrors, 4..7 the same turned, 8 the first-line,
  // 9 the hanging and right, 10 the box, 11 and 12 the level glyphs) and the colour tables.
  const TBitmap* SkinBitmap(int Index) const { return FRulerBmp[Index].get(); }
  TColor SkinRulerColor(int Index) const { return FRulerColors[Index]; }
  TColor SkinMarginColor(int Index) const { return FMargColors[Index]; }
  TColor SkinMarginBoundColor(int Index) const { return FMargBoundColors[Index]; }
  void SkinChanged() override { RepaintRuler(); }
  void SkinManagerGone(TSRVSkinManager* /*Manager*/) override {}

  // ---- mouse ----
  THitInfo GetHitTestInfoAt(int X, int Y);
  // Ends a running drag without writing anything: the item goes back to where it was (Escape).
  void CancelDrag();
  bool Dragging() const { return FDragInfo.Item != diNone && FDragInfo.Item != diMargin; }
  // The rectangle of an indent marker and of a stop, for tests and bindings.
  TRect IndentRect(TIndentType T) const;
  TRect TabRect(int Index) const;
  int CurrentCursor() const { return FCurrentCursor; }

  // Draws a stop's glyph of alignment Align with its origin at (X, Y) (the item selector's too).
  void PaintTabGlyph(TCanvas& C, TTabAlign Align, int X, int Y, TColor Color);
  // Every change of what the ruler shows repaints it whole.
  void RepaintRuler() { Invalidate(); }
  // Paints the ruler onto any canvas (what Paint does on the control's own).
  void PaintOn(TCanvas& Canvas);
  // The scale's numbers the last painting drew, with the x (y) they are centred on.
  const std::vector<std::pair<int, UnicodeString>>& PaintedLabels() const { return FPaintedLabels; }

  // ---- events ----
  TRulerCustomDrawEvent OnBeforeDrawBackground;
  TNotifyEvent OnBiDiModeChanged, OnIndentChanged, OnMarginChanged, OnPageWidthChanged, OnPageHeightChanged,
      OnTabChanged, OnTableColumnChanged, OnTableRowChanged, OnRulerItemRelease;
  TIndentClickEvent OnIndentClick, OnIndentDblClick;
  TMarginClickEvent OnMarginClick, OnMarginDblClick;
  TRulerItemMoveEvent OnRulerItemMove;
  TRulerItemClickEvent OnRulerItemSelect;
  TTabClickEvent OnTabClick, OnTabDblClick;
  TBorderClickEvent OnTableBorderClick, OnTableBorderDblClick;
  TTabClickEvent OnTableColumnClick, OnTableColumnDblClick, OnTableRowClick, OnTableRowDblClick;

  // The dispatchers: each fires its event; the bindings override them.
  virtual bool DoBeforeDrawBackground(TCanvas& ACanvas, const TRect& ARect);
  virtual void DoBiDiModeChanged();
  virtual void DoIndentChanged();
  virtual void DoIndentClick(TIndentType Indent);
  virtual void DoIndentDblClick(TIndentType Indent);
  virtual void DoListLevelButtonDown(int /*Direction*/) {}
  virtual void DoListLevelChange(int /*Direction*/) {}
  virtual void DoMarginChanged();
  virtual void DoMarginClick(TMarginType Margin);
  virtual void DoMarginDblClick(TMarginType Margin);
  virtual void DoPageHeightChanged();
  virtual void DoPageWidthChanged();
  virtual void DoRulerItemMove(TDragItem DragItem, int X, bool Removing);
  virtual void DoRulerItemRelease(TDragItem DragItem);
  virtual void DoRulerItemSelect(TDragItem DragItem, int X);
  virtual void DoTabClick(int Tab);
  virtual void DoTabDblClick(int Tab);
  virtual void DoTabChanged();
  virtual void DoTableBorderClick(TBorderType Border);
  virtual void DoTableBorderDblClick(TBorderType Border);
  virtual void DoTableColumnChanged();
  virtual void DoTableColumnClick(int Column);
  virtual void DoTableColumnDblClick(int Column);
  virtual void DoTableRowChanged();
  virtual void DoTableRowClick(int Row);
  virtual void DoTableRowDblClick(int Row);

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void Resize() override;
  void SetMargin(TMarginType M, Extended Value);

  TDragInfo FDragInfo;
  TIndentArray FIndents;
  TIndentArray FIndentTraces;

 private:
  friend class TTab;
  friend class TTabs;
  friend class TRulerTableEditor;
  friend class TRulerCells;
  friend class TRulerRows;
  struct TMargin {
    int Grip = 0;
    Extended Value = 0;
  };

  // Painting (RVRulerPaint.cpp).
  void PaintHorizontal(TCanvas& C);
  void PaintVertical(TCanvas& C);
  void PaintHScale(TCanvas& C, int BandBottom);
  void PaintVScale(TCanvas& C, int Right);
  void PaintHMargins(TCanvas& C, int BandBottom);
  void PaintDefaultTabs(TCanvas& C, int BandBottom);
  void PaintTabs(TCanvas& C, int BandBottom);
  void PaintIndents(TCanvas& C, int BandBottom);
  void PaintIndentGlyph(TCanvas& C, TIndentGraphic G, int X, int Y, bool Live);
  void PaintIndentPolygon(TCanvas& C, TIndentGraphic G, int X, int Y, bool Live);
  void PaintTableColumns(TCanvas& C, int BandBottom);
  void PaintTableRows(TCanvas& C, int Right);
  // Skins (RVRulerSkins.cpp).
  void LoadSkins();
  template <typename V>
  void SetSkinLook(V& Field, V Value) {
    if (Field == Value) return;
    Field = Value;
    LoadSkins();
    RepaintRuler();
  }
  void PaintSkinPageLines(TCanvas& C, const TRect& Page, bool Vertical);
  TColor PageFillColor() const;
  // The parent's background is drawn under the ruler: ParentBackground is on, or was until a
  // drag switched it off.
  bool ParentBackgroundShows() const { return GetParentBackground() || FOldParentBackground; }
  // The margin as a framed panel; the frame ends cut off by the control's edges are left out.
  void PaintSkinMargin(TCanvas& C, const TRect& R, bool Vertical, bool FrameStart, bool FrameEnd);
  // A skin picture, transparent where white; glyphs (Scaled) are stretched from 96 dpi to the
  // screen, the margin frame's pieces keep their pixels like the colour lines between them.
  void DrawSkinGlyph(TCanvas& C, int Index, int X, int Y, bool Scaled = true);
  TRect MarginRect(TMarginType M) const;
  // The painted span of margin M along the ruler, Lo and Hi being its near and far edges there
  // (Left/Right or Top/Bottom of its rectangle): the edge towards the text follows the grip being
  // dragged, else the grip is taken from it (Leading: the first margin, whose grip is its far
  // edge); then kept two pixels inside the ruler's Extent. False when nothing is left to paint.
  bool MarginSpan(TMarginType M, bool Leading, int& Lo, int& Hi, int Extent);
  TRect GripRect(TMarginType M) const;
  TRect LevelButtonRect(bool Increase) const;

  // Mouse (RVRulerMouse.cpp).
  void MoveIndent(int X);
  void MoveMarginGrip(int X, int Y);
  void EndDrag(int X, int Y, TMouseButton Button);
  void UpdateHint(const THitInfo& Hit);
  void SetScreenCursor(int Cursor) { FCurrentCursor = Cursor; }
  void BeginDragState();
  void EndDragState();
  void RememberFocus();
  void GiveFocusBack();
  int PageClampLeft(int L, int W) const;

  bool FLoading = false;
  bool FConvertingUnits = false;
  std::unique_ptr<TIndentSettings> FIndentSettings;
  std::unique_ptr<TMarginSettings> FMarginSettings;
  std::unique_ptr<TTabSettings> FTabSettings;
  std::unique_ptr<TRulerTexts> FRulerTexts;
  std::unique_ptr<TTabs> FTabs;
  std::unique_ptr<TRulerTableEditor> FTableEditor;
  std::unique_ptr<TRulerListEditor> FListEditor;
  TMargin FMargins[4];
  Extended FPageWidth = 21.59L, FPageHeight = 27.94L;
  Extended FDefaultTabWidth = 0;
  int FMaxTabs = 32;
  TRulerUnits FUnitsProgram = ruCentimeters, FUnitsDisplay = ruCentimeters;
  int FScreenRes = 96;
  int FPixelsPerInch = 96;
  Extended FMultiPixels = 96 / 2.54L, FMultiPoints = 72 / 2.54L;
  int FItemSeparation = 0;
  int FZoom = 100;
  int FInset = 10;
  TRulerType FRulerType = rtHorizontal;
  TBiDiModeRuler FBiDiModeRuler = bmUseBiDiMode;
  bool FRightToLeftReading = false;
  TRulerOptions FOptions = {roUseDefaultPrinterWidth};
  Extended FPrinterWidth = 0, FPrinterHeight = 0;
  bool FFlat = false;
  TColor FRulerColor = clWindow, FRulerColorPageEnd = clBtnFace, FMarginColor = clInfoBk, FIndentColor = clBtnFace,
         FTickColor = clWindowText;
  TRulerSkinType FSkinType = stNoSkin;
  int FRulerSaturation = 250, FMarginSaturation = 250, FIndentSaturation = 250;
  std::unique_ptr<TBitmap> FRulerBmp[13];
  TColor FMargColors[15] = {};
  TColor FMargBoundColors[9] = {};
  TColor FRulerColors[10] = {};
  int FDiff = 0;
  bool FOvrHint = false;
  UnicodeString FOrgHint;
  bool FOldShowHint = false;
  bool FOldParentBackground = false;
  std::unique_ptr<TTab> FTabTrace;
  int FCurrentCursor = crRulerDefault;
  // What a drag started from, so that Escape can put it back.
  TIndentArray FDragStartIndents;
  int FDragStartGrip = 0;
  int FDragStartTabLeft = 0;
  int FDragStartPos = 0;  // a table marker's or border's place
  bool FDragNewTab = false;
  friend class TCustomRulerItemSelector;
  TCustomRulerItemSelector* FSelector = nullptr;  // linked to this ruler (told when it goes)
  // The control that had the keys before the pointer came to the ruler (they go back to it).
  TWinControl* FFocusBeforeClick = nullptr;
  std::uintptr_t FTimerId = 0;
  std::vector<std::pair<int, UnicodeString>> FPaintedLabels;
};

class TRuler : public TCustomRuler {
 public:
  using TCustomRuler::TCustomRuler;
};

// ---- the item selector ---------------------------------------------------------------------------

enum TRulerItem { riNone, riTabLeftAlign, riTabCenterAlign, riTabRightAlign, riTabDecimalAlign, riTabWordBarAlign };
using TRulerItems = TSet<TRulerItem, 8>;

// A small square beside a horizontal ruler showing the kind of stop a click on the ruler makes;
// every press steps to the next available kind and writes it into the ruler's DefaultTabAlign.
// It keeps its hint in the ruler's language and direction by chaining two of the ruler's events.
class TCustomRulerItemSelector : public TCustomControl {
 public:
  explicit TCustomRulerItemSelector(TComponent* AOwner);
  ~TCustomRulerItemSelector() override;

  TRulerItem GetActiveItem() const { return FActiveItem; }
  void SetActiveItem(TRulerItem Value);
  TRulerItems GetAvailableItems() const { return FAvailableItems; }
  // A set holding riNone is kept as {riNone}; the active item stays as it is.
  void SetAvailableItems(TRulerItems Value);
  TColor GetBevelHighLightColor() const { return FBevelHighLightColor; }
  void SetBevelHighLightColor(TColor Value) { SetLookField(FBevelHighLightColor, Value); }
  TColor GetBevelShadowColor() const { return FBevelShadowColor; }
  void SetBevelShadowColor(TColor Value) { SetLookField(FBevelShadowColor, Value); }
  TCustomRuler* GetRuler() const { return FRuler; }
  // Links the new ruler (the previous one keeps the handlers it was given).
  void SetRuler(TCustomRuler* Value);
  // The linked ruler is going: no ruler, no glyph.
  void RulerDestroyed(TCustomRuler* Ruler);
  void PaintOn(TCanvas& C);

  TNotifyEvent OnMouseEnter, OnMouseLeave;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  void Link();
  void Unlink();
  void UpdateHint();
  TRulerItem FActiveItem = riNone;
  TRulerItems FAvailableItems = {riTabLeftAlign, riTabCenterAlign, riTabRightAlign};
  TColor FBevelHighLightColor = clBtnHighlight, FBevelShadowColor = clBtnShadow;
  TCustomRuler* FRuler = nullptr;  // not owned
  TRulerTextChangedEvent FOldRulerTextChanged;
  TNotifyEvent FOldRulerBiDiModeChanged;
  bool FLinked = false;
};

class TRulerItemSelector : public TCustomRulerItemSelector {
 public:
  using TCustomRulerItemSelector::TCustomRulerItemSelector;
};
