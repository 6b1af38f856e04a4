// Runs the matching corpus and prints its figures against the goals:
// corpus_bench DIR [--jobs N] [--first I --last J] [--csv FILE] [--records OUT].
// Problems run side by side on N threads; each motion's time is the CPU time
// of its own thread, so it is a one-core figure whatever N is.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "corpus_character.h"
#include "corpus_cli.h"
#include "corpus_index.h"
#include "corpus_run.h"
#include "corpus_stats.h"

namespace {

using corpus::median;
using corpus::Outcome;
using corpus::quantile;

constexpr const char* kUsage =
    "usage: corpus_bench DIR [--jobs N] [--first I --last J] [--csv FILE] [--records OUT]";

using corpus::kCharacterMeasures;
using corpus::relativeChange;

template <class Pred>
size_t countIf(const std::vector<Outcome>& all, Pred p) {
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), p));
}

// What a motion's character is compared against: the match against the
// scaled seed as read (the goal's figure), the match against the seed
// brought to rest (the matching's own share), and the seed brought to rest
// against the seed as read (the correction's share).
struct Comparison {
  const analysis::RecordMeasures Outcome::*after;
  const analysis::RecordMeasures Outcome::*before;
};
constexpr Comparison kAgainstSeed{&Outcome::refined, &Outcome::seed};
constexpr Comparison kAgainstRest{&Outcome::refined, &Outcome::seedAtRest};
constexpr Comparison kCorrection{&Outcome::seedAtRest, &Outcome::seed};
constexpr std::array<Comparison, 3> kComparisons{kCorrection, kAgainstRest, kAgainstSeed};

bool keptIn(const Outcome& r, const corpus::CharacterMeasure& m, const Comparison& c) {
  return corpus::kept(m, r.*c.after, r.*c.before);
}
bool characterKept(const Outcome& r) { return corpus::characterKept(r.refined, r.seed); }

// "PGA within +-10 %", "D5-95 within +-1 s".
std::string goalText(const corpus::CharacterMeasure& m) {
  char b[64];
  std::snprintf(b, sizeof b, "%s within +-%g %s", m.name, m.limit * m.printed, m.printed == 1.0 ? "s" : "%");
  return b;
}

bool atRest(const Outcome& r) {
  return std::abs(r.refined.vEnd) < 0.01 && std::abs(r.refined.dEnd) < 0.1 && r.firstSample == 0.0 &&
         r.lastSample == 0.0;
}

void printShare(const char* what, size_t n, size_t of, const char* goal) {
  std::printf("  %-66s %4zu / %-4zu %6.1f %%   goal %s\n", what, n, of,
              100.0 * static_cast<double>(n) / static_cast<double>(of), goal);
}

std::string seedName(const corpus::CorpusProblem& c) {
  if (c.seed == corpus::SeedSource::elCentro) return "el-centro";
  char b[32];
  std::snprintf(b, sizeof b, "groundsim x%g", c.seedFactor);
  return b;
}

void printProblemLine(const Outcome& r) {
  const corpus::CorpusProblem& c = r.problem;
  std::printf(
      "  %4d %-15s %-11s %-13s %4.0f%% %5.3f %4.0f %5.3g-%-4.3g %6.3f %6.4f@%-7.4g %6.4f@%-7.4g %-3s %+6.1f "
      "%+6.1f %+5.2f %+6.1f %8.2g %8.2g %6.2f\n",
      c.id, c.family.c_str(), c.envelope.c_str(), seedName(c).c_str(), 100.0 * c.damping, c.dt, c.duration,
      c.bandLo, c.bandHi, r.scale, r.lowest.ratio, r.lowest.period, r.highest.ratio, r.highest.period,
      r.calledConverged ? "yes" : "no", 100.0 * relativeChange(r.refined.pga, r.seed.pga),
      100.0 * relativeChange(r.refined.arias, r.seed.arias), r.refined.d5_95 - r.seed.d5_95,
      100.0 * relativeChange(r.refined.pgvPerPga, r.seed.pgvPerPga), r.refined.vEnd, r.refined.dEnd,
      r.seconds);
}

