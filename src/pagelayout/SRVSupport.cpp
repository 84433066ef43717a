/*
 * Supports the page-layout editor with settings objects and helpers for painting and measuring
 * pages. Line numbering is split in two: ComputeLineNumberMarks decides what stands beside each
 * line without needing a canvas, and PaintLineNumbers turns those marks into text and ticks. The
 * settings objects own their fonts and pens and copy values into them. TSRVPageFieldTexts changes
 * the document's labels temporarily, so it has to live exactly as long as the painting that needs
 * them.
 */
#include "pagelayout/SRVSupport.h"

#include <algorithm>

#include "engine/document/RVLabelItem.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Printers.h"

TSRVPageNoFont::TSRVPageNoFont() {
  SetName(u"Arial");
  SetSize(8);
}

TSRVLineNumberFont::TSRVLineNumberFont() {
  SetName(u"Tahoma");
  SetSize(6);
  SetColor(clBtnShadow);
}

TSRVHintFont::TSRVHintFont() {
  SetName(u"Tahoma");
  SetSize(10);
  SetColor(clInfoText);
}

// Only the name and colour are set; the size stays the one TFont starts with.
TSRVHeaderFooterFont::TSRVHeaderFooterFont() {
  SetName(u"Tahoma");
  SetColor(RGB(0x0B, 0x48, 0x9A));
}

// ---- line numbers -------------------------------------------------------------------------------

TSRVLineNumberProperty::TSRVLineNumberProperty(TSViroZereEdit* AOwner)
    : FOwner(AOwner), FFont(std::make_unique<TSRVLineNumberFont>()) {}

TSRVLineNumberProperty::~TSRVLineNumberProperty() = default;

void TSRVLineNumberProperty::Assign(TPersistent* Source) {
  // A source of another class is passed to the base class. Otherwise the settings are copied but
  // the owner is kept, and no repaint is requested.
  auto* src = dynamic_cast<TSRVLineNumberProperty*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  FFont->Assign(*src->FFont);
  FVisible = src->FVisible;
  FStartFrom = src->FStartFrom;
  FStep = src->FStep;
  FDistanceFromText = src->FDistanceFromText;
  FTablesAsLines = src->FTablesAsLines;
  FTicks = src->FTicks;
}

void TSRVLineNumberProperty::Changed() {
  if (FVisible && FOwner) FOwner->Invalidate();
}

void TSRVLineNumberProperty::SetVisible(bool Value) {
  FVisible = Value;
  // Changed would do nothing once the numbers are hidden, so the owner is invalidated directly;
  // otherwise switched-off numbers would stay on screen.
  if (FOwner) FOwner->Invalidate();
}
void TSRVLineNumberProperty::SetStartFrom(int Value) {
  FStartFrom = Value;
  Changed();
}
void TSRVLineNumberProperty::SetStep(int Value) {
  FStep = Value;
  Changed();
}
void TSRVLineNumberProperty::SetDistanceFromText(int Value) {
  FDistanceFromText = Value;
  Changed();
}
void TSRVLineNumberProperty::SetFont(TFont* Value) {
  FFont->Assign(*Value);
  Changed();
}
void TSRVLineNumberProperty::SetTablesAsLines(bool Value) {
  FTablesAsLines = Value;
  Changed();
}
void TSRVLineNumberProperty::SetTicks(bool Value) {
  FTicks = Value;
  Changed();
}

std::vector<TSRVLineMark> ComputeLineNumberMarks(const TSRVLineNumberProperty& Prop,
                                                 const std::vector<TSRVLineNumberItem>& Items) {
  std::vector<TSRVLineMark> marks;
  // A step of zero or less counts as 1, which keeps the remainder below from dividing by zero.
  const int step = std::max(Prop.GetStep(), 1);
  int n = Prop.GetStartFrom();
  for (const TSRVLineNumberItem& item : Items) {
    if (item.IsTable) {
      if (Prop.GetTablesAsLines()) ++n;
      continue;
    }
    for (std::size_t i = 0; i < item.Parts.size(); ++i) {
      const TSRVLineNumberPart& part = item.Parts[i];
      // A first part that continues an earlier line is neither marked nor counted. Later parts are
      // counted whatever their flag says.
      if (i == 0 && !part.FromNewLine) continue;
      TSRVLineMark m;
      m.Number = n;
      m.Top = part.Top;
      m.Bottom = part.Bottom;
      // Multiples of the step are written, not every step-th line from the start. Starting at 1
      // with step 5 writes 5, 10 and so on; ticks add the starting number 1.
      if ((Prop.GetTicks() && n == Prop.GetStartFrom()) || n % step == 0) {
        marks.push_back(m);
      } else if (Prop.GetTicks()) {
        const int s = Prop.GetStep();
        m.Kind = s % 2 == 0 && s > 3 && (2 * n) % s == 0 ? srvlmLongTick : srvlmTick;
        marks.push_back(m);
      }
      ++n;
    }
  }
  return marks;
}

