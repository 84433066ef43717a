/*
 * Builds and reads a two-page dialog that turns a bullet shape or a numbering kind plus a level
 * into a one-level list style. Init must run before the dialog is shown: it stores the editor and
 * indent step, preselects the entry and level from the last selected paragraph, and notes the
 * lists just before and after the selection. GetListStyle then reads the controls back, builds a
 * fresh style from the same tables and compares it with those two neighbours. Entry 0 is "None" in
 * both groups, so table index and tile index differ by one throughout.
 */
#include "ui/actions/dialogs/RVListGallery2.h"

#include <cmath>

#include "engine/editor/RVEdit.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/SpinEdit.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVListGallery2, TfrmRVBase)

namespace {

// The bullets of the first page (after "None"): character, font, charset.
struct TSimpleBullet {
  // The marker character as the font below encodes it, not the shape's Unicode character. Init
  // compares it with the text of an existing list level to recognise the shape.
  const char16_t* Text;
  const char16_t* Font;
  TFontCharset Charset;
};
// The order is shared: BulletSamples, the captions in Localize and the shape numbers in Init all
// follow it. A bullet inserted here must be inserted in each of them at the same place.
constexpr TSimpleBullet Bullets[3] = {{u"\u00B7", u"Symbol", SYMBOL_CHARSET},
                                      {u"o", u"Courier New", ANSI_CHARSET},
                                      {u"\u00A7", u"Wingdings", SYMBOL_CHARSET}};
// The numbering kinds of the second page (after "None") and what their tiles show.
constexpr TRVListType Kinds[5] = {rvlstDecimal, rvlstUpperAlpha, rvlstLowerAlpha, rvlstUpperRoman, rvlstLowerRoman};
// Parallel to Kinds: KindSamples[i] pictures Kinds[i], one marker per line.
constexpr const char16_t* KindSamples[5] = {u"1.\n2.\n3.", u"A.\nB.\nC.", u"a.\nb.\nc.", u"I.\nII.\nIII.",
                                            u"i.\nii.\niii."};
// What the bullet tiles show: a filled disc, a circle, a square.
constexpr const char16_t* BulletSamples[3] = {u"\u25CF", u"\u25CB", u"\u25A0"};

// A tile: a sample drawn in lines, centred, at Size points; the canvas's font size comes back
// for the caption drawn after it.
void DrawTile(TCanvas& Canvas, const TRect& R, const UnicodeString& Text, int Size) {
  const int OldSize = Canvas.Font().GetSize();
  Canvas.Font().SetSize(Size);
  // The tile is filled first with a solid brush. Only then does the brush become clear, so that
  // the text is drawn without a background of its own.
  Canvas.Brush().SetColor(clWindow);
  Canvas.FillRect(R);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Font().SetColor(clWindowText);
  std::vector<UnicodeString> Lines;
  // Splits at line feeds: "1.\n2.\n3." gives three lines. Text without one, the empty text of
  // "None" included, gives exactly one line, so Lines is never empty.
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = Text.find(u'\n', start);
    Lines.push_back(Text.substr(start, nl == UnicodeString::npos ? UnicodeString::npos : nl - start));
    if (nl == UnicodeString::npos) break;
    start = nl + 1;
  }
  const int LineH = Canvas.TextHeight(u"Ag");
  // Centres the block of lines: in a tile 100 high with lines of 12, three lines take 36 and start
  // (100 - 36) / 2 = 32 below the top. Text taller than the tile gives a negative offset and
  // starts above it.
  int y = R.Top + (static_cast<int>(R.Height()) - LineH * static_cast<int>(Lines.size())) / 2;
  for (const UnicodeString& L : Lines) {
    Canvas.TextOut(R.Left + (static_cast<int>(R.Width()) - Canvas.TextWidth(L)) / 2, y, L);
    y += LineH;
  }
  // The solid style is put back for later drawing on this canvas. The brush and font colours stay
  // as set here.
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Font().SetSize(OldSize);
}

}  // namespace

