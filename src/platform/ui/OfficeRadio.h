// Choosing among pictures: a group of picture tiles (TRVOfficeRadioGroup), each a framed picture
// from an image list with its caption below (or above) it and a coloured frame when chosen. The
// tiles stand in columns, filled column by column; the arrow keys move among the enabled tiles,
// a tile's accelerator ("&" in its caption, with Alt) chooses it, and a dialog may paint previews
// into the tiles (OnCustomDraw). Setting ItemIndex from code
// reports the click as a choice by the user does.
#pragma once

#include <functional>
#include <vector>

#include "platform/graphics/ImageList.h"
#include "platform/ui/DlgForms.h"

enum TORBTextPosition { orbtpBottom, orbtpTop };

class TOfficeGroupItem {
 public:
  UnicodeString Caption = u"Item";
  UnicodeString Hint;
  int ImageIndex = -1;
  bool Enabled = true;
  TColor FillColor = clWindow;
};

class TRVOfficeRadioGroup;

class TOfficeGroupItems {
 public:
  explicit TOfficeGroupItems(TRVOfficeRadioGroup* Group) : FGroup(Group) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  // An item changed through this reference takes effect with Changed().
  TOfficeGroupItem& Items(int Index) { return FItems.at(static_cast<std::size_t>(Index)); }
  const TOfficeGroupItem& Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  TOfficeGroupItem& Add();
  void Clear();
  // Re-reads the items (after changing them in place).
  void Changed();

 private:
  TRVOfficeRadioGroup* FGroup;
  std::vector<TOfficeGroupItem> FItems;
};

class TRVOfficeRadioGroup : public TDlgCustomControl {
  TAVRELO_PERSISTENT(TRVOfficeRadioGroup, TDlgCustomControl)
 public:
  explicit TRVOfficeRadioGroup(TDlgForm* Form);

  TOfficeGroupItems& Items() { return FItems; }
  UnicodeString GetCaption() const override { return FCaption; }
  void SetCaption(const UnicodeString& v) override;
  int GetItemIndex() const { return FItemIndex; }
  // Clamped to -1 .. count - 1; a change fires OnClick, as a choice by the user does.
  void SetItemIndex(int v);
  int GetColumns() const { return FColumns; }
  // Clamped to 1 .. 16.
  void SetColumns(int v);
  int Margin = 10;
  TCustomImageList* Images = nullptr;  // not owned
  TColor SelColor = clHighlight;
  int SelWidth = 2;
  // Height of the caption strip (0: no captions, the picture fills the tile).
  int TextAreaHeight = 30;
  TORBTextPosition TextPosition = orbtpBottom;
  bool Square = false;
  bool LargeSelection = false;
  bool UseXPThemes = true;
  void SetUseXPThemes(bool Value) override { UseXPThemes = Value; }

  std::function<void(TObject*)> OnClick;
  std::function<void(TObject*)> OnDblClickItem;
  // Paints a tile's preview into Rect (the picture area less the selection); DoDefault false
  // keeps the image from being drawn.
  std::function<void(TObject* Sender, int ItemIndex, TCanvas& Canvas, const TRect& Rect, bool& DoDefault)> OnCustomDraw;

  // The size asked of the layout, grown to what the captions need: each tile as wide as its
  // widest word, its caption strip as high as its lines, a picture area above it, the group's
  // title whole.
  void SetPreferredSize(int Width, int Height, bool FixedHeight = false);
  // The least size in which every caption and the title show whole (for the current font).
  TSize NeededSize() const;
  // Whether, at the current size, every tile's caption shows whole (no word wider than its tile,
  // its lines within the caption strip) and leaves room for the picture above it.
  bool CaptionsFit() const;

  // The tiles' rectangles in the control (column by column), for the current size.
  std::vector<TRect> ButtonRects() const;
  // The tile under a point, -1 when none.
  int ButtonAt(int X, int Y) const;
  // The position an arrow key moves to from position Pos of a grid of Columns x Rows positions
  // (column by column), skipping positions that are empty or not enabled; -1 when none can be
  // chosen.
  static int GetNextButtonIndex(int Pos, WORD Key, int Columns, int Rows, const std::vector<bool>& Enabled);

  void Paint(TCanvas& Canvas) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool KeyDown(WORD& Key, TShiftState Shift) override;
  void FocusChanged(bool /*Focused*/) override { Invalidate(); }
  UnicodeString HintAt(int X, int Y) override;
  // A tile's accelerator chooses it (when enabled) and moves the focus to the group.
  void AcceleratorPressed(int Index) override;

 private:
  friend class TOfficeGroupItems;
  void ItemsChanged();
  int Rows() const;
  // The height of the title line; the caption strip of a tile Width wide; the lines a caption
  // takes in that width (-1 when a word is wider).
  int TitleHeight() const;
  int TextArea(int Width) const;
  int CaptionLines(const UnicodeString& Caption, int Width) const;
  void UpdatePreferredSize();
  int FRequestedWidth = 200, FRequestedHeight = 200;
  bool FFixedHeight = false;
  TOfficeGroupItems FItems;
  UnicodeString FCaption;
  int FItemIndex = -1;
  int FColumns = 1;
};

// Shares the width W of a row of picture buttons among them by their optimal widths: equal
// widths when the widest fits that way; else, when all fit, equal widths from which each button
// that needs more takes its width from the others; else widths in proportion. Answers the widths.
std::vector<int> ArrangeOfficeRadioWidths(const std::vector<int>& Optimal, int W);
