// The RTF our writer produces as LibreOffice headless reads it (converted to flat ODF), and as the
// program reads it again: a letter with every kind of content comes back whole; a
// paragraph in the "heading 1" template is a heading with the heading's look, and a table's fill
// colour and a cell's own colour colour the cells; a DOCX of our writer that the office converts to
// RTF for the program keeps its bullets and its endnote as they were. Skipped when LibreOffice
// (soffice) is not installed (scripts/setup.sh --corpus installs it); one start of the office
// reads everything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/rtf/RTFDocTestUtil.h"
#include "platform/graphics/Graphics.h"
#include "support/DocTestUtil.h"
#include "support/FileSums.h"
#include "support/NoteSamples.h"
#include "support/OfficeSuite.h"
#include "support/PdfPageReading.h"

namespace {

// Prints "text|key=value|..." for every paragraph with text: its paragraph style's display name
// (through the automatic style's parent), the weight and size of its first run (span over
// paragraph over named style), and, inside a table cell, the cell's background.
const char* const OfficeParagraphsScript = R"PY(
import sys
import xml.etree.ElementTree as ET
S = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
FO = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"
T = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
TB = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
root = ET.parse(sys.argv[1]).getroot()
styles = {}
for st in root.iter(S + "style"):
    props = {}
    for child in st:
        for k, v in child.attrib.items():
            if k.startswith(FO):
                props[k[len(FO):]] = v
    styles[st.get(S + "name")] = (st.get(S + "parent-style-name"), st.get(S + "display-name"), props)
def chain(name):
    props, seen = {}, []
    while name and name in styles and name not in seen:
        seen.append(name)
        parent, display, own = styles[name]
        for k, v in own.items():
            props.setdefault(k, v)
        name = parent
    return props, seen
def display(name):
    for n in chain(name)[1]:
        parent, shown, own = styles[n]
        if shown or n.startswith("Heading") or n == "Standard" or n == "Text_20_body":
            return shown or n
    return ""
def para(p, cell_bg):
    text = "".join(p.itertext())
    if not text:
        return
    props = chain(p.get(T + "style-name"))[0]
    span = p.find(T + "span")
    if span is not None:
        sp = chain(span.get(T + "style-name"))[0]
        sp.update({k: v for k, v in props.items() if k not in sp})
        props = sp
    line = "%s|style=%s|b=%s|sz=%s" % (text, display(p.get(T + "style-name")), props.get("font-weight", ""),
                                       props.get("font-size", ""))
    if cell_bg is not None:
        line += "|bg=" + cell_bg.lower()
    print(line)
def walk(node, cell_bg):
    for child in node:
        if child.tag == TB + "table-cell":
            walk(child, chain(child.get(TB + "style-name"))[0].get("background-color", ""))
        elif child.tag in (T + "p", T + "h"):
            para(child, cell_bg)
        else:
            walk(child, cell_bg)
walk(root, None)
)PY";

// Prints what else LibreOffice read: "list=<items>", "note=<text>" for each note, "frame=<width>"
// for each picture frame, "link=<href>|<text>" for each link.
const char* const OfficeContentScript = R"PY(
import sys
import xml.etree.ElementTree as ET
T = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
D = "{urn:oasis:names:tc:opendocument:xmlns:drawing:1.0}"
SVG = "{urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0}"
XL = "{http://www.w3.org/1999/xlink}"
body = ET.parse(sys.argv[1]).getroot()
print("list=%d" % sum(1 for _ in body.iter(T + "list-item")))
for n in body.iter(T + "note"):
    b = n.find(T + "note-body")
    print("note=" + "".join(b.itertext()).strip() if b is not None else "note=")
for f in body.iter(D + "frame"):
    print("frame=" + f.get(SVG + "width", ""))
for a in body.iter(T + "a"):
    print("link=%s|%s" % (a.get(XL + "href", ""), "".join(a.itertext())))
)PY";

