#include "gmtool/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gmtool/html_text.h"
#include "gmtool/number_text.h"
#include "runtime/parallel_for.h"

namespace gmtool::svg {
namespace {

// Margins around the plotting area, px: room for tick labels and axis titles.
constexpr double kLeft = 76.0, kTop = 30.0, kBottom = 52.0, kRight = 24.0;
constexpr double kLegendRow = 18.0;       // px per legend row
constexpr double kLegendKey = 26.0;       // px of line drawn before an entry's label
constexpr double kLegendCharWidth = 6.8;  // px per character of a 12 px sans-serif label, about
constexpr double kLegendGap = 22.0;       // px between entries of a row
// Relative slack when comparing a tick with an axis end.
constexpr double kTickSlack = 1e-9;
// Ticks wanted across a linear axis, about.
constexpr double kLinearTicks = 5.0;
// Above this many decades a log axis labels only the powers of ten; within
// one decade it labels every tick.
constexpr double kDecadesLabelledFully = 3.0;
// A polyline keeps at most this many points per column (1 px unless told);
// beyond it each column keeps its lowest and highest point, which at 1 px
// draws the same.
constexpr double kPointsPerPixel = 2.0;

double transformed(const Axis& a, double v) { return a.scale == Scale::log ? std::log10(v) : v; }
bool shows(const Axis& a, double v) { return std::isfinite(v) && (a.scale == Scale::linear || v > 0.0); }

struct Frame {
  double left, top, width, height;
  Axis x, y;
  double px(double v) const {
    return left +
           (transformed(x, v) - transformed(x, x.lo)) / (transformed(x, x.hi) - transformed(x, x.lo)) * width;
  }
  double py(double v) const {
    return top + height -
           (transformed(y, v) - transformed(y, y.lo)) / (transformed(y, y.hi) - transformed(y, y.lo)) *
               height;
  }
};

std::string coordinate(double v) { return fixedPoint(v, 1); }

// 1, 2 or 5 times a power of ten: the largest not above v, or the smallest not below.
double niceBelow(double v) {
  const double decade = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {5.0, 2.0, 1.0})
    if (m * decade <= v * (1.0 + kTickSlack)) return m * decade;
  return decade;
}
double niceAbove(double v) {
  const double decade = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * decade >= v * (1.0 - kTickSlack)) return m * decade;
  return 10.0 * decade;
}

double linearStep(double span) { return niceAbove(span / kLinearTicks); }

struct Tick {
  double at;
  bool labelled;
};

std::vector<Tick> ticks(const Axis& a) {
  std::vector<Tick> out;
  if (a.scale == Scale::linear) {
    const double step = linearStep(a.hi - a.lo);
    const double slack = kTickSlack * (a.hi - a.lo);
    for (double k = std::ceil((a.lo - slack) / step); k * step <= a.hi + slack; ++k)
      out.push_back({k * step, true});
    return out;
  }
  const double decades = std::log10(a.hi / a.lo);
  const bool oneTwoFive = decades <= kDecadesLabelledFully, all = decades <= 1.0;
  for (double e = std::floor(std::log10(a.lo)); e <= std::ceil(std::log10(a.hi)); ++e) {
    for (int m = 1; m <= 9; ++m) {
      const double v = m * std::pow(10.0, e);
      if (v < a.lo * (1.0 - kTickSlack) || v > a.hi * (1.0 + kTickSlack)) continue;
      out.push_back({v, all || m == 1 || (oneTwoFive && (m == 2 || m == 5))});
    }
  }
  return out;
}

std::string strokeAttributes(const std::string& colour, double width, bool dashed) {
  std::string s = " stroke=\"" + escapeHtml(colour) + "\" stroke-width=\"" + significant(width, 3) + "\"";
  if (dashed) s += " stroke-dasharray=\"6 4\"";
  return s;
}

