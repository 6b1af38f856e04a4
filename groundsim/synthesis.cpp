#include "groundsim/synthesis.h"

#include <array>
#include <cmath>
#include <span>

#include "kernels/dispatch.h"
#include "textio/math_checked.h"
#include "textio/numeric.h"
#include "textio/work_limit.h"

namespace groundsim {
namespace {

// 1.000001 in single precision, widened: a quotient duration/dt just short of
// a whole number still counts as that number of steps.
constexpr double kLengthRounding = 1.0000009536743164;
// The recurrence drifts slowly; every this many samples of the first
// component the sine and cosine are evaluated directly.
constexpr int kReevaluationStep = 1000;
// Case 1 rises linearly over the first 2 seconds.
constexpr double kStationaryRise = 2.0;
constexpr double kStationarySlope = 0.5;
// Default rise time of the trapezoid: a quarter of the duration.
constexpr double kDefaultRiseFraction = 0.25;
// Work charged per component and cycle besides its samples: about what 16
// samples cost.
constexpr uint64_t kComponentWork = 16;
// Components whose start values are taken before they are summed together:
// a multiple of every lane count.
constexpr size_t kComponentBatch = 64;

// A component of amplitude a, angular step theta and phase phi, at sample 2
// (sample n belongs to angle (n - 1) * theta + phi).
kernels::Sinusoid componentStart(double a, double theta, double phi) {
  const double st = textio::mathSin(theta);
  const double ct = textio::mathCos(theta);
  const double sp = textio::mathSin(phi);
  const double cp = textio::mathCos(phi);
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
      s = textio::mathSin(angle);
      c = textio::mathCos(angle);
    }
    acc[n - 1] = a * s + acc[n - 1];
  }
}

// The envelope value at time t for case icase (slopes set in the first cycle).
double envelopeAt(const MotionProblem& p, const MotionState& s, double t) {
  if (p.icase == 3) return (textio::mathExp(-(p.ealpha * t)) - textio::mathExp(-(p.ebeta * t))) * p.ea;
  if (p.icase == 4) {
    if (t < p.trise) return textio::powInt(t / p.trise, p.npow);
    if ((t - p.tlevel) - p.trise < 0.0) return 1.0;
    return textio::mathExp(-(((t - p.tlevel) - p.trise) * p.ealpha));
  }
  if (p.icase < 2) {
    if (t <= kStationaryRise) return s.erise * t;
    return 1.0;
  }
  // Case 2 and every case above 4: the trapezoid.
  if (t <= p.trise) return s.erise * t;
  if ((t - p.trise) - p.tlevel <= 0.0) return 1.0;
  return ((t - p.trise) - p.tlevel) * s.edecay + 1.0;
}

// Slopes of the envelope, and the trapezoid's default rise when none is given.
void setEnvelopeSlopes(MotionProblem& p, MotionState& s) {
  if (p.icase <= 2 && !(p.trise > 0.0)) {
    p.trise = p.duration * kDefaultRiseFraction;
    p.tlevel = 0.0;
  }
  if (p.icase <= 1) {
    s.erise = kStationarySlope;
    s.edecay = 0.0;
  } else {
    s.erise = 1.0 / p.trise;
    s.edecay = -(1.0 / ((p.duration - p.trise) - p.tlevel));
  }
}

// Where a forward table search stops: above the table, on a node (or on an
// unordered comparison), or below node i.
struct TableStop {
  enum { above, node, below } kind;
  int i;
};

TableStop searchForward(double x, int n, ArrayRef<const double> xtab, int k) {
  for (int i = k;; ++i) {
    const double d = x - xtab(i);
    if (d > 0.0) {
      if (i + 1 > n) return {TableStop::above, i + 1};
      continue;
    }
    return {d < 0.0 ? TableStop::below : TableStop::node, i};
  }
}

// The value where no interval between two nodes is involved: above the table
// (k keeps its value), on a node, or below the first node. False when x lies
// inside the interval below node stop.i.
bool settleOutsideInterval(const TableStop& stop, double& y, int n, ArrayRef<const double> ytab, int& k) {
  switch (stop.kind) {
    case TableStop::above:
      y = ytab(n);
      return true;
    case TableStop::node:
      y = ytab(stop.i);
      k = stop.i;
      return true;
    case TableStop::below:
      if (stop.i - 1 > 0) return false;
      y = ytab(1);
      k = 1;
      return true;
  }
  return true;
}

}  // namespace

