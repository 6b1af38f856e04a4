// The units an exported record can be written in, each with its size in the
// deck's own unit, cm/s2.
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

inline std::optional<AccelerationUnit> findAccelerationUnit(std::string_view name) {
  for (const AccelerationUnit& unit : kAccelerationUnits)
    if (unit.name == name) return unit;
  return std::nullopt;
}

}  // namespace recordfiles
