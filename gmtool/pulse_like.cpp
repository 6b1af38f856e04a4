// gmtool pulse-like: faultwave's velocity pulse superposed on every record of
// a background (a run folder's motions, or recorded-motion files), the way
// Mavroeidis and Papageorgiou (2003) synthesise near-fault motions
// (analysis/pulse_superposition.h); the pulse-like records are written in the
// background's form, with the pulse alone and Baker's indicator of each.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>

#include "analysis/measures.h"
#include "analysis/pulse_indicator.h"
#include "analysis/pulse_superposition.h"
#include "analysis/sampling.h"
#include "deckinspection/deck_load.h"
#include "faultwave/pulse_samples.h"
#include "gmtool/commands.h"
#include "gmtool/number_text.h"
#include "gmtool/output_folder.h"
#include "gmtool/pulse_file.h"
#include "recordfiles/accres.h"
#include "recordfiles/file_bytes.h"
#include "recordfiles/record_formats.h"
#include "recordfiles/recorded_motion.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDeckFile = "DATA", kAccresFile = "ACCRES";
constexpr std::string_view kTableFile = "pulse-like.csv";
constexpr int kTableDigits = 6;

struct PulseLikeOptions {
  std::optional<fs::path> dir;  // a run folder: DATA and ACCRES
  std::vector<fs::path> records;
  fs::path out;
  double amplitude = 0.0;  // cm/s
  std::optional<double> frequency, magnitude;
  double gamma = 0.0, phase = 0.0, arrival = 0.0;  // -, degrees, s
};

// The prevailing period of the pulse from the moment magnitude, s:
// log10 Tp = -2.9 + 0.5 Mw (Mavroeidis and Papageorgiou 2003, fitted to
// the pulses of recorded near-fault motions).
double periodForMagnitude(double mw) { return std::pow(10.0, -2.9 + 0.5 * mw); }

// The background: every record at one step, cm/s2, and how to write each back.
struct Background {
  std::vector<std::string> names;
  std::vector<std::vector<double>> acc;
  double dt = 0.0;
  recordfiles::AccelerationUnit unit{"cm/s2", 1.0};
  std::vector<recordfiles::RecordedMotion> files;  // empty for a run folder
};

Background runFolderBackground(const fs::path& dir) {
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir / kDeckFile);
  Background b;
  b.acc = recordfiles::readAccres(dir / kAccresFile, deck.samplesPerMotion, deck.motions);
  if (b.acc.empty()) throw CommandError(dir.string() + ": the deck writes no motions");
  b.dt = deck.problem->dt;
  for (size_t m = 0; m < b.acc.size(); ++m) b.names.push_back("motion " + std::to_string(m + 1));
  return b;
}

Background fileBackground(const std::vector<fs::path>& records) {
  Background b;
  for (const fs::path& file : records) {
    recordfiles::RecordedMotion motion = recordfiles::readRecordedMotion(file, {});
    if (b.files.empty()) {
      b.dt = motion.dt;
      b.unit = motion.unit;
    } else if (motion.dt != b.dt || motion.unit.name != b.unit.name) {
      throw CommandError(file.string() + ": step or units differ from " + records.front().string() +
                         "'s; one pulse serves records of one step and unit");
    }
    b.names.push_back(motion.name);
    b.acc.push_back(motion.samples);
    b.files.push_back(std::move(motion));
  }
  return b;
}

faultwave::PulseParameters pulseParameters(const PulseLikeOptions& o) {
  const double fp = o.frequency ? *o.frequency : 1.0 / periodForMagnitude(*o.magnitude);
  return {o.amplitude, fp, o.gamma, o.phase, o.arrival, 0.0};
}

