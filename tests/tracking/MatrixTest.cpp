/*
 * Checks the matrix library on small inputs whose results can be worked out by hand: construction
 * and joins, products and inverses, decompositions, solvers, regression, vectors and binary
 * loading. M builds a matrix from rows, and MessageOf turns an expected exception into its text.
 * Failures are compared by exception type and mostly by exact wording too, so changing a message
 * in the library breaks these tests. Computed results are compared with a tolerance, while shapes
 * and stored elements are often compared exactly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "model/matrix/Matrix.h"
#include "model/matrix/Solvers.h"
#include "model/matrix/Vector.h"

using namespace QVLab::Mathematics;

namespace {

Matrix M(std::vector<std::vector<double>> rows) { return Matrix(rows); }

// Catches only E and types derived from it; any other exception leaves the helper and fails the
// test. When nothing is thrown, the returned text differs from every expected message, so that
// fails as well.
template <typename E, typename F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(Matrix, FactoriesShapesAndEquality) {
    EXPECT_TRUE(Matrix::Eye(2, 3).Equals(M({{1, 0, 0}, {0, 1, 0}})));
    EXPECT_TRUE(Matrix::Eye(3).Equals(M({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})));
    EXPECT_EQ(Matrix::Zeros(3).Shape(), "3:3");
    Matrix a = Matrix::Ones(2, 2), b = a.Clone();
    // The two steps bracket the tolerance of Equals: a difference of 1e-10 still counts as equal,
    // and 1.01e-8 does not.
    b(1, 1) += 1e-10;
    EXPECT_TRUE(a.Equals(b));
    b(1, 1) += 1e-8;
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(Matrix::Random(2, 3, 42).Equals(Matrix::Random(2, 3, 42)));
    EXPECT_EQ(MessageOf<std::runtime_error>([] {
                  Matrix::Create(2, 2, {1, 2, 3});
              }),
              "输入的元素与设置的矩阵大小不匹配");
    EXPECT_THROW((void)a(2, 0), std::out_of_range);

    // A matrix over an array shares it.
    auto storage = std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3, 4});
    Matrix shared(2, 2, storage);
    shared(0, 1) = 9;
    EXPECT_EQ((*storage)[1], 9);
    EXPECT_EQ(Matrix(shared)(0, 1), 9) << "a copy";
}

TEST(Matrix, ReshapeTilingJoinsAndRowAccess) {
    Matrix a = M({{1, 2, 3}, {4, 5, 6}});
    // Here -1 rows gives a single column of all six elements, and the 5 passed with it has no
    // effect on the shape.
    EXPECT_EQ(a.ReShape(-1, 5, Matrix::EOrder::C).Shape(), "6:1");
    // Fortran order reads and writes down the columns: the elements come out as 1, 4, 2, 5, 3, 6
    // and fill the first column with 1, 4, 2 and the second with 5, 3, 6.
    EXPECT_TRUE(a.ReShape(3, 2, Matrix::EOrder::Fortran).Equals(M({{1, 5}, {4, 3}, {2, 6}})));
    EXPECT_TRUE(a.ReShape(3, 2, Matrix::EOrder::C).Equals(M({{1, 2}, {3, 4}, {5, 6}})));
    EXPECT_TRUE(M({{1, 2}}).RepMat(2, 2).Equals(M({{1, 2, 1, 2}, {1, 2, 1, 2}})));
    EXPECT_TRUE(Matrix::rBind({a, a}).Equals(M({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}})));
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] {
                  Matrix::rBind({a, Matrix::Ones(1, 2)});
              }),
              "进行纵向拼接的矩阵的列数必须相同");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] {
                  Matrix::cBind({a, Matrix::Ones(1, 2)});
              }),
              "进行横向拼接的矩阵的行数必须相同");
    // With false the diagonal starts at the top right corner: element (0, 2) is 3 and (1, 1) is 5.
    EXPECT_EQ(a.GetDiagonal(false), (std::vector<double>{3, 5}));
    // One value too few: the values it has are written, then it fails.
    EXPECT_THROW(a.SetRow(1, {7, 8}), std::out_of_range);
    // A failed SetRow is not rolled back: 7 and 8 replaced the first two values, and the 6 is left
    // from the old row.
    EXPECT_EQ(a.GetRow(1), (std::vector<double>{7, 8, 6}));
    EXPECT_EQ(M({{1, 0.5}, {-2, 3}}).ToString(), "1\t0.5\n-2\t3\n");
    EXPECT_EQ(M({{1.0 / 3}}).ToString("F6"), "0.333333\n");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { (void)(a + Matrix::Ones(3, 2)); }),
              "进行矩阵加法运算的两个矩阵的形状必须相同");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { (void)(a - Matrix::Ones(3, 2)); }),
              "进行矩阵减法运算的两个矩阵的形状必须相同");
    EXPECT_TRUE((2.0 - M({{1, 2}})).Equals(M({{1, 0}})));
}

TEST(Matrix, ProductsInverseRankAndPower) {
    EXPECT_EQ((Matrix::Ones(2, 3) * Matrix::Ones(3, 4)).Shape(), "2:4");
    EXPECT_EQ(MessageOf<std::invalid_argument>([] { (void)(Matrix::Ones(2, 3) * Matrix::Ones(2, 3)); }),
              "进行矩阵乘法运算时，第一个矩阵的列数和第二个矩阵的行数必须相同");
    // A product large enough to go to the workers equals the serial one.
    Matrix big = Matrix::Random(64, 48, 3), other = Matrix::Random(48, 40, 4);
    Matrix product = big * other;
    // One element is summed by hand as row 17 times column 23. The margin allows for sums added in
    // another order.
    double c = 0;
    for (int j = 0; j < 48; ++j) c += big(17, j) * other(j, 23);
    EXPECT_NEAR(product(17, 23), c, 1e-12);

    struct Case {
        Matrix m, inverse;
    };
    for (const Case& k : {Case{Matrix::Eye(3), Matrix::Eye(3)}, Case{M({{2, 0}, {0, 4}}), M({{0.5, 0}, {0, 0.25}})},
                          Case{M({{0, 1}, {1, 0}}), M({{0, 1}, {1, 0}})},
                          Case{M({{4, 7, 2}, {3, 6, 1}, {2, 5, 3}}), M({{4, 7, 2}, {3, 6, 1}, {2, 5, 3}}).Inverse()}})
        EXPECT_TRUE(k.m.Inverse().Equals(k.inverse)) << k.m.ToString();
    Matrix a = M({{4, 7, 2}, {3, 6, 1}, {2, 5, 3}});
    // The determinant is 9, so the inverse consists of ninths that doubles cannot all hold
    // exactly; multiplying back to the identity avoids writing them out.
    EXPECT_TRUE((a * a.Inverse()).Equals(Matrix::Eye(3)));
    EXPECT_EQ(MessageOf<std::runtime_error>([] { (void)M({{1, 2}, {0, 0}}).Inverse(); }), "解不出啊！");
    EXPECT_EQ(MessageOf<std::invalid_argument>([] { (void)Matrix::Ones(2, 3).Inverse(); }), "只有方阵才可以求逆");
    EXPECT_EQ(M({{1, 2}, {2, 4}}).Rank(), 1);
    EXPECT_EQ(Matrix::Zeros(3).Rank(), 0);
    EXPECT_EQ(Matrix::Random(2, 5, 1).Rank(), 2);
    EXPECT_TRUE(a.Power(0).Equals(Matrix::Eye(3)));
    // The elements are integers and stay small enough to be exact in a double, so the grouping of
    // the factors cannot change the result.
    EXPECT_TRUE(a.Power(5).Equals(a * ((a * a) * (a * a))));
    EXPECT_TRUE(a.Power(-2).Equals(a.Inverse() * a.Inverse()));
    EXPECT_TRUE((a / a).Equals(Matrix::Eye(3)));
}

TEST(Matrix, DecompositionsAndEigenvalues) {
    EXPECT_DOUBLE_EQ(M({{1, 2}, {3, 4}}).Det(), -2.0);
    MatrixLU lu = M({{0, 1}, {1, 0}}).LU();
    // One row swap gives a parity of -1. Nothing is left to eliminate after it, and L is all
    // zeros, which shows that it holds just the multipliers and leaves out the usual diagonal of
    // ones.
    EXPECT_EQ(lu.Parity, -1);
    EXPECT_TRUE(lu.U.Equals(Matrix::Eye(2)));
    EXPECT_TRUE(lu.L.Equals(Matrix::Zeros(2)));
    // Traced: 4 is the larger pivot, so the rows swap; the multiplier is 2 / 4 = 0.5, and 1 - 0.5
    // * 3 = -0.5 is the last element of U.
    Matrix own = M({{2, 1}, {4, 3}});
    (void)own.LU(false);
    EXPECT_TRUE(own.Equals(M({{4, 3}, {0, -0.5}}))) << "in place the elements become U";
    EXPECT_EQ(MessageOf<std::runtime_error>([] { (void)Matrix::Ones(2, 3).LU(); }), "进行LU分解的矩阵需要是方阵");

    Matrix q3 = M({{12, -51, 4}, {6, 167, -68}, {-4, 24, -41}, {1, 1, 1}});
    MatrixQR qr = q3.QR();
    EXPECT_TRUE((qr.Q * qr.R).Equals(q3));
    // Q is the full 4 by 4 matrix although the input has three columns, so R keeps the input's 4
    // by 3 shape with a last row of zeros.
    EXPECT_TRUE((qr.Q.Transpose() * qr.Q).Equals(Matrix::Eye(4)));
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < std::min(i, 3); ++j) EXPECT_NEAR(qr.R(i, j), 0.0, 1e-12);
    EXPECT_EQ(MessageOf<std::runtime_error>([] { (void)Matrix::Ones(2, 3).QR(); }),
              "进行QR变换的矩阵的行数需要大于等于列数");

    MatrixEigenValue rot = M({{0, -1}, {1, 0}}).Eigen();
    EXPECT_EQ(rot.Real, (std::vector<double>{0, 0}));
    EXPECT_EQ(rot.Imaginary, (std::vector<double>{-1, 1}));
    // A symmetric 4x4 with known eigenvalues 1, 2, 3, 4 after a rotation.
    Matrix d = Matrix::Zeros(4);
    d.SetDiagonal({1, 2, 3, 4});
    // Q is orthogonal, so q * d * qT has the same eigenvalues as d. They may come out in another
    // order, hence the sort.
    Matrix q = M({{12, -51, 4, 1}, {6, 167, -68, 2}, {-4, 24, -41, 3}, {5, 1, 2, 9}}).QR().Q;
    MatrixEigenValue ev = (q * d * q.Transpose()).Eigen(1000, 1e-14);
    std::vector<double> found = ev.Real;
    std::sort(found.begin(), found.end());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(found[size_t(i)], i + 1.0, 1e-8);
    for (double im : ev.Imaginary) EXPECT_NEAR(im, 0.0, 1e-12);
    Matrix h = M({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 17}}).HessenBerg();
    // Everything below the first subdiagonal, here (2, 0), (3, 0) and (3, 1), must be exactly
    // zero, so tiny remainders of the reduction are not accepted.
    for (int i = 2; i < 4; ++i)
        for (int j = 0; j < i - 1; ++j) EXPECT_EQ(h(i, j), 0.0);
    EXPECT_EQ(MessageOf<std::runtime_error>([] { (void)Matrix::Ones(2, 3).HessenBerg(); }),
              "约化为HessenBerg矩阵的矩阵必须是方阵");
    EXPECT_EQ(MessageOf<std::runtime_error>([] {
                  (void)M({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}).Eigen(0, 1e-12);
              }),
              "迭代了0次，可还是没解出来……");
}

TEST(Matrix, SolversAndRegression) {
    Matrix a = M({{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}});
    std::vector<double> b{8, -11, -3};
    std::vector<double> x = GaussElimination::Solve(a, b);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(x[1], 3, 1e-12);
    EXPECT_NEAR(x[2], -1, 1e-12);
    // The same a and b are solved again on the next line, which works only because the first call
    // left them alone.
    EXPECT_EQ(b, (std::vector<double>{8, -11, -3})) << "solved on a copy";
    EXPECT_EQ(GaussElimination(a, b).ToString(), "X0 = 2.000000\nX1 = 3.000000\nX2 = -1.000000\n");
    Matrix singular = M({{1, 2}, {2, 4}});
    std::vector<double> sb{1, 2};
    // The second equation is twice the first, right side included, so there are endless solutions;
    // that too is reported as a failure.
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { GaussElimination::Solve(singular, sb); }), "求解失败……");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] {
                  Matrix r = Matrix::Ones(2, 3);
                  GaussElimination::Solve(r, sb);
              }),
              "系数矩阵的行数与列数必须相等");

    EXPECT_EQ(ConjugateGradient::Solve(Matrix::Eye(3), {1, 2, 3}), (std::vector<double>{1, 2, 3}));
    // By hand: the determinant is 4 * 3 - 1 * 1 = 11, so x = (3 - 2) / 11 and y = (8 - 1) / 11.
    std::vector<double> cg = ConjugateGradient::Solve(M({{4, 1}, {1, 3}}), {1, 2});
    EXPECT_NEAR(cg[0], 1.0 / 11, 1e-9);
    EXPECT_NEAR(cg[1], 7.0 / 11, 1e-9);

    // Points exactly on y = 1 + 2x: three of them, and also more (whose residual is zero).
    for (int n : {3, 5}) {
        std::vector<double> xs, ys;
        for (int i = 0; i < n; ++i) {
            xs.push_back(i);
            ys.push_back(1 + 2.0 * i);
        }
        LinearLeastSquares fit(Matrix::Create(n, 1, xs), Matrix::Create(n, 1, ys));
        // The fit adds the constant term itself: X has one column, yet Beta holds the intercept
        // first and then the slope. ESS is the sum of squared residuals, so an exact line gives 0.
        EXPECT_NEAR(fit.Beta[0], 1, 1e-9);
        EXPECT_NEAR(fit.Beta[1], 2, 1e-9);
        EXPECT_NEAR(fit.ESS, 0, 1e-9);
        EXPECT_NEAR(fit.Rsq(), 1, 1e-9);
    }
    LinearLeastSquares noisy(Matrix::Create(4, 1, {0, 1, 2, 3}), Matrix::Create(4, 1, {1, 3.1, 4.9, 7.2}));
    // The means are 1.5 and 4.05, so the slope is 10.2 / 5 = 2.04 and the intercept 4.05 - 2.04 *
    // 1.5 = 0.99.
    EXPECT_NEAR(noisy.Beta[1], 2.04, 1e-9);
    EXPECT_EQ(noisy.ToString().substr(0, 27), "Y = 0.990000 + 2.040000 X1\n");
    // Two rows are refused and three are accepted above, so a fit with one variable needs at least
    // three points.
    EXPECT_EQ(MessageOf<std::runtime_error>([] { LinearLeastSquares(Matrix::Ones(2, 1), Matrix::Ones(2, 1)); }),
              "进行QR变换的矩阵的行数需要大于等于列数");
    EXPECT_EQ(MessageOf<std::invalid_argument>([] { LinearLeastSquares(Matrix::Ones(3, 1), Matrix::Ones(2, 1)); }),
              "X矩阵与Y矩阵的行数需要相同");
}

TEST(Matrix, VectorsAndBinaryLoading) {
    Vector row({1, 2, 3}, VectorType::Row), col({1, 2, 3}, VectorType::Column);
    EXPECT_EQ(row.ToString(), "1  2  3");
    EXPECT_EQ(col.ToString(), "1\r\n2\r\n3");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { (void)(row + col); }), "进行运算的两个向量的类型必须一致");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { (void)(row + Vector({1}, VectorType::Row)); }),
              "进行运算的两个向量的长度必须一致");
    EXPECT_EQ(Vector::DotProduct(row, row), 14);
    EXPECT_TRUE(Vector::RowVecMulMat(row, Matrix::Ones(3, 2)).Equals(Vector({6, 6}, VectorType::Row)));
    EXPECT_TRUE(Vector::MatMulColVec(Matrix::Ones(2, 3), col).Equals(Vector({6, 6}, VectorType::Column)));
    EXPECT_EQ(Vector::ColVecMulMat(col, M({{1, 2}})).Shape(), "3:2");
    EXPECT_THROW(Vector::MatMulColVec(Matrix::Ones(2, 3), row), std::out_of_range);
    // The 3 is no upper limit, or 2.5 would be in the result: three values come out, from 1 in
    // steps of 0.5.
    EXPECT_TRUE(Vector::Range(VectorType::Row, 1, 3, 0.5).Equals(Vector({1, 1.5, 2}, VectorType::Row)));

    std::string bytes;
    auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    // The stream holds two 32-bit integers, rows then columns, followed by the elements as raw
    // doubles in the machine's own byte order: 4 + 4 + 16 = 24 bytes here.
    const std::int32_t rows = 1, cols = 2;
    const double values[] = {1.5, -2.0};
    put(&rows, 4);
    put(&cols, 4);
    put(values, 16);
    std::istringstream in(bytes);
    EXPECT_TRUE(MatrixIO::Load(in).Equals(M({{1.5, -2}})));
    // Twelve bytes are the whole header and half of the first double, so the shape is readable and
    // the failure comes from the elements.
    std::istringstream shortStream(bytes.substr(0, 12));
    EXPECT_THROW(MatrixIO::Load(shortStream), std::out_of_range);
}
