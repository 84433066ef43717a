// The main window's commands: the actions of the menus and tool bars, the seven tool bars in
// their strip with the saved band layout, the main menu and the other menus, the boxes of the
// tool bars, the icon sets, the localizing, and the Tools and Help menus.
#include <algorithm>
#include <map>

#include "app/MainForm.h"
#include "app/MainFormCommandTables.h"
#include "app/uSettings.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/FontData.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Widgets.h"
#include "spelling/RVHunSpell.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAColorActions.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAInsertActions.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAPageLayout.h"
#include "ui/actions/RVAParaActions.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/RVAPopupMenu.h"
#include "ui/actions/RVASeqActions.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/RVATableProps.h"
#include "ui/actions/RVATableSort.h"
#include "ui/actions/SRVActions.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/companions/RVRuler.h"
#include "ui/companions/SRVImages.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SRVToolWindow.h"
#include "ui/companions/SclRVRuler.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"
#include "ui/texts/SRVALocalize.h"

namespace {

// Zoom box entries before the two localized ones.
const char16_t* const ZoomItems[] = {u"25", u"50", u"75", u"100", u"150", u"200", u"500"};
// The zoom box's width at the least; wider where a language's entries need it.
constexpr int ZoomBoxWidth = 120;

}  // namespace

// The map is keyed by the address of the class record, so the lookup needs no name comparison. It
// answers null for a class that CommandOf has not registered yet, and callers here test for that
// before using the result.
TCustomAction* TMainForm::FindCommand(const TClassInfo& Class) const {
  auto it = FCommands.find(&Class);
  return it == FCommands.end() ? nullptr : it->second;
}

// The map can't be searched by name, so this walks the registered commands and compares class
// names. The match is exact, and a name with no registered command gives null.
TCustomAction* TMainForm::FindCommand(const UnicodeString& ClassName) const {
  for (const auto& [cls, a] : FCommands)
    if (cls->ClassName == ClassName) return a;
  return nullptr;
}

// Gives the window's one action for a record's class, making it on the first call and returning
// the registered one after that. An action the window already holds is adopted instead of made, so
// a class never gets a second action through here. Null means the factory made nothing; nothing is
// registered then, and a later call tries again.
TCustomAction* TMainForm::CommandOf(const TCommandRecord& Record) {
  const TClassInfo& cls = Record.Class();
  // A class that is already registered returns here, before the shortcut step. If two records
  // named the same class, the second one's key would therefore have no effect.
  if (TCustomAction* a = FindCommand(cls)) return a;
  // The comparison below is by exact class record: an action of a derived class would not be
  // adopted in place of its base. Members that are still null are passed over.
  TCustomAction* a = nullptr;
  // The file commands the window made itself.
  for (TCustomAction* own : std::initializer_list<TCustomAction*>{rvActionNew1, rvActionOpen1, rvActionSave1,
                                                                  rvActionSaveAs1, rvActionExport1, srvActionPrint1,
                                                                  srvActionQuickPrint1, srvActionThumbnails1})
    if (own && &own->ClassInfo() == &cls) a = own;
  if (!a) {
    a = Record.Make(this);
    if (!a) return nullptr;
    // Actions that don't derive from TrvCustomAction have no control panel to set and go without.
    // An adopted action skips this and the action list step, since both belong to making a new
    // one.
    if (auto* rva = dynamic_cast<TrvCustomAction*>(a)) rva->SetControlPanel(RVAControlPanel1);
    a->SetActionList(ActionList1);
  }
  // A shortcut the action already has wins over the table's. Otherwise Ctrl is part of the key in
  // either case: a record with Key 'S' gives Ctrl+S, and with Shift set it gives Ctrl+Shift+S. Key
  // 0 leaves the action without one.
  if (Record.Key && !a->GetShortCut())
    a->SetShortCut(ShortCut(Record.Key, Record.Shift ? TShiftState{ssCtrl, ssShift} : TShiftState{ssCtrl}));
  // Registered last, once the action is set up, so FindCommand never hands out one that still
  // lacks its panel, list or shortcut.
  FCommands[&cls] = a;
  return a;
}

// Builds the window's command interface, and the order matters. The actions come first because the
// menus, bars and handlers look them up with FindCommand or Command. The boxes and popup menus
// must exist before CreateToolBars, which places the boxes and attaches pmPageFormat and
// pmFakeDropDown to buttons. ConnectCommandHandlers comes last, as it attaches menus to the first
// editor and hands images to objects made in the earlier steps.
void TMainForm::CreateCommands() {
  CreateActions();
  // The commands take their texts in the interface's language and their icons before any button
  // or menu entry shows them: each text or icon a command takes later is handed on to all of those.
  UseLanguage(StartLanguage(ProgramSettings().fLanguage));
  LocalizeFormActions(this);
  // This gives the commands their own icons. The image lists follow at the end, when
  // ConnectCommandHandlers calls ApplyIconSet and the boxes and tool window that take them exist.
  ApplyCommandIcons(ProgramSettings().fIconStyle);
  CreateCommandBoxes();
  CreateCommandMenus();
  CreateToolBars();
  CreateMainMenu();
  CreateStatusBar();
  ConnectCommandHandlers();
}

void TMainForm::CreateActions() {
  // Every command of the window, once: those of the bars and menus, and those the window runs
  // itself (the layouts of the page view's bar).
  for (const TCommandRecord& r : CommandRecords()) CommandOf(r);
}

