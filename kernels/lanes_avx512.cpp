// The lane kernels for avx512 (8 doubles per vector). Built with the
// instruction set enabled for this unit only; no fused multiply-adds.
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Avx512Tag {};
// Lanes in flight: four vectors, enough to hide the recurrence's latency.
constexpr int kWide = 32;
// Groups this small run on fewer lanes.
constexpr int kNarrow = 8;

}  // namespace

extern const KernelSet kAvx512Kernels = {Isa::avx512, "avx512", &peakResponses<Avx512Tag, kWide, kNarrow>,
                                         &addSinusoids<Avx512Tag, kWide, kNarrow>};

}  // namespace kernels