TfrmRVListGallery2::TfrmRVListGallery2(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, Panel, UseVCLThemeColors) {
  pc = new TDlgPageControl(this);
  Place(pc, 0, 0, 1, 2);
  SetRowStretch(0, 1);
  tsBullets = pc->AddPage();
  tsNumbering = pc->AddPage();
  rg1 = new TRVOfficeRadioGroup(this);
  rg1->SetColumns(3);
  rg1->TextAreaHeight = 20;
  rg1->SetPreferredSize(3 * 110, 2 * 130);
  // Four entries, "None" and one for each element of Bullets. The drawing handler indexes
  // BulletSamples with Index - 1, so the count and the table must grow together.
  for (int i = 0; i < 4; ++i) rg1->Items().Add();
  rg1->OnCustomDraw = [](TObject*, int Index, TCanvas& Canvas, const TRect& R, bool& DoDefault) {
    DoDefault = false;
    // "None" is said by the tile's caption; the others show their shape.
    DrawTile(Canvas, R, Index == 0 ? UnicodeString() : UnicodeString(BulletSamples[Index - 1]), 20);
  };
  tsBullets->Place(rg1, 0, 0);
  rg2 = new TRVOfficeRadioGroup(this);
  rg2->SetColumns(3);
  rg2->TextAreaHeight = 20;
  rg2->SetPreferredSize(3 * 110, 2 * 130);
  // "None" and the five Kinds, under the same rule as the bullet group.
  for (int i = 0; i < 6; ++i) rg2->Items().Add();
  rg2->OnCustomDraw = [](TObject*, int Index, TCanvas& Canvas, const TRect& R, bool& DoDefault) {
    DoDefault = false;
    DrawTile(Canvas, R, Index == 0 ? UnicodeString() : UnicodeString(KindSamples[Index - 1]), 9);
  };
  gbNumbering = new TDlgGroupBox(this);
  rbContinue = new TDlgRadioButton(this);
  rbStartFrom = new TDlgRadioButton(this);
  seStartFrom = new TRVSpinEdit(this);
  seStartFrom->SetIntegerValue(true);
  seStartFrom->SetMinValue(0);
  seStartFrom->SetMaxValue(1000);
  seStartFrom->SetValue(1);
  rbContinue->SetChecked(true);
  gbNumbering->Place(rbContinue, 0, 0, 1, 2);
  gbNumbering->Place(rbStartFrom, 1, 0);
  gbNumbering->Place(seStartFrom, 1, 1);
  tsNumbering->Place(rg2, 0, 0);
  tsNumbering->Place(gbNumbering, 1, 0);
  lblLevel = new TDlgLabel(this);
  seLevel = new TRVSpinEdit(this);
  seLevel->SetIntegerValue(true);
  seLevel->SetMinValue(0);
  seLevel->SetMaxValue(10);
  seLevel->SetValue(1);
  lblLevel->SetFocusControl(seLevel);
  Place(lblLevel, 1, 0);
  Place(seLevel, 1, 1);
  AddOkCancelButtons(btnOk, btnCancel);
  // A start number changed by the user means starting from it.
  seStartFrom->OnChange = [this](TObject*) {
    // Values set while the dialog is not showing, as Init does, leave the radio buttons alone.
    // Once it is showing, a change of the number selects "start from".
    if (IsShowing()) rbStartFrom->SetChecked(true);
  };
  rg1->OnDblClickItem = [this](TObject*) { btnOk->Click(); };
  rg2->OnDblClickItem = [this](TObject*) { btnOk->Click(); };
  // Both groups start at "None", which is what GetListStyle reports if Init finds no list it
  // recognises.
  rg1->SetItemIndex(0);
  rg2->SetItemIndex(0);
  SetActiveControl(rg1);
  FormCreate();
}

