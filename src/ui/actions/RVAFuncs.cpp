/*
 * Answers small questions and does small jobs for the editing commands and their dialogs, keeping
 * almost no state beyond two replaceable hooks. Most routines that take a control panel resolve it
 * first through GetRVAControlPanel and cope with getting none. The width routines all rest on one
 * mapping from list index to pixels or twips, which the drawing, the labels and the searches
 * share. The table colour routines share one walk over the chosen cells, so reading and writing
 * touch the same cells. Foreign content reaches the editor by way of a hidden viewer and the
 * native stream format.
 */
#include "ui/actions/RVAFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/Widgets.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/dialogs/RVIntegerDlg.h"

// ---- the two hooks ----------------------------------------------------------------------------

std::function<bool(TObject* Control, int Code)> EditControlCommandProc = EditControlCommand;
// Both hooks are std::function objects built during start-up, so code that runs in another unit's
// static initialiser must not count on them being filled yet.
std::function<int(const UnicodeString& Text, const UnicodeString& Caption, int Flags)> RVAMessageBoxProc =
    RVAMessageBox;

// Codes 0 to 4 are questions and return from the first switch. Codes 5 to 9 act on the box and
// answer true whether or not anything happened, so a caller must ask code 0 first to know that the
// control is one the hook can serve.
bool EditControlCommand(TObject* Control, int Code) {
  auto* Box = dynamic_cast<TWidgetEditBase*>(Control);
  switch (Code) {
    case 0: return Box && Box->HasEditField();
    case 1: return Box ? Box->HasSelectedText() : true;
    // The paste questions look at the clipboard alone, so the answer is the same for every
    // Control, null included.
    case 2:
    case 3: return Clipboard()->HasFormat(CF_UNICODETEXT) || Clipboard()->HasFormat(CF_TEXT);
    case 4: return Box && Box->CanUndo();
    default: break;
  }
  if (Code > 9) return true;
  // A combo box without an edit field lands here too: the command is dropped, yet the answer stays
  // true.
  if (!Box || !Box->HasEditField()) return true;
  switch (Code) {
    case 5: Box->CopyToClipboard(); break;
    case 6: Box->CutToClipboard(); break;
    case 7:
    case 8: Box->PasteFromClipboard(); break;
    case 9: Box->Undo(); break;
    default: break;
  }
  return true;
}

int RVAMessageBox(const UnicodeString& Text, const UnicodeString& Caption, int Flags) {
  return ShowMessageBox(nullptr, Text, Caption, static_cast<UINT>(Flags));
}

// ---- texts --------------------------------------------------------------------------------------

UnicodeString GetColorDisplayName(TColor Color, TRVAControlPanel* Panel) {
  // The order of the tests matters: the transparent and automatic colours are recognised before
  // the panel's names, so an entry with one of those values in the panel's list never supplies the
  // text.
  Panel = GetRVAControlPanel(Panel);
  if (Color == clNone) return GetRVAMessage(rvam_cl_Transparent, Panel);
  if (Color == clWindow || Color == clWindowText || Color == clBtnFace) return GetRVAMessage(rvam_cl_Auto, Panel);
  // Names are matched on the raw value, before system colours are resolved. A system colour that
  // merely looks like a named one therefore falls through to the RGB text.
  if (Panel)
    for (const TRVAColorName& c : Panel->GetColorNames())
      if (c.Color == Color) return c.Name;
  // Red sits in the lowest byte: $0080FF gives "RGB(255,128,0)".
  const TColor rgb = ColorToRGB(Color);
  return u"RGB(" + IntToStr(rgb & 0xFF) + u"," + IntToStr((rgb >> 8) & 0xFF) + u"," + IntToStr((rgb >> 16) & 0xFF) +
         u")";
}

// A doubled ampersand stands for a literal one, so pairs are stepped over: "Save && &Exit" becomes
// "Save && Exit". In "&&&X" nothing is removed, because the third ampersand has another one before
// it. After the first deletion the rest of the caption is left alone.
UnicodeString RemoveAccelChar(const UnicodeString& Caption) {
  const std::size_t n = Caption.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (Caption[i] != u'&') continue;
    const bool next = i + 1 < n && Caption[i + 1] == u'&';
    const bool prev = i > 0 && Caption[i - 1] == u'&';
    if (!next && !prev) return Caption.substr(0, i) + Caption.substr(i + 1);
    if (next) ++i;  // the pair stays
  }
  return Caption;
}

