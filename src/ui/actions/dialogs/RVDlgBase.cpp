/*
 * Sets up a dialog from the control panel and gives derived dialogs their shared helpers. A
 * derived constructor makes its controls first and then calls FormCreate, which walks them to hand
 * out fonts, styles and the panel, and after that calls the virtual sizing and Localize steps; a
 * control added later misses that walk. The image helpers build on one another: ScaleBitmap
 * enlarges, LoadImageList and ScaleImageList refill a list from its copies, and PrepareImageList
 * adapts the result to a dark theme. The static accessors at the end cast a plain control pointer
 * to the kind they need.
 */
#include "ui/actions/dialogs/RVDlgBase.h"

#include "engine/foundation/RVFuncs.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/ColorTransforms.h"
#include "platform/ui/FontCombos.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVBase, TDlgForm)

TfrmRVBase::TfrmRVBase(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TDlgForm(AOwner), FControlPanel(GetRVAControlPanel(AControlPanel)), FUseVCLThemeColors(UseVCLThemeColors) {
  // Remains visible only in a dialog that sets no caption of its own, normally from Localize.
  SetCaption(u"frmRVBase");
}

// Must run from the derived constructor, after its controls exist: the virtual calls below then
// reach that class's overrides, and Controls() lists what it made.
void TfrmRVBase::FormCreate() {
  if (FCreated) return;
  FCreated = true;
  TRVAControlPanel* panel = FControlPanel;
  // 1-3: the language's character set, the dialog font when it is installed, its size.
  SetFontCharset(GetRVALanguageCharset(panel));
  // When the font is missing the form keeps the font name it already has, but still takes the
  // panel's size.
  if (IsFontInstalled(panel->DialogFontName)) SetFontName(panel->DialogFontName);
  SetFontSize(panel->DialogFontSize);
  // 4-6: visual styles, theme colours and the panel of the colour controls; boxes the user types
  // into take the default character set, so that text in any script can be typed.
  SetUseXPThemes(panel->UseXPThemes);
  // Numbers in the language's decimal separator (German "0,75").
  const char16_t separator = GetRVADecimalSeparator(panel);
  // Two passes: this one gives each control the form's character set, and the next overrides it
  // for boxes that accept typing. Swapping them would undo the override.
  for (TDlgControl* c : Controls()) {
    c->SetFontCharset(GetFontCharset());
    if (auto* link = dynamic_cast<TRVAPanelControl*>(c)) link->SetUseVCLThemeColors(FUseVCLThemeColors);
    if (auto* spin = dynamic_cast<TRVSpinEdit*>(c)) spin->SetDecimalSeparator(separator);
    if (auto* size = dynamic_cast<TRVFontSizeComboBox*>(c)) size->SetDecimalSeparator(separator);
  }
  for (TDlgControl* c : Controls()) {
    auto* combo = dynamic_cast<TDlgComboBox*>(c);
    // A combo box with a fixed list keeps the language's character set, since nothing can be typed
    // into it. Character set 1 is the Windows DEFAULT_CHARSET.
    if (dynamic_cast<TDlgEdit*>(c) || dynamic_cast<TRVSpinEdit*>(c) || (combo && combo->GetStyle() != dcbDropDownList))
      c->SetFontCharset(1);
    else if (auto* link = dynamic_cast<TRVAPanelControl*>(c))
      link->SetControlPanel(panel);
  }
  // 7-9.
  AdjustFormSize();
  // GetMyClientSize has been asked by now, before Localize sets the texts, so the size it returns
  // cannot rely on captions set there.
  ApplyRightToLeft();
  Localize();
  // No language names a help file, so no dialog has a Help button.
  panel->DoOnCreateForm(this);
}

// Reaches custom-drawn controls only; FormCreate calls it before the fonts are handed out. The
// value goes to the controls and is not kept, so a control made later does not get it.
void TfrmRVBase::SetUseXPThemes(bool Value) {
  for (TDlgControl* c : Controls())
    if (auto* custom = dynamic_cast<TDlgCustomControl*>(c)) custom->SetUseXPThemes(Value);
}

// An override should call this first, as the fill colour dialog does, or its colour combos keep
// untranslated captions.
void TfrmRVBase::Localize() {
  for (TDlgControl* c : Controls())
    if (auto* combo = dynamic_cast<TRVColorCombo*>(c)) {
      combo->SetTransparentCaption(GetRVAMessage(rvam_cl_Transparent, FControlPanel));
      combo->SetAutoCaption(GetRVAMessage(rvam_cl_Auto, FControlPanel));
    }
}

// With OkResult mrNone the button does not close the form by itself, and GetOKButton, which looks
// for mrOk, does not find it.
void TfrmRVBase::AddOkCancelButtons(TDlgButton*& Ok, TDlgButton*& Cancel, TModalResult OkResult) {
  Ok = new TDlgButton(this);
  Ok->SetModalResult(OkResult);
  Ok->SetDefault(true);
  Cancel = new TDlgButton(this);
  Cancel->SetModalResult(mrCancel);
  Cancel->SetCancel(true);
  AddButton(Ok);
  AddButton(Cancel);
}

void TfrmRVBase::LocalizeOkCancelButtons(TDlgButton* Ok, TDlgButton* Cancel, TRVAMessageID OkMessage) const {
  Ok->SetCaption(GetRVAMessage(OkMessage, FControlPanel));
  Cancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, FControlPanel));
}

