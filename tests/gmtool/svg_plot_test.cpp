// The plotter's axes and what it draws of a series.
#include "gmtool/svg_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using gmtool::svg::Scale;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SvgPlot, AxesEndOnOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    Scale scale;
    std::vector<double> data;
    bool withZero;
    double lo, hi;
  };
  const Case cases[] = {
      {Scale::log, {0.04, 4.0}, false, 0.02, 5.0},
      {Scale::log, {0.1, 1.0}, false, 0.1, 1.0},
      {Scale::log, {-1.0, 0.0, 0.3, 0.7}, false, 0.2, 1.0},  // what a log axis cannot show is left out
      {Scale::log, {}, false, 1.0, 10.0},
      {Scale::linear, {-3.2, 7.9}, false, -5.0, 10.0},
      {Scale::linear, {2.0, 3.0}, true, 0.0, 3.0},
      {Scale::linear, {4.0, 4.0}, false, 3.0, 5.0},
  };
  for (const Case& c : cases) {
    const gmtool::svg::Axis a = gmtool::svg::fitAxis(c.scale, "x", {c.data}, c.withZero);
    EXPECT_NEAR(a.lo, c.lo, 1e-12 * std::fabs(c.hi)) << ::testing::PrintToString(c.data);
    EXPECT_NEAR(a.hi, c.hi, 1e-12 * std::fabs(c.hi)) << ::testing::PrintToString(c.data);
  }
}

TEST(SvgPlot, OnePolylinePerSeriesWithTheShowablePointsAndEscapedText) {
  gmtool::svg::Plot p;
  p.id = "p";
  p.title = "A <b> & \"c\"";
  p.x = {Scale::log, "period", 0.1, 10.0};
  p.y = {Scale::log, "psa", 0.1, 10.0};
  p.series.push_back(
      {"series one", "data-motion=\"1\"", "one", "#123456", 1.0, false, {0.1, 1.0, 10.0}, {1, 0, 1}});
  p.series.push_back({"series two", "", "", "#654321", 2.0, true, {0.1, 10.0}, {0.1, 10.0}});
  const std::string svg = gmtool::svg::render(p);
  EXPECT_EQ(svg.rfind("<svg id=\"p\"", 0), 0u);
  EXPECT_EQ(count(svg, "<polyline"), 2u);
  EXPECT_EQ(count(svg, "data-motion=\"1\""), 1u);
  EXPECT_NE(svg.find("A &lt;b&gt; &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  // The zero of series one is dropped: two points remain, at the frame's left and right edges.
  const size_t points = svg.find("points=\"", svg.find("class=\"series one\""));
  const std::string list = svg.substr(points + 8, svg.find('"', points + 8) - points - 8);
  EXPECT_EQ(count(list, ","), 2u) << list;
  // Only labelled series enter the legend.
  EXPECT_EQ(count(svg, ">one</text>"), 1u);
}

TEST(SvgPlot, DataAxisEndsWhereTheDataDo) {
  struct Case {
    Scale scale;
    std::vector<double> data;
    double lo, hi;
  };
  const Case cases[] = {
      {Scale::log, {0.04, 0.1, 4.0}, 0.04, 4.0},
      {Scale::log, {-1.0, 0.0, 0.03, 3.0}, 0.03, 3.0},
      {Scale::linear, {0.0, 25.0}, 0.0, 25.0},
      {Scale::linear, {4.0, 4.0}, 3.0, 5.0},  // one value: widened as fitAxis does
  };
  for (const Case& c : cases) {
    const gmtool::svg::Axis a = gmtool::svg::dataAxis(c.scale, "x", {c.data});
    EXPECT_DOUBLE_EQ(a.lo, c.lo) << ::testing::PrintToString(c.data);
    EXPECT_DOUBLE_EQ(a.hi, c.hi) << ::testing::PrintToString(c.data);
  }
}

// A layer of many curves is one path of thinned curves, drawn under the series.
TEST(SvgPlot, LayerIsOnePathOfThinnedCurvesUnderTheSeries) {
  gmtool::svg::Plot p;
  p.id = "p";
  p.x = {Scale::linear, "t", 0.0, 1.0};
  p.y = {Scale::linear, "y", -1.0, 1.0};
  std::vector<double> x(10000), y(10000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i) / 9999.0, y[i] = std::sin(400.0 * x[i]);
  gmtool::svg::Layer layer{"layer motions", "motions", "#c8c8c8", 1.0, 50.0, {x}, {}};
  for (int k = 0; k < 100; ++k) layer.y.push_back(y);
  p.layers.push_back(layer);
  p.series.push_back({"series target", "", "target", "#000000", 2.0, false, {0.0, 1.0}, {0.0, 0.0}});
  const std::string svg = gmtool::svg::render(p);
  EXPECT_EQ(count(svg, "<path class=\"layer motions\""), 1u);
  EXPECT_LT(svg.find("<path class=\"layer motions\""), svg.find("class=\"series target\""));
  const size_t d = svg.find(" d=\"") + 4;
  const std::string path = svg.substr(d, svg.find('"', d) - d);
  EXPECT_EQ(count(path, "M"), 100u);
  // The frame is 1100 px wide: 22 columns of 50 px, two points each, per curve.
  EXPECT_LE(count(path, ","), 100u * 2u * 23u);
  EXPECT_GE(count(path, ","), 100u * 2u * 21u);
}

// The cells (column, row) of the plotting area that a coverage layer's path
// strokes: "M x,y V y" runs of 1 px columns, x at the column's middle.
using Cells = std::set<std::pair<int, int>>;
Cells strokedCells(const std::string& svg, double left, double top) {
  const std::string start = "class=\"layer motions\" d=\"";
  const size_t d = svg.find(start) + start.size();
  std::istringstream path(svg.substr(d, svg.find('"', d) - d));
  Cells cells;
  char m, comma, v;
  for (double x, y0, y1; path >> m >> x >> comma >> y0 >> v >> y1;)
    for (int r = static_cast<int>(y0 - top); r < static_cast<int>(y1 - top); ++r)
      cells.insert({static_cast<int>(std::floor(x - left)), r});
  return cells;
}

// The cells the same curves pass through, found apart from the plotter: each
// segment sampled every 1/64 px and at every column edge it crosses.
Cells sampledCells(const std::vector<std::vector<double>>& curves, const std::vector<double>& x, double width,
                   double height) {
  Cells cells;
  const auto mark = [&](double px, double py) {
    if (px >= 0.0 && px < width && py >= 0.0 && py < height)
      cells.insert({static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))});
  };
  for (const std::vector<double>& y : curves)
    for (size_t i = 0; i + 1 < x.size(); ++i) {
      if (!std::isfinite(y[i]) || !std::isfinite(y[i + 1])) continue;
      // x on 0..1, y on -1..1 (up), in px from the area's corner as the plotter rounds them
      const auto toX = [&](double v) { return (76.0 + v * width) - 76.0; };
      const auto toY = [&](double v) { return (30.0 + height - (v + 1.0) / 2.0 * height) - 30.0; };
      const double xa = toX(x[i]), xb = toX(x[i + 1]), ya = toY(y[i]), yb = toY(y[i + 1]);
      const auto at = [&](double px) { return ya + (yb - ya) * (px - xa) / (xb - xa); };
      for (double px = xa; px < xb; px += 1.0 / 64.0) mark(px, at(px));
      for (double edge = std::ceil(xa); edge <= xb; ++edge) mark(edge, at(edge)), mark(edge - 1e-9, at(edge));
      mark(xb, yb);
    }
  return cells;
}

