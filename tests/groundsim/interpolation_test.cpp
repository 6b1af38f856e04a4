// The table look-ups DUMMY and DUMMX and the log-log interpolation POLATE.
#include "groundsim/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/groundsim/motion_fixture.h"
#include "tests/support/diagnostics.h"
#include "tests/support/in_process.h"
#include "tests/support/one_based.h"

namespace groundsim {
namespace {

using testsupport::oneBased;
using testsupport::runInProcess;

const std::string kBoundsLine = testsupport::severeLine(161, "Program Exception - array bounds exceeded");

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

using fixture::Motion;

using fixture::setTable;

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
