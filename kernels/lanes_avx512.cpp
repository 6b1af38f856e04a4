// The lane kernels for avx512 (8 doubles per vector). Built with the
// instruction set enabled for this unit only; no fused multiply-adds.
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Avx512Tag {};
// Doubles per vector.
constexpr size_t kDoubles = 8;
// Lanes in flight: four vectors, enough to hide the recurrence's latency.
constexpr size_t kWide = 32;
// Samples whose sums are formed together: independent chains of additions.
constexpr size_t kSummed = 32;
// Groups this small run on fewer lanes.
constexpr size_t kNarrow = 8;

}  // namespace

extern const KernelSet kAvx512Kernels = {
    Isa::avx512, "avx512", &peakResponses<Avx512Tag, kDoubles, kWide / kDoubles, kNarrow / kDoubles>,
    &addSinusoids<Avx512Tag, kDoubles, kWide / kDoubles, kSummed>};

}  // namespace kernels
