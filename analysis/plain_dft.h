// The magnitudes of a real sequence's discrete Fourier transform, summed
// directly. O(n^2): a reference for tests and a stand-in wherever a fast
// transform is not at hand.
#pragma once

#include <span>
#include <vector>

namespace analysis {

// |X_k| for k = 0 .. n/2 (integer division), X_k = sum_j x_j exp(-2 pi i j k / n).
std::vector<double> dftAmplitudes(std::span<const double> x);

}  // namespace analysis
