// The report page rendered by a real browser: headless Chromium loads it from
// disk, its DOM holds the plots with one series per motion, and its
// screenshot shows them drawn. Skipped where Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "tests/gmtool/report_support.h"
#include "tests/support/command_run.h"
#ifdef GM_HAVE_ZLIB
#include "tests/gmtool/png_pixels.h"
#endif

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Chromium headless on one page, with a fresh profile and nothing fetched
// besides the page; under coreutils' timeout when it is at hand.
testsupport::CommandRun chromium(const fs::path& exe, const fs::path& page,
                                 const std::vector<std::string>& task) {
  const testsupport::ScratchDir profile;
  std::vector<std::string> args;
  if (const auto timeout = onPath("timeout")) args = {timeout->string(), "120"};
  args.insert(args.end(), {exe.string(), "--headless", "--disable-gpu", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update", "--disable-sync",
                           "--user-data-dir=" + profile.path().string()});
  if (::geteuid() == 0) args.push_back("--no-sandbox");  // Chromium's sandbox refuses to run as root
  args.insert(args.end(), task.begin(), task.end());
  args.push_back("file://" + fs::absolute(page).string());
  return testsupport::runCommand(args, profile.path());
}

// The element <svg id="id" ...>...</svg> of the DOM, or "" when missing.
std::string svgElement(const std::string& dom, const std::string& id) {
  const size_t start = dom.find("<svg id=\"" + id + "\"");
  if (start == std::string::npos) return {};
  return dom.substr(start, dom.find("</svg>", start) + 6 - start);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The stroke colour of motion m's series in the spectra plot, as "#rrggbb".
std::string motionStroke(const std::string& spectra, int m) {
  const size_t at = spectra.find("data-motion=\"" + std::to_string(m) + "\"");
  const size_t stroke = spectra.find("stroke=\"#", at);
  return at == std::string::npos || stroke == std::string::npos ? "" : spectra.substr(stroke + 8, 7);
}

// The value of attribute `name` in the first element of `text` that starts with `start`.
double attribute(const std::string& text, const std::string& start, const std::string& name) {
  const size_t element = text.find(start);
  const size_t at = text.find(" " + name + "=\"", element) + name.size() + 3;
  return element == std::string::npos ? std::nan("") : std::stod(text.substr(at, text.find('"', at) - at));
}

struct Point {
  double x, y;
};

// The points of the first polyline of `svg` whose class is `cssClass`.
std::vector<Point> polylinePoints(const std::string& svg, const std::string& cssClass) {
  const size_t element = svg.find("<polyline class=\"" + cssClass + "\"");
  if (element == std::string::npos) return {};
  const size_t at = svg.find("points=\"", element) + 8;
  std::istringstream list(svg.substr(at, svg.find('"', at) - at));
  std::vector<Point> points;
  for (std::string pair; list >> pair;)
    points.push_back({std::stod(pair.substr(0, pair.find(','))), std::stod(pair.substr(pair.find(',') + 1))});
  return points;
}

struct Rendered {
  std::unique_ptr<testsupport::ScratchDir> dir;
  fs::path page;
};

Rendered reportOf(const std::string& example) {
  Rendered r{reporttest::runExample(example), {}};
  const auto run = testsupport::runGmtool({"report"}, r.dir->path());
  EXPECT_EQ(run.status, 0) << run.stderrText;
  r.page = r.dir->path() / "report" / "report.html";
  return r;
}

// The example's run, `prepare` run in its folder by gmtool first (when given),
// then reported on with `report` (its folder first) into "page".
Rendered reportWith(const std::string& example, const std::vector<std::string>& prepare,
                    std::vector<std::string> report) {
  Rendered r{reporttest::runExample(example), {}};
  if (!prepare.empty()) {
    const auto run = testsupport::runGmtool(prepare, r.dir->path());
    EXPECT_EQ(run.status, 0) << run.stderrText;
  }
  report.insert(report.begin(), "report");
  report.insert(report.end(), {"--out", "page"});
  const auto run = testsupport::runGmtool(report, r.dir->path());
  EXPECT_EQ(run.status, 0) << run.stderrText;
  r.page = r.dir->path() / "page" / "report.html";
  return r;
}

class ReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = onPath("chromium");
    if (!exe_) GTEST_SKIP() << "chromium is not on PATH (Debian package chromium): the page is not rendered";
  }
  std::optional<fs::path> exe_;
};

