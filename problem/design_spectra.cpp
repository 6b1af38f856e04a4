#include "problem/design_spectra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace problem {
namespace {

constexpr double kPlateau = 2.5;    // EN 1998-1 eqs. (3.3) to (3.5): the plateau is 2.5 ag S eta
constexpr double kEtaFloor = 0.55;  // EN 1998-1 eq. (3.6)
constexpr double kAsceStart = 0.4;  // ASCE 7-16 11.4.6, T < T0: Sa = SDS (0.4 + 0.6 T / T0)
constexpr double kAsceRise = 0.6;
constexpr double kAsceT0Fraction = 0.2;  // ASCE 7-16 11.4.6: T0 = 0.2 SD1/SDS

// EN 1998-1:2004 Table 3.2 (type 1) and Table 3.3 (type 2), rows A to E.
constexpr std::array<Ec8Corners, 5> kType1 = {{
    {1.00, 0.15, 0.4, 2.0},
    {1.20, 0.15, 0.5, 2.0},
    {1.15, 0.20, 0.6, 2.0},
    {1.35, 0.20, 0.8, 2.0},
    {1.40, 0.15, 0.5, 2.0},
}};
constexpr std::array<Ec8Corners, 5> kType2 = {{
    {1.00, 0.05, 0.25, 1.2},
    {1.35, 0.05, 0.25, 1.2},
    {1.50, 0.10, 0.25, 1.2},
    {1.80, 0.10, 0.30, 1.2},
    {1.60, 0.05, 0.25, 1.2},
}};

}  // namespace

Ec8Corners ec8Corners(int type, Ec8Ground ground) {
  const auto row = static_cast<size_t>(ground);
  if (type == 1) return kType1[row];
  if (type == 2) return kType2[row];
  throw std::invalid_argument("EN 1998-1 spectrum type must be 1 or 2");
}

double ec8DampingCorrection(double dampingPercent) {
  return std::max(std::sqrt(10.0 / (5.0 + dampingPercent)), kEtaFloor);
}

double ec8Acceleration(const Ec8Spectrum& spectrum, double period) {
  const Ec8Corners c = ec8Corners(spectrum.type, spectrum.ground);
  const double plateau = spectrum.ag * c.soil * spectrum.eta * kPlateau;
  if (period <= c.tb) return spectrum.ag * c.soil * (1.0 + period / c.tb * (spectrum.eta * kPlateau - 1.0));
  if (period <= c.tc) return plateau;
  if (period <= c.td) return plateau * (c.tc / period);
  return plateau * (c.tc * c.td / (period * period));
}

std::vector<double> ec8CornerPeriods(const Ec8Spectrum& spectrum) {
  const Ec8Corners c = ec8Corners(spectrum.type, spectrum.ground);
  return {c.tb, c.tc, c.td};
}

double asce7Acceleration(const Asce7Spectrum& spectrum, double period) {
  const double ts = spectrum.sd1 / spectrum.sds;
  const double t0 = kAsceT0Fraction * ts;
  if (period < t0) return spectrum.sds * (kAsceStart + kAsceRise * period / t0);
  if (period <= ts) return spectrum.sds;
  if (period <= spectrum.tl) return spectrum.sd1 / period;
  return spectrum.sd1 * spectrum.tl / (period * period);
}

std::vector<double> asce7CornerPeriods(const Asce7Spectrum& spectrum) {
  const double ts = spectrum.sd1 / spectrum.sds;
  return {kAsceT0Fraction * ts, ts, spectrum.tl};
}

}  // namespace problem
