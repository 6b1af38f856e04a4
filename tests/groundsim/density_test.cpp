#include "groundsim/density.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "groundsim/target.h"
#include "runtime/run_end.h"
#include "tests/support/in_process.h"
#include "tests/support/one_based.h"

namespace groundsim {
namespace {

using testsupport::oneBased;

using testsupport::runInProcess;

constexpr double kFloor = 0.009999999776482582;  // 0.01 in single precision, widened
const std::string kSqrtDomain = "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n";

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A problem on the grid of the given periods, ready for the initial density.
std::unique_ptr<MotionProblem> problemOn(const std::vector<double>& periods,
                                         const std::vector<double>& target) {
  auto p = std::make_unique<MotionProblem>();
  p->nper = static_cast<int>(periods.size());
  for (int i = 1; i <= p->nper; ++i) {
    p->tper(i) = oneBased(periods, i);
    p->rdes(i) = oneBased(target, i);
  }
  buildFrequencyGrid(*p);
  p->duration = 20.0;
  p->tlevel = 8.0;
  p->damp(1) = 0.05;
  return p;
}

// Densities from a target, frequency order. The values guard the order of
// the operations and the running variance of the lower frequencies.
TEST(SVGW, DensitiesFromTheTarget) {
  struct Case {
    std::vector<double> periods, target;
    double td;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {{0.1, 0.3, 1.0}, {10.0, 40.0, 60.0}, 10.0, {303.29038459131044, 286.2242608276001, 35.96315099066731}},
      // Two periods whose spread comes out as -2.2e-16 by rounding: the run goes on.
      {{0.1, 0.5}, {20.0, 50.0}, 14.0, {285.5529796426474, 151.71491706973435}},
      {{0.1, 0.5}, {5.0, 1.0}, 14.0, {0.11422119185705898, 9.595073173828585}},
  };
  for (const Case& c : cases) {
    auto p = problemOn(c.periods, c.target);
    auto end =
        runInProcess([&] { SVGW(p->nper, p->wgrid, p->gw0, p->rdes, c.td, 0.05, 0.36800000071525574); });
    ASSERT_FALSE(end.ended) << end.stderrText;
    for (int i = 1; i <= p->nper; ++i) EXPECT_DOUBLE_EQ(p->gw0(i), oneBased(c.expected, i)) << "i " << i;
  }
}

// A density at or below the floor, also zero or negative, is raised to it; a
// zero target gives zero at the first point and negative values after it.
TEST(SVGW, DensitiesBelowTheFloorAreRaised) {
  auto p = problemOn({0.1, 0.2, 0.5}, {0.0, 0.0, 0.0});
  SVGW(p->nper, p->wgrid, p->gw0, p->rdes, 14.0, 0.05, 0.36800000071525574);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(p->gw0(i), kFloor);

  // The second point's target is too small for the variance of the first.
  p = problemOn({0.1, 0.5}, {0.0, 20.0});
  SVGW(p->nper, p->wgrid, p->gw0, p->rdes, 14.0, 0.05, 0.36800000071525574);
  EXPECT_GT(p->gw0(1), 1.0);
  EXPECT_EQ(p->gw0(2), kFloor);
}

TEST(SVGW, MathFailures) {
  const std::string logSing = "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n";
  struct Case {
    const char* what;
    std::vector<double> periods;
    double td, zeta;
    std::string stderrStart;
  };
  const std::vector<Case> cases = {
      // 0 / 0 damping at the first point.
      {"zero damping", {0.1, 0.5}, 14.0, 0.0, kSqrtDomain},
      // Infinite damping, and no response cycle at all.
      {"zero duration", {0.1, 0.5}, 0.0, 0.05, logSing},
      {"fewer than one response cycle", {0.1, 0.5}, 0.2, 0.05, kSqrtDomain},
      // The moment check of a single period divides 0 by 0.
      {"one-period grid", {0.5}, 14.0, 0.05, kSqrtDomain},
  };
  for (const Case& c : cases) {
    auto p = problemOn(c.periods, std::vector<double>(c.periods.size(), 20.0));
    auto end =
        runInProcess([&] { SVGW(p->nper, p->wgrid, p->gw0, p->rdes, c.td, c.zeta, 0.36800000071525574); });
    ASSERT_TRUE(end.ended) << c.what;
    EXPECT_EQ(end.status, 3) << c.what;
    EXPECT_TRUE(startsWith(end.stderrText, c.stderrStart)) << c.what << ": " << end.stderrText;
  }
}

// Derived density: tstat, then the densities, then the moment check, which a
// single period cannot pass; the density has been stored by then.
TEST(InitialDensity, DerivedFromTheTarget) {
  auto p = problemOn({0.1, 0.5}, {20.0, 50.0});
  p->gwk(1) = 7.0;
  initialDensity(*p);
  EXPECT_EQ(p->tstat, 14.0);
  EXPECT_DOUBLE_EQ(p->gw0(1), 285.5529796426474);
  EXPECT_DOUBLE_EQ(p->gw0(2), 151.71491706973435);
  EXPECT_EQ(p->gwk(1), 7.0);

  p = problemOn({0.5}, {20.0});
  auto end = runInProcess([&] { initialDensity(*p); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 3);
  EXPECT_TRUE(startsWith(end.stderrText, kSqrtDomain)) << end.stderrText;
  EXPECT_GT(p->gw0(1), kFloor);
}

TEST(InitialDensity, FromDensityPoints) {
  auto p = problemOn({0.1, 0.5}, {0.0, 0.0});
  p->nsdf = 3;
  const double w1 = p->wgrid(1), w2 = p->wgrid(2);
  const std::vector<double> xs = {w1, 20.0, w2}, ys = {3.0, 5.0, 4.0};
  for (int i = 1; i <= 3; ++i) {
    p->xsdf(i) = oneBased(xs, i);
    p->ysdf(i) = oneBased(ys, i);
  }
  initialDensity(*p);
  EXPECT_EQ(p->gwk(1), 3.0);
  EXPECT_EQ(p->gwk(2), 4.0);
  EXPECT_EQ(p->gw0(1), 3.0);
  EXPECT_EQ(p->gw0(2), 4.0);
  EXPECT_EQ(p->tstat, 0.0);

  // Points that stop short of the highest frequency: stop with code 1, gw0 untouched.
  p->xsdf(3) = std::nextafter(w2, 0.0);
  p->gw0(1) = -1.0;
  auto end = runInProcess([&] { initialDensity(*p); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.stderrText, "1\r\n");
  EXPECT_EQ(p->gw0(1), -1.0);
}

TEST(InitialDensity, ListedDensitiesAreCopied) {
  auto p = problemOn({0.1, 0.2, 0.5}, {0.0, 0.0, 0.0});
  p->nsdf = -1;
  p->gwk(1) = 1.5;
  p->gwk(2) = 2.5;
  p->gwk(3) = 3.5;
  p->gwk(4) = 9.0;
  initialDensity(*p);
  EXPECT_EQ(p->gw0(1), 1.5);
  EXPECT_EQ(p->gw0(2), 2.5);
  EXPECT_EQ(p->gw0(3), 3.5);
  EXPECT_EQ(p->gw0(4), 0.0);
}

}  // namespace
}  // namespace groundsim