// Makes the boxes without placing them; CreateToolBars puts them on the bars by name. The words in
// the zoom and units lists are starting texts that Localize replaces, so the order of the entries
// is what the rest of the code may rely on, not their wording.
void TMainForm::CreateCommandBoxes() {
  cmbStyles = new TRVStyleTemplateComboBox(this);
  cmbStyles->SetControlPanel(RVAControlPanel1);
  cmbFont = new TWidgetComboBox(this, wcsDropDown);
  // The families are listed when the box is first used: the closed box shows the caret's font.
  cmbFont->SetItemsOnDemand([] {
    std::vector<UnicodeString> names;
    for (const TFontFamilyEntry& f : EnumFontFamiliesForCharset(u"", DEFAULT_CHARSET)) names.push_back(f.Family);
    return names;
  });
  cmbFont->SetDropDownCount(20);
  cmbFont->OnClick = [this](TObject*) { cmbFontClick(); };
  cmbFontSize = new TWidgetComboBox(this, wcsDropDown);
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) cmbFontSize->AddItem(IntToStr(s));
  cmbFontSize->OnClick = [this](TObject*) { cmbFontSizeClick(); };
  cmbZoom = new TWidgetComboBox(this, wcsDropDownList);
  // The order is fixed: entries 0 to 6 are the percentages, 7 is the page width and 8 the full
  // page. The zoom box rules read the last two by their distance from the end, so a new percentage
  // can be added to ZoomItems, but nothing may follow these two.
  for (const char16_t* z : ZoomItems) cmbZoom->AddItem(z);
  cmbZoom->AddItem(u"Page Width");
  cmbZoom->AddItem(u"Full Page");
  cmbZoom->OnClick = [this](TObject* Sender) { cmbZoomChange(Sender); };
  cmbUnits = new TWidgetComboBox(this, wcsDropDownList);
  // The position of a unit in this list is its number in the editor's units type: BindCommandBoxes
  // selects an entry by casting GetUnitsProgram to an index. Reordering the names would show the
  // wrong unit.
  for (const char16_t* u : {u"inch", u"cm", u"mm", u"picas", u"pixels", u"points"}) cmbUnits->AddItem(u);
  cmbUnits->OnClick = [this](TObject* Sender) { cmbUnitsClick(Sender); };
}

// Makes the popup menus, the search tool window and the find dialog. The handlers look at
// ActiveEditor or call a method of the window when they run, so one menu serves whichever document
// is active at that moment.
void TMainForm::CreateCommandMenus() {
  // Localize renames entries of this menu by position: 0 to 6 are the percentages, 7 is the
  // separator, 8 the full page and 9 the page width. The last two stand the other way round in the
  // zoom box. Adding or moving an entry means changing the positions there too.
  pmZoom = new TPopupMenu(this);
  for (int z : {25, 50, 75, 100, 150, 200, 500})
    pmZoom->Add(IntToStr(z) + u"%", [this, z](TObject*) {
      if (!ActiveEditor) return;
      // The percentage is set before the mode, so the switch to custom zoom finds the chosen value
      // in place and not the percentage used before.
      ActiveEditor->GetViewProperty()->SetZoomPercent(static_cast<float>(z));
      ActiveEditor->GetViewProperty()->SetZoomMode(rvzmCustom);
    });
  pmZoom->Add(u"-");
  pmZoom->Add(u"Full Page", [this](TObject*) {
    if (ActiveEditor) ActiveEditor->GetViewProperty()->SetZoomMode(rvzmFullPage);
  });
  pmZoom->Add(u"Page Width", [this](TObject*) {
    if (ActiveEditor) ActiveEditor->GetViewProperty()->SetZoomMode(rvzmPageWidth);
  });
  CreatePageFormatMenu();
  HintTableMenu = new TPopupMenu(this);
  // Its entries are made as it pops up, with the commands' captions in the language of that moment.
  HintTableMenu->OnPopup = [this](TObject*) {
    // Without clearing, each opening would add the same entries again below the old ones.
    HintTableMenu->Clear();
    for (TCustomAction* a :
         std::initializer_list<TCustomAction*>{Command<TrvActionInsertCaption>(), Command<TrvActionTableDeleteTable>(),
                                               Command<TrvActionTableProperties>()})
      if (a) HintTableMenu->Add(a->GetCaption(), [a](TObject*) { a->Execute(); });
  };
  // One menu is shared by the tool buttons with a drop-down arrow. Its content depends on the
  // button, which CreateToolBars arranges to have noted in FDropDownButton, and
  // pmFakeDropDownPopup runs as the menu opens.
  pmFakeDropDown = new TPopupMenu(this);
  pmFakeDropDown->OnPopup = [this](TObject* Sender) { pmFakeDropDownPopup(Sender); };
  RVAPopupMenu1 = new TRVAPopupMenu(this);
  RVAPopupMenu1->SetActionList(ActionList1);
  RVAPopupMenu1->SetControlPanel(RVAControlPanel1);
  RVAPopupMenu1->OnLiveSpellGetSuggestions = [this](TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit,
                                                    const UnicodeString& Word, int StyleNo, TStrings* Suggestions) {
    RVAPopupMenu1LiveSpellGetSuggestions(Sender, Edit, Word, StyleNo, Suggestions);
  };
  RVAPopupMenu1->OnLiveSpellIgnoreAll = [this](TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit,
                                               const UnicodeString& Word, int StyleNo) {
    RVAPopupMenu1LiveSpellIgnoreAll(Sender, Edit, Word, StyleNo);
  };
  RVAPopupMenu1->OnLiveSpellAdd = [this](TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit, const UnicodeString& Word,
                                         int StyleNo) { RVAPopupMenu1LiveSpellAdd(Sender, Edit, Word, StyleNo); };
  srvtwSearch = new TSRVToolWindow(this);
  srvtwSearch->OnClickButton = [this](TObject* Sender, TSRVToolButton* Button) {
    srvtwSearchClickButton(Sender, Button);
  };
  fd = new TrvaFindDialog(this);
  fd->Language = RVAControlPanel1;
  fd->OnFind = [this](TObject* Sender) { fdFind(Sender); };
}

