/*
 * Implements a dense matrix of doubles stored row by row in one vector, with building, indexing,
 * reshaping, joining, formatting and binary loading. Element (i, j) lies at i * columns + j, and
 * the joins, loaders and raw swaps rely on that layout. The vector sits behind a shared pointer,
 * yet copying a Matrix duplicates it, so copies do not see each other's writes. Arithmetic between
 * two matrices goes to MatrixComputation, while the operators with a scalar end in Map, which
 * builds a new matrix.
 */
#include "model/matrix/Matrix.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

namespace QVLab::Mathematics {

namespace {

// Says that the elements given do not match the matrix size. The nested-vector constructor throws
// it as invalid_argument, Create as runtime_error.
const char* const kSizeMismatch = "输入的元素与设置的矩阵大小不匹配";

Matrix::Storage NewStorage(size_t n, double v = 0.0) { return std::make_shared<std::vector<double>>(n, v); }

// Writes into new storage and leaves `m` untouched; the result takes over that storage without
// another copy.
Matrix Elementwise(const Matrix& m, const std::function<double(double)>& f) {
    auto out = NewStorage(size_t(m.Count()));
    for (size_t i = 0; i < out->size(); ++i) (*out)[i] = f((*m.Elements())[i]);
    return Matrix(m.RowCount(), m.ColumnCount(), out);
}

} // namespace

double Complex::Modulus() const { return std::hypot(real, imaginary); }

// Compares each part within eps. A NaN in either part makes the comparison false, even against
// itself.
bool Complex::Equals(const Complex& o) const {
    return std::abs(real - o.real) <= eps && std::abs(imaginary - o.imaginary) <= eps;
}

// The sign is written as the separator and the magnitude after it, so (1, -2) prints "1 - 2i" and
// not "1 + -2i".
std::string Complex::ToString() const {
    return FormatDouble(real, "") + (imaginary < 0 ? " - " : " + ") + FormatDouble(std::abs(imaginary), "") + "i";
}

// An empty format, "G" or "R" gives the shortest text that reads back as the same double.
// Otherwise a letter and an optional digit count apply: 3.14159 with "F3" gives "3.142", and a
// bare "F" uses 2 digits, a bare "E" 6.
std::string FormatDouble(double v, const std::string& format) {
    if (format.empty() || format == "G" || format == "R") {
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, r.ptr);
    }
    const char kind = char(std::toupper(static_cast<unsigned char>(format[0])));
    const int digits = format.size() > 1 ? std::atoi(format.c_str() + 1) : (kind == 'E' ? 6 : 2);
    std::ostringstream s;
    // The classic locale fixes the decimal point and adds no digit grouping, whatever the global
    // locale is, so "N" prints like "F".
    s.imbue(std::locale::classic());
    if (kind == 'E') s << std::scientific << std::setprecision(digits) << v;
    else if (kind == 'F' || kind == 'N') s << std::fixed << std::setprecision(digits) << v;
    else s << std::setprecision(digits > 0 ? digits : 15) << v;
    return s.str();
}

// Takes over the given storage instead of copying it, so whoever keeps the pointer shares the
// cells. The caller must supply rows * cols values in row order. A null pointer becomes an empty
// vector, which lets other methods dereference elements_ unchecked.
Matrix::Matrix(int rows, int cols, Storage elements) : rows_(rows), cols_(cols), elements_(std::move(elements)) {
    if (!elements_) elements_ = NewStorage(0);
}

Matrix::Matrix(const std::vector<std::vector<double>>& rows)
    : rows_(int(rows.size())), cols_(rows.empty() ? 0 : int(rows[0].size())) {
    elements_ = NewStorage(0);
    elements_->reserve(size_t(rows_) * size_t(cols_));
    for (const auto& r : rows) {
        // The first row sets the width, and a row of another length is refused before its values
        // are added.
        if (int(r.size()) != cols_) throw std::invalid_argument(kSizeMismatch);
        elements_->insert(elements_->end(), r.begin(), r.end());
    }
}

// Copies the values, not the pointer; a member-wise copy would let a write to one matrix show up
// in the other.
Matrix::Matrix(const Matrix& other)
    : rows_(other.rows_), cols_(other.cols_), elements_(std::make_shared<std::vector<double>>(*other.elements_)) {}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this != &other) {
        rows_ = other.rows_;
        cols_ = other.cols_;
        elements_ = std::make_shared<std::vector<double>>(*other.elements_);
    }
    return *this;
}

