// The report page rendered by a real browser: headless Chromium loads it from
// disk, its DOM holds the plots with one series per motion, and its
// screenshot shows them drawn. Skipped where Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
