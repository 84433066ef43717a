/*
 * Translates between standard styles, their stored names and their localized names, and gives
 * style templates their initial formatting. The stored name is the identity of a standard style:
 * InitStandardStyleTemplate writes it, and ParseStandardStyleName recognizes it again for the
 * display names and for the search of existing styles. Localized text is produced for display only
 * and is not parsed back. The enumeration, the name table and the block of messages starting at
 * rvam_ss_Normal must share one order.
 */
#include "ui/actions/RVStandardStyles.h"

#include <array>

#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVALocalize.h"

namespace {

// The stored names, in the order of TRVStandardStyle; made once, kept for the program's life.
const std::array<UnicodeString, RVStandardStyleCount>& StoredNames() {
  // A name's position is its TRVStandardStyle value. A missing name at the end would still compile
  // and leave an empty string, so extend the enumeration and this table together. The spelling,
  // including lower case in "heading %d" and "header", matters because parsing compares whole
  // strings.
  static const std::array<UnicodeString, RVStandardStyleCount> Names = {u"Normal",
                                                                        u"Normal Indent",
                                                                        u"No Spacing",
                                                                        u"heading %d",
                                                                        u"List Paragraph",
                                                                        u"Hyperlink",
                                                                        u"Title",
                                                                        u"Subtitle",
                                                                        u"Emphasis",
                                                                        u"Subtle Emphasis",
                                                                        u"Intense Emphasis",
                                                                        u"Strong",
                                                                        u"Quote",
                                                                        u"Intense Quote",
                                                                        u"Subtle Reference",
                                                                        u"Intense Reference",
                                                                        u"Block Text",
                                                                        u"HTML Variable",
                                                                        u"HTML Code",
                                                                        u"HTML Acronym",
                                                                        u"HTML Definition",
                                                                        u"HTML Keyboard",
                                                                        u"HTML Sample",
                                                                        u"HTML Typewriter",
                                                                        u"HTML Preformatted",
                                                                        u"HTML Cite",
                                                                        u"header",
                                                                        u"footer",
                                                                        u"page number",
                                                                        u"caption",
                                                                        u"endnote reference",
                                                                        u"footnote reference",
                                                                        u"endnote text",
                                                                        u"footnote text",
                                                                        u"Sidenote Reference",
                                                                        u"Sidenote Text"};
  return Names;
}

// "heading %d" (or its display form) filled with Level.
UnicodeString FillLevel(const UnicodeString& Format, int Level) { return RVAFormat(Format, {Level}); }

// A length of the given twips in the sheet's units (pixels without a sheet).
TRVStyleLength TwipsInSheetUnits(TRVStyleLength Twips, const TRVStyle* StyleSheet) {
  // A twip is 1/20 of a point, so 360 twips are 18 points, or a quarter of an inch.
  return StyleSheet ? StyleSheet->TwipsToUnits(Twips) : TRVStyle::TwipsToUnitsEx(Twips, rvstuPixels);
}

// The Id comes from the target collection, as Ids have meaning only inside their own collection.
// Without a collection or its Normal template the link is left alone.
void SetNextToNormal(TRVStyleTemplate* Template, TRVStyleTemplateCollection* Target) {
  if (Target && Target->NormalStyleTemplate()) Template->SetNextId(Target->NormalStyleTemplate()->GetId());
}

// The initial formatting of a standard template whose properties were reset.
void InitFormatting(TRVStandardStyle StandardStyle, int Level, TRVStyleTemplate* T, TRVStyleTemplateCollection* Target,
                    const TRVStyle* StyleSheet) {
  // A property takes part in the template only if it is also in the valid set, so each value is
  // paired with its flag. The helpers below do both at once; code that sets a field directly has
  // to include the flag itself.
  TRVSTFontInfo* Font = T->TextStyle();
  TRVSTParaInfo* Para = T->ParaStyle();
  TRVFontInfoProperties& VT = T->ValidTextProperties;
  TRVParaInfoProperties& VP = T->ValidParaProperties;
  // Both lengths are in the sheet's units: a quarter of an inch for indents and 3 points as the
  // step for spacing.
  const TRVStyleLength L360 = TwipsInSheetUnits(360, StyleSheet);
  const TRVStyleLength L60 = TwipsInSheetUnits(60, StyleSheet);
  auto TextOnly = [&] { T->SetKind(rvstkText); };
  auto ParaOnly = [&] { T->SetKind(rvstkPara); };
  auto ParaText = [&] { T->SetKind(rvstkParaText); };
  auto Italic = [&] {
    Font->Style.Include(fsItalic);
    VT.Include(rvfiItalic);
  };
  auto Bold = [&] {
    Font->Style.Include(fsBold);
    VT.Include(rvfiBold);
  };
  auto Underline = [&] {
    Font->Style.Include(fsUnderline);
    VT.Include(rvfiUnderline);
  };
  auto Size = [&](int Points) {
    Font->SetSize(Points);
    VT.Include(rvfiSize);
  };
  auto FontName = [&](const char16_t* Name) {
    Font->FontName = Name;
    VT.Include(rvfiFontName);
  };
  auto Indents = [&] {
    Para->LeftIndent = L360;
    Para->RightIndent = L360;
    VP.Include(rvpiLeftIndent);
    VP.Include(rvpiRightIndent);
  };
  auto Spacing = [&](TRVStyleLength Before, TRVStyleLength After) {
    Para->SetSpaceBefore(Before);
    Para->SetSpaceAfter(After);
    VP.Include(rvpiSpaceBefore);
    VP.Include(rvpiSpaceAfter);
  };
  auto Centred = [&] {
    Para->Alignment = rvaCenter;
    VP.Include(rvpiAlignment);
  };
  // Unlike the other formatting helpers this one also sets the kind, so its cases need nothing
  // else.
  auto Superscript = [&] {
    TextOnly();
    Font->SubSuperScriptType = rvsssSuperScript;
    VT.Include(rvfiSubSuperScriptType);
  };

  // Each case sets the kind, as resetting the formatting is not relied on for that. There is no
  // default branch, so a new standard style needs its own case or it gets no formatting.
  switch (StandardStyle) {
    case rvssnNormal: ParaOnly(); break;
    case rvssnNormalIndent:
      ParaOnly();
      Para->LeftIndent = L360;
      VP.Include(rvpiLeftIndent);
      break;
    case rvssnNoSpacing:
      ParaOnly();
      // The flags are set without values, so the line spacing left by the reset becomes an
      // explicit property of this template.
      VP.Include(rvpiLineSpacing);
      VP.Include(rvpiLineSpacingType);
      break;
    case rvssnHeadingN:
      ParaText();
      SetNextToNormal(T, Target);
      Para->OutlineLevel = Level;
      Para->Options.Include(rvpaoKeepWithNext);
      // 4 * 60 = 240 twips gives 12 points before the heading, and 60 twips gives 3 points after
      // it.
      Spacing(4 * L60, L60);
      VP.Include(rvpiKeepWithNext);
      VP.Include(rvpiOutlineLevel);
      // Sizes fall from 16 to 10 points, with bold and italic telling apart levels of equal size:
      // 5 and 6 are both 11 points, but only 5 is italic.
      switch (Level) {
        case 1:
          Size(16);
          Bold();
          break;
        case 2:
          Size(14);
          Bold();
          Italic();
          break;
        case 3:
          Size(13);
          Bold();
          break;
        case 4:
          Size(12);
          Bold();
          Italic();
          break;
        case 5:
          Size(11);
          Bold();
          Italic();
          break;
        case 6:
          Size(11);
          Bold();
          break;
        case 7:
          Size(10);
          Bold();
          break;
        case 8:
          Size(10);
          Italic();
          break;
        // Level 9 is valid and ends here: it gets the paragraph properties above, but no size,
        // bold or italic of its own.
        default: break;
      }
      break;
    case rvssnListParagraph:
      ParaOnly();
      // The zeros are flagged as valid, so they count as a defined spacing and not as an unset
      // one.
      Spacing(0, 0);
      break;
    case rvssnHyperlink:
      TextOnly();
      Font->Color = clBlue;
      Font->Style.Include(fsUnderline);
      VT.Include(rvfiUnderline);
      VT.Include(rvfiColor);
      VT.Include(rvfiJump);
      break;
    case rvssnTitle:
      ParaText();
      SetNextToNormal(T, Target);
      Spacing(4 * L60, L60);
      Centred();
      Size(20);
      Bold();
      break;
    case rvssnSubtitle:
      ParaText();
      SetNextToNormal(T, Target);
      Centred();
      Size(12);
      Italic();
      break;
    case rvssnEmphasis:
    case rvssnHTMLVariable:
    case rvssnHTMLDefinition:
    case rvssnHTMLCite:
      TextOnly();
      Italic();
      break;
    case rvssnSubtleEmphasis:
      TextOnly();
      Italic();
      Font->Color = clGray;
      VT.Include(rvfiColor);
      break;
    case rvssnIntenseEmphasis:
      TextOnly();
      Bold();
      Italic();
      break;
    case rvssnStrong:
      TextOnly();
      Bold();
      break;
    case rvssnQuote:
      ParaText();
      SetNextToNormal(T, Target);
      Italic();
      break;
    case rvssnIntenseQuote:
      ParaText();
      SetNextToNormal(T, Target);
      Bold();
      Italic();
      Indents();
      break;
    case rvssnSubtleReference:
      TextOnly();
      Underline();
      break;
    case rvssnIntenseReference:
      TextOnly();
      Bold();
      Underline();
      break;
    // A framed and indented paragraph with 6 points before and after it (2 * 60 = 120 twips).
    case rvssnBlockText: {
      ParaText();
      Italic();
      Spacing(2 * L60, 2 * L60);
      Indents();
      TRVBorder* Border = Para->Border();
      Border->Style = rvbSingle;
      // One pixel in the sheet's units; without a sheet, lengths are in pixels already, which
      // matches TwipsInSheetUnits.
      Border->Width = StyleSheet ? StyleSheet->PixelsToUnits(1) : 1;
      Border->BorderOffsets()->SetAll(L60);
      // The width, the style and each of the four offsets have separate flags. The border colour
      // is not flagged, so this template doesn't define it.
      for (TRVParaInfoProperty P : {rvpiBorder_Style, rvpiBorder_Width, rvpiBorder_BO_Left, rvpiBorder_BO_Top,
                                    rvpiBorder_BO_Right, rvpiBorder_BO_Bottom})
        VP.Include(P);
      break;
    }
    case rvssnHTMLCode:
    case rvssnHTMLKeyboard:
    case rvssnHTMLSample:
    case rvssnHTMLTypewriter:
      TextOnly();
      FontName(u"Courier New");
      break;
    // These two get a kind but no formatting; they serve as named styles to be customized.
    case rvssnHTMLAcronym:
    case rvssnPageNumber: TextOnly(); break;
    case rvssnHTMLPreformatted:
      ParaText();
      FontName(u"Courier New");
      Para->Options.Include(rvpaoNoWrap);
      // The option itself is not enough: the flag makes it a defined property of the template.
      VP.Include(rvpiNoWrap);
      break;
    case rvssnHeader:
    case rvssnFooter:
    case rvssnEndnoteText:
    case rvssnFootnoteText:
    case rvssnSidenoteText: ParaText(); break;
    case rvssnCaption:
      ParaOnly();
      Size(9);
      Bold();
      SetNextToNormal(T, Target);
      break;
    case rvssnEndnoteReference:
    case rvssnFootnoteReference:
    case rvssnSidenoteReference: Superscript(); break;
  }
}

}  // namespace

