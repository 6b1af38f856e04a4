// For tests only: puts one kernel set in place of the chosen one while an
// instance lives, so that every compiled set can be run through whole
// programs. Not reachable from the programs' inputs.
#pragma once

#include "kernels/kernel_set.h"

namespace kernels {

class ForcedKernels {
 public:
  // set must run on this processor (runsHere).
  explicit ForcedKernels(const KernelSet& set);
  ~ForcedKernels();
  ForcedKernels(const ForcedKernels&) = delete;
  ForcedKernels& operator=(const ForcedKernels&) = delete;

 private:
  const KernelSet* previous_;
};

}  // namespace kernels
