// A character typed on page 150 of the generated document of about 300 pages in the page-layout
// editor, from the key to the repainted control: the key reaches the inner main editor, which types
// and lays the line out again; the caret moves on the page, and the control paints what became
// invalid. Beside it the toolkit's rich-text document types the same character in the same
// paragraph, lays it out again and paints one page's height of the view around it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "support/GeneratedDocument.h"

#include "PageEditorBench.h"
#include "ToolkitDocCopy.h"

namespace {

constexpr int kPage = 150;

struct TTypingDoc {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;
  TGeneratedDocumentInfo Info;
  int ItemNo = -1, Offset = -1;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  int PeerParagraph = 0;

  TTypingDoc() {
    Form = std::make_unique<TForm>(nullptr);
    SRV = PlacePageView(*Form);
    Editor = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    Info = GenerateDocument(*Editor->GetRVData(), {.Seed = 11, .Pages = 300, .Pictures = true});
    Form->HandleNeeded();
    SRV->Format();
    Form->SetVisible(true);
    ShowWindow(Form->GetHandle(), SW_SHOW);
    ProcessMessages(50);
    // Page 150 at the top of the view, and a click on its tenth line.
    const int top = SRV->Pages.GetPageClientRect(kPage).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / SRV->GetVSmallStep());
    ClickOnPage(*SRV, kPage, 100, 150);
    ProcessMessages(50);
    ItemNo = Editor->GetCurItemNo();
    Offset = Editor->GetOffsetInCurItem();
    Peer = ToolkitCopy(*Editor->GetRVData(), *SRV->GetInternalRVStyle());
    Peer->Layout(SRV->Pages.MainTextWidth);
    // The paragraph of the caret's item in the toolkit's copy.
    for (int i = 0; i <= ItemNo; ++i)
      if (Editor->GetRVData()->IsParaStart(i)) ++PeerParagraph;
    --PeerParagraph;
  }
  bool OnPage() const { return SRV->GetCurrentPage() == kPage && ItemNo >= 0; }
};

// Kept to the end of the process: its windows must not go after the application object.
TTypingDoc& Doc() {
  static TTypingDoc* doc = new TTypingDoc;
  return *doc;
}

void PressKey(TCustomViroZereEdit* Editor, WORD VK, char16_t Ch) {
  Editor->Perform(WM_KEYDOWN, VK, 0);
  Editor->Perform(WM_CHAR, Ch, 0);
  Editor->Perform(WM_KEYUP, VK, 0);
}

// The key, the typing, the caret on the page and the control's paint of what became invalid; with
// Repaginate, the pages are made again after the key as well (as the engine bridge will have the
// control do after every change of the main document).
void TypeOnPage150(benchmark::State& state, bool Repaginate) {
  TTypingDoc& d = Doc();
  if (!d.OnPage()) {
    state.SkipWithError("the click did not put the caret on page 150");
    return;
  }
  TRVEditRVData* data = d.Editor->GetEditRVData();
  const int length = data->GetItemTextLength(d.ItemNo);
  for (auto _ : state) {
    PressKey(d.Editor, 'X', u'x');
    if (Repaginate) d.SRV->CalculatePageCount();
    d.SRV->Update();
    state.PauseTiming();
    const bool typed = data->GetItemTextLength(d.ItemNo) == length + 1 && d.SRV->GetCurrentPage() == kPage;
    d.Editor->Undo();
    d.Editor->ClearUndo();
    data->SetCaretAtItem(d.ItemNo, d.Offset);
    ProcessMessages(0);
    state.ResumeTiming();
    if (!typed) {
      state.SkipWithError("the key did not type on page 150");
      break;
    }
  }
  state.counters["page"] = d.SRV->GetCurrentPage();
}

void BM_PageLayoutTypeOnPage150(benchmark::State& state) { TypeOnPage150(state, false); }
void BM_PageLayoutTypeOnPage150Repaginated(benchmark::State& state) { TypeOnPage150(state, true); }

// The toolkit's document: the character typed in the same paragraph, the layout brought up to
// date, and one page's height of the view painted.
void BM_PageLayoutTypeOnPage150_QTextDocument(benchmark::State& state) {
  TTypingDoc& d = Doc();
  const int width = d.SRV->Pages.FPageWidth100Pix, height = d.SRV->Pages.FPageHeight100Pix;
  const int top = d.SRV->Pages.Records[kPage - 1].Band.Top;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.Peer->Type(d.PeerParagraph, d.Offset - 1, u"x"));
    d.Peer->Paint(top, width, height);
    state.PauseTiming();
    d.Peer->RemoveTyped();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_PageLayoutTypeOnPage150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutTypeOnPage150Repaginated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutTypeOnPage150_QTextDocument)->Unit(benchmark::kMillisecond);
