#include "analysis/fourier_ratio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using analysis::AmplitudeSpectrum;
using analysis::fourierAmplitudeRatio;
using analysis::smoothThirdOctave;

std::vector<double> noise(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<double> x(n);
  for (double& v : x) v = static_cast<double>(generator()) / 4294967296.0 - 0.5;
  return x;
}

TEST(SmoothThirdOctave, MeanOverTheBinsWithinASixthOfAnOctaveEachSide) {
  // A spike at bin 100 reaches the bins whose windows hold it:
  // 100 / 2^(1/6) = 89.1 to 100 * 2^(1/6) = 112.2, that is bins 90 to 112,
  // each with 1 / (the number of bins in its own window).
  AmplitudeSpectrum spike{0.1, std::vector<double>(301, 0.0)};
  spike.amplitude[100] = 1.0;
  const std::vector<double> s = smoothThirdOctave(spike);
  const double c = std::exp2(1.0 / 6.0);
  for (size_t k = 0; k < s.size(); ++k) {
    const double kd = static_cast<double>(k);
    const double lo = std::ceil(kd / c), hi = std::min(std::floor(kd * c), 300.0);
    const double expected = k >= 90 && k <= 112 ? 1.0 / (hi - lo + 1.0) : 0.0;
    EXPECT_DOUBLE_EQ(s[k], expected) << "bin " << k;
  }

  // A straight line averages to the middle of each window's bins.
  AmplitudeSpectrum line{0.1, std::vector<double>(301)};
  for (size_t k = 0; k < line.amplitude.size(); ++k) line.amplitude[k] = 2.0 + static_cast<double>(k);
  const std::vector<double> m = smoothThirdOctave(line);
  EXPECT_EQ(m[0], 2.0);
  EXPECT_DOUBLE_EQ(m[1], 3.0);            // window 1..1
  EXPECT_DOUBLE_EQ(m[100], 2.0 + 101.0);  // window 90..112
  EXPECT_DOUBLE_EQ(m[300], 2.0 + 284.0);  // window 268..336, cut at the last bin: 268..300
}

TEST(FourierAmplitudeRatio, OneFactorIsTheRatioEverywhere) {
  constexpr double kDt = 0.01;
  const std::vector<double> seed = noise(1000, 3);
  for (double factor : {1.0, 0.5, 3.0}) {
    std::vector<double> changed = seed;
    for (double& v : changed) v *= factor;
    const analysis::FourierRatio r = fourierAmplitudeRatio(changed, seed, kDt, 0.1, 1.0);
    for (const analysis::RatioSpread& s : {r.band, r.outside}) {
      EXPECT_NEAR(s.min, factor, 1e-12 * factor) << factor;
      EXPECT_NEAR(s.max, factor, 1e-12 * factor) << factor;
      EXPECT_NEAR(s.rmsLn, std::fabs(std::log(factor)), 1e-12) << factor;
    }
  }
}

TEST(FourierAmplitudeRatio, AChangeAtOneFrequencyShowsOnlyOnItsSideOfTheBand) {
  // Noise plus a sine at 30 Hz (above the band of 1 to 10 Hz) or at 3 Hz
  // (inside it), under a Hann window so that it leaks little beyond 0.1 Hz
  // of its frequency: the side with the sine reads well above 1, the other
  // stays near 1.
  constexpr double kDt = 0.01, kPi = std::numbers::pi;
  constexpr size_t kN = 2000;
  const std::vector<double> seed = noise(kN, 5);
  for (double f : {30.0, 3.0}) {
    std::vector<double> changed = seed;
    for (size_t i = 0; i < kN; ++i) {
      const double t = static_cast<double>(i) * kDt,
                   hann = std::pow(std::sin(kPi * static_cast<double>(i) / kN), 2);
      changed[i] += hann * std::sin(2.0 * kPi * f * t);
    }
    const analysis::FourierRatio r = fourierAmplitudeRatio(changed, seed, kDt, 0.1, 1.0);
    const bool inside = f < 10.0;
    const analysis::RatioSpread& hit = inside ? r.band : r.outside;
    const analysis::RatioSpread& quiet = inside ? r.outside : r.band;
    EXPECT_GT(hit.max, 1.3) << f << " Hz";
    EXPECT_NEAR(quiet.max, 1.0, 0.05) << f << " Hz";
    EXPECT_NEAR(quiet.min, 1.0, 0.05) << f << " Hz";
    EXPECT_LT(quiet.rmsLn, 0.02) << f << " Hz";
  }
}

TEST(FourierAmplitudeRatio, ABandTooNarrowForTheRecordStillHasBins) {
  // 1.00 to 1.01 s is 0.01 Hz wide, less than the 0.0125 Hz of a 20 s record
  // padded four times: the padding grows so that the band is measured.
  constexpr double kDt = 0.01;
  const std::vector<double> seed = noise(2000, 7);
  std::vector<double> changed = seed;
  for (double& v : changed) v *= 2.0;
  const analysis::FourierRatio r = fourierAmplitudeRatio(changed, seed, kDt, 1.0, 1.01);
  EXPECT_NEAR(r.band.min, 2.0, 1e-12);
  EXPECT_NEAR(r.band.rmsLn, std::log(2.0), 1e-12);
}

TEST(FourierAmplitudeRatio, RefusesRecordsAndBandsItCannotCompare) {
  const std::vector<double> a = noise(100, 1), shorter = noise(99, 1), zeros(100, 0.0);
  EXPECT_THROW(fourierAmplitudeRatio(a, shorter, 0.01, 0.1, 1.0), std::invalid_argument);
  EXPECT_THROW(fourierAmplitudeRatio(a, zeros, 0.01, 0.1, 1.0), std::invalid_argument);
  EXPECT_THROW(fourierAmplitudeRatio({}, {}, 0.01, 0.1, 1.0), std::invalid_argument);
  EXPECT_THROW(fourierAmplitudeRatio(a, a, 0.0, 0.1, 1.0), std::invalid_argument);
  EXPECT_THROW(fourierAmplitudeRatio(a, a, 0.01, 0.02, 1.0), std::invalid_argument) << "at 2 dt";
  EXPECT_THROW(fourierAmplitudeRatio(a, a, 0.01, 1.0, 0.1), std::invalid_argument);
}

}  // namespace
