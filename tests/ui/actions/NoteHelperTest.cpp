// The note commands' helper: a reference is superscript (protected from automatic switching) or
// shaped by the named reference template; a new note's text takes the helper's font in paragraph
// style 0, or the named note-text template for its paragraph and text. Each style is made once.
#include <gtest/gtest.h>

#include "engine/styles/StyleTemplate.h"
#include "platform/graphics/Graphics.h"
#include "support/EditorTestFixture.h"
#include "ui/actions/RVANoteHelper.h"
#include "ui/actions/RVStandardStyles.h"

namespace {

using NoteHelper = EditorCommandFixture;

// Each lookup runs twice against the same style sheet, so an equal number on the second call
// proves that a matching style is searched for before one is added. The first three checks pin
// down the font a fresh helper starts with, Arial 10, which the second test falls back on.
TEST_F(NoteHelper, WithoutTemplatesAReferenceIsSuperscriptAndTheTextTakesTheFont) {
  TrvActionNoteHelper H;
  EXPECT_EQ(H.GetFont().GetName(), u"Arial");
  EXPECT_EQ(H.GetFont().GetSize(), 10);
  H.RefStyleTemplateName = u"footnote reference";  // ignored without style templates
  const int Ref = H.GetNoteRefStyleNo(&Editor, 0);
  TFontInfo* R = Sheet.TextStyles()->Items(Ref);
  EXPECT_EQ(R->SubSuperScriptType, rvsssSuperScript);
  EXPECT_EQ(R->Protection, TRVProtectOptions{rvprDoNotAutoSwitch});
  EXPECT_EQ(R->FontName, Sheet.TextStyles()->Items(0)->FontName);
  // Counted after the first lookup has made its style, so a second one that appended a duplicate
  // would show as Count + 1.
  const int Count = Sheet.TextStyles()->Count();
  EXPECT_EQ(H.GetNoteRefStyleNo(&Editor, 0), Ref);
  EXPECT_EQ(Sheet.TextStyles()->Count(), Count) << "found again, not added twice";

  // Starting from -1 makes an output the helper did not write visible, and the ASSERT_GE below
  // stops the test before Items is indexed with it.
  int StyleNo = -1, ParaNo = -1;
  TFont F;
  F.SetName(u"Courier New");
  F.SetSize(14);
  // Courier New 14 differs from the starting Arial 10 in both name and size, so the style found
  // below can only come from this font.
  H.SetFont(F);
  H.GetNoteTextStyles(&Editor, StyleNo, ParaNo);
  EXPECT_EQ(ParaNo, 0);
  ASSERT_GE(StyleNo, 0);
  EXPECT_EQ(Sheet.TextStyles()->Items(StyleNo)->FontName, u"Courier New");
  EXPECT_EQ(Sheet.TextStyles()->Items(StyleNo)->GetSize(), 14);
  int Again = -1;
  H.GetNoteTextStyles(&Editor, Again, ParaNo);
  EXPECT_EQ(Again, StyleNo);
}

TEST_F(NoteHelper, WithTemplatesTheNamedTemplatesShapeReferenceAndText) {
  // Switched on before the helper is used, because with templates off it ignores the template
  // names.
  Editor.SetUseStyleTemplates(/*Value=*/true);
  TRVStyleTemplate* Normal = Sheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnNormal, -1, Normal, nullptr, nullptr, nullptr, &Sheet);
  TRVStyleTemplate* RefT = Sheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnFootnoteReference, -1, RefT, nullptr, nullptr, nullptr, &Sheet);
  RefT->TextStyle()->Color = clRed;
  // The template's colour is set together with its flag in ValidTextProperties, and the size of
  // the note-text template below is paired the same way. Red and size 8 are not the helper's own
  // values, so finding them in the resulting styles shows that the templates shaped them.
  RefT->ValidTextProperties.Include(rvfiColor);
  TRVStyleTemplate* TextT = Sheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnFootnoteText, -1, TextT, nullptr, nullptr, nullptr, &Sheet);
  TextT->TextStyle()->SetSize(8);
  TextT->ValidTextProperties.Include(rvfiSize);

  TrvActionNoteHelper H;
  H.RefStyleTemplateName = RefT->GetName();
  H.DocStyleTemplateName = TextT->GetName();
  TFontInfo* R = Sheet.TextStyles()->Items(H.GetNoteRefStyleNo(&Editor, 0));
  EXPECT_EQ(R->StyleTemplateId, RefT->GetId());
  EXPECT_EQ(R->Color, clRed);
  EXPECT_EQ(R->Protection, TRVProtectOptions{rvprDoNotAutoSwitch});

  int StyleNo = -1, ParaNo = -1;
  H.GetNoteTextStyles(&Editor, StyleNo, ParaNo);
  ASSERT_GE(ParaNo, 0);
  EXPECT_EQ(Sheet.ParaStyles()->Items(ParaNo)->StyleTemplateId, TextT->GetId());
  // The text style is tied to the template through ParaStyleTemplateId, as the template here
  // belongs to the paragraph, while the reference style above carries its template in
  // StyleTemplateId.
  EXPECT_EQ(Sheet.TextStyles()->Items(StyleNo)->ParaStyleTemplateId, TextT->GetId());
  EXPECT_EQ(Sheet.TextStyles()->Items(StyleNo)->GetSize(), 8);
  // A name the document lacks: the font and paragraph style 0.
  H.DocStyleTemplateName = u"no such template";
  // StyleNo and ParaNo still hold the template results, so this call must overwrite both.
  H.GetNoteTextStyles(&Editor, StyleNo, ParaNo);
  EXPECT_EQ(ParaNo, 0);
  EXPECT_EQ(Sheet.TextStyles()->Items(StyleNo)->FontName, u"Arial");
  // The document is emptied first, then the templates, and the switch goes off last. RefT and
  // TextT must not be used after the templates are cleared.
  Editor.Clear();
  Sheet.StyleTemplates()->Clear();
  Editor.SetUseStyleTemplates(/*Value=*/false);
}

}  // namespace
