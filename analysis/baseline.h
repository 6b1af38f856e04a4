// Baseline correction that brings a record to rest at its end.
//
// A polynomial in time is removed from the acceleration: its coefficients
// are those whose displacement (integrated twice from rest by the trapezoid
// rule, exactly as record measures integrate) best fits the record's own
// displacement in least squares, subject to the record's final velocity and
// displacement becoming zero. The polynomial has a low degree, so what it
// removes lies at periods longer than the record; the response spectrum
// within the record's band hardly changes.
#pragma once

#include <span>
#include <vector>

namespace analysis {

// The corrected record: the same length, final velocity and displacement
// zero up to rounding (trapezoid rule from rest). Records of fewer than 3
// samples are returned unchanged.
std::vector<double> removeDrift(std::span<const double> acc, double dt);

}  // namespace analysis