// faultwave's accepted ranges, and a pulse the background can carry whole.
void requireUsablePulse(const faultwave::PulseParameters& p, const Background& b) {
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!finite(p.amp) || p.amp == 0.0) throw CommandError("--amplitude must be a non-zero number (cm/s)");
  if (!finite(p.fp) || !(p.fp > 0.0)) throw CommandError("the pulse frequency must be positive");
  if (!finite(p.gamma) || !(p.gamma > 1.0)) throw CommandError("--gamma must be above 1");
  if (!finite(p.nu)) throw CommandError("--phase must be a number (degrees)");
  if (!finite(p.tstart) || p.tstart < 0.0) throw CommandError("--arrival must be 0 s or later");
  const double tp = 1.0 / p.fp, td = p.gamma * tp;
  if (!(td / faultwave::kSampleInterval < faultwave::kMaxHistorySamples - 1))
    throw CommandError("a pulse of " + significant(td, kTableDigits) + " s is beyond faultwave's " +
                       significant((faultwave::kMaxHistorySamples - 2) * faultwave::kSampleInterval, 6) +
                       " s");
  const double duration = static_cast<double>(b.acc.front().size() - 1) * b.dt;
  if (tp < analysis::shortestResolvedPeriod(b.dt) || tp > duration)
    throw CommandError("a pulse period of " + significant(tp, kTableDigits) +
                       " s is outside the background's " +
                       significant(analysis::shortestResolvedPeriod(b.dt), kTableDigits) + " to " +
                       significant(duration, kTableDigits) + " s");
  if (p.tstart + td > duration)
    throw CommandError("the pulse (" + significant(p.tstart, kTableDigits) + " + " +
                       significant(td, kTableDigits) + " s) runs past the background's end at " +
                       significant(duration, kTableDigits) + " s");
}

struct SampledPulse {
  std::vector<double> acc, vel, disp;  // cm/s2, cm/s, cm; zero outside the pulse
};

// faultwave's pulse at every step of the background, from the arrival time.
SampledPulse samplePulseAt(const faultwave::PulseParameters& p, size_t samples, double dt) {
  const faultwave::PulseShape shape = faultwave::derivePulseShape(p);
  SampledPulse s{std::vector<double>(samples), std::vector<double>(samples), std::vector<double>(samples)};
  for (size_t i = 0; i < samples; ++i) {
    const double tau = static_cast<double>(i) * dt - p.tstart;
    if (tau < 0.0 || tau > shape.td) continue;
    const faultwave::PulseSample at = faultwave::pulseAt(p, shape, tau);
    s.acc[i] = at.acc;
    s.vel[i] = at.vel;
    s.disp[i] = at.disp;
  }
  return s;
}

std::string pulseCsv(const SampledPulse& s, double dt, const recordfiles::AccelerationUnit& unit) {
  const size_t decimals = recordfiles::shortestDecimals(dt);
  std::string csv = "time_s,acc,vel,disp\n";
  for (size_t i = 0; i < s.acc.size(); ++i)
    csv += recordfiles::fixedWithDecimals(static_cast<double>(i) * dt, decimals) + "," +
           recordfiles::formatSample(s.acc[i] / unit.cmS2) + "," +
           recordfiles::formatSample(s.vel[i] / unit.cmS2) + "," +
           recordfiles::formatSample(s.disp[i] / unit.cmS2) + "\n";
  return csv;
}

std::string tableRow(const std::string& name, const std::vector<double>& background,
                     const std::vector<double>& result, double dt) {
  const std::vector<double> velocity = analysis::integrateTrapezoid(result, dt);
  const analysis::PulseClassification c = analysis::classifyPulse(velocity, dt);
  const auto peak = [](const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
  };
  return name + "," + significant(c.pulsePgv, kTableDigits) + "," + significant(c.period, kTableDigits) +
         "," + significant(c.indicator, kTableDigits) + "," +
         significant(peak(analysis::integrateTrapezoid(background, dt)), kTableDigits) + "," +
         significant(c.pgv, kTableDigits) + "\n";
}

bool isPulseLikeFile(std::string_view name) {
  if (name == kDeckFile || name == kAccresFile || name == kPulseSamplesFile || name == kPulseParametersFile ||
      name == kTableFile)
    return true;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "at2" || extension == "txt" || extension == "csv" || extension == "dat";
}

