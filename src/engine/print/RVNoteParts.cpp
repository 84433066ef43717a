/*
 * Splits notes between pages in two steps. RVNoteLineBreaks reads the draw items of a formatted
 * note and answers the Y positions where it may be cut; RVFillNoteArea gets such positions through
 * Breaks and deals parts into one area. The caller keeps Carry from one area to the next, so areas
 * must be filled in page order. RVNotePartsHeight sums parts for placing them.
 */
#include "engine/print/RVNoteParts.h"

#include <algorithm>

#include "engine/document/DLines.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"

std::vector<int> RVNoteLineBreaks(const TCustomRVFormattedData* D) {
  std::vector<int> r;
  if (!D || !D->DrawItems) return r;
  const TRVDrawLines& d = *D->DrawItems;
  int bottom = 0;
  for (int i = 0; i < d.Count(); ++i) {
    const TRVDrawLineInfo* l = d[i];
    const int top = std::min(l->Top, l->GetObjectTop());
    // bottom is the lowest edge of the items so far, so a line starting beside a taller picture
    // gives no break.
    if (i > 0 && l->FromNewLine && top >= bottom && top > 0 && (r.empty() || r.back() < top)) r.push_back(top);
    bottom = std::max({bottom, l->Top + l->Height, l->GetObjectTop() + l->GetObjectHeight()});
  }
  return r;
}

std::vector<TRVNotePart> RVFillNoteArea(std::vector<TRVNotePart>& Carry, const std::vector<TRVNotePart>& Own, int Room,
                                        int CutRoom,
                                        const std::function<std::vector<int>(TCustomRVItemInfo* Note)>& Breaks) {
  std::vector<TRVNotePart> parts = std::move(Carry);
  Carry.clear();
  parts.insert(parts.end(), Own.begin(), Own.end());
  std::vector<TRVNotePart> shown;
  int left = Room;
  for (const TRVNotePart& part : parts) {
    // Once a note goes on over the next page, the notes after it begin there.
    if (!Carry.empty()) {
      Carry.push_back(part);
      continue;
    }
    if (part.To - part.From <= left) {
      shown.push_back(part);
      left -= part.To - part.From;
      continue;
    }
    // The note passes to the next page after the last of its lines that the room holds.
    int cut = -1;
    // With 50 pixels left and breaks at 20, 40 and 60, a note of 80 shows 0 to 40 and carries 40
    // to 80.
    if (Breaks)
      for (int b : Breaks(part.Note))
        if (b > part.From && b <= part.From + left) cut = b;
    if (cut < 0 && shown.empty() && left >= CutRoom) cut = part.From + std::max(1, left);
    if (cut > part.From) {
      shown.push_back({part.Note, part.From, cut});
      Carry.push_back({part.Note, cut, part.To});
    } else {
      Carry.push_back(part);
    }
  }
  return shown;
}

int RVNotePartsHeight(const std::vector<TRVNotePart>& Parts) {
  int h = 0;
  for (const TRVNotePart& part : Parts) h += part.To - part.From;
  return h;
}
