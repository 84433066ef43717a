// Long numbered lists: a document of 20,000 paragraphs in four lists of 5,000, each paragraph a
// list item at one of three levels (1. / 1.a / 1.a.i), beside its peer, the same 20,000
// paragraphs without markers, doing the same work in the same program; the ratio is what the
// markers and their numbering cost.
// - loading the document from RVF and from RTF (a fresh style sheet for each RTF read, so the
//   reader makes its lists as a file brings them); and from RVF the same lists indented, every
//   item at level 1 or 2 (no item at level 0, so no marker has a parent at level 0);
// - formatting the whole document;
// - Enter at the end of a paragraph near the start, the middle and the end of the document, through
//   the editor control (the new paragraph continues the list, every number after it changes);
// - deleting a whole paragraph (its marker with it) near the start, the middle and the end;
// - undoing an Enter near the start of the document;
// - a block of 1,000 paragraphs near the start deleted in one step, that step undone, and the
//   RVF of 1,000 paragraphs pasted near the start.
// Each edit is taken back outside the timing, so every iteration starts from the same document.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EditorPageBench.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFProps.h"
#include "platform/base/Classes.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"

namespace {

constexpr int kParas = 20000;
constexpr int kLists = 4;
constexpr int kLevels[] = {0, 1, 1, 2, 2, 1, 0, 1, 2, 0};

// Three levels: decimal, lower letters under it, lower Roman under that, each restarting under
// its parent.
void AddListStyles(TRVStyle& Sheet) {
  for (int n = 0; n < kLists; ++n) {
    TRVListInfo* list = Sheet.ListStyles()->Add();
    const struct {
      TRVListType Type;
      const char16_t* Format;
    } levels[] = {{rvlstDecimal, u"%0:s."}, {rvlstLowerAlpha, u"%0:s.%1:s"}, {rvlstLowerRoman, u"%0:s.%1:s.%2:s"}};
    for (const auto& s : levels) {
      TRVListLevel* l = list->Levels()->Add();
      l->ListType = s.Type;
      l->FormatString = s.Format;
      l->Options = {rvloContinuous, rvloLevelReset};
    }
  }
}

std::u16string Line(int n) {
  std::string s = "Paragraph " + std::to_string(n) + " of a long list";
  return {s.begin(), s.end()};
}

constexpr int kIndentedLevels[] = {1, 2, 2, 1, 1, 2};

// Fills Doc with the paragraphs, with markers or without.
void Fill(TCustomRVData& Doc, bool Markers, bool Indented = false) {
  for (int n = 0; n < kParas; ++n) {
    if (Markers) {
      const int level = Indented ? kIndentedLevels[n % std::size(kIndentedLevels)] : kLevels[n % std::size(kLevels)];
      Doc.SetListMarkerInfo(-1, n / (kParas / kLists), level, 1, 0, false);
      Doc.AddNL(Line(n), 0, -1);
    } else {
      Doc.AddNL(Line(n), 0, 0);
    }
  }
}

// The document saved as RVF and as RTF, once for each side; the indented lists as RVF.
struct TSaved {
  std::string RVF, RTF, IndentedRVF;
};

std::string Bytes(TMemoryStream& ms) {
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

const TSaved& Saved(bool Markers) {
  static TSaved* saved[2] = {};
  TSaved*& s = saved[Markers ? 1 : 0];
  if (!s) {
    s = new TSaved;
    TRVStyle sheet{nullptr};
    SetPlainPageStyles(sheet);
    AddListStyles(sheet);
    TRVPlainFormattedData doc(&sheet);
    Fill(doc, Markers);
    TMemoryStream rvf, rtf;
    doc.SaveRVFToStream(&rvf, false, clNone, nullptr, nullptr, true);
    TRVRTFSavingData saving;
    doc.SaveRTFToStream(&rtf, false, 0, clNone, nullptr, &saving, rvrtfdtMain, true, false);
    s->RVF = Bytes(rvf);
    s->RTF = Bytes(rtf);
    TRVPlainFormattedData indented(&sheet);
    Fill(indented, Markers, true);
    TMemoryStream irvf;
    indented.SaveRVFToStream(&irvf, false, clNone, nullptr, nullptr, true);
    s->IndentedRVF = Bytes(irvf);
  }
  return *s;
}

void Fill(TMemoryStream& ms, const std::string& Bytes) {
  ms.Clear();
  ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  ms.SetPosition(0);
}

int MarkerCount(TCustomRVData& Doc) {
  TRVMarkerList* list = Doc.GetMarkers(false);
  return list ? list->Count() : 0;
}

// ---- loading and formatting -------------------------------------------------------------------------

struct TLoadDoc {
  TRVStyle Sheet{nullptr};
  TRVPlainFormattedData Doc{&Sheet};
  TLoadDoc() {
    SetPlainPageStyles(Sheet);
    AddListStyles(Sheet);
    Doc.SetWidth(kPageWidth - 2 * kMargin);
    Doc.SetUseReferenceCanvas(true);
  }
};

void LoadRVF(benchmark::State& state, bool Markers, bool Indented = false) {
  TLoadDoc d;
  TMemoryStream ms;
  for (auto _ : state) {
    state.PauseTiming();
    d.Doc.Clear();
    Fill(ms, Indented ? Saved(Markers).IndentedRVF : Saved(Markers).RVF);
    state.ResumeTiming();
    TColor color = clNone;
    if (!d.Doc.LoadRVFFromStream(&ms, color, nullptr, nullptr)) {
      state.SkipWithError("the RVF does not load");
      break;
    }
  }
  if (MarkerCount(d.Doc) != (Markers ? kParas : 0)) state.SkipWithError("the markers did not all load");
  state.counters["items"] = d.Doc.ItemCount();
}
void BM_ListLoadRVF_Markers(benchmark::State& state) { LoadRVF(state, true); }
void BM_ListLoadRVF_Plain(benchmark::State& state) { LoadRVF(state, false); }
void BM_ListLoadRVFIndented_Markers(benchmark::State& state) { LoadRVF(state, true, true); }
void BM_ListLoadRVFIndented_Plain(benchmark::State& state) { LoadRVF(state, false, true); }

void LoadRTF(benchmark::State& state, bool Markers) {
  TMemoryStream ms;
  int items = 0, markers = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<TLoadDoc>();
    d->Sheet.ListStyles()->Clear();
    Fill(ms, Saved(Markers).RTF);
    state.ResumeTiming();
    TRVRTFReaderProperties props(&d->Doc);
    props.SetTextStyleMode(rvrsAddIfNeeded);
    props.SetParaStyleMode(rvrsAddIfNeeded);
    if (props.ReadFromStream(&ms, &d->Doc, false) != rtf_ec_OK) {
      state.SkipWithError("the RTF does not read");
      break;
    }
    state.PauseTiming();
    items = d->Doc.ItemCount();
    markers = MarkerCount(d->Doc);
    d.reset();
    state.ResumeTiming();
  }
  if (markers != (Markers ? kParas : 0)) state.SkipWithError("the markers did not all come from the RTF");
  state.counters["items"] = items;
}
void BM_ListLoadRTF_Markers(benchmark::State& state) { LoadRTF(state, true); }
void BM_ListLoadRTF_Plain(benchmark::State& state) { LoadRTF(state, false); }

void FormatAll(benchmark::State& state, bool Markers) {
  TLoadDoc d;
  TMemoryStream ms;
  Fill(ms, Saved(Markers).RVF);
  TColor color = clNone;
  if (!d.Doc.LoadRVFFromStream(&ms, color, nullptr, nullptr)) state.SkipWithError("the RVF does not load");
  for (auto _ : state) d.Doc.Format(false);
  state.counters["height"] = d.Doc.GetHeight();
}
void BM_ListFormat_Markers(benchmark::State& state) { FormatAll(state, true); }
void BM_ListFormat_Plain(benchmark::State& state) { FormatAll(state, false); }

// ---- editing ----------------------------------------------------------------------------------------

struct TEditDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  bool Markers;
  explicit TEditDoc(bool AMarkers) : Markers(AMarkers) {
    SetPlainPageStyles(Sheet);
    AddListStyles(Sheet);
    Editor = OpenPageEditor(Sheet);
    Fill(*Data(), Markers);
    FormatToPageWidth(*Editor);
    ShowWindow(Editor->GetHandle(), SW_HIDE);
  }
  TRVEditRVData* Data() const { return Editor->GetEditRVData(); }
  // The text item of paragraph n.
  int TextItem(int n) const { return Markers ? 2 * n + 1 : n; }
};

