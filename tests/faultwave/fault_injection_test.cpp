// faultwave against a failing file system and unreadable input: every case
// must end with its exact diagnostic and status, and every result file that
// was complete before the failure must be there byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/diagnostics.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::severeLine;

namespace fs = std::filesystem;
using testsupport::Faults;
using testsupport::firstLines;
using testsupport::ProgramRun;
using testsupport::ScratchDir;

const char* const kFiles[] = {"RESU.DAT", "RESA.DAT", "RESTH.DAT"};
const std::map<std::string, int> kUnits = {{"RESU.DAT", 2}, {"RESA.DAT", 3}, {"RESTH.DAT", 4}};

// 401 pulse samples; a time history of 2000 samples, more than one 64 KiB
// buffer of "RESTH.DAT".
const std::string kInput = "1 1 2 0\n1 10\n";

struct Outcome {
  ProgramRun run;
  std::map<std::string, std::string> files;  // "<missing>" when not created
};

Outcome runIn(const ScratchDir& dir, const std::string& input, const Faults& faults = {}) {
  const ScratchDir in;
  in.write("stdin", input);
  Outcome o;
  o.run = testsupport::runWithFaults(FAULTWAVE_EXE, dir.path(), in.path() / "stdin", faults);
  for (const char* name : kFiles)
    o.files[name] = fs::is_symlink(dir.path() / name) ? "<link>" : dir.read(name).value_or("<missing>");
  return o;
}

const std::map<std::string, std::string>& referenceFiles() {
  static const std::map<std::string, std::string> files = [] {
    ScratchDir dir;
    Outcome o = runIn(dir, kInput);
    EXPECT_EQ(o.run.status, 0) << o.run.stderrText;
    return o.files;
  }();
  return files;
}

std::string full(const ScratchDir& dir, const std::string& name) {
  return (fs::canonical(dir.path()) / name).string();
}

std::string writeError(const std::string& osText, const ScratchDir& dir, const std::string& name) {
  return "forrtl: " + osText + "\n" + severeLine(38, "error during write", kUnits.at(name), full(dir, name));
}

// A full disk under one result file ends the run at the write statement that
// meets it: the files written before are complete, those after it are empty.
// With "RESA.DAT" full the time history is never built.
TEST(FaultwaveDiskFaults, FullDiskEndsTheRunAtTheStatementThatMeetsIt) {
  const std::map<std::string, std::string> writer = {{"RESU.DAT", "writeFullRecords"},
                                                     {"RESA.DAT", "writeAccelerationRecords"},
                                                     {"RESTH.DAT", "writeFullRecords"}};
  for (size_t k = 0; k < 3; ++k) {
    const std::string broken = kFiles[k];
    ScratchDir dir;
    fs::create_symlink("/dev/full", dir.path() / broken);
    const Outcome o = runIn(dir, kInput);
    EXPECT_EQ(o.run.status, 38) << broken;
    EXPECT_EQ(firstLines(o.run.stderrText, 2), writeError("No space left on device", dir, broken));
    // The traceback starts with the routine of the write statement.
    EXPECT_EQ(firstLines(o.run.stderrText, 4).substr(firstLines(o.run.stderrText, 3).size() + 1),
              "  " + writer.at(broken))
        << o.run.stderrText;
    for (size_t j = 0; j < 3; ++j) {
      if (j == k) continue;
      const std::string expected = j < k ? referenceFiles().at(kFiles[j]) : "";
      EXPECT_TRUE(o.files.at(kFiles[j]) == expected) << kFiles[j] << " with " << broken << " on a full disk";
    }
  }
}

