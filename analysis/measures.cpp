#include "analysis/measures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace analysis {
namespace {

constexpr double kMetresPerCentimetre = 0.01;
// Significant duration: from 5 % to 95 % of the Arias intensity (Trifunac,
// M. D. and Brady, A. G., 1975, "A study on the duration of strong
// earthquake ground motion", BSSA 65(3), 581-626); 5 % to 75 % measures the
// strong shaking of the body waves alone (Kempton, J. J. and Stewart, J. P.,
// 2006, "Prediction equations for significant duration of earthquake ground
// motions considering site and near-source effects", Earthquake Spectra
// 22(4), 985-1013).
constexpr double kDurationStart = 0.05;
constexpr double kDurationStrongEnd = 0.75;
constexpr double kDurationEnd = 0.95;

void requirePositive(double value, const char* what) {
  if (!(value > 0.0) || !std::isfinite(value)) throw std::invalid_argument(what);
}

struct Peak {
  double value;  // |y| at the peak
  double time;   // of its first sample, s
};

Peak peakMagnitude(std::span<const double> y, double dt) {
  Peak p{0.0, 0.0};
  for (size_t i = 0; i < y.size(); ++i)
    if (std::fabs(y[i]) > p.value) p = {std::fabs(y[i]), static_cast<double>(i) * dt};
  return p;
}

// Husid's running integral of a^2 dt, from 0 at the first sample (Husid, R.,
// 1969, "Caracteristicas de terremotos. Analisis general", Revista del
// IDIEM 8(1), 21-42).
std::vector<double> husidIntegral(std::span<const double> acc, double dt) {
  std::vector<double> squares(acc.size());
  std::transform(acc.begin(), acc.end(), squares.begin(), [](double v) { return v * v; });
  return integrateTrapezoid(squares, dt);
}

// Arias intensity pi / (2 g) * integral of a^2 dt, in the unit of acc times s.
double ariasOf(const std::vector<double>& husid, double gravity) {
  return husid.empty() ? 0.0 : std::numbers::pi / (2.0 * gravity) * husid.back();
}

// First time at which the non-decreasing running integral `cumulative`
// reaches `level`, linear within a sample interval.
double timeReaching(const std::vector<double>& cumulative, double level, double dt) {
  const auto it = std::lower_bound(cumulative.begin(), cumulative.end(), level);
  if (it == cumulative.begin()) return 0.0;
  if (it == cumulative.end()) return static_cast<double>(cumulative.size() - 1) * dt;
  const size_t i = static_cast<size_t>(it - cumulative.begin());
  const double below = cumulative[i - 1];
  const double fraction = (level - below) / (cumulative[i] - below);
  return (static_cast<double>(i - 1) + fraction) * dt;
}

}  // namespace

std::vector<double> integrateTrapezoid(std::span<const double> y, double dt) {
  std::vector<double> out(y.size(), 0.0);
  for (size_t i = 1; i < y.size(); ++i) out[i] = out[i - 1] + 0.5 * dt * (y[i - 1] + y[i]);
  return out;
}

double ariasIntensity(std::span<const double> acc, double dt, double gravity) {
  requirePositive(dt, "time step must be positive");
  requirePositive(gravity, "gravity must be positive");
  return ariasOf(husidIntegral(acc, dt), gravity);
}

RecordMeasures measureRecord(std::span<const double> acc, double dt, double gravity) {
  requirePositive(dt, "time step must be positive");
  requirePositive(gravity, "gravity must be positive");
  RecordMeasures m{};
  if (acc.empty()) return m;
  const std::vector<double> vel = integrateTrapezoid(acc, dt);
  const std::vector<double> dis = integrateTrapezoid(vel, dt);
  const Peak a = peakMagnitude(acc, dt), v = peakMagnitude(vel, dt), d = peakMagnitude(dis, dt);
  m.pga = a.value, m.pgaTime = a.time;
  m.pgv = v.value, m.pgvTime = v.time;
  m.pgd = d.value, m.pgdTime = d.time;
  m.vEnd = vel.back(), m.dEnd = dis.back();

  // Arias intensity comes out in cm/s for acc in cm/s2; reported in m/s.
  // The significant duration is between fractions of Husid's integral.
  const std::vector<double> husid = husidIntegral(acc, dt);
  m.arias = ariasOf(husid, gravity) * kMetresPerCentimetre;
  const double total = husid.back();
  if (total > 0.0) {
    m.d5 = timeReaching(husid, kDurationStart * total, dt);
    m.d75 = timeReaching(husid, kDurationStrongEnd * total, dt);
    m.d95 = timeReaching(husid, kDurationEnd * total, dt);
    m.d5_95 = m.d95 - m.d5;
    m.d5_75 = m.d75 - m.d5;
  }
  if (m.pga > 0.0) m.pgvPerPga = m.pgv / m.pga;
  return m;
}

std::vector<double> normalisedHusid(std::span<const double> acc, double dt) {
  requirePositive(dt, "time step must be positive");
  std::vector<double> husid = husidIntegral(acc, dt);
  const double total = husid.empty() ? 0.0 : husid.back();
  if (total > 0.0)
    for (double& h : husid) h /= total;
  return husid;
}

double husidMaxDifference(std::span<const double> a, std::span<const double> b, double dt) {
  if (a.size() != b.size()) throw std::invalid_argument("records of different lengths");
  const std::vector<double> ha = normalisedHusid(a, dt), hb = normalisedHusid(b, dt);
  double largest = 0.0;
  for (size_t i = 0; i < ha.size(); ++i) largest = std::max(largest, std::fabs(ha[i] - hb[i]));
  return largest;
}

}  // namespace analysis
