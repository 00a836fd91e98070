/*
 * Deforms a mesh by alternating best-fit rotations per vertex with a sparse linear solve for the
 * positions. Registration stores the rest shape and builds edge weights and the Laplacian from it,
 * Compilation adds the pins and factors the matrix, and Solve reuses that factorisation for each
 * step. They must run in that order, since Solve leaves its vertices alone until a factorisation
 * has succeeded. All of this state lives in Impl, which Dispose drops and Registration creates
 * again.
 */
#include "props/mesh/QVARAP.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Quorvel::Native {

namespace {
// Negative cotangent weights (obtuse triangles) would make the energy indefinite.
constexpr double kMinWeight = 1e-4;
// Keeps vertices that belong to no triangle at their guess instead of making the system singular.
constexpr double kRegularise = 1e-8;

// Cosine over sine, from the dot product and the cross product's length: 1 at 45 degrees, 0 at a
// right angle. Edges that are parallel or have no length give 0 instead of a division by zero.
double Cot(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
    const double s = a.cross(b).norm();
    return s > 1e-12 ? a.dot(b) / s : 0.0;
}
} // namespace

struct QVARAP::Impl {
    Eigen::MatrixX3d rest;
    // Holds the same clamped weights as the Laplacian; the rotation and position steps minimise
    // one energy only while the two agree.
    std::vector<std::vector<std::pair<int, double>>> neighbours;
    Eigen::SparseMatrix<double> laplacian;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver;
    // Sorted, without duplicates and within the mesh, as Compilation leaves them; Solve compares
    // against this form.
    std::vector<int> pins;
    bool compiled = false;
};

QVARAP::QVARAP(float w) : impl_(std::make_unique<Impl>()), w_(w) {}
QVARAP::~QVARAP() = default;

// Maps 0 to 1 step, 0.5 to 11 (9.5 rounds up to 10) and 1 to 20. A value that is not finite counts
// as 0.
int QVARAP::Iterations(float rotationRefine) {
    const float r = std::isfinite(rotationRefine) ? std::clamp(rotationRefine, 0.0f, 1.0f) : 0.0f;
    return 1 + static_cast<int>(std::lround(r * 19.0f));
}

void QVARAP::Registration(const std::vector<glm::vec3>& verts, const std::vector<std::int32_t>& inds) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    auto& m = *impl_;
    const int n = static_cast<int>(verts.size());
    m.rest.resize(n, 3);
    for (int i = 0; i < n; ++i) m.rest.row(i) = Eigen::Vector3d(verts[i].x, verts[i].y, verts[i].z);
    // Keyed by neighbour, so the shares of two triangles on a common edge add up in one entry.
    std::vector<std::map<int, double>> w(static_cast<size_t>(n));
    for (size_t t = 0; t + 2 < inds.size(); t += 3) {
        const int v[3] = {inds[t], inds[t + 1], inds[t + 2]};
        // A triangle with an index outside the mesh is left out whole.
        if (std::any_of(v, v + 3, [n](int x) { return x < 0 || x >= n; })) continue;
        for (int e = 0; e < 3; ++e) {
            const int i = v[e], j = v[(e + 1) % 3], k = v[(e + 2) % 3];
            const Eigen::Vector3d a = m.rest.row(i) - m.rest.row(k), b = m.rest.row(j) - m.rest.row(k);
            // Half the cotangent of the angle at k, opposite edge i-j. In a unit square cut along
            // its diagonal, each side faces 45 degrees and gets 0.5, while the diagonal faces two
            // right angles and gets 0, later raised to kMinWeight.
            const double c = 0.5 * Cot(a, b);
            w[static_cast<size_t>(i)][j] += c;
            w[static_cast<size_t>(j)][i] += c;
        }
    }
    m.neighbours.assign(static_cast<size_t>(n), {});
    std::vector<Eigen::Triplet<double>> trips;
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (auto [j, c] : w[static_cast<size_t>(i)]) {
            const double wij = std::max(c, kMinWeight);
            m.neighbours[static_cast<size_t>(i)].emplace_back(j, wij);
            trips.emplace_back(i, j, -wij);
            sum += wij;
        }
        trips.emplace_back(i, i, sum + kRegularise);
    }
    m.laplacian.resize(n, n);
    m.laplacian.setFromTriplets(trips.begin(), trips.end());
    // Any earlier factorisation belongs to the old mesh, so Solve does nothing until Compilation
    // runs again.
    m.compiled = false;
}

void QVARAP::Compilation(const std::vector<int>& pins) {
    if (!impl_) return;
    auto& m = *impl_;
    const int n = static_cast<int>(m.rest.rows());
    m.pins.clear();
    // Pins go into a copy, so the stored Laplacian stays free of them and can be compiled again
    // with other pins.
    Eigen::SparseMatrix<double> a = m.laplacian;
    for (int p : std::set<int>(pins.begin(), pins.end()))
        if (p >= 0 && p < n) {
            m.pins.push_back(p);
            // The matching term, w_ times the target, is added to the right-hand side in Solve;
            // the two must use the same weight.
            a.coeffRef(p, p) += w_;
        }
    m.solver.compute(a);
    m.compiled = m.solver.info() == Eigen::Success;
}

