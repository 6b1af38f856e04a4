#include "gmtool/commands.h"

namespace gmtool {

void addDeckCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand("deck", "(not built yet)");
  dispatch.bind(command, []() -> int { throw CommandError("not built yet"); });
}

}  // namespace gmtool
