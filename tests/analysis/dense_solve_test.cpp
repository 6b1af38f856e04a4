#include "analysis/dense_solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SolveAmplitudes, SolvesAWellConditionedSystemExactly) {
  // Diagonally dominant 4 x 4 with a known solution.
  analysis::SquareMatrix c(4);
  const double rows[4][4] = {{4, 1, 0, 0.5}, {1, 5, 1, 0}, {0, 1, 3, 1}, {0.5, 0, 1, 6}};
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) c(i, j) = rows[i][j];
  const std::vector<double> x = {1.0, -2.0, 0.5, 3.0};
  std::vector<double> r(4, 0.0);
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) r[i] += c(i, j) * x[j];
  const analysis::Solution s = analysis::solveAmplitudes(c, r, 0.02);
  EXPECT_FALSE(s.damped);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(s.x[i], x[i], 1e-12);
}

// Two identical columns: the plain solve has no answer; the damped one
// shares the work between them (Tikhonov: (4 + mu^2) x = 0.2 for each).
TEST(SolveAmplitudes, SharesTheWorkOfTwinColumnsWhenSingular) {
  analysis::SquareMatrix c(2);
  c(0, 0) = c(0, 1) = c(1, 0) = c(1, 1) = 1.0;
  const std::vector<double> r = {0.1, 0.1};
  const double mu = 0.02;
  const analysis::Solution s = analysis::solveAmplitudes(c, r, mu);
  EXPECT_TRUE(s.damped);
  EXPECT_NEAR(s.x[0], 0.2 / (4.0 + mu * mu), 1e-12);
  EXPECT_NEAR(s.x[1], s.x[0], 1e-12);
  EXPECT_THROW(analysis::solveAmplitudes(c, std::vector<double>{1.0}, mu), std::invalid_argument);
}

// With a penalty x^T P x the damped solve is used even for a regular
// matrix, and P steers the work of twin columns to the cheaper one: the
// normal equations [[2 + mu^2 + p0, 2], [2, 2 + mu^2 + p1]] x = [0.2, 0.2],
// solved here by Cramer's rule.
TEST(SolveAmplitudes, APenaltySteersTheWorkToTheCheaperColumn) {
  analysis::SquareMatrix c(2);
  c(0, 0) = c(0, 1) = c(1, 0) = c(1, 1) = 1.0;
  const std::vector<double> r = {0.1, 0.1};
  const double mu = 0.02, p0 = 0.1, p1 = 2.0;
  analysis::SquareMatrix p(2);
  p(0, 0) = p0, p(1, 1) = p1;
  const analysis::Solution s = analysis::solveAmplitudes(c, r, mu, &p);
  EXPECT_TRUE(s.damped);
  const double a = 2.0 + mu * mu + p0, d = 2.0 + mu * mu + p1, det = a * d - 4.0;
  EXPECT_NEAR(s.x[0], 0.2 * (d - 2.0) / det, 1e-12);
  EXPECT_NEAR(s.x[1], 0.2 * (a - 2.0) / det, 1e-12);
  EXPECT_GT(s.x[0], 5.0 * s.x[1]);

  analysis::SquareMatrix identity(2);
  identity(0, 0) = identity(1, 1) = 1.0;
  EXPECT_TRUE(analysis::solveAmplitudes(identity, r, mu, &p).damped);
  const analysis::SquareMatrix tooLarge(3);
  EXPECT_THROW(analysis::solveAmplitudes(c, r, mu, &tooLarge), std::invalid_argument);
}

}  // namespace
