#pragma once
// Shakes its layer's image with smooth noise: a shake (offset x, y, scale change z, rotation w)
// from four samples of 3D simplex noise, which the "twitch" shader applies. Its strength, the
// magnitude, drives optional blur, motion blur, exposure flash, luma fade, a CPU pixel sort
// along the motion and a glow. The shake is a pure function of the parameters and the time.
#include "engine/gpu/Texture.h"
#include "model/params/NData.h"
#include "render/IRenderProperty.h"

#include <glm/vec4.hpp>

namespace Quorvel::Data {

class DataEffect;

class DataTwitch : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataTwitch)
    static constexpr const char* kMenuPath = "_NewProp/_Effect/_Twitch";
    DataTwitch() = default;
    explicit DataTwitch(Logic::NodeBase* node);

    // The shake at noise time `ctime`; the parameters are read at the layer's current time.
    glm::vec4 GetShake(float ctime) const;
    // How strongly the image moves (by "_additional_effects/_base_on": between the two shakes, or
    // the current offset), scaled to 30 fps.
    float GetMagnitude(const glm::vec4& cur, const glm::vec4& prev) const;

    // The arguments of the pixel sort for a shake: the line direction in degrees and the
    // luma threshold (1 without motion, 0 from a magnitude x strength of 0.1 on).
    struct PixelSortArgs {
        float angle = 0;
        float threshold = 1;
    };
    PixelSortArgs GetPixelSortArgs(const glm::vec4& cur, const glm::vec4& prev) const;
    // Sorts `rgba` (w x h, 4 bytes a pixel) in place as the pixel-sort pass does.
    void SortPixels(std::uint8_t* rgba, int w, int h, const glm::vec4& cur, const glm::vec4& prev) const;

    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd, const glm::vec4& cur,
                   const glm::vec4& prev);
    void RenderPixelSort(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, const glm::vec4& cur, const glm::vec4& prev);
    void RenderGlow(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                    const Engine::RenderTargetIdentifier& target, const glm::vec4& cur, const glm::vec4& prev);

    void OnAddedOrRemoved(bool added) override;
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Twitch; }

    void CheckInitResource(int w, int h);
    void ReleaseResource();

private:
    std::shared_ptr<Engine::RenderTexture> imageBuffer_;
    std::shared_ptr<Engine::Texture2D> texture_;
    std::shared_ptr<DataEffect> glow_;
};

} // namespace Quorvel::Data
