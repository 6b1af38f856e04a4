#include <unistd.h>

#include <iostream>
#include <thread>

#include "gmtool/commands.h"
#include "gmtool/program_location.h"
#include "gmtool/suite_command.h"
#include "gmtool/suite_plan.h"
#include "gmtool/suite_run.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

fs::path executable(const fs::path& program, const std::string& what) {
  std::error_code error;
  const fs::path absolute = fs::absolute(program, error);
  if (error || !isExecutableFile(absolute))
    throw CommandError(what + " " + program.string() + " is not an executable file");
  return absolute;
}

// The first groundsim in the folders beside gmtool.
fs::path groundsimBeside(const GmtoolLocation& self) {
  std::string looked;
  for (const fs::path& folder : self.folders) {
    const fs::path candidate = folder / "groundsim";
    if (isExecutableFile(candidate)) return candidate;
    looked += (looked.empty() ? "" : ", ") + folder.string();
  }
  throw CommandError("no executable groundsim beside gmtool (looked in " + looked +
                     "); name it with --groundsim");
}

size_t defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

void reportStop(const SuiteOutcome& outcome, std::ostream& err) {
  err << "gmtool suite: interrupted; the running processes were stopped\n";
  for (const DeckRun& run : outcome.runs)
    if (run.status == "stopped") err << "gmtool suite: incomplete: " << run.dir.string() << '\n';
  for (const DeckRun& run : outcome.runs)
    if (run.status == "not run") err << "gmtool suite: not started: " << run.dir.string() << '\n';
}

}  // namespace

int runSuiteCommand(const SuiteArguments& arguments, const GmtoolLocation& self, std::ostream& out,
                    std::ostream& err) {
  if (arguments.jobs && *arguments.jobs < 1) throw CommandError("--jobs must be at least 1");
  SuiteOptions options;
  options.jobs = arguments.jobs ? static_cast<size_t>(*arguments.jobs) : defaultJobs();
  options.report = arguments.report;
  options.terminal = arguments.terminal;
  options.groundsim =
      arguments.groundsim ? executable(*arguments.groundsim, "--groundsim") : groundsimBeside(self);
  if (options.report) options.gmtool = executable(self.executable, "gmtool");
  const Shard shard = arguments.shard ? parseShard(*arguments.shard) : Shard{};

  const SuitePlan plan = planSuite(arguments.dirs, shard, arguments.skipDone);
  for (const std::string& note : plan.notes) err << "gmtool suite: " << note << '\n';
  if (plan.decks.empty()) {
    err << "gmtool suite: nothing to run\n";
    return kSuccess;
  }
  const SuiteOutcome outcome = runSuite(plan, options, err);
  out << formatSuiteTable(outcome, options.report) << std::flush;
  if (outcome.interruption != 0) {
    reportStop(outcome, err);
    return kInterrupted;
  }
  for (const DeckRun& run : outcome.runs)
    if (!run.succeeded) return kProblemFound;
  return kSuccess;
}

void addSuiteCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand(
      "suite", "Run groundsim in each directory that holds a DATA, several at a time, and tabulate the runs");
  command->footer(std::string("Each run's standard output and error are kept in DIR/") + kRunLogName +
                  ". Exit status: 0 every run ended with 0, 1 a run did not, 2 usage error, " +
                  std::to_string(kInterrupted) + " interrupted (the incomplete directories are named).");
  auto arguments = std::make_shared<SuiteArguments>();
  command->add_option("DIR", arguments->dirs, "Directories, each run in place (its ACCRES is written there)")
      ->required();
  command->add_option(
      "--jobs,-j", arguments->jobs,
      "Runs at a time [default: the number of cores, here " + std::to_string(defaultJobs()) + "]");
  command->add_option(
      "--shard", arguments->shard,
      "K/N: only every N-th directory of the sorted list, starting at K (0-based) [default: all]");
  command->add_flag(
      "--report", arguments->report,
      "Also write each directory's report and show its suite-mean minimum ratio [default: off]");
  command->add_flag("--skip-done", arguments->skipDone,
                    "Skip directories whose ACCRES is complete and not older than DATA [default: off]");
  command->add_option(
      "--groundsim", arguments->groundsim,
      "The groundsim to run [default: the one beside gmtool: in the folder of the path gmtool "
      "was started by (a symlink's own folder), else in the folder of the file it resolves to]");
  dispatch.bind(command, [arguments] {
    arguments->terminal = isatty(STDERR_FILENO) == 1;
    return runSuiteCommand(*arguments, thisGmtool(), std::cout, std::cerr);
  });
}

}  // namespace gmtool
