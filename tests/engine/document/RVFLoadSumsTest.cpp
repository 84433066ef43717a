// Every native-format document the tests hold (the document reader's fuzzing corpus, whole and
// broken, in both forms; the component reader's corpus read as documents; a generated document of
// runs in several styles, list paragraphs and footnotes) loaded as the fuzzing harness loads it,
// then saved back in both forms. Whether the load succeeded, the item count and the two saved
// forms are summed and compared with tests/data/rvf_load_sums.txt, taken from the reader before
// its text records were read in place: a change to the reader that alters any load, or how a
// broken input is answered, shows here with the file it alters.
//
// To take the sums again after a deliberate change of what the reader gives, run the test with
// TAVRELO_WRITE_RVF_SUMS=<path> and review the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Graphics.h"
#include "support/FileSums.h"

namespace {

const std::string DataDir = std::string(TAVRELO_TEST_DATA) + "/";

class TSumBackground : public TObject, public IRVFBackground {
 public:
  int GetRVFBackgroundStyle() const override { return Style; }
  void SetRVFBackgroundStyle(int S) override { Style = S; }
  TGraphic* GetRVFBackgroundImage() override { return Image.get(); }
  void SetRVFBackgroundImage(std::unique_ptr<TGraphic> I) override { Image = std::move(I); }
  int Style = 0;
  std::unique_ptr<TGraphic> Image;
};

struct TSumDoc : TRVPlainRootData {
  using TRVPlainRootData::TRVPlainRootData;
  TRVMarkerList* GetPrevMarkers() override { return &Prev; }
  TRVMarkerList Prev;
};

std::string Saved(TRVPlainRootData& Doc, bool Binary, TColor Color, TObject* Background, TRVLayoutInfo* Layout) {
  TRVFOptions& o = Doc.GetRootProperties()->RVFOptions;
  Binary ? o.Include(rvfoSaveBinary) : o.Exclude(rvfoSaveBinary);
  TMemoryStream out;
  if (!Doc.SaveRVFToStream(&out, false, Color, Background, Layout, true)) return "failed";
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

// The first byte chooses the options and the kind of load, as in the fuzzing harness: bit 1
// unknown styles to zero, 2 units may change, 4 binary, 8 an insertion (16 an append), 32 the
// document-level records, 64 an editor's insertion. What is summed: the answer, the item count,
// the hexadecimal and the binary form saved back.
std::string LoadedSums(const std::string& Input) {
  const std::uint8_t mode = Input.empty() ? 0 : static_cast<std::uint8_t>(Input[0]);
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  TSumDoc doc(&sheet);
  TRVPlainRootData extra(&sheet);
  TSumBackground background;
  TRVLayoutInfo layout;
  TRVFOptions& options = doc.GetRootProperties()->RVFOptions;
  const bool records = mode & 32;
  if (records) {
    for (TRVFOption o :
         {rvfoLoadBack, rvfoLoadLayout, rvfoLoadDocObjects, rvfoSaveBack, rvfoSaveLayout, rvfoSaveDocObjects})
      options.Include(o);
    doc.GetRootProperties()->UseStyleTemplates = true;
    doc.GetRootProperties()->GetExtraDocumentsList()->AddObject(u"header", &extra);
  }
  if (mode & 1) options.Include(rvfoConvUnknownStylesToZero);
  if (mode & 2) options.Include(rvfoCanChangeUnits);
  (mode & 4) ? options.Include(rvfoSaveBinary) : options.Exclude(rvfoSaveBinary);
  TMemoryStream in;
  if (Input.size() > 1) in.WriteBuffer(Input.data() + 1, static_cast<std::int64_t>(Input.size() - 1));
  in.SetPosition(0);
  TColor color = clNone;
  bool ok;
  if (mode & 64) {
    doc.AddNL(u"before", 0, 0);
    int index = 1, count = 0;
    bool full = false, inserted = false, protect = false;
    ok = doc.DoInsertRVFFromStream(&in, index, full, inserted, protect, count, nullptr, nullptr, color, true, false,
                                   false, 0);
  } else if (mode & 8) {
    doc.AddNL(u"before", 0, 0);
    ok = (mode & 16) ? doc.AppendRVFFromStream(&in, -1, color, nullptr)
                     : doc.InsertRVFFromStream(&in, 0, color, nullptr, nullptr, false);
  } else {
    ok = doc.LoadRVFFromStream(&in, color, records ? &background : nullptr, records ? &layout : nullptr);
  }
  std::string r = (ok ? "ok:" : "no:") + std::to_string(doc.ItemCount());
  TObject* b = records ? &background : nullptr;
  TRVLayoutInfo* l = records ? &layout : nullptr;
  if (const char* d = std::getenv("RVF_DUMP")) {
    std::ofstream(std::string(d) + std::to_string(Input.size())) << Saved(doc, false, color, b, l);
  }
  r += ' ' + SumHex(FileSum(Saved(doc, false, color, b, l)));
  r += ' ' + SumHex(FileSum(Saved(doc, true, color, b, l)));
  return r;
}

// Runs of six styles with Latin, Cyrillic, CJK, tabs and a character outside the basic plane,
// every 10th paragraph in a list, a footnote every 25th, saved in the chosen form.
std::string Generated(bool Binary) {
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 6) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 4) sheet.ParaStyles()->Add();
  TRVListInfo* list = sheet.ListStyles()->Add();
  list->Levels()->Add();
  list->SetListID(4711);  // not drawn at random, so the saved sheet is the same in every run
  TRVPlainRootData doc(&sheet);
  std::mt19937 rng(5);
  const char16_t* pieces[] = {
      u"word ", u"\u0441\u043b\u043e\u0432\u043e ", u"\u6587\u5b57", u"\t", u"\U0001F600 ", u"a\u0301 ", u"x",
      u"\" \\ "};
  std::uniform_int_distribution<int> piece(0, 7), length(0, 40), style(0, 5), runs(1, 4);
  for (int p = 0; p < 120; ++p) {
    const int para = p % 4;
    if (p % 10 == 0) doc.SetListMarkerInfo(-1, 0, 0, 1, para, false);
    const int n = runs(rng);
    for (int r = 0; r < n; ++r) {
      UnicodeString s;
      for (int k = length(rng); k > 0; --k) s += pieces[piece(rng)];
      if (s.empty()) s = u"e";
      const bool first = r == 0 && p % 10 != 0;
      doc.AddNL(s, style(rng), first ? para : -1);
    }
    if (p % 25 == 0) {
      auto* note = new TRVFootnoteItemInfo(&doc);
      note->GetDocument()->AddNL(u"note \u0442\u0435\u043a\u0441\u0442", 1, 0);
      note->SetSameAsPrev(true);
      doc.AddItem(u"", note);
    }
  }
  return Saved(doc, Binary, clNone, nullptr, nullptr);
}

