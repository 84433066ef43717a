/*
 * Shows the font attributes on two pages and previews them in a sample. The constructor builds the
 * controls, mostly in undetermined states, and connects their handlers. A change made by the user
 * ends in UpdateSample, which copies the controls into text style 0 of a private style sheet;
 * TRVFontSample then paints from that style. Until DoShow sets FShown, UpdateSample and the
 * spacing and offset handlers return at once, so filling the controls beforehand neither picks a
 * direction nor touches the sample.
 */
#include "ui/actions/dialogs/RVFontDlg.h"

#include <cmath>

#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/RVStyleDraw.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/FontCombos.h"
#include "ui/actions/RVAFuncs.h"

// The sample: the chosen font on a band, the text it will show.
class TRVFontSample : public TDlgCustomControl {
  TAVRELO_PERSISTENT(TRVFontSample, TDlgCustomControl)
 public:
  TRVFontSample(TDlgForm* Form, TfrmRVFont* Dialog) : TDlgCustomControl(Form), FDialog(Dialog) {
    SetPreferredSize(300, 60, /*FixedHeight=*/true);
    SetTabStop(false);
  }
  // Reads the style and the text from the dialog at each paint and keeps no copy, so an Invalidate
  // after a change is enough to refresh the picture.
  void Paint(TCanvas& Canvas) override {
    const TRect R(0, 0, GetWidth(), GetHeight());
    Canvas.Brush().SetColor(clWindow);
    Canvas.FillRect(R);
    TFontInfo* S = FDialog->GetSampleStyle()->TextStyles()->Items(0);
    TFont& F = Canvas.Font();
    F.SetName(S->FontName);
    F.SetSize(std::max(1, S->GetSize()));
    TFontStyles st = S->Style;
    F.SetStyle(st);
    F.SetColor(S->Color == clWindowText ? clWindowText : S->Color);
    const UnicodeString Text = FDialog->GetPreviewText();
    const TSize sz = Canvas.TextExtent(Text);
    // Centres the text, but a text wider than the control starts at the left edge so that its
    // beginning stays visible: with a width of 300 and a text of 340 the result would be -20, and
    // 0 is used.
    const int x = std::max(0, (R.Width() - sz.cx) / 2);
    const int base = (R.Height() - sz.cy) / 2;
    // VShift is a percentage of the text height, and positive values move the text up because y
    // grows downwards. With a height of 60 and a text 20 high, base is 20; a shift of 50 gives y =
    // 10, and -50 gives y = 30.
    const int y = base - S->VShift * sz.cy / 100;
    // clNone means no background colour, so the band stays plain. Otherwise the rectangle moves
    // with the shifted text.
    if (S->BackColor != clNone) {
      Canvas.Brush().SetColor(S->BackColor);
      Canvas.FillRect(TRect(x, y, x + sz.cx, y + sz.cy));
    }
    // Without transparent mode the text output would fill its own background over what was just
    // painted.
    SetBkMode(Canvas.GetHandle(), TRANSPARENT);
    Canvas.TextOut(x, y, Text);
  }

 private:
  TfrmRVFont* FDialog;
};

TAVRELO_CLASS_INFO(TRVFontSample, TDlgCustomControl)

TAVRELO_CLASS_INFO(TfrmRVFont, TfrmRVBase)

