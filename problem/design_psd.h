// The target power spectral density of the US NRC Standard Review Plan 3.7.1
// (Rev. 4), Appendix A, for the horizontal design spectrum of Regulatory
// Guide 1.60: one-sided, per unit circular frequency, in cm2/s3, for a
// spectrum anchored to a peak ground acceleration of `pga` g (it scales with
// pga squared). A record's own density is compared with a fraction of it
// (see reportdata::NuclearRules).
#pragma once

namespace problem {

// At frequency f > 0 (Hz), by the power laws of the appendix between its
// corner frequencies 2.5, 9 and 16 Hz; beyond 0.3-24 Hz, where the appendix
// sets no requirement, the end laws continue. Throws std::invalid_argument
// for f <= 0 or pga <= 0.
double rg160TargetPsd(double frequency, double pga);

}  // namespace problem
