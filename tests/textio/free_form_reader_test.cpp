#include "textio/free_form_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/run_end.h"
#include "tests/support/diagnostics.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::severeLine;

using textio::FreeFormReader;

constexpr double kUnchanged = 99.0;  // what every item holds before a statement

// Console input from a file, connected the way standard input is: unit -4, CONIN$.
class ConsoleInput {
 public:
  explicit ConsoleInput(const std::string& bytes) {
    dir_.write("stdin", bytes);
    connection_.unit = -4;
    connection_.path = "CONIN$";
    connection_.fd = ::open((dir_.path() / "stdin").c_str(), O_RDONLY);
    connection_.ownsFd = false;
  }
  ~ConsoleInput() { ::close(connection_.fd); }
  textio::Connection& connection() { return connection_; }

 private:
  testsupport::ScratchDir dir_;
  textio::Connection connection_;
};

std::vector<double> readStatement(FreeFormReader& reader, size_t count) {
  std::vector<double> values(count, kUnchanged);
  reader.beginStatement();
  for (double& v : values) reader.transfer(v);
  reader.endStatement();
  return values;
}

std::string diagnosticLine(int message) {
  const char* text = message == 24   ? "end-of-file during read"
                     : message == 59 ? "list-directed I/O syntax error"
                                     : "input conversion error";
  return severeLine(message, text, -4, "CONIN$");
}

struct StatementCase {
  std::string input;
  std::vector<double> values;  // the four items after the statement; empty when it fails
  int message = 0;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class FreeFormStatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(FreeFormStatementTest, FillsFourItems) {
  const StatementCase& c = GetParam();
  ConsoleInput input(c.input);
  FreeFormReader reader(input.connection());
  std::vector<double> values;
  testsupport::InProcessEnd end = testsupport::runInProcess([&] { values = readStatement(reader, 4); });
  if (c.message != 0) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, testsupport::severeStatus(c.message));
    EXPECT_EQ(end.firstStderrLine(), diagnosticLine(c.message));
    return;
  }
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(values, c.values);
}

constexpr double U = kUnchanged;

INSTANTIATE_TEST_SUITE_P(ConsoleValues, FreeFormStatementTest,
                         ::testing::ValuesIn(std::vector<StatementCase>{
                             // Separators, nulls, repeats and the slash.
                             {"1,2\n3 4\n", {1, 2, 3, 4}},
                             {"1\t2 ,  3\t,4\r\n", {1, 2, 3, 4}},
                             {"\n   \n1 2\n\n3\n4", {1, 2, 3, 4}},
                             {"1,,3,4\n", {1, U, 3, 4}},
                             {",2,3,4\n", {U, 2, 3, 4}},
                             {"1,\n,3 4\n", {1, U, 3, 4}},
                             {"2*0.5 1 1\n", {0.5, 0.5, 1, 1}},
                             {"4*7\n", {7, 7, 7, 7}},
                             {"2* 3 4\n", {U, U, 3, 4}},
                             {"1 2*,4\n", {1, U, U, 4}},
                             {"1 2 / 3 4\n", {1, 2, U, U}},
                             {"1 2*5/\n", {1, 5, 5, U}},
                             {"1 2 3 4 ) junk after the last value\n", {1, 2, 3, 4}},
                             // Value tokens.
                             {"15 .5 1.5D2 1.5+2\n", {15, 0.5, 150, 150}},
                             {"1.5E -2.5e1 1q1 1-2\n", {1.5, -25, 10, 0.01}},
                             {"T .t F .false\n", {-1, -1, 0, 0}},
                             {"true fish 2*t\n", {-1, 0, -1, -1}},
                             // Malformed tokens and repeats.
                             {"+ 2 3 4\n", {}, 59},
                             {". 2 3 4\n", {}, 59},
                             {"1.5E+ 2 3 4\n", {}, 59},
                             {"--1 2 3 4\n", {}, 59},
                             {"E5 2 3 4\n", {}, 59},
                             {"1E5E 2 3 4\n", {}, 59},
                             {"1..5 2 3 4\n", {}, 59},
                             {"Inf 2 3 4\n", {}, 59},
                             {"1 ) 3 4\n", {}, 59},
                             {"0*5 2 3 4\n", {}, 59},
                             {"*5 2 3 4\n", {}, 59},
                             {"2*3*4 3 4\n", {}, 59},
                             {"2*+ 3 4\n", {}, 59},
                             {std::string("1 \0 3 4\n", 8), {}, 59},
                             {"1 \xff 3 4\n", {}, 59},
                             {"1 2\r3 4\n", {}, 59},
                             // Well-formed but no number, or out of range.
                             {"1+2+3 2 3 4\n", {}, 64},
                             {"1 1E99999 3 4\n", {}, 64},
                             {"1 2 1e400 4\n", {}, 64},
                             // Input ends before the statement is complete.
                             {"", {}, 24},
                             {"1 2 3\n", {}, 24},
                         }));

TEST(FreeFormReader, SecondStatementStartsOnAFreshLine) {
  ConsoleInput input("1 2 3 4 5 6\n7 8\n");
  FreeFormReader reader(input.connection());
  EXPECT_EQ(readStatement(reader, 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(readStatement(reader, 2), (std::vector<double>{7, 8}));
}

TEST(FreeFormReader, StatementAfterSlashAndRepeatStartsOnAFreshLine) {
  ConsoleInput input("1 / 9 9\n3*2\n5 6\n");
  FreeFormReader reader(input.connection());
  EXPECT_EQ(readStatement(reader, 2), (std::vector<double>{1, U}));
  EXPECT_EQ(readStatement(reader, 2), (std::vector<double>{2, 2}));
  EXPECT_EQ(readStatement(reader, 2), (std::vector<double>{5, 6}));
}

TEST(FreeFormReader, ZeroSignFollowsTheToken) {
  ConsoleInput input("-0 0 -0.0E5 1E-400\n");
  FreeFormReader reader(input.connection());
  std::vector<double> v = readStatement(reader, 4);
  EXPECT_TRUE(v[0] == 0.0 && std::signbit(v[0]));
  EXPECT_TRUE(v[1] == 0.0 && !std::signbit(v[1]));
  EXPECT_TRUE(v[2] == 0.0 && std::signbit(v[2]));
  EXPECT_TRUE(v[3] == 0.0 && !std::signbit(v[3]));
}

// The real standard input: fd 0 is pointed at an empty file for the test.
TEST(FreeFormReader, EmptyStandardInputEndsWithEndOfFileOnConin) {
  testsupport::ScratchDir dir;
  dir.write("empty", "");
  int saved = ::dup(0);
  int empty = ::open((dir.path() / "empty").c_str(), O_RDONLY);
  ASSERT_GE(empty, 0);
  ::dup2(empty, 0);
  ::close(empty);
  textio::abandonAllFiles();  // no earlier standard input connection with data read ahead
  testsupport::InProcessEnd end = testsupport::runInProcess([] {
    FreeFormReader reader(textio::standardInput());
    double x = 0.0;
    reader.beginStatement();
    reader.transfer(x);
  });
  ::dup2(saved, 0);
  ::close(saved);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(24));
  EXPECT_EQ(end.stderrText.substr(0, end.stderrText.find("\r\n") + 2),
            severeLine(24, "end-of-file during read", -4, "CONIN$") + "\r\n");
}

}  // namespace