// Makes one action per page format and a menu of them, followed by a separator and the page setup
// command. These actions are kept in PageFormatActions and not in FCommands, which holds a single
// action per class while here six share one. RefreshPageFormatMenu depends on the menu having the
// same order as PageFormatActions.
void TMainForm::CreatePageFormatMenu() {
  pmPageFormat = new TPopupMenu(this);
  const struct {
    TSRVPageFormat Format;
    int Width, Height;  // millimetres, for the custom format
  } formats[] = {{srvfmA4, 0, 0},     {srvfmA5, 0, 0},    {srvfmA6, 0, 0},
                 {srvfmLetter, 0, 0}, {srvfmLegal, 0, 0}, {srvfmCustom, 80, 100}};
  for (const auto& f : formats) {
    auto* a = new TsrvActionPageFormat(this);
    a->SetControlPanel(RVAControlPanel1);
    a->SetActionList(ActionList1);
    // The sizes in the table count for the custom format alone; the zeros of the others are never
    // read. The units are set ahead of the numbers so that 80 and 100 are given as millimetres.
    if (f.Format == srvfmCustom) {
      a->SetUnits(rvuMillimeters);
      a->SetPageWidth(f.Width);
      a->SetPageHeight(f.Height);
    }
    a->SetPageFormat(f.Format);
    PageFormatActions.push_back(a);
  }
  // The captions given here are provisional: RefreshPageFormatMenu reads them again whenever the
  // menu opens, so a language chosen later needs no rebuilding of the menu.
  for (TCustomAction* a : PageFormatActions) pmPageFormat->Add(a->GetCaption(), [a](TObject*) { a->Execute(); });
  pmPageFormat->Add(u"-");
  if (TCustomAction* setup = Command<TsrvActionPageSetup>())
    pmPageFormat->Add(setup->GetCaption(), [setup](TObject*) { setup->Execute(); });
  pmPageFormat->OnPopup = [this](TObject*) { RefreshPageFormatMenu(); };
}

// Turns the tool bar tables into bars, one band each in table order. A table entry whose command
// or box is unknown is left out without stopping the rest of its bar. The saved arrangement is not
// applied here; that is RestoreBandLayout's part.
void TMainForm::CreateToolBars() {
  CoolBar1 = new TCoolBar(this);
  CoolBar1->SetName(u"CoolBar1");
  // The addresses of the window's members, so that the loop can fill ToolBar1 to ToolBar7 by
  // index. The tables must not hold more bars than this array, since the index is not checked
  // against it.
  TToolBar** bars[] = {&ToolBar1, &ToolBar2, &ToolBar3, &ToolBar4, &ToolBar5, &ToolBar6, &ToolBar7};
  // The boxes the tables name, with their widths. The size box shows a half size whole in its font
  // in either separator ("72,5", "72.5").
  const int sizeWidth = std::max(cmbFontSize->WidthToShow(u"72,5"), cmbFontSize->WidthToShow(u"72.5"));
  // The map copies the box pointers at this point, so the boxes must have been created before. The
  // keys are the names used by the ckControl entries of the tables.
  const std::map<UnicodeString, std::pair<TWidgetEditBase*, int>> boxes = {{u"cmbStyles", {cmbStyles, 150}},
                                                                           {u"cmbFont", {cmbFont, 160}},
                                                                           {u"cmbFontSize", {cmbFontSize, sizeWidth}},
                                                                           {u"cmbZoom", {cmbZoom, ZoomBoxWidth}},
                                                                           {u"cmbUnits", {cmbUnits, 110}}};
  const auto& tables = MainToolBarTables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TToolBarTable& t = tables[i];
    auto* bar = new TToolBar(this);
    *bars[i] = bar;
    // The name and the tag work as a pair in the saved layout: WMSaveBandLayout writes the tag,
    // and RestoreBandLayout looks for "ToolBar" with that number plus one. A layout comes back as
    // saved only if the tag is one less than the number in the name, such as tag 2 for "ToolBar3".
    bar->SetName(t.Name);
    bar->SetTag(t.Tag);
    bar->SetCaption(GetRVAProgramMessage(t.Caption, RVAControlPanel1));
    for (const TCmdEntry& e : t.Items) {
      if (e.Kind == ckSeparator) {
        bar->AddSeparator();
      } else if (e.Kind == ckAction) {
        TCustomAction* a = FindCommand(e.Class());
        if (!a) continue;
        TToolButton& b = bar->AddButton(a, e.DropDown ? tbsDropDown : tbsButton);
        if (e.DropDown) {
          // The shared menu can't tell by itself which arrow opened it, so the button is noted in
          // FDropDownButton as it drops.
          b.DropDownMenu = pmFakeDropDown;
          b.OnDropDown = [this](TToolButton* Button) { FDropDownButton = Button; };
        }
      } else if (e.Kind == ckControl) {
        // A name found in the map is a box with its width. The page size button is not a box and
        // is made on the spot. A name that is neither adds nothing.
        if (auto box = boxes.find(e.Name); box != boxes.end()) {
          bar->AddControl(box->second.first, box->second.second);
        } else if (UnicodeString(e.Name) == u"btnPageFormat") {
          // The text stands until Localize sets the caption and hint in the interface's language.
          // The pointer is kept for that and for the click handler below.
          btnPageFormat = &bar->AddTextButton(u"Page Size");
          btnPageFormat->Name = u"btnPageFormat";
          btnPageFormat->DropDownMenu = pmPageFormat;
          // A click on the button's text opens the same menu as its arrow, as the button has no
          // command of its own to run.
          btnPageFormat->OnClick = [this](TObject*) { btnPageFormat->DropDownClick(); };
        }
      }
    }
    CoolBar1->AddBand(bar);
  }
  CoolBar1->OnMouseUp = [this](TObject* Sender, TMouseButton) { CoolBar1MouseUp(Sender); };
  CoolBar1->SetWindow(this);
}

