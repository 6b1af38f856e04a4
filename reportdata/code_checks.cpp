#include "reportdata/code_checks.h"

#include <string>

namespace reportdata {
namespace {

// The limit a generic check's worst ratio lies nearer to (or further beyond),
// relative to each limit as acceptanceChecks measures it.
double limitCrossed(const Check& c) {
  if (!c.highLimit) return c.lowLimit;
  const double belowLow = (c.lowLimit - c.worstRatio) / c.lowLimit;
  const double aboveHigh = (c.worstRatio - *c.highLimit) / *c.highLimit;
  return aboveHigh > belowLow ? *c.highLimit : c.lowLimit;
}

}  // namespace

std::vector<CodeCheck> genericCodeChecks(std::span<const Check> checks) {
  std::vector<CodeCheck> out;
  out.reserve(checks.size());
  for (const Check& c : checks) {
    CodeCheck g;
    g.code = "generic";
    g.rule = c.motion == 0 ? "suite mean / target over the band" : "motion / target over the band";
    g.subject = c.motion == 0 ? "suite" : "motion " + std::to_string(c.motion);
    g.value = c.worstRatio;
    g.limit = limitCrossed(c);
    g.outcome = c.outcome;
    if (c.outcome != Outcome::skipped) g.period = c.worstPeriod;
    out.push_back(std::move(g));
  }
  return out;
}

bool allPassed(std::span<const CodeCheck> checks) {
  for (const CodeCheck& c : checks)
    if (c.outcome == Outcome::fail) return false;
  return true;
}

}  // namespace reportdata
