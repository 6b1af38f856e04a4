#include "groundsim/deck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "groundsim/constants.h"
#include "groundsim/deck_format.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

using textio::RecordReader;

constexpr size_t kMostFields = [] {
  size_t most = 0;
  for (const RecordFormat& r : kDeckFormat) most = std::max(most, r.fields.size());
  return most;
}();

// The fields of a record the reader uses at once rather than keeps.
struct RecordValues {
  std::array<double, kMostFields> real{};
  std::array<int32_t, kMostFields> integer{};
};

constexpr size_t kImod = fieldIndex(DeckRecord::modification, "imod");
constexpr size_t kNmod = fieldIndex(DeckRecord::modification, "nmod");
constexpr size_t kOverridePeriod = fieldIndex(DeckRecord::override, "period");
constexpr size_t kOverrideDensity = fieldIndex(DeckRecord::override, "density");
constexpr size_t kRangeLower = fieldIndex(DeckRecord::rangeFactor, "lower");
constexpr size_t kRangeUpper = fieldIndex(DeckRecord::rangeFactor, "upper");
constexpr size_t kRangeFactor = fieldIndex(DeckRecord::rangeFactor, "factor");

void transferField(RecordReader& deck, const FieldFormat& f, size_t i, MotionProblem& p, RecordValues& v) {
  if (f.realHome) {
    deck.transfer(p.*f.realHome);
  } else if (f.integerHome) {
    deck.transfer(p.*f.integerHome);
  } else if (f.kind == ValueKind::integer) {
    deck.transfer(v.integer[i]);
  } else {
    deck.transfer(v.real[i]);
  }
}

// One record of named fields: those with a home in the problem go there, the
// others are returned.
RecordValues readRecord(RecordReader& deck, DeckRecord r, MotionProblem& p) {
  RecordValues values;
  const std::span<const FieldFormat> fields = recordFormat(r).fields;
  deck.beginStatement(parsedLayout(r));
  for (size_t i = 0; i < fields.size(); ++i) transferField(deck, fields[i], i, p, values);
  deck.endStatement();
  return values;
}

// Index in the frequency-ordered arrays of the k-th listed period.
int frequencyIndex(const MotionProblem& p, int k) { return p.nper - k + 1; }

void readListedPeriods(RecordReader& deck, MotionProblem& p) {
  deck.beginStatement(parsedLayout(DeckRecord::listedPeriods));
  for (int k = 1; k <= p.nper; ++k) deck.transfer(p.tper(k));
  deck.endStatement();
}

// Listed in period order, held in frequency order.
void readListedDensities(RecordReader& deck, MotionProblem& p) {
  deck.beginStatement(parsedLayout(DeckRecord::listedDensities));
  for (int k = 1; k <= p.nper; ++k) deck.transfer(p.gwk(frequencyIndex(p, k)));
  deck.endStatement();
}

// Group 9: one period and density per record until a period above 50. Only
// the first grid period within the tolerance takes the density.
void applyPeriodOverrides(RecordReader& deck, MotionProblem& p) {
  for (;;) {
    const RecordValues row = readRecord(deck, DeckRecord::override, p);
    const double period = row.real[kOverridePeriod];
    if (period > kEndOfOverrides) return;
    for (int k = 1; k <= p.nper; ++k) {
      if (std::fabs(period - p.tper(k)) < kOverrideTolerance) {
        p.gwk(frequencyIndex(p, k)) = row.real[kOverrideDensity];
        break;
      }
    }
  }
}

// Group 10: nmod records of a period range, both limits exclusive, and the
// factor for the densities inside it. Overlapping ranges multiply.
void applyRangeFactors(RecordReader& deck, MotionProblem& p, int32_t nmod) {
  for (int r = 1; r <= nmod; ++r) {
    const RecordValues row = readRecord(deck, DeckRecord::rangeFactor, p);
    const double lower = row.real[kRangeLower], upper = row.real[kRangeUpper];
    for (int k = 1; k <= p.nper; ++k)
      if (lower < p.tper(k) && p.tper(k) < upper) p.gwk(frequencyIndex(p, k)) *= row.real[kRangeFactor];
  }
}

}  // namespace

void readProblemHead(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readProblemHead");
  deck.beginStatement(parsedLayout(DeckRecord::title));
  for (int i = 1; i <= p.title.capacity; ++i) deck.transfer(p.title(i));
  deck.endStatement();
  readRecord(deck, DeckRecord::periodRange, p);
  readRecord(deck, DeckRecord::envelope, p);
  readRecord(deck, DeckRecord::control, p);
  p.pga = p.pga * kGravity;
}

void readDamping(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readDamping");
  deck.beginStatement(parsedLayout(DeckRecord::damping));
  for (int i = 1; i <= p.ndamp; ++i) deck.transfer(p.damp(i));
  deck.endStatement();
}

void readListedGrid(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readListedGrid");
  // Two's-complement negation: the most negative count stays negative and
  // lists nothing.
  p.nper = static_cast<int32_t>(0u - static_cast<uint32_t>(p.nper));
  readListedPeriods(deck, p);
  readListedDensities(deck, p);
  const RecordValues modification = readRecord(deck, DeckRecord::modification, p);
  applyPeriodOverrides(deck, p);
  if (modification.integer[kImod] != 0) applyRangeFactors(deck, p, modification.integer[kNmod]);
}

void readTargetPoints(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readTargetPoints");
  deck.beginStatement(parsedLayout(DeckRecord::targetPoints));
  for (int i = 1; i <= p.nresp; ++i) {
    deck.transfer(p.xresp(i));
    deck.transfer(p.yresp(i));
  }
  deck.endStatement();
}

void readDensityPoints(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readDensityPoints");
  deck.beginStatement(parsedLayout(DeckRecord::densityPoints));
  for (int i = 1; i <= p.nsdf; ++i) {
    deck.transfer(p.xsdf(i));
    deck.transfer(p.ysdf(i));
  }
  deck.endStatement();
}

}  // namespace groundsim
