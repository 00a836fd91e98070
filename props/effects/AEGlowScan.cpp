/*
 * Runs the inherited pyramid on either the layer or a blurred copy of it, after setting the
 * threshold and channel globals its passes draw with. Smoothing decides two things together: what
 * feeds the pyramid and which pass composites the result. The blurred copy is a temporary that
 * lives from before the pyramid until after the composite.
 */
#include "props/effects/AEGlowScan.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

bool AEGlowScan::Smoothing() const {
    // Needs both the "_smooth" group and its switch above 0, so an effect without the group takes
    // the plain path.
    return de_ && de_->Params.contains("_smooth") && ParamRead::Float(de_, "_smooth/_smooth") > 0.0f;
}

void AEGlowScan::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    const float r = Float(de_, "_radius"), t = Float(de_, "_threshold");
    Engine::RenderTargetIdentifier input = source;
    // Channel 2 stands in when the parameter is absent; a fractional value is cut, so 1.9 selects
    // 1.
    const int ch = Has(de_, "_channel") ? Engine::SaturateToInt(std::trunc(Float(de_, "_channel"))) : 2;
    const bool smooth = Smoothing();
    std::string blurred;
    if (smooth) {
        int w = 0, h = 0;
        ProjectConfig::Instance().GetRes(w, h, true);
        blurred = Renderer::RenderCommand::DoGaussianBlur(source, w, h, Float(de_, "_smooth/_smoothness"),
                                                          "_bluredTex");
        cmd.SetGlobalTexture("_SourceTex", blurred);
        input = blurred;
    }
    // Threshold 0.6 with radius 0.5 gives the pair (0.6, 0.65).
    cmd.SetGlobalVector("_BloomThreshold", glm::vec4(Threshold(t, r), 0.0f, 0.0f));
    cmd.SetGlobalInt("_channel", ch);
    UpdateRenderBuffers(ProjectConfig::Instance().ResWidth(), ProjectConfig::Instance().ResHeight());
    RunPyramid(cmd, input);
    cmd.SetGlobalTexture("_BloomTex", "_up_sample0");
    if (smooth) {
        // The blit source is the sharp layer too, while "_SourceTex" still names the blurred copy,
        // so that copy is released only after this blit.
        cmd.SetGlobalTexture("_OriTex", source);
        cmd.Blit(source, target, Mat(), Composite2);
        Renderer::RenderManager::ReleaseTempRT(blurred);
    } else {
        cmd.Blit(input, target, Mat(), Composite);
    }
}

void AEGlowScan::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                 const std::shared_ptr<Engine::RenderTexture>& preview) {
    RenderInOwnStep(source, preview);
}

} // namespace Quorvel::AE
