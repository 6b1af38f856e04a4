#include "problem/design_psd.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace problem {
namespace {

// One power law S0 = level (corner / f)^exponent from `from` Hz up to the next
// row's; at 1 g. The levels are the appendix's rounded ones (their laws meet
// within 0.3 % at the corners).
struct PowerLaw {
  double from, corner, level, exponent;
};
constexpr std::array<PowerLaw, 4> kLaws = {{
    {0.0, 2.5, 4190.0, -0.2},
    {2.5, 2.5, 4190.0, 1.8},
    {9.0, 9.0, 418.0, 3.0},
    {16.0, 16.0, 74.2, 8.0},
}};

}  // namespace

double rg160TargetPsd(double frequency, double pga) {
  if (!(frequency > 0.0) || !std::isfinite(frequency))
    throw std::invalid_argument("frequency must be positive");
  if (!(pga > 0.0) || !std::isfinite(pga))
    throw std::invalid_argument("peak ground acceleration must be positive");
  const PowerLaw* law = &kLaws.front();
  for (const PowerLaw& l : kLaws)
    if (frequency >= l.from) law = &l;
  return law->level * std::pow(law->corner / frequency, law->exponent) * (pga * pga);
}

}  // namespace problem
