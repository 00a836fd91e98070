/*
 * Adds, multiplies, inverts, transposes and ranks matrices, and raises them to integer powers.
 * Inverse and Rank eliminate on a clone, so the operand keeps its values, and they share one
 * search for the largest remaining element and the two swap helpers. Division is built from
 * Inverse and Multiply, Power from Inverse and repeated products. Add, Subtract and Multiply check
 * the shapes before they allocate a result.
 */
#include <cmath>
#include <stdexcept>

#include "engine/jobs/Jobs.h"
#include "model/matrix/Matrix.h"

namespace QVLab::Mathematics {

namespace {

// An elimination passes fromCol to skip columns it no longer reads; Inverse needs whole rows and
// keeps the default 0.
void SwapRows(Matrix& a, int r1, int r2, int fromCol = 0) {
    for (int j = fromCol; j < a.ColumnCount(); ++j) std::swap(a(r1, j), a(r2, j));
}

void SwapColumns(Matrix& a, int c1, int c2, int fromRow = 0) {
    for (int i = fromRow; i < a.RowCount(); ++i) std::swap(a(i, c1), a(i, c2));
}

// The element of largest magnitude in rows and columns from k on; the first of equal maxima.
double Pivot(const Matrix& a, int k, int& row, int& col) {
    // With a start of 0 and a strict comparison, an all-zero block returns 0 and leaves row and
    // col at k.
    double best = 0.0;
    row = col = k;
    for (int i = k; i < a.RowCount(); ++i)
        for (int j = k; j < a.ColumnCount(); ++j)
            if (std::abs(a(i, j)) > best) {
                best = std::abs(a(i, j));
                row = i;
                col = j;
            }
    return best;
}

} // namespace

Matrix MatrixComputation::Add(const Matrix& a, const Matrix& b) {
    if (a.RowCount() != b.RowCount() || a.ColumnCount() != b.ColumnCount())
        throw std::invalid_argument("进行矩阵加法运算的两个矩阵的形状必须相同");
    // The clone owns its storage, so writing through Elements() leaves `a` alone; equal shapes
    // make the flat indices match.
    Matrix c = a.Clone();
    for (size_t i = 0; i < c.Elements()->size(); ++i) (*c.Elements())[i] += (*b.Elements())[i];
    return c;
}

Matrix MatrixComputation::Subtract(const Matrix& a, const Matrix& b) {
    if (a.RowCount() != b.RowCount() || a.ColumnCount() != b.ColumnCount())
        throw std::invalid_argument("进行矩阵减法运算的两个矩阵的形状必须相同");
    Matrix c = a.Clone();
    for (size_t i = 0; i < c.Elements()->size(); ++i) (*c.Elements())[i] -= (*b.Elements())[i];
    return c;
}

Matrix MatrixComputation::UnaryMinus(const Matrix& a) {
    return a.Map([](double v) { return -v; });
}

Matrix MatrixComputation::Multiply(const Matrix& a, const Matrix& b) {
    if (a.ColumnCount() != b.RowCount())
        throw std::invalid_argument("进行矩阵乘法运算时，第一个矩阵的列数和第二个矩阵的行数必须相同");
    const int n = a.RowCount(), k = a.ColumnCount(), m = b.ColumnCount();
    Matrix c = Matrix::Zeros(n, m);
    const double* pa = a.Elements()->data();
    const double* pb = b.Elements()->data();
    double* pc = c.Elements()->data();
    // One work item per row of the result; the shared dimension is the outer loop so that row i
    // of C and row j of B are walked contiguously.
    auto row = [=](int i) {
        for (int j = 0; j < k; ++j) {
            const double x = pa[size_t(i) * size_t(k) + size_t(j)];
            const double* rb = pb + size_t(j) * size_t(m);
            double* rc = pc + size_t(i) * size_t(m);
            for (int col = 0; col < m; ++col) rc[col] += x * rb[col];
        }
    };
    // Small products are not worth the hand-over to the workers.
    if (double(n) * k * m < 32768.0) {
        // The size is computed in double, so it cannot overflow int: 31 x 31 x 31 (29791) runs
        // here, 32 x 32 x 32 (32768) goes to the jobs.
        for (int i = 0; i < n; ++i) row(i);
    } else {
        // Each item writes only its own row of c, so the rows need no locking.
        Engine::Jobs::ParallelFor(n, 1, row);
    }
    return c;
}

Matrix MatrixComputation::Divide(const Matrix& a, const Matrix& b) { return Multiply(a, Inverse(b)); }

// Gauss-Jordan elimination with complete pivoting that builds the inverse in the clone's own
// storage; r and c remember the swaps of each step. A largest remaining element of exactly 0 means
// singular and throws.
Matrix MatrixComputation::Inverse(const Matrix& m) {
    if (m.RowCount() != m.ColumnCount()) throw std::invalid_argument("只有方阵才可以求逆");
    const int n = m.RowCount();
    Matrix a = m.Clone();
    std::vector<int> r(static_cast<size_t>(n)), c(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        if (Pivot(a, k, r[size_t(k)], c[size_t(k)]) == 0.0) throw std::runtime_error("解不出啊！");
        if (r[size_t(k)] != k) SwapRows(a, k, r[size_t(k)]);
        if (c[size_t(k)] != k) SwapColumns(a, k, c[size_t(k)]);
        a(k, k) = 1.0 / a(k, k);
        for (int j = 0; j < n; ++j)
            if (j != k) a(k, j) *= a(k, k);
        // This needs the scaled pivot row and the old column k, so column k is replaced only in
        // the loop after it.
        for (int i = 0; i < n; ++i)
            if (i != k)
                for (int j = 0; j < n; ++j)
                    if (j != k) a(i, j) -= a(i, k) * a(k, j);
        for (int i = 0; i < n; ++i)
            if (i != k) a(i, k) = -a(i, k) * a(k, k);
    }
    // Swaps are undone last to first with the roles exchanged: a column swap is undone on rows, a
    // row swap on columns. For [[0,2],[4,0]] step 0 swaps rows and elimination leaves
    // [[0.25,0],[0,0.5]]; swapping columns gives [[0,0.25],[0.5,0]].
    for (int k = n - 1; k >= 0; --k) {
        if (c[size_t(k)] != k) SwapRows(a, k, c[size_t(k)]);
        if (r[size_t(k)] != k) SwapColumns(a, k, r[size_t(k)]);
    }
    return a;
}

Matrix MatrixComputation::Transpose(const Matrix& a) {
    Matrix t = Matrix::Zeros(a.ColumnCount(), a.RowCount());
    for (int i = 0; i < a.RowCount(); ++i)
        for (int j = 0; j < a.ColumnCount(); ++j) t(j, i) = a(i, j);
    return t;
}

int MatrixComputation::Rank(const Matrix& m) {
    Matrix a = m.Clone();
    const int n = a.RowCount(), cols = a.ColumnCount(), steps = std::min(n, cols);
    for (int i = 0; i < steps; ++i) {
        int pr = i, pc = i;
        // The threshold is absolute. [[1,2],[2,4]] takes 4 as its first pivot, the remainder
        // becomes 1 - 0.5 * 2 = 0, and the rank is 1.
        if (Pivot(a, i, pr, pc) < Matrix::eps) return i;
        SwapRows(a, i, pr, i);
        SwapColumns(a, i, pc, i);
        for (int r = i + 1; r < n; ++r) {
            // Column i below the pivot is not cleared, because the next search starts at i + 1.
            const double f = a(r, i) / a(i, i);
            for (int j = i + 1; j < cols; ++j) a(r, j) -= f * a(i, j);
        }
    }
    return steps;
}

Matrix Matrix::Inverse() const { return MatrixComputation::Inverse(*this); }
Matrix Matrix::Transpose() const { return MatrixComputation::Transpose(*this); }
int Matrix::Rank() const { return MatrixComputation::Rank(*this); }

Matrix Matrix::Power(int e) const {
    switch (e) {
    case 0: return Eye(rows_, cols_);
    case 1: return Clone();
    case 2: return *this * *this;
    case 3: return (*this * *this) * *this;
    case -1: return Inverse();
    default: break;
    }
    // Inverting once and then raising to the positive exponent: -3 becomes the cube of the
    // inverse.
    if (e < -1) return Inverse().Power(-e);
    // Halving the exponent keeps the products few: for 5, p is the square, pp the fourth power,
    // and the odd remainder adds one more factor.
    const Matrix p = Power(e / 2);
    const Matrix pp = p * p;
    return e % 2 ? *this * pp : pp;
}

} // namespace QVLab::Mathematics