// A coverage layer strokes the pixels its curves pass through, clipped to the
// plotting area and broken where a curve is, whatever the number of curves
// over the same pixels and of threads.
TEST(SvgPlot, CoverageLayerStrokesThePixelsItsCurvesPassThrough) {
  gmtool::svg::Plot p;
  p.id = "p";
  p.height = 182.0;  // a frame of 1100 x 100 px, without a legend
  p.x = {Scale::linear, "t", 0.0, 1.0};
  p.y = {Scale::linear, "y", -1.0, 1.0};
  std::vector<double> x(3001);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i) / 3000.0;
  std::vector<std::vector<double>> curves;
  for (double f : {3.0, 40.0, 900.0}) {  // smooth, steep, and many crossings per column
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = 0.8 * std::sin(f * x[i]) + (f > 100.0 ? 0.0 : 0.1);
    curves.push_back(y);
  }
  std::vector<double> beyond(x.size()), broken(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    beyond[i] = 1.5 * std::cos(7.0 * x[i]);  // leaves the area at the top and the bottom
    broken[i] = x[i] > 0.4 && x[i] < 0.6 ? std::nan("") : -0.5;
  }
  curves.push_back(beyond);
  curves.push_back(broken);
  const auto layer = [&](size_t copies, int jobs) {
    gmtool::svg::Plot q = p;
    gmtool::svg::Layer l{"layer motions", "", "#c8c8c8", 1.0, 1.0, {x}, {}};
    for (size_t k = 0; k < copies; ++k)
      for (const std::vector<double>& y : curves) l.y.push_back(y);
    l.coverage = true;
    l.jobs = jobs;
    q.layers.push_back(l);
    return gmtool::svg::render(q);
  };
  const std::string svg = layer(1, 1);
  const Cells stroked = strokedCells(svg, 76.0, 30.0);
  const Cells sampled = sampledCells(curves, x, 1100.0, 100.0);
  Cells onlyStroked, onlySampled;
  std::set_difference(stroked.begin(), stroked.end(), sampled.begin(), sampled.end(),
                      std::inserter(onlyStroked, onlyStroked.end()));
  std::set_difference(sampled.begin(), sampled.end(), stroked.begin(), stroked.end(),
                      std::inserter(onlySampled, onlySampled.end()));
  EXPECT_TRUE(onlyStroked.empty()) << testing::PrintToString(onlyStroked);
  EXPECT_TRUE(onlySampled.empty()) << testing::PrintToString(onlySampled);
  EXPECT_GT(stroked.size(), 5000u);
  EXPECT_EQ(layer(200, 6), svg);  // 1000 curves over the same pixels draw the same path
}

TEST(SvgPlot, LegendFlowsInRowsAsWideAsThePlot) {
  // A ten-letter entry takes about 122 px: nine fill the 1100 px of a 1200 px plot's frame.
  struct Case {
    size_t entries, labelLength;
    size_t rows;
  };
  for (const Case& c :
       {Case{0, 5, 0}, Case{1, 5, 1}, Case{9, 10, 1}, Case{10, 10, 2}, Case{120, 10, 14}, Case{3, 200, 3}}) {
    const std::vector<std::string> labels(c.entries, std::string(c.labelLength, 'x'));
    EXPECT_EQ(gmtool::svg::legendRows(labels, 1200.0), c.rows) << c.entries << " x " << c.labelLength;
  }
}

}  // namespace
