// A document over the fixed-metrics style sheet that reads RTF through the builder, and a short
// text form of what it holds: one line per paragraph, tables as "[r,c rs x cs: text]" cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/document/RVNoteItems.h"
#include "engine/layout/LayoutTestUtil.h"
#include "engine/tables/RVTable.h"
#include "formats/rtf/RVRTFProps.h"
#include "platform/base/Classes.h"

struct TRTFBuildDoc : TLayoutDoc {
  TRVRTFReaderProperties Props{&Doc};

  explicit TRTFBuildDoc(TRVReaderStyleMode Mode = rvrsAddIfNeeded) : TLayoutDoc(600, 1, 1) {
    Props.SetTextStyleMode(Mode);
    Props.SetParaStyleMode(Mode);
  }
  TRVRTFErrorCode Read(const std::string& Rtf) {
    TMemoryStream ms;
    ms.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    ms.SetPosition(0);
    return Props.ReadFromStream(&ms, &Doc, false);
  }
  // The first table of the document (nil when none).
  TRVTableItemInfo* Table(int Which = 0) {
    for (int i = 0; i < Doc.ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(Doc.GetItem(i)))
        if (Which-- == 0) return t;
    return nullptr;
  }
};

// The text of a document: items joined, paragraphs separated by "|".
inline std::string RTFBuildText(TCustomRVData& D) {
  std::string s;
  for (int i = 0; i < D.ItemCount(); ++i) {
    TCustomRVItemInfo* item = D.GetItem(i);
    if (i > 0 && !item->GetSameAsPrev()) s += "|";
    if (item->StyleNo >= 0) {
      for (char16_t c : D.GetItemText(i)) s += c < 128 ? static_cast<char>(c) : '?';
    } else if (auto* t = dynamic_cast<TRVTableItemInfo*>(item)) {
      s += "<table>";
      (void)t;
    } else {
      s += "<" + std::to_string(item->StyleNo) + ">";
    }
  }
  return s;
}

// The grid of a table: each row as its main cells "rs x cs 'text'", rows separated by " / ".
inline std::string RTFBuildGrid(const TRVTableItemInfo& T) {
  std::string s;
  for (int r = 0; r < T.RowCount(); ++r) {
    if (r) s += " / ";
    bool first = true;
    for (int c = 0; c < T.ColCount(); ++c) {
      TRVTableCellData* cell = T.GetCells(r, c);
      if (!cell) continue;
      if (!first) s += " ";
      first = false;
      s += std::to_string(cell->GetRowSpan()) + "x" + std::to_string(cell->GetColSpan()) + "'" + RTFBuildText(*cell) +
           "'";
    }
  }
  return s;
}
