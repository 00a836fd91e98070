/*
 * Does arithmetic on vectors that carry a row or column orientation. Elementwise operators go
 * through one helper that demands equal length and orientation, and their results own fresh
 * storage. Products with a matrix check orientation and size first, then give a vector when the
 * inner dimension is summed, or a full matrix when it is 1.
 */
#include "model/matrix/Vector.h"

#include <cmath>
#include <stdexcept>

namespace QVLab::Mathematics {

namespace {

// Length is tested before orientation, so a pair that differs in both reports the length.
void CheckPair(const Vector& x, const Vector& y) {
    if (x.Count() != y.Count()) throw std::invalid_argument("进行运算的两个向量的长度必须一致");
    if (x.vectorType != y.vectorType) throw std::invalid_argument("进行运算的两个向量的类型必须一致");
}

// f is a plain function pointer, so the operators can pass only lambdas without captures. The
// result takes the orientation of x, which equals that of y.
Vector Combine(const Vector& x, const Vector& y, double (*f)(double, double)) {
    CheckPair(x, y);
    std::vector<double> out(size_t(x.Count()));
    for (size_t i = 0; i < out.size(); ++i) out[i] = f((*x.Elements)[i], (*y.Elements)[i]);
    return Vector(out, x.vectorType);
}

} // namespace

// Shares the given array instead of copying it. A null pointer becomes an empty array, so the
// methods can dereference Elements without a test.
Vector::Vector(Storage values, VectorType type)
    : Elements(values ? std::move(values) : std::make_shared<std::vector<double>>()), vectorType(type) {}

Vector::Vector(const std::vector<double>& values, VectorType type)
    : Elements(std::make_shared<std::vector<double>>(values)), vectorType(type) {}

Vector Vector::operator-() const {
    return Map([](double v) { return -v; });
}

Vector Vector::Map(const std::function<double(double)>& f) const {
    std::vector<double> out;
    for (double v : *Elements) out.push_back(f(v));
    return Vector(out, vectorType);
}

Vector operator+(const Vector& x, const Vector& y) {
    return Combine(x, y, [](double a, double b) { return a + b; });
}
Vector operator-(const Vector& x, const Vector& y) {
    return Combine(x, y, [](double a, double b) { return a - b; });
}
// Multiplies element by element; DotProduct gives the sum of these products.
Vector operator*(const Vector& x, const Vector& y) {
    return Combine(x, y, [](double a, double b) { return a * b; });
}
Vector operator/(const Vector& x, const Vector& y) {
    return Combine(x, y, [](double a, double b) { return a / b; });
}

// Both vectors must have the same orientation here too, so a row and a column are refused.
double Vector::DotProduct(const Vector& x, const Vector& y) {
    CheckPair(x, y);
    double s = 0.0;
    for (int i = 0; i < x.Count(); ++i) s += x[i] * y[i];
    return s;
}

Vector Vector::RowVecMulMat(const Vector& x, const Matrix& m) {
    if (x.vectorType != VectorType::Row || x.Count() != m.RowCount()) throw std::out_of_range("");
    // The sums start from zero. Walking m row by row adds x[i] times row i: (1, 2) times
    // [[3,4],[5,6]] gives (13, 16).
    std::vector<double> out(size_t(m.ColumnCount()), 0.0);
    for (int i = 0; i < m.RowCount(); ++i)
        for (int j = 0; j < m.ColumnCount(); ++j) out[size_t(j)] += x[i] * m(i, j);
    return Vector(out, VectorType::Row);
}

Vector Vector::MatMulColVec(const Matrix& m, const Vector& x) {
    if (x.vectorType != VectorType::Column || x.Count() != m.ColumnCount()) throw std::out_of_range("");
    std::vector<double> out(size_t(m.RowCount()), 0.0);
    // Each result element is a row of m times x: [[3,4],[5,6]] times (1, 2) gives (11, 17).
    for (int i = 0; i < m.RowCount(); ++i)
        for (int j = 0; j < m.ColumnCount(); ++j) out[size_t(i)] += m(i, j) * x[j];
    return Vector(out, VectorType::Column);
}

// An outer product, so m must be a single row: the column (1, 2) times [3 4] gives [[3,4],[6,8]].
Matrix Vector::ColVecMulMat(const Vector& x, const Matrix& m) {
    if (x.vectorType != VectorType::Column || m.RowCount() != 1) throw std::out_of_range("");
    Matrix out = Matrix::Zeros(x.Count(), m.ColumnCount());
    for (int i = 0; i < x.Count(); ++i)
        for (int j = 0; j < m.ColumnCount(); ++j) out(i, j) = x[i] * m(0, j);
    return out;
}

// The mirror case, where m must be a single column and x supplies the columns of the result.
Matrix Vector::MatMulRowVec(const Matrix& m, const Vector& x) {
    if (x.vectorType != VectorType::Row || m.ColumnCount() != 1) throw std::out_of_range("");
    Matrix out = Matrix::Zeros(m.RowCount(), x.Count());
    for (int i = 0; i < m.RowCount(); ++i)
        for (int j = 0; j < x.Count(); ++j) out(i, j) = m(i, 0) * x[j];
    return out;
}

Vector Vector::Range(VectorType type, double start, int count, double step) {
    std::vector<double> out;
    double v = start;
    // Each value is the previous one plus step: start 1, count 3, step 0.5 gives 1, 1.5, 2. A
    // count of zero or less gives an empty vector.
    for (int i = 0; i < count; ++i, v += step) out.push_back(v);
    return Vector(out, type);
}

bool Vector::Equals(const Vector& other) const {
    if (vectorType != other.vectorType || Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (!(std::abs((*this)[i] - other[i]) <= Matrix::eps)) return false;
    return true;
}

std::string Vector::ToString() const {
    std::string s;
    const char* sep = vectorType == VectorType::Row ? "  " : "\r\n";
    for (int i = 0; i < Count(); ++i) {
        // The separator goes before each element but the first, so none trails and an empty vector
        // gives an empty string.
        if (i) s += sep;
        s += FormatDouble((*this)[i], "");
    }
    return s;
}

} // namespace QVLab::Mathematics
