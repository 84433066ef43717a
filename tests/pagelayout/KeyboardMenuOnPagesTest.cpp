// The context-menu key and Shift+F10 in the page-layout editor: the menu opens below the caret of
// whichever editor is being worked in, on the page where its text shows, as a right click opens it
// where the pointer is (it opened at the view's top left corner, far from a note or footer being
// edited; Shift+F10 opened nothing).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PageViewOnForm.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"

namespace {

struct KeyboardMenuOnPages : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TPopupMenu Menu{nullptr};
  TRVTableItemInfo* Table = nullptr;
  TCustomRVNoteItemInfo* Footnote = nullptr;

  void SetUp() override {
    SRV = MakePageViewForm(Form, 100);
    TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < 3; ++i) d->AddNL(u"A line of the main text", 0, 0);
    auto table = TRVTableItemInfo::CreateEx(2, 2, d);
    Table = table.get();
    d->AddItem(u"", std::move(table));
    d->AddNL(u"Words with a note", 0, 0);
    auto note = std::make_unique<TRVFootnoteItemInfo>(d, 0, 0, /*AReset=*/false);
    note->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(note->GetDocument(), 0));
    note->GetDocument()->AddNL(u" the note's text", 0, -1);
    note->SetSameAsPrev(true);
    Footnote = note.get();
    d->AddItem(u"", std::move(note));
    SRV->SetPopupMenu(&Menu);
    ShowPageViewForm(*Form, *SRV);
  }
  void TearDown() override {
    TPopupMenu::ShowHook = nullptr;
    Form.reset();
  }

  // The ways a person asks for the menu from the keyboard. The window system turns the menu key
  // into the request for the menu from the keyboard; Shift+F10 comes as a key like any other.
  enum TMenuKeys { MenuKey, ShiftF10, F10Alone, CtrlShiftF10 };

  // The keys in the editor holding the keyboard: where the menu showed, on the view (nothing
  // when no menu showed).
  std::optional<TPoint> MenuKeysIn(TCustomViroZereEdit* Focused, TMenuKeys Keys) {
    std::optional<TPoint> shown;
    TPopupMenu::ShowHook = [&](TPopupMenu&, TPoint P) {
      shown = P;
      return -1;
    };
    ProcessMessages(20);
    if (Keys == MenuKey) {
      Focused->Perform(WM_CONTEXTMENU, 0, MakeLParam(-1, -1));
    } else {
      const TShiftState shift = Keys == ShiftF10       ? TShiftState{ssShift}
                                : Keys == CtrlShiftF10 ? TShiftState{ssShift, ssCtrl}
                                                       : TShiftState{};
      QueueKeyStroke(Focused->GetHandle(), VK_F1 + 9, 0, shift);
      ProcessMessages(20);
    }
    TPopupMenu::ShowHook = nullptr;
    if (shown) ::ScreenToClient(SRV->GetHandle(), &*shown);
    return shown;
  }
};

