#include "reportdata/code_request.h"

#include <algorithm>
#include <stdexcept>

namespace reportdata {

bool needsPsd(std::span<const std::string> codes) {
  return std::any_of(codes.begin(), codes.end(),
                     [](const std::string& c) { return c == "srp3.7.1" || c == "asce4-16"; });
}

const NuclearRules* nuclearRulesAsked(const CodeRequest& request) {
  const auto asked = [&](const char* code) {
    return std::find(request.codes.begin(), request.codes.end(), code) != request.codes.end();
  };
  if (asked("srp3.7.1")) return &request.srp;
  if (asked("asce4-16")) return &request.asce4;
  return nullptr;
}

std::vector<CodeCheck> requestedChecks(const SuiteFacts& facts, const CodeRequest& request) {
  std::vector<CodeCheck> out;
  for (const std::string& code : request.codes) {
    std::vector<CodeCheck> checks;
    if (code == "ec8")
      checks = ec8Checks(facts, request.ec8);
    else if (code == "asce7-22")
      checks = asce7Checks(facts, request.asce7);
    else if (code == "srp3.7.1")
      checks = srpChecks(facts, request.srp);
    else if (code == "asce4-16")
      checks = asce4Checks(facts, request.asce4);
    else
      throw std::invalid_argument("unknown code \"" + code + "\"");
    out.insert(out.end(), std::make_move_iterator(checks.begin()), std::make_move_iterator(checks.end()));
  }
  return out;
}

}  // namespace reportdata
