// How the report's page tells motions, the mean, the target and the limits
// apart: each motion its own colour in a small suite; in a larger one the
// motions as one light-grey layer with the worst few in colour.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "reportdata/report_data.h"

namespace gmtool::page {

// Ten colours, pairwise at least 25 apart in CIELAB (CIE 1976 Delta E) and as
// far from the reserved colours below: Tableau's ten without its red and grey
// (kept for the mean and the limits), with navy and dark teal in their place.
inline constexpr std::array<const char*, 10> kMotionPalette = {"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd",
                                                               "#8c564b", "#e377c2", "#bcbd22", "#17becf",
                                                               "#000080", "#006d5b"};
inline constexpr const char* kTargetColour = "#000000";
inline constexpr const char* kMeanColour = "#d62728";
inline constexpr const char* kLimitColour = "#555555";      // a motion's tolerance
inline constexpr const char* kMeanLimitColour = "#b8860b";  // the mean's lower limit
inline constexpr const char* kLayerColour = "#c8c8c8";      // the motions of a large suite
inline constexpr const char* kEnvelopeColour = "#808080";   // shaded lightly: a suite's range in time
inline constexpr const char* kBandColour = "#fdf0c2";       // the checked band
inline constexpr const char* kPulseColour = "#7a0177";      // a near-fault pulse alone

// Up to this many motions each has its own colour; beyond, the worst
// kHighlighted are drawn in colour over the others' layer.
inline constexpr size_t kColouredMotions = kMotionPalette.size();
inline constexpr size_t kHighlighted = 3;

struct MotionLook {
  std::vector<size_t> coloured;  // motions drawn as their own series, in drawing order
  std::vector<std::string> colours;
  bool layered = false;  // every motion also in the light-grey layer
};

// Motions ordered from the worst match: the largest |ln(motion / reference)|
// over the band, the reference being the target, or the suite mean without
// one; ties keep the lower motion first.
std::vector<size_t> worstMotions(const reportdata::ReportData& report);

// The same order for any curves at the report's periods against `reference`.
std::vector<size_t> worstCurves(const reportdata::ReportData& report,
                                const std::vector<std::vector<double>>& curves,
                                const std::vector<double>& reference);

MotionLook motionLook(const reportdata::ReportData& report);

// The look of `count` curves, `worstFirst` their order from the worst match
// (needed beyond kColouredMotions only).
MotionLook curveLook(size_t count, const std::vector<size_t>& worstFirst);

}  // namespace gmtool::page
