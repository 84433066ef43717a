// Text routines of the actions: the plain text of a document (table sorting, table-to-text, the
// spelling form), changing the case of the selected text, and normalizing a document's
// paragraph structure.
#pragma once

#include "engine/foundation/RVTypes.h"

class TCustomRVData;
class TCustomViroZereEdit;
struct TRVTextSavingData;

// Case modes.
enum TRVACaseMode { rvacmLower = 0, rvacmUpper = 1, rvacmTitle = 2 };

// A text item's text; a non-text item's own text export when it is always in text, else "".
TRVUnicodeString GetItemPlainText(TCustomRVData* RVData, int ItemNo, TRVTextSavingData* SavingData);
// The items' texts, a line break before every item that starts a new line (none at the end).
TRVUnicodeString GetRVDataPlainText(TCustomRVData* RVData, bool ForANSI);
TRVUnicodeString GetEditorPlainText(TCustomViroZereEdit* Editor, bool ForANSI);

// Fragment in the new case. Title case raises every letter or digit that follows a character
// that is neither (ICU's classes), the first one when Before is empty or ends with neither.
TRVUnicodeString ChangeCaseOfText(const TRVUnicodeString& Before, const TRVUnicodeString& Fragment, int Mode);
// Clears NoUpper when Text holds an upper-case letter, NoLower for a lower-case one; stops once
// both were seen. Answers NoLower || NoUpper.
bool ScanLetterCase(const TRVUnicodeString& Text, bool& NoLower, bool& NoUpper);
// Whether the selection of the innermost editor holds no lower-case and no upper-case letter.
void GetSelectionCase(TCustomViroZereEdit* Editor, bool& NoLower, bool& NoUpper);
// Changes the case of the selected text of the innermost editor as one undo step; the selection
// stays as it was (its direction too). A word starts at every paragraph and line start.
void ChangeSelectionCase(TCustomViroZereEdit* Editor, int Mode);
void NormalizeRVData(TCustomRVData* RVData, int FirstItemNo, bool Recursive);
