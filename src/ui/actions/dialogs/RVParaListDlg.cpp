/*
 * Edits a private copy of one list style and shows each change in a preview. SetListStyle copies
 * the caller's list into the private sheet rvs, the handlers write user input straight into the
 * selected level there, and GetListStyle copies the result out, so the caller's list stays
 * untouched until then. SetControls and SetControls2 carry values the other way, from the level to
 * the controls. FUpdating is set while code fills controls, so that their change handlers do not
 * write back, and UpdatePreview does nothing until it is cleared. The six bullet cells are shared
 * by all instances of the dialog.
 */
#include "ui/actions/dialogs/RVParaListDlg.h"

#include <algorithm>

#include "engine/foundation/RVListFormat.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/actions/dialogs/RVListPreview.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVParaList, TfrmRVBase)

namespace {
// Follows a "%" the user typed, so that it never starts a counter.
constexpr char16_t PercentGuard = u'\u2060';

// Whether a "%" before position i of Text would start a counter ("s", or digits, ":" and "s").
bool StartsCounter(const UnicodeString& Text, std::size_t i) {
  // Digits count only when a colon follows: "s" and "0:s" give true, "5s" and "5" give false.
  std::size_t j = i;
  while (j < Text.size() && Text[j] >= u'0' && Text[j] <= u'9') ++j;
  if (j > i) {
    if (j >= Text.size() || Text[j] != u':') return false;
    ++j;
  }
  return j < Text.size() && (Text[j] == u's' || Text[j] == u'S');
}

// What the user sees for the counter of level n, counted from 1: level 0 is "<L1>". The closing
// bracket keeps "<L1>" from matching the start of "<L10>".
UnicodeString Placeholder(int n) { return u"<L" + IntToStr(n + 1) + u">"; }
// The stored form of the same counter, counted from 0: level 0 is "%0:s".
UnicodeString Counter(int n) { return u"%" + IntToStr(n) + u":s"; }

// The list types of the type box, in its order.
const TRVListType TypeOfEntry[] = {rvlstBullet,     rvlstDecimal,    rvlstUpperRoman, rvlstLowerRoman,
                                   rvlstUpperAlpha, rvlstLowerAlpha, rvlstPicture};
}  // namespace

// Expands the format with placeholders in place of real numbers, so "%0:s.%1:s" on level 1 becomes
// "<L1>.<L2>". EditableToListFormat turns it back; the two must change together.
UnicodeString ListFormatToEditable(const UnicodeString& Format, int LevelNo) {
  std::vector<UnicodeString> args(256);
  // Only this level and those above it get a placeholder; the other entries stay empty strings.
  for (int n = 0; n <= LevelNo && n < 256; ++n) args[static_cast<std::size_t>(n)] = Placeholder(n);
  UnicodeString shown = RVExpandListFormat(Format, args.data(), args.size());
  UnicodeString r;
  // Drops a guard only directly after "%", where EditableToListFormat puts it; the same character
  // elsewhere is the user's and stays.
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (!(shown[i] == PercentGuard && i > 0 && shown[i - 1] == u'%')) r += shown[i];
  return r;
}

// Scans from left to right: a placeholder of this level or one above becomes its counter, and any
// other character is copied. On level 0 "<L1>)" gives "%0:s)", while "<L2>" stays plain text.
UnicodeString EditableToListFormat(const UnicodeString& Text, int LevelNo) {
  UnicodeString r;
  for (std::size_t i = 0; i < Text.size();) {
    bool replaced = false;
    for (int n = 0; n <= LevelNo && !replaced; ++n) {
      const UnicodeString p = Placeholder(n);
      if (Text.compare(i, p.size(), p) == 0) {
        r += Counter(n);
        i += p.size();
        replaced = true;
      }
    }
    // The position is already past the whole placeholder, so the copying below must be skipped.
    if (replaced) continue;
    r += Text[i];
    // Typed text such as "5%s" would otherwise be stored with a counter in it; the guard between
    // "%" and "s" breaks the pattern.
    if (Text[i] == u'%' && StartsCounter(Text, i + 1)) r += PercentGuard;
    ++i;
  }
  return r;
}