void printHeader() {
  std::printf("  %4s %-15s %-11s %-13s %5s %5s %4s %10s %6s %14s %14s %-3s %6s %6s %5s %6s %8s %8s %6s\n",
              "id", "family", "envelope", "seed", "damp", "dt", "dur", "band", "scale", "min@T", "max@T",
              "cv", "PGA%", "AI%", "D595", "PV/PA%", "v_end", "d_end", "cpu_s");
}

// The kinds a motion belongs to: its target family (EC8 by type), its seed,
// its damping and, for groundsim's seeds, its envelope.
std::vector<std::string> kindsOf(const corpus::CorpusProblem& c) {
  const std::string family = c.family.starts_with("ec8-") ? "ec8 type " + c.family.substr(4, 1) : c.family;
  std::vector<std::string> kinds{family, seedName(c),
                                 "damping " + std::to_string(std::lround(100.0 * c.damping)) + " %"};
  if (c.seed == corpus::SeedSource::groundsim) kinds.push_back("envelope " + c.envelope);
  return kinds;
}

void printGroups(const std::vector<Outcome>& all) {
  std::vector<std::string> keys;
  std::vector<size_t> total, within;
  for (const Outcome& r : all)
    for (const std::string& k : kindsOf(r.problem)) {
      const size_t at = static_cast<size_t>(std::find(keys.begin(), keys.end(), k) - keys.begin());
      if (at == keys.size()) keys.push_back(k), total.push_back(0), within.push_back(0);
      ++total[at];
      within[at] += r.within ? 1 : 0;
    }
  std::printf("\nWithin +-5 %% everywhere, by kind:\n");
  for (size_t i = 0; i < keys.size(); ++i)
    std::printf("  %-22s %4zu / %-4zu\n", keys[i].c_str(), within[i], total[i]);
}

// The motions of each kind, all of them first, then the kinds by what they
// say (family, seed, damping, envelope) and name.
struct Group {
  size_t category;  // index into kindsOf's list
  std::string kind;
  std::vector<const Outcome*> motions;
};
std::vector<Group> groupsOf(const std::vector<Outcome>& all) {
  std::vector<Group> groups;
  for (const Outcome& r : all) {
    const std::vector<std::string> kinds = kindsOf(r.problem);
    for (size_t c = 0; c < kinds.size(); ++c) {
      auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.kind == kinds[c]; });
      if (g == groups.end()) g = groups.insert(groups.end(), {c, kinds[c], {}});
      g->motions.push_back(&r);
    }
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return std::tie(a.category, a.kind) < std::tie(b.category, b.kind);
  });
  Group everything{0, "all", {}};
  for (const Outcome& r : all) everything.motions.push_back(&r);
  groups.insert(groups.begin(), std::move(everything));
  return groups;
}

void printSplitHeader() {
  std::printf("  %-22s %4s", "kind", "n");
  for (const corpus::CharacterMeasure& m : kCharacterMeasures)
    std::printf(" | %-8s %6s %6s %6s", m.name, "C", "M", "R");
  std::printf("\n");
}

// Per kind and measure, for the correction alone (C: the seed at rest
// against the seed), the matching alone (M: the refined record against the
// seed at rest) and both (R: the refined record against the seed, as the
// goal reads): how many motions keep the character, then the median change.
void printCharacterSplit(const std::vector<Outcome>& all) {
  const std::vector<Group> groups = groupsOf(all);
  std::printf(
      "\nCharacter kept, by kind: C the seed at rest / the seed (the correction alone), M the refined record "
      "/ the seed at rest (the matching alone), R the refined record / the seed:\n");
  printSplitHeader();
  for (const Group& g : groups) {
    std::printf("  %-22s %4zu", g.kind.c_str(), g.motions.size());
    for (const corpus::CharacterMeasure& m : kCharacterMeasures) {
      std::printf(" | %-8s", "");
      for (const Comparison& c : kComparisons)
        std::printf(" %6zu",
                    static_cast<size_t>(std::count_if(g.motions.begin(), g.motions.end(),
                                                      [&](const Outcome* r) { return keptIn(*r, m, c); })));
    }
    std::printf("\n");
  }
  std::printf("\nMedian change, by kind (%% ; D5-95 in s), the same columns:\n");
  printSplitHeader();
  for (const Group& g : groups) {
    std::printf("  %-22s %4zu", g.kind.c_str(), g.motions.size());
    for (const corpus::CharacterMeasure& m : kCharacterMeasures) {
      std::printf(" | %-8s", "");
      for (const Comparison& c : kComparisons) {
        std::vector<double> changes;
        for (const Outcome* r : g.motions) changes.push_back(m.printed * m.change(r->*c.after, r->*c.before));
        std::printf(" %+6.1f", median(changes));
      }
    }
    std::printf("\n");
  }
}

