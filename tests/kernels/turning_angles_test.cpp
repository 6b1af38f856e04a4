// The arc of angles the pair's crest search visits against testing every
// angle: it must hold every angle whose rotated velocity changes sign.
#include "kernels/turning_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace kernels {
namespace {

struct TestTag {};

TEST(RoughAtan2, WithinTheStatedErrorAllRoundTheCircle) {
  // Every octant, the axes and the diagonals, sizes far apart.
  double worst = 0.0;
  for (int k = 0; k <= 3600; ++k)
    for (double size : {1e-300, 1.0, 1e300}) {
      const double t = -std::numbers::pi + k * std::numbers::pi / 1800.0;
      const double y = size * std::sin(t), x = size * std::cos(t);
      worst = std::fmax(worst, std::fabs(roughAtan2<TestTag>(y, x) - std::atan2(y, x)));
    }
  EXPECT_LT(worst, 2e-5);
  EXPECT_EQ(roughAtan2<TestTag>(0.0, 0.0), 0.0);
}

TEST(TurningAngles, HoldEveryAngleWhereTheVelocityChangesSign) {
  // Velocities turned by small and large angles within a sub-step, nearly
  // reversed, of unequal sizes; a zero velocity turns nowhere.
  constexpr size_t kAngles = 180;
  std::vector<double> c(kAngles), s(kAngles);
  for (size_t a = 0; a < kAngles; ++a) {
    const double t = static_cast<double>(a) * std::numbers::pi / 180.0;
    c[a] = std::cos(t), s[a] = std::sin(t);
  }
  c[90] = 0.0, s[0] = 0.0;
  const double step = evenAngleStep<TestTag>(c.data(), s.data(), kAngles);
  ASSERT_EQ(step, std::numbers::pi / 180.0);
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), turn(-1.0, 1.0);
  size_t visited = 0, turning = 0;
  for (double spread : {0.01, 0.3, 1.5, 3.1})
    for (int trial = 0; trial < 500; ++trial) {
      const double pu = std::numbers::pi * unit(rng), pv = pu + spread * turn(rng);
      const double nu = 1.0 + unit(rng), nv = 1e-3 + 2.0 * (1.0 + unit(rng));
      const double u1 = nu * std::cos(pu), u2 = nu * std::sin(pu), v1 = nv * std::cos(pv),
                   v2 = nv * std::sin(pv);
      const AngleRun run = turningAngles<TestTag>(step, kAngles, u1, u2, v1, v2);
      std::vector<bool> inRun(kAngles, false);
      for (size_t k = 0; k < run.count; ++k) {
        const long a = (run.first + static_cast<long>(k)) % 180;
        inRun[static_cast<size_t>(a < 0 ? a + 180 : a)] = true;
      }
      visited += run.count;
      for (size_t a = 0; a < kAngles; ++a)
        if ((u1 * c[a] + u2 * s[a]) * (v1 * c[a] + v2 * s[a]) < 0.0) {
          ++turning;
          ASSERT_TRUE(inRun[a]) << "spread " << spread << " trial " << trial << " angle " << a;
        }
    }
  EXPECT_GT(turning, 0u);
  // The small turns visit a few angles each, not all.
  EXPECT_LT(visited, 2000u * kAngles / 3);
  EXPECT_EQ(turningAngles<TestTag>(step, kAngles, 0.0, 0.0, 1.0, 2.0).count, 0u);
  // An uneven table: every angle.
  std::vector<double> uneven = c;
  uneven[7] = 0.5;
  EXPECT_EQ(evenAngleStep<TestTag>(uneven.data(), s.data(), kAngles), 0.0);
  EXPECT_EQ(turningAngles<TestTag>(0.0, kAngles, 1.0, 0.0, 1.0, 0.01).count, kAngles);
}

}  // namespace
}  // namespace kernels
