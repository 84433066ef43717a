// The customize-list dialog's buttons: the bullet character chosen in the symbol dialog (titled
// for bullets, with an OK button) goes to the cell and the level; the bullet and number fonts
// come from the font dialog; a picture level takes a picture file, and a file that is no picture
// is reported and changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/actions/dialogs/RVParaListDlg.h"

namespace {

// Runs the list dialog's button handlers with hooks in place of the symbol, font, file and message
// dialogs, then checks the current level, the shared bullet cells and the style handed back.
// SetListStyle loads the list first, each hook is installed before the handler that opens its
// dialog, and GetListStyle copies the outcome into a separate list. The hooks, the message
// procedure and the bullet cells are global, so SetUp saves the cells and TearDown restores
// everything.
struct ParaListButtons : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TRVListInfo> List = std::make_unique<TRVListInfo>(nullptr);
  std::array<TBulletCharacter, 6> SavedCells;
  std::vector<UnicodeString> Boxes;
  void SetUp() override {
    FillDefaultBulletLevels(List->Levels(), 24);
    for (int i = 0; i < 6; ++i) SavedCells[static_cast<std::size_t>(i)] = RVABulletCharacters()[i];
    // Message boxes are recorded and answered with OK, so a reported error neither blocks the test
    // nor goes unnoticed.
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int) {
      Boxes.push_back(Text);
      return IDOK;
    };
  }
  void TearDown() override {
    // The cells are shared by every opening: the next test starts from the defaults again.
    for (int i = 0; i < 6; ++i) RVABulletCharacters()[i] = SavedCells[static_cast<std::size_t>(i)];
    TDlgForm::ShowModalHook = nullptr;
    FontDialogHook = nullptr;
    FileDialogHook = nullptr;
    // The replacement captured this fixture, so it must be gone before the fixture is destroyed.
    RVAMessageBoxProc = RVAMessageBox;
  }
};

TEST_F(ParaListButtons, BulletCharacterAndFontGoToTheCellAndTheLevel) {
  TfrmRVParaList F(nullptr, nullptr);
  F.SetListStyle(List.get(), &Sheet);
  EXPECT_TRUE(F.btnBullet->GetVisible());
  EXPECT_FALSE(F.btnImage->GetVisible());
  // The position in the bullet group is also the index into the shared cells, which is how the
  // checks below find the cell that was edited.
  const int Cell = F.rgBullet->GetItemIndex();
  ASSERT_GE(Cell, 0);
  UnicodeString Caption, Ok;
  TDlgForm::ShowModalHook = [&](TDlgForm& Form) {
    // The cast to a reference throws if some other form was opened, so the wrong dialog cannot
    // pass silently.
    auto& D = dynamic_cast<TfrmRVInsertSymbol&>(Form);
    Caption = D.GetCaption();
    Ok = D.btnOk->GetCaption();
    // Clears the choice first: if the font is not in the list, nothing stays selected and the font
    // checks fail, instead of an earlier choice slipping through.
    D.cmbFont->SetItemIndex(-1);
    for (int i = 0; i < D.cmbFont->Count(); ++i)
      if (D.cmbFont->ItemText(i) == u"DejaVu Sans") D.cmbFont->SetItemIndex(i);
    D.FontChange();
    D.SelectCode(0x2605);
    D.btnOk->Click();
  };
  F.BulletClick();
  EXPECT_EQ(Caption, u"Edit Bullet Character");
  EXPECT_EQ(Ok, u"OK");
  // This pointer serves for the rest of the test, so the later steps are expected to change the
  // same level object in place.
  TRVListLevel* L = F.CurrentLevel();
  EXPECT_EQ(L->ListType, rvlstBullet);
  EXPECT_EQ(L->FormatString, u"\u2605");
  EXPECT_EQ(L->GetFont()->Name, u"DejaVu Sans");
  EXPECT_EQ(RVABulletCharacters()[Cell].Text, u"\u2605");
  EXPECT_EQ(RVABulletCharacters()[Cell].FontName, u"DejaVu Sans");
  // Cancelled: nothing changes.
  TDlgForm::ShowModalHook = [](TDlgForm& Form) { dynamic_cast<TfrmRVInsertSymbol&>(Form).btnCancel->Click(); };
  F.BulletClick();
  EXPECT_EQ(L->FormatString, u"\u2605");

  FontDialogHook = [](TFont& Font) {
    EXPECT_EQ(Font.GetName(), u"DejaVu Sans") << "the dialog starts at the cell's font";
    Font.SetName(u"Liberation Serif");
    Font.SetSize(20);
    // True means the font dialog was accepted.
    return true;
  };
  F.BulletFontClick();
  EXPECT_EQ(L->GetFont()->Name, u"Liberation Serif");
  EXPECT_EQ(L->GetFont()->GetSize(), 20);
  EXPECT_EQ(RVABulletCharacters()[Cell].FontName, u"Liberation Serif");
  EXPECT_EQ(RVABulletCharacters()[Cell].FontSize, 20);

  // A numbered level: the number's own font button.
  F.cmbNumbers->SetItemIndex(1);
  EXPECT_TRUE(F.btnNumberFont->GetVisible());
  FontDialogHook = [](TFont& Font) {
    Font.SetName(u"DejaVu Serif");
    Font.SetStyle(TFontStyles{fsBold});
    return true;
  };
  F.NumberFontClick();
  EXPECT_EQ(L->GetFont()->Name, u"DejaVu Serif");
  EXPECT_TRUE(L->GetFont()->Style.Contains(fsBold));
  // A separate list receives the result, showing that the font reaches the style handed back and
  // not only the level being edited.
  TRVListInfo Result(nullptr);
  F.GetListStyle(&Result);
  EXPECT_EQ(Result.Levels()->Items(0)->GetFont()->Name, u"DejaVu Serif");
}