void QVARAP::Solve(std::vector<glm::vec3>& verts, const std::vector<std::int32_t>&, const std::vector<int>& pins,
                   float rotationRefine) {
    if (!impl_ || !impl_->compiled) return;
    auto& m = *impl_;
    const int n = static_cast<int>(m.rest.rows());
    if (static_cast<int>(verts.size()) != n) return;
    // Callers may pass pins in another order or with repeats, so the system is factored again only
    // if the sorted set differs.
    if (std::vector<int>(pins.begin(), pins.end()) != m.pins) {
        std::vector<int> sorted(pins.begin(), pins.end());
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        if (sorted != m.pins) Compilation(pins);
    }
    Eigen::MatrixX3d cur(n, 3), target(n, 3);
    for (int i = 0; i < n; ++i) {
        const glm::vec3 v = verts[static_cast<size_t>(i)];
        cur.row(i) = Eigen::Vector3d(std::isfinite(v.x) ? v.x : 0.0, std::isfinite(v.y) ? v.y : 0.0,
                                     std::isfinite(v.z) ? v.z : 0.0);
    }
    target = cur;
    // Each pose starts from the rest mesh moved rigidly onto the pins (best fit), not from the
    // previous pose: the result depends only on the pins, whatever was solved before.
    {
        Eigen::Vector3d restMean = Eigen::Vector3d::Zero(), targetMean = Eigen::Vector3d::Zero();
        for (int p : m.pins) {
            restMean += m.rest.row(p).transpose();
            targetMean += target.row(p).transpose();
        }
        // Without pins both means stay zero and the fit below comes out as no rotation, so the
        // start is the rest mesh itself.
        const double k = m.pins.empty() ? 0.0 : 1.0 / static_cast<double>(m.pins.size());
        restMean *= k;
        targetMean *= k;
        Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
        for (int p : m.pins)
            h += (m.rest.row(p).transpose() - restMean) * (target.row(p).transpose() - targetMean).transpose();
        // Axes the pins leave open (two pins, a flat mesh) stay unturned.
        h += (1e-6 * h.norm() + 1e-12) * Eigen::Matrix3d::Identity();
        Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
        Eigen::Matrix3d u = svd.matrixU();
        Eigen::Matrix3d r = svd.matrixV() * u.transpose();
        // A negative determinant means a mirror image. Flipping the axis of the smallest singular
        // value, which comes last, gives the nearest true rotation.
        if (r.determinant() < 0) {
            u.col(2) *= -1.0;
            r = svd.matrixV() * u.transpose();
        }
        for (int i = 0; i < n; ++i) cur.row(i) = (r * (m.rest.row(i).transpose() - restMean) + targetMean).transpose();
        for (int p : m.pins) cur.row(p) = target.row(p);
    }
    std::vector<Eigen::Matrix3d> rot(static_cast<size_t>(n), Eigen::Matrix3d::Identity());
    for (int it = Iterations(rotationRefine); it > 0; --it) {
        // Rotation step: with positions held, each vertex gets the rotation that best carries its
        // rest edges onto its current ones, by the same decomposition as the fit above.
        for (int i = 0; i < n; ++i) {
            Eigen::Matrix3d s = Eigen::Matrix3d::Zero();
            for (auto [j, wij] : m.neighbours[static_cast<size_t>(i)])
                s += wij * (m.rest.row(i) - m.rest.row(j)).transpose() * (cur.row(i) - cur.row(j));
            Eigen::JacobiSVD<Eigen::Matrix3d> svd(s, Eigen::ComputeFullU | Eigen::ComputeFullV);
            Eigen::Matrix3d u = svd.matrixU();
            Eigen::Matrix3d r = svd.matrixV() * u.transpose();
            if (r.determinant() < 0) {
                u.col(2) *= -1.0;
                r = svd.matrixV() * u.transpose();
            }
            rot[static_cast<size_t>(i)] = r;
        }
        // Balances the kRegularise on the diagonal: a vertex without neighbours or pin solves to
        // its current position.
        Eigen::MatrixX3d b = kRegularise * cur;
        for (int i = 0; i < n; ++i)
            for (auto [j, wij] : m.neighbours[static_cast<size_t>(i)])
                b.row(i) += (0.5 * wij * (rot[static_cast<size_t>(i)] + rot[static_cast<size_t>(j)]) *
                             (m.rest.row(i) - m.rest.row(j)).transpose())
                                .transpose();
        for (int p : m.pins) b.row(p) += w_ * target.row(p);
        // The coordinates are independent and share one matrix, so a single factorisation serves
        // all three.
        for (int c = 0; c < 3; ++c) cur.col(c) = m.solver.solve(b.col(c));
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const double x = cur(i, c);
            if (std::isfinite(x)) verts[static_cast<size_t>(i)][c] = static_cast<float>(x);
        }
}

void QVARAP::Dispose() { impl_.reset(); }

} // namespace Quorvel::Native