TfrmRVFont::TfrmRVFont(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors), rvs(std::make_unique<TRVStyle>(nullptr)) {
  pc = new TDlgPageControl(this);
  Place(pc, 0, 0);
  ts1 = pc->AddPage({});
  ts2 = pc->AddPage({});

  // The font page: name and size lists beside each other, colours and script below.
  lblFont = new TDlgLabel(this);
  cmbFont = new TRVFontComboBox(this);
  cmbFont->Build();
  lblFont->SetFocusControl(cmbFont);
  lblSize = new TDlgLabel(this);
  cmbSize = new TRVFontSizeComboBox(this);
  lblSize->SetFocusControl(cmbSize);
  ts1->Place(lblFont, 0, 0, 1, 2);
  ts1->Place(cmbFont, 1, 0, 1, 2);
  ts1->Place(lblSize, 0, 2);
  ts1->Place(cmbSize, 1, 2);
  lblColor = new TDlgLabel(this);
  cmbColor = new TRVColorCombo(this);
  cmbColor->SetAutoColor(clWindowText);
  cmbColor->SetIndeterminate(true);
  lblColor->SetFocusControl(cmbColor);
  lblBackColor = new TDlgLabel(this);
  cmbBackColor = new TRVColorCombo(this);
  cmbBackColor->SetIndeterminate(true);
  lblBackColor->SetFocusControl(cmbBackColor);
  lblScript = new TDlgLabel(this);
  cmbCharset = new TRVFontCharsetComboBox(this);
  cmbCharset->SetAddDefaultCharset(true);
  lblScript->SetFocusControl(cmbCharset);
  ts1->Place(lblColor, 2, 0);
  ts1->Place(cmbColor, 2, 1);
  ts1->Place(lblBackColor, 3, 0);
  ts1->Place(cmbBackColor, 3, 1);
  ts1->Place(lblScript, 2, 2);
  ts1->Place(cmbCharset, 3, 2);

  gbUnderline = new TDlgGroupBox(this);
  cmbUnderline = new TDlgOwnerDrawComboBox(this);
  cmbUnderline->SetItemHeight(20);
  // Item 0 is "no underline" and items 1 to 13 stand for underline types 0 to 12, hence the "- 1"
  // here in the drawing code and in UpdateSample. The texts are empty because OnDrawItem paints
  // the items.
  for (int i = 0; i < 14; ++i) cmbUnderline->AddItem(UnicodeString(), i);
  cmbUnderline->OnDrawItem = [this](TObject*, TCanvas& C, int Index, const TRect& R, bool Selected, bool) {
    const TDlgPaletteColors pal = GetPaletteColors();
    C.Brush().SetColor(Selected ? pal.Highlight : pal.Window);
    C.FillRect(R);
    const TColor Fore = Selected ? pal.HighlightText : pal.WindowText;
    if (Index == 0) {
      C.Font().SetColor(Fore);
      SetBkMode(C.GetHandle(), TRANSPARENT);
      C.TextOut(R.Left + 5, R.Top + (R.Height() - C.TextHeight(u"Wg")) / 2,
                GetRVAMessage(rvam_par_LeaderNone, GetControlPanel()));
    } else {
      // Draws the line itself as the item's picture, at half the item's height and 2 pixels in
      // from both sides.
      RVDrawUnderline(&C, static_cast<TRVUnderlineType>(Index - 1), Fore, R.Left + 2, R.Right - 2,
                      (R.Top + R.Bottom) / 2, 1, rvs->GetGraphicInterface());
    }
  };
  cmbUnderlineColor = new TRVColorCombo(this);
  cmbUnderlineColor->SetIndeterminate(true);
  gbUnderline->Place(cmbUnderline, 0, 0);
  gbUnderline->Place(cmbUnderlineColor, 0, 1);
  gbStyle = new TDlgGroupBox(this);
  cbB = new TDlgCheckBox(this);
  cbI = new TDlgCheckBox(this);
  gbStyle->Place(cbB, 0, 0);
  gbStyle->Place(cbI, 1, 0);
  gbEffects = new TDlgGroupBox(this);
  cbO = new TDlgCheckBox(this);
  cbS = new TDlgCheckBox(this);
  cbAC = new TDlgCheckBox(this);
  // The third, grayed state stands for a selection in which the attribute is mixed, and the boxes
  // start in it.
  for (TDlgCheckBox* cb : {cbB, cbI, cbO, cbS, cbAC}) {
    cb->SetAllowGrayed(true);
    cb->SetState(dcsGrayed);
    cb->OnClick = [this](TObject*) { UpdateSample(); };
  }
  // The hidden overline box is still created, so Localize and UpdateSample can use cbO without a
  // null test.
  const bool RTF = GetRVAControlPanel(AControlPanel)->UserInterface == rvauiRTF;
  if (RTF) {
    // No overline in this interface: strikethrough and all caps close up.
    cbO->SetVisible(false);
    gbEffects->Place(cbS, 0, 0);
    gbEffects->Place(cbAC, 1, 0);
  } else {
    gbEffects->Place(cbO, 0, 0);
    gbEffects->Place(cbS, 1, 0);
    gbEffects->Place(cbAC, 2, 0);
  }
  ts1->Place(gbUnderline, 4, 0, 1, 2);
  ts1->Place(gbStyle, 4, 2);
  ts1->Place(gbEffects, 5, 2);

  gbSample = new TDlgGroupBox(this);
  rv = new TRVFontSample(this, this);
  gbSample->Place(rv, 0, 0);
  Place(gbSample, 1, 0);

  // The layout page.
  gbSpacing = new TDlgGroupBox(this);
  lblSpacing = new TDlgLabel(this);
  seSpacing = new TRVSpinEdit(this);
  seSpacing->SetIndeterminate(true);
  lblSpacing->SetFocusControl(seSpacing);
  lblSpacingMU = new TDlgLabel(this);
  rbExp = new TDlgRadioButton(this);
  rbCond = new TDlgRadioButton(this);
  gbSpacing->Place(lblSpacing, 0, 0);
  gbSpacing->Place(seSpacing, 0, 1);
  gbSpacing->Place(lblSpacingMU, 0, 2);
  gbSpacing->Place(rbExp, 1, 1);
  gbSpacing->Place(rbCond, 2, 1);
  gbVShift = new TDlgGroupBox(this);
  lblVShift = new TDlgLabel(this);
  seShift = new TRVSpinEdit(this);
  // The field holds only the amount of the offset. The direction comes from rbUp and rbDown, and
  // UpdateSample turns it into the sign.
  seShift->SetMinValue(0);
  seShift->SetMaxValue(500);
  seShift->SetIntegerValue(true);
  seShift->SetIndeterminate(true);
  lblVShift->SetFocusControl(seShift);
  lblVShiftPercent = new TDlgLabel(this, u"%");
  rbDown = new TDlgRadioButton(this);
  rbUp = new TDlgRadioButton(this);
  gbVShift->Place(lblVShift, 0, 0);
  gbVShift->Place(seShift, 0, 1);
  gbVShift->Place(lblVShiftPercent, 0, 2);
  gbVShift->Place(rbDown, 1, 1);
  gbVShift->Place(rbUp, 2, 1);
  gbCharScale = new TDlgGroupBox(this);
  lblCharScale = new TDlgLabel(this);
  seCharScale = new TRVSpinEdit(this);
  seCharScale->SetMinValue(20);
  seCharScale->SetMaxValue(500);
  seCharScale->SetIntegerValue(true);
  seCharScale->SetIndeterminate(true);
  lblCharScale->SetFocusControl(seCharScale);
  lblCharScalePercent = new TDlgLabel(this, u"%");
  gbCharScale->Place(lblCharScale, 0, 0);
  gbCharScale->Place(seCharScale, 0, 1);
  gbCharScale->Place(lblCharScalePercent, 0, 2);
  gbScript = new TDlgGroupBox(this);
  rbNormal = new TDlgRadioButton(this);
  rbSub = new TDlgRadioButton(this);
  rbSuper = new TDlgRadioButton(this);
  gbScript->Place(rbNormal, 0, 0);
  gbScript->Place(rbSub, 1, 0);
  gbScript->Place(rbSuper, 2, 0);
  ts2->Place(gbSpacing, 0, 0);
  // The hidden groups keep their controls, so the rest of the code needs no special case for this
  // interface; the script group takes the free place beside the spacing.
  if (GetRVAControlPanel(AControlPanel)->UserInterface == rvauiHTML) {
    // No offset and no scaling in this interface.
    gbVShift->SetVisible(false);
    gbCharScale->SetVisible(false);
    ts2->Place(gbScript, 0, 1);
  } else {
    ts2->Place(gbVShift, 0, 1);
    ts2->Place(gbCharScale, 1, 0);
    ts2->Place(gbScript, 1, 1);
  }

  AddOkCancelButtons(btnOk, btnCancel);

  // The sample style: "Main Text".
  rvs->TextStyles()->Items(0)->StyleName = u"Main Text";

  cmbFont->OnChange = [this](TObject*) { cmbFontClick(); };
  cmbSize->OnChange = [this](TObject*) { UpdateSample(); };
  cmbCharset->OnChange = [this](TObject*) { UpdateSample(); };
  cmbColor->OnColorChange = [this](TObject*) { UpdateSample(); };
  cmbBackColor->OnColorChange = [this](TObject*) { UpdateSample(); };
  cmbUnderlineColor->OnColorChange = [this](TObject*) { UpdateSample(); };
  cmbUnderline->OnChange = [this](TObject*) { cmbUnderlineClick(); };
  rbExp->OnClick = rbCond->OnClick = [this](TObject*) { rbExpClick(); };
  seSpacing->OnChange = [this](TObject*) { seSpacingChange(); };
  // The three script buttons share the handler of the offset direction. With them it amounts to a
  // sample update, because its other step needs an empty offset together with a checked rbUp or
  // rbDown.
  for (TDlgRadioButton* rb : {rbUp, rbDown, rbNormal, rbSub, rbSuper}) rb->OnClick = [this](TObject*) { rbUpClick(); };
  seShift->OnChange = [this](TObject*) { seShiftChange(); };
  seCharScale->OnChange = [this](TObject*) { UpdateSample(); };
  SetActiveControl(cmbFont);

  // Only positive amounts are entered, since rbCond supplies the minus sign. The OnChange handler
  // is already connected, but it does nothing while FShown is false.
  UpdateLengthSpinEdit(seSpacing, /*FineUnits=*/true, /*OnlyPositive=*/true);
  // Comes last, when the controls and their handlers are in place.
  FormCreate();
}

