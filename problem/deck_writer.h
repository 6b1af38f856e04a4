// The bytes of a deck "DATA" from the values of its records.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "groundsim/deck_format.h"
#include "problem/field_text.h"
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

// The values of one record of a group, or of one element of a list, in the
// order of its fields.
template <groundsim::DeckRecord R>
using FieldRow = std::array<DeckNumber, groundsim::recordFormat(R).fields.size()>;
using OverrideRow = FieldRow<groundsim::DeckRecord::override>;
using RangeRow = FieldRow<groundsim::DeckRecord::rangeFactor>;
using TargetPoint = FieldRow<groundsim::DeckRecord::targetPoints>;
using DensityPoint = FieldRow<groundsim::DeckRecord::densityPoints>;

// The records of one problem in reading order; zero fields stay zero.
struct DeckValues {
  std::string title;                        // record 1
  DeckNumber tfirst, tlast, tshort, tlong;  // record 2
  int icase = 1;                            // record 3
  DeckNumber trise, tlevel, duration, ea, ealpha, ebeta;
  int npow = 0;
  DeckNumber dt, pga, seed;                         // record 4
  int ncycle = 0, nmotion = 0, nper = 0, nsdf = 0;  // nper < 0: listed grid
  std::vector<DeckNumber> damping;                  // record 5
  std::vector<DeckNumber> periods, densities;       // records 6 and 7
  std::vector<OverrideRow> overrides;               // group 9
  std::vector<RangeRow> scales;                     // group 10
  std::vector<TargetPoint> target;                  // group 11
  std::vector<DensityPoint> density;                // group 12
};

// The columns of item `item` (from 0) of a statement of record r.
RealField realField(groundsim::DeckRecord r, int item);

// Lines end in LF; every real has an explicit decimal point.
std::string writeDeck(const DeckValues& deck);

}  // namespace problem
