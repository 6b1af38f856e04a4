// The intensity envelope of each case, and its slopes across cycles.
#include "groundsim/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "tests/groundsim/motion_fixture.h"

namespace groundsim {
namespace {

constexpr double kDt = 0.01;

using fixture::Motion;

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
