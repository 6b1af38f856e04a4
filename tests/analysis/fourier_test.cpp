#include "analysis/fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using analysis::fourierAmplitude;

constexpr double kPi = std::numbers::pi;

std::vector<double> noise(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<double> x(n);
  for (double& v : x) v = static_cast<double>(generator()) / 4294967296.0 - 0.5;
  return x;
}

// The same estimate term by term: dt * |sum x[n] exp(-2 pi i k n / length)|.
double directAmplitude(const std::vector<double>& x, double dt, size_t length, size_t k) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < x.size(); ++n)
    sum += x[n] *
           std::polar(1.0, -2.0 * kPi * static_cast<double>((k * n) % length) / static_cast<double>(length));
  return std::abs(sum) * dt;
}

TEST(EfficientFftLength, SmallestEvenProductOfTwosThreesAndFives) {
  const std::pair<size_t, size_t> cases[] = {{0, 2},       {1, 2},       {2, 2},       {3, 4},
                                             {7, 8},       {11, 12},     {13, 16},     {97, 100},
                                             {1001, 1024}, {2001, 2048}, {8001, 8100}, {100000, 100000}};
  for (const auto& [n, length] : cases) EXPECT_EQ(analysis::efficientFftLength(n), length) << n;
}

TEST(FourierAmplitude, SineOfWholeCyclesHasHalfItsAmplitudeTimesLengthAtItsFrequency) {
  // A sin(2 pi f t) over n dt holding exactly j cycles transforms to
  // A n dt / 2 at f and to 0 at every other multiple of 1 / (n dt); padding
  // to 4 n keeps that at bin 4 j.
  constexpr double kA = 3.0, kDt = 0.01;
  constexpr size_t kN = 1000, kCycles = 37;
  const double f = static_cast<double>(kCycles) / (kN * kDt);
  std::vector<double> x(kN);
  for (size_t i = 0; i < kN; ++i) x[i] = kA * std::sin(2.0 * kPi * f * static_cast<double>(i) * kDt);
  for (size_t padding : {1u, 4u}) {
    const analysis::AmplitudeSpectrum s = fourierAmplitude(x, kDt, padding * kN);
    ASSERT_EQ(s.amplitude.size(), padding * kN / 2 + 1);
    EXPECT_DOUBLE_EQ(s.df, 1.0 / (static_cast<double>(padding * kN) * kDt));
    const size_t peak = padding * kCycles;
    EXPECT_NEAR(analysis::frequencyAt(s, peak), f, 1e-12);
    EXPECT_NEAR(s.amplitude[peak], kA * kN * kDt / 2.0, 1e-10) << "padding " << padding;
    for (size_t k = 0; k < s.amplitude.size(); k += padding) {
      if (k == peak) continue;
      EXPECT_NEAR(s.amplitude[k], 0.0, 1e-10) << "padding " << padding << ", bin " << k;
    }
  }
}

TEST(FourierAmplitude, AgreesWithTheSumTermByTermAndWithParseval) {
  // An odd length, padded to 800 = 2^5 5^2: the radix-4, 2 and 5 stages,
  // the 0 Hz and Nyquist bins and the odd bins of the real transform.
  constexpr double kDt = 0.005;
  const std::vector<double> x = noise(777, 11);
  const analysis::AmplitudeSpectrum s = fourierAmplitude(x, kDt);
  const size_t length = 800, last = length / 2;
  ASSERT_EQ(s.amplitude.size(), last + 1);
  for (size_t k : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{125}, size_t{399}, last})
    EXPECT_NEAR(s.amplitude[k], directAmplitude(x, kDt, length, k), 1e-12) << "bin " << k;

  double energy = 0.0;
  for (double v : x) energy += v * v * kDt;
  double spectral = s.amplitude[0] * s.amplitude[0] + s.amplitude[last] * s.amplitude[last];
  for (size_t k = 1; k < last; ++k) spectral += 2.0 * s.amplitude[k] * s.amplitude[k];
  EXPECT_NEAR(spectral * s.df / energy, 1.0, 1e-12);
}

TEST(FourierAmplitude, RefusesWhatHasNoSpectrum) {
  const std::vector<double> x(10, 1.0);
  EXPECT_THROW(fourierAmplitude({}, 0.01), std::invalid_argument);
  EXPECT_THROW(fourierAmplitude(x, 0.0), std::invalid_argument);
  EXPECT_THROW(fourierAmplitude(x, std::nan("")), std::invalid_argument);
}

}  // namespace
