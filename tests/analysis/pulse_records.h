// Records for the pulse tests: a broadband groundsim motion and faultwave's
// own velocity pulse, both at the motion's step of 0.01 s.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "analysis/measures.h"
#include "faultwave/pulse_samples.h"
#include "tests/support/program_run.h"

namespace pulsetest {

constexpr double kDt = 0.01;           // the background's step, s
constexpr size_t kSamples = 2001;      // 20 s
constexpr size_t kPulseStepRatio = 2;  // faultwave samples every 0.005 s

// groundsim's first motion of the design-spectrum example, cm/s2.
inline const std::vector<double>& broadbandAcceleration() {
  static const std::vector<double> acc = [] {
    testsupport::ScratchDir dir;
    dir.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
    EXPECT_EQ(testsupport::runProgram(GROUNDSIM_EXE, dir).status, 0);
    std::istringstream in(*dir.read("ACCRES"));
    std::vector<double> values;
    for (double value; values.size() < kSamples && in >> value;) values.push_back(value);
    EXPECT_EQ(values.size(), kSamples);
    return values;
  }();
  return acc;
}

inline const std::vector<double>& broadbandVelocity() {
  static const std::vector<double> velocity = analysis::integrateTrapezoid(broadbandAcceleration(), kDt);
  return velocity;
}

inline double peakAbs(const std::vector<double>& v) {
  double peak = 0.0;
  for (double x : v) peak = std::max(peak, std::fabs(x));
  return peak;
}

inline std::vector<double> scaled(std::vector<double> v, double factor) {
  for (double& x : v) x *= factor;
  return v;
}

inline std::vector<double> scaledToPgv(const std::vector<double>& v, double pgv) {
  return scaled(v, pgv / peakAbs(v));
}

struct PlacedPulse {
  std::vector<double> acc, vel;  // amplitude's unit per s, amplitude's unit
};

// faultwave's pulse placed from `start` s, every other sample: its times
// i * 0.0049999999 s are the record's within 2e-8 s.
inline PlacedPulse faultwavePulse(double amp, double fp, double gamma, double nu, double start) {
  const faultwave::PulseParameters params{amp, fp, gamma, nu, 0.0, 0.0};
  const auto history = std::make_unique<faultwave::PulseHistory>();
  faultwave::samplePulse(params, faultwave::derivePulseShape(params), *history);
  PlacedPulse placed{std::vector<double>(kSamples, 0.0), std::vector<double>(kSamples, 0.0)};
  const auto first = static_cast<size_t>(std::lround(start / kDt));
  for (int i = 1; i <= history->count; i += static_cast<int>(kPulseStepRatio)) {
    const size_t at = first + static_cast<size_t>(i - 1) / kPulseStepRatio;
    if (at >= kSamples) break;
    placed.acc[at] = history->acc(i);
    placed.vel[at] = history->vel(i);
  }
  return placed;
}

inline std::vector<double> sum(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + b[i];
  return out;
}

}  // namespace pulsetest
