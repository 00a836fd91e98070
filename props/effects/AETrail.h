#pragma once
// The trails: a persistent float picture advanced twice per render by the asset's pass 0, which
// draws the stretch of "_shape_path" between "_evolution" now and one frame later into the faded
// previous state; pass 1 combines the layer with the state. The state advances once per render,
// whatever the time does, and is dropped by ResetForPlaying, Release and a render-size change.
#include "props/effects/AssetEffect.h"
#include "props/effects/StateTargets.h"

#include <glm/glm.hpp>

#include <vector>

namespace Quorvel::Data {
class DataEffect;
class DataTransform;
class PPath;
} // namespace Quorvel::Data

namespace Quorvel::AE {

class AETrail : public AssetEffect {
public:
    static constexpr int kMaxSegments = 99;
    static constexpr int kArraySize = 100;

    // The path as the shader gets it: per segment (start, first control) and (end, second control).
    struct PathArrays {
        int segments = 0;
        std::vector<glm::vec4> p0s, p1s; // kArraySize entries each
    };
    static PathArrays BuildPathArrays(Data::PPath& path, float time);
    // True when the stretch is outside what an open path can show.
    static bool OutsideOpenPath(bool closed, float evolution) {
        return !closed && (evolution > 0.99f || evolution < 0.0001f);
    }

    void Release() override { state_.Release(); }
    void ResetForPlaying() override { state_.Release(); }
    void Init(Data::NData* data) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    const StateTargets& State() const { return state_; }

protected:
    // Readies the state and reads the path; false (the layer copied) when there is no path of 2
    // points or more.
    bool Begin(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
               const Engine::RenderTargetIdentifier& target);
    bool PathClosed() const;
    // The path globals, "_evolution" and "_next_evolution".
    void SetPathShader(Engine::CommandBuffer& cmd);
    // The two pass-0 steps, then pass 1 from source to target with the state bound as `mapName`.
    void Advance(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                 const Engine::RenderTargetIdentifier& target, const char* mapName);

    Data::DataEffect* de_ = nullptr;
    Data::DataTransform* transform_ = nullptr;
    StateTargets state_;
};

// The light trail: "_disable" stops new light where the radius is 0 or an open path's stretch is
// outside it.
class AETrailLight : public AETrail {
public:
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
};

// The ripple trail: the stretch of the path leaves a ripple in the state that the final pass
// turns into a refraction of the layer; "fade_" stops new ripples where "_distortion" or the
// radius is 0 or an open path's stretch is outside it.
class AETrailRipple : public AETrail {
public:
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
};

} // namespace Quorvel::AE
