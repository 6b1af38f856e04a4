// The design codes a report is asked to judge its suite by, with their
// parameters, and the checks they make of it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "reportdata/code_checks.h"

namespace reportdata {

// The codes' names as asked for on the command line and shown in `code`.
inline constexpr const char* kCodeNames[] = {"ec8", "asce7-22", "srp3.7.1", "asce4-16"};

struct CodeRequest {
  std::vector<std::string> codes;  // in the order asked, each once; empty: the generic checks
  Ec8Rules ec8;                    // t1 and agS as the report sets them
  Asce7Rules asce7;
  NuclearRules srp = srpRules();
  NuclearRules asce4 = asce4Rules();
};

// True when one of `codes` has a density rule (srp3.7.1, asce4-16).
bool needsPsd(std::span<const std::string> codes);

// The rules whose grid (nuclearGrid) the record-by-record codes judge the
// spectra on: srp3.7.1's when asked, else asce4-16's; none when neither is.
const NuclearRules* nuclearRulesAsked(const CodeRequest& request);

// Every asked code's checks, code after code. Throws std::invalid_argument
// for an unknown code, and as the code's own checks do.
std::vector<CodeCheck> requestedChecks(const SuiteFacts& facts, const CodeRequest& request);

}  // namespace reportdata