// Unlike RemoveAccelChar, this drops doubled ampersands as well. They go before the dots are
// tested, so "&Font..." first becomes "Font..." and then "Font".
UnicodeString GetDialogTitleFromCaption(const UnicodeString& Caption) {
  UnicodeString r;
  for (char16_t c : Caption)
    if (c != u'&') r += c;
  if (r.size() > 2 && r.size() >= 3 && r.compare(r.size() - 3, 3, u"...") == 0) r.erase(r.size() - 3);
  return r;
}

UnicodeString TextToItemTag(const UnicodeString& Text) { return Text; }

// ---- popup placement --------------------------------------------------------------------------

TRect GetMonitorWorkArea(const TPoint& P) {
  const std::vector<TMonitorRects> screens = GetMonitorRects();
  // With no screen known the area is empty, and the placement routines below then clamp a popup to
  // (0, 0).
  if (screens.empty()) return TRect(0, 0, 0, 0);
  for (const TMonitorRects& m : screens) {
    const TRect b = m.Bounds;
    // The right and bottom edges count as inside, so a point on the border between two screens
    // matches both and the first one listed wins. With screens at 0..1920 and 1920..3840, X = 1920
    // can belong to either, depending on that order.
    if (P.X >= b.Left && P.X <= b.Right && P.Y >= b.Top && P.Y <= b.Bottom) return m.WorkArea;
  }
  return screens.front().WorkArea;
}

// The left and top limits are applied last, so a popup larger than the work area keeps its top
// left corner visible. With an area of 0..1000, a width of 1200 and X = 100, X first becomes -200
// and then 0.
void FitPopupToWorkArea(int& X, int& Y, int Width, int Height) {
  const TRect wa = GetMonitorWorkArea(TPoint{X, Y});
  if (X + Width > wa.Right) X = wa.Right - Width;
  if (X < wa.Left) X = wa.Left;
  if (Y + Height > wa.Bottom) Y = wa.Bottom - Height;
  if (Y < wa.Top) Y = wa.Top;
}

