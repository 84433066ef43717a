// What the RTF writer writes comes back through our reader: line breaks, the paragraphs of a list
// item, side notes, text boxes and transparent pictures; and a viewer's RTF save writes headers
// and footers only when its options ask for them, as its DocX save does.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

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

namespace {

// A document with one text style and one paragraph style, written as RTF.
struct TWritten {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};

  TWritten() {
    Sheet.TextStyles()->Items(0)->FontName = u"Arial";
    Doc.SetFlags(Doc.GetFlags() + rvflRoot);
  }
  std::string Rtf() {
    TMemoryStream s;
    TRVRTFSavingData data;
    if (!Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false)) return {};
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
};

void AddLineBreak(TCustomRVData& D, const char16_t* Text) {
  D.AddNL(Text, 0, 0);
  D.GetItem(D.ItemCount() - 1)->ItemOptions.Include(rvioBR);
}

int CountIn(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

std::string Str(const TMemoryStream& s) {
  return std::string(static_cast<const char*>(const_cast<TMemoryStream&>(s).Memory()),
                     static_cast<std::size_t>(const_cast<TMemoryStream&>(s).GetSize()));
}

}  // namespace

TEST(RTFWriteReadBack, LineBreaksAreWrittenAndReadBack) {
  TWritten w;
  w.Doc.AddNL(u"first", 0, 0);
  AddLineBreak(w.Doc, u"second");
  w.Doc.AddNL(u"next paragraph", 0, 0);
  AddLineBreak(w.Doc, u"");
  AddLineBreak(w.Doc, u"after two breaks");
  auto table = TRVTableItemInfo::CreateEx(1, 1, &w.Doc);
  TRVTableCellData* cell = table->GetCells(0, 0);
  cell->Clear();
  cell->AddNL(u"cell", 0, 0);
  AddLineBreak(*cell, u"broken");
  TRVTableItemInfo* t = table.get();
  w.Doc.AddItem(u"", std::move(table));
  (void)t;
  const std::string rtf = w.Rtf();
  EXPECT_NE(rtf.find("first"), std::string::npos);
  EXPECT_NE(rtf.find("\\line"), std::string::npos);

  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  ASSERT_GE(back.Doc.ItemCount(), 1);
  // The text up to the table; the table's cell on its own.
  std::u16string text = back.Text();
  EXPECT_EQ(text.substr(0, text.find(u"[")), u"first|second\nnext paragraph||after two breaks\n");
  TRVTableItemInfo* read = back.LastItem<TRVTableItemInfo>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(TRTFDoc::TextOf(*read->GetCells(0, 0)), u"cell|broken");
}

// The viewer writes the headers and footers registered with its root only with
// rvrtfSaveHeaderFooter, in RTF as in DocX.
TEST(RTFWriteReadBack, ViewerSavesHeadersAndFootersOnlyWhenAsked) {
  TRVStyle sheet(nullptr);
  auto viewer = [&] {
    auto v = std::make_unique<TViroZere>(nullptr);
    v->SetStyle(&sheet);
    return v;
  };
  auto main = viewer(), header = viewer(), footer = viewer();
  main->AddNL(u"Body", 0, 0);
  header->AddNL(u"Header text", 0, 0);
  footer->AddNL(u"Footer text", 0, 0);
  main->SetHeader(header->GetRVData(), rvhftNormal);
  main->SetFooter(footer->GetRVData(), rvhftNormal);
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    TRVRTFOptions o = main->GetRTFOptions();
    if (asked)
      o.Include(rvrtfSaveHeaderFooter);
    else
      o.Exclude(rvrtfSaveHeaderFooter);
    main->SetRTFOptions(o);
    TMemoryStream rtf, docx;
    ASSERT_TRUE(main->SaveRTFToStream(&rtf, false));
    ASSERT_TRUE(main->SaveDocXToStream(&docx, false));
    EXPECT_EQ(Str(rtf).find("Header text") != std::string::npos, asked);
    EXPECT_EQ(Str(rtf).find("{\\footer") != std::string::npos, asked);
    EXPECT_EQ(Str(docx).find("word/header") != std::string::npos, asked);
  }
  main->SetHeader(nullptr, rvhftNormal);
  main->SetFooter(nullptr, rvhftNormal);
}

