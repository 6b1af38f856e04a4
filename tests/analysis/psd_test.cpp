// The strong-motion density against closed forms: a flat spectrum (an
// impulse, and white noise of known variance) has S0 = mean square * dt / pi
// per rad/s; a sine's power sits in its own bin, A^2 TD / (4 pi), and the
// band average spreads it over the band's bins.
#include "analysis/psd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "analysis/plain_dft.h"

namespace {

constexpr double kPi = std::numbers::pi;

// S0 of a part by the plain transform of the part followed by `zeros` zeros,
// as a fast transform pads it: |F| = dt |X|, df = 1 / (padded length dt).
analysis::Psd psdOf(std::span<const double> part, double dt, size_t zeros = 0) {
  std::vector<double> padded(part.begin(), part.end());
  padded.resize(part.size() + zeros, 0.0);
  std::vector<double> amplitude = analysis::dftAmplitudes(padded);
  for (double& a : amplitude) a *= dt;
  return analysis::onesidedPsd(amplitude, 1.0 / (static_cast<double>(padded.size()) * dt),
                               static_cast<double>(part.size()) * dt);
}

TEST(DftAmplitudes, SmallSequencesByHand) {
  struct Case {
    std::vector<double> x, amplitudes;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {10, 2 * std::sqrt(2.0), 2}},  // X = 10, -2 + 2i, -2
      {{5, 0, 0, 0, 0}, {5, 5, 5}},                 // an impulse is flat
      {{1, -1, 1, -1}, {0, 0, 4}},                  // all at the Nyquist bin
      {{3}, {3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> a = analysis::dftAmplitudes(c.x);
    ASSERT_EQ(a.size(), c.amplitudes.size()) << ::testing::PrintToString(c.x);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], c.amplitudes[k], 1e-12) << k;
  }
}

// Padding the part with zeros refines the frequencies, not the level: TD is
// the part's own duration.
TEST(OnesidedPsd, AnImpulseIsFlatAtMeanSquareTimesDtOverPi) {
  constexpr double kDt = 0.01, kPeak = 300.0;
  std::vector<double> part(1000, 0.0);
  part[0] = kPeak;
  const double meanSquare = kPeak * kPeak / static_cast<double>(part.size());
  for (const auto& [zeros, bins, df] :
       {std::tuple{size_t{0}, size_t{501}, 0.1}, {size_t{1000}, size_t{1001}, 0.05}}) {
    const analysis::Psd psd = psdOf(part, kDt, zeros);
    ASSERT_EQ(psd.frequency.size(), bins);
    EXPECT_DOUBLE_EQ(psd.frequency[1], df);
    EXPECT_DOUBLE_EQ(psd.frequency.back(), 50.0);
    for (double s : psd.density) ASSERT_NEAR(s, meanSquare * kDt / kPi, 1e-12 * meanSquare);
  }
  const double one[] = {1.0};
  EXPECT_THROW(analysis::onesidedPsd(one, 0.0, 1.0), std::invalid_argument);
  EXPECT_THROW(analysis::onesidedPsd(one, 0.1, 0.0), std::invalid_argument);
}