// Builds the menu from a flat table by keeping a stack of open submenus: ckSubmenu adds an entry
// and makes it the current parent, ckEnd returns to the one before. The sequence submenu A,
// action, submenu B, action, end, end gives A holding an action and B, with the second action
// inside B.
void TMainForm::CreateMainMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName(u"MainMenu1");
  // What the entries of their own do.
  const std::map<UnicodeString, void (TMainForm::*)(TObject*)> fixed = {
      {u"SpellCheck1", &TMainForm::SpellCheck1Click},
      {u"Config1", &TMainForm::Config1Click},
      {u"mitHelpContents", &TMainForm::HelpContentsClick},
      {u"mitCheckUpdates", &TMainForm::CheckUpdatesClick},
      {u"mitAbout", &TMainForm::AboutClick}};
  // The bottom of the stack is the menu's root and must stay there, so the table needs exactly one
  // ckEnd for each ckSubmenu; one too many would leave no parent for the next entry. While a
  // submenu is open nothing is added to its parent, so the pointers on the stack are not disturbed
  // by additions beside them.
  std::vector<TMenuEntry*> stack{&MainMenu1->Items()};
  for (const TCmdEntry& e : MainMenuTable()) {
    TMenuEntry& top = *stack.back();
    switch (e.Kind) {
      case ckSubmenu: {
        TMenuEntry& sub = top.Add(CmdEntryCaption(e, RVAControlPanel1));
        // The name is what LocalizeMenuEntry later uses to find the table entry again and renew
        // the caption. An entry without it would keep its first language.
        sub.Name = e.Name;
        sub.Tag = e.Msg;
        stack.push_back(&sub);
        break;
      }
      case ckEnd: stack.pop_back(); break;
      case ckSeparator: top.AddSeparator(); break;
      case ckAction:
        // A command that could not be made has no entry at all, instead of one that does nothing.
        if (TCustomAction* a = FindCommand(e.Class())) top.AddAction(a);
        break;
      case ckFixed: {
        const UnicodeString name = e.Name;
        const auto handler = fixed.find(name);
        // The handler is looked up now and copied into the entry's function, because the map is
        // local and gone by the time the entry is chosen. A name missing from the map gives null;
        // mitExit is such a name and is handled separately by closing the window.
        const auto run = handler == fixed.end() ? nullptr : handler->second;
        TMenuEntry& item = top.Add(CmdEntryCaption(e, RVAControlPanel1), [this, name, run](TObject* Sender) {
          if (name == u"mitExit")
            Close();
          else if (run)
            (this->*run)(Sender);
        });
        item.Name = name;
        break;
      }
      default: break;
    }
  }
  MainMenu1->SetWindow(this);
}

// Makes seven panels, numbered 0 to 6: five with the widths listed below, then two of 96 with
// their text at the right. Code that writes to a panel by number depends on this order.
void TMainForm::CreateStatusBar() {
  stat1 = new TStatusBar(this);
  stat1->SetName(u"stat1");
  for (int w : {100, 80, 64, 64, 64}) stat1->AddPanel(w);
  stat1->AddPanel(96, taRightJustify);
  stat1->AddPanel(96, taRightJustify);
  stat1->SetWindow(this);
  stat1->OnHint = [this](const UnicodeString& Hint) {
    // The text is stored first because ShowHintInStatusBar is given only the window, not the hint.
    ApplicationHint = Hint;
    ShowHintInStatusBar(this);
  };
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->SetStatusBar(stat1);
  // The commands' shortcuts work anywhere in the window.
  ActionList1->SetShortCutWindow(this);
}

