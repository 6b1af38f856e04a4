// The expected first line of a fatal end, built from its parts as the tests
// spell them: the message number and text stay literal at each test.
#pragma once

#include <string>

namespace testsupport {

// "forrtl: severe (N): TEXT, unit UNIT, file PATH"
inline std::string severeLine(int n, const std::string& text, int unit, const std::string& path) {
  return "forrtl: severe (" + std::to_string(n) + "): " + text + ", unit " + std::to_string(unit) +
         ", file " + path;
}

// "forrtl: severe (N): TEXT", for the messages that name no file.
inline std::string severeLine(int n, const std::string& text) {
  return "forrtl: severe (" + std::to_string(n) + "): " + text;
}

}  // namespace testsupport