// A list item of two paragraphs: the second carries a marker of a level that shows nothing. It is
// written as an indented paragraph, not as an item of the list, so the numbering goes on 1, 2.
TEST(RTFWriteReadBack, SecondParagraphOfAListItemIsNoItem) {
  TWritten w;
  TRVListInfo* list = w.Sheet.ListStyles()->Add();
  TRVListLevel* numbered = list->Levels()->Add();
  numbered->ListType = rvlstDecimal;
  numbered->FormatString = u"%0:s.";
  TRVListLevel* silent = list->Levels()->Add();
  silent->ListType = rvlstBullet;
  silent->FormatString.clear();
  for (TRVListLevel* l : {numbered, silent}) {
    l->MarkerIndent = 24;
    l->LeftIndent = 48;
    l->FirstIndent = 0;
  }
  struct Para {
    const char16_t* Text;
    int Level;
  };
  for (const Para& p : {Para{u"one", 0}, Para{u"more of one", 1}, Para{u"two", 0}}) {
    w.Doc.AddNL(p.Text, 0, 0);
    w.Doc.SetListMarkerInfo(w.Doc.ItemCount() - 1, 0, p.Level, 1, 0, false);
  }
  const std::string rtf = w.Rtf();
  const std::size_t more = rtf.find("more of one");
  ASSERT_NE(more, std::string::npos);
  const std::size_t para = rtf.rfind("\\par", more);
  ASSERT_NE(para, std::string::npos);
  EXPECT_EQ(rtf.substr(para, more - para).find("\\ls"), std::string::npos) << rtf.substr(para, more - para);
  EXPECT_EQ(rtf.substr(para, more - para).find("\\listtext"), std::string::npos);

  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  std::vector<std::string> labels;
  for (int i = 0; i < back.Doc.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(back.Doc.GetItem(i)))
      labels.emplace_back(m->DisplayString().begin(), m->DisplayString().end());
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2."}));
  // The further paragraph keeps the item's indent.
  int moreItem = -1;
  for (int i = 0; i < back.Doc.ItemCount(); ++i)
    if (back.Doc.GetItemTextW(i) == u"more of one") moreItem = i;
  ASSERT_GE(moreItem, 0);
  EXPECT_FALSE(back.Doc.GetItem(moreItem)->GetSameAsPrev());
  EXPECT_EQ(back.ParaStyleOf(moreItem)->LeftIndent, back.Sheet.PixelsToUnits(48));
}

