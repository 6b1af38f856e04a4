#include "groundsim/deck.h"

#include <cmath>

#include "groundsim/constants.h"
#include "runtime/run_end.h"
#include "textio/layout.h"

namespace groundsim {
namespace {

using textio::RecordLayout;
using textio::RecordReader;

constexpr double kEndOfOverrides = 50.0;                       // a period above it ends group 9
constexpr double kPeriodMatch = static_cast<double>(0.0002f);  // s

// The layouts of the deck, each parsed at its first use (never before main).
const RecordLayout& titleLayout() {
  static const RecordLayout layout = textio::parseLayout("(20A4)");
  return layout;
}
const RecordLayout& generalLayout() {
  static const RecordLayout layout = textio::parseLayout("(8G10.0)");
  return layout;
}
const RecordLayout& envelopeLayout() {
  static const RecordLayout layout = textio::parseLayout("(I5,6F10.4,I5)");
  return layout;
}
const RecordLayout& controlLayout() {
  static const RecordLayout layout = textio::parseLayout("(3F10.4,8I5)");
  return layout;
}
const RecordLayout& periodLayout() {
  static const RecordLayout layout = textio::parseLayout("(10F8.4)");
  return layout;
}
const RecordLayout& densityLayout() {
  static const RecordLayout layout = textio::parseLayout("(6F13.3)");
  return layout;
}
const RecordLayout& pairLayout() {
  static const RecordLayout layout = textio::parseLayout("(2F10.4)");
  return layout;
}

// Index in the frequency-ordered arrays of the k-th listed period.
int frequencyIndex(const MotionProblem& p, int k) { return p.nper - k + 1; }

void readListedPeriods(RecordReader& deck, MotionProblem& p) {
  deck.beginStatement(periodLayout());
  for (int k = 1; k <= p.nper; ++k) deck.transfer(p.tper(k));
  deck.endStatement();
}

// Listed in period order, held in frequency order.
void readListedDensities(RecordReader& deck, MotionProblem& p) {
  deck.beginStatement(densityLayout());
  for (int k = 1; k <= p.nper; ++k) deck.transfer(p.gwk(frequencyIndex(p, k)));
  deck.endStatement();
}

// Group 9: one period and density per record until a period above 50. Only
// the first grid period within the tolerance takes the density.
void applyPeriodOverrides(RecordReader& deck, MotionProblem& p) {
  for (;;) {
    double period = 0.0, value = 0.0;
    deck.beginStatement(pairLayout());
    deck.transfer(period);
    deck.transfer(value);
    deck.endStatement();
    if (period > kEndOfOverrides) return;
    for (int k = 1; k <= p.nper; ++k) {
      if (std::fabs(period - p.tper(k)) < kPeriodMatch) {
        p.gwk(frequencyIndex(p, k)) = value;
        break;
      }
    }
  }
}

// Group 10: nmod records of a period range, both limits exclusive, and the
// factor for the densities inside it. Overlapping ranges multiply.
void applyRangeFactors(RecordReader& deck, MotionProblem& p, int32_t nmod) {
  for (int r = 1; r <= nmod; ++r) {
    double lower = 0.0, upper = 0.0, factor = 0.0;
    deck.beginStatement(generalLayout());
    deck.transfer(lower);
    deck.transfer(upper);
    deck.transfer(factor);
    deck.endStatement();
    for (int k = 1; k <= p.nper; ++k)
      if (lower < p.tper(k) && p.tper(k) < upper) p.gwk(frequencyIndex(p, k)) *= factor;
  }
}

}  // namespace

void readProblemHead(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readProblemHead");
  deck.beginStatement(titleLayout());
  for (int i = 1; i <= p.title.capacity; ++i) deck.transfer(p.title(i));
  deck.endStatement();

  // Fields 5 and 6 are converted (a bad field ends the run) and not kept.
  double unused5 = 0.0, unused6 = 0.0;
  deck.beginStatement(generalLayout());
  deck.transfer(p.tfirst);
  deck.transfer(p.tlast);
  deck.transfer(p.tshort);
  deck.transfer(p.tlong);
  deck.transfer(unused5);
  deck.transfer(unused6);
  deck.endStatement();

  deck.beginStatement(envelopeLayout());
  deck.transfer(p.icase);
  deck.transfer(p.trise);
  deck.transfer(p.tlevel);
  deck.transfer(p.duration);
  deck.transfer(p.ea);
  deck.transfer(p.ealpha);
  deck.transfer(p.ebeta);
  deck.transfer(p.npow);
  deck.endStatement();

  deck.beginStatement(controlLayout());
  deck.transfer(p.dt);
  deck.transfer(p.pga);
  deck.transfer(p.seed);
  deck.transfer(p.ndamp);
  deck.transfer(p.ncycle);
  deck.transfer(p.nmotion);
  deck.transfer(p.nper);
  deck.transfer(p.nresp);
  deck.transfer(p.nsdf);
  deck.endStatement();
  p.pga = p.pga * kGravity;
}

void readDamping(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readDamping");
  deck.beginStatement(generalLayout());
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
  int32_t imod = 0, nmod = 0;
  deck.beginStatement(generalLayout());
  deck.transfer(imod);
  deck.transfer(nmod);
  deck.endStatement();
  applyPeriodOverrides(deck, p);
  if (imod != 0) applyRangeFactors(deck, p, nmod);
}

void readTargetPoints(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readTargetPoints");
  deck.beginStatement(pairLayout());
  for (int i = 1; i <= p.nresp; ++i) {
    deck.transfer(p.xresp(i));
    deck.transfer(p.yresp(i));
  }
  deck.endStatement();
}

void readDensityPoints(RecordReader& deck, MotionProblem& p) {
  runtime::RoutineScope scope("readDensityPoints");
  deck.beginStatement(pairLayout());
  for (int i = 1; i <= p.nsdf; ++i) {
    deck.transfer(p.xsdf(i));
    deck.transfer(p.ysdf(i));
  }
  deck.endStatement();
}

}  // namespace groundsim
