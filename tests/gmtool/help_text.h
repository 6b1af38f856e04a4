// The help a command prints, read option by option: CLI11 gives each option
// one line, "  NAME TYPE=DEFAULT  description", so an option's default is
// found on its own line and not anywhere in the text.
#pragma once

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

}  // namespace helptext