// Restarted numbering comes back with the numbers the document shows and the lists it had: a
// restart is written as an override and a list of its own that starts at the restart (the readers
// that number each list apart need it), which our reader takes as the list it copies.
TEST(RTFWriteReadBack, RestartedNumberingKeepsItsNumbersAndLists) {
  struct Para {
    int Level, StartFrom;  // StartFrom -1: goes on
  };
  struct Case {
    const char* Name;
    std::vector<Para> Paras;
    std::vector<std::string> Labels;
  };
  const Case cases[] = {
      {"restart at the outer level", {{0, -1}, {0, -1}, {0, 5}, {0, -1}}, {"1.", "2.", "5.", "6."}},
      {"two restarts", {{0, -1}, {0, 5}, {0, -1}, {0, 9}, {0, -1}}, {"1.", "5.", "6.", "9.", "10."}},
      {"restart of a sublevel, then the outer level goes on",
       {{0, -1}, {1, -1}, {0, -1}, {1, 4}, {1, -1}, {0, -1}, {1, -1}},
       {"1.", "1)", "2.", "4)", "5)", "3.", "1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWritten w;
    TRVListInfo* list = w.Sheet.ListStyles()->Add();
    for (const char16_t* format : {u"%0:s.", u"%1:s)"}) {
      TRVListLevel* l = list->Levels()->Add();
      l->ListType = rvlstDecimal;
      l->FormatString = format;
      l->Options = {rvloContinuous, rvloLevelReset};
    }
    for (const Para& p : c.Paras) {
      w.Doc.AddNL(u"item", 0, 0);
      w.Doc.SetListMarkerInfo(w.Doc.ItemCount() - 1, 0, p.Level, p.StartFrom < 0 ? 1 : p.StartFrom, 0,
                              p.StartFrom >= 0);
    }
    auto labelsOf = [](TCustomRVData& D) {
      std::vector<std::string> r;
      for (int i = 0; i < D.ItemCount(); ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D.GetItem(i)))
          r.emplace_back(m->DisplayString().begin(), m->DisplayString().end());
      return r;
    };
    ASSERT_EQ(labelsOf(w.Doc), c.Labels);
    const std::string rtf = w.Rtf();
    TRTFDoc back;
    ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
    EXPECT_EQ(labelsOf(back.Doc), c.Labels) << rtf;
    EXPECT_EQ(back.Sheet.ListStyles()->Count(), 1);
    // Written again, the file is the same.
    TRVRTFSavingData data;
    TMemoryStream again;
    ASSERT_TRUE(back.Doc.SaveRTFToStream(&again, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false));
    TRTFDoc twice;
    ASSERT_EQ(twice.Read(Str(again)), rtf_ec_OK);
    EXPECT_EQ(labelsOf(twice.Doc), c.Labels);
    EXPECT_EQ(twice.Sheet.ListStyles()->Count(), 1);
  }
}

// Side notes and text boxes are written as shapes with their text; reading them back gives the
// same items with their texts, the side note with its number in its own text: its mark, no link to
// the number's bookmark (which is no bookmark of the document, so such a link would lead nowhere).
TEST(RTFWriteReadBack, SideNotesAndTextBoxesComeBack) {
  TWritten w;
  w.Doc.AddNL(u"Before ", 0, 0);
  auto* side = new TRVSidenoteItemInfo(&w.Doc);
  side->SetSameAsPrev(true);
  TRVNoteData* sideDoc = side->GetDocument();
  sideDoc->AddItem(u"", new TRVNoteReferenceItemInfo(sideDoc));
  sideDoc->AddNL(u" side text", 0, -1);
  w.Doc.AddItem(u"", side);
  w.Doc.AddNL(u" middle ", 0, -1);
  auto* box = new TRVTextBoxItemInfo(&w.Doc);
  box->SetSameAsPrev(true);
  box->BoxProperties.Width = 150;
  box->GetDocument()->AddNL(u"in the box", 0, 0);
  box->GetDocument()->AddNL(u"second line", 0, 0);
  w.Doc.AddItem(u"", box);
  w.Doc.AddNL(u" after", 0, -1);
  const std::string rtf = w.Rtf();
  ASSERT_NE(rtf.find("\\shptxt"), std::string::npos);

  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  TRVSidenoteItemInfo* readSide = nullptr;
  TRVTextBoxItemInfo* readBox = nullptr;
  std::u16string text;
  for (int i = 0; i < back.Doc.ItemCount(); ++i) {
    TCustomRVItemInfo* it = back.Doc.GetItem(i);
    if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(it)) {
      readBox = b;
      text += u"[box]";
    } else if (auto* s = dynamic_cast<TRVSidenoteItemInfo*>(it)) {
      readSide = s;
      text += u"[side]";
    } else if (it->StyleNo >= 0) {
      text += back.Doc.GetItemTextW(i);
    } else {
      text += u"[?]";
    }
  }
  EXPECT_EQ(text, u"Before [side] middle [box] after");
  ASSERT_NE(readSide, nullptr);
  ASSERT_NE(readBox, nullptr);
  TRVNoteData* sd = readSide->GetDocument();
  ASSERT_GE(sd->ItemCount(), 2);
  EXPECT_NE(dynamic_cast<TRVNoteReferenceItemInfo*>(sd->GetItem(0)), nullptr);
  EXPECT_EQ(sd->GetItemTag(0), u"");
  EXPECT_FALSE(sd->GetItem(0)->GetBoolValueEx(rvbpJump, back.Doc.GetRVStyle()));
  EXPECT_EQ(sd->GetItemTextW(1), u" side text");
  EXPECT_EQ(TRTFDoc::TextOf(*readBox->GetDocument()), u"in the box\nsecond line");
  EXPECT_EQ(readBox->BoxProperties.WidthType, rvbwtAbsolute);
  EXPECT_EQ(readBox->BoxProperties.Width, 150);
  // No bookmark of the writer's own is left behind.
  for (int i = 0; i < back.Doc.ItemCount(); ++i) EXPECT_EQ(back.Doc.GetItem(i)->Checkpoint, nullptr);
  // Written again, the same shapes.
  TMemoryStream again;
  TRVRTFSavingData data;
  ASSERT_TRUE(back.Doc.SaveRTFToStream(&again, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false));
  const std::string second = Str(again);
  EXPECT_NE(second.find("side text"), std::string::npos);
  EXPECT_NE(second.find("second line"), std::string::npos);
  EXPECT_EQ(second.find("HYPERLINK"), std::string::npos);
}

