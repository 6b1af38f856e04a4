#include "reportdata/code_request.h"

#include <algorithm>
#include <stdexcept>

namespace reportdata {

bool needsPsd(std::span<const std::string> codes) {
  return std::any_of(codes.begin(), codes.end(),
                     [](const std::string& c) { return c == "srp3.7.1" || c == "asce4-16"; });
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