// A function-local static, so edits to the cells last beyond the dialog, until the program ends.
// Indices run from 0 to 5, and the radio group must have the same number of items.
TBulletCharacter* RVABulletCharacters() {
  static TBulletCharacter cells[6] = {
      {u"\u00B7", u"Symbol", SYMBOL_CHARSET, 0},    {u"o", u"Courier New", ANSI_CHARSET, 0},
      {u"\u00A7", u"Wingdings", SYMBOL_CHARSET, 0}, {u"q", u"Wingdings", SYMBOL_CHARSET, 0},
      {u"v", u"Wingdings", SYMBOL_CHARSET, 0},      {u"\u00FC", u"Wingdings", SYMBOL_CHARSET, 0}};
  return cells;
}

// Builds and places the controls first and attaches the handlers afterwards, so that the initial
// values set on the way trigger none of them.
TfrmRVParaList::TfrmRVParaList(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors), rvs(std::make_unique<TRVStyle>(nullptr)) {
  gbLevels = new TDlgGroupBox(this);
  lstLevels = new TDlgListBox(this);
  lblLevelCount = new TDlgLabel(this);
  seLevels = new TRVSpinEdit(this);
  lblLevelCount->SetFocusControl(seLevels);
  seLevels->SetIntegerValue(true);
  seLevels->SetMinValue(1);
  seLevels->SetMaxValue(9);
  seLevels->SetValue(9);
  gbLevels->Place(lstLevels, 0, 0, 1, 2);
  gbLevels->Place(lblLevelCount, 1, 0);
  gbLevels->Place(seLevels, 1, 1);
  Place(gbLevels, 0, 0, 2, 1);

  gbListProperties = new TDlgGroupBox(this);
  lblListType = new TDlgLabel(this);
  cmbNumbers = new TDlgComboBox(this);
  lblListType->SetFocusControl(cmbNumbers);
  for (const char16_t* s :
       {u"bullet", u"1, 2, 3, ...", u"I, II, III, ...", u"i, ii, iii, ...", u"A, B, C, ...", u"a, b, c, ...", u"image"})
    cmbNumbers->AddItem(s);
  gbListProperties->Place(lblListType, 0, 0);
  gbListProperties->Place(cmbNumbers, 0, 1);
  lblBulletChar = new TDlgLabel(this);
  rgBullet = new TRVOfficeRadioGroup(this);
  rgBullet->SetColumns(3);
  rgBullet->TextAreaHeight = 0;
  rgBullet->Square = true;
  rgBullet->SetPreferredSize(150, 100);
  for (int i = 0; i < 6; ++i) rgBullet->Items().Add();
  // Draws the cell's character itself, centred: with a cell 50 wide and text 10 wide it starts 20
  // from the left. The size is fixed, whatever size the cell holds, so the grid stays even.
  rgBullet->OnCustomDraw = [](TObject*, int Index, TCanvas& Canvas, const TRect& R, bool& DoDefault) {
    DoDefault = false;
    const TBulletCharacter& c = RVABulletCharacters()[Index];
    Canvas.Brush().SetColor(clWindow);
    Canvas.FillRect(R);
    Canvas.Font().SetName(c.FontName);
    Canvas.Font().SetSize(12);
    Canvas.Brush().SetStyle(bsClear);
    const TSize sz = Canvas.TextExtent(c.Text);
    Canvas.TextOut(R.Left + (R.Width() - sz.cx) / 2, R.Top + (R.Height() - sz.cy) / 2, c.Text);
  };
  txtBullet = new TDlgEdit(this);
  gbListProperties->Place(lblBulletChar, 1, 0);
  gbListProperties->Place(rgBullet, 1, 1);
  gbListProperties->Place(txtBullet, 2, 1);
  btnBullet = new TDlgButton(this);
  btnFont = new TDlgButton(this);
  gbListProperties->Place(btnBullet, 1, 2);
  gbListProperties->Place(btnFont, 2, 2);
  img = new TRVImagePreview(this);
  img->SetPreferredSize(64, 64);
  btnImage = new TDlgButton(this);
  gbListProperties->Place(img, 4, 1);
  gbListProperties->Place(btnImage, 4, 2);
  gbNumber = new TDlgGroupBox(this);
  lblNumbers = new TDlgLabel(this);
  txtNumbers = new TDlgEdit(this);
  lblNumbers->SetFocusControl(txtNumbers);
  cmbLevel = new TDlgComboBox(this);
  btnInsert = new TDlgButton(this, u"+");
  lblStartAt = new TDlgLabel(this);
  seStartAt = new TRVSpinEdit(this);
  lblStartAt->SetFocusControl(seStartAt);
  seStartAt->SetIntegerValue(true);
  seStartAt->SetMinValue(0);
  seStartAt->SetMaxValue(1000);
  gbNumber->Place(lblNumbers, 0, 0, 1, 2);
  gbNumber->Place(txtNumbers, 1, 0, 1, 2);
  gbNumber->Place(cmbLevel, 2, 0);
  gbNumber->Place(btnInsert, 2, 1);
  btnNumberFont = new TDlgButton(this);
  gbNumber->Place(btnNumberFont, 1, 2);
  gbNumber->Place(lblStartAt, 3, 0);
  gbNumber->Place(seStartAt, 3, 1);
  gbListProperties->Place(gbNumber, 3, 0, 1, 2);
  Place(gbListProperties, 0, 1);

  gbListTextPos = new TDlgGroupBox(this);
  cmbMarkerAlign = new TDlgComboBox(this);
  lblMarkerIndent = new TDlgLabel(this);
  seMarkerIndent = new TRVSpinEdit(this);
  lblMarkerIndent->SetFocusControl(seMarkerIndent);
  gbListTextPos->Place(cmbMarkerAlign, 0, 0);
  gbListTextPos->Place(lblMarkerIndent, 0, 1);
  gbListTextPos->Place(seMarkerIndent, 0, 2);
  gbTextPos = new TDlgGroupBox(this);
  lblLeftIndent = new TDlgLabel(this);
  seLeftIndent = new TRVSpinEdit(this);
  lblLeftIndent->SetFocusControl(seLeftIndent);
  lblFirstIndent = new TDlgLabel(this);
  seFirstIndent = new TRVSpinEdit(this);
  lblFirstIndent->SetFocusControl(seFirstIndent);
  lblFromLeft = new TDlgLabel(this);
  gbTextPos->Place(lblLeftIndent, 0, 0);
  gbTextPos->Place(seLeftIndent, 0, 1);
  gbTextPos->Place(lblFirstIndent, 1, 0);
  gbTextPos->Place(seFirstIndent, 1, 1);
  gbTextPos->Place(lblFromLeft, 1, 2);
  Place(gbListTextPos, 1, 1);
  Place(gbTextPos, 2, 1);

  gbPreview = new TDlgGroupBox(this);
  rv = new TRVListPreviewControl(this);
  cbOneLevelPreview = new TDlgCheckBox(this);
  gbPreview->Place(rv, 0, 0);
  gbPreview->Place(cbOneLevelPreview, 1, 0);
  gbPreview->SetRowStretch(0, 1);
  Place(gbPreview, 0, 2, 3, 1);
  SetColumnStretch(2, 1);
  AddOkCancelButtons(btnOk, btnCancel);

  // The rest of the code takes list 0 for granted, so it is created here, with one level, before
  // any handler can look for it.
  rvs->ListStyles()->Add()->Levels()->Add();
  lstLevels->OnChange = [this](TObject*) {
    if (!FUpdating && lstLevels->GetItemIndex() >= 0) {
      // SetControls copies the new level's bullet into the current cell. Going back to the last
      // cell keeps it from overwriting the one picked for the previous level.
      FStoredBulletIndex = 5;
      SetControls(lstLevels->GetItemIndex());
    }
  };
  seLevels->OnChange = [this](TObject*) { LevelCountChange(); };
  cmbNumbers->OnChange = [this](TObject*) { ListTypeChange(); };
  rgBullet->OnClick = [this](TObject*) {
    if (FUpdating || rgBullet->GetItemIndex() < 0 || !CurrentLevel()) return;
    FStoredBulletIndex = rgBullet->GetItemIndex();
    const TBulletCharacter& c = RVABulletCharacters()[FStoredBulletIndex];
    TRVListLevel* L = CurrentLevel();
    L->ListType = rvlstBullet;
    L->FormatString = c.Text;
    L->GetFont()->Name = c.FontName;
    L->GetFont()->Charset = static_cast<TFontCharset>(c.Charset);
    // The level already has the text; without the flag the edit's handler would store it a second
    // time.
    FUpdating = true;
    txtBullet->SetText(c.Text);
    FUpdating = false;
    UpdatePreview();
  };
  txtBullet->OnChange = [this](TObject*) {
    // An empty edit is ignored, so the level and the cell keep their last text while the user
    // retypes it.
    if (FUpdating || !CurrentLevel() || txtBullet->GetText().empty()) return;
    CurrentLevel()->FormatString = txtBullet->GetText();
    RVABulletCharacters()[FStoredBulletIndex].Text = txtBullet->GetText();
    rgBullet->Invalidate();
    UpdatePreview();
  };
  txtNumbers->OnChange = [this](TObject*) {
    if (FUpdating || !CurrentLevel()) return;
    // Converted anew on each change, from the whole text, so a half-typed placeholder is plain
    // text until its closing bracket arrives.
    CurrentLevel()->FormatString = EditableToListFormat(txtNumbers->GetText(), CurrentLevelNo());
    UpdatePreview();
  };
  // Inserting needs a chosen level; SetControls2 clears the choice whenever it fills the list.
  cmbLevel->OnChange = [this](TObject*) { btnInsert->SetEnabled(cmbLevel->GetItemIndex() >= 0); };
  btnInsert->OnClick = [this](TObject*) {
    const int i = cmbLevel->GetItemIndex();
    if (i < 0) return;
    // The index in the box equals the level number, so item 0 inserts "<L1>" at the selection.
    txtNumbers->SetSelText(Placeholder(i));
    txtNumbers->SetFocus();
  };
  // An empty edit keeps the old start value.
  seStartAt->OnChange = [this](TObject*) {
    if (!FUpdating && CurrentLevel() && !seStartAt->GetText().empty())
      CurrentLevel()->StartFrom = static_cast<int>(seStartAt->AsInteger());
    UpdatePreview();
  };
  cmbMarkerAlign->OnChange = [this](TObject*) {
    if (!FUpdating && CurrentLevel() && cmbMarkerAlign->GetItemIndex() >= 0)
      CurrentLevel()->MarkerAlignment = static_cast<TRVMarkerAlignment>(cmbMarkerAlign->GetItemIndex());
    UpdatePreview();
  };
  // Gives the three indent edits one handler, each with its own level field. The inner lambda
  // captures the edit and the field by value, because it outlives this constructor.
  auto indent = [this](TRVSpinEdit* se, TRVStyleLength TRVListLevel::*field) {
    se->OnChange = [this, se, field](TObject*) {
      if (FUpdating || !CurrentLevel() || se->GetText().empty()) return;
      // The edit shows the panel's display units, while the level keeps the units of rvs;
      // SetControls2 does the opposite conversion.
      CurrentLevel()->*field = rvs->RVUnitsToUnits(se->GetValue(), GetControlPanel()->UnitsDisplay);
      UpdatePreview();
    };
  };
  indent(seMarkerIndent, &TRVListLevel::MarkerIndent);
  indent(seLeftIndent, &TRVListLevel::LeftIndent);
  indent(seFirstIndent, &TRVListLevel::FirstIndent);
  btnBullet->OnClick = [this](TObject*) { BulletClick(); };
  rgBullet->OnDblClickItem = [this](TObject*) { BulletClick(); };
  btnFont->OnClick = [this](TObject*) { BulletFontClick(); };
  btnNumberFont->OnClick = [this](TObject*) { NumberFontClick(); };
  btnImage->OnClick = [this](TObject*) { ImageClick(); };
  img->OnDblClick = [this](TObject*) { ImageClick(); };
  cbOneLevelPreview->OnClick = [this](TObject*) {
    rvs->ListStyles()->Items(0)->OneLevelPreview = cbOneLevelPreview->GetChecked();
    UpdatePreview();
  };
  FormCreate();
}

