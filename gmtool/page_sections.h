// The report page's sections for what a run brings beyond its records: the
// densities (psd.csv), pairs of components, the deck's other dampings, a
// near-fault pulse (gmtool pulse-like's folders) and the seed of a refined
// run. Each is empty when the run has nothing of the kind.
#pragma once

#include <string>

#include "gmtool/page_palette.h"
#include "reportdata/report_data.h"

namespace gmtool::page {

// <svg id="psd">: each motion's density against the target density.
std::string psdSection(const reportdata::ReportData& report, const MotionLook& look);

// <svg id="rotd">: every pair's RotD100 and their mean against the target;
// <svg id="pair-K">: a pair's components, RotD50 and RotD100 (every pair up
// to ten, the worst few beyond).
std::string pairsSection(const reportdata::ReportData& report);

// <svg id="dampings">: the suite mean at every damping of the deck;
// <svg id="spectra-damping-K">: the motions at damping K (from 2).
std::string dampingsSection(const reportdata::ReportData& report, const MotionLook& look);

// <svg id="pulse-records"> beside <svg id="pulse-alone">: the records'
// velocities and the pulse's; <svg id="pulse-spectra">: background, pulse
// and result; <table class="pulse-like">: each record's indicator.
std::string pulseSection(const reportdata::ReportData& report, const MotionLook& look);

// <svg id="seed-spectra">: seed and refined spectra; <svg id="seed-K-acc|vel|disp">:
// the motion's seed and refined time histories overlaid.
std::string seedSection(const reportdata::ReportData& report, const MotionLook& look);

}  // namespace gmtool::page
