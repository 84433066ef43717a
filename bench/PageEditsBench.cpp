// The common edits of the page-layout editor in documents of 30, 300 and 3,000 pages: each with
// the caret in the middle of the document, from the edit to the repainted control (the edit, the
// control's paint of what became invalid and the messages it posted). What a person does must cost
// what a key costs, not what the document costs: a row that grows with the document is a fault.
// The place of the edit moves between iterations (sixteen paragraphs around the middle page) so
// that no cache of one line flatters a figure. Beside them the toolkit's rich-text document makes
// the same edit in the same paragraph of the same text, lays it out and paints one page's height
// of the view around it. Page Down is timed the same way, beside the toolkit's document drawing the
// screen below and its editing widget given the key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WidgetPeers.h"
#include "support/GeneratedDocument.h"

#include "PageEditorBench.h"
#include "ToolkitDocCopy.h"

namespace {

// A place of an edit: a body paragraph near the middle page, its first and last items, and a
// point inside a word of its first text item.
struct TTarget {
  int First = -1, Last = -1;   // the paragraph's items
  int Item = -1, Offset = -1;  // inside a word
  int PeerParagraph = -1;
  int WrapKeys = 0;  // keys typed at the paragraph's end before it gains a line
};

struct TEditsDoc {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;
  int Pages = 0, MidPage = 0;
  std::vector<TTarget> Targets;
  int ListItem = -1, ListOffset = -1;  // inside a list item's text
  TRVTableItemInfo* Table = nullptr;
  int NoteItem = -1;
  std::string RVFOne, RVFFew, RTFOne, RTFFew;
  std::u16string TextOne, TextFew;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  int PeerTop = 0;

