// The dialog forms on the toolkit's dialog window: the modal result of buttons, a failing handler
// reported and the dialog kept usable; the spin edit's value rules (bounds, rounding of halves to
// even, indeterminate text, the key filter, steps from keys and the wheel); and the bitmap colour
// transforms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/base/SysUtils.h"
#include "platform/graphics/ColorTransforms.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/DlgGrids.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/FontCombos.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Input.h"
#include "platform/ui/OfficeRadio.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StdDialogs.h"
#include "support/Patience.h"

namespace {

// ---- forms ----------------------------------------------------------------------------------------

struct DlgFormFixture : ::testing::Test {
  // Messages of failed handlers in the order they were reported, since SetUp sends the reports
  // here instead of to the usual procedure.
  std::vector<UnicodeString> Errors;
  // Taken while the fixture is constructed, which is before SetUp replaces the procedure, so it
  // holds the one to restore.
  std::function<void(const UnicodeString&)> SavedErrorProc = DlgHandlerErrorProc;
  void SetUp() override {
    DlgHandlerErrorProc = [this](const UnicodeString& Text) { Errors.push_back(Text); };
  }
  void TearDown() override {
    // The procedure set in SetUp captures this fixture, so it must be gone before the fixture is
    // destroyed.
    DlgHandlerErrorProc = SavedErrorProc;
    // The hook is shared by the forms and its lambdas refer to locals of a test. Left in place, it
    // would be called with dangling references by the next form shown.
    TDlgForm::ShowModalHook = nullptr;
  }
};

TEST_F(DlgFormFixture, ButtonsEndTheShowingWithTheirResult) {
  TDlgForm form(nullptr);
  auto* ok = new TDlgButton(&form, u"OK");
  ok->SetModalResult(mrOk);
  auto* cancel = new TDlgButton(&form, u"Cancel");
  cancel->SetModalResult(mrCancel);
  form.AddButton(ok);
  form.AddButton(cancel);
  // The hook plays the user: it runs during ShowModal, and a click in it sets the result that
  // ShowModal returns.
  TDlgForm::ShowModalHook = [&](TDlgForm&) { ok->Click(); };
  EXPECT_EQ(form.ShowModal(), mrOk);
  // The form is shown a second time with nobody answering. The mrOk of the first showing must not
  // remain, so the result is mrCancel.
  TDlgForm::ShowModalHook = [&](TDlgForm&) {};
  EXPECT_EQ(form.ShowModal(), mrCancel) << "a dialog nobody answers is cancelled";
}

TEST_F(DlgFormFixture, AFailingHandlerIsReportedAndTheDialogStaysUsable) {
  TDlgForm form(nullptr);
  auto* apply = new TDlgButton(&form, u"Apply");
  apply->SetModalResult(mrOk);
  // The handler reads this flag by reference, so the same button fails on its first click and
  // succeeds on its second.
  bool fail = true;
  apply->OnClick = [&](TObject*) {
    if (fail) throw Exception(u"The value is out of range");
  };
  auto* box = new TDlgCheckBox(&form, u"&Bold");
  // A standard exception is thrown here and the platform's own Exception by the other button. Both
  // kinds must end as a report and not leave Click.
  box->OnClick = [](TObject*) { throw std::runtime_error("broken"); };
  // Starts at a value that is not mrNone, so a hook that did not run cannot pass for a click
  // without a result.
  TModalResult afterFailure = -1;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    // The box is clicked before the button, which fixes the order of the two messages expected in
    // Errors.
    box->Click();
    apply->Click();
    afterFailure = f.GetModalResult();
    fail = false;
    apply->Click();
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(afterFailure, mrNone) << "the failed click must not close the dialog";
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[0], u"broken");
  EXPECT_EQ(Errors[1], u"The value is out of range");
  EXPECT_TRUE(box->GetChecked()) << "the check box took the click before its handler failed";
}

TEST_F(DlgFormFixture, CheckBoxesRadioButtonsAndBoxes) {
  TDlgForm form(nullptr);
  auto* cb = new TDlgCheckBox(&form, u"Check");
  cb->SetState(dcsGrayed);
  EXPECT_EQ(cb->GetState(), dcsGrayed);
  cb->Click();
  EXPECT_EQ(cb->GetState(), dcsChecked) << "a click leaves the grayed state";
  auto* r1 = new TDlgRadioButton(&form, u"One");
  auto* r2 = new TDlgRadioButton(&form, u"Two");
  form.Place(r1, 0, 0);
  form.Place(r2, 1, 0);
  r1->SetChecked(true);
  // Checking the second button clears the first, as both stand on the same form.
  r2->SetChecked(true);
  EXPECT_FALSE(r1->GetChecked());
  r2->SetChecked(false);
  EXPECT_FALSE(r1->GetChecked() || r2->GetChecked()) << "none checked shows a mixed value";

  auto* combo = new TDlgComboBox(&form, dcbDropDownList);
  // With sorting on, the items become Apple, Fig, Pear whatever the order of adding, and the
  // values move with their texts: index 2 is Pear with its 3.
  combo->SetSorted(true);
  combo->AddItem(u"Pear", 3);
  combo->AddItem(u"Apple", 1);
  combo->AddItem(u"Fig", 2);
  EXPECT_EQ(combo->GetItemIndex(), -1) << "adding chooses nothing";
  ASSERT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->ItemText(0), u"Apple");
  EXPECT_EQ(combo->ItemValue(2), 3);
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->GetCaption(), u"Fig");
  // Three items make 0 to 2 the valid indices, so 3 is the first one past the end.
  EXPECT_THROW(combo->ItemText(3), EListError);

  auto* list = new TDlgListBox(&form, /*CheckList=*/true);
  list->AddItem(u"a", 10);
  list->AddItem(u"b", 20);
  // Ticking an item is separate from choosing it: item 1 is checked and the item index stays at
  // -1.
  list->SetItemChecked(1, true);
  EXPECT_FALSE(list->GetItemChecked(0));
  EXPECT_TRUE(list->GetItemChecked(1));
  EXPECT_EQ(list->GetItemIndex(), -1);
}