std::vector<std::pair<std::string, std::string>> Inputs() {
  std::vector<std::pair<std::string, std::string>> r;
  std::map<std::string, std::string> sorted;
  for (const char* dir : {"fuzz/RVFDoc", "fuzz/RVF"})
    for (const auto& e : std::filesystem::directory_iterator(DataDir + dir))
      if (e.is_regular_file()) sorted[std::string(dir) + "/" + e.path().filename().string()] = ReadWholeFile(e.path());
  for (const auto& [name, bytes] : sorted) {
    if (name.rfind("fuzz/RVFDoc/", 0) == 0) {
      r.emplace_back(name, bytes);
    } else {
      // The component reader's inputs, without their own mode byte, as a document in both forms.
      const std::string body = bytes.empty() ? bytes : bytes.substr(1);
      r.emplace_back(name + ":hex", std::string(1, '\0') + body);
      r.emplace_back(name + ":binary", std::string(1, '\4') + body);
    }
  }
  r.emplace_back("generated:hex", std::string(1, '\0') + Generated(false));
  r.emplace_back("generated:binary", std::string(1, '\4') + Generated(true));
  // Line ends where they do not belong: a CR, LF or NUL put over one byte of the longest line of
  // the hexadecimal form, and the same form cut inside that line, at offsets on both sides of
  // 16- and 64-byte steps, as the line scanner takes the bytes in blocks.
  const std::string hex = Generated(false);
  std::size_t longest = 0, longestLength = 0;
  for (std::size_t at = 0; at < hex.size();) {
    const std::size_t eol = std::min(hex.find('\r', at), hex.size());
    if (eol - at > longestLength) {
      longest = at;
      longestLength = eol - at;
    }
    at = eol + 2;
  }
  for (const std::size_t k : {0, 1, 3, 4, 15, 16, 17, 31, 32, 47, 63, 64, 65, 79, 80, 127, 128, 129}) {
    if (k >= longestLength) continue;
    for (const char end : {'\r', '\n', '\0'}) {
      std::string broken = hex;
      broken[longest + k] = end;
      r.emplace_back("line-end:" + std::to_string(static_cast<int>(end)) + ":" + std::to_string(k),
                     std::string(1, '\0') + broken);
    }
    r.emplace_back("line-cut:" + std::to_string(k), std::string(1, '\0') + hex.substr(0, longest + k));
  }
  // The whole hexadecimal form with its lines ended by LF, CR or NUL alone, and by the four ends
  // in turn: each loads as the form with CR LF does, lines of every length finding their end.
  // (An empty line after a CR or NUL end would join it: the line before an empty one ends in LF.)
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < hex.size();) {
    const std::size_t eol = std::min(hex.find("\r\n", at), hex.size());
    lines.push_back(hex.substr(at, eol - at));
    at = eol + 2;
  }
  const std::vector<std::string> ends = {"\n", "\r", std::string(1, '\0'), "\r\n"};
  for (std::size_t kind = 0; kind <= ends.size(); ++kind) {
    std::string relined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      relined += lines[i];
      if (kind < ends.size())
        relined += ends[kind];
      else
        relined += i + 1 < lines.size() && lines[i + 1].empty() ? std::string("\n") : ends[i % ends.size()];
    }
    r.emplace_back("line-ends:" + (kind < ends.size() ? std::to_string(kind) : std::string("mixed")),
                   std::string(1, '\0') + relined);
  }
  return r;
}

}  // namespace

TEST(RVFLoadSums, EveryLoadEqualsTheSumsTakenBefore) {
  std::map<std::string, std::string> expected;
  {
    std::ifstream f(DataDir + "rvf_load_sums.txt");
    for (std::string name, answer, hex, binary; f >> name >> answer >> hex >> binary;)
      expected[name] = answer + " " + hex + " " + binary;
  }
  const char* write = std::getenv("TAVRELO_WRITE_RVF_SUMS");
  std::ofstream out;
  if (write) out.open(write);
  int checked = 0;
  for (const auto& [name, bytes] : Inputs()) {
    const std::string got = LoadedSums(bytes);
    if (write) out << name << ' ' << got << '\n';
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << name << ": no sums were taken for it";
      continue;
    }
    EXPECT_EQ(it->second, got) << name << " (answer:items, then the sums of the hexadecimal and binary saves)";
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(expected.size())) << "sums without a file to check";
}