// Kept until the process ends: windows cannot be destroyed after the application object.
TEditDoc& EditDoc(bool Markers) {
  static TEditDoc* docs[2] = {};
  TEditDoc*& d = docs[Markers ? 1 : 0];
  if (!d) d = new TEditDoc(Markers);
  return *d;
}

void PressKey(TViroZereEdit* editor, WORD vk) { editor->Perform(WM_KEYDOWN, vk, 0); }

void TakeBack(TRVEditRVData* data) {
  for (int steps = data->UndoList->Count(); steps > 0 && data->UndoList->Count(); --steps) data->UndoList->Undo(data);
  data->RedoList->Clear();
}

// A paragraph near a share of the document (0 start, 50 middle, 100 end), moving along twenty.
int SitePara(int Percent, int n) { return std::min(kParas - 21, kParas * Percent / 100) + 1 + n % 20; }

void CaretAtParaEnd(TEditDoc& d, int Para) {
  const int item = d.TextItem(Para);
  d.Data()->SetCaretAtItem(item, d.Data()->GetOffsAfterItem(item));
}

// Count paragraphs from FirstPara, with the end of the paragraph before them.
void SelectParas(TEditDoc& d, int FirstPara, int Count) {
  TRVEditRVData* data = d.Data();
  const int from = d.TextItem(FirstPara - 1), to = d.TextItem(FirstPara + Count - 1);
  d.Editor->SetSelectionBounds(from, data->GetOffsAfterItem(from), to, data->GetOffsAfterItem(to));
}