void DUMMY(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k) {
  textio::RoutineScope scope("DUMMY");
  const TableStop stop = searchForward(x, n, xtab, k);
  if (settleOutsideInterval(stop, y, n, ytab, k)) return;
  const int i = stop.i;
  k = i - 1;
  const double q = (ytab(i) - ytab(i - 1)) / (xtab(i) - xtab(i - 1));
  y = (x - xtab(i - 1)) * q + ytab(i - 1);
}

void DUMMX(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k) {
  textio::RoutineScope scope("DUMMX");
  const TableStop stop = searchForward(x, n, xtab, k);
  if (settleOutsideInterval(stop, y, n, ytab, k)) return;
  const int i = stop.i;
  k = i - 1;
  // The midpoint itself belongs to the lower node.
  const double c = (xtab(i) + xtab(i - 1)) / 2.0;
  y = (x - c <= 0.0) ? ytab(i - 1) : ytab(i);
}

void buildComponents(const MotionProblem& p, MotionState& s) {
  textio::RoutineScope scope("buildComponents");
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
  textio::RoutineScope scope("componentDensities");
  int k = 1;
  for (int j = 1; j <= s.nfreq; ++j) {
    double g;
    DUMMX(s.wk(j), g, p.nper, p.wgrid, p.gwk, k);
    s.gk(j) = g;
  }
}

void synthesizeMotion(const MotionProblem& p, MotionState& s, bool firstCycle) {
  textio::RoutineScope scope("synthesizeMotion");
  for (int j = 1; j <= s.nfreq; ++j) s.gk(j) = (s.gk(j) * s.dwk(j)) * 2.0;
  // The root-mean-square frequency itself is not needed, but a ladder without
  // power makes it undefined, and that ends the run here.
  if (firstCycle) (void)textio::mathSqrt(s.s2 / s.s1);

  s.naccg = textio::toInt32(p.duration / p.dt + kLengthRounding);
  s.accg.requireRange(1, s.naccg);
  // A component costs work of its own besides one step per sample (its
  // density, amplitude and phase), so a record of few samples still counts.
  const uint64_t samples = s.naccg > 0 ? static_cast<uint64_t>(s.naccg) : 0;
  textio::chargeWork(static_cast<uint64_t>(s.nfreq) * (samples + kComponentWork));
  double* acc = s.accg.raw();
  for (int n = 1; n <= s.naccg; ++n) acc[n - 1] = 0.0;

  // A component that meets a direct evaluation runs alone. The first one
  // carries the threshold past the record, so in practice every later one
  // uses the recurrence throughout, and those run side by side; each sample
  // still receives its terms in component order.
  int threshold = kReevaluationStep;
  int j = 1;
  for (; j <= s.nfreq && threshold <= s.naccg; ++j) {
    const double a = textio::mathSqrt(std::fabs(s.gk(j)));
    const double theta = p.dt * s.wk(j);
    addComponent(acc, s.naccg, theta, s.phk(j), componentStart(a, theta, s.phk(j)), threshold);
  }
  const std::span<double> samples2on(acc + 1, s.naccg >= 2 ? static_cast<size_t>(s.naccg - 1) : 0);
  std::array<kernels::Sinusoid, kComponentBatch> batch;
  while (j <= s.nfreq) {
    size_t n = 0;
    for (; n < batch.size() && j <= s.nfreq; ++n, ++j) {
      const double a = textio::mathSqrt(std::fabs(s.gk(j)));
      batch[n] = componentStart(a, p.dt * s.wk(j), s.phk(j));
    }
    kernels::addSinusoids(samples2on, std::span(batch.data(), n));
  }
}

void applyEnvelope(MotionProblem& p, MotionState& s, bool firstCycle) {
  textio::RoutineScope scope("applyEnvelope");
  if (firstCycle) setEnvelopeSlopes(p, s);
  s.accg.requireRange(2, s.naccg);
  double* acc = s.accg.raw();
  for (int n = 2; n <= s.naccg; ++n) {
    const double t = static_cast<double>(n - 1) * p.dt;
    acc[n - 1] = envelopeAt(p, s, t) * acc[n - 1];
  }
}

}  // namespace groundsim
