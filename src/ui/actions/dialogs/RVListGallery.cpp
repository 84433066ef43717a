/*
 * Offers seven bullet and seven numbered lists on two tabs, each after a None entry, and hands
 * back the chosen one. Templates holds the built-in lists; Shown holds what the user sees,
 * starting from the action's remembered edits and then taking in lists found around the selection
 * by InitStyles. GroupClick and NumberingChange keep the controls in step with the chosen entry,
 * and GetListStyle reads the result. Entry n is slot n - 1, and StyleIndices ties a slot to a
 * document list number.
 */
#include "ui/actions/dialogs/RVListGallery.h"

#include <cmath>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Pictures.h"
#include "ui/actions/dialogs/RVListGallery2.h"
#include "ui/actions/dialogs/RVListPreview.h"
#include "ui/actions/dialogs/RVParaListDlg.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVListGallery, TfrmRVBase)

namespace {
constexpr int PreviewWidth = 67, PreviewHeight = 93;

struct TBulletCode {
  const char16_t* Font;
  char16_t Code;
};
constexpr TBulletCode W(char16_t c) { return {u"Wingdings", c}; }
constexpr TBulletCode S(char16_t c) { return {u"Symbol", c}; }
constexpr TBulletCode Co{u"Courier New", u'o'};

// The gallery slot of a list style: its name "1".."7", any other name the last slot.
int SlotOfName(const UnicodeString& Name) {
  if (Name.size() == 1 && Name[0] >= u'1' && Name[0] <= u'7') return Name[0] - u'1';
  return 6;
}

// Indents are written for a step of 24 and scaled to the step asked for: 72 with a step of 36
// gives 72 * 36 / 24 = 108, rounded to a whole unit.
TRVStyleLength Scaled(int v, TRVStyleLength Step) {
  return static_cast<TRVStyleLength>(std::lround(v * static_cast<double>(Step) / 24.0));
}
}  // namespace