std::string axes(const Frame& f) {
  std::string s;
  for (const Tick& t : ticks(f.x)) {
    const std::string x = coordinate(f.px(t.at));
    s += "<line class=\"grid\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + coordinate(f.top) + "\" y2=\"" +
         coordinate(f.top + f.height) + "\"" + (t.labelled ? "" : " stroke-opacity=\"0.4\"") + "/>\n";
    if (t.labelled)
      s += "<text class=\"tick\" x=\"" + x + "\" y=\"" + coordinate(f.top + f.height + 16.0) +
           "\" text-anchor=\"middle\">" + significant(t.at, 6) + "</text>\n";
  }
  for (const Tick& t : ticks(f.y)) {
    const std::string y = coordinate(f.py(t.at));
    s += "<line class=\"grid\" x1=\"" + coordinate(f.left) + "\" x2=\"" + coordinate(f.left + f.width) +
         "\" y1=\"" + y + "\" y2=\"" + y + "\"" + (t.labelled ? "" : " stroke-opacity=\"0.4\"") + "/>\n";
    if (t.labelled)
      s += "<text class=\"tick\" x=\"" + coordinate(f.left - 6.0) + "\" y=\"" + coordinate(f.py(t.at) + 4.0) +
           "\" text-anchor=\"end\">" + significant(t.at, 6) + "</text>\n";
  }
  s += "<rect class=\"frame\" x=\"" + coordinate(f.left) + "\" y=\"" + coordinate(f.top) + "\" width=\"" +
       coordinate(f.width) + "\" height=\"" + coordinate(f.height) + "\" fill=\"none\"/>\n";
  s += "<text class=\"axis-label\" x=\"" + coordinate(f.left + f.width / 2.0) + "\" y=\"" +
       coordinate(f.top + f.height + 40.0) + "\" text-anchor=\"middle\">" + escapeHtml(f.x.label) +
       "</text>\n";
  const std::string yMid = coordinate(f.top + f.height / 2.0);
  s += "<text class=\"axis-label\" x=\"18\" y=\"" + yMid +
       "\" text-anchor=\"middle\" transform=\"rotate(-90 18 " + yMid + ")\">" + escapeHtml(f.y.label) +
       "</text>\n";
  return s;
}

struct Point {
  double x, y;
};

// The series' points in px, thinned to the lowest and highest point of each
// column of `columnPx` px when there are many more points than columns.
std::vector<Point> pixels(const Frame& f, std::span<const double> xs, std::span<const double> ys,
                          double columnPx = 1.0) {
  std::vector<Point> all;
  for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
    if (shows(f.x, xs[i]) && shows(f.y, ys[i])) all.push_back({f.px(xs[i]), f.py(ys[i])});
  if (static_cast<double>(all.size()) <= kPointsPerPixel * f.width / columnPx) return all;
  std::vector<Point> thinned;
  for (size_t i = 0; i < all.size();) {
    const double column = std::floor((all[i].x - f.left) / columnPx);
    size_t lo = i, hi = i, j = i;
    for (; j < all.size() && std::floor((all[j].x - f.left) / columnPx) == column; ++j) {
      if (all[j].y < all[lo].y) lo = j;
      if (all[j].y > all[hi].y) hi = j;
    }
    thinned.push_back(all[std::min(lo, hi)]);
    if (lo != hi) thinned.push_back(all[std::max(lo, hi)]);
    i = j;
  }
  return thinned;
}

std::string pointList(const std::vector<Point>& points) {
  std::string s;
  for (const Point& p : points) {
    if (!s.empty()) s += ' ';
    s += coordinate(p.x);
    s += ',';
    s += coordinate(p.y);
  }
  return s;
}

std::string area(const Frame& f, const Area& a) {
  std::vector<Point> outline = pixels(f, a.x, a.low);
  std::vector<Point> upper = pixels(f, a.x, a.high);
  outline.insert(outline.end(), upper.rbegin(), upper.rend());
  return "<polygon class=\"" + escapeHtml(a.cssClass) + "\" points=\"" + pointList(outline) + "\" fill=\"" +
         escapeHtml(a.colour) + "\" fill-opacity=\"0.18\" stroke=\"none\"/>\n";
}

std::string layer(const Frame& f, const Layer& l) {
  std::vector<std::string> curves(l.y.size());
  runtime::parallelFor(l.y.size(), l.jobs, [&](size_t i) {
    curves[i] = pointList(pixels(f, l.x.size() == 1 ? l.x[0] : l.x[i], l.y[i], l.columnPx));
  });
  std::string d;
  for (const std::string& c : curves) {
    if (c.empty()) continue;
    d += d.empty() ? "M" : " M";
    d += c;
  }
  return "<path class=\"" + escapeHtml(l.cssClass) + "\" d=\"" + d + "\" fill=\"none\"" +
         strokeAttributes(l.colour, l.width, false) + "/>\n";
}

// A layer's curves as the pixels they cover: the plotting area as a grid of
// 1 px cells; in each column a curve covers the cells from the lowest to the
// highest point of its pieces there (a polyline is continuous), and each
// column's runs of covered cells, over all curves, are drawn as one vertical
// stroke of 1 px. What it draws of opaque 1 px strokes is what the curves
// themselves draw, but the path holds a few runs a column however many
// curves there are: quick to open.
class Coverage {
 public:
  Coverage(const Frame& f, size_t c0, size_t c1)
      : f_(f), c0_(c0), columns_(c1 - c0), rows_(cells(f.height)), covered_(columns_ * rows_, 0) {}
  static size_t cells(double px) { return static_cast<size_t>(std::max(1.0, std::ceil(px))); }

