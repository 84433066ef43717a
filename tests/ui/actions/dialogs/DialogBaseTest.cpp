// The dialog base: the shared setup from the control panel (language, right-to-left, font,
// character sets of the boxes, the panel's OnCreateForm), lengths in display units, image lists
// under light and dark themes, the integer prompt; and the colour picker popup and colour combo
// (keyboard moves, choosing, cancelling, a combo freed with its popup open).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/base/SysUtils.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVColorGrid.h"
#include "ui/actions/dialogs/RVDlgBase.h"
#include "ui/actions/dialogs/RVIntegerDlg.h"
#include "ui/texts/RVALocalize.h"

namespace {

// A small dialog of each kind of control, as the dialogs are built.
class TfrmSample : public TfrmRVBase {
 public:
  // Makes the controls in tab and layout order and runs the shared setup last. The panel may be
  // null: several tests pass nullptr and still get a working form.
  TfrmSample(TRVAControlPanel* Panel, bool ThemeColors = false) : TfrmRVBase(nullptr, Panel, ThemeColors) {
    auto* group = new TDlgGroupBox(this, u"&Spacing");
    lbl = new TDlgLabel(this, u"&Before:");
    se = new TRVSpinEdit(this);
    // Linking a label to its box also gives the box its accessible name: "&Before:" is read back
    // as "Before:" in EveryControlIsReachedByTabAndNamed, without the mnemonic mark but with the
    // colon.
    lbl->SetFocusControl(se);
    group->Place(lbl, 0, 0);
    group->Place(se, 0, 1);
    auto* lblName = new TDlgLabel(this, u"&Name:");
    edit = new TDlgEdit(this);
    lblName->SetFocusControl(edit);
    group->Place(lblName, 1, 0);
    group->Place(edit, 1, 1);
    auto* lblKind = new TDlgLabel(this, u"&Kind:");
    list = new TDlgComboBox(this, dcbDropDownList);
    lblKind->SetFocusControl(list);
    group->Place(lblKind, 2, 0);
    group->Place(list, 2, 1);
    auto* lblFont = new TDlgLabel(this, u"&Font:");
    typed = new TDlgComboBox(this, dcbDropDown);
    lblFont->SetFocusControl(typed);
    group->Place(lblFont, 3, 0);
    group->Place(typed, 3, 1);
    auto* lblColor = new TDlgLabel(this, u"&Color:");
    color = new TRVColorCombo(this);
    lblColor->SetFocusControl(color);
    group->Place(lblColor, 4, 0);
    group->Place(color, 4, 1);
    check = new TDlgCheckBox(this, u"&Keep with next");
    group->Place(check, 5, 0, 1, 2);
    Place(group, 0, 0);
    // Made without a caption. Localize fills it in, so the tests can tell a translated caption
    // from one written at creation.
    ok = new TDlgButton(this);
    ok->SetModalResult(mrOk);
    cancel = new TDlgButton(this, u"Cancel");
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    AddButton(ok);
    AddButton(cancel);
    // Has to come after the controls are made: the setup reaches the Localize override below,
    // which dereferences ok, and it sets fonts and character sets on the boxes that exist by then.
    FormCreate();
  }
  // Runs the base class's part first, then takes the OK text in the panel's language. The counter
  // lets a test check that construction localizes the form exactly once.
  void Localize() override {
    TfrmRVBase::Localize();
    ok->SetCaption(GetRVAMessage(rvam_btn_OK, GetControlPanel()));
    ++Localized;
  }
  TDlgLabel* lbl;
  TRVSpinEdit* se;
  TDlgEdit* edit;
  TDlgComboBox* list;
  TDlgComboBox* typed;
  TRVColorCombo* color;
  TDlgCheckBox* check;
  TDlgButton* ok;
  TDlgButton* cancel;
  int Localized = 0;
};

// Shared state of the dialog tests: the error handler and the two dialog hooks are globals, so
// each test installs what it needs and TearDown puts them back. The actions are registered once,
// before the first test of the suite.
struct DialogBase : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  std::vector<UnicodeString> Errors;
  // Copied while the fixture is being constructed, which is before SetUp replaces the global, so
  // TearDown restores the real handler and not the test's own.
  std::function<void(const UnicodeString&)> SavedErrorProc = DlgHandlerErrorProc;
  void SetUp() override {
    // Collects reported errors instead of showing them. The lambda holds a pointer to this
    // fixture, so it must not stay installed after the test ends.
    DlgHandlerErrorProc = [this](const UnicodeString& t) { Errors.push_back(t); };
  }
  void TearDown() override {
    DlgHandlerErrorProc = SavedErrorProc;
    // The hooks capture locals of a test by reference. Left in place, they would refer to dead
    // variables when a later test opens a dialog.
    TDlgForm::ShowModalHook = nullptr;
    ColorDialogHook = nullptr;
  }
};

