// gmtool export: the motions of "ACCRES", or the acceleration of a faultwave
// time history, as one file per record in a layout analysis programs read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gmtool {

struct ExportOptions {
  std::filesystem::path dir = ".";            // holds "DATA" and "ACCRES"
  std::string format = "at2";                 // at2, csv or txt
  std::optional<std::string> units;           // g, m/s2 or cm/s2; default g
  std::optional<std::string> pulseUnits;      // with from: cm/s, m/s or in/s, the pulse amplitude's unit
  std::optional<std::filesystem::path> out;   // default dir/export
  std::optional<std::filesystem::path> from;  // a "RESTH.DAT" to export instead
};

// Replaces the output folder with motion_01.<format> and motion_01.json, ...
// (gmtool/output_folder.h) and returns the record files written; with no
// motions, the folder is left empty.
std::vector<std::filesystem::path> exportRecords(const ExportOptions& options);

}  // namespace gmtool
