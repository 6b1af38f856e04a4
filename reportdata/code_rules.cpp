#include "reportdata/code_rules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace reportdata {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLimitSlack = 1e-9;

// Over the band's points: the ratio that `worse` prefers, NaN above all.
template <typename Worse>
Worst worstRatio(std::span<const double> periods, std::span<const double> achieved,
                 std::span<const double> target, const Band& band, Worse worse) {
  Worst w{kNaN, 0.0};
  bool any = false;
  for (size_t i = 0; i < periods.size(); ++i) {
    if (!inBand(band, periods[i])) continue;
    const double r = achieved[i] / target[i];
    if (std::isnan(r)) return {r, periods[i]};
    if (!any || worse(r, w.value)) w = {r, periods[i]};
    any = true;
  }
  return w;
}

CodeCheck check(std::string code, std::string clause, std::string rule, std::string subject, double value,
                double limit, bool passes) {
  CodeCheck c;
  c.code = std::move(code);
  c.clause = std::move(clause);
  c.rule = std::move(rule);
  c.subject = std::move(subject);
  c.value = value;
  c.limit = limit;
  c.outcome = passes ? Outcome::pass : Outcome::fail;
  return c;
}

}  // namespace

Worst lowestRatio(std::span<const double> periods, std::span<const double> achieved,
                  std::span<const double> target, const Band& band) {
  return worstRatio(periods, achieved, target, band, [](double r, double w) { return r < w; });
}

Worst highestRatio(std::span<const double> periods, std::span<const double> achieved,
                   std::span<const double> target, const Band& band) {
  return worstRatio(periods, achieved, target, band, [](double r, double w) { return r > w; });
}

int longestRunBelow(std::span<const double> periods, std::span<const double> achieved,
                    std::span<const double> target, const Band& band) {
  int longest = 0, run = 0;
  for (size_t i = 0; i < periods.size(); ++i) {
    if (!inBand(band, periods[i])) continue;
    run = achieved[i] < target[i] ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

double pointsPerDecade(std::span<const double> periods, double freqLow, double freqHigh) {
  const Band band{1.0 / freqHigh, 1.0 / freqLow};
  double previous = freqLow, widest = 1.0;
  bool any = false;
  // Periods ascending: frequencies descending, so walk them backwards.
  for (size_t i = periods.size(); i-- > 0;) {
    if (!inBand(band, periods[i])) continue;
    const double f = 1.0 / periods[i];
    widest = std::max(widest, f / previous);
    previous = f;
    any = true;
  }
  if (!any) return 0.0;
  widest = std::max(widest, freqHigh / previous);
  return 1.0 / std::log10(widest);
}

Band ruleBand(double lo, double hi, std::span<const double> periods, const std::string& what) {
  try {
    return resolveBand(Band{lo, hi}, periods);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(what + ": " + e.what());
  }
}

CodeCheck atLeast(std::string code, std::string clause, std::string rule, std::string subject, double value,
                  double limit) {
  return check(std::move(code), std::move(clause), std::move(rule), std::move(subject), value, limit,
               value >= limit - std::fabs(limit) * kLimitSlack);
}

CodeCheck atMost(std::string code, std::string clause, std::string rule, std::string subject, double value,
                 double limit) {
  return check(std::move(code), std::move(clause), std::move(rule), std::move(subject), value, limit,
               value <= limit + std::fabs(limit) * kLimitSlack);
}

CodeCheck skipped(std::string code, std::string clause, std::string rule, double limit) {
  CodeCheck c = check(std::move(code), std::move(clause), std::move(rule), "suite", kNaN, limit, false);
  c.outcome = Outcome::skipped;
  return c;
}

std::string decimalText(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string motionSubject(size_t index) { return "motion " + std::to_string(index + 1); }
std::string pairSubject(size_t index) { return "pair " + std::to_string(index + 1); }

void require(bool holds, const std::string& code, const std::string& what) {
  if (!holds) throw std::invalid_argument(code + ": " + what);
}

}  // namespace reportdata
