#pragma once
// A vector of doubles that knows whether it is a row or a column, with element-wise arithmetic
// and the products with the dense matrix.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/matrix/Matrix.h"

namespace QVLab::Mathematics {

enum class VectorType : int { Row = 0, Column = 1 };

class Vector {
public:
    using Storage = std::shared_ptr<std::vector<double>>;
    // A vector over `values`, shared without copying.
    Vector(Storage values, VectorType type);
    Vector(const std::vector<double>& values, VectorType type);

    Storage Elements;
    VectorType vectorType = VectorType::Column;

    int Count() const { return int(Elements->size()); }
    double& operator[](int i) { return Elements->at(size_t(i)); }
    double operator[](int i) const { return Elements->at(size_t(i)); }
    std::vector<double>::const_iterator begin() const { return Elements->begin(); }
    std::vector<double>::const_iterator end() const { return Elements->end(); }

    Vector operator+() const { return Vector(*Elements, vectorType); }
    Vector operator-() const;
    Vector Map(const std::function<double(double)>& f) const;

    static double DotProduct(const Vector& x, const Vector& y);
    static Vector RowVecMulMat(const Vector& x, const Matrix& m);
    static Vector MatMulColVec(const Matrix& m, const Vector& x);
    static Matrix ColVecMulMat(const Vector& x, const Matrix& m);
    static Matrix MatMulRowVec(const Matrix& m, const Vector& x);
    static Vector Range(VectorType type, double start, int count, double step);

    bool Equals(const Vector& other) const;
    std::string ToString() const;
};

Vector operator+(const Vector& x, const Vector& y);
Vector operator-(const Vector& x, const Vector& y);
Vector operator*(const Vector& x, const Vector& y);
Vector operator/(const Vector& x, const Vector& y);

} // namespace QVLab::Mathematics
