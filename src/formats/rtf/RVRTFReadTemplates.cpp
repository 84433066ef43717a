/*
 * Turns an RTF style sheet into style templates and ties the text and paragraph styles made from
 * the RTF to them. DoStyleSheet fills a map from style-sheet index to template index, and the two
 * link methods look up the reader's current index in it. An insertion keeps the file's templates
 * apart and adds a second map from them to the document's, while a load builds straight into the
 * document's collection. The paragraph link leaves its pair of templates in fields that the text
 * link reads, so it has to run first for the same paragraph. Headers and footers are held to the
 * template settings of the main document.
 */
#include "engine/document/CustomRVData.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFProps.h"

namespace rvrtfreadtemplates_detail {

// The range test comes before Get, so an entry with a negative or too large link index simply
// counts as unlinked.
bool IsLinkedToParaStyle(TRVRTFStyleSheet* Sheet, TRVRTFStyleSheetEntry* e) {
  return e->FLinkIndex >= 0 && e->FLinkIndex < Sheet->Count() &&
         Sheet->Get(e->FLinkIndex)->FStyleType == rtf_sst_Par;
}

bool IsLinkedToCharStyle(TRVRTFStyleSheet* Sheet, TRVRTFStyleSheetEntry* e) {
  return e->FLinkIndex >= 0 && e->FLinkIndex < Sheet->Count() &&
         Sheet->Get(e->FLinkIndex)->FStyleType == rtf_sst_Char;
}

// A null map or an index out of range gives -1, which TemplateAt turns into null. Lookups can
// therefore be chained and tested once at the end.
int MapAt(TRVIntegerList* Map, int Index) {
  return Map && Index >= 0 && Index < Map->Count() ? Map->Get(Index) : -1;
}

TRVStyleTemplate* TemplateAt(TRVStyleTemplateCollection* c, int Index) {
  return c && Index >= 0 && Index < c->Count() ? c->Items(Index) : nullptr;
}

}  // namespace rvrtfreadtemplates_detail

using namespace rvrtfreadtemplates_detail;

// ---- the RTF style sheet as templates -----------------------------------------------------------------

