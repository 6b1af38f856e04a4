// gmtool export, read back by a reader of its own: the AT2 layout as
// structural-analysis programs parse it (four header lines, NPTS and DT taken
// from their keywords, then whitespace-separated values).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

constexpr double kGravity = 981.0;  // cm/s2 per g, the deck's factor

struct At2Record {
  std::string unitsLine;
  size_t npts = 0;
  double dt = 0.0;
  std::vector<double> values;
};

At2Record readAt2(const fs::path& file) {
  std::ifstream in(file);
  At2Record record;
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::getline(in, record.unitsLine);
  std::getline(in, line);
  // Readers look for the keywords and take the number after each.
  const size_t npts = line.find("NPTS="), dt = line.find("DT=");
  if (npts == std::string::npos || dt == std::string::npos || line.find("SEC", dt) == std::string::npos) {
    ADD_FAILURE() << "no NPTS/DT line: " << line;
    return record;
  }
  record.npts = std::strtoul(line.c_str() + npts + 5, nullptr, 10);
  record.dt = std::strtod(line.c_str() + dt + 3, nullptr);
  for (double value; in >> value;) record.values.push_back(value);
  return record;
}

std::vector<double> readColumn(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  for (double value; in >> value;) values.push_back(value);
  return values;
}

std::string withMotions(std::string deck, const std::string& from, const std::string& to) {
  const size_t at = deck.find(from);
  EXPECT_NE(at, std::string::npos);
  return deck.replace(at, from.size(), to);
}

// A deck run by groundsim in its own scratch directory.
struct RunDeck {
  explicit RunDeck(const std::string& deck) {
    dir.write("DATA", deck);
    EXPECT_EQ(testsupport::runProgram(GROUNDSIM_EXE, dir).status, 0);
    accres = readColumn(*dir.read("ACCRES"));
  }
  ScratchDir dir;
  std::vector<double> accres;
};

