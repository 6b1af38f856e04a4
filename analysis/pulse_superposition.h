// A velocity pulse superposed on a broadband background, as Mavroeidis and
// Papageorgiou (2003, "A mathematical representation of near-fault ground
// motions", BSSA 93(3), 1099-1131) synthesise near-fault motions: the
// background's Fourier amplitude is reduced by the pulse's own amplitude
// (never below zero), its phase kept, and the pulse added in time. Where the
// pulse carries energy the background gives way to it; elsewhere the pulse's
// amplitude is small and the background stays nearly as it was, so the
// result carries the pulse without doubling the energy in its band.
#pragma once

#include <span>
#include <vector>

namespace analysis {

// The background with the pulse's amplitude taken out of its spectrum: the
// discrete Fourier transform of the record's own length (no padding, so the
// change is exact and lies within the record), |B_k| replaced by
// max(|B_k| - |P_k|, 0) at the phase of B_k, transformed back.
// Throws std::invalid_argument for records of different lengths or empty.
std::vector<double> backgroundWithoutPulseBand(std::span<const double> background,
                                               std::span<const double> pulse);

// That reduced background plus the pulse, sample by sample: the pulse-like record.
std::vector<double> superposePulse(std::span<const double> background, std::span<const double> pulse);

}  // namespace analysis