TfrmRVParaList::~TfrmRVParaList() = default;

// Can run again on a filled dialog: the boxes are rebuilt in the new language and their selections
// put back.
void TfrmRVParaList::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  auto msg = [panel](TRVAMessageID id) { return GetRVAMessage(id, panel); };
  auto padded = [panel](TRVAMessageID id) { return GetRVAMessagePadded(id, panel); };
  SetFormCaption(msg(rvam_cul_Title));
  btnOk->SetCaption(msg(rvam_btn_OK));
  btnCancel->SetCaption(msg(rvam_btn_Cancel));
  gbLevels->SetCaption(padded(rvam_cul_Levels));
  gbListProperties->SetCaption(padded(rvam_cul_ListProperties));
  gbNumber->SetCaption(padded(rvam_cul_Number));
  gbPreview->SetCaption(padded(rvam_cul_Preview));
  lblBulletChar->SetCaption(msg(rvam_cul_BulletCharacter));
  lblLevelCount->SetCaption(msg(rvam_cul_LevelCount));
  lblListType->SetCaption(msg(rvam_cul_ListType));
  lblNumbers->SetCaption(msg(rvam_cul_NumberFormat));
  lblStartAt->SetCaption(msg(rvam_cul_StartFrom));
  lblLeftIndent->SetCaption(msg(rvam_cul_LeftIndent));
  lblFirstIndent->SetCaption(msg(rvam_cul_FirstIndent));
  lblFromLeft->SetCaption(msg(rvam_cul_FromLeftIndent));
  lblMarkerIndent->SetCaption(msg(rvam_cul_At));
  btnInsert->SetHint(msg(rvam_cul_InsertNumberHint));
  cbOneLevelPreview->SetCaption(msg(rvam_cul_OneLevelPreview));
  btnBullet->SetCaption(msg(rvam_cul_Bullet));
  btnFont->SetCaption(msg(rvam_cul_Font));
  btnNumberFont->SetCaption(msg(rvam_cul_Font));
  btnImage->SetCaption(msg(rvam_cul_Image));
  // The old flag is restored below rather than cleared, so a caller that is itself filling
  // controls stays protected.
  const bool quiet = FUpdating;
  FUpdating = true;
  // Clear loses the selection. The index can be restored because the number and order of the
  // items, which must match TypeOfEntry, do not change.
  const int sel = cmbNumbers->GetItemIndex();
  cmbNumbers->Clear();
  cmbNumbers->AddItem(msg(rvam_cul_ListTypeBullet));
  for (const char16_t* s : {u"1, 2, 3, ...", u"I, II, III, ...", u"i, ii, iii, ...", u"A, B, C, ...", u"a, b, c, ..."})
    cmbNumbers->AddItem(s);
  cmbNumbers->AddItem(msg(rvam_cul_ListTypeImage));
  cmbNumbers->SetItemIndex(sel);
  const int align = cmbMarkerAlign->GetItemIndex();
  cmbMarkerAlign->Clear();
  cmbMarkerAlign->AddItem(msg(rvam_cul_Left));
  cmbMarkerAlign->AddItem(msg(rvam_cul_Right));
  cmbMarkerAlign->AddItem(msg(rvam_cul_Center));
  cmbMarkerAlign->SetItemIndex(align);
  FUpdating = quiet;
  // A neutral caption; SetControls2 replaces it with one for bullets, numbers or images.
  gbListTextPos->SetCaption(GetRVAMessageWithUnits(rvam_cul_ListTextPos, panel->UnitsDisplay, panel));
  gbTextPos->SetCaption(GetRVAMessageWithUnits(rvam_cul_TextPos, panel->UnitsDisplay, panel));
  rv->SampleText = msg(rvam_cul_PreviewText);
}

