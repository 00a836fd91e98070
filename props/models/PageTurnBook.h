#pragma once
// Our page-turn book: n pages hinged at the spine (x = 0), each a strip from the spine to x = 1
// in its own mesh. A page position p turns page k by clamp(p - k, 0, 1) of a half turn about
// the spine, the free edge lagging the spine a little mid-turn so the page bends.
#include <memory>
#include <vector>

namespace Engine {
class Mesh;
}

namespace Quorvel::Models {

class PageTurnBook {
public:
    static constexpr int kColumns = 8;
    static constexpr float kPageGap = 0.002f; // pages stack this far apart

    // New page meshes for `pages` pages (at least 0); the position is kept within range.
    void Rebuild(int pages);
    // Clamped to 0 .. page count.
    void SetPosition(float p);
    float Position() const { return position_; }
    // Moves every page's vertices to the current position.
    void UpdateMeshes();

    int PageCount() const { return static_cast<int>(pages_.size()); }
    const std::shared_ptr<Engine::Mesh>& Page(int i) const { return pages_[static_cast<size_t>(i)]; }
    // How far page i is turned (0 lying right, 1 lying left).
    float Turn(int i) const;

private:
    std::vector<std::shared_ptr<Engine::Mesh>> pages_;
    float position_ = 0;
};

} // namespace Quorvel::Models
