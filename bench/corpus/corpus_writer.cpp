#include "corpus_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "corpus_index.h"
#include "deckinspection/deck_load.h"
#include "groundsim/driver.h"
#include "problem/deck_plan.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"
#include "recordfiles/accres.h"
#include "recordfiles/recorded_motion.h"
#include "runtime/run_end.h"

namespace corpus {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string valueLines(const std::vector<double>& acc) {
  std::string s;
  std::array<char, 32> b{};
  for (double a : acc) {
    s.append(b.data(), std::to_chars(b.data(), b.data() + b.size(), a).ptr);
    s += '\n';
  }
  return s;
}

// groundsim's first `count` motions of the deck in `folder`, run in-process there.
std::vector<std::vector<double>> groundsimMotions(const fs::path& folder, int count) {
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(folder / "DATA");
  const fs::path saved = fs::current_path();
  fs::current_path(folder);
  int status = -1;
  try {
    groundsim::runGroundsim();
  } catch (const runtime::RunEnd& end) {
    status = end.status;
  }
  fs::current_path(saved);
  if (status != 0)
    throw std::runtime_error(folder.string() + ": groundsim ended with status " + std::to_string(status));
  std::vector<std::vector<double>> acc =
      recordfiles::readAccres(folder / "ACCRES", deck.samplesPerMotion, count);
  fs::remove(folder / "ACCRES");
  return acc;
}

size_t samplesOf(double duration, double dt) {
  return static_cast<size_t>(std::floor(duration / dt + 1e-9)) + 1;
}

}  // namespace

std::vector<double> resampled(const std::vector<double>& acc, double from, double to, size_t samples) {
  std::vector<double> out(samples, 0.0);
  if (from >= to) {
    const size_t k = static_cast<size_t>(std::lround(from / to));
    for (size_t i = 0; i < samples && i / k < acc.size(); ++i) {
      const size_t j = i / k;
      const double next = j + 1 < acc.size() ? acc[j + 1] : 0.0;
      out[i] = acc[j] + (next - acc[j]) * static_cast<double>(i % k) / static_cast<double>(k);
    }
  } else {
    const size_t k = static_cast<size_t>(std::lround(to / from));
    for (size_t i = 0; i < samples && i * k < acc.size(); ++i) out[i] = acc[i * k];
  }
  return out;
}

void writeCorpus(const fs::path& dir, const std::vector<CorpusProblem>& problems,
                 const fs::path& elCentroAt2) {
  fs::create_directories(dir);
  const recordfiles::RecordedMotion elCentro = recordfiles::readRecordedMotion(elCentroAt2, {});
  for (const CorpusProblem& c : problems) {
    const fs::path folder = dir / problemFolder(c.id);
    fs::remove_all(folder);
    fs::create_directories(folder);
    writeFile(folder / "problem.toml", c.problemToml);
    const problem::ProblemFile p = problem::parseProblem(c.problemToml);
    problem::checkProblem(p);
    writeFile(folder / "DATA", problem::writeDeck(problem::planDeck(p)));
    const size_t samples = samplesOf(c.duration, c.dt);
    if (c.seed == SeedSource::elCentro) {
      writeFile(folder / kSeedFile, valueLines(resampled(elCentro.samples, elCentro.dt, c.dt, samples)));
      continue;
    }
    const std::vector<std::vector<double>> motions = groundsimMotions(folder, c.components);
    for (size_t m = 0; m < motions.size(); ++m) {
      std::vector<double> seed = resampled(motions[m], c.deckDt, c.dt, samples);
      for (double& a : seed) a *= c.seedFactor;
      writeFile(folder / (m == 0 ? kSeedFile : kSecondSeedFile), valueLines(seed));
    }
  }
  writeFile(dir / indexFileOf(problems.empty() ? 1 : problems.front().components), indexText(problems));
}

}  // namespace corpus
