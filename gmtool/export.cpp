#include <algorithm>
#include <cctype>
#include <iostream>

#include "deckinspection/deck_load.h"
#include "deckinspection/deck_title.h"
#include "gmtool/commands.h"
#include "gmtool/export_records.h"
#include "gmtool/output_folder.h"
#include "recordfiles/acceleration_units.h"
#include "recordfiles/accres.h"
#include "recordfiles/record_formats.h"
#include "recordfiles/time_history.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

constexpr int kMinimumNameDigits = 2;  // motion_01 ... motion_99, then as many as the count needs
constexpr std::string_view kRecordPrefix = "motion_";
constexpr std::string_view kCompanionFormat = "json";
const std::vector<std::string> kFormats = {"at2", "csv", "txt"};
// What faultwave's accelerations are in when the user does not say: the pulse
// amplitude's velocity unit per second.
constexpr const char* kPulseUnits = "amplitude/s";

recordfiles::AccelerationUnit exportUnit(const std::optional<std::string>& units) {
  const std::string unitName = units.value_or("g");
  const auto unit = recordfiles::findAccelerationUnit(unitName);
  if (!unit) throw CommandError("unknown units \"" + unitName + "\"");
  return *unit;
}

std::vector<recordfiles::ExportRecord> deckRecords(const ExportOptions& options) {
  const recordfiles::AccelerationUnit unit = exportUnit(options.units);
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(options.dir / "DATA");
  const fs::path accres = options.dir / "ACCRES";
  const std::vector<recordfiles::Motion> motions =
      recordfiles::readAccres(accres, deck.samplesPerMotion, deck.motions);
  const std::string title = deckinspection::deckTitle(deck);
  std::vector<recordfiles::ExportRecord> records;
  for (size_t m = 0; m < motions.size(); ++m) {
    recordfiles::ExportRecord record;
    record.dt = deck.problem->dt;
    record.units = std::string(unit.name);
    record.source = "groundsim motion from " + accres.string();
    record.description = title + (title.empty() ? "" : ", ") + "motion " + std::to_string(m + 1) + " of " +
                         std::to_string(motions.size());
    for (double cmS2 : motions[m]) record.values.push_back(cmS2 / unit.cmS2);
    records.push_back(std::move(record));
  }
  return records;
}

// faultwave's acceleration is in the amplitude's velocity unit per second.
// Given that unit, the record is converted like every other export; without
// it the values stand as written, labelled with what they are in.
recordfiles::ExportRecord pulseRecord(const ExportOptions& options) {
  const fs::path& file = *options.from;
  recordfiles::TimeHistory history = recordfiles::readTimeHistory(file);
  recordfiles::ExportRecord record;
  record.dt = history.dt;
  record.source = "faultwave time history from " + file.string();
  record.description = "velocity pulse, acceleration column";
  if (!options.pulseUnits) {
    record.values = std::move(history.acceleration);
    record.units = options.units.value_or(kPulseUnits);
    return record;
  }
  const auto velocity = recordfiles::findVelocityUnit(*options.pulseUnits);
  if (!velocity) throw CommandError("unknown pulse units \"" + *options.pulseUnits + "\"");
  const recordfiles::AccelerationUnit unit = exportUnit(options.units);
  record.units = std::string(unit.name);
  record.description += ", amplitude in " + std::string(velocity->name);
  record.values.reserve(history.acceleration.size());
  for (double value : history.acceleration) record.values.push_back((value * velocity->cmS) / unit.cmS2);
  return record;
}

std::string formatRecord(const recordfiles::ExportRecord& record, const std::string& format) {
  if (format == "at2") return recordfiles::formatAt2(record);
  if (format == "csv") return recordfiles::formatCsv(record);
  if (format == "txt") return recordfiles::formatTxt(record);
  throw CommandError("unknown format \"" + format + "\"");
}

std::string recordName(size_t number, size_t count) {
  std::string digits = std::to_string(number);
  const size_t width = std::max<size_t>(kMinimumNameDigits, std::to_string(count).size());
  return std::string(kRecordPrefix) + std::string(width - digits.size(), '0') + digits;
}

// motion_<digits>.<format> or its companion motion_<digits>.json, in any
// format: an export in another format replaces an earlier one.
bool isExportFile(std::string_view name) {
  if (!name.starts_with(kRecordPrefix)) return false;
  name.remove_prefix(kRecordPrefix.size());
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos) return false;
  const std::string_view digits = name.substr(0, dot), extension = name.substr(dot + 1);
  return std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
         (extension == kCompanionFormat ||
          std::find(kFormats.begin(), kFormats.end(), extension) != kFormats.end());
}

std::vector<std::string> velocityUnitNames() {
  std::vector<std::string> names;
  for (const recordfiles::VelocityUnit& unit : recordfiles::kVelocityUnits) names.emplace_back(unit.name);
  return names;
}

}  // namespace

std::vector<fs::path> exportRecords(const ExportOptions& options) {
  const std::vector<recordfiles::ExportRecord> records =
      options.from ? std::vector{pulseRecord(options)} : deckRecords(options);
  OutputFolder folder(options.out.value_or(options.dir / "export"), options.from.value_or(options.dir),
                      {"an export", isExportFile});
  std::vector<fs::path> written;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string name = recordName(i + 1, records.size());
    const std::string file = name + "." + options.format;
    folder.write(file, formatRecord(records[i], options.format));
    folder.write(name + "." + std::string(kCompanionFormat),
                 recordfiles::formatCompanionJson(records[i], options.format));
    written.push_back(folder.path() / file);
  }
  folder.commit();
  return written;
}

void addExportCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand(
      "export", "Write each motion of ACCRES (or a faultwave RESTH.DAT) as a file analysis programs read");
  auto options = std::make_shared<ExportOptions>();
  command->add_option("DIR", options->dir, "Folder holding DATA and ACCRES")->capture_default_str();
  command->add_option("--format", options->format, "at2 (4 header lines, 5 values a line), csv or txt")
      ->check(CLI::IsMember(kFormats))
      ->capture_default_str();
  command
      ->add_option("--units", options->units,
                   "g (981.0 cm/s2), m/s2 or cm/s2 [default: g]; with --from and no --pulse-units, names "
                   "the units of the file's values, which are written unconverted [default: amplitude/s]")
      ->check(CLI::IsMember({"g", "m/s2", "cm/s2"}));
  command->add_option("--out", options->out, "Output folder [default: DIR/export]");
  CLI::Option* from = command->add_option(
      "--from", options->from, "Export the acceleration column of this faultwave time history instead");
  command
      ->add_option("--pulse-units", options->pulseUnits,
                   "With --from: the unit of the pulse amplitude (cm/s, m/s or in/s); the acceleration "
                   "is then converted to --units")
      ->check(CLI::IsMember(velocityUnitNames()))
      ->needs(from);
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