void PaintLineNumbers(const TSRVLineNumberProperty& Prop, TCanvas* Canvas, const TRect& R, int Margin, int TopMargin,
                      int BottomMargin, bool RightToLeft, const std::vector<TSRVLineNumberItem>& Items) {
  if (!Prop.GetVisible()) return;
  Canvas->Font().Assign(*Prop.GetFont());
  const TColor color = Prop.GetFont()->GetColor();
  Canvas->Font().SetColor(color);
  Canvas->Brush().SetStyle(bsClear);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetColor(color);
  // Measured after the font is assigned, since both sizes depend on it.
  const int H = Canvas->TextHeight(u"0"), W = Canvas->TextWidth(u"0");
  // Ticks move the marks 3 pixels further from the text to make room for the vertical line drawn
  // at the end.
  const int D = Prop.GetDistanceFromText() + (Prop.GetTicks() ? 3 : 0);
  // XL is where left-hand marks end and XR where right-hand marks begin. With R.Left 0, a margin
  // of 100 and a distance of 5, XL is 95, or 92 with ticks.
  const int XL = R.Left + Margin - D, XR = R.Right + D - Margin;
  for (const TSRVLineMark& m : ComputeLineNumberMarks(Prop, Items)) {
    if (m.Kind == srvlmNumber) {
      const UnicodeString s = IntToStr(m.Number);
      // Centres the number on the part. For a part from 100 to 120 and a text height of 12, the
      // text starts at 104.
      const int y = R.Top + (m.Top + m.Bottom - H) / 2;
      // Numbers on the left are aligned by their right edge, so the text width is subtracted;
      // those on the right all start at XR.
      Canvas->TextOut(RightToLeft ? XR : XL - Canvas->TextWidth(s), y, s);
      continue;
    }
    // Halving before doubling keeps a long tick exactly twice a short one: a digit width of 7
    // gives 6 and 3.
    const int len = m.Kind == srvlmLongTick ? (W / 2) * 2 : W / 2;
    const int y = R.Top + (m.Top + m.Bottom) / 2;
    Canvas->MoveTo(RightToLeft ? XR : XL - len, y);
    Canvas->LineTo(RightToLeft ? XR + len : XL, y);
  }
  if (Prop.GetTicks()) {
    // The line stands 2 pixels from the tick ends on the side of the text, and spans the page
    // between its top and bottom margins.
    const int x = RightToLeft ? XR - 2 : XL + 2;
    Canvas->MoveTo(x, R.Bottom - BottomMargin);
    Canvas->LineTo(x, R.Top + TopMargin);
  }
}

// ---- page break ---------------------------------------------------------------------------------

TSRVPageBreak::TSRVPageBreak() : FPen(std::make_unique<TSRVPageBreakPen>()) {
  FPen->SetStyle(psDash);
  FPen->SetColor(clBtnShadow);
}

TSRVPageBreak::~TSRVPageBreak() = default;

void TSRVPageBreak::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVPageBreak*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  FPen->Assign(*src->FPen);
  FText = src->FText;
  FAlignment = src->FAlignment;
}

// ---- item-page list -----------------------------------------------------------------------------

void TSRVItemPageList::AddItem(int ItemNo, int PageNo, TCustomRVData* RVData) {
  // Searching first keeps one entry per item and document, so paginating again updates the page
  // instead of adding a duplicate.
  const int i = FindItem(ItemNo, RVData);
  if (i >= 0) {
    static_cast<TSRVItemPageInfo*>(Get(i))->PageNo = PageNo;
    return;
  }
  auto* info = new TSRVItemPageInfo;
  info->ItemNo = ItemNo;
  info->PageNo = PageNo;
  info->RVData = RVData;
  Add(info);
}

int TSRVItemPageList::FindItem(int ItemNo, const TCustomRVData* RVData) const {
  for (int i = 0; i < Count(); ++i) {
    const auto* info = static_cast<const TSRVItemPageInfo*>(Get(i));
    // Both fields have to match, because item numbers repeat from one document to another.
    if (info->ItemNo == ItemNo && info->RVData == RVData) return i;
  }
  return -1;
}

