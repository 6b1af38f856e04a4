// The lane kernels for sse2 (x86-64 baseline, 128-bit vectors), built with no instruction set beyond x86-64;
// no fused multiply-adds.
#include "kernels/dot_lanes.h"
#include "kernels/kernel_set.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/rotated_peaks.h"
#include "kernels/sinusoid_lanes.h"

namespace kernels {
namespace {

struct Sse2Tag {};
// Doubles per vector.
constexpr size_t kDoubles = 2;
// Vectors in flight: four independent chains hide the recurrences' latency.
constexpr size_t kVectors = 4;
// Vectors of a pair's oscillators: each steps two components, two chains.
constexpr size_t kPairVectors = 2;
// Vectors of the two-pass exact search: the recurrences' chains alone.
constexpr size_t kExactPairVectors = 2;
// Samples whose sums are formed together: independent chains of additions.
constexpr size_t kSummed = 8;

}  // namespace

extern const KernelSet kSse2Kernels = {Isa::sse2,
                                       "sse2",
                                       &peakResponses<Sse2Tag, kDoubles, kVectors>,
                                       &rotatedPeaks<Sse2Tag, kDoubles, kPairVectors, kExactPairVectors>,
                                       &addSinusoids<Sse2Tag, kDoubles, kVectors, kSummed>,
                                       &dotProducts<Sse2Tag>};

}  // namespace kernels