// The raw table entry, so for headings it still contains "%d"; use GetStandardStyleName for a name
// that goes into a template. The index is not checked. The reference stays valid, because the
// table is static.
const UnicodeString& GetStandardStyleStoredName(TRVStandardStyle StandardStyle) { return StoredNames()[StandardStyle]; }

// Level matters for headings only: level 2 gives "heading 2". Other styles ignore it.
UnicodeString GetStandardStyleName(TRVStandardStyle StandardStyle, int Level) {
  if (StandardStyle == rvssnHeadingN) return FillLevel(StoredNames()[StandardStyle], Level);
  return StoredNames()[StandardStyle];
}

// The reverse of GetStandardStyleName. Level is -1 for everything but headings. On false
// StandardStyle is not assigned, and Level may hold the last digit of the name, so neither should
// be used.
bool ParseStandardStyleName(const UnicodeString& Name, TRVStandardStyle& StandardStyle, int& Level) {
  Level = -1;
  if (Name.empty()) return false;
  // Stored names are plain ASCII, so other characters rule a name out early. Rejecting "%" keeps
  // the unfilled pattern "heading %d" from passing as a style name.
  for (char16_t c : Name)
    if (c >= 0x80 || c == u'%') return false;
  const char16_t Last = Name.back();
  // Of the standard names only headings end in a digit, so such a name is either a heading or not
  // standard. Comparing the whole rebuilt name refuses longer numbers: "heading 12" gives level 2,
  // and "heading 2" differs from it. "heading 10" gives level 0 and fails the range test.
  if (Last >= u'0' && Last <= u'9') {
    Level = Last - u'0';
    if (Level >= 1 && Level <= 9 && Name == GetStandardStyleName(rvssnHeadingN, Level)) {
      StandardStyle = rvssnHeadingN;
      return true;
    }
    return false;
  }
  const auto& Names = StoredNames();
  for (int i = 0; i < RVStandardStyleCount; ++i)
    if (i != rvssnHeadingN && Names[i] == Name) {
      StandardStyle = static_cast<TRVStandardStyle>(i);
      return true;
    }
  return false;
}