// Rebuilds the seven built-in lists of one page, bullets for page 0 and numbering for page 1. They
// are named "1" to "7" in slot order, the names SlotOfName reads back, so a list that keeps its
// name can return to its slot.
void TfrmRVListGallery::MakeTemplates(TRVStyle& Sheet, int Page, TRVStyleLength Step) {
  TRVListInfos* lists = Sheet.ListStyles();
  lists->Clear();
  if (Step == 0) Step = 24;
  // The text stands one step further in than the marker: with a step of 24, level 1 has its marker
  // at 48 and its text at 72.
  auto standard = [Step](TRVListLevel* L, int i) {
    L->FirstIndent = 0;
    L->LeftIndent = Scaled(24 + 48 * i, Step);
    L->MarkerIndent = Scaled(48 * i, Step);
  };
  // Here later lines go back under the marker, and FirstIndent moves only the first line in by one
  // step.
  auto hanging = [Step](TRVListLevel* L, int i) {
    L->FirstIndent = Scaled(24, Step);
    L->LeftIndent = Scaled(48 * i, Step);
    L->MarkerIndent = Scaled(48 * i, Step);
  };
  if (Page == 0) {
    const TBulletCode t3[9] = {W(0x71), W(0xA7), S(0xB7), Co, W(0xA7), S(0xB7), Co, W(0xA7), S(0xB7)};
    std::array<std::array<TBulletCode, 9>, 7> codes{};
    codes[0] = {W(0x76), W(0x77), W(0xA7), S(0xB7), W(0xAD), W(0x77), W(0xA7), S(0xB7), S(0xA8)};
    codes[1] = {S(0xB7), Co, W(0xA7), S(0xB7), Co, W(0xA7), S(0xB7), Co, W(0xA7)};
    for (int k = 2; k < 5; ++k)
      for (int i = 0; i < 9; ++i) codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = t3[i];
    codes[3][0] = W(0xA4);
    codes[4][0] = W(0x77);
    codes[4][6] = {u"Courier", u'o'};
    // Square and arrow bullets stand for the two picture entries.
    for (int i = 0; i < 9; ++i) {
      codes[5][static_cast<std::size_t>(i)] = W(0x6E);
      codes[6][static_cast<std::size_t>(i)] = W(0xD8);
    }
    for (int k = 0; k < 7; ++k) {
      TRVListInfo* list = lists->Add();
      list->StyleName = IntToStr(k + 1);
      list->OneLevelPreview = true;
      list->Standard = false;
      // Slot 5 has three levels and slot 6 eight, so code walking the levels can't count on nine.
      const int count = k == 5 ? 3 : k == 6 ? 8 : 9;
      for (int i = 0; i < count; ++i) {
        TRVListLevel* L = list->Levels()->Add();
        standard(L, i);
        const TBulletCode& c = codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        L->ListType = rvlstBullet;
        L->FormatString = UnicodeString(1, c.Code);
        L->GetFont()->Name = c.Font;
        // Codes for the symbol fonts are positions in the font rather than letters, hence the
        // symbol charset; the prefix test takes in both Courier fonts, whose bullet is a plain
        // letter o.
        L->GetFont()->Charset = UnicodeString(c.Font).find(u"Courier") == 0 ? ANSI_CHARSET : SYMBOL_CHARSET;
        L->GetFont()->SetSize(12);
      }
    }
    return;
  }
  auto counter = [](int n) { return u"%" + IntToStr(n) + u":s"; };
  for (int k = 0; k < 7; ++k) {
    TRVListInfo* list = lists->Add();
    list->StyleName = IntToStr(k + 1);
    list->Standard = false;
    list->OneLevelPreview = k == 1 || k == 2 || k == 5 || k == 6;
    for (int i = 0; i < 9; ++i) {
      TRVListLevel* L = list->Levels()->Add();
      L->GetFont()->SetSize(10);
      L->ListType = rvlstDecimal;
      if (k == 2 || k == 4)
        hanging(L, i);
      else
        standard(L, i);
      const TRVListType abc[3] = {rvlstDecimal, rvlstLowerAlpha, rvlstLowerRoman};
      switch (k) {
        case 0:
          L->FormatString.clear();
          // The number carries the levels above it: for level 2 the format becomes
          // "%0:s.%1:s.%2:s.".
          for (int n = 0; n <= i; ++n) L->FormatString += counter(n) + u".";
          break;
        case 1:
        case 2: L->FormatString = counter(i) + u"."; break;
        case 3:
          L->ListType = abc[i % 3];
          // Levels go in threes: the kind of number cycles within each three and the punctuation
          // changes between them. Level 4 is a lower-case letter in brackets, "(%4:s)".
          L->FormatString = i < 3 ? counter(i) + u")" : i < 6 ? u"(" + counter(i) + u")" : counter(i) + u".";
          break;
        case 4: {
          const TRVListType kinds[9] = {rvlstUpperRoman, rvlstUpperAlpha, rvlstDecimal,
                                        rvlstLowerAlpha, rvlstDecimal,    rvlstLowerAlpha,
                                        rvlstLowerRoman, rvlstLowerAlpha, rvlstLowerRoman};
          L->ListType = kinds[i];
          L->FormatString = i < 3 ? counter(i) + u"." : i == 3 ? counter(i) + u")" : u"(" + counter(i) + u")";
          break;
        }
        case 5:
          L->ListType = rvlstLowerAlpha;
          L->FormatString = counter(i) + u")";
          break;
        default: L->FormatString = counter(i) + u")"; break;
      }
    }
  }
}

