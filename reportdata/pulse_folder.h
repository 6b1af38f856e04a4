// What `gmtool pulse-like` leaves beside a run's records: the pulse alone
// (pulse.csv) and each record's pulse figures (pulse-like.csv), read back
// with the spectra of the pulse and of each record's background, the record
// less the pulse.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace reportdata {

// One row of pulse-like.csv: PGVs in cm/s, Baker's (2007) indicator.
struct PulseRow {
  std::string record;
  double pulsePgv = 0.0, pulsePeriod = 0.0, indicator = 0.0, backgroundPgv = 0.0, resultPgv = 0.0;
};

// Above this indicator Baker (2007, BSSA 97(5)) calls a record pulse-like.
constexpr double kPulseLikeIndicator = 0.85;

struct PulseFolder {
  std::vector<double> acceleration, velocity;    // the pulse alone, cm/s2 and cm/s, at the records' step
  std::vector<double> psa;                       // the pulse's spectrum, g, at the report's periods
  std::vector<std::vector<double>> backgrounds;  // PSA, g, of each record less the pulse
  std::vector<PulseRow> rows;                    // in the records' order
};

// The run's motions (cm/s2, step dt), the report's periods and damping.
struct PulseContext {
  const std::vector<std::span<const double>>& motions;
  double dt;
  std::span<const double> periods;
  double damping;
};

// nullopt when dir holds neither file. Throws recordfiles::InputError
// naming the file (and the line) when only one is there, a line is not
// numbers, or the counts of samples or records differ from the run's.
std::optional<PulseFolder> readPulseFolder(const std::filesystem::path& dir, const PulseContext& run);

}  // namespace reportdata
