// A problem file: the readable TOML description of one groundsim problem, as
// a plain record of the values it gives, each with its key and line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "problem/design_spectra.h"

namespace problem {

// Where a value stands in the problem file: its key ("motion.dt",
// "grid.periods[3]", entries counted from 1) and line (0 when unknown).
struct Origin {
  std::string key;
  int line = 0;
  int column = 0;
};

// A file that cannot become a deck; what() is "key: reason".
struct ProblemError : std::runtime_error {
  ProblemError(Origin where, const std::string& why);
  Origin origin;
  std::string reason;
};

template <class T>
struct Given {
  T value{};
  Origin origin;
};
using Real = Given<double>;
using Whole = Given<int>;

struct Pair {
  Real x, y;
};

struct MotionSection {
  Real dt, duration;        // s
  std::optional<Real> pga;  // g
  Real seed;
  Whole count, cycles;
  std::vector<Real> damping;  // fractions of critical; the first is matched
};

// The envelope cases of groundsim, numbered as the deck numbers them.
enum class Shape { stationary = 1, trapezoid = 2, exponential = 3, riseDecay = 4 };

struct EnvelopeSection {
  Given<Shape> shape;
  std::optional<Real> rise, level;               // s
  std::optional<Real> amplitude, decay, growth;  // -, 1/s, 1/s
  std::optional<Whole> power;
};

struct Override {
  Real period, density;  // s, cm2/s3
};
struct Scale {
  Real from, to, factor;  // s, s, -
};

struct GridSection {
  Origin origin;
  bool listed = false;
  Real first, last;  // generated grid, s
  Whole count;
  std::vector<Real> periods;    // listed grid, s
  std::vector<Real> densities;  // cm2/s3, one per listed period, or none
  std::optional<Origin> densitiesOrigin;
  std::vector<Override> overrides;
  std::vector<Scale> scales;
  std::optional<Real> shortest, longest;  // s
};

enum class Quantity { psv, psa };

struct PointsTarget {
  std::vector<Pair> points;  // period s, value in the quantity's unit
  Quantity quantity = Quantity::psv;
};
struct Ec8Target {
  Whole type;
  Given<Ec8Ground> ground;
  Real ag;                      // g
  std::optional<Real> damping;  // fraction of critical
};
struct Asce7Target {
  Real sds, sd1, tl;  // g, g, s
};

struct TargetSection {
  Origin origin;
  std::variant<PointsTarget, Ec8Target, Asce7Target> form;
};

enum class DensitySource { derived, points, listed };

struct DensitySection {
  Origin origin;
  DensitySource source = DensitySource::derived;
  std::vector<Pair> points;  // rad/s, cm2/s3
};

struct ProblemFile {
  Given<std::string> title;
  MotionSection motion;
  EnvelopeSection envelope;
  GridSection grid;
  std::optional<TargetSection> target;
  DensitySection density;
};

// Reads a problem file's text. Throws ProblemError for malformed TOML (with
// toml++'s line and column), a missing, unknown or mistyped key, or a value
// outside what its key allows on its own; the rules that join sections are
// checkProblem's.
ProblemFile parseProblem(std::string_view text);

}  // namespace problem
