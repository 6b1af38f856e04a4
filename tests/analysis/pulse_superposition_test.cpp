// The pulse on a broadband background, checked against the construction with
// a Fourier transform summed directly: the background's amplitude reduced by
// the pulse's at every frequency, its phase kept, then the pulse added.
#include "analysis/pulse_superposition.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <stdexcept>

#include "analysis/pulse_indicator.h"
#include "tests/analysis/pulse_records.h"

namespace {

using pulsetest::kDt;
using pulsetest::kSamples;

// X_k = sum_j x_j exp(-2 pi i j k / n), summed directly.
std::complex<double> dftBin(const std::vector<double>& x, size_t k) {
  std::complex<double> sum = 0.0;
  const double n = static_cast<double>(x.size());
  for (size_t j = 0; j < x.size(); ++j)
    sum += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j * k % x.size()) / n);
  return sum;
}

struct Construction {
  std::vector<double> background, pulse, result;
};

// faultwave's pulse of 2 s (80 cm/s) from 3 s, on the groundsim motion.
const Construction& construction() {
  static const Construction c = [] {
    Construction made;
    made.background = pulsetest::broadbandAcceleration();
    made.pulse = pulsetest::faultwavePulse(80.0, 0.5, 2.5, 90.0, 3.0).acc;
    made.result = analysis::superposePulse(made.background, made.pulse);
    return made;
  }();
  return c;
}

TEST(PulseSuperposition, BackgroundAmplitudeReducedByThePulsesAtItsOwnPhase) {
  const Construction& c = construction();
  ASSERT_EQ(c.result.size(), kSamples);
  std::vector<double> reduced(kSamples);
  for (size_t i = 0; i < kSamples; ++i) reduced[i] = c.result[i] - c.pulse[i];
  // Bins from 0 Hz through the pulse's band (0.5 Hz is bin 10) to well above it.
  size_t emptied = 0;
  for (size_t k = 0; k <= 200; k += (k < 40 ? 1 : 7)) {
    const std::complex<double> b = dftBin(c.background, k), p = dftBin(c.pulse, k), r = dftBin(reduced, k);
    const double expected = std::max(std::abs(b) - std::abs(p), 0.0);
    ASSERT_NEAR(std::abs(r), expected, 1e-8 * std::abs(b) + 1e-9) << "bin " << k;
    if (expected > 1e-6 * std::abs(b))
      EXPECT_NEAR(std::arg(r / b), 0.0, 1e-7) << "bin " << k;  // the background's phase
    else
      ++emptied;
  }
  EXPECT_GT(emptied, 0u) << "the pulse outweighs the background somewhere in its band";
}

// The result is pulse-like with the pulse's period and its PGV within the
// background's share; the background alone was not.
TEST(PulseSuperposition, ResultCarriesThePulse) {
  const Construction& c = construction();
  const auto velocity = [](const std::vector<double>& acc) { return analysis::integrateTrapezoid(acc, kDt); };
  const double backgroundPgv = pulsetest::peakAbs(velocity(c.background));
  const analysis::PulseClassification before = analysis::classifyPulse(velocity(c.background), kDt);
  const analysis::PulseClassification after = analysis::classifyPulse(velocity(c.result), kDt);
  EXPECT_FALSE(before.pulseLike);
  EXPECT_TRUE(after.pulseLike) << "indicator " << after.indicator;
  EXPECT_NEAR(after.period, 2.0, 0.05 * 2.0);
  EXPECT_NEAR(after.pgv, pulsetest::peakAbs(velocity(c.pulse)), backgroundPgv);
}

TEST(PulseSuperposition, RecordsOfDifferentLengthsAreRefused) {
  EXPECT_THROW(analysis::superposePulse(std::vector<double>(10, 1.0), std::vector<double>(9, 1.0)),
               std::invalid_argument);
  EXPECT_THROW(analysis::superposePulse(std::vector<double>{}, std::vector<double>{}), std::invalid_argument);
}

}  // namespace
