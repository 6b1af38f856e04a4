// The report's tables as CSV (header line, then one row a line, LF).
#pragma once

#include <string>

#include "reportdata/report_data.h"

namespace gmtool {

// period_s,target_psa_g,motion_1_psa_g,...,motion_N_psa_g,mean_psa_g, then
// with components pair_K_rotd50_psa_g,pair_K_rotd100_psa_g for every pair K
std::string spectraCsv(const reportdata::ReportData& report);

// motion,pga_g,pgv_cm_s,pgd_cm,arias_m_s,d5_95_s,v_end_cm_s,d_end_cm,ratio_min,ratio_max,rms_ln_ratio,
// then with components pair,correlation (with the other component of its
// pair, whole record; both empty for a triplet's vertical)
std::string motionsCsv(const reportdata::ReportData& report);

// pair,h1,h2,correlation,correlation_strong[,rotd100_angle_deg_at_t1],rotd100_ratio_min,rotd100_ratio_max
// (the angle with T1 only; the ratios over the band, empty without a target)
std::string pairsCsv(const reportdata::ReportData& report);

// frequency_hz,target_psd_cm2_s3,motion_1_psd_cm2_s3,...: the band-averaged
// densities; the target's cells empty without a target density
std::string psdCsv(const reportdata::SuitePsd& psd);

}  // namespace gmtool
