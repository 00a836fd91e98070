#pragma once
// As-rigid-as-possible deformation of a triangle mesh: the rest mesh is registered once, the
// pinned vertices compiled when they change, and each solve moves the free vertices so that
// every vertex's neighbourhood stays as close to a rotated copy of its rest shape as the pins
// allow. Pins are soft constraints of weight `w`; local (rotation) and global (position) steps
// alternate, more of them with a higher rotation refinement.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvel::Native {

class QVARAP {
public:
    explicit QVARAP(float w);
    ~QVARAP();
    QVARAP(const QVARAP&) = delete;
    QVARAP& operator=(const QVARAP&) = delete;

    void Registration(const std::vector<glm::vec3>& verts, const std::vector<std::int32_t>& inds);
    // Factors the system for these pinned vertex numbers (numbers outside the mesh are ignored).
    void Compilation(const std::vector<int>& pins);
    // `verts` holds the pinned vertices at their targets and the others at a first guess; the
    // result is written back, except for coordinates that come out not-a-number.
    void Solve(std::vector<glm::vec3>& verts, const std::vector<std::int32_t>& inds, const std::vector<int>& pins,
               float rotationRefine);
    // Frees the solver; later calls do nothing until Registration.
    void Dispose();

    // Local and global steps a solve runs for `rotationRefine` (0 to 1).
    static int Iterations(float rotationRefine);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float w_;
};

} // namespace Quorvel::Native
