#include "groundsim/target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/run_end.h"
#include "tests/support/in_process.h"
#include "tests/support/one_based.h"

namespace groundsim {
namespace {

using testsupport::oneBased;

using testsupport::runInProcess;

constexpr double kTwoPiFourDigits = 6.283199787139893;  // 6.2832 in single precision, widened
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
  EXPECT_EQ(p->wgrid(1), kTwoPiFourDigits / 2.0);
  EXPECT_EQ(p->wgrid(2), kTwoPiFourDigits / 0.5);
  EXPECT_EQ(p->wgrid(3), kTwoPiFourDigits / 0.1);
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
  EXPECT_EQ(p->wmin, 0.5 * (kTwoPiFourDigits / 4.0));

  p->tshort = 0.1;
  p->tlong = 5.0;
  setFrequencyRange(*p);
  EXPECT_EQ(p->tshort, 0.1);
  EXPECT_EQ(p->tlong, 5.0);
  EXPECT_EQ(p->wmax, 2.0000000149011612 * (kTwoPiFourDigits / 0.1));
  EXPECT_EQ(p->wmin, 0.5 * (kTwoPiFourDigits / 5.0));
}

}  // namespace
}  // namespace groundsim
