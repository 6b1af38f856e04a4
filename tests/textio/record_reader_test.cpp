#include "textio/record_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/run_end.h"
#include "tests/support/diagnostics.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::severeLine;

using textio::parseLayout;
using textio::RecordReader;
using textio::TextCell;

constexpr int kDeckUnit = 5;

// A deck file in a scratch directory, connected as unit 5.
class RecordReaderTest : public ::testing::Test {
 protected:
  void TearDown() override { textio::abandonAllFiles(); }

  RecordReader openDeck(const std::string& bytes) {
    dir_.write("DATA", bytes);
    return RecordReader(textio::openFile(kDeckUnit, deckPath(), textio::OpenMode::openOrCreate));
  }
  std::string deckPath() const { return (dir_.path() / "DATA").string(); }

  std::vector<double> readReals(RecordReader& reader, const char* layoutText, size_t count) {
    textio::RecordLayout layout = parseLayout(layoutText);
    std::vector<double> values(count, -99.0);
    reader.beginStatement(layout);
    for (double& v : values) reader.transfer(v);
    reader.endStatement();
    return values;
  }

  testsupport::ScratchDir dir_;
};

std::string text(const TextCell& cell) { return std::string(cell.begin(), cell.end()); }

TEST_F(RecordReaderTest, RevertsOverRecordsAndNextStatementStartsOnAFreshRecord) {
  std::string deck;
  for (int r = 0; r < 4; ++r) {
    for (int f = 1; f <= 8; ++f) {
      std::string number = std::to_string(10 * r + f);
      deck += std::string(10 - number.size(), ' ') + number;
    }
    deck += "ignored\n";
  }
  deck += "       101       102\n";  // a full layout's worth in a statement of 8 ...
  deck += "       201\n";            // ... must not read this record
  deck += "       301\n";
  RecordReader reader = openDeck(deck);

  std::vector<double> first = readReals(reader, "(8G10.0)", 25);
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(first[i], static_cast<double>(10 * (i / 8) + i % 8 + 1)) << i;
  // Items run out at the layout's end: the next statement reads the following record.
  std::vector<double> second = readReals(reader, "(8G10.0)", 8);
  EXPECT_EQ(second, (std::vector<double>{101, 102, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(readReals(reader, "(8G10.0)", 1), std::vector<double>{201});
  EXPECT_EQ(readReals(reader, "(8G10.0)", 1), std::vector<double>{301});
}

TEST_F(RecordReaderTest, RevertsToTheLastTopLevelGroup) {
  RecordReader reader = openDeck("  1  2  3\n  4  5\n");
  textio::RecordLayout layout = parseLayout("(I3,2(I3))");
  std::vector<int32_t> values(5);
  reader.beginStatement(layout);
  for (int32_t& v : values) reader.transfer(v);
  reader.endStatement();
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(RecordReaderTest, CommaEndsNumericFieldsButNotTextFields) {
  RecordReader reader = openDeck("1.5,2.5\n1,22,  333\na,bc1.5,\n");
  EXPECT_EQ(readReals(reader, "(8G10.0)", 2), (std::vector<double>{1.5, 2.5}));

  textio::RecordLayout ints = parseLayout("(3I5)");
  std::vector<int32_t> values(3);
  reader.beginStatement(ints);
  for (int32_t& v : values) reader.transfer(v);
  reader.endStatement();
  EXPECT_EQ(values, (std::vector<int32_t>{1, 22, 333}));

  textio::RecordLayout mixed = parseLayout("(A4,F4.1)");
  TextCell cell;
  double x = 0.0;
  reader.beginStatement(mixed);
  reader.transfer(cell);
  reader.transfer(x);
  reader.endStatement();
  EXPECT_EQ(text(cell), "a,bc    ");
  EXPECT_EQ(x, 1.5);
}

TEST_F(RecordReaderTest, ShortRecordsAndSkipsPastTheEndReadAsBlanks) {
  // The second field is columns 11-15 and five blanks: 12 with 4 implied decimals.
  RecordReader reader = openDeck("    1.5000   12\nTITLE OF RUN\n12\n");
  EXPECT_EQ(readReals(reader, "(2F10.4)", 2), (std::vector<double>{1.5, 0.0012}));

  textio::RecordLayout title = parseLayout("(20A4)");
  std::vector<TextCell> cells(4);
  reader.beginStatement(title);
  for (TextCell& c : cells) reader.transfer(c);
  reader.endStatement();
  EXPECT_EQ(text(cells[0]), "TITL    ");
  EXPECT_EQ(text(cells[1]), "E OF    ");
  EXPECT_EQ(text(cells[2]), " RUN    ");
  EXPECT_EQ(text(cells[3]), "        ");

  textio::RecordLayout skip = parseLayout("(I2,10X,I2)");
  int32_t a = -1, b = -1;
  reader.beginStatement(skip);
  reader.transfer(a);
  reader.transfer(b);
  reader.endStatement();
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 0);
}

TEST_F(RecordReaderTest, SkipSlashAndMixedItemsWithGeneralFields) {
  RecordReader reader = openDeck("1 xxx 2\r\n 3        7   0.25\r\n");
  textio::RecordLayout layout = parseLayout("(I2,3X,I2,/,I2,2G10.0)");
  int32_t a = 0, b = 0, c = 0, g = 0;
  double x = 0.0;
  reader.beginStatement(layout);
  reader.transfer(a);
  reader.transfer(b);
  reader.transfer(c);
  reader.transfer(g);
  reader.transfer(x);
  reader.endStatement();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(g, 7);
  EXPECT_EQ(x, 0.25);
}

TEST_F(RecordReaderTest, WideTextFieldKeepsItsRightmostCharacters) {
  RecordReader reader = openDeck(std::string("0123456789\n\0\r\xff", 14));
  textio::RecordLayout wide = parseLayout("(A10)");
  textio::RecordLayout narrow = parseLayout("(A3)");
  TextCell cell;
  reader.beginStatement(wide);
  reader.transfer(cell);
  reader.endStatement();
  EXPECT_EQ(text(cell), "23456789");
  // Arbitrary bytes, a lone CR included, are characters like any other;
  // a last line without a line feed is a record.
  reader.beginStatement(narrow);
  reader.transfer(cell);
  reader.endStatement();
  EXPECT_EQ(text(cell), std::string("\0\r\xff     ", 8));
}

TEST_F(RecordReaderTest, ReadsRecordsLongerThanAnyBuffer) {
  constexpr int kSkip = 300000;
  RecordReader reader = openDeck(std::string(kSkip, 'x') + "   42" + std::string(100000, 'y') + "\n   -7\n");
  textio::RecordLayout far = parseLayout(std::string("(").append(std::to_string(kSkip)).append("X,I5)"));
  textio::RecordLayout near = parseLayout("(I5)");
  int32_t value = 0;
  reader.beginStatement(far);
  reader.transfer(value);
  reader.endStatement();
  EXPECT_EQ(value, 42);
  reader.beginStatement(near);
  reader.transfer(value);
  reader.endStatement();
  EXPECT_EQ(value, -7);
}

TEST_F(RecordReaderTest, EmptyDeckFailsAtTheFirstStatementWithEndOfFile) {
  RecordReader reader = openDeck("");
  textio::RecordLayout layout = parseLayout("(20A4)");
  testsupport::InProcessEnd end = testsupport::runInProcess([&] { reader.beginStatement(layout); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(24));
  EXPECT_EQ(end.firstStderrLine(), severeLine(24, "end-of-file during read", 5, deckPath()));
}

TEST_F(RecordReaderTest, DeckEndingInsideAStatementFailsWithEndOfFile) {
  RecordReader reader = openDeck("         1         2\n");
  testsupport::InProcessEnd end = testsupport::runInProcess([&] { readReals(reader, "(2G10.0)", 3); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(24));
}

TEST_F(RecordReaderTest, LetterInAFieldFailsWithConversionError) {
  RecordReader reader = openDeck("    1.0000    2.0O00\n");
  testsupport::InProcessEnd end = testsupport::runInProcess([&] { readReals(reader, "(2F10.4)", 2); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(64));
  EXPECT_EQ(end.firstStderrLine(), severeLine(64, "input conversion error", 5, deckPath()));
}

TEST_F(RecordReaderTest, WholeNumberWithPointIsNoIntegerField) {
  RecordReader reader = openDeck("       12.\n");
  textio::RecordLayout layout = parseLayout("(8G10.0)");
  int32_t value = 0;
  testsupport::InProcessEnd end = testsupport::runInProcess([&] {
    reader.beginStatement(layout);
    reader.transfer(value);
  });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(64));
}

}  // namespace

namespace {

// Keeps what an observer is told, in order.
struct Witness : textio::ReadObserver {
  std::vector<std::pair<size_t, std::string>> records;
  std::vector<textio::FieldRead> fields;
  std::vector<std::string> texts;
  int statements = 0;
  void statementBegun(const textio::RecordLayout&) override { ++statements; }
  void recordRead(size_t number, std::string_view record) override { records.emplace_back(number, record); }
  void fieldRead(const textio::FieldRead& field) override {
    fields.push_back(field);
    texts.emplace_back(field.text);
  }
};

// The observer sees the columns the reader takes: whole fields, a field cut
// short by a comma (the next field starts after it), a field beyond the
// record's end, the next record of a list, and the field that fails.
TEST_F(RecordReaderTest, ObserverSeesEachRecordAndFieldAsRead) {
  RecordReader reader = openDeck("1.5,2.5       20\n       3.0\n  x\n");
  Witness witness;
  reader.setObserver(&witness);
  EXPECT_EQ(readReals(reader, "(3F10.4)", 5), (std::vector<double>{1.5, 2.5, 0.002, 3.0, 0.0}));
  ASSERT_EQ(witness.records.size(), 2u);
  EXPECT_EQ(witness.records[1], (std::pair<size_t, std::string>{2, "       3.0"}));
  ASSERT_EQ(witness.fields.size(), 5u);
  EXPECT_EQ(witness.texts, (std::vector<std::string>{"1.5", "2.5       ", "20", "       3.0", ""}));
  const size_t first[] = {1, 5, 15, 1, 11}, taken[] = {4, 10, 10, 10, 10};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(witness.fields[i].firstColumn, first[i]) << i;
    EXPECT_EQ(witness.fields[i].columns, taken[i]) << i;
    EXPECT_EQ(witness.fields[i].endedByComma, i == 0) << i;
    EXPECT_EQ(witness.fields[i].record, i < 3 ? 1u : 2u) << i;
  }
  int32_t n = 0;
  const textio::RecordLayout integer = parseLayout("(I5)");
  const testsupport::InProcessEnd end = testsupport::runInProcess([&] {
    reader.beginStatement(integer);
    reader.transfer(n);
  });
  EXPECT_EQ(end.status, runtime::fatalStatus(runtime::Message::conversionError));
  ASSERT_EQ(witness.fields.size(), 6u);
  EXPECT_FALSE(witness.fields[5].converted);
  EXPECT_EQ(witness.texts[5], "  x");
  EXPECT_EQ(witness.statements, 2);
}

}  // namespace
