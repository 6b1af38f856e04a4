#include "kernels/dispatch.h"

#include <array>
#include <atomic>

#include "kernels/forced_kernels.h"

namespace kernels {
namespace {

constexpr std::array kCompiled = {
    &kSse2Kernels,
    &kAvx2Kernels,
#ifdef GM_KERNELS_AVX512
    &kAvx512Kernels,
#endif
};

const KernelSet& widestRunningHere() {
  const KernelSet* best = kCompiled.front();
  for (const KernelSet* set : kCompiled)
    if (runsHere(set->isa)) best = set;
  return *best;
}

// A test's choice in place of the widest set; null when none is forced.
std::atomic<const KernelSet*> forced{nullptr};

}  // namespace

std::span<const KernelSet* const> compiledKernelSets() { return kCompiled; }

bool runsHere(Isa isa) {
  // The processor model is read once; needed before any query made during
  // static initialisation.
  static const bool initialised = (__builtin_cpu_init(), true);
  (void)initialised;
  switch (isa) {
    case Isa::sse2:
      return true;  // part of x86-64
    case Isa::avx2:
      return __builtin_cpu_supports("avx2");
    case Isa::avx512:
      return __builtin_cpu_supports("avx512f");
  }
  return false;
}

const KernelSet& activeKernels() {
  if (const KernelSet* f = forced.load(std::memory_order_relaxed)) return *f;
  static const KernelSet& chosen = widestRunningHere();
  return chosen;
}

void peakResponses(const Ground& ground, std::span<const Oscillator> osc, std::span<Peak> peaks,
                   PeakDetail detail) {
  activeKernels().peakResponses(ground, osc.data(), osc.size() < peaks.size() ? osc.size() : peaks.size(),
                                peaks.data(), detail);
}

void rotatedPeaks(const Ground& h1, const Ground& h2, std::span<const Oscillator> osc,
                  std::span<const double> c, std::span<const double> s, std::span<double> peaks,
                  RotatedDetail detail) {
  const size_t angles = c.size() < s.size() ? c.size() : s.size();
  const size_t rows = angles == 0 ? 0 : peaks.size() / angles;
  activeKernels().rotatedPeaks(h1, h2, osc.data(), osc.size() < rows ? osc.size() : rows, c.data(), s.data(),
                               angles, peaks.data(), detail);
}

void addSinusoids(std::span<double> out, std::span<const Sinusoid> w) {
  activeKernels().addSinusoids(out.data(), out.size(), w.data(), w.size());
}

void dotProducts(std::span<const DotTerm> terms, std::span<double> out) {
  activeKernels().dotProducts(terms.data(), terms.size() < out.size() ? terms.size() : out.size(),
                              out.data());
}

ForcedKernels::ForcedKernels(const KernelSet& set) : previous_(forced.exchange(&set)) {}
ForcedKernels::~ForcedKernels() { forced.store(previous_); }

}  // namespace kernels