UnicodeString GetLocalizedStandardStyleName(TRVStandardStyle StandardStyle, int Level, TRVAControlPanel* Panel) {
  // The message is found by offset from rvam_ss_Normal, which requires the rvam_ss_ messages to be
  // consecutive and in enumeration order.
  const TRVAMessageID Msg =
      static_cast<TRVAMessageID>(static_cast<int>(rvam_ss_Normal) + static_cast<int>(StandardStyle));
  UnicodeString Text = GetRVAMessage(Msg, GetRVAControlPanel(Panel));
  // The translated heading text must contain a placeholder for the level, like the stored one.
  if (StandardStyle == rvssnHeadingN) return FillLevel(Text, Level);
  return Text;
}

// Names that are not standard belong to the user and are returned unchanged, without translation
// or suffix.
UnicodeString GetStyleTemplateDisplayName(const UnicodeString& Name, bool AddStandardSuffix, TRVAControlPanel* Panel) {
  TRVStandardStyle StandardStyle;
  int Level;
  if (!ParseStandardStyleName(Name, StandardStyle, Level)) return Name;
  UnicodeString Text = GetLocalizedStandardStyleName(StandardStyle, Level, Panel);
  if (AddStandardSuffix) Text += u" " + GetRVAMessage(rvam_si_StandardStyle, GetRVAControlPanel(Panel));
  return Text;
}