// Defined here and not in the header, where TRVStyle is only declared: the unique_ptr needs the
// complete type to delete it.
TfrmRVFont::~TfrmRVFont() = default;

void TfrmRVFont::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  auto M = [P](TRVAMessageID id) { return GetRVAMessage(id, P); };
  auto Padded = [P](TRVAMessageID id) { return GetRVAMessagePadded(id, P); };
  SetFormCaption(M(rvam_font_Title));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  pc->SetPageCaption(ts1, Padded(rvam_font_FontTab));
  pc->SetPageCaption(ts2, Padded(rvam_font_LayoutTab));
  gbStyle->SetCaption(Padded(rvam_font_FontStyle));
  gbEffects->SetCaption(Padded(rvam_font_Effects));
  gbUnderline->SetCaption(Padded(rvam_font_Underline));
  gbSample->SetCaption(Padded(rvam_font_Sample));
  gbSpacing->SetCaption(Padded(rvam_font_SpacingH));
  gbVShift->SetCaption(Padded(rvam_font_OffsetH));
  gbCharScale->SetCaption(Padded(rvam_font_ScalingH));
  gbScript->SetCaption(Padded(rvam_font_ScriptH));
  lblFont->SetCaption(M(rvam_font_FontName));
  lblSize->SetCaption(M(rvam_font_FontSize));
  cbB->SetCaption(M(rvam_font_Bold));
  cbI->SetCaption(M(rvam_font_Italic));
  lblScript->SetCaption(M(rvam_font_Script));
  lblColor->SetCaption(M(rvam_font_Color));
  lblBackColor->SetCaption(M(rvam_font_BackColor));
  cbO->SetCaption(M(rvam_font_Overline));
  cbS->SetCaption(M(rvam_font_Strikethrough));
  cbAC->SetCaption(M(rvam_font_AllCaps));
  lblSpacing->SetCaption(M(rvam_font_Spacing));
  lblVShift->SetCaption(M(rvam_font_Offset));
  lblCharScale->SetCaption(M(rvam_font_Scaling));
  rbExp->SetCaption(M(rvam_font_Expanded));
  rbCond->SetCaption(M(rvam_font_Condensed));
  rbDown->SetCaption(M(rvam_font_Down));
  rbUp->SetCaption(M(rvam_font_Up));
  rbNormal->SetCaption(M(rvam_font_SSNorm));
  rbSub->SetCaption(M(rvam_font_SSSub));
  rbSuper->SetCaption(M(rvam_font_SSSuper));
  cmbCharset->SetDefaultCharsetCaption(M(rvam_font_DefaultCharset));
  // The unit shown must be the one UpdateSample converts the spacing from, so both take it from
  // GetSmallLengthUnits.
  lblSpacingMU->SetCaption(GetRVAUnitsName(GetSmallLengthUnits(P), /*Short=*/true, P));
  cmbUnderlineColor->SetDefaultCaption(RemoveAccelChar(M(rvam_cpcl_Auto)));
}