void TRVRTFReaderProperties::BuildStyleTemplates(TRVStyleTemplateCollection* Collection, TRVIntegerList* Map) {
  // Works in three passes because each needs the one before it: a style may be based on an entry
  // that comes later in the sheet, and the set of modified properties depends on the final parent.
  TRVRTFStyleSheet* ss = RTFReader->StyleSheet();
  Collection->Clear();
  Map->Clear();
  // Every entry gets a slot first, so Put can address it by index and entries that make no
  // template read as -1.
  for (int i = 0; i < ss->Count(); ++i) Map->Add(-1);
  // Paragraph styles and the character styles of their own make templates.
  for (int i = 0; i < ss->Count(); ++i) {
    TRVRTFStyleSheetEntry* e = ss->Get(i);
    const bool para = e->FStyleType == rtf_sst_Par;
    // A character style linked to a paragraph style makes no template of its own; the second pass
    // points it to the paragraph style's template.
    const bool chr = e->FStyleType == rtf_sst_Char && !IsLinkedToParaStyle(ss, e) &&
                     !RVStyleSameText(e->FName, u"Default Paragraph Font");
    if (!para && !chr) continue;
    TRVStyleTemplate* t = Collection->Add();
    Map->Put(i, t->GetIndex());
    t->SetName(e->FName);
    t->QuickAccess = e->FQuickAccess;
    // A paragraph style with a linked character style has to serve both uses, hence the combined
    // kind.
    t->SetKind(chr ? rvstkText : IsLinkedToCharStyle(ss, e) ? rvstkParaText : rvstkPara);
    AssignTextStyleFromRTF(e->CharProps(), t->TextStyle(), -1);
    AssignParaStyleFromRTF(e->ParaProps(), t->ParaStyle());
  }
  // Links: character styles of paragraph styles, parents and next styles.
  for (int i = 0; i < ss->Count(); ++i) {
    TRVRTFStyleSheetEntry* e = ss->Get(i);
    // Example: if character entry 7 links to paragraph entry 3 and entry 3 made template 2, slot 7
    // becomes 2 as well. Slot 3 was already filled by the first pass.
    if (e->FStyleType == rtf_sst_Char && IsLinkedToParaStyle(ss, e)) {
      Map->Put(i, MapAt(Map, e->FLinkIndex));
      continue;
    }
    TRVStyleTemplate* t = TemplateAt(Collection, MapAt(Map, i));
    if (!t) continue;
    // An entry that names itself as its base has no parent.
    if (e->FBasedOnIndex != i)
      if (TRVStyleTemplate* parent = TemplateAt(Collection, MapAt(Map, e->FBasedOnIndex))) {
        // The kind is raised before SetParentId, so that a text template can go under a combined
        // one instead of being refused for its kind.
        if (t->GetKind() == rvstkText && parent->GetKind() == rvstkParaText) t->SetKind(rvstkParaText);
        try {
          t->SetParentId(parent->GetId());
        } catch (const EViroZereError&) {
          // A parent of another kind or one that would close a circle: the template stays alone.
        }
      }
    if (e->FNextIndex != i)
      if (TRVStyleTemplate* next = TemplateAt(Collection, MapAt(Map, e->FNextIndex))) t->SetNextId(next->GetId());
  }
  // What each template sets on top of its parent (or of the defaults).
  for (int i = 0; i < Collection->Count(); ++i) {
    TRVStyleTemplate* t = Collection->Items(i);
    const bool textOnly = t->GetKind() == rvstkText;
    if (TRVStyleTemplate* parent = t->GetParent()) {
      // Text templates get an empty paragraph set, so they claim no paragraph formatting.
      t->ValidParaProperties = textOnly ? TRVParaInfoProperties{}
                                        : t->ParaStyle()->CalculateModifiedProperties(parent->ParaStyle(),
                                                                                      AllParaStyleProperties);
      t->ValidTextProperties = t->TextStyle()->CalculateModifiedProperties(parent->TextStyle(), AllTextStyleProperties);
    } else {
      t->ValidParaProperties =
          textOnly ? TRVParaInfoProperties{} : t->ParaStyle()->CalculateModifiedProperties2(AllParaStyleProperties);
      t->ValidTextProperties = t->TextStyle()->CalculateModifiedProperties2(AllTextStyleProperties);
      if (textOnly) {
        // With no parent to compare with, a size of 24 or the font Times New Roman is not counted
        // as something the text template sets itself.
        if (t->TextStyle()->SizeDouble == 24) t->ValidTextProperties.Exclude(rvfiSize);
        if (RVStyleSameText(t->TextStyle()->FontName, u"Times New Roman")) t->ValidTextProperties.Exclude(rvfiFontName);
      }
    }
  }
}

void TRVRTFReaderProperties::DoStyleSheet(TObject*) {
  // Dropped before the templates are rebuilt, since the old pointers may lead to items that
  // BuildStyleTemplates clears.
  FParaStyleTemplate = nullptr;
  FRTFParaStyleTemplate = nullptr;
  if (!FStyleTemplateMap) return;
  if (InsertFlag) {
    // The maps describe one sheet only; a second one would invalidate the indexes already used for
    // linking.
    if (FRTFStyleTemplates) throw EViroZereError("RTF must have a single style sheet");
    FRTFStyleTemplates = std::make_unique<TRVStyleTemplateCollection>(RVStyle);
    FStyleTemplateToTemplateMap = std::make_unique<TRVIntegerList>();
    BuildStyleTemplates(FRTFStyleTemplates.get(), FStyleTemplateMap.get());
    // The merge completes the second step of the lookup. For example, style-sheet entry 5 may lead
    // to file template 3, and that to document template 9.
    RVStyle->StyleTemplates()->MergeWith(FRTFStyleTemplates.get(), FStyleTemplateToTemplateMap.get());
    return;
  }
  // A load: the file's templates replace the document's, and the document starts from one text
  // and one paragraph style formatted from "Normal".
  BuildStyleTemplates(RVStyle->StyleTemplates(), FStyleTemplateMap.get());
  RVStyle->TextStyles()->Clear();
  RVStyle->ParaStyles()->Clear();
  TFontInfo* text0 = RVStyle->TextStyles()->Add();
  TParaInfo* para0 = RVStyle->ParaStyles()->Add();
  if (TRVStyleTemplate* normal = RVStyle->StyleTemplates()->FindItemByName(u"Normal")) {
    normal->ApplyToParaStyle(para0);
    // There is no text template here, so "Normal" is passed as the paragraph's template. If the
    // file has no "Normal", both styles stay as Add made them.
    TRVStyleTemplate::ApplyToTextStyle(nullptr, text0, normal);
    text0->ParaStyleTemplateId = normal->GetId();
  }
  CurrentRVData->AfterAddStyle(text0);
  CurrentRVData->AfterAddStyle(para0);
  // Reset together with the paragraph styles, because values kept from before the Clear would no
  // longer match the new list.
  FEmptyPara = -1;
  FTableParaNos.clear();
  for (int t = rtf_hf_Header; t <= rtf_hf_FooterF; ++t) {
    TCustomRVData* hf = GetHFRVData(static_cast<TRVRTFHeaderFooterType>(t));
    // A header or footer that shares the main style object is skipped; clearing it here would
    // destroy text0 and para0.
    if (!hf || hf->GetRVStyle() == RVStyle || !hf->GetRVStyle()) continue;
    TRVStyle* s = hf->GetRVStyle();
    s->TextStyles()->Clear();
    s->ParaStyles()->Clear();
    TFontInfo* ht = s->TextStyles()->Add();
    ht->Assign(text0);
    TParaInfo* hp = s->ParaStyles()->Add();
    hp->Assign(para0);
    hf->AfterAddStyle(ht);
    hf->AfterAddStyle(hp);
  }
}

