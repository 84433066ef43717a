// Formatting told in words: the text, hyperlink, paragraph and border-and-background properties
// of a style as a sentence in the panel's language ("+ 12 pt, bold"), laid out in a read-only
// viewer for the style inspector (the styles at the caret) and for the description of one style
// template with its preview (the styles and style import dialogs).
//
// Each describer says only the properties in its set; with OnlyChanges it says only those that
// differ from the engine's defaults, after a base ("default font + ..."), else it lists every one
// after "+ " ("inherited" when none). Each answers whether its list was not empty.
#pragma once

#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyleTypes.h"
#include "platform/graphics/Graphics.h"

class TCustomImageList;
class TCustomRVFontInfo;
class TCustomRVParaInfo;
class TCustomViroZere;
class TCustomViroZereEdit;
class TRVAControlPanel;
class TRVStyle;
class TRVStyleTemplate;

// Whether widow and orphan control is described (on for the program's life).
extern bool RVAShowWidowOrphanControl;

// clWindow and clWindowText by their default names, clNone as NoneWord, a named colour of the
// panel by its name in lower case, any other as "RGB(r,g,b)" (a left-to-right mark after it in
// right-to-left languages).
UnicodeString DescribeColor(TColor Color, const UnicodeString& NoneWord, TRVAControlPanel* Panel);
// A stored length in Units: pixels as a whole number, other units with up to 15 significant
// digits in the decimal separator of the panel's language; a no-break space and the unit's short
// name follow.
UnicodeString DescribeLength(TRVStyleLength Value, const TRVStyle* StyleSheet, TRVUnits Units, TRVAControlPanel* Panel);

bool DescribeTextProperties(const TCustomRVFontInfo* FontInfo, const TRVFontInfoProperties& Set,
                            const TRVStyle* StyleSheet, TRVAControlPanel* Panel, UnicodeString& Text, bool OnlyChanges);
bool DescribeHyperlinkProperties(const TCustomRVFontInfo* FontInfo, const TRVFontInfoProperties& Set,
                                 TRVAControlPanel* Panel, UnicodeString& Text, bool OnlyChanges);
bool DescribeParagraphProperties(const TCustomRVParaInfo* ParaInfo, const TRVParaInfoProperties& Set,
                                 const TRVStyle* StyleSheet, TRVAControlPanel* Panel, UnicodeString& Text,
                                 bool OnlyChanges);
bool DescribeBorderAndBackground(const TCustomRVParaInfo* ParaInfo, const TRVParaInfoProperties& Set,
                                 const TRVStyle* StyleSheet, TRVAControlPanel* Panel, UnicodeString& Text,
                                 bool OnlyChanges);

// The style inspector: the paragraph and text styles at Editor's caret with their templates, in
// Viewer (whose style sheet is made anew). Updates the caret styles' modified-property sets.
void FillStyleInspectorInfo(TCustomViroZereEdit* Editor, TCustomViroZere* Viewer, TCustomImageList* Images,
                            TRVAControlPanel* Panel, int ParaImageIndex, int FontImageIndex);
// Makes Viewer's sheet the inspector's (text styles 0 to 3, paragraph styles 0 and 1).
void InitStyleInspectorStyles(TRVStyle* ViewerSheet, TRVAControlPanel* Panel);

// One template told in words, then a preview, added to Viewer (whose sheet holds text styles 0
// normal, 1 strong, 2 link, 3 peripheral, 4 sample, 5 title and paragraph styles 0 plain, 1
// centred, 2 sample). With ShowLinks every value is followed by "[Edit | Reset]" links whose tags
// are the link numbers 1 to 8 (font, hyperlink, paragraph, border and background).
void DescribeStyleTemplate(TRVStyleTemplate* Template, TRVStyle* StyleSheet, TCustomViroZere* Viewer,
                           TRVAControlPanel* Panel, bool ShowLinks, int BorderImageIndex, int ParaImageIndex,
                           int HyperlinkImageIndex, int FontImageIndex, TCustomImageList* Images);
// The template's kind picture and name, its parent and its next-paragraph template.
void ShowStyleTemplateDescription(TRVStyleTemplate* Template, TCustomViroZere* Viewer, TCustomImageList* Images,
                                  TRVAControlPanel* Panel, const int ImageIndices[3]);