TEST_F(ReportInBrowser, DomHoldsThePlotsWithOneSeriesPerMotion) {
  struct Case {
    const char* example;
    int motions;
    bool ratios;  // the deck has a target
  };
  for (const Case& c : {Case{"design-spectrum", 2, true}, Case{"density-points", 3, false}}) {
    SCOPED_TRACE(c.example);
    const Rendered r = reportOf(c.example);
    const auto run = chromium(*exe_, r.page, {"--dump-dom"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string& dom = run.stdoutText;
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 500);
    EXPECT_EQ(count(dom, "<script"), 0u);
    const std::string spectra = svgElement(dom, "spectra");
    EXPECT_EQ(count(spectra, "class=\"series motion\""), static_cast<size_t>(c.motions));
    EXPECT_EQ(count(spectra, "class=\"series mean\""), 1u);
    EXPECT_EQ(count(spectra, "class=\"series target\""), c.ratios ? 1u : 0u);
    const std::string ratios = svgElement(dom, "ratios");
    EXPECT_EQ(count(ratios, "class=\"series motion\""), c.ratios ? static_cast<size_t>(c.motions) : 0u);
    for (int m = 1; m <= c.motions; ++m) {
      EXPECT_NE(spectra.find("data-motion=\"" + std::to_string(m) + "\""), std::string::npos) << m;
      for (const char* kind : {"acc", "vel", "disp"}) {
        const std::string history = svgElement(dom, "history-" + std::to_string(m) + "-" + kind);
        EXPECT_EQ(count(history, "<polyline"), 1u) << m << kind;
      }
    }
    for (const char* id : {"husid", "fourier"}) {
      const std::string plot = svgElement(dom, id);
      EXPECT_EQ(count(plot, "class=\"series motion\""), static_cast<size_t>(c.motions)) << id;
    }
    EXPECT_EQ(count(svgElement(dom, "husid"), "class=\"mark husid-"), 3u);  // 5, 75 and 95 %
    EXPECT_EQ(count(dom, "<table class=\"motions\""), 1u);
    EXPECT_EQ(count(dom, "<table class=\"checks\""), 1u);
  }
}

TEST_F(ReportInBrowser, ScreenshotShowsThePlotsDrawn) {
  const Rendered r = reportOf("design-spectrum");
  const fs::path shot = r.dir->path() / "shot.png";
  const auto run = chromium(*exe_, r.page, {"--screenshot=" + shot.string(), "--window-size=1200,3000"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  ASSERT_TRUE(fs::exists(shot)) << run.stderrText;
#ifndef GM_HAVE_ZLIB
  // Without zlib the pixels cannot be read: a blank page of the same size
  // compresses to a small fraction of what the plots take.
  const fs::path blank = r.dir->path() / "blank.html", blankShot = r.dir->path() / "blank.png";
  r.dir->write("blank.html", "<!DOCTYPE html><html><body></body></html>");
  chromium(*exe_, blank, {"--screenshot=" + blankShot.string(), "--window-size=1200,3000"});
  EXPECT_GT(fs::file_size(shot), 10 * fs::file_size(blankShot));
#else
  const std::optional<reporttest::Image> image = reporttest::decodePng(*r.dir->read("shot.png"));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 1200u);
  ASSERT_EQ(image->height, 3000u);
  const auto background = image->pixels.front();
  size_t drawn = 0;
  for (const auto& p : image->pixels) drawn += p != background;
  EXPECT_GT(drawn, image->pixels.size() / 50) << "the page looks blank";

  // Each motion's series colour, taken from the DOM, appears on screen.
  const std::string spectra = svgElement(chromium(*exe_, r.page, {"--dump-dom"}).stdoutText, "spectra");
  for (int m = 1; m <= 2; ++m) {
    const std::string hex = motionStroke(spectra, m);
    ASSERT_EQ(hex.size(), 7u) << m;
    const int rgb[3] = {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                        std::stoi(hex.substr(5, 2), nullptr, 16)};
    size_t near = 0;
    for (const auto& p : image->pixels)
      near += std::abs(p[0] - rgb[0]) + std::abs(p[1] - rgb[1]) + std::abs(p[2] - rgb[2]) < 40;
    EXPECT_GT(near, 500u) << "motion " << m << " (" << hex << ") is not drawn";
  }
#endif
}

// With every ratio inside the tolerance, the ratio axis still shows the
// limit lines well inside its frame, not on it.
TEST_F(ReportInBrowser, LimitLinesLieInsideThePlotArea) {
  const Rendered r = reportOf("design-spectrum");
  const auto run = chromium(*exe_, r.page, {"--dump-dom"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string ratios = svgElement(run.stdoutText, "ratios");
  const double top = attribute(ratios, "<rect class=\"frame\"", "y");
  const double bottom = top + attribute(ratios, "<rect class=\"frame\"", "height");
  size_t limits = 0;
  for (size_t at = ratios.find("<line class=\"limit"); at != std::string::npos;
       at = ratios.find("<line class=\"limit", at + 1), ++limits) {
    const double y = attribute(ratios.substr(at), "<line", "y1");
    EXPECT_GT(y, top + 10.0) << ratios.substr(at, 80);
    EXPECT_LT(y, bottom - 10.0) << ratios.substr(at, 80);
  }
  EXPECT_EQ(limits, 3u);  // the tolerance's two ends and the mean's limit
}

// Each input beyond a plain run brings its plots, with the series they are
// read by; a plain run's page has none of them.
TEST_F(ReportInBrowser, EachInputBringsItsPlots) {
  struct Expect {
    const char* id;
    const char* series;  // a class of the plot's series
    size_t count;
  };
  struct Case {
    const char* name;
    const char* example;
    std::vector<std::string> prepare, report;
    std::vector<Expect> expect;
  };
  const std::vector<Expect> none = {{"psd", "", 0},
                                    {"rotd", "", 0},
                                    {"dampings", "", 0},
                                    {"pulse-spectra", "", 0},
                                    {"seed-spectra", "", 0}};
  const std::vector<Case> cases = {
      {"plain run", "design-spectrum", {}, {"."}, none},
      {"densities and pairs",
       "design-spectrum",
       {},
       {".", "--psd", "--psd-target", "rg1.60", "--components", "2"},
       {{"psd", "series motion", 2},
        {"psd", "series target", 1},
        {"psd", "limit psd-floor", 1},
        {"rotd", "series pair", 1},
        {"rotd", "series mean", 1},
        {"rotd", "series target", 1},
        {"pair-1", "series component H1", 1},
        {"pair-1", "series component H2", 1},
        {"pair-1", "series rotd50", 1},
        {"pair-1", "series rotd100", 1},
        {"pair-1", "series target", 1},
        {"rotd", "limit mean-min", 0}}},
      {"pairs judged by asce7-22",
       "design-spectrum",
       {},
       {".", "--components", "2", "--code", "asce7-22", "--matched"},
       {{"rotd", "limit mean-min", 1}, {"psd", "", 0}}},
      {"two dampings",
       "listed-grid",
       {},
       {"."},
       {{"dampings", "series mean", 1},
        {"dampings", "series damping-mean", 1},
        {"dampings", "series target", 1},
        {"spectra-damping-2", "series motion", 1},
        {"spectra-damping-2", "series target", 0}}},
      {"pulse-like folder",
       "design-spectrum",
       {"pulse-like", ".", "--amplitude", "40", "--frequency", "0.5", "--gamma", "2", "--phase", "0",
        "--arrival", "3", "--out", "pulsed"},
       {"pulsed"},
       {{"pulse-records", "series motion", 2},
        {"pulse-alone", "series pulse", 1},
        {"pulse-alone", "series motion", 0},
        {"pulse-spectra", "series motion", 2},
        {"pulse-spectra", "series background", 2},
        {"pulse-spectra", "series pulse", 1},
        {"pulse-spectra", "series target", 1}}},
      {"refined with its seed",
       "design-spectrum",
       {"refine", ".", "--out", "refined"},
       {"refined", "--seed", "."},
       {{"seed-spectra", "series motion", 2},
        {"seed-spectra", "series seed", 2},
        {"seed-spectra", "series target", 1},
        {"seed-1-acc", "series seed acc", 1},
        {"seed-1-acc", "series refined acc", 1},
        {"seed-2-disp", "series seed disp", 1},
        {"seed-2-disp", "series refined disp", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered r = reportWith(c.example, c.prepare, c.report);
    const auto run = chromium(*exe_, r.page, {"--dump-dom"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string& dom = run.stdoutText;
    ASSERT_NE(dom.find("</html>"), std::string::npos);
    for (const Expect& e : c.expect) {
      const std::string plot = svgElement(dom, e.id);
      if (std::string(e.series).empty()) {
        EXPECT_TRUE(plot.empty()) << e.id << " drawn without its input";
        continue;
      }
      ASSERT_FALSE(plot.empty()) << e.id << " missing";
      EXPECT_EQ(count(plot, "class=\"" + std::string(e.series) + "\""), e.count) << e.id << " " << e.series;
    }
    if (std::string(c.name) == "pulse-like folder") {
      EXPECT_EQ(count(dom, "<tr class=\"pulse-row\">"), 2u);
      EXPECT_NE(dom.find("<div class=\"beside\""), std::string::npos);  // the pulse beside the records
    }
  }
}

#ifdef GM_HAVE_ZLIB
// On screen, the pixels where the target's line runs in each plot of `ids`
// are its black: drawn last, no motion, mean or other curve covers it. A
// near-black pixel has every channel dark, so the navy and purple of other
// curves do not pass for it. Points outside the plot's frame are clipped
// and left out.
void expectTargetVisible(const fs::path& exe, const Rendered& r, const std::vector<std::string>& ids) {
  // A copy of the page that writes where the browser laid out each plot; the
  // attributes it sets change nothing on screen.
  std::string page = *r.dir->read(fs::relative(r.page, r.dir->path()).string());
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "'" : ", '") + id + "'";
  page.insert(
      page.rfind("</body>"),
      "<script>for (const id of [" + list +
          "]) { const b = "
          "document.getElementById(id).getBoundingClientRect(); document.body.setAttribute('data-' + id, "
          "[b.left, b.top + window.scrollY, b.width].join(' ')); }</script>\n");
  r.dir->write("probe.html", page);
  const fs::path probe = r.dir->path() / "probe.html", shot = r.dir->path() / "shot.png";
  // Tall enough to hold the whole page, so every plot is on the screenshot.
  const std::vector<std::string> window = {"--window-size=1400,12000", "--hide-scrollbars"};
  std::vector<std::string> dumpTask = window, shotTask = window;
  dumpTask.push_back("--dump-dom");
  shotTask.push_back("--screenshot=" + shot.string());
  const auto dump = chromium(exe, probe, dumpTask);
  ASSERT_EQ(dump.status, 0) << dump.stderrText;
  ASSERT_EQ(chromium(exe, probe, shotTask).status, 0);
  const std::optional<reporttest::Image> image = reporttest::decodePng(*r.dir->read("shot.png"));
  ASSERT_TRUE(image.has_value());
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    const std::string svg = svgElement(dump.stdoutText, id);
    ASSERT_FALSE(svg.empty());
    std::istringstream box(
        dump.stdoutText.substr(dump.stdoutText.find("data-" + id + "=\"") + id.size() + 7));
    double left = 0.0, top = 0.0, width = 0.0;
    box >> left >> top >> width;
    const double scale = width / attribute(svg, "<svg", "width");
    ASSERT_GT(scale, 0.9) << "the plot does not take the page's width";
    const double frameTop = attribute(svg, "<rect class=\"frame\"", "y");
    const double frameBottom = frameTop + attribute(svg, "<rect class=\"frame\"", "height");
    std::vector<Point> target = polylinePoints(svg, "series target");
    if (target.size() == 2) {  // the ratio plot's unity: a straight line, probed along it
      const Point a = target[0], b = target[1];
      target.clear();
      for (int k = 1; k < 40; ++k)
        target.push_back({a.x + (b.x - a.x) * k / 40.0, a.y + (b.y - a.y) * k / 40.0});
    }
    std::erase_if(target, [&](const Point& p) { return p.y < frameTop + 1.0 || p.y > frameBottom - 1.0; });
    ASSERT_GT(target.size(), 10u);
    size_t black = 0;
    for (const Point& p : target) {
      const long x = std::lround(left + p.x * scale), y = std::lround(top + p.y * scale);
      bool found = false;
      for (long dy = -1; dy <= 1; ++dy)
        for (long dx = -1; dx <= 1; ++dx) {
          if (x + dx < 0 || y + dy < 0 || x + dx >= image->width || y + dy >= image->height) continue;
          const auto& px =
              image->pixels[static_cast<size_t>(y + dy) * image->width + static_cast<size_t>(x + dx)];
          found = found || (px[0] + px[1] + px[2] < 150 && std::max({px[0], px[1], px[2]}) < 80);
        }
      black += found;
    }
    EXPECT_GE(black * 10, target.size() * 9)
        << black << " of " << target.size() << " target points show black";
  }
}

// The target is drawn last: on screen, the pixels where its line runs are its
// black, not the red of the suite mean that lies beside it nor a motion's colour.
TEST_F(ReportInBrowser, TargetIsVisibleWhereItRuns) {
  expectTargetVisible(*exe_, reportOf("design-spectrum"), {"spectra", "ratios"});
}

// The same over the density's target and the pairs' plots, where RotD100 and
// the components lie close to the target.
TEST_F(ReportInBrowser, TargetIsVisibleInTheDensityAndPairPlots) {
  expectTargetVisible(
      *exe_, reportWith("design-spectrum", {}, {".", "--psd", "--psd-target", "rg1.60", "--components", "2"}),
      {"psd", "rotd", "pair-1"});
}
#endif

}  // namespace