  explicit TEditsDoc(int APages) : Pages(APages) {
    RegisterPageLayout();
    Form = std::make_unique<TForm>(nullptr);
    SRV = PlacePageView(*Form);
    Editor = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    TCustomRVData* doc = Editor->GetRVData();
    // The first half, a table of 3 x 3 cells and a paragraph with a footnote in the middle, the
    // second half.
    GenerateDocument(*doc, {.Seed = 11, .Pages = Pages / 2, .Pictures = true});
    auto table = TRVTableItemInfo::CreateEx(3, 3, doc);
    Table = table.get();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        Table->GetCells(r, c)->Clear();
        Table->GetCells(r, c)->AddNL(u"Cell text of a few words", gtsBody, gpsBody);
      }
    doc->AddItem(u"", std::move(table));
    doc->AddNL(u"A paragraph that carries a note", gtsBody, gpsBody);
    auto note = std::make_unique<TRVFootnoteItemInfo>(doc, gtsBody, 1, false);
    note->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(note->GetDocument(), gtsBody));
    note->GetDocument()->AddNL(u" The note's text.", gtsBody, -1);
    doc->AddItem(u"", std::move(note));
    NoteItem = doc->ItemCount() - 1;
    GenerateDocument(*doc, {.Seed = 12, .Pages = Pages - Pages / 2, .Pictures = true});
    TSRVSubDocumentRVData* header = SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
    header->Clear();
    header->AddNL(u"The running header of the document", 0, 0);
    header->SRVDocumentHeight = 20;
    Form->HandleNeeded();
    // The view's own window, as in the program (its timers, the pages made in slices).
    SRV->HandleNeeded();
    // TAVRELO_BENCH_WHOLE_PAGINATION=1: every pagination walks the whole document (as before the
    // pages were made in slices), for the same run's comparison.
    if (const char* whole = std::getenv("TAVRELO_BENCH_WHOLE_PAGINATION"); whole && *whole == '1')
      SRV->DeferPagination = false;
    // TAVRELO_BENCH_PAGES_FROM_START=1: every pagination starts at page 1 (as before it resumed at
    // the edit's page).
    if (const char* fromStart = std::getenv("TAVRELO_BENCH_PAGES_FROM_START"); fromStart && *fromStart == '1')
      SRV->Pages.ResumeWalks = false;
    SRV->Format();
    Form->SetVisible(true);
    ShowWindow(Form->GetHandle(), SW_SHOW);
    ProcessMessages(50);
    // The layout in parts of a view with its window: the whole document before the middle page is
    // looked for.
    SRV->FinishLayout();
    SRV->FinishPagination();
    MidPage = std::max(1, SRV->GetPageCount() / 2);
    FindTargets();
    MakeClips();
    Peer = ToolkitCopy(*doc, *SRV->GetInternalRVStyle());
    Peer->Layout(SRV->Pages.MainTextWidth);
    PeerTop = SRV->Pages.Records[static_cast<std::size_t>(MidPage - 1)].Band.Top;
    Peer->Paint(PeerTop, SRV->Pages.FPageWidth100Pix, SRV->Pages.FPageHeight100Pix);
    // A click on the middle page: the control has the focus and shows the caret, as it does for
    // a person typing.
    ShowMidPage();
    ClickOnPage(*SRV, MidPage, 100, 150);
    ProcessMessages(50);
  }

  TRVEditRVData* Data() const { return Editor->GetEditRVData(); }

  void ShowMidPage() {
    const int top = SRV->Pages.GetPageClientRect(MidPage).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / SRV->GetVSmallStep());
    ProcessMessages(0);
  }

  // Sixteen body paragraphs of one text item of 200 characters or more from the middle page on
  // whose last line 80 keys fill, and a list item.
  void FindTargets() {
    TRVEditRVData* d = Data();
    const int from = SRV->Pages.Records[static_cast<std::size_t>(MidPage - 1)].StartItemNo;
    int peerParagraph = -1;
    for (int i = 0; i < from; ++i)
      if (d->IsParaStart(i) && d->GetItem(i)->StyleNo != ItemKindTable) ++peerParagraph;
    for (int i = from; i < d->ItemCount() && Targets.size() < 16; ++i) {
      if (!d->IsParaStart(i)) continue;
      ++peerParagraph;
      TCustomRVItemInfo* item = d->GetItem(i);
      if (ListItem < 0 && item->StyleNo == ItemKindListMarker && i + 1 < d->ItemCount() &&
          d->GetItemTextLength(i + 1) > 20) {
        ListItem = i + 1;
        ListOffset = WordMiddle(i + 1);
      }
      if (item->StyleNo < 0 || d->GetItemTextLength(i) < 200) continue;
      int last = i;
      while (last + 1 < d->ItemCount() && !d->IsParaStart(last + 1)) ++last;
      if (last != i) continue;  // one run: its start and end are plain text
      TTarget t;
      t.First = i;
      t.Last = last;
      t.Item = i;
      t.Offset = WordMiddle(i);
      t.PeerParagraph = peerParagraph;
      // Only paragraphs whose last line a few keys fill, so that every edit has the same places.
      t.WrapKeys = KeysToNewLine(t);
      if (t.WrapKeys > 0) Targets.push_back(t);
    }
  }

  // An offset between two letters near the middle of the item's text.
  int WordMiddle(int Item) const {
    const TRVUnicodeString s = Data()->GetItemTextW(Item);
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    for (int o = static_cast<int>(s.size()) / 2; o + 1 < static_cast<int>(s.size()); ++o)
      if (letter(s[static_cast<std::size_t>(o) - 1]) && letter(s[static_cast<std::size_t>(o)])) return o + 1;
    return 2;
  }

  // The top of the paragraph's last line.
  int LastLineTop(const TTarget& t) const {
    TRVEditRVData* d = Data();
    return d->DrawItems->Get(d->Item2LastDrawItem(t.Last))->Top;
  }

  // Keys of "x" typed at the paragraph's end until it gains a line, then taken back; 0 when 40
  // keys do not.
  int KeysToNewLine(const TTarget& t) {
    const int top = LastLineTop(t);
    Data()->SetCaretAtItem(t.Last, Data()->GetOffsAfterItem(t.Last));
    int k = 0;
    while (k < 80 && LastLineTop(t) == top) {
      Editor->InsertText(u"x");
      ++k;
    }
    const bool wrapped = LastLineTop(t) != top;
    while (Editor->UndoAction() != rvutNone) Editor->Undo();
    Editor->ClearUndo();
    return wrapped ? k : 0;
  }

  // The paste blocks: one paragraph, and four, copied from the document.
  void MakeClips() {
    const TTarget& a = Targets[0];
    const TTarget& b = Targets[3];
    auto copy = [&](int From, int To, std::string& RVF, std::string& RTF, std::u16string& Text) {
      Editor->SetSelectionBounds(From, Data()->GetOffsBeforeItem(From), To, Data()->GetOffsAfterItem(To));
      TMemoryStream rvf, rtf;
      Editor->SaveRVFToStream(&rvf, true);
      const std::uint32_t n = static_cast<std::uint32_t>(rvf.GetSize());
      RVF.assign(reinterpret_cast<const char*>(&n), 4);
      RVF.append(static_cast<const char*>(rvf.Memory()), n);
      Editor->SaveRTFToStream(&rtf, true);
      RTF.assign(static_cast<const char*>(rtf.Memory()), static_cast<std::size_t>(rtf.GetSize()));
      RTF.push_back('\0');
      Text.clear();
      for (int i = From; i <= To; ++i) {
        if (i > From && Data()->IsParaStart(i)) Text += u"\r\n";
        Text += Data()->GetItemTextW(i);
      }
      Text.push_back(u'\0');
    };
    copy(a.First, a.Last, RVFOne, RTFOne, TextOne);
    copy(b.First, b.First + 3 < Data()->ItemCount() ? b.First + 3 : b.Last, RVFFew, RTFFew, TextFew);
    Data()->SetCaretAtItem(a.Item, a.Offset);
  }
};

