#include "analysis/correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <span>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "analysis/measures.h"

namespace {

constexpr double kDt = 0.01;
constexpr double kGravity = 981.0;

// x and y = a x + b z with z of zero mean, uncorrelated with x exactly (its
// projection on x removed): the coefficient is then a sx / sqrt(a^2 sx^2 +
// b^2 sz^2) for the records' own standard deviations, to rounding.
struct Mixed {
  std::vector<double> x, y;
  double expected;
};

double sumOfSquares(const std::vector<double>& v) {
  double s = 0.0;
  for (double e : v) s += e * e;
  return s;
}

Mixed mixed(double a, double b, size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal(0.0, 100.0);
  std::vector<double> x(n), z(n);
  for (size_t i = 0; i < n; ++i) x[i] = normal(rng) + 40.0, z[i] = 3.0 * normal(rng);
  auto removeMean = [](std::vector<double>& v) {
    double m = 0.0;
    for (double e : v) m += e;
    m /= static_cast<double>(v.size());
    for (double& e : v) e -= m;
  };
  std::vector<double> xc = x;
  removeMean(xc);
  removeMean(z);
  double dot = 0.0;
  for (size_t i = 0; i < n; ++i) dot += xc[i] * z[i];
  for (size_t i = 0; i < n; ++i) z[i] -= dot / sumOfSquares(xc) * xc[i];
  std::vector<double> y(n);
  for (size_t i = 0; i < n; ++i) y[i] = a * x[i] + b * z[i];
  const double sx2 = sumOfSquares(xc), sz2 = sumOfSquares(z);
  return {x, y, a * std::sqrt(sx2) / std::sqrt(a * a * sx2 + b * b * sz2)};
}

TEST(CorrelationCoefficient, RecordsOfKnownCorrelation) {
  struct Case {
    double a, b;
  };
  for (const Case c : {Case{1.0, 0.0}, Case{-2.0, 0.0}, Case{1.0, 1.0}, Case{0.5, 3.0}, Case{-1.0, 0.2},
                       Case{0.0, 1.0}, Case{1e-3, 1.0}}) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
    const Mixed m = mixed(c.a, c.b, 5000, 3);
    EXPECT_NEAR(analysis::correlationCoefficient(m.x, m.y), m.expected, 1e-12);
    EXPECT_NEAR(analysis::correlationCoefficient(m.y, m.x), m.expected, 1e-12);
  }
}

TEST(CorrelationCoefficient, RefusesWhatHasNoCoefficient) {
  const std::vector<double> ramp = {1.0, 2.0, 3.0}, flat = {5.0, 5.0, 5.0}, two = {1.0, 2.0};
  const std::vector<double> one = {1.0};
  EXPECT_THROW(analysis::correlationCoefficient(ramp, flat), std::invalid_argument);
  EXPECT_THROW(analysis::correlationCoefficient(flat, ramp), std::invalid_argument);
  EXPECT_THROW(analysis::correlationCoefficient(ramp, two), std::invalid_argument);
  EXPECT_THROW(analysis::correlationCoefficient(one, one), std::invalid_argument);
}

// A burst of noise between two times (s), quiet elsewhere.
std::vector<double> burst(size_t n, double from, double to, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal(0.0, 100.0);
  std::vector<double> a(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * kDt;
    a[i] = (t >= from && t < to ? 1.0 : 0.01) * normal(rng);
  }
  return a;
}

TEST(ComponentCorrelation, StrongPartIsTheUnionOfTheTwoIntervals) {
  // H1 shakes from 2 to 4 s, H2 from 6 to 9 s: the strong part runs from
  // H1's d5 to H2's d95, taking in the samples around both ends.
  const std::vector<double> h1 = burst(1500, 2.0, 4.0, 1), h2 = burst(1500, 6.0, 9.0, 2);
  const analysis::RecordMeasures m1 = analysis::measureRecord(h1, kDt, kGravity);
  const analysis::RecordMeasures m2 = analysis::measureRecord(h2, kDt, kGravity);
  ASSERT_LT(m1.d95, m2.d5);
  for (const auto& [a, b, start, end] :
       {std::tuple{&h1, &h2, m1.d5, m2.d95}, std::tuple{&h2, &h1, m1.d5, m2.d95}}) {
    const analysis::ComponentCorrelation c = analysis::componentCorrelation({*a, kDt}, {*b, kDt}, kGravity);
    EXPECT_LE(static_cast<double>(c.strongFirst) * kDt, start);
    EXPECT_GT(static_cast<double>(c.strongFirst + 1) * kDt, start);
    EXPECT_GE(static_cast<double>(c.strongLast) * kDt, end);
    EXPECT_LT(static_cast<double>(c.strongLast - 1) * kDt, end);
    const size_t count = c.strongLast - c.strongFirst + 1;
    EXPECT_EQ(c.strong, analysis::correlationCoefficient(std::span(*a).subspan(c.strongFirst, count),
                                                         std::span(*b).subspan(c.strongFirst, count)));
    EXPECT_EQ(c.whole, analysis::correlationCoefficient(*a, *b));
  }
}

TEST(ComponentCorrelation, StrongPartLeavesOutCorrelatedQuiet) {
  // Identical quiet before and after, independent shaking between, the
  // quiet's energy under 5 % of the whole on either side: the whole record
  // is correlated by the quiet's share of the energy (0.08), its strong
  // part only by chance.
  const size_t n = 5000;
  std::vector<double> h1 = burst(n, 20.0, 30.0, 4), h2 = burst(n, 20.0, 30.0, 5);
  std::mt19937_64 rng(6);
  std::normal_distribution<double> normal(0.0, 15.0);
  for (size_t i = 0; i < n; ++i)
    if (i < 2000 || i >= 3000) h1[i] = h2[i] = normal(rng);
  const analysis::ComponentCorrelation c = analysis::componentCorrelation({h1, kDt}, {h2, kDt}, kGravity);
  EXPECT_NEAR(c.whole, 0.08, 0.02);
  EXPECT_LT(std::fabs(c.strong), 0.5 * c.whole);
  EXPECT_GE(c.strongFirst, 2000u);
  EXPECT_LT(c.strongLast, 3000u);
  EXPECT_THROW(analysis::componentCorrelation({h1, kDt}, {std::span(h2).first(n - 1), kDt}, kGravity),
               std::invalid_argument);
}

}  // namespace
