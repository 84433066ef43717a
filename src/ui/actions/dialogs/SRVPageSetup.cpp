// The page setup dialog: building, localizing, filling from an editor and applying as one undo
// group of the main editor.
#include "ui/actions/dialogs/SRVPageSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVError.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Printers.h"
#include "ui/texts/RVAProgramTexts.h"

namespace srvpagesetup_detail {

// Indexed directly by the TSRVPageFormat value, so the order here must follow that enumeration
// entry for entry; a format added to one needs its name at the same position in the other.
// PageFormatToCaption drops the first five characters of each name, so every entry has to keep the
// srvfm prefix.
const char16_t* const PageFormatNames[] = {
    u"srvfmCustom",
    u"srvfm4A0",
    u"srvfm2A0",
    u"srvfmA0",
    u"srvfmA1",
    u"srvfmA2",
    u"srvfmA3",
    u"srvfmA4",
    u"srvfmA5",
    u"srvfmA6",
    u"srvfmA7",
    u"srvfmA8",
    u"srvfmA9",
    u"srvfmA10",
    u"srvfmB0",
    u"srvfmB1",
    u"srvfmB2",
    u"srvfmB3",
    u"srvfmB4",
    u"srvfmB5",
    u"srvfmB6",
    u"srvfmB7",
    u"srvfmB8",
    u"srvfmB9",
    u"srvfmB10",
    u"srvfmC0",
    u"srvfmC1",
    u"srvfmC2",
    u"srvfmC3",
    u"srvfmC4",
    u"srvfmC5",
    u"srvfmC6",
    u"srvfmC7",
    u"srvfmC8",
    u"srvfmC9",
    u"srvfmC10",
    u"srvfmLetter",
    u"srvfmLegal",
    u"srvfmLedger",
    u"srvfmTabloid",
    u"srvfmStatement",
    u"srvfmQuarto",
    u"srvfmFoolscap",
    u"srvfmFolio",
    u"srvfmExecutive",
    u"srvfmMonarch",
    u"srvfmGovernmentLetter",
    u"srvfmPost",
    u"srvfmCrown",
    u"srvfmLargePost",
    u"srvfmDemy",
    u"srvfmMedium",
    u"srvfmRoyal",
    u"srvfmElephant",
    u"srvfmDoubleDemy",
    u"srvfmQuadDemy",
    u"srvfmIndexCard3_5",
    u"srvfmIndexCard4_6",
    u"srvfmIndexCard5_8",
    u"srvfmInternationalBusinessCard",
    u"srvfmUSBusinessCard",
    u"srvfmEmperor",
    u"srvfmAntiquarian",
    u"srvfmGrandEagle",
    u"srvfmDoubleElephant",
    u"srvfmAtlas",
    u"srvfmColombier",
    u"srvfmImperial",
    u"srvfmDoubleLargePost",
    u"srvfmPrincess",
    u"srvfmCartridge",
    u"srvfmSheet",
    u"srvfmHalfPost",
    u"srvfmDoublePost",
    u"srvfmSuperRoyal",
    u"srvfmCopyDraught",
    u"srvfmPinchedPost",
    u"srvfmSmallFoolscap",
    u"srvfmBrief",
    u"srvfmPott",
    u"srvfmPA0",
    u"srvfmPA1",
    u"srvfmPA2",
    u"srvfmPA3",
    u"srvfmPA4",
    u"srvfmPA5",
    u"srvfmPA6",
    u"srvfmPA7",
    u"srvfmPA8",
    u"srvfmPA9",
    u"srvfmPA10",
    u"srvfmF4",
    u"srvfmA0a",
    u"srvfmJISB0",
    u"srvfmJISB1",
    u"srvfmJISB2",
    u"srvfmJISB3",
    u"srvfmJISB4",
    u"srvfmJISB5",
    u"srvfmJISB6",
    u"srvfmJISB7",
    u"srvfmJISB8",
    u"srvfmJISB9",
    u"srvfmJISB10",
    u"srvfmJISB11",
    u"srvfmJISB12",
    u"srvfmANSI_A",
    u"srvfmANSI_B",
    u"srvfmANSI_C",
    u"srvfmANSI_D",
    u"srvfmANSI_E",
    u"srvfmArch_A",
    u"srvfmArch_B",
    u"srvfmArch_C",
    u"srvfmArch_D",
    u"srvfmArch_E",
    u"srvfmArch_E1",
};

// The page settings the dialog writes.
enum TPageSetting {
  // Every setting travels as a double, whether it is a length in the editor's program units, an
  // enumeration value or a switch as 0 or 1. That lets one undo record class and one comparison
  // serve them all. A new setting needs a case in both ReadSetting and WriteSetting.
  psLeft,
  psRight,
  psTop,
  psBottom,
  psHeaderY,
  psFooterY,
  psFormat,
  psOrientation,
  psMirror,
  psFacing,
  psTitle
};

// Reads one setting straight from the page properties. The result is in the form WriteSetting
// takes, so a value read here can be written back later unchanged.
double ReadSetting(TSViroZereEdit* Edit, TPageSetting What) {
  const TSRVPageProperty* p = Edit->GetPageProperty();
  switch (What) {
    case psLeft: return static_cast<double>(p->GetLeftMargin());
    case psRight: return static_cast<double>(p->GetRightMargin());
    case psTop: return static_cast<double>(p->GetTopMargin());
    case psBottom: return static_cast<double>(p->GetBottomMargin());
    case psHeaderY: return static_cast<double>(p->GetHeaderY());
    case psFooterY: return static_cast<double>(p->GetFooterY());
    case psFormat: return p->GetPageFormat();
    case psOrientation: return p->GetOrientation();
    case psMirror: return p->MirrorMargins;
    case psFacing: return p->FacingPages;
    case psTitle: return p->TitlePage;
  }
  // Reached only for a value outside the enumeration, since each enumerator returns above.
  return 0;
}

// Writes one setting through its setter, with no undo record and no new layout. SetSettingEd adds
// the record, and Relayout has to follow from the caller: Apply does it once at its end,
// TPageSettingUndo after each value it restores.
void WriteSetting(TSViroZereEdit* Edit, TPageSetting What, double Value) {
  TSRVPageProperty* p = Edit->GetPageProperty();
  const TRVLength v = static_cast<TRVLength>(Value);
  switch (What) {
    case psLeft: p->SetLeftMargin(v); break;
    case psRight: p->SetRightMargin(v); break;
    case psTop: p->SetTopMargin(v); break;
    case psBottom: p->SetBottomMargin(v); break;
    case psHeaderY: p->SetHeaderY(v); break;
    case psFooterY: p->SetFooterY(v); break;
    case psFormat: p->SetPageFormat(static_cast<TSRVPageFormat>(static_cast<int>(Value))); break;
    case psOrientation: p->SetOrientation(Value != 0 ? poLandscape : poPortrait); break;
    case psMirror: p->SetMirrorMargins(Value != 0); break;
    case psFacing: p->SetFacingPages(Value != 0); break;
    case psTitle: p->SetTitlePage(Value != 0); break;
  }
}

// Lays the pages out again after the settings changed.
void Relayout(TSViroZereEdit* Edit) { Edit->Reformat(); }

// One page setting as it was before a change: undoing writes it back and leaves the value it
// replaced for redoing. (The page-property undo records of the editor take its place once they
// exist.)
class TPageSettingUndo : public TRVUndoInfo {
 public:
  TPageSettingUndo(TSViroZereEdit* AEdit, TPageSetting AWhat, double AValue)
      : Edit(AEdit), What(AWhat), Value(AValue) {}
  // Undo lays the pages out itself through Relayout, so no formatting is requested from the
  // caller.
  bool RequiresFormat() override { return false; }
  void Undo(TCustomRVData* RVData) override {
    // The current value has to be read before the write, because it becomes the value of the
    // opposite record below.
    const double now = ReadSetting(Edit, What);
    WriteSetting(Edit, What, Value);
    Relayout(Edit);
    auto* data = dynamic_cast<TRVEditRVData*>(RVData);
    if (!data) return;
    // The record works in both directions. If it sits in the undo list, the replaced value goes to
    // the redo list; otherwise it is being redone and the value goes back to the undo list. For
    // example, undoing a change of a margin from 20 to 25 restores 20 and leaves a record holding
    // 25 for redo.
    TRVUndoList* other =
        FUndoList == data->UndoList.get() ? static_cast<TRVUndoList*>(data->RedoList.get()) : data->UndoList.get();
    // The opposite record joins the last step of the other list; if that list has no step, nothing
    // is recorded.
    if (other && other->LastStep()) other->AddInfoIfPossible(new TPageSettingUndo(Edit, What, now), data->GetEditor());
  }
  // Only a pointer to the editor whose page is set, not owned here; it must still exist whenever
  // the record is undone or redone.
  TSViroZereEdit* Edit;
  TPageSetting What;
  double Value;
};

// Writes a setting that differs as a step of the main editor's open undo group.
void SetSettingEd(TSViroZereEdit* Edit, TPageSetting What, double Value) {
  // The old value serves both the comparison and the undo record. The tolerance grows with the
  // value: 200 counts as unchanged within 2e-7, while anything up to 1 uses 1e-9. Formats,
  // orientations and switches differ by at least 1, so a real change of those always gets through.
  const double old = ReadSetting(Edit, What);
  // A length shown in other units comes back with the conversion's last-digit noise.
  if (std::abs(old - Value) <= 1e-9 * std::max(1.0, std::abs(old))) return;
  // The record goes to the main editor's undo data, although the setting belongs to Edit's page
  // properties. Without that data the setting is still written, only without undo.
  TCustomViroZereEdit* E = Edit->MainEditor();
  TRVEditRVData* data = E ? E->GetEditRVData() : nullptr;
  if (data) {
    data->BeginUndoSequence(rvutLayout, /*AllowFinalize=*/false);
    // The record carries the old value, so it is made from the reading taken above and added
    // before the write.
    if (TRVUndoList* list = data->GetUndoList()) list->AddInfoIfPossible(new TPageSettingUndo(Edit, What, old), E);
  }
  WriteSetting(Edit, What, Value);
}

}  // namespace srvpagesetup_detail