struct RTFOfficeReadsBack : testing::Test {
  std::string Dir;
  void SetUp() override {
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "LibreOffice (soffice) is not installed: scripts/setup.sh --corpus installs it";
    char tmpl[] = "/tmp/tavrelo-rtf-office-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
  }
  void TearDown() override {
    if (!Dir.empty()) std::system(("rm -rf '" + Dir + "'").c_str());
  }
  // The paragraphs LibreOffice reads from File, by their text.
  std::map<std::string, std::string> Read(const std::string& File) {
    const std::string convert = "cd '" + Dir + "' && timeout 180 " + OfficeSuiteCommand(Dir + "/profile") +
                                " --headless --convert-to fodt --outdir '" + Dir + "/out' '" + File + "' > '" + Dir +
                                "/soffice.log' 2>&1";
    if (std::system(convert.c_str()) != 0) return {{"<conversion failed>", ""}};
    std::ofstream(Dir + "/read.py") << OfficeParagraphsScript;
    const std::string base = File.substr(File.rfind('/') + 1, File.rfind('.') - File.rfind('/') - 1);
    if (std::system(("python3 '" + Dir + "/read.py' '" + Dir + "/out/" + base + ".fodt' > '" + Dir + "/paras.txt' 2>&1")
                        .c_str()) != 0)
      return {{"<reading failed>", ""}};
    std::ifstream in(Dir + "/paras.txt");
    std::map<std::string, std::string> r;
    for (std::string line; std::getline(in, line);) r[line.substr(0, line.find('|'))] = line;
    return r;
  }
  // The lines OfficeContentScript prints for the document LibreOffice converted last (Read).
  std::vector<std::string> Content(const std::string& File) {
    std::ofstream(Dir + "/content.py") << OfficeContentScript;
    const std::string base = File.substr(File.rfind('/') + 1, File.rfind('.') - File.rfind('/') - 1);
    if (std::system(("python3 '" + Dir + "/content.py' '" + Dir + "/out/" + base + ".fodt' > '" + Dir +
                     "/content.txt' 2>&1")
                        .c_str()) != 0)
      return {"<reading failed>"};
    std::ifstream in(Dir + "/content.txt");
    std::vector<std::string> r;
    for (std::string line; std::getline(in, line);) r.push_back(line);
    return r;
  }
  static std::string Field(const std::string& Line, const std::string& Key) {
    const std::size_t at = Line.find("|" + Key + "=");
    if (at == std::string::npos) return "<none>";
    const std::size_t from = at + Key.size() + 2;
    return Line.substr(from, Line.find('|', from) - from);
  }
};

}  // namespace

TEST_F(RTFOfficeReadsBack, HeadingAndTableColoursSurvive) {
  TRVStyle sheet(nullptr);
  TRVPlainRootData doc(&sheet);
  doc.SetFlags(doc.GetFlags() + rvflRoot);
  doc.GetRootProperties()->UseStyleTemplates = true;
  TRVStyleTemplate* normal = sheet.StyleTemplates()->Add();
  normal->SetName(u"Normal");
  normal->SetKind(rvstkPara);
  TRVStyleTemplate* heading = sheet.StyleTemplates()->Add();
  heading->SetName(u"heading 1");
  heading->SetKind(rvstkParaText);
  heading->SetParentId(normal->GetId());
  heading->SetNextId(normal->GetId());
  heading->TextStyle()->Style = TFontStyles{fsBold};
  heading->TextStyle()->SizeDouble = 32;
  heading->ValidTextProperties = {rvfiBold, rvfiSize};
  while (sheet.TextStyles()->Count() < 2) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  sheet.TextStyles()->Items(0)->ParaStyleTemplateId = normal->GetId();
  sheet.ParaStyles()->Items(0)->StyleTemplateId = normal->GetId();
  sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
  sheet.TextStyles()->Items(1)->SizeDouble = 32;
  sheet.TextStyles()->Items(1)->ParaStyleTemplateId = heading->GetId();
  sheet.ParaStyles()->Items(1)->StyleTemplateId = heading->GetId();
  doc.AddNL(u"Quarterly", 1, 1);
  doc.AddNL(u"Plain words", 0, 0);
  auto table = TRVTableItemInfo::CreateEx(1, 2, &doc);
  for (int c = 0; c < 2; ++c) {
    table->GetCells(0, c)->Clear();
    table->GetCells(0, c)->AddNL(c ? u"Own red" : u"Table yellow", 0, 0);
  }
  table->SetColor(rvtcColor, clYellow);
  table->GetCells(0, 1)->SetColor(clRed);
  doc.AddItem(u"", std::move(table));
  doc.AddNL(u"After", 0, 0);
  const std::string file = Dir + "/heading.rtf";
  ASSERT_TRUE(doc.SaveRTF(AsciiToUnicode(file.c_str()), false, nullptr, clWindow));

  const std::map<std::string, std::string> read = Read(file);
  ASSERT_TRUE(read.count("Quarterly")) << (read.empty() ? "nothing read" : read.begin()->first);
  const std::string title = read.at("Quarterly");
  EXPECT_EQ(Field(title, "style"), "Heading 1") << title;
  EXPECT_EQ(Field(title, "b"), "bold") << title;
  EXPECT_EQ(Field(title, "sz"), "16pt") << title;
  ASSERT_TRUE(read.count("Plain words"));
  EXPECT_NE(Field(read.at("Plain words"), "b"), "bold");
  ASSERT_TRUE(read.count("Table yellow"));
  ASSERT_TRUE(read.count("Own red"));
  EXPECT_EQ(Field(read.at("Table yellow"), "bg"), "#ffff00") << read.at("Table yellow");
  EXPECT_EQ(Field(read.at("Own red"), "bg"), "#ff0000") << read.at("Own red");
}

