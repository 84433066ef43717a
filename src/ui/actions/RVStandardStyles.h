// The standard style templates: the 36 templates the word processor knows by name (Normal, the
// nine headings, Title, Quote, the HTML character styles, header, footer, note and caption
// styles...). A template is standard when its name is one of the stored names below (compared
// with case; the headings are "heading 1" to "heading 9"); the interface shows those names in
// its own language. This unit recognises the names, creates a standard template with its initial
// formatting, and fills lists of templates for the combo box and the dialogs.
#pragma once

#include "engine/styles/StyleTemplate.h"
#include "platform/base/Types.h"

class TRVAControlPanel;
class TRVStyle;
class TStrings;

enum TRVStandardStyle : std::uint8_t {
  rvssnNormal,
  rvssnNormalIndent,
  rvssnNoSpacing,
  rvssnHeadingN,
  rvssnListParagraph,
  rvssnHyperlink,
  rvssnTitle,
  rvssnSubtitle,
  rvssnEmphasis,
  rvssnSubtleEmphasis,
  rvssnIntenseEmphasis,
  rvssnStrong,
  rvssnQuote,
  rvssnIntenseQuote,
  rvssnSubtleReference,
  rvssnIntenseReference,
  rvssnBlockText,
  rvssnHTMLVariable,
  rvssnHTMLCode,
  rvssnHTMLAcronym,
  rvssnHTMLDefinition,
  rvssnHTMLKeyboard,
  rvssnHTMLSample,
  rvssnHTMLTypewriter,
  rvssnHTMLPreformatted,
  rvssnHTMLCite,
  rvssnHeader,
  rvssnFooter,
  rvssnPageNumber,
  rvssnCaption,
  rvssnEndnoteReference,
  rvssnFootnoteReference,
  rvssnEndnoteText,
  rvssnFootnoteText,
  rvssnSidenoteReference,
  rvssnSidenoteText
};
constexpr int RVStandardStyleCount = 36;
using TRVStandardStyles = TSet<TRVStandardStyle, RVStandardStyleCount>;

// The standard styles a collection holds, with the heading levels (1..9) it holds.
struct TRVExistingStandardStyles {
  TRVStandardStyles Styles;
  TSet<int, 10> HeadingLevels;
};

// The name a standard template is stored under; a heading's is "heading %d" (not formatted).
const UnicodeString& GetStandardStyleStoredName(TRVStandardStyle StandardStyle);
// The stored name filled with Level for a heading.
UnicodeString GetStandardStyleName(TRVStandardStyle StandardStyle, int Level);

// Whether Name is a standard name; Level is the heading level (1..9) for a heading, else the
// last digit of the name or -1. Names holding a character from U+0080 up or "%" never are.
bool ParseStandardStyleName(const UnicodeString& Name, TRVStandardStyle& StandardStyle, int& Level);
// The name in the panel's language (the default panel when Panel is null).
UnicodeString GetLocalizedStandardStyleName(TRVStandardStyle StandardStyle, int Level, TRVAControlPanel* Panel);
// A standard name shown in the panel's language, followed by " (Standard)" when asked; any other
// name unchanged.
UnicodeString GetStyleTemplateDisplayName(const UnicodeString& Name, bool AddStandardSuffix, TRVAControlPanel* Panel);

// Makes Template the standard template: a copy of SourceTemplates' template of that name when
// there is one (its lengths converted from the panel's units to StyleSheet's), else the initial
// formatting of the style. Normal of TargetTemplates (StyleSheet's collection when null) becomes
// the parent of every standard template but Normal, No Spacing and the text-only ones. Each of
// SourceTemplates, TargetTemplates and StyleSheet may be null.
void InitStandardStyleTemplate(TRVStandardStyle StandardStyle, int Level, TRVStyleTemplate* Template,
                               TRVAControlPanel* Panel, TRVStyleTemplateCollection* SourceTemplates,
                               TRVStyleTemplateCollection* TargetTemplates, TRVStyle* StyleSheet);

TRVExistingStandardStyles GetExistingStandardStyles(const TRVStyleTemplateCollection* Templates);

// Fills List with the templates of Templates whose kind is in Kinds, in collection order,
// under their display names with the "(Standard)" suffix; leaves out Exclude and every template
// based on it (so that no choice could close a circle of parents). WithObjects stores each
// template as its line's object.
void FillStyleTemplateList(const TRVStyleTemplateCollection* Templates, TStrings* List, bool WithObjects,
                           TRVAControlPanel* Panel, const TRVStyleTemplate* Exclude, TRVStyleTemplateKinds Kinds);
// The line whose object is Template, or -1.
int IndexOfStyleTemplate(const TStrings* List, const TRVStyleTemplate* Template);