// Height comes before Width here, the reverse of FitPopupToWorkArea. The screen is chosen by the
// centre of R, so a control that straddles two screens opens its popup on the one holding its
// middle.
void GetPopupPosBelowRect(int& X, int& Y, const TRect& R, int Height, int Width) {
  X = R.Left;
  Y = R.Bottom;
  const TRect wa = GetMonitorWorkArea(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  if (X + Width > wa.Right) X = wa.Right - Width;
  if (X < wa.Left) X = wa.Left;
  // In an area ending at 1000, a popup 300 high under a control at 700..720 would end at 1020, so
  // it goes to 700 - 300 = 400. When there is too little room above as well, the next line pins it
  // to the top, where it may cover R.
  if (Y + Height > wa.Bottom) Y = R.Top - Height;
  if (Y < wa.Top) Y = wa.Top;
}

// ---- units and widths -----------------------------------------------------------------------------

namespace {
// Twips, 20 to the point: 5 is a quarter point and 120 is six points. GetBorderWidthCount and the
// index cap in GetBorderWidthValue repeat the length of this table and must change with it.
constexpr int PointWidths[] = {5, 10, 15, 20, 30, 45, 60, 90, 120};

bool PixelMode(TRVAControlPanel* Panel) { return GetBorderWidthUnits(Panel) == rvuPixels; }

// In the decimal separator of the panel's language.
UnicodeString DecimalText(double Value, TRVAControlPanel* Panel) { return GetRVADecimalText(FloatToStr(Value), Panel); }
}  // namespace

// PixelBorders has no say here, unlike in GetBorderWidthUnits: a panel that shows points but draws
// borders in pixels gets points from this one and pixels from the other.
TRVUnits GetSmallLengthUnits(TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  return !Panel || Panel->UnitsDisplay == rvuPixels ? rvuPixels : rvuPoints;
}

TRVUnits GetBorderWidthUnits(TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  // Any display unit other than pixels, centimetres or inches for instance, leads to points.
  return !Panel || Panel->PixelBorders || Panel->UnitsDisplay == rvuPixels ? rvuPixels : rvuPoints;
}

// A list with the none entry has one more item than this, so a caller that passes Count to the
// searches below has to add one for it.
int GetBorderWidthCount(TRVAControlPanel* Panel) { return PixelMode(Panel) ? 8 : 9; }

// The result is in pixels or twips depending on the panel, so it means nothing without PixelMode.
// With HasNone, index 3 becomes 2 and gives 3 pixels or 15 twips. A negative index gives the first
// real width. Past the end, points stop at 120 twips while pixels keep counting up.
int GetBorderWidthValue(int Index, bool HasNone, TRVAControlPanel* Panel) {
  if (HasNone) {
    if (Index == 0) return 0;
    --Index;
  }
  if (Index < 0) Index = 0;
  if (PixelMode(Panel)) return Index + 1;
  return PointWidths[std::min(Index, 8)];
}

TRVStyleLength BorderWidthIndexToStyleUnits(int Index, bool HasNone, TRVStyle* Style, TRVAControlPanel* Panel) {
  const int v = GetBorderWidthValue(Index, HasNone, Panel);
  // The conversion has to match the unit GetBorderWidthValue just answered in, hence the same
  // PixelMode test on the same panel.
  return PixelMode(Panel) ? Style->PixelsToUnits(v) : Style->TwipsToUnits(v);
}

int FindBorderWidthIndex(TRVStyleLength Value, bool HasNone, TRVStyle* Style, TRVAControlPanel* Panel, int Count) {
  // The length is brought into the list's unit before comparing, so equality is judged in whole
  // pixels or twips. A width of 25 twips matches no entry and gives -1.
  const int v = PixelMode(Panel) ? Style->GetAsPixels(Value) : Style->GetAsTwips(Value);
  for (int i = 0; i < Count; ++i)
    if (GetBorderWidthValue(i, HasNone, Panel) == v) return i;
  return -1;
}

int FindNearestBorderWidthIndex(TRVStyleLength Value, bool HasNone, TRVStyle* Style, TRVAControlPanel* Panel,
                                int Count) {
  const int v = PixelMode(Panel) ? Style->GetAsPixels(Value) : Style->GetAsTwips(Value);
  int best = -1;
  // The strict comparison keeps the earlier entry on a tie: 25 twips lies 5 away from both 20 and
  // 30, and index 3 (20 twips) stays the best when the list has no none entry.
  for (int i = 0; i < Count; ++i)
    if (best < 0 ||
        std::abs(GetBorderWidthValue(i, HasNone, Panel) - v) < std::abs(GetBorderWidthValue(best, HasNone, Panel) - v))
      best = i;
  return best;
}

UnicodeString GetBorderWidthText(int Index, bool HasNone, TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  const int v = GetBorderWidthValue(Index, HasNone, Panel);
  if (PixelMode(Panel)) return u" " + IntToStr(v) + u" " + GetRVAMessage(rvam_unitN_Pixels, Panel) + u" ";
  // Twips to points: 15 / 20.0 is shown as 0.75, with the fraction kept because the divisor is
  // floating.
  return u" " + DecimalText(v / 20.0, Panel) + u" " + GetRVAMessage(rvam_unitN_Points, Panel) + u" ";
}

// This text is measured and not listed: the painter takes its width for the label column. One
// digit before the separator and two after it cover every point label from 0.25 to 6, and one
// digit covers the pixel labels 1 to 8.
UnicodeString GetMaxBorderWidthText(TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  if (PixelMode(Panel)) return u" 9 " + GetRVAMessage(rvam_unitN_Pixels, Panel) + u" ";
  return u" " + DecimalText(9.99, Panel) + u" " + GetRVAMessage(rvam_unitN_Points, Panel) + u" ";
}

namespace {
// What the two width lists share: the background, the label column and the selection frame.
// Everything is drawn inside the entry's rectangle (the text clipped to it, shapes cut to it).
struct TWidthItemPainter {
  TCanvas* Canvas;
  TRect R;
  int Thickness = 0;  // of the sample, in pixels
  int SampleLeft = 0;
  TColor Background = clWindow;

  // Construction already paints the background and the label; the caller adds the sample and then
  // the selection frame. The canvas keeps the changed font and a solid brush afterwards.
  TWidthItemPainter(TCanvas* ACanvas, const TRect& AR, int Index, TRVAControlPanel* Panel, bool HasNone)
      : Canvas(ACanvas), R(AR) {
    Panel = GetRVAControlPanel(Panel);
    Fill(R, Background);
    Canvas->Font().SetColor(clWindowText);
    if (Panel) {
      Canvas->Font().SetName(Panel->DialogFontName);
      Canvas->Font().SetSize(Panel->DialogFontSize);
    }
    const UnicodeString Label = GetBorderWidthText(Index, HasNone, Panel);
    // Measured after the dialog font is set, as the column depends on it. If the widest label
    // takes 60 pixels and this one 40, with R.Left at 0, the sample starts at 63 and the label at
    // 23, so that labels end on one line.
    SampleLeft = R.Left + Canvas->TextWidth(GetMaxBorderWidthText(Panel)) + 3;
    // A clear brush lets the text go over the background already filled; the solid style is put
    // back for the shapes that follow.
    Canvas->Brush().SetStyle(bsClear);
    Canvas->TextRect(R, SampleLeft - Canvas->TextWidth(Label), R.Top + (R.Height() - Canvas->TextHeight(Label)) / 2,
                     Label);
    Canvas->Brush().SetStyle(bsSolid);
    const int Value = GetBorderWidthValue(Index, HasNone, Panel);
    // Point widths are drawn as one pixel per point, rounded, but never thinner than one pixel: 5
    // twips gives 1, 30 gives 2 and 90 gives 5. Zero stays zero, which tells the callers to draw
    // no sample.
    if (PixelMode(Panel))
      Thickness = Value;
    else
      Thickness = Value == 0 ? 0 : std::max(1, static_cast<int>(std::lround(Value / 20.0)));
  }

  // Whether Color is hard to tell from the background.
  bool Close(TColor Color) const { return std::abs(ColorLuminance(Color) - ColorLuminance(Background)) < 27; }
  // The system colour is resolved to RGB before its 24 bits are flipped, so a white window yields
  // black.
  TColor Inverted() const { return static_cast<TColor>(ColorToRGB(Background) ^ 0xFFFFFF); }
  // Everything the painter fills passes through here, which is what keeps thick samples and
  // outlines inside the entry. Shapes left empty by the cut are skipped.
  void Fill(const TRect& F, TColor Color) {
    const TRect C(std::max(F.Left, R.Left), std::max(F.Top, R.Top), std::min(F.Right, R.Right),
                  std::min(F.Bottom, R.Bottom));
    if (C.Left >= C.Right || C.Top >= C.Bottom) return;
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(Color);
    Canvas->FillRect(C);
  }
  // The four sides of F, one pixel wide: top and left in TopLeft, right and bottom in BottomRight.
  void Frame(const TRect& F, TColor TopLeft, TColor BottomRight) {
    // The top and left strips run the full length, while the bottom and right ones start one pixel
    // in. The top right and bottom left corners therefore keep the TopLeft colour.
    Fill(TRect(F.Left, F.Top, F.Right, F.Top + 1), TopLeft);
    Fill(TRect(F.Left, F.Top, F.Left + 1, F.Bottom), TopLeft);
    Fill(TRect(F.Left + 1, F.Bottom - 1, F.Right, F.Bottom), BottomRight);
    Fill(TRect(F.Right - 1, F.Top + 1, F.Right, F.Bottom), BottomRight);
  }
  void Frame(const TRect& F, TColor Color) { Frame(F, Color, Color); }
  // Two nested frames make a border two pixels thick. Callers draw it last, so that the sample
  // cannot cover it.
  void FrameIfSelected(bool Selected) {
    if (!Selected) return;
    Frame(R, clHighlight);
    Frame(TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), clHighlight);
  }
};
}  // namespace