// A box's line (none, or its width and colour), the spacing around its text, its place in front of
// or behind the text and whether it keeps within its cell come back.
TEST(RTFWriteReadBack, BoxLineAndTextSpacingComeBack) {
  struct TCase {
    const char* Name;
    TRVBorderStyle Style;
    int Width;
    TColor Color;
    int Left, Top, Right, Bottom;
    TRVFloatPositionInText InText;
    bool InCell;
  };
  const TCase cases[] = {
      {"no line, no spacing, behind the text", rvbNone, 1, clBlack, 0, 0, 0, 0, rvpitBelowText, false},
      {"a red line two pixels wide", rvbSingle, 2, clRed, 20, 10, 15, 5, rvpitAboveText, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWritten w;
    w.Doc.AddNL(u"Before ", 0, 0);
    auto* box = new TRVTextBoxItemInfo(&w.Doc);
    box->SetSameAsPrev(/*Value=*/true);
    box->GetDocument()->AddNL(u"inside", 0, 0);
    TRVBoxProperties& b = box->BoxProperties;
    b.Border.Style = c.Style;
    b.Border.Width = c.Width;
    b.Border.Color = c.Color;
    TRVRect* pad = b.Border.BorderOffsets();
    pad->Left = c.Left, pad->Top = c.Top, pad->Right = c.Right, pad->Bottom = c.Bottom;
    box->BoxPosition.PositionInText = c.InText;
    box->BoxPosition.RelativeToCell = c.InCell;
    w.Doc.AddItem(u"", box);

    TRTFDoc back;
    ASSERT_EQ(back.Read(w.Rtf()), rtf_ec_OK);
    TRVTextBoxItemInfo* read = back.LastItem<TRVTextBoxItemInfo>();
    ASSERT_NE(read, nullptr);
    TRVBoxProperties& rb = read->BoxProperties;
    EXPECT_EQ(rb.Border.Style, c.Style);
    if (c.Style != rvbNone) {
      EXPECT_EQ(rb.Border.Width, c.Width);
      EXPECT_EQ(ColorToRGB(rb.Border.Color), ColorToRGB(c.Color));
    }
    const TRVRect* rp = rb.Border.BorderOffsets();
    EXPECT_EQ(rp->Left, c.Left);
    EXPECT_EQ(rp->Top, c.Top);
    EXPECT_EQ(rp->Right, c.Right);
    EXPECT_EQ(rp->Bottom, c.Bottom);
    EXPECT_EQ(read->BoxPosition.PositionInText, c.InText);
    EXPECT_EQ(read->BoxPosition.RelativeToCell, c.InCell);
  }
}

// A text box as an office suite writes it (a shape with its text) is read as a text box.
TEST(RTFWriteReadBack, TextOfAForeignShapeIsATextBox) {
  TRTFDoc d;
  ASSERT_EQ(d.Read("{\\rtf1 Box: {\\shp{\\*\\shpinst\\shpwr1\\shpleft3685\\shpright5953{\\sp{\\sn shapeType}{\\sv 202}}"
                   "{\\shptxt\\pard\\plain Inside the box\\par\\pard}}}end.\\par}"),
            rtf_ec_OK);
  ASSERT_EQ(d.Doc.ItemCount(), 3);
  auto* box = dynamic_cast<TRVTextBoxItemInfo*>(d.Doc.GetItem(1));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->GetSameAsPrev());
  EXPECT_EQ(TRTFDoc::TextOf(*box->GetDocument()), u"Inside the box");
  EXPECT_EQ(box->BoxProperties.Width, d.Sheet.TwipsToUnits(5953 - 3685));
  EXPECT_EQ(d.Doc.GetItemTextW(2), u"end.");
  EXPECT_TRUE(d.Doc.GetItem(2)->GetSameAsPrev());
}