TEST_F(DialogBase, SetupFollowsThePanel) {
  TRVAControlPanel panel(nullptr);
  panel.SetLanguage(u"Russian");
  panel.DialogFontName = u"No Such Font Anywhere";
  panel.DialogFontSize = 11;
  std::vector<TComponent*> created;
  // Must be set before the form is made, because the call comes during construction. The vector is
  // declared before the form, so it is still alive for it.
  panel.OnCreateForm = [&](TComponent* f) { created.push_back(f); };
  TfrmSample frm(&panel);
  EXPECT_EQ(frm.Localized, 1);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0], &frm) << "the panel hears of the new form";
  EXPECT_EQ(frm.ok->GetCaption(), GetRVAMessage(rvam_btn_OK, &panel));
  EXPECT_EQ(frm.GetFontSize(), 11);
  EXPECT_NE(frm.GetFontName(), u"No Such Font Anywhere") << "a font not installed is ignored";
  EXPECT_FALSE(frm.GetRightToLeft());
  EXPECT_EQ(frm.GetFontCharset(), 204);
  // Boxes the user types into take the default character set; a list keeps the dialog's.
  EXPECT_EQ(frm.edit->GetFontCharset(), 1);
  EXPECT_EQ(frm.se->GetFontCharset(), 1);
  EXPECT_EQ(frm.typed->GetFontCharset(), 1);
  EXPECT_EQ(frm.list->GetFontCharset(), 204);
  EXPECT_EQ(frm.color->GetControlPanel(), &panel);
  EXPECT_EQ(frm.color->GetAutoCaption(), GetRVAMessage(rvam_cl_Auto, &panel));
  EXPECT_EQ(frm.GetOKButton(), frm.ok);
}

TEST_F(DialogBase, ArabicScriptLanguagesMirrorTheDialog) {
  TRVAControlPanel panel(nullptr);
  panel.SetLanguage(u"Farsi");
  TfrmSample frm(&panel);
  EXPECT_TRUE(frm.GetRightToLeft());
  // Positions are not valid until the layout has been done, so this comes before the bounds are
  // compared.
  frm.EnsureLayout();
  // The label stands right of its box, the box's text starts at the right.
  EXPECT_GT(DlgControlBounds(frm.lbl).Left, DlgControlBounds(frm.se).Left);
  EXPECT_TRUE(DlgControlRightToLeft(frm.se));
  EXPECT_EQ(frm.lbl->GetAlignment(), taLeftJustify) << "left means the leading edge, mirrored by the toolkit";
}

TEST_F(DialogBase, EveryControlIsReachedByTabAndNamed) {
  TfrmSample frm(nullptr);
  frm.EnsureLayout();
  const std::vector<TDlgControl*> order = frm.TabOrder();
  for (TDlgControl* c : {static_cast<TDlgControl*>(frm.se), static_cast<TDlgControl*>(frm.edit),
                         static_cast<TDlgControl*>(frm.list), static_cast<TDlgControl*>(frm.typed),
                         static_cast<TDlgControl*>(frm.color), static_cast<TDlgControl*>(frm.check),
                         static_cast<TDlgControl*>(frm.ok), static_cast<TDlgControl*>(frm.cancel)}) {
    EXPECT_NE(std::find(order.begin(), order.end(), c), order.end()) << UnicodeToUtf8(c->ClassName());
    // Boxes get their name from the label linked to them, while the check box and the buttons have
    // a caption of their own. The OK button passes because Localize gave it one even without a
    // panel.
    EXPECT_FALSE(DlgAccessibleName(c).empty()) << UnicodeToUtf8(c->ClassName());
    EXPECT_NE(DlgAccessibleRole(c), 0);
  }
  EXPECT_EQ(DlgAccessibleName(frm.color), u"Color:");
  EXPECT_EQ(DlgAccessibleName(frm.se), u"Before:");
}