// Attaches the window's methods to the events of objects made earlier. Commands that may be
// missing are tested for null, while the control panel, the rulers and the spelling object must
// exist. The first editor gets its menus and some handlers here; AssignCommandHandlers does the
// like for an editor it is given.
void TMainForm::ConnectCommandHandlers() {
  for (TrvActionCustomColor* c :
       std::initializer_list<TrvActionCustomColor*>{Command<TrvActionColor>(), Command<TrvActionParaColor>(),
                                                    Command<TrvActionFontColor>(), Command<TrvActionFontBackColor>()})
    if (c) {
      c->OnShowColorPicker = [this](TObject* Sender) { ColorPickerShown(Sender); };
      c->OnHideColorPicker = [this](TObject* Sender) { ColorPickerHidden(Sender); };
    }
  if (srvActionThumbnails1) {
    srvActionThumbnails1->PageScroll = SRVPageScroll1;
    // The saved state is set before OnExecuted is attached, so restoring it at the start can't be
    // taken for the user switching the thumbnails.
    srvActionThumbnails1->SetChecked(ProgramSettings().fThumbnails);
    srvActionThumbnails1->OnExecuted = [this](TObject* Sender) { srvActionThumbnails1Executed(Sender); };
  }
  RVAControlPanel1->OnViewChanged = [this](TBasicAction* Sender, TCustomViroZereEdit* Edit) {
    RVAControlPanel1ViewChanged(Sender, Edit);
  };
  RVAControlPanel1->OnMarginsChanged = [this](TBasicAction* Sender, TCustomViroZereEdit* Edit) {
    RVAControlPanel1MarginsChanged(Sender, Edit);
  };
  RVAControlPanel1->OnBackgroundChange = [this](TBasicAction* Sender, TCustomViroZereEdit* Edit) {
    RVAControlPanel1BackgroundChange(Sender, Edit);
  };
  // Both rulers report to one method, which can tell them apart by Sender.
  for (TSclRVRuler* r : {SclRVRuler1, SclRVRuler2})
    r->OnMarginDblClick = [this](TObject* Sender, TMarginType Margin) { SclRVRuler1MarginDblClick(Sender, Margin); };
  RVHunSpell1->OnSpellFormAction = [this](TObject* Sender, const TRVUnicodeString& AWord,
                                          const TRVUnicodeString& AReplaceTo, TRVHunSpellFormAction AAction) {
    RVHunSpell1SpellFormAction(Sender, AWord, AReplaceTo, AAction);
  };
  // The first editor: its own handlers, the simple smart popup, the icon set.
  if (SViroZereEdit1) {
    SViroZereEdit1->SetPopupMenu(RVAPopupMenu1);
    SViroZereEdit1->GetViewProperty()->ZoomMenu = pmZoom;
    if (TCustomViroZereEdit* inner = SViroZereEdit1->GetViroZereEdit())
      inner->GetSmartPopupProperties()->SetButtonType(rvsptSimple);
    // Through the setter: the control hands the handler on to its inner editors' workers.
    SViroZereEdit1->SetOnSpellingCheck(
        [this](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
          SViroZereEdit1SpellingCheck(Sender, Word, StyleNo, Misspelled);
        });
    SViroZereEdit1->OnChangeActiveEditor = [this](TObject* Sender, TCustomViroZereEdit* Editor) {
      SViroZereEdit1ChangeActiveEditor(Sender, Editor);
    };
    SViroZereEdit1->OnPageCountChanged = [this](TObject* Sender) { SViroZereEdit1CurrentPageChange(Sender); };
  }
  // Must follow everything above: it passes images to the style box, the search tool window and
  // the editors, and whatever does not exist yet is skipped by ChangeImages.
  ApplyIconSet(ProgramSettings().fIconStyle);
}

// Switches the whole window to an icon set: 1 is the second set, and any other number falls back
// to the first. The set objects own the image lists and ChangeImages passes on plain pointers, so
// a set must not be released while the window still shows it.
void TMainForm::ApplyIconSet(int IconSet) {
  // Each set's image lists are drawn when it is first chosen (the other one may never be); a set
  // once made stays, since the bands keep its lists.
  if (IconSet == 1 && !ImageSet2) ImageSet2 = std::make_unique<TdmSRVImages2>();
  if (IconSet != 1 && !ImageSet1) ImageSet1 = std::make_unique<TdmSRVImages1>();
  TSRVImageSet* set =
      IconSet == 1 ? static_cast<TSRVImageSet*>(ImageSet2.get()) : static_cast<TSRVImageSet*>(ImageSet1.get());
  if (!set) return;
  // Two kinds of pictures change together: the commands' own icons here, used by bars and menus,
  // and the image lists below, used where a picture is chosen by index.
  ApplyCommandIcons(IconSet);
  ChangeImages(set->ilNormal.get(), set->ilDisabled.get(), set->ilMenuH.get(), set->ilMenuV.get(),
               set->ilSearchToolWin.get(), srvisFlat, set->SearchToolWinColor, set->SearchToolWinFontColor,
               set->SearchToolSelColor, set->SearchToolDownColor);
}

// Renews the captions by position, since entry i belongs to PageFormatActions[i]. The count checks
// keep it within the menu if it has fewer entries than expected.
void TMainForm::RefreshPageFormatMenu() {
  for (std::size_t i = 0; i < PageFormatActions.size() && static_cast<int>(i) < pmPageFormat->Count(); ++i) {
    // The action takes its text in the current language first; the caption read below would
    // otherwise still be the old one.
    PageFormatActions[i]->Localize();
    // A format's name is data ("A4", "Letter"): its "&" is shown, not taken as a mark.
    pmPageFormat->Items(static_cast<int>(i)).Caption = EscapeAccelerators(PageFormatActions[i]->GetCaption());
  }
  // One is added for the separator: with six formats at 0 to 5 and the separator at 6, the page
  // setup entry is at 7.
  const int setup = static_cast<int>(PageFormatActions.size()) + 1;
  if (TCustomAction* a = Command<TsrvActionPageSetup>(); a && setup < pmPageFormat->Count())
    pmPageFormat->Items(setup).Caption = a->GetCaption();
  // Done after the captions are replaced, because the new texts bring their own accelerator marks
  // or none and decide which entries still need one.
  AddMissingAccelerators(*pmPageFormat);
}