// ---- building -----------------------------------------------------------------------------------

namespace srvpagesetup_detail {

// Makes a box for a length with decimals, a step of 1 and a maximum of 100. These are starting
// values: Init passes each of these boxes through UpdateLengthSpinEdit before filling it.
TRVSpinEdit* MakeSpin(TDlgForm* Form) {
  auto* e = new TRVSpinEdit(Form);
  e->SetIntegerValue(false);
  e->SetIncrement(1);
  e->SetMaxValue(100);
  return e;
}

// The format is stored with its list entry, because a position in the size list says nothing about
// the format: Init skips formats that are not offered, and AddSizeFromMenu appends at the end.
// SizeFormat turns the stored value back.
std::intptr_t FormatTag(TSRVPageFormat Format) { return static_cast<std::intptr_t>(Format); }

// The picture of an orientation tile: a sheet of paper upright (portrait) or on its side
// (landscape), as large as the tile's picture area lets it be, with lines of text on it.
void DrawOrientationTile(TCanvas& Canvas, const TRect& R, bool Landscape) {
  // The sheet is first sized to fill one side of the area, the height for portrait and the width
  // for landscape, and then shrunk in proportion if the other side does not fit. Areas under 8
  // pixels either way are left empty.
  const int w = R.Width(), h = R.Height();
  if (w < 8 || h < 8) return;
  // A4's sides, 210 : 297.
  int pw = Landscape ? w : h * 210 / 297, ph = Landscape ? w * 210 / 297 : h;
  // Portrait in a narrow area: 40 by 110 first gives a sheet of 77 by 110, which is then cut to 40
  // by 57. The height is scaled before pw is overwritten, since the ratio needs the old width.
  if (pw > w) {
    ph = ph * w / pw;
    pw = w;
  }
  // Landscape in a low area: 100 by 60 first gives 100 by 70, which becomes 85 by 60. Here the
  // width is scaled first, while ph still has its old value.
  if (ph > h) {
    pw = pw * h / ph;
    ph = h;
  }
  // Half of the space left over goes on each side, which centres the sheet in the area.
  const int x = R.Left + (w - pw) / 2, y = R.Top + (h - ph) / 2;
  Canvas.Pen().SetColor(clBtnShadow);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clWhite);
  Canvas.Rectangle(x, y, x + pw, y + ph);
  // The text's lines within margins of an eighth of the sheet's width.
  const int m = std::max(2, pw / 8);
  Canvas.Pen().SetColor(clGray);
  int line = 0;
  for (int ly = y + m; ly < y + ph - m; ly += 3, ++line) {
    // Every fifth line stops at the middle of the sheet, like the last line of a paragraph.
    const int right = line % 5 == 4 ? x + pw / 2 : x + pw - m;
    Canvas.MoveTo(x + m, ly);
    Canvas.LineTo(right, ly);
  }
}