// Kept to the end of the process: its windows must not go after the application object.
TEditsDoc& Doc(int Pages) {
  static auto* docs = new std::map<int, TEditsDoc*>;
  auto& d = (*docs)[Pages];
  if (!d) d = new TEditsDoc(Pages);
  return *d;
}

void Key(TCustomViroZereEdit* E, WORD VK, char16_t Ch = 0) {
  E->Perform(WM_KEYDOWN, VK, 0);
  if (Ch) E->Perform(WM_CHAR, Ch, 0);
  E->Perform(WM_KEYUP, VK, 0);
}

void CtrlKey(TCustomViroZereEdit* E, WORD VK) {
  E->Perform(WM_KEYDOWN, VK_CONTROL, 0);
  E->Perform(WM_KEYDOWN, VK, 0);
  E->Perform(WM_KEYUP, VK, 0);
  E->Perform(WM_KEYUP, VK_CONTROL, 0);
}

// What an edit does: Prepare (untimed) puts the caret or selection in place, Act (timed) is the
// edit, Restore (untimed) takes it back.
struct TEdit {
  std::function<void(TEditsDoc&, const TTarget&)> Prepare, Act, Restore;
};

void UndoAll(TEditsDoc& d) {
  while (d.Editor->UndoAction() != rvutNone) d.Editor->Undo();
  d.Editor->ClearUndo();
}

// The caret at the point, no selection.
void Caret(TEditsDoc& d, int Item, int Offset) {
  d.Editor->SetSelectionBounds(Item, Offset, Item, Offset);
  d.Data()->ChangeCaret();
}