TEST_F(DialogBase, LengthSpinEditsFollowTheUnits) {
  // The limits are roughly the same length in each unit: 55 cm is 550 mm, and 125 picas of 12
  // points are 1500 points. OnlyPositive raises the minimum to 0; without it the minimum is the
  // negated maximum, as with -2100 and 2100 pixels.
  struct {
    TRVUnits Units;
    bool OnlyPositive;
    bool Integer;
    int Digits;
    double Increment, Min, Max;
  } cases[] = {
      {rvuPixels, false, true, 0, 1, -2100, 2100}, {rvuCentimeters, true, false, 3, 0.1, 0, 55},
      {rvuInches, true, false, 3, 0.1, 0, 22},     {rvuMillimeters, false, false, 2, 1, -550, 550},
      {rvuPicas, true, false, 2, 1, 0, 125},       {rvuPoints, true, false, 2, 1, 0, 1500},
  };
  // One spin edit goes through all the cases, so each call has to set every property anew:
  // centimetres, coming after pixels, must turn the whole-number mode off again.
  TfrmSample frm(nullptr);
  for (const auto& c : cases) {
    frm.UpdateLengthSpinEdit2(frm.se, c.Units, c.OnlyPositive);
    EXPECT_EQ(frm.se->GetIntegerValue(), c.Integer) << int(c.Units);
    EXPECT_EQ(frm.se->GetDigits(), c.Digits) << int(c.Units);
    EXPECT_DOUBLE_EQ(static_cast<double>(frm.se->GetIncrement()), c.Increment) << int(c.Units);
    EXPECT_DOUBLE_EQ(static_cast<double>(frm.se->GetMinValue()), c.Min) << int(c.Units);
    EXPECT_DOUBLE_EQ(static_cast<double>(frm.se->GetMaxValue()), c.Max) << int(c.Units);
  }
  // The other overload takes its unit from the panel. With FineUnits the panel's centimetres give
  // way to points, hence 1500 and not 55.
  TRVAControlPanel panel(nullptr);
  panel.UnitsDisplay = rvuCentimeters;
  TfrmSample cm(&panel);
  cm.UpdateLengthSpinEdit(cm.se, /*FineUnits=*/true, /*OnlyPositive=*/true);
  EXPECT_DOUBLE_EQ(static_cast<double>(cm.se->GetMaxValue()), 1500) << "small lengths in points";
  cm.UpdateLengthSpinEdit(cm.se, /*FineUnits=*/false, /*OnlyPositive=*/true);
  EXPECT_DOUBLE_EQ(static_cast<double>(cm.se->GetMaxValue()), 55);
  // The second argument is the minimum; the maximum is 100. The edit held centimetres with
  // decimals before, so this also checks the return to whole numbers.
  TfrmRVBase::UpdatePercentSpinEdit(cm.se, 10);
  EXPECT_TRUE(cm.se->GetIntegerValue());
  EXPECT_DOUBLE_EQ(static_cast<double>(cm.se->GetMinValue()), 10);
  EXPECT_DOUBLE_EQ(static_cast<double>(cm.se->GetMaxValue()), 100);
}

