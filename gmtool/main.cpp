// gmtool: the companion tool of groundsim and faultwave.
#include <iostream>
#include <string>
#include <string_view>

#include "gmtool/commands.h"

namespace {

// The subcommand named on the command line, for error messages of the parser.
std::string chosenCommand(CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.empty() && arg.front() == '-') continue;
    for (const CLI::App* command : app.get_subcommands({}))
      if (command->get_name() == arg) return std::string(arg);
    break;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Companion tool of groundsim and faultwave: decks, reports, exports, refinement, suites.",
               "gmtool"};
  app.set_version_flag("--version", std::string("gmtool ") + GM_VERSION);
  app.require_subcommand(1, 1);
  gmtool::Dispatcher dispatch;
  gmtool::addDeckCommand(app, dispatch);
  gmtool::addCheckCommand(app, dispatch);
  gmtool::addReportCommand(app, dispatch);
  gmtool::addExportCommand(app, dispatch);
  gmtool::addSuiteCommand(app, dispatch);
  gmtool::addRefineCommand(app, dispatch);
  gmtool::addPulseLikeCommand(app, dispatch);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    const std::string command = chosenCommand(app, argc, argv);
    std::cerr << "gmtool" << (command.empty() ? "" : " " + command) << ": " << error.what() << '\n'
              << "Run with --help for more information.\n";
    return gmtool::kUsageError;
  }
  return dispatch.status();
}