  // Adds the cells the curve through (xs[i], ys[i]) covers in this block's
  // columns; xs are the points' px from the area's left, ascending (-inf for
  // those the axis cannot show).
  void addCurve(std::span<const double> xs, std::span<const double> ys) {
    const size_t n = std::min(xs.size(), ys.size());
    const auto end = xs.begin() + static_cast<std::ptrdiff_t>(n);
    // From the segment that enters the block or ends on its first column's edge.
    const auto first = std::lower_bound(xs.begin(), end, static_cast<double>(c0_));
    for (size_t i = first == xs.begin() ? 0 : static_cast<size_t>(first - xs.begin()) - 1; i + 1 < n; ++i) {
      if (xs[i] >= static_cast<double>(c0_ + columns_)) break;
      if (!std::isfinite(xs[i]) || !shows(f_.y, ys[i]) || !shows(f_.y, ys[i + 1])) {
        close();
        continue;
      }
      addSegment(xs[i], f_.py(ys[i]) - f_.top, xs[i + 1], f_.py(ys[i + 1]) - f_.top);
    }
    close();
  }

  // "M x,y V y" for every run of covered cells, column by column, left to right.
  std::string runs() const {
    std::string d;
    for (size_t k = 0; k < columns_; ++k) {
      const unsigned char* column = &covered_[k * rows_];
      const std::string x = coordinate(f_.left + static_cast<double>(c0_ + k) + 0.5);
      for (size_t r = 0; r < rows_;) {
        if (!column[r]) {
          ++r;
          continue;
        }
        const size_t top = r;
        while (r < rows_ && column[r]) ++r;
        d += "M" + x + "," + coordinate(f_.top + static_cast<double>(top)) + "V" +
             coordinate(f_.top + static_cast<double>(r));
      }
    }
    return d;
  }

 private:
  // The piece of a segment in each column it crosses, widening the open span.
  void addSegment(double xa, double ya, double xb, double yb) {
    const double lo = std::max(std::floor(xa), static_cast<double>(c0_));
    const double hi = std::min(std::floor(xb), static_cast<double>(c0_ + columns_) - 1.0);
    const auto at = [&](double x) { return xb > xa ? ya + (yb - ya) * (x - xa) / (xb - xa) : ya; };
    for (double c = lo; c <= hi; ++c) {
      const double y0 = at(std::max(xa, c)), y1 = at(std::min(xb, c + 1.0));
      const auto column = static_cast<size_t>(c) - c0_;
      if (open_ && column != column_) close();
      if (!open_) open_ = true, column_ = column, low_ = y0, high_ = y0;
      low_ = std::min({low_, y0, y1});
      high_ = std::max({high_, y0, y1});
    }
  }

  // Ends the open span: its cells, clipped to the area, are covered.
  void close() {
    if (!open_) return;
    open_ = false;
    const double top = std::max(std::floor(low_), 0.0);
    const double bottom = std::min(std::floor(high_), static_cast<double>(rows_) - 1.0);
    if (!(top <= bottom)) return;
    unsigned char* column = &covered_[column_ * rows_];
    std::fill(column + static_cast<size_t>(top), column + static_cast<size_t>(bottom) + 1, 1);
  }

  const Frame& f_;
  size_t c0_, columns_, rows_;
  std::vector<unsigned char> covered_;  // column by column, each top down
  bool open_ = false;
  size_t column_ = 0;
  double low_ = 0.0, high_ = 0.0;
};

// Columns of coverage one thread marks and writes: the same blocks whatever
// the number of threads.
constexpr size_t kCoverageColumns = 8;

std::string coverageLayer(const Frame& f, const Layer& l) {
  std::vector<std::vector<double>> xs(l.x.size());
  runtime::parallelFor(l.x.size(), l.jobs, [&](size_t k) {
    for (double v : l.x[k])
      xs[k].push_back(shows(f.x, v) ? f.px(v) - f.left : -std::numeric_limits<double>::infinity());
  });
  const size_t columns = Coverage::cells(f.width);
  const size_t blocks = (columns + kCoverageColumns - 1) / kCoverageColumns;
  std::vector<std::string> d(blocks);
  runtime::parallelFor(blocks, l.jobs, [&](size_t b) {
    Coverage coverage(f, b * kCoverageColumns, std::min((b + 1) * kCoverageColumns, columns));
    for (size_t i = 0; i < l.y.size(); ++i) coverage.addCurve(xs[xs.size() == 1 ? 0 : i], l.y[i]);
    d[b] = coverage.runs();
  });
  std::string path;
  for (const std::string& block : d) path += block;
  return "<path class=\"" + escapeHtml(l.cssClass) + "\" d=\"" + path + "\" fill=\"none\"" +
         strokeAttributes(l.colour, 1.0, false) + "/>\n";
}

