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

}  // namespace
