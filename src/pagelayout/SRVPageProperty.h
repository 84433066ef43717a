// The page, view and background settings of the page-layout editor and the settings of its two
// button bars. Lengths are in the editor's UnitsProgram (millimetres by default); pixel values
// at 100 % zoom are at 96 pixels per inch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/document/RVDocParams.h"
#include "pagelayout/SRVControls.h"
#include "platform/base/Persistent.h"
#include "platform/graphics/Graphics.h"

class TSViroZereEdit;
class TSRVCustomToolBar;

// The named paper formats, in the order ConvertPageSizeToPageFormat tries them.
enum TSRVPageFormat : std::uint8_t {
  srvfmCustom,
  srvfm4A0, srvfm2A0, srvfmA0, srvfmA1, srvfmA2, srvfmA3, srvfmA4, srvfmA5, srvfmA6, srvfmA7,
  srvfmA8, srvfmA9, srvfmA10,
  srvfmB0, srvfmB1, srvfmB2, srvfmB3, srvfmB4, srvfmB5, srvfmB6, srvfmB7, srvfmB8, srvfmB9, srvfmB10,
  srvfmC0, srvfmC1, srvfmC2, srvfmC3, srvfmC4, srvfmC5, srvfmC6, srvfmC7, srvfmC8, srvfmC9, srvfmC10,
  srvfmLetter, srvfmLegal, srvfmLedger, srvfmTabloid, srvfmStatement, srvfmQuarto, srvfmFoolscap,
  srvfmFolio, srvfmExecutive, srvfmMonarch, srvfmGovernmentLetter,
  srvfmPost, srvfmCrown, srvfmLargePost, srvfmDemy, srvfmMedium, srvfmRoyal, srvfmElephant,
  srvfmDoubleDemy, srvfmQuadDemy,
  srvfmIndexCard3_5, srvfmIndexCard4_6, srvfmIndexCard5_8, srvfmInternationalBusinessCard,
  srvfmUSBusinessCard,
  srvfmEmperor, srvfmAntiquarian, srvfmGrandEagle, srvfmDoubleElephant, srvfmAtlas, srvfmColombier,
  srvfmImperial, srvfmDoubleLargePost, srvfmPrincess, srvfmCartridge, srvfmSheet, srvfmHalfPost,
  srvfmDoublePost, srvfmSuperRoyal, srvfmCopyDraught, srvfmPinchedPost, srvfmSmallFoolscap,
  srvfmBrief, srvfmPott,
  srvfmPA0, srvfmPA1, srvfmPA2, srvfmPA3, srvfmPA4, srvfmPA5, srvfmPA6, srvfmPA7, srvfmPA8,
  srvfmPA9, srvfmPA10,
  srvfmF4, srvfmA0a,
  srvfmJISB0, srvfmJISB1, srvfmJISB2, srvfmJISB3, srvfmJISB4, srvfmJISB5, srvfmJISB6, srvfmJISB7,
  srvfmJISB8, srvfmJISB9, srvfmJISB10, srvfmJISB11, srvfmJISB12,
  srvfmANSI_A, srvfmANSI_B, srvfmANSI_C, srvfmANSI_D, srvfmANSI_E,
  srvfmArch_A, srvfmArch_B, srvfmArch_C, srvfmArch_D, srvfmArch_E, srvfmArch_E1,
};
constexpr int SRVPageFormatCount = srvfmArch_E1 + 1;

// Units per inch of a unit (1 for inches ... 96 for pixels, 72 for points).
TRVLength SRVUnitsPerInch(TRVUnits Units);
// A length in Units as whole pixels at 96 pixels per inch, rounded half to even.
int SRVLengthTo100Pix(TRVLength Value, TRVUnits Units);
// The size of a named format, portrait, in millimetres (width, height).
void SRVPaperSizeMM(TSRVPageFormat Format, TRVLength& Width, TRVLength& Height);

enum TSRVHAlign : std::uint8_t { srvhaLeft, srvhaCenter, srvhaRight };
enum TSRVVAlign : std::uint8_t { srvvaUp, srvvaDown };