Matrix Matrix::Create(int nRows, int nCols, const std::vector<double>& values) {
    // The signs are tested before the cast, because negative sizes wrap as size_t: -2 x -3 would
    // come out as 6 and accept six values.
    if (nRows < 0 || nCols < 0 || values.size() != size_t(nRows) * size_t(nCols))
        throw std::runtime_error(kSizeMismatch);
    return Matrix(nRows, nCols, std::make_shared<std::vector<double>>(values));
}

Matrix Matrix::Zeros(int nRows, int nCols) { return Matrix(nRows, nCols, NewStorage(size_t(nRows) * size_t(nCols))); }

Matrix Matrix::Ones(int nRows, int nCols) {
    return Matrix(nRows, nCols, NewStorage(size_t(nRows) * size_t(nCols), 1.0));
}

// Works for non-square sizes too: 2 x 3 gets ones at (0, 0) and (1, 1), and the third column stays
// zero.
Matrix Matrix::Eye(int nRows, int nCols) {
    Matrix m = Zeros(nRows, nCols);
    for (int k = 0; k < std::min(nRows, nCols); ++k) m(k, k) = 1.0;
    return m;
}

namespace {
Matrix RandomFrom(int nRows, int nCols, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Matrix m = Matrix::Zeros(nRows, nCols);
    for (double& v : *m.Elements()) v = u(rng);
    return m;
}
} // namespace

Matrix Matrix::Random(int nRows, int nCols) {
    std::mt19937_64 rng{std::random_device{}()};
    return RandomFrom(nRows, nCols, rng);
}

// The same seed gives the same matrix with the same standard library, unlike the overload above,
// which draws a new seed on each call. Values lie in [0, 1).
Matrix Matrix::Random(int nRows, int nCols, unsigned seed) {
    std::mt19937_64 rng{seed};
    return RandomFrom(nRows, nCols, rng);
}

size_t Matrix::Index(int row, int col) const {
    // Widened before multiplying, so the position of a cell in a large matrix does not overflow
    // int.
    const long long k = (long long)row * cols_ + col;
    if (row < 0 || col < 0 || k >= (long long)elements_->size()) throw std::out_of_range("matrix index");
    return size_t(k);
}

double& Matrix::operator()(int row, int col) { return (*elements_)[Index(row, col)]; }
double Matrix::operator()(int row, int col) const { return (*elements_)[Index(row, col)]; }

std::vector<double> Matrix::GetRow(int i) const {
    std::vector<double> r;
    for (int j = 0; j < cols_; ++j) r.push_back((*this)(i, j));
    return r;
}

std::vector<double> Matrix::GetColumn(int j) const {
    std::vector<double> c;
    for (int i = 0; i < rows_; ++i) c.push_back((*this)(i, j));
    return c;
}

std::vector<double> Matrix::GetDiagonal(bool mainDiagonal) const {
    std::vector<double> d;
    // The second diagonal starts at the top right: with 3 columns it visits (0, 2), (1, 1), (2,
    // 0). The shorter side limits the length.
    for (int k = 0; k < std::min(rows_, cols_); ++k) d.push_back((*this)(k, mainDiagonal ? k : cols_ - 1 - k));
    return d;
}

// Needs exactly one value per column. A list that is too short throws at the first gap, after the
// earlier cells have been written; one that is too long throws once the row is filled. SetColumn
// and SetDiagonal work the same way.
void Matrix::SetRow(int i, const std::vector<double>& values) {
    for (int j = 0; j < cols_; ++j) {
        if (size_t(j) >= values.size()) throw std::out_of_range("row values");
        (*this)(i, j) = values[size_t(j)];
    }
    if (values.size() != size_t(cols_)) throw std::out_of_range("row values");
}

void Matrix::SetColumn(int j, const std::vector<double>& values) {
    for (int i = 0; i < rows_; ++i) {
        if (size_t(i) >= values.size()) throw std::out_of_range("column values");
        (*this)(i, j) = values[size_t(i)];
    }
    if (values.size() != size_t(rows_)) throw std::out_of_range("column values");
}

void Matrix::SetDiagonal(const std::vector<double>& values, bool mainDiagonal) {
    const int n = std::min(rows_, cols_);
    for (int k = 0; k < n; ++k) {
        if (size_t(k) >= values.size()) throw std::out_of_range("diagonal values");
        (*this)(k, mainDiagonal ? k : cols_ - 1 - k) = values[size_t(k)];
    }
    if (values.size() != size_t(n)) throw std::out_of_range("diagonal values");
}