// The table's own paragraph, which the writer states for our reader before the table, changes
// nothing the office suite reads: the file reads as the same file without it does, every cell
// with its text.
TEST_F(RTFOfficeReadsBack, ATablesOwnParagraphLeavesTheTableAsItWas) {
  TRVStyle sheet(nullptr);
  TRVPlainRootData doc(&sheet);
  doc.SetFlags(doc.GetFlags() + rvflRoot);
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  TParaInfo* own = sheet.ParaStyles()->Items(1);
  own->SetSpaceBefore(sheet.TwipsToUnits(360));
  own->SetSpaceAfter(sheet.TwipsToUnits(120));
  own->Alignment = rvaCenter;
  doc.AddNL(u"Before", 0, 0);
  auto table = TRVTableItemInfo::CreateEx(2, 2, &doc);
  const char16_t* const texts[2][2] = {{u"North west", u"North east"}, {u"South west", u"South east"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(texts[r][c], 0, 0);
    }
  table->ParaNo = 1;
  doc.AddItem(u"", std::move(table));
  doc.AddNL(u"After", 0, 0);
  const std::string file = Dir + "/own.rtf", bare = Dir + "/bare.rtf";
  ASSERT_TRUE(doc.SaveRTF(AsciiToUnicode(file.c_str()), false, nullptr, clWindow));
  std::string rtf = ReadWholeFile(file);
  const std::string destination = "{\\*\\virozeretbpara}";
  const std::size_t at = rtf.find(destination);
  ASSERT_NE(at, std::string::npos);
  std::ofstream(bare, std::ios::binary) << rtf.erase(at, destination.size());

  const std::map<std::string, std::string> read = Read(file);
  const std::vector<std::string> content = Content(file);
  for (const char* text : {"North west", "North east", "South west", "South east"}) {
    ASSERT_TRUE(read.count(text)) << text << ": " << (read.empty() ? "nothing read" : read.begin()->first);
    EXPECT_NE(Field(read.at(text), "bg"), "<none>") << text << " is not in a cell";
  }
  EXPECT_EQ(read, Read(bare));
  EXPECT_EQ(content, Content(bare));
}

// A letter with a heading, a bulleted list, a coloured table, a footnote, a 240 x 120 picture and
// a link goes out as RTF and comes back whole: read by the program and by LibreOffice.
TEST_F(RTFOfficeReadsBack, ALetterWithEveryKindOfContentComesBackWhole) {
  TRVStyle sheet(nullptr);
  TRVPlainRootData doc(&sheet);
  doc.SetFlags(doc.GetFlags() + rvflRoot);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
  sheet.TextStyles()->Items(1)->SizeDouble = 32;
  sheet.TextStyles()->Items(2)->Jump = true;
  sheet.TextStyles()->Items(2)->Color = clBlue;
  TRVListInfo* list = sheet.ListStyles()->Add();
  TRVListLevel* level = list->Levels()->Add();
  level->ListType = rvlstBullet;
  level->MarkerIndent = 24;
  level->LeftIndent = 48;
  doc.AddNL(u"Quarterly", 1, 0);
  for (const char16_t* item : {u"First point", u"Second point"}) {
    doc.AddNL(item, 0, 0);
    doc.SetListMarkerInfo(doc.ItemCount() - 1, 0, 0, 1, 0, /*AUseStartFrom=*/false);
  }
  auto table = TRVTableItemInfo::CreateEx(1, 2, &doc);
  for (int c = 0; c < 2; ++c) {
    table->GetCells(0, c)->Clear();
    table->GetCells(0, c)->AddNL(c ? u"Own red" : u"Table yellow", 0, 0);
  }
  table->SetColor(rvtcColor, clYellow);
  table->GetCells(0, 1)->SetColor(clRed);
  doc.AddItem(u"", std::move(table));
  doc.AddNL(u"With a note", 0, 0);
  AddFootnote(doc, u"The note's text");
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(240, 120);
  doc.AddItem(u"", std::make_unique<TRVGraphicItemInfo>(&doc, std::move(bmp), rvvaBaseline));
  doc.AddNL(u"See ", 0, 0);
  doc.AddNL(u"the site", 2, -1);
  doc.GetItem(doc.ItemCount() - 1)->Tag = u"https://example.org/";
  const std::string file = Dir + "/letter.rtf";
  ASSERT_TRUE(doc.SaveRTF(AsciiToUnicode(file.c_str()), false, nullptr, clWindow));

  // The program.
  {
    std::ifstream in(file, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TRTFDoc back;
    ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
    int markers = 0, tables = 0, notes = 0, pictures = 0, links = 0, heading = 0;
    for (int i = 0; i < back.Doc.ItemCount(); ++i) {
      TCustomRVItemInfo* it = back.Doc.GetItem(i);
      markers += dynamic_cast<TRVMarkerItemInfo*>(it) != nullptr;
      notes += dynamic_cast<TRVFootnoteItemInfo*>(it) != nullptr;
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(it)) {
        ++tables;
        EXPECT_EQ(t->GetCells(0, 1)->GetColor(), clRed);
      }
      if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(it)) {
        ++pictures;
        EXPECT_EQ(g->GetImage()->GetWidth(), 240);
        EXPECT_EQ(g->GetImage()->GetHeight(), 120);
      }
      if (it->StyleNo >= 0) {
        const TFontInfo* f = back.TextStyleOf(i);
        if (back.Doc.GetItemTextW(i) == u"the site" && f->Jump && it->Tag == u"https://example.org/") ++links;
        if (back.Doc.GetItemTextW(i) == u"Quarterly" && f->Style.Contains(fsBold) && f->SizeDouble == 32) ++heading;
      }
    }
    EXPECT_EQ(heading, 1);
    EXPECT_EQ(markers, 2);
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(links, 1);
  }

  // LibreOffice.
  const std::map<std::string, std::string> read = Read(file);
  ASSERT_TRUE(read.count("Quarterly")) << (read.empty() ? "nothing read" : read.begin()->first);
  EXPECT_EQ(Field(read.at("Quarterly"), "b"), "bold");
  EXPECT_EQ(Field(read.at("Quarterly"), "sz"), "16pt");
  ASSERT_TRUE(read.count("Own red"));
  EXPECT_EQ(Field(read.at("Own red"), "bg"), "#ff0000");
  const std::vector<std::string> content = Content(file);
  std::string all;
  for (const std::string& l : content) all += l + "\n";
  EXPECT_NE(all.find("list=2"), std::string::npos) << all;
  EXPECT_NE(all.find("note=The note's text"), std::string::npos) << all;
  EXPECT_NE(all.find("frame=2.5in"), std::string::npos) << all;
  EXPECT_NE(all.find("link=https://example.org/|the site"), std::string::npos) << all;
}