// The process's CPU time so far, in ms.
double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The timed part of an edit: the edit, its paint and the messages it posted (a function of its own
// so that a profile can be taken of it alone, e.g. callgrind --toggle-collect=*TimedEdit*).
[[gnu::noinline]] void TimedEdit(const TEdit& Edit, TEditsDoc& d, const TTarget& t, double& CpuPainted,
                                 unsigned& ClosedPainted) {
  Edit.Act(d, t);
  d.SRV->Update();
  CpuPainted = ProcessCpuMs();
  ClosedPainted = d.SRV->Pages.PagesClosed;
  ProcessMessages(0);
}

void RunEdit(benchmark::State& state, const TEdit& Edit) {
  TEditsDoc& d = Doc(static_cast<int>(state.range(0)));
  if (d.Targets.size() < 16) {
    state.SkipWithError("too few paragraphs to edit around the middle page");
    return;
  }
  const int items = d.Data()->ItemCount();
  std::size_t n = 0;
  // Pages the walks closed between the edit and the end of the messages it posted, and until its
  // paint; the CPU time until the paint (the messages that run after it, the first of the timer's
  // slices among them, are in the row's time but not in this one).
  double closed = 0, closedToPaint = 0, msToPaint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const TTarget& t = d.Targets[n++ % d.Targets.size()];
    d.ShowMidPage();
    if (Edit.Prepare) Edit.Prepare(d, t);
    // The caret in view, where a person types.
    d.SRV->UpdateCaretAndScroll(true);
    d.SRV->Update();
    ProcessMessages(0);
    // The pages the last edit left to the timer's slices, made while a person pauses.
    d.SRV->FinishPagination();
    const unsigned closedBefore = d.SRV->Pages.PagesClosed;
    state.ResumeTiming();
    const double cpuBefore = ProcessCpuMs();
    double cpuPainted = 0;
    unsigned closedPainted = 0;
    TimedEdit(Edit, d, t, cpuPainted, closedPainted);
    state.PauseTiming();
    closed += d.SRV->Pages.PagesClosed - closedBefore;
    closedToPaint += closedPainted - closedBefore;
    msToPaint += cpuPainted - cpuBefore;
    if (Edit.Restore)
      Edit.Restore(d, t);
    else
      UndoAll(d);
    ProcessMessages(0);
    const bool same = d.Data()->ItemCount() == items;
    state.ResumeTiming();
    if (!same) {
      state.SkipWithError("the edit was not taken back");
      break;
    }
  }
  state.counters["pages"] = d.SRV->GetPageCount();
  state.counters["closed"] = benchmark::Counter(closed, benchmark::Counter::kAvgIterations);
  state.counters["closedToPaint"] = benchmark::Counter(closedToPaint, benchmark::Counter::kAvgIterations);
  state.counters["msToPaint"] = benchmark::Counter(msToPaint, benchmark::Counter::kAvgIterations);
}

// ---- the edits -----------------------------------------------------------------------------------

auto AtWord = [](TEditsDoc& d, const TTarget& t) { Caret(d, t.Item, t.Offset); };
auto AtStart = [](TEditsDoc& d, const TTarget& t) { Caret(d, t.First, d.Data()->GetOffsBeforeItem(t.First)); };
auto AtEnd = [](TEditsDoc& d, const TTarget& t) { Caret(d, t.Last, d.Data()->GetOffsAfterItem(t.Last)); };