std::vector<std::vector<double>> Matrix::ToJaggedArray() const {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < rows_; ++i) out.push_back(GetRow(i));
    return out;
}

Matrix Matrix::operator-() const { return MatrixComputation::UnaryMinus(*this); }

Matrix Matrix::Map(const std::function<double(double)>& f) const { return Elementwise(*this, f); }

// A negative `rows` asks for a single column and a negative `cols` for a single row. With 1 2 3 /
// 4 5 6 reshaped to 3 x 2, order C gives 1 2 / 3 4 / 5 6, while the other order reads and fills
// down the columns and gives 1 5 / 4 3 / 2 6.
Matrix Matrix::ReShape(int rows, int cols, EOrder order) const {
    const int n = Count();
    if (rows < 0) {
        rows = n;
        cols = 1;
    } else if (cols < 0) {
        rows = 1;
        cols = n;
    }
    Matrix out = Zeros(rows, cols);
    for (int k = 0; k < rows * cols; ++k) {
        if (order == EOrder::C) (*out.elements_)[size_t(k)] = elements_->at(size_t(k));
        else out(k % rows, k / rows) = (*this)(k % rows_, k / rows_);
    }
    return out;
}

Matrix Matrix::RepMat(int sr, int sc) const {
    Matrix out = Zeros(sr * rows_, sc * cols_);
    // The modulo maps each output cell back into the source, which repeats it sr times down and sc
    // times across.
    for (int i = 0; i < out.rows_; ++i)
        for (int j = 0; j < out.cols_; ++j) out(i, j) = (*this)(i % rows_, j % cols_);
    return out;
}

Matrix Matrix::rBind(const std::vector<Matrix>& matrices) {
    if (matrices.empty()) return Zeros(0, 0);
    const int cols = matrices[0].cols_;
    auto out = NewStorage(0);
    int rows = 0;
    for (const Matrix& m : matrices) {
        if (m.cols_ != cols) throw std::invalid_argument("进行纵向拼接的矩阵的列数必须相同");
        // Rows are contiguous in storage, so stacking matrices is a plain append; cBind has to
        // place each cell instead.
        out->insert(out->end(), m.elements_->begin(), m.elements_->end());
        rows += m.rows_;
    }
    return Matrix(rows, cols, out);
}

Matrix Matrix::cBind(const std::vector<Matrix>& matrices) {
    if (matrices.empty()) return Zeros(0, 0);
    const int rows = matrices[0].rows_;
    int cols = 0;
    for (const Matrix& m : matrices) {
        if (m.rows_ != rows) throw std::invalid_argument("进行横向拼接的矩阵的行数必须相同");
        cols += m.cols_;
    }
    Matrix out = Zeros(rows, cols);
    int at = 0;
    for (const Matrix& m : matrices) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < m.cols_; ++j) out(i, at + j) = m(i, j);
        // Shifts the start column past the matrix just copied: widths 2 and 3 put the second one
        // in columns 2 to 4.
        at += m.cols_;
    }
    return out;
}

bool Matrix::Equals(const Matrix& other) const {
    if (rows_ != other.rows_ || cols_ != other.cols_) return false;
    for (size_t i = 0; i < elements_->size(); ++i)
        if (!(std::abs((*elements_)[i] - (*other.elements_)[i]) <= eps)) return false;
    return true;
}

// Ignores sign, order and shape: 3, -4, 9 sum to 16 and give 4, as does any other arrangement of
// them.
int Matrix::GetHashCode() const {
    double sum = 0.0;
    for (double v : *elements_) sum += std::abs(v);
    return int(std::sqrt(sum));
}

std::string Matrix::ToString() const { return ToString(""); }

std::string Matrix::ToString(const std::string& format) const {
    std::string s;
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < cols_; ++j) {
            if (j) s += '\t';
            s += FormatDouble((*this)(i, j), format);
        }
        s += '\n';
    }
    return s;
}