TEST_F(ParaListButtons, APictureLevelTakesAPictureFileAndRefusesAnyOtherFile) {
  TfrmRVParaList F(nullptr, nullptr);
  F.SetListStyle(List.get(), &Sheet);
  F.cmbNumbers->SetItemIndex(6);  // image
  TRVListLevel* L = F.CurrentLevel();
  ASSERT_EQ(L->ListType, rvlstPicture);
  EXPECT_TRUE(F.btnImage->GetVisible());
  // The name has a picture's extension but the content is plain text, so the refusal has to come
  // from reading the file.
  const std::filesystem::path Bad = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "not-a-picture.png";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // dialog opens the file.
  std::ofstream(Bad) << "no picture here";
  UnicodeString Offered;
  FileDialogHook = [&](TFileDialogRequest& r) {
    Offered = r.Filter;
    r.FileName = Utf8ToUnicode(Bad.string());
    return true;
  };
  F.ImageClick();
  ASSERT_EQ(Boxes.size(), 1u);
  // Only the first 25 characters, the fixed sentence, are compared; whatever follows it is left
  // open.
  EXPECT_EQ(Boxes[0].substr(0, 25), u"Error loading image file.");
  EXPECT_FALSE(L->HasPicture());
  EXPECT_EQ(Offered.substr(0, 13), u"Graphic files");

  FileDialogHook = [](TFileDialogRequest& r) {
    r.FileName = Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/tables/table-sample.png");
    return true;
  };
  F.ImageClick();
  // Still the one message from the refused file: a successful load reports nothing.
  EXPECT_EQ(Boxes.size(), 1u);
  ASSERT_TRUE(L->HasPicture());
  EXPECT_GT(L->GetPicture()->GetWidth(), 0);
  ASSERT_NE(F.img->GetGraphic(), nullptr);
  // The preview in the dialog must show the picture the level took, compared here by width.
  EXPECT_EQ(F.img->GetGraphic()->GetWidth(), L->GetPicture()->GetWidth());
  TRVListInfo Result(nullptr);
  F.GetListStyle(&Result);
  EXPECT_TRUE(Result.Levels()->Items(0)->HasPicture());
}

}  // namespace
