// The style templates: the styles dialog opened on a document with the 36 standard templates and
// 100 of its own (the copy of the templates, the tree, the first template's fields and
// description, laid out as shown), beside the toolkit's own dialog of twenty widgets opened and
// closed; the style inspector's description at a caret move into a paragraph of another template,
// beside a move that changes nothing (where nothing is described); and a changed heading template
// applied to the generated 300-page document with the layout brought up to date, beside the
// toolkit's document given the same character and block formats through a cursor on the same
// paragraphs and laid out again.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "EditorPageBench.h"
#include "ToolkitDocCopy.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "support/GeneratedDocument.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/dialogs/RVStyleInfoForm.h"

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVStylesDlg.h"

namespace {

struct TStyledEditor {
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TStyledEditor() {
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Editor.SetUseStyleTemplates(/*Value=*/true);
    TRVStyleTemplateCollection* C = Sheet.StyleTemplates();
    for (int s = 0; s < RVStandardStyleCount; ++s)
      InitStandardStyleTemplate(static_cast<TRVStandardStyle>(s), 1, C->Add(), nullptr, nullptr, nullptr, &Sheet);
    // Own templates in chains of five under Normal.
    TRVStyleTemplate* parent = C->NormalStyleTemplate();
    for (int i = 0; i < 100; ++i) {
      TRVStyleTemplate* t = C->Add();
      t->SetName(u"Own " + IntToStr(i));
      t->SetParentId((i % 5 == 0 ? C->NormalStyleTemplate() : parent)->GetId());
      t->ValidTextProperties.Include(rvfiBold);
      parent = t;
    }
    Editor.AddNL(u"text", 0, 0);
    Editor.Format();
  }
};

// ---- the style inspector at caret moves ----------------------------------------------------------

// Three paragraphs: a heading, then two in Normal; the inspector shown beside them.
struct TInspectedEditor : TStyledEditor {
  TComponent Owner{nullptr};
  TrvActionStyleInspector* Inspector = nullptr;
  TInspectedEditor() {
    Editor.Clear();
    for (const char16_t* Line : {u"A heading", u"First body paragraph", u"Second body paragraph"})
      Editor.AddNL(Line, 0, 0);
    Editor.Format();
    TRVStyleTemplateCollection* C = Sheet.StyleTemplates();
    const int Normal = C->FindById(C->NormalStyleTemplate()->GetId());
    const int Heading = C->FindById(C->FindItemByName(u"heading 1")->GetId());
    for (int Item : {0, 1, 2}) {
      Editor.SetSelectionBounds(Item, 1, Item, 1);
      Editor.ApplyStyleTemplate(Item == 0 ? Heading : Normal, /*Recursive=*/true);
    }
    Inspector = new TrvActionStyleInspector(&Owner);
    Inspector->ExecuteTarget(&Editor);
  }
};

// The caret moves between paragraphs From and To by turns; answers the descriptions made per move
// (also a counter).
double InspectorCaretMoves(benchmark::State& state, int From, int To) {
  RegisterActions();
  static auto* e = new TInspectedEditor;
  e->Editor.SetSelectionBounds(From, 2, From, 2);
  const int Before = e->Inspector->FillCount();
  int Moves = 0;
  for (auto _ : state) {
    const int Item = Moves++ % 2 ? From : To;
    e->Editor.SetSelectionBounds(Item, 2, Item, 2);
  }
  const double Fills = Moves ? static_cast<double>(e->Inspector->FillCount() - Before) / Moves : 0;
  state.counters["fills_per_move"] = Fills;
  return Fills;
}

void BM_InspectorCaretMove_StyleChanges(benchmark::State& state) {
  // Between the heading and a Normal paragraph: each move goes into the other template.
  if (InspectorCaretMoves(state, 1, 0) != 1) state.SkipWithError("not one description a move");
}
BENCHMARK(BM_InspectorCaretMove_StyleChanges)->Unit(benchmark::kMicrosecond);

// The peer: the same move between the two Normal paragraphs, where the inspector has nothing to
// say anew.
void BM_InspectorCaretMove_NothingChanges(benchmark::State& state) {
  if (InspectorCaretMoves(state, 1, 2) != 0) state.SkipWithError("a move that changes nothing was described");
}
BENCHMARK(BM_InspectorCaretMove_NothingChanges)->Unit(benchmark::kMicrosecond);

// ---- a changed template on the generated document ----------------------------------------------

// The generated 300-page document with its headings in "Heading 1" and the rest in Normal, and its
// copy in the toolkit's document. The heading template is changed by turns between two sizes
// and spacings; Formats[k] is what the document's heading runs and paragraphs get from turn k.
struct TTemplatedDocument {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  std::vector<int> HeadingParagraphs;
  TToolkitDocumentPeer::TRun Formats[2];
  int SpaceBefore[2] = {}, SpaceAfter[2] = {};
  int HeadingItem = -1;
  static constexpr int Sizes[2] = {36, 28};  // half points

