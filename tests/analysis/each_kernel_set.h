// A fixture that runs each of its tests once per compiled kernel set, that
// set forced for the test; sets this processor does not run are skipped.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"

namespace analysis_test {

class EachKernelSet : public ::testing::TestWithParam<const kernels::KernelSet*> {
 protected:
  void SetUp() override {
    if (!kernels::runsHere(GetParam()->isa))
      GTEST_SKIP() << GetParam()->name << " does not run on this processor";
    forced_.emplace(*GetParam());
  }

 private:
  std::optional<kernels::ForcedKernels> forced_;
};

inline auto everyKernelSet() {
  return ::testing::ValuesIn(kernels::compiledKernelSets().begin(), kernels::compiledKernelSets().end());
}

inline std::string kernelSetName(const ::testing::TestParamInfo<const kernels::KernelSet*>& p) {
  return p.param->name;
}

}  // namespace analysis_test
