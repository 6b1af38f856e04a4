// The velocity pulse of faultwave and the time history that holds it.
#pragma once

#include <cstdint>
#include <numbers>

#include "runtime/checked_array.h"

namespace faultwave {

constexpr int kMaxHistorySamples = 30000;

// Sample interval of every history, s.
constexpr double kSampleInterval = static_cast<double>(0.005f);
constexpr double kPi = static_cast<double>(std::numbers::pi_v<float>);

struct PulseParameters {
  double amp = 0.0, fp = 0.0, gamma = 0.0, nu = 0.0;  // first read; nu in degrees
  double tstart = 0.0, ttotal = 0.0;                  // second read
};

struct PulseHistory {
  runtime::Array1<double, kMaxHistorySamples> time, acc, vel, disp;
  int32_t count = 0;
};

// Constants of one pulse, derived once from the first four parameters.
struct PulseShape {
  double tp = 0.0;                             // prevailing period
  double omega = 0.0;                          // prevailing circular frequency
  double omegag = 0.0;                         // circular frequency of the envelope
  double nu = 0.0;                             // phase angle in radians
  double phi = 0.0;                            // carrier phase at the start of the pulse
  double cvel = 0.0, cacc = 0.0, cdisp = 0.0;  // scale factors
  double td = 0.0;                             // pulse duration
};

}  // namespace faultwave
