#include "deckinspection/deck_load.h"

#include <gtest/gtest.h>

#include <cmath>

#include "deckinspection/deck_target.h"
#include "recordfiles/input_error.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::ScratchDir;

TEST(DeckLoad, GivesTheShapeOfTheExampleRecords) {
  ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir.path() / "DATA");
  const groundsim::MotionProblem& p = *deck.problem;
  EXPECT_EQ(deck.samplesPerMotion, static_cast<int>(p.duration / p.dt) + 1);
  EXPECT_EQ(deck.motions, p.nmotion);
  EXPECT_GT(p.nper, 0);
  EXPECT_EQ(deck.abandonedProblems, 0);
}

// The target between its points lies on the straight line in log-log
// coordinates; at a point it is the point's own value, as PSA = PSV * 2 pi / T / 981.
TEST(DeckTarget, IsTheDecksPointsAsPseudoAcceleration) {
  ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir.path() / "DATA");
  const groundsim::MotionProblem& p = *deck.problem;
  ASSERT_TRUE(deckinspection::hasTarget(deck));
  ASSERT_GE(p.nresp, 3);
  const double t1 = p.xresp(2), t2 = p.xresp(3), mid = std::sqrt(t1 * t2);
  const double periods[] = {t1, mid};
  const std::vector<double> psa = deckinspection::targetPsa(deck, periods);
  const double twoPi = 2.0 * 3.141592653589793;
  EXPECT_NEAR(psa[0], p.yresp(2) * twoPi / t1 / 981.0, 1e-12 * psa[0]);
  const double psvMid = std::sqrt(p.yresp(2) * p.yresp(3));  // geometric mean at the geometric midpoint
  EXPECT_NEAR(psa[1], psvMid * twoPi / mid / 981.0, 1e-12 * psa[1]);
  const double outside[] = {p.xresp(p.nresp) * 2.0};
  EXPECT_THROW(deckinspection::targetPsa(deck, outside), recordfiles::InputError);
}

// groundsim fills its sample array before its record-length check, so a
// record of more samples than the array holds ends the run (message 161)
// rather than abandoning the problem.
TEST(DeckLoad, ARecordBeyondTheSampleCapacityEndsTheRun) {
  std::string deck = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
  const size_t dt = deck.find("    0.0100    0.3000");
  ASSERT_NE(dt, std::string::npos);
  deck.replace(dt, 10, "    0.0020");  // 20 s at 0.002 s: 10 001 samples
  ScratchDir dir;
  dir.write("DATA", deck);
  EXPECT_EQ(testsupport::runProgram(GROUNDSIM_EXE, dir).status, 161);
  try {
    deckinspection::loadDeck(dir.path() / "DATA");
    ADD_FAILURE() << "accepted a record of 10 001 samples";
  } catch (const recordfiles::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("10001 samples"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("message 161"), std::string::npos) << error.what();
  }
}

TEST(DeckLoad, ReportsWhatEndsGroundsimsRun) {
  ScratchDir dir;
  dir.write("DATA", "title only\r\n");
  try {
    deckinspection::loadDeck(dir.path() / "DATA");
    ADD_FAILURE() << "accepted a deck that ends after its title";
  } catch (const recordfiles::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("end-of-file during read, unit 5"), std::string::npos)
        << error.what();
  }
  EXPECT_THROW(deckinspection::loadDeck(dir.path() / "missing"), recordfiles::InputError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
