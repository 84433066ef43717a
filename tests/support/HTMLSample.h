// A generated page of about 300 A4 pages of HTML for tests and benchmarks: the generated
// document (GeneratedDocument.h, without pictures) written out as a plain page of its own kind:
// headings, paragraphs, bold, italic and font runs, links, bulleted and numbered lists, and a
// small table every 20 paragraphs. The same seed gives the same page.
#pragma once

#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVMarkerItem.h"
#include "platform/base/SysUtils.h"
#include "support/GeneratedDocument.h"

inline std::string HTMLEscaped(const std::u16string& Text) {
  std::string s;
  for (char c : UnicodeToUtf8(Text)) {
    if (c == '&')
      s += "&amp;";
    else if (c == '<')
      s += "&lt;";
    else if (c == '>')
      s += "&gt;";
    else
      s += c;
  }
  return s;
}

inline std::string GenerateHTMLSample(const TGeneratedDocumentOptions& Options = {}) {
  TRVStyle sheet(nullptr);
  SetGeneratedDocumentStyles(sheet);
  TRVPlainRootData doc(&sheet);
  TGeneratedDocumentOptions o = Options;
  o.Pictures = false;
  GenerateDocument(doc, o);
  std::string html = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Generated</title></head>\n<body>\n";
  std::string close;      // end tag of the open paragraph
  std::string listClose;  // end tag of the open list
  int paragraphs = 0;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    TCustomRVItemInfo* item = doc.GetItem(i);
    if (doc.IsParaStart(i)) {
      html += close;
      close.clear();
      const bool marker = item->StyleNo == ItemKindListMarker;
      if (!marker && !listClose.empty()) {
        html += listClose;
        listClose.clear();
      }
      if (++paragraphs % 20 == 0) {
        html += "<table border=1 cellpadding=2 width=\"80%\">\n";
        for (int r = 0; r < 3; ++r) {
          html += "<tr>";
          for (int c = 0; c < 3; ++c) html += "<td>cell " + std::to_string(r) + "," + std::to_string(c) + "</td>";
          html += "</tr>\n";
        }
        html += "</table>\n";
      }
      if (marker) {
        auto* m = static_cast<TRVMarkerItemInfo*>(item);
        const std::string kind = m->ListNo == glsNumbers ? "ol" : "ul";
        if (listClose.empty() || m->Reset) {
          html += listClose;
          html += "<" + kind + ">\n";
          listClose = "</" + kind + ">\n";
        }
        html += "<li>";
        close = "</li>\n";
        continue;
      }
      if (item->ParaNo == gpsHeading) {
        html += "<h2>";
        close = "</h2>\n";
      } else {
        html += item->ParaNo == gpsJustified ? "<p align=justify>" : "<p>";
        close = "</p>\n";
      }
    }
    if (item->StyleNo < 0) {
      html += " ";
      continue;
    }
    const std::string text = HTMLEscaped(doc.GetItemTextW(i));
    switch (item->StyleNo) {
      case gtsBold: html += "<b>" + text + "</b>"; break;
      case gtsItalic: html += "<i><font face=\"Times New Roman\" size=3>" + text + "</font></i>"; break;
      case gtsSerif: html += "<font face=\"Times New Roman\" size=3>" + text + "</font>"; break;
      case gtsMono: html += "<font face=\"Courier New\" size=2>" + text + "</font>"; break;
      case gtsHyperlink: html += "<a href=\"" + HTMLEscaped(item->Tag) + "\">" + text + "</a>"; break;
      default: html += text; break;
    }
    html += "\n";
  }
  html += close + listClose + "</body>\n</html>\n";
  return html;
}
