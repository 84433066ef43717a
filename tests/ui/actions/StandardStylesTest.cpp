// The standard style templates: which names are standard, their names in the interface language,
// the templates made with their initial formatting (or copied from another collection), and the
// lists of templates offered as parents.
#include <gtest/gtest.h>

#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVStandardStyles.h"

namespace {

struct StandardStyles : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TRVStyle Sheet{nullptr};
  TRVStyleTemplateCollection* Templates() { return Sheet.StyleTemplates(); }
  // Level counts only for headings; -1 stands for no level. The collection owns the returned
  // template.
  TRVStyleTemplate* Add(TRVStandardStyle S, int Level = -1, TRVStyleTemplateCollection* Source = nullptr) {
    TRVStyleTemplate* T = Templates()->Add();
    InitStandardStyleTemplate(S, Level, T, nullptr, Source, nullptr, &Sheet);
    return T;
  }
};

// Level is reported for rejected names too: it is the last character when that is a digit,
// otherwise -1. "Normal 2" is therefore not standard and still gives 2.
TEST_F(StandardStyles, RecognisesOnlyTheStoredForms) {
  struct Case {
    const char16_t* Name;
    bool Standard;
    TRVStandardStyle Style;
    int Level;
  } Cases[] = {
      {u"Normal", true, rvssnNormal, -1},
      {u"heading 1", true, rvssnHeadingN, 1},
      {u"heading 9", true, rvssnHeadingN, 9},
      {u"heading 10", false, rvssnNormal, 0},  // the last character is 0
      {u"heading 0", false, rvssnNormal, 0},
      {u"Heading 1", false, rvssnNormal, 1},    // the stored form is lower case
      {u"heading %d", false, rvssnNormal, -1},  // the format itself
      {u"Normal 2", false, rvssnNormal, 2},
      {u"normal", false, rvssnNormal, -1},
      {u"footnote text", true, rvssnFootnoteText, -1},
      {u"Sidenote Reference", true, rvssnSidenoteReference, -1},
      {u"Title\u00e9", false, rvssnNormal, -1},
      {u"", false, rvssnNormal, -1},
  };
  for (const Case& c : Cases) {
    TRVStandardStyle Style = rvssnNormal;
    // No case expects 99, so a parser that left Level untouched on failure would be caught.
    int Level = 99;
    EXPECT_EQ(ParseStandardStyleName(c.Name, Style, Level), c.Standard) << UnicodeToUtf8(c.Name);
    EXPECT_EQ(Level, c.Level) << UnicodeToUtf8(c.Name);
    // For rejected names the Style column is only a filler and is not compared.
    if (c.Standard) {
      EXPECT_EQ(Style, c.Style) << UnicodeToUtf8(c.Name);
    }
  }
}

TEST_F(StandardStyles, DisplayNamesFollowThePanelsLanguage) {
  TRVAControlPanel Panel(nullptr);
  EXPECT_EQ(GetStyleTemplateDisplayName(u"heading 2", false, &Panel), u"Heading 2");
  // The flag adds the suffix to standard names only; "My style" below comes back unchanged
  // although it is set.
  EXPECT_EQ(GetStyleTemplateDisplayName(u"footer", true, &Panel), u"Footer (Standard)");
  EXPECT_EQ(GetStyleTemplateDisplayName(u"My style", true, &Panel), u"My style");
  Panel.SetLanguage(u"Russian");
  EXPECT_EQ(GetStyleTemplateDisplayName(u"heading 3", false, &Panel), u"Заголовок 3");
}

TEST_F(StandardStyles, HeadingsTakeNormalAsParentAndNextOnlyWhenItExists) {
  // The collection is still empty, so there is no Normal to attach to and both links stay null.
  TRVStyleTemplate* Lonely = Add(rvssnHeadingN, 2);
  EXPECT_EQ(Lonely->GetName(), u"heading 2");
  EXPECT_EQ(Lonely->GetParent(), nullptr);
  EXPECT_EQ(Lonely->GetNext(), nullptr);
  EXPECT_EQ(Lonely->TextStyle()->GetSize(), 14);
  EXPECT_TRUE(Lonely->TextStyle()->Style.Contains(fsItalic));
  // A value and its entry in the valid set go together: the set tells which properties the
  // template defines itself, so both are checked.
  EXPECT_TRUE(Lonely->ValidTextProperties.Contains(rvfiItalic));
  EXPECT_EQ(Lonely->ParaStyle()->OutlineLevel, 2);
  EXPECT_TRUE(Lonely->ParaStyle()->Options.Contains(rvpaoKeepWithNext));

  TRVStyleTemplate* Normal = Add(rvssnNormal);
  ASSERT_EQ(Templates()->NormalStyleTemplate(), Normal);
  // Made after Normal, this heading gets it both as parent and as the style of the next paragraph.
  TRVStyleTemplate* H1 = Add(rvssnHeadingN, 1);
  EXPECT_EQ(H1->GetParent(), Normal);
  EXPECT_EQ(H1->GetNext(), Normal);
  // No Spacing and text-only templates stay without a parent.
  EXPECT_EQ(Add(rvssnNoSpacing)->GetParent(), nullptr);
  EXPECT_EQ(Add(rvssnStrong)->GetParent(), nullptr);
  EXPECT_EQ(Add(rvssnQuote)->GetParent(), Normal);
}

