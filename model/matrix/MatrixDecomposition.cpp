/*
 * Factors matrices into LU and QR form, and finds determinants and eigenvalues. The Matrix members
 * choose the storage: a clone, or a Matrix sharing the caller's elements, which the work then
 * overwrites. Determinants come from the diagonal of U and the parity of the row swaps.
 * Eigenvalues take two stages on one private copy: reduction to Hessenberg form, then shifted QR
 * steps that split off one or two values at a time from the bottom.
 */
#include "model/matrix/MatrixDecomposition.h"

#include <cmath>
#include <stdexcept>

namespace QVLab::Mathematics {

// Gaussian elimination with partial pivoting. The row order is not returned, only its sign in
// Parity, so L with a unit diagonal times U gives the input with its rows reordered.
MatrixLU MatrixDecomposition::LU(Matrix u) {
    if (u.RowCount() != u.ColumnCount()) throw std::runtime_error("进行LU分解的矩阵需要是方阵");
    const int n = u.RowCount();
    Matrix l = Matrix::Zeros(n, n);
    int parity = 1;
    for (int i = 0; i < n - 1; ++i) {
        int pivot = i;
        for (int j = i + 1; j < n; ++j)
            if (std::abs(u(j, i)) > std::abs(u(pivot, i))) pivot = j;
        if (u(pivot, i) == 0.0) throw std::runtime_error("奇异矩阵解不出啊！");
        if (pivot != i) {
            for (int c = 0; c < n; ++c) std::swap(u(i, c), u(pivot, c));
            // The multipliers already stored must follow their rows, or L would no longer match
            // the reordered input.
            for (int c = 0; c < i; ++c) std::swap(l(i, c), l(pivot, c));
            parity = -parity;
        }
        for (int k = i + 1; k < n; ++k) {
            // g is taken before the loop below turns u(k, i) into zero.
            const double g = u(k, i) / u(i, i);
            l(k, i) = g;
            for (int c = i; c < n; ++c) u(k, c) -= g * u(i, c);
        }
    }
    return {std::move(l), std::move(u), parity};
}

bool MatrixDecomposition::Householder(Matrix& r, int i, Matrix* q) {
    const int m = r.RowCount(), n = r.ColumnCount();
    double s = 0.0;
    // Dividing by the largest magnitude keeps the squares from overflowing or underflowing.
    for (int k = i; k < m; ++k) s = std::max(s, std::abs(r(k, i)));
    if (s == 0.0) return false;
    double sum = 0.0;
    for (int k = i; k < m; ++k) sum += (r(k, i) / s) * (r(k, i) / s);
    const double norm = s * std::sqrt(sum);
    // d gets the sign opposite to r(i, i), so d - r(i, i) adds magnitudes and loses no digits. For
    // the column (3, 4) the norm is 5, d is -5 and f is sqrt(2 * -5 * -8) = sqrt(80).
    const double d = r(i, i) > 0 ? -norm : norm;
    if (std::abs(d) < eps) throw std::runtime_error("解不出……");
    const double f = std::sqrt(2.0 * d * (d - r(i, i)));
    if (f <= eps) return true;
    // From here column i holds the unit reflection vector, which `reflect` reads. Its final
    // values, d and zeros, may be written only after `q` and the later columns are done.
    r(i, i) = (r(i, i) - d) / f;
    for (int k = i + 1; k < m; ++k) r(k, i) /= f;
    auto reflect = [&](Matrix& a, int j) {
        double dot = 0.0;
        for (int k = i; k < m; ++k) dot += r(k, i) * a(k, j);
        for (int k = i; k < m; ++k) a(k, j) -= 2.0 * dot * r(k, i);
    };
    if (q)
        for (int j = 0; j < q->ColumnCount(); ++j) reflect(*q, j);
    for (int j = i + 1; j < n; ++j) reflect(r, j);
    r(i, i) = d;
    for (int k = i + 1; k < m; ++k) r(k, i) = 0.0;
    return true;
}

MatrixQR MatrixDecomposition::QR(Matrix r) {
    const int m = r.RowCount(), n = r.ColumnCount();
    if (m < n) throw std::runtime_error("进行QR变换的矩阵的行数需要大于等于列数");
    Matrix q = Matrix::Eye(m);
    // In a square matrix the last column has nothing below its diagonal to clear.
    const int last = m == n ? n - 1 : n;
    for (int i = 0; i < last; ++i) Householder(r, i, &q);
    // The reflections were applied to the identity from the left, which builds the transpose of Q.
    return {q.Transpose(), std::move(r)};
}

MatrixLU Matrix::LU(bool CreateNewInstance) {
    if (CreateNewInstance) return MatrixDecomposition::LU(Clone());
    // This constructor shares elements_, so U replaces the values of this matrix; a copy of *this
    // would have been independent.
    return MatrixDecomposition::LU(Matrix(rows_, cols_, elements_));
}

MatrixQR Matrix::QR(bool CreateNewInstance) {
    if (CreateNewInstance) return MatrixDecomposition::QR(Clone());
    return MatrixDecomposition::QR(Matrix(rows_, cols_, elements_));
}

double Matrix::Det(bool CreateNewInstance) { return Det(LU(CreateNewInstance)); }

// [[1,2],[4,6]] swaps rows, giving parity -1 and U diagonal 4 and 0.5, so the determinant is -2.
double Matrix::Det(const MatrixLU& lu) {
    double d = lu.Parity;
    for (int k = 0; k < lu.U.RowCount(); ++k) d *= lu.U(k, k);
    return d;
}

// Clears what lies below the subdiagonal by elimination. Each row operation is paired with the
// inverse column operation, a similarity transform, so the eigenvalues stay the same.
Matrix Matrix::HessenBerg(bool CreateNewInstance) {
    if (rows_ != cols_) throw std::runtime_error("约化为HessenBerg矩阵的矩阵必须是方阵");
    Matrix work = CreateNewInstance ? Clone() : Matrix(rows_, cols_, elements_);
    Matrix& a = work;
    const int n = rows_;
    for (int m = 1; m < n - 1; ++m) {
        int r = m;
        double x = 0.0;
        for (int j = m; j < n; ++j)
            if (std::abs(a(j, m - 1)) > std::abs(x)) {
                x = a(j, m - 1);
                r = j;
            }
        if (x == 0.0) continue;
        if (r != m) {
            // Columns before m - 1 are already zero in both rows, so the swap can start there; the
            // matching column swap needs every row.
            for (int j = m - 1; j < n; ++j) std::swap(a(r, j), a(m, j));
            for (int j = 0; j < n; ++j) std::swap(a(j, r), a(j, m));
        }
        for (int i = m + 1; i < n; ++i) {
            const double y = a(i, m - 1) / x;
            if (y == 0.0) continue;
            a(i, m - 1) = 0.0;
            for (int j = m; j < n; ++j) a(i, j) -= y * a(m, j);
            for (int k = 0; k < n; ++k) a(k, m) += y * a(k, i);
        }
    }
    return work;
}

MatrixEigenValue Matrix::Eigen(int MaxTimes, double Precision) const {
    Matrix h = Clone();
    // The reduced matrix shares h's storage, so the const source is untouched and nothing is
    // copied again.
    h = h.HessenBerg(false);
    return Eigen(h, MaxTimes, Precision);
}

// Expects `a` in upper Hessenberg form and destroys it. nn is the last row of the block still
// unsolved, and `its` counts the steps since the last value was split off, so MaxTimes applies to
// each split and not to the whole run.
MatrixEigenValue Matrix::Eigen(Matrix& a, int MaxTimes, double Precision) {
    const int n = a.RowCount();
    MatrixEigenValue out;
    out.Real.assign(size_t(n), 0.0);
    out.Imaginary.assign(size_t(n), 0.0);
    int nn = n - 1, its = 0;
    while (nn >= 0) {
        int l = nn;
        // Searches upward for a negligible subdiagonal element. The active block then runs from l
        // to nn; l ends at 0 when none is found.
        for (; l >= 1; --l) {
            const double s = std::abs(a(l - 1, l - 1)) + std::abs(a(l, l));
            if (std::abs(a(l, l - 1)) <= Precision * s) {
                a(l, l - 1) = 0.0;
                break;
            }
        }
        double x = a(nn, nn);
        if (l == nn) {
            out.Real[size_t(nn)] = x;
            out.Imaginary[size_t(nn)] = 0.0;
            --nn;
            its = 0;
            continue;
        }
        double y = a(nn - 1, nn - 1);
        double w = a(nn, nn - 1) * a(nn - 1, nn);
        if (l == nn - 1) {
            // The last 2 x 2 block is solved by its trace t and determinant q.
            const double t = x + y, q = x * y - w, disc = t * t - 4.0 * q;
            if (disc > 0) {
                // The root of larger magnitude comes first and the other from the product, which
                // avoids cancellation: t = 5, q = 6 gives disc 1, z = 3 and 6 / 3 = 2.
                const double z = (t + (t >= 0 ? 1.0 : -1.0) * std::sqrt(disc)) / 2.0;
                out.Real[size_t(nn)] = z;
                out.Real[size_t(nn - 1)] = z != 0.0 ? q / z : 0.0;
            } else {
                // A double root or a conjugate pair: t = 2, q = 5 gives disc -16 and the values 1
                // + 2i and 1 - 2i.
                out.Real[size_t(nn)] = out.Real[size_t(nn - 1)] = t / 2.0;
                out.Imaginary[size_t(nn)] = std::sqrt(-disc) / 2.0;
                out.Imaginary[size_t(nn - 1)] = -std::sqrt(-disc) / 2.0;
            }
            nn -= 2;
            its = 0;
            continue;
        }
        if (its >= MaxTimes) throw std::runtime_error("迭代了" + std::to_string(its) + "次，可还是没解出来……");
        ++its;
        // One implicit double-shift step over rows l..nn with the shifts of the trailing block.
        int m = nn - 2;
        double p = 0, q = 0, r = 0, z = 0;
        // Looks for the lowest row where the step can start, which is where two neighbouring
        // subdiagonal elements are small together. p, q and r are the start of the first column of
        // the doubly shifted product, scaled so their magnitudes add to 1.
        for (; m >= l; --m) {
            z = a(m, m);
            r = x - z;
            double s = y - z;
            p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
            q = a(m + 1, m + 1) - z - r - s;
            r = a(m + 2, m + 1);
            s = std::abs(p) + std::abs(q) + std::abs(r);
            p /= s;
            q /= s;
            r /= s;
            if (m == l) break;
            const double u = std::abs(a(m, m - 1)) * (std::abs(q) + std::abs(r));
            const double v = std::abs(p) * (std::abs(a(m - 1, m - 1)) + std::abs(z) + std::abs(a(m + 1, m + 1)));
            if (u <= Precision * v) break;
        }
        // The sweep below does not write zeros into the entries it eliminates under the
        // subdiagonal, so they are reset before each sweep.
        for (int i = m + 2; i <= nn; ++i) {
            a(i, i - 2) = 0.0;
            if (i != m + 2) a(i, i - 3) = 0.0;
        }
        // Each reflection pushes the bulge one row down. It spans three rows, except at k = nn -
        // 1, where only two are left and r is 0.
        for (int k = m; k <= nn - 1; ++k) {
            if (k != m) {
                p = a(k, k - 1);
                q = a(k + 1, k - 1);
                r = k != nn - 1 ? a(k + 2, k - 1) : 0.0;
                x = std::abs(p) + std::abs(q) + std::abs(r);
                if (x != 0.0) {
                    p /= x;
                    q /= x;
                    r /= x;
                }
            }
            const double s = std::copysign(std::sqrt(p * p + q * q + r * r), p);
            if (s == 0.0) continue;
            if (k == m) {
                if (l != m) a(k, k - 1) = -a(k, k - 1);
            } else {
                // Multiplying by x undoes the scaling of p, q and r above.
                a(k, k - 1) = -s * x;
            }
            p += s;
            x = p / s;
            y = q / s;
            z = r / s;
            q /= p;
            r /= p;
            // Rows and columns are updated only inside the active block, which is enough for
            // eigenvalues; the full triangular form is not kept.
            for (int j = k; j <= nn; ++j) {
                p = a(k, j) + q * a(k + 1, j);
                if (k != nn - 1) {
                    p += r * a(k + 2, j);
                    a(k + 2, j) -= p * z;
                }
                a(k + 1, j) -= p * y;
                a(k, j) -= p * x;
            }
            const int mmin = nn < k + 3 ? nn : k + 3;
            for (int i = l; i <= mmin; ++i) {
                p = x * a(i, k) + y * a(i, k + 1);
                if (k != nn - 1) {
                    p += z * a(i, k + 2);
                    a(i, k + 2) -= p * r;
                }
                a(i, k + 1) -= p * q;
                a(i, k) -= p;
            }
        }
    }
    return out;
}

} // namespace QVLab::Mathematics
