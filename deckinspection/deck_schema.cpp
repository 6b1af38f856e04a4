#include "deckinspection/deck_schema.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace deckinspection {
namespace {

// What follows the period grid: the target points, the density points, or
// (only after an abandoned problem) the next problem's title.
DeckRecord afterGrid(const DeckCounts& c) {
  if (c.nresp != 0) return DeckRecord::targetPoints;
  if (c.nsdf > 0) return DeckRecord::densityPoints;
  return DeckRecord::title;
}

DeckRecord afterOverrides(const DeckCounts& c) {
  if (c.imod != 0 && c.rangesRead < c.nmod) return DeckRecord::rangeFactor;
  return afterGrid(c);
}

struct Fixed {
  const char* name;
  const char* unit;
  const char* meaning;
};

const std::vector<Fixed>& fixedFields(DeckRecord r) {
  static const std::vector<Fixed> periodRange = {
      {"tfirst", "s", "first period of a generated grid"},
      {"tlast", "s", "last period of a generated grid"},
      {"tshort", "s", "shortest period to reach; 0 means tfirst"},
      {"tlong", "s", "longest period to reach; 0 means tlast"},
      {"unused", "", "read and not used"},
      {"unused", "", "read and not used"},
  };
  static const std::vector<Fixed> envelope = {
      {"icase", "", "envelope case"},
      {"trise", "s", "rise time"},
      {"tlevel", "s", "duration at full intensity"},
      {"duration", "s", "total duration of each motion"},
      {"ea", "", "amplitude factor (case 3)"},
      {"ealpha", "1/s", "decay coefficient (cases 3, 4)"},
      {"ebeta", "1/s", "rise coefficient (case 3)"},
      {"npow", "", "power of the rise (case 4)"},
  };
  static const std::vector<Fixed> control = {
      {"dt", "s", "time step"},
      {"pga", "g", "peak ground acceleration"},
      {"seed", "", "start of the random sequence"},
      {"ndamp", "", "damping values in record 5"},
      {"ncycle", "", "matching cycles per motion"},
      {"nmotion", "", "motions to generate"},
      {"nper", "", "> 0 generated grid of nper periods, <= 0 listed grid of -nper"},
      {"nresp", "", "target points in group 11"},
      {"nsdf", "", "density source: 0 derived, > 0 points in group 12, < 0 listed"},
  };
  static const std::vector<Fixed> modification = {
      {"imod", "", "not 0: range factors (group 10) follow"},
      {"nmod", "", "records in group 10"},
  };
  static const std::vector<Fixed> override = {
      {"period", "s", "listed period to override; > 50 ends the group"},
      {"density", "cm2/s3", "new density at that period"},
  };
  static const std::vector<Fixed> rangeFactor = {
      {"lower", "s", "lower period limit, exclusive"},
      {"upper", "s", "upper period limit, exclusive"},
      {"factor", "", "multiplies the densities inside"},
  };
  static const std::vector<Fixed> none;
  switch (r) {
    case DeckRecord::periodRange:
      return periodRange;
    case DeckRecord::envelope:
      return envelope;
    case DeckRecord::control:
      return control;
    case DeckRecord::modification:
      return modification;
    case DeckRecord::override:
      return override;
    case DeckRecord::rangeFactor:
      return rangeFactor;
    default:
      return none;
  }
}

// Plain notation between these magnitudes, exponent form outside.
constexpr double kPlainLow = 1e-6;
constexpr double kPlainHigh = 1e15;

std::string indexed(const char* name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

}  // namespace

DeckRecord recordAfter(DeckRecord done, const DeckCounts& c) {
  switch (done) {
    case DeckRecord::title:
      return DeckRecord::periodRange;
    case DeckRecord::periodRange:
      return DeckRecord::envelope;
    case DeckRecord::envelope:
      return DeckRecord::control;
    case DeckRecord::control:
      return DeckRecord::damping;
    case DeckRecord::damping:
      return c.nper <= 0 ? DeckRecord::listedPeriods : afterGrid(c);
    case DeckRecord::listedPeriods:
      return DeckRecord::listedDensities;
    case DeckRecord::listedDensities:
      return DeckRecord::modification;
    case DeckRecord::modification:
      return DeckRecord::override;
    case DeckRecord::override:
      return c.overridesEnded ? afterOverrides(c) : DeckRecord::override;
    case DeckRecord::rangeFactor:
      return afterOverrides(c);
    case DeckRecord::targetPoints:
      return c.nsdf > 0 ? DeckRecord::densityPoints : DeckRecord::title;
    case DeckRecord::densityPoints:
      return DeckRecord::title;
  }
  return DeckRecord::title;
}

std::string recordLabel(DeckRecord r) {
  static constexpr std::array<const char*, 12> labels = {
      "record 1", "record 2", "record 3", "record 4", "record 5", "record 6",
      "record 7", "record 8", "group 9",  "group 10", "group 11", "group 12",
  };
  return labels[static_cast<size_t>(r)];
}

std::string recordTitle(DeckRecord r) {
  static constexpr std::array<const char*, 12> titles = {
      "title",
      "period range",
      "envelope and duration",
      "time step, peak and counts",
      "damping values",
      "listed periods",
      "listed densities",
      "modification control",
      "single-period override",
      "period-range factor",
      "target spectrum points",
      "spectral-density points",
  };
  return titles[static_cast<size_t>(r)];
}

std::string recordLayout(DeckRecord r) {
  static constexpr std::array<const char*, 12> layouts = {
      "(20A4)",   "(8G10.0)", "(I5,6F10.4,I5)", "(3F10.4,8I5)", "(8G10.0)", "(10F8.4)",
      "(6F13.3)", "(8G10.0)", "(2F10.4)",       "(8G10.0)",     "(2F10.4)", "(2F10.4)",
  };
  return layouts[static_cast<size_t>(r)];
}

FieldInfo fieldInfo(DeckRecord r, int item) {
  const int k = item + 1;
  switch (r) {
    case DeckRecord::title:
      return {"title", "", "problem title, not used"};
    case DeckRecord::damping:
      return {indexed("damp", k), "",
              k == 1 ? "damping of the target and the matching" : "read and not used"};
    case DeckRecord::listedPeriods:
      return {indexed("tper", k), "s", "listed period"};
    case DeckRecord::listedDensities:
      return {indexed("density", k), "cm2/s3",
              "density at the listed period tper(" + std::to_string(k) + ")"};
    case DeckRecord::targetPoints:
      if (item % 2 == 0) return {indexed("xresp", item / 2 + 1), "s", "period of a target point"};
      return {indexed("yresp", item / 2 + 1), "cm/s", "target pseudo-velocity"};
    case DeckRecord::densityPoints:
      if (item % 2 == 0) return {indexed("xsdf", item / 2 + 1), "rad/s", "frequency of a density point"};
      return {indexed("ysdf", item / 2 + 1), "cm2/s3", "spectral density"};
    default: {
      const std::vector<Fixed>& fixed = fixedFields(r);
      if (item < 0 || static_cast<size_t>(item) >= fixed.size()) return {"unused", "", "read and not used"};
      const Fixed& f = fixed[static_cast<size_t>(item)];
      return {f.name, f.unit, f.meaning};
    }
  }
}

std::string formatValue(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  const double magnitude = std::fabs(value);
  const bool plain = value == 0.0 || (magnitude >= kPlainLow && magnitude < kPlainHigh);
  char buffer[512];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(buffer, r.ptr);
}

double roundedValue(double value, int digits) {
  if (!std::isfinite(value) || value == 0.0) return value;
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
  double rounded = value;
  std::from_chars(buffer, r.ptr, rounded);
  return rounded;
}

}  // namespace deckinspection