TEST_F(DlgFormFixture, TheTitleIsShownWholeBesideTheFramesButtons) {
  TDlgForm form(nullptr);
  form.Place(new TDlgLabel(&form, u"x"), 0, 0);
  form.SetCaption(u"A title much longer than what the form holds, which the frame would cut");
  form.EnsureLayout();
  const int title = DlgFormTitleWidth(&form);
  // A lower bound on the measured width keeps the next check meaningful, since a measurement of
  // zero would satisfy it for a form of any width.
  EXPECT_GT(title, 300);
  EXPECT_GE(form.GetClientSize().cx, title);
  // A form of a fixed size keeps it.
  TDlgForm fixed(nullptr);
  fixed.SetCaption(form.GetCaption());
  // A fixed size wins over the width the title asks for, so the same long caption leaves the
  // client area at 120.
  fixed.SetFixedClientSize(120, 80);
  fixed.EnsureLayout();
  EXPECT_EQ(fixed.GetClientSize().cx, 120);
}

// The toolkit's own texts follow the language asked for, from the distribution's translations.
// A file name, a document's or a server's words that look like markup are shown as they are on
// every road the platform shows a text by: a label, a hint, both message boxes. Shown as markup,
// a picture of /dev/zero would be read until memory ran out, and a link would be live.
TEST_F(DlgFormFixture, TextsThatLookLikeMarkupAreShownAsTheyAre) {
  if (!GuiSessionRunning()) GTEST_SKIP() << "needs the toolkit";
  const UnicodeString text = u"<h1>Report</h1><img src=\"/dev/zero\"><a href=\"file:///etc/passwd\">x</a>.rtf";
  TDlgForm form(nullptr);
  // The caption must come back unchanged and the label must not treat it as markup. Checking the
  // caption alone would not show how it is drawn.
  auto* label = new TDlgLabel(&form, text);
  EXPECT_EQ(label->GetCaption(), text);
  EXPECT_FALSE(DlgControlShowsMarkup(label));
  label->SetHint(text);
  EXPECT_EQ(label->GetHint(), text);
  const struct {
    const char* Name;
    std::function<void()> Show;
  } boxes[] = {
      {"message box", [&] { MessageBoxW(nullptr, text, u"Error", MB_OK | MB_ICONERROR); }},
      {"message box with buttons", [&] { ShowMessageBox(nullptr, text, u"Question", MB_YESNO | MB_ICONQUESTION); }},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Name);
    // The box is opened inside the watcher, which reports whether one appeared, its text and
    // whether that text was taken as markup.
    const TSeenMessageBox seen = WatchMessageBox(b.Show);
    ASSERT_TRUE(seen.Seen);
    EXPECT_EQ(seen.Text, text);
    EXPECT_FALSE(seen.Markup);
  }
}

// The file dialog's detail view shows the size, type and date of a file whole, in English and in
// German (whose dates are written otherwise).
TEST_F(DlgFormFixture, TheFileDialogShowsItsColumnsWhole) {
  if (!GuiSessionRunning()) GTEST_SKIP() << "needs the toolkit";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "file-dialog-columns";
  // An existing directory is accepted, so one left by an interrupted run does not stop the test.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a document with a long name.rtf") << "{\\rtf1 x}";
  for (const char* locale : {"en_US", "de"}) {
    SCOPED_TRACE(locale);
    SetToolkitLanguage(locale);
    TFileDialogRequest r;
    r.Title = u"Open";
    r.Filter = u"All files|*";
    r.InitialDir = UnicodeString(dir.u16string());
    // The dialog runs inside the watcher with a limit on the wait, so the test does not hang on a
    // dialog that fails to appear.
    const TSeenFileDialog seen = WatchFileDialog([&] { ExecuteFileDialog(r); }, patience::Seconds);
    ASSERT_TRUE(seen.Seen);
    // The texts of the first entry are joined just for the failure message, to show which column
    // was cut.
    std::string entry;
    for (const UnicodeString& e : seen.FirstEntry) entry += UnicodeToUtf8(e) + " | ";
    EXPECT_TRUE(seen.ColumnsWhole) << entry;
  }
  SetToolkitLanguage("");
  std::filesystem::remove_all(dir);
}

