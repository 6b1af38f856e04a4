// The lane kernels for avx2 (4 doubles per vector). Built with the
// instruction set enabled for this unit only; no fused multiply-adds.
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Avx2Tag {};
// Lanes in flight: four vectors, enough to hide the recurrence's latency.
constexpr int kWide = 16;
// Groups this small run on fewer lanes.
constexpr int kNarrow = 4;

}  // namespace

extern const KernelSet kAvx2Kernels = {Isa::avx2, "avx2", &peakResponses<Avx2Tag, kWide, kNarrow>,
                                       &addSinusoids<Avx2Tag, kWide, kNarrow>};

}  // namespace kernels
