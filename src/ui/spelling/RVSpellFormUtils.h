// Making and filling the spelling dialog for a rejected word, the plain text of an editor, and
// the registration that makes these dialogs the ones the interactive check shows.
#pragma once

#include "engine/foundation/RVTypes.h"
#include "platform/base/Types.h"
#include "spelling/RVHunSpell.h"

class TFontInfo;
class TCustomViroZereEdit;
class TfrmRVCustomSpell;

// Makes the dialog of the style into Form unless Form holds one already: the word-in-context
// dialog for rvhfMSWord, the classic dialog otherwise, with no suggestions and no word. The
// dialog has no owner: the caller frees it.
void CreateSpellForm(TRVHunSpellFormStyle Style, TfrmRVCustomSpell*& Form);

// Shows a word in the dialog: AWord, found at 1-based positions S (first) to E (after the last
// character) of the item's text AText, in the item's text style; the suggestions the caller put
// into GetStringsForSuggestions, the first one selected as the default change unless none of
// them is of the word's own language (OwnLanguageSuggestions 0; -1: all are). Without a selected
// line the classic dialog's correction is the word itself (empty without any suggestion).
void FillSpellForm(const TRVUnicodeString& AWord, const TRVUnicodeString& AText, int S, int E, TFontInfo* Style,
                   TfrmRVCustomSpell* Form, int OwnLanguageSuggestions = -1);

// The line of the caret of Editor (the end of the word the check selected) on the screen, where
// Editor is a document of a page-layout editor: its main text or a cell in it, a header, a footer
// or a note. False for an editor of no page-layout editor, or one whose caret is not laid out.
bool SpellWordLineOnScreen(TCustomViroZereEdit* Editor, TRect& Line);

// The plain text of an editor's whole document, paragraphs separated by CR LF.
TRVUnicodeString GetEditorPlainText(TCustomViroZereEdit* Editor);