TfrmRVListGallery::TfrmRVListGallery(TComponent* AOwner, TrvActionParaList* AAction, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AAction ? AAction->GetControlPanel() : nullptr, UseVCLThemeColors), FAction(AAction) {
  for (auto& a : StyleIndices) a.fill(-1);
  StartFromList.fill(-1);
  pc = new TDlgPageControl(this);
  Place(pc, 0, 0, 1, 2);
  SetRowStretch(0, 1);
  ts1 = pc->AddPage();
  ts2 = pc->AddPage();
  for (int page = 0; page < 2; ++page) {
    auto* rg = new TRVOfficeRadioGroup(this);
    rg->SetColumns(4);
    rg->TextAreaHeight = 0;
    rg->SetPreferredSize(4 * (PreviewWidth + 24), 2 * (PreviewHeight + 24));
    for (int i = 0; i < 8; ++i) rg->Items().Add();
    // The page is captured by value, since one loop body serves both groups. Entry 0 has no list
    // behind it and gets the None text centred on the window colour.
    rg->OnCustomDraw = [this, page](TObject*, int Index, TCanvas& Canvas, const TRect& R, bool& DoDefault) {
      DoDefault = false;
      if (Index == 0) {
        Canvas.Brush().SetColor(clWindow);
        Canvas.FillRect(R);
        const UnicodeString none = GetRVAMessage(rvam_lg_None, GetControlPanel());
        Canvas.Brush().SetStyle(bsClear);
        const TSize sz = Canvas.TextExtent(none);
        Canvas.TextOut(R.Left + (R.Width() - sz.cx) / 2, R.Top + (R.Height() - sz.cy) / 2, none);
        return;
      }
      if (TBitmap* b = Preview(page, Index)) Canvas.StretchDraw(R, b);
    };
    rg->OnClick = [this, page](TObject*) { GroupClick(page); };
    rg->OnDblClickItem = [this](TObject*) { btnOk->Click(); };
    (page == 0 ? rg1 : rg2) = rg;
    auto* edit = new TDlgButton(this);
    edit->SetEnabled(false);
    edit->OnClick = [this, page](TObject*) { Customize(page); };
    (page == 0 ? btnEdit1 : btnEdit2) = edit;
    TDlgTabSheet* ts = page == 0 ? ts1 : ts2;
    ts->Place(rg, 0, 0, 1, 3);
    ts->Place(edit, 1, 2);
  }
  cmbNumbering = new TDlgComboBox(this);
  seStartFrom = new TRVSpinEdit(this);
  seStartFrom->SetIntegerValue(true);
  seStartFrom->SetMinValue(0);
  seStartFrom->SetMaxValue(1000);
  seStartFrom->SetValue(1);
  seStartFrom->SetEnabled(false);
  ts2->Place(cmbNumbering, 1, 0);
  ts2->Place(seStartFrom, 1, 1);
  cmbNumbering->OnChange = [this](TObject*) { NumberingChange(); };
  btnReset = new TDlgButton(this);
  btnReset->SetEnabled(false);
  btnReset->OnClick = [this](TObject*) { Reset(); };
  Place(btnReset, 1, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  // A tab change can change whether Reset applies, and GroupClick sets that button for the active
  // page only.
  pc->OnChange = [this](TObject*) { GroupClick(ActivePage()); };

  // The built-in entries, and the entries as the user last left them.
  TRVAControlPanel* panel = GetControlPanel();
  const TRVStyleLength step = FAction ? FAction->IndentStep : 24;
  for (int page = 0; page < 2; ++page) {
    Templates[static_cast<std::size_t>(page)] = std::make_unique<TRVStyle>(nullptr);
    Templates[static_cast<std::size_t>(page)]->Units = panel->UnitsProgram;
    MakeTemplates(*Templates[static_cast<std::size_t>(page)], page, step);
    Shown[static_cast<std::size_t>(page)] = std::make_unique<TRVStyle>(nullptr);
    Shown[static_cast<std::size_t>(page)]->Units = panel->UnitsProgram;
    if (FAction) {
      // The action's copy is made from the built-in lists on first use and outlives this dialog,
      // which is how edits are remembered. Shown takes a copy of it in turn, so lists brought in
      // from a document are gone with the dialog.
      auto& modified = FAction->ModifiedTemplates[static_cast<std::size_t>(page)];
      if (!modified) {
        modified = std::make_unique<TRVStyle>(nullptr);
        modified->Units = panel->UnitsProgram;
        modified->ListStyles()->Assign(Templates[static_cast<std::size_t>(page)]->ListStyles());
      }
      Shown[static_cast<std::size_t>(page)]->ListStyles()->Assign(modified->ListStyles());
    } else {
      Shown[static_cast<std::size_t>(page)]->ListStyles()->Assign(
          Templates[static_cast<std::size_t>(page)]->ListStyles());
    }
  }
  FormCreate();
  // Previews are scaled up on dense screens but never down: 144 PPI gives 1.5, 72 PPI gives 1.
  FPreviewScale = std::max(1.0, GetCurrentPPI() / 96.0);
}

TfrmRVListGallery::~TfrmRVListGallery() = default;

void TfrmRVListGallery::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  auto msg = [panel](TRVAMessageID id) { return GetRVAMessage(id, panel); };
  SetFormCaption(msg(rvam_lg_Title));
  btnOk->SetCaption(msg(rvam_btn_OK));
  btnCancel->SetCaption(msg(rvam_btn_Cancel));
  ts1->SetCaption(msg(rvam_lg_BulletTab));
  ts2->SetCaption(msg(rvam_lg_NumTab));
  rg1->SetCaption(GetRVAMessagePadded(rvam_lg_BulletGB, panel));
  rg2->SetCaption(GetRVAMessagePadded(rvam_lg_NumGB, panel));
  btnEdit1->SetCaption(msg(rvam_lg_Customize));
  btnEdit2->SetCaption(msg(rvam_lg_Customize));
  btnReset->SetCaption(msg(rvam_lg_Reset));
}