TEST_F(KeyboardMenuOnPages, TheMenuKeyOpensTheMenuBelowTheCaretOfTheEditorWorkedIn) {
  TCustomViroZereEdit* main = SRV->GetViroZereEdit();
  TPoint mainPoint;
  const auto editorAt = [&](TCustomViroZereEdit* E) {
    return [this, E](TPoint P) { return SRV->GetEditorAt(P.X, P.Y, /*Activate=*/false, /*ADblClick=*/false) == E; };
  };
  // A header or footer opened, some text typed into it.
  const auto band = [this](TSRVViroZereEditType Which) {
    return [this, Which]() -> TCustomViroZereEdit* {
      if (!SRV->StartEditing(Which)) return nullptr;
      SRV->GetActiveEditor()->InsertText(u"The band's text");
      return SRV->GetActiveEditor();
    };
  };
  const struct {
    const char* Name;
    // Puts the caret at the end of some text; answers the editor holding the keyboard.
    std::function<TCustomViroZereEdit*()> Place;
    // Whether a point of the view lies in the text worked in.
    std::function<bool(TPoint)> InText;
  } roads[] = {
      {"the main text",
       [&] {
         main->SetFocus();
         main->SetSelectionBounds(1, 5, 1, 5);
         return main;
       },
       editorAt(main)},
      {"a table cell",
       [&] {
         Table->EditCell(1, 1);
         auto* cell = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
         if (cell) cell->InsertText(u"cell text");
         return cell;
       },
       // The table comes after the text the caret was in before.
       [&](TPoint P) { return editorAt(main)(P) && P.Y > mainPoint.Y; }},
      {"a footnote",
       [&] {
         TCustomRVData* d = main->GetRVData();
         TCustomViroZereEdit* e = SRV->StartEditNote(d, d->GetItemNo(Footnote), /*ScrollToNote=*/true);
         if (e) e->InsertText(u" more");
         return e;
       },
       [&](TPoint P) { return SRV->GetFootnoteAt(P.X, P.Y) == Footnote; }},
      {"the header", band(srvrveHeader), [&](TPoint P) { return editorAt(SRV->GetRVHeader())(P); }},
      {"the footer", band(srvrveFooter), [&](TPoint P) { return editorAt(SRV->GetRVFooter())(P); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    TCustomViroZereEdit* focused = road.Place();
    ASSERT_NE(focused, nullptr);
    for (const TMenuKeys keys : {MenuKey, ShiftF10}) {
      SCOPED_TRACE(keys == MenuKey ? "the menu key" : "Shift+F10");
      const std::optional<TPoint> shown = MenuKeysIn(focused, keys);
      ASSERT_TRUE(shown.has_value()) << "no menu showed";
      const TPoint p = *shown;
      int page = 0;
      const bool onPage = SRV->Pages.GetPageAt(p.X, p.Y, page) && page >= 1;
      EXPECT_TRUE(onPage) << "the menu showed off the pages, at " << p.X << "," << p.Y;
      // Just above the menu's corner: the caret's line, in the text worked in.
      EXPECT_TRUE(road.InText(TPoint(p.X, p.Y - 2))) << "the menu showed at " << p.X << "," << p.Y;
      if (focused == main) {
        mainPoint = p;
        EXPECT_EQ(p, TPoint(SRV->GetCaretRect().Left, SRV->GetCaretRect().Bottom)) << "not at the caret drawn";
      }
    }
    // F10 alone or with Ctrl as well asks for no menu.
    for (const TMenuKeys keys : {F10Alone, CtrlShiftF10})
      EXPECT_FALSE(MenuKeysIn(focused, keys).has_value()) << (keys == F10Alone ? "F10" : "Ctrl+Shift+F10");
    SRV->StartEditing(srvrveMain);
  }
}

// A right click opens the menu at the point pressed on the view (it opened up and to the left of
// it, at the point's place in the editor's own coordinates), on any page, the view scrolled or
// not.
TEST_F(KeyboardMenuOnPages, ARightClickOpensTheMenuWhereThePointerIs) {
  std::optional<TPoint> shown;
  TPopupMenu::ShowHook = [&](TPopupMenu&, TPoint P) {
    shown = P;
    return -1;
  };
  const TRect c = SRV->GetSRVClientRect();
  for (const int scroll : {0, 3}) {
    SRV->SetVScrollPos(SRV->GetVSmallStep() * scroll);
    ProcessMessages(20);
    const TRect page = SRV->Pages.GetPageClientRect(1);
    const TPoint at(c.Left + page.Left + SRV->Pages.GetLeftMarginPix(1) + 40, c.Top + page.Top + 130);
    shown.reset();
    SRV->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(at.X, at.Y));
    SRV->Perform(WM_RBUTTONUP, 0, MakeLParam(at.X, at.Y));
    ASSERT_TRUE(shown.has_value()) << "no menu, scrolled by " << scroll;
    TPoint expected = at;
    ::ClientToScreen(SRV->GetHandle(), &expected);
    EXPECT_EQ(*shown, expected) << "scrolled by " << scroll;
  }
  TPopupMenu::ShowHook = nullptr;
}

}  // namespace