// Formatting comes from one of three places. A template of the same name in SourceTemplates is
// copied; without one the built-in formatting is applied after a reset; and if that source is
// Template itself, its formatting is kept. In all three cases the name is set and the parent may
// be linked to Normal.
void InitStandardStyleTemplate(TRVStandardStyle StandardStyle, int Level, TRVStyleTemplate* Template,
                               TRVAControlPanel* Panel, TRVStyleTemplateCollection* SourceTemplates,
                               TRVStyleTemplateCollection* TargetTemplates, TRVStyle* StyleSheet) {
  // An explicit target collection wins; the sheet's own collection is used only when none is
  // given.
  if (!TargetTemplates && StyleSheet) TargetTemplates = StyleSheet->StyleTemplates();
  const UnicodeString Name = GetStandardStyleName(StandardStyle, Level);
  TRVStyleTemplate* Source = SourceTemplates ? SourceTemplates->FindItemByName(Name) : nullptr;
  if (Source && Source != Template) {
    // The properties only: the template keeps its own Id and links in its own collection.
    Template->TextStyle()->Assign(Source->TextStyle());
    Template->ParaStyle()->Assign(Source->ParaStyle());
    Template->ValidTextProperties = Source->ValidTextProperties;
    Template->ValidParaProperties = Source->ValidParaProperties;
    Template->QuickAccess = Source->QuickAccess;
    Template->SetKind(Source->GetKind());
    TRVAControlPanel* P = GetRVAControlPanel(Panel);
    // The copied lengths are taken to be in the program's units, while the template has to end up
    // in the sheet's. The conversion gets only the destination, so the sheet is switched to the
    // program's units for its duration to supply the starting ones. With equal units nothing needs
    // converting.
    if (StyleSheet && P && P->UnitsProgram != StyleSheet->Units) {
      const TRVStyleUnits SheetUnits = StyleSheet->Units;
      StyleSheet->Units = P->UnitsProgram;
      try {
        Template->TextStyle()->ConvertToDifferentUnits(SheetUnits);
        Template->ParaStyle()->ConvertToDifferentUnits(SheetUnits);
      } catch (...) {
        // The sheet must get its own units back on failure too, or all its other lengths would be
        // read in the wrong units.
        StyleSheet->Units = SheetUnits;
        throw;
      }
      StyleSheet->Units = SheetUnits;
    }
  } else if (Source != Template) {
    Template->TextStyle()->Reset();
    Template->ParaStyle()->Reset();
    Template->ValidTextProperties = {};
    Template->ValidParaProperties = {};
    InitFormatting(StandardStyle, Level, Template, TargetTemplates, StyleSheet);
  }
  Template->SetName(Name);
  // Looked up after SetName, since naming may turn Template itself into Normal, and a template
  // must not become its own parent. Text templates, Normal and No Spacing are not linked; a parent
  // they already have is left as it is.
  TRVStyleTemplate* Normal = TargetTemplates ? TargetTemplates->NormalStyleTemplate() : nullptr;
  if (Normal && Normal != Template && Template->GetKind() != rvstkText && StandardStyle != rvssnNormal &&
      StandardStyle != rvssnNoSpacing)
    Template->SetParentId(Normal->GetId());
}