// A DOCX our writer makes, opened as the program opens one (the office suite converts it to RTF,
// which the program reads): bullets drawn in the symbol font stay bullets of that font, numbered
// paragraphs keep their numbers, and no endnote's text carries a number of a list, also that of
// an endnote in a numbered item.
TEST_F(RTFOfficeReadsBack, ADocXReopenedKeepsItsBulletsAndItsEndnoteUnnumbered) {
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 2) sheet.TextStyles()->Add();
  sheet.TextStyles()->Items(1)->VShift = 33;
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 400, 300);
  v.SetStyle(&sheet);
  // The bullet every new list gets: the symbol font's bullet, code B7.
  TRVListInfo* bullets = sheet.ListStyles()->Add();
  TRVListLevel* bullet = bullets->Levels()->Add();
  bullet->ListType = rvlstBullet;
  bullet->GetFont()->Name = u"Symbol";
  bullet->GetFont()->Charset = SYMBOL_CHARSET;
  bullet->GetFont()->SetSize(12);
  bullet->FormatString = u"\u00B7";
  bullet->MarkerIndent = 24;
  bullet->LeftIndent = 48;
  TRVListInfo* numbers = sheet.ListStyles()->Add();
  TRVListLevel* number = numbers->Levels()->Add();
  number->ListType = rvlstDecimal;
  number->FormatString = u"%0:s.";
  number->MarkerIndent = 24;
  number->LeftIndent = 48;
  for (const char16_t* item : {u"First bullet", u"Second bullet"}) {
    v.AddNL(item, 0, 0);
    v.SetListMarkerInfo(v.GetItemCount() - 1, bullets->GetIndex(), 0, 1, 0, /*UseStartFrom=*/false);
  }
  auto endnote = [&](const char16_t* Words) {
    auto* end = new TRVEndnoteItemInfo(v.GetRVData(), 1, 1, /*AReset=*/false);
    end->ParaNo = -1;
    v.AddItem(u"", end);
    end->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(end->GetDocument(), 1));
    end->GetDocument()->AddNL(Words, 0, -1);
  };
  // One endnote in a numbered item, one after the list.
  v.AddNL(u"Numbered step", 0, 0);
  v.SetListMarkerInfo(v.GetItemCount() - 1, numbers->GetIndex(), 0, 1, 0, /*UseStartFrom=*/false);
  endnote(u" The numbered step's endnote");
  v.AddNL(u"Text with an endnote", 0, 0);
  endnote(u" The endnote's words");
  const std::string docx = Dir + "/letter.docx";
  ASSERT_TRUE(v.SaveDocX(AsciiToUnicode(docx.c_str()), false));
  const std::string convert = "cd '" + Dir + "' && timeout 180 " + OfficeSuiteCommand(Dir + "/profile") +
                              " --headless --convert-to rtf --outdir '" + Dir + "/out' '" + docx + "' > '" + Dir +
                              "/soffice.log' 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  std::ifstream in(Dir + "/out/letter.rtf", std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);

  std::vector<std::string> markers;  // "font|text|type" of each marker, in order
  std::vector<std::u16string> endnotes;
  for (int i = 0; i < back.Doc.ItemCount(); ++i) {
    TCustomRVItemInfo* it = back.Doc.GetItem(i);
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(it)) {
      TRVListLevel* l = back.Sheet.ListStyles()->Items(m->ListNo)->Levels()->Items(m->Level);
      markers.push_back(UnicodeToUtf8(l->GetFont()->Name) + "|" + UnicodeToUtf8(l->FormatString) + "|" +
                        (l->ListType == rvlstBullet ? "bullet" : "number"));
    }
    if (auto* e = dynamic_cast<TRVEndnoteItemInfo*>(it)) {
      TCustomRVData* text = e->GetDocument();
      for (int k = 0; k < text->ItemCount(); ++k)
        EXPECT_EQ(dynamic_cast<TRVMarkerItemInfo*>(text->GetItem(k)), nullptr) << "a list marker in the endnote";
      endnotes.push_back(TRTFDoc::TextOf(*text));
    }
  }
  EXPECT_EQ(endnotes,
            (std::vector<std::u16string>{u"[-205] The numbered step's endnote", u"[-205] The endnote's words"}));
  ASSERT_EQ(markers.size(), 3u) << rtf;
  EXPECT_EQ(markers[0], "Symbol|\u00B7|bullet") << rtf;
  EXPECT_EQ(markers[1], markers[0]);
  EXPECT_EQ(markers[2].substr(markers[2].rfind('|')), "|number");
}

