/*
 * Shapes a blur like a lens aperture by running straight-line blurs one after another and letting
 * the asset's shader combine them. Render picks the shape, takes the temporary targets it needs,
 * and chains Blur calls so that later ones read what earlier ones wrote. The results are then
 * published as global textures for a last blit from the layer to the target, which must be
 * recorded before the temporaries are released.
 */
#include "props/effects/AEBokeh.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <cfloat>
#include <cmath>

namespace Quorvel::AE {

void AEBokeh::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AEBokeh::Blur(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& from, const char* to,
                   glm::vec2 dir) {
    cmd.SetGlobalTexture("_blur_source", from);
    cmd.SetGlobalVector("_blur_dir", glm::vec4(dir, 0.0f, 0.0f));
    cmd.Blit(from, to, Mat(), 0);
}

void AEBokeh::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                     const Engine::RenderTargetIdentifier& target, bool) {
    // The negated comparison sends a NaN radius to the plain copy too, along with zero and
    // negative ones.
    if (!(ParamRead::Float(de_, "_blur_radius") >= FLT_MIN)) {
        cmd.Blit(source, target);
        return;
    }
    // Truncation comes before the test, so 0.9 still gives the hexagon and 1.0 the other shape.
    const bool hexagon = Engine::SaturateToInt(std::trunc(ParamRead::Float(de_, "_shape"))) == 0;
    const int w = ProjectConfig::Instance().ResWidth(), h = ProjectConfig::Instance().ResHeight();
    const std::vector<const char*> temps = hexagon
                                               ? std::vector<const char*>{"bufferA", "bufferB", "bufferC"}
                                               : std::vector<const char*>{"bufferA", "bufferB", "bufferC", "bufferD"};
    for (const char* t : temps) GetTempRT(cmd, t, w, h);
    if (hexagon) {
        // One vertical blur, then two at +-60 degrees from it: the three edge directions of a hexagon.
        Blur(cmd, source, "bufferA", {0.0f, 1.0f});
        Blur(cmd, "bufferA", "bufferB", {1.0f, 0.57735026f});
        cmd.SetGlobalTexture("_blur_source", "bufferA");
        cmd.SetGlobalVector("_blur_dir", glm::vec4(-1.0f, 0.57735026f, 0.0f, 0.0f));
        cmd.Blit("bufferA", "bufferC", Mat(), 0);
        cmd.SetGlobalTexture("_bufferB", "bufferB");
        cmd.SetGlobalTexture("_bufferC", "bufferC");
        cmd.Blit(source, target, Mat(), 1);
    } else {
        // A square (horizontal then vertical) and a diamond (the two diagonals), later combined.
        Blur(cmd, source, "bufferA", {1.0f, 0.0f});
        // Smearing the horizontal streak vertically fills a square; bufferC and bufferD do the
        // same along the diagonals, starting again from the layer.
        Blur(cmd, "bufferA", "bufferB", {0.0f, 1.0f});
        Blur(cmd, source, "bufferC", {1.0f, 1.0f});
        Blur(cmd, "bufferC", "bufferD", {1.0f, -1.0f});
        cmd.SetGlobalTexture("_bufferB", "bufferB");
        cmd.SetGlobalTexture("_bufferD", "bufferD");
        cmd.Blit(source, target, Mat(), 2);
    }
    for (const char* t : temps) ReleaseTempRT(cmd, t);
}

void AEBokeh::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                              const std::shared_ptr<Engine::RenderTexture>& preview) {
    RenderInOwnStep(source, preview);
}

} // namespace Quorvel::AE
