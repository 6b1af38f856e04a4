// The lane kernels for the processor the program runs on.
#pragma once

#include <span>

#include "kernels/kernel_set.h"

namespace kernels {

// Every kernel set compiled into the program, the baseline first.
std::span<const KernelSet* const> compiledKernelSets();

// Whether this processor and its operating system run code built for isa.
bool runsHere(Isa isa);

// The kernels in use: the widest compiled set this processor runs, chosen
// when first asked for.
const KernelSet& activeKernels();

// The active kernels' entry points (see KernelSet).
void peakResponses(const Ground& ground, std::span<const Oscillator> osc, std::span<Peak> peaks,
                   PeakDetail detail);
// peaks holds osc.size() rows of c.size() (= s.size()) values.
void rotatedPeaks(const Ground& h1, const Ground& h2, std::span<const Oscillator> osc,
                  std::span<const double> c, std::span<const double> s, std::span<double> peaks,
                  RotatedDetail detail);
void addSinusoids(std::span<double> out, std::span<const Sinusoid> w);
// out[i] = terms[i]'s dot product (out.size() >= terms.size()).
void dotProducts(std::span<const DotTerm> terms, std::span<double> out);

}  // namespace kernels
