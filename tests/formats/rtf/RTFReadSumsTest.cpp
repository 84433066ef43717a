// Every RTF the tests hold (the corpus, the page-layout files, the fuzzing corpora, the generated
// sample and the group-scoping cases below) read twice: to events, with the reader's character,
// paragraph, section and row state taken at every text event, and into a document that is then
// saved as RTF. Both are summed and compared with the sums in tests/data/rtf_read_sums.txt, taken
// from the reader as it was when group ends still copied the saved state back: a change to how
// groups save and restore the state that alters any read shows here, with the file it alters.
//
// To take the sums again after a deliberate change of what the reader gives, run the test with
// TAVRELO_WRITE_RTF_SUMS=<path> and review the difference.
#include <gtest/gtest.h>

#if __has_include("formats/rtf/RVRTFProps.h")

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RTFDocTestUtil.h"
#include "RTFEventRecorder.h"
#include "engine/document/RVSavingData.h"
#include "formats/rtf/RVRTFTableProps.h"
#include "support/FileSums.h"
#include "support/RTFSample.h"

namespace {

const std::string DataDir = std::string(TAVRELO_TEST_DATA) + "/";

// The formatting state the reader holds when it reports text: every field a group saves and
// restores, the paragraph's tabs and border sides and the row's cells included.
std::string StateOf(TRVRTFReader& R) {
  TRVRTFReaderState& st = *R.RTFState();
  const TRVRTFCharProperties& c = *st.CharProps();
  TRVRTFParaProperties& p = *st.ParaProps();
  const TRVRTFSectionProperties& s = *st.SectProps();
  std::ostringstream o;
  o << " c:" << c.FHidden << c.FIsProtected << int(c.FBiDiMode) << ',' << c.FColor << ',' << c.FBackColor << ','
    << c.FUnderlineColor << ',' << c.FBorderColor << ',' << c.FSizeDouble << ',' << c.FFontIndex << ',' << c.FCharScaleX
    << ',' << c.FVShiftPt << ',' << c.FCharSpacingTw << ',' << c.FHighlight << ',' << c.FSkipAnsiCount << ','
    << c.FStyleSheetIndex << ',' << c.FBorderWidthTw << ',' << c.FBorderSpacingTw << ',' << c.FStyle.ToInt() << ','
    << c.FStyleEx.ToInt() << ',' << int(c.FSScriptType) << ',' << c.FLanguage << ',' << UnicodeToUtf8(c.FFontName)
    << ',' << int(c.FUnderlineType) << ',' << int(c.FBorderType);
  o << " p:" << p.FLeftIndentTw << ',' << p.FRightIndentTw << ',' << p.FFirstIndentTw << ',' << p.FMarkerTabTw << ','
    << p.FOutlineLevel << ',' << p.FSpaceBeforeTw << ',' << p.FSpaceAfterTw << ',' << int(p.FAlignment) << ','
    << int(p.FBiDiMode) << ',' << int(p.FCurBorderSide) << ',' << p.FLineSpacing << p.FLineSpacingMulti
    << p.FPageBreakBefore << ',' << p.FColor << ',' << p.FNestingLevel << p.FInTable << ',' << p.Shading << ','
    << p.ForeColor << ',' << p.FListOverrideIndex << ',' << p.FListLevel << ',' << p.FStyleSheetIndex << ','
    << p.FKeepLinesTogether << p.FKeepWithNext << p.NoTableEv << p.NoResetLev << int(p.FWidowOrphanControl)
    << p.FPageBreakPara << p.FTabsReady << p.HasMarker();
  if (p.HasTabs())
    for (int i = 0; i < p.Tabs()->Count(); ++i) {
      const TRVRTFTab* t = p.Tabs()->Get(i);
      o << " t" << t->PositionTW << ',' << int(t->Align) << ',' << int(t->Leader) << t->IsListTab;
    }
  if (p.FBorder)
    for (int i = 0; i < 4; ++i)
      if (const TRVRTFBorderSide* b = p.FBorder->FindSide(static_cast<TRVRTFSide>(i)))
        o << " b" << i << ':' << int(b->FBorderType) << ',' << b->FWidthTw << ',' << b->FColor << ',' << b->FSpaceTw;
  o << " s:" << s.FColumnCount << ',' << int(s.FSectionBreakType) << ',' << s.FPageNumberXTw << ',' << s.FPageNumberYTw
    << ',' << int(s.FPageNumberFormat) << ',' << s.FHeaderYTw << ',' << s.FFooterYTw << ',' << s.FHasTitlePage
    << (s.FDefMarkerPropsList != nullptr);
  o << " g:" << st.FDefLanguage << st.FInNote << int(st.FCurrentBorderType) << int(st.rds) << int(st.ris)
    << st.FFieldInserted << int(st.FHFType) << ',' << UnicodeToUtf8(st.FFieldCode) << ',' << st.HasRowProps();
  if (st.HasRowProps()) {
    TRVRTFRowProperties& row = *st.RowProps();
    o << " r:" << row.FLeftTw << ',' << row.FGapHTw << ',' << row.FHeightTw << ',' << row.FBestWidth << ','
      << row.NewCellProps << row.FHeading << row.FLastRow;
    if (const TRVRTFCellPropsList* cells = row.CellProps())
      for (int i = 0; i < cells->Count(); ++i)
        o << ',' << cells->Get(i)->FBestWidth << '/' << cells->Get(i)->FRightBoundaryTw << '/' << cells->Get(i)->FColor;
  }
  return o.str();
}

// OneByteAtATime: through a stream that gives one byte per read, so that every word is read byte
// by byte rather than straight from the buffer.
std::string EventsOf(const std::string& Rtf, bool OneByteAtATime = false) {
  TRVRTFReader r(nullptr);
  TRTFEventRecorder rec;
  rec.Attach(r, true, true);
  rec.OnTextSeen = [&rec](TRVRTFReader& R) { rec.Events.back() += StateOf(R); };
  TRVRTFErrorCode ec;
  if (OneByteAtATime) {
    TOneByteStream stream;
    stream.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    stream.SetPosition(0);
    ec = r.ReadFromStream(&stream);
  } else {
    ec = TRTFEventRecorder::Read(r, Rtf);
  }
  std::string all = "ec" + std::to_string(int(ec)) + " w" + std::to_string(r.Warnings().ToInt());
  for (const std::string& e : rec.Events) all += "\n" + e;
  return all;
}

std::string DocumentOf(const std::string& Rtf) {
  TRTFDoc d;
  const TRVRTFErrorCode ec = d.Read(Rtf);
  TMemoryStream s;
  TRVRTFSavingData data;
  const bool saved = d.Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false);
  return "ec" + std::to_string(int(ec)) + (saved ? " saved\n" : " not saved\n") +
         std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Groups that change the state and end: resets inside groups, Unicode skip counts carried into and
// out of groups, code pages switched by fonts inside groups, destinations, deep nesting.
const std::map<std::string, std::string>& Cases() {
  static const std::map<std::string, std::string> cases = {
      {"case:plain-in-group", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1 Courier;}}\f1\fs30\b A{\plain B{\i C}D}E\par})"},
      {"case:pard-in-group",
       R"({\rtf1\ansi\li720\qc\sb120\tx1440\tqr\tx2880 A\par{\pard\ri300 B\par}C\par{\pard\plain D}E\par})"},
      {"case:uc-across-groups",
       R"({\rtf1\ansi\uc2 a\u1055 xxb{\uc1 c\u1056 yd{\u1057 ze}\u1058 wf}\u1059 vvg\uc0\u1060 h\par})"},
      {"case:charset-in-groups",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Cyr;}{\\f2\\fcharset161 Gr;}}"
       "a\\'e4{\\f1 b\\'e4{\\f2 c\\'e4}d\\'e4}e\\'e4\\par}"},
      {"case:destinations",
       R"({\rtf1\ansi A{\*\unknown B{C}}D{\info{\title T}{\author U}}E{\footnote\pard F{\b G}\par}H)"
       R"({\field{\*\fldinst{HYPERLINK "http://x"}}{\fldrslt{\ul I}}}J{\pict\pngblip 0102}K\par})"},
      {"case:row-in-groups",
       R"({\rtf1\ansi\trowd\cellx1000\cellx2000{\intbl A\cell}{\intbl\b B\cell}\row{\trowd\cellx3000\intbl C\cell\row}D\par})"},
      {"case:borders-in-groups",
       R"({\rtf1\ansi\brdrt\brdrs\brdrw15\brsp20 A{\brdrb\brdrdb\brdrcf2 B\par}C\par{\pard\box\brdrs D\par}E\par})"},
      {"case:list-in-groups",
       R"({\rtf1\ansi{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}\fi-360\li360 A\par)"
       R"({\listtext 2.\tab}B{\b C}\par\pard D\par})"},
      {"case:section-in-groups",
       R"({\rtf1\ansi\cols2\pgnx100\headery500 A{\sect\sectd\cols3\footery400 B}C\par{\header H\par}D\par})"},
      {"case:hidden-and-protected", R"({\rtf1\ansi A{\v B{\protect C}D}E{\protect F}G\par})"},
      {"case:deep",
       [] {
         std::string s = "{\\rtf1\\ansi ";
         for (int i = 0; i < 200; ++i) s += "{\\f" + std::to_string(i % 3) + (i % 2 ? "\\b " : "\\plain\\i ") + "x";
         for (int i = 0; i < 200; ++i) s += "y}";
         return s + "z\\par}";
       }()},
      {"case:truncated", R"({\rtf1\ansi A{\b B{\i C\u1055 )"},
  };
  return cases;
}