TEST(ToolkitLanguage, TheToolkitsTextsFollowTheLanguage) {
  struct {
    const char* Locale;
    // What SetToolkitLanguage returns: whether translations were found. When it is false the texts
    // are expected in English.
    bool Loaded;
    const char16_t* Cancel;  // the standard button
    const char16_t* LookIn;  // the file dialog's label
  } const cases[] = {
      {"de", true, u"Abbrechen", u"Suchen in:"}, {"ru", true, u"Отмена", u"Перейти к:"},
      {"pt_BR", true, u"Cancelar", nullptr},     {"en_US", true, u"Cancel", u"Look in:"},
      {"ms", false, u"Cancel", u"Look in:"},  // none shipped: English
      {"", false, u"Cancel", u"Look in:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetToolkitLanguage(c.Locale), c.Loaded) << c.Locale;
    EXPECT_EQ(ToolkitText("QPlatformTheme", "Cancel"), c.Cancel) << c.Locale;
    // A null label means that the case checks the button's text alone.
    if (c.LookIn) {
      EXPECT_EQ(ToolkitText("QFileDialog", "Look in:"), c.LookIn) << c.Locale;
    }
  }
}

TEST_F(DlgFormFixture, RightToLeftMirrorsTheRows) {
  TDlgForm form(nullptr);
  auto* label = new TDlgLabel(&form, u"&Count:");
  auto* edit = new TDlgEdit(&form);
  // This link gives the edit its accessible name, checked at the end. The ampersand that marks the
  // shortcut key is left out of that name.
  label->SetFocusControl(edit);
  form.Place(label, 0, 0);
  form.Place(edit, 0, 1);
  form.EnsureLayout();
  EXPECT_LT(DlgControlBounds(label).Left, DlgControlBounds(edit).Left);
  form.SetRightToLeft(true);
  // The positions are read from the layout, so it has to be brought up to date after the direction
  // changes.
  form.EnsureLayout();
  EXPECT_GT(DlgControlBounds(label).Left, DlgControlBounds(edit).Left);
  EXPECT_TRUE(DlgControlRightToLeft(edit));
  EXPECT_EQ(DlgAccessibleName(edit), u"Count:") << "a box is named by its label";
}

// ---- spin edit ------------------------------------------------------------------------------------

struct SpinCase {
  bool IntegerValue;
  // The most decimals shown, without trailing zeros: with 2 digits 1.256 becomes 1.26 and 1.5
  // stays 1.5. With 0 digits, 2.5 is still shown as 2.5.
  int Digits;
  // Equal bounds pin the value, so 17 within 5..5 gives 5. A maximum below the minimum switches
  // the bounds off: with 10..0 both 150 and -3 are shown as written.
  long double Min, Max;
  long double Written;
  const char16_t* Shown;
};

TEST(SpinEdit, WrittenValuesAreBoundedRoundedAndFormatted) {
  // In integer mode halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. Bounds are applied
  // before the rounding, so with a minimum of 0.5 a written 0 is raised to 0.5 and then rounds to
  // 0, below the minimum.
  const SpinCase cases[] = {
      {true, 2, 0, 100, 150.6L, u"100"},   {true, 2, 0, 100, 2.5L, u"2"},        {true, 2, 0, 100, 3.5L, u"4"},
      {true, 2, 0, 100, -7, u"0"},         {false, 2, 0, 1000, 1.5L, u"1.5"},    {false, 2, 0, 1000, 2, u"2"},
      {false, 2, 0, 1000, 1.25L, u"1.25"}, {false, 2, 0, 1000, 1.256L, u"1.26"}, {true, 2, 5, 5, 17, u"5"},
      {false, 2, 5, 5, -3, u"5"},          {true, 2, 10, 0, 150, u"150"},        {true, 2, 10, 0, -3, u"-3"},
      {true, 0, 0.5L, 10, 0, u"0"},        {false, 0, 0, 100, 2.5L, u"2.5"},
  };
  for (const SpinCase& c : cases) {
    TRVSpinEdit se(nullptr);
    se.SetIntegerValue(c.IntegerValue);
    se.SetDigits(c.Digits);
    se.SetMinValue(c.Min);
    se.SetMaxValue(c.Max);
    // The value is written last, so that the mode, the digits and both bounds are in force when it
    // is limited and formatted.
    se.SetValue(c.Written);
    EXPECT_EQ(se.GetText(), UnicodeString(c.Shown)) << "written " << static_cast<double>(c.Written) << " with bounds "
                                                    << static_cast<double>(c.Min) << ".." << static_cast<double>(c.Max);
  }
}

// A spin box is as wide as the widest number it takes asks for, also at its smallest: the toolkit
// alone gives it room for no digit.
TEST(SpinEdit, WideEnoughForItsWidestNumber) {
  TDlgForm form(nullptr);
  const struct {
    bool IntegerValue;
    long double Max;
    const char16_t* Widest;
  } cases[] = {{true, 100, u"100"}, {true, 100000, u"100000"}, {false, 1000, u"1000.00"}};
  for (const auto& c : cases) {
    auto* se = new TRVSpinEdit(&form);
    se->SetIntegerValue(c.IntegerValue);
    se->SetMaxValue(c.Max);
    // A label with the widest number serves as the measure. The box must be strictly wider,
    // because it holds more than the digits, and two decimals are counted for a box that is not in
    // integer mode.
    auto* label = new TDlgLabel(&form, c.Widest);
    EXPECT_GT(DlgControlSizeHint(se).cx, DlgControlSizeHint(label).cx) << UnicodeToUtf8(c.Widest);
    EXPECT_GT(DlgControlMinimumSizeHint(se).cx, DlgControlSizeHint(label).cx) << UnicodeToUtf8(c.Widest);
  }
}

TEST(SpinEdit, NewControlAndIndeterminateText) {
  TRVSpinEdit se(nullptr);
  EXPECT_EQ(se.GetText(), u"0");
  EXPECT_EQ(se.GetValue(), 0);
  EXPECT_EQ(se.AsInteger(), 0);
  EXPECT_FALSE(se.GetIndeterminate());
  // With a minimum of 1, the zero that an empty text stands for can be told from the value it is
  // clamped to.
  se.SetMinValue(1);
  se.SetIndeterminate(true);
  EXPECT_EQ(se.GetText(), u"");
  EXPECT_EQ(se.GetValue(), 1) << "an empty text reads as the clamped zero";
  se.CommitOnExit();
  EXPECT_TRUE(se.GetIndeterminate()) << "leaving keeps the empty text";
  // Ending the indeterminate state fills the empty text with the clamped zero, here 1. When a
  // number is already shown, the same call changes nothing, as the 7 below proves.
  se.SetIndeterminate(false);
  EXPECT_EQ(se.GetText(), u"1");
  se.SetValue(7);
  se.SetIndeterminate(false);
  EXPECT_EQ(se.GetText(), u"7") << "a value shown stays";
  // These characters each pass the key filter, yet together they are no number, so reading has to
  // cope with such text.
  se.SetText(u"1-2");
  EXPECT_EQ(se.GetValue(), 1) << "text that is no number reads as the clamped zero";
}

TEST(SpinEdit, LeavingCorrectsOnlyWhatIsOutOfRange) {
  struct {
    bool IntegerValue;
    const char16_t* Typed;
    const char16_t* After;
  } cases[] = {{true, u"250", u"100"}, {true, u"50", u"50"}, {false, u"1.50", u"1.50"},
               {false, u"-4", u"0"},   {true, u"2.5", u"2"}, {false, u"99.999", u"99.999"}};
  for (const auto& c : cases) {
    TRVSpinEdit se(nullptr);
    se.SetIntegerValue(c.IntegerValue);
    se.SetMaxValue(100);
    se.SetText(c.Typed);
    // Before leaving, the value is read without clamping: 250 reads as 250 though the maximum is
    // 100. CommitOnExit is what applies the bounds.
    EXPECT_EQ(se.GetValue(), StrToFloat(c.Typed)) << "a parsed value reads as typed";
    se.CommitOnExit();
    EXPECT_EQ(se.GetText(), UnicodeString(c.After)) << "typed " << UnicodeToUtf8(c.Typed);
  }
}

TEST(SpinEdit, AsIntegerRoundsHalvesToEven) {
  TRVSpinEdit se(nullptr);
  se.SetIntegerValue(false);
  for (auto [typed, expected] : std::vector<std::pair<const char16_t*, int>>{
           {u"2.5", 2}, {u"3.5", 4}, {u"-2.5", -2}, {u"2.51", 3}, {u"0.5", 0}}) {
    se.SetText(typed);
    EXPECT_EQ(se.AsInteger(), expected) << UnicodeToUtf8(typed);
  }
}

TEST(SpinEdit, KeyFilter) {
  TRVSpinEdit se(nullptr);
  const char16_t sep = FormatSettings().DecimalSeparator;
  // IsValidChar takes the character by reference and may rewrite it, so the variable is set anew
  // before a call that needs a different one.
  char16_t c = u'.';
  EXPECT_FALSE(se.IsValidChar(c)) << "no separator in integer mode";
  c = u',';
  EXPECT_FALSE(se.IsValidChar(c));
  se.SetIntegerValue(false);
  for (char16_t typed : {u'.', u','}) {
    c = typed;
    EXPECT_TRUE(se.IsValidChar(c));
    // Either separator is accepted and turned into the one the control uses, so the text holds one
    // kind of separator whatever key was pressed.
    EXPECT_EQ(c, sep);
  }
  // Besides digits and signs, the control characters for Backspace (8) and copy (3) must get
  // through, or editing and copying by key would stop.
  for (char16_t ok : {u'+', u'-', u'0', u'9', char16_t(8), char16_t(3)}) {
    c = ok;
    EXPECT_TRUE(se.IsValidChar(c)) << int(ok);
  }
  // The letter e is refused too, so a number cannot be typed in exponent form.
  for (char16_t bad : {u'a', u' ', char16_t(13), u'e'}) {
    c = bad;
    EXPECT_FALSE(se.IsValidChar(c)) << int(bad);
  }
  // With the editor disabled, characters that would change the text are refused, including
  // Backspace, while copying leaves the text alone and stays allowed.
  se.SetEditorEnabled(false);
  for (char16_t bad : {u'1', char16_t(8), u'.'}) {
    c = bad;
    EXPECT_FALSE(se.IsValidChar(c)) << int(bad);
  }
  c = 3;
  EXPECT_TRUE(se.IsValidChar(c)) << "copying still works";
}

TEST(SpinEdit, TypedCharactersGoThroughTheFilter) {
  TRVSpinEdit se(nullptr);
  se.SetText(u"");
  // The count runs on through the whole process, so the test compares it with the value taken
  // before typing.
  const int beeps = MessageBeepCount();
  // The loop over a literal also visits its terminating zero, which the condition below keeps from
  // being typed.
  for (char16_t ch : u"12.5")
    if (ch) se.TypeChar(ch);
  EXPECT_EQ(se.GetText(), u"125") << "the point is dropped in integer mode";
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  se.SetIntegerValue(false);
  se.SetText(u"");
  for (char16_t ch : u"10,5")
    if (ch) se.TypeChar(ch);
  EXPECT_EQ(se.GetText(), UnicodeString(u"10") + FormatSettings().DecimalSeparator + u"5");
}

// A control given a separator of its own (a dialog's language's) shows numbers in it, whatever
// the process locale, takes either separator typed or pasted, and rewrites its text when the
// separator changes.
TEST(SpinEdit, ADecimalSeparatorOfItsOwn) {
  TRVSpinEdit se(nullptr);
  se.SetIntegerValue(false);
  se.SetDigits(3);
  // Until a separator is set, the control follows the process settings.
  EXPECT_EQ(se.GetDecimalSeparator(), FormatSettings().DecimalSeparator);
  for (const char16_t sep : {u',', u'.', u'\u066B'}) {
    const UnicodeString s(1, sep);
    se.SetDecimalSeparator(sep);
    EXPECT_EQ(se.GetDecimalSeparator(), sep);
    se.SetValue(3.175L);
    EXPECT_EQ(se.GetText(), u"3" + s + u"175");
    // Formatting a value for display uses the control's own separator as well, without touching
    // the text shown.
    EXPECT_EQ(se.GetValueString(0.75L), u"0" + s + u"75");
    for (const char16_t typed : {u'.', u','}) {
      se.SetText(u"");
      // The typed separator is replaced by the control's own one, even when that is neither a
      // point nor a comma.
      for (const char16_t ch : {u'2', typed, u'5'}) se.TypeChar(ch);
      EXPECT_EQ(se.GetText(), u"2" + s + u"5");
      EXPECT_EQ(se.GetValue(), 2.5L);
      // Pasted text with either separator reads as its number.
      se.SetText(UnicodeString(u"1") + typed + u"25");
      EXPECT_EQ(se.GetValue(), 1.25L);
    }
  }
  // A new separator rewrites the text shown; a value written keeps its full precision.
  se.SetDecimalSeparator(u',');
  se.SetDigits(2);
  // The text has two decimals and the value has many. Were the number read back from 0,33, the
  // comparison after the change of separator would fail.
  se.SetValue(1.0 / 3);
  EXPECT_EQ(se.GetText(), u"0,33");
  se.SetDecimalSeparator(u'.');
  EXPECT_EQ(se.GetText(), u"0.33");
  EXPECT_EQ(se.GetValue(), static_cast<long double>(1.0 / 3));
  // Typed over, the text is read again.
  se.SetText(u"0.5");
  se.SetDecimalSeparator(u',');
  EXPECT_EQ(se.GetText(), u"0,5");
  EXPECT_EQ(se.GetValue(), 0.5L);
}

TEST(SpinEdit, StepsFromKeysArrowsAndTheWheel) {
  {
    TRVSpinEdit se(nullptr);
    se.SetIntegerValue(false);
    se.SetDigits(3);
    se.SetIncrement(0.1L);
    // The text has more decimals than the increment, so a step goes to the next tenth in its
    // direction: up from 1.234 gives 1.3 and down gives 1.2. Rounding to 1.2 and then subtracting
    // would give 1.1.
    se.SetText(u"1.234");
    EXPECT_EQ(se.GetIncrementDecimals(), 1);
    se.PressKey(VK_UP);
    EXPECT_EQ(se.GetText(), u"1.3") << "snapped to the increment's decimals first";
    se.SetText(u"1.234");
    se.PressKey(VK_DOWN);
    EXPECT_EQ(se.GetText(), u"1.2");
  }
  {
    TRVSpinEdit se(nullptr);
    se.SetIntegerValue(false);
    se.SetIncrement(0.25L);
    // The text has one decimal and the increment two, so nothing is snapped and 1.1 + 0.25 gives
    // 1.35, not the multiple 1.25.
    se.SetText(u"1.1");
    EXPECT_EQ(se.GetIncrementDecimals(), 2);
    se.ArrowClick(1);
    EXPECT_EQ(se.GetText(), u"1.35") << "a plain addition when the increment has as many decimals";
  }
  {
    TRVSpinEdit se(nullptr);
    se.SetIntegerValue(false);
    se.SetIncrement(0.5L);
    // A page key moves by ten increments: 10 x 0.5 = 5. The first page down returns to 0 and the
    // second would reach -5, which the minimum of 0 stops.
    se.PressKey(VK_PRIOR);
    EXPECT_EQ(se.GetText(), u"5");
    se.PressKey(VK_NEXT);
    se.PressKey(VK_NEXT);
    EXPECT_EQ(se.GetText(), u"0") << "bounded below";
    // One notch of the wheel is a single increment, 0.5, in either direction.
    se.Wheel(1);
    EXPECT_EQ(se.GetText(), u"0.5");
    se.Wheel(-1);
    EXPECT_EQ(se.GetText(), u"0");
  }
}

TEST(SpinEdit, ReadOnlyBeepsForKeysAndIgnoresTheWheel) {
  TRVSpinEdit se(nullptr);
  // The value is written before the control becomes read-only, so there is a number that the steps
  // could wrongly change.
  se.SetValue(3);
  se.SetReadOnly(true);
  int beeps = MessageBeepCount();
  se.PressKey(VK_UP);
  se.ArrowClick(1);
  EXPECT_EQ(se.GetText(), u"3");
  // The key and the arrow each give one beep. The wheel gives none, which is why the count is
  // taken again before it.
  EXPECT_EQ(MessageBeepCount(), beeps + 2);
  beeps = MessageBeepCount();
  se.Wheel(1);
  EXPECT_EQ(se.GetText(), u"3");
  EXPECT_EQ(MessageBeepCount(), beeps);
}

TEST(SpinEdit, ChangeEventsAndAFailingHandler) {
  std::vector<UnicodeString> errors;
  // This test does not use the fixture, so it saves the error procedure and puts it back by
  // itself.
  const auto saved = DlgHandlerErrorProc;
  DlgHandlerErrorProc = [&](const UnicodeString& t) { errors.push_back(t); };
  TRVSpinEdit se(nullptr);
  int changes = 0;
  se.OnChange = [&](TObject*) {
    ++changes;
    throw Exception(u"no");
  };
  // The first write changes the text from 0 to 4 and fires the event, whose exception is reported
  // and does not reach this call. The second write leaves the same text and fires nothing.
  se.SetValue(4);
  se.SetValue(4);
  EXPECT_EQ(changes, 1) << "only a changed text fires";
  EXPECT_EQ(errors.size(), 1u);
  // The procedure refers to the local list of errors, so it has to be replaced before the test
  // returns.
  DlgHandlerErrorProc = saved;
}

// ---- colour transforms ----------------------------------------------------------------------------

std::unique_ptr<TBitmap> Bitmap24(std::initializer_list<TColor> Pixels) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  // The bitmap is one row high and as wide as the list is long, so the position in the list is the
  // x of the pixel.
  b->SetSize(static_cast<int>(Pixels.size()), 1);
  int x = 0;
  for (TColor c : Pixels) b->SetPixel(x++, 0, c);
  return b;
}