// The output folder checks one input; the other records are checked here.
void requireRecordsOutside(const std::vector<fs::path>& records, const fs::path& out) {
  const fs::path folder = fs::weakly_canonical(fs::absolute(out));
  for (const fs::path& record : records) {
    const fs::path file = fs::weakly_canonical(fs::absolute(record));
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (end == folder.end())
      throw CommandError(out.string() + ": the output folder may not contain " + record.string());
  }
}

size_t writePulseLike(const PulseLikeOptions& o) {
  const Background b = o.dir ? runFolderBackground(*o.dir) : fileBackground(o.records);
  const faultwave::PulseParameters params = pulseParameters(o);
  requireUsablePulse(params, b);
  const SampledPulse pulse = samplePulseAt(params, b.acc.front().size(), b.dt);

  std::vector<std::vector<double>> results;
  std::string table = "record,pulse_pgv,pulse_period_s,indicator,background_pgv,result_pgv\n";
  for (size_t r = 0; r < b.acc.size(); ++r) {
    if (b.acc[r].size() != pulse.acc.size())
      throw CommandError(b.names[r] + ": " + std::to_string(b.acc[r].size()) + " samples, not " +
                         std::to_string(pulse.acc.size()) + " as the first record");
    results.push_back(analysis::superposePulse(b.acc[r], pulse.acc));
    table += tableRow(b.names[r], b.acc[r], results.back(), b.dt);
  }

  requireRecordsOutside(o.records, o.out);
  OutputFolder folder(o.out, o.dir ? *o.dir : o.records.front(), {"a pulse-like set", isPulseLikeFile});
  if (o.dir) {
    folder.write(std::string(kDeckFile), recordfiles::readFileBytes(*o.dir / kDeckFile));
    folder.write(std::string(kAccresFile), recordfiles::formatAccres(results));
  } else {
    for (size_t r = 0; r < b.files.size(); ++r) {
      recordfiles::RecordedMotion written = b.files[r];
      written.samples = results[r];
      if (written.name == kPulseSamplesFile || written.name == kPulseParametersFile ||
          written.name == kTableFile)
        throw CommandError(written.name +
                           ": a record may not take the name of a file pulse-like writes beside it");
      folder.write(written.name, recordfiles::formatRecordedMotion(written));
    }
  }
  folder.write(std::string(kPulseSamplesFile), pulseCsv(pulse, b.dt, b.unit));
  folder.write(std::string(kPulseParametersFile), formatPulseFile(params));
  folder.write(std::string(kTableFile), table);
  folder.commit();
  return results.size();
}

}  // namespace

void addPulseLikeCommand(CLI::App& app, Dispatcher& dispatch) {
  auto o = std::make_shared<PulseLikeOptions>();
  CLI::App* c = app.add_subcommand(
      "pulse-like", "Superpose faultwave's velocity pulse on every record of a background, in its own form");
  CLI::Option* dir = c->add_option("DIR", o->dir, "Run folder holding DATA and ACCRES (never modified)");
  c->add_option("--records", o->records, "AT2 or text records instead of a run folder")->excludes(dir);
  c->add_option("--out", o->out, "Output folder")->required();
  c->add_option("--amplitude", o->amplitude, "Pulse amplitude, cm/s")->required();
  CLI::Option* frequency = c->add_option("--frequency", o->frequency, "Prevailing frequency, Hz");
  c->add_option("--magnitude", o->magnitude,
                "Moment magnitude, giving the period by log10 Tp = -2.9 + 0.5 Mw")
      ->excludes(frequency);
  c->add_option("--gamma", o->gamma, "Oscillation parameter (above 1)")->required();
  c->add_option("--phase", o->phase, "Phase angle, degrees")->required();
  c->add_option("--arrival", o->arrival, "Time at which the pulse starts in the record, s")->required();
  dispatch.bind(c, [o] {
    if (!o->dir && o->records.empty()) throw CommandError("give a run folder DIR or --records FILE...");
    if (!o->frequency && !o->magnitude) throw CommandError("give --frequency or --magnitude");
    const size_t written = writePulseLike(*o);
    std::cout << written << (written == 1 ? " pulse-like record" : " pulse-like records") << " written to "
              << o->out.string() << '\n';
    return kSuccess;
  });
}

}  // namespace gmtool
