/*
 * Solves linear systems by elimination or conjugate gradients, and fits least squares through
 * Householder reflections. The constructors do the work and leave the answer in public fields; the
 * static Solve functions build a temporary solver and return its X. Elimination turns the
 * right-hand side into the solution in place. The least squares fit reduces the intercept, the
 * variables and the response together, then reads both the coefficients and the residual from the
 * reduced matrix.
 */
#include "model/matrix/Solvers.h"

#include <cmath>
#include <stdexcept>

#include "engine/jobs/Jobs.h"
#include "model/matrix/MatrixDecomposition.h"

namespace QVLab::Mathematics {

GaussElimination::GaussElimination(Matrix& A, std::vector<double>& B, bool CreateNewInstance) {
    if (CreateNewInstance) {
        Matrix a = A.Clone();
        X = B;
        SolveInPlace(a, X);
    } else {
        // A is left partly eliminated and B holds the solution; X receives a copy of it.
        SolveInPlace(A, B);
        X = B;
    }
}

std::vector<double> GaussElimination::Solve(Matrix& A, std::vector<double>& B) {
    return GaussElimination(A, B, true).X;
}

// Reduces to a unit upper triangle with complete pivoting, substitutes back inside b, then puts
// the unknowns in their original order.
void GaussElimination::SolveInPlace(Matrix& a, std::vector<double>& b) {
    if (a.RowCount() != a.ColumnCount()) throw std::invalid_argument("系数矩阵的行数与列数必须相等");
    const int n = a.RowCount();
    if (int(b.size()) != n) throw std::out_of_range("right-hand side");
    std::vector<int> c(static_cast<size_t>(n));
    // The loop below never sets the last entry, so it must start as its own index, meaning no
    // swap.
    for (int i = 0; i < n; ++i) c[size_t(i)] = i;
    for (int i = 0; i < n - 1; ++i) {
        int pr = i, pc = i;
        double best = 0.0;
        for (int r = i; r < n; ++r)
            for (int k = i; k < n; ++k)
                if (std::abs(a(r, k)) > best) {
                    best = std::abs(a(r, k));
                    pr = r;
                    pc = k;
                }
        if (best < eps) throw std::runtime_error("求解失败……");
        c[size_t(i)] = pc;
        if (pc != i)
            for (int r = 0; r < n; ++r) std::swap(a(r, i), a(r, pc));
        if (pr != i) {
            // Columns left of i are not read again, so the row swap may skip them.
            for (int k = i; k < n; ++k) std::swap(a(i, k), a(pr, k));
            std::swap(b[size_t(i)], b[size_t(pr)]);
        }
        const double pivot = a(i, i);
        // The pivot's own place keeps its old value; from here on the diagonal counts as 1, and so
        // back substitution does not divide.
        for (int k = i + 1; k < n; ++k) a(i, k) /= pivot;
        b[size_t(i)] /= pivot;
        for (int r = i + 1; r < n; ++r) {
            const double f = a(r, i);
            for (int k = i + 1; k < n; ++k) a(r, k) -= f * a(i, k);
            b[size_t(r)] -= f * b[size_t(i)];
        }
    }
    if (n == 0) return;
    if (std::abs(a(n - 1, n - 1)) < eps) throw std::runtime_error("求解失败……");
    // Elimination stops one row early, so the last unknown still needs its division.
    b[size_t(n - 1)] /= a(n - 1, n - 1);
    for (int j = n - 2; j >= 0; --j)
        for (int k = j + 1; k < n; ++k) b[size_t(j)] -= a(j, k) * b[size_t(k)];
    // Swaps are undone in reverse order. For [[1,4],[2,3]] with b = (9, 8), the pivot 4 swaps the
    // columns, substitution yields (2, 1), and the swap back gives (1, 2).
    for (int i = n - 1; i >= 0; --i)
        if (c[size_t(i)] != i) std::swap(b[size_t(i)], b[size_t(c[size_t(i)])]);
}

std::string GaussElimination::ToString() const {
    std::string s;
    for (size_t i = 0; i < X.size(); ++i) s += "X" + std::to_string(i) + " = " + FormatDouble(X[i], "F6") + "\n";
    return s;
}

namespace {
std::vector<double> Apply(const Matrix& a, const std::vector<double>& v) {
    if (int(v.size()) != a.ColumnCount()) throw std::invalid_argument("");
    std::vector<double> out(size_t(a.RowCount()), 0.0);
    for (int i = 0; i < a.RowCount(); ++i)
        for (int j = 0; j < a.ColumnCount(); ++j) out[size_t(i)] += a(i, j) * v[size_t(j)];
    return out;
}
// The length of `a` sets the range, so `b` must be at least as long.
double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}
} // namespace