// ---- linking styles made from the RTF to templates ------------------------------------------------------

void TRVRTFReaderProperties::LinkParaStyleToTemplate(TParaInfo* ParaStyle) {
  // Cleared on every call, so that an early return cannot leave the previous paragraph's templates
  // for the text link.
  FRTFParaStyleTemplate = nullptr;
  FParaStyleTemplate = nullptr;
  TRVDataRootProperties* root = RVData->GetRootProperties();
  if (!root) return;
  TRVStyleTemplateCollection* target = RVStyle->StyleTemplates();
  const bool useTarget = root->StyleTemplateInsertMode == rvstimUseTargetFormatting;
  if (FStyleTemplateMap) {
    const int t = MapAt(FStyleTemplateMap.get(), RTFReader->RTFState()->Para().FStyleSheetIndex);
    if (t >= 0) {
      if (InsertFlag && FRTFStyleTemplates) {
        TRVStyleTemplate* rtfT = TemplateAt(FRTFStyleTemplates.get(), t);
        TRVStyleTemplate* mapped = TemplateAt(target, MapAt(FStyleTemplateToTemplateMap.get(), t));
        FRTFParaStyleTemplate = rtfT;
        FParaStyleTemplate = mapped;
        if (useTarget) {
          // The style is compared with the file's template before the document's is applied;
          // afterwards its values would no longer be those of the file.
          TRVStyleTemplate::UpdateModifiedParaStyleProperties(rtfT, ParaStyle);
          TRVStyleTemplate::ApplyToParaStyle(mapped, ParaStyle);
        } else if (mapped) {
          // Outside target formatting only the id is set, and the formatting read from the file is
          // kept.
          ParaStyle->StyleTemplateId = mapped->GetId();
        }
      } else if (TRVStyleTemplate* own = TemplateAt(target, t)) {
        FParaStyleTemplate = own;
        ParaStyle->StyleTemplateId = own->GetId();
      }
    }
    // Reached when the index has no template or its template was not found in the document;
    // "Normal" then takes its place.
    if (ParaStyle->StyleTemplateId <= 0) {
      FRTFParaStyleTemplate = FRTFStyleTemplates ? FRTFStyleTemplates->FindItemByName(u"Normal") : nullptr;
      FParaStyleTemplate = target->FindItemByName(u"Normal");
      if (InsertFlag && useTarget) {
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(FRTFParaStyleTemplate, ParaStyle);
        TRVStyleTemplate::ApplyToParaStyle(FParaStyleTemplate, ParaStyle);
      } else if (FParaStyleTemplate) {
        ParaStyle->StyleTemplateId = FParaStyleTemplate->GetId();
      }
    }
    return;
  }
  // Without a map there is no style sheet to consult, so "Normal" is used, and only if the
  // document works with templates.
  if (!root->UseStyleTemplates) return;
  if (TRVStyleTemplate* normal = target->FindItemByName(u"Normal")) {
    FRTFParaStyleTemplate = FRTFStyleTemplates ? FRTFStyleTemplates->FindItemByName(u"Normal") : nullptr;
    FParaStyleTemplate = normal;
    ParaStyle->StyleTemplateId = normal->GetId();
  }
}

