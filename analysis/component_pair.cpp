#include "analysis/component_pair.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace analysis {
namespace {

// The shortest decimal text that reads back as v.
std::string shortest(double v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return {buf, end};
}

}  // namespace

void requireSameSampling(const ComponentRecord& h1, const ComponentRecord& h2) {
  for (const auto& [name, c] : {std::pair{"H1", h1}, std::pair{"H2", h2}})
    if (!(c.dt > 0.0) || !std::isfinite(c.dt))
      throw std::invalid_argument(std::string(name) + "'s time step must be positive");
  // Equal steps, bit for bit: one clock, or the rotation mixes samples of
  // different times.
  if (h1.dt != h2.dt)
    throw std::invalid_argument("the components differ in time step: H1 " + shortest(h1.dt) + " s, H2 " +
                                shortest(h2.dt) + " s");
  if (h1.acc.size() != h2.acc.size())
    throw std::invalid_argument("the components differ in length: H1 " + std::to_string(h1.acc.size()) +
                                " samples, H2 " + std::to_string(h2.acc.size()) + " samples");
}

}  // namespace analysis
