/*
 * Resolves the filter choice to a texture and blits the layer through it. Render does this for a
 * prop with the prop's own material and blend; the static preview is handed its table and uses a
 * shared material.
 */
#include "props/effects/AELut.h"

#include "engine/base/Numbers.h"
#include "model/params/PEnum.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/EffectAssets.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

void AELut::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

std::shared_ptr<Engine::Texture> AELut::CurrentTable() const {
    auto filter = de_ ? de_->Get<Data::PEnum>("_filter") : nullptr;
    // Truncation goes toward zero, so 2.7 and 2 pick the same table and -0.5 still picks option 0.
    // With three options, 3 is out of range and yields null.
    if (!filter || !filter->Enums) return nullptr;
    // The browser's option tree is not built; the option list stands for its leaves in order.
    const int i = Engine::SaturateToInt(std::trunc(filter->Eval(ParamRead::LayerTime(de_))));
    if (i < 0 || i >= static_cast<int>(filter->Enums->size())) return nullptr;
    return EffectAssets::Texture(kTableFolder + (*filter->Enums)[static_cast<size_t>(i)]);
}

void AELut::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target, bool) {
    // Stored even when null, so LastTable reflects the latest render and not the last successful
    // lookup.
    lutTex_ = CurrentTable();
    if (!lutTex_) { // no table behind the choice: the layer unchanged
        cmd.Blit(source, target);
        return;
    }
    cmd.SetGlobalTexture("_lut", lutTex_);
    cmd.SetGlobalFloat("_blend", ParamRead::Float(de_, "_blend", 1.0f));
    cmd.SetGlobalTexture("_SourceTex", source);
    cmd.Blit(source, target, Mat());
}

void AELut::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                            const std::shared_ptr<Engine::RenderTexture>& preview,
                            const std::shared_ptr<Engine::Texture>& lut) {
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    auto cmd = RenderManager::SharedCommandBuffer;
    // With an input missing nothing is drawn, but EndRender still runs to pair with BeginRender.
    if (cmd && source && preview && lut) {
        cmd->SetGlobalTexture("_lut", lut);
        cmd->SetGlobalTexture("_SourceTex", source);
        cmd->SetGlobalFloat("_blend", 1.0f);
        cmd->Blit(source, preview, RenderManager::GetMat("Lut", "Quorvel/Effect/"));
    }
    RenderManager::EndRender();
}

} // namespace Quorvel::AE
