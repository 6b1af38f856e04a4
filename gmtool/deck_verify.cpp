#include "gmtool/deck_verify.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "problem/field_text.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"
#include "recordfiles/input_error.h"

namespace gmtool {

using problem::Origin;
using problem::ProblemError;
using problem::ProblemFile;
namespace {

// A private directory under the system's temporary folder, removed with its contents.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gmtool-deck-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw ProblemError({"deck", 0, 0},
                         std::string("cannot make a temporary folder: ") + std::strerror(errno));
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

Origin longestPeriodOrigin(const problem::GridSection& grid) {
  return grid.listed ? grid.periods.back().origin : grid.last.origin;
}

std::string derivedDensityHint(const ProblemFile& p) {
  const double level = p.envelope.level ? p.envelope.level->value : 0.0;
  const double stationary = (p.motion.duration.value + level) / 2.0;
  return "the density derived from the target is undefined at the longest period " +
         problem::shown(problem::gridSpan(p.grid).longest) +
         " s: the motion's stationary part, (duration + level) / 2 = " + problem::shownRounded(stationary) +
         " s, must hold a few of its cycles; lengthen motion.duration or envelope.level, "
         "or end the grid at a shorter period";
}

}  // namespace

deckinspection::LoadedDeck verifyDeck(std::string_view bytes, const ProblemFile& problem) {
  const TemporaryDirectory dir;
  const std::filesystem::path data = dir.path() / "DATA";
  {
    std::ofstream out(data, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw ProblemError({"deck", 0, 0}, "cannot write a temporary copy of the deck");
  }
  deckinspection::LoadedDeck loaded;
  try {
    loaded = deckinspection::loadDeck(data);
  } catch (const recordfiles::InputError& error) {
    std::string message = error.what();
    const std::string prefix = data.string() + ": ";
    if (message.starts_with(prefix)) message.erase(0, prefix.size());
    if (problem.density.source != problem::DensitySource::derived)
      throw ProblemError({"deck", 0, 0}, "the deck written from this file would not complete: " + message);
    throw ProblemError(longestPeriodOrigin(problem.grid), derivedDensityHint(problem) + " (" + message + ")");
  }
  const int motions = problem.motion.count.value;
  if (loaded.abandonedProblems != 0 || loaded.motions != motions)
    throw ProblemError({"deck", 0, 0}, "the deck written from this file would not write its " +
                                           std::to_string(motions) + " motions");
  return loaded;
}

}  // namespace gmtool
