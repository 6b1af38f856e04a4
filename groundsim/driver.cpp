#include "groundsim/driver.h"

#include <memory>

#include "groundsim/constants.h"
#include "groundsim/deck.h"
#include "groundsim/density.h"
#include "groundsim/interpolation.h"
#include "groundsim/matching.h"
#include "groundsim/target.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/record_reader.h"
#include "textio/record_writer.h"

namespace groundsim {

void prepareProblem(textio::RecordReader& deck, MotionProblem& p) {
  readProblemHead(deck, p);
  readDamping(deck, p);
  if (p.nper > 0) {
    PLTX2(p.tfirst, p.tlast, p.tper, p.nper);
  } else {
    readListedGrid(deck, p);
  }
  buildFrequencyGrid(p);
  setFrequencyRange(p);
  if (p.nresp != 0) {
    readTargetPoints(deck, p);
    POLATE(p.nresp, p.nper, p.xresp, p.yresp, p.tper, p.rdes);
  }
  if (p.nsdf > 0) readDensityPoints(deck, p);
  initialDensity(p);
  p.rnd = p.seed;
}

namespace {

// All motions of the problem; false when the problem is abandoned because its
// record would not fit.
bool generateMotions(MotionProblem& p, MotionState& s, ResponseSpectrum& rcal, textio::RecordWriter& accres) {
  for (int motion = 1; motion <= p.nmotion; ++motion)
    if (!matchMotion(p, s, rcal, accres)) return false;
  return true;
}

}  // namespace

void runGroundsim() {
  runtime::RoutineScope scope("groundsim");
  textio::RecordReader deck(textio::openFile(kDeckUnit, "DATA", textio::OpenMode::openOrCreate));
  textio::RecordWriter accres(textio::openFile(kAccresUnit, "ACCRES", textio::OpenMode::replace));
  // One problem record for the whole run, zero-filled and never cleared.
  auto problem = std::make_unique<MotionProblem>();
  auto state = std::make_unique<MotionState>();
  auto rcal = std::make_unique<ResponseSpectrum>();
  problem->fstep = kFrequencyStep;
  for (;;) {
    prepareProblem(deck, *problem);
    if (generateMotions(*problem, *state, *rcal, accres)) runtime::stopRun();
  }
}

}  // namespace groundsim
