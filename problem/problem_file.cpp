#include "problem/problem_file.h"

#include <array>
#include <utility>

#include "groundsim/problem.h"
#include "problem/field_text.h"
#include "problem/toml_section.h"

namespace problem {
namespace {

constexpr size_t kTitleColumns = 80;       // record 1 holds 80 columns
constexpr int kIntegerFieldLimit = 99999;  // the largest count an I5 field holds

// Every key each table may hold, in any of its forms: a key outside its
// table's list is a misspelling, answered with the nearest of the list.
constexpr std::string_view kTopKeys[] = {"title", "motion", "envelope", "grid", "target", "density"};
constexpr std::string_view kMotionKeys[] = {"dt", "duration", "pga", "seed", "count", "cycles", "damping"};
constexpr std::string_view kEnvelopeKeys[] = {"shape", "rise",   "level", "amplitude",
                                              "decay", "growth", "power"};
constexpr std::string_view kGridKeys[] = {"first",    "last",  "count",    "periods", "densities",
                                          "override", "scale", "shortest", "longest"};
constexpr std::string_view kOverrideKeys[] = {"period", "density"};
constexpr std::string_view kScaleKeys[] = {"from", "to", "factor"};
constexpr std::string_view kTargetKeys[] = {"points", "quantity", "design", "type", "ground",
                                            "ag",     "damping",  "sds",    "sd1",  "tl"};
constexpr std::string_view kDensityKeys[] = {"points", "source"};

// ---- single-value rules ----

void requirePositive(const Real& r) {
  if (!(r.value > 0.0)) throw ProblemError(r.origin, "must be greater than 0");
}
void requireNonNegative(const Real& r) {
  if (!(r.value >= 0.0)) throw ProblemError(r.origin, "must be 0 or greater");
}
void requireCount(const Whole& w, int low, int high, std::string_view what) {
  if (w.value < low || w.value > high)
    throw ProblemError(w.origin, "must be from " + std::to_string(low) + " to " + std::to_string(high) +
                                     (what.empty() ? "" : " " + std::string(what)) + "; it is " +
                                     std::to_string(w.value));
}
void requireListSize(const Origin& where, size_t size, size_t low, size_t high, std::string_view what) {
  if (size < low || size > high)
    throw ProblemError(where, "must hold from " + std::to_string(low) + " to " + std::to_string(high) + " " +
                                  std::string(what) + "; it holds " + std::to_string(size));
}
void requireDamping(const Real& r) {
  if (!(r.value > 0.0 && r.value < 1.0))
    throw ProblemError(r.origin, "a damping ratio is a fraction of critical between 0 and 1 (0.05 for 5 %)");
}
void requireAscending(const std::vector<Real>& values, std::string_view what) {
  for (size_t i = 1; i < values.size(); ++i)
    if (!(values[i].value > values[i - 1].value))
      throw ProblemError(values[i].origin, std::string(what) + " must ascend: " + shown(values[i].value) +
                                               " does not lie above " + shown(values[i - 1].value));
}
std::vector<Real> abscissae(const std::vector<Pair>& pairs) {
  std::vector<Real> x;
  for (const Pair& p : pairs) x.push_back(p.x);
  return x;
}
void requirePositivePairs(const std::vector<Pair>& pairs, std::string_view what) {
  for (const Pair& p : pairs) {
    requirePositive(p.x);
    requirePositive(p.y);
  }
  requireAscending(abscissae(pairs), what);
}

// One of a fixed set of words.
template <class T, size_t N>
Given<T> choice(const Given<std::string>& word, const std::array<std::pair<std::string_view, T>, N>& words) {
  std::string allowed;
  for (const auto& [name, value] : words) {
    if (word.value == name) return {value, word.origin};
    // Appended piece by piece: g++ 12 at -O3 sees a false overlap (-Wrestrict)
    // in prepending a literal to a temporary string.
    allowed += allowed.empty() ? "\"" : ", \"";
    allowed += name;
    allowed += '"';
  }
  throw ProblemError(word.origin, "must be one of " + allowed + "; it is \"" + word.value + "\"");
}

// ---- sections ----

Given<std::string> readTitle(TomlSection& top) {
  Given<std::string> title = top.optionalText("title").value_or(Given<std::string>{"", top.origin("title")});
  if (title.value.size() > kTitleColumns)
    throw ProblemError(title.origin, "takes " + std::to_string(title.value.size()) +
                                         " columns (bytes); the title record has 80");
  for (char c : title.value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw ProblemError(title.origin, "must be one line without control characters");
  return title;
}

MotionSection readMotion(TomlSection& s) {
  MotionSection m;
  m.dt = s.real("dt");
  requirePositive(m.dt);
  m.duration = s.real("duration");
  requirePositive(m.duration);
  if (m.duration.value < m.dt.value)
    throw ProblemError(m.duration.origin, "must be at least one time step, dt");
  m.pga = s.optionalReal("pga");
  if (m.pga) requirePositive(*m.pga);
  m.seed = s.real("seed");
  m.count = s.whole("count");
  requireCount(m.count, 1, kIntegerFieldLimit, "motions");
  m.cycles = s.whole("cycles");
  requireCount(m.cycles, 1, kIntegerFieldLimit, "cycles");
  m.damping = s.reals("damping", true);
  requireListSize(s.origin("damping"), m.damping.size(), 1, groundsim::kMaxDamping, "damping values");
  for (const Real& d : m.damping) requireDamping(d);
  s.rejectRest();
  return m;
}

constexpr std::array<std::pair<std::string_view, Shape>, 4> kShapes = {{
    {"stationary", Shape::stationary},
    {"trapezoid", Shape::trapezoid},
    {"exponential", Shape::exponential},
    {"rise-decay", Shape::riseDecay},
}};

EnvelopeSection readEnvelope(TomlSection& s) {
  EnvelopeSection e;
  e.shape = choice(s.text("shape"), kShapes);
  const std::string why =
      "by shape \"" + std::string(kShapes[static_cast<size_t>(e.shape.value) - 1].first) + "\"";
  // level enters every shape's stationary duration, (duration + level) / 2,
  // from which the density is derived.
  e.level = s.optionalReal("level");
  if (e.level) requireNonNegative(*e.level);
  switch (e.shape.value) {
    case Shape::stationary:
      s.rejectRest({"rise", "amplitude", "decay", "growth", "power"}, why);
      break;
    case Shape::trapezoid:
      e.rise = s.real("rise");
      requirePositive(*e.rise);
      s.rejectRest({"amplitude", "decay", "growth", "power"}, why);
      break;
    case Shape::exponential:
      e.amplitude = s.real("amplitude");
      requirePositive(*e.amplitude);
      e.decay = s.real("decay");
      requireNonNegative(*e.decay);
      e.growth = s.real("growth");
      if (!(e.growth->value > e.decay->value))
        throw ProblemError(e.growth->origin, "must exceed decay, or the envelope is never positive");
      s.rejectRest({"rise", "power"}, why);
      break;
    case Shape::riseDecay:
      e.rise = s.real("rise");
      requirePositive(*e.rise);
      e.decay = s.real("decay");
      requireNonNegative(*e.decay);
      e.power = s.whole("power");
      requireCount(*e.power, 0, kIntegerFieldLimit, "");
      s.rejectRest({"amplitude", "growth"}, why);
      break;
  }
  return e;
}

Override readOverride(TomlSection s) {
  Override o{s.real("period"), s.real("density")};
  requirePositive(o.period);
  requireNonNegative(o.density);
  s.rejectRest();
  return o;
}

Scale readScale(TomlSection s) {
  Scale r{s.real("from"), s.real("to"), s.real("factor")};
  if (!(r.to.value > r.from.value)) throw ProblemError(r.to.origin, "must lie above from");
  requireNonNegative(r.factor);
  s.rejectRest();
  return r;
}

void readListedGrid(TomlSection& s, GridSection& g) {
  g.listed = true;
  g.periods = s.reals("periods");
  requireListSize(s.origin("periods"), g.periods.size(), 2, groundsim::kMaxPeriods, "periods");
  for (const Real& t : g.periods) requirePositive(t);
  requireAscending(g.periods, "periods");
  if (s.has("densities")) {
    g.densitiesOrigin = s.origin("densities");
    g.densities = s.reals("densities");
    if (g.densities.size() != g.periods.size())
      throw ProblemError(*g.densitiesOrigin,
                         "must hold one density per period: " + std::to_string(g.periods.size()) + ", not " +
                             std::to_string(g.densities.size()));
    for (const Real& d : g.densities) requirePositive(d);
  }
  const std::vector<const toml::table*> overrides = s.tables("override");
  for (size_t i = 0; i < overrides.size(); ++i)
    g.overrides.push_back(readOverride(
        TomlSection(*overrides[i], "grid.override[" + std::to_string(i + 1) + "]", kOverrideKeys)));
  const std::vector<const toml::table*> scales = s.tables("scale");
  for (size_t i = 0; i < scales.size(); ++i)
    g.scales.push_back(
        readScale(TomlSection(*scales[i], "grid.scale[" + std::to_string(i + 1) + "]", kScaleKeys)));
}

GridSection readGrid(TomlSection& s) {
  GridSection g;
  g.origin = s.origin();
  const bool listed = s.has("periods");
  if (listed) {
    readListedGrid(s, g);
  } else {
    g.first = s.real("first");
    requirePositive(g.first);
    g.last = s.real("last");
    if (!(g.last.value > g.first.value)) throw ProblemError(g.last.origin, "must lie above first");
    g.count = s.whole("count");
    requireCount(g.count, 2, groundsim::kMaxPeriods, "periods");
  }
  // Both kinds of grid take these, so they are read before either kind's
  // leftover keys are refused.
  g.shortest = s.optionalReal("shortest");
  if (g.shortest) requirePositive(*g.shortest);
  g.longest = s.optionalReal("longest");
  if (g.longest) requirePositive(*g.longest);
  if (listed) {
    s.rejectRest({"first", "last", "count"}, "with a listed grid (periods)");
  } else {
    s.rejectRest({"densities", "override", "scale"},
                 "with a generated grid: only listed periods carry densities");
  }
  return g;
}

constexpr std::array<std::pair<std::string_view, Quantity>, 2> kQuantities = {{
    {"psv", Quantity::psv},
    {"psa", Quantity::psa},
}};
constexpr std::array<std::pair<std::string_view, Ec8Ground>, 5> kGrounds = {{
    {"A", Ec8Ground::A},
    {"B", Ec8Ground::B},
    {"C", Ec8Ground::C},
    {"D", Ec8Ground::D},
    {"E", Ec8Ground::E},
}};
enum class Design { ec8, asce7 };
constexpr std::array<std::pair<std::string_view, Design>, 2> kDesigns = {{
    {"EC8", Design::ec8},
    {"ASCE7", Design::asce7},
}};

PointsTarget readPointsTarget(TomlSection& s) {
  PointsTarget t;
  t.points = s.pairs("points");
  requireListSize(s.origin("points"), t.points.size(), 2, groundsim::kMaxTargetPoints, "points");
  requirePositivePairs(t.points, "target periods");
  if (auto q = s.optionalText("quantity")) t.quantity = choice(*q, kQuantities).value;
  s.rejectRest({"type", "ground", "ag", "damping", "sds", "sd1", "tl"}, "without a design spectrum (design)");
  return t;
}

Ec8Target readEc8(TomlSection& s) {
  Ec8Target t;
  t.type = s.whole("type");
  requireCount(t.type, 1, 2, "(Table 3.2 or 3.3 of EN 1998-1)");
  t.ground = choice(s.text("ground"), kGrounds);
  t.ag = s.real("ag");
  requirePositive(t.ag);
  t.damping = s.optionalReal("damping");
  if (t.damping) requireDamping(*t.damping);
  s.rejectRest({"points", "quantity", "sds", "sd1", "tl"}, "with design = \"EC8\"");
  return t;
}

Asce7Target readAsce7(TomlSection& s) {
  Asce7Target t{s.real("sds"), s.real("sd1"), s.real("tl")};
  requirePositive(t.sds);
  requirePositive(t.sd1);
  if (!(t.tl.value > t.sd1.value / t.sds.value))
    throw ProblemError(t.tl.origin,
                       "must lie above TS = sd1 / sds = " + shownRounded(t.sd1.value / t.sds.value) + " s");
  s.rejectRest({"points", "quantity", "type", "ground", "ag", "damping"}, "with design = \"ASCE7\"");
  return t;
}

TargetSection readTarget(TomlSection& s) {
  TargetSection t;
  t.origin = s.origin();
  if (!s.has("design")) {
    t.form = readPointsTarget(s);
  } else if (choice(s.text("design"), kDesigns).value == Design::ec8) {
    t.form = readEc8(s);
  } else {
    t.form = readAsce7(s);
  }
  return t;
}

DensitySection readDensity(TomlSection& s) {
  DensitySection d;
  d.origin = s.origin();
  if (s.has("points") == s.has("source")) {
    if (!s.has("points")) s.rejectMisspelling("points");
    throw ProblemError(s.origin(), "give either points = [[w, G], ...] or source = \"listed\"");
  }
  if (s.has("points")) {
    d.source = DensitySource::points;
    d.points = s.pairs("points");
    requireListSize(s.origin("points"), d.points.size(), 2, groundsim::kMaxDensityPoints, "points");
    requirePositivePairs(d.points, "density frequencies");
  } else {
    constexpr std::array<std::pair<std::string_view, DensitySource>, 1> kSources = {
        {{"listed", DensitySource::listed}}};
    d.source = choice(s.text("source"), kSources).value;
  }
  s.rejectRest();
  return d;
}

toml::table parseToml(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    const auto& begin = error.source().begin;
    throw ProblemError({"", static_cast<int>(begin.line), static_cast<int>(begin.column)},
                       std::string(error.description()));
  }
}

}  // namespace

ProblemFile parseProblem(std::string_view text) {
  const toml::table document = parseToml(text);
  TomlSection top(document, "", kTopKeys);
  ProblemFile p;
  p.title = readTitle(top);
  TomlSection motion(top.requiredTable("motion"), "motion", kMotionKeys);
  p.motion = readMotion(motion);
  TomlSection envelope(top.requiredTable("envelope"), "envelope", kEnvelopeKeys);
  p.envelope = readEnvelope(envelope);
  TomlSection grid(top.requiredTable("grid"), "grid", kGridKeys);
  p.grid = readGrid(grid);
  if (const toml::table* t = top.table("target")) {
    TomlSection target(*t, "target", kTargetKeys);
    p.target = readTarget(target);
  }
  if (const toml::table* t = top.table("density")) {
    TomlSection density(*t, "density", kDensityKeys);
    p.density = readDensity(density);
  }
  top.rejectRest();
  return p;
}

}  // namespace problem
