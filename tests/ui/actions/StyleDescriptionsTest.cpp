// Formatting in words: the describers' sentences for the cases that matter (inherited and default
// bases, skipped defaults, underline details, empty parts never written, colours by name or RGB,
// tab leaders), a template's description with its preview, and the style inspector at the caret.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/RVStyleDescriptions.h"

namespace {

struct StyleDescriptions : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TRVAControlPanel Panel{nullptr};
  TRVStyle Sheet{nullptr};
  UnicodeString Text;
  void SetUp() override { Sheet.Units = rvstuTwips; }
};

TEST_F(StyleDescriptions, TextSentences) {
  TRVStyleTemplate* T = Sheet.StyleTemplates()->Add();
  TRVSTFontInfo* F = T->TextStyle();
  // Nothing defined, every property said: "inherited"; with only changes: the base alone.
  EXPECT_FALSE(DescribeTextProperties(F, {}, &Sheet, &Panel, Text, false));
  EXPECT_EQ(Text, u"inherited");
  EXPECT_FALSE(DescribeTextProperties(F, {rvfiFontName, rvfiSize, rvfiBold}, &Sheet, &Panel, Text, true));
  EXPECT_EQ(Text, u"default font");
  F->FontName = u"arial";  // the default compared without case
  EXPECT_FALSE(DescribeTextProperties(F, {rvfiFontName}, &Sheet, &Panel, Text, true));
  // Bold 12 points on top of a parent.
  F->SetSize(12);
  F->Style.Include(fsBold);
  EXPECT_TRUE(DescribeTextProperties(F, {rvfiSize, rvfiBold}, &Sheet, &Panel, Text, false));
  EXPECT_EQ(Text, u"+ 12\u00A0pt, bold");
  EXPECT_TRUE(DescribeTextProperties(F, {rvfiSize, rvfiItalic}, &Sheet, &Panel, Text, false));
  EXPECT_EQ(Text, u"+ 12\u00A0pt, not italic");
  // The underline's details go onto the underline's own item.
  F->Style.Include(fsUnderline);
  F->UnderlineType = rvutDotted;
  F->UnderlineColor = clNone;
  EXPECT_TRUE(
      DescribeTextProperties(F, {rvfiUnderline, rvfiUnderlineType, rvfiUnderlineColor}, &Sheet, &Panel, Text, true));
  EXPECT_EQ(Text, u"default font + underlined (dotted, color: same as text)");
}

TEST_F(StyleDescriptions, ColoursAndLengths) {
  EXPECT_EQ(DescribeColor(clWindow, u"x", &Panel), u"default background color");
  EXPECT_EQ(DescribeColor(clNone, u"none word", &Panel), u"none word");
  EXPECT_EQ(DescribeColor(clRed, u"x", &Panel), u"red");
  EXPECT_EQ(DescribeColor(RGB(1, 2, 3), u"x", &Panel), u"RGB(1,2,3)");
  TRVAControlPanel Farsi(nullptr);
  Farsi.SetLanguage(u"Farsi");  // a right-to-left language
  EXPECT_EQ(DescribeColor(RGB(1, 2, 3), u"x", &Farsi), u"RGB(1,2,3)\u200E");
  EXPECT_EQ(DescribeLength(1440, &Sheet, rvuPixels, &Panel), u"96\u00A0px");
  EXPECT_EQ(DescribeLength(30, &Sheet, rvuPoints, &Panel), u"1.5\u00A0pt");
}

// Numbers are told in the decimal separator of the panel's language, whatever the process locale.
TEST_F(StyleDescriptions, NumbersInTheInterfaceLanguagesSeparator) {
  TRVStyleTemplate* T = Sheet.StyleTemplates()->Add();
  TRVSTFontInfo* F = T->TextStyle();
  F->SizeDouble = 21;
  TParaInfo P(nullptr);
  P.Background()->Opacity = 12500;
  const struct {
    const char16_t* Language;
    char16_t Separator;
  } Cases[] = {{u"German", u','}, {u"French", u','}, {u"English (US)", u'.'}};
  for (const auto& c : Cases) {
    Panel.SetLanguage(c.Language);
    const UnicodeString sep(1, c.Separator);
    for (const char16_t process : {u'.', u','}) {
      SCOPED_TRACE(UnicodeToUtf8(c.Language) + " " + static_cast<char>(process));
      FormatSettings().DecimalSeparator = process;
      EXPECT_EQ(DescribeLength(30, &Sheet, rvuPoints, &Panel).substr(0, 3), u"1" + sep + u"5");
      DescribeTextProperties(F, {rvfiSize}, &Sheet, &Panel, Text, /*OnlyChanges=*/false);
      EXPECT_NE(Text.find(u"10" + sep + u"5"), UnicodeString::npos) << UnicodeToUtf8(Text);
      DescribeBorderAndBackground(&P, {rvpiBackground_Opacity}, &Sheet, &Panel, Text, /*OnlyChanges=*/false);
      EXPECT_NE(Text.find(u"12" + sep + u"5%"), UnicodeString::npos) << UnicodeToUtf8(Text);
    }
  }
  FormatSettings().DecimalSeparator = u'.';
}

