// groundsim against a failing file system and decks that stop short: every
// case must end with its exact diagnostic and status, and whatever reached
// "ACCRES" before the failure must be there byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "groundsim/driver.h"
#include "runtime/run_end.h"
#include "runtime/work_limit.h"
#include "tests/support/diagnostics.h"
#include "tests/support/program_run.h"
#include "textio/connection.h"

namespace {

using testsupport::severeLine;

namespace fs = std::filesystem;
using testsupport::Faults;
using testsupport::firstLines;
using testsupport::ProgramRun;
using testsupport::ScratchDir;

constexpr size_t kRecordBytes = 17;  // (F15.4) and CR LF

// Two motions of 2001 samples: more than one 64 KiB buffer of "ACCRES".
const std::string kLongDeck = "examples/groundsim/design-spectrum/DATA";
// 1202 records: "ACCRES" is handed to the system only when the run stops.
const std::string kShortDeck = "tests/groundsim/decks/generated-grid.DATA";

std::string full(const ScratchDir& dir, const std::string& name) {
  return (fs::canonical(dir.path()) / name).string();
}

ProgramRun runIn(const ScratchDir& dir, const Faults& faults = {}) {
  return testsupport::runWithFaults(GROUNDSIM_EXE, dir.path(), "/dev/null", faults);
}

std::string writeError(const std::string& osText, const ScratchDir& dir) {
  return "forrtl: " + osText + "\nforrtl: severe (38): error during write, unit 7, file " +
         full(dir, "ACCRES");
}

std::string referenceAccres(const std::string& deck) {
  ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile(deck));
  const ProgramRun run = runIn(dir);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  return dir.read("ACCRES").value_or("");
}

// A full disk refuses the first hand-over of "ACCRES": in the middle of the
// run for a long record set, at the stop for a short one.
TEST(GroundsimDiskFaults, FullDiskIsAWriteErrorOnAccres) {
  for (const std::string& deck : {kLongDeck, kShortDeck}) {
    ScratchDir dir;
    const std::string data = testsupport::readSourceFile(deck);
    dir.write("DATA", data);
    fs::create_symlink("/dev/full", dir.path() / "ACCRES");
    const ProgramRun run = runIn(dir);
    EXPECT_EQ(run.status, 38) << deck;
    EXPECT_EQ(firstLines(run.stderrText, 2), writeError("No space left on device", dir)) << deck;
    EXPECT_EQ(dir.read("DATA"), data) << deck;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "ACCRES")) << deck;
  }
}

// A file that may not grow past a limit fails the write that crosses it; every
// byte handed over before stays in "ACCRES" as a normal run writes it: with a
// limit at the end of the first motion, that motion's records are all there.
TEST(GroundsimDiskFaults, WriteFailureKeepsEverythingWrittenBefore) {
  const std::string reference = referenceAccres(kLongDeck);
  ASSERT_EQ(reference.size(), 4002 * kRecordBytes);
  for (size_t limit : {2001 * kRecordBytes, size_t{50000}, size_t{66000}}) {
    ScratchDir dir;
    dir.write("DATA", testsupport::readSourceFile(kLongDeck));
    Faults faults;
    faults.fileSizeLimit = limit;
    const ProgramRun run = runIn(dir, faults);
    EXPECT_EQ(run.status, 38) << limit;
    EXPECT_EQ(firstLines(run.stderrText, 2), writeError("File too large", dir)) << limit;
    EXPECT_TRUE(dir.read("ACCRES") == reference.substr(0, limit)) << limit;
  }
}

// A name that is a directory cannot be opened as a file: an open failure with
// the system's reason, before anything is read or written.
TEST(GroundsimOpenFaults, FileThatIsADirectory) {
  struct Case {
    std::string directory;
    int unit;
  };
  for (const Case& c : {Case{"DATA", 5}, Case{"ACCRES", 7}}) {
    ScratchDir dir;
    const std::string data = testsupport::readSourceFile(kShortDeck);
    if (c.directory == "ACCRES") dir.write("DATA", data);
    fs::create_directory(dir.path() / c.directory);
    const ProgramRun run = runIn(dir);
    EXPECT_EQ(run.status, 30) << c.directory;
    EXPECT_EQ(firstLines(run.stderrText, 2),
              "forrtl: Is a directory\nforrtl: severe (30): open failure, unit " + std::to_string(c.unit) +
                  ", file " + full(dir, c.directory));
    if (c.directory == "DATA") {
      EXPECT_FALSE(fs::exists(dir.path() / "ACCRES")) << "ACCRES is opened after DATA";
    } else {
      EXPECT_EQ(dir.read("DATA"), data);
    }
  }
}

// A directory removed under the program has no full path to show, and nothing
// can be created in it: the deck is not found, shown by its bare name.
TEST(GroundsimOpenFaults, RemovedCurrentDirectory) {
  const ProgramRun run = testsupport::runInRemovedDirectory(GROUNDSIM_EXE);
  EXPECT_EQ(run.status, 29);
  EXPECT_EQ(run.firstStderrLine(), severeLine(29, "file not found", 5, "DATA"));
}