// One edit timed at a time: Prepare (untimed, given the iteration) places the caret or the
// selection, or makes the edit that Edit undoes; Check (untimed) says whether Edit did its work;
// then everything is taken back.
template <class TPrepare, class TEdit, class TCheck>
void TimeEdits(benchmark::State& state, TEditDoc& d, TPrepare Prepare, TEdit Edit, TCheck Check, const char* Error) {
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(n++);
    state.ResumeTiming();
    Edit();
    state.PauseTiming();
    const bool done = Check();
    TakeBack(d.Data());
    state.ResumeTiming();
    if (!done) {
      state.SkipWithError(Error);
      break;
    }
  }
}

void Enter(benchmark::State& state, bool Markers) {
  const int percent = static_cast<int>(state.range(0));
  TEditDoc& d = EditDoc(Markers);
  TRVEditRVData* data = d.Data();
  TakeBack(data);
  const int items = data->ItemCount(), markers = MarkerCount(*data);
  TimeEdits(
      state, d, [&](int n) { CaretAtParaEnd(d, SitePara(percent, n)); },
      [&] { PressKey(d.Editor.get(), VK_RETURN); },
      [&] {
        return data->ItemCount() == items + (Markers ? 2 : 1) && MarkerCount(*data) == markers + (Markers ? 1 : 0);
      },
      "Enter did not make a new paragraph of the list");
}
void BM_ListEnter_Markers(benchmark::State& state) { Enter(state, true); }
void BM_ListEnter_Plain(benchmark::State& state) { Enter(state, false); }

// The whole paragraph, from the end of the one before it, deleted with the Delete key.
void DeletePara(benchmark::State& state, bool Markers) {
  const int percent = static_cast<int>(state.range(0));
  TEditDoc& d = EditDoc(Markers);
  TRVEditRVData* data = d.Data();
  TakeBack(data);
  const int items = data->ItemCount();
  TimeEdits(
      state, d,
      [&](int n) { SelectParas(d, SitePara(percent, n), 1); },
      [&] { PressKey(d.Editor.get(), VK_DELETE); }, [&] { return data->ItemCount() == items - (Markers ? 2 : 1); },
      "Delete did not remove the paragraph");
}
void BM_ListDeleteParagraph_Markers(benchmark::State& state) { DeletePara(state, true); }
void BM_ListDeleteParagraph_Plain(benchmark::State& state) { DeletePara(state, false); }

