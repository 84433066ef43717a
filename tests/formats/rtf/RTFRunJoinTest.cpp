// A load joins the text runs of one formatting as it reads them (the items the read would place and
// the join after it would take back are never made): every RTF the tests hold, the generated sample,
// runs shaped as an office suite writes them and, where the suite's converter is installed, the
// suite's RTF of the generated document read with the early join and without it give the same
// documents: item by item (the kind, style, paragraph, line flags, tag, hint, checkpoint and text,
// in every cell, note and box), style by style, with the same header and footer and the same RTF
// saved from them; with and without style templates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "RTFDocTestUtil.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVSavingData.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "support/FileSums.h"
#include "support/RTFSample.h"

namespace rtf_run_join {

const std::string DataDir = std::string(TAVRELO_TEST_DATA) + "/";

struct TLoadRoot : TRVPlainRootData {
  using TRVPlainRootData::TRVPlainRootData;
  TObject* GetRTFProperties() override { return Reader; }
  TObject* Reader = nullptr;
};

// A document that RTF is loaded into as the program opens a file: styles added as needed, the
// file's page settings, a header and a footer to receive the file's.
struct TLoadedDoc {
  TRVStyle Sheet{nullptr};
  TLoadRoot Doc{&Sheet};
  TRVPlainRootData Header{&Sheet}, Footer{&Sheet};
  TRVRTFReaderProperties Props{&Doc};
  int Inserted = 0;  // items placed, as the document's handler hears of them

