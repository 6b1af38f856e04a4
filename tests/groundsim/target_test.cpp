#include "groundsim/target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "groundsim/interpolation.h"
#include "runtime/run_end.h"
#include "tests/support/in_process.h"
#include "tests/support/one_based.h"

namespace groundsim {
namespace {

using testsupport::oneBased;

using testsupport::runInProcess;

constexpr double kTwoPi = 6.283199787139893;  // 6.2832 in single precision, widened
const std::string kBoundsLine = "forrtl: severe (161): Program Exception - array bounds exceeded";

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(PLTX2, ThreePeriodsOverTwoDecades) {
  Array1<double, kMaxPeriods> p;
  PLTX2(0.04, 4.0, p, 3);
  EXPECT_EQ(p(1), 0.04);
  EXPECT_EQ(p(2), std::pow(10.0, 1.0) * 0.04);
  EXPECT_EQ(p(3), 4.0);
}

TEST(PLTX2, SinglePeriodIsTheLastOne) {
  Array1<double, kMaxPeriods> p;
  PLTX2(0.04, 4.0, p, 1);
  EXPECT_EQ(p(1), 4.0);
  EXPECT_EQ(p(2), 0.0);
}

// The last period is the input itself, bit for bit, and the grid ascends
// logarithmically in between.
TEST(PLTX2, LastPeriodIsExactAndGridAscends) {
  struct Case {
    double t1, t2;
    int n;
  };
  for (const Case& c : std::vector<Case>{{0.04, 4.0, 50}, {0.03, 3.7, 57}, {0.05, 10.0, 300}}) {
    Array1<double, kMaxPeriods> p;
    PLTX2(c.t1, c.t2, p, c.n);
    EXPECT_EQ(p(1), c.t1);
    EXPECT_EQ(p(c.n), c.t2);
    const double d = std::log10(c.t2 / c.t1) / (c.n - 1);
    for (int i = 2; i <= c.n; ++i) {
      EXPECT_LT(p(i - 1), p(i)) << "n " << c.n << " i " << i;
      EXPECT_NEAR(std::log10(p(i) / p(i - 1)), d, 1e-12) << "n " << c.n << " i " << i;
    }
  }
}

TEST(PLTX2, Failures) {
  struct Case {
    double t1, t2;
    int n;
    std::string stderrStart;
    int status;
  };
  const std::vector<Case> cases = {
      {0.04, 4.0, 301, kBoundsLine, testsupport::severeStatus(161)},
      {-0.04, 4.0, 3, "\r\nrun-time error M6201: MATH\r\n- log10: DOMAIN error\r\n", 3},
      {0.04, 0.0, 3, "\r\nrun-time error M6202: MATH\r\n- log10: SING error\r\n", 3},
  };
  for (const Case& c : cases) {
    Array1<double, kMaxPeriods> p;
    auto end = runInProcess([&] { PLTX2(c.t1, c.t2, p, c.n); });
    ASSERT_TRUE(end.ended) << c.n;
    EXPECT_EQ(end.status, c.status);
    EXPECT_TRUE(startsWith(end.stderrText, c.stderrStart)) << end.stderrText;
  }
}

TEST(FrequencyGrid, ReversesThePeriodGrid) {
  auto p = std::make_unique<MotionProblem>();
  p->nper = 3;
  p->tper(1) = 0.1;
  p->tper(2) = 0.5;
  p->tper(3) = 2.0;
  buildFrequencyGrid(*p);
  EXPECT_EQ(p->wgrid(1), kTwoPi / 2.0);
  EXPECT_EQ(p->wgrid(2), kTwoPi / 0.5);
  EXPECT_EQ(p->wgrid(3), kTwoPi / 0.1);
  EXPECT_EQ(p->wgrid(4), 0.0);
}

TEST(FrequencyRange, ZeroLimitsTakeTheGridEnds) {
  auto p = std::make_unique<MotionProblem>();
  p->tfirst = 0.05;
  p->tlast = 4.0;
  setFrequencyRange(*p);
  EXPECT_EQ(p->tshort, 0.05);
  EXPECT_EQ(p->tlong, 4.0);
  EXPECT_EQ(p->wmax, 251.32799335813516);
  EXPECT_EQ(p->wmin, 0.5 * (kTwoPi / 4.0));

  p->tshort = 0.1;
  p->tlong = 5.0;
  setFrequencyRange(*p);
  EXPECT_EQ(p->tshort, 0.1);
  EXPECT_EQ(p->tlong, 5.0);
  EXPECT_EQ(p->wmax, 2.0000000149011612 * (kTwoPi / 0.1));
  EXPECT_EQ(p->wmin, 0.5 * (kTwoPi / 5.0));
}

// A curve and a grid in arrays of the target-point capacity, so that a search
// running off the curve is not hidden by the storage behind it.
struct Curve {
  Array1<double, kMaxTargetPoints> x, y;
  Array1<double, kMaxPeriods> u, v;
  int n = 0, m = 0;

