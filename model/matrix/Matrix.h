#pragma once
// A small dense linear-algebra library: a row-major matrix of doubles with products, inverse,
// rank, decompositions, eigenvalues and formatting. Operations that build a matrix return a new
// one; only the element access, the row/column/diagonal setters and the swaps write in place.
// Errors are thrown: std::invalid_argument for shape mismatches, std::runtime_error for singular
// or non-converging cases, std::out_of_range for indices and counts (messages are the library's
// own, in its own language).
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace QVLab::Mathematics {

struct Complex {
    static constexpr double eps = 1e-9;
    static constexpr double Radian90 = 1.5707963267948966;
    double real = 0.0;
    double imaginary = 0.0;
    Complex() = default;
    Complex(double r, double i) : real(r), imaginary(i) {}
    Complex operator+(const Complex& o) const { return {real + o.real, imaginary + o.imaginary}; }
    Complex operator-(const Complex& o) const { return {real - o.real, imaginary - o.imaginary}; }
    Complex operator*(const Complex& o) const {
        return {real * o.real - imaginary * o.imaginary, real * o.imaginary + imaginary * o.real};
    }
    double Modulus() const;
    bool Equals(const Complex& o) const;
    std::string ToString() const;
};

class Matrix;

struct MatrixLU;
struct MatrixQR;
struct MatrixEigenValue;

class Matrix {
public:
    static constexpr double eps = 1e-9;
    static constexpr int DOUBLE_SIZE = 8;
    enum class EOrder : std::int32_t { Fortran = 0, C = 1 };
    using Storage = std::shared_ptr<std::vector<double>>;

    // A matrix over `elements` (row major, rows x cols values), which it shares without copying.
    Matrix(int rows, int cols, Storage elements);
    // From rows of values (copied); every row must have the first one's length.
    explicit Matrix(const std::vector<std::vector<double>>& rows);
    Matrix(const Matrix& other); // an independent copy
    Matrix(Matrix&&) noexcept = default;
    Matrix& operator=(const Matrix& other);
    Matrix& operator=(Matrix&&) noexcept = default;

    static Matrix Create(int nRows, int nCols, const std::vector<double>& values);
    static Matrix Zeros(int nRows, int nCols);
    static Matrix Zeros(int n) { return Zeros(n, n); }
    static Matrix Ones(int nRows, int nCols);
    static Matrix Ones(int n) { return Ones(n, n); }
    static Matrix Eye(int nRows, int nCols);
    static Matrix Eye(int n) { return Eye(n, n); }
    static Matrix Random(int nRows, int nCols);
    static Matrix Random(int nRows, int nCols, unsigned seed);

    Matrix Clone() const { return Matrix(*this); }
    int RowCount() const { return rows_; }
    int ColumnCount() const { return cols_; }
    int Count() const { return rows_ * cols_; }
    std::string Shape() const { return std::to_string(rows_) + ":" + std::to_string(cols_); }
    const Storage& Elements() const { return elements_; }

    // Element (row, col); an index outside the element array throws std::out_of_range.
    double& operator()(int row, int col);
    double operator()(int row, int col) const;

    std::vector<double> GetRow(int i) const;
    std::vector<double> GetColumn(int j) const;
    std::vector<double> GetDiagonal(bool mainDiagonal = true) const;
    // Write exactly cols (rows, min(rows, cols)) values; a wrong count throws std::out_of_range
    // after the values before the fault were written.
    void SetRow(int i, const std::vector<double>& values);
    void SetColumn(int j, const std::vector<double>& values);
    void SetDiagonal(const std::vector<double>& values, bool mainDiagonal = true);
    std::vector<std::vector<double>> ToJaggedArray() const;
    std::vector<double>::const_iterator begin() const { return elements_->begin(); }
    std::vector<double>::const_iterator end() const { return elements_->end(); }

    Matrix operator-() const;
    Matrix operator+() const { return Clone(); }
    Matrix Map(const std::function<double(double)>& f) const;

    Matrix Inverse() const;
    Matrix Transpose() const;
    Matrix Power(int e) const;
    int Rank() const;
    MatrixLU LU(bool CreateNewInstance = true);
    MatrixQR QR(bool CreateNewInstance = true);
    double Det(bool CreateNewInstance = true);
    static double Det(const MatrixLU& lu);
    Matrix HessenBerg(bool CreateNewInstance = true);
    MatrixEigenValue Eigen(int MaxTimes = 1000, double Precision = 1e-12) const;
    static MatrixEigenValue Eigen(Matrix& matHB, int MaxTimes, double Precision);

    Matrix ReShape(int rows, int cols, EOrder order = EOrder::C) const;
    Matrix RepMat(int sr, int sc) const;
    static Matrix rBind(const std::vector<Matrix>& matrices);
    static Matrix cBind(const std::vector<Matrix>& matrices);

    bool Equals(const Matrix& other) const;
    int GetHashCode() const;
    std::string ToString() const;
    // Each value in a numeric format ("F6", "E3", "G"...).
    std::string ToString(const std::string& format) const;

private:
    int rows_ = 0, cols_ = 0;
    Storage elements_;
    size_t Index(int row, int col) const;
};

Matrix operator+(const Matrix& a, const Matrix& b);
Matrix operator-(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix operator/(const Matrix& a, const Matrix& b);
Matrix operator+(const Matrix& m, double s);
Matrix operator+(double s, const Matrix& m);
Matrix operator-(const Matrix& m, double s);
Matrix operator-(double s, const Matrix& m);
Matrix operator*(const Matrix& m, double s);
Matrix operator*(double s, const Matrix& m);
Matrix operator/(const Matrix& m, double s);
Matrix operator/(double s, const Matrix& m);

struct MatrixLU {
    Matrix L;
    Matrix U;
    int Parity = 1;
    std::string ToString() const;
    std::string ToString(const std::string& format) const;
};

struct MatrixQR {
    Matrix Q;
    Matrix R;
    std::string ToString() const;
    std::string ToString(const std::string& format) const;
};

struct MatrixEigenValue {
    std::vector<double> Real;
    std::vector<double> Imaginary;
    std::vector<Complex> ComplexArray() const;
};

// The computational core that the Matrix members forward to.
struct MatrixComputation {
    static Matrix Add(const Matrix& a, const Matrix& b);
    static Matrix Subtract(const Matrix& a, const Matrix& b);
    static Matrix UnaryMinus(const Matrix& a);
    static Matrix Multiply(const Matrix& a, const Matrix& b);
    static Matrix Divide(const Matrix& a, const Matrix& b);
    static Matrix Inverse(const Matrix& m);
    static Matrix Transpose(const Matrix& a);
    static int Rank(const Matrix& m);
};

// Binary loading, little-endian.
struct MatrixIO {
    // rows x cols 32-bit floats, row by row.
    static Matrix Load(std::istream& reader, int rows, int cols);
    // A 32-bit rows, a 32-bit cols, then rows x cols doubles.
    static Matrix Load(std::istream& reader);
};

// Swaps inside a flat row-major block of nCols columns.
struct Utility {
    static void Swap(std::vector<double>& a, size_t i, size_t j);
    static void SwapRow(std::vector<double>& a, int nCols, int r1, int r2);
    static void SwapColumn(std::vector<double>& a, int nRows, int nCols, int c1, int c2);
};

// The text form of one value for a format ("" is the shortest round-trip form).
std::string FormatDouble(double v, const std::string& format);

} // namespace QVLab::Mathematics