void DrawLineWidthItem(TCanvas* Canvas, const TRect& R, int Index, TRVAControlPanel* Panel, bool Selected, TColor Color,
                       bool HasNone) {
  TWidthItemPainter p(Canvas, R, Index, Panel, HasNone);
  if (p.Thickness > 0) {
    // Centred in the row: a sample 3 pixels thick in a row of 20 starts 8 pixels down.
    const int Top = R.Top + (R.Height() - p.Thickness) / 2;
    const TRect Sample(p.SampleLeft, Top, R.Right - 3, Top + p.Thickness);
    // A line of one pixel is the bar of height one.
    p.Fill(Sample, Color);
    // The outline lies one pixel outside the sample, so the visible thickness still matches the
    // label.
    if (p.Close(Color))
      p.Frame(TRect(Sample.Left - 1, Sample.Top - 1, Sample.Right + 1, Sample.Bottom + 1), p.Inverted());
  }
  p.FrameIfSelected(Selected);
}

void DrawBorderWidthItem(TCanvas* Canvas, const TRect& R, int Index, TRVAControlPanel* Panel, bool Selected,
                         TColor LightColor, TColor DarkColor, bool HasNone) {
  TWidthItemPainter p(Canvas, R, Index, Panel, HasNone);
  if (p.Thickness > 0) {
    TRect F(p.SampleLeft + 4, R.Top + 4, R.Right - 4, R.Bottom - 4);
    int Frames = p.Thickness;
    const bool Outline = p.Close(DarkColor);
    // The rectangle grows by one pixel and two frames are added, so the coloured frames stay where
    // they would be without an outline. For a thickness of 3 there are 5 frames: 0 and 4 are
    // inverted, 1 to 3 carry the colours.
    if (Outline) {
      F = TRect(F.Left - 1, F.Top - 1, F.Right + 1, F.Bottom + 1);
      Frames += 2;
    }
    // Each turn draws one frame and shrinks the rectangle. The loop also ends when nothing is left
    // inside, so a thick sample in a low row simply fills up.
    for (int i = 0; i < Frames && F.Width() > 0 && F.Height() > 0; ++i) {
      if (Outline && (i == 0 || i == Frames - 1))
        p.Frame(F, p.Inverted());
      else
        p.Frame(F, DarkColor, LightColor);
      F = TRect(F.Left + 1, F.Top + 1, F.Right - 1, F.Bottom - 1);
    }
  }
  p.FrameIfSelected(Selected);
}

