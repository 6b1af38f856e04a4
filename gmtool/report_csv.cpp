#include "gmtool/report_csv.h"

#include <cmath>

#include "gmtool/number_text.h"

namespace gmtool {
namespace {

void addCell(std::string& out, double v) {
  out += ',';
  out += significant(v);
}

}  // namespace

std::string spectraCsv(const reportdata::ReportData& report) {
  const reportdata::SuiteSpectra& s = report.spectra;
  std::string out = "period_s,target_psa_g";
  for (size_t m = 1; m <= s.motions.size(); ++m) out += ",motion_" + std::to_string(m) + "_psa_g";
  out += ",mean_psa_g";
  for (size_t k = 1; k <= report.pairs.size(); ++k) {
    const std::string pair = ",pair_" + std::to_string(k);
    out += pair + "_rotd50_psa_g" + pair + "_rotd100_psa_g";
  }
  out += '\n';
  for (size_t i = 0; i < s.periods.size(); ++i) {
    out += significant(s.periods[i]) + ",";
    if (!s.target.empty()) out += significant(s.target[i]);
    for (const std::vector<double>& motion : s.motions) addCell(out, motion[i]);
    addCell(out, s.mean[i]);
    for (const reportdata::PairReport& p : report.pairs) {
      addCell(out, p.rotd50[i]);
      addCell(out, p.rotd100[i]);
    }
    out += '\n';
  }
  return out;
}

std::string motionsCsv(const reportdata::ReportData& report) {
  const bool pairs = !report.pairs.empty();
  std::string out =
      "motion,pga_g,pgv_cm_s,pgd_cm,arias_m_s,d5_95_s,v_end_cm_s,d_end_cm,ratio_min,ratio_max,rms_ln_ratio";
  out += pairs ? ",pair,correlation\n" : "\n";
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const reportdata::MotionReport& r = report.motions[m];
    const analysis::RecordMeasures& x = r.measures;
    out += std::to_string(m + 1);
    for (double v : {r.pgaG, x.pgv, x.pgd, x.arias, x.d5_95, x.vEnd, x.dEnd}) addCell(out, v);
    if (r.ratio) {
      for (double v : {r.ratio->min, r.ratio->max, r.ratio->rmsLn}) addCell(out, v);
    } else {
      out += ",,,";
    }
    if (pairs) {
      if (const auto member = reportdata::pairMember(report, m)) {
        out += ',';
        out += std::to_string(member->pair + 1);
        addCell(out, report.pairs[member->pair].correlation.whole);
      } else {
        out += ",,";
      }
    }
    out += "\n";
  }
  return out;
}

std::string pairsCsv(const reportdata::ReportData& report) {
  const bool t1 = report.options.t1.has_value();
  std::string out = "pair,h1,h2,correlation,correlation_strong";
  out += t1 ? ",rotd100_angle_deg_at_t1" : "";
  out += ",rotd100_ratio_min,rotd100_ratio_max\n";
  for (size_t k = 0; k < report.pairs.size(); ++k) {
    const reportdata::PairReport& p = report.pairs[k];
    out += std::to_string(k + 1);
    for (size_t component : {p.group.h1, p.group.h2}) {
      out += ',';
      out += std::to_string(component + 1);
    }
    addCell(out, p.correlation.whole);
    addCell(out, p.correlation.strong);
    if (t1) {
      out += ',';
      out += std::to_string(p.angleAtT1.value_or(0));
    }
    if (p.rotd100Ratio) {
      addCell(out, p.rotd100Ratio->min);
      addCell(out, p.rotd100Ratio->max);
    } else {
      out += ",,";
    }
    out += '\n';
  }
  return out;
}

std::string psdCsv(const reportdata::SuitePsd& psd) {
  std::string out = "frequency_hz,target_psd_cm2_s3";
  for (size_t m = 1; m <= psd.motions.size(); ++m) out += ",motion_" + std::to_string(m) + "_psd_cm2_s3";
  out += '\n';
  for (size_t i = 0; i < psd.frequencies.size(); ++i) {
    out += significant(psd.frequencies[i]) + ",";
    // Empty where there is no target, or a table states none.
    if (!psd.target.empty() && !std::isnan(psd.target[i])) out += significant(psd.target[i]);
    for (const std::vector<double>& motion : psd.motions) addCell(out, motion[i]);
    out += '\n';
  }
  return out;
}

}  // namespace gmtool