// A file size limit that the time history crosses: the pulse files are
// complete, and the history holds exactly the bytes handed over before.
TEST(FaultwaveDiskFaults, WriteFailureInTheHistoryKeepsThePulseFiles) {
  for (size_t limit : {size_t{62000}, size_t{70001}}) {
    ScratchDir dir;
    Faults faults;
    faults.fileSizeLimit = limit;
    const Outcome o = runIn(dir, kInput, faults);
    EXPECT_EQ(o.run.status, 38) << limit;
    EXPECT_EQ(firstLines(o.run.stderrText, 2), writeError("File too large", dir, "RESTH.DAT")) << limit;
    EXPECT_TRUE(o.files.at("RESU.DAT") == referenceFiles().at("RESU.DAT")) << limit;
    EXPECT_TRUE(o.files.at("RESA.DAT") == referenceFiles().at("RESA.DAT")) << limit;
    EXPECT_TRUE(o.files.at("RESTH.DAT") == referenceFiles().at("RESTH.DAT").substr(0, limit)) << limit;
  }
}

// A time history beyond its capacity fails after both pulse files are written:
// they are byte for byte those of a run that completes with the same pulse.
TEST(FaultwaveCapacity, PulseFilesCompleteBeforeTheHistoryFailure) {
  ScratchDir dir;
  const Outcome o = runIn(dir, "1 1 2 0\n0 200\n");
  EXPECT_EQ(o.run.status, 161);
  EXPECT_EQ(o.run.firstStderrLine(), severeLine(161, "Program Exception - array bounds exceeded"));
  EXPECT_TRUE(o.files.at("RESU.DAT") == referenceFiles().at("RESU.DAT"));
  EXPECT_TRUE(o.files.at("RESA.DAT") == referenceFiles().at("RESA.DAT"));
  EXPECT_EQ(o.files.at("RESTH.DAT"), "");
}

// A result name that is a directory: an open failure with the system's reason;
// the files opened before it exist and are empty, the later ones are never made.
TEST(FaultwaveOpenFaults, ResultFileThatIsADirectory) {
  for (size_t k = 0; k < 3; ++k) {
    ScratchDir dir;
    fs::create_directory(dir.path() / kFiles[k]);
    const Outcome o = runIn(dir, kInput);
    EXPECT_EQ(o.run.status, 30) << kFiles[k];
    EXPECT_EQ(firstLines(o.run.stderrText, 2),
              "forrtl: Is a directory\n" +
                  severeLine(30, "open failure", kUnits.at(kFiles[k]), full(dir, kFiles[k])));
    for (size_t j = 0; j < 3; ++j) {
      if (j == k) continue;
      EXPECT_EQ(o.files.at(kFiles[j]), j < k ? "" : "<missing>")
          << kFiles[j] << " with " << kFiles[k] << " a directory";
    }
  }
}

TEST(FaultwaveOpenFaults, RemovedCurrentDirectory) {
  const ProgramRun run = testsupport::runInRemovedDirectory(FAULTWAVE_EXE);
  EXPECT_EQ(run.status, 29);
  EXPECT_EQ(run.firstStderrLine(), severeLine(29, "file not found", 2, "RESU.DAT"));
}

// Standard input that cannot be read (a directory), or a line too long to be
// held in memory: the result files exist and are empty.
TEST(FaultwaveInputFaults, UnreadableStandardInput) {
  ScratchDir dir;
  const ProgramRun run = testsupport::runWithFaults(FAULTWAVE_EXE, dir.path(), dir.path(), {});
  EXPECT_EQ(run.status, 39);
  EXPECT_EQ(firstLines(run.stderrText, 2),
            "forrtl: Is a directory\n" + severeLine(39, "error during read", -4, "CONIN$"));
  for (const char* name : kFiles) EXPECT_EQ(dir.read(name), "") << name;
}

TEST(FaultwaveInputFaults, LineTooLongForMemory) {
  if (testsupport::kAddressSanitizer) GTEST_SKIP() << "address-space limit and AddressSanitizer do not mix";
  ScratchDir dir;
  Faults faults;
  faults.addressSpaceLimit = rlim_t{64} << 20;
  const Outcome o = runIn(dir, std::string(48u << 20, '1') + "\n1 10\n", faults);
  EXPECT_EQ(o.run.status, 22);
  EXPECT_EQ(o.run.firstStderrLine(), severeLine(22, "input record too long", -4, "CONIN$"));
  for (const char* name : kFiles) EXPECT_EQ(o.files.at(name), "") << name;
}

}  // namespace