// The working copy itself, owned by rvs: it changes as the user edits and must not be used after
// the dialog is gone.
const TRVListInfo* TfrmRVParaList::EditedList() const { return rvs->ListStyles()->Items(0); }

// With nothing selected the index is -1, and the first level is taken.
int TfrmRVParaList::CurrentLevelNo() const { return std::max(lstLevels->GetItemIndex(), 0); }

// Looked up on each call rather than stored, so it follows the selection; null when the list has
// no such level.
TRVListLevel* TfrmRVParaList::CurrentLevel() const {
  TRVListLevelCollection* levels = rvs->ListStyles()->Items(0)->Levels();
  const int n = CurrentLevelNo();
  return n < levels->Count() ? levels->Items(n) : nullptr;
}

// Must be called with a non-null list before the values are of use; a null RVStyle means lengths
// in pixels.
void TfrmRVParaList::SetListStyle(const TRVListInfo* ListStyle, const TRVStyle* RVStyle) {
  FUpdating = true;
  for (TRVSpinEdit* se : {seMarkerIndent, seLeftIndent, seFirstIndent})
    UpdateLengthSpinEdit(se, /*FineUnits=*/false, /*OnlyPositive=*/true);
  // Set before any length is shown, because SetControls converts the indents from these units.
  rvs->Units = RVStyle ? RVStyle->Units : rvstuPixels;
  TRVListInfo* list = rvs->ListStyles()->Items(0);
  list->Assign(const_cast<TRVListInfo*>(ListStyle));
  // The dialog needs a level to edit, so an empty list gets one.
  if (list->Levels()->Count() == 0) list->Levels()->Add();
  const int count = list->Levels()->Count();
  // The limit is raised before the value is set: a list of 12 levels needs a maximum of 12, while
  // shorter ones keep 9.
  seLevels->SetMaxValue(std::max(9, count));
  seLevels->SetValue(count);
  lstLevels->Clear();
  for (int i = 1; i <= count; ++i) lstLevels->AddItem(IntToStr(i));
  lstLevels->SetItemIndex(0);
  cbOneLevelPreview->SetChecked(list->OneLevelPreview);
  // The preview works on the same list and sheet that the handlers change, so a repaint is enough
  // to show an edit.
  rv->List = list;
  rv->Units = rvs.get();
  FUpdating = false;
  SetControls(0);
}

