#include "gmtool/command.h"

#include <iostream>

#include "recordfiles/input_error.h"

namespace gmtool {

void reportError(const std::string& command, const std::string& message) {
  std::cerr << "gmtool " << command << ": " << message << '\n';
}

void Dispatcher::bind(CLI::App* command, std::function<int()> body) {
  command->callback([this, command, body = std::move(body)] {
    try {
      status_ = body();
    } catch (const CommandError& error) {
      reportError(command->get_name(), error.what());
      status_ = error.status;
    } catch (const recordfiles::InputError& error) {
      reportError(command->get_name(), error.what());
      status_ = kUsageError;
    } catch (const std::exception& error) {
      reportError(command->get_name(), error.what());
      status_ = kUsageError;
    }
  });
}

}  // namespace gmtool