// ---- components ---------------------------------------------------------------------------------

TComponent* FindComponentOfClass(TComponent* Owner, const TClassInfo& Class) {
  if (!Owner) return nullptr;
  // Classes are compared by the address of their class information, and the search covers the
  // direct components of Owner, not what those own in turn.
  for (int i = 0; i < Owner->ComponentCount(); ++i)
    if (&Owner->GetComponent(i)->ClassInfo() == &Class) return Owner->GetComponent(i);
  return nullptr;
}

// Appends in the order of ownership and does not empty List, so results of several owners can be
// gathered in one vector.
void FindComponentsOfClass(TComponent* Owner, const TClassInfo& Class, std::vector<TComponent*>& List) {
  if (!Owner) return;
  for (int i = 0; i < Owner->ComponentCount(); ++i)
    if (&Owner->GetComponent(i)->ClassInfo() == &Class) List.push_back(Owner->GetComponent(i));
}

TCustomViroZereEdit* GetViroZereEditOf(TObject* Object) {
  // The cast of a null object is null as well, so no separate test is needed.
  auto* i = dynamic_cast<IRVGetViroZereEditInterface*>(Object);
  return i ? i->GetViroZereEdit() : nullptr;
}

// ---- selection and tables -------------------------------------------------------------------------

void SetStyleConversionHandler(TCustomViroZereEdit* Editor, const TRVStyleConversionEvent& Handler) {
  // The walk reaches the cell editors open at this moment, from the outer editor inwards, and ends
  // at the first level without one.
  for (TCustomViroZereEdit* e = Editor; e; e = dynamic_cast<TCustomViroZereEdit*>(e->GetInplaceEditor()))
    e->OnStyleConversion = Handler;
}

void SetParaStyleConversionHandler(TCustomViroZereEdit* Editor, const TRVStyleConversionEvent& Handler) {
  for (TCustomViroZereEdit* e = Editor; e; e = dynamic_cast<TCustomViroZereEdit*>(e->GetInplaceEditor()))
    e->OnParaStyleConversion = Handler;
}

void GetSelectedItemRange(TCustomViroZere* Viewer, int& First, int& Last) {
  int so = 0, eo = 0;
  Viewer->GetSelectionBounds(First, so, Last, eo, /*Normalize=*/true);
  // A negative First passes through to the caller as the sign that there is no range.
  if (First < 0) return;
  // An empty selection, just a caret, still reports the item the caret is in.
  // GetSingleSelectedItem therefore answers that item even when nothing is selected.
  if (First == Last && so == eo) return;
  TCustomRVData* Data = Viewer->GetRVData();
  // With a selection from the end of item 3 to the start of item 5, both ends are trimmed and 4..4
  // remains. The second test sees the already raised First, so for items 3 and 4 the range becomes
  // 4..4 and cannot turn inside out.
  if (First < Last && so >= Data->GetOffsAfterItem(First)) ++First;
  if (Last > First && eo <= Data->GetOffsBeforeItem(Last)) --Last;
}