namespace {

// A document styled with templates as a new document of the program is: "Normal" and a bold
// 16-point "heading 1"; text style 1 and paragraph style 1 are the heading's.
struct TTemplated {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  TRVStyleTemplate* Heading = nullptr;

  TTemplated() {
    Doc.SetFlags(Doc.GetFlags() + rvflRoot);
    Doc.GetRootProperties()->UseStyleTemplates = true;
    TRVStyleTemplate* normal = Sheet.StyleTemplates()->Add();
    normal->SetName(u"Normal");
    normal->SetKind(rvstkPara);
    Heading = Sheet.StyleTemplates()->Add();
    Heading->SetName(u"heading 1");
    Heading->SetKind(rvstkParaText);
    Heading->SetParentId(normal->GetId());
    Heading->SetNextId(normal->GetId());
    Heading->TextStyle()->Style = TFontStyles{fsBold};
    Heading->TextStyle()->SizeDouble = 32;
    Heading->ValidTextProperties = {rvfiBold, rvfiSize};
    while (Sheet.TextStyles()->Count() < 2) Sheet.TextStyles()->Add();
    while (Sheet.ParaStyles()->Count() < 2) Sheet.ParaStyles()->Add();
    Sheet.TextStyles()->Items(0)->ParaStyleTemplateId = normal->GetId();
    Sheet.ParaStyles()->Items(0)->StyleTemplateId = normal->GetId();
    TFontInfo* h = Sheet.TextStyles()->Items(1);
    h->Style = TFontStyles{fsBold};
    h->SizeDouble = 32;
    h->ParaStyleTemplateId = Heading->GetId();
    Sheet.ParaStyles()->Items(1)->StyleTemplateId = Heading->GetId();
  }
  std::string Rtf(TCustomRVData* Header = nullptr) {
    TMemoryStream s;
    TRVRTFSavingData data;
    if (!Doc.SaveRTFToStream(&s, /*SelectionOnly=*/false, 0, clWindow, nullptr, &data, rvrtfdtMain,
                             /*CompleteDocument=*/true, /*HiddenParent=*/false, Header))
      return {};
    return Str(s);
  }
};

}  // namespace

// A header with a style sheet of its own (as a page-layout editor's are) is written before the
// text: its styles' keywords must not stand in for the document's styles of the same numbers, and
// its fonts and colours are in the file's tables. Read back, the heading is a heading.
TEST(RTFWriteReadBack, AHeadersOwnStylesLeaveTheHeadingItsLook) {
  for (const bool withHeader : {false, true}) {
    SCOPED_TRACE(withHeader ? "with a header" : "alone");
    TTemplated t;
    t.Doc.AddNL(u"Titel", 1, 1);
    t.Doc.AddNL(u"Body text", 0, 0);
    TRVStyle headerSheet(nullptr);
    headerSheet.SetMainRVStyle(&t.Sheet);
    while (headerSheet.TextStyles()->Count() < 2) headerSheet.TextStyles()->Add();
    headerSheet.TextStyles()->Items(1)->FontName = u"Courier New";
    headerSheet.TextStyles()->Items(1)->Color = clRed;
    TRVPlainRootData header(&headerSheet);
    header.AddNL(u"Kopfzeile", 1, 0);
    const std::string rtf = t.Rtf(withHeader ? &header : nullptr);
    ASSERT_FALSE(rtf.empty());
    const std::size_t title = rtf.find("Titel");
    ASSERT_NE(title, std::string::npos);
    const std::size_t plain = rtf.rfind("\\plain", title);
    ASSERT_NE(plain, std::string::npos);
    const std::string props = rtf.substr(plain, title - plain);
    EXPECT_NE(props.find("\\b"), std::string::npos) << props;
    EXPECT_NE(props.find("\\fs32"), std::string::npos) << props;
    EXPECT_NE(rtf.rfind("\\pard\\s2", title), std::string::npos) << rtf;
    if (withHeader) {
      // The header's text in its own font and colour, both in the tables.
      const std::size_t k = rtf.find("Kopfzeile");
      ASSERT_NE(k, std::string::npos);
      const std::string hprops = rtf.substr(rtf.rfind("\\plain", k), k - rtf.rfind("\\plain", k));
      const std::regex font("\\{\\\\f([0-9]+)\\\\fnil Courier New;\\}");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(rtf, m, font)) << rtf.substr(0, 400);
      EXPECT_NE(hprops.find("\\f" + m[1].str() + "\\"), std::string::npos) << hprops;
      EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos);
      EXPECT_EQ(hprops.find("\\cf-"), std::string::npos) << hprops;
      EXPECT_NE(hprops.find("\\cf"), std::string::npos) << hprops;
    }

    TRTFDoc back;
    back.Doc.GetRootProperties()->UseStyleTemplates = true;
    ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
    ASSERT_GE(back.Doc.ItemCount(), 2);
    TRVStyleTemplate* heading = back.Sheet.StyleTemplates()->FindItemByName(u"heading 1");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(back.ParaStyleOf(0)->StyleTemplateId, heading->GetId());
    EXPECT_TRUE(back.TextStyleOf(0)->Style.Contains(fsBold));
    EXPECT_EQ(back.TextStyleOf(0)->SizeDouble, 32);
    EXPECT_FALSE(back.TextStyleOf(1)->Style.Contains(fsBold));
  }
}

