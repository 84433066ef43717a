// Small classes the page-layout editor's units share: the line-numbering settings and their
// painting, the private font and pen classes with their defaults, the page-break indicator, the
// item-page list pagination remembers pages in, the internal panel, the printer metrics behind
// the printable-area frame, a hosted control's offset inside an editor, and the page numbers and
// counts shown with a page's values while it paints.
#pragma once

#include <utility>
#include <vector>

#include "engine/foundation/RVClasses.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"

class TSViroZereEdit;
class TCustomRVData;
class TCustomRVFormattedData;
class TRVLabelItemInfo;

class TSRVPageNoFont : public TFont {
 public:
  TSRVPageNoFont();
};

class TSRVLineNumberFont : public TFont {
 public:
  TSRVLineNumberFont();
};

class TSRVHintFont : public TFont {
 public:
  TSRVHintFont();
};

class TSRVHeaderFooterFont : public TFont {
 public:
  TSRVHeaderFooterFont();
};

// Its owner (the page-break indicator) gives it its dash and colour.
class TSRVPageBreakPen : public TPen {};

// Line numbering on the pages' text margin.
class TSRVLineNumberProperty : public TPersistent {
 public:
  explicit TSRVLineNumberProperty(TSViroZereEdit* AOwner);
  ~TSRVLineNumberProperty() override;
  void Assign(TPersistent* Source) override;

  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  int GetStartFrom() const { return FStartFrom; }
  void SetStartFrom(int Value);
  int GetStep() const { return FStep; }
  void SetStep(int Value);
  int GetDistanceFromText() const { return FDistanceFromText; }
  void SetDistanceFromText(int Value);
  TSRVLineNumberFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* Value);
  bool GetTablesAsLines() const { return FTablesAsLines; }
  void SetTablesAsLines(bool Value);
  bool GetTicks() const { return FTicks; }
  void SetTicks(bool Value);
  TSViroZereEdit* Owner() const { return FOwner; }

 private:
  void Changed();  // repaints the owner while the numbers are shown

  TSViroZereEdit* FOwner;  // not owned
  bool FVisible = false;
  int FStartFrom = 1;
  int FStep = 1;
  int FDistanceFromText = 5;
  std::unique_ptr<TSRVLineNumberFont> FFont;
  bool FTablesAsLines = true;
  bool FTicks = false;
};

// One numbered line part of a page, as the painter is given it: its vertical extent in page
// pixels (from the page's top) and whether it starts a new line.
struct TSRVLineNumberPart {
  int Top = 0, Bottom = 0;
  bool FromNewLine = true;
};
// One item of a page's band: a table (counted as one line or none) or the item's parts.
struct TSRVLineNumberItem {
  bool IsTable = false;
  std::vector<TSRVLineNumberPart> Parts;
};

// What the numbering puts beside one line part: its number written, a tick, or a tick of double
// length (the half-way lines of an even step above 3). Y is the part's vertical middle.
enum TSRVLineMarkKind { srvlmNumber, srvlmTick, srvlmLongTick };
struct TSRVLineMark {
  int Number = 0;
  TSRVLineMarkKind Kind = srvlmNumber;
  int Top = 0, Bottom = 0;  // the part's extent
};
// The marks of one page's lines, numbering from StartFrom; unwritten lines without ticks give
// no mark.
std::vector<TSRVLineMark> ComputeLineNumberMarks(const TSRVLineNumberProperty& Prop,
                                                 const std::vector<TSRVLineNumberItem>& Items);

// Draws the line numbers of one page on Canvas. R is the page's rectangle; Margin is the text
// margin on the numbered side (left, or right when RightToLeft) and TopMargin and BottomMargin
// the page's top and bottom margins, all in the pixels of R.
void PaintLineNumbers(const TSRVLineNumberProperty& Prop, TCanvas* Canvas, const TRect& R, int Margin, int TopMargin,
                      int BottomMargin, bool RightToLeft, const std::vector<TSRVLineNumberItem>& Items);

// The look of a page-break indicator.
class TSRVPageBreak : public TPersistent {
 public:
  TSRVPageBreak();
  ~TSRVPageBreak() override;
  void Assign(TPersistent* Source) override;

  TSRVPageBreakPen* GetPen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(*Value); }
  const UnicodeString& GetText() const { return FText; }
  void SetText(const UnicodeString& Value) { FText = Value; }
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }

 private:
  std::unique_ptr<TSRVPageBreakPen> FPen;
  UnicodeString FText;
  TAlignment FAlignment = taRightJustify;
};

// The page of one item of a formatted document.
class TSRVItemPageInfo : public TObject {
 public:
  int ItemNo = 0;
  int PageNo = 0;
  TCustomRVData* RVData = nullptr;  // not owned
};

// At most one entry per (item, document).
class TSRVItemPageList : public TRVList {
 public:
  // Sets the page of an entry that exists, else appends one.
  void AddItem(int ItemNo, int PageNo, TCustomRVData* RVData);
  // The index of the first entry for (ItemNo, RVData), -1 when there is none.
  int FindItem(int ItemNo, const TCustomRVData* RVData) const;
  void GetItem(int Index, int& ItemNo, TCustomRVData*& RVData, int& PageNo) const;
};

// The panel of the control's strips and of the hidden host of the inner editors.
class TSRVInternalPanel : public TPanel {
 public:
  explicit TSRVInternalPanel(TComponent* AOwner);
};

// The printer metrics of the current printer, in device pixels (sizes in millimetres).
struct TSRVPrinterMetrics {
  int PixelsPerInchX = 0, PixelsPerInchY = 0;
  int SizeMMX = 0, SizeMMY = 0;
  int PhysicalOffsetX = 0, PhysicalOffsetY = 0;
  int PhysicalWidth = 0, PhysicalHeight = 0;
  int PrintableWidth = 0, PrintableHeight = 0;
  int UnprintableRight = 0, UnprintableBottom = 0;
};
// Reads the metrics from a printer context, deleted on every path; false without a printer.
bool ReadPrinterMetrics(TSRVPrinterMetrics& Metrics);

// P, relative to Control, in the coordinates Editor's own position is measured in. A top above
// 9999 stands for a control parked below the visible area: its real top is in its Tag.
TPoint GetControlOffsetInAncestor(TPoint P, TControl* Control, TControl* Editor);

// The page numbers and page counts among the draw items First..Last of Data take the values of
// the page shown as ShownPageNo of PageCount: their widths for good and, while this object lives,
// their texts (a field's own text is the mark shown where no page is known).
class TSRVPageFieldTexts {
 public:
  TSRVPageFieldTexts(TCustomRVFormattedData* Data, int First, int Last, int ShownPageNo, int PageCount);
  ~TSRVPageFieldTexts();
  TSRVPageFieldTexts(const TSRVPageFieldTexts&) = delete;
  TSRVPageFieldTexts& operator=(const TSRVPageFieldTexts&) = delete;

 private:
  std::vector<std::pair<TRVLabelItemInfo*, TRVUnicodeString>> FSaved;
};