// Connects an editor to the window's methods. The methods carry the first editor's name but serve
// any editor passed here, and most get the one concerned as Sender. Calling it again for the same
// editor replaces the handlers instead of adding to them. Editor must not be null.
void TMainForm::AssignCommandHandlers(TSViroZereEdit* Editor) {
  Editor->OnCaretMove = [this](TObject* Sender) { SViroZereEdit1CaretMove(Sender); };
  Editor->OnCurrentPageChange = [this](TObject* Sender) { SViroZereEdit1CurrentPageChange(Sender); };
  Editor->OnHMenuClickButton = [this](TObject* Sender, TSRVToolButton* Button) {
    SViroZereEdit1HMenuClickButton(Sender, Button);
  };
  Editor->OnJump = [this](TObject* Sender, int id) { ViroZereEdit1_Jump(Sender, id); };
  Editor->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) {
    ViroZereEdit1_KeyDown(Sender, Key, Shift);
  };
  Editor->OnPageScrolled = [this](TObject* Sender) { SViroZereEdit1PageScrolled(Sender); };
  Editor->OnTableIconClick = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int PageNo) {
    SViroZereEdit1TableIconClick(Sender, Button, Shift, X, Y, PageNo);
  };
  Editor->OnVMenuClickButton = [this](TObject* Sender, TSRVToolButton* Button) {
    SViroZereEdit1VMenuClickButton(Sender, Button);
  };
  Editor->OnReadHyperlink = [this](TObject* Sender, const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
                                   TRVLoadFormat DocFormat, int& StyleNo, TRVUnicodeString& ItemTag,
                                   TRVUnicodeString& ItemName) {
    SViroZereEdit1ReadHyperlink(Sender, Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
  };
  Editor->OnZoomChanged = [this](TObject* Sender) { SViroZereEdit1ZoomChanged(Sender); };
  // A change of the zoom and a change of how it is viewed both lead to the same method, so the
  // zoom box follows either.
  Editor->OnZoomViewChanged = [this](TObject* Sender) { SViroZereEdit1ZoomChanged(Sender); };
  Editor->OnSmartPopupClick = [this](TObject* Sender, TObject* Button) {
    SViroZereEdit1SmartPopupClick(Sender, Button);
  };
  Editor->OnProgress = [this](TObject* Sender, TRVLongOperation Operation, TRVProgressStage Stage,
                              std::uint8_t PercentDone) {
    SViroZereEdit1Progress(Sender, Operation, Stage, PercentDone);
  };
  // Live spelling and the active inner editor in every tab, not only the first.
  // Through the setter: the control hands the handler on to its inner editors' workers.
  Editor->SetOnSpellingCheck([this](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
    SViroZereEdit1SpellingCheck(Sender, Word, StyleNo, Misspelled);
  });
  Editor->OnChangeActiveEditor = [this](TObject* Sender, TCustomViroZereEdit* Inner) {
    SViroZereEdit1ChangeActiveEditor(Sender, Inner);
  };
  Editor->OnPageCountChanged = [this](TObject* Sender) { SViroZereEdit1CurrentPageChange(Sender); };
  // The menus may not exist yet when an early editor is connected. The first editor gets them
  // later from ConnectCommandHandlers, so nothing is lost for it.
  if (RVAPopupMenu1) Editor->SetPopupMenu(RVAPopupMenu1);
  if (pmZoom) Editor->GetViewProperty()->ZoomMenu = pmZoom;
}

// Points the style box and the style inspector at the active editor and makes the other boxes show
// its values. It has to run again when another editor becomes active, or the boxes would go on
// showing and changing the former one. Without an active editor they stay as they are.
void TMainForm::BindCommandBoxes() {
  if (!ActiveEditor) return;
  if (cmbStyles) cmbStyles->SetEditor(ActiveEditor);
  if (auto* si = Command<TrvActionStyleInspector>()) si->SetControl(ActiveEditor);
  // The record of what the font boxes show belongs to the previous editor. It is reset before
  // UpdateFontBoxes so that its values are not taken as already shown for this one.
  FFontBoxesShown = TFontBoxesShown();
  UpdateFontBoxes();
  SViroZereEdit1ZoomChanged(ActiveEditor);
  // The unit's number is used directly as the index, which holds as long as CreateCommandBoxes
  // lists the units in that order. While UpdatingCombos is set the selection is left alone.
  if (cmbUnits && !UpdatingCombos) cmbUnits->SetItemIndex(static_cast<int>(ActiveEditor->GetUnitsProgram()));
}

// ---- band layout --------------------------------------------------------------------------------

void TMainForm::RestoreBandLayout() {
  // Applies the saved layout in two passes: first which bar stands in which band, then the widths
  // and styles. It needs the bands CreateToolBars made.
  if (!CoolBar1) return;
  TProgramSettings& p = ProgramSettings();
  const int n = CoolBar1->BandCount();
  for (int band = n - 1; band >= 0; --band) {
    // The saved number counts from 0 and the names from 1, so 2 means "ToolBar3". A number that
    // matches no bar leaves the band with the bar it has.
    const int order = p.ReadToolBarOrder(band);
    if (TToolBar* bar = CoolBar1->FindToolBar(u"ToolBar" + IntToStr(order + 1))) CoolBar1->SetBandToolBar(band, bar);
  }
  // Widths and styles are saved by band, not by bar, so they are set once the bars have their
  // final bands. Set in the first pass, they could be disturbed by a bar placed afterwards.
  for (int band = 0; band < n; ++band) {
    CoolBar1->SetBandWidth(band, p.ReadToolBarWidth(band));
    CoolBar1->SetBandStyle(band, p.ReadToolBarFlag(band));
  }
}

void TMainForm::CoolBar1MouseUp(TObject*) {
  // The strip raises this once the release that ended a move is handled, so the bars stand in
  // their new places: the layout is saved now.
  WMSaveBandLayout();
}

// Writes the layout in the form RestoreBandLayout reads: for each band the tag of its bar, its
// style and its width. If band 0 holds the bar with tag 3, order 3 is written for band 0, and the
// next start puts "ToolBar4" there.
void TMainForm::WMSaveBandLayout() {
  if (!CoolBar1) return;
  TProgramSettings& p = ProgramSettings();
  for (int band = 0; band < CoolBar1->BandCount(); ++band) {
    p.WriteToolBarOrder(band, CoolBar1->BandToolBar(band)->GetTag());
    p.WriteToolBarFlag(band, CoolBar1->BandStyle(band));
    p.WriteToolBarWidth(band, CoolBar1->BandWidth(band));
  }
}

// ---- icon sets ----------------------------------------------------------------------------------