// Collects the standard styles present, recognized by name. All headings share one member in
// Styles, so their levels are gathered separately. A null collection gives an empty result.
TRVExistingStandardStyles GetExistingStandardStyles(const TRVStyleTemplateCollection* Templates) {
  TRVExistingStandardStyles Existing;
  if (!Templates) return Existing;
  for (int i = 0; i < Templates->Count(); ++i) {
    TRVStandardStyle StandardStyle;
    int Level;
    if (!ParseStandardStyleName(Templates->Items(i)->GetName(), StandardStyle, Level)) continue;
    Existing.Styles.Include(StandardStyle);
    if (StandardStyle == rvssnHeadingN) Existing.HeadingLevels.Include(Level);
  }
  return Existing;
}

// Lists templates of the given kinds in collection order. Exclude drops a template together with
// its descendants, so a list of possible parents for it can't lead to a cycle. The list is cleared
// even without a collection.
void FillStyleTemplateList(const TRVStyleTemplateCollection* Templates, TStrings* List, bool WithObjects,
                           TRVAControlPanel* Panel, const TRVStyleTemplate* Exclude, TRVStyleTemplateKinds Kinds) {
  List->BeginUpdate();
  try {
    List->Clear();
    if (Templates)
      for (int i = 0; i < Templates->Count(); ++i) {
        TRVStyleTemplate* T = Templates->Items(i);
        if (!Kinds.Contains(T->GetKind())) continue;
        if (Exclude && (T == Exclude || Exclude->IsAncestorFor(T))) continue;
        const UnicodeString Text = GetStyleTemplateDisplayName(T->GetName(), true, Panel);
        // The objects are plain pointers into the collection, so the list has to be refilled after
        // templates are deleted. IndexOfStyleTemplate depends on them.
        if (WithObjects)
          List->AddObject(Text, T);
        else
          List->Add(Text);
      }
  } catch (...) {
    // BeginUpdate must be matched on the error path as well, or the list would stay locked for
    // updates.
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
}

// Searches by pointer and not by text, so it works only on a list filled with WithObjects. The
// result is -1 if the template was filtered out.
int IndexOfStyleTemplate(const TStrings* List, const TRVStyleTemplate* Template) {
  return List->IndexOfObject(Template);
}