TCustomRVItemInfo* GetSingleSelectedItem(TCustomViroZereEdit* Editor) {
  int First = -1, Last = -1;
  GetSelectedItemRange(Editor, First, Last);
  return First >= 0 && First == Last ? Editor->GetRVData()->GetItem(First) : nullptr;
}

namespace {
bool SelectionHasMergedSpans(TRVTableItemInfo* Table, bool Rows) {
  int r0 = 0, c0 = 0, cs = 0, rs = 0;
  if (!Table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, r0, c0, cs, rs)) return false;
  for (int r = r0; r < r0 + rs; ++r)
    for (int c = c0; c < c0 + cs; ++c) {
      int mr = 0, mc = 0;
      // Each position is judged by the main cell that covers it, so a merged cell counts even when
      // the selection holds just a part it spreads over.
      TRVTableCellData* Cell = Table->GetRows()->GetMainCell(r, c, mr, mc);
      if (Cell && (Rows ? Cell->GetRowSpan() : Cell->GetColSpan()) > 1) return true;
    }
  return false;
}

// The cells a colour command changes: the edited one, else the selected ones.
template <class F>
void ForChosenCells(TRVTableItemInfo* Table, F f) {
  // An edited cell takes precedence and the selection is then ignored. In the other case,
  // positions that hold no cell are passed over, since the callbacks use the cell without testing
  // it.
  int er = -1, ec = -1;
  if (Table->GetEditedCell(er, ec) && er >= 0) {
    f(er, ec);
    return;
  }
  for (int r = 0; r < Table->RowCount(); ++r)
    for (int c = 0; c < Table->ColCount(); ++c)
      if (Table->GetCells(r, c) && Table->IsCellSelected(r, c)) f(r, c);
}

// Value receives the first cell's value as soon as one is found, even if a later cell differs. It
// is meaningful to the caller only when the answer is true; with no chosen cell it is left as it
// was.
template <class T, class Get>
bool CommonCellValue(TRVTableItemInfo* Table, T& Value, Get get) {
  bool Any = false, Same = true;
  ForChosenCells(Table, [&](int r, int c) {
    const T v = get(Table->GetCells(r, c));
    if (!Any)
      Value = v;
    else if (v != Value)
      Same = false;
    Any = true;
  });
  return Any && Same;
}
}  // namespace

bool SelectionHasMergedRows(TRVTableItemInfo* Table) { return SelectionHasMergedSpans(Table, /*Rows=*/true); }
bool SelectionHasMergedCols(TRVTableItemInfo* Table) { return SelectionHasMergedSpans(Table, /*Rows=*/false); }

bool GetCellsColor(TRVTableItemInfo* Table, TColor& Color) {
  return CommonCellValue(Table, Color, [](TRVTableCellData* c) { return c->GetCellColorProp(); });
}

bool GetCellsOpacity(TRVTableItemInfo* Table, TRVOpacity& Opacity) {
  return CommonCellValue(Table, Opacity, [](TRVTableCellData* c) { return c->GetOpacity(); });
}