TEST_F(DialogBase, ControlAccessByKind) {
  TfrmSample frm(nullptr);
  // The number stored with an item is separate from its index: item 0 carries 11 and item 1
  // carries 22.
  TfrmRVBase::XBoxItemsAddObject(frm.list, u"one", 11);
  TfrmRVBase::XBoxItemsAddObject(frm.list, u"two", 22);
  TfrmRVBase::SetXBoxItemIndex(frm.list, 1);
  EXPECT_EQ(TfrmRVBase::GetXBoxItemIndex(frm.list), 1);
  EXPECT_EQ(TfrmRVBase::GetXBoxObject(frm.list, 0), 11);
  EXPECT_EQ(TfrmRVBase::GetXBoxItemCount(frm.list), 2);
  TfrmRVBase::SetCheckBoxState(frm.check, dcsGrayed);
  EXPECT_EQ(TfrmRVBase::GetCheckBoxState(frm.check), dcsGrayed);
  // The readers work on one kind of control each, and a wrong kind raises an exception instead of
  // returning a made-up value. The sorting setter below differs: it ignores a control it does not
  // fit.
  EXPECT_THROW(TfrmRVBase::GetCheckBoxChecked(frm.list), EInvalidCast);
  EXPECT_THROW(TfrmRVBase::GetXBoxItemIndex(frm.check), EInvalidCast);
  TfrmRVBase::SetXBoxSorted(frm.check, /*Value=*/true);  // another kind is left alone
  frm.se->SetValue(12);
  EXPECT_EQ(TfrmRVBase::GetEditText(frm.se), u"12");
  TfrmRVBase::ClearXBoxItems(frm.list);
  EXPECT_EQ(TfrmRVBase::GetXBoxItemCount(frm.list), 0);
}

TEST_F(DialogBase, ImageListsAreInvertedOnlyUnderADarkTheme) {
  TfrmSample frm(nullptr);
  TImageList il(2, 1);
  TBitmap strip;
  strip.SetPixelFormat(pf24bit);
  strip.SetSize(4, 1);
  // Two images of 2 x 1: a red pixel and a transparent one (the bottom-left colour, magenta).
  strip.SetPixel(0, 0, static_cast<TColor>(0xFF00FF));
  // TColor keeps red in the lowest byte, so 0x0000FF is red. The image list returns alpha, red,
  // green, blue from the top byte down, so the same pixel reads there as 0xFFFF0000.
  strip.SetPixel(1, 0, static_cast<TColor>(0x0000FF));
  strip.SetPixel(2, 0, static_cast<TColor>(0xFF00FF));
  strip.SetPixel(3, 0, static_cast<TColor>(0x00FF00));
  // Set before loading, because loading looks at the palette too. Dark text on a light background
  // makes this the light theme, whatever the desktop uses.
  frm.SetPaletteColors(clBlack, clWhite);
  frm.LoadImageList(&il, &strip);
  ASSERT_EQ(il.Count(), 2);
  EXPECT_EQ(il.GetWidth(), 2) << "no scaling at 96 ppi";
  EXPECT_EQ(il.GetImage(0).At(1, 0), 0xFFFF0000u) << "light theme: unchanged";
  EXPECT_EQ(il.GetImage(0).At(0, 0) >> 24, 0u);
  frm.SetPaletteColors(clWhite, static_cast<TColor>(0x202020));
  // Changes the images already in the list, without reloading the strip.
  frm.PrepareImageList(&il);
  EXPECT_EQ(il.GetImage(0).At(1, 0), 0xFF00FFFFu) << "dark theme: red becomes cyan";
  // Green inverts to magenta, the very colour that marked transparent pixels in the strip. It
  // stays opaque because transparency was settled at loading and is not looked up again by colour.
  EXPECT_EQ(il.GetImage(1).At(1, 0), 0xFFFF00FFu);
  EXPECT_EQ(il.GetImage(0).At(0, 0) >> 24, 0u) << "transparency kept";
  EXPECT_EQ(frm.GetImageScale(), 1);
  // At scale 1 there is nothing to resize, so no bitmap is returned and a caller has to be ready
  // for null.
  EXPECT_EQ(frm.ScaleBitmap(&strip), nullptr);
}

// ---- the integer prompt ---------------------------------------------------------------------------