class TSRVPageProperty : public TPersistent {
 public:
  explicit TSRVPageProperty(TSViroZereEdit* AOwner) : SRV(AOwner) {}
  // Copies every setting (not the owner) without any effect on the editor.
  void Assign(TPersistent* Source) override;

  // The size of Format in UnitsPaper, portrait; srvfmCustom gives the current size (exchanged
  // in landscape), unconverted.
  void ConvertPageFormatToPageSize(TSRVPageFormat Format, TRVUnits UnitsPaper, TRVLength& PaperWidth,
                                   TRVLength& PaperHeight) const;
  // The first named format whose size in whole millimetres equals the given size, else srvfmCustom.
  static TSRVPageFormat ConvertPageSizeToPageFormat(TRVUnits UnitsPaper, TRVLength PaperWidth,
                                                    TRVLength PaperHeight);
  // Applies a unit change to every stored length (Factor = new units per inch / old).
  void ScaleLengths(TRVLength FactorH, TRVLength FactorV);

  // Page format and orientation: writing either applies the format's size.
  TSRVPageFormat GetPageFormat() const { return FPageFormat; }
  void SetPageFormat(TSRVPageFormat Value);
  TPrinterOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);

  // Plain stores of the formatting code, without any effect on the editor.
  void SetPageFormatField(TSRVPageFormat Value) { FPageFormat = Value; }
  void SetOrientationField(TPrinterOrientation Value) { FOrientation = Value; }
  void SetLeftMarginField(TRVLength Value) { FLeftMargin = Value; }
  void SetRightMarginField(TRVLength Value) { FRightMargin = Value; }
  void SetTopMarginField(TRVLength Value) { FTopMargin = Value; }
  void SetBottomMarginField(TRVLength Value) { FBottomMargin = Value; }
  void SetHeaderYField(TRVLength Value) { FHeaderY = Value; }
  void SetFooterYField(TRVLength Value) { FFooterY = Value; }

  // Writes of the geometry: the owning editor takes the new length into its pixel values, its
  // inner editors and its document parameters, formats and paginates again. The page size is not
  // taken while the editor refuses margin updates or is busy with another change.
  TRVLength GetPageWidth() const { return FPageWidth; }
  void SetPageWidth(TRVLength Value);
  TRVLength GetPageHeight() const { return FPageHeight; }
  void SetPageHeight(TRVLength Value);
  TRVLength GetLeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(TRVLength Value);
  TRVLength GetRightMargin() const { return FRightMargin; }
  void SetRightMargin(TRVLength Value);
  TRVLength GetTopMargin() const { return FTopMargin; }
  void SetTopMargin(TRVLength Value);
  TRVLength GetBottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(TRVLength Value);
  TRVLength GetHeaderY() const { return FHeaderY; }
  void SetHeaderY(TRVLength Value);
  TRVLength GetFooterY() const { return FFooterY; }
  void SetFooterY(TRVLength Value);

  bool AutoWidth = false, PageViewMode = true, ShowPageBreaks = false;
  int PageBreakHeight = 20, MinPageBreakHeight = 5, MaxPageBreakHeight = 25, BoundLeftRight = 20;
  bool PageNoVisible = true;
  int PageNoFirst = 1, PageNoFromNumber = 1;
  TSRVHAlign PageNoHAlign = srvhaCenter;
  TSRVVAlign PageNoVAlign = srvvaDown;
  bool UsePageOrders = false, MirrorMargins = false, FacingPages = false, TitlePage = false;
  // Writes that reach the editor (the fields above stay plain stores): the document parameters
  // take the value and the pages are made again.
  void SetMirrorMargins(bool Value);
  void SetFacingPages(bool Value);
  void SetTitlePage(bool Value);
  void SetPageViewMode(bool Value);
  bool HeaderVisible = true, FooterVisible = true;
  // Writes that reach the editor: leaving a hidden band's editing, one reformat, the thumbnails
  // redrawn.
  void SetHeaderVisible(bool Value);
  void SetFooterVisible(bool Value);
  // The style of the page's outline (the layouts draw it in print layout only).
  TPenStyle BorderPenStyle = psSolid;
  TColor CaretPenColor = 0x000000, BorderPenColor = 0x3E3E3E, PrintableAreaPenColor = 0x0000FF;

 private:
  TSViroZereEdit* SRV;  // the owner
  TSRVPageFormat FPageFormat = srvfmA4;
  TPrinterOrientation FOrientation = poPortrait;
  TRVLength FPageWidth = 210, FPageHeight = 297;
  TRVLength FLeftMargin = 35, FRightMargin = 15, FTopMargin = 25, FBottomMargin = 25;
  TRVLength FHeaderY = 10, FFooterY = 10;
};