void SetCellsColor(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, TColor Color, bool SetOpacity,
                   TRVOpacity Opacity) {
  Editor->BeginUndoGroup(rvutTableCell);
  // Everything up to the matching call with false becomes one undo step, so both ways out must
  // switch the mode off. On an exception the group is closed and the error passed on, without the
  // Change that reports the edit.
  Editor->SetUndoGroupMode(/*GroupUndo=*/true);
  try {
    ForChosenCells(Table, [&](int r, int c) {
      Table->SetCellColor(Color, r, c);
      if (SetOpacity) Table->SetCellOpacity(Opacity, r, c);
    });
  } catch (...) {
    Editor->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  Editor->SetUndoGroupMode(/*GroupUndo=*/false);
  Editor->Change();
}

namespace {
TRVTableInplaceEdit* CellEditorOf(TCustomViroZereEdit* Editor) {
  return Editor ? dynamic_cast<TRVTableInplaceEdit*>(Editor->GetInplaceEditor()) : nullptr;
}

// Gives null when any link is absent or the row index is outside the table, so the callers need
// just one test.
TRVTableRow* EditedRow(TRVTableInplaceEdit* Cell) {
  if (!Cell || !Cell->FTable || Cell->FRow < 0 || Cell->FRow >= Cell->FTable->RowCount()) return nullptr;
  return Cell->FTable->GetRows()->GetRow(Cell->FRow);
}
}  // namespace

bool CanInsertTableRowPageBreak(TCustomViroZereEdit* Editor) {
  TRVTableInplaceEdit* Cell = CellEditorOf(Editor);
  // With a cell editor open further inside, the row in question belongs to the nested table, so
  // the outer one declines.
  if (!Cell || Cell->GetInplaceEditor()) return false;
  const TRVTableRow* Row = EditedRow(Cell);
  // The row index counts from 0: with two heading rows, rows 0 to 2 are refused and row 3 is the
  // first to qualify; with none, row 1 is.
  return Row && Cell->FRow > Cell->FTable->GetHeadingRowCount() && !Row->FPageBreakBefore;
}

bool TableRowHasPageBreak(TCustomViroZereEdit* Editor) {
  TRVTableInplaceEdit* Innermost = nullptr;
  // Descends to the deepest open cell editor. CanInsertTableRowPageBreak instead looks at the
  // first level, so the two may speak of different tables.
  for (TRVTableInplaceEdit* c = CellEditorOf(Editor); c; c = CellEditorOf(c)) Innermost = c;
  const TRVTableRow* Row = EditedRow(Innermost);
  return Row && Row->FPageBreakBefore;
}

// ---- pasting HTML -------------------------------------------------------------------------------

bool InsertThroughScratchViewer(TCustomViroZereEdit* Editor,
                                const std::function<bool(TCustomViroZere* Viewer, bool& UseSelection)>& Load) {
  if (!Editor || !Editor->GetStyle()) return false;
  try {
    // The viewer's sheet starts as a copy of the editor's styles, so that what the import adds
    // comes after them and what it reuses keeps its number.
    TRVStyle* Source = Editor->GetStyle();
    // Declared before the viewer that points to it: locals are destroyed in reverse order, so the
    // sheet outlives the viewer. Sharing the source's units keeps the copied lengths the same
    // size.
    TRVStyle Sheet{nullptr};
    Sheet.Units = Source->Units;
    Sheet.DefCodePage = Source->DefCodePage;
    Sheet.SetTextStyles(Source->TextStyles());
    Sheet.SetParaStyles(Source->ParaStyles());
    Sheet.SetListStyles(Source->ListStyles());
    if (Editor->GetUseStyleTemplates()) Sheet.SetStyleTemplates(Source->StyleTemplates());
    TViroZere Viewer{nullptr};  // never placed in a window: nothing shows
    Viewer.SetStyle(&Sheet);
    Viewer.SetOptions(Editor->GetOptions());
    Viewer.AssignEvents(Editor);
    // Cleared after AssignEvents, so the hidden viewer has no scale handler even if that call set
    // one.
    Viewer.OnGetScaleViroZereInterface = nullptr;
    Viewer.SetUseStyleTemplates(Editor->GetUseStyleTemplates());
    // The styles the import added travel with the data: without them the editor could not
    // read the pasted items back (their style numbers would be past its own styles).
    TRVFOptions RVFOptions = Editor->GetRVFOptions();
    RVFOptions.Include(rvfoSaveTextStyles);
    RVFOptions.Include(rvfoSaveParaStyles);
    Viewer.SetRVFOptions(RVFOptions);
    bool UseSelection = false;
    if (!Load(&Viewer, UseSelection)) return false;
    // What was read goes into the editor through the native format.
    return RVPlaceWhatWasRead([&] {
      // The stream stands at its end after writing and must go back to 0, or the editor would find
      // nothing to read.
      TRVMemoryStream Stream;
      if (!Viewer.SaveRVFToStream(&Stream, UseSelection)) return false;
      Stream.SetPosition(0);
      return Editor->InsertRVFFromStreamEd(&Stream);
    });
  } catch (const EAbort&) {
    // The component gave up (clipboard data without its fragment): nothing to insert.
  } catch (...) {
    // Data that cannot be read or inserted inserts nothing; the command has nothing to report.
    RVRethrowUnlessDataError();
  }
  return false;
}

void PasteHTMLThroughScratchViewer(TCustomViroZereEdit* Editor, TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  TRVHTMLComponent* HTML = Panel ? Panel->GetHTMLComponent() : nullptr;
  // Without a component the paste does nothing, and the caller gets no sign of it.
  if (!HTML) return;
  InsertThroughScratchViewer(Editor, [HTML](TCustomViroZere* Viewer, bool& UseSelection) {
    return HTML->LoadFromClipboard(Viewer, UseSelection);
  });
}

// ---- numbered sequences ---------------------------------------------------------------------------

std::vector<TRVSeqNameInfo> GetSeqNameList(TCustomViroZereEdit* Editor) {
  std::vector<TRVSeqNameInfo> r;
  // Asking must not alter the document, so no sequence list is created for one that has none.
  TRVSeqList* List = Editor ? Editor->GetRVData()->GetSeqList(/*AllowCreate=*/false) : nullptr;
  if (!List) return r;
  // Runs parallel to the result: keys[i] is the comparison key of r[i], and keys stays sorted so
  // that lower_bound finds both a duplicate and the place for a new name. "Table", "figure",
  // "TABLE" end as "figure", "Table".
  std::vector<UnicodeString> keys;
  for (int i = 0; i < List->Count(); ++i) {
    const TRVSeqItemInfo* Item = List->Items(i);
    UnicodeString key = RVSeqNameKey(Item->SeqName);
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at != keys.end() && *at == key) continue;
    // The result is filled before keys, because inserting into keys invalidates the iterator that
    // the position is computed from. The mask keeps the low seven bits of the numbering type.
    r.insert(r.begin() + (at - keys.begin()), TRVSeqNameInfo{Item->SeqName, Item->GetNumberType() & 0x7F});
    keys.insert(at, std::move(key));
  }
  return r;
}

