/*
 * Derives the note number style on a private copy, so the source style stays unchanged, and only
 * the final search can add to the sheet's list.
 */
#include "engine/document/RVNoteStyles.h"

#include <memory>

#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"

int GetOrAddNoteNumberStyle(TRVStyle* Sheet, int TextStyleNo, const UnicodeString& TemplateName) {
  TFontInfos* Styles = Sheet->TextStyles();
  // An out-of-range index, such as -1, falls back to style 0, so the list must not be empty.
  if (TextStyleNo < 0 || TextStyleNo >= Styles->Count()) TextStyleNo = 0;
  auto Copy = std::make_unique<TFontInfo>(nullptr);
  Copy->Assign(Styles->Items(TextStyleNo));
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  TRVStyleTemplate* Named = TemplateName.empty() ? nullptr : Templates->FindItemByName(TemplateName);
  if (Named && Named->GetKind() != rvstkPara) {
    TRVStyleTemplate* ParaTemplate = Templates->FindItemById(Copy->ParaStyleTemplateId);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(Templates->FindItemById(Copy->StyleTemplateId), Copy.get(),
                                                        ParaTemplate);
    Named->ApplyToTextStyle(Copy.get(), ParaTemplate);
  } else {
    Copy->SubSuperScriptType = rvsssSuperScript;
  }
  // Assigned after both branches, replacing the whole set, so protections copied from the source
  // style or set by a template don't survive.
  Copy->Protection = TRVProtectOptions{rvprDoNotAutoSwitch};
  return Styles->FindSuchStyleEx(TextStyleNo, Copy.get(), AllTextStyleProperties);
}
