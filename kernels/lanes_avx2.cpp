// The lane kernels for avx2 (4 doubles per vector). Built with the
// instruction set enabled for this unit only; no fused multiply-adds.
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Avx2Tag {};
// Doubles per vector.
constexpr size_t kDoubles = 4;
// Lanes in flight: four vectors, enough to hide the recurrence's latency.
constexpr size_t kWide = 16;
// Samples whose sums are formed together: independent chains of additions.
constexpr size_t kSummed = 32;
// Groups this small run on fewer lanes.
constexpr size_t kNarrow = 4;

}  // namespace

extern const KernelSet kAvx2Kernels = {
    Isa::avx2, "avx2", &peakResponses<Avx2Tag, kDoubles, kWide / kDoubles, kNarrow / kDoubles>,
    &addSinusoids<Avx2Tag, kDoubles, kWide / kDoubles, kSummed>};

}  // namespace kernels
