// What every gmtool command shares: its exit statuses, its error, and how it
// is bound to the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>

namespace gmtool {

// Exit statuses of every command.
enum ExitStatus : int {
  kSuccess = 0,
  kProblemFound = 1,   // a check found a problem, a motion did not converge, a run failed
  kUsageError = 2,     // bad command line or unreadable input
  kInterrupted = 130,  // stopped by SIGINT or SIGTERM: 128 + SIGINT, as a shell reports it
};

// Ends a command with "gmtool <command>: <message>" on standard error.
struct CommandError : std::runtime_error {
  explicit CommandError(const std::string& message, int exitStatus = kUsageError)
      : std::runtime_error(message), status(exitStatus) {}
  int status;
};

// Holds the status of the command that ran.
class Dispatcher {
 public:
  // Runs body when the subcommand is chosen. A CommandError, or any other
  // exception, becomes its message on standard error and status 2.
  void bind(CLI::App* command, std::function<int()> body);
  int status() const { return status_; }

 private:
  int status_ = kSuccess;
};

// Prints "gmtool <command>: <message>" on standard error.
void reportError(const std::string& command, const std::string& message);

}  // namespace gmtool
