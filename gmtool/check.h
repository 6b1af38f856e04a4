// gmtool check: explains a deck "DATA" record by record and field by field,
// warns about the traps of fixed-column input, and says how groundsim's run
// on it will end. The deck is read by groundsim's own code, in-process.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>

#include "deckinspection/deck_explain.h"

namespace gmtool {

struct CheckOptions {
  std::filesystem::path deck = "DATA";
  bool json = false;
};

// The explanation as text for a reader, or as one JSON object for scripts.
void writeCheckText(const deckinspection::DeckExplanation& e, const std::filesystem::path& deck,
                    std::ostream& out);
nlohmann::json checkJson(const deckinspection::DeckExplanation& e, const std::filesystem::path& deck);

// Explains the deck on out. kSuccess when groundsim completes and nothing
// looks like a trap, kProblemFound otherwise; an unreadable deck throws
// recordfiles::InputError.
int runCheck(const CheckOptions& options, std::ostream& out);

}  // namespace gmtool
