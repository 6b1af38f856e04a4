#include "analysis/pulse_indicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/sampling.h"

namespace analysis {
namespace {

// Baker (2007), the logistic regression on his training set.
constexpr double kIntercept = -23.3, kPgvRatioWeight = 14.6, kEnergyRatioWeight = 20.5;
// Baker's late-pulse test: the shares of energy the pulse and the record have reached.
constexpr double kPulseEnergyShare = 0.10, kRecordEnergyShare = 0.20;

// The search grid: periods a few percent apart, from the shortest resolved
// one to half the record; envelopes of 1.5 to 3 periods, the range that most
// recorded pulses are fitted with (Mavroeidis and Papageorgiou 2003, table 2);
// each window tried at about 64 places over its own length.
constexpr double kPeriodStep = 1.03;
constexpr double kGammas[] = {1.5, 2.0, 2.5, 3.0};
constexpr double kPlacesPerWindow = 64.0;
constexpr double kGammaStep = 0.5;
// The grid's wavelet is narrowed to these widths: 0.01 % of the period, a
// thousandth of gamma, in turns of period and gamma.
constexpr double kNarrowedLogPeriod = 1e-4, kNarrowedGamma = 1e-3;
constexpr int kNarrowingPasses = 3;
// Near a given wavelet: its period within six of the grid's steps (19 %,
// beyond the 5 % refinement keeps a pulse's period within, so a move past
// that is read, not cut at the range's end), its gamma within two of the
// grid's gamma steps, no lower than kLeastGamma (an envelope of one period
// or fewer has no carrier to fit: faultwave asks G > 1).
constexpr int kNearPeriodSteps = 6;
constexpr double kNearGammaSteps = 2.0, kLeastGamma = 1.05;

struct Fit {
  double reduction = 0.0;  // squared velocity the wavelet removes, sum over samples
  double period = 0.0, gamma = 0.0;
  ptrdiff_t centre = 0;
  double a = 0.0, b = 0.0;  // weights of the cosine and the sine carrier
};

// The envelope's phase and the carrier's at offset (s) from the centre.
struct KernelAngles {
  double envelope, carrier;
};
KernelAngles kernelAngles(double period, double gamma, double offset) {
  const double w = 2.0 * std::numbers::pi / period;
  return {w * offset / gamma, w * offset};
}

// The envelope times the carrier's cosine and sine, sampled at offsets
// -half .. half steps from the window's centre.
struct Kernel {
  ptrdiff_t half = 0;
  std::vector<double> cosine, sine;
};

Kernel sampleKernel(double period, double gamma, double dt) {
  Kernel k;
  k.half = static_cast<ptrdiff_t>(0.5 * gamma * period / dt);
  for (ptrdiff_t j = -k.half; j <= k.half; ++j) {
    const KernelAngles a = kernelAngles(period, gamma, static_cast<double>(j) * dt);
    const double envelope = 0.5 * (1.0 + std::cos(a.envelope));
    k.cosine.push_back(envelope * std::cos(a.carrier));
    k.sine.push_back(envelope * std::sin(a.carrier));
  }
  return k;
}

// The time derivatives of the kernel's two carriers: the envelope
// E = (1 + cos(w t / gamma)) / 2 has E' = -w sin(w t / gamma) / (2 gamma),
// and (E cos w t)' = E' cos w t - w E sin w t, (E sin w t)' = E' sin w t + w E cos w t.
Kernel sampleKernelSlopes(double period, double gamma, double dt) {
  Kernel k;
  k.half = static_cast<ptrdiff_t>(0.5 * gamma * period / dt);
  const double w = 2.0 * std::numbers::pi / period;
  for (ptrdiff_t j = -k.half; j <= k.half; ++j) {
    const KernelAngles a = kernelAngles(period, gamma, static_cast<double>(j) * dt);
    const double envelope = 0.5 * (1.0 + std::cos(a.envelope));
    const double slope = -0.5 * (w / gamma) * std::sin(a.envelope);
    k.cosine.push_back(slope * std::cos(a.carrier) - w * envelope * std::sin(a.carrier));
    k.sine.push_back(slope * std::sin(a.carrier) + w * envelope * std::cos(a.carrier));
  }
  return k;
}

PulseCarriers placedKernel(const Kernel& k, ptrdiff_t centre, size_t samples) {
  PulseCarriers placed{std::vector<double>(samples, 0.0), std::vector<double>(samples, 0.0)};
  const auto n = static_cast<ptrdiff_t>(samples);
  for (ptrdiff_t i = std::max<ptrdiff_t>(0, centre - k.half); i <= std::min(n - 1, centre + k.half); ++i) {
    const auto j = static_cast<size_t>(i - centre + k.half);
    placed.cosine[static_cast<size_t>(i)] = k.cosine[j];
    placed.sine[static_cast<size_t>(i)] = k.sine[j];
  }
  return placed;
}

// The least-squares fit of the two carriers about one centre; a window
// beyond the record's ends is fitted to the part within.
Fit fitAt(std::span<const double> v, const Kernel& k, ptrdiff_t centre) {
  const auto n = static_cast<ptrdiff_t>(v.size());
  const ptrdiff_t first = std::max<ptrdiff_t>(0, centre - k.half);
  const ptrdiff_t last = std::min(n - 1, centre + k.half);
  double cc = 0.0, cs = 0.0, ss = 0.0, vc = 0.0, vs = 0.0;
  for (ptrdiff_t i = first; i <= last; ++i) {
    const auto j = static_cast<size_t>(i - centre + k.half);
    const double c = k.cosine[j], s = k.sine[j], x = v[static_cast<size_t>(i)];
    cc += c * c;
    cs += c * s;
    ss += s * s;
    vc += x * c;
    vs += x * s;
  }
  Fit fit;
  fit.centre = centre;
  const double det = cc * ss - cs * cs;
  if (!(det > 1e-9 * cc * ss)) return fit;  // too little of the window left to fit both carriers
  fit.a = (vc * ss - vs * cs) / det;
  fit.b = (vs * cc - vc * cs) / det;
  fit.reduction = fit.a * vc + fit.b * vs;
  return fit;
}

struct Extraction {
  Fit fit;
  Kernel kernel;
};

Extraction largestWavelet(std::span<const double> v, double dt) {
  const double duration = static_cast<double>(v.size() - 1) * dt;
  Extraction best;
  for (double period = shortestResolvedPeriod(dt); period <= 0.5 * duration; period *= kPeriodStep) {
    for (double gamma : kGammas) {
      Kernel kernel = sampleKernel(period, gamma, dt);
      const auto stride = std::max<ptrdiff_t>(
          1, static_cast<ptrdiff_t>(static_cast<double>(kernel.cosine.size()) / kPlacesPerWindow));
      bool better = false;
      for (ptrdiff_t centre = 0; centre < static_cast<ptrdiff_t>(v.size()); centre += stride) {
        Fit fit = fitAt(v, kernel, centre);
        if (fit.reduction > best.fit.reduction) {
          fit.period = period;
          fit.gamma = gamma;
          best.fit = fit;
          better = true;
        }
      }
      if (better) best.kernel = std::move(kernel);
    }
  }
  return best;
}

// The best fit of one period and gamma at every sample from first to last.
Extraction bestPlaceNear(std::span<const double> v, double period, double gamma, double dt, ptrdiff_t first,
                         ptrdiff_t last) {
  Extraction e;
  e.kernel = sampleKernel(period, gamma, dt);
  for (ptrdiff_t centre = std::max<ptrdiff_t>(0, first);
       centre <= std::min(last, static_cast<ptrdiff_t>(v.size()) - 1); ++centre) {
    const Fit fit = fitAt(v, e.kernel, centre);
    if (fit.reduction > e.fit.reduction) e.fit = fit;
  }
  e.fit.period = period;
  e.fit.gamma = gamma;
  return e;
}

// The maximum of the squared velocity removed over x in [a, b], by
// golden-section search (Kiefer 1953; Press et al., Numerical Recipes, 3rd
// ed., 10.2) to a bracket `width` wide; `at(x)` fits the wavelet at x.
template <class At>
Extraction goldenSection(double a, double b, double width, At at) {
  const double invPhi = 0.5 * (std::sqrt(5.0) - 1.0);
  double x1 = b - invPhi * (b - a), x2 = a + invPhi * (b - a);
  Extraction e1 = at(x1), e2 = at(x2);
  while (b - a > width) {
    if (e1.fit.reduction > e2.fit.reduction) {
      b = x2, x2 = x1, e2 = std::move(e1);
      x1 = b - invPhi * (b - a), e1 = at(x1);
    } else {
      a = x1, x1 = x2, e1 = std::move(e2);
      x2 = a + invPhi * (b - a), e2 = at(x2);
    }
  }
  return e1.fit.reduction > e2.fit.reduction ? std::move(e1) : std::move(e2);
}

// Where a wavelet is narrowed: its period's logarithm and its gamma, each
// between two bounds, and its centre at every sample between two.
struct NarrowingRange {
  double logLo, logHi, gammaLo, gammaHi;
  ptrdiff_t first, last;
};

// `start` narrowed within `range`: its period and its gamma in turn by
// golden-section search, each place searched at every sample of the range.
// The narrowed wavelet removes at least as much as `start`.
Extraction narrowedWithin(std::span<const double> v, double dt, const Extraction& start,
                          const NarrowingRange& range) {
  const auto near = [&](double period, double gamma) {
    return bestPlaceNear(v, period, gamma, dt, range.first, range.last);
  };
  Extraction best = start;
  for (int pass = 0; pass < kNarrowingPasses; ++pass) {
    const double gamma = best.fit.gamma;
    Extraction e = goldenSection(range.logLo, range.logHi, kNarrowedLogPeriod,
                                 [&](double logPeriod) { return near(std::exp(logPeriod), gamma); });
    if (e.fit.reduction > best.fit.reduction) best = std::move(e);
    const double period = best.fit.period;
    e = goldenSection(range.gammaLo, range.gammaHi, kNarrowedGamma,
                      [&](double g) { return near(period, g); });
    if (e.fit.reduction > best.fit.reduction) best = std::move(e);
  }
  return best;
}

// The places a window of kernel k is tried at either side of one: the
// grid's stride, about 64 over its length.
ptrdiff_t placeStride(const Kernel& k) {
  return std::max<ptrdiff_t>(1,
                             static_cast<ptrdiff_t>(static_cast<double>(k.cosine.size()) / kPlacesPerWindow));
}

// The grid's wavelet narrowed: its period within two of the grid's steps
// (over the logarithm; a gamma between the grid's can move the grid's best
// period by two) and its gamma within half a step of the grid's
// (inside the grid's range), in turn, each place searched at every sample
// within a stride of the grid's. The grid's periods are 3 % apart and its
// gammas half a period, so its period alone is off by up to 1.5 %, more
// where the pulse's gamma lies between the grid's, and the amplitude fitted
// falls with both; the narrowed wavelet removes at least as much as the
// grid's.
Extraction narrowedWavelet(std::span<const double> v, double dt, const Extraction& grid) {
  const ptrdiff_t stride = placeStride(grid.kernel);
  const double reach = kPeriodStep * kPeriodStep;
  const NarrowingRange range{std::log(grid.fit.period / reach),
                             std::log(grid.fit.period * reach),
                             std::max(kGammas[0], grid.fit.gamma - 0.5 * kGammaStep),
                             std::min(std::end(kGammas)[-1], grid.fit.gamma + 0.5 * kGammaStep),
                             grid.fit.centre - stride,
                             grid.fit.centre + stride};
  return narrowedWithin(v, dt, grid, range);
}

std::vector<double> sampledFit(const Extraction& e, size_t samples) {
  std::vector<double> pulse(samples, 0.0);
  const auto n = static_cast<ptrdiff_t>(samples);
  for (ptrdiff_t i = std::max<ptrdiff_t>(0, e.fit.centre - e.kernel.half);
       i <= std::min(n - 1, e.fit.centre + e.kernel.half); ++i) {
    const auto j = static_cast<size_t>(i - e.fit.centre + e.kernel.half);
    pulse[static_cast<size_t>(i)] = e.fit.a * e.kernel.cosine[j] + e.fit.b * e.kernel.sine[j];
  }
  return pulse;
}

double peakAbs(std::span<const double> v) {
  double peak = 0.0;
  for (double x : v) peak = std::max(peak, std::fabs(x));
  return peak;
}

// The time, s, at which the running cumulative squared velocity first reaches
// `share` of its total.
double timeOfEnergyShare(std::span<const double> v, double dt, double share) {
  const double goal = share * cumulativeSquaredVelocity(v, dt);
  double running = 0.0;
  for (size_t i = 1; i < v.size(); ++i) {
    running += 0.5 * dt * (v[i - 1] * v[i - 1] + v[i] * v[i]);
    if (running >= goal) return static_cast<double>(i) * dt;
  }
  return static_cast<double>(v.size() - 1) * dt;
}

}  // namespace

double pulseIndicator(double pgvRatio, double energyRatio) {
  return 1.0 / (1.0 + std::exp(kIntercept + kPgvRatioWeight * pgvRatio + kEnergyRatioWeight * energyRatio));
}

PulseCarriers pulseCarriers(const PulseWavelet& w, double dt, size_t samples) {
  return placedKernel(sampleKernel(w.period, w.gamma, dt), w.centre, samples);
}

PulseCarriers pulseCarrierSlopes(const PulseWavelet& w, double dt, size_t samples) {
  return placedKernel(sampleKernelSlopes(w.period, w.gamma, dt), w.centre, samples);
}

double cumulativeSquaredVelocity(std::span<const double> velocity, double dt) {
  double sum = 0.0;
  for (size_t i = 1; i < velocity.size(); ++i)
    sum += 0.5 * dt * (velocity[i - 1] * velocity[i - 1] + velocity[i] * velocity[i]);
  return sum;
}

namespace {

// The record as one classified with `extracted` as its pulse: the pulse's
// figures, the ratios of what it leaves and the indicator.
void classifyWith(std::span<const double> velocityCmS, double dt, double energy, const Extraction& extracted,
                  PulseClassification& result) {
  result.pulse = sampledFit(extracted, velocityCmS.size());
  result.period = extracted.fit.period;
  result.wavelet = {extracted.fit.period, extracted.fit.gamma, extracted.fit.centre};
  result.pulsePgv = peakAbs(result.pulse);
  std::vector<double> residual(velocityCmS.begin(), velocityCmS.end());
  for (size_t i = 0; i < residual.size(); ++i) residual[i] -= result.pulse[i];
  result.pgvRatio = peakAbs(residual) / result.pgv;
  result.energyRatio = cumulativeSquaredVelocity(residual, dt) / energy;
  result.indicator = pulseIndicator(result.pgvRatio, result.energyRatio);
  result.early = timeOfEnergyShare(result.pulse, dt, kPulseEnergyShare) <=
                 timeOfEnergyShare(velocityCmS, dt, kRecordEnergyShare);
  result.pulseLike = result.indicator > kPulseLikeIndicator && result.early && result.large;
}

// The classification's figures of the record alone, and its energy: zero
// where it holds no pulse to fit.
double unclassified(std::span<const double> velocityCmS, double dt, PulseClassification& result) {
  if (!(dt > 0.0) || !std::isfinite(dt)) throw std::invalid_argument("time step must be positive");
  result.pulse.assign(velocityCmS.size(), 0.0);
  result.pgv = peakAbs(velocityCmS);
  result.large = result.pgv >= kLargePulsePgvCmS;
  const double energy = cumulativeSquaredVelocity(velocityCmS, dt);
  if (!(energy > 0.0) || static_cast<double>(velocityCmS.size()) * dt < 2.0 * shortestResolvedPeriod(dt))
    return 0.0;
  return energy;
}

}  // namespace

PulseClassification classifyPulse(std::span<const double> velocityCmS, double dt) {
  PulseClassification result;
  const double energy = unclassified(velocityCmS, dt, result);
  if (!(energy > 0.0)) return result;
  const Extraction grid = largestWavelet(velocityCmS, dt);
  if (!(grid.fit.reduction > 0.0)) return result;
  classifyWith(velocityCmS, dt, energy, narrowedWavelet(velocityCmS, dt, grid), result);
  return result;
}

PulseWavelet pulseWaveletAt(double period, double gamma, double arrival, double dt) {
  return {period, gamma, static_cast<ptrdiff_t>(std::lround((arrival + 0.5 * gamma * period) / dt))};
}

bool waveletWithin(const PulseWavelet& w, double dt, size_t samples) {
  const auto half = static_cast<ptrdiff_t>(0.5 * w.gamma * w.period / dt);
  return w.period > 0.0 && w.gamma > 1.0 && w.centre - half >= 0 &&
         w.centre + half < static_cast<ptrdiff_t>(samples);
}

bool nearGiven(const PulseWavelet& w, const PulseWavelet& given, double dt) {
  const double quarter = 0.25 * given.gamma * given.period / dt;
  return std::fabs(std::log(w.period / given.period)) <= kNearPeriodSteps * std::log(kPeriodStep) &&
         std::fabs(w.gamma - given.gamma) <= kNearGammaSteps * kGammaStep &&
         std::fabs(static_cast<double>(w.centre - given.centre)) <= quarter;
}

PulseClassification fitPulseNear(std::span<const double> velocityCmS, double dt, const PulseWavelet& given) {
  PulseClassification result;
  const double energy = unclassified(velocityCmS, dt, result);
  if (!(energy > 0.0)) return result;
  const ptrdiff_t stride = placeStride(sampleKernel(given.period, given.gamma, dt));
  const ptrdiff_t first = given.centre - stride, last = given.centre + stride;
  const Extraction start = bestPlaceNear(velocityCmS, given.period, given.gamma, dt, first, last);
  if (!(start.fit.reduction > 0.0)) return result;
  const double reach = std::pow(kPeriodStep, kNearPeriodSteps);
  const NarrowingRange range{std::log(given.period / reach),
                             std::log(given.period * reach),
                             std::max(kLeastGamma, given.gamma - kNearGammaSteps * kGammaStep),
                             given.gamma + kNearGammaSteps * kGammaStep,
                             first,
                             last};
  classifyWith(velocityCmS, dt, energy, narrowedWithin(velocityCmS, dt, start, range), result);
  return result;
}

}  // namespace analysis
