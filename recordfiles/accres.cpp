#include "recordfiles/accres.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"
#include "runtime/parallel_for.h"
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

// The sample of one line, or none when the line is not a finite number; the
// message is built only then, as a report reads millions of lines.
std::optional<double> parseSample(std::string_view line) {
  const std::string_view text = trimmed(line);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

[[noreturn]] void refuseSample(std::string_view line, const std::filesystem::path& file, size_t lineNumber) {
  const std::string text(trimmed(line));
  const std::string where = file.string() + ":" + std::to_string(lineNumber) + ": ";
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes "nan" and "inf", which no run writes and no measure survives.
  if (!text.empty() && error == std::errc() && end == text.data() + text.size())
    throw InputError(where + "not a finite number: \"" + text + "\"");
  throw InputError(where + "not a number: \"" + text + "\"");
}

// Blocks of whole lines the file is read in, side by side: a block starts
// after the first line end at or past each multiple of kBlockBytes, so the
// blocks are those of the file alone, whatever the number of threads.
constexpr size_t kBlockBytes = size_t{1} << 20;

std::vector<size_t> blockStarts(std::string_view text) {
  std::vector<size_t> starts = {0};
  for (size_t at = kBlockBytes; at < text.size(); at += kBlockBytes) {
    const size_t end = text.find('\n', std::max(at, starts.back()));
    if (end == std::string_view::npos || end + 1 >= text.size()) break;
    if (end + 1 > starts.back()) starts.push_back(end + 1);
  }
  starts.push_back(text.size());
  return starts;
}

// A block's first line that is not a sample: its number (from 1) and its text.
struct BadLine {
  size_t number = 0;
  std::string_view text;
};

// Parses the complete lines of text[from, to), the first of them line
// `first` (from 0), into `split` while within it. The bytes after the last
// line end, a line cut short, are left.
std::optional<BadLine> parseBlock(std::string_view text, size_t from, size_t to, size_t first,
                                  std::vector<Motion>& split, size_t perMotion) {
  const size_t expected = perMotion * split.size();
  for (size_t start = from, line = first; start < to; ++line) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos || end >= to) break;
    const std::string_view sample = text.substr(start, end - start);
    const std::optional<double> value = parseSample(sample);
    if (!value) return BadLine{line + 1, sample};
    if (line < expected) split[line / perMotion][line % perMotion] = *value;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Motion> readAccres(const std::filesystem::path& file, int samples, int motions, int jobs) {
  // groundsim writes the file; without it there is no run to read yet.
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    throw InputError(file.string() + ": no such file: run groundsim in " + dir.string() +
                     " first (it writes ACCRES from the deck DATA)");
  }
  const std::string bytes = readFileBytes(file);
  const std::string_view text(bytes);
  const auto perMotion = static_cast<size_t>(samples);
  const size_t expected = perMotion * static_cast<size_t>(motions);
  std::vector<Motion> split(static_cast<size_t>(motions), Motion(perMotion));

  // Line numbers first, so that every block knows where its samples go.
  const std::vector<size_t> starts = blockStarts(text);
  const size_t blocks = starts.size() - 1;
  std::vector<size_t> firstLine(blocks + 1, 0);
  runtime::parallelFor(blocks, jobs, [&](size_t k) {
    firstLine[k + 1] =
        static_cast<size_t>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]), '\n'));
  });
  for (size_t k = 0; k < blocks; ++k) firstLine[k + 1] += firstLine[k];
  const size_t lines = firstLine[blocks];

  std::vector<std::optional<BadLine>> bad(blocks);
  runtime::parallelFor(blocks, jobs, [&](size_t k) {
    bad[k] = parseBlock(text, starts[k], starts[k + 1], firstLine[k], split, perMotion);
  });
  // The first line in the file's order that cannot be used is the one named.
  for (const std::optional<BadLine>& b : bad)
    if (b) refuseSample(b->text, file, b->number);
  // Every line a run writes ends in CR LF; a last line without one was cut short.
  if (!text.empty() && text.back() != '\n')
    throw InputError(file.string() + ":" + std::to_string(lines + 1) +
                     ": the last line has no line end (the file is truncated)");
  if (lines != expected)
    throw InputError(file.string() + ":" + std::to_string(std::min(lines, expected) + 1) + ": " +
                     std::to_string(lines) + " lines, but the deck implies " + std::to_string(expected) +
                     " (" + std::to_string(motions) + " motions of " + std::to_string(samples) + " samples)");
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