enum TSRVViewMode : std::uint8_t { srvvmEditMode, srvvmPreviewMode };
// Where a page stands in the view when it is narrower or lower than the view.
enum TSRVAlignPageH : std::uint8_t { srvaphLeft, srvaphCenter, srvaphRight };
enum TSRVAlignPageV : std::uint8_t { srvapvTop, srvapvCenter };
// The look of the editor's icons (the zoom panel's buttons): the classic or the flat set.
enum TSRVIconStyle : std::uint8_t { srvisNormal, srvisFlat };
class TPopupMenu;

class TSRVViewProperty : public TPersistent {
 public:
  explicit TSRVViewProperty(TSViroZereEdit* AOwner) : SRV(AOwner) {}
  // Copies the settings but the zoom limits, the column count and the theme switch; no zooming.
  void Assign(TPersistent* Source) override;
  int GetWheelStep() const { return FWheelStep; }
  void SetWheelStep(int Value);
  bool GetUseVCLThemes() const { return FUseVCLThemes; }
  void SetUseVCLThemes(bool Value) { FUseVCLThemes = Value; }

  // A zoom percent as the zoom write keeps it: at least 1, then ZoomMin, then at most ZoomMax.
  float ClampZoom(float Value) const;
  float GetZoomPercent() const { return FZoomPercent; }
  // Stores the clamped value and makes the mode custom.
  void SetZoomPercent(float Value);
  TRVZoomMode GetZoomMode() const { return FZoomMode; }
  // Applies the mode's zoom (the editor keeps the mode only while it allows zoom-mode changes).
  void SetZoomMode(TRVZoomMode Value);
  void SetZoomModeField(TRVZoomMode Value) { FZoomMode = Value; }
  // The page as shown, kept equal to the page property's size.
  TRVLength PageWidth = 210, PageHeight = 297;
  int GetMaxPageColCount() const { return FMaxPageColCount; }
  // Stores max(Value, 0) and places the pages again.
  void SetMaxPageColCount(int Value);

  bool AutoVScrollBarPosition = true, MouseWheelZoom = true, ShowScrollHint = true;
  // The pages' alignment in the view; a write places the pages again and repaints.
  TSRVAlignPageH GetAlignPageH() const { return FAlignPageH; }
  void SetAlignPageH(TSRVAlignPageH Value);
  TSRVAlignPageV GetAlignPageV() const { return FAlignPageV; }
  void SetAlignPageV(TSRVAlignPageV Value);
  // Edit or preview mode: the caret stops in preview, the view is repainted, the editor's
  // OnChangeViewModeBefore and OnChangeViewModeAfter are raised around the change.
  void SetViewMode(TSRVViewMode Value);
  TRVUnicodeString HintPrefixText = u"Page ";
  TSRVViewMode ViewMode = srvvmEditMode;
  bool MarginsRectVisible = false, UseTableIcons = true;
  unsigned TableIconDelay = 3000;
  // The zoom of edit mode and the zooms in and out of preview mode (plain fields; the setters
  // below apply them as the view mode asks and raise the editor's OnZoomViewChanged).
  float ZoomPercentEdit = 100, ZoomPercentIN = 100, ZoomPercentOUT = 100;
  TRVZoomMode ZoomModeEdit = rvzmPageWidth, ZoomModeIN = rvzmFullPage, ZoomModeOUT = rvzmCustom;
  void SetZoomPercentEdit(float Value);
  void SetZoomModeEdit(TRVZoomMode Value);
  void SetZoomPercentIN(float Value);
  void SetZoomModeIN(TRVZoomMode Value);
  void SetZoomPercentOUT(float Value);
  void SetZoomModeOUT(TRVZoomMode Value);
  // The zoom panel of the bottom strip: made or freed by the write (and its buttons refreshed).
  bool GetZoomPanelVisible() const { return ZoomPanelVisible; }
  void SetZoomPanelVisible(bool Value);
  bool GetZoomPanelUsesGradient() const { return ZoomPanelUsesGradient; }
  void SetZoomPanelUsesGradient(bool Value);
  TSRVIconStyle GetIconStyle() const { return FIconStyle; }
  void SetIconStyle(TSRVIconStyle Value);
  // The limits; a write refreshes the zoom panel (the current zoom is not clamped again).
  void SetZoomMin(int Value);
  void SetZoomMax(int Value);
  // The menu the zoom panel's text field opens (not owned; the program clears it before freeing it).
  TPopupMenu* ZoomMenu = nullptr;
  // The font of the zoom panel's text: Arial, 8 points, the window text's colour.
  TFont& ZoomPanelFont() { return *FZoomPanelFont; }
  bool ZoomPanelVisible = false, ZoomPanelUsesGradient = true;
  int ZoomMin = 20, ZoomMax = 500;
  TColor MainTitleColor = 0xF3E2D5, HeaderTitleColor = 0xF3E2D5, FooterTitleColor = 0xF3E2D5;
  bool MainDocumentShade = true, HeaderFooterShade = false, FreePosPage = false;
  // Free placement switched: the pages are made and placed again.
  void SetFreePosPage(bool Value);

