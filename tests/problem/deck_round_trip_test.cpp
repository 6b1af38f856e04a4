// The writer, groundsim's reader and the explainer agree on the deck: a deck
// written with every record present reads back with the values it was
// written from, and the explainer names each field as the reader kept it.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "deckinspection/deck_explain.h"
#include "groundsim/constants.h"
#include "groundsim/deck.h"
#include "groundsim/deck_format.h"
#include "problem/deck_writer.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "textio/connection.h"
#include "textio/record_reader.h"

namespace {

using groundsim::DeckRecord;
using problem::DeckNumber;
using problem::DeckValues;

DeckNumber given(double v) { return {v, {}, false}; }

const std::vector<double> kDamping = {0.02, 0.03, 0.05, 0.07, 0.1, 0.12, 0.15, 0.2, 0.25};
const std::vector<double> kPeriods = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6};

// Every record present, each list long enough to go on to a second record.
DeckValues everyRecord() {
  DeckValues d;
  d.title = "every record of the deck";
  d.tfirst = given(0.04), d.tlast = given(4.0), d.tshort = given(0.05), d.tlong = given(3.5);
  d.icase = 2, d.npow = 3;
  d.trise = given(0.5), d.tlevel = given(1.0), d.duration = given(2.0);
  d.ea = given(1.25), d.ealpha = given(0.5), d.ebeta = given(0.75);
  d.dt = given(0.01), d.pga = given(0.3), d.seed = given(0.1234);
  d.ncycle = 1, d.nmotion = 1;
  for (double damping : kDamping) d.damping.push_back(given(damping));
  d.nper = -static_cast<int>(kPeriods.size());
  for (size_t k = 0; k < kPeriods.size(); ++k) {
    d.periods.push_back(given(kPeriods[k]));
    d.densities.push_back(given(100.0 + static_cast<double>(k)));
  }
  d.overrides = {{given(0.15), given(555.5)}};
  d.scales = {{given(0.42), given(0.58), given(2.0)}};
  d.target = {{given(0.04), given(2.0)}, {given(0.5), given(50.0)}, {given(5.0), given(20.0)}};
  d.nsdf = 2;
  d.density = {{given(6.0), given(30.0)}, {given(200.0), given(40.0)}};
  return d;
}

class DeckRoundTrip : public ::testing::Test {
 protected:
  DeckValues values = everyRecord();
  testsupport::ScratchDir dir;
  std::unique_ptr<groundsim::MotionProblem> p = std::make_unique<groundsim::MotionProblem>();

  void SetUp() override {
    dir.write("DATA", problem::writeDeck(values));
    const testsupport::InProcessEnd end = testsupport::runInProcess([&] {
      textio::RecordReader deck(textio::openFile(groundsim::kDeckUnit, (dir.path() / "DATA").string(),
                                                 textio::OpenMode::openOrCreate));
      groundsim::readProblemHead(deck, *p);
      groundsim::readDamping(deck, *p);
      groundsim::readListedGrid(deck, *p);
      groundsim::readTargetPoints(deck, *p);
      groundsim::readDensityPoints(deck, *p);
    });
    ASSERT_FALSE(end.ended) << end.stderrText;
  }
};

