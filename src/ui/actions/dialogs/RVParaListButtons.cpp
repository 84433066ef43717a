// The buttons of the customize-list dialog: the bullet's character and font, the number's font and
// the picture of a picture level.
#include <memory>

#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/ListInfo.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPictureFilter.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/actions/dialogs/RVParaListDlg.h"
#include "ui/texts/RVALocalize.h"

namespace {

// Writes into the level's own font object instead of replacing it, so properties not set here keep
// their values.
void FontToMarkerFont(const TFont& F, TRVMarkerFont* M) {
  M->Name = F.GetName();
  M->SetSize(F.GetSize());
  M->Style = F.GetStyle();
  M->Color = F.GetColor();
  M->Charset = F.GetCharset();
}

}  // namespace

// A chosen symbol goes both to the shared cell and to the level, so the grid and the list agree.
// Cancelling, or a code that gives no text, leaves both as they were.
void TfrmRVParaList::BulletClick() {
  TRVListLevel* L = CurrentLevel();
  if (!L) return;
  if (FStoredBulletIndex < 0) FStoredBulletIndex = 5;
  TBulletCharacter& Cell = RVABulletCharacters()[FStoredBulletIndex];
  TRVAControlPanel* Panel = GetControlPanel();
  TfrmRVInsertSymbol F(this, Panel, GetUseVCLThemeColors());
  F.btnOk->SetCaption(GetRVAMessage(rvam_btn_OK, Panel));
  F.SetCaption(GetRVAMessage(rvam_cul_BulletTitle, Panel));
  F.HelpContext = 90501;
  std::uint32_t Code = 0;
  if (!Cell.Text.empty()) {
    Code = Cell.Text[0];
    // A high surrogate is joined with the unit after it: 0xD835 0xDC00 gives 0x10000 + (0x35 <<
    // 10) + 0 = 0x1D400.
    if (Cell.Text.size() > 1 && Code >= 0xD800 && Code < 0xDC00)
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Cell.Text[1] - 0xDC00);
  }
  F.Init(Code, Cell.FontName);
  if (F.ShowModal() != mrOk) return;
  UnicodeString FontName;
  F.GetInfo(Code, FontName);
  const UnicodeString Text = SymbolCodeToText(Code);
  if (Text.empty()) return;
  Cell.FontName = FontName;
  Cell.Text = Text;
  L->GetFont()->Name = FontName;
  L->ListType = rvlstBullet;
  L->FormatString = Text;
  // Refills the controls from the level, the type box included, since the level may have been a
  // Unicode bullet until now.
  SetControls(CurrentLevelNo());
  rgBullet->Invalidate();
}

// The font dialog starts from the level's font with the cell's name and charset laid over it; the
// result is stored in both.
void TfrmRVParaList::BulletFontClick() {
  TRVListLevel* L = CurrentLevel();
  if (!L) return;
  if (FStoredBulletIndex < 0) FStoredBulletIndex = 5;
  TBulletCharacter& Cell = RVABulletCharacters()[FStoredBulletIndex];
  TFont F;
  L->GetFont()->AssignTo(F);
  F.SetName(Cell.FontName);
  F.SetCharset(static_cast<TFontCharset>(Cell.Charset));
  // A cell size of 0, as in the initial cells, means none is set, and the level's size stays.
  if (Cell.FontSize > 0) F.SetSize(Cell.FontSize);
  if (!ExecuteFontDialog(F, nullptr)) return;
  Cell.FontName = F.GetName();
  Cell.Charset = F.GetCharset();
  Cell.FontSize = F.GetSize();
  FontToMarkerFont(F, L->GetFont());
  rgBullet->Invalidate();
  UpdatePreview();
}

// Unlike the bullet font, this one is kept in the level alone.
void TfrmRVParaList::NumberFontClick() {
  TRVListLevel* L = CurrentLevel();
  if (!L) return;
  TFont F;
  L->GetFont()->AssignTo(F);
  if (!ExecuteFontDialog(F, nullptr)) return;
  FontToMarkerFont(F, L->GetFont());
  UpdatePreview();
}

void TfrmRVParaList::ImageClick() {
  TRVListLevel* L = CurrentLevel();
  if (!L) return;
  TFileDialogRequest Request;
  Request.Kind = fdkOpen;
  Request.Filter = RVAGraphicFilter(GetControlPanel());
  if (!ExecuteFileDialog(Request)) return;
  std::unique_ptr<TGraphic> Loaded = RVALoadPictureFile(Request.FileName, GetControlPanel());
  // When nothing was loaded, the level keeps the picture it had.
  if (!Loaded) return;
  TPicture Picture;
  Picture.TakeGraphic(std::move(Loaded));
  L->SetPicture(&Picture);
  ShowLevelPicture();
  UpdatePreview();
}

// Hands the preview a copy, so the level keeps its own graphic; without a level or a picture the
// preview gets null.
void TfrmRVParaList::ShowLevelPicture() {
  TRVListLevel* L = CurrentLevel();
  img->SetGraphic(L && L->HasPicture() ? RVCopyGraphic(L->GetPicture()->GetGraphic()) : nullptr);
}
