// The edges a box laid out in its table cell is placed between: the cell stands in for the page,
// so that the page, its text area and its margins become the cell, its text area and its padding.
// Printing and the laid-out page both place such boxes through these two answers.
#pragma once

#include "engine/document/RVFloatingBox.h"

// Cell is the cell's rectangle with its padding, Content its text area; OddPage picks the inner and
// outer margins. [A, B] are the horizontal (vertical) edges the anchor takes from the cell; false
// for an anchor the cell does not stand in for (a character, a line, a paragraph).
bool CellReferenceH(const TRVBoxPosition& Pos, const TRect& Cell, const TRect& Content, bool OddPage, int& A, int& B);
bool CellReferenceV(const TRVBoxPosition& Pos, const TRect& Cell, const TRect& Content, int& A, int& B);