Matrix operator+(const Matrix& a, const Matrix& b) { return MatrixComputation::Add(a, b); }
Matrix operator-(const Matrix& a, const Matrix& b) { return MatrixComputation::Subtract(a, b); }
Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixComputation::Multiply(a, b); }
Matrix operator/(const Matrix& a, const Matrix& b) { return MatrixComputation::Divide(a, b); }
Matrix operator+(const Matrix& m, double s) {
    return m.Map([s](double v) { return v + s; });
}
Matrix operator+(double s, const Matrix& m) { return m + s; }
Matrix operator-(const Matrix& m, double s) {
    return m.Map([s](double v) { return v - s; });
}
// Subtraction does not commute, so this needs its own lambda, where the sum and product overloads
// can just swap their operands.
Matrix operator-(double s, const Matrix& m) {
    return m.Map([s](double v) { return s - v; });
}
Matrix operator*(const Matrix& m, double s) {
    return m.Map([s](double v) { return v * s; });
}
Matrix operator*(double s, const Matrix& m) { return m * s; }
// Multiplies by the reciprocal, so the last bit can differ from a direct division.
Matrix operator/(const Matrix& m, double s) { return m * (1.0 / s); }
// Scales the matrix inverse by `s`; it does not divide `s` by each element.
Matrix operator/(double s, const Matrix& m) { return m.Inverse() * s; }

std::string MatrixLU::ToString() const { return L.ToString() + "\r\n" + U.ToString(); }
std::string MatrixLU::ToString(const std::string& format) const {
    return L.ToString(format) + "\r\n" + U.ToString(format);
}
std::string MatrixQR::ToString() const { return Q.ToString() + "\r\n" + R.ToString(); }
std::string MatrixQR::ToString(const std::string& format) const {
    return Q.ToString(format) + "\r\n" + R.ToString(format);
}

std::vector<Complex> MatrixEigenValue::ComplexArray() const {
    std::vector<Complex> out;
    // Pairs the two lists by index and stops at the end of the shorter one.
    for (size_t i = 0; i < Real.size() && i < Imaginary.size(); ++i) out.emplace_back(Real[i], Imaginary[i]);
    return out;
}

namespace {
template <typename T>
T ReadLittle(std::istream& in) {
    unsigned char b[sizeof(T)];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) throw std::out_of_range("end of stream");
    std::uint64_t bits = 0;
    // Builds the value from the lowest byte up, so the result does not depend on the host's byte
    // order: 01 02 00 00 gives 0x0201. The bits are then copied into T, which must be 4 or 8 bytes
    // wide.
    for (size_t i = 0; i < sizeof b; ++i) bits |= std::uint64_t(b[i]) << (8 * i);
    T v;
    if constexpr (sizeof(T) == 4) {
        const auto u = std::uint32_t(bits);
        std::memcpy(&v, &u, 4);
    } else {
        std::memcpy(&v, &bits, 8);
    }
    return v;
}
} // namespace

// Reads 32-bit floats in row order with no header, so the caller must know the size; a stream that
// ends early throws.
Matrix MatrixIO::Load(std::istream& reader, int rows, int cols) {
    Matrix m = Matrix::Zeros(rows, cols);
    for (double& v : *m.Elements()) v = double(ReadLittle<float>(reader));
    return m;
}

Matrix MatrixIO::Load(std::istream& reader) {
    // The header holds two 32-bit integers, rows first, and 64-bit values follow, unlike the float
    // layout of the other overload.
    const auto rows = ReadLittle<std::int32_t>(reader), cols = ReadLittle<std::int32_t>(reader);
    // Tested before Zeros, where a negative size would turn into a huge allocation.
    if (rows < 0 || cols < 0) throw std::out_of_range("matrix size");
    Matrix m = Matrix::Zeros(rows, cols);
    for (double& v : *m.Elements()) v = ReadLittle<double>(reader);
    return m;
}

void Utility::Swap(std::vector<double>& a, size_t i, size_t j) { std::swap(a.at(i), a.at(j)); }

// Works on a bare row-ordered vector, so `nCols` must be the true width: with 3 columns, row 2
// starts at index 6.
void Utility::SwapRow(std::vector<double>& a, int nCols, int r1, int r2) {
    for (int c = 0; c < nCols; ++c)
        Swap(a, size_t(r1) * size_t(nCols) + size_t(c), size_t(r2) * size_t(nCols) + size_t(c));
}

// The two cells of each row are nCols-based offsets, and an index past the vector throws from
// Swap.
void Utility::SwapColumn(std::vector<double>& a, int nRows, int nCols, int c1, int c2) {
    for (int r = 0; r < nRows; ++r)
        Swap(a, size_t(r) * size_t(nCols) + size_t(c1), size_t(r) * size_t(nCols) + size_t(c2));
}

} // namespace QVLab::Mathematics
