#include "props/shapes/RCColorMask.h"

#include "engine/log/Log.h"
#include "model/params/NData.h"
#include "props/shapes/ShapeShader.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCColorMask::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* prop = dynamic_cast<Data::NData*>(Prop().get());
    auto mat = Prop() ? Prop()->GetMaterial() : nullptr;
    if (!cmd || !prop || !mat) {
        Copy(source, target);
        return;
    }
    Prop()->SetShader(source, *cmd);
    cmd->SetGlobalTexture("_SourceTex", source);
    cmd->Blit(source, target, mat, 0);
    const bool refine = prop->Params.contains("_refine") && Shapes::ShapeShader::BoolOf(*prop, "_refine/_enable");
    if (refine || Shapes::ShapeShader::BoolOf(*prop, "_fill/_enable"))
        QV_PENDING("the refine material's denoise, blur and fill passes over the keyed image");
}

} // namespace Quorvel::Renderer