// An edit made outside the timing (Make, given the iteration), then its undo timed.
template <class TMake>
void TimeUndo(benchmark::State& state, bool Markers, TMake Make, const char* Error) {
  TEditDoc& d = EditDoc(Markers);
  TRVEditRVData* data = d.Data();
  TakeBack(data);
  const int items = data->ItemCount();
  TimeEdits(
      state, d, [&](int n) { Make(d, n); }, [&] { d.Editor->Undo(); }, [&] { return data->ItemCount() == items; },
      Error);
}

// An Enter near the start, undone.
void UndoEnter(benchmark::State& state, bool Markers) {
  TimeUndo(
      state, Markers,
      [](TEditDoc& d, int n) {
        CaretAtParaEnd(d, SitePara(0, n));
        PressKey(d.Editor.get(), VK_RETURN);
      },
      "Undo did not take the paragraph back");
}
void BM_ListUndoEnter_Markers(benchmark::State& state) { UndoEnter(state, true); }
void BM_ListUndoEnter_Plain(benchmark::State& state) { UndoEnter(state, false); }

// ---- blocks of paragraphs ----------------------------------------------------------------------------

constexpr int kBlock = 1000;
constexpr int kBlockFrom = 100;

void DeleteBlock(benchmark::State& state, bool Markers) {
  TEditDoc& d = EditDoc(Markers);
  TRVEditRVData* data = d.Data();
  TakeBack(data);
  const int items = data->ItemCount();
  TimeEdits(
      state, d, [&](int) { SelectParas(d, kBlockFrom, kBlock); }, [&] { PressKey(d.Editor.get(), VK_DELETE); },
      [&] { return data->ItemCount() == items - kBlock * (Markers ? 2 : 1); }, "Delete did not remove the block");
}
void BM_ListDeleteBlock_Markers(benchmark::State& state) { DeleteBlock(state, true); }
void BM_ListDeleteBlock_Plain(benchmark::State& state) { DeleteBlock(state, false); }

void UndoDeleteBlock(benchmark::State& state, bool Markers) {
  TimeUndo(
      state, Markers,
      [](TEditDoc& d, int) {
        SelectParas(d, kBlockFrom, kBlock);
        PressKey(d.Editor.get(), VK_DELETE);
      },
      "Undo did not give the block back");
}
void BM_ListUndoDeleteBlock_Markers(benchmark::State& state) { UndoDeleteBlock(state, true); }
void BM_ListUndoDeleteBlock_Plain(benchmark::State& state) { UndoDeleteBlock(state, false); }

void PasteBlock(benchmark::State& state, bool Markers) {
  TEditDoc& d = EditDoc(Markers);
  TRVEditRVData* data = d.Data();
  TakeBack(data);
  const int items = data->ItemCount(), markers = MarkerCount(*data);
  SelectParas(d, kParas / 4, kBlock);
  TMemoryStream block;
  data->SaveRVFToStream(&block, true, clNone, nullptr, nullptr, true);
  const std::string bytes = Bytes(block);
  TMemoryStream ms;
  TimeEdits(
      state, d,
      [&](int) {
        Fill(ms, bytes);
        CaretAtParaEnd(d, kBlockFrom);
        data->Deselect(nullptr, true);
      },
      [&] { d.Editor->InsertRVFFromStreamEd(&ms); },
      [&] {
        return data->ItemCount() >= items + kBlock * (Markers ? 2 : 1) - 1 &&
               MarkerCount(*data) == markers + (Markers ? kBlock : 0);
      },
      "the block was not pasted");
}
void BM_ListPasteBlock_Markers(benchmark::State& state) { PasteBlock(state, true); }
void BM_ListPasteBlock_Plain(benchmark::State& state) { PasteBlock(state, false); }

}  // namespace

BENCHMARK(BM_ListLoadRVF_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadRVF_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadRVFIndented_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadRVFIndented_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadRTF_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadRTF_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFormat_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFormat_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListEnter_Markers)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListEnter_Plain)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDeleteParagraph_Markers)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDeleteParagraph_Plain)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListUndoEnter_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListUndoEnter_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDeleteBlock_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDeleteBlock_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListUndoDeleteBlock_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListUndoDeleteBlock_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPasteBlock_Markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPasteBlock_Plain)->Unit(benchmark::kMillisecond);