// Name and bytes of every input.
std::vector<std::pair<std::string, std::string>> Inputs() {
  std::vector<std::pair<std::string, std::string>> r;
  for (const char* dir : {"rtf", "pagelayout", "fuzz/RTF", "fuzz/RTFDoc"}) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(DataDir + dir)) {
      const std::filesystem::path& p = e.path();
      if (!e.is_regular_file()) continue;
      if (std::string(dir).rfind("fuzz", 0) != 0 && p.extension() != ".rtf") continue;
      files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    for (const auto& p : files) r.emplace_back(std::string(dir) + "/" + p.filename().string(), ReadWholeFile(p));
  }
  TRTFSampleOptions o;
  o.Seed = 7;
  o.Pages = 20;
  r.emplace_back("generated:seed7", GenerateRTFSample(o));
  for (const auto& [name, rtf] : Cases()) r.emplace_back(name, rtf);
  return r;
}

TEST(RTFReadSums, EveryReadEqualsTheSumsTakenBefore) {
  std::map<std::string, std::string> expected;
  {
    std::ifstream f(DataDir + "rtf_read_sums.txt");
    for (std::string name, events, doc; f >> name >> events >> doc;) expected[name] = events + " " + doc;
  }
  const char* write = std::getenv("TAVRELO_WRITE_RTF_SUMS");
  std::ofstream out;
  if (write) out.open(write);
  int checked = 0;
  for (const auto& [name, rtf] : Inputs()) {
    const std::string got = SumHex(FileSum(EventsOf(rtf))) + " " + SumHex(FileSum(DocumentOf(rtf)));
    if (write) out << name << ' ' << got << '\n';
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << name << ": no sums were taken for it";
      continue;
    }
    EXPECT_EQ(it->second, got) << name << " (events sum, then the saved document's sum)";
    ++checked;
  }
  EXPECT_EQ(static_cast<std::size_t>(checked), expected.size());
}