// A table's own paragraph (the one it stands in: its spacing, alignment and template) comes back
// as it was, at the top level and nested at the start of a cell (whose table starts after it), with
// style templates and without; an RTF without the engine's destination before each table reads
// the tables' paragraphs as before, plain ones with the tables' alignment.
TEST(RTFWriteReadBack, ATablesOwnParagraphComesBack) {
  struct TCase {
    const char* Name;
    bool Templates, Nested;
  } const cases[] = {
      {"a heading's paragraph", true, false},
      {"a spaced paragraph without templates", false, false},
      {"a heading's paragraph, the table nested at the start of the first cell", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTemplated t;
    if (!c.Templates) {
      t.Doc.GetRootProperties()->UseStyleTemplates = false;
      t.Sheet.StyleTemplates()->Clear();
      for (int i = 0; i < 2; ++i) t.Sheet.ParaStyles()->Items(i)->StyleTemplateId = -1;
    }
    TParaInfo* own = t.Sheet.ParaStyles()->Items(1);
    own->SetSpaceBefore(t.Sheet.TwipsToUnits(360));
    own->SetSpaceAfter(t.Sheet.TwipsToUnits(120));
    own->Alignment = rvaCenter;
    t.Doc.AddNL(u"Before", 0, 0);
    auto table = TRVTableItemInfo::CreateEx(2, 2, &t.Doc);
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col) {
        table->GetCells(r, col)->Clear();
        table->GetCells(r, col)->AddNL(u"cell", 0, 0);
      }
    if (c.Nested) {
      // The outer table in a plain paragraph, the inner one in the spaced one.
      TRVTableCellData* cell = table->GetCells(0, 0);
      cell->Clear();
      auto inner = TRVTableItemInfo::CreateEx(1, 2, cell);
      for (int col = 0; col < 2; ++col) {
        inner->GetCells(0, col)->Clear();
        inner->GetCells(0, col)->AddNL(u"inner", 0, 0);
      }
      cell->AddItem(u"", std::move(inner));
      cell->GetItem(0)->ParaNo = 1;
      cell->AddNL(u"after the inner table", 0, 0);
    } else {
      table->ParaNo = 1;
    }
    t.Doc.AddItem(u"", std::move(table));
    t.Doc.AddNL(u"After", 0, 0);
    const std::string rtf = t.Rtf();
    ASSERT_EQ(CountIn(rtf, "{\\*\\virozeretbpara}"), c.Nested ? 2 : 1) << rtf;
    const std::string bare = std::regex_replace(rtf, std::regex("\\{\\\\\\*\\\\virozeretbpara\\}"), "");
    for (const bool marked : {true, false}) {
      SCOPED_TRACE(marked ? "as written" : "without the destination");
      TRTFDoc back;
      back.Doc.GetRootProperties()->UseStyleTemplates = c.Templates;
      ASSERT_EQ(back.Read(marked ? rtf : bare), rtf_ec_OK);
      TRVTableItemInfo* outer = back.LastItem<TRVTableItemInfo>();
      ASSERT_NE(outer, nullptr);
      TRVTableItemInfo* styled = outer;
      if (c.Nested) {
        TRVTableCellData* cell = outer->GetCells(0, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_GT(cell->ItemCount(), 0);
        styled = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(0));
        ASSERT_NE(styled, nullptr) << "no nested table";
        EXPECT_EQ(back.Sheet.ParaStyles()->Items(outer->ParaNo)->GetSpaceBefore(), 0) << "the outer table";
      }
      const TParaInfo* p = back.Sheet.ParaStyles()->Items(styled->ParaNo);
      EXPECT_EQ(p->Alignment, rvaCenter);
      EXPECT_EQ(back.Sheet.GetAsTwips(p->GetSpaceBefore()), marked ? 360 : 0);
      EXPECT_EQ(back.Sheet.GetAsTwips(p->GetSpaceAfter()), marked ? 120 : 0);
      if (c.Templates) {
        const TRVStyleTemplate* linked = back.Sheet.StyleTemplates()->FindItemById(p->StyleTemplateId);
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(UnicodeToUtf8(linked->GetName()), marked ? "heading 1" : "Normal");
      }
      // The text after the table keeps its own paragraph.
      EXPECT_EQ(back.ParaStyleOf(back.Doc.ItemCount() - 1)->GetSpaceBefore(), 0);
    }
  }
}