 private:
  TSViroZereEdit* SRV;  // the owner
  int FWheelStep = 3;
  bool FUseVCLThemes = false;
  float FZoomPercent = 100;
  TRVZoomMode FZoomMode = rvzmPageWidth;
  int FMaxPageColCount = 0;
  TSRVIconStyle FIconStyle = srvisNormal;
  TSRVAlignPageH FAlignPageH = srvaphCenter;
  TSRVAlignPageV FAlignPageV = srvapvCenter;
  std::shared_ptr<TFont> FZoomPanelFont = MakeZoomPanelFont();
  static std::shared_ptr<TFont> MakeZoomPanelFont();
};

enum TSRVFillType : std::uint8_t { srvtfFlat, srvtfGradientH, srvtfGradientV };
enum TSRVPicturePosition : std::uint8_t {
  srvtpNone, srvtpTopLeft, srvtpCenter, srvtpTile, srvtpStretch, srvtpScale
};

class TSRVBackgroundProperty : public TPersistent {
 public:
  explicit TSRVBackgroundProperty(TSViroZereEdit* AOwner) : SRV(AOwner) {}
  // Copies all but ColorMiddle and PercentMiddle; a hidden source leaves no cached bitmap.
  void Assign(TPersistent* Source) override;

  TColor GlobalPageBackgroundColor = clNone;
  TColor ColorBegin = 0xE7BE9F, ColorMiddle = 0xBD865D, ColorEnd = 0xCD9165;
  TSRVFillType FillType = srvtfFlat;
  TSRVPicturePosition PicturePosition = srvtpNone;
  float PercentMiddle = 50;
  TColor TransparentColor = clNone;
  bool GetVisible() const { return FVisible; }
  // Showing the background caches a bitmap of the client size; hiding drops it.
  void SetVisible(bool Value);
  // The cached background size (0 x 0 while none is cached).
  bool HasBackground() const { return FHasBackground; }

 private:
  TSViroZereEdit* SRV;  // the owner
  bool FVisible = false;
  bool FHasBackground = false;
};

// The settings of one button bar, for a component that publishes them (the editor's two bars).
// Made for a bar, they take its look, then give the bar buttons 20 high and AutoSize; every
// setter stores the value and sets the bar's property of the same name, so the bar always shows
// what the settings say.
class TSRVCustomPropertyTB : public TPersistent {
 public:
  explicit TSRVCustomPropertyTB(TSRVCustomToolBar* ASRVToolBar);
  ~TSRVCustomPropertyTB() override;
  TSRVCustomPropertyTB(const TSRVCustomPropertyTB&) = delete;
  TSRVCustomPropertyTB& operator=(const TSRVCustomPropertyTB&) = delete;
  TSRVCustomToolBar* ToolBar() const { return FToolBar; }
  // From other settings: their buttons (when both have a collection), then every look setting
  // through the setters.
  void Assign(TPersistent* Source) override;