// A deck whose reads fail in the system (here a file whose first byte cannot be read).
TEST(GroundsimReadFaults, ReadErrorOnTheDeck) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem to read from";
  ScratchDir dir;
  fs::create_symlink("/proc/self/mem", dir.path() / "DATA");
  const ProgramRun run = runIn(dir);
  EXPECT_EQ(run.status, 39);
  EXPECT_EQ(firstLines(run.stderrText, 2),
            "forrtl: Input/output error\nforrtl: severe (39): error during read, unit 5, file " +
                full(dir, "DATA"));
  EXPECT_EQ(dir.read("ACCRES"), "");
}

// A record that cannot be held in memory. The sanitizers' shadow memory does
// not start under an address-space limit, so this runs in the plain build only.
TEST(GroundsimReadFaults, RecordTooLongForMemory) {
  if (testsupport::kAddressSanitizer) GTEST_SKIP() << "address-space limit and AddressSanitizer do not mix";
  ScratchDir dir;
  dir.write("DATA", std::string(48u << 20, 'x') + "\n");
  Faults faults;
  faults.addressSpaceLimit = rlim_t{64} << 20;
  const ProgramRun run = runIn(dir, faults);
  EXPECT_EQ(run.status, 22);
  EXPECT_EQ(run.firstStderrLine(), severeLine(22, "input record too long", 5, full(dir, "DATA")));
  EXPECT_EQ(dir.read("ACCRES"), "");
}

// A deck cut inside a list that runs over several records (damping values,
// listed periods, listed densities, density points), or in the middle of a
// line, ends at the read that finds no record left.
TEST(GroundsimDeckEnds, EndOfFileInsideListsAndLines) {
  const std::vector<std::string> lines = {
      "nine dampings, twelve listed periods, two density points",
      "       0.1       0.5       0.0       0.0       0.0       0.0",
      "    2    0.0000    0.0000    5.0000    0.0000    0.0000    0.0000    0",
      "    0.0100    0.2000    0.1234    9    1    1  -12    2    2",
      "      0.05      0.05      0.05      0.05      0.05      0.05      0.05      0.05",
      "      0.05",
      "  0.1000  0.1200  0.1400  0.1600  0.1800  0.2000  0.2500  0.3000  0.3500  0.4000",
      "  0.4500  0.5000",
      "       10.000       10.000       10.000       10.000       10.000       10.000",
      "       10.000       10.000       10.000       10.000       10.000       10.000",
      "         0         0",
      "   99.0000",
      "    0.0500   10.0000",
      "    1.0000   40.0000",
      "    1.0000    5.0000",
      "  100.0000    5.0000",
  };
  auto upTo = [&](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += lines[i] + "\n";
    return text;
  };
  {
    ScratchDir dir;
    dir.write("DATA", upTo(lines.size()));
    ASSERT_EQ(runIn(dir).status, 0) << "the whole deck must be valid for its cuts to mean anything";
  }
  struct Case {
    std::string name, deck;
  };
  std::vector<Case> cases = {
      {"second damping record", upTo(5)},
      {"second listed-period record", upTo(7)},
      {"second listed-density record", upTo(9)},
      {"second density point", upTo(15)},
  };
  for (size_t line : {0u, 1u, 2u, 3u, 4u, 6u, 8u, 14u})
    cases.push_back({"middle of line " + std::to_string(line + 1),
                     upTo(line) + lines[line].substr(0, lines[line].size() / 2)});
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("DATA", c.deck);
    const ProgramRun run = runIn(dir);
    EXPECT_EQ(run.status, 24) << c.name;
    EXPECT_EQ(run.firstStderrLine(), severeLine(24, "end-of-file during read", 5, full(dir, "DATA")))
        << c.name;
    EXPECT_EQ(dir.read("ACCRES"), "") << c.name;
  }
}

// Harnesses that run arbitrary decks cap a run's work. The cap must hold for
// a deck of 199999 motions of two samples each over a wide frequency ladder:
// nearly all of its work is per component, not per sample (found by fuzzing,
// where it ran for over ten seconds under a cap meant for a fraction of one).
TEST(GroundsimWorkLimit, ManyShortMotionsReachTheLimit) {
  std::string deck =
      "many short motions over a wide ladder\n"
      "      0.01      10.0       0.0       0.0       0.0       0.0\n"
      "    2    2.0000    8.0000    0.0100    0.0000    0.0000    0.0000    0\n"
      "    0.0100    0.3000    0.1234    1    199999  300    2    2\n"
      "      0.05\n"
      "    0.0010   10.0000\n"
      "   20.0000   10.0000\n"
      "    0.1000    5.0000\n"
      " 1000.0000    5.0000\n";
  ScratchDir dir;
  dir.write("DATA", deck);
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path());
  bool limited = false;
  runtime::setWorkLimit(30'000'000);
  try {
    groundsim::runGroundsim();
  } catch (const runtime::RunEnd&) {
  } catch (const runtime::WorkLimitReached&) {
    limited = true;
    textio::abandonAllFiles();
  }
  runtime::setWorkLimit(0);
  fs::current_path(saved);
  EXPECT_TRUE(limited) << "the run completed within the cap";
  // Abandoned at the cap, "ACCRES" holds whole records of the motions before.
  const size_t written = dir.read("ACCRES").value_or("").size();
  EXPECT_EQ(written % (2 * kRecordBytes), 0u);
  EXPECT_LT(written, 99999 * 2 * kRecordBytes);
}

}  // namespace