void TfrmRVFont::DoShow() {
  TfrmRVBase::DoShow();
  // Must be set before the two calls below, which otherwise return at once. They match the
  // direction buttons to the values filled in before showing, and build the first sample.
  FShown = true;
  seSpacingChange();
  seShiftChange();
}

// A given preview text wins. Without one the sample shows the name of the chosen font, or a
// standard text when no font is chosen, as with a selection of several fonts.
UnicodeString TfrmRVFont::GetPreviewText() const {
  if (!PreviewString.empty()) return PreviewString;
  if (cmbFont->GetItemIndex() < 0) return GetRVAMessage(rvam_font_SampleText, GetControlPanel());
  return cmbFont->ItemText(cmbFont->GetItemIndex());
}

void TfrmRVFont::cmbFontClick() {
  if (cmbFont->GetItemIndex() >= 0) {
    const UnicodeString Name = cmbFont->ItemText(cmbFont->GetItemIndex());
    // Size and script are read before the lists are switched to the new font, and put back
    // afterwards, so choosing a font does not lose them.
    const UnicodeString Size = cmbSize->GetCaption();
    // Remembered as a charset and not as a list index, because the same index may mean another
    // script in the new font's list. The value -1 records that nothing was chosen.
    const int Charset = cmbCharset->GetItemIndex() >= 0 ? cmbCharset->GetCharsets(cmbCharset->GetItemIndex()) : -1;
    cmbSize->SetFontName(Name);
    cmbSize->SetCaption(Size);
    cmbCharset->SetFontName(Name);
    cmbCharset->SetItemIndex(Charset >= 0 ? cmbCharset->IndexOfCharset(Charset) : -1);
  }
  UpdateSample();
}

