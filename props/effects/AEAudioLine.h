#pragma once
// Audio line: the project audio's 31 bands at the layer's frame drawn as a line of 1024 points
// (ramps between neighbouring bands over a baseline), stroked into a mesh, drawn into a temporary
// target and blended over the layer.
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

class AEAudioLine : public AssetEffect {
public:
    static constexpr int kPoints = 1024;

    // r[i] = numbers[(step + i) mod length], wrapped for a negative step too.
    static std::vector<float> Shift(const std::vector<float>& numbers, int step);
    struct Shape {
        bool reverse = false, symmetry = false, invert = false;
        int shift = 0, interval = 0;
        float offset = 0.0f;
    };
    // The bands after reverse, shift and symmetry.
    static std::vector<float> ArrangeBands(std::vector<float> bands, const Shape& s);
    // The heights of the line's points for arranged bands.
    static std::vector<float> Heights(const std::vector<float>& bands, const Shape& s);

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    // Builds and draws the line for `bands`; the source is copied when there is no host.
    void Draw(std::vector<float> bands, Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
              const Engine::RenderTargetIdentifier& target);
    const std::vector<glm::vec2>& Line() const { return line_; }

private:
    Shape ReadShape() const;

    Data::DataEffect* de_ = nullptr;
    std::vector<glm::vec2> line_;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::Material> meshMat_;
};

} // namespace Quorvel::AE