TEST(OnesidedPsd, WhiteNoiseOfKnownVarianceOverBands) {
  constexpr double kDt = 0.005, kSigma = 37.0;  // cm/s2
  std::mt19937_64 random(20261224);
  std::normal_distribution<double> normal(0.0, kSigma);
  std::vector<double> part(20000);
  for (double& a : part) a = normal(random);
  const double level = kSigma * kSigma * kDt / kPi;
  const analysis::Psd psd = psdOf(part, kDt);
  // Each bin scatters as chi-square with 2 degrees of freedom (100 %); a
  // +-20 % band at 10 Hz holds 400 bins (5 %), at 40 Hz 1600 (2.5 %).
  const std::vector<double> centres = {10.0, 20.0, 40.0, 60.0};
  const std::vector<double> averaged = analysis::bandAveraged(psd, centres, 0.2);
  for (size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(averaged[i] / level, 1.0, 0.2) << centres[i];
  // Parseval: the density integrated over w (steps 2 pi / TD) is the mean square,
  // to within the doubled end bins.
  double area = 0.0;
  for (double s : psd.density) area += s * 2.0 * kPi / (static_cast<double>(part.size()) * kDt);
  double meanSquare = 0.0;
  for (double a : part) meanSquare += a * a / static_cast<double>(part.size());
  EXPECT_NEAR(area / meanSquare, 1.0, 1e-3);
}

// A sine of amplitude A at 2.3 Hz on a 10 s part (bin 23): raw density
// A^2 TD / (4 pi) there; the band 1.84-2.76 Hz holds bins 19 to 27.
TEST(OnesidedPsd, ASineInItsBinAndSpreadOverTheBand) {
  constexpr double kDt = 0.01, kAmplitude = 50.0, kF = 2.3;
  std::vector<double> acc(2001, 0.0);  // 20 s, the sine between 2 s and 11.99 s
  for (size_t i = 200; i < 1200; ++i)
    acc[i] = kAmplitude * std::sin(2.0 * kPi * kF * static_cast<double>(i - 200) * kDt);
  const std::span<const double> part = analysis::strongMotionPart(acc, kDt, 2.0, 11.99);
  ASSERT_EQ(part.size(), 1000u);
  EXPECT_EQ(part.data(), acc.data() + 200);
  const analysis::Psd psd = psdOf(part, kDt);
  const double peak = kAmplitude * kAmplitude * 10.0 / (4.0 * kPi);
  EXPECT_NEAR(psd.density[23], peak, 1e-9 * peak);
  EXPECT_LT(psd.density[22] + psd.density[24], 1e-12 * peak);
  const double centre[] = {kF};
  EXPECT_NEAR(analysis::bandAveraged(psd, centre, 0.2)[0], peak / 9.0, 1e-9 * peak);
  // 1.5 Hz: its band 1.2-1.8 Hz misses the sine.
  const double away[] = {1.5};
  EXPECT_LT(analysis::bandAveraged(psd, away, 0.2)[0], 1e-12 * peak);
}

TEST(BandAveraged, ABandBetweenBinsInterpolatesAtItsCentre) {
  const analysis::Psd psd{{0.0, 1.0, 2.0}, {4.0, 8.0, 2.0}};
  const std::vector<double> centres = {1.4, 1.0, 0.5, 3.0};
  const std::vector<double> got = analysis::bandAveraged(psd, centres, 0.1);
  EXPECT_DOUBLE_EQ(got[0], 8.0 + 0.4 * (2.0 - 8.0));  // 1.26-1.54 Hz holds no bin
  EXPECT_DOUBLE_EQ(got[1], 8.0);                      // 0.9-1.1 Hz holds bin 1 alone
  EXPECT_DOUBLE_EQ(got[2], 6.0);
  EXPECT_DOUBLE_EQ(got[3], 2.0);  // beyond the last bin: its density
}

TEST(StrongMotionPart, RefusesAWindowWithoutTwoSamples) {
  const std::vector<double> acc(100, 1.0);
  EXPECT_EQ(analysis::strongMotionPart(acc, 0.01, 0.0, 0.99).size(), 100u);
  EXPECT_EQ(analysis::strongMotionPart(acc, 0.01, 0.0, 5.0).size(), 100u);  // clipped at the record's end
  const struct {
    double dt, start, end;
  } bad[] = {{0.0, 0.0, 1.0}, {0.01, 0.5, 0.5}, {0.01, 0.6, 0.5}, {0.01, 0.505, 0.515}, {0.01, 2.0, 3.0}};
  for (const auto& b : bad)
    EXPECT_THROW(analysis::strongMotionPart(acc, b.dt, b.start, b.end), std::invalid_argument)
        << b.dt << " " << b.start << " " << b.end;
}

}  // namespace
