// Elastic design spectra of two building codes, as pseudo-acceleration in g.
//
// Eurocode 8: EN 1998-1:2004, section 3.2.2.2, eqs. (3.2) to (3.5), with the
// soil factor and corner periods of Table 3.2 (type 1) and Table 3.3 (type 2)
// and the damping correction of eq. (3.6).
// ASCE 7: ASCE/SEI 7-16, section 11.4.6, the design response spectrum from
// SDS, SD1 and the long-period transition period TL (5 % damping).
#pragma once

#include <vector>

namespace problem {

// Ground types A to E of EN 1998-1 Table 3.1.
enum class Ec8Ground { A, B, C, D, E };

// The parameters of one row of Table 3.2 or 3.3.
struct Ec8Corners {
  double soil;        // S
  double tb, tc, td;  // s
};

struct Ec8Spectrum {
  int type = 1;  // 1: Table 3.2 (large earthquakes), 2: Table 3.3 (magnitude up to 5.5)
  Ec8Ground ground = Ec8Ground::A;
  double ag = 0.0;   // design ground acceleration on ground type A, g
  double eta = 1.0;  // damping correction factor
};

struct Asce7Spectrum {
  double sds = 0.0;  // g
  double sd1 = 0.0;  // g
  double tl = 0.0;   // s
};

// Table 3.2 (type 1) or Table 3.3 (type 2); type must be 1 or 2.
Ec8Corners ec8Corners(int type, Ec8Ground ground);
// eta = sqrt(10 / (5 + xi)) with xi in percent, never below 0.55 (eq. 3.6).
double ec8DampingCorrection(double dampingPercent);
// Se(T) / g: eqs. (3.2) to (3.5); eq. (3.5) is continued beyond 4 s.
double ec8Acceleration(const Ec8Spectrum& spectrum, double period);
// The periods where the spectrum changes form: TB, TC, TD.
std::vector<double> ec8CornerPeriods(const Ec8Spectrum& spectrum);

// Sa(T) / g of section 11.4.6 with T0 = 0.2 SD1/SDS and TS = SD1/SDS; the
// branches join only when TL lies above TS.
double asce7Acceleration(const Asce7Spectrum& spectrum, double period);
// T0, TS and TL.
std::vector<double> asce7CornerPeriods(const Asce7Spectrum& spectrum);

}  // namespace problem
