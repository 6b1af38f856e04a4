// A small plotter for the report's page: one inline SVG per plot, linear or
// log axes with labelled ticks, polylines, layers of many thinned curves as
// one path, shaded areas and spans, reference lines and a legend in rows
// above the plot. No scripts, no external styles or fonts.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace gmtool::svg {

enum class Scale { linear, log };

struct Axis {
  Scale scale = Scale::linear;
  std::string label;
  double lo = 0.0, hi = 1.0;  // lo < hi; on a log axis 0 < lo
};

struct Series {
  std::string cssClass;    // e.g. "series motion"
  std::string attributes;  // extra attributes, written as given (e.g. data-motion="1")
  std::string label;       // legend entry; none when empty
  std::string colour;
  double width = 1.0;
  bool dashed = false;
  std::vector<double> x, y;  // points that a log axis cannot show are left out
};

// The area between two curves over the same x.
struct Area {
  std::string cssClass, label, colour;
  std::vector<double> x, low, high;
};

// Many curves drawn alike as one <path>, each thinned to a few points per
// column of `columnPx` px, or as the pixels they cover: a suite's motions as
// one light layer.
struct Layer {
  std::string cssClass, label, colour;
  double width = 1.0;
  double columnPx = 1.0;
  std::vector<std::span<const double>> x, y;  // x[i] pairs with y[i]; one x may serve all (size 1)
  int jobs = 1;  // threads the layer is drawn on; the path is the same whatever their number
  // Drawn instead as the 1 px cells the curves cover, column by column (each
  // x ascending; width and columnPx unused): as quick to open for a thousand
  // curves as for ten.
  bool coverage = false;
};

// A shaded strip over lo <= x <= hi, the plot's full height.
struct Span {
  double lo = 0.0, hi = 0.0;
  std::string cssClass, label, colour;
};

// A line across the plot at one value of x (vertical) or of y (horizontal).
struct Rule {
  bool horizontal = true;
  double at = 0.0;
  std::string cssClass, label, colour;
  bool dashed = true;
};

struct Plot {
  std::string id, cssClass, title;
  double width = 1200.0, height = 420.0;  // px, without the legend's rows
  Axis x, y;
  std::vector<Span> spans;  // drawn first, then areas, layers, rules, series in order
  std::vector<Area> areas;
  std::vector<Layer> layers;
  std::vector<Rule> rules;
  std::vector<Series> series;
};

// Legend rows above a plot `width` px wide, for `labels` in order.
size_t legendRows(const std::vector<std::string>& labels, double width);

// An axis over every value of `data` that the scale can show, widened to the
// nearest ticks (1, 2 or 5 times a power of ten); 0 is included on a linear
// axis when `withZero`.
Axis fitAxis(Scale scale, std::string label, const std::vector<std::span<const double>>& data,
             bool withZero = false);

// An axis from the least to the greatest value of `data` the scale can show,
// as they are: a period axis that starts and ends where the spectra do.
Axis dataAxis(Scale scale, std::string label, const std::vector<std::span<const double>>& data);

// The plot as an <svg> element with the plot's id and class.
std::string render(const Plot& plot);

}  // namespace gmtool::svg
