#include "groundsim/synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "tests/support/in_process.h"
#include "textio/run_end.h"

namespace groundsim {
namespace {

constexpr double kFstep = 0.10000000149011612;  // 0.1 in single precision, widened
constexpr double kDt = 0.01;

struct Motion {
  std::unique_ptr<MotionProblem> p = std::make_unique<MotionProblem>();
  std::unique_ptr<MotionState> s = std::make_unique<MotionState>();
};

void setTable(MotionProblem& p, const std::vector<double>& w, const std::vector<double>& g) {
  p.nper = static_cast<int>(w.size());
  for (int i = 1; i <= p.nper; ++i) {
    p.wgrid(i) = w[i - 1];
    p.gwk(i) = g[i - 1];
  }
}

// ---- table look-ups -------------------------------------------------------

struct LookupCase {
  double x;
  int kIn;
  double yDummy, yDummx;
  int kOut;
};

TEST(TableLookup, InterpolatesOrTakesNearestNodeSearchingForward) {
  Motion f;
  setTable(*f.p, {1.0, 2.0, 4.0}, {10.0, 20.0, 80.0});
  const std::vector<LookupCase> cases = {
      {2.0, 1, 20.0, 20.0, 2},  // on a node
      {4.0, 1, 80.0, 80.0, 3},  // on the last node
      {3.0, 1, 50.0, 20.0, 2},  // midpoint: the lower node for DUMMX
      {3.5, 1, 65.0, 80.0, 2},  // above the midpoint
      {1.5, 1, 15.0, 10.0, 1},  // midpoint of the first interval
      {0.5, 1, 10.0, 10.0, 1},  // below the table
      {5.0, 2, 80.0, 80.0, 2},  // above the table: k keeps its value
      {1.5, 3, 5.0, 20.0, 2},   // behind the start: extrapolated from (2, 3)
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " k=" << c.kIn);
    double y = -1.0;
    int k = c.kIn;
    DUMMY(c.x, y, 3, f.p->wgrid, f.p->gwk, k);
    EXPECT_DOUBLE_EQ(y, c.yDummy);
    EXPECT_EQ(k, c.kOut);
    k = c.kIn;
    DUMMX(c.x, y, 3, f.p->wgrid, f.p->gwk, k);
    EXPECT_EQ(y, c.yDummx);
    EXPECT_EQ(k, c.kOut);
  }
}

TEST(TableLookup, UnorderedComparisonTakesTheStartNode) {
  Motion f;
  setTable(*f.p, {1.0, 2.0, 4.0}, {10.0, 20.0, 80.0});
  double y = 0.0;
  int k = 2;
  DUMMY(std::numeric_limits<double>::quiet_NaN(), y, 3, f.p->wgrid, f.p->gwk, k);
  EXPECT_EQ(y, 20.0);
  EXPECT_EQ(k, 2);
}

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
  EXPECT_EQ(end.status, textio::fatalStatus(161));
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
  EXPECT_EQ(end.status, textio::fatalStatus(161));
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
  std::vector<double> out(naccg + 1, 0.0);
  out[2] = sn;
  for (int n = 3; n <= naccg; ++n) {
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
  for (int n = 2; n <= s.naccg; ++n) ASSERT_EQ(s.accg(n), expected[n]) << "sample " << n;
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

// ---- envelope -------------------------------------------------------------

struct EnvelopeCase {
  const char* name;
  int icase;
  double trise, tlevel;
  int npow;
  double ea, ealpha, ebeta;
  std::vector<std::pair<double, double>> values;  // (t, e(t))
  double triseAfter, tlevelAfter;
};

TEST(Envelope, ShapeOfEachCase) {
  const double e1 = std::exp(-1.0);
  const std::vector<EnvelopeCase> cases = {
      {"stationary", 1, 3.0, 1.0, 0, 0, 0, 0, {{1.0, 0.5}, {2.0, 1.0}, {2.01, 1.0}, {19.0, 1.0}}, 3.0, 1.0},
      {"zero as stationary", 0, 0.0, 1.0, 0, 0, 0, 0, {{0.5, 0.25}, {7.0, 1.0}}, 5.0, 0.0},
      {"negative as stationary", -1, 0.0, 0.0, 0, 0, 0, 0, {{1.5, 0.75}, {3.0, 1.0}}, 5.0, 0.0},
      {"trapezoid with default rise",
       2,
       0.0,
       4.0,
       0,
       0,
       0,
       0,
       {{2.5, 0.5}, {5.0, 1.0}, {12.5, 0.5}, {20.0, 0.0}},
       5.0,
       0.0},
      {"trapezoid", 2, 4.0, 6.0, 0, 0, 0, 0, {{1.0, 0.25}, {4.0, 1.0}, {10.0, 1.0}, {15.0, 0.5}}, 4.0, 6.0},
      {"above 4 without default", 7, 0.0, 5.0, 0, 0, 0, 0, {{0.01, 1.0}, {5.0, 1.0}, {11.0, 0.6}}, 0.0, 5.0},
      {"above 4 as trapezoid", 7, 4.0, 6.0, 0, 0, 0, 0, {{1.0, 0.25}, {15.0, 0.5}}, 4.0, 6.0},
      {"exponentials",
       3,
       0.0,
       0.0,
       0,
       2.0,
       0.5,
       1.0,
       {{1.0, (std::exp(-0.5) - e1) * 2.0}, {4.0, (std::exp(-2.0) - std::exp(-4.0)) * 2.0}},
       0.0,
       0.0},
      {"power rise",
       4,
       2.0,
       3.0,
       2,
       0,
       0.5,
       0,
       {{1.0, 0.25}, {2.0, 1.0}, {4.0, 1.0}, {5.0, 1.0}, {7.0, e1}},
       2.0,
       3.0},
      {"flat power rise",
       4,
       2.0,
       3.0,
       0,
       0,
       0.5,
       0,
       {{0.5, 1.0}, {1.99, 1.0}, {9.0, std::exp(-2.0)}},
       2.0,
       3.0},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Motion f;
    MotionProblem& p = *f.p;
    MotionState& s = *f.s;
    p.icase = c.icase;
    p.trise = c.trise;
    p.tlevel = c.tlevel;
    p.npow = c.npow;
    p.ea = c.ea;
    p.ealpha = c.ealpha;
    p.ebeta = c.ebeta;
    p.duration = 20.0;
    p.dt = kDt;
    s.naccg = 2001;
    for (int n = 1; n <= s.naccg; ++n) s.accg(n) = 1.0;
    applyEnvelope(p, s, true);
    EXPECT_EQ(s.accg(1), 1.0);  // time 0 is not multiplied
    for (const auto& [t, e] : c.values) {
      const int n = static_cast<int>(std::lround(t / kDt)) + 1;
      EXPECT_NEAR(s.accg(n), e, 1e-12) << "t=" << t;
    }
    EXPECT_EQ(p.trise, c.triseAfter);
    EXPECT_EQ(p.tlevel, c.tlevelAfter);
  }
}

TEST(Envelope, LaterCyclesKeepTheSlopesAndDefaults) {
  Motion f;
  MotionProblem& p = *f.p;
  MotionState& s = *f.s;
  p.icase = 2;
  p.trise = 0.0;
  p.duration = 20.0;
  p.dt = kDt;
  s.erise = 0.1;
  s.edecay = -0.5;
  s.naccg = 2001;
  for (int n = 1; n <= s.naccg; ++n) s.accg(n) = 1.0;
  applyEnvelope(p, s, false);
  EXPECT_EQ(p.trise, 0.0);
  EXPECT_EQ(s.erise, 0.1);
  // With trise 0 and tlevel 0 every sample lies on the decay: (t * -0.5) + 1.
  EXPECT_NEAR(s.accg(101), 0.5, 1e-12);
}

}  // namespace
}  // namespace groundsim
