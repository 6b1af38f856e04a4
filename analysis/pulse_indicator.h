// Whether a velocity record is pulse-like, by the classification of Baker
// (2007, "Quantitative classification of near-fault ground motions using
// wavelet analysis", BSSA 97(5), 1486-1501): extract the largest velocity
// pulse, measure what it leaves (the residual) against the record, and
// combine the two ratios in Baker's logistic pulse indicator
//   PI = 1 / (1 + exp(-23.3 + 14.6 PGV ratio + 20.5 energy ratio)),
// PGV ratio = PGV of the residual / PGV of the record, energy ratio = its
// cumulative squared velocity / the record's. A record is pulse-like when
// PI > 0.85, the pulse arrives early and the record's PGV is at least 30 cm/s.
//
// The extraction is simpler than Baker's. He takes the largest coefficient of
// a continuous wavelet transform with the Daubechies-4 wavelet (and adds
// wavelets at its scale). Here the pulse is the single wavelet of the shape
// of Mavroeidis and Papageorgiou (2003, BSSA 93(3)), a carrier under a
// one-minus-cosine envelope of gamma periods, that removes the most squared
// velocity when fitted in least squares: its period, gamma and place are
// searched over a grid, then its period and gamma narrowed between the
// grid's (golden-section search, the place at every sample near the
// grid's), and its amplitude and phase follow from the fit (the carrier's
// cosine and sine are fitted together). The same idea, the
// largest coefficient of a projection on one wavelet family, with the
// wavelet that near-fault pulses are modelled by (Kardoutsou et al. 2017,
// BSSA 107(3), extract the pulse with it too); the indicator's coefficients
// are Baker's, calibrated on his extraction.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

// Baker's thresholds.
inline constexpr double kPulseLikeIndicator = 0.85;  // above: pulse-like
inline constexpr double kLargePulsePgvCmS = 30.0;    // the record's PGV, cm/s, at least

// Baker's indicator from the two ratios, 0 to 1.
double pulseIndicator(double pgvRatio, double energyRatio);

// The extracted pulse's wavelet: the carrier's period, s, gamma and the
// sample at the window's centre.
struct PulseWavelet {
  double period = 0.0, gamma = 0.0;
  ptrdiff_t centre = 0;
};

struct PulseClassification {
  std::vector<double> pulse;  // the extracted velocity pulse, the record's length and unit
  PulseWavelet wavelet;       // its shape and place; the pulse is its carriers fitted
  double period = 0.0;        // the pulse's period (of its carrier), s
  double pgv = 0.0;           // the record's PGV
  double pulsePgv = 0.0;      // the extracted pulse's PGV
  double pgvRatio = 0.0, energyRatio = 0.0, indicator = 0.0;
  bool early = false;      // the pulse reaches 10 % of its energy before the record reaches 20 % of its own
  bool large = false;      // pgv >= 30 cm/s
  bool pulseLike = false;  // indicator > 0.85, early and large
};

// Classifies a velocity record in cm/s at step dt (s). A record of zeros, or
// one too short to hold a pulse of four steps, has no pulse: indicator 0.
// Throws std::invalid_argument for dt <= 0.
PulseClassification classifyPulse(std::span<const double> velocityCmS, double dt);

// The wavelet of faultwave's pulse of period `period` (s), gamma `gamma`,
// arriving at `arrival` s (its envelope spans arrival to arrival + gamma
// period), at step dt: its centre at the nearest sample to the envelope's.
PulseWavelet pulseWaveletAt(double period, double gamma, double arrival, double dt);

// w lies within a record of `samples` samples at dt, and is a wavelet
// (period > 0, gamma > 1).
bool waveletWithin(const PulseWavelet& w, double dt, size_t samples);

// The record classified with a known pulse in place of the largest: the
// wavelet of `given`'s family that removes the most squared velocity near
// it (its period within 19 %, its gamma within 1, its place within the
// classification's stride of given's, narrowed by the classification's
// golden-section turns from given's fit), fitted in
// least squares, and the ratios and indicator of what it leaves. A pulse
// superposed on a background is measured so where the classification's
// largest wavelet is a wave of the background. Throws as classifyPulse.
PulseClassification fitPulseNear(std::span<const double> velocityCmS, double dt, const PulseWavelet& given);

// w is near the given wavelet: its period and gamma within fitPulseNear's
// reach of given's, its centre within a quarter of given's window.
bool nearGiven(const PulseWavelet& w, const PulseWavelet& given, double dt);

// A wavelet's two carriers under its envelope at every sample of a record
// of `samples` samples at dt (zero outside its window), as the extraction
// fits them: the velocity's shapes, and their exact time derivatives, the
// accelerations that carry them.
struct PulseCarriers {
  std::vector<double> cosine, sine;
};
PulseCarriers pulseCarriers(const PulseWavelet& w, double dt, size_t samples);
PulseCarriers pulseCarrierSlopes(const PulseWavelet& w, double dt, size_t samples);

// The cumulative squared velocity, integral of v^2 dt by the trapezoid rule.
double cumulativeSquaredVelocity(std::span<const double> velocity, double dt);

}  // namespace analysis
