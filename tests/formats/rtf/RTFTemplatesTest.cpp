// The RTF builder's style templates: the RTF style sheet as templates on a load, their merge on an
// insertion, the links of new styles, and the header and footer checks that come first.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "RTFDocTestUtil.h"
#include "engine/styles/StyleTemplate.h"
#include "support/RTFSample.h"

namespace {

const char* const Sheet =
    "{\\stylesheet{\\s0\\fs28 Normal;}{\\s1\\sbasedon0\\snext0\\b\\fs32 heading 1;}"
    "{\\*\\cs10\\additive Default Paragraph Font;}{\\*\\cs11\\additive\\i Emphasis;}"
    "{\\*\\cs12\\slink13\\ul Linked Char;}{\\s13\\slink12\\qc Linked;}{\\*\\cs14\\sbasedon13\\b Under Linked;}"
    "{\\*\\cs15\\f1\\fs24 Plain Char;}}";

std::string TemplateRtf(const std::string& Body, const char* StyleSheet = Sheet) {
  return std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}") + StyleSheet + Body + "}";
}

struct TTemplateDoc : TRTFDoc {
  TTemplateDoc() { Doc.GetRootProperties()->UseStyleTemplates = true; }
  TRVStyleTemplateCollection* Templates() { return Sheet.StyleTemplates(); }
  TRVStyleTemplate* Named(const char16_t* Name) { return Templates()->FindItemByName(Name); }
};

}  // namespace

TEST(RTFTemplates, LoadReplacesTemplatesWithTheStyleSheet) {
  TTemplateDoc d;
  d.Templates()->Add()->SetName(u"Old");
  ASSERT_EQ(d.Read(TemplateRtf("")), rtf_ec_OK);
  EXPECT_EQ(d.Named(u"Old"), nullptr);
  EXPECT_EQ(d.Named(u"Default Paragraph Font"), nullptr);
  EXPECT_EQ(d.Named(u"Linked Char"), nullptr);  // a character style of a paragraph style
  ASSERT_NE(d.Named(u"Normal"), nullptr);
  ASSERT_NE(d.Named(u"heading 1"), nullptr);
  EXPECT_EQ(d.Named(u"heading 1")->GetParent(), d.Named(u"Normal"));
  EXPECT_EQ(d.Named(u"heading 1")->GetNext(), d.Named(u"Normal"));
  EXPECT_EQ(d.Named(u"Emphasis")->GetKind(), rvstkText);
  EXPECT_EQ(d.Named(u"Linked")->GetKind(), rvstkParaText);
  // Based on a paragraph-and-text template, a character style becomes one too.
  EXPECT_EQ(d.Named(u"Under Linked")->GetKind(), rvstkParaText);
  // A 12-point Times New Roman character style sets neither size nor font.
  EXPECT_FALSE(d.Named(u"Plain Char")->ValidTextProperties.Contains(rvfiSize));
  EXPECT_FALSE(d.Named(u"Plain Char")->ValidTextProperties.Contains(rvfiFontName));
  EXPECT_TRUE(d.Named(u"heading 1")->ValidTextProperties.Contains(rvfiBold));
  // One text and one paragraph style remain, formatted from "Normal".
  EXPECT_EQ(d.Sheet.TextStyles()->Count(), 1);
  EXPECT_EQ(d.Sheet.ParaStyles()->Count(), 1);
  EXPECT_EQ(d.Sheet.TextStyles()->Items(0)->SizeDouble, 28);
  EXPECT_EQ(d.Sheet.ParaStyles()->Items(0)->StyleTemplateId, d.Named(u"Normal")->GetId());
}

TEST(RTFTemplates, TextAndParagraphsLinkToTheirTemplates) {
  TTemplateDoc d;
  ASSERT_EQ(d.Read(TemplateRtf("\\pard\\s1\\b\\fs32 Head\\par\\pard\\s13\\qc{\\cs12\\ul x}{\\cs11\\i y}\\par")),
            rtf_ec_OK);
  ASSERT_EQ(d.Doc.ItemCount(), 3);
  EXPECT_EQ(d.ParaStyleOf(0)->StyleTemplateId, d.Named(u"heading 1")->GetId());
  EXPECT_EQ(d.TextStyleOf(0)->ParaStyleTemplateId, d.Named(u"heading 1")->GetId());
  // Text in the character style of a paragraph style links to the paragraph style's template.
  EXPECT_EQ(d.TextStyleOf(1)->StyleTemplateId, d.Named(u"Linked")->GetId());
  EXPECT_EQ(d.TextStyleOf(2)->StyleTemplateId, d.Named(u"Emphasis")->GetId());
}

