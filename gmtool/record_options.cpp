#include "gmtool/record_options.h"

namespace gmtool {

void addRecordOptions(CLI::App& c, std::string_view verb, std::vector<std::filesystem::path>& records,
                      std::optional<std::string>& units, std::optional<double>& dt,
                      std::optional<std::filesystem::path>& target) {
  c.add_option("--records", records,
               "Recorded motions to " + std::string(verb) +
                   " instead of a run folder's: PEER AT2, time and acceleration columns, or one value a line "
                   "with --dt");
  c.add_option("--units", units, "Unit of records that do not state one: g, m/s2 or cm/s2");
  c.add_option("--dt", dt, "Time step of records of one value a line, in s");
  c.add_option("--target", target,
               "Target for --records: a table (CSV: period_s, psa_g or psv_cm_s, optionally a column per "
               "damping) or a problem file's [target] (PROBLEM.toml)");
}

}  // namespace gmtool