// The table's fill colour is the colour of every cell that has none of its own: written on each
// cell, it comes back cell by cell (a cell's own colour stays its own).
TEST(RTFWriteReadBack, TheTablesColourComesBackOnItsCells) {
  TWritten w;
  auto table = TRVTableItemInfo::CreateEx(1, 2, &w.Doc);
  for (int c = 0; c < 2; ++c) {
    table->GetCells(0, c)->Clear();
    table->GetCells(0, c)->AddNL(c ? u"own" : u"table's", 0, 0);
  }
  table->SetColor(rvtcColor, clYellow);
  table->GetCells(0, 1)->SetColor(clRed);
  w.Doc.AddItem(u"", std::move(table));
  const std::string rtf = w.Rtf();
  // Each row's definition is written before and after its cells.
  EXPECT_EQ(CountIn(rtf, "\\clcbpat"), 4) << rtf;

  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  TRVTableItemInfo* read = back.LastItem<TRVTableItemInfo>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ColorToRGB(read->GetCellColor(0, 0, true, false)), ColorToRGB(clYellow));
  EXPECT_EQ(ColorToRGB(read->GetCellColor(0, 1, true, false)), ColorToRGB(clRed));
}

// What the writer says of a side note's or text box's size and place comes back: a width
// relative to the page or to a margin, a fixed height or one that grows with the text, an
// alignment or an offset, and the fill.
TEST(RTFWriteReadBack, SizesAndPlacesOfBoxesComeBack) {
  struct TCase {
    const char* Name;
    bool Side;
    TRVBoxWidthType WidthType;
    int Width;
    TRVBoxHeightType HeightType;
    int Height;
    TRVHorizontalAnchor HAnchor;
    TRVFloatPositionKind HKind;
    TRVFloatHorizontalAlignment HAlign;
    int HOffset;
    TColor Fill;
  };
  const TCase cases[] = {
      {"a side note a fifth of the page wide", true, rvbwtRelPage, 20000, rvbhtAuto, 100, rvhanPage, rvfpkAlignment,
       rvfphalRight, 0, clWindow},
      {"a box a fifth of the page wide", false, rvbwtRelPage, 20000, rvbhtAuto, 100, rvhanMainTextArea, rvfpkAlignment,
       rvfphalCenter, 0, clNone},
      {"a box half the right margin wide and fixed high", false, rvbwtRelRightMargin, 50000, rvbhtAbsolute, 90,
       rvhanRightMargin, rvfpkAbsPosition, rvfphalLeft, 30, clYellow},
      {"a box of a fixed width a third of the text area high", false, rvbwtAbsolute, 150, rvbhtRelMainTextArea, 33300,
       rvhanPage, rvfpkPercentPosition, rvfphalLeft, 10000, clNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWritten w;
    w.Doc.AddNL(u"Before ", 0, 0);
    TRVSidenoteItemInfo* item = c.Side ? new TRVSidenoteItemInfo(&w.Doc) : new TRVTextBoxItemInfo(&w.Doc);
    item->SetSameAsPrev(/*Value=*/true);
    item->GetDocument()->AddNL(u"inside", 0, 0);
    TRVBoxProperties& b = item->BoxProperties;
    b.WidthType = c.WidthType;
    b.Width = c.Width;
    b.HeightType = c.HeightType;
    b.Height = c.Height;
    b.Background.Color = c.Fill;
    TRVBoxPosition& p = item->BoxPosition;
    p.HorizontalAnchor = c.HAnchor;
    p.HorizontalPositionKind = c.HKind;
    p.HorizontalAlignment = c.HAlign;
    p.HorizontalOffset = c.HOffset;
    p.VerticalAnchor = rvvanParagraph;
    p.VerticalPositionKind = rvfpkAbsPosition;
    p.VerticalOffset = 15;
    w.Doc.AddItem(u"", item);
    const std::string rtf = w.Rtf();

    TRTFDoc back;
    ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
    TRVSidenoteItemInfo* read = back.LastItem<TRVSidenoteItemInfo>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(dynamic_cast<TRVTextBoxItemInfo*>(read) == nullptr, c.Side);
    const TRVBoxProperties& rb = read->BoxProperties;
    EXPECT_EQ(rb.WidthType, c.WidthType);
    EXPECT_EQ(rb.Width, c.Width);
    EXPECT_EQ(rb.HeightType, c.HeightType);
    if (c.HeightType != rvbhtAuto) {
      EXPECT_EQ(rb.Height, c.Height);
    }
    if (c.Fill == clNone) {
      EXPECT_EQ(rb.Background.Color, clNone);
    } else {
      EXPECT_EQ(ColorToRGB(rb.Background.Color), ColorToRGB(c.Fill));
    }
    const TRVBoxPosition& rp = read->BoxPosition;
    EXPECT_EQ(rp.HorizontalAnchor, c.HAnchor);
    EXPECT_EQ(rp.HorizontalPositionKind, c.HKind);
    if (c.HKind == rvfpkAlignment) {
      EXPECT_EQ(rp.HorizontalAlignment, c.HAlign);
    } else {
      EXPECT_EQ(rp.HorizontalOffset, c.HOffset);
    }
    EXPECT_EQ(rp.VerticalAnchor, rvvanParagraph);
    EXPECT_EQ(rp.VerticalPositionKind, rvfpkAbsPosition);
    EXPECT_EQ(rp.VerticalOffset, 15);
  }
}

// A transparent bitmap written as PNG comes back with its transparent colour clear, and the save
// leaves the document's own bitmap as it was (its format, transparency and pixels).
TEST(RTFWriteReadBack, ATransparentBitmapComesBackTransparent) {
  TWritten w;
  w.Doc.GetRootProperties()->RTFOptions.Include(rvrtfPNGInsteadOfBitmap);
  auto made = std::make_unique<TBitmap>();
  made->SetPixelFormat(pf24bit);
  made->SetSize(2, 1);
  made->SetPixel(0, 0, static_cast<TColor>(0xFF00FF));
  made->SetPixel(1, 0, static_cast<TColor>(0xFF0000));
  made->SetTransparentColor(static_cast<TColor>(0xFF00FF));
  made->SetTransparent(true);
  const TBitmap* own = made.get();
  w.Doc.AddNL(u"before", 0, 0);
  w.Doc.AddItem(u"", std::make_unique<TRVGraphicItemInfo>(&w.Doc, std::move(made), rvvaBaseline));
  const std::string rtf = w.Rtf();
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  EXPECT_EQ(own->GetPixelFormat(), pf24bit);
  EXPECT_TRUE(own->GetTransparent());
  EXPECT_EQ(own->GetTransparentColor() & 0xFFFFFF, 0xFF00FF);
  EXPECT_EQ(own->GetPixel(0, 0), static_cast<TColor>(0xFF00FF));
  EXPECT_EQ(own->GetPixel(1, 0), static_cast<TColor>(0xFF0000));

  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  TRVGraphicItemInfo* read = back.LastItem<TRVGraphicItemInfo>();
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->GetImage(), nullptr);
  EXPECT_TRUE(read->GetImage()->GetTransparent());
  const TPixelImage px = read->GetImage()->ToPixels();
  ASSERT_EQ(px.Width, 2);
  ASSERT_EQ(px.Height, 1);
  EXPECT_EQ(px.At(0, 0) >> 24, 0u);
  EXPECT_EQ(px.At(1, 0), 0xFF0000FFu);
}
