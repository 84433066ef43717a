/*
 * A grid for picking a colour in place: a first row that acts as one wide cell for a special
 * colour, and the control panel's colours in the rows below. Row and column are the stored
 * selection, and colour and name are computed from them. A selection made through SelectCell is
 * read as a colour and written back through SetChosenColor before OnColorChange is raised, while
 * SetChosenColor called from outside raises no event itself.
 */
#include "ui/actions/dialogs/RVColorGrid.h"

#include "engine/foundation/RVFuncs.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/UserDraw.h"

TAVRELO_CLASS_INFO(TRVColorGrid, TRVCustomGrid)

TRVColorGrid::TRVColorGrid(TDlgForm* Form) : TRVCustomGrid(Form) {
  FCols = 8;
  // One row for the first colour plus five rows of eight for the palette.
  FRows = 6;
  FRowsVisible = 6;
  FGridLineWidth = 0;
  FColWidth = 18;
  FRowHeight = 18;
  UpdateSize();
}

// The handler registered with the panel captures this grid and must not outlive it.
TRVColorGrid::~TRVColorGrid() { RemoveFreeNotifyHandlers(this); }

TRVAControlPanel* TRVColorGrid::Panel() const { return GetRVAControlPanel(FControlPanel); }

void TRVColorGrid::SetControlPanel(TRVAControlPanel* Panel) {
  if (FControlPanel) RemoveFreeNotifyHandler(FControlPanel, this);
  FControlPanel = Panel;
  if (Panel) AddFreeNotifyHandler(Panel, this, [this](TComponent*) { FControlPanel = nullptr; });
  Invalidate();
}

void TRVColorGrid::UpdateSize() {
  const int w = (FColWidth + FGridLineWidth) * FCols - FGridLineWidth;
  // The first row has its own height, so one ordinary row is swapped for it: with 18-pixel rows
  // and no lines, 5 * 18 = 90 plus FFirstRowHeight.
  const int h = (FRowHeight + FGridLineWidth) * FRowsVisible + FFirstRowHeight - FGridLineWidth - FRowHeight;
  SetPreferredSize(w, h, /*FixedHeight=*/true);
  SetMinimumWidth(w);
  Invalidate();
}

void TRVColorGrid::SetFirstCaption(const UnicodeString& v) {
  FFirstCaption = v;
  Invalidate();
}
void TRVColorGrid::SetFirstColor(TColor v) {
  FFirstColor = v;
  Invalidate();
}
void TRVColorGrid::SetFlat(bool v) {
  FFlat = v;
  Invalidate();
}
void TRVColorGrid::SetIndeterminate(bool v) {
  FIndeterminate = v;
  Invalidate();
}

int TRVColorGrid::GetRowBegin(int r) const {
  int y = TRVCustomGrid::GetRowBegin(r);
  // Rows after the first shift by as much as the first row differs from an ordinary one.
  if (r > 0) y += FFirstRowHeight - FRowHeight;
  return y;
}

TColor TRVColorGrid::GetChosenColor() const {
  // An undetermined grid also returns the first colour, so the result alone does not tell the two
  // states apart.
  if (FIndeterminate || FRow == 0) return FFirstColor;
  // The first row holds no palette entry, hence the minus one: row 2, column 3 is entry 11.
  const int entry = (FRow - 1) * FCols + FCol;
  return Panel()->GetColorNames()[static_cast<std::size_t>(entry)].Color;
}

UnicodeString TRVColorGrid::GetColorName() const {
  if (FIndeterminate || FRow == 0) return FFirstCaption;
  const int entry = (FRow - 1) * FCols + FCol;
  return Panel()->GetColorNames()[static_cast<std::size_t>(entry)].Name;
}

// The first colour is tried before the palette, and in the palette the first match wins. The
// inherited SelectCell is called directly, which bypasses the override below and its event.
void TRVColorGrid::SetChosenColor(TColor v) {
  if (v == FFirstColor) {
    FIndeterminate = false;
    TRVCustomGrid::SelectCell(0, 0);
    return;
  }
  const TRVAColorNames& names = Panel()->GetColorNames();
  for (int i = 0; i < RVAColorCount; ++i)
    if (names[static_cast<std::size_t>(i)].Color == v) {
      FIndeterminate = false;
      // The inverse of the computation in GetChosenColor: entry 11 goes to column 3, row 2.
      TRVCustomGrid::SelectCell(i % FCols, i / FCols + 1);
      return;
    }
  // A colour found nowhere leaves row and column alone and only hides the selection frame.
  SetIndeterminate(true);
}

bool TRVColorGrid::SelectCell(int c, int r) {
  // Has to be cleared before GetChosenColor is asked below, which would otherwise return the first
  // colour whatever the cell.
  FIndeterminate = false;
  TRVCustomGrid::SelectCell(c, r);
  // The flag keeps a nested call from writing back again and raising the event twice. A palette
  // cell with the same colour as the first row ends up selected in the first row.
  if (!FSelectingCell) {
    FSelectingCell = true;
    // A cell of the first row selects the row's one cell; the colour written back settles the
    // selection on its entry.
    SetChosenColor(GetChosenColor());
    FSelectingCell = false;
    if (OnColorChange) OnColorChange(this);
  }
  return false;
}

void TRVColorGrid::DrawCell(TCanvas& Canvas, int c, int r, const TRect& Rect, bool Selected) {
  const TColor b = Color;
  TRect rect = Rect;
  if (r == 0) {
    // Column 0 paints the whole first row across the grid's width, so the other columns have
    // nothing to draw.
    if (c != 0) return;
    rect.Right = GetWidth();
    Canvas.Brush().SetColor(b);
    Canvas.FillRect(rect);
    TRect text = rect;
    if (FFirstColor != clNone) {
      const int side = rect.Bottom - rect.Top - 6;
      Canvas.Brush().SetColor(FFirstColor);
      Canvas.FillRect(TRect(rect.Left + 3, rect.Top + 3, rect.Left + 3 + side, rect.Bottom - 3));
      // Moves the caption's area past the colour square, so the text is centred in what remains.
      text.Left += 19;
    }
    SetBkMode(Canvas.GetHandle(), TRANSPARENT);
    Canvas.Font().SetColor(clWindowText);
    DrawTextW(Canvas.GetHandle(), FFirstCaption.c_str(), static_cast<int>(FFirstCaption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    const int entry = (r - 1) * FCols + c;
    TColor color = Panel()->GetColorNames()[static_cast<std::size_t>(entry)].Color;
    if (FUseVCLThemeColors) color = GetStyledColor(color);
    Canvas.Brush().SetColor(color);
    Canvas.FillRect(TRect(rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2));
  }
  // The colour fill leaves a two-pixel margin, and each branch here paints over it, so a former
  // highlight does not remain. The selected cell gets a further ring in the background colour that
  // separates the highlight from the colour.
  if (Selected && !FIndeterminate) {
    Canvas.Brush().SetColor(clHighlight);
    Canvas.FrameRect(rect);
    Canvas.FrameRect(TRect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1));
    Canvas.Brush().SetColor(b);
    Canvas.FrameRect(TRect(rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2));
  } else if (FFlat) {
    Canvas.Brush().SetColor(b);
    Canvas.FrameRect(rect);
    Canvas.FrameRect(TRect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1));
  } else {
    TRect edge = rect;
    DrawEdge(Canvas.GetHandle(), &edge, EDGE_SUNKEN, BF_RECT);
  }
}
