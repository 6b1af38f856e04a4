// The format of the deck "DATA", one entry per record: its number, layout,
// fields (name, unit, meaning, where the reader keeps the value) and how its
// items continue over records. groundsim's reader reads by it, `gmtool check`
// names what was read by it and `gmtool deck` writes by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "groundsim/problem.h"
#include "textio/layout.h"

namespace groundsim {

enum class DeckRecord {
  title,            // record 1
  periodRange,      // record 2
  envelope,         // record 3
  control,          // record 4
  damping,          // record 5
  listedPeriods,    // record 6
  listedDensities,  // record 7
  modification,     // record 8
  override,         // group 9
  rangeFactor,      // group 10
  targetPoints,     // group 11
  densityPoints,    // group 12
};
inline constexpr size_t kDeckRecords = 12;

// Group 9 ends at the first period above this, s (50 itself is an override).
inline constexpr double kEndOfOverrides = 50.0;
// The period of the record that ends group 9 when a deck is written, s.
inline constexpr double kOverridesEndMarker = 99.0;
static_assert(kOverridesEndMarker > kEndOfOverrides);
// An override takes the first listed period within this, s: a single-precision
// constant, widened.
inline constexpr float kOverrideToleranceSingle = 0.0002f;
inline constexpr double kOverrideTolerance = kOverrideToleranceSingle;

enum class ValueKind { real, integer, text };

using RealMember = double MotionProblem::*;
using IntegerMember = int32_t MotionProblem::*;

struct FieldFormat {
  std::string_view name;
  std::string_view unit;  // "" for a pure number
  std::string_view meaning;
  ValueKind kind = ValueKind::real;
  // Where the reader keeps the value; neither when it uses the value at once
  // or only converts it.
  RealMember realHome = nullptr;
  IntegerMember integerHome = nullptr;
};

enum class RecordShape {
  fields,  // one record of named fields, read by one statement
  list,    // one statement reads a counted list: the layout's items per
           // record, continuing on the next records; an empty list still
           // takes one record
};

struct RecordFormat {
  int number;  // 1 to 12
  bool group;  // several records of one kind: "group 9", not "record 9"
  std::string_view title;
  std::string_view layout;
  RecordShape shape;
  // A list: the fields of each of its elements, in turn.
  std::span<const FieldFormat> fields;
  // A list: items past these are read but play no part in the run (0: all play).
  int usedItems = 0;
  // A list whose k-th item belongs to the k-th item of this record.
  std::optional<DeckRecord> parallelTo = std::nullopt;
};

namespace deckformat {

constexpr FieldFormat real(std::string_view name, std::string_view unit, std::string_view meaning,
                           RealMember home = nullptr) {
  return {name, unit, meaning, ValueKind::real, home, nullptr};
}
constexpr FieldFormat integer(std::string_view name, std::string_view meaning, IntegerMember home = nullptr) {
  return {name, "", meaning, ValueKind::integer, nullptr, home};
}

using P = MotionProblem;

inline constexpr std::array kTitle = {
    FieldFormat{"title", "", "problem title, not used", ValueKind::text},
};
// Fields 5 and 6 are converted (a bad field ends the run) and not kept.
inline constexpr std::array kPeriodRange = {
    real("tfirst", "s", "first period of a generated grid", &P::tfirst),
    real("tlast", "s", "last period of a generated grid", &P::tlast),
    real("tshort", "s", "shortest period to reach; 0 means tfirst", &P::tshort),
    real("tlong", "s", "longest period to reach; 0 means tlast", &P::tlong),
    real("unused", "", "read and not used"),
    real("unused", "", "read and not used"),
};
inline constexpr std::array kEnvelope = {
    integer("icase", "envelope case", &P::icase),
    real("trise", "s", "rise time", &P::trise),
    real("tlevel", "s", "duration at full intensity", &P::tlevel),
    real("duration", "s", "total duration of each motion", &P::duration),
    real("ea", "", "amplitude factor (case 3)", &P::ea),
    real("ealpha", "1/s", "decay coefficient (cases 3, 4)", &P::ealpha),
    real("ebeta", "1/s", "rise coefficient (case 3)", &P::ebeta),
    integer("npow", "power of the rise (case 4)", &P::npow),
};
inline constexpr std::array kControl = {
    real("dt", "s", "time step", &P::dt),
    real("pga", "g", "peak ground acceleration", &P::pga),
    real("seed", "", "start of the random sequence", &P::seed),
    integer("ndamp", "damping values in record 5", &P::ndamp),
    integer("ncycle", "matching cycles per motion", &P::ncycle),
    integer("nmotion", "motions to generate", &P::nmotion),
    integer("nper", "> 0 generated grid of nper periods, <= 0 listed grid of -nper", &P::nper),
    integer("nresp", "target points in group 11", &P::nresp),
    integer("nsdf", "density source: 0 derived, > 0 points in group 12, < 0 listed", &P::nsdf),
};
inline constexpr std::array kDamping = {real("damp", "", "damping of the target and the matching")};
inline constexpr std::array kListedPeriods = {real("tper", "s", "listed period")};
inline constexpr std::array kListedDensities = {real("density", "cm2/s3", "density at the listed period")};
inline constexpr std::array kModification = {
    integer("imod", "not 0: range factors (group 10) follow"),
    integer("nmod", "records in group 10"),
};
inline constexpr std::array kOverride = {
    real("period", "s", "listed period to override; > 50 ends the group"),
    real("density", "cm2/s3", "new density at that period"),
};
inline constexpr std::array kRangeFactor = {
    real("lower", "s", "lower period limit, exclusive"),
    real("upper", "s", "upper period limit, exclusive"),
    real("factor", "", "multiplies the densities inside"),
};
inline constexpr std::array kTargetPoints = {
    real("xresp", "s", "period of a target point"),
    real("yresp", "cm/s", "target pseudo-velocity"),
};
inline constexpr std::array kDensityPoints = {
    real("xsdf", "rad/s", "frequency of a density point"),
    real("ysdf", "cm2/s3", "spectral density"),
};

}  // namespace deckformat

// Indexed by DeckRecord.
inline constexpr std::array<RecordFormat, kDeckRecords> kDeckFormat = {{
    {1, false, "title", "(20A4)", RecordShape::fields, deckformat::kTitle},
    {2, false, "period range", "(8G10.0)", RecordShape::fields, deckformat::kPeriodRange},
    {3, false, "envelope and duration", "(I5,6F10.4,I5)", RecordShape::fields, deckformat::kEnvelope},
    {4, false, "time step, peak and counts", "(3F10.4,8I5)", RecordShape::fields, deckformat::kControl},
    {5, false, "damping values", "(8G10.0)", RecordShape::list, deckformat::kDamping, 1},
    {6, false, "listed periods", "(10F8.4)", RecordShape::list, deckformat::kListedPeriods},
    {7, false, "listed densities", "(6F13.3)", RecordShape::list, deckformat::kListedDensities, 0,
     DeckRecord::listedPeriods},
    {8, false, "modification control", "(8G10.0)", RecordShape::fields, deckformat::kModification},
    {9, true, "single-period override", "(2F10.4)", RecordShape::fields, deckformat::kOverride},
    {10, true, "period-range factor", "(8G10.0)", RecordShape::fields, deckformat::kRangeFactor},
    {11, true, "target spectrum points", "(2F10.4)", RecordShape::list, deckformat::kTargetPoints},
    {12, true, "spectral-density points", "(2F10.4)", RecordShape::list, deckformat::kDensityPoints},
}};

constexpr const RecordFormat& recordFormat(DeckRecord r) { return kDeckFormat[static_cast<size_t>(r)]; }

// The index of the named field of a record; in a constant expression a name
// the record lacks does not compile.
constexpr size_t fieldIndex(DeckRecord r, std::string_view name) {
  const std::span<const FieldFormat> fields = recordFormat(r).fields;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return i;
  throw std::logic_error("the deck record has no such field");
}

// The record's layout, parsed at its first use (never before main).
const textio::RecordLayout& parsedLayout(DeckRecord r);
// The items one record of the layout holds. No layout of the deck has an
// inner group, so a statement's items continue on the next record from the
// layout's start.
int itemsPerRecord(DeckRecord r);
// The descriptor that reads item `item` (from 0) of a statement of record r.
const textio::EditDescriptor& itemDescriptor(DeckRecord r, int item);

}  // namespace groundsim