// A formatting met again takes the style found for it the first time only where its links are the
// same: in paragraphs of other templates, and inside a character style, the same bold 16 points
// link to those templates, on a load and on an insertion alike.
TEST(RTFTemplates, TheSameFormattingInOtherParagraphTemplatesLinksToThem) {
  std::string body;
  for (int round = 0; round < 3; ++round)
    for (const char* para : {"\\s0", "\\s1", "\\s13\\qc", "\\s0"})
      body += std::string("\\pard") + para + "{\\b\\fs32 a}{\\cs11\\i\\b\\fs32 e}\\par\n";
  for (const bool insertion : {false, true}) {
    SCOPED_TRACE(insertion ? "insertion" : "load");
    TTemplateDoc d;
    if (insertion) {
      d.Templates()->Add()->SetName(u"Normal");
      d.Doc.AddNL(u"there", 0, 0);
    }
    ASSERT_EQ(d.Read(TemplateRtf(body)), rtf_ec_OK);
    const int first = insertion ? 1 : 0;
    ASSERT_EQ(d.Doc.ItemCount(), first + 3 * 4 * 2);
    TRVStyleTemplate* emphasis = d.Named(u"Emphasis");
    ASSERT_NE(emphasis, nullptr);
    for (int i = first; i < d.Doc.ItemCount(); ++i) {
      SCOPED_TRACE(i);
      const bool emphasised = d.Doc.GetItemText(i) == u"e";
      EXPECT_EQ(d.TextStyleOf(i)->ParaStyleTemplateId, d.ParaStyleOf(i)->StyleTemplateId);
      EXPECT_EQ(d.TextStyleOf(i)->StyleTemplateId == emphasis->GetId(), emphasised);
      EXPECT_EQ(d.TextStyleOf(i)->Style.Contains(fsItalic), emphasised);
      // The same run in the same kind of paragraph a round later: the same style.
      if (i >= first + 8) {
        EXPECT_EQ(d.Doc.GetItem(i)->StyleNo, d.Doc.GetItem(i - 8)->StyleNo);
      }
    }
    // The first and the last paragraph of a round share their template, the others do not.
    EXPECT_EQ(d.Doc.GetItem(first)->StyleNo, d.Doc.GetItem(first + 6)->StyleNo);
    EXPECT_NE(d.Doc.GetItem(first)->StyleNo, d.Doc.GetItem(first + 2)->StyleNo);
  }
}

namespace {

// A comparer that changes nothing; with it the reader asks the sheet's own search for each run.
struct TSheetSearch : TRVRTFStyleComparer {
  bool AreMatched(TFontInfo*, TRVRTFCharProperties*) override { return true; }
  int SimilarityValue(TFontInfo*, TRVRTFCharProperties*) override { return 0; }
  void AssignFromRTF(TFontInfo*, TRVRTFCharProperties*) override {}
};

// Paragraphs of every property a paragraph style takes from them, each kind met again after other
// ones (the larger spacing between paragraphs takes what the paragraph above leaves), in a list and
// after a table.
std::string ParagraphKindsRtf() {
  const char* kinds[] = {"\\s0",
                         "\\s0\\tx720",
                         "\\s0\\tx1440",
                         "\\s0\\tqr\\tx1440",
                         "\\s0\\tldot\\tx1440",
                         "\\s0\\brdrt\\brdrs\\brdrw10",
                         "\\s0\\brdrb\\brdrs\\brdrw10",
                         "\\s0\\brdrb\\brdrs\\brdrw20\\brsp40",
                         "\\s0\\brdrb\\brdrdb\\brdrw10\\brdrcf1",
                         "\\s0\\sb120\\sa240",
                         "\\s0\\sb240",
                         "\\s0\\sa480",
                         "\\s1",
                         "\\s13\\qc",
                         "\\s0\\keepn",
                         "\\s0\\keep",
                         "\\s0\\nowidctlpar",
                         "\\s0\\sl-300\\slmult0",
                         "\\s0\\sl360\\slmult1",
                         "\\s0\\cbpat2",
                         "\\s0\\outlinelevel1",
                         "\\s0\\rtlpar",
                         "\\s0\\fi-360\\li720\\ls1\\ilvl0",
                         "\\s0\\fi-360\\li1440\\ls1\\ilvl1",
                         "\\s0\\qj",
                         "\\s0\\li567\\ri283"};
  const int n = static_cast<int>(std::size(kinds));
  std::string body;
  for (int round = 0; round < 4; ++round) {
    for (int k = 0; k < n; ++k)
      body += std::string("\\pard\\plain") + kinds[(k * 7 + round * 5) % n] + " p" + std::to_string(k) + "\\par\n";
    body += "\\trowd\\cellx2000\\pard\\intbl\\sa200 c\\cell\\row\n";
  }
  return std::string(
             "{\\rtf1\\ansi\\htmautsp{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
             "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
             "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4"
             "\\levelstartat1{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}\\fi-360\\li1440}\\listid7}}"
             "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}") +
         Sheet + body + "}";
}

}  // namespace

