#include "analysis/peak_sensitivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/oscillator.h"
#include "analysis/wavelet.h"

namespace {

// A wavelet of another period placed in a 10 s record at 0.01 s.
std::vector<double> waveletRecord(double period, double peakTime) {
  constexpr size_t kSamples = 1001;
  const analysis::SampledWavelet s =
      analysis::sampleWavelet(analysis::makeWavelet(period, 0.05, peakTime), 0.01, kSamples);
  std::vector<double> acc(kSamples, 0.0);
  std::copy(s.values.begin(), s.values.end(), acc.begin() + static_cast<std::ptrdiff_t>(s.first));
  return acc;
}

// The weights reproduce the recurrence: at the peak that peakResponse finds
// (sub-stepped, or in the free vibration after the record) and at samples of
// the displacement history.
TEST(PeakSensitivity, ReproducesTheRecurrenceAtThePeakAndAtSamples) {
  struct Case {
    double oscillator, wavelet, placedAt;
  };
  for (const Case& c : std::vector<Case>{{0.04, 0.05, 5.0},  // five sub-steps per sample
                                         {0.3, 0.25, 4.0},
                                         {2.0, 1.5, 9.0},     // peak in the free vibration
                                         {1.0, 0.1, 2.0}}) {  // far from its period
    const std::vector<double> acc = waveletRecord(c.wavelet, c.placedAt);
    const analysis::OscillatorPeak peak = analysis::peakResponse(acc, 0.01, c.oscillator, 0.05);
    const analysis::PeakSensitivity s =
        analysis::peakSensitivity(acc.size(), 0.01, c.oscillator, 0.05, peak.time);
    const double x = analysis::responseAtPeak(s, 0, acc);
    EXPECT_NEAR(x, peak.sign * peak.sd, 1e-9 * peak.sd) << c.oscillator << " at " << peak.time;

    const std::vector<double> history = analysis::displacementHistory(acc, 0.01, c.oscillator, 0.05);
    for (size_t k : {size_t{1}, size_t{300}, size_t{777}, acc.size() - 1}) {
      const analysis::PeakSensitivity at =
          analysis::peakSensitivity(acc.size(), 0.01, c.oscillator, 0.05, static_cast<double>(k) * 0.01);
      EXPECT_NEAR(analysis::responseAtPeak(at, 0, acc), history[k], 1e-9 * peak.sd)
          << c.oscillator << " " << k;
    }
  }
}

TEST(PeakSensitivity, LaterSamplesDoNotReachAnEarlierPeak) {
  const analysis::PeakSensitivity s = analysis::peakSensitivity(1001, 0.01, 0.5, 0.05, 3.0);
  EXPECT_LE(s.weight.size(), 302u);
  const std::vector<double> late(600, 1.0);
  EXPECT_EQ(analysis::responseAtPeak(s, s.weight.size(), late), 0.0);
  EXPECT_TRUE(analysis::peakSensitivity(1, 0.01, 0.5, 0.05, 0.0).weight.empty());
}

}  // namespace
