// Editing one style template with the ordinary format dialogs (font, link colours under the mouse,
// paragraph, paragraph border and background), which were made for the selection. A template defines only some properties
// (its valid sets); going in, every property the template defines is shown with its value and
// every other one stays mixed, as for a mixed selection; coming back, only what the user left
// determined is written, and the valid set becomes the old set without everything the dialog is
// responsible for (its mask) plus what came back determined.
//
// Each pair is called around one modal run of its dialog: Set, ShowModal, and on OK Get. Lengths
// are in the units of the template's style sheet (the dialog's own sheet takes those units).
#pragma once

#include "engine/styles/StyleTemplate.h"

class TfrmRVFont;
class TfrmRVHypHoverProp;
class TfrmRVPara;
class TfrmRVParaBrdr;
class TRVAControlPanel;
class TRVStyle;

// The properties each dialog is responsible for (what its Reset link of the styles dialog takes
// away or gives back).
TRVFontInfoProperties RVFontDialogMask();
TRVFontInfoProperties RVHoverDialogMask();
TRVParaInfoProperties RVParaDialogMask();
TRVParaInfoProperties RVParaBorderDialogMask();

void SetStyleTemplateToFontForm(TfrmRVFont* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                TRVAControlPanel* Panel);
void GetStyleTemplateFromFontForm(TfrmRVFont* Form, TRVStyleTemplate* Template, TRVAControlPanel* Panel);
// The three colours under the mouse and the underline there; a colour left mixed or the box left
// grayed stays undetermined.
void SetStyleTemplateToHypHoverForm(TfrmRVHypHoverProp* Form, TRVStyleTemplate* Template);
void GetStyleTemplateFromHypHoverForm(TfrmRVHypHoverProp* Form, TRVStyleTemplate* Template);
void SetStyleTemplateToParaForm(TfrmRVPara* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                TRVAControlPanel* Panel);
// ForceTabs writes the tabs back even when the user did not touch them.
void GetStyleTemplateFromParaForm(TfrmRVPara* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                  TRVAControlPanel* Panel, bool ForceTabs);
void SetStyleTemplateToParaBrdrForm(TfrmRVParaBrdr* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                    TRVAControlPanel* Panel);
void GetStyleTemplateFromParaBrdrForm(TfrmRVParaBrdr* Form, TRVStyleTemplate* Template, TRVAControlPanel* Panel);
