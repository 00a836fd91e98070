#pragma once
// Lens flare: the flare template named after the asset, laid out by the lens-flare renderer for
// the light at "_position", drawn on opaque black into a temporary target and composited over the
// layer by "_blend_mode". The thumbnail shows the flare alone.
#include "props/effects/AssetEffect.h"

#include "engine/scene/Handle.h"
#include "props/effects/LensFlareRenderer.h"

#include <glm/glm.hpp>

namespace Engine {
class SceneObject;
}
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AELensFlare : public AssetEffect {
public:
    // Which parameter scales an element, by its sprite name (case ignored, first rule wins).
    static std::string ScaleKey(const std::string& sprite);
    // "_ScreenParams" for a render size.
    static glm::vec4 ScreenParams(int rw, int rh);

    // What one draw of the flare takes: the host's parameters at its time, or a 3D scene's flare.
    struct Look {
        float scale = 1.0f;
        glm::vec4 tint{1.0f}; // alpha already times the brightness
        float glow = 1.0f, glint = 1.0f, streak = 1.0f, iris = 1.0f;
        glm::vec2 position{0.5f}; // 0..1 of the picture from its bottom left
        int blendMode = 0;
        float time = 0.0f;
    };
    // The host prop's look at the layer's current time.
    Look LookOfHost() const;
    // The flare on opaque black in "TempRT", then (preview) copied into target or composited over
    // source into target by the look's blend mode. Without its renderer objects source is copied.
    void Draw(Engine::CommandBuffer& cmd, const Look& look, const Engine::RenderTargetIdentifier& source,
              const Engine::RenderTargetIdentifier& target, bool preview);

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    bool AppliesInnerMask() const override { return false; }
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    // A point in pixels of a w x h target, in the flare camera's world space.
    glm::vec3 RTToWorld(glm::vec2 sp, float h, float w) const;
    LensFlare* Flare() const { return flare_.Get(); }
    LensFlareBatch* Batch() const { return batch_.Get(); }

private:
    Data::DataEffect* de_ = nullptr;
    Engine::Handle<LensFlare> flare_;
    Engine::Handle<Engine::SceneObject> setupObj_;
    Engine::Handle<LensFlareBatch> batch_;
};

} // namespace Quorvel::AE
