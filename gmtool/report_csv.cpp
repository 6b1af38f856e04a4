#include "gmtool/report_csv.h"

#include "gmtool/number_text.h"

namespace gmtool {

std::string spectraCsv(const reportdata::ReportData& report) {
  const reportdata::SuiteSpectra& s = report.spectra;
  std::string out = "period_s,target_psa_g";
  for (size_t m = 1; m <= s.motions.size(); ++m) out += ",motion_" + std::to_string(m) + "_psa_g";
  out += ",mean_psa_g\n";
  for (size_t i = 0; i < s.periods.size(); ++i) {
    out += significant(s.periods[i]) + ",";
    if (!s.target.empty()) out += significant(s.target[i]);
    for (const std::vector<double>& motion : s.motions) {
      out += ',';
      out += significant(motion[i]);
    }
    out += ',';
    out += significant(s.mean[i]);
    out += '\n';
  }
  return out;
}

std::string motionsCsv(const reportdata::ReportData& report) {
  std::string out =
      "motion,pga_g,pgv_cm_s,pgd_cm,arias_m_s,d5_95_s,v_end_cm_s,d_end_cm,ratio_min,ratio_max,rms_ln_ratio\n";
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const reportdata::MotionReport& r = report.motions[m];
    const analysis::RecordMeasures& x = r.measures;
    out += std::to_string(m + 1);
    for (double v : {r.pgaG, x.pgv, x.pgd, x.arias, x.d5_95, x.vEnd, x.dEnd}) {
      out += ',';
      out += significant(v);
    }
    if (r.ratio) {
      for (double v : {r.ratio->min, r.ratio->max, r.ratio->rmsLn}) {
        out += ',';
        out += significant(v);
      }
    } else {
      out += ",,,";
    }
    out += "\n";
  }
  return out;
}

}  // namespace gmtool
