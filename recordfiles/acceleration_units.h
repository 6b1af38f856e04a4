// The units an exported record can be written in, each with its size in the
// deck's own unit, cm/s2; and those of a pulse amplitude, in cm/s.
#pragma once

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "groundsim/constants.h"

namespace recordfiles {

struct AccelerationUnit {
  std::string_view name;  // as on the command line and in the companion JSON
  double cmS2;            // cm/s2 in one of this unit
};

inline constexpr std::array<AccelerationUnit, 3> kAccelerationUnits{{
    {"g", groundsim::kGravity},  // the deck's own factor, so that a record of pga p g peaks at p
    {"m/s2", 100.0},
    {"cm/s2", 1.0},
}};

// The unit's name as a column name can hold it: "m/s2" becomes "m_s2".
inline std::string unitSlug(std::string_view name) {
  std::string slug(name);
  for (char& c : slug)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return slug;
}

// The velocity units a faultwave pulse amplitude may be given in, each with
// its size in cm/s: the pulse's acceleration is in that unit per second, so
// the same factor gives it in cm/s2.
struct VelocityUnit {
  std::string_view name;  // as on the command line
  double cmS;             // cm/s in one of this unit
};

inline constexpr std::array<VelocityUnit, 3> kVelocityUnits{{
    {"cm/s", 1.0}, {"m/s", 100.0}, {"in/s", 2.54},  // the international inch, 2.54 cm exactly
}};

inline std::optional<VelocityUnit> findVelocityUnit(std::string_view name) {
  for (const VelocityUnit& unit : kVelocityUnits)
    if (unit.name == name) return unit;
  return std::nullopt;
}

inline std::optional<AccelerationUnit> findAccelerationUnit(std::string_view name) {
  for (const AccelerationUnit& unit : kAccelerationUnits)
    if (unit.name == name) return unit;
  return std::nullopt;
}

}  // namespace recordfiles
