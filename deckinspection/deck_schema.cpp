#include "deckinspection/deck_schema.h"

#include <charconv>
#include <cmath>
#include <string_view>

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

// Plain notation between these magnitudes, exponent form outside.
constexpr double kPlainLow = 1e-6;
constexpr double kPlainHigh = 1e15;

std::string indexed(std::string_view name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

FieldInfo infoOf(const groundsim::FieldFormat& f) {
  return {std::string(f.name), std::string(f.unit), std::string(f.meaning)};
}

// Item `item` of a list: its element's field, indexed by the element.
FieldInfo listItemInfo(const groundsim::RecordFormat& format, int item) {
  const int perElement = static_cast<int>(format.fields.size());
  const int element = item / perElement + 1;
  const groundsim::FieldFormat& f = format.fields[static_cast<size_t>(item % perElement)];
  FieldInfo info{indexed(f.name, element), std::string(f.unit), std::string(f.meaning)};
  if (format.usedItems > 0 && item >= format.usedItems) info.meaning = "read and not used";
  if (format.parallelTo) {
    info.meaning += ' ';
    info.meaning += indexed(groundsim::recordFormat(*format.parallelTo).fields.front().name, element);
  }
  return info;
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
  const groundsim::RecordFormat& format = groundsim::recordFormat(r);
  return (format.group ? "group " : "record ") + std::to_string(format.number);
}

std::string recordTitle(DeckRecord r) { return std::string(groundsim::recordFormat(r).title); }

std::string recordLayout(DeckRecord r) { return std::string(groundsim::recordFormat(r).layout); }

FieldInfo fieldInfo(DeckRecord r, int item) {
  const groundsim::RecordFormat& format = groundsim::recordFormat(r);
  if (format.shape == groundsim::RecordShape::list) return listItemInfo(format, item);
  if (item < 0 || static_cast<size_t>(item) >= format.fields.size())
    return {"unused", "", "read and not used"};
  return infoOf(format.fields[static_cast<size_t>(item)]);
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
