#include "gmtool/suite_run.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gmtool/command.h"
#include "gmtool/process_pool.h"
#include "gmtool/suite_progress.h"
#include "recordfiles/file_bytes.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

constexpr auto kTick = std::chrono::milliseconds(100);
constexpr auto kStopGrace = std::chrono::milliseconds(2000);  // then SIGKILL
constexpr size_t kMessageLimit = 200;                         // characters of a first line shown

enum class Stage : size_t { simulate = 0, report = 1 };

size_t tagOf(size_t run, Stage stage) { return run * 2 + static_cast<size_t>(stage); }
size_t runOf(size_t tag) { return tag / 2; }
Stage stageOf(size_t tag) { return static_cast<Stage>(tag % 2); }

// A file for a report's JSON, outside every run directory; removed with it.
class TemporaryFile {
 public:
  TemporaryFile() {
    std::string pattern = (fs::temp_directory_path() / "gmtool-suite-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw CommandError("cannot create a temporary file in " + fs::temp_directory_path().string());
    close(fd);
    path_ = pattern;
  }
  ~TemporaryFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string firstLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') != std::string::npos) break;
  }
  if (line.size() > kMessageLimit) line = line.substr(0, kMessageLimit) + "...";
  return line;
}

std::string motionsWritten(const SuiteDeck& deck) {
  if (!deck.deckReadable || deck.samplesPerMotion <= 0) return "-";
  const size_t written = accresLines(deck.canonical) / static_cast<size_t>(deck.samplesPerMotion);
  return std::to_string(written) + "/" + std::to_string(deck.motions);
}

void recordSimulation(DeckRun& run, const SuiteDeck& deck, const ChildEnd& end) {
  run.seconds = end.seconds;
  if (!end.startError.empty()) {
    run.status = "cannot start";
    run.message = end.startError;
    return;
  }
  run.complete = true;
  run.succeeded = end.status == 0;
  run.status = end.signal != 0 ? "signal " + std::to_string(end.signal) : std::to_string(end.status);
  run.message = firstLine(deck.canonical / kRunLogName);
  run.motions = motionsWritten(deck);
}

// A run the suite ended: what it wrote so far stays, but it is not a result.
void markStopped(DeckRun& run) {
  run.status = "stopped";
  run.complete = false;
  run.succeeded = false;
}

std::optional<double> meanRatioMin(const fs::path& reportJson) {
  std::string text;
  try {
    text = recordfiles::readFileBytes(reportJson);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const nlohmann::json summary = nlohmann::json::parse(text, nullptr, false);
  if (!summary.is_object()) return std::nullopt;
  const auto value = summary.find("mean_ratio_min");
  if (value == summary.end() || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

ChildCommand simulation(const SuiteDeck& deck, const SuiteOptions& options) {
  return {{options.groundsim.string()}, deck.canonical, deck.canonical / kRunLogName, {}};
}

// One thread each: the suite already runs as many reports as it has jobs.
ChildCommand report(const SuiteDeck& deck, const SuiteOptions& options, const fs::path& json) {
  return {{options.gmtool.string(), "report", deck.canonical.string(), "--json", "--jobs", "1"},
          deck.canonical,
          json,
          "/dev/null"};
}

// One suite's runs: a queue of stages, the pool that runs them, the rows.
class SuiteRunner {
 public:
  SuiteRunner(const SuitePlan& plan, const SuiteOptions& options, std::ostream& progress)
      : plan_(plan),
        options_(options),
        reportJson_(plan.decks.size()),
        bar_(progress, plan.decks.size(), options.terminal),
        pool_(options.jobs) {
    for (size_t i = 0; i < plan.decks.size(); ++i) {
      DeckRun run;
      run.dir = plan.decks[i].dir;
      outcome_.runs.push_back(run);
      queue_.push_back(tagOf(i, Stage::simulate));
    }
  }

  SuiteOutcome run() {
    while (!queue_.empty() || !pool_.empty()) {
      fillPool();
      for (const ChildEnd& end : pool_.wait(kTick)) collect(end);
      bar_.tick();
      if (pool_.interruption() != 0) {
        stop(pool_.interruption());
        break;
      }
    }
    bar_.finish();
    return outcome_;
  }

 private:
  void fillPool() {
    while (!pool_.full() && !queue_.empty()) {
      const size_t tag = queue_.front(), i = runOf(tag);
      queue_.pop_front();
      if (stageOf(tag) == Stage::simulate) {
        pool_.start(tag, simulation(plan_.decks[i], options_));
      } else {
        reportJson_[i] = std::make_unique<TemporaryFile>();
        pool_.start(tag, report(plan_.decks[i], options_, reportJson_[i]->path()));
      }
    }
  }

  void collect(const ChildEnd& end) {
    const size_t i = runOf(end.tag);
    DeckRun& run = outcome_.runs[i];
    if (stageOf(end.tag) == Stage::simulate) {
      recordSimulation(run, plan_.decks[i], end);
      if (run.succeeded && options_.report) {
        queue_.push_front(tagOf(i, Stage::report));  // first, so that each directory is finished soon
        return;
      }
    } else {
      run.meanRatioMin = meanRatioMin(reportJson_[i]->path());
      reportJson_[i].reset();
    }
    bar_.ended(run);
  }

  // Runs that end on their own meanwhile keep their result; a report stopped
  // leaves its run complete.
  void stop(int signal) {
    outcome_.interruption = signal;
    for (const ChildEnd& end : pool_.stopAll(signal, kStopGrace)) {
      if (stageOf(end.tag) != Stage::simulate) continue;
      const size_t i = runOf(end.tag);
      recordSimulation(outcome_.runs[i], plan_.decks[i], end);
      if (end.signal == signal || end.signal == SIGKILL) markStopped(outcome_.runs[i]);
    }
  }

  const SuitePlan& plan_;
  const SuiteOptions& options_;
  SuiteOutcome outcome_;
  std::deque<size_t> queue_;  // tags of the stages still to start
  std::vector<std::unique_ptr<TemporaryFile>> reportJson_;
  SuiteProgress bar_;
  ProcessPool pool_;
};

}  // namespace

SuiteOutcome runSuite(const SuitePlan& plan, const SuiteOptions& options, std::ostream& progress) {
  return SuiteRunner(plan, options, progress).run();
}

std::string formatSuiteTable(const SuiteOutcome& outcome, bool withReport) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header{"directory", "status", "motions", "time_s"};
  if (withReport) header.push_back("mean_ratio_min");
  header.push_back("message");
  rows.push_back(header);
  for (const DeckRun& run : outcome.runs) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, run.seconds, std::chars_format::fixed, 2);
    std::vector<std::string> row{run.dir.string(), run.status, run.motions, std::string(buffer, end.ptr)};
    if (withReport) {
      std::string ratio = "-";
      if (run.meanRatioMin) {
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, *run.meanRatioMin, std::chars_format::fixed, 3);
        ratio.assign(buffer, written.ptr);
      }
      row.push_back(ratio);
    }
    row.push_back(run.message);
    rows.push_back(row);
  }
  std::vector<size_t> widths(header.size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  std::ostringstream table;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    table << line << '\n';
  }
  return table.str();
}

}  // namespace gmtool