// The disabled list is not read: the bars grey a disabled command's icon themselves.
void TMainForm::ChangeImages(TCustomImageList* ilNormal, [[maybe_unused]] TCustomImageList* ilDisabled,
                             TCustomImageList* ilMenuH, TCustomImageList* ilMenuV, TCustomImageList* ilSearchToolWin,
                             int IconStyle, TColor SearchToolWinColor, TColor SearchToolWinFontColor,
                             TColor SearchToolSelColor, TColor SearchToolDownColor) {
  // The commands the image lists hold a picture for (the smart popup and the style dialog show
  // it by its index); the bars' and menus' icons are the commands' icons (ApplyCommandIcons).
  if (ilNormal)
    for (const TCommandRecord& r : CommandRecords())
      if (TCustomAction* a = FindCommand(r.Class()); a && r.Glyph >= 0 && r.Glyph < ilNormal->Count())
        a->SetImageIndex(r.Glyph);
  if (auto* si = Command<TrvActionStyleInspector>()) si->SetImages(ilNormal);
  if (cmbStyles) cmbStyles->SetImages(ilNormal);
  // The first editor may or may not be in the list of open ones. It is added to a copy if missing,
  // so it gets the images exactly once and Editors itself stays unchanged.
  std::vector<TSViroZereEdit*> editors = Editors;
  if (SViroZereEdit1 && std::find(editors.begin(), editors.end(), SViroZereEdit1) == editors.end())
    editors.push_back(SViroZereEdit1);
  for (TSViroZereEdit* e : editors) {
    // Through the editor's bar settings, which the bars mirror.
    for (TSRVCustomPropertyTB* menu : {static_cast<TSRVCustomPropertyTB*>(e->GetMenuHorizontal()),
                                       static_cast<TSRVCustomPropertyTB*>(e->GetMenuVertical())}) {
      if (!menu) continue;
      // The two bars differ in their list alone, as their pictures are made for different
      // directions; the colours are common to both.
      menu->SetImageList(menu == e->GetMenuHorizontal() ? ilMenuH : ilMenuV);
      menu->SetColor(SearchToolWinColor);
      menu->SetColorSelect(SearchToolSelColor);
      menu->SetColorDown(SearchToolDownColor);
    }
    e->GetViewProperty()->SetIconStyle(static_cast<TSRVIconStyle>(IconStyle));
    // The smart popup shows a command's picture by its index in this list, which is the index set
    // from Glyph above. It must be the same list for the index to fit.
    if (TCustomViroZereEdit* inner = e->GetViroZereEdit()) inner->GetSmartPopupProperties()->SetImageList(ilNormal);
  }
  if (srvtwSearch) {
    srvtwSearch->SetImageList(ilSearchToolWin);
    srvtwSearch->Color = SearchToolWinColor;
    srvtwSearch->ColorSelect = SearchToolSelColor;
    srvtwSearch->ColorDown = SearchToolDownColor;
    srvtwSearch->HintFont.SetColor(SearchToolWinFontColor);
  }
  // Kept for later use by the window. It is a plain pointer into the image set, which ApplyIconSet
  // keeps once made.
  FSmartPopupImages = ilNormal;
}

// ---- localizing ---------------------------------------------------------------------------------

namespace {

// Removes accelerator marks from a menu text so it can serve as a hint. A single "&" is dropped
// and a doubled one becomes one visible sign: "&Page && Text" gives "Page & Text". A lone "&" at
// the end is dropped as well.
UnicodeString WithoutAccelerator(const UnicodeString& s) {
  UnicodeString r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        r += u'&';
        ++i;
      }
      continue;
    }
    r += s[i];
  }
  return r;
}

}  // namespace