// A label and the box it names, side by side in the group's grid.
template <class Box>
void PlaceLabelled(TDlgGroupBox* Group, TDlgLabel* Label, Box* Control, int Row, int Column) {
  // The pair takes two neighbouring columns, so a second pair in the same row must start two
  // columns further on, as the margins do with columns 0 and 2.
  Label->SetFocusControl(Control);
  Group->Place(Label, Row, Column);
  Group->Place(Control, Row, Column + 1);
}

}  // namespace srvpagesetup_detail

// Creates and places all the controls but fills in no page values; Init does that from an editor,
// and Apply writes them back. Localize uses these controls without checking them, so each one must
// be created before it runs.
TfrmSRVPageSetup::TfrmSRVPageSetup(TComponent* AOwner, TRVAControlPanel* AControlPanel)
    : TfrmRVBase(AOwner, AControlPanel) {
  using srvpagesetup_detail::MakeSpin;
  using srvpagesetup_detail::PlaceLabelled;
  SetCaption(u"Page Setup");
  gbMargins = new TDlgGroupBox(this);
  lblTop = new TDlgLabel(this);
  seTop = MakeSpin(this);
  lblBottom = new TDlgLabel(this);
  seBottom = MakeSpin(this);
  lblLeft = new TDlgLabel(this);
  seLeft = MakeSpin(this);
  lblRight = new TDlgLabel(this);
  seRight = MakeSpin(this);
  PlaceLabelled(gbMargins, lblTop, seTop, 0, 0);
  PlaceLabelled(gbMargins, lblBottom, seBottom, 1, 0);
  PlaceLabelled(gbMargins, lblLeft, seLeft, 0, 2);
  PlaceLabelled(gbMargins, lblRight, seRight, 1, 2);
  cbMirrorMargins = new TDlgCheckBox(this);
  gbMargins->Place(cbMirrorMargins, 2, 0, 1, 4);
  Place(gbMargins, 0, 0, 1, 2);

  rgOrientation = new TRVOfficeRadioGroup(this);
  rgOrientation->TextAreaHeight = 20;
  rgOrientation->SetColumns(2);
  rgOrientation->SetPreferredSize(160, 110);
  rgOrientation->OnCustomDraw = [](TObject*, int Index, TCanvas& Canvas, const TRect& R, bool& DoDefault) {
    // The tile's picture is drawn entirely here, so the group's own drawing is switched off.
    DoDefault = false;
    srvpagesetup_detail::DrawOrientationTile(Canvas, R, /*Landscape=*/Index == 1);
  };
  // The captions come with the texts (Localize).
  rgOrientation->Items().Add();
  // Exactly two items, portrait at 0 and landscape at 1. The drawing handler, Localize, Init and
  // Apply all depend on these positions.
  rgOrientation->Items().Add();
  Place(rgOrientation, 1, 0);

  gbPaper = new TDlgGroupBox(this);
  lblSize = new TDlgLabel(this);
  cmbSize = new TDlgComboBox(this, dcbDropDownList);
  PlaceLabelled(gbPaper, lblSize, cmbSize, 0, 0);
  BitBtn1 = new TDlgButton(this, u"...");
  BitBtn1->OnClick = [this](TObject*) { BitBtn1Click(); };
  gbPaper->Place(BitBtn1, 0, 2);
  lblSource = new TDlgLabel(this);
  cmbSource = new TDlgComboBox(this, dcbDropDownList);
  // Placed by hand because PlaceLabelled gives a box a single column. The source box spans two,
  // and so reaches under both the size box and its button.
  lblSource->SetFocusControl(cmbSource);
  gbPaper->Place(lblSource, 1, 0);
  gbPaper->Place(cmbSource, 1, 1, 1, 2);
  gbPaper->SetColumnStretch(1, 1);
  Place(gbPaper, 1, 1);

  gbHeaderFooter = new TDlgGroupBox(this);
  lblFromEdge = new TDlgLabel(this);
  gbHeaderFooter->Place(lblFromEdge, 0, 0, 1, 2);
  lblHeader = new TDlgLabel(this);
  seHeaderY = MakeSpin(this);
  PlaceLabelled(gbHeaderFooter, lblHeader, seHeaderY, 1, 0);
  lblFooter = new TDlgLabel(this);
  seFooterY = MakeSpin(this);
  PlaceLabelled(gbHeaderFooter, lblFooter, seFooterY, 2, 0);
  lblSpecialHF = new TDlgLabel(this);
  gbHeaderFooter->Place(lblSpecialHF, 3, 0, 1, 3);
  cbTitlePage = new TDlgCheckBox(this);
  gbHeaderFooter->Place(cbTitlePage, 4, 0, 1, 3);
  cbFacingPages = new TDlgCheckBox(this);
  gbHeaderFooter->Place(cbFacingPages, 5, 0, 1, 3);
  gbHeaderFooter->SetColumnStretch(2, 1);
  Place(gbHeaderFooter, 2, 0, 1, 2);

  AddOkCancelButtons(btnOk, btnCancel);
  PopupMenu1 = new TPopupMenu(this);
  // The menu is filled each time it opens, so it reflects the sizes added since the last time.
  PopupMenu1->OnPopup = [this](TObject*) { PopupMenu1Popup(); };
  SetActiveControl(seTop);
  FormCreate();
}

