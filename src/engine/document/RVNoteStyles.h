// The text style of note numbers (the reference in the text and the number opening the note).
#pragma once

#include "platform/base/Types.h"

class TRVStyle;

// The text style for note numbers made from text style TextStyleNo: shaped by the style template
// named TemplateName when the sheet has one that is not for paragraphs only (the copy first
// brought up to date with its own templates), else made superscript; its protection is exactly
// "do not switch automatically". The index of an equal style, the copy appended when none is.
int GetOrAddNoteNumberStyle(TRVStyle* Sheet, int TextStyleNo, const UnicodeString& TemplateName);
