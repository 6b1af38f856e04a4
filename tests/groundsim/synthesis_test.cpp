#include "groundsim/synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "groundsim/envelope.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "runtime/run_end.h"
#include "tests/groundsim/motion_fixture.h"
#include "tests/support/in_process.h"
#include "tests/support/one_based.h"

namespace groundsim {
namespace {

using testsupport::oneBased;

constexpr double kFstep = 0.10000000149011612;  // 0.1 in single precision, widened
constexpr double kDt = 0.01;

using fixture::Motion;

using fixture::setTable;

// ---- frequency components -------------------------------------------------

TEST(Components, GeometricLadderFromWminToFirstAtOrAboveWmax) {
  Motion f;
  MotionProblem& p = *f.p;
  MotionState& s = *f.s;
  p.wmin = 1.0;
  p.wmax = 2.0;
  p.fstep = kFstep;
  setTable(p, {0.5, 1.5, 3.0}, {2.0, 4.0, 1.0});
  buildComponents(p, s);

  ASSERT_EQ(s.nfreq, 8);
  EXPECT_NEAR(s.wk(1), 1.1, 1e-8);
  EXPECT_NEAR(s.wk(2), 1.21, 1e-8);
  EXPECT_NEAR(s.wk(8), 2.1436, 1e-4);
  EXPECT_LT(s.wk(7), 2.0);
  EXPECT_NEAR(s.dwk(1), 0.1, 1e-8);
  EXPECT_NEAR(s.dwk(2), 0.11, 1e-8);
  EXPECT_NEAR(s.dwk(3), 0.121, 1e-8);
  double w = 1.0, s1 = 0.0, s2 = 0.0;
  for (int j = 1; j <= s.nfreq; ++j) {
    // Repeated addition, not a power of 1.1.
    const double dw = kFstep * w;
    w = w + dw;
    EXPECT_EQ(s.wk(j), w);
    EXPECT_EQ(s.dwk(j), dw);
    // Linear interpolation in gwk, across the node at 1.5.
    const double g = w < 1.5 ? 2.0 + (w - 0.5) * 2.0 : 4.0 - (w - 1.5) * 2.0;
    EXPECT_NEAR(s.gk(j), g, 1e-12);
    s1 = (dw * s.gk(j)) + s1;
    s2 = (((dw * s.gk(j)) * w) * w) + s2;
  }
  EXPECT_EQ(s.s1, s1);
  EXPECT_EQ(s.s2, s2);
}

TEST(Components, LadderThatNeverReachesWmaxEndsAtComponent1501) {
  Motion f;
  f.p->wmin = 0.0;  // 0 + 0.1 * 0 stays 0
  f.p->wmax = 10.0;
  f.p->fstep = kFstep;
  setTable(*f.p, {1.0, 2.0}, {1.0, 1.0});
  const auto end = testsupport::runInProcess([&] { buildComponents(*f.p, *f.s); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(161));
}

TEST(Components, LaterCyclesTakeNearestNodeOfCorrectedDensity) {
  Motion f;
  MotionProblem& p = *f.p;
  MotionState& s = *f.s;
  setTable(p, {1.0, 2.0, 3.0}, {10.0, 20.0, 30.0});
  s.nfreq = 5;
  const double wk[] = {0.5, 1.4, 1.5, 2.6, 3.5};
  const double expected[] = {10.0, 10.0, 10.0, 30.0, 30.0};
  for (int j = 1; j <= 5; ++j) s.wk(j) = wk[j - 1];
  componentDensities(p, s);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(s.gk(j), expected[j - 1]) << "component " << j;
}

// ---- synthesis ------------------------------------------------------------

// One component of squared amplitude 2 * gk * dwk = 1 at circular frequency w.
void oneComponent(MotionState& s, double w, double phase) {
  s.nfreq = 1;
  s.wk(1) = w;
  s.dwk(1) = 1.0;
  s.gk(1) = 0.5;
  s.phk(1) = phase;
  s.s1 = 1.0;
  s.s2 = 1.0;
}

TEST(Synthesis, RecordLengthFromDurationAndStep) {
  struct Case {
    double duration, dt;
    int naccg;
  };
  const std::vector<Case> cases = {
      {20.0, 0.01, 2001}, {20.005, 0.01, 2001},  // the fraction is cut
      {0.3, 0.1, 4},                             // 2.9999999999999996 counts as 3 steps
      {80.0, 0.01, 8001},                        // the full capacity
      {0.0, 0.01, 1},
  };
  for (const Case& c : cases) {
    Motion f;
    f.p->duration = c.duration;
    f.p->dt = c.dt;
    synthesizeMotion(*f.p, *f.s, false);
    EXPECT_EQ(f.s->naccg, c.naccg) << "duration " << c.duration;
  }
}

TEST(Synthesis, RecordBeyondCapacityEndsWhenSample8002IsCleared) {
  Motion f;
  f.p->duration = 80.01;
  f.p->dt = kDt;
  const auto end = testsupport::runInProcess([&] { synthesizeMotion(*f.p, *f.s, false); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(161));
}

TEST(Synthesis, RecurrenceFollowsTheDirectSineAndMeetsItAtEachThousandth) {
  Motion f;
  MotionProblem& p = *f.p;
  MotionState& s = *f.s;
  p.duration = 79.99;
  p.dt = kDt;
  const double w = 37.7, phase = 2.1;
  oneComponent(s, w, phase);
  s.accg(1) = 5.0;  // left over from an earlier cycle
  synthesizeMotion(p, s, true);
  ASSERT_EQ(s.naccg, 8000);
  EXPECT_EQ(s.accg(1), 0.0);
  const double theta = kDt * w;
  double worst = 0.0;
  for (int n = 2; n <= s.naccg; ++n) {
    const double direct = std::sin(static_cast<double>(n - 1) * theta + phase);
    worst = std::max(worst, std::fabs(s.accg(n) - direct));
    if (n % 1000 == 0) {
      EXPECT_EQ(s.accg(n), direct) << "sample " << n;
    }
  }
  EXPECT_LT(worst, 1e-12);
}

// The angle-addition recurrence from sample 2 on, with no direct evaluation.
std::vector<double> plainRecurrence(double theta, double phase, int naccg) {
  const double st = std::sin(theta), ct = std::cos(theta);
  const double sp = std::sin(phase), cp = std::cos(phase);
  double sn = st * cp + ct * sp;
  double cn = ct * cp - st * sp;
  std::vector<double> out(static_cast<size_t>(naccg) + 1, 0.0);
  out[2] = sn;
  for (size_t n = 3; n < out.size(); ++n) {
    const double next = sn * ct + cn * st;
    cn = cn * ct - sn * st;
    sn = next;
    out[n] = sn;
  }
  return out;
}

TEST(Synthesis, OnlyTheFirstComponentIsReevaluated) {
  Motion f;
  MotionProblem& p = *f.p;
  MotionState& s = *f.s;
  p.duration = 30.0;
  p.dt = kDt;
  // A silent first component carries the thresholds past the record.
  s.nfreq = 2;
  s.wk(1) = 5.0;
  s.dwk(1) = 1.0;
  s.gk(1) = 0.0;
  s.wk(2) = 41.3;
  s.dwk(2) = 1.0;
  s.gk(2) = 0.5;
  s.phk(2) = 0.7;
  synthesizeMotion(p, s, false);
  ASSERT_EQ(s.naccg, 3001);
  const std::vector<double> expected = plainRecurrence(kDt * 41.3, 0.7, s.naccg);
  for (int n = 2; n <= s.naccg; ++n) ASSERT_EQ(s.accg(n), expected[static_cast<size_t>(n)]) << "sample " << n;
}

// The sum read plainly: one component at a time into every sample, the first
// one evaluated directly at samples 1000, 2000, ...
std::vector<double> plainSum(const MotionState& s, double dt) {
  std::vector<double> acc(static_cast<size_t>(std::max(s.naccg, 0)) + 1, 0.0);  // acc[n] is sample n
  int threshold = 1000;
  for (int j = 1; j <= s.nfreq; ++j) {
    const double a = std::sqrt(std::fabs(s.gk(j))), theta = dt * s.wk(j), phi = s.phk(j);
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    double sn = st * cp + ct * sp, cn = ct * cp - st * sp;
    acc[2] = a * sn + acc[2];
    for (int n = 3; n <= s.naccg; ++n) {
      if (n < threshold) {
        const double next = sn * ct + cn * st;
        cn = cn * ct - sn * st;
        sn = next;
      } else {
        threshold += 1000;
        sn = std::sin(static_cast<double>(n - 1) * theta + phi);
        cn = std::cos(static_cast<double>(n - 1) * theta + phi);
      }
      const auto i = static_cast<size_t>(n);
      acc[i] = a * sn + acc[i];
    }
  }
  return acc;
}

// Whichever kernels run, every sample gets the plain sum's bits: a full
// ladder (more components than one batch and not a multiple of any lane
// count) and a few-component one.
TEST(Synthesis, EveryKernelSetGivesThePlainSumBitForBit) {
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    const kernels::ForcedKernels forced(*set);
    for (int nfreq : {3, 71, 150}) {
      SCOPED_TRACE(std::string(set->name) + ", " + std::to_string(nfreq) + " components");
      Motion f;
      f.p->duration = 50.0;
      f.p->dt = kDt;
      f.s->nfreq = nfreq;
      for (int j = 1; j <= nfreq; ++j) {
        f.s->wk(j) = 0.6 * std::pow(1.1, j);
        f.s->dwk(j) = 0.06 * std::pow(1.1, j - 1);
        f.s->gk(j) = 40.0 + 30.0 * std::sin(0.7 * j);
        f.s->phk(j) = std::fmod(2.3 * j * j, 6.283185307179586);
      }
      synthesizeMotion(*f.p, *f.s, false);
      const std::vector<double> expected = plainSum(*f.s, kDt);  // gk holds the squared amplitudes now
      for (int n = 1; n <= f.s->naccg; ++n)
        ASSERT_EQ(f.s->accg(n), expected[static_cast<size_t>(n)]) << "sample " << n;
    }
  }
}

TEST(Synthesis, AmplitudeIsSquareRootOfTwiceDensityTimesBandwidth) {
  Motion f;
  f.p->duration = 0.05;
  f.p->dt = kDt;
  oneComponent(*f.s, 10.0, 0.0);
  f.s->gk(1) = -2.0;  // the magnitude counts
  f.s->dwk(1) = 4.0;
  synthesizeMotion(*f.p, *f.s, false);
  EXPECT_EQ(f.s->gk(1), -16.0);
  EXPECT_NEAR(f.s->accg(2), 4.0 * std::sin(0.1), 1e-15);
}

TEST(Synthesis, PowerlessLadderEndsFirstCycleWithSquareRootError) {
  Motion f;
  f.p->duration = 1.0;
  f.p->dt = kDt;
  oneComponent(*f.s, 10.0, 0.0);
  f.s->s1 = 0.0;
  f.s->s2 = 0.0;
  f.s->gk(1) = 0.0;
  // Later cycles do not look at the sums.
  EXPECT_FALSE(testsupport::runInProcess([&] { synthesizeMotion(*f.p, *f.s, false); }).ended);
  const auto end = testsupport::runInProcess([&] { synthesizeMotion(*f.p, *f.s, true); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, 3);
  EXPECT_NE(end.stderrText.find("M6201: MATH"), std::string::npos) << end.stderrText;
  EXPECT_NE(end.stderrText.find("- sqrt: DOMAIN error"), std::string::npos) << end.stderrText;
}

TEST(Synthesis, RecordShorterThanTwoSamplesTouchesNothingBeyondIt) {
  struct Case {
    double duration;
    int naccg;
  };
  for (const Case& c : std::vector<Case>{{0.005, 1}, {-1.0, -98}}) {
    Motion f;
    f.p->duration = c.duration;
    f.p->dt = kDt;
    f.p->icase = 2;
    oneComponent(*f.s, 10.0, 1.0);
    f.s->accg(1) = 3.0;
    f.s->accg(2) = 7.0;  // stale samples of an earlier, longer cycle
    f.s->accg(3) = 9.0;
    synthesizeMotion(*f.p, *f.s, true);
    applyEnvelope(*f.p, *f.s, true);
    EXPECT_EQ(f.s->naccg, c.naccg);
    EXPECT_EQ(f.s->accg(1), c.naccg == 1 ? 0.0 : 3.0);
    EXPECT_EQ(f.s->accg(2), 7.0);
    EXPECT_EQ(f.s->accg(3), 9.0);
  }
}

}  // namespace
}  // namespace groundsim