void TfrmRVFont::cmbUnderlineClick() {
  // Both item 0 (no underline) and index -1 (no choice) count as not underlined.
  const bool Underlined = cmbUnderline->GetItemIndex() > 0;
  cmbUnderlineColor->SetEnabled(Underlined);
  if (Underlined) {
    // Gives the colour a definite value once there is an underline to colour; a colour already
    // chosen is kept.
    if (cmbUnderlineColor->GetIndeterminate()) cmbUnderlineColor->SetChosenColor(clNone);
  } else {
    cmbUnderlineColor->SetIndeterminate(true);
  }
  UpdateSample();
}

// Choosing a direction while the amount is empty enters one increment, since a direction alone
// would have no effect. An amount already entered stays.
void TfrmRVFont::rbExpClick() {
  if (!FShown) return;
  if (seSpacing->GetIndeterminate() && (rbExp->GetChecked() || rbCond->GetChecked()))
    seSpacing->SetValue(seSpacing->GetIncrement());
  UpdateSample();
}

// The counterpart of rbExpClick, keeping amount and direction together: an empty amount clears
// both buttons, and an amount without a direction becomes expanded. If condensed is already
// checked, typing another amount leaves it so.
void TfrmRVFont::seSpacingChange() {
  if (!FShown) return;
  if (seSpacing->GetIndeterminate()) {
    rbExp->SetChecked(false);
    rbCond->SetChecked(false);
  } else if (!rbExp->GetChecked() && !rbCond->GetChecked()) {
    rbExp->SetChecked(true);
  }
  UpdateSample();
}

void TfrmRVFont::rbUpClick() {
  if (!FShown) return;
  // Same rule as for the spacing: a direction chosen with an empty offset starts at 1 percent.
  if (seShift->GetIndeterminate() && (rbUp->GetChecked() || rbDown->GetChecked())) seShift->SetValue(1);
  UpdateSample();
}

// Works like seSpacingChange, except that an amount without a direction is taken as down.
void TfrmRVFont::seShiftChange() {
  if (!FShown) return;
  if (seShift->GetIndeterminate()) {
    rbDown->SetChecked(false);
    rbUp->SetChecked(false);
  } else if (!rbDown->GetChecked() && !rbUp->GetChecked()) {
    rbDown->SetChecked(true);
  }
  UpdateSample();
}

