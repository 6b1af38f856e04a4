// The stop line found by reading prefixes, against a reader whose stop is
// known: it ends "bad" at the first line that says so, "eof" when it runs out.
#include "runfiles/deck_stop_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/program_run.h"

namespace {

std::optional<std::string> toyEnding(const std::filesystem::path& deck) {
  std::ifstream in(deck);
  for (std::string line; std::getline(in, line);)
    if (line == "bad") return "bad";
  return "eof";
}

TEST(DeckStopLine, FirstLineAtWhichReadingEndsAsTheWholeDoes) {
  struct Case {
    std::string text;
    runfiles::DeckStop stop;
  };
  const Case cases[] = {
      {"bad\na\nb\n", {1, false}},
      {"a\nb\nbad\nc\nd\ne\nf\n", {3, false}},
      {"a\nb\nc\nd\ne\nf\nbad\n", {7, false}},
      {"a\nb\nc\nd\ne\nf\nbad", {7, false}},  // a last line without its line end
      {"a\nb\nc\n", {4, true}},               // runs out: one past the last line
      {"", {1, true}},
  };
  for (const Case& c : cases) {
    testsupport::ScratchDir dir;
    dir.write("DATA", c.text);
    const std::filesystem::path deck = dir.path() / "DATA";
    const runfiles::DeckStop stop = runfiles::deckStopLine(deck, *toyEnding(deck), toyEnding);
    EXPECT_EQ(stop.line, c.stop.line) << c.text;
    EXPECT_EQ(stop.endsEarly, c.stop.endsEarly) << c.text;
  }
}

}  // namespace
