// Style templates through files: a style file written into an existing INI file keeps the other
// sections byte for byte and its own keys as spelled, and reads back the same templates; RVF and
// RTF documents (one an office suite wrote) give their templates; missing and damaged files are
// failures; and the two ways of adding what was read (override, add renamed) link parents and
// next styles by name.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/IniFiles.h"
#include "platform/base/SysUtils.h"
#include "support/EditorOnPanel.h"
#include "support/FileSums.h"
#include "support/Growth.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/RVStyleFiles.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& p, const std::string& b) {
  std::ofstream f(p, std::ios::binary);
  f << b;
}

UnicodeString U(const fs::path& p) { return Utf8ToUnicode(p.string()); }

struct StyleFiles : EditorOnPanel {
  fs::path Dir;
  TRVStyle ImportSheet{nullptr};
  TViroZere ImportViewer{nullptr};
  TRVStyleTemplate *Normal = nullptr, *Heading = nullptr, *Mine = nullptr;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Dir = fs::temp_directory_path() / ("stylefiles-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    ImportSheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    ImportViewer.SetStyle(&ImportSheet);
    ImportViewer.SetUseStyleTemplates(/*Value=*/true);
    Editor.SetUseStyleTemplates(/*Value=*/true);
    TRVStyleTemplateCollection* C = Sheet.StyleTemplates();
    Normal = C->Add();
    InitStandardStyleTemplate(rvssnNormal, 0, Normal, nullptr, nullptr, nullptr, &Sheet);
    Heading = C->Add();
    InitStandardStyleTemplate(rvssnHeadingN, 1, Heading, nullptr, nullptr, nullptr, &Sheet);
    Mine = C->Add();
    Mine->SetName(u"Mine");
    Mine->SetParentId(Heading->GetId());
    Mine->SetNextId(Normal->GetId());
    Mine->ParaStyle()->SetSpaceBefore(7);
    Mine->ValidParaProperties.Include(rvpiSpaceBefore);
  }
  void TearDown() override { fs::remove_all(Dir); }
};