TfrmSRVPageSetup::~TfrmSRVPageSetup() = default;

void TfrmSRVPageSetup::BitBtn1Click() {
  // The menu of further sizes drops down below the button.
  const TRect form = DlgFormScreenRect(this);
  // The button's bounds are added to the form's screen position, which puts the menu at the
  // button's lower left corner.
  const TRect b = DlgControlBounds(BitBtn1);
  PopupMenu1->Popup(form.Left + b.Left, form.Top + b.Bottom);
}

void TfrmSRVPageSetup::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* cp = GetControlPanel();
  const TRVUnits units = cp->UnitsDisplay;
  btnOk->SetCaption(GetRVAMessage(rvam_btn_OK, cp));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, cp));
  SetCaption(GetRVAMessage(rvam_pg_Title, cp));
  UnicodeString margins = GetRVAMessagePadded(rvam_pg_MarginsMM, cp);
  // The text may name a fixed unit in parentheses, so it is cut at the first one and trailing
  // spaces go too: "Margins (mm)" becomes "Margins". FormatTextWithUnits then receives it together
  // with the units actually displayed.
  if (const std::size_t at = margins.find(u'('); at != UnicodeString::npos) margins.resize(at);
  while (!margins.empty() && margins.back() == u' ') margins.pop_back();
  gbMargins->SetCaption(FormatTextWithUnits(margins, units, cp));
  lblLeft->SetCaption(GetRVAMessage(rvam_pg_Left, cp));
  lblTop->SetCaption(GetRVAMessage(rvam_pg_Top, cp));
  lblRight->SetCaption(GetRVAMessage(rvam_pg_Right, cp));
  lblBottom->SetCaption(GetRVAMessage(rvam_pg_Bottom, cp));
  cbMirrorMargins->SetCaption(GetRVAMessage(rvam_pg_MirrorMargins, cp));
  rgOrientation->SetCaption(GetRVAMessagePadded(rvam_pg_Orientation, cp));
  rgOrientation->Items().Items(0).Caption = GetRVAMessageText(rvam_pg_Portrait, cp);
  rgOrientation->Items().Items(1).Caption = GetRVAMessageText(rvam_pg_Landscape, cp);
  // The two captions were assigned directly to the items, so the collection is told once after
  // both.
  rgOrientation->Items().Changed();
  gbPaper->SetCaption(GetRVAMessagePadded(rvam_pg_Paper, cp));
  // The visible caption is only three dots, which tells a screen reader nothing about the button.
  BitBtn1->SetAccessibleName(GetRVAProgramMessage(rvpm_ps_MoreSizes, cp));
  lblSize->SetCaption(GetRVAMessage(rvam_pg_Size, cp));
  lblSource->SetCaption(GetRVAMessage(rvam_pg_Source, cp));
  gbHeaderFooter->SetCaption(GetSRVAMessageWithUnits(srvam_ps_HeaderFooter, units, cp));
  lblFromEdge->SetCaption(GetSRVAMessage(srvam_ps_FromEdge, cp));
  lblHeader->SetCaption(GetSRVAMessage(srvam_ps_Header, cp));
  lblFooter->SetCaption(GetSRVAMessage(srvam_ps_Footer, cp));
  lblSpecialHF->SetCaption(GetSRVAMessage(srvam_ps_SpecialHF, cp));
  cbTitlePage->SetCaption(GetSRVAMessage(srvam_ps_SpecialHFFirst, cp));
  cbFacingPages->SetCaption(GetSRVAMessage(srvam_ps_SpecialHFOddEven, cp));
}

