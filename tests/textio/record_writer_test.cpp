#include "textio/record_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "textio/connection.h"

namespace {

using testsupport::ScratchDir;

// A result file on unit 7 in a scratch directory; bytes() closes it and reads it back.
class RecordWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { textio::abandonAllFiles(); }

  std::string bytes() {
    textio::closeAllFiles();
    return dir_.read("out.txt").value_or("<missing>");
  }
  void writeStatement(const textio::RecordLayout& layout, const std::vector<double>& items) {
    writer_.beginStatement(layout);
    for (double x : items) writer_.transfer(x);
    writer_.endStatement();
  }

  ScratchDir dir_;
  textio::RecordWriter writer_{
      textio::openFile(7, (dir_.path() / "out.txt").string(), textio::OpenMode::replace)};
};

const std::string kBlanks3 = "   ";

TEST_F(RecordWriterTest, StatementsThroughLayouts) {
  struct Case {
    const char* layout;
    std::vector<double> items;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"(F15.4)", {0.5}, "         0.5000\r\n"},
      {"(F15.4)", {1.0, -2.0, 1.0e10}, "         1.0000\r\n        -2.0000\r\n***************\r\n"},
      {"(F15.4)", {}, "\r\n"},
      {"(E12.6)", {1.0, -1.0, 0.0}, "0.100000E+01\r\n-.100000E+01\r\n0.000000E+00\r\n"},
      {"(E12.6)", {}, "\r\n"},
      // Four fields per record; the group repeats with its count.
      {"(4(3X,E12.6))",
       {1.0, 2.0, 3.0, 4.0},
       "   0.100000E+01   0.200000E+01   0.300000E+01   0.400000E+01\r\n"},
      {"(4(3X,E12.6))",
       {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0},
       "   0.100000E+01   0.200000E+01   0.300000E+01   0.400000E+01\r\n"
       "   0.500000E+01   0.600000E+01   0.700000E+01   0.800000E+01\r\n"},
      // The gap before the next field counts: the items run out at that field.
      {"(4(3X,E12.6))",
       {1.0, 2.0, 3.0, 4.0, -5.0},
       "   0.100000E+01   0.200000E+01   0.300000E+01   0.400000E+01\r\n"
       "   -.500000E+01   \r\n"},
      {"(4(3X,E12.6))", {}, kBlanks3 + "\r\n"},
      // Reversion to the last top-level group, not to the start.
      {"(E12.6,2(3X,F6.2))",
       {1.0, 2.0, 3.0, 4.0, 5.0},
       "0.100000E+01     2.00     3.00\r\n     4.00     5.00\r\n"},
      // A slash ends the record; the statement ends at the next data element.
      {"(E12.6,/,F6.2)", {1.0, 2.0}, "0.100000E+01\r\n  2.00\r\n"},
      {"(E12.6,/,F6.2)", {1.0, 2.0, 3.0}, "0.100000E+01\r\n  2.00\r\n0.300000E+01\r\n\r\n"},
      {"(2X,/,F6.2)", {}, "  \r\n\r\n"},
  };
  std::vector<textio::RecordLayout> layouts;
  layouts.reserve(cases.size());
  for (const Case& c : cases) {
    layouts.push_back(textio::parseLayout(c.layout));
    writeStatement(layouts.back(), c.items);
  }
  // One file, statement after statement: each starts a new record.
  std::string file = bytes();
  size_t at = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(file.substr(at, c.file.size()), c.file) << c.layout << " with " << c.items.size() << " items";
    at += c.file.size();
  }
  EXPECT_EQ(file.size(), at);
}

TEST_F(RecordWriterTest, ManyOneValueStatementsReachTheFileWhole) {
  // The length of one motion of "ACCRES": several write chunks of the connection.
  constexpr int kSamples = 8001;
  const textio::RecordLayout layout = textio::parseLayout("(F15.4)");
  for (int i = 1; i <= kSamples; ++i) {
    writer_.beginStatement(layout);
    writer_.transfer(i * 0.5);
    writer_.endStatement();
  }
  std::string file = bytes();
  ASSERT_EQ(file.size(), 17u * kSamples);
  EXPECT_EQ(file.substr(0, 17), "         0.5000\r\n");
  EXPECT_EQ(file.substr(17 * 4000, 17), "      2000.5000\r\n");
  EXPECT_EQ(file.substr(17 * (kSamples - 1)), "      4000.5000\r\n");
}

}  // namespace
