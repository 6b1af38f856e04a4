// The lane kernels for sse2 (x86-64 baseline: 2 doubles per vector). Built with the
// instruction set enabled for this unit only; no fused multiply-adds.
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Sse2Tag {};
// Lanes in flight: four vectors, enough to hide the recurrence's latency.
constexpr int kWide = 8;
// Groups this small run on fewer lanes.
constexpr int kNarrow = 4;

}  // namespace

extern const KernelSet kSse2Kernels = {Isa::sse2, "sse2", &peakResponses<Sse2Tag, kWide, kNarrow>,
                                       &addSinusoids<Sse2Tag, kWide, kNarrow>};

}  // namespace kernels
