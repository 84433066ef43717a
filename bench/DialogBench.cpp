// Dialogs: opening and closing a dialog of twenty controls with two colour combos and a spin
// edit on the dialog base, beside the toolkit's own dialog with twenty widgets laid out the same
// way; and the colour popup from the press on its combo to its first paint and closing.
#include <benchmark/benchmark.h>

#include "platform/ui/DlgForms.h"
#include "platform/ui/FontCombos.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVDlgBase.h"

namespace {

// Twenty controls: labels, edit boxes, combo boxes, a spin edit, check boxes and two colour
// combos, placed two to a row, with OK and Cancel.
class TfrmBench : public TfrmRVBase {
 public:
  TfrmBench() : TfrmRVBase(nullptr, nullptr) {
    for (int i = 0; i < 20; ++i) Place(MakeControl(i), i / 2, i % 2);
    auto* ok = new TDlgButton(this, u"OK");
    ok->SetModalResult(mrOk);
    auto* cancel = new TDlgButton(this, u"Cancel");
    cancel->SetModalResult(mrCancel);
    AddButton(ok);
    AddButton(cancel);
    FormCreate();
  }
  TRVSpinEdit* se = nullptr;
  TRVColorCombo* color1 = nullptr;
  TRVColorCombo* color2 = nullptr;

 private:
  TDlgControl* MakeControl(int i) {
    if (i == 3) return se = new TRVSpinEdit(this);
    if (i == 8) return color1 = new TRVColorCombo(this);
    if (i == 13) return color2 = new TRVColorCombo(this);
    switch (i % 5) {
      case 0: return new TDlgLabel(this, u"&Label:");
      case 1: return new TDlgEdit(this);
      case 2: {
        auto* combo = new TDlgComboBox(this);
        for (const char16_t* s : {u"One", u"Two", u"Three"}) combo->AddItem(s);
        return combo;
      }
      case 3: return new TRVSpinEdit(this);
      default: return new TDlgCheckBox(this, u"&Check");
    }
  }
};

void BM_DialogOpenClose(benchmark::State& state) {
  RegisterActions();
  for (auto _ : state) {
    TfrmBench frm;
    frm.EnsureLayout();
  }
}
BENCHMARK(BM_DialogOpenClose)->Unit(benchmark::kMillisecond);

// The peer: the toolkit's dialog with twenty widgets.
void BM_ToolkitDialogOpenClose(benchmark::State& state) {
  for (auto _ : state) ToolkitDialogPeerOpenClose(20);
}
BENCHMARK(BM_ToolkitDialogOpenClose)->Unit(benchmark::kMillisecond);

// The press on the combo builds, places and shows the popup; its 40 colours are painted once;
// closing frees it.
void BM_ColorPopupToFirstPaint(benchmark::State& state) {
  RegisterActions();
  TfrmBench frm;
  frm.Show();
  ProcessMessages(50);
  for (auto _ : state) {
    frm.color1->DropDown();
    TfrmColor* popup = frm.color1->GetPopup();
    for (TDlgControl* c : popup->Controls())
      if (dynamic_cast<TDlgCustomControl*>(c)) benchmark::DoNotOptimize(DlgGrabControl(c));
    popup->ClosePopup();
    ProcessMessages();
  }
}
BENCHMARK(BM_ColorPopupToFirstPaint)->Unit(benchmark::kMillisecond);

// The peer: the toolkit's own popup window with the same buttons, built, shown, painted once and
// freed.
void BM_ToolkitColorPopupFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    ToolkitColorPopupPeerFirstPaint();
    ProcessMessages();
  }
}
BENCHMARK(BM_ToolkitColorPopupFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The font-name combo with every family of the machine: opening its list and painting the rows
// it shows (previews are drawn for the visible rows only).
void BM_FontComboOpenList(benchmark::State& state) {
  TDlgForm form(nullptr);
  auto* names = new TRVFontComboBox(&form);
  form.Place(names, 0, 0);
  form.Show();
  ProcessMessages(50);
  for (auto _ : state) {
    names->ShowList(true);
    ProcessMessages();
    names->ShowList(false);
  }
  state.counters["families"] = names->Count();
}
BENCHMARK(BM_FontComboOpenList)->Unit(benchmark::kMillisecond);

// The peer: the toolkit's own font combo box, previewing each family in its face.
void BM_ToolkitFontComboOpenList(benchmark::State& state) {
  int families = 0;
  for (auto _ : state) families = ToolkitFontComboPeerOpenList();
  state.counters["families"] = families;
}
BENCHMARK(BM_ToolkitFontComboOpenList)->Unit(benchmark::kMillisecond);

}  // namespace