  const TPen& GetPenFrame() const { return FPenFrame; }
  void SetPenFrame(const TPen& Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TSRVAlignText GetAlignText() const { return FAlignText; }
  void SetAlignText(TSRVAlignText Value);
  TSRVAlignButton GetAlignButton() const { return FAlignButton; }
  void SetAlignButton(TSRVAlignButton Value);
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value);
  int GetHintHeight() const { return FHintHeight; }
  void SetHintHeight(int Value);
  const TFont& GetHintFont() const { return FHintFont; }
  void SetHintFont(const TFont& Value);
  const UnicodeString& GetHintCancel() const { return FHintCancel; }
  void SetHintCancel(const UnicodeString& Value);
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  int GetSpacer() const { return FSpacer; }
  void SetSpacer(int Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TColor GetColorSelect() const { return FColorSelect; }
  void SetColorSelect(TColor Value);
  TColor GetColorDown() const { return FColorDown; }
  void SetColorDown(TColor Value);
  TColor GetColorDisable() const { return FColorDisable; }
  void SetColorDisable(TColor Value);
  int GetButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  int GetButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int Value);
  int GetButtonCol() const { return FButtonCol; }
  void SetButtonCol(int Value);
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  // The publishing component's buttons (not owned): the bar shows them, and sizes and paints
  // itself again whenever one is added or changed. Nil is ignored.
  TSRVButtonCollection* GetButtons() const { return FButtons; }
  void SetButtons(TSRVButtonCollection* Value);

 private:
  void Unhook();
  void ButtonsChanged(TObject* Sender);

  TPen FPenFrame;
  int FBorderWidth = 1;
  TSRVAlignText FAlignText = srvatBottom;
  TSRVAlignButton FAlignButton = srvabCenter;
  int FIndent = 0, FHintHeight = 20;
  TFont FHintFont;
  UnicodeString FHintCancel;
  bool FAutoSize = false;
  int FSpacer = 0;
  TColor FColor = clWindow, FColorSelect = clWindow, FColorDown = clWindow, FColorDisable = clWindow;
  int FButtonWidth = 26, FButtonHeight = 20, FButtonCol = -1;
  TSRVButtonCollection* FButtons = nullptr;  // the publishing component's
  TCustomImageList* FImageList = nullptr;    // not owned
  std::function<void(TObject*)> StoredAppendItem, StoredModifyItem;
  TSRVCustomToolBar* FToolBar;  // not owned
};

enum TSRVTBAlignH : std::uint8_t { srvtbaLeft, srvtbaRight };
enum TSRVTBAlignV : std::uint8_t { srvtbaTop, srvtbaBottom };

// The editor's two bars: the one below the pages (buttons in a row) and the one beside them (in a
// column), each shown while Visible is on.
class TSRVPropertyTBH : public TSRVCustomPropertyTB {
 public:
  explicit TSRVPropertyTBH(TSRVCustomToolBar* ASRVToolBar);
  void Assign(TPersistent* Source) override;
  bool GetVisible() const { return FVisible; }
  // A shown bar fits its buttons; a hidden one takes no room. The editor lays its strips out again.
  void SetVisible(bool Value);
  TSRVTBAlignH GetAlign() const { return FAlign; }
  void SetAlign(TSRVTBAlignH Value);

 private:
  bool FVisible = false;
  TSRVTBAlignH FAlign = srvtbaLeft;
};

class TSRVPropertyTBV : public TSRVCustomPropertyTB {
 public:
  explicit TSRVPropertyTBV(TSRVCustomToolBar* ASRVToolBar);
  void Assign(TPersistent* Source) override;
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  TSRVTBAlignV GetAlign() const { return FAlign; }
  void SetAlign(TSRVTBAlignV Value);

 private:
  bool FVisible = false;
  TSRVTBAlignV FAlign = srvtbaTop;
};
