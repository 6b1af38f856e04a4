// The subcommands of gmtool, one file each.
#pragma once

#include "gmtool/command.h"

namespace gmtool {

void addDeckCommand(CLI::App& app, Dispatcher& dispatch);       // deck.cpp: problem file -> "DATA"
void addCheckCommand(CLI::App& app, Dispatcher& dispatch);      // check.cpp: explains a deck
void addReportCommand(CLI::App& app, Dispatcher& dispatch);     // report.cpp: spectra, measures, page
void addExportCommand(CLI::App& app, Dispatcher& dispatch);     // export.cpp: records for analysis programs
void addSuiteCommand(CLI::App& app, Dispatcher& dispatch);      // suite.cpp: many decks, all cores
void addRefineCommand(CLI::App& app, Dispatcher& dispatch);     // refine.cpp: every record within tolerance
void addPulseLikeCommand(CLI::App& app, Dispatcher& dispatch);  // pulse_like.cpp: a pulse on a background

}  // namespace gmtool