// Rewrites style 0 from the controls. The style lives on between calls, so an attribute that is
// switched off has to be cleared explicitly. Undetermined controls fall back to plain values for
// the preview only, such as Arial, size 10, window text colour and 100 percent scale; the controls
// themselves stay undetermined.
void TfrmRVFont::UpdateSample() {
  if (!FShown) return;
  TFontInfo* S = rvs->TextStyles()->Items(0);
  int Size = 10;
  const UnicodeString SizeText = cmbSize->GetCaption();
  long double v = 0;
  // The order of the tests matters: v is looked at only after a successful conversion, and
  // infinities and NaN are ruled out before the comparison with floor. A text such as "10.5" is
  // not whole, so it is left as typed and the sample uses size 10.
  const bool Whole = TryStrToFloat(SizeText, v) && std::isfinite(v) && v == std::floor(v);
  if (!SizeText.empty()) {
    // Corrects whole numbers outside 1 to 100 in the field itself: "0" becomes "1" and "250"
    // becomes "100". Should this raise OnChange, the nested run finds a value in range and changes
    // nothing more.
    if (Whole && v < 1) cmbSize->SetCaption(u"1");
    if (Whole && v > 100) cmbSize->SetCaption(u"100");
  }
  // v still holds the number as typed, so it is limited here as well: 250 gives size 100.
  if (Whole) Size = static_cast<int>(std::clamp<long double>(v, 1, 100));
  S->FontName = cmbFont->GetItemIndex() >= 0 ? cmbFont->ItemText(cmbFont->GetItemIndex()) : UnicodeString(u"Arial");
  S->SetSize(Size);
  S->Charset = cmbCharset->GetItemIndex() >= 0 ? cmbCharset->GetCharsets(cmbCharset->GetItemIndex()) : 1;
  auto SetStyle = [S](TFontStyle f, TDlgCheckBox* cb) {
    if (cb->GetChecked())
      S->Style.Include(f);
    else
      S->Style.Exclude(f);
  };
  SetStyle(fsBold, cbB);
  SetStyle(fsItalic, cbI);
  SetStyle(fsStrikeOut, cbS);
  if (cmbUnderline->GetItemIndex() > 0) {
    S->Style.Include(fsUnderline);
    S->UnderlineType = static_cast<TRVUnderlineType>(cmbUnderline->GetItemIndex() - 1);
    // While the colour is undetermined, the style keeps the underline colour it had.
    if (!cmbUnderlineColor->GetIndeterminate()) S->UnderlineColor = cmbUnderlineColor->GetChosenColor();
  } else {
    S->Style.Exclude(fsUnderline);
    S->UnderlineType = rvutNormal;
  }
  // Emptied first, so the two lines below only ever need to add.
  S->StyleEx = {};
  if (cbO->GetChecked()) S->StyleEx.Include(rvfsOverline);
  if (cbAC->GetChecked()) S->StyleEx.Include(rvfsAllCaps);
  // Down is negative, matching the painting in TRVFontSample: an offset of 30 with rbDown checked
  // gives -30 and a lower text.
  S->VShift = static_cast<int>(seShift->AsInteger()) * (rbDown->GetChecked() ? -1 : 1);
  S->Color = cmbColor->GetIndeterminate() ? clWindowText : cmbColor->GetChosenColor();
  S->BackColor = cmbBackColor->GetIndeterminate() ? clNone : cmbBackColor->GetChosenColor();
  // Converts from the units shown beside the field to those of the sample's style sheet; condensed
  // makes the result negative.
  S->CharSpacing = rvs->RVUnitsToUnits(seSpacing->GetValue(), GetSmallLengthUnits(GetControlPanel())) *
                   (rbCond->GetChecked() ? -1 : 1);
  S->CharScale = seCharScale->GetIndeterminate() ? 100 : static_cast<int>(seCharScale->AsInteger());
  // With none of the three buttons checked, the style keeps its former script type.
  if (rbNormal->GetChecked())
    S->SubSuperScriptType = rvsssNormal;
  else if (rbSuper->GetChecked())
    S->SubSuperScriptType = rvsssSuperScript;
  else if (rbSub->GetChecked())
    S->SubSuperScriptType = rvsssSubscript;
  rv->Invalidate();
}
