// Test names and messages show a kernel set by its name, not its address.
#pragma once

#include <ostream>

#include "kernels/kernel_set.h"

namespace kernels {

// Found by argument-dependent lookup when GoogleTest prints a parameter.
inline void PrintTo(const KernelSet* set, std::ostream* os) { *os << set->name; }

}  // namespace kernels
