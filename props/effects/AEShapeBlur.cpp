/*
 * Runs the asset's material twice through one temporary target, so the second pass smears what the
 * first already smeared.
 */
#include "props/effects/AEShapeBlur.h"

#include "model/ProjectConfig.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AEShapeBlur::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AEShapeBlur::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    const float a = ParamRead::Float(de_, "_angle");
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    GetTempRT(cmd, "Temp1", w, h);
    // The global is set again between the blits because both passes use the same material; with
    // "_angle" 30 the first blit runs at 30 and the second at 120.
    cmd.SetGlobalFloat("_angle2", a);
    cmd.Blit(source, "Temp1", Mat());
    cmd.SetGlobalFloat("_angle2", a + 90.0f);
    cmd.Blit("Temp1", target, Mat());
    ReleaseTempRT(cmd, "Temp1");
}

void AEShapeBlur::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                  const std::shared_ptr<Engine::RenderTexture>& preview) {
    RenderInOwnStep(source, preview);
}

} // namespace Quorvel::AE