  TLoadedDoc(bool JoinRuns, bool Templates) {
    Doc.Reader = &Props;
    TRVFlags f = Doc.GetFlags();
    f.Include(rvflRoot);
    Doc.SetFlags(f);
    Doc.GetRootProperties()->UseStyleTemplates = Templates;
    for (TRVPlainRootData* d : {&Header, &Footer}) d->GetRootProperties()->UseStyleTemplates = Templates;
    Doc.GetRootProperties()->SetHeader(&Header, rvhftNormal);
    Doc.GetRootProperties()->SetFooter(&Footer, rvhftNormal);
    Props.SetTextStyleMode(rvrsAddIfNeeded);
    Props.SetParaStyleMode(rvrsAddIfNeeded);
    Props.SetReadDocParameters(true);
    Props.JoinRunsAsRead = JoinRuns;
    Doc.GetRootEvents()->OnItemAction = [this](TRVItemAction A, TCustomRVItemInfo*, TRVUnicodeString&, TCustomRVData*) {
      Inserted += A == rviaInserted;
    };
  }
  ~TLoadedDoc() {
    Doc.GetRootProperties()->SetHeader(nullptr, rvhftNormal);
    Doc.GetRootProperties()->SetFooter(nullptr, rvhftNormal);
  }
  int Load(const std::string& Rtf) {
    TMemoryStream s;
    if (!Rtf.empty()) s.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    s.SetPosition(0);
    return Doc.LoadRTFFromStream(&s);
  }
};

void DescribeItems(TCustomRVData& D, const std::string& Indent, std::ostringstream& O) {
  for (int i = 0; i < D.ItemCount(); ++i) {
    TCustomRVItemInfo* it = D.GetItem(i);
    O << Indent << typeid(*it).name() << " s" << it->StyleNo << " p" << it->ParaNo << ' '
      << (it->GetSameAsPrev() ? '~'
          : it->GetBR()       ? '|'
                              : '^')
      << (it->GetPageBreakBefore() ? "!" : "") << " tag:" << UnicodeToUtf8(it->Tag)
      << " hint:" << UnicodeToUtf8(it->Hint) << " cp:" << (it->Checkpoint ? UnicodeToUtf8(it->Checkpoint->Name) : "-")
      << " \"" << UnicodeToUtf8(it->ItemText) << "\"\n";
    std::unique_ptr<TRVStoreSubRVData> store;
    for (TCustomRVData* sub = it->GetSubRVData(store, rvdFirst); sub; sub = it->GetSubRVData(store, rvdNext, sub))
      DescribeItems(*sub->GetRVData(), Indent + "  ", O);
  }
}

std::string SavedRTF(TCustomRVData& D) {
  TMemoryStream s;
  TRVRTFSavingData data;
  D.SaveRTFToStream(&s, /*SelectionOnly=*/false, 0, clWindow, nullptr, &data, rvrtfdtMain, /*CompleteDocument=*/true,
                    /*HiddenParent=*/false);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// The office suite's RTF of Rtf, empty without the suite's converter.
std::string SuiteRTFOf(const std::string& Rtf) {
  if (std::system("command -v soffice > /dev/null 2>&1") != 0) return {};
  char tmpl[] = "/tmp/tavrelo-run-join-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string dir = tmpl;
  std::ofstream(dir + "/generated.rtf", std::ios::binary) << Rtf;
  const std::string convert = "'" + DataDir + "../../scripts/suite-rtf.sh' '" + dir + "/generated.rtf' '" + dir +
                              "/suite.rtf' > /dev/null 2>&1";
  std::string r;
  if (std::system(convert.c_str()) == 0) r = ReadWholeFile(dir + "/suite.rtf");
  std::filesystem::remove_all(dir);
  return r;
}

std::vector<std::pair<std::string, std::string>> Inputs() {
  std::vector<std::pair<std::string, std::string>> r;
  for (const char* dir : {"rtf", "rtf/office", "rtf/suite", "pagelayout", "tables", "fuzz/RTF", "fuzz/RTFDoc"}) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(DataDir + dir))
      if (e.is_regular_file() && (std::string(dir).rfind("fuzz", 0) == 0 || e.path().extension() == ".rtf"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files) r.emplace_back(std::string(dir) + "/" + p.filename().string(), ReadWholeFile(p));
  }
  // Runs of one formatting that something tells apart: a bookmark, links (their targets and hints),
  // a typed note mark and a note's own runs, hidden text skipped between runs, a tab, protected
  // text, a page break, a field's result, a cell's and a header's runs, a list's paragraph.
  for (const char* body :
       {R"(a{\*\bkmkstart m}b{\*\bkmkend m}c\par)",
        R"(a{\field{\*\fldinst HYPERLINK "x"}{\fldrslt b}}{\field{\*\fldinst HYPERLINK "x" \\o "t"}{\fldrslt c}}e\par)",
        R"({\field{\*\fldinst HYPERLINK "x"}{\fldrslt a}}{\field{\*\fldinst HYPERLINK "y"}{\fldrslt b}}c\par)",
        R"(ab{\footnote\pard x{y}z\par}c{\super\chftn}{\footnote\pard\chftn u{v}\par}w\par)",
        R"(a{\v b}c{\v}d\tab e{\protect f}{\protect g}h\page i{j}\par)",
        R"(a{\field{\*\fldinst PAGE}{\fldrslt 1}}{\field{\*\fldinst REF m}{\fldrslt b}}c\par)",
        R"(\trowd\cellx1000\cellx2000\intbl a{b}\cell c{d}\cell\row e{f}\par)",
        R"({\header h{i}\par}{\footer f{g}\par}a{b}\par)",
        R"({\*\pn\pnlvlbody\pndec}\fi-360\li360 a{b}\par{\pntext 2.\tab}c{d}\par)",
        // 8-bit text and Unicode characters in one run, with whatever may stand between its parts: a
        // paragraph's start, paragraph words, a note's first paragraph, protected, linked and hidden
        // text, tabs, a bookmark, a group, a word unknown, the fallbacks' count, symbol words, a line
        // and a page break, a cell's text and the text a row's end drops, a byte that converts to nothing.
        R"(\u1046?b\u1047?c d\par e\u1046?f\qc g\u1047?\par\pard h\u1046?\s0 i\par)",
        R"(x{\footnote\chftn a\u1046?b\qr c\u1047? d\par}y\par)",
        R"(a{\protect b\u1046?c d}e{\field{\*\fldinst HYPERLINK "x"}{\fldrslt f\u1046?g}}h{\v i\u1046?j}k\u1047?l\par)",
        R"(a\tab\u1046?\tab b\u1047?c\tab\par\u1046?\tab\par)",
        R"(a\u1046?{\*\bkmkstart m}b\u1047?{\*\bkmkend m}c\u1046?{d}\u1047?e{\*\xyz f}g\u1046?h\par)",
        R"(\uc0 a\u1046 b\uc2 c\u1047??d\emdash e\endash\u1046??f\line g\u1047??\page h\u1046??i\par)",
        R"(\trowd\cellx1000\cellx2000\intbl a\u1046?b\cell c\u1047?d\cell x\u1046?y\row e\u1047?f\par)",
        R"(\ansicpg932 a\'82\u1046?b\'82\par c\u1047?\'82\'a0d\par)"})
    r.emplace_back(std::string("case:") + body,
                   std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}}") + body + "}");
  // Fonts whose bytes are the OEM and the Macintosh code pages, between Unicode characters.
  r.emplace_back("case: oem and mac fonts",
                 R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset254 Terminal;}{\f2\fcharset77 Geneva;}})"
                 R"(\f1 a\'80\u1046?\'b0b\par\f2 c\'8a\u1047?\'a5d\par})");
  const std::string generated = GenerateRTFSample({.Seed = 5, .Pages = 8});
  r.emplace_back("generated", generated);
  r.emplace_back("suite-shaped", SuiteShapedRtf());
  if (std::string suite = SuiteRTFOf(generated); !suite.empty()) r.emplace_back("suite's generated", std::move(suite));
  return r;
}

}  // namespace rtf_run_join