// A picture at the right of the column with the text around it goes out as a shape aligned to
// that side: the program reads it back floating at the right, and LibreOffice reads one frame of
// its size and the sentence after it once (the picture is not written in the line).
TEST_F(RTFOfficeReadsBack, AFloatingPictureStaysAtItsSide) {
  TRVStyle sheet(nullptr);
  TRVPlainRootData doc(&sheet);
  doc.SetFlags(doc.GetFlags() + rvflRoot);
  doc.AddNL(u"Before the picture", 0, 0);
  for (const TRVVAlign side : {rvvaRight, rvvaLeft}) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(240, 120);
    doc.AddItem(u"", std::make_unique<TRVGraphicItemInfo>(&doc, std::move(bmp), side));
    doc.AddNL(side == rvvaRight ? u"Beside the right picture" : u"Beside the left picture", 0, -1);
  }
  const std::string file = Dir + "/floating.rtf";
  ASSERT_TRUE(doc.SaveRTF(AsciiToUnicode(file.c_str()), false, nullptr, clWindow));

  std::ifstream in(file, std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  std::vector<TRVVAlign> sides;
  for (int i = 0; i < back.Doc.ItemCount(); ++i)
    if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(back.Doc.GetItem(i))) sides.push_back(g->VAlign);
  EXPECT_EQ(sides, (std::vector<TRVVAlign>{rvvaRight, rvvaLeft})) << rtf.substr(0, 2000);

  const std::map<std::string, std::string> read = Read(file);
  std::string paragraphs;
  for (const auto& [text, line] : read) paragraphs += text + "\n";
  const auto times = [](const std::string& In, const std::string& What) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = In.find(What, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // A picture's paragraph reads with its picture's data in front of the sentence.
  EXPECT_EQ(times(paragraphs, "Beside the right picture\n"), 1u) << paragraphs;
  EXPECT_EQ(times(paragraphs, "Beside the left picture\n"), 1u) << paragraphs;
  std::string all;
  for (const std::string& l : Content(file)) all += l + "\n";
  EXPECT_EQ(times(all, "frame=2.5in"), 2u) << all;
}

