#include "gmtool/deck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "gmtool/commands.h"
#include "gmtool/deck_verify.h"
#include "problem/deck_plan.h"
#include "problem/deck_writer.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"
#include "recordfiles/atomic_write.h"

namespace gmtool {
namespace {

// A problem file is a page or two; anything far larger (a device, a stream
// without end) is refused rather than read into memory.
constexpr size_t kMaxProblemBytes = 16 << 20;

std::string readProblemText(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (std::filesystem::is_directory(status)) throw CommandError(file.string() + ": is a directory");
  // Opening a pipe waits for a writer that may never come.
  if (std::filesystem::is_fifo(status) || std::filesystem::is_socket(status))
    throw CommandError(file.string() + ": not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw CommandError(file.string() + ": " + std::strerror(errno));
  std::string text;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxProblemBytes)
      throw CommandError(file.string() + ": larger than 16 MiB, not a problem file");
  }
  if (in.bad()) throw CommandError(file.string() + ": " + std::strerror(errno));
  return text;
}

// "FILE:LINE: KEY: reason", or "FILE:LINE:COLUMN: reason" for the TOML syntax.
std::string located(const std::filesystem::path& file, const problem::Origin& origin,
                    const std::string& text) {
  std::string where = file.string();
  if (origin.line > 0) where += ":" + std::to_string(origin.line);
  if (origin.key.empty() && origin.column > 0) where += ":" + std::to_string(origin.column);
  return where + ": " + text;
}

}  // namespace

WrittenDeck deckFromProblem(const std::filesystem::path& problemFile) {
  const std::string text = readProblemText(problemFile);
  try {
    const problem::ProblemFile p = problem::parseProblem(text);
    problem::checkProblem(p);
    WrittenDeck written{problem::writeDeck(problem::planDeck(p)), {}};
    verifyDeck(written.bytes, p);
    for (const problem::ProblemWarning& w : problem::problemWarnings(p))
      written.warnings.push_back(located(problemFile, w.origin, w.origin.key + ": " + w.reason));
    return written;
  } catch (const problem::ProblemError& error) {
    throw CommandError(located(problemFile, error.origin, error.what()));
  }
}

int runDeck(const DeckRequest& request) {
  if (request.output != "-" && !request.force) {
    std::error_code error;
    if (std::filesystem::exists(request.output, error))
      throw CommandError(request.output + " exists; give --force to replace it");
  }
  const WrittenDeck deck = deckFromProblem(request.problemFile);
  if (request.output == "-") {
    std::cout << deck.bytes << std::flush;
    if (!std::cout) throw CommandError("cannot write the deck to standard output");
  } else {
    recordfiles::writeFileAtomically(request.output, deck.bytes);
  }
  for (const std::string& warning : deck.warnings) std::cerr << "gmtool deck: warning: " << warning << '\n';
  return kSuccess;
}

void addDeckCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand(
      "deck",
      "Write a fixed-column groundsim deck from a readable TOML problem file (see docs/problem-toml.md).");
  auto request = std::make_shared<DeckRequest>();
  command->add_option("PROBLEM", request->problemFile, "The problem file (TOML)")->required();
  command->add_option("-o,--output", request->output, "The deck to write; - for standard output")
      ->capture_default_str();
  command->add_flag("--force", request->force, "Replace the output if it exists (default: refuse)");
  dispatch.bind(command, [request] { return runDeck(*request); });
}

}  // namespace gmtool