void TRVRTFReaderProperties::LinkTextStyleToTemplate(TFontInfo* TextStyle, int ParaNo) {
  TRVDataRootProperties* root = RVData->GetRootProperties();
  // Returns before ParaStyleTemplateId is touched, so a document without templates gets no
  // template ids on its text styles here.
  if (!root || !root->UseStyleTemplates) return;
  TRVStyleTemplateCollection* target = RVStyle->StyleTemplates();
  const bool useTarget = root->StyleTemplateInsertMode == rvstimUseTargetFormatting;
  if (FStyleTemplateMap) {
    const int t = MapAt(FStyleTemplateMap.get(), RTFReader->RTFState()->CharProps()->FStyleSheetIndex);
    if (t >= 0) {
      if (InsertFlag && FRTFStyleTemplates) {
        TRVStyleTemplate* rtfT = TemplateAt(FRTFStyleTemplates.get(), t);
        TRVStyleTemplate* mapped = TemplateAt(target, MapAt(FStyleTemplateToTemplateMap.get(), t));
        if (useTarget) {
          // The paragraph's templates take part too: the file's one in the comparison, the
          // document's one in the application.
          TRVStyleTemplate::UpdateModifiedTextStyleProperties(rtfT, TextStyle, FRTFParaStyleTemplate);
          TRVStyleTemplate::ApplyToTextStyle(mapped, TextStyle, FParaStyleTemplate);
        } else if (mapped) {
          TextStyle->StyleTemplateId = mapped->GetId();
        }
      } else if (TRVStyleTemplate* own = TemplateAt(target, t)) {
        TextStyle->StyleTemplateId = own->GetId();
      }
    } else if (InsertFlag && useTarget) {
      // Text with no character style still takes formatting from its paragraph's template, so it
      // goes through the same two steps with a null text template.
      TRVStyleTemplate::UpdateModifiedTextStyleProperties(nullptr, TextStyle, FRTFParaStyleTemplate);
      TRVStyleTemplate::ApplyToTextStyle(nullptr, TextStyle, FParaStyleTemplate);
    }
  } else if (TextStyle->Jump) {
    // With no map, a hyperlink is the one kind of text that gets a template, provided the document
    // has one of that name.
    if (TRVStyleTemplate* h = target->FindItemByName(u"Hyperlink")) TextStyle->StyleTemplateId = h->GetId();
  }
  TParaInfos* paras = RVStyle->ParaStyles();
  // Copied from the paragraph style, whose own template id must be set by now. A ParaNo outside
  // the list gives -1.
  TextStyle->ParaStyleTemplateId =
      ParaNo >= 0 && ParaNo < paras->Count() ? paras->Items(ParaNo)->StyleTemplateId : -1;
}

// ---- headers and footers share the main templates -------------------------------------------------------

void TRVRTFReaderProperties::CheckHeaderFooterTemplates() {
  TRVDataRootProperties* root = RVData->GetRootProperties();
  if (!root) return;
  // Every header and footer is checked before any is cleared: a refused read changes none.
  for (int t = rtf_hf_Header; t <= rtf_hf_FooterF; ++t) {
    TCustomRVData* hf = GetHFRVData(static_cast<TRVRTFHeaderFooterType>(t));
    if (!hf) continue;
    TRVDataRootProperties* hroot = hf->GetRootProperties();
    TRVStyle* hs = hf->GetRVStyle();
    // A header or footer without root properties counts as not using templates.
    const bool hUse = hroot && hroot->UseStyleTemplates;
    if (root->UseStyleTemplates) {
      // Compares the collections by address: an equal copy is refused, since the links look up
      // templates only in the main collection.
      if (!hs || hs->StyleTemplates() != RVStyle->StyleTemplates())
        throw EViroZereError("Headers/footers must use StyleTemplates of the main document");
      if (!hroot || hroot->StyleTemplateInsertMode != root->StyleTemplateInsertMode)
        throw EViroZereError(
            "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
            "StyleTemplateInsertMode");
    }
    // This also catches the opposite case, where a header or footer uses templates and the main
    // document does not.
    if (hUse != root->UseStyleTemplates)
      throw EViroZereError(
          "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
          "StyleTemplateInsertMode");
  }
}
