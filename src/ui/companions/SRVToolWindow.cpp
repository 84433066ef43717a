/*
 * Builds a fresh palette form on each Execute and reports what was clicked in it. The fields of
 * the tool window are copied to the form's bar, the bar sizes itself, and the form takes that size
 * and pops up. A click is noted on the form and on the window, then hides the form, and closing
 * the form passes the noted button, or null, to OnSelectEvent. The file-level Palette pointer is
 * shared by all tool windows, so an Execute in one replaces the palette of another.
 */
#include "ui/companions/SRVToolWindow.h"

#include "engine/foundation/RVFuncs.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVALocalize.h"

namespace {

// The one palette of the program.
TFSelectData* Palette = nullptr;

int ScaledToScreen(int V) { return V * GetScreenPixelsPerInch() / 96; }

}  // namespace

TFSelectData::TFSelectData(TComponent* AOwner) : TForm(AOwner) {
  SetFormBorderStyle(bsNone);
  srvtlbr1 = new TSRVToolBar(this);
  srvtlbr1->SetParent(this);
  srvtlbr1->SetAutoSize(true);
  Buttons = srvtlbr1->GetButtons();
  ButtonEvent = nullptr;
}

// Whoever frees the form, Palette does not go on pointing at it; a form that is no longer the
// current one leaves the pointer alone.
TFSelectData::~TFSelectData() {
  if (Palette == this) Palette = nullptr;
}

TSRVToolWindow::TSRVToolWindow(TComponent* AOwner)
    : TComponent(AOwner), FButtons(std::make_unique<TSRVButtonCollection>(&NewCollectionItem<TSRVToolButton>, this)) {
  HintFont.SetName(u"Tahoma");
  HintFont.SetSize(8);
}

TSRVToolWindow::~TSRVToolWindow() {
  // The palette shown for this window goes with it.
  if (Palette && Palette->GetOwner() == this) delete Palette;
}

TFSelectData* TSRVToolWindow::CurrentPalette() { return Palette; }

void TSRVToolWindow::SetImageList(TCustomImageList* Value) { FImageList = Value; }

int TSRVToolWindow::getWidth() const {
  const int cell = ScaledToScreen(Spacer + ButtonWidth);
  const int n = ButtonCol > 0 ? ButtonCol : FButtons->Count();
  return ScaledToScreen(Spacer) + cell * n + 2 * BorderWidth;
}

// With ButtonCol 3 and 8 buttons, 8 / 3 gives 2 full rows and the remainder adds a third. At 96
// pixels per inch and the default sizes that is 3 * 26 + 2 + 20 = 100.
int TSRVToolWindow::getHeight() const {
  const int cell = ScaledToScreen(Spacer + ButtonHeight);
  int h;
  if (ButtonCol <= 0) {
    h = cell + ScaledToScreen(Spacer);
  } else {
    const int n = FButtons->Count();
    const int rows = n / ButtonCol + (n % ButtonCol ? 1 : 0);
    h = ScaledToScreen(Spacer) + cell * rows;
  }
  return h + ScaledToScreen(2 * BorderWidth + HintHeight);
}

void TSRVToolWindow::Execute(int X, int Y) {
  // The form's destructor sets Palette to null, so the pointer is valid even if building the next
  // form throws.
  delete Palette;
  Palette = new TFSelectData(this);
  TFSelectData* form = Palette;
  // The button reported last belonged to the bar of an earlier palette and must not outlive it
  // here.
  ButtonEvent = nullptr;
  TSRVToolBar* bar = form->srvtlbr1;
  form->Buttons->Assign(FButtons.get());
  bar->SetBarColor(Color);
  bar->SetColorSelect(ColorSelect);
  bar->SetColorDown(ColorDown);
  bar->SetColorDisable(ColorDisable);
  bar->SetHintCancel(HintCancel);
  bar->SetHintHeight(HintHeight);
  bar->HintFont().Assign(HintFont);
  bar->SetSpacer(Spacer);
  bar->SetButtonWidth(ButtonWidth);
  bar->SetButtonHeight(ButtonHeight);
  bar->SetButtonCol(ButtonCol);
  bar->SetPenFrameColor(PenFrameColor);
  bar->SetBorderWidth(BorderWidth);
  bar->SetImageList(FImageList);
  bar->SetAlignText(AlignText);
  bar->OnClickButton = [this, form](TObject*, TSRVToolButton* Button) {
    // The palette keeps the button too, so that closing it reports what was clicked.
    ButtonEvent = form->ButtonEvent = Button;
    if (OnClickButton) OnClickButton(this, Button);
    // OnClickButton may itself call Execute and so replace the palette, hence the form is hidden
    // only while it is still the current one.
    if (TSRVToolWindow::CurrentPalette() == form) form->HidePopup();
  };
  bar->OnEnterButton = OnEnterButton;
  bar->OnEnter = OnEnter;
  bar->OnLeave = OnLeave;
  // The bar works out its size from the settings above, and the form then copies that size, so
  // this call has to stay between the two.
  bar->AdjustSize();
  form->SetBounds(X, Y, bar->GetWidth(), bar->GetHeight());
  bar->SetBounds(0, 0, bar->GetWidth(), bar->GetHeight());
  form->OnPopupClose = [this, form](TObject*) {
    ButtonEvent = form->ButtonEvent;
    if (OnSelectEvent) OnSelectEvent(form, ButtonEvent);
  };
  form->ShowPopup(X, Y);
}

// The side chosen is stored in AlignText before the other Execute copies it to the bar. It
// overwrites what the caller had set and stays in force for later calls.
void TSRVToolWindow::Execute(const TRect& R) {
  const int w = getWidth(), h = getHeight();
  const TRect work = GetMonitorWorkArea(R.TopLeft());
  int y;
  if (R.Top + h >= work.Top + work.Height()) {
    y = R.Top - h;
    AlignText = srvatTop;
  } else {
    y = R.Bottom;
    AlignText = srvatBottom;
  }
  const int x = R.Left + w < work.Left + work.Width() ? R.Left : R.Right - w;
  Execute(x, y);
}

void LocalizeSRVToolWindow(TSRVToolWindow* ToolWindow, const TRVAControlPanel* Panel) {
  if (!ToolWindow) return;
  const TRVAControlPanel* p = GetRVAControlPanel(const_cast<TRVAControlPanel*>(Panel));
  ToolWindow->HintCancel = GetRVAMessage(rvam_btn_Cancel, p);
  TSRVButtonCollection* b = ToolWindow->GetButtons();
  // The first six captions rely on six consecutive message identifiers starting at
  // srvam_find_Pages, in the order of the buttons.
  for (int i = 0; i < 6 && i < b->Count(); ++i)
    b->GetButton(i)->SetCaption(GetSRVAMessage(static_cast<TSRVAMessageID>(srvam_find_Pages + i), p));
  if (b->Count() > 6) {
    b->GetButton(6)->SetCaption(GetSRVAMessage(srvam_find_Footnotes, p));
    if (b->Count() > 7) b->GetButton(7)->SetCaption(GetSRVAMessage(srvam_find_Endnotes, p));
  }
}