// A letter with a text box, a sidenote, a picture at the right of the column with a sentence
// beside it, and an endnote in a bullet item reads in LibreOffice from its RTF as from its DOCX:
// the same pages with the same words, the picture at the right of the column and the sentence
// beside it, not below it.
TEST_F(RTFOfficeReadsBack, ALetterReadsFromItsRtfAsFromItsDocX) {
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are needed";
  TRVStyle sheet(nullptr);
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 600, 400);
  v.SetStyle(&sheet);
  TRVDocParameters* page = v.GetDocParameters();
  page->Units = rvuMillimeters;
  page->PageWidth = 210;
  page->PageHeight = 297;
  page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 20;
  v.SetRTFOptions(v.GetRTFOptions() + rvrtfSaveDocParameters);
  TRVListInfo* bullets = sheet.ListStyles()->Add();
  TRVListLevel* bullet = bullets->Levels()->Add();
  bullet->ListType = rvlstBullet;
  bullet->MarkerIndent = 24;
  bullet->LeftIndent = 48;
  TCustomRVData* doc = v.GetRVData();
  v.AddNL(u"Dear reader, the opening line.", 0, 0);
  v.AddNL(u"Boxanchor line", 0, 0);
  auto* box = new TRVTextBoxItemInfo(doc, 0, 1, /*AReset=*/false);
  box->GetDocument()->AddNL(u"Box words", 0, 0);
  box->BoxProperties.WidthType = rvbwtRelPage;
  box->BoxProperties.Width = 30000;
  box->BoxPosition.HorizontalAnchor = rvhanMainTextArea;
  box->BoxPosition.HorizontalPositionKind = rvfpkAlignment;
  box->BoxPosition.HorizontalAlignment = rvfphalCenter;
  box->BoxPosition.VerticalAnchor = rvvanParagraph;
  box->ParaNo = -1;
  v.AddItem(u"", box);
  v.AddNL(u"Sideanchor paragraph", 0, 0);
  auto* side = new TRVSidenoteItemInfo(doc, 0, 1, /*AReset=*/false);
  side->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(side->GetDocument()));
  side->GetDocument()->AddNL(u" Side words", 0, -1);
  side->BoxProperties.WidthType = rvbwtRelPage;
  side->BoxProperties.Width = 20000;
  side->BoxPosition.HorizontalAnchor = rvhanMainTextArea;
  side->BoxPosition.HorizontalPositionKind = rvfpkAlignment;
  side->BoxPosition.HorizontalAlignment = rvfphalRight;
  side->BoxPosition.VerticalAnchor = rvvanParagraph;
  side->ParaNo = -1;
  v.AddItem(u"", side);
  v.AddNL(u"Before the picture.", 0, 0);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(240, 120);
  v.AddItem(u"", new TRVGraphicItemInfo(doc, std::move(bmp), rvvaRight));
  v.AddNL(u"Sentence after the picture.", 0, -1);
  v.AddNL(u"First point", 0, 0);
  v.SetListMarkerInfo(v.GetItemCount() - 1, bullets->GetIndex(), 0, 1, 0, /*UseStartFrom=*/false);
  auto* endnote = new TRVEndnoteItemInfo(doc, 0, 1, /*AReset=*/false);
  endnote->ParaNo = -1;
  v.AddItem(u"", endnote);
  endnote->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(endnote->GetDocument()));
  endnote->GetDocument()->AddNL(u" Endnote words.", 0, -1);
  v.AddNL(u"Second point", 0, 0);
  v.SetListMarkerInfo(v.GetItemCount() - 1, bullets->GetIndex(), 0, 1, 0, /*UseStartFrom=*/false);
  v.AddNL(u"Closing paragraph.", 0, 0);
  ASSERT_TRUE(v.SaveRTF(AsciiToUnicode((Dir + "/fromrtf.rtf").c_str()), false));
  ASSERT_TRUE(v.SaveDocX(AsciiToUnicode((Dir + "/fromdocx.docx").c_str()), false));
  const std::string convert = "cd '" + Dir + "' && timeout 180 " + OfficeSuiteCommand(Dir + "/profile") +
                              " --headless --convert-to pdf --outdir '" + Dir + "/out' fromrtf.rtf fromdocx.docx > '" +
                              Dir + "/soffice.log' 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  const auto pages = [](const std::string& Pdf) {
    std::vector<std::vector<TPdfWord>> r;
    for (int n = 1;; ++n) {
      std::vector<TPdfWord> words = PdfPageWords(Pdf, n);
      if (words.empty()) return r;
      r.push_back(std::move(words));
    }
  };
  const auto fromRtf = pages(Dir + "/out/fromrtf.pdf"), fromDocx = pages(Dir + "/out/fromdocx.pdf");
  ASSERT_FALSE(fromDocx.empty());
  ASSERT_EQ(fromRtf.size(), fromDocx.size());
  for (std::size_t p = 0; p < fromDocx.size(); ++p) {
    SCOPED_TRACE(p + 1);
    const auto text = [](const std::vector<TPdfWord>& Words) {
      std::string r;
      for (const TPdfWord& w : Words) r += w.Text + " ";
      return r;
    };
    EXPECT_EQ(text(fromRtf[p]), text(fromDocx[p]));
    // Where the sentence beside the picture, the side note and the bullets' words stand.
    for (const char* word : {"Sentence", "Side", "First", "Closing"}) {
      SCOPED_TRACE(word);
      const auto at = [&](const std::vector<TPdfWord>& Words) {
        for (const TPdfWord& w : Words)
          if (w.Text == word) return std::pair{w.XMin, w.YMin};
        return std::pair{-1.0, -1.0};
      };
      const auto [rx, ry] = at(fromRtf[p]);
      const auto [dx, dy] = at(fromDocx[p]);
      // Within half a character: the two readings pad the boxes a little differently.
      EXPECT_NEAR(rx, dx, 6.0);
      EXPECT_NEAR(ry, dy, 6.0);
    }
  }
}

