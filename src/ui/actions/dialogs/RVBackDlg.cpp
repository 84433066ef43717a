/*
 * Runs two dialogs: one picks an editor's background color, picture, picture placement and
 * margins, the other picks the vertical alignment of an object. In the first, the preview control
 * holds the pending choice: Init copies the editor's values into it, the button and radio handlers
 * change only the preview, and GetResult compares it with the editor and writes back what differs.
 * Init must therefore run before GetResult, which also passes on the action that Init stored. The
 * alignment dialog keeps its state in its radio group, where each entry carries its alignment
 * value as its picture index.
 */
#include "ui/actions/dialogs/RVBackDlg.h"

#include <chrono>

#include "engine/document/CustomRVData.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVIntProperty.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPictureFilter.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVBack, TfrmRVBase)

TAVRELO_CLASS_INFO(TfrmRVObjectAlign, TfrmRVBase)

namespace {
// The narrowing to unsigned lets the count wrap around, which is harmless because callers only
// subtract two readings, and unsigned subtraction stays right across the wrap.
unsigned NowMs() {
  return static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
}  // namespace

// ---- the preview ----------------------------------------------------------------------------------------

TRVBackPreview::TRVBackPreview(TDlgForm* Form) : TDlgCustomControl(Form) { SetPreferredSize(320, 260); }

TRVBackPreview::~TRVBackPreview() = default;

// A missing picture and one without content count as the same, so callers need no null check of
// their own.
bool TRVBackPreview::BitmapEmpty() const { return !Bitmap || Bitmap->GetEmpty(); }

// Paints back to front: color, picture, then sample lines inside the margins, so that margin
// changes show up as moved text.
void TRVBackPreview::Paint(TCanvas& Canvas) {
  const int w = GetWidth(), h = GetHeight();
  Canvas.Brush().SetColor(Color == clNone ? clWindow : Color);
  Canvas.FillRect(TRect(0, 0, w, h));
  if (!BitmapEmpty() && Style != bsNoBitmap) {
    const int bw = Bitmap->GetWidth(), bh = Bitmap->GetHeight();
    switch (Style) {
      case bsStretched: Canvas.StretchDraw(TRect(0, 0, w, h), Bitmap.get()); break;
      case bsTiled:
      case bsTiledAndScrolled:
        // A zero width or height would keep the loops from advancing.
        if (bw > 0 && bh > 0)
          for (int y = 0; y < h; y += bh)
            for (int x = 0; x < w; x += bw) Canvas.Draw(x, y, Bitmap.get());
        break;
      // Corner placements are drawn centered too. A picture larger than the preview gets a
      // negative offset and is cropped on both sides: width 400 in 320 starts at -40.
      default: Canvas.Draw((w - bw) / 2, (h - bh) / 2, Bitmap.get()); break;
    }
  }
  // The brush must be cleared before the text, or each line would be drawn on a filled strip that
  // hides the picture.
  Canvas.Brush().SetStyle(bsClear);
  const TRect text(LeftMargin, TopMargin, w - RightMargin, h - BottomMargin);
  const int lineHeight = 16;
  // Lines start 3 pixels below the top margin and repeat every 22; one that would cross the bottom
  // margin is dropped. With height 260 and no margins, that gives 11 lines, the last at 223.
  for (int y = text.Top + 3; y + lineHeight <= text.Bottom; y += lineHeight + 6)
    Canvas.TextRect(TRect(text.Left, y, text.Right, y + lineHeight), text.Left, y, SampleText);
}

// Builds a double click from two left-button releases. FLastUp is the time of a first release
// still waiting for its partner, 0 when there is none; it is reset after a pair, so a third quick
// click starts a new pair instead of firing again.
void TRVBackPreview::MouseUp(TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  const unsigned now = NowMs();
  if (FLastUp && now - FLastUp <= GetDoubleClickTime()) {
    FLastUp = 0;
    if (OnDblClick) OnDblClick(this);
  } else {
    FLastUp = now;
  }
}

// ---- the background dialog --------------------------------------------------------------------------------

std::function<bool(TfrmRVBack& Form, int Values[4], bool Set[4])> TfrmRVBack::PaddingDialogProc;

TfrmRVBack::TfrmRVBack(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  lblColor = new TDlgLabel(this);
  cmbColor = new TRVColorCombo(this);
  cmbColor->SetAutoColor(clWindow);
  lblColor->SetFocusControl(cmbColor);
  Place(lblColor, 0, 0);
  Place(cmbColor, 1, 0);
  rg = new TRVOfficeRadioGroup(this);
  rg->SetColumns(2);
  // The entry index doubles as the TBackgroundStyle value, as rgClick casts it directly. The
  // captions come from Localize, which expects exactly these five entries.
  for (int i = 0; i < 5; ++i) rg->Items().Add();
  rg->SetPreferredSize(200, 260);
  Place(rg, 2, 0);
  gbBack = new TDlgGroupBox(this);
  rv = new TRVBackPreview(this);
  btnOpen = new TDlgButton(this);
  btnSave = new TDlgButton(this);
  btnClear = new TDlgButton(this);
  gbBack->Place(rv, 0, 0, 1, 3);
  gbBack->Place(btnOpen, 1, 0);
  gbBack->Place(btnSave, 1, 1);
  gbBack->Place(btnClear, 1, 2);
  gbBack->SetRowStretch(0, 1);
  Place(gbBack, 0, 1, 3, 1);
  SetColumnStretch(1, 1);
  btnMargins = new TDlgButton(this);
  Place(btnMargins, 3, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  cmbColor->OnColorChange = [this](TObject*) {
    rv->Color = cmbColor->GetChosenColor();
    rv->Invalidate();
  };
  rg->OnClick = [this](TObject*) { rgClick(); };
  btnOpen->OnClick = [this](TObject*) { btnOpenClick(); };
  rv->OnDblClick = [this](TObject*) { btnOpenClick(); };
  btnSave->OnClick = [this](TObject*) { btnSaveClick(); };
  btnClear->OnClick = [this](TObject*) { btnClearClick(); };
  btnMargins->OnClick = [this](TObject*) { btnMarginsClick(); };
  FormCreate();
}

void TfrmRVBack::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  auto msg = [panel](TRVAMessageID id) { return GetRVAMessage(id, panel); };
  SetFormCaption(msg(rvam_back_Title));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  btnOpen->SetCaption(msg(rvam_btn_Open));
  btnSave->SetCaption(msg(rvam_btn_Save));
  btnClear->SetCaption(msg(rvam_btn_Clear));
  lblColor->SetCaption(msg(rvam_back_Color));
  gbBack->SetCaption(GetRVAMessagePadded(rvam_back_Background, panel));
  rg->SetCaption(GetRVAMessagePadded(rvam_back_Position, panel));
  // The order must follow the TBackgroundStyle values, or a caption would stand for another
  // placement than the one applied.
  const TRVAMessageID entries[] = {rvam_back_None, rvam_back_FullWindow, rvam_back_FixedTiles, rvam_back_Tiles,
                                   rvam_back_Center};
  for (int i = 0; i < 5; ++i) rg->Items().Items(i).Caption = msg(entries[i]);
  rg->Items().Changed();
  btnMargins->SetCaption(msg(rvam_back_Padding));
  rv->SampleText = msg(rvam_back_SampleText);
}

void TfrmRVBack::UpdateButtons() {
  btnSave->SetEnabled(!rv->BitmapEmpty());
  btnClear->SetEnabled(!rv->BitmapEmpty());
}

// Loads the dialog from rve. Action is only kept, to be reported by GetResult when margins change.
void TfrmRVBack::Init(TCustomViroZereEdit* rve, bool CanChangeMargins, TBasicAction* Action) {
  TRVAControlPanel* panel = GetControlPanel();
  if (panel->UserInterface == rvauiHTML) {
    rg->Items().Items(1).Enabled = false;
    rg->Items().Changed();
  }
  ImageFileName.clear();
  FAction = Action;
  rv->LeftMargin = rve->GetLeftMargin();
  rv->TopMargin = rve->GetTopMargin();
  rv->RightMargin = rve->GetRightMargin();
  rv->BottomMargin = rve->GetBottomMargin();
  rv->Bitmap.reset();
  if (TGraphic* g = rve->GetBackgroundBitmap(); g && !g->GetEmpty()) {
    // The preview gets its own copy, of the same graphic class, so opening or clearing a picture
    // here leaves the editor's untouched until GetResult.
    rv->Bitmap = g->ClassType()->Create();
    if (rv->Bitmap) rv->Bitmap->Assign(g);
  }
  rv->Style = rve->GetBackgroundStyle();
  // An editor without a color of its own shows its style sheet's color, or the window color when
  // it has no style sheet.
  rv->Color = rve->GetColor() != clNone ? rve->GetColor() : (rve->GetStyle() ? rve->GetStyle()->Color : clWindow);
  // A corner placement shows (and becomes) "Center", as a choice would.
  rg->SetItemIndex(-1);
  rg->SetItemIndex(rv->Style > bsCentered ? 4 : static_cast<int>(rv->Style));
  UpdateButtons();
  cmbColor->SetChosenColor(rv->Color);
  // The margins button needs both the caller's permission and an installed PaddingDialogProc.
  btnMargins->SetVisible(CanChangeMargins && static_cast<bool>(PaddingDialogProc));
  rv->Invalidate();
}

void TfrmRVBack::rgClick() {
  // Index -1, which Init sets in passing, means no choice and must not be cast to a style.
  if (rg->GetItemIndex() >= 0) rv->Style = static_cast<TBackgroundStyle>(rg->GetItemIndex());
  rv->Invalidate();
}

// A cancelled dialog leaves the picture alone; a failed load also keeps it but forgets the file
// name.
void TfrmRVBack::btnOpenClick() {
  TFileDialogRequest request;
  request.Kind = fdkOpen;
  request.Filter = RVAGraphicFilter(GetControlPanel());
  request.DefaultExt = u"bmp";
  if (ExecuteFileDialog(request)) {
    if (std::unique_ptr<TGraphic> loaded = RVALoadPictureFile(request.FileName, GetControlPanel())) {
      // Whatever format was loaded, the preview keeps it as a bitmap.
      auto bmp = std::make_unique<TBitmap>();
      bmp->Assign(loaded.get());
      ImageFileName = request.FileName;
      rv->Bitmap = std::move(bmp);
      // With the "None" placement the new picture would stay invisible, so tiling is switched on;
      // another placement is kept.
      if (rv->Style == bsNoBitmap) rv->Style = bsTiledAndScrolled;
      ImageChanged = true;
    } else {
      ImageFileName.clear();
    }
  }
  UpdateButtons();
  rg->SetItemIndex(static_cast<int>(rv->Style));
  rv->Invalidate();
}

void TfrmRVBack::btnSaveClick() { RVASavePictureAsBitmap(rv->BitmapEmpty() ? nullptr : rv->Bitmap.get()); }

void TfrmRVBack::btnClearClick() {
  ImageFileName.clear();
  rv->Bitmap.reset();
  UpdateButtons();
  // GetResult does not compare pictures, so this flag is what makes it remove the editor's
  // picture.
  ImageChanged = true;
  rv->Invalidate();
}

void TfrmRVBack::btnMarginsClick() {
  if (!PaddingDialogProc) return;
  // The order is left, top, right, bottom in both arrays. The procedure marks in set the sides to
  // take over; unmarked sides keep their margin, and a false result discards everything.
  int values[4] = {rv->LeftMargin, rv->TopMargin, rv->RightMargin, rv->BottomMargin};
  bool set[4] = {false, false, false, false};
  if (!PaddingDialogProc(*this, values, set)) return;
  if (set[0]) rv->LeftMargin = values[0];
  if (set[1]) rv->TopMargin = values[1];
  if (set[2]) rv->RightMargin = values[2];
  if (set[3]) rv->BottomMargin = values[3];
  rv->Invalidate();
}

// B stands for a changed background, M for changed margins. A part that the editor's RVF options
// save with the document goes through the editing calls inside an undo group; a part they don't
// save is set directly.
void TfrmRVBack::GetResult(TCustomViroZereEdit* Arv) {
  const bool B = rv->Color != Arv->GetColor() || rv->Style != Arv->GetBackgroundStyle() || ImageChanged;
  const bool M = rv->LeftMargin != Arv->GetLeftMargin() || rv->TopMargin != Arv->GetTopMargin() ||
                 rv->RightMargin != Arv->GetRightMargin() || rv->BottomMargin != Arv->GetBottomMargin();
  if (!B && !M) return;
  const TRVFOptions opts = Arv->GetRVFOptions();
  const bool saveBack = opts.Contains(rvfoSaveBack), saveLayout = opts.Contains(rvfoSaveLayout);
  const bool U = (B && saveBack) || (M && saveLayout);
  if (U) {
    // One group covers both parts, named after the background when that is recorded. If only
    // rvfoSaveLayout is on and both parts changed, the group is a layout one and the background is
    // set outside the editing calls.
    Arv->BeginUndoGroup(B && saveBack ? rvutBackground : rvutLayout);
    Arv->SetUndoGroupMode(/*GroupUndo=*/true);
  }
  try {
    if (B) {
      if (!saveBack) {
        Arv->SetColor(rv->Color);
        Arv->SetBackgroundStyle(rv->Style);
        if (ImageChanged) Arv->SetBackgroundBitmap(rv->BitmapEmpty() ? nullptr : rv->Bitmap.get());
      } else if (Arv->CanChange()) {
        // Reformatting is held back in all these calls so that the layout is rebuilt once, by
        // Reformat below, and not for each property.
        Arv->SetIntPropertyEd(rvipColor, static_cast<int>(rv->Color), /*AutoReformat=*/false);
        Arv->SetIntPropertyEd(rvipBackgroundStyle, static_cast<int>(rv->Style), /*AutoReformat=*/false);
        if (ImageChanged)
          Arv->SetBackgroundImageEd(rv->BitmapEmpty() ? nullptr : rv->Bitmap.get(), /*AutoReformat=*/false);
      }
    }
    if (M) {
      if (!saveLayout) {
        Arv->SetLeftMargin(rv->LeftMargin);
        Arv->SetTopMargin(rv->TopMargin);
        Arv->SetRightMargin(rv->RightMargin);
        Arv->SetBottomMargin(rv->BottomMargin);
      } else if (Arv->CanChange()) {
        Arv->SetIntPropertyEd(rvipLeftMargin, rv->LeftMargin, /*AutoReformat=*/false);
        Arv->SetIntPropertyEd(rvipTopMargin, rv->TopMargin, /*AutoReformat=*/false);
        Arv->SetIntPropertyEd(rvipRightMargin, rv->RightMargin, /*AutoReformat=*/false);
        Arv->SetIntPropertyEd(rvipBottomMargin, rv->BottomMargin, /*AutoReformat=*/false);
      }
      Arv->Reformat();
      GetControlPanel()->DoOnMarginsChanged(FAction, Arv);
    } else {
      // A background change alone moves no text, so repainting is enough.
      Arv->RefreshAll();
    }
  } catch (...) {
    // Group mode must be ended on failure too, or later edits would go on joining this group.
    if (U) Arv->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  if (U) {
    Arv->SetUndoGroupMode(/*GroupUndo=*/false);
    Arv->Change();
  }
}

// ---- the object position dialog ----------------------------------------------------------------------------

namespace {
// Entry i of the dialog stands for this alignment (also its picture index).
constexpr TRVVAlign EntryAlign[7] = {rvvaBaseline, rvvaAbsTop,    rvvaMiddle, rvvaAbsMiddle,
                                     rvvaLeft,     rvvaAbsBottom, rvvaRight};
}  // namespace

// An index outside 0..6 gives the baseline.
TRVVAlign TfrmRVObjectAlign::EntryVAlign(int i) { return i >= 0 && i < 7 ? EntryAlign[i] : rvvaBaseline; }

TfrmRVObjectAlign::TfrmRVObjectAlign(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  rg = new TRVOfficeRadioGroup(this);
  rg->SetColumns(4);
  rg->Square = true;
  // The alignment travels with the entry as its picture index, so the display order is free to
  // differ from the enum's order.
  for (int i = 0; i < 7; ++i) rg->Items().Add().ImageIndex = EntryAlign[i];
  rg->SetItemIndex(0);
  rg->SetPreferredSize(560, 300);
  Place(rg, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  FormCreate();
}

void TfrmRVObjectAlign::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  LocalizeOkCancelButtons(btnOk, btnCancel);
  // The message is found from the alignment value, not the position, so the messages from
  // rvam_ip_VAlign1 on must follow the enum's order.
  for (int i = 0; i < rg->Items().Count(); ++i)
    rg->Items().Items(i).Caption =
        GetRVAMessage(static_cast<TRVAMessageID>(rvam_ip_VAlign1 + rg->Items().Items(i).ImageIndex), panel);
  rg->Items().Changed();
  // "&Align:" between two blanks, without its colon.
  UnicodeString caption = GetRVAMessagePadded(rvam_ip_VAlignValue, panel);
  // The colon is looked for just before the trailing blank: in " &Align: " (9 characters) it is at
  // index 7. The size test keeps the unsigned subtraction from wrapping, and a caption without a
  // colon there stays as it is.
  if (caption.size() >= 2 && caption[caption.size() - 2] == u':') caption.erase(caption.size() - 2, 1);
  rg->SetCaption(caption);
  SetFormCaption(GetRVAMessage(rvam_va_Title, panel));
}

// Searches by picture index; an alignment that no entry carries leaves the current selection.
void TfrmRVObjectAlign::SetVAlign(TRVVAlign VAlign) {
  for (int i = 0; i < rg->Items().Count(); ++i)
    if (rg->Items().Items(i).ImageIndex == VAlign) {
      rg->SetItemIndex(i);
      return;
    }
}

TRVVAlign TfrmRVObjectAlign::GetVAlign() const {
  const int i = rg->GetItemIndex();
  // Without a selection the answer is the baseline.
  return i >= 0 ? static_cast<TRVVAlign>(rg->Items().Items(i).ImageIndex) : rvvaBaseline;
}