TEST(RTFReadSums, EveryKeywordReadFromTheBufferAsByteByByte) {
  // Every word of the control-word table, without a number and with numbers of every length the
  // buffer's scan treats apart (one to seven digits at once, eight and more one by one), negative,
  // beyond an Integer, a "-" without digits, and the word lengthened into an unknown one; each in
  // body text, in a group and before text, read straight from the buffer and byte by byte, with
  // the whole state at every text event.
  int count = 0;
  const TRVRTFsymbol* rows = RTFControlWordTable(count);
  const char* const numbers[] = {"",
                                 "0",
                                 "1",
                                 "-3",
                                 "24",
                                 "720",
                                 "-1440",
                                 "12240",
                                 "1234567",
                                 "-7654321",
                                 "12345678",
                                 "123456789",
                                 "2147483647",
                                 "2147483648",
                                 "-2147483648",
                                 "-2147483649",
                                 "99999999999999",
                                 "-"};
  const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}{\\colortbl;\\red9\\green8\\blue7;}";
  for (int i = 0; i < count; ++i) {
    const std::string k = rows[i].Keyword;
    if (k == "bin") continue;  // its data is the next bytes: read in the picture tests
    for (const char* n : numbers) {
      for (const std::string& word : {"\\" + k + n, "\\" + k + n + " ", "\\" + k + "q" + n + " "}) {
        const std::string rtf = head + "a" + word + "b{" + word + "c\\'e4}" + word + "d\\u1055?e\\par}";
        ASSERT_EQ(EventsOf(rtf), EventsOf(rtf, true)) << word;
      }
    }
  }
}

// The document read with the closest of a few given text styles, saved as RTF. SearchEachTime: a
// handler that allows every style makes the builder search the styles for every text, as it did
// before it remembered what it found for a formatting.
std::string ClosestStylesDocumentOf(const std::string& Rtf, bool SearchEachTime) {
  TRTFDoc d(true, rvrsUseClosest);
  TFontInfos* styles = d.Sheet.TextStyles();
  auto add = [styles](auto change) { change(*styles->Add()); };
  add([](TFontInfo& f) { f.Style = {fsBold}; });
  add([](TFontInfo& f) { f.Style = {fsItalic, fsUnderline}; });
  add([](TFontInfo& f) { f.Color = clRed; });
  add([](TFontInfo& f) { f.SizeDouble = 40; });
  add([](TFontInfo& f) { f.FontName = u"Courier New"; });
  add([](TFontInfo& f) {
    f.Jump = true;
    f.Color = clBlue;
  });
  add([](TFontInfo& f) { f.SubSuperScriptType = rvsssSuperScript; });
  if (SearchEachTime) d.Props.OnAllowUseStyle = [](TObject*, int, bool, bool& Allow) { Allow = true; };
  const TRVRTFErrorCode ec = d.Read(Rtf);
  TMemoryStream s;
  TRVRTFSavingData data;
  const bool saved = d.Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false);
  std::string styleNos;
  for (int i = 0; i < d.Doc.ItemCount(); ++i) styleNos += std::to_string(d.Doc.GetItem(i)->StyleNo) + ',';
  return "ec" + std::to_string(int(ec)) + (saved ? " saved " : " not saved ") + styleNos + "\n" +
         std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

TEST(RTFReadSums, ClosestStylesRememberedEqualTheSearchEachTime) {
  // The builder remembers the closest text style it found for a formatting; every read must give
  // the document that searching the styles for every text gives.
  for (const auto& [name, rtf] : Inputs()) {
    if (name.rfind("fuzz", 0) == 0) continue;
    EXPECT_EQ(ClosestStylesDocumentOf(rtf, false), ClosestStylesDocumentOf(rtf, true)) << name;
  }
}

}  // namespace

#endif