// Renders a picture on first need and keeps it. The cache is indexed by entry, not slot, so code
// that changes a list in Shown must reset element slot + 1. The result is null for None.
TBitmap* TfrmRVListGallery::Preview(int Page, int Entry) {
  auto& cached = FPreviews[static_cast<std::size_t>(Page)][static_cast<std::size_t>(Entry)];
  if (!cached && Entry >= 1 && Entry <= 7) {
    TRVStyle* sheet = Shown[static_cast<std::size_t>(Page)].get();
    cached = RenderListPreview(PreviewWidth, PreviewHeight, sheet->ListStyles()->Items(Entry - 1), sheet, -1,
                               u"\u2014\u2014\u2014\u2014\u2014\u2014", FPreviewScale);
  }
  return cached.get();
}

int TfrmRVListGallery::ActivePage() const { return pc->GetActivePage() == ts2 ? 1 : 0; }

// Puts a document list into a slot of the page that fits its kind and reports where; Page and Slot
// are -1 when it can't be placed. A list already placed keeps its slot and the start first
// recorded for it, so the order of calls matters.
void TfrmRVListGallery::AddListToGallery(int ListNo, int StartFrom, int& Page, int& Slot) {
  Page = -1;
  Slot = -1;
  if (ListNo < 0 || !SourceRVStyle || ListNo >= SourceRVStyle->ListStyles()->Count()) return;
  TRVListInfo* list = SourceRVStyle->ListStyles()->Items(ListNo);
  const int page = list->HasNumbering() ? 1 : 0;
  auto& indices = StyleIndices[static_cast<std::size_t>(page)];
  for (int s = 0; s < 7; ++s)
    if (indices[static_cast<std::size_t>(s)] == ListNo) {
      Page = page;
      Slot = s;
      return;
    }
  int slot = SlotOfName(list->StyleName);
  // A list named "3" asks for slot 2. If another document list holds it, the search for a free
  // slot runs from 6 down; with all seven taken the list is left out.
  if (indices[static_cast<std::size_t>(slot)] >= 0) {
    slot = -1;
    for (int s = 6; s >= 0 && slot < 0; --s)
      if (indices[static_cast<std::size_t>(s)] < 0) slot = s;
    if (slot < 0) return;
  }
  indices[static_cast<std::size_t>(slot)] = ListNo;
  if (page == 1) StartFromList[static_cast<std::size_t>(slot)] = StartFrom;
  TRVListInfo* shown = Shown[static_cast<std::size_t>(page)]->ListStyles()->Items(slot);
  shown->Assign(list);
  // The shown sheet is in UnitsProgram; the copy comes in the document's units.
  shown->Levels()->ConvertToDifferentUnits(Shown[static_cast<std::size_t>(page)]->Units, SourceRVStyle);
  FPreviews[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot) + 1].reset();
  Page = page;
  Slot = slot;
}

