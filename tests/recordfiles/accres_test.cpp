#include "recordfiles/accres.h"

#include <gtest/gtest.h>

#include "recordfiles/input_error.h"
#include "tests/support/program_run.h"

namespace {

using recordfiles::InputError;
using recordfiles::Motion;
using testsupport::ScratchDir;

TEST(Accres, ReadsWhatItFormatsAsMotionsInOrder) {
  const std::vector<Motion> motions = {{1.5, -2.25, 0.0}, {1234.5678, -0.0001, 3.0}};
  const std::string bytes = recordfiles::formatAccres(motions);
  EXPECT_EQ(bytes.substr(0, 17), "         1.5000\r\n");
  ScratchDir dir;
  dir.write("ACCRES", bytes);
  EXPECT_EQ(recordfiles::readAccres(dir.path() / "ACCRES", 3, 2), motions);
}

TEST(Accres, NamesTheFileAndLineOfWhatItCannotUse) {
  struct Case {
    const char* bytes;
    int samples, motions;
    const char* message;
  };
  const Case cases[] = {
      {"1.0\r\n2.0\r\n", 3, 1, "2 lines, but the deck implies 3 (1 motions of 3 samples)"},
      {"1.0\r\n2.0\r\n3.0\r\n", 1, 2, "3 lines, but the deck implies 2"},
      {"1.0\r\n***************\r\n", 2, 1, ":2: not a number: \"***************\""},
      {"1.0\r\n\r\n", 2, 1, ":2: not a number: \"\""},
      {"1.0\r\n2.0\r\n", 3, 1, ":3: 2 lines"},
      {"1.0\r\n2.0\r\n3.0\r\n", 1, 2, ":3: 3 lines"},
      {"1.0\r\n-inf\r\n", 2, 1, ":2: not a finite number: \"-inf\""},
      {"1.0\r\nnan\r\n", 2, 1, ":2: not a finite number: \"nan\""},
      {"1.0\r\n   2.", 2, 1, ":2: the last line has no line end"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("ACCRES", c.bytes);
    try {
      recordfiles::readAccres(dir.path() / "ACCRES", c.samples, c.motions);
      ADD_FAILURE() << "accepted " << c.bytes;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(recordfiles::readAccres("/nonexistent/ACCRES", 1, 1), InputError);
}

// A file of several megabytes is read in blocks side by side: the motions,
// and the line an error names, are those of one reading in order.
TEST(Accres, ReadsALargeFileAlikeOnAnyNumberOfThreads) {
  constexpr int kMotions = 5, kSamples = 50001;  // 250 005 lines of 17 bytes, 4.25 MB: five blocks
  std::vector<Motion> motions(kMotions, Motion(kSamples));
  for (size_t m = 0; m < motions.size(); ++m)
    for (size_t i = 0; i < motions[m].size(); ++i)  // quarters: exact in the layout
      motions[m][i] = static_cast<double>((m * 7919 + i * 104729) % 8001) * 0.25 - 1000.0;
  const std::string bytes = recordfiles::formatAccres(motions);
  struct Case {
    std::vector<size_t> badLines;  // from 1
    bool cut;                      // the last line end cut off
    std::string message;           // empty: read
  };
  const Case cases[] = {
      {{}, false, ""},
      {{61682}, false, ":61682: not a number"},          // the first line of the second block (after 1 MiB)
      {{61681}, false, ":61681: not a number"},          // the last of the first
      {{200000, 70000}, false, ":70000: not a number"},  // the earlier of two in different blocks
      {{250005}, false, ":250005: not a number"},        // the last line
      {{}, true, ":250005: the last line has no line end"},
      {{70000}, true, ":70000: not a number"},  // before the cut, so named first
  };
  for (const Case& c : cases) {
    std::string text = bytes;
    for (size_t line : c.badLines) text.replace((line - 1) * 17, 15, "        garbled");
    if (c.cut) text.resize(text.size() - 2);
    ScratchDir dir;
    dir.write("ACCRES", text);
    for (int jobs : {1, 7}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", " + c.message);
      try {
        EXPECT_EQ(recordfiles::readAccres(dir.path() / "ACCRES", kSamples, kMotions, jobs), motions);
        EXPECT_TRUE(c.message.empty());
      } catch (const InputError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        EXPECT_FALSE(c.message.empty());
      }
    }
  }
}

}  // namespace
