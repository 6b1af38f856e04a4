#include "records.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace bench {
namespace {

std::string dataPath(const std::string& name) { return std::string(BENCH_DATA_DIR) + "/" + name; }

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

}  // namespace

std::vector<double> readValues(const std::string& name) {
  std::ifstream in(dataPath(name));
  if (!in) fail("cannot open " + dataPath(name));
  std::vector<double> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    double v = 0.0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (ec != std::errc() || end != line.data() + line.size()) fail("bad value '" + line + "' in " + name);
    values.push_back(v);
  }
  return values;
}

std::string readDataFile(const std::string& name) {
  std::ifstream in(dataPath(name), std::ios::binary);
  if (!in) fail("cannot open " + dataPath(name));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace bench
