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

}  // namespace
