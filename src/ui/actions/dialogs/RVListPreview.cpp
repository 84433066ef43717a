/*
 * Renders a list style by building a tiny throwaway document from it and letting the report engine
 * lay out and draw its first page. DrawListPreview does the work on any canvas; RenderListPreview
 * wraps it with a new bitmap, and the control calls it at each paint. The list passed in is copied
 * first, so the caller's style is never altered.
 */
#include "ui/actions/dialogs/RVListPreview.h"

#include <algorithm>
#include <cmath>

#include "engine/print/RVReportHelper.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"

void DrawListPreview(TCanvas& Canvas, int Width, int Height, const TRVListInfo* List, const TRVStyle* Units,
                     int SelectedLevel, const UnicodeString& SampleText, double Scale) {
  Canvas.Brush().SetColor(clWindow);
  Canvas.FillRect(TRect(0, 0, Width, Height));
  // The background is already painted here, so a null list or one without levels gives a blank
  // preview.
  if (!List || List->Levels()->Count() == 0) return;
  // Declared before the report helper, which keeps a pointer to it: locals are destroyed in
  // reverse order, so the sheet outlives the helper.
  TRVStyle sheet(nullptr);
  sheet.Units = Units ? Units->Units : rvstuPixels;
  TFontInfos* texts = sheet.TextStyles();
  while (texts->Count() < 2) texts->Add();
  // Style 0 is for ordinary lines and style 1 for the selected level. The loop below picks between
  // them by these numbers.
  for (int i = 0; i < 2; ++i) {
    TFontInfo* f = texts->Items(i);
    f->FontName = u"Arial";
    f->SetSize(6);
    f->Color = i == 1 ? clInfoText : clBtnShadow;
    f->BackColor = i == 1 ? clInfoBk : clNone;
    if (i == 1) f->Style.Include(fsBold);
  }
  // Without wrapping, a long sample text stays on one line and each level keeps its single row.
  sheet.ParaStyles()->Items(0)->Options.Include(rvpaoNoWrap);
  TRVListInfo* copy = sheet.ListStyles()->Add();
  copy->Assign(const_cast<TRVListInfo*>(List));
  // Half the indents: the preview is small.
  for (int i = 0; i < copy->Levels()->Count(); ++i) {
    TRVListLevel* L = copy->Levels()->Items(i);
    // Rounded, not truncated: an indent of 25 becomes 12.5 and then 13. Halves round away from
    // zero, so -25 becomes -13.
    L->LeftIndent = static_cast<TRVStyleLength>(std::lround(L->LeftIndent / 2.0));
    L->MarkerIndent = static_cast<TRVStyleLength>(std::lround(L->MarkerIndent / 2.0));
    L->FirstIndent = static_cast<TRVStyleLength>(std::lround(L->FirstIndent / 2.0));
  }
  TRVReportHelper helper(nullptr);
  helper.GetViroZere()->SetStyle(&sheet);
  TCustomRVData* data = helper.GetViroZere()->GetRVData();
  // A line per level; a one-level preview shows its first level on as many lines.
  for (int i = 0; i < copy->Levels()->Count(); ++i) {
    // With OneLevelPreview each line shows level 0. A SelectedLevel of 0 then highlights all of
    // them, and a higher one highlights none.
    const int level = List->OneLevelPreview ? 0 : i;
    data->SetListMarkerInfo(-1, 0, level, 1, 0, /*AUseStartFrom=*/false);
    const int style = level == SelectedLevel ? 1 : 0;
    // Paragraph number -1 keeps the text in the paragraph that the marker has just begun.
    data->AddNL(SampleText, style, -1);
  }
  helper.Init(&Canvas, static_cast<int>(Width));
  // A page height of at least 1 is passed even while a control has no height yet.
  helper.FormatNextPage(std::max(Height, 1));
  helper.DrawPage(1, &Canvas, /*APreview=*/true, Height);
  (void)Scale;
}

std::unique_ptr<TBitmap> RenderListPreview(int Width, int Height, const TRVListInfo* List, const TRVStyle* Units,
                                           int SelectedLevel, const UnicodeString& SampleText, double Scale) {
  auto bmp = std::make_unique<TBitmap>();
  // Converts to device pixels: 200 at a scale of 1.5 gives 300. The lower limit of 1 keeps the
  // bitmap from being empty when the size rounds to 0.
  const int w = std::max(1, static_cast<int>(std::lround(Width * Scale)));
  const int h = std::max(1, static_cast<int>(std::lround(Height * Scale)));
  bmp->SetSize(w, h);
  DrawListPreview(*bmp->GetCanvas(), w, h, List, Units, SelectedLevel, SampleText, Scale);
  return bmp;
}

TRVListPreviewControl::TRVListPreviewControl(TDlgForm* Form) : TDlgCustomControl(Form) { SetPreferredSize(200, 220); }

// Reads the public fields afresh at each paint. List and Units are borrowed pointers, so they must
// stay valid while the control can be painted; a null List paints only the background.
void TRVListPreviewControl::Paint(TCanvas& Canvas) {
  DrawListPreview(Canvas, GetWidth(), GetHeight(), List, Units, SelectedLevel, SampleText);
}