// The styles a read keeps for the formattings and paragraphs it met, and finds among thousands by
// what they share, are those the sheet's search finds run by run and paragraph by paragraph: the
// same sheet and the same styles for every item, on a load and on an insertion into a document
// whose styles are there before.
TEST(RTFTemplates, RunsTakeTheStylesTheSheetsSearchFinds) {
  const std::string sample = GenerateRTFSample({.Seed = 3, .Pages = 4, .Pictures = false});
  for (const bool insertion : {false, true})
    for (const auto& [docName, rtf] : {std::pair<const char*, std::string>{"suite", SuiteShapedRtf()},
                                       {"sample", sample},
                                       {"paragraphs", ParagraphKindsRtf()}}) {
      SCOPED_TRACE(std::string(insertion ? "insertion, " : "load, ") + docName);
      TTemplateDoc kept, searched;
      searched.Props.SetStyleComparer(std::make_unique<TSheetSearch>());
      for (TTemplateDoc* d : {&kept, &searched}) {
        if (insertion) {
          d->Templates()->Add()->SetName(u"Normal");
          TFontInfo* georgia = d->Sheet.TextStyles()->Add();
          georgia->FontName = u"Georgia";
          georgia->Style.Include(fsItalic);
          d->Doc.AddNL(u"there", 0, 0);
        }
        ASSERT_EQ(d->Read(rtf, insertion), rtf_ec_OK);
      }
      TFontInfos* a = kept.Sheet.TextStyles();
      TFontInfos* b = searched.Sheet.TextStyles();
      ASSERT_EQ(a->Count(), b->Count());
      // Template ids differ from sheet to sheet; their names must not.
      auto name = [](TTemplateDoc& d, TRVStyleTemplateId Id) {
        TRVStyleTemplate* t = d.Templates()->FindItemById(Id);
        return t ? t->GetName() : TRVStyleTemplateName();
      };
      for (int i = 0; i < a->Count(); ++i) {
        SCOPED_TRACE(i);
        TFontInfo same(nullptr);
        same.Assign(b->Items(i));
        same.StyleTemplateId = a->Items(i)->StyleTemplateId;
        same.ParaStyleTemplateId = a->Items(i)->ParaStyleTemplateId;
        EXPECT_TRUE(a->Items(i)->IsEqual(&same, {}));
        EXPECT_EQ(name(kept, a->Items(i)->StyleTemplateId), name(searched, b->Items(i)->StyleTemplateId));
        EXPECT_EQ(name(kept, a->Items(i)->ParaStyleTemplateId), name(searched, b->Items(i)->ParaStyleTemplateId));
      }
      TParaInfos* pa = kept.Sheet.ParaStyles();
      TParaInfos* pb = searched.Sheet.ParaStyles();
      ASSERT_EQ(pa->Count(), pb->Count());
      for (int i = 0; i < pa->Count(); ++i) {
        SCOPED_TRACE(i);
        TParaInfo same(nullptr);
        same.Assign(pb->Items(i));
        same.StyleTemplateId = pa->Items(i)->StyleTemplateId;
        EXPECT_TRUE(pa->Items(i)->IsEqual(&same, {}));
        EXPECT_EQ(name(kept, pa->Items(i)->StyleTemplateId), name(searched, pb->Items(i)->StyleTemplateId));
      }
      ASSERT_EQ(kept.Doc.ItemCount(), searched.Doc.ItemCount());
      ASSERT_GT(kept.Doc.ItemCount(), 100);
      for (int i = 0; i < kept.Doc.ItemCount(); ++i) {
        EXPECT_EQ(kept.Doc.GetItem(i)->StyleNo, searched.Doc.GetItem(i)->StyleNo) << "item " << i;
        EXPECT_EQ(kept.Doc.GetItem(i)->ParaNo, searched.Doc.GetItem(i)->ParaNo) << "item " << i;
      }
    }
}

