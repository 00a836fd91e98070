#pragma once
// LU (Doolittle with row pivoting) and QR (Householder) decompositions of the dense matrix.
#include "model/matrix/Matrix.h"

namespace QVLab::Mathematics {

struct MatrixDecomposition {
    static constexpr double eps = 1e-9;
    // `u` becomes U; L holds the multipliers below its diagonal (the unit diagonal is implied).
    static MatrixLU LU(Matrix u);
    // `r` becomes R; the input equals Q x R.
    static MatrixQR QR(Matrix r);
    // One Householder step on column i of `r` (rows i on), applied to the later columns and to
    // `q` when given. False when the column is zero from row i on (it stays as it is).
    static bool Householder(Matrix& r, int i, Matrix* q);
};

} // namespace QVLab::Mathematics
