// The help a command prints, read option by option: CLI11 gives each option
// one line, "  NAME TYPE=DEFAULT  description", so an option's default is
// found on its own line and not anywhere in the text.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>

namespace helptext {

// The line describing `option` ("--out", or a positional's name), or "".
inline std::string optionLine(const std::string& help, const std::string& option) {
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const std::string names = line.substr(start, line.find(' ', start) - start);  // "-h,--help"
    for (size_t from = 0; from <= names.size();) {
      const size_t comma = std::min(names.find(',', from), names.size());
      if (names.substr(from, comma - from) == option) return line;
      from = comma + 1;
    }
  }
  return "";
}

// The default CLI11 prints after the option's type ("5" of "FLOAT=5"), or "".
inline std::string optionDefault(const std::string& help, const std::string& option) {
  const std::string line = optionLine(help, option);
  const size_t name = line.find(option);
  if (name == std::string::npos) return "";
  std::istringstream words(line.substr(name + option.size()));
  std::string type;
  words >> type;
  const size_t equals = type.rfind('=');
  return equals == std::string::npos ? "" : type.substr(equals + 1);
}

// One row of a command's help as it must read.
struct Described {
  const char* option;
  const char* byDefault;  // after the option's type; "" for none
  const char* says;       // in the option's own line
};

// Every option of `rows` has its default and its words on its own line.
inline void expectDescribed(const std::string& help, std::span<const Described> rows) {
  for (const Described& o : rows) {
    EXPECT_EQ(optionDefault(help, o.option), o.byDefault) << o.option << "\n" << help;
    EXPECT_NE(optionLine(help, o.option).find(o.says), std::string::npos) << o.option << "\n" << help;
  }
}

}  // namespace helptext
