// The platform's elementary functions under the run's error rules: an
// argument outside the domain, a pole or an overflowing result ends the run
// with the two-line math error (status 3). Arguments are checked, errno is
// not trusted. Underflow and partial loss of significance are not errors.
#pragma once

namespace runtime {

double mathSqrt(double x);
double mathLog(double x);
double mathLog10(double x);
double mathExp(double x);
double mathSin(double x);
double mathCos(double x);
// The real power function, named ** in diagnostics.
double mathPow(double base, double exponent);

}  // namespace runtime
