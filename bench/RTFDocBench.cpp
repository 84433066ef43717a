// RTF into documents: the generated 300-page RTF (about 3 MB) read into a document by the reader
// and the builder (styles added as needed) and formatted at a page width, beside
// - the reader's bare parse of the same bytes to events, each handler doing the least (the
//   floor: what the builder and the formatting add is the difference), and
// - the toolkit's rich-text document reading the same text in HTML form (paragraphs, runs with
//   their font, size, weight, slant, underline and colour) and laying it out at the same width.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/document/RVItem.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"
#include "platform/graphics/TextPeers.h"
#include "support/RTFSample.h"

namespace {

constexpr int PageWidth = 650;

const std::string& Sample() {
  static const std::string rtf = GenerateRTFSample({.Seed = 7});
  return rtf;
}

TMemoryStream& SampleStream() {
  static TMemoryStream* in = [] {
    auto* s = new TMemoryStream;
    s->WriteBuffer(Sample().data(), static_cast<std::int64_t>(Sample().size()));
    return s;
  }();
  in->SetPosition(0);
  return *in;
}

// One read: a fresh style sheet and document, the builder adding styles as the file needs them.
struct TReadDoc {
  TRVStyle Sheet{nullptr};
  TRVPlainFormattedData Doc{&Sheet};
  TRVRTFErrorCode Code;
  TReadDoc() {
    Doc.SetWidth(PageWidth);
    Doc.SetUseReferenceCanvas(true);
    TRVRTFReaderProperties props(&Doc);
    props.SetTextStyleMode(rvrsAddIfNeeded);
    props.SetParaStyleMode(rvrsAddIfNeeded);
    Code = props.ReadFromStream(&SampleStream(), &Doc, false);
  }
};

void BM_RTFDocReadAndFormat(benchmark::State& state) {
  int items = 0, height = 0;
  for (auto _ : state) {
    TReadDoc d;
    if (d.Code != rtf_ec_OK) state.SkipWithError("the sample does not read");
    d.Doc.Format(false);
    items = d.Doc.ItemCount();
    height = d.Doc.GetHeight();
  }
  state.counters["items"] = items;
  state.counters["height"] = height;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

// The read alone, without the formatting.
void BM_RTFDocRead(benchmark::State& state) {
  int items = 0;
  for (auto _ : state) {
    TReadDoc d;
    if (d.Code != rtf_ec_OK) state.SkipWithError("the sample does not read");
    items = d.Doc.ItemCount();
  }
  state.counters["items"] = items;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

// The floor: the reader alone with the handlers a builder installs, each doing the least.
void BM_RTFDocParseFloor(benchmark::State& state) {
  std::int64_t units = 0;
  for (auto _ : state) {
    TRVRTFReader reader(nullptr);
    units = 0;
    reader.OnNewText = [&](TObject*, const TRVAnsiString& Text, TRVRTFPosition) {
      units += static_cast<std::int64_t>(reader.AnsiToUnicode(Text, reader.GetCurrentCodePage()).size());
    };
    reader.OnNewUnicodeText = [&](TObject*, const TRVUnicodeString& Text, TRVRTFPosition) {
      units += static_cast<std::int64_t>(Text.size());
    };
    reader.OnNewPicture = [&](TObject*, TRVRTFPicture*, TGraphic*, TRVRTFPosition, const TRVUnicodeString&,
                              bool& Inserted) { Inserted = false; };
    reader.OnTable = [&](TObject*, TRVRTFTableEventKind, bool& Processed) { Processed = true; };
    if (reader.ReadFromStream(&SampleStream()) != rtf_ec_OK) state.SkipWithError("the sample does not read");
    benchmark::DoNotOptimize(units);
  }
  state.counters["text units"] = static_cast<double>(units);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

// The same text as HTML: a paragraph per paragraph (cells' paragraphs in order), a span per run.
std::u16string HtmlOf(TCustomRVData& Doc, TRVStyle& Sheet) {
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

void BM_RTFDocReadAndFormat_QTextDocument(benchmark::State& state) {
  static const std::u16string html = [] {
    TReadDoc d;
    return HtmlOf(d.Doc, d.Sheet);
  }();
  double height = 0;
  for (auto _ : state) {
    TToolkitDocumentPeer peer;
    height = peer.SetHtmlAndLayout(html, PageWidth);
  }
  state.counters["height"] = height;
  state.counters["html chars"] = static_cast<double>(html.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

BENCHMARK(BM_RTFDocReadAndFormat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RTFDocRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RTFDocParseFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RTFDocReadAndFormat_QTextDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
