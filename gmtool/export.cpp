#include <iostream>

#include "gmtool/commands.h"
#include "gmtool/export_records.h"
#include "runfiles/acceleration_units.h"
#include "runfiles/accres.h"
#include "runfiles/atomic_write.h"
#include "runfiles/deck_load.h"
#include "runfiles/deck_title.h"
#include "runfiles/record_formats.h"
#include "runfiles/time_history.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

constexpr int kMinimumNameDigits = 2;  // motion_01 ... motion_99, then as many as the count needs
// What faultwave's accelerations are in when the user does not say: the pulse
// amplitude's velocity unit per second.
constexpr const char* kPulseUnits = "amplitude/s";

std::vector<runfiles::ExportRecord> deckRecords(const ExportOptions& options) {
  const std::string unitName = options.units.value_or("g");
  const auto unit = runfiles::findAccelerationUnit(unitName);
  if (!unit) throw CommandError("unknown units \"" + unitName + "\"");
  const runfiles::LoadedDeck deck = runfiles::loadDeck(options.dir / "DATA");
  const fs::path accres = options.dir / "ACCRES";
  const std::vector<runfiles::Motion> motions =
      runfiles::readAccres(accres, deck.samplesPerMotion, deck.motions);
  const std::string title = runfiles::deckTitle(deck);
  std::vector<runfiles::ExportRecord> records;
  for (size_t m = 0; m < motions.size(); ++m) {
    runfiles::ExportRecord record;
    record.dt = deck.problem->dt;
    record.units = std::string(unit->name);
    record.source = "groundsim motion from " + accres.string();
    record.description = title + (title.empty() ? "" : ", ") + "motion " + std::to_string(m + 1) + " of " +
                         std::to_string(motions.size());
    for (double cmS2 : motions[m]) record.values.push_back(cmS2 / unit->cmS2);
    records.push_back(std::move(record));
  }
  return records;
}

runfiles::ExportRecord pulseRecord(const fs::path& file, const std::optional<std::string>& units) {
  runfiles::TimeHistory history = runfiles::readTimeHistory(file);
  runfiles::ExportRecord record;
  record.values = std::move(history.acceleration);
  record.dt = history.dt;
  record.units = units.value_or(kPulseUnits);
  record.source = "faultwave time history from " + file.string();
  record.description = "velocity pulse, acceleration column";
  return record;
}

std::string formatRecord(const runfiles::ExportRecord& record, const std::string& format) {
  if (format == "at2") return runfiles::formatAt2(record);
  if (format == "csv") return runfiles::formatCsv(record);
  if (format == "txt") return runfiles::formatTxt(record);
  throw CommandError("unknown format \"" + format + "\"");
}

std::string recordName(size_t number, size_t count) {
  std::string digits = std::to_string(number);
  const size_t width = std::max<size_t>(kMinimumNameDigits, std::to_string(count).size());
  return "motion_" + std::string(width - digits.size(), '0') + digits;
}

}  // namespace

std::vector<fs::path> exportRecords(const ExportOptions& options) {
  const std::vector<runfiles::ExportRecord> records =
      options.from ? std::vector{pulseRecord(*options.from, options.units)} : deckRecords(options);
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string name = recordName(i + 1, records.size());
    files.emplace_back(name + "." + options.format, formatRecord(records[i], options.format));
    files.emplace_back(name + ".json", runfiles::formatCompanionJson(records[i], options.format));
  }
  if (files.empty()) return {};
  const fs::path out = options.out.value_or(options.dir / "export");
  std::error_code error;
  fs::create_directories(out, error);
  if (error) throw CommandError(out.string() + ": " + error.message());
  std::vector<fs::path> written;
  for (const auto& [name, bytes] : files) {
    runfiles::writeFileAtomically(out / name, bytes);
    if (!name.ends_with(".json")) written.push_back(out / name);
  }
  return written;
}

void addExportCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand(
      "export", "Write each motion of ACCRES (or a faultwave RESTH.DAT) as a file analysis programs read");
  auto options = std::make_shared<ExportOptions>();
  command->add_option("DIR", options->dir, "Folder holding DATA and ACCRES")->capture_default_str();
  command->add_option("--format", options->format, "at2 (4 header lines, 5 values a line), csv or txt")
      ->check(CLI::IsMember({"at2", "csv", "txt"}))
      ->capture_default_str();
  command
      ->add_option("--units", options->units,
                   "g (981.0 cm/s2), m/s2 or cm/s2 [default: g]; with --from, names the units of the "
                   "file's values, which are written unconverted [default: amplitude/s]")
      ->check(CLI::IsMember({"g", "m/s2", "cm/s2"}));
  command->add_option("--out", options->out, "Output folder [default: DIR/export]");
  command->add_option("--from", options->from,
                      "Export the acceleration column of this faultwave time history instead");
  dispatch.bind(command, [options] {
    const std::vector<fs::path> written = exportRecords(*options);
    if (written.empty())
      std::cout << "no motions to export\n";
    else
      std::cout << written.size() << (written.size() == 1 ? " record" : " records") << " written to "
                << written.front().parent_path().string() << '\n';
    return kSuccess;
  });
}

}  // namespace gmtool
