// The report's two tables as CSV (header line, then one row a line, LF).
#pragma once

#include <string>

#include "reportdata/report_data.h"

namespace gmtool {

// period_s,target_psa_g,motion_1_psa_g,...,motion_N_psa_g,mean_psa_g
std::string spectraCsv(const reportdata::ReportData& report);

// motion,pga_g,pgv_cm_s,pgd_cm,arias_m_s,d5_95_s,v_end_cm_s,d_end_cm,ratio_min,ratio_max,rms_ln_ratio
std::string motionsCsv(const reportdata::ReportData& report);

}  // namespace gmtool