  Curve(std::vector<double> xs, std::vector<double> ys, std::vector<double> us) {
    n = static_cast<int>(xs.size());
    m = static_cast<int>(us.size());
    for (int i = 1; i <= n; ++i) {
      x(i) = oneBased(xs, i);
      y(i) = oneBased(ys, i);
    }
    for (int i = 1; i <= m; ++i) {
      u(i) = oneBased(us, i);
      v(i) = -1.0;  // marks what was not stored
    }
  }
  void polate() { POLATE(n, m, x, y, u, v); }
};

TEST(POLATE, ExactHitsAndLogLogInterpolation) {
  auto c = std::make_unique<Curve>(std::vector<double>{0.1, 1.0, 10.0}, std::vector<double>{4.0, 9.0, 2.0},
                                   std::vector<double>{0.1, std::sqrt(0.1), 1.0, 1.0, std::sqrt(10.0), 10.0});
  c->polate();
  EXPECT_EQ(c->v(1), 4.0);
  EXPECT_NEAR(c->v(2), 6.0, 1e-12);  // geometric mean of 4 and 9
  EXPECT_EQ(c->v(3), 9.0);
  EXPECT_EQ(c->v(4), 9.0);
  EXPECT_NEAR(c->v(5), std::sqrt(18.0), 1e-12);
  EXPECT_EQ(c->v(6), 2.0);
}

// The curve must cover the grid; either end failing is the stop with code 1,
// before anything is stored.
TEST(POLATE, CurveNotCoveringTheGridStopsWithCode1) {
  const double up = std::nextafter(0.1, 1.0);
  const double down = std::nextafter(10.0, 0.0);
  for (auto xs : {std::vector<double>{up, 1.0, 10.0}, std::vector<double>{0.1, 1.0, down}}) {
    auto c =
        std::make_unique<Curve>(xs, std::vector<double>{4.0, 9.0, 2.0}, std::vector<double>{0.1, 0.5, 10.0});
    auto end = runInProcess([&] { c->polate(); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.stderrText, "1\r\n");
    for (int i = 1; i <= c->m; ++i) EXPECT_EQ(c->v(i), -1.0);
  }
}

// A grid that does not ascend can drive the search off either end of the curve.
TEST(POLATE, SearchOffTheCurveIsABoundsViolation) {
  for (auto us : {std::vector<double>{1.0, 4.0, 2.0}, std::vector<double>{1.0, 0.5, 3.0}}) {
    auto c =
        std::make_unique<Curve>(std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{1.0, 2.0, 3.0}, us);
    auto end = runInProcess([&] { c->polate(); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, testsupport::severeStatus(161));
    EXPECT_EQ(end.firstStderrLine(), kBoundsLine);
  }
}

TEST(POLATE, NonPositiveOrdinateIsAMathError) {
  auto c = std::make_unique<Curve>(std::vector<double>{1.0, 2.0}, std::vector<double>{0.0, 2.0},
                                   std::vector<double>{1.0, 1.5});
  auto end = runInProcess([&] { c->polate(); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 3);
  EXPECT_TRUE(startsWith(end.stderrText, "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n"))
      << end.stderrText;
  EXPECT_EQ(c->v(1), 0.0);  // the exact hit needs no logarithm
}

}  // namespace
}  // namespace groundsim
