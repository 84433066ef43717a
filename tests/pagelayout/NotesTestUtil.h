// A page-layout control over a small document for the notes, sidenote and navigation tests: pages
// 400 x PageHeight pixels with margins of 20 (from the document parameters, in pixels), the main
// editor formatted and paginated by the control.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVClasses.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVPages.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Input.h"

struct TNotesDoc {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;

  explicit TNotesDoc(int PageHeight = 300, int LeftMargin = 20, int RightMargin = 20) {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 620, 420);
    Main = SRV->GetViroZereEdit();
    // Zoom 100 %; note bodies measured and painted on the canvas at hand (text painted through the
    // control's format canvas does not reach a plain bitmap here).
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(100);
    SRV->RVNPaint->OnGetScaleViroZereInterface = nullptr;
    TRVDocParameters* DP = Main->GetDocParameters();
    DP->Units = rvuPixels;
    DP->PageWidth = 400;
    DP->PageHeight = PageHeight;
    DP->TopMargin = DP->BottomMargin = 20;
    DP->LeftMargin = LeftMargin;
    DP->RightMargin = RightMargin;
  }
  TCustomRVData* Doc() const { return Main->GetRVData(); }
  void Para(const std::u16string& Text, int ParaNo = 0) { Doc()->AddNL(Text, 0, ParaNo); }
  // An empty table of Rows x Cols added to the document.
  TRVTableItemInfo* Table(int Rows, int Cols) {
    auto table = TRVTableItemInfo::CreateEx(Rows, Cols, Doc());
    TRVTableItemInfo* result = table.get();
    Doc()->AddItem(u"", std::move(table));
    return result;
  }
  // A note of class T with a body of Lines one-word paragraphs, continuing the last paragraph.
  template <typename T>
  T* Note(int Lines = 1, const std::u16string& Word = u"body") {
    auto n = std::make_unique<T>(Doc(), 0, 0, false);
    for (int i = 0; i < Lines; ++i) n->GetDocument()->AddNL(Word, 0, 0);
    T* result = n.get();
    n->SetSameAsPrev(true);
    Doc()->AddItem(u"", std::move(n));
    return result;
  }
  int Paginate() {
    SRV->Format();
    return SRV->GetPageCount();
  }
  // The pages as they stand (what waits for the layout's timer made first): the endnotes' pages
  // counted, for each page of the main text, the items on it, the rows of a table cut at its ends,
  // its footnote area's height and the parts of the footnotes it shows, and for each endnote page
  // the parts of the notes it shows.
  std::string PagesMade() {
    SRV->FinishLayout();
    SRV->FinishPagination();
    std::string r =
        std::to_string(SRV->GetPageCount()) + " pages, " + std::to_string(SRV->GetEndnotePageCount()) + " of endnotes:";
    for (int p = 0; p < SRV->Pages.PageCount() && p < static_cast<int>(SRV->Pages.Records.size()); ++p) {
      const TSRVPageRecord& page = SRV->Pages.Records[static_cast<std::size_t>(p)];
      r += " [" + std::to_string(page.StartItemNo) + "." + std::to_string(page.StartTableRow) + "-" +
           std::to_string(page.EndItemNo) + "." + std::to_string(page.EndTableRow) + " notes " +
           std::to_string(page.FootNoteHeight);
      for (const TSRVNotePart& part : page.Footnotes)
        r += " " + std::to_string(part.From) + "-" + std::to_string(part.To);
      r += "]";
    }
    const TSRVPages& P = SRV->Pages;
    for (int e = 0; e < P.EndnotePageCount(); ++e) {
      const std::size_t i = static_cast<std::size_t>(e);
      r += " {" + std::to_string(P.PageEndnoteStart[i]) + ":" + std::to_string(P.PageEndnoteFrom[i]) + "-" +
           std::to_string(P.PageEndnoteEnd[i]) + ":" + std::to_string(P.PageEndnoteTo[i]) + "}";
    }
    return r;
  }
  // The pages the editors left, and those of the document laid out anew when they differ.
  std::string PagesUnlikeANewLayout() {
    const std::string left = PagesMade();
    Paginate();
    const std::string anew = PagesMade();
    return left == anew ? "" : "left " + left + "\nanew " + anew;
  }
};

// The notes of D and of the cells it holds (a cell being edited through its editor).
inline void CollectNotes(TCustomRVData* D, std::vector<TCustomRVNoteItemInfo*>& Out) {
  for (int i = 0; i < D->ItemCount(); ++i) {
    TCustomRVItemInfo* item = D->GetItem(i);
    if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) Out.push_back(note);
    if (!dynamic_cast<TRVTableItemInfo*>(item)) continue;
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst); sub; sub = item->GetSubRVData(state, rvdNext, sub))
      CollectNotes(sub->GetRVData(), Out);
  }
}

// The editor's document in the native format.
inline std::string SavedRVF(TCustomViroZereEdit* E) {
  TRVMemoryStream s;
  EXPECT_TRUE(E->SaveRVFToStream(&s, /*SelectionOnly=*/false));
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Key pressed in E with Ctrl (and Shift) held, as the keyboard gives it, and what it posted run.
// No key-up follows: the key may close the editor it went to (a note's, leaving with its note).
inline void PressWithCtrl(TWinControl* E, WORD Key, bool Shift = false) {
  std::array<BYTE, 256> State{};
  State[VK_CONTROL] = 0x80;
  if (Shift) State[VK_SHIFT] = 0x80;
  SetKeyboardState(State.data());
  E->Perform(WM_KEYDOWN, Key, 0);
  State = {};
  SetKeyboardState(State.data());
  ProcessMessages();
}
