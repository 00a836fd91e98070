#pragma once
// Poly trace: a mosaic of Voronoi cells. Pass 0 marks in a small analysis image (alpha) where
// cells are seeded; the seeds, one per grid cell whose mean alpha exceeds 0.05, pushed towards the
// centre by "_more/_scattering", give Voronoi regions that become a mesh of flat-coloured (or,
// for a "_dissolve" share of them, image-showing) cells or triangles, drawn over a copy of the
// layer and composed into the target by pass 1.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

#include <vector>

namespace Engine {
class Mesh;
}
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEPolyTrace : public AssetEffect {
public:
    static constexpr int kLongSide = 512;
    static constexpr int kSeed = 44;

    struct Settings {
        int size = 1;
        float dissolve = 0.0f, scattering = 0.0f;
        int shape = 1;
    };
    struct Cells {
        std::vector<glm::vec3> verts;
        std::vector<glm::vec2> uvs;
        std::vector<std::uint32_t> indices;
    };
    static glm::ivec2 BufferSize(int width, int height);
    // RGBA8 pixels of a w x h analysis image, row 0 first, into the cell mesh. Draws from the
    // shared random generator seeded with 44 and leaves it as it found it.
    static Cells Build(const std::vector<std::uint8_t>& px, int w, int h, const Settings& s);

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    bool InitBuffer(int width, int height);
    void ReleaseBuffer();
    const std::shared_ptr<Engine::RenderTexture>& PolyBuffer() const { return polyBuffer_; }
    const std::shared_ptr<Engine::Mesh>& CellMesh() const { return mesh_; }

private:
    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::RenderTexture> polyBuffer_, oriPolyBuffer_;
    std::shared_ptr<Engine::Texture2D> polyTex_;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::Material> meshMat_;
};

} // namespace Quorvel::AE
