#include "groundsim/density.h"

#include "groundsim/interpolation.h"
#include "runtime/math_checked.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

using runtime::mathExp;
using runtime::mathLog;
using runtime::mathSqrt;

using peak_factor::kFullDurationLimit;
using peak_factor::kNonExceedance;
using peak_factor::kPi1;
using peak_factor::kPi2;

constexpr double kFloor = static_cast<double>(0.01f);  // smallest density, cm2/s3

// Density at one grid point from what remains of the squared, peak-factor
// scaled pseudo-acceleration after the variance s of the lower frequencies.
double densityAt(double wi, double ri, double s, double td, double zeta, double p) {
  const double x = ((zeta * 2.0) * wi) * td;
  const double e = x > kFullDurationLimit ? 1.0 : 1.0 - mathExp(-x);
  const double zs = zeta / e;
  const double q = mathSqrt((zs * 4.0) / kPi1);
  const double nz = -((wi * td) / (mathLog(p) * kPi2));
  const double r1 = mathSqrt(2.0 * mathLog(2.0 * nz));
  const double y = -(mathSqrt(kPi1 / 2.0) * (r1 * q));
  const double z = (1.0 - mathExp(y)) * (2.0 * nz);
  const double pf = mathSqrt(2.0 * mathLog(z));
  const double u = (ri * wi) / pf;
  const double g = ((zs * 4.0) / (kPi1 * wi)) * (u * u - s);
  return g <= kFloor ? kFloor : g;
}

struct Moments {
  double m0 = 0.0, m1 = 0.0, m2 = 0.0;
};

// Moments of the density over the grid intervals, each interval's area placed
// at its centroid.
Moments densityMoments(int n, ArrayRef<const double> w, ArrayRef<double> g) {
  Moments mo;
  for (int i = 2; i <= n; ++i) {
    const double gbar = (g(i) + g(i - 1)) / 2.0;
    const double dw = w(i) - w(i - 1);
    double wc;
    if (g(i) - g(i - 1) < 0.0) {
      const double a = g(i), b = g(i - 1);
      const double xc = (((b * 2.0) + a) * dw) / ((a + b) * 3.0);
      wc = w(i) - xc;
    } else {
      const double a = g(i - 1), b = g(i);
      const double xc = (((b * 2.0) + a) * dw) / ((a + b) * 3.0);
      wc = xc + w(i - 1);
    }
    const double m = gbar * dw;
    mo.m0 = m + mo.m0;
    mo.m1 = (wc * m) + mo.m1;
    mo.m2 = ((wc * wc) * m) + mo.m2;
  }
  return mo;
}

void copyDensity(MotionProblem& p) {
  for (int i = 1; i <= p.nper; ++i) p.gw0(i) = p.gwk(i);
}

}  // namespace

double SVGW(int n, ArrayRef<const double> w, ArrayRef<double> g, ArrayRef<const double> r, double td,
            double zeta, double p) {
  runtime::RoutineScope scope("SVGW");
  double s = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double wi = w(i);
    g(i) = densityAt(wi, r(n - i + 1), s, td, zeta, p);
    // The first density rises linearly from zero frequency; later ones are
    // rectangles with their right-hand value.
    s = i == 1 ? (wi * 0.5) * g(1) : (wi - w(i - 1)) * g(i) + s;
  }
  // The spread of the density: its values are not used, but an argument out
  // of the square root's domain ends the run. For two periods the second
  // argument is zero in exact arithmetic; rounding noise below zero is taken
  // as the zero it stands for.
  const Moments mo = densityMoments(n, w, g);
  (void)mathSqrt(mo.m2 / mo.m0);
  double spread = 1.0 - ((mo.m1 * mo.m1) / (mo.m2 * mo.m0));
  if (spread < 0.0) spread = 0.0;
  (void)mathSqrt(spread);
  return mo.m0;
}

void initialDensity(MotionProblem& p) {
  runtime::RoutineScope scope("initialDensity");
  if (p.nsdf == 0) {
    p.tstat = (p.duration + p.tlevel) / 2.0;
    const double m0 = SVGW(p.nper, p.wgrid, p.gw0, p.rdes, p.tstat, p.damp(1), kNonExceedance);
    (void)mathSqrt(m0);
  } else if (p.nsdf > 0) {
    POLATE(p.nsdf, p.nper, p.xsdf, p.ysdf, p.wgrid, p.gwk);
    copyDensity(p);
  } else {
    copyDensity(p);
  }
}

}  // namespace groundsim