// ---- format captions and the size list ----------------------------------------------------------

UnicodeString TfrmSRVPageSetup::PageFormatToCaption(TSRVPageFormat Format) {
  // Makes a caption from the table's name: the prefix goes, underscores become spaces, and a space
  // is put before a capital that follows neither a space nor another capital. So
  // srvfmGovernmentLetter gives "Government Letter", srvfmANSI_A gives "ANSI A" and
  // srvfmUSBusinessCard gives "USBusiness Card". Format must lie within the table, as the index is
  // not checked.
  UnicodeString s = UnicodeString(srvpagesetup_detail::PageFormatNames[Format]).substr(5);
  for (char16_t& c : s)
    if (c == u'_') c = u' ';
  auto upper = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
  // Runs from the end to the front, so an inserted space shifts only characters already examined.
  // The last index visited is 1, which keeps s[i - 1] inside the string; empty and one-character
  // strings skip the loop.
  for (std::size_t i = s.size(); i-- > 1;)
    if (upper(s[i]) && s[i - 1] != u' ' && !upper(s[i - 1])) s.insert(i, 1, u' ');
  return s;
}

TSRVPageFormat TfrmSRVPageSetup::SizeFormat(int Index) const {
  // Index must be the position of an existing entry; Apply checks for a selection before calling.
  return static_cast<TSRVPageFormat>(cmbSize->ItemValue(Index));
}