TEST_F(StyleDescriptions, ParagraphAndBorderSentences) {
  TParaInfo P(nullptr);
  // Only the padding of the background in the set, all zero: no empty parentheses.
  const TRVParaInfoProperties Padding{rvpiBackground_BO_Left, rvpiBackground_BO_Top, rvpiBackground_BO_Right,
                                      rvpiBackground_BO_Bottom};
  EXPECT_FALSE(DescribeBorderAndBackground(&P, Padding, &Sheet, &Panel, Text, true));
  EXPECT_EQ(Text, u"default paragraph");
  EXPECT_TRUE(DescribeBorderAndBackground(&P, Padding, &Sheet, &Panel, Text, false));
  EXPECT_EQ(Text, u"+ background (padding: left:0\u00A0px top:0\u00A0px right:0\u00A0px bottom:0\u00A0px)");
  P.Border()->Style = rvbDouble;
  EXPECT_TRUE(DescribeBorderAndBackground(&P, {rvpiBorder_Style, rvpiBorder_Color}, &Sheet, &Panel, Text, true));
  EXPECT_EQ(Text, u"default paragraph + border (style: double)");

  P.Alignment = rvaCenter;
  P.Options.Include(rvpaoKeepWithNext);
  TRVTabInfo* Tab = P.Tabs()->Add();
  Tab->SetPosition(720);
  Tab->Align = rvtaRight;
  Tab->Leader = u".";
  EXPECT_TRUE(DescribeParagraphProperties(&P, {rvpiAlignment, rvpiKeepWithNext, rvpiKeepLinesTogether, rvpiTabs},
                                          &Sheet, &Panel, Text, true));
  EXPECT_EQ(Text,
            u"default paragraph + centered, keep with next paragraph, tabs (48\u00A0px align: right leader: \".\")");
}

struct TemplateDescription : StyleDescriptions {
  TPanel Host{nullptr};
  TRVStyle ViewerSheet{nullptr};
  TViroZere Viewer{nullptr};
  void SetUp() override {
    StyleDescriptions::SetUp();
    ViewerSheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    for (int i = 0; i < 6; ++i) ViewerSheet.TextStyles()->Add();
    for (int i = 0; i < 3; ++i) ViewerSheet.ParaStyles()->Add();
    Viewer.SetParent(&Host);
    Viewer.SetStyle(&ViewerSheet);
  }
  std::u16string ViewerText() {
    std::u16string s;
    for (int i = 0; i < Viewer.GetItemCount(); ++i)
      if (Viewer.GetItemStyle(i) >= 0) s += Viewer.GetRVData()->GetItemTextW(i);
    return s;
  }
};

TEST_F(TemplateDescription, AParagraphTemplateWithoutParentAndItsPreview) {
  TRVStyleTemplate* T = Sheet.StyleTemplates()->Add();
  T->SetName(u"Mine");
  T->SetKind(rvstkPara);
  DescribeStyleTemplate(T, &Sheet, &Viewer, &Panel, /*ShowLinks=*/true, -1, -1, -1, -1, nullptr);
  const std::u16string s = ViewerText();
  EXPECT_NE(s.find(u"Font: default font [Edit]"), std::u16string::npos) << UnicodeString(s).size();
  EXPECT_NE(s.find(u"Paragraph: default paragraph [Edit]"), std::u16string::npos);
  EXPECT_NE(s.find(u"Border and background:  default paragraph [Edit]"), std::u16string::npos);
  // A heading 1 template: the sample paragraph style takes its formatting, links to reset appear.
  TRVStyleTemplate* H = Sheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnHeadingN, 1, H, nullptr, nullptr, nullptr, &Sheet);
  Viewer.Clear();
  DescribeStyleTemplate(H, &Sheet, &Viewer, &Panel, true, -1, -1, -1, -1, nullptr);
  EXPECT_NE(ViewerText().find(u"16\u00A0pt, bold [Edit | Reset]"), std::u16string::npos);
  EXPECT_EQ(ViewerSheet.ParaStyles()->Items(2)->OutlineLevel, 1);
  EXPECT_TRUE(ViewerSheet.TextStyles()->Items(4)->Style.Contains(fsBold));
  // A text template shows the sample text between markers.
  TRVStyleTemplate* Strong = Sheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnStrong, -1, Strong, nullptr, nullptr, nullptr, &Sheet);
  Viewer.Clear();
  DescribeStyleTemplate(Strong, &Sheet, &Viewer, &Panel, false, -1, -1, -1, -1, nullptr);
  EXPECT_NE(ViewerText().find(u">>>   Sample text   <<<"), std::u16string::npos);
  EXPECT_EQ(ViewerText().find(u"Paragraph:"), std::u16string::npos);
}

TEST_F(TemplateDescription, InspectorNamesTheCaretsTemplates) {
  TRVStyle DocSheet(nullptr);
  DocSheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TViroZereEdit Editor(nullptr);
  Editor.SetParent(&Host);
  Editor.SetStyle(&DocSheet);
  Editor.SetUseStyleTemplates(true);
  TRVStyleTemplate* Normal = DocSheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnNormal, -1, Normal, nullptr, nullptr, nullptr, &DocSheet);
  TRVStyleTemplate* H = DocSheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnHeadingN, 2, H, nullptr, nullptr, nullptr, &DocSheet);
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SetSelectionBounds(0, 0, 0, 0);
  Editor.ApplyStyleTemplate(DocSheet.StyleTemplates()->FindById(H->GetId()), /*Recursive=*/true);
  FillStyleInspectorInfo(&Editor, &Viewer, nullptr, &Panel, -1, -1);
  const std::u16string s = ViewerText();
  EXPECT_EQ(s.find(u"Paragraph"), 0u);
  EXPECT_NE(s.find(u"Style: Heading 2"), std::u16string::npos);
  EXPECT_NE(s.find(u"Font"), std::u16string::npos);
  EXPECT_EQ(Viewer.GetColor(), clInfoBk);
}

}  // namespace
