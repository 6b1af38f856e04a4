#include "analysis/seed_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using analysis::logLeastSquaresScale;

double sumOfSquaredLogErrors(const std::vector<double>& computed, const std::vector<double>& target,
                             double s) {
  double sum = 0.0;
  for (size_t i = 0; i < computed.size(); ++i) sum += std::pow(std::log(s * computed[i] / target[i]), 2);
  return sum;
}

TEST(LogLeastSquaresScale, RecoversAUniformFactorAndTheGeometricMean) {
  const std::vector<double> spectrum = {0.12, 0.45, 0.9, 0.61, 0.2, 0.05};
  for (double factor : {0.5, 1.0, 2.0, 17.0}) {
    std::vector<double> target = spectrum;
    for (double& t : target) t *= factor;
    EXPECT_NEAR(logLeastSquaresScale(spectrum, target), factor, 1e-13 * factor) << factor;
  }
  // Half the points need 1, the other half 4: the geometric mean, 2.
  EXPECT_NEAR(
      logLeastSquaresScale(std::vector<double>{1.0, 3.0, 1.0, 3.0}, std::vector<double>{1.0, 3.0, 4.0, 12.0}),
      2.0, 1e-14);
}

TEST(LogLeastSquaresScale, NoOtherFactorFitsBetterInLogs) {
  const std::vector<double> computed = {0.2, 0.5, 0.8, 0.4, 0.1};
  const std::vector<double> target = {0.5, 0.6, 0.7, 0.9, 0.3};
  const double s = logLeastSquaresScale(computed, target);
  const double best = sumOfSquaredLogErrors(computed, target, s);
  for (double step : {0.999, 1.001, 0.9, 1.1})
    EXPECT_GT(sumOfSquaredLogErrors(computed, target, s * step), best) << step;
}

TEST(LogLeastSquaresScale, RefusesSpectraWithoutALogarithm) {
  const std::vector<double> one = {1.0};
  EXPECT_THROW(logLeastSquaresScale({}, {}), std::invalid_argument);
  EXPECT_THROW(logLeastSquaresScale(one, std::vector<double>{1.0, 2.0}), std::invalid_argument);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_THROW(logLeastSquaresScale(std::vector<double>{bad}, one), std::invalid_argument) << bad;
    EXPECT_THROW(logLeastSquaresScale(one, std::vector<double>{bad}), std::invalid_argument) << bad;
  }
}

}  // namespace