std::string span(const Frame& f, const Span& s) {
  const double lo = std::clamp(f.px(s.lo), f.left, f.left + f.width);
  const double hi = std::clamp(f.px(s.hi), f.left, f.left + f.width);
  return "<rect class=\"" + escapeHtml(s.cssClass) + "\" x=\"" + coordinate(lo) + "\" y=\"" +
         coordinate(f.top) + "\" width=\"" + coordinate(hi - lo) + "\" height=\"" + coordinate(f.height) +
         "\" fill=\"" + escapeHtml(s.colour) + "\" fill-opacity=\"0.5\" stroke=\"none\"/>\n";
}

std::string rule(const Frame& f, const Rule& r) {
  const Axis& axis = r.horizontal ? f.y : f.x;
  if (!shows(axis, r.at)) return {};
  std::string ends;
  if (r.horizontal) {
    const std::string y = coordinate(f.py(r.at));
    ends = " x1=\"" + coordinate(f.left) + "\" x2=\"" + coordinate(f.left + f.width) + "\" y1=\"" + y +
           "\" y2=\"" + y + "\"";
  } else {
    const std::string x = coordinate(f.px(r.at));
    ends = " x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + coordinate(f.top) + "\" y2=\"" +
           coordinate(f.top + f.height) + "\"";
  }
  return "<line class=\"" + escapeHtml(r.cssClass) + "\"" + ends + strokeAttributes(r.colour, 1.2, r.dashed) +
         "/>\n";
}

std::string series(const Frame& f, const Series& s) {
  return "<polyline class=\"" + escapeHtml(s.cssClass) + "\"" +
         (s.attributes.empty() ? "" : " " + s.attributes) + " points=\"" + pointList(pixels(f, s.x, s.y)) +
         "\" fill=\"none\"" + strokeAttributes(s.colour, s.width, s.dashed) +
         " stroke-linejoin=\"round\"/>\n";
}

struct LegendEntry {
  std::string label, colour;
  double width;
  bool dashed, filled;
};

std::vector<LegendEntry> legendEntries(const Plot& p) {
  std::vector<LegendEntry> entries;
  for (const Series& s : p.series)
    if (!s.label.empty()) entries.push_back({s.label, s.colour, s.width, s.dashed, false});
  for (const Layer& l : p.layers)
    if (!l.label.empty()) entries.push_back({l.label, l.colour, std::max(l.width, 2.0), false, false});
  for (const Area& a : p.areas)
    if (!a.label.empty()) entries.push_back({a.label, a.colour, 8.0, false, true});
  for (const Span& s : p.spans)
    if (!s.label.empty()) entries.push_back({s.label, s.colour, 10.0, false, false});
  for (const Rule& r : p.rules)
    if (!r.label.empty()) entries.push_back({r.label, r.colour, 1.2, r.dashed, false});
  return entries;
}

double entryWidth(const std::string& label) {
  return kLegendKey + 6.0 + kLegendCharWidth * static_cast<double>(label.size()) + kLegendGap;
}

// Entries flow left to right in rows as wide as the plotting area.
struct Placed {
  double x, y;
};
std::vector<Placed> placeEntries(const std::vector<std::string>& labels, double width) {
  std::vector<Placed> out;
  double x = 0.0, y = 0.0;
  for (const std::string& label : labels) {
    const double w = entryWidth(label);
    if (x > 0.0 && x + w > width) x = 0.0, y += kLegendRow;
    out.push_back({x, y});
    x += w;
  }
  return out;
}

std::vector<std::string> labelsOf(const std::vector<LegendEntry>& entries) {
  std::vector<std::string> labels;
  for (const LegendEntry& e : entries) labels.push_back(e.label);
  return labels;
}