ConjugateGradient::ConjugateGradient(const Matrix& A, const std::vector<double>& B) {
    if (A.RowCount() != A.ColumnCount()) throw std::invalid_argument("");
    const int n = A.RowCount();
    X.assign(size_t(n), 0.0);
    // X starts at zero, so the first residual and the first direction are both B.
    std::vector<double> p = B, r = B;
    for (int it = 0; it < n; ++it) {
        const std::vector<double> q = Apply(A, p);
        const double pq = Dot(p, q);
        // B can stand in for the residual here, because p is conjugate to the directions already
        // summed in X. For the diagonal matrix (1, 2) and B = (1, 1), alpha is 2/3 and then 3/4,
        // giving X = (1, 0.5).
        const double alpha = Dot(p, B) / pq;
        for (int i = 0; i < n; ++i) X[size_t(i)] += alpha * p[size_t(i)];
        const std::vector<double> ax = Apply(A, X);
        // The residual is recomputed from X instead of updated, at the cost of a second matrix
        // product per step.
        for (int i = 0; i < n; ++i) r[size_t(i)] = B[size_t(i)] - ax[size_t(i)];
        const double beta = Dot(r, q) / pq;
        if (std::sqrt(Dot(r, r)) < 1e-9) break;
        // Subtracting beta * p makes the next direction conjugate to this one.
        for (int i = 0; i < n; ++i) p[size_t(i)] = r[size_t(i)] - beta * p[size_t(i)];
    }
}

std::vector<double> ConjugateGradient::Solve(const Matrix& A, const std::vector<double>& B) {
    return ConjugateGradient(A, B).X;
}

// Only column 0 of Y is used. At least VariableCount + 2 rows are required.
LinearLeastSquares::LinearLeastSquares(const Matrix& X, const Matrix& Y) {
    if (X.RowCount() != Y.RowCount()) throw std::invalid_argument("X矩阵与Y矩阵的行数需要相同");
    Obs = X.RowCount();
    VariableCount = X.ColumnCount();
    double mean = 0.0;
    for (int i = 0; i < Obs; ++i) mean += Y(i, 0);
    mean /= Obs > 0 ? Obs : 1;
    for (int i = 0; i < Obs; ++i) TSS += (Y(i, 0) - mean) * (Y(i, 0) - mean);
    const int cols = VariableCount + 2, last = cols - 1;
    if (Obs < cols) throw std::runtime_error("进行QR变换的矩阵的行数需要大于等于列数");
    // Each row of z is a 1 for the intercept, the variables, then the response; an item fills just
    // its own row.
    Matrix z = Matrix::Zeros(Obs, cols);
    Engine::Jobs::ParallelFor(Obs, 0, [&](int i) {
        z(i, 0) = 1.0;
        for (int j = 0; j < VariableCount; ++j) z(i, j + 1) = X(i, j);
        z(i, last) = Y(i, 0);
    });
    // With as many rows as columns the response column has nothing below its diagonal, so it needs
    // no reflection.
    const int steps = Obs > cols ? cols : cols - 1;
    for (int i = 0; i < steps; ++i) {
        // The response column of data that fit exactly has no residual left to reflect.
        if (i == last) {
            double norm = 0.0;
            for (int k = i; k < Obs; ++k) norm += z(k, i) * z(k, i);
            // Householder throws on a nonzero column whose norm is below eps, so a near-perfect
            // fit stops here.
            if (std::sqrt(norm) < MatrixDecomposition::eps) break;
        }
        MatrixDecomposition::Householder(z, i, nullptr);
    }
    Beta.assign(size_t(VariableCount + 1), 0.0);
    // Back substitution on the triangle; the reduced response in the last column is the right-hand
    // side.
    for (int k = VariableCount; k >= 0; --k) {
        double v = z(k, last);
        for (int j = k + 1; j <= VariableCount; ++j) v -= z(k, j) * Beta[size_t(j)];
        Beta[size_t(k)] = v / z(k, k);
    }
    // The response left below the coefficient rows is the residual, so ESS is the residual sum of
    // squares and RSS the part the fit explains.
    for (int r = VariableCount + 1; r < Obs; ++r) ESS += z(r, last) * z(r, last);
    RSS = TSS - ESS;
}

// For X = (0, 1, 2) and Y = (1, 2, 4), RSS is 4.5 and ESS is 1/6, so F is 27, Rsq is 27/28 and
// AdjRsq is 13/14.
double LinearLeastSquares::F() const { return RSS * (Obs - VariableCount - 1) / (ESS * VariableCount); }
double LinearLeastSquares::Rsq() const { return RSS / TSS; }
double LinearLeastSquares::AdjRsq() const { return 1.0 - (1.0 - RSS / TSS) * (Obs - 1) / (Obs - VariableCount - 1); }

std::string LinearLeastSquares::ToString() const {
    std::string s = "Y = " + FormatDouble(Beta[0], "F6");
    for (size_t i = 1; i < Beta.size(); ++i) s += " + " + FormatDouble(Beta[i], "F6") + " X" + std::to_string(i);
    s += "\n--------------------------------------------\n";
    s += "Obs = " + std::to_string(Obs) + "\r\n";
    s += "TSS = " + FormatDouble(TSS, "F6") + "\t";
    s += "RSS = " + FormatDouble(RSS, "F6") + "\t";
    s += "ESS = " + FormatDouble(ESS, "F6") + "\r\n";
    s += "F = " + FormatDouble(F(), "F6") + "\r\n";
    s += "R^2 = " + FormatDouble(Rsq(), "F6") + "\tAdjusted R^2 = " + FormatDouble(AdjRsq(), "F6");
    return s;
}

} // namespace QVLab::Mathematics
