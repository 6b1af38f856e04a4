// The command-line options by which refine and report take recorded motions
// instead of a run folder's, declared once so both read and explain them alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gmtool/command.h"

namespace gmtool {

// --records, --units, --dt and --target on `c`, in that order; `verb` says
// what the command does to the records ("refine", "report").
void addRecordOptions(CLI::App& c, std::string_view verb, std::vector<std::filesystem::path>& records,
                      std::optional<std::string>& units, std::optional<double>& dt,
                      std::optional<std::filesystem::path>& target);

}  // namespace gmtool
