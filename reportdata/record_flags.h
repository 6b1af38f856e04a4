// Features of a generated record that make it unfit for use as it stands,
// though its spectrum may match.
#pragma once

#include <span>

#include "analysis/measures.h"

namespace reportdata {

// The record's largest |sample| exceeds twice the larger |neighbour|: scaling
// a record whose own peak falls short of the requested pga raises one
// sample alone to it. A record of one sample has no neighbours to compare.
bool hasLonePeak(std::span<const double> acc);

// Velocity left at the record's end, as a fraction of its peak velocity, above
// which the record is flagged: a structure under it would drift.
constexpr double kEndVelocityFraction = 0.01;

bool endsWithVelocity(const analysis::RecordMeasures& m);

// Displacement drift, cm: a record of strong shaking whose displacement ends
// (or peaks) beyond these has a baseline a structure's analysis would
// integrate into a permanent offset.
constexpr double kDriftEndCm = 10.0;
constexpr double kDriftPeakCm = 100.0;

bool hasDisplacementDrift(const analysis::RecordMeasures& m);

}  // namespace reportdata