// The range goes in before the value, so Value is not held against the limits a new spin edit
// starts with. Zero digits make the field whole-numbered.
TRVSpinEdit* TfrmRVBase::NewLabelledSpinEdit(TDlgLabel*& Label, int MinValue, int MaxValue, int Value) {
  Label = new TDlgLabel(this);
  auto* se = new TRVSpinEdit(this);
  UpdateSpinEditEx(se, MinValue, MaxValue, 0);
  se->SetValue(Value);
  Label->SetFocusControl(se);
  return se;
}

// Goes by the modal result, not by caption or default state, in the order of Controls().
TDlgButton* TfrmRVBase::GetOKButton() const {
  for (TDlgControl* c : Controls())
    if (auto* b = dynamic_cast<TDlgButton*>(c); b && b->GetModalResult() == mrOk) return b;
  return nullptr;
}

void TfrmRVBase::AdjustFormSize() {
  int w = 0, h = 0;
  if (GetMyClientSize(w, h)) SetClientSize(w, h);
}

void TfrmRVBase::ApplyRightToLeft() {
  const int charset = GetRVALanguageCharset(FControlPanel);
  // Hebrew and Arabic. The toolkit mirrors the rows of every layout and the alignment of every
  // caption (left means the leading edge), so labels need no swapping of their own.
  SetRightToLeft(charset == 177 || charset == 178);
}

// ---- images ---------------------------------------------------------------------------------------

int TfrmRVBase::GetImageScale() const { return std::max(1, GetCurrentPPI() / 96); }

// The scale is a whole number: 144 pixels per inch gives 144 / 96 = 1 and no copy, 192 gives 2.
// With scale 3 and BaseMult 2 a 16-pixel width becomes 16 * 3 / 2 = 24, and target column 23 reads
// source column 23 * 2 / 3 = 15, the last one. The BaseMult test also keeps zero out of the
// divisions.
std::unique_ptr<TBitmap> TfrmRVBase::ScaleBitmap(const TBitmap* Bitmap, int BaseMult) const {
  const int k = GetImageScale();
  if (!Bitmap || k <= BaseMult || BaseMult <= 0) return nullptr;
  auto r = std::make_unique<TBitmap>();
  r->SetPixelFormat(pf24bit);
  r->SetSize(Bitmap->GetWidth() * k / BaseMult, Bitmap->GetHeight() * k / BaseMult);
  // Nearest neighbour keeps the pictures' hard edges and their mask colour exact.
  for (int y = 0; y < r->GetHeight(); ++y)
    for (int x = 0; x < r->GetWidth(); ++x) r->SetPixel(x, y, Bitmap->GetPixel(x * BaseMult / k, y * BaseMult / k));
  return r;
}

// The list must come in with the size of one unscaled image, because that size is multiplied here.
// A null or empty strip leaves the list empty.
void TfrmRVBase::LoadImageList(TCustomImageList* il, const TBitmap* Strip, int BaseMult) {
  if (!il) return;
  il->Clear();
  if (!Strip || Strip->GetEmpty()) return;
  const int k = GetImageScale();
  std::unique_ptr<TBitmap> scaled = ScaleBitmap(Strip, BaseMult);
  // The list has to grow by the same factor as the strip before the strip is added, or it would be
  // cut at the wrong places. At scale 2, a 160x16 strip for a 16x16 list becomes 320x32 for 32x32:
  // still ten images.
  if (scaled) il->SetSize(il->GetWidth() * k / BaseMult, il->GetHeight() * k / BaseMult);
  const TBitmap* source = scaled ? scaled.get() : Strip;
  il->AddMasked(source, source->GetPixel(0, source->GetHeight() - 1));
  PrepareImageList(il);
}