// Rebuilds the menu from the formats that FPageFormats lacks, in enumeration order, with related
// formats kept together. The loop starts at srvfm4A0, so srvfmCustom is never offered here.
void TfrmSRVPageSetup::PopupMenu1Popup() {
  static const TSRVPageFormat GroupStarts[] = {srvfmA0,           srvfmB0,      srvfmC0,    srvfmLetter,
                                               srvfmIndexCard3_5, srvfmEmperor, srvfmPA0,   srvfmF4,
                                               srvfmJISB0,        srvfmANSI_A,  srvfmArch_A};
  // Each of these is also in GroupStarts. A column can begin only where a group begins, because
  // the break below needs setApart, which only a group start turns on.
  static const TSRVPageFormat ColumnStarts[] = {srvfmC0, srvfmIndexCard3_5, srvfmPA0, srvfmANSI_A};
  auto in = [](TSRVPageFormat f, const auto& list) {
    for (TSRVPageFormat g : list)
      if (g == f) return true;
    return false;
  };
  PopupMenu1->Clear();
  bool setApart = false, groupFirstListed = true;
  for (int i = srvfm4A0; i <= srvfmArch_E1; ++i) {
    const auto f = static_cast<TSRVPageFormat>(i);
    // A division is only noted here and made when the next item is really added. The menu
    // therefore never begins or ends with a separator, and a group whose formats are all left out
    // does not cause two in a row. If 4A0 and 2A0 are both left out, the menu is still empty at A0
    // and no division is noted.
    if (in(f, GroupStarts) && PopupMenu1->Count() > 0) {
      setApart = true;
      groupFirstListed = false;
    }
    if (FPageFormats.Contains(f)) {
      if (in(f, GroupStarts)) groupFirstListed = true;
      continue;
    }
    if (setApart) {
      // A new column takes the place of a separator, and only when the format that starts the
      // column gets an item itself. If C0 is left out, C1 finds the division still pending, is not
      // a column start, and gets a separator in the same column instead.
      if (!groupFirstListed && in(f, ColumnStarts)) {
        TMenuItem& item = PopupMenu1->Add(PageFormatToCaption(f), [this, f](TObject*) { AddSizeFromMenu(f); });
        item.Tag = f;
        item.Break = true;
        setApart = false;
        continue;
      }
      PopupMenu1->Add(u"-");
      setApart = false;
    }
    // The handler captures f by value, since it runs long after this pass of the loop has ended.
    TMenuItem& item = PopupMenu1->Add(PageFormatToCaption(f), [this, f](TObject*) { AddSizeFromMenu(f); });
    item.Tag = f;
  }
}

