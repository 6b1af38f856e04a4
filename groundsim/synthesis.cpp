#include "groundsim/synthesis.h"

#include <array>
#include <cmath>
#include <span>

#include "groundsim/interpolation.h"
#include "kernels/dispatch.h"
#include "runtime/math_checked.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"
#include "runtime/work_limit.h"

namespace groundsim {
namespace {

// A quotient duration/dt just short of a whole number still counts as that
// number of steps.
constexpr double kLengthRounding = static_cast<double>(1.000001f);
// The recurrence drifts slowly; every this many samples of the first
// component the sine and cosine are evaluated directly.
constexpr int kReevaluationStep = 1000;
// Work charged per component and cycle besides its samples: about what 16
// samples cost.
constexpr uint64_t kComponentWork = 16;
// Components whose start values are taken before they are summed together:
// a multiple of every lane count.
constexpr size_t kComponentBatch = 64;

// A component of amplitude a, angular step theta and phase phi, at sample 2
// (sample n belongs to angle (n - 1) * theta + phi).
kernels::Sinusoid componentStart(double a, double theta, double phi) {
  const double st = runtime::mathSin(theta);
  const double ct = runtime::mathCos(theta);
  const double sp = runtime::mathSin(phi);
  const double cp = runtime::mathCos(phi);
  return {a, st * cp + ct * sp, ct * cp - st * sp, st, ct};
}

// Sum of one component into samples 2..naccg, with the direct evaluations
// from sample threshold on; threshold carries the next one over to later
// components.
void addComponent(double* acc, int naccg, double theta, double phi, const kernels::Sinusoid& w,
                  int& threshold) {
  const double a = w.a, st = w.st, ct = w.ct;
  double s = w.s, c = w.c;
  if (naccg < 2) return;
  acc[1] = a * s + acc[1];
  for (int n = 3; n <= naccg; ++n) {
    if (n < threshold) {
      const double sNew = s * ct + c * st;
      c = c * ct - s * st;
      s = sNew;
    } else {
      threshold += kReevaluationStep;
      const double angle = static_cast<double>(n - 1) * theta + phi;
      s = runtime::mathSin(angle);
      c = runtime::mathCos(angle);
    }
    acc[n - 1] = a * s + acc[n - 1];
  }
}

}  // namespace

void buildComponents(const MotionProblem& p, MotionState& s) {
  runtime::RoutineScope scope("buildComponents");
  double w = p.wmin;
  int k = 1;
  s.nfreq = 0;
  s.s1 = 0.0;
  s.s2 = 0.0;
  do {
    const double dw = p.fstep * w;
    w = w + dw;
    double g;
    DUMMY(w, g, p.nper, p.wgrid, p.gwk, k);
    s.nfreq = s.nfreq + 1;
    s.gk(s.nfreq) = g;
    s.wk(s.nfreq) = w;
    s.dwk(s.nfreq) = dw;
    s.s1 = (dw * g) + s.s1;
    s.s2 = (((dw * g) * w) * w) + s.s2;
  } while (w < p.wmax);
}

void componentDensities(const MotionProblem& p, MotionState& s) {
  runtime::RoutineScope scope("componentDensities");
  int k = 1;
  for (int j = 1; j <= s.nfreq; ++j) {
    double g;
    DUMMX(s.wk(j), g, p.nper, p.wgrid, p.gwk, k);
    s.gk(j) = g;
  }
}

int sampleCount(const MotionProblem& p) { return runtime::toInt32(p.duration / p.dt + kLengthRounding); }

void synthesizeMotion(const MotionProblem& p, MotionState& s, bool firstCycle) {
  runtime::RoutineScope scope("synthesizeMotion");
  for (int j = 1; j <= s.nfreq; ++j) s.gk(j) = (s.gk(j) * s.dwk(j)) * 2.0;
  // The root-mean-square frequency itself is not needed, but a ladder without
  // power makes it undefined, and that ends the run here.
  if (firstCycle) (void)runtime::mathSqrt(s.s2 / s.s1);

  s.naccg = runtime::toInt32(p.duration / p.dt + kLengthRounding);
  s.accg.requireRange(1, s.naccg);
  // A component costs work of its own besides one step per sample (its
  // density, amplitude and phase), so a record of few samples still counts.
  const uint64_t samples = s.naccg > 0 ? static_cast<uint64_t>(s.naccg) : 0;
  runtime::chargeWork(static_cast<uint64_t>(s.nfreq) * (samples + kComponentWork));
  double* acc = s.accg.raw();
  for (int n = 1; n <= s.naccg; ++n) acc[n - 1] = 0.0;

  // A component that meets a direct evaluation runs alone. The first one
  // carries the threshold past the record, so in practice every later one
  // uses the recurrence throughout, and those run side by side; each sample
  // still receives its terms in component order.
  int threshold = kReevaluationStep;
  int j = 1;
  for (; j <= s.nfreq && threshold <= s.naccg; ++j) {
    const double a = runtime::mathSqrt(std::fabs(s.gk(j)));
    const double theta = p.dt * s.wk(j);
    addComponent(acc, s.naccg, theta, s.phk(j), componentStart(a, theta, s.phk(j)), threshold);
  }
  const std::span<double> samples2on(acc + 1, s.naccg >= 2 ? static_cast<size_t>(s.naccg - 1) : 0);
  std::array<kernels::Sinusoid, kComponentBatch> batch;
  while (j <= s.nfreq) {
    size_t n = 0;
    for (; n < batch.size() && j <= s.nfreq; ++n, ++j) {
      const double a = runtime::mathSqrt(std::fabs(s.gk(j)));
      batch[n] = componentStart(a, p.dt * s.wk(j), s.phk(j));
    }
    kernels::addSinusoids(samples2on, std::span(batch.data(), n));
  }
}

}  // namespace groundsim
