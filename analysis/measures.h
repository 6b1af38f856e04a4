// Measures of a sampled ground-acceleration record: peaks of acceleration,
// velocity and displacement, their times, the values at the record end,
// Arias intensity, significant durations and Husid's curve.
#pragma once

#include <span>
#include <vector>

namespace analysis {

// Running integral of y by the trapezoid rule from 0 at the first sample;
// the same length as y.
std::vector<double> integrateTrapezoid(std::span<const double> y, double dt);

// Arias intensity pi / (2 g) * integral of a^2 dt (trapezoid rule), in the
// unit of acc times s: cm/s2 with gravity 981.0 gives cm/s.
double ariasIntensity(std::span<const double> acc, double dt, double gravity);

struct RecordMeasures {
  double pga, pgaTime;  // peak |acc| and its time (s from the first sample)
  double pgv, pgvTime;  // peak |velocity|, unit of acc times s
  double pgd, pgdTime;  // peak |displacement|, unit of acc times s^2
  double vEnd, dEnd;    // velocity and displacement at the last sample
  double arias;         // Arias intensity in m/s for acc in cm/s2 (ariasIntensity / 100)
  double d5, d75, d95;  // times at which 5, 75 and 95 % of the Arias intensity is reached, s
  double d5_95, d5_75;  // significant durations d95 - d5 and d75 - d5, s
  double pgvPerPga;     // pgv / pga, s (0 for a record of zeros)
};

// Velocity and displacement by the trapezoid rule from rest. A peak's time
// is that of its first sample; d5, d75 and d95 are interpolated linearly
// within a sample interval. Throws std::invalid_argument for dt <= 0 or
// gravity <= 0; an empty record, or one of zeros, measures all zero.
RecordMeasures measureRecord(std::span<const double> acc, double dt, double gravity);

// Husid's curve normalised to end at 1: the running integral of a^2 dt
// (trapezoid rule) over its total, one value per sample; all zero for a
// record of zeros.
std::vector<double> normalisedHusid(std::span<const double> acc, double dt);

// The largest |difference| between the normalised Husid curves of two
// records of the same length and step, 0 to 1: how far apart they build up
// their energy. Throws std::invalid_argument for records of different lengths.
double husidMaxDifference(std::span<const double> a, std::span<const double> b, double dt);

}  // namespace analysis
