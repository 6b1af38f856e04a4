// The velocity pulse of faultwave and the time history that holds it.
#pragma once

#include <cstdint>

#include "textio/checked_array.h"

namespace faultwave {

constexpr int kMaxHistorySamples = 30000;

struct PulseParameters {
  double amp = 0.0, fp = 0.0, gamma = 0.0, nu = 0.0;  // first read
  double tstart = 0.0, ttotal = 0.0;                  // second read
};

struct PulseHistory {
  textio::Array1<double, kMaxHistorySamples> time, acc, vel, disp;
  int32_t count = 0;
};

}  // namespace faultwave