TEST_F(DeckRoundTrip, TheReaderKeepsWhatWasWritten) {
  const groundsim::MotionProblem& r = *p;
  std::string title;  // four characters in each of the cells
  for (int i = 1; i <= r.title.capacity; ++i) title += std::string(r.title(i).data(), 4);
  EXPECT_EQ(title, values.title + std::string(title.size() - values.title.size(), ' '));
  EXPECT_EQ((std::vector<double>{r.tfirst, r.tlast, r.tshort, r.tlong}),
            (std::vector<double>{0.04, 4.0, 0.05, 3.5}));
  EXPECT_EQ(r.icase, 2);
  EXPECT_EQ(r.npow, 3);
  EXPECT_EQ((std::vector<double>{r.trise, r.tlevel, r.duration, r.ea, r.ealpha, r.ebeta}),
            (std::vector<double>{0.5, 1.0, 2.0, 1.25, 0.5, 0.75}));
  EXPECT_EQ(r.dt, 0.01);
  EXPECT_EQ(r.pga, 0.3 * groundsim::kGravity);
  EXPECT_EQ(r.seed, 0.1234);
  EXPECT_EQ((std::vector<int32_t>{r.ndamp, r.ncycle, r.nmotion, r.nper, r.nresp, r.nsdf}),
            (std::vector<int32_t>{9, 1, 1, 12, 3, 2}));  // nper negated for a listed grid
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(r.damp(i), kDamping[static_cast<size_t>(i - 1)]) << i;
  // Densities are held in frequency order; the override at 0.15 s replaces
  // one, the range (0.42, 0.58) doubles those at 0.45, 0.5 and 0.55 s.
  for (int k = 1; k <= 12; ++k) {
    const double period = kPeriods[static_cast<size_t>(k - 1)];
    double density = period == 0.15 ? 555.5 : 100.0 + (k - 1);
    if (0.42 < period && period < 0.58) density *= 2.0;
    EXPECT_EQ(r.tper(k), period) << k;
    EXPECT_EQ(r.gwk(13 - k), density) << k;
  }
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(r.xresp(i), values.target[static_cast<size_t>(i - 1)][0].value) << i;
    EXPECT_EQ(r.yresp(i), values.target[static_cast<size_t>(i - 1)][1].value) << i;
  }
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(r.xsdf(i), values.density[static_cast<size_t>(i - 1)][0].value) << i;
    EXPECT_EQ(r.ysdf(i), values.density[static_cast<size_t>(i - 1)][1].value) << i;
  }
}

// What the reader makes of a field it keeps: the peak acceleration in cm/s2,
// the count of a listed grid's periods positive.
double keptAs(const groundsim::FieldFormat& field, double read) {
  if (field.realHome == &groundsim::MotionProblem::pga) return read * groundsim::kGravity;
  if (field.integerHome == &groundsim::MotionProblem::nper) return -read;
  return read;
}

// Item i (from 1) of a list as the reader kept it.
using Kept = std::function<double(int)>;

TEST_F(DeckRoundTrip, TheExplainerNamesEachFieldAsTheReaderKeptIt) {
  const groundsim::MotionProblem& r = *p;
  const std::map<std::string, Kept> lists = {
      {"damp", [&](int i) { return r.damp(i); }},
      {"tper", [&](int i) { return r.tper(i); }},
      {"xresp", [&](int i) { return r.xresp(i); }},
      {"yresp", [&](int i) { return r.yresp(i); }},
      {"xsdf", [&](int i) { return r.xsdf(i); }},
      {"ysdf", [&](int i) { return r.ysdf(i); }},
      {"density", [&](int i) { return values.densities[static_cast<size_t>(i - 1)].value; }},  // as written
  };
  const deckinspection::DeckExplanation e = deckinspection::explainDeck(dir.path() / "DATA");
  std::set<DeckRecord> seen;
  for (const deckinspection::ReadStatement& s : e.statements) {
    seen.insert(s.record);
    const groundsim::RecordFormat& format = groundsim::recordFormat(s.record);
    if (s.record == DeckRecord::title) continue;
    for (size_t i = 0; i < s.fields.size(); ++i) {
      const deckinspection::ReadField& f = s.fields[i];
      const double read = f.kind == deckinspection::FieldKind::integer ? f.integer : f.real;
      if (format.shape == groundsim::RecordShape::fields) {
        ASSERT_LT(i, format.fields.size()) << f.info.name;
        const groundsim::FieldFormat& field = format.fields[i];
        EXPECT_EQ(f.info.name, field.name);
        if (field.realHome == nullptr && field.integerHome == nullptr) continue;
        const double kept = field.realHome ? r.*field.realHome : r.*field.integerHome;
        EXPECT_EQ(keptAs(field, read), kept) << f.info.name;
        continue;
      }
      const size_t open = f.info.name.find('(');
      ASSERT_NE(open, std::string::npos) << f.info.name;
      const auto kept = lists.find(f.info.name.substr(0, open));
      ASSERT_NE(kept, lists.end()) << f.info.name;
      const int index = std::stoi(f.info.name.substr(open + 1));
      EXPECT_EQ(read, kept->second(index)) << f.info.name;
    }
  }
  EXPECT_EQ(seen.size(), groundsim::kDeckRecords);
}

}  // namespace