TEST_F(DialogBase, AskIntegerReturnsTheTypedWholeNumber) {
  // The answer is a whole number from 1 to 100: 250 is cut to 100, 0 is raised to 1 and 3.5
  // becomes 4. On Cancel the typed 9 is dropped and the caller's 5 stays.
  struct {
    const char16_t* Typed;
    bool Ok;
    bool Result;
    int Value;
  } cases[] = {{u"7", true, true, 7},
               {u"250", true, true, 100},
               {u"0", true, true, 1},
               {u"3.5", true, true, 4},
               {u"9", false, false, 5}};
  for (const auto& c : cases) {
    UnicodeString caption, label;
    // Stands in for the user while the dialog is shown. It is set anew in each round because it
    // refers to that round's case and strings.
    TDlgForm::ShowModalHook = [&](TDlgForm& f) {
      auto& d = dynamic_cast<TfrmRVInteger&>(f);
      caption = d.GetCaption();
      label = d.lbl->GetCaption();
      EXPECT_EQ(d.GetValue(), 5);
      d.se->SetText(c.Typed);
      (c.Ok ? d.btnOk : d.btnCancel)->Click();
    };
    // Passed in as the number first shown, which the hook checks, and overwritten when the dialog
    // is confirmed.
    int value = 5;
    EXPECT_EQ(AskInteger(u"Add Rows", u"Row &count:", value, 0, nullptr, nullptr), c.Result);
    EXPECT_EQ(value, c.Value) << UnicodeToUtf8(c.Typed);
    EXPECT_EQ(caption, u"Add Rows");
    EXPECT_EQ(label, u"Row &count:");
  }
}

// ---- colour popup and combo -----------------------------------------------------------------------

TEST(ColorPopup, KeyboardMoves) {
  // N counts all buttons and D those standing before the colour table, which has 8 columns. Moving
  // off the bottom continues at the top of the next column: 36 with D 1 is table place 35, column
  // 3 of the last row, so Down gives column 4 of the first row, 4 + 1 = 5. Up works in reverse: 3
  // goes to the bottom of column 2, 4 * 8 + 2 = 34.
  struct {
    // -1 means that no button is down; the arrow keys tried from there land on button 0.
    int From;
    WORD Key;
    int N, D;
    int To;
  } cases[] = {
      {35, VK_DOWN, 40, 0, 4}, {39, VK_DOWN, 40, 0, 0}, {-1, VK_DOWN, 40, 0, 0}, {1, VK_UP, 41, 1, 0},
      {0, VK_UP, 41, 1, 40},   {0, VK_DOWN, 41, 1, 1},  {-1, VK_DOWN, 41, 1, 0}, {39, VK_RIGHT, 40, 0, 0},
      {-1, VK_LEFT, 40, 0, 0}, {0, VK_LEFT, 40, 0, 39}, {3, VK_UP, 40, 0, 34},   {12, VK_UP, 41, 1, 4},
      {4, VK_DOWN, 41, 1, 12}, {36, VK_DOWN, 41, 1, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TfrmColor::MoveIndex(c.From, c.Key, c.N, c.D), c.To)
        << "from " << c.From << " key " << c.Key << " N " << c.N << " D " << c.D;
}

TEST_F(DialogBase, PopupChoosesWithKeysAndClicks) {
  auto* popup = new TfrmColor(nullptr, nullptr);
  popup->Init(clNone, static_cast<TColor>(0x123456), 100000, /*UseOpacity=*/false, /*ShowAutoButton=*/false);
  EXPECT_EQ(popup->GetEntryCount(), 40);
  EXPECT_EQ(popup->GetIndex(), -1) << "a colour outside the table puts no button down";
  bool chosen = false;
  TColor color = 0;
  // The result is copied out here, while the popup still exists; after its destruction there is
  // nothing left to ask.
  popup->OnPopupDestroy = [&](TfrmColor* p) {
    chosen = p->GetChosen();
    color = p->GetChosenColor();
  };
  WORD enter = VK_RETURN;
  popup->SimulateFormKey(enter);
  // The key does not free the popup on the spot, and no messages are processed in between, so the
  // test deletes it itself.
  delete popup;
  EXPECT_TRUE(chosen);
  EXPECT_EQ(color, static_cast<TColor>(0x123456)) << "Enter chooses the current colour unchanged";

  popup = new TfrmColor(nullptr, nullptr);
  popup->Init(clWindowText, clBlack, 100000, /*UseOpacity=*/false, /*ShowAutoButton=*/true);
  EXPECT_EQ(popup->GetIndex(), 1) << "black is down";
  // chosen is still true from the first popup, so the false expected at the end also proves that
  // this handler ran.
  popup->OnPopupDestroy = [&](TfrmColor* p) {
    chosen = p->GetChosen();
    color = p->GetChosenColor();
  };
  WORD up = VK_UP;
  popup->SimulateFormKey(up);
  EXPECT_EQ(popup->GetIndex(), 0) << "Up from Black lands on Auto";
  WORD esc = VK_ESCAPE;
  popup->SimulateFormKey(esc);
  delete popup;
  EXPECT_FALSE(chosen) << "Escape chooses nothing";
}

TEST_F(DialogBase, ComboAppliesTheChoiceAndNothingWhenCancelled) {
  TfrmSample frm(nullptr);
  TRVColorCombo* combo = frm.color;
  // Starts without a definite colour, so that the check after the click shows that a choice ends
  // this state.
  combo->SetIndeterminate(true);
  int changes = 0;
  combo->OnColorChange = [&](TObject*) { ++changes; };
  combo->DropDown();
  ASSERT_NE(combo->GetPopup(), nullptr);
  // Entries before the table shift the indices, so their count is added to reach table colour 13
  // whether or not there are any.
  combo->GetPopup()->ClickEntry(combo->GetPopup()->GetDefColorCount() + 13);
  // The popup is closed through the message queue. Without this call the combo could still hold it
  // when the checks run.
  ProcessMessages();
  EXPECT_EQ(combo->GetPopup(), nullptr);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->GetChosenColor(), RVAColorValues[13]);
  EXPECT_FALSE(combo->GetIndeterminate());

  combo->DropDown();
  ASSERT_NE(combo->GetPopup(), nullptr);
  combo->DropDown();  // pressing the combo again closes the popup without a choice
  ProcessMessages();
  EXPECT_EQ(combo->GetPopup(), nullptr);
  EXPECT_EQ(changes, 1);

  combo->DropDown();
  combo->GetPopup()->ClosePopup();  // a click outside
  ProcessMessages();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->GetChosenColor(), RVAColorValues[13]);
}

