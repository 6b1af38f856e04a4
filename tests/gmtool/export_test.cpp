// gmtool export, read back by a reader of its own: the AT2 layout as
// structural-analysis programs parse it (four header lines, NPTS and DT taken
// from their keywords, then whitespace-separated values).
#include <gtest/gtest.h>

#include <algorithm>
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

// Given the pulse amplitude's unit, the acceleration (in that unit per s) is
// converted like every other export, and the header and companion say so.
TEST(Export, FaultwavePulseInTheUnitsAsked) {
  ScratchDir dir;
  ASSERT_EQ(testsupport::runProgram(FAULTWAVE_EXE, dir, "100 0.5 2.5 90\n2 20\n").status, 0);
  std::vector<double> column;  // column 2 of each RESTH.DAT line, as written
  std::istringstream lines(*dir.read("RESTH.DAT"));
  for (std::string line; std::getline(lines, line);) column.push_back(std::stod(line.substr(18, 12)));
  const struct {
    const char* pulseUnits;
    const char* units;  // nullptr: the default
    const char* unitsLine;
    const char* companionUnits;
    double factor;  // exported value per value of the file
  } cases[] = {
      {"cm/s", nullptr, "ACCELERATION TIME HISTORY IN UNITS OF G", "g", 1.0 / kGravity},
      {"m/s", nullptr, "ACCELERATION TIME HISTORY IN UNITS OF G", "g", 100.0 / kGravity},
      {"in/s", "g", "ACCELERATION TIME HISTORY IN UNITS OF G", "g", 2.54 / kGravity},
      {"m/s", "m/s2", "ACCELERATION TIME HISTORY IN UNITS OF M/S2", "m/s2", 1.0},
      {"in/s", "cm/s2", "ACCELERATION TIME HISTORY IN UNITS OF CM/S2", "cm/s2", 2.54},
      {"cm/s", "m/s2", "ACCELERATION TIME HISTORY IN UNITS OF M/S2", "m/s2", 0.01},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export", "--from", "RESTH.DAT", "--pulse-units", c.pulseUnits};
    if (c.units) args.insert(args.end(), {"--units", c.units});
    const auto result = testsupport::runGmtool(args, dir.path());
    ASSERT_EQ(result.status, 0) << result.stderrText;
    const At2Record record = readAt2(dir.path() / "export" / "motion_01.at2");
    EXPECT_EQ(record.unitsLine, c.unitsLine) << c.pulseUnits;
    EXPECT_EQ(record.dt, 0.005);
    ASSERT_EQ(record.values.size(), column.size()) << c.pulseUnits;
    double peak = 0.0;
    for (size_t i = 0; i < column.size(); ++i) {
      const double expected = column[i] * c.factor;
      ASSERT_NEAR(record.values[i], expected, 5e-8 * std::fabs(expected)) << c.pulseUnits << " sample " << i;
      peak = std::max(peak, std::fabs(record.values[i]));
    }
    EXPECT_GT(peak, 0.0);
    const nlohmann::json companion = nlohmann::json::parse(*dir.read("export/motion_01.json"));
    EXPECT_EQ(companion.at("units"), c.companionUnits) << c.pulseUnits;
    EXPECT_NE(
        companion.at("description").get<std::string>().find(std::string("amplitude in ") + c.pulseUnits),
        std::string::npos)
        << companion.dump();
  }
}

