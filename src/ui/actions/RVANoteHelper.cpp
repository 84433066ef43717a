/*
 * Finds or adds note styles in the editor's own sheet, so both lookups may change that sheet, and
 * the numbers they return are valid only for it.
 */
#include "ui/actions/RVANoteHelper.h"

#include "engine/document/RVNoteStyles.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/graphics/Graphics.h"

TrvActionNoteHelper::TrvActionNoteHelper() : FFont(std::make_unique<TFont>()) {
  FFont->SetName(u"Arial");
  FFont->SetSize(10);
}

TrvActionNoteHelper::~TrvActionNoteHelper() = default;

void TrvActionNoteHelper::SetFont(const TFont& Value) { FFont->Assign(Value); }

int TrvActionNoteHelper::GetNoteRefStyleNo(TCustomViroZereEdit* Edit, int StyleNo) {
  return GetOrAddNoteNumberStyle(Edit->GetStyle(), StyleNo,
                                 Edit->GetUseStyleTemplates() ? RefStyleTemplateName : UnicodeString());
}

void TrvActionNoteHelper::GetNoteTextStyles(TCustomViroZereEdit* Edit, int& StyleNo, int& ParaNo) {
  TRVStyle* Sheet = Edit->GetStyle();
  // Stays null when templates are off and also when the sheet has no template of that name, so
  // both cases take the helper's font.
  TRVStyleTemplate* Template =
      Edit->GetUseStyleTemplates() ? Sheet->StyleTemplates()->FindItemByName(DocStyleTemplateName) : nullptr;
  auto Text = std::make_unique<TFontInfo>(nullptr);
  if (Template) {
    auto Para = std::make_unique<TParaInfo>(nullptr);
    Template->ApplyToParaStyle(Para.get());
    // The search covers all paragraph properties, so a style that differs in any of them isn't
    // reused.
    ParaNo = Sheet->ParaStyles()->FindSuchStyleEx(0, Para.get(), AllParaStyleProperties);
    // The text as a paragraph of that template shows it (a text-only template shapes it itself).
    if (Template->GetKind() == rvstkText)
      Template->ApplyToTextStyle(Text.get(), nullptr);
    else
      TRVStyleTemplate::ApplyToTextStyle(nullptr, Text.get(), Template);
    // Set before the search below, so the text style found or added is tied to the note's
    // paragraph template.
    Text->ParaStyleTemplateId = Template->GetId();
  } else {
    ParaNo = 0;
    Text->Assign(*FFont);
  }
  StyleNo = Sheet->TextStyles()->FindSuchStyleEx(0, Text.get(), AllTextStyleProperties);
}
