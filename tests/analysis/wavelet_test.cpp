#include "analysis/wavelet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/measures.h"
#include "analysis/spectrum.h"

namespace {

using analysis::Wavelet;

// The closed forms are one another's derivatives: checked by central
// differences (error of order h^2 times the third derivative).
TEST(Wavelet, ClosedFormsAreDerivativesOfOneAnother) {
  for (double period : {0.05, 0.5, 3.0}) {
    const Wavelet w = analysis::makeWavelet(period, 0.05, 10.0);
    const double h = period * 1e-4;
    double scale = 0.0;
    for (double t = 0.0; t <= 20.0; t += period / 7.0)
      scale = std::max(scale, std::fabs(waveletAcceleration(w, t)));
    for (double t = 10.0 - 2.0 * w.taper; t <= 10.0 + 2.0 * w.taper; t += period / 7.0) {
      const double dv = (waveletVelocity(w, t + h) - waveletVelocity(w, t - h)) / (2.0 * h);
      const double du = (waveletDisplacement(w, t + h) - waveletDisplacement(w, t - h)) / (2.0 * h);
      EXPECT_NEAR(dv, waveletAcceleration(w, t), 1e-6 * scale) << period << " s at " << t;
      EXPECT_NEAR(du, waveletVelocity(w, t), 1e-6 * scale * period) << period << " s at " << t;
    }
  }
}

// Integrated from rest by the trapezoid rule, the sampled wavelet ends at
// rest: no final velocity or displacement, against peaks of order a / w and
// a / w^2.
TEST(Wavelet, SampledWaveletEndsAtRest) {
  constexpr double kDt = 0.005;
  for (double period : {0.04, 0.2, 1.0, 4.0}) {
    const Wavelet w = analysis::makeWavelet(period, 0.05, 0.0);
    const double half = analysis::waveletHalfWidth(w);
    const Wavelet centred = analysis::makeWavelet(period, 0.05, half + w.shift + 1.0);
    const auto samples = static_cast<size_t>((2.0 * half + 2.0) / kDt) + 1;
    const analysis::SampledWavelet s = analysis::sampleWavelet(centred, kDt, samples);
    std::vector<double> acc(samples, 0.0);
    std::copy(s.values.begin(), s.values.end(), acc.begin() + static_cast<std::ptrdiff_t>(s.first));
    const analysis::RecordMeasures m = analysis::measureRecord(acc, kDt, 981.0);
    const double omega = centred.omega;
    EXPECT_LT(std::fabs(m.vEnd), 1e-4 * m.pga / omega) << period;
    EXPECT_LT(std::fabs(m.dEnd), 1e-3 * m.pga / (omega * omega)) << period;
    EXPECT_GT(m.pgd, 0.5 / (omega * omega)) << "the wavelet moves the ground: " << period;
  }
}

// The wavelet's own response spectrum peaks near the period it is built
// for, so it adjusts that oscillator most.
TEST(Wavelet, SpectrumPeaksNearItsPeriod) {
  constexpr double kDt = 0.005;
  for (double period : {0.1, 0.5, 2.0}) {
    const Wavelet w = analysis::makeWavelet(period, 0.05, 0.0);
    const double t0 = analysis::waveletHalfWidth(w) + w.shift;
    const auto samples = static_cast<size_t>(2.0 * t0 / kDt) + 1;
    const analysis::SampledWavelet s =
        analysis::sampleWavelet(analysis::makeWavelet(period, 0.05, t0), kDt, samples);
    std::vector<double> acc(samples, 0.0);
    std::copy(s.values.begin(), s.values.end(), acc.begin() + static_cast<std::ptrdiff_t>(s.first));
    const std::vector<double> periods = analysis::logSpacedPeriods(period / 3.0, period * 3.0, 100);
    const auto sp = analysis::responseSpectrum(acc, kDt, periods, 0.05);
    const auto top = std::max_element(sp.begin(), sp.end(), [](auto& a, auto& b) { return a.psa < b.psa; });
    EXPECT_NEAR(std::log(top->period / period), 0.0, std::log(1.15)) << period << " peaks at " << top->period;
  }
}

// The lengthened wavelet, centred in a record of zeros: it still ends at
// rest, and its spectrum at the oscillator's damping falls off faster away
// from its period than that of Hancock's taper, which is what lets the
// matching raise one oscillator without its neighbours.
TEST(Wavelet, LengthenedWaveletEndsAtRestAndIsNarrowerInPeriod) {
  constexpr double kDt = 0.005;
  struct Case {
    double period, damping;
  };
  for (const Case& c : {Case{0.2, 0.05}, Case{1.0, 0.05}, Case{0.2, 0.02}, Case{1.0, 0.02}, Case{1.0, 0.1}}) {
    double offShare[2] = {0.0, 0.0};
    for (const analysis::Taper taper : {analysis::Taper::hancock, analysis::Taper::lengthened}) {
      const Wavelet probe = analysis::makeWavelet(c.period, c.damping, 0.0, taper);
      const double t0 = analysis::waveletHalfWidth(probe) + probe.shift + 1.0;
      const auto samples = static_cast<size_t>(2.0 * t0 / kDt) + 1;
      const Wavelet w = analysis::makeWavelet(c.period, c.damping, t0, taper);
      const analysis::SampledWavelet s = analysis::sampleWavelet(w, kDt, samples);
      std::vector<double> acc(samples, 0.0);
      std::copy(s.values.begin(), s.values.end(), acc.begin() + static_cast<std::ptrdiff_t>(s.first));
      const analysis::RecordMeasures m = analysis::measureRecord(acc, kDt, 981.0);
      EXPECT_LT(std::fabs(m.vEnd), 1e-4 * m.pga / w.omega) << c.period << " s, " << c.damping;
      EXPECT_LT(std::fabs(m.dEnd), 1e-3 * m.pga / (w.omega * w.omega)) << c.period << " s, " << c.damping;
      const std::vector<double> periods{c.period / 1.1, c.period, c.period * 1.1};
      const auto sp = analysis::responseSpectrum(acc, kDt, periods, c.damping);
      offShare[taper == analysis::Taper::lengthened] = std::max(sp[0].psa, sp[2].psa) / sp[1].psa;
    }
    EXPECT_LT(offShare[1], offShare[0] - 0.05)
        << c.period << " s, " << c.damping << ": Hancock " << offShare[0] << ", lengthened " << offShare[1];
  }
}

// The lengthening grows as the damping falls from 5 % to 2 % and stops
// there: carried on, it would give wavelets at 0.5 % of over a minute's
// taper at 1 Hz, wider than the records they adjust.
TEST(Wavelet, LengtheningStopsAtTwoPercent) {
  const auto taper = [](double period, double damping) {
    return analysis::makeWavelet(period, damping, 0.0, analysis::Taper::lengthened).taper;
  };
  for (double period : {0.05, 1.0, 4.0}) {
    EXPECT_GT(taper(period, 0.02), 3.9 * taper(period, 0.05)) << period;
    EXPECT_GT(taper(period, 0.03), taper(period, 0.05)) << period;
    for (double damping : {0.001, 0.005, 0.01, 0.019})
      EXPECT_EQ(taper(period, damping), taper(period, 0.02)) << period << " s, " << damping;
  }
}

TEST(Wavelet, SamplesAreTheClosedForm) {
  for (double period : {0.04, 0.7, 4.0}) {
    const Wavelet w = analysis::makeWavelet(period, 0.05, 10.0);
    const analysis::SampledWavelet s = analysis::sampleWavelet(w, 0.01, 2001);
    ASSERT_FALSE(s.values.empty());
    for (size_t k = 0; k < s.values.size(); ++k)
      EXPECT_NEAR(s.values[k], waveletAcceleration(w, static_cast<double>(s.first + k) * 0.01), 1e-12)
          << period << " " << k;
  }
}

TEST(Wavelet, SamplesOnlyItsSupportWithinTheRecord) {
  const Wavelet w = analysis::makeWavelet(1.0, 0.05, 0.0);  // centred before the record's start
  const analysis::SampledWavelet s = analysis::sampleWavelet(w, 0.01, 1001);
  EXPECT_EQ(s.first, 0u);
  EXPECT_LE(s.values.size(), static_cast<size_t>(analysis::waveletHalfWidth(w) / 0.01) + 1);
  EXPECT_TRUE(analysis::sampleWavelet(analysis::makeWavelet(1.0, 0.05, 100.0), 0.01, 1001).values.empty());
  EXPECT_THROW(analysis::makeWavelet(1.0, 0.0, 1.0), std::invalid_argument);
  EXPECT_THROW(analysis::makeWavelet(0.0, 0.05, 1.0), std::invalid_argument);
}

// The overlap of two sampled wavelets is the sum over the whole record of
// their closed forms' product: partly overlapping, nested, and apart.
TEST(Wavelet, OverlapIsTheProductSummedOverTheRecord) {
  const double dt = 0.01;
  const size_t samples = 2001;
  struct Pair {
    double periodA, timeA, periodB, timeB;
  };
  for (const Pair& p : {Pair{0.5, 8.0, 0.6, 8.7}, Pair{2.0, 10.0, 0.3, 9.0}, Pair{0.1, 3.0, 0.1, 15.0}}) {
    const Wavelet a = analysis::makeWavelet(p.periodA, 0.05, p.timeA);
    const Wavelet b = analysis::makeWavelet(p.periodB, 0.05, p.timeB);
    double full = 0.0, scale = 0.0;
    for (size_t k = 0; k < samples; ++k) {
      const double t = static_cast<double>(k) * dt;
      full += waveletAcceleration(a, t) * waveletAcceleration(b, t);
      scale += waveletAcceleration(a, t) * waveletAcceleration(a, t);
    }
    const analysis::SampledWavelet sa = analysis::sampleWavelet(a, dt, samples);
    const analysis::SampledWavelet sb = analysis::sampleWavelet(b, dt, samples);
    EXPECT_NEAR(analysis::overlapProduct(sa, sb), full, 1e-6 * scale) << p.periodA << " " << p.periodB;
    EXPECT_DOUBLE_EQ(analysis::overlapProduct(sa, sb), analysis::overlapProduct(sb, sa));
  }
}

}  // namespace