// ---- files --------------------------------------------------------------------------------------

bool IsExistingDirectory(const UnicodeString& Path) { return !Path.empty() && DirectoryExists(Path); }

// The pictures of a page go into "<name>.files" beside the file the page really is (a link of the
// person's followed, as the page's save follows it). A folder there takes them unless another
// user's link leads to it; whatever else stands at the name (a file, a pipe, a dangling link,
// another user's link) stays as it is, and a numbered folder is made instead.
UnicodeString GetHTMLImagesFolder(const UnicodeString& FileName, bool Create, bool& Created) {
  Created = false;
  if (!Create) return {};
  namespace fs = std::filesystem;
  // The status is taken of the name itself without following a link, so a link whose target is
  // gone still counts as taken.
  const auto taken = [](const UnicodeString& Name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(fs::path(UnicodeToUtf8(Name)), ec));
  };
  // The last extension alone is dropped: "page.html" leads to "page.files" and "a.b.html" to
  // "a.b.files".
  const fs::path file(UnicodeToUtf8(RVSaveTargetOf(FileName)));
  UnicodeString Path = Utf8ToUnicode((file.parent_path() / file.stem()).string()) + u".files";
  // A usable folder skips this whole block, and Created stays false to tell the caller that the
  // folder was there before.
  if (!IsExistingDirectory(Path) || !ForeignLinkOf(Path).empty()) {
    if (taken(Path)) {
      // The search starts at a random number and moves on by one past taken names, wrapping to 0
      // after 1073741822, so the number always fits the int it is cast to.
      static std::mt19937 gen{std::random_device{}()};
      unsigned n = std::uniform_int_distribution<unsigned>(0, 1073741822u)(gen);
      while (taken(Path + IntToStr(static_cast<int>(n)))) n = (n + 1) % 1073741823u;
      Path += IntToStr(static_cast<int>(n));
    }
    std::error_code ec;
    // create_directory also answers false when a directory already stands at the name. One that
    // appeared since the check above is therefore not claimed, and the empty result tells the
    // caller there is no folder.
    Created = fs::create_directory(fs::path(UnicodeToUtf8(Path)), ec) && !ec;
    if (!Created) return {};
  }
  // Just the folder's own name is returned, without the path leading to it.
  return Utf8ToUnicode(fs::path(UnicodeToUtf8(Path)).filename().string());
}

bool IsValidSeqName(const UnicodeString& Name) { return !Name.empty() && Name[0] != u'@'; }

// ---- the integer prompt ---------------------------------------------------------------------------

bool AskInteger(const UnicodeString& Caption, const UnicodeString& Label, int& Value, int HelpContext,
                TComponent* Owner, TRVAControlPanel* Panel) {
  // The form is released on either way out, and Value is written only after OK, so cancelling
  // leaves the caller's number as it was.
  auto frm = std::make_unique<TfrmRVInteger>(Owner, Panel);
  frm->SetCaption(Caption);
  frm->lbl->SetCaption(Label);
  frm->HelpContext = HelpContext;
  frm->SetValue(Value);
  if (frm->ShowModal() != mrOk) return false;
  // What was typed counts even when the focus never left the field.
  frm->se->CommitOnExit();
  Value = frm->GetValue();
  return true;
}
