/*
 * Sizes the combo's rows to its form's font, then rebuilds the list from the panel's border widths
 * within one update.
 */
#include "ui/actions/RVAWidthCombo.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/DlgPages.h"
#include "ui/actions/RVAFuncs.h"

void FillBorderWidthCombo(TDlgOwnerDrawComboBox* Combo, bool HasNone, TRVAControlPanel* Panel) {
  int TextHeight = 13;
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    {
      // The canvas has its own block so that it is gone before DeleteDC frees its context.
      TCanvas Canvas(dc);
      if (TDlgForm* Form = Combo->GetForm()) {
        Canvas.Font().SetName(Form->GetFontName());
        if (Form->GetFontSize() > 0) Canvas.Font().SetSize(Form->GetFontSize());
      }
      TextHeight = Canvas.TextHeight(u"Wg");
    }
    DeleteDC(dc);
  }
  // A text height of 16 raises rows of 15 to 18 but leaves rows of 20.
  Combo->SetItemHeight(std::max(Combo->GetItemHeight(), TextHeight + 2));
  Combo->BeginUpdate();
  Combo->Clear();
  if (HasNone) Combo->AddItem(u"0", 0);
  const int Count = GetBorderWidthCount(Panel);
  for (int i = 0; i < Count; ++i) {
    const int v = GetBorderWidthValue(i, /*HasNone=*/false, Panel);
    Combo->AddItem(IntToStr(v), v);
  }
  Combo->EndUpdate();
}