// Appends the format to the size list and selects it, so Apply will write it like any size that
// was there from the start. The page itself does not change yet.
void TfrmSRVPageSetup::AddSizeFromMenu(TSRVPageFormat Format) {
  XBoxItemsAddObject(cmbSize, PageFormatToCaption(Format), srvpagesetup_detail::FormatTag(Format));
  SetXBoxItemIndex(cmbSize, GetXBoxItemCount(cmbSize) - 1);
  // Keeps the format out of the menu the next time it opens.
  FPageFormats.Include(Format);
}

// ---- filling and applying -----------------------------------------------------------------------

void TfrmSRVPageSetup::Init(TSViroZereEdit* Edit, const TSRVPageFormats& PageFormats) {
  // 1. Paper sources of the printer (none without one).
  cmbSource->Clear();
  // A failing printer must not keep the dialog from opening. On EPrinter the list, which may be
  // partly filled, is emptied; with no source selected, Apply leaves the printer alone.
  try {
    if (Printer()->GetPrinters()->Count() > 0) {
      int selected = -1;
      for (const TPrinterPaperSource& src : Printer()->GetPaperSources()) {
        XBoxItemsAddObject(cmbSource, src.Name, static_cast<std::intptr_t>(src.Code));
        if (src.Code == Printer()->GetPaperSource()) selected = GetXBoxItemCount(cmbSource) - 1;
      }
      // If no source matches the printer's current one, no entry is selected here, rather than
      // showing a source that is not in use.
      if (selected >= 0) SetXBoxItemIndex(cmbSource, selected);
    }
  } catch (const EPrinter&) {
    cmbSource->Clear();
  }
  // 2., 3. The sizes offered: the given ones and the editor's current one.
  FPageFormats = PageFormats;
  TSRVPageProperty* pp = Edit->GetPageProperty();
  cmbSize->Clear();
  for (int i = 0; i < SRVPageFormatCount; ++i) {
    const auto f = static_cast<TSRVPageFormat>(i);
    // The current format gets an entry even if the caller does not offer it, so the box can show
    // the page as it is. Confirming without a change then writes nothing, because SetSettingEd
    // finds the same format.
    if (!PageFormats.Contains(f) && f != pp->GetPageFormat()) continue;
    XBoxItemsAddObject(cmbSize, PageFormatToCaption(f), srvpagesetup_detail::FormatTag(f));
    if (f == pp->GetPageFormat()) SetXBoxItemIndex(cmbSize, GetXBoxItemCount(cmbSize) - 1);
  }
  // 4. Orientation.
  rgOrientation->SetItemIndex(pp->GetOrientation() == poLandscape ? 1 : 0);
  // 5. Lengths in the display units.
  const double k = UnitsPerInchOf(GetControlPanel()->UnitsDisplay) / UnitsPerInchOf(Edit->GetUnitsProgram());
  // The factor k turns program units into display units by way of the inch. With 1 unit per inch
  // in the program and 25.4 on display, a margin of 1 is shown as 25.4; Apply multiplies by the
  // inverse and gets 1 again.
  const std::pair<TRVSpinEdit*, TRVLength> lengths[] = {
      {seLeft, pp->GetLeftMargin()},     {seRight, pp->GetRightMargin()}, {seTop, pp->GetTopMargin()},
      {seBottom, pp->GetBottomMargin()}, {seHeaderY, pp->GetHeaderY()},   {seFooterY, pp->GetFooterY()}};
  for (const auto& [edit, value] : lengths) {
    UpdateLengthSpinEdit(edit, /*FineUnits=*/false, /*OnlyPositive=*/true);
    edit->SetValue(static_cast<long double>(value) * k);
  }
  // 6. The switches.
  SetCheckBoxChecked(cbMirrorMargins, pp->MirrorMargins);
  SetCheckBoxChecked(cbFacingPages, pp->FacingPages);
  SetCheckBoxChecked(cbTitlePage, pp->TitlePage);
}

