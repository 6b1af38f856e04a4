#include "analysis/dense_solve.h"

#include <Eigen/Dense>
#include <stdexcept>

namespace analysis {
namespace {

// Below this reciprocal condition number (of the unit-diagonal system) the
// plain solve trades wavelets of opposite sign that the linearisation cannot
// follow; a small test record already falls below it at 20 periods per decade.
constexpr double kMinReciprocalCondition = 1e-2;

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

}  // namespace

Solution solveAmplitudes(const SquareMatrix& c, std::span<const double> r, double mu,
                         const SquareMatrix* penalty) {
  if (r.size() != c.n) throw std::invalid_argument("right-hand side does not match the matrix");
  if (penalty && penalty->n != c.n) throw std::invalid_argument("penalty does not match the matrix");
  const auto n = static_cast<Eigen::Index>(c.n);
  const Eigen::Map<const RowMatrix> m(c.a.data(), n, n);
  const Eigen::Map<const Eigen::VectorXd> rhs(r.data(), n);

  Solution out;
  Eigen::VectorXd x;
  const auto plain = [&] {
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(m);
    if (lu.rcond() < kMinReciprocalCondition) return false;
    x = lu.solve(rhs);
    return true;
  };
  if (penalty || !plain()) {
    // C^T C by a symmetric rank update: half the products of a full one.
    Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(n, n);
    normal.selfadjointView<Eigen::Lower>().rankUpdate(m.transpose());
    for (Eigen::Index i = 0; i < n; ++i) normal(i, i) += mu * mu;
    if (penalty) normal += Eigen::Map<const RowMatrix>(penalty->a.data(), n, n);
    x = normal.selfadjointView<Eigen::Lower>().llt().solve(m.transpose() * rhs);
    out.damped = true;
  }
  out.x.assign(x.data(), x.data() + n);
  return out;
}

}  // namespace analysis
