#include "gmtool/commands.h"

namespace gmtool {

void addReportCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand("report", "(not built yet)");
  dispatch.bind(command, []() -> int { throw CommandError("not built yet"); });
}

}  // namespace gmtool
