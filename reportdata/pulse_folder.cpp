#include "reportdata/pulse_folder.h"

#include "recordfiles/decimal_text.h"
#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"
#include "recordfiles/text_lines.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPulseFile = "pulse.csv";
constexpr const char* kTableFile = "pulse-like.csv";
constexpr size_t kPulseColumns = 4;  // time_s,acc,vel,disp
constexpr size_t kTableNumbers = 5;  // after the record's name

// The data lines of a CSV file, its header skipped.
std::vector<recordfiles::TextLine> dataLines(const std::string& bytes) {
  std::vector<recordfiles::TextLine> lines =
      recordfiles::splitLines(recordfiles::withoutByteOrderMark(bytes));
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

std::vector<double> numbers(const std::string& file, const recordfiles::TextLine& line,
                            std::span<const std::string_view> fields) {
  std::vector<double> values;
  for (std::string_view f : fields) {
    const std::optional<double> v = recordfiles::parseFiniteDecimal(recordfiles::trimmed(f));
    if (!v)
      throw recordfiles::InputError(recordfiles::lineWhere(file, line.number) + "\"" + std::string(f) +
                                    "\" is not a finite number");
    values.push_back(*v);
  }
  return values;
}

std::vector<std::string_view> commaFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

void readPulse(const fs::path& path, size_t samples, PulseFolder& out) {
  const std::string file = path.string(), bytes = recordfiles::readFileBytes(path);
  const std::vector<recordfiles::TextLine> lines = dataLines(bytes);
  if (lines.size() != samples)
    throw recordfiles::InputError(file + ": " + std::to_string(lines.size()) + " samples of the pulse, not " +
                                  std::to_string(samples) + " as the run's motions");
  for (const recordfiles::TextLine& line : lines) {
    const std::vector<std::string_view> fields = commaFields(line.text);
    if (fields.size() != kPulseColumns)
      throw recordfiles::InputError(recordfiles::lineWhere(file, line.number) + "not time_s,acc,vel,disp");
    const std::vector<double> v = numbers(file, line, fields);
    out.acceleration.push_back(v[1]);
    out.velocity.push_back(v[2]);
  }
}

void readTable(const fs::path& path, size_t records, PulseFolder& out) {
  const std::string file = path.string(), bytes = recordfiles::readFileBytes(path);
  const std::vector<recordfiles::TextLine> lines = dataLines(bytes);
  if (lines.size() != records)
    throw recordfiles::InputError(file + ": rows for " + std::to_string(lines.size()) + " of the run's " +
                                  std::to_string(records) + " records");
  for (const recordfiles::TextLine& line : lines) {
    // The record's name comes first and may hold commas; its figures are the last five fields.
    const std::vector<std::string_view> fields = commaFields(line.text);
    if (fields.size() < kTableNumbers + 1)
      throw recordfiles::InputError(
          recordfiles::lineWhere(file, line.number) +
          "not record,pulse_pgv,pulse_period_s,indicator,background_pgv,result_pgv");
    const std::span<const std::string_view> figures(fields.end() - kTableNumbers, fields.end());
    const std::vector<double> v = numbers(file, line, figures);
    const std::string_view text = line.text;
    const size_t nameEnd = static_cast<size_t>(figures.front().data() - text.data()) - 1;
    out.rows.push_back({std::string(text.substr(0, nameEnd)), v[0], v[1], v[2], v[3], v[4]});
  }
}

}  // namespace

std::optional<PulseFolder> readPulseFolder(const fs::path& dir, const PulseContext& run) {
  const bool pulse = fs::exists(dir / kPulseFile), table = fs::exists(dir / kTableFile);
  if (!pulse && !table) return std::nullopt;
  if (!pulse || !table)
    throw recordfiles::InputError((dir / (pulse ? kTableFile : kPulseFile)).string() + ": missing beside " +
                                  (pulse ? kPulseFile : kTableFile) + "; gmtool pulse-like writes both");
  PulseFolder out;
  const size_t samples = run.motions.empty() ? 0 : run.motions.front().size();
  readPulse(dir / kPulseFile, samples, out);
  readTable(dir / kTableFile, run.motions.size(), out);
  out.psa = psaSpectrum(out.acceleration, run.dt, run.periods, run.damping);
  for (std::span<const double> motion : run.motions) {
    std::vector<double> background(motion.size());
    for (size_t i = 0; i < motion.size(); ++i) background[i] = motion[i] - out.acceleration[i];
    out.backgrounds.push_back(psaSpectrum(background, run.dt, run.periods, run.damping));
  }
  return out;
}

}  // namespace reportdata
