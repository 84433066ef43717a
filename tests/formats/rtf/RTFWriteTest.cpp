#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/graphics/Metafile.h"
#include "support/DocTestUtil.h"

namespace {

std::string WrittenRtf(TCustomRVData& Doc, bool SelectionOnly = false) {
  TMemoryStream s;
  TRVRTFSavingData data;
  EXPECT_TRUE(Doc.SaveRTFToStream(&s, SelectionOnly, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false));
  return StreamText(s);
}

int RtfCount(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

int AddRtfList(TRVStyle& Sheet, std::initializer_list<std::pair<TRVListType, const char16_t*>> Levels,
               bool LevelReset = true) {
  TRVListInfo* list = Sheet.ListStyles()->Add();
  for (const auto& [type, format] : Levels) {
    TRVListLevel* l = list->Levels()->Add();
    l->ListType = type;
    l->FormatString = format;
    l->Options = {rvloContinuous};
    if (LevelReset) l->Options.Include(rvloLevelReset);
  }
  return list->GetIndex();
}

void AddListPara(TTestDoc& t, int List, int Level, int StartFrom = -1) {
  t.Doc.AddNL(u"item", 0, 0);
  t.Doc.SetListMarkerInfo(t.Doc.ItemCount() - 1, List, Level, StartFrom < 0 ? 1 : StartFrom, 0, StartFrom >= 0);
}

}  // namespace

TEST(RTFWrite, PlainDocumentHeaderTablesAndBody) {
  TTestDoc t;
  t.Sheet.TextStyles()->Items(1)->Color = clRed;
  t.Sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
  t.Sheet.TextStyles()->Items(2)->FontName = u"Courier New";
  t.Sheet.TextStyles()->Items(2)->Charset = 204;
  t.Doc.AddNL(u"Hello {world}\\", 0, 0);
  t.Doc.AddNL(u" red \u20AC", 1, -1);
  t.Doc.AddNL(u"second", 2, 1);
  const std::string r = WrittenRtf(t.Doc);
  EXPECT_EQ(r.rfind("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\uc1\\deff0\\deflang", 0), 0u) << r.substr(0, 80);
  // The automatic colour is entry 0 and is not written; red follows.
  EXPECT_NE(r.find("{\\colortbl;\\red255\\green0\\blue0;"), std::string::npos) << r;
  // A font with the default charset has no "\fcharset".
  EXPECT_NE(r.find("{\\f0\\fnil Arial;}"), std::string::npos) << r;
  EXPECT_NE(r.find("\\fcharset204 Courier New;}"), std::string::npos) << r;
  EXPECT_EQ(r.find("{\\stylesheet"), std::string::npos);
  EXPECT_EQ(r.find("\\s0"), std::string::npos);
  EXPECT_EQ(r.find("\\cs"), std::string::npos);
  EXPECT_EQ(r.find("\\paperw"), std::string::npos);
  EXPECT_EQ(RtfCount(r, "\\itap0"), 2);  // one per paragraph style change
  EXPECT_NE(r.find("Hello \\{world\\}\\\\"), std::string::npos);
  EXPECT_NE(r.find("\\b\\fs20\\cf1  red \\u8364 \\'80"), std::string::npos) << r;
  EXPECT_NE(r.find("\\par \\pard"), std::string::npos);
  EXPECT_EQ(r.substr(r.size() - 5), "\\par}");
  // A second write of the same document gives the same bytes.
  EXPECT_EQ(WrittenRtf(t.Doc), r);
}

TEST(RTFWrite, StyleSheetAndPageSettingsByOption) {
  TTestDoc t;
  t.Doc.AddNL(u"x", 1, 1);
  t.Doc.GetRootProperties()->RTFOptions = {rvrtfSaveStyleSheet, rvrtfSaveDocParameters};
  const std::string r = WrittenRtf(t.Doc);
  EXPECT_NE(r.find("\\uc0"), std::string::npos);
  EXPECT_NE(r.find("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"), std::string::npos);
  EXPECT_NE(r.find("{\\stylesheet{\\s0"), std::string::npos) << r;
  EXPECT_NE(r.find("{\\*\\cs4"), std::string::npos);  // text style 1 after the 3 paragraph styles
  EXPECT_NE(r.find("\\pard\\s1"), std::string::npos);
  EXPECT_NE(r.find("\\plain \\cs4\\f0"), std::string::npos) << r;
}

TEST(RTFWrite, ListTableLevelsAndOverrides) {
  TTestDoc t;
  const int one = AddRtfList(t.Sheet, {{rvlstDecimal, u"%0:s."}}, false);
  const int three = AddRtfList(
      t.Sheet, {{rvlstBullet, u"\u00B7"}, {rvlstLowerAlpha, u"%0:s.%1:s)"}, {rvlstUpperRoman, u"100% %2:s %d"}});
  AddListPara(t, one, 0);
  AddListPara(t, one, 0, 5);  // restarts: an override of its own
  AddListPara(t, three, 1);
  const std::string r = WrittenRtf(t.Doc);
  const std::size_t table = r.find("{\\*\\listtable");
  ASSERT_NE(table, std::string::npos);
  // The restart's list of its own comes after the lists: a copy of the first starting at 5.
  EXPECT_EQ(RtfCount(r, "\\listsimple1"), 2);
  EXPECT_EQ(RtfCount(r, "{\\listlevel"), 11);  // 1 + 9, the last six repeating the third, + 1
  EXPECT_EQ(RtfCount(r, "\\levelnfc1\\"), 7);
  EXPECT_EQ(RtfCount(r, "\\levelnorestart1"), 2);
  EXPECT_NE(r.find("\\levelstartat5\\levelnorestart1{\\leveltext\\'02\\'00.;}"), std::string::npos) << r;
  // "%0:s." : length 2, the placeholder at position 1.
  EXPECT_NE(r.find("{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"), std::string::npos) << r;
  EXPECT_NE(r.find("{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}"), std::string::npos);
  // Only "%N:s" is a placeholder: "100%" and "%d" stay as text.
  EXPECT_NE(r.find("{\\leveltext\\'09100% \\'02 %d;}{\\levelnumbers\\'06;}"), std::string::npos) << r;
  // A bullet level writes no start value.
  const std::size_t bullet = r.find("\\levelnfc23");
  ASSERT_NE(bullet, std::string::npos);
  EXPECT_EQ(r.substr(bullet, r.find('}', bullet) - bullet).find("\\levelstartat"), std::string::npos);
  EXPECT_NE(r.find("\\listoverridecount0\\ls1}"), std::string::npos);
  EXPECT_NE(r.find("{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}"), std::string::npos) << r;
  EXPECT_NE(r.find("\\listoverridecount0\\ls3}"), std::string::npos);
  // Paragraphs refer to the base override of their list, the restarting one (and those after it)
  // to its own.
  EXPECT_NE(r.find("\\ls1\\ilvl0"), std::string::npos);
  EXPECT_NE(r.find("\\ls2\\ilvl0"), std::string::npos);
  EXPECT_NE(r.find("\\ls3\\ilvl1"), std::string::npos) << r;
  EXPECT_NE(r.find("\\jclisttab\\tx"), std::string::npos);
  EXPECT_EQ(WrittenRtf(t.Doc), r);  // ids are stable
}

// Restarts of two lists taking turns: the override table holds each list's base override, then
// its restarts in document order, numbered on; each restarting paragraph refers to its own.
TEST(RTFWrite, ListOverridesFollowEachListsRestartsInOrder) {
  TTestDoc t;
  const int one = AddRtfList(t.Sheet, {{rvlstDecimal, u"%0:s."}}, false);
  const int two = AddRtfList(t.Sheet, {{rvlstLowerAlpha, u"%0:s)"}}, false);
  AddListPara(t, one, 0);
  AddListPara(t, two, 0, 3);
  AddListPara(t, one, 0, 5);
  AddListPara(t, two, 0);
  AddListPara(t, one, 0, 7);
  const std::string r = WrittenRtf(t.Doc);
  const std::size_t table = r.find("{\\*\\listoverridetable"), end = r.find("}\r\n}", table);
  ASSERT_NE(end, std::string::npos);
  const std::string overrides = r.substr(table, end + 1 - table);  // up to the last override's end
  std::size_t at = 0;
  for (const char* o : {"\\listoverridecount0\\ls1}", "\\levelstartat5}\\ls2}", "\\levelstartat7}\\ls3}",
                        "\\listoverridecount0\\ls4}", "\\levelstartat3}\\ls5}"}) {
    at = overrides.find(o, at);
    ASSERT_NE(at, std::string::npos) << o << "\n" << overrides;
  }
  EXPECT_EQ(RtfCount(overrides, "\\listoverridestartat"), 3);
  at = end;
  for (const char* p : {"\\ls5\\ilvl0", "\\ls2\\ilvl0", "\\ls3\\ilvl0"}) {
    at = r.find(p, at);
    ASSERT_NE(at, std::string::npos) << p << "\n" << r;
  }
}

// A list restarting inside a footnote takes an override of its own like one in the body, and the
// overrides of the lists after it keep their numbers: every "\\lsN" a paragraph refers to is in the
// override table, for the list (or the list's copy that starts where the restart does) and with
// the start value its marker has.
TEST(RTFWrite, RestartingListInANoteTakesItsOwnOverride) {
  TTestDoc t;
  const int one = AddRtfList(t.Sheet, {{rvlstDecimal, u"%0:s."}}, false);
  const int two = AddRtfList(t.Sheet, {{rvlstLowerAlpha, u"%0:s)"}}, false);
  AddListPara(t, one, 0);
  t.Doc.AddNL(u"Text with a note", 0, 0);
  auto* note = new TRVFootnoteItemInfo(&t.Doc);
  note->ParaNo = -1;
  t.Doc.AddItem(u"", note);
  TRVNoteData* nd = note->GetDocument();
  nd->AddItem(u"", new TRVNoteReferenceItemInfo(nd));
  nd->AddNL(u" noted", 0, -1);
  nd->AddNL(u"noted item", 0, 0);
  nd->SetListMarkerInfo(nd->ItemCount() - 1, one, 0, 3, 0, true);
  AddListPara(t, two, 0);
  AddListPara(t, two, 0, 9);
  AddListPara(t, one, 0, 5);
  const std::string r = WrittenRtf(t.Doc);
  // The list each list id stands for (by its number format: the lists and the restarts' copies),
  // then each override: its list and its start value (0: none).
  std::map<std::string, int> listOf;
  const std::regex listDef("\\{\\\\list\\\\listtemplateid[\\s\\S]*?\\\\levelnfc(\\d+)[\\s\\S]*?\\\\listid(\\d+)\\}");
  const std::size_t overrides = r.find("{\\*\\listoverridetable");
  ASSERT_NE(overrides, std::string::npos);
  for (std::sregex_iterator m(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(overrides), listDef), e; m != e; ++m)
    listOf[(*m)[2]] = (*m)[1] == "0" ? one : (*m)[1] == "4" ? two : -1;
  ASSERT_EQ(listOf.size(), 5u) << r;  // two lists, three restarts
  std::map<int, std::pair<std::string, int>> table;
  const std::regex entry(
      "\\{\\\\listoverride\\\\listid(\\d+)\\\\listoverridecount\\d+(?:\\{"
      "\\\\lfolevel\\\\listoverridestartat\\\\levelstartat(\\d+)\\})?\\\\ls(\\d+)\\}");
  const std::size_t body = r.find("}\r\n}", overrides) + 1;  // after the last override's brace
  ASSERT_NE(body, std::string::npos + 1);
  for (std::sregex_iterator
           m(r.begin() + static_cast<std::ptrdiff_t>(overrides), r.begin() + static_cast<std::ptrdiff_t>(body), entry),
       e;
       m != e; ++m)
    table[std::stoi((*m)[3])] = {(*m)[1], (*m)[2].matched ? std::stoi((*m)[2]) : 0};
  EXPECT_EQ(table.size(), 5u) << r.substr(overrides, body - overrides);
  // The paragraphs in document order (the note's inside it): their list and start value.
  const std::vector<std::pair<int, int>> expected = {{one, 0}, {one, 3}, {two, 0}, {two, 9}, {one, 5}};
  std::vector<std::pair<int, int>> seen;
  const std::regex ref("\\\\ls(\\d+)\\\\ilvl");
  for (std::sregex_iterator m(r.begin() + static_cast<std::ptrdiff_t>(body), r.end(), ref), e; m != e; ++m) {
    const auto at = table.find(std::stoi((*m)[1]));
    ASSERT_NE(at, table.end()) << "\\ls" << (*m)[1] << " is not in the override table\n" << r;
    seen.emplace_back(listOf[at->second.first], at->second.second);
  }
  EXPECT_EQ(seen, expected) << r;
}

// The header declares the note separators of the kinds of notes the document's own items hold,
// found in the walk that fills the tables; a note inside a table cell declares none, as before.
TEST(RTFWrite, HeaderDeclaresTheSeparatorsOfTheNotesItHolds) {
  struct TCase {
    const char* Name;
    bool Footnote, Endnote, InCell;
    bool WantFootnote, WantEndnote;
  };
  const TCase cases[] = {{"none", false, false, false, false, false},
                         {"footnote", true, false, false, true, false},
                         {"endnote", false, true, false, false, true},
                         {"both", true, true, false, true, true},
                         {"footnote in a cell", true, false, true, false, false}};
  for (const TCase& c : cases) {
    TTestDoc t;
    t.Doc.AddNL(u"text", 0, 0);
    TCustomRVData* at = &t.Doc;
    if (c.InCell) {
      auto table = TRVTableItemInfo::CreateEx(1, 1, &t.Doc);
      TRVTableCellData* cell = table->GetCells(0, 0);
      cell->Clear();
      cell->AddNL(u"cell", 0, 0);
      table->ParaNo = 0;
      t.Doc.AddItem(u"", std::move(table));
      at = cell;
    }
    auto addNote = [&](TCustomRVNoteItemInfo* note) {
      note->ParaNo = -1;
      at->AddItem(u"", note);
      note->GetDocument()->AddNL(u"noted", 0, 0);
    };
    if (c.Footnote) addNote(new TRVFootnoteItemInfo(at));
    if (c.Endnote) addNote(new TRVEndnoteItemInfo(at));
    const std::string r = WrittenRtf(t.Doc);
    const std::string header = r.substr(0, r.find("{\\fonttbl"));
    EXPECT_EQ(header.find("{\\*\\ftnsep") != std::string::npos, c.WantFootnote) << c.Name << "\n" << header;
    EXPECT_EQ(header.find("{\\*\\aftnsep") != std::string::npos, c.WantEndnote) << c.Name << "\n" << header;
  }
}

TEST(RTFWrite, NoListStylesNoListTable) {
  TTestDoc t;
  t.Doc.AddNL(u"x", 0, 0);
  EXPECT_EQ(WrittenRtf(t.Doc).find("listtable"), std::string::npos);
}

TEST(RTFWrite, BookmarksAndHyperlinks) {
  TTestDoc t;
  t.Sheet.TextStyles()->Items(3)->Jump = true;
  t.Doc.AddNL(u"a", 0, 0);
  t.Doc.SetCheckpointInfo(0, {}, u"Section 1.2", false);
  t.Doc.AddNL(u"link", 3, -1, u"file.rtf#part two");
  t.Doc.AddNL(u"anchor", 3, -1, u"#top");
  t.Doc.AddNL(u"none", 3, -1, u"");
  const std::string r = WrittenRtf(t.Doc);
  EXPECT_NE(r.find("{\\*\\bkmkstart Section_1_2}{\\*\\bkmkend Section_1_2}"), std::string::npos) << r;
  EXPECT_NE(r.find("{\\field{\\*\\fldinst HYPERLINK \"file.rtf\"  \\\\l \"part%20two\"}{\\fldrslt "), std::string::npos)
      << r;
  EXPECT_NE(r.find("{\\field{\\*\\fldinst HYPERLINK  \\\\l \"top\"}{\\fldrslt "), std::string::npos) << r;
  EXPECT_EQ(RtfCount(r, "{\\field"), 2);  // an empty target writes no field
}

TEST(RTFWrite, SaveKeepsThePreviousFileWhenWritingFails) {
  char dir[] = "/tmp/rtfwriteXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/doc.rtf";
  { std::ofstream(path) << "previous"; }
  TRVPlainRootData noSheet(nullptr);  // a document without a style sheet cannot be written
  noSheet.AddNL(u"x", 0, 0);
  EXPECT_FALSE(noSheet.SaveRTF(AsciiToUnicode(path.c_str()), false, nullptr, clWindow));
  auto read = [&] {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_EQ(read(), "previous");
  TTestDoc t;
  t.Doc.AddNL(u"new", 0, 0);
  EXPECT_TRUE(t.Doc.SaveRTF(AsciiToUnicode(path.c_str()), false, nullptr, clWindow));
  EXPECT_EQ(read().rfind("{\\rtf1", 0), 0u);
  EXPECT_FALSE(
      t.Doc.SaveRTF(AsciiToUnicode((std::string(dir) + "/missing/doc.rtf").c_str()), false, nullptr, clWindow));
  std::remove(path.c_str());
  rmdir(dir);
}

TEST(RTFWrite, EmptyDocumentIsStillAFile) {
  TTestDoc t;
  const std::string r = WrittenRtf(t.Doc);
  EXPECT_EQ(r.rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(r.substr(r.size() - 5), "\\par}");
  EXPECT_EQ(RtfCount(r, "{"), RtfCount(r, "}"));
}

TEST(RTFWrite, TemplateStyleSheet) {
  TTestDoc t;
  TRVStyleTemplateCollection* templates = t.Sheet.StyleTemplates();
  TRVStyleTemplate* normal = templates->Add();
  normal->SetName(u"Normal");
  normal->SetKind(rvstkPara);
  TRVStyleTemplate* heading = templates->Add();
  heading->SetName(u"heading 1");
  heading->SetKind(rvstkParaText);
  heading->SetParentId(normal->GetId());
  heading->SetNextId(normal->GetId());
  TRVStyleTemplate* emphasis = templates->Add();
  emphasis->SetName(u"Emphasis");
  emphasis->SetKind(rvstkText);
  t.Sheet.ParaStyles()->Items(1)->StyleTemplateId = heading->GetId();
  t.Sheet.TextStyles()->Items(1)->StyleTemplateId = emphasis->GetId();
  t.Doc.GetRootProperties()->UseStyleTemplates = true;
  t.Doc.AddNL(u"Title", 0, 1);
  t.Doc.AddNL(u"body ", 0, 0);
  t.Doc.AddNL(u"stressed", 1, -1);
  const std::string r = WrittenRtf(t.Doc);
  // Numbers: Normal 0, "Default Paragraph Font" 1, heading 2 and its character style 3, Emphasis 4.
  EXPECT_NE(r.find("{\\stylesheet{\\s0"), std::string::npos) << r;
  EXPECT_NE(r.find("Normal;}{\\*\\cs1 \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}{\\s2"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("\\sbasedon0\\snext0\\slink3"), std::string::npos) << r;
  EXPECT_NE(r.find("{\\*\\cs3 \\additive\\slink2\\sbasedon1"), std::string::npos) << r;
  EXPECT_NE(r.find("heading 1 Text;}"), std::string::npos);
  EXPECT_NE(r.find("{\\*\\cs4 \\additive"), std::string::npos);
  EXPECT_NE(r.find("\\pard\\s2"), std::string::npos);
  EXPECT_NE(r.find("\\cs4\\f0"), std::string::npos) << r;
  EXPECT_EQ(RtfCount(r, "{"), RtfCount(r, "}"));
}

TEST(RTFWrite, PicturesByKindAndOption) {
  TRVStyle sheet{nullptr};
  auto text = [](TMemoryStream& s) { return StreamText(s); };
  TMetafile emf;
  emf.SetWidth(40);
  emf.SetHeight(20);
  {
    TMetafileCanvas canvas(emf, 0);
    canvas.FillRect(TRect{0, 0, 40, 20});
  }
  ASSERT_TRUE(emf.GetEnhanced());
  TMemoryStream asWmf, asEmf;
  RTFWritePicture(&asWmf, &sheet, &emf, 0, 0, TRVRTFOptions{rvrtfSaveEMFAsWMF}, nullptr);
  RTFWritePicture(&asEmf, &sheet, &emf, 0, 0, {}, nullptr);
  EXPECT_NE(text(asWmf).find("\\wmetafile8\\picw"), std::string::npos) << text(asWmf).substr(0, 120);
  EXPECT_NE(text(asEmf).find("\\emfblip\\picw"), std::string::npos) << text(asEmf).substr(0, 120);
  EXPECT_EQ(text(asEmf).back(), '}');
}

// The writer joins its own keywords and the text into larger pieces of output, while tables,
// their cells and list markers write themselves: each must still come where its item stands,
// also in a document long enough that the joined output is written out part way.
TEST(RTFWrite, ItemsWrittenByThemselvesStayInPlaceAmongTheText) {
  TTestDoc t;
  const int list = AddRtfList(t.Sheet, {{rvlstDecimal, u"%0:s."}});
  auto u16 = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  std::vector<std::string> expected;  // in the order they must appear
  for (int k = 0; k < 300; ++k) {
    const std::string name = "para" + std::to_string(k) + " ";
    t.Doc.AddNL(u16(name) + std::u16string(400, u'x'), k % 3, k % 2);
    expected.push_back(name);
    if (k % 50 == 10) {
      auto table = TRVTableItemInfo::CreateEx(2, 2, &t.Doc);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
          const std::string cell = "cell" + std::to_string(k) + "r" + std::to_string(r) + "c" + std::to_string(c);
          table->GetCells(r, c)->Clear();
          table->GetCells(r, c)->AddNL(u16(cell), (r + c) % 3, 0);
          if (c == 0) expected.push_back("\\trowd");
          expected.push_back(cell);
        }
      t.Doc.AddItem(u"", std::move(table));
      expected.push_back("\\row}");
    }
    if (k % 50 == 20) {
      AddListPara(t, list, 0);
      expected.insert(expected.end(), {"\\pard", "{\\listtext", "item"});
    }
  }
  const std::string r = WrittenRtf(t.Doc);
  ASSERT_GT(r.size(), 120000u);
  std::size_t at = 0;
  for (const std::string& e : expected) {
    const std::size_t p = r.find(e, at);
    ASSERT_NE(p, std::string::npos) << e << " after " << at;
    at = p + e.size();
  }
  EXPECT_EQ(r.substr(r.size() - 5), "\\par}");
}

// The text's keywords are made once per style in a save and shared by the writers of the table
// cells: styles that differ in one property each, met again after others, in the text, in table
// cells, in the cells of a hidden table (whose text is hidden too) with the same styles and in a
// nested table, with an option that adds the style sheet's numbers, give the bytes the keywords
// made anew for every item give (an event that adds no extra code makes the writer build them
// each time).
TEST(RTFWrite, TextKeywordsMadeOncePerStyleEqualThoseMadeEveryTime) {
  TTestDoc t(7, 2);
  TFontInfos* ts = t.Sheet.TextStyles();
  ts->Items(1)->Style = TFontStyles{fsBold};
  ts->Items(2)->Style = TFontStyles{fsItalic};
  ts->Items(3)->SetSize(14);
  ts->Items(4)->Color = clRed;
  ts->Items(5)->FontName = u"Courier New";
  ts->Items(6)->Options.Include(rvteoHidden);
  const int order[] = {0, 1, 0, 2, 2, 3, 1, 4, 5, 0, 6, 5, 3, 4, 6, 1};
  for (int k = 0; k < 48; ++k)
    t.Doc.AddNL(u"run " + std::u16string(1, static_cast<char16_t>(u'a' + k % 26)), order[k % 16],
                k % 5 == 0 ? k % 2 : -1);
  auto table = TRVTableItemInfo::CreateEx(2, 2, &t.Doc);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(u"cell", order[r * 2 + c + 3], 0);
      table->GetCells(r, c)->AddNL(u" more", order[r * 2 + c + 4], -1);
    }
  t.Doc.AddItem(u"", std::move(table));
  // The same cells in a hidden table, after the shown one and before shown cells again, one of
  // them holding a table of its own.
  for (const bool hidden : {true, false}) {
    auto again = TRVTableItemInfo::CreateEx(2, 2, &t.Doc);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        again->GetCells(r, c)->Clear();
        again->GetCells(r, c)->AddNL(u"cell", order[r * 2 + c + 3], 0);
      }
    auto nested = TRVTableItemInfo::CreateEx(1, 1, again->GetCells(1, 1));
    nested->GetCells(0, 0)->Clear();
    nested->GetCells(0, 0)->AddNL(u"inner", order[4], 0);
    again->GetCells(1, 1)->AddItem(u"", std::move(nested));
    again->Hidden = hidden;
    t.Doc.AddItem(u"", std::move(again));
  }
  t.Doc.AddNL(u"after", 6, 0);
  for (const bool styleSheet : {false, true}) {
    t.Doc.GetRootProperties()->RTFOptions =
        styleSheet ? TRVRTFOptions{rvrtfDuplicateUnicode, rvrtfSaveStyleSheet} : TRVRTFOptions{rvrtfDuplicateUnicode};
    t.Doc.GetRootEvents()->OnSaveRTFExtra = nullptr;
    const std::string once = WrittenRtf(t.Doc);
    t.Doc.GetRootEvents()->OnSaveRTFExtra = [](int, TObject*, int, int, bool, TRVUnicodeString&) {};
    const std::string everyTime = WrittenRtf(t.Doc);
    EXPECT_EQ(once, everyTime) << styleSheet;
    EXPECT_NE(once.find("\\b"), std::string::npos);
    EXPECT_NE(once.find("\\v"), std::string::npos);
    // The shown cells' text is not hidden, the hidden table's is.
    const std::size_t hiddenRow = once.find("{\\v\\pard\\intbl");
    ASSERT_NE(hiddenRow, std::string::npos) << styleSheet;
    const std::size_t hiddenCell = once.find("cell\\cell}", hiddenRow);
    ASSERT_NE(hiddenCell, std::string::npos);
    EXPECT_NE(once.rfind("\\v ", hiddenCell), std::string::npos);
    EXPECT_LT(once.rfind("\\v ", hiddenCell), hiddenCell);
    EXPECT_GT(once.rfind("\\v ", hiddenCell), hiddenRow);
    const std::size_t shownAgain = once.find("\\trowd", once.find("\\lastrow", hiddenCell));
    ASSERT_NE(shownAgain, std::string::npos);
    const std::size_t shownCell = once.find("cell\\cell}", shownAgain);
    EXPECT_EQ(once.substr(shownAgain, shownCell - shownAgain).find("\\v "), std::string::npos);
  }
  t.Doc.GetRootEvents()->OnSaveRTFExtra = nullptr;
}
