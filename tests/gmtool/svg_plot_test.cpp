// The plotter's axes and what it draws of a series.
#include "gmtool/svg_plot.h"

#include <gtest/gtest.h>

#include <cmath>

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
