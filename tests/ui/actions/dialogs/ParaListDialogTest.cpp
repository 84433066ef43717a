// The customize-list dialog: the number format shown with placeholders and stored with counters
// only where the placeholders stand ("%" typed by the user stays text in the markers), switching
// a level to bullets and back, and the level count.
#include <gtest/gtest.h>

#include <memory>

#include "engine/document/RVMarkerItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVListFormat.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVListPreview.h"
#include "ui/actions/dialogs/RVParaListDlg.h"

namespace {

struct ParaListDialog : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TRVListInfo> List = std::make_unique<TRVListInfo>(nullptr);
  void SetUp() override { FillDefaultNumberingLevels(List->Levels(), 24); }
  static UnicodeString Shown(const UnicodeString& Format, std::initializer_list<const char16_t*> Counters) {
    std::vector<UnicodeString> args;
    for (const char16_t* c : Counters) args.emplace_back(c);
    return RVExpandListFormat(Format, args.data(), args.size());
  }
};

TEST_F(ParaListDialog, TypedPercentStaysTextOnlyPlaceholdersCount) {
  struct Case {
    const char16_t* Typed;
    int Level;
    const char16_t* Shown;  // with counters "1", "2"
  } cases[] = {
      {u"%d <L1>.", 0, u"%d 1."},
      {u"<L1>.<L2>.", 1, u"1.2."},
      {u"<L1>.<L3>", 1, u"1.<L3>"},                      // a deeper level's placeholder is text
      {u"%s %0:s <L1>%", 0, u"%\u2060s %\u20600:s 1%"},  // a joiner no one sees keeps them text
      {u"100%", 0, u"100%"},
  };
  for (const Case& c : cases) {
    const UnicodeString stored = EditableToListFormat(c.Typed, c.Level);
    EXPECT_EQ(Shown(stored, {u"1", u"2"}), c.Shown) << c.Level;
    EXPECT_EQ(ListFormatToEditable(stored, c.Level), c.Typed) << c.Level;
  }
}

TEST_F(ParaListDialog, FormatTypedInTheDialogNumbersTheDocument) {
  TfrmRVParaList frm(nullptr, nullptr);
  frm.SetListStyle(List.get(), &Sheet);
  EXPECT_EQ(frm.txtNumbers->GetText(), u"<L1>.");
  frm.txtNumbers->SetText(u"%d <L1>.");
  TRVListInfo result(nullptr);
  frm.GetListStyle(&result);
  EXPECT_EQ(Shown(result.Levels()->Items(0)->FormatString, {u"1"}), u"%d 1.");
  // The live preview is drawn by the report renderer: something other than the background.
  TBitmap shot;
  shot.SetSize(260, 220);
  frm.rv->SetPreferredSize(260, 220, /*FixedHeight=*/true);
  frm.EnsureLayout();
  frm.rv->PaintTo(*shot.GetCanvas());
  const TPixelImage px = shot.ToPixels();
  bool inked = false;
  for (int y = 0; y < px.Height && !inked; ++y)
    for (int x = 0; x < px.Width && !inked; ++x) inked = (px.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_TRUE(inked);

  TPanel host(nullptr);
  host.SetBounds(0, 0, 800, 600);
  TViroZereEdit editor(nullptr);
  editor.SetBounds(0, 0, 600, 400);
  editor.SetParent(&host);
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  editor.SetStyle(&Sheet);
  editor.AddNL(u"one", 0, 0);
  editor.AddNL(u"two", 0, 0);
  editor.HandleNeeded();
  editor.Format();
  TRVListInfo* added = Sheet.ListStyles()->Add();
  added->Assign(&result);
  editor.GetEditRVData()->SetSelectionBounds(0, 0, 1, 3);
  editor.ApplyListStyle(added->GetIndex(), 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
  std::vector<UnicodeString> markers;
  for (int i = 0; i < editor.GetRVData()->ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(editor.GetRVData()->GetItem(i)))
      markers.push_back(m->DisplayString());
  ASSERT_EQ(markers.size(), 2U);
  EXPECT_EQ(markers[0], u"%d 1.");
  EXPECT_EQ(markers[1], u"%d 2.");
}

TEST_F(ParaListDialog, SwitchingToBulletsAndBackAndTheLevelCount) {
  List->Levels()->Clear();
  List->Levels()->Add();
  TfrmRVParaList frm(nullptr, nullptr);
  frm.SetListStyle(List.get(), &Sheet);
  // A style given without numbering starts as a bullet.
  EXPECT_EQ(frm.cmbNumbers->GetItemIndex(), 0);
  frm.cmbNumbers->SetItemIndex(1);
  EXPECT_EQ(frm.CurrentLevel()->ListType, rvlstDecimal);
  EXPECT_EQ(frm.txtNumbers->GetText(), u"<L1>.");
  frm.cmbNumbers->SetItemIndex(0);
  EXPECT_EQ(frm.CurrentLevel()->ListType, rvlstBullet);
  frm.seLevels->SetValue(3);
  EXPECT_EQ(frm.lstLevels->Count(), 3);
  frm.seLevels->SetValue(2);
  TRVListInfo result(nullptr);
  frm.GetListStyle(&result);
  // Fewer levels shown; the style keeps them all.
  EXPECT_EQ(frm.lstLevels->Count(), 2);
  EXPECT_EQ(result.Levels()->Count(), 3);
}

}  // namespace