  TTemplatedDocument() {
    SetGeneratedDocumentStyles(Sheet);
    Editor = OpenPageEditor(Sheet);
    Editor->SetUseStyleTemplates(/*Value=*/true);
    TRVStyleTemplateCollection* C = Sheet.StyleTemplates();
    InitStandardStyleTemplate(rvssnNormal, 0, C->Add(), nullptr, nullptr, nullptr, &Sheet);
    TRVStyleTemplate* Heading = C->Add();
    InitStandardStyleTemplate(rvssnHeadingN, 1, Heading, nullptr, nullptr, nullptr, &Sheet);
    TRVEditRVData* data = Editor->GetEditRVData();
    GenerateDocument(*data, {.Seed = 5, .Pages = 300, .Pictures = true});
    Editor->Format();
    // Every paragraph in Normal, then the headings in Heading 1, as a writer would have them.
    std::vector<int> HeadingItems;
    for (int i = 0, Para = -1; i < data->ItemCount(); ++i)
      if (data->IsParaStart(i)) {
        ++Para;
        if (data->GetItem(i)->ParaNo == gpsHeading) {
          HeadingItems.push_back(i);
          HeadingParagraphs.push_back(Para);
        }
      }
    Editor->SelectAll();
    Editor->ApplyStyleTemplate(C->FindById(C->NormalStyleTemplate()->GetId()), /*Recursive=*/true);
    const int HeadingNo = C->FindById(Heading->GetId());
    for (int i : HeadingItems) {
      Editor->SetSelectionBounds(i, 1, i, 1);
      Editor->ApplyStyleTemplate(HeadingNo, /*Recursive=*/true);
    }
    HeadingItem = HeadingItems.empty() ? -1 : HeadingItems.front();
    // What each turn gives the headings, read from the document once the turn is applied.
    for (int k : {0, 1}) {
      Change(k);
      TFontInfo* f = Sheet.TextStyles()->Items(data->GetItemStyle(HeadingItem));
      TParaInfo* p = Sheet.ParaStyles()->Items(data->GetItem(HeadingItem)->ParaNo);
      Formats[k].Family = f->FontName;
      Formats[k].PointSize = f->SizeDouble / 2.0;
      Formats[k].Bold = f->Style.Contains(fsBold);
      Formats[k].Italic = f->Style.Contains(fsItalic);
      Formats[k].Underline = f->Style.Contains(fsUnderline);
      SpaceBefore[k] = static_cast<int>(Sheet.GetAsPixels(p->GetSpaceBefore()));
      SpaceAfter[k] = static_cast<int>(Sheet.GetAsPixels(p->GetSpaceAfter()));
    }
    Editor->ClearUndo();
    Peer = ToolkitCopy(*data, Sheet);
    Peer->Layout(Editor->GetClientWidth() - 2 * kMargin);
    Peer->SetUndoRedoEnabled(true);
  }
  // Turn k of the heading template: its size and spacing changed in a copy of the templates, the
  // copy applied to the document as the styles dialog's OK does (one undo step, then the document
  // is formatted again).
  void Change(int k) {
    TRVStyleTemplateCollection Copy(nullptr);
    Copy.AssignStyleTemplates(Sheet.StyleTemplates(), /*CopyIds=*/true);
    TRVStyleTemplate* H = Copy.FindItemByName(u"heading 1");
    H->TextStyle()->SizeDouble = Sizes[k];
    H->ValidTextProperties.Include(rvfiSize);
    H->ParaStyle()->SetSpaceBefore(k ? 10 : 16);
    H->ParaStyle()->SetSpaceAfter(k ? 4 : 8);
    H->ValidParaProperties.Include(rvpiSpaceBefore);
    H->ValidParaProperties.Include(rvpiSpaceAfter);
    Editor->ChangeStyleTemplates(&Copy);
  }
  bool HeadingIs(int k) const {
    TRVEditRVData* data = Editor->GetEditRVData();
    return Sheet.TextStyles()->Items(data->GetItemStyle(HeadingItem))->SizeDouble == Sizes[k];
  }
};

TTemplatedDocument& Templated() {
  static auto* d = new TTemplatedDocument;
  return *d;
}

void BM_ChangedTemplateOnGeneratedDocument(benchmark::State& state) {
  RegisterActions();
  TTemplatedDocument& d = Templated();
  if (d.HeadingItem < 0) {
    state.SkipWithError("the document has no heading");
    return;
  }
  int Turn = 0;
  for (auto _ : state) {
    d.Change(Turn);
    state.PauseTiming();
    const bool Changed = d.HeadingIs(Turn);
    d.Editor->ClearUndo();
    Turn = 1 - Turn;
    state.ResumeTiming();
    if (!Changed) {
      state.SkipWithError("the heading did not take the changed template");
      break;
    }
  }
  state.counters["headings"] = static_cast<double>(d.HeadingParagraphs.size());
  state.counters["items"] = d.Editor->GetEditRVData()->ItemCount();
}
BENCHMARK(BM_ChangedTemplateOnGeneratedDocument)->Unit(benchmark::kMillisecond);

// The peer: the same character and block formats set through a cursor on the same paragraphs of
// the toolkit's copy (one step of its undo), and its layout brought up to date.
void BM_ChangedTemplateOnGeneratedDocument_QTextCursor(benchmark::State& state) {
  TTemplatedDocument& d = Templated();
  TToolkitDocumentPeer& peer = *d.Peer;
  peer.ClearUndoRedo();
  double Heights[2] = {};
  int Turn = 0;
  for (auto _ : state) {
    peer.SetParagraphFormats(d.HeadingParagraphs, d.Formats[Turn], d.SpaceBefore[Turn], d.SpaceAfter[Turn]);
    const double Height = peer.UpdateLayout();
    state.PauseTiming();
    peer.ClearUndoRedo();
    // Each turn gives the same height every time it comes round.
    const bool Same = Heights[Turn] == 0 || Heights[Turn] == Height;
    Heights[Turn] = Height;
    Turn = 1 - Turn;
    state.ResumeTiming();
    if (!Same) {
      state.SkipWithError("the toolkit's layout differs between rounds of the same formats");
      break;
    }
  }
  state.counters["headings"] = static_cast<double>(d.HeadingParagraphs.size());
  state.counters["paragraphs"] = peer.ParagraphCount();
}
BENCHMARK(BM_ChangedTemplateOnGeneratedDocument_QTextCursor)->Unit(benchmark::kMillisecond);

// ---- the styles dialog -----------------------------------------------------------------------------

void BM_StylesDialogOpen(benchmark::State& state) {
  RegisterActions();
  TStyledEditor e;
  for (auto _ : state) {
    TfrmRVStyles dlg(nullptr, nullptr);
    dlg.Init(&e.Editor, nullptr);
    dlg.EnsureLayout();
  }
}
BENCHMARK(BM_StylesDialogOpen)->Unit(benchmark::kMillisecond);

// The peer: the toolkit's dialog with twenty widgets.
void BM_ToolkitDialogOpenClose(benchmark::State& state) {
  for (auto _ : state) ToolkitDialogPeerOpenClose(20);
}
BENCHMARK(BM_ToolkitDialogOpenClose)->Unit(benchmark::kMillisecond);

}  // namespace
