#include "problem/deck_plan.h"

#include <cmath>
#include <functional>

#include "groundsim/problem.h"
#include "problem/design_target.h"
#include "problem/field_text.h"
#include "problem/problem_checks.h"
#include "problem/pseudo_velocity.h"

namespace problem {
namespace {

constexpr double kPercent = 100.0;

DeckNumber given(const Real& r) { return {r.value, r.origin, false}; }
DeckNumber given(const std::optional<Real>& r) { return r ? given(*r) : DeckNumber{}; }
DeckNumber computed(double value, Origin origin) { return {value, std::move(origin), true}; }

using Spectrum = std::function<double(double)>;  // period s -> pseudo-acceleration g

// The design spectrum's points at periods as the deck holds them, so that each
// written point lies on the spectrum.
std::vector<TargetPoint> designPoints(const Spectrum& psa, const std::vector<double>& corners,
                                      const GridSpan& span, const Origin& origin) {
  const RealField periodField = realField(groundsim::DeckRecord::targetPoints, 0);
  std::vector<TargetPoint> points;
  for (double t : designPeriods(span.shortest, span.longest, corners, groundsim::kMaxTargetPoints)) {
    const std::optional<std::string> text = roundedText(t, periodField);
    const double written = text ? readBack(*text, periodField) : 0.0;
    if (!(written > 0.0))
      throw ProblemError(
          origin, "a target period of " + shown(t) + " s cannot be written in the target's columns (record " +
                      std::to_string(groundsim::recordFormat(groundsim::DeckRecord::targetPoints).number) +
                      ", columns 1-" + std::to_string(periodField.width) + ")");
    if (!points.empty() && points.back()[0].value == written) continue;
    points.push_back({computed(written, origin), computed(pseudoVelocity(psa(written), written), origin)});
  }
  return points;
}

struct Design {
  Spectrum psa;
  std::vector<double> corners;
};

Design designOf(const TargetSection& target, const MotionSection& motion) {
  if (const auto* ec8 = std::get_if<Ec8Target>(&target.form)) {
    const double damping = ec8->damping ? ec8->damping->value : motion.damping.front().value;
    const Ec8Spectrum s{ec8->type.value, ec8->ground.value, ec8->ag.value,
                        ec8DampingCorrection(damping * kPercent)};
    return {[s](double t) { return ec8Acceleration(s, t); }, ec8CornerPeriods(s)};
  }
  const auto& asce = std::get<Asce7Target>(target.form);
  const Asce7Spectrum s{asce.sds.value, asce.sd1.value, asce.tl.value};
  return {[s](double t) { return asce7Acceleration(s, t); }, asce7CornerPeriods(s)};
}

void planTarget(const ProblemFile& p, DeckValues& d) {
  if (!p.target) return;
  if (const auto* points = std::get_if<PointsTarget>(&p.target->form)) {
    for (const Pair& point : points->points) {
      const DeckNumber y = points->quantity == Quantity::psv
                               ? given(point.y)
                               : computed(pseudoVelocity(point.y.value, point.x.value), point.y.origin);
      d.target.push_back({given(point.x), y});
    }
    return;
  }
  const Design design = designOf(*p.target, p.motion);
  const Origin origin{"target", p.target->origin.line, 0};
  d.target = designPoints(design.psa, design.corners, gridSpan(p.grid), origin);
  if (!p.motion.pga) d.pga = computed(design.psa(0.0), origin);
}

void planGrid(const GridSection& g, DeckValues& d) {
  d.tshort = given(g.shortest);
  d.tlong = given(g.longest);
  if (!g.listed) {
    d.tfirst = given(g.first);
    d.tlast = given(g.last);
    d.nper = g.count.value;
    return;
  }
  // The first and last listed periods stand in for shortest and longest.
  d.tfirst = given(g.periods.front());
  d.tlast = given(g.periods.back());
  d.nper = -static_cast<int>(g.periods.size());
  for (const Real& t : g.periods) d.periods.push_back(given(t));
  for (size_t i = 0; i < g.periods.size(); ++i)
    d.densities.push_back(g.densities.empty() ? DeckNumber{} : given(g.densities[i]));
  for (const Override& o : g.overrides) d.overrides.push_back({given(o.period), given(o.density)});
  for (const Scale& s : g.scales) d.scales.push_back({given(s.from), given(s.to), given(s.factor)});
}

void planEnvelope(const EnvelopeSection& e, DeckValues& d) {
  d.icase = static_cast<int>(e.shape.value);
  d.trise = given(e.rise);
  d.tlevel = given(e.level);
  d.ea = given(e.amplitude);
  d.ealpha = given(e.decay);
  d.ebeta = given(e.growth);
  d.npow = e.power ? e.power->value : 0;
}

}  // namespace

DeckValues planDeck(const ProblemFile& p) {
  DeckValues d;
  d.title = p.title.value;
  planGrid(p.grid, d);
  planEnvelope(p.envelope, d);
  d.duration = given(p.motion.duration);
  d.dt = given(p.motion.dt);
  d.pga = given(p.motion.pga);
  d.seed = given(p.motion.seed);
  d.ncycle = p.motion.cycles.value;
  d.nmotion = p.motion.count.value;
  for (const Real& damping : p.motion.damping) d.damping.push_back(given(damping));
  planTarget(p, d);
  switch (p.density.source) {
    case DensitySource::derived:
      d.nsdf = 0;
      break;
    case DensitySource::listed:
      d.nsdf = -1;
      break;
    case DensitySource::points:
      d.nsdf = static_cast<int>(p.density.points.size());
      for (const Pair& point : p.density.points) d.density.push_back({given(point.x), given(point.y)});
      break;
  }
  return d;
}

}  // namespace problem
