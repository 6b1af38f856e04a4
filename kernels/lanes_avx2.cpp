// The lane kernels for avx2 (256-bit vectors), built with AVX2 enabled for this unit only (see
// CMakeLists.txt); no fused multiply-adds.
#include "kernels/dot_lanes.h"
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/rotated_peaks.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Avx2Tag {};
// Doubles per vector.
constexpr size_t kDoubles = 4;
// Vectors in flight: four independent chains hide the recurrences' latency.
constexpr size_t kVectors = 4;
// Vectors of a pair's oscillators: each steps two components, two chains.
constexpr size_t kPairVectors = 2;
// Vectors of the two-pass exact search: the recurrences' chains alone.
constexpr size_t kExactPairVectors = 2;
// Samples whose sums are formed together: independent chains of additions.
constexpr size_t kSummed = 32;

}  // namespace

extern const KernelSet kAvx2Kernels = {Isa::avx2,
                                       "avx2",
                                       &peakResponses<Avx2Tag, kDoubles, kVectors>,
                                       &rotatedPeaks<Avx2Tag, kDoubles, kPairVectors, kExactPairVectors>,
                                       &addSinusoids<Avx2Tag, kDoubles, kVectors, kSummed>,
                                       &dotProducts<Avx2Tag>};

}  // namespace kernels