// Enlarges each image separately and takes the mask colour from that image's own bottom-left
// pixel, where LoadImageList uses one pixel for the whole strip.
void TfrmRVBase::ScaleImageList(TCustomImageList* il, int BaseMult) {
  if (!il) return;
  const int k = GetImageScale();
  if (k > BaseMult && BaseMult > 0) {
    // The copies are finished before SetSize changes the list, and go back in their old order so
    // that image indexes keep their meaning.
    std::vector<std::unique_ptr<TBitmap>> copies;
    for (int i = 0; i < il->Count(); ++i) {
      TBitmap b;
      il->GetBitmap(i, &b);
      copies.push_back(ScaleBitmap(&b, BaseMult));
    }
    il->SetSize(il->GetWidth() * k / BaseMult, il->GetHeight() * k / BaseMult);
    for (auto& c : copies)
      if (c) il->AddMasked(c.get(), c->GetPixel(0, c->GetHeight() - 1));
  }
  PrepareImageList(il);
}

// Inverting twice restores the original colours, so this should run once per filling of the list;
// LoadImageList and ScaleImageList already call it.
void TfrmRVBase::PrepareImageList(TCustomImageList* il) {
  if (!il) return;
  const TDlgPaletteColors colors = GetPaletteColors();
  // Text darker than the window means a light theme, and the images stay as they are. Equal
  // luminance goes on to the inversion.
  if (ColorLuminance(colors.WindowText) < ColorLuminance(colors.Window)) return;
  // A dark theme: light text on a dark window. The pictures, drawn for light windows, are
  // inverted (their transparency kept).
  for (int i = 0; i < il->Count(); ++i) {
    if (!AllowInvertImageListImage(il, i)) continue;
    TPixelImage image = il->GetImage(i);
    // The top byte is the alpha and stays; the three colour bytes are complemented, so 0xFF102030
    // becomes 0xFFEFDFCF.
    for (std::uint32_t& p : image.Pixels) p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
    il->ReplaceImage(i, image);
  }
}

// ---- lengths ----------------------------------------------------------------------------------------

void TfrmRVBase::UpdateLengthSpinEdit(TRVSpinEdit* se, bool FineUnits, bool OnlyPositive) {
  const TRVUnits units = FineUnits ? GetSmallLengthUnits(FControlPanel) : FControlPanel->UnitsDisplay;
  UpdateLengthSpinEdit2(se, units, OnlyPositive);
}

void TfrmRVBase::UpdateLengthSpinEdit2(TRVSpinEdit* se, TRVUnits Units, bool OnlyPositive) {
  int digits = 2;
  long double increment = 1, maxValue = 1500;
  switch (Units) {
    case rvuInches: digits = 3, increment = 0.1L, maxValue = 22; break;
    case rvuCentimeters: digits = 3, increment = 0.1L, maxValue = 55; break;
    case rvuMillimeters: digits = 2, increment = 1, maxValue = 550; break;
    case rvuPicas: digits = 2, increment = 1, maxValue = 125; break;
    case rvuPixels: digits = 0, increment = 1, maxValue = 2100; break;
    case rvuPoints: digits = 2, increment = 1, maxValue = 1500; break;
    default: break;
  }
  se->SetIntegerValue(Units == rvuPixels);
  se->SetDigits(digits);
  se->SetIncrement(increment);
  se->SetMaxValue(maxValue);
  // OnlyPositive still admits 0; otherwise the range is symmetric, for example -22 to 22 inches.
  se->SetMinValue(OnlyPositive ? 0 : -maxValue);
}

// The step is 1 even when decimals are shown: the opacity field has one digit, yet its arrows move
// by whole percents.
void TfrmRVBase::UpdateSpinEditEx(TRVSpinEdit* se, long double MinValue, long double MaxValue, int Digits) {
  se->SetIntegerValue(Digits == 0);
  se->SetDigits(Digits);
  se->SetMinValue(MinValue);
  se->SetMaxValue(MaxValue);
  se->SetIncrement(1);
}

void TfrmRVBase::UpdatePercentSpinEdit(TRVSpinEdit* se, long double MinValue) {
  UpdateSpinEditEx(se, MinValue, 100, 0);
}

// ---- controls of any kind ---------------------------------------------------------------------------

namespace {

// A null pointer raises as well, because dynamic_cast gives null for it.
template <typename T>
T* As(TDlgControl* c) {
  auto* r = dynamic_cast<T*>(c);
  if (!r) throw EInvalidCast(u"Invalid class typecast");
  return r;
}

}  // namespace