void printTimes(const std::vector<Outcome>& all) {
  std::vector<double> perReference, reference, long8001;
  for (const Outcome& r : all) {
    perReference.push_back(r.seconds * 2001.0 / static_cast<double>(r.samples));
    if (r.problem.dt == 0.01 && r.problem.duration == 20.0) reference.push_back(r.seconds);
    if (r.samples == 8001) long8001.push_back(r.seconds);
  }
  std::printf("\nCPU time per motion, one core (s):\n");
  std::printf(
      "  all motions, scaled to 2001 samples (t * 2001 / n):  median %.3f  p95 %.3f   goal median < 0.2, p95 "
      "< 1\n",
      median(perReference), quantile(perReference, 0.95));
  std::printf("  the %3zu motions of 2001 samples (20 s at 0.01 s):    median %.3f  p95 %.3f\n",
              reference.size(), median(reference), quantile(reference, 0.95));
  std::printf(
      "  the %3zu motions of 8001 samples (40 s at 0.005 s):   median %.3f  p95 %.3f   goal median < 1\n",
      long8001.size(), median(long8001), quantile(long8001, 0.95));
}

void printSummary(const std::vector<Outcome>& all) {
  const size_t n = all.size();
  std::printf(
      "Corpus: %zu motions, one damping each, tolerance +-5 %%, measured on %d periods a decade plus the "
      "extremum search\n\n",
      n, corpus::kMeasureDecade);
  printShare("within +-5 % at every period of the band",
             countIf(all, [](const Outcome& r) { return r.within; }), n, ">= 99 %");
  printShare("  the same on the record resampled 8 times finer (peaks within T/160)",
             countIf(all, [](const Outcome& r) { return r.fineWithin; }), n, "");
  printShare("called converged by the matcher",
             countIf(all, [](const Outcome& r) { return r.calledConverged; }), n, "");
  printShare("called converged but outside somewhere",
             countIf(all, [](const Outcome& r) { return r.calledConverged && !r.within; }), n, "0");
  printShare("  the same on the record resampled 8 times finer",
             countIf(all, [](const Outcome& r) { return r.calledConverged && !r.fineWithin; }), n, "");
  printShare("at rest: |v_end| < 0.01 cm/s, |d_end| < 0.1 cm, first = last = 0", countIf(all, atRest), n,
             "100 %");
  printShare("  |v_end| < 0.01 cm/s",
             countIf(all, [](const Outcome& r) { return std::abs(r.refined.vEnd) < 0.01; }), n, "");
  printShare("  |d_end| < 0.1 cm",
             countIf(all, [](const Outcome& r) { return std::abs(r.refined.dEnd) < 0.1; }), n, "");
  printShare("  first and last samples zero",
             countIf(all, [](const Outcome& r) { return r.firstSample == 0.0 && r.lastSample == 0.0; }), n,
             "");
  for (const corpus::CharacterMeasure& m : kCharacterMeasures)
    printShare((goalText(m) + " of the scaled seed").c_str(),
               countIf(all, [&](const Outcome& r) { return keptIn(r, m, kAgainstSeed); }), n, ">= 95 %");
  for (const corpus::CharacterMeasure& m : kCharacterMeasures)
    printShare(("  " + goalText(m) + " of the scaled seed at rest (the matching alone)").c_str(),
               countIf(all, [&](const Outcome& r) { return keptIn(r, m, kAgainstRest); }), n, "");
  for (const corpus::CharacterMeasure& m : kCharacterMeasures)
    printShare(("  " + goalText(m) + ": the seed at rest (the correction alone)").c_str(),
               countIf(all, [&](const Outcome& r) { return keptIn(r, m, kCorrection); }), n, "");
  printGroups(all);
  printCharacterSplit(all);
  printTimes(all);
  std::printf("\nMotions outside +-5 %% somewhere (their best state):\n");
  printHeader();
  for (const Outcome& r : all)
    if (!r.within) printProblemLine(r);
  std::printf("\nMotions with a character goal or the rest goal missed:\n");
  printHeader();
  for (const Outcome& r : all)
    if (r.within && !(characterKept(r) && atRest(r))) printProblemLine(r);
}

