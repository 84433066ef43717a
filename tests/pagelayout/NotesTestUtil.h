// A page-layout control over a small document for the notes, sidenote and navigation tests: pages
// 400 x 300 pixels with margins of 20, the main editor formatted one column as wide as the text.
#pragma once

#include <memory>
#include <string>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

struct TNotesDoc {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;

  explicit TNotesDoc(int PageHeight = 300) {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    Main = SRV->GetViroZereEdit();
    // Measured and painted on the canvas at hand: the control's format canvas is not set up here.
    Main->OnGetScaleViroZereInterface = nullptr;
    SRV->RVNPaint->OnGetScaleViroZereInterface = nullptr;
    TSRVPages& P = SRV->Pages;
    P.FPageWidth100Pix = 400;
    P.FPageHeight100Pix = PageHeight;
    P.FLeftMargin100Pix = P.FRightMargin100Pix = P.FTopMargin100Pix = P.FBottomMargin100Pix = 20;
    P.ClientRect = TRect(0, 0, 600, 400);
    Main->SetLeftMargin(20);
    Main->SetRightMargin(20);
    Main->SetTopMargin(0);
    Main->SetBottomMargin(0);
    Main->SetMinTextWidth(360);
    Main->SetMaxTextWidth(360);
  }
  TCustomRVData* Doc() const { return Main->GetRVData(); }
  void Para(const std::u16string& Text, int ParaNo = 0) { Doc()->AddNL(Text, 0, ParaNo); }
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
    Main->Format();
    return SRV->CalculatePageCountWithNotes();
  }
};
