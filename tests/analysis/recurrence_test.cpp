#include "analysis/recurrence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "groundsim/response.h"

namespace {

// The companion tool's exact step (from unit inputs) and groundsim's
// closed-form matrices are two derivations of one step: with one record and
// one sign convention they agree entry by entry, B's sign included, to far
// more digits than the cancellation in B at these w h (0.06 to 0.31) costs.
TEST(StepMatrices, TheCompanionToolsStepIsGroundsims) {
  struct Case {
    double period, damping, h;
  };
  for (const Case& c : {Case{0.05, 0.05, 0.0025}, Case{0.5, 0.02, 0.01}, Case{1.0, 0.0, 0.01},
                        Case{4.0, 0.3, 0.04}, Case{10.0, 0.05, 0.1}}) {
    const double w = 2.0 * std::numbers::pi / c.period;
    const kernels::StepMatrices a = analysis::stepMatrices(c.period, c.damping, c.h);
    const kernels::StepMatrices g = groundsim::PCN04(c.damping, w, c.h);
    const std::string at = "T=" + std::to_string(c.period) + " zeta=" + std::to_string(c.damping);
    const double entries[][2] = {{a.a11, g.a11}, {a.a12, g.a12}, {a.a21, g.a21}, {a.a22, g.a22},
                                 {a.b11, g.b11}, {a.b12, g.b12}, {a.b21, g.b21}, {a.b22, g.b22}};
    for (const auto& e : entries) EXPECT_NEAR(e[0], e[1], 1e-11 * std::fabs(e[1])) << at;
  }
}

// Static check of the sign: a ground acceleration held at 1 for a long
// step pushes the oscillator to x = -1 / w^2 (x'' + ... + w^2 x = -a).
TEST(StepMatrices, AHeldGroundAccelerationSettlesAtMinusOneOverOmegaSquared) {
  const double period = 0.5, w = 2.0 * std::numbers::pi / period;
  const kernels::StepMatrices m = analysis::stepMatrices(period, 0.5, 20.0 * period);
  const analysis::OscillatorState s = analysis::advance(m, {}, 1.0, 1.0);
  EXPECT_NEAR(s.x, -1.0 / (w * w), 1e-12);
  EXPECT_NEAR(s.v, 0.0, 1e-12);
}

}  // namespace