void TfrmRVListGallery2::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  auto msg = [P](TRVAMessageID id) { return GetRVAMessage(id, P); };
  SetCaption(msg(rvam_lg_Title));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  tsBullets->SetCaption(msg(rvam_lg_BulletTab));
  tsNumbering->SetCaption(msg(rvam_lg_NumTab));
  rg1->SetCaption(GetRVAMessagePadded(rvam_lg_BulletGB, P));
  rg2->SetCaption(GetRVAMessagePadded(rvam_lg_NumGB, P));
  gbNumbering->SetCaption(GetRVAMessagePadded(rvam_lg2_Numbering, P));
  // Same order as Kinds, with "None" in front. The captions are matched to the tiles by position
  // alone.
  const TRVAMessageID Numbers[6] = {rvam_lg_None,        rvam_lg2_Decimal,    rvam_lg2_UpperAlpha,
                                    rvam_lg2_LowerAlpha, rvam_lg2_UpperRoman, rvam_lg2_LowerRoman};
  for (int i = 0; i < 6; ++i) rg2->Items().Items(i).Caption = msg(Numbers[i]);
  rg2->Items().Changed();
  // Same order as Bullets, again after "None".
  const TRVAMessageID Shapes[4] = {rvam_lg_None, rvam_lg2_Disc, rvam_lg2_Circle, rvam_lg2_Square};
  for (int i = 0; i < 4; ++i) rg1->Items().Items(i).Caption = msg(Shapes[i]);
  rg1->Items().Changed();
  lblLevel->SetCaption(msg(rvam_lg2_Level));
  rbContinue->SetCaption(msg(rvam_lg2_Continue));
  rbStartFrom->SetCaption(msg(rvam_lg2_StartFrom));
}

// Reads the document without changing it. The editor pointer is kept, not owned, and GetListStyle
// uses it later, so the editor has to outlive that call.
void TfrmRVListGallery2::Init(TCustomViroZereEdit* rve, int IndentStep) {
  // The step divides the left indent below, so zero or a negative value is replaced by 1.
  FIndentStep = IndentStep > 0 ? IndentStep : 1;
  frve = rve->GetTopLevelEditor();
  TCustomRVData* Data = frve->GetRVData();
  // Cleared before the early return, so that an empty document leaves no neighbour to continue.
  BeforeListNo = AfterListNo = -1;
  if (Data->ItemCount() == 0) return;
  int s = 0, so = 0, e = 0, eo = 0;
  frve->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
  // Without a selection, the item at the caret stands for both ends.
  if (s < 0 || e < 0) s = e = frve->GetCurItemNo();
  TRVStyle* Sheet = frve->GetStyle();
  // Gives the list number of the paragraph that starts at ParaItem, or -1 if it has no marker or
  // its number lies outside the sheet's lists. The callers can therefore index ListStyles with any
  // result that is not negative.
  auto ListOf = [&](int ParaItem, int& Level, int& Start, bool& UseStart) {
    int ListNo = -1;
    Level = 0;
    Start = 1;
    UseStart = false;
    if (Data->GetListMarkerInfo(ParaItem, ListNo, Level, Start, UseStart) < 0) return -1;
    return ListNo >= 0 && ListNo < Sheet->ListStyles()->Count() ? ListNo : -1;
  };
  int Level = 0, Start = 1;
  bool UseStart = false;
  // The marker is looked up from the paragraph's first item, while the selection may end at a
  // later one.
  const int LastPara = Data->GetFirstParaItem(e);
  const int Current = ListOf(LastPara, Level, Start, UseStart);
  if (Current >= 0) {
    if (UseStart) {
      rbStartFrom->SetChecked(true);
      seStartFrom->SetValue(Start);
    }
    TRVListInfo* L = Sheet->ListStyles()->Items(Current);
    if (Level < L->Levels()->Count()) {
      TRVListLevel* LL = L->Levels()->Items(Level);
      if (LL->ListType == rvlstBullet || LL->ListType == rvlstUnicodeBullet) {
        const UnicodeString& T = LL->ListType == rvlstUnicodeBullet ? LL->FormatStringW : LL->FormatString;
        // Maps the marker text to the tile index: the first bullet is 1, the second 2, the third
        // 3. Other text gives -1, which still opens the bullet page but leaves the selected tile
        // unchanged. The font is not compared.
        const int Shape = T == u"\u00B7" ? 1 : T == u"o" ? 2 : T == u"\u00A7" ? 3 : -1;
        pc->SetActivePage(tsBullets);
        if (Shape > 0) rg1->SetItemIndex(Shape);
        SetActiveControl(rg1);
      } else if (LL->HasNumbering()) {
        pc->SetActivePage(tsNumbering);
        // A numbering type that is not in Kinds matches nothing, so the page opens with its
        // selection unchanged.
        for (int i = 0; i < 5; ++i)
          if (Kinds[i] == LL->ListType) rg2->SetItemIndex(i + 1);
        SetActiveControl(rg2);
      }
      // Reverses the indent formula of GetListStyle. With a step of 24, a left indent of 48 gives
      // 48 / 24 - 1 = level 1, and 24 gives level 0. Indents that round to less than one step are
      // held at 0. The level shown comes from the indent, not from the level number in the marker.
      seLevel->SetValue(std::max(0L, std::lround(static_cast<double>(LL->LeftIndent) / FIndentStep) - 1));
    }
  }
  // Widens the range to whole paragraphs, so that the neighbours lie outside every touched
  // paragraph. If it covers items 4 to 6, the list before is found through item 3, taken back to
  // the start of its paragraph, and the list after through item 7, which already starts one.
  int First = s, Last = e;
  Data->ExpandToPara(s, e, First, Last);
  int L2 = 0, S2 = 1;
  bool U2 = false;
  if (First > 0) BeforeListNo = ListOf(Data->GetFirstParaItem(First - 1), L2, S2, U2);
  if (Last + 1 < Data->ItemCount()) AfterListNo = ListOf(Last + 1, L2, S2, U2);
}

