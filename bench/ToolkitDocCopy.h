// The peer document of the layout benchmarks: a formatted document copied into the toolkit's
// rich-text document (a block per paragraph, a fragment per run, tabs and inline images), or
// written as HTML for the toolkit's own reader.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/graphics/TextPeers.h"

// Copies Doc into Peer: a block per paragraph, a fragment per run; with Tables, each table a table
// of the same size holding its cells' text (without, tables are left out, as the layout peers have
// them).
inline void ToolkitCopyInto(TToolkitDocumentPeer& Peer, TCustomRVData& doc, TRVStyle& sheet, bool Tables) {
  for (int i = 0; i < doc.ItemCount(); ++i) {
    TCustomRVItemInfo* item = doc.GetItem(i);
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(item); table && Tables) {
      Peer.AddTable(table->RowCount(), table->ColCount());
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->GetCells(r, c)) {
            Peer.EnterCell(r, c);
            ToolkitCopyInto(Peer, *cell, sheet, Tables);
          }
      Peer.EndTable();
      continue;
    }
    if (doc.IsParaStart(i)) {
      TParaInfo* p = sheet.ParaStyles()->Items(item->ParaNo);
      TToolkitDocumentPeer::TList list = TToolkitDocumentPeer::tlNone;
      if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
        TRVListLevel* level = m->GetLevelInfo(&sheet);
        list = level && level->HasNumbering() ? TToolkitDocumentPeer::tlNumbers : TToolkitDocumentPeer::tlBullets;
      }
      std::vector<int> tabs;
      for (int t = 0; t < p->Tabs()->Count(); ++t) tabs.push_back(p->Tabs()->Items(t)->GetPosition());
      Peer.AddParagraph(p->LeftIndent, p->FirstIndent, p->Alignment == rvaJustify, list, tabs,
                        p->GetSpaceBefore(), p->GetSpaceAfter());
    }
    if (item->StyleNo >= 0 || item->StyleNo == ItemKindTab) {
      const int s = item->StyleNo >= 0 ? item->StyleNo : static_cast<TRVTabItemInfo*>(item)->GetTextStyleNo();
      TFontInfo* f = sheet.TextStyles()->Items(s);
      TToolkitDocumentPeer::TRun run;
      run.Text = item->StyleNo >= 0 ? doc.GetItemTextW(i) : u"\t";
      run.Family = f->FontName;
      run.PointSize = f->SizeDouble / 2.0;
      run.Bold = f->Style.Contains(fsBold);
      run.Italic = f->Style.Contains(fsItalic);
      run.Underline = f->Style.Contains(fsUnderline);
      Peer.AddRun(run);
    } else if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item)) {
      Peer.AddImage(pic->GetImageWidth(&sheet), pic->GetImageHeight(&sheet));
    }
  }
}

// The same document in the toolkit's form: a block per paragraph, a fragment per run.
inline std::unique_ptr<TToolkitDocumentPeer> ToolkitCopy(TCustomRVData& doc, TRVStyle& sheet, bool Tables = false) {
  auto peer = std::make_unique<TToolkitDocumentPeer>();
  ToolkitCopyInto(*peer, doc, sheet, Tables);
  return peer;
}

// The same text as HTML: a paragraph per paragraph (cells' paragraphs in order), a span per run.
inline std::u16string ToolkitHtmlOf(TCustomRVData& Doc, TRVStyle& Sheet) {
  std::u16string h = u"<html><body>";
  bool open = false;
  std::function<void(TCustomRVData&)> walk = [&](TCustomRVData& D) {
    for (int i = 0; i < D.ItemCount(); ++i) {
      TCustomRVItemInfo* it = D.GetItem(i);
      if (auto* table = dynamic_cast<TRVTableItemInfo*>(it)) {
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (TRVTableCellData* cell = table->GetCells(r, c)) walk(*cell);
        continue;
      }
      if (!it->GetSameAsPrev() || !open) {
        if (open) h += u"</p>";
        h += u"<p>";
        open = true;
      }
      if (it->StyleNo < 0) continue;
      TFontInfo* f = Sheet.TextStyles()->Items(it->StyleNo);
      char css[200];
      const unsigned c = f->Color == clWindowText ? 0 : static_cast<unsigned>(f->Color);
      std::snprintf(css, sizeof css, "font-size:%gpt;color:#%02x%02x%02x;%s%s%s", f->SizeDouble / 2.0, c & 0xFF,
                    (c >> 8) & 0xFF, (c >> 16) & 0xFF, f->Style.Contains(fsBold) ? "font-weight:bold;" : "",
                    f->Style.Contains(fsItalic) ? "font-style:italic;" : "",
                    f->Style.Contains(fsUnderline) ? "text-decoration:underline;" : "");
      h += u"<span style=\"font-family:'" + f->FontName + u"';";
      for (const char* p = css; *p; ++p) h += static_cast<char16_t>(*p);
      h += u"\">";
      for (char16_t ch : D.GetItemTextW(i)) {
        if (ch == u'<')
          h += u"&lt;";
        else if (ch == u'&')
          h += u"&amp;";
        else if (ch == u'>')
          h += u"&gt;";
        else
          h += ch;
      }
      h += u"</span>";
    }
  };
  walk(Doc);
  if (open) h += u"</p>";
  return h + u"</body></html>";
}