// Red is in the low byte: (200, 100, 0) becomes 0x0064C8. The components are not masked, so they
// must lie within 0 to 255.
TColor RGBOf(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

TEST(ColorTransforms, DesaturateAndColorize) {
  auto b = Bitmap24({RGBOf(200, 100, 0), RGBOf(10, 20, 30)});
  DesaturateBitmap(b.get(), 256);
  EXPECT_EQ(b->GetPixel(0, 0), RGBOf(200, 100, 0)) << "256 keeps the colours";
  DesaturateBitmap(b.get(), 0);
  // The grey is the plain mean of the three components: (200 + 100 + 0) / 3 = 100. A mean weighted
  // by brightness would give another number.
  EXPECT_EQ(b->GetPixel(0, 0), RGBOf(100, 100, 100));
  std::uint32_t red = 0x0000FF;
  // The second argument is the index of the last pixel, so 0 means one pixel. The grey of pure red
  // is 85, and 128 of 256 goes half way back: 85 + 170 / 2 = 170 for red, and 42.5, rounded to 43,
  // for the others.
  DesaturatePixels(&red, 0, 128);
  EXPECT_EQ(red, static_cast<std::uint32_t>(RGBOf(170, 43, 43)));

  std::uint32_t values[2] = {0x000000, 0xFFFFFF};
  // The last index is 1, so both values are tinted. Black gains a quarter of the white tint, 63.
  // White loses an eighth and gains the same 63, which passes 255 and is held there.
  ColorizePixels(values, 1, clWhite);
  EXPECT_EQ(values[0], static_cast<std::uint32_t>(RGBOf(63, 63, 63)));
  EXPECT_EQ(values[1], static_cast<std::uint32_t>(RGBOf(255, 255, 255)));

  // A transparent bitmap keyed on magenta keeps its magenta pixels; tinted toward magenta,
  // (219, 0, 219) would become the key (219 - 27 + 63 = 255), so its blue goes one lower.
  auto k = Bitmap24({RGBOf(255, 0, 255), RGBOf(219, 0, 219), RGBOf(0, 0, 0)});
  // The key colour is set before transparency is switched on, so ColorizeBitmap finds a
  // transparent bitmap with magenta as its key.
  k->SetTransparentColor(RGBOf(255, 0, 255));
  k->SetTransparent(/*value=*/true);
  ColorizeBitmap(k.get(), RGBOf(255, 0, 255));
  EXPECT_EQ(k->GetPixel(0, 0), RGBOf(255, 0, 255)) << "the key stays";
  EXPECT_EQ(k->GetPixel(1, 0), RGBOf(255, 0, 254)) << "no tinted pixel turns transparent";
  // Black gets 63 in red and blue, while green has no tint to gain and stays 0.
  EXPECT_EQ(k->GetPixel(2, 0), RGBOf(63, 0, 63));

  TBitmap eight;
  eight.SetPixelFormat(pf8bit);
  eight.SetSize(2, 1);
  // In an 8-bit bitmap a byte is a palette index and not a colour, so arithmetic on it would pick
  // unrelated colours.
  const std::uint8_t before = eight.ScanLine(0)[0];
  ColorizeBitmap(&eight, clRed);
  DesaturateBitmap(&eight, 0);
  EXPECT_EQ(eight.ScanLine(0)[0], before) << "an 8-bit bitmap is left alone";
}

TEST(ColorTransforms, InvertAndAlphaBlend) {
  auto b = Bitmap24({RGBOf(0, 128, 255)});
  InvertBitmap(b.get());
  // A component becomes 255 minus itself, so 128 turns into 127.
  EXPECT_EQ(b->GetPixel(0, 0), RGBOf(255, 127, 0));

  TBitmap src;
  src.SetPixelFormat(pf32bit);
  src.SetSize(3, 1);
  const std::uint8_t alpha[3] = {255, 0, 128};
  for (int x = 0; x < 3; ++x) {
    std::uint8_t* p = src.ScanLine(0) + 4 * x;
    // The bytes of a 32-bit row are in the order blue, green, red, alpha, so the source colour is
    // (0, 100, 200) in terms of RGBOf. The colours are stored without being multiplied by the
    // alpha.
    p[0] = 200, p[1] = 100, p[2] = 0, p[3] = alpha[x];
  }
  auto dst = Bitmap24({RGBOf(10, 10, 10), RGBOf(10, 10, 10), RGBOf(10, 10, 10), RGBOf(10, 10, 10)});
  // The source is drawn from x = 1, so its three pixels land on 1 to 3 and pixel 0 shows that
  // nothing is written to the left of it.
  AlphaBlendBitmap(&src, dst.get(), 1, 0);
  EXPECT_EQ(dst->GetPixel(0, 0), RGBOf(10, 10, 10));
  EXPECT_EQ(dst->GetPixel(1, 0), RGBOf(0, 100, 200)) << "alpha 255 copies the source";
  EXPECT_EQ(dst->GetPixel(2, 0), RGBOf(10, 10, 10)) << "alpha 0 keeps the destination";
  // (128 x 200 + 127 x 10) / 255 = 105.37 -> 105; (128 x 100 + 127 x 10) / 255 = 55.18 -> 55;
  // (128 x 0 + 127 x 10) / 255 = 4.98 -> 5.
  EXPECT_EQ(dst->GetPixel(3, 0), RGBOf(5, 55, 105));
  auto dst2 = Bitmap24({RGBOf(10, 10, 10)});
  // The destination is one pixel wide, so x = 1 is the first position outside it.
  AlphaBlendBitmap(&src, dst2.get(), 1, 0);
  EXPECT_EQ(dst2->GetPixel(0, 0), RGBOf(10, 10, 10)) << "X at the destination's width does nothing";
  TBitmap dst32;
  dst32.SetPixelFormat(pf32bit);
  dst32.SetSize(1, 1);
  const TColor was = dst32.GetPixel(0, 0);
  AlphaBlendBitmap(&src, &dst32, 0, 0);
  EXPECT_EQ(dst32.GetPixel(0, 0), was) << "a 32-bit destination does nothing";
}

// ---- picture radio group --------------------------------------------------------------------------

TEST(OfficeRadioGroup, ArrowMoves) {
  // Seven tiles in a 3 x 3 grid fill it column by column: 0-2, 3-5, then 6, with positions 7 and 8
  // empty.
  const std::vector<bool> seven(7, true);
  struct {
    int From;
    WORD Key;
    int C, R;
    const std::vector<bool>* Enabled;
    int To;
  } cases[] = {
      {5, VK_RIGHT, 3, 3, &seven, 0},                                 // empty position 8 is skipped, then wraps to 0
      {6, VK_RIGHT, 3, 3, &seven, 1}, {0, VK_LEFT, 3, 3, &seven, 5},  // 8 is empty  {0, VK_DOWN, 3, 3, &seven, 1},
      {2, VK_DOWN, 3, 3, &seven, 3},  {0, VK_UP, 3, 3, &seven, 6},   {1, VK_RIGHT, 3, 3, &seven, 4},
      {4, VK_LEFT, 3, 3, &seven, 1},  {3, VK_LEFT, 3, 3, &seven, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TRVOfficeRadioGroup::GetNextButtonIndex(c.From, c.Key, c.C, c.R, *c.Enabled), c.To)
        << "from " << c.From << " key " << c.Key;
  const std::vector<bool> full(4, true);
  EXPECT_EQ(TRVOfficeRadioGroup::GetNextButtonIndex(3, VK_RIGHT, 2, 2, full), 0) << "the last position wraps";
  // Down from 1 meets the disabled 2 and goes on to 3.
  EXPECT_EQ(TRVOfficeRadioGroup::GetNextButtonIndex(1, VK_DOWN, 2, 2, std::vector<bool>{true, true, false, true}), 3);
  // With no tile enabled the search has to end, and -1 says that there is nowhere to go.
  EXPECT_EQ(TRVOfficeRadioGroup::GetNextButtonIndex(0, VK_DOWN, 2, 2, std::vector<bool>(4, false)), -1);
}

TEST(OfficeRadioGroup, IndexColumnsAndClicks) {
  TDlgForm form(nullptr);
  auto* g = new TRVOfficeRadioGroup(&form);
  for (int i = 0; i < 4; ++i) g->Items().Add().Caption = u"Tile";
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  // An index past the end is limited to the last tile, 3 of four, and a negative one becomes -1,
  // no choice. Setting the index it already has reports no click.
  g->SetItemIndex(10);
  EXPECT_EQ(g->GetItemIndex(), 3);
  EXPECT_EQ(clicks, 1) << "setting the index from code reports the click";
  g->SetItemIndex(3);
  EXPECT_EQ(clicks, 1);
  g->SetItemIndex(-5);
  EXPECT_EQ(g->GetItemIndex(), -1);
  // The number of columns is kept within 1 to 16.
  g->SetColumns(20);
  EXPECT_EQ(g->GetColumns(), 16);
  g->SetColumns(0);
  EXPECT_EQ(g->GetColumns(), 1);
  g->SetColumns(2);
  form.Place(g, 0, 0);
  // The button rectangles follow from the size, so the group gets one and is laid out before they
  // are read.
  g->SetPreferredSize(220, 200);
  form.EnsureLayout();
  const std::vector<TRect> rects = g->ButtonRects();
  ASSERT_EQ(rects.size(), 4u);
  // Four tiles in two columns put 0 and 1 in the first and 2 and 3 in the second, so tile 2 starts
  // further right.
  EXPECT_EQ(rects[0].Left, rects[1].Left) << "filled column by column";
  EXPECT_GT(rects[2].Left, rects[0].Left);
  // The release is at the middle of tile 2, well away from borders and gaps between tiles.
  g->SimulateMouseUp((rects[2].Left + rects[2].Right) / 2, (rects[2].Top + rects[2].Bottom) / 2);
  EXPECT_EQ(g->GetItemIndex(), 2);
  g->Items().Items(1).Enabled = false;
  // The flag is set on the item itself, and this call tells the group that its items have changed.
  g->Items().Changed();
  g->SetItemIndex(0);
  g->SimulateKey(VK_DOWN);
  EXPECT_EQ(g->GetItemIndex(), 2) << "a disabled tile is skipped";
  EXPECT_EQ(DlgAccessibleRole(g), 0x14) << "a grouping";
}

TEST(OfficeRadioGroup, WidthsOfARowOfPictureButtons) {
  struct {
    std::vector<int> Optimal;
    int W;
    std::vector<int> Widths;
  } cases[] = {
      {{40, 45, 50, 60, 70}, 300, {57, 57, 56, 60, 70}},  // they fit, the wider ones take from the rest
      {{40, 45, 50}, 301, {100, 100, 101}},               // equal widths
      {{100, 200, 100}, 200, {50, 100, 50}},              // too narrow: in proportion
  };
  for (const auto& c : cases) EXPECT_EQ(ArrangeOfficeRadioWidths(c.Optimal, c.W), c.Widths) << c.W;
}

// ---- grid ---------------------------------------------------------------------------------------

TEST(Grid, GeometryAndSelection) {
  TRVGrid g(nullptr);
  // Ten cells of 16 pixels and the nine lines between them: 160 + 9 = 169. A column therefore
  // starts every 17 pixels, which makes x = 17 the start of column 1.
  EXPECT_EQ(g.CellBoundsSize(), TSize(169, 169)) << "16-pixel cells and 1-pixel lines, ten of each";
  EXPECT_EQ(g.GetColAt(0), 0);
  EXPECT_EQ(g.GetColAt(17), 1) << "the first pixel of column 1";
  EXPECT_EQ(g.GetColAt(-1), -1);
  g.SetRowCount(20);
  g.SetRowsVisible(5);
  int topLeft = 0, selected = 0;
  g.OnTopLeftChanged = [&](TObject*) { ++topLeft; };
  g.OnSelectCell = [&](TObject*) { ++selected; };
  g.Scroll(SB_PAGEDOWN);
  EXPECT_EQ(g.GetFirstRow(), 5);
  EXPECT_EQ(g.GetRow(), 5) << "the selection follows into the visible rows";
  // With 20 rows and 5 visible the last possible first row is 15, so the page down that follows
  // cannot move further.
  g.Scroll(SB_BOTTOM);
  g.Scroll(SB_PAGEDOWN);
  EXPECT_EQ(g.GetFirstRow(), 15);
  // Three scrolls were made and three events came, so the one that was stopped at the end is
  // reported as well.
  EXPECT_EQ(topLeft, 3);
  g.Scroll(SB_PAGEUP);
  EXPECT_EQ(g.GetFirstRow(), 10);
  // Scrolling moves the selection along and may report it, so the count starts anew before the two
  // steps checked here.
  selected = 0;
  g.SelectCell(3, 19);
  WORD down = VK_DOWN;
  g.SimulateKey(down);
  EXPECT_EQ(g.GetRow(), 19) << "a step past the edge keeps the row";
  EXPECT_EQ(selected, 2) << "and still tells of the selection";
  // Ctrl+Home goes to the first cell of the grid and scrolls it into view.
  g.SimulateKey(VK_HOME, TShiftState{ssCtrl});
  EXPECT_EQ(g.GetCol(), 0);
  EXPECT_EQ(g.GetRow(), 0);
  EXPECT_EQ(g.GetFirstRow(), 0);
  EXPECT_THROW(g.SetColCount(0), Exception);
}

TEST(Grid, CellsByGridBounds) {
  TRVGrid g(nullptr);
  g.SetColCount(3);
  g.SetBoundsType(bbtByGridBounds);
  g.SetPreferredSize(100, 100);
  // The size asked for takes effect when pending messages are handled, and the cell positions are
  // computed from the actual width.
  ProcessMessages();
  ASSERT_EQ(g.GetWidth(), 100);
  g.Resized();
  // Three columns with two lines between them share 100 pixels: 98 / 3 = 32.667, kept in
  // thousandths as 32667. Adding the line's 1000 and doubling gives 67334, which is pixel 67.
  // Whole-pixel cells of 32 would give 66.
  EXPECT_EQ(g.GetColBegin(2), 67) << "2 x (32667 + 1000) / 1000";
}

// ---- font combos --------------------------------------------------------------------------------

TEST(FontCombos, SizesCharsetsAndNames) {
  TDlgForm form(nullptr);
  auto* size = new TRVFontSizeComboBox(&form);
  // The size is entered before the font fills the list, so the test shows that filling it keeps
  // the text and chooses the matching entry.
  size->SetCaption(u"14");
  size->SetFontName(u"DejaVu Sans");
  ASSERT_EQ(size->Count(), 16) << "a scalable font offers the sixteen usual sizes";
  EXPECT_EQ(size->ItemText(0), u"8");
  EXPECT_EQ(size->ItemText(15), u"72");
  EXPECT_EQ(size->GetItemIndex(), 5) << "the text's size stays chosen";
  const UnicodeString sep(1, FormatSettings().DecimalSeparator);
  // Sizes are in half points, so 21 is ten and a half. An even number such as 24 is shown without
  // decimals.
  EXPECT_EQ(TRVFontSizeComboBox::GetFontSizeText(21), u"10" + sep + u"5");
  EXPECT_EQ(TRVFontSizeComboBox::GetFontSizeText(21, u','), u"10,5");
  EXPECT_EQ(TRVFontSizeComboBox::GetFontSizeText(24, u','), u"12");
  // The box's own separator (0: the process locale's); typed, a point or a comma stands for it.
  for (const char16_t own : {u'\0', u',', u'.'}) {
    size->SetDecimalSeparator(own);
    const char16_t shown = own ? own : FormatSettings().DecimalSeparator;
    for (const char16_t typed : {u'.', u','}) {
      size->SetCaption(u"");
      const int beeps = MessageBeepCount();
      // Four characters are accepted and the x is refused. Whichever separator was typed, the
      // caption has the box's own one and reads as 21 half points.
      for (char16_t ch : {u'1', u'0', typed, u'5', u'x'}) size->TypeChar(ch);
      EXPECT_EQ(size->GetCaption(), UnicodeString(u"10") + shown + u"5");
      EXPECT_EQ(MessageBeepCount(), beeps + 1) << "a letter is dropped with a beep";
      int half = 0;
      ASSERT_TRUE(size->GetHalfPoints(half));
      EXPECT_EQ(half, 21);
    }
  }
  // A new separator rewrites the size shown.
  size->SetDecimalSeparator(u',');
  size->SetCaption(u"10,5");
  size->SetDecimalSeparator(u'.');
  EXPECT_EQ(size->GetCaption(), u"10.5");
  int half = 0;
  // Either separator and surrounding spaces are accepted when text is read, whatever separator a
  // box would show.
  for (const char16_t* text : {u"10.5", u"10,5", u" 10,5 "}) {
    ASSERT_TRUE(TRVFontSizeComboBox::TextToHalfPoints(text, half)) << UnicodeToUtf8(text);
    EXPECT_EQ(half, 21);
  }
  // Empty text, letters, zero, negative numbers and an exponent form give false instead of a size.
  for (const char16_t* text : {u"", u"x", u"0", u"-3", u"1e9"})
    EXPECT_FALSE(TRVFontSizeComboBox::TextToHalfPoints(text, half)) << UnicodeToUtf8(text);
  size->SetCaption(u"");
  EXPECT_FALSE(size->GetHalfPoints(half)) << "an empty size is no size";

  auto* charset = new TRVFontCharsetComboBox(&form);
  charset->SetAddDefaultCharset(true);
  ASSERT_EQ(charset->Count(), 1) << "without a font only the default entry";
  EXPECT_EQ(charset->ItemText(0), u"(Default)");
  // The value 1 is DEFAULT_CHARSET, which stands for no particular character set.
  EXPECT_EQ(charset->GetCharsets(0), 1);
  charset->SetFontName(u"DejaVu Sans");
  // The value 204 is RUSSIAN_CHARSET. Its position depends on what the font covers, so it is
  // looked up and not assumed.
  EXPECT_GE(charset->IndexOfCharset(204), 0) << "the font covers Cyrillic";
  EXPECT_EQ(charset->ItemText(charset->IndexOfCharset(204)), u"cyrillic");
  EXPECT_EQ(charset->GetItemIndex(), charset->Count() - 1) << "nothing was chosen: the default entry";

  auto* names = new TRVFontComboBox(&form);
  ASSERT_GT(names->Count(), 0);
  // On Windows a leading @ marks the variant of a font for vertical writing, and such names are
  // kept out of the list.
  for (int i = 0; i < names->Count(); ++i) EXPECT_NE(names->ItemText(i).substr(0, 1), u"@");
}

// The desktop's colour dialog starts from the colour as the caller shows it (a system colour by
// what it stands for, the opacity as alpha) and gives back what was chosen there.
TEST(ColorDialog, StartsFromTheColourShownAndGivesBackTheChosenOne) {
  // A colour value has red in its low byte, while the dialog's value has alpha on top and blue
  // lowest, so red and blue change places: 0x336699 becomes 0xFF996633.
  const auto argb = [](DWORD rgb, std::uint32_t alpha = 255) {
    return alpha << 24 | std::uint32_t{GetRValue(rgb)} << 16 | std::uint32_t{GetGValue(rgb)} << 8 | GetBValue(rgb);
  };
  struct Case {
    TColor Color;
    int Opacity;  // -1: no opacity asked
    std::uint32_t Start;
  } cases[] = {
      {static_cast<TColor>(0x0000FF), -1, 0xFFFF0000},
      {static_cast<TColor>(0x336699), -1, 0xFF996633},
      {clWindow, -1, argb(GetSysColor(COLOR_WINDOW))},
      {clBtnFace, 50000, argb(GetSysColor(COLOR_BTNFACE), 128)},
  };
  for (const Case& c : cases) {
    // The dialog writes its answer into these copies, which leaves the case intact for the
    // messages and checks below.
    TColor color = c.Color;
    int opacity = c.Opacity;
    bool chosen = false;
    const TSeenColorDialog seen = WatchColorDialog(
        [&] { chosen = ExecuteColorDialog(color, c.Opacity < 0 ? nullptr : &opacity, u"Colour"); }, 0x33010203);
    ASSERT_TRUE(seen.Seen) << std::hex << c.Color;
    EXPECT_EQ(seen.Start, c.Start) << std::hex << c.Color << " started as " << seen.Start;
    EXPECT_TRUE(chosen);
    // The watcher chooses 0x33010203, red 1, green 2 and blue 3, which is 0x030201 with red in the
    // low byte.
    EXPECT_EQ(color, static_cast<TColor>(0x030201)) << std::hex << c.Color;
    if (c.Opacity >= 0) {
      // 0x33 is 51, and 51 / 255 is one fifth, so the opacity is 20000 of 100000.
      EXPECT_EQ(opacity, 20000) << "alpha 0x33 of 255";
    }
  }
}

}  // namespace
