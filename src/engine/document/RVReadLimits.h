// How deep the documents a reader takes may nest.
#pragma once

#include "engine/foundation/RVError.h"

// How deep documents may lie in documents (a table's cells, notes, text boxes, each a level):
// formatting, painting, saving and undo walk the levels recursively, and the minimal widths of
// nested tables are asked for level by level, so a deeper file is refused by every reader (RTF,
// RVF, XML, HTML), which notes TRVReadRefusal::TooDeep. The sanitizers' build takes 200 levels
// on the default stack.
constexpr int RVMaxNestingDepth = 64;