bool TfrmRVBase::GetRadioButtonChecked(TDlgControl* rb) { return As<TDlgRadioButton>(rb)->GetChecked(); }
void TfrmRVBase::SetRadioButtonChecked(TDlgControl* rb, bool Checked) { As<TDlgRadioButton>(rb)->SetChecked(Checked); }
bool TfrmRVBase::GetCheckBoxChecked(TDlgControl* cb) { return As<TDlgCheckBox>(cb)->GetChecked(); }
void TfrmRVBase::SetCheckBoxChecked(TDlgControl* cb, bool Checked) { As<TDlgCheckBox>(cb)->SetChecked(Checked); }
TDlgCheckState TfrmRVBase::GetCheckBoxState(TDlgControl* cb) { return As<TDlgCheckBox>(cb)->GetState(); }
void TfrmRVBase::SetCheckBoxState(TDlgControl* cb, TDlgCheckState State) { As<TDlgCheckBox>(cb)->SetState(State); }
bool TfrmRVBase::GetListBoxChecked(TDlgControl* lst, int ItemIndex) {
  return As<TDlgListBox>(lst)->GetItemChecked(ItemIndex);
}
void TfrmRVBase::SetListBoxChecked(TDlgControl* lst, int ItemIndex, bool Checked) {
  As<TDlgListBox>(lst)->SetItemChecked(ItemIndex, Checked);
}
int TfrmRVBase::GetXBoxItemIndex(TDlgControl* Box) { return As<TDlgItemsBox>(Box)->GetItemIndex(); }
void TfrmRVBase::SetXBoxItemIndex(TDlgControl* Box, int ItemIndex) { As<TDlgItemsBox>(Box)->SetItemIndex(ItemIndex); }
int TfrmRVBase::GetXBoxItemCount(TDlgControl* Box) { return As<TDlgItemsBox>(Box)->Count(); }
// Returns the integer stored with the item, which identifies it independently of its position in
// the list.
std::intptr_t TfrmRVBase::GetXBoxObject(TDlgControl* Box, int Index) { return As<TDlgItemsBox>(Box)->ItemValue(Index); }
void TfrmRVBase::ClearXBoxItems(TDlgControl* Box) { As<TDlgItemsBox>(Box)->Clear(); }
void TfrmRVBase::XBoxItemsBeginUpdate(TDlgControl* Box) { As<TDlgItemsBox>(Box)->BeginUpdate(); }
void TfrmRVBase::XBoxItemsEndUpdate(TDlgControl* Box) { As<TDlgItemsBox>(Box)->EndUpdate(); }
void TfrmRVBase::XBoxItemsAddObject(TDlgControl* Box, const UnicodeString& s, std::intptr_t obj) {
  As<TDlgItemsBox>(Box)->AddItem(s, obj);
}
// Uses a plain dynamic_cast instead of As, so a null or unsuitable control is skipped without an
// exception.
void TfrmRVBase::SetXBoxSorted(TDlgControl* Box, bool Value) {
  if (auto* b = dynamic_cast<TDlgItemsBox*>(Box)) b->SetSorted(Value);
}
void TfrmRVBase::SetControlCaption(TDlgControl* Control, const UnicodeString& ACaption) {
  if (Control) Control->SetCaption(ACaption);
}
// The kinds are tried in turn, and the last goes through As, so a control that is none of the
// three raises EInvalidCast. A combo box gives its text as its caption.
UnicodeString TfrmRVBase::GetEditText(TDlgControl* Edit) {
  if (auto* e = dynamic_cast<TDlgEdit*>(Edit)) return e->GetText();
  if (auto* s = dynamic_cast<TRVSpinEdit*>(Edit)) return s->GetText();
  return As<TDlgComboBox>(Edit)->GetCaption();
}
// The selection helpers accept a TDlgEdit and nothing else, a narrower choice than GetEditText.
int TfrmRVBase::GetEditSelStart(TDlgControl* Edit) { return As<TDlgEdit>(Edit)->GetSelStart(); }
void TfrmRVBase::SetEditSelStart(TDlgControl* Edit, int v) { As<TDlgEdit>(Edit)->SetSelStart(v); }
void TfrmRVBase::SetEditSelLength(TDlgControl* Edit, int v) { As<TDlgEdit>(Edit)->SetSelLength(v); }
void TfrmRVBase::SetEditSelText(TDlgControl* Edit, const UnicodeString& v) { As<TDlgEdit>(Edit)->SetSelText(v); }