void writeCsv(const std::string& file, const std::vector<Outcome>& all) {
  std::ofstream out(file);
  out << "id,family,envelope,seed,seed_factor,damping,dt,duration_s,band_lo_s,band_hi_s,samples,scale,"
         "called_converged,within,ratio_min,ratio_min_period_s,ratio_max,ratio_max_period_s,fine_within,"
         "fine_ratio_min,fine_ratio_min_period_s,fine_ratio_max,fine_ratio_max_period_s,iterations,"
         "first_cm_s2,last_cm_s2,v_end_cm_s,d_end_cm,before_pga,after_pga,before_arias,after_arias,"
         "before_d5_95,after_d5_95,before_pgv_pga,after_pgv_pga,cpu_s,"
         "at_rest_pga,at_rest_arias,at_rest_d5_95,at_rest_pgv_pga,before_pgv,at_rest_pgv,after_pgv\n";
  for (const Outcome& r : all) {
    const corpus::CorpusProblem& c = r.problem;
    char b[1024];
    std::snprintf(b, sizeof b,
                  "%d,%s,%s,%s,%g,%g,%g,%g,%g,%g,%zu,%.6g,%d,%d,%.6f,%.6g,%.6f,%.6g,%d,%.6f,%.6g,%.6f,%.6g,%"
                  "d,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,"
                  "%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,%.4f,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g\n",
                  c.id, c.family.c_str(), c.envelope.c_str(),
                  c.seed == corpus::SeedSource::elCentro ? "el-centro" : "groundsim", c.seedFactor, c.damping,
                  c.dt, c.duration, c.bandLo, c.bandHi, r.samples, r.scale, r.calledConverged ? 1 : 0,
                  r.within ? 1 : 0, r.lowest.ratio, r.lowest.period, r.highest.ratio, r.highest.period,
                  r.fineWithin ? 1 : 0, r.fineLowest.ratio, r.fineLowest.period, r.fineHighest.ratio,
                  r.fineHighest.period, r.iterations, r.firstSample, r.lastSample, r.refined.vEnd,
                  r.refined.dEnd, r.seed.pga, r.refined.pga, r.seed.arias, r.refined.arias, r.seed.d5_95,
                  r.refined.d5_95, r.seed.pgvPerPga, r.refined.pgvPerPga, r.seconds, r.seedAtRest.pga,
                  r.seedAtRest.arias, r.seedAtRest.d5_95, r.seedAtRest.pgvPerPga, r.seed.pgv,
                  r.seedAtRest.pgv, r.refined.pgv);
    out << b;
  }
}

void writeRecords(const std::string& dir, const std::vector<Outcome>& all) {
  std::filesystem::create_directories(dir);
  for (const Outcome& r : all) {
    std::ofstream out(std::filesystem::path(dir) / (corpus::problemFolder(r.problem.id) + ".txt"));
    std::array<char, 32> b{};
    for (const double a : r.acc)
      out << std::string_view(b.data(), std::to_chars(b.data(), b.data() + b.size(), a).ptr) << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string records;  // a folder for the refined records, pNNN.txt in cm/s2
    const corpus::BenchOptions o =
        corpus::parseBenchOptions(argc, argv, kUsage, [&](const std::string& name, const char* value) {
          if (name != "--records") return false;
          records = value;
          return true;
        });
    std::vector<corpus::CorpusProblem> problems;
    for (const corpus::CorpusProblem& c : corpus::readIndex(o.dir))
      if (c.id >= o.first && c.id <= o.last) problems.push_back(c);
    if (problems.empty()) throw std::runtime_error("no problems selected");
    const std::vector<Outcome> all = corpus::runOnThreads<Outcome>(
        problems, o.jobs, [&](const corpus::CorpusProblem& c) { return corpus::runProblem(o.dir, c); });
    printSummary(all);
    if (!o.csv.empty()) writeCsv(o.csv, all);
    if (!records.empty()) writeRecords(records, all);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus_bench: %s\n", e.what());
    return 2;
  }
  return 0;
}