TEST_F(DialogBase, OpacityAndMoreColors) {
  TfrmSample frm(nullptr);
  TRVColorCombo* combo = frm.color;
  combo->SetUseOpacity(true);
  // Opacity is kept in thousandths of a percent: 40000 is shown as 40, and 25.5 typed below is
  // stored as 25500.
  combo->SetChosenOpacity(40000);
  combo->SetChosenColor(clNone);
  TColor shown = 0;
  // Replaces the colour dialog: it receives the starting colour by reference, writes the chosen
  // one back, and returns true for OK or false for Cancel.
  ColorDialogHook = [&](TColor& c, int*) {
    shown = c;
    c = static_cast<TColor>(0x00AA00);
    return true;
  };
  combo->DropDown();
  TfrmColor* popup = combo->GetPopup();
  ASSERT_NE(popup->GetOpacityEdit(), nullptr);
  EXPECT_EQ(popup->GetOpacityEdit()->GetText(), u"40");
  popup->GetOpacityEdit()->SetIndeterminate(true);
  popup->ClickMoreColors();
  ProcessMessages();
  EXPECT_EQ(shown, static_cast<TColor>(0x00FFFF)) << "a transparent colour starts the dialog at yellow";
  EXPECT_EQ(combo->GetChosenColor(), static_cast<TColor>(0x00AA00));
  EXPECT_EQ(combo->GetChosenOpacity(), 40000) << "an indeterminate field keeps the opacity";

  combo->DropDown();
  // The popup is fetched from the combo again, since the one held in the local pointer went away
  // with the first choice.
  combo->GetPopup()->GetOpacityEdit()->SetValue(25.5L);
  combo->GetPopup()->ClickEntry(1);
  ProcessMessages();
  EXPECT_EQ(combo->GetChosenOpacity(), 25500);

  ColorDialogHook = [](TColor&, int*) { return false; };
  combo->DropDown();
  combo->GetPopup()->ClickMoreColors();
  EXPECT_NE(combo->GetPopup(), nullptr) << "a cancelled colour dialog leaves the popup open";
  // The popup is still open here, so this call closes it, and the messages are processed while the
  // form exists.
  combo->DropDown();
  ProcessMessages();
}