// Writes the dialog's choices to the page as one undo step of the main editor; without a main
// editor it does nothing, not even to the printer. Settings go through SetSettingEd, so only those
// that differ leave an undo record. The paper source is set on the printer outside the undo group,
// so undoing does not bring the old one back.
void TfrmSRVPageSetup::Apply(TSViroZereEdit* Edit) {
  TCustomViroZereEdit* E = Edit->MainEditor();
  if (!E) return;
  // 1. The paper source goes to the printer.
  if (const int i = GetXBoxItemIndex(cmbSource); i >= 0)
    Printer()->SetPaperSource(static_cast<int>(GetXBoxObject(cmbSource, i)));
  // 2. From the display units to the editor's.
  const double f = UnitsPerInchOf(Edit->GetUnitsProgram()) / UnitsPerInchOf(GetControlPanel()->UnitsDisplay);
  // 3. One undo group; whatever happens, the group is closed and the editor laid out again.
  const bool couldUpdate = Edit->GetCanUpdate();
  // Updating is held off while the settings change one by one, so that no half-changed page needs
  // to be shown. The earlier state is remembered, and updating is turned on again only if it was
  // on before.
  Edit->SetCanUpdate(/*Value=*/false);
  E->BeginUndoGroup(rvutLayout);
  E->SetUndoGroupMode(/*GroupUndo=*/true);
  // The destructor does the closing work, so it also runs when a setter throws. Its order matters:
  // the undo group is closed first, the pages are laid out while updating is still off, then
  // updating is restored, and the change is reported last, when the editor is consistent again.
  // Layout and report happen even if no setting differed.
  struct TFinish {
    TSViroZereEdit* Edit;
    TCustomViroZereEdit* E;
    bool CouldUpdate;
    ~TFinish() {
      E->SetUndoGroupMode(/*GroupUndo=*/false);
      E->GetEditRVData()->EndUndoSequence();
      srvpagesetup_detail::Relayout(Edit);
      if (CouldUpdate) Edit->SetCanUpdate(/*Value=*/true);
      E->Change();
    }
  } finish{Edit, E, couldUpdate};
  // 4. Lengths that are not indeterminate.
  const std::pair<TRVSpinEdit*, srvpagesetup_detail::TPageSetting> lengths[] = {
      {seLeft, srvpagesetup_detail::psLeft},       {seRight, srvpagesetup_detail::psRight},
      {seTop, srvpagesetup_detail::psTop},         {seBottom, srvpagesetup_detail::psBottom},
      {seHeaderY, srvpagesetup_detail::psHeaderY}, {seFooterY, srvpagesetup_detail::psFooterY}};
  // An indeterminate box holds no definite length, so its setting keeps the value it has. The
  // others are multiplied by f back to program units before they are compared with the current
  // value.
  for (const auto& [edit, what] : lengths)
    if (!edit->GetIndeterminate())
      srvpagesetup_detail::SetSettingEd(Edit, what, static_cast<double>(edit->GetValue()) * f);
  // 5., 6. Size and orientation.
  if (const int i = GetXBoxItemIndex(cmbSize); i >= 0)
    srvpagesetup_detail::SetSettingEd(Edit, srvpagesetup_detail::psFormat, SizeFormat(i));
  // Any index other than the two tiles, such as -1 for no choice, leaves the orientation as it is.
  // The index doubles as the value: WriteSetting takes 0 as portrait and anything else as
  // landscape.
  if (const int o = rgOrientation->GetItemIndex(); o == 0 || o == 1)
    srvpagesetup_detail::SetSettingEd(Edit, srvpagesetup_detail::psOrientation, o);
  // 7. The switches.
  srvpagesetup_detail::SetSettingEd(Edit, srvpagesetup_detail::psMirror, GetCheckBoxChecked(cbMirrorMargins));
  // A checked box arrives as 1 and an unchecked one as 0, the same values ReadSetting gives for
  // the switch, so an untouched box leaves no undo record.
  srvpagesetup_detail::SetSettingEd(Edit, srvpagesetup_detail::psFacing, GetCheckBoxChecked(cbFacingPages));
  srvpagesetup_detail::SetSettingEd(Edit, srvpagesetup_detail::psTitle, GetCheckBoxChecked(cbTitlePage));
}
