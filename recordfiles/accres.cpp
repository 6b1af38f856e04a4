#include "recordfiles/accres.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"
#include "textio/field_format.h"

namespace recordfiles {
namespace {

// The layout groundsim writes each sample with.
constexpr int kSampleWidth = 15;
constexpr int kSampleDecimals = 4;

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

double parseSample(std::string_view line, const std::filesystem::path& file, size_t lineNumber) {
  const std::string_view text = trimmed(line);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const std::string where = file.string() + ":" + std::to_string(lineNumber) + ": ";
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw InputError(where + "not a number: \"" + std::string(text) + "\"");
  // from_chars takes "nan" and "inf", which no run writes and no measure survives.
  if (!std::isfinite(value)) throw InputError(where + "not a finite number: \"" + std::string(text) + "\"");
  return value;
}

}  // namespace

std::vector<Motion> readAccres(const std::filesystem::path& file, int samples, int motions) {
  // groundsim writes the file; without it there is no run to read yet.
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    throw InputError(file.string() + ": no such file: run groundsim in " + dir.string() +
                     " first (it writes ACCRES from the deck DATA)");
  }
  const std::string bytes = readFileBytes(file);
  const size_t expected = static_cast<size_t>(samples) * static_cast<size_t>(motions);
  std::vector<double> values;
  values.reserve(expected);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // Every line a run writes ends in CR LF; a last line without one was cut short.
    if (end == std::string::npos)
      throw InputError(file.string() + ":" + std::to_string(values.size() + 1) +
                       ": the last line has no line end (the file is truncated)");
    values.push_back(
        parseSample(std::string_view(bytes).substr(start, end - start), file, values.size() + 1));
    start = end + 1;
  }
  if (values.size() != expected)
    throw InputError(file.string() + ":" + std::to_string(std::min(values.size(), expected) + 1) + ": " +
                     std::to_string(values.size()) + " lines, but the deck implies " +
                     std::to_string(expected) + " (" + std::to_string(motions) + " motions of " +
                     std::to_string(samples) + " samples)");
  std::vector<Motion> split(static_cast<size_t>(motions));
  for (size_t m = 0; m < split.size(); ++m) {
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(m * static_cast<size_t>(samples));
    split[m].assign(first, first + samples);
  }
  return split;
}

std::string formatAccres(const std::vector<Motion>& motions) {
  std::string out;
  for (const Motion& motion : motions) {
    for (double sample : motion) {
      textio::formatFixed(out, sample, kSampleWidth, kSampleDecimals);
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace recordfiles
