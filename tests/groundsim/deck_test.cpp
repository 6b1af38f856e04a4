#include "groundsim/deck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/run_end.h"
#include "tests/support/diagnostics.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "textio/connection.h"
#include "textio/record_reader.h"

namespace groundsim {
namespace {

using testsupport::severeLine;

using testsupport::InProcessEnd;
using testsupport::ScratchDir;

// Values right-justified in fields of the given width, as one record.
std::string fields(size_t width, const std::vector<std::string>& values) {
  std::string record;
  for (const std::string& v : values) record += std::string(width - v.size(), ' ') + v;
  return record + "\n";
}

// The deck as "DATA" in a scratch directory, read in-process through a
// reader on it; the problem record survives the run's end for inspection.
class Deck : public ::testing::Test {
 protected:
  std::unique_ptr<MotionProblem> p = std::make_unique<MotionProblem>();
  ScratchDir dir;

  std::string dataPath() const { return (dir.path() / "DATA").string(); }

  InProcessEnd read(const std::string& deck, const std::function<void(textio::RecordReader&)>& body) {
    dir.write("DATA", deck);
    return testsupport::runInProcess([&] {
      textio::RecordReader reader(textio::openFile(5, dataPath(), textio::OpenMode::openOrCreate));
      body(reader);
    });
  }
  std::string fatalLine(int n, const char* text) const { return severeLine(n, text, 5, dataPath()); }
};

const std::string kHead =
    "Test problem title that runs on to the eightieth column of the record........END\n" +
    fields(10, {"0.05", "3.0", "0.0", "4.5", "7.0", "1e3", "JUNK"}) +
    "    4    1.5000    6.0000   16.0000    0.1000    0.2500    0.3000    2\n" +
    "    0.0100    0.2500    0.5000    2    4    1  -12   20   -1 JUNK\n";

TEST_F(Deck, ProblemHead) {
  auto end = read(kHead, [&](textio::RecordReader& d) { readProblemHead(d, *p); });
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(std::string(p->title(1).data(), 4), "Test");
  EXPECT_EQ(std::string(p->title(20).data(), 8), ".END    ");
  EXPECT_EQ(p->tfirst, 0.05);
  EXPECT_EQ(p->tlast, 3.0);
  EXPECT_EQ(p->tshort, 0.0);
  EXPECT_EQ(p->tlong, 4.5);
  EXPECT_EQ(p->icase, 4);
  EXPECT_EQ(p->trise, 1.5);
  EXPECT_EQ(p->tlevel, 6.0);
  EXPECT_EQ(p->duration, 16.0);
  EXPECT_EQ(p->ea, 0.1);
  EXPECT_EQ(p->ealpha, 0.25);
  EXPECT_EQ(p->ebeta, 0.3);
  EXPECT_EQ(p->npow, 2);
  EXPECT_EQ(p->dt, 0.01);
  EXPECT_EQ(p->pga, 245.25);  // 0.25 g
  EXPECT_EQ(p->seed, 0.5);
  EXPECT_EQ(p->ndamp, 2);
  EXPECT_EQ(p->ncycle, 4);
  EXPECT_EQ(p->nmotion, 1);
  EXPECT_EQ(p->nper, -12);
  EXPECT_EQ(p->nresp, 20);
  EXPECT_EQ(p->nsdf, -1);
}

// Record 2's fifth and sixth fields are converted though not kept.
TEST_F(Deck, UnusedFieldOfRecord2MustStillConvert) {
  std::string deck = kHead;
  deck.replace(deck.find("1e3"), 3, "1x3");
  auto end = read(deck, [&](textio::RecordReader& d) { readProblemHead(d, *p); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(64));
  EXPECT_EQ(end.firstStderrLine(), fatalLine(64, "input conversion error"));
}

// A list continues on further records and the next statement starts after them.
TEST_F(Deck, DampingOverTwoRecords) {
  p->ndamp = 9;
  const std::string deck = fields(10, {"0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "0.07", "0.08"}) +
                           fields(10, {"0.09", "0.10"}) + fields(10, {"0.11"});
  auto end = read(deck, [&](textio::RecordReader& d) {
    readDamping(d, *p);
    p->ndamp = 1;
    readDamping(d, *p);
  });
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(p->damp(8), 0.08);
  EXPECT_EQ(p->damp(9), 0.09);
  EXPECT_EQ(p->damp(10), 0.0);
  EXPECT_EQ(p->damp(1), 0.11);  // the second statement skipped the rest of record 2
}

TEST_F(Deck, NoDampingStillConsumesARecord) {
  p->ndamp = 0;
  const std::string deck = fields(10, {"0.05"}) + fields(10, {"0.07"});
  auto end = read(deck, [&](textio::RecordReader& d) {
    readDamping(d, *p);
    p->ndamp = 1;
    readDamping(d, *p);
  });
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(p->damp(1), 0.07);
}

// A count above the capacity ends the run when the first element beyond it is
// due: a bad field before that point is reported first, one at it never.
TEST_F(Deck, CountAboveCapacity) {
  struct Case {
    const char* what;
    std::string tail;
    int message;
  };
  const std::vector<Case> cases = {
      {"eleventh field bad", fields(10, {"0.09", "0.10", "X"}), 161},
      {"tenth field bad", fields(10, {"0.09", "X", "0.11"}), 64},
  };
  for (const Case& c : cases) {
    p = std::make_unique<MotionProblem>();
    p->ndamp = 11;
    const std::string deck =
        fields(10, {"0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "0.07", "0.08"}) + c.tail;
    auto end = read(deck, [&](textio::RecordReader& d) { readDamping(d, *p); });
    ASSERT_TRUE(end.ended) << c.what;
    EXPECT_EQ(end.status, testsupport::severeStatus(c.message)) << c.what;
    if (c.message == 161) {
      EXPECT_EQ(end.firstStderrLine(), severeLine(161, "Program Exception - array bounds exceeded"));
      EXPECT_EQ(p->damp(10), 0.10);
    }
  }
}

TEST_F(Deck, ListedPeriodsAboveCapacity) {
  p->nper = -301;
  std::string deck;
  for (int r = 0; r < 31; ++r) deck += fields(8, std::vector<std::string>(10, "0.5000"));
  auto end = read(deck, [&](textio::RecordReader& d) { readListedGrid(d, *p); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(161));
  EXPECT_EQ(p->tper(300), 0.5);
}

const std::string kPeriods12 = fields(8, {"0.0500", "0.0800", "0.1000", "0.1500", "0.2000", "0.3000",
                                          "0.5000", "0.7000", "1.0000", "1.5000"}) +
                               fields(8, {"2.0000", "50.0000"});
const std::string kDensities12 = fields(13, {"1.000", "2.000", "3.000", "4.000", "5.000", "6.000"}) +
                                 fields(13, {"7.000", "8.000", "9.000", "10.000", "11.000", "12.000"});

// Twelve listed periods and densities, each list over two records, the
// densities held in frequency order; no overrides and no range records.
TEST_F(Deck, ListedGridOfTwelve) {
  p->nper = -12;
  const std::string deck =
      kPeriods12 + kDensities12 + fields(10, {"0", "3"}) + fields(10, {"99.0"}) + fields(10, {"0.5", "7.5"});
  auto end = read(deck, [&](textio::RecordReader& d) {
    readListedGrid(d, *p);
    p->nresp = 1;
    readTargetPoints(d, *p);
  });
  ASSERT_FALSE(end.ended) << end.stderrText;
  ASSERT_EQ(p->nper, 12);
  EXPECT_EQ(p->tper(1), 0.05);
  EXPECT_EQ(p->tper(10), 1.5);
  EXPECT_EQ(p->tper(11), 2.0);
  EXPECT_EQ(p->tper(12), 50.0);
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(p->gwk(12 - k + 1), static_cast<double>(k)) << k;
  // imod 0: the three range records are not read; the next record is group 11's.
  EXPECT_EQ(p->xresp(1), 0.5);
  EXPECT_EQ(p->yresp(1), 7.5);
}

// Overrides by period (first match only, 50.0 is a period, above it the end),
// then range factors with exclusive limits, overlapping ranges multiplying.
TEST_F(Deck, OverridesThenRangeFactors) {
  p->nper = -5;
  const std::string deck = fields(8, {"0.2000", "0.2002", "0.5000", "1.0000", "50.0000"}) +
                           fields(13, {"1.000", "2.000", "3.000", "4.000", "5.000"}) +
                           fields(10, {"1", "2"}) +
                           fields(10, {"0.2001", "20.0"}) +   // within 0.0002 of the first two periods
                           fields(10, {"50.0", "60.0"}) +     // exactly 50: an override
                           fields(10, {"0.7", "70.0"}) +      // matches no period
                           fields(10, {"50.0001", "80.0"}) +  // end marker
                           fields(10, {"0.2", "1.0", "10.0"}) + fields(10, {"0.3", "60.0", "3.0"});
  auto end = read(deck, [&](textio::RecordReader& d) { readListedGrid(d, *p); });
  ASSERT_FALSE(end.ended) << end.stderrText;
  auto density = [&](int k) { return p->gwk(5 - k + 1); };
  EXPECT_EQ(density(1), 20.0);        // overridden; at the lower limit of the first range
  EXPECT_EQ(density(2), 2.0 * 10.0);  // inside the first range only
  EXPECT_EQ(density(3), 3.0 * 10.0 * 3.0);
  EXPECT_EQ(density(4), 4.0 * 3.0);   // at the upper limit of the first range
  EXPECT_EQ(density(5), 60.0 * 3.0);  // overridden, then scaled
}

TEST_F(Deck, EmptyListedGrid) {
  p->nper = 0;
  const std::string deck =
      "\n\n" + fields(10, {"0", "0"}) + fields(10, {"51.0"}) + fields(10, {"0.5", "7.5"});
  auto end = read(deck, [&](textio::RecordReader& d) {
    readListedGrid(d, *p);
    p->nresp = 1;
    readTargetPoints(d, *p);
  });
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(p->nper, 0);
  EXPECT_EQ(p->xresp(1), 0.5);
}

TEST_F(Deck, EndOfFileBeforeTheEndMarker) {
  p->nper = -2;
  const std::string deck = fields(8, {"0.1000", "0.5000"}) + fields(13, {"1.000", "2.000"}) +
                           fields(10, {"0", "0"}) + fields(10, {"0.1", "9.0"});
  auto end = read(deck, [&](textio::RecordReader& d) { readListedGrid(d, *p); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(24));
  EXPECT_EQ(end.firstStderrLine(), fatalLine(24, "end-of-file during read"));
  EXPECT_EQ(p->gwk(2), 9.0);
}

// Curve points: one pair per record.
TEST_F(Deck, TargetAndDensityPoints) {
  p->nresp = 2;
  p->nsdf = 2;
  const std::string deck = fields(10, {"0.0300", "1.6979", "junk"}) + fields(10, {"0.0400", "2.4981"}) +
                           fields(10, {"10.0", "8.25"}) + fields(10, {"20.0", "9.5"});
  auto end = read(deck, [&](textio::RecordReader& d) {
    readTargetPoints(d, *p);
    readDensityPoints(d, *p);
  });
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(p->xresp(1), 0.03);
  EXPECT_EQ(p->yresp(1), 1.6979);
  EXPECT_EQ(p->xresp(2), 0.04);
  EXPECT_EQ(p->yresp(2), 2.4981);
  EXPECT_EQ(p->xsdf(2), 20.0);
  EXPECT_EQ(p->ysdf(2), 9.5);
}

// A negative count consumes one record and stores nothing.
TEST_F(Deck, NegativeTargetCountConsumesOneRecord) {
  p->nresp = -1;
  const std::string deck = fields(10, {"0.03", "1.5"}) + fields(10, {"0.04", "2.5"});
  auto end = read(deck, [&](textio::RecordReader& d) {
    readTargetPoints(d, *p);
    p->nresp = 1;
    readTargetPoints(d, *p);
  });
  ASSERT_FALSE(end.ended) << end.stderrText;
  EXPECT_EQ(p->xresp(1), 0.04);
}

TEST_F(Deck, LetterInATargetField) {
  p->nresp = 2;
  const std::string deck = fields(10, {"0.03", "1.5"}) + fields(10, {"0.04", "2.5A"});
  auto end = read(deck, [&](textio::RecordReader& d) { readTargetPoints(d, *p); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(64));
  EXPECT_EQ(end.firstStderrLine(), fatalLine(64, "input conversion error"));
}

}  // namespace
}  // namespace groundsim
