// The customize-list dialog: one list style edited level by level (the number of levels; for each
// level the kind of marker, the bullet character, the number format built from the counters of
// this and the outer levels, the first number, the marker's alignment and position and the text
// indents), with a live preview.
#pragma once

#include <memory>

#include "platform/ui/OfficeRadio.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TRVListInfo;
class TRVListLevel;
class TRVStyle;
class TRVListPreviewControl;
class TRVImagePreview;

// A level's format text as the dialog shows it: the counter of level n (n <= LevelNo) as
// "<L{n+1}>", every other character as it stands.
UnicodeString ListFormatToEditable(const UnicodeString& Format, int LevelNo);
// The format text of what the user typed for level LevelNo: the placeholders "<L1>" ..
// "<L{LevelNo+1}>" become counters; everything else is text, "%" included. A "%" typed by the user
// never becomes a counter: where it would start one ("%s", "%0:s") it is stored followed by a word
// joiner (U+2060), which is not seen; elsewhere a "%" is text as it stands.
UnicodeString EditableToListFormat(const UnicodeString& Text, int LevelNo);

// One cell of the bullet picker: the character and its font.
struct TBulletCharacter {
  UnicodeString Text;
  UnicodeString FontName;
  int Charset = 0;
  int FontSize = 0;
};
// The six cells, shared by every opening while the program runs.
TBulletCharacter* RVABulletCharacters();

class TfrmRVParaList : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVParaList, TfrmRVBase)
 public:
  TfrmRVParaList(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVParaList() override;

  // Loads a list style whose lengths are in the units of RVStyle.
  void SetListStyle(const TRVListInfo* ListStyle, const TRVStyle* RVStyle);
  // Copies the edited style (every level, also those beyond the count shown).
  void GetListStyle(TRVListInfo* ListStyle) const;
  // Shows level LevelNo.
  void SetControls(int LevelNo);
  void Localize() override;

  // What the buttons do (RVParaListButtons.cpp). The bullet: the symbol dialog on the selected
  // cell's character and font; its choice goes to the cell and the level.
  void BulletClick();
  // The font dialog on the selected bullet cell's font: the cell and the level take the choice.
  void BulletFontClick();
  // The font dialog on the level's font: the level takes the choice.
  void NumberFontClick();
  // A picture file for a picture level; one that cannot be read is reported and changes nothing.
  void ImageClick();

  // The level being edited.
  TRVListLevel* CurrentLevel() const;
  int CurrentLevelNo() const;
  const TRVListInfo* EditedList() const;

  TDlgGroupBox *gbLevels, *gbListProperties, *gbListTextPos, *gbTextPos, *gbPreview, *gbNumber;
  TDlgListBox* lstLevels;
  TDlgLabel *lblLevelCount, *lblListType, *lblNumbers, *lblStartAt, *lblMarkerIndent, *lblLeftIndent, *lblFirstIndent,
      *lblFromLeft, *lblBulletChar;
  TRVSpinEdit *seLevels, *seStartAt, *seMarkerIndent, *seLeftIndent, *seFirstIndent;
  TDlgComboBox *cmbNumbers, *cmbLevel, *cmbMarkerAlign;
  TRVOfficeRadioGroup* rgBullet;
  TDlgEdit *txtBullet, *txtNumbers;
  TDlgButton *btnInsert, *btnOk, *btnCancel;
  // The bullet's character (the symbol dialog) and font, the number's font, the level's picture.
  TDlgButton *btnBullet, *btnFont, *btnNumberFont, *btnImage;
  TRVImagePreview* img;
  TDlgCheckBox* cbOneLevelPreview;
  TRVListPreviewControl* rv;

 private:
  void SetControls2(int LevelNo);
  void UpdatePreview();
  // The picture level's picture in the image box.
  void ShowLevelPicture();
  void ListTypeChange();
  void LevelCountChange();
  std::unique_ptr<TRVStyle> rvs;  // holds the edited list style
  bool FUpdating = false;
  int FStoredBulletIndex = 5;
};