TEST_F(StyleFiles, ExportKeepsOtherSectionsAndReadsBackTheTemplates) {
  const fs::path file = Dir / "mine.rvst";
  // Another program's section before and after, in the layout the INI class writes.
  const std::string before = "[Other]\r\nMixedCaseKey=1\r\nlower=two\r\n\r\n";
  const std::string after = "\r\n[Tail]\r\nZ=9\r\n";
  WriteBytes(file, before + "[Styles]\r\nstale=1\r\n" + after);
  ASSERT_TRUE(RVExportStyleTemplates(Sheet.StyleTemplates(), rvstuTwips, U(file)));
  const std::string bytes = ReadWholeFile(file);
  EXPECT_EQ(bytes.substr(0, before.size()), before);
  EXPECT_NE(bytes.find("[Tail]\r\nZ=9\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("stale"), std::string::npos);  // the old section went
  EXPECT_NE(bytes.find("STItemCount=3"), std::string::npos);
  EXPECT_NE(bytes.find("Units=1"), std::string::npos);

  ASSERT_TRUE(RVLoadStyleTemplates(U(file), rvsisStyleFile, &ImportSheet, nullptr, rvstuPixels));
  EXPECT_EQ(ImportSheet.Units, rvstuTwips);
  TRVStyleTemplateCollection* R = ImportSheet.StyleTemplates();
  ASSERT_EQ(R->Count(), 3);
  TRVStyleTemplate* mine = R->FindItemByName(u"Mine");
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(mine->GetParent(), nullptr);
  EXPECT_EQ(mine->GetParent()->GetName(), u"heading 1");
  ASSERT_NE(mine->GetNext(), nullptr);
  EXPECT_EQ(mine->GetNext()->GetName(), u"Normal");
  EXPECT_EQ(mine->ParaStyle()->GetSpaceBefore(), 7);
  EXPECT_TRUE(mine->ValidParaProperties.Contains(rvpiSpaceBefore));

  // Exported again, the file is the same: nothing else of it moved.
  ASSERT_TRUE(RVExportStyleTemplates(R, ImportSheet.Units, U(file)));
  EXPECT_EQ(ReadWholeFile(file), bytes);

  // Kept in memory, the same file is written and read alike.
  TMemIniFile mem(u"");
  mem.LoadFromBytes(before + "[Styles]\r\nstale=1\r\n" + after);
  RVWriteStyleTemplates(&mem, Sheet.StyleTemplates(), rvstuTwips);
  TMemoryStream written;
  mem.SaveToStream(&written);
  EXPECT_EQ(std::string(static_cast<const char*>(written.Memory()), static_cast<std::size_t>(written.GetSize())),
            bytes);
  TRVStyle memSheet(nullptr);
  ASSERT_TRUE(RVReadStyleTemplates(&mem, &memSheet));
  EXPECT_EQ(memSheet.Units, rvstuTwips);
  ASSERT_EQ(memSheet.StyleTemplates()->Count(), 3);
  ASSERT_NE(memSheet.StyleTemplates()->FindItemByName(u"Mine")->GetParent(), nullptr);
  EXPECT_EQ(memSheet.StyleTemplates()->FindItemByName(u"Mine")->GetParent()->GetName(), u"heading 1");
  // New bytes replace the old: one without the section holds no templates.
  mem.LoadFromBytes("[Other]\r\nA=1\r\n");
  EXPECT_TRUE(RVReadStyleTemplates(&mem, &memSheet));
  EXPECT_EQ(memSheet.StyleTemplates()->Count(), 0);
}

TEST_F(StyleFiles, MissingDamagedAndEmptyFiles) {
  // A missing file fails; a file without the section gives no templates; a file that is no
  // INI file at all gives none either.
  EXPECT_FALSE(RVLoadStyleTemplates(U(Dir / "none.rvst"), rvsisStyleFile, &ImportSheet, nullptr, rvstuPixels));
  WriteBytes(Dir / "other.rvst", "[Other]\r\nA=1\r\n");
  EXPECT_TRUE(RVLoadStyleTemplates(U(Dir / "other.rvst"), rvsisStyleFile, &ImportSheet, nullptr, rvstuPixels));
  EXPECT_EQ(ImportSheet.StyleTemplates()->Count(), 0);
  WriteBytes(Dir / "junk.rvf", std::string("\x01\x02 not a document \xff"));
  EXPECT_FALSE(RVLoadStyleTemplates(U(Dir / "junk.rvf"), rvsisRVF, &ImportSheet, &ImportViewer, rvstuPixels));
  EXPECT_EQ(ImportSheet.StyleTemplates()->Count(), 0);
  // An export into a folder that does not exist fails and writes nothing.
  EXPECT_FALSE(RVExportStyleTemplates(Sheet.StyleTemplates(), rvstuPixels, U(Dir / "no" / "such.rvst")));
  EXPECT_FALSE(fs::exists(Dir / "no"));
}

TEST_F(StyleFiles, TemplatesOfAnRVFDocument) {
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  TRVFOptions o = Editor.GetRVFOptions();
  o.Include(rvfoSaveTextStyles);
  o.Include(rvfoSaveParaStyles);
  Editor.SetRVFOptions(o);
  const fs::path file = Dir / "doc.rvf";
  ASSERT_TRUE(Editor.SaveRVF(U(file), /*SelectionOnly=*/false));
  ASSERT_TRUE(RVLoadStyleTemplates(U(file), rvsisRVF, &ImportSheet, &ImportViewer, rvstuPixels));
  EXPECT_EQ(ImportViewer.GetItemCount(), 0);  // only the templates stay
  TRVStyleTemplateCollection* R = ImportSheet.StyleTemplates();
  ASSERT_EQ(R->Count(), 3);
  ASSERT_NE(R->FindItemByName(u"Mine"), nullptr);
  EXPECT_EQ(R->FindItemByName(u"Mine")->GetParent(), R->FindItemByName(u"heading 1"));
}

TEST_F(StyleFiles, ParagraphStylesOfAnRTFFileAnOfficeSuiteWrote) {
  const fs::path file = fs::path(TAVRELO_TEST_DATA) / "fuzz" / "RTF" / "corpus-lo_latin";
  ASSERT_TRUE(RVLoadStyleTemplates(U(file), rvsisRTF, &ImportSheet, &ImportViewer, rvstuPixels));
  TRVStyleTemplateCollection* R = ImportSheet.StyleTemplates();
  struct Case {
    const char16_t* Name;
    TRVStyleTemplateKind Kind;
    const char16_t* Parent;
  };
  const Case cases[] = {
      {u"Normal", rvstkPara, nullptr},
      {u"Heading 1", rvstkPara, u"Normal"},
      {u"Text Body", rvstkPara, u"Normal"},
      {u"Quotation", rvstkPara, u"Normal"},
      {u"Header", rvstkPara, u"Header and Footer"},
      {u"Strong", rvstkText, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UnicodeToUtf8(c.Name));
    TRVStyleTemplate* t = R->FindItemByName(c.Name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetKind() == rvstkText, c.Kind == rvstkText);
    if (c.Parent) {
      ASSERT_NE(t->GetParent(), nullptr);
      EXPECT_EQ(t->GetParent()->GetName(), c.Parent);
    }
  }
}

TEST_F(StyleFiles, OverrideAndAddRenamedLinkByName) {
  // The imported set: Mine (based on heading 1, next Normal) and a heading 1 of its own.
  TRVStyle Source{nullptr};
  TRVStyleTemplateCollection* S = Source.StyleTemplates();
  TRVStyleTemplate* sNormal = S->Add();
  sNormal->SetName(u"Normal");
  TRVStyleTemplate* sHeading = S->Add();
  sHeading->SetName(u"heading 1");
  sHeading->ParaStyle()->SetSpaceAfter(33);
  TRVStyleTemplate* sMine = S->Add();
  sMine->SetName(u"Mine");
  sMine->ParaStyle()->SetSpaceBefore(99);
  sMine->SetParentId(sHeading->GetId());
  sMine->SetNextId(sNormal->GetId());

  TRVStyleTemplateCollection* T = Sheet.StyleTemplates();
  // Override: the template of the same name takes the imported values; nothing is added.
  std::vector<TRVStyleTemplate*> got = RVAddImportedStyleTemplates(T, {sHeading, sMine}, rvsimOverride);
  EXPECT_EQ(T->Count(), 3);
  EXPECT_EQ(got[0], Heading);
  EXPECT_EQ(Heading->ParaStyle()->GetSpaceAfter(), 33);
  EXPECT_EQ(Mine->ParaStyle()->GetSpaceBefore(), 99);
  EXPECT_EQ(Mine->GetParent(), Heading);
  EXPECT_EQ(Mine->GetNext(), Normal);

  // Add renamed: a new "Mine_" linked to the document's own heading 1 and Normal.
  got = RVAddImportedStyleTemplates(T, {sMine}, rvsimAddRenamed);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(T->Count(), 4);
  EXPECT_EQ(got[0]->GetName(), u"Mine_");
  EXPECT_EQ(got[0]->GetParent(), Heading);
  EXPECT_EQ(got[0]->GetNext(), Normal);
  EXPECT_EQ(Mine->GetName(), u"Mine");
}

// Templates of one name added renamed take the first of name_, name__, ... that no template has,
// skipping names the sheet had before; a file of a thousand of them is added at once (a search
// through every name for every "_" took minutes for a 400-byte file naming five thousand).
TEST_F(StyleFiles, ManyTemplatesOfOneNameAreAddedRenamedAtOnce) {
  TRVStyleTemplateCollection* T = Sheet.StyleTemplates();
  T->Add()->SetName(u"Mine__");
  TRVStyle Source{nullptr};
  constexpr int Count = 1000;
  std::vector<TRVStyleTemplate*> chosen;
  for (int i = 0; i < Count; ++i) {
    chosen.push_back(Source.StyleTemplates()->Add());
    chosen.back()->SetName(u"Mine");
  }
  // The names grow with the count, so eight times the templates may cost up to 64 times as much;
  // a search through every name for every "_" costs 512 times. Timed by the process's CPU, best
  // of five: a wait for a core on a busy machine counts in neither size.
  const double ratio = growth::Ratio(
      [&](int N) {
        TRVStyle scratch{nullptr};
        scratch.StyleTemplates()->Add()->SetName(u"Mine__");
        RVAddImportedStyleTemplates(scratch.StyleTemplates(),
                                    std::vector<TRVStyleTemplate*>(chosen.begin(), chosen.begin() + N),
                                    rvsimAddRenamed);
      },
      Count / 8, Count, 5, growth::Measure::Cpu);
  EXPECT_LT(ratio, 200.0);
  const int before = T->Count();
  const std::vector<TRVStyleTemplate*> got = RVAddImportedStyleTemplates(T, chosen, rvsimAddRenamed);
  ASSERT_EQ(got.size(), chosen.size());
  EXPECT_EQ(T->Count(), before + Count);
  EXPECT_EQ(got[0]->GetName(), u"Mine_");
  EXPECT_EQ(got[1]->GetName(), u"Mine___");
  EXPECT_EQ(got[Count - 1]->GetName(), u"Mine" + UnicodeString(Count + 1, u'_'));
  // Over them by name: the first template of the name takes each in turn, nothing is added.
  const std::vector<TRVStyleTemplate*> over = RVAddImportedStyleTemplates(T, chosen, rvsimOverride);
  EXPECT_EQ(T->Count(), before + Count);
  for (TRVStyleTemplate* t : over) EXPECT_EQ(t, Mine);
}

}  // namespace