// Copies into the caller's object, which must exist; the dialog's list can be edited further
// afterwards.
void TfrmRVParaList::GetListStyle(TRVListInfo* ListStyle) const {
  ListStyle->Assign(rvs->ListStyles()->Items(0));
  ListStyle->OneLevelPreview = cbOneLevelPreview->GetChecked();
}

// Shows a level from scratch, type box included. LevelNo must be an existing level, as it is not
// checked here. FUpdating is cleared on return, so a caller still filling controls has to set it
// again.
void TfrmRVParaList::SetControls(int LevelNo) {
  TRVListLevel* L = rvs->ListStyles()->Items(0)->Levels()->Items(LevelNo);
  int entry = -1;
  // Unicode bullets have no entry of their own in TypeOfEntry and share the bullet entry. A type
  // found in neither place leaves the box without a selection.
  if (L->ListType == rvlstUnicodeBullet) entry = 0;
  for (int i = 0; i < 7; ++i)
    if (TypeOfEntry[i] == L->ListType) entry = i;
  FUpdating = true;
  cmbNumbers->SetItemIndex(entry);
  FUpdating = false;
  SetControls2(LevelNo);
}

// Shows everything except the type box. ListTypeChange calls it directly, since the box already
// holds the user's choice.
void TfrmRVParaList::SetControls2(int LevelNo) {
  TRVAControlPanel* panel = GetControlPanel();
  TRVListLevel* L = rvs->ListStyles()->Items(0)->Levels()->Items(LevelNo);
  FUpdating = true;
  const bool bullet = L->ListType == rvlstBullet || L->ListType == rvlstUnicodeBullet;
  const bool number = L->HasNumbering();
  const bool picture = L->ListType == rvlstPicture;
  for (TDlgControl* c : std::initializer_list<TDlgControl*>{lblBulletChar, rgBullet, txtBullet, btnBullet, btnFont})
    c->SetVisible(bullet);
  gbNumber->SetVisible(number);
  img->SetVisible(picture);
  btnImage->SetVisible(picture);
  if (bullet) {
    // No cell has been picked yet, so the last one takes the level's bullet.
    if (FStoredBulletIndex < 0) FStoredBulletIndex = 5;
    TBulletCharacter& cell = RVABulletCharacters()[FStoredBulletIndex];
    cell.FontName = L->GetFont()->Name;
    cell.FontSize = L->GetFont()->GetSize();
    const UnicodeString& text = L->ListType == rvlstUnicodeBullet ? L->FormatStringW : L->FormatString;
    // A single character goes from the level to the cell; text of another length is replaced in
    // the level by the cell's.
    if (text.size() == 1)
      cell.Text = text;
    else
      L->FormatString = cell.Text;
    rgBullet->SetItemIndex(FStoredBulletIndex);
    rgBullet->Invalidate();
    txtBullet->SetText(cell.Text);
    gbListTextPos->SetCaption(GetRVAMessageWithUnits(rvam_cul_BulletPos, panel->UnitsDisplay, panel));
  } else if (number) {
    txtNumbers->SetText(ListFormatToEditable(L->FormatString, LevelNo));
    cmbLevel->Clear();
    // Lists the levels above, then this one: for LevelNo 2 the items are levels 1 and 2 and "this
    // level", at indices 0 to 2.
    for (int i = 1; i <= LevelNo; ++i) cmbLevel->AddItem(Format(GetRVAMessage(rvam_cul_LevelNo, panel), {i}));
    cmbLevel->AddItem(GetRVAMessage(rvam_cul_ThisLevel, panel));
    cmbLevel->SetItemIndex(-1);
    btnInsert->SetEnabled(false);
    seStartAt->SetValue(L->StartFrom);
    // The start value is shown only if it differs from 1. This is decided when the level is shown,
    // not while the user types.
    seStartAt->SetVisible(L->StartFrom != 1);
    lblStartAt->SetVisible(L->StartFrom != 1);
    gbListTextPos->SetCaption(GetRVAMessageWithUnits(rvam_cul_NumPos, panel->UnitsDisplay, panel));
  } else if (picture) {
    ShowLevelPicture();
    gbListTextPos->SetCaption(GetRVAMessageWithUnits(rvam_cul_ImagePos, panel->UnitsDisplay, panel));
  }
  cmbMarkerAlign->SetItemIndex(static_cast<int>(L->MarkerAlignment));
  seMarkerIndent->SetValue(rvs->GetAsRVUnits(L->MarkerIndent, panel->UnitsDisplay));
  seLeftIndent->SetValue(rvs->GetAsRVUnits(L->LeftIndent, panel->UnitsDisplay));
  seFirstIndent->SetValue(rvs->GetAsRVUnits(L->FirstIndent, panel->UnitsDisplay));
  // Cleared before UpdatePreview, which would otherwise return without repainting.
  FUpdating = false;
  UpdatePreview();
}

