// The fixed-column traps a deck author meets, found in what the reader took:
// a real field without its decimal point, blanks between digits, a seed the
// random draws cannot take as it is, values that touch across a field
// boundary, and text after the last field read.
#pragma once

#include <vector>

#include "deckinspection/deck_reading.h"

namespace deckinspection {

std::vector<DeckWarning> findFieldTraps(const std::vector<ReadStatement>& statements,
                                        const std::vector<DeckLine>& lines);

}  // namespace deckinspection
