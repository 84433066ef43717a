// Notes longer than the room below a page's text go on over the next pages' note areas, split
// between their lines. The page-layout editor's pages and the report renderer's pages fill their
// footnote areas with the same routine, so that a note is split alike wherever it is laid out.
#pragma once

#include <functional>
#include <vector>

class TCustomRVFormattedData;
class TCustomRVItemInfo;

// A part of a note's text shown on a page: from its Y From down to its Y To (the note's height: to
// its end).
struct TRVNotePart {
  TCustomRVItemInfo* Note = nullptr;
  int From = 0, To = 0;
  friend bool operator==(const TRVNotePart&, const TRVNotePart&) = default;
};

// Where a formatted note may pass to a new page: the top of each line below the first that no line
// above reaches below (a picture or a table stays whole with its line), ascending.
std::vector<int> RVNoteLineBreaks(const TCustomRVFormattedData* D);

// Fills a note area that holds Room pixels of notes with the parts Carry holds (what earlier pages
// could not show), then with Own (the page's own notes, whole), and answers what it shows, top
// down. Carry is left with what goes on over the next page: a note that does not fit passes to it
// after the last of its lines that the room holds (Breaks answers a note's line tops), and the
// notes after it begin there. A line taller than the room a note may ever get is cut where the
// room ends when it is the first thing of an area at least CutRoom high.
std::vector<TRVNotePart> RVFillNoteArea(std::vector<TRVNotePart>& Carry, const std::vector<TRVNotePart>& Own, int Room,
                                        int CutRoom,
                                        const std::function<std::vector<int>(TCustomRVItemInfo* Note)>& Breaks);

// The height of what the parts take.
int RVNotePartsHeight(const std::vector<TRVNotePart>& Parts);