TEST(RTFRunJoin, ALoadJoiningRunsAsItReadsGivesTheDocumentItGaveBefore) {
  const auto inputs = rtf_run_join::Inputs();
  ASSERT_GT(inputs.size(), 100U);
  const bool suite = inputs.back().first == "suite's generated";
  if (!suite) std::cout << "[ note ] the office suite's converter (soffice) is not installed: its RTF is left out\n";
  for (const bool templates : {true, false}) {
    for (const auto& [name, rtf] : inputs) {
      SCOPED_TRACE(name + (templates ? ", style templates" : ", no templates"));
      rtf_run_join::TLoadedDoc early(/*JoinRuns=*/true, templates), after(/*JoinRuns=*/false, templates);
      ASSERT_EQ(early.Load(rtf), after.Load(rtf));
      // Fewer items are made: the suite's document, a group per run, makes less than half.
      if (name == "generated") {
        EXPECT_LT(early.Inserted, after.Inserted);
      }
      if (name == "suite's generated") {
        EXPECT_LT(early.Inserted * 2, after.Inserted);
      }
      for (auto [a, b] : {std::pair<TCustomRVData*, TCustomRVData*>{&early.Doc, &after.Doc},
                          {&early.Header, &after.Header},
                          {&early.Footer, &after.Footer}}) {
        std::ostringstream x, y;
        rtf_run_join::DescribeItems(*a, "", x);
        rtf_run_join::DescribeItems(*b, "", y);
        EXPECT_EQ(x.str(), y.str());
      }
      // Template ids are drawn for each sheet: styles compare with the other's ids, and the ids by
      // their templates' names.
      const auto templateName = [](rtf_run_join::TLoadedDoc& D, TRVStyleTemplateId Id) {
        TRVStyleTemplate* t = D.Sheet.StyleTemplates()->FindItemById(Id);
        return t ? UnicodeToUtf8(t->GetName()) : std::string("-");
      };
      TFontInfos* ta = early.Sheet.TextStyles();
      TFontInfos* tb = after.Sheet.TextStyles();
      ASSERT_EQ(ta->Count(), tb->Count());
      for (int i = 0; i < ta->Count(); ++i) {
        TFontInfo same(nullptr);
        same.Assign(tb->Items(i));
        same.StyleTemplateId = ta->Items(i)->StyleTemplateId;
        same.ParaStyleTemplateId = ta->Items(i)->ParaStyleTemplateId;
        EXPECT_TRUE(ta->Items(i)->IsEqual(&same, {})) << "text style " << i;
        EXPECT_EQ(templateName(early, ta->Items(i)->StyleTemplateId),
                  templateName(after, tb->Items(i)->StyleTemplateId));
        EXPECT_EQ(templateName(early, ta->Items(i)->ParaStyleTemplateId),
                  templateName(after, tb->Items(i)->ParaStyleTemplateId));
      }
      TParaInfos* pa = early.Sheet.ParaStyles();
      TParaInfos* pb = after.Sheet.ParaStyles();
      ASSERT_EQ(pa->Count(), pb->Count());
      for (int i = 0; i < pa->Count(); ++i) {
        TParaInfo same(nullptr);
        same.Assign(pb->Items(i));
        same.StyleTemplateId = pa->Items(i)->StyleTemplateId;
        EXPECT_TRUE(pa->Items(i)->IsEqual(&same, {})) << "para style " << i;
        EXPECT_EQ(templateName(early, pa->Items(i)->StyleTemplateId),
                  templateName(after, pb->Items(i)->StyleTemplateId));
      }
      EXPECT_EQ(early.Sheet.ListStyles()->Count(), after.Sheet.ListStyles()->Count());
      ASSERT_EQ(early.Sheet.StyleTemplates()->Count(), after.Sheet.StyleTemplates()->Count());
      for (int i = 0; i < early.Sheet.StyleTemplates()->Count(); ++i)
        EXPECT_EQ(early.Sheet.StyleTemplates()->Items(i)->GetName(), after.Sheet.StyleTemplates()->Items(i)->GetName());
      EXPECT_EQ(rtf_run_join::SavedRTF(early.Doc), rtf_run_join::SavedRTF(after.Doc));
    }
  }
}