// A read adds a style only where none of the sheet is the same, and each run and paragraph takes
// the first that is: no style the read added has an equal before it, with style templates and
// without, on a load and on an insertion.
TEST(RTFTemplates, ParagraphsAndRunsTakeTheFirstStyleOfTheSheetThatIsTheSame) {
  const std::pair<const char*, std::string> files[] = {
      {"suite", SuiteShapedRtf()}, {"sample", GenerateRTFSample({.Seed = 5, .Pages = 4, .Pictures = false})}};
  for (const bool templates : {true, false})
    for (const bool insertion : {false, true})
      for (const auto& [name, rtf] : files) {
        SCOPED_TRACE(std::string(templates ? "templates, " : "") + (insertion ? "insertion, " : "load, ") + name);
        TTemplateDoc d;
        d.Doc.GetRootProperties()->UseStyleTemplates = templates;
        if (insertion) {
          if (templates) d.Templates()->Add()->SetName(u"Normal");
          d.Sheet.ParaStyles()->Add()->LeftIndent = 567;
          d.Sheet.TextStyles()->Add()->FontName = u"Georgia";
          d.Doc.AddNL(u"there", d.Sheet.TextStyles()->Count() - 1, d.Sheet.ParaStyles()->Count() - 1);
        }
        // A load with templates makes the sheet anew; otherwise the styles there before stay.
        const bool anew = templates && !insertion;
        const int parasBefore = anew ? 0 : d.Sheet.ParaStyles()->Count();
        const int textsBefore = anew ? 0 : d.Sheet.TextStyles()->Count();
        ASSERT_EQ(d.Read(rtf, insertion), rtf_ec_OK);
        TParaInfos* styles = d.Sheet.ParaStyles();
        ASSERT_GT(styles->Count(), parasBefore + 3);
        for (int i = parasBefore; i < styles->Count(); ++i) {
          SCOPED_TRACE(i);
          EXPECT_EQ(styles->FindSuchStyle(0, styles->Items(i), AllParaStyleProperties), i);
        }
        TFontInfos* texts = d.Sheet.TextStyles();
        ASSERT_GT(texts->Count(), textsBefore + 3);
        for (int i = textsBefore; i < texts->Count(); ++i) {
          SCOPED_TRACE(i);
          EXPECT_EQ(texts->FindSuchStyle(0, texts->Items(i), AllTextStyleProperties), i);
        }
        ASSERT_GT(d.Doc.ItemCount(), 50);
        for (int i = 0; i < d.Doc.ItemCount(); ++i) {
          const int no = d.Doc.GetItem(i)->ParaNo;
          ASSERT_GE(no, 0);
          ASSERT_LT(no, styles->Count());
        }
      }
}

TEST(RTFTemplates, WithoutStyleSheetParagraphsLinkToNormal) {
  TTemplateDoc d;
  TRVStyleTemplate* normal = d.Templates()->Add();
  normal->SetName(u"Normal");
  ASSERT_EQ(d.Read("{\\rtf1\\ansi x\\par}"), rtf_ec_OK);
  EXPECT_EQ(d.ParaStyleOf(0)->StyleTemplateId, normal->GetId());
}

TEST(RTFTemplates, InsertionMergesByNameAndRefusesASecondStyleSheet) {
  TTemplateDoc d;
  d.Doc.AddNL(u"there", 0, 0);
  TRVStyleTemplate* mine = d.Templates()->Add();
  mine->SetName(u"Normal");
  const int count = d.Templates()->Count();
  ASSERT_EQ(d.Read(TemplateRtf("x\\par")), rtf_ec_OK);
  EXPECT_EQ(d.Named(u"Normal"), mine);
  EXPECT_GT(d.Templates()->Count(), count);
  EXPECT_NE(d.Named(u"heading 1"), nullptr);
  EXPECT_EQ(d.Read(TemplateRtf(std::string(Sheet) + "y\\par")), rtf_ec_Exception);
}

TEST(RTFTemplates, HeadersAndFootersAreAllCheckedBeforeAnyIsCleared) {
  TTemplateDoc d;
  TRVPlainRootData shared(&d.Sheet);
  shared.GetRootProperties()->UseStyleTemplates = true;
  shared.AddNL(u"kept", 0, 0);
  TRVStyle otherSheet(nullptr);
  TRVPlainRootData other(&otherSheet);
  other.GetRootProperties()->UseStyleTemplates = true;
  other.AddNL(u"kept too", 0, 0);
  d.Doc.GetRootProperties()->SetHeader(&shared, rvhftNormal);
  d.Doc.GetRootProperties()->SetFooter(&other, rvhftNormal);
  EXPECT_EQ(d.Read(TemplateRtf("x\\par")), rtf_ec_Exception);
  EXPECT_EQ(TRTFDoc::TextOf(shared), u"kept");
  EXPECT_EQ(TRTFDoc::TextOf(other), u"kept too");
  EXPECT_EQ(d.Doc.ItemCount(), 0);
  // Once the footer shares the templates too, the read goes on and clears both.
  d.Doc.GetRootProperties()->SetFooter(nullptr, rvhftNormal);
  EXPECT_EQ(d.Read(TemplateRtf("x\\par")), rtf_ec_OK);
  EXPECT_EQ(shared.ItemCount(), 0);
  d.Doc.GetRootProperties()->SetHeader(nullptr, rvhftNormal);
}
