// gmtool refine of a pulse-like set (pulse.toml beside the records, as
// gmtool pulse-like writes it): by default the pulse is held, the target
// matched at every period of the band outside a window around the pulse's
// period (analysis/pulse_window.h), and the pulse measured before and after.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/match_band.h"
#include "analysis/pulse_window.h"
#include "faultwave/pulse.h"
#include "gmtool/refine.h"

namespace gmtool {

// The pulse of a pulse-like set, and how refine treats it.
struct RefinePulse {
  faultwave::PulseParameters params;
  std::filesystem::path folder;  // where pulse.toml lies, with pulse.csv
  bool kept = true;              // matched outside the window only
  double factor = 0.0;           // W of the window (Tp / W, Tp * W)
  analysis::PulseWindow window;
  std::vector<analysis::MatchBand> bands;  // the band outside the window, when kept
};

// The pulse of the records in `folder` (pulse.toml), if any. Throws
// CommandError for a pulse.toml that cannot be read.
std::optional<RefinePulse> findRefinePulse(const std::filesystem::path& folder, bool keep, double factor);

// The folder holding every record's pulse.toml: the first record's, when
// it has one; throws CommandError when the records are not all beside it.
std::optional<RefinePulse> findRecordsPulse(std::span<const std::filesystem::path> records, bool keep,
                                            double factor);

// The files that carry a held pulse beside the refined records: pulse.toml
// with the window's factor, and pulse.csv as read (a record keeps its pulse,
// so the pulse alone is still the record's).
std::vector<std::pair<std::string, std::string>> heldPulseFiles(const RefinePulse& pulse);

// Holds the pulse: keeps the points outside its window and splits the band
// there. Throws CommandError when the window leaves no point or band to match.
void holdPulse(RefinePulse& pulse, std::vector<analysis::MatchPoint>& points,
               const analysis::MatchBand& band);

// The pulse pulse.toml gives, as a wavelet of a record of `samples`
// samples at dt, when it lies within the record; none otherwise (a record
// cut short of the pulse's end): the pulse is then the one Baker's
// classification extracts from the seed.
std::optional<analysis::PulseWavelet> givenWavelet(const RefinePulse& pulse, double dt, size_t samples);

// The hold of a seed's pulse: the given one where it lies within the
// record, else the one extracted.
analysis::PulseHold pulseHold(const std::optional<analysis::PulseWavelet>& given,
                              std::span<const double> seed, double dt);

// The pulse of an acceleration record (cm/s2): fitted near the given
// wavelet (analysis::fitPulseNear), or as Baker's classification extracts
// it where none is given.
PulseMeasures measurePulse(std::span<const double> acc, double dt,
                           const std::optional<analysis::PulseWavelet>& given);

// The refinement weakened the pulse: the indicator was above Baker's
// threshold before and is not after.
bool pulseWeakened(const PulseMeasures& before, const PulseMeasures& after);

}  // namespace gmtool
