// The lane kernels compiled for one instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/oscillator.h"

namespace kernels {

// Instruction sets the kernels are compiled for, from the x86-64 baseline up.
enum class Isa { sse2, avx2, avx512 };

// One dot product: the sum over k < n of a[k] * b[k].
struct DotTerm {
  const double* a;
  const double* b;
  size_t n;
};

struct KernelSet {
  Isa isa;
  const char* name;
  // Peaks of osc[0..count) into peaks[0..count); oscillators that follow one
  // another with one sub-step count share lanes.
  void (*peakResponses)(const Ground& ground, const Oscillator* osc, size_t count, Peak* peaks,
                        PeakDetail detail);
  // Peaks of each oscillator's response to h1 and h2 rotated to every angle
  // t of cos t = c[a], sin t = s[a], a < angles: peaks[i * angles + a] (zero
  // on entry) for osc[i]; grouped as peakResponses groups (rotated_peaks.h).
  void (*rotatedPeaks)(const Ground& h1, const Ground& h2, const Oscillator* osc, size_t count,
                       const double* c, const double* s, size_t angles, double* peaks, RotatedDetail detail);
  // Adds w[0..count) to out[0..n), each sample receiving its terms in that order.
  void (*addSinusoids)(double* out, size_t n, const Sinusoid* w, size_t count);
  // out[i] = terms[i]'s dot product, summed in the order of dot_lanes.h.
  void (*dotProducts)(const DotTerm* terms, size_t count, double* out);
};

// Defined in the instruction-set units as constant data, so that nothing
// compiled for an instruction set runs before that set has been checked.
extern const KernelSet kSse2Kernels;
extern const KernelSet kAvx2Kernels;
extern const KernelSet kAvx512Kernels;  // only where the compiler builds AVX-512

}  // namespace kernels
