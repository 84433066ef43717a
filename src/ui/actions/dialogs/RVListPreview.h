// Previews of list styles, laid out and drawn by the engine's report renderer: each level of the
// list as a marker and two lines of sample text (the chosen level in bold). The customize-list
// dialog shows one live; the list gallery draws them into bitmaps at the screen's pixels.
#pragma once

#include <memory>

#include "platform/ui/DlgForms.h"

class TBitmap;
class TRVListInfo;
class TRVStyle;

// Draws a preview of List (its lengths in the units of Units) onto Canvas, into a page Width x
// Height device pixels at Scale device pixels per 96-dpi pixel. SelectedLevel is shown in bold
// (-1: none); a list with OneLevelPreview shows its first level on as many lines as it has levels.
void DrawListPreview(TCanvas& Canvas, int Width, int Height, const TRVListInfo* List, const TRVStyle* Units,
                     int SelectedLevel, const UnicodeString& SampleText, double Scale = 1);
// The same into a new bitmap of Width x Height (96-dpi pixels) times Scale.
std::unique_ptr<TBitmap> RenderListPreview(int Width, int Height, const TRVListInfo* List, const TRVStyle* Units,
                                           int SelectedLevel, const UnicodeString& SampleText, double Scale);

// A control that shows the preview of a list style.
class TRVListPreviewControl : public TDlgCustomControl {
 public:
  explicit TRVListPreviewControl(TDlgForm* Form);
  const TRVListInfo* List = nullptr;
  const TRVStyle* Units = nullptr;
  int SelectedLevel = -1;
  UnicodeString SampleText;
  void Paint(TCanvas& Canvas) override;
};
