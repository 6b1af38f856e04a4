// The lane kernels for avx512 (512-bit vectors), built with AVX-512F enabled for this unit only (see
// CMakeLists.txt); no fused multiply-adds.
#include "kernels/dot_lanes.h"
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/rotated_peaks.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Avx512Tag {};
// Doubles per vector.
constexpr size_t kDoubles = 8;
// Vectors in flight: four independent chains hide the recurrences' latency.
constexpr size_t kVectors = 4;
// Vectors of a pair's oscillators: each steps two components, two chains.
constexpr size_t kPairVectors = 1;
// Vectors of the two-pass exact search: the recurrences' chains alone.
constexpr size_t kExactPairVectors = 2;
// Samples whose sums are formed together: independent chains of additions.
constexpr size_t kSummed = 32;

}  // namespace

extern const KernelSet kAvx512Kernels = {Isa::avx512,
                                         "avx512",
                                         &peakResponses<Avx512Tag, kDoubles, kVectors>,
                                         &rotatedPeaks<Avx512Tag, kDoubles, kPairVectors, kExactPairVectors>,
                                         &addSinusoids<Avx512Tag, kDoubles, kVectors, kSummed>,
                                         &dotProducts<Avx512Tag>};

}  // namespace kernels
