// The report in words: the acceptance checks as sentences, the short table
// printed after a report is written, and the same as one JSON object.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "reportdata/report_data.h"

namespace gmtool {

const char* outcomeName(reportdata::Outcome outcome);  // "pass", "fail", "skipped"

// "suite mean >= 0.9 x target over 0.04-4 s", "motion 2 within -10 %..+30 % of target over ..."
std::string checkRule(const reportdata::Check& check, const reportdata::ReportData& report);

// The band the generic checks judge: "0.05-6 s", or "0.05-6 s outside the
// pulse's window 1-4 s" for a held pulse's set.
std::string judgedBandText(const reportdata::ReportData& report);

// How a held pulse's window is judged, one sentence; "" without a pulse.
std::string pulseWindowSentence(const reportdata::ReportData& report);

// What the check found: "lowest ratio 0.93 at 0.21 s", or why it was skipped.
std::string checkFinding(const reportdata::Check& check);

// The flags raised on a motion, comma separated ("" when none).
std::string motionFlags(const reportdata::MotionReport& motion);

// The table printed on standard output; names the page written to `out`.
std::string summaryText(const reportdata::ReportData& report, const std::filesystem::path& out);

// Keys as in the CSV headers, plus the deck, the rules, the checks,
// "mean_ratio_min" (null without a target) and "passed"; for a pulse-like
// set "pulse_window_s" and "pulse_window_judged".
nlohmann::ordered_json summaryJson(const reportdata::ReportData& report, const std::filesystem::path& out);

}  // namespace gmtool