TEST_F(StandardStyles, LengthsAreInTheSheetsUnits) {
  Sheet.Units = rvstuTwips;
  TRVStyleTemplate* Twips = Add(rvssnNormalIndent);
  // 360 twips are 18 points, at 20 twips to the point.
  EXPECT_EQ(Twips->ParaStyle()->LeftIndent, 360);
  EXPECT_TRUE(Twips->ValidParaProperties.Contains(rvpiLeftIndent));
  TRVStyle Pixels(nullptr);
  Pixels.Units = rvstuPixels;
  TRVStyleTemplate* T = Pixels.StyleTemplates()->Add();
  // Add always passes Sheet, so the pixel sheet needs a direct call; the last argument decides the
  // units of the lengths.
  InitStandardStyleTemplate(rvssnNormalIndent, -1, T, nullptr, nullptr, nullptr, &Pixels);
  EXPECT_EQ(T->ParaStyle()->LeftIndent, TRVStyle::TwipsToUnitsEx(360, rvstuPixels));
  // Guards the comparison above, which would also hold if the conversion gave zero on both sides.
  EXPECT_GT(T->ParaStyle()->LeftIndent, 0);
  // Block text: indents, spacing, a single border with its offsets.
  TRVStyleTemplate* Block = Add(rvssnBlockText);
  EXPECT_EQ(Block->ParaStyle()->GetSpaceBefore(), 120);
  EXPECT_EQ(Block->ParaStyle()->Border()->Style, rvbSingle);
  EXPECT_EQ(Block->ParaStyle()->Border()->BorderOffsets()->Left, 60);
  EXPECT_TRUE(Block->ValidParaProperties.Contains(rvpiBorder_BO_Bottom));
}

TEST_F(StandardStyles, ASourceTemplateIsCopiedAndStillAttachedToNormal) {
  TRVStyle Source(nullptr);
  Source.Units = rvstuPixels;
  TRVStyleTemplate* Title = Source.StyleTemplates()->Add();
  Title->SetName(u"Title");
  Title->TextStyle()->SetSize(33);
  // Size and indent are entered in the valid sets, which marks them as defined by this template.
  Title->ValidTextProperties.Include(rvfiSize);
  Title->ParaStyle()->LeftIndent = 10;
  Title->ValidParaProperties.Include(rvpiLeftIndent);

  Sheet.Units = rvstuTwips;  // the default panel works in pixels: 10 pixels become 150 twips
  // Normal has to come before the copy, or the copy would find no parent.
  TRVStyleTemplate* Normal = Add(rvssnNormal);
  TRVStyleTemplate* Copy = Add(rvssnTitle, -1, Source.StyleTemplates());
  EXPECT_EQ(Copy->TextStyle()->GetSize(), 33);
  // At 96 pixels and 1440 twips to the inch a pixel is 15 twips, so 10 pixels give 150.
  EXPECT_EQ(Copy->ParaStyle()->LeftIndent, 150);
  EXPECT_NE(Copy->ParaStyle()->Alignment, rvaCenter);  // not the table's values
  // The source title has no parent, so this link is made in the target collection after the copy.
  EXPECT_EQ(Copy->GetParent(), Normal);
  EXPECT_EQ(Sheet.Units, rvstuTwips);
}

TEST_F(StandardStyles, ExistingStylesAndParentListsWithoutCircles) {
  TRVStyleTemplate* Normal = Add(rvssnNormal);
  TRVStyleTemplate* H1 = Add(rvssnHeadingN, 1);
  Add(rvssnHeadingN, 3);
  TRVStyleTemplate* Own = Templates()->Add();
  Own->SetName(u"Own");
  // The parent is linked by id, which makes "Own" a descendant of heading 1 and so unfit to be its
  // parent.
  Own->SetParentId(H1->GetId());
  TRVStyleTemplate* Other = Templates()->Add();
  Other->SetName(u"Other");
  Add(rvssnStrong);

  // All headings share one entry in Styles; HeadingLevels tells which of them exist, here 1 and 3
  // but not 2.
  const TRVExistingStandardStyles E = GetExistingStandardStyles(Templates());
  EXPECT_TRUE(E.Styles.Contains(rvssnNormal));
  EXPECT_TRUE(E.Styles.Contains(rvssnHeadingN));
  EXPECT_FALSE(E.Styles.Contains(rvssnTitle));
  EXPECT_TRUE(E.HeadingLevels.Contains(1));
  EXPECT_FALSE(E.HeadingLevels.Contains(2));
  EXPECT_TRUE(E.HeadingLevels.Contains(3));

  TRVAControlPanel Panel(nullptr);
  TStringList List;
  // Parents for heading 1: neither itself nor "Own" (based on it), no text-only template.
  FillStyleTemplateList(Templates(), &List, /*WithObjects=*/true, &Panel, H1, {rvstkPara, rvstkParaText});
  // Of six templates three remain: heading 1, "Own" and the text-only Strong are left out.
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List[0], u"Normal (Standard)");
  EXPECT_EQ(List[1], u"Heading 3 (Standard)");
  EXPECT_EQ(List[2], u"Other");
  EXPECT_EQ(IndexOfStyleTemplate(&List, Normal), 0);
  // A template that is not in the list gives -1.
  EXPECT_EQ(IndexOfStyleTemplate(&List, Own), -1);
  FillStyleTemplateList(Templates(), &List, /*WithObjects=*/false, &Panel, nullptr, {rvstkText});
  // The same list is filled again and holds one entry, not four, so a fill replaces the old
  // content. With no template to exclude, the kind alone selects Strong.
  ASSERT_EQ(List.Count(), 1);
  // Without objects an entry carries only its name, and the template cannot be reached through the
  // list.
  EXPECT_EQ(List.GetObject(0), nullptr);
}

}  // namespace
