#include "corpus_index.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace corpus {
namespace {

constexpr std::string_view kHeader =
    "id,family,envelope,seed,seed_factor,damping,dt,duration_s,band_lo_s,band_hi_s,deck_dt";

std::string text(double v) {
  std::array<char, 32> b{};
  return std::string(b.data(), std::to_chars(b.data(), b.data() + b.size(), v).ptr);
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> f;
  for (size_t start = 0;;) {
    const size_t comma = line.find(',', start);
    f.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return f;
    start = comma + 1;
  }
}

template <class T>
T number(std::string_view s, int line) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size())
    throw std::runtime_error(std::string(kIndexFile) + ":" + std::to_string(line) + ": bad number '" +
                             std::string(s) + "'");
  return v;
}

}  // namespace

const char* indexFileOf(int components) { return components == 2 ? kPairIndexFile : kIndexFile; }

std::string problemFolder(int id) {
  std::array<char, 16> b{};
  std::snprintf(b.data(), b.size(), "p%03d", id);
  return b.data();
}

std::string indexText(const std::vector<CorpusProblem>& problems) {
  std::string s(kHeader);
  s += '\n';
  for (const CorpusProblem& c : problems)
    s += std::to_string(c.id) + "," + c.family + "," + c.envelope + "," +
         (c.seed == SeedSource::elCentro ? "el-centro" : "groundsim") + "," + text(c.seedFactor) + "," +
         text(c.damping) + "," + text(c.dt) + "," + text(c.duration) + "," + text(c.bandLo) + "," +
         text(c.bandHi) + "," + text(c.deckDt) + "\n";
  return s;
}

std::vector<CorpusProblem> readIndex(const std::filesystem::path& corpusDir, int components) {
  const char* file = indexFileOf(components);
  std::ifstream in(corpusDir / file);
  if (!in) throw std::runtime_error("cannot open " + (corpusDir / file).string());
  std::vector<CorpusProblem> problems;
  std::string line;
  std::getline(in, line);
  if (line != kHeader) throw std::runtime_error(std::string(file) + ":1: not a corpus index");
  for (int n = 2; std::getline(in, line); ++n) {
    const std::vector<std::string_view> f = fields(line);
    if (f.size() != 11) throw std::runtime_error(std::string(file) + ":" + std::to_string(n) + ": 11 fields");
    CorpusProblem c;
    c.id = number<int>(f[0], n);
    c.family = f[1];
    c.envelope = f[2];
    c.seed = f[3] == "el-centro" ? SeedSource::elCentro : SeedSource::groundsim;
    c.seedFactor = number<double>(f[4], n);
    c.damping = number<double>(f[5], n);
    c.dt = number<double>(f[6], n);
    c.duration = number<double>(f[7], n);
    c.bandLo = number<double>(f[8], n);
    c.bandHi = number<double>(f[9], n);
    c.deckDt = number<double>(f[10], n);
    c.components = components;
    problems.push_back(std::move(c));
  }
  return problems;
}

}  // namespace corpus