const std::map<std::string, TEdit>& Edits() {
  static const std::map<std::string, TEdit> edits = {
      {"TypeInWord", {AtWord, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, 'X', u'x'); }, {}}},
      {"Space", {AtWord, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_SPACE, u' '); }, {}}},
      {"BackspaceInWord", {AtWord, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_BACK); }, {}}},
      {"DeleteInWord", {AtWord, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_DELETE); }, {}}},
      {"BackspaceJoin", {AtStart, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_BACK); }, {}}},
      {"DeleteJoin", {AtEnd, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_DELETE); }, {}}},
      {"EnterInParagraph", {AtWord, [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_RETURN); }, {}}},
      {"EnterInListItem",
       {[](TEditsDoc& d, const TTarget&) { Caret(d, d.ListItem, d.ListOffset); },
        [](TEditsDoc& d, const TTarget&) { Key(d.Editor, VK_RETURN); },
        {}}},
      // The key that makes the paragraph a line longer: its last word goes onto a new line and
      // every line below moves, the page's last line onto the next page.
      {"KeyAddsALine",
       {[](TEditsDoc& d, const TTarget& t) {
          AtEnd(d, t);
          for (int k = 1; k < t.WrapKeys; ++k) d.Editor->InsertText(u"x");
        },
        [](TEditsDoc& d, const TTarget&) { Key(d.Editor, 'X', u'x'); },
        {}}},
      {"PasteParagraphRVF",
       {AtWord, [](TEditsDoc& d, const TTarget&) { d.Editor->InsertRVFBlock(d.RVFOne.data(), d.RVFOne.size()); }, {}}},
      {"PasteParagraphsRVF",
       {AtWord, [](TEditsDoc& d, const TTarget&) { d.Editor->InsertRVFBlock(d.RVFFew.data(), d.RVFFew.size()); }, {}}},
      {"PasteParagraphRTF",
       {AtWord,
        [](TEditsDoc& d, const TTarget&) { d.Editor->InsertRTFBlock(d.RTFOne.data(), d.RTFOne.size(), u""); },
        {}}},
      {"PasteParagraphsRTF",
       {AtWord,
        [](TEditsDoc& d, const TTarget&) { d.Editor->InsertRTFBlock(d.RTFFew.data(), d.RTFFew.size(), u""); },
        {}}},
      {"PasteParagraphText",
       {AtWord,
        [](TEditsDoc& d, const TTarget&) { d.Editor->InsertTextBlockW(d.TextOne.data(), d.TextOne.size() * 2); },
        {}}},
      {"PasteParagraphsText",
       {AtWord,
        [](TEditsDoc& d, const TTarget&) { d.Editor->InsertTextBlockW(d.TextFew.data(), d.TextFew.size() * 2); },
        {}}},
      {"UndoTypedWord",
       {[](TEditsDoc& d, const TTarget& t) {
          AtWord(d, t);
          for (char16_t c : std::u16string(u"word ")) Key(d.Editor, 'X', c);
        },
        [](TEditsDoc& d, const TTarget&) { d.Editor->Undo(); },
        {}}},
      {"RedoTypedWord",
       {[](TEditsDoc& d, const TTarget& t) {
          AtWord(d, t);
          for (char16_t c : std::u16string(u"word ")) Key(d.Editor, 'X', c);
          d.Editor->Undo();
        },
        [](TEditsDoc& d, const TTarget&) { d.Editor->Redo(); },
        {}}},
      {"UndoPaste",
       {[](TEditsDoc& d, const TTarget& t) {
          AtWord(d, t);
          d.Editor->InsertRVFBlock(d.RVFFew.data(), d.RVFFew.size());
        },
        [](TEditsDoc& d, const TTarget&) { d.Editor->Undo(); },
        {}}},
      {"RedoPaste",
       {[](TEditsDoc& d, const TTarget& t) {
          AtWord(d, t);
          d.Editor->InsertRVFBlock(d.RVFFew.data(), d.RVFFew.size());
          d.Editor->Undo();
        },
        [](TEditsDoc& d, const TTarget&) { d.Editor->Redo(); },
        {}}},
      {"BoldWord",
       {[](TEditsDoc& d, const TTarget& t) {
          d.Editor->SetSelectionBounds(t.Item, t.Offset - 1, t.Item, t.Offset + 1);
          d.Data()->ChangeCaret();
        },
        [](TEditsDoc& d, const TTarget&) { d.Editor->ApplyTextStyle(gtsBold); },
        {}}},
      {"ParagraphStyle", {AtWord, [](TEditsDoc& d, const TTarget&) { d.Editor->ApplyParaStyle(gpsHeading); }, {}}},
      // Page Down: the view a screen further down and the caret on the line at its place there,
      // from the key through the page message it posts to the repainted control.
      {"PageDown",
       {AtWord,
        [](TEditsDoc& d, const TTarget&) {
          Key(d.Editor, VK_NEXT);
          ProcessMessages(0);
        },
        [](TEditsDoc& d, const TTarget& t) { AtWord(d, t); }}},
      {"SelectAll",
       {AtWord, [](TEditsDoc& d, const TTarget&) { d.Editor->SelectAll(); },
        [](TEditsDoc& d, const TTarget& t) { AtWord(d, t); }}},
      {"CtrlHome",
       {AtWord, [](TEditsDoc& d, const TTarget&) { CtrlKey(d.Editor, VK_HOME); },
        [](TEditsDoc& d, const TTarget& t) { AtWord(d, t); }}},
      {"CtrlEnd",
       {AtWord, [](TEditsDoc& d, const TTarget&) { CtrlKey(d.Editor, VK_END); },
        [](TEditsDoc& d, const TTarget& t) { AtWord(d, t); }}},
      {"Click",
       {AtWord,
        [](TEditsDoc& d, const TTarget&) {
          static int n = 0;
          ClickOnPage(*d.SRV, d.MidPage, 60 + 37 * (n % 8), 100 + 19 * (n % 11));
          ++n;
        },
        [](TEditsDoc& d, const TTarget& t) { AtWord(d, t); }}},
      {"TypeInTableCell",
       {[](TEditsDoc& d, const TTarget&) {
          d.Table->EditCell(1, 1);
          TCustomViroZereEdit* cell = d.Editor->GetTopLevelEditor();
          cell->GetEditRVData()->SetCaretAtItem(0, 5);
          cell->GetEditRVData()->ChangeCaret();
        },
        [](TEditsDoc& d, const TTarget&) { Key(d.Editor->GetTopLevelEditor(), 'X', u'x'); },
        [](TEditsDoc& d, const TTarget&) {
          Key(d.Editor->GetTopLevelEditor(), VK_BACK);
          d.Table->CloseInplace(true);
          d.Editor->ClearUndo();
        }}},
      // A key in a cell right after a picture there: the key starts a text item of its own.
      {"TypeInTableCellAfterPicture",
       {[](TEditsDoc& d, const TTarget&) {
          d.Table->EditCell(1, 1);
          TCustomViroZereEdit* cell = d.Editor->GetTopLevelEditor();
          const int end = cell->GetRVData()->GetOffsAfterItem(0);
          cell->SetSelectionBounds(0, end, 0, end);
          auto image = std::make_unique<TBitmap>();
          image->SetSize(24, 12);
          cell->InsertItem(u"", new TRVGraphicItemInfo(cell->GetRVData(), std::move(image), rvvaBaseline));
        },
        [](TEditsDoc& d, const TTarget&) { Key(d.Editor->GetTopLevelEditor(), 'X', u'x'); },
        [](TEditsDoc& d, const TTarget&) {
          Key(d.Editor->GetTopLevelEditor(), VK_BACK);
          Key(d.Editor->GetTopLevelEditor(), VK_BACK);
          d.Table->CloseInplace(true);
          d.Editor->ClearUndo();
        }}},
      {"TypeInFootnote",
       {[](TEditsDoc& d, const TTarget&) {
          TCustomViroZereEdit* n = d.SRV->StartEditNote(d.Editor->GetRVData(), d.NoteItem, false);
          const int last = n->GetItemCount() - 1;
          n->SetSelectionBounds(last, n->GetOffsAfterItem(last), last, n->GetOffsAfterItem(last));
        },
        [](TEditsDoc& d, const TTarget&) { Key(d.SRV->GetActiveEditor(), 'X', u'x'); },
        [](TEditsDoc& d, const TTarget&) {
          Key(d.SRV->GetActiveEditor(), VK_BACK);
          d.SRV->StartEditing(srvrveMain);
          d.Editor->ClearUndo();
        }}},
      {"TypeInHeader",
       {[](TEditsDoc& d, const TTarget&) {
          d.SRV->StartEditing(srvrveHeader);
          TCustomViroZereEdit* h = d.SRV->GetRVHeader();
          const int last = h->GetItemCount() - 1;
          h->SetSelectionBounds(last, h->GetOffsAfterItem(last), last, h->GetOffsAfterItem(last));
        },
        [](TEditsDoc& d, const TTarget&) { Key(d.SRV->GetRVHeader(), 'X', u'x'); },
        [](TEditsDoc& d, const TTarget&) {
          Key(d.SRV->GetRVHeader(), VK_BACK);
          d.SRV->GetRVHeader()->ClearUndo();
          d.SRV->StartEditing(srvrveMain);
        }}},
  };
  return edits;
}

