// Constants groundsim shares between its steps.
#pragma once

namespace groundsim {

// 2 pi as the frequency grid and the phase angles write it: 6.2832, held in
// single precision. Not the single-precision 2 pi of the response spectrum.
constexpr double kTwoPiFourDigits = static_cast<double>(6.2832f);

// Relative step of the frequency-component ladder, set once at start-up:
// 0.1 held in single precision.
constexpr double kFrequencyStep = static_cast<double>(0.1f);

// cm/s2 per g: the deck's pga is entered in g and multiplied by it, and its
// target in cm/s is meant with it.
constexpr double kGravity = 981.0;

// The units groundsim connects its deck and its result file on, as its
// diagnostics name them.
constexpr int kDeckUnit = 5;
constexpr int kAccresUnit = 7;

// The code groundsim stops with when the target or density points do not
// cover the grid.
constexpr int kCoverageStop = 1;

}  // namespace groundsim
