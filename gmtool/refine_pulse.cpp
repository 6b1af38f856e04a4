#include "gmtool/refine_pulse.h"

#include "analysis/measures.h"
#include "analysis/pulse_indicator.h"
#include "gmtool/command.h"
#include "gmtool/number_text.h"
#include "gmtool/pulse_file.h"
#include "recordfiles/file_bytes.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

constexpr int kDigits = 6;

}  // namespace

std::optional<RefinePulse> findRefinePulse(const fs::path& folder, bool keep, double factor) {
  const fs::path file = folder / kPulseParametersFile;
  if (!fs::exists(file)) return std::nullopt;
  RefinePulse pulse;
  pulse.folder = folder;
  pulse.params = parsePulseFile(recordfiles::readFileBytes(file), file).params;
  pulse.kept = keep;
  pulse.factor = factor;
  pulse.window = analysis::pulseWindow(1.0 / pulse.params.fp, factor);
  return pulse;
}

std::optional<RefinePulse> findRecordsPulse(std::span<const fs::path> records, bool keep, double factor) {
  if (records.empty()) return std::nullopt;
  const fs::path folder = fs::absolute(records.front()).parent_path();
  std::optional<RefinePulse> pulse = findRefinePulse(folder, keep, factor);
  if (!pulse) return pulse;
  for (const fs::path& r : records)
    if (fs::absolute(r).parent_path() != folder)
      throw CommandError(r.string() + ": not beside " + (folder / kPulseParametersFile).string() +
                         "; the records of a pulse-like set are refined together");
  return pulse;
}

std::vector<std::pair<std::string, std::string>> heldPulseFiles(const RefinePulse& pulse) {
  std::vector<std::pair<std::string, std::string>> files;
  if (!pulse.kept) return files;
  files.emplace_back(kPulseParametersFile, formatPulseFile(pulse.params, pulse.factor));
  const fs::path samples = pulse.folder / kPulseSamplesFile;
  if (fs::exists(samples)) files.emplace_back(kPulseSamplesFile, recordfiles::readFileBytes(samples));
  return files;
}

void holdPulse(RefinePulse& pulse, std::vector<analysis::MatchPoint>& points,
               const analysis::MatchBand& band) {
  if (!pulse.kept) return;
  points = analysis::pointsOutsideWindow(points, pulse.window);
  pulse.bands = analysis::bandsOutsideWindow(band, pulse.window);
  if (points.empty() || pulse.bands.empty())
    throw CommandError("the pulse's window " + significant(pulse.window.lo, kDigits) + " to " +
                       significant(pulse.window.hi, kDigits) + " s covers the band " +
                       significant(band.first, kDigits) + " to " + significant(band.last, kDigits) +
                       " s: nothing is left to match (--no-keep-pulse matches the whole band)");
}

std::optional<analysis::PulseWavelet> givenWavelet(const RefinePulse& pulse, double dt, size_t samples) {
  const faultwave::PulseParameters& p = pulse.params;
  const analysis::PulseWavelet w = analysis::pulseWaveletAt(1.0 / p.fp, p.gamma, p.tstart, dt);
  if (!analysis::waveletWithin(w, dt, samples)) return std::nullopt;
  return w;
}

analysis::PulseHold pulseHold(const std::optional<analysis::PulseWavelet>& given,
                              std::span<const double> seed, double dt) {
  return given ? analysis::PulseHold(seed, dt, *given) : analysis::PulseHold(seed, dt);
}

PulseMeasures measurePulse(std::span<const double> acc, double dt,
                           const std::optional<analysis::PulseWavelet>& given) {
  const std::vector<double> v = analysis::integrateTrapezoid(acc, dt);
  const analysis::PulseClassification c =
      given ? analysis::fitPulseNear(v, dt, *given) : analysis::classifyPulse(v, dt);
  return {c.pulsePgv, c.period, c.indicator, given.has_value()};
}

bool pulseWeakened(const PulseMeasures& before, const PulseMeasures& after) {
  return before.indicator > analysis::kPulseLikeIndicator &&
         !(after.indicator > analysis::kPulseLikeIndicator);
}

}  // namespace gmtool