// ---- the toolkit's document ------------------------------------------------------------------

// The peer's edits in the same paragraph (by its number), each brought to a laid-out and painted
// page; Restore takes it back outside the timing.
struct TPeerEdit {
  std::function<void(TToolkitDocumentPeer&, const TTarget&, const TEditsDoc&)> Prepare, Act;
  bool Undo = true;  // taken back through the document's undo (else RemoveTyped)
  // Where the view shows the document after the edit (y of the painted page); none: the middle
  // page, where the edit is.
  std::function<int(TToolkitDocumentPeer&, const TEditsDoc&)> ViewTop = {};
  // The height of the view painted: none, a page's.
  std::function<int(const TEditsDoc&)> ViewHeight = {};
};

// The height of the control's view.
int ScreenHeight(const TEditsDoc& d) { return d.SRV->GetSRVClientHeight(); }

const std::map<std::string, TPeerEdit>& PeerEdits() {
  auto offset = [](const TEditsDoc& d, const TTarget& t) { return t.Offset - d.Data()->GetOffsBeforeItem(t.Item); };
  auto length = [](const TEditsDoc& d, const TTarget& t) { return d.Data()->GetItemTextLength(t.Item); };
  static const std::map<std::string, TPeerEdit> edits = {
      {"TypeInWord",
       {{},
        [=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          p.Type(t.PeerParagraph, offset(d, t), u"x");
        }}},
      {"BackspaceInWord",
       {{},
        [=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          p.DeletePrevious(t.PeerParagraph, offset(d, t));
        }}},
      {"BackspaceJoin",
       {{},
        [](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc&) { p.PressBackspaceAtStart(t.PeerParagraph); }}},
      {"EnterInParagraph",
       {{},
        [=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          p.PressEnter(t.PeerParagraph, offset(d, t));
        }}},
      {"PasteParagraphsText",
       {{},
        [=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          std::u16string s = d.TextFew.substr(0, d.TextFew.size() - 1);
          for (std::size_t k = s.find(u"\r\n"); k != std::u16string::npos; k = s.find(u"\r\n", k))
            s.replace(k, 2, u"\u2029");
          p.Type(t.PeerParagraph, offset(d, t), s);
        }}},
      {"UndoTypedWord",
       {[=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          p.TypeEach(t.PeerParagraph, offset(d, t), u"word ");
          p.UpdateLayout();
        },
        [](TToolkitDocumentPeer& p, const TTarget&, const TEditsDoc&) { p.Undo(); }, false}},
      {"ParagraphStyle",
       {{},
        [](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc&) {
          p.SetParagraphFormats({t.PeerParagraph}, {.Text = u"", .Family = u"Arial", .PointSize = 14, .Bold = true}, 12,
                                6);
        }}},
      {"KeyAddsALine",
       {[=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          p.Type(t.PeerParagraph, length(d, t), std::u16string(static_cast<std::size_t>(t.WrapKeys - 1), u'x'));
          p.UpdateLayout();
        },
        [=](TToolkitDocumentPeer& p, const TTarget& t, const TEditsDoc& d) {
          p.Type(t.PeerParagraph, length(d, t) + t.WrapKeys - 1, u"x");
        }}},
      // Page Down: the caret's place a screen lower looked up and the screen below painted.
      {"PageDown",
       {{},
        [](TToolkitDocumentPeer& p, const TTarget&, const TEditsDoc& d) {
          benchmark::DoNotOptimize(p.HitTest(100, d.PeerTop + 150 + ScreenHeight(d)));
        },
        false,
        [](TToolkitDocumentPeer&, const TEditsDoc& d) { return d.PeerTop + ScreenHeight(d); },
        ScreenHeight}},
      // A caret moved to the document's start or end changes no text: the view of the first or
      // the last page is painted.
      {"CtrlHome",
       {{},
        [](TToolkitDocumentPeer&, const TTarget&, const TEditsDoc&) {},
        false,
        [](TToolkitDocumentPeer&, const TEditsDoc&) { return 0; }}},
      {"CtrlEnd",
       {{},
        [](TToolkitDocumentPeer&, const TTarget&, const TEditsDoc&) {},
        false,
        [](TToolkitDocumentPeer& p, const TEditsDoc& d) {
          return std::max(0, static_cast<int>(p.UpdateLayout()) - d.SRV->Pages.FPageHeight100Pix);
        }}},
  };
  return edits;
}