TEST_F(DialogBase, APopupOutlivingItsComboAppliesNothing) {
  int changes = 0;
  TfrmColor* popup = nullptr;
  {
    // The inner scope destroys the form with the popup open. The counter is declared outside it,
    // so the handler's reference would still be valid if a late call came.
    auto frm = std::make_unique<TfrmSample>(nullptr);
    frm->color->OnColorChange = [&](TObject*) { ++changes; };
    frm->color->DropDown();
    popup = frm->color->GetPopup();
    ASSERT_NE(popup, nullptr);
  }
  // The form and its combo are gone; the popup closes by itself and tells nobody.
  ProcessMessages();
  EXPECT_EQ(changes, 0);
}

TEST_F(DialogBase, AFailingColorHandlerIsReported) {
  TfrmSample frm(nullptr);
  // The exception must not escape into message processing. Its text goes to DlgHandlerErrorProc,
  // which the fixture turned into an entry of Errors, and the popup is released all the same.
  frm.color->OnColorChange = [](TObject*) { throw std::runtime_error("cannot apply"); };
  frm.color->DropDown();
  frm.color->GetPopup()->ClickEntry(3);
  ProcessMessages();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], u"cannot apply");
  EXPECT_EQ(frm.color->GetPopup(), nullptr);
}

TEST(ColorCombo, SwatchCaption) {
  TRVColorCombo combo(nullptr);
  // A new combo with nothing set counts as transparent.
  EXPECT_EQ(combo.GetSwatchCaption(), combo.GetTransparentCaption());
  EXPECT_EQ(combo.GetCaptionColor(), clWindowText) << "transparent caption in the text colour";
  // When the chosen colour equals the automatic one, the swatch shows the automatic caption. It is
  // filled with the text colour then, so the caption switches to the window colour to stay
  // readable.
  combo.SetAutoColor(clWindowText);
  combo.SetChosenColor(clWindowText);
  EXPECT_EQ(combo.GetSwatchCaption(), combo.GetAutoCaption());
  EXPECT_EQ(combo.GetCaptionColor(), clWindow);
  // Takes the place of the automatic caption although the chosen colour has not changed.
  combo.SetDefaultCaption(u"Default");
  EXPECT_EQ(combo.GetSwatchCaption(), u"Default");
  EXPECT_EQ(ColorLightness(clWhite), 240);
  EXPECT_EQ(ColorLightness(clBlack), 0);
}

TEST_F(DialogBase, ColorGridChoosesInPlace) {
  TRVColorGrid grid(nullptr);
  int changes = 0;
  grid.OnColorChange = [&](TObject*) { ++changes; };
  grid.SetChosenColor(static_cast<TColor>(0x123456));
  EXPECT_TRUE(grid.GetIndeterminate()) << "a colour outside the table shows no frame";
  EXPECT_EQ(grid.GetChosenColor(), clNone) << "and reads as the first colour";
  // The first row is the single cell of the first colour and the table follows in rows of 8. Entry
  // 13 = 8 + 5 is thus in the table's second row, which is grid row 2, column 5.
  grid.SetChosenColor(RVAColorValues[13]);
  EXPECT_FALSE(grid.GetIndeterminate());
  EXPECT_EQ(grid.GetRow(), 2);
  EXPECT_EQ(grid.GetCol(), 5);
  EXPECT_EQ(changes, 0) << "writing from code is no choice of the user";
  // Column 6, row 0. Unlike SetChosenColor, this acts as a choice of the user, so it raises
  // OnColorChange.
  grid.SelectCell(6, 0);
  EXPECT_EQ(grid.GetCol(), 0) << "any cell of the first row selects its one cell";
  EXPECT_EQ(grid.GetChosenColor(), clNone);
  EXPECT_EQ(changes, 1);
  // Now white occurs twice: in the first cell and as table entry 39, which would be row 5, column
  // 7. The search has to try the first cell before the table.
  grid.SetFirstColor(RVAColorValues[39]);
  grid.SetChosenColor(RVAColorValues[39]);
  EXPECT_EQ(grid.GetRow(), 0) << "the first colour wins over the table's white";
  EXPECT_EQ(grid.GetRowBegin(1), 24) << "the first row is the taller one";
}

}  // namespace
