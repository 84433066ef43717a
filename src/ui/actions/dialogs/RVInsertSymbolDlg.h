// The insert symbol dialog: a font, a category and a block of Unicode (a table of 310 named
// ranges in 25 categories), a grid of the block's characters drawn in the font (only those the
// font has a glyph for), the character's code in hexadecimal with a go-to button, and a search
// for the next font that has the chosen character.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/DlgGrids.h"
#include "platform/ui/FontCombos.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TZoomPanel;

struct TRVUniBlock {
  std::uint32_t First, Last;
  int Category;
  const char16_t* Name;  // a leading blank: a sub-range; "part @ block": a named part of a block
};
extern const TRVUniBlock RVUniBlocks[];
extern const int RVUniBlockCount;
// The category's default block among the table entries.
int RVUniCategoryDefaultBlock(int Category);
// The first table entry whose range holds Code and whose name has no "@"; -1 when none.
int FindUnicodeBlock(std::uint32_t Code);
// UTF-16 of a code point (a surrogate pair above U+FFFF); empty for a value that is no character.
UnicodeString SymbolCodeToText(std::uint32_t Code);

class TfrmRVInsertSymbol : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVInsertSymbol, TfrmRVBase)
 public:
  TfrmRVInsertSymbol(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // Selects the font (the installed family that stands for it, else the first of the list) and
  // the character; when the font has no glyph for it, the first character the font has in the
  // character's block, else in Latin-1, ASCII or the rest of the basic plane (CharCode 0: none
  // asked for).
  void Init(std::uint32_t CharCode, const UnicodeString& FontName);
  void GetInfo(std::uint32_t& CharCode, UnicodeString& FontName) const;
  // The code of the selected cell.
  std::uint32_t SelectedCode() const;
  bool IsSymbolFont() const { return FSymbol; }

  // What the controls do.
  void FontChange();
  void CategoryChange();
  void BlockChange();
  // Selects the block holding Code (its category first) and its cell.
  void SelectCode(std::uint32_t Code);
  void GoToChar();
  // The next font having the selected character (the hourglass meanwhile); false (and the
  // not-found box) when none.
  bool NextFont();
  // Also places the enlarged view of the character over its cell.
  void RefreshSelection();
  // The enlarged view (shown once the grid first has the focus).
  TZoomPanel* ZoomPanel() const;

  TDlgLabel* lblFont;
  TRVFontComboBox* cmbFont;
  TDlgLabel* lblBlock;
  TDlgComboBox* cmbCategory;
  TDlgComboBox* cmbBlock;
  TRVGrid* dg;
  TDlgLabel* Label1;
  TDlgEdit* txtCharCode;
  TDlgButton* btnGoToChar;
  TDlgButton* btnNextFont;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 90500;

  UnicodeString FontName;
  std::uint32_t Offset = 32, Endpos = 0x10FFFF;
  bool KeepBlock = false;

 private:
  int FontIndex(const UnicodeString& Name) const;
  // Code when the font has a glyph for it, else the first code of Ranges that it has.
  std::uint32_t CodeInFont(std::uint32_t Code,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Ranges) const;
  void DrawCell(int Col, int Row, TCanvas& Canvas, const TRect& Rect, bool Selected);
  bool FSymbol = false;
  bool FFilling = false;
};