void RunPeer(benchmark::State& state, const TPeerEdit& Edit) {
  TEditsDoc& d = Doc(static_cast<int>(state.range(0)));
  TToolkitDocumentPeer& p = *d.Peer;
  const int width = d.SRV->Pages.FPageWidth100Pix, height = d.SRV->Pages.FPageHeight100Pix;
  p.SetUndoRedoEnabled(true);
  // The document's first edit with its undo on is not timed: it sets up what every later one uses.
  p.Type(d.Targets[0].PeerParagraph, 1, u"x");
  p.UpdateLayout();
  p.Undo();
  p.ClearUndoRedo();
  p.UpdateLayout();
  std::size_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const TTarget& t = d.Targets[n++ % d.Targets.size()];
    if (Edit.Prepare) Edit.Prepare(p, t, d);
    state.ResumeTiming();
    Edit.Act(p, t, d);
    p.UpdateLayout();
    p.Paint(Edit.ViewTop ? Edit.ViewTop(p, d) : d.PeerTop, width, Edit.ViewHeight ? Edit.ViewHeight(d) : height);
    state.PauseTiming();
    while (p.Undo()) {
    }
    if (!Edit.Undo) p.ClearUndoRedo();
    p.UpdateLayout();
    state.ResumeTiming();
  }
  p.ClearUndoRedo();
  p.SetUndoRedoEnabled(false);
}

