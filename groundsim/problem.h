// The problem record of groundsim and the working data of one motion.
//
// One MotionProblem exists for the whole run. It starts zero-filled and is
// never cleared: a problem abandoned for its record length leaves its values
// for the next problem of the deck to see.
#pragma once

#include <cstdint>

#include "runtime/checked_array.h"
#include "textio/text_cell.h"

namespace groundsim {

using runtime::Array1;

constexpr int kMaxDamping = 10;
constexpr int kMaxPeriods = 300;
constexpr int kMaxTargetPoints = 1010;
constexpr int kMaxDensityPoints = 300;
constexpr int kMaxComponents = 1500;
constexpr int kMaxSamples = 8001;

struct MotionProblem {
  Array1<textio::TextCell, 20> title;
  double tfirst, tlast, tshort, tlong;
  int32_t icase;
  double trise, tlevel, duration, ea, ealpha, ebeta;
  int32_t npow;
  double dt, pga, seed;
  int32_t ndamp, ncycle, nmotion, nper, nresp, nsdf;
  Array1<double, kMaxDamping> damp;
  Array1<double, kMaxTargetPoints> xresp, yresp;
  Array1<double, kMaxDensityPoints> xsdf, ysdf;

  Array1<double, kMaxPeriods> tper;   // ascending periods, s
  Array1<double, kMaxPeriods> wgrid;  // ascending circular frequencies, rad/s
  Array1<double, kMaxPeriods> rdes;   // target pseudo-velocity at tper, cm/s
  Array1<double, kMaxPeriods> gw0;    // initial density at wgrid, cm2/s3
  Array1<double, kMaxPeriods> gwk;    // working density at wgrid, cm2/s3
  double wmin, wmax;
  double tstat;

  double fstep;  // relative step of the component ladder, set once at start-up
  double rnd;    // current value of the random sequence
};

struct MotionState {
  int32_t nfreq;
  Array1<double, kMaxComponents> wk, dwk, gk, phk;
  double s1, s2;  // density sums of the component ladder
  Array1<double, kMaxSamples> accg;
  int32_t naccg;
  double erise, edecay;
};

// Response spectrum: element (k, l) for damping k and period l.
struct ResponseSpectrum {
  Array1<double, kMaxDamping * kMaxPeriods> v;
  double& operator()(int k, int l) {
    if (k < 1 || k > kMaxDamping || l < 1 || l > kMaxPeriods) runtime::boundsExceeded();
    return v((l - 1) * kMaxDamping + k);
  }
  double operator()(int k, int l) const { return const_cast<ResponseSpectrum&>(*this)(k, l); }
};

}  // namespace groundsim
