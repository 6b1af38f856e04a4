// What the report page's plots share: the full-width frame, the checked
// band's shading, and a suite of curves drawn as the palette says (each its
// colour in a small suite, a light-grey layer with the worst few beyond).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gmtool/page_palette.h"
#include "gmtool/svg_plot.h"
#include "reportdata/report_data.h"

namespace gmtool::page {

inline constexpr double kPlotWidth = 1200.0;

// data-motion="K" and "motion K", counted from 1.
std::string motionAttribute(size_t m);
std::string motionName(size_t m);

svg::Plot plotFrame(std::string id, std::string title, double height);

// The checked band, in periods, or in frequency on a plot against Hz.
svg::Span bandSpan(const reportdata::ReportData& r);
svg::Span frequencyBandSpan(const reportdata::ReportData& r);
// A held pulse's window, in periods, when the set has one.
std::optional<svg::Span> pulseWindowSpan(const reportdata::ReportData& r);

// Every curve of `ys` against x: a light-grey layer of them all when the
// suite is layered, and the coloured motions as their own series over it.
void addMotions(svg::Plot& p, const MotionLook& look, std::span<const double> x,
                const std::vector<std::span<const double>>& ys, int jobs, double width = 1.0);

// The column width that thins a layer of `curves` curves to the points the page allows a layer.
double layerColumnPx(double width, size_t curves);

std::vector<std::span<const double>> spans(const std::vector<std::vector<double>>& rows);

// 0, dt, 2 dt, ... for `samples` samples.
std::vector<double> timesOf(const reportdata::ReportData& r, size_t samples);

// A small time-history panel, a third of the page wide, with a zero line.
svg::Plot historyFrame(std::string id, std::string title, const svg::Axis& y,
                       const std::vector<double>& time);

// The target's series, drawn last in a plot so it stays visible over the rest.
svg::Series targetSeries(std::vector<double> x, std::vector<double> y, std::string label = "target");

// A spectra plot finished and drawn: the target, when there is one, over the
// curves `ys`, the period axis from the data and the PSA axis fitted to all.
std::string renderSpectraPlot(svg::Plot& p, std::vector<std::span<const double>> ys,
                              const std::vector<double>& periods, const std::vector<double>& target);

}  // namespace gmtool::page
