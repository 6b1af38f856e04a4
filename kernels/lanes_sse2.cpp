// The lane kernels for sse2 (x86-64 baseline: 2 doubles per vector). Built with the
// instruction set enabled for this unit only; no fused multiply-adds.
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Sse2Tag {};
// Doubles per vector.
constexpr size_t kDoubles = 2;
// Lanes in flight: four vectors, enough to hide the recurrence's latency.
constexpr size_t kWide = 8;
// Samples whose sums are formed together: independent chains of additions.
constexpr size_t kSummed = 8;
// Groups this small run on fewer lanes.
constexpr size_t kNarrow = 4;

}  // namespace

extern const KernelSet kSse2Kernels = {
    Isa::sse2, "sse2", &peakResponses<Sse2Tag, kDoubles, kWide / kDoubles, kNarrow / kDoubles>,
    &addSinusoids<Sse2Tag, kDoubles, kWide / kDoubles, kSummed>};

}  // namespace kernels