// Collects the lists of the selected paragraphs and of one paragraph on either side, then opens
// the gallery on the list of the selection's last paragraph. SourceRVStyle has to be set first,
// because AddListToGallery reads the lists from it.
void TfrmRVListGallery::InitStyles(TCustomViroZereEdit* rve) {
  SourceRVStyle = rve->GetStyle();
  TCustomViroZereEdit* T = rve->GetTopLevelEditor();
  TCustomRVData* data = T->GetRVData();
  int s = 0, so = 0, e = 0, eo = 0;
  T->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
  if (s < 0 || e < 0) s = e = T->GetCurItemNo();
  // Gives a paragraph's list number, or -1 if there is no marker. start is a number only where the
  // marker sets one; -1 means the numbering runs on.
  auto listAt = [&](int paraStart, int& start) {
    int listNo = -1, level = 0;
    bool useStart = false;
    start = -1;
    if (data->GetListMarkerInfo(paraStart, listNo, level, start, useStart) < 0) return -1;
    if (!useStart) start = -1;
    return listNo;
  };
  int mainPage = 0, mainSlot = -1;
  if (s >= 0) {
    int first = s, last = e;
    data->ExpandToPara(s, e, first, last);
    int start = -1;
    const int lastPara = data->GetFirstParaItem(e);
    const int mainList = listAt(lastPara, start);
    // Added before the others, while the slots are free, so that it gets the slot its name asks
    // for and its own start is the one recorded.
    if (mainList >= 0) AddListToGallery(mainList, lastPara >= first ? start : -1, mainPage, mainSlot);
    int from = first, to = last;
    // The range grows by one item at each end, held within the document, and is then widened to
    // whole paragraphs. Lists first met above the selection get no start, so continuing is
    // preselected for them.
    data->ExpandToPara(std::max(first - 1, 0), std::min(last + 1, data->ItemCount() - 1), from, to);
    for (int i = from; i <= to; ++i)
      if (data->IsParaStart(i)) {
        const int listNo = listAt(i, start);
        int p = 0, slot = -1;
        if (listNo >= 0) AddListToGallery(listNo, i >= first ? start : -1, p, slot);
      }
  }
  pc->SetActivePage(mainPage == 1 ? ts2 : ts1);
  Group(mainPage)->SetItemIndex(mainSlot + 1);
  // The keyboard starts on the entries of the page shown, where the arrows choose.
  SetActiveControl(Group(mainPage));
  // Both pages need the refresh: the second call fills the numbering controls even while the
  // bullet tab is in front.
  GroupClick(0);
  GroupClick(1);
}

void TfrmRVListGallery::GroupClick(int Page) {
  TRVOfficeRadioGroup* rg = Group(Page);
  const int entry = rg->GetItemIndex();
  (Page == 0 ? btnEdit1 : btnEdit2)->SetEnabled(entry >= 1);
  if (Page == ActivePage()) {
    bool differs = false;
    if (entry >= 1) {
      TRVListInfo* shown = Shown[static_cast<std::size_t>(Page)]->ListStyles()->Items(entry - 1);
      TRVListInfo* builtIn = Templates[static_cast<std::size_t>(Page)]->ListStyles()->Items(entry - 1);
      differs = !shown->IsSimpleEqual(builtIn, /*IgnoreReferences=*/true, /*IgnoreID=*/true);
    }
    btnReset->SetEnabled(differs);
  }
  if (Page != 1) return;
  const int slot = entry - 1;
  cmbNumbering->Clear();
  if (slot < 0) {
    cmbNumbering->SetEnabled(false);
    seStartFrom->SetText({});
    seStartFrom->SetEnabled(false);
    return;
  }
  TRVAControlPanel* panel = GetControlPanel();
  const bool document = StyleIndices[1][static_cast<std::size_t>(slot)] >= 0;
  // Continue and reset need a document list to refer to. Other slots offer creation alone, so
  // index 0 means continue in one case and create in the other, which NumberingChange and
  // GetListStyle allow for.
  if (document) {
    cmbNumbering->AddItem(GetRVAMessage(rvam_lg_NumContinue, panel));
    cmbNumbering->AddItem(GetRVAMessage(rvam_lg_NumReset, panel));
  }
  cmbNumbering->AddItem(GetRVAMessage(rvam_lg_NumCreate, panel));
  cmbNumbering->SetEnabled(true);
  const int start = StartFromList[static_cast<std::size_t>(slot)];
  cmbNumbering->SetItemIndex(!document ? 0 : start < 0 ? 0 : 1);
  NumberingChange();
}

// For a document list recorded with a start of 5, reset shows 5 and create shows 1; continue
// empties and disables the field, as no number is used.
void TfrmRVListGallery::NumberingChange() {
  const int slot = rg2->GetItemIndex() - 1;
  if (slot < 0) return;
  const bool document = StyleIndices[1][static_cast<std::size_t>(slot)] >= 0;
  const int i = cmbNumbering->GetItemIndex();
  const int kind = document ? i : (i < 0 ? -1 : 2);  // 0 continue, 1 reset, 2 create
  if (kind <= 0) {
    seStartFrom->SetText({});
    seStartFrom->SetEnabled(false);
  } else {
    const int start = StartFromList[static_cast<std::size_t>(slot)];
    seStartFrom->SetValue(kind == 1 && start >= 0 ? start : 1);
    seStartFrom->SetEnabled(true);
  }
}