void TSRVItemPageList::GetItem(int Index, int& ItemNo, TCustomRVData*& RVData, int& PageNo) const {
  // Index must be that of an existing entry, so a -1 from FindItem has to be ruled out first.
  const auto* info = static_cast<const TSRVItemPageInfo*>(Get(Index));
  ItemNo = info->ItemNo;
  RVData = info->RVData;
  PageNo = info->PageNo;
}

// ---- internal panel, colours, printer metrics, offsets -----------------------------------------

TSRVInternalPanel::TSRVInternalPanel(TComponent* AOwner) : TPanel(AOwner) {
  TControlStyle cs = GetControlStyle();
  cs.Include(csFixedWidth).Include(csFixedHeight);
  SetControlStyle(cs);
  SetCaption(u"");
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetBorderStyle(bsNone);
  SetColor(clBtnFace);
}

bool ReadPrinterMetrics(TSRVPrinterMetrics& M) {
  HDC dc = CreatePrinterDC();
  // Without a device context M keeps the values it came with.
  if (!dc) return false;
  struct Release {
    HDC DC;
    ~Release() { DeleteDC(DC); }
  } release{dc};
  M.PixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
  M.PixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
  M.SizeMMX = GetDeviceCaps(dc, HORZSIZE);
  M.SizeMMY = GetDeviceCaps(dc, VERTSIZE);
  M.PhysicalOffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  M.PhysicalOffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  M.PhysicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  M.PhysicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  M.PrintableWidth = GetDeviceCaps(dc, HORZRES);
  M.PrintableHeight = GetDeviceCaps(dc, VERTRES);
  // What remains of the sheet after the printable area and the left offset. A physical width of
  // 2480, a printable width of 2400 and an offset of 30 leave 50.
  M.UnprintableRight = M.PhysicalWidth - M.PrintableWidth - M.PhysicalOffsetX;
  M.UnprintableBottom = M.PhysicalHeight - M.PrintableHeight - M.PhysicalOffsetY;
  return true;
}

TPoint GetControlOffsetInAncestor(TPoint P, TControl* Control, TControl* Editor) {
  auto top = [](TControl* C) { return C->GetTop() > 9999 ? static_cast<int>(C->GetTag()) : C->GetTop(); };
  // A missing control or editor, or the editor itself as the control, gives P back unchanged.
  if (!Control || !Editor || Control == Editor) return P;
  P.X += Control->GetLeft();
  P.Y += top(Control);
  for (TControl* a = Control->GetParent(); a; a = a->GetParent()) {
    // A topmost ancestor adds nothing, since its position is not relative to a parent. The
    // editor's own position is added before the loop stops: X 5 in a control at 10 inside a hosted
    // editor at 20 gives 35.
    if (a->GetParent()) {
      P.X += a->GetLeft();
      P.Y += top(a);
    }
    if (a == Editor) break;
  }
  return P;
}

// ---- page fields ------------------------------------------------------------------------------------

TSRVPageFieldTexts::TSRVPageFieldTexts(TCustomRVFormattedData* Data, int First, int Last, int ShownPageNo,
                                       int PageCount) {
  if (!Data || !Data->DrawItems) return;
  // The range is clamped to the existing draw items. An empty one returns with nothing saved, so
  // the destructor has nothing to restore.
  Last = std::min(Last, Data->DrawItems->Count() - 1);
  First = std::max(First, 0);
  if (First > Last) return;
  Data->AdjustItemsPrintingWidth(First, Last, -1, ShownPageNo, PageCount, nullptr);
  for (int i = First; i <= Last; ++i) {
    TRVDrawLineInfo* dli = (*Data->DrawItems)[i];
    auto* label = dynamic_cast<TRVLabelItemInfo*>(Data->GetItem(dli->ItemNo));
    if (!label || !label->GetBoolValueEx(rvbpHasPrintingWidth, Data->GetRVStyle())) continue;
    TRVUnicodeString text = label->GetTextForPrinting(Data, dli, ShownPageNo, PageCount);
    // Only changed labels are saved. A label met again through another draw item, already showing
    // the same text, does not get its replaced text stored as the original.
    if (text == label->GetText()) continue;
    FSaved.emplace_back(label, label->GetText());
    label->SetText(text);
  }
}

// Puts the original texts back through plain pointers, so the labels must not be deleted while
// this object lives.
TSRVPageFieldTexts::~TSRVPageFieldTexts() {
  for (auto& [item, text] : FSaved) item->SetText(text);
}