std::string legend(const std::vector<LegendEntry>& entries, double left, double top, double width) {
  std::string s = "<g class=\"legend\">\n";
  const std::vector<Placed> at = placeEntries(labelsOf(entries), width);
  for (size_t i = 0; i < entries.size(); ++i) {
    const LegendEntry& e = entries[i];
    const double x = left + at[i].x, y = top + at[i].y + kLegendRow / 2.0;
    s += "<line x1=\"" + coordinate(x) + "\" x2=\"" + coordinate(x + kLegendKey) + "\" y1=\"" +
         coordinate(y) + "\" y2=\"" + coordinate(y) + "\"" + strokeAttributes(e.colour, e.width, e.dashed) +
         (e.filled ? " stroke-opacity=\"0.25\"" : "") + "/>\n";
    s += "<text x=\"" + coordinate(x + kLegendKey + 6.0) + "\" y=\"" + coordinate(y + 4.0) + "\">" +
         escapeHtml(e.label) + "</text>\n";
  }
  return s + "</g>\n";
}

}  // namespace

Axis fitAxis(Scale scale, std::string label, const std::vector<std::span<const double>>& data,
             bool withZero) {
  Axis a{scale, std::move(label), std::numeric_limits<double>::infinity(),
         -std::numeric_limits<double>::infinity()};
  for (std::span<const double> values : data)
    for (double v : values)
      if (shows(a, v)) a.lo = std::min(a.lo, v), a.hi = std::max(a.hi, v);
  if (scale == Scale::linear) {
    if (withZero) a.lo = std::min(a.lo, 0.0), a.hi = std::max(a.hi, 0.0);
    if (!(a.lo <= a.hi)) a.lo = 0.0, a.hi = 1.0;
    if (a.lo == a.hi) a.lo -= 1.0, a.hi += 1.0;
    const double step = linearStep(a.hi - a.lo);
    a.lo = std::floor(a.lo / step) * step;
    a.hi = std::ceil(a.hi / step) * step;
    return a;
  }
  if (!(a.lo <= a.hi)) a.lo = 1.0, a.hi = 10.0;
  if (a.lo == a.hi) a.lo /= 2.0, a.hi *= 2.0;
  a.lo = niceBelow(a.lo);
  a.hi = niceAbove(a.hi);
  return a;
}

size_t legendRows(const std::vector<std::string>& labels, double width) {
  if (labels.empty()) return 0;
  return static_cast<size_t>(placeEntries(labels, width - kLeft - kRight).back().y / kLegendRow) + 1;
}

Axis dataAxis(Scale scale, std::string label, const std::vector<std::span<const double>>& data) {
  Axis a{scale, std::move(label), std::numeric_limits<double>::infinity(),
         -std::numeric_limits<double>::infinity()};
  for (std::span<const double> values : data)
    for (double v : values)
      if (shows(a, v)) a.lo = std::min(a.lo, v), a.hi = std::max(a.hi, v);
  if (a.lo < a.hi) return a;
  return fitAxis(scale, a.label, data);
}

std::string render(const Plot& p) {
  const std::vector<LegendEntry> entries = legendEntries(p);
  const double legendHeight = kLegendRow * static_cast<double>(legendRows(labelsOf(entries), p.width)) +
                              (entries.empty() ? 0.0 : 6.0);
  const double height = p.height + legendHeight;
  const Frame f{kLeft, kTop + legendHeight, p.width - kLeft - kRight, p.height - kTop - kBottom, p.x, p.y};
  const std::string clip = escapeHtml(p.id) + "-clip";
  std::string s = "<svg id=\"" + escapeHtml(p.id) + "\" class=\"" + escapeHtml(p.cssClass) +
                  "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(p.width) + "\" height=\"" +
                  coordinate(height) + "\" viewBox=\"0 0 " + coordinate(p.width) + " " + coordinate(height) +
                  "\" role=\"img\">\n<title>" + escapeHtml(p.title) + "</title>\n";
  s += "<defs><clipPath id=\"" + clip + "\"><rect x=\"" + coordinate(f.left) + "\" y=\"" + coordinate(f.top) +
       "\" width=\"" + coordinate(f.width) + "\" height=\"" + coordinate(f.height) +
       "\"/></clipPath></defs>\n";
  s += "<text class=\"plot-title\" x=\"" + coordinate(f.left) + "\" y=\"20\">" + escapeHtml(p.title) +
       "</text>\n";
  s += axes(f);
  s += "<g clip-path=\"url(#" + clip + ")\">\n";
  for (const Span& band : p.spans) s += span(f, band);
  for (const Area& a : p.areas) s += area(f, a);
  for (const Layer& l : p.layers) s += l.coverage ? coverageLayer(f, l) : layer(f, l);
  for (const Rule& r : p.rules) s += rule(f, r);
  for (const Series& line : p.series) s += series(f, line);
  s += "</g>\n";
  if (!entries.empty()) s += legend(entries, f.left, kTop, f.width);
  return s + "</svg>\n";
}

}  // namespace gmtool::svg