// A DOCX our writer makes, opened as the program opens one (the office suite converts it to RTF,
// which the program reads): pictures at the sides of the column stay at their sides, and a
// sidenote at the right of the text stays in the right half of the column; the suite's pictures,
// placed by their offsets alone, do not come back in their lines.
TEST_F(RTFOfficeReadsBack, ADocXReopenedKeepsItsPicturesAndItsSidenoteAtTheirSides) {
  TRVStyle sheet(nullptr);
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 600, 400);
  v.SetStyle(&sheet);
  TCustomRVData* doc = v.GetRVData();
  v.AddNL(u"Sideanchor paragraph", 0, 0);
  auto* side = new TRVSidenoteItemInfo(doc, 0, 1, /*AReset=*/false);
  side->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(side->GetDocument()));
  side->GetDocument()->AddNL(u" Side words", 0, -1);
  side->BoxProperties.WidthType = rvbwtRelPage;
  side->BoxProperties.Width = 20000;
  side->BoxPosition.HorizontalAnchor = rvhanMainTextArea;
  side->BoxPosition.HorizontalPositionKind = rvfpkAlignment;
  side->BoxPosition.HorizontalAlignment = rvfphalRight;
  side->BoxPosition.VerticalAnchor = rvvanParagraph;
  side->ParaNo = -1;
  v.AddItem(u"", side);
  for (const TRVVAlign at : {rvvaRight, rvvaLeft}) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(240, 120);
    v.AddNL(u"Before a picture.", 0, 0);
    v.AddItem(u"", new TRVGraphicItemInfo(doc, std::move(bmp), at));
    v.AddNL(u"Beside the picture.", 0, -1);
  }
  const std::string docx = Dir + "/sides.docx";
  ASSERT_TRUE(v.SaveDocX(AsciiToUnicode(docx.c_str()), false));
  const std::string convert = "cd '" + Dir + "' && timeout 180 " + OfficeSuiteCommand(Dir + "/profile") +
                              " --headless --convert-to rtf --outdir '" + Dir + "/out' '" + docx + "' > '" + Dir +
                              "/soffice.log' 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  std::ifstream in(Dir + "/out/sides.rtf", std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  std::vector<TRVVAlign> pictures;
  int sidenotes = 0;
  for (int i = 0; i < back.Doc.ItemCount(); ++i) {
    TCustomRVItemInfo* it = back.Doc.GetItem(i);
    if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(it)) pictures.push_back(g->VAlign);
    if (auto* s = dynamic_cast<TRVSidenoteItemInfo*>(it); s && !dynamic_cast<TRVTextBoxItemInfo*>(it)) {
      ++sidenotes;
      const TRVBoxPosition& p = s->BoxPosition;
      EXPECT_EQ(p.HorizontalAnchor, rvhanMainTextArea);
      if (p.HorizontalPositionKind == rvfpkAlignment) {
        EXPECT_EQ(p.HorizontalAlignment, rvfphalRight);
      } else {
        // Its left edge beyond the middle of the column, which is at most 7 inches wide.
        EXPECT_EQ(p.HorizontalPositionKind, rvfpkAbsPosition);
        EXPECT_GT(back.Sheet.GetAsTwips(p.HorizontalOffset), 1440 * 7 / 2) << rtf.substr(0, 3000);
      }
    }
  }
  EXPECT_EQ(pictures, (std::vector<TRVVAlign>{rvvaRight, rvvaLeft}));
  EXPECT_EQ(sidenotes, 1);
}