void Register() {
  for (const auto& [name, edit] : Edits()) {
    benchmark::RegisterBenchmark(("BM_PageEdit" + name).c_str(), [&edit](benchmark::State& s) { RunEdit(s, edit); })
        ->Arg(30)
        ->Arg(300)
        ->Arg(3000)
        ->Unit(benchmark::kMillisecond);
    const auto peer = PeerEdits().find(name);
    if (peer != PeerEdits().end())
      benchmark::RegisterBenchmark(("BM_PageEdit" + name + "_QTextDocument").c_str(),
                                   [&e = peer->second](benchmark::State& s) { RunPeer(s, e); })
          ->Arg(30)
          ->Arg(300)
          ->Arg(3000)
          ->Unit(benchmark::kMillisecond);
  }
}

const bool kRegistered = (Register(), true);

}  // namespace

namespace {

// Ctrl+Home while something asks for a hyperlink's number as Ctrl goes down (the pointer resting
// on a link does): the hyperlinks of the whole document are numbered then. Beside the Ctrl+Home
// row above, where nothing asks and nothing is numbered.
void CtrlHomeAskingALink(TEditsDoc& d, const TTarget&) {
  d.Editor->Perform(WM_KEYDOWN, VK_CONTROL, 0);
  TCustomRVFormattedData* data = nullptr;
  int item = -1;
  d.Editor->GetJumpPointLocation(1, data, item);
  benchmark::DoNotOptimize(item);
  d.Editor->Perform(WM_KEYDOWN, VK_HOME, 0);
  d.Editor->Perform(WM_KEYUP, VK_HOME, 0);
  d.Editor->Perform(WM_KEYUP, VK_CONTROL, 0);
}

void RegisterLinkRows() {
  static const TEdit edit{AtWord, CtrlHomeAskingALink, [](TEditsDoc& d, const TTarget& t) { AtWord(d, t); }};
  benchmark::RegisterBenchmark("BM_PageEditCtrlHomeAskingALink", [](benchmark::State& s) { RunEdit(s, edit); })
      ->Arg(30)
      ->Arg(300)
      ->Arg(3000)
      ->Unit(benchmark::kMillisecond);
}

const bool kLinkRowsRegistered = (RegisterLinkRows(), true);

// The plain editor's Page Down: the toolkit's editing widget, of the control's size, showing the
// same document read as HTML, its cursor put on a line near the middle, given the key and painted.
void BM_PageEditPageDown_QTextEdit(benchmark::State& state) {
  static auto* widgets = new std::map<int, TToolkitTextEditPeer*>;
  const int pages = static_cast<int>(state.range(0));
  auto& w = (*widgets)[pages];
  if (!w) {
    TEditsDoc& d = Doc(pages);
    TCustomViroZereEdit* e = d.SRV->GetViroZereEdit();
    w = new TToolkitTextEditPeer(d.SRV->GetWidth(), d.SRV->GetHeight());
    w->OpenHtmlAndPaint(ToolkitHtmlOf(*e->GetRVData(), *e->GetStyle()));
    w->FinishLayout();
  }
  std::size_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w->PlaceCursorAndPaint(0.5 + 0.0005 * static_cast<double>(n++ % 16));
    state.ResumeTiming();
    w->PageDownKeyAndPaint();
  }
}

BENCHMARK(BM_PageEditPageDown_QTextEdit)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