// Switches the type and replaces the format only where the old one cannot serve. Going from
// decimal to Roman keeps "%0:s." and changes just the type.
void TfrmRVParaList::ListTypeChange() {
  const int entry = cmbNumbers->GetItemIndex();
  TRVListLevel* L = CurrentLevel();
  if (FUpdating || entry < 0 || !L) return;
  const TRVListType type = TypeOfEntry[entry];
  if (type == rvlstBullet) {
    // Already a bullet of either kind: its character and font are kept.
    if (L->ListType == rvlstBullet || L->ListType == rvlstUnicodeBullet) return;
    const TBulletCharacter& cell = RVABulletCharacters()[FStoredBulletIndex < 0 ? 5 : FStoredBulletIndex];
    L->FormatString = cell.Text;
    L->GetFont()->Name = cell.FontName;
    L->GetFont()->Charset = static_cast<TFontCharset>(cell.Charset);
  } else if (type != rvlstPicture && !L->HasNumbering()) {
    // A bullet or picture level has no counter yet. Level 1 gets "%1:s.", shown as "<L2>.", in a
    // text font, since digits in a symbol font would come out as signs.
    L->FormatString = Counter(CurrentLevelNo()) + u".";
    L->GetFont()->Name = u"Arial";
    L->GetFont()->Charset = ANSI_CHARSET;
  }
  // Assigned last, because the checks above need the old type.
  L->ListType = type;
  SetControls2(CurrentLevelNo());
}

// An empty edit is a number being retyped and changes nothing.
void TfrmRVParaList::LevelCountChange() {
  if (FUpdating || seLevels->GetText().empty()) return;
  const int count = static_cast<int>(seLevels->AsInteger());
  TRVListLevelCollection* levels = rvs->ListStyles()->Items(0)->Levels();
  while (levels->Count() < count) levels->Add();
  // Read before Clear drops the selection, and limited to the new count: with index 6 selected and
  // 4 levels left, index 3 is selected.
  const int sel = std::min(CurrentLevelNo(), count - 1);
  FUpdating = true;
  lstLevels->Clear();
  for (int i = 1; i <= count; ++i) lstLevels->AddItem(IntToStr(i));
  lstLevels->SetItemIndex(sel);
  FUpdating = false;
  SetControls(sel);
}

// Handlers call this after each edit. During a fill it does nothing, so the preview is repainted
// once at the end and not for each control.
void TfrmRVParaList::UpdatePreview() {
  if (FUpdating) return;
  rv->SelectedLevel = CurrentLevelNo();
  rv->Invalidate();
}