void TMainForm::Localize() {
  // Also while the window is shown (a language chosen in the options form): it changes in place.
  // Fonts cover every script through the toolkit's font fallback: nothing to switch here.
  LocalizeFormActions(this);
  LocalizeUntitledDocuments();
  if (SclRVRuler1) LocalizeRVRuler(SclRVRuler1, RVAControlPanel1);
  if (SclRVRuler2) LocalizeRVRuler(SclRVRuler2, RVAControlPanel1);
  // As in ChangeImages, the first editor is added to a copy if it is not among the open ones, so
  // it is localized once either way.
  std::vector<TSViroZereEdit*> editors = Editors;
  if (SViroZereEdit1 && std::find(editors.begin(), editors.end(), SViroZereEdit1) == editors.end())
    editors.push_back(SViroZereEdit1);
  for (TSViroZereEdit* e : editors) {
    LocalizeSViroZereEdit(e, RVAControlPanel1);
    // The horizontal bar may be missing or be of another class, and then its hints are left alone.
    // The three texts go by position to its first three buttons, which must stand in the order of
    // ids.
    if (auto* bar = e->GetMenuHorizontal() ? dynamic_cast<TSRVToolBar*>(e->GetMenuHorizontal()->ToolBar()) : nullptr) {
      const TSRVAMessageID ids[] = {srvam_act_PrintLayout, srvam_act_WebLayout, srvam_act_Draft};
      TSRVButtonCollection* buttons = bar->GetButtons();
      for (int i = 0; i < 3 && buttons && i < buttons->Count(); ++i)
        buttons->GetButton(i)->SetHint(WithoutAccelerator(GetSRVAMessage(ids[i], RVAControlPanel1)));
    }
  }
  if (srvtwSearch) LocalizeSRVToolWindow(srvtwSearch, RVAControlPanel1);
  if (MainMenu1) {
    // The root has no caption, so the walk starts with its entries; LocalizeMenuEntry goes down
    // from there by itself.
    for (int i = 0; i < MainMenu1->Items().Count(); ++i) LocalizeMenuEntry(MainMenu1->Items().Items(i));
  }
  // The bars' names, as the window's menu of bars lists them.
  if (CoolBar1) {
    // The bars are found by name and not by band, because the user may have moved them to other
    // bands.
    for (const TToolBarTable& t : MainToolBarTables())
      if (TToolBar* bar = CoolBar1->FindToolBar(t.Name))
        bar->SetCaption(GetRVAProgramMessage(t.Caption, RVAControlPanel1));
  }
  if (btnPageFormat) {
    const UnicodeString caption = GetSRVAMessage(srvam_menu_PageSize, RVAControlPanel1);
    btnPageFormat->SetCaption(caption);
    btnPageFormat->SetHint(WithoutAccelerator(caption));
  }
  if (cmbStyles) cmbStyles->Localize();
  if (cmbUnits) {
    // Clearing the list loses the selection, so its index is kept and set again. This works
    // because the translated names come back in the same number and order.
    const int sel = cmbUnits->GetItemIndex();
    TStringList names;
    for (int i = 0; i < cmbUnits->ItemCount(); ++i) names.Add(cmbUnits->ItemText(i));
    LocalizeRVAUnitsList(&names, RVAControlPanel1);
    cmbUnits->ClearItems();
    for (int i = 0; i < names.Count(); ++i) cmbUnits->AddItem(names.Get(i));
    cmbUnits->SetItemIndex(sel);
  }
  if (cmbZoom) {
    // The entries are rebuilt in the order CreateCommandBoxes used, so the kept index still means
    // the same zoom in the new language.
    const int sel = cmbZoom->GetItemIndex();
    cmbZoom->ClearItems();
    for (const char16_t* z : ZoomItems) cmbZoom->AddItem(z);
    cmbZoom->AddItem(GetRVAMessage(rvam_pp_PageWidth, RVAControlPanel1));
    cmbZoom->AddItem(GetRVAMessage(rvam_pp_FullPage, RVAControlPanel1));
    cmbZoom->SetItemIndex(sel);
    // As wide as its longest entry in this language needs ("По ширине страницы").
    int width = ZoomBoxWidth;
    // The search starts from the minimum and not from the present width, so the box can also
    // shrink again. With a minimum of 120, a longest entry needing 150 gives 150, and after a
    // change to a language needing 90 it is back at 120.
    for (int i = 0; i < cmbZoom->ItemCount(); ++i) width = std::max(width, cmbZoom->WidthToShow(cmbZoom->ItemText(i)));
    cmbZoom->SetWidth(width);
  }
  // Positions 8 and 9 follow the seven percentages and the separator. The count is checked first,
  // so a shorter menu is left as it is.
  if (pmZoom && pmZoom->Count() >= 10) {
    pmZoom->Items(8).Caption = GetRVAMessage(rvam_pp_FullPage, RVAControlPanel1);
    pmZoom->Items(9).Caption = GetRVAMessage(rvam_pp_PageWidth, RVAControlPanel1);
  }
  if (PageFormatActions.size() && pmPageFormat) RefreshPageFormatMenu();
  // These handlers normally run on events of the editor. They are called directly here so that
  // what they display is renewed at once, not at the next move of the caret or page.
  if (ActiveEditor) {
    SViroZereEdit1CurrentPageChange(ActiveEditor);
    SViroZereEdit1PageScrolled(ActiveEditor);
    SViroZereEdit1CaretMove(ActiveEditor);
  }
}

// Renews an entry and then everything below it. A name the table doesn't know leaves the caption
// unchanged, and the entries below are visited even when the entry itself has no name.
void TMainForm::LocalizeMenuEntry(TMenuEntry& Entry) {
  // The submenus and the entries of the window's own take their text from the table; the
  // commands' entries follow their commands.
  if (!Entry.Name.empty())
    if (const TCmdEntry* e = MainMenuEntryNamed(Entry.Name)) Entry.SetCaption(CmdEntryCaption(*e, RVAControlPanel1));
  for (int i = 0; i < Entry.Count(); ++i) LocalizeMenuEntry(Entry.Items(i));
}

// ---- Tools and Help -----------------------------------------------------------------------------

void TMainForm::Config1Click(TObject*) {
  if (!FServices.ShowConfigForm) return;
  // The option is read before the form opens, as the form may change it; comparing afterwards
  // shows whether the open documents need any work.
  const bool online = ProgramSettings().Spell.fOnline;
  // A change of the visual style closes the form with Abort: it comes back once the change is
  // painted.
  while (FServices.ShowConfigForm() == mrAbort) ProcessMessages();
  // Live spelling switched on checks the open documents; switched off, their marks go.
  if (online != ProgramSettings().Spell.fOnline)
    for (TSViroZereEdit* e : Editors) {
      // The new value decides, since this point is reached only after a change. Documents are
      // checked anew when it is on; when it is off, the marks left by earlier checks are cleared,
      // for editors that have an inner one.
      if (ProgramSettings().Spell.fOnline)
        StartLiveCheck(e->MainEditor());
      else if (TCustomViroZereEdit* inner = e->MainEditor())
        inner->ClearLiveSpellingResults();
    }
  // The interface's language or the spelling options may ask for other dictionaries now.
  SpellingLanguagesChanged();
}

// The forms and services come from outside the window as functions that may be unset. An entry
// whose function is unset simply does nothing, and the same holds for the two methods below.
void TMainForm::HelpContentsClick(TObject*) {
  if (FServices.OpenHelpPage) FServices.OpenHelpPage();
}

void TMainForm::CheckUpdatesClick(TObject*) {
  if (FServices.StartManualUpdateCheck) FServices.StartManualUpdateCheck();
}

void TMainForm::AboutClick(TObject*) {
  if (FServices.ShowAboutForm) FServices.ShowAboutForm();
}