// The outputs are filled even when null is returned for "None": ListNo is then -1 and UseStartFrom
// false. The style returned is in no sheet yet. If ListNo is not negative, that document list
// equals it and can be used instead.
std::unique_ptr<TRVListInfo> TfrmRVListGallery2::GetListStyle(int& ListNo, int& Level, int& StartFrom,
                                                              bool& UseStartFrom) const {
  ListNo = -1;
  Level = static_cast<int>(seLevel->AsInteger());
  StartFrom = static_cast<int>(seStartFrom->AsInteger());
  UseStartFrom = false;
  const bool Numbering = pc->GetActivePage() == tsNumbering;
  const int Entry = (Numbering ? rg2 : rg1)->GetItemIndex();
  if (Entry <= 0) return nullptr;
  auto List = std::make_unique<TRVListInfo>(nullptr);
  List->Standard = false;
  // One level is enough for any choice in the level box: the chosen level shows only in the
  // indents and in the Level output.
  TRVListLevel* L = List->Levels()->Add();
  L->GetFont()->SetSize(12);
  if (Numbering) {
    L->ListType = Kinds[Entry - 1];
    // Index 0 refers to the counter of the list's only level, followed by a full stop, as in "1."
    // or "A.".
    L->FormatString = u"%0:s.";
  } else {
    const TSimpleBullet& B = Bullets[Entry - 1];
    L->ListType = rvlstBullet;
    L->FormatString = B.Text;
    L->GetFont()->Name = B.Font;
    L->GetFont()->Charset = B.Charset;
  }
  // The marker stands one step to the left of the text. With a step of 24, level 1 puts the marker
  // at 24 and the text at 48, and level 0 puts them at 0 and 24. Init relies on this formula to
  // find the level again.
  L->LeftIndent = (Level + 1) * FIndentStep;
  L->MarkerIndent = Level * FIndentStep;
  L->FirstIndent = 0;
  if (frve) {
    TRVListInfos* Lists = frve->GetStyle()->ListStyles();
    auto Equal = [&](int No) {
      // The range test also rejects -1, the mark for "no neighbour", before the list is accessed.
      return No >= 0 && No < Lists->Count() &&
             Lists->Items(No)->IsSimpleEqual(List.get(), /*IgnoreReferences=*/true, /*IgnoreID=*/true);
    };
    // The list before the selection wins when both neighbours match, so the numbering runs on from
    // the text above.
    if (Equal(BeforeListNo))
      ListNo = BeforeListNo;
    else if (Equal(AfterListNo))
      ListNo = AfterListNo;
  }
  // A new list begins at 1 anyway, so an explicit start of 1 matters only when an existing list is
  // continued. A new list with 1 gives false, a new list with 5 gives true, and an existing list
  // with 1 gives true and restarts it.
  UseStartFrom = rbStartFrom->GetChecked() && (ListNo >= 0 || StartFrom != 1);
  return List;
}
