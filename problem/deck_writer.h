// The bytes of a deck "DATA" from the values of its records.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "problem/problem_file.h"

namespace problem {

// A number bound for a deck field: given in the problem file, and written in
// its shortest exact text, or computed, and written with every digit its
// field holds. A value that does not fit is an error naming its origin.
struct DeckNumber {
  double value = 0.0;
  Origin origin;
  bool computed = false;
};

// The records of one problem in reading order; zero fields stay zero.
struct DeckValues {
  std::string title;                        // record 1
  DeckNumber tfirst, tlast, tshort, tlong;  // record 2
  int icase = 1;                            // record 3
  DeckNumber trise, tlevel, duration, ea, ealpha, ebeta;
  int npow = 0;
  DeckNumber dt, pga, seed;                          // record 4
  int ncycle = 0, nmotion = 0, nper = 0, nsdf = 0;   // nper < 0: listed grid
  std::vector<DeckNumber> damping;                   // record 5
  std::vector<DeckNumber> periods, densities;        // records 6 and 7
  std::vector<std::array<DeckNumber, 2>> overrides;  // group 9
  std::vector<std::array<DeckNumber, 3>> scales;     // group 10
  std::vector<std::array<DeckNumber, 2>> target;     // group 11
  std::vector<std::array<DeckNumber, 2>> density;    // group 12
};

// Lines end in LF; every real has an explicit decimal point.
std::string writeDeck(const DeckValues& deck);

}  // namespace problem
