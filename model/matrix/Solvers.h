#pragma once
// Linear solvers of the dense matrix library; each computes its result in its constructor.
#include <string>
#include <vector>

#include "model/matrix/Matrix.h"

namespace QVLab::Mathematics {

// A square system by Gaussian elimination with complete pivoting.
class GaussElimination {
public:
    static constexpr double eps = 1e-9;
    // Works on A and B themselves unless CreateNewInstance; X is then B's own array.
    GaussElimination(Matrix& A, std::vector<double>& B, bool CreateNewInstance = true);
    static std::vector<double> Solve(Matrix& A, std::vector<double>& B);
    std::vector<double> X;
    std::string ToString() const;

private:
    static void SolveInPlace(Matrix& a, std::vector<double>& b);
};

// A symmetric positive-definite system by conjugate gradients (at most n iterations).
class ConjugateGradient {
public:
    ConjugateGradient(const Matrix& A, const std::vector<double>& B);
    static std::vector<double> Solve(const Matrix& A, const std::vector<double>& B);
    std::vector<double> X;
};

// Ordinary least squares with an intercept: Y ~ Beta0 + Beta1 X1 + ...
class LinearLeastSquares {
public:
    LinearLeastSquares(const Matrix& X, const Matrix& Y);
    std::vector<double> Beta;
    double TSS = 0, ESS = 0, RSS = 0;
    int VariableCount = 0, Obs = 0;
    double F() const;
    double Rsq() const;
    double AdjRsq() const;
    std::string ToString() const;
};

} // namespace QVLab::Mathematics