TEST(Export, At2ReadsBackAsTheMotionsOfAccres) {
  const RunDeck run(testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  const auto result = testsupport::runGmtool({"export"}, run.dir.path());
  ASSERT_EQ(result.status, 0) << result.stderrText;
  const size_t motions = 2, samples = 2001;  // nmotion 2; 20 s at 0.01 s
  ASSERT_EQ(run.accres.size(), motions * samples);
  for (size_t m = 0; m < motions; ++m) {
    const std::string name = "motion_0" + std::to_string(m + 1);
    const At2Record record = readAt2(run.dir.path() / "export" / (name + ".at2"));
    EXPECT_EQ(record.unitsLine, "ACCELERATION TIME HISTORY IN UNITS OF G");
    EXPECT_EQ(record.npts, samples);
    EXPECT_EQ(record.dt, 0.01);
    ASSERT_EQ(record.values.size(), samples);
    for (size_t i = 0; i < samples; ++i) {
      const double expected = run.accres[m * samples + i] / kGravity;
      ASSERT_NEAR(record.values[i], expected, 5e-8 * std::fabs(expected)) << name << " sample " << i;
    }
    std::ifstream json(run.dir.path() / "export" / (name + ".json"));
    const nlohmann::json companion = nlohmann::json::parse(json);
    EXPECT_EQ(companion.at("dt").get<double>(), 0.01);
    EXPECT_EQ(companion.at("units"), "g");
    EXPECT_EQ(companion.at("samples"), samples);
  }
  EXPECT_FALSE(fs::exists(run.dir.path() / "export" / "motion_03.at2"));
}

TEST(Export, UnitsAndFormats) {
  const RunDeck run(testsupport::readSourceFile("tests/groundsim/decks/listed-grid.DATA"));
  const struct {
    const char* units;
    double cmS2;
    const char* format;
    const char* header;
  } cases[] = {
      {"m/s2", 100.0, "csv", "time_s,acceleration_m_s2"},
      {"cm/s2", 1.0, "txt", nullptr},
      {"g", kGravity, "txt", nullptr},
  };
  for (const auto& c : cases) {
    ScratchDir out;
    const auto result = testsupport::runGmtool({"export", run.dir.path().string(), "--units", c.units,
                                                "--format", c.format, "--out", out.path().string()},
                                               out.path());
    ASSERT_EQ(result.status, 0) << result.stderrText;
    std::string text = *out.read(std::string("motion_01.") + c.format);
    std::vector<double> values;
    if (c.header) {
      ASSERT_EQ(text.substr(0, text.find('\n')), c.header);
      std::istringstream lines(text.substr(text.find('\n') + 1));
      size_t i = 0;
      for (std::string line; std::getline(lines, line); ++i) {
        EXPECT_NEAR(std::stod(line.substr(0, line.find(','))), 0.02 * static_cast<double>(i), 1e-12);
        values.push_back(std::stod(line.substr(line.find(',') + 1)));
      }
    } else {
      values = readColumn(text);
    }
    ASSERT_EQ(values.size(), run.accres.size()) << c.units;
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_NEAR(values[i] * c.cmS2, run.accres[i], 5e-8 * std::fabs(run.accres[i]) + 1e-12) << c.units;
  }
}

// More than 99 motions: every name has as many digits as the last.
TEST(Export, NamesWidenBeyondNinetyNineMotions) {
  const RunDeck run(withMotions(testsupport::readSourceFile("tests/groundsim/decks/listed-grid.DATA"),
                                "    2    1   -6", "    1  100   -6"));
  ASSERT_EQ(testsupport::runGmtool({"export"}, run.dir.path()).status, 0);
  EXPECT_TRUE(fs::exists(run.dir.path() / "export" / "motion_001.at2"));
  EXPECT_TRUE(fs::exists(run.dir.path() / "export" / "motion_100.json"));
  EXPECT_FALSE(fs::exists(run.dir.path() / "export" / "motion_01.at2"));
}

TEST(Export, FaultwaveTimeHistory) {
  ScratchDir dir;
  ASSERT_EQ(testsupport::runProgram(FAULTWAVE_EXE, dir, "1 1 2 0\n1 10\n").status, 0);
  const auto result =
      testsupport::runGmtool({"export", "--from", "RESTH.DAT", "--units", "cm/s2"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.stderrText;
  const At2Record record = readAt2(dir.path() / "export" / "motion_01.at2");
  EXPECT_EQ(record.unitsLine, "ACCELERATION TIME HISTORY IN UNITS OF CM/S2");
  EXPECT_EQ(record.npts, 2000u);
  EXPECT_EQ(record.dt, 0.005);
  ASSERT_EQ(record.values.size(), 2000u);
  // Column 2 of each RESTH.DAT line, as written.
  std::istringstream lines(*dir.read("RESTH.DAT"));
  size_t i = 0;
  for (std::string line; std::getline(lines, line) && i < record.values.size(); ++i)
    ASSERT_EQ(record.values[i], std::stod(line.substr(18, 12))) << "sample " << i;
}

// Unusable input: status 2, the file and line named, nothing written.
TEST(Export, BadInputWritesNothing) {
  const std::string deck = testsupport::readSourceFile("tests/groundsim/decks/listed-grid.DATA");
  const std::string accres = testsupport::readSourceFile("tests/groundsim/decks/listed-grid.ACCRES");
  const struct {
    const char* what;
    std::string data, accres;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"short ACCRES", deck, accres.substr(0, accres.size() - 17), {}, "ACCRES"},
      {"a word in ACCRES", deck, "word\r\n" + accres.substr(17), {}, "ACCRES:1"},
      {"no ACCRES", deck, "", {}, "ACCRES"},
      {"a deck groundsim stops on", "title only\r\n", accres, {}, "DATA"},
      {"no time history", deck, accres, {"--from", "RESTH.DAT"}, "RESTH.DAT"},
      {"unknown format", deck, accres, {"--format", "xlsx"}, "--format"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("DATA", c.data);
    if (!c.accres.empty()) dir.write("ACCRES", c.accres);
    std::vector<std::string> args{"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = testsupport::runGmtool(args, dir.path());
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_EQ(result.stderrText.rfind("gmtool export: ", 0), 0u) << c.what << ": " << result.stderrText;
    EXPECT_NE(result.stderrText.find(c.message), std::string::npos) << c.what << ": " << result.stderrText;
    EXPECT_FALSE(fs::exists(dir.path() / "export")) << c.what;
  }
}

}  // namespace