void TfrmRVListGallery::Customize(int Page) {
  const int entry = Group(Page)->GetItemIndex();
  if (entry < 1) return;
  const int slot = entry - 1;
  TRVStyle* sheet = Shown[static_cast<std::size_t>(Page)].get();
  TfrmRVParaList frm(this, GetControlPanel(), GetUseVCLThemeColors());
  frm.SetListStyle(sheet->ListStyles()->Items(slot), sheet);
  if (frm.ShowModal() != mrOk) return;
  TRVListInfo result(nullptr);
  frm.GetListStyle(&result);
  // The edit can turn bullets into numbering or back, so the result goes to the same slot of the
  // page that now fits, replacing what was there.
  const int page = result.HasNumbering() ? 1 : 0;
  TRVListInfo* target = Shown[static_cast<std::size_t>(page)]->ListStyles()->Items(slot);
  target->Assign(&result);
  if (FAction && FAction->ModifiedTemplates[static_cast<std::size_t>(page)])
    FAction->ModifiedTemplates[static_cast<std::size_t>(page)]->ListStyles()->Items(slot)->Assign(&result);
  auto& index = StyleIndices[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)];
  // -2 marks a slot that held a document list and now holds an edited one: it no longer stands for
  // that list, and GetListStyle reports it as -1.
  index = index >= 0 || index == -2 ? -2 : -1;
  FPreviews[static_cast<std::size_t>(page)][static_cast<std::size_t>(entry)].reset();
  // Page and entry must be set before OK is clicked, since GetListStyle reads its result from the
  // active page's selection.
  pc->SetActivePage(page == 1 ? ts2 : ts1);
  Group(page)->SetItemIndex(entry);
  btnOk->Click();
}

// Puts the built-in list back in Shown and in the action's remembered copy, and cuts the slot's
// tie to a document list. The recorded start may stay, because it is used only for slots that have
// that tie.
void TfrmRVListGallery::Reset() {
  const int page = ActivePage();
  const int entry = Group(page)->GetItemIndex();
  if (entry < 1) return;
  const int slot = entry - 1;
  TRVListInfo* builtIn = Templates[static_cast<std::size_t>(page)]->ListStyles()->Items(slot);
  Shown[static_cast<std::size_t>(page)]->ListStyles()->Items(slot)->Assign(builtIn);
  if (FAction && FAction->ModifiedTemplates[static_cast<std::size_t>(page)])
    FAction->ModifiedTemplates[static_cast<std::size_t>(page)]->ListStyles()->Items(slot)->Assign(builtIn);
  FPreviews[static_cast<std::size_t>(page)][static_cast<std::size_t>(entry)].reset();
  StyleIndices[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)] = -1;
  Group(page)->Invalidate();
  GroupClick(page);
}

// A null ListStyle means None. Otherwise it points into Shown, which the dialog owns, so it must
// be used or copied while the dialog exists.
void TfrmRVListGallery::GetListStyle(TRVListInfo*& ListStyle, int& ListNo, int& StartFrom, bool& UseStartFrom) {
  const int page = ActivePage();
  const int entry = Group(page)->GetItemIndex();
  ListStyle = nullptr;
  ListNo = -1;
  StartFrom = 1;
  UseStartFrom = false;
  if (entry < 1) return;
  const int slot = entry - 1;
  ListStyle = Shown[static_cast<std::size_t>(page)]->ListStyles()->Items(slot);
  ListNo = StyleIndices[static_cast<std::size_t>(page)][static_cast<std::size_t>(slot)];
  // A slot without a document list is turned from the shown sheet's units into the document's.
  // This changes the shown list itself, so the result is to be fetched once, when the dialog is
  // done.
  if (ListNo < 0 && SourceRVStyle)
    ListStyle->Levels()->ConvertToDifferentUnits(SourceRVStyle->Units, Shown[static_cast<std::size_t>(page)].get());
  if (ListNo < -1) ListNo = -1;
  if (page != 1) return;
  const bool document = StyleIndices[1][static_cast<std::size_t>(slot)] >= 0;
  const int i = cmbNumbering->GetItemIndex();
  const int kind = document ? i : 2;
  if (kind <= 0) {
    UseStartFrom = false;
    StartFrom = 1;
  } else if (kind == 1) {
    UseStartFrom = true;
    StartFrom = static_cast<int>(seStartFrom->AsInteger());
  } else {
    // Creating drops the list number even if the slot has one. A start of 1 goes without the flag,
    // while 5 sets UseStartFrom.
    StartFrom = static_cast<int>(seStartFrom->AsInteger());
    UseStartFrom = StartFrom != 1;
    ListNo = -1;
  }
}