// A pulse unit is a fact about the faultwave file, so it needs one; an unknown
// unit is refused by name. Neither writes anything.
TEST(Export, PulseUnitsRefused) {
  ScratchDir dir;
  ASSERT_EQ(testsupport::runProgram(FAULTWAVE_EXE, dir, "1 1 2 0\n1 10\n").status, 0);
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--pulse-units", "cm/s"}, "--from"},
      {{"--from", "RESTH.DAT", "--pulse-units", "km/h"}, "km/h"},
      {{"--from", "RESTH.DAT", "--pulse-units", "cm/s2"}, "cm/s2"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = testsupport::runGmtool(args, dir.path());
    EXPECT_EQ(result.status, 2) << c.says;
    EXPECT_EQ(result.stderrText.rfind("gmtool export: ", 0), 0u) << result.stderrText;
    EXPECT_NE(result.stderrText.find(c.says), std::string::npos) << result.stderrText;
    EXPECT_FALSE(fs::exists(dir.path() / "export")) << c.says;
  }
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string listedGridWith(const char* motions) {
  return withMotions(testsupport::readSourceFile("tests/groundsim/decks/listed-grid.DATA"), "    2    1   -6",
                     std::string("    1") + motions + "   -6");
}

// OUT holds one export: a 3-motion export into the folder of a 7-motion one
// leaves exactly its 3, byte for byte what it gives into a fresh folder, and
// an export in another format leaves no record or companion of the first.
TEST(Export, EachExportReplacesTheFolderWhole) {
  const RunDeck seven(listedGridWith("    7")), three(listedGridWith("    3"));
  ScratchDir out;
  const auto exportTo = [&](const RunDeck& run, const std::string& folder, const char* format) {
    const auto result = testsupport::runGmtool(
        {"export", run.dir.path().string(), "--format", format, "--out", (out.path() / folder).string()},
        out.path());
    EXPECT_EQ(result.status, 0) << result.stderrText;
  };
  exportTo(seven, "shared", "at2");
  ASSERT_EQ(namesIn(out.path() / "shared").size(), 14u);
  exportTo(three, "shared", "at2");
  exportTo(three, "fresh", "at2");
  const std::vector<std::string> expected = {"motion_01.at2",  "motion_01.json", "motion_02.at2",
                                             "motion_02.json", "motion_03.at2",  "motion_03.json"};
  EXPECT_EQ(namesIn(out.path() / "shared"), expected);
  for (const std::string& name : expected)
    EXPECT_EQ(out.read("shared/" + name), out.read("fresh/" + name)) << name;

  exportTo(three, "shared", "csv");
  EXPECT_EQ(namesIn(out.path() / "shared"),
            (std::vector<std::string>{"motion_01.csv", "motion_01.json", "motion_02.csv", "motion_02.json",
                                      "motion_03.csv", "motion_03.json"}));
  for (int m = 1; m <= 3; ++m) {
    const nlohmann::json companion =
        nlohmann::json::parse(*out.read("shared/motion_0" + std::to_string(m) + ".json"));
    EXPECT_EQ(companion.at("format"), "csv") << m;
  }
  // Nothing staged is left beside it.
  EXPECT_EQ(namesIn(out.path()), (std::vector<std::string>{"fresh", "shared"}));
}

// Only a folder of export files is replaced; anything else there stops the
// export before it writes, and the folder is left as it was.
TEST(Export, AFolderHoldingOtherFilesIsNotReplaced) {
  const RunDeck run(testsupport::readSourceFile("tests/groundsim/decks/listed-grid.DATA"));
  const ScratchDir& dir = run.dir;
  ASSERT_EQ(testsupport::runGmtool({"export"}, dir.path()).status, 0);
  dir.write("export/notes.txt", "mine");
  fs::create_directories(dir.path() / "nested" / "motion_01.at2");
  dir.write("afile", "mine too");
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink("elsewhere", dir.path() / "alias");
  fs::create_directories(dir.path() / "pulse");
  ASSERT_EQ(testsupport::runProgram(FAULTWAVE_EXE, dir, "1 1 2 0\n1 10\n").status, 0);
  fs::rename(dir.path() / "RESTH.DAT", dir.path() / "pulse" / "RESTH.DAT");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{}, "./export: holds notes.txt, which is not part of an export; not replaced"},
      {{"--out", "nested"}, "nested: holds motion_01.at2, which is not part of an export; not replaced"},
      {{"--out", "afile"}, "afile: exists and is not an export folder; not replaced"},
      {{"--out", "alias"}, "alias: exists and is not an export folder; not replaced"},
      {{"--out", "."}, ".: holds "},
      {{"--from", "pulse/RESTH.DAT", "--out", "pulse"},
       "pulse: holds RESTH.DAT, which is not part of an export"},
  };
  const std::vector<std::string> before = namesIn(dir.path() / "export");
  for (const auto& c : refused) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = testsupport::runGmtool(args, dir.path());
    EXPECT_EQ(result.status, 2) << c.says;
    EXPECT_EQ(result.stderrText.rfind(std::string("gmtool export: ") + c.says, 0), 0u) << result.stderrText;
    EXPECT_TRUE(result.stdoutText.empty()) << result.stdoutText;
  }
  EXPECT_EQ(namesIn(dir.path() / "export"), before);
  EXPECT_EQ(dir.read("export/notes.txt"), "mine");
  EXPECT_TRUE(fs::is_directory(dir.path() / "nested" / "motion_01.at2"));
  EXPECT_EQ(dir.read("afile"), "mine too");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "alias"));
  for (const std::string& name : namesIn(dir.path())) EXPECT_NE(name.front(), '.') << name << " was left";
}

// A deck that writes no motions leaves an empty folder: no records of an
// earlier run stay behind as if they were this one's.
TEST(Export, NoMotionsLeaveTheFolderEmpty) {
  ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile("tests/groundsim/decks/listed-grid.DATA"));
  dir.write("ACCRES", testsupport::readSourceFile("tests/groundsim/decks/listed-grid.ACCRES"));
  ASSERT_EQ(testsupport::runGmtool({"export"}, dir.path()).status, 0);
  ASSERT_FALSE(namesIn(dir.path() / "export").empty());
  dir.write("DATA", testsupport::readSourceFile("tests/groundsim/decks/no-motions.DATA"));
  dir.write("ACCRES", testsupport::readSourceFile("tests/groundsim/decks/no-motions.ACCRES"));
  const auto result = testsupport::runGmtool({"export"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.stderrText;
  EXPECT_EQ(result.stdoutText, "no motions to export\n");
  EXPECT_EQ(namesIn(dir.path() / "export"), std::vector<std::string>{});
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
