#pragma once
// Sparkle: the layer's highlights marked in a small floating-point buffer (pass 0), read back,
// every pixel stronger than 0.05 a point, each point a sprite quad sized by the square root of its
// strength, the quads drawn into a temporary target and composited over the layer by blend mode.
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

class AEBling : public AssetEffect {
public:
    static constexpr int kLongSide = 512;
    static constexpr size_t kMaxPoints = 5000; // the scan stops once it holds more
    static constexpr float kMinStrength = 0.05f;

    struct HPoint {
        HPoint(glm::vec2 pos, glm::vec4 col) : Pos(pos), Color(col) {}
        glm::vec2 Pos;
        glm::vec4 Color;
    };
    struct Quads {
        std::vector<glm::vec3> verts;
        std::vector<std::uint32_t> indices;
        std::vector<glm::vec2> uvs;
        std::vector<glm::vec4> colors;
    };

    static glm::ivec2 BufferSize(int width, int height);
    // RGBA8 pixels, rows from the bottom, into points.
    static std::vector<HPoint> Scan(const std::vector<std::uint8_t>& px, int w, int h);
    static glm::vec2 FixPos(glm::vec2 pos, int width, int height) {
        return {pos.x - 0.5f, static_cast<float>(height) / static_cast<float>(width) * (pos.y - 0.5f)};
    }
    static void GenerateQuad(glm::vec2 pos, float size, int width, int height, glm::vec4 color, Quads& q);
    // The sprite path in a "_type" option text ("name|tag:path"); "" when it has none.
    static std::string SpritePath(const std::string& option);

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    bool AppliesInnerMask() const override { return false; }
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    const std::shared_ptr<Engine::RenderTexture>& HighlightBuffer() const { return highlightBuffer_; }
    const std::shared_ptr<Engine::Mesh>& SparkleMesh() const { return mesh_; }

private:
    bool InitBuffer(int width, int height);
    void ReleaseBuffer();

    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::Material> meshMat_;
    std::shared_ptr<Engine::RenderTexture> highlightBuffer_;
    std::shared_ptr<Engine::Texture2D> highlightTex_;
    std::shared_ptr<Engine::Mesh> mesh_;
};

} // namespace Quorvel::AE
