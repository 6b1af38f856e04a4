// A zero-filled problem and motion state on the heap (both are too large for
// a test's stack), and the density table the component routines read.
#pragma once

#include <memory>
#include <vector>

#include "groundsim/problem.h"
#include "tests/support/one_based.h"

namespace groundsim::fixture {

struct Motion {
  std::unique_ptr<MotionProblem> p = std::make_unique<MotionProblem>();
  std::unique_ptr<MotionState> s = std::make_unique<MotionState>();
};

// wgrid and gwk from w and g, in frequency order; nper their size.
inline void setTable(MotionProblem& p, const std::vector<double>& w, const std::vector<double>& g) {
  p.nper = static_cast<int>(w.size());
  for (int i = 1; i <= p.nper; ++i) {
    p.wgrid(i) = testsupport::oneBased(w, i);
    p.gwk(i) = testsupport::oneBased(g, i);
  }
}

}  // namespace groundsim::fixture
